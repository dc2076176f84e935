// Element arrays whose elements are pooled entries of an intrusive list (snapshot entries, user properties,
// transition curves, parameter stubs): read appends in file order, write walks the list.
#pragma once

#include "zevo_linkedlist.h"
#include "zevo_model_base.h"
#include "zevo_riffstream.h"

namespace Zevo {

/// Each element becomes a new `Entry` filled by `fill(stream, entry)` and linked at the tail of `list`; an
/// entry whose fill fails is freed at once.
template <typename Entry, typename Fill>
ZEVO_RESULT serializeListElements(RIFF::ReadStream* stream, LinkedListNode* list, bool, Fill fill)
{
    uint32_t count = 0;
    bool uniform = false;
    ZEVO_CHECK_RESULT(stream->readArrayControl(&count, &uniform));
    uint32_t size = 0;
    for (uint32_t i = 0; i < count; i++) {
        ZEVO_CHECK_RESULT(stream->beginElement(uniform ? size : 0));
        Entry* entry = allocModel<Entry>(ZEVO_SRC, __LINE__);
        if (!entry) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        entry->mNode.setData(entry);
        ZEVO_RESULT result = fill(stream, entry);
        if (result != ZEVO_OK) {
            entry->~Entry();
            ZEVO_Memory_Free(entry);
            return ZEVO_TRACE(result);
        }
        list->addTail(&entry->mNode);
        ZEVO_CHECK_RESULT(stream->endElement(&size));
    }
    return ZEVO_OK;
}

/// Writes the entries of `list` in order; a uniform array gives only the first element a size prefix.
template <typename Entry, typename Fill>
ZEVO_RESULT serializeListElements(RIFF::WriteStream* stream, LinkedListNode* list, bool uniform, Fill fill)
{
    uint32_t count = 0;
    for (LinkedListNode* n = list->getNext(); n != list; n = n->getNext())
        count++;
    uint32_t control = count * 2 + (uniform ? 1u : 0u);
    ZEVO_CHECK_RESULT(stream->serializeX16(&control));
    uint32_t size = 0;
    for (LinkedListNode* n = list->getNext(); n != list; n = n->getNext()) {
        ZEVO_CHECK_RESULT(stream->beginElement(uniform ? size : 0));
        ZEVO_CHECK_RESULT(fill(stream, static_cast<Entry*>(n->getData())));
        ZEVO_CHECK_RESULT(stream->endElement(&size));
    }
    return ZEVO_OK;
}

} // namespace Zevo
