// Sample data of loaded banks: waveforms load into engine sounds in per-bank batches in file order through
// one bank file, report their states, stay idle within the budget, and are cancelled and unloaded cleanly.
#include "game_runtime_fixture.h"
#include "manager_bank_support.h"
#include "runtime_test_support.h"
#include "sample_bank_support.h"
#include "zevo.h"
#include "zevo_bank_sound.h"
#include "zevo_bankmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_file.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_resource_loader.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_sound.h"
#include "zevo_sound_loader.h"
#include "zevo_waveform_instance.h"
#include "temp_path.h"

#include <malloc.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;
using SampleBankTest::SampleBankSpec;
using SampleBankTest::sampleBankFile;

namespace {

/// A bank file served through custom callbacks that record every read position and can hold reads at or
/// beyond a position until released.
struct RecordingSource
{
    std::vector<uint8_t> bytes;
    std::mutex mutex;
    // Start position of each read, in the order the reads went through. The callback appends under
    // the mutex, since reads can come from a loader thread.
    std::vector<uint32_t> reads;
    std::atomic<int> opens { 0 };
    // A read that starts at or past this position waits. The initial value lies beyond the
    // positions the small test banks reach, so by default nothing is held.
    std::atomic<uint32_t> holdFrom { 0xFFFFFFFFu };
    // True while a read is spinning on holdFrom. A test waits for it to know that the loading side
    // stands inside a read, not merely on its way to one.
    std::atomic<bool> holding { false };

    // One per open, each with its own position, so two files open on the same source do not move
    // each other.
    struct Handle
    {
        RecordingSource* source;
        uint32_t at;
    };
    static ZEVO_RESULT open(const char*, unsigned int* size, void** handle, void* user)
    {
        RecordingSource* s = static_cast<RecordingSource*>(user);
        s->opens++;
        *size = (unsigned int)s->bytes.size();
        *handle = new Handle { s, 0 };
        return ZEVO_OK;
    }
    static ZEVO_RESULT close(void* handle, void*)
    {
        delete static_cast<Handle*>(handle);
        return ZEVO_OK;
    }
    // Copies what is left from the handle's position and reports a short read as end of file. With
    // 100 bytes left, a request for 128 gives 100 bytes and ZEVO_ERR_FILE_EOF, while a request for
    // exactly 100 gives ZEVO_OK.
    static ZEVO_RESULT read(void* handle, void* buffer, unsigned int size, unsigned int* got, void*)
    {
        Handle* h = static_cast<Handle*>(handle);
        RecordingSource* s = h->source;
        // Only the start of the read is compared, so a read that begins before holdFrom and runs
        // across it is not held.
        if (h->at >= s->holdFrom.load()) {
            s->holding = true;
            // The limit is loaded again on each turn, so raising holdFrom from another thread ends
            // the wait. Until that happens the thread that reads stays here, and so would anything
            // that waits for it.
            while (h->at >= s->holdFrom.load())
                sched_yield();
            s->holding = false;
        }
        {
            // Recorded after the hold, so a held read shows up in the list only once it has been
            // let go.
            std::lock_guard<std::mutex> lock(s->mutex);
            s->reads.push_back(h->at);
        }
        // A seek takes its position unchecked, so the position may lie past the end. The
        // comparison keeps the unsigned subtraction from wrapping and gives 0 bytes left instead.
        size_t left = s->bytes.size() > h->at ? s->bytes.size() - h->at : 0;
        *got = (unsigned int)std::min<size_t>(size, left);
        memcpy(buffer, s->bytes.data() + h->at, *got);
        h->at += *got;
        return *got < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
    static ZEVO_RESULT seek(void* handle, unsigned int pos, void*)
    {
        static_cast<Handle*>(handle)->at = pos;
        return ZEVO_OK;
    }
    // The returned source carries a pointer to this object as the callbacks' user data, so the
    // object has to stay in place for as long as the bank may open or read through it.
    BankSource source()
    {
        BankSource s;
        s.location = BankSource::Custom;
        s.custom = BankSourceCustomInfo { (int)sizeof(BankSourceCustomInfo), this, 0, open, close, read, seek };
        return s;
    }
};

// Runs each test against a live manager in the loader modes instantiated further down. Its helpers
// load a bank, take referenced waveform instances from it and drive updates until the sample
// loader has nothing left to do.
class SampleLoading : public BankTest::GameRuntime
{
protected:
    void TearDown() override
    {
        // The runtime stops before the blocks are freed, because memory-point banks use those
        // blocks in place and a loader could still be reading them.
        stop();
        for (void* block : mBlocks)
            free(block);
    }

