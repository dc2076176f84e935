// The XMA and AT9 encoders through whole builds against stand-in libraries beside this executable, which write
// every call they get to a log file: stream splits, rates, qualities, flags, bit rates, interleaving, the stored
// chunks, and that the AT9 library never sees two encodings at once. The engine refuses the containers.
#include "bank_container_view.h"
#include "vqzbank.h"
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace ZevoTest;

namespace {

// Owns a copy of the message, so it stays valid after the progress item it came from has been
// released.
struct Failure
{
    int code;
    std::string text;
};

/// Channel c of frame i holds 100 × (c + 1) + (i mod 7): the first samples tell the channels apart.
Bytes channelBytes(unsigned int frames, unsigned int channels)
{
    Bytes out;
    for (unsigned int i = 0; i < frames; i++)
        for (unsigned int c = 0; c < channels; c++)
            putLE16(out, (uint16_t)(100 * (c + 1) + i % 7));
    return out;
}

// The tests see the encoder libraries only through the log and the stored container. build()
// starts a fresh log and overwrites out.vqz, so both must be read before the next build;
// failures() empties the queue of progress items, which does carry over from one build to the
// next.
class BankEncoderKits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLog = mFolder.file("kit.log");
        setenv("FAKE_KIT_LOG", mLog.c_str(), 1);
        // A test that stops at a fatal assertion never reaches its own unsetenv, so leftovers are
        // cleared before each test.
        unsetenv("FAKE_AT9_VERSION");
        unsetenv("FAKE_AT9_INIT_FAILS");
        // failures() depends on progress items being posted, and the call counts in the log depend
        // on each build running the encoder and not taking an earlier result from the cache.
        ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_PROGRESS | VQZBANK_INIT_NOCACHEREUSE, 3,
                               mFolder.file("cache").c_str()),
                  VQZBANK_RESULT_OK);
    }
    void TearDown() override
    {
        VQZBank_Release();
        unsetenv("FAKE_KIT_LOG");
    }

    /// Builds one sub-sound per source (channels, rate, frames) in a format; the build's result.
    int build(int format, const std::vector<std::vector<unsigned int>>& sources, unsigned int flags,
              unsigned int quality)
    {
        // The log is appended to, so without this the lines of earlier builds in the same test
        // would be counted again.
        std::remove(mLog.c_str());
        std::vector<std::string> paths;
        for (size_t i = 0; i < sources.size(); i++) {
            paths.push_back(mFolder.file("s" + std::to_string(i) + ".wav"));
            const unsigned int channels = sources[i][0], rate = sources[i][1], frames = sources[i][2];
            EXPECT_TRUE(writeFile(paths.back(), riffWave({ fmtChunk(1, channels, rate, 16),
                                                           chunk("data", channelBytes(frames, channels)) })));
        }
        // The pointers are taken once paths is complete, since growing it could move the strings
        // they refer to.
        std::vector<const char*> p;
        for (const std::string& s : paths)
            p.push_back(s.c_str());
        std::vector<VQZBANK_SUBSOUND_DESC> descs(sources.size());
        for (size_t i = 0; i < descs.size(); i++) {
            memset(&descs[i], 0, sizeof(descs[i]));
            descs[i].sourcePaths = &p[i];
            descs[i].sourceCount = 1;
        }
        // The result is handed back unchecked because several tests expect the build to fail.
        return VQZBank_Build(descs.data(), (unsigned)descs.size(), format, flags, quality, nullptr,
                             mFolder.file("out.vqz").c_str());
    }

    // A log that was never created reads as no lines, which is what a build that makes no library
    // call leaves behind.
    std::vector<std::string> logLines()
    {
        std::vector<std::string> out;
        std::ifstream in(mLog);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // Matches at the start of the line only, so "stream" does not pick up "xma streams=", and
    // "init ch" and "init dual" separate the two lines logged by one init call.
    std::vector<std::string> linesStarting(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& l : logLines())
            if (l.compare(0, prefix.size(), prefix) == 0)
                out.push_back(l);
        return out;
    }
    // Drains the queue up to its end and keeps only the failures. Calling it and ignoring the
    // result discards what earlier builds posted, so that the first entry of the next call belongs
    // to the next build.
    std::vector<Failure> failures()
    {
        std::vector<Failure> out;
        const VQZBANK_PROGRESSITEM* item = nullptr;
        while (VQZBank_FetchNextProgressItem(&item) == VQZBANK_RESULT_OK && item) {
            if (item->stage == VQZBANK_STAGE_FAILED && item->detail)
                out.push_back({ item->detail->code, item->detail->text });
            // Each fetched item is released, whether or not it was a failure, and only after its
            // text has been copied.
            VQZBank_ReleaseProgressItem(item);
        }
        return out;
    }

    TempFolder mFolder;
    std::string mLog;
};

