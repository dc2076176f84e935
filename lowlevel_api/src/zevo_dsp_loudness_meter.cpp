/*
 * Copies audio through unchanged while measuring its loudness and true peak. readInternal filters
 * each channel, adds the weighted power of a frame to the current 100 ms bin, and calls
 * completeBin() when the bin is full; that refreshes the loudness readings and feeds two sorted
 * block lists, one for integrated loudness and one for loudness range. Resets are only raised as
 * flags by the setters and are carried out by serveResets() at the start of the next read, so a
 * control call does not free list nodes in the middle of a block. Results gather in mInfo, which
 * callers receive by pointer.
 */
#include "zevo_dsp_loudness_meter.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_systemi.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPLoudnessMeter::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPLoudnessMeter::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1],
                                                                      &sParameterRecords[2]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPLoudnessMeter>;

// An absolute level in LUFS, whereas the two relative gates below are distances under the mean: 10
// keeps blocks down to a tenth of the mean power, 20 down to a hundredth.
constexpr float kAbsoluteGate = -70.0f;
constexpr float kIntegratedRelativeGate = 10.0f;
constexpr float kRangeRelativeGate = 20.0f;
// Four bins of 100 ms make up the 400 ms momentary block.
constexpr int kMomentaryBins = 4;

ZEVO_DSP_LOUDNESS_INFO makeDefaultInfo() noexcept
{
    ZEVO_DSP_LOUDNESS_INFO info;
    memset(&info, 0, sizeof(info));
    info.momentary = info.shortTerm = info.integrated = -80.0f;
    info.range10thPercentile = info.range95thPercentile = -80.0f;
    info.maxPeak = info.maxMomentary = -80.0f;
    return info;
}

const ZEVO_DSP_LOUDNESS_INFO sDefaultInfo = makeDefaultInfo();

// The default channel weights: the centre pair and front centre count once, the low-frequency channel not, the
// surround channels 1.41 times.
constexpr float kDefaultWeights[8] = {1.0f, 1.0f, 1.0f, 0.0f, 1.41f, 1.41f, 1.41f, 1.41f};

// Reading and clearing in one atomic step means that a request raised while an earlier one is
// being served stays pending for the next block.
bool takeRequest(uint8_t* request) noexcept { return __atomic_exchange_n(request, (uint8_t)0, __ATOMIC_ACQ_REL) != 0; }
void raiseRequest(uint8_t* request) noexcept { __atomic_store_n(request, (uint8_t)1, __ATOMIC_RELEASE); }

// One second-order section in direct form II: w holds the last two inner values v, newest first,
// and serves both the feedback and the feedforward half. An impulse of 1 into a cleared section
// gives b0, then b1 - a1 * b0.
inline float runStage(const KWeightingStage& k, float* w, float x) noexcept
{
    const float v = x - k.a1 * w[0] - k.a2 * w[1];
    const float y = k.b0 * v + k.b1 * w[0] + k.b2 * w[1];
    w[1] = w[0];
    w[0] = v;
    return y;
}

// A block's mean square as the lists store it, held below infinity.
float storedMeanSquare(double meanSquare) noexcept
{
    // Converting a double beyond the range of float is undefined, hence the test before the cast.
    // NaN fails it too and becomes FLT_MAX.
    return meanSquare < (double)FLT_MAX ? (float)meanSquare : FLT_MAX;
}

} // namespace

const DSPClassDescription* DSPLoudnessMeter::getDescription()
{
    // The range covers the states 0 and 1 as well as the reset commands -3 to -1.
    describeIntParameter(&sParameterRecords[PARAM_STATE], "State", "Integration state", -3, 1, 1);
    describeDataParameter(&sParameterRecords[PARAM_WEIGHTS], "Weights", "Channel weightings for loudness",
                          ZEVO_DSP_DATA_USER);
    describeDataParameter(&sParameterRecords[PARAM_INFO], "Loudness", "Loudness info and maximum true peak level",
                          ZEVO_DSP_DATA_LOUDNESS_INFO);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Loudness Meter", 0x20000, sParameters, NUM_PARAMS,
                       (int)sizeof(DSPLoudnessMeter), ZEVO_DSP_TYPE_LOUDNESS_METER, 0, nullptr);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterint = Callbacks::setInt;
    d.getparameterint = Callbacks::getInt;
    d.setparameterdata = Callbacks::setData;
    d.getparameterdata = Callbacks::getData;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

