/*
 * Mixes a dry signal with a wet one that comes from a set of partitioned convolvers for each
 * impulse channel. The parameter callbacks store gain targets and the linked flag, or have
 * setImpulse build a whole new set aside and swap its pointer in under the DSP lock.
 * processCallback sends the query operation to query, which sets the output width and judges
 * whether there is anything to render, and other operations to perform, which mixes the block.
 * Both read the gains in force, which perform moves to their targets at its end.
 */
#include "zevo_dsp_convolutionreverb.h"

#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_dsp_convolution_delayline.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_pluginfactory.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

const int kParameters = 4;
// Upper limit on a gain ramp; a shorter block ramps over its own length instead.
const unsigned int kRampFrames = 128;

/// Everything one impulse needs, built aside and swapped in whole under the DSP lock.
struct ImpulseSet
{
    int channels;
    // Convolvers per channel, 1 to 3. Together with channels it gives the number of objects
    // freeImpulse destroys, so both are set before lines is allocated.
    int levels;
    // Length of the impulse in frames; query also uses it as the length of the tail after the
    // input goes idle.
    unsigned int frames;
    ConvolutionDelayLine* lines; // channels * levels, index channel * levels + level
    float* input;                // channels * L: the input after channel conversion
    float* output;               // channels * L
};

struct ConvolutionReverbState
{
    SystemI* mSystem;
    // Mixer block L in frames, read once at creation. It sizes the convolvers and the buffers of a
    // set, so perform runs the wet path for blocks of exactly this length.
    unsigned int blockLength;
    bool linked;
    // Output width: 2 until an impulse arrives, then that impulse's channel count. Removing the
    // impulse leaves the width as it was.
    int channels;
    // Gains reached at the end of the last performed block, from which the next ramp starts.
    float wetInForce, dryInForce;
    // Gains asked for by the setters, as linear factors. They are exchanged with the mixer
    // atomically, and perform ramps towards them.
    float wetTarget, dryTarget;
    // Frames still to be rendered once the inputs are idle; a query with active inputs refills it.
    unsigned int tailRemaining;
    ImpulseSet* impulse;
};

ZEVO_DSP_PARAMETER_DESC sParameterRecords[kParameters];
ZEVO_DSP_PARAMETER_DESC* sParameters[kParameters];
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

ConvolutionReverbState* reverbOf(ZEVO_DSP_STATE* state)
{
    return state ? (ConvolutionReverbState*)state->plugindata : nullptr;
}

// Accepts null and a set with some arrays missing. The lines live in raw memory, so their
// destructors are called by hand before the memory goes; any non-null lines array must therefore
// hold constructed objects.
void freeImpulse(ImpulseSet* set)
{
    if (!set)
        return;
    if (set->lines) {
        for (int i = 0; i < set->channels * set->levels; ++i)
            set->lines[i].~ConvolutionDelayLine();
        ZEVO_Memory_Free(set->lines);
    }
    if (set->input)
        ZEVO_Memory_Free(set->input);
    if (set->output)
        ZEVO_Memory_Free(set->output);
    ZEVO_Memory_Free(set);
}

