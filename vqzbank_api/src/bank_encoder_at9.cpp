// The two AT9 encoders: PS4 feeds every channel to one library handle; PS Vita encodes streams of at most two
// channels, one handle each, and interleaves their superframes. Both store the configuration as chunk 2. The
// library is not thread-safe: the pipeline runs these encoders under the encoder lock.
#include "bank_encoder.h"
#include "zevo_common.h"

#include <new>
#include <stdio.h>
#include <string.h>

namespace VqzBank {

namespace {

// The order is that of the members of At9Functions, since resolve stores by position. The first
// six are what the PS Vita encoder loads, so a function it needs must stand among them.
const char* const kAt9Symbols[] = { "sceAt9GetHandle",   "sceAt9ReleaseHandle", "sceAt9EncInit",
                                    "sceAt9EncEncode",   "sceAt9EncFlush",      "sceAt9GetCodecInfo",
                                    "sceAt9GetVersion",  "sceAt9EncSetEncParam", "sceAt9GetDefaultExtParam" };

// Serves both as the block size for preparation and as the frame count of each encode call, so a
// prepared sound divides into whole superframes.
const uint32_t kSuperframeFrames = 1024;
// Size of the output buffers; a size reported by the library above this counts as a failure.
const uint32_t kOutputBytes = 2048;

/// The initialisation record, named as the failure message names its fields.
struct At9InitParams
{
    uint32_t channels;
    uint32_t dualMode;
    uint32_t samplingRate;
    uint32_t superframeSize;
    uint32_t framesInSuperframe;
    uint32_t wlength;
};

// Filled as an array of pointers through a void** cast, so members must be function pointers only,
// in the order of kAt9Symbols.
struct At9Functions
{
    void* (*getHandle)();
    int (*releaseHandle)(void* handle);
    int (*encInit)(void* handle, const At9InitParams* init, const void* extended);
    int (*encEncode)(void* handle, const int16_t* samples, int frames, uint8_t* out, int* outSize);
    int (*encFlush)(void* handle, uint8_t* out, int* outSize, int* done);
    int (*getCodecInfo)(void* handle, void* info);
    int (*getVersion)();
    int (*encSetEncParam)(void* handle, int a, int lowRate, int b, int c);
    int (*getDefaultExtParam)(const At9InitParams* init, void* extended);
};
static_assert(sizeof(At9Functions) == 9 * sizeof(void*), "one slot per symbol");

/// A handle released on every path.
struct At9Handle
{
    // Points to the encoder's own table, which must outlive the handle, as must the loaded
    // library. Copying this object would release the handle twice.
    const At9Functions* f;
    void* handle = nullptr;
    ~At9Handle()
    {
        if (handle)
            f->releaseHandle(handle);
    }
};

VQZBANK_RESULT traced(VQZBANK_RESULT r, int line) { return traceEncoderResult(r, "bank_encoder_at9", line); }

bool cancelled(const BankEncodeContext& context)
{
    return context.cancel && context.cancel->load(std::memory_order_acquire);
}

void putLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

/// Flushes a handle until it is done, handing each output to `write`; the cancel flag is tested after each.
template <typename Write>
VQZBANK_RESULT flush(const At9Functions& f, void* handle, const BankEncodeContext& context, uint8_t* buffer,
                     Write&& write)
{
    // The call that sets done may also deliver output, so that output is written before the loop
    // ends. Each call starts from size 0.
    for (int done = 0; !done;) {
        int size = 0;
        if (f.encFlush(handle, buffer, &size, &done) != 0 || size < 0 || size > (int)kOutputBytes)
            return traced(VQZBANK_RESULT_ENCODER_FAILED, __LINE__);
        VQZBANK_RESULT r = write(size);
        if (r != VQZBANK_RESULT_OK)
            return traced(r, __LINE__);
        if (cancelled(context))
            return traced(VQZBANK_RESULT_CANCELLED, __LINE__);
    }
    return VQZBANK_RESULT_OK;
}

// Reads bytes 28 to 31 of the codec info as a little-endian word, which needs no alignment. The
// cast keeps a high top byte from shifting into the sign bit of an int.
uint32_t codecInfoWord(const uint8_t* info)
{
    return info[28] | (info[29] << 8) | (info[30] << 16) | ((uint32_t)info[31] << 24);
}

class BankEncoderAT9 : public BankEncoder
{
public:
    // Ignores the requested rate. It must agree with the 48000 that both encodeSamples put into
    // the initialisation record.
    float storedSampleRate(float) const override { return 48000.0f; }
    uint32_t samplesPerBlock() const override { return kSuperframeFrames; }
    const char* libraryFileName() const override { return "libatrac9.dll"; }
    bool isThreadSafe() const override { return false; }

protected:
    // Starts all null; slots that a subclass does not resolve stay null and must not be called.
    At9Functions mF = {};
};

class BankEncoderAT9PS4 : public BankEncoderAT9
{
public:
    const char* libraryOrigin() const override { return "Sony PS4 SDK"; }
    VQZBANK_RESULT loadSymbols() override { return resolve(kAt9Symbols, 9, (void**)&mF); }
    VQZBANK_RESULT encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                 BankEncoded* out) override;
};

class BankEncoderAT9PSVita : public BankEncoderAT9
{
public:
    const char* libraryOrigin() const override { return "Sony PS Vita SDK"; }
    // Resolves six names only: the version, parameter and default-extension functions stay null,
    // and this class's encodeSamples does not use them.
    VQZBANK_RESULT loadSymbols() override { return resolve(kAt9Symbols, 6, (void**)&mF); }
    VQZBANK_RESULT encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                 BankEncoded* out) override;
};

