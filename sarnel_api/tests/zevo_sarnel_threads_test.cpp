// Two game threads drive one runtime at once (create, start, set values, stop, release) while its update
// thread and the engine's mixer run; every instance is created and destroyed, and the runtime ends clean.
// Under ThreadSanitizer these are also the tests that the update and mixer threads share nothing unguarded.
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_errors.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

std::atomic<int> sCreated { 0 }, sDestroyed { 0 };

// Waits (30 s at most) until another thread counted its first pass, so that on a loaded machine the threads meet.
void waitForFirstPass(const std::atomic<int>& passes)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (passes.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

// A runtime of `voices` voices on the no-sound output, initialized with `flags`; with `description`, the test
// bank loaded and its event.
void startRuntime(const TestBank& bank, Sarnel::System** system, Sarnel::EventDescription** description,
                  int voices = 64, unsigned int flags = 0)
{
    ASSERT_EQ(Sarnel::System::create(system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ((*system)->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ((*system)->initialize(voices, flags, 0, nullptr), ZEVO_OK);
    if (!description)
        return;
    Sarnel::Bank* loaded = nullptr;
    ASSERT_EQ((*system)->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    ASSERT_EQ((*system)->getEvent("event:/Test", description), ZEVO_OK);
}

std::atomic<int> sStarted { 0 };

ZEVO_RESULT countStarts(uint32_t type, Sarnel::EventInstance*, void*)
{
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED)
        sStarted++;
    return ZEVO_OK;
}

ZEVO_RESULT countLifetime(uint32_t type, Sarnel::EventInstance*, void*)
{
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATED)
        sCreated++;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED)
        sDestroyed++;
    return ZEVO_OK;
}

TEST(PublicThreads, TwoGameThreadsWhileTheUpdateThreadAndTheMixerRun)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, &description));
    sCreated = 0;
    sDestroyed = 0;

    const int kPerThread = 200;
    std::atomic<int> failures { 0 };
    auto game = [&](int seed) {
        for (int i = 0; i < kPerThread; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (description->createInstance(&instance) != ZEVO_OK) {
                failures++;
                continue;
            }
            ZEVO_3D_ATTRIBUTES at = { { (float)i, 0, (float)seed }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
            if (instance->setCallback(&countLifetime) != ZEVO_OK || instance->start() != ZEVO_OK
                || instance->set3DAttributes(&at) != ZEVO_OK || system->setNumListeners(1 + (i + seed) % 2) != ZEVO_OK)
                failures++;
            if (i % 3 == 0 && instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE) != ZEVO_OK)
                failures++;
            if (instance->release() != ZEVO_OK)
                failures++;
            if (i % 8 == 0 && system->update() != ZEVO_OK)
                failures++;
        }
    };
    std::thread first(game, 1), second(game, 2);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(system->flushCommands(), ZEVO_OK);
    // The other thread's update may publish a creation before its callback is set, so only the destruction,
    // which always comes after the callback in command order, is counted exactly.
    EXPECT_LE(sCreated.load(), 2 * kPerThread);
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(sDestroyed.load(), 2 * kPerThread) << "and destroyed, at the latest with the runtime";
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

/// Holds the runtime's update inside its batch of commands: the report of a stale bus's stopAllEvents, which
/// only the update finds, waits there until the test lets it go.
struct HeldUpdate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false, letGo = false;

    static ZEVO_RESULT report(ZEVO_SYSTEM*, uint32_t type, void* data, void*, void* self)
    {
        const ZEVO_ERROR_INFO* info = (const ZEVO_ERROR_INFO*)data;
        if (type != ZEVO_CALLBACK_TYPE_ERROR || std::strcmp(info->functionName, "Bus::stopAllEvents") != 0)
            return ZEVO_OK;
        HeldUpdate* held = (HeldUpdate*)self;
        std::unique_lock<std::mutex> lock(held->mutex);
        held->inside = true;
        held->changed.notify_all();
        held->changed.wait_for(lock, std::chrono::seconds(60), [&] { return held->letGo; });
        return ZEVO_OK;
    }
};

