/*
 * Runs the commands that add, remove, resize and graph profiler tracks against a real workspace,
 * and checks the model, the undo stack and the menu texts they leave behind. The fixture builds
 * two buses, an event and a session that holds just the master bus track, so track counts in the
 * tests start from one. Tests mostly execute a command directly or trigger its menu entry, then
 * compare the undo count with the count taken before. Events take part through their mixer input,
 * which is the strip a track refers to.
 */
#include "CommandsTestSupport.h"

#include "AssetBrowser/AssetCommands.h"
#include "Commands/CreateCommands.h"
#include "Commands/ProfilerCommands.h"
#include "Commands/SnapshotScopeCommands.h"
#include "Commands/TrackHeightCommands.h"
#include "Entity.h"
#include "MenuEntries.h"
#include "ManagedObjectFactory.h"
#include "Model/GameParameter.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"
#include "Model/UiMixerView.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"

namespace zevo_test_paths {
// A const at namespace scope has internal linkage unless it is declared extern, so without the
// keyword this would not refer to the definition in another source file.
extern const char SCREENSHOT_FOLDER[];
}

// Shared setup for the tests below. The tests rely on the session starting with the master track
// alone: adding music, voices and the event therefore gives four tracks, not three.
class ProfilerCommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A failed ASSERT in the base class returns from that function alone. Without this check
        // the lines below would go on and use a workspace that may not have been built.
        if (HasFatalFailure())
            return;
        music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
        voices = newBus<MixerGroup>("MixerGroup", QStringLiteral("Voices"), mixer()->masterBus());
        event = newEvent(QStringLiteral("Footstep"));
        session = newSession();
    }

    // A session as the create command makes it: in the profiler folder, with the master track.
    ProfilerSession* newSession()
    {
        return newProfilerSession([&](ProfilerSession* made) { made->addTrackForStrip(mixer()->masterBus()); });
    }

    // Texts of the menu's entries in menu order, with a separator given as "-". The two optional
    // lists receive the enabled and checked states, and callers that pass nothing get the texts
    // alone.
    static QStringList texts(QMenu* menu, QList<bool>* enabled = nullptr, QList<bool>* checked = nullptr)
    {
        return menuEntryTexts(menu, enabled, checked);
    }
    // Looks among the menu's direct entries, not in nested menus, so deeper ones are reached by
    // chaining calls. The result is null when no entry has the title and also when the entry has
    // no menu of its own. The menu passed in is dereferenced and must not be null.
    static QMenu* submenu(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == title)
                return action->menu();
        }
        return nullptr;
    }
    static QAction* entry(QMenu* menu, const QString& text) { return menuEntry(menu, text); }
    // Keeps the order in which the track holds its graphs, so comparing the result checks order as
    // well as content.
    QStringList graphNames(ProfilerTrack* track) const
    {
        QStringList names;
        for (ProfilerGraph* graph : track->profilerGraphs())
            names << graph->displayName();
        return names;
    }

    MixerGroup* music = nullptr;
    MixerGroup* voices = nullptr;
    Event* event = nullptr;
    ProfilerSession* session = nullptr;
};

TEST_F(ProfilerCommandsTest, ANewSessionHasTheMasterTrackWithItsSixGraphs)
{
    // Has to be an ASSERT: first() on an empty list is not allowed, so the test must stop here if
    // the track is missing.
    ASSERT_EQ(session->profilerTracks().size(), 1);
    ProfilerTrack* master = session->profilerTracks().first();
    EXPECT_EQ(master->mixerStrip(), mixer()->masterBus());
    EXPECT_EQ(session->trackForStrip(mixer()->masterBus()), master);
    EXPECT_EQ(master->profilerSession(), session);
    EXPECT_TRUE(master->uiAutomationTracksVisible());
    // The order in which the graphs are held, which is not the order of the Show Data Graphs menu:
    // there Levels comes before File I/O.
    EXPECT_EQ(graphNames(master),
        QStringList({ "CPU", "Memory", "File I/O", "Levels", "Voices (Total)", "Instances (Total)" }));
    for (ProfilerGraph* graph : master->profilerGraphs()) {
        // These graphs belong to the bus as a whole and carry -1 instead of an instance id. A
        // parameter graph is the opposite case: it is refused with -1 and needs a real instance.
        EXPECT_EQ(graph->instanceId(), -1);
        EXPECT_EQ(graph->objectBeingAutomated(), mixer()->masterBus());
    }
}

