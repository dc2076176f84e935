// Parked instances: a virtual instance with nothing due skips its updates, and what it does must be what it
// would have done updating every block. Each case plays the same script twice, once with parking and once
// without, and compares everything the game can see: each callback with the update it came in and its
// instance's clock, the states, which instance is virtual, the timeline positions and the rendered mix.
#include "playback_test_support.h"
#include "runtime_test_support.h"
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_timeline.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// Writes every callback as text with the update it came in and the instance's clock then.
struct Journal : EventInstance::CallbackInterface
{
    ZEVO_RESULT eventCallback(EventInstance* instance, uint32_t type, void* parameter) override
    {
        std::ostringstream line;
        // The update number is read through the pointer at the moment of the callback, so a
        // callback that comes one update late in a parked run shows as a different line.
        line << "update " << *update << " instance " << index << " type " << type << " clock " << instance->clock();
        if (type == EventCallback_TimelineMarker)
            line << " marker " << static_cast<const TimelineMarkerProperties*>(parameter)->name;
        lines->push_back(line.str());
        return ZEVO_OK;
    }
    int index = 0;
    const int* update = nullptr;
    std::vector<std::string>* lines = nullptr;
};

/// What a script touches at one update, on instance `target` of three (0 loudest).
struct Touch
{
    int update;
    int target;
    std::function<void(PlaybackRuntime&, EventInstance*)> act;
    /// A command: every command wakes the parked instances before it runs (as the command queue does).
    bool command = true;
};

struct ParkingCase
{
    const char* name;
    std::vector<Touch> touches;
    /// The three instances are released at once (fire and forget).
    bool released = false;
};

struct Outcome
{
    std::vector<std::string> lines;
    std::vector<float> mix;
    // Counts from the playback system: the highest seen after an update, and the first one above
    // zero seen at a touch. They prove that a run with parking really parked and are not compared
    // between the runs.
    int mostParked = 0;
    int parkedBeforeFirstTouch = 0;
};

// 163,840 samples: the event of 96,000 takes about 94 updates, which leaves room for pauses and
// for the end of each instance to be compared too.
const int kUpdates = 160;

