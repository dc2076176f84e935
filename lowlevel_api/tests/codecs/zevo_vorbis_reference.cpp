/*
 * Produces Vorbis packets with libvorbisenc and decodes them along two paths for comparison. The
 * encoder's headers and raw packets are either wrapped into an in-memory Ogg stream for
 * libvorbisfile or handed straight to the engine's decoder with an unpacked setup. Both
 * libvorbisfile readers pull the stream through the same memory callback, each with its own read
 * position. No state is kept between calls, and results are returned as copies that outlive the
 * library objects.
 */
#include "zevo_vorbis_reference.h"

#include "zevo_crc32.h"

#include <math.h>
#include <ogg/ogg.h>
#include <string.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

using namespace Zevo;

namespace ZevoTest {

namespace {

// Borrows the bytes, which must outlive the open OggVorbis_File. The position never exceeds the
// size, so the subtraction in readMemory cannot wrap.
struct MemoryFile
{
    const VorbisBytes* bytes;
    size_t at;
};

size_t readMemory(void* to, size_t size, size_t count, void* source)
{
    MemoryFile* f = (MemoryFile*)source;
    size_t n = size * count;
    // A read past the end is cut short as with fread: at position 90 of 100 bytes, a request for
    // 64 one-byte items copies 10 and returns 10, and the next one returns 0.
    if (n > f->bytes->size() - f->at)
        n = f->bytes->size() - f->at;
    memcpy(to, f->bytes->data() + f->at, n);
    f->at += n;
    return n / size;
}

} // namespace



/// A tone per channel over deterministic noise, as libvorbisenc's input at a sample-bank quality.
Encoded encode(int rate, int channels, int quality, int frames)
{
    Encoded out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Maps quality 1..100 linearly onto libvorbis's -0.1..1.0: 1 gives -0.1, 50 gives about 0.444
    // and 100 gives 1.0.
    vorbis_encode_setup_vbr(&vi, channels, rate, (quality - 1) * 0.011111111f - 0.1f);
    // Channel coupling is left on for mono and stereo only. The request has to come before
    // vorbis_encode_setup_init, which fixes the configuration.
    int coupling = channels <= 2 ? 1 : 0;
    vorbis_encode_ctl(&vi, OV_ECTL_COUPLING_SET, &coupling);
    vorbis_encode_setup_init(&vi);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_packet h[3];
    vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
    // The header packets point into memory owned by the encoder state, so they are copied before
    // it is cleared.
    for (int i = 0; i < 3; i++)
        out.headers[i].assign(h[i].packet, h[i].packet + h[i].bytes);
    out.setupCrc = crc32(h[2].packet, (size_t)h[2].bytes);
    uint32_t noise = 12345;
    int done = 0;
    for (;;) {
        // Input goes in as chunks of at most 1024 frames: 2500 frames become 1024, 1024 and 452,
        // then a pass with d at 0 ends the stream.
        const int d = frames - done < 1024 ? frames - done : 1024;
        if (d > 0) {
            float** b = vorbis_analysis_buffer(&vd, d);
            for (int i = 0; i < d; i++)
                for (int c = 0; c < channels; c++) {
                    noise = noise * 1664525u + 1013904223u;
                    // Time counts from the start of the stream, not of the chunk, so the tones
                    // stay continuous across chunks.
                    const double t = (done + i) / (double)rate;
                    // Channel 0 gets 110 Hz, channel 1 gets 223 Hz, so swapped channels show up.
                    // The top 24 noise bits map to -1..1, which keeps the sum within about 0.6 of
                    // full scale.
                    b[c][i] = (float)(0.45 * sin(2 * M_PI * (110.0 * (c + 1) + 3.0 * c) * t)
                                      + 0.15 * ((noise >> 8) / 8388608.0 - 1.0));
                }
            vorbis_analysis_wrote(&vd, d);
            done += d;
        } else {
            // Zero frames tell libvorbis that the input has ended; the loop below then drains the
            // remaining blocks before the exit.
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
    // Cleared in reverse order of dependency: the block refers to the DSP state, which refers to
    // the info.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

/// An Ogg stream of an identification header, an empty comment, the setup and the packets; granule positions
/// count every packet's output, so the reference hands out what the engine's decoder does.
VorbisBytes oggStream(const VorbisBytes& id, const VorbisBytes& setup, const std::vector<VorbisBytes>& packets, int shortBlock,
                int longBlock)
{
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    VorbisBytes out;
    auto flush = [&](bool all) {
        ogg_page page;
        // Pageout releases a page only once enough data has gathered; flush forces out whatever is
        // left.
        while (all ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    VorbisBytes comment;
    {
        // Comment header from libvorbis itself.
        ogg_packet op;
        vorbis_commentheader_out(&vc, &op);
        comment.assign(op.packet, op.packet + op.bytes);
        ogg_packet_clear(&op);
    }
    VorbisBytes ident = id;
    // Byte 28 of the identification header holds the block sizes as powers of two, the long one in
    // the high four bits: 256 and 2048 give 0xB8. Both sizes must be powers of two.
    ident[28] = (uint8_t)((__builtin_ctz((unsigned)longBlock) << 4) | __builtin_ctz((unsigned)shortBlock));
    const VorbisBytes* headers[3] = { &ident, &comment, &setup };
    for (int i = 0; i < 3; i++) {
        ogg_packet op = {};
        op.packet = const_cast<uint8_t*>(headers[i]->data());
        op.bytes = (long)headers[i]->size();
        op.b_o_s = i == 0;
        op.packetno = i;
        ogg_stream_packetin(&os, &op);
    }
    // Vorbis audio has to begin on a fresh page, so the headers are forced out first.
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
        // Each packet completes a quarter of the two block sizes' sum: 2048 after 2048 adds 1024,
        // 256 after 2048 adds 576. The first packet has no predecessor and adds nothing.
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
    ogg_stream_clear(&os);
    return out;
}

long ovReadAll(const VorbisBytes& ogg, std::vector<char>* buffer)
{
    MemoryFile file = { &ogg, 0 };
    // Without a seek callback libvorbisfile treats the source as a plain stream, and without a
    // close callback the memory stays with the caller.
    ov_callbacks callbacks = { readMemory, nullptr, nullptr, nullptr };
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return -1;
    long total = 0, n;
    int section;
    // Each read overwrites the buffer, since only the byte count matters. An error ends the loop
    // like the end of the stream does, returning the total so far.
    while ((n = ov_read(&vf, buffer->data(), (int)buffer->size(), 0, 2, 1, &section)) > 0)
        total += n;
    ov_clear(&vf);
    return total;
}

/// The reference's output, interleaved floats.
std::vector<float> referenceDecode(const VorbisBytes& ogg, int channels)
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
        // The planar samples belong to libvorbisfile and hold only until the next read, so they
        // are interleaved into the result at once.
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
std::vector<int16_t> engineDecode(const VorbisSetup* setup, int channels, const std::vector<VorbisBytes>& packets)
{
    // The decoder works inside this block, sized for the long block, so it is declared first and
    // outlives the decoder.
    std::vector<uint8_t> memory(VorbisDecoder::memoryNeeded(channels, setup->blockSizes[1]));
    VorbisDecoder decoder;
    if (decoder.layout(setup, channels, memory.data()) != 0)
        return {};
    std::vector<int16_t> out;
    std::vector<int16_t> block(4096 * (size_t)channels);
    for (const VorbisBytes& p : packets) {
        VorbisBitReader reader(p.data(), (uint32_t)p.size());
        if (decoder.decodePacket(&reader, true) != 0)
            return {};
        // Reading leaves the samples pending, so they must be consumed before the next packet. The
        // first packet gives 0 frames.
        int n = decoder.pcmOut(block.data(), 4096);
        decoder.pcmConsume(n);
        out.insert(out.end(), block.begin(), block.begin() + n * channels);
    }
    return out;
}


} // namespace ZevoTest
