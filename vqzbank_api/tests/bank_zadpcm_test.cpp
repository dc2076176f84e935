// ZADPCM containers built from generated WAV sources and decoded by the engine: the decode must equal the
// encoder's own reconstruction bit for bit, and stay within the quality floors of each kind of signal.
#include "bank_encoder_zadpcm.h"
#include "vqzbank.h"
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ZevoTest;

namespace {

const double kPi = 3.14159265358979323846;

// Writes interleaved 16-bit PCM, so the sample count must be a multiple of channels. With loop
// set, a smpl chunk goes ahead of the data and marks the last two thirds: 1000 frames give 333 to
// 999.
bool writeWav(const std::string& path, int channels, int rate, const std::vector<int16_t>& samples, bool loop)
{
    Bytes data;
    for (int16_t v : samples)
        putLE16(data, (uint16_t)v);
    std::vector<Bytes> chunks = { fmtChunk(1, (unsigned)channels, (unsigned)rate, 16) };
    unsigned int frames = (unsigned)(samples.size() / (size_t)channels);
    if (loop)
        chunks.push_back(smplChunk(1, frames / 3, frames - 1));
    chunks.push_back(chunk("data", data));
    return writeFile(path, riffWave(chunks));
}

// Samples f, whose results are expected in -1 to 1, once per frame and channel. Frame 10 of
// channel 1 in a stereo signal lands at index 21.
std::vector<int16_t> signal(unsigned int frames, int channels, const std::function<double(unsigned int, int)>& f)
{
    std::vector<int16_t> out((size_t)frames * (size_t)channels);
    for (unsigned int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++) {
            // Scaling by 32767 maps 1.0 and -1.0 to 32767 and -32767, and 0.5 to 16384 after
            // rounding; the clamp on the next line keeps larger results from overflowing the cast.
            double v = std::round(f(i, c) * 32767.0);
            out[(size_t)i * (size_t)channels + (size_t)c] = (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
    return out;
}

// Signal energy over error energy in decibels: an error a hundredth of the signal's amplitude
// gives 40. got must hold at least as many samples as ref.
double snrDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& got)
{
    double s = 0, n = 0;
    for (size_t i = 0; i < ref.size(); i++) {
        s += (double)ref[i] * ref[i];
        double d = (double)ref[i] - (double)got[i];
        n += d * d;
    }
    // Identical signals have no error to divide by, so they get a fixed 200, far above the floors
    // used here.
    return n == 0 ? 200.0 : 10.0 * std::log10(s / n);
}

// Keeps the bank builder and a soundless engine running side by side, so that a container can be
// built and played back within one test. The files live in mFolder for the length of the test.
class BankZadpcm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mEngine, 4));
        ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_NORMAL, 4, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    }
    void TearDown() override
    {
        VQZBank_Release();
        // The engine pointer stays null when its start failed, and TearDown still runs then.
        if (mEngine) {
            EXPECT_EQ(mEngine->release(), ZEVO_OK);
        }
    }

    /// Builds one ZADPCM sub-sound per source and returns the engine's decode of each, as sample or stream.
    std::vector<std::vector<int16_t>> buildAndDecode(const std::vector<std::vector<int16_t>>& sources,
                                                     const std::vector<int>& channels, unsigned int mode)
    {
        std::vector<std::string> paths;
        for (size_t i = 0; i < sources.size(); i++) {
            paths.push_back(mFolder.file("z" + std::to_string(i) + ".wav"));
            // Sources with an odd index are written with a loop, so a call with two or more
            // sources covers both kinds.
            EXPECT_TRUE(writeWav(paths.back(), channels[i], 48000, sources[i], i % 2 == 1));
        }
        // Filled only after paths has stopped growing: a reallocation moves the strings, and
        // c_str() pointers taken earlier could dangle. The descriptors below point into p in turn,
        // so p must not grow after this loop either.
        std::vector<const char*> p;
        for (const std::string& s : paths)
            p.push_back(s.c_str());
        std::vector<VQZBANK_SUBSOUND_DESC> descs(sources.size());
        for (size_t i = 0; i < descs.size(); i++) {
            memset(&descs[i], 0, sizeof(descs[i]));
            descs[i].sourcePaths = &p[i];
            descs[i].sourceCount = 1;
        }
        const std::string out = mFolder.file("z.vqz");
        // Without seamless looping the stored sound is the source followed by silence up to a whole block.
        EXPECT_EQ(VQZBank_Build(descs.data(), (unsigned)descs.size(), VQZBANK_FORMAT_ZADPCM,
                                VQZBANK_BUILD_NOSEAMLESSLOOP, 50, nullptr, out.c_str()),
                  VQZBANK_RESULT_OK);
        std::vector<std::vector<int16_t>> decoded;
        for (size_t i = 0; i < sources.size(); i++) {
            ZEVO_CREATESOUNDEXINFO ex;
            memset(&ex, 0, sizeof(ex));
            ex.cbsize = (int)sizeof(ex);
            // The inclusion list names only sub-sound i, which is why it is fetched as index 0
            // below and why numsubsounds is 1.
            int only[1] = { (int)i };
            ex.inclusionlist = only;
            ex.inclusionlistnum = 1;
            ex.numsubsounds = 1;
            Zevo::Sound* bankSound = nullptr;
            Zevo::Sound* sub = nullptr;
            // Sized by the source and not by the padded length, so the silence at the end stays
            // out of the comparisons.
            std::vector<int16_t> frames(sources[i].size());
            EXPECT_EQ(mEngine->createSound(out.c_str(), mode, &ex, &bankSound), ZEVO_OK);
            // The empty result makes the callers' checks on the number of decoded sounds fail
            // before they index into it.
            if (!bankSound)
                return {};
            EXPECT_EQ(bankSound->getSubSound(0, &sub), ZEVO_OK);
            unsigned int length = 0;
            sub->getLength(&length, ZEVO_TIMEUNIT_PCM);
            const size_t sourceFrames = sources[i].size() / (size_t)channels[i];
            // Rounds up to blocks of 256 frames: 3000 becomes 3072 and 1000 becomes 1024.
            EXPECT_EQ(length, (sourceFrames + 255) / 256 * 256);
            if (mode == ZEVO_CREATESAMPLE) {
                void *p1 = nullptr, *p2 = nullptr;
                unsigned int l1 = 0, l2 = 0;
                EXPECT_EQ(sub->lock(0, (unsigned)(frames.size() * 2), &p1, &p2, &l1, &l2), ZEVO_OK);
                // Copies only when the lock returned the whole range in one piece; otherwise
                // frames stays zero and the caller's comparison fails.
                if (p1 && l1 == frames.size() * 2)
                    memcpy(frames.data(), p1, l1);
                sub->unlock(p1, p2, l1, l2);
            } else {
                unsigned int read = 0;
                EXPECT_EQ(sub->seekData(0), ZEVO_OK);
                EXPECT_EQ(sub->readData(frames.data(), (unsigned)(frames.size() * 2), &read), ZEVO_OK);
                EXPECT_EQ(read, frames.size() * 2);
            }
            // The sub-sound was obtained from bankSound and gets no release of its own, so it must
            // not be used after this.
            bankSound->release();
            decoded.push_back(frames);
        }
        return decoded;
    }

    TempFolder mFolder;
    Zevo::System* mEngine = nullptr;
};

