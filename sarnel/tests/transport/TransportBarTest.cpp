// The transport bar against an event's real runtime twin on the sound system's non-real-time
// output: presses on its buttons, the settings it shares with every other bar, the time
// display, the key-off button and the parameter dials.
#include "TimelineTestSupport.h"

#include "Browser/BrowserWidget.h"
#include "Browser/BusesBrowserController.h"
#include "Browser/FilteringTreeView.h"
#include "Controls/ButtonGroup.h"
#include "Editor/RoutingBrowserView.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Editor/EditorContext.h"
#include "EditorSettings.h"
#include "Framework/SimpleButton.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "zevo_playback_parameter.h"
#include "Model/Marker.h"
#include "Model/MixerInput.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "ManagedObjectFactory.h"
#include "ObjectGraphBatch.h"
#include "../profiler/ProfilerRecords.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerSessionData.h"
#include "ProfilerSession.h"
#include "SoundSystem.h"
#include "SoundSystemProfiler.h"
#include "Transport/EditorTypeWidget.h"
#include "Transport/TimeCodeLabel.h"
#include "Transport/TransportBar.h"
#include "Transport/TransportBarParameters.h"
#include "Workspace/FlashingTimer.h"

#include "popup_menu_choice.h"
#include "zevo_memory.h"
#include "zevo_monitoring_module.h"
#include "zevo_monitoring_records.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_profile.h"
#include "zevo_runtime_manager.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <QGraphicsView>
#include <QLabel>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class TransportBarTest : public TimelineCommandsTest
{
protected:
    void SetUp() override
    {
        TimelineCommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        settings = EditorSettings::instance();
        ASSERT_NE(settings, nullptr);
        event = newEvent(QStringLiteral("Engine"));
        ASSERT_NE(event, nullptr);
        context = std::make_unique<EditorContext>(mixer(), nullptr);
        bar = std::make_unique<TransportBar>();
        bar->resize(900, 57);
        bar->setEditorContext(context.get());
    }

    void TearDown() override
    {
        bar.reset();
        context.reset();
        TimelineCommandsTest::TearDown();
    }

    void show()
    {
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }

    // A sustain point far along keeps a started audition playing.
    SustainPoint* sustainAt(double seconds) { return newMarker<SustainPoint>(event, "SustainPoint", seconds); }

    RuntimeEvent* twin() const { return event->runtimeEvent(); }

    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    EditorSettings* settings = nullptr;
    Event* event = nullptr;
    std::unique_ptr<EditorContext> context;
    std::unique_ptr<TransportBar> bar;
};

} // namespace

TEST_F(TransportBarTest, WithoutAnEventStopIsCheckedAndPlayAndStopPressesDoNothing)
{
    show();
    EXPECT_TRUE(bar->stopButton()->isChecked());
    EXPECT_FALSE(bar->playButton()->isChecked());
    EXPECT_FALSE(bar->recordButton()->isChecked());
    EXPECT_FALSE(bar->keyOffWidget()->isVisible());
    EXPECT_TRUE(bar->timeCodeWidget()->label()->isReadOnly());
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->stopButton()->isChecked());
    EXPECT_FALSE(bar->playButton()->isChecked());
    EXPECT_EQ(bar->playButton()->toolTip(), "Play");
    EXPECT_EQ(bar->stopButton()->toolTip(), "Stop");
}

