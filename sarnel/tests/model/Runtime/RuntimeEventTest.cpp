// Event twins: the order in which an event, its timeline, master track, input bus and settings
// reach the runtime and leave it, the event settings in runtime units, the shared audition
// instance, the scheduling mode its sounds ask for, the audition's 3D position, its programmer
// sounds, and loading while a file's path changes.
#include "RuntimeEventTestSupport.h"

#include "Model/EventSound.h"
#include "Model/Runtime/RuntimeAudioFile.h"

#include "Model/EventAutomatableProperties.h"
#include "Model/Runtime/RuntimeEventAutomatableProperties.h"
#include "Model/Runtime/RuntimeEventMasterBus.h"

#include "zevo.h"

#include <QSignalSpy>

#include <cmath>

// Drives one event twin through its own methods and through undoable model edits, then checks what
// came out: the twin's state, its signals, and the text lines the recorder collected since its
// last take(). Since take() starts a new batch, a take() whose result is dropped marks the point a
// test counts from. Validity is the main lever: setHeldInvalid(true) tears the runtime objects
// down, and setHeldInvalid(false) builds them again from the stored values. An audition instance
// exists only between acquireEventInstance and the last matching release, so a test acquires one,
// directly or through startPlaying, before it uses it.
TEST_F(RuntimeEventTest, AnEventBuildsWithItsTimelineMasterTrackAndInputInOrder)
{
    RuntimeEventAutomatableProperties* properties = event->automatableProperties()->runtimeProperties();
    ASSERT_TRUE(twin->isValid());
    EXPECT_TRUE(timeline->isValid());
    EXPECT_EQ(twin->timeline(), timeline);
    ASSERT_NE(twin->eventMasterBus(), nullptr);
    EXPECT_TRUE(twin->eventMasterBus()->isValid());
    EXPECT_TRUE(properties->isValid());
    EXPECT_TRUE(twin->eventHandle().model());

    twin->setHeldInvalid(true);
    EXPECT_FALSE(twin->eventMasterBus()->isValid()) << "the master bus is valid exactly while its event is";
    EXPECT_FALSE(properties->isValid());
    EXPECT_FALSE(timeline->isValid());
    const Lines torn = recorder->take();
    EXPECT_LT(lineAt(torn, "destroy group bus"), lineAt(torn, "destroy event")) << "what sits on the event goes first";
    // lineAt gives the line count for a missing line, so being less than size() means the line was
    // recorded. A chain of comparisons needs this closing check, because a missing last line would
    // still compare as the greatest.
    EXPECT_LT(lineAt(torn, "destroy event"), std::ptrdiff_t(torn.size()));
    EXPECT_FALSE(twin->eventHandle().model());

    twin->setHeldInvalid(false);
    ASSERT_TRUE(twin->isValid());
    const Lines built = recorder->take();
    const Lines eventPart { "create event", "create timeline", "assign timeline", "create master bus",
        "assign master track", "assign input bus", "scheduling mode 0" };
    // Stops here when fewer lines than expected arrived, because the iterator range below would
    // otherwise run past the end of the recorded lines.
    ASSERT_GE(built.size(), eventPart.size());
    // Only the first seven lines are compared exactly and in order; the settings and buses that
    // follow are checked by relative position.
    EXPECT_EQ(Lines(built.begin(), built.begin() + eventPart.size()), eventPart);
    // Then the master bus pushes into the bus already made, and the settings arrive.
    EXPECT_EQ(std::count(built.begin(), built.end(), "create master bus"), 1);
    EXPECT_LT(lineAt(built, "scheduling mode 0"), lineAt(built, "polyphony 2147483647"));
    EXPECT_LT(lineAt(built, "scheduling mode 0"), lineAt(built, "event polyphony 2147483647"));
    EXPECT_LT(lineAt(built, "event polyphony 2147483647"), lineAt(built, "event stealing 2"));
    EXPECT_LT(lineAt(built, "event stealing 2"), lineAt(built, "priority 128"));
    EXPECT_LT(lineAt(built, "priority 128"), lineAt(built, "cooldown 0"));
    EXPECT_LT(lineAt(built, "cooldown 0"), std::ptrdiff_t(built.size()));
    EXPECT_LT(lineAt(built, "assign master track"), lineAt(built, "create group bus"))
        << "the event's group track bus routes into the master bus made with the event";
}

