// Matrix mixing kernels (entries 1 to 15) of all three tables against a plain model of the matrix product and
// against the scalar table.

#include "kernel_test_support.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

using namespace ZevoKernelTest;
using Zevo::MixKernel;
using Zevo::VectorKernelTable;

namespace {

// Distance between matrix rows, fixed whatever the channel counts: the gain from input i to output
// o is at o * kRow + i, so output 1 from input 0 is element 32 even for a 2 by 2 mix.
constexpr int kRow = 32;

// Which matrix elements an entry reads and which output channels it writes.
enum class Shape
{
    FromChannel0, // every output from input channel 0
    Diagonal,
    Full,
    FirstRow, // output 0 only; the others are left alone, or zeroed on replace
    FirstTwoRows,
};

// The shape drives both the test matrix and the model, so a wrong shape here makes a correct
// kernel fail.
struct MixEntry
{
    const char* name;
    MixKernel VectorKernelTable::*kernel;
    int ins;
    int outs;
    Shape shape;
};

// The general kernel mixMatrix appears with several sizes, since it takes its channel counts from
// the call; 1 by 1 and 32 by 32 are the extremes, the latter filling the matrix rows completely.
const MixEntry kMixEntries[] = {
    { "mix1To1", &VectorKernelTable::mix1To1, 1, 1, Shape::FromChannel0 },
    { "mix1To2", &VectorKernelTable::mix1To2, 1, 2, Shape::FromChannel0 },
    { "mix2To2Diagonal", &VectorKernelTable::mix2To2Diagonal, 2, 2, Shape::Diagonal },
    { "mix2To2", &VectorKernelTable::mix2To2, 2, 2, Shape::Full },
    { "mix1To6", &VectorKernelTable::mix1To6, 1, 6, Shape::FromChannel0 },
    { "mix2To6", &VectorKernelTable::mix2To6, 2, 6, Shape::Full },
    { "mix6To6Diagonal", &VectorKernelTable::mix6To6Diagonal, 6, 6, Shape::Diagonal },
    { "mix6To6FirstRow", &VectorKernelTable::mix6To6FirstRow, 6, 6, Shape::FirstRow },
    { "mix6To6FirstTwoRows", &VectorKernelTable::mix6To6FirstTwoRows, 6, 6, Shape::FirstTwoRows },
    { "mix6To6", &VectorKernelTable::mix6To6, 6, 6, Shape::Full },
    { "mix1To8", &VectorKernelTable::mix1To8, 1, 8, Shape::FromChannel0 },
    { "mix2To8", &VectorKernelTable::mix2To8, 2, 8, Shape::Full },
    { "mix8To8Diagonal", &VectorKernelTable::mix8To8Diagonal, 8, 8, Shape::Diagonal },
    { "mix8To8", &VectorKernelTable::mix8To8, 8, 8, Shape::Full },
    { "mixMatrix3To4", &VectorKernelTable::mixMatrix, 3, 4, Shape::Full },
    { "mixMatrix6To2", &VectorKernelTable::mixMatrix, 6, 2, Shape::Full },
    { "mixMatrix1To1", &VectorKernelTable::mixMatrix, 1, 1, Shape::Full },
    { "mixMatrix12To5", &VectorKernelTable::mixMatrix, 12, 5, Shape::Full },
    { "mixMatrix32To32", &VectorKernelTable::mixMatrix, 32, 32, Shape::Full },
};

// Tells for one matrix cell whether the kernel may use it. For mix6To6FirstRow the cell of output
// 0 and input 5 counts, while output 1 and input 0 does not.
bool readsElement(const MixEntry& e, int o, int i)
{
    // makeMatrix asks about the full 32 by 32 grid, so cells beyond the entry's own channels must
    // count as unread too.
    if (o >= e.outs || i >= e.ins)
        return false;
    switch (e.shape) {
    case Shape::FromChannel0:
        return i == 0;
    case Shape::Diagonal:
        return o == i;
    case Shape::Full:
        return true;
    case Shape::FirstRow:
        return o == 0;
    case Shape::FirstTwoRows:
        return o < 2;
    }
    return false;
}

// A false result does not mean the channel is untouched in both modes: when replacing, the model
// expects zero there.
bool writesChannel(const MixEntry& e, int o)
{
    if (e.shape == Shape::FirstRow)
        return o == 0;
    if (e.shape == Shape::FirstTwoRows)
        return o < 2;
    return true;
}

// Elements an entry reads get gains of a sensible size; the others get a large value that shows up in the
// result if a kernel reads them. A diagonal kernel's caller guarantees zeros off the diagonal.
std::vector<float> makeMatrix(const MixEntry& e, std::mt19937& rng)
{
    // Magnitudes of at least 0.05 make a forgotten product visible, and they are far above the
    // 2e-5 limit of the front pair shortcut, so the 2 to 6 and 2 to 8 kernels mix in full with
    // these matrices.
    std::uniform_real_distribution<float> gain(0.05f, 1.0f);
    std::bernoulli_distribution negative(0.5);
    // Full size even for a 1 to 1 mix, because rows are always kRow apart.
    std::vector<float> m(kRow * kRow);
    for (int o = 0; o < kRow; ++o) {
        for (int i = 0; i < kRow; ++i) {
            float& v = m[o * kRow + i];
            if (readsElement(e, o, i))
                v = negative(rng) ? -gain(rng) : gain(rng);
            else
                v = e.shape == Shape::Diagonal ? 0.0f : 500.0f;
        }
    }
    return m;
}

// The scale exists for cancelling sums: products of 0.9 and -0.9 give a value of 0 but a scale of
// 1.8, and the rounding error to allow for follows the 1.8.
struct Expected
{
    double value;
    double scale; // sum of magnitudes that went into the value
};

// Computes the expected block from the output as it was before the kernel ran, so callers must
// copy it first. Samples are interleaved: frame 1, input 1 of a two-channel source is input[3].
std::vector<Expected> model(const MixEntry& e, const float* input, const float* oldOutput, unsigned int length,
                            const float* m, int replace)
{
    std::vector<Expected> result(static_cast<size_t>(length) * e.outs);
    for (unsigned int k = 0; k < length; ++k) {
        for (int o = 0; o < e.outs; ++o) {
            const float old = oldOutput[k * e.outs + o];
            // Mixing starts from the old sample and replacing from zero. A channel the entry does
            // not write keeps just this starting value.
            Expected x = { replace ? 0.0 : old, replace ? 0.0 : std::fabs(old) };
            if (writesChannel(e, o)) {
                for (int i = 0; i < e.ins; ++i) {
                    if (readsElement(e, o, i)) {
                        // Widening one factor first makes the product exact, as two floats
                        // multiplied always fit a double.
                        const double p = static_cast<double>(m[o * kRow + i]) * input[k * e.ins + i];
                        x.value += p;
                        x.scale += std::fabs(p);
                    }
                }
            }
            result[k * e.outs + o] = x;
        }
    }
    return result;
}

// Covers an empty block, lengths around the vector sizes 4, 8 and 16, and one long run.
const unsigned int kLengths[] = { 0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 1024 };

using MixParam = std::tuple<int, int>; // table, entry

class MixKernelTest : public ::testing::TestWithParam<MixParam>
{
protected:
    const TableInfo& table() const { return allTables()[std::get<0>(GetParam())]; }
    const MixEntry& entry() const { return kMixEntries[std::get<1>(GetParam())]; }
    // Joins the two parameters: the table gives the object and the entry the field in it.
    MixKernel kernel() const { return table().table->*entry().kernel; }

