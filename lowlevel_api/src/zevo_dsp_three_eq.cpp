/*
 * Splits audio into low, mid and high bands at two crossover frequencies and scales each band by
 * its own gain. Parameter setters only store targets; readInternal compares these with the values
 * in force, starts glides for changed gains and crossovers, and switches a changed slope at once.
 * While a glide runs, the block goes through a scalar kernel frame by frame; otherwise the vector
 * kernel takes each channel's block in one call. Filter stages hold their own memory per channel
 * but point at coefficient sets shared by all channels, a link createInternal makes before audio
 * can run. The static description must be filled before a unit is created, since the defaults come
 * from it.
 */
#include "zevo_dsp_three_eq.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPThreeEQ::NUM_PARAMS];
// The entries are listed by hand in enum order. A parameter added to the enum leaves a null
// pointer at the end until its record is listed here too.
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPThreeEQ::NUM_PARAMS] = { &sParameterRecords[0], &sParameterRecords[1],
                                                                  &sParameterRecords[2], &sParameterRecords[3],
                                                                  &sParameterRecords[4], &sParameterRecords[5] };
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPThreeEQ>;

/// One frame of a set's glide: the last frame lands on the targets; the kernels' copy follows.
void stepRamp(BiquadCoefficientRamp& set) noexcept
{
    // Zero means the set is at rest, so its coefficients stay as they are.
    if (set.rampLength == 0)
        return;
    float* c = set.coefficients;
    // With two frames left, the first call adds the steps and the second copies the targets, so
    // rounding errors from the additions do not remain after the glide.
    if (--set.rampLength == 0) {
        c[4] = set.targetB0;
        c[5] = set.targetB1;
        c[6] = set.targetB2;
        c[7] = set.targetA1;
        c[8] = set.targetA2;
    } else {
        c[4] += set.stepB0;
        c[5] += set.stepB1;
        c[6] += set.stepB2;
        c[7] += set.stepA1;
        c[8] += set.stepA2;
    }
    // c[4] to c[8] hold B0, B1, B2, A1 and A2; c[0] to c[3] repeat four of them as -A1, -A2, B1
    // and B2. They are derived values and must be rewritten after every change to the others, or
    // the two copies would describe different filters.
    c[0] = -c[7];
    c[1] = -c[8];
    c[2] = c[5];
    c[3] = c[6];
}

} // namespace

const DSPClassDescription* DSPThreeEQ::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_LOWGAIN], "Low Gain", "dB",
                           "Low frequency gain in dB.  -80.0f to 10.0f.  Default = 0.", -80.0f, 10.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_MIDGAIN], "Mid Gain", "dB",
                           "Mid frequency gain in dB.  -80.0f to 10.0f.  Default = 0.", -80.0f, 10.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_HIGHGAIN], "High Gain", "dB",
                           "High frequency gain in dB.  -80.0f to 10.0f.  Default = 0.", -80.0f, 10.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_LOWCROSSOVER], "Low Crossover", "Hz",
                           "Low-to-mid crossover frequency in Hz.  10.0 to 22000.0.  Default = 400.0.", 10.0f,
                           22000.0f, 400.0f);
    describeFloatParameter(&sParameterRecords[PARAM_HIGHCROSSOVER], "High Crossover", "Hz",
                           "Mid-to-high crossover frequency in Hz.  10.0 to 22000.0.  Default = 4000.0.", 10.0f,
                           22000.0f, 4000.0f);
    // The slope is the one integer parameter, so its record is built by hand; clearing it first
    // leaves the fields not set here at zero.
    ZEVO_DSP_PARAMETER_DESC slope;
    memset(&slope, 0, sizeof(slope));
    slope.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    stringCopy(slope.name, "Slope", (int)sizeof(slope.name));
    stringCopy(slope.label, "dB/8ve", (int)sizeof(slope.label));
    slope.description =
        "Crossover Slope.  0 = 12dB/Octave, 1 = 24dB/Octave, 2 = 48dB/Octave.  Default = 1 (24dB/Octave).";
    slope.intdesc.min = 0;
    slope.intdesc.max = 2;
    slope.intdesc.defaultval = 1;
    sParameterRecords[PARAM_SLOPE] = slope;
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo 3-EQ", 0x10100, sParameters, NUM_PARAMS, (int)sizeof(DSPThreeEQ),
                       ZEVO_DSP_TYPE_THREE_EQ, 0, nullptr);
    // Callbacks are set after describeSystemUnit, which clears the whole description and would
    // wipe them.
    d.create = Callbacks::create;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.setparameterint = Callbacks::setInt;
    d.getparameterint = Callbacks::getInt;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// Converts decibels to an amplitude factor: 0 dB gives 1, -20 dB gives 0.1 and 10 dB about 3.16.
