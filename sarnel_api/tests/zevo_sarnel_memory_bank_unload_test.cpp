// A bank loaded from memory (copied or read in place) unloaded while its events play, at the start of their
// sounds, half-way, just before the loop point and during a stop's release: once the unload returns no engine
// sound reads the bank's memory any more, neither the sounds of its own waveforms nor those of a waveform that
// another loaded bank still lists and that the runtime kept idle. The bank is then loaded again into fresh
// memory and its events played, which under the sanitizers would show any read of the memory freed before.
#include "public_event_fixture.h"
#include "runtime_test_support.h"
#include "sample_bank_support.h"
#include "zevo.h"
#include "zevo_bankmodel.h"
#include "zevo_globals.h"
#include "zevo_modulatormodel.h"
#include "zevo_os_misc.h"
#include "zevo_shadow_bank.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using PublicApiTest::handleOf;
using PublicApiTest::managerOf;
using RuntimeTest::guid;

namespace {

const uint32_t Frames = 24000;
const double WaitSeconds = 30.0;

enum class UnloadAt { Start, Mid, LoopPoint, StopRelease };

const char* name(UnloadAt at)
{
    switch (at) {
    case UnloadAt::Start: return "start";
    case UnloadAt::Mid: return "mid";
    case UnloadAt::LoopPoint: return "loop point";
    case UnloadAt::StopRelease: return "stop release";
    }
    return "?";
}

/// Bytes of a bank held where the game put them: 32-byte aligned, as a bank read in place must be.
struct AlignedBytes
{
    explicit AlignedBytes(const std::vector<uint8_t>& bytes) : size(bytes.size())
    {
        data = static_cast<uint8_t*>(std::aligned_alloc(32, (size + 31) / 32 * 32));
        std::memcpy(data, bytes.data(), size);
    }
    ~AlignedBytes() { std::free(data); }
    AlignedBytes(const AlignedBytes&) = delete;
    AlignedBytes& operator=(const AlignedBytes&) = delete;
    uint8_t* data;
    size_t size;
};

/// Every playing channel under `group`.
void playingChannels(ChannelGroup* group, std::vector<Channel*>* out)
{
    int channels = 0, groups = 0;
    group->getNumChannels(&channels);
    group->getNumGroups(&groups);
    for (int i = 0; i < channels; i++) {
        Channel* channel = nullptr;
        bool playing = false;
        if (group->getChannel(i, &channel) == ZEVO_OK && channel->isPlaying(&playing) == ZEVO_OK && playing)
            out->push_back(channel);
    }
    for (int i = 0; i < groups; i++) {
        ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == ZEVO_OK)
            playingChannels(child, out);
    }
}

/// The engine sounds (sub-sounds included) whose data lies in [begin, begin + size).
int soundsReading(Zevo::System* engine, const void* begin, size_t size)
{
    SystemI* system = nullptr;
    AutoUpdateLock lock;
    EXPECT_EQ(SystemI::validate(engine, &system, &lock), ZEVO_OK);
    const uintptr_t from = (uintptr_t)begin, to = from + size;
    auto reads = [&](const SoundI* s) {
        const uintptr_t at = (uintptr_t)s->mData;
        return s->mData && at >= from && at < to;
    };
    int count = 0;
    Globals* g = gGlobals;
    if (g->mSoundCrit)
        ZEVO_OS_CriticalSection_Enter(g->mSoundCrit);
    for (LinkedListNode* n = system->mSoundHead.getNext(); n != &system->mSoundHead; n = n->getNext()) {
        const SoundI* sound = static_cast<const SoundI*>(n->getData());
        count += reads(sound) ? 1 : 0;
        for (int i = 0; sound->mSubSound && i < sound->mNumSubSounds; i++)
            if (sound->mSubSound[i] && sound->mSubSound[i] != sound)
                count += reads(sound->mSubSound[i]) ? 1 : 0;
    }
    if (g->mSoundCrit)
        ZEVO_OS_CriticalSection_Leave(g->mSoundCrit);
    return count;
}

struct Case
{
    int mode; // ZEVO_SARNEL_LOAD_MEMORY or ZEVO_SARNEL_LOAD_MEMORY_POINT
    bool loaderThreads;
    bool synchronous;
    UnloadAt at;
    std::string describe() const
    {
        return std::string(mode == ZEVO_SARNEL_LOAD_MEMORY ? "copied" : "in place") + ", "
            + (loaderThreads ? "loader threads" : "no loader threads") + ", "
            + (synchronous ? "synchronous" : "threaded") + " update, unloaded at " + name(at);
    }
};

