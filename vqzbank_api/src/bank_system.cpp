// The library's one process-wide state and its entry points: initialisation, builds on worker threads,
// cancellation, progress records and release.
#include "bank_analyser.h"
#include "bank_cache.h"
#include "bank_dispatcher.h"
#include "bank_encoder.h"
#include "bank_file.h"
#include "bank_names.h"
#include "bank_log_manager.h"
#include "bank_source.h"
#include "bank_writer_vqz5.h"
#include "vqzbank.h"

#include <atomic>
#include <map>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace VqzBank {

namespace {

const unsigned int kMaxSources = 16;
const float kMaxTargetRate = 192000.0f;

// One instance serves the process. Init fills the settings (flags, worker count, cache folder),
// which builds then read, while the cancel flag and the encoder lock are shared by the workers of
// a build.
struct BankSystem
{
    unsigned int initFlags = 0;
    unsigned int workers = 0;
    std::string cacheFolder;
    BankDecoder decoder;
    BankLogManager progress;
    BankDispatcher dispatcher;
    BankWriterVQZ5 writer;
    // The container of the last build made without an output path. It stays here until the next
    // build starts or the library is released.
    std::vector<uint8_t> memoryOutput;
    std::atomic<bool> cancel { false };
    std::atomic<bool> initialised { false };
    /// One encoding at a time for encoders that are not thread-safe.
    std::mutex encoderLock;
};

// The state is a function-local static, so it is constructed at the first call, once even when
// threads race for it, and does not depend on the order of static initialisation between source
// files.
BankSystem& bank()
{
    static BankSystem state;
    return state;
}

/// Posts a warning; under strict initialisation it is an error with that code.
VQZBANK_RESULT warn(BankSystem& s, int index, int code)
{
    // The record is posted in both modes, so strict initialisation changes the result but not what
    // the progress log shows. Worker -1 stands for work done outside a worker.
    s.progress.post(index, -1, VQZBANK_STAGE_WARNING, code);
    return (s.initFlags & VQZBANK_INIT_STRICT) ? code : VQZBANK_RESULT_OK;
}

// Posts the failure and hands the same code back, so a check can report and return in one
// statement.
VQZBANK_RESULT failSubSound(BankSystem& s, int index, VQZBANK_RESULT code, const char* text)
{
    s.progress.post(index, -1, VQZBANK_STAGE_FAILED, code, text);
    return code;
}

/// Checks one description and works out its effective flags.
VQZBANK_RESULT checkSubSound(BankSystem& s, const VQZBANK_SUBSOUND_DESC& d, int index, int format,
                             unsigned int buildFlags, unsigned int* flags)
{
    // Paths take precedence: when they are given, buffers are not looked at; without them both
    // buffers and sizes must be there. The limits themselves are accepted, so 16 sources or a rate
    // of 192000 pass and 17 sources do not. Zero passes for the quality override, the target rate
    // and the percentage.
    if (d.sourceCount == 0 || d.sourceCount > kMaxSources || (!d.sourcePaths && !d.sourceBuffers)
        || (!d.sourcePaths && !d.sourceBufferSizes) || d.qualityOverride > 100 || d.targetRate < 0
        || d.targetRate > kMaxTargetRate || d.optimisedRatePercent < 0 || d.optimisedRatePercent > 100) {
        char text[64];
        snprintf(text, sizeof(text), "Sub-sound %d has an invalid description.", index);
        return failSubSound(s, index, VQZBANK_RESULT_INVALID_ARGUMENT, text);
    }
    // The array was checked above, now its entries, and just in the array that will be used: a
    // null buffer does not matter when paths are given.
    for (unsigned int i = 0; i < d.sourceCount; i++)
        if ((d.sourcePaths && !d.sourcePaths[i]) || (!d.sourcePaths && !d.sourceBuffers[i])) {
            char text[64];
            snprintf(text, sizeof(text), "Sub-sound %d has a missing source.", index);
            return failSubSound(s, index, VQZBANK_RESULT_INVALID_ARGUMENT, text);
        }
    // A toggle flips the build's flag for this sub-sound: a flag set in the build and toggled here
    // ends up off, one not set ends up on. Toggle bits outside the mask are dropped.
    unsigned int f = buildFlags ^ (d.flagToggles & VQZBANK_BUILD_TOGGLE_MASK);
    VQZBANK_RESULT r = VQZBANK_RESULT_OK;
    // This flag is kept for XMA alone. Elsewhere it is cleared before the warning, and as the
    // effective flags go into the cache key, builds that differ just in this ignored flag get the
    // same key.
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
    // A sub-sound's name is made from its source paths, so one built from memory has none to
    // write. The flag is forced on, which strict initialisation turns into an error.
    if (!d.sourcePaths && !(f & VQZBANK_BUILD_VQZ5_DONTWRITENAMES)) {
        f |= VQZBANK_BUILD_VQZ5_DONTWRITENAMES;
        if ((r = warn(s, index, VQZBANK_RESULT_NAMES_FORCED_OFF)) != VQZBANK_RESULT_OK)
            return r;
    }
    *flags = f;
    // The flags are handed out on success alone; an early return leaves the caller's value as it
    // was.
    return VQZBANK_RESULT_OK;
}

/// Takes one sub-sound from its cache file, or decodes, encodes and caches it, on a worker.
VQZBANK_RESULT encodeSubSound(BankSystem& s, const BankSubSoundRecord& record, int worker, int format,
                              BankEncoded* out)
{
    const VQZBANK_SUBSOUND_DESC& d = *record.desc;
    const int index = record.index;
    const BankCache& slot = record.cache;
    // A hit ends the job with a single done record and no decoding. The no-reuse flag skips the
    // load but not the store further down, so such a build still writes its cache files.
    if (!(s.initFlags & VQZBANK_INIT_NOCACHEREUSE) && slot.load(out)) {
        s.progress.post(index, worker, VQZBANK_STAGE_DONE);
        return VQZBANK_RESULT_OK;
    }
    s.progress.post(index, worker, VQZBANK_STAGE_DECODING);
    BankRawSound sound;
    std::string message;
    // The decoder holds its own lock for the whole call, so workers decode one after another, and
    // the parallel gain comes from analysis and encoding.
    VQZBANK_RESULT r = s.decoder.decode(d, &sound, &message, &s.cancel);
    // Cancellation is passed up without a failed record, here and in the later steps, because it
    // is no fault of the sub-sound.
    if (r == VQZBANK_RESULT_CANCELLED)
        return r;
    if (r != VQZBANK_RESULT_OK) {
        s.progress.post(index, worker, VQZBANK_STAGE_FAILED, r, message.c_str());
        return r;
    }
    s.progress.post(index, worker, VQZBANK_STAGE_ANALYSING);
    BankAnalysis analysis;
    // Works with the sub-sound's effective flags, not the build's. The rate it finds is given to
    // the encoder through the context, and the peak is kept for the output.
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
    // Taken from the cache key, where the override was already resolved, so the quality encoded
    // with is the one the key records.
    context.quality = slot.key.quality;
    context.buildFlags = out->flags;
    BankEncoder* encoder = nullptr;
    r = BankEncoder::create(format, context, &encoder);
    if (r == VQZBANK_RESULT_OK) {
        r = encoder->encode(sound, context, out);
        // The encoder is destroyed whether or not encoding succeeded. A failure to destroy it
        // counts just when encoding went well, so the first error is the one reported.
        VQZBANK_RESULT released = BankEncoder::destroy(encoder);
        if (r == VQZBANK_RESULT_OK)
            r = released;
    }
    if (r != VQZBANK_RESULT_OK) {
        if (r != VQZBANK_RESULT_CANCELLED)
            s.progress.post(index, worker, VQZBANK_STAGE_FAILED, r);
        return r;
    }
    // The prepared frames are encoded: they are let go before the cache file is written.
    std::vector<int16_t>().swap(sound.samples);
    // Markers and peak are set before the store, so that the output is complete when it goes to
    // the cache. The markers are moved, as the decoded sound is not used again.
    out->markers = std::move(sound.markers);
    out->peak = analysis.peak;
    // A cancelled job leaves no cache file behind to be reused.
    if (s.cancel.load(std::memory_order_acquire))
        return VQZBANK_RESULT_CANCELLED;
    std::string storeError;
    // A cache file that cannot be stored fails the job, even though the encoding itself succeeded.
    r = slot.store(*out, &storeError);
    if (r != VQZBANK_RESULT_OK) {
        s.progress.post(index, worker, VQZBANK_STAGE_FAILED, r, storeError.empty() ? nullptr : storeError.c_str());
        return r;
    }
    s.progress.post(index, worker, VQZBANK_STAGE_DONE);
    return VQZBANK_RESULT_OK;
}

// Checks and keys the sub-sounds on the calling thread, encodes them on workers, then writes the
// container from the results.
VQZBANK_RESULT build(BankSystem& s, const VQZBANK_SUBSOUND_DESC* descs, unsigned int count, int format,
                     unsigned int buildFlags, unsigned int quality, const char* key, const char* outputPath)
{
    if (!s.initialised.load(std::memory_order_acquire))
        return VQZBANK_RESULT_NOT_INITIALIZED;
    if (!descs || count == 0 || format < 0 || format > VQZBANK_FORMAT_ZADPCM || quality > 100)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    // A cancel asked for before this point is dropped; one that comes later stops this build.
    s.cancel.store(false, std::memory_order_release);
    s.memoryOutput.clear();
    s.memoryOutput.shrink_to_fit();

    // Both vectors get their full size here and must not grow afterwards: the jobs below keep
    // pointers to their elements.
    std::vector<BankEncoded> subs(count);
    std::vector<BankSubSoundRecord> records(count);
    VQZBANK_RESULT r = VQZBANK_RESULT_OK;
    // Counts how often a source hash has come up in this build. The same source listed twice gets
    // numbers 1 and 2 for its cache file name, so two workers need not share one file.
    std::map<uint32_t, int> occurrences;
    for (unsigned int i = 0; i < count; i++) {
        r = checkSubSound(s, descs[i], (int)i, format, buildFlags, &subs[i].flags);
        if (r != VQZBANK_RESULT_OK) {
            // Index -1 marks a record about the build as a whole, posted beside the one for the
            // sub-sound.
            s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r);
            return r;
        }
        subs[i].hasPaths = descs[i].sourcePaths != nullptr;
        if (subs[i].hasPaths)
            subs[i].name = subSoundNameOf(descs[i].sourcePaths, descs[i].sourceCount, 1024);
        records[i].desc = &descs[i];
        records[i].index = (int)i;
        BankCache& cache = records[i].cache;
        const uint32_t hash = sourceIdentityHash(descs[i]);
        cache.path = cacheFileName(s.cacheFolder, hash, ++occurrences[hash]);
        // The key gathers what the encoding depends on besides the source itself. An override of 0
        // means none: with a build quality of 80, override 0 gives 80 and override 40 gives 40.
        cache.key = { 0, format, subs[i].flags, descs[i].qualityOverride ? descs[i].qualityOverride : quality,
                      descs[i].targetRate, descs[i].optimisedRatePercent };
        r = sourceTimeStamp(descs[i], hash, &cache.key.stamp);
        if (r != VQZBANK_RESULT_OK) {
            s.progress.post((int)i, -1, VQZBANK_STAGE_FAILED, r, "A source file's time stamp cannot be read.");
            return r;
        }
    }

