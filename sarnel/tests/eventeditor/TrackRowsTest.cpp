// The rows of the track area and of the heads column: a snapshot's tracks with their own lanes
// and heads, every row an audio track over its automation tracks, the head block's squared
// corners where automation heads join it, the fading of rows whose strip is faded out, and Shift
// range selection through shown automation heads.
#include "EventEditorTestSupport.h"

#include "Controls/FadingGraphicsItem.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "EventEditor/AudioAutomationPairGraphicsWidget.h"
#include "EventEditor/AudioAutomationTrackHeadPairGraphicsWidget.h"
#include "EventEditor/AudioTrackHeadGraphicsWidget.h"
#include "EventEditor/AudioTrackHeadLabel.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/BusTrackHeadGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AutomationTrack.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerGroup.h"
#include "Model/MixerReturn.h"
#include "Model/MixerStrip.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotTrack.h"

#include <QClipboard>
#include <QMenu>
#include <QTimer>
#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QScrollBar>
#include <QUndoStack>

#include <functional>

namespace zevo_test_paths {
// The folder that receives the screenshot saved by the compact head test, which reads this text as
// UTF-8.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Adds to the shared editor fixture what the row tests need: the heads column, a ready snapshot,
// mouse clicks on heads and pixels read back from them. Clicks and pixels go through the heads
// view's viewport, so hit testing and the view's own mapping take part as they do for a user.
// These helpers read the current editor, so openEditor has to run before them;
// openSnapshotOfTwoBuses does that itself.
class TrackRowsTest : public EventEditorTest
{
protected:
    // Looked up on each call, so it belongs to the editor open at that moment. Pointers to heads
    // taken from an earlier editor must not be mixed with it.
    TrackHeadsGraphicsWidget* column() const { return editor->trackHeadsView()->column(); }

    // A snapshot of the project mixer with a track for each of two new group buses, shown in
    // the editor in place of the event.
    Snapshot* openSnapshotOfTwoBuses()
    {
        // Both start as null so that the check below can tell a bus that was not created from one
        // that was.
        MixerGroup* first = nullptr;
        MixerGroup* second = nullptr;
        // The lambda fills the two pointers by reference; they are read as soon as the edit
        // returns.
        edit([&] {
            first = mixer()->createGroupBus(QStringLiteral("Ambience"));
            second = mixer()->createGroupBus(QStringLiteral("Weapons"));
        });
        Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
        // Null tells the caller that the setup failed. The tests that call this assert on the
        // result before they touch any row.
        if (!snapshot || !first || !second)
            return nullptr;
        // The order of the two calls matters: the tests expect Ambience at index 0, Weapons at
        // index 1 and the snapshot's master after them.
        edit([&] {
            snapshot->addStrip(first, false);
            snapshot->addStrip(second, false);
        });
        // The swap has to come before openEditor, which then shows the snapshot. From here on the
        // fixture's event is the snapshot, so a test that uses this helper finds the snapshot's
        // tracks through it.
        event = snapshot;
        openEditor(QSize(900, 600));
        return snapshot;
    }

    // Clicks the middle of the item, which suits buttons and plain heads. A test that needs a
    // certain spot, such as the name block, calls clickAt with a point of its own.
    void clickOn(QGraphicsWidget* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        clickAt(item, item->rect().center(), modifiers);
    }

    // Takes a point in the item's own coordinates, maps it to the scene and then to a viewport
    // pixel. The view is not scrolled first, so the point has to be in sight, and the item has to
    // belong to the heads view, since an item of the track area would be mapped through the wrong
    // view.
    void clickAt(QGraphicsItem* item, const QPointF& local, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        TrackHeadsGraphicsView* heads = editor->trackHeadsView();
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, modifiers, heads->mapFromScene(item->mapToScene(local)));
    }

    // The heads view's pixel at a point of the item.
    QColor headsPixel(QGraphicsItem* item, const QPointF& local) const
    {
        TrackHeadsGraphicsView* heads = editor->trackHeadsView();
        // The grab renders the viewport anew, so a repaint still pending cannot leave an old
        // colour in the image. It holds only what the viewport shows: for a point outside it,
        // pixelColor gives an invalid colour, which fails any comparison with a real one.
        const QImage shot = heads->viewport()->grab().toImage();
        return shot.pixelColor(heads->mapFromScene(item->mapToScene(local)));
    }
};

