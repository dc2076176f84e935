// The block loop of the recursive per-channel filters (IT low-pass, resonant low-pass and high-pass): up to 32
// channels of an interleaved block, each with its own history, run in groups whose recurrences go side by side.
// Every sample gets the unit's denormal guard added first; the guard's sign flips after every frame.
#pragma once

#include <string.h>

namespace Zevo {

namespace ChannelFilter {

constexpr int kMaxChannels = 32;
constexpr float kDenormalGuard = 1e-20f;

/// A biquad in direct form I, normalised by a0. History x1, x2, y1, y2.
struct DirectForm1
{
    static constexpr int kState = 4;
    float b0, b1, b2, a1, a2;
    float step(float* h, float x) const noexcept
    {
        const float y = b0 * x + b1 * h[0] + b2 * h[1] - a1 * h[2] - a2 * h[3];
        h[1] = h[0];
        h[0] = x;
        h[3] = h[2];
        h[2] = y;
        return y;
    }
};

/// GROUP channels starting at `in`/`out` of a block of `stride` channels. `Filter` gives
/// `float step(float* history, float x) const`.
template <class Filter, int GROUP>
void runGroup(const Filter& filter, const float* in, float* out, unsigned int length, int stride,
              float (*history)[Filter::kState], float guard) noexcept
{
    float h[GROUP][Filter::kState];
    memcpy(h, history, sizeof(h));
    for (unsigned int i = 0; i < length; i++) {
        for (int c = 0; c < GROUP; c++)
            out[c] = filter.step(h[c], in[c] + guard);
        in += stride;
        out += stride;
        guard = -guard;
    }
    memcpy(history, h, sizeof(h));
}

/// Filters `length` frames of `channels` channels (channels past 32 pass unchanged), advances the guard, and
/// clears the history of every channel whose history turned non-finite, so that a bad sample is forgotten at
/// the block's end.
template <class Filter>
void run(const Filter& filter, const float* in, float* out, unsigned int length, int channels,
         float (*history)[Filter::kState], float* guard) noexcept
{
    const float first = *guard;
    const int filtered = channels < kMaxChannels ? channels : kMaxChannels;
    if (channels > kMaxChannels && out != in)
        memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
    for (int c = 0; c < filtered;) {
        const int left = filtered - c;
        const int group = left >= 4 ? 4 : left;
        switch (group) {
        case 4: runGroup<Filter, 4>(filter, in + c, out + c, length, channels, history + c, first); break;
        case 3: runGroup<Filter, 3>(filter, in + c, out + c, length, channels, history + c, first); break;
        case 2: runGroup<Filter, 2>(filter, in + c, out + c, length, channels, history + c, first); break;
        default: runGroup<Filter, 1>(filter, in + c, out + c, length, channels, history + c, first); break;
        }
        c += group;
    }
    *guard = (length & 1) ? -first : first;
    for (int c = 0; c < filtered; c++) {
        float sum = 0.0f;
        for (int k = 0; k < Filter::kState; k++)
            sum += history[c][k] * 0.0f;
        if (sum != 0.0f)
            memset(history[c], 0, sizeof(history[c]));
    }
}

/// One glide step of a resonance: by 1 toward the target, landing on it when within 1.
inline float glideResonance(float current, float target) noexcept
{
    if (current < target)
        return current + 1.0f >= target ? target : current + 1.0f;
    return current - 1.0f <= target ? target : current - 1.0f;
}

/// One glide step of a cutoff: by current * 0.01 + 10 Hz toward the target, landing on it when the step
/// reaches or passes it.
inline float glideCutoff(float current, float target) noexcept
{
    const float step = current * 0.01f + 10.0f;
    if (current < target)
        return current + step >= target ? target : current + step;
    return current - step <= target ? target : current - step;
}

} // namespace ChannelFilter

} // namespace Zevo

namespace Zevo {

namespace ChannelFilter {

/// The gliding part of a resonant filter's read: while the unit's cutoff or resonance differs from its target
/// and frames remain, one glide step, new coefficients and one filtered frame. Advances `in` and `out` and
/// returns the frames left. `Unit` has mCutoff, mResonance, mCutoffTarget, mResonanceTarget, mCoefficients,
/// mHistory, mGuard and updateCoefficients().
template <class Unit>
unsigned int glide(Unit& unit, const float*& in, float*& out, unsigned int length, int channels) noexcept
{
    float cutoffTarget, resonanceTarget;
    __atomic_load(&unit.mCutoffTarget, &cutoffTarget, __ATOMIC_RELAXED);
    __atomic_load(&unit.mResonanceTarget, &resonanceTarget, __ATOMIC_RELAXED);
    while (length > 0 && (unit.mCutoff != cutoffTarget || unit.mResonance != resonanceTarget)) {
        if (unit.mResonance != resonanceTarget)
            unit.mResonance = glideResonance(unit.mResonance, resonanceTarget);
        if (unit.mCutoff != cutoffTarget)
            unit.mCutoff = glideCutoff(unit.mCutoff, cutoffTarget);
        unit.updateCoefficients();
        run(unit.mCoefficients, in, out, 1, channels, unit.mHistory, &unit.mGuard);
        in += channels;
        out += channels;
        length--;
    }
    return length;
}

} // namespace ChannelFilter

} // namespace Zevo
