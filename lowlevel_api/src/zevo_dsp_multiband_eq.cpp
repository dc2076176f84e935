/*
 * Implements a five-band equaliser as a plugin-style unit in which each band is a cascade of one,
 * two or four identical second-order sections. The parameter callbacks store a setting and raise
 * the band's change counter. Processing compares that counter with the one it last saw, redesigns
 * the bands that differ and glides their coefficients over a block, then runs the enabled bands in
 * series. The design, frequency response and phase unwrapping functions stand apart from any
 * unit's state, so a response graph can be computed without one. Creating a unit reads the static
 * description, which must have been filled first.
 */
#include "zevo_dsp_multiband_eq.h"

#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_pluginfactory.h"
#include "zevo_string.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

constexpr int kBands = 5;
constexpr int kParametersPerBand = 4;
constexpr int kParameters = kBands * kParametersPerBand;
constexpr int kHistoryPerChannel = 8; // z1, z2 of up to four sections
constexpr float kPi = 3.1415927f;

// Settings as the parameter callbacks leave them. The counter is raised after each store, which is
// how the processing side learns that a design is out of date.
struct Band
{
    int type;
    float frequency, q, gain;
    int changes;
};

// Processing state of one band, which the parameter callbacks do not touch. The history holds
// kHistoryPerChannel floats for each of the channels counted here; the count is 0 while no history
// is allocated.
struct BandFilter
{
    int sections; // cascaded sections of the band's design: 1, 2 or 4
    MultibandEqCoefficients current, increment, target;
    int channels;
    float* history;
    int lastChanges;
};

struct Equaliser
{
    Band bands[kBands];
    BandFilter filters[kBands];
};

bool check(bool condition, const char* text, int line)
{
    return checkAssert(condition, text, ZEVO_SRC, line);
}

// The integer parameter uses this table as its value names, so the order must follow the
// MULTIBAND_EQ type values from 0 up.
const char* const kFilterNames[MULTIBAND_EQ_TYPES] = { "Disabled",       "Low-pass 12dB",  "Low-pass 24dB",
                                                       "Low-pass 48dB",  "High-pass 12dB", "High-pass 24dB",
                                                       "High-pass 48dB", "Low-shelf",      "High-shelf",
                                                       "Peaking",        "Band-pass",      "Notch",
                                                       "All-pass" };

ZEVO_DSP_PARAMETER_DESC sParameterRecords[kParameters];
ZEVO_DSP_PARAMETER_DESC* sParameters[kParameters];
bool sParametersFilled = false;
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

void fillParameters()
{
    static const char* const kNames[kParametersPerBand] = { "Filter", "Frequency", "Q", "Gain" };
    for (int b = 0; b < kBands; b++) {
        for (int k = 0; k < kParametersPerBand; k++) {
            // Parameters lie band after band, four to a band: index 6 is the third parameter of
            // the second band and is named "B) Q". The cases below, kNames and the callbacks'
            // tests of the parameter number all rely on this order.
            ZEVO_DSP_PARAMETER_DESC& p = sParameterRecords[b * kParametersPerBand + k];
            memset(&p, 0, sizeof(p));
            char name[32];
            snprintf(name, sizeof(name), "%c) %s", 'A' + b, kNames[k]);
            stringCopy(p.name, name, (int)sizeof(p.name));
            switch (k) {
            case 0:
                p.type = ZEVO_DSP_PARAMETER_TYPE_INT;
                p.description = "Type of filter, affects how all other parameters are interpreted";
                p.intdesc.min = 0;
                p.intdesc.max = MULTIBAND_EQ_TYPES - 1;
                // With the other defaults, a fresh unit is a single 12 dB low-pass at 8000 Hz; the
                // other four bands start disabled.
                p.intdesc.defaultval = b == 0 ? MULTIBAND_EQ_LOWPASS_12DB : MULTIBAND_EQ_DISABLED;
                p.intdesc.valuenames = kFilterNames;
                break;
            case 1:
                p.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
                stringCopy(p.label, "Hz", (int)sizeof(p.label));
                p.description = "Significant frequency for the filter type";
                p.floatdesc.min = 20.0f;
                p.floatdesc.max = 22000.0f;
                p.floatdesc.defaultval = 8000.0f;
                break;
            case 2:
                p.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
                p.description = "Quality factor";
                p.floatdesc.min = 0.1f;
                p.floatdesc.max = 10.0f;
                p.floatdesc.defaultval = 0.707f;
                break;
            default:
                p.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
                stringCopy(p.label, "dB", (int)sizeof(p.label));
                p.description = "Boost or attenuation [high/low shelf and peaking only]";
                p.floatdesc.min = -30.0f;
                p.floatdesc.max = 30.0f;
                p.floatdesc.defaultval = 0.0f;
                break;
            }
            sParameters[b * kParametersPerBand + k] = &p;
        }
    }
}