TEST_F(ProfilerCommandsTest, TheCreateCommandGivesANewSessionItsMasterTrack)
{
    // value(0) yields null for an empty relationship, where first() would be invalid, so the
    // ASSERT below can report the missing folder.
    ManagedObject* sessions = workspace()->relationshipDestinations("profilerSessionFolder").value(0);
    ASSERT_NE(sessions, nullptr);
    // The browser is told how to walk the tree by two functions: the first gives an object's
    // children, the second its parent, or null at the top.
    TestBrowserController* pane = browserOver(
        sessions, [](const ManagedObject* object) { return object->relationshipDestinations("items"); },
        [](const ManagedObject* object) { return object->relationshipDestinations("folder").value(0); });
    NewSessionCommand command(pane);
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    // The folder holds the fixture's session too. The new one is expected at the end, and the
    // comparison with session below makes sure that the older one was not picked up by mistake.
    auto* made = qobject_cast<ProfilerSession*>(sessions->relationshipDestinations("items").last());
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, session);
    ASSERT_EQ(made->profilerTracks().size(), 1);
    EXPECT_EQ(made->profilerTracks().first()->mixerStrip(), mixer()->masterBus());
    EXPECT_EQ(made->profilerTracks().first()->profilerGraphs().size(), 6);
    // The pointer is still read after the undo: the session object stays alive and is marked as
    // removed, so that its state can be checked.
    undoStack()->undo();
    EXPECT_EQ(made->state(), ManagedObject::Removed);
}

TEST_F(ProfilerCommandsTest, GraphTypeNamesAndLabels)
{
    // Labels are tied to the numeric values, so renumbering the graph types breaks this table. A
    // number without a label of its own, such as 42, falls back to "Graph", while -1 gives an
    // empty text.
    const struct
    {
        int type;
        const char* name;
    } cases[] = { { -1, "" }, { 0, "CPU" }, { 1, "Memory" }, { 2, "Levels" }, { 3, "Voices (Total)" },
        { 4, "Instances (Total)" }, { 5, "Lifespans" }, { 6, "Voices (Self)" }, { 7, "Instances (Self)" },
        { 8, "File I/O" }, { 100, "Show Graph" }, { 42, "Graph" } };
    for (const auto& c : cases)
        EXPECT_EQ(ProfilerGraph::graphTypeName(c.type), QString::fromLatin1(c.name)) << c.type;
}

TEST_F(ProfilerCommandsTest, DroppingTwoBusesAndAnEventAddsThreeTracksInOneStep)
{
    // The snapshot goes into the same selection to show that it is skipped without blocking the
    // others: four objects are passed and three tracks are added, which with the master track
    // makes four.
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    AddToProfilerSessionCommand command({ music, event, voices, snapshot }, session);
    // The command's own text stays in the singular whatever the selection. The undo text is the
    // one that follows the number of strips added.
    EXPECT_EQ(command.text(), "Add Track");
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Strips to Session");
    ASSERT_EQ(session->profilerTracks().size(), 4);
    EXPECT_NE(session->trackForStrip(music), nullptr);
    EXPECT_NE(session->trackForStrip(voices), nullptr);
    // The track of an event is found through the event's mixer input, because tracks are keyed by
    // strip.
    EXPECT_NE(session->trackForStrip(event->mixerInput()), nullptr);
    EXPECT_EQ(session->trackForStrip(snapshot), nullptr);

    // Strips that have tracks already add nothing and leave no step.
    AddToProfilerSessionCommand again({ music, event }, session);
    again.execute();
    EXPECT_EQ(session->profilerTracks().size(), 4);
    EXPECT_EQ(undoStack()->count(), steps + 1);

    // One undo takes back the three tracks together and leaves the master track. The event has no
    // track again after this, so adding it below is a real step, now with the singular undo text.
    undoStack()->undo();
    EXPECT_EQ(session->profilerTracks().size(), 1);

    AddToProfilerSessionCommand events({ event }, session);
    events.execute();
    EXPECT_EQ(undoStack()->undoText(), "Add Strip to Session");
    // Only events of the class Event count; no session, no command.
    EXPECT_FALSE(AddToProfilerSessionCommand({ snapshot }, session).canExecute());
    EXPECT_FALSE(AddToProfilerSessionCommand({ music }, nullptr).canExecute());
}

