# The part of the MinGW-w64 toolchain files that both architectures share.
# The including file sets CMAKE_SYSTEM_PROCESSOR and UNITRATE_MINGW_TRIPLE.
# Debian's posix-threads variant of the compilers is used (C++11 threads
# through winpthread). Programs built for tests run under Wine through
# run-under-wine.sh; one Wine prefix made by wine64 runs 32- and 64-bit
# programs alike.

set(CMAKE_SYSTEM_NAME Windows)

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

# The same for CLI11 (header-only), which the tool uses: a directory that
# holds only a link to /usr/include/CLI. Its package file would name
# /usr/include, so tools/unitrate makes an imported target of this
# directory instead.
set(UNITRATE_HOST_CLI11 "/usr/include/CLI" CACHE PATH "CLI11 headers of the build machine")
set(unitrate_cli11_root "${CMAKE_BINARY_DIR}/host-cli11")
if(NOT EXISTS "${unitrate_cli11_root}/CLI/CLI.hpp")
  file(MAKE_DIRECTORY "${unitrate_cli11_root}")
  file(CREATE_LINK "${UNITRATE_HOST_CLI11}" "${unitrate_cli11_root}/CLI" SYMBOLIC)
endif()
set(UNITRATE_CLI11_INCLUDE_DIR "${unitrate_cli11_root}" CACHE PATH "CLI11 headers for the cross build")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh")