    // Queues the bank and updates until its own load has settled. No waveform data is asked for
    // here; that begins with acquire.
    ShadowBank* loadBank(const BankSource& source)
    {
        ShadowBank* shadow = BankTest::queueBank(mManager, source, 7);
        EXPECT_NE(shadow, nullptr);
        EXPECT_TRUE(BankTest::settleBankLoads(mManager));
        EXPECT_EQ(shadow->mLoadResult, ZEVO_OK);
        return shadow;
    }
    BankSource memoryPoint(const std::vector<uint8_t>& bytes)
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the length is rounded
        // up: 100 bytes become (100 + 31) / 32 * 32 = 128. The bank is still told the true length.
        // The block stays in mBlocks until TearDown so that it outlives the bank.
        void* block = aligned_alloc(32, (bytes.size() + 31) / 32 * 32);
        memcpy(block, bytes.data(), bytes.size());
        mBlocks.push_back(block);
        BankSource s;
        s.location = BankSource::MemoryPoint;
        s.memory.buffer = block;
        s.memory.length = (int32_t)bytes.size();
        return s;
    }
    // Looks up the instance of a waveform id and takes a reference, which is what queues the load.
    // Each call needs one releaseReference in return. The cast holds only for waveforms that are
    // not streams; the stream test fetches its instance itself.
    SampleWaveformResourceInstance* acquire(uint32_t waveform)
    {
        WaveformResourceInstance* instance = nullptr;
        EXPECT_EQ(mManager->playbackSystem()->getWaveformResourceInstance(mManager->models().lookup(), guid(waveform),
                                                                          &instance),
                  ZEVO_OK);
        EXPECT_EQ(instance->addReference(), ZEVO_OK);
        return static_cast<SampleWaveformResourceInstance*>(instance);
    }
    // Looked up on each call, because several tests stop and start the runtime midway and a
    // pointer kept from before could be stale.
    ResourceLoader* loader() { return mManager->playbackSystem()->resourceLoader(); }
    /// Updates until no batch is queued or loading.
    void settle()
    {
        // The update drives the loader and the yield gives a load thread its turn. The bound turns
        // a load that never ends into a test failure instead of a hang.
        for (int i = 0; i < 100000 && loader()->batchesActive() > 0; i++) {
            ASSERT_EQ(mManager->update(), ZEVO_OK);
            sched_yield();
        }
        // A fatal assertion leaves only this helper, not the test that called it, so the caller's
        // own checks still run after a failure here.
        ASSERT_EQ(loader()->batchesActive(), 0);
    }
    static uint32_t stateOf(WaveformResourceInstance* instance)
    {
        uint32_t state = 0;
        EXPECT_EQ(instance->getLoadState(&state), ZEVO_OK);
        return state;
    }

