// The command replay beyond a plain run: a seek puts a one-shot instance started before the seek time where it
// would be by then, commands that cannot be replayed are reported and what depends on them is skipped, a sample
// loading flush holds the replay until the sample data has loaded, and a captured session replayed into a fresh
// system writes the same audio.
#include "capture_test_support.h"
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_runtime_services.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <math.h>
#include <mutex>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

std::string guidText(const ZEVO_GUID& id)
{
    char text[64];
    snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.Data1, id.Data2, id.Data3,
             id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

bool writeText(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

/// Steps `system` until `replay` stops playing; false when it has not after `updates` flushes.
bool playToEnd(Sarnel::System* system, Sarnel::CommandReplay* replay, int updates)
{
    bool playing = true;
    for (int i = 0; i < updates && playing; i++) {
        if (system->flushCommands() != ZEVO_OK || replay->isPlaying(&playing) != ZEVO_OK)
            return false;
    }
    return !playing;
}

TEST(CommandReplaySeek, AOneshotStartedBeforeTheSeekTimeIsMovedToWhereItWouldBeByThen)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank));
    // Recorded handles are the capture's own numbers; the frames cover 0.1, 0.3 and 0.5 seconds.
    const std::string capture = "Playback::frame, 0\n"
                                "Playback::version, 2, 67846\n"
                                "System::loadBankFile, " +
                                bank.bankPath + ", 0, 100\n" + "Playback::loadBankFinished, " + guidText(bankId()) +
                                ", 100, 0\n" + "System::getEventByID, " + guidText(eventId()) +
                                ", 101\n"
                                "EventDescription::createInstance, 101, 102\n"
                                "EventInstance::start, 102\n"
                                "Playback::frame, 4800\n"
                                "Playback::frame, 9600\n"
                                "Playback::frame, 9600\n";
    const std::string path = folder.file("capture.txt");
    ASSERT_TRUE(writeText(path, capture));

    struct Case
    {
        float seek;
        /// The timeline position the replay sets after the start, in milliseconds; none without a seek.
        std::vector<std::string> positions;
    } cases[] = {
        { -1.0f, {} },
        // Started at 0 s: the seek time is how far in the instance should be.
        { 0.25f, { "EventInstance::setTimelinePosition, H, 250" } },
        { 0.05f, { "EventInstance::setTimelinePosition, H, 50" } },
    };
    for (const Case& c : cases) {
        Sarnel::System* system = startSystem(false);
        Manager* manager = managerOf(system);
        Chunks chunks;
        ASSERT_EQ(manager->monitoring()->setDataCallback(&Chunks::callback, &chunks), ZEVO_OK);
        ASSERT_EQ(manager->monitoring()->setDataSubTypeEnabled(Monitoring::CommandCapture, true), ZEVO_OK);
        ASSERT_EQ(system->update(), ZEVO_OK);
        Sarnel::CommandReplay* replay = nullptr;
        ASSERT_EQ(system->loadCommandReplay(path.c_str(), ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT, &replay), ZEVO_OK);
        float length = 0.0f;
        ASSERT_EQ(replay->getLength(&length), ZEVO_OK);
        EXPECT_NEAR(length, 0.5f, 1e-4f);
        if (c.seek >= 0.0f) {
            ASSERT_EQ(replay->seekToTime(c.seek), ZEVO_OK);
        }
        ASSERT_EQ(replay->start(), ZEVO_OK);
        EXPECT_TRUE(playToEnd(system, replay, 200));
        // The replayed calls as this system captured them, the instance's handle named H.
        std::string instance;
        std::vector<std::string> positions;
        for (const std::string& line : linesOf(chunks.all())) {
            const std::string create = "EventDescription::createInstance, ";
            if (line.rfind(create, 0) == 0)
                instance = line.substr(line.rfind(", ") + 2);
            const std::string set = "EventInstance::setTimelinePosition, " + instance + ", ";
            if (!instance.empty() && line.rfind(set, 0) == 0)
                positions.push_back("EventInstance::setTimelinePosition, H, " + line.substr(set.size()));
        }
        EXPECT_FALSE(instance.empty()) << chunks.all();
        EXPECT_EQ(positions, c.positions) << c.seek;
        ASSERT_EQ(replay->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
    }
}

