// Downmixers: fold each mixed block from the mixer's channels to the device's. The base applies a mix matrix;
// two variants turn a 5.1 mix into a matrix-encoded stereo pair through an encoder kit.
#pragma once

#include "zevo_common.h"
#include "zevo_matrixsurround.h"

namespace Zevo {

class SystemI;

class DownMix
{
public:
    enum Kind
    {
        KIND_PLAIN,
        KIND_PL2,
        KIND_CIRCLE_SURROUND
    };

    explicit DownMix(Kind kind = KIND_PLAIN);
    virtual ~DownMix() { }

    /// Base: (system, block size, rate, mixer mode, mixer channels, device mode, device channels, reserved).
    /// The variants read only the first three.
    virtual ZEVO_RESULT init(SystemI* system, unsigned int dspBufferSize, int rate, int mixerSpeakerMode,
                             int mixerChannels, int deviceSpeakerMode, int deviceChannels, int reserved);
    /// Frees what init allocated, then the object.
    virtual ZEVO_RESULT release();
    /// `length` interleaved float frames of the input count into as many of the output count. Mixer thread.
    virtual ZEVO_RESULT process(const float* input, float* output, unsigned int length) noexcept;

    int getInputChannels() const { return mInputChannels; }
    int getOutputChannels() const { return mOutputChannels; }
    Kind getKind() const { return mKind; }
    /// Gain from input channel `in` to output channel `out` of the base matrix.
    float getMatrixGain(int out, int in) const;

protected:
    int mInputChannels;
    int mOutputChannels;
    bool mRaw;
    /// Gains, one row of ZEVO_MAX_CHANNEL_WIDTH per output channel.
    float mMatrix[ZEVO_MAX_CHANNEL_WIDTH * ZEVO_MAX_CHANNEL_WIDTH];
    SystemI* mSystem;

private:
    Kind mKind;
};

class DownMixCircleSurround : public DownMix
{
public:
    DownMixCircleSurround();
    ZEVO_RESULT init(SystemI* system, unsigned int dspBufferSize, int rate, int, int, int, int, int) override;
    ZEVO_RESULT release() override;
    ZEVO_RESULT process(const float* input, float* output, unsigned int length) noexcept override;

    void* mKitState;
    void* mKitCoefficients;
};

class DownMixPL2 : public DownMix
{
public:
    DownMixPL2();
    ZEVO_RESULT init(SystemI* system, unsigned int dspBufferSize, int rate, int, int, int, int, int) override;
    ZEVO_RESULT process(const float* input, float* output, unsigned int length) noexcept override;

    MatrixSurround::BlockEncoderDescriptor mDescriptor;
};

} // namespace Zevo
