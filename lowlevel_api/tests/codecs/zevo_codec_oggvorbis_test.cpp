// The Ogg Vorbis codec through the engine: files made by oggenc from PCM the test writes (1, 2, 6 and 8
// channels, a chained file, a RIFF-wrapped stream) read like libvorbisfile's ov_read after the channel
// reorder, also after seeks; comments become tags, a later link's ARTIST replaces the first one's.
#include "zevo.h"
#include "zevo_codec.h"
#include "zevo_codec_oggvorbis.h"
#include "zevo_codec_test_support.h"
#include "zevo_mpeg_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// ov_read's whole output of a file (16-bit little-endian signed), in the engine's channel order.
std::vector<short> ovRead(const std::string& path, int* channels, long long* total)
{
    std::vector<short> out;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return out;
    *channels = ov_info(&vf, -1)->channels;
    *total = ov_pcm_total(&vf, -1);
    std::vector<char> buffer(8192);
    int section = 0;
    long n;
    while ((n = ov_read(&vf, buffer.data(), (int)buffer.size(), 0, 2, 1, &section)) > 0) {
        const short* s = (const short*)buffer.data();
        out.insert(out.end(), s, s + n / 2);
    }
    ov_clear(&vf);
    oggVorbisReorder(out.data(), (unsigned int)(out.size() / (size_t)*channels), *channels);
    return out;
}

// The granule position of the file's last page set to `granule`, with the page's checksum made again.
void setLastGranule(Bytes& file, long long granule)
{
    size_t at = file.size() - 4;
    while (at > 0 && memcmp(file.data() + at, "OggS", 4) != 0)
        at--;
    ASSERT_GT(file.size() - at, 27u);
    for (int i = 0; i < 8; i++)
        file[at + 6 + (size_t)i] = (unsigned char)((unsigned long long)granule >> (8 * i));
    ogg_page page;
    page.header = file.data() + at;
    page.header_len = 27 + file[at + 26];
    page.body = page.header + page.header_len;
    page.body_len = (long)(file.size() - at) - page.header_len;
    ogg_page_checksum_set(&page);
}

class OggVorbisCodec : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    std::string encode(
        unsigned int channels, unsigned int frames, const std::string& comments, const std::string& name)
    {
        const std::string wav = mFolder.file("in.wav"), out = mFolder.file(name);
        EXPECT_TRUE(writePcmWav(wav, mpegTestSignal(frames, channels, 44100, channels * 7), channels, 44100));
        const std::string command = "oggenc -Q -q 3 " + comments + " -o '" + out + "' '" + wav + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup.sh installs vorbis-tools)";
        return out;
    }

    static std::vector<short> readAll(Sound* sound) { return ZevoTest::readAllSamples(sound, 4099 * 8); }

    static std::string tagText(Sound* sound, const char* name, bool* updated = nullptr)
    {
        ZEVO_TAGINFO tag;
        if (sound->findTag(name, 0, &tag) != ZEVO_OK)
            return "<none>";
        if (updated)
            *updated = tag.updated;
        return std::string((const char*)tag.data, strnlen((const char*)tag.data, tag.datalen));
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
};

} // namespace

TEST(OggVorbisOrder, SixAndEightChannelsReachTheEngineInItsOrder)
{
    short six[6] = { 1, 2, 3, 4, 5, 6 };
    oggVorbisReorder(six, 1, 6);
    EXPECT_EQ(std::vector<short>(six, six + 6), (std::vector<short> { 1, 3, 2, 6, 4, 5 }));
    short eight[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18 };
    oggVorbisReorder(eight, 2, 8);
    EXPECT_EQ(std::vector<short>(eight, eight + 16),
        (std::vector<short> { 1, 3, 2, 8, 6, 7, 4, 5, 11, 13, 12, 18, 16, 17, 14, 15 }));
    short three[3] = { 1, 2, 3 };
    oggVorbisReorder(three, 1, 3);
    EXPECT_EQ(std::vector<short>(three, three + 3), (std::vector<short> { 1, 2, 3 }));
}