    std::vector<BankDispatchJob> jobs(count);
    for (unsigned int i = 0; i < count; i++) {
        jobs[i].record = &records[i];
        jobs[i].out = &subs[i];
    }
    // Returns once the jobs are over, with each outcome in its job's result. The lambda can
    // therefore capture locals by reference.
    s.dispatcher.run(jobs, s.workers, s.cancel, (s.initFlags & VQZBANK_INIT_CONTINUEONERROR) != 0,
                     [&](BankDispatchJob& job, int worker) {
                         return encodeSubSound(s, *job.record, worker, format, job.out);
                     });
    // A format with a metadata chunk of its own needs it in every sub-sound, from the encoder or the cache.
    const int needed = format == VQZBANK_FORMAT_VORBIS ? 3
        : format == VQZBANK_FORMAT_XMA                ? 0
        : format == VQZBANK_FORMAT_AT9_PS4 || format == VQZBANK_FORMAT_AT9_VITA ? 2
                                                                                : -1;
    // For formats without such a chunk the needed number is -1 and the loop does not run. Jobs
    // that already failed keep their own error.
    for (unsigned int i = 0; i < count && needed >= 0; i++)
        if (jobs[i].result == VQZBANK_RESULT_OK && subs[i].codecChunkNumber != needed) {
            jobs[i].result = VQZBANK_RESULT_CACHE_CHUNK_MISSING;
            s.progress.post((int)i, -1, VQZBANK_STAGE_FAILED, jobs[i].result);
        }

