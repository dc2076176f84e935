// Sources of any length through the build: every format, rate, channel count and encoding gives the container
// bytes the whole-buffer pipeline gave, and what a build holds at once grows with its source by a bounded
// factor.
#include "bank_source.h"
#include "vqzbank.h"
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ZevoTest;

namespace {

/// Bytes the process holds through operator new, and the most it held since the last reset.
std::atomic<long long> gHeld { 0 };
std::atomic<long long> gPeak { 0 };

void noteHeld(long long change)
{
    const long long now = gHeld.fetch_add(change, std::memory_order_relaxed) + change;
    long long peak = gPeak.load(std::memory_order_relaxed);
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void* countedAlloc(size_t size, size_t alignment) noexcept
{
    size = size ? size : 1;
    void* p = alignment > alignof(std::max_align_t)
        ? aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
        : malloc(size);
    if (p)
        noteHeld((long long)malloc_usable_size(p));
    return p;
}

void countedFree(void* p) noexcept
{
    if (!p)
        return;
    noteHeld(-(long long)malloc_usable_size(p));
    free(p);
}

void* countedOrThrow(size_t size, size_t alignment)
{
    void* p = countedAlloc(size, alignment);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

// Every allocation of this executable, in every form of operator new, is counted, so that a test can ask how
// much a build held at once; all of them are taken from malloc and given back to free.
void* operator new(size_t size) { return countedOrThrow(size, 0); }
void* operator new[](size_t size) { return countedOrThrow(size, 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size, 0); }
void* operator new(size_t size, std::align_val_t a) { return countedOrThrow(size, (size_t)a); }
void* operator new[](size_t size, std::align_val_t a) { return countedOrThrow(size, (size_t)a); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return countedAlloc(size, (size_t)a);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return countedAlloc(size, (size_t)a);
}
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, size_t) noexcept { countedFree(p); }
void operator delete[](void* p, size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree(p); }

namespace {

/// A source's sample encoding in the WAV file: 8, 16, 24 or 32-bit integers, 32-bit float (bits 0) or IMA ADPCM
/// (bits 4, a compressed source the engine decodes).
struct WavSpec
{
    int bits;
    int channels;
    int rate;
    unsigned int frames;
    bool loop;
};

/// Tones, a sweep and noise, different in every channel, within full scale.
double signalAt(unsigned int frame, int channel, int rate, uint32_t* noise)
{
    const double t = (double)frame / rate;
    const double pi = 3.14159265358979323846;
    *noise = *noise * 1664525u + 1013904223u;
    const double n = ((double)(*noise >> 8) / 16777216.0 - 0.5) * 0.2;
    return 0.4 * std::sin(2 * pi * (220.0 * (channel + 1)) * t) + 0.25 * std::sin(2 * pi * (rate * 0.3) * t + channel)
        + 0.15 * std::sin(2 * pi * (50.0 + 4000.0 * t) * t) + n;
}

/// IMA ADPCM blocks of 256 bytes per channel: a header (predictor, step index) and codes of a noise pattern.
Bytes imaWavFile(const WavSpec& s)
{
    const unsigned int blockAlign = 256u * (unsigned)s.channels;
    const unsigned int perBlock = 1 + (blockAlign - 4u * (unsigned)s.channels) * 2u / (unsigned)s.channels;
    const unsigned int blocks = (s.frames + perBlock - 1) / perBlock;
    uint32_t noise = (uint32_t)(s.rate + s.channels);
    Bytes data;
    for (unsigned int b = 0; b < blocks; b++) {
        for (int c = 0; c < s.channels; c++) {
            noise = noise * 1664525u + 1013904223u;
            putLE16(data, noise >> 16);
            data.push_back((uint8_t)((noise >> 8) % 89));
            data.push_back(0);
        }
        for (unsigned int i = 4u * (unsigned)s.channels; i < blockAlign; i++) {
            noise = noise * 1664525u + 1013904223u;
            data.push_back((uint8_t)(noise >> 24));
        }
    }
    std::vector<Bytes> chunks = { fmtImaAdpcm((unsigned)s.channels, (unsigned)s.rate, blockAlign, perBlock) };
    if (s.loop)
        chunks.push_back(smplChunk(1, s.frames / 3, s.frames - s.frames / 5));
    chunks.push_back(chunk("data", data));
    return riffWave(chunks);
}

Bytes wavFile(const WavSpec& s)
{
    if (s.bits == 4)
        return imaWavFile(s);
    const int bytes = s.bits ? s.bits / 8 : 4;
    Bytes data;
    data.reserve((size_t)s.frames * (size_t)s.channels * (size_t)bytes);
    uint32_t noise = (uint32_t)(s.rate + s.channels * 7 + s.bits);
    for (unsigned int f = 0; f < s.frames; f++)
        for (int c = 0; c < s.channels; c++) {
            const double x = signalAt(f, c, s.rate, &noise);
            if (!s.bits) {
                const float v = (float)x;
                uint32_t u;
                memcpy(&u, &v, 4);
                putLE32(data, u);
                continue;
            }
            const double full = std::ldexp(1.0, s.bits - 1);
            int64_t v = (int64_t)std::floor(x * full);
            v = v < -(int64_t)full ? -(int64_t)full : v > (int64_t)full - 1 ? (int64_t)full - 1 : v;
            if (s.bits == 8)
                v += 128; // 8-bit WAV samples are unsigned
            for (int b = 0; b < bytes; b++)
                data.push_back((uint8_t)((uint64_t)v >> (8 * b)));
        }
    std::vector<Bytes> chunks = { fmtChunk(s.bits ? 1 : 3, (unsigned)s.channels, (unsigned)s.rate,
                                           s.bits ? (unsigned)s.bits : 32) };
    if (s.loop)
        chunks.push_back(smplChunk(1, s.frames / 3, s.frames - s.frames / 5));
    chunks.push_back(chunk("data", data));
    return riffWave(chunks);
}

uint64_t fnv1a(const Bytes& b)
{
    uint64_t h = 1469598103934665603ull;
    for (uint8_t c : b) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

class BankSourceBlocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_NOCACHEREUSE, 2, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    }
    void TearDown() override { VQZBank_Release(); }

    TempFolder mFolder;
};

struct DigestCase
{
    const char* label;
    std::vector<WavSpec> sources; // several: one sub-sound of all their channels
    int format;
    float targetRate;
    unsigned int flags;
    float percent;
    uint64_t digest;
};

// The digests are those of the containers the whole-buffer pipeline (decoded source, wrap-around copy, float
// copies of the whole sound) wrote for these sources; the cases cover each source encoding, channel counts
// from 1 to 6, rates from 8 to 96 kHz, down- and upsampling, block padding, a loop, a compressed source and an
// interleave of two sources, with sounds longer than the pipeline's blocks.
TEST_F(BankSourceBlocks, EveryEncodingBuildsTheBytesOfTheWholeBufferPipeline)
{
    const DigestCase cases[] = {
        { "pcm16 mono as it is", { { 16, 1, 44100, 1000, false } }, VQZBANK_FORMAT_PCM, 0, 0, 0,
          0x13a662e91c63a5afull },
        { "pcm16 stereo 48k to 32k", { { 16, 2, 48000, 70001, true } }, VQZBANK_FORMAT_PCM, 32000, 0, 0,
          0xd2c6bbdc70b8bcc5ull },
        { "pcm8 mono 22k to 44k", { { 8, 1, 22050, 5000, false } }, VQZBANK_FORMAT_PCM, 44100, 0, 0,
          0x670d8ae82b65b66full },
        { "pcm8 stereo 8k", { { 8, 2, 8000, 3001, false } }, VQZBANK_FORMAT_PCM_BE, 0, 0, 0, 0x1c3a28b3924b56a1ull },
        { "pcm24 stereo zadpcm padded", { { 24, 2, 44100, 9000, true } }, VQZBANK_FORMAT_ZADPCM, 0, 0, 0,
          0x8c5b01fa319a112aull },
        { "pcm32 six channels zadpcm 48k to 24k", { { 32, 6, 48000, 3000, false } }, VQZBANK_FORMAT_ZADPCM, 24000,
          0, 0, 0xbc2ce66c8e9bd5f6ull },
        { "pcm16 mono zadpcm long", { { 16, 1, 44100, 140001, false } }, VQZBANK_FORMAT_ZADPCM, 0, 0, 0,
          0xd2b33d894aef00d1ull },
        { "pcm16 six channels shorter than a block", { { 16, 6, 44100, 200, false } }, VQZBANK_FORMAT_ZADPCM, 0, 0,
          0, 0x1f62a7488ce2544full },
        { "float stereo vorbis", { { 0, 2, 48000, 80000, false } }, VQZBANK_FORMAT_VORBIS, 0, 0, 0,
          0x93a1fd7fa0567bedull },
        { "float mono 96k vorbis to 44k", { { 0, 1, 96000, 20000, true } }, VQZBANK_FORMAT_VORBIS, 44100, 0, 0,
          0xc121226210e94063ull },
        { "pcm24 mono big-endian 48k to 22k", { { 24, 1, 48000, 140000, false } }, VQZBANK_FORMAT_PCM_BE, 22050, 0,
          0, 0xf488d780c5e0920cull },
        { "pcm16 stereo optimised rate", { { 16, 2, 48000, 30000, false } }, VQZBANK_FORMAT_PCM, 0,
          VQZBANK_BUILD_AUTORATE, 50, 0x246d0641561be6b2ull },
        { "pcm16 mono and stereo interleaved", { { 16, 1, 44100, 6000, false }, { 16, 2, 44100, 5000, false } },
          VQZBANK_FORMAT_PCM, 24000, 0, 0, 0x558fe3e59c4286e4ull },
        { "float six channels pcm 44k to 48k", { { 0, 6, 44100, 12000, false } }, VQZBANK_FORMAT_PCM, 48000, 0, 0,
          0x64022c5cdfb1905dull },
        { "ima adpcm mono zadpcm", { { 4, 1, 22050, 30300, true } }, VQZBANK_FORMAT_ZADPCM, 0, 0, 0,
          0xe752704688948667ull },
        { "ima adpcm stereo pcm 44k to 32k", { { 4, 2, 44100, 70700, false } }, VQZBANK_FORMAT_PCM, 32000, 0, 0,
          0x716f39ea8b8460d3ull },
    };
    int index = 0;
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> paths;
        for (const WavSpec& s : c.sources) {
            paths.push_back(mFolder.file("s" + std::to_string(index++) + ".wav"));
            ASSERT_TRUE(writeFile(paths.back(), wavFile(s)));
        }
        std::vector<const char*> names;
        for (const std::string& p : paths)
            names.push_back(p.c_str());
        VQZBANK_SUBSOUND_DESC d;
        memset(&d, 0, sizeof(d));
        d.sourcePaths = names.data();
        d.sourceCount = (unsigned)names.size();
        d.targetRate = c.targetRate;
        d.optimisedRatePercent = c.percent;
        const std::string out = mFolder.file("out.vqz");
        ASSERT_EQ(VQZBank_Build(&d, 1, c.format, c.flags, 60, nullptr, out.c_str()), VQZBANK_RESULT_OK);
        const uint64_t digest = fnv1a(readFile(out));
        EXPECT_EQ(digest, c.digest);
    }
}

/// The most the build of one sub-sound from `path` holds at once through operator new, beyond what was held
/// before it.
long long peakOfBuild(const std::string& path, const std::string& out, int format, float targetRate)
{
    const char* name = path.c_str();
    VQZBANK_SUBSOUND_DESC d;
    memset(&d, 0, sizeof(d));
    d.sourcePaths = &name;
    d.sourceCount = 1;
    d.targetRate = targetRate;
    const long long before = gHeld.load();
    gPeak.store(before);
    EXPECT_EQ(VQZBank_Build(&d, 1, format, 0, 60, nullptr, out.c_str()), VQZBANK_RESULT_OK);
    return gPeak.load() - before;
}

// What a build holds at once grows with its source by at most 2.25 bytes per byte of the larger of the
// decoded source and the prepared sound (both 16-bit): the prepared sound beside its source or its encoding,
// never a float or wrap-around copy of either. A PCM sound at its own rate is its own encoding: it is held
// once, and once again when a later build takes it from its cache file. Measured as the growth from a 0.5 MB
// to a 2 MB source, so what every build holds (blocks, buffers) drops out.
TEST_F(BankSourceBlocks, HeldMemoryGrowsWithTheSourceByABoundedFactor)
{
    struct Case
    {
        const char* label;
        int format;
        int rate;
        float targetRate;
        double factor;
        bool cached; // measured on a second build, which takes the sound from its cache file
    };
    const Case cases[] = { { "pcm as it is", VQZBANK_FORMAT_PCM, 48000, 0, 1.1, false },
                           { "big-endian pcm", VQZBANK_FORMAT_PCM_BE, 48000, 0, 1.1, false },
                           { "zadpcm padded to whole blocks", VQZBANK_FORMAT_ZADPCM, 48000, 0, 2.25, false },
                           { "pcm downsampled", VQZBANK_FORMAT_PCM, 48000, 24000, 2.25, false },
                           { "pcm upsampled", VQZBANK_FORMAT_PCM, 22050, 44100, 2.25, false },
                           { "zadpcm downsampled", VQZBANK_FORMAT_ZADPCM, 44100, 32000, 2.25, false },
                           { "pcm from its cache file", VQZBANK_FORMAT_PCM, 48000, 0, 1.1, true } };
    const unsigned int small = 1u << 19, large = 2u << 20; // bytes of 16-bit stereo
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VQZBank_Release();
        ASSERT_EQ(VQZBank_Init(0, c.cached ? 0u : (unsigned)VQZBANK_INIT_NOCACHEREUSE, 2,
                               mFolder.file(c.cached ? "reused" : "cache").c_str()),
                  VQZBANK_RESULT_OK);
        long long peaks[2];
        int k = 0;
        for (unsigned int bytes : { small, large }) {
            const std::string path = mFolder.file(std::to_string(bytes) + ".wav");
            // Frames that no encoder's block divides: the padded sounds are resampled.
            ASSERT_TRUE(writeFile(path, wavFile({ 16, 2, c.rate, bytes / 4 + 77, false })));
            if (c.cached)
                peakOfBuild(path, mFolder.file("out.vqz"), c.format, c.targetRate);
            peaks[k++] = peakOfBuild(path, mFolder.file("out.vqz"), c.format, c.targetRate);
        }
        const double scale = c.targetRate > 0 ? std::max(1.0, (double)c.targetRate / c.rate) : 1.0;
        const double growth = (double)(peaks[1] - peaks[0]) / ((large - small) * scale);
        EXPECT_LE(growth, c.factor) << "held " << peaks[0] << " and " << peaks[1] << " bytes";
        // The sound is held at least once (less what other threads happen to free meanwhile): the measure sees
        // the build.
        EXPECT_GE(growth, 0.9) << "held " << peaks[0] << " and " << peaks[1] << " bytes";
    }
}

