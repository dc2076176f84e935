// The library's one process-wide state and its entry points: initialisation, builds on worker threads,
// cancellation, progress records and release.
#include "bank_analyser.h"
#include "bank_cache.h"
#include "bank_encoder.h"
#include "bank_names.h"
#include "bank_progress.h"
#include "bank_source.h"
#include "bank_writer_vqz5.h"
#include "vqzbank.h"

#include <atomic>
#include <map>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace VqzBank {

namespace {

const unsigned int kMaxSources = 16;
const float kMaxTargetRate = 192000.0f;

struct BankSystem
{
    unsigned int initFlags = 0;
    unsigned int workers = 0;
    std::string cacheFolder;
    BankDecoder decoder;
    BankProgress progress;
    std::vector<uint8_t> memoryOutput;
    std::atomic<bool> cancel { false };
    std::atomic<bool> initialised { false };
    /// One encoding at a time for encoders that are not thread-safe.
    std::mutex encoderLock;
};

BankSystem& bank()
{
    static BankSystem state;
    return state;
}

/// Posts a warning; under strict initialisation it is an error with that code.
VQZBANK_RESULT warn(BankSystem& s, int index, int code)
{
    s.progress.post(index, -1, VQZBANK_STAGE_WARNING, code);
    return (s.initFlags & VQZBANK_INIT_STRICT) ? code : VQZBANK_RESULT_OK;
}

VQZBANK_RESULT failSubSound(BankSystem& s, int index, VQZBANK_RESULT code, const char* text)
{
    s.progress.post(index, -1, VQZBANK_STAGE_FAILED, code, text);
    return code;
}

/// Checks one description and works out its effective flags.
VQZBANK_RESULT checkSubSound(BankSystem& s, const VQZBANK_SUBSOUND_DESC& d, int index, int format,
                             unsigned int buildFlags, unsigned int* flags)
{
    if (d.sourceCount == 0 || d.sourceCount > kMaxSources || (!d.sourcePaths && !d.sourceBuffers)
        || (!d.sourcePaths && !d.sourceBufferSizes) || d.qualityOverride > 100 || d.targetRate < 0
        || d.targetRate > kMaxTargetRate || d.optimisedRatePercent < 0 || d.optimisedRatePercent > 100) {
        char text[64];
        snprintf(text, sizeof(text), "Sub-sound %d has an invalid description.", index);
        return failSubSound(s, index, VQZBANK_RESULT_INVALID_ARGUMENT, text);
    }
    for (unsigned int i = 0; i < d.sourceCount; i++)
        if ((d.sourcePaths && !d.sourcePaths[i]) || (!d.sourcePaths && !d.sourceBuffers[i])) {
            char text[64];
            snprintf(text, sizeof(text), "Sub-sound %d has a missing source.", index);
            return failSubSound(s, index, VQZBANK_RESULT_INVALID_ARGUMENT, text);
        }
    unsigned int f = buildFlags ^ (d.flagToggles & VQZBANK_BUILD_TOGGLE_MASK);
    VQZBANK_RESULT r = VQZBANK_RESULT_OK;
    if (format != VQZBANK_FORMAT_XMA && (f & VQZBANK_BUILD_FILTERHIGHFREQ)) {
        f &= ~VQZBANK_BUILD_FILTERHIGHFREQ;
        if ((r = warn(s, index, VQZBANK_RESULT_HIGHFREQ_IGNORED)) != VQZBANK_RESULT_OK)
            return r;
    }
    if (format != VQZBANK_FORMAT_XMA && (f & VQZBANK_BUILD_DISABLESEEKING)) {
        f &= ~VQZBANK_BUILD_DISABLESEEKING;
        if ((r = warn(s, index, VQZBANK_RESULT_SEEKING_IGNORED)) != VQZBANK_RESULT_OK)
            return r;
    }
    if (!d.sourcePaths && !(f & VQZBANK_BUILD_VQZ5_DONTWRITENAMES)) {
        f |= VQZBANK_BUILD_VQZ5_DONTWRITENAMES;
        if ((r = warn(s, index, VQZBANK_RESULT_NAMES_FORCED_OFF)) != VQZBANK_RESULT_OK)
            return r;
    }
    *flags = f;
    return VQZBANK_RESULT_OK;
}

/// Where a sub-sound's encoding is cached and what decides its reuse.
struct CacheSlot
{
    std::string path;
    CacheKey key;
};

/// Takes one sub-sound from its cache file, or decodes, encodes and caches it, on a worker.
VQZBANK_RESULT encodeSubSound(BankSystem& s, const VQZBANK_SUBSOUND_DESC& d, int index, int worker, int format,
                              const CacheSlot& slot, BankEncoded* out)
{
    if (!(s.initFlags & VQZBANK_INIT_NOCACHEREUSE) && cacheLoad(slot.path, slot.key, out)) {
        s.progress.post(index, worker, VQZBANK_STAGE_DONE);
        return VQZBANK_RESULT_OK;
    }
    s.progress.post(index, worker, VQZBANK_STAGE_DECODING);
    BankSound sound;
    std::string message;
    VQZBANK_RESULT r = s.decoder.decode(d, &sound, &message);
    if (r != VQZBANK_RESULT_OK) {
        s.progress.post(index, worker, VQZBANK_STAGE_FAILED, r, message.c_str());
        return r;
    }
    s.progress.post(index, worker, VQZBANK_STAGE_ANALYSING);
    BankAnalysis analysis;
    r = BankAnalyser::analyse(sound, out->flags, d.targetRate, d.optimisedRatePercent, &s.cancel, &analysis);
    if (r != VQZBANK_RESULT_OK) {
        if (r != VQZBANK_RESULT_CANCELLED)
            s.progress.post(index, worker, VQZBANK_STAGE_FAILED, r);
        return r;
    }
    if (s.cancel.load(std::memory_order_acquire))
        return VQZBANK_RESULT_CANCELLED;
    BankEncodeContext context;
    context.progress = &s.progress;
    context.subSound = index;
    context.worker = worker;
    context.cancel = &s.cancel;
    context.encoderLock = &s.encoderLock;
    context.analysedRate = analysis.rate;
    context.strict = (s.initFlags & VQZBANK_INIT_STRICT) != 0;
    context.quality = slot.key.quality;
    context.buildFlags = out->flags;
    BankEncoder* encoder = nullptr;
    r = BankEncoder::create(format, context, &encoder);
    if (r == VQZBANK_RESULT_OK) {
        r = encoder->encode(sound, context, out);
        VQZBANK_RESULT released = BankEncoder::destroy(encoder);
        if (r == VQZBANK_RESULT_OK)
            r = released;
    }
    if (r != VQZBANK_RESULT_OK) {
        if (r != VQZBANK_RESULT_CANCELLED)
            s.progress.post(index, worker, VQZBANK_STAGE_FAILED, r);
        return r;
    }
    out->markers = std::move(sound.markers);
    out->peak = analysis.peak;
    // A cancelled job leaves no cache file behind to be reused.
    if (s.cancel.load(std::memory_order_acquire))
        return VQZBANK_RESULT_CANCELLED;
    r = cacheStore(slot.path, slot.key, *out);
    if (r != VQZBANK_RESULT_OK) {
        s.progress.post(index, worker, VQZBANK_STAGE_FAILED, r);
        return r;
    }
    s.progress.post(index, worker, VQZBANK_STAGE_DONE);
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT build(BankSystem& s, const VQZBANK_SUBSOUND_DESC* descs, unsigned int count, int format,
                     unsigned int buildFlags, unsigned int quality, const char* key, const char* outputPath)
{
    if (!s.initialised.load(std::memory_order_acquire))
        return VQZBANK_RESULT_NOT_INITIALIZED;
    if (!descs || count == 0 || format < 0 || format > VQZBANK_FORMAT_ZADPCM || quality > 100)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    s.cancel.store(false, std::memory_order_release);
    s.memoryOutput.clear();
    s.memoryOutput.shrink_to_fit();

    std::vector<BankEncoded> subs(count);
    std::vector<CacheSlot> slots(count);
    VQZBANK_RESULT r = VQZBANK_RESULT_OK;
    std::map<uint32_t, int> occurrences;
    for (unsigned int i = 0; i < count; i++) {
        r = checkSubSound(s, descs[i], (int)i, format, buildFlags, &subs[i].flags);
        if (r != VQZBANK_RESULT_OK) {
            s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r);
            return r;
        }
        subs[i].hasPaths = descs[i].sourcePaths != nullptr;
        if (subs[i].hasPaths)
            subs[i].name = subSoundNameOf(descs[i].sourcePaths, descs[i].sourceCount, 1024);
        const uint32_t hash = sourceIdentityHash(descs[i]);
        slots[i].path = cacheFileName(s.cacheFolder, hash, ++occurrences[hash]);
        slots[i].key = { 0, format, subs[i].flags, descs[i].qualityOverride ? descs[i].qualityOverride : quality,
                         descs[i].targetRate, descs[i].optimisedRatePercent };
        r = sourceTimeStamp(descs[i], hash, &slots[i].key.stamp);
        if (r != VQZBANK_RESULT_OK) {
            s.progress.post((int)i, -1, VQZBANK_STAGE_FAILED, r, "A source file's time stamp cannot be read.");
            return r;
        }
    }

    // Workers take sub-sounds in index order; each result lands in its own slot, so the bytes do not depend on
    // the number of workers.
    std::atomic<unsigned int> next { 0 };
    std::vector<VQZBANK_RESULT> results(count, VQZBANK_RESULT_OK);
    auto work = [&](int worker) {
        for (;;) {
            if (s.cancel.load(std::memory_order_acquire))
                return;
            unsigned int i = next.fetch_add(1);
            if (i >= count)
                return;
            results[i] = encodeSubSound(s, descs[i], (int)i, worker, format, slots[i], &subs[i]);
            // Out of memory is retried once, alone, when the others are done.
            if (results[i] != VQZBANK_RESULT_OK && results[i] != VQZBANK_RESULT_OUT_OF_MEMORY
                && !(s.initFlags & VQZBANK_INIT_CONTINUEONERROR))
                s.cancel.store(true, std::memory_order_release);
        }
    };
    std::vector<std::thread> threads;
    unsigned int workers = s.workers < count ? s.workers : count;
    for (unsigned int w = 0; w < workers; w++)
        threads.emplace_back(work, (int)w);
    for (std::thread& t : threads)
        t.join();
    for (unsigned int i = 0; i < count; i++) {
        if (results[i] != VQZBANK_RESULT_OUT_OF_MEMORY || s.cancel.load(std::memory_order_acquire))
            continue;
        subs[i].data.clear();
        subs[i].codecChunk.clear();
        subs[i].codecChunkNumber = -1;
        results[i] = encodeSubSound(s, descs[i], (int)i, 0, format, slots[i], &subs[i]);
        if (results[i] != VQZBANK_RESULT_OK && !(s.initFlags & VQZBANK_INIT_CONTINUEONERROR))
            s.cancel.store(true, std::memory_order_release);
    }
    // A format with a metadata chunk of its own needs it in every sub-sound, from the encoder or the cache.
    const int needed = format == VQZBANK_FORMAT_VORBIS ? 3
        : format == VQZBANK_FORMAT_XMA                ? 0
        : format == VQZBANK_FORMAT_AT9_PS4 || format == VQZBANK_FORMAT_AT9_VITA ? 2
                                                                                : -1;
    for (unsigned int i = 0; i < count && needed >= 0; i++)
        if (results[i] == VQZBANK_RESULT_OK && subs[i].codecChunkNumber != needed) {
            results[i] = VQZBANK_RESULT_CACHE_CHUNK_MISSING;
            s.progress.post((int)i, -1, VQZBANK_STAGE_FAILED, results[i]);
        }

    VQZBANK_RESULT failure = VQZBANK_RESULT_OK;
    for (VQZBANK_RESULT r : results)
        if (r != VQZBANK_RESULT_OK && r != VQZBANK_RESULT_CANCELLED) {
            failure = r;
            break;
        }
    if (failure != VQZBANK_RESULT_OK) {
        VQZBANK_RESULT r = (s.initFlags & VQZBANK_INIT_CONTINUEONERROR) ? VQZBANK_RESULT_EARLIER_ERRORS : failure;
        s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r);
        return r;
    }
    if (s.cancel.load(std::memory_order_acquire))
        return VQZBANK_RESULT_CANCELLED;