/// Plays three instances of a two-second event with markers, one voice audible (the others virtual), through
/// `kUpdates` blocks of 1,024 samples, applying the case's touches.
Outcome play(const ParkingCase& c, bool parking)
{
    Outcome out;
    // The setting is static, shared by the whole process, so it has to be restored on each way
    // out, the early returns included. Declared before the runtime, the switch is destroyed after
    // it, and the runtime is torn down under the setting it ran with.
    struct Switch
    {
        explicit Switch(bool on) { PlaybackSystem::setParkingEnabled(on); }
        ~Switch() { PlaybackSystem::setParkingEnabled(true); }
    } parkingSwitch(parking);
    PlaybackRuntime runtime(48000, true);
    EXPECT_TRUE(runtime.loadEventBank(1, 96000));
    ObjectLookup* lookup = runtime.manager()->models().lookup();
    EventModel* event = lookup->get<EventModel>(eventId(0));
    TimelineModel* timeline = event ? lookup->get<TimelineModel>(event->timeline()) : nullptr;
    EXPECT_NE(timeline, nullptr);
    if (!timeline)
        return out;
    // One voice for three instances: the other two are not refused but carry on as virtual ones,
    // which are the ones that can park.
    event->mMaximumPolyphony = 1;
    event->mPolyphonyLimitBehavior = PolyphonyLimitBehavior::Virtualize;
    // In blocks of 1,024 samples these fall near updates 29, 60 and 88. The touches between 40 and
    // 50 thus hit instances with no marker due for some time, when they are parked.
    const uint32_t markers[] = { 30000, 61000, 90500 };
    for (uint32_t i = 0; i < 3; i++) {
        NamedMarker* marker = poolNew<NamedMarker>(ZEVO_SRC, __LINE__);
        EXPECT_NE(marker, nullptr);
        if (!marker)
            return out;
        EXPECT_EQ(marker->mName.assign(("m" + std::to_string(i)).c_str()), ZEVO_OK);
        marker->mID = RuntimeTest::guid(700 + i);
        marker->mPosition = markers[i];
        EXPECT_EQ(timeline->mNamedMarkers.add(marker), ZEVO_OK);
    }
    int update = 0;
    EventInstance* instances[3] = {};
    bool gone[3] = {};
    // After this notice the pointer in `instances` is no longer valid, so the loop below looks at
    // the flag before it uses one.
    struct Gone : Journal
    {
        void instanceDestroyed(EventInstance*) override { *flag = true; }
        bool* flag = nullptr;
    };
    Gone recorders[3];
    for (int i = 0; i < 3; i++) {
        recorders[i].index = i;
        recorders[i].update = &update;
        recorders[i].lines = &out.lines;
        recorders[i].flag = &gone[i];
        EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instances[i]), ZEVO_OK);
        EXPECT_EQ(instances[i]->setCallbackInterface(&recorders[i]), ZEVO_OK);
        EXPECT_EQ(instances[i]->loadSoundData(), ZEVO_OK);
        // Volumes 1, 0.5 and 0.25 rank the instances, so that 0 gets the single voice and 1 and 2
        // become virtual.
        EXPECT_EQ(instances[i]->setVolume(1.0f / (float)(1 << i)), ZEVO_OK);
    }
    runtime.update(2);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(instances[i]->start(), ZEVO_OK);
        if (c.released) {
            EXPECT_EQ(instances[i]->release(), ZEVO_OK);
        }
    }
    // Counts in the variable the recorders point to, not in one of its own; otherwise callbacks
    // would report a stale number.
    for (update = 0; update < kUpdates; update++) {
        for (const Touch& touch : c.touches) {
            if (touch.update != update || gone[touch.target])
                continue;
            // Must be read before the wake-up, which would leave nothing to count. A zero is not
            // kept, so the value is set by the first touch that finds parked instances.
            if (out.parkedBeforeFirstTouch == 0)
                out.parkedBeforeFirstTouch = runtime.playback()->parkedInstanceCount();
            if (touch.command) {
                EXPECT_EQ(runtime.playback()->wakeParked(), ZEVO_OK);
            }
            touch.act(runtime, instances[touch.target]);
        }
        runtime.update();
        if (runtime.playback()->parkedInstanceCount() > out.mostParked)
            out.mostParked = runtime.playback()->parkedInstanceCount();
        std::ostringstream line;
        line << "after update " << update << ":";
        for (int i = 0; i < 3; i++) {
            // A destroyed instance adds just a word to the line, so the update in which it goes is
            // compared as well.
            if (gone[i]) {
                line << " gone";
                continue;
            }
            line << " [" << instances[i]->playbackState() << " " << instances[i]->publicState() << " "
                 << instances[i]->isVirtual() << " " << instances[i]->timelinePosition() << "]";
        }
        out.lines.push_back(line.str());
    }
    out.mix = runtime.finish();
    return out;
}

class ParkedInstances : public ::testing::TestWithParam<ParkingCase>
{
};

TEST_P(ParkedInstances, DoWhatTheyWouldHaveDoneUpdatingEveryBlock)
{
    const ParkingCase& c = GetParam();
    // Two full runs, one after the other because the parking switch is shared; the script, the
    // volumes and the bank are the same, so a difference points to parking.
    const Outcome parked = play(c, true);
    const Outcome updated = play(c, false);
    EXPECT_GT(parked.mostParked, 0) << "the virtual instances park";
    EXPECT_EQ(updated.mostParked, 0);
    if (!c.touches.empty()) {
        EXPECT_GT(parked.parkedBeforeFirstTouch, 0) << "the first touch finds a parked instance";
    }
    // Sizes first, as both vectors are indexed by the length of one. The fatal checks stop at the
    // first difference, since later lines tend to differ just because of it.
    ASSERT_EQ(parked.lines.size(), updated.lines.size());
    for (size_t i = 0; i < parked.lines.size(); i++)
        ASSERT_EQ(parked.lines[i], updated.lines[i]) << "line " << i << " of " << parked.lines.size();
    ASSERT_EQ(parked.mix.size(), updated.mix.size());
    ASSERT_FALSE(parked.mix.empty());
    for (size_t i = 0; i < parked.mix.size(); i++)
        ASSERT_EQ(parked.mix[i], updated.mix[i]) << "sample " << i;
    // The last marker, at 90,500, comes after the touches, so finding it shows that an instance
    // played on past them. One run is enough, as the lines were found equal.
    bool markersHeard = false;
    for (const std::string& line : parked.lines)
        markersHeard = markersHeard || line.find("marker m2") != std::string::npos;
    EXPECT_TRUE(markersHeard);
}

