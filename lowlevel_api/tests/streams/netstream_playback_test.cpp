// End to end: a WAV file served by a loopback HTTP or HTTPS server plays as a stream into the non-real-time
// WAV writer exactly as the same file from disk, also after a seek that the server answers with a range; a
// stalled network stream holds up no disk stream.
#include "streams_test_support.h"

#include "net/http_test_server.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace StreamTest;
using nettest::HttpExchange;
using nettest::HttpRequest;
using nettest::httpResponse;
using nettest::HttpTestServer;

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Serves `body` with its length and ranges, as a web server serves a file.
nettest::HttpHandler fileHandler(const std::string& body)
{
    return [body](const HttpRequest& r, HttpExchange& x) {
        const std::string range = r.header("Range");
        size_t from = range.rfind("bytes=", 0) == 0 ? std::stoul(range.substr(6)) : 0;
        if (from >= body.size())
            from = 0;
        const std::string rest = body.substr(from);
        const std::string headers
            = "Content-Length: " + std::to_string(rest.size()) + "\r\nAccept-Ranges: bytes\r\n";
        x.send(httpResponse(from ? "206 Partial Content" : "200 OK", headers, rest));
    };
}

/// Serves `body` whole to every request, with its length and without ranges, as a server that takes none.
nettest::HttpHandler wholeBodyHandler(const std::string& body)
{
    return [body](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body));
    };
}

struct Seek
{
    int update;
    unsigned int frame;
};

/// How a stream is played: its loop, the channel's jumps (before the given updates), the stream service.
struct Play
{
    int updates = 40;
    std::vector<Seek> seeks;
    unsigned int loopMode = ZEVO_LOOP_DISABLED;
    int loopCount = -2;
    unsigned int initFlags = ZEVO_INIT_STREAM_FROM_UPDATE;
    /// The mix block in frames (0: the engine's).
    unsigned int block = 0;
};

/// Plays `source` as a stream as `play` says. With the stream thread each update waits for a whole pass of it,
/// so that the mix does not depend on timing.
std::vector<float> renderStream(const std::string& source, const std::string& mix, const Play& play)
{
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    if (!system)
        return {};
    EXPECT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK);
    // There is no public call for the block length before init.
    if (play.block) {
        ((SystemI*)system)->mDSPBlockSize = play.block;
        ((SystemI*)system)->mDSPBufferLength = play.block * 4;
    }
    EXPECT_EQ(system->init(8, play.initFlags, (void*)mix.c_str()), ZEVO_OK);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(source.c_str(), ZEVO_CREATESTREAM | ZEVO_MODE_2D | play.loopMode, nullptr, &sound),
        ZEVO_OK);
    Channel* channel = nullptr;
    if (sound) {
        EXPECT_EQ(system->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    }
    if (channel) {
        if (play.loopCount != -2) {
            EXPECT_EQ(channel->setLoopCount(play.loopCount), ZEVO_OK);
        }
        EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
    }
    const bool waits = !(play.initFlags & ZEVO_INIT_STREAM_FROM_UPDATE);
    for (int i = 0; i < play.updates; i++) {
        for (const Seek& seek : play.seeks)
            if (channel && i == seek.update) {
                EXPECT_EQ(channel->setPosition(seek.frame, ZEVO_TIMEUNIT_PCM), ZEVO_OK) << "update " << i;
            }
        EXPECT_EQ(system->update(), ZEVO_OK);
        if (waits) {
            EXPECT_TRUE(waitForStreamPasses(system));
        }
    }
    if (sound) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
    return readFloatData(mix);
}

std::vector<float> renderStream(
    const std::string& source, const std::string& mix, int updates, int seekAt, unsigned int seekFrame)
{
    Play play;
    play.updates = updates;
    if (seekAt >= 0)
        play.seeks.push_back({ seekAt, seekFrame });
    return renderStream(source, mix, play);
}