const ZEVO_DSP_LOUDNESS_INFO& DSPLoudnessMeter::defaultInfo() { return sDefaultInfo; }

void DSPLoudnessMeter::setRate(int rate) noexcept
{
    mRate = rate;
    kWeightingStages(rate, &mShelf, &mHighPass);
    // Rounded to the nearest frame: 44100 gives 4410 and 11025 gives 1103. Without a positive rate
    // the length is 4800, which is 100 ms at 48000 Hz.
    mBinLength = rate > 0 ? (rate + 5) / 10 : 4800;
}

ZEVO_RESULT DSPLoudnessMeter::createInternal()
{
    mInfo = sDefaultInfo;
    setRate(mSystem->mSampleRate);
    // Channels past the eighth weigh 0: they add nothing to loudness, though their peaks are still
    // tracked.
    for (int c = 0; c < kMaxChannels; c++)
        mWeights[c] = c < 8 ? kDefaultWeights[c] : 0.0f;
    // Assigning an empty list drops the old head without freeing its nodes, so this belongs only
    // here, before anything has been inserted.
    mGating = LoudnessBlockList();
    mRange = LoudnessBlockList();
    mPeak = 0.0f;
    mMaxMomentary = -80.0f;
    mCompletedBins = 0;
    raiseResets();
    serveResets();
    // Raised again after the state has been cleared, so that until the first read
    // getParameterDataInternal hands out the default record.
    raiseResets();
    mMeterState = STATE_ANALYZING;
    return ZEVO_OK;
}

ZEVO_RESULT DSPLoudnessMeter::releaseInternal()
{
    // The lists have no destructor that frees their nodes, so they must be emptied here.
    mGating.empty();
    mRange.empty();
    return ZEVO_OK;
}

ZEVO_RESULT DSPLoudnessMeter::resetInternal() noexcept
{
    raiseResets();
    return ZEVO_OK;
}

void DSPLoudnessMeter::raiseResets() noexcept
{
    raiseRequest(&mResetMeasurement);
    raiseRequest(&mResetIntegration);
    raiseRequest(&mResetPeak);
}

void DSPLoudnessMeter::serveResets() noexcept
{
    // Clears the readings, bins, filters and peak history but leaves the block lists to the next
    // request.
    if (takeRequest(&mResetMeasurement)) {
        mInfo.momentary = mInfo.shortTerm = mInfo.integrated = -80.0f;
        mInfo.range10thPercentile = mInfo.range95thPercentile = -80.0f;
        mInfo.maxPeak = mInfo.maxMomentary = -80.0f;
        memset(mInfo.histogram, 0, sizeof(mInfo.histogram));
        mMaxMomentary = -80.0f;
        mBinIndex = 0;
        mBinSamples = 0;
        memset(mBinSums, 0, sizeof(mBinSums));
        memset(mStages, 0, sizeof(mStages));
        memset(mHistory, 0, sizeof(mHistory));
    }
    if (takeRequest(&mResetIntegration)) {
        mGating.empty();
        mRange.empty();
        mInfo.integrated = mInfo.range10thPercentile = mInfo.range95thPercentile = -80.0f;
        mInfo.maxMomentary = -80.0f;
        memset(mInfo.histogram, 0, sizeof(mInfo.histogram));
        mMaxMomentary = -80.0f;
        // The bins keep their sums, so momentary and short-term readings go on, but new blocks
        // enter the lists only after 4 and 30 more bins have completed.
        mCompletedBins = 0;
    }
    if (takeRequest(&mResetPeak)) {
        mPeak = 0.0f;
        mInfo.maxPeak = -80.0f;
    }
}

