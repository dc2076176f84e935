/*
 * Turns interleaved float frames of the mixer's channel count into frames of the device's count.
 * Control runs from init, which sets the channel counts and the coefficients or kit settings,
 * through one process call per block, to release, which deletes the object. The base class
 * multiplies each frame by a gain matrix, while the two variants leave that matrix at zero and
 * hand their six-channel frames to an encoder kit. A variant's init fails at a sample rate its kit
 * does not take, so its result must be checked before blocks are processed.
 */
#include "zevo_downmix.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_kernels_internal.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

// Distance between two rows of the matrix, fixed whatever the channel counts are. The gain from
// input 2 to output 1 is at 1 * ROW + 2 even when the mixer has only six channels.
const int ROW = ZEVO_MAX_CHANNEL_WIDTH;
// Init flag that turns the Circle Surround kit's first setting off.
const unsigned int INIT_CIRCLESURROUND_OPTION_OFF = 0x00400000u;
// Samples per input frame for both encoder variants; it is also the step from one frame to the
// next in their input.
const int MATRIX_SURROUND_INPUTS = 6;

// A null system counts as one with no flags set, so optional kit settings keep their defaults.
unsigned int systemFlags(const SystemI* system) { return system ? system->mFlags : 0; }

} // namespace

// Both channel counts start at zero, so the base process writes nothing until init has set them.
DownMix::DownMix(Kind kind)
    : mInputChannels(0), mOutputChannels(0), mRaw(false), mMatrix(), mSystem(nullptr), mKind(kind)
{
}

ZEVO_RESULT DownMix::init(SystemI* system, unsigned int dspBufferSize, int rate, int mixerSpeakerMode,
                          int mixerChannels, int deviceSpeakerMode, int deviceChannels, int)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "DownMix::init",
             "dspbuffersize: %d  rate: %d. output speaker mode: %d, input speaker mode %d\n", (int)dspBufferSize, rate,
             mixerSpeakerMode, deviceSpeakerMode);
    // Checked before a member is changed, so a refused call leaves the earlier set-up in force.
    // The upper bounds keep every row and column that process visits inside mMatrix.
    if (mixerChannels < 1 || mixerChannels > ROW || deviceChannels < 1 || deviceChannels > ROW)
        return ZEVO_ERR_INVALID_PARAM;
    mSystem = system;
    mRaw = mixerSpeakerMode == ZEVO_SPEAKERMODE_RAW || deviceSpeakerMode == ZEVO_SPEAKERMODE_RAW;
    mInputChannels = mixerChannels;
    mOutputChannels = deviceChannels;

    // Raw mode on either side, or equal counts, means channels pass straight through by index.
    // With raw 6 to 2, n is 2: outputs 0 and 1 copy inputs 0 and 1, and inputs 2 to 5 are dropped.
    // With raw 2 to 6, rows 2 to 5 stay zero and those outputs are silent.
    if (mRaw || mixerChannels == deviceChannels) {
        // Needed for a repeated init, where gains of the former layout would otherwise remain
        // beside the diagonal.
        memset(mMatrix, 0, sizeof(mMatrix));
        int n = mixerChannels < deviceChannels ? mixerChannels : deviceChannels;
        for (int c = 0; c < n; c++)
            mMatrix[c * ROW + c] = 1.0f;
    } else {
        Kernels::buildConversionMatrix(mMatrix, mixerChannels, deviceChannels);
    }
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "DownMix::init", "done.\n");
    return ZEVO_OK;
}

// The object deletes itself, so the caller must drop its pointer after this call.
ZEVO_RESULT DownMix::release()
{
    ZEVO_DELETE(this);
    return ZEVO_OK;
}

// Indexes are checked against the full row width, not the channel counts in use. A variant returns
// 0 for every pair, as its init never fills the matrix.
float DownMix::getMatrixGain(int out, int in) const
{
    if (out < 0 || out >= ROW || in < 0 || in >= ROW)
        return 0.0f;
    return mMatrix[out * ROW + in];
}

// Each output sample is the sum of one matrix row times the input frame, with no clipping. Input
// and output must not overlap: out[0] is written before the row for out[1] reads the same input
// frame.
ZEVO_RESULT DownMix::process(const float* input, float* output, unsigned int length) noexcept
{
    if (!input || !output)
        return ZEVO_ERR_INVALID_PARAM;
    const int ic = mInputChannels;
    const int oc = mOutputChannels;
    for (unsigned int f = 0; f < length; f++) {
        // The cast makes the offset a size_t product, which a 64-bit build cannot wrap at 32 bits.
        // With 6 inputs and 2 outputs, frame 3 reads input[18] to input[23] and writes output[6]
        // and output[7].
        const float* in = input + (size_t)f * ic;
        float* out = output + (size_t)f * oc;
        for (int o = 0; o < oc; o++) {
            const float* gains = mMatrix + o * ROW;
            float sum = 0.0f;
            for (int i = 0; i < ic; i++)
                sum += gains[i] * in[i];
            out[o] = sum;
        }
    }
    return ZEVO_OK;
}

DownMixCircleSurround::DownMixCircleSurround()
    : DownMix(KIND_CIRCLE_SURROUND), mKitState(nullptr), mKitCoefficients(nullptr)
{
}

