// Decoding 60 s of generated stereo music at 44.1 kHz from memory to 16-bit PCM: the engine's Ogg Vorbis and
// FLAC codecs (a stream opened on the bytes in place, read in blocks of 16 KB) beside the libraries they wrap
// used alone (libvorbisfile's ov_read; libFLAC's stream decoder writing interleaved samples). Each iteration
// decodes with both, one after the other, timing the thread's CPU; both outputs must be equal to the bit and
// of the whole length. The counters give each side's CPU seconds per decode and their ratio (engine over
// library; the goal is at most 1.03). Run it pinned to one core with repetitions, e.g.
//   taskset -c 3 zevo_engine_bench --benchmark_filter=BM_FileCodec --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include "bench_minimal.h"
#include "zevo.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <math.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

using namespace Zevo;

namespace {

const int kRate = 44100;
const int kChannels = 2;
// This length sets the music made in makeMusic(), the output room and the expected byte count, so
// the three change together.
const double kSeconds = ZevoBench::sized(60.0, 2.0);
// Both the engine and ov_read are asked for at most this many bytes a call, which keeps the number
// of calls alike. libFLAC is not bound by it: it hands over whole frames through its write
// callback.
const unsigned int kReadBytes = 16384;

// Reads the calling thread's own CPU clock, so time spent waiting or work done on another thread
// is not in the result. Only the difference between two calls has a meaning.
double threadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// A chord progression with a plucked melody, a bass line and noise hits, panned apart: enough of everything
// that both coders spend their usual bits.
std::vector<float> makeMusic()
{
    // Sixty seconds give 2,646,000 frames, which is 5,292,000 interleaved floats.
    const size_t frames = (size_t)(kRate * kSeconds);
    std::vector<float> pcm(frames * kChannels);
    const double chords[4][3] = { { 261.6, 329.6, 392.0 }, { 220.0, 261.6, 329.6 }, { 174.6, 220.0, 261.6 },
                                  { 196.0, 246.9, 293.7 } };
    const double melody[8] = { 523.3, 587.3, 659.3, 784.0, 659.3, 587.3, 523.3, 440.0 };
    // A fixed seed makes the noise, and so the encoded bytes, the same on every run.
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; i++) {
        const double t = (double)i / kRate;
        // Each chord lasts two seconds and the four repeat after eight: t = 5.0 gives bar 2.
        const int bar = (int)(t / 2.0) % 4;
        // Time since the current quarter-second note began. It drives the decay of the pluck, from
        // exp(0) = 1 at the start of the note to about exp(-3) = 0.05 at its end.
        const double beat = fmod(t, 0.25);
        double left = 0.0, right = 0.0;
        for (int n = 0; n < 3; n++) {
            const double v = 0.08 * sin(2.0 * M_PI * chords[bar][n] * t);
            // The lowest chord note is louder on the left, the highest louder on the right, and
            // the middle one is at 0.6 in both, so the channels differ and a swap of them would
            // show in the comparison.
            left += v * (n == 0 ? 1.0 : 0.6);
            right += v * (n == 2 ? 1.0 : 0.6);
        }
        const double note = melody[(int)(t / 0.25) % 8];
        const double pluck = 0.2 * exp(-beat * 12.0) * (sin(2.0 * M_PI * note * t) + 0.3 * sin(4.0 * M_PI * note * t));
        left += 0.7 * pluck;
        right += 0.4 * pluck;
        // A quarter of the root's frequency is two octaves down: 261.6 Hz becomes 65.4 Hz.
        const double bass = 0.15 * sin(2.0 * M_PI * chords[bar][0] / 4.0 * t);
        left += bass;
        right += bass;
        // The generator relies on unsigned wrap-around, which is well defined. It steps on every
        // frame, also while no hit sounds.
        noise = noise * 1664525u + 1013904223u;
        // A hit fills the first 30 ms of each half second and fades from 0.15 to about 0.0075.
        const double hit = fmod(t, 0.5) < 0.03 ? 0.15 * exp(-fmod(t, 0.5) * 100.0) : 0.0;
        // The upper 24 bits run from 0 to 16,777,215; dividing by 2^23 and taking away 1 maps them
        // to -1 up to just below 1.
        const double n = hit * ((double)(noise >> 8) / 8388608.0 - 1.0);
        // The parts on the left add up to at most 0.176 + 0.182 + 0.15 + 0.15 = 0.658, so the
        // signal keeps clear of full scale.
        pcm[i * 2] = (float)(left + n);
        pcm[i * 2 + 1] = (float)(right + 0.8 * n);
    }
    return pcm;
}

