// Matrix-surround encoder kits behind the interfaces the downmixers drive: a passive matrix that folds six
// speaker feeds into a two-channel matrix-encoded pair. Two kit faces: a frame encoder with a state and a
// coefficient block (with per-rate coefficient sets), and a block encoder driven through a descriptor.
#pragma once

#include "zevo_common.h"

namespace Zevo {
namespace MatrixSurround {

/// Kit results: 0 success.
enum
{
    KIT_OK = 0,
    KIT_ERR_RATE = 1,
    KIT_ERR_PARAM = 2
};

// ---- Frame encoder kit. ----

/// Inputs of one frame, in the kit's order; the seventh is a back-surround feed.
enum
{
    FRAME_IN_FL,
    FRAME_IN_FR,
    FRAME_IN_SL,
    FRAME_IN_SR,
    FRAME_IN_C,
    FRAME_IN_LFE,
    FRAME_IN_BS,
    FRAME_IN_COUNT
};

/// Setting 0: band-limit the surround feeds before they are matrixed (init turns it on).
enum
{
    FRAME_SETTING_SURROUND_FILTER = 0,
    FRAME_SETTING_COUNT = 1
};

unsigned int frameEncoderStateSize();
unsigned int frameEncoderCoefficientSize();
/// Prepares the blocks for a rate: 44100, 48000 and 96000 each have a coefficient set; others give KIT_ERR_RATE.
int frameEncoderInit(void* state, void* coefficients, int rate);
int frameEncoderSetSetting(void* state, int setting, int value);
int frameEncoderGetSetting(const void* state, int setting, int* value);
/// Encodes one frame of FRAME_IN_COUNT inputs into the left-total and right-total outputs.
void frameEncoderEncode(void* state, const void* coefficients, const float* in, float* out) noexcept;

// ---- Block encoder kit. ----

/// Inputs of the block encoder, in its order.
enum
{
    BLOCK_IN_FL,
    BLOCK_IN_C,
    BLOCK_IN_FR,
    BLOCK_IN_SL,
    BLOCK_IN_SR,
    BLOCK_IN_LFE,
    BLOCK_IN_COUNT
};

/// Rate codes of the block encoder: 0 48 kHz, 1 44.1 kHz, 2 32 kHz.
enum
{
    BLOCK_RATE_48000 = 0,
    BLOCK_RATE_44100 = 1,
    BLOCK_RATE_32000 = 2
};

struct BlockEncoderDescriptor
{
    const float* inputs[BLOCK_IN_COUNT];
    float* outputs[2];
    int inputStride;
    int outputStride;
    int rateCode;
    unsigned int blockLength;
};

/// Encodes `blockLength` frames; KIT_ERR_PARAM for a descriptor without buffers or strides, KIT_ERR_RATE for
/// an unknown rate code.
int blockEncoderEncode(const BlockEncoderDescriptor* descriptor) noexcept;

/// Matrix gains shared by both kits: centre into both totals, and each surround into the near and far total
/// (the far one with the opposite sign).
extern const float kCentreGain;
extern const float kSurroundNearGain;
extern const float kSurroundFarGain;
extern const float kBackSurroundGain;

} // namespace MatrixSurround
} // namespace Zevo
