// A streamed sound whose read fails once, read through the game's file callbacks (its bank loaded with
// loadBankCustom, or every file through the engine's file system, System::setFileSystem), never goes silent
// with nothing said: the example's streamed wind either reads on at its next refill and is heard to its end,
// or its sound ends with SOUND_STOPPED (and the instance with STOPPED once its timeline is done). Every read
// the stream makes is failed once in turn, and its open. Through the engine's file system the stream opens on
// a loader thread and is read on the stream thread, as a game has it.
#include "example_game_support.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;

namespace {

/// The game's file callbacks over stdio: the bank's own handle (the first opened) reads on; the reads of
/// every handle opened after it (the stream's) are counted and the one numbered `failRead` fails once; with
/// `failOpen` the first open after the bank's fails. As the engine's file system (`engineWide`) every file is
/// read through them: the stream's handles are those of the bank's file opened once every bank has loaded.
struct GameFiles
{
    bool engineWide = false;
    std::atomic<bool> banksLoaded { false };
    /// The game's files, as the engine-wide callbacks reach them (they are handed no user data of the
    /// game's).
    static GameFiles* wide;
    std::atomic<int> opens { 0 };
    std::atomic<int> streamReads { 0 };
    int failRead = -1;
    std::atomic<bool> failOpen { false };
    std::atomic<bool> failed { false };
    /// The bank file: a custom bank's opens are given no name.
    std::string path;