/// A stream's PCM as a game reads it with readData: `first` bytes, a seekData to `to`, then to the end.
std::string readStream(const std::string& source, unsigned int first, unsigned int to, ZEVO_RESULT* seekResult)
{
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    if (!system)
        return {};
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(source.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    std::string pcm;
    if (sound) {
        std::string buffer(first, '\0');
        unsigned int got = 0;
        EXPECT_EQ(sound->readData(&buffer[0], first, &got), ZEVO_OK);
        *seekResult = sound->seekData(to);
        if (*seekResult == ZEVO_OK) {
            buffer.assign(65536, '\0');
            for (;;) {
                got = 0;
                const ZEVO_RESULT r = sound->readData(&buffer[0], (unsigned int)buffer.size(), &got);
                pcm.append(buffer, 0, got);
                if (r != ZEVO_OK) {
                    EXPECT_EQ(r, ZEVO_ERR_FILE_EOF);
                    break;
                }
            }
        }
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
    return pcm;
}

class NetStreamPlayback : public ::testing::Test
{
protected:
    const nettest::TestAuthority* sAuthority = &nettest::trustedAuthority();
};

TEST_F(NetStreamPlayback, HttpAndHttpsPlayTheDiskFileBitForBitAlsoAfterARangeSeek)
{
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    WavSpec wav;
    wav.frames = 150000;
    ASSERT_NO_FATAL_FAILURE(writeWav(source, wav));
    const std::string body = fileBytes(source);
    HttpTestServer plain(fileHandler(body));
    HttpTestServer secure(fileHandler(body), sAuthority->issue("IP:127.0.0.1"));

    struct Run
    {
        const char* name;
        int seekAt;
    };
    for (const Run& run : { Run { "straight", -1 }, Run { "seek", 12 } }) {
        SCOPED_TRACE(run.name);
        const std::vector<float> disk = renderStream(source, folder.file("disk.wav"), 40, run.seekAt, 90000);
        ASSERT_GE(disk.size(), (size_t)40 * kBlock * 2);
        for (const HttpTestServer* server : { &plain, &secure }) {
            SCOPED_TRACE(server->origin());
            const std::vector<float> net = renderStream(
                server->origin() + "/source.wav", folder.file("net.wav"), 40, run.seekAt, 90000);
            ASSERT_EQ(net.size(), disk.size());
            EXPECT_EQ(std::memcmp(net.data(), disk.data(), disk.size() * sizeof(float)), 0) << "bit for bit";
        }
    }
    bool ranged = false;
    for (const HttpTestServer* server : { &plain, &secure })
        for (const HttpRequest& r : server->requests())
            ranged = ranged || r.hasHeader("Range");
    EXPECT_TRUE(ranged) << "the seek asked the servers for a range";
}

// A server that takes no ranges, a body longer than the file keeps in memory: a loop, a seek back past what is
// kept and a seek ahead reissue the request from 0 and read on to their place, and play what the disk plays.
TEST_F(NetStreamPlayback, AServerWithoutRangesLoopsAndSeeksAsTheDiskFile)
{
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    WavSpec wav;
    // 320,044 bytes: frames from about 65,500 on lie past the 256 KB the file keeps.
    wav.frames = 80000;
    ASSERT_NO_FATAL_FAILURE(writeWav(source, wav));
    const std::string body = fileBytes(source);
    ASSERT_GT(body.size(), 256u * 1024u);
    HttpTestServer server(wholeBodyHandler(body));
    const std::string url = server.origin() + "/source.wav";

    // Blocks of 4096 frames: few updates, each waited for with the stream thread.
    const unsigned int block = 4096;
    Play seeks;
    seeks.block = block;
    // On a way past the kept head, back (still past it), then into the head and on across its end.
    seeks.seeks = { { 3, 72000 }, { 4, 68000 }, { 5, 2000 } };
    seeks.updates = 28;
    Play loop = seeks;
    loop.seeks.clear();
    loop.loopMode = ZEVO_LOOP_FORWARD;
    loop.loopCount = 1;
    loop.updates = 44;
    struct Run
    {
        const char* name;
        Play play;
    };
    for (const Run& run : { Run { "seeks", seeks }, Run { "loop", loop } })
        for (unsigned int flags : { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, 0u }) {
            SCOPED_TRACE(std::string(run.name) + (flags ? " from the update" : " stream thread"));
            Play play = run.play;
            play.initFlags = flags;
            const std::vector<float> disk = renderStream(source, folder.file("disk.wav"), play);
            ASSERT_GE(disk.size(), (size_t)play.updates * block * 2);
            const std::vector<float> net = renderStream(url, folder.file("net.wav"), play);
            ASSERT_EQ(net.size(), disk.size());
            size_t differs = 0;
            while (differs < disk.size() && net[differs] == disk[differs])
                differs++;
            EXPECT_EQ(differs, disk.size()) << "first difference at frame " << differs / 2;
            // It ends: the tail of the mix is silence in both.
            EXPECT_EQ(disk[disk.size() - 1], 0.0f);
        }

    // A game's seekData back to the start and past the kept head, then its reads to the end.
    for (unsigned int to : { 0u, 70000u }) {
        SCOPED_TRACE("seekData " + std::to_string(to));
        ZEVO_RESULT diskSeek = ZEVO_OK;
        ZEVO_RESULT netSeek = ZEVO_OK;
        const std::string disk = readStream(source, 200000, to, &diskSeek);
        const std::string net = readStream(url, 200000, to, &netSeek);
        EXPECT_EQ(diskSeek, ZEVO_OK);
        EXPECT_EQ(netSeek, ZEVO_OK);
        EXPECT_EQ(disk.size(), (size_t)(wav.frames - to) * 4);
        EXPECT_TRUE(net == disk) << "read " << net.size() << " bytes of " << disk.size();
    }
}

TEST_F(NetStreamPlayback, StalledHttpsServerDoesNotHoldUpADiskStream)
{
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    WavSpec wav;
    wav.frames = 100000;
    ASSERT_NO_FATAL_FAILURE(writeWav(source, wav));
    const std::string body = fileBytes(source);
    // The header and the first three quarters arrive, then nothing more.
    HttpTestServer stalled(
        [&](const HttpRequest&, HttpExchange& x) {
            x.send(httpResponse("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n",
                body.substr(0, body.size() * 3 / 4)));
            x.stall();
        },
        sAuthority->issue("IP:127.0.0.1"));

    const std::vector<float> alone = renderStream(source, folder.file("alone.wav"), 30, -1, 0);

    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(8, 0, nullptr), ZEVO_OK);
    Sound* network = nullptr;
    ASSERT_EQ(system->createSound((stalled.origin() + "/live.wav").c_str(), ZEVO_CREATESTREAM | ZEVO_MODE_2D,
                  nullptr, &network),
        ZEVO_OK);
    // It plays until its stream thread waits for data that does not come, and its file's fill waits on the
    // server.
    const auto stallStart = std::chrono::steady_clock::now();
    Channel* playing = nullptr;
    ASSERT_EQ(system->playSound(network, nullptr, false, &playing), ZEVO_OK);
    // No update of this engine: its stream thread alone consumes what arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The disk stream plays beside it in a second engine.
    auto disk = std::async(
        std::launch::async, [&] { return renderStream(source, folder.file("beside.wav"), 30, -1, 0); });
    const bool done = disk.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(done) << "the disk stream finished while the network stream stalled";
    if (!done)
        stalled.stop();
    const std::vector<float> beside = disk.get();
    EXPECT_EQ(beside, alone);
    // Releasing the stalled stream cancels its waiting read.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(network->release(), ZEVO_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(system->release(), ZEVO_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - stallStart, std::chrono::seconds(20))
        << "nothing waited for the stalled server";
}

} // namespace