/// Builds the convolvers of an impulse outside any lock; on failure frees what it built.
ZEVO_RESULT buildImpulse(SystemI* system, unsigned int blockLength, const unsigned char* data, int channels,
                         unsigned int frames, ImpulseSet** made)
{
    *made = nullptr;
    const unsigned int l = blockLength;
    ImpulseSet* set = (ImpulseSet*)ZEVO_Memory_Calloc(sizeof(ImpulseSet));
    if (!set) {
        ZEVO_ASSERT_FAILED("mDelayLines");
        return ZEVO_ERR_MEMORY;
    }
    set->channels = channels;
    // A further level starts once the impulse outgrows the one before: with L = 1024, up to 4096
    // frames use one level, up to 20480 two, and anything longer three.
    set->levels = frames <= 4 * l ? 1 : frames <= 20 * l ? 2 : 3;
    set->frames = frames;
    const int count = channels * set->levels;
    set->lines = (ConvolutionDelayLine*)ZEVO_Memory_Calloc(sizeof(ConvolutionDelayLine) * (size_t)count);
    set->input = (float*)ZEVO_Memory_Calloc(sizeof(float) * (size_t)channels * l);
    set->output = (float*)ZEVO_Memory_Calloc(sizeof(float) * (size_t)channels * l);
    if (!set->lines || !set->input || !set->output) {
        ZEVO_ASSERT_FAILED("mDelayLines");
        // No line has been constructed yet, so the raw array is freed here and cleared; otherwise
        // freeImpulse would run destructors on objects that do not exist.
        if (set->lines) {
            ZEVO_Memory_Free(set->lines);
            set->lines = nullptr;
        }
        freeImpulse(set);
        return ZEVO_ERR_MEMORY;
    }
    // All lines are constructed before the first init, so that a failure halfway through the loop
    // below can hand the whole set to freeImpulse.
    for (int i = 0; i < count; ++i)
        new (&set->lines[i]) ConvolutionDelayLine();
    // The frames begin after the 2-byte channel count.
    const int16_t* samples = (const int16_t*)(data + 2);
    for (int c = 0; c < channels; ++c) {
        for (int j = 0; j < set->levels; ++j) {
            // Block size and start offset grow together: b is L, 4L, 16L and start is 0, 3L, 15L.
            // A convolver's lag of b - L equals its start, which is why the segments add up in
            // time without extra delay. Changing one formula without the other would shift part of
            // the impulse.
            const unsigned int b = l << (2 * j);
            const unsigned int start = l * ((1u << (2 * j)) - 1);
            const bool last = j == set->levels - 1;
            // Levels before the last cover exactly three of their blocks, which ends them where
            // the next one starts; the last takes all that remains, rounded up to whole blocks.
            // With L = 1024 and 48000 frames, level 0 covers 0 to 3072, level 1 covers 3072 to
            // 15360, and level 2 has 32640 frames left, so (32640 - 1) / 16384 + 1 = 2 blocks.
            const unsigned int taken = last ? frames - start : 3 * b;
            const int blocks = last ? (int)((frames - start - 1) / b + 1) : 3;
            ConvolutionDelayLine& line = set->lines[c * set->levels + j];
            ZEVO_RESULT result = line.init(system, (int)b, blocks, 0);
            // The start is counted in frames, so it is multiplied by the channel count; adding c
            // selects the channel, and the stride skips the others.
            if (result == ZEVO_OK)
                result = line.load(samples + (size_t)start * channels + c, ZEVO_SOUND_FORMAT_PCM16, channels, taken);
            if (result != ZEVO_OK) {
                traceResult(result, ZEVO_SRC, __LINE__);
                freeImpulse(set);
                return result;
            }
        }
    }
    *made = set;
    return ZEVO_OK;
}

/// Replaces the impulse; the new convolvers are built before the DSP lock is taken, so the mixer waits only for
/// the swap. A refused or failed impulse leaves the unit without one.
ZEVO_RESULT setImpulse(ConvolutionReverbState* r, const void* data, unsigned int length)
{
    // Stays null when there is no data or the impulse is refused, and that null is what gets
    // swapped in. Passing null data is thus the way to remove an impulse, and it returns success.
    ImpulseSet* made = nullptr;
    ZEVO_RESULT result = ZEVO_OK;
    if (data) {
        // A block under 2 bytes has no channel count to read.
        const int channels = length >= 2 ? (int)(int16_t)(((const unsigned char*)data)[0]
                                                           | (((const unsigned char*)data)[1] << 8))
                                         : 0;
        // Counts whole frames, so trailing bytes of an incomplete one are ignored. A stereo block
        // of 4002 bytes gives (4002 - 2) / 4 = 1000 frames. The count was read as signed 16 bits,
        // so 0x8000 and above comes out negative and is refused below.
        const unsigned int frames = channels > 0 ? (length - 2) / (2u * (unsigned int)channels) : 0;
        if (!r->mSystem) {
            ZEVO_ASSERT_FAILED("mSystem");
            result = ZEVO_ERR_INTERNAL;
        } else if (channels <= 0) {
            ZEVO_ASSERT_FAILED("impulseChannels > 0");
            result = ZEVO_ERR_INTERNAL;
        } else if (channels > kConvolutionMaxChannels) {
            ZEVO_ASSERT_FAILED("impulseChannels <= 32");
            result = ZEVO_ERR_INTERNAL;
        } else if (frames == 0) {
            ZEVO_ASSERT_FAILED("impulseSamples > 0");
            result = ZEVO_ERR_INTERNAL;
        } else {
            result = buildImpulse(r->mSystem, r->blockLength, (const unsigned char*)data, channels, frames, &made);
        }
    }
    r->mSystem->lockDSPGraph();
    ImpulseSet* old = r->impulse;
    // The release store pairs with the acquire load in perform, so a mixer that sees the new
    // pointer also sees the finished contents of the set.
    __atomic_store_n(&r->impulse, made, __ATOMIC_RELEASE);
    // Changed under the same lock as the pointer, because perform indexes the set's buffers and
    // lines with this width.
    if (made)
        r->channels = made->channels;
    r->mSystem->unlockDSPGraph();
    // Freed after unlocking to keep the destructors out of the locked stretch; the pointer has
    // been replaced by then, so a later block can't pick the old set up.
    freeImpulse(old);
    return result;
}