// Two strips and the snapshot's master give three rows. Rows, tracks and heads are matched by
// index throughout, which is why each list's size is asserted before it is indexed.
TEST_F(TrackRowsTest, ASnapshotShowsItsStripTracksThenItsMasterTrackWithLanesThatTakeNoDrops)
{
    Snapshot* snapshot = openSnapshotOfTwoBuses();
    ASSERT_NE(snapshot, nullptr);
    const QList<AudioAutomationPairGraphicsWidget*> rows = audioView()->audioContainer()->pairRows();
    ASSERT_EQ(rows.size(), 3);
    const QList<AudioTrack*> tracks = snapshot->audioTracks();
    ASSERT_EQ(tracks.size(), 3);
    // Stops before index 2: the master row has a lane widget of another type and is checked on its
    // own below.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows.at(i)->audioTrack(), tracks.at(i));
        EXPECT_NE(qobject_cast<SnapshotTrackGraphicsWidget*>(rows.at(i)->trackWidget()), nullptr) << i;
    }
    EXPECT_EQ(rows.at(2)->audioTrack(), snapshot->snapshotMasterTrack());
    EXPECT_NE(qobject_cast<SnapshotMasterTrackGraphicsWidget*>(rows.at(2)->trackWidget()), nullptr);
    for (AudioAutomationPairGraphicsWidget* row : rows) {
        EXPECT_FALSE(row->trackWidget()->acceptDrops()) << "only group and master lanes take drops";
        EXPECT_EQ(row->trackWidget()->backgroundColor(), styleColor("EventEditor.MultiTrack.MasterTrack.Background"));
    }

    // The heads stand beside their rows, each an audio head in the audio heads' colours.
    const QList<AudioAutomationTrackHeadPairGraphicsWidget*> heads = column()->headPairs();
    ASSERT_EQ(heads.size(), 3);
    // Each position is measured from the top of its own container, so the comparison holds
    // wherever the two containers lie in their scenes.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(heads.at(i)->audioTrack(), tracks.at(i));
        EXPECT_DOUBLE_EQ(heads.at(i)->scenePos().y() - column()->scenePos().y(),
            rows.at(i)->scenePos().y() - audioView()->audioContainer()->scenePos().y());
    }
    EXPECT_EQ(heads.at(0)->trackHead()->labelText(), QStringLiteral("Ambience"));
    EXPECT_EQ(heads.at(2)->trackHead()->labelText(), QStringLiteral("Master")) << "the snapshot's own track";
    AudioTrackHeadGraphicsWidget* head = heads.at(0)->trackHead();
    // Samples halfway across and two pixels above the bottom edge. The spot has to show bare
    // background: a label or a control drawn there would give another colour and fail the check.
    const QColor fill = headsPixel(head, QPointF(head->size().width() / 2, head->size().height() - 2));
    EXPECT_EQ(fill, styleColor("EventEditor.MultiTrack.TrackHead.Background"));

    // A click on a strip's name block highlights its lane and its head alike.
    clickAt(head, QPointF(14, 8));
    // The click lands on the head alone, so the lane can only learn of it through the selection
    // model. The second row is checked as well, to show that the highlight stays with the selected
    // track.
    EXPECT_EQ(selection()->current(), tracks.at(0));
    EXPECT_TRUE(rows.at(0)->trackWidget()->isHighlighted());
    EXPECT_TRUE(head->isHighlighted());
    EXPECT_FALSE(rows.at(1)->trackWidget()->isHighlighted());
}

// Birds is created inside Ambience, and only Birds is added to the snapshot, so the "Ambience/" in
// its head has to come from the strip's parent group and not from another track. Reverb has no
// parent group and shows its bare name.
TEST_F(TrackRowsTest, ASnapshotTracksHeadNamesItsStripByItsGroupsAndTellsItsKind)
{
    MixerGroup* ambience = nullptr;
    MixerGroup* birds = nullptr;
    MixerReturn* reverb = nullptr;
    edit([&] {
        ambience = mixer()->createGroupBus(QStringLiteral("Ambience"));
        birds = mixer()->createGroupBus(QStringLiteral("Birds"), ambience);
        reverb = mixer()->createReturnBus(QStringLiteral("Reverb"));
    });
    Snapshot* snapshot = newSnapshot(QStringLiteral("Dawn"));
    ASSERT_TRUE(snapshot && ambience && birds && reverb);
    edit([&] {
        snapshot->addStrip(birds, false);
        snapshot->addStrip(reverb, false);
    });
    event = snapshot;
    openEditor(QSize(900, 600));
    // Finds a head by its strip and not by its index, so the test does not depend on the order of
    // the tracks. A track of another type casts to null and is passed over; a strip without a head
    // gives null, which the assertion below catches.
    const auto headOf = [&](MixerStrip* strip) -> AudioTrackHeadGraphicsWidget* {
        for (AudioAutomationTrackHeadPairGraphicsWidget* pair : column()->headPairs()) {
            auto* track = qobject_cast<SnapshotTrack*>(pair->audioTrack());
            if (track && track->mixerStrip() == strip)
                return pair->trackHead();
        }
        return nullptr;
    };
    AudioTrackHeadGraphicsWidget* birdsHead = headOf(birds);
    AudioTrackHeadGraphicsWidget* reverbHead = headOf(reverb);
    ASSERT_TRUE(birdsHead && reverbHead);
    EXPECT_EQ(birdsHead->labelText(), QStringLiteral("Ambience/Birds"));
    EXPECT_EQ(birdsHead->kindText(), QStringLiteral("Group"));
    EXPECT_EQ(reverbHead->labelText(), QStringLiteral("Reverb"));
    EXPECT_EQ(reverbHead->kindText(), QStringLiteral("Return"));
    // Renames the parent, not the strip that the head shows. The open head has to pick this up
    // without the editor being opened again.
    edit([&] { ambience->setName(QStringLiteral("Nature")); });
    EXPECT_EQ(birdsHead->labelText(), QStringLiteral("Nature/Birds")) << "the path follows the group's name";
}

// The counterpart of the snapshot test above: the same head properties, read from an event's
// tracks, give the bare name and an empty kind text.
TEST_F(TrackRowsTest, AnEventsGroupAndMasterHeadsTellNoKind)
{
    openEditor();
    TrackHeadGraphicsWidget* groupHead = column()->head(group(0));
    TrackHeadGraphicsWidget* masterHead = column()->head(event->masterTrack());
    ASSERT_TRUE(groupHead && masterHead);
    EXPECT_EQ(groupHead->labelText(), group(0)->name());
    EXPECT_TRUE(groupHead->kindText().isEmpty()) << "an event's group bus is not the project's";
    EXPECT_EQ(masterHead->labelText(), QStringLiteral("Master"));
    EXPECT_TRUE(masterHead->kindText().isEmpty());
}

