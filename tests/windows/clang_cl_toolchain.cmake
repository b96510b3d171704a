# A Microsoft-style toolchain for the package test: clang-cl, lld-link and
# llvm-lib, for UNITRATE_MSVC_TARGET (x86_64-pc-windows-msvc or
# i686-pc-windows-msvc). There is no Windows SDK or C runtime, so the
# compiler checks only compile, and no system libraries are linked by
# default.
set(CMAKE_SYSTEM_NAME Windows)
if(UNITRATE_MSVC_TARGET MATCHES "^i686")
  set(CMAKE_SYSTEM_PROCESSOR X86)
else()
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
endif()
find_program(CMAKE_C_COMPILER NAMES clang-cl-14 clang-cl REQUIRED)
# clang-cl takes the target as a flag; CMAKE_C_COMPILER_TARGET reaches it
# only in some of the compiler checks.
set(CMAKE_C_FLAGS_INIT "--target=${UNITRATE_MSVC_TARGET}")
find_program(CMAKE_LINKER NAMES lld-link-14 lld-link REQUIRED)
find_program(CMAKE_AR NAMES llvm-lib-14 llvm-lib REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc-14 llvm-rc)
find_program(CMAKE_MT NAMES llvm-mt-14 llvm-mt)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
