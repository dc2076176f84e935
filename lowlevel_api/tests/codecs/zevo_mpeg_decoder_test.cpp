// The MPEG frame decoder alone: its code tables, header checks, PCM conversion, and frames of files made by
// lame and twolame decoded frame for frame against libmpg123.
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"
#include "zevo_mpeg_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

std::string codeBits(uint32_t code, int length)
{
    std::string s;
    for (int i = length - 1; i >= 0; --i)
        s += (code >> i) & 1 ? '1' : '0';
    return s;
}

// Decodes one code word placed at the start of a zeroed buffer through the decoder's lookup tables.
uint32_t lookUp(int table, const std::string& bits, int* length)
{
    unsigned char buffer[16] = {};
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            buffer[i / 8] |= (unsigned char)(0x80 >> (i % 8));
    const MpegTables& t = mpegTables();
    const uint32_t* lut = t.huff + t.huffOffset[table];
    const int first = t.firstBits[table];
    MpegBits reader { buffer, 0, 128 };
    const uint32_t v = reader.peek32();
    uint32_t e = lut[v >> (32 - first)];
    if (e & kMpegHuffLink)
        e = lut[(e & 0xFFFFFF) + ((v << first) >> (32 - ((e >> 24) & 0x7F)))];
    *length = (int)((e >> 8) & 0xFF);
    return e & 0xFF;
}

} // namespace

TEST(MpegTables, EveryHuffmanTableIsPrefixFreeAndHoldsEachGridValueOnce)
{
    mpegBuildTables();
    for (int table = 0; table < 34; ++table) {
        const MpegHuffmanSource& src = kMpegHuffmanSources[table];
        if (!src.codes)
            continue;
        SCOPED_TRACE("table " + std::to_string(table));
        const int values = table >= 32 ? 16 : src.size * src.size;
        std::vector<std::string> words;
        double kraft = 0;
        for (int v = 0; v < values; ++v) {
            ASSERT_GT(src.lengths[v], 0) << "value " << v << " has no code";
            ASSERT_LE(src.lengths[v], 19);
            ASSERT_LT((uint32_t)src.codes[v], 1u << src.lengths[v]);
            words.push_back(codeBits(src.codes[v], src.lengths[v]));
            kraft += std::ldexp(1.0, -src.lengths[v]);
        }
        for (size_t a = 0; a < words.size(); ++a)
            for (size_t b = 0; b < words.size(); ++b)
                if (a != b) {
                    ASSERT_NE(words[b].compare(0, words[a].size(), words[a]), 0)
                        << words[a] << " (value " << a << ") starts " << words[b] << " (value " << b << ")";
                }
        // A complete code: no bit pattern is left without a value.
        EXPECT_DOUBLE_EQ(kraft, 1.0);
        // The decoding tables give every code word back its own value.
        for (int v = 0; v < values; ++v) {
            int length = 0;
            const uint32_t got = lookUp(table, words[(size_t)v], &length);
            const uint32_t expected
                = table >= 32 ? (uint32_t)v : (uint32_t)((v / src.size) << 4 | (v % src.size));
            EXPECT_EQ(got, expected) << "value " << v;
            EXPECT_EQ(length, src.lengths[v]) << "value " << v;
        }
    }
    // The linbits of the escape tables, as the standard numbers them.
    const int linbits[16] = { 1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kMpegHuffmanSources[16 + i].linbits, linbits[i]) << "table " << 16 + i;
}

