// What a network stream costs its server: a 4-second WAV played to its end as a stream, with three seeks on
// the way, from a loopback server that takes ranges and from one that does not. The counters divide by the
// file's size the stream bytes the engine read (its file usage) and the body bytes the server sent (what the
// client's socket took in before it closed): 1.0 is every byte fetched once.
#include "net/http_test_server.h"
#include "zevo.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

using namespace Zevo;

namespace {

const unsigned int kRate = 44100;
const unsigned int kFrames = kRate * 4;

std::string wavFile()
{
    const unsigned int dataBytes = kFrames * 4;
    std::string w = "RIFF";
    auto put32 = [&](unsigned int v) {
        for (int i = 0; i < 4; i++)
            w += (char)(v >> (8 * i));
    };
    auto put16 = [&](unsigned int v) {
        w += (char)v;
        w += (char)(v >> 8);
    };
    put32(36 + dataBytes);
    w += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(2);
    put32(kRate);
    put32(kRate * 4);
    put16(4);
    put16(16);
    w += "data";
    put32(dataBytes);
    unsigned int v = 1;
    for (unsigned int i = 0; i < dataBytes; i++) {
        v = v * 1103515245u + 12345u;
        w += (char)(v >> 16);
    }
    return w;
}

void BM_NetStreamBytesFetched(benchmark::State& state)
{
    const bool ranges = state.range(0) != 0;
    static const std::string body = wavFile();
    std::atomic<unsigned long long> sent { 0 };
    nettest::HttpTestServer server([&](const nettest::HttpRequest& r, nettest::HttpExchange& x) {
        size_t from = 0;
        const std::string range = r.header("Range");
        if (ranges && range.rfind("bytes=", 0) == 0)
            from = std::stoul(range.substr(6));
        if (from > body.size())
            from = body.size();
        std::string headers = "Content-Length: " + std::to_string(body.size() - from) + "\r\n";
        if (ranges)
            headers += "Accept-Ranges: bytes\r\n";
        x.send(nettest::httpResponse(from ? "206 Partial Content" : "200 OK", headers));
        // What the client takes: the send fails once it has closed the connection.
        for (size_t at = from; at < body.size(); at += 16384) {
            const std::string piece = body.substr(at, 16384);
            if (!x.send(piece))
                return;
            sent += piece.size();
        }
    });
    double ratio = 0;
    double read = 0;
    for (auto _ : state) {
        sent = 0;
        System* system = nullptr;
        if (createSystem(&system) != ZEVO_OK || system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
            || system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK) {
            state.SkipWithError("no engine");
            return;
        }
        Sound* sound = nullptr;
        Channel* channel = nullptr;
        if (system->createStream((server.origin() + "/a.wav").c_str(), ZEVO_LOOP_DISABLED, nullptr, &sound) != ZEVO_OK
            || system->playSound(sound, nullptr, false, &channel) != ZEVO_OK) {
            state.SkipWithError("no stream");
            system->release();
            return;
        }
        // Three seeks, each half a second ahead of where the play is, then to its end (or a bound of updates).
        bool playing = true;
        int seeks = 0;
        for (int update = 0; playing && update < 2000; update++) {
            if (update == 10 || update == 25 || update == 40) {
                unsigned int at = 0;
                channel->getPosition(&at, ZEVO_TIMEUNIT_PCM);
                if (channel->setPosition(at + kRate / 2 < kFrames ? at + kRate / 2 : 0, ZEVO_TIMEUNIT_PCM) == ZEVO_OK)
                    seeks++;
            }
            system->update();
            if (channel->isPlaying(&playing) != ZEVO_OK)
                playing = false;
        }
        if (seeks != 3) {
            state.SkipWithError("a seek failed");
            sound->release();
            system->release();
            return;
        }
        sound->release();
        long long sampleBytes = 0, streamBytes = 0, otherBytes = 0;
        system->getFileUsage(&sampleBytes, &streamBytes, &otherBytes);
        system->release();
        ratio = (double)sent.load() / (double)body.size();
        read = (double)(streamBytes + otherBytes) / (double)body.size();
    }
    state.counters["sent_per_file_byte"] = ratio;
    state.counters["read_per_file_byte"] = read;
}
BENCHMARK(BM_NetStreamBytesFetched)->ArgName("ranges")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1);

} // namespace
