/*
 * Checks how track heights move between presets, through a submenu that sets one preset and
 * through commands that go one preset up or down. The submenu acts on the event's "selectables" or
 * on its tracks in general, depending on the flag given to the command, and leaves one undo step.
 * The up and down commands take their tracks as an argument, fall back to the event's tracks when
 * given none, and leave no undo step.
 */
#include "CommandsTestSupport.h"

#include "Commands/TrackHeightCommands.h"
#include "MenuEntries.h"
#include "Model/AutomationTrack.h"
#include "Model/EventMixer.h"

class TrackHeightCommandsTest : public CommandsTest
{
protected:
    static QStringList entryTexts(QMenu* menu, QList<bool>* checked = nullptr)
    {
        return menuEntryTexts(menu, nullptr, checked);
    }
    // Adds to the relationship and does not clear it, so a test that wants a different selection
    // must first remove the earlier tracks.
    void select(Event* event, const QList<ManagedObject*>& tracks)
    {
        edit([&] {
            for (ManagedObject* track : tracks)
                event->addRelationshipDestination("selectables", track);
        });
    }
};

TEST(TrackResizePresetTest, StepsMoveToTheNeighbouringPreset)
{
    // The heights fit the presets 28, 65, 100, 200 and 300. The cases agree with taking the first
    // preset not below the height, stepping from there and stopping at the ends: 150 starts at
    // 200, so up gives 300 and down gives 100; 400 lies past the last one, so down gives 300.
    const struct
    {
        int height;
        int step;
        int expected;
    } cases[] = {
        { 100, 1, 200 },
        { 100, -1, 65 },
        { 28, -1, 28 },
        { 300, 1, 300 },
        { 150, 1, 300 },
        { 150, -1, 100 },
        { 20, 1, 65 },
        { 20, -1, 28 },
        { 400, 1, 300 },
        { 400, -1, 300 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackResizePreset::step(c.height, c.step), c.expected) << c.height << " by " << c.step;
}

TEST_F(TrackHeightCommandsTest, PresetMenuChecksOnlyACommonHeightAndSetsAllInOneStep)
{
    Event* event = newEvent(QStringLiteral("Steps"));
    GroupTrack* first = event->groupTracks().first();
    GroupTrack* second = nullptr;
    edit([&] {
        second = event->addGroupTrack(QString());
        first->setUiTrackHeight(28);
        second->setUiTrackHeight(100);
    });
    select(event, { first, second });
    QWidget parent;
    ResizeTracksCommand command(event, true);
    EXPECT_EQ(command.text(), "Resize Tracks");
    ASSERT_TRUE(command.canExecute());
    QList<bool> checked;
    QAction* submenu = command.createAction(&parent);
    EXPECT_EQ(submenu->menu()->title(), "Resize Tracks");
    EXPECT_EQ(entryTexts(submenu->menu(), &checked), QStringList({ "Smallest", "Small", "Medium", "Large", "Largest" }));
    // 28 and 100 are both presets, but the tracks differ, so neither is checked.
    EXPECT_EQ(checked, QList<bool>({ false, false, false, false, false }));

    edit([&] {
        first->setUiTrackHeight(65);
        second->setUiTrackHeight(65);
    });
    // The list is reused, so it is emptied to hold the marks of the new menu alone.
    checked.clear();
    entryTexts(command.createAction(&parent)->menu(), &checked);
    EXPECT_EQ(checked, QList<bool>({ false, true, false, false, false }));

    const int steps = undoStack()->count();
    // Index 3 is "Large", which sets 200. Both tracks change within one step.
    command.createAction(&parent)->menu()->actions().at(3)->trigger();
    EXPECT_EQ(first->uiTrackHeight(), 200);
    EXPECT_EQ(second->uiTrackHeight(), 200);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Resize Tracks");

    ResizeTracksCommand one(event, true);
    // The command was made while two tracks were selected; its text turns singular because the
    // selection is read when asked, not when constructed.
    edit([&] { event->removeRelationshipDestination("selectables", second); });
    EXPECT_EQ(one.text(), "Resize Track");
    // Nothing selected: nothing to resize.
    edit([&] { event->removeRelationshipDestination("selectables", first); });
    EXPECT_FALSE(one.canExecute());
    // A selection that holds an object other than a track (the event's master bus) cannot run.
    ASSERT_NE(event->mixer(), nullptr);
    select(event, { first, event->mixer()->masterBus() });
    ASSERT_EQ(event->relationshipDestinations("selectables").size(), 2);
    EXPECT_FALSE(one.canExecute());
}

TEST_F(TrackHeightCommandsTest, AllTracksLeaveTheMasterTrackButNotItsLanes)
{
    Event* event = newEvent(QStringLiteral("All"));
    GroupTrack* group = event->groupTracks().first();
    MasterTrack* master = event->masterTrack();
    AutomationTrack* lane = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(event, QStringLiteral("AutomationTrack"), [&](ManagedObject* track) {
            track->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
            track->addRelationshipDestination("audioTrack", master);
            track->addRelationshipDestination("objectBeingAutomated", master->bus());
        });
        held.append(made);
        lane = qobject_cast<AutomationTrack*>(made.data());
        // Starts the master far from "Largest", so that an unwanted resize would show as 300.
        master->setUiTrackHeight(28);
    });
    ResizeTracksCommand command(event, false);
    ASSERT_NE(lane, nullptr);
    const QList<ManagedObject*> listed = command.tracks();
    // The group comes first and the master's lane last, although the master itself is left out.
    EXPECT_EQ(listed.first(), group);
    EXPECT_EQ(listed.last(), lane);
    EXPECT_FALSE(listed.contains(master));
    QWidget parent;
    QMenu* menu = command.createAction(&parent)->menu();
    for (QAction* action : menu->actions()) {
        if (action->text() == "Largest")
            action->trigger();
    }
    EXPECT_EQ(group->uiTrackHeight(), 300);
    EXPECT_EQ(lane->uiTrackHeight(), 300);
    EXPECT_EQ(master->uiTrackHeight(), 28);
}

TEST_F(TrackHeightCommandsTest, StepsChangeSelectedTracksElseAllAtOnceWithoutUndo)
{
    Event* event = newEvent(QStringLiteral("Step"));
    GroupTrack* group = event->groupTracks().first();
    MasterTrack* master = event->masterTrack();
    edit([&] {
        group->setUiTrackHeight(100);
        master->setUiTrackHeight(150);
    });
    EXPECT_FALSE(ChangeTrackHeightCommand({}, nullptr, true).canExecute());
    const int steps = undoStack()->count();
    // The timeline is no track, yet it does not block the command as a foreign object blocks the
    // resize submenu; the group goes from 100 to 200.
    ChangeTrackHeightCommand up({ group, event->timeline() }, event, true);
    EXPECT_EQ(up.text(), "Increase Track Height");
    ASSERT_TRUE(up.canExecute());
    up.execute();
    EXPECT_EQ(group->uiTrackHeight(), 200);
    EXPECT_EQ(master->uiTrackHeight(), 150);

    // With no tracks given the event's own are used, this time with the master: 200 and 150 both
    // drop to 100.
    ChangeTrackHeightCommand down({}, event, false);
    EXPECT_EQ(down.text(), "Decrease Track Height");
    down.execute();
    EXPECT_EQ(group->uiTrackHeight(), 100);
    EXPECT_EQ(master->uiTrackHeight(), 100);
    EXPECT_EQ(undoStack()->count(), steps);
}