// Gains are single values the mixer reads at its next block without a lock.
void storeRelaxed(float* target, float value) { __atomic_store(target, &value, __ATOMIC_RELAXED); }
float loadRelaxed(float* source)
{
    float value;
    __atomic_load(source, &value, __ATOMIC_RELAXED);
    return value;
}

// Turns decibels into a factor: 0 gives 1 and -20 gives 0.1. At -80 and below, and for NaN, the
// result is exactly 0, which lets query and perform recognise a muted path by comparing with zero.
float toGain(float db) { return db <= -80.0f || !(db == db) ? 0.0f : powf(10.0f, db / 20.0f); }

// Stores the target and leaves the gain in force alone, so a change is heard as a ramp in the next
// performed block and not as a jump.
ZEVO_RESULT setFloatCallback(ZEVO_DSP_STATE* state, int index, float value)
{
    ConvolutionReverbState* r = reverbOf(state);
    if (!r)
        return ZEVO_ERR_INVALID_PARAM;
    if (index == 1)
        storeRelaxed(&r->wetTarget, toGain(value));
    else if (index == 2)
        storeRelaxed(&r->dryTarget, toGain(value));
    else
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OK;
}

// Reports the target, not the gain reached so far. A gain of 0 has no logarithm and reads as -80,
// so a value set below -80 also comes back as -80. Either output pointer may be null; the text
// takes up to 16 bytes.
ZEVO_RESULT getFloatCallback(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    ConvolutionReverbState* r = reverbOf(state);
    if (!r || (index != 1 && index != 2))
        return ZEVO_ERR_INVALID_PARAM;
    const float gain = index == 1 ? r->wetTarget : r->dryTarget;
    const float db = gain > 0.0f ? 20.0f * log10f(gain) : -80.0f;
    if (value)
        *value = db;
    if (text)
        snprintf(text, 16, "%.1f", db);
    return ZEVO_OK;
}

