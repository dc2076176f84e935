// The profiler window's panes: a new session's content, the shared instance selection of the
// view, the API command list, the radars, the snapshot activity list and the session browser.
#include "ProfilerViewTestSupport.h"

#include <algorithm>

#include "Browser/BrowserWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Browser/FilteringTreeView.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Editor/EditorWidget.h"
#include "Editor/ProfilerView.h"
#include "Framework/SelectionTint.h"
#include "Framework/SimpleButton.h"
#include "MenuEntries.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeLink.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Panels/DialGridDeckPanel.h"
#include "Panels/ProfilerSnapshotsWidget.h"
#include "Panels/ProfilerWorldRadar.h"
#include "Panels/PropertiesOverviewWidget.h"
#include "Panels/UserPropertyEditor.h"
#include "Profiler/ProfilerBrowserController.h"
#include "Profiler/ProfilerCommandDataWidget.h"
#include "Profiler/ProfilerDeckWidget.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerGraphMetrics.h"
#include "Profiler/ProfilerGraphPainters.h"
#include "Profiler/ProfilerTrackItems.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "EventEditor/TrackHeadsGraphicsView.h"
#include "Transport/EditorTypeWidget.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QScreen>
#include <QPaintEvent>

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTime>

#include <memory>

namespace {

ProfilerRecords::Instance placed(int key, float x, float y, float z, bool real = true)
{
    ProfilerRecords::Instance instance;
    instance.key = key;
    instance.flags = 0x1 | 0x20 | (real ? 0 : 0x40);
    instance.attributes.position = { x, y, z };
    return instance;
}

} // namespace

// A new session's content.

TEST_F(ProfilerViewTest, ANewSessionHasItsTimelineMarkerTrackCaptureTrackAndMasterGraphs)
{
    ASSERT_NE(session->timeline(), nullptr);
    EXPECT_EQ(session->timeline()->name(), QStringLiteral("Timeline"));
    EXPECT_EQ(session->relationshipDestinations("markerTracks").size(), 1);
    auto* capture = session->relationshipDestinations<MasterTrack>("masterTrack").value(0);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->name(), QStringLiteral("Capture"));
    ManagedObject* eventMixer = session->relationshipDestinations("mixer").value(0);
    ASSERT_NE(eventMixer, nullptr);
    EXPECT_EQ(capture->mixerMaster(), qobject_cast<Mixer*>(eventMixer)->masterBus());
    EXPECT_NE(session->relationshipDestinations("automatableProperties").value(0), nullptr);
    EXPECT_EQ(session->stringPropertyValue("name"), QStringLiteral("New Session"));
    ASSERT_EQ(session->profilerTracks().size(), 1);
    QStringList graphs;
    for (ProfilerGraph* graph : masterTrack()->profilerGraphs())
        graphs << graph->displayName();
    EXPECT_EQ(graphs,
        QStringList({ "CPU", "Memory", "File I/O", "Levels", "Voices (Total)", "Instances (Total)" }));
}

TEST_F(ProfilerViewTest, ARecordingMarkerIsNamedAfterTheClockAndSitsAtTheRecordedEnd)
{
    record();
    frame(kRate, 1.0f, 1.0f);
    frame(3 * kRate, 1.0f, 1.0f);
    stop();
    const QTime before = QTime::currentTime();
    edit([&] { session->addRecordingMarker(); });
    const QTime after = QTime::currentTime();
    const QList<Marker*> markers = qobject_cast<Timeline*>(session->timeline())->markers().values();
    ASSERT_EQ(markers.size(), 1);
    auto* marker = qobject_cast<ProfilerRecordingMarker*>(markers.first());
    ASSERT_NE(marker, nullptr);
    const QString format = QStringLiteral("hh:mm:ss AP");
    EXPECT_TRUE(marker->name() == before.toString(format) || marker->name() == after.toString(format))
        << marker->name().toStdString();
    EXPECT_DOUBLE_EQ(marker->position(), 2.0);
    EXPECT_EQ(marker->relationshipDestinations("markerTrack").value(0),
        session->relationshipDestinations("markerTracks").value(0));
    EXPECT_EQ(QTime(15, 7, 45).toString(format), QStringLiteral("03:07:45 PM"));
}

TEST_F(ProfilerViewTest, ARecordingsFollowsKeepTheRecordedEndOnTheTimelineAndChangeItsLengthInFewSteps)
{
    struct Case
    {
        double followSeconds;
        double recordSeconds;
    };
    // Followed at the display's pace and slower, for a short and a longer recording.
    const Case cases[] = { { 1.0 / 30.0, 20.0 }, { 1.0 / 30.0, 120.0 }, { 0.2, 120.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordSeconds);
        SCOPED_TRACE(c.followSeconds);
        Timeline* line = qobject_cast<Timeline*>(session->timeline());
        ASSERT_NE(line, nullptr);
        Ruler* axis = line->ruler();
        ASSERT_NE(axis, nullptr);
        QSignalSpy lengths(axis, &Ruler::rangeChanged);
        record();
        int follows = 0;
        for (double t = 0.0; t <= c.recordSeconds; t += c.followSeconds, ++follows) {
            events(kRate + uint64_t(t * double(kRate)), footstep->id(), { playing(1) });
            session->seekToRecordPosition();
            const double end = data()->endTime();
            ASSERT_DOUBLE_EQ(line->playheadPosition(), end) << t;
            ASSERT_GE(axis->maximum(), end) << t << ": the timeline ends before the recorded end";
        }
        stop();
        // Each new length lays the views out anew: far fewer of them than follows, and fewer still
        // as the recording grows longer.
        EXPECT_LT(lengths.count(), follows / 10) << lengths.count() << " of " << follows;
        EXPECT_LT(lengths.count(), 80) << "the length grows by steps of a share of itself";
    }
}

// The profiler view's selection.

class ProfilerWindowTest : public ProfilerViewTest
{
protected:
    void SetUp() override
    {
        ProfilerViewTest::SetUp();
        if (HasFatalFailure())
            return;
        view = new ProfilerView(project.get());
        window.setCentralWidget(view);
        window.resize(1400, 900);
    }

    void TearDown() override
    {
        // The view holds the session's editors: it goes before the project.
        delete window.takeCentralWidget();
        ProfilerViewTest::TearDown();
    }

    void showSession() { view->browserSelectionModel()->setCurrentAndSelection(session); }

    QMainWindow window;
    ProfilerView* view = nullptr;
};

TEST_F(ProfilerWindowTest, TheViewHasItsPanesAndFindsItselfFromAnyOfThem)
{
    EXPECT_EQ(view->tabWidget()->count(), 1);
    EXPECT_EQ(view->tabWidget()->tabText(0), QStringLiteral("Sessions"));
    ASSERT_NE(view->browserController(), nullptr);
    EXPECT_EQ(view->browserController()->rootObject(),
        workspace()->relationshipDestinations("profilerSessionFolder").value(0));
    ASSERT_NE(view->propertiesOverview(), nullptr);
    EXPECT_EQ(view->propertiesOverview()->sectionTitles(),
        QStringList({ "3D View", "Snapshot Activity", "Properties" }));
    EXPECT_EQ(profilerViewFor(view->deckStack()), view);
    EXPECT_EQ(profilerViewFor(view->propertiesOverview()->worldRadar()), view);
    // A widget of another kind of window takes part in no selection.
    QMainWindow other;
    auto* plain = new QWidget;
    other.setCentralWidget(plain);
    EXPECT_EQ(profilerViewFor(plain), nullptr);
    QGraphicsScene scene;
    auto* item = new QGraphicsWidget;
    scene.addItem(item);
    EXPECT_EQ(profilerViewFor(item), nullptr) << "an item in a scene without views";
}