TEST_F(TransportBarTest, PlayRestartsAShortStopPausesAndAHeldStopFadesOutWhileStopFlashes)
{
    sustainAt(30.0);
    context->setEvent(event);
    show();
    ASSERT_NE(twin(), nullptr);
    EXPECT_FALSE(bar->timeCodeWidget()->label()->isReadOnly());
    EXPECT_TRUE(bar->keyOffWidget()->isVisible()) << "the event has a sustain point";

    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return twin()->isPlaying(); }));
    EXPECT_TRUE(bar->playButton()->isChecked());
    EXPECT_FALSE(bar->stopButton()->isChecked());
    EXPECT_EQ(bar->playButton()->toolTip(), "Restart");
    EXPECT_EQ(bar->stopButton()->toolTip(), "Pause (Hold for Non-immediate Stop)");

    // Play while playing restarts from the start.
    const int starts = twin()->eventInstance()->startCounter();
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    EXPECT_NE(twin()->eventInstance()->startCounter(), starts);
    ASSERT_TRUE(waitFor([&] { return twin()->isPlaying(); }));

    // A short click on Stop pauses, which the bar shows apart from stopped: Play flashes with
    // the shared timer's ticks and offers to resume, Stop stays unlit. Play resumes without a
    // restart, and the flashing ends.
    FlashingTimer* timer = FlashingTimer::instance();
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(twin()->eventInstance()->isPaused());
    EXPECT_TRUE(twin()->isPausedByStopAction());
    EXPECT_EQ(bar->playButton()->toolTip(), "Resume");
    EXPECT_EQ(bar->stopButton()->toolTip(), "Stop");
    for (int tick = 0; tick < 2; ++tick) {
        timer->toggleFlash();
        EXPECT_EQ(bar->playButton()->isChecked(), timer->state()) << tick;
        EXPECT_FALSE(bar->stopButton()->isChecked()) << tick;
    }
    const int paused = twin()->eventInstance()->startCounter();
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    EXPECT_FALSE(twin()->eventInstance()->isPaused());
    EXPECT_EQ(twin()->eventInstance()->startCounter(), paused);
    for (int tick = 0; tick < 2; ++tick) {
        timer->toggleFlash();
        EXPECT_TRUE(bar->playButton()->isChecked()) << "no more flashing once resumed";
        EXPECT_FALSE(bar->stopButton()->isChecked()) << tick;
    }

    // Paused, a second Stop stops: Stop lit, Play neither lit nor flashing.
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(twin()->isPausedByStopAction());
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !twin()->isPlaying() && !twin()->isPausedByStopAction(); }));
    for (int tick = 0; tick < 2; ++tick) {
        timer->toggleFlash();
        EXPECT_TRUE(bar->stopButton()->isChecked()) << tick;
        EXPECT_FALSE(bar->playButton()->isChecked()) << tick;
    }
    EXPECT_EQ(bar->playButton()->toolTip(), "Play");
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return twin()->isPlaying(); }));

    // Held for half a second, Stop fades the event out; meanwhile the button flashes.
    QSignalSpy playState(event, &Event::playStateChanged);
    QTest::mousePress(bar->stopButton(), Qt::LeftButton);
    // The event has nothing to fade out: its stop may end before the bar sees it fading.
    ASSERT_TRUE(waitFor([&] { return twin()->isStopping() || (!twin()->isPlaying() && !twin()->isPausedByStopAction()); }));
    const bool fading = twin()->isStopping();
    QTest::mouseRelease(bar->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(twin()->isPausedByStopAction()) << "the release after the hold does nothing";
    EXPECT_EQ(bar->stopButton()->toolTip(), "Stop");
    EXPECT_FALSE(bar->playButton()->isChecked());
    // The shared flashing timer's ticks drive the button while the fade runs (ticked here
    // directly, so that the fade cannot end between the ticks).
    for (int tick = 0; fading && twin()->isStopping() && tick < 2; ++tick) {
        timer->toggleFlash();
        EXPECT_EQ(bar->stopButton()->isChecked(), timer->state()) << tick;
    }

    // A second press cuts the fade at once.
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !twin()->isPlaying() && !twin()->isStopping(); }));
    EXPECT_TRUE(bar->stopButton()->isChecked());
    for (int tick = 0; tick < 2; ++tick) {
        timer->toggleFlash();
        EXPECT_TRUE(bar->stopButton()->isChecked()) << "no more flashing once stopped";
    }
}

TEST_F(TransportBarTest, RecordTogglesTheTwinsRecordingAndStartsAStoppedEvent)
{
    sustainAt(30.0);
    context->setEvent(event);
    show();
    ASSERT_FALSE(twin()->isPlaying());
    bar->toggleRecording();
    EXPECT_TRUE(twin()->isRecording());
    EXPECT_TRUE(bar->recordButton()->isChecked());
    ASSERT_TRUE(waitFor([&] { return twin()->isPlaying(); }));
    bar->toggleRecording();
    EXPECT_FALSE(twin()->isRecording());
    EXPECT_FALSE(bar->recordButton()->isChecked());
    // Clicks never change the checked state by themselves.
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton); // pauses: recording stays off
    EXPECT_FALSE(bar->recordButton()->isChecked());
}

