// Who names whom among the loaded models, for the link pass of a bank load: for each id a registered model
// names in one of the relations the pass completes (its output bus, its effects, its return bus, its
// side-chain targets, its strips, its event's parts, its layout's instruments, the event it plays), the
// models that name it. A load then links only its own models and the models that name them, whichever
// bank brought those.
#pragma once

#include "zevo_array.h"
#include "zevo_guid.h"
#include "zevo_map.h"
#include "zevo_model_base.h"

namespace Zevo {

class LinkReferrers
{
public:
    /// Records that `source` (of model type `type`) names `target`.
    ZEVO_RESULT add(const ZEVO_GUID& target, const ZEVO_GUID& source, ModelType type)
    {
        int index = INDEX_NONE;
        if (mFree != INDEX_NONE) {
            index = mFree;
            mFree = mEntries[index].nextBySource;
        } else {
            index = mEntries.count();
            ZEVO_CHECK_RESULT(mEntries.add(Entry()));
        }
        Entry& entry = mEntries[index];
        entry.target = target;
        entry.source = source;
        entry.type = type;
        entry.prevByTarget = INDEX_NONE;
        int* head = nullptr;
        ZEVO_RESULT result = mByTarget.findOrInsert(target, index, &head);
        if (result == ZEVO_OK && head) {
            entry.nextByTarget = *head;
            mEntries[*head].prevByTarget = index;
            *head = index;
        } else if (result == ZEVO_OK) {
            entry.nextByTarget = INDEX_NONE;
        }
        if (result == ZEVO_OK) {
            int* first = nullptr;
            result = mBySource.findOrInsert(source, index, &first);
            if (result == ZEVO_OK && first) {
                entry.nextBySource = *first;
                *first = index;
            } else if (result == ZEVO_OK) {
                entry.nextBySource = INDEX_NONE;
            } else {
                unlinkTarget(index);
            }
        }
        if (result != ZEVO_OK) {
            mEntries[index].nextBySource = mFree;
            mFree = index;
        }
        return result;
    }

    /// Forgets everything `source` names (a model that goes, or one about to be recorded afresh).
    ZEVO_RESULT removeSource(const ZEVO_GUID& source)
    {
        int* first = mBySource.find(source);
        if (!first)
            return ZEVO_OK;
        for (int index = *first; index != INDEX_NONE;) {
            const int next = mEntries[index].nextBySource;
            unlinkTarget(index);
            mEntries[index].nextBySource = mFree;
            mFree = index;
            index = next;
        }
        ZEVO_CHECK_RESULT(mBySource.erase(source));
        if (mBySource.count() == 0) {
            // Nothing recorded: give the storage back.
            mBySource.clear();
            mByTarget.clear();
            mEntries.clear();
            mFree = INDEX_NONE;
        }
        return ZEVO_OK;
    }

    bool contains(const ZEVO_GUID& source) { return mBySource.find(source) != nullptr; }

    /// Calls `f(source id, source type)` for each model recorded as naming `target`.
    template <typename F> ZEVO_RESULT forEachReferrer(const ZEVO_GUID& target, F f)
    {
        int* head = mByTarget.find(target);
        for (int index = head ? *head : INDEX_NONE; index != INDEX_NONE; index = mEntries[index].nextByTarget)
            ZEVO_CHECK_RESULT(f(mEntries[index].source, mEntries[index].type));
        return ZEVO_OK;
    }

    int count() const { return mBySource.count(); }

private:
    struct Entry
    {
        ZEVO_GUID target;
        ZEVO_GUID source;
        ModelType type;
        int prevByTarget;
        int nextByTarget;
        /// The next entry of the same source; of a free entry, the next free one.
        int nextBySource;
    };

    void unlinkTarget(int index)
    {
        Entry& entry = mEntries[index];
        if (entry.nextByTarget != INDEX_NONE)
            mEntries[entry.nextByTarget].prevByTarget = entry.prevByTarget;
        if (entry.prevByTarget != INDEX_NONE) {
            mEntries[entry.prevByTarget].nextByTarget = entry.nextByTarget;
        } else if (entry.nextByTarget != INDEX_NONE) {
            if (int* head = mByTarget.find(entry.target))
                *head = entry.nextByTarget;
        } else {
            (void)mByTarget.erase(entry.target);
        }
    }

    HashMap<ZEVO_GUID, int> mByTarget;
    HashMap<ZEVO_GUID, int> mBySource;
    DynamicArray<Entry> mEntries;
    int mFree = INDEX_NONE;
};

} // namespace Zevo