TEST_F(RuntimeEventTest, DeletingTheEventTearsItDownAndUndoRebuildsIt)
{
    ASSERT_TRUE(twin->isValid());
    // The deletion goes through edit so that it lands on the undo stack, which the undo and redo
    // below depend on.
    edit([&] { event->deleteObject(); });
    EXPECT_FALSE(twin->isValid());
    EXPECT_FALSE(twin->eventHandle().model());
    const Lines torn = recorder->take();
    EXPECT_LT(lineAt(torn, "destroy event"), std::ptrdiff_t(torn.size()));

    // The same twin pointer is used throughout: undo makes this twin valid again with a new
    // runtime model, and redo takes both away once more.
    project->dataSet->undoStack()->undo();
    ASSERT_TRUE(twin->isValid());
    EXPECT_TRUE(twin->eventHandle().model());
    EXPECT_TRUE(twin->eventMasterBus()->isValid());
    project->dataSet->undoStack()->redo();
    EXPECT_FALSE(twin->isValid());
    EXPECT_FALSE(twin->eventHandle().model());
}

TEST_F(RuntimeEventTest, EventSettingsReachTheRuntimeInRuntimeUnits)
{
    RuntimeEventAutomatableProperties* properties = event->automatableProperties()->runtimeProperties();
    ASSERT_TRUE(properties->isValid());
    recorder->take();
    // The rows run in order on the same properties object, so later rows depend on earlier ones.
    // The Doppler scale of 50 is stored while Doppler is off and pushes 0; the next row only
    // switches Doppler on, and the stored 50 is what arrives.
    const struct
    {
        const char* what;
        std::function<void()> set;
        // The complete list of lines the call may record. An empty list means that the call must
        // push nothing at all.
        Lines pushed;
    } cases[] = {
        { "64 voices", [&] { properties->setMaxVoices(64); }, { "event polyphony 64" } },
        { "65 voices is unlimited", [&] { properties->setMaxVoices(65); }, { "event polyphony 2147483647" } },
        { "100 voices is unlimited", [&] { properties->setMaxVoices(100); }, { "event polyphony 2147483647" } },
        { "Virtualize", [&] { properties->setVoiceStealing(2); }, { "event stealing 1" } },
        { "None", [&] { properties->setVoiceStealing(3); }, { "event stealing 0" } },
        { "an unknown stealing", [&] { properties->setVoiceStealing(7); }, { "event stealing 0" } },
        { "Highest", [&] { properties->setPriority(4); }, { "priority 0" } },
        { "Lowest", [&] { properties->setPriority(0); }, { "priority 256" } },
        { "an unknown priority", [&] { properties->setPriority(9); }, { "priority 128" } },
        { "cooldown in seconds", [&] { properties->setTriggerCooldown(250.0f); }, { "cooldown 0.25" } },
        { "Doppler off keeps 0", [&] { properties->setDopplerScale(50.0f); }, { "doppler 0" } },
        { "Doppler on", [&] { properties->setDopplerEnabled(true); }, { "doppler 50" } },
        { "an ordinary event has no intensity", [&] { properties->setSnapshotIntensity(40.0f); }, {} },
    };
    // Gives the Doppler rows a known start, since the scale row expects 0 only while Doppler is
    // off. The take() after it drops whatever this call recorded.
    properties->setDopplerEnabled(false);
    recorder->take();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        // Equality with the whole batch also fails on an extra or repeated push, and emptying the
        // recorder here keeps one row's lines out of the next.
        EXPECT_EQ(recorder->take(), c.pushed);
    }

    // Stored while invalid, pushed in build order once the event is valid again.
    twin->setHeldInvalid(true);
    // These two values replace what the table left behind: 3 voices instead of unlimited, and
    // priority 1, which becomes 192, between 256 for priority 0 and 0 for priority 4.
    properties->setMaxVoices(3);
    properties->setPriority(1);
    recorder->take();
    twin->setHeldInvalid(false);
    const Lines built = recorder->take();
    // Voices and priority come from the two calls made while invalid. Stealing 0, cooldown 0.25
    // and Doppler 50 are what the last rows of the table left, so a change to those rows must be
    // repeated here.
    const Lines wanted { "event polyphony 3", "event stealing 0", "priority 192", "cooldown 0.25", "doppler 50" };
    Lines settings;
    // Keeps the recorded order and any repeats while leaving out unrelated build lines, so the
    // comparison below checks that each setting arrives exactly once and in this order.
    for (const std::string& line : built) {
        if (std::find(wanted.begin(), wanted.end(), line) != wanted.end())
            settings.push_back(line);
    }
    EXPECT_EQ(settings, wanted);
    // The Doppler scale is a property of the runtime event itself, so its handle carries the
    // event's id. A volume asked of the same object gives index -1.
    EXPECT_TRUE(properties->propertyHandle(QStringLiteral("dopplerScale")).id() == twin->eventHandle().id());
    EXPECT_EQ(properties->propertyHandle(QStringLiteral("volume")).propertyIndex(), -1);
}

