// The engine's Vorbis decoder against libvorbisfile (a reference used by tests only): packets encoded by
// libvorbisenc with the sample-bank encoder's configuration, the setup taken from the engine's own table, the
// reference fed the same packets in an Ogg stream.
#include "zevo_codec_vorbis.h"
#include "zevo_crc32.h"
#include "zevo_vorbis_decoder.h"
#include "zevo_vorbis_setups.h"

#include <gtest/gtest.h>
#include <math.h>
#include <ogg/ogg.h>
#include <set>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

using namespace Zevo;

namespace {

typedef std::vector<uint8_t> Bytes;

struct Encoded
{
    Bytes headers[3];
    std::vector<Bytes> packets;
    uint32_t setupCrc = 0;
};

/// A tone per channel over deterministic noise, as libvorbisenc's input at a sample-bank quality.
Encoded encode(int rate, int channels, int quality, int frames)
{
    Encoded out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    EXPECT_EQ(0, vorbis_encode_setup_vbr(&vi, channels, rate, (quality - 1) * 0.011111111f - 0.1f));
    int coupling = channels <= 2 ? 1 : 0;
    vorbis_encode_ctl(&vi, OV_ECTL_COUPLING_SET, &coupling);
    EXPECT_EQ(0, vorbis_encode_setup_init(&vi));
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_packet h[3];
    vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
    for (int i = 0; i < 3; i++)
        out.headers[i].assign(h[i].packet, h[i].packet + h[i].bytes);
    out.setupCrc = crc32(h[2].packet, (size_t)h[2].bytes);
    uint32_t noise = 12345;
    int done = 0;
    for (;;) {
        const int d = frames - done < 1024 ? frames - done : 1024;
        if (d > 0) {
            float** b = vorbis_analysis_buffer(&vd, d);
            for (int i = 0; i < d; i++)
                for (int c = 0; c < channels; c++) {
                    noise = noise * 1664525u + 1013904223u;
                    const double t = (done + i) / (double)rate;
                    b[c][i] = (float)(0.45 * sin(2 * M_PI * (110.0 * (c + 1) + 3.0 * c) * t)
                                      + 0.15 * ((noise >> 8) / 8388608.0 - 1.0));
                }
            vorbis_analysis_wrote(&vd, d);
            done += d;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op))
                out.packets.emplace_back(op.packet, op.packet + op.bytes);
        }
        if (d <= 0)
            break;
    }
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

