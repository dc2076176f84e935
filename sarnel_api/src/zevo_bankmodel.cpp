#include "zevo_bankmodel.h"

#include "zevo_radixtree.h"
#include "zevo_soundtable.h"

#include <string.h>

namespace Zevo {

ToolBankModel::~ToolBankModel()
{
    mEvents.clear();
    mMixerStrips.clear();
    mMappings.clear();
    clearStrings();
}

ZEVO_RESULT ToolBankModel::addString(const ZEVO_GUID& id, const char* path)
{
    size_t length = strlen(path) + 1;
    char* copy = static_cast<char*>(ZEVO_Memory_Alloc(length));
    if (!copy) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    memcpy(copy, path, length);
    ZEVO_RESULT result = mStrings.add(ToolBankString { id, copy });
    if (result != ZEVO_OK) {
        ZEVO_Memory_Free(copy);
        return result;
    }
    mStringsDirty = true;
    return ZEVO_OK;
}

ZEVO_RESULT ToolBankModel::clearStrings()
{
    for (int i = 0; i < mStrings.count(); i++)
        ZEVO_Memory_Free(mStrings[i].path);
    mStrings.clear();
    mStringsDirty = false;
    return ZEVO_OK;
}

RuntimeBankModel::~RuntimeBankModel()
{
    mLoadedNode.removeNode();
    releaseBankSource(&mBankSource);
    mSoundBankOffsets.clear();
    mSoundBankGuids.clear();
    for (int t = 0; t < ModelType_Count; t++)
        mModels[t].clear();
    if (mStringTable) {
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
    releaseBankSource(&mBankSource);
    return copyBankSource(&mBankSource, source);
}

ZEVO_RESULT RuntimeBankModel::openFile(System* system, File** out) { return openBankSourceFile(mBankSource, system, out); }

} // namespace Zevo
