// Vorbis decode by the engine's decoder against libvorbisfile's ov_read on the same packets (goal: at least as
// fast), and the sample-bank Vorbis encoder through its library. The "realtime" counter is seconds of audio per
// second of work.
#include "bank_encoder.h"
#include "zevo_codec_vorbis.h"
#include "zevo_vorbis_reference.h"
#include "zevo_vorbis_setups.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Measures Vorbis decoding and encoding on five seconds of generated audio. Both decode benchmarks
// get their input from makeStream, one taking the bare packets and the other the same packets
// wrapped as an Ogg stream; the encode benchmark makes its own samples. Preparation stays outside
// the timed loops, and the length here also scales the realtime counters.
const int kSeconds = 5;

struct Stream
{
    ZevoTest::Encoded encoded;
    ZevoTest::VorbisBytes ogg;
    // Null when the table has no setup for the encoded stream's checksum; ogg is then left empty,
    // since its block sizes come from this entry.
    const Zevo::PackedCodecSetup* entry = nullptr;
};

Stream makeStream(int rate, int channels)
{
    Stream s;
    s.encoded = ZevoTest::encode(rate, channels, 50, rate * kSeconds);
    s.entry = Zevo::findPackedCodecSetup(s.encoded.setupCrc);
    if (s.entry)
        s.ogg = ZevoTest::oggStream(s.encoded.headers[0], s.encoded.headers[2], s.encoded.packets,
                                    s.entry->shortBlock, s.entry->longBlock);
    return s;
}

void BM_VorbisDecodeEngine(benchmark::State& state)
{
    const int rate = (int)state.range(0), channels = (int)state.range(1);
    Stream s = makeStream(rate, channels);
    if (!s.entry || Zevo::CodecVorbis::addCodecSetup(channels, rate, s.encoded.setupCrc) != ZEVO_OK) {
        state.SkipWithError("setup not in the table");
        return;
    }
    // Found only after addCodecSetup has succeeded, and used by the decoders until the release
    // after the loop.
    const Zevo::VorbisSetup* setup = Zevo::CodecVorbis::findCodecSetup(s.encoded.setupCrc);
    std::vector<uint8_t> memory(Zevo::VorbisDecoder::memoryNeeded(channels, setup->blockSizes[1]));
    // Room for 4096 frames, the most one Vorbis packet can complete: a quarter of each of two
    // neighbouring blocks of at most 8192.
    std::vector<int16_t> out(4096 * (size_t)channels);
    // Packets in buffers with room behind them, as the codec reads them.
    std::vector<std::vector<uint8_t>> packets;
    for (const auto& p : s.encoded.packets) {
        packets.emplace_back(p);
        packets.back().resize(p.size() + 16);
    }
    for (auto _ : state) {
        // A new decoder for each pass, so that no overlap from the end of the last pass reaches
        // the first packet; the working memory is reused.
        Zevo::VorbisDecoder decoder;
        decoder.layout(setup, channels, memory.data());
        for (size_t i = 0; i < packets.size(); i++) {
            // The reader gets the packet's own length, without the 16 bytes added behind it.
            Zevo::VorbisBitReader reader(packets[i].data(), (uint32_t)s.encoded.packets[i].size());
            decoder.decodePacket(&reader, true);
            // Drained after each packet; n can be 0, as the first packet of a stream only primes
            // the overlap.
            const int n = decoder.pcmOut(out.data(), 4096);
            decoder.pcmConsume(n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    Zevo::CodecVorbis::releaseCodecSetup(s.encoded.setupCrc);
    // The rate divides by the measured time: 100 passes in one second give 500.
    state.counters["realtime"] = benchmark::Counter((double)state.iterations() * kSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisDecodeEngine)->Args({ 44100, 2 })->Args({ 48000, 6 })->Unit(benchmark::kMillisecond);

void BM_VorbisDecodeOvRead(benchmark::State& state)
{
    const int rate = (int)state.range(0), channels = (int)state.range(1);
    Stream s = makeStream(rate, channels);
    std::vector<char> out(8192);
    for (auto _ : state) {
        if (ZevoTest::ovReadAll(s.ogg, &out) <= 0) {
            state.SkipWithError("reference cannot open the stream");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = benchmark::Counter((double)state.iterations() * kSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisDecodeOvRead)->Args({ 44100, 2 })->Args({ 48000, 6 })->Unit(benchmark::kMillisecond);

void BM_VorbisEncode(benchmark::State& state)
{
    const int rate = 44100, channels = 2;
    VqzBank::BankRawSound sound;
    sound.channels = channels;
    sound.rate = rate;
    sound.frames = (uint32_t)rate * kSeconds;
    // The last frame itself, not one past it: 220499 of 220500.
    sound.loopEnd = sound.frames - 1;
    sound.samples.resize((size_t)sound.frames * channels);
    uint32_t x = 7;
    for (size_t i = 0; i < sound.samples.size(); i++) {
        // A fixed seed gives the same noise in every run. The top 12 bits less 2048 lie between
        // -2048 and 2047, so with the sine's 8000 the sum stays within 16 bits.
        x = x * 1664525u + 1013904223u;
        sound.samples[i] = (int16_t)(8000.0 * std::sin(0.03 * (double)(i / channels)) + (double)(x >> 20) - 2048.0);
    }
    VqzBank::BankEncodeContext context;
    context.quality = 50;
    VqzBank::BankEncoder* encoder = nullptr;
    if (VqzBank::BankEncoder::create(VQZBANK_FORMAT_VORBIS, context, &encoder) != VQZBANK_RESULT_OK) {
        state.SkipWithError("no Vorbis encoder library beside the benchmark");
        return;
    }
    for (auto _ : state) {
        // Declared inside the loop, so each pass encodes into an empty result.
        VqzBank::BankEncoded out;
        if (encoder->encodeSamples(sound, context, &out) != VQZBANK_RESULT_OK)
            state.SkipWithError("encoding failed");
        benchmark::DoNotOptimize(out.data.data());
    }
    VqzBank::BankEncoder::destroy(encoder);
    state.counters["realtime"] = benchmark::Counter((double)state.iterations() * kSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisEncode)->Unit(benchmark::kMillisecond);

} // namespace
