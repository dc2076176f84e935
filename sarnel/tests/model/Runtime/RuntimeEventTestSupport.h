#pragma once

#include "../EventModelTestSupport.h"
#include "RuntimeEditRecorder.h"

#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeModule.h"
#include "Model/Runtime/RuntimeTimeline.h"
#include "Model/Timeline.h"

#include "zevo_playback_event.h"
#include "zevo_runtime_manager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// The position of a line in recorded lines; their count when it is missing.
inline std::ptrdiff_t lineAt(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

// An instrument twin whose runtime instrument is a waveform instrument made through the
// runtime manager, placed where the test says.
class PlacedInstrument : public RuntimeModule
{
    Q_OBJECT
public:
    PlacedInstrument(Zevo::Manager* runtime, QObject* parent, double start, double length, bool async)
        : RuntimeModule(QUuid::createUuid(), parent)
    {
        runtime->createWaveformInstrument(QUuid_toZevoGuid(id()), &handle);
        setStart(start);
        setLength(length);
        setAsync(async);
    }
    const Zevo::InstrumentHandle& instrumentHandle() const override { return handle; }

    Zevo::WaveformInstrumentHandle handle;
};

// A new 2D event of a project whose sound system runs, with its twins valid; the test steps
// the runtime itself and records what reaches the runtime from the moment it starts.
class RuntimeEventTest : public EventModelTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    void SetUp() override
    {
        EventModelTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        event = newEvent(true);
        ASSERT_NE(event, nullptr);
        twin = event->runtimeEvent();
        ASSERT_NE(twin, nullptr);
        timeline = qobject_cast<RuntimeTimeline*>(event->timeline()->runtimeParameter());
        ASSERT_NE(timeline, nullptr);
        recorder = std::make_unique<RuntimeEditRecorder>(sound->runtime());
    }

    void TearDown() override
    {
        recorder.reset();
        EventModelTest::TearDown();
    }

    // Runs runtime updates until the condition holds, at most `most` of them.
    bool updateUntil(const std::function<bool()>& done, int most = 500)
    {
        for (int i = 0; i < most && !done(); ++i)
            sound->runtime()->update();
        return done();
    }

    // The audition instance's playback state; -1 without one.
    int state() const { return twin->eventInstance() ? twin->eventInstance()->playbackState() : -1; }

    // A sustain point keeps a started audition playing until it is keyed off.
    void holdAtSustainPoint(double seconds)
    {
        ASSERT_EQ(timeline->timelineHandle().sustainPoints().add(quint32(seconds * 48000.0)), ZEVO_OK);
    }

    // Starts the audition and runs updates until it plays.
    void startPlaying()
    {
        if (!twin->eventInstance())
            twin->acquireEventInstance();
        ASSERT_NE(twin->eventInstance(), nullptr);
        twin->play();
        ASSERT_TRUE(updateUntil([this] { return state() == Zevo::PlaybackState_Playing; })) << state();
    }

    Event* event = nullptr;
    RuntimeEvent* twin = nullptr;
    RuntimeTimeline* timeline = nullptr;
    std::unique_ptr<RuntimeEditRecorder> recorder;
};