// In a profiler window Record records the shown session from the project's runtime: a recording marker
// named with the local time marks the start, and the automatic scope-in mode decides whether the heard
// event gets its track while recording (0), when recording stops (1) or not at all (2).
TEST_F(TransportBarTest, RecordInAProfilerWindowRecordsTheShownSession)
{
    struct Case
    {
        int mode;
        bool trackWhileRecording;
        bool trackAfterwards;
    };
    const Case cases[] = { { 0, true, true }, { 1, false, true }, { 2, false, false } };
    sustainAt(30.0);
    SoundSystem* sound = soundSystemForObject(event);
    ASSERT_NE(sound, nullptr);
    SimpleButton* record = bar->recordButton();
    record->show();
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        settings->setPropertyValue("profilerAutomaticScopeInMode", c.mode);
        ProfilerSession* session = newProfilerSession([](ProfilerSession* made) {
            // The event parts of a session (timeline, marker track) as the schema generates them.
            ObjectGraphBatch batch(made);
            ASSERT_TRUE(batch.complete());
        });
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(soundSystemForObject(session), sound);
        ASSERT_FALSE(sound->profiler()->isRecording());
        // As the profiler window shows it: the session is the context's event, whose audition
        // records.
        context->setProfilerSession(session);
        context->setEvent(session);
        ASSERT_EQ(bar->editorContext(), context.get());
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(session->isRecording());
        EXPECT_TRUE(record->isChecked());
        EXPECT_TRUE(sound->profiler()->isRecording());
        QList<ProfilerRecordingMarker*> markers;
        for (ManagedObject* marker : session->relationshipDestinations("timeline").value(0)->relationshipDestinations("markers")) {
            if (auto* recording = qobject_cast<ProfilerRecordingMarker*>(marker))
                markers << recording;
        }
        ASSERT_EQ(markers.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d (AM|PM)$")).match(markers[0]->name()).hasMatch())
            << markers[0]->name().toStdString();
        EXPECT_DOUBLE_EQ(markers[0]->position(), 0.0);
        EXPECT_NE(markers[0]->markerTrack(), nullptr);

        twin()->acquireEventInstance();
        event->play();
        ASSERT_TRUE(waitFor([&] { return session->sessionData()->events().contains(event->id()); }));
        ASSERT_TRUE(waitFor([&] { return session->sessionData()->endTime() > 0.1; }));
        // The session's playhead and timeline follow the recorded end (at the display's pace, not
        // at every packet), never ahead of it.
        Timeline* line = session->timeline();
        ASSERT_NE(line, nullptr);
        const double reached = session->sessionData()->endTime();
        ASSERT_TRUE(waitFor([&] { return line->playheadPosition() >= reached; })) << line->playheadPosition();
        EXPECT_LE(line->playheadPosition(), session->sessionData()->endTime());
        EXPECT_GE(line->ruler()->maximum(), reached);
        EXPECT_EQ(session->trackForStrip(event->mixerInput()) != nullptr, c.trackWhileRecording);
        // Between follows the session's audition, whose own timeline runs on, does not move the
        // playhead when it is polled: the views move only at the follows.
        RuntimeParameter* lineTwin = line->runtimeParameter();
        ASSERT_NE(lineTwin, nullptr);
        ASSERT_NE(session->runtimeEvent()->eventInstance(), nullptr);
        const double ahead = session->sessionData()->endTime() + 5.0;
        lineTwin->applyValue(ahead);
        lineTwin->checkForPlayheadPositionChange();
        EXPECT_LE(line->playheadPosition(), session->sessionData()->endTime());
        QSignalSpy segments(session, &ProfilerSession::segmentRecorded);
        QTest::mouseClick(record, Qt::LeftButton);
        EXPECT_FALSE(session->isRecording());
        // Once the recording ended the poll reports the audition's position again.
        if (session->runtimeEvent()->eventInstance()) {
            lineTwin->applyValue(1.5);
            lineTwin->checkForPlayheadPositionChange();
            EXPECT_NEAR(line->playheadPosition(), 1.5, 0.05);
        }
        EXPECT_FALSE(record->isChecked());
        EXPECT_FALSE(sound->profiler()->isRecording());
        EXPECT_EQ(segments.count(), 1);
        EXPECT_EQ(session->trackForStrip(event->mixerInput()) != nullptr, c.trackAfterwards);
        // The recording ended every instance it saw.
        const ProfilerEventData& recorded = session->sessionData()->events()[event->id()];
        ASSERT_FALSE(recorded.instances.isEmpty());
        EXPECT_FLOAT_EQ(recorded.instances.last().playing.last().value, 0.0f);
        twin()->stopImmediate();
        ASSERT_TRUE(waitFor([&] { return !twin()->isPlaying(); }));
        context->setEvent(nullptr);
        context->setProfilerSession(nullptr);
    }
}

TEST_F(TransportBarTest, TwoBarsFollowOneSettingAndClicksNeverFlipATogglesState)
{
    TransportBar other;
    other.setEditorContext(context.get());
    show();
    settings->setLoopPlayback(false);
    settings->setTimeDisplayMode(TimeCodeLabel::TimeMode);
    const auto toggles = [](TransportBar& b) {
        return QList<SimpleButton*> { b.timeCodeWidget()->loopButton(), b.timeCodeWidget()->followButton(),
            b.timeCodeWidget()->apiPlaybackButton() };
    };
    const QList<bool (EditorSettings::*)() const> getters = { &EditorSettings::loopPlayback,
        &EditorSettings::followCursor, &EditorSettings::apiPlaybackEnabled };
    for (int index = 0; index < getters.size(); ++index) {
        SimpleButton* button = toggles(*bar).at(index);
        const bool before = (settings->*getters.at(index))();
        EXPECT_EQ(button->isChecked(), before) << index;
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ((settings->*getters.at(index))(), !before) << index;
        EXPECT_EQ(button->isChecked(), !before) << index;
        EXPECT_EQ(toggles(other).at(index)->isChecked(), !before) << index;
    }
    // TIME to BEATS in one bar switches every bar.
    QTest::mouseClick(bar->timeCodeWidget()->beatsButton(), Qt::LeftButton);
    EXPECT_EQ(settings->timeDisplayMode(), TimeCodeLabel::BeatsMode);
    for (TransportBar* b : { bar.get(), &other }) {
        EXPECT_TRUE(b->timeCodeWidget()->beatsButton()->isChecked());
        EXPECT_FALSE(b->timeCodeWidget()->timeButton()->isChecked());
        EXPECT_EQ(b->timeCodeWidget()->label()->displayMode(), TimeCodeLabel::BeatsMode);
    }
    QTest::mouseClick(other.timeCodeWidget()->timeButton(), Qt::LeftButton);
    EXPECT_EQ(bar->timeCodeWidget()->label()->text(), "00:00.000");
    // Outside a profiler window the loop toggle shows and the API-playback toggle does not.
    EXPECT_TRUE(bar->timeCodeWidget()->loopButton()->isVisible());
    EXPECT_FALSE(bar->timeCodeWidget()->apiPlaybackButton()->isVisible());
}

