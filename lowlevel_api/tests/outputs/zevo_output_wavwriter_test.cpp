// The WAV writer outputs: files, headers, sample formats and the blocks they hold.
#include "zevo_output.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace {

using namespace ZevoOutputTest;

// The fields of a 68-byte WAV header, widened to unsigned int so that they compare directly with
// computed sizes.
struct Header
{
    unsigned int riffSize;
    unsigned int tag;
    unsigned int channels;
    unsigned int rate;
    unsigned int byteRate;
    unsigned int blockAlign;
    unsigned int bits;
    unsigned int dataSize;
    bool isFloat;
};

// Reports a short file and returns a zeroed header instead of reading past the end. It uses EXPECT
// because the fatal ASSERT macros need a function that returns void.
Header parseHeader(const std::vector<unsigned char>& d)
{
    Header h{};
    EXPECT_GE(d.size(), 68u);
    if (d.size() < 68)
        return h;
    EXPECT_EQ(std::string((const char*)d.data(), 4), "RIFF");
    EXPECT_EQ(std::string((const char*)d.data() + 8, 8), "WAVEfmt ");
    // RIFF, WAVE and the chunk's own head take 20 bytes and the format chunk 40 more, which puts
    // "data" at 60, its size at 64 and the samples at 68.
    EXPECT_EQ(std::string((const char*)d.data() + 60, 4), "data");
    h.riffSize = le32(d, 4);
    h.tag = le16(d, 20);
    h.channels = le16(d, 22);
    h.rate = le32(d, 24);
    h.byteRate = le32(d, 28);
    h.blockAlign = le16(d, 32);
    h.bits = le16(d, 34);
    // Tag 3 is IEEE float. Tag 0xFFFE is the extensible form, whose real format is the GUID that
    // starts 24 bytes into the chunk, at byte 44; its first byte is 3 for float.
    h.isFloat = h.tag == 3 || (h.tag == 0xFFFE && d[44] == 3);
    h.dataSize = le32(d, 64);
    return h;
}

struct FormatCase
{
    const char* name;
    int driver;
    unsigned int bits;
    bool isFloat;
    // Byte the silent mix becomes in the file.
    unsigned char silence;
};

class WavWriterNRT : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(WavWriterNRT, WritesExactlyTheMixedBlocksUnderAHeaderThatReadsBack)
{
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(std::string(c.name) + ".wav");
    const int updates = 3;
    const int blocks = runWavWriter(ZEVO_OUTPUTTYPE_WAVWRITER_NRT, c.driver, path, updates);
    EXPECT_GE(blocks, updates) << "one block per update";
    EXPECT_LE(blocks, updates + 1) << "and at most the final update of the engine's close";
    const std::vector<unsigned char> data = readFile(path);
    // Three blocks of 24-bit stereo give 3 * 1024 * 2 * 24 / 8 = 18432 bytes, and so a file of
    // 18500.
    const unsigned int dataBytes = (unsigned int)blocks * 1024u * 2u * c.bits / 8u;
    ASSERT_EQ(data.size(), 68u + dataBytes);
    Header h = parseHeader(data);
    EXPECT_EQ(h.channels, 2u);
    EXPECT_EQ(h.rate, 48000u);
    EXPECT_EQ(h.bits, c.bits);
    EXPECT_EQ(h.blockAlign, 2u * c.bits / 8u);
    EXPECT_EQ(h.byteRate, 48000u * h.blockAlign);
    EXPECT_EQ(h.isFloat, c.isFloat);
    EXPECT_EQ(h.dataSize, dataBytes) << "the header states the bytes actually written";
    // The RIFF size leaves out the first 8 bytes of the file: 68 + dataBytes - 8.
    EXPECT_EQ(h.riffSize, dataBytes + 60u);
    // ASSERT ends the test at the first wrong byte, where EXPECT could report thousands.
    for (size_t i = 68; i < data.size(); i++)
        ASSERT_EQ(data[i], c.silence) << "byte " << i;
}

TEST(WavWriterNRTFile, TheFileIsOpenFromStartAndGrowsOnlyByUpdates)
{
    TempDir dir;
    const std::string path = dir.file("open.wav");
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    MixCounter counter(s.get());
    ASSERT_EQ(s.system->init(0, 0, (void*)path.c_str()), ZEVO_OK);
    // Without a mixer thread blocks come from update on the test's own thread, so the counts below
    // can be compared exactly and without waiting.
    EXPECT_FALSE(s->mOutput->mMixerThread.isRunning());
    void* handle = nullptr;
    ASSERT_EQ(s->mOutput->mDescription.gethandle(&s->mOutput->mState, &handle), ZEVO_OK);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(counter.postMix(), 0) << "no block without an update";
    ASSERT_EQ(s.system->update(), ZEVO_OK);
    ASSERT_EQ(s.system->update(), ZEVO_OK);
    EXPECT_EQ(counter.postMix(), 2);
    // The handle is the writer's own FILE, so ftell also counts bytes still in the stdio buffer,
    // which a look at the file on disk could miss. Two 16-bit stereo blocks give 68 + 8192 = 8260.
    EXPECT_EQ(ftell((FILE*)handle), 68 + 2 * 1024 * 2 * 2);
}

