// Interleave and deinterleave kernels (entries 37 and 38) of all three tables, with the channel-count
// conversions of the default speaker routing.

#include "kernel_test_support.h"

#include <map>
#include <utility>

using namespace ZevoKernelTest;

namespace {

// One output channel of a conversion: (input channel, gain) terms.
using Row = std::vector<std::pair<int, float>>;
using Conversion = std::vector<Row>;

// Conversions written out by hand from the speaker routing: every pair of 1, 2, 4, 6 and 8 channels, and a few
// others that exercise the channel masks, the LFE rule of the mono fold and the stereo fold of many inputs.
const std::map<std::pair<int, int>, Conversion>& conversions()
{
    // Built by the lambda on the first call and kept, so later calls return a reference to the
    // same map. The key is (input channels, output channels), and the value has one row per
    // output.
    static const std::map<std::pair<int, int>, Conversion> table = [] {
        std::map<std::pair<int, int>, Conversion> t;
        // Each output takes its own input at unity gain.
        auto identity = [](int n) {
            Conversion c(n);
            for (int i = 0; i < n; ++i)
                c[i] = { { i, 1.0f } };
            return c;
        };
        for (int n : { 1, 2, 4, 6, 8 })
            t[{ n, n }] = identity(n);
        for (int out : { 2, 4, 6, 8 }) {
            // Both start with one empty row per output, and only the first two are filled. The
            // remaining rows stay empty, which means those outputs must be silent.
            Conversion fromMono(out), fromStereo(out);
            fromMono[0] = { { 0, 0.7071f } };
            fromMono[1] = { { 0, 0.7071f } };
            fromStereo[0] = { { 0, 1.0f } };
            fromStereo[1] = { { 1, 1.0f } };
            t[{ 1, out }] = fromMono;
            t[{ 2, out }] = fromStereo;
        }
        // A mono fold weights its inputs equally; here the gain is 1/sqrt(2), and for four inputs
        // below it is 1/sqrt(4) = 0.5.
        t[{ 2, 1 }] = { { { 0, 0.70710677f }, { 1, 0.70710677f } } };
        t[{ 4, 1 }] = { { { 0, 0.5f }, { 1, 0.5f }, { 2, 0.5f }, { 3, 0.5f } } };
        t[{ 4, 2 }] = { { { 0, 1.0f }, { 2, 0.7071f } }, { { 1, 1.0f }, { 3, 0.7071f } } };
        // Outputs 2 and 3 have empty rows and expect silence. Input 0 is shared between outputs 0
        // and 4, and the squares of its gains, 0.9616 and 0.2746, add up to about 1, so its power
        // is kept.
        t[{ 4, 6 }] = { { { 0, 0.9616f } },
                        { { 1, 0.9616f } },
                        {},
                        {},
                        { { 0, 0.2746f }, { 2, 0.9603f }, { 3, 0.4226f } },
                        { { 1, 0.2746f }, { 2, 0.4226f }, { 3, 0.9603f } } };
        t[{ 4, 8 }] = { { { 0, 0.9391f } },
                        { { 1, 0.9391f } },
                        {},
                        {},
                        { { 0, 0.3437f }, { 2, 0.3437f } },
                        { { 1, 0.3437f }, { 3, 0.3437f } },
                        { { 2, 0.9391f } },
                        { { 3, 0.9391f } } };
        // 1/sqrt(5): the mono fold of six channels leaves out input 3, so five terms contribute.
        const float m6 = 0.4472136f;
        t[{ 6, 1 }] = { { { 0, m6 }, { 1, m6 }, { 2, m6 }, { 4, m6 }, { 5, m6 } } };
        t[{ 6, 2 }] = { { { 0, 1.0f }, { 2, 0.7071f }, { 4, 0.7071f } }, { { 1, 1.0f }, { 2, 0.7071f }, { 5, 0.7071f } } };
        // Input 2 goes to both front outputs, input 3 to none, and inputs 4 and 5 move down to
        // outputs 2 and 3.
        t[{ 6, 4 }] = { { { 0, 1.0f }, { 2, 0.7071f } }, { { 1, 1.0f }, { 2, 0.7071f } }, { { 4, 1.0f } }, { { 5, 1.0f } } };
        // Inputs 4 and 5 each feed two outputs, with 0.8828 and 0.4697, whose squares again add up
        // to about 1.
        t[{ 6, 8 }] = { { { 0, 1.0f } },         { { 1, 1.0f } },         { { 2, 1.0f } },         { { 3, 1.0f } },
                        { { 4, 0.8828f } },      { { 5, 0.8828f } },      { { 4, 0.4697f } },      { { 5, 0.4697f } } };
        // 1/sqrt(7), for the seven inputs left when input 3 is dropped from eight.
        const float m8 = 0.37796447f;
        t[{ 8, 1 }] = { { { 0, m8 }, { 1, m8 }, { 2, m8 }, { 4, m8 }, { 5, m8 }, { 6, m8 }, { 7, m8 } } };
        t[{ 8, 2 }] = { { { 0, 1.0f }, { 2, 0.7071f }, { 4, 0.7071f }, { 6, 0.596f } },
                        { { 1, 1.0f }, { 2, 0.7071f }, { 5, 0.7071f }, { 7, 0.596f } } };
        // The front and back pairs leak into their opposite side: 0.9659 and 0.2588 are the two
        // gains of one input, and their squares add up to about 1.
        t[{ 8, 4 }] = { { { 0, 0.9659f }, { 1, 0.2588f }, { 2, 0.7071f }, { 4, 0.7071f } },
                        { { 0, 0.2588f }, { 1, 0.9659f }, { 2, 0.7071f }, { 5, 0.7071f } },
                        { { 4, 0.7071f }, { 6, 0.9659f }, { 7, 0.2588f } },
                        { { 5, 0.7071f }, { 6, 0.2588f }, { 7, 0.9659f } } };
        t[{ 8, 6 }] = { { { 0, 1.0f }, { 4, 0.3673f } },
                        { { 1, 1.0f }, { 5, 0.3673f } },
                        { { 2, 1.0f } },
                        { { 3, 1.0f } },
                        { { 4, 0.93f }, { 6, 0.7f }, { 7, 0.46f } },
                        { { 5, 0.93f }, { 6, 0.46f }, { 7, 0.7f } } };
        // Three channels hold FL, FR, C; five hold FL, FR, C, SL, SR; seven FL, FR, C, LFE, SL, SR, BL.
        t[{ 3, 2 }] = { { { 0, 1.0f }, { 2, 0.7071f } }, { { 1, 1.0f }, { 2, 0.7071f } } };
        t[{ 3, 1 }] = { { { 0, 0.57735026f }, { 1, 0.57735026f }, { 2, 0.57735026f } } };
        // With five channels there is no LFE, so index 3 is a side channel and takes part in the
        // folds, unlike index 3 of a six-channel frame.
        t[{ 5, 2 }] = { { { 0, 1.0f }, { 2, 0.7071f }, { 3, 0.7071f } }, { { 1, 1.0f }, { 2, 0.7071f }, { 4, 0.7071f } } };
        t[{ 5, 1 }] = { { { 0, m6 }, { 1, m6 }, { 2, m6 }, { 3, m6 }, { 4, m6 } } };
        t[{ 7, 1 }] = { { { 0, m8 }, { 1, m8 }, { 2, m8 }, { 4, m8 }, { 5, m8 }, { 6, m8 } } };
        t[{ 5, 5 }] = identity(5);
        // Twelve inputs fold onto a stereo pair: even channels left, odd channels right.
        t[{ 12, 2 }] = { { { 0, 1.0f }, { 2, 1.0f }, { 4, 1.0f }, { 6, 1.0f }, { 8, 1.0f }, { 10, 1.0f } },
                         { { 1, 1.0f }, { 3, 1.0f }, { 5, 1.0f }, { 7, 1.0f }, { 9, 1.0f }, { 11, 1.0f } } };
        return t;
    }();
    return table;
}

// Covers an empty block, blocks shorter than four, exact multiples of four and eight, and lengths
// that leave a remainder, such as 13 = 3 * 4 + 1.
const unsigned int kLengths[] = { 0, 1, 3, 4, 5, 8, 13, 64 };

TEST(InterleaveChannels, CopiesEveryFrameOfEveryChannel)
{
    std::mt19937 rng(21);
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        // Includes odd counts, and 12 to go beyond eight channels.
        for (int channels : { 1, 2, 3, 4, 5, 6, 7, 8, 12 }) {
            for (unsigned int length : kLengths) {
                SCOPED_TRACE(testing::Message() << t.name << " channels " << channels << " length " << length);
                // Sized in full here and never resized, so the pointers collected below stay
                // valid.
                std::vector<std::vector<float>> inputs(channels, std::vector<float>(length));
                std::vector<const float*> pointers;
                for (auto& in : inputs) {
                    fillRandom(in.data(), in.size(), rng);
                    pointers.push_back(in.data());
                }
                Buffer out(static_cast<size_t>(length) * channels, 0);
                t.table->interleaveChannels(pointers.data(), out.data(), channels, length);
                // Interleaving does no arithmetic, so samples are compared exactly: channel c of
                // frame k must be at k * channels + c.
                for (unsigned int k = 0; k < length; ++k) {
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(out[k * channels + c], inputs[c][k]) << "frame " << k << " channel " << c;
                }
                EXPECT_TRUE(out.guardIntact());
            }
        }
    }
}