    std::vector<void*> mBlocks;
};

// Loads the same bank bytes through a file, a copied block, a block used in place and custom
// callbacks, and expects the same sounds and memory figures from each. Only the memory mode bit
// differs between the kinds.
TEST_P(SampleLoading, EverySourceKindLoadsItsWaveformsIntoSounds)
{
    SampleBankSpec spec;
    const std::vector<uint8_t> bytes = sampleBankFile(spec);
    // mkstemp replaces the X's within the string it is given, so the path is kept in a writable
    // string and passed as a pointer to its first character.
    std::string pathText = zevoTempPath("zevo_samples_XXXXXX");
    char* path = &pathText[0];
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    ::close(fd);
    RecordingSource custom;
    custom.bytes = bytes;
    BankSource file;
    file.location = BankSource::File;
    file.file.path = path;
    BankSource copy;
    copy.location = BankSource::Memory;
    // Only the length is set here. The buffer is allocated inside the loop, just before its case
    // runs, since ownership passes to the bank.
    copy.memory.length = (int32_t)bytes.size();
    struct Case
    {
        const char* name;
        BankSource source;
    } cases[] = { { "file", file }, { "memory", copy }, { "memory point", memoryPoint(bytes) }, { "custom", custom.source() } };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.source.location == BankSource::Memory) {
            // A copied block belongs to the bank, which frees it.
            c.source.memory.buffer = gGlobals->mMemPool->allocAligned(bytes.size(), 32, ZEVO_SRC, __LINE__, 0, false);
            memcpy(c.source.memory.buffer, bytes.data(), bytes.size());
        }
        ShadowBank* shadow = loadBank(c.source);
        std::vector<SampleWaveformResourceInstance*> instances;
        for (int w = 0; w < spec.waveforms; w++) {
            instances.push_back(acquire(100 + w));
            // Loading is reported from the first reference on, although no update has run yet and
            // the data is at most queued.
            EXPECT_EQ(stateOf(instances.back()), (uint32_t)WaveformInstanceState_Loading);
        }
        settle();
        for (SampleWaveformResourceInstance* instance : instances) {
            EXPECT_EQ(stateOf(instance), (uint32_t)WaveformInstanceState_Loaded);
            ASSERT_NE(instance->sound(), nullptr);
            int subsounds = 0;
            ASSERT_EQ(instance->sound()->getNumSubSounds(&subsounds), ZEVO_OK);
            EXPECT_EQ(subsounds, 1) << "the container shows only the waveform's own sub-sound";
            Sound* sound = nullptr;
            ASSERT_EQ(instance->sound()->getSubSound(0, &sound), ZEVO_OK);
            unsigned int length = 0, mode = 0;
            EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_OK);
            // Two bytes per frame. With the default spec a waveform comes to 9600 bytes, and the
            // three together to 28800 in the memory check below.
            EXPECT_EQ(length, spec.frames * 2);
            EXPECT_EQ(sound->getMode(&mode), ZEVO_OK);
            // The engine keeps PCM as a plain sample; the bank bits show: no tag scan, and a memory block
            // that a compressed sample reads in place.
            EXPECT_NE(mode & SOUND_MODE_NO_TAG_SCAN, 0u) << std::hex << mode;
            EXPECT_EQ((mode & ZEVO_OPENMEMORY_POINT) != 0, c.source.location == BankSource::Memory
                                                               || c.source.location == BankSource::MemoryPoint)
                << std::hex << mode;
        }
        EXPECT_EQ(loader()->memoryUsed(), (int)(3 * spec.frames * 2));
        for (SampleWaveformResourceInstance* instance : instances)
            EXPECT_EQ(instance->releaseReference(0), ZEVO_OK);
        EXPECT_EQ(loader()->idleCount(), 3) << "unreferenced data within the budget stays loaded";
        // Each case has to unload its bank, as the next one brings the same bank and waveform ids
        // again.
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
        EXPECT_EQ(loader()->idleCount(), 0) << "the bank's idle data goes with it";
        EXPECT_EQ(loader()->memoryIdle(), 0);
        EXPECT_EQ(mManager->playbackSystem()->instanceCount(), 0);
    }
    unlink(path);
}

// The engine pool's header in front of each block it takes from the C runtime.
const size_t kPoolHeader = 8;

// The block at `block` once it is free, taken from the C runtime's free lists (null when it is not among the
// first few blocks of its size); the other blocks taken on the way go back in the order they came.
void* takeFreedBlock(void* block, size_t size)
{
    std::vector<void*> others;
    void* found = nullptr;
    // Blocks that are not the wanted one stay allocated during the search; freed at once, the same
    // block could come straight back from the next malloc. The search gives up after eight.
    for (int n = 0; n < 8 && !found; n++) {
        void* p = malloc(size);
        if (p == block)
            found = p;
        else
            others.push_back(p);
    }
    // Freed last to first, because the C runtime's small free lists hand out the latest freed
    // block first. If A and then B were taken, B goes back before A and the next allocations again
    // give A, then B. The decrement inside the condition lets the unsigned index reach 0 without
    // wrapping.
    for (size_t n = others.size(); n-- > 0;)
        free(others[n]);
    return found;
}