/// A WAV file of 16-bit stereo whose data chunk claims `claim` bytes, on disk as a sparse file of `bytes` in all.
std::string sparseWav(const TempFolder& folder, const std::string& name, uint32_t claim, uint64_t bytes)
{
    const std::vector<Bytes> chunks = { fmtChunk(1, 2, 48000, 16), chunk("data", Bytes(), claim) };
    const Bytes head = riffWave(chunks, (long long)std::min<uint64_t>(0xFFFFFFFFu, bytes - 8));
    const std::string path = folder.file(name);
    EXPECT_TRUE(writeFile(path, head));
    EXPECT_EQ(truncate(path.c_str(), (off_t)bytes), 0);
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_LT((long long)st.st_blocks * 512, 1ll << 20) << "the file system keeps no sparse files";
    return path;
}

// A source of 2 GB or more is opened as any other (the engine refuses a sample of that size): WAV files whose
// data chunk claims 2.5 GB and 4 GB, on disk as sparse files of that length, open with all their frames. A file
// past 4 GB, of which the engine's 32-bit file sizes would read a part, is refused with its size, whatever its
// header claims.
TEST_F(BankSourceBlocks, SourcesOpenWholeUpTo4GigabytesAndAreRefusedPastThem)
{
    struct Case
    {
        const char* label;
        uint32_t claim;
        uint64_t bytes;
        VQZBANK_RESULT result;
    };
    const Case cases[] = {
        { "2.5 GB", 2500000000u, 2500000044ull, VQZBANK_RESULT_OK },
        { "4 GB of data and its header", 0xFFFFFFF0u, 0xFFFFFFF0ull + 44, VQZBANK_RESULT_BAD_SOURCE },
        { "4 GB less the header", 0xFFFFFFFFu - 44 - 3, 0xFFFFFFFFull - 3, VQZBANK_RESULT_OK },
        { "5 GB claiming the largest chunk", 0xFFFFFFFFu, 5000000044ull, VQZBANK_RESULT_BAD_SOURCE },
        { "5 GB claiming 2.5 GB", 2500000000u, 5000000044ull, VQZBANK_RESULT_BAD_SOURCE },
    };
    VqzBank::BankDecoder decoder;
    ASSERT_EQ(decoder.init(), VQZBANK_RESULT_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = sparseWav(mFolder, "large.wav", c.claim, c.bytes);
        const char* name = path.c_str();
        VQZBANK_SUBSOUND_DESC d;
        memset(&d, 0, sizeof(d));
        d.sourcePaths = &name;
        d.sourceCount = 1;
        VqzBank::BankSourceInfo info;
        std::string message;
        EXPECT_EQ(decoder.probe(d, 0, &info, &message), c.result) << message;
        if (c.result == VQZBANK_RESULT_OK) {
            EXPECT_EQ(info.frames, c.claim / 4);
            EXPECT_EQ(info.channels, 2);
            EXPECT_EQ(info.rate, 48000);
        } else {
            EXPECT_EQ(message, "Source file is larger than 4 GB (" + std::to_string(c.bytes)
                                   + " bytes), more than a source can hold.");
        }
        unlink(path.c_str());
    }
    decoder.release();
}