// A session is an event: its tracks are the event's tracks, in the project mixer's order.
TEST_F(ProfilerViewTest, TheSessionsAudioTracksFollowTheProjectMixersStripsThenItsCaptureTrack)
{
    ProfilerTrack* group = trackFor(music);
    ProfilerTrack* event = trackFor(footstep->mixerInput());
    QList<AudioTrack*> expected;
    for (MixerStrip* strip : mixer()->mixerStrips()) {
        if (ProfilerTrack* track = session->trackForStrip(strip))
            expected << track;
    }
    ASSERT_EQ(expected.size(), 3);
    expected << session->masterTrack();
    EXPECT_EQ(session->audioTracks(), expected);
    EXPECT_TRUE(session->audioTracks().contains(group));
    EXPECT_EQ(session->masterBusTrack(), masterTrack());
    EXPECT_EQ(session->masterTrack()->name(), QStringLiteral("Capture"));

    // Adding and deleting a track is announced as the event's track change too.
    QSignalSpy added(session, &Event::audioTrackAdded);
    QSignalSpy removed(session, &Event::audioTrackRemoved);
    // The spy names the track's type to keep each call's argument.
    qRegisterMetaType<ProfilerTrack*>();
    QSignalSpy profilerRemoved(session, &ProfilerSession::profilerTrackRemoved);
    edit([&] { session->removeTrackForStrip(footstep->mixerInput()); });
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(profilerRemoved.count(), 1);
    EXPECT_FALSE(session->audioTracks().contains(event));
    ProfilerTrack* again = trackFor(footstep->mixerInput());
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().value<AudioTrack*>(), again);
}

// Each finished capture gets one waveform instrument twin that plays it on the session's timeline
// through its master track.
TEST_F(ProfilerViewTest, AFinishedCaptureIsPlayedBackOnTheTimelineThroughTheMasterTrack)
{
    saveProject();
    record();
    frame(0, 1.0f, 1.0f);
    sound16(0, 24000, QVector<qint16>(24000, 3000));
    ASSERT_EQ(data()->audioCaptures().size(), 1);
    ProfilerAudioCapture* capture = data()->audioCaptures().first();
    session->rebuildCapturePlayback();
    RuntimeSingleSound* twin = session->capturePlayback(0);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->runtimeAudioFile(), nullptr);
    EXPECT_TRUE(twin->runtimeAudioFile()->filePath().isEmpty()) << "nothing plays while it is written";
    stop();
    ASSERT_FALSE(capture->isWriting());
    session->rebuildCapturePlayback();
    EXPECT_EQ(session->capturePlayback(0), twin) << "one twin per capture";
    EXPECT_EQ(twin->runtimeAudioFile()->filePath(), session->resolveFilePath(capture->name()));
    EXPECT_TRUE(QFileInfo::exists(twin->runtimeAudioFile()->filePath()));
    EXPECT_EQ(twin->runtimeAudioFile()->channelCount(), 1);
    EXPECT_DOUBLE_EQ(twin->start(), capture->startTime());
    EXPECT_NEAR(twin->length(), 0.5, 1e-3);
    EXPECT_EQ(twin->findLink("audioTrack")->target(), session->masterTrack()->runtimeObject());
    EXPECT_EQ(twin->findLink("parameter")->target(), session->timeline()->runtimeObject());
    EXPECT_EQ(session->capturePlayback(1), nullptr);

    const QPointer<RuntimeSingleSound> watched(twin);
    session->destroyCapturePlayback();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(session->capturePlayback(0), nullptr);
}

TEST_F(ProfilerWindowTest, TheSessionEditorShowsTheSessionsRowsAndTheBrowserListsIt)
{
    ProfilerTrack* event = trackFor(footstep->mixerInput());
    ProfilerTrack* group = trackFor(music);
    showSession();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Rows and heads for the profiler tracks; none for the session's own master track.
    QSet<AudioTrack*> rows;
    QSet<Track*> heads;
    for (QGraphicsView* graphics : view->findChildren<QGraphicsView*>()) {
        if (!graphics->scene())
            continue;
        for (QGraphicsItem* item : graphics->scene()->items()) {
            if (auto* row = dynamic_cast<AudioTrackGraphicsWidget*>(item)) {
                rows.insert(row->audioTrack());
                EXPECT_EQ(dynamic_cast<ProfilerTrackGraphicsWidget*>(item) != nullptr,
                    qobject_cast<ProfilerTrack*>(row->audioTrack()) != nullptr);
            }
            if (auto* head = dynamic_cast<TrackHeadGraphicsWidget*>(item))
                heads.insert(head->track());
        }
    }
    EXPECT_EQ(rows, QSet<AudioTrack*>({ masterTrack(), event, group }));
    EXPECT_TRUE(heads.contains(masterTrack()));
    EXPECT_TRUE(heads.contains(event));
    EXPECT_FALSE(heads.contains(session->masterTrack()));

    // The heads name the recorded strips by their place in the project, with their kind.
    QHash<ProfilerTrack*, ProfilerTrackHeadGraphicsWidget*> profilerHeads;
    for (QGraphicsView* graphics : view->findChildren<QGraphicsView*>()) {
        for (QGraphicsItem* item : graphics->scene() ? graphics->scene()->items() : QList<QGraphicsItem*>()) {
            if (auto* head = dynamic_cast<ProfilerTrackHeadGraphicsWidget*>(item))
                profilerHeads.insert(qobject_cast<ProfilerTrack*>(head->track()), head);
        }
    }
    ASSERT_EQ(profilerHeads.size(), 3);
    const struct
    {
        ProfilerTrack* track;
        const char* label;
        const char* kind;
    } cases[] = {
        { masterTrack(), "Master Bus", "Master" },
        { event, "Footstep", "Event" },
        { group, "Music", "Group" },
    };
    for (const auto& c : cases) {
        ProfilerTrackHeadGraphicsWidget* head = profilerHeads.value(c.track);
        ASSERT_NE(head, nullptr) << c.label;
        EXPECT_EQ(head->labelText(), QString::fromLatin1(c.label));
        EXPECT_EQ(head->kindText(), QString::fromLatin1(c.kind));
        EXPECT_NE(head->meterWidget(), nullptr);
    }
    edit([&] { footstep->setName(QStringLiteral("Steps")); });
    EXPECT_EQ(profilerHeads.value(event)->labelText(), QStringLiteral("Steps"));

    // The "Sessions" tab lists the session by its name.
    QAbstractItemModel* model = view->browserController()->browser()->treeView()->model();
    ASSERT_NE(model, nullptr);
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole,
        session->stringPropertyValue("name"), 1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
}

// The profiler window's properties pane shows a session's notes and tags but no user properties,
// which a session does not carry; the same editor shows them for an event.
TEST_F(ProfilerWindowTest, ThePropertiesPaneHidesUserPropertiesForASession)
{
    showSession();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QList<UserPropertyEditor*> editors = view->propertiesOverview()->findChildren<UserPropertyEditor*>();
    ASSERT_FALSE(editors.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::none_of(editors.cbegin(), editors.cend(), [&](UserPropertyEditor* editor) { return editor->isVisibleTo(&window); });
    }, 10000)) << "user properties offered for a session";
    UserPropertyEditor* editor = editors.first();
    editor->setEvent(footstep);
    EXPECT_TRUE(editor->isVisibleTo(&window)) << "the editor shows an event's user properties";
    editor->setEvent(session);
    EXPECT_FALSE(editor->isVisibleTo(&window));
}

