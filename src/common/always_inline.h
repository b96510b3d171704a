#pragma once

// Marks a function of the lookup's path that must be inlined into its
// caller whatever the compiler's size limits say: the exported lookup is
// one function, without calls that pass eleven arguments on or spill the
// search's state. Elsewhere an ordinary inline function.
#if defined(__GNUC__)
#  define UNITRATE_ALWAYS_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#  define UNITRATE_ALWAYS_INLINE __forceinline
#else
#  define UNITRATE_ALWAYS_INLINE inline
#endif

// Keeps a function out of its callers: the rare branch of a function that
// is called for every record would otherwise make each call save and
// restore the registers that the branch needs.
#if defined(__GNUC__)
#  define UNITRATE_NEVER_INLINE [[gnu::noinline]]
#elif defined(_MSC_VER)
#  define UNITRATE_NEVER_INLINE __declspec(noinline)
#else
#  define UNITRATE_NEVER_INLINE
#endif