// Runs when the current bin is full and before the ring moves on, so mBinIndex still names the
// newest bin. With a failed insertion it returns early, and the error ends the measuring loop of
// readInternal.
ZEVO_RESULT DSPLoudnessMeter::completeBin(bool analysing, float* histogram, bool* histogramComputed) noexcept
{
    // Stops at 30, the largest count tested below, so it cannot overflow in a long run.
    if (mCompletedBins < kBins)
        mCompletedBins++;
    const double binLength = (double)mBinLength;
    // Walks back from the newest bin; adding kBins keeps the index from going negative. At index 1
    // the bins are 1, 0, 29 and 28.
    double sum = 0.0;
    for (int i = 0; i < kMomentaryBins; i++)
        sum += mBinSums[(mBinIndex + kBins - i) % kBins];
    // Mean power per frame: four sums of 480 with 4800 frames per bin give 1920 / 19200 = 0.1, or
    // -10.691 LUFS.
    const double momentary = sum / (kMomentaryBins * binLength);
    mInfo.momentary = loudnessOf(momentary);
    // The reading above is refreshed even while paused; only the lists and the maximum depend on
    // the state and on a full 400 ms.
    if (analysing && mCompletedBins >= kMomentaryBins) {
        const ZEVO_RESULT result = mGating.insert(storedMeanSquare(momentary), kAbsoluteGate);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        mInfo.integrated = mGating.gatedLoudness(kIntegratedRelativeGate);
        if (mInfo.momentary > mMaxMomentary)
            mMaxMomentary = mInfo.momentary;
    }
    double total = 0.0;
    for (int i = 0; i < kBins; i++)
        total += mBinSums[i];
    // The divisor is always the full 3 s, so the reading climbs after a measurement reset: with 3
    // of 30 bins filled by a steady signal it stands 10 dB below its final value.
    const double shortTerm = total / (kBins * binLength);
    if (analysing && mCompletedBins >= kBins) {
        const ZEVO_RESULT result = mRange.insert(storedMeanSquare(shortTerm), kAbsoluteGate);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        mRange.percentiles(kRangeRelativeGate, 10.0f, 95.0f, &mInfo.range10thPercentile, &mInfo.range95thPercentile);
    }
    mInfo.shortTerm = loudnessOf(shortTerm);
    if (analysing) {
        // 66 bins from -60 to 6 are each 1 LU wide.
        mGating.histogram(-60.0f, 6.0f, kHistogramBins, histogram);
        *histogramComputed = true;
    }
    // The slot after the newest bin is the oldest. It is cleared only now, because it still
    // counted in the 3 s total above.
    mBinIndex = (mBinIndex + 1) % kBins;
    mBinSamples = 0;
    mBinSums[mBinIndex] = 0.0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPLoudnessMeter::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    // Copied before any measuring, so the output is complete even if the loop below ends with an
    // error. memmove allows the buffers to overlap.
    if (out != in)
        memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
    // Bins and filter state from the old rate do not fit the new coefficients and bin length. The
    // requests are raised before serveResets() so that they take effect in this same block.
    if (mSystem->mSampleRate != mRate) {
        setRate(mSystem->mSampleRate);
        raiseResets();
    }
    serveResets();
    const bool analysing = __atomic_load_n(&mMeterState, __ATOMIC_RELAXED) == STATE_ANALYZING;
    // Channels past the limit are passed through but not measured; the frame stride still uses the
    // real channel count.
    const int measured = channels < kMaxChannels ? channels : kMaxChannels;
    float weights[kMaxChannels];
    for (int c = 0; c < measured; c++)
        weights[c] = loadFloat(&mWeights[c]);
    // Filled only if a bin completes while analysing, so the flag guards the copy at the end.
    // Several bins in one block then cost a single copy, of the newest result.
    float histogram[kHistogramBins];
    bool histogramComputed = false;
    ZEVO_RESULT result = ZEVO_OK;
    float peak = mPeak;
    for (unsigned int f = 0; f < length && result == ZEVO_OK; f++) {
        const float* frame = in + (size_t)f * (size_t)channels;
        double power = 0.0;
        for (int c = 0; c < measured; c++) {
            // A non-finite sample is measured as silence: it would otherwise stay in every filter and bin.
            const float x = isfinite(frame[c]) ? frame[c] : 0.0f;
            // The shelf runs first and its output feeds the high pass; the two share one row of
            // state, at offsets 0 and 2.
            float y = runStage(mHighPass, mStages[c] + 2, runStage(mShelf, mStages[c], x));
            // Finite samples too large for the filters overflow them; start this channel's filters again.
            if (!isfinite(y)) {
                memset(mStages[c], 0, sizeof(mStages[c]));
                y = 0.0f;
            }
            power += (double)weights[c] * (double)y * (double)y;
            if (analysing) {
                float* history = mHistory[c];
                // Shifts the samples back by one place so that index 0 is free for the newest.
                memmove(history + 1, history, sizeof(float) * (kTruePeakTaps - 1));
                history[0] = x;
                const float candidate = truePeakOfHistory(history);
                // NaN fails the first comparison and infinity the second, so the peak stays
                // finite.
                if (candidate > peak && candidate <= FLT_MAX)
                    peak = candidate;
            }
        }
        mBinSums[mBinIndex] += power;
        if (++mBinSamples >= mBinLength)
            result = completeBin(analysing, histogram, &histogramComputed);
    }
    mPeak = peak;
    // The peak is kept linear and converted once per block: 0.5 reads as about -6.02, and no peak
    // yet reads as -80.
    mInfo.maxPeak = peak > 0.0f ? 20.0f * log10f(peak) : -80.0f;
    mInfo.maxMomentary = mMaxMomentary;
    if (histogramComputed)
        memcpy(mInfo.histogram, histogram, sizeof(histogram));
    return result;
}