// Each output is checked against the hand-written rows and against the scalar table, so an error
// shared by all three tables is caught as well as one in a single table.
TEST(DeinterleaveChannels, ConvertsChannelCountsWithDefaultRouting)
{
    std::mt19937 rng(22);
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        for (const auto& conversion : conversions()) {
            const int ins = conversion.first.first;
            const int outs = conversion.first.second;
            const Conversion& rows = conversion.second;
            // The rows are indexed by output below, so a conversion entered with the wrong number
            // of rows has to stop the test here.
            ASSERT_EQ(static_cast<int>(rows.size()), outs);
            for (unsigned int length : kLengths) {
                SCOPED_TRACE(testing::Message() << t.name << " " << ins << " -> " << outs << " length " << length);
                std::vector<float> in(static_cast<size_t>(length) * ins);
                fillRandom(in.data(), in.size(), rng);
                std::vector<Buffer> outputs;
                for (int o = 0; o < outs; ++o)
                    outputs.emplace_back(length, 0);
                // Collected only after all buffers are in place, because a growing vector may move
                // its elements.
                std::vector<float*> pointers;
                for (Buffer& b : outputs) {
                    // The fill makes a skipped output visible: where a row is empty the kernel has
                    // to write zeros, not leave the buffer alone.
                    std::fill(b.data(), b.data() + length, -99.0f);
                    pointers.push_back(b.data());
                }

                t.table->deinterleaveChannels(in.data(), pointers.data(), ins, outs, length);
                std::vector<std::vector<float>> scalar(outs, std::vector<float>(length));
                std::vector<float*> scalarPointers;
                for (auto& v : scalar)
                    scalarPointers.push_back(v.data());
                Zevo::gVectorKernelsScalar.deinterleaveChannels(in.data(), scalarPointers.data(), ins, outs, length);

                for (int o = 0; o < outs; ++o) {
                    for (unsigned int k = 0; k < length; ++k) {
                        // Sums the terms of the row in double precision. For 6 to 2, output 0 is
                        // in[0] + 0.7071 * in[2] + 0.7071 * in[4]; an empty row leaves 0.
                        double want = 0.0;
                        for (const auto& term : rows[o])
                            want += static_cast<double>(term.second) * in[k * ins + term.first];
                        ASSERT_NEAR(outputs[o][k], want, 1e-5) << "channel " << o << " frame " << k;
                        // Ten times tighter than the check against the rows: the tables must agree
                        // with each other more closely than with the written-out gains.
                        ASSERT_NEAR(outputs[o][k], scalar[o][k], 1e-6) << "differs from the scalar table";
                    }
                    EXPECT_TRUE(outputs[o].guardIntact()) << "channel " << o;
                }
            }
        }
    }
}