    struct Handle
    {
        FILE* file;
        bool stream;
    };
    static ZEVO_RESULT open(const char* name, unsigned int* size, void** handle, void* userdata)
    {
        return opened(*static_cast<GameFiles**>(userdata), name, size, handle);
    }
    static ZEVO_RESULT wideOpen(const char* name, unsigned int* size, void** handle, void*)
    {
        return opened(wide, name, size, handle);
    }
    static ZEVO_RESULT opened(GameFiles* self, const char* name, unsigned int* size, void** handle)
    {
        const int n = self->opens++;
        const bool stream = self->engineWide ? self->banksLoaded && name && self->path == name : n > 0;
        if (stream && self->failOpen.exchange(false)) {
            self->failed = true;
            return ZEVO_ERR_FILE_NOTFOUND;
        }
        FILE* f = std::fopen(name && *name ? name : self->path.c_str(), "rb");
        if (!f)
            return ZEVO_ERR_FILE_NOTFOUND;
        std::fseek(f, 0, SEEK_END);
        *size = (unsigned int)std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        *handle = new Handle { f, stream };
        return ZEVO_OK;
    }
    static ZEVO_RESULT close(void* handle, void*)
    {
        Handle* h = static_cast<Handle*>(handle);
        std::fclose(h->file);
        delete h;
        return ZEVO_OK;
    }
    static ZEVO_RESULT read(void* handle, void* buffer, unsigned int size, unsigned int* read, void* userdata)
    {
        return readOn(*static_cast<GameFiles**>(userdata), handle, buffer, size, read);
    }
    static ZEVO_RESULT wideRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
    {
        return readOn(wide, handle, buffer, size, read);
    }
    static ZEVO_RESULT readOn(
        GameFiles* self, void* handle, void* buffer, unsigned int size, unsigned int* read)
    {
        Handle* h = static_cast<Handle*>(handle);
        *read = 0;
        if (h->stream && self->streamReads++ == self->failRead) {
            self->failed = true;
            return ZEVO_ERR_FILE_BAD;
        }
        *read = (unsigned int)std::fread(buffer, 1, size, h->file);
        return *read ? ZEVO_OK : ZEVO_ERR_FILE_EOF;
    }
    static ZEVO_RESULT seek(void* handle, unsigned int position, void*)
    {
        return std::fseek(static_cast<Handle*>(handle)->file, long(position), SEEK_SET) == 0
            ? ZEVO_OK
            : ZEVO_ERR_FILE_NOSEEK;
    }
};
GameFiles* GameFiles::wide = nullptr;

/// Every block the master group mixes: the loudest channel of each frame.
struct WindTap
{
    static WindTap* current;
    std::mutex lock;
    std::vector<float> frames;
    static ZEVO_RESULT read(
        ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int channels, int* outChannels)
    {
        std::memcpy(out, in, sizeof(float) * length * unsigned(channels));
        *outChannels = channels;
        if (!current)
            return ZEVO_OK;
        std::lock_guard<std::mutex> hold(current->lock);
        for (unsigned int f = 0; f < length; f++) {
            float loudest = 0.0f;
            for (int c = 0; c < channels; c++)
                loudest = std::max(loudest, std::fabs(in[f * unsigned(channels) + unsigned(c)]));
            current->frames.push_back(loudest);
        }
        return ZEVO_OK;
    }
};
WindTap* WindTap::current = nullptr;

struct WindCalls
{
    std::atomic<int> soundStopped { 0 };
    std::atomic<int> stopped { 0 };
    std::atomic<int> soundPlayed { 0 };
    std::atomic<int> startFailed { 0 };
    static ZEVO_RESULT callback(uint32_t type, Sarnel::EventInstance* instance, void*)
    {
        void* data = nullptr;
        if (instance->getUserData(&data) != ZEVO_OK || !data)
            return ZEVO_OK;
        WindCalls* self = static_cast<WindCalls*>(data);
        if (type & ZEVO_SARNEL_EVENT_CALLBACK_SOUND_STOPPED)
            self->soundStopped++;
        if (type & ZEVO_SARNEL_EVENT_CALLBACK_STOPPED)
            self->stopped++;
        if (type & ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED)
            self->soundPlayed++;
        if (type & ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED)
            self->startFailed++;
        return ZEVO_OK;
    }
};

struct WindOutcome
{
    int streamReads = 0;
    bool failed = false;
    int soundStopped = 0;
    int stopped = 0;
    int soundPlayed = 0;
    int startFailed = 0;
    /// ZEVO_SARNEL_LOADING_STATE_ERROR when the event's sample loading state read so in any update of its
    /// play, else 0.
    int loadingState = 0;
    /// The longest silence (in frames) inside the instance's play while its sound had not been reported
    /// stopped.
    long longestUnreportedSilence = 0;
    long frames = 0;
};

/// Whether a voice below `group` plays a sound that has opened (ready, or streaming).
bool playsAnOpenSound(ChannelGroup* group, int depth = 0)
{
    int channels = 0;
    if (group->getNumChannels(&channels) == ZEVO_OK)
        for (int i = 0; i < channels; i++) {
            Channel* channel = nullptr;
            Sound* sound = nullptr;
            int state = 0;
            if (group->getChannel(i, &channel) == ZEVO_OK && channel->getCurrentSound(&sound) == ZEVO_OK && sound
                && sound->getOpenState(&state) == ZEVO_OK
                && (state == ZEVO_OPENSTATE_STREAMING || state == ZEVO_OPENSTATE_READY))
                return true;
        }
    int groups = 0;
    if (depth < 32 && group->getNumGroups(&groups) == ZEVO_OK)
        for (int i = 0; i < groups; i++) {
            ChannelGroup* child = nullptr;
            if (group->getGroup(i, &child) == ZEVO_OK && playsAnOpenSound(child, depth + 1))
                return true;
        }
    return false;
}

/// Plays an example event (the streamed wind unless named) once, with the Ambience bank read through `files`,
/// to its instance's end or its failed start.
WindOutcome playWind(GameFiles* files, const char* path = "event:/Ambience/Wind")
{
    WindOutcome out;
    Sarnel::System* system = nullptr;
    EXPECT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    if (!system)
        return out;
    System* engine = nullptr;
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    const std::string folder = traffic::exampleFolder();
    if (files->engineWide) {
        GameFiles::wide = files;
        files->path = folder + "/Build/Desktop/Ambience.bank";
        EXPECT_EQ(engine->setFileSystem(GameFiles::wideOpen, GameFiles::close, GameFiles::wideRead,
                      GameFiles::seek, nullptr, nullptr, -1),
            ZEVO_OK);
    }
    // Through a bank's callbacks, loads and stream refills are made in the update: each read has its place in
    // the run. Through the engine's file system they are made as a game has them, on the loader threads and
    // the stream thread (the updates paced below while the stream opens).
    const unsigned int ownThreads = files->engineWide ? 0u : ZEVO_SARNEL_INIT_NO_LOADER_THREADS;
    const unsigned int streamFromUpdate = files->engineWide ? 0u : ZEVO_INIT_STREAM_FROM_UPDATE;
    EXPECT_EQ(system->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ownThreads,
                  ZEVO_INIT_MIX_FROM_UPDATE | streamFromUpdate, nullptr),
        ZEVO_OK);
    ExampleGame::loadPlugins(engine, folder);
    for (const std::string& name : traffic::bankNames()) {
        const std::string file = folder + "/Build/Desktop/" + name + ".bank";
        Sarnel::Bank* bank = nullptr;
        if (name != "Ambience" || files->engineWide) {
            EXPECT_EQ(system->loadBankFile(file.c_str(), 0, &bank), ZEVO_OK) << file;
            continue;
        }
        ZEVO_SARNEL_BANK_INFO info {};
        info.size = sizeof(info);
        // The runtime keeps its copy of the user data: it carries the pointer to the callbacks' state.
        info.userdata = &files;
        info.userdatalength = sizeof(files);
        info.opencallback = GameFiles::open;
        info.closecallback = GameFiles::close;
        info.readcallback = GameFiles::read;
        info.seekcallback = GameFiles::seek;
        files->path = file;
        EXPECT_EQ(system->loadBankCustom(&info, 0, &bank), ZEVO_OK);
    }
    files->banksLoaded = true;
    ChannelGroup* master = nullptr;
    EXPECT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
    ZEVO_DSP_DESCRIPTION d;
    std::memset(&d, 0, sizeof(d));
    d.sdkversion = 110;
    std::strcpy(d.name, "Test WindTap");
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.read = WindTap::read;
    DSP* unit = nullptr;
    EXPECT_EQ(engine->createDSP(&d, &unit), ZEVO_OK);
    EXPECT_EQ(master->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, unit), ZEVO_OK);
    WindTap tap;
    WindTap::current = &tap;
    WindCalls heard;
    Sarnel::EventDescription* description = nullptr;
    EXPECT_EQ(system->getEvent(path, &description), ZEVO_OK);
    Sarnel::EventInstance* instance = nullptr;
    if (description) {
        EXPECT_EQ(description->createInstance(&instance), ZEVO_OK);
    }
    if (instance) {
        EXPECT_EQ(instance->setUserData(&heard), ZEVO_OK);
        EXPECT_EQ(instance->setCallback(WindCalls::callback), ZEVO_OK);
        EXPECT_EQ(instance->start(), ZEVO_OK);
        EXPECT_EQ(instance->release(), ZEVO_OK);
    }
    // Until the instance has stopped (its timeline is eight seconds long), within a wall-time bound.
    long soundStoppedAt = -1;
    bool sawError = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With the loader threads the stream opens on one of them, in the time a real-time output gives it: until
    // its voice plays, each update waits a block's time at most for it (the non-real-time mix would otherwise
    // run on by seconds while it opens, and the wind start that late).
    const auto blockTime = std::chrono::microseconds(1000000LL * 1024 / 48000);
    bool voiceSeen = false;
    while (heard.stopped == 0 && heard.startFailed == 0 && std::chrono::steady_clock::now() < deadline) {
        for (const auto frame = std::chrono::steady_clock::now() + blockTime; files->engineWide && !voiceSeen
             && heard.soundStopped == 0 && std::chrono::steady_clock::now() < frame;) {
            voiceSeen = playsAnOpenSound(master);
            if (!voiceSeen)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        EXPECT_EQ(system->update(), ZEVO_OK);
        int state = 0;
        if (description && description->getSampleLoadingState(&state) == ZEVO_OK
            && state == ZEVO_SARNEL_LOADING_STATE_ERROR)
            sawError = true;
        std::lock_guard<std::mutex> hold(tap.lock);
        if (soundStoppedAt < 0 && heard.soundStopped > 0)
            soundStoppedAt = long(tap.frames.size());
    }
    WindTap::current = nullptr;
    out.soundStopped = heard.soundStopped;
    out.soundPlayed = heard.soundPlayed;
    out.startFailed = heard.startFailed;
    out.loadingState = sawError ? ZEVO_SARNEL_LOADING_STATE_ERROR : 0;
    out.stopped = heard.stopped;
    out.streamReads = files->streamReads;
    out.failed = files->failed;
    {
        std::lock_guard<std::mutex> hold(tap.lock);
        const long end = soundStoppedAt < 0 ? long(tap.frames.size()) : soundStoppedAt;
        // From the first sound on, up to the report of its end.
        long first = 0;
        while (first < end && tap.frames[size_t(first)] <= 1e-5f)
            first++;
        // Nothing heard and nothing reported: all of it is silence unexplained.
        if (first == end)
            first = 0;
        long run = 0;
        for (long i = first; i < end; i++) {
            run = tap.frames[size_t(i)] <= 1e-5f ? run + 1 : 0;
            out.longestUnreportedSilence = std::max(out.longestUnreportedSilence, run);
        }
        out.frames = long(tap.frames.size());
    }
    EXPECT_EQ(master->removeDSP(unit), ZEVO_OK);
    EXPECT_EQ(unit->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    GameFiles::wide = nullptr;
    return out;
}

TEST(StreamFailure, AStreamedSoundWhoseReadFailsReadsOnOrEndsWithItsCallbacks)
{
    ASSERT_FALSE(traffic::exampleFolder().empty());
    for (bool engineWide : { false, true }) {
        SCOPED_TRACE(engineWide ? "the engine's file system" : "the bank's file callbacks");
        GameFiles clean;
        clean.engineWide = engineWide;
        const WindOutcome reference = playWind(&clean);
        ASSERT_EQ(reference.stopped, 1);
        ASSERT_GT(reference.streamReads, 2) << "the wind streams";
        EXPECT_LT(reference.longestUnreportedSilence, 4800) << "the wind is heard throughout";
        for (int failRead = -1; failRead < reference.streamReads; failRead++) {
            SCOPED_TRACE(failRead < 0 ? std::string("the stream's open fails")
                                      : "stream read " + std::to_string(failRead) + " fails");
            GameFiles files;
            files.engineWide = engineWide;
            files.failRead = failRead;
            files.failOpen = failRead < 0;
            const WindOutcome o = playWind(&files);
            // The stream thread's pace may leave out the last read or two.
            EXPECT_TRUE(o.failed || failRead + 2 >= reference.streamReads) << "the failure was made";
            EXPECT_EQ(o.stopped, 1) << "the instance ends";
            // WindCalls on, or its end reported: never a stretch of silence (a tenth of a second) that
            // nothing explains.
            EXPECT_LT(o.longestUnreportedSilence, 4800) << "sound stopped " << o.soundStopped;
        }
    }
}

// An event whose sample data is read through the game's file callbacks (loaded by its own instance, without
// loadSampleData) and whose read or open fails: the game can tell, by START_FAILED or by the event's sample
// loading state reading ERROR while its instance plays, why nothing is heard.
TEST(StreamFailure, AnEventWhoseSampleDataFailsToLoadSaysSo)
{
    ASSERT_FALSE(traffic::exampleFolder().empty());
    for (const char* path : { "event:/Ambience/Fountain", "event:/Ambience/Birds" }) {
        SCOPED_TRACE(path);
        GameFiles clean;
        const WindOutcome reference = playWind(&clean, path);
        ASSERT_EQ(reference.stopped, 1);
        EXPECT_GT(reference.soundPlayed, 0);
        EXPECT_EQ(reference.loadingState, 0) << "no error without a failure";
        ASSERT_GT(reference.streamReads, 0) << "the samples are read from a handle of their own";
        for (int failRead = -1; failRead < reference.streamReads; failRead++) {
            SCOPED_TRACE(failRead < 0 ? std::string("the sample data's open fails")
                                      : "sample read " + std::to_string(failRead) + " fails");
            GameFiles files;
            files.failRead = failRead;
            files.failOpen = failRead < 0;
            const WindOutcome o = playWind(&files, path);
            ASSERT_TRUE(o.failed) << "the failure was made";
            EXPECT_TRUE(o.startFailed > 0 || o.loadingState == ZEVO_SARNEL_LOADING_STATE_ERROR)
                << "sounds played " << o.soundPlayed << " of " << reference.soundPlayed;
        }
    }
}

} // namespace
