/*
 * Creates encoders by format, loads their outside libraries and drives the encoding of a sound.
 * create makes the object, loads its library and then resolves its functions, and hands the object
 * out only when all of that succeeded. encode checks the channels, prepares the samples, copies
 * the prepared sound's properties to the output and calls the format's encodeTaking; destroy
 * releases library and object. Failures travel as result codes, and some are also posted to the
 * context's progress log, which may be null. The free functions after encode keep no state and do
 * byte work for the encoders.
 */
#include "bank_encoder.h"

#include "bank_prepare.h"
#include "bank_log_manager.h"
#include "bank_resampler.h"
#include "zevo_common.h"
#include "zevo_debug.h"
#include "zevo_os_misc.h"

#include <new>
#include <stdio.h>
#include <string.h>

namespace VqzBank {

namespace {

void postStage(const BankEncodeContext& c, int stage)
{
    if (c.progress)
        c.progress->post(c.subSound, c.worker, stage);
}

} // namespace

// Hands the result back unchanged, so that a caller can log and leave in a single return
// statement.
VQZBANK_RESULT traceEncoderResult(VQZBANK_RESULT result, const char* encoder, int line)
{
    Zevo::debugLog(ZEVO_DEBUG_ERROR, encoder, line, "encodeSamples", "%s\n", VQZBank_ResultText(result));
    return result;
}

void postFailure(const BankEncodeContext& c, VQZBANK_RESULT code, const char* text)
{
    if (c.progress)
        c.progress->post(c.subSound, c.worker, VQZBANK_STAGE_FAILED, code, text);
}

// Converts only names that end in ".dll", in upper or lower case: "abc.dll" becomes "libabc.so"
// and "libatrac9.dll" becomes "libatrac9.so". Other names come back unchanged.
std::string BankEncoder::systemLibraryName(const char* name)
{
    std::string file = name;
    // The length test keeps the suffix pointer inside the string; a bare ".dll" has no stem and is
    // left alone.
    if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".dll") == 0) {
        file.resize(file.size() - 4);
        if (file.compare(0, 3, "lib") != 0)
            file.insert(0, "lib");
        file += ".so";
    }
    return file;
}

VQZBANK_RESULT BankEncoder::loadLibrary()
{
    mLibrary = nullptr;
    const char* name = libraryFileName();
    // An encoder without a library succeeds with mLibrary null, and destroy then has nothing to
    // release.
    if (!name)
        return VQZBANK_RESULT_OK;
    ZEVO_OS_LIBRARY handle = nullptr;
    switch (ZEVO_OS_Library_Load(systemLibraryName(name).c_str(), &handle)) {
    case ZEVO_OK: mLibrary = handle; return VQZBANK_RESULT_OK;
    case ZEVO_ERR_FILE_NOTFOUND: return VQZBANK_RESULT_ENCODER_LIBRARY_MISSING;
    case ZEVO_ERR_FILE_BAD: return VQZBANK_RESULT_ENCODER_LIBRARY_BAD;
    default: return VQZBANK_RESULT_ENGINE_ERROR;
    }
}

