// Public DSP unit and DSP connection classes of the low-level engine. A unit's handle and a connection's carry
// a slot and a generation in the pointer; every method checks the handle, takes the lock it needs and
// forwards.
#pragma once

#include "zevo_common.h"
#include "zevo_dsp_description.h"

namespace Zevo {

class System;
class DSPConnection;

/// DSP type numbers the graph itself knows.
enum
{
    ZEVO_DSP_TYPE_UNKNOWN = 0,
    ZEVO_DSP_TYPE_MIXER = 1,
    ZEVO_DSP_TYPE_OSCILLATOR = 2,
    ZEVO_DSP_TYPE_PLUGIN_HOST = 15,
    ZEVO_DSP_TYPE_MAX = 37
};

/// DSP types of the system units (System::createDSPByType, DSP::getType).
#define ZEVO_DSP_TYPE_FADER 7
#define ZEVO_DSP_TYPE_DISTORTION 9
#define ZEVO_DSP_TYPE_LOWPASS_SIMPLE 20
/// Mixes its input into the return unit whose id is its integer parameter 0, at the linear level of float parameter 1.
#define ZEVO_DSP_TYPE_SEND 24
/// Plays what send units mixed into it; its integer parameter 0 is the id sends name it by.
#define ZEVO_DSP_TYPE_RETURN 25
#define ZEVO_DSP_TYPE_HIGHPASS_SIMPLE 26
#define ZEVO_DSP_TYPE_PAN 27
#define ZEVO_DSP_TYPE_CHANNELMIX 33
#define ZEVO_DSP_TYPE_OBJECTPAN 35

/// Parameters of the 3D object panner ("Zevo 3D Object Pan").
enum
{
    ZEVO_DSP_OBJECTPAN_3D_POSITION = 0, /// data: ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI
    ZEVO_DSP_OBJECTPAN_3D_ROLLOFF,      /// int 0..4: the channel rolloff modes
    ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE, /// float
    ZEVO_DSP_OBJECTPAN_3D_MAX_DISTANCE, /// float
    ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE,  /// int: 0 automatic, 1 from the sound size, 2 none
    ZEVO_DSP_OBJECTPAN_3D_SOUND_SIZE,   /// float
    ZEVO_DSP_OBJECTPAN_3D_MIN_EXTENT,   /// float, degrees
    ZEVO_DSP_OBJECTPAN_OVERALL_GAIN,    /// data: ZEVO_DSP_PARAMETER_OVERALLGAIN (read only)
    ZEVO_DSP_OBJECTPAN_OUTPUT_GAIN,     /// float, linear
    ZEVO_DSP_OBJECTPAN_NUM_PARAMETERS
};

/// DSP types of the built-in effects.
#define ZEVO_DSP_TYPE_LOWPASS 3
#define ZEVO_DSP_TYPE_ITLOWPASS 4
#define ZEVO_DSP_TYPE_HIGHPASS 5
#define ZEVO_DSP_TYPE_ECHO 6
#define ZEVO_DSP_TYPE_FLANGE 8
#define ZEVO_DSP_TYPE_NORMALIZE 10
#define ZEVO_DSP_TYPE_LIMITER 11
#define ZEVO_DSP_TYPE_PARAMEQ 12
#define ZEVO_DSP_TYPE_CONVOLUTIONREVERB 32
#define ZEVO_DSP_TYPE_PITCHSHIFT 13
#define ZEVO_DSP_TYPE_CHORUS 14
#define ZEVO_DSP_TYPE_ITECHO 17
#define ZEVO_DSP_TYPE_COMPRESSOR 18
#define ZEVO_DSP_TYPE_SFXREVERB 19
#define ZEVO_DSP_TYPE_DELAY 21
#define ZEVO_DSP_TYPE_TREMOLO 22
#define ZEVO_DSP_TYPE_THREE_EQ 28
#define ZEVO_DSP_TYPE_FFT 29
#define ZEVO_DSP_TYPE_LOUDNESS_METER 30
#define ZEVO_DSP_TYPE_ENVELOPEFOLLOWER 31
#define ZEVO_DSP_TYPE_MULTIBAND_EQ 36

/// The FFT analyser's spectrum record ("Spectrum Data"): per channel the magnitudes of bins 0 to length / 2 - 2.
typedef struct ZEVO_DSP_FFT_SPECTRUM {
    int length;
    int numchannels;
    float* spectrum[32];
} ZEVO_DSP_FFT_SPECTRUM;

/// The loudness meter's result record ("Loudness"): loudness values in LUFS, -80 or -80.691 for no signal.
typedef struct ZEVO_DSP_LOUDNESS_INFO {
    float momentary;           /// the last 400 ms
    float shortTerm;           /// the last 3 s
    float integrated;          /// gated, since the last integration reset
    float range10thPercentile; /// low end of the loudness range
    float range95thPercentile; /// high end of the loudness range
    float histogram[66];       /// gated 400 ms blocks per 1 LU: bin 0 from -70 to -59 LUFS, bin i from -60 + i
    float maxPeak;             /// maximum true peak in dBTP since the last peak reset
    float maxMomentary;        /// maximum momentary loudness since the last integration reset
} ZEVO_DSP_LOUDNESS_INFO;

/// Interpolation kinds (the engine's default resampler setting, ZEVO_ADVANCEDSETTINGS::defaultResampler).
enum
{
    RESAMPLER_INTERP_NONE = 1,
    RESAMPLER_INTERP_LINEAR = 2,
    RESAMPLER_INTERP_CUBIC = 3,
    RESAMPLER_INTERP_SPLINE = 4
};

/// Published levels of one side of a metered unit.
struct DspMeteringInfo
{
    int numsamples;
    float peaklevel[32];
    float rmslevel[32];
    short numchannels;
};

/// Connection types of DSP::addInput; bit 0 marks side-chain input, bit 1 a send.
typedef enum ZEVO_DSPCONNECTION_TYPE {
    ZEVO_DSPCONNECTION_TYPE_STANDARD = 0,
    ZEVO_DSPCONNECTION_TYPE_SIDECHAIN = 1,
    ZEVO_DSPCONNECTION_TYPE_SEND = 2,
    ZEVO_DSPCONNECTION_TYPE_SEND_SIDECHAIN = 3
} ZEVO_DSPCONNECTION_TYPE;

/// A unit of the DSP graph. A handle kept past the unit's end is refused (ZEVO_ERR_INVALID_HANDLE) without
/// the freed unit being read, and never reaches a unit made later (at the same address or not). A voice's
/// fader takes a new handle with each voice: one kept from an ended voice is refused.
class DSP
{
public:
    /// Connects `input` as an input of this unit (type: 0 standard, 1 side-chain, 2 send, 3 send side-chain).
    ZEVO_RESULT addInput(DSP* input, DSPConnection** connection, int type);
    /// Removes the connection to `unit` (or `connection`), or every connection when both are null.
    ZEVO_RESULT disconnectFrom(DSP* unit, DSPConnection* connection);
    ZEVO_RESULT getDataParameterIndex(int dataType, int* index);
    ZEVO_RESULT getIdle(bool* idle);
    ZEVO_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight);
    ZEVO_RESULT getMeteringInfo(DspMeteringInfo* inputInfo, DspMeteringInfo* outputInfo);
    ZEVO_RESULT getNumParameters(int* count);
    ZEVO_RESULT getOutputChannelFormat(unsigned int inMask, int inChannels, int inSpeakerMode, unsigned int* outMask,
                                       int* outChannels, int* outSpeakerMode);
    ZEVO_RESULT getParameterData(int index, void** data, unsigned int* length, char* valueText, int textLength);
    ZEVO_RESULT getParameterInfo(int index, ZEVO_DSP_PARAMETER_DESC** desc);
    ZEVO_RESULT getParameterInt(int index, int* value, char* valueText, int textLength);
    ZEVO_RESULT getSystemObject(System** system);
    ZEVO_RESULT getType(int* type);
    ZEVO_RESULT getUserData(void** userData);
    /// Invalidates the handle at once; the unit is freed by the instance's next update.
    ZEVO_RESULT release();
    ZEVO_RESULT reset();
    ZEVO_RESULT setActive(bool active);
    ZEVO_RESULT setBypass(bool bypass);
    ZEVO_RESULT setChannelFormat(unsigned int channelMask, int channels, int speakerMode);
    ZEVO_RESULT setMeteringEnabled(bool input, bool output);
    ZEVO_RESULT setParameterBool(int index, bool value);
    ZEVO_RESULT setParameterData(int index, void* data, unsigned int length);
    ZEVO_RESULT setParameterFloat(int index, float value);
    ZEVO_RESULT setParameterInt(int index, int value);

private:
    DSP();
    DSP(const DSP&);
};

/// An edge of the DSP graph. A handle kept past the connection's end (its disconnection, or the release of a
/// unit it joins or of its engine instance) is refused (ZEVO_ERR_INVALID_HANDLE) without the freed connection
/// being read, and never reaches a connection made later.
class DSPConnection
{
public:
    /// Sets the mix matrix (rows = output channels, 1 to 32 rows of 1 to 32 gains, rows `inChannelHop` apart as
    /// for ChannelControl::setMixMatrix, gains as its), ramped over 64 samples; null removes it.
    ZEVO_RESULT setMixMatrix(float* matrix, int outChannels, int inChannels, int inChannelHop);

private:
    DSPConnection();
    DSPConnection(const DSPConnection&);
};

} // namespace Zevo