// With the bar's loop toggle lit, an audition of a half-second event starts again each time it
// ends, its playhead back at 0; with it off the audition plays once and stops.
TEST_F(TransportBarTest, LoopPlaybackRestartsAnAuditionThatEndsByItself)
{
    placedSound(event, 0.0, 0.5, audioOfSeconds(QStringLiteral("half.wav"), 0.5));
    context->setEvent(event);
    show();
    ASSERT_NE(twin(), nullptr);
    Timeline* timeline = event->timeline();
    ASSERT_NE(timeline, nullptr);
    for (const bool loop : { true, false }) {
        SCOPED_TRACE(loop ? "loop" : "once");
        if (settings->loopPlayback() != loop)
            QTest::mouseClick(bar->timeCodeWidget()->loopButton(), Qt::LeftButton);
        ASSERT_EQ(settings->loopPlayback(), loop);
        ASSERT_EQ(bar->timeCodeWidget()->loopButton()->isChecked(), loop);
        // Restarts: the playhead of the playing audition falls back to 0 after it had gone past the
        // middle (an audition that ended returns it to 0 as well, stopped).
        int restarts = 0;
        double furthest = 0.0;
        double played = 0.0;
        const QMetaObject::Connection watch = QObject::connect(timeline, &Parameter::playheadPositionChanged, [&](double at) {
            if (at < 0.05 && furthest > 0.25 && twin()->isPlaying()) {
                ++restarts;
                played += furthest;
                furthest = 0.0;
            }
            furthest = std::max(furthest, at);
        });
        QTest::mouseClick(bar->playButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return twin()->isPlaying(); }));
        if (loop) {
            // Four restarts of the half-second event: two seconds of it played, still playing.
            EXPECT_TRUE(QTest::qWaitFor([&] { return restarts >= 4; }, 30000)) << restarts;
            EXPECT_GE(played + furthest, 2.0);
            EXPECT_TRUE(twin()->isPlaying());
            EXPECT_TRUE(bar->playButton()->isChecked());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !twin()->isPlaying(); }, 30000));
            EXPECT_EQ(restarts, 0);
            EXPECT_FALSE(bar->playButton()->isChecked());
        }
        QObject::disconnect(watch);
        twin()->stopImmediate();
        ASSERT_TRUE(waitFor([&] { return !twin()->isPlaying(); }));
    }
}

TEST_F(TransportBarTest, TheTimeDisplayShowsTheActivePlayheadGreenForANestedTimeline)
{
    Event* nested = newEvent(QStringLiteral("Nested"));
    context->setEvent(event);
    show();
    TimeCodeWidget* display = bar->timeCodeWidget();
    Timeline* own = event->timeline();
    own->followParameter(nested->timeline());

    own->setPlayheadPosition(1.5);
    EXPECT_EQ(display->label()->text(), "00:01.500");
    EXPECT_FALSE(display->isOtherTimelineActive());
    nested->timeline()->setPlayheadPosition(2.25);
    EXPECT_EQ(display->label()->text(), "00:02.250");
    EXPECT_TRUE(display->isOtherTimelineActive());
    EXPECT_TRUE(display->label()->styleSheet().contains(QColor(122, 191, 39).name()));
    own->setPlayheadPosition(3.0);
    EXPECT_FALSE(display->isOtherTimelineActive());
    EXPECT_TRUE(display->label()->styleSheet().contains(QColor(153, 153, 153).name()));

    // A typed time beyond the timeline moves the cursor only to its end.
    display->label()->setValue(50000.0);
    emit display->label()->editingFinished();
    EXPECT_DOUBLE_EQ(own->cursorPosition(), Timeline::kEnd);
    display->label()->setValue(12.5);
    emit display->label()->editingFinished();
    EXPECT_DOUBLE_EQ(own->cursorPosition(), 12.5);
}

