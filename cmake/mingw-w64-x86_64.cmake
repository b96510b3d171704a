# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the posix-threads
# variant, g++-mingw-w64-x86-64-posix). Programs built for tests run under
# Wine (Debian's wine64) through run-under-wine.sh.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(UNITRATE_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${UNITRATE_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${UNITRATE_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${UNITRATE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${UNITRATE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The library uses Boost header-only. The host's Boost headers serve, but
# adding /usr/include itself would put the host's C library headers before
# MinGW's; a directory holding only a link to /usr/include/boost avoids that.
set(UNITRATE_HOST_BOOST "/usr/include/boost" CACHE PATH "Boost headers of the build machine")
set(unitrate_boost_root "${CMAKE_BINARY_DIR}/host-boost")
if(NOT EXISTS "${unitrate_boost_root}/boost/version.hpp")
  file(MAKE_DIRECTORY "${unitrate_boost_root}")
  file(CREATE_LINK "${UNITRATE_HOST_BOOST}" "${unitrate_boost_root}/boost" SYMBOLIC)
endif()
set(Boost_INCLUDE_DIR "${unitrate_boost_root}" CACHE PATH "Boost headers for the cross build")
set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh")