/// Bit rate (kbit/s) of the PS4 encoder by channel count and quality; 0 for an unsupported count.
int ps4BitRate(int channels, unsigned int quality)
{
    static const int k1[] = { 24, 32, 40, 48, 56, 64 }, k2[] = { 48, 64, 80, 96, 112, 128 };
    static const int k4[] = { 128, 160, 192 }, k6[] = { 160, 200, 240 }, k8[] = { 224, 280, 336 };
    const int* row = nullptr;
    int n = 0;
    switch (channels) {
    case 1: row = k1; n = 6; break;
    case 2: row = k2; n = 6; break;
    case 4: row = k4; n = 3; break;
    case 6: row = k6; n = 3; break;
    case 8: row = k8; n = 3; break;
    default: return 0;
    }
    if (quality == 0)
        return row[0];
    if (quality >= 100)
        return row[n - 1];
    // Splits the qualities 1 to 99 evenly over the row. Six entries give steps of 100 / 6 + 1 =
    // 17, so quality 50 picks entry 2, which is 80 for stereo; three entries give steps of 34, so
    // 50 picks entry 1.
    const unsigned int entry = quality / (100 / (unsigned)n + 1);
    return row[entry < (unsigned)n ? entry : (unsigned)n - 1];
}

// The rate is per channel; the caller multiplies it by the channels of a stream. Quality 0 gives
// 48, the same as 51 to 67, while 1 to 16 give 24.
int vitaBitRate(unsigned int quality)
{
    static const int row[] = { 24, 32, 40, 48, 56, 64 };
    if (quality == 0)
        return 48;
    if (quality >= 100)
        return 64;
    const unsigned int entry = quality / 17;
    return row[entry < 6 ? entry : 5];
}

