// Engine debug logger, assertions and the failure trace.
#pragma once

#include "zevo_common.h"

#include <stdarg.h>

/// Source file name without its directory, for log lines and allocation tags.
#define ZEVO_SRC (__builtin_strrchr(__FILE__, '/') ? __builtin_strrchr(__FILE__, '/') + 1 : __FILE__)

namespace Zevo {

/// Sets flags, destination and callback or log file of the debug logger.
ZEVO_RESULT initializeDebug(uint32_t flags, int mode, ZEVO_DEBUG_CALLBACK callback, const char* filename);

/// The debug flags as set last; any thread may ask while another sets them.
uint32_t debugFlags();

/// Writes one line when `level` shares a bit with the debug flags.
void debugLog(uint32_t level, const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

/// Writes one finished line to the open log file and flushes it.
void debugFileWrite(const char* text);

/// True when assertion breaks are not suppressed; the point where a debug build would break.
bool debugAssertHook();
void suppressAssertBreaks();
void allowAssertBreaks();

/// Writes the trace line of a failure that passes upward.
void traceResult(ZEVO_RESULT result, const char* file, int line);

} // namespace Zevo

/// Logs a failed assertion and runs the assertion hook; the code after it decides what to return.
#define ZEVO_ASSERT_FAILED(text)                                                                             \
    do {                                                                                                     \
        ::Zevo::debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "assert", "assertion: '%s' failed\n", text);  \
        ::Zevo::debugAssertHook();                                                                           \
    } while (0)

/// Logs the assertion when the condition fails; evaluates to the condition.
#define ZEVO_ASSERT(cond) (::Zevo::checkAssert((cond), #cond, ZEVO_SRC, __LINE__))

/// Returns `result` from the enclosing function, tracing it, when it is a failure.
#define ZEVO_CHECK_RESULT(expr)                                                                              \
    do {                                                                                                     \
        ZEVO_RESULT zevoCheckResult_ = (expr);                                                               \
        if (zevoCheckResult_ != ZEVO_OK) {                                                                   \
            ::Zevo::traceResult(zevoCheckResult_, ZEVO_SRC, __LINE__);                                       \
            return zevoCheckResult_;                                                                         \
        }                                                                                                    \
    } while (0)

/// Traces `result` when it is a failure and evaluates to it.
#define ZEVO_TRACE(result) (::Zevo::traceIfFailed((result), ZEVO_SRC, __LINE__))

namespace Zevo {

inline bool checkAssert(bool cond, const char* text, const char* file, int line)
{
    if (!cond) {
        debugLog(ZEVO_DEBUG_ERROR, file, line, "assert", "assertion: '%s' failed\n", text);
        debugAssertHook();
    }
    return cond;
}

inline ZEVO_RESULT traceIfFailed(ZEVO_RESULT result, const char* file, int line)
{
    if (result != ZEVO_OK)
        traceResult(result, file, line);
    return result;
}

} // namespace Zevo