TEST(OggVorbisPcm16, SamplesRoundToNearestEvenAndClampAtFullScaleAtEveryWidthAndLength)
{
    struct Value
    {
        float in;
        short out;
    };
    const float quantum = 1.0f / 32768.0f;
    const Value values[] = {
        { 0.0f, 0 },
        { -0.0f, 0 },
        { 0.5f * quantum, 0 }, // ties go to the even neighbour
        { 1.5f * quantum, 2 },
        { 2.5f * quantum, 2 },
        { -0.5f * quantum, 0 },
        { -1.5f * quantum, -2 },
        { 1234.4f * quantum, 1234 },
        { 1234.6f * quantum, 1235 },
        { -1234.6f * quantum, -1235 },
        { 0.25f, 8192 },
        { -0.25f, -8192 },
        { 32767.0f * quantum, 32767 },
        { 32767.5f * quantum, 32767 }, // rounds past full scale, clamps there
        { 1.0f, 32767 },
        { 2.0f, 32767 },
        { 1e20f, 32767 },
        { INFINITY, 32767 },
        { -1.0f, -32768 },
        { -32768.5f * quantum, -32768 },
        { -1.5f, -32768 },
        { -1e20f, -32768 },
        { -INFINITY, -32768 },
        { NAN, -32768 },
    };
    const size_t count = sizeof(values) / sizeof(values[0]);
    for (int channels : { 1, 2, 3, 6 }) {
        for (unsigned int frames : { 0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 17u, 33u }) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(frames) + " frames");
            // Every value reaches every lane and channel somewhere: frame f of channel c takes value f + 7c.
            std::vector<std::vector<float>> planes((size_t)channels, std::vector<float>(frames));
            std::vector<float*> pointers;
            for (int c = 0; c < channels; c++) {
                for (unsigned int f = 0; f < frames; f++)
                    planes[(size_t)c][f] = values[(f + 7 * (size_t)c) % count].in;
                pointers.push_back(planes[(size_t)c].data());
            }
            // Two frames of guard after the output: nothing is written past it.
            std::vector<short> out((frames + 2) * (size_t)channels, 0x5A5A);
            oggVorbisToPcm16(pointers.data(), out.data(), frames, channels);
            for (unsigned int f = 0; f < frames; f++)
                for (int c = 0; c < channels; c++)
                    ASSERT_EQ(out[f * (size_t)channels + (size_t)c], values[(f + 7 * (size_t)c) % count].out)
                        << "frame " << f << ", channel " << c;
            for (size_t k = frames * (size_t)channels; k < out.size(); k++)
                ASSERT_EQ(out[k], 0x5A5A) << "written past the frames at " << k;
        }
    }
}

TEST(OggVorbisPcm16, GeneratedSamplesMatchRoundingTheScaledValueInDoublePrecision)
{
    // Values across and past full scale, and exact ties between two 16-bit steps, from a fixed generator; the
    // expected sample is the scaled value rounded to nearest-even in double precision, clamped.
    const unsigned int frames = 4099;
    uint32_t state = 777;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (int channels : { 1, 2, 5 }) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        std::vector<std::vector<float>> planes((size_t)channels, std::vector<float>(frames));
        std::vector<float*> pointers;
        for (int c = 0; c < channels; c++) {
            for (unsigned int f = 0; f < frames; f++) {
                const uint32_t r = next();
                planes[(size_t)c][f] = (r & 1) ? ((float)(int)(next() % 70001) - 35000.5f) / 32768.0f
                                               : (float)((double)(int32_t)r / 2147483648.0 * 1.5);
            }
            pointers.push_back(planes[(size_t)c].data());
        }
        std::vector<short> out(frames * (size_t)channels);
        oggVorbisToPcm16(pointers.data(), out.data(), frames, channels);
        for (unsigned int f = 0; f < frames; f++) {
            for (int c = 0; c < channels; c++) {
                double expected = std::nearbyint((double)planes[(size_t)c][f] * 32768.0);
                expected = expected > 32767.0 ? 32767.0 : expected < -32768.0 ? -32768.0 : expected;
                ASSERT_EQ(out[f * (size_t)channels + (size_t)c], (short)expected)
                    << "frame " << f << ", channel " << c << ", value " << planes[(size_t)c][f];
            }
        }
    }
}