// Gives null for a missing state or missing plugin data, after reporting it, so every caller has
// to test the result before using it.
Equaliser* equaliserOf(ZEVO_DSP_STATE* state)
{
    check(state != nullptr, "state", __LINE__);
    if (!state)
        return nullptr;
    check(state->plugindata != nullptr, "state->plugindata", __LINE__);
    return (Equaliser*)state->plugindata;
}

/// The band and the parameter within it of an index, or false outside the parameters.
bool bandOf(int index, int* band, int* which)
{
    if (index < 0 || index >= kParameters)
        return false;
    *band = index / kParametersPerBand;
    *which = index % kParametersPerBand;
    return true;
}

// Takes the three float parameters of a band. An index outside the table, or one naming the filter
// type, changes nothing and still returns ZEVO_OK. The value is stored as given, without a range
// check here.
ZEVO_RESULT setFloatCallback(ZEVO_DSP_STATE* state, int index, float value)
{
    Equaliser* eq = equaliserOf(state);
    int b = 0, which = 0;
    if (!eq || !bandOf(index, &b, &which) || which == 0)
        return ZEVO_OK;
    Band& band = eq->bands[b];
    float* field = which == 1 ? &band.frequency : which == 2 ? &band.q : &band.gain;
    __atomic_store(field, &value, __ATOMIC_RELAXED);
    // The release order makes the value stored above visible to a thread that reads the new count
    // with acquire. Raising the counter first could let processing design from the old value and
    // then take the change as done.
    __atomic_add_fetch(&band.changes, 1, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

ZEVO_RESULT setIntCallback(ZEVO_DSP_STATE* state, int index, int value)
{
    Equaliser* eq = equaliserOf(state);
    int b = 0, which = 0;
    if (!eq || !bandOf(index, &b, &which) || which != 0)
        return ZEVO_OK;
    // The type is not checked against the known ones here; an unknown value ends up with one
    // section and pass-through coefficients.
    __atomic_store_n(&eq->bands[b].type, value, __ATOMIC_RELAXED);
    __atomic_add_fetch(&eq->bands[b].changes, 1, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

// The text is optional, but when given it must have room for 32 characters. An index that is not a
// float parameter leaves both value and text untouched.
ZEVO_RESULT getFloatCallback(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    Equaliser* eq = equaliserOf(state);
    if (!check(value != nullptr, "value", __LINE__))
        return ZEVO_OK;
    int b = 0, which = 0;
    if (!eq || !bandOf(index, &b, &which) || which == 0)
        return ZEVO_OK;
    const Band& band = eq->bands[b];
    const float* field = which == 1 ? &band.frequency : which == 2 ? &band.q : &band.gain;
    __atomic_load(field, value, __ATOMIC_RELAXED);
    if (text)
        snprintf(text, 32, "%.02f", (double)*value);
    return ZEVO_OK;
}

ZEVO_RESULT getIntCallback(ZEVO_DSP_STATE* state, int index, int* value, char* text)
{
    Equaliser* eq = equaliserOf(state);
    if (!check(value != nullptr, "value", __LINE__))
        return ZEVO_OK;
    int b = 0, which = 0;
    if (!eq || !bandOf(index, &b, &which) || which != 0)
        return ZEVO_OK;
    *value = __atomic_load_n(&eq->bands[b].type, __ATOMIC_RELAXED);
    if (text)
        snprintf(text, 32, "%d", *value);
    return ZEVO_OK;
}

ZEVO_RESULT releaseCallback(ZEVO_DSP_STATE* state)
{
    check(state != nullptr, "state", __LINE__);
    check(state && state->functions, "state->functions", __LINE__);
    if (!state || !state->functions || !state->plugindata)
        return ZEVO_OK;
    Equaliser* eq = (Equaliser*)state->plugindata;
    // The histories go first because their pointers live inside the block freed after the loop. A
    // unit that has not processed anything yet has null histories, which are skipped.
    for (BandFilter& f : eq->filters) {
        if (f.history)
            state->functions->free(f.history, 0, ZEVO_SRC);
        f.history = nullptr;
    }
    state->functions->free(eq, 0, ZEVO_SRC);
    state->plugindata = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT createCallback(ZEVO_DSP_STATE* state)
{
    check(state != nullptr, "state", __LINE__);
    check(state && state->functions, "state->functions", __LINE__);
    if (!state || !state->functions)
        return ZEVO_ERR_INTERNAL;
    void* block = state->functions->alloc((unsigned int)sizeof(Equaliser), 0, ZEVO_SRC);
    if (!block)
        return ZEVO_ERR_MEMORY;
    // Zero is the starting state everything else counts on: null histories, a channel count of 0
    // that makes the first process call allocate, and a last seen count of 0 that marks a band as
    // not yet designed.
    memset(block, 0, sizeof(Equaliser));
    state->plugindata = block;
    // Defaults go through the ordinary setters, so each band's counter stands at 4 afterwards and
    // differs from the 0 in its filter. That difference triggers the first design.
    for (int i = 0; i < sDescription.numparameters; i++) {
        const ZEVO_DSP_PARAMETER_DESC* p = sDescription.paramdesc[i];
        const ZEVO_RESULT result = p->type == ZEVO_DSP_PARAMETER_TYPE_INT
                                       ? sDescription.setparameterint(state, i, p->intdesc.defaultval)
                                       : sDescription.setparameterfloat(state, i, p->floatdesc.defaultval);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT resetCallback(ZEVO_DSP_STATE* state)
{
    Equaliser* eq = equaliserOf(state);
    if (!eq)
        return ZEVO_OK;
    for (BandFilter& f : eq->filters) {
        if (f.history)
            memset(f.history, 0, sizeof(float) * kHistoryPerChannel * (size_t)f.channels);
    }
    eq->filters[0].lastChanges = 0;
    return ZEVO_OK;
}

ZEVO_RESULT updateFilters(ZEVO_DSP_STATE* state, Equaliser* eq, int channels)
{
    for (int b = 0; b < kBands; b++) {
        const Band& band = eq->bands[b];
        BandFilter& f = eq->filters[b];
        // The channel count is known only from the buffers, so the history is allocated here and
        // rebuilt, zeroed, when the count changes. Disabled bands get one as well, so enabling
        // them later needs no allocation.
        if (channels != f.channels) {
            f.channels = channels;
            if (f.history)
                state->functions->free(f.history, 0, ZEVO_SRC);
            f.history = (float*)state->functions->alloc((unsigned int)(channels * kHistoryPerChannel * 4), 0,
                                                         ZEVO_SRC);
            if (!f.history) {
                // A count of 0 differs from any valid channel count, so the next process call
                // tries the allocation again instead of running on a null history.
                f.channels = 0;
                return ZEVO_ERR_MEMORY;
            }
            memset(f.history, 0, sizeof(float) * kHistoryPerChannel * (size_t)channels);
        }
        // The counter is read before the settings. A setting stored after this load may already be
        // used below, but its own count then differs at the next block and the band is designed
        // once more.
        const int changes = __atomic_load_n(&band.changes, __ATOMIC_ACQUIRE);
        if (changes == f.lastChanges)
            continue;
        // Must be taken before lastChanges is overwritten on the next line.
        const bool first = f.lastChanges == 0;
        f.lastChanges = changes;
        const int type = __atomic_load_n(&band.type, __ATOMIC_RELAXED);
        f.sections = multibandEqSections(type);
        int rate = 0;
        ZEVO_CHECK_RESULT(state->functions->getsamplerate(state, &rate));
        float frequency, q, gain;
        __atomic_load(&band.frequency, &frequency, __ATOMIC_RELAXED);
        __atomic_load(&band.q, &q, __ATOMIC_RELAXED);
        __atomic_load(&band.gain, &gain, __ATOMIC_RELAXED);
        multibandEqDesignFilter(type, frequency, rate, q, gain, &f.target);
        // A first design has no earlier coefficients to glide from, so it applies at once; gliding
        // from the zeroed ones would fade the band in from silence.
        if (first) {
            f.current = f.target;
            f.increment = MultibandEqCoefficients{ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        } else {
            unsigned int block = 0;
            ZEVO_CHECK_RESULT(state->functions->getblocksize(state, &block));
            // Spreads the change over one block: b0 going from 0.2 to 0.4 in 1024 frames moves by
            // about 0.000195 per frame. A block size of 0 would divide by zero, hence the fallback
            // to 1.
            const float inverse = block ? 1.0f / (float)block : 1.0f;
            f.increment.b0 = (f.target.b0 - f.current.b0) * inverse;
            f.increment.b1 = (f.target.b1 - f.current.b1) * inverse;
            f.increment.b2 = (f.target.b2 - f.current.b2) * inverse;
            f.increment.a1 = (f.target.a1 - f.current.a1) * inverse;
            f.increment.a2 = (f.target.a2 - f.current.a2) * inverse;
        }
    }
    return ZEVO_OK;
}

/// Every enabled band in order, frame by frame: each frame passes through all bands' sections before the next,
/// so the bands' and channels' recurrences overlap. Each band's coefficients are current + n * increment at frame
/// n, as its own block pass would have them.
void runBands(BandFilter* const* bands, const int* sections, int count, const float* src, float* dst, int channels,
              unsigned int length)
{
    if (count == 0) {
        // With no band to run, the input still has to reach the output. The buffers may overlap,
        // which memmove allows and memcpy does not.
        if (dst != src)
            memmove(dst, src, sizeof(float) * (size_t)length * (size_t)channels);
        return;
    }
    MultibandEqCoefficients at[kBands];
    for (unsigned int n = 0; n < length; n++) {
        const float k = (float)n;
        for (int j = 0; j < count; j++) {
            const MultibandEqCoefficients& c = bands[j]->current;
            const MultibandEqCoefficients& inc = bands[j]->increment;
            // Computing from n instead of adding the increment frame by frame keeps rounding
            // errors from piling up, and leaves current unchanged until the caller moves it to the
            // target.
            at[j] = MultibandEqCoefficients{ c.b0 + k * inc.b0, c.b1 + k * inc.b1, c.b2 + k * inc.b2,
                                             c.a1 + k * inc.a1, c.a2 + k * inc.a2 };
        }
        const float* in = src + (size_t)n * (size_t)channels;
        float* out = dst + (size_t)n * (size_t)channels;
        for (int ch = 0; ch < channels; ch++) {
            float x = in[ch];
            for (int j = 0; j < count; j++) {
                const MultibandEqCoefficients& c = at[j];
                float* z = bands[j]->history + (size_t)ch * kHistoryPerChannel;
                for (int s = 0; s < sections[j]; s++) {
                    // Transposed direct form II with two stored values per section. The first is
                    // updated from the second before the second is overwritten, so the order of
                    // these lines matters. All sections of a band share its coefficients but have
                    // their own pair, and each feeds its output to the next; four sections use all
                    // eight floats.
                    const float y = c.b0 * x + z[2 * s];
                    z[2 * s] = c.b1 * x - c.a1 * y + z[2 * s + 1];
                    z[2 * s + 1] = c.b2 * x - c.a2 * y;
                    x = y;
                }
            }
            out[ch] = x;
        }
    }
    // A history that turned non-finite is forgotten rather than kept for good.
    for (int j = 0; j < count; j++) {
        for (int ch = 0; ch < channels; ch++) {
            float* z = bands[j]->history + (size_t)ch * kHistoryPerChannel;
            // A finite value times zero adds zero, while an infinity or NaN gives NaN, which
            // compares unequal to 0. This relies on IEEE arithmetic, so compiler options that
            // assume finite maths would defeat the test.
            float sum = 0.0f;
            for (int s = 0; s < 2 * sections[j]; s++)
                sum += z[s] * 0.0f;
            if (sum != 0.0f)
                memset(z, 0, sizeof(float) * kHistoryPerChannel);
        }
    }
}

bool validArray(const ZEVO_DSP_BUFFER_ARRAY* a)
{
    return a && a->numbuffers == 1 && a->buffernumchannels && a->buffers;
}

ZEVO_RESULT processCallback(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* inArray,
                            ZEVO_DSP_BUFFER_ARRAY* outArray, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    Equaliser* eq = equaliserOf(state);
    if (!eq)
        return ZEVO_OK;
    // A query only asks whether there is work to do and is answered before the buffers are looked
    // at. Idle input or five disabled bands decline processing; one enabled band is enough to
    // accept.
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (inputsIdle)
            return ZEVO_ERR_DSP_DONTPROCESS;
        for (const Band& band : eq->bands) {
            if (__atomic_load_n(&band.type, __ATOMIC_RELAXED) != MULTIBAND_EQ_DISABLED)
                return ZEVO_OK;
        }
        return ZEVO_ERR_DSP_DONTPROCESS;
    }
    check(length > 0, "length > 0", __LINE__);
    const bool inValid = check(validArray(inArray), "inBufferArray && inBufferArray->numbuffers == 1 && "
                                                    "inBufferArray->buffernumchannels && inBufferArray->buffers",
                               __LINE__);
    const bool outValid = check(validArray(outArray), "outBufferArray && outBufferArray->numbuffers == 1 && "
                                                      "outBufferArray->buffernumchannels && outBufferArray->buffers",
                                __LINE__);
    if (!inValid || !outValid || length == 0)
        return ZEVO_OK;
    // The input's channel count is used for both buffers, so the output must have room for length
    // times that many samples.
    const int channels = inArray->buffernumchannels[0];
    const float* src = inArray->buffers[0];
    float* dst = outArray->buffers[0];
    check(channels > 0, "channels > 0", __LINE__);
    check(src != nullptr, "source", __LINE__);
    check(dst != nullptr, "destination", __LINE__);
    if (channels <= 0 || !src || !dst)
        return ZEVO_OK;
    // Must come before the bands are collected, because it sets the section counts and allocates
    // the histories that runBands uses.
    ZEVO_CHECK_RESULT(updateFilters(state, eq, channels));
    BandFilter* active[kBands];
    int sections[kBands];
    int count = 0;
    for (int b = 0; b < kBands; b++) {
        BandFilter& f = eq->filters[b];
        // A section count of 0 marks a band that has not been designed, since multibandEqSections
        // returns at least 1.
        if (eq->bands[b].type == MULTIBAND_EQ_DISABLED || f.sections == 0)
            continue;
        active[count] = &f;
        sections[count] = f.sections;
        count++;
    }
    runBands(active, sections, count, src, dst, channels, length);
    for (int j = 0; j < count; j++) {
        // The last frame of a full block is still one step short of the target. Settling here
        // makes the next block start exactly on it, and the zero increment holds it there until
        // another change.
        active[j]->current = active[j]->target;
        active[j]->increment = MultibandEqCoefficients{ 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    }
    return ZEVO_OK;
}

} // namespace

int multibandEqSections(int type) noexcept
{
    switch (type) {
    case MULTIBAND_EQ_LOWPASS_24DB:
    case MULTIBAND_EQ_HIGHPASS_24DB:
        return 2;
    case MULTIBAND_EQ_LOWPASS_48DB:
    case MULTIBAND_EQ_HIGHPASS_48DB:
        return 4;
    default:
        return 1;
    }
}

void multibandEqDesignFilter(int type, float frequency, int sampleRate, float q, float gain,
                             MultibandEqCoefficients* coefficients) noexcept
{
    // These three checks only report, and the design carries on with the values it was given; a
    // null result pointer is the one case that stops it.
    check(frequency > 0.0f, "frequency > 0.0f", __LINE__);
    check(sampleRate >= 8000, "sampleRate >= 8000", __LINE__);
    check(q > 0.0f, "overallQ > 0.0f", __LINE__);
    if (!check(coefficients != nullptr, "coefficients", __LINE__))
        return;
    float w = frequency / ((float)sampleRate * 0.5f);
    // Written as a negated comparison so that NaN is caught too. The limits keep the frequency
    // strictly between DC and half the sample rate: at 48000 Hz, 20 Hz gives 0.00083 and is raised
    // to 0.001, which is 24 Hz.
    if (!(w >= 0.001f))
        w = 0.001f;
    if (w > 0.999f)
        w = 0.999f;
    const float omega = w * kPi;
    const float s = sinf(omega), c = cosf(omega);
    // A low-pass or high-pass section has a gain equal to its Q at the cutoff, and cascaded gains
    // multiply. Taking the square or fourth root makes the whole cascade come out at q: 0.707
    // becomes 0.841 for two sections and 0.917 for four.
    float sectionQ = q;
    if (type == MULTIBAND_EQ_LOWPASS_24DB || type == MULTIBAND_EQ_HIGHPASS_24DB)
        sectionQ = sqrtf(q);
    else if (type == MULTIBAND_EQ_LOWPASS_48DB || type == MULTIBAND_EQ_HIGHPASS_48DB)
        sectionQ = sqrtf(sqrtf(q));
    const float alpha = s / (2.0f * sectionQ);
    float a0 = 1.0f + alpha, a1 = -2.0f * c, a2 = 1.0f - alpha;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
    // This is the square root of the linear gain, as the shelf and peaking formulas apply it
    // twice: 12 dB gives about 1.995, whose square is 3.98. The shelves take their slope from beta
    // alone and ignore q.
    const float a = powf(10.0f, gain * 0.025f);
    const float beta = sqrtf(2.0f * a) * s;
    switch (type) {
    case MULTIBAND_EQ_LOWPASS_12DB:
    case MULTIBAND_EQ_LOWPASS_24DB:
    case MULTIBAND_EQ_LOWPASS_48DB:
        // The numerator adds up to 2 - 2c, the same as the denominator, so the gain at DC is 1.
        // The high-pass below is matched in the same way at half the sample rate.
        b1 = 1.0f - c;
        b0 = b2 = b1 * 0.5f;
        break;
    case MULTIBAND_EQ_HIGHPASS_12DB:
    case MULTIBAND_EQ_HIGHPASS_24DB:
    case MULTIBAND_EQ_HIGHPASS_48DB:
        b0 = b2 = (1.0f + c) * 0.5f;
        b1 = -(1.0f + c);
        break;
    case MULTIBAND_EQ_LOWSHELF:
        a0 = (a + 1.0f) + (a - 1.0f) * c + beta;
        b1 = 2.0f * a * ((a - 1.0f) - (a + 1.0f) * c);
        b0 = a * ((a + 1.0f) - (a - 1.0f) * c + beta);
        a1 = -2.0f * ((a - 1.0f) + (a + 1.0f) * c);
        a2 = (a + 1.0f) + (a - 1.0f) * c - beta;
        b2 = a * ((a + 1.0f) - (a - 1.0f) * c - beta);
        break;
    case MULTIBAND_EQ_HIGHSHELF:
        a0 = (a + 1.0f) - (a - 1.0f) * c + beta;
        b1 = -2.0f * a * ((a + 1.0f) * c + (a - 1.0f));
        b0 = a * ((a + 1.0f) + (a - 1.0f) * c + beta);
        a1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * c);
        a2 = (a + 1.0f) - (a - 1.0f) * c - beta;
        b2 = a * ((a + 1.0f) + (a - 1.0f) * c - beta);
        break;
    case MULTIBAND_EQ_PEAKING:
        // Boost and cut mirror each other: negating the gain turns a into 1 / a and swaps
        // numerator and denominator. At 0 dB both are equal and the band passes its input
        // unchanged.
        a0 = 1.0f + alpha / a;
        b1 = a1 = -2.0f * c;
        a2 = 1.0f - alpha / a;
        b0 = 1.0f + alpha * a;
        b2 = 1.0f - alpha * a;
        break;
    case MULTIBAND_EQ_BANDPASS:
        b0 = alpha;
        b1 = 0.0f;
        b2 = -alpha;
        break;
    case MULTIBAND_EQ_NOTCH:
        b0 = 1.0f;
        b1 = -2.0f * c;
        b2 = 1.0f;
        break;
    case MULTIBAND_EQ_ALLPASS:
        // The numerator is the denominator in reverse order, which keeps the magnitude at 1 for
        // all frequencies and changes only the phase.
        b0 = 1.0f - alpha;
        b1 = -2.0f * c;
        b2 = 1.0f + alpha;
        break;
    default:
        // A disabled or unknown type becomes the identity, with output equal to input.
        a0 = 1.0f;
        b0 = 1.0f;
        b1 = b2 = a1 = a2 = 0.0f;
        break;
    }
    // The processing loop and the response function both assume a leading denominator coefficient
    // of 1, so everything is divided by a0.
    coefficients->b0 = b0 / a0;
    coefficients->b1 = b1 / a0;
    coefficients->b2 = b2 / a0;
    coefficients->a1 = a1 / a0;
    coefficients->a2 = a2 / a0;
}

void multibandEqFrequencyResponse(int type, const MultibandEqCoefficients* coefficients, int sampleRate, int count,
                                  const float* frequencies, float* magnitudes, float* phases) noexcept
{
    // Every check logs on its own, so all are evaluated.
    bool ok = check(coefficients != nullptr, "coefficients", __LINE__);
    ok = check(sampleRate >= 8000, "sampleRate >= 8000", __LINE__) && ok;
    ok = check(count > 0, "count > 0", __LINE__) && ok;
    ok = check(frequencies != nullptr, "frequency", __LINE__) && ok;
    ok = check(magnitudes != nullptr, "magnitude", __LINE__) && ok;
    ok = check(phases != nullptr, "phase", __LINE__) && ok;
    if (!ok)
        return;
    const MultibandEqCoefficients& k = *coefficients;
    const float sections = (float)multibandEqSections(type);
    for (int i = 0; i < count; i++) {
        float w = frequencies[i] / ((float)sampleRate * 0.5f);
        if (!(w >= 0.0001f))
            w = 0.0001f;
        if (w > 0.9999f)
            w = 0.9999f;
        // h and l are the real and imaginary parts of z^-1 on the unit circle; h * h - l * l and 2
        // * h * l are those of z^-2. Numerator and denominator are evaluated with them and then
        // divided as complex numbers.
        const double theta = -(double)w * kPi;
        const double h = cos(theta), l = sin(theta);
        const double nr = k.b0 + k.b1 * h + k.b2 * (h * h - l * l), ni = k.b1 * l + 2.0 * k.b2 * h * l;
        const double dr = 1.0 + k.a1 * h + k.a2 * (h * h - l * l), di = k.a1 * l + 2.0 * k.a2 * h * l;
        const double d2 = dr * dr + di * di;
        const double hr = (nr * dr + ni * di) / d2, hi = (ni * dr - nr * di) / d2;
        const double m = sqrt(nr * nr + ni * ni) / sqrt(d2);
        double magnitude = m == 0.0 ? -80.0 : 20.0 * log10(m);
        // A pole on the unit circle: NaN reads as silence, infinities as the limits of the graph.
        if (magnitude != magnitude)
            magnitude = -80.0;
        else if (magnitude > 1e30)
            magnitude = 80.0;
        else if (magnitude < -1e30)
            magnitude = -80.0;
        double phase = atan2(hi, hr) * 180.0 / 3.14159265358979323846;
        if (phase != phase)
            phase = 0.0;
        // The coefficients describe one section, and in a cascade of equal sections decibels and
        // phases add up. A 24 dB low-pass with q 0.707 has about -1.5 dB per section at its
        // cutoff, so -3 dB in all.
        magnitudes[i] = (float)(magnitude * sections);
        phases[i] = (float)(phase * sections);
    }
    // Each section's phase wraps at 360 degrees, so after the scaling a wrap is 360 times the
    // section count. A notch's phase really does jump by 180 degrees at its centre, so its curve
    // is left as computed.
    if (type != MULTIBAND_EQ_NOTCH)
        multibandEqUnwrapPhase(count, phases, 360.0f * sections);
}

// Removes wraps in place by adding a running multiple of range. A step of more than half the range
// between neighbours counts as a wrap, so the points must lie close enough together for real
// changes to stay below that.
void multibandEqUnwrapPhase(int count, float* phases, float range) noexcept
{
    bool ok = check(count > 0, "count > 0", __LINE__);
    ok = check(phases != nullptr, "phase", __LINE__) && ok;
    ok = check(range > 0.0f, "range > 0.0f", __LINE__) && ok;
    if (!ok)
        return;
    float shift = 0.0f;
    float next = phases[0];
    for (int i = 0; i + 1 < count; i++) {
        const float a = next;
        const float b = phases[i + 1];
        next = b;
        phases[i] = a + shift;
        // The comparison uses the raw values, not the shifted ones. With range 360, the phases
        // 170, -170, -160 have a first step of -340, so shift becomes 360 and the result is 170,
        // 190, 200.
        if (fabsf(b - a) > range * 0.5f)
            shift += a > b ? range : -range;
    }
    // The loop stops one short, so the last point gets its shift here; with a single point the
    // shift is 0.
    phases[count - 1] += shift;
}

ZEVO_DSP_DESCRIPTION* multibandEqGetDescription()
{
    // The parameter table and the fixed fields are filled on the first call only, while the
    // callbacks and table pointers below are set again on each call. All callers get the same
    // static description.
    if (!sParametersFilled) {
        fillParameters();
        sDescription.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        stringCopy(sDescription.name, "Zevo Multiband Equalizer", (int)sizeof(sDescription.name));
        sDescription.version = 0x10000;
        sDescription.numinputbuffers = 1;
        sDescription.numoutputbuffers = 1;
        sParametersFilled = true;
    }
    sDescription.create = createCallback;
    sDescription.release = releaseCallback;
    sDescription.reset = resetCallback;
    sDescription.process = processCallback;
    sDescription.numparameters = kParameters;
    sDescription.paramdesc = sParameters;
    sDescription.setparameterfloat = setFloatCallback;
    sDescription.setparameterint = setIntCallback;
    sDescription.getparameterfloat = getFloatCallback;
    sDescription.getparameterint = getIntCallback;
    return &sDescription;
}

const DSPClassDescription* multibandEqGetClassDescription()
{
    DSPClassDescription cls;
    memset(&cls, 0, sizeof(cls));
    cls.mDescription = multibandEqGetDescription();
    // The object has the shared unit size rather than that of an Equaliser, whose memory
    // createCallback allocates separately and hangs on the state.
    cls.mObjectSize = gDSPUnitObjectSize;
    cls.mType = ZEVO_DSP_TYPE_MULTIBAND_EQ;
    sClass = cls;
    return &sClass;
}

} // namespace Zevo