TEST_F(TrackRowsTest, SoloingAStripFadesTheOtherStripsRowsAndHeadsAndUnsoloingClearsThem)
{
    Snapshot* snapshot = openSnapshotOfTwoBuses();
    ASSERT_NE(snapshot, nullptr);
    const QList<AudioAutomationPairGraphicsWidget*> rows = audioView()->audioContainer()->pairRows();
    const QList<AudioAutomationTrackHeadPairGraphicsWidget*> heads = column()->headPairs();
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(heads.size(), 3);
    // An overlay's value runs from 0.0 for clear to 1.0 for fully faded. Starting from exactly 0.0
    // shows that the values waited for below come from the solo click and were not there before
    // it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.at(i)->fadingItem()->currentValue(), 0.0) << i;
        EXPECT_EQ(rows.at(i)->fadingItem()->rect(), rows.at(i)->boundingRect()) << "covers the row";
        EXPECT_GT(rows.at(i)->fadingItem()->zValue(), heads.at(i)->fadingItem()->zValue());
    }
    auto* head = qobject_cast<BusTrackHeadGraphicsWidget*>(heads.at(0)->trackHead());
    ASSERT_NE(head, nullptr);
    SimpleButtonGraphicsWidget* solo = head->button(QStringLiteral("solo"), true);
    ASSERT_NE(solo, nullptr);
    // A hidden button gets no mouse events, and the click would go to whatever lies under it, so a
    // missing button is told apart here from a solo that does not work.
    ASSERT_TRUE(solo->isVisible());
    clickOn(solo);
    // The strip's state is checked before the overlays, so that a click that missed the button is
    // not reported as a fade that did not run.
    ASSERT_TRUE(mixerStripOf(rows.at(0)->audioTrack())->isSoloed());
    // The cast is unchecked, so only fading overlays may be passed in.
    const auto faded = [](QGraphicsItem* overlay) { return static_cast<FadingGraphicsItem*>(overlay)->currentValue(); };
    // The fade takes time, so both values are polled while events are processed, until they reach
    // exactly 1.0 or the wait runs out. The row and the head have to be faded at the same moment
    // for the wait to end.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return faded(rows.at(1)->fadingItem()) == 1.0 && faded(heads.at(1)->fadingItem()) == 1.0;
    })) << "the other strip's row and head fade out";
    // Read only after the other strip has faded out completely: had the soloed strip begun to fade
    // with it, its value would have left 0.0 by now.
    EXPECT_EQ(faded(rows.at(0)->fadingItem()), 0.0) << "the soloed strip stays clear";
    EXPECT_EQ(faded(heads.at(0)->fadingItem()), 0.0);

    clickOn(solo);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return faded(rows.at(1)->fadingItem()) == 0.0 && faded(heads.at(1)->fadingItem()) == 0.0;
    })) << "unsoloing fades them back in";
}

// The head and the automation heads under it form one block. Its top left corner belongs to the
// first head, its bottom left corner to the last shown one, and the corners where two heads meet
// are square. Each change of the list or of its visibility below has to move the bottom corner to
// the new last head.
TEST_F(TrackRowsTest, TheHeadBlockIsRoundedOnlyAtItsOuterLeftCornersAsAutomationHeadsComeAndGo)
{
    AutomationTrack* volume = automate(group(0), QStringLiteral("volume"), 65, false);
    AutomationTrack* pitch = automate(group(0), QStringLiteral("pitch"), 65, false);
    edit([&] {
        event->addGroupTrack(QStringLiteral("Plain"));
        group(0)->setUiAutomationTracksVisible(true);
    });
    openEditor(QSize(900, 600));
    AudioAutomationTrackHeadPairGraphicsWidget* pair = column()->headPairForTrack(group(0));
    AudioAutomationTrackHeadPairGraphicsWidget* plain = column()->headPairForTrack(group(1));
    ASSERT_TRUE(pair && plain);
    AutomationTrackHeadContainerGraphicsWidget* automation = pair->automationHeadContainer();
    ASSERT_EQ(automation->headCount(), 2);
    TrackHeadGraphicsWidget* head = pair->trackHead();
    // The block is the track head, then volume, then pitch. So the head is round only at the top,
    // volume at neither corner and pitch only at the bottom.
    EXPECT_FALSE(head->roundBottomLeftCorner());
    EXPECT_TRUE(head->roundTopLeftCorner());
    EXPECT_FALSE(automation->headAt(0)->roundTopLeftCorner());
    EXPECT_FALSE(automation->headAt(0)->roundBottomLeftCorner());
    EXPECT_FALSE(automation->headAt(1)->roundTopLeftCorner());
    EXPECT_TRUE(automation->headAt(1)->roundBottomLeftCorner());
    EXPECT_TRUE(plain->trackHead()->roundBottomLeftCorner()) << "no automation heads, the corner stays round";

    // Drawn: the colour strip fills a squared corner up to its last pixel and leaves a rounded
    // one empty.
    const auto cornerFilled = [&](TrackHeadGraphicsWidget* shown, bool bottom) {
        // The view rounds a mapped point to the nearest pixel. In a head 65 px high that starts on
        // a whole pixel, 65 - 0.8 = 64.2 gives row 64, the last one, while 0.2 gives row 0. A
        // plain 65 would already fall below the head.
        const double y = bottom ? shown->size().height() - 0.8 : 0.2;
        // Compares the corner with the middle of the same colour strip, two pixels in, so the
        // check works for any track colour.
        return headsPixel(shown, QPointF(0.2, y)) == headsPixel(shown, QPointF(2.2, shown->size().height() / 2));
    };
    EXPECT_TRUE(cornerFilled(head, true));
    EXPECT_FALSE(cornerFilled(head, false));
    EXPECT_TRUE(cornerFilled(automation->headAt(0), false));
    EXPECT_FALSE(cornerFilled(automation->headAt(1), true));
    EXPECT_FALSE(cornerFilled(plain->trackHead(), true));

    // The last automation head keeps the rounded corner as the list changes.
    edit([&] { group(0)->setAutomationTracks({ pitch, volume }); });
    // The order was volume, pitch and is now pitch, volume. The rounded corner has to pass from
    // pitch to volume although the number of heads is the same.
    EXPECT_EQ(automation->headAt(1)->track(), volume);
    EXPECT_TRUE(automation->headAt(1)->roundBottomLeftCorner());
    EXPECT_FALSE(automation->headAt(0)->roundBottomLeftCorner());
    edit([&] { volume->deleteObject(); });
    // With volume gone, pitch is both the first and the last automation head: it stands at index 0
    // and has to take over the rounded corner.
    ASSERT_EQ(automation->headCount(), 1);
    EXPECT_TRUE(automation->headAt(0)->roundBottomLeftCorner());
    edit([&] { pitch->deleteObject(); });
    EXPECT_TRUE(head->roundBottomLeftCorner()) << "the last automation head gone, the block is the head alone";

    // Hidden automation heads round the head again.
    AutomationTrack* again = automate(group(0), QStringLiteral("volume"), 65, false);
    // The group's automation was switched to visible before the editor opened and has not been
    // hidden since, so a new automation track shows its head at once and squares the track head's
    // corner again.
    ASSERT_EQ(automation->headCount(), 1);
    EXPECT_EQ(automation->headAt(0)->track(), again);
    EXPECT_FALSE(head->roundBottomLeftCorner());
    // Hides the heads on the pair itself and not through the group's stored setting, which the
    // reveal button test covers. The automation track still exists, so the corner has to follow
    // what is shown, not what the group holds.
    pair->setAutomationTracksVisible(false);
    EXPECT_TRUE(head->roundBottomLeftCorner());
    pair->setAutomationTracksVisible(true);
    EXPECT_FALSE(head->roundBottomLeftCorner());
}