TEST_F(BankZadpcm, EngineDecodeEqualsTheEncodersReconstruction)
{
    // Mono, and a looping stereo source whose length is not a whole number of blocks.
    std::vector<std::vector<int16_t>> sources = {
        signal(3000, 1, [](unsigned i, int) { return 0.5 * std::sin(2 * kPi * 440.0 * i / 48000.0); }),
        signal(1000, 2,
               [](unsigned i, int c) { return 0.4 * std::sin(2 * kPi * (c ? 1300.0 : 220.0) * i / 48000.0); }),
    };
    std::vector<int> channels = { 1, 2 };
    for (unsigned int mode : { ZEVO_CREATESAMPLE, ZEVO_CREATESTREAM }) {
        SCOPED_TRACE(mode == ZEVO_CREATESAMPLE ? "sample" : "stream");
        auto decoded = buildAndDecode(sources, channels, mode);
        ASSERT_EQ(decoded.size(), sources.size());
        for (size_t i = 0; i < sources.size(); i++) {
            std::vector<int16_t> reconstruction;
            // The reference comes from running the encoder again on the same samples, which relies
            // on its output depending on its input alone.
            VqzBank::encodeZadpcm(sources[i], channels[i], (uint32_t)(sources[i].size() / (size_t)channels[i]),
                                  &reconstruction);
            // Vector equality compares sizes too, so the reconstruction has to be as long as the
            // source, without the block padding.
            EXPECT_TRUE(decoded[i] == reconstruction) << "sub-sound " << i;
            EXPECT_FALSE(decoded[i] == sources[i]) << "a lossy codec that returns the source is not decoding";
        }
    }
}

struct SnrCase
{
    const char* label;
    std::function<double(unsigned int, int)> f;
    double floorDb;
};

