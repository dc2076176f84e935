// The bank models the factories manage: the tool's bank being assembled, and a loaded bank with one model
// array per type and its path and audio tables.
#pragma once

#include "zevo_array.h"
#include "zevo_banksource.h"
#include "zevo_linkedlist.h"
#include "zevo_model_base.h"
#include "zevo_serialization.h"

namespace Zevo {

class ManagerModels;
class StringTable;
namespace RuntimeAPI {
class BankCallbackInterface;
}
class SoundTable;
class ShadowBank;
class Sound;
struct SoundLoadRequest;

/// One (id, path) pair of a tool bank's string table.
struct ToolBankString
{
    ZEVO_GUID id;
    char* path;
};

class ToolBankModel : public ModelBase
{
public:
    ToolBankModel() : ToolBankModel(NULL_GUID) { }
    explicit ToolBankModel(const ZEVO_GUID& id) : ModelBase(ModelType_ToolBank), mID(id) { }
    ~ToolBankModel() override;
    ZEVO_GUID id() const { return mID; }
    /// Copies `path` and appends the pair; the table is then unsorted.
    ZEVO_RESULT addString(const ZEVO_GUID& id, const char* path);
    /// Sorts the pairs by the bytes of their ids; equal ids keep no particular order.
    ZEVO_RESULT sortStrings();
    /// Frees every path copy and empties the table.
    ZEVO_RESULT clearStrings();

    DynamicArray<ZEVO_GUID> mEvents;
    DynamicArray<ZEVO_GUID> mMixerStrips;
    DynamicArray<ZEVO_GUID> mMappings;
    ZEVO_GUID mID;
    DynamicArray<ToolBankString> mStrings;
    bool mStringsDirty = false;
    /// Asked for the audio table when the bank is written; not owned.
    RuntimeAPI::BankCallbackInterface* mCallbackInterface = nullptr;
    uint32_t mFlags = 0;
};

/// A loaded bank: filled by the bank reader, registered with the bank factory once loading has finished.
class RuntimeBankModel : public ModelBase
{
public:
    explicit RuntimeBankModel(ManagerModels* manager) : ModelBase(ModelType_RuntimeBank), mManager(manager) { }
    ~RuntimeBankModel() override;
    ZEVO_GUID id() const { return mID; }
    /// Enters the listed models into their types' factories, events last; a model whose id a loaded bank
    /// holds already is destroyed and the live one listed in its place. `added`, when given, receives the
    /// models this bank registered (not those it shares).
    ZEVO_RESULT createModels(DynamicArray<ModelBase*>* added = nullptr);
    /// Gives back this bank's reference on every listed model, events first; models never entered are
    /// destroyed.
    ZEVO_RESULT releaseModels();

    ManagerModels* mManager;
    ZEVO_GUID mID = NULL_GUID;
    /// The models of the bank, one array per model type.
    DynamicArray<ModelBase*> mModels[ModelType_Count];
    StringTable* mStringTable = nullptr;
    SoundTable* mSoundTable = nullptr;
    /// Set by the reader when the bank carries the mixer's master bus.
    bool mHasMasterBus = false;
    // The bank info chunk.
    uint64_t mHash = 0;
    int32_t mFileVersion = 0;
    int32_t mTopLevelEventCount = 0;
    uint32_t mExportFlags = 0;
    /// Where each embedded sample bank lies in the bank file.
    DynamicArray<SampleDataLocation> mSoundBankOffsets;

    // Loading.
    /// Copies `source`; a path is duplicated (38 when that fails).
    ZEVO_RESULT setBankSource(const BankSource& source);
    /// The whole bank file as an engine file; the caller closes and frees it.
    ZEVO_RESULT openFile(System* system, File** out);
    /// The engine sound of one sub-sound of one sample bank of this bank, read through `sharedFile` when given.
    ZEVO_RESULT createSound(System* system, File* sharedFile, unsigned int mode, int bankIndex, int subsoundIndex,
                            Sound** sound);
    ZEVO_RESULT prepareSoundLoad(File* sharedFile, unsigned int mode, int bankIndex, int subsoundIndex,
                                 SoundLoadRequest* request);
    ShadowBank* getShadow() const { return mShadow; }
    void setShadow(ShadowBank* shadow) { mShadow = shadow; }

    BankSource mBankSource = BankSource { BankSource::File, { { nullptr } } };
    /// The flags the load call was given.
    unsigned int mLoadFlags = 0;
    ShadowBank* mShadow = nullptr;
    /// In the manager's list of loaded banks with a sound table.
    LinkedListNode mLoadedNode;
    /// The sample data of this bank's waveforms kept idle (the resource loader's, under its lock): the bank's
    /// unload frees it without walking what the other banks keep idle.
    LinkedListNode mIdleSamples;
    /// One slot per sample bank for the container reader's header cache, zero after a load.
    DynamicArray<ZEVO_GUID> mSoundBankGuids;
};

} // namespace Zevo
