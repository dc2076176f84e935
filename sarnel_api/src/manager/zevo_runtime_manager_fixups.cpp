// Bringing banks of older file versions up to the current model after loading. Each fix-up is keyed to
// the file version that changed the meaning of the data, and runs only for banks read from an older file.
#include "zevo_bankmodel.h"
#include "zevo_debug.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_runtime_manager.h"

namespace Zevo {

namespace {

const int ADSR_SHAPES_VERSION = 87;
const int PLAYLIST_CUTOFF_VERSION = 88;
/// Banks older than this need fix-ups that are not built yet; they are refused rather than loaded with
/// data whose meaning differs from what playback expects.
const int OLDEST_FIXED_UP_VERSION = 86;

class RepositoryScope
{
public:
    explicit RepositoryScope(ZEVO_OS_CRITICALSECTION* lock) : mLock(lock)
    {
        if (mLock)
            ZEVO_OS_CriticalSection_Enter(mLock);
    }
    ~RepositoryScope()
    {
        if (mLock)
            ZEVO_OS_CriticalSection_Leave(mLock);
    }

private:
    ZEVO_OS_CRITICALSECTION* mLock;
};

} // namespace

ZEVO_RESULT Manager::fixUpOutputFormatsForBank(RuntimeBankModel* bank)
{
    // Every channel-format rule applies below version 76 only, and such banks are refused below.
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpModelsForBank(RuntimeBankModel* bank)
{
    if (bank->mFileVersion < OLDEST_FIXED_UP_VERSION) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "Manager::finishLoadBank",
                 "Bank file version %d is older than this runtime can bring up to date (%d).\n", bank->mFileVersion,
                 OLDEST_FIXED_UP_VERSION);
        return ZEVO_ERR_UNIMPLEMENTED;
    }
    if (bank->mFileVersion < ADSR_SHAPES_VERSION)
        ZEVO_CHECK_RESULT(fixUpADSRShapes(bank));
    if (bank->mFileVersion < PLAYLIST_CUTOFF_VERSION)
        ZEVO_CHECK_RESULT(fixUpPlaylistCutoff(bank));
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpADSRShapes(RuntimeBankModel* bank)
{
    RepositoryScope scope(mModels->mRepositoryLock);
    DynamicArray<ModelBase*>& modulators = bank->mModels[ModelType_Modulator];
    for (int i = 0; i < modulators.count(); i++) {
        ModulatorModel* modulator = static_cast<ModulatorModel*>(modulators[i]);
        if (modulator->mode() != ModulationMode::ADSR)
            continue;
        ADSRModulatorModel* adsr = static_cast<ADSRModulatorModel*>(modulator);
        for (float& shape : adsr->mShapes)
            shape = 0.0f;
        adsr->updateCurveShapeCoefficients();
    }
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpPlaylistCutoff(RuntimeBankModel* bank)
{
    RepositoryScope scope(mModels->mRepositoryLock);
    ObjectLookup* lookup = mModels->lookup();
    for (ModelType type : { ModelType_MultiInstrument, ModelType_SpawningInstrument }) {
        DynamicArray<ModelBase*>& list = bank->mModels[type];
        for (int i = 0; i < list.count(); i++) {
            PlaylistInstrumentModel* playlist = static_cast<PlaylistInstrumentModel*>(list[i]);
            bool loops = false;
            for (int e = 0; e < playlist->mEntries.count() && !loops; e++) {
                InstrumentModel* entry = lookup->get<InstrumentModel>(playlist->mEntries[e].instrument);
                loops = entry && entry->mLoopCount == -1;
            }
            playlist->mCutoff = loops ? 1 : 0;
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
