#pragma once

// Whether the library's SSE2 code is built: the decoder's text-field scan,
// the store's tag compares and its slot writes past the caches. Every
// x86-64 target has SSE2; UNITRATE_NO_SIMD (the CMake option of the same
// name, on in the portable preset) takes the portable byte loops and plain
// copies even there, so that they are tested on x86-64 too.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(UNITRATE_NO_SIMD)
#  define UNITRATE_SSE2 1
#endif
