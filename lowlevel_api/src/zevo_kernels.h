#pragma once

#include <stdint.h>
#include <string.h>

namespace Zevo {

/// Sample `index` of `data`, which need not be aligned for T: sample data played in place sits where its file
/// put it (a WAV data chunk may start 2 bytes past a 4-byte boundary).
template <typename T>
inline T loadSample(const T* data, size_t index) noexcept
{
    T value;
    memcpy(&value, reinterpret_cast<const unsigned char*>(data) + index * sizeof(T), sizeof(T));
    return value;
}

// Kernel signatures, one per argument shape. Sample buffers are interleaved 32-bit floats unless an entry says
// otherwise; lengths are frame counts.

// Entry 0: destination[k * dstStride] = saturate(round(source[k * srcStride] * scale)).
typedef void (*ConvertFloatToPcm16Kernel)(int16_t* destination, const float* source, unsigned int length,
                                          int destinationStride, int sourceStride, float scale);

// Entries 1 to 15: mixes length frames of input into output through a 32 x 32 row-major gain matrix
// (row = output channel, column = input channel). replace != 0 stores, replace == 0 adds.
typedef void (*MixKernel)(const float* input, float* output, unsigned int length, const float* matrix,
                          int inChannels, int outChannels, int replace);

// Entries 16 to 23: reads source frames at a 32.32 fixed-point position, advancing it by step per output frame.
typedef void (*ResamplePcm8Kernel)(float* output, int length, const int8_t* source, uint64_t* position,
                                   const uint64_t* step);
typedef void (*ResamplePcm16Kernel)(float* output, int length, const int16_t* source, uint64_t* position,
                                    const uint64_t* step);
typedef void (*ResampleFloatKernel)(float* output, int length, const float* source, uint64_t* position,
                                    const uint64_t* step);

// State of one biquad stage of the three-band equaliser.
struct ThreeEQStage
{
    float w1;
    float w2;
    // -a1, -a2, b1, b2, b0, b1, b2, a1, a2
    const float* coefficients;
};

// Entries 24 to 26: one channel of the three-band equaliser.
typedef void (*ThreeEqKernel)(float* output, const float* input, int length, int stride, int channel,
                              ThreeEQStage* pathA, ThreeEQStage* pathC, ThreeEQStage* pathB,
                              ThreeEQStage* pathD, float gain1, float gain2, float gain3);

// Entry 27: raises per-channel peaks and adds per-channel sums of squares.
typedef void (*MeasureLevelsKernel)(const float* buffer, int length, int channels, float* peaks, float* sums);

// Entry 28: echo through a circular 16-bit delay line.
typedef void (*EchoKernel)(float* output, const float* input, int16_t* delayLine, int readPosition,
                           int writePosition, int* readPositionOut, int* writePositionOut, int delayLength,
                           float wetGain, float dryGain, float feedback, int length, int channels);

// Entries 29 to 32: linked compressor for a fixed channel count.
typedef void (*CompressLinkedKernel)(const float* input, float* output, const float* sideChain, int length,
                                     float* firstStage, float* envelope, float exponent, float makeUpGain,
                                     float attack, float release, float threshold, float inverseThreshold);

// Entries 33 and 34: in-place complex transform of n points (pairs of floats); the last argument is unused.
typedef void (*FFTComplexKernel)(float* data, const float* twiddles, int n, int unused);

// Entries 35 and 36: real-signal post- and pre-processing around a half-size complex transform.
typedef void (*FFTRealKernel)(const float* input, float* output, const float* twiddles, int size);

// Entry 37: separate channel buffers into one interleaved buffer.
typedef void (*InterleaveKernel)(const float* const* inputs, float* output, int channels, unsigned int length);

// Entry 38: interleaved buffer into separate channel buffers, converting the channel count.
typedef void (*DeinterleaveKernel)(const float* input, float* const* outputs, int inChannels, int outChannels,
                                   unsigned int length);

// The engine's specialised inner loops. Callers call entries by position; the order never changes.
struct VectorKernelTable
{
    // Byte alignment the kernels need of the sample buffers they stream through.
    uint32_t mAlignment;