TEST_F(ProfilerCommandsTest, TheMasterTrackCannotBeRemovedAndRemoveAllTracksKeepsIt)
{
    AddToProfilerSessionCommand({ music, voices, event }, session).execute();
    ASSERT_EQ(session->profilerTracks().size(), 4);
    // Both ways of removal have to refuse the master bus: the command that takes strips and the
    // general delete command that takes the track object.
    EXPECT_FALSE(RemoveFromProfilerSessionCommand({ mixer()->masterBus() }, session).canExecute());
    EXPECT_FALSE(DeleteCommand(session->trackForStrip(mixer()->masterBus())).canExecute());

    QMenu menu;
    addProfilerSessionEntries(&menu, session);
    EXPECT_EQ(texts(&menu), QStringList({ "Add Tracks...", "Remove All Tracks" }));
    const int steps = undoStack()->count();
    // Triggering the entry runs the command before trigger() returns, so the undo stack can be
    // checked straight away.
    entry(&menu, "Remove All Tracks")->trigger();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Remove All Tracks");
    ASSERT_EQ(session->profilerTracks().size(), 1);
    EXPECT_EQ(session->profilerTracks().first()->mixerStrip(), mixer()->masterBus());
    undoStack()->undo();
    EXPECT_EQ(session->profilerTracks().size(), 4);
    // Only strips count: an event is no strip to remove.
    EXPECT_FALSE(RemoveFromProfilerSessionCommand({ event }, session).canExecute());
    // A mixed selection still runs on the strips in it. The event is passed over, so two tracks go
    // and the event's track stays. Adding differs here, since it accepts the event itself and
    // turns it into its mixer input.
    RemoveFromProfilerSessionCommand two({ music, event, voices }, session);
    EXPECT_EQ(two.text(), "Remove Track");
    ASSERT_TRUE(two.canExecute());
    two.execute();
    EXPECT_EQ(undoStack()->undoText(), "Remove Strips from Session");
    EXPECT_EQ(session->trackForStrip(music), nullptr);
    EXPECT_NE(session->trackForStrip(event->mixerInput()), nullptr);
    undoStack()->undo();
    ASSERT_EQ(session->profilerTracks().size(), 4);
}

TEST_F(ProfilerCommandsTest, AddTracksFromAMixerViewTakesItsStripsAndIsDisabledWithoutViews)
{
    // Built while the mixer has no view, which is what leaves From Mixer View disabled. A second
    // menu is built further down once a view exists, so the test does not depend on this one being
    // refreshed.
    QMenu empty;
    addProfilerSessionEntries(&empty, session);
    QMenu* add = submenu(&empty, "Add Tracks...");
    ASSERT_NE(add, nullptr);
    QList<bool> enabled;
    EXPECT_EQ(texts(add, &enabled), QStringList({ "Recorded Events", "Recorded Buses", "From Mixer View" }));
    EXPECT_EQ(enabled, QList<bool>({ true, true, false }));
    // No recording yet: the recorded entries add nothing and leave no step.
    const int before = undoStack()->count();
    entry(add, "Recorded Events")->trigger();
    entry(add, "Recorded Buses")->trigger();
    EXPECT_EQ(undoStack()->count(), before);
    EXPECT_EQ(session->profilerTracks().size(), 1);

    UiMixerView* view = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(mixer(), QStringLiteral("UiMixerView"));
        // Keeps the pointer beyond the lambda, where the local variable made ends.
        held.append(made);
        view = qobject_cast<UiMixerView*>(made.data());
        ASSERT_NE(view, nullptr);
        view->setName(QStringLiteral("Dialogue"));
        mixer()->addUiMixerView(view);
        // Voices, event, music is deliberately not the order in which the fixture creates them
        // (music, voices, event). The final comparison can thus tell the view's order from
        // creation order.
        view->addAssignedStrip(voices);
        view->addAssignedStrip(event->mixerInput());
        view->addAssignedStrip(music);
    });
    QMenu menu;
    addProfilerSessionEntries(&menu, session);
    QMenu* fromView = submenu(submenu(&menu, "Add Tracks..."), "From Mixer View");
    ASSERT_NE(fromView, nullptr);
    EXPECT_TRUE(fromView->isEnabled());
    EXPECT_EQ(texts(fromView), QStringList({ "Dialogue" }));
    const int steps = undoStack()->count();
    entry(fromView, "Dialogue")->trigger();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Tracks from View");
    QList<MixerStrip*> strips;
    for (ProfilerTrack* track : session->profilerTracks())
        strips << track->mixerStrip();
    // In the view's order.
    EXPECT_EQ(strips, QList<MixerStrip*>({ mixer()->masterBus(), voices, event->mixerInput(), music }));
}