    s.progress.post(-1, -1, VQZBANK_STAGE_WRITING);
    std::vector<uint8_t> bytes;
    std::string message;
    r = writeContainer(subs, format, key, s.cancel, &bytes, &message);
    if (r != VQZBANK_RESULT_OK) {
        if (!message.empty())
            s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r, message.c_str());
        return r;
    }
    if (outputPath) {
        FILE* f = fopen(outputPath, "wb");
        if (!f)
            return VQZBANK_RESULT_OS_FILE_ERROR;
        bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (fclose(f) != 0 || !ok)
            return VQZBANK_RESULT_OS_FILE_ERROR;
    } else {
        s.memoryOutput = std::move(bytes);
    }
    if (s.initFlags & VQZBANK_INIT_WRITEHEADERFILE) {
        r = writeHeaderFile(outputPath ? outputPath : "header", subs);
        if (r != VQZBANK_RESULT_OK)
            return r;
    }
    s.progress.post(-1, -1, VQZBANK_STAGE_DONE);
    return VQZBANK_RESULT_OK;
}

} // namespace

} // namespace VqzBank

using VqzBank::bank;

extern "C" VQZBANK_RESULT VQZBank_Init(int version, unsigned int initFlags, unsigned int workerCount,
                                       const char* cacheDirectory)
{
    VqzBank::BankSystem& s = bank();
    // The version is checked before anything else.
    if (version != VQZBANK_VQZVERSION_VQZ5)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    if (s.initialised.load(std::memory_order_acquire))
        return VQZBANK_RESULT_ALREADY_INITIALIZED;
    if (workerCount < 1 || workerCount > 256)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    s.initFlags = initFlags;
    s.workers = workerCount;
    s.progress.setEnabled((initFlags & VQZBANK_INIT_PROGRESS) != 0);
    VQZBANK_RESULT r = VqzBank::cacheSetDirectory(cacheDirectory, &s.cacheFolder);
    if (r != VQZBANK_RESULT_OK) {
        if (r == VQZBANK_RESULT_INVALID_ARGUMENT)
            s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r, "Invalid cache path specified, path is too long.");
        return r;
    }
    r = s.decoder.init();
    if (r != VQZBANK_RESULT_OK)
        return r;
    s.cancel.store(false, std::memory_order_release);
    s.initialised.store(true, std::memory_order_release);
    return VQZBANK_RESULT_OK;
}

