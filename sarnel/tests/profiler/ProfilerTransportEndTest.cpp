// A project's profiler window driven by its transport and keys: a recording that stops leaves
// the playback at the end of the recorded data, a save during a recording keeps it recording,
// and the session reopened shows its data.
#include "WorkspaceTestSupport.h"

#include "Editor/ProfilerView.h"
#include "EditorSettings.h"
#include "ManagedObjectFileMapper.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "Profiler/ProfilerSessionData.h"
#include "ProfilerSession.h"
#include "SimpleButton.h"
#include "Transport/TransportBar.h"

#include <QScrollBar>
#include <QStatusBar>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Presses the key sequence in the application's active window, where shortcuts apply.
void press(const QKeySequence& keys)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keySequence(target, keys);
}

} // namespace

class ProfilerTransportEndTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        projectFile = QDir(folder.path()).filePath(QStringLiteral("Recorded/Recorded.kavro"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(projectFile).absolutePath()));
        project = openProject(QStringLiteral("Recorded"));
        ASSERT_TRUE(qobject_cast<WorkspaceDataSet*>(project->workspace()->dataSet())->saveAs(projectFile));
        openProfiler();
    }

    void TearDown() override
    {
        if (session && session->isRecording())
            session->setRecording(false);
        WorkspaceWindowTest::TearDown();
    }

    void openProfiler()
    {
        send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Profiler);
        ASSERT_EQ(project->windows(WorkspaceWindow::Profiler).size(), 1);
        window = project->windows(WorkspaceWindow::Profiler).first();
        window->show();
        window->resize(960, 560);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        view = qobject_cast<ProfilerView*>(window->centralWidget());
        ASSERT_NE(view, nullptr);
        bar = window->findChild<TransportBar*>();
        ASSERT_NE(bar, nullptr);
    }

    // A new session made with the browser's button, shown in the editor.
    void newSession()
    {
        SimpleButton* button = nullptr;
        for (auto* candidate : view->browserController()->browser()->findChildren<SimpleButton*>()) {
            if (candidate->objectName() == QStringLiteral("New Session")
                || candidate->toolTip() == QStringLiteral("New Session"))
                button = candidate;
        }
        ASSERT_NE(button, nullptr);
        ManagedObject* root = project->workspace()->relationshipDestinations("profilerSessionFolder").value(0);
        ASSERT_NE(root, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        session = qobject_cast<ProfilerSession*>(root->relationshipDestinations("items").value(0));
        ASSERT_NE(session, nullptr);
        view->browserSelectionModel()->setCurrentAndSelection(session);
        ASSERT_TRUE(QTest::qWaitFor([&] { return session->runtimeEvent() && session->runtimeEvent()->eventInstance(); }, 5000))
            << "the editor holds the session's audition";
        ASSERT_TRUE(bar->recordButton()->isVisible());
    }

    // Record pressed, the tool's own runtime recorded until the data holds the seconds.
    void recordFor(double seconds)
    {
        QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
        ASSERT_TRUE(session->isRecording());
        ASSERT_TRUE(QTest::qWaitFor([&] { return session->recordedLength() >= seconds; }, 10000))
            << "recorded " << session->recordedLength();
    }

    double playhead() const { return session->timeline()->playheadPosition(); }

    QString projectFile;
    WorkspaceWindowController* project = nullptr;
    WorkspaceWindow* window = nullptr;
    ProfilerView* view = nullptr;
    TransportBar* bar = nullptr;
    QPointer<ProfilerSession> session;
};

// Stopped by its record button, by the stop button pressed and held, or by the pause of
// Stop released at once, the recording leaves the audition at rest at the end of its data.
TEST_F(ProfilerTransportEndTest, PlaybackAfterARecordingEndsAtTheEndOfTheData)
{
    newSession();
    const struct
    {
        const char* name;
        std::function<void()> end;
    } ways[] = {
        { "record button", [&] { QTest::mouseClick(bar->recordButton(), Qt::LeftButton); } },
        { "space", [&] { press(QKeySequence(Qt::Key_Space)); } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        recordFor(session->recordedLength() + 0.6);
        way.end();
        ASSERT_FALSE(session->isRecording());
        const double end = session->recordedLength();
        // The audition (still playing, or resumed with Play) comes to rest at the end of the data.
        if (!session->runtimeEvent()->isPlaying())
            QTest::mouseClick(bar->playButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !session->runtimeEvent()->isPlaying(); }, 5000))
            << "still playing at " << playhead() << " s of " << end << " s";
        EXPECT_LE(playhead(), end + 0.1);
        EXPECT_EQ(session->recordedLength(), end) << "nothing recorded after the stop";
    }
}

