// The Vorbis encoder: libvorbis through the encoder library, raw audio packets with 2-byte lengths, and a chunk
// with the setup header's CRC-32 and one seek entry per second. Only setups the engine has in its table are
// written, so no build makes a bank the engine cannot play.
#include "bank_encoder.h"
#include "zevo_codec_vorbis.h"
#include "zevo_crc32.h"
#include "zevo_vorbis_setups.h"

#include <new>
#include <stdio.h>
#include <string.h>
#include <vorbis/vorbisenc.h>

namespace VqzBank {

namespace {

// loadSymbols passes mFunctions to resolve as a plain array of pointers, so names and struct
// members correspond by position alone. A name moved without its member still compiles, and calls
// then reach the wrong function.
const char* const kVorbisSymbols[] = {
    "vorbis_info_init",          "vorbis_info_clear",         "vorbis_comment_init",     "vorbis_comment_clear",
    "vorbis_encode_init_vbr",    "vorbis_encode_setup_vbr",   "vorbis_encode_setup_managed",
    "vorbis_encode_ctl",         "vorbis_encode_setup_init",  "vorbis_info_blocksize",   "vorbis_packet_blocksize",
    "vorbis_dsp_clear",          "vorbis_block_init",         "vorbis_block_clear",      "vorbis_analysis_init",
    "vorbis_analysis_headerout", "vorbis_analysis_buffer",    "vorbis_analysis_wrote",   "vorbis_analysis_blockout",
    "vorbis_analysis",           "vorbis_bitrate_addblock",   "vorbis_bitrate_flushpacket"
};
// Counted by hand: the assertion below ties it to the struct's size, not to the length of the name
// table, so adding a function means changing table, count and struct together.
const int kSymbolCount = 22;
/// libvorbisenc's request that sets channel coupling.
const int kCouplingSet = 0x41;

/// The library's functions, in the order of the symbol table.
struct VorbisFunctions
{
    void (*info_init)(vorbis_info*);
    void (*info_clear)(vorbis_info*);
    void (*comment_init)(vorbis_comment*);
    void (*comment_clear)(vorbis_comment*);
    // A bare pointer is enough for an entry not called here; it keeps the slots after it in step
    // with the name table.
    void* encode_init_vbr;
    int (*encode_setup_vbr)(vorbis_info*, long, long, float);
    void* encode_setup_managed;
    int (*encode_ctl)(vorbis_info*, int, void*);
    int (*encode_setup_init)(vorbis_info*);
    int (*info_blocksize)(vorbis_info*, int);
    long (*packet_blocksize)(vorbis_info*, ogg_packet*);
    void (*dsp_clear)(vorbis_dsp_state*);
    int (*block_init)(vorbis_dsp_state*, vorbis_block*);
    int (*block_clear)(vorbis_block*);
    int (*analysis_init)(vorbis_dsp_state*, vorbis_info*);
    int (*analysis_headerout)(vorbis_dsp_state*, vorbis_comment*, ogg_packet*, ogg_packet*, ogg_packet*);
    float** (*analysis_buffer)(vorbis_dsp_state*, int);
    int (*analysis_wrote)(vorbis_dsp_state*, int);
    int (*analysis_blockout)(vorbis_dsp_state*, vorbis_block*);
    int (*analysis)(vorbis_block*, ogg_packet*);
    int (*bitrate_addblock)(vorbis_block*);
    int (*bitrate_flushpacket)(vorbis_dsp_state*, ogg_packet*);
};
static_assert(sizeof(VorbisFunctions) == kSymbolCount * sizeof(void*), "one slot per symbol");

/// State of one encoding; cleared in reverse on every path.
struct Session
{
    // Has to be set before any of the flags below, because the destructor calls the library
    // through it.
    const VorbisFunctions* f = nullptr;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    // Each flag is raised once its part is initialised, so encodeSamples can return at any point
    // and the destructor clears just the parts that exist.
    bool infoReady = false, commentReady = false, dspReady = false, blockReady = false;
    ~Session()
    {
        // The block is cleared before the dsp state it was made from, and the dsp state before the
        // info it still points to.
        if (blockReady)
            f->block_clear(&block);
        if (commentReady)
            f->comment_clear(&comment);
        if (dspReady)
            f->dsp_clear(&dsp);
        if (infoReady)
            f->info_clear(&info);
    }
};

// Symbols have to be loaded before encodeSamples runs, since it makes its library calls through
// mFunctions, which starts out as null pointers.
class BankEncoderVorbis : public BankEncoder
{
public:
    uint32_t sourceFormatMask() const override { return 0x20; }
    // Takes the first limit that is not below the request, so 12000 becomes 16000 and anything
    // above 44100 becomes 48000.
    float storedSampleRate(float r) const override
    {
        // 11000, not 11025: the encoder's own rate table.
        const float limits[] = { 8000, 11025, 16000, 22050, 24000, 32000, 44100 };
        const float rates[] = { 8000, 11000, 16000, 22050, 24000, 32000, 44100 };
        for (int i = 0; i < 7; i++)
            if (r <= limits[i])
                return rates[i];
        return 48000.0f;
    }
    const char* libraryFileName() const override { return "libvqzvorbis64.dll"; }
    VQZBANK_RESULT loadSymbols() override { return resolve(kVorbisSymbols, kSymbolCount, (void**)&mFunctions); }
    VQZBANK_RESULT encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                 BankEncoded* out) override;

private:
    VorbisFunctions mFunctions = {};
};

/// Appends one packet; false when memory runs out.
bool appendPacket(std::vector<uint8_t>* data, const ogg_packet& packet)
{
    try {
        const size_t at = data->size();
        // Length field and payload are added in one step: a 300-byte packet takes 302 bytes and
        // starts 2C 01. Two bytes hold lengths up to 65535 and higher bits would be lost, so drain
        // checks the size before it calls this.
        data->resize(at + 2 + (size_t)packet.bytes);
        (*data)[at] = (uint8_t)(packet.bytes & 0xFF);
        (*data)[at + 1] = (uint8_t)((packet.bytes >> 8) & 0xFF);
        memcpy(data->data() + at + 2, packet.packet, (size_t)packet.bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Stores the low byte first on any host; chunk fields are written through it.
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

VQZBANK_RESULT BankEncoderVorbis::encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                                BankEncoded* out)
{
    const VorbisFunctions& f = mFunctions;
    const int channels = sound.channels;
    const uint32_t frames = sound.frames;
    const int rate = sound.rate;
    // Quality 0 encodes as 1: the unsigned formula would wrap to far above the library's top quality.
    const unsigned int q = context.quality ? (context.quality > 100 ? 100 : context.quality) : 1;
    // Maps 1..100 linearly onto libvorbis's quality range of -0.1 to 1.0: 1 gives -0.1, 50 gives
    // about 0.444 and 100 gives 1.0.
    const float quality = (float)(q - 1) * 0.011111111f - 0.1f;
    char text[256];

    Session s;
    s.f = &f;
    f.info_init(&s.info);
    // Raised before the configuration is tried, so that a rejected one is cleared as well.
    s.infoReady = true;
    // Coupling is on for mono and stereo and off for more channels. The request has to come
    // between encode_setup_vbr and encode_setup_init, because the latter fixes the configuration.
    int coupling = channels <= 2 ? 1 : 0;
    if (f.encode_setup_vbr(&s.info, channels, rate, quality) != 0
        || f.encode_ctl(&s.info, kCouplingSet, &coupling) != 0 || f.encode_setup_init(&s.info) != 0) {
        postFailure(context, VQZBANK_RESULT_ENCODER_FAILED, "The Vorbis encoder rejected the configuration.");
        return VQZBANK_RESULT_ENCODER_FAILED;
    }
    f.comment_init(&s.comment);
    s.commentReady = true;
    if (f.analysis_init(&s.dsp, &s.info) != 0)
        return VQZBANK_RESULT_ENCODER_FAILED;
    s.dspReady = true;
    if (f.block_init(&s.dsp, &s.block) != 0)
        return VQZBANK_RESULT_ENCODER_FAILED;
    s.blockReady = true;
    const int longBlock = f.info_blocksize(&s.info, 1);
    ogg_packet id, comment, setup;
    // The three header packets point into memory the dsp state holds, so they are usable only
    // while the session lives. Of them only the setup header is used, and only for its CRC.
    if (f.analysis_headerout(&s.dsp, &s.comment, &id, &comment, &setup) != 0 || longBlock <= 0)
        return VQZBANK_RESULT_ENCODER_FAILED;
    // The bank stores this CRC in place of the setup header, so a player has to find the header by
    // this value. An unknown one is therefore refused before any audio is encoded.
    const uint32_t crc = Zevo::crc32(setup.packet, (size_t)setup.bytes);
    if (!Zevo::findPackedCodecSetup(crc)) {
        snprintf(text, sizeof(text),
                 "The Vorbis setup 0x%08x (%d Hz, %d channels, quality %u) is not one the engine can play.", crc,
                 rate, channels, q);
        postFailure(context, VQZBANK_RESULT_ENCODER_FAILED, text);
        return VQZBANK_RESULT_ENCODER_FAILED;
    }

    // One entry per whole second: 100000 frames at 44100 Hz give 2, and the remaining part of a
    // second gets none. The chunk is then 8 bytes of CRC and table size plus 2 * 8 bytes of
    // entries, 24 in all.
    const uint32_t entries = rate > 0 ? frames / (uint32_t)rate : 0;
    const size_t chunkBytes = ((size_t)8 * entries + 8 + 3) & ~(size_t)3;
    std::vector<uint8_t> chunk;
    try {
        chunk.assign(chunkBytes, 0);
    } catch (const std::bad_alloc&) {
        return VQZBANK_RESULT_OUT_OF_MEMORY;
    }
    put32(chunk.data(), crc);
    put32(chunk.data() + 4, 8 * entries);

    const int limit = Zevo::vorbisPacketLimit(channels);
    // position is the number of frames decodable up to and including the latest packet, and
    // previous is that packet's block size, 0 before the first. lastPosition and lastOffset
    // describe the packet before the one in hand.
    uint64_t position = 0;
    long previous = 0;
    uint64_t lastPosition = 0;
    uint32_t lastOffset = 0;
    // Seek offsets are taken from the size of this buffer, so it has to start empty.
    out->data.clear();
    // Takes out everything the library can produce so far: each finished block is analysed and
    // given to the bitrate stage, which then yields the packets. It runs after every
    // analysis_wrote call, the final one included.
    auto drain = [&]() -> VQZBANK_RESULT {
        while (f.analysis_blockout(&s.dsp, &s.block) == 1) {
            f.analysis(&s.block, nullptr);
            f.bitrate_addblock(&s.block);
            ogg_packet packet;
            while (f.bitrate_flushpacket(&s.dsp, &packet)) {
                if (packet.bytes > limit) {
                    snprintf(text, sizeof(text), "Vorbis packet of %ld bytes is above the limit of %d bytes.",
                             packet.bytes, limit);
                    postFailure(context, VQZBANK_RESULT_ENCODER_FAILED, text);
                    return VQZBANK_RESULT_ENCODER_FAILED;
                }
                const long size = f.packet_blocksize(&s.info, &packet);
                // Neighbouring blocks overlap, so a packet completes a quarter of its own size
                // plus a quarter of the previous one: sizes 256 and 2048 give 576 frames. The
                // first packet completes none, as it has nothing to overlap with.
                if (previous) {
                    position += (uint64_t)(previous + size) >> 2;
                    // The last block can reach past the end of the source. Holding position at
                    // frames also keeps k below entries.
                    if (position > frames)
                        position = frames;
                }
                previous = size;
                // True when this packet crosses into a new second. At 44100 Hz a step from 44032
                // to 45056 fills entry 0 with position 44032 and the offset of the packet before
                // this one. Decoding has to start at that earlier packet, which yields nothing
                // itself but supplies the overlap for output from frame 44032 on.
                if (rate > 0 && position / (uint64_t)rate != lastPosition / (uint64_t)rate) {
                    const uint64_t k = position / (uint64_t)rate - 1;
                    if (k < entries) {
                        put32(chunk.data() + 8 + 8 * k, (uint32_t)lastPosition);
                        put32(chunk.data() + 12 + 8 * k, lastOffset);
                    }
                }
                // Updated after the seek entry has used the old values and before the append, so
                // that lastOffset points at this packet's length field.
                lastPosition = position;
                lastOffset = (uint32_t)out->data.size();
                if (!appendPacket(&out->data, packet))
                    return VQZBANK_RESULT_OUT_OF_MEMORY;
            }
        }
        return VQZBANK_RESULT_OK;
    };

    uint32_t consumed = 0;
    const int16_t* source = sound.samples.data();
    while (consumed < frames) {
        // Input goes in by at most one long block at a time, which bounds the library's buffer and
        // the wait between cancel checks.
        const uint32_t d = frames - consumed < (uint32_t)longBlock ? frames - consumed : (uint32_t)longBlock;
        float** buffer = f.analysis_buffer(&s.dsp, (int)d);
        if (!buffer)
            return VQZBANK_RESULT_OUT_OF_MEMORY;
        const int16_t* from = source + (size_t)consumed * (size_t)channels;
        // The library wants one float array per channel, so the interleaved frames are split and
        // scaled; -32768 becomes -1.0.
        for (int c = 0; c < channels; c++)
            for (uint32_t i = 0; i < d; i++)
                buffer[c][i] = from[(size_t)i * (size_t)channels + (size_t)c] * (1.0f / 32768.0f);
        f.analysis_wrote(&s.dsp, (int)d);
        VQZBANK_RESULT r = drain();
        if (r != VQZBANK_RESULT_OK)
            return r;
        consumed += d;
        // On cancelling, out->data keeps the packets made so far, while the codec chunk is not
        // handed over.
        if (context.cancel && context.cancel->load(std::memory_order_acquire))
            return VQZBANK_RESULT_CANCELLED;
    }
    // A count of 0 marks the end of the stream, which lets the library release its last blocks;
    // the drain after it collects them. With no frames this is the only write.
    f.analysis_wrote(&s.dsp, 0);
    VQZBANK_RESULT r = drain();
    if (r != VQZBANK_RESULT_OK)
        return r;
    // The chunk is moved out only now because drain writes seek entries into it until its last
    // call.
    out->codecChunkNumber = 3;
    out->codecChunk = std::move(chunk);
    return VQZBANK_RESULT_OK;
}

} // namespace

// Gives null when memory runs out, instead of throwing.
BankEncoder* makeVorbisEncoder() { return new (std::nothrow) BankEncoderVorbis; }

} // namespace VqzBank