TEST_F(ProfilerCommandsTest, ShowDataGraphsOffersTheGraphsOfEachTrackKind)
{
    MixerVCA* vca = nullptr;
    edit([&] { vca = mixer()->createVca(QStringLiteral("All")); });
    AddToProfilerSessionCommand({ music, event, vca }, session).execute();
    const struct
    {
        MixerStrip* strip;
        QStringList offered;
    } cases[] = {
        { event->mixerInput(),
            { "CPU", "Levels", "Voices (Self)", "Voices (Total)", "Lifespans", "Instances (Self)", "Instances (Total)" } },
        { mixer()->masterBus(), { "CPU", "Memory", "Levels", "File I/O", "Voices (Total)", "Instances (Total)" } },
        { music, { "CPU", "Levels" } },
        { vca, { "CPU", "Levels" } },
    };
    for (const auto& c : cases) {
        ProfilerTrack* track = session->trackForStrip(c.strip);
        ASSERT_NE(track, nullptr);
        QMenu menu;
        addProfilerTrackEntries(&menu, track);
        EXPECT_EQ(texts(&menu), QStringList({ "Show Data Graphs", "-", "Add Tracks...", "Remove All Tracks" }));
        // One state per entry of the submenu. Tracks added by the command start without graphs, so
        // the loop expects false for the event, the bus and the VCA and true for the six entries
        // of the master bus.
        QList<bool> checked;
        EXPECT_EQ(texts(submenu(&menu, "Show Data Graphs"), nullptr, &checked), c.offered) << c.strip->name().toStdString();
        // The master bus track shows its six graphs from the start.
        for (bool shown : checked)
            EXPECT_EQ(shown, c.strip == mixer()->masterBus());
    }
}

TEST_F(ProfilerCommandsTest, ChoosingAGraphShowsItAndChoosingItAgainRemovesIt)
{
    AddToProfilerSessionCommand({ event }, session).execute();
    ProfilerTrack* track = session->trackForStrip(event->mixerInput());
    ASSERT_NE(track, nullptr);
    // The same command object is used throughout the test, so its checked state has to be read
    // from the track each time instead of being kept from construction.
    ToggleProfilerGraphCommand lifespans(track, ProfilerGraph::Lifespans);
    EXPECT_EQ(lifespans.text(), "Lifespans");
    ASSERT_TRUE(lifespans.canExecute());
    EXPECT_FALSE(lifespans.isChecked());
    const int steps = undoStack()->count();
    lifespans.execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Toggle Graph");
    EXPECT_EQ(graphNames(track), QStringList({ "Lifespans" }));
    EXPECT_TRUE(track->uiAutomationTracksVisible());
    QWidget parent;
    // Created after the graph was shown, so the action should come up already checked.
    QAction* action = lifespans.createAction(&parent);
    EXPECT_TRUE(action->isCheckable());
    EXPECT_TRUE(action->isChecked());
    // The second run is an undo step of its own: undoing it brings the graph back and does not
    // touch the step that first showed it.
    lifespans.execute();
    EXPECT_TRUE(track->profilerGraphs().isEmpty());
    undoStack()->undo();
    EXPECT_EQ(graphNames(track), QStringList({ "Lifespans" }));
    // Memory is not among the graphs offered for an event's track, so the command refuses it even
    // though the track exists. A missing track is refused as well.
    EXPECT_FALSE(ToggleProfilerGraphCommand(track, ProfilerGraph::Memory).canExecute());
    EXPECT_FALSE(ToggleProfilerGraphCommand(nullptr, ProfilerGraph::CPU).canExecute());
}

