// Model ids: validity, the two orders of ids, equality and the repository hash.
#pragma once

#include "zevo_common.h"
#include "zevo_map.h"

#include <string.h>

namespace Zevo {

/// The all-zero id that every id field starts as.
extern const ZEVO_GUID NULL_GUID;

/// The little-endian 32-bit word at byte offset 4k (k 0 to 3) of an id.
inline uint32_t guidWord(const ZEVO_GUID& id, int k)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&id) + 4 * k;
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

/// An id is valid when any of its four words is non-zero.
inline bool guidIsValid(const ZEVO_GUID& id)
{
    return (guidWord(id, 0) | guidWord(id, 1) | guidWord(id, 2) | guidWord(id, 3)) != 0;
}

/// The order of id lists: the 16 stored bytes compared as unsigned bytes in memory order.
inline int guidCompareBytes(const ZEVO_GUID& a, const ZEVO_GUID& b) { return memcmp(&a, &b, sizeof(ZEVO_GUID)); }

/// The order of the path table: Data1, Data2, Data3 as unsigned values, then the Data4 bytes.
inline int guidCompareValue(const ZEVO_GUID& a, const ZEVO_GUID& b)
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1 ? -1 : 1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2 ? -1 : 1;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3 ? -1 : 1;
    return memcmp(a.Data4, b.Data4, 8);
}

/// Repository bucket hash: the exclusive or of the four words.
template <> inline unsigned int hashKey<ZEVO_GUID>(const ZEVO_GUID& id)
{
    return guidWord(id, 0) ^ guidWord(id, 1) ^ guidWord(id, 2) ^ guidWord(id, 3);
}

/// Text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in a buffer of 39 bytes.
struct GuidText
{
    explicit GuidText(const ZEVO_GUID& id);
    const char* c_str() const { return mText; }
    char mText[40];
};

} // namespace Zevo

inline bool operator==(const ZEVO_GUID& a, const ZEVO_GUID& b) { return memcmp(&a, &b, sizeof(ZEVO_GUID)) == 0; }
inline bool operator!=(const ZEVO_GUID& a, const ZEVO_GUID& b) { return !(a == b); }
