/*
 * Copies a C string with its terminator into the character array; assigning "" clears the array,
 * so an empty string has count 0, not 1.
 */
#include "zevo_runtimestring.h"

#include <string.h>

namespace Zevo {

RuntimeString::RuntimeString(const char* str)
{
    if (!ZEVO_ASSERT(str))
        return;
    assign(str);
}

ZEVO_RESULT RuntimeString::assign(const char* str)
{
    if (!*str) {
        mData.clear();
        return ZEVO_OK;
    }
    size_t count = strlen(str) + 1;
    if (!ZEVO_ASSERT(count < (1024 * 1024)))
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(mData.resize((int)count));
    memcpy(mData.data(), str, count);
    return ZEVO_OK;
}

} // namespace Zevo
