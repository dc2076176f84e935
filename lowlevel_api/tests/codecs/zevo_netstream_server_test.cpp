// Network streams from a server that misbehaves as real servers, proxies and links do: it stalls after part of
// the body with its socket left open, accepts and never answers, answers its headers only, sends slowly, sends
// in bursts with pauses, or closes after part of a body whose full length it announced. Every codec the engine
// streams, served with ranges or without, played by the stream thread or by the update, as a game plays it
// (a non-blocking open, the update at a frame's pace, the open state, then release): no update waits on the
// server, a stream without data says it starves, every stream ends or fails within the network time-out of
// its data's end, and a release returns as soon.
#include "zevo.h"
#include "zevo_call_clock.h"
#include "zevo_channel_capture.h"
#include "zevo_codec_files.h"
#include "zevo_codec_test_support.h"
#include "zevo_mpeg_test_support.h"
#include "zevo_net.h"
#include "zevo_os_net.h"
#include "zevo_test_support.h"

#include "net/http_test_server.h"
#include "tracker/tracker_song_writer.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;
using Clock = std::chrono::steady_clock;

namespace {

// Short, so that the whole table runs in seconds; every wait below is measured against it.
constexpr int kTimeoutMs = 300;
constexpr unsigned int kFrames = CodecFiles::kRate / 2; // half a second
constexpr double kFileSeconds = 0.5;
// A decode buffer of 200 ms: the open needs less than the stalled server sends, and the refill stays ahead of
// the blocks the output mixes before the first update comes.
constexpr unsigned int kDecodeFrames = CodecFiles::kRate / 5;
constexpr int kUpdateBudgetMs = 50;

enum class Kind
{
    Stall,       // 60 % of the body, then nothing, the socket open
    NeverAnswer, // accepts, reads the request, sends nothing
    HeadersOnly, // the answer's head, then nothing
    Slow,        // 70 % at once, then the rest at a quarter of its playing rate
    Bursts,      // 70 % at once, a pause shorter than the time-out, the rest at once
    Cut,         // the full length announced, the connection closed after half the body
    ChunkedCut,  // chunked, the connection closed after half the body, without the last chunk
    NoLengthCut, // no length, the connection closed after half the body
    ChunkedShort, // chunked, the last chunk after 40 % of the body
    TwoLengths,  // two Content-Length headers that differ: the body's and half of it
    Ipv6,        // the whole body at once from ::1, asked for by its address in brackets
    Gzip,        // the whole body, said to be in the gzip content coding
    Whole,       // the whole body at once, as a web server sends a file
    NoLength,    // the whole body at once, no length, the connection closed at its end
    Chunked,     // the whole body at once in chunks, with its last chunk
};

struct Behaviour
{
    const char* name;
    Kind kind;
};

const Behaviour kBehaviours[] = {
    { "Stall", Kind::Stall },
    { "NeverAnswer", Kind::NeverAnswer },
    { "HeadersOnly", Kind::HeadersOnly },
    { "Slow", Kind::Slow },
    { "Bursts", Kind::Bursts },
    { "Cut", Kind::Cut },
    { "ChunkedCut", Kind::ChunkedCut },
    { "NoLengthCut", Kind::NoLengthCut },
    { "ChunkedShort", Kind::ChunkedShort },
    { "TwoLengths", Kind::TwoLengths },
    { "Ipv6", Kind::Ipv6 },
    { "Gzip", Kind::Gzip },
};

// A body whose length the server does not give: ranges mean nothing to it.
bool withoutLength(Kind kind)
{
    return kind == Kind::ChunkedCut || kind == Kind::NoLengthCut || kind == Kind::ChunkedShort;
}

// A server that stops sending before the body's end: what played is compared with what arrived.
bool stopsEarly(Kind kind)
{
    return kind == Kind::Stall || kind == Kind::Cut || withoutLength(kind);
}

struct Source
{
    std::string name;
    std::string body;
    /// A tracker song is read whole by its open: it never starves while it plays.
    bool streamed;
    /// What the channel plays of the file from disk: the frames every network play is compared with.
    std::vector<float> reference;
    /// What the channel plays from disk of the part of the file a server sends before it stops, by the percent of
    /// the body it sends.
    std::map<int, std::vector<float>> parts;
};

// The percent of a body a server that stops early sends.
int sentPercent(Kind kind)
{
    return kind == Kind::Stall ? 60 : kind == Kind::ChunkedShort ? 40 : 50;
}

// The bytes of a body of `size` a stalling or a cutting server sends before it stops.
size_t sentBefore(Kind kind, size_t size)
{
    return size * (size_t)sentPercent(kind) / 100;
}

// `body` in the chunked coding, 5,000 bytes a chunk.
std::string chunkedWire(const std::string& body)
{
    std::string wire;
    for (size_t at = 0; at < body.size(); at += 5000) {
        const std::string piece = body.substr(at, 5000);
        char size[16];
        snprintf(size, sizeof(size), "%zx\r\n", piece.size());
        wire += size + piece + "\r\n";
    }
    return wire;
}

// The frames of a play up to its last sound: the silence a voice mixes after its data's end is not played data.
size_t audibleFrames(const std::vector<float>& frames)
{
    size_t n = frames.size();
    while (n && frames[n - 1] == 0.0f)
        n--;
    return (n + CodecFiles::kChannels - 1) / CodecFiles::kChannels;
}

// How `heard` plays `expected` frame for frame, where a voice that had nothing to play went on over silence and
// then on with the next frame: the expected frames it played in order, the silent frames it put between them, and
// the heard frames so accounted for (up to `heardFrames`; fewer at the first frame that is neither).
struct GapMatch
{
    size_t frames = 0;
    size_t silent = 0;
    size_t heard = 0;
};

GapMatch matchWithGaps(const std::vector<float>& heard, const std::vector<float>& expected, size_t heardFrames)
{
    const size_t ch = CodecFiles::kChannels;
    GapMatch m;
    heardFrames = std::min(heardFrames, heard.size() / ch);
    while (m.heard < heardFrames) {
        const float* h = &heard[m.heard * ch];
        if (m.frames < expected.size() / ch && std::equal(h, h + ch, &expected[m.frames * ch])) {
            m.frames++;
        } else if (std::all_of(h, h + ch, [](float v) { return v == 0.0f; })) {
            m.silent++;
        } else {
            break;
        }
        m.heard++;
    }
    return m;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Capture = ZevoTest::ChannelCapture;

// The engine's mix at the files' own rate, so that the channel plays their frames as they are.
ZEVO_RESULT setFormat(System* system)
{
    return system->setSoftwareFormat((int)CodecFiles::kRate, ZEVO_SPEAKERMODE_STEREO, 0);
}

DSP* addCapture(System* system, Channel* channel, Capture* capture)
{
    return Capture::add(system, channel, capture);
}

// The file from disk, streamed and played to its end through the non-real-time output; a tracker song, which
// plays on, for longer than any case runs.
std::vector<float> playLocal(const std::string& path, bool ends)
{
    Capture capture;
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    EXPECT_EQ(setFormat(system), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    Sound* sound = nullptr;
    Channel* channel = nullptr;
    EXPECT_EQ(system->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_DISABLED, nullptr, &sound), ZEVO_OK);
    EXPECT_EQ(system->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    DSP* dsp = addCapture(system, channel, &capture);
    EXPECT_NE(dsp, nullptr);
    EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
    bool playing = true;
    const size_t longest = (size_t)CodecFiles::kRate * CodecFiles::kChannels * 4;
    for (int update = 0; playing && update < 10000 && (ends || capture.frames.size() < longest); update++) {
        EXPECT_EQ(system->update(), ZEVO_OK);
        if (channel->isPlaying(&playing) != ZEVO_OK)
            playing = false;
    }
    EXPECT_EQ(playing, !ends) << path;
    sound->release();
    if (dsp)
        dsp->release();
    system->release();
    EXPECT_FALSE(capture.frames.empty()) << path;
    return capture.frames;
}

// The start of a file from disk, played to its end; nothing where its decoder does not take the file cut short
// (an Ogg file's open looks for its last page).
std::vector<float> playLocalPart(const std::string& path)
{
    Capture capture;
    System* system = nullptr;
    if (createSystem(&system) != ZEVO_OK)
        return {};
    EXPECT_EQ(setFormat(system), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    Sound* sound = nullptr;
    Channel* channel = nullptr;
    DSP* dsp = nullptr;
    if (system->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_DISABLED, nullptr, &sound) == ZEVO_OK
        && system->playSound(sound, nullptr, true, &channel) == ZEVO_OK) {
        dsp = addCapture(system, channel, &capture);
        EXPECT_NE(dsp, nullptr);
        EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
        bool playing = true;
        for (int update = 0; playing && update < 10000; update++)
            if (system->update() != ZEVO_OK || channel->isPlaying(&playing) != ZEVO_OK)
                playing = false;
    }
    if (sound)
        sound->release();
    if (dsp)
        dsp->release();
    system->release();
    return capture.frames;
}

const std::vector<Source>& sources()
{
    static std::vector<Source> all;
    static std::once_flag made;
    std::call_once(made, [] {
        for (const CodecFiles::Codec& c : CodecFiles::streamedCodecs())
            all.push_back({ c.name, fileText(CodecFiles::codecFile(c, kFrames)), true, {}, {} });
        TrackerTest::Song song;
        song.orders = { 0 };
        song.patterns.emplace_back(8, 4);
        TrackerTest::Sample sample;
        sample.frames = TrackerTest::cycle(32, 100);
        sample.loopLength = 32;
        song.samples.push_back(sample);
        song.patterns[0].at(0, 0, 4).note = 428;
        song.patterns[0].at(0, 0, 4).instrument = 1;
        const TrackerTest::Bytes mod = TrackerTest::writeMod(song);
        all.push_back({ "Tracker", std::string(mod.begin(), mod.end()), false, {}, {} });
        TempFolder folder;
        for (Source& source : all) {
            const std::string path = folder.file("local-" + source.name);
            std::ofstream(path, std::ios::binary) << source.body;
            source.reference = playLocal(path, source.streamed);
            if (!source.streamed)
                continue;
            for (const Behaviour& b : kBehaviours) {
                if (!stopsEarly(b.kind) || source.parts.count(sentPercent(b.kind)))
                    continue;
                const std::string part = folder.file("part-" + source.name);
                std::ofstream(part, std::ios::binary) << source.body.substr(0, sentBefore(b.kind, source.body.size()));
                source.parts[sentPercent(b.kind)] = playLocalPart(part);
            }
        }
    });
    return all;
}

// The steady clock's milliseconds at which the server last sent the end of a body (0: never).
using SentAt = std::shared_ptr<std::atomic<long long>>;

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

nettest::HttpHandler serve(const std::string& body, Kind kind, bool ranges, SentAt sent = nullptr)
{
    return [body, kind, ranges, sent](const nettest::HttpRequest& request, nettest::HttpExchange& x) {
        if (kind == Kind::NeverAnswer) {
            x.stall();
            return;
        }
        if (kind == Kind::ChunkedCut || kind == Kind::ChunkedShort) {
            const std::string wire = chunkedWire(body.substr(0, sentBefore(kind, body.size())));
            x.send(nettest::httpResponse(
                "200 OK", "Transfer-Encoding: chunked\r\n", wire + (kind == Kind::ChunkedShort ? "0\r\n\r\n" : "")));
            return;
        }
        if (kind == Kind::NoLengthCut) {
            x.send(nettest::httpResponse("200 OK", "", body.substr(0, sentBefore(kind, body.size()))));
            return;
        }
        if (kind == Kind::NoLength) {
            x.send(nettest::httpResponse("200 OK", "", body));
            return;
        }
        if (kind == Kind::Chunked) {
            x.send(nettest::httpResponse("200 OK", "Transfer-Encoding: chunked\r\n", chunkedWire(body) + "0\r\n\r\n"));
            return;
        }
        if (kind == Kind::TwoLengths) {
            x.send(nettest::httpResponse("200 OK",
                "Content-Length: " + std::to_string(body.size()) + "\r\nContent-Length: "
                    + std::to_string(body.size() / 2) + "\r\n",
                body));
            return;
        }
        size_t from = 0;
        const std::string range = request.header("Range");
        if (ranges && range.rfind("bytes=", 0) == 0)
            from = std::min<size_t>(std::stoul(range.substr(6)), body.size());
        std::string headers = "Content-Length: " + std::to_string(body.size() - from) + "\r\n";
        if (kind == Kind::Gzip)
            headers += "Content-Encoding: gzip\r\n";
        if (ranges)
            headers += "Accept-Ranges: bytes\r\n";
        const std::string rest = body.substr(from);
        if (!x.send(nettest::httpResponse(from ? "206 Partial Content" : "200 OK", headers)))
            return;
        const size_t part = rest.size() * 70 / 100;
        switch (kind) {
        case Kind::NeverAnswer:
        case Kind::HeadersOnly:
            x.stall();
            return;
        case Kind::Stall:
            x.send(rest.substr(0, sentBefore(kind, rest.size())));
            x.stall();
            return;
        case Kind::Cut:
            x.send(rest.substr(0, sentBefore(kind, rest.size())));
            return;
        case Kind::ChunkedCut:
        case Kind::NoLengthCut:
        case Kind::ChunkedShort:
        case Kind::TwoLengths:
        case Kind::Ipv6:
        case Kind::Gzip:
        case Kind::Whole:
        case Kind::NoLength:
        case Kind::Chunked:
            x.send(rest);
            return;
        case Kind::Bursts:
            x.send(rest.substr(0, part));
            std::this_thread::sleep_for(std::chrono::milliseconds(kTimeoutMs * 3 / 4));
            x.send(rest.substr(part));
            if (sent)
                sent->store(nowMs());
            return;
        case Kind::Slow: {
            x.send(rest.substr(0, part));
            const size_t perSecond = std::max<size_t>((size_t)(body.size() / kFileSeconds / 4), 256);
            const size_t piece = std::max<size_t>(perSecond / 20, 16);
            for (size_t at = part; at < rest.size() && !x.stopping(); at += piece) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (!x.send(rest.substr(at, piece)))
                    return;
            }
            if (sent)
                sent->store(nowMs());
            return;
        }
        }
    };
}

struct Case
{
    const Source* source;
    const Behaviour* behaviour;
    const char* service;
    unsigned int initFlags;
    bool ranges;
};

std::string caseName(const Case& c)
{
    return c.source->name + "/" + c.behaviour->name + "/" + c.service + (c.ranges ? "/ranges" : "/noranges");
}

struct Outcome
{
    /// The longest any update waited (CallClock), and the longest wall time of one.
    double longestUpdateMs = 0;
    double longestUpdateWallMs = 0;
    bool starving = false;
    bool played = false;
    /// The stream opened with no frames at all.
    bool empty = false;
    /// The play began this long before the server sent the body's end (negative: after it).
    double playedEarlyMs = 0;
    /// Milliseconds from the creation to the end of the stream (it stopped playing) or its failure; -1: neither.
    double endMs = -1;
    double failedMs = -1;
    ZEVO_RESULT failure = ZEVO_OK;
    /// Milliseconds from the creation to the stop of a failed stream's voice; -1: it had none, or it played on.
    double stoppedMs = -1;
    double releaseMs = 0;
    int updates = 0;
    /// What the channel played.
    std::vector<float> heard;
    std::string error;
};

// Engines of cases that run side by side start and stop one at a time: only their streams run together.
std::mutex& engineLock()
{
    static std::mutex lock;
    return lock;
}

System* startEngine(unsigned int initFlags)
{
    std::lock_guard<std::mutex> hold(engineLock());
    System* system = nullptr;
    if (createSystem(&system) != ZEVO_OK)
        return nullptr;
    if (setFormat(system) != ZEVO_OK || system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND) != ZEVO_OK
        || system->init(8, initFlags, nullptr) != ZEVO_OK) {
        system->release();
        return nullptr;
    }
    return system;
}

void stopEngine(System* system)
{
    std::lock_guard<std::mutex> hold(engineLock());
    system->release();
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A game's frame loop over one stream, for at most `runMs`: the open (on non-blocking open thread `thread`), the
// play, the update every 10 ms.
Outcome play(const Case& c, double runMs, int thread)
{
    Outcome out;
    SentAt sent = std::make_shared<std::atomic<long long>>(0);
    nettest::HttpTestServer server(serve(c.source->body, c.behaviour->kind, c.ranges, sent),
        c.behaviour->kind == Kind::Ipv6 ? nettest::Loopback::V6 : nettest::Loopback::V4);
    long long playedAt = 0;
    System* system = startEngine(c.initFlags);
    if (!system) {
        out.error = "no engine";
        return out;
    }
    const std::string url = server.origin() + "/" + c.source->name;
    const Clock::time_point start = Clock::now();
    Sound* sound = nullptr;
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.asyncthreadindex = thread;
    info.decodebuffersize = kDecodeFrames;
    ZEVO_RESULT created
        = system->createSound(url.c_str(), ZEVO_CREATESTREAM | ZEVO_NONBLOCKING | ZEVO_LOOP_DISABLED, &info, &sound);
    if (created != ZEVO_OK || !sound) {
        out.error = "createSound gave " + std::to_string((int)created);
        stopEngine(system);
        return out;
    }
    Channel* channel = nullptr;
    Capture capture;
    DSP* dsp = nullptr;
    while (msSince(start) < runMs) {
        const CallClock before;
        system->update();
        out.longestUpdateMs = std::max(out.longestUpdateMs, before.waitedMs());
        out.longestUpdateWallMs = std::max(out.longestUpdateWallMs, before.wallMs());
        out.updates++;
        int state = ZEVO_OPENSTATE_OPENING;
        bool starving = false;
        ZEVO_RESULT result = sound->getOpenState(&state, nullptr, &starving, nullptr);
        out.starving = out.starving || (channel && starving);
        if (out.failedMs < 0 && (state == ZEVO_OPENSTATE_FAILED || (result != ZEVO_OK && result != ZEVO_ERR_NOT_READY))) {
            out.failedMs = msSince(start);
            out.failure = result;
            if (!channel)
                break;
        }
        if (out.failedMs >= 0) {
            // The voice of a failed stream plays out what was decoded, then stops.
            bool playing = false;
            if (channel->isPlaying(&playing) != ZEVO_OK || !playing) {
                out.stoppedMs = msSince(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (!channel && state == ZEVO_OPENSTATE_READY) {
            ZEVO_RESULT r = system->playSound(sound, nullptr, true, &channel);
            if (r != ZEVO_OK)
                channel = nullptr;
            dsp = channel ? addCapture(system, channel, &capture) : nullptr;
            if (!dsp || channel->setPaused(false) != ZEVO_OK) {
                unsigned int length = 0;
                sound->getLength(&length, ZEVO_TIMEUNIT_PCM);
                // A stream of no frames (a body cut before its first audio) has nothing to play.
                out.empty = !channel && length == 0 && r == ZEVO_ERR_INVALID_POSITION;
                if (!out.empty)
                    out.error = "no capture of the channel: playSound gave " + std::to_string((int)r)
                        + ", the sound's length " + std::to_string(length);
                break;
            }
            out.played = channel != nullptr;
            playedAt = nowMs();
        } else if (channel) {
            bool playing = false;
            if (channel->isPlaying(&playing) != ZEVO_OK || !playing) {
                out.endMs = msSince(start);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (out.played)
        out.playedEarlyMs = (double)((sent->load() ? sent->load() : nowMs()) - playedAt);
    const Clock::time_point releasing = Clock::now();
    sound->release();
    out.releaseMs = msSince(releasing);
    if (dsp)
        dsp->release();
    stopEngine(system);
    std::lock_guard<std::mutex> hold(capture.lock);
    out.heard = std::move(capture.frames);
    return out;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Source& s : sources())
        for (const Behaviour& b : kBehaviours)
            for (bool ranges : { true, false }) {
                if (ranges && withoutLength(b.kind))
                    continue;
                all.push_back({ &s, &b, "FromUpdate", ZEVO_INIT_STREAM_FROM_UPDATE, ranges });
                all.push_back({ &s, &b, "StreamThread", ZEVO_INIT_NORMAL, ranges });
            }
    return all;
}

// How long a case runs, and when it must have ended or failed, counted from the stream's creation.
double runMs(const Case& c)
{
    switch (c.behaviour->kind) {
    case Kind::NeverAnswer:
    case Kind::HeadersOnly:
        return kTimeoutMs + 1500;
    case Kind::Slow:
        return 600;
    default:
        return kFileSeconds * 1000 + kTimeoutMs + 1200;
    }
}

class NetStreamServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Through the game's own setting.
        ASSERT_EQ(setNetworkTimeout(kTimeoutMs), ZEVO_OK);
        // The engine's first instance sets up what every later one shares: made here, before the cases' threads
        // make theirs side by side.
        System* first = nullptr;
        ASSERT_EQ(createSystem(&first), ZEVO_OK);
        ASSERT_EQ(first->release(), ZEVO_OK);
    }
    void TearDown() override { netSetTimeout(5000); }
};

// The game's network time-out: at least a millisecond (none at all would fail every wait at once), read back as
// set, and what the network layer waits.
TEST_F(NetStreamServer, TheNetworkTimeOutIsAGameSettingOfAtLeastOneMillisecond)
{
    for (int refused : { 0, -1, -5000 }) {
        EXPECT_EQ(setNetworkTimeout(refused), ZEVO_ERR_INVALID_PARAM) << refused;
    }
    int timeout = 0;
    ASSERT_EQ(getNetworkTimeout(&timeout), ZEVO_OK);
    EXPECT_EQ(timeout, kTimeoutMs) << "a refused value changes nothing";
    EXPECT_EQ(getNetworkTimeout(nullptr), ZEVO_ERR_INVALID_PARAM);
    for (int ms : { 1, 1234, 3600 * 1000 }) {
        ASSERT_EQ(setNetworkTimeout(ms), ZEVO_OK);
        ASSERT_EQ(getNetworkTimeout(&timeout), ZEVO_OK);
        EXPECT_EQ(timeout, ms);
        EXPECT_EQ(netGetTimeout(), ms);
    }
}

TEST_F(NetStreamServer, NoUpdateWaitsOnTheServerAndEveryStreamEndsOrFailsInTime)
{
    const std::vector<Case> all = cases();
    std::vector<Outcome> outcomes(all.size());
    // Cases run side by side, as many as the engine has instances, sharing its five non-blocking open threads:
    // each waits mostly on its server.
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < ZEVO_MAX_SYSTEMS; w++)
        workers.emplace_back([&, w] {
            for (size_t i = next++; i < all.size(); i = next++)
                outcomes[i] = play(all[i], runMs(all[i]), w % 5);
        });
    for (std::thread& t : workers)
        t.join();

    double longestUpdate = 0, longestUpdateWall = 0, longestRelease = 0;
    for (size_t i = 0; i < all.size(); i++) {
        const Case& c = all[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(caseName(c));
        // What played is the file's own start, frame for frame, as far as it came: all that arrived, a tracker
        // song's past the decode buffer its open rendered as well.
        const std::vector<float>& local = c.source->reference;
        // A stream from a server that stops is silent after what arrived: its sound is compared. A stream that
        // had nothing to play went on over silence: what it played around that is compared.
        const bool stops = stopsEarly(c.behaviour->kind);
        const size_t compared = stops ? audibleFrames(o.heard) : o.heard.size() / CodecFiles::kChannels;
        const GapMatch same = matchWithGaps(o.heard, local, compared);
        char summary[360];
        snprintf(summary, sizeof(summary),
            "longest update's wait %.1f ms (wall %.1f ms), release %.1f ms, played %d (%.0f ms before the "
            "data's end), "
            "%zu of %zu frames, starving %d, ended %.0f ms, failed %.0f ms (%d), voice stopped %.0f ms",
            o.longestUpdateMs, o.longestUpdateWallMs, o.releaseMs, (int)o.played, o.playedEarlyMs,
            o.heard.size() / CodecFiles::kChannels, local.size() / CodecFiles::kChannels, (int)o.starving,
            o.endMs, o.failedMs, (int)o.failure, o.stoppedMs);
        SCOPED_TRACE(summary);
        longestUpdate = std::max(longestUpdate, o.longestUpdateMs);
        longestUpdateWall = std::max(longestUpdateWall, o.longestUpdateWallMs);
        longestRelease = std::max(longestRelease, o.releaseMs);
        if (!o.error.empty()) {
            ADD_FAILURE() << o.error;
            continue;
        }
        if (o.empty && c.behaviour->kind != Kind::NoLengthCut && c.behaviour->kind != Kind::ChunkedShort)
            ADD_FAILURE() << "the stream opened with no frames";
        EXPECT_LE(o.longestUpdateMs, kUpdateBudgetMs) << "over " << o.updates << " updates";
        EXPECT_LE(o.releaseMs, kTimeoutMs + 1000);
        EXPECT_EQ(same.heard, compared) << "first difference at frame " << same.heard;
        // A stream from a server that stops plays all the frames that arrived, as the same bytes play from disk:
        // every frame its decoder can make of them, then silence. What the decoder cannot make of the bytes before
        // the stop (a block or frame cut short) is left out of the disk play too, so nothing is inherently lost:
        // the counts are equal. Every such stream opens with what arrived, except where the same bytes do not open
        // from disk either (an Ogg file's open looks for its last page: nothing arrived plays there).
        static const std::vector<float> none;
        const auto part = c.source->parts.find(sentPercent(c.behaviour->kind));
        const std::vector<float>& arrived = stops && part != c.source->parts.end() ? part->second : none;
        if (stops && c.source->streamed && !arrived.empty()) {
            EXPECT_TRUE(o.played) << "the stream opened with what arrived";
            const size_t heard = audibleFrames(o.heard);
            const GapMatch exact = matchWithGaps(o.heard, arrived, heard);
            EXPECT_EQ(exact.frames, audibleFrames(arrived)) << "all that arrived plays, and no more";
            EXPECT_EQ(exact.heard, heard) << "what played is what arrived, bit for bit";
        }
        if (o.played && o.failedMs >= 0) {
            EXPECT_GE(o.stoppedMs, 0) << "the voice of a failed stream stops";
            EXPECT_LE(o.stoppedMs, o.failedMs + 1000);
        }
        const double endOrFail = o.endMs >= 0 ? o.endMs : o.failedMs;
        switch (c.behaviour->kind) {
        case Kind::NeverAnswer:
        case Kind::HeadersOnly:
            EXPECT_FALSE(o.played);
            EXPECT_EQ(o.failure, ZEVO_ERR_HTTP_TIMEOUT);
            EXPECT_GE(o.failedMs, 0) << "the open failed";
            EXPECT_LE(o.failedMs, kTimeoutMs + 1000);
            break;
        case Kind::Stall:
            // A tracker song's open needs the whole file; a stream plays what came, then fails. A body of 16-bit
            // frames as they are holds its decode buffer in far less than what came.
            if (c.source->body.size() >= (size_t)kFrames * CodecFiles::kChannels * sizeof(short)) {
                EXPECT_FALSE(o.heard.empty()) << "what came before the stall plays";
            }
            EXPECT_GE(endOrFail, 0) << "it ended or failed";
            EXPECT_LE(endOrFail, kFileSeconds * 1000 + kTimeoutMs + 1000);
            if (o.failedMs >= 0) {
                EXPECT_EQ(o.failure, ZEVO_ERR_HTTP_TIMEOUT);
            }
            break;
        case Kind::Cut:
        case Kind::ChunkedCut:
            // What is missing is no end of the data: the stream fails, after what came has played.
            EXPECT_EQ(o.endMs, -1) << "it did not end as if whole";
            EXPECT_GE(o.failedMs, 0) << "it failed";
            EXPECT_LE(o.failedMs, kFileSeconds * 1000 + 1000);
            if (c.source->streamed) {
                EXPECT_EQ(o.failure, ZEVO_ERR_HTTP);
            }
            break;
        case Kind::NoLengthCut:
        case Kind::ChunkedShort:
            // The body is whole as far as its framing tells: a stream plays what came and ends.
            if (o.empty) {
                EXPECT_TRUE(arrived.empty()) << "no frames, where the same bytes play from disk";
                break;
            }
            EXPECT_GE(endOrFail, 0) << "it ended or failed";
            EXPECT_LE(endOrFail, kFileSeconds * 1000 + 1000);
            if (c.source->streamed) {
                EXPECT_EQ(o.failedMs, -1) << "a body whole by its framing is no failure";
            }
            break;
        case Kind::TwoLengths:
            EXPECT_FALSE(o.played) << "a body of two lengths has no known end";
            EXPECT_EQ(o.failure, ZEVO_ERR_HTTP);
            EXPECT_GE(o.failedMs, 0);
            EXPECT_LE(o.failedMs, kTimeoutMs + 1000);
            break;
        case Kind::Gzip:
            EXPECT_FALSE(o.played) << "a coding that is not undone is refused";
            EXPECT_EQ(o.failure, ZEVO_ERR_FORMAT);
            EXPECT_GE(o.failedMs, 0);
            EXPECT_LE(o.failedMs, kTimeoutMs + 1000);
            break;
        case Kind::Ipv6:
            EXPECT_TRUE(o.played);
            EXPECT_EQ(o.failedMs, -1);
            if (c.source->streamed) {
                EXPECT_GE(o.endMs, 0) << "it plays to its end";
                EXPECT_EQ(audibleFrames(o.heard), audibleFrames(local)) << "all of it plays";
            }
            break;
        case Kind::Slow:
            EXPECT_EQ(o.failedMs, -1) << "a slow server is no failure";
            // Once the voice has played what came at once (70 % of the file) and what trickled in meanwhile (at a
            // quarter of its rate), before the run's end.
            if (c.source->streamed && o.playedEarlyMs > kFileSeconds * 1000 * 70 / 100 * 4 / 3 + 50) {
                EXPECT_TRUE(o.starving) << "the data came late";
            }
            break;
        case Kind::Whole:
        case Kind::NoLength:
        case Kind::Chunked:
            break;
        case Kind::Bursts:
            EXPECT_TRUE(o.played);
            EXPECT_EQ(o.failedMs, -1) << "a pause shorter than the time-out is no failure";
            if (c.source->streamed) {
                EXPECT_GE(o.endMs, 0) << "it plays on when data comes, and ends";
            }
            // Once all that came before the pause (70 % of the file) has played while the rest is still to come.
            if (c.source->streamed && o.playedEarlyMs > kFileSeconds * 1000 * 70 / 100 + 50) {
                EXPECT_TRUE(o.starving) << "the data came late";
            }
            break;
        }
    }
    RecordProperty("longest_update_ms", std::to_string(longestUpdate));
    RecordProperty("longest_update_wall_ms", std::to_string(longestUpdateWall));
    RecordProperty("longest_release_ms", std::to_string(longestRelease));
}

// The PCM the codec gives of the file at `path` from disk, read from its start to its end: all a sample of those
// bytes can hold.
std::string decodedPcm(System* system, const std::string& path)
{
    std::string pcm;
    Sound* sound = nullptr;
    if (system->createSound(path.c_str(), ZEVO_OPENONLY, nullptr, &sound) != ZEVO_OK)
        return pcm;
    std::vector<char> buffer(16384);
    for (;;) {
        unsigned int got = 0;
        const ZEVO_RESULT r = sound->readData(buffer.data(), (unsigned int)buffer.size(), &got);
        pcm.append(buffer.data(), got);
        if (r != ZEVO_OK || !got)
            break;
    }
    sound->release();
    return pcm;
}

std::string samplePcm(Sound* sound)
{
    unsigned int bytes = 0;
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    if (sound->getLength(&bytes, ZEVO_TIMEUNIT_PCMBYTES) != ZEVO_OK
        || sound->lock(0, bytes, &first, &second, &firstLength, &secondLength) != ZEVO_OK)
        return "(no data)";
    std::string pcm((const char*)first, firstLength);
    if (second)
        pcm.append((const char*)second, secondLength);
    sound->unlock(first, second, firstLength, secondLength);
    return pcm;
}

// A sample of a download that ended before its data's end (a cut connection, a chunked body without its last
// chunk, a body without a length or with a last chunk short of the data its file's header gives, a body of two
// lengths) is an error or holds exactly what arrived: never the header's length padded with silence after it.
TEST_F(NetStreamServer, ASampleOfACutDownloadFailsInsteadOfHoldingSilence)
{
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
    TempFolder folder;
    for (const Source& source : sources())
        for (bool ranges : { true, false }) {
            SCOPED_TRACE(source.name + (ranges ? " ranges" : " no ranges"));
            // The whole body makes a sample; half of it does not.
            nettest::HttpTestServer whole(serve(source.body, Kind::Whole, ranges));
            Sound* sound = nullptr;
            EXPECT_EQ(system->createSound((whole.origin() + "/whole").c_str(), ZEVO_CREATESAMPLE, nullptr, &sound),
                ZEVO_OK);
            if (sound) {
                EXPECT_EQ(sound->release(), ZEVO_OK);
            }
            for (Kind kind : { Kind::Cut, Kind::ChunkedCut, Kind::NoLengthCut, Kind::ChunkedShort, Kind::TwoLengths }) {
                if (ranges && withoutLength(kind))
                    continue;
                SCOPED_TRACE(std::find_if(std::begin(kBehaviours), std::end(kBehaviours),
                    [&](const Behaviour& b) { return b.kind == kind; })->name);
                nettest::HttpTestServer cut(serve(source.body, kind, ranges));
                sound = nullptr;
                const ZEVO_RESULT result
                    = system->createSound((cut.origin() + "/cut").c_str(), ZEVO_CREATESAMPLE, nullptr, &sound);
                // A body whose framing tells it was cut, or that has no known end, is an error.
                const bool framedShort = kind == Kind::Cut || kind == Kind::ChunkedCut || kind == Kind::TwoLengths;
                if (framedShort || !source.streamed) {
                    EXPECT_NE(result, ZEVO_OK);
                    EXPECT_EQ(sound, nullptr);
                } else if (result == ZEVO_OK) {
                    const std::string part = folder.file("part");
                    std::ofstream(part, std::ios::binary) << source.body.substr(0, sentBefore(kind, source.body.size()));
                    const std::string arrived = decodedPcm(system, part);
                    const std::string held = samplePcm(sound);
                    EXPECT_EQ(held.size(), arrived.size()) << "the sample holds what arrived, and no more";
                    EXPECT_TRUE(held == arrived) << "what the sample holds is what arrived";
                } else {
                    EXPECT_EQ(sound, nullptr);
                }
                if (sound) {
                    sound->release();
                }
            }
        }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// A name server that never answers: each lookup waits until the test lets it go. Its state outlives the process's
// end, which a lookup given up may still reach on the thread the connect left it on.
struct SilentResolver
{
    static std::mutex& lock()
    {
        static std::mutex* m = new std::mutex;
        return *m;
    }
    static std::condition_variable& letGo()
    {
        static std::condition_variable* c = new std::condition_variable;
        return *c;
    }
    static std::atomic<bool>& released()
    {
        static std::atomic<bool>* r = new std::atomic<bool>(false);
        return *r;
    }
    static std::atomic<int>& lookups()
    {
        static std::atomic<int>* n = new std::atomic<int>(0);
        return *n;
    }
    static int resolve(const char*, const char*, const struct addrinfo*, struct addrinfo** result)
    {
        *result = nullptr;
        lookups()++;
        std::unique_lock<std::mutex> hold(lock());
        letGo().wait_for(hold, std::chrono::seconds(30), [] { return released().load(); });
        return EAI_AGAIN;
    }
    SilentResolver()
    {
        released() = false;
        lookups() = 0;
        ZEVO_OS_Net_SetResolver(resolve);
    }
    ~SilentResolver()
    {
        ZEVO_OS_Net_SetResolver(nullptr);
        {
            std::lock_guard<std::mutex> hold(lock());
            released() = true;
        }
        letGo().notify_all();
    }
};

// Sixteen streams at once, their opens queued on the five open threads and waiting where an open waits on a
// server (the name lookup, the TCP connect, the TLS handshake, the answer to the request), with the network time-out
// at an hour: each release returns within 100 ms, the last as the first; with the time-out short, a lookup that
// never answers fails the open in time.
TEST_F(NetStreamServer, AReleaseGivesUpTheOpenWhereverItWaits)
{
    constexpr int kStreams = 16;
    constexpr double kReleaseBudgetMs = 100;
    netSetTimeout(3600 * 1000);
    const Source& wav = sources().front();
    enum class Wait
    {
        Lookup,
        Connect,
        Handshake,
        Request,
    };
    const std::pair<Wait, const char*> waits[] = { { Wait::Lookup, "name lookup" }, { Wait::Connect, "connect" },
        { Wait::Handshake, "TLS handshake" }, { Wait::Request, "request" } };
    for (const auto& wait : waits)
        for (unsigned int flags : { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, (unsigned int)ZEVO_INIT_NORMAL }) {
            SCOPED_TRACE(std::string(wait.second) + (flags ? ", from the update" : ", stream thread"));
            std::unique_ptr<SilentResolver> resolver;
            std::unique_ptr<nettest::SilentListener> listener;
            std::unique_ptr<nettest::HttpTestServer> server;
            std::string url;
            std::function<bool()> waiting = [] { return true; };
            switch (wait.first) {
            case Wait::Lookup:
                resolver.reset(new SilentResolver);
                url = "http://silent.test:8080/s";
                waiting = [] { return SilentResolver::lookups() >= 5; };
                break;
            case Wait::Connect:
                listener.reset(new nettest::SilentListener(true));
                ASSERT_TRUE(listener->waits()) << "the loopback's accept queue fills";
                url = "http://127.0.0.1:" + std::to_string(listener->port()) + "/s";
                break;
            case Wait::Handshake:
                listener.reset(new nettest::SilentListener(false));
                url = "https://127.0.0.1:" + std::to_string(listener->port()) + "/s";
                // Each of the first five has sent its hello: its handshake waits for the answer.
                waiting = [&] { return listener->spoken() >= 5; };
                break;
            case Wait::Request:
                server.reset(new nettest::HttpTestServer(serve(wav.body, Kind::NeverAnswer, true)));
                url = server->origin() + "/s";
                waiting = [&] { return server->connections() >= 5; };
                break;
            }
            System* system = startEngine(flags);
            ASSERT_NE(system, nullptr);
            std::vector<Sound*> sounds(kStreams, nullptr);
            for (int i = 0; i < kStreams; i++) {
                ZEVO_CREATESOUNDEXINFO info;
                memset(&info, 0, sizeof(info));
                info.cbsize = (int)sizeof(info);
                info.asyncthreadindex = i % 5;
                EXPECT_EQ(system->createSound(url.c_str(), ZEVO_CREATESTREAM | ZEVO_NONBLOCKING, &info, &sounds[i]),
                    ZEVO_OK);
            }
            // The first five opens wait on the server (a connect to a full queue shows nothing to wait for).
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
            while (!waiting() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(waiting());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (Sound* sound : sounds) {
                int state = ZEVO_OPENSTATE_READY;
                if (sound)
                    sound->getOpenState(&state, nullptr, nullptr, nullptr);
                EXPECT_EQ(state, ZEVO_OPENSTATE_OPENING) << "the open still waits";
            }
            // The last queued first: it waits behind four opens on its thread.
            double longest = 0;
            std::string times;
            for (int i = kStreams - 1; i >= 0; i--) {
                if (!sounds[i])
                    continue;
                const Clock::time_point start = Clock::now();
                EXPECT_EQ(sounds[i]->release(), ZEVO_OK);
                longest = std::max(longest, msSince(start));
                times += " " + std::to_string((int)msSince(start));
            }
            EXPECT_LE(longest, kReleaseBudgetMs) << "the longest release; each in ms, the last first:" << times;
            RecordProperty(std::string("longest_release_ms ") + wait.second + (flags ? " update" : " thread"),
                std::to_string(longest));
            RecordProperty(std::string("release_ms ") + wait.second + (flags ? " update" : " thread"), times);
            stopEngine(system);
        }

    // A lookup that never answers fails the open within the network time-out.
    netSetTimeout(kTimeoutMs);
    SilentResolver resolver;
    System* system = startEngine(ZEVO_INIT_NORMAL);
    ASSERT_NE(system, nullptr);
    Sound* sound = nullptr;
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(system->createSound("http://silent.test:8080/s", ZEVO_CREATESTREAM | ZEVO_NONBLOCKING, nullptr, &sound),
        ZEVO_OK);
    int state = ZEVO_OPENSTATE_OPENING;
    while (state == ZEVO_OPENSTATE_OPENING && msSince(start) < 5000) {
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(state, ZEVO_OPENSTATE_FAILED);
    EXPECT_LE(msSince(start), kTimeoutMs + 500);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    stopEngine(system);
}

// A game reads a network stream whose server sends a byte now and then (its read waits on it all along) while a
// stream from disk plays beside it, in both stream modes: the disk stream plays bit-exact as from the offline
// output, and neither the update nor any call on the disk stream waits for the read.
TEST_F(NetStreamServer, AGameReadingANetworkStreamHoldsNoOtherStream)
{
    netSetTimeout(1000);
    const CodecFiles::Codec& wavCodec = CodecFiles::streamedCodecs().front();
    ASSERT_EQ(std::string(wavCodec.name), "WAV");
    const std::string path = CodecFiles::codecFile(wavCodec, CodecFiles::kRate * 2);
    const std::vector<float> reference = playLocal(path, true);
    const std::string body = fileText(path);
    for (unsigned int flags : { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, (unsigned int)ZEVO_INIT_NORMAL }) {
        SCOPED_TRACE(flags ? "from the update" : "stream thread");
        nettest::HttpTestServer server([&](const nettest::HttpRequest&, nettest::HttpExchange& x) {
            if (!x.send(nettest::httpResponse(
                    "200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body.substr(0, body.size() / 4))))
                return;
            // A byte every 100 ms: never silent for the time-out, never enough for a read.
            const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
            for (size_t at = body.size() / 4; at < body.size() && !x.stopping() && Clock::now() < end; at++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!x.send(body.substr(at, 1)))
                    return;
            }
        });
        System* system = startEngine(flags);
        ASSERT_NE(system, nullptr);
        Sound* net = nullptr;
        ASSERT_EQ(system->createSound((server.origin() + "/slow.wav").c_str(), ZEVO_CREATESTREAM, nullptr, &net), ZEVO_OK);
        ZEVO_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        info.cbsize = (int)sizeof(info);
        info.decodebuffersize = kDecodeFrames;
        Sound* disk = nullptr;
        Channel* channel = nullptr;
        Capture capture;
        ASSERT_EQ(system->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_DISABLED, &info, &disk), ZEVO_OK);
        ASSERT_EQ(system->playSound(disk, nullptr, true, &channel), ZEVO_OK);
        DSP* dsp = addCapture(system, channel, &capture);
        ASSERT_NE(dsp, nullptr);

        // The game's reader: each read of 64 KB waits on the server.
        std::atomic<bool> done { false };
        std::atomic<int> reading { 0 };
        std::thread reader([&] {
            std::vector<unsigned char> buffer(65536);
            while (!done) {
                unsigned int got = 0;
                reading++;
                const ZEVO_RESULT r = net->readData(buffer.data(), (unsigned int)buffer.size(), &got);
                if (r != ZEVO_OK)
                    break;
            }
        });
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
        while (reading < 2 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(reading.load(), 2) << "the reader reads on into what has not come";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int readsBefore = reading.load();

        ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
        double longestUpdate = 0, longestCall = 0;
        bool playing = true;
        const Clock::time_point start = Clock::now();
        while (playing && msSince(start) < 2000 + 3000) {
            Clock::time_point before = Clock::now();
            EXPECT_EQ(system->update(), ZEVO_OK);
            longestUpdate = std::max(longestUpdate, msSince(before));
            before = Clock::now();
            int state = ZEVO_OPENSTATE_OPENING;
            bool starving = false;
            EXPECT_EQ(disk->getOpenState(&state, nullptr, &starving, nullptr), ZEVO_OK);
            unsigned int position = 0;
            const ZEVO_RESULT positioned = channel->getPosition(&position, ZEVO_TIMEUNIT_PCM);
            EXPECT_TRUE(positioned == ZEVO_OK || positioned == ZEVO_ERR_INVALID_HANDLE) << "the voice ended";
            longestCall = std::max(longestCall, msSince(before));
            if (channel->isPlaying(&playing) != ZEVO_OK)
                playing = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(playing) << "the disk stream ends";
        EXPECT_EQ(reading.load(), readsBefore) << "the game's read waited on its server all along";
        EXPECT_LE(longestUpdate, kUpdateBudgetMs);
        EXPECT_LE(longestCall, kUpdateBudgetMs) << "the disk stream's open state and position";
        RecordProperty(std::string("longest_update_ms ") + (flags ? "update" : "thread"), std::to_string(longestUpdate));
        RecordProperty(std::string("longest_call_ms ") + (flags ? "update" : "thread"), std::to_string(longestCall));

        done = true;
        server.stop();
        reader.join();
        EXPECT_EQ(net->release(), ZEVO_OK);
        EXPECT_EQ(disk->release(), ZEVO_OK);
        dsp->release();
        stopEngine(system);
        std::lock_guard<std::mutex> hold(capture.lock);
        size_t same = 0;
        while (same < capture.frames.size() && same < reference.size() && capture.frames[same] == reference[same])
            same++;
        EXPECT_EQ(audibleFrames(capture.frames), audibleFrames(reference));
        EXPECT_GE(same / CodecFiles::kChannels, audibleFrames(reference))
            << "the disk stream plays bit-exact; first difference at frame " << same / CodecFiles::kChannels;
    }
}

TEST_F(NetStreamServer, ReleasingASoundWhoseOpenWaitsOnTheServerGivesUpTheOpen)
{
    // The default time-out: the release does not wait for it.
    netSetTimeout(5000);
    const Source& wav = sources().front();
    for (Kind kind : { Kind::NeverAnswer, Kind::HeadersOnly, Kind::Stall }) {
        SCOPED_TRACE((int)kind);
        nettest::HttpTestServer server(serve(wav.body, kind, true));
        System* system = nullptr;
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
        ASSERT_EQ(system->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        Sound* sound = nullptr;
        const std::string url = server.origin() + "/a.wav";
        ASSERT_EQ(system->createSound(url.c_str(), ZEVO_CREATESTREAM | ZEVO_NONBLOCKING, nullptr, &sound), ZEVO_OK);
        // The open is waiting on the server once it has connected.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
        while (server.connections() == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int state = ZEVO_OPENSTATE_READY;
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        EXPECT_EQ(state, ZEVO_OPENSTATE_OPENING) << "the open still waits";
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_LT(msSince(start), 1000);
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
}

} // namespace

namespace {

TEST_F(NetStreamServer, AGameReadsAndSeeksAStreamWhileItPlaysWithoutRacingItsRefill)
{
    struct Run
    {
        const Source* source;
        unsigned int initFlags;
    };
    std::vector<Run> runs;
    for (const Source& s : sources())
        for (unsigned int flags : { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, (unsigned int)ZEVO_INIT_NORMAL })
            runs.push_back({ &s, flags });
    std::vector<std::string> failures(runs.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 5; w++)
        workers.emplace_back([&] {
            for (size_t i = next++; i < runs.size(); i = next++) {
                const Run& run = runs[i];
                nettest::HttpTestServer server(serve(run.source->body, Kind::Whole, true));
                System* system = startEngine(run.initFlags);
                Sound* sound = nullptr;
                Channel* channel = nullptr;
                if (!system
                    || system->createSound((server.origin() + "/s").c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD,
                           nullptr, &sound)
                        != ZEVO_OK
                    || system->playSound(sound, nullptr, false, &channel) != ZEVO_OK) {
                    failures[i] = "no stream playing";
                    if (system)
                        stopEngine(system);
                    continue;
                }
                // The game reads and seeks on a thread of its own while its frame loop updates.
                std::atomic<bool> done { false };
                std::thread reader([&] {
                    std::vector<unsigned char> buffer(3000);
                    for (int n = 0; !done; n++) {
                        unsigned int got = 0;
                        const ZEVO_RESULT r = n % 8 == 7 ? sound->seekData(0) : sound->readData(buffer.data(), 3000, &got);
                        if (r != ZEVO_OK && r != ZEVO_ERR_FILE_EOF && r != ZEVO_ERR_FILE_NOSEEK && failures[i].empty())
                            failures[i] = "read or seek gave " + std::to_string((int)r);
                    }
                });
                const Clock::time_point start = Clock::now();
                while (msSince(start) < 300) {
                    system->update();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                done = true;
                reader.join();
                sound->release();
                stopEngine(system);
            }
        });
    for (std::thread& t : workers)
        t.join();
    for (size_t i = 0; i < runs.size(); i++)
        EXPECT_EQ(failures[i], "") << runs[i].source->name << (runs[i].initFlags ? " from the update" : " stream thread");
}

} // namespace

namespace {

// Served with no length: as a pipe or a live encoder sends it, plainly to the end or in chunks.
nettest::HttpHandler serveWithoutLength(const std::string& body, bool chunked)
{
    return [body, chunked](const nettest::HttpRequest&, nettest::HttpExchange& x) {
        if (!chunked) {
            x.send(nettest::httpResponse("200 OK", "", body));
            return;
        }
        x.send(nettest::httpResponse("200 OK", "Transfer-Encoding: chunked\r\n", chunkedWire(body) + "0\r\n\r\n"));
    };
}

TEST_F(NetStreamServer, AStreamWhoseHeaderClaimsMoreThanItsDataEndsWithItsData)
{
    std::vector<short> pcm = mpegTestSignal(kFrames, CodecFiles::kChannels, CodecFiles::kRate, 7);
    // The streaming placeholder of a WAV's data size, and a FLAC whose total of frames claims far more.
    Bytes data((const uint8_t*)pcm.data(), (const uint8_t*)(pcm.data() + pcm.size()));
    const Bytes wav = riffWave({ fmtChunk(1, CodecFiles::kChannels, CodecFiles::kRate, 16), chunk("data", data, 0xFFFFFFFFll) },
        0xFFFFFFFFll);
    std::string flac = sources()[2].body;
    ASSERT_EQ(sources()[2].name, "FLAC");
    ASSERT_EQ(flac.compare(0, 4, "fLaC"), 0);
    // STREAMINFO's 36-bit total starts in the low half of its 14th byte.
    flac[8 + 13] = (char)(flac[8 + 13] | 0x0F);
    for (int i = 14; i < 18; i++)
        flac[8 + i] = (char)0xFF;
    struct Body
    {
        const char* name;
        std::string bytes;
    };
    for (const Body& body : { Body { "WAV", std::string(wav.begin(), wav.end()) }, Body { "FLAC", flac } })
        for (bool chunked : { false, true })
            for (unsigned int flags : { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, (unsigned int)ZEVO_INIT_NORMAL }) {
                SCOPED_TRACE(std::string(body.name) + (chunked ? " chunked" : " plain")
                    + (flags ? " from the update" : " stream thread"));
                nettest::HttpTestServer server(serveWithoutLength(body.bytes, chunked));
                System* system = nullptr;
                ASSERT_EQ(createSystem(&system), ZEVO_OK);
                ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
                ASSERT_EQ(system->init(8, flags, nullptr), ZEVO_OK);
                unsigned int block = 0;
                int blocks = 0;
                ASSERT_EQ(system->getDSPBufferSize(&block, &blocks), ZEVO_OK);
                int rate = 0;
                ASSERT_EQ(system->getSoftwareFormat(&rate, nullptr, nullptr), ZEVO_OK);
                Sound* sound = nullptr;
                ASSERT_EQ(system->createStream((server.origin() + "/live").c_str(), ZEVO_LOOP_DISABLED, nullptr, &sound),
                    ZEVO_OK);
                Channel* channel = nullptr;
                ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
                // The data's frames at the mix's rate, and half a second of audio after them.
                const unsigned long long length = (unsigned long long)kFrames * (unsigned int)rate / CodecFiles::kRate;
                const unsigned long long endBy = length + (unsigned int)rate / 2;
                const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
                unsigned long long mixed = 0;
                bool playing = true;
                while (playing && mixed <= endBy + (unsigned int)rate && Clock::now() < deadline) {
                    ASSERT_EQ(system->update(), ZEVO_OK);
                    mixed += block;
                    if (channel->isPlaying(&playing) != ZEVO_OK)
                        playing = false;
                }
                EXPECT_FALSE(playing) << "still playing after " << mixed << " mixed frames of " << length;
                EXPECT_GE(mixed, length) << "it played its data";
                EXPECT_LE(mixed, endBy) << "it stopped with its data";
                EXPECT_EQ(sound->release(), ZEVO_OK);
                EXPECT_EQ(system->release(), ZEVO_OK);
            }
}

// A looping stream (one loop) and a sought one from a server that takes no ranges, with a length or none, for
// every codec that streams, of a body longer than what the network file keeps, in both stream modes: it plays
// what the same file from disk plays, each pass bit for bit, and ends.
struct LoopRender
{
    std::vector<float> mix;
    bool ended = false;
    std::string error;
    /// What the two seeks gave.
    std::vector<ZEVO_RESULT> seeks;
};

LoopRender renderLoop(const std::string& source, const std::string& mix, unsigned int frames, bool seek,
    unsigned int initFlags)
{
    LoopRender out;
    System* system = nullptr;
    if (createSystem(&system) != ZEVO_OK) {
        out.error = "no engine";
        return out;
    }
    EXPECT_EQ(system->setSoftwareFormat((int)CodecFiles::kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK);
    EXPECT_EQ(system->init(8, initFlags, (void*)mix.c_str()), ZEVO_OK);
    Sound* sound = nullptr;
    const ZEVO_RESULT created = system->createSound(
        source.c_str(), ZEVO_CREATESTREAM | ZEVO_MODE_2D | (seek ? ZEVO_LOOP_DISABLED : ZEVO_LOOP_FORWARD), nullptr, &sound);
    Channel* channel = nullptr;
    if (created != ZEVO_OK || system->playSound(sound, nullptr, true, &channel) != ZEVO_OK) {
        out.error = "no stream: " + std::to_string((int)created);
    } else {
        if (!seek) {
            EXPECT_EQ(channel->setLoopCount(1), ZEVO_OK);
        }
        EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
        unsigned int block = 0;
        EXPECT_EQ(system->getDSPBufferSize(&block, nullptr), ZEVO_OK);
        const unsigned int bound = (seek ? frames : 2 * frames) / block + 50;
        for (unsigned int update = 0; update < bound; update++) {
            // Back to near the start from near the end: past what the file keeps, then the start again.
            if (seek && update == 5)
                out.seeks.push_back(channel->setPosition(frames - frames / 8, ZEVO_TIMEUNIT_PCM));
            if (seek && update == 8)
                out.seeks.push_back(channel->setPosition(frames / 16, ZEVO_TIMEUNIT_PCM));
            EXPECT_EQ(system->update(), ZEVO_OK);
            bool playing = false;
            if (channel->isPlaying(&playing) != ZEVO_OK || !playing) {
                out.ended = true;
                break;
            }
        }
    }
    if (sound) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
    out.mix = readFloatData(mix);
    return out;
}

TEST_F(NetStreamServer, ALoopOrASeekFromAServerWithoutRangesPlaysTheFileAndEnds)
{
    netSetTimeout(5000);
    TempFolder folder;
    struct File
    {
        std::string name;
        std::string path;
        unsigned int frames;
    };
    std::vector<File> files;
    for (const CodecFiles::Codec& c : CodecFiles::streamedCodecs()) {
        // Long enough that the body is well past the 256 KB the network file keeps.
        unsigned int frames = CodecFiles::kRate * 2;
        while (fileText(CodecFiles::codecFile(c, frames)).size() < 300 * 1024 && frames < CodecFiles::kRate * 64)
            frames *= 2;
        files.push_back({ c.name, CodecFiles::codecFile(c, frames), frames });
        // An Ogg chain: two streams one after the other, as a radio's recording holds them.
        if (std::string(c.name) == "Vorbis") {
            const unsigned int second = frames / 2;
            const std::string chain = folder.file("chain.ogg");
            std::ofstream(chain, std::ios::binary)
                << fileText(files.back().path) << fileText(CodecFiles::codecFile(c, second));
            files.push_back({ "Vorbis chain", chain, frames + second });
        }
    }
    // A length without ranges, and no length at all (a body closed at its end, or chunked): every loop or seek
    // back reads the body again from its start.
    const std::pair<Kind, const char*> servers[]
        = { { Kind::Whole, "length" }, { Kind::NoLength, "no length" }, { Kind::Chunked, "chunked" } };
    const std::pair<unsigned int, const char*> modes[] = { { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, "update" },
        { (unsigned int)ZEVO_INIT_NORMAL, "stream thread" } };
    for (const File& c : files)
        for (const auto& mode : modes)
            for (bool seek : { false, true }) {
                const unsigned int frames = c.frames;
                const std::string path = c.path;
                const std::string body = fileText(path);
                ASSERT_GE(body.size(), 300u * 1024u) << c.name;
                const LoopRender disk = renderLoop(path, folder.file("disk.wav"), frames, seek, mode.first);
                ASSERT_EQ(disk.error, "");
                ASSERT_TRUE(disk.ended);
                EXPECT_EQ(disk.seeks, std::vector<ZEVO_RESULT>(seek ? 2 : 0, ZEVO_OK));
                // FLAC and MP3 find a frame's place by the body's length: without one they decode their way
                // there, landing on the very frame. An MP3 from disk lands near it (by its bytes per frame), so
                // what such a seek plays is compared with the same seeks of the MP3's decoded frames from disk.
                LoopRender decodedThere;
                if (seek && c.name == "MP3") {
                    System* system = nullptr;
                    ASSERT_EQ(createSystem(&system), ZEVO_OK);
                    ASSERT_EQ(system->init(4, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
                    const std::string pcm = decodedPcm(system, path);
                    system->release();
                    const std::string wav = folder.file("decoded.wav");
                    ASSERT_TRUE(writePcmWav(wav, std::vector<short>((const short*)pcm.data(),
                                                     (const short*)pcm.data() + pcm.size() / sizeof(short)),
                        CodecFiles::kChannels, CodecFiles::kRate));
                    decodedThere = renderLoop(wav, folder.file("disk.wav"), frames, seek, mode.first);
                    ASSERT_EQ(decodedThere.seeks, std::vector<ZEVO_RESULT>(2, ZEVO_OK));
                }
                for (const auto& kind : servers) {
                    SCOPED_TRACE(c.name + ", " + kind.second + ", " + mode.second + (seek ? ", seek" : ", loop"));
                    nettest::HttpTestServer server(serve(body, kind.first, false));
                    const LoopRender net
                        = renderLoop(server.origin() + "/s", folder.file("net.wav"), frames, seek, mode.first);
                    ASSERT_EQ(net.error, "");
                    EXPECT_TRUE(net.ended) << "it ends";
                    EXPECT_EQ(net.seeks, std::vector<ZEVO_RESULT>(seek ? 2 : 0, ZEVO_OK));
                    const bool decodes = seek && c.name == "MP3" && kind.first != Kind::Whole;
                    const std::vector<float>& heard = decodes ? decodedThere.mix : disk.mix;
                    size_t same = 0;
                    while (same < heard.size() && same < net.mix.size() && net.mix[same] == heard[same])
                        same++;
                    EXPECT_EQ(same, heard.size()) << "first difference at frame " << same / 2;
                    EXPECT_EQ(net.mix.size(), heard.size());
                }
            }
}

} // namespace

namespace {

// A body in chunks (no length) or a Shoutcast body (a length, ranges and stream tags interleaved every 8 KB):
// their end comes only after all of the body, so the open of a stream does not read it. The server holds the
// last third until the open is over; then everything plays, each byte sent once.
TEST_F(NetStreamServer, AChunkedOrShoutcastStreamOpensBeforeItsBodyEndsAndFetchesEachByteOnce)
{
    netSetTimeout(5000);
    const int interval = 8192;
    for (const CodecFiles::Codec& codec : CodecFiles::streamedCodecs()) {
        // Long enough that its first two thirds hold far more than an open reads, in whole blocks of the file.
        const std::string& path = CodecFiles::codecFile(codec, CodecFiles::kRate * 4);
        const std::string body = fileText(path);
        const std::vector<float> local = playLocal(path, true);
        for (bool icy : { false, true }) {
            SCOPED_TRACE(std::string(codec.name) + (icy ? " Shoutcast" : " chunked"));
            std::atomic<bool> released { false };
            std::atomic<size_t> sent { 0 };
            std::atomic<int> requests { 0 };
            nettest::HttpTestServer server([&](const nettest::HttpRequest&, nettest::HttpExchange& x) {
                requests++;
                const size_t held = body.size() * 2 / 3;
                auto wire = [&](size_t from, size_t to) {
                    std::string out;
                    for (size_t at = from; at < to;) {
                        // Interleaved stream tags restart with each answer; chunks are 5,000 bytes or fewer.
                        const size_t step = icy ? std::min<size_t>(interval - at % interval, to - at)
                                                : std::min<size_t>(5000, to - at);
                        if (icy) {
                            out += body.substr(at, step);
                            if ((at + step) % interval == 0)
                                out += std::string(1, '\0');
                        } else {
                            char size[16];
                            snprintf(size, sizeof(size), "%zx\r\n", step);
                            out += size + body.substr(at, step) + "\r\n";
                        }
                        at += step;
                    }
                    return out;
                };
                const std::string headers = icy ? "Content-Length: " + std::to_string(body.size())
                        + "\r\nAccept-Ranges: bytes\r\nicy-metaint: " + std::to_string(interval) + "\r\n"
                                                : std::string("Transfer-Encoding: chunked\r\n");
                if (!x.send(nettest::httpResponse("200 OK", headers)) || !x.send(wire(0, held)))
                    return;
                sent += held;
                const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
                while (!released && !x.stopping() && Clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (x.send(wire(held, body.size()) + (icy ? "" : "0\r\n\r\n")))
                    sent += body.size() - held;
            });
            System* system = nullptr;
            ASSERT_EQ(createSystem(&system), ZEVO_OK);
            ASSERT_EQ(setFormat(system), ZEVO_OK);
            ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
            ASSERT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
            Sound* sound = nullptr;
            ZEVO_CREATESOUNDEXINFO info;
            memset(&info, 0, sizeof(info));
            info.cbsize = (int)sizeof(info);
            info.decodebuffersize = kDecodeFrames;
            ASSERT_EQ(system->createSound((server.origin() + "/s").c_str(),
                          ZEVO_CREATESTREAM | ZEVO_NONBLOCKING | ZEVO_LOOP_DISABLED, &info, &sound),
                ZEVO_OK);
            int state = ZEVO_OPENSTATE_OPENING;
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
            while (state == ZEVO_OPENSTATE_OPENING && Clock::now() < deadline) {
                sound->getOpenState(&state, nullptr, nullptr, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(state, ZEVO_OPENSTATE_READY) << "open while the body's last third is held";
            released = true;
            Channel* channel = nullptr;
            Capture capture;
            DSP* dsp = nullptr;
            if (state == ZEVO_OPENSTATE_READY && system->playSound(sound, nullptr, true, &channel) == ZEVO_OK) {
                dsp = addCapture(system, channel, &capture);
                EXPECT_NE(dsp, nullptr);
                EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
                bool playing = true;
                for (int update = 0; playing && update < 10000; update++) {
                    EXPECT_EQ(system->update(), ZEVO_OK);
                    if (channel->isPlaying(&playing) != ZEVO_OK)
                        playing = false;
                }
                EXPECT_FALSE(playing) << "it ends";
            }
            EXPECT_EQ(sound->release(), ZEVO_OK);
            if (dsp)
                dsp->release();
            EXPECT_EQ(system->release(), ZEVO_OK);
            EXPECT_EQ(requests.load(), 1);
            EXPECT_EQ(sent.load(), body.size());
            EXPECT_EQ(capture.frames, local) << "it plays as the file from disk";
        }
    }
}

} // namespace

namespace {

/// A decode-buffer case: the file, the buffer's length in frames, the engine's init flags.
struct ShortRun
{
    const Source* source;
    unsigned int decodeFrames;
    unsigned int initFlags;
};

// One play of a decode-buffer case to its end, compared with the file from disk: what differs ("" where nothing
// does); the longest time between two of the game's updates, and how long the game may be away before a refill
// comes too late (the blocks the mixer plays beyond the output's buffer before the voice plays round).
std::string playShort(const ShortRun& run, const std::string& path, double* longestGapMs, double* awayMs)
{
    std::string failure;
    System* system = startEngine(run.initFlags);
    if (!system)
        return "no engine";
    unsigned int blockFrames = 0;
    int blocks = 0;
    if (system->getDSPBufferSize(&blockFrames, &blocks) == ZEVO_OK && blockFrames && blocks) {
        const double outputFrames = double(blockFrames) * blocks;
        const double held = std::max(double(run.decodeFrames), outputFrames + 5.0 * blockFrames);
        *awayMs = 1000.0 * (held - outputFrames) / CodecFiles::kRate;
    }
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.decodebuffersize = run.decodeFrames;
    Sound* sound = nullptr;
    Channel* channel = nullptr;
    Capture capture;
    DSP* dsp = nullptr;
    if (system->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_DISABLED, &info, &sound) != ZEVO_OK
        || system->playSound(sound, nullptr, true, &channel) != ZEVO_OK
        || !(dsp = addCapture(system, channel, &capture)) || channel->setPaused(false) != ZEVO_OK) {
        failure = "no play";
    } else {
        // The game's frame loop until the stream ends, within a bound well past the file's length.
        const Clock::time_point start = Clock::now();
        bool playing = true;
        Clock::time_point last = start;
        while (playing && msSince(start) < kFileSeconds * 1000 + 2000) {
            *longestGapMs = std::max(*longestGapMs, msSince(last));
            last = Clock::now();
            system->update();
            if (channel->isPlaying(&playing) != ZEVO_OK)
                playing = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (playing)
            failure = "still playing";
    }
    if (sound)
        sound->release();
    if (dsp)
        dsp->release();
    stopEngine(system);
    std::lock_guard<std::mutex> hold(capture.lock);
    const std::vector<float>& local = run.source->reference;
    size_t same = 0;
    while (same < capture.frames.size() && same < local.size() && capture.frames[same] == local[same])
        same++;
    const size_t audible = audibleFrames(local);
    if (failure.empty()
        && (same < audible * CodecFiles::kChannels || audibleFrames(capture.frames) != audible))
        failure = "first difference at frame " + std::to_string(same / CodecFiles::kChannels) + " of "
            + std::to_string(audible);
    return failure;
}

// A decode buffer shorter than what a real-time output mixes at once (its whole buffer of 4 x 1,024 frames when
// it starts or catches up) and the blocks ahead of the voice a refill leaves alone: every frame of the file plays
// once, in order, as from the non-real-time output, in both stream modes, for every codec (MP3's 1,152-frame
// blocks make a 100 ms buffer 3,456 frames), where a buffer the mixer plays round before its refill comes would
// replay what it held.
TEST_F(NetStreamServer, AStreamWithADecodeBufferShorterThanTheOutputsPlaysEveryFrameOnce)
{
    std::vector<ShortRun> runs;
    for (const Source& s : sources())
        if (s.streamed)
            for (unsigned int frames : { 1024u, CodecFiles::kRate / 20, CodecFiles::kRate / 10 })
                for (unsigned int flags : { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, (unsigned int)ZEVO_INIT_NORMAL })
                    runs.push_back({ &s, frames, flags });
    TempFolder folder;
    for (const Source& s : sources())
        std::ofstream(folder.file("short-" + s.name), std::ios::binary) << s.body;
    std::vector<std::string> failures(runs.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < ZEVO_MAX_SYSTEMS; w++)
        workers.emplace_back([&] {
            for (size_t i = next++; i < runs.size(); i = next++) {
                const ShortRun& run = runs[i];
                // A refill can only come when the stream service runs: where the game's update (or the stream
                // thread) did not come within the buffer's length, as on a loaded machine, the voice played round
                // what it held, and the run is made again, up to three times.
                for (int attempt = 0; attempt < 3; attempt++) {
                    double longestGapMs = 0, awayMs = 0;
                    failures[i] = playShort(run, folder.file("short-" + run.source->name), &longestGapMs, &awayMs);
                    const bool late = !(run.initFlags & ZEVO_INIT_STREAM_FROM_UPDATE) || longestGapMs >= awayMs;
                    if (failures[i].empty() || !late)
                        break;
                    failures[i] += " (the service came " + std::to_string((int)longestGapMs) + " ms apart at most)";
                }
            }
        });
    for (std::thread& t : workers)
        t.join();
    for (size_t i = 0; i < runs.size(); i++)
        EXPECT_EQ(failures[i], "") << runs[i].source->name << ", decode buffer " << runs[i].decodeFrames
                                   << (runs[i].initFlags ? " frames, from the update" : " frames, stream thread");
}

} // namespace

namespace {

// How a paced link ends: with the body, or after half of it, the socket left open or closed.
enum class PacedEnd
{
    Whole,
    Stall,
    Cut,
};

// How a paced body is framed: by its length, in chunks (one for each step's bytes), or by the end of the
// connection.
enum class PacedFraming
{
    Length,
    Chunked,
    Unframed,
};

// A link that carries the body `rate` times as fast as the file plays (its bytes over its seconds), in 10 ms
// steps from the request on; with `stopAt`, it sends only that many bytes, then stalls (the socket open) or
// closes.
nettest::HttpHandler servePaced(
    const std::string& body, double seconds, double rate, size_t stopAt, bool stall, PacedFraming framing)
{
    return [=](const nettest::HttpRequest&, nettest::HttpExchange& x) {
        const std::string headers = framing == PacedFraming::Length
            ? "Content-Length: " + std::to_string(body.size()) + "\r\n"
            : framing == PacedFraming::Chunked ? std::string("Transfer-Encoding: chunked\r\n")
                                               : std::string("Connection: close\r\n");
        if (!x.send(nettest::httpResponse("200 OK", headers)))
            return;
        auto part = [&](size_t from, size_t to) {
            std::string bytes = body.substr(from, to - from);
            if (framing != PacedFraming::Chunked)
                return bytes;
            char size[24];
            snprintf(size, sizeof(size), "%zx\r\n", bytes.size());
            return size + bytes + "\r\n";
        };
        const double perMs = (double)body.size() / (seconds * 1000.0) * rate;
        const size_t end = stopAt ? std::min(stopAt, body.size()) : body.size();
        const Clock::time_point start = Clock::now();
        size_t at = 0;
        while (at < end && !x.stopping()) {
            const size_t due = std::min(end, (size_t)(msSince(start) * perMs));
            if (due > at) {
                if (!x.send(part(at, due)))
                    return;
                at = due;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (stopAt && stall)
            x.stall();
        else if (framing == PacedFraming::Chunked && at == body.size())
            x.send("0\r\n\r\n");
    };
}

struct PacedCase
{
    const CodecFiles::Codec* codec;
    double rate;
    PacedEnd end;
    const char* service;
    unsigned int initFlags;
    /// The bytes sent before a stall or a cut.
    size_t stopAt = 0;
    PacedFraming framing = PacedFraming::Length;
};

struct PacedOutcome
{
    double longestUpdateMs = 0;
    /// Milliseconds from the play's start to the voice's end; -1: it played on.
    double endMs = -1;
    double failedMs = -1;
    ZEVO_RESULT failure = ZEVO_OK;
    /// Updates after the play's first second, and those of them that found the stream starving.
    int updatesAfterFirstSecond = 0;
    int starvingAfterFirstSecond = 0;
    /// Milliseconds from the play's start to the first update that found it starving; -1: none did.
    double firstStarvingMs = -1;
    /// Frames played when the stream failed.
    std::vector<float> heardAtFailure;
    std::vector<float> heard;
    std::string error;
};

constexpr double kPacedSeconds = 4;
// What a stalled stream cannot decode before its server goes on or fails, at most, in milliseconds of its audio. A
// PCM file reads what it gives, and a FLAC or Vorbis decoder counts the whole frames or pages it holds: what is
// left is less than a refill's frames (6 ms) and the half block a Vorbis packet holds for the next; an MP3
// decoder reads a frame (26 ms) ahead.
double heldBackMs(const std::string& codec)
{
    return codec == "MP3" ? 60 : 30;
}

// Where a link stalls: bytes spread over the body (no block's or frame's edge in particular), so that the stall
// finds the decoder anywhere in its step.
std::vector<size_t> stallPoints(size_t size)
{
    std::vector<size_t> points;
    for (size_t k = 1; k <= 3; k++)
        points.push_back(size * k / 4 + (k * 977) % 2048);
    return points;
}

PacedOutcome playPaced(const PacedCase& c, const std::string& body, int thread)
{
    PacedOutcome out;
    nettest::HttpTestServer server(
        servePaced(body, kPacedSeconds, c.rate, c.end == PacedEnd::Whole ? 0 : c.stopAt, c.end == PacedEnd::Stall,
            c.framing));
    System* system = startEngine(c.initFlags);
    if (!system) {
        out.error = "no engine";
        return out;
    }
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.asyncthreadindex = thread;
    Sound* sound = nullptr;
    const std::string url = server.origin() + "/paced";
    if (system->createSound(url.c_str(), ZEVO_CREATESTREAM | ZEVO_NONBLOCKING | ZEVO_LOOP_DISABLED, &info, &sound)
        != ZEVO_OK) {
        out.error = "createSound failed";
        stopEngine(system);
        return out;
    }
    Channel* channel = nullptr;
    DSP* dsp = nullptr;
    Capture capture;
    Clock::time_point played;
    const Clock::time_point start = Clock::now();
    while (msSince(start) < kPacedSeconds * 1000 / c.rate + kPacedSeconds * 1000 + 6000) {
        const Clock::time_point before = Clock::now();
        system->update();
        out.longestUpdateMs = std::max(out.longestUpdateMs, msSince(before));
        int state = ZEVO_OPENSTATE_OPENING;
        bool starving = false;
        const ZEVO_RESULT result = sound->getOpenState(&state, nullptr, &starving, nullptr);
        if (channel && out.failedMs < 0 && state == ZEVO_OPENSTATE_FAILED) {
            out.failedMs = msSince(played);
            out.failure = result;
            std::lock_guard<std::mutex> hold(capture.lock);
            out.heardAtFailure = capture.frames;
        }
        if (!channel && (state == ZEVO_OPENSTATE_FAILED || (result != ZEVO_OK && result != ZEVO_ERR_NOT_READY))) {
            out.error = "the open failed: " + std::to_string((int)result);
            break;
        }
        if (!channel && state == ZEVO_OPENSTATE_READY) {
            if (system->playSound(sound, nullptr, true, &channel) != ZEVO_OK
                || !(dsp = addCapture(system, channel, &capture)) || channel->setPaused(false) != ZEVO_OK) {
                out.error = "no capture of the channel";
                break;
            }
            played = Clock::now();
        } else if (channel) {
            const double at = msSince(played);
            if (starving && out.firstStarvingMs < 0)
                out.firstStarvingMs = at;
            if (at >= 1000) {
                out.updatesAfterFirstSecond++;
                out.starvingAfterFirstSecond += starving ? 1 : 0;
            }
            bool playing = false;
            if (channel->isPlaying(&playing) != ZEVO_OK || !playing) {
                out.endMs = at;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sound->release();
    if (dsp)
        dsp->release();
    stopEngine(system);
    std::lock_guard<std::mutex> hold(capture.lock);
    out.heard = std::move(capture.frames);
    return out;
}

} // namespace

// A compressed stream starves only when it has nothing to play: a link a tenth faster than the file plays, or
// twice as fast, plays every codec to its end bit for bit, hardly ever starving after its first second and ending
// within a second of its audio; a link that stalls halfway plays what came before it at once, not after the
// time-out; one cut short of its length plays all that came, then fails.
TEST_F(NetStreamServer, AStreamFromALinkJustFasterThanItPlaysPlaysWhatItHolds)
{
    // A time-out far beyond what a stalled stream takes to play what came.
    ASSERT_EQ(setNetworkTimeout(2500), ZEVO_OK);
    struct File
    {
        std::string body;
        std::vector<float> reference;
        /// What the same file's first bytes play from disk, by their count.
        std::map<size_t, std::vector<float>> parts;
    };
    std::map<std::string, File> files;
    std::vector<PacedCase> all;
    {
        TempFolder folder;
        for (const CodecFiles::Codec& codec : CodecFiles::streamedCodecs()) {
            File& f = files[codec.name];
            const std::string& path = CodecFiles::codecFile(codec, (unsigned int)(CodecFiles::kRate * kPacedSeconds));
            f.body = fileText(path);
            f.reference = playLocal(path, true);
            std::vector<std::pair<PacedEnd, size_t>> ends = { { PacedEnd::Cut, f.body.size() / 2 } };
            for (size_t at : stallPoints(f.body.size()))
                ends.push_back({ PacedEnd::Stall, at });
            for (const auto& end : ends) {
                const std::string part = folder.file("part-" + std::to_string(end.second) + "-" + codec.name);
                std::ofstream(part, std::ios::binary) << f.body.substr(0, end.second);
                f.parts[end.second] = playLocalPart(part);
            }
            // Each speed whole; a cut and the stalls at twice the file's rate; each in both stream modes.
            std::vector<PacedCase> made = { { &codec, 1.1, PacedEnd::Whole, "", 0, 0 },
                { &codec, 2.0, PacedEnd::Whole, "", 0, 0 } };
            for (const auto& end : ends)
                made.push_back({ &codec, 2.0, end.first, "", 0, end.second });
            // A stall of a chunked body, and of one that only the connection's end frames.
            const size_t middle = stallPoints(f.body.size())[1];
            for (PacedFraming framing : { PacedFraming::Chunked, PacedFraming::Unframed })
                made.push_back({ &codec, 2.0, PacedEnd::Stall, "", 0, middle, framing });
            for (PacedCase c : made) {
                c.service = "FromUpdate";
                c.initFlags = ZEVO_INIT_STREAM_FROM_UPDATE;
                all.push_back(c);
                c.service = "StreamThread";
                c.initFlags = ZEVO_INIT_NORMAL;
                all.push_back(c);
            }
        }
    }
    std::vector<PacedOutcome> outcomes(all.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < ZEVO_MAX_SYSTEMS; w++)
        workers.emplace_back([&, w] {
            for (size_t i = next++; i < all.size(); i = next++)
                outcomes[i] = playPaced(all[i], files[all[i].codec->name].body, w % 5);
        });
    for (std::thread& t : workers)
        t.join();

    double longestUpdate = 0, mostStarving = 0;
    std::map<std::string, double> heldMs;
    for (size_t i = 0; i < all.size(); i++) {
        const PacedCase& c = all[i];
        const PacedOutcome& o = outcomes[i];
        const File& f = files[c.codec->name];
        char name[160];
        snprintf(name, sizeof(name), "%s at %.1fx%s %zu%s, %s", c.codec->name, c.rate,
            c.end == PacedEnd::Stall ? " stalling at" : c.end == PacedEnd::Cut ? " cut at" : "", c.stopAt,
            c.framing == PacedFraming::Chunked ? " chunked" : c.framing == PacedFraming::Unframed ? " unframed" : "",
            c.service);
        SCOPED_TRACE(name);
        char summary[320];
        snprintf(summary, sizeof(summary),
            "longest update %.1f ms, starving in %d of %d updates after the first second (first at %.0f ms), "
            "ended %.0f ms, failed %.0f ms (%d), %zu frames",
            o.longestUpdateMs, o.starvingAfterFirstSecond, o.updatesAfterFirstSecond, o.firstStarvingMs, o.endMs,
            o.failedMs, (int)o.failure, o.heard.size() / CodecFiles::kChannels);
        SCOPED_TRACE(summary);
        if (!o.error.empty()) {
            ADD_FAILURE() << o.error;
            continue;
        }
        longestUpdate = std::max(longestUpdate, o.longestUpdateMs);
        EXPECT_LE(o.longestUpdateMs, kUpdateBudgetMs);
        // What the same bytes play from disk, frame for frame, around any silence a voice with nothing to play
        // went on over.
        const std::vector<float>& expected = c.end == PacedEnd::Whole ? f.reference : f.parts.at(c.stopAt);
        const size_t audible = audibleFrames(o.heard);
        const GapMatch same = matchWithGaps(o.heard, expected, audible);
        EXPECT_EQ(same.frames, audibleFrames(expected)) << "all that came plays";
        EXPECT_EQ(same.heard, audible) << "first difference at frame " << same.heard;
        if (c.end == PacedEnd::Cut) {
            // A body short of its length: all that came plays, and the stream fails.
            EXPECT_GE(o.failedMs, 0) << "it failed";
            EXPECT_EQ(o.failure, ZEVO_ERR_HTTP);
            continue;
        }
        if (c.end == PacedEnd::Stall) {
            // What came before the stall has played by the time the stream gives up on its server; meanwhile it
            // says it starves.
            EXPECT_EQ(o.failure, ZEVO_ERR_HTTP_TIMEOUT);
            EXPECT_GE(o.firstStarvingMs, 0) << "it starved while it waited";
            // All but what its decoder cannot decode without waiting for bytes still to come.
            const GapMatch before = matchWithGaps(o.heardAtFailure, expected, audibleFrames(o.heardAtFailure));
            const size_t held = audibleFrames(expected) - std::min(before.frames, audibleFrames(expected));
            EXPECT_LE(held * 1000.0 / CodecFiles::kRate, heldBackMs(c.codec->name)) << "what came plays before the time-out";
            double& most = heldMs[std::string(c.codec->name)
                + (c.framing == PacedFraming::Chunked ? "_chunked" : c.framing == PacedFraming::Unframed ? "_unframed" : "")];
            most = std::max(most, held * 1000.0 / CodecFiles::kRate);
            continue;
        }
        const double starving = o.updatesAfterFirstSecond ? (double)o.starvingAfterFirstSecond / o.updatesAfterFirstSecond : 1;
        mostStarving = std::max(mostStarving, starving);
        EXPECT_LE(starving, 0.01) << "starving after the first second";
        EXPECT_GE(o.endMs, 0) << "it ends";
        EXPECT_LE(o.endMs, kPacedSeconds * 1000 + 1000) << "within a second of its audio";
        EXPECT_EQ(o.failedMs, -1);
    }
    RecordProperty("longest_update_ms", std::to_string(longestUpdate));
    RecordProperty("most_starving_fraction", std::to_string(mostStarving));
    for (const auto& held : heldMs)
        RecordProperty(std::string("stall_held_ms_") + held.first, std::to_string(held.second));
}

namespace {

// Runs of silence a voice with nothing to play put into `heard` (heard frame indices, end excluded), as
// `matchWithGaps` accounts for them.
std::vector<std::pair<size_t, size_t>> silentRuns(const std::vector<float>& heard, const std::vector<float>& expected)
{
    const size_t ch = CodecFiles::kChannels;
    std::vector<std::pair<size_t, size_t>> runs;
    size_t frame = 0;
    for (size_t at = 0; at < heard.size() / ch; at++) {
        const float* h = &heard[at * ch];
        if (frame < expected.size() / ch && std::equal(h, h + ch, &expected[frame * ch])) {
            frame++;
            continue;
        }
        if (!std::all_of(h, h + ch, [](float v) { return v == 0.0f; }))
            break;
        if (!runs.empty() && runs.back().second == at)
            runs.back().second = at + 1;
        else
            runs.push_back({ at, at + 1 });
    }
    return runs;
}

struct StarvingLook
{
    /// Frames the capture held when the update asked.
    size_t heard;
    bool starving;
};

} // namespace

// A stream whose server stops says it starves from when it has played all that came until it plays again, and
// only then; a held stream goes on as soon as what came fills half its buffer, not only once all of it is full.
// The server sends a second of audio, stops, sends 75 % of the decode buffer, stops again, then sends the rest.
TEST_F(NetStreamServer, AStreamSaysItStarvesExactlyWhileItHasNothingToPlayAndGoesOnWithHalfABuffer)
{
    ASSERT_EQ(setNetworkTimeout(5000), ZEVO_OK);
    constexpr unsigned int kSeconds = 2;
    const unsigned int frames = CodecFiles::kRate * kSeconds;
    const unsigned int frameBytes = CodecFiles::kChannels * 2;
    struct Run
    {
        const CodecFiles::Codec* codec;
        unsigned int initFlags;
        std::string body;
        std::vector<float> reference;
        std::vector<float> heard;
        std::vector<StarvingLook> looks;
        size_t firstPart = 0, secondPart = 0;
        bool resumed = false, ended = false;
        ZEVO_RESULT result = ZEVO_OK;
        std::string error;
    };
    std::vector<Run> runs;
    for (const CodecFiles::Codec& codec : CodecFiles::streamedCodecs()) {
        // Uncompressed: what is sent is exactly so many frames.
        if (std::string(codec.name) != "WAV" && std::string(codec.name) != "AIFF")
            continue;
        const std::string& path = CodecFiles::codecFile(codec, frames);
        for (unsigned int flags : { (unsigned int)ZEVO_INIT_STREAM_FROM_UPDATE, (unsigned int)ZEVO_INIT_NORMAL }) {
            Run run;
            run.codec = &codec;
            run.initFlags = flags;
            run.body = fileText(path);
            run.reference = playLocal(path, true);
            runs.push_back(run);
        }
    }
    ASSERT_EQ(runs.size(), 4u);
    std::vector<std::thread> workers;
    for (Run& run : runs)
        workers.emplace_back([&run, frames, frameBytes] {
            const size_t header = run.body.size() - (size_t)frames * frameBytes;
            run.firstPart = header + (size_t)CodecFiles::kRate * frameBytes;
            run.secondPart = run.firstPart + (size_t)kDecodeFrames * 3 / 4 * frameBytes;
            std::atomic<int> phase { 0 };
            const std::string body = run.body;
            const size_t parts[] = { run.firstPart, run.secondPart, body.size() };
            nettest::HttpTestServer server([&phase, body, parts](const nettest::HttpRequest&, nettest::HttpExchange& x) {
                if (!x.send(nettest::httpResponse("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n")))
                    return;
                size_t at = 0;
                for (int p = 0; p < 3; p++) {
                    const Clock::time_point asked = Clock::now();
                    while (phase.load() < p && !x.stopping() && msSince(asked) < 20000)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    if (x.stopping() || !x.send(body.substr(at, parts[p] - at)))
                        return;
                    at = parts[p];
                }
            });
            System* system = startEngine(run.initFlags);
            if (!system) {
                run.error = "no engine";
                return;
            }
            ZEVO_CREATESOUNDEXINFO info;
            memset(&info, 0, sizeof(info));
            info.cbsize = (int)sizeof(info);
            info.decodebuffersize = kDecodeFrames;
            Sound* sound = nullptr;
            Channel* channel = nullptr;
            DSP* dsp = nullptr;
            Capture capture;
            const std::string url = server.origin() + "/held";
            if (system->createSound(url.c_str(), ZEVO_CREATESTREAM | ZEVO_NONBLOCKING | ZEVO_LOOP_DISABLED, &info, &sound)
                != ZEVO_OK) {
                run.error = "createSound failed";
                stopEngine(system);
                return;
            }
            auto heardFrames = [&] {
                std::lock_guard<std::mutex> hold(capture.lock);
                return std::make_pair(capture.frames.size() / CodecFiles::kChannels, audibleFrames(capture.frames));
            };
            const size_t firstFrames = CodecFiles::kRate, secondFrames = firstFrames + kDecodeFrames * 3 / 4;
            const Clock::time_point start = Clock::now();
            int starvedLooks = 0;
            while (msSince(start) < 15000) {
                system->update();
                int state = ZEVO_OPENSTATE_OPENING;
                bool starving = false;
                run.result = sound->getOpenState(&state, nullptr, &starving, nullptr);
                if (state == ZEVO_OPENSTATE_FAILED) {
                    const std::pair<size_t, size_t> heard = heardFrames();
                    run.error = "the stream failed: " + std::to_string((int)run.result) + " in phase "
                        + std::to_string(phase.load()) + ", " + std::to_string(heard.second) + " of "
                        + std::to_string(heard.first) + " frames heard audible";
                    break;
                }
                if (!channel && state == ZEVO_OPENSTATE_READY) {
                    if (system->playSound(sound, nullptr, true, &channel) != ZEVO_OK
                        || !(dsp = addCapture(system, channel, &capture)) || channel->setPaused(false) != ZEVO_OK) {
                        run.error = "no capture of the channel";
                        break;
                    }
                } else if (channel) {
                    const std::pair<size_t, size_t> heard = heardFrames();
                    run.looks.push_back({ heard.first, starving });
                    // Each part goes once the stream has played what came before it (all but less than a
                    // refill's frames) and starves a while.
                    const size_t played = (phase.load() == 0 ? firstFrames : secondFrames) - 1024;
                    starvedLooks = starving && heard.second >= played ? starvedLooks + 1 : 0;
                    if (phase.load() < 2 && starvedLooks >= 30) {
                        if (phase.load() == 1)
                            run.resumed = true;
                        phase++;
                        starvedLooks = 0;
                    }
                    bool playing = false;
                    if (channel->isPlaying(&playing) != ZEVO_OK || !playing) {
                        run.ended = true;
                        break;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            phase = 3;
            sound->release();
            if (dsp)
                dsp->release();
            stopEngine(system);
            std::lock_guard<std::mutex> hold(capture.lock);
            run.heard = std::move(capture.frames);
        });
    for (std::thread& t : workers)
        t.join();

    for (const Run& run : runs) {
        SCOPED_TRACE(std::string(run.codec->name)
            + (run.initFlags == ZEVO_INIT_STREAM_FROM_UPDATE ? ", streams served by the update" : ", stream thread"));
        if (!run.error.empty()) {
            ADD_FAILURE() << run.error;
            continue;
        }
        EXPECT_TRUE(run.resumed) << "the part that fills 75 % of the buffer played while the server held the rest";
        EXPECT_TRUE(run.ended) << "it ended";
        const GapMatch same = matchWithGaps(run.heard, run.reference, audibleFrames(run.heard));
        EXPECT_EQ(same.frames, audibleFrames(run.reference)) << "every frame plays once";
        EXPECT_EQ(same.heard, audibleFrames(run.heard)) << "first difference at frame " << same.heard;
        // Around each look (five looks, 50 ms, each way: more than two blocks of the output, which mixes ahead of
        // what the service sees), what the output mixed of the voice: nothing or only silence a voice with nothing
        // to play put in (a held voice mixes nothing), or the file's frames alone, before the look and after it.
        // Looks between are left out.
        const std::vector<std::pair<size_t, size_t>> gaps = silentRuns(run.heard, run.reference);
        auto silentFrames = [&](size_t from, size_t to) {
            size_t n = 0;
            for (const auto& gap : gaps)
                if (gap.second > from && gap.first < to)
                    n += std::min(gap.second, to) - std::max(gap.first, from);
            return n;
        };
        // A held voice goes on with the data at once: the silence it put in is what it played past the data
        // before the service held it (less than two blocks), none after.
        size_t longestGap = 0;
        for (const auto& gap : gaps)
            longestGap = std::max(longestGap, gap.second - gap.first);
        EXPECT_LE(longestGap, 2048u) << "frames of silence put in at a stop";
        RecordProperty(std::string("longest_gap_frames_") + run.codec->name
                + (run.initFlags == ZEVO_INIT_STREAM_FROM_UPDATE ? "_update" : "_thread"),
            std::to_string(longestGap));
        const size_t window = 5;
        size_t wrongInside = 0, wrongOutside = 0, inside = 0, outside = 0;
        for (size_t i = window; i + window < run.looks.size(); i++) {
            const size_t from = run.looks[i - window].heard, to = run.looks[i + window].heard;
            const size_t silent = silentFrames(from, to);
            // (Playing: the output mixed the file's frames before the look and after it.)
            const bool nothing = silent == to - from,
                       sound = from < run.looks[i].heard && run.looks[i].heard < to && silent == 0;
            if (nothing) {
                inside++;
                wrongInside += run.looks[i].starving ? 0 : 1;
            } else if (sound) {
                outside++;
                wrongOutside += run.looks[i].starving ? 1 : 0;
            }
        }
        EXPECT_GT(inside, 0u);
        EXPECT_GT(outside, 0u);
        EXPECT_EQ(wrongInside, 0u) << "of " << inside << " looks while it played nothing, these did not say it starves";
        EXPECT_EQ(wrongOutside, 0u) << "of " << outside << " looks while it played the file, these said it starves";
    }
}