// Takes interleaved floats through libvorbis's stages: samples to blocks, blocks to packets,
// packets to Ogg pages, pages to bytes. The result is empty when the encoder refuses the settings,
// which the benchmark reports as an encoding failure.
std::vector<unsigned char> encodeVorbis(const std::vector<float>& pcm)
{
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, kChannels, kRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number tells apart the logical streams in an Ogg file. With a single stream any
    // value will do, but a fixed one keeps the output repeatable.
    ogg_stream_init(&stream, 7);
    ogg_page page;
    // The page points into memory that libogg owns and reuses, so its header and body are copied
    // before the next call on the stream.
    auto put = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet id, comments, setup;
    // A Vorbis stream must begin with these three header packets in this order, ahead of any
    // audio.
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &setup);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &setup);
    // Flushing forces the headers out even though they do not fill a page, so that the audio
    // starts on a fresh page as the format demands.
    while (ogg_stream_flush(&stream, &page))
        put(page);
    const size_t frames = pcm.size() / kChannels;
    const size_t chunk = 4096;
    // The last pass writes no frames: the end of the stream.
    for (size_t at = 0;; at += chunk) {
        // With 10,000 frames the passes take 4096, 4096, 1808 and then 0.
        const size_t n = at >= frames ? 0 : at + chunk <= frames ? chunk : frames - at;
        if (n) {
            // libvorbis wants one array per channel, so the interleaved samples are split here.
            float** buffer = vorbis_analysis_buffer(&dsp, (int)n);
            for (size_t i = 0; i < n; i++)
                for (int c = 0; c < kChannels; c++)
                    buffer[c][i] = pcm[(at + i) * kChannels + (size_t)c];
        }
        // A count of 0 tells libvorbis that the input has ended. The loop below then drains the
        // blocks still held back, which is why the break comes after it and not before.
        vorbis_analysis_wrote(&dsp, (int)n);
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is asked for here because the bitrate manager takes the block and gives
            // out the packets below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // pageout gives a page only when enough data has gathered; what stays behind is
                // picked up by the flush after the loop.
                while (ogg_stream_pageout(&stream, &page))
                    put(page);
            }
        }
        if (!n)
            break;
    }
    while (ogg_stream_flush(&stream, &page))
        put(page);
    ogg_stream_clear(&stream);
    // The block goes before the dsp state it was made from, and the info goes last because the dsp
    // state refers to it.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