// The transport's summary reads the shown session's master-bus values at the timeline's playhead.
TEST_F(ProfilerViewTest, TheTransportSummaryShowsTheSessionsValuesAtThePlayhead)
{
    record();
    for (int step = 0; step < 8; ++step)
        frame(kRate + uint64_t(step) * kRate / 4, 10.0f, 25.0f);
    stop();
    EditorContext context(mixer(), nullptr);
    ProfilerSummaryWidget summary;
    summary.setContext(&context);
    context.setEvent(footstep);
    EXPECT_FALSE(summary.isVisibleTo(nullptr)) << "hidden for an event that is no session";
    context.setEvent(session);
    EXPECT_TRUE(summary.isVisibleTo(nullptr));
    ProfilerSummarySectionWidget* cpu = summary.sections().value(0);
    ASSERT_NE(cpu, nullptr);
    const auto values = [cpu] {
        QStringList texts;
        for (QLabel* label : cpu->findChildren<QLabel*>()) {
            if (label != cpu->titleLabel())
                texts << label->text();
        }
        return texts;
    };
    setPlayhead(data()->endTime() / 2);
    EXPECT_EQ(values(), QStringList({ "DSP 10.00%", "Events 25.00%" }));
    context.setEvent(footstep);
    EXPECT_FALSE(summary.isVisibleTo(nullptr));
    EXPECT_EQ(values(), QStringList({ "DSP 10.00%", "Events 25.00%" })) << "labels keep their last text";
}

TEST_F(ProfilerWindowTest, TheSelectionFollowsTheEditorsTrackAndTheTrackFollowsTheSelection)
{
    showSession();
    ProfilerTrack* event = trackFor(footstep->mixerInput());
    ProfilerTrack* group = trackFor(music);
    QSignalSpy changed(view, &ProfilerView::eventSelectionChanged);

    // Picking instance 2 (as the radar does) selects the event's track; the instance stays.
    view->setEventSelection(EventInstanceSelection(footstep, 2));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(view->editorSelectionModel()->current(), event);
    EXPECT_EQ(view->eventSelection(), EventInstanceSelection(footstep, 2));
    view->setEventSelection(EventInstanceSelection(footstep, 2));
    EXPECT_EQ(changed.count(), 1) << "the stored selection emits nothing";

    ProfilerGraph* graph = newGraph(event, footstep->mixerInput(), ProfilerGraph::CPU);
    const struct
    {
        const char* name;
        ManagedObject* current;
        ManagedObject* event;
        int instance;
    } cases[] = {
        { "the same event's track keeps the instance", event, footstep, 2 },
        { "the master track", masterTrack(), nullptr, -1 },
        { "a graph of the event's track", graph, footstep, -1 },
        { "a group track", group, nullptr, -1 },
        { "nothing", nullptr, nullptr, -1 },
    };
    for (const auto& c : cases) {
        view->editorSelectionModel()->setCurrent(c.current);
        EXPECT_EQ(view->eventSelection().event(), c.event) << c.name;
        EXPECT_EQ(view->eventSelection().instance(), c.instance) << c.name;
    }

    // Without a session in the browser the editor's current track is cleared.
    view->browserSelectionModel()->setCurrentAndSelection(static_cast<ManagedObject*>(nullptr));
    view->editorSelectionModel()->setCurrent(event);
    view->setEventSelection(EventInstanceSelection(footstep, 1));
    EXPECT_EQ(view->editorSelectionModel()->current(), nullptr);
}

// The API command list.

class ProfilerCommandListTest : public ProfilerViewTest
{
protected:
    QByteArray lines(int count, const char* text = "line")
    {
        QByteArray all;
        for (int i = 0; i < count; ++i)
            all += QByteArray(text) + QByteArray::number(i) + '\n';
        return all;
    }
};

TEST_F(ProfilerCommandListTest, AnEmptySessionSaysSo)
{
    ProfilerCommandDataWidget list(session);
    EXPECT_EQ(list.browser()->toPlainText().trimmed(), QStringLiteral("No API captures have been recorded."));
    EXPECT_TRUE(list.browser()->isReadOnly());
    EXPECT_FALSE(list.browser()->openLinks());
}

TEST_F(ProfilerCommandListTest, LongCapturesAreCutAfter3000Lines)
{
    const struct
    {
        int lines;
        bool notice;
    } cases[] = { { 2999, false }, { 3000, false }, { 3001, true } };
    QList<ProfilerSession*> sessions;
    for (int i = 0; i < 3; ++i)
        sessions << newSession();
    saveProject();
    for (const auto& c : cases) {
        ProfilerSession* recorded = sessions.takeFirst();
        profiler->startRecording(recorded->sessionData());
        commands(kRate, lines(c.lines));
        profiler->stopRecording();
        ProfilerCommandDataWidget list(recorded);
        const QStringList shown = list.browser()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int shownLines = int(std::count_if(shown.begin(), shown.end(),
            [](const QString& line) { return line.startsWith(QLatin1String("line")); }));
        EXPECT_EQ(shownLines, std::min(c.lines, 3000)) << c.lines;
        EXPECT_EQ(shown.last()
                == QStringLiteral(
                    "# Large API capture truncated. Please see capture file for more details..."),
            c.notice)
            << c.lines;
    }
}

TEST_F(ProfilerCommandListTest, HeadersGiveTheStartAndPathAndTextShowsAsWritten)
{
    saveProject();
    record();
    frame(kRate, 1.0f, 1.0f);
    commands(kRate, "first <System::create> & more\n");
    frame(kRate * 2 + kRate / 2, 1.0f, 1.0f);
    stop();
    // The second recording continues after 1.5 s; its first command comes 11 s later.
    record();
    frame(kRate, 1.0f, 1.0f);
    commands(kRate + 11 * kRate, "second\n");
    stop();
    ProfilerCommandDataWidget list(session);
    const QStringList shown = list.browser()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown[0],
        QStringLiteral("Capture at 0.00s: \"./%1/apicommands-0000.txt\"").arg(session->id().toString()));
    EXPECT_EQ(shown[1], QStringLiteral("first <System::create> & more"));
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("Capture at 12.50s: "))) << shown[2].toStdString();
    EXPECT_EQ(shown[3], QStringLiteral("second"));
    EXPECT_EQ(list.browser()->textCursor().position(), 0) << "a new list shows the start";
}

TEST_F(ProfilerCommandListTest, AListAtTheBottomStaysThereAfterANewSegment)
{
    saveProject();
    record();
    commands(kRate, lines(400));
    stop();
    ProfilerCommandDataWidget list(session);
    list.resize(400, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QScrollBar* scroll = list.browser()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());
    const int oldMaximum = scroll->maximum();
    record();
    commands(kRate, lines(400, "more"));
    stop();
    emit session->segmentRecorded();
    EXPECT_GT(scroll->maximum(), oldMaximum);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    // Scrolled elsewhere, it keeps its place.
    scroll->setValue(100);
    emit session->segmentRecorded();
    EXPECT_EQ(scroll->value(), 100);
}

