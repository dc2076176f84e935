// Every codec the engine streams, read with readData from a stream only opened and from one created to play (its
// first buffer already filled), from the file and from a loopback server however it serves it: the data comes
// from frame 0 to the end, the same bytes as the file only opened gives; a channel playing the stream stops at
// its end, and a sample of it holds the same frames. Files are made from a signal the test writes (the tools as
// the other codec tests use them).
#include "zevo.h"
#include "zevo_codec_files.h"
#include "zevo_codec_test_support.h"
#include "zevo_mpeg_test_support.h"
#include "zevo_test_support.h"

#include "net/http_test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

using CodecFiles::Codec;
using CodecFiles::kChannels;
using CodecFiles::kRate;
using CodecFiles::run;

// Several decode buffers long, and not a whole number of them.
constexpr unsigned int kFrames = kRate * 3 + 777;

// Where a stream's bytes come from: the file itself, or a loopback server that serves them as a web server
// does (with their length, with or without ranges) or as a radio station does (no length, no ranges, metadata
// blocks between the audio); all at once, or in small pieces with pauses, so that the reader waits for bytes
// that have not come yet.
struct Source
{
    const char* name;
    bool server;
    bool ranges;
    bool length;
    bool slow;
    /// Audio bytes between two metadata blocks; 0: none.
    unsigned int metaInterval;
};

const Source kSources[] = {
    { "File", false, false, false, false, 0 },
    { "HttpRanges", true, true, true, false, 0 },
    { "HttpRangesSlow", true, true, true, true, 0 },
    { "HttpNoRanges", true, false, true, false, 0 },
    { "HttpNoRangesSlow", true, false, true, true, 0 },
    { "Shoutcast", true, false, false, false, 8192 },
    { "ShoutcastSlow", true, false, false, true, 8192 },
};