// The LFE of a 5.1 frame reaches no output of a stereo or mono fold.
TEST(DeinterleaveChannels, LfeAloneFoldsToSilence)
{
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        // The mono, stereo and four-channel folds of six inputs, none of which has a term for
        // input 3 in the table above.
        for (int outs : { 1, 2, 4 }) {
            const unsigned int length = 8;
            std::vector<float> in(length * 6, 0.0f);
            // Only index 3 of each six-sample frame carries a signal.
            for (unsigned int k = 0; k < length; ++k)
                in[k * 6 + 3] = 0.8f;
            // Starts at 1.0, so silence has to be written by the kernel and can't be left over
            // from the allocation.
            std::vector<std::vector<float>> out(outs, std::vector<float>(length, 1.0f));
            std::vector<float*> pointers;
            for (auto& o : out)
                pointers.push_back(o.data());
            t.table->deinterleaveChannels(in.data(), pointers.data(), 6, outs, length);
            for (int o = 0; o < outs; ++o) {
                // Exact zero is expected, because every contributing input is zero and even a tiny
                // LFE gain would show.
                for (unsigned int k = 0; k < length; ++k)
                    EXPECT_EQ(out[o][k], 0.0f) << t.name << " outs " << outs << " channel " << o;
            }
        }
    }
}

} // namespace