ZEVO_RESULT DSPLoudnessMeter::setParameterIntInternal(int index, int value) noexcept
{
    if (index != PARAM_STATE)
        return ZEVO_ERR_INVALID_PARAM;
    // The negative values are one-time commands and leave mMeterState alone, so a paused meter
    // stays paused after a reset.
    switch (value) {
    case STATE_RESET_INTEGRATED:
        raiseRequest(&mResetIntegration);
        break;
    case STATE_RESET_MAXPEAK:
        raiseRequest(&mResetPeak);
        break;
    case STATE_RESET_ALL:
        raiseRequest(&mResetIntegration);
        raiseRequest(&mResetPeak);
        break;
    default:
        __atomic_store_n(&mMeterState, value, __ATOMIC_RELAXED);
        break;
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPLoudnessMeter::getParameterIntInternal(int index, int* value, char* text) noexcept
{
    if (index != PARAM_STATE || !value)
        return ZEVO_ERR_INVALID_PARAM;
    const int state = __atomic_load_n(&mMeterState, __ATOMIC_RELAXED);
    *value = state;
    if (text)
        snprintf(text, 32, "%s", state == STATE_PAUSED ? "Paused" : "Analysing");
    return ZEVO_OK;
}

ZEVO_RESULT DSPLoudnessMeter::setParameterDataInternal(int index, void* data, unsigned int length) noexcept
{
    if (index != PARAM_WEIGHTS)
        return ZEVO_ERR_INVALID_PARAM;
    // Null data is accepted and changes nothing.
    if (!data)
        return ZEVO_OK;
    // Only a complete set of 32 floats is taken.
    if (length != sizeof(mWeights))
        return ZEVO_ERR_INVALID_PARAM;
    const float* weights = (const float*)data;
    for (int c = 0; c < kMaxChannels; c++)
        storeFloat(&mWeights[c], weights[c]);
    // The bins already hold power under the old weights, so the whole measurement starts again.
    raiseResets();
    return ZEVO_OK;
}

// Hands out pointers into the unit rather than copies: the record behind an earlier pointer
// changes with later reads.
ZEVO_RESULT DSPLoudnessMeter::getParameterDataInternal(int index, void** data, unsigned int* length,
                                                       char* text) noexcept
{
    if (index == PARAM_WEIGHTS) {
        if (data)
            *data = mWeights;
        if (length)
            *length = (unsigned int)sizeof(mWeights);
    } else if (index == PARAM_INFO) {
        // While an integration reset waits for the next read, mInfo still shows the old results,
        // so the default record is returned in its place.
        if (data)
            *data = __atomic_load_n(&mResetIntegration, __ATOMIC_ACQUIRE) ? (void*)&sDefaultInfo : (void*)&mInfo;
        if (length)
            *length = (unsigned int)sizeof(mInfo);
    } else {
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Neither parameter has a text form, so the text becomes an empty string.
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

} // namespace Zevo
