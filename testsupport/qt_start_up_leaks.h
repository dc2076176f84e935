// The offscreen platform never frees the screen and cursor it makes while the application object
// is built. That is Qt's own, so under LeakSanitizer a test main brackets the application's
// construction with this, and what it allocates is not counted as a leak of the tests.
#pragma once

// gcc names an AddressSanitizer build with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZEVO_TESTS_SANITIZE_ADDRESS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEVO_TESTS_SANITIZE_ADDRESS 1
#endif
#endif

#ifdef ZEVO_TESTS_SANITIZE_ADDRESS
#include <sanitizer/lsan_interface.h>
#endif

inline void ignoreLeaksOfQtStartUp(bool ignore)
{
#ifdef ZEVO_TESTS_SANITIZE_ADDRESS
    if (ignore)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)ignore;
#endif
}
