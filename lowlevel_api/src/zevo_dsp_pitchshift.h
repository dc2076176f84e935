// Pitch shifter: a phase vocoder that cuts each channel into overlapping Hann-windowed frames, moves every bin to
// the bin nearest k x pitch with its frequency scaled by the pitch, and resynthesises by overlap-add. The output
// lags the input by three quarters of the FFT size.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPPitchShift : public DSPI
{
public:
    enum
    {
        PARAM_PITCH = 0,
        PARAM_FFTSIZE,
        PARAM_OVERLAP,
        PARAM_MAXCHANNELS,
        NUM_PARAMS
    };
    static constexpr int kMaxFFT = 4096;
    static constexpr int kCosTableSize = 8192;
    static constexpr int kPhaseBins = kMaxFFT / 2 + 4;

    /// One channel's state; the arrays are sized for the largest FFT.
    struct Channel
    {
        float inFifo[kMaxFFT];
        float outFifo[kMaxFFT];
        float lastPhase[kPhaseBins];
        float phaseSum[kPhaseBins];
        float accumulator[2 * kMaxFFT];
        int rover; // write position in the input FIFO; 0 = not yet started
        uint8_t phaseReset;
    };

    /// The unit's own transform tables and work arrays: kept per unit, so engines mixing on their own threads
    /// and units of different FFT sizes never share them.
    struct Workspace
    {
        float cosTable[kCosTableSize];
        float window[kMaxFFT];
        float work[2 * kMaxFFT];
        float analysisMagnitude[kMaxFFT];
        float analysisFrequency[kMaxFFT];
        float synthesisMagnitude[kMaxFFT];
        float synthesisFrequency[kMaxFFT];
        float twiddle[kMaxFFT]; // cos, sin of 2 pi k / N for k < N / 2
        int bitReverse[kMaxFFT];
    };

    static const DSPClassDescription* getDescription();
    /// The table cosine of an angle in turns.
    static float tableCos(const float* table, float turns) noexcept;
    /// The FFT size a parameter value asks for.
    static int fftSizeFor(float value) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mPitch;
    int mFFTSize;
    int mOverlap;
    int mMaxChannels;
    Channel* mChannels;
    int mRate;
    int mNumChannels;
    Workspace* mWorkspace;

private:
    void buildTables(int n) noexcept;
    void buildWindow(int n) noexcept;
    void transform(int n, bool inverse) noexcept;
    void processChannel(Channel* ch, float pitch, int n, unsigned int length, const float* in, float* out,
                        int channel, int stride) noexcept;
    void runFrame(Channel* ch, float pitch, int n) noexcept;
};

} // namespace Zevo