TEST_F(TrackRowsTest, ShiftClickSelectsEveryShownHeadBetweenTheAnchorAndTheClickedOne)
{
    AutomationTrack* volume = automate(group(0), QStringLiteral("volume"), 65, false);
    AutomationTrack* pitch = automate(group(0), QStringLiteral("pitch"), 65, false);
    edit([&] {
        event->addGroupTrack(QStringLiteral("Second"));
        group(0)->setUiAutomationTracksVisible(true);
    });
    // Clicks do not scroll the view, so the window has to be tall enough to show the head of
    // group(1), which stands below two automation heads of 65 px each.
    openEditor(QSize(900, 700));
    clickOn(column()->head(group(0)));
    clickOn(column()->head(group(1)), Qt::ShiftModifier);
    // The order is that of the heads from top to bottom: the anchor set by the plain click, its
    // two automation tracks, then the head clicked with Shift. That last head, not the anchor,
    // becomes the current object.
    const QList<ManagedObject*> expected{ group(0), volume, pitch, group(1) };
    EXPECT_EQ(selection()->selection(), expected) << "automation tracks of the track between included";
    EXPECT_EQ(selection()->current(), group(1));

    // The lanes of a row stand under its lane, one pixel apart, level with their heads.
    AudioAutomationPairGraphicsWidget* row = audioView()->audioContainer()->pairForTrack(group(0));
    ASSERT_NE(row, nullptr);
    AutomationTrackContainerGraphicsWidget* lanes = row->automationContainer();
    ASSERT_EQ(lanes->lanes().size(), 2);
    // The container's position is relative to its row, so the first automation lane begins one
    // pixel below the track's lane.
    EXPECT_DOUBLE_EQ(lanes->pos().y(), row->trackWidget()->size().height() + 1);
    TrackHeadGraphicsWidget* pitchHead = column()->head(pitch);
    ASSERT_NE(pitchHead, nullptr);
    EXPECT_DOUBLE_EQ(lanes->widgetForAutomationTrack(pitch)->scenePos().y() - audioView()->audioContainer()->scenePos().y(),
        pitchHead->scenePos().y() - column()->scenePos().y());
}

