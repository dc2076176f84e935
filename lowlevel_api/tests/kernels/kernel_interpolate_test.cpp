// Cubic and spline kernels of 16-bit and float sources in all three interpolation tables: equal to the scalar
// reference bit for bit and to a double-precision model of the formulas, for misaligned sources and outputs, odd frame
// counts, and with trap values in every sample they must not read.

#include "kernel_test_support.h"

#include <iterator>
#include <tuple>

using namespace ZevoKernelTest;
using Zevo::InterpolationKernelTable;

namespace {

// One row describes a kernel well enough for a single test body to drive it in any table. The
// member pointers name a field, not a function, so the same row works with the scalar, SSE3 and
// AVX tables.
struct InterpolationEntry
{
    const char* name;
    int channels;
    bool spline;
    // The null pointer also carries the source format: Source and run treat a row as float exactly
    // when pcmFloat is set, so a new row must fill one of the two and leave the other null.
    Zevo::ResamplePcm16Kernel InterpolationKernelTable::*pcm16; // one of the two is set
    Zevo::ResampleFloatKernel InterpolationKernelTable::*pcmFloat;
};

// The position in this list is the second test parameter and also feeds the random seed, so
// inserting a row in the middle changes the data that the later rows are tested with.
const InterpolationEntry kEntries[] = {
    { "cubicPcm16Mono", 1, false, &InterpolationKernelTable::cubicPcm16Mono, nullptr },
    { "cubicPcm16Stereo", 2, false, &InterpolationKernelTable::cubicPcm16Stereo, nullptr },
    { "splinePcm16Mono", 1, true, &InterpolationKernelTable::splinePcm16Mono, nullptr },
    { "splinePcm16Stereo", 2, true, &InterpolationKernelTable::splinePcm16Stereo, nullptr },
    { "cubicFloatMono", 1, false, nullptr, &InterpolationKernelTable::cubicFloatMono },
    { "cubicFloatStereo", 2, false, nullptr, &InterpolationKernelTable::cubicFloatStereo },
    { "splineFloatMono", 1, true, nullptr, &InterpolationKernelTable::splineFloatMono },
    { "splineFloatStereo", 2, true, nullptr, &InterpolationKernelTable::splineFloatStereo },
};

// The order has to match that of allTables(), because the fixture picks the name and processor
// check from that list and the kernels from this one with the same index.
const InterpolationKernelTable* const kTables[] = { &Zevo::gInterpolationKernelsScalar,
                                                     &Zevo::gInterpolationKernelsSSE3,
                                                     &Zevo::gInterpolationKernelsAVX };

// One whole frame in 32.32 fixed point: the upper 32 bits count frames and the lower 32 hold the
// fraction, so kOne + kOne / 2 means frame 1.5.
constexpr uint64_t kOne = uint64_t(1) << 32;
constexpr int16_t kTrap = 32767;
// Real float samples lie within -1 to 1, so a trap that enters a sum with any ordinary weight
// swamps the result.
constexpr float kFloatTrap = 1.0e30f;

double cubicModel(const double* s, double t)
{
    const double m1 = s[0], p0 = s[1], p1 = s[2], p2 = s[3];
    return p0 + 0.5 * t * (p1 - m1) + t * t * (m1 - 2.5 * p0 + 2.0 * p1 - 0.5 * p2)
        + t * t * t * (1.5 * (p0 - p1) + 0.5 * (p2 - m1));
}

// Fifth-order polynomial over six frames, for the stretch between s[2] and s[3]. The coefficients
// add up so that t = 1 yields exactly the weights of p1. On the ramp -2, -1, 0, 1, 2, 3 c1 becomes
// 1 and c2 to c5 become 0, so the result is t itself, which is a quick check after editing a
// coefficient.
double splineModel(const double* s, double t)
{
    const double m2 = s[0], m1 = s[1], p0 = s[2], p1 = s[3], p2 = s[4], p3 = s[5];
    const double c1 = (2.0 * (m2 - p2) + 16.0 * (p1 - m1)) / 24.0;
    const double c2 = (16.0 * (p1 + m1) - m2 - 30.0 * p0 - p2) / 24.0;
    const double c3 = (66.0 * p1 - 70.0 * p0 - 33.0 * p2 + 39.0 * m1 + 7.0 * p3 - 9.0 * m2) / 24.0;
    const double c4 = (126.0 * p0 - 124.0 * p1 + 61.0 * p2 - 64.0 * m1 - 12.0 * p3 + 13.0 * m2) / 24.0;
    const double c5 = (25.0 * (m1 - p2) + 50.0 * (p1 - p0) + 5.0 * (p3 - m2)) / 24.0;
    // Nested evaluation from the highest power down; at t = 0 everything but p0 drops out.
    return p0 + t * (c1 + t * (c2 + t * (c3 + t * (c4 + t * c5))));
}

// Source samples, in both formats: `lead` trap samples (which also shift the data off any vector boundary),
// then the frames from two before the first covered frame to three after the last one. Only frames -1 to 2
// (cubic) or -2 to 3 (spline) around each position hold data; the rest are traps. The vectors end at the last
// readable sample.
struct Source
{
    std::vector<int16_t> samples;
    std::vector<float> floats;
    // Counts samples, not frames, and applies to both vectors, which are laid out alike.
    size_t base; // sample index of frame 0 as the kernel sees it
    bool isFloat;

