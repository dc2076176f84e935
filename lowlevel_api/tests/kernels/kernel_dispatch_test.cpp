// Choice of the kernel table from the processor's features, and the fixed layout of the three tables.

#include "kernel_test_support.h"

#include <cstring>

using Zevo::ProcessorFeatures;
using Zevo::VectorKernelTable;

namespace {

constexpr uint32_t kSSE3 = 1u << 0;
constexpr uint32_t kOSXSAVE = 1u << 27;
constexpr uint32_t kAVX = 1u << 28;
constexpr uint32_t kSSE = 1u << 25;
constexpr uint32_t kSSE2 = 1u << 26;

TEST(KernelDispatch, ChoosesTableFromProcessorFeatures)
{
    struct Case
    {
        const char* what;
        ProcessorFeatures features;
        const VectorKernelTable* expected;
    };
    const uint32_t sseEdx = kSSE | kSSE2;
    const Case cases[] = {
        { "AVX with YMM state enabled", { 13, kSSE3 | kOSXSAVE | kAVX, sseEdx, 0x7 }, &Zevo::gVectorKernelsAVX },
        { "AVX needs no SSE bits of its own", { 1, kOSXSAVE | kAVX, 0, 0x6 }, &Zevo::gVectorKernelsAVX },
        { "YMM state not enabled", { 13, kSSE3 | kOSXSAVE | kAVX, sseEdx, 0x3 }, &Zevo::gVectorKernelsSSE3 },
        { "XMM state not enabled", { 13, kSSE3 | kOSXSAVE | kAVX, sseEdx, 0x4 }, &Zevo::gVectorKernelsSSE3 },
        { "AVX without OSXSAVE", { 13, kSSE3 | kAVX, sseEdx, 0x7 }, &Zevo::gVectorKernelsSSE3 },
        { "OSXSAVE without AVX", { 13, kSSE3 | kOSXSAVE, sseEdx, 0x7 }, &Zevo::gVectorKernelsSSE3 },
        { "SSE3 only", { 1, kSSE3, sseEdx, 0 }, &Zevo::gVectorKernelsSSE3 },
        { "no SSE3", { 13, 0, sseEdx, 0 }, &Zevo::gVectorKernelsScalar },
        { "no SSE2", { 13, kSSE3, kSSE, 0 }, &Zevo::gVectorKernelsScalar },
        { "no SSE", { 13, kSSE3, kSSE2, 0 }, &Zevo::gVectorKernelsScalar },
        { "leaf 1 not offered", { 0, kSSE3 | kOSXSAVE | kAVX, sseEdx, 0x7 }, &Zevo::gVectorKernelsScalar },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zevo::chooseVectorKernels(c.features), c.expected) << c.what;
}

TEST(KernelDispatch, SelectedTableIsCopyOfChosenTable)
{
    const VectorKernelTable* chosen = Zevo::chooseVectorKernels(Zevo::readProcessorFeatures());
    EXPECT_EQ(std::memcmp(&Zevo::gVectorKernels, chosen, sizeof(VectorKernelTable)), 0);
    // The machine's own answer agrees with the compiler's view of the processor.
    if (__builtin_cpu_supports("avx")) {
        EXPECT_EQ(chosen, &Zevo::gVectorKernelsAVX);
    } else if (__builtin_cpu_supports("sse3")) {
        EXPECT_EQ(chosen, &Zevo::gVectorKernelsSSE3);
    }

    Zevo::selectVectorKernels();
    EXPECT_EQ(std::memcmp(&Zevo::gVectorKernels, chosen, sizeof(VectorKernelTable)), 0);
}

TEST(KernelTables, AlignmentWords)
{
    EXPECT_EQ(Zevo::gVectorKernelsSSE3.mAlignment, 16u);
    EXPECT_EQ(Zevo::gVectorKernelsAVX.mAlignment, 16u);
    EXPECT_EQ(Zevo::gVectorKernelsScalar.mAlignment, 4u);
}

// Callers address entries by position: the alignment word and 39 pointers, in catalogue order.
TEST(KernelTables, EntryPositions)
{
    EXPECT_EQ(offsetof(VectorKernelTable, convertFloatToPcm16), sizeof(void*));
    EXPECT_EQ(offsetof(VectorKernelTable, mix1To1), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(VectorKernelTable, mixMatrix), 16 * sizeof(void*));
    EXPECT_EQ(offsetof(VectorKernelTable, resampleNearestPcm16Mono), 17 * sizeof(void*));
    EXPECT_EQ(offsetof(VectorKernelTable, measureLevels), 28 * sizeof(void*));
    EXPECT_EQ(offsetof(VectorKernelTable, deinterleaveChannels), 39 * sizeof(void*));
    EXPECT_EQ(sizeof(VectorKernelTable), 40 * sizeof(void*));
}

TEST(KernelTables, SharedEntries)
{
    const VectorKernelTable& sse3 = Zevo::gVectorKernelsSSE3;
    const VectorKernelTable& avx = Zevo::gVectorKernelsAVX;
    const VectorKernelTable& scalar = Zevo::gVectorKernelsScalar;
    // The full 2 x 2 mix is one kernel everywhere, and the scalar table uses it for the diagonal case too.
    EXPECT_EQ(sse3.mix2To2, scalar.mix2To2);
    EXPECT_EQ(avx.mix2To2, scalar.mix2To2);
    EXPECT_EQ(scalar.mix2To2Diagonal, scalar.mix2To2);
    EXPECT_NE(sse3.mix2To2Diagonal, sse3.mix2To2);
    // The SSE3 table shares the plain 2 -> 8 and 8 x 8 mixes; the AVX table has its own.
    EXPECT_EQ(sse3.mix2To8, scalar.mix2To8);
    EXPECT_EQ(sse3.mix8To8, scalar.mix8To8);
    EXPECT_NE(avx.mix2To8, scalar.mix2To8);
    EXPECT_NE(avx.mix8To8, scalar.mix8To8);
}

} // namespace