TEST_F(RuntimeEventTest, EditorsShareOneAuditionInstanceUntilTheLastLeaves)
{
    QSignalSpy changes(twin, &RuntimeEvent::eventInstanceChanged);
    twin->acquireEventInstance();
    Zevo::EventInstance* instance = twin->eventInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->index(), Zevo::TOOL_INDEX);
    EXPECT_EQ(instance->playbackState(), Zevo::PlaybackState_Stopped);
    // A second user gets the same instance and causes no signal. The count stays at 1 until the
    // last release, which makes it 2.
    twin->acquireEventInstance();
    EXPECT_EQ(twin->eventInstance(), instance);
    EXPECT_EQ(changes.count(), 1);

    twin->releaseEventInstance();
    EXPECT_EQ(twin->eventInstance(), instance);
    twin->releaseEventInstance();
    EXPECT_EQ(twin->eventInstance(), nullptr);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(event->isAuditionInstanceHeld());

    // Users kept while the event is invalid get an instance when it is built again.
    twin->acquireEventInstance();
    // The user count outlives the runtime instance: tearing the event down takes the instance away
    // but not the user, so the rebuild makes a new one without another acquire.
    twin->setHeldInvalid(true);
    EXPECT_EQ(twin->eventInstance(), nullptr);
    twin->play();
    EXPECT_FALSE(twin->isPlaying()) << "transport on an invalid event does nothing";
    twin->setHeldInvalid(false);
    EXPECT_NE(twin->eventInstance(), nullptr);
    // One release is enough although two instances existed, because there was only one acquire.
    twin->releaseEventInstance();
}

TEST_F(RuntimeEventTest, NoLookaheadGivesSchedulingMode3)
{
    recorder->take();
    edit([&] { event->automatableProperties()->setPropertyValue("noLookahead", true); });
    EXPECT_EQ(twin->schedulingMode(), 3);
    // Exactly one line is expected, so the edit may push neither the mode twice nor any other
    // setting with it.
    EXPECT_EQ(recorder->take(), Lines { "scheduling mode 3" });
    edit([&] { event->automatableProperties()->setPropertyValue("noLookahead", false); });
    EXPECT_EQ(twin->schedulingMode(), 0);
}

TEST_F(RuntimeEventTest, TheSchedulingModeFollowsTheEventsSounds)
{
    AudioFile* file = generatedAudioFile(QStringLiteral("short.wav"), 4800, [](int) { return 0.25; });
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->runtimeAudioFile(), nullptr);
    // Fixes the loading mode before the sound is placed, so that the first mode expected below
    // does not rest on the file's default.
    file->runtimeAudioFile()->setLoadingMode(0);
    SingleSound* first = placeSingleSound(0.0, 0.1, file);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->runtimeModule()->isValid());
    EXPECT_EQ(twin->schedulingMode(), 0) << "one sound that does not stream";

    // The file starts streaming: the event re-evaluates at once.
    recorder->take();
    // The change is made on the file's twin alone. It has to travel from the file through the
    // sound using it to the event, without any edit of the event. Loading mode 2 streams here and
    // gives scheduling mode 2, while modes 0 and 1 give 0.
    file->runtimeAudioFile()->setLoadingMode(2);
    EXPECT_EQ(twin->schedulingMode(), 2);
    const Lines pushed = recorder->take();
    EXPECT_LT(lineAt(pushed, "scheduling mode 2"), std::ptrdiff_t(pushed.size()));
    file->runtimeAudioFile()->setLoadingMode(1);
    EXPECT_EQ(twin->schedulingMode(), 0);

    // Two sounds need a lookahead.
    SingleSound* second = placeSingleSound(0.5, 0.1, file);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(twin->schedulingMode(), 1);
    // Back to one sound that does not stream, which shows that the mode is worked out again on
    // removal as well as on placement.
    edit([&] { second->deleteObject(); });
    EXPECT_EQ(twin->schedulingMode(), 0);

    // So does a nested event, even alone.
    edit([&] { first->deleteObject(); });
    Event* nested = newEvent(true);
    ASSERT_NE(nested, nullptr);
    edit([&] {
        make<EventSound>("EventSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", event->groupTracks().first());
            object->addRelationshipDestination("parameter", event->timeline());
            object->addRelationshipDestination("event", nested);
        });
    });
    EXPECT_EQ(twin->schedulingMode(), 1);

    // No lookahead wins over everything.
    edit([&] { event->automatableProperties()->setPropertyValue("noLookahead", true); });
    EXPECT_EQ(twin->schedulingMode(), 3);
}

