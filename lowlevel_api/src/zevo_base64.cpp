#include "zevo_base64.h"

namespace Zevo {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
} // namespace

ZEVO_RESULT base64Encode(const char* text, char* buffer, int length) noexcept
{
    if (!text || !buffer)
        return ZEVO_ERR_INVALID_PARAM;
    int at = 0;
    auto put = [&](char c) {
        if (at >= length)
            return false;
        buffer[at++] = c;
        return true;
    };
    const unsigned char* p = (const unsigned char*)text;
    while (p[0]) {
        const bool two = p[1] != 0;
        const bool three = two && p[2] != 0;
        const unsigned int group = ((unsigned int)p[0] << 16) | (two ? (unsigned int)p[1] << 8 : 0u) | (three ? p[2] : 0u);
        if (!put(kAlphabet[(group >> 18) & 63]) || !put(kAlphabet[(group >> 12) & 63]) ||
            !put(two ? kAlphabet[(group >> 6) & 63] : '=') || !put(three ? kAlphabet[group & 63] : '='))
            return ZEVO_ERR_INVALID_PARAM;
        p += three ? 3 : two ? 2 : 1;
    }
    if (!put('\0'))
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OK;
}

} // namespace Zevo
