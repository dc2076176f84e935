// Lists of model ids kept in ascending order of their 16 stored bytes: find, sorted insert and removal.
#pragma once

#include "zevo_array.h"
#include "zevo_guid.h"

namespace Zevo {
namespace IdList {

/// The index of the first entry equal to `id`, or -1.
inline int find(const DynamicArray<ZEVO_GUID>& list, const ZEVO_GUID& id)
{
    for (int i = 0; i < list.count(); i++)
        if (list[i] == id)
            return i;
    return -1;
}

inline bool contains(const DynamicArray<ZEVO_GUID>& list, const ZEVO_GUID& id) { return find(list, id) >= 0; }

/// Inserts `id` before the first entry that orders after it, so after any equal ones.
inline ZEVO_RESULT insertSorted(DynamicArray<ZEVO_GUID>* list, const ZEVO_GUID& id)
{
    int index = 0;
    while (index < list->count() && guidCompareBytes((*list)[index], id) <= 0)
        index++;
    ZEVO_CHECK_RESULT(list->insert(index, id));
    return ZEVO_OK;
}

/// The sorted insert of a list that holds each id once: an equal id already there gives 31.
inline ZEVO_RESULT insertUnique(DynamicArray<ZEVO_GUID>* list, const ZEVO_GUID& id)
{
    int index = 0;
    while (index < list->count() && guidCompareBytes((*list)[index], id) < 0)
        index++;
    if (index < list->count() && (*list)[index] == id) {
        ZEVO_ASSERT_FAILED("current == &mHead || value < current->mData");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ZEVO_CHECK_RESULT(list->insert(index, id));
    return ZEVO_OK;
}

/// Removes the first entry equal to `id`; an id the list lacks fails the array's range check (28).
inline ZEVO_RESULT remove(DynamicArray<ZEVO_GUID>* list, const ZEVO_GUID& id)
{
    ZEVO_CHECK_RESULT(list->erase(find(*list, id)));
    return ZEVO_OK;
}

/// The index of the first entry that does not order before `id` (the list's count when none), by a binary
/// search: only for a list that every change keeps sorted (a bank's member lists).
inline int lowerBound(const DynamicArray<ZEVO_GUID>& list, const ZEVO_GUID& id)
{
    int first = 0, count = list.count();
    while (count > 0) {
        const int half = count / 2;
        if (guidCompareBytes(list[first + half], id) < 0) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

/// `find` on a sorted list, in logarithmic time.
inline int findInSorted(const DynamicArray<ZEVO_GUID>& list, const ZEVO_GUID& id)
{
    const int index = lowerBound(list, id);
    return index < list.count() && list[index] == id ? index : -1;
}

/// True when every entry orders at or after the one before it.
inline bool isSorted(const DynamicArray<ZEVO_GUID>& list)
{
    for (int i = 1; i < list.count(); i++)
        if (guidCompareBytes(list[i - 1], list[i]) > 0)
            return false;
    return true;
}

} // namespace IdList
} // namespace Zevo

/// A handle check: logs `text` as the failed assertion and returns `result` from the operation.
#define ZEVO_HANDLE_CHECK(cond, text, result)                                                                \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            ZEVO_ASSERT_FAILED(text);                                                                        \
            return result;                                                                                   \
        }                                                                                                    \
    } while (0)
