// Qt's own start-up keeps what it allocates for the life of the process: the offscreen platform's screen and
// cursor, made while the application object is built, and fontconfig's configuration, which the platform's font
// database loads when the first font is asked for. Under LeakSanitizer a test main (or a fuzz target's fixture)
// brackets the application's construction with this; the first font is asked for before the bracket closes, so
// that none of it counts as a leak and no suppression has to name a library, whose name would match a leak of
// ours under a call from it.
#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>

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
#else
// Code compiled without the sanitizers may still be linked with their runtime (a sanitized build's executables
// that it only compiles for checking): the leak checker's entries are taken where the runtime is there.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
#endif

inline void ignoreLeaksOfQtStartUp(bool ignore)
{
#ifndef ZEVO_TESTS_SANITIZE_ADDRESS
    if (!&__lsan_disable || !&__lsan_enable)
        return;
#endif
    if (ignore) {
        __lsan_disable();
        return;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        (void)QGuiApplication::font();
    __lsan_enable();
}
