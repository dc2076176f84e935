#include "zevo_debug.h"

#include "zevo_globals.h"
#include "zevo_os_misc.h"
#include "zevo_string.h"

#include <mutex>
#include <stdio.h>

namespace Zevo {

namespace {

// Guards the logger's settings, its clock of the last line and its log file: any thread logs while another may
// set them. Held for no user code (the callback is called outside it), so it comes last in every lock order.
std::mutex sDebugMutex;

} // namespace

uint32_t debugFlags() { return __atomic_load_n(&gGlobals->mDebugFlags, __ATOMIC_RELAXED); }

ZEVO_RESULT initializeDebug(uint32_t flags, int mode, ZEVO_DEBUG_CALLBACK callback, const char* filename)
{
    Globals* g = gGlobals;
    if ((mode == ZEVO_DEBUG_MODE_FILE && !filename) || (mode == ZEVO_DEBUG_MODE_CALLBACK && !callback))
        return ZEVO_ERR_INVALID_PARAM;

    // Asking for log lines also gives warnings, and warnings also give errors.
    if (flags & ZEVO_DEBUG_LOG)
        flags |= ZEVO_DEBUG_WARNING;
    if (flags & ZEVO_DEBUG_WARNING)
        flags |= ZEVO_DEBUG_ERROR;

    std::lock_guard<std::mutex> guard(sDebugMutex);
    __atomic_store_n(&g->mDebugFlags, flags, __ATOMIC_RELAXED);
    g->mDebugMode = mode;
    g->mDebugCallback = callback;
    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    g->mDebugLastTime = now;

    if (mode == ZEVO_DEBUG_MODE_FILE) {
        stringCopy(g->mDebugFileName, filename, sizeof(g->mDebugFileName));
        FILE* file = fopen(g->mDebugFileName, "wt");
        if (!file) {
            g->mDebugMode = ZEVO_DEBUG_MODE_DEBUGGER;
            return ZEVO_ERR_FILE_NOTFOUND;
        }
        // The previous log file stays open for the life of the process; replace it.
        if (g->mDebugFile)
            fclose(g->mDebugFile);
        g->mDebugFile = file;
        g->mDebugWrite = debugFileWrite;
    }
    return ZEVO_OK;
}

void debugFileWrite(const char* text)
{
    // Called with the logger's lock held.
    FILE* file = gGlobals->mDebugFile;
    if (!file)
        return;
    fputs(text, file);
    fflush(file);
}

void debugLog(uint32_t level, const char* file, int line, const char* function, const char* format, ...)
{
    Globals* g = gGlobals;
    const uint32_t flags = debugFlags();
    if (!(level & flags))
        return;

    char source[128] = "";
    char thread[32] = "";
    char timeText[32] = "";
    char functionText[128] = "";
    char message[256];
    char indented[256];
    char lineText[256];

    if ((flags & ZEVO_DEBUG_SHOW_SOURCE) || level == ZEVO_DEBUG_TRACE) {
        char position[128];
        formatString(position, sizeof(position), "%s(%d)", file ? file : "", line);
        formatString(source, sizeof(source), "%-60s : ", position);
    }
    if (flags & ZEVO_DEBUG_SHOW_THREAD) {
        uint64_t id = 0;
        ZEVO_OS_Thread_GetCurrentID(&id);
        formatString(thread, sizeof(thread), "TID %5d : ", (int)id);
    }
    if (flags & ZEVO_DEBUG_SHOW_TIME) {
        unsigned int now = 0;
        ZEVO_OS_Time_GetMs(&now);
        uint32_t last = 0;
        {
            std::lock_guard<std::mutex> guard(sDebugMutex);
            last = g->mDebugLastTime;
            g->mDebugLastTime = now;
        }
        formatString(timeText, sizeof(timeText), "%8u ms %+5d : ", now, (int)(now - last));
    }
    if (level != ZEVO_DEBUG_TRACE)
        formatString(functionText, sizeof(functionText), "%-40s : ", function ? function : "");

    va_list args;
    va_start(args, format);
    formatStringV(message, sizeof(message), format, args);
    va_end(args);
    formatString(indented, sizeof(indented), "%*s%s", __atomic_load_n(&g->mDebugIndent, __ATOMIC_RELAXED), "", message);

    const char* tag = (level & ZEVO_DEBUG_ERROR) ? "[ERR] " : (level & ZEVO_DEBUG_WARNING) ? "[WRN] " : "[LOG] ";
    formatString(lineText, sizeof(lineText), "%s%s%s%s%s%s", source, thread, timeText, tag, functionText, indented);

    // The callback is taken with the mode it belongs to; the file is written under the lock, which a
    // change of log file takes before it closes the old one.
    ZEVO_DEBUG_CALLBACK callback = nullptr;
    {
        std::lock_guard<std::mutex> guard(sDebugMutex);
        switch (g->mDebugMode) {
        case ZEVO_DEBUG_MODE_DEBUGGER:
            ZEVO_OS_Debug_OutputString(lineText);
            break;
        case ZEVO_DEBUG_MODE_FILE:
            if (g->mDebugWrite)
                g->mDebugWrite(lineText);
            break;
        case ZEVO_DEBUG_MODE_CALLBACK:
            callback = g->mDebugCallback;
            break;
        default:
            break;
        }
    }
    if (callback)
        callback(level, file, line, function, indented);
}

bool debugAssertHook() { return gGlobals->mAssertSuppress.load() == 0; }

void suppressAssertBreaks() { gGlobals->mAssertSuppress++; }

void allowAssertBreaks() { gGlobals->mAssertSuppress--; }

void traceResult(ZEVO_RESULT result, const char* file, int line)
{
    debugLog(ZEVO_DEBUG_TRACE, file, line, "trace", "ZEVO_RESULT = %2d -- %s\n", (int)result,
             ZEVO_ErrorString(result));
}

} // namespace Zevo