// Asynchronous update: a game thread whose calls fill the command buffer while the update thread carries out
// the batch before them goes on at once (the buffer grows under it) instead of waiting for the batch's end.
TEST(PublicThreads, AGameFillingTheCommandBufferDoesNotWaitForTheUpdateCarryingOutItsBatch)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank, true));
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, &description));
    Sarnel::Bus* bus = nullptr;
    ASSERT_EQ(system->getBus("bus:/Group", &bus), ZEVO_OK);
    ASSERT_EQ(system->flushCommands(), ZEVO_OK);
    AsyncCommandBuffer* buffer = managerOf(system)->asyncManager()->buffer();

    HeldUpdate held;
    Zevo::setErrorCallback(&HeldUpdate::report, ZEVO_CALLBACK_TYPE_ERROR, &held);
    Sarnel::Bus* stale = (Sarnel::Bus*)(uintptr_t)(handleOf(bus) ^ 0x200000u);
    ASSERT_EQ(stale->stopAllEvents(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
    ASSERT_EQ(system->update(), ZEVO_OK);
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(60), [&] { return held.inside; }))
            << "the update never reached the batch";
    }

    // The game thread writes more than twice the buffer's size while the update is held.
    std::atomic<bool> written { false };
    std::atomic<int> failures { 0 };
    std::vector<Sarnel::EventInstance*> instances;
    std::thread game([&] {
        const int capacity = buffer->capacity();
        while (buffer->capacity() < 4 * capacity && failures == 0) {
            Sarnel::EventInstance* instance = nullptr;
            if (description->createInstance(&instance) != ZEVO_OK || instance->start() != ZEVO_OK)
                failures++;
            instances.push_back(instance);
        }
        written = true;
        std::lock_guard<std::mutex> lock(held.mutex);
        held.changed.notify_all();
    });
    bool writtenWhileHeld = false;
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        writtenWhileHeld = held.changed.wait_for(lock, std::chrono::seconds(30), [&] { return written.load(); });
        held.letGo = true;
        held.changed.notify_all();
    }
    game.join();
    Zevo::setErrorCallback(nullptr, 0, nullptr);
    EXPECT_TRUE(writtenWhileHeld) << "the game's writes waited for the update's batch";
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(instances.size(), 100u);
    ASSERT_EQ(system->flushCommands(), ZEVO_OK);
    for (Sarnel::EventInstance* instance : instances)
        EXPECT_TRUE(Sarnel::isValidHandle(instance)) << "every instance the game made was carried out";
    ASSERT_EQ(system->release(), ZEVO_OK);
}

// A game that waits on the update thread (flushCommands, a bank load that waits) has it run at once rather than at
// the mixer's next update period: the quickest of a few such calls returns within half a period, and what they
// waited for has been carried out.
TEST(PublicThreads, AFlushAndABlockingBankLoadRunTheUpdateThreadWithoutWaitingForItsPeriod)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank, true));
    Sarnel::System* system = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, nullptr));
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    unsigned int block = 0;
    int rate = 0;
    ASSERT_EQ(engine->getDSPBufferSize(&block, nullptr), ZEVO_OK);
    ASSERT_EQ(engine->getSoftwareFormat(&rate, nullptr, nullptr), ZEVO_OK);
    ASSERT_GT(rate, 0);
    // The runtime's period of 20 ms, in whole mixer blocks.
    const double blockSeconds = double(block) / rate;
    const double period = std::max(1.0, std::round(0.020 / blockSeconds)) * blockSeconds;
    using Seconds = std::chrono::duration<double>;
    const auto timed = [](auto call) {
        const auto from = std::chrono::steady_clock::now();
        call();
        return Seconds(std::chrono::steady_clock::now() - from).count();
    };
    double quickestLoad = 1e9, quickestFlush = 1e9;
    for (int i = 0; i < 5; i++) {
        Sarnel::Bank* loaded = nullptr;
        quickestLoad = std::min(quickestLoad,
            timed([&] { EXPECT_EQ(system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK); }));
        ASSERT_TRUE(Sarnel::isValidHandle(loaded));
        Sarnel::EventDescription* description = nullptr;
        ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
        Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
        ASSERT_EQ(loaded->unload(), ZEVO_OK);
        quickestFlush = std::min(quickestFlush, timed([&] { EXPECT_EQ(system->flushCommands(), ZEVO_OK); }));
        EXPECT_FALSE(Sarnel::isValidHandle(loaded)) << "the unload was carried out by the flush";
        EXPECT_FALSE(Sarnel::isValidHandle(instance)) << "the unload took the bank's instance down";
    }
    EXPECT_LT(quickestLoad, period / 2) << "of an update period of " << period << " s";
    EXPECT_LT(quickestFlush, period / 2) << "of an update period of " << period << " s";
    ASSERT_EQ(system->release(), ZEVO_OK);
}

