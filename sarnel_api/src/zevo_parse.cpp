#include "zevo_parse.h"

#include "zevo_debug.h"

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
    memset(id, 0, sizeof(*id));
    if (!text || strnlen(text, 39) != 38 || text[0] != '{' || text[37] != '}')
        return ZEVO_ERR_INVALID_PARAM;
    uint64_t d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0;
    if (!readHex(text + 1, 8, &d1) || !readHex(text + 10, 4, &d2) || !readHex(text + 15, 4, &d3)
        || !readHex(text + 20, 4, &d4) || !readHex(text + 25, 12, &d5))
        return ZEVO_ERR_INVALID_PARAM;
    id->Data1 = (uint32_t)d1;
    id->Data2 = (uint16_t)d2;
    id->Data3 = (uint16_t)d3;
    id->Data4[0] = (uint8_t)(d4 >> 8);
    id->Data4[1] = (uint8_t)d4;
    for (int i = 0; i < 6; i++)
        id->Data4[2 + i] = (uint8_t)(d5 >> (8 * (5 - i)));
    return ZEVO_OK;
}

} // namespace Zevo
