# The part of the MinGW-w64 toolchain files that both architectures share.
# The including file sets CMAKE_SYSTEM_PROCESSOR and UNITRATE_MINGW_TRIPLE.
# Programs built for tests run under Wine through run-under-wine.sh; one
# Wine prefix made by wine64 runs 32- and 64-bit programs alike.
#
# UNITRATE_MINGW_COMPILER chooses the compiler:
#   clang (the default): clang 14 for the *-w64-mingw32 target, linking
#     with lld, over the runtime of Debian's MinGW-w64 GCC (its CRT,
#     libgcc and libstdc++, the posix-threads variant), so that the result
#     is the GCC build's but with CodeView debug information, from which
#     lld writes a PDB (-Wl,--pdb, see cmake/UnitrateWindows.cmake);
#   gcc: Debian's MinGW-w64 GCC itself (posix-threads variant), as a
#     MinGW user builds against the package.
# Both use the same headers, import libraries and C++ runtime, so objects
# and libraries of either link with the other.

set(CMAKE_SYSTEM_NAME Windows)

set(UNITRATE_MINGW_COMPILER clang CACHE STRING "Compiler for the MinGW-w64 build: clang or gcc")
set_property(CACHE UNITRATE_MINGW_COMPILER PROPERTY STRINGS clang gcc)
# CMake's checks of the compiler read this file again in projects of
# their own: the same choice there.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UNITRATE_MINGW_COMPILER)
# The MinGW-w64 GCC: the runtime's home for clang, and the compiler that
# the tests build a GCC consumer of the package with.
find_program(UNITRATE_MINGW_GCC NAMES ${UNITRATE_MINGW_TRIPLE}-gcc-posix REQUIRED)

if(UNITRATE_MINGW_COMPILER STREQUAL "gcc")
  set(CMAKE_C_COMPILER "${UNITRATE_MINGW_GCC}")
  find_program(CMAKE_CXX_COMPILER NAMES ${UNITRATE_MINGW_TRIPLE}-g++-posix REQUIRED)
elseif(UNITRATE_MINGW_COMPILER STREQUAL "clang")
  find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
  find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
  set(CMAKE_C_COMPILER_TARGET ${UNITRATE_MINGW_TRIPLE})
  set(CMAKE_CXX_COMPILER_TARGET ${UNITRATE_MINGW_TRIPLE})
  # GCC's own directory (crtbegin.o, libgcc, libstdc++ and its headers),
  # which clang's driver does not find by itself under Debian's version
  # name "12-posix".
  execute_process(COMMAND "${UNITRATE_MINGW_GCC}" -print-libgcc-file-name
    OUTPUT_VARIABLE unitrate_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(unitrate_gcc_dir "${unitrate_libgcc}" DIRECTORY)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
    "${unitrate_gcc_dir}/include/c++"
    "${unitrate_gcc_dir}/include/c++/${UNITRATE_MINGW_TRIPLE}"
    "${unitrate_gcc_dir}/include/c++/backward")
  # CodeView debug information in every object (no DWARF); it goes only
  # into a PDB, never into the binary. Plus what the architecture's file
  # asks of clang (UNITRATE_MINGW_CLANG_FLAGS).
  set(CMAKE_C_FLAGS_INIT "-g -gcodeview ${UNITRATE_MINGW_CLANG_FLAGS}")
  set(CMAKE_CXX_FLAGS_INIT "-g -gcodeview ${UNITRATE_MINGW_CLANG_FLAGS}")
  # lld, GCC's crtbegin.o and libraries, and winpthread as GCC's driver
  # adds it (lld takes a library's members wherever it stands on the
  # command line; the DLL's own thread_primitives.cpp defines the few
  # thread functions it needs first).
  set(unitrate_link_flags
    "-fuse-ld=lld -B${unitrate_gcc_dir} -L${unitrate_gcc_dir} -lpthread -Wno-unused-command-line-argument")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${unitrate_link_flags}")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "${unitrate_link_flags}")
  set(CMAKE_MODULE_LINKER_FLAGS_INIT "${unitrate_link_flags}")
else()
  message(FATAL_ERROR "UNITRATE_MINGW_COMPILER is '${UNITRATE_MINGW_COMPILER}', not clang or gcc")
endif()
# GNU binutils of the target in either case: the tests read objdump's
# output, and CPack strips with this strip.
find_program(CMAKE_RC_COMPILER NAMES ${UNITRATE_MINGW_TRIPLE}-windres)
find_program(CMAKE_OBJDUMP NAMES ${UNITRATE_MINGW_TRIPLE}-objdump)
find_program(CMAKE_STRIP NAMES ${UNITRATE_MINGW_TRIPLE}-strip)
find_program(CMAKE_AR NAMES ${UNITRATE_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${UNITRATE_MINGW_TRIPLE}-ranlib)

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
