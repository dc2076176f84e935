// Shared body of the simple one-parameter filters (low-pass and high-pass): the cutoff parameter, two history
// values per channel for up to 32 channels, the plug-in callbacks and the block loop. Each filter gives its
// per-sample step and its coefficient.
#pragma once

#include "zevo_dspi.h"

#include <string.h>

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
    /// Against denormals: added to every input sample, its sign flips after every frame. One per unit, since
    /// units of two engines run on two mixer threads.
    float mGuard;

protected:
    using Coefficient = float (*)(float cutoff, int rate);
    using BlockFilter = void (*)(const float* in, float* out, unsigned int length, int channels,
                                 float (*history)[2], float alpha, float* guard);

    /// Sets the default cutoff and starts at its coefficient with a clear history.
    ZEVO_RESULT createWith(float defaultCutoff, Coefficient coefficient);
    /// Takes a changed cutoff at the block's start, then passes (coefficient 1), silences (0) or filters it.
    ZEVO_RESULT readWith(const float* in, float* out, unsigned int length, int channels, Coefficient coefficient,
                         BlockFilter filter);
};

namespace SimpleFilter {

/// The magnitude of the denormal guard a unit starts with.
constexpr float kDenormalGuard = 1e-20f;

/// Clears the history of the first `channels` channels when any of it is no longer finite, so that one bad
/// sample does not silence the filter for good. Finite histories are left alone.
void clearNonFiniteHistory(float (*history)[2], int channels) noexcept;

/// GROUP channels of an interleaved block of `stride` channels, starting at the pointers given: their
/// recurrences run side by side, so each waits on its own history only. Every channel starts from `guard`.
template <class Stage, int GROUP>
void filterGroup(const float* in, float* out, unsigned int length, int stride, float (*history)[2], float alpha,
                 float guard)
{
    float h0[GROUP];
    float h1[GROUP];
    for (int c = 0; c < GROUP; c++) {
        h0[c] = history[c][0];
        h1[c] = history[c][1];
    }
    for (unsigned int i = 0; i < length; i++) {
        for (int c = 0; c < GROUP; c++)
            out[c] = Stage::step(h0[c], h1[c], in[c], guard, alpha);
        in += stride;
        out += stride;
        guard = -guard;
    }
    for (int c = 0; c < GROUP; c++) {
        history[c][0] = h0[c];
        history[c][1] = h1[c];
    }
}

/// Three or four channels of an interleaved block in the lanes of one vector (the compiler's vector type,
/// with the same operations lane by lane as the scalar form): one recurrence for all of them. Reads and writes
/// only the LANES samples of each frame.
template <class Stage, int LANES>
void filterLanes(const float* in, float* out, unsigned int length, int stride, float (*history)[2], float alpha,
                 float guard)
{
    typedef float Lanes __attribute__((vector_size(16)));
    Lanes h0 = {0.0f, 0.0f, 0.0f, 0.0f}, h1 = h0;
    for (int c = 0; c < LANES; c++) {
        h0[c] = history[c][0];
        h1[c] = history[c][1];
    }
    for (unsigned int i = 0; i < length; i++) {
        Lanes x;
        if constexpr (LANES == 4) {
            memcpy(&x, in, sizeof(x));
        } else {
            x = Lanes{in[0], in[1], in[2], 0.0f};
        }
        const Lanes y = Stage::step(h0, h1, x, guard, alpha);
        if constexpr (LANES == 4) {
            memcpy(out, &y, sizeof(y));
        } else {
            out[0] = y[0];
            out[1] = y[1];
            out[2] = y[2];
        }
        in += stride;
        out += stride;
        guard = -guard;
    }
    for (int c = 0; c < LANES; c++) {
        history[c][0] = h0[c];
        history[c][1] = h1[c];
    }
}

/// The block loop over interleaved channels for a `Stage` with
/// `template <typename T> static T step(T& h0, T& h1, T x, float guard, float alpha)` (T a float or a vector of
/// floats); CHANNELS 0 takes the count at run time and filters the channels in groups of four and three (in
/// vector lanes) and two (side by side). Every channel sees the same guard sequence, so all forms give the same
/// samples. Channels past 32 (never sent by the engine) pass unchanged.
template <class Stage, int CHANNELS>
void filterBlock(const float* in, float* out, unsigned int length, int runtimeChannels, float (*history)[2],
                 float alpha, float* guard)
{
    const float first = *guard;
    if constexpr (CHANNELS != 0) {
        filterGroup<Stage, CHANNELS>(in, out, length, CHANNELS, history, alpha, first);
    } else {
        const int channels = runtimeChannels;
        const int filtered = channels < 32 ? channels : 32;
        int c = 0;
        while (c < filtered) {
            const int left = filtered - c;
            // Five left go as three and two, so that no channel runs alone.
            const int group = left == 5 ? 3 : left >= 4 ? 4 : left;
            switch (group) {
            case 4: filterLanes<Stage, 4>(in + c, out + c, length, channels, history + c, alpha, first); break;
            case 3: filterLanes<Stage, 3>(in + c, out + c, length, channels, history + c, alpha, first); break;
            case 2: filterGroup<Stage, 2>(in + c, out + c, length, channels, history + c, alpha, first); break;
            default: filterGroup<Stage, 1>(in + c, out + c, length, channels, history + c, alpha, first); break;
            }
            c += group;
        }
    }
    *guard = (length & 1) ? -first : first;
}

/// The block filter of a `Stage`: mono and stereo unrolled, other counts in groups of vector lanes.
template <class Stage>
void filter(const float* in, float* out, unsigned int length, int channels, float (*history)[2], float alpha,
            float* guard)
{
    switch (channels) {
    case 1: filterBlock<Stage, 1>(in, out, length, 1, history, alpha, guard); break;
    case 2: filterBlock<Stage, 2>(in, out, length, 2, history, alpha, guard); break;
    default: filterBlock<Stage, 0>(in, out, length, channels, history, alpha, guard); break;
    }
    clearNonFiniteHistory(history, channels < 32 ? channels : 32);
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
