/*
 * Manages the memory and list links behind the two bank models. `ToolBankModel` keeps its own copy
 * of each path and a flag that tells whether the strings need sorting again; `RuntimeBankModel`
 * holds the bank's source, offsets and tables, and unlinks itself and its idle samples when
 * destroyed.
 */
#include "zevo_bankmodel.h"

#include "zevo_radixtree.h"
#include "zevo_soundtable.h"

#include <algorithm>
#include <string.h>

namespace Zevo {

ToolBankModel::~ToolBankModel()
{
    if (clearStrings() != ZEVO_OK)
        ZEVO_ASSERT_FAILED("result == ZEVO_OK");
    mStrings.clear();
    mEvents.clear();
    mMappings.clear();
    mMixerStrips.clear();
}

ZEVO_RESULT ToolBankModel::addString(const ZEVO_GUID& id, const char* path)
{
    size_t length = strlen(path) + 1;
    char* copy = static_cast<char*>(ZEVO_Memory_Alloc(length));
    if (!copy)
        return ZEVO_ERR_MEMORY;
    memcpy(copy, path, length);
    ZEVO_RESULT result = mStrings.add(ToolBankString { id, copy });
    if (result != ZEVO_OK) {
        // The array did not take the copy, so it is still this method's to free.
        ZEVO_Memory_Free(copy);
        return ZEVO_TRACE(result);
    }
    mStringsDirty = true;
    return ZEVO_OK;
}

ZEVO_RESULT ToolBankModel::sortStrings()
{
    // By the ids' bytes as they lie in memory, not by their printed form.
    std::sort(mStrings.data(), mStrings.data() + mStrings.count(), [](const ToolBankString& a, const ToolBankString& b) {
        return memcmp(&a.id, &b.id, sizeof(ZEVO_GUID)) < 0;
    });
    mStringsDirty = false;
    return ZEVO_OK;
}

ZEVO_RESULT ToolBankModel::clearStrings()
{
    // The entries hold plain pointers, so the paths are freed before the array that leads to them
    // is cleared.
    for (int i = 0; i < mStrings.count(); i++)
        ZEVO_Memory_Free(mStrings[i].path);
    mStrings.clear();
    mStringsDirty = false;
    return ZEVO_OK;
}

RuntimeBankModel::~RuntimeBankModel()
{
    mLoadedNode.removeNode();
    // Data that went idle after the loader took the bank's away stays in the loader's list alone.
    while (!mIdleSamples.isEmpty())
        mIdleSamples.getNext()->removeNode();
    releaseBankSource(&mBankSource);
    mSoundBankOffsets.clear();
    mSoundBankGuids.clear();
    // Clears the arrays of pointers without calling `destroyModel` on what they list.
    for (int t = 0; t < ModelType_Count; t++)
        mModels[t].clear();
    if (mStringTable) {
        // Destructor and free are separate steps because the memory goes back through
        // `ZEVO_Memory_Free`, not `delete`.
        mStringTable->~StringTable();
        ZEVO_Memory_Free(mStringTable);
    }
    if (mSoundTable) {
        mSoundTable->~SoundTable();
        ZEVO_Memory_Free(mSoundTable);
    }
}

ZEVO_RESULT RuntimeBankModel::setBankSource(const BankSource& source)
{
    // The old source is released first, so `source` must not refer to this bank's own one, and a
    // failed copy does not bring the old one back.
    releaseBankSource(&mBankSource);
    return copyBankSource(&mBankSource, source);
}

ZEVO_RESULT RuntimeBankModel::openFile(System* system, File** out) { return openBankSourceFile(mBankSource, system, out); }

} // namespace Zevo