ZEVO_RESULT setBoolCallback(ZEVO_DSP_STATE* state, int index, bool value)
{
    ConvolutionReverbState* r = reverbOf(state);
    if (!r || index != 3)
        return ZEVO_ERR_INVALID_PARAM;
    __atomic_store_n(&r->linked, value, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT getBoolCallback(ZEVO_DSP_STATE* state, int index, bool* value, char* text)
{
    ConvolutionReverbState* r = reverbOf(state);
    if (!r || index != 3)
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = r->linked;
    if (text)
        snprintf(text, 16, "%s", r->linked ? "true" : "false");
    return ZEVO_OK;
}

// Index 0 is the impulse, the one data parameter. The block is read during the call and the unit
// keeps no pointer to it here.
ZEVO_RESULT setDataCallback(ZEVO_DSP_STATE* state, int index, void* data, unsigned int length)
{
    ConvolutionReverbState* r = reverbOf(state);
    if (!r || index != 0)
        return ZEVO_ERR_INVALID_PARAM;
    return setImpulse(r, data, length);
}

ZEVO_RESULT createCallback(ZEVO_DSP_STATE* state)
{
    SystemI* system = nullptr;
    ZEVO_CHECK_RESULT(SystemI::getInstance(state->systemobject, &system));
    // Called for its side effect: it fills sParameters, which the loop of defaults below reads.
    convolutionReverbGetPluginDescription();
    ConvolutionReverbState* r = (ConvolutionReverbState*)ZEVO_Memory_Calloc(sizeof(ConvolutionReverbState));
    if (!r) {
        ZEVO_ASSERT_FAILED("convolution");
        return ZEVO_ERR_MEMORY;
    }
    r->mSystem = system;
    system->getDSPBufferSize(&r->blockLength, nullptr);
    r->linked = true;
    r->channels = 2;
    // Wet starts at 1 and dry at the 0 left by the cleared allocation. These match the defaults of
    // 0 dB and -80 dB, so the first block has no ramp.
    r->wetInForce = r->wetTarget = 1.0f;
    // Must come before the defaults are applied, since the setters find the unit through this
    // pointer and fail on null.
    state->plugindata = r;
    for (int i = 0; i < kParameters; ++i) {
        const ZEVO_DSP_PARAMETER_DESC* p = sParameters[i];
        if (p->type == ZEVO_DSP_PARAMETER_TYPE_FLOAT)
            ZEVO_CHECK_RESULT(setFloatCallback(state, i, p->floatdesc.defaultval));
        else if (p->type == ZEVO_DSP_PARAMETER_TYPE_BOOL)
            ZEVO_CHECK_RESULT(setBoolCallback(state, i, p->booldesc.defaultval != 0));
    }
    return ZEVO_OK;
}

// Detaches the set under the DSP lock and frees it afterwards, as setImpulse does. plugindata is
// cleared at the end, so another call finds nothing and returns success.
ZEVO_RESULT releaseCallback(ZEVO_DSP_STATE* state)
{
    ConvolutionReverbState* r = reverbOf(state);
    if (!r)
        return ZEVO_OK;
    r->mSystem->lockDSPGraph();
    ImpulseSet* old = r->impulse;
    r->impulse = nullptr;
    r->mSystem->unlockDSPGraph();
    freeImpulse(old);
    ZEVO_Memory_Free(r);
    state->plugindata = nullptr;
    return ZEVO_OK;
}

// Silences the convolvers and ends the tail; the impulse, the gains and the linked flag are kept.
ZEVO_RESULT resetCallback(ZEVO_DSP_STATE* state)
{
    ConvolutionReverbState* r = reverbOf(state);
    if (!r)
        return ZEVO_OK;
    if (ImpulseSet* set = r->impulse) {
        for (int i = 0; i < set->channels * set->levels; ++i)
            set->lines[i].reset();
    }
    r->tailRemaining = 0;
    return ZEVO_OK;
}

// Widths without a named layout here, such as 3 or 7, are reported as raw.
int speakerModeFor(int channels)
{
    switch (channels) {
    case 1: return ZEVO_SPEAKERMODE_MONO;
    case 2: return ZEVO_SPEAKERMODE_STEREO;
    case 4: return ZEVO_SPEAKERMODE_QUAD;
    case 5: return ZEVO_SPEAKERMODE_SURROUND;
    case 6: return ZEVO_SPEAKERMODE_5POINT1;
    case 8: return ZEVO_SPEAKERMODE_7POINT1;
    default: return ZEVO_SPEAKERMODE_RAW;
    }
}

// Decides whether the block needs rendering, and does its bookkeeping on the way: it writes the
// output format and counts the tail, so calling it has side effects even when it reports silence.
ZEVO_RESULT query(ConvolutionReverbState* r, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                  ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle)
{
    const ImpulseSet* set = r->impulse;
    if (out && out->buffernumchannels) {
        out->buffernumchannels[0] = r->channels;
        if (out->bufferchannelmask)
            out->bufferchannelmask[0] = 0;
        out->speakermode = speakerModeFor(r->channels);
    }
    const int cIn = in && in->buffernumchannels ? in->buffernumchannels[0] : 0;
    const float wetTarget = loadRelaxed(&r->wetTarget);
    const float dryTarget = loadRelaxed(&r->dryTarget);
    // With idle inputs the tail shrinks by one block per query, clamped at zero because the count
    // is unsigned. Reaching zero reports silence whatever the gains are.
    if (inputsIdle) {
        const unsigned int step = r->tailRemaining < length ? r->tailRemaining : length;
        r->tailRemaining -= step;
        if (r->tailRemaining == 0)
            return ZEVO_ERR_DSP_SILENCE;
        if (r->wetInForce > 0.0f)
            return ZEVO_OK;
        if (wetTarget <= 0.0f)
            return ZEVO_ERR_DSP_SILENCE;
    } else {
        // An active input makes the whole impulse length due again; without an impulse there is no
        // tail.
        r->tailRemaining = set ? set->frames : 0;
    }
    // A wet gain that is nonzero now or about to be needs the convolvers, and an input of another
    // width needs converting even when dry sound is all there is.
    if (r->wetInForce > 0.0f || wetTarget > 0.0f || cIn != r->channels)
        return ZEVO_OK;
    // Both the gain in force and the target must be zero: while one of them is not, a fade still
    // has to be rendered.
    if (r->dryInForce <= 0.0f && dryTarget <= 0.0f)
        return ZEVO_ERR_DSP_SILENCE;
    if (r->dryInForce == 1.0f && dryTarget == 1.0f)
        return ZEVO_ERR_DSP_DONTPROCESS;
    return ZEVO_OK;
}

/// Sample `i` of converted input channel `k` of `n`, from `cIn` interleaved channels: every channel mixed at
/// 1/sqrt(cIn) into one, a mono input copied to every channel, else channel k (silence past the input's channels).
inline float convertedSample(const float* src, int cIn, int n, int k, size_t i)
{
    const float* frame = src + i * (size_t)cIn;
    if (n == 1 && cIn > 1) {
        float sum = 0.0f;
        for (int c = 0; c < cIn; ++c)
            sum += frame[c];
        return sum / sqrtf((float)cIn);
    }
    if (cIn == 1)
        return frame[0];
    return k < cIn ? frame[k] : 0.0f;
}

// Writes the dry part first and adds the wet part to it. The order matters, because the dry pass
// overwrites the output, with zeros if dry is muted. When a needed buffer is absent it returns
// before touching the gains, so a pending ramp is kept for a later block.
ZEVO_RESULT perform(ConvolutionReverbState* r, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                    ZEVO_DSP_BUFFER_ARRAY* out)
{
    if (!in || !out || !in->buffers || !out->buffers || !in->buffers[0] || !out->buffers[0]
        || !in->buffernumchannels)
        return ZEVO_OK;
    const int cIn = in->buffernumchannels[0];
    const float* src = in->buffers[0];
    float* dst = out->buffers[0];
    const float wetTarget = loadRelaxed(&r->wetTarget);
    const float dryTarget = loadRelaxed(&r->dryTarget);
    const bool linked = __atomic_load_n(&r->linked, __ATOMIC_RELAXED);
    ImpulseSet* set = __atomic_load_n(&r->impulse, __ATOMIC_ACQUIRE);
    const int channels = r->channels;
    // The wet path runs on whole mixer blocks only: the convolvers gather exactly L frames per call.
    const bool wet = set && length == r->blockLength && cIn > 0;
    // A block of 1024 ramps over 128 frames and one of 64 over all 64. Going from 0 to 1 over 128
    // frames takes steps of 0.0078125.
    const unsigned int ramp = length < kRampFrames ? length : kRampFrames;
    const float dryStep = (dryTarget - r->dryInForce) / (float)ramp;
    const float wetStep = (wetTarget - r->wetInForce) / (float)ramp;
    const bool dryRamps = r->dryInForce != dryTarget;
    const bool wetRamps = r->wetInForce != wetTarget;
    const size_t frames = length;
    for (int k = 0; k < channels; ++k) {
        float* o = dst + k;
        if (dryRamps || r->dryInForce > 0.0f) {
            // When linked, the converter is asked for a single channel, and that mix goes to all
            // output channels.
            const int n = linked ? 1 : channels;
            const int from = linked ? 0 : k;
            float h = r->dryInForce;
            for (size_t i = 0; i < frames; ++i) {
                const float x = cIn > 0 ? convertedSample(src, cIn, n, from, i) : 0.0f;
                o[i * (size_t)channels] = h * x;
                // The gain moves after the sample is written, so the first frame still has the old
                // gain. The last step assigns the target itself, which keeps rounding errors of
                // the repeated additions out of the rest of the block.
                if (dryRamps && i < ramp)
                    h = i + 1 == ramp ? dryTarget : h + dryStep;
            }
        } else {
            for (size_t i = 0; i < frames; ++i)
                o[i * (size_t)channels] = 0.0f;
        }
    }
    if (wet) {
        // When linked, one input row is filled and shared by all impulse channels; otherwise each
        // has its own. The rows are planar, as process takes one channel of consecutive samples.
        const int n = linked ? 1 : channels;
        for (int k = 0; k < n; ++k)
            for (size_t i = 0; i < frames; ++i)
                set->input[(size_t)k * length + i] = convertedSample(src, cIn, n, k, i);
        for (int k = 0; k < channels; ++k) {
            float* acc = set->output + (size_t)k * length;
            memset(acc, 0, sizeof(float) * length);
            const float* x = set->input + (size_t)(linked ? 0 : k) * length;
            // All levels add into the same buffer and get the same gain start and step, so the
            // segments stay balanced during a ramp. They run even at a wet gain of zero, which
            // keeps their input history current for a later fade-in.
            for (int j = 0; j < set->levels; ++j)
                set->lines[k * set->levels + j].process(x, acc, length, r->wetInForce, wetRamps ? wetStep : 0.0f,
                                                       wetRamps ? ramp : 0);
            // A convolver whose history turned non-finite is cleared, not kept ringing for good.
            float probe = 0.0f;
            for (size_t i = 0; i < frames; ++i) {
                dst[i * (size_t)channels + (size_t)k] += acc[i];
                probe += acc[i] * 0.0f;
            }
            // A finite sample times zero is zero, while an infinity or NaN gives NaN, which stays
            // in the sum and compares unequal to zero. Compiler options that assume finite math
            // would remove this test.
            if (probe != 0.0f) {
                for (int j = 0; j < set->levels; ++j)
                    set->lines[k * set->levels + j].reset();
            }
        }
    }
    // Takes the targets loaded at the start of the block, not fresh ones; a value set in the
    // meantime then starts its ramp from here in the next block.
    r->wetInForce = wetTarget;
    r->dryInForce = dryTarget;
    return ZEVO_OK;
}

ZEVO_RESULT processCallback(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                            ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    ConvolutionReverbState* r = reverbOf(state);
    if (!r)
        return ZEVO_OK;
    if (op == ZEVO_DSP_PROCESS_QUERY)
        return query(r, length, in, out, inputsIdle);
    return perform(r, length, in, out);
}

ZEVO_RESULT systemMixCallback(ZEVO_DSP_STATE*, int) { return ZEVO_OK; }

// The order of the records fixes the parameter indices, which the callbacks test as plain numbers:
// 0 impulse, 1 wet, 2 dry, 3 linked. Moving a record means changing those tests too.
void fillParameters()
{
    describeDataParameter(&sParameterRecords[0], "Impulse Response", "", 0);
    describeFloatParameter(&sParameterRecords[1], "Wet Level", "dB", "Gain in dB. -80 to 10. Default = 0", -80.0f,
                           0.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[2], "Dry Level", "dB", "Gain in dB. -80 to 10. Default = -80", -80.0f,
                           0.0f, -80.0f);
    ZEVO_DSP_PARAMETER_DESC linked;
    memset(&linked, 0, sizeof(linked));
    linked.type = ZEVO_DSP_PARAMETER_TYPE_BOOL;
    stringCopy(linked.name, "Linked", (int)sizeof(linked.name));
    linked.description = "TRUE = Channels are mixed to mono, Default = TRUE";
    linked.booldesc.defaultval = 1;
    sParameterRecords[3] = linked;
    for (int i = 0; i < kParameters; ++i)
        sParameters[i] = &sParameterRecords[i];
}

} // namespace

ZEVO_DSP_DESCRIPTION* convolutionReverbGetPluginDescription()
{
    // Filled once per process: the mixers of other systems read it while units are created.
    static ZEVO_DSP_DESCRIPTION* const filled = [] {
        fillParameters();
        sDescription.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        stringCopy(sDescription.name, "Zevo Convolution Reverb", (int)sizeof(sDescription.name));
        sDescription.version = 0x10000;
        sDescription.numinputbuffers = 1;
        sDescription.numoutputbuffers = 1;
        sDescription.create = createCallback;
        sDescription.release = releaseCallback;
        sDescription.reset = resetCallback;
        sDescription.process = processCallback;
        sDescription.numparameters = kParameters;
        sDescription.paramdesc = sParameters;
        sDescription.setparameterfloat = setFloatCallback;
        sDescription.getparameterfloat = getFloatCallback;
        sDescription.setparameterbool = setBoolCallback;
        sDescription.getparameterbool = getBoolCallback;
        sDescription.setparameterdata = setDataCallback;
        sDescription.sys_mix = systemMixCallback;
        return &sDescription;
    }();
    return filled;
}

const DSPClassDescription* convolutionReverbGetDescription()
{
    // The record points at the plug-in description, so the first call here also fills that one.
    static const DSPClassDescription* const kept = [] {
        DSPClassDescription cls;
        memset(&cls, 0, sizeof(cls));
        cls.mDescription = convolutionReverbGetPluginDescription();
        cls.mObjectSize = gDSPUnitObjectSize;
        cls.mType = ZEVO_DSP_TYPE_CONVOLUTIONREVERB;
        sClass = cls;
        return &sClass;
    }();
    return kept;
}

} // namespace Zevo