// The button changes the group's stored visibility, and both the lanes in the track area and the
// heads in the column follow it. The test compares their visibility and heights together after a
// click, an undo and further clicks, so that one side cannot change without the other.
TEST_F(TrackRowsTest, TheRevealButtonShowsAndHidesATracksLanesAndHeadsAsOneUndoableStep)
{
    AutomationTrack* volume = automate(group(0), QStringLiteral("volume"), 65, false);
    automate(group(0), QStringLiteral("pitch"), 65, false);
    edit([&] { event->addGroupTrack(QStringLiteral("Plain")); });
    openEditor(QSize(900, 700));
    AudioAutomationTrackHeadPairGraphicsWidget* pair = column()->headPairForTrack(group(0));
    AudioAutomationPairGraphicsWidget* row = audioView()->audioContainer()->pairForTrack(group(0));
    ASSERT_TRUE(pair && row);
    auto* head = qobject_cast<AudioTrackHeadGraphicsWidget*>(pair->trackHead());
    ASSERT_TRUE(head && head->label());
    ButtonControl* reveal = head->label()->revealButton();
    EXPECT_TRUE(reveal->isVisible()) << "the track has automation tracks";
    auto* plainHead = qobject_cast<AudioTrackHeadGraphicsWidget*>(column()->headPairForTrack(group(1))->trackHead());
    EXPECT_FALSE(plainHead->label()->revealButton()->isVisible()) << "nothing to reveal";

    // Hidden at first: the row and the head block are as tall as the track alone.
    const int trackHeight = group(0)->uiTrackHeight();
    // Gathers the visibility and the height of both sides into one value, so a single comparison
    // covers the row and its head block. Heights are rounded because layout sizes are floating
    // point while the expected ones are whole pixels.
    const auto shownState = [&] {
        return std::make_tuple(row->automationContainer()->isVisible(), pair->automationHeadContainer()->isVisible(),
            qRound(row->size().height()), qRound(pair->size().height()));
    };
    EXPECT_EQ(shownState(), std::make_tuple(false, false, trackHeight, trackHeight));
    EXPECT_TRUE(head->roundBottomLeftCorner());

    // A click on the button reveals both, and the rows below move down in step.
    const int steps = undoStack()->count();
    // The step count was taken just before this click, so the steps of the setup do not matter.
    // The click goes to the button inside the control, not to the control around it.
    clickOn(reveal->button());
    EXPECT_TRUE(group(0)->uiAutomationTracksVisible());
    EXPECT_EQ(undoStack()->count(), steps + 1) << "one undo step";
    // Layout changes can wait in the event queue. Running it here applies them before any size or
    // position is read.
    QApplication::processEvents();
    // One pixel separates the track from the first lane and the first lane from the second. A
    // track of 100 px would give 100 + 1 + 65 + 1 + 65 = 232.
    const int revealed = trackHeight + 1 + 65 + 1 + 65;
    EXPECT_EQ(shownState(), std::make_tuple(true, true, revealed, revealed));
    EXPECT_FALSE(head->roundBottomLeftCorner());
    TrackHeadGraphicsWidget* volumeHead = pair->automationHeadContainer()->headAt(0);
    ASSERT_EQ(volumeHead->track(), volume);
    EXPECT_TRUE(volumeHead->isVisible());
    // Measures how far an item lies below the top of its own container, which makes the track area
    // and the heads column comparable.
    const auto below = [](QGraphicsItem* item, QGraphicsItem* top) {
        return qRound(item->scenePos().y() - top->scenePos().y());
    };
    EXPECT_EQ(below(row->automationContainer()->widgetForAutomationTrack(volume), audioView()->containerWidget()),
        below(volumeHead, column()));
    // Index 1 is the row directly under group(0)'s. It has to be pushed down by the revealed lanes
    // exactly as far as its head is.
    QGraphicsWidget* plainRow = audioView()->audioContainer()->pairRows().at(1);
    EXPECT_EQ(below(plainRow, audioView()->containerWidget()), below(column()->headPairForTrack(group(1)), column()));

    // Undo hides them again; a second click hides them too.
    undoStack()->undo();
    // The undo changes only the stored setting; the widgets have to follow it back to the starting
    // state without a click on the button.
    QApplication::processEvents();
    EXPECT_FALSE(group(0)->uiAutomationTracksVisible());
    EXPECT_EQ(shownState(), std::make_tuple(false, false, trackHeight, trackHeight));
    clickOn(reveal->button());
    QApplication::processEvents();
    EXPECT_EQ(shownState(), std::make_tuple(true, true, revealed, revealed));
    clickOn(reveal->button());
    QApplication::processEvents();
    EXPECT_EQ(shownState(), std::make_tuple(false, false, trackHeight, trackHeight));
}

TEST_F(TrackRowsTest, TheNameBlockPlacesTheRevealButtonBesideTheNameInShortHeadsAndUnderItInTallOnes)
{
    automate(group(0), QStringLiteral("volume"), 65, false);
    openEditor(QSize(900, 700));
    auto* head = qobject_cast<AudioTrackHeadGraphicsWidget*>(column()->headPairForTrack(group(0))->trackHead());
    ASSERT_TRUE(head && head->label());
    AudioTrackHeadLabel* label = head->label();
    // The 28 px head hides the kind and puts the button beside the name; the three taller ones
    // show the kind and put the button underneath. The change lies somewhere between 28 and 65 px,
    // and the test does not fix the exact height.
    const struct {
        int height;
        bool kindShown;
        bool buttonBeside;
    } cases[] = { { 28, false, true }, { 65, true, false }, { 100, true, false }, { 200, true, false } };
    for (const auto& c : cases) {
        edit([&] { group(0)->setPropertyValue("uiTrackHeight", c.height); });
        QApplication::processEvents();
        // The name and the button are mapped into the head's coordinates, as their own rectangles
        // each start from their own origin and could not be compared directly.
        const QRectF name = label->nameLabel()->mapRectToItem(head, label->nameLabel()->rect());
        const QRectF button = label->revealButton()->mapRectToItem(head, label->revealButton()->rect());
        EXPECT_EQ(label->kindLabel()->isVisible(), c.kindShown) << c.height;
        EXPECT_TRUE(head->rect().contains(button)) << c.height;
        if (c.buttonBeside) {
            EXPECT_GE(button.left(), name.right()) << c.height;
            EXPECT_NEAR(button.center().y(), name.center().y(), 2.0) << c.height;
        } else {
            EXPECT_GE(button.top(), name.bottom()) << c.height;
            // For a head of 100 px the button's bottom edge is expected at 100 - 4 - 3 = 93, and
            // anything from 91.5 to 94.5 passes.
            EXPECT_NEAR(button.bottom(), head->size().height() - 4 - 3, 1.5) << "at the bottom, " << c.height;
            EXPECT_NEAR(button.left(), name.left(), 0.5) << "aligned left, " << c.height;
        }
    }
}