TEST(MpegTables, SynthesisWindowAndCosinesFollowTheirClosedForms)
{
    mpegBuildTables();
    const MpegTables& t = mpegTables();
    // The window's centre tap, its smallest taps and its mirror symmetry.
    EXPECT_NEAR(t.window[256], 1.144989014, 1e-6);
    EXPECT_NEAR(t.window[1], -0.000015259, 1e-9);
    EXPECT_NEAR(t.window[511], 0.000015259, 1e-9);
    for (int i = 1; i < 256; ++i)
        EXPECT_FLOAT_EQ(std::fabs(t.window[i]), std::fabs(t.window[512 - i])) << i;
    EXPECT_NEAR(t.cos64[0], 1.0 / (2.0 * std::cos(3.14159265358979 / 64)), 1e-6);
    EXPECT_NEAR(t.cos4[0], 1.0 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(t.pow43[8], 16.0, 1e-4);
    EXPECT_NEAR(t.gain[576 - 4], 0.5, 1e-7);
}

TEST(MpegDecoder, HeaderChecks)
{
    struct Case
    {
        const char* what;
        uint32_t header;
        bool container;
        ZEVO_RESULT expected;
        int rate;
        int channels;
    };
    // Bits: sync 0xFFE, version (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved), layer (1 = III, 2 = II, 3 = I),
    // protection, bitrate index, rate index, padding, private, mode, mode extension, ...
    auto h = [](int version, int layer, int bitrate, int rate, int mode, int ext) {
        return 0xFFE00000u | (uint32_t)version << 19 | (uint32_t)layer << 17 | 1u << 16
            | (uint32_t)bitrate << 12 | (uint32_t)rate << 10 | (uint32_t)mode << 6 | (uint32_t)ext << 4;
    };
    const Case cases[] = {
        { "MPEG-1 layer III 128 kbit/s stereo", h(3, 1, 9, 0, 0, 0), false, ZEVO_OK, 44100, 2 },
        { "MPEG-2 layer III mono", h(2, 1, 8, 1, 3, 0), false, ZEVO_OK, 24000, 1 },
        { "MPEG-2.5 layer III 8000 Hz", h(0, 1, 4, 2, 1, 2), false, ZEVO_OK, 8000, 2 },
        { "layer I", h(3, 3, 9, 0, 0, 0), false, ZEVO_ERR_FORMAT, 0, 0 },
        { "reserved layer", h(3, 0, 9, 0, 0, 0), false, ZEVO_ERR_FORMAT, 0, 0 },
        { "free format", h(3, 1, 0, 0, 0, 0), false, ZEVO_ERR_FORMAT, 0, 0 },
        { "bitrate index 15", h(3, 1, 15, 0, 0, 0), false, ZEVO_ERR_FORMAT, 0, 0 },
        { "reserved version", h(1, 1, 9, 0, 0, 0), false, ZEVO_ERR_FORMAT, 0, 0 },
        { "reserved rate", h(3, 1, 9, 3, 0, 0), false, ZEVO_ERR_FORMAT, 0, 0 },
        { "no sync", h(3, 1, 9, 0, 0, 0) & ~0x00200000u, false, ZEVO_ERR_FORMAT, 0, 0 },
        { "layer II 48 kbit/s stereo", h(3, 2, 2, 0, 0, 0), false, ZEVO_ERR_FORMAT, 0, 0 },
        { "layer II 48 kbit/s stereo, container", h(3, 2, 2, 0, 0, 0), true, ZEVO_OK, 44100, 2 },
        { "layer II 224 kbit/s mono", h(3, 2, 11, 0, 3, 0), false, ZEVO_ERR_FORMAT, 0, 0 },
        { "layer II 192 kbit/s mono", h(3, 2, 10, 0, 3, 0), false, ZEVO_OK, 44100, 1 },
        { "layer II mode extension outside joint stereo", h(3, 2, 12, 0, 0, 1), false, ZEVO_ERR_FORMAT, 0,
            0 },
        { "layer II joint stereo", h(3, 2, 12, 1, 1, 1), false, ZEVO_OK, 48000, 2 },
    };
    std::unique_ptr<MPEGDecoderState> state(new MPEGDecoderState);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mpegResetState(state.get());
        MPEGDecodeContext context { c.container, 2, 0 };
        const unsigned char bytes[4] = { (unsigned char)(c.header >> 24), (unsigned char)(c.header >> 16),
            (unsigned char)(c.header >> 8), (unsigned char)c.header };
        int rate = 0, channels = 0, size = 0;
        EXPECT_EQ(mpegDecodeHeader(state.get(), context, bytes, &rate, &channels, &size), c.expected);
        if (c.expected == ZEVO_OK) {
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(channels, c.channels);
            EXPECT_GE(size, 16);
        }
    }

    // The first layer accepted locks out the other one until the lock is cleared.
    mpegResetState(state.get());
    MPEGDecodeContext context { false, 2, 0 };
    const uint32_t l3 = h(3, 1, 9, 0, 0, 0), l2 = h(3, 2, 12, 0, 0, 0);
    const unsigned char b3[4]
        = { (unsigned char)(l3 >> 24), (unsigned char)(l3 >> 16), (unsigned char)(l3 >> 8), 0 };
    const unsigned char b2[4]
        = { (unsigned char)(l2 >> 24), (unsigned char)(l2 >> 16), (unsigned char)(l2 >> 8), 0 };
    EXPECT_EQ(mpegDecodeHeader(state.get(), context, b3, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(mpegDecodeHeader(state.get(), context, b2, nullptr, nullptr, nullptr), ZEVO_ERR_FORMAT);
    state->firstLayer = 0;
    EXPECT_EQ(mpegDecodeHeader(state.get(), context, b2, nullptr, nullptr, nullptr), ZEVO_OK);

    // Decoding (no channel count asked for) refuses a frame whose channels differ from the sound's, unless
    // the codec was given its channel count with its decoder memory.
    const uint32_t mono = h(3, 1, 9, 0, 3, 0);
    const unsigned char bm[4] = { (unsigned char)(mono >> 24), (unsigned char)(mono >> 16),
        (unsigned char)(mono >> 8), (unsigned char)mono };
    mpegResetState(state.get());
    EXPECT_EQ(mpegDecodeHeader(state.get(), MPEGDecodeContext { false, 2, 0 }, bm, nullptr, nullptr, nullptr),
        ZEVO_ERR_FORMAT);
    EXPECT_EQ(mpegDecodeHeader(state.get(), MPEGDecodeContext { false, 2, 6 }, bm, nullptr, nullptr, nullptr),
        ZEVO_OK);

    // Container data: layer III reads are padded to 4 bytes with the header, more than two channels to 16.
    const uint32_t padded = h(3, 1, 9, 0, 0, 0) | 1u << 9; // 418-byte frame
    const unsigned char bp[4] = { (unsigned char)(padded >> 24), (unsigned char)(padded >> 16),
        (unsigned char)(padded >> 8), (unsigned char)padded };
    int size = 0;
    mpegResetState(state.get());
    ASSERT_EQ(mpegDecodeHeader(state.get(), MPEGDecodeContext { true, 2, 2 }, bp, nullptr, nullptr, &size),
        ZEVO_OK);
    EXPECT_EQ(size, 416);
    mpegResetState(state.get());
    ASSERT_EQ(mpegDecodeHeader(state.get(), MPEGDecodeContext { true, 6, 6 }, bp, nullptr, nullptr, &size),
        ZEVO_OK);
    EXPECT_EQ(size, 428);
    mpegResetState(state.get());
    ASSERT_EQ(mpegDecodeHeader(state.get(), MPEGDecodeContext { false, 2, 0 }, bp, nullptr, nullptr, &size),
        ZEVO_OK);
    EXPECT_EQ(size, 414);
}

TEST(MpegDecoder, OutputSaturatesAndTruncates)
{
    const struct
    {
        float in;
        short out;
    } cases[] = { { 1.0f, 32767 }, { -1.0f, -32767 }, { 1.5f, 32767 }, { -1.5f, -32768 }, { 0.5f, 16383 },
        { -0.5f, -16383 }, { 0.0f, 0 }, { 3.0f / 32767.0f * 0.99f, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ(mpegPcm16(c.in), c.out) << c.in;
}

TEST(MpegDecoder, CorruptFramesAreRefusedWithoutReadingOutsideTheirData)
{
    // Side information claiming more main data than the frame holds, and big values above 288.
    std::unique_ptr<MPEGDecoderState> state(new MPEGDecoderState);
    mpegBuildTables();
    const MPEGDecodeContext context { false, 2, 2 };
    unsigned char frame[1800];
    // 128 kbit/s stereo, 44100 Hz, no CRC: 417 bytes with the header.
    const unsigned char header[4] = { 0xFF, 0xFB, 0x90, 0x00 };
    struct Case
    {
        const char* what;
        int byte;
        unsigned char value;
    };
    const Case cases[] = {
        { "part2_3 length past the frame", 4 + 2, 0xFF }, // first granule's part2_3 length high bits
        { "big values above 288", 4 + 4, 0xFF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mpegResetState(state.get());
        memset(frame, 0, sizeof(frame));
        memcpy(frame, header, 4);
        memset(frame + 4, 0x00, 32);
        frame[c.byte] = c.value;
        frame[c.byte + 1] = 0xFF;
        unsigned int samples = 1;
        short pcm[1152 * 2];
        EXPECT_EQ(mpegDecodeFrame(state.get(), context, frame, pcm, 2, &samples), ZEVO_ERR_FILE_BAD);
        EXPECT_EQ(samples, 0u);
    }
}

namespace {

struct EncodeCase
{
    const char* what;
    const char* tool;
    const char* options;
    unsigned int rate;
    unsigned int channels;
};

const EncodeCase kEncodeCases[] = {
    { "MP3 MPEG-1 CBR stereo", "lame", "-b 128 -m s", 44100, 2 },
    { "MP3 MPEG-1 VBR joint stereo with Xing", "lame", "-V 2 -m j", 44100, 2 },
    { "MP3 MPEG-1 mono", "lame", "-b 64 -m m", 48000, 1 },
    { "MP3 MPEG-1 32000 Hz joint stereo", "lame", "-b 96 -m j", 32000, 2 },
    { "MP3 MPEG-2 joint stereo", "lame", "-b 64 -m j", 22050, 2 },
    { "MP3 MPEG-2 VBR stereo", "lame", "-V 4 -m s", 24000, 2 },
    { "MP3 MPEG-2 mono", "lame", "-b 32 -m m", 16000, 1 },
    { "MP3 MPEG-2.5 8000 Hz joint stereo", "lame", "-b 24 -m j", 8000, 2 },
    { "MP3 MPEG-2.5 11025 Hz mono", "lame", "-b 32 -m m", 11025, 1 },
    { "MP3 MPEG-2.5 12000 Hz stereo", "lame", "-b 32 -m s", 12000, 2 },
    { "MP2 MPEG-1 stereo", "twolame", "-b 256 -m s", 44100, 2 },
    { "MP2 MPEG-1 joint stereo", "twolame", "-b 192 -m j", 48000, 2 },
    { "MP2 MPEG-1 mono", "twolame", "-b 96 -m m", 32000, 1 },
    { "MP2 MPEG-2 stereo", "twolame", "-b 96 -m s", 22050, 2 },
    { "MP2 MPEG-2 joint stereo with CRC", "twolame", "-b 64 -m j -p", 24000, 2 },
};

} // namespace

TEST(MpegDecoder, FramesMatchLibmpg123)
{
    TempFolder folder;
    mpegBuildTables();
    std::unique_ptr<MPEGDecoderState> state(new MPEGDecoderState);
    for (const EncodeCase& c : kEncodeCases) {
        SCOPED_TRACE(c.what);
        const std::string wav = folder.file("in.wav"), mp = folder.file("out.mpg");
        ASSERT_TRUE(
            writePcmWav(wav, mpegTestSignal(c.rate * 2, c.channels, c.rate, c.rate), c.channels, c.rate));
        ASSERT_TRUE(encodeMpeg(c.tool, c.options, wav, mp)) << "scripts/setup.sh installs lame and twolame";
        const MpegReference ref = mpg123Decode(mp);
        ASSERT_TRUE(ref.ok);
        ASSERT_EQ(ref.channels, (int)c.channels);
        const Bytes file = readFile(mp);
        ASSERT_FALSE(file.empty());

        // Walk the frames; the encoder's first layer III frame is its Xing or Info tag, which is no audio.
        mpegResetState(state.get());
        const MPEGDecodeContext context { false, (int)c.channels, 0 };
        size_t at = 0, refAt = 0;
        int frames = 0, worstFrame = -1;
        double worst = 0;
        std::vector<short> pcm(1152 * 2);
        while (at + 4 <= file.size()) {
            int size = 0;
            ASSERT_EQ(mpegDecodeHeader(state.get(), context, &file[at], nullptr, nullptr, &size), ZEVO_OK)
                << "frame " << frames << " at " << at;
            ASSERT_LE(at + 4 + (size_t)size, file.size());
            const size_t side = state->header.lsf ? (c.channels == 1 ? 9 : 17) : (c.channels == 1 ? 17 : 32);
            if (frames == 0 && state->header.layer == 3
                && (memcmp(&file[at + 4 + side], "Xing", 4) == 0
                    || memcmp(&file[at + 4 + side], "Info", 4) == 0)) {
                state->frameSizeToDecode = 0;
                at += 4 + (size_t)size;
                continue;
            }
            unsigned int samples = 0;
            if (frames == 10) {
                // The first frame after a reset yields its samples without error, reservoir or not.
                std::unique_ptr<MPEGDecoderState> fresh(new MPEGDecoderState);
                mpegResetState(fresh.get());
                ASSERT_EQ(
                    mpegDecodeHeader(fresh.get(), context, &file[at], nullptr, nullptr, nullptr), ZEVO_OK);
                ASSERT_EQ(mpegDecodeFrame(
                              fresh.get(), context, &file[at + 4], pcm.data(), (int)c.channels, &samples),
                    ZEVO_OK);
                EXPECT_EQ(samples, state->header.layer == 2 || !state->header.lsf ? 1152u : 576u);
            }
            ASSERT_EQ(
                mpegDecodeFrame(state.get(), context, &file[at + 4], pcm.data(), (int)c.channels, &samples),
                ZEVO_OK)
                << "frame " << frames;
            ASSERT_EQ(samples, state->header.layer == 2 || !state->header.lsf ? 1152u : 576u);
            ASSERT_LE(refAt + samples * c.channels, ref.samples.size()) << "frame " << frames;
            for (size_t i = 0; i < samples * c.channels; ++i) {
                const double d = std::fabs(pcm[i] - 32767.0 * ref.samples[refAt + i]);
                if (d > worst) {
                    worst = d;
                    worstFrame = frames;
                }
            }
            refAt += samples * c.channels;
            at += 4 + (size_t)size;
            ++frames;
        }
        EXPECT_EQ(frames, ref.frames);
        EXPECT_EQ(refAt, ref.samples.size());
        EXPECT_LT(worst, 1.5) << "worst in frame " << worstFrame;
        EXPECT_GT(frames, 20);
    }
}

namespace {

/// MSB-first bit writer of the frames the intensity test builds.
struct BitWriter
{
    Bytes bytes;
    size_t bits = 0;
    void put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (bits % 8 == 0)
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes.back() |= (uint8_t)(0x80 >> (bits % 8));
            ++bits;
        }
    }
};

/// MPEG-1 layer III frames at 128 kbit/s and 44100 Hz in joint stereo with intensity stereo (and mid/side with
/// `midSide`), main data in the frame itself. The left channel holds values of -1, 0 and 1 on every line (count1
/// table B); the right channel holds none, so every band of it is intensity-coded, with the positions of
/// `positions` (bands 0-10 take 4 bits, bands 11-20 3 bits).
Bytes intensityFrames(const int (&positions)[21], bool midSide, int frameCount)
{
    Bytes out;
    uint32_t noise = 12345;
    for (int f = 0; f < frameCount; ++f) {
        // Left channel spectra of both granules: four lines per count1 quadruple, code word ~value in table B.
        BitWriter left[2];
        for (BitWriter& w : left)
            for (int q = 0; q < 144; ++q) {
                int values[4];
                int pattern = 0;
                for (int& v : values) {
                    noise = noise * 1664525u + 1013904223u;
                    v = (int)(noise >> 30) % 3 - 1;
                    pattern = pattern << 1 | (v != 0);
                }
                w.put((uint32_t)(~pattern & 15), 4);
                for (int v : values)
                    if (v)
                        w.put(v < 0 ? 1 : 0, 1);
            }
        BitWriter frame;
        frame.put(0xFFFB90, 24); // MPEG-1 layer III, no CRC, 128 kbit/s, 44100 Hz, no padding
        frame.put(1, 2); // joint stereo
        frame.put(midSide ? 3 : 1, 2);
        frame.put(0, 4);
        frame.put(0, 9); // main data begin
        frame.put(0, 3);
        frame.put(0, 8); // no scale-factor reuse
        for (int g = 0; g < 2; ++g)
            for (int ch = 0; ch < 2; ++ch) {
                frame.put(ch == 0 ? (uint32_t)left[g].bits : 11 * 4 + 10 * 3, 12);
                frame.put(0, 9); // no big values: everything is count1
                frame.put(ch == 0 ? 180 : 210, 8);
                frame.put(ch == 0 ? 0 : 15, 4); // scale-factor lengths 0/0 and 4/3
                frame.put(0, 1); // long blocks
                frame.put(0, 15);
                frame.put(0, 7);
                frame.put(0, 2); // no preflag, scale-factor scale 0
                frame.put(1, 1); // count1 table B
            }
        EXPECT_EQ(frame.bits, 36u * 8);
        for (int g = 0; g < 2; ++g) {
            for (size_t i = 0; i < left[g].bits; ++i)
                frame.put((left[g].bytes[i / 8] >> (7 - i % 8)) & 1, 1);
            for (int b = 0; b < 21; ++b)
                frame.put((uint32_t)positions[b], b < 11 ? 4 : 3);
        }
        EXPECT_LE(frame.bytes.size(), 417u);
        frame.bytes.resize(417, 0);
        append(out, frame.bytes);
    }
    return out;
}

} // namespace

// MPEG-1 intensity positions 7 to 15 all say "no intensity" in their band: frames using 8, 11 or 15 decode
// exactly like the same frames with 7, through sounds created from memory and from a file.
TEST(MpegDecoder, IntensityPositionsSevenToFifteenMeanNoIntensity)
{
    System* system = nullptr;
    ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&system, 4));
    TempFolder folder;
    auto decode = [&](const Bytes& file, bool fromFile) {
        std::vector<short> pcm;
        Sound* sound = nullptr;
        ZEVO_CREATESOUNDEXINFO ex;
        memset(&ex, 0, sizeof(ex));
        ex.cbsize = (int)sizeof(ex);
        ex.length = (unsigned int)file.size();
        const std::string path = folder.file("intensity.mp3");
        EXPECT_TRUE(writeFile(path, file));
        const ZEVO_RESULT r = fromFile
            ? system->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound)
            : system->createSound((const char*)file.data(), ZEVO_CREATESTREAM | ZEVO_OPENONLY | ZEVO_OPENMEMORY, &ex, &sound);
        EXPECT_EQ(r, ZEVO_OK);
        if (sound) {
            pcm = readAllSamples(sound, 4096);
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
        return pcm;
    };
    // Bands 7 to 10 carry the position under test; the others legal positions, and 7 among the 3-bit ones.
    auto positions = [](int tested, int (&p)[21]) {
        const int fixed[21] = { 0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 6, 5, 4, 7, 3, 2, 1, 0, 7, 2 };
        for (int b = 0; b < 21; ++b)
            p[b] = b >= 7 && b <= 10 ? tested : fixed[b];
    };
    for (bool midSide : { false, true }) {
        SCOPED_TRACE(midSide ? "intensity and mid/side" : "intensity");
        int p[21];
        positions(7, p);
        const Bytes sevenFrames = intensityFrames(p, midSide, 8);
        for (bool fromFile : { false, true }) {
            SCOPED_TRACE(fromFile ? "from a file" : "from memory");
            const std::vector<short> seven = decode(sevenFrames, fromFile);
            ASSERT_GE(seven.size(), (size_t)8 * 1152 * 2);
            int loudest[2] = { 0, 0 };
            for (size_t i = 0; i < seven.size(); ++i)
                loudest[i % 2] = std::max(loudest[i % 2], std::abs((int)seven[i]));
            EXPECT_GT(loudest[0], 100);
            EXPECT_GT(loudest[1], 100);
            for (int tested : { 8, 11, 15 }) {
                SCOPED_TRACE(tested);
                positions(tested, p);
                EXPECT_EQ(decode(intensityFrames(p, midSide, 8), fromFile), seven);
            }
            // A legal position in those bands is intensity: the frames then decode otherwise.
            positions(3, p);
            EXPECT_NE(decode(intensityFrames(p, midSide, 8), fromFile), seven);
        }
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}
