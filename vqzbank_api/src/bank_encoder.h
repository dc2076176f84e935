// Encoder framework: one encoder object per sub-sound, chosen by format from a table of seven classes, each
// with its outside library (loaded at run time), accepted input, stored rate, block granularity and thread
// safety; the common encoding pipeline and the small operations that encoders share.
#pragma once

#include "bank_source.h"
#include "bank_writer_vqz5.h"
#include "vqzbank.h"

#include <atomic>
#include <mutex>
#include <stdint.h>
#include <vector>

namespace VqzBank {

class BankLogManager;

/// What an encoder needs of the build around it.
struct BankEncodeContext
{
    BankLogManager* progress = nullptr;
    int subSound = -1;
    int worker = -1;
    const std::atomic<bool>* cancel = nullptr;
    /// Held around the encoding of encoders that are not thread-safe.
    std::mutex* encoderLock = nullptr;
    /// The rate the analyser asked for (0: the sound's own).
    float analysedRate = 0;
    /// Warnings are errors.
    bool strict = false;
    /// The sub-sound's quality (0..100) and effective build flags.
    unsigned int quality = 0;
    unsigned int buildFlags = 0;
};

class BankEncoder
{
public:
    /// Makes the encoder of a format with its library and functions loaded. 12 for a null out-pointer, 6 for a
    /// format outside 0..6; a library or symbol failure posts its stage-6 record and returns its result.
    static VQZBANK_RESULT create(int format, const BankEncodeContext& context, BankEncoder** out);
    /// Frees the library (a failure to release it is traced) and the object.
    static VQZBANK_RESULT destroy(BankEncoder* encoder);

    virtual ~BankEncoder() = default;
    virtual VQZBANK_RESULT loadSymbols() { return VQZBANK_RESULT_OK; }
    /// The format's own encoding of prepared 16-bit frames into `out->data`.
    virtual VQZBANK_RESULT encodeSamples(const BankRawSound& sound, const BankEncodeContext& context,
                                         BankEncoded* out) = 0;
    /// The encoding of the pipeline, which may take the prepared frames over (the sound is not used after it).
    virtual VQZBANK_RESULT encodeTaking(BankRawSound& sound, const BankEncodeContext& context, BankEncoded* out)
    {
        return encodeSamples(sound, context, out);
    }
    virtual uint32_t sourceFormatMask() const { return 0x04; }
    virtual float storedSampleRate(float requested) const { return requested; }
    virtual bool supportsChannels(int channels) const { return channels <= 16; }
    virtual uint32_t samplesPerBlock() const { return 1; }
    /// Library file as the system names it ("x.dll"), or null.
    virtual const char* libraryFileName() const { return nullptr; }
    virtual const char* libraryOrigin() const { return "Zevo SDK"; }
    virtual bool isThreadSafe() const { return true; }

    /// The pipeline: channel check, preparation to the stored rate and whole blocks, then the format's encoding
    /// (under the encoder lock when the encoder is not thread-safe). Posts the preparing and encoding stages;
    /// `out->flags` may gain VQZBANK_BUILD_NOSEAMLESSLOOP.
    VQZBANK_RESULT encode(BankRawSound& sound, const BankEncodeContext& context, BankEncoded* out);

    /// The library's file on this system: "x.dll" becomes "libx.so", a stem starting "lib" gets none added.
    static std::string systemLibraryName(const char* name);

protected:
    /// Resolves the functions in order, stopping at the first missing one (9).
    VQZBANK_RESULT resolve(const char* const* names, int count, void** slots);
    void* mLibrary = nullptr;

private:
    VQZBANK_RESULT loadLibrary();
};

/// Traces a failure with its source line and result text (engine log, error level); returns it.
VQZBANK_RESULT traceEncoderResult(VQZBANK_RESULT result, const char* encoder, int line);
/// Posts a stage-6 record with a text for the sub-sound.
void postFailure(const BankEncodeContext& context, VQZBANK_RESULT code, const char* text);

/// The Vorbis, XMA and AT9 encoders (no library loaded), or null.
BankEncoder* makeVorbisEncoder();
BankEncoder* makeXmaEncoder();
BankEncoder* makeAt9Encoder(int format);

/// A new encoder object of a format (no library loaded), or null.
BankEncoder* makeEncoderOfFormat(int format);

/// Copies channels first .. first + count - 1 of interleaved frames into packed frames (12 on bad arguments).
VQZBANK_RESULT extractChannels(const void* source, uint32_t bytes, int format, int sourceChannels, void* destination,
                               int first, int count);
/// Reverses the bytes of every sample in place (16-bit, 32-bit and float; nothing for 8-bit; 12 otherwise).
VQZBANK_RESULT swapSampleBytes(void* data, uint32_t bytes, int format);
/// Writes the blocks of one stream so that block k lands at blockSize * (stream + streams * (blockIndex + k)).
VQZBANK_RESULT writeInterleavedBlocks(const void* data, uint32_t bytes, uint32_t blockSize, int streams,
                                      std::vector<uint8_t>* out, int stream, uint32_t blockIndex);

} // namespace VqzBank
