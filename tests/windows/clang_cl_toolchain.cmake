# A toolchain for the Microsoft ABI for the package test, for
# UNITRATE_MSVC_TARGET (x86_64-pc-windows-msvc or i686-pc-windows-msvc):
# clang-cl, lld-link and llvm-lib, as MSVC is used; or, with
# UNITRATE_CLANG_DRIVER=gnu, clang's GNU-style driver linking through
# lld-link (-fuse-ld=lld), as clang with Ninja is often used on Windows,
# for which CMake leaves MSVC unset and names MSVC in CMAKE_C_SIMULATE_ID. There is no Windows SDK or C runtime, so the
# compiler checks only compile, and no system libraries are linked by
# default.
set(CMAKE_SYSTEM_NAME Windows)
if(UNITRATE_MSVC_TARGET MATCHES "^i686")
  set(CMAKE_SYSTEM_PROCESSOR X86)
else()
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
endif()
if(UNITRATE_CLANG_DRIVER STREQUAL "gnu")
  find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
  set(CMAKE_C_COMPILER_TARGET "${UNITRATE_MSVC_TARGET}")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")
  find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
else()
  find_program(CMAKE_C_COMPILER NAMES clang-cl-14 clang-cl REQUIRED)
  find_program(CMAKE_AR NAMES llvm-lib-14 llvm-lib REQUIRED)
endif()
# The target as a flag too: CMAKE_C_COMPILER_TARGET reaches clang-cl only
# in some of the compiler checks.
set(CMAKE_C_FLAGS_INIT "--target=${UNITRATE_MSVC_TARGET}")
find_program(CMAKE_LINKER NAMES lld-link-14 lld-link REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc-14 llvm-rc)
find_program(CMAKE_MT NAMES llvm-mt-14 llvm-mt)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
