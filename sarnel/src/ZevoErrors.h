#pragma once

#include "zevo_common.h"

#include <QString>

// Writes a failed engine or runtime call as two warnings: its code and text, then where it was
// made; nothing for ZEVO_OK. The caller goes on.
void logZevoError(int result, const char* expression, const char* file, int line);
// The engine's text of a result code; "Unknown error." for codes it does not know.
QString zevoErrorText(int result);
// Writes the text as one Qt warning, never read as a format.
void logQtWarning(const QString& text);
// Writes "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case into a buffer of at least
// 39 bytes, always terminated; returns the length written (38).
int formatGuid(const ZEVO_GUID& guid, char* buffer);

// The source file's name without its folders.
#define SARNEL_SOURCE_NAME (__builtin_strrchr(__FILE__, '/') ? __builtin_strrchr(__FILE__, '/') + 1 : __FILE__)

// Runs an engine or runtime call and logs it when it fails; evaluates to its result.
#define LOG_ZEVO_ERROR(expr) logZevoErrorResult((expr), #expr, SARNEL_SOURCE_NAME, __LINE__)

inline int logZevoErrorResult(int result, const char* expression, const char* file, int line)
{
    if (result != ZEVO_OK)
        logZevoError(result, expression, file, line);
    return result;
}
