/*
 * Folds speaker feeds into a left-total and right-total pair with fixed gains, through one shared
 * matrix step. The frame encoder works on a state and a coefficient block that the caller owns:
 * ask for both sizes, initialise the blocks for a rate, then encode frame after frame, since the
 * surround filter carries its memory from one to the next. The block encoder keeps nothing between
 * calls; it checks its descriptor and runs the same matrix over strided buffers, unfiltered and
 * with a silent back surround.
 */
#include "zevo_matrixsurround.h"

#include <string.h>

namespace Zevo {
namespace MatrixSurround {

// The near and far gains split a surround at about constant power: 0.8718² + 0.4899² is about 1. A
// left surround of 1.0 alone gives a left total of -0.8718 and a right total of +0.4899.
const float kCentreGain = 0.7071f;
const float kSurroundNearGain = 0.8718f;
const float kSurroundFarGain = 0.4899f;
const float kBackSurroundGain = 0.7071f;

namespace {

struct FrameState
{
    int settings[FRAME_SETTING_COUNT];
    // Last filter outputs, left then right; they must survive between frames.
    float surround[2];
    bool ready;
};

// One-pole low-pass of the surround feeds at 7 kHz: the pole for each supported rate.
struct FrameCoefficients
{
    int rate;
    float pole;
};

// Each pole is exp(-2π · 7000 / rate); for 48000 that is exp(-0.9163), about 0.4.
const FrameCoefficients kRateSets[] = {
    { 44100, 0.36886f },
    { 48000, 0.40000f },
    { 96000, 0.63245f },
};

// Left total and right total of one frame of plain feeds.
inline void matrix(float fl, float fr, float c, float sl, float sr, float bs, float* lt, float* rt)
{
    *lt = fl + kCentreGain * c - kSurroundNearGain * sl - kSurroundFarGain * sr - kBackSurroundGain * bs;
    *rt = fr + kCentreGain * c + kSurroundFarGain * sl + kSurroundNearGain * sr + kBackSurroundGain * bs;
}

} // namespace

unsigned int frameEncoderStateSize() { return sizeof(FrameState); }

unsigned int frameEncoderCoefficientSize() { return sizeof(FrameCoefficients); }

int frameEncoderInit(void* state, void* coefficients, int rate)
{
    if (!state || !coefficients)
        return KIT_ERR_PARAM;
    const FrameCoefficients* set = nullptr;
    for (const FrameCoefficients& c : kRateSets) {
        if (c.rate == rate)
            set = &c;
    }
    // An unknown rate returns before either block is written.
    if (!set)
        return KIT_ERR_RATE;
    FrameState* s = (FrameState*)state;
    memset(s, 0, sizeof(*s));
    s->settings[FRAME_SETTING_SURROUND_FILTER] = 1;
    s->ready = true;
    memcpy(coefficients, set, sizeof(*set));
    return KIT_OK;
}

int frameEncoderSetSetting(void* state, int setting, int value)
{
    if (!state || setting < 0 || setting >= FRAME_SETTING_COUNT)
        return KIT_ERR_PARAM;
    ((FrameState*)state)->settings[setting] = value;
    return KIT_OK;
}

int frameEncoderGetSetting(const void* state, int setting, int* value)
{
    if (!state || !value || setting < 0 || setting >= FRAME_SETTING_COUNT)
        return KIT_ERR_PARAM;
    *value = ((const FrameState*)state)->settings[setting];
    return KIT_OK;
}

void frameEncoderEncode(void* state, const void* coefficients, const float* in, float* out) noexcept
{
    FrameState* s = (FrameState*)state;
    const FrameCoefficients* k = (const FrameCoefficients*)coefficients;
    float sl = in[FRAME_IN_SL];
    float sr = in[FRAME_IN_SR];
    if (s->settings[FRAME_SETTING_SURROUND_FILTER]) {
        // At 48000 each frame closes 60% of the gap to the input: a step from 0 to 1.0 gives 0.6,
        // then 0.84.
        s->surround[0] += (1.0f - k->pole) * (sl - s->surround[0]);
        s->surround[1] += (1.0f - k->pole) * (sr - s->surround[1]);
        sl = s->surround[0];
        sr = s->surround[1];
    }
    // The LFE carries nothing a matrix decoder could steer; it is left out of the pair.
    matrix(in[FRAME_IN_FL], in[FRAME_IN_FR], in[FRAME_IN_C], sl, sr, in[FRAME_IN_BS], &out[0], &out[1]);
}

int blockEncoderEncode(const BlockEncoderDescriptor* d) noexcept
{
    if (!d || !d->outputs[0] || !d->outputs[1] || d->inputStride <= 0 || d->outputStride <= 0)
        return KIT_ERR_PARAM;
    // Every input needs a buffer, even the LFE, which the loop doesn't read.
    for (const float* input : d->inputs) {
        if (!input)
            return KIT_ERR_PARAM;
    }
    // The range test relies on the rate codes being consecutive; the code has no effect on the
    // matrix itself.
    if (d->rateCode < BLOCK_RATE_48000 || d->rateCode > BLOCK_RATE_32000)
        return KIT_ERR_RATE;
    for (unsigned int f = 0; f < d->blockLength; f++) {
        // Strides count floats, not bytes; widening before the multiplication keeps long blocks
        // from overflowing 32-bit arithmetic.
        size_t i = (size_t)f * (size_t)d->inputStride;
        size_t o = (size_t)f * (size_t)d->outputStride;
        matrix(d->inputs[BLOCK_IN_FL][i], d->inputs[BLOCK_IN_FR][i], d->inputs[BLOCK_IN_C][i],
               d->inputs[BLOCK_IN_SL][i], d->inputs[BLOCK_IN_SR][i], 0.0f, &d->outputs[0][o], &d->outputs[1][o]);
    }
    return KIT_OK;
}

} // namespace MatrixSurround
} // namespace Zevo