// A waveform whose data is loaded again (its bank's source moved, a reload) plays the sub-sound of its new sound,
// whether the new sound sits where the old one was freed or elsewhere; reloads in every order of the waveforms.
TEST_P(SampleLoading, AReloadedWaveformPlaysItsNewSound)
{
    SampleBankSpec spec;
    spec.waveforms = 3;
    const std::vector<uint8_t> bytes = sampleBankFile(spec);
    ShadowBank* shadow = loadBank(memoryPoint(bytes));
    std::vector<SampleWaveformResourceInstance*> instances;
    for (int w = 0; w < spec.waveforms; w++)
        instances.push_back(acquire(100 + w));
    settle();
    // The repeated entries reload one waveform two or three times in a row. With 5 orders of 3
    // steps over 20 rounds, 300 reloads are made.
    const int Orders[][3] = { { 0, 1, 2 }, { 2, 1, 0 }, { 1, 0, 2 }, { 0, 0, 1 }, { 2, 2, 2 } };
    for (int round = 0; round < 20; round++) {
        for (const auto& order : Orders) {
            for (int w : order) {
                SampleWaveformResourceInstance* instance = instances[size_t(w)];
                Sound* played = nullptr;
                // Asked for before every reload, so the instance has handed out a sub-sound of the
                // old data each time. If it kept that pointer across the reload, the comparison on
                // the next visit would show it.
                ASSERT_EQ(instance->playableSound(&played), ZEVO_OK);
                Sound* current = nullptr;
                ASSERT_NE(instance->sound(), nullptr);
                ASSERT_EQ(instance->sound()->getSubSound(0, &current), ZEVO_OK);
                ASSERT_EQ(played, current) << "waveform " << w << ", round " << round
                                           << ": the sub-sound played is not the loaded sound's";
                // Every other round the block of the freed sub-sound is held while the data loads again, so
                // that the new sound takes the freed sound's place and its sub-sound another.
                void* held = nullptr;
                if (round % 2 == 1) {
                    // Steps back over the pool header to the pointer malloc returned, which
                    // malloc_usable_size requires. Both block and size have to be taken before the
                    // unload, while the sub-sound still exists.
                    void* block = reinterpret_cast<char*>(Zevo::SoundI::resolve(current)) - kPoolHeader;
                    const size_t size = malloc_usable_size(block);
                    // Unload and load are called separately here, where the even rounds use a
                    // single reload, so that the freed block can be taken between the two.
                    ASSERT_EQ(loader()->unloadResource(instance), ZEVO_OK);
                    held = takeFreedBlock(block, size);
                    ASSERT_EQ(loader()->load(instance), ZEVO_OK);
                } else {
                    ASSERT_EQ(loader()->reloadResource(instance), ZEVO_OK);
                }
                settle();
                // Freed only after the load has settled; earlier, the new sub-sound could land in
                // this very block. In even rounds, or when the block was not found, the pointer is
                // null and free does nothing.
                free(held);
            }
        }
    }
    for (SampleWaveformResourceInstance* instance : instances)
        EXPECT_EQ(instance->releaseReference(0), ZEVO_OK);
    EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
}

// Requests waveforms out of file order and checks from the recorded positions that they are loaded
// in one pass over the file.
TEST_P(SampleLoading, ABatchLoadsInFileOrderThroughOneOpenFile)
{
    SampleBankSpec spec;
    spec.waveforms = 5;
    uint32_t dataStart = 0, subsoundBytes = 0;
    RecordingSource custom;
    custom.bytes = sampleBankFile(spec, &dataStart, &subsoundBytes);
    loadBank(custom.source());
    // The bank's own load opens the source and reads from it too, so the opens are counted from
    // here and the reads gathered so far are dropped.
    const int opensAfterBankRead = custom.opens;
    custom.reads.clear();
    std::vector<SampleWaveformResourceInstance*> instances;
    // No update runs between these requests, so all five can be collected into a single batch.
    // Their scrambled order makes the forward-only check below mean something.
    for (int w : { 3, 0, 4, 1, 2 })
        instances.push_back(acquire(100 + w));
    settle();
    EXPECT_EQ(custom.opens - opensAfterBankRead, 1) << "one bank file per batch";
    EXPECT_EQ(loader()->batchesLoaded(), 1);
    // Reads of sub-sound data (past the container's header) move forward only.
    uint32_t last = 0;
    int dataReads = 0;
    for (uint32_t at : custom.reads) {
        if (at < dataStart)
            continue;
        // Equal positions are allowed, as a read may start again where the last one did; only
        // going back is an error. Reads before dataStart are left out, since the header may be
        // visited again for each waveform.
        EXPECT_GE(at, last);
        last = at;
        dataReads++;
    }
    // Keeps the order check from passing on an empty list: each waveform needs at least one read
    // of its data.
    EXPECT_GE(dataReads, spec.waveforms);
    for (SampleWaveformResourceInstance* instance : instances) {
        EXPECT_EQ(stateOf(instance), (uint32_t)WaveformInstanceState_Loaded);
        EXPECT_EQ(instance->releaseReference(0), ZEVO_OK);
    }
}

TEST_P(SampleLoading, AWaveformMissingFromItsBankIsAnErrorWithoutABatch)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    SampleBankSpec spec;
    spec.missing = { 1 };
    loadBank(memoryPoint(sampleBankFile(spec)));
    // Taking the reference still succeeds for a waveform the bank lacks. The failure shows in the
    // load state at once, with no update needed, and the reference must be released as usual.
    SampleWaveformResourceInstance* missing = acquire(101);
    EXPECT_EQ(missing->mInfo.loadState(), ResourceLoadingInfo::LoadState_Error);
    EXPECT_EQ(stateOf(missing), (uint32_t)WaveformInstanceState_Error);
    EXPECT_EQ(loader()->batchesActive(), 0);
    EXPECT_TRUE(log.contains("Failed to load waveform {"));
    EXPECT_TRUE(log.contains("} (not in bank)"));
    EXPECT_EQ(missing->releaseReference(0), ZEVO_OK);
}