// A bank whose event pans in 3D, streams its waveform, rings through a reverb and an echo and plays under a
// group bus and a VCA, mixed at a rate other than the waveform's (every voice resampled), with more voices
// playing than real channels, so that voices go virtual and come back while the mixer runs on its own
// thread: the game threads move the instances and the listener, bend their pitch (which the engine passes
// on to each voice's frequency), pause and resume some, mute the group (which moves its sends) and start,
// stop and release instances; every call holds, and every instance is destroyed.
TEST(PublicThreads, PannedPitchedVirtualVoicesWhileTheMixerRunsOnItsOwnThread)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 9600, &bank, true, true, true, 0, true));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    // A mix rate other than the waveform's, so that every voice is resampled.
    ASSERT_EQ(engine->setSoftwareFormat(44100, 0, 0), ZEVO_OK);
    ASSERT_EQ(system->initialize(256, 0, 0, nullptr), ZEVO_OK);
    Sarnel::Bank* loaded = nullptr;
    ASSERT_EQ(system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    Sarnel::Bus* group = nullptr;
    ASSERT_EQ(system->getBus("bus:/Group", &group), ZEVO_OK);
    sCreated = 0;
    sDestroyed = 0;

    // Each thread keeps many instances playing at once: more voices than the engine's real channels (64).
    const int kPerThread = 300, kPlaying = 80;
    std::atomic<int> failures { 0 };
    auto game = [&](int seed) {
        std::vector<Sarnel::EventInstance*> playing;
        for (int i = 0; i < kPerThread; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (description->createInstance(&instance) != ZEVO_OK) {
                failures++;
                continue;
            }
            const float angle = (float)(i * 37 + seed * 11) * 0.1f;
            ZEVO_3D_ATTRIBUTES at = { { 8.0f * cosf(angle), 0, 8.0f * sinf(angle) }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
            if (instance->setCallback(&countLifetime) != ZEVO_OK || instance->set3DAttributes(&at) != ZEVO_OK
                || instance->setPitch(0.5f + (float)((i + seed) % 7) * 0.25f) != ZEVO_OK
                || instance->start() != ZEVO_OK)
                failures++;
            playing.push_back(instance);
            // A pause menu over some of them: a resumed instance hands its panner the listeners' view again.
            if (i % 10 == 0)
                for (size_t k = 0; k < playing.size(); k += 3)
                    if (playing[k]->setPaused(i % 20 == 0) != ZEVO_OK)
                        failures++;
            for (size_t k = 0; k < playing.size(); k += 4) {
                ZEVO_3D_ATTRIBUTES moved = { { (float)k - 3.0f, 0, (float)(i % 5) - 2.0f }, {}, { 0, 0, 1 },
                                             { 0, 1, 0 } };
                if (playing[k]->set3DAttributes(&moved) != ZEVO_OK
                    || playing[k]->setPitch(1.0f + 0.1f * (float)((i + (int)k) % 5)) != ZEVO_OK)
                    failures++;
            }
            if ((int)playing.size() >= kPlaying) {
                Sarnel::EventInstance* oldest = playing.front();
                playing.erase(playing.begin());
                if (oldest->stop(i % 2 ? ZEVO_SARNEL_STOP_IMMEDIATE : ZEVO_SARNEL_STOP_ALLOWFADEOUT) != ZEVO_OK
                    || oldest->release() != ZEVO_OK)
                    failures++;
            }
            ZEVO_3D_ATTRIBUTES listener = { { (float)(i % 9) - 4.0f, 0, 0 }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
            if (system->setListenerAttributes(0, &listener) != ZEVO_OK)
                failures++;
            if (seed == 1 && i % 16 == 0 && group->setMute(i % 32 == 0) != ZEVO_OK)
                failures++;
            if (i % 4 == 0 && system->update() != ZEVO_OK)
                failures++;
            // A game frame: the mixer and the update thread run meanwhile.
            std::this_thread::yield();
        }
        for (Sarnel::EventInstance* instance : playing)
            if (instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE) != ZEVO_OK || instance->release() != ZEVO_OK)
                failures++;
    };
    std::thread first(game, 1), second(game, 2);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(system->flushCommands(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(sDestroyed.load(), 2 * kPerThread) << "and destroyed, at the latest with the runtime";
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

// A game plays sounds of its own on the runtime's engine, more voices than real channels, and sets their loop
// modes and volumes while the runtime's update thread updates the engine: the update swaps voices between real
// and virtual channels, reading each sound's mode as the game sets it. Every voice plays on.
TEST(PublicThreads, TheGamesOwnSoundsModesSetWhileTheUpdateThreadSwapsTheirVoices)
{
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    // Room for more voices than the engine's 64 real channels.
    ASSERT_NO_FATAL_FAILURE(startRuntime(TestBank(), &system, nullptr, 128));
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    std::vector<int16_t> pcm(48000);
    for (size_t f = 0; f < pcm.size(); f++)
        pcm[f] = (int16_t)((f % 96) * 600 - 28800);
    const int kSounds = 4, kVoices = 96;
    std::vector<Sound*> sounds;
    for (int s = 0; s < kSounds; s++) {
        ZEVO_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        info.cbsize = (int)sizeof(info);
        info.length = (unsigned int)(pcm.size() * sizeof(int16_t));
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = ZEVO_SOUND_FORMAT_PCM16;
        Sound* sound = nullptr;
        ASSERT_EQ(engine->createSound((const char*)pcm.data(), ZEVO_OPENMEMORY | ZEVO_OPENRAW | ZEVO_LOOP_FORWARD, &info,
                                      &sound),
                  ZEVO_OK);
        sounds.push_back(sound);
    }
    std::vector<Channel*> voices;
    for (int v = 0; v < kVoices; v++) {
        Channel* channel = nullptr;
        ASSERT_EQ(engine->playSound(sounds[(size_t)v % sounds.size()], nullptr, false, &channel), ZEVO_OK);
        voices.push_back(channel);
    }
    // The volumes move every round, so that the update gives the real channels to other voices each time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    int rounds = 0, failures = 0, swaps = 0;
    std::vector<bool> wasVirtual(voices.size(), false);
    while (std::chrono::steady_clock::now() < until || rounds < 20) {
        rounds++;
        for (size_t v = 0; v < voices.size(); v++)
            if (voices[v]->setVolume((float)((v * 7 + (size_t)rounds * 5) % 96) / 96.0f) != ZEVO_OK)
                failures++;
        for (size_t s = 0; s < sounds.size(); s++)
            if (sounds[s]->setMode((rounds + (int)s) % 2 ? ZEVO_LOOP_FORWARD : ZEVO_LOOP_PINGPONG) != ZEVO_OK)
                failures++;
        if (system->update() != ZEVO_OK)
            failures++;
        for (size_t v = 0; v < voices.size(); v++) {
            bool isVirtual = false, playing = false;
            if (voices[v]->isVirtual(&isVirtual) != ZEVO_OK || voices[v]->isPlaying(&playing) != ZEVO_OK || !playing)
                failures++;
            swaps += isVirtual != wasVirtual[v] ? 1 : 0;
            wasVirtual[v] = isVirtual;
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(failures, 0) << "calls that failed, or voices of a looping sound that ended";
    EXPECT_GT(swaps, 0) << "no voice moved between a real and a virtual channel";
    for (Channel* channel : voices)
        EXPECT_EQ(channel->stop(), ZEVO_OK);
    for (Sound* sound : sounds)
        EXPECT_EQ(sound->release(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

// One game thread creates (some of them starting) and releases batches of instances, so that the update thread
// loads the event's sample data for each batch's first instance and releases it with its last, while another
// game thread asks for the description's sample loading state over and over: the counts and the list of loaded
// samples it reads are the ones the update thread is changing.
TEST(PublicThreads, ASampleLoadingStateAskedWhileAnotherThreadsInstancesLoadAndReleaseTheSamples)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, &description));

    std::atomic<bool> done { false };
    std::atomic<int> failures { 0 }, asked { 0 }, badStates { 0 };
    std::thread asker([&] {
        while (!done) {
            int state = -1;
            if (description->getSampleLoadingState(&state) != ZEVO_OK)
                failures++;
            else if (state < ZEVO_SARNEL_LOADING_STATE_UNLOADING || state > ZEVO_SARNEL_LOADING_STATE_LOADED)
                badStates++; // nothing here fails to load
            asked++;
        }
    });
    std::thread player([&] {
        // The asker first runs, so that on a loaded machine its questions still meet the batches.
        waitForFirstPass(asked);
        // Batches of instances, each batch made in one update and released in the next: the first of a batch
        // loads the sample data, the last to go releases it; every one counts itself on the update thread.
        for (int round = 0; round < 40; round++) {
            std::vector<Sarnel::EventInstance*> batch(16, nullptr);
            for (Sarnel::EventInstance*& instance : batch)
                if (description->createInstance(&instance) != ZEVO_OK
                    || (round % 2 == 0 && instance->start() != ZEVO_OK))
                    failures++;
            if (system->update() != ZEVO_OK)
                failures++;
            for (Sarnel::EventInstance* instance : batch)
                if (instance && instance->release() != ZEVO_OK)
                    failures++;
            if (system->update() != ZEVO_OK)
                failures++;
        }
        done = true;
    });
    player.join();
    asker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(badStates.load(), 0);
    EXPECT_GT(asked.load(), 0);
    // The released instances play to their end; the last one takes the sample data with it.
    int state = -1;
    EXPECT_TRUE(PublicApiTest::updateUntil(system, [&] {
        return description->getSampleLoadingState(&state) == ZEVO_OK && state == ZEVO_SARNEL_LOADING_STATE_UNLOADED;
    })) << "the sample data is still " << state;
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

// A game thread loads and unloads a bank again and again while another looks up its master bus and its VCA by
// id as fast as it can: the first lookup after the bank's models arrive makes the bus's shadow while the update
// thread, finishing the load, makes the bus's playback instance and links it with the shadow it finds.
TEST(PublicThreads, ABusLookedUpWhileTheUpdateThreadFinishesItsBanksLoad)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank, true));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, nullptr));

    const ZEVO_GUID master = masterBusId(), vca = vcaId();
    std::atomic<bool> done { false };
    std::atomic<int> failures { 0 }, found { 0 }, linked { 0 }, passes { 0 };
    std::thread looker([&] {
        for (; !done; passes++) {
            Sarnel::Bus* bus = nullptr;
            Sarnel::VCA* fader = nullptr;
            // Not found while no bank holds them.
            if (system->getBusByID(&master, &bus) == ZEVO_OK) {
                found++;
                Zevo::ChannelGroup* group = nullptr;
                // 76 until the update thread linked the bus's instance, 30 once the bank went.
                if (bus->getChannelGroup(&group) == ZEVO_OK)
                    linked++;
            }
            if (system->getVCAByID(&vca, &fader) == ZEVO_OK)
                found++;
        }
    });
    // 40 loads at least, and on a loaded machine more, until the looking thread met a linked bus.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int cycle = 0; (cycle < 40 || linked == 0) && std::chrono::steady_clock::now() < until && failures == 0;
         cycle++) {
        Sarnel::Bank* loaded = nullptr;
        if (system->loadBankFile(bank.bankPath.c_str(), ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &loaded) != ZEVO_OK) {
            failures++;
            break;
        }
        int state = ZEVO_SARNEL_LOADING_STATE_LOADING;
        if (!PublicApiTest::updateUntil(system, [&] {
                return loaded->getLoadingState(&state) != ZEVO_OK || state != ZEVO_SARNEL_LOADING_STATE_LOADING;
            })
            || state != ZEVO_SARNEL_LOADING_STATE_LOADED)
            failures++;
        // The looking thread looks at the loaded bank at least once before it goes (the unload's flush does not
        // wait for the update period), however rarely a loaded machine lets it run.
        const int passed = passes;
        while (passes < passed + 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        if (loaded->unload() != ZEVO_OK || system->flushCommands() != ZEVO_OK)
            failures++;
    }
    done = true;
    looker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(found.load(), 0) << "the buses were looked up while their bank was there";
    EXPECT_GT(linked.load(), 0) << "and the master bus's shadow found its instance";
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

// One game thread loads and unloads the event's sample data over and over while another starts instances of it:
// the update thread's start asks the loading state, which counts the first thread's loads.
TEST(PublicThreads, SampleDataLoadedAndUnloadedWhileAnotherThreadStartsInstances)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, &description));

    std::atomic<bool> done { false };
    std::atomic<int> failures { 0 }, loads { 0 };
    std::thread loader([&] {
        while (!done) {
            if (description->loadSampleData() != ZEVO_OK || description->unloadSampleData() != ZEVO_OK)
                failures++;
            loads++;
        }
    });
    waitForFirstPass(loads);
    for (int round = 0; round < 200; round++) {
        Sarnel::EventInstance* instance = nullptr;
        if (description->createInstance(&instance) != ZEVO_OK || instance->start() != ZEVO_OK
            || instance->release() != ZEVO_OK || system->update() != ZEVO_OK)
            failures++;
    }
    done = true;
    loader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(loads.load(), 0);
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

// One game thread loads and unloads the event's sample data without pause while another starts batches of
// instances created in an update before: the update thread carries out a whole batch of starts, each asking the
// loading state, which counts the first thread's loads, with no lock taken between them. Every instance plays.
TEST(PublicThreads, SampleDataLoadsCountedWhileTheUpdateThreadStartsABatchOfInstances)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, &description));

    const int Batch = 64, Rounds = 20, PerRound = 4096;
    std::atomic<bool> done { false }, starting { false };
    std::atomic<int> failures { 0 }, loads { 0 }, rounds { 0 };
    // Loads and unloads while the update thread carries out a batch of starts, a few thousand at most each
    // time, so that the commands it is given stay bounded.
    std::thread loader([&] {
        while (!done) {
            if (!starting || loads >= PerRound * (rounds + 1)) {
                std::this_thread::yield();
                continue;
            }
            if (description->loadSampleData() != ZEVO_OK || description->unloadSampleData() != ZEVO_OK)
                failures++;
            loads++;
        }
    });
    sStarted = 0;
    for (int round = 0; round < Rounds && failures == 0; round++) {
        Sarnel::EventInstance* batch[Batch] = {};
        for (Sarnel::EventInstance*& instance : batch)
            if (description->createInstance(&instance) != ZEVO_OK || instance->setCallback(&countStarts) != ZEVO_OK)
                failures++;
        if (failures != 0 || system->flushCommands() != ZEVO_OK)
            break;
        for (Sarnel::EventInstance* instance : batch)
            if (instance->start() != ZEVO_OK || instance->release() != ZEVO_OK)
                failures++;
        starting = true;
        if (system->update() != ZEVO_OK)
            failures++;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sStarted < Batch * (round + 1) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        starting = false;
        rounds++;
    }
    // Their sample data came with the instances: every one of them starts.
    EXPECT_TRUE(PublicApiTest::updateUntil(system, [&] { return sStarted == Batch * Rounds; }))
        << sStarted << " of " << Batch * Rounds << " started";
    done = true;
    loader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(loads.load(), 0);
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