// 4.0 is above instance 0's volume of 1.0, so a quiet instance has to take the voice over.
void louder(PlaybackRuntime&, EventInstance* instance) { EXPECT_EQ(instance->setVolume(4.0f), ZEVO_OK); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ParkedInstances,
    ::testing::Values(
        ParkingCase { "Untouched", {} },
        ParkingCase { "FiredAndForgotten", {}, true },
        ParkingCase { "AudibleOneStopped",
                      { { 40, 0, [](PlaybackRuntime&, EventInstance* i) {
                             // Stopping the one audible instance frees the single voice, so what
                             // happens to the parked ones here follows from a change to another
                             // instance and not from a call on them.
                             EXPECT_EQ(i->stop(StopMode_Immediate, false), ZEVO_OK);
                         } } } },
        ParkingCase { "VirtualOneMadeLouder", { { 42, 2, louder } } },
        ParkingCase { "VirtualOnePausedAndResumed",
                      { { 40, 1, [](PlaybackRuntime&, EventInstance* i) { EXPECT_EQ(i->setPaused(true), ZEVO_OK); } },
                        { 50, 1,
                          [](PlaybackRuntime&, EventInstance* i) { EXPECT_EQ(i->setPaused(false), ZEVO_OK); } } } },
        ParkingCase { "VirtualOneStoppedWithItsFade",
                      { { 41, 1, [](PlaybackRuntime&, EventInstance* i) {
                             EXPECT_EQ(i->stop(StopMode_AllowFadeOut, false), ZEVO_OK);
                         } } } },
        ParkingCase { "VirtualOneReleased",
                      { { 41, 2, [](PlaybackRuntime&, EventInstance* i) { EXPECT_EQ(i->release(), ZEVO_OK); } } } },
        ParkingCase { "VirtualOneMovedOnItsTimeline",
                      { { 40, 1, [](PlaybackRuntime&, EventInstance* i) {
                             // At update 40 the timeline stands near 41,000 with the marker at
                             // 61,000 next. The jump to 80,000 leaves that one behind and brings
                             // the marker at 90,500 closer, so what a parked instance waits for
                             // changes.
                             EXPECT_EQ(i->setTimelinePosition(80000), ZEVO_OK);
                         } } } },
        ParkingCase { "VirtualOneMovedIn3D",
                      { { 43, 1, [](PlaybackRuntime&, EventInstance* i) {
                             const ZEVO_3D_ATTRIBUTES at = { { 3, 0, 4 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } };
                             EXPECT_EQ(i->set3DAttributes(at), ZEVO_OK);
                         } } } },
        // The update sees the listener's move itself.
        ParkingCase { "ListenerMoved",
                      { { 44, 0,
                          [](PlaybackRuntime& runtime, EventInstance*) {
                              const ZEVO_3D_ATTRIBUTES at = { { 1, 0, 2 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } };
                              EXPECT_EQ(runtime.playback()->setListenerAttributes(0, at), ZEVO_OK);
                          },
                          false } } },
        // The game pauses the instance's group through the engine: no command, the call itself wakes it.
        ParkingCase { "GroupPausedThroughTheEngine",
                      { { 40, 1,
                          [](PlaybackRuntime&, EventInstance* i) {
                              EXPECT_EQ(i->masterTrack()->channelGroup()->setPaused(true), ZEVO_OK);
                          },
                          false },
                        { 48, 1,
                          [](PlaybackRuntime&, EventInstance* i) {
                              EXPECT_EQ(i->masterTrack()->channelGroup()->setPaused(false), ZEVO_OK);
                          },
                          false } } },
        ParkingCase { "GroupMadeLouderThroughTheEngine",
                      { { 42, 2,
                          [](PlaybackRuntime&, EventInstance* i) {
                              EXPECT_EQ(i->masterTrack()->channelGroup()->setVolume(4.0f), ZEVO_OK);
                          },
                          false } } },
        // The bus above every instance paused and resumed through the engine.
        ParkingCase { "MasterBusPausedThroughTheEngine",
                      { { 40, 0,
                          [](PlaybackRuntime& runtime, EventInstance*) {
                              // The bus carries all three instances, so the lambda ignores the one
                              // it is given; target 0 just decides whether the touch is skipped
                              // because that instance has gone.
                              EXPECT_EQ(runtime.playback()->masterBusInstance()->channelGroup()->setPaused(true),
                                        ZEVO_OK);
                          },
                          false },
                        { 47, 0,
                          [](PlaybackRuntime& runtime, EventInstance*) {
                              EXPECT_EQ(runtime.playback()->masterBusInstance()->channelGroup()->setPaused(false),
                                        ZEVO_OK);
                          },
                          false } } }),
    [](const ::testing::TestParamInfo<ParkingCase>& info) { return std::string(info.param.name); });

} // namespace