TEST_F(ProfilerCommandsTest, AParameterGraphNeedsTheEventsTrackAndAnInstance)
{
    GameParameter* speed = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(event, QStringLiteral("GameParameter"));
        held.append(made);
        speed = qobject_cast<GameParameter*>(made.data());
        ASSERT_NE(speed, nullptr);
        speed->setName(QStringLiteral("Speed"));
        event->insertParameter(0, speed);
    });
    // Made before the event has a track. The command still has a text for the menu but cannot run,
    // because it looks up the track of the event that owns the parameter.
    ToggleProfilerGraphCommand noTrack(session, speed, 27);
    EXPECT_EQ(noTrack.text(), "Show Graph");
    EXPECT_FALSE(noTrack.canExecute());
    AddToProfilerSessionCommand({ event }, session).execute();
    // The track exists by now, so the instance id of -1 is the one reason left for the refusal.
    EXPECT_FALSE(ToggleProfilerGraphCommand(session, speed, -1).canExecute());
    ToggleProfilerGraphCommand show(session, speed, 27);
    ASSERT_TRUE(show.canExecute());
    show.execute();
    ProfilerTrack* track = session->trackForStrip(event->mixerInput());
    ASSERT_EQ(track->profilerGraphs().size(), 1);
    ProfilerGraph* graph = track->profilerGraphs().first();
    // The command was given a parameter and an instance, not a graph type. The type and the
    // automated property are derived from the parameter.
    EXPECT_EQ(graph->graphType(), ProfilerGraph::ParameterValue);
    EXPECT_EQ(graph->instanceId(), 27);
    EXPECT_EQ(graph->nameOfPropertyBeingAutomated(), "cursorPosition");
    EXPECT_TRUE(graph->displayName().startsWith("AB")) << graph->displayName().toStdString();
    EXPECT_TRUE(show.isChecked());
    // Another instance is another graph.
    EXPECT_FALSE(ToggleProfilerGraphCommand(session, speed, 3).isChecked());
}

TEST_F(ProfilerCommandsTest, ProfilerTracksAndTheirGraphsTakePresetHeights)
{
    AddToProfilerSessionCommand({ music }, session).execute();
    // The count below is taken over tracks and graphs together: 1 master track + 6 graphs + 1
    // music track = 8. The music track adds no graphs, since none has been shown on it.
    ResizeTracksCommand command(session, false);
    // The master bus track and its six graphs, then the new track.
    EXPECT_EQ(command.tracks().size(), 8);
    EXPECT_EQ(command.text(), "Resize Tracks");
    QWidget parent;
    for (QAction* action : command.createAction(&parent)->menu()->actions()) {
        // The preset is picked by its label and not by position, so reordering the menu does not
        // matter but renaming the entry makes the height checks below fail.
        if (action->text() == "Small")
            action->trigger();
    }
    for (ProfilerTrack* track : session->profilerTracks()) {
        EXPECT_EQ(track->uiTrackHeight(), 65);
        for (ProfilerGraph* graph : track->profilerGraphs())
            EXPECT_EQ(graph->uiTrackHeight(), 65);
    }
}

TEST_F(ProfilerCommandsTest, ScreenshotOfTheProfilerTrackMenu)
{
    Event* line = newEvent(QStringLiteral("Dialogue Line"));
    AddToProfilerSessionCommand({ music, line }, session).execute();
    QWidget window;
    window.resize(480, 320);
    QMenu menu(&window);
    addProfilerTrackEntries(&menu, session->trackForStrip(line->mixerInput()));
    QMenu* graphs = submenu(&menu, "Show Data Graphs");
    QMenu* add = submenu(&menu, "Add Tracks...");
    ASSERT_TRUE(graphs && add);
    // The menus are never popped up, so adjustSize() has to give them their size before grab()
    // renders them. save() picks the format from the file suffix and does not create folders, so
    // the screenshot folder must exist beforehand.
    const auto shot = [](QMenu* shown, const QString& name) {
        shown->adjustSize();
        const QPixmap pixmap = shown->grab();
        EXPECT_FALSE(pixmap.isNull());
        EXPECT_TRUE(pixmap.save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + "/" + name));
    };
    shot(&menu, QStringLiteral("profiler_track_menu.png"));
    shot(graphs, QStringLiteral("profiler_track_show_data_graphs.png"));
    shot(add, QStringLiteral("profiler_track_add_tracks.png"));
}