// With no update between taking and releasing the reference, the request is still queued, so the
// release has nothing loaded to keep and the instance goes away instead of becoming idle.
TEST_P(SampleLoading, ReleasingBeforeTheLoadCancelsIt)
{
    loadBank(memoryPoint(sampleBankFile(SampleBankSpec())));
    SampleWaveformResourceInstance* a = acquire(100);
    EXPECT_EQ(a->mInfo.loadState(), ResourceLoadingInfo::LoadState_LoadQueued);
    EXPECT_EQ(a->releaseReference(0), ZEVO_OK);
    EXPECT_EQ(mManager->playbackSystem()->instanceCount(), 0) << "a resource without data is deleted";
    settle();
    EXPECT_EQ(loader()->memoryUsed(), 0);
    EXPECT_EQ(loader()->idleCount(), 0);
}

/// Only the sample load thread can be caught inside a batch: without it a batch loads within one update.
class ThreadedSampleLoading : public SampleLoading
{
};

TEST_P(ThreadedSampleLoading, CancellingWhileBatchedAndWhileLoading)
{
    SampleBankSpec spec;
    uint32_t dataStart = 0, subsoundBytes = 0;
    RecordingSource custom;
    custom.bytes = sampleBankFile(spec, &dataStart, &subsoundBytes);
    // The bank is loaded before the hold is set. Were it the other way round, a read by the bank
    // load itself at or past dataStart would wait with nobody to let it go.
    loadBank(custom.source());
    // Hold the first sub-sound's data reads: waveform 100 stays loading, 101 waits batched behind it.
    custom.holdFrom = dataStart;
    SampleWaveformResourceInstance* first = acquire(100);
    SampleWaveformResourceInstance* second = acquire(101);
    ASSERT_EQ(mManager->update(), ZEVO_OK);
    // Once a read is held, the load thread is known to be inside the first waveform, so the two
    // states checked next cannot change under the test.
    while (!custom.holding)
        sched_yield();
    EXPECT_EQ(first->mInfo.loadState(), ResourceLoadingInfo::LoadState_Loading);
    EXPECT_EQ(second->mInfo.loadState(), ResourceLoadingInfo::LoadState_LoadQueuedBatched);
    EXPECT_EQ(second->releaseReference(0), ZEVO_OK) << "its slot is emptied, the loading side skips it";
    // Released on a thread of its own, because cancelling a waveform in mid-load may have to wait
    // for the loading side, and that side is stuck until this thread lifts the hold.
    std::thread cancel([first] { EXPECT_EQ(first->releaseReference(0), ZEVO_OK); });
    // The hold is lifted only after the cancelled state has been seen; otherwise the load could
    // finish first and the release would meet loaded data instead.
    while (first->mInfo.loadState() != ResourceLoadingInfo::LoadState_LoadingCancelled)
        sched_yield();
    custom.holdFrom = 0xFFFFFFFFu;
    cancel.join();
    settle();
    EXPECT_EQ(mManager->playbackSystem()->instanceCount(), 0);
    EXPECT_EQ(loader()->memoryUsed(), 0);
    EXPECT_EQ(loader()->idleCount(), 0);
}

// The budget applies to idle bytes only. Releasing a leaves 9600 idle, which fits in 10000;
// releasing b makes 19200, so a is trimmed; releasing c leaves nothing in use, so b and c both
// stay although they exceed the budget.
TEST_P(SampleLoading, IdleDataIsReusedAndTrimmedOldestFirst)
{
    // Each waveform holds 9600 bytes; a budget of 10000 keeps one idle while others are in use.
    stop();
    start(10000);
    loadBank(memoryPoint(sampleBankFile(SampleBankSpec())));
    SampleWaveformResourceInstance* a = acquire(100);
    SampleWaveformResourceInstance* b = acquire(101);
    SampleWaveformResourceInstance* c = acquire(102);
    settle();
    // Compared again at the end, to show that taking the idle waveform back did not cost another
    // batch.
    const int batches = loader()->batchesLoaded();
    EXPECT_EQ(a->releaseReference(0), ZEVO_OK);
    EXPECT_EQ(loader()->idleCount(), 1);
    EXPECT_EQ(b->releaseReference(0), ZEVO_OK);
    EXPECT_EQ(loader()->idleCount(), 1) << "the oldest idle data is trimmed back to the budget";
    EXPECT_EQ(loader()->memoryIdle(), 9600);
    EXPECT_EQ(c->releaseReference(0), ZEVO_OK);
    EXPECT_EQ(loader()->idleCount(), 2) << "with nothing in use the idle data may exceed the budget";
    SampleWaveformResourceInstance* again = acquire(101);
    EXPECT_EQ(again, b) << "the idle instance is taken back";
    EXPECT_EQ(stateOf(again), (uint32_t)WaveformInstanceState_Loaded) << "without a new load";
    settle();
    EXPECT_EQ(loader()->batchesLoaded(), batches);
    EXPECT_EQ(loader()->memoryUsed(), 9600);
    EXPECT_EQ(again->releaseReference(0), ZEVO_OK);
}

