// What a game sets before an instance starts holds from the first sample the output mixes of it, on the example
// project's banks: the instance's volume, a bus's volume and mute, its distance and its pan. The example's events
// start in one frame with the state set before the start (or while they are stopped or paused, before a second
// start or the resume), and the output's first block, read by a unit at the head of the master group, is compared
// with its reference: silence for a state that silences what it reaches; the authored first block at the gain, for
// a volume; for a place, the authored first block panned with the gains the same place has once it is set after
// the start and has settled (a resumed block, which goes on with other content, by its balance across channels).
// With the real-time output and the non-real-time ones, in either update mode. Then batches of a hundred
// instances at a low volume, started together, never clip.
#include "example_game_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>


using namespace Zevo::Sarnel;

namespace FirstBlockTest {

const double WaitSeconds = 30.0;
const int BlockFrames = 1024;
/// Blocks mixed after every instance has begun (or been refused) before a render ends.
const int TrailingBlocks = 4;
const float SilencePeak = 1e-5f;
/// Where a first play has died away before a second start: 12 dB below SilencePeak, so that what still rings
/// of it (a reverb's tail, fading) stays below that while the second play is heard.
const float QuietPeak = SilencePeak / 4;
const double LevelToleranceDb = 0.1;
/// Where a change set after the start has settled, and for how long its gains are measured, in blocks.
const int SettledFrom = 8;
const int SettledBlocks = 8;

/// What the master group's head hands the output while armed, interleaved.
struct Capture
{
    static Capture* current; // the fixture's, while it lives
    std::mutex lock;
    bool armed = false;
    int channels = 0;
    bool formatChanged = false;
    bool keep = true; // else only the peak and the samples over full scale are counted
    float peak = 0.0f;
    float blockPeak = 0.0f; // of the last block read, armed or not
    long long overFullScale = 0;
    long long framesSeen = 0;
    long long silentFrames = 0; // since the last sample over the silence peak
    std::vector<float> samples;