// A float source with a sample that is no number is refused, naming where it is; infinities are the ends of
// the range. Either kind of NaN, in any channel, at the start, inside or at the last frame.
TEST_F(BankSourceBlocks, AFloatSourceHoldingNaNIsRefusedNamingTheFrame)
{
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    const float signaling = std::numeric_limits<float>::signaling_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* label;
        unsigned int frame;
        int channel;
        float value;
        const char* message;
    };
    const unsigned int frames = 70000;
    const Case cases[] = {
        { "a quiet NaN at the start", 0, 0, quiet, "Source holds a float sample that is not a number (NaN) at frame 0, channel 1." },
        { "a signaling NaN past the first read", 65537, 1, signaling,
            "Source holds a float sample that is not a number (NaN) at frame 65537, channel 2." },
        { "a NaN at the last frame", frames - 1, 1, -quiet,
            "Source holds a float sample that is not a number (NaN) at frame 69999, channel 2." },
        { "plus infinity", 10, 0, infinity, nullptr },
        { "minus infinity", 10, 1, -infinity, nullptr },
    };
    VqzBank::BankDecoder decoder;
    ASSERT_EQ(decoder.init(), VQZBANK_RESULT_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes data;
        for (unsigned int f = 0; f < frames; f++)
            for (int ch = 0; ch < 2; ch++) {
                const float v = f == c.frame && ch == c.channel ? c.value : 0.25f;
                uint32_t u;
                memcpy(&u, &v, 4);
                putLE32(data, u);
            }
        const std::string path = mFolder.file("nan.wav");
        ASSERT_TRUE(writeFile(path, riffWave({ fmtChunk(3, 2, 48000, 32), chunk("data", data) })));
        const char* name = path.c_str();
        VQZBANK_SUBSOUND_DESC d;
        memset(&d, 0, sizeof(d));
        d.sourcePaths = &name;
        d.sourceCount = 1;
        VqzBank::BankRawSound sound;
        std::string message;
        const VQZBANK_RESULT r = decoder.decode(d, &sound, &message, nullptr);
        if (c.message) {
            EXPECT_EQ(r, VQZBANK_RESULT_BAD_SOURCE);
            EXPECT_EQ(message, c.message);
        } else {
            ASSERT_EQ(r, VQZBANK_RESULT_OK) << message;
            ASSERT_EQ(sound.samples.size(), size_t(frames) * 2);
            EXPECT_EQ(sound.samples[size_t(c.frame) * 2 + size_t(c.channel)], c.value > 0 ? 32767 : -32768);
        }
    }
    decoder.release();
}