std::string fileText(const std::string& path)
{
    const Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

nettest::HttpHandler serveAs(const Source& source, const std::string& body)
{
    return [source, body](const nettest::HttpRequest& request, nettest::HttpExchange& exchange) {
        size_t from = 0;
        const std::string range = request.header("Range");
        if (source.ranges && range.rfind("bytes=", 0) == 0)
            from = std::min<size_t>(std::stoul(range.substr(6)), body.size());
        std::string headers;
        if (source.length)
            headers += "Content-Length: " + std::to_string(body.size() - from) + "\r\n";
        if (source.ranges)
            headers += "Accept-Ranges: bytes\r\n";
        if (from)
            headers += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/"
                + std::to_string(body.size()) + "\r\n";
        std::string wire;
        if (source.metaInterval) {
            headers += "icy-metaint: " + std::to_string(source.metaInterval) + "\r\nicy-name: Test Radio\r\n";
            std::string block(1 + 32, '\0');
            block[0] = 2;
            const std::string title = "StreamTitle='Signal - Three';";
            block.replace(1, title.size(), title);
            for (size_t at = from; at < body.size(); at += source.metaInterval) {
                wire += body.substr(at, source.metaInterval);
                if (at + source.metaInterval < body.size())
                    wire += block;
            }
        } else {
            wire = body.substr(from);
        }
        if (!exchange.send(nettest::httpResponse(from ? "206 Partial Content" : "200 OK", headers)))
            return;
        if (!source.slow) {
            exchange.send(wire);
            return;
        }
        const size_t piece = std::max<size_t>(wire.size() / 64, 512);
        for (size_t at = 0; at < wire.size() && !exchange.stopping(); at += piece) {
            if (!exchange.send(wire.substr(at, piece)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
}

const std::string& codecFile(const Codec& codec)
{
    return CodecFiles::codecFile(codec, kFrames);
}

struct ReadCase
{
    const Codec* codec;
    const char* service;
    unsigned int initFlags;
    const Source* source;
};

std::vector<ReadCase> cases()
{
    std::vector<ReadCase> all;
    for (const Codec& c : CodecFiles::streamedCodecs())
        for (const Source& s : kSources) {
            all.push_back({ &c, "FromUpdate", ZEVO_INIT_STREAM_FROM_UPDATE, &s });
            all.push_back({ &c, "StreamThread", ZEVO_INIT_NORMAL, &s });
        }
    return all;
}

std::string caseName(const ::testing::TestParamInfo<ReadCase>& info)
{
    return std::string(info.param.codec->name) + info.param.service + info.param.source->name;
}

class StreamReadData : public ::testing::TestWithParam<ReadCase>
{
protected:
    void SetUp() override
    {
        const ReadCase& c = GetParam();
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->init(8, c.initFlags, nullptr), ZEVO_OK);
        mFile = codecFile(*c.codec);
        mPath = mFile;
        if (c.source->server) {
            const std::string name = mFile.substr(mFile.rfind('/'));
            mServer.reset(new nettest::HttpTestServer(serveAs(*c.source, fileText(mFile))));
            mPath = mServer->origin() + name;
        }
    }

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

    System* mSystem = nullptr;
    std::string mFile;
    /// The file, or its address on the test's server.
    std::string mPath;
    std::unique_ptr<nettest::HttpTestServer> mServer;
};

TEST_P(StreamReadData, AStreamReadsFromFrame0ToItsEndAsTheFileOnlyOpened)
{
    const ReadCase& c = GetParam();
    unsigned int fileLength = 0, fileFrameBytes = 0;
    const Bytes file = readStream(mFile, ZEVO_CREATESTREAM | ZEVO_OPENONLY, &fileLength, &fileFrameBytes);
    ASSERT_GT(fileFrameBytes, 0u);
    ASSERT_GT(fileLength, kRate) << "longer than a decode buffer";
    ASSERT_EQ(file.size(), (size_t)fileLength * fileFrameBytes) << "the file only opened: the whole length";

    struct Way
    {
        const char* name;
        unsigned int mode;
    };
    for (const Way& way : { Way { "only opened", ZEVO_OPENONLY }, Way { "not looping", ZEVO_LOOP_DISABLED },
                            Way { "looping", ZEVO_LOOP_FORWARD } }) {
        SCOPED_TRACE(way.name);
        unsigned int length = 0, frameBytes = 0;
        const Bytes made = readStream(mPath, ZEVO_CREATESTREAM | way.mode, &length, &frameBytes);
        // A source that cannot seek may leave the length unknown; it is never a made-up one.
        if (c.source->server && !c.source->ranges) {
            EXPECT_TRUE(length == fileLength || length == 0xFFFFFFFFu) << length;
        } else {
            EXPECT_EQ(length, fileLength);
        }
        EXPECT_EQ(frameBytes, fileFrameBytes);
        EXPECT_EQ(made.size() / fileFrameBytes, file.size() / fileFrameBytes) << "every frame the file holds";
        const size_t common = std::min(made.size(), file.size());
        size_t first = 0;
        while (first < common && made[first] == file[first])
            first++;
        EXPECT_EQ(first, common) << "bit-exact with the file only opened; first difference in frame "
                                 << first / fileFrameBytes;
    }
    if (std::string(c.codec->name) == "WAV") {
        const std::vector<short> pcm = mpegTestSignal(kFrames, kChannels, kRate, 7);
        ASSERT_EQ(file.size(), pcm.size() * sizeof(short));
        EXPECT_EQ(0, memcmp(file.data(), pcm.data(), file.size())) << "the file's own samples";
    }
}

TEST_P(StreamReadData, AChannelPlayingTheStreamStopsWhenItsDataEnds)
{
    unsigned int fileLength = 0, fileFrameBytes = 0;
    ASSERT_FALSE(readStream(mFile, ZEVO_CREATESTREAM | ZEVO_OPENONLY, &fileLength, &fileFrameBytes).empty());
    unsigned int block = 0;
    int blocks = 0;
    ASSERT_EQ(mSystem->getDSPBufferSize(&block, &blocks), ZEVO_OK);
    ASSERT_GT(block, 0u);
    int rate = 0;
    ZEVO_SPEAKERMODE speakers = ZEVO_SPEAKERMODE_DEFAULT;
    ASSERT_EQ(mSystem->getSoftwareFormat(&rate, &speakers, nullptr), ZEVO_OK);
    ASSERT_GT(rate, 0);
    // The file's frames at the mix's rate.
    const unsigned long long length = (unsigned long long)fileLength * (unsigned int)rate / kRate;

    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createStream(mPath.c_str(), ZEVO_LOOP_DISABLED, nullptr, &sound), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    // Each update mixes one block and serves the stream after it; the stream ends on its own, whatever its
    // source said of its length, within half a second of audio after its last frame.
    const unsigned long long endBy = length + (unsigned int)rate / 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    unsigned long long mixed = 0;
    bool playing = true;
    while (playing && mixed <= endBy + 10ull * (unsigned int)rate && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        mixed += block;
        if (channel->isPlaying(&playing) != ZEVO_OK)
            playing = false;
    }
    EXPECT_FALSE(playing) << "still playing after " << mixed << " mixed frames of a file of " << length;
    EXPECT_GE(mixed, length) << "it played to its end";
    EXPECT_LE(mixed, endBy) << "it stopped at its end";
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_P(StreamReadData, ASampleOfTheSourceHoldsEveryFrameOfTheFile)
{
    unsigned int fileLength = 0, fileFrameBytes = 0;
    const Bytes file = readStream(mFile, ZEVO_CREATESTREAM | ZEVO_OPENONLY, &fileLength, &fileFrameBytes);
    ASSERT_FALSE(file.empty());

    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound(mPath.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
    unsigned int length = 0;
    EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, fileLength);
    void* data = nullptr;
    void* wrapped = nullptr;
    unsigned int bytes = 0, wrappedBytes = 0;
    ASSERT_EQ(sound->lock(0, (unsigned int)file.size(), &data, &wrapped, &bytes, &wrappedBytes), ZEVO_OK);
    ASSERT_EQ(bytes, file.size());
    EXPECT_EQ(0, memcmp(data, file.data(), file.size())) << "the frames the file holds";
    EXPECT_EQ(sound->unlock(data, wrapped, bytes, wrappedBytes), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST(StreamReadDataEmpty, AnOggWithoutAudioThatCannotSeekIsNoSampleAndAStreamOfNoFrames)
{
    TempFolder folder;
    const std::string wav = folder.file("empty.wav");
    ASSERT_TRUE(writePcmWav(wav, {}, kChannels, kRate));
    const std::string ogg = folder.file("empty.ogg");
    run("oggenc -Q -o '" + ogg + "' '" + wav + "'", ogg);
    // No ranges and no length: a small body with its length could be sought in memory.
    const Source plain { "HttpNoRangesNoLength", true, false, false, false, 0 };
    nettest::HttpTestServer server(serveAs(plain, fileText(ogg)));
    const std::string path = server.origin() + "/empty.ogg";
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_ERR_FILE_BAD);
    EXPECT_EQ(sound, nullptr);
    ASSERT_EQ(system->createStream(path.c_str(), ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    unsigned char buffer[4096];
    unsigned int got = 1;
    EXPECT_EQ(sound->readData(buffer, sizeof(buffer), &got), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

INSTANTIATE_TEST_SUITE_P(Codecs, StreamReadData, ::testing::ValuesIn(cases()),
                         caseName);

} // namespace
