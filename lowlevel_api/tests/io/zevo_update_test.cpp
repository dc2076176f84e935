// Per-frame update: channel allocation by priority, voice swapping, device-list changes and output restarts.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_memory.h"
#include "zevo_channel_emulated.h"
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_pluginfactory.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

using namespace Zevo;

namespace {

/// A pool of `count` voices of kind T (storage owned here, lifetimes ended by the pool's release).
template <typename T> ChannelPool* makeVoicePool(SystemI* system, int count, void** storage)
{
    // The pool is constructed in place in zeroed engine memory instead of with plain new. The
    // Engine destructor ends it through release(), not delete.
    ChannelPool* pool = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
    new (pool) ChannelPool();
    EXPECT_EQ(pool->init(system, nullptr, count), ZEVO_OK);
    *storage = ZEVO_Memory_Calloc(sizeof(T) * (size_t)(count ? count : 1));
    // All voices sit in one block, so one free returns them all once the pool has ended their
    // lifetimes. The block has room for at least one voice, so a count of 0 never asks for zero
    // bytes.
    for (int i = 0; i < count; i++) {
        T* voice = new ((T*)*storage + i) T();
        EXPECT_EQ(pool->setChannel(i, voice), ZEVO_OK);
    }
    return pool;
}

/// One engine instance whose software output has `realVoices` real voices and whose emulated output has one
/// emulated voice per channel.
struct Engine
{
    System* system = nullptr;
    // Kept in the order of the sound() calls, so tests can name a sound by its index: sounds[2] is
    // the third one made.
    std::vector<SoundI*> sounds;
    ChannelPool* realPool = nullptr;
    ChannelPool* emulatedPool = nullptr;
    void* realStorage = nullptr;
    void* emulatedStorage = nullptr;

    // Only creates the system. init is a separate step so that a test can first register a plugin
    // and choose an output, or try calls on an engine that was never started.
    Engine() { EXPECT_EQ(createSystem(&system), ZEVO_OK); }
    ~Engine()
    {
        // The order matters. The system goes first because its outputs point at the pools, the
        // pools next because they end the voices, then the memory those voices lived in, and last
        // the sounds that the channels were playing. The null checks cover tests that never call
        // init.
        if (system)
            system->release();
        for (ChannelPool* pool : { realPool, emulatedPool })
            if (pool)
                pool->release();
        for (void* storage : { realStorage, emulatedStorage })
            if (storage)
                ZEVO_Memory_Free(storage);
        for (SoundI* s : sounds)
            ZEVO_DELETE(s);
    }
    // Gives tests the internal interface, so e->mDriver reads engine state directly, while
    // e.system goes through the public one.
    SystemI* operator->() const { return (SystemI*)system; }
    SystemI* get() const { return (SystemI*)system; }