    ConvertFloatToPcm16Kernel convertFloatToPcm16; // 0
    MixKernel mix1To1; // 1
    MixKernel mix1To2; // 2
    MixKernel mix2To2Diagonal; // 3
    MixKernel mix2To2; // 4
    MixKernel mix1To6; // 5
    MixKernel mix2To6; // 6
    MixKernel mix6To6Diagonal; // 7
    MixKernel mix6To6FirstRow; // 8
    MixKernel mix6To6FirstTwoRows; // 9
    MixKernel mix6To6; // 10
    MixKernel mix1To8; // 11
    MixKernel mix2To8; // 12
    MixKernel mix8To8Diagonal; // 13
    MixKernel mix8To8; // 14
    MixKernel mixMatrix; // 15
    ResamplePcm16Kernel resampleNearestPcm16Mono; // 16
    ResamplePcm16Kernel resampleNearestPcm16Stereo; // 17
    ResamplePcm8Kernel resampleLinearPcm8Mono; // 18
    ResamplePcm8Kernel resampleLinearPcm8Stereo; // 19
    ResamplePcm16Kernel resampleLinearPcm16Mono; // 20
    ResamplePcm16Kernel resampleLinearPcm16Stereo; // 21
    ResampleFloatKernel resampleLinearFloatMono; // 22
    ResampleFloatKernel resampleLinearFloatStereo; // 23
    ThreeEqKernel threeEq12dB; // 24
    ThreeEqKernel threeEq24dB; // 25
    ThreeEqKernel threeEq48dB; // 26
    MeasureLevelsKernel measureLevels; // 27
    EchoKernel echoBlock; // 28
    CompressLinkedKernel compressLinkedMono; // 29
    CompressLinkedKernel compressLinkedStereo; // 30
    CompressLinkedKernel compressLinked6; // 31
    CompressLinkedKernel compressLinked8; // 32
    FFTComplexKernel fftComplexForward; // 33
    FFTComplexKernel fftComplexInverse; // 34
    FFTRealKernel fftRealPostProcess; // 35
    FFTRealKernel fftRealPreProcess; // 36
    InterleaveKernel interleaveChannels; // 37
    DeinterleaveKernel deinterleaveChannels; // 38
};

// The three constant tables. The scalar table assumes only float alignment; the connection mix uses it directly
// for blocks whose buffers do not meet the selected table's alignment.
extern const VectorKernelTable gVectorKernelsSSE3;
extern const VectorKernelTable gVectorKernelsAVX;
extern const VectorKernelTable gVectorKernelsScalar;

// The process-wide table, a copy of one of the three, filled during static initialisation of the library and
// only read afterwards.
extern VectorKernelTable gVectorKernels;

// Reads the processor's features and copies the matching constant table into gVectorKernels.
void selectVectorKernels();

// What the kernel choice reads of the processor: CPUID leaf 0 (highest standard leaf), leaf 1 (ECX, EDX) and,
// when the operating system offers it, XGETBV with ECX = 0.
struct ProcessorFeatures
{
    uint32_t maxLeaf;
    uint32_t leaf1Ecx;
    uint32_t leaf1Edx;
    uint64_t xcr0;
};

// Cubic and spline reads of 16-bit and float sources (same arguments as entries 16 to 23), for the processor the
// kernel table was chosen for. Kept beside the table, whose entries and their order are fixed. The source must
// allow reading 2 frames before and 3 frames after the frames the positions cover.
struct InterpolationKernelTable
{
    ResamplePcm16Kernel cubicPcm16Mono;
    ResamplePcm16Kernel cubicPcm16Stereo;
    ResamplePcm16Kernel splinePcm16Mono;
    ResamplePcm16Kernel splinePcm16Stereo;
    ResampleFloatKernel cubicFloatMono;
    ResampleFloatKernel cubicFloatStereo;
    ResampleFloatKernel splineFloatMono;
    ResampleFloatKernel splineFloatStereo;
};

extern const InterpolationKernelTable gInterpolationKernelsSSE3;
extern const InterpolationKernelTable gInterpolationKernelsAVX;
extern const InterpolationKernelTable gInterpolationKernelsScalar;
// The companion of gVectorKernels, filled by selectVectorKernels.
extern InterpolationKernelTable gInterpolationKernels;
// The interpolation kernels that belong to one of the three constant tables (the scalar ones for any other).
const InterpolationKernelTable* interpolationKernelsFor(const VectorKernelTable* table);

ProcessorFeatures readProcessorFeatures();
const VectorKernelTable* chooseVectorKernels(const ProcessorFeatures& features);

} // namespace Zevo
