// The three constant kernel tables, the selected table and the processor dispatch that fills it.

#include "zevo_kernels.h"

#include "zevo_kernels_internal.h"

#include <cpuid.h>

namespace Zevo {

namespace {

using namespace Kernels;

// Initialisers are matched by position: the first value is mAlignment and the rest must follow the
// order of entries 0 to 38. Many neighbours share one signature, so two swapped mixers would still
// compile and then run in each other's place.
constexpr VectorKernelTable kSSE3Table = {
    16,
    SSE3::convertFloatToPcm16,
    SSE3::mix1To1,
    SSE3::mix1To2,
    SSE3::mix2To2Diagonal,
    Shared::mix2To2,
    SSE3::mix1To6,
    Shared::mix2To6,
    SSE3::mix6To6Diagonal,
    Shared::mix6To6FirstRow,
    Shared::mix6To6FirstTwoRows,
    Shared::mix6To6,
    SSE3::mix1To8,
    Shared::mix2To8,
    SSE3::mix8To8Diagonal,
    Shared::mix8To8,
    SSE3::mixMatrix,
    SSE3::resampleNearestPcm16Mono,
    SSE3::resampleNearestPcm16Stereo,
    Shared::resampleLinearPcm8Mono,
    Shared::resampleLinearPcm8Stereo,
    SSE3::resampleLinearPcm16Mono,
    SSE3::resampleLinearPcm16Stereo,
    SSE3::resampleLinearFloatMono,
    SSE3::resampleLinearFloatStereo,
    SSE3::threeEq12dB,
    SSE3::threeEq24dB,
    SSE3::threeEq48dB,
    SSE3::measureLevels,
    SSE3::echoBlock,
    SSE3::compressLinkedMono,
    SSE3::compressLinkedStereo,
    SSE3::compressLinked6,
    SSE3::compressLinked8,
    SSE3::fftComplexForward,
    SSE3::fftComplexInverse,
    Shared::fftRealPostProcess,
    Shared::fftRealPreProcess,
    SSE3::interleaveChannels,
    SSE3::deinterleaveChannels,
};

// AVX kernels where eight lanes pay; the SSE3 ones elsewhere.
constexpr VectorKernelTable kAVXTable = {
    16,
    AVX::convertFloatToPcm16,
    AVX::mix1To1,
    AVX::mix1To2,
    AVX::mix2To2Diagonal,
    Shared::mix2To2,
    SSE3::mix1To6,
    Shared::mix2To6,
    SSE3::mix6To6Diagonal,
    Shared::mix6To6FirstRow,
    Shared::mix6To6FirstTwoRows,
    Shared::mix6To6,
    AVX::mix1To8,
    AVX::mix2To8,
    AVX::mix8To8Diagonal,
    AVX::mix8To8,
    SSE3::mixMatrix,
    SSE3::resampleNearestPcm16Mono,
    SSE3::resampleNearestPcm16Stereo,
    Shared::resampleLinearPcm8Mono,
    Shared::resampleLinearPcm8Stereo,
    AVX::resampleLinearPcm16Mono,
    SSE3::resampleLinearPcm16Stereo,
    AVX::resampleLinearFloatMono,
    AVX::resampleLinearFloatStereo,
    SSE3::threeEq12dB,
    SSE3::threeEq24dB,
    SSE3::threeEq48dB,
    SSE3::measureLevels,
    SSE3::echoBlock,
    SSE3::compressLinkedMono,
    SSE3::compressLinkedStereo,
    SSE3::compressLinked6,
    SSE3::compressLinked8,
    SSE3::fftComplexForward,
    SSE3::fftComplexInverse,
    Shared::fftRealPostProcess,
    Shared::fftRealPreProcess,
    SSE3::interleaveChannels,
    SSE3::deinterleaveChannels,
};

// Runs on any x86-64 processor and assumes only float alignment. Entry 3 is the full 2 x 2 mix.
constexpr VectorKernelTable kScalarTable = {
    4,
    Scalar::convertFloatToPcm16,
    Scalar::mix1To1,
    Scalar::mix1To2,
    Shared::mix2To2,
    Shared::mix2To2,
    Scalar::mix1To6,
    Shared::mix2To6,
    Scalar::mix6To6Diagonal,
    Shared::mix6To6FirstRow,
    Shared::mix6To6FirstTwoRows,
    Shared::mix6To6,
    Scalar::mix1To8,
    Shared::mix2To8,
    Scalar::mix8To8Diagonal,
    Shared::mix8To8,
    Shared::mixMatrix,
    Scalar::resampleNearestPcm16Mono,
    Scalar::resampleNearestPcm16Stereo,
    Shared::resampleLinearPcm8Mono,
    Shared::resampleLinearPcm8Stereo,
    Scalar::resampleLinearPcm16Mono,
    Scalar::resampleLinearPcm16Stereo,
    Shared::resampleLinearFloatMono,
    Shared::resampleLinearFloatStereo,
    Scalar::threeEq12dB,
    Scalar::threeEq24dB,
    Scalar::threeEq48dB,
    Scalar::measureLevels,
    Scalar::echoBlock,
    Scalar::compressLinkedMono,
    Scalar::compressLinkedStereo,
    Scalar::compressLinked6,
    Scalar::compressLinked8,
    Scalar::fftComplexForward,
    Scalar::fftComplexInverse,
    Shared::fftRealPostProcess,
    Shared::fftRealPreProcess,
    Scalar::interleaveChannels,
    Scalar::deinterleaveChannels,
};

// Also positional: 16-bit cubic, 16-bit spline, float cubic, float spline, each mono then stereo.
// The first four share one function type, as do the last four, so a swap within either group goes
// unnoticed by the compiler.
constexpr InterpolationKernelTable kSSE3Interpolation = {
    SSE3::resampleCubicPcm16Mono,
    SSE3::resampleCubicPcm16Stereo,
    SSE3::resampleSplinePcm16Mono,
    SSE3::resampleSplinePcm16Stereo,
    SSE3::resampleCubicFloatMono,
    SSE3::resampleCubicFloatStereo,
    SSE3::resampleSplineFloatMono,
    SSE3::resampleSplineFloatStereo,
};

// Has an AVX version for every entry, unlike kAVXTable, which still borrows SSE3 and shared
// kernels.
constexpr InterpolationKernelTable kAVXInterpolation = {
    AVX::resampleCubicPcm16Mono,
    AVX::resampleCubicPcm16Stereo,
    AVX::resampleSplinePcm16Mono,
    AVX::resampleSplinePcm16Stereo,
    AVX::resampleCubicFloatMono,
    AVX::resampleCubicFloatStereo,
    AVX::resampleSplineFloatMono,
    AVX::resampleSplineFloatStereo,
};

constexpr InterpolationKernelTable kScalarInterpolation = {
    Scalar::resampleCubicPcm16Mono,
    Scalar::resampleCubicPcm16Stereo,
    Scalar::resampleSplinePcm16Mono,
    Scalar::resampleSplinePcm16Stereo,
    Scalar::resampleCubicFloatMono,
    Scalar::resampleCubicFloatStereo,
    Scalar::resampleSplineFloatMono,
    Scalar::resampleSplineFloatStereo,
};

// Feature bits of CPUID leaf 1. ECX bit 27 tells that the operating system has turned on XSAVE,
// which is a separate matter from the processor having AVX (bit 28).
constexpr uint32_t kEcxSSE3 = 1u << 0;
constexpr uint32_t kEcxOSXSAVE = 1u << 27;
constexpr uint32_t kEcxAVX = 1u << 28;
// These two are tested against EDX, the others against ECX; the same bit number means something
// else in the other register.
constexpr uint32_t kEdxSSE = 1u << 25;
constexpr uint32_t kEdxSSE2 = 1u << 26;
// XMM and YMM register state enabled by the operating system.
constexpr uint64_t kXcr0SSEAndAVXState = 0x6;

// Exists only for its constructor, which lets a namespace-scope object run the selection during
// static initialisation.
struct KernelSelector
{
    KernelSelector() { selectVectorKernels(); }
};

} // namespace

// The addresses of these three objects serve as the identity of a choice: chooseVectorKernels
// returns one of them and interpolationKernelsFor compares against them. They are
// constant-initialised, so they are already filled when the selection runs.
const VectorKernelTable gVectorKernelsSSE3 = kSSE3Table;
const VectorKernelTable gVectorKernelsAVX = kAVXTable;
const VectorKernelTable gVectorKernelsScalar = kScalarTable;

// Starts out as the scalar table (constant initialisation), so a call through it is valid even from another
// static initialiser that runs before the selection below.
VectorKernelTable gVectorKernels = kScalarTable;

const InterpolationKernelTable gInterpolationKernelsSSE3 = kSSE3Interpolation;
const InterpolationKernelTable gInterpolationKernelsAVX = kAVXInterpolation;
const InterpolationKernelTable gInterpolationKernelsScalar = kScalarInterpolation;
// Starts as the scalar set for the same reason as gVectorKernels, and so that the two match before
// the selection.
InterpolationKernelTable gInterpolationKernels = kScalarInterpolation;

// Compares addresses and not contents. Passing &gVectorKernels therefore gives the scalar kernels
// even when that table holds a copy of the AVX one.
const InterpolationKernelTable* interpolationKernelsFor(const VectorKernelTable* table)
{
    if (table == &gVectorKernelsAVX)
        return &gInterpolationKernelsAVX;
    if (table == &gVectorKernelsSSE3)
        return &gInterpolationKernelsSSE3;
    return &gInterpolationKernelsScalar;
}

ProcessorFeatures readProcessorFeatures()
{
    // Zeroed first, so a step skipped below leaves its feature bits clear and the choice falls
    // back to a lesser table.
    ProcessorFeatures features = {};
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 0 returns the highest standard leaf in EAX; leaf 1 is read only if that allows it.
    __cpuid(0, eax, ebx, ecx, edx);
    features.maxLeaf = eax;
    if (features.maxLeaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        features.leaf1Ecx = ecx;
        features.leaf1Edx = edx;
    }
    // XGETBV faults unless the operating system has enabled it.
    if (features.leaf1Ecx & kEcxOSXSAVE) {
        uint32_t lo = 0, hi = 0;
        // ECX = 0 selects XCR0, and the result comes back split over EDX (high half) and EAX (low
        // half).
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        features.xcr0 = (static_cast<uint64_t>(hi) << 32) | lo;
    }
    return features;
}

// Tries the widest set first and relies only on the values passed in, so a filled-in
// ProcessorFeatures is enough to exercise each branch.
const VectorKernelTable* chooseVectorKernels(const ProcessorFeatures& features)
{
    if (features.maxLeaf < 1)
        return &gVectorKernelsScalar;
    const uint32_t avxBits = kEcxOSXSAVE | kEcxAVX;
    // Both tests must compare against the full mask, since one bit alone is not enough. With xcr0
    // = 7, 7 & 6 is 6 and AVX is chosen; with xcr0 = 3, 3 & 6 is 2, the YMM state is not enabled,
    // and the choice moves on to the SSE3 test.
    if ((features.leaf1Ecx & avxBits) == avxBits && (features.xcr0 & kXcr0SSEAndAVXState) == kXcr0SSEAndAVXState)
        return &gVectorKernelsAVX;
    const uint32_t sseBits = kEdxSSE | kEdxSSE2;
    // A processor with SSE and SSE2 but no SSE3 gets the scalar table, as there is no set in
    // between.
    if ((features.leaf1Edx & sseBits) == sseBits && (features.leaf1Ecx & kEcxSSE3))
        return &gVectorKernelsSSE3;
    return &gVectorKernelsScalar;
}

// Overwrites both global tables with plain struct copies, so it must not run while another thread
// may be calling through them.
void selectVectorKernels()
{
    const VectorKernelTable* chosen = chooseVectorKernels(readProcessorFeatures());
    gVectorKernels = *chosen;
    // Looks up by the chosen pointer, not by the copy just filled, because the lookup goes by
    // address. This keeps both tables on the same instruction set.
    gInterpolationKernels = *interpolationKernelsFor(chosen);
}

namespace {
// Fills the selected table during static initialisation, before any engine object exists. It lives in the same
// source as gVectorKernels, so every program that uses the table also links this initialiser.
const KernelSelector sKernelSelector;
} // namespace

} // namespace Zevo