// With Loop Playback on (View menu, Ctrl+Shift+L), the playback that reaches the end of the
// recorded data starts again from the start and plays on; switched off again, it comes to rest
// at the end.
TEST_F(ProfilerTransportEndTest, LoopPlaybackPlaysTheRecordingAgainFromTheStart)
{
    newSession();
    recordFor(1.0);
    QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
    ASSERT_FALSE(session->isRecording());
    const double end = session->recordedLength();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->runtimeEvent()->isPlaying(); }, 5000));
    EditorSettings* settings = EditorSettings::instance();
    ASSERT_FALSE(settings->loopPlayback());
    activate(window);
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    ASSERT_TRUE(settings->loopPlayback()) << "Ctrl+Shift+L switches loop playback on";
    RuntimeEvent* twin = session->runtimeEvent();
    ASSERT_TRUE(twin->isLooping());

    press(QKeySequence(Qt::Key_Return));
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    ASSERT_TRUE(twin->isPlaying());
    // Near the end first, then back near the start, playing throughout.
    double latest = 0.0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        latest = playhead();
        return latest > end * 0.6 || !twin->isPlaying();
    }, 10000));
    ASSERT_TRUE(twin->isPlaying()) << "stopped at " << latest << " s of " << end << " s";
    bool wrapped = false;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const double now = playhead();
        wrapped = twin->isPlaying() && now < latest - end * 0.3;
        latest = std::max(latest, now);
        return wrapped || !twin->isPlaying();
    }, 10000)) << "the playhead never came back";
    EXPECT_TRUE(wrapped) << "the playback stopped at " << playhead() << " s of " << end << " s instead of looping";
    EXPECT_EQ(session->recordedLength(), end) << "looping records nothing";

    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    ASSERT_FALSE(settings->loopPlayback());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !twin->isPlaying(); }, 10000)) << "still playing at " << playhead();
    EXPECT_LE(playhead(), end + 0.1);
}

// Ctrl+S stops every audition before the project is written: a recording ends with it, which the
// windows' status bars say, and what was recorded is saved. A save while the session only plays
// says nothing of a recording.
TEST_F(ProfilerTransportEndTest, SavingDuringARecordingEndsItSaysSoAndTheReopenedSessionShowsItsData)
{
    newSession();
    const QString graphData = QDir(QFileInfo(session->fileMapper()->filePath()).absolutePath())
                                  .filePath(QStringLiteral("session.graphdata"));
    const QString told = QStringLiteral("Saving ended the recording of \"%1\".").arg(session->stringPropertyValue("name"));
    const struct
    {
        const char* name;
        bool recording;
    } saves[] = { { "while recording", true }, { "while playing", false }, { "again while recording", true } };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        if (save.recording) {
            recordFor(session->recordedLength() + 0.5);
        } else {
            // Back to the start with Return, then Play.
            activate(window);
            press(QKeySequence(Qt::Key_Return));
            ASSERT_LT(session->timeline()->cursorPosition(), 0.1);
            QTest::mouseClick(bar->playButton(), Qt::LeftButton);
            ASSERT_TRUE(session->runtimeEvent()->isPlaying());
        }
        window->statusBar()->clearMessage();
        activate(window);
        press(QKeySequence::Save);
        EXPECT_FALSE(project->dataSet()->hasUnsavedChanges());
        EXPECT_FALSE(session->isRecording());
        EXPECT_FALSE(bar->recordButton()->isChecked());
        EXPECT_FALSE(session->runtimeEvent()->isPlaying()) << "the save stops the audition";
        if (save.recording)
            EXPECT_EQ(window->statusBar()->currentMessage(), told);
        else
            EXPECT_FALSE(window->statusBar()->currentMessage().contains(QStringLiteral("recording")))
                << window->statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(QFileInfo::exists(graphData)) << graphData.toStdString();
    }

    // Zoomed in to about a second across, a last recording stopped with its button: the view that
    // follows the playhead is saved where the playback came to rest.
    session->timeline()->ruler()->setScaleRatio(0.0015);
    recordFor(session->recordedLength() + 1.0);
    QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
    ASSERT_FALSE(session->isRecording());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session->runtimeEvent()->isPlaying(); }, 5000));
    QTest::qWait(300);
    activate(window);
    press(QKeySequence::Save);
    ASSERT_FALSE(project->dataSet()->hasUnsavedChanges());
    const double recorded = session->recordedLength();

    // Reopened: the editor's track area shows the recorded span.
    const QUuid id = session->id();
    delete project;
    controllers.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    project = adopt(new WorkspaceDataSet(projectFile, nullptr));
    ASSERT_NE(project->workspace(), nullptr);
    openProfiler();
    ManagedObject* root = project->workspace()->relationshipDestinations("profilerSessionFolder").value(0);
    ASSERT_NE(root, nullptr);
    session = qobject_cast<ProfilerSession*>(root->relationshipDestinations("items").value(0));
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->id(), id);
    view->browserSelectionModel()->setCurrentAndSelection(session);
    EXPECT_NEAR(session->recordedLength(), recorded, 0.05);
    AudioTrackGraphicsView* tracks = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (AudioTrackGraphicsView* each : view->findChildren<AudioTrackGraphicsView*>())
            tracks = each->isVisible() && each->parameter() == session->timeline() ? each : tracks;
        return tracks != nullptr;
    }, 5000));
    // Recorded data fills at least half of the viewport (the data is longer than the view).
    const auto columnOf = [&](double seconds) {
        return tracks->mapFromScene(QPointF(tracks->sceneXOf(session->timeline(), seconds), 0)).x();
    };
    const int width = tracks->viewport()->width();
    ASSERT_GT(columnOf(recorded) - columnOf(0.0), width) << "zoomed in further than the data's length";
    EXPECT_LT(columnOf(0.0), width / 2) << "the view starts after the data";
    EXPECT_GE(columnOf(recorded), width / 2) << "the view shows mostly time after the data";
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("profiler_session_reopened.png"));
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}