    VQZBANK_RESULT failure = VQZBANK_RESULT_OK;
    // Picks the first failure in sub-sound order, not in time, so the result does not depend on
    // how the workers were scheduled. Cancelled jobs are passed over; if nothing else went wrong,
    // the cancel check below answers for them.
    for (const BankDispatchJob& job : jobs)
        if (job.result != VQZBANK_RESULT_OK && job.result != VQZBANK_RESULT_CANCELLED) {
            failure = job.result;
            break;
        }
    if (failure != VQZBANK_RESULT_OK) {
        // With continue-on-error several sub-sounds may have failed, so a general code is returned
        // and the progress records hold the individual ones.
        VQZBANK_RESULT r = (s.initFlags & VQZBANK_INIT_CONTINUEONERROR) ? VQZBANK_RESULT_EARLIER_ERRORS : failure;
        s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r);
        return r;
    }
    if (s.cancel.load(std::memory_order_acquire))
        return VQZBANK_RESULT_CANCELLED;

    s.progress.post(-1, -1, VQZBANK_STAGE_WRITING);
    std::string message;
    if (outputPath) {
        // Written as it is laid out, from the sub-sounds' data: no copy of the container is held.
        BankDiskFile file(outputPath);
        r = s.writer.write(subs, format, key, s.cancel, file, &message);
        // The file is finished after a failed write too, and is told which it was. Its own result
        // counts just when the write succeeded.
        const VQZBANK_RESULT closed = file.finish(r == VQZBANK_RESULT_OK);
        if (r == VQZBANK_RESULT_OK)
            r = closed;
        // For a system file error the file's own reason is preferred; otherwise the writer's
        // message is posted, if it left one.
        if (r == VQZBANK_RESULT_OS_FILE_ERROR && !file.error().empty())
            s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r, file.error().c_str());
        else if (r != VQZBANK_RESULT_OK && !message.empty())
            s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r, message.c_str());
        if (r != VQZBANK_RESULT_OK)
            return r;
    } else {
        std::vector<uint8_t> bytes;
        // The container is laid out in a local buffer first, so a failed or cancelled write leaves
        // the shared memory output empty.
        r = s.writer.write(subs, format, key, s.cancel, &bytes, &message);
        if (r != VQZBANK_RESULT_OK) {
            if (!message.empty())
                s.progress.post(-1, -1, VQZBANK_STAGE_FAILED, r, message.c_str());
            return r;
        }
        r = BankMemoryFile(&s.memoryOutput).write(bytes);
        if (r != VQZBANK_RESULT_OK)
            return r;
    }
    if (s.initFlags & VQZBANK_INIT_WRITEHEADERFILE) {
        // A build to memory has no path to name the header after, so a fixed name is used.
        r = s.writer.writeHeaderFile(outputPath ? outputPath : "header", subs);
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
    // A second call changes nothing: the settings in use stay until the library is released.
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
    // The engine is started last, so a bad cache directory is refused before there is an engine to
    // release.
    r = s.decoder.init();
    if (r != VQZBANK_RESULT_OK)
        return r;
    s.cancel.store(false, std::memory_order_release);
    // Set after everything else, with release order: a thread that reads true with acquire also
    // sees the settings stored above. After a failure it stays false and Init may be called again.
    s.initialised.store(true, std::memory_order_release);
    return VQZBANK_RESULT_OK;
}

