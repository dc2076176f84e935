// The seven encoder classes of the format table: PCM, big-endian PCM and ZADPCM encode here; Vorbis, XMA and
// the two AT9 encoders, which load outside libraries, have files of their own.
#include "bank_encoder.h"
#include "bank_encoder_zadpcm.h"
#include "zevo_common.h"

#include <new>
#include <string.h>

namespace VqzBank {

namespace {

/// Zero bytes per channel behind PCM data.
const uint32_t kPcmTailBytes = 32;
/// Frames the big-endian encoder swaps at a time, testing for cancellation after each piece.
const uint32_t kSwapFrames = 16384;

VQZBANK_RESULT appendTail(const BankRawSound& sound, BankEncoded* out)
{
    try {
        out->data.resize(out->data.size() + kPcmTailBytes * (size_t)sound.channels, 0);
    } catch (const std::bad_alloc&) {
        return VQZBANK_RESULT_OUT_OF_MEMORY;
    }
    return VQZBANK_RESULT_OK;
}

class BankEncoderPCM : public BankEncoder
{
public:
    VQZBANK_RESULT encodeSamples(const BankRawSound& sound, const BankEncodeContext&, BankEncoded* out) override
    {
        const size_t bytes = sound.samples.size() * 2;
        try {
            // Room for the tail too: growing a block the sound's size would hold it twice over.
            out->data.reserve(bytes + kPcmTailBytes * (size_t)sound.channels);
            out->data.resize(bytes);
        } catch (const std::bad_alloc&) {
            return VQZBANK_RESULT_OUT_OF_MEMORY;
        }
        // Little-endian host: the frames are stored as they are.
        if (bytes)
            memcpy(out->data.data(), sound.samples.data(), bytes);
        return appendTail(sound, out);
    }
    /// The prepared frames are the data as they are: they are handed over, the tail after them.
    VQZBANK_RESULT encodeTaking(BankRawSound& sound, const BankEncodeContext&, BankEncoded* out) override
    {
        out->frames16 = std::move(sound.samples);
        out->data.clear();
        return appendTail(sound, out);
    }
};

class BankEncoderPCMBigEndian : public BankEncoder
{
public:
    VQZBANK_RESULT encodeSamples(const BankRawSound& sound, const BankEncodeContext& context, BankEncoded* out) override
    {
        const size_t total = sound.samples.size() * 2;
        const size_t piece = (size_t)kSwapFrames * (size_t)sound.channels * 2;
        std::vector<uint8_t> buffer;
        try {
            buffer.resize(piece);
            out->data.reserve(total + kPcmTailBytes * (size_t)sound.channels);
        } catch (const std::bad_alloc&) {
            return VQZBANK_RESULT_OUT_OF_MEMORY;
        }
        const uint8_t* from = (const uint8_t*)sound.samples.data();
        for (size_t done = 0; done < total;) {
            const size_t take = total - done < piece ? total - done : piece;
            memcpy(buffer.data(), from + done, take);
            VQZBANK_RESULT r = swapSampleBytes(buffer.data(), (uint32_t)take, ZEVO_SOUND_FORMAT_PCM16);
            if (r != VQZBANK_RESULT_OK)
                return r;
            out->data.insert(out->data.end(), buffer.begin(), buffer.begin() + (ptrdiff_t)take);
            done += take;
            if (context.cancel && context.cancel->load(std::memory_order_acquire))
                return VQZBANK_RESULT_CANCELLED;
        }
        return appendTail(sound, out);
    }
    /// The prepared frames are swapped where they are and handed over, the tail after them.
    VQZBANK_RESULT encodeTaking(BankRawSound& sound, const BankEncodeContext& context, BankEncoded* out) override
    {
        const size_t total = sound.samples.size();
        const size_t piece = (size_t)kSwapFrames * (size_t)sound.channels;
        for (size_t done = 0; done < total;) {
            const size_t take = total - done < piece ? total - done : piece;
            VQZBANK_RESULT r = swapSampleBytes(sound.samples.data() + done, (uint32_t)(take * 2),
                                               ZEVO_SOUND_FORMAT_PCM16);
            if (r != VQZBANK_RESULT_OK)
                return r;
            done += take;
            if (context.cancel && context.cancel->load(std::memory_order_acquire))
                return VQZBANK_RESULT_CANCELLED;
        }
        out->frames16 = std::move(sound.samples);
        out->data.clear();
        return appendTail(sound, out);
    }
};

class BankEncoderZADPCM : public BankEncoder
{
public:
    uint32_t samplesPerBlock() const override { return 256; }
    VQZBANK_RESULT encodeSamples(const BankRawSound& sound, const BankEncodeContext&, BankEncoded* out) override
    {
        try {
            out->data = encodeZadpcm(sound.samples, sound.channels, sound.frames);
        } catch (const std::bad_alloc&) {
            return VQZBANK_RESULT_OUT_OF_MEMORY;
        }
        return VQZBANK_RESULT_OK;
    }
};

} // namespace

BankEncoder* makeEncoderOfFormat(int format)
{
    switch (format) {
    case VQZBANK_FORMAT_PCM: return new (std::nothrow) BankEncoderPCM;
    case VQZBANK_FORMAT_PCM_BE: return new (std::nothrow) BankEncoderPCMBigEndian;
    case VQZBANK_FORMAT_XMA: return makeXmaEncoder();
    case VQZBANK_FORMAT_AT9_VITA: return makeAt9Encoder(format);
    case VQZBANK_FORMAT_AT9_PS4: return makeAt9Encoder(format);
    case VQZBANK_FORMAT_VORBIS: return makeVorbisEncoder();
    case VQZBANK_FORMAT_ZADPCM: return new (std::nothrow) BankEncoderZADPCM;
    default: return nullptr;
    }
}

} // namespace VqzBank