TEST_F(BankZadpcm, QualityFloors)
{
    // The lambdas below use n without capturing it, which the language allows only while it is a
    // const integer with a constant initializer. It makes each signal one second long at 48 kHz.
    const unsigned int n = 48000;
    // The square wave has to stay last, because the sign check at the end picks it with
    // decoded.back().
    const SnrCase cases[] = {
        { "sine_100", [](unsigned i, int) { return 0.5 * std::sin(2 * kPi * 100.0 * i / 48000.0); }, 50 },
        { "sine_1000", [](unsigned i, int) { return 0.5 * std::sin(2 * kPi * 1000.0 * i / 48000.0); }, 50 },
        { "sweep",
          [](unsigned i, int) {
              // An exponential sweep: the phase is the integral of 20 * exp(t / T * k), so the
              // frequency runs from 20 Hz at the start to 20000 Hz at t = T, still below half the
              // sample rate.
              double t = (double)i / 48000.0, T = (double)n / 48000.0;
              double k = std::log(20000.0 / 20.0);
              return 0.5 * std::sin(2 * kPi * 20.0 * T / k * (std::exp(t / T * k) - 1.0));
          },
          22 },
        { "noise",
          [](unsigned i, int) {
              // Hashes the frame index with wrapping 32-bit arithmetic, so the noise is the same
              // on every run and needs no state. The low 16 bits become a value from -0.5 to just
              // under 0.5; 0x8000 gives 0.
              uint32_t x = i * 2654435761u + 12345u;
              x ^= x >> 13;
              x *= 0x5bd1e995u;
              x ^= x >> 15;
              return ((double)(x & 0xFFFF) / 32768.0 - 1.0) * 0.5;
          },
          20 },
        { "square_full_scale", [](unsigned i, int) { return (i / 60) % 2 ? 1.0 : -1.0; }, 18 },
    };
    std::vector<std::vector<int16_t>> sources;
    std::vector<int> channels;
    for (const SnrCase& c : cases) {
        sources.push_back(signal(n, 1, c.f));
        channels.push_back(1);
    }
    auto decoded = buildAndDecode(sources, channels, ZEVO_CREATESAMPLE);
    ASSERT_EQ(decoded.size(), sources.size());
    for (size_t i = 0; i < sources.size(); i++) {
        double snr = snrDb(sources[i], decoded[i]);
        EXPECT_GE(snr, cases[i].floorDb) << cases[i].label;
        // Stores the measured ratio in the test report, so that a drift shows even while the floor
        // still holds.
        RecordProperty(cases[i].label, std::to_string(snr));
    }
    // Clamped, not wrapped: a full-scale square never flips sign inside a half period.
    const std::vector<int16_t>& square = decoded.back();
    for (unsigned int i = 0; i < n; i++) {
        bool high = (i / 60) % 2;
        // The first four frames after each edge are left to settle: with an edge at frame 60,
        // frames 60 to 63 are skipped and 64 to 119 must be positive. A zero sample fails as well.
        if (i % 60 >= 4) {
            ASSERT_TRUE(high ? square[i] > 0 : square[i] < 0) << "frame " << i;
        }
    }
}

TEST_F(BankZadpcm, StreamSeeksInsideABlock)
{
    // Seeking lands on the block start and decodes up to the frame, so the frames after it are the same as
    // those of a read from the start.
    std::vector<std::vector<int16_t>> sources = {
        signal(5000, 2, [](unsigned i, int c) { return 0.3 * std::sin(2 * kPi * (c ? 700.0 : 300.0) * i / 48000.0); }),
    };
    // Called for the z.vqz it leaves in the folder, which is opened again below; the decoded
    // samples are only checked for being there.
    ASSERT_FALSE(buildAndDecode(sources, { 2 }, ZEVO_CREATESTREAM).empty());
    std::vector<int16_t> reconstruction;
    VqzBank::encodeZadpcm(sources[0], 2, 5000, &reconstruction);
    Zevo::Sound* stream = nullptr;
    ASSERT_EQ(mEngine->createSound(mFolder.file("z.vqz").c_str(), ZEVO_CREATESTREAM, nullptr, &stream), ZEVO_OK);
    Zevo::Sound* sub = nullptr;
    ASSERT_EQ(stream->getSubSound(0, &sub), ZEVO_OK);
    // The order jumps back and forth, so state left by one read would show in the next. 1000 lies
    // 232 frames into its block, 256 is exactly a block start, 4999 is the last source frame and
    // 3333 lies 5 frames into its block.
    for (unsigned int at : { 1000u, 256u, 4999u, 0u, 3333u }) {
        SCOPED_TRACE(at);
        ASSERT_EQ(sub->seekData(at), ZEVO_OK);
        // Stops at the source's 5000 frames, where the reconstruction ends, although the stored
        // sound is padded to 5120. A full read of 500 frames is longer than a block, so it also
        // crosses a boundary.
        unsigned int frames = 5000 - at < 500 ? 5000 - at : 500;
        std::vector<int16_t> got(frames * 2);
        unsigned int read = 0;
        ASSERT_EQ(sub->readData(got.data(), frames * 4, &read), ZEVO_OK);
        ASSERT_EQ(read, frames * 4);
        // Seek positions count frames while the vector counts samples, two per stereo frame.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), reconstruction.begin() + at * 2));
    }
    stream->release();
}

} // namespace