TEST_F(TrackRowsTest, BlackShowsThreePixelsBetweenRowsAndUnderTheLastWithHeadsLevelWithTheirRows)
{
    edit([&] { event->addGroupTrack(QStringLiteral("Second")); });
    openEditor(QSize(900, 700));
    const QList<AudioAutomationPairGraphicsWidget*> rows = audioView()->audioContainer()->pairRows();
    const QList<AudioAutomationTrackHeadPairGraphicsWidget*> heads = column()->headPairs();
    ASSERT_EQ(rows.size(), heads.size());
    ASSERT_GE(rows.size(), 3);
    QWidget* port = audioView()->viewport();
    const QImage area = port->grab().toImage();
    // This local image hides the fixture's column() method for the rest of the test, which is why
    // the loop below has to write this->column().
    const QImage column = editor->trackHeadsView()->viewport()->grab().toImage();
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF row = rows.at(i)->geometry();
        const QRectF head = heads.at(i)->geometry();
        EXPECT_DOUBLE_EQ(row.top(), head.top()) << i;
        EXPECT_DOUBLE_EQ(row.height(), head.height()) << i;
        const double gapTop = row.bottom();
        // The last row has no row after it, so its gap is measured to the bottom of the container.
        // A container that ended right at its last row would give 0 and fail.
        const double next = i + 1 < rows.size() ? rows.at(i + 1)->geometry().top()
                                                : audioView()->audioContainer()->size().height();
        EXPECT_DOUBLE_EQ(next - gapTop, 3.0) << i;
        // The gap's middle line is black in both views.
        const QPointF gap(0, gapTop + 1.5);
        // Both points lie 40 px in from the left at the same height, and each is mapped through
        // its own view. The images were grabbed before the loop, so all the rows have to fit in
        // the window: a point outside an image would not read as black.
        const QPoint inArea = audioView()->mapFromScene(audioView()->audioContainer()->mapToScene(gap + QPointF(40, 0)));
        const QPoint inColumn = editor->trackHeadsView()->mapFromScene(this->column()->mapToScene(gap + QPointF(40, 0)));
        EXPECT_EQ(area.pixelColor(inArea), QColor(Qt::black)) << i;
        EXPECT_EQ(column.pixelColor(inColumn), QColor(Qt::black)) << i;
    }
}

// At a track height of 28 px the head shows its compact controls. The level has to fit whole into
// its box, the box has to stay inside the head and left of the meter, and the name has to make do
// with the width that is left.
TEST_F(TrackRowsTest, ACompactSnapshotHeadsNumberBoxHoldsItsLevelWhole)
{
    Snapshot* snapshot = openSnapshotOfTwoBuses();
    ASSERT_NE(snapshot, nullptr);
    const QList<AudioTrack*> tracks = snapshot->audioTracks();
    ASSERT_GE(tracks.size(), 2);
    AudioTrack* track = tracks.first();
    auto* strip = qobject_cast<MixerStrip*>(track->bus());
    ASSERT_NE(strip, nullptr);
    edit([&] {
        track->setPropertyValue("uiTrackHeight", 28);
        strip->setVolume(-12.0f);
        // A name longer than the head is wide: the name gives way, not the level.
        strip->setName(QStringLiteral("Ambience of the Northern Forest at Night"));
    });
    // The new height and the long name have to pass through the layout before anything is
    // measured.
    QApplication::processEvents();
    auto* head = qobject_cast<BusTrackHeadGraphicsWidget*>(column()->head(track));
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(head->compactControlsRow()->isVisible());
    // A head without a number box gives null here and fails the assertion below, so nothing is
    // read through a null pointer.
    NumberBoxGraphicsWidget* box = head->numberBox() ? qobject_cast<NumberBoxControl*>(head->numberBox())->numberBox() : nullptr;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->shownText(), QStringLiteral("-12.0 dB"));
    // The text, in the box's own type at the tool's start-up font, inside the box's 2-pixel border,
    // and the box inside the head.
    const qreal text = QFontMetricsF(box->labelFont()).horizontalAdvance(box->shownText());
    // The 4 is the two-pixel border on both sides: a box 60 px wide leaves 56 px for the text.
    EXPECT_LE(text, box->size().width() - 4) << "the text spills out of its " << box->size().width() << " px box";
    const QRectF inHead = box->mapRectToItem(head, box->rect());
    EXPECT_TRUE(head->rect().contains(inHead)) << "the box leaves the head";
    const QRectF meter = head->meterWidget()->mapRectToItem(head, head->meterWidget()->rect());
    EXPECT_LE(inHead.right(), meter.left()) << "the box runs under the meter";

    // The name is elided at its start, as a strip's path is, inside the room left of the controls.
    SimpleLabelGraphicsItem* name = head->label()->nameLabel();
    // The character is the ellipsis. With it at the start and "Night" at the end, the beginning of
    // the name was dropped and its last word kept.
    EXPECT_TRUE(name->shownText().startsWith(QChar(0x2026))) << name->shownText().toStdString();
    EXPECT_TRUE(name->shownText().endsWith(QStringLiteral("Night"))) << name->shownText().toStdString();
    // The room for the name runs from its own left edge to the left edge of the controls, both in
    // the head's coordinates. With the name at 14 and the controls at 90, the shown text may be 76
    // px wide.
    EXPECT_LE(QFontMetricsF(name->labelFont()).horizontalAdvance(name->shownText()),
        head->compactControlsRow()->mapRectToItem(head, head->compactControlsRow()->rect()).left()
            - name->mapRectToItem(head, name->rect()).left());

    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("compact_snapshot_heads.png"));
    // Saving does not create the folder, so a missing or read-only one fails the test here.
    EXPECT_TRUE(heads->grab().save(path)) << path.toStdString();
}