// Radars.

class ProfilerRadarTest : public ProfilerViewTest
{
protected:
    void SetUp() override
    {
        ProfilerViewTest::SetUp();
        if (HasFatalFailure())
            return;
        eventTrack = trackFor(footstep->mixerInput());
        // A ahead at 10 m from 0 to 1 s; B to the right from 0.75 s on; C virtual, behind.
        record();
        events(kRate, footstep->id(), { placed(1, 0, 0, 10) });
        events(kRate + kRate * 3 / 4, footstep->id(), { placed(1, 0, 0, 10), placed(2, 10, 0, 0) });
        events(2 * kRate, footstep->id(), { placed(2, 10, 0, 0), placed(3, 0, 0, -10, false) });
        events(kRate * 11, footstep->id(), { placed(2, 10, 0, 0), placed(3, 0, 0, -10, false) });
        stop();
    }

    RadarItem itemFor(const QList<RadarItem>& items, int instance)
    {
        for (const RadarItem& item : items) {
            if (item.instance == instance)
                return item;
        }
        return RadarItem();
    }

    ProfilerTrack* eventTrack = nullptr;
};

TEST_F(ProfilerRadarTest, CirclesBounceInFillWhileRealAndFadeAfterTheyEnd)
{
    ProfilerRadar radar(eventTrack);
    EXPECT_EQ(radar.shownEvents(), QSet<ManagedObject*>({ footstep }));
    EXPECT_EQ(radar.trackEvent(), footstep);
    // 0.25 s after B started the elastic bounce is under way; a second on it rests at 4.5.
    setPlayhead(1.0);
    const QList<RadarItem> items = radar.radarItems();
    const RadarItem b = itemFor(items, 1);
    ASSERT_EQ(b.instance, 1);
    EXPECT_GT(std::abs(b.radius - 4.5), 0.05) << b.radius;
    EXPECT_EQ(b.brush.color(), QColor(255, 255, 255, 128)) << "real and active: filled white";
    EXPECT_EQ(b.pen.style(), Qt::NoPen);
    EXPECT_DOUBLE_EQ(itemFor(items, 0).radius, 4.5) << "A started a second ago";
    setPlayhead(0.75 + 1.5);
    EXPECT_DOUBLE_EQ(itemFor(radar.radarItems(), 1).radius, 4.5);

    // A ended at 0.75 s: 4 s later it is an outline of alpha 64 / 2, and gone after 8 s.
    setPlayhead(4.75);
    RadarItem a = itemFor(radar.radarItems(), 0);
    ASSERT_EQ(a.instance, 0);
    EXPECT_EQ(a.brush.style(), Qt::NoBrush);
    EXPECT_EQ(a.pen.color(), QColor(255, 255, 255, 32));
    EXPECT_DOUBLE_EQ(a.pen.widthF(), 1.5);
    radar.setCurrentSelection(EventInstanceSelection(footstep, 0));
    a = itemFor(radar.radarItems(), 0);
    EXPECT_EQ(a.pen.color(), QColor(216, 216, 63, 64));
    EXPECT_DOUBLE_EQ(a.pen.widthF(), 2.5);
    EXPECT_EQ(radar.radarItems().last().instance, 0) << "the selected instance is drawn last";
    setPlayhead(8.76);
    EXPECT_EQ(itemFor(radar.radarItems(), 0).instance, -1);

    // Virtual and active: a white outline of alpha 255 / 2.
    setPlayhead(3.0);
    const RadarItem c = itemFor(radar.radarItems(), 2);
    EXPECT_EQ(c.brush.style(), Qt::NoBrush);
    EXPECT_EQ(c.pen.color(), QColor(255, 255, 255, 127));
}

// Counts the paint events a widget receives.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

TEST_F(ProfilerRadarTest, APlayheadMoveRepaintsOnlyWhenWhatItShowsChangesAndShowsWhatAFreshRadarShows)
{
    struct Move
    {
        double from;
        double to;
        bool repaints;
        const char* why;
    };
    const Move moves[] = {
        { 9.0, 9.5, false, "A has faded out, B and C rest at full size and keep their places" },
        { 9.5, 9.9, false, "still nothing changes before they end with the recording at 10 s" },
        { 9.9, 10.5, true, "B and C have ended and fade" },
        { 4.0, 4.5, true, "A fades out over eight seconds after it ended" },
        { 0.8, 0.9, true, "B bounces in for a second after it started" },
        { 2.1, 2.2, true, "C bounces in" },
        { 9.0, 0.5, true, "back to before B started: A alone" },
    };
    ProfilerRadar radar(eventTrack);
    radar.resize(200, 170);
    radar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&radar));
    PaintCount paints(&radar);
    // Delivers the window's pending update now, painting what it marked.
    const auto paintPending = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.why);
        setPlayhead(move.from);
        paintPending();
        paints.count = 0;
        setPlayhead(move.to);
        paintPending();
        EXPECT_EQ(paints.count > 0, move.repaints) << move.from << " -> " << move.to;
        // What the radar shows, its cached disc included, is what a radar made at this playhead shows.
        ProfilerRadar fresh(eventTrack);
        fresh.resize(radar.size());
        EXPECT_EQ(radar.grab().toImage(), fresh.grab().toImage()) << move.to;
    }
    // Hidden, it paints nothing however the circles change; shown again it shows them as they are.
    radar.hide();
    paints.count = 0;
    for (double t : { 0.8, 0.9, 2.1, 4.0 }) {
        setPlayhead(t);
        paintPending();
    }
    EXPECT_EQ(paints.count, 0);
    radar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&radar));
    paintPending();
    {
        ProfilerRadar fresh(eventTrack);
        fresh.resize(radar.size());
        EXPECT_EQ(radar.grab().toImage(), fresh.grab().toImage());
    }
    // A new scale draws the rings anew.
    radar.setMaximumDistance(20);
    ProfilerRadar fresh(eventTrack);
    fresh.resize(radar.size());
    fresh.setMaximumDistance(20);
    EXPECT_EQ(radar.grab().toImage(), fresh.grab().toImage());
    ProfilerRadar wider(eventTrack);
    wider.resize(radar.size());
    EXPECT_NE(wider.grab().toImage(), fresh.grab().toImage()) << "the scale shows in the rings";
}

TEST_F(ProfilerRadarTest, AheadIsUpAndRightIsRightOfTheCentre)
{
    ProfilerRadar radar(eventTrack);
    radar.resize(200, 170);
    setPlayhead(0.9);
    const QList<RadarItem> items = radar.radarItems();
    const RadarItem ahead = itemFor(items, 0);
    const RadarItem right = itemFor(items, 1);
    EXPECT_FLOAT_EQ(ahead.azimuth, 0.0f);
    EXPECT_FLOAT_EQ(ahead.distance, 10.0f);
    EXPECT_FLOAT_EQ(right.azimuth, 90.0f);
    const QPointF centre = radar.centre();
    const QPointF up = radar.polarToPoint(ahead.distance, ahead.azimuth, ahead.height);
    const QPointF side = radar.polarToPoint(right.distance, right.azimuth, right.height);
    EXPECT_LT(up.y(), centre.y() - 5);
    EXPECT_NEAR(up.x(), centre.x(), 1e-3);
    EXPECT_GT(side.x(), centre.x() + 5);
    EXPECT_NEAR(side.y(), centre.y(), 1e-3);
}

