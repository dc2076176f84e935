// Every codec the engine streams, read with readData from a stream created to play (its first buffer already
// filled): the data comes from frame 0 to the stream's length, the same bytes as a stream only opened gives. Files
// are made from a signal the test writes (the tools as the other codec tests use them).
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_mpeg_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

constexpr unsigned int kRate = 44100;
constexpr unsigned int kChannels = 2;
// Several decode buffers long, and not a whole number of them.
constexpr unsigned int kFrames = kRate * 3 + 777;

void putBE(Bytes& b, unsigned int v, int bytes)
{
    for (int i = bytes - 1; i >= 0; i--)
        b.push_back((unsigned char)(v >> (8 * i)));
}

// 16-bit AIFF of the signal.
std::string writeAiff(const std::string& path, const std::vector<short>& pcm)
{
    Bytes comm;
    putBE(comm, kChannels, 2);
    putBE(comm, (unsigned int)(pcm.size() / kChannels), 4);
    putBE(comm, 16, 2);
    // 44100 as an 80-bit extended: exponent 16383 + 15, mantissa 44100 << 16.
    putBE(comm, 16383 + 15, 2);
    putBE(comm, kRate << 16, 4);
    putBE(comm, 0, 4);
    Bytes ssnd(8, 0);
    for (short s : pcm)
        putBE(ssnd, (unsigned short)s, 2);
    Bytes body = { 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M' };
    putBE(body, (unsigned int)comm.size(), 4);
    append(body, comm);
    for (char c : { 'S', 'S', 'N', 'D' })
        body.push_back((unsigned char)c);
    putBE(body, (unsigned int)ssnd.size(), 4);
    append(body, ssnd);
    Bytes file = { 'F', 'O', 'R', 'M' };
    putBE(file, (unsigned int)body.size(), 4);
    append(file, body);
    EXPECT_TRUE(writeFile(path, file));
    return path;
}

std::string run(const std::string& command, const std::string& out)
{
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup.sh installs the encoders)";
    return out;
}

struct Codec
{
    const char* name;
    /// Writes the file from the signal's WAV (and the signal), gives its path.
    std::function<std::string(const TempFolder&, const std::string& wav, const std::vector<short>& pcm)> make;
};

const Codec kCodecs[] = {
    { "WAV", [](const TempFolder&, const std::string& wav, const std::vector<short>&) { return wav; } },
    { "AIFF",
      [](const TempFolder& f, const std::string&, const std::vector<short>& pcm) {
          return writeAiff(f.file("signal.aiff"), pcm);
      } },
    { "FLAC",
      [](const TempFolder& f, const std::string& wav, const std::vector<short>&) {
          const std::string out = f.file("signal.flac");
          return run("flac -s -f -o '" + out + "' '" + wav + "'", out);
      } },
    { "Vorbis",
      [](const TempFolder& f, const std::string& wav, const std::vector<short>&) {
          const std::string out = f.file("signal.ogg");
          return run("oggenc -Q -q 3 -o '" + out + "' '" + wav + "'", out);
      } },
    { "MP3",
      [](const TempFolder& f, const std::string& wav, const std::vector<short>&) {
          const std::string out = f.file("signal.mp3");
          EXPECT_TRUE(encodeMpeg("lame", "-b 128 -m j", wav, out)) << "scripts/setup.sh installs lame";
          return out;
      } },
};

struct ReadCase
{
    const Codec* codec;
    const char* service;
    unsigned int initFlags;
};

std::vector<ReadCase> cases()
{
    std::vector<ReadCase> all;
    for (const Codec& c : kCodecs) {
        all.push_back({ &c, "FromUpdate", ZEVO_INIT_STREAM_FROM_UPDATE });
        all.push_back({ &c, "StreamThread", ZEVO_INIT_NORMAL });
    }
    return all;
}

class StreamReadData : public ::testing::TestWithParam<ReadCase>
{
protected:
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    /// Every byte readData gives from the stream's creation on, in pieces of `piece` bytes, and its length.
    Bytes readStream(const std::string& path, unsigned int mode, unsigned int* lengthFrames, unsigned int* frameBytes)
    {
        Sound* sound = nullptr;
        EXPECT_EQ(mSystem->createStream(path.c_str(), mode, nullptr, &sound), ZEVO_OK);
        Bytes out;
        if (!sound)
            return out;
        EXPECT_EQ(sound->getLength(lengthFrames, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        int type = 0, format = 0, channels = 0, bits = 0;
        EXPECT_EQ(sound->getFormat(&type, &format, &channels, &bits), ZEVO_OK);
        *frameBytes = (unsigned int)(channels * bits / 8);
        const unsigned int piece = 4099;
        std::vector<unsigned char> buffer(piece);
        ZEVO_RESULT result = ZEVO_OK;
        for (int calls = 0; result == ZEVO_OK && calls < 100000; calls++) {
            unsigned int got = 0;
            result = sound->readData(buffer.data(), piece, &got);
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        }
        EXPECT_EQ(result, ZEVO_ERR_FILE_EOF);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        return out;
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
};

TEST_P(StreamReadData, AStreamMadeToPlayReadsFromFrame0ToItsLengthAsOneOnlyOpened)
{
    const ReadCase& c = GetParam();
    ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
    ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(mSystem->init(8, c.initFlags, nullptr), ZEVO_OK);
    const std::vector<short> pcm = mpegTestSignal(kFrames, kChannels, kRate, 7);
    const std::string wav = mFolder.file("signal.wav");
    ASSERT_TRUE(writePcmWav(wav, pcm, kChannels, kRate));
    const std::string path = c.codec->make(mFolder, wav, pcm);

    unsigned int openedLength = 0, openedFrameBytes = 0;
    const Bytes opened = readStream(path, ZEVO_CREATESTREAM | ZEVO_OPENONLY, &openedLength, &openedFrameBytes);
    ASSERT_GT(openedFrameBytes, 0u);
    ASSERT_GT(openedLength, kRate) << "longer than a decode buffer";
    EXPECT_EQ(opened.size(), (size_t)openedLength * openedFrameBytes) << "only opened: the whole length";

    for (unsigned int loop : { ZEVO_LOOP_DISABLED, ZEVO_LOOP_FORWARD }) {
        SCOPED_TRACE(loop == ZEVO_LOOP_FORWARD ? "looping" : "not looping");
        unsigned int length = 0, frameBytes = 0;
        const Bytes made = readStream(path, ZEVO_CREATESTREAM | loop, &length, &frameBytes);
        EXPECT_EQ(length, openedLength);
        EXPECT_EQ(frameBytes, openedFrameBytes);
        ASSERT_EQ(made.size(), (size_t)length * frameBytes) << "every frame of the length";
        size_t first = 0;
        while (first < made.size() && made[first] == opened[first])
            first++;
        EXPECT_EQ(first, made.size()) << "bit-exact with the stream only opened; first difference in frame "
                                      << first / frameBytes;
    }
    if (std::string(c.codec->name) == "WAV") {
        ASSERT_EQ(opened.size(), pcm.size() * sizeof(short));
        EXPECT_EQ(0, memcmp(opened.data(), pcm.data(), opened.size())) << "the file's own samples";
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, StreamReadData, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                             return std::string(info.param.codec->name) + info.param.service;
                         });

} // namespace