// Channels are paired in order and an odd one is left as a mono stream: 5 channels give 2, 2 and
// 1. With 1024 frames a stereo stream has 1024 × 4 = 4096 bytes and 44100 × 4 = 176400 bytes per
// second.
TEST_F(BankEncoderKits, XmaSplitsIntoStreamsOfAtMostTwoChannels)
{
    struct Case
    {
        unsigned int channels;
        // The last field is no sample of the final frame: frame 1023 would add 1023 mod 7 = 1 and
        // give 201, while 200 belongs to a frame such as the first.
        std::vector<std::string> streams;
    };
    const Case cases[] = {
        { 6,
          { "stream ch=2 rate=44100 align=4 bps=176400 bits=16 extra=18 bytes=4096 first=100 last=200",
            "stream ch=2 rate=44100 align=4 bps=176400 bits=16 extra=18 bytes=4096 first=300 last=400",
            "stream ch=2 rate=44100 align=4 bps=176400 bits=16 extra=18 bytes=4096 first=500 last=600" } },
        { 5,
          { "stream ch=2 rate=44100 align=4 bps=176400 bits=16 extra=18 bytes=4096 first=100 last=200",
            "stream ch=2 rate=44100 align=4 bps=176400 bits=16 extra=18 bytes=4096 first=300 last=400",
            "stream ch=1 rate=44100 align=2 bps=88200 bits=16 extra=18 bytes=2048 first=500 last=500" } },
        { 1, { "stream ch=1 rate=44100 align=2 bps=88200 bits=16 extra=18 bytes=2048 first=100 last=100" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        ASSERT_EQ(build(VQZBANK_FORMAT_XMA, { { c.channels, 44100, 1024 } }, 0, 50), VQZBANK_RESULT_OK);
        // Compares the whole list, so the number of streams and their order are checked together
        // with their fields.
        EXPECT_EQ(linesStarting("stream"), c.streams);
        EXPECT_EQ(linesStarting("xma"), std::vector<std::string>{ "xma streams=" + std::to_string(c.streams.size())
                                                                  + " quality=50 flags=2 block=32" });
    }
}

TEST_F(BankEncoderKits, XmaCapsTheRateAndMapsQualityAndFlags)
{
    struct Case
    {
        unsigned int rate;
        unsigned int quality;
        unsigned int flags;
        std::string call;
        std::string rateField;
    };
    // Each row shows one mapping: 96000 Hz is brought down to 48000, quality 0 becomes 60, quality
    // 100 becomes 99, and the high-frequency filter flag turns the library's flags from 2 to 0.
    // Quality 42 and 50 pass through unchanged.
    const Case cases[] = {
        { 96000, 50, 0, "xma streams=1 quality=50 flags=2 block=32", "rate=48000" },
        { 44100, 0, 0, "xma streams=1 quality=60 flags=2 block=32", "rate=44100" },
        { 44100, 100, 0, "xma streams=1 quality=99 flags=2 block=32", "rate=44100" },
        { 44100, 42, VQZBANK_BUILD_FILTERHIGHFREQ, "xma streams=1 quality=42 flags=0 block=32", "rate=44100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(build(VQZBANK_FORMAT_XMA, { { 1, c.rate, 2048 } }, c.flags, c.quality), VQZBANK_RESULT_OK);
        EXPECT_EQ(linesStarting("xma"), std::vector<std::string>{ c.call });
        const std::vector<std::string> streams = linesStarting("stream");
        ASSERT_EQ(streams.size(), 1u);
        // Only the rate is looked up in the line, so the byte count after the rate conversion is
        // not tied down here.
        EXPECT_NE(streams[0].find(c.rateField), std::string::npos) << streams[0];
    }
}

TEST_F(BankEncoderKits, XmaSeekTableChunkTakesTheByteOrderTheBuildAsks)
{
    struct Case
    {
        unsigned int flags;
        std::vector<uint8_t> chunk;
    };
    // Both rows hold the same five 32-bit words with the bytes of each word reversed; without the
    // flag the most significant byte comes first.
    const Case cases[] = {
        { VQZBANK_BUILD_XMA_LESEEKTABLE, { 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0 } },
        { 0, { 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(build(VQZBANK_FORMAT_XMA, { { 2, 48000, 1024 } }, c.flags, 50), VQZBANK_RESULT_OK);
        const Bytes file = readFile(mFolder.file("out.vqz"));
        const ContainerView v = viewContainer(file, Zevo::Vqz5::CHUNK_XMA_SEEK);
        // Fatal, since the range copied out of the file below is taken from this size.
        ASSERT_EQ(v.chunkBytes, c.chunk.size());
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + (ptrdiff_t)v.chunkAt,
                                       file.begin() + (ptrdiff_t)(v.chunkAt + v.chunkBytes)),
                  c.chunk);
        EXPECT_EQ(file[v.dataAt], 0xA0) << "the library's data is stored";
    }
}

TEST_F(BankEncoderKits, EngineRefusesXmaAndAt9Containers)
{
    Zevo::System* engine = nullptr;
    ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&engine, 4));
    for (int format : { VQZBANK_FORMAT_XMA, VQZBANK_FORMAT_AT9_PS4 }) {
        SCOPED_TRACE(format);
        // The build has to succeed first, so that the refusal below concerns the format of an
        // existing container.
        ASSERT_EQ(build(format, { { 2, 48000, 2048 } }, 0, 50), VQZBANK_RESULT_OK);
        Zevo::Sound* sound = nullptr;
        EXPECT_EQ(engine->createSound(mFolder.file("out.vqz").c_str(), ZEVO_CREATESAMPLE, nullptr, &sound),
                  ZEVO_ERR_UNSUPPORTED);
        EXPECT_EQ(sound, nullptr);
    }
    EXPECT_EQ(engine->release(), ZEVO_OK);
}

// The rate shows as the superframe size in bytes. A superframe covers 1024 frames, as the two
// encode calls for 2048 frames show, so 320 bytes at 48 kHz are 320 × 8 × 48000 / 1024 = 120000
// bit/s, and 512 bytes are 192000 bit/s.
TEST_F(BankEncoderKits, At9Ps4ChoosesTheBitRateOfChannelsAndQuality)
{
    struct Case
    {
        unsigned int channels;
        unsigned int quality;
        std::string init;
        std::string param;
    };
    const Case cases[] = {
        { 2, 50, "init ch=2 sf=320 ext=00e47e00", "setparam low=1 zeros=0" },
        { 2, 99, "init ch=2 sf=512 ext=00e47e00", "setparam low=0 zeros=0" },
        { 1, 0, "init ch=1 sf=96 ext=00e47e00", "setparam low=1 zeros=0" },
        { 1, 100, "init ch=1 sf=256 ext=00e47e00", "setparam low=0 zeros=0" },
        { 6, 50, "init ch=6 sf=800 ext=00e47e00", "setparam low=0 zeros=0" },
        { 8, 34, "init ch=8 sf=1120 ext=00e47e00", "setparam low=0 zeros=0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.init);
        ASSERT_EQ(build(VQZBANK_FORMAT_AT9_PS4, { { c.channels, 48000, 2048 } }, 0, c.quality), VQZBANK_RESULT_OK);
        EXPECT_EQ(linesStarting("init ch"), std::vector<std::string>{ c.init });
        EXPECT_EQ(linesStarting("init dual"), std::vector<std::string>{ "init dual=1 rate=48000 fis=4" });
        EXPECT_EQ(linesStarting("setparam"), std::vector<std::string>{ c.param });
        // Two superframes and one flushed block, the chunk: superframe size and the codec information word.
        const Bytes file = readFile(mFolder.file("out.vqz"));
        const ContainerView v = viewContainer(file, Zevo::Vqz5::CHUNK_AT9_SETUP);
        ASSERT_EQ(v.chunkBytes, 8u);
        // Reads the expected size out of the init line; stoul stops at the space after the digits.
        const uint32_t sf = (uint32_t)std::stoul(c.init.substr(c.init.find("sf=") + 3));
        EXPECT_EQ(Zevo::Vqz5::getLE32(file.data() + v.chunkAt), sf);
        EXPECT_EQ(Zevo::Vqz5::getLE32(file.data() + v.chunkAt + 4), 0xC0DE0000u | c.channels);
        EXPECT_EQ(linesStarting("encode").size(), 2u);
        // Makes sure that all three blocks are in the file before one of them is indexed.
        ASSERT_GE(file.size(), v.dataAt + 3 * sf);
        // Byte 1 of a block counts the blocks of its handle from 0, so the two superframes carry 0
        // and 1 and the flushed block carries 2.
        EXPECT_EQ(file[v.dataAt + 2 * sf + 1], 2) << "the flushed block follows the superframes";
    }
}

TEST_F(BankEncoderKits, At9Ps4RefusesUnsupportedChannelCountsAndOldLibraries)
{
    EXPECT_EQ(build(VQZBANK_FORMAT_AT9_PS4, { { 3, 48000, 2048 } }, 0, 50), VQZBANK_RESULT_BAD_SOURCE);
    // The channel count is therefore checked before the library is asked for a handle.
    EXPECT_TRUE(linesStarting("handle").empty()) << "no handle is taken";

    setenv("FAKE_AT9_VERSION", "0x10700", 1);
    // Discards the failure posted by the three-channel build, which would otherwise come first in
    // the list below.
    failures();
    EXPECT_EQ(build(VQZBANK_FORMAT_AT9_PS4, { { 2, 48000, 2048 } }, 0, 50), VQZBANK_RESULT_ENCODER_INIT_FAILED);
    std::vector<Failure> posted = failures();
    ASSERT_GE(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, VQZBANK_RESULT_ENCODER_INIT_FAILED);
    // The version packs into bytes: 0x10700 is reported as 1.7.0, one step below the required
    // 1.7.1.
    EXPECT_EQ(posted[0].text,
              "AT9 library 1.7.1 (DLL version 2.8.0.5) or later is required (current version: 1.7.0).");
    // Has to happen before the next build, which expects the same result code: with the old
    // version still set, only the message would tell the two failures apart.
    unsetenv("FAKE_AT9_VERSION");

    setenv("FAKE_AT9_INIT_FAILS", "1", 1);
    EXPECT_EQ(build(VQZBANK_FORMAT_AT9_PS4, { { 2, 48000, 2048 } }, 0, 50), VQZBANK_RESULT_ENCODER_INIT_FAILED);
    posted = failures();
    ASSERT_GE(posted.size(), 1u);
    // The text carries the library's return value and the parameters of the failed call; 320 is
    // the superframe size for stereo at quality 50.
    EXPECT_EQ(posted[0].text, "sceAt9EncInit return with error code -7.\n initParams.channels: 2\n "
                              "initParams.dualMode: 1\n initParams.samplingRate: 48000\n initParams.superframeSize: "
                              "320\n initParams.framesInSuperframe: 4\n initParams.wlength: 16");
    unsetenv("FAKE_AT9_INIT_FAILS");
}

// Unlike the PS4 format, which encodes 6 or 8 channels with one handle, this one splits 4 channels
// into two stereo streams with a handle each.
TEST_F(BankEncoderKits, At9VitaInterleavesTheSuperframesOfItsStreams)
{
    ASSERT_EQ(build(VQZBANK_FORMAT_AT9_VITA, { { 4, 48000, 2048 } }, 0, 0), VQZBANK_RESULT_OK);
    // Two stereo handles at 48 kbit/s per stream; the extended words are 0xFFFFFF01.
    EXPECT_EQ(linesStarting("init ch"),
              (std::vector<std::string>{ "init ch=2 sf=384 ext=ffffff01", "init ch=2 sf=384 ext=ffffff01" }));
    // Stream 1's samples are channels 2 and 3.
    const std::vector<std::string> encodes = linesStarting("encode");
    // Stream 0 is encoded to its end before stream 1 starts, so entries 0 and 1 belong to the
    // first stream and 2 and 3 to the second. The interleaving concerns only the stored order.
    ASSERT_EQ(encodes.size(), 4u);
    EXPECT_EQ(encodes[0], "encode frames=1024 first=100 second=200");
    EXPECT_EQ(encodes[2], "encode frames=1024 first=300 second=400");
    const Bytes file = readFile(mFolder.file("out.vqz"));
    const ContainerView v = viewContainer(file, Zevo::Vqz5::CHUNK_AT9_SETUP);
    ASSERT_EQ(v.chunkBytes, 12u);
    EXPECT_EQ(Zevo::Vqz5::getLE32(file.data() + v.chunkAt), 384u);
    // Blocks: stream 0 block 0, stream 1 block 0, stream 0 block 1, ... (each names its index in byte 1).
    const unsigned int order[][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 0, 2 }, { 1, 2 } };
    // Two streams with two superframes and one flushed block each make six blocks. Both handles
    // write 2 channels into byte 0, so the index in byte 1 is compared: interleaved it reads 0, 0,
    // 1, 1, 2, 2, while streams stored one after the other would already differ at block 1.
    for (size_t k = 0; k < 6; k++) {
        ASSERT_GE(file.size(), v.dataAt + 384 * (k + 1));
        EXPECT_EQ(file[v.dataAt + 384 * k + 1], order[k][1]) << "block " << k;
    }

    ASSERT_EQ(build(VQZBANK_FORMAT_AT9_VITA, { { 2, 48000, 1024 } }, 0, 99), VQZBANK_RESULT_OK);
    EXPECT_EQ(linesStarting("init ch"), std::vector<std::string>{ "init ch=2 sf=512 ext=ffffff01" });
    // Empties the queue, so that the first failure read below comes from the three-channel build.
    failures();
    EXPECT_EQ(build(VQZBANK_FORMAT_AT9_VITA, { { 3, 48000, 1024 } }, 0, 50), VQZBANK_RESULT_BAD_SOURCE);
    const std::vector<Failure> posted = failures();
    ASSERT_GE(posted.size(), 1u);
    EXPECT_EQ(posted[0].text, "Cannot encode file, encoder does not support source files with 3 channels.");
}

TEST_F(BankEncoderKits, At9EncodingsNeverOverlapAcrossWorkers)
{
    std::vector<std::vector<unsigned int>> sources;
    // The lengths run from 4096 to 11264 frames, so the encodings take different amounts of work
    // and do not move in step across the workers.
    for (int i = 0; i < 8; i++)
        sources.push_back({ 2, 48000, 4096 + 1024u * (unsigned)i });
    ASSERT_EQ(build(VQZBANK_FORMAT_AT9_PS4, sources, 0, 50), VQZBANK_RESULT_OK);
    // One handle per stereo source; as many releases as handles means that none is left alive at
    // the end.
    EXPECT_EQ(linesStarting("handle").size(), 8u);
    EXPECT_EQ(linesStarting("release").size(), 8u);
    EXPECT_TRUE(linesStarting("overlap").empty());
}

} // namespace
