/*
 * Keeps track of where a waveform's sample data comes from: the path of a loose audio file, or a
 * sub-sound in one of several banks. A bank waveform holds its own source plus a list of further
 * ones, and moves to the next when the bank in use unloads, telling the playing instance.
 */
#include "zevo_resourcemodel.h"

#include "zevo_bankmodel.h"
#include "zevo_debug.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_encoder.h"

namespace Zevo {

WaveformResourceModel::~WaveformResourceModel()
{
    // The instance can outlive its model, so its back pointer is cleared rather than left
    // dangling.
    if (mInstance)
        mInstance->mResource = nullptr;
}

namespace {

/// The audio file path the tool's callback gives (a null text is an empty path).
ZEVO_RESULT pathFromCallback(RuntimeAPI::WaveformCallbackInterface* callback, RuntimeString* path)
{
    const char* text = nullptr;
    ZEVO_CHECK_RESULT(callback->getFilePath(&text));
    return ZEVO_TRACE(path->assign(text ? text : ""));
}

} // namespace

// The callback wins over the stored path and is asked again on each call; mPath itself changes
// only in refreshPath.
ZEVO_RESULT LooseWaveformResourceModel::getPath(RuntimeString* path) const
{
    if (mCallbackInterface)
        return pathFromCallback(mCallbackInterface, path);
    return ZEVO_TRACE(path->assign(mPath.c_str()));
}

ZEVO_RESULT LooseWaveformResourceModel::refreshPath()
{
    if (!mCallbackInterface)
        return ZEVO_OK;
    return pathFromCallback(mCallbackInterface, &mPath);
}

bool LooseWaveformResourceModel::embedInBank() const
{
    return mCallbackInterface && mCallbackInterface->embedInBank();
}

// The result points into this object, so don't hold it across addSource or removeBank.
const WaveformSource* BankWaveformResourceModel::source() const
{
    if (mSource.mBank)
        return &mSource;
    if (mSourceList.count())
        return &mSourceList[0];
    return nullptr;
}

ZEVO_RESULT BankWaveformResourceModel::addSource(const BankWaveformResourceModel* model)
{
    if (!ZEVO_ASSERT(model->mSource.mBank != 0))
        return ZEVO_ERR_INTERNAL;
    // A bank may appear in the list once, which lets removeBank stop at its first match.
    for (int i = 0; i < mSourceList.count(); i++)
        if (!ZEVO_ASSERT(model->mSource.mBank != mSourceList[i].mBank))
            return ZEVO_ERR_INTERNAL;
    if (mSourceList.count() == mSourceList.capacity()) {
        // Grows by half, with a floor of four: capacities go 0, 4, 6, 9.
        int grown = mSourceList.capacity() + mSourceList.capacity() / 2;
        ZEVO_CHECK_RESULT(mSourceList.reserve(grown < 4 ? 4 : grown));
    }
    ZEVO_CHECK_RESULT(mSourceList.add(model->mSource));
    return ZEVO_OK;
}

ZEVO_RESULT BankWaveformResourceModel::removeBank(RuntimeBankModel* bank)
{
    // Decided before anything is removed: erasing shifts the entry this pointer may refer to.
    const WaveformSource* inUse = source();
    bool wasInUse = inUse && inUse->mBank == bank;
    for (int i = 0; i < mSourceList.count(); i++) {
        if (mSourceList[i].mBank == bank) {
            mSourceList.erase(i);
            break;
        }
    }
    if (mSource.mBank == bank)
        mSource.mBank = nullptr;
    // Called after the removal, so source() already gives the replacement or null. The bank must
    // still be alive here, as its location is read.
    if (wasInUse && mInstance)
        ZEVO_CHECK_RESULT(mInstance->sourceChanged(this, bank->mBankSource.location == BankSource::File));
    return ZEVO_OK;
}

} // namespace Zevo