// Eight-bit WAV samples are unsigned with their middle at 0x80, while zero in the signed and float
// formats is all zero bytes.
INSTANTIATE_TEST_SUITE_P(Drivers, WavWriterNRT,
                         ::testing::Values(FormatCase{ "pcm16", 0, 16, false, 0x00 },
                                           FormatCase{ "pcm8", 1, 8, false, 0x80 },
                                           FormatCase{ "pcm24", 2, 24, false, 0x00 },
                                           FormatCase{ "pcm32", 3, 32, false, 0x00 },
                                           FormatCase{ "float", 4, 32, true, 0x00 }),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(WavWriterNRTFile, ARestartReopensAndTruncatesTheSameFile)
{
    TempDir dir;
    const std::string path = dir.file("restart.wav");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // With the temporary folder as the current one, a restart that fell back to the default name
    // would leave its file where the test looks for it.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    int afterRestart = 0;
    int total = 0;
    {
        Instance s;
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        MixCounter counter(s.get());
        ASSERT_EQ(s.system->init(0, 0, (void*)path.c_str()), ZEVO_OK);
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(s.system->update(), ZEVO_OK);
        // Another driver stops the file and starts it again, in the new driver's format.
        ASSERT_EQ(s.system->setDriver(4), ZEVO_OK);
        // Blocks up to here were written in the old format and are lost to the truncation, so they
        // are subtracted from the total below. If one block follows, the file holds 1024 * 2 * 4 =
        // 8192 data bytes.
        afterRestart = counter.postMix();
        ASSERT_EQ(s.system->update(), ZEVO_OK);
        EXPECT_EQ(s.system->release(), ZEVO_OK);
        s.system = nullptr;
        counter.detach();
        total = counter.postMix();
    }
    // The current folder belongs to the whole process, so it is put back before later tests run
    // and before the temporary folder is removed.
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_TRUE(readFile(dir.file("zevooutput.wav")).empty()) << "the restart keeps the file it was given";
    const std::vector<unsigned char> data = readFile(path);
    const unsigned int floatBytes = (unsigned int)(total - afterRestart) * 1024u * 2u * 4u;
    ASSERT_EQ(data.size(), 68u + floatBytes);
    Header h = parseHeader(data);
    EXPECT_TRUE(h.isFloat);
    EXPECT_EQ(h.dataSize, floatBytes);
}

TEST(WavWriterNRTFile, AFileThatCannotBeOpenedFailsTheStart)
{
    TempDir dir;
    const std::string path = dir.file("missing-folder/out.wav");
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    // The folder in the path does not exist, so the file cannot be created. Instance still expects
    // the release after this failed init to succeed.
    EXPECT_EQ(s.system->init(0, 0, (void*)path.c_str()), ZEVO_ERR_FILE_NOTFOUND);
}

TEST(WavWriterFileName, DefaultNameInTheCurrentFolderAndLongNamesCut)
{
    TempDir dir;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The empty path becomes null driver data, which selects the default name.
    const int blocks = runWavWriter(ZEVO_OUTPUTTYPE_WAVWRITER_NRT, 0, "", 1);
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(readFile(dir.file("zevooutput.wav")).size(), 68u + (unsigned int)blocks * 1024u * 2u * 2u);

    // A name of more than 255 characters is cut to its first 255.
    std::string longName = dir.path() + "/";
    // The limit counts the folder too: a prefix of 30 characters gets 225 letters. The prefix has
    // to be shorter than 255, or the unsigned subtraction wraps.
    longName += std::string(255 - longName.size(), 'n');
    const std::string cut = longName;
    longName += "-beyond-the-limit.wav";
    // Without updates the count holds just what the release mixes. At zero blocks the file is the
    // bare 68-byte header.
    const int more = runWavWriter(ZEVO_OUTPUTTYPE_WAVWRITER_NRT, 0, longName, 0);
    EXPECT_EQ(readFile(cut).size(), 68u + (unsigned int)more * 1024u * 2u * 2u);
}

TEST(WavWriterRealTime, WritesWholeBlocksAtTheClockRateAndFinishesTheHeaderOnClose)
{
    TempDir dir;
    const std::string path = dir.file("realtime.wav");
    int blocks = 0;
    {
        Instance s;
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER), ZEVO_OK);
        ASSERT_EQ(s.system->setDriver(1), ZEVO_OK);
        MixCounter counter(s.get());
        ASSERT_EQ(s.system->init(0, 0, (void*)path.c_str()), ZEVO_OK);
        EXPECT_TRUE(s->mOutput->mMixerThread.isRunning());
        EXPECT_EQ(s->mOutput->mChannelOrder, 1);
        // At 48000 Hz a block of 1024 frames lasts about 21 ms, so three need some 64 ms; ten
        // seconds is room for a slow machine.
        EXPECT_TRUE(counter.waitForPostMix(3, std::chrono::seconds(10)));
        EXPECT_EQ(s.system->release(), ZEVO_OK);
        s.system = nullptr;
        counter.detach();
        // The mixer thread may go past three blocks before the release ends it, so the file is
        // measured against the count read afterwards. Three blocks would give 68 + 6144 bytes.
        blocks = counter.postMix();
    }
    const std::vector<unsigned char> data = readFile(path);
    ASSERT_EQ(data.size(), 68u + (unsigned int)blocks * 1024u * 2u);
    Header h = parseHeader(data);
    EXPECT_EQ(h.bits, 8u);
    EXPECT_EQ(h.dataSize, (unsigned int)blocks * 1024u * 2u);
    for (size_t i = 68; i < data.size(); i++)
        ASSERT_EQ(data[i], 0x80) << "8-bit files hold unsigned samples";
}

TEST(WavWriterRealTime, AFileThatCannotBeOpenedFailsInit)
{
    TempDir dir;
    const std::string path = dir.file("no-such-folder/rt.wav");
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER), ZEVO_OK);
    EXPECT_EQ(s.system->init(0, 0, (void*)path.c_str()), ZEVO_ERR_FILE_NOTFOUND);
}

} // namespace
