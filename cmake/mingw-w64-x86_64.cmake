# Cross-builds for 64-bit Windows (x64): clang and lld over the runtime of Debian's
# MinGW-w64 GCC (g++-mingw-w64-x86-64-posix), or that GCC itself
# (UNITRATE_MINGW_COMPILER, cmake/mingw-w64-common.cmake); tests run
# under wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(UNITRATE_MINGW_TRIPLE x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