FLAC__StreamEncoderWriteStatus flacEncoderWrite(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                uint32_t, uint32_t, void* data)
{
    std::vector<unsigned char>* out = (std::vector<unsigned char>*)data;
    out->insert(out->end(), buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

std::vector<unsigned char> encodeFlac(const std::vector<float>& pcm)
{
    std::vector<unsigned char> out;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder)
        return out;
    FLAC__stream_encoder_set_channels(encoder, kChannels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, kRate);
    FLAC__stream_encoder_set_compression_level(encoder, 5);
    // The count is in frames, not single samples. It goes into the stream header at the start, and
    // with no seek callback given below the encoder cannot go back to correct it, so it has to be
    // exact here.
    FLAC__stream_encoder_set_total_samples_estimate(encoder, pcm.size() / kChannels);
    if (FLAC__stream_encoder_init_stream(encoder, flacEncoderWrite, nullptr, nullptr, nullptr, &out)
        == FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        std::vector<FLAC__int32> samples(pcm.size());
        for (size_t i = 0; i < pcm.size(); i++) {
            // Rounds to the nearest step: 0.25 becomes 8191.75 and then 8192. The clamp on the
            // next line matters only for input beyond full scale, which makeMusic() does not
            // produce.
            const long v = lrintf(pcm[i] * 32767.0f);
            samples[i] = v > 32767 ? 32767 : v < -32768 ? -32768 : (FLAC__int32)v;
        }
        const bool ok = FLAC__stream_encoder_process_interleaved(encoder, samples.data(),
                                                                 (uint32_t)(samples.size() / kChannels));
        // finish is called first in the condition so that it runs even when processing failed. It
        // pushes the last frames through flacEncoderWrite, so the bytes are complete only after
        // it. Any failure empties them, which the caller takes as an error.
        if (!FLAC__stream_encoder_finish(encoder) || !ok)
            out.clear();
    }
    FLAC__stream_encoder_delete(encoder);
    return out;
}

// Both files come from the same music; the raw samples are dropped once the constructor ends.
struct Files
{
    std::vector<unsigned char> ogg;
    std::vector<unsigned char> flac;
    Files()
    {
        const std::vector<float> music = makeMusic();
        ogg = encodeVorbis(music);
        flac = encodeFlac(music);
    }
};

const Files& files()
{
    // Built on the first call and kept for the whole run, so repetitions and both arguments share
    // one encoding.
    static Files f;
    return f;
}

// Bytes in memory as the libraries' callbacks read them.
struct MemoryReader
{
    // Borrowed, not owned: the vector must outlive the decoder that reads through it. Every
    // callback keeps `at` no greater than its size, so the subtraction of the two cannot wrap.
    const std::vector<unsigned char>* bytes;
    size_t at;
};

// Follows fread: it copies what is left when less than the request remains, and returns 0 at the
// end, which libvorbisfile takes as end of file.
size_t vorbisRead(void* buffer, size_t size, size_t count, void* data)
{
    MemoryReader* r = (MemoryReader*)data;
    size_t n = size * count;
    if (n > r->bytes->size() - r->at)
        n = r->bytes->size() - r->at;
    memcpy(buffer, r->bytes->data() + r->at, n);
    r->at += n;
    return size ? n / size : 0;
}

// Follows fseek. A target outside the bytes is refused and leaves the position as it was; the
// exact end is allowed, since libvorbisfile seeks there to learn the length.
int vorbisSeek(void* data, ogg_int64_t offset, int whence)
{
    MemoryReader* r = (MemoryReader*)data;
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)r->at : (long long)r->bytes->size();
    const long long to = base + offset;
    if (to < 0 || to > (long long)r->bytes->size())
        return -1;
    r->at = (size_t)to;
    return 0;
}

long vorbisTell(void* data) { return (long)((MemoryReader*)data)->at; }

// libvorbisfile alone: the whole stream through ov_read into `out`; the bytes decoded, or -1.
long long libraryVorbis(const std::vector<unsigned char>& ogg, std::vector<char>* out)
{
    MemoryReader reader = { &ogg, 0 };
    // There is no close callback because the memory belongs to the caller.
    const ov_callbacks callbacks = { vorbisRead, vorbisSeek, nullptr, vorbisTell };
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return -1;
    size_t done = 0;
    for (;;) {
        const size_t room = out->size() - done;
        if (!room)
            break;
        int section = 0;
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. ov_read may return
        // less than was asked for, so the position moves by what it returned.
        const long got = ov_read(&file, out->data() + done, (int)(room < kReadBytes ? room : kReadBytes), 0, 2, 1,
                                 &section);
        // Zero is the end and a negative value an error. Both stop the loop, and an early stop
        // then shows as a short byte count in the benchmark.
        if (got <= 0)
            break;
        done += (size_t)got;
    }
    ov_clear(&file);
    return (long long)done;
}