    // The start must be at frame 2 or later, since a spline window reaches two frames back and the
    // frame numbers are unsigned. Both formats are filled whatever the entry needs, so the random
    // sequence advances in the same way for each.
    Source(const InterpolationEntry& e, uint64_t start, uint64_t step, int length, size_t lead, std::mt19937& rng)
        : isFloat(e.pcmFloat != nullptr)
    {
        const size_t first = static_cast<size_t>(start >> 32);
        // Frame under the last output, not under the end position: start 2, step one half and
        // length 5 give 2 + 4 * 0.5 = 4. Length 0 is handled apart because length - 1 would turn
        // into a huge unsigned number.
        const size_t last = length ? static_cast<size_t>((start + static_cast<uint64_t>(length - 1) * step) >> 32)
                                   : first;
        const size_t frames = last + 4; // frames 0 .. last + 3, frame 0 at least two before the first
        // The lead is in samples, so an odd lead moves stereo data by half a frame. The two extra
        // frames keep trap values in front of frame 0 even when the window starts there.
        base = lead + 2 * e.channels;
        samples.assign(base + frames * e.channels, kTrap);
        floats.assign(samples.size(), kFloatTrap);
        std::uniform_int_distribution<int> d16(-32768, 32767);
        std::uniform_real_distribution<float> df(-1.0f, 1.0f);
        // The whole stretch from lo to hi gets data. That leaves no unread gap to trap in between,
        // as the largest step used is a little over 3 frames while even the cubic window spans 4.
        const size_t lo = first - (e.spline ? 2 : 1), hi = last + (e.spline ? 3 : 2);
        for (size_t f = lo; f <= hi; ++f) {
            for (int c = 0; c < e.channels; ++c) {
                samples[base + f * e.channels + c] = static_cast<int16_t>(d16(rng));
                floats[base + f * e.channels + c] = df(rng);
            }
        }
        // Cuts the cubic source back by the one trailing trap frame, last + 3; the spline source
        // already ends there and keeps its size. After this the traps stand only in front of the
        // data, and overreads at the end are left to the sanitizer.
        samples.resize(base + (last + (e.spline ? 4 : 3)) * e.channels);
        floats.resize(samples.size());
        // Nothing past the end: a read there is an error under the address sanitizer.
        samples.shrink_to_fit();
        floats.shrink_to_fit();
    }

    const int16_t* frames() const { return samples.data() + base; }
    const float* floatFrames() const { return floats.data() + base; }
    // Gives the model the value the kernel should see, scaled to -1 to 1. Dividing by 32768 is
    // exact in double: -32768 becomes -1 and 16384 becomes 0.5.
    double at(size_t frame, int channels, int c) const
    {
        const size_t k = frame * channels + c;
        return isFloat ? floatFrames()[k] : frames()[k] / 32768.0;
    }