    void SetUp() override
    {
        if (!table().available())
            GTEST_SKIP() << "processor lacks the " << table().name << " instruction set";
        // A fatal failure in SetUp keeps the test body from running, so a null kernel is reported
        // rather than called.
        ASSERT_NE(kernel(), nullptr);
    }

    // Runs the kernel once on buffers at the given byte offsets and checks it against the model and, for the
    // vector tables, against the scalar table on the same data.
    void checkOnce(unsigned int length, int replace, size_t inOffset, size_t outOffset, std::mt19937& rng)
    {
        const MixEntry& e = entry();
        // The ASSERT checks below leave only this function, so the caller's loops carry on and one
        // run can report several failing cases; the trace tells them apart.
        SCOPED_TRACE(testing::Message() << "length " << length << " replace " << replace << " offsets " << inOffset
                                        << "/" << outOffset);
        const std::vector<float> m = makeMatrix(e, rng);
        Buffer in(static_cast<size_t>(length) * e.ins, inOffset);
        Buffer out(static_cast<size_t>(length) * e.outs, outOffset);
        fillRandom(in.data(), in.size(), rng);
        // Random old output matters in both modes: mixing must add to it, and replacing must leave
        // no trace of it.
        fillRandom(out.data(), out.size(), rng);
        // Taken before the kernel overwrites the block; both the model and the scalar run start
        // from it.
        const std::vector<float> old(out.data(), out.data() + out.size());

        kernel()(in.data(), out.data(), length, m.data(), e.ins, e.outs, replace);

        const std::vector<Expected> expected = model(e, in.data(), old.data(), length, m.data(), replace);
        for (size_t k = 0; k < out.size(); ++k) {
            ASSERT_TRUE(nearlyEqual(out[k], static_cast<float>(expected[k].value), static_cast<float>(expected[k].scale)))
                << "sample " << k << ": " << out[k] << " vs " << expected[k].value;
        }
        EXPECT_TRUE(out.guardIntact()) << "wrote past the block";

        // Both results may differ from the model in opposite directions, so the vector output is
        // also held directly against the scalar one. The reference block starts from the same old
        // samples, without which mix mode could not agree.
        if (table().table != &Zevo::gVectorKernelsScalar) {
            Buffer ref(out.size(), 0);
            std::copy(old.begin(), old.end(), ref.data());
            (Zevo::gVectorKernelsScalar.*e.kernel)(in.data(), ref.data(), length, m.data(), e.ins, e.outs, replace);
            for (size_t k = 0; k < out.size(); ++k) {
                ASSERT_TRUE(nearlyEqual(out[k], ref[k], static_cast<float>(expected[k].scale)))
                    << "sample " << k << " differs from the scalar table: " << out[k] << " vs " << ref[k];
            }
        }
    }
};

TEST_P(MixKernelTest, MatchesModelForEveryLengthAndMode)
{
    std::mt19937 rng(1234u + std::get<1>(GetParam()));
    // The vector tables are called with 16-byte aligned buffers (32-byte aligned and not); the scalar table
    // also with buffers that are only float aligned.
    const bool scalar = table().table == &Zevo::gVectorKernelsScalar;
    // Pairs of byte offsets for input and output, chosen separately so that a kernel cannot rely
    // on both having the same alignment.
    const std::vector<std::pair<size_t, size_t>> offsets = scalar
        ? std::vector<std::pair<size_t, size_t>> { { 0, 0 }, { 4, 0 }, { 0, 12 }, { 8, 4 } }
        : std::vector<std::pair<size_t, size_t>> { { 0, 0 }, { 16, 0 }, { 0, 16 }, { 16, 48 } };
    for (unsigned int length : kLengths) {
        for (int replace : { 0, 1 }) {
            for (const auto& offset : offsets)
                checkOnce(length, replace, offset.first, offset.second, rng);
        }
    }
}

// Checks that a kernel carries nothing from frame to frame: 7 frames in one call must match 4 and
// then 3.
TEST_P(MixKernelTest, SplitBlockGivesSameResult)
{
    const MixEntry& e = entry();
    std::mt19937 rng(99u + std::get<1>(GetParam()));
    const std::vector<float> m = makeMatrix(e, rng);
    for (int replace : { 0, 1 }) {
        Buffer in(7u * e.ins, 0);
        Buffer whole(7u * e.outs, 0);
        Buffer split(7u * e.outs, 0);
        fillRandom(in.data(), in.size(), rng);
        fillRandom(whole.data(), whole.size(), rng);
        // In mix mode the results depend on the old output, so both blocks must start equal.
        std::copy(whole.data(), whole.data() + whole.size(), split.data());

        kernel()(in.data(), whole.data(), 7, m.data(), e.ins, e.outs, replace);
        kernel()(in.data(), split.data(), 4, m.data(), e.ins, e.outs, replace);
        // Splitting after 4 frames keeps the second call 16-byte aligned for any channel count,
        // since 4 floats are 16 bytes. For mix2To6 it starts 8 floats into the input and 24 into
        // the output.
        kernel()(in.data() + 4 * e.ins, split.data() + 4 * e.outs, 3, m.data(), e.ins, e.outs, replace);
        for (size_t k = 0; k < whole.size(); ++k)
            EXPECT_TRUE(nearlyEqual(whole[k], split[k], 8.0f)) << "replace " << replace << " sample " << k;
    }
}

// Distinct entry names are needed even where the kernel is the same, as with mixMatrix, because
// test names may not repeat.
std::string mixParamName(const testing::TestParamInfo<MixParam>& info)
{
    return std::string(allTables()[std::get<0>(info.param)].name) + "_" + kMixEntries[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(AllTables, MixKernelTest,
                         testing::Combine(testing::Range(0, 3),
                                          testing::Range(0, static_cast<int>(std::size(kMixEntries)))),
                         mixParamName);

// 2 -> 6 and 2 -> 8 with only the front pair above 2e-5 mix as a stereo pair; anything larger off that pair
// makes them mix in full. The AVX 2 -> 8 kernel always mixes in full.
TEST(MixFrontPair, ShortcutDropsTinyGainsAndKeepsOtherChannels)
{
    struct Case
    {
        MixKernel VectorKernelTable::*kernel;
        int outs;
    };
    const Case cases[] = { { &VectorKernelTable::mix2To6, 6 }, { &VectorKernelTable::mix2To8, 8 } };
    const unsigned int length = 11;

    for (const TableInfo& t : allTables()) {
        // One test walks all tables here, so an unsupported one is passed over; GTEST_SKIP would
        // also drop the tables after it.
        if (!t.available())
            continue;
        for (const Case& c : cases) {
            const bool fullAlways = t.table == &Zevo::gVectorKernelsAVX && c.outs == 8;
            // One gain on either side of the 2e-5 limit, so both the shortcut and the full mix are
            // reached.
            for (float cross : { 1e-5f, 3e-5f }) {
                for (int replace : { 0, 1 }) {
                    SCOPED_TRACE(testing::Message() << t.name << " outs " << c.outs << " cross " << cross
                                                    << " replace " << replace);
                    std::vector<float> m(kRow * kRow, 0.0f);
                    for (int o = 0; o < c.outs; ++o) {
                        m[o * kRow] = cross;
                        m[o * kRow + 1] = cross;
                    }
                    // The loop filled both columns with the cross gain; these two cells, 0 and 33,
                    // then form the front pair: left to left and right to right at full gain.
                    m[0] = 1.0f;
                    m[kRow + 1] = 1.0f;
                    std::mt19937 rng(7);
                    // Inputs of one sign and at least 0.5, so every dropped product is visible.
                    std::vector<float> in(2 * length);
                    fillRandom(in.data(), in.size(), rng, 0.5f, 1.0f);
                    // A known old value of 0.25 shows whether the channels outside the pair are
                    // kept when mixing and cleared when replacing.
                    std::vector<float> out(c.outs * length, 0.25f);

                    (t.table->*c.kernel)(in.data(), out.data(), length, m.data(), 2, c.outs, replace);

                    const bool shortcut = cross < 2e-5f && !fullAlways;
                    const float base = replace ? 0.0f : 0.25f;
                    for (unsigned int k = 0; k < length; ++k) {
                        const float x0 = in[2 * k], x1 = in[2 * k + 1];
                        for (int o = 0; o < c.outs; ++o) {
                            float want = base + m[o * kRow] * x0 + m[o * kRow + 1] * x1;
                            // With the shortcut the front outputs gain exactly their own input and
                            // the others gain nothing, so in mix mode those stay at 0.25.
                            if (shortcut)
                                want = base + (o == 0 ? x0 : o == 1 ? x1 : 0.0f);
                            // The tolerance must stay below what the shortcut drops. The smallest
                            // such amount is on a front channel, 1e-5 * 0.5 = 5e-6, five times the
                            // 1e-6 allowed.
                            ASSERT_NEAR(out[k * c.outs + o], want, 1e-6f) << "frame " << k << " channel " << o;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