// The one client pointer that all the libFLAC callbacks get: the input position and the output
// position together. done never exceeds room.
struct FlacSink
{
    MemoryReader reader;
    int16_t* out;
    size_t room; // frames
    size_t done; // frames
};

FLAC__StreamDecoderReadStatus flacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    MemoryReader* r = &((FlacSink*)data)->reader;
    size_t n = *bytes;
    if (n > r->bytes->size() - r->at)
        n = r->bytes->size() - r->at;
    memcpy(buffer, r->bytes->data() + r->at, n);
    r->at += n;
    *bytes = n;
    // A read of no bytes must be reported as the end of the stream; otherwise the decoder would
    // keep asking.
    return n ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderSeekStatus flacSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    MemoryReader* r = &((FlacSink*)data)->reader;
    if (offset > r->bytes->size())
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    r->at = (size_t)offset;
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus flacTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    *offset = ((FlacSink*)data)->reader.at;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus flacLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    *length = ((FlacSink*)data)->reader.bytes->size();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool flacEof(const FLAC__StreamDecoder*, void* data)
{
    const MemoryReader& r = ((FlacSink*)data)->reader;
    return r.at >= r.bytes->size();
}

FLAC__StreamDecoderWriteStatus flacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const samples[], void* data)
{
    FlacSink* sink = (FlacSink*)data;
    size_t n = frame->header.blocksize;
    // Frames that do not fit are dropped while decoding goes on, so done stops at room instead of
    // running past the buffer.
    if (n > sink->room - sink->done)
        n = sink->room - sink->done;
    int16_t* out = sink->out + sink->done * kChannels;
    const FLAC__int32* left = samples[0];
    const FLAC__int32* right = samples[1];
    for (size_t i = 0; i < n; i++) {
        // The decoder gives one 32-bit array per channel. The file was encoded from 16-bit stereo,
        // so the narrowing loses nothing and samples[1] exists.
        out[2 * i] = (int16_t)left[i];
        out[2 * i + 1] = (int16_t)right[i];
    }
    sink->done += n;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC insists on an error callback. Nothing is recorded here; the comparison of lengths and
// bytes in the benchmark does the checking.
void flacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// libFLAC alone: the stream decoder over the bytes, writing interleaved 16-bit samples into `out`.
long long libraryFlac(const std::vector<unsigned char>& flac, std::vector<char>* out)
{
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder)
        return -1;
    // The byte buffer is seen as 16-bit stereo, so its room in frames is its size divided by 4.
    FlacSink sink = { { &flac, 0 }, (int16_t*)out->data(), out->size() / (2 * kChannels), 0 };
    long long result = -1;
    if (FLAC__stream_decoder_init_stream(decoder, flacRead, flacSeek, flacTell, flacLength, flacEof, flacWrite,
                                         nullptr, flacError, &sink)
            == FLAC__STREAM_DECODER_INIT_STATUS_OK
        && FLAC__stream_decoder_process_until_end_of_stream(decoder))
        result = (long long)(sink.done * 2 * kChannels);
    FLAC__stream_decoder_finish(decoder);
    FLAC__stream_decoder_delete(decoder);
    return result;
}

// The engine: a stream opened on the bytes in place, read to its end in blocks; the bytes read, or -1.
long long engine(System* system, const std::vector<unsigned char>& bytes, std::vector<char>* out)
{
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    // A bare pointer carries no size, so the length has to be given here.
    info.length = (unsigned int)bytes.size();
    Sound* sound = nullptr;
    if (system->createSound((const char*)bytes.data(), ZEVO_OPENMEMORY_POINT | ZEVO_CREATESTREAM | ZEVO_OPENONLY,
                            &info, &sound)
        != ZEVO_OK)
        return -1;
    size_t done = 0;
    for (;;) {
        const size_t room = out->size() - done;
        if (!room)
            break;
        unsigned int got = 0;
        const ZEVO_RESULT r
            = sound->readData(out->data() + done, (unsigned int)(room < kReadBytes ? room : kReadBytes), &got);
        // Counted before the result is checked, so that bytes delivered together with an
        // end-of-file result are kept.
        done += got;
        if (r != ZEVO_OK || got == 0)
            break;
    }
    sound->release();
    return (long long)done;
}