    // The table is a parameter so that the tested kernel and the scalar one can read the very same
    // source. The kernel advances *position, so each call needs its own copy; step is passed by
    // the address of the local parameter.
    void run(const InterpolationKernelTable& t, const InterpolationEntry& e, float* out, int length,
             uint64_t* position, uint64_t step) const
    {
        if (e.pcmFloat)
            (t.*e.pcmFloat)(out, length, floatFrames(), position, &step);
        else
            (t.*e.pcm16)(out, length, frames(), position, &step);
    }
};

// The parameter pair is table index, then entry index.
class InterpolationKernelTest : public ::testing::TestWithParam<std::tuple<int, int>>
{
protected:
    const TableInfo& info() const { return allTables()[std::get<0>(GetParam())]; }
    const InterpolationKernelTable& table() const { return *kTables[std::get<0>(GetParam())]; }
    const InterpolationEntry& entry() const { return kEntries[std::get<1>(GetParam())]; }

    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, which matters because executing an
        // unsupported instruction would end the whole test program.
        if (!info().available())
            GTEST_SKIP() << "processor lacks the " << info().name << " instruction set";
    }
};

// Works in two stages: the output must equal the scalar kernel's output exactly, then come close
// to the double-precision model. The first catches a vector path that rounds differently, the
// second an error that all tables share.
TEST_P(InterpolationKernelTest, MatchesScalarAndModel)
{
    const InterpolationEntry& e = entry();
    // Starts leave room for the frames before the first position.
    const uint64_t starts[] = { 2 * kOne, 2 * kOne + kOne / 3, 5 * kOne + 0xFFFFFFFFu, 17 * kOne + 0x80000001u };
    // Step 7 is a tiny fraction of a frame, so most runs stay inside one window, but from a start
    // fraction of 0xFFFFFFFF the second output already crosses into the next frame. Step 0 reads
    // the same position again and again.
    const uint64_t steps[] = { kOne, kOne / 2, kOne + kOne / 3, 3 * kOne + 0x12345678u, 0xF5C28F5Cu, 7, 0 };
    // Values on and around 4, 8 and 16 exercise the frames left over after whole vectors, and 0
    // checks that nothing is written or advanced.
    const int lengths[] = { 0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 100 };
    const size_t offsets[] = { 0, 4, 8, 12 };
    // The seed depends on the entry and not on the table, so all three tables are tested on the
    // same data.
    std::mt19937 rng(29u + std::get<1>(GetParam()));

    for (uint64_t start : starts) {
        for (uint64_t step : steps) {
            for (int length : lengths) {
                // Spreads the alignments over the cases without another loop, yet repeatably. The
                // offset is in bytes: start 2 * kOne, step 7 and length 5 give 7 ^ 5 = 2, hence 8
                // bytes, or two floats.
                const size_t offset = offsets[(start ^ step ^ static_cast<uint64_t>(length)) % 4];
                const size_t lead = 1 + (static_cast<size_t>(length) % 3);
                SCOPED_TRACE(testing::Message() << "start " << start << " step " << step << " length " << length
                                                << " output offset " << offset << " lead " << lead);
                const Source source(e, start, step, length, lead, rng);
                Buffer out(static_cast<size_t>(length) * e.channels, offset);
                uint64_t position = start;

                source.run(table(), e, out.data(), length, &position, step);

                // The kernel must leave the position at the next unread output, so that a
                // following call can continue from it; four outputs at half a frame move it by two
                // frames.
                EXPECT_EQ(position, start + static_cast<uint64_t>(length) * step);
                EXPECT_TRUE(out.guardIntact());
                std::vector<float> scalar(out.size());
                uint64_t scalarPosition = start;
                // For the scalar table this compares the kernel with itself at another output
                // alignment, so there the model below is the real test.
                source.run(Zevo::gInterpolationKernelsScalar, e, scalar.data(), length, &scalarPosition, step);
                for (size_t k = 0; k < scalar.size(); ++k)
                    ASSERT_EQ(out[k], scalar[k]) << "sample " << k << " differs from the scalar reference";
                uint64_t p = start;
                for (int k = 0; k < length; ++k, p += step) {
                    const size_t n = static_cast<size_t>(p >> 32);
                    // The cast drops the frame number and keeps the lower 32 bits; 0x80000001
                    // becomes a fraction just above one half.
                    const double t = static_cast<uint32_t>(p) / 4294967296.0;
                    for (int c = 0; c < e.channels; ++c) {
                        double window[6];
                        const int points = e.spline ? 6 : 4;
                        // Puts the frame at the current position into window[2] for the spline and
                        // window[1] for the cubic, where the models expect p0.
                        const size_t from = n - (e.spline ? 2 : 1);
                        for (int j = 0; j < points; ++j)
                            window[j] = source.at(from + j, e.channels, c);
                        const double want = e.spline ? splineModel(window, t) : cubicModel(window, t);
                        // The tolerance covers the kernels' single-precision arithmetic, while the
                        // model works in double.
                        ASSERT_NEAR(out[k * e.channels + c], want, 1e-5) << "frame " << k << " channel " << c;
                    }
                }
            }
        }
    }
}

