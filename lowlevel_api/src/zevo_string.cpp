/*
 * Provides the text helpers for formatting, copying, comparing, searching and converting
 * zero-terminated strings. The append functions find the end of the text and leave the rest to
 * stringCopy, which is where the size limit and the whole-sequence rule are kept. Case handling
 * covers ASCII letters only, so multi-byte UTF-8 text passes through it unchanged. Apart from a
 * few explicit checks, pointers are read without a null test.
 */
#include "zevo_string.h"

#include "zevo_debug.h"
#include "zevo_memory.h"

#include <stdio.h>
#include <string.h>

namespace Zevo {

// A result equal to `size` means the text is incomplete: either it was cut, or formatting failed
// and `dest` is empty. With size 4, "abcd" leaves "abc" and returns 4.
int formatStringV(char* dest, int size, const char* format, va_list args)
{
    if (!dest || size < 1)
        return 0;
    int written = vsnprintf(dest, (size_t)size, format, args);
    if (written < 0) {
        dest[0] = 0;
        return size;
    }
    if (written >= size)
        return size;
    return written;
}

int formatString(char* dest, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = formatStringV(dest, size, format, args);
    va_end(args);
    return n;
}

namespace {

// A byte that cannot start a sequence counts as length 1, so the copy still moves forward over
// malformed text.
int sequenceLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

// With "ab" and a two-byte character, size 4 yields "ab" (two bytes left, three needed) and size 5
// yields the whole text.
char* stringCopy(char* dest, const char* src, int size)
{
    if (!ZEVO_validate_utf8(src))
        ZEVO_ASSERT_FAILED("ZEVO_validate_utf8(src)");
    // No room at all means not even a terminator is written.
    if (size <= 0)
        return dest;

    char* out = dest;
    int remaining = size;
    const unsigned char* s = (const unsigned char*)src;
    int n = sequenceLength(*s);
    // A sequence is copied whole or not at all: it needs n bytes plus room for the terminator.
    while (n < remaining && *s) {
        *out++ = (char)*s++;
        // `remaining` and `n` fall together inside a sequence, so once its first byte fits, the
        // others pass the test too.
        remaining--;
        if (n > 1)
            n--;
        else
            n = sequenceLength(*s);
    }
    *out = 0;
    return dest;
}

// If no terminator lies within `size`, the room comes out as 0 and `dest` is left alone.
char* stringAppend(char* dest, const char* src, int size)
{
    int len = 0;
    while (len < size && dest[len])
        len++;
    stringCopy(dest + len, src, size - len);
    return dest;
}

char* stringAppendN(char* dest, int size, const char* src, int count)
{
    int len = 0;
    while (len < size && dest[len])
        len++;
    int room = size - len;
    // One extra byte is for the terminator. Fewer than `count` bytes are copied when the limit
    // falls inside a sequence.
    if (count + 1 < room)
        room = count + 1;
    stringCopy(dest + len, src, room);
    return dest;
}

// The caller owns the copy; `src` must not be null.
char* stringDuplicate(const char* src)
{
    int len = stringLength(src);
    char* copy = (char*)ZEVO_Memory_Alloc(len + 1);
    if (!copy)
        return nullptr;
    memcpy(copy, src, (size_t)len + 1);
    return copy;
}

int stringLength(const char* text)
{
    int n = 0;
    while (text[n])
        n++;
    return n;
}

// Bytes compare as signed values, so 0xC3 (-61) sorts before 'a' (97), unlike strcmp.
int stringCompare(const char* a, const char* b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return (int)(signed char)*a - (int)(signed char)*b;
}

int stringCompareN(const char* a, const char* b, int count)
{
    // The first byte is always compared.
    do {
        // Equal bytes that are both the terminator end the comparison here with 0.
        if (*a != *b || !*a)
            return (int)(signed char)*a - (int)(signed char)*b;
        a++;
        b++;
    } while (--count > 0);
    return 0;
}

int stringCompareNoCase(const char* a, const char* b)
{
    while (true) {
        int ca = (signed char)charToLower(*a);
        int cb = (signed char)charToLower(*b);
        if (ca != cb || !ca)
            return ca - cb;
        a++;
        b++;
    }
}

int stringCompareNoCaseN(const char* a, const char* b, int count)
{
    do {
        int ca = (signed char)charToLower(*a);
        int cb = (signed char)charToLower(*b);
        if (ca != cb || !ca)
            return ca - cb;
        a++;
        b++;
    } while (--count > 0);
    return 0;
}

// The terminator is not searched, so looking for 0 gives null, unlike strchr.
const char* stringFindChar(const char* text, char c)
{
    for (; *text; text++)
        if (*text == c)
            return text;
    return nullptr;
}

const char* stringFindLastChar(const char* text, char c)
{
    const char* found = nullptr;
    for (; *text; text++)
        if (*text == c)
            found = text;
    return found;
}

const char* stringFind(const char* text, const char* pattern)
{
    // An empty pattern matches at the start, even in empty text.
    if (!*pattern)
        return text;
    for (; *text; text++) {
        const char* t = text;
        const char* p = pattern;
        // The end of the text stops this as well, because its zero differs from any remaining
        // pattern byte.
        while (*p && *t == *p) {
            t++;
            p++;
        }
        if (!*p)
            return text;
    }
    return nullptr;
}

char* stringToUpper(char* text)
{
    for (char* p = text; *p; p++)
        if (*p >= 'a' && *p <= 'z')
            *p = (char)(*p - 'a' + 'A');
    return text;
}

char charToLower(char c)
{
    unsigned char u = (unsigned char)c;
    if (u >= 'A' && u <= 'Z')
        u = (unsigned char)(u - 'A' + 'a');
    return (char)(u & 0xFF);
}

uint32_t parseHex(const char* text)
{
    if (!text)
        return 0;
    uint32_t value = 0;
    for (; *text; text++) {
        // The shift happens for every character, so a non-hex one acts as a zero digit: "1g2"
        // gives 0x102, and "0x1F" still gives 0x1F. Beyond eight characters the highest digits
        // drop out.
        value <<= 4;
        char c = *text;
        if (c >= '0' && c <= '9')
            value += (uint32_t)(c - '0');
        else if (c >= 'a' && c <= 'f')
            value += (uint32_t)(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value += (uint32_t)(c - 'A' + 10);
    }
    return value;
}

const char* skipWhitespace(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n')
        text++;
    return text;
}

char* latin1ToUtf8(char* dest, int size, const char* src)
{
    int i = 0;
    const unsigned char* s = (const unsigned char*)src;
    // Keeps two bytes plus the terminator free for the widest case, so size 4 takes only "ab" from
    // "abc".
    while (*s && i < size - 2) {
        if (*s >= 0x80) {
            // 0xE9 becomes 0xC3 0xA9.
            dest[i++] = (char)(0xC0 | (*s >> 6));
            dest[i++] = (char)(0x80 | (*s & 0x3F));
        } else {
            dest[i++] = (char)*s;
        }
        s++;
    }
    if (size > 0)
        dest[i] = 0;
    if (!ZEVO_validate_utf8(dest))
        ZEVO_ASSERT_FAILED("ZEVO_validate_utf8(dest)");
    return dest;
}

} // namespace Zevo

// Checks lead bytes and the number of continuation bytes, not which code points they encode.
extern "C" bool ZEVO_validate_utf8(const char* text)
{
    int expected = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        unsigned char c = *p;
        if (expected == 0) {
            if (c < 0x80)
                continue;
            if ((c & 0xE0) == 0xC0)
                expected = 1;
            else if ((c & 0xF0) == 0xE0)
                expected = 2;
            else if ((c & 0xF8) == 0xF0)
                expected = 3;
            else
                return false;
        } else {
            if ((c & 0xC0) != 0x80)
                return false;
            expected--;
        }
    }
    // Text that ends in the middle of a sequence is invalid.
    return expected == 0;
}
