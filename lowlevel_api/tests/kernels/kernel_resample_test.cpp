// Resampling kernels (entries 16 to 23) of all three tables against a plain model of nearest and linear reads
// at 32.32 fixed-point positions.

#include "kernel_test_support.h"

#include <cmath>
#include <iterator>
#include <tuple>

using namespace ZevoKernelTest;
using Zevo::VectorKernelTable;

namespace {

// Selects which kernel pointer of an entry is set and which vector of SourceData is read.
enum class Source
{
    Pcm8,
    Pcm16,
    Float
};

// The source field decides which of the three pointers gets called, so it must name the one that
// is not null.
struct ResampleEntry
{
    const char* name;
    Source source;
    int channels;
    bool linear;
    Zevo::ResamplePcm8Kernel VectorKernelTable::*pcm8;
    Zevo::ResamplePcm16Kernel VectorKernelTable::*pcm16;
    Zevo::ResampleFloatKernel VectorKernelTable::*pcmFloat;
};

// The row index is a test parameter and part of the seed, as the other entry lists do it; nearest
// reads are listed for 16-bit sources only.
const ResampleEntry kEntries[] = {
    { "resampleNearestPcm16Mono", Source::Pcm16, 1, false, nullptr, &VectorKernelTable::resampleNearestPcm16Mono,
      nullptr },
    { "resampleNearestPcm16Stereo", Source::Pcm16, 2, false, nullptr, &VectorKernelTable::resampleNearestPcm16Stereo,
      nullptr },
    { "resampleLinearPcm8Mono", Source::Pcm8, 1, true, &VectorKernelTable::resampleLinearPcm8Mono, nullptr, nullptr },
    { "resampleLinearPcm8Stereo", Source::Pcm8, 2, true, &VectorKernelTable::resampleLinearPcm8Stereo, nullptr,
      nullptr },
    { "resampleLinearPcm16Mono", Source::Pcm16, 1, true, nullptr, &VectorKernelTable::resampleLinearPcm16Mono,
      nullptr },
    { "resampleLinearPcm16Stereo", Source::Pcm16, 2, true, nullptr, &VectorKernelTable::resampleLinearPcm16Stereo,
      nullptr },
    { "resampleLinearFloatMono", Source::Float, 1, true, nullptr, nullptr, &VectorKernelTable::resampleLinearFloatMono },
    { "resampleLinearFloatStereo", Source::Float, 2, true, nullptr, nullptr,
      &VectorKernelTable::resampleLinearFloatStereo },
};

// Source data of one entry, kept in every format so one call helper serves all entries.
struct SourceData
{
    std::vector<int8_t> pcm8;
    std::vector<int16_t> pcm16;
    std::vector<float> pcmFloat;

    // Takes a count of samples, so callers multiply frames by channels. There is no padding: the
    // vectors end with the last sample asked for.
    SourceData(size_t samples, std::mt19937& rng)
    {
        std::uniform_int_distribution<int> d8(-128, 127), d16(-32768, 32767);
        std::uniform_real_distribution<float> df(-1.0f, 1.0f);
        for (size_t k = 0; k < samples; ++k) {
            pcm8.push_back(static_cast<int8_t>(d8(rng)));
            pcm16.push_back(static_cast<int16_t>(d16(rng)));
            pcmFloat.push_back(df(rng));
        }
    }

    // The index counts samples, not frames. Integer formats are divided by their negative full
    // scale, so -128 and -32768 both become -1; floats pass unchanged.
    double at(Source source, size_t k) const
    {
        switch (source) {
        case Source::Pcm8:
            return pcm8[k] / 128.0;
        case Source::Pcm16:
            return pcm16[k] / 32768.0;
        case Source::Float:
            return pcmFloat[k];
        }
        return 0.0;
    }
};

// Hides the three pointer types from the tests. The kernel moves *position forward, so each run
// needs its own variable.
void run(const VectorKernelTable& t, const ResampleEntry& e, float* out, int length, const SourceData& s,
         uint64_t* position, uint64_t step)
{
    switch (e.source) {
    case Source::Pcm8:
        (t.*e.pcm8)(out, length, s.pcm8.data(), position, &step);
        break;
    case Source::Pcm16:
        (t.*e.pcm16)(out, length, s.pcm16.data(), position, &step);
        break;
    case Source::Float:
        (t.*e.pcmFloat)(out, length, s.pcmFloat.data(), position, &step);
        break;
    }
}

// One frame in 32.32 fixed point, with the frame number in the upper half.
constexpr uint64_t kOne = uint64_t(1) << 32;

class ResampleKernelTest : public ::testing::TestWithParam<std::tuple<int, int>>
{
protected:
    const TableInfo& table() const { return allTables()[std::get<0>(GetParam())]; }
    const ResampleEntry& entry() const { return kEntries[std::get<1>(GetParam())]; }