// At whole positions both formulas return the frame itself.
TEST_P(InterpolationKernelTest, WholePositionsReproduceSource)
{
    const InterpolationEntry& e = entry();
    std::mt19937 rng(5);
    // Not a multiple of 4, 8 or 16, so vector code also has leftover frames to handle.
    const int length = 19;
    const Source source(e, 2 * kOne, kOne, length, 1, rng);
    std::vector<float> out(static_cast<size_t>(length) * e.channels);
    uint64_t position = 2 * kOne;
    source.run(table(), e, out.data(), length, &position, kOne);
    // Exact equality is right here: with a zero fraction only p0 remains, and a 16-bit sample over
    // 32768 fits a float without rounding. Output k belongs to frame k + 2 because the position
    // started at 2.
    for (int k = 0; k < length; ++k) {
        for (int c = 0; c < e.channels; ++c)
            EXPECT_EQ(out[static_cast<size_t>(k) * e.channels + c],
                      static_cast<float>(source.at(static_cast<size_t>(k) + 2, e.channels, c)))
                << "frame " << k << " channel " << c;
    }
}

// Range excludes its upper end, so this makes 3 tables times 8 entries. A new table means raising
// the 3 as well as extending kTables.
INSTANTIATE_TEST_SUITE_P(AllTables, InterpolationKernelTest,
                         testing::Combine(testing::Range(0, 3), testing::Range(0, static_cast<int>(std::size(kEntries)))),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, which limits what the name fields may hold.
                             return std::string(allTables()[std::get<0>(info.param)].name) + "_"
                                 + kEntries[std::get<1>(info.param)].name;
                         });

// The interpolation kernels follow the kernel table chosen for the processor.
TEST(InterpolationKernelChoice, FollowsTheKernelTable)
{
    EXPECT_EQ(Zevo::interpolationKernelsFor(&Zevo::gVectorKernelsAVX), &Zevo::gInterpolationKernelsAVX);
    EXPECT_EQ(Zevo::interpolationKernelsFor(&Zevo::gVectorKernelsSSE3), &Zevo::gInterpolationKernelsSSE3);
    EXPECT_EQ(Zevo::interpolationKernelsFor(&Zevo::gVectorKernelsScalar), &Zevo::gInterpolationKernelsScalar);
    const Zevo::VectorKernelTable* chosen = Zevo::chooseVectorKernels(Zevo::readProcessorFeatures());
    // The active table is compared by content rather than by address, so it may be a separate copy
    // of the chosen one.
    EXPECT_EQ(std::memcmp(&Zevo::gInterpolationKernels, Zevo::interpolationKernelsFor(chosen),
                          sizeof(InterpolationKernelTable)),
              0);
}

} // namespace