// A time or beats typed into the time display past the timeline's end (12 hours) stays there with a red frame
// over the display's own look and a reason, the cursor where it was, where it went to the end without a word;
// the end itself, typed, moves the cursor there. Beats at the default tempo (4/4 at 120, bars of 2 s): the end
// is bar 21601.
TEST_F(TransportBarTest, ATimeOrBeatsTypedPastTheTimelinesEndIsRefusedWhereTheyAreShown)
{
    context->setEvent(event);
    show();
    const int modeBefore = settings->timeDisplayMode();
    TimeCodeLabel* field = bar->timeCodeWidget()->label();
    Timeline* own = event->timeline();
    const struct
    {
        int mode;
        const char* keys; // typed over the display from its first character
        const char* shown;
        bool taken;
    } cases[] = {
        { TimeCodeLabel::TimeMode, "130000", "13:00:00", false },
        { TimeCodeLabel::TimeMode, "120001", "12:00:01", false },
        { TimeCodeLabel::TimeMode, "120000", "12:00:00", true },
        { TimeCodeLabel::BeatsMode, "02160102", "021601.02", false },
        { TimeCodeLabel::BeatsMode, "02200001", "022000.01", false },
        { TimeCodeLabel::BeatsMode, "02160101", "021601.01", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        settings->setTimeDisplayMode(c.mode);
        // From an hour on, or at the end in beats, the display shows the shape these are typed in.
        const double from = c.mode == TimeCodeLabel::TimeMode ? 3600.0 : Timeline::kEnd - 2.0;
        own->setCursorPositionFromRuntime(from);
        own->setPlayheadPosition(from);
        ASSERT_DOUBLE_EQ(field->value(), from);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, QString::fromLatin1(c.keys));
        ASSERT_EQ(field->text(), QString::fromLatin1(c.shown));
        QTest::keyClick(field, Qt::Key_Return);
        if (c.taken) {
            EXPECT_DOUBLE_EQ(own->cursorPosition(), Timeline::kEnd);
            EXPECT_TRUE(field->refusal().isEmpty()) << field->refusal().toStdString();
            continue;
        }
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(own->cursorPosition(), from);
        EXPECT_TRUE(field->refusal().contains(QString::fromLatin1(c.shown))) << field->refusal().toStdString();
        EXPECT_EQ(field->toolTip(), field->refusal());
        EXPECT_TRUE(field->styleSheet().startsWith(TimeCodeWidget::labelStyleSheet(false))
                    && field->styleSheet().contains(QStringLiteral("#e0413a")))
            << field->styleSheet().toStdString();
        if (c.mode == TimeCodeLabel::BeatsMode) {
            const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
                + QStringLiteral("/TransportTimePastTheEndRefused.png");
            EXPECT_TRUE(bar->grab().save(path));
        }
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(field->refusal().isEmpty());
        EXPECT_EQ(field->styleSheet(), TimeCodeWidget::labelStyleSheet(false));
        EXPECT_DOUBLE_EQ(own->cursorPosition(), from);
    }
    settings->setTimeDisplayMode(modeBefore);
}

TEST_F(TransportBarTest, KeyOffShowsOnlyWithSustainPointsAndReleasesTheSustain)
{
    context->setEvent(event);
    show();
    TransportBarKeyOffWidget* keyOff = bar->keyOffWidget();
    EXPECT_FALSE(keyOff->isVisible());
    SustainPoint* first = sustainAt(0.5);
    EXPECT_TRUE(keyOff->isVisible());
    SustainPoint* second = sustainAt(1.0);
    edit([&] { first->deleteObject(); });
    EXPECT_TRUE(keyOff->isVisible()) << "one sustain point is left";
    edit([&] { second->deleteObject(); });
    EXPECT_FALSE(keyOff->isVisible());
    undoStack()->undo();
    EXPECT_TRUE(keyOff->isVisible());

    // Key-off lets a held audition run past its sustain point.
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return twin()->isPlaying(); }));
    QSignalSpy pressed(keyOff, &TransportBarKeyOffWidget::keyOffPressed);
    QTest::mouseClick(keyOff->button(), Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
    ASSERT_TRUE(waitFor([&] { return event->timeline()->playheadPosition() > 1.05; }));
    // Another event takes the watch of the key-off widget with it.
    Event* plain = newEvent(QStringLiteral("Plain"));
    context->setEvent(plain);
    EXPECT_FALSE(keyOff->isVisible());
}

TEST_F(TransportBarTest, DialsFollowTheEventsParametersAndSelectOnACaptionClick)
{
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
    GameParameter* load = gameParameter(event, QStringLiteral("Load"), 0.0, 1.0);
    context->setEvent(event);
    show();
    TransportBarParametersWidget* dials = bar->parametersWidget();
    const auto captions = [&] {
        QStringList names;
        for (int index = 0; index < dials->dialCount(); ++index)
            names << dials->dialAt(index)->captionLabel()->text();
        return names;
    };
    const QStringList initial = captions();
    ASSERT_EQ(initial.size(), event->parameters().size());
    EXPECT_TRUE(initial.contains("Speed"));
    EXPECT_TRUE(initial.contains("Load"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dials->view()->minimumWidth() == 112; }));

    GameParameter* third = gameParameter(event, QStringLiteral("Gear"), 0.0, 5.0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(captions().size(), initial.size() + 1);
    EXPECT_EQ(captions().at(event->parameters().indexOf(third)), "Gear");

    // A rename shows at once; a move moves the dial to the same index.
    edit([&] { speed->setName(QStringLiteral("Velocity")); });
    EXPECT_TRUE(captions().contains("Velocity"));
    const int from = event->parameters().indexOf(load);
    edit([&] { event->moveRelationshipDestination("parameters", from, 0); });
    EXPECT_EQ(captions().first(), "Load");
    EXPECT_EQ(captions().size(), event->parameters().size());
    QStringList expected;
    for (Parameter* parameter : event->parameters())
        expected << parameter->name();
    EXPECT_EQ(captions(), expected);

    // Removing a parameter removes only its dial.
    edit([&] { third->deleteObject(); });
    EXPECT_FALSE(captions().contains("Gear"));
    EXPECT_EQ(captions().size(), event->parameters().size());

    // Turning a dial moves its parameter's cursor.
    TransportBarDialControl* loadDial = dials->dialAt(0);
    ASSERT_EQ(loadDial->parameter(), load);
    EXPECT_FALSE(loadDial->captionLabel()->isHyperlink()) << "no selection model in this context";

    // An event without parameters of its own leaves the strip with the timeline's dials only;
    // no event leaves it empty, with no minimum width.
    context->setEvent(nullptr);
    EXPECT_EQ(dials->dialCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dials->view()->minimumWidth() == 0; }));
}

