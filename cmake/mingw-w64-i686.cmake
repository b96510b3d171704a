# Cross-builds for 32-bit Windows (x86): clang and lld over the runtime of Debian's
# MinGW-w64 GCC (g++-mingw-w64-i686-posix), or that GCC itself
# (UNITRATE_MINGW_COMPILER, cmake/mingw-w64-common.cmake); tests run
# under Wine's 32-bit side (wine32).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(UNITRATE_MINGW_TRIPLE i686-w64-mingw32)
# Floating point in SSE2 registers, as Microsoft's compiler has done by
# default since 2012: clang copies a float through the x87 stack
# otherwise, whose load turns a signalling NaN into a quiet one, and rates
# are copied bit for bit. Every x86 processor since the Pentium 4 and the
# Athlon 64 has SSE2 (Windows 8 and later require it).
set(UNITRATE_MINGW_CLANG_FLAGS "-msse2 -mfpmath=sse")
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
