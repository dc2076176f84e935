// Bounded string utilities: never overrun, always terminate, never split a UTF-8 sequence.
#pragma once

#include <stdarg.h>
#include <stdint.h>

namespace Zevo {

/// C formatting into `dest`; returns the length written, or `size` when the text was cut.
int formatString(char* dest, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int formatStringV(char* dest, int size, const char* format, va_list args);

char* stringCopy(char* dest, const char* src, int size);
char* stringAppend(char* dest, const char* src, int size);
char* stringAppendN(char* dest, int size, const char* src, int count);
/// Copy from the global pool; null when the allocation fails.
char* stringDuplicate(const char* src);
int stringLength(const char* text);
int stringCompare(const char* a, const char* b);
int stringCompareN(const char* a, const char* b, int count);
int stringCompareNoCase(const char* a, const char* b);
int stringCompareNoCaseN(const char* a, const char* b, int count);
const char* stringFindChar(const char* text, char c);
const char* stringFindLastChar(const char* text, char c);
const char* stringFind(const char* text, const char* pattern);
char* stringToUpper(char* text);
char charToLower(char c);
uint32_t parseHex(const char* text);
const char* skipWhitespace(const char* text);
char* latin1ToUtf8(char* dest, int size, const char* src);

} // namespace Zevo

extern "C" bool ZEVO_validate_utf8(const char* text);