TEST_F(RuntimeEventTest, TheAuditionPositionIsSetAroundTheListener)
{
    twin->acquireEventInstance();
    ASSERT_NE(twin->eventInstance(), nullptr);
    QSignalSpy moved(twin, &RuntimeEvent::position3DChanged);
    QSignalSpy builtIn(twin, &RuntimeEvent::builtInParametersChanged);
    // The arguments are distance, azimuth in degrees, height and rotation. Distance 10 at azimuth
    // 90 gives x = 10 * sin 90 = 10 and z = 10 * cos 90 = 0, which floating point only
    // approximates, hence the tolerances.
    twin->set3DPosition(10.0f, 90.0f, 0.0f, 0.0f);
    const ZEVO_3D_ATTRIBUTES& a = twin->eventInstance()->attributes();
    EXPECT_NEAR(a.position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(a.position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(a.position.z, 0.0f, 1e-5f);
    EXPECT_NEAR(a.forward.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(twin->attributes3D().elevation, 0.0f);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(builtIn.count(), 1);

    // With a horizontal distance of 0 the elevation is reported as 0 even at height 5. Distance 5
    // with height 5 then gives 45 degrees.
    twin->set3DPosition(0.0f, 0.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(twin->attributes3D().elevation, 0.0f) << "no elevation at the listener";
    twin->set3DPosition(5.0f, 0.0f, 5.0f, 0.0f);
    EXPECT_NEAR(twin->attributes3D().elevation, 45.0f, 1e-4f);

    // Kept without an instance and given to the next one.
    twin->releaseEventInstance();
    // No instance exists at this moment, so the twin has to store the position. The next instance
    // shows it as x = 2 * sin(-90) = -2.
    twin->set3DPosition(2.0f, -90.0f, 0.0f, 0.0f);
    twin->acquireEventInstance();
    EXPECT_NEAR(twin->eventInstance()->attributes().position.x, -2.0f, 1e-5f);
    twin->releaseEventInstance();
}

TEST_F(RuntimeEventTest, BusInstancesAreAcquiredForTheProjectMixerAndOnlyFoundForAPlayingEvent)
{
    auto* projectMaster = qobject_cast<RuntimeBus*>(master->runtimeObject());
    ASSERT_NE(projectMaster, nullptr);
    ASSERT_TRUE(projectMaster->isValid());
    Zevo::BusInstance* shared = projectMaster->busInstance();
    EXPECT_NE(shared, nullptr) << "made on first use";
    // A second request returns the same instance instead of making another.
    EXPECT_EQ(projectMaster->busInstance(), shared);

    RuntimeEventMasterBus* eventMaster = twin->eventMasterBus();
    EXPECT_EQ(eventMaster->busInstance(), nullptr) << "nothing is made while the event does not play";
    // The sustain point at 30 seconds keeps the audition playing while the bus instance is looked
    // up, as the event master's bus instance is found only during playback.
    holdAtSustainPoint(30.0);
    startPlaying();
    EXPECT_NE(eventMaster->busInstance(), nullptr);
    EXPECT_EQ(eventMaster->busInstance(), twin->eventInstance()->masterTrack());

    // The bus instance goes with its bus: a request on an invalid bus returns null and makes
    // nothing. Validity is given back before the fixture is torn down.
    projectMaster->setHeldInvalid(true);
    EXPECT_EQ(projectMaster->busInstance(), nullptr);
    projectMaster->setHeldInvalid(false);
}

// The sample loading thread asks the audio file twin for its path while the interface thread
// changes it; every restart loads again.
TEST_F(RuntimeEventTest, TheAuditionLoadsWhileItsAudioFilesPathChanges)
{
    AudioFile* file = generatedAudioFile(QStringLiteral("first.wav"), 4800, [](int f) { return (f % 100) / 200.0; });
    ASSERT_NE(file, nullptr);
    // Only the file on disk is needed, so the asset is not kept. Its path is built below from the
    // first file's folder, where both are written.
    ASSERT_NE(generatedAudioFile(QStringLiteral("second.wav"), 9600, [](int f) { return (f % 50) / 100.0; }), nullptr);
    SingleSound* single = placeSingleSound(0.0, 0.2, file);
    ASSERT_NE(single, nullptr);
    RuntimeAudioFile* runtimeFile = file->runtimeAudioFile();
    ASSERT_NE(runtimeFile, nullptr);
    const QString first = file->absoluteAssetPath();
    const QString second = QFileInfo(first).absoluteDir().filePath(QStringLiteral("second.wav"));
    twin->acquireEventInstance();
    ASSERT_NE(twin->eventInstance(), nullptr);
    for (int i = 0; i < 40; ++i) {
        // Even rounds choose the second file and odd rounds the first, so round 39 ends on the
        // first file. The path check at the end relies on this.
        runtimeFile->setFilePath(i % 2 ? first : second);
        twin->play();
        // Three updates are too few to wait for a load on purpose: the next round may change the
        // path while the loader is still at work.
        for (int update = 0; update < 3; ++update)
            sound->runtime()->update();
    }
    // Position 0.05 s is 2400 samples, well inside the 0.2 s sound, so the audition must really
    // advance after the last restart.
    ASSERT_TRUE(waitUntilPast(0.05)) << state();
    EXPECT_EQ(state(), Zevo::PlaybackState_Playing);
    const char* path = nullptr;
    ASSERT_EQ(runtimeFile->getFilePath(&path), ZEVO_OK);
    EXPECT_EQ(QString::fromUtf8(path), first);
    EXPECT_TRUE(runtimeFile->resourceHandle().model()) << "the last path has its resource";
}

// The playback core asks the audition's callbacks for the engine sound of a programmer sound.
TEST_F(RuntimeEventTest, TheAuditionTakesAProgrammerSoundsEngineSoundFromItsPlaceholder)
{
    AudioFile* file = generatedAudioFile(QStringLiteral("voice.wav"), 4800, [](int f) { return (f % 100) / 200.0; });
    ASSERT_NE(file, nullptr);
    ProgrammerSound* programmer = nullptr;
    edit([&] {
        programmer = make<ProgrammerSound>("ProgrammerSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", event->groupTracks().first());
            object->addRelationshipDestination("parameter", event->timeline());
        });
        programmer->setStart(0.0, false);
        programmer->setLength(0.1, false);
    });
    ASSERT_NE(programmer, nullptr);
    SingleSound* single = placeSingleSound(0.5, 0.1, file);
    ASSERT_NE(single, nullptr);
    twin->acquireEventInstance();
    Zevo::EventInstance* instance = twin->eventInstance();
    ASSERT_NE(instance, nullptr);

    // Without a placeholder, for an id that is no programmer sound, and for another instance,
    // the place is left as it was.
    Zevo::Sound* made = nullptr;
    EXPECT_EQ(twin->createProgrammerSound(instance, programmer->id(), &made), ZEVO_OK);
    EXPECT_EQ(made, nullptr);
    // From here on the placeholder is set, so the two refusals that follow can be due only to the
    // wrong id and the wrong instance.
    edit([&] { programmer->setPlaceholder(file); });
    EXPECT_EQ(twin->createProgrammerSound(instance, single->id(), &made), ZEVO_OK);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(twin->createProgrammerSound(nullptr, programmer->id(), &made), ZEVO_OK);
    EXPECT_EQ(made, nullptr);

    // The placeholder's file, looping, as the engine opens it.
    EXPECT_EQ(twin->createProgrammerSound(instance, programmer->id(), &made), ZEVO_OK);
    ASSERT_NE(made, nullptr);
    unsigned int length = 0;
    EXPECT_EQ(made->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    // The length is counted in samples and matches the 4800 frames written to the file; looping
    // does not change it.
    EXPECT_EQ(length, 4800u);
    unsigned int mode = 0;
    EXPECT_EQ(made->getMode(&mode), ZEVO_OK);
    EXPECT_TRUE(mode & ZEVO_LOOP_FORWARD);
    // The call reports success but leaves the sound alone, so the release with the right instance
    // can still follow. After that one, made must not be used.
    EXPECT_EQ(twin->releaseProgrammerSound(nullptr, made), ZEVO_OK) << "not this twin's instance: kept";
    EXPECT_EQ(twin->releaseProgrammerSound(instance, made), ZEVO_OK);
}