// Address i goes to slots[i], so names and slots must share one order. After a failure the earlier
// slots stay filled.
VQZBANK_RESULT BankEncoder::resolve(const char* const* names, int count, void** slots)
{
    for (int i = 0; i < count; i++)
        if (ZEVO_OS_Library_RequireProcAddress(mLibrary, names[i], &slots[i]) != ZEVO_OK)
            return VQZBANK_RESULT_ENGINE_ERROR;
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankEncoder::create(int format, const BankEncodeContext& context, BankEncoder** out)
{
    if (!out)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    *out = nullptr;
    if (format < VQZBANK_FORMAT_PCM || format > VQZBANK_FORMAT_ZADPCM)
        return VQZBANK_RESULT_ENCODER_UNSUPPORTED;
    // The range was checked above, so null is reported as a lack of memory.
    BankEncoder* encoder = makeEncoderOfFormat(format);
    if (!encoder)
        return VQZBANK_RESULT_OUT_OF_MEMORY;
    const std::string file = encoder->libraryFileName() ? systemLibraryName(encoder->libraryFileName()) : "";
    VQZBANK_RESULT r = encoder->loadLibrary();
    if (r != VQZBANK_RESULT_OK) {
        const char* pattern = r == VQZBANK_RESULT_ENCODER_LIBRARY_MISSING
            ? "Could not find encoder library '%s', please copy it from the %s to the application directory."
            : r == VQZBANK_RESULT_ENCODER_LIBRARY_BAD
            ? "Could not load encoder library '%s', possibly a 32bit library, please copy it from the %s to the "
              "application directory."
            : "Unknown error loading encoder library '%s', please copy it from the %s to the application directory.";
        char text[512];
        // Each of the three patterns takes the same two strings, file and origin; a new pattern
        // must keep that order.
        snprintf(text, sizeof(text), pattern, file.c_str(), encoder->libraryOrigin());
        postFailure(context, r, text);
        destroy(encoder);
        return r;
    }
    // Whatever loadSymbols returns on failure, the caller gets ENCODER_INIT_FAILED. The encoder is
    // destroyed here, which also releases the library loaded above.
    if (encoder->loadSymbols() != VQZBANK_RESULT_OK) {
        char text[512];
        snprintf(text, sizeof(text), "Could not load required symbols from encoder library '%s'.", file.c_str());
        postFailure(context, VQZBANK_RESULT_ENCODER_INIT_FAILED, text);
        destroy(encoder);
        return VQZBANK_RESULT_ENCODER_INIT_FAILED;
    }
    *out = encoder;
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankEncoder::destroy(BankEncoder* encoder)
{
    if (!encoder)
        return VQZBANK_RESULT_OK;
    VQZBANK_RESULT r = VQZBANK_RESULT_OK;
    // A failed release does not stop the deletion; it only changes the result.
    if (encoder->mLibrary && ZEVO_OS_Library_Free(encoder->mLibrary) != ZEVO_OK)
        r = VQZBANK_RESULT_ENGINE_ERROR;
    delete encoder;
    return r;
}

VQZBANK_RESULT BankEncoder::encode(BankRawSound& sound, const BankEncodeContext& context, BankEncoded* out)
{
    postStage(context, VQZBANK_STAGE_PREPARING);
    if (!out)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    if (!supportsChannels(sound.channels)) {
        char text[128];
        snprintf(text, sizeof(text),
                 "Cannot encode file, encoder does not support source files with %d channels.", sound.channels);
        postFailure(context, VQZBANK_RESULT_BAD_SOURCE, text);
        return VQZBANK_RESULT_BAD_SOURCE;
    }
    PrepareRequest request;
    // The analyser's rate wins when it is above 0, otherwise the sound's own is used. The encoder
    // has the last word: an AT9 encoder turns either into 48000.
    request.targetRate = storedSampleRate(context.analysedRate > 0 ? context.analysedRate : (float)sound.rate);
    request.samplesPerBlock = samplesPerBlock();
    request.strict = context.strict;
    int warningCode = VQZBANK_RESULT_OK;
    std::string warning;
    VQZBANK_RESULT r = prepareSamples(sound, request, &out->flags, &warningCode, &warning);
    // The same code and text are posted as a warning if preparation succeeded and as a failure if
    // it did not.
    if (warningCode != VQZBANK_RESULT_OK && context.progress)
        context.progress->post(context.subSound, context.worker,
                               r == VQZBANK_RESULT_OK ? VQZBANK_STAGE_WARNING : VQZBANK_STAGE_FAILED, warningCode,
                               warning.c_str());
    if (r != VQZBANK_RESULT_OK)
        return r;
    // The decoded sources are 16-bit, which every encoder takes as they are but Vorbis, which converts them to
    // float itself.
    if (!(sourceFormatMask() & ((1u << ZEVO_SOUND_FORMAT_PCM16) | (1u << ZEVO_SOUND_FORMAT_PCMFLOAT))))
        return VQZBANK_RESULT_ENCODER_UNSUPPORTED;
    // Taken after preparation, which may have changed the sound, and before the encoding, which
    // may move its samples away.
    out->channels = sound.channels;
    out->rate = (float)sound.rate;
    out->frames = sound.frames;
    out->loopStart = sound.loopStart;
    out->loopEnd = sound.loopEnd;
    postStage(context, VQZBANK_STAGE_ENCODING);
    // Only the encoding is serialised; preparation has already run outside the lock. Without a
    // lock in the context, even an encoder that is not thread-safe runs directly.
    if (isThreadSafe() || !context.encoderLock)
        return encodeTaking(sound, context, out);
    std::lock_guard<std::mutex> hold(*context.encoderLock);
    return encodeTaking(sound, context, out);
}

VQZBANK_RESULT extractChannels(const void* source, uint32_t bytes, int format, int sourceChannels, void* destination,
                               int first, int count)
{
    const int sample = pcmBytesPerSample(format);
    if (!source || !destination || !bytes || count <= 0 || sample == 0 || sourceChannels <= 0 || first < 0
        || first + count > sourceChannels)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    // With all channels wanted the layout is already right, so the bytes are copied in one go.
    if (count == sourceChannels) {
        memcpy(destination, source, bytes);
        return VQZBANK_RESULT_OK;
    }
    // Rounds down, so an incomplete last frame is not copied. For channels 2 and 3 of four in
    // PCM16, reading starts 4 bytes in, takes 4 bytes and advances 8 per frame.
    const uint32_t frames = bytes / ((uint32_t)sample * (uint32_t)sourceChannels);
    const uint8_t* from = (const uint8_t*)source + (size_t)first * sample;
    uint8_t* to = (uint8_t*)destination;
    const size_t take = (size_t)count * sample;
    const size_t stride = (size_t)sourceChannels * sample;
    for (uint32_t f = 0; f < frames; f++, from += stride, to += take)
        memcpy(to, from, take);
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT swapSampleBytes(void* data, uint32_t bytes, int format)
{
    if (!data || !bytes)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    uint8_t* p = (uint8_t*)data;
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8: return VQZBANK_RESULT_OK;
    case ZEVO_SOUND_FORMAT_PCM16:
        // The bound leaves an odd last byte untouched; the 32-bit loop likewise skips an
        // incomplete last sample.
        for (uint32_t i = 0; i + 1 < bytes; i += 2) {
            uint8_t t = p[i];
            p[i] = p[i + 1];
            p[i + 1] = t;
        }
        return VQZBANK_RESULT_OK;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT:
        for (uint32_t i = 0; i + 3 < bytes; i += 4) {
            uint8_t a = p[i], b = p[i + 1];
            p[i] = p[i + 3];
            p[i + 1] = p[i + 2];
            p[i + 2] = b;
            p[i + 3] = a;
        }
        return VQZBANK_RESULT_OK;
    default: return VQZBANK_RESULT_INVALID_ARGUMENT;
    }
}

VQZBANK_RESULT writeInterleavedBlocks(const void* data, uint32_t bytes, uint32_t blockSize, int streams,
                                      std::vector<uint8_t>* out, int stream, uint32_t blockIndex)
{
    if (!data || !bytes || !blockSize || streams <= 0 || !out || stream < 0 || stream >= streams)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    const uint8_t* from = (const uint8_t*)data;
    // Only whole blocks are written; a remainder shorter than blockSize is dropped without an
    // error.
    for (uint32_t k = 0; k < bytes / blockSize; k++) {
        // With blockSize 192, two streams, stream 1 and blockIndex 3, the first block lands at 192
        // * (1 + 2 * 3) = 1344. The 64-bit product lets the next test catch offsets beyond 32
        // bits.
        const uint64_t at = (uint64_t)blockSize * ((uint64_t)stream + (uint64_t)streams * (blockIndex + k));
        if (at + blockSize > 0xFFFFFFFFull)
            return VQZBANK_RESULT_INVALID_ARGUMENT;
        try {
            // Growing fills the gaps between this stream's blocks with zeros until the other
            // streams write theirs. The buffer never shrinks, so streams can be written one after
            // another.
            if (out->size() < at + blockSize)
                out->resize((size_t)(at + blockSize));
        } catch (const std::bad_alloc&) {
            return VQZBANK_RESULT_OUT_OF_MEMORY;
        }
        memcpy(out->data() + at, from + (size_t)k * blockSize, blockSize);
    }
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