TEST_F(ProfilerRadarTest, AClickSelectsTheCircleOnTopOrTheTracksEvent)
{
    ProfilerRadar radar(eventTrack);
    radar.resize(200, 170);
    radar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&radar));
    setPlayhead(3.0);
    QSignalSpy selected(&radar, &ProfilerRadar::eventInstanceSelected);
    const RadarItem right = itemFor(radar.radarItems(), 1);
    QTest::mouseClick(&radar, Qt::LeftButton, Qt::NoModifier,
        radar.polarToPoint(right.distance, right.azimuth, right.height).toPoint());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last().first().value<EventInstanceSelection>(), EventInstanceSelection(footstep, 1));
    QTest::mouseClick(&radar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(selected.last().first().value<EventInstanceSelection>(), EventInstanceSelection(footstep, -1));
    QTest::mouseClick(&radar, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(selected.count(), 2) << "only the left button selects";
}

TEST_F(ProfilerRadarTest, AGroupTracksRadarShowsTheEventsRoutedStraightIntoIt)
{
    Event* theme = newEvent(QStringLiteral("Theme"));
    Event* stinger = newEvent(QStringLiteral("Stinger"));
    edit([&] {
        theme->mixerInput()->setOutput(music);
        stinger->mixerInput()->setOutput(music);
    });
    ProfilerRadar group(trackFor(music));
    EXPECT_EQ(group.shownEvents(), QSet<ManagedObject*>({ theme, stinger }));
    EXPECT_EQ(group.trackEvent(), nullptr);
    EXPECT_FLOAT_EQ(group.maximumDistance(), 50.0f) << "several events keep the default distance";
    // The master radar shows only what is routed straight into the master bus.
    ProfilerRadar master(masterTrack());
    EXPECT_EQ(master.shownEvents(), QSet<ManagedObject*>({ footstep }));
    // One event: its 3D distance, followed as it changes.
    ProfilerRadar single(eventTrack);
    EXPECT_FLOAT_EQ(single.maximumDistance(), std::max(1.0f, footstep->maximumDistanceFor3DPositioning()));
}

TEST_F(ProfilerRadarTest, TheWorldRadarShowsTheSessionsMasterTrackAndJoinsTheSelection)
{
    QMainWindow window;
    auto* view = new ProfilerView(project.get());
    window.setCentralWidget(view);
    view->browserSelectionModel()->setCurrentAndSelection(session);
    ProfilerWorldRadar* world = view->propertiesOverview()->worldRadar();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->radar(), nullptr);
    EXPECT_EQ(world->radar()->track(), masterTrack());
    view->setEventSelection(EventInstanceSelection(footstep, 1));
    EXPECT_EQ(world->radar()->currentSelection(), EventInstanceSelection(footstep, 1));
    emit world->radar()->eventInstanceSelected(EventInstanceSelection(footstep, 0));
    EXPECT_EQ(view->eventSelection(), EventInstanceSelection(footstep, 0));

    // A session without a master-bus track shows nothing.
    ProfilerSession* bare = newSession();
    edit([&] { bare->removeTrackForStrip(mixer()->masterBus()); });
    view->browserSelectionModel()->setCurrentAndSelection(bare);
    EXPECT_EQ(world->radar(), nullptr);
}

// Snapshot activity.

class ProfilerSnapshotsTest : public ProfilerViewTest
{
protected:
    void SetUp() override
    {
        ProfilerViewTest::SetUp();
        if (HasFatalFailure())
            return;
        calm = newSnapshot(QStringLiteral("Calm"));
        tense = newSnapshot(QStringLiteral("Tense"));
    }

    void TearDown() override
    {
        context.reset();
        ProfilerViewTest::TearDown();
    }

    static ProfilerRecords::Instance at(int key, float intensity)
    {
        ProfilerRecords::Instance instance;
        instance.key = key;
        instance.flags = 0x1 | 0x80;
        instance.intensity = intensity;
        return instance;
    }

    void showIn(SnapshotEntryList& list)
    {
        context = std::make_unique<EditorContext>(mixer(), nullptr);
        context->setProfilerSession(session);
        list.setContext(context.get());
    }

    QStringList rowNames(const SnapshotEntryList& list) const
    {
        QStringList names;
        for (SnapshotEntryWidget* row : list.rows())
            names << row->nameLabel()->text();
        return names;
    }

    Snapshot* calm = nullptr;
    Snapshot* tense = nullptr;
    std::unique_ptr<EditorContext> context;
};

TEST_F(ProfilerSnapshotsTest, ActiveInstancesAreRowsInTheSnapshotListsOrder)
{
    // Tense plays 0..2 s, two instances of Calm 1..2 s.
    record();
    eventsOf(kRate, { { tense->id(), { at(1, 37.5f) } } });
    eventsOf(
        2 * kRate, { { calm->id(), { at(2, 50.0f), at(3, 80.0f) } }, { tense->id(), { at(1, 37.5f) } } });
    eventsOf(
        3 * kRate, { { calm->id(), { at(2, 50.0f), at(3, 80.0f) } }, { tense->id(), { at(1, 37.5f) } } });
    eventsOf(4 * kRate, {});
    stop();
    SnapshotEntryList list;
    EXPECT_TRUE(list.rows().isEmpty()) << "without a session";
    showIn(list);
    setPlayhead(1.5);
    EXPECT_EQ(rowNames(list), QStringList({ "Calm (A)", "Calm (B)", "Tense (A)" }));
    const SnapshotEntryWidget* tenseRow = list.rows().last();
    EXPECT_EQ(tenseRow->valueLabel()->text(), QStringLiteral("37.50%"));
    EXPECT_TRUE(tenseRow->isActive());
    EXPECT_EQ(tenseRow->nameLabel()->toolTip(), tense->objectPath() + QStringLiteral(" (A)"));

    // Rows keep their identity while active; ended ones go.
    setPlayhead(1.8);
    EXPECT_EQ(list.rows().last(), tenseRow);
    setPlayhead(3.5);
    EXPECT_TRUE(list.rows().isEmpty());

    setPlayhead(0.5);
    ASSERT_EQ(list.rows().size(), 1);
    edit([&] { tense->setName(QStringLiteral("Danger")); });
    EXPECT_EQ(list.rows().first()->nameLabel()->text(), QStringLiteral("Danger (A)"))
        << "renames show at once";
}

TEST_F(ProfilerSnapshotsTest, TheIntensityBarLeavesItsShareInTheBackgroundColour)
{
    record();
    eventsOf(kRate, { { tense->id(), { at(1, 37.5f) } } });
    eventsOf(3 * kRate, { { tense->id(), { at(1, 37.5f) } } });
    stop();
    SnapshotEntryList list;
    showIn(list);
    setPlayhead(1.5);
    ASSERT_EQ(list.rows().size(), 1);
    SnapshotEntryWidget* row = list.rows().first();
    row->nameLabel()->hide();
    row->valueLabel()->hide();
    row->resize(204, 16);
    const QImage image = row->grab().toImage();
    // Inset by 2: the left 37.5 % of 200 pixels keep the background, the rest is dark.
    const QColor background = image.pixelColor(60, 8);
    const QColor bar = image.pixelColor(150, 8);
    EXPECT_EQ(bar, QColor(135, 135, 135).darker(150));
    EXPECT_NE(background, bar);
    EXPECT_EQ(image.pixelColor(2 + 70, 8), background);
    EXPECT_EQ(image.pixelColor(2 + 80, 8), bar);
}