// The bottom of the range, -80 dB, gives exactly 0 instead of 0.0001, so a band can be silenced
// completely.
float DSPThreeEQ::gainFactor(float db) noexcept { return db > -80.0f ? powf(10.0f, db * 0.05f) : 0.0f; }

// Designs both sides of one crossover, the low-pass of the band below and the high-pass of the
// band above, from the same frequency and Q so that they stay matched. Each chain owns two
// neighbouring sets, at chain * 2 and chain * 2 + 1.
void DSPThreeEQ::designCrossover(int lowPassChain, int highPassChain, float frequency, int frames) noexcept
{
    float q[2];
    int sets;
    // The first two slopes need one Q and thus one set per chain; slope 2 combines two different
    // Qs and fills both sets. Any other slope leaves the sets unchanged.
    switch (mSlope) {
    case 0: q[0] = 0.5f; sets = 1; break;
    case 1: q[0] = 0.70710677f; sets = 1; break;
    case 2: q[0] = 0.54f; q[1] = 1.34f; sets = 2; break;
    default: return;
    }
    for (int k = 0; k < sets; k++) {
        BiquadCoefficientRamp& low = mSets[lowPassChain * 2 + k];
        computeLowPassCoefficients(this, mRate, frequency, q[k], &low.targetB0, &low.targetB1, &low.targetB2,
                                   &low.targetA1, &low.targetA2);
        startCoefficientRamp(&low, frames);
        BiquadCoefficientRamp& high = mSets[highPassChain * 2 + k];
        computeHighPassCoefficients(this, mRate, frequency, q[k], &high.targetB0, &high.targetB1, &high.targetB2,
                                    &high.targetA1, &high.targetA2);
        startCoefficientRamp(&high, frames);
    }
}

void DSPThreeEQ::updateLowCrossover(int frames) noexcept
{
    // The rate is read again at each design, so the coefficients match the system's current sample
    // rate.
    mRate = (float)mSystem->mSampleRate;
    designCrossover(CHAIN_LOW, CHAIN_MID_HIGHPASS, mLowCrossover, frames);
}

void DSPThreeEQ::updateHighCrossover(int frames) noexcept
{
    mRate = (float)mSystem->mSampleRate;
    // The mid band lies between the crossovers: its low-pass belongs to this one, its high-pass to
    // the low crossover.
    designCrossover(CHAIN_MID_LOWPASS, CHAIN_HIGH, mHighCrossover, frames);
}

void DSPThreeEQ::clearState() noexcept
{
    // Only the filter memories are cleared. The coefficient pointers in the same stages are set
    // once, in createInternal, and must survive.
    for (auto& chain : mStages) {
        for (ThreeEQStage& stage : chain) {
            stage.w1 = 0.0f;
            stage.w2 = 0.0f;
        }
    }
}

// Puts all targets in force without a glide. Afterwards the stored dB values, crossovers and slope
// equal their targets, so the next block finds nothing changed unless a parameter is set in
// between.
void DSPThreeEQ::takeTargets() noexcept
{
    for (int b = 0; b < 3; b++) {
        BandGain& g = mGains[b];
        g.db = mTargetGain[b];
        g.linear = g.target = gainFactor(g.db);
        g.increment = 0.0f;
        g.framesLeft = 0.0f;
    }
    mLowCrossover = mTargetLowCrossover;
    mHighCrossover = mTargetHighCrossover;
    mSlope = mTargetSlope;
}

ZEVO_RESULT DSPThreeEQ::createInternal()
{
    mRate = (float)mSystem->mSampleRate;
    ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result == ZEVO_OK)
        result = setParameterInt(PARAM_SLOPE, sParameterRecords[PARAM_SLOPE].intdesc.defaultval);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    // The defaults above have only reached the targets. They must be taken over before the designs
    // below, which read the slope and crossovers in force.
    takeTargets();
    for (int chain = 0; chain < CHAINS; chain++) {
        for (int p = 0; p < kPositions; p++) {
            // Positions 0 and 1 share the chain's first set and later positions use its second:
            // chain 1 takes mSets[2], then mSets[3]. As these are pointers, stepping a set moves
            // every channel at once.
            for (int c = 0; c < kMaxChannels; c++)
                mStages[chain][p * kMaxChannels + c].coefficients = mSets[chain * 2 + (p < 2 ? 0 : 1)].coefficients;
        }
    }
    updateLowCrossover(0);
    updateHighCrossover(0);
    mGlideFrames = 0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPThreeEQ::resetInternal() noexcept
{
    mRate = (float)mSystem->mSampleRate;
    // The targets are taken before the redesign so that it uses the latest slope and crossovers,
    // and no half-finished gain glide outlives the reset.
    takeTargets();
    clearState();
    updateLowCrossover(0);
    updateHighCrossover(0);
    mGlideFrames = 0;
    return ZEVO_OK;
}

