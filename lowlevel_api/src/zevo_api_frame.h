// Common tail of every public method: trace a failure and report it with the arguments as text.
#pragma once

#include "zevo_debug.h"
#include "zevo_errors.h"

namespace Zevo {

template <typename... Args>
ZEVO_RESULT reportFailure(ZEVO_RESULT result, ZEVO_ERROR_OBJECT_TYPE type, const void* handle, const char* function,
                          const char* file, int line, Args... args)
{
    if (result == ZEVO_OK)
        return result;
    traceResult(result, file, line);
    // The argument text is built only when a callback wants error reports.
    if (errorCallbackWantsErrors()) {
        char text[ERROR_ARGS_SIZE];
        text[0] = 0;
        formatArgs(text, ERROR_ARGS_SIZE, args...);
        invokeErrorCallback(result, type, (void*)handle, function, text);
    }
    return result;
}

} // namespace Zevo

#define ZEVO_REPORT(result, type, handle, name, ...)                                                         \
    ::Zevo::reportFailure((result), (type), (handle), (name), ZEVO_SRC, __LINE__, __VA_ARGS__)
#define ZEVO_REPORT0(result, type, handle, name)                                                             \
    ::Zevo::reportFailure((result), (type), (handle), (name), ZEVO_SRC, __LINE__)
