/*
 * Turns text into ids, numbers, strings and vectors. Apart from parseGUID, which reads a whole id
 * with no cursor, each reader calls parseField to cut the next field out of the caller's line and
 * then converts that field. The cut writes NULs into the line, so its text must be writable and
 * can be walked only once. Nested values are read by pointing a second cursor at a field already
 * cut, which still lies in the same line. A field is consumed even when its conversion then fails.
 */
#include "zevo_parse.h"

#include "zevo_debug.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace Zevo {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The value of `count` hexadecimal digits at `text`; false when one is not a digit.
bool readHex(const char* text, int count, uint64_t* value)
{
    uint64_t v = 0;
    // The longest group read here is 12 digits, 48 bits, so the shift loses none of them. For
    // "1f", v is 1 and then 1 << 4 | 15 = 31.
    for (int i = 0; i < count; i++) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            return false;
        v = v << 4 | (uint64_t)d;
    }
    *value = v;
    return true;
}

} // namespace

ZEVO_RESULT parseGUID(const char* text, ZEVO_GUID* id)
{
    if (!id) {
        ZEVO_ASSERT_FAILED("id");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Cleared before the text is looked at, so that each failure below leaves the zero id.
    memset(id, 0, sizeof(*id));
    // The count stops at 39, so longer text fails without being read to its end. The exact length
    // also keeps the fixed offsets below inside the text.
    if (!text || strnlen(text, 39) != 38 || text[0] != '{' || text[37] != '}')
        return ZEVO_ERR_INVALID_PARAM;
    uint64_t d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0;
    // The groups start at 1, 10, 15, 20 and 25, stepping over the separators at 9, 14, 19 and 24.
    if (!readHex(text + 1, 8, &d1) || !readHex(text + 10, 4, &d2) || !readHex(text + 15, 4, &d3)
        || !readHex(text + 20, 4, &d4) || !readHex(text + 25, 12, &d5))
        return ZEVO_ERR_INVALID_PARAM;
    id->Data1 = (uint32_t)d1;
    id->Data2 = (uint16_t)d2;
    id->Data3 = (uint16_t)d3;
    // Data4 takes the last two groups with the high byte first: d4 = 0x1234 gives 0x12, 0x34, and
    // the top byte of d5 (shift 40) goes to Data4[2].
    id->Data4[0] = (uint8_t)(d4 >> 8);
    id->Data4[1] = (uint8_t)d4;
    for (int i = 0; i < 6; i++)
        id->Data4[2 + i] = (uint8_t)(d5 >> (8 * (5 - i)));
    return ZEVO_OK;
}

namespace {

// The common failure of the field readers: a null assertion gives the same error without reporting
// an assertion.
ZEVO_RESULT badField(const char* assertion)
{
    if (assertion)
        ZEVO_ASSERT_FAILED(assertion);
    return ZEVO_ERR_FORMAT;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

float floatFromBits(uint32_t bits)
{
    float value;
    // Copying the bytes keeps the exact bit pattern, which a numeric conversion would not.
    memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

// From "1,{2,3},x" the first call gives "1". The second sees the inner comma at depth 1 and passes
// it, cuts at the next comma and gives "2,3", leaving the cursor on x. An empty field, as between
// the commas of "a,,b", succeeds with empty text.
ZEVO_RESULT parseField(CommandTextCursor* cursor, char** field)
{
    char* cur = cursor->cur;
    while (isBlank(*cur))
        cur++;
    if (*cur == '\0')
        return badField("*cur != '\\0'");
    char* start = cur;
    char* lastClose = nullptr;
    int depth = 0;
    bool quoted = false;
    for (;; cur++) {
        const char c = *cur;
        // A line end inside quotes or braces is an error, as the end of the text is. Outside them
        // it goes on to the separator test below.
        if (c == '\0' || ((c == '\r' || c == '\n') && (quoted || depth > 0))) {
            if (quoted)
                return badField("!insideQuotedString");
            if (depth > 0)
                return badField("numBrackets == 0");
            break;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // Commas and braces within quotes are plain text. The quote characters themselves stay in
        // the field.
        if (quoted)
            continue;
        if (c == '{') {
            depth++;
        } else if (c == '}') {
            if (depth == 0)
                break; // the end of an enclosing field; not consumed
            depth--;
            lastClose = cur;
        } else if (depth == 0 && (c == ',' || c == '\r' || c == '\n')) {
            *cur++ = '\0';
            // Of "\r\n" only the first character is cut here; the next call skips the other as a
            // blank.
            cursor->cur = cur;
            goto cut;
        }
    }
    // At the end of the text the cursor rests on the NUL, so the next call fails instead of
    // running past it.
    cursor->cur = cur;
    if (*cur == '}') {
        // Cut without consuming: the closing brace belongs to the enclosing field.
        *cur = '\0';
        cursor->cur = cur;
    }
cut:
    // The cut is at the last brace closed, so anything after it is dropped too: "{1,2} " gives
    // "1,2".
    if (*start == '{' && lastClose) {
        *lastClose = '\0';
        start++;
    }
    *field = start;
    return ZEVO_OK;
}

ZEVO_RESULT parseInt(CommandTextCursor* cursor, int32_t* value)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    int v = 0;
    // The number is read from the front of the field and what follows it is ignored: "12ab" gives
    // 12. The output is written only on success.
    if (sscanf(field, "%d", &v) != 1)
        return badField("ret == 1");
    *value = v;
    return ZEVO_OK;
}

ZEVO_RESULT parseUInt(CommandTextCursor* cursor, uint32_t* value)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    unsigned int v = 0;
    if (sscanf(field, "%u", &v) != 1)
        return badField("ret == 1");
    *value = v;
    return ZEVO_OK;
}

ZEVO_RESULT parseUInt64(CommandTextCursor* cursor, unsigned long long* value)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    unsigned long long v = 0;
    if (sscanf(field, "%llu", &v) != 1)
        return badField("ret == 1");
    *value = v;
    return ZEVO_OK;
}

ZEVO_RESULT parsePointer(CommandTextCursor* cursor, void** value)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    void* v = nullptr;
    if (sscanf(field, "%p", &v) != 1)
        return badField("ret == 1");
    *value = v;
    return ZEVO_OK;
}

ZEVO_RESULT parseFloat(CommandTextCursor* cursor, float* value)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    // Only plain decimal numbers: the words for infinity and NaN, and hexadecimal forms, are handled below.
    const char* p = field;
    if (*p == '+' || *p == '-')
        p++;
    const bool numeric = (*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9');
    // With end left at the field's start, a word that is not numeric goes on to the name tests,
    // while an empty field meets the NUL at once and reads as 0.
    char* end = field;
    double parsed = 0.0;
    if (numeric && !(p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
        parsed = strtod(field, &end);
    if (*end == '\0') {
        *value = (float)parsed;
        return ZEVO_OK;
    }
    // A blank after the number ends it, so "2.5 dB" gives 2.5.
    if (isBlank(*end)) {
        if (end == field)
            return badField("end != field");
        *value = (float)parsed;
        return ZEVO_OK;
    }
    // Text such as "1.#INF" or "-1.#IND" gets here because strtod stops at the '#'. The sign is
    // taken from the first character, and the exact bits of the infinity or NaN are built from it.
    const bool negative = field[0] == '-';
    if (strstr(field, "INF"))
        *value = floatFromBits(negative ? 0xFF800000u : 0x7F800000u);
    else if (strstr(field, "IND"))
        *value = floatFromBits(negative ? 0xFFC00000u : 0x7FC00000u);
    else if (strstr(field, "NAN") || strstr(field, "nan") || strstr(field, "NaN"))
        *value = floatFromBits(negative ? 0xFFFFFFFFu : 0x7FFFFFFFu);
    else
        return badField(nullptr);
    return ZEVO_OK;
}

ZEVO_RESULT parseBool(CommandTextCursor* cursor, bool* value)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    if (strcmp(field, "true") == 0)
        *value = true;
    else if (strcmp(field, "false") == 0)
        *value = false;
    else
        return badField("0");
    return ZEVO_OK;
}

ZEVO_RESULT parseString(CommandTextCursor* cursor, char* buffer, int size)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    const size_t length = strlen(field);
    if (!(length < (size_t)size))
        return badField("ZEVO_strlen(field) < bufferLength");
    memcpy(buffer, field, length + 1);
    return ZEVO_OK;
}

ZEVO_RESULT parseGuid(CommandTextCursor* cursor, ZEVO_GUID* id)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    unsigned int d1 = 0;
    unsigned short d2 = 0, d3 = 0, d4[8] = {};
    // parseField has already removed the braces. Here the hyphens must match, unlike in parseGUID.
    // %hx stores an unsigned short, so the eight bytes are read into shorts and narrowed
    // afterwards, once all 11 values are known to be there.
    const int read = sscanf(field, "%8x-%4hx-%4hx-%2hx%2hx-%2hx%2hx%2hx%2hx%2hx%2hx", &d1, &d2, &d3, &d4[0], &d4[1],
                            &d4[2], &d4[3], &d4[4], &d4[5], &d4[6], &d4[7]);
    if (read != 11)
        return badField("ret == 11");
    id->Data1 = d1;
    id->Data2 = d2;
    id->Data3 = d3;
    for (int i = 0; i < 8; i++)
        id->Data4[i] = (unsigned char)d4[i];
    return ZEVO_OK;
}