TEST(CommandReplayFailures, FailingCommandsAreReportedAndWhatDependsOnThemIsSkipped)
{
    struct Case
    {
        const char* name;
        std::string capture;
        /// The reports the replay gives, as function and result.
        std::vector<std::pair<std::string, ZEVO_RESULT>> reports;
    } cases[] = {
        // The trigger's cue never appeared, so its record names instance 0; the line after it still runs.
        { "trigger without its cue",
          "CueInstance::trigger, 9\n"
          "System::setNumListeners, 3\n",
          { { "EventInstance::triggerCue", ZEVO_ERR_INVALID_HANDLE } } },
        // A memory address and a plug-in description do not outlive the recorded run; the list item, the
        // instance and its start depend on the bank that was not loaded and are skipped without a report.
        { "loads that cannot be replayed",
          "System::loadBankMemory, 0x7f0012345640, 4096, 0, 0, 100\n"
          "Bank::getEventListItem, 100, 0, " +
              guidText(eventId()) +
              ", 101\n"
              "EventDescription::createInstance, 101, 102\n"
              "EventInstance::start, 102\n"
              "System::registerPlugin\n"
              "System::setNumListeners, 3\n",
          { { "System::loadBankMemory", ZEVO_ERR_UNSUPPORTED }, { "System::registerPlugin", ZEVO_ERR_UNSUPPORTED } } },
        // Handles of every kind share one table: a bank's handle where an instance or a description belongs is
        // refused as no handle, never read as the other kind.
        { "a bank's handle in place of an instance and a description",
          "System::loadBankFile, missing.bank, 0, 100\n"
          "EventInstance::release, 100\n"
          "EventDescription::createInstance, 100, 102\n"
          "System::setNumListeners, 3\n",
          { { "EventInstance::release", ZEVO_ERR_INVALID_HANDLE },
            { "EventDescription::createInstance", ZEVO_ERR_INVALID_HANDLE } } },
    };
    for (const Case& c : cases) {
        ZevoTest::TempFolder folder;
        const std::string path = folder.file("capture.txt");
        ASSERT_TRUE(writeText(path, "Playback::version, 2, 67846\n" + c.capture));
        Sarnel::System* system = startSystem(false);
        Sarnel::CommandReplay* replay = nullptr;
        ASSERT_EQ(system->loadCommandReplay(path.c_str(), ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT, &replay), ZEVO_OK);
        ZevoTest::ErrorCapture errors;
        ASSERT_EQ(replay->start(), ZEVO_OK);
        EXPECT_TRUE(playToEnd(system, replay, 20)) << c.name;
        std::vector<std::pair<std::string, ZEVO_RESULT>> reported;
        for (const ZevoTest::ErrorReport& report : errors.reports())
            reported.push_back({ report.function, report.result });
        EXPECT_EQ(reported, c.reports) << c.name;
        EXPECT_EQ(managerOf(system)->mListenerCount, 3) << c.name << ": the last line ran";
        ASSERT_EQ(replay->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
    }
}

// A replay may load recorded banks from a folder of its choice; a folder that would make the path too long for
// the record is refused rather than cut to a path that could name another file.
TEST(CommandReplayBankPath, RecordedBanksLoadFromTheChosenFolderAndAPathTooLongIsRefused)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank));
    const std::string name = bank.bankPath.substr(bank.bankPath.find_last_of('/') + 1);
    const std::string path = folder.file("capture.txt");
    ASSERT_TRUE(writeText(path, "Playback::version, 2, 67846\n"
                                "System::loadBankFile, /recorded/elsewhere/" + name + ", 0, 100\n"
                                "System::setNumListeners, 3\n"));
    struct Case
    {
        std::string bankFolder;
        bool loaded;
        std::vector<std::pair<std::string, ZEVO_RESULT>> reports;
    } cases[] = {
        { folder.path(), true, {} },
        { folder.path() + "/", true, {} },
        { folder.path() + "/" + std::string(600, 'x'), false, { { "System::loadBankFile", ZEVO_ERR_INVALID_PARAM } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bankFolder.size());
        Sarnel::System* system = startSystem(false);
        Sarnel::CommandReplay* replay = nullptr;
        ASSERT_EQ(system->loadCommandReplay(path.c_str(),
                                            ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT | ZEVO_SARNEL_COMMANDREPLAY_KEEP_OBJECTS,
                                            &replay),
                  ZEVO_OK);
        ASSERT_EQ(replay->setBankPath(c.bankFolder.c_str()), ZEVO_OK);
        ZevoTest::ErrorCapture errors;
        ASSERT_EQ(replay->start(), ZEVO_OK);
        EXPECT_TRUE(playToEnd(system, replay, 20));
        std::vector<std::pair<std::string, ZEVO_RESULT>> reported;
        for (const ZevoTest::ErrorReport& report : errors.reports())
            reported.push_back({ report.function, report.result });
        EXPECT_EQ(reported, c.reports);
        EXPECT_EQ(managerOf(system)->mListenerCount, 3) << "the last line ran";
        Sarnel::EventDescription* description = nullptr;
        const ZEVO_GUID id = eventId();
        EXPECT_EQ(system->getEventByID(&id, &description) == ZEVO_OK, c.loaded);
        ASSERT_EQ(replay->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
    }
}

/// A user file system over stdio whose reads from any thread but the first opener of a bank file wait while the
/// gate is shut (20 s at most): the bank loader opens the bank first, so the sample loader's reads are held.
struct ReadGate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    bool opened = false;
    std::thread::id firstOpener;
    int held = 0;
    std::vector<std::string> names;

    static ReadGate* instance;

    static ZEVO_RESULT fileOpen(const char* name, unsigned int* size, void** handle, void*)
    {
        {
            std::lock_guard<std::mutex> lock(instance->mutex);
            if (!instance->opened && strstr(name, ".bank")) {
                instance->opened = true;
                instance->firstOpener = std::this_thread::get_id();
            }
            instance->names.push_back(name);
        }
        FILE* file = fopen(name, "rb");
        if (!file)
            return ZEVO_ERR_FILE_NOTFOUND;
        fseek(file, 0, SEEK_END);
        *size = (unsigned int)ftell(file);
        fseek(file, 0, SEEK_SET);
        *handle = file;
        return ZEVO_OK;
    }
    static ZEVO_RESULT fileClose(void* handle, void*)
    {
        fclose(static_cast<FILE*>(handle));
        return ZEVO_OK;
    }
    static ZEVO_RESULT fileRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
    {
        {
            std::unique_lock<std::mutex> lock(instance->mutex);
            if (std::this_thread::get_id() != instance->firstOpener && !instance->open) {
                instance->held++;
                instance->changed.notify_all();
                // Bounded, so that a replay that fails to wait ends in failed checks, not in a hang.
                instance->changed.wait_for(lock, std::chrono::seconds(20), [] { return instance->open; });
            }
        }
        *read = (unsigned int)fread(buffer, 1, size, static_cast<FILE*>(handle));
        return *read < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
    static ZEVO_RESULT fileSeek(void* handle, unsigned int position, void*)
    {
        return fseek(static_cast<FILE*>(handle), (long)position, SEEK_SET) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_NOSEEK;
    }

    /// Makes this gate the file system of `system`'s engine.
    bool install(Sarnel::System* system)
    {
        instance = this;
        Zevo::System* engine = nullptr;
        return system->getLowLevelSystem(&engine) == ZEVO_OK
            && engine->setFileSystem(&fileOpen, &fileClose, &fileRead, &fileSeek, nullptr, nullptr, -1)
            == ZEVO_OK;
    }

    void setOpen(bool value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = value;
        changed.notify_all();
    }
    /// Waits until a read is held; false after `seconds`.
    bool waitHeld(int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return held > 0; });
    }
};
ReadGate* ReadGate::instance = nullptr;

