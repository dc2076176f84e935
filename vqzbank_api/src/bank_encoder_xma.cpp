// The XMA encoder: streams of at most two channels, encoded in one call of the XMA encoder library, and the
// library's seek table stored as chunk 0 behind a 12-byte header in the byte order the build asks for.
#include "bank_encoder.h"
#include "zevo_common.h"

#include <new>
#include <string.h>

namespace VqzBank {

namespace {

// The position is the index into mFunctions: encodeSamples takes entry 0 as the encoder and entry
// 1 as the release function.
const char* const kXmaSymbols[] = { "ZEVO_XMA2InMemoryEncoder", "ZEVO_XMA2Free" };

// A negative result means failure. Data and seek table come back in buffers of the library's own,
// which have to go back through XmaFree.
typedef int32_t (*XmaEncode)(uint32_t streams, const void* descriptors, uint32_t quality, uint32_t flags,
                             uint32_t blockSize, void** data, uint32_t* dataSize, void** format, uint32_t* formatSize,
                             void** seekTable, uint32_t* seekTableSize);
typedef void (*XmaFree)(void* buffer);

/// The 64-byte stream descriptor the library reads.
struct XmaStream
{
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
    // Brings the format part to 40 bytes, so the pointer after it lies on an 8-byte boundary
    // without padding.
    uint8_t rest[22];
    const void* samples;
    uint32_t bytes;
    uint32_t loopStart;
    uint32_t loopLength;
    uint32_t reserved;
};
// Holds with 8-byte pointers: 40 bytes of format, 8 of pointer and four 4-byte fields.
static_assert(sizeof(XmaStream) == 64, "descriptor layout");

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

class BankEncoderXMA : public BankEncoder
{
public:
    float storedSampleRate(float requested) const override { return requested < 48000.0f ? requested : 48000.0f; }
    uint32_t samplesPerBlock() const override { return 512; }
    const char* libraryFileName() const override { return "dravik.dll"; }
    const char* libraryOrigin() const override { return "Zevo Xbox360 / XboxOne SDK"; }
    VQZBANK_RESULT loadSymbols() override { return resolve(kXmaSymbols, 2, mFunctions); }
    VQZBANK_RESULT encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                 BankEncoded* out) override;

private:
    void* mFunctions[2] = {};
};

/// Library buffers and channel buffers, released on every path.
struct XmaBuffers
{
    // Has to be set before encode can fill data or seekTable, since the destructor calls it for
    // whichever is not null.
    XmaFree release = nullptr;
    void* data = nullptr;
    void* seekTable = nullptr;
    // One interleaved buffer per stream; stays empty when a single stream reads the source
    // directly.
    std::vector<std::vector<int16_t>> channels;
    ~XmaBuffers()
    {
        if (data)
            release(data);
        if (seekTable)
            release(seekTable);
    }
};

VQZBANK_RESULT failed(const BankEncodeContext&, VQZBANK_RESULT r, int line)
{
    return traceEncoderResult(r, "bank_encoder_xma", line);
}

VQZBANK_RESULT BankEncoderXMA::encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                             BankEncoded* out)
{
    XmaEncode encode = (XmaEncode)mFunctions[0];
    XmaBuffers buffers;
    buffers.release = (XmaFree)mFunctions[1];
    const int channels = sound.channels;
    // Channels go in pairs, and an odd last one gets a mono stream: 5 channels make 3 streams.
    const int streams = (channels + 1) / 2;
    // Keeps the index inside the eight descriptors, and turns away a channel count of 0 before the
    // division by channels below.
    if (streams < 1 || streams > 8)
        return failed(context, VQZBANK_RESULT_BAD_SOURCE, __LINE__);
    unsigned int quality = context.quality;
    // 0 selects the default of 60, and values from 100 up are held at 99.
    quality = quality == 0 ? 60 : quality >= 100 ? 99 : quality;
    // The build flag acts in reverse: asking for the filter leaves the bit out.
    const uint32_t flags = (context.buildFlags & VQZBANK_BUILD_FILTERHIGHFREQ) ? 0 : 2;
    const uint32_t totalBytes = (uint32_t)(sound.samples.size() * 2);

    XmaStream descriptors[8];
    // The loop does not set rest, the loop fields or reserved, so they reach the library as zero.
    memset(descriptors, 0, sizeof(descriptors));
    try {
        buffers.channels.resize(streams > 1 ? (size_t)streams : 0);
    } catch (const std::bad_alloc&) {
        return failed(context, VQZBANK_RESULT_OUT_OF_MEMORY, __LINE__);
    }
    for (int s = 0; s < streams; s++) {
        // With 5 channels, streams 0 and 1 take two each; for stream 2 the test 5 < 5 fails and it
        // takes one.
        const int own = 2 * s + 1 < channels ? 2 : 1;
        XmaStream& d = descriptors[s];
        d.formatTag = 1;
        d.channels = (uint16_t)own;
        d.sampleRate = (uint32_t)sound.rate;
        d.blockAlign = (uint16_t)(2 * own);
        d.bytesPerSecond = d.sampleRate * d.blockAlign;
        d.bitsPerSample = 16;
        d.extraSize = 18;
        // Dividing first gives the bytes of one channel: 1000 frames of 5 channels are 10000
        // bytes, so a stereo stream gets 10000 / 5 * 2 = 4000.
        d.bytes = totalBytes / (uint32_t)channels * (uint32_t)own;
        if (streams == 1) {
            // One or two channels already have the layout a stream needs, so nothing is copied.
            // The sound has to stay in place until encode returns.
            d.samples = sound.samples.data();
        } else {
            try {
                buffers.channels[(size_t)s].resize(d.bytes / 2);
            } catch (const std::bad_alloc&) {
                return failed(context, VQZBANK_RESULT_OUT_OF_MEMORY, __LINE__);
            }
            if (d.bytes) {
                // Copies own channels, starting at channel 2 * s, out of the interleaved source.
                VQZBANK_RESULT r = extractChannels(sound.samples.data(), totalBytes, ZEVO_SOUND_FORMAT_PCM16,
                                                   channels, buffers.channels[(size_t)s].data(), 2 * s, own);
                if (r != VQZBANK_RESULT_OK)
                    return failed(context, r, __LINE__);
            }
            d.samples = buffers.channels[(size_t)s].data();
        }
        // Cancelling is possible only here, between streams; the encode call below runs through
        // without another check.
        if (context.cancel && context.cancel->load(std::memory_order_acquire))
            return failed(context, VQZBANK_RESULT_CANCELLED, __LINE__);
    }

    uint32_t dataSize = 0, seekSize = 0;
    // The results go straight into buffers, so its destructor releases them on failure too. The
    // two format outputs are not requested.
    const int32_t hr = encode((uint32_t)streams, descriptors, quality, flags, 32, &buffers.data, &dataSize, nullptr,
                              nullptr, &buffers.seekTable, &seekSize);
    if (hr < 0)
        return failed(context, VQZBANK_RESULT_ENCODER_FAILED, __LINE__);
    try {
        // Copied because the library's memory has to be released by its own function, not by a
        // vector.
        out->data.assign((const uint8_t*)buffers.data, (const uint8_t*)buffers.data + dataSize);
        out->codecChunk.assign(12 + (size_t)seekSize / 4 * 4, 0);
    } catch (const std::bad_alloc&) {
        return failed(context, VQZBANK_RESULT_OUT_OF_MEMORY, __LINE__);
    }
    // Little-endian throughout with the flag (seek words swapped from the library's order), else big-endian.
    const bool little = (context.buildFlags & VQZBANK_BUILD_XMA_LESEEKTABLE) != 0;
    const uint32_t words = seekSize / 4;
    // With 10 seek words the header holds streams, 12 and 0, and the whole chunk takes 12 + 40 =
    // 52 bytes.
    const uint32_t header[3] = { (uint32_t)streams, words + 2, 0 };
    uint8_t* chunk = out->codecChunk.data();
    for (int i = 0; i < 3; i++) {
        // The header starts in the host's little-endian order, so it is swapped when the flag is
        // absent. The seek words arrive big-endian and need the opposite test below.
        const uint32_t v = little ? header[i] : swap32(header[i]);
        memcpy(chunk + 4 * i, &v, 4);
    }
    for (uint32_t i = 0; i < words; i++) {
        uint32_t v;
        // Copying by memcpy puts no alignment demand on either buffer.
        memcpy(&v, (const uint8_t*)buffers.seekTable + 4 * i, 4);
        if (little)
            v = swap32(v);
        memcpy(chunk + 12 + 4 * i, &v, 4);
    }
    out->codecChunkNumber = 0;
    return VQZBANK_RESULT_OK;
}

} // namespace

BankEncoder* makeXmaEncoder() { return new (std::nothrow) BankEncoderXMA; }

} // namespace VqzBank
