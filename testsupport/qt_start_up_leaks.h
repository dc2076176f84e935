// The offscreen platform never frees the screen and cursor it makes while the application object
// is built. That is Qt's own, so under LeakSanitizer a test main brackets the application's
// construction with this, and what it allocates is not counted as a leak of the tests.
#pragma once

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

inline void ignoreLeaksOfQtStartUp(bool ignore)
{
#ifdef __SANITIZE_ADDRESS__
    if (ignore)
        __lsan_disable();
    else
        __lsan_enable();
#else
    (void)ignore;
#endif
}
