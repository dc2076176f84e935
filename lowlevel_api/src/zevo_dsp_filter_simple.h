// Shared body of the simple one-parameter filters (low-pass and high-pass): the cutoff parameter, two history
// values per channel for up to 32 channels, the plug-in callbacks and the block loop. Each filter gives its
// per-sample step and its coefficient.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPFilterSimple : public DSPI
{
public:
    enum
    {
        PARAM_CUTOFF = 0,
        NUM_PARAMS
    };

    /// Clears the history of every channel.
    ZEVO_RESULT resetInternal();
    ZEVO_RESULT setParameterFloatInternal(int index, float value);
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text);

    float mCutoff;
    float mHistory[32][2];
    float mAlpha;
    float mCutoffTarget;

protected:
    using Coefficient = float (*)(float cutoff, int rate);
    using BlockFilter = void (*)(const float* in, float* out, unsigned int length, int channels,
                                 float (*history)[2], float alpha);

    /// Sets the default cutoff and starts at its coefficient with a clear history.
    ZEVO_RESULT createWith(float defaultCutoff, Coefficient coefficient);
    /// Takes a changed cutoff at the block's start, then passes (coefficient 1), silences (0) or filters it.
    ZEVO_RESULT readWith(const float* in, float* out, unsigned int length, int channels, Coefficient coefficient,
                         BlockFilter filter);
};

namespace SimpleFilter {

/// Against denormals: added to every input sample, its sign flips after every frame. Shared by all units.
extern float gDenormalGuard;

/// The block loop over interleaved channels for a `Stage` with
/// `static float step(float& h0, float& h1, float x, float guard, float alpha)`; CHANNELS 0 takes the count at
/// run time. Every channel sees the same guard sequence, so both forms give the same samples. Channels past 32
/// (never sent by the engine) pass unchanged.
template <class Stage, int CHANNELS>
void filterBlock(const float* in, float* out, unsigned int length, int runtimeChannels, float (*history)[2],
                 float alpha)
{
    const int channels = CHANNELS ? CHANNELS : runtimeChannels;
    if constexpr (CHANNELS != 0) {
        float h0[CHANNELS];
        float h1[CHANNELS];
        for (int c = 0; c < channels; c++) {
            h0[c] = history[c][0];
            h1[c] = history[c][1];
        }
        float guard = gDenormalGuard;
        for (unsigned int i = 0; i < length; i++) {
            for (int c = 0; c < channels; c++)
                out[c] = Stage::step(h0[c], h1[c], in[c], guard, alpha);
            in += channels;
            out += channels;
            guard = -guard;
        }
        for (int c = 0; c < channels; c++) {
            history[c][0] = h0[c];
            history[c][1] = h1[c];
        }
        gDenormalGuard = guard;
        return;
    }
    const int filtered = channels < 32 ? channels : 32;
    const float first = gDenormalGuard;
    for (int c = 0; c < filtered; c++) {
        float h0 = history[c][0];
        float h1 = history[c][1];
        float guard = first;
        for (unsigned int i = 0; i < length; i++) {
            const size_t at = (size_t)i * (size_t)channels + (size_t)c;
            out[at] = Stage::step(h0, h1, in[at], guard, alpha);
            guard = -guard;
        }
        history[c][0] = h0;
        history[c][1] = h1;
    }
    gDenormalGuard = (length & 1) ? -first : first;
}

/// The block filter of a `Stage`, unrolled for the usual channel counts.
template <class Stage>
void filter(const float* in, float* out, unsigned int length, int channels, float (*history)[2], float alpha)
{
    switch (channels) {
    case 1: filterBlock<Stage, 1>(in, out, length, 1, history, alpha); break;
    case 2: filterBlock<Stage, 2>(in, out, length, 2, history, alpha); break;
    case 6: filterBlock<Stage, 6>(in, out, length, 6, history, alpha); break;
    case 8: filterBlock<Stage, 8>(in, out, length, 8, history, alpha); break;
    default: filterBlock<Stage, 0>(in, out, length, channels, history, alpha); break;
    }
}

template <class Unit>
Unit* unitOf(ZEVO_DSP_STATE* state)
{
    return (Unit*)(DSPI*)state->instance;
}

template <class Unit>
ZEVO_RESULT createCallback(ZEVO_DSP_STATE* state)
{
    return unitOf<Unit>(state)->createInternal();
}

template <class Unit>
ZEVO_RESULT readCallback(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels, int*)
{
    return unitOf<Unit>(state)->readInternal(in, out, length, inChannels);
}

ZEVO_RESULT resetCallback(ZEVO_DSP_STATE* state);
ZEVO_RESULT setParameterFloatCallback(ZEVO_DSP_STATE* state, int index, float value);
ZEVO_RESULT getParameterFloatCallback(ZEVO_DSP_STATE* state, int index, float* value, char* text);
ZEVO_RESULT shouldIProcessCallback(ZEVO_DSP_STATE* state, int inputsIdle, unsigned int length, unsigned int, int,
                                   int);

/// The plug-in description of a simple filter: one input and output buffer, the cutoff as its one parameter.
ZEVO_DSP_DESCRIPTION makeDescription(const char* name, ZEVO_DSP_PARAMETER_DESC** parameters,
                                     ZEVO_DSP_CREATE_CALLBACK create, ZEVO_DSP_READ_CALLBACK read);

/// The cutoff parameter: "Cutoff freq" in "hz", from `minimum` to 22000.
void describeCutoff(ZEVO_DSP_PARAMETER_DESC* cutoff, const char* description, float minimum, float defaultValue);

/// What a simple filter class describes itself with (one static record per class).
struct ClassRecord
{
    ZEVO_DSP_PARAMETER_DESC cutoff;
    ZEVO_DSP_PARAMETER_DESC* parameters[DSPFilterSimple::NUM_PARAMS];
    ZEVO_DSP_DESCRIPTION description;
    DSPClassDescription cls;
};

/// Fills `record` for the filter class `Unit` of DSP type `type` and gives its class description.
template <class Unit>
const DSPClassDescription* describe(ClassRecord* record, int type, const char* name, const char* cutoffText,
                                    float minimum, float defaultValue)
{
    describeCutoff(&record->cutoff, cutoffText, minimum, defaultValue);
    record->parameters[DSPFilterSimple::PARAM_CUTOFF] = &record->cutoff;
    record->description = makeDescription(name, record->parameters, createCallback<Unit>, readCallback<Unit>);
    record->cls = DSPClassDescription();
    record->cls.mDescription = &record->description;
    record->cls.mObjectSize = (int)sizeof(Unit);
    record->cls.mType = type;
    return &record->cls;
}

} // namespace SimpleFilter

} // namespace Zevo