// Blocks until the build is over; the descriptions and their sources must stay valid until then,
// as the jobs point at them. Run one build at a time, because builds share the cancel flag and the
// memory output.
extern "C" VQZBANK_RESULT VQZBank_Build(const VQZBANK_SUBSOUND_DESC* subSounds, unsigned int count, int format,
                                        unsigned int buildFlags, unsigned int quality, const char* key,
                                        const char* outputPath)
{
    return VqzBank::build(bank(), subSounds, count, format, buildFlags, quality, key, outputPath);
}

extern "C" VQZBANK_RESULT VQZBank_BuildCancel(void)
{
    // Just raises the flag and returns without waiting. The build notices it between pieces and
    // steps of its work, so it may run on for a moment.
    bank().cancel.store(true, std::memory_order_release);
    return VQZBANK_RESULT_OK;
}

extern "C" VQZBANK_RESULT VQZBank_FetchNextProgressItem(const VQZBANK_PROGRESSITEM** item)
{
    VqzBank::BankSystem& s = bank();
    if (!item)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    *item = nullptr;
    // Success does not mean there is an item: before initialisation, or with progress off, the
    // result is OK and the item null.
    if (!s.initialised.load(std::memory_order_acquire) || !s.progress.enabled())
        return VQZBANK_RESULT_OK;
    return s.progress.fetch(item);
}

extern "C" VQZBANK_RESULT VQZBank_ReleaseProgressItem(const VQZBANK_PROGRESSITEM* item)
{
    VqzBank::BankSystem& s = bank();
    // Tested before the item, so with progress off even a null item is accepted.
    if (!s.initialised.load(std::memory_order_acquire) || !s.progress.enabled())
        return VQZBANK_RESULT_OK;
    if (!item)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    return s.progress.release(item);
}

extern "C" VQZBANK_RESULT VQZBank_Release(void)
{
    VqzBank::BankSystem& s = bank();
    // Releasing twice, or without a successful Init, does nothing and is no error.
    if (!s.initialised.load(std::memory_order_acquire))
        return VQZBANK_RESULT_OK;
    s.decoder.release();
    s.memoryOutput.clear();
    s.memoryOutput.shrink_to_fit();
    s.progress.clear();
    s.cancel.store(false, std::memory_order_release);
    // Cleared last, so that Init is refused until the old state is gone. No build may still be
    // running here, since its engine and output are taken away.
    s.initialised.store(false, std::memory_order_release);
    return VQZBANK_RESULT_OK;
}