TEST_F(ProfilerSnapshotsTest, AnInstanceStillPlayingAtItsLastSampleKeepsItsRow)
{
    // Still recording: the instance has not been seen to stop.
    record();
    eventsOf(kRate, { { calm->id(), { at(1, 20.0f) } } });
    eventsOf(2 * kRate, { { calm->id(), { at(1, 20.0f) } } });
    SnapshotEntryList list;
    showIn(list);
    setPlayhead(5.0);
    ASSERT_EQ(list.rows().size(), 1) << "its playing series still ends with 1";
    EXPECT_FALSE(list.rows().first()->isActive());
    EXPECT_EQ(list.rows().first()->valueLabel()->text(), QStringLiteral("0.00%"));
}

// The deck.

TEST_F(ProfilerWindowTest, TheDeckShowsTheSelectedInstancesRecordedValues)
{
    GameParameter* speed = newParameter(footstep, QStringLiteral("Speed"));
    record();
    events(kRate, footstep->id(), { playing(1, 1.0f) }, { speed->id() });
    events(2 * kRate, footstep->id(), { playing(1, 3.0f) }, { speed->id() });
    events(3 * kRate, footstep->id(), {}, { speed->id() });
    stop();
    ProfilerTrack* event = trackFor(footstep->mixerInput());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    showSession();
    view->editorSelectionModel()->setCurrent(event);
    ProfilerDeckWidget* deck = nullptr;
    for (DeckWidget* candidate : view->deckStack()->decks()) {
        if (auto* profiled = dynamic_cast<ProfilerDeckWidget*>(candidate))
            deck = profiled;
    }
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->track(), event);
    EXPECT_EQ(deck->title(), event->name());
    ASSERT_NE(deck->unit(), nullptr);
    EXPECT_EQ(deck->unit()->eventsPanel()->title(), QStringLiteral("Events"));
    EXPECT_EQ(deck->unit()->instancePanel(), nullptr);
    // The unit joins the view's selection once the scene has polished it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    view->setEventSelection(EventInstanceSelection(footstep, 0));
    ProfilerParametersDeckPanel* panel = deck->unit()->instancePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->title(), QStringLiteral("Instance A"));
    // The position display: the timeline's name in its caption band, its recorded position below.
    ProfilerPositionDisplay* position = panel->positionDisplay();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->nameText(), QStringLiteral("Timeline"));
    EXPECT_FALSE(position->captionLabel()->isEditable());
    auto* recorded = qobject_cast<ProfilerParameterPropertyAccessor*>(position->valueLabel()->propertyAccessor());
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(position->valueText(), recorded->valueAsString(recorded->value(), 0)) << "the recorded position, not a dash";
    ASSERT_EQ(panel->dialRow()->dials().size(), 1);
    auto* dial = dynamic_cast<ProfilerParameterDeckDialControl*>(panel->dialRow()->dials().first());
    ASSERT_NE(dial, nullptr);
    auto* accessor = qobject_cast<ProfilerParameterPropertyAccessor*>(dial->propertyAccessor());
    ASSERT_NE(accessor, nullptr);
    setPlayhead(0.5);
    EXPECT_FLOAT_EQ(accessor->value().toFloat(), 1.0f);
    QSignalSpy moved(accessor, &PropertyAccessor::valueChanged);
    setPlayhead(1.5);
    EXPECT_GE(moved.count(), 1) << "the dials follow the playhead";
    EXPECT_FLOAT_EQ(accessor->value().toFloat(), 3.0f);
    std::unique_ptr<QMenu> menu(dial->createContextMenu());
    EXPECT_EQ(menuEntryTexts(menu.get()), QStringList({ "Show Graph" }));

    // A parameter added while the panel shows gets its dial at once; one never recorded shows 0.
    newParameter(footstep, QStringLiteral("Surface"));
    ASSERT_EQ(panel->dialRow()->dials().size(), 2);
    auto* fresh = qobject_cast<ProfilerParameterPropertyAccessor*>(
        panel->dialRow()->dials().last()->propertyAccessor());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(fresh->value().toFloat(), 0.0f);

    view->setEventSelection(EventInstanceSelection(footstep, 26));
    ASSERT_NE(deck->unit()->instancePanel(), nullptr);
    EXPECT_EQ(deck->unit()->instancePanel()->title(), QStringLiteral("Instance AA"));
    view->setEventSelection(EventInstanceSelection(footstep, -1));
    EXPECT_EQ(deck->unit()->instancePanel(), nullptr);

    // A graph is not shown by the profiler deck.
    view->editorSelectionModel()->setCurrent(masterTrack()->profilerGraphs().first());
    EXPECT_EQ(deck->track(), nullptr);
    EXPECT_EQ(deck->unit(), nullptr);
}

// The session browser.

TEST_F(ProfilerWindowTest, TheBrowsersMenuWithoutASelectionCreatesAndImportsAtTheRoot)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ProfilerBrowserController* browser = view->browserController();
    ASSERT_NE(browser, nullptr);
    std::unique_ptr<QMenu> empty(browser->createContextMenu(nullptr));
    const QStringList nothing = menuEntryTexts(empty.get());
    EXPECT_TRUE(nothing.contains(QStringLiteral("New Session")));
    EXPECT_TRUE(nothing.contains(QStringLiteral("New Folder")));
    EXPECT_TRUE(nothing.contains(QStringLiteral("Import...")));
    EXPECT_FALSE(nothing.contains(QStringLiteral("Sort by Name"))) << "the root holds one session";
}

TEST_F(ProfilerWindowTest, TheNewSessionButtonMakesANamedSessionAtTheTop)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SimpleButton* button = nullptr;
    for (auto* candidate : view->browserController()->browser()->findChildren<SimpleButton*>()) {
        if (candidate->objectName() == QStringLiteral("New Session")
            || candidate->toolTip() == QStringLiteral("New Session"))
            button = candidate;
    }
    ASSERT_NE(button, nullptr);
    ManagedObject* root = workspace()->relationshipDestinations("profilerSessionFolder").value(0);
    const int before = root->relationshipDestinations("items").size();
    QTest::mouseClick(button, Qt::LeftButton);
    const QList<ManagedObject*> items = root->relationshipDestinations("items");
    ASSERT_EQ(items.size(), before + 1);
    auto* made = qobject_cast<ProfilerSession*>(items.last());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->stringPropertyValue("name"), session->stringPropertyValue("name"));
    EXPECT_TRUE(made->stringPropertyValue("name").startsWith(QStringLiteral("New Session")));
    EXPECT_NE(made->timeline(), nullptr);
    EXPECT_EQ(made->profilerTracks().size(), 1);
}

