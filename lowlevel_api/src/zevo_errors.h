// Error reporting: the global error callback and the argument formatters of error reports.
#pragma once

#include "zevo_common.h"

/// Size of the argument text built for an error report.
#define ERROR_ARGS_SIZE 256

namespace Zevo {

/// Delivers one report to the global error callback, unless another report is being delivered.
void invokeErrorCallback(ZEVO_RESULT result, ZEVO_ERROR_OBJECT_TYPE objectType, void* object,
                         const char* functionName, const char* arguments);

/// True when the global error callback wants error reports (argument texts are built only then).
bool errorCallbackWantsErrors();

/// Installs (or, with null, removes) the global error callback. The mask bit is raised last and
/// cleared first, so a report never sees a half-set slot.
void setErrorCallback(ZEVO_SYSTEM_CALLBACK callback, uint32_t mask, void* userData);

// Argument formatters: always terminate when capacity >= 1; return the characters written, or the full
// capacity when the text was cut.
int formatArgInt(char* dest, int capacity, int value);
int formatArgUInt(char* dest, int capacity, unsigned int value);
int formatArgFloat(char* dest, int capacity, float value);
int formatArgString(char* dest, int capacity, const char* value);
int formatArgBool(char* dest, int capacity, bool value);
int formatArgUInt64(char* dest, int capacity, unsigned long long value);
int formatArgPointer(char* dest, int capacity, const void* value);
int formatArgIntPtr(char* dest, int capacity, const int* value);
int formatArgUIntPtr(char* dest, int capacity, const unsigned int* value);
int formatArgFloatPtr(char* dest, int capacity, const float* value);
int formatArgInt64Ptr(char* dest, int capacity, const long long* value);
int formatArgUInt64Ptr(char* dest, int capacity, const unsigned long long* value);
int formatArgBoolPtr(char* dest, int capacity, const bool* value);
int formatArgVectorPtr(char* dest, int capacity, const ZEVO_VECTOR* value);
int formatArgGuidPtr(char* dest, int capacity, const ZEVO_GUID* value);
int formatGuid(char* dest, int capacity, const ZEVO_GUID& value);
int formatVector(char* dest, int capacity, const ZEVO_VECTOR& value);
int formatChar(char* dest, int capacity, char value);

/// Overloads by argument type, used by the public method frame.
inline int formatArg(char* d, int c, int v) { return formatArgInt(d, c, v); }
inline int formatArg(char* d, int c, unsigned int v) { return formatArgUInt(d, c, v); }
inline int formatArg(char* d, int c, float v) { return formatArgFloat(d, c, v); }
inline int formatArg(char* d, int c, bool v) { return formatArgBool(d, c, v); }
inline int formatArg(char* d, int c, unsigned long long v) { return formatArgUInt64(d, c, v); }
inline int formatArg(char* d, int c, const char* v) { return formatArgString(d, c, v); }
inline int formatArg(char* d, int c, char* v) { return formatArgString(d, c, v); }
inline int formatArg(char* d, int c, int* v) { return formatArgIntPtr(d, c, v); }
inline int formatArg(char* d, int c, unsigned int* v) { return formatArgUIntPtr(d, c, v); }
inline int formatArg(char* d, int c, float* v) { return formatArgFloatPtr(d, c, v); }
inline int formatArg(char* d, int c, long long* v) { return formatArgInt64Ptr(d, c, v); }
inline int formatArg(char* d, int c, unsigned long long* v) { return formatArgUInt64Ptr(d, c, v); }
inline int formatArg(char* d, int c, bool* v) { return formatArgBoolPtr(d, c, v); }
inline int formatArg(char* d, int c, ZEVO_VECTOR* v) { return formatArgVectorPtr(d, c, v); }
inline int formatArg(char* d, int c, const ZEVO_VECTOR* v) { return formatArgVectorPtr(d, c, v); }
inline int formatArg(char* d, int c, ZEVO_GUID* v) { return formatArgGuidPtr(d, c, v); }
template <typename T> inline int formatArg(char* d, int c, T* v) { return formatArgPointer(d, c, (const void*)v); }
template <typename T> inline int formatArg(char* d, int c, const T* v)
{
    return formatArgPointer(d, c, (const void*)v);
}

/// Writes the arguments in order, ", " between two; the text stays terminated and is cut at capacity.
inline int formatArgs(char*, int) { return 0; }
template <typename T> inline int formatArgs(char* dest, int capacity, T first)
{
    return formatArg(dest, capacity, first);
}
template <typename T, typename... Rest> int formatArgs(char* dest, int capacity, T first, Rest... rest)
{
    int pos = formatArg(dest, capacity, first);
    pos += formatArgString(dest + pos, capacity - pos, ", ");
    pos += formatArgs(dest + pos, capacity - pos, rest...);
    return pos;
}

} // namespace Zevo