class MemoryBankUnload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The played bank: two waveforms, each with its event. Its instruments play on (the loop case) or
        // release over half a second once stopped (the stop case).
        SampleBankTest::SampleBankSpec played;
        played.waveforms = 2;
        played.frames = Frames;
        played.events = true;
        played.modulatorKind = 0;
        mPlayed = SampleBankTest::sampleBankFile(played);
        // Another bank that lists the first waveform too (and nothing else of the played bank's), so that the
        // waveform outlives the played bank and its data is read from this one after.
        SampleBankTest::SampleBankSpec keeper;
        keeper.bankId = 1001;
        keeper.waveforms = 1;
        keeper.frames = Frames;
        mKeeper = SampleBankTest::sampleBankFile(keeper);
    }

    void start(const Case& c)
    {
        unsigned int flags = c.synchronous ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : 0u;
        if (!c.loaderThreads)
            flags |= ZEVO_SARNEL_INIT_NO_LOADER_THREADS;
        mSystem = PublicApiTest::startSystem(false, flags);
        ASSERT_NE(mSystem, nullptr);
        ASSERT_EQ(mSystem->getLowLevelSystem(&mEngine), ZEVO_OK);
    }

    Sarnel::Bank* load(const Case& c, const std::vector<uint8_t>& bytes, AlignedBytes** kept)
    {
        *kept = new AlignedBytes(bytes);
        Sarnel::Bank* bank = nullptr;
        EXPECT_EQ(mSystem->loadBankMemory((const char*)(*kept)->data, (int)(*kept)->size, c.mode, 0, &bank), ZEVO_OK);
        return bank;
    }

    /// The memory the runtime reads the bank from: the caller's in place, the runtime's own copy otherwise.
    void bankMemory(Sarnel::Bank* bank, const void** begin, size_t* size)
    {
        ShadowBank* shadow = nullptr;
        ASSERT_EQ(WeakHandleSystem::lookupAs(handleOf(bank), &shadow), ZEVO_OK);
        ASSERT_NE(shadow->mBank, nullptr);
        *begin = shadow->mBank->mBankSource.memory.buffer;
        *size = (size_t)shadow->mBank->mBankSource.memory.length;
    }

    /// Loop and release set on the played bank's models before any of their instances exists.
    void shapeEvents(const Case& c)
    {
        ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
        ObjectLookup* lookup = managerOf(mSystem)->models().lookup();
        for (uint32_t w = 0; w < 2; w++) {
            const uint32_t e = 2000 + 4 * w;
            auto* envelope = static_cast<ADSRModulatorModel*>(lookup->get<ModulatorModel>(SampleBankTest::modulatorId((int)w)));
            ASSERT_NE(envelope, nullptr);
            envelope->mReleaseTime = 0.5f;
            if (c.at != UnloadAt::LoopPoint)
                continue;
            InstrumentModel* instrument = lookup->get<InstrumentModel>(guid(e + 2));
            TimelineModel* timeline = lookup->get<TimelineModel>(guid(e + 1));
            ASSERT_TRUE(instrument && timeline && timeline->mTimeLockedInstruments.count() == 1);
            instrument->mLoopCount = -1;
            timeline->mTimeLockedInstruments[0].length = Frames * 8;
        }
    }

    std::vector<Sarnel::EventInstance*> startEvents()
    {
        std::vector<Sarnel::EventInstance*> started;
        for (uint32_t w = 0; w < 2; w++) {
            Sarnel::EventDescription* description = nullptr;
            const ZEVO_GUID id = guid(2000 + 4 * w);
            EXPECT_EQ(mSystem->getEventByID(&id, &description), ZEVO_OK);
            Sarnel::EventInstance* instance = nullptr;
            if (description && description->createInstance(&instance) == ZEVO_OK && instance->start() == ZEVO_OK)
                started.push_back(instance);
        }
        EXPECT_EQ(started.size(), 2u);
        return started;
    }

    /// Updates until `done` holds for the playing channels (at least `least` of them), within the wall bound.
    template <typename Done> bool updateUntil(size_t least, Done done)
    {
        ChannelGroup* master = nullptr;
        EXPECT_EQ(mEngine->getMasterChannelGroup(&master), ZEVO_OK);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitSeconds);
        do {
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            std::vector<Channel*> channels;
            playingChannels(master, &channels);
            if (channels.size() >= least && done(channels))
                return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    static bool allPast(const std::vector<Channel*>& channels, unsigned int frame)
    {
        for (Channel* channel : channels) {
            unsigned int position = 0;
            if (channel->getPosition(&position, ZEVO_TIMEUNIT_PCM) != ZEVO_OK || position < frame)
                return false;
        }
        return true;
    }

    void play(const Case& c);

    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
        mSystem = nullptr;
        for (AlignedBytes* bytes : mBytes)
            delete bytes;
        mBytes.clear();
    }

    std::vector<uint8_t> mPlayed, mKeeper;
    Sarnel::System* mSystem = nullptr;
    Zevo::System* mEngine = nullptr;
    std::vector<AlignedBytes*> mBytes;
};