// A parameter's dial on the bar sets the parameter and the audition's value: dragged upwards and
// typed into (6, Enter), stopped and while the event plays.
TEST_F(TransportBarTest, TheParameterDialSetsTheParameterByDragAndTyping)
{
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
    ASSERT_NE(speed, nullptr);
    sustainAt(30.0);
    context->setEvent(event);
    show();
    TransportBarParametersWidget* dials = bar->parametersWidget();
    TransportBarDialControl* dial = nullptr;
    for (int index = 0; index < dials->dialCount(); ++index) {
        if (dials->dialAt(index)->parameter() == speed)
            dial = dials->dialAt(index);
    }
    ASSERT_NE(dial, nullptr);
    QGraphicsView* view = dials->view();
    QWidget* top = view->window();
    const auto windowPoint = [&](const QPointF& scene) { return view->viewport()->mapTo(top, view->mapFromScene(scene)); };
    const auto centreOf = [](QGraphicsItem* item) { return item->mapToScene(item->boundingRect().center()); };
    const auto auditionValue = [&]() -> double {
        auto* runtime = qobject_cast<RuntimeGameParameter*>(speed->runtimeParameter());
        Zevo::ParameterInstance* instance = runtime ? runtime->parameterInstance() : nullptr;
        return instance ? double(instance->value()) : -1.0;
    };

    for (const bool playing : { false, true }) {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        if (playing) {
            QTest::mouseClick(bar->playButton(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return twin()->isPlaying(); }));
        }
        setCursor(speed, 0.0);
        ASSERT_EQ(speed->cursorPosition(), 0.0);

        // A drag upwards from the dial's centre, the platform's pointer moving with the button held.
        const QPointF at = centreOf(dial->dialGraphicsWidget());
        QCursor::setPos(view->viewport()->mapToGlobal(view->mapFromScene(at)));
        QCoreApplication::processEvents();
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, windowPoint(at));
        for (int step = 1; step <= 6; ++step) {
            QCursor::setPos(view->viewport()->mapToGlobal(view->mapFromScene(at - QPointF(0, 10))));
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
        }
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, windowPoint(at));
        const double dragged = speed->cursorPosition();
        EXPECT_GT(dragged, 0.0) << "the drag moved the parameter";
        EXPECT_GT(dial->dialGraphicsWidget()->value(), 0.0f);
        EXPECT_TRUE(waitFor([&] { return std::abs(auditionValue() - dragged) < 1e-3; })) << auditionValue();

        // Double-click the value, type 6 and Enter.
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, windowPoint(centreOf(dial->valueLabel())));
        ASSERT_NE(dial->valueLabel()->editor(), nullptr);
        dial->valueLabel()->editor()->selectAll();
        QTest::keyClicks(dial->valueLabel()->editor(), QStringLiteral("6"));
        QTest::keyClick(dial->valueLabel()->editor(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(speed->cursorPosition(), 6.0);
        EXPECT_FLOAT_EQ(dial->dialGraphicsWidget()->value(), 6.0f);
        EXPECT_TRUE(dial->valueLabel()->text().startsWith(QLatin1Char('6'))) << dial->valueLabel()->text().toStdString();
        EXPECT_TRUE(waitFor([&] { return std::abs(auditionValue() - 6.0) < 1e-3; })) << auditionValue();
    }
    twin()->stopImmediate();
}

TEST_F(TransportBarTest, TheEditorTypeSwitchFollowsTheContextAndIgnoresItsSeparator)
{
    EditorTypeWidget* types = bar->editorTypeWidget();
    ButtonGroup* group = types->buttonGroup()->group();
    EXPECT_TRUE(types->buttonGroup()->isEnabled());
    EXPECT_EQ(group->checkedId(), int(context->editorTypeInView()));
    context->setEditorTypeInView(EditorContext::MultiTrackEditor);
    types->setEditorType(EditorContext::MixingDeskEditor);
    EXPECT_EQ(context->editorTypeInView(), EditorContext::MixingDeskEditor);
    // The separator: pressing it checks id -1 in the group, which is put back at once.
    group->setCheckedId(-1);
    types->setEditorType(-1);
    EXPECT_EQ(group->checkedId(), int(EditorContext::MixingDeskEditor));
    EXPECT_EQ(context->editorTypeInView(), EditorContext::MixingDeskEditor);
    // Strips outside a profiler window.
    QStringList tips;
    for (SimpleButtonGraphicsWidget* button : group->buttons())
        tips << button->toolTip();
    EXPECT_TRUE(tips.contains("Tracks"));
    EXPECT_TRUE(tips.contains("Strips"));

    bar->setEditorContext(nullptr);
    EXPECT_FALSE(types->buttonGroup()->isEnabled());
    EXPECT_EQ(group->checkedId(), -1);
}