    // The asserts only return from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void init(int channels, int realVoices)
    {
        ASSERT_EQ(system->init(channels, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
        // The pools are made after system->init because the outputs they are attached to must
        // exist by then.
        realPool = makeVoicePool<ChannelReal>(get(), realVoices, &realStorage);
        // One emulated voice per channel is enough for every channel to be virtual at once.
        emulatedPool = makeVoicePool<ChannelEmulated>(get(), channels, &emulatedStorage);
        get()->mSoftwareOutput->mChannelPool = realPool;
        if (get()->mEmulatedOutput) // none without channels
            get()->mEmulatedOutput->mChannelPool = emulatedPool;
    }

    SoundI* sound(int priority)
    {
        // No sample data is attached, only the description: 480000 mono frames at 48000 Hz, which
        // is ten seconds. A lower priority number means a more important sound.
        SoundI* s = ZEVO_NEW(SoundI);
        s->mPriority = priority;
        s->mFormat = ZEVO_SOUND_FORMAT_PCM16;
        s->mChannels = 1;
        s->mDefaultFrequency = 48000;
        s->mLength = 480000;
        s->mLoopLength = 480000;
        s->mMode = ZEVO_LOOP_DISABLED | ZEVO_MODE_2D;
        sounds.push_back(s);
        return s;
    }

    ChannelI* play(SoundI* s)
    {
        ChannelI* channel = nullptr;
        // Starts the sound unpaused. The check is EXPECT because the function returns a value, so
        // after a failure the test goes on with whatever pointer was left, null at first.
        EXPECT_EQ(get()->playSound(s, nullptr, false, &channel), ZEVO_OK);
        return channel;
    }

    // Read from the pool itself and not from the channels, so a voice that a channel fails to give
    // back shows up in the count.
    int realVoicesInUse() const { return realPool->mChannelsUsed; }
    int emulatedVoicesInUse() const { return emulatedPool->mChannelsUsed; }
};

bool isVirtual(ChannelI* c)
{
    bool v = false;
    EXPECT_EQ(c->isVirtual(&v), ZEVO_OK);
    return v;
}

std::vector<int> sortedPriorities(SystemI* s)
{
    std::vector<int> out;
    // The list is circular and its head carries no channel: the walk ends when it comes back to
    // the head, and an empty list gives an empty vector.
    for (LinkedListNode* n = s->mChannelSortedHead.getNext(); n != &s->mChannelSortedHead; n = n->getNext())
        out.push_back(((ChannelI*)n->getData())->mPriority);
    return out;
}

TEST(ChannelAllocation, ChannelsAreSortedByPriorityAndHandlesChange)
{
    Engine e;
    ASSERT_NO_FATAL_FAILURE(e.init(8, 8));
    ChannelI* a = e.play(e.sound(200));
    ChannelI* b = e.play(e.sound(10));
    ChannelI* c = e.play(e.sound(128));
    ASSERT_TRUE(a && b && c);
    // The sounds were played as 200, 10, 128, so the list is ordered by priority and not by start
    // time.
    EXPECT_EQ(sortedPriorities(e.get()), (std::vector<int> { 10, 128, 200 }));
    EXPECT_EQ(e->mNumChannelsPlaying, 3);
    EXPECT_EQ(e.realVoicesInUse(), 3);
    EXPECT_FALSE(isVirtual(a));

    ChannelI* found = nullptr;
    // A handle leads back to the channel it was issued for as long as that channel still carries
    // it.
    EXPECT_EQ(ChannelI::validate(a->mHandleCurrent, &found, nullptr), ZEVO_OK);
    EXPECT_EQ(found, a);

    // A stopped channel gives back its channel and its voice and is reused with a new handle.
    uint64_t oldHandle = a->mHandleCurrent;
    ASSERT_EQ(a->stop(), ZEVO_OK);
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_EQ(e->mNumChannelsPlaying, 2);
    EXPECT_EQ(e.realVoicesInUse(), 2);
    ChannelI* d = e.play(e.sound(50));
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->mHandleCurrent, oldHandle);
    // The old handle must stop working once the channel plays something else; otherwise a caller
    // still holding it could stop or change a sound that is not its own.
    EXPECT_NE(ChannelI::validate(oldHandle, &found, nullptr), ZEVO_OK);
    EXPECT_EQ(sortedPriorities(e.get()), (std::vector<int> { 10, 50, 128 }));
}

TEST(ChannelAllocation, FullPoolStealsTheLeastImportantChannel)
{
    Engine e;
    ASSERT_NO_FATAL_FAILURE(e.init(4, 4));
    std::vector<ChannelI*> channels;
    for (int priority : { 100, 20, 250, 60 })
        channels.push_back(e.play(e.sound(priority)));
    // Priority 250 is the highest number of the four, so this channel is the tail of the sorted
    // list.
    ChannelI* least = channels[2];
    // Copied before the next play, because the steal reuses the same ChannelI object and gives it
    // a new handle.
    uint64_t stolenHandle = least->mHandleCurrent;

    ChannelI* fifth = e.play(e.sound(5));
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth, least) << "the tail of the sorted list is stolen";
    EXPECT_NE(fifth->mHandleCurrent, stolenHandle);
    // 250 has left the list and 5 has gone to the front. Both counts below stay at 4, so the
    // stolen channel's voice was not leaked.
    EXPECT_EQ(sortedPriorities(e.get()), (std::vector<int> { 5, 20, 60, 100 }));
    EXPECT_EQ(e->mNumChannelsPlaying, 4);
    EXPECT_EQ(e.realVoicesInUse(), 4);
}

TEST(ChannelAllocation, NoChannelsAndBadArguments)
{
    Engine e;
    ASSERT_NO_FATAL_FAILURE(e.init(0, 4));
    ChannelI* channel = nullptr;
    // The sound itself is fine; the play fails because there is no channel to give it, and the
    // result pointer stays null.
    EXPECT_EQ(e->playSound(e.sound(1), nullptr, false, &channel), ZEVO_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(channel, nullptr);
    // With no channels a valid sound gives ZEVO_ERR_CHANNEL_ALLOC, so this different error shows
    // that the sound is checked before a channel is looked for.
    EXPECT_EQ(e->playSound(nullptr, nullptr, false, &channel), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(e->allocateChannel(-1, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(e->allocateChannel(3, nullptr, &channel), ZEVO_ERR_INVALID_PARAM);

    SoundI* opening = e.sound(1);
    // The same holds for a sound that is still opening and for a playlist: each gets its own
    // error, although no channel could have been found anyway.
    opening->mOpenState = ZEVO_OPENSTATE_OPENING;
    EXPECT_EQ(e->playSound(opening, nullptr, false, &channel), ZEVO_ERR_NOT_READY);
    SoundI* playlist = e.sound(1);
    playlist->mType = ZEVO_SOUNDTYPE_PLAYLIST;
    EXPECT_EQ(e->playSound(playlist, nullptr, false, &channel), ZEVO_ERR_FORMAT);
}

TEST(ChannelAllocation, UpdateBeforeInitIsRefused)
{
    Engine e;
    // The system exists but init was never called, so there are no outputs or channels to work on.
    EXPECT_EQ(e->update(true), ZEVO_ERR_NOT_STARTED);
    EXPECT_EQ(e->playSound(e.sound(1), nullptr, false, nullptr), ZEVO_ERR_NOT_STARTED);
}

TEST(VoiceSwap, LeastImportantNewChannelStaysVirtualUntilAVoiceFrees)
{
    Engine e;
    ASSERT_NO_FATAL_FAILURE(e.init(8, 2));
    ChannelI* a = e.play(e.sound(10));
    ChannelI* b = e.play(e.sound(20));
    ChannelI* c = e.play(e.sound(256));
    ASSERT_TRUE(a && b && c);
    EXPECT_FALSE(isVirtual(a));
    EXPECT_FALSE(isVirtual(b));
    // Eight channels share two real voices, so the third sound still gets a channel but only an
    // emulated voice.
    EXPECT_TRUE(isVirtual(c));
    EXPECT_EQ(e.emulatedVoicesInUse(), 1);

    // It is the tail itself: no victim, it stays virtual.
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_TRUE(isVirtual(c));
    EXPECT_FALSE(isVirtual(a));
    EXPECT_FALSE(isVirtual(b));

    // A real channel ends: the next update moves the virtual one onto the freed voice.
    ASSERT_EQ(b->stop(), ZEVO_OK);
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_FALSE(isVirtual(c));
    // a and c now hold the two real voices, and c has given its emulated one back.
    EXPECT_EQ(e.realVoicesInUse(), 2);
    EXPECT_EQ(e.emulatedVoicesInUse(), 0);
    SoundI* current = nullptr;
    EXPECT_EQ(c->getCurrentSound(&current), ZEVO_OK);
    EXPECT_EQ(current, e.sounds[2]) << "the sound goes on on its new voice";
}

TEST(VoiceSwap, ImportantVirtualChannelDemotesTheLeastImportantRealOneThenTakesItsVoice)
{
    Engine e;
    ASSERT_NO_FATAL_FAILURE(e.init(8, 2));
    ChannelI* a = e.play(e.sound(100));
    ChannelI* b = e.play(e.sound(200));
    ChannelI* vip = e.play(e.sound(0));
    ASSERT_TRUE(a && b && vip);
    // Playing does not take a voice from another channel: even priority 0 starts virtual while 100
    // and 200 hold both voices. The exchange is left to the updates.
    ASSERT_TRUE(isVirtual(vip));

    // First update: the least important real channel is demoted; the important one stays virtual.
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_TRUE(isVirtual(b));
    EXPECT_TRUE(isVirtual(vip));
    EXPECT_FALSE(isVirtual(a));
    // Only a is on a real voice now. The voice taken from b stays unused until the next update, so
    // an exchange takes two updates.
    EXPECT_EQ(e.realVoicesInUse(), 1);

    // A later update gives it the freed voice.
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_FALSE(isVirtual(vip));
    EXPECT_TRUE(isVirtual(b));
    EXPECT_FALSE(isVirtual(a));
    EXPECT_EQ(e.realVoicesInUse(), 2);
    // The emulated voice still in use is b's; vip returned its own when it moved.
    EXPECT_EQ(e.emulatedVoicesInUse(), 1);

    // Both keep their sounds and their pause state across the moves.
    SoundI* current = nullptr;
    EXPECT_EQ(b->getCurrentSound(&current), ZEVO_OK);
    EXPECT_EQ(current, e.sounds[1]);
    // Starts as true so that the check passes only if the call writes the answer.
    bool paused = true;
    EXPECT_EQ(vip->getPaused(&paused), ZEVO_OK);
    EXPECT_FALSE(paused);
}

TEST(VoiceSwap, ForcedVirtualChannelsAreNeverPromoted)
{
    Engine e;
    ASSERT_NO_FATAL_FAILURE(e.init(8, 2));
    ChannelI* a = e.play(e.sound(100));
    ChannelI* b = e.play(e.sound(200));
    ChannelI* forced = e.play(e.sound(0));
    ASSERT_TRUE(a && b && forced);
    ASSERT_TRUE(isVirtual(forced));
    forced->mFlags |= CHANNELCONTROL_FLAG_FORCED_VIRTUAL;
    // An ordinary exchange is complete after two updates, so three leave enough time for a wrong
    // promotion to show.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(e.system->update(), ZEVO_OK);
    // Not a candidate: nobody is demoted for it and it keeps its emulated voice.
    EXPECT_TRUE(isVirtual(forced));
    EXPECT_FALSE(isVirtual(a));
    EXPECT_FALSE(isVirtual(b));
    EXPECT_EQ(e.realVoicesInUse(), 2);

    // Once the flag is gone the next updates promote it as usual.
    forced->mFlags &= ~(unsigned int)CHANNELCONTROL_FLAG_FORCED_VIRTUAL;
    // The first update demotes b, the channel with priority 200, and the second moves the formerly
    // forced channel onto the freed voice.
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_FALSE(isVirtual(forced));
    EXPECT_TRUE(isVirtual(b));
}

// ---------------------------------------------------------------------------------------------------------
// Device-list changes

struct DeviceOutput
{
    // sDrivers is what the plugin reports and sDevices is what the device count check reads, so a
    // test that plugs or unplugs something sets both. They are static because the plugin functions
    // are plain function pointers, and their values carry over between tests.
    static int sDrivers;
    static int sInits;
    static int sDevices;
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE*, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode, int* channels,
                            ZEVO_SOUND_FORMAT*, int, int, void*)
    {
        // Counted before the driver check, so failed attempts count too.
        sInits++;
        // Without drivers the output cannot start, which is how a machine with every device
        // unplugged looks to the engine.
        if (sDrivers == 0)
            return ZEVO_ERR_OUTPUT_INIT;
        *mode = ZEVO_SPEAKERMODE_STEREO;
        *channels = 2;
        return ZEVO_OK;
    }
    static ZEVO_RESULT numDrivers(ZEVO_OUTPUT_STATE*, int* n)
    {
        *n = sDrivers;
        return ZEVO_OK;
    }
    static ZEVO_RESULT driverInfo(ZEVO_OUTPUT_STATE*, int id, char*, int, ZEVO_GUID* guid, int*, ZEVO_SPEAKERMODE*,
                                  int*)
    {
        memset(guid, 0, sizeof(*guid));
        // The GUID depends only on the id: driver 2 has Data1 0x1002 however many drivers there
        // are, and disappears when the count falls to 2.
        guid->Data1 = 0x1000u + (unsigned)id;
        return ZEVO_OK;
    }
    static int devices() { return sDevices; }
    static unsigned int install(SystemI* s)
    {
        // Goes before the registration, which needs the plugin factory. Tests call install before
        // Engine::init because the handle it returns is what selects the output.
        EXPECT_EQ(s->initPlugins(), ZEVO_OK);
        ZEVO_OUTPUT_DESCRIPTION d;
        // Callbacks not set below stay null.
        memset(&d, 0, sizeof(d));
        d.apiversion = 2;
        d.name = "Device Output";
        d.getnumdrivers = numDrivers;
        d.getdriverinfo = driverInfo;
        d.init = init;
        // The tests recognise this output by the same number in mOutputType.
        d.type = 101;
        unsigned int handle = 0;
        EXPECT_EQ(s->mPluginFactory->registerOutputEx(&d, &handle), ZEVO_OK);
        return handle;
    }
};
int DeviceOutput::sDrivers = 2;
int DeviceOutput::sInits = 0;
int DeviceOutput::sDevices = 2;

struct DeviceCountScope
{
    // The count function is global to the process, so the destructor removes it again. Tests
    // declare the scope before the Engine, which means it is still in place while the engine is
    // being destroyed.
    DeviceCountScope() { setOutputDeviceCountFunc(DeviceOutput::devices); }
    ~DeviceCountScope() { setOutputDeviceCountFunc(nullptr); }
};

/// Runs one polling update: the device count is read at most once a second.
void pollUpdate(Engine& e)
{
    // Moves the time of the last poll back by a second, so the next update polls without the test
    // having to sleep.
    e->mDriverListPollTime -= 1000;
    ASSERT_EQ(e.system->update(), ZEVO_OK);
}

TEST(DeviceChanges, CountCheckReportsAChangeOncePerCallerCount)
{
    DeviceCountScope scope;
    struct Step
    {
        int devices;
        bool changed;
    };
    // First check learns the count; 2 -> 3 changes once; a fall to none is a change too.
    const Step steps[] = { { 2, false }, { 3, true }, { 3, false }, { 0, true }, { 0, false }, { 2, true } };
    // -1 stands for no count learned yet. The call replaces it with the count it found, and that
    // value goes into the next step.
    int previous = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.devices);
        DeviceOutput::sDevices = step.devices;
        // Preset to the wrong answer, so a call that leaves the flag untouched fails the step.
        bool changed = !step.changed;
        EXPECT_EQ(ZEVO_OS_Output_CheckDeviceCount(&previous, &changed), ZEVO_OK);
        EXPECT_EQ(changed, step.changed);
        EXPECT_EQ(previous, step.devices);
    }
    // A first check with no device at all reports nothing.
    int fresh = -1;
    bool changed = true;
    DeviceOutput::sDevices = 0;
    EXPECT_EQ(ZEVO_OS_Output_CheckDeviceCount(&fresh, &changed), ZEVO_OK);
    EXPECT_FALSE(changed);
}

TEST(DeviceChanges, EveryEngineLearnsOfTheSameChange)
{
    DeviceCountScope scope;
    DeviceOutput::sDevices = 2;
    int first = -1, second = -1;
    bool changed = true;
    // These two calls only store 2 in each caller's count; the change under test is the one to 3.
    ZEVO_OS_Output_CheckDeviceCount(&first, &changed);
    ZEVO_OS_Output_CheckDeviceCount(&second, &changed);
    DeviceOutput::sDevices = 3;
    ZEVO_OS_Output_CheckDeviceCount(&first, &changed);
    EXPECT_TRUE(changed);
    // A process-wide count would tell only the first engine; each keeps its own.
    ZEVO_OS_Output_CheckDeviceCount(&second, &changed);
    EXPECT_TRUE(changed);
    // The second engine took the 3 in the call before, so the same count is no longer news to it.
    ZEVO_OS_Output_CheckDeviceCount(&second, &changed);
    EXPECT_FALSE(changed);
}

TEST(DeviceChanges, LosingEveryDeviceFallsBackToNoSoundAndReturnsWhenOneComesBack)
{
    DeviceCountScope scope;
    DeviceOutput::sDrivers = 2;
    DeviceOutput::sDevices = 2;
    Engine e;
    // The order is fixed: register the plugin, select it by handle, then init, which starts the
    // selected output.
    unsigned int handle = DeviceOutput::install(e.get());
    ASSERT_EQ(e.system->setOutputByPlugin(handle), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(e.init(4, 4));
    ASSERT_EQ(e->mOutputType, 101u);

    pollUpdate(e); // first poll learns the count
    EXPECT_EQ(e->mOutputType, 101u);

    // Every device unplugged.
    DeviceOutput::sDrivers = 0;
    DeviceOutput::sDevices = 0;
    // The count falls from 2 to 0 and the plugin's init now fails, so the engine ends on the
    // no-sound output instead of stopping with an error.
    pollUpdate(e);
    EXPECT_EQ(e->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND);
    EXPECT_EQ(e->mUserOutputType, 101u) << "the caller's choice is remembered";

    // Nothing changes while the count stays the same.
    pollUpdate(e);
    EXPECT_EQ(e->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND);

    // A device comes back: the next polling update returns to the caller's output.
    DeviceOutput::sDrivers = 1;
    DeviceOutput::sDevices = 1;
    // sInits is never reset, so only the difference counts: coming back must start the plugin
    // exactly once.
    int initsBefore = DeviceOutput::sInits;
    pollUpdate(e);
    EXPECT_EQ(e->mOutputType, 101u);
    EXPECT_EQ(DeviceOutput::sInits, initsBefore + 1);
}

TEST(DeviceChanges, ChangedListKeepsTheChosenDriverByGuidOrFallsToDriverZero)
{
    DeviceCountScope scope;
    DeviceOutput::sDrivers = 3;
    DeviceOutput::sDevices = 3;
    Engine e;
    unsigned int handle = DeviceOutput::install(e.get());
    ASSERT_EQ(e.system->setOutputByPlugin(handle), ZEVO_OK);
    // Chosen before init. With three drivers this is the one whose GUID has Data1 0x1002.
    ASSERT_EQ(e.system->setDriver(2), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(e.init(4, 4));
    pollUpdate(e);
    EXPECT_EQ(e->mDriver, 2);

    // Another device appears: the driver with the chosen GUID is kept.
    DeviceOutput::sDrivers = 4;
    DeviceOutput::sDevices = 4;
    // The GUIDs now run from 0x1000 to 0x1003, and 0x1002 is still found at index 2.
    pollUpdate(e);
    EXPECT_EQ(e->mDriver, 2);

    // The chosen driver is gone: driver 0.
    DeviceOutput::sDrivers = 2;
    DeviceOutput::sDevices = 2;
    // Only 0x1000 and 0x1001 are left, so nothing matches the chosen GUID. One working driver is
    // enough to keep the plugin output, unlike the case with none.
    pollUpdate(e);
    EXPECT_EQ(e->mDriver, 0);
    EXPECT_EQ(e->mOutputType, 101u);
}

TEST(DeviceChanges, CallbackTakesTheChangeAndPollingWaitsASecond)
{
    DeviceCountScope scope;
    DeviceOutput::sDrivers = 2;
    DeviceOutput::sDevices = 2;
    Engine e;
    unsigned int handle = DeviceOutput::install(e.get());
    ASSERT_EQ(e.system->setOutputByPlugin(handle), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(e.init(4, 4));
    // Static because a lambda used as a plain function pointer cannot capture a local. It is set
    // to 0 separately, since the initializer runs only once even if the test is repeated.
    static int sNotified = 0;
    sNotified = 0;
    e->mCallback = [](ZEVO_SYSTEM*, uint32_t type, void*, void*, void*) -> ZEVO_RESULT {
        if (type == ZEVO_CALLBACK_TYPE_DEVICELISTCHANGED)
            sNotified++;
        return ZEVO_OK;
    };
    // The mask selects which callback types are delivered.
    e->mCallbackMask = ZEVO_CALLBACK_TYPE_DEVICELISTCHANGED;
    // Learns the count of 2 and restarts the one-second wait that the next update has to fall
    // into.
    pollUpdate(e);

    DeviceOutput::sDevices = 0;
    DeviceOutput::sDrivers = 0;
    // Within the second since the last poll the change is not seen.
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_EQ(sNotified, 0);
    pollUpdate(e);
    EXPECT_EQ(sNotified, 1);
    EXPECT_EQ(e->mOutputType, 101u) << "with a callback the engine leaves the output alone";
    // Removed before the Engine is destroyed, so releasing the system does not call back into the
    // test.
    e->mCallback = nullptr;
}

TEST(OutputRestart, RequestedRestartStopsAndStartsTheDriver)
{
    DeviceOutput::sDrivers = 1;
    Engine e;
    unsigned int handle = DeviceOutput::install(e.get());
    ASSERT_EQ(e.system->setOutputByPlugin(handle), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(e.init(4, 4));
    // Earlier tests and init have already raised the counter, so the restart is measured from
    // here.
    int inits = DeviceOutput::sInits;
    // Setting the flag only leaves a request; the output is restarted by the next update, which
    // also clears the flag.
    e->mOutput->mRestartRequested = true;
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_EQ(DeviceOutput::sInits, inits + 1);
    EXPECT_FALSE(e->mOutput->mRestartRequested);
    EXPECT_TRUE(e->mOutput->mStarted);
    // No further restart without a new request.
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_EQ(DeviceOutput::sInits, inits + 1);
}

TEST(OutputRestart, UserChoiceOfNoSoundIsNeverPolled)
{
    DeviceCountScope scope;
    DeviceOutput::sDevices = 1;
    Engine e;
    ASSERT_EQ(e.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(e.init(2, 2));
    pollUpdate(e);
    DeviceOutput::sDevices = 5;
    pollUpdate(e);
    // Both polls were due and the count went from 1 to 5, yet the last count is still -1: no count
    // was ever taken, rather than taken and ignored.
    EXPECT_FALSE(e->mDriverListChanged);
    EXPECT_EQ(e->mLastDeviceCount, -1);
}

// ---------------------------------------------------------------------------------------------------------
// Record-driver cache

struct RecordOutput
{
    // sCount is the number of record drivers reported, and sZeroGuid makes them report an empty
    // GUID. Both are static and carry over, so each test sets them first.
    static int sCount;
    static bool sZeroGuid;
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE*, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode, int* channels,
                            ZEVO_SOUND_FORMAT*, int, int, void*)
    {
        *mode = ZEVO_SPEAKERMODE_STEREO;
        *channels = 2;
        return ZEVO_OK;
    }
    static ZEVO_RESULT numDrivers(ZEVO_OUTPUT_STATE*, int* n)
    {
        *n = 1;
        return ZEVO_OK;
    }
    static ZEVO_RESULT recordCount(ZEVO_OUTPUT_STATE*, int* n, int* changed)
    {
        *n = sCount;
        *changed = 0;
        return ZEVO_OK;
    }
    // Driver 0 tells neither channels nor mode; driver 1 a channel count; driver 2 a mode and a rate.
    static ZEVO_RESULT recordInfo(ZEVO_OUTPUT_STATE*, int id, char* name, int nameLength, ZEVO_GUID* guid, int* rate,
                                  ZEVO_SPEAKERMODE* mode, int* channels)
    {
        snprintf(name, (size_t)nameLength, "Input %d", id);
        memset(guid, 0, sizeof(*guid));
        // The GUID was cleared just above, so skipping this line leaves it all zero.
        if (!sZeroGuid)
            guid->Data1 = 0x2000u + (unsigned)id;
        // Fields a driver does not set keep what the caller passed in, which is how the test sees
        // the engine fill in missing channels, modes and rates.
        if (id == 1)
            *channels = 2;
        if (id == 2) {
            *mode = ZEVO_SPEAKERMODE_5POINT1;
            *rate = 44100;
        }
        return ZEVO_OK;
    }
    static unsigned int install(SystemI* s)
    {
        EXPECT_EQ(s->initPlugins(), ZEVO_OK);
        ZEVO_OUTPUT_DESCRIPTION d;
        memset(&d, 0, sizeof(d));
        d.apiversion = 2;
        d.name = "Record Output";
        d.getnumdrivers = numDrivers;
        d.init = init;
        // These two entries are what make the plugin offer record drivers; getnumdrivers covers
        // playback only.
        d.record_getnumdrivers = recordCount;
        d.record_getdriverinfo = recordInfo;
        d.type = 102;
        unsigned int handle = 0;
        EXPECT_EQ(s->mPluginFactory->registerOutputEx(&d, &handle), ZEVO_OK);
        return handle;
    }
};
int RecordOutput::sCount = 3;
bool RecordOutput::sZeroGuid = false;

TEST(RecordDrivers, CacheFollowsTheRecordDriversAndTellsTheCallback)
{
    RecordOutput::sCount = 3;
    RecordOutput::sZeroGuid = false;
    Engine e;
    unsigned int handle = RecordOutput::install(e.get());
    ASSERT_EQ(e.system->setOutputByPlugin(handle), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(e.init(2, 2));
    static int sNotified = 0;
    sNotified = 0;
    e->mCallback = [](ZEVO_SYSTEM*, uint32_t type, void*, void*, void*) -> ZEVO_RESULT {
        if (type == ZEVO_CALLBACK_TYPE_RECORDLISTCHANGED)
            sNotified++;
        return ZEVO_OK;
    };
    e->mCallbackMask = ZEVO_CALLBACK_TYPE_RECORDLISTCHANGED;

    ASSERT_EQ(e.system->update(), ZEVO_OK);
    // One notification for the whole list, not one for each of the three drivers.
    EXPECT_EQ(sNotified, 1);
    ASSERT_EQ(e->mRecordNumDrivers, 3);
    struct Expect
    {
        const char* name;
        int channels;
        int mode;
        int rate;
        int state;
    };
    // A driver that tells nothing counts as mono at 48000 Hz. For driver 1 the mode follows from
    // its 2 channels, and for driver 2 the 6 channels follow from its 5.1 mode. Only driver 0 is
    // marked as the default.
    const Expect expected[] = {
        { "Input 0", 1, ZEVO_SPEAKERMODE_MONO, 48000, ZEVO_RECORD_DRIVER_CONNECTED | ZEVO_RECORD_DRIVER_DEFAULT },
        { "Input 1", 2, ZEVO_SPEAKERMODE_STEREO, 48000, ZEVO_RECORD_DRIVER_CONNECTED },
        { "Input 2", 6, ZEVO_SPEAKERMODE_5POINT1, 44100, ZEVO_RECORD_DRIVER_CONNECTED },
    };
    for (int i = 0; i < 3; i++) {
        const RecordDriverEntry& entry = e->mRecordDriverCache[i];
        EXPECT_STREQ(entry.mName, expected[i].name);
        EXPECT_EQ(entry.mChannels, expected[i].channels) << i;
        EXPECT_EQ(entry.mSpeakerMode, expected[i].mode) << i;
        EXPECT_EQ(entry.mRate, expected[i].rate) << i;
        EXPECT_EQ(entry.mState, expected[i].state) << i;
    }

    // Within a second nothing is asked again.
    RecordOutput::sCount = 1;
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    // The list did shrink, but the next poll is not due yet, so nobody is told.
    EXPECT_EQ(sNotified, 1);

    // A driver gone: the cache keeps its entry but it is no longer connected.
    e->mRecordLastPoll -= 1000;
    ASSERT_EQ(e.system->update(), ZEVO_OK);
    EXPECT_EQ(sNotified, 2);
    // mRecordNumDrivers counts cache entries, connected or not, so the ids that callers hold keep
    // their meaning. Only mRecordNumConnected falls to 1.
    EXPECT_EQ(e->mRecordNumDrivers, 3);
    EXPECT_EQ(e->mRecordNumConnected, 1);
    // Masked so that only the connected bit is compared, as this entry may carry the default bit
    // too.
    EXPECT_EQ(e->mRecordDriverCache[0].mState & ZEVO_RECORD_DRIVER_CONNECTED, ZEVO_RECORD_DRIVER_CONNECTED);
    EXPECT_EQ(e->mRecordDriverCache[2].mState, 0);

    // Stopping: an unknown id is refused, a driver without a recording is left alone.
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // The cache holds ids 0 to 2, so 3 is the first one out of range. The block around it ends
        // the log capture before the valid stop.
        EXPECT_EQ(e->recordStop(3), ZEVO_ERR_INVALID_PARAM);
        EXPECT_TRUE(log.contains("Invalid driver ID."));
    }
    EXPECT_EQ(e->recordStop(0), ZEVO_OK);
    e->mCallback = nullptr;
}

TEST(RecordDrivers, DriverWithoutGuidFailsTheUpdate)
{
    RecordOutput::sCount = 1;
    RecordOutput::sZeroGuid = true;
    Engine e;
    unsigned int handle = RecordOutput::install(e.get());
    ASSERT_EQ(e.system->setOutputByPlugin(handle), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(e.init(2, 2));
    // Does nothing but return ZEVO_OK, so the error checked below comes from the engine and not
    // from the callback.
    e->mCallback = [](ZEVO_SYSTEM*, uint32_t, void*, void*, void*) -> ZEVO_RESULT { return ZEVO_OK; };
    e->mCallbackMask = ZEVO_CALLBACK_TYPE_RECORDLISTCHANGED;
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(e->update(true), ZEVO_ERR_INTERNAL);
    // The log holds the text of the failed condition itself, so rewording that condition in the
    // engine breaks this check.
    EXPECT_TRUE(log.contains("memcmp(&guid, &nullGUID, sizeof(ZEVO_GUID)) != 0"));
    e->mCallback = nullptr;
    // Put back because the flag outlives the test.
    RecordOutput::sZeroGuid = false;
}

} // namespace