// Both processing paths choose by slope here, one from the scalar table and one from the vector
// table. An unknown slope yields null, which both paths turn into silence.
ThreeEqKernel DSPThreeEQ::kernelFor(const VectorKernelTable& table) const noexcept
{
    switch (mSlope) {
    case 0: return table.threeEq12dB;
    case 1: return table.threeEq24dB;
    case 2: return table.threeEq48dB;
    default: return nullptr;
    }
}

void DSPThreeEQ::processRamped(const float* in, float* out, unsigned int length, int channels) noexcept
{
    // The portable kernel, one frame at a time, so that the glides advance between frames.
    const ThreeEqKernel kernel = kernelFor(gVectorKernelsScalar);
    for (unsigned int i = 0; i < length; i++) {
        for (BandGain& g : mGains) {
            // framesLeft counts whole frames in a float. The frame that brings it to zero takes
            // the target itself, so the gain ends exactly there.
            if (g.framesLeft != 0.0f) {
                g.framesLeft -= 1.0f;
                g.linear = g.framesLeft != 0.0f ? g.linear + g.increment : g.target;
            }
        }
        // Gains and sets advance once per frame, before the channel loop; stepping them inside it
        // would make glides run faster with more channels and give each channel different
        // coefficients.
        for (BiquadCoefficientRamp& set : mSets)
            stepRamp(set);
        // Samples are interleaved: with 6 channels, frame 2 starts at sample 12.
        const size_t at = (size_t)i * (size_t)channels;
        for (int c = 0; c < channels && c < kMaxChannels; c++) {
            if (!kernel) {
                out[at + (size_t)c] = 0.0f;
                continue;
            }
            kernel(out + at + c, in + at + c, 1, channels, c, mStages[CHAIN_LOW], mStages[CHAIN_MID_LOWPASS],
                   mStages[CHAIN_MID_HIGHPASS], mStages[CHAIN_HIGH], mGains[0].linear, mGains[1].linear,
                   mGains[2].linear);
        }
    }
}

void DSPThreeEQ::processFast(const float* in, float* out, unsigned int length, int channels) noexcept
{
    const ThreeEqKernel kernel = kernelFor(gVectorKernels);
    for (int c = 0; c < channels && c < kMaxChannels; c++) {
        if (!kernel) {
            for (unsigned int i = 0; i < length; i++)
                out[(size_t)i * (size_t)channels + (size_t)c] = 0.0f;
            continue;
        }
        // Gains and coefficients are constant for the whole block here, so this path is valid only
        // when no glide is running.
        kernel(out + c, in + c, (int)length, channels, c, mStages[CHAIN_LOW], mStages[CHAIN_MID_LOWPASS],
               mStages[CHAIN_MID_HIGHPASS], mStages[CHAIN_HIGH], mGains[0].linear, mGains[1].linear,
               mGains[2].linear);
    }
}

