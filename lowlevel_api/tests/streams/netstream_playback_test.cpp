// End to end: a WAV file served by a loopback HTTP or HTTPS server plays as a stream into the non-real-time
// WAV writer exactly as the same file from disk, also after a seek that the server answers with a range; a
// stalled network stream holds up no disk stream.
#include "streams_test_support.h"

#include "net/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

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

/// Plays `source` as a stream; after `seekAt` updates (never when negative) the channel jumps to `seekFrame`.
std::vector<float> renderStream(
    const std::string& source, const std::string& mix, int updates, int seekAt, unsigned int seekFrame)
{
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    if (!system)
        return {};
    EXPECT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK);
    EXPECT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, (void*)mix.c_str()), ZEVO_OK);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(
                  source.c_str(), ZEVO_CREATESTREAM | ZEVO_MODE_2D | ZEVO_LOOP_DISABLED, nullptr, &sound),
        ZEVO_OK);
    Channel* channel = nullptr;
    if (sound) {
        EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    }
    for (int i = 0; i < updates; i++) {
        if (channel && i == seekAt) {
            EXPECT_EQ(channel->setPosition(seekFrame, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        }
        EXPECT_EQ(system->update(), ZEVO_OK);
    }
    if (sound) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
    return readFloatData(mix);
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