TEST(CommandReplayFlush, ASampleLoadingFlushHoldsTheReplayUntilTheSampleDataHasLoaded)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank));
    const std::string capture = "Playback::version, 2, 67846\n"
                                "System::loadBankFile, " +
                                bank.bankPath + ", 0, 100\n" + "Playback::loadBankFinished, " + guidText(bankId()) +
                                ", 100, 0\n" + "System::getEventByID, " + guidText(eventId()) +
                                ", 101\n"
                                "EventDescription::loadSampleData, 101\n"
                                "System::flushSampleLoading\n"
                                "System::setNumListeners, 3\n";
    const std::string path = folder.file("capture.txt");
    ASSERT_TRUE(writeText(path, capture));

    ReadGate gate;
    Sarnel::System* system = startSystem(false);
    ASSERT_TRUE(gate.install(system));
    // The bank stays loaded after the replay, so that its loading state can be read.
    Sarnel::CommandReplay* replay = nullptr;
    ASSERT_EQ(system->loadCommandReplay(path.c_str(),
                                        ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT | ZEVO_SARNEL_COMMANDREPLAY_KEEP_OBJECTS,
                                        &replay),
              ZEVO_OK);
    // The capture is read whole by the load; from here on only the bank loader reads unhindered.
    gate.setOpen(false);
    ASSERT_EQ(replay->start(), ZEVO_OK);

    // Until the held read goes on, the line after the flush never runs, however many updates pass.
    bool held = false;
    for (int i = 0; i < 200 && !held; i++) {
        ASSERT_EQ(system->flushCommands(), ZEVO_OK);
        held = gate.waitHeld(0);
    }
    EXPECT_TRUE(held || gate.waitHeld(10)) << "the sample loader read the bank";
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(system->flushCommands(), ZEVO_OK);
    bool playing = false;
    EXPECT_EQ(replay->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    EXPECT_NE(managerOf(system)->mListenerCount, 3) << "the replay waited at the flush";

    // The load finishes on the sample thread in its own time: step until the replay ends, within a deadline.
    gate.setOpen(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    playing = true;
    while (playing && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(system->flushCommands(), ZEVO_OK);
        ASSERT_EQ(replay->isPlaying(&playing), ZEVO_OK);
    }
    EXPECT_FALSE(playing);
    EXPECT_EQ(managerOf(system)->mListenerCount, 3) << "the replay went on once the data had loaded";
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    int state = ZEVO_SARNEL_LOADING_STATE_ERROR;
    EXPECT_EQ(description->getSampleLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADED);
    ASSERT_EQ(replay->release(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    ReadGate::instance = nullptr;
}

TEST(CommandReplayFile, ACaptureIsReadThroughTheGamesFileSystemInBlocksAndLongLinesContinue)
{
    // Over two 32 KiB blocks of lines, a line of 1,500 bytes that continues as a line the parser passes over,
    // and a last line without a line feed.
    std::string capture = "Playback::version, 2, 67846\n";
    while (capture.size() < 70 * 1024)
        capture += "System::setNumListeners, 2\n";
    capture += std::string(1500, ' ') + "\n";
    capture += "System::setNumListeners, 3";
    ZevoTest::TempFolder folder;
    const std::string path = folder.file("capture.txt");
    ASSERT_TRUE(writeText(path, capture));

    ReadGate gate;
    Sarnel::System* system = startSystem(false);
    ASSERT_TRUE(gate.install(system));
    Sarnel::CommandReplay* replay = nullptr;
    ASSERT_EQ(system->loadCommandReplay(path.c_str(), ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT, &replay), ZEVO_OK);
    EXPECT_EQ(gate.names, std::vector<std::string>{ path });
    ASSERT_EQ(replay->start(), ZEVO_OK);
    EXPECT_TRUE(playToEnd(system, replay, 2000));
    EXPECT_EQ(managerOf(system)->mListenerCount, 3) << "the last line was read";
    ASSERT_EQ(replay->release(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    ReadGate::instance = nullptr;
}

/// The engine's 32-bit float WAV driver.
const int kFloatDriver = 4;

/// A synchronous system writing its output faster than real time into `wav`, its samples loaded in the update.
Sarnel::System* startWavSystem(const std::string& wav)
{
    Sarnel::System* system = nullptr;
    EXPECT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(engine->setDriver(kFloatDriver), ZEVO_OK);
    EXPECT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->initialize(64, ZEVO_SARNEL_INIT_NO_LOADER_THREADS, ZEVO_INIT_STREAM_FROM_UPDATE,
                                 (void*)wav.c_str()),
              ZEVO_OK);
    return system;
}

/// The left channel of a float WAV from its first sound on, `frames` long (shorter when the file ends).
std::vector<float> soundFrom(const std::string& wav, size_t frames)
{
    const std::vector<float> all = ZevoTest::readFloatData(wav);
    std::vector<float> left;
    bool sounding = false;
    for (size_t i = 0; i + 1 < all.size() && left.size() < frames; i += 2) {
        sounding = sounding || all[i] != 0.0f;
        if (sounding)
            left.push_back(all[i]);
    }
    return left;
}

TEST(CommandReplayAudio, AReplayedSessionWritesTheSameSound)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    const int frames = 4800;
    ASSERT_TRUE(writeTestBank(folder.path(), frames, &bank, true));
    const std::string recordedWav = folder.file("recorded.wav"), replayedWav = folder.file("replayed.wav");

    // The game's session: the bank, a bus and a parameter set, the event played and released; captured.
    std::string captured;
    {
        Sarnel::System* game = startWavSystem(recordedWav);
        Manager* manager = managerOf(game);
        Chunks chunks;
        ASSERT_EQ(manager->monitoring()->setDataCallback(&Chunks::callback, &chunks), ZEVO_OK);
        ASSERT_EQ(manager->monitoring()->setDataSubTypeEnabled(Monitoring::CommandCapture, true), ZEVO_OK);
        ASSERT_EQ(game->update(), ZEVO_OK);
        Sarnel::Bank* loaded = nullptr;
        ASSERT_EQ(game->loadBankFile(bank.bankPath.c_str(), 0, &loaded), ZEVO_OK);
        Sarnel::Bus* group = nullptr;
        ASSERT_EQ(game->getBus("bus:/Group", &group), ZEVO_OK);
        ASSERT_EQ(group->setVolume(0.5f), ZEVO_OK);
        Sarnel::EventDescription* description = nullptr;
        ASSERT_EQ(game->getEvent("event:/Test", &description), ZEVO_OK);
        Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
        ASSERT_EQ(instance->setParameterValue("Speed", 7.0f), ZEVO_OK);
        ASSERT_EQ(game->update(), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
        for (int i = 0; i < 200 && Sarnel::isValidHandle(instance); i++)
            ASSERT_EQ(game->update(), ZEVO_OK);
        ASSERT_FALSE(Sarnel::isValidHandle(instance)) << "the instance played to its end";
        // A last call, so that the capture runs until the sound has ended.
        ASSERT_EQ(group->setVolume(0.5f), ZEVO_OK);
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(game->update(), ZEVO_OK);
        captured = chunks.all();
        ASSERT_EQ(game->release(), ZEVO_OK);
    }
    const std::string path = folder.file("session.txt");
    ASSERT_TRUE(writeText(path, captured));

    // The same session replayed at its recorded pace into a fresh system.
    {
        Sarnel::System* fresh = startWavSystem(replayedWav);
        Sarnel::CommandReplay* replay = nullptr;
        ASSERT_EQ(fresh->loadCommandReplay(path.c_str(), ZEVO_SARNEL_COMMANDREPLAY_NORMAL, &replay), ZEVO_OK);
        ASSERT_EQ(replay->start(), ZEVO_OK);
        bool playing = true;
        for (int i = 0; i < 2000 && playing; i++) {
            ASSERT_EQ(fresh->update(), ZEVO_OK);
            ASSERT_EQ(replay->isPlaying(&playing), ZEVO_OK);
        }
        EXPECT_FALSE(playing) << "the replay reached its end";
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(fresh->update(), ZEVO_OK);
        ASSERT_EQ(replay->release(), ZEVO_OK);
        ASSERT_EQ(fresh->release(), ZEVO_OK);
    }

    // Aligned on their first sound, both files hold the same samples, and the same silence after them.
    const size_t span = (size_t)frames + 4096;
    const std::vector<float> recorded = soundFrom(recordedWav, span), replayed = soundFrom(replayedWav, span);
    ASSERT_GE(recorded.size(), (size_t)frames);
    double energy = 0.0;
    for (float sample : recorded)
        energy += (double)sample * sample;
    EXPECT_GT(energy, 0.001) << "the session was heard";
    ASSERT_EQ(replayed.size(), recorded.size());
    int mismatches = 0;
    for (size_t i = 0; i < recorded.size(); i++)
        if (recorded[i] != replayed[i] && mismatches++ < 5)
            ADD_FAILURE() << "frame " << i << ": " << replayed[i] << " replayed against " << recorded[i];
    EXPECT_EQ(mismatches, 0);
}

} // namespace