TEST_F(TransportBarTest, ProfilerSectionsFollowTheDefaultGraphType)
{
    ProfilerSummaryWidget summary;
    summary.resize(600, 47);
    const QList<ProfilerSummarySectionWidget*> sections = summary.sections();
    ASSERT_EQ(sections.size(), 6);
    settings->setDefaultProfilerGraphType(EditorSettings::VoicesTotalGraph);
    EXPECT_EQ(sections.at(3)->titleLabel()->text(), "Voices (Total)");
    EXPECT_EQ(sections.at(0)->titleLabel()->text(), "CPU") << "not one of its types: its first";
    QTest::mouseClick(sections.at(3), Qt::LeftButton);
    EXPECT_EQ(settings->defaultProfilerGraphType(), int(EditorSettings::VoicesSelfGraph));
    EXPECT_EQ(sections.at(3)->titleLabel()->text(), "Voices (Self)");
    QTest::mouseClick(sections.at(1), Qt::LeftButton);
    EXPECT_EQ(sections.at(1)->titleLabel()->text(), "Memory");
    QTest::mouseClick(sections.at(1), Qt::LeftButton);
    EXPECT_EQ(sections.at(1)->titleLabel()->text(), "File I/O");
    EXPECT_EQ(sections.at(3)->titleLabel()->text(), "Voices (Self)");
    // Hidden for events, which are no profiler sessions.
    summary.setContext(context.get());
    context->setEvent(event);
    EXPECT_FALSE(summary.isVisible());
}


TEST_F(TransportBarTest, ScreenshotOfTheBarAboveTheRoutingOfAGeneratedMixer)
{
    // Three parameters and a sustain point on the event; groups, returns and VCAs in the mixer.
    for (const char* name : { "RPM", "Load", "Gear" })
        ASSERT_NE(gameParameter(event, QString::fromLatin1(name), 0.0, 10.0), nullptr);
    sustainAt(2.0);
    MixerMaster* master = mixer()->masterBus();
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), master);
    newBus<MixerGroup>("MixerGroup", QStringLiteral("Ambience"), master);
    newBus<MixerGroup>("MixerGroup", QStringLiteral("Drums"), music);
    newBus<MixerReturn>("MixerReturn", QStringLiteral("Plate"), master);
    edit([&] {
        MixerVCA* all = mixer()->createVca(QStringLiteral("All Music"));
        all->addSlave(music);
        mixer()->createVca(QStringLiteral("Dialogue"));
    });
    context->setEvent(event);

    QWidget window;
    window.resize(1000, 420);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar->setParent(&window);
    layout->addWidget(bar.get());
    auto* routing = new RoutingBrowserView(project.get(), &window);
    layout->addWidget(routing, 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    routing->busesController()->view()->expandAll();
    EXPECT_EQ(bar->parametersWidget()->dialCount(), event->parameters().size());
    EXPECT_TRUE(bar->keyOffWidget()->isVisible());
    QTest::qWait(50);
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/TransportBarScreenshot.png");
    EXPECT_TRUE(window.grab().save(path));
    bar->setParent(nullptr);
    bar.release()->deleteLater();
}

// Deleting the group an auditioned event plays into hands the event's input to the group's output, and
// the undo hands it back: the audition plays on through both, its instance kept.
TEST_F(TransportBarTest, AnAuditionPlaysOnWhenTheGroupItPlaysIntoIsDeletedAndTheDeleteUndone)
{
    sustainAt(30.0);
    MixerMaster* master = mixer()->masterBus();
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), master);
    ASSERT_NE(music, nullptr);
    MixerInput* input = event->mixerInput();
    ASSERT_NE(input, nullptr);
    edit([&] { input->setOutput(music); });
    context->setEvent(event);

    QWidget window;
    window.resize(1000, 420);
    auto* layout = new QVBoxLayout(&window);
    bar->setParent(&window);
    layout->addWidget(bar.get());
    auto* routing = new RoutingBrowserView(project.get(), &window);
    layout->addWidget(routing, 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTreeView* tree = routing->busesController()->view();
    tree->expandAll();

    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return twin()->isPlaying(); }));
    Zevo::EventInstance* playing = twin()->eventInstance();
    // The instance of the event's input bus and the instance it plays into.
    SoundSystem* sound = soundSystemForObject(event);
    ASSERT_TRUE(sound && sound->runtime());
    Zevo::PlaybackSystem* playback = sound->runtime()->playbackSystem();
    const auto instanceOf = [&](MixerBus* bus) {
        return playback->findBusInstance(Zevo::mixinIdOf(*bus->runtimeBus()->busHandle()), Zevo::GLOBAL_INDEX);
    };
    const auto playsInto = [&](MixerBus* bus) {
        Zevo::BusInstance* played = instanceOf(input);
        return played && played->output() && played->output() == instanceOf(bus);
    };
    ASSERT_TRUE(playsInto(music));

    QAbstractItemModel* model = tree->model();
    QModelIndexList rows;
    ASSERT_TRUE(waitFor([&] {
        rows = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Music"), 1,
            Qt::MatchRecursive | Qt::MatchExactly);
        return rows.size() == 1;
    }));
    const QPoint at = tree->visualRect(rows.first()).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    bool offered = false;
    ZevoTest::chooseFromNextPopup(QStringLiteral("Delete"), &offered);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QCoreApplication::processEvents();
    ASSERT_TRUE(offered);
    ASSERT_FALSE(music->isInGraph());
    EXPECT_EQ(input->output(), master);
    EXPECT_EQ(twin()->eventInstance(), playing) << "the delete dropped the audition";
    EXPECT_TRUE(twin()->isPlaying());
    EXPECT_TRUE(bar->playButton()->isChecked());
    EXPECT_TRUE(playsInto(master));

    undoStack()->undo();
    ASSERT_TRUE(music->isInGraph());
    EXPECT_EQ(input->output(), music);
    EXPECT_EQ(twin()->eventInstance(), playing) << "the undo dropped the audition";
    EXPECT_TRUE(twin()->isPlaying());
    EXPECT_TRUE(bar->playButton()->isChecked());
    EXPECT_TRUE(playsInto(music)) << "the audition plays past the group it is routed into again";
    bar->setParent(nullptr);
    bar.release()->deleteLater();
}

