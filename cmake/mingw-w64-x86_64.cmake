# Cross-builds for 64-bit Windows (x64) with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix); tests run under wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(UNITRATE_MINGW_TRIPLE x86_64-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