// A game thread loads a command capture for replay again and again while the update thread runs its updates,
// each of which takes the output rate anew; the replay paces itself by the rate it read when it loaded. The last
// one, started, plays through to its end.
TEST(PublicThreads, ACommandReplayLoadedWhileTheUpdateThreadRuns)
{
    ZevoTest::TempFolder folder;
    const std::string capture = folder.file("capture.txt");
    {
        FILE* file = fopen(capture.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string text = "Playback::frame, 0\nPlayback::version, 2, 67846\nPlayback::frame, 4800\n";
        ASSERT_EQ(fwrite(text.data(), 1, text.size(), file), text.size());
        ASSERT_EQ(fclose(file), 0);
    }
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    ASSERT_EQ(system->initialize(64, 0, 0, nullptr), ZEVO_OK);

    std::atomic<bool> done { false };
    std::atomic<int> failures { 0 }, updates { 0 };
    std::thread updater([&] {
        while (!done) {
            if (system->update() != ZEVO_OK)
                failures++;
            updates++;
        }
    });
    waitForFirstPass(updates);
    Sarnel::CommandReplay* replay = nullptr;
    const int Rounds = 1000;
    for (int round = 0; round < Rounds && failures == 0; round++) {
        float length = 0.0f;
        if (system->loadCommandReplay(capture.c_str(), 0, &replay) != ZEVO_OK || replay->getLength(&length) != ZEVO_OK
            || fabsf(length - 0.1f) > 1e-4f) {
            failures++;
            replay = nullptr;
            break;
        }
        if (round < Rounds - 1 && replay->release() != ZEVO_OK)
            failures++;
    }
    bool playing = false;
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->start(), ZEVO_OK);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int started = updates;
    // Stops once its last frame is due at the rate the replay read.
    while ((replay->isPlaying(&playing) == ZEVO_OK && playing) || updates < started + 2) {
        if (std::chrono::steady_clock::now() > until)
            break;
        std::this_thread::yield();
    }
    done = true;
    updater.join();
    EXPECT_FALSE(playing) << "the replay did not reach its end";
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(replay->release(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

// One game thread creates and starts instances while another releases every instance of the description, again
// and again: the update thread walks the description's list of instances, to which the first thread adds.
TEST(PublicThreads, AllInstancesReleasedWhileAnotherGameThreadCreatesMore)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 2400, &bank));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, &description));

    std::atomic<bool> done { false };
    std::atomic<int> failures { 0 }, releases { 0 };
    // The releasing thread's updates hand both threads' calls to the update thread, several walks in each batch.
    std::thread releaser([&] {
        while (!done) {
            for (int i = 0; i < 3; i++)
                if (description->releaseAllInstances() != ZEVO_OK)
                    failures++;
            if (system->update() != ZEVO_OK)
                failures++;
            releases++;
        }
    });
    std::thread creator([&] {
        // The releasing thread first runs, so that on a loaded machine its walks still meet the new instances.
        waitForFirstPass(releases);
        for (int i = 0; i < 1000; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (description->createInstance(&instance) != ZEVO_OK || (i % 2 == 0 && instance->start() != ZEVO_OK))
                failures++;
        }
        done = true;
    });
    creator.join();
    releaser.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(releases.load(), 0);
    // Whatever the last release left is released now; the description ends with no instance.
    ASSERT_EQ(description->releaseAllInstances(), ZEVO_OK);
    int count = -1;
    EXPECT_TRUE(PublicApiTest::updateUntil(system, [&] {
        return description->getInstanceCount(&count) == ZEVO_OK && count == 0;
    })) << count << " instances left";
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