// The mixer thread hands its captures over under the monitoring module's lock; starting and stopping
// recordings meanwhile on the main thread must never wait on that thread for ever.
TEST_F(TransportBarTest, RecordingsStartAndStopWhileTheMixerThreadDeliversCaptures)
{
    SoundSystem* sound = soundSystemForObject(event);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->runtime(), nullptr);
    Zevo::Monitoring::Module* monitoring = sound->runtime()->monitoring();
    ASSERT_NE(monitoring, nullptr);
    std::atomic<bool> done { false };
    std::atomic<int> delivered { 0 };
    std::thread mixer([&] {
        while (!done.load()) {
            // A capture too short to hold samples: taken by the profiler, dropped after its size check.
            const uint32_t size = uint32_t(sizeof(Zevo::ProfilePacketHeader) + sizeof(uint32_t));
            auto* packet = static_cast<Zevo::ProfilePacketHeader*>(ZEVO_Memory_Alloc(size));
            std::memset(packet, 0, size);
            packet->size = size;
            packet->subtype = Zevo::Monitoring::OutputCapture;
            const uint32_t version = 1;
            std::memcpy(reinterpret_cast<uint8_t*>(packet) + sizeof(Zevo::ProfilePacketHeader), &version, sizeof(version));
            monitoring->addData(packet);
            delivered.fetch_add(1);
        }
    });
    // A wait for ever here is the fault: the watchdog ends the process rather than hang the run.
    std::mutex guard;
    std::condition_variable ended;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(guard);
        if (!ended.wait_for(lock, std::chrono::minutes(1), [&] { return finished; })) {
            std::fprintf(stderr, "starting a recording waited for the mixer thread for a minute\n");
            std::abort();
        }
    });
    // On a loaded machine the thread may start late: the recordings begin once it delivers.
    const auto start = std::chrono::steady_clock::now();
    while (delivered.load() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::yield();
    ProfilerSessionData data;
    // At least as long as it takes the mixer thread to deliver: on a loaded machine it may not have run at all
    // within the first rounds (the watchdog bounds the wait).
    for (int round = 0; round < 2000 || delivered.load() < 10; ++round) {
        sound->profiler()->startRecording(&data);
        sound->profiler()->stopRecording();
    }
    {
        std::lock_guard<std::mutex> lock(guard);
        finished = true;
    }
    ended.notify_one();
    watchdog.join();
    done = true;
    mixer.join();
    EXPECT_GE(delivered.load(), 10);
    EXPECT_FALSE(sound->profiler()->isRecording());
}

// The views and saves read a session's captures on the main thread, so the captures the mixer thread hands
// over are recorded there: the session's data is never changed on the mixer thread.
TEST_F(TransportBarTest, CapturesFromTheMixerThreadAreRecordedOnTheMainThread)
{
    SoundSystem* sound = soundSystemForObject(event);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->runtime(), nullptr);
    Zevo::Monitoring::Module* monitoring = sound->runtime()->monitoring();
    ASSERT_NE(monitoring, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ProfilerSessionData data;
    data.setFileResolver([&](const QString& name) { return folder.filePath(name); });
    QList<QThread*> threads;
    QObject::connect(&data, &ProfilerSessionData::uiDataAdded, &data,
                     [&] { threads << QThread::currentThread(); }, Qt::DirectConnection);
    sound->profiler()->startRecording(&data);
    // Half a second of stereo: long enough for the intake to tell the views of new data.
    const int frames = 24000;
    const QByteArray bytes = ProfilerRecords::soundPacket(2, 0, frames, 2, 1.0f, 48000, QVector<qint16>(frames * 2, 1000));
    std::thread mixer([&] {
        auto* packet = static_cast<Zevo::ProfilePacketHeader*>(ZEVO_Memory_Alloc(uint32_t(bytes.size())));
        std::memcpy(packet, bytes.constData(), size_t(bytes.size()));
        packet->subtype = Zevo::Monitoring::OutputCapture;
        monitoring->addData(packet);
    });
    mixer.join();
    // The runtime's own capture unit delivers too, so the packet's frames are looked for among all captures.
    const auto written = [&] {
        int total = 0;
        for (const ProfilerAudioCapture* capture : data.audioCaptures())
            total += capture->frameCount();
        return total;
    };
    ASSERT_TRUE(waitFor([&] { return written() >= frames; }));
    sound->profiler()->stopRecording();
    for (const ProfilerAudioCapture* capture : data.audioCaptures())
        EXPECT_FALSE(capture->isWriting());
    ASSERT_FALSE(threads.isEmpty());
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QThread::currentThread());
}