// The session's position is its playhead: the track area draws it as a full-height line at
// its pixel, stopped or not, and moves it with the playhead.
TEST_F(ProfilerWindowTest, TheSessionsTrackAreaDrawsThePlayheadLine)
{
    record();
    for (int step = 0; step < 40; ++step)
        frame(kRate + uint64_t(step) * kRate / 4, 5.0f, 3.0f, 4096 * (10 + step));
    stop();
    showSession();
    session->timeline()->ruler()->setScaleRatio(0.015);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AudioTrackGraphicsView* tracks = view->findChild<AudioTrackGraphicsView*>();
    ASSERT_NE(tracks, nullptr);
    ASSERT_FALSE(session->isPlaying());
    // The share of the viewport's rows where the column is lighter than the pixels 3 beside it.
    const auto lineShare = [&](int column) {
        const QImage image = tracks->viewport()->grab().toImage();
        int lighter = 0;
        for (int y = 0; y < image.height(); ++y) {
            const int beside = std::max(qGray(image.pixel(column - 3, y)), qGray(image.pixel(column + 3, y)));
            lighter += qGray(image.pixel(column, y)) > beside + 30 ? 1 : 0;
        }
        return image.height() > 0 ? double(lighter) / image.height() : 0.0;
    };
    const auto columnOf = [&](double seconds) {
        return tracks->mapFromScene(QPointF(tracks->sceneXOf(session->timeline(), seconds), 0)).x();
    };
    for (double seconds : { 7.0, 3.0 }) {
        setPlayhead(seconds);
        QTest::qWait(20);
        const int column = columnOf(seconds);
        ASSERT_GT(column, 10);
        ASSERT_LT(column, tracks->viewport()->width() - 10);
        EXPECT_GT(lineShare(column), 0.9) << "the playhead at " << seconds;
        EXPECT_LT(lineShare(column + 6), 0.1) << "beside the playhead at " << seconds;
    }
    EXPECT_LT(lineShare(columnOf(7.0)), 0.1) << "the line left 7 s";

    // The timeline's ruler above the tracks marks it too, below the marker image.
    ParameterRulerWidget* ruler = nullptr;
    for (ParameterRulerWidget* each : view->findChildren<ParameterRulerWidget*>())
        ruler = each->isVisible() && each->autoScrollDelegate() && each->parameter() == session->timeline() ? each : ruler;
    ASSERT_NE(ruler, nullptr);
    const QImage strip = ruler->grab().toImage();
    const int x = int(std::round(session->timeline()->ruler()->pixelOf(3.0))) - ruler->leftValue();
    int lighter = 0;
    for (int y = 12; y < strip.height(); ++y)
        lighter += qGray(strip.pixel(x, y)) > std::max(qGray(strip.pixel(x - 3, y)), qGray(strip.pixel(x + 3, y))) ? 1 : 0;
    EXPECT_GT(lighter, (strip.height() - 12) / 2) << "the ruler's playhead at 3 s";
}

namespace {

// What a widget's paint events covered since it was watched.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    int area() const
    {
        int sum = 0;
        for (const QRect& rect : region)
            sum += rect.width() * rect.height();
        return sum;
    }
    QRegion region;
};

// The pixels of the window's picture on the screen that differ from a fresh paint of it.
int pixelsUnlikeAFreshPaint(QWidget* window)
{
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != painted.size())
        return -1;
    int differing = 0;
    for (int row = 0; row < shown.height(); ++row) {
        for (int column = 0; column < shown.width(); ++column)
            differing += shown.pixel(column, row) != painted.pixel(column, row) ? 1 : 0;
    }
    return differing;
}

} // namespace

// A recording's view follows its recorded end by scrolling its tracks: the scroll moves the
// picture and draws only the columns it uncovers, nothing under the view is drawn again, and what
// the screen shows after scrolls and new data is what a fresh paint of the window shows.
TEST_F(ProfilerWindowTest, TheTracksScrollByMovingTheirPictureAndShowWhatAFreshPaintShows)
{
    uint64_t clock = kRate;
    record();
    for (int step = 0; step < 120; ++step)
        frame(clock += kRate / 10, 5.0f + float(step % 7), 3.0f, 4096 * (10 + step % 13));
    showSession();
    session->timeline()->ruler()->setScaleRatio(0.01);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AudioTrackGraphicsView* tracks = nullptr;
    for (AudioTrackGraphicsView* each : view->findChildren<AudioTrackGraphicsView*>())
        tracks = each->isVisible() ? each : tracks;
    ASSERT_NE(tracks, nullptr);
    auto* editor = view->findChild<EditorWidget*>();
    ASSERT_NE(editor, nullptr);
    QScrollBar* bar = tracks->horizontalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 200; }, 5000)) << bar->maximum();
    const QSize port = tracks->viewport()->size();
    ASSERT_GT(port.width() * port.height(), 10000);
    // The view's own picture is the one the window composes under it.
    const bool opaqueToQt = tracks->viewport()->testAttribute(Qt::WA_OpaquePaintEvent);
    const QImage opaque = tracks->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    tracks->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    const QImage composed = tracks->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    tracks->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, opaqueToQt);
    EXPECT_TRUE(opaque == composed) << "the view's picture differs from the one composed with what lies under it";
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        // New data at the recorded end every other step, as a recording's follow meets it.
        if (step % 2)
            frame(clock += kRate / 10, 9.0f, 3.0f, 4096 * 20);
        QCoreApplication::processEvents();
        PaintedRegion painted(tracks->viewport());
        PaintedRegion under(editor);
        bar->setValue(bar->value() + 7 + step);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.region.isEmpty(); }, 5000)) << "no paint after the scroll";
        QCoreApplication::processEvents();
        if (step % 2 == 0) {
            EXPECT_LT(painted.area(), port.width() * port.height() / 4)
                << "a scroll by " << 7 + step << " pixels drew " << painted.area() << " of " << port.width() * port.height();
            const QRect viewArea(tracks->viewport()->mapTo(editor, QPoint(0, 0)), port);
            EXPECT_TRUE(under.region.intersected(viewArea).isEmpty()) << "a scroll drew the editor under the view";
        }
        EXPECT_EQ(pixelsUnlikeAFreshPaint(&window), 0);
    }
    stop();
}

// The picture: the profiler window over a recorded session, and the session's rows.
TEST_F(ProfilerWindowTest, ScreenshotOfARecordedSession)
{
    ProfilerTrack* event = trackFor(footstep->mixerInput());
    record();
    for (int step = 0; step < 40; ++step) {
        const uint64_t clock = kRate + uint64_t(step) * kRate / 4;
        frame(clock, 5.0f + float(step % 7), 3.0f + float(step % 5), 4096 * (10 + step));
        QVector<ProfilerRecords::Instance> playingNow;
        if (step < 30)
            playingNow << placed(1, 0, 0, 5 + step * 0.2f);
        if (step > 8 && step < 36)
            playingNow << placed(2, 6, 0, 2);
        if (step > 20)
            playingNow << placed(3, -4, 0, -3, false);
        events(clock, footstep->id(), playingNow);
        levels(clock,
            { { mixer()->masterBus()->id(), { 0.2f + 0.02f * (step % 10), 0.1f + 0.01f * (step % 10) } },
                { footstep->mixerInput()->id(), { 0.3f, 0.15f } } });
    }
    stop();
    showSession();
    setPlayhead(7.0);
    // The recording across the editor's width, the event's row showing its lifespans.
    session->timeline()->ruler()->setScaleRatio(0.015);
    settings->setDefaultProfilerGraphType(ProfilerGraph::Lifespans);
    view->setEventSelection(EventInstanceSelection(footstep, 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    const QString folder = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER);
    EXPECT_TRUE(window.grab().save(QDir(folder).filePath(QStringLiteral("ProfilerWindowScreenshot.png"))));

    // The rows the session editor shows for the session: the master track with its graphs and
    // the event's track with its lifespans.
    settings->setDefaultProfilerGraphType(ProfilerGraph::Lifespans);
    session->timeline()->ruler()->setScaleRatio(0.015);
    QGraphicsScene scene;
    auto* rows = new QGraphicsWidget;
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addItem(new ProfilerTrackGraphicsWidget(masterTrack()));
    for (ProfilerGraph* graph : masterTrack()->profilerGraphs())
        layout->addItem(new ProfilerGraphGraphicsWidget(graph));
    layout->addItem(new ProfilerTrackGraphicsWidget(event));
    scene.addItem(rows);
    rows->resize(800, rows->effectiveSizeHint(Qt::PreferredSize).height());
    QGraphicsView graphics(&scene);
    graphics.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    graphics.resize(820, int(rows->size().height()) + 20);
    graphics.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graphics));
    EXPECT_TRUE(
        graphics.grab().save(QDir(folder).filePath(QStringLiteral("ProfilerSessionRowsScreenshot.png"))));
}