// Data leaves its bank's idle list whichever way it stops being idle (taken back into use, trimmed to the
// budget), so that the bank's unload frees exactly the data still idle and leaves what is held.
TEST_P(SampleLoading, ABanksUnloadFreesExactlyItsDataStillIdle)
{
    struct Case
    {
        const char* name;
        int budget;
        bool takeBack;
        int idle;
    } cases[] = {
        { "every waveform idle", 100000, false, 3 },
        { "one taken back into use", 100000, true, 2 },
        // 9600 bytes each: the oldest is trimmed while another is still in use.
        { "one trimmed to the budget", 10000, false, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        start(c.budget);
        ShadowBank* shadow = loadBank(memoryPoint(sampleBankFile(SampleBankSpec())));
        // Braced initialisers are evaluated left to right, so the ids are taken in rising order.
        // The loop below releases them in the same order, which makes 100 the oldest idle one.
        SampleWaveformResourceInstance* held[] = { acquire(100), acquire(101), acquire(102) };
        settle();
        for (SampleWaveformResourceInstance* instance : held)
            ASSERT_EQ(instance->releaseReference(0), ZEVO_OK);
        // Waveform 101 was released second of three, so this takes an entry out of the middle of
        // the idle data and not from either end.
        SampleWaveformResourceInstance* back = c.takeBack ? acquire(101) : nullptr;
        EXPECT_EQ(back, c.takeBack ? held[1] : nullptr) << "the idle instance is taken back";
        EXPECT_EQ(loader()->idleCount(), c.idle);
        ASSERT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
        EXPECT_EQ(loader()->idleCount(), 0);
        EXPECT_EQ(loader()->memoryIdle(), 0);
        ASSERT_EQ(mManager->playbackSystem()->instanceCount(), back ? 1 : 0) << "held data outlives its bank";
        if (back) {
            // With its bank gone the data has nothing to stay idle for: the last release deletes
            // the instance, as the two checks after it show.
            EXPECT_EQ(back->releaseReference(0), ZEVO_OK);
        }
        EXPECT_EQ(mManager->playbackSystem()->instanceCount(), 0);
        EXPECT_EQ(loader()->memoryUsed(), 0);
    }
}

// With a budget of 0 the allowance for idle data while nothing is in use does not apply either:
// releasing b, the last one held, unloads it at once just like a.
TEST_P(SampleLoading, WithoutIdleBudgetReleasedDataIsUnloadedAtOnce)
{
    stop();
    start(0);
    loadBank(memoryPoint(sampleBankFile(SampleBankSpec())));
    SampleWaveformResourceInstance* a = acquire(100);
    SampleWaveformResourceInstance* b = acquire(101);
    settle();
    EXPECT_EQ(a->releaseReference(0), ZEVO_OK);
    EXPECT_EQ(loader()->idleCount(), 0);
    EXPECT_EQ(loader()->memoryUsed(), 9600);
    EXPECT_EQ(b->releaseReference(0), ZEVO_OK);
    EXPECT_EQ(loader()->idleCount(), 0);
    EXPECT_EQ(loader()->memoryUsed(), 0);
    EXPECT_EQ(mManager->playbackSystem()->instanceCount(), 0);
}

TEST_P(SampleLoading, AStreamOpensASoundPerPlay)
{
    SampleBankSpec spec;
    spec.loadingMode = WaveformLoadingMode_Stream;
    loadBank(memoryPoint(sampleBankFile(spec)));
    WaveformResourceInstance* instance = nullptr;
    ASSERT_EQ(mManager->playbackSystem()->getWaveformResourceInstance(mManager->models().lookup(), guid(100), &instance),
              ZEVO_OK);
    ASSERT_TRUE(instance->isStream());
    StreamWaveformResourceInstance* stream = static_cast<StreamWaveformResourceInstance*>(instance);
    Sound* one = nullptr;
    Sound* two = nullptr;
    ASSERT_EQ(stream->createStreamSound(&one), ZEVO_OK);
    ASSERT_EQ(stream->createStreamSound(&two), ZEVO_OK);
    EXPECT_NE(one, two);
    EXPECT_EQ(stream->streamCount(), 2);
    EXPECT_EQ(stream->releaseStreamSound(one), ZEVO_OK);
    EXPECT_EQ(stream->releaseStreamSound(two), ZEVO_OK);
    // The second release of the same sound is refused, since the instance no longer counts it
    // among its open streams.
    EXPECT_EQ(stream->releaseStreamSound(two), ZEVO_ERR_INVALID_PARAM);
    // A released stream may still be opening, so the sound loader puts its release off and
    // finishes it during later updates; the loop runs those up to a bound.
    for (int i = 0; i < 100000 && mManager->playbackSystem()->soundLoader()->deferredCount() > 0; i++) {
        ASSERT_EQ(mManager->update(), ZEVO_OK);
        sched_yield();
    }
    EXPECT_EQ(mManager->playbackSystem()->soundLoader()->deferredCount(), 0) << "opened streams are released later";
}

ZEVO_INSTANTIATE_LOADER_MODES(SampleLoading);

// A suite of its own needs its own instantiation, and it lists only the threaded mode: the cancel
// test would wait forever for a held read if loading ran within its own update call.
INSTANTIATE_TEST_SUITE_P(Loaders, ThreadedSampleLoading, ::testing::Values(BankTest::LoaderMode { "Threaded", 0 }),
                         BankTest::loaderModeName);

class SoundModes : public RuntimeTest::ModelsFixture
{
};

// Checks the exact mode bits per row. Compared with the first row, load flag 2 turns 0x200 into
// 0x100, and clearing export flag 2 adds 0x8000000. Non-blocking adds 0x10000, and only the bank
// stream carries 0x2000, for the reason given at the loose stream.
TEST_F(SoundModes, TheModeBitsFollowLoadingModeBankAndFlags)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    RuntimeBankModel bank(nullptr);
    BankWaveformResourceModel inBank;
    inBank.mSource = WaveformSource { &bank, 0, 0 };
    LooseWaveformResourceModel loose;
    struct Case
    {
        const char* name;
        WaveformResourceModel* model;
        uint32_t loadingMode;
        uint32_t exportFlags;
        unsigned int loadFlags;
        bool nonBlocking;
        unsigned int mode;
    } cases[] = {
        { "bank, compressed, names", &inBank, 0, 2, 0, false, 0x200u | 0x2000002u },
        { "bank, decompressed", &inBank, 1, 2, 0, false, 0x100u | 0x2000002u },
        { "bank, stream, non-blocking", &inBank, 2, 2, 0, true, 0x2080u | 0x10000u | 0x2000002u },
        { "bank loaded to decompress", &inBank, 0, 2, 2, false, 0x100u | 0x2000002u },
        { "bank without names", &inBank, 0, 0, 0, false, 0x200u | 0x2000002u | 0x8000000u },
        { "loose, compressed", &loose, 0, 0, 0, false, 0x200u | 0x200C002u },
        // A loose stream is filled as it opens: opened only, it would play silence.
        { "loose, stream", &loose, 2, 0, 0, true, 0x80u | 0x10000u | 0x200C002u },
        { "undefined mode has no base bits", &loose, 3, 0, 0, false, 0x200C002u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.model->mLoadingMode = c.loadingMode;
        // All rows share one bank object, so its flags are set anew each time and nothing carries
        // over from the row before.
        bank.mExportFlags = c.exportFlags;
        bank.mLoadFlags = c.loadFlags;
        unsigned int mode = 0;
        EXPECT_EQ(SoundLoader::modeFor(c.model, c.nonBlocking, &mode), ZEVO_OK);
        EXPECT_EQ(mode, c.mode) << std::hex << mode;
    }
    // The undefined loading mode is reported through the log only; the call still returns ZEVO_OK
    // with the remaining bits.
    EXPECT_TRUE(log.contains("assertion: 'false' failed"));
    inBank.mSource.mBank = nullptr;
    unsigned int mode = 0;
    EXPECT_EQ(SoundLoader::modeFor(&inBank, false, &mode), ZEVO_OK) << "without a bank it is a loose waveform";
}

TEST(SharedBankFile, ReadsThatFollowOnDoNotSeek)
{
    std::vector<uint8_t> data(4096);
    // Each byte holds its position modulo 256, so below 256 the first byte of a read tells where
    // it was taken from.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)i;
    MemoryFile file;
    file.init(nullptr, 0, 0);
    ASSERT_EQ(file.open((const char*)data.data(), (int)data.size(), 0, nullptr), ZEVO_OK);
    void* handle = nullptr;
    unsigned int size = 0;
    ASSERT_EQ(sharedFileOpen("", &size, &handle, &file), ZEVO_OK);
    EXPECT_EQ(size, 4096u);
    uint8_t buffer[64];
    unsigned int got = 0;
    // The counter is shared by all handles, so the test compares differences from this value and
    // not totals.
    const unsigned long long before = sharedFileSeekCount();
    ASSERT_EQ(sharedFileSeek(handle, 100, nullptr), ZEVO_OK);
    ASSERT_EQ(sharedFileRead(handle, buffer, 64, &got, nullptr), ZEVO_OK);
    EXPECT_EQ(buffer[0], 100);
    EXPECT_EQ(sharedFileSeekCount() - before, 1u) << "the first read goes to its place";
    ASSERT_EQ(sharedFileRead(handle, buffer, 64, &got, nullptr), ZEVO_OK);
    // The two reads of 64 bytes from 100 end at 100 + 64 + 64 = 228, so this seek asks for the
    // place the file is already at and the count stays at 1. The later seek to 10 goes back and
    // does count.
    ASSERT_EQ(sharedFileSeek(handle, 228, nullptr), ZEVO_OK);
    ASSERT_EQ(sharedFileRead(handle, buffer, 64, &got, nullptr), ZEVO_OK);
    EXPECT_EQ(buffer[0], 228);
    EXPECT_EQ(sharedFileSeekCount() - before, 1u) << "a following read and a seek to where it is cost nothing";
    ASSERT_EQ(sharedFileSeek(handle, 10, nullptr), ZEVO_OK);
    ASSERT_EQ(sharedFileRead(handle, buffer, 4, &got, nullptr), ZEVO_OK);
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(sharedFileSeekCount() - before, 2u);
    EXPECT_EQ(sharedFileClose(handle, nullptr), ZEVO_OK);
    file.close();
}

} // namespace