    static ZEVO_RESULT read(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels,
        int* outChannels)
    {
        std::memcpy(out, in, sizeof(float) * length * unsigned(inChannels));
        *outChannels = inChannels;
        Capture* self = current;
        if (!self || inChannels <= 0)
            return ZEVO_OK;
        std::lock_guard<std::mutex> guard(self->lock);
        float blockPeak = 0.0f;
        for (unsigned int i = 0; i < length * unsigned(inChannels); i++)
            blockPeak = std::max(blockPeak, std::fabs(in[i]));
        self->blockPeak = blockPeak;
        if (!self->armed)
            return ZEVO_OK;
        for (unsigned int i = 0; i < length * unsigned(inChannels); i++) {
            const float magnitude = std::fabs(in[i]);
            self->peak = std::max(self->peak, magnitude);
            self->overFullScale += magnitude > 1.0f ? 1 : 0;
            if (magnitude > SilencePeak)
                self->silentFrames = -(long long)(i / unsigned(inChannels)) - 1;
        }
        self->silentFrames += length;
        self->framesSeen += length;
        if (!self->keep)
            return ZEVO_OK;
        if (inChannels == self->channels) {
            self->samples.insert(self->samples.end(), in, in + length * unsigned(inChannels));
            return ZEVO_OK;
        }
        // The master mixes a narrower silence while nothing plays.
        if (std::any_of(in, in + length * unsigned(inChannels), [](float v) { return v != 0.0f; })) {
            self->formatChanged = true;
        }
        self->samples.resize(self->samples.size() + size_t(length) * size_t(self->channels), 0.0f);
        return ZEVO_OK;
    }
    void arm(bool on)
    {
        std::lock_guard<std::mutex> guard(lock);
        armed = on;
        if (on) {
            samples.clear();
            formatChanged = false;
            peak = 0.0f;
            overFullScale = 0;
            framesSeen = 0;
            silentFrames = 0;
        }
    }
    /// Whether the last block read was below hearing by the margin of QuietPeak.
    bool quiet()
    {
        std::lock_guard<std::mutex> guard(lock);
        return blockPeak <= QuietPeak;
    }
    size_t frames()
    {
        std::lock_guard<std::mutex> guard(lock);
        return size_t(framesSeen);
    }
    long long silence()
    {
        std::lock_guard<std::mutex> guard(lock);
        return silentFrames;
    }
};
Capture* Capture::current = nullptr;

/// What the runtime reported of an instance's start, through its callback.
struct Starts
{
    std::atomic<int> begun { 0 };
    std::atomic<int> stopped { 0 };
    static ZEVO_RESULT callback(uint32_t type, EventInstance* instance, void*)
    {
        void* data = nullptr;
        if (instance->getUserData(&data) != ZEVO_OK || !data)
            return ZEVO_OK;
        if (type & (ZEVO_SARNEL_EVENT_CALLBACK_STARTED | ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED))
            static_cast<Starts*>(data)->begun++;
        if (type & ZEVO_SARNEL_EVENT_CALLBACK_STOPPED)
            static_cast<Starts*>(data)->stopped++;
        return ZEVO_OK;
    }
};

/// A state a game sets: on every instance, or on a bus.
struct Setting
{
    std::string name;
    enum Kind { None, InstanceVolume, BusVolume, BusMute, Place } kind = None;
    float value = 1.0f;
    std::string bus;
    ZEVO_VECTOR place {};
};

struct Mode
{
    const char* name;
    ZEVO_OUTPUTTYPE output;
    bool synchronous;
    /// Every bus and place; otherwise the instances' volume, the master bus's mute and (with `places`) two
    /// places.
    bool everyState;
    bool places;
    bool realTime() const { return output == ZEVO_OUTPUTTYPE_NOSOUND; }
};

/// A render from the first sound on (its onset: the first sample that is not zero), `channels` wide.
struct Render
{
    int channels = 0;
    float peak = 0.0f; // of the whole render
    std::vector<float> samples; // from the onset
    bool silent() const { return peak <= SilencePeak; }
    /// Frames [from, from + count) of the render, zeros past its end.
    Render window(size_t from, size_t count) const
    {
        Render part;
        part.channels = channels;
        part.samples.assign(count * size_t(channels), 0.0f);
        for (size_t i = 0; i < part.samples.size() && from * size_t(channels) + i < samples.size(); i++) {
            part.samples[i] = samples[from * size_t(channels) + i];
            part.peak = std::max(part.peak, std::fabs(part.samples[i]));
        }
        return part;
    }
    Render firstBlock() const { return window(0, BlockFrames); }
    double rms(int channel) const
    {
        double sum = 0;
        size_t frames = 0;
        for (size_t i = size_t(channel); i < samples.size(); i += size_t(channels), frames++)
            sum += double(samples[i]) * samples[i];
        return frames ? std::sqrt(sum / double(frames)) : 0.0;
    }
    float channelPeak(int channel) const
    {
        float value = 0.0f;
        for (size_t i = size_t(channel); i < samples.size(); i += size_t(channels))
            value = std::max(value, std::fabs(samples[i]));
        return value;
    }
    /// Each channel scaled by its gain.
    Render scaled(const std::vector<double>& gains) const
    {
        Render out = *this;
        out.peak = 0.0f;
        for (size_t i = 0; i < out.samples.size(); i++) {
            out.samples[i] = float(out.samples[i] * gains[i % size_t(channels)]);
            out.peak = std::max(out.peak, std::fabs(out.samples[i]));
        }
        return out;
    }
};

Render fromOnset(const std::vector<float>& samples, int channels)
{
    Render render;
    render.channels = channels;
    const size_t width = size_t(channels > 0 ? channels : 1);
    size_t onset = samples.size();
    for (size_t i = 0; i < samples.size(); i++) {
        render.peak = std::max(render.peak, std::fabs(samples[i]));
        if (onset == samples.size() && samples[i] != 0.0f)
            onset = i - i % width;
    }
    render.samples.assign(samples.begin() + long(onset), samples.end());
    return render;
}

/// Where the first block `heard` differs from `reference` beyond the tolerances: each channel's level within
/// 0.1 dB, a channel silent in the reference silent; empty when it does not.
std::string compare(const Render& heard, const Render& reference)
{
    char text[256];
    if (heard.channels != reference.channels)
        return "a different output format";
    for (int channel = 0; channel < reference.channels; channel++) {
        if (reference.channelPeak(channel) <= SilencePeak) {
            if (heard.channelPeak(channel) > SilencePeak) {
                std::snprintf(text, sizeof text, "channel %d: peak %g where the reference is silent", channel,
                    heard.channelPeak(channel));
                return text;
            }
            continue;
        }
        const double db = 20.0 * std::log10(heard.rms(channel) / reference.rms(channel));
        if (!(std::fabs(db) <= LevelToleranceDb)) {
            std::snprintf(text, sizeof text, "channel %d: level %+.3f dB from the reference", channel, db);
            return text;
        }
    }
    return "";
}

/// Where the balance of the first block `heard` across its channels differs from `reference`'s, as compare()
/// finds it once `heard` is brought to the reference's level on the reference's loudest channel (a resumed
/// instance goes on with other content than its first block: only where it is placed can be compared).
std::string compareBalance(const Render& heard, const Render& reference)
{
    if (heard.channels != reference.channels || reference.channels <= 0)
        return "a different output format";
    int loudest = 0;
    for (int channel = 1; channel < reference.channels; channel++)
        if (reference.rms(channel) > reference.rms(loudest))
            loudest = channel;
    if (!(heard.rms(loudest) > 0.0))
        return compare(heard, reference); // silence, which only a silent reference is
    const double gain = reference.rms(loudest) / heard.rms(loudest);
    return compare(heard.scaled(std::vector<double>(size_t(heard.channels), gain)), reference);
}

class FirstBlocks : public ::testing::TestWithParam<Mode>
{
protected:
    void SetUp() override
    {
        mFolder = traffic::exampleFolder();
        ASSERT_FALSE(mFolder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
        Capture::current = &mCapture;
    }
    void TearDown() override
    {
        close();
        Capture::current = nullptr;
    }

    /// A runtime on the example's banks with their sample data, its random choices seeded alike each time.
    void open()
    {
        const Mode mode = GetParam();
        ASSERT_EQ(System::create(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->getLowLevelSystem(&mEngine), ZEVO_OK);
        ASSERT_EQ(mEngine->setOutput(mode.output), ZEVO_OK);
        // The example mixes in 5.1: so does the output, so that the master group hands it what it writes.
        ASSERT_EQ(mEngine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_5POINT1, 0), ZEVO_OK);
        ZEVO_ADVANCEDSETTINGS advanced {};
        advanced.cbSize = sizeof advanced;
        ASSERT_EQ(mEngine->getAdvancedSettings(&advanced), ZEVO_OK);
        advanced.randomSeed = 1234;
        ASSERT_EQ(mEngine->setAdvancedSettings(&advanced), ZEVO_OK);
        const std::string wav = mTemp.file("first_block.wav");
        ASSERT_EQ(mSystem->initialize(256, mode.synchronous ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : 0,
                      mode.realTime() ? 0 : ZEVO_INIT_MIX_FROM_UPDATE,
                      mode.output == ZEVO_OUTPUTTYPE_WAVWRITER_NRT ? (void*)wav.c_str() : nullptr),
            ZEVO_OK);
        // The example's plug-in effect and sound, before the banks that use them.
        for (const std::string& name : ExampleGame::loadPlugins(mEngine, mFolder))
            ADD_FAILURE() << "the plug-in library " << name << " does not load";
        for (const std::string& name : traffic::bankNames()) {
            Bank* bank = nullptr;
            const std::string file = mFolder + "/Build/Desktop/" + name + ".bank";
            ASSERT_EQ(mSystem->loadBankFile(file.c_str(), ZEVO_SARNEL_LOAD_BANK_NONBLOCKING, &bank), ZEVO_OK) << file;
            mBanks.push_back(bank);
        }
        ASSERT_EQ(mSystem->flushSampleLoading(), ZEVO_OK);
        for (Bank* bank : mBanks)
            ASSERT_EQ(bank->loadSampleData(), ZEVO_OK);
        ASSERT_EQ(mSystem->flushSampleLoading(), ZEVO_OK);
        const ZEVO_3D_ATTRIBUTES listener { {}, {}, { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } };
        ASSERT_EQ(mSystem->setListenerAttributes(0, &listener), ZEVO_OK);
        ZEVO_DSP_DESCRIPTION d {};
        d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        std::snprintf(d.name, sizeof d.name, "%s", "First Block Capture");
        d.version = 1;
        d.numinputbuffers = 1;
        d.numoutputbuffers = 1;
        d.read = Capture::read;
        ASSERT_EQ(mEngine->createDSP(&d, &mUnit), ZEVO_OK);
        Zevo::ChannelGroup* master = nullptr;
        ASSERT_EQ(mEngine->getMasterChannelGroup(&master), ZEVO_OK);
        ZEVO_SPEAKERMODE speakerMode = ZEVO_SPEAKERMODE_DEFAULT;
        ASSERT_EQ(mEngine->getSoftwareFormat(nullptr, &speakerMode, nullptr), ZEVO_OK);
        ASSERT_EQ(mEngine->getSpeakerModeChannels(speakerMode, &mCapture.channels), ZEVO_OK);
        ASSERT_EQ(master->addDSP(Zevo::ZEVO_CHANNELCONTROL_DSP_HEAD, mUnit), ZEVO_OK);
    }
    void close()
    {
        if (mSystem) {
            Zevo::ChannelGroup* master = nullptr;
            if (mUnit && mEngine->getMasterChannelGroup(&master) == ZEVO_OK) {
                EXPECT_EQ(master->removeDSP(mUnit), ZEVO_OK);
            }
            if (mUnit) {
                EXPECT_EQ(mUnit->release(), ZEVO_OK);
            }
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
        mSystem = nullptr;
        mEngine = nullptr;
        mUnit = nullptr;
        mBanks.clear();
    }

    template <typename Done> bool updateUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(WaitSeconds);
        do {
            if (mSystem->update() != ZEVO_OK)
                return false;
            if (done())
                return true;
            if (GetParam().realTime() || !GetParam().synchronous)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    /// The events the example's banks hold but its snapshot (which changes the mix over time and plays nothing
    /// of its own).
    std::vector<EventDescription*> events()
    {
        std::vector<EventDescription*> snapshots;
        for (const traffic::EventInfo& e : traffic::events()) {
            EventDescription* d = nullptr;
            if (std::strncmp(e.path, "snapshot:/", 10) == 0 && mSystem->getEvent(e.path, &d) == ZEVO_OK)
                snapshots.push_back(d);
        }
        std::vector<EventDescription*> list;
        for (Bank* bank : mBanks) {
            int count = 0;
            EXPECT_EQ(bank->getEventCount(&count), ZEVO_OK);
            if (count <= 0)
                continue;
            std::vector<EventDescription*> held(static_cast<size_t>(count));
            EXPECT_EQ(bank->getEventList(held.data(), count, &count), ZEVO_OK);
            held.resize(size_t(count));
            for (EventDescription* d : held)
                if (std::find(list.begin(), list.end(), d) == list.end()
                    && std::find(snapshots.begin(), snapshots.end(), d) == snapshots.end())
                    list.push_back(d);
        }
        EXPECT_GE(list.size(), size_t(10)) << "the example's banks hold few events";
        return list;
    }

    /// The setting's effect on `instance` (none for a bus setting).
    static void applyTo(const Setting& s, EventInstance* instance)
    {
        if (s.kind == Setting::InstanceVolume) {
            EXPECT_EQ(instance->setVolume(s.value), ZEVO_OK);
        } else if (s.kind == Setting::Place) {
            const ZEVO_3D_ATTRIBUTES at { s.place, {}, { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } };
            EXPECT_EQ(instance->set3DAttributes(&at), ZEVO_OK);
        }
    }
    void applyToBus(const Setting& s)
    {
        if (s.kind != Setting::BusVolume && s.kind != Setting::BusMute)
            return;
        Bus* bus = nullptr;
        ASSERT_EQ(mSystem->getBus(s.bus.c_str(), &bus), ZEVO_OK) << s.bus;
        if (s.kind == Setting::BusVolume) {
            EXPECT_EQ(bus->setVolume(s.value), ZEVO_OK);
        } else {
            EXPECT_EQ(bus->setMute(true), ZEVO_OK);
        }
    }

    /// When a render's setting is given: before the start, once the instances have played two blocks, or
    /// between a first play, ended in one of the ways ExampleGame::endings() lists, and the same instances
    /// playing again (started again, or resumed).
    enum class When { Before, AfterStart, BeforeRestart };

    /// The events `which` (indexes into events()) started in one frame with `setting` given before the start,
    /// once they have played two blocks, or while their first play has ended by `ending` (and the output has
    /// fallen silent); the output from the first sound until every instance has played `blocks` blocks.
    /// `begun` sees the instances once all have begun.
    Render render(const std::vector<size_t>& which, const Setting& setting, When when, int blocks,
        const std::function<void(const std::vector<EventInstance*>&)>& begun = {},
        const ExampleGame::Ending* ending = nullptr)
    {
        open();
        if (HasFatalFailure())
            return {};
        const std::vector<EventDescription*> all = events();
        std::vector<EventInstance*> instances;
        std::vector<Starts> starts(which.size());
        for (size_t i = 0; i < which.size(); i++) {
            EventInstance* instance = nullptr;
            EXPECT_EQ(all[which[i]]->createInstance(&instance), ZEVO_OK);
            if (!instance)
                return {};
            EXPECT_EQ(instance->setUserData(&starts[i]), ZEVO_OK);
            EXPECT_EQ(instance->setCallback(Starts::callback,
                          ZEVO_SARNEL_EVENT_CALLBACK_STARTED | ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED
                              | ZEVO_SARNEL_EVENT_CALLBACK_STOPPED),
                ZEVO_OK);
            instances.push_back(instance);
        }
        for (const Setting& base : mBase)
            applyToBus(base);
        const auto apply = [&] {
            for (EventInstance* instance : instances)
                applyTo(setting, instance);
            applyToBus(setting);
        };
        if (when == When::BeforeRestart) {
            mCapture.arm(true);
            for (EventInstance* instance : instances)
                EXPECT_EQ(instance->start(), ZEVO_OK);
            EXPECT_TRUE(updateUntil([&] {
                return std::all_of(starts.begin(), starts.end(), [](const Starts& s) { return s.begun > 0; });
            })) << "not every instance began";
            const size_t mixed = mCapture.frames();
            EXPECT_TRUE(updateUntil([&] { return mCapture.frames() >= mixed + 2 * BlockFrames; }));
            for (EventInstance* instance : instances)
                EXPECT_EQ(ending->end(instance), ZEVO_OK);
            if (!ending->pauses) {
                EXPECT_TRUE(updateUntil([&] {
                    return std::all_of(starts.begin(), starts.end(), [](const Starts& s) { return s.stopped > 0; });
                })) << "not every instance stopped";
            }
            // Nothing of the first play is heard any more, for two blocks, and what still rings of it (the
            // reverb's tail, which runs on for a while below hearing) has died away with a margin for what is
            // left of it while the second play is heard.
            EXPECT_TRUE(updateUntil([&] { return mCapture.silence() >= 2 * BlockFrames && mCapture.quiet(); }))
                << "the output does not fall silent";
            for (Starts& s : starts)
                s.begun = 0;
        }
        if (when != When::AfterStart)
            apply();
        mCapture.arm(true);
        const bool resumes = when == When::BeforeRestart && ending->pauses;
        for (EventInstance* instance : instances)
            EXPECT_EQ(when == When::BeforeRestart ? ending->again(instance) : instance->start(), ZEVO_OK);
        // A resumed instance goes on from where it was: it begins nothing.
        EXPECT_TRUE(resumes || updateUntil([&] {
            return std::all_of(starts.begin(), starts.end(), [](const Starts& s) { return s.begun > 0; });
        })) << "not every instance began";
        if (when == When::AfterStart) {
            const size_t mixed = mCapture.frames();
            EXPECT_TRUE(updateUntil([&] { return mCapture.frames() >= mixed + 2 * BlockFrames; }));
            apply();
        }
        if (begun)
            begun(instances);
        const size_t from = mCapture.frames();
        EXPECT_TRUE(updateUntil([&] { return mCapture.frames() >= from + size_t(blocks) * BlockFrames; }));
        mCapture.arm(false);
        Render result;
        {
            std::lock_guard<std::mutex> guard(mCapture.lock);
            EXPECT_FALSE(mCapture.formatChanged) << "the output's format changed";
            result = fromOnset(mCapture.samples, mCapture.channels);
        }
        close();
        return result;
    }

    /// What `source` (a mono source panned: every channel the same signal at its own gain) sounds like with the
    /// pan `changed` has once it has settled: each channel the source's loudest, at the gain that channel has
    /// in `changed` against it, measured over the same stretch well after the change.
    static Render panned(const Render& source, const Render& changed)
    {
        const Render a = source.window(SettledFrom * BlockFrames, SettledBlocks * BlockFrames);
        const Render c = changed.window(SettledFrom * BlockFrames, SettledBlocks * BlockFrames);
        int loudest = 0;
        for (int channel = 1; channel < source.channels; channel++)
            if (a.rms(channel) > a.rms(loudest))
                loudest = channel;
        const Render first = source.firstBlock();
        Render out = first;
        out.peak = 0.0f;
        const size_t width = size_t(out.channels);
        for (size_t i = 0; i < out.samples.size(); i++) {
            const double gain = c.rms(int(i % width)) / a.rms(loudest);
            out.samples[i] = float(first.samples[i - i % width + size_t(loudest)] * gain);
            out.peak = std::max(out.peak, std::fabs(out.samples[i]));
        }
        return out;
    }

    std::string mFolder;
    ZevoTest::TempFolder mTemp;
    System* mSystem = nullptr;
    Zevo::System* mEngine = nullptr;
    Zevo::DSP* mUnit = nullptr;
    std::vector<Bank*> mBanks;
    Capture mCapture;
    std::vector<Setting> mBase; // bus settings every render makes first
};

std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

Setting instanceVolume(float volume)
{
    Setting s;
    s.name = "instances at volume " + number(volume);
    s.kind = Setting::InstanceVolume;
    s.value = volume;
    return s;
}

Setting busVolume(const std::string& bus, float volume)
{
    Setting s;
    s.name = bus + " at volume " + number(volume);
    s.kind = Setting::BusVolume;
    s.value = volume;
    s.bus = bus;
    return s;
}

Setting busMute(const std::string& bus)
{
    Setting s;
    s.name = bus + " muted";
    s.kind = Setting::BusMute;
    s.bus = bus;
    return s;
}

Setting placed(const std::string& name, ZEVO_VECTOR at)
{
    Setting s;
    s.name = name;
    s.kind = Setting::Place;
    s.place = at;
    return s;
}

TEST_P(FirstBlocks, StateSetBeforeTheStartHoldsFromTheFirstSample)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<EventDescription*> descriptions = events();
    // The example's global buses, by path as the game knows them, against what its master bank holds.
    std::vector<std::string> buses;
    for (const char* path : { "bus:/", "bus:/SFX", "bus:/SFX/Vehicles", "bus:/Music", "bus:/Ambience",
             "bus:/Dialogue", "bus:/Reverb" }) {
        Bus* bus = nullptr;
        if (mSystem->getBus(path, &bus) == ZEVO_OK)
            buses.push_back(path);
    }
    int held = 0;
    ASSERT_EQ(mBanks[0]->getBusCount(&held), ZEVO_OK);
    EXPECT_EQ(size_t(held), buses.size()) << "the master bank holds buses the test does not know";
    // The events placed in 3D, and their reach: the nearest least and the farthest greatest distance.
    std::vector<size_t> all, placedEvents;
    float least = 1e9f, greatest = 0.0f;
    for (size_t i = 0; i < descriptions.size(); i++) {
        all.push_back(i);
        float minimum = 0.0f, maximum = 0.0f;
        EXPECT_EQ(descriptions[i]->getMinimumDistance(&minimum), ZEVO_OK);
        EXPECT_EQ(descriptions[i]->getMaximumDistance(&maximum), ZEVO_OK);
        if (maximum > 0.0f) {
            placedEvents.push_back(i);
            least = std::min(least, minimum);
            greatest = std::max(greatest, maximum);
        }
    }
    close();
    ASSERT_FALSE(placedEvents.empty()) << "no example event is placed in 3D";

    // Every event as authored, and which buses each plays through (its channel group below the bus's).
    std::vector<std::vector<size_t>> through(buses.size());
    const auto routes = [&](const std::vector<EventInstance*>& instances) {
        for (size_t b = 0; b < buses.size(); b++) {
            Bus* bus = nullptr;
            Zevo::ChannelGroup* busGroup = nullptr;
            if (mSystem->getBus(buses[b].c_str(), &bus) != ZEVO_OK || bus->lockChannelGroup() != ZEVO_OK
                || mSystem->flushCommands() != ZEVO_OK || bus->getChannelGroup(&busGroup) != ZEVO_OK) {
                ADD_FAILURE() << "no channel group for " << buses[b];
                continue;
            }
            for (size_t i = 0; i < instances.size(); i++) {
                Zevo::ChannelGroup* group = nullptr;
                if (instances[i]->getChannelGroup(&group) != ZEVO_OK)
                    continue;
                while (group && group != busGroup) {
                    Zevo::ChannelGroup* parent = nullptr;
                    group = group->getParentGroup(&parent) == ZEVO_OK ? parent : nullptr;
                }
                if (group)
                    through[b].push_back(i);
            }
        }
    };
    const Render authored = render(all, Setting(), When::Before, TrailingBlocks, routes);
    ASSERT_FALSE(authored.silent()) << "the example's events play nothing";
    EXPECT_EQ(through[0].size(), all.size()) << "every event plays through the master bus";

    // Silent states: nothing of the events they silence may be heard, from the first sample on.
    std::vector<std::pair<Setting, std::vector<size_t>>> silent;
    silent.push_back({ instanceVolume(0.0f), all });
    const bool every = GetParam().everyState;
    for (size_t b = 0; b < buses.size(); b++) {
        if (through[b].empty() || (!every && b != 0))
            continue;
        if (every)
            silent.push_back({ busVolume(buses[b], 0.0f), through[b] });
        silent.push_back({ busMute(buses[b]), through[b] });
    }
    if (every || GetParam().places)
        silent.push_back({ placed("1 km ahead", ZEVO_VECTOR { 0.0f, 0.0f, 1000.0f }), placedEvents });
    // A bus's state set after a first play of the same instances, whichever way it ended, once it has died away
    // below hearing: what that play leaves ringing further below (the reverb's tail) must not hold the change
    // back to a ramp from the bus's old level.
    for (const auto& entry : silent) {
        SCOPED_TRACE(entry.first.name);
        const Render heard = render(entry.second, entry.first, When::Before, TrailingBlocks);
        EXPECT_LE(heard.peak, SilencePeak);
        // The same state set while a first play has stopped, before the instances start again (the reverb, which
        // rings on with the first play, muted throughout).
        mBase = { busMute("bus:/Reverb") };
        for (const ExampleGame::Ending& ending : ExampleGame::endings()) {
            const Render again = render(entry.second, entry.first, When::BeforeRestart, TrailingBlocks, {}, &ending);
            EXPECT_LE(again.peak, SilencePeak) << "playing again after it was " << ending.name;
        }
        mBase.clear();
        // A bus's state set so after a first play with the reverb ringing on below hearing.
        if (entry.first.kind != Setting::BusVolume && entry.first.kind != Setting::BusMute)
            continue;
        for (const ExampleGame::Ending& ending : ExampleGame::endings()) {
            const Render again = render(entry.second, entry.first, When::BeforeRestart, TrailingBlocks, {}, &ending);
            EXPECT_LE(again.peak, SilencePeak) << "playing again after it was " << ending.name << ", the reverb ringing";
        }
    }

    // A gain on everything: the first block is the authored one at that gain. Where the mixer runs on its own
    // thread, the events may begin a block apart from one render to the next: one event, then.
    const std::vector<size_t> gained = GetParam().realTime() ? placedEvents : all;
    const Render authoredGained = GetParam().realTime() ? render(gained, Setting(), When::Before, TrailingBlocks) : authored;
    for (const Setting& setting : { instanceVolume(0.25f), busVolume("bus:/", 0.25f) }) {
        if (!every && setting.kind != Setting::InstanceVolume)
            continue;
        SCOPED_TRACE(setting.name);
        const Render heard = render(gained, setting, When::Before, TrailingBlocks);
        const std::vector<double> gains(size_t(authoredGained.channels), 0.25);
        EXPECT_EQ(compare(heard.firstBlock(), authoredGained.firstBlock().scaled(gains)), "");
    }

    // Places: the first block has the gains, channel by channel, that the same place set after the start gives
    // once it has settled (the reverb, which rings on with what it heard before, muted throughout; the placed
    // events are mono sources).
    if (!every && !GetParam().places)
        return;
    mBase = { busMute("bus:/Reverb") };
    const int settledBlocks = SettledFrom + SettledBlocks;
    const Render unplaced = render(placedEvents, Setting(), When::Before, settledBlocks);
    for (const Setting& setting : { placed("at the greatest distance ahead", ZEVO_VECTOR { 0.0f, 0.0f, greatest }),
             placed("halfway out to the right", ZEVO_VECTOR { (least + greatest) * 0.5f, 0.0f, 0.0f }),
             placed("within reach, behind on the left", ZEVO_VECTOR { -least * 2.0f, 0.0f, -least * 2.0f }) }) {
        if (!every && setting.name == "within reach, behind on the left")
            continue;
        SCOPED_TRACE(setting.name);
        const Render later = render(placedEvents, setting, When::AfterStart, settledBlocks);
        const Render reference = panned(unplaced, later);
        const Render heard = render(placedEvents, setting, When::Before, TrailingBlocks);
        EXPECT_EQ(compare(heard.firstBlock(), reference), "");
        // The same instances placed while stopped or paused after a first play, and started again or resumed
        // (a resumed instance goes on with what it played: its first block is placed as the reference is).
        for (const ExampleGame::Ending& ending : ExampleGame::endings()) {
            const Render again = render(placedEvents, setting, When::BeforeRestart, TrailingBlocks, {}, &ending);
            const Render first = again.firstBlock();
            EXPECT_EQ(ending.pauses ? compareBalance(first, reference) : compare(first, reference), "")
                << "played again after it was " << ending.name;
        }
    }
    mBase.clear();
}

// Crowds: batches of a hundred instances of the example's events, at volume 0.03 set before their start,
// started together, one batch while the last fades out. $ZEVO_FIRST_BLOCK_CROWD_SECONDS sets how much is
// mixed (a few seconds here; half an hour by hand).
class Crowds : public FirstBlocks
{
};

TEST_P(Crowds, AtALowVolumeNeverClip)
{
    const char* named = std::getenv("ZEVO_FIRST_BLOCK_CROWD_SECONDS");
    const double seconds = named && *named ? std::atof(named) : 10.0;
    open();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<EventDescription*> descriptions = events();
    int rate = 0;
    ASSERT_EQ(mEngine->getSoftwareFormat(&rate, nullptr, nullptr), ZEVO_OK);
    const size_t target = size_t(seconds * rate);
    mCapture.keep = false;
    mCapture.arm(true);
    std::mt19937 random(2027);
    std::vector<EventInstance*> batch;
    int batches = 0;
    while (mCapture.frames() < target && !HasFailure()) {
        // The batch before stops (what has not ended yet; its handles were released).
        for (EventInstance* instance : batch) {
            const int mode = random() % 2 ? ZEVO_SARNEL_STOP_IMMEDIATE : ZEVO_SARNEL_STOP_ALLOWFADEOUT;
            if (isValidHandle(instance))
                instance->stop(mode);
        }
        batch.clear();
        for (int i = 0; i < 100; i++) {
            EventInstance* instance = nullptr;
            EXPECT_EQ(descriptions[random() % descriptions.size()]->createInstance(&instance), ZEVO_OK);
            if (!instance)
                break;
            EXPECT_EQ(instance->setVolume(0.03f), ZEVO_OK);
            batch.push_back(instance);
        }
        for (EventInstance* instance : batch) {
            EXPECT_EQ(instance->start(), ZEVO_OK);
            EXPECT_EQ(instance->release(), ZEVO_OK);
        }
        batches++;
        // Two to sixteen blocks before the next batch.
        const size_t until = mCapture.frames() + size_t(2 + random() % 15) * BlockFrames;
        EXPECT_TRUE(updateUntil([&] { return mCapture.frames() >= until; }));
    }
    mCapture.arm(false);
    std::lock_guard<std::mutex> guard(mCapture.lock);
    std::printf("%d batches of 100 in %.1f s mixed: peak %.3f, %lld samples over full scale\n", batches,
        double(mCapture.framesSeen) / rate, mCapture.peak, mCapture.overFullScale);
    EXPECT_EQ(mCapture.overFullScale, 0);
    EXPECT_LE(mCapture.peak, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Output, Crowds,
    ::testing::Values(Mode { "NoSoundSynchronous", ZEVO_OUTPUTTYPE_NOSOUND_NRT, true, true, true }),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Outputs, FirstBlocks,
    ::testing::Values(Mode { "NoSoundSynchronous", ZEVO_OUTPUTTYPE_NOSOUND_NRT, true, true, true },
        Mode { "NoSoundThreaded", ZEVO_OUTPUTTYPE_NOSOUND_NRT, false, false, true },
        Mode { "WavWriterSynchronous", ZEVO_OUTPUTTYPE_WAVWRITER_NRT, true, false, true },
        Mode { "RealTimeSynchronous", ZEVO_OUTPUTTYPE_NOSOUND, true, false, true },
        Mode { "RealTimeThreaded", ZEVO_OUTPUTTYPE_NOSOUND, false, false, false }),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

} // namespace FirstBlockTest
