// A tool bank's member lists: the events, mixer strips and mappings the bank writer packs.
#include "zevo_bankmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_idlist.h"
#include "zevo_mappingmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"

namespace Zevo {

// The list handles take over the bank's id and lookup without checking that the bank exists. A
// stale id shows only when add or remove resolves the bank.
ToolBankEventListHandle ToolBankHandle::events() const { return ToolBankEventListHandle(mID, mLookup); }

ToolBankMixerStripListHandle ToolBankHandle::mixerStrips() const
{
    return ToolBankMixerStripListHandle(mID, mLookup);
}

ToolBankMappingListHandle ToolBankHandle::mappings() const { return ToolBankMappingListHandle(mID, mLookup); }

// `list` selects which of the bank's arrays to change, so events, strips and mappings share one
// implementation. The caller resolves the member and passes the outcome as memberFound. Adding an
// id that is already there succeeds and changes nothing.
ZEVO_RESULT ToolBankMemberListHandle::addId(DynamicArray<ZEVO_GUID> ToolBankModel::*list, bool memberFound,
                                           const ZEVO_GUID& member)
{
    ToolBankModel* bank = model();
    ZEVO_HANDLE_CHECK(bank != 0, "bank != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(memberFound, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    // The lists only change here, each kept sorted and each id once: a binary search finds the place.
    DynamicArray<ZEVO_GUID>& ids = bank->*list;
    // With ids A and C stored, B gets index 1 and is inserted between them. An id beyond the last
    // gets index count(), which is why the bound is tested before the element is read.
    const int index = IdList::lowerBound(ids, member);
    if (index < ids.count() && ids[index] == member)
        return ZEVO_OK;
    // Only a memory failure raises the assertion; other errors go back to the caller without it.
    const ZEVO_RESULT result = ids.insert(index, member);
    if (result == ZEVO_ERR_MEMORY)
        ZEVO_ASSERT_FAILED("_memory");
    return result;
}

// Stricter than addId: an id missing from the list is an error, not a success. The member must
// also still resolve, so the id of a deleted object is refused here even if the list holds it.
ZEVO_RESULT ToolBankMemberListHandle::removeId(DynamicArray<ZEVO_GUID> ToolBankModel::*list, bool memberFound,
                                              const ZEVO_GUID& member)
{
    ToolBankModel* bank = model();
    ZEVO_HANDLE_CHECK(bank != 0, "bank != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(memberFound, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    DynamicArray<ZEVO_GUID>& ids = bank->*list;
    // The search relies on the sorted order that addId keeps; erasing one id leaves that order
    // intact.
    const int index = IdList::findInSorted(ids, member);
    ZEVO_HANDLE_CHECK(index >= 0, "it.isValid()", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(ids.erase(index));
    return ZEVO_OK;
}

// Without a lookup the event counts as not found, and addId refuses it.
ZEVO_RESULT ToolBankEventListHandle::add(const EventHandle& event)
{
    const bool found = mLookup && mLookup->get<EventModel>(event.id());
    return addId(&ToolBankModel::mEvents, found, event.id());
}

ZEVO_RESULT ToolBankEventListHandle::remove(const EventHandle& event)
{
    const bool found = mLookup && mLookup->get<EventModel>(event.id());
    return removeId(&ToolBankModel::mEvents, found, event.id());
}

ZEVO_RESULT ToolBankMixerStripListHandle::add(const MixerStripHandle& strip)
{
    // The pointer serves only as proof that the strip exists; what the list stores is the strip's
    // mixin id.
    MixerStrip* m = mLookup ? resolveThrough<MixerStrip>(mLookup, strip) : nullptr;
    return addId(&ToolBankModel::mMixerStrips, m != nullptr, mixinIdOf(strip));
}

ZEVO_RESULT ToolBankMixerStripListHandle::remove(const MixerStripHandle& strip)
{
    MixerStrip* m = mLookup ? resolveThrough<MixerStrip>(mLookup, strip) : nullptr;
    return removeId(&ToolBankModel::mMixerStrips, m != nullptr, mixinIdOf(strip));
}

// Mappings are looked up directly by id, as events are.
ZEVO_RESULT ToolBankMappingListHandle::add(const MappingHandle& mapping)
{
    const bool found = mLookup && mLookup->get<MappingModel>(mapping.id());
    return addId(&ToolBankModel::mMappings, found, mapping.id());
}

ZEVO_RESULT ToolBankMappingListHandle::remove(const MappingHandle& mapping)
{
    const bool found = mLookup && mLookup->get<MappingModel>(mapping.id());
    return removeId(&ToolBankModel::mMappings, found, mapping.id());
}

} // namespace Zevo
