/*
 * Declares the mixing, resampling, equaliser, echo, compressor, level, FFT and interleave kernels,
 * with one namespace per instruction set and one for common code. Kernels that do the same job
 * carry the same name and parameter list in each namespace, and macros hold the lists that recur
 * most. Samples, gains and running state such as delay lines and positions are passed in by
 * pointer. For deinterleaving, both the scalar and SSE3 paths take their gains from
 * buildConversionMatrix, and the SSE3 path hands leftover frames to deinterleaveFrames.
 */
#pragma once

// Declarations of the kernel implementations behind the three tables. The SSE3 and AVX ones live in sources
// compiled for those instruction sets and must only be called through a table chosen for the processor.

#include "zevo_kernels.h"

// The list is shared by fixed-count kernels such as mix1To2 and by mixMatrix, so the channel
// counts are passed even where the name already fixes them. A change here alters every mix kernel
// declaration at once.
#define ZEVO_MIX_KERNEL_ARGS                                                                                      \
    const float *input, float *output, unsigned int length, const float *matrix, int inChannels, int outChannels, \
        int replace

namespace Zevo {
namespace Kernels {

// Sample sets only the type of the source pointer: with int8_t it becomes const int8_t *source,
// while the output is float in every variant. The position is writable through its pointer, the
// step is not.
#define ZEVO_RESAMPLE_KERNEL_ARGS(Sample) \
    float *output, int length, const Sample *source, uint64_t *position, const uint64_t *step

// Mind the order of the stage pointers: A, C, B, D. All four have the same type, so the compiler
// accepts a call that passes them alphabetically.
#define ZEVO_THREE_EQ_KERNEL_ARGS                                                                             \
    float *output, const float *input, int length, int stride, int channel, ThreeEQStage *pathA,          \
        ThreeEQStage *pathC, ThreeEQStage *pathB, ThreeEQStage *pathD, float gain1, float gain2, \
        float gain3

// The delay line holds 16-bit samples although input and output are float. Both positions come in
// by value and have separate output pointers, so a caller has to supply variables for the new
// values. The three gains are adjacent floats and easy to swap unnoticed.
#define ZEVO_ECHO_KERNEL_ARGS                                                                                   \
    float *output, const float *input, int16_t *delayLine, int readPosition, int writePosition,                 \
        int *readPositionOut, int *writePositionOut, int delayLength, float wetGain, float dryGain, float feedback, \
        int length, int channels

// Input comes before output here, the reverse of the equaliser and echo lists. Six plain floats
// end the list, and the compiler can't detect two of them in the wrong order.
#define ZEVO_COMPRESS_KERNEL_ARGS                                                                                 \
    const float *input, float *output, const float *sideChain, int length, float *firstStage, float *envelope, \
        float exponent, float makeUpGain, float attack, float release, float threshold, float inverseThreshold

// The equaliser, echo and linked-compressor kernels of one table.
#define ZEVO_DECLARE_EFFECT_KERNELS                        \
    void threeEq12dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept;  \
    void threeEq24dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept;  \
    void threeEq48dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept;  \
    void echoBlock(ZEVO_ECHO_KERNEL_ARGS) noexcept;        \
    void compressLinkedMono(ZEVO_COMPRESS_KERNEL_ARGS) noexcept; \
    void compressLinkedStereo(ZEVO_COMPRESS_KERNEL_ARGS) noexcept; \
    void compressLinked6(ZEVO_COMPRESS_KERNEL_ARGS) noexcept; \
    void compressLinked8(ZEVO_COMPRESS_KERNEL_ARGS) noexcept;

// Fills a 32 x 32 matrix (row = output channel) with the default speaker routing from inChannels to outChannels
// at gain 1.0: the identity for equal counts. Counts outside 1 to 32 give an all-zero matrix.
void buildConversionMatrix(float* matrix, int inChannels, int outChannels) noexcept;
// The default speaker routing table T[output speaker][input speaker] (FL, FR, C, LFE, SL, SR, BL, BR) for
// f outputs (2 to 8) and e inputs (1 to 8); the connection's mix matrices are built from it too.
void speakerMixTable(int f, int e, float t[8][8]) noexcept;
// Frames begin to end of the deinterleave, handled one frame at a time.
void deinterleaveFrames(const float* input, float* const* outputs, int inChannels, int outChannels,
                        unsigned int begin, unsigned int end) noexcept;

// Frames begin to end of a level measurement (entry 27), one sample at a time.
void measureLevelsFrames(const float* buffer, int begin, int end, int channels, float* peaks, float* sums) noexcept;
// The combining step of one split-radix level of size n for k = first .. n/4 - 1 (`sign` -1 for the inverse).
void combineSplitRadix(float* data, const float* twiddles, int n, float sign, int first) noexcept;

// Both FFT directions have the same signature, so the direction lies in the choice of function and
// not in an argument. The last int is needed to match the signature, whatever its value.
#define ZEVO_DECLARE_ANALYSIS_KERNELS                                                                     \
    void measureLevels(const float* buffer, int length, int channels, float* peaks, float* sums) noexcept; \
    void fftComplexForward(float* data, const float* twiddles, int n, int unused) noexcept;               \
    void fftComplexInverse(float* data, const float* twiddles, int n, int unused) noexcept;

// One implementation used by every table.
namespace Shared {
// The post- and pre-processing steps also share one signature, so swapping them compiles without a
// warning.
void fftRealPostProcess(const float* input, float* output, const float* twiddles, int size) noexcept;
void fftRealPreProcess(const float* input, float* output, const float* twiddles, int size) noexcept;
void mix2To2(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix2To6(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6FirstRow(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6FirstTwoRows(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6(ZEVO_MIX_KERNEL_ARGS) noexcept;
// SSE3 declares a mixMatrix of its own. Code inside that namespace gets its own version when it
// uses the bare name, and must write Shared::mixMatrix for this one.
void mixMatrix(ZEVO_MIX_KERNEL_ARGS) noexcept;
// Used by the SSE3 and scalar tables.
void mix2To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
// The 8-bit resamplers are declared in this namespace alone, and only with linear interpolation.
void resampleLinearPcm8Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int8_t)) noexcept;
void resampleLinearPcm8Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int8_t)) noexcept;
// Scalar declares no linear float resamplers, while SSE3 and AVX each have their own versions of
// this pair.
void resampleLinearFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleLinearFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
} // namespace Shared

namespace Scalar {
// The macros end in a semicolon themselves, so none follows here. Expanding them in both Scalar
// and SSE3 keeps the two sets of signatures identical.
ZEVO_DECLARE_EFFECT_KERNELS
ZEVO_DECLARE_ANALYSIS_KERNELS
void convertFloatToPcm16(int16_t* destination, const float* source, unsigned int length, int destinationStride,
                         int sourceStride, float scale) noexcept;
void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To2(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To6(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
// Nearest-sample kernels exist for 16-bit sources only, here and in SSE3; AVX declares none.
void resampleNearestPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleNearestPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleLinearPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleLinearPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleSplinePcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleSplinePcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleCubicFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleSplineFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleSplineFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
// Also the fallback of the SSE3 version for counts such as 3, 5 or 7, so it has to accept any
// positive count.
void interleaveChannels(const float* const* inputs, float* output, int channels, unsigned int length) noexcept;
// Runs deinterleaveFrames over frames 0 to length, converting the layout when the two counts
// differ.
void deinterleaveChannels(const float* input, float* const* outputs, int inChannels, int outChannels,
                          unsigned int length) noexcept;
} // namespace Scalar

namespace SSE3 {
ZEVO_DECLARE_EFFECT_KERNELS
ZEVO_DECLARE_ANALYSIS_KERNELS
void convertFloatToPcm16(int16_t* destination, const float* source, unsigned int length, int destinationStride,
                         int sourceStride, float scale) noexcept;
void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To2(ZEVO_MIX_KERNEL_ARGS) noexcept;
// Declared for SSE3 and AVX but not for Scalar, where the general mix2To2 in Shared covers two
// channels in and out.
void mix2To2Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To6(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mixMatrix(ZEVO_MIX_KERNEL_ARGS) noexcept;
void resampleNearestPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleNearestPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleLinearPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleLinearPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleSplinePcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleSplinePcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleCubicFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleSplineFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleSplineFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleLinearFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleLinearFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
// Loads and stores are unaligned, so the buffers need no 16-byte alignment. Ten frames run as two
// groups of four, and then frames 8 and 9 one at a time.
void interleaveChannels(const float* const* inputs, float* output, int channels, unsigned int length) noexcept;
// Both counts must be 1, 2, 4, 6 or 8 for the vector path; otherwise the whole call goes to
// Scalar. The non-zero gains are collected once per call, so silent routes cost nothing in the
// loop.
void deinterleaveChannels(const float* input, float* const* outputs, int inChannels, int outChannels,
                          unsigned int length) noexcept;
} // namespace SSE3

namespace AVX {
// AVX declares no effect, analysis or interleave kernels, so its table has to take those from
// another namespace. Adding one here means declaring it with the same parameter list as its
// namesakes.
void convertFloatToPcm16(int16_t* destination, const float* source, unsigned int length, int destinationStride,
                         int sourceStride, float scale) noexcept;
void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To2(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix2To2Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
// There are no six-channel mix kernels in this namespace; the AVX set covers one, two and eight
// outputs.
void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix2To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
// Linear 16-bit resampling has only a mono version here, whereas the cubic and spline kernels come
// in mono and stereo.
void resampleLinearPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleSplinePcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleSplinePcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept;
void resampleCubicFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleCubicFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleSplineFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleSplineFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
// Unlike the 16-bit case, linear float resampling is declared for both mono and stereo.
void resampleLinearFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
void resampleLinearFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept;
} // namespace AVX

} // namespace Kernels
} // namespace Zevo