std::atomic<int> sStopped { 0 };

ZEVO_RESULT countPlayback(uint32_t type, Sarnel::EventInstance*, void*)
{
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STARTED)
        sStarted++;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_STOPPED)
        sStopped++;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED)
        sDestroyed++;
    return ZEVO_OK;
}

struct UpdateMode
{
    const char* name;
    unsigned int flags;
};

class BlockingMemoryStats : public ::testing::TestWithParam<UpdateMode>
{
};

// A game thread asks for the engine's memory statistics with `blocking` over and over while the main thread
// plays 3D panned instances moved on every update: the runtime's update (on its own thread or in the main
// thread's update) sets the panners' parameters meanwhile, and the real-time mixer runs on its thread.
TEST_P(BlockingMemoryStats, AskedFromAnotherThreadWhilePannedInstancesMove)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank, false, false, false, 0, true));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRuntime(bank, &system, &description, 64, GetParam().flags));
    sStarted = 0;
    sStopped = 0;
    sDestroyed = 0;

    std::atomic<bool> done { false };
    std::atomic<int> passes { 0 }, wrong { 0 };
    std::thread stats([&] {
        int lastPeak = 0;
        while (!done) {
            int current = 0, peak = 0;
            if (Zevo::getMemoryStats(&current, &peak, true) != ZEVO_OK || current <= 0 || current > peak
                || peak < lastPeak)
                wrong++;
            lastPeak = peak;
            passes++;
        }
    });
    waitForFirstPass(passes);

    const int kInstances = 24;
    std::vector<Sarnel::EventInstance*> instances;
    int failures = 0;
    for (int i = 0; i < kInstances; i++) {
        Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
        const float angle = (float)i * 0.7f;
        ZEVO_3D_ATTRIBUTES at = { { 6.0f * cosf(angle), 0, 6.0f * sinf(angle) }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
        if (instance->setCallback(&countPlayback) != ZEVO_OK || instance->set3DAttributes(&at) != ZEVO_OK
            || instance->start() != ZEVO_OK)
            failures++;
        instances.push_back(instance);
    }
    int step = 0;
    // Every instance is moved on each update until all have played to their end.
    EXPECT_TRUE(PublicApiTest::updateUntil(system, [&] {
        step++;
        for (size_t k = 0; k < instances.size(); k++) {
            const float angle = (float)(step + (int)k) * 0.3f;
            ZEVO_3D_ATTRIBUTES moved = { { 5.0f * cosf(angle), 0, 5.0f * sinf(angle) }, {}, { 0, 0, 1 },
                                         { 0, 1, 0 } };
            if (instances[k]->set3DAttributes(&moved) != ZEVO_OK)
                failures++;
        }
        return sStopped.load() == kInstances;
    })) << sStarted.load() << " started, " << sStopped.load() << " stopped";
    EXPECT_EQ(sStarted.load(), kInstances);
    for (Sarnel::EventInstance* instance : instances)
        if (instance->release() != ZEVO_OK)
            failures++;
    EXPECT_TRUE(PublicApiTest::updateUntil(system, [&] { return sDestroyed.load() == kInstances; }))
        << sDestroyed.load() << " destroyed";
    done = true;
    stats.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(passes.load(), 0);
    EXPECT_EQ(wrong.load(), 0) << "of " << passes.load() << " statistics";
    ASSERT_EQ(system->release(), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

const UpdateMode kUpdateModes[] = { { "Asynchronous", 0 }, { "Synchronous", ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE } };
INSTANTIATE_TEST_SUITE_P(PublicThreads, BlockingMemoryStats, ::testing::ValuesIn(kUpdateModes),
                         [](const ::testing::TestParamInfo<UpdateMode>& info) { return std::string(info.param.name); });

// What a game thread issues just before another releases the system: a batch of one kind of command.
struct BatchCase
{
    const char* name;
    // SlowSampleData: sample data loaded from a bank whose file callbacks read slowly once the bank has loaded.
    enum Kind { Started, StartedAndReleased, SampleData, SlowSampleData, Buses, BankReloaded } kind;
    int count;
    // The runtime's updates fail (its callback after each update gives an error), so that the release's own
    // flushes return at once, without waiting for the update thread to carry out what was issued.
    bool updatesFail;
};

std::atomic<bool> sFailUpdates { false };
// Set on the update thread as it creates the instance that leads a batch: the batch is being carried out.
std::atomic<bool> sBatchStarted { false };

ZEVO_RESULT markBatchStarted(uint32_t type, Sarnel::EventInstance*, void*)
{
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATED)
        sBatchStarted = true;
    return ZEVO_OK;
}

ZEVO_RESULT failAfterUpdate(void*, unsigned int, void*, void*)
{
    return sFailUpdates ? ZEVO_ERR_INTERNAL : ZEVO_OK;
}

// The game's own file callbacks: the file its user data names, each read taking 2 ms once `sSlowReads` is set.
std::atomic<bool> sSlowReads { false };

ZEVO_RESULT openFile(const char*, unsigned int* size, void** handle, void* path)
{
    FILE* file = fopen((const char*)path, "rb");
    if (!file)
        return ZEVO_ERR_FILE_NOTFOUND;
    fseek(file, 0, SEEK_END);
    *size = (unsigned int)ftell(file);
    fseek(file, 0, SEEK_SET);
    *handle = file;
    return ZEVO_OK;
}

ZEVO_RESULT closeFile(void* handle, void*)
{
    fclose((FILE*)handle);
    return ZEVO_OK;
}

ZEVO_RESULT readFile(void* handle, void* buffer, unsigned int bytes, unsigned int* read, void*)
{
    if (sSlowReads)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    *read = (unsigned int)fread(buffer, 1, bytes, (FILE*)handle);
    return *read < bytes ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT seekFile(void* handle, unsigned int position, void*)
{
    return fseek((FILE*)handle, (long)position, SEEK_SET) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_NOSEEK;
}

void PrintTo(const BatchCase& c, std::ostream* os)
{
    *os << c.name << " x" << c.count << (c.updatesFail ? ", updates failing" : "");
}

// Issues `c` from a game thread, behind an instance that tells when the update thread reaches the batch, and
// publishes it with an update; true when every call gave OK (the update its failure, when updates fail).
bool issueBatch(const BatchCase& c, Sarnel::System* system, Sarnel::Bank** bank, const std::string& bankPath,
                Sarnel::EventDescription* description)
{
    Sarnel::EventInstance* lead = nullptr;
    bool ok = description->createInstance(&lead) == ZEVO_OK && lead->setCallback(&markBatchStarted) == ZEVO_OK;
    for (int i = 0; i < c.count && ok; i++) {
        Sarnel::EventInstance* instance = nullptr;
        Sarnel::Bus* bus = nullptr;
        switch (c.kind) {
        case BatchCase::Started:
        case BatchCase::StartedAndReleased:
            ok = description->createInstance(&instance) == ZEVO_OK && instance->setCallback(&countLifetime) == ZEVO_OK
                 && instance->start() == ZEVO_OK
                 && (c.kind == BatchCase::Started || instance->release() == ZEVO_OK);
            break;
        case BatchCase::SampleData:
        case BatchCase::SlowSampleData:
            ok = description->loadSampleData() == ZEVO_OK;
            break;
        case BatchCase::Buses:
            ok = system->getBus("bus:/Group", &bus) == ZEVO_OK && bus->setVolume(0.5f) == ZEVO_OK
                 && bus->setPaused(i % 2 == 0) == ZEVO_OK && bus->stopAllEvents(ZEVO_SARNEL_STOP_IMMEDIATE) == ZEVO_OK;
            break;
        case BatchCase::BankReloaded:
            ok = (*bank)->unload() == ZEVO_OK
                 && system->loadBankFile(bankPath.c_str(), ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, bank) == ZEVO_OK;
            break;
        }
    }
    return ok && system->update() == (c.updatesFail ? ZEVO_ERR_INTERNAL : ZEVO_OK);
}

class ReleaseWhileABatchRuns : public ::testing::TestWithParam<BatchCase>
{
};

// A game thread issues a batch of commands and publishes it with its update; another game thread releases the
// system as soon as the update thread, woken by the real-time mixer, is carrying out the batch (and, with the
// updates failing, still is when the release's flushes have returned at once). The release gives OK, every
// instance the batch made is destroyed with it, and the runtime leaves nothing behind.
TEST_P(ReleaseWhileABatchRuns, TheReleaseGivesOKAndLeavesNothingBehind)
{
    const BatchCase& c = GetParam();
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 48000, &bank, true));
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        Sarnel::System* system = nullptr;
        ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
        Zevo::System* engine = nullptr;
        ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
        ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
        // In place before the update thread starts, failing only once asked to.
        sFailUpdates = false;
        managerOf(system)->mCallback = failAfterUpdate;
        managerOf(system)->mCallbackMask = 2;
        ASSERT_EQ(system->initialize(64, 0, 0, nullptr), ZEVO_OK);
        Sarnel::Bank* loaded = nullptr;
        sSlowReads = false;
        if (c.kind == BatchCase::SlowSampleData) {
            ZEVO_SARNEL_BANK_INFO info;
            memset(&info, 0, sizeof(info));
            info.size = (int)sizeof(info);
            info.userdata = (void*)bank.bankPath.c_str();
            info.opencallback = openFile;
            info.closecallback = closeFile;
            info.readcallback = readFile;
            info.seekcallback = seekFile;
            ASSERT_EQ(system->loadBankCustom(&info, 0, &loaded), ZEVO_OK);
            sSlowReads = true;
        } else {
            ASSERT_EQ(system->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
        }
        Sarnel::EventDescription* description = nullptr;
        ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
        if (c.updatesFail) {
            sFailUpdates = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (system->update() == ZEVO_OK && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            ASSERT_EQ(system->update(), ZEVO_ERR_INTERNAL) << "the runtime's update never failed";
        }
        sCreated = 0;
        sDestroyed = 0;
        sBatchStarted = false;
        std::mutex mutex;
        std::condition_variable changed;
        bool issued = false, ok = false;
        std::thread game([&] {
            const bool done = issueBatch(c, system, &loaded, bank.bankPath, description);
            std::lock_guard<std::mutex> lock(mutex);
            ok = done;
            issued = true;
            changed.notify_all();
        });
        bool inTime = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            inTime = changed.wait_for(lock, std::chrono::seconds(60), [&] { return issued; });
        }
        // Released as soon as the update thread is carrying out the batch.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (inTime && !sBatchStarted && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        EXPECT_TRUE(sBatchStarted) << "the update thread never reached the batch";
        if (inTime) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
        game.join();
        sSlowReads = false;
        ASSERT_TRUE(inTime) << "the batch was not issued within 60 s";
        EXPECT_TRUE(ok) << "a call of the batch failed";
        // With its updates failing the runtime's release stops the update thread in the middle of the batch and
        // unloads the banks itself: what the batch made goes with them (the pool below).
        if (!c.updatesFail && (c.kind == BatchCase::Started || c.kind == BatchCase::StartedAndReleased)) {
            EXPECT_EQ(sDestroyed.load(), c.count) << "every instance made is destroyed, at the latest with the runtime";
        }
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
    }
}