// The mixer and device layouts are ignored: the format is fixed at six channels in and two out.
ZEVO_RESULT DownMixCircleSurround::init(SystemI* system, unsigned int dspBufferSize, int rate, int, int, int, int,
                                        int)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "DownMixCircleSurround::init", "dspbuffersize: %d  rate: %d.\n",
             (int)dspBufferSize, rate);
    mSystem = system;
    mInputChannels = MATRIX_SURROUND_INPUTS;
    mOutputChannels = 2;
    // Blocks from an earlier init are used again instead of leaked. If one of the two allocations
    // fails, the other stays with the object until release frees it.
    if (!mKitState)
        mKitState = ZEVO_Memory_Calloc(MatrixSurround::frameEncoderStateSize());
    if (!mKitCoefficients)
        mKitCoefficients = ZEVO_Memory_Calloc(MatrixSurround::frameEncoderCoefficientSize());
    if (!mKitState || !mKitCoefficients)
        return ZEVO_ERR_MEMORY;
    if (MatrixSurround::frameEncoderInit(mKitState, mKitCoefficients, rate) != MatrixSurround::KIT_OK) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "DownMixCircleSurround::init",
                 "ERROR.  Output rate must be 44100, 48000 or 96000\n");
        return ZEVO_ERR_OUTPUT_INIT;
    }
    // Comes after frameEncoderInit has accepted the state block that this setting is written to.
    if (systemFlags(system) & INIT_CIRCLESURROUND_OPTION_OFF)
        MatrixSurround::frameEncoderSetSetting(mKitState, MatrixSurround::FRAME_SETTING_SURROUND_FILTER, 0);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "DownMixCircleSurround::init", "done.\n");
    return ZEVO_OK;
}

ZEVO_RESULT DownMixCircleSurround::release()
{
    if (mKitState)
        ZEVO_Memory_Free(mKitState);
    if (mKitCoefficients)
        ZEVO_Memory_Free(mKitCoefficients);
    mKitState = nullptr;
    mKitCoefficients = nullptr;
    // Must come last, because the base release deletes this object and its members are gone
    // afterwards.
    return DownMix::release();
}

ZEVO_RESULT DownMixCircleSurround::process(const float* input, float* output, unsigned int length) noexcept
{
    // Null kit blocks mean that init has not run or ran out of memory.
    if (!input || !output || !mKitState || !mKitCoefficients)
        return ZEVO_ERR_INVALID_PARAM;
    for (unsigned int f = 0; f < length; f++) {
        const float* in = input + (size_t)f * MATRIX_SURROUND_INPUTS;
        // Mixer order front left, front right, centre, LFE, surround left, surround right; the kit's differs.
        const float frame[MatrixSurround::FRAME_IN_COUNT] = { in[0], in[1], in[4], in[5], in[2], in[3], 0.0f };
        // One state block serves all frames and calls, so blocks must arrive in stream order.
        // Frame 5 goes to output[10] and output[11].
        MatrixSurround::frameEncoderEncode(mKitState, mKitCoefficients, frame, output + (size_t)f * 2);
    }
    return ZEVO_OK;
}

// The descriptor is a plain member with no heap memory, so the base release is enough for this
// variant.
DownMixPL2::DownMixPL2() : DownMix(KIND_PL2), mDescriptor() { }

ZEVO_RESULT DownMixPL2::init(SystemI* system, unsigned int dspBufferSize, int rate, int, int, int, int, int)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "DownMixPL2::init", "dspBufferSize: %d  rate: %d.\n",
             (int)dspBufferSize, rate);
    mSystem = system;
    mInputChannels = MATRIX_SURROUND_INPUTS;
    mOutputChannels = 2;
    int code;
    // The accepted rates differ from the Circle Surround variant's: 32000 works only here and
    // 96000 only there. An unknown rate leaves the descriptor as it was.
    switch (rate) {
    case 48000:
        code = MatrixSurround::BLOCK_RATE_48000;
        break;
    case 44100:
        code = MatrixSurround::BLOCK_RATE_44100;
        break;
    case 32000:
        code = MatrixSurround::BLOCK_RATE_32000;
        break;
    default:
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "DownMixPL2::init",
                 "Output rate must be 48KHz, 44.1KHz or 32KHz\n");
        return ZEVO_ERR_OUTPUT_INIT;
    }
    memset(&mDescriptor, 0, sizeof(mDescriptor));
    mDescriptor.rateCode = code;
    mDescriptor.blockLength = dspBufferSize;
    // Strides count samples between two frames of the same channel, matching the interleaved
    // buffers.
    mDescriptor.inputStride = MATRIX_SURROUND_INPUTS;
    mDescriptor.outputStride = 2;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "DownMixPL2::init", "done.\n");
    return ZEVO_OK;
}

ZEVO_RESULT DownMixPL2::process(const float* input, float* output, unsigned int length) noexcept
{
    if (!input || !output)
        return ZEVO_ERR_INVALID_PARAM;
    // Kit order front left, centre, front right, surround left, surround right, LFE.
    static const int kitSource[MatrixSurround::BLOCK_IN_COUNT] = { 0, 2, 1, 4, 5, 3 };
    // Works on a copy so that the buffer pointers and a shortened length last for this call only.
    // After a 256-frame call with an init length of 1024, the next full block is again 1024
    // frames.
    MatrixSurround::BlockEncoderDescriptor d = mDescriptor;
    // Each pointer is the channel's first sample and the stride does the rest. For k = 1 the
    // source is channel 2, so frame 4 is read from input[2 + 4 * 6], which is input[26].
    for (int k = 0; k < MatrixSurround::BLOCK_IN_COUNT; k++)
        d.inputs[k] = input + kitSource[k];
    d.outputs[0] = output;
    d.outputs[1] = output + 1;
    // The kit works in blocks of the init length; a shorter block must not be read or written past its end.
    if (length < d.blockLength)
        d.blockLength = length;
    return MatrixSurround::blockEncoderEncode(&d) == MatrixSurround::KIT_OK ? ZEVO_OK : ZEVO_ERR_INTERNAL;
}

} // namespace Zevo