namespace {

template <typename T>
QList<T*> sceneItemsOf(QWidget* root)
{
    QList<T*> found;
    for (QGraphicsView* graphics : root->findChildren<QGraphicsView*>()) {
        for (QGraphicsItem* item : graphics->scene() ? graphics->scene()->items() : QList<QGraphicsItem*>()) {
            if (auto* each = dynamic_cast<T*>(item))
                found.append(each);
        }
    }
    return found;
}

// The item's area as the scene draws it, over the colour.
QImage renderedOver(QGraphicsItem* item, const QColor& colour)
{
    const QRectF area = item->sceneBoundingRect();
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    item->scene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
}

// The share of the item's pixels, as the scene draws them, that differ from the colour.
double shareUnlike(QGraphicsItem* item, const QColor& colour)
{
    const QImage image = renderedOver(item, colour);
    int unlike = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            unlike += image.pixelColor(x, y).rgb() != colour.rgb() ? 1 : 0;
    }
    return image.isNull() ? 0.0 : double(unlike) / double(image.width() * image.height());
}

} // namespace

// The master-bus track's graphs are lanes painted from the recording, with heads naming them
// and labelling their value range as it grows.
TEST_F(ProfilerWindowTest, TheMasterTracksGraphsAreLanesPaintedFromTheRecordingWithNamedHeads)
{
    record();
    for (int step = 0; step < 40; ++step) {
        const uint64_t clock = kRate + uint64_t(step) * kRate / 4;
        frame(clock, 5.0f + float(step % 7), 3.0f + float(step % 5), 4096 * (10 + step));
        levels(clock, { { mixer()->masterBus()->id(), { 0.2f + 0.02f * (step % 10), 0.1f } } });
    }
    showSession();
    session->timeline()->ruler()->setScaleRatio(0.015);
    window.resize(1400, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QList<ProfilerGraph*> graphs = masterTrack()->profilerGraphs();
    ASSERT_EQ(graphs.size(), 6);
    QHash<ProfilerGraph*, ProfilerGraphGraphicsWidget*> lanes;
    for (ProfilerGraphGraphicsWidget* lane : sceneItemsOf<ProfilerGraphGraphicsWidget>(view))
        lanes.insert(lane->graph(), lane);
    QHash<ProfilerGraph*, ProfilerGraphTrackHeadGraphicsWidget*> heads;
    for (ProfilerGraphTrackHeadGraphicsWidget* head : sceneItemsOf<ProfilerGraphTrackHeadGraphicsWidget>(view))
        heads.insert(head->graph(), head);
    for (AutomationMultiCurveWidget* curve : sceneItemsOf<AutomationMultiCurveWidget>(view))
        EXPECT_EQ(qobject_cast<ProfilerGraph*>(curve->automationTrack()), nullptr) << "no curve lane for a graph";
    for (ProfilerGraph* graph : graphs) {
        ASSERT_TRUE(lanes.contains(graph)) << graph->displayName().toStdString();
        ASSERT_TRUE(heads.contains(graph)) << graph->displayName().toStdString();
        ProfilerGraphTrackHeadGraphicsWidget* head = heads.value(graph);
        EXPECT_EQ(head->propertyLabel()->text(), graph->displayName()) << "a type's name has no owner part";
        EXPECT_TRUE(head->ownerLabel()->text().isEmpty());
        // The name is drawn: light text pixels in the head's property line, on an automation
        // head's background.
        const QImage drawn = renderedOver(head, Qt::black);
        EXPECT_EQ(drawn.pixelColor(int(head->size().width() / 2), int(head->size().height()) - 2),
            styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrackHead.Background")));
        const QRect block = head->propertyLabel()->mapRectToItem(head, head->propertyLabel()->rect()).toAlignedRect().intersected(drawn.rect());
        int light = 0;
        for (int y = block.top(); y <= block.bottom(); ++y) {
            for (int x = block.left(); x <= block.right(); ++x)
                light += qGray(drawn.pixel(x, y)) > 200 ? 1 : 0;
        }
        EXPECT_GT(light, 10) << graph->displayName().toStdString();
        EXPECT_FALSE(graph->displayName().isEmpty());
        EXPECT_EQ(lanes.value(graph)->backgroundColor(),
            styleColor(QStringLiteral("EventEditor.MultiTrack.MasterTrack.Background")));
    }

    // The CPU lane draws its series over its background; its head labels the range's ends.
    ProfilerGraph* cpu = nullptr;
    for (ProfilerGraph* graph : graphs)
        cpu = graph->graphType() == ProfilerGraph::CPU ? graph : cpu;
    ASSERT_NE(cpu, nullptr);
    ProfilerGraphGraphicsWidget* cpuLane = lanes.value(cpu);
    ASSERT_NE(cpuLane->graphPainter(), nullptr);
    ASSERT_GT(cpuLane->size().height(), 10.0);
    EXPECT_GT(shareUnlike(cpuLane, cpuLane->backgroundColor()), 0.02);
    ProfilerGraphTrackHeadGraphicsWidget* cpuHead = heads.value(cpu);
    const QString top = cpuHead->maxLabel();
    EXPECT_FALSE(top.isEmpty());
    EXPECT_FALSE(cpuHead->minLabel().isEmpty());
    // The band at the head's right edge: five lines along the graph's easing, bottom to top.
    const QList<double> lines = cpuHead->bandLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_DOUBLE_EQ(lines.first(), 0.0);
    EXPECT_DOUBLE_EQ(lines.last(), cpuHead->size().height() - 6);
    const QImage band = renderedOver(cpuHead, Qt::white);
    const int bandX = int(cpuHead->size().width()) - 3;
    const QColor fill = styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrackHead.Background"));
    int dark = 0;
    for (int y = 3; y < band.height() - 3; ++y)
        dark += qGray(band.pixel(bandX, y)) < qGray(fill.rgb()) ? 1 : 0;
    EXPECT_GE(dark, 4) << "the band's lines are drawn";

    // A new peak widens the range while recording; the head follows it.
    frame(kRate * 12, 95.0f, 3.0f);
    stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cpuHead->maxLabel() != top; }));
    std::unique_ptr<ProfilerGraphMetrics> metrics(ProfilerGraphMetrics::createForGraph(cpu));
    const ProfilerGraphData now = metrics->graphData();
    EXPECT_GE(now.maxValue, 95.0);
    EXPECT_EQ(cpuHead->maxLabel(), metrics->valueLabel(float(now.maxValue), false));

    QTest::qWait(50);
    const QString folder = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER);
    EXPECT_TRUE(window.grab().save(QDir(folder).filePath(QStringLiteral("ProfilerGraphLanesScreenshot.png"))));
}