extern "C" VQZBANK_RESULT VQZBank_Build(const VQZBANK_SUBSOUND_DESC* subSounds, unsigned int count, int format,
                                        unsigned int buildFlags, unsigned int quality, const char* key,
                                        const char* outputPath)
{
    return VqzBank::build(bank(), subSounds, count, format, buildFlags, quality, key, outputPath);
}

extern "C" VQZBANK_RESULT VQZBank_BuildCancel(void)
{
    bank().cancel.store(true, std::memory_order_release);
    return VQZBANK_RESULT_OK;
}

extern "C" VQZBANK_RESULT VQZBank_FetchNextProgressItem(const VQZBANK_PROGRESSITEM** item)
{
    VqzBank::BankSystem& s = bank();
    if (!item)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    *item = nullptr;
    if (!s.initialised.load(std::memory_order_acquire) || !s.progress.enabled())
        return VQZBANK_RESULT_OK;
    return s.progress.fetch(item);
}

extern "C" VQZBANK_RESULT VQZBank_ReleaseProgressItem(const VQZBANK_PROGRESSITEM* item)
{
    VqzBank::BankSystem& s = bank();
    if (!s.initialised.load(std::memory_order_acquire) || !s.progress.enabled())
        return VQZBANK_RESULT_OK;
    if (!item)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    return s.progress.release(item);
}

extern "C" VQZBANK_RESULT VQZBank_Release(void)
{
    VqzBank::BankSystem& s = bank();
    if (!s.initialised.load(std::memory_order_acquire))
        return VQZBANK_RESULT_OK;
    s.decoder.release();
    s.memoryOutput.clear();
    s.memoryOutput.shrink_to_fit();
    s.progress.clear();
    s.cancel.store(false, std::memory_order_release);
    s.initialised.store(false, std::memory_order_release);
    return VQZBANK_RESULT_OK;
}
