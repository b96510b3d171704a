# Cross-builds for 32-bit Windows (x86) with Debian's MinGW-w64
# (g++-mingw-w64-i686-posix); tests run under Wine's 32-bit side (wine32).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(UNITRATE_MINGW_TRIPLE i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