TEST_F(BankSourceBlocks, ASourceClaimingMoreChannelsThanASoundMayHaveIsABadSource)
{
    VqzBank::BankDecoder decoder;
    ASSERT_EQ(decoder.init(), VQZBANK_RESULT_OK);
    for (const int channels : { ZEVO_MAX_CHANNEL_WIDTH, ZEVO_MAX_CHANNEL_WIDTH + 1, 300, 65535 }) {
        SCOPED_TRACE(channels);
        Bytes data;
        for (int n = 0; n < channels * 64; n++)
            putLE16(data, unsigned(n * 37) & 0xFFFFu);
        const std::string path = mFolder.file("wide.wav");
        ASSERT_TRUE(writeFile(path, riffWave({ fmtChunk(1, unsigned(channels), 48000, 16), chunk("data", data) })));
        const char* name = path.c_str();
        VQZBANK_SUBSOUND_DESC d;
        memset(&d, 0, sizeof(d));
        d.sourcePaths = &name;
        d.sourceCount = 1;
        VqzBank::BankRawSound sound;
        std::string message;
        const VQZBANK_RESULT r = decoder.decode(d, &sound, &message, nullptr);
        if (channels <= ZEVO_MAX_CHANNEL_WIDTH) {
            EXPECT_EQ(r, VQZBANK_RESULT_OK) << message;
        } else {
            EXPECT_EQ(r, VQZBANK_RESULT_BAD_SOURCE);
            EXPECT_EQ(message, "Source has more channels than the " + std::to_string(ZEVO_MAX_CHANNEL_WIDTH) + " a sound may have.");
        }
    }
    decoder.release();
}

} // namespace
