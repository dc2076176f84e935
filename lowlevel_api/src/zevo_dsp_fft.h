// FFT analyser: passes its input through and, every block, computes the magnitude spectrum of the latest window
// of each channel and a spectral-centroid dominant frequency, handed out through its parameters.
#pragma once

#include "zevo_dsp.h"
#include "zevo_dsp_chorus.h"
#include "zevo_dspi.h"

namespace Zevo {

class DSPFFT : public DSPI
{
public:
    enum
    {
        PARAM_WINDOWSIZE = 0,
        PARAM_WINDOWTYPE,
        PARAM_SPECTRUMDATA,
        PARAM_DOMINANT_FREQ,
        NUM_PARAMS
    };
    enum
    {
        WINDOW_RECT = 0,
        WINDOW_TRIANGLE,
        WINDOW_HAMMING,
        WINDOW_HANNING,
        WINDOW_BLACKMAN,
        WINDOW_BLACKMANHARRIS
    };
    static constexpr int kMaxChannels = 32;
    static constexpr int kMaxWindow = 16384;

    static const DSPClassDescription* getDescription();
    /// The window of `type` at `x` cycles into it, through the quarter-cycle cosine table.
    static float window(const float* cosTable, int type, float x) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterIntInternal(int index, int value) noexcept;
    ZEVO_RESULT getParameterIntInternal(int index, int* value, char* text) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT getParameterDataInternal(int index, void** data, unsigned int* length, char* text) noexcept;

    int mWindowSizeTarget, mWindowTypeTarget;
    float mCosTable[kCosTableSize];
    ZEVO_DSP_FFT_SPECTRUM mSpectrum;
    void* mSpectrumMemory[kMaxChannels];
    float* mRing;
    void* mRingMemory;
    int mRingLength;
    int mRingPosition;
    int mRingChannels;
    int mRingWindow;
    float* mWorkspace;
    void* mWorkspaceMemory;
    int mWorkspaceWindow;
    float mDominant[kMaxChannels];

private:
    ZEVO_RESULT ensureBuffers(int channels, int window) noexcept;
    void analyse(int channel, int window, int type) noexcept;
    void transform(int window) noexcept;
};

} // namespace Zevo
