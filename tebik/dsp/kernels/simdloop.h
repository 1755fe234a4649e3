#pragma once

// Ask for the loop that follows to become vector code, its iterations free of
// one another; ZUV_SIMD_SUM also lets the loop add into x in one partial sum
// per lane, which orders the additions otherwise than the loop reads.
//
// Clang's UndefinedBehaviorSanitizer checks every index and pointer step of
// the loop with a branch to its report, and no vector loop can hold such a
// branch: there the request cannot be met, only be reported as failed, and the
// loop runs as written either way. So it is not made there.
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(undefined_behavior_sanitizer)
#define ZUV_SIMD_CHECKED_STEPS 1
#endif
#endif

#define ZUV_SIMD_PRAGMA(text) _Pragma(#text)

#ifdef ZUV_SIMD_CHECKED_STEPS
#define ZUV_SIMD_LOOP
#define ZUV_SIMD_SUM(x)
#else
#define ZUV_SIMD_LOOP ZUV_SIMD_PRAGMA(omp simd)
#define ZUV_SIMD_SUM(x) ZUV_SIMD_PRAGMA(omp simd reduction(+ : x))
#endif