const BatchCase kBatches[] = {
    { "Started", BatchCase::Started, 1, false },
    { "Started", BatchCase::Started, 200, false },
    { "StartedAndReleased", BatchCase::StartedAndReleased, 1, false },
    { "StartedAndReleased", BatchCase::StartedAndReleased, 200, false },
    { "SampleData", BatchCase::SampleData, 1, false },
    { "SampleData", BatchCase::SampleData, 50, false },
    { "SlowSampleData", BatchCase::SlowSampleData, 1, false },
    { "Buses", BatchCase::Buses, 1, false },
    { "Buses", BatchCase::Buses, 50, false },
    { "BankReloaded", BatchCase::BankReloaded, 1, false },
    { "StartedWhileUpdatesFail", BatchCase::Started, 200, true },
    { "StartedAndReleasedWhileUpdatesFail", BatchCase::StartedAndReleased, 200, true },
    { "SampleDataWhileUpdatesFail", BatchCase::SampleData, 50, true },
    { "BusesWhileUpdatesFail", BatchCase::Buses, 50, true },
};
INSTANTIATE_TEST_SUITE_P(PublicThreads, ReleaseWhileABatchRuns, ::testing::ValuesIn(kBatches),
                         [](const ::testing::TestParamInfo<BatchCase>& info) {
                             return std::string(info.param.name) + std::to_string(info.param.count);
                         });

} // namespace