TEST_F(TrackRowsTest, AGroupTracksNameIsRenamedInPlaceByADoubleClickAndAMasterReadsMaster)
{
    edit([&] { group(0)->setName(QStringLiteral("Drums")); });
    openEditor(QSize(900, 600));
    auto* head = qobject_cast<AudioTrackHeadGraphicsWidget*>(column()->head(group(0)));
    ASSERT_TRUE(head && head->label());
    // The cast serves as the test of kind: a name that can be edited in place has the editable
    // label type, while the master's name casts to null further down.
    auto* name = qobject_cast<EditableSimpleLabelGraphicsItem*>(head->label()->nameLabel());
    ASSERT_NE(name, nullptr) << "a group track's name is edited in place";
    EXPECT_EQ(name->text(), QStringLiteral("Drums"));
    auto* master = qobject_cast<AudioTrackHeadGraphicsWidget*>(column()->head(event->masterTrack()));
    ASSERT_TRUE(master && master->label());
    EXPECT_EQ(qobject_cast<EditableSimpleLabelGraphicsItem*>(master->label()->nameLabel()), nullptr);
    EXPECT_EQ(master->label()->nameLabel()->text(), QStringLiteral("Master"));

    const int steps = undoStack()->count();
    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    // Computed once and used for the single and the double click, so both hit the same spot of the
    // name.
    const QPoint at = heads->mapFromScene(name->mapToScene(name->rect().center()));
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(selection()->current(), group(0)) << "the first click selects the track";
    QTest::mouseDClick(heads->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(heads->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QLineEdit* line = name->editor();
    // The name has an editor only while it is being edited, so this pointer must not be kept after
    // Return.
    ASSERT_NE(line, nullptr) << "the in-place editor opens";
    // Selects the old name so that typing replaces it instead of adding to it.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Percussion"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(group(0)->name(), QStringLiteral("Percussion"));
    EXPECT_EQ(name->text(), QStringLiteral("Percussion"));
    // The count was taken before the first click, so this also shows that selecting the track and
    // opening the field add no step of their own.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(name->text(), QStringLiteral("Drums"));
}

// Keys on a selected track head: F2 (with the keyboard in the heads or in the track area) and the
// menu's Rename, opened by Shift+F10, open its name field; what is typed there is the name, none
// of it reaching the editor's one-key shortcuts; a master's head, whose name is fixed, opens none.
TEST_F(TrackRowsTest, F2AndTheKeyboardMenusRenameTheSelectedTrackHead)
{
    edit([&] { group(0)->setName(QStringLiteral("Drums")); });
    openEditor(QSize(900, 600));
    // A widget can only hold the keyboard focus in the active window, and the waits below depend
    // on that focus.
    QApplication::setActiveWindow(editor.get());
    auto* head = qobject_cast<AudioTrackHeadGraphicsWidget*>(column()->head(group(0)));
    ASSERT_TRUE(head && head->label());
    auto* name = qobject_cast<EditableSimpleLabelGraphicsItem*>(head->label()->nameLabel());
    ASSERT_NE(name, nullptr);
    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    // Clicks near the head's top right corner, away from the name block, so that the click selects
    // the track and does not start an edit.
    const auto selectHead = [&](Track* track) {
        QGraphicsWidget* shown = column()->head(track);
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, Qt::NoModifier,
            heads->mapFromScene(shown->mapToScene(QPointF(shown->rect().width() - 12, 6))));
        // A failed assertion inside a lambda leaves only the lambda. The test itself goes on after
        // it.
        ASSERT_EQ(selection()->current(), track);
    };
    // Types the name into the field that opened, as a designer does.
    const auto typeName = [&](const QString& typed) {
        // Waits until the field exists and has the focus. If it does not open, the assertion
        // returns before the key clicks below can use a null editor.
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->editor() && name->editor()->hasFocus(); }, 5000))
            << "the name field opens with the keyboard";
        // Selects the whole old name, so that the typed text replaces it.
        QTest::keyClick(name->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name->editor(), typed);
        QTest::keyClick(name->editor(), Qt::Key_Return);
        EXPECT_EQ(group(0)->name(), typed);
    };
    // Each way types a name different from the one left by the way before: Drums, then Kick and
    // Snare, then Hats, then Toms. So each rename is a real change and adds its one undo step.
    const struct
    {
        const char* how;
        std::function<void()> open;
        const char* typed;
    } ways[] = {
        { "F2 in the heads", [&] { heads->setFocus(); QTest::keyClick(heads, Qt::Key_F2); }, "Kick and Snare" },
        { "F2 in the track area", [&] { audioView()->setFocus(); QTest::keyClick(audioView(), Qt::Key_F2); }, "Hats" },
        { "Shift+F10, then Rename", [&] {
              heads->setFocus();
              // The menu runs its own loop: it is answered from there.
              bool offered = false;
              // Has to be scheduled before the key click, which does not return until the menu
              // closes. The timer then fires inside the menu's own loop, while the variables it
              // refers to are still alive.
              QTimer::singleShot(0, [&] {
                  ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000))
                      << "Shift+F10 opens the head's menu";
                  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  QAction* rename = nullptr;
                  for (QAction* action : menu->actions())
                      rename = action->text() == QLatin1String("Rename") ? action : rename;
                  // Without the entry the menu is still closed, as the key click that opened it
                  // would otherwise not return.
                  if (!rename) {
                      menu->close();
                      return;
                  }
                  offered = rename->shortcut() == QKeySequence(Qt::Key_F2);
                  // Return triggers the menu's active action, so Rename is made active first.
                  menu->setActiveAction(rename);
                  QTest::keyClick(menu, Qt::Key_Return);
              });
              QTest::keyClick(heads, Qt::Key_F10, Qt::ShiftModifier);
              EXPECT_TRUE(offered) << "the head's menu renames, showing its key";
          },
            "Toms" },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        selectHead(group(0));
        // Taken after the selecting click and before the field opens, so the count covers the
        // rename alone.
        const int steps = undoStack()->count();
        way.open();
        typeName(QString::fromUtf8(way.typed));
        EXPECT_EQ(undoStack()->count(), steps + 1) << "the rename is the one step; no typed key ran a shortcut";
    }
    // The master's name is not the designer's to change.
    selectHead(event->masterTrack());
    heads->setFocus();
    QTest::keyClick(heads, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Up and Down select the track above or below in the heads and in the track area alike, through
// shown automation heads, staying at the ends; Shift extends the range from where it began; the
// track area does not scroll by them.
TEST_F(TrackRowsTest, ArrowKeysSelectTheTrackAboveOrBelowInTheHeadsAndTheTrackArea)
{
    AutomationTrack* lane = automate(group(0));
    openEditor(QSize(900, 600));
    QApplication::setActiveWindow(editor.get());
    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    QList<Track*> order;
    // Collected from the column itself and then compared with the expected tracks, so the later
    // checks can refer to a track by its place from top to bottom.
    for (TrackHeadGraphicsWidget* head : column()->shownHeads())
        order.append(head->track());
    ASSERT_EQ(order, (QList<Track*> { group(0), lane, group(1), event->masterTrack() }));
    const struct
    {
        const char* where;
        QWidget* view;
    } places[] = { { "heads", heads }, { "track area", audioView() } };
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        // Each view starts with nothing selected, whatever the round before it left behind.
        selection()->clearCurrentAndSelection();
        place.view->setFocus();
        // A scroll area moves by the arrow keys on its own, so the value is kept here and compared
        // after all the presses.
        const int scrolled = audioView()->verticalScrollBar()->value();
        // Sends one key to the view under test and returns the whole selection in its order, so
        // each comparison also shows that no other track is selected.
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(place.view, key, modifiers);
            QList<Track*> selected;
            for (ManagedObject* object : selection()->selection())
                selected.append(qobject_cast<Track*>(object));
            return selected;
        };
        EXPECT_EQ(press(Qt::Key_Down), QList<Track*> { order.at(0) }) << "from nothing, the first";
        EXPECT_EQ(press(Qt::Key_Down), QList<Track*> { order.at(1) }) << "the automation head under it";
        EXPECT_EQ(press(Qt::Key_Down), QList<Track*> { order.at(2) });
        EXPECT_EQ(press(Qt::Key_Up), QList<Track*> { order.at(1) });
        // The Up before this left the range's start at index 1. Each Shift+Down moves only the far
        // end, so the selection grows from 1 and 2 to 1, 2 and 3, and the current object is the
        // far end.
        EXPECT_EQ(press(Qt::Key_Down, Qt::ShiftModifier), (QList<Track*> { order.at(1), order.at(2) }));
        EXPECT_EQ(press(Qt::Key_Down, Qt::ShiftModifier), (QList<Track*> { order.at(1), order.at(2), order.at(3) }));
        EXPECT_EQ(selection()->current(), order.at(3));
        // Without Shift the range of three shrinks to a single track, and as the current one is
        // already the last, Down neither moves on nor wraps to the first.
        EXPECT_EQ(press(Qt::Key_Down), QList<Track*> { order.at(3) }) << "the last stays";
        EXPECT_TRUE(column()->head(order.at(3))->isHighlighted());
        selection()->clearCurrentAndSelection();
        EXPECT_EQ(press(Qt::Key_Up), QList<Track*> { order.at(3) }) << "from nothing, Up takes the last";
        EXPECT_EQ(audioView()->verticalScrollBar()->value(), scrolled);
    }
}