ZEVO_RESULT DSPThreeEQ::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    // Saturating subtraction: with 100 frames left and a block of 256 the unsigned counter becomes
    // 0 instead of wrapping. It also runs down when the call has no buffers.
    mGlideFrames = mGlideFrames > length ? mGlideFrames - length : 0;
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    for (int b = 0; b < 3; b++) {
        const float target = loadFloat(&mTargetGain[b]);
        BandGain& g = mGains[b];
        if (target != g.db) {
            g.db = target;
            g.target = gainFactor(target);
            // The glide starts from the present gain, even in the middle of an earlier glide, so a
            // new target causes no jump. The factor is 1/256: going from 1.0 to 0.1 adds about
            // -0.0035 per frame.
            g.increment = (g.target - g.linear) * 0.00390625f;
            g.framesLeft = (float)kGainGlide;
            // The counter is only ever raised here, so a short glide cannot cut off a longer one
            // already counted.
            if (mGlideFrames < kGainGlide)
                mGlideFrames = kGainGlide;
        }
    }
    const float low = loadFloat(&mTargetLowCrossover);
    if (low != mLowCrossover) {
        // The new frequency must be stored first, because updateLowCrossover takes it from the
        // member.
        mLowCrossover = low;
        updateLowCrossover((int)kCrossoverGlide);
        if (mGlideFrames < kCrossoverGlide)
            mGlideFrames = kCrossoverGlide;
    }
    const float high = loadFloat(&mTargetHighCrossover);
    if (high != mHighCrossover) {
        mHighCrossover = high;
        updateHighCrossover((int)kCrossoverGlide);
        if (mGlideFrames < kCrossoverGlide)
            mGlideFrames = kCrossoverGlide;
    }
    const int slope = __atomic_load_n(&mTargetSlope, __ATOMIC_RELAXED);
    if (slope != mSlope) {
        mSlope = slope;
        // The slope selects a different kernel and set of filters, for which the old memories have
        // no meaning, so the filters restart from zero with freshly designed coefficients and no
        // glide.
        clearState();
        updateLowCrossover(0);
        updateHighCrossover(0);
    }
    // Channels above kMaxChannels are passed on unfiltered: the whole block is copied first and
    // the filtered channels are then overwritten. In-place processing needs no copy.
    const int filtered = channels < kMaxChannels ? channels : kMaxChannels;
    if (channels > kMaxChannels && out != in)
        memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
    // The glide counter is lowered before the block it covers, so a short block followed by a long one would
    // leave a glide half-way for good: any gain or set still gliding keeps the frame-by-frame path too.
    bool gliding = mGlideFrames != 0;
    for (const BandGain& g : mGains)
        gliding |= g.framesLeft != 0.0f;
    for (const BiquadCoefficientRamp& set : mSets)
        gliding |= set.rampLength != 0;
    if (gliding)
        processRamped(in, out, length, channels);
    else
        processFast(in, out, length, channels);
    // A stage state that turned non-finite is forgotten at the block's end.
    float sum = 0.0f;
    for (const auto& chain : mStages)
        for (int p = 0; p < kPositions; p++)
            for (int c = 0; c < filtered; c++)
                sum += chain[p * kMaxChannels + c].w1 * 0.0f + chain[p * kMaxChannels + c].w2 * 0.0f;
    // A finite value times zero is zero, while infinity or NaN times zero is NaN, and NaN compares
    // unequal to 0. One bad stage therefore clears every channel's memory. The test relies on IEEE
    // arithmetic and would be lost under compiler options that assume finite values.
    if (sum != 0.0f)
        clearState();
    return ZEVO_OK;
}

ZEVO_RESULT DSPThreeEQ::setParameterFloatInternal(int index, float value) noexcept
{
    // The parameter index doubles as the band index, so the gains must stay the first three
    // parameters, in band order. Relaxed atomics suffice because each value stands alone; the
    // mixer picks it up at its next block.
    if (index >= PARAM_LOWGAIN && index <= PARAM_HIGHGAIN)
        storeFloat(&mTargetGain[index], value);
    else if (index == PARAM_LOWCROSSOVER)
        storeFloat(&mTargetLowCrossover, value);
    else if (index == PARAM_HIGHCROSSOVER)
        storeFloat(&mTargetHighCrossover, value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPThreeEQ::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    // Reports the target, not the gliding value, so reading a parameter straight after setting it
    // returns the new setting.
    const float* stored = index >= PARAM_LOWGAIN && index <= PARAM_HIGHGAIN ? &mTargetGain[index]
                        : index == PARAM_LOWCROSSOVER                      ? &mTargetLowCrossover
                        : index == PARAM_HIGHCROSSOVER                     ? &mTargetHighCrossover
                                                                           : nullptr;
    if (!stored)
        return ZEVO_OK;
    reportFloatParameter(stored, value, text);
    return ZEVO_OK;
}

ZEVO_RESULT DSPThreeEQ::setParameterIntInternal(int index, int value) noexcept
{
    if (index == PARAM_SLOPE)
        __atomic_store_n(&mTargetSlope, value, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPThreeEQ::getParameterIntInternal(int index, int* value, char* text) noexcept
{
    // Other indices return ZEVO_OK and leave value and text untouched.
    if (index != PARAM_SLOPE)
        return ZEVO_OK;
    const int slope = __atomic_load_n(&mTargetSlope, __ATOMIC_RELAXED);
    if (value)
        *value = slope;
    if (text) {
        static const char* const kTexts[3] = { "12dB", "24dB", "48dB" };
        // The text buffer is taken to hold 32 characters. Slope 1 reads "24dB"; a value outside 0
        // to 2 gives an empty text instead of an index past the table.
        snprintf(text, 32, "%s", slope >= 0 && slope <= 2 ? kTexts[slope] : "");
    }
    return ZEVO_OK;
}

} // namespace Zevo