/// An Ogg stream of an identification header, an empty comment, the setup and the packets; granule positions
/// count every packet's output, so the reference hands out what the engine's decoder does.
Bytes oggStream(const Bytes& id, const Bytes& setup, const std::vector<Bytes>& packets, int shortBlock,
                int longBlock, int channels, int rate)
{
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    Bytes out;
    auto flush = [&](bool all) {
        ogg_page page;
        while (all ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    ogg_packet h[3];
    Bytes comment;
    {
        vorbis_dsp_state vd;
        // Comment header from libvorbis itself.
        vorbis_info enc;
        vorbis_info_init(&enc);
        vorbis_encode_init_vbr(&enc, channels, rate, 0.5f);
        vorbis_analysis_init(&vd, &enc);
        vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
        comment.assign(h[1].packet, h[1].packet + h[1].bytes);
        vorbis_dsp_clear(&vd);
        vorbis_info_clear(&enc);
    }
    Bytes ident = id;
    ident[28] = (uint8_t)((__builtin_ctz((unsigned)longBlock) << 4) | __builtin_ctz((unsigned)shortBlock));
    const Bytes* headers[3] = { &ident, &comment, &setup };
    for (int i = 0; i < 3; i++) {
        ogg_packet op = {};
        op.packet = const_cast<uint8_t*>(headers[i]->data());
        op.bytes = (long)headers[i]->size();
        op.b_o_s = i == 0;
        op.packetno = i;
        ogg_stream_packetin(&os, &op);
    }
    flush(true);
    // The setup decides the block size of each packet; the reference parses it the same way.
    vorbis_info ri;
    vorbis_info_init(&ri);
    vorbis_comment rc;
    vorbis_comment_init(&rc);
    for (int i = 0; i < 3; i++) {
        ogg_packet op = {};
        op.packet = const_cast<uint8_t*>(headers[i]->data());
        op.bytes = (long)headers[i]->size();
        op.b_o_s = i == 0;
        vorbis_synthesis_headerin(&ri, &rc, &op);
    }
    long prev = 0;
    ogg_int64_t granule = 0;
    for (size_t i = 0; i < packets.size(); i++) {
        ogg_packet op = {};
        op.packet = const_cast<uint8_t*>(packets[i].data());
        op.bytes = (long)packets[i].size();
        long size = vorbis_packet_blocksize(&ri, &op);
        if (prev)
            granule += (prev + size) / 4;
        prev = size;
        op.granulepos = granule;
        op.packetno = (ogg_int64_t)(3 + i);
        op.e_o_s = i + 1 == packets.size();
        ogg_stream_packetin(&os, &op);
        flush(false);
    }
    flush(true);
    vorbis_comment_clear(&rc);
    vorbis_info_clear(&ri);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ogg_stream_clear(&os);
    return out;
}

struct MemoryFile
{
    const Bytes* bytes;
    size_t at;
};

size_t readMemory(void* to, size_t size, size_t count, void* source)
{
    MemoryFile* f = (MemoryFile*)source;
    size_t n = size * count;
    if (n > f->bytes->size() - f->at)
        n = f->bytes->size() - f->at;
    memcpy(to, f->bytes->data() + f->at, n);
    f->at += n;
    return n / size;
}

/// The reference's output, interleaved floats.
std::vector<float> referenceDecode(const Bytes& ogg, int channels)
{
    MemoryFile file = { &ogg, 0 };
    ov_callbacks callbacks = { readMemory, nullptr, nullptr, nullptr };
    OggVorbis_File vf;
    std::vector<float> out;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return out;
    for (;;) {
        float** pcm;
        int section;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0)
            break;
        for (long i = 0; i < n; i++)
            for (int c = 0; c < channels; c++)
                out.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return out;
}

/// The engine's output for the packets, interleaved PCM16.
std::vector<int16_t> engineDecode(const VorbisSetup* setup, int channels, const std::vector<Bytes>& packets)
{
    std::vector<uint8_t> memory(VorbisDecoder::memoryNeeded(channels, setup->blockSizes[1]));
    VorbisDecoder decoder;
    EXPECT_EQ(0, decoder.layout(setup, channels, memory.data()));
    std::vector<int16_t> out;
    std::vector<int16_t> block(4096 * (size_t)channels);
    for (const Bytes& p : packets) {
        VorbisBitReader reader(p.data(), (uint32_t)p.size());
        EXPECT_EQ(0, decoder.decodePacket(&reader, true));
        int n = decoder.pcmOut(block.data(), 4096);
        EXPECT_EQ(0, decoder.pcmConsume(n));
        out.insert(out.end(), block.begin(), block.begin() + n * channels);
    }
    return out;
}

struct DecodeCase
{
    int rate, channels, quality;
};

class VorbisDecoderReference : public testing::TestWithParam<DecodeCase>
{};

TEST_P(VorbisDecoderReference, MatchesLibvorbisfileOnEverySample)
{
    const DecodeCase c = GetParam();
    Encoded e = encode(c.rate, c.channels, c.quality, c.rate * 3 / 2);
    const PackedCodecSetup* entry = findPackedCodecSetup(e.setupCrc);
    ASSERT_NE(nullptr, entry) << "setup not in the engine's table";
    Bytes setup(entry->length);
    assemblePackedCodecSetup(*entry, setup.data());
    ASSERT_EQ(e.headers[2], setup);
    ASSERT_EQ(ZEVO_OK, CodecVorbis::addCodecSetup(c.channels, c.rate, e.setupCrc));
    const VorbisSetup* s = CodecVorbis::findCodecSetup(e.setupCrc);
    ASSERT_NE(nullptr, s);
    std::vector<int16_t> ours = engineDecode(s, c.channels, e.packets);
    Bytes ogg = oggStream(e.headers[0], setup, e.packets, entry->shortBlock, entry->longBlock, c.channels, c.rate);
    std::vector<float> reference = referenceDecode(ogg, c.channels);
    ASSERT_EQ(reference.size(), ours.size());
    ASSERT_GE(ours.size(), (size_t)c.rate * c.channels);
    double worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < ours.size(); i++) {
        double d = fabs(ours[i] - 32767.0 * reference[i]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LT(worst, 1.1) << "at sample " << at;
    EXPECT_EQ(ZEVO_OK, CodecVorbis::releaseCodecSetup(e.setupCrc));
}

// All 8 rates; 1, 2, 6 and 8 channels; qualities 1, 10, 50 and 100; every block-size pair of the table
// (512/512 at 8 and 11 kHz, 1024/1024 and 512/1024 at 16-24 kHz, 512/4096 and 256/2048 at 32-48 kHz).
const DecodeCase kDecodeCases[] = {
    { 8000, 1, 1 },   { 11000, 2, 50 }, { 16000, 1, 10 }, { 16000, 2, 100 }, { 22050, 6, 50 }, { 24000, 2, 1 },
    { 32000, 1, 1 },  { 32000, 8, 50 }, { 44100, 2, 50 }, { 44100, 1, 100 }, { 48000, 6, 10 }, { 48000, 2, 100 },
};

INSTANTIATE_TEST_SUITE_P(Configurations, VorbisDecoderReference, testing::ValuesIn(kDecodeCases));

TEST(VorbisDecoderReference, CasesCoverEveryBlockSizePair)
{
    std::set<std::pair<int, int>> table, covered;
    for (int i = 0; i < packedCodecSetupCount(); i++)
        table.insert({ packedCodecSetup(i)->shortBlock, packedCodecSetup(i)->longBlock });
    for (const DecodeCase& c : kDecodeCases) {
        Encoded e = encode(c.rate, c.channels, c.quality, 100);
        const PackedCodecSetup* entry = findPackedCodecSetup(e.setupCrc);
        ASSERT_NE(nullptr, entry);
        covered.insert({ entry->shortBlock, entry->longBlock });
    }
    EXPECT_EQ(table, covered);
}

} // namespace