// A track head's menu always offers Paste, greyed while the clipboard holds nothing that pastes
// there; once a track is copied by the same menu, its Paste adds the copy as one step.
TEST_F(TrackRowsTest, ATrackHeadsMenuOffersPasteGreyedUntilATrackIsCopied)
{
    // The clipboard is shared beyond this test, so anything left on it could enable Paste before
    // the copy is made.
    QGuiApplication::clipboard()->clear();
    openEditor(QSize(900, 600));
    QApplication::setActiveWindow(editor.get());
    TrackHeadsGraphicsView* heads = editor->trackHeadsView();
    QGraphicsWidget* shown = column()->head(group(0));
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, Qt::NoModifier,
        heads->mapFromScene(shown->mapToScene(QPointF(shown->rect().width() - 12, 6))));
    ASSERT_EQ(selection()->current(), group(0));
    // Opens the head's menu by Shift+F10 and, from its own loop, reads its entry and chooses it
    // when it is enabled and `choose` says so.
    const auto menuEntry = [&](const QString& text, bool choose) {
        bool found = false;
        bool enabled = false;
        heads->setFocus();
        // Scheduled before the key click below, which blocks in the menu's loop until this lambda
        // closes the menu or chooses the entry.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000))
                << "Shift+F10 opens the head's menu";
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* entry = nullptr;
            for (QAction* action : menu->actions())
                entry = action->text() == text ? action : entry;
            found = entry != nullptr;
            enabled = entry && entry->isEnabled();
            // The menu has to be closed on this path too, for an entry that is missing, greyed or
            // only being looked at; otherwise the key click would not return.
            if (!enabled || !choose) {
                menu->close();
                return;
            }
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::keyClick(heads, Qt::Key_F10, Qt::ShiftModifier);
        QApplication::processEvents();
        return std::make_pair(found, enabled);
    };
    EXPECT_EQ(menuEntry(QStringLiteral("Paste"), false), std::make_pair(true, false)) << "offered, greyed";
    EXPECT_EQ(menuEntry(QStringLiteral("Copy"), true), std::make_pair(true, true));
    // Both counts are taken after the copy and before the paste, so the checks below measure the
    // paste alone.
    const int tracks = event->groupTracks().size();
    const int steps = undoStack()->count();
    EXPECT_EQ(menuEntry(QStringLiteral("Paste"), true), std::make_pair(true, true));
    // The new track may arrive after the menu has closed, so the test waits for it before it
    // counts the undo steps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return event->groupTracks().size() == tracks + 1; }, 5000));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    // The copy on the clipboard holds objects of this project.
    QGuiApplication::clipboard()->clear();
}

} // namespace