namespace {

// Follows sample data at the level of events: requested through each event, reported as loading
// and then loaded, and given back by the bank's unload without the test releasing any waveform
// instance.
TEST_P(SampleLoading, EventsReportLoadingThenLoadedAndTheBankUnloadGivesTheirDataBack)
{
    SampleBankSpec spec;
    spec.events = true;
    ShadowBank* shadow = loadBank(memoryPoint(sampleBankFile(spec)));
    RuntimeBankModel* bank = shadow->mBank;
    std::vector<EventModel*> events;
    for (int w = 0; w < spec.waveforms; w++) {
        // Event ids in the test bank start at 2000 and are 4 apart, so the third waveform's event
        // is 2008.
        EventModel* event = mManager->models().repository<EventModel>().find(guid(2000 + 4 * w), true);
        ASSERT_NE(event, nullptr);
        ASSERT_EQ(event->mAPIData.shadowLoadSampleData(), ZEVO_OK);
        ASSERT_EQ(event->mAPIData.loadSampleDataFromBank(mManager->playbackSystem(), mManager->models().lookup()),
                  ZEVO_OK);
        events.push_back(event);
    }
    // The events are loaded directly here and not through the bank, so the bank's own load count
    // is set by hand to match.
    shadow->mSampleLoadCountMain = 1;
    for (EventModel* event : events) {
        uint32_t state = 0;
        ASSERT_EQ(event->mAPIData.getSampleLoadingState(&state), ZEVO_OK);
        EXPECT_EQ(state, (uint32_t)SampleLoadingState_Loading);
    }
    settle();
    for (EventModel* event : events) {
        uint32_t state = 0;
        ASSERT_EQ(event->mAPIData.getSampleLoadingState(&state), ZEVO_OK);
        EXPECT_EQ(state, (uint32_t)SampleLoadingState_Loaded);
    }
    EXPECT_EQ(loader()->memoryUsed(), spec.waveforms * (int)spec.frames * 2);
    // Takes back only the shadow side of each event's request. The data obtained by
    // loadSampleDataFromBank is left for the bank's unload to release, which is what the checks
    // after it are about.
    for (EventModel* event : events)
        ASSERT_EQ(event->mAPIData.shadowUnloadSampleData(), ZEVO_OK);
    EXPECT_EQ(mManager->unloadBank(bank), ZEVO_OK);
    EXPECT_EQ(loader()->memoryUsed(), 0) << "the sample data went before the models";
    EXPECT_EQ(loader()->idleCount(), 0);
    EXPECT_EQ(mManager->playbackSystem()->instanceCount(), 0);
}

} // namespace