TEST_F(OggVorbisCodec, FilesReadLikeOvReadAlsoAfterSeeks)
{
    for (unsigned int channels : { 1u, 2u, 6u, 8u }) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        const std::string path = encode(channels, 70000, "-c ARTIST=Someone -c TITLE=Song", "made.ogg");
        int refChannels = 0;
        long long total = 0;
        const std::vector<short> ref = ovRead(path, &refChannels, &total);
        ASSERT_EQ(refChannels, (int)channels);
        ASSERT_EQ(ref.size(), (size_t)total * channels);

        Sound* sound = nullptr;
        ASSERT_EQ(
            mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
        int type = 0, format = 0, got = 0;
        ASSERT_EQ(sound->getFormat(&type, &format, &got, nullptr), ZEVO_OK);
        EXPECT_EQ(type, ZEVO_SOUND_TYPE_OGGVORBIS);
        EXPECT_EQ(format, ZEVO_SOUND_FORMAT_PCM16);
        EXPECT_EQ(got, (int)channels);
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, (unsigned int)total);
        EXPECT_EQ(tagText(sound, "ARTIST"), "Someone");
        EXPECT_EQ(tagText(sound, "TITLE"), "Song");

        const std::vector<short> all = readAll(sound);
        EXPECT_TRUE(all == ref) << "sizes " << all.size() << " and " << ref.size();

        for (unsigned int at : { 0u, 1u, 30000u, (unsigned int)total - 500 }) {
            SCOPED_TRACE(at);
            ASSERT_EQ(sound->seekData(at), ZEVO_OK);
            std::vector<short> part(400 * channels);
            unsigned int read = 0;
            ASSERT_EQ(sound->readData(part.data(), (unsigned int)part.size() * 2, &read), ZEVO_OK);
            ASSERT_EQ(read, part.size() * 2);
            EXPECT_TRUE(std::equal(part.begin(), part.end(), ref.begin() + (long)at * channels));
        }
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

TEST_F(OggVorbisCodec, ChainedFileReplacesTheArtistWhenItsSecondLinkIsReached)
{
    const Bytes first = readFile(encode(2, 30000, "-c ARTIST=First -c ALBUM=One", "a.ogg"));
    const Bytes second = readFile(encode(2, 20000, "-c ARTIST=Second", "b.ogg"));
    Bytes chained = first;
    append(chained, second);
    const std::string path = mFolder.file("chained.ogg");
    ASSERT_TRUE(writeFile(path, chained));
    int channels = 0;
    long long total = 0;
    const std::vector<short> ref = ovRead(path, &channels, &total);
    ASSERT_EQ(total, 50000);

    Sound* sound = nullptr;
    ASSERT_EQ(
        mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, 50000u);
    EXPECT_EQ(tagText(sound, "ARTIST"), "First");
    const std::vector<short> all = readAll(sound);
    EXPECT_TRUE(all == ref) << "sizes " << all.size() << " and " << ref.size();
    bool updated = false;
    EXPECT_EQ(tagText(sound, "ARTIST", &updated), "Second");
    EXPECT_TRUE(updated);
    EXPECT_EQ(tagText(sound, "ALBUM"), "One");
    // A seek into the second link lands on its samples.
    ASSERT_EQ(sound->seekData(40000), ZEVO_OK);
    std::vector<short> part(800);
    unsigned int read = 0;
    ASSERT_EQ(sound->readData(part.data(), 1600, &read), ZEVO_OK);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), ref.begin() + 80000));
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(OggVorbisCodec, RiffWrappedStreamsAndFilesThatAreNotVorbis)
{
    const std::string path = encode(2, 20000, "", "plain.ogg");
    const Bytes ogg = readFile(path);
    int channels = 0;
    long long total = 0;
    const std::vector<short> ref = ovRead(path, &channels, &total);

    CodecGlobals globals;
    struct Case
    {
        const char* what;
        Bytes bytes;
        ZEVO_RESULT open;
    };
    Bytes notVorbis(ogg.begin(), ogg.begin() + 28);
    notVorbis.resize(200, 0x41);
    const Case cases[] = {
        { "RIFF WAVE, format tag 0x6750",
            riffWave({ fmtChunk(0x6750, 2, 44100, 16, 0, Bytes(), false), chunk("data", ogg) }), ZEVO_OK },
        { "RIFF WAVE, format tag 1", riffWave({ fmtChunk(1, 2, 44100, 16), chunk("data", ogg) }),
            ZEVO_ERR_FORMAT },
        { "an Ogg page of something else", notVorbis, ZEVO_ERR_FORMAT },
        { "no Ogg page", Bytes(100, 0x20), ZEVO_ERR_FORMAT },
        { "shorter than the signature", Bytes(5, 0x4F), ZEVO_ERR_FILE_EOF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedCodec opened;
        ASSERT_EQ(opened.open(CodecOggVorbis::getDescription(), c.bytes), c.open);
        if (c.open != ZEVO_OK)
            continue;
        EXPECT_EQ(opened.codec()->mDataOffset, 44u);
        EXPECT_EQ(opened.waveFormat().lengthbytes, (unsigned int)ogg.size());
        ZEVO_RESULT last = ZEVO_OK;
        const Bytes all = opened.readAll(1024, &last);
        ASSERT_EQ(all.size(), ref.size() * 2);
        EXPECT_EQ(memcmp(all.data(), ref.data(), all.size()), 0);
    }
}

TEST_F(OggVorbisCodec, LastGranulePastThePacketsLoadsThePacketsFromMemoryAndFile)
{
    int channels = 0;
    long long total = 0;
    const std::string genuinePath = encode(2, 30000, "", "genuine.ogg");
    const std::vector<short> genuine = ovRead(genuinePath, &channels, &total);
    ASSERT_EQ(total, 30000);
    // 500 million frames, a gigabyte of samples, on the last page of a file of some KB.
    Bytes file = readFile(genuinePath);
    ASSERT_NO_FATAL_FAILURE(setLastGranule(file, 500000000));
    const std::string path = mFolder.file("long.ogg");
    ASSERT_TRUE(writeFile(path, file));
    // Without the true end, the last packet's output is not cut: ov_read gives it whole too.
    const std::vector<short> ref = ovRead(path, &channels, &total);
    ASSERT_GE(ref.size(), genuine.size());
    ASSERT_TRUE(std::equal(genuine.begin(), genuine.end(), ref.begin()));
    for (bool memory : { true, false }) {
        SCOPED_TRACE(memory ? "from memory" : "from a file");
        ZEVO_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.length = (unsigned int)file.size();
        int current = 0, before = 0, after = 0;
        ASSERT_EQ(getMemoryStats(&current, &before, false), ZEVO_OK);
        Sound* sound = nullptr;
        ASSERT_EQ(mSystem->createSound(memory ? (const char*)file.data() : path.c_str(),
                                       ZEVO_CREATESAMPLE | (memory ? ZEVO_OPENMEMORY : 0), &exinfo, &sound),
                  ZEVO_OK);
        ASSERT_EQ(getMemoryStats(&current, &after, false), ZEVO_OK);
        EXPECT_LT(after - before, 16 << 20) << "the sample is sized by the file's packets";
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, ref.size() / 2);
        const Bytes data = sampleBytes(sound);
        ASSERT_EQ(data.size(), ref.size() * 2);
        EXPECT_EQ(memcmp(data.data(), ref.data(), data.size()), 0);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}
