#pragma once

#include "../../audio/WavFixtures.h"
#include "../EventModelTestSupport.h"
#include "RuntimeEditRecorder.h"

#include "AudioFile.h"
#include "Model/Sound.h"

#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeModule.h"
#include "Model/Runtime/RuntimeTimeline.h"
#include "Model/Timeline.h"

#include "zevo_playback_event.h"
#include "zevo_playback_timeline.h"
#include "zevo_runtime_manager.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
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

    // Updates until `done` holds or `milliseconds` of wall time have passed: for work of another thread (the
    // sample loader), which no count of updates bounds on a loaded machine.
    bool updateWithin(const std::function<bool()>& done, int milliseconds = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < milliseconds) {
            sound->runtime()->update();
            std::this_thread::yield();
        }
        return done();
    }

    // The audition instance's playback state; -1 without one.
    int state() const { return twin->eventInstance() ? twin->eventInstance()->playbackState() : -1; }

    // Waits on the parameter's reported playheads (the sound system's own updates run
    // meanwhile) until the condition holds.
    static bool waitOnPlayheads(RuntimeParameter* parameter, const std::function<bool()>& done)
    {
        QSignalSpy moved(parameter, &RuntimeParameter::playheadPositionChanged);
        while (!done()) {
            if (!moved.wait(5000))
                return false;
        }
        return true;
    }

    // Waits until the audition timeline has passed the position.
    bool waitUntilPast(double seconds)
    {
        return waitOnPlayheads(timeline, [&] {
            Zevo::TimelineInstance* line = timeline->timelineInstance();
            return line && line->getPosition() > quint32(seconds * 48000.0);
        });
    }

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
        // An instance with sample data waits for the sample loader's thread: a wait on wall time.
        ASSERT_TRUE(updateWithin([this] { return state() == Zevo::PlaybackState_Playing; })) << state();
    }

    // A generated 48 kHz float WAV in the project's assets folder, and its audio file asset.
    AudioFile* generatedAudioFile(const QString& name, int frames, const std::function<double(int frame)>& sample)
    {
        ManagedObjectPtr made(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
        auto* file = qobject_cast<AudioFile*>(made.data());
        EXPECT_NE(file, nullptr);
        if (!file)
            return nullptr;
        held.append(made);
        file->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        file->initializeAssetPath(name, false);
        // The file goes where the asset resolves; then the asset reads its facts.
        const QString path = file->absoluteAssetPath();
        EXPECT_FALSE(path.isEmpty());
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        WavFixture wav;
        wav.isFloat = true;
        wav.bits = 32;
        EXPECT_TRUE(wav.write(path, frames, [&](int frame, int) { return sample(frame); }));
        file->reloadFileInfo();
        return file;
    }

    // A single sound on the event's timeline and first track, playing the file.
    SingleSound* placeSingleSound(double start, double length, AudioFile* file)
    {
        SingleSound* made = nullptr;
        edit([&] {
            made = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
                object->addRelationshipDestination("audioTrack", event->groupTracks().first());
                object->addRelationshipDestination("parameter", event->timeline());
            });
            made->setStart(start, false);
            made->setLength(length, false);
            if (file)
                made->setAudioFile(file);
        });
        return made;
    }

    Event* event = nullptr;
    RuntimeEvent* twin = nullptr;
    RuntimeTimeline* timeline = nullptr;
    std::unique_ptr<RuntimeEditRecorder> recorder;
};