void MemoryBankUnload::play(const Case& c)
{
    start(c);
    ASSERT_NE(mSystem, nullptr);
    AlignedBytes* played = nullptr;
    AlignedBytes* keeper = nullptr;
    Sarnel::Bank* bank = load(c, mPlayed, &played);
    mBytes.push_back(played);
    ASSERT_NE(bank, nullptr);
    Sarnel::Bank* other = load(c, mKeeper, &keeper);
    mBytes.push_back(keeper);
    ASSERT_NE(other, nullptr);
    shapeEvents(c);
    const void* memory = nullptr;
    size_t size = 0;
    bankMemory(bank, &memory, &size);

    std::vector<Sarnel::EventInstance*> instances = startEvents();
    switch (c.at) {
    case UnloadAt::Start:
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        break;
    case UnloadAt::Mid:
        ASSERT_TRUE(updateUntil(2, [](const std::vector<Channel*>& ch) { return allPast(ch, Frames / 2); }));
        break;
    case UnloadAt::LoopPoint:
        ASSERT_TRUE(updateUntil(2, [](const std::vector<Channel*>& ch) { return allPast(ch, Frames - Frames / 16); }));
        break;
    case UnloadAt::StopRelease:
        ASSERT_TRUE(updateUntil(2, [](const std::vector<Channel*>& ch) { return allPast(ch, Frames / 8); }));
        for (Sarnel::EventInstance* instance : instances)
            ASSERT_EQ(instance->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT), ZEVO_OK);
        // The release keeps the sounds playing past the stop.
        ASSERT_TRUE(updateUntil(2, [](const std::vector<Channel*>&) { return true; }));
        break;
    }
    for (Sarnel::EventInstance* instance : instances)
        EXPECT_EQ(instance->release(), ZEVO_OK);

    ASSERT_EQ(bank->unload(), ZEVO_OK);
    ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
    EXPECT_EQ(soundsReading(mEngine, memory, size), 0) << "no sound reads the unloaded bank's memory";
    // What the game does with its buffer once the unload returned: nothing may read it any more.
    std::memset(played->data, 0x7f, played->size);

    // Loaded again into fresh memory, the events play from it.
    AlignedBytes* again = nullptr;
    bank = load(c, mPlayed, &again);
    mBytes.push_back(again);
    ASSERT_NE(bank, nullptr);
    instances = startEvents();
    EXPECT_TRUE(updateUntil(2, [](const std::vector<Channel*>& ch) { return allPast(ch, Frames / 4); }));
    for (Sarnel::EventInstance* instance : instances) {
        EXPECT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        EXPECT_EQ(instance->release(), ZEVO_OK);
    }
    EXPECT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(bank->unload(), ZEVO_OK);
    EXPECT_EQ(other->unload(), ZEVO_OK);
    EXPECT_EQ(mSystem->flushCommands(), ZEVO_OK);
}

TEST_F(MemoryBankUnload, NoSoundReadsTheMemoryOfABankUnloadedWhileItsEventsPlay)
{
    std::vector<Case> cases;
    for (int mode : { ZEVO_SARNEL_LOAD_MEMORY, ZEVO_SARNEL_LOAD_MEMORY_POINT })
        for (bool loaderThreads : { true, false })
            for (bool synchronous : { true, false })
                for (UnloadAt at : { UnloadAt::Start, UnloadAt::Mid, UnloadAt::LoopPoint, UnloadAt::StopRelease })
                    cases.push_back(Case { mode, loaderThreads, synchronous, at });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.describe());
        play(c);
        TearDown();
        if (HasFatalFailure())
            return;
    }
}

} // namespace