// range(0): 0 Ogg Vorbis, 1 FLAC.
void BM_FileCodecBesideLibrary(benchmark::State& state)
{
    const bool vorbis = state.range(0) == 0;
    // The first call generates and encodes the music, here, before the timed loop.
    const std::vector<unsigned char>& bytes = vorbis ? files().ogg : files().flac;
    if (bytes.empty()) {
        state.SkipWithError("encoding the music failed");
        return;
    }
    System* system = nullptr;
    if (createSystem(&system) != ZEVO_OK || system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
        || system->init(8, 0, nullptr) != ZEVO_OK) {
        state.SkipWithError("engine set-up failed");
        return;
    }
    // Room for the whole stream and more, so that a longer output shows.
    const size_t room = (size_t)(kRate * (kSeconds + 1.0)) * kChannels * 2;
    std::vector<char> mine(room), theirs(room);
    double ours = 0.0, library = 0.0;
    int turn = 0;
    for (auto _ : state) {
        long long a = 0, b = 0;
        double ta = 0.0, tb = 0.0;
        // Alternate which side goes first, so that neither always meets the other's cache state.
        for (int side = 0; side < 2; side++) {
            const double start = threadSeconds();
            // With turn 0 the engine runs as side 0; with turn 1 the library does.
            if ((side ^ turn) == 0) {
                a = engine(system, bytes, &mine);
                ta = threadSeconds() - start;
            } else {
                b = vorbis ? libraryVorbis(bytes, &theirs) : libraryFlac(bytes, &theirs);
                tb = threadSeconds() - start;
            }
        }
        turn ^= 1;
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "the engine did not open the stream" : "the library did not open the stream");
            break;
        }
        // Sixty seconds make 2,646,000 frames of 4 bytes, 10,584,000 bytes. The library must reach
        // at least this, and the engine must match the library exactly.
        const long long expected = (long long)(kRate * kSeconds) * kChannels * 2;
        if (b < expected || a != b || memcmp(mine.data(), theirs.data(), (size_t)a) != 0) {
            // Finds the first differing byte for the message. When one output is merely a shorter
            // copy of the other, this is the shorter length.
            size_t first = 0;
            while (first < (size_t)(a < b ? a : b) && mine[first] == theirs[first])
                first++;
            state.SkipWithError(("outputs differ: engine " + std::to_string(a) + " bytes, library "
                                 + std::to_string(b) + " bytes, first difference at byte " + std::to_string(first))
                                    .c_str());
            break;
        }
        // Added only after the outputs proved equal, so a failed iteration leaves the sums alone.
        ours += ta;
        library += tb;
        // The iteration time is set by hand so that the comparison above is not part of it.
        state.SetIterationTime(ta + tb);
    }
    system->release();
    const double runs = (double)state.iterations();
    if (runs > 0 && library > 0.0) {
        state.counters["engine_cpu_s"] = ours / runs;
        state.counters["library_cpu_s"] = library / runs;
        // A ratio of sums, not a mean of ratios: 0.824 s against 0.800 s gives 1.03.
        state.counters["ratio"] = ours / library;
    }
    state.SetLabel(vorbis ? "Ogg Vorbis vs libvorbisfile" : "FLAC vs libFLAC");
}

} // namespace

// The argument is named flac, so flac:0 in the output is the Vorbis run. An even number of
// iterations lets each side go first equally often.
BENCHMARK(BM_FileCodecBesideLibrary)
    ->DenseRange(0, 1)
    ->ArgNames({ "flac" })
    ->Iterations(ZevoBench::iterations(4))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