    void SetUp() override
    {
        if (!table().available())
            GTEST_SKIP() << "processor lacks the " << table().name << " instruction set";
    }
};

// Each case is checked three ways: the final position, closeness to the scalar table, and
// closeness to the model.
TEST_P(ResampleKernelTest, MatchesModelAndAdvancesPosition)
{
    const ResampleEntry& e = entry();
    // Frame 0 is allowed as a start because these kernels look at the current frame and at most
    // the one after it, never back.
    const uint64_t starts[] = { 0, kOne / 3, 5 * kOne + 0xFFFFFFFFu, 17 * kOne + 0x80000000u };
    const uint64_t steps[] = { kOne, kOne / 2, kOne + kOne / 3, 3 * kOne + 0x12345678u, 7, 0 };
    const int lengths[] = { 0, 1, 2, 3, 4, 5, 7, 8, 13, 100 };
    std::mt19937 rng(11u + std::get<1>(GetParam()));

    for (uint64_t start : starts) {
        for (uint64_t step : steps) {
            for (int length : lengths) {
                SCOPED_TRACE(testing::Message() << "start " << start << " step " << step << " length " << length);
                // Frames up to the last integer position read, plus the one after it for interpolation.
                const uint64_t last = start + static_cast<uint64_t>(length) * step;
                // Counted from the position after the last output, which is generous: start 0,
                // step 1 and length 3 give 3 + 2 = 5 frames, though the last read is frame 3 at
                // most. Length 0 still yields a valid source.
                const size_t frames = static_cast<size_t>(last >> 32) + 2;
                const SourceData source(frames * e.channels, rng);
                // Outputs at every float offset from a vector boundary.
                Buffer out(static_cast<size_t>(length) * e.channels, 4 * static_cast<size_t>(length % 4));
                uint64_t position = start;

                run(*table().table, e, out.data(), length, source, &position, step);

                // The end position must be exact, fraction included, or consecutive blocks would
                // drift apart.
                EXPECT_EQ(position, last);
                EXPECT_TRUE(out.guardIntact());
                std::vector<float> scalar(out.size());
                uint64_t scalarPosition = start;
                run(Zevo::gVectorKernelsScalar, e, scalar.data(), length, source, &scalarPosition, step);
                // Vector and scalar results may differ by rounding here, hence a tolerance rather
                // than equality.
                for (size_t k = 0; k < scalar.size(); ++k)
                    ASSERT_NEAR(out[k], scalar[k], 2e-6) << "sample " << k << " differs from the scalar table";
                uint64_t p = start;
                for (int k = 0; k < length; ++k, p += step) {
                    // Nearest reads take the frame at or before the position and do not round:
                    // 17.5 reads frame 17. Changing this to rounding would need the frame after it
                    // as well.
                    const size_t n = static_cast<size_t>(p >> 32);
                    const double f = static_cast<uint32_t>(p) / 4294967296.0;
                    for (int c = 0; c < e.channels; ++c) {
                        const double a = source.at(e.source, n * e.channels + c);
                        const double b = e.linear ? source.at(e.source, (n + 1) * e.channels + c) : 0.0;
                        // Weights the two frames by distance: a = 0.5, b = -0.5 and f = 0.25 give
                        // 0.375 - 0.125 = 0.25.
                        const double want = e.linear ? a * (1.0 - f) + b * f : a;
                        ASSERT_NEAR(out[k * e.channels + c], want, 2e-6) << "frame " << k << " channel " << c;
                    }
                }
            }
        }
    }
}

// A step of exactly one frame from a whole position copies the source unchanged.
TEST_P(ResampleKernelTest, UnitStepReproducesSource)
{
    const ResampleEntry& e = entry();
    std::mt19937 rng(3);
    const int length = 11;
    // One frame more than is output, because a linear kernel may load the following frame even
    // when its weight is zero.
    const SourceData source((length + 1) * e.channels, rng);
    std::vector<float> out(length * e.channels);
    uint64_t position = 0;
    run(*table().table, e, out.data(), length, source, &position, kOne);
    // With a step of one frame the interleaved samples line up one to one, so k can run over all
    // channels at once. Equality is exact since the scaled integers fit a float.
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_EQ(out[k], static_cast<float>(source.at(e.source, k))) << "sample " << k;
    EXPECT_EQ(position, length * kOne);
}

// The AVX table's linear 16-bit mono kernel forms the same fraction as the SSE3 one (the lower 32 bits shifted
// right by one, over 2^31), so the two agree to the bit: a voice sounds the same on either processor. Starts
// just below a frame boundary and steps with lower bits that wrap inside a pass test the split of the position.
TEST(ResampleKernelAgreement, AvxLinearPcm16MonoGivesTheSse3Samples)
{
    // Checking AVX is enough for both kernels, as processors with AVX also have SSE3.
    if (!hasAVX())
        GTEST_SKIP() << "processor lacks the AVX instruction set";
    const uint64_t starts[] = { 0, 0xFFFFFFF0u, 3 * kOne + 0x7FFFFFFFu, 9 * kOne + 0xFFFFFFFFu };
    // Example of a carry: from 0xFFFFFFF0 a step of kOne + 0x00C49BA5 overflows the lower half, so
    // the next position is frame 2 with fraction 0x00C49B95. A kernel that adds the halves
    // separately and loses the carry would read frame 1.
    const uint64_t steps[] = { kOne, kOne + 0x00C49BA5u, kOne - 0x0123456u, kOne / 2 + 1, 2 * kOne + 0xFFFFFFFFu,
                               0xE0000001u, 5 * kOne + 0x9ABCDEF1u, 0 };
    std::mt19937 rng(23);
    for (uint64_t start : starts) {
        for (uint64_t step : steps) {
            // Starts at 8 and mixes multiples of 8 with lengths that leave a remainder; 1027 lets
            // an error that builds up over many passes show.
            for (int length : { 8, 9, 16, 23, 64, 1027 }) {
                SCOPED_TRACE(testing::Message() << "start " << start << " step " << step << " length " << length);
                const uint64_t last = start + static_cast<uint64_t>(length) * step;
                const SourceData source(static_cast<size_t>(last >> 32) + 2, rng);
                std::vector<float> avx(static_cast<size_t>(length)), sse3(static_cast<size_t>(length));
                uint64_t avxPosition = start, sse3Position = start;
                Zevo::gVectorKernelsAVX.resampleLinearPcm16Mono(avx.data(), length, source.pcm16.data(), &avxPosition,
                                                                &step);
                Zevo::gVectorKernelsSSE3.resampleLinearPcm16Mono(sse3.data(), length, source.pcm16.data(),
                                                                 &sse3Position, &step);
                EXPECT_EQ(avxPosition, sse3Position);
                // Comparing bytes is stricter than ==, which would accept 0 and -0 as equal.
                for (int k = 0; k < length; ++k)
                    ASSERT_EQ(0, std::memcmp(&avx[k], &sse3[k], sizeof(float)))
                        << "frame " << k << ": " << avx[k] << " against " << sse3[k];
            }
        }
    }
}

// Three tables times the eight entries; the literal 3 has to follow the number of tables in
// allTables().
INSTANTIATE_TEST_SUITE_P(AllTables, ResampleKernelTest,
                         testing::Combine(testing::Range(0, 3), testing::Range(0, static_cast<int>(std::size(kEntries)))),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(allTables()[std::get<0>(info.param)].name) + "_"
                                 + kEntries[std::get<1>(info.param)].name;
                         });

} // namespace