ZEVO_RESULT parseVector(CommandTextCursor* cursor, ZEVO_VECTOR* vector)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (sscanf(field, "%f,%f,%f", &x, &y, &z) == 3) {
        *vector = { x, y, z };
        return ZEVO_OK;
    }
    // sscanf changes nothing in the field, so it can be read again, one component at a time. This
    // takes forms that %f stops at, such as "1.#INF,0,0". A failure here may leave the earlier
    // components already written.
    CommandTextCursor inner = { field };
    ZEVO_CHECK_RESULT(parseFloat(&inner, &vector->x));
    ZEVO_CHECK_RESULT(parseFloat(&inner, &vector->y));
    return parseFloat(&inner, &vector->z);
}

ZEVO_RESULT parse3DAttributes(CommandTextCursor* cursor, ZEVO_VECTOR* position, ZEVO_VECTOR* velocity,
                              ZEVO_VECTOR* forward, ZEVO_VECTOR* up)
{
    char* field = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &field));
    // The outer braces are gone by now, so each inner "{x,y,z}" is one field for parseVector.
    CommandTextCursor inner = { field };
    ZEVO_CHECK_RESULT(parseVector(&inner, position));
    ZEVO_CHECK_RESULT(parseVector(&inner, velocity));
    ZEVO_CHECK_RESULT(parseVector(&inner, forward));
    return parseVector(&inner, up);
}

} // namespace Zevo