VQZBANK_RESULT BankEncoderAT9PS4::encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                                BankEncoded* out)
{
    char text[512];
    const int version = mF.getVersion();
    // The version is packed with one byte each for the minor and patch numbers: 0x10701 is 1.7.1,
    // and the message unpacks it the same way.
    if (version < 0x10701) {
        snprintf(text, sizeof(text),
                 "AT9 library 1.7.1 (DLL version 2.8.0.5) or later is required (current version: %d.%d.%d).",
                 version >> 16, (version >> 8) & 0xFF, version & 0xFF);
        postFailure(context, VQZBANK_RESULT_ENCODER_INIT_FAILED, text);
        return VQZBANK_RESULT_ENCODER_INIT_FAILED;
    }
    const int channels = sound.channels;
    const int bitRate = ps4BitRate(channels, context.quality);
    // A count without a row, such as 3 or 5, passes the pipeline's general channel check and is
    // refused here, before a handle is taken.
    if (!bitRate)
        return traced(VQZBANK_RESULT_BAD_SOURCE, __LINE__);
    At9Handle h { &mF };
    h.handle = mF.getHandle();
    if (!h.handle) {
        postFailure(context, VQZBANK_RESULT_ENCODER_INIT_FAILED, "sceAt9GetHandle returned a null handle.");
        return VQZBANK_RESULT_ENCODER_INIT_FAILED;
    }
    // Set for the first four entries of the mono and stereo rows, that is for qualities 0 to 67;
    // for four or more channels it is 0.
    const int lowRate = (channels == 1 && bitRate <= 48) || (channels == 2 && bitRate <= 96) ? 1 : 0;
    if (mF.encSetEncParam(h.handle, 0, lowRate, 0, 0) != 0)
        return traced(VQZBANK_RESULT_ENCODER_FAILED, __LINE__);
    // The superframe size follows from the bit rate: stereo at quality 50 gives 4 * 80 = 320, and
    // the highest value, eight channels at quality 100, is 4 * 336 = 1344.
    At9InitParams init = { (uint32_t)channels, 1, 48000, 4u * (uint32_t)bitRate, 4, 16 };
    uint8_t extended[256] = {};
    if (mF.getDefaultExtParam(&init, extended) != 0)
        return traced(VQZBANK_RESULT_ENCODER_FAILED, __LINE__);
    const int code = mF.encInit(h.handle, &init, extended);
    if (code != 0) {
        snprintf(text, sizeof(text),
                 "sceAt9EncInit return with error code %d.\n initParams.channels: %d\n initParams.dualMode: %d\n "
                 "initParams.samplingRate: %d\n initParams.superframeSize: %d\n initParams.framesInSuperframe: "
                 "%d\n initParams.wlength: %d",
                 code, (int)init.channels, (int)init.dualMode, (int)init.samplingRate, (int)init.superframeSize,
                 (int)init.framesInSuperframe, (int)init.wlength);
        postFailure(context, VQZBANK_RESULT_ENCODER_INIT_FAILED, text);
        return VQZBANK_RESULT_ENCODER_INIT_FAILED;
    }
    uint8_t buffer[kOutputBytes];
    const uint32_t superframes = sound.frames / kSuperframeFrames;
    try {
        for (uint32_t d = 0; d < superframes; d++) {
            int size = 0;
            // The offset counts 16-bit samples, not bytes: superframe 2 of a stereo sound starts
            // at sample 2 * 1024 * 2 = 4096.
            const int16_t* from = sound.samples.data() + (size_t)d * kSuperframeFrames * (size_t)channels;
            if (mF.encEncode(h.handle, from, (int)kSuperframeFrames, buffer, &size) != 0 || size < 0
                || size > (int)kOutputBytes)
                return traced(VQZBANK_RESULT_ENCODER_FAILED, __LINE__);
            // An output of size 0 appends nothing. What the library still holds after the last
            // superframe comes out in the flush below.
            out->data.insert(out->data.end(), buffer, buffer + size);
            if (cancelled(context))
                return traced(VQZBANK_RESULT_CANCELLED, __LINE__);
        }
        // The lambda may throw when the data grows; the surrounding try turns that into
        // OUT_OF_MEMORY, and the handle is still released because it was declared outside.
        VQZBANK_RESULT r = flush(mF, h.handle, context, buffer, [&](int size) {
            out->data.insert(out->data.end(), buffer, buffer + size);
            return VQZBANK_RESULT_OK;
        });
        if (r != VQZBANK_RESULT_OK)
            return r;
        uint8_t info[256] = {};
        if (mF.getCodecInfo(h.handle, info) != 0)
            return traced(VQZBANK_RESULT_ENCODER_FAILED, __LINE__);
        // The chunk is 8 bytes: the superframe size, then the codec info word, both little-endian.
        out->codecChunk.assign(8, 0);
        putLE32(out->codecChunk.data(), init.superframeSize);
        putLE32(out->codecChunk.data() + 4, codecInfoWord(info));
    } catch (const std::bad_alloc&) {
        return traced(VQZBANK_RESULT_OUT_OF_MEMORY, __LINE__);
    }
    out->codecChunkNumber = 2;
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankEncoderAT9PSVita::encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                                   BankEncoded* out)
{
    const int channels = sound.channels;
    // Interleaved superframes need blocks of one size: a mono stream beside stereo ones has no layout.
    if (channels > 1 && (channels & 1)) {
        char text[128];
        snprintf(text, sizeof(text), "Cannot encode file, encoder does not support source files with %d channels.",
                 channels);
        postFailure(context, VQZBANK_RESULT_BAD_SOURCE, text);
        return VQZBANK_RESULT_BAD_SOURCE;
    }
    const int streams = (channels + 1) / 2;
    const int bitRate = vitaBitRate(context.quality);
    const uint32_t superframes = sound.frames / kSuperframeFrames;
    std::vector<uint8_t> chunk;
    std::vector<int16_t> part;
    try {
        // One word for the superframe size and one per stream: four channels make two streams and
        // 12 bytes.
        chunk.assign(4 + 4 * (size_t)streams, 0);
        // Holds one superframe of two channels, the most a stream has, so it serves all streams.
        part.resize((size_t)kSuperframeFrames * 2);
    } catch (const std::bad_alloc&) {
        return traced(VQZBANK_RESULT_OUT_OF_MEMORY, __LINE__);
    }
    const uint32_t frameBytes = (uint32_t)channels * 2u;
    uint8_t buffer[kOutputBytes];
    // Streams are encoded completely one after the other; the interleaving comes from where their
    // blocks are written. The handle lives inside the loop, so each is released before the next is
    // taken.
    for (int s = 0; s < streams; s++) {
        const int own = 2 * s + 1 < channels ? 2 : 1;
        At9Handle h { &mF };
        h.handle = mF.getHandle();
        if (!h.handle)
            return traced(VQZBANK_RESULT_ENCODER_INIT_FAILED, __LINE__);
        At9InitParams init = { (uint32_t)own, 1, 48000, 4u * (uint32_t)own * (uint32_t)bitRate, 4, 16 };
        const uint32_t extended[3] = { 0xFFFFFF01u, 0xFFFFFF01u, 0xFFFFFF01u };
        if (mF.encInit(h.handle, &init, extended) != 0)
            return traced(VQZBANK_RESULT_ENCODER_INIT_FAILED, __LINE__);
        // Rewritten for each stream with the same value, since the channel check above leaves all
        // streams equally wide.
        putLE32(chunk.data(), init.superframeSize);
        uint32_t block = 0;
        // Empty outputs do not advance the block number, so they leave no hole in the layout. The
        // position is computed from the size of the current output, so the streams interleave
        // properly only while the outputs have one size.
        auto writeBlock = [&](int size) -> VQZBANK_RESULT {
            if (size <= 0)
                return VQZBANK_RESULT_OK;
            VQZBANK_RESULT r
                = writeInterleavedBlocks(buffer, (uint32_t)size, (uint32_t)size, streams, &out->data, s, block);
            block++;
            return r;
        };
        for (uint32_t d = 0; d < superframes; d++) {
            const int16_t* from = sound.samples.data() + (size_t)d * kSuperframeFrames * (size_t)channels;
            // Picks this stream's channels out of the superframe: stream 1 of a four-channel sound
            // takes channels 2 and 3.
            VQZBANK_RESULT r = extractChannels(from, kSuperframeFrames * frameBytes, ZEVO_SOUND_FORMAT_PCM16,
                                               channels, part.data(), 2 * s, own);
            if (r != VQZBANK_RESULT_OK)
                return traced(r, __LINE__);
            int size = 0;
            if (mF.encEncode(h.handle, part.data(), (int)kSuperframeFrames, buffer, &size) != 0 || size < 0
                || size > (int)kOutputBytes)
                return traced(VQZBANK_RESULT_ENCODER_FAILED, __LINE__);
            if ((r = writeBlock(size)) != VQZBANK_RESULT_OK)
                return traced(r, __LINE__);
            if (cancelled(context))
                return traced(VQZBANK_RESULT_CANCELLED, __LINE__);
        }
        // Uses the same writer, so flushed blocks continue the stream's numbering where the loop
        // stopped.
        VQZBANK_RESULT flushed = flush(mF, h.handle, context, buffer, writeBlock);
        if (flushed != VQZBANK_RESULT_OK)
            return flushed;
        uint8_t info[256] = {};
        if (mF.getCodecInfo(h.handle, info) != 0)
            return traced(VQZBANK_RESULT_ENCODER_FAILED, __LINE__);
        // Word s + 1 of the chunk belongs to stream s.
        putLE32(chunk.data() + 4 + 4 * (size_t)s, codecInfoWord(info));
    }
    // Handed over only after every stream has succeeded; on an earlier return the output's chunk
    // is untouched, though its data may already hold blocks.
    out->codecChunk = std::move(chunk);
    out->codecChunkNumber = 2;
    return VQZBANK_RESULT_OK;
}

} // namespace

// Null means either another format or a failed allocation, as the new does not throw.
BankEncoder* makeAt9Encoder(int format)
{
    if (format == VQZBANK_FORMAT_AT9_PS4)
        return new (std::nothrow) BankEncoderAT9PS4;
    if (format == VQZBANK_FORMAT_AT9_VITA)
        return new (std::nothrow) BankEncoderAT9PSVita;
    return nullptr;
}

} // namespace VqzBank
