// The effects deck's menus and interaction: the unit and rack menus with their effect, send,
// return and sidechain lists, the insertion index of the press; selection by Shift line and by
// right click; drags that would change nothing, moves as one step, returns dropped as sends;
// and the bus format menus.
#include "EffectsDeckTestSupport.h"

#include "Commands/SendCommands.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Deck/EffectsUnitPanel.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/PluginEffect.h"
#include "Model/PluginParameters.h"
#include "Controls/DialGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Deck/PluginIssueOverlay.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "EditorView.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/EventBulkEditEvaluator.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/LevelEffects.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerSend.h"
#include "Model/Sidechain.h"
#include "Model/WorkspacePlugins.h"

#include <QDragMoveEvent>
#include <QFileInfo>
#include <QMenu>

#include <memory>
#include <utility>

namespace {

// The menu's visible entries, sub-menus as "Title>" followed by their entries indented, checked
// entries with "[x]" and disabled ones with "(off)".
QStringList entriesOf(const QMenu* menu, const QString& indent = QString())
{
    // Entries come out depth first in menu order, so one flat list can be checked for both nesting
    // and order, for example "Sfx>", "  Weapons>", "    Slapback".
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QString text = indent + action->text();
        if (action->menu()) {
            // A sub-menu gets its title line and then its own entries two spaces deeper. It skips
            // the marks below, so a disabled sub-menu is not shown as "(off)".
            entries << text + QLatin1Char('>');
            entries << entriesOf(action->menu(), indent + QStringLiteral("  "));
            continue;
        }
        // The tick is appended before the disabled mark, so an entry with both reads "Hall [x]
        // (off)", which is the form the tests compare with.
        if (action->isChecked())
            text += QStringLiteral(" [x]");
        if (!action->isEnabled())
            text += QStringLiteral(" (off)");
        entries << text;
    }
    return entries;
}

// The visible top entries; "Paste" is left out, since it follows whatever the clipboard holds.
QStringList topEntries(const QMenu* menu)
{
    // Texts are taken without marks, so a disabled entry looks the same here as an enabled one.
    // Tests that care about the state look the action up with entry().
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator() && action->text() != QLatin1String("Paste"))
            entries << action->text();
    }
    return entries;
}

// Searches the direct entries and gives the first sub-menu with exactly this title, or null.
// Nested menus are reached by chaining calls, and a null result is how tests prove that a sub-menu
// is absent.
QMenu* subMenu(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Compares the plain action text, without the indent and marks that entriesOf() adds. Visibility
// is not checked, so a hidden action is found too; null means that no direct entry has the text.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

class EffectsDeckMenusTest : public EffectsDeckTest
{
protected:
    // An ASSERT in the base SetUp() returns from that function alone, so its failure has to be
    // asked for here before the fixture's objects are used.
    void SetUp() override
    {
        EffectsDeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        music = projectGroup(QStringLiteral("Music"));
        ASSERT_NE(music, nullptr);
    }

    // Adds a send to the return as one edit and gives it back for later checks. The smart pointer
    // in the lambda holds the new send until the chain has received it.
    MixerSend* addSend(MixerBus* into, MixerReturn* target, int index)
    {
        MixerSend* made = nullptr;
        edit([&] {
            const ManagedObjectPtr send = createMixerSend(into->effectChain(), target);
            made = qobject_cast<MixerSend*>(send.data());
            into->effectChain()->insertEffect(index, made);
        });
        return made;
    }

    // Builds the menu for a point on the unit, and the caller owns it. The offset moves the point
    // to one side of the unit, which decides the insertion index. No mouse event is sent, so a
    // test that needs the selection a press makes calls rightClick() first.
    std::unique_ptr<QMenu> menuAt(const MixerEffect* effect, const QPoint& offset = QPoint())
    {
        return std::unique_ptr<QMenu>(deck->createContextMenuAt(pointOf(unitOf(effect)) + offset));
    }

    // A right click with the real mouse on the unit, the menu read as built and closed again.
    void rightClick(const MixerEffect* effect)
    {
        // Press and release go to the same point, so this is a click and not the start of a drag.
        QTest::mousePress(viewport(), Qt::RightButton, {}, pointOf(unitOf(effect)));
        QTest::mouseRelease(viewport(), Qt::RightButton, {}, pointOf(unitOf(effect)));
        settle();
    }

    // The application routes moves and drops to the widget that accepted the drag's entry.
    void enter(const QPoint& at, QMimeData* data)
    {
        // Sent before each move or drop. sendEvent() delivers at once, so the event may live on
        // the stack.
        QDragEnterEvent entered(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &entered);
    }

    void dragOver(const QPoint& at, QMimeData* data, bool* accepted)
    {
        enter(at, data);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, {});
        // The event starts out refused, so an accepted result can only come from a handler that
        // took the drag.
        move.ignore();
        QApplication::sendEvent(viewport(), &move);
        *accepted = move.isAccepted();
    }

    // Makes its own drag entry, so it can be used without dragOver() before it. The data stays
    // with the caller and can be dropped again.
    bool drop(const QPoint& at, QMimeData* data)
    {
        enter(at, data);
        QDropEvent dropped(at, Qt::MoveAction, data, Qt::LeftButton, {});
        dropped.ignore();
        QApplication::sendEvent(viewport(), &dropped);
        return dropped.isAccepted();
    }

    // A group in the project's mixer, made in SetUp(). Tests use it as the project bus, against
    // the event's master bus in "bus", since the menus differ between the two.
    MixerGroup* music = nullptr;
};

TEST_F(EffectsDeckMenusTest, TheRackMenuAndTheUnitMenuOfferTheirEntries)
{
    auto* compressor = insert<CompressorEffect>("CompressorEffect", music, 0);
    deck->setObject(music);
    // Right of the last unit, no unit is hit.
    EffectsUnitGraphicsWidget* last = deck->units().last();
    // A whole unit width plus 80 to the right of a point inside the last unit lies beyond its
    // right edge, wherever in the unit the point was.
    const QPoint empty = pointOf(last) + QPoint(int(last->boundingRect().width()) + 80, 0);
    std::unique_ptr<QMenu> rack(deck->createContextMenuAt(empty));
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(topEntries(rack.get()), (QStringList{ "Add Effect", "Add Send", "Add Sidechain" }));

    // The click makes the selection, and the menu is then built separately so that its entries can
    // be read.
    rightClick(compressor);
    EXPECT_TRUE(unitOf(compressor)->isSelected());
    std::unique_ptr<QMenu> unit = menuAt(compressor);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(topEntries(unit.get()), (QStringList{ "Sidechain Inputs", "Bypass", "Insert Effect", "Insert Send",
                                          "Insert Sidechain", "Copy", "Delete" }))
        << "no Scope In without a snapshot, no Copy Effect to All without bulk editing";
    EXPECT_FALSE(entry(unit.get(), QStringLiteral("Sidechain Inputs"))->isEnabled()) << "no sidechain to list";
    QAction* bypass = entry(unit.get(), QStringLiteral("Bypass"));
    ASSERT_NE(bypass, nullptr);
    EXPECT_FALSE(bypass->isChecked());
    // trigger() runs the connected handler before it returns, so the model and the undo text can
    // be checked straight away.
    bypass->trigger();
    EXPECT_TRUE(compressor->bypass());
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Bypass"));

    // The fader takes no bypass.
    MixerEffect* fader = music->effectChain()->fader();
    rightClick(fader);
    // Assigning the new menu destroys the previous one together with its actions, so the bypass
    // pointer from above must not be used from here on.
    unit = menuAt(fader);
    EXPECT_FALSE(topEntries(unit.get()).contains(QStringLiteral("Bypass")));
}

TEST_F(EffectsDeckMenusTest, ProjectBusesGetNo3DPannersAndNoMixingDeskEntry)
{
    // This is the return that the event bus's "To Mixing Desk" menu has to list at the end of the
    // test.
    projectReturn(QStringLiteral("Reverb"));
    deck->setObject(music);
    MixerEffect* fader = music->effectChain()->fader();
    std::unique_ptr<QMenu> menu = menuAt(fader);
    QMenu* effects = subMenu(menu.get(), QStringLiteral("Insert Effect"));
    ASSERT_NE(effects, nullptr);
    const QStringList listed = entriesOf(effects);
    EXPECT_TRUE(listed.contains(QStringLiteral("Zevo Compressor")));
    // The two leading spaces mean one level of nesting, so this also shows that the entry is not
    // at the top of the menu.
    EXPECT_TRUE(listed.contains(QStringLiteral("  Zevo Lowpass"))) << "under Zevo Deprecated";
    EXPECT_TRUE(listed.contains(QStringLiteral("Zevo Deprecated>")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Zevo Loudness Meter")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Plug-in Effects>")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Zevo 3D Panner")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Zevo 3D Object Panner")));
    QMenu* sends = subMenu(menu.get(), QStringLiteral("Insert Send"));
    ASSERT_NE(sends, nullptr);
    EXPECT_EQ(subMenu(sends, QStringLiteral("To Mixing Desk")), nullptr);

    deck->setObject(bus);
    // The same lookups are repeated for an event's bus, where the 3D panners and the mixing desk
    // sub-menu have to appear.
    menu = menuAt(qobject_cast<MixerBusEffectChain*>(bus->effectChain())->fader());
    const QStringList eventListed = entriesOf(subMenu(menu.get(), QStringLiteral("Insert Effect")));
    EXPECT_TRUE(eventListed.contains(QStringLiteral("Zevo 3D Panner")));
    EXPECT_TRUE(eventListed.contains(QStringLiteral("Zevo 3D Object Panner")));
    QMenu* desk = subMenu(subMenu(menu.get(), QStringLiteral("Insert Send")), QStringLiteral("To Mixing Desk"));
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(entriesOf(desk), QStringList{ QStringLiteral("Reverb") });
}

TEST_F(EffectsDeckMenusTest, ReturnTreesNestGroupsDownToTheirReturnsAndTickFedOnes)
{
    // A group with no return anywhere below it. Its sub-menu would be empty, so the listing has to
    // leave it out, as it does the Music group.
    MixerGroup* empty = projectGroup(QStringLiteral("Ambience"));
    MixerGroup* outer = projectGroup(QStringLiteral("Sfx"));
    MixerGroup* inner = projectGroup(QStringLiteral("Weapons"), outer);
    projectReturn(QStringLiteral("Slapback"), inner);
    MixerReturn* hall = projectReturn(QStringLiteral("Hall"));
    projectReturn(QStringLiteral("Chamber"));
    ASSERT_TRUE(empty && inner && hall);
    // This send makes Hall a return that the bus already feeds, so its entry must be ticked and
    // disabled against a second send.
    addSend(music, hall, 0);
    deck->setObject(music);
    std::unique_ptr<QMenu> menu = menuAt(music->effectChain()->fader());
    QMenu* sends = subMenu(menu.get(), QStringLiteral("Insert Send"));
    ASSERT_NE(sends, nullptr);
    const QStringList listed = entriesOf(sends);
    const int sfx = listed.indexOf(QStringLiteral("Sfx>"));
    // The assertion stops the test when the group is missing, since the index is used to cut out
    // the entries after it. The message prints the whole list.
    ASSERT_GE(sfx, 0) << listed.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(listed.mid(sfx, 3), (QStringList{ "Sfx>", "  Weapons>", "    Slapback" }));
    const int chamberAt = listed.indexOf(QStringLiteral("Chamber"));
    const int hallAt = listed.indexOf(QStringLiteral("Hall [x] (off)"));
    EXPECT_GT(chamberAt, sfx) << "group sub-menus come before the returns of their level";
    // Chamber was made after Hall but comes directly before it, which rules out creation order.
    EXPECT_EQ(hallAt, chamberAt + 1) << "returns in name order";
    // The name proposed for a new return is left open; the check is that the entry comes last and
    // begins this way.
    EXPECT_TRUE(listed.last().startsWith(QStringLiteral("New Return \""))) << listed.last().toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("Ambience>")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Music>")));
}

TEST_F(EffectsDeckMenusTest, RerouteSendIsOfferedOnlyForOneRightClickedSend)
{
    MixerReturn* hall = projectReturn(QStringLiteral("Hall"));
    projectReturn(QStringLiteral("Chamber"));
    // The compressor is inserted at 0 after the send, so the chain reads compressor, send, fader.
    MixerSend* send = addSend(music, hall, 0);
    auto* compressor = insert<CompressorEffect>("CompressorEffect", music, 0);
    deck->setObject(music);
    rightClick(send);
    std::unique_ptr<QMenu> menu = menuAt(send);
    QMenu* reroute = subMenu(menu.get(), QStringLiteral("Reroute Send"));
    ASSERT_NE(reroute, nullptr);
    EXPECT_TRUE(entriesOf(reroute).contains(QStringLiteral("Chamber")));
    EXPECT_TRUE(entriesOf(reroute).contains(QStringLiteral("Hall [x] (off)")));
    QAction* chamber = entry(reroute, QStringLiteral("Chamber"));
    ASSERT_NE(chamber, nullptr);
    // The existing send is pointed at the other return. The same object is read afterwards, so
    // replacing it with a new send would not pass.
    chamber->trigger();
    EXPECT_EQ(send->mixerReturn()->name(), QStringLiteral("Chamber"));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Reroute Send"));

    // Both selected: a right click on the selected send keeps the two, and no reroute is offered.
    unitOf(compressor)->setSelected(true);
    unitOf(send)->setSelected(true);
    // A press on a unit that is already selected must leave the selection alone, otherwise a menu
    // for several effects could not be opened.
    rightClick(send);
    EXPECT_EQ(deck->selectedEffects().size(), 2);
    menu = menuAt(send);
    EXPECT_EQ(subMenu(menu.get(), QStringLiteral("Reroute Send")), nullptr);
    EXPECT_FALSE(topEntries(menu.get()).contains(QStringLiteral("Reroute Send")));
    // A right click on an unselected unit selects it alone.
    unitOf(compressor)->setSelected(false);
    // At this point the send alone is selected, so the click has to drop it as well as take the
    // compressor.
    rightClick(compressor);
    EXPECT_EQ(deck->selectedEffects(), QList<MixerEffect*>{ compressor });
}

TEST_F(EffectsDeckMenusTest, SidechainsListTheEffectsOfTheRoutingTreeThatTakeOne)
{
    MixerGroup* voices = projectGroup(QStringLiteral("Voices"));
    // The compressor can take a sidechain and the fader on the same bus cannot, so the list for
    // the other bus's sidechain has to name one and leave out the other.
    auto* ducker = insert<CompressorEffect>("CompressorEffect", voices, 0);
    auto* tap = insert<Sidechain>("Sidechain", music, 0);
    ASSERT_TRUE(ducker && tap);
    deck->setObject(music);
    std::unique_ptr<QMenu> menu = menuAt(tap);
    const QStringList listed = entriesOf(subMenu(menu.get(), QStringLiteral("Insert Sidechain")));
    // value() gives an empty string for an empty list, so a missing menu entry fails the
    // comparison instead of an index check.
    EXPECT_EQ(listed.value(0), QStringLiteral("New Sidechain"));
    EXPECT_TRUE(listed.contains(QStringLiteral("Compressor on 'Voices'"))) << listed.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("Fader on 'Voices'")));

    deck->setObject(voices);
    menu = menuAt(ducker);
    QMenu* inputs = subMenu(menu.get(), QStringLiteral("Sidechain Inputs"));
    ASSERT_NE(inputs, nullptr);
    // Seen from the compressor, the sidechain is named after the bus it sits on.
    EXPECT_EQ(entriesOf(inputs), QStringList{ QStringLiteral("Music") });
    entry(inputs, QStringLiteral("Music"))->trigger();
    EXPECT_TRUE(ducker->sidechains().contains(tap));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Set Sidechains"));
}

TEST_F(EffectsDeckMenusTest, AnInsertionGoesToTheSideOfTheUnitThatWasPressed)
{
    auto* compressor = insert<CompressorEffect>("CompressorEffect", music, 0);
    deck->setObject(music);
    EffectsUnitGraphicsWidget* unit = unitOf(compressor);
    // Half the width less 4 gives points just inside the unit's left and right edges. The unit is
    // at index 0, so the left point means insertion index 0 and the right one index 1.
    const int half = int(unit->boundingRect().width() / 2);
    EXPECT_EQ(deck->insertIndexAt(pointOf(unit) - QPoint(half - 4, 0)), 0);
    EXPECT_EQ(deck->insertIndexAt(pointOf(unit) + QPoint(half - 4, 0)), 1);
    // The menu is built for the right-hand point, so the limiter chosen from it must go behind the
    // compressor, at index 1.
    std::unique_ptr<QMenu> menu = menuAt(compressor, QPoint(half - 4, 0));
    QAction* limiter = entry(subMenu(menu.get(), QStringLiteral("Insert Effect")), QStringLiteral("Zevo Limiter"));
    ASSERT_NE(limiter, nullptr);
    limiter->trigger();
    // Compressor, limiter and fader. The limiter's place is read from the model here, and the rack
    // is compared with it afterwards.
    ASSERT_EQ(music->effectChain()->effects().size(), 3);
    EXPECT_NE(qobject_cast<LimiterEffect*>(music->effectChain()->effects().at(1)), nullptr);
    EXPECT_TRUE(rackEffects() == music->effectChain()->effects());
}

TEST_F(EffectsDeckMenusTest, ShiftSelectsEveryUnitTheLineFromTheAnchorCrosses)
{
    for (int i = 0; i < 3; ++i)
        insert("CompressorEffect", music, 0);
    deck->setObject(music);
    const QList<EffectsUnitGraphicsWidget*> units = deck->units();
    // Three compressors and the fader that the group's chain already has.
    ASSERT_EQ(units.size(), 4);
    const QPoint third = pointOf(units.at(2));
    // Before any plain click the anchor is the scene's origin.
    const QLineF line(QPointF(0, 0), units.at(2)->sceneBoundingRect().center());
    // The expectation is worked out from the layout instead of being written down: whether the
    // line from the origin touches the first two units depends on where they lie. The third must
    // be crossed because the line ends at its centre, and the fourth lies beyond that end.
    QList<bool> crossed;
    for (EffectsUnitGraphicsWidget* unit : units) {
        QPainterPath path(line.p1());
        path.lineTo(line.p2());
        crossed << path.intersects(unit->sceneBoundingRect());
    }
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, third);
    settle();
    QList<bool> selected;
    for (EffectsUnitGraphicsWidget* unit : units)
        selected << unit->isSelected();
    EXPECT_EQ(selected, crossed);
    EXPECT_TRUE(selected.at(2));
    EXPECT_FALSE(selected.at(3));

    // A plain click moves the anchor; Shift then selects from there.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointOf(units.at(3)) + QPoint(0, 70));
    settle();
    // The anchor is now in the last unit, 70 pixels below its usual point. The line back to the
    // second unit crosses units 1, 2 and 3 but stops short of unit 0, so selection also works from
    // right to left.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, pointOf(units.at(1)));
    settle();
    EXPECT_FALSE(units.at(0)->isSelected());
    EXPECT_TRUE(units.at(1)->isSelected());
    EXPECT_TRUE(units.at(2)->isSelected());
    EXPECT_TRUE(units.at(3)->isSelected());
}

TEST_F(EffectsDeckMenusTest, DraggedUnitsShowTheIndicatorOnlyWhereTheOrderWouldChange)
{
    auto* first = insert<CompressorEffect>("CompressorEffect", music, 0);
    auto* second = insert<LimiterEffect>("LimiterEffect", music, 1);
    deck->setObject(music);
    MixerEffect* fader = music->effectChain()->fader();
    unitOf(first)->setSelected(true);
    // The drag data is made from the selected units, here the first one alone, and the test owns
    // it.
    std::unique_ptr<QMimeData> data(deck->createDragData());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->formats().contains(QLatin1String(EffectsDeckWidget::kInternalMimeType)));
    // The format serves as a marker without bytes, so a receiver cannot rebuild the effects from
    // the data and has to get them from the mime object.
    EXPECT_TRUE(data->data(QLatin1String(EffectsDeckWidget::kInternalMimeType)).isEmpty());

    const int half = int(unitOf(first)->boundingRect().width() / 2);
    // Starts as true so that the refusals below must come from dragOver() writing the result.
    bool accepted = true;
    // On its own place, either side of its centre: nothing would change.
    for (const QPoint& at : { pointOf(unitOf(first)) - QPoint(half - 4, 0), pointOf(unitOf(second)) - QPoint(4, 0) }) {
        // The first point means insertion index 0 and the second, just left of the next unit's
        // centre, index 1. Either would put the effect from index 0 back where it is.
        dragOver(at, data.get(), &accepted);
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(deck->dropIndicator()->isVisible());
    }
    // After the fader it would move.
    const QPoint afterFader = pointOf(unitOf(fader)) + QPoint(int(unitOf(fader)->boundingRect().width() / 2) - 4, 0);
    dragOver(afterFader, data.get(), &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(deck->dropIndicator()->isVisible());
    // The insertion index is 3, counted while the moved effect is still in its place. Taking it
    // out shifts the others down by one, so it ends up at index 2, behind the fader.
    drop(afterFader, data.get());
    EXPECT_FALSE(deck->dropIndicator()->isVisible());
    EXPECT_EQ(music->effectChain()->effects(), (QList<MixerEffect*>{ second, fader, first }));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Move Effect"));
    EXPECT_TRUE(rackEffects() == music->effectChain()->effects());
    // Undoing must restore the chain, and the rack has to follow without the deck's object being
    // set again.
    undoStack()->undo();
    EXPECT_EQ(music->effectChain()->effects(), (QList<MixerEffect*>{ first, second, fader }));
    EXPECT_TRUE(rackEffects() == music->effectChain()->effects());

    // Effects of another chain are refused.
    MixerGroup* other = projectGroup(QStringLiteral("Other"));
    auto* foreign = insert("CompressorEffect", other, 0);
    ManagedObjectDragDropMimeData elsewhere;
    elsewhere.setObjects(QLatin1String(EffectsDeckWidget::kInternalMimeType), { foreign });
    // Same format and same point as the accepted drag above, so the effect's chain is what makes
    // the difference.
    dragOver(afterFader, &elsewhere, &accepted);
    EXPECT_FALSE(accepted);
}

TEST_F(EffectsDeckMenusTest, DroppedReturnsBecomeQuietSendsExceptThoseAlreadyFed)
{
    MixerReturn* a = projectReturn(QStringLiteral("A"));
    MixerReturn* b = projectReturn(QStringLiteral("B"));
    MixerReturn* c = projectReturn(QStringLiteral("C"));
    // B is fed before the drop, so it is the one of the three dragged returns that must not get a
    // second send.
    addSend(music, b, 0);
    deck->setObject(music);
    ASSERT_EQ(music->effectChain()->effects().size(), 2);
    MixerEffect* fader = music->effectChain()->fader();
    ManagedObjectDragDropMimeData returns;
    returns.setObjects(QStringLiteral("application/x-sarnel-browser"), { a, b, c });
    // Four pixels inside the fader's left edge, so the sends go in front of it.
    const QPoint beforeFader = pointOf(unitOf(fader)) - QPoint(int(unitOf(fader)->boundingRect().width() / 2) - 4, 0);
    bool accepted = false;
    dragOver(beforeFader, &returns, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(drop(beforeFader, &returns));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Add Sends"));
    const QList<MixerEffect*> effects = music->effectChain()->effects();
    ASSERT_EQ(effects.size(), 4);
    // The two new sends stand directly before the fader. With four effects the fader is at index
    // 3, so they are at 1 and 2, and the old send to B stays at 0.
    const int at = effects.indexOf(fader) - 2;
    ASSERT_GE(at, 0);
    auto* toA = qobject_cast<MixerSend*>(effects.at(at));
    auto* toC = qobject_cast<MixerSend*>(effects.at(at + 1));
    ASSERT_TRUE(toA && toC);
    // The sends keep the order of the dragged returns, with B skipped and no gap left for it.
    EXPECT_EQ(toA->mixerReturn(), a);
    EXPECT_EQ(toC->mixerReturn(), c);
    // A new send starts at -80, so that dropping a return sets up the routing without an audible
    // change.
    EXPECT_FLOAT_EQ(toA->level(), -80.0f);
    EXPECT_FLOAT_EQ(toC->level(), -80.0f);

    // Every return fed already: refused. One return: "Add Send".
    dragOver(beforeFader, &returns, &accepted);
    EXPECT_FALSE(accepted);
    MixerReturn* d = projectReturn(QStringLiteral("D"));
    ManagedObjectDragDropMimeData one;
    one.setObjects(QStringLiteral("application/x-sarnel-browser"), { d });
    // The undo text depends on how many sends are made, so a single one gets the singular form.
    EXPECT_TRUE(drop(beforeFader, &one));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Add Send"));
}

TEST_F(EffectsDeckMenusTest, TheFormatMenusSetTheOverridesAndAutomaticKeepsTheValue)
{
    edit([&] {
        // In this test the format numbers are 0 for mono, 1 for stereo and 2 for surround. The
        // flag and the value are separate properties, which is why both are set.
        music->setInputFormatOverridden(true);
        music->setOverridingInputFormat(1);
    });
    deck->setObject(music);
    std::unique_ptr<QMenu> input(deck->createInputFormatMenu());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(entriesOf(input.get()), (QStringList{ "Automatic", "Mono", "Stereo [x]", "Surround" }));
    // Automatic clears the flag and nothing else, so switching the override on again can return to
    // the format chosen before.
    entry(input.get(), QStringLiteral("Automatic"))->trigger();
    EXPECT_FALSE(music->isInputFormatOverridden());
    EXPECT_EQ(music->overridingInputFormat(), 1) << "the stored override value stays";
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Set Bus Input Format"));
    // The ticks belong to the moment a menu is built, so a new one is needed to see the changed
    // state.
    input.reset(deck->createInputFormatMenu());
    EXPECT_EQ(entriesOf(input.get()), (QStringList{ "Automatic [x]", "Mono", "Stereo", "Surround" }));
    // Choosing a format sets both properties, the flag that was cleared above and the new value.
    entry(input.get(), QStringLiteral("Surround"))->trigger();
    EXPECT_TRUE(music->isInputFormatOverridden());
    EXPECT_EQ(music->overridingInputFormat(), 2);

    std::unique_ptr<QMenu> output(deck->createOutputFormatMenu());
    ASSERT_NE(output, nullptr);
    entry(output.get(), QStringLiteral("Mono"))->trigger();
    // The output override is kept on the bus's panner, unlike the input one, which is on the bus
    // itself.
    EXPECT_TRUE(music->panner()->boolPropertyValue("outputFormatOverridden"));
    EXPECT_EQ(music->panner()->intPropertyValue("overridingOutputFormat"), 0);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Set Bus Output Format"));

    deck->setObject(mixer->masterBus());
    // No menu at all is given where the format cannot be overridden, so a caller has to allow for
    // null.
    EXPECT_EQ(deck->createInputFormatMenu(), nullptr) << "the project's master bus";
    EXPECT_EQ(deck->createOutputFormatMenu(), nullptr);
    deck->setObject(bus);
    std::unique_ptr<QMenu> eventMaster(deck->createInputFormatMenu());
    EXPECT_NE(eventMaster, nullptr) << "an event's master bus";
}

} // namespace

namespace {

TEST_F(EffectsDeckMenusTest, AMoveReachesTheBulkEditEquivalentChainsInTheSameStep)
{
    Event* other = project->addEvent(QString(), QStringLiteral("Engine Stop"));
    ASSERT_NE(other, nullptr);
    MixerBus* otherBus = other->mixer()->masterBus();
    auto* evaluator = new EventBulkEditEvaluator(editorView->bulkEditModel());
    // The evaluator is tied to the editor's selection before both events are selected below, and
    // the wait then checks that the equivalents have appeared.
    evaluator->setSelectionModel(editorView->editorSelectionModel());
    auto* compressor = insert<CompressorEffect>("CompressorEffect", bus, 0);
    auto* limiter = insert<LimiterEffect>("LimiterEffect", bus, 1);
    // The second event gets the same effects in the same order, so each effect of the first chain
    // has a counterpart at its own index.
    auto* otherCompressor = insert<CompressorEffect>("CompressorEffect", otherBus, 0);
    auto* otherLimiter = insert<LimiterEffect>("LimiterEffect", otherBus, 1);
    MixerEffect* fader = qobject_cast<MixerBusEffectChain*>(bus->effectChain())->fader();
    MixerEffect* otherFader = qobject_cast<MixerBusEffectChain*>(otherBus->effectChain())->fader();
    ASSERT_EQ(bus->effectChain()->effects(), (QList<MixerEffect*>{ compressor, limiter, fader }));
    ManagedObjectSelectionModel* selection = editorView->editorSelectionModel();
    selection->setCurrentAndSelection(event);
    selection->setSelection(QList<ManagedObject*>{ event, other });
    // The equivalents are not taken for granted right after the selection, so they are polled for
    // up to five seconds. Without them the move would reach one chain only, and the checks below
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !bulkEditEquivalentsIn(deck->bulkEditModel(), compressor, MixerEffect::staticMetaObject).isEmpty(); },
        5000));

    deck->setObject(bus);
    // Index 3 is the end of the chain counted with the compressor still in it, so the compressor
    // lands at index 2 once it has been taken out.
    deck->moveEffects({ compressor }, 3);
    EXPECT_EQ(bus->effectChain()->effects(), (QList<MixerEffect*>{ limiter, fader, compressor }));
    EXPECT_EQ(otherBus->effectChain()->effects(), (QList<MixerEffect*>{ otherLimiter, otherFader, otherCompressor }));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Move Effect"));
    // One undo has to restore both chains, which shows that the second move was not pushed as a
    // step of its own.
    undoStack()->undo();
    EXPECT_EQ(otherBus->effectChain()->effects(), (QList<MixerEffect*>{ otherCompressor, otherLimiter, otherFader }));
    EXPECT_TRUE(rackEffects() == bus->effectChain()->effects());
    selection->setSelection(QList<ManagedObject*>{ event });
    // The deck goes first and the evaluator after it, while the events and the editor view still
    // exist.
    deck.reset();
    delete evaluator;
}

} // namespace

namespace {

TEST_F(EffectsDeckMenusTest, ScopeInIsOfferedWhileTheDeckEditsASnapshot)
{
    auto* compressor = insert<CompressorEffect>("CompressorEffect", music, 0);
    deck->setObject(music);
    rightClick(compressor);
    std::unique_ptr<QMenu> menu = menuAt(compressor);
    // Without a snapshot the entry is left out altogether instead of being shown disabled.
    EXPECT_FALSE(topEntries(menu.get()).contains(QStringLiteral("Scope In")));
    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    editorContext->setSnapshotInDeck(snapshot);
    // Setting the snapshot on the context has to reach the deck at once, as the menu built next
    // depends on it.
    ASSERT_EQ(deck->snapshot(), snapshot);
    menu = menuAt(compressor);
    QAction* scope = entry(menu.get(), QStringLiteral("Scope In"));
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->isCheckable());
    EXPECT_FALSE(scope->isChecked());
    scope->trigger();
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Scope In Properties"));
    // The tick shows whether the compressor is scoped in, and it is set when the menu is built, so
    // the state after the command is read from a new one.
    menu = menuAt(compressor);
    EXPECT_TRUE(entry(menu.get(), QStringLiteral("Scope In"))->isChecked());
    // Takes the snapshot off the shared context again, before the fixture is torn down.
    editorContext->setSnapshotInDeck(nullptr);
}

} // namespace

namespace zevo_test_paths {
extern const char PLUGIN_LIBRARIES[];
}

namespace {

// The plug-in libraries our own engine tests build, by the variant of what they export.
QString testPluginLibrary(int variant)
{
    // The folder fills %1 and the variant %2, so variant 7 gives a file named
    // libzevo_test_plugins_7.so.
    return QStringLiteral("%1/libzevo_test_plugins_%2.so")
        .arg(QLatin1String(zevo_test_paths::PLUGIN_LIBRARIES))
        .arg(variant);
}

TEST_F(EffectsDeckMenusTest, PlugInEffectsAreGroupedByCompanyWithCompanylessOnesLastByName)
{
    WorkspacePlugins* plugins = WorkspacePlugins::instance(music);
    ASSERT_NE(plugins, nullptr) << "the test project's sound system";
    // "Zevo Test Gain" (the maker named in its name) and "MyVST" (no maker), loaded from files.
    for (int variant : { 7, 9 }) {
        // Checked first so that a library that was not built is reported by its path, not as an
        // entry missing from a menu later on.
        ASSERT_TRUE(QFileInfo::exists(testPluginLibrary(variant))) << testPluginLibrary(variant).toStdString();
        // Loading comes before the menu is built, since the menu lists the plug-ins known at that
        // moment.
        plugins->loadPluginFile(QFileInfo(testPluginLibrary(variant)));
    }
    deck->setObject(music);
    std::unique_ptr<QMenu> menu = menuAt(music->effectChain()->fader());
    QMenu* effects = subMenu(menu.get(), QStringLiteral("Insert Effect"));
    ASSERT_NE(effects, nullptr);
    QMenu* offered = subMenu(effects, QStringLiteral("Plug-in Effects"));
    ASSERT_NE(offered, nullptr);
    // The linked plug-ins of other makers and the loaded ones; the one taking 3D positions is
    // listed but cannot go on a project bus.
    EXPECT_EQ(entriesOf(offered), (QStringList{ "McDSP>", "  ML1 Limiter", "Two Big Ears>", "  3Dception (off)",
                                      "Zevo>", "  Test Gain", "MyVST" }));

    // On an event's bus the 3D plug-in is usable, and an entry inserts its plug-in as one step.
    deck->setObject(bus);
    // The old menu is destroyed by the assignment and its sub-menus with it, so "offered" has to
    // be looked up again.
    menu = menuAt(qobject_cast<MixerBusEffectChain*>(bus->effectChain())->fader());
    offered = subMenu(subMenu(menu.get(), QStringLiteral("Insert Effect")), QStringLiteral("Plug-in Effects"));
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(entriesOf(offered).contains(QStringLiteral("  3Dception")));
    QAction* gain = entry(subMenu(offered, QStringLiteral("Zevo")), QStringLiteral("Test Gain"));
    ASSERT_NE(gain, nullptr);
    // The new effect is found by comparing the chain before and after, so the test does not depend
    // on the side of the fader that the menu point chose.
    const QList<MixerEffect*> before = bus->effectChain()->effects();
    gain->trigger();
    const QList<MixerEffect*> after = bus->effectChain()->effects();
    ASSERT_EQ(after.size(), before.size() + 1);
    PluginEffect* inserted = nullptr;
    for (MixerEffect* effect : after) {
        if (!before.contains(effect))
            inserted = qobject_cast<PluginEffect*>(effect);
    }
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Add Effect"));
    ASSERT_NE(inserted->plugin(), nullptr);
    // The identifier keeps the full name, while the menu shows "Test Gain" under its maker's
    // sub-menu.
    EXPECT_EQ(inserted->plugin()->identifier(), QStringLiteral("Zevo Test Gain"));
    EXPECT_TRUE(rackEffects() == bus->effectChain()->effects());
    // The new unit is the loaded plug-in's, without the cover of a plug-in that failed to load.
    EffectsUnitGraphicsWidget* unit = unitOf(inserted);
    ASSERT_NE(unit, nullptr);
    // Looks at the unit's direct children. An overlay that exists but is hidden does not count as
    // an issue.
    const auto issueShown = [&] {
        for (QGraphicsItem* child : unit->childItems()) {
            if (dynamic_cast<PluginIssueOverlay*>(child) && child->isVisible())
                return true;
        }
        return false;
    };
    // An overlay may be shown for a moment while the new effect starts up, so the check waits for
    // it to go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !issueShown(); }, 5000)) << "the new plug-in effect shows an issue";
    // Its titles name the plug-in as the menu entry did, not by its identifier.
    const auto titles = [&] {
        QStringList shown;
        // The scene's list takes in items at any depth, and those of other units are skipped by
        // the ancestor check. A direct child turns up in both lists, which is why duplicates are
        // removed at the end.
        for (QGraphicsItem* item : unit->childItems() + unit->scene()->items()) {
            if (!unit->isAncestorOf(item))
                continue;
            if (auto* label = dynamic_cast<DeckLabel*>(item))
                shown << label->text();
            else if (auto* tab = dynamic_cast<DeckUnitTab*>(item); tab && !tab->title().isEmpty())
                shown << tab->title();
            else if (auto* panel = dynamic_cast<DeckPanel*>(item))
                shown << panel->title();
        }
        shown.removeDuplicates();
        return shown;
    };
    // Both halves matter: the short name has to be shown, and the full identifier must not be left
    // in any of the titles.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QStringList shown = titles();
        return shown.contains(QStringLiteral("Test Gain")) && !shown.contains(inserted->plugin()->identifier());
    }, 5000)) << titles().join(QStringLiteral(", ")).toStdString();
}

// The messages written while it is alive.
class MessageLog
{
public:
    // The list is set before the handler is installed, so the first message already has somewhere
    // to go. Installing returns the previous handler, which is kept for the destructor.
    MessageLog() { sLines = &mLines, mPrevious = qInstallMessageHandler(&record); }
    ~MessageLog()
    {
        // The old handler goes back in before the pointer is cleared, so new messages no longer
        // arrive here when the list goes away.
        qInstallMessageHandler(mPrevious);
        sLines = nullptr;
    }
    // Empties the log as it returns it, so a message is handed out once and later calls give just
    // what came since.
    QStringList take() { return std::exchange(mLines, QStringList()); }

private:
    // Qt takes a plain function pointer, so this has to be static and reach the list through
    // sLines. Messages are not passed on to the previous handler.
    static void record(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (sLines)
            sLines->append(text);
    }
    // Shared by the whole class, so one log can be alive at a time; a second would redirect the
    // messages of the first.
    static QStringList* sLines;
    QStringList mLines;
    QtMessageHandler mPrevious;
};
QStringList* MessageLog::sLines = nullptr;

// Every dial among the item's descendants.
void collectDials(QGraphicsItem* item, QList<DeckDialControl*>* dials)
{
    // Goes depth first through the children, not counting the item itself. A dial's own children
    // are searched as well, so nested dials are found.
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* dial = dynamic_cast<DeckDialControl*>(child))
            dials->append(dial);
        collectDials(child, dials);
    }
}

TEST_F(EffectsDeckMenusTest,
    DraggingAPluginsDialsShowsTheirValuesAndReportsOnceOnlyAParameterThePluginCannotTake)
{
    WorkspacePlugins* plugins = WorkspacePlugins::instance(music);
    ASSERT_NE(plugins, nullptr) << "the test project's sound system";
    // Both declare an int "Mode": "Zevo Test Gain" takes it, "MyVST" has float callbacks only.
    const struct
    {
        int variant;
        const char* maker; // its submenu, or none
        const char* name;
        // How many failures "Mode" may report in one pass: none for the plug-in that takes an int,
        // one for the plug-in with float callbacks only.
        int modeReports;
    } units[] = {
        { 7, "Zevo", "Test Gain", 0 },
        { 9, nullptr, "MyVST", 1 },
    };
    for (const auto& plugin : units) {
        ASSERT_TRUE(QFileInfo::exists(testPluginLibrary(plugin.variant)))
            << testPluginLibrary(plugin.variant).toStdString();
        plugins->loadPluginFile(QFileInfo(testPluginLibrary(plugin.variant)));
    }
    for (const auto& plugin : units) {
        SCOPED_TRACE(plugin.name);
        // On a project bus, and on an event's own master bus as the example has it.
        for (MixerBus* owner : { static_cast<MixerBus*>(music), bus }) {
            // The traces name the plug-in, the bus, the parameter and the direction, since one
            // failing line can be reached from many passes.
            SCOPED_TRACE(owner->uiName().toStdString());
            deck->setObject(owner);
            std::unique_ptr<QMenu> menu = menuAt(owner->effectChain()->fader());
            QMenu* offered = subMenu(
                subMenu(menu.get(), QStringLiteral("Insert Effect")), QStringLiteral("Plug-in Effects"));
            ASSERT_NE(offered, nullptr);
            // A plug-in with a maker is found in that maker's sub-menu under its short name, one
            // without directly in the plug-in menu.
            QAction* choice = plugin.maker
                ? entry(subMenu(offered, QString::fromLatin1(plugin.maker)), QString::fromLatin1(plugin.name))
                : entry(offered, QString::fromLatin1(plugin.name));
            ASSERT_NE(choice, nullptr);
            const QList<MixerEffect*> before = owner->effectChain()->effects();
            // From the insertion on: a bus already running pushes the values at once.
            MessageLog log;
            // Collects the messages for one parameter. It is cleared after each parameter, so the
            // first one, "Mode", also answers for what the insertion itself wrote.
            QStringList lines;
            choice->trigger();
            PluginEffect* inserted = nullptr;
            for (MixerEffect* effect : owner->effectChain()->effects()) {
                if (!before.contains(effect))
                    inserted = qobject_cast<PluginEffect*>(effect);
            }
            ASSERT_NE(inserted, nullptr);
            ASSERT_TRUE(inserted->runtimeEffect()->isValid()) << "the loaded plug-in runs in the tool";
            EffectsUnitGraphicsWidget* unit = unitOf(inserted);
            ASSERT_NE(unit, nullptr);
            // The tool's instance of the bus runs the plug-in: a project bus's is made on demand (as
            // while the mixer meters it), an event's bus has one while the event plays.
            auto* busTwin = qobject_cast<RuntimeBus*>(owner->runtimeStrip());
            // The bus's own strip is asked for before playback, because the plug-in instance
            // awaited below belongs to a running bus.
            ASSERT_NE(busTwin, nullptr);
            // Null for the project bus, which needs no event to play. The same pointer decides at
            // the end whether there is something to stop.
            RuntimeEvent* audition = owner == bus ? event->runtimeEvent() : nullptr;
            if (audition) {
                // Acquiring is paired with the release at the end of the pass, and the instance
                // has to exist before it can play.
                audition->acquireEventInstance();
                audition->play();
            }
            // The instance appears some time after the insertion. Dragging without it would change
            // the model alone, and a plug-in that cannot take the value would have nothing to
            // report.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return inserted->runtimeEffect()->effectInstance() != nullptr; }, 20000));
            settle();

            const struct
            {
                const char* parameter;
                int reports;
            } cases[] = {
                { "Mode", plugin.modeReports },
                { "Gain", 0 },
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.parameter);
                // Collected again for each parameter, so no pointer is kept from the previous
                // pass.
                QList<DeckDialControl*> dials;
                collectDials(unit, &dials);
                DeckDialControl* dial = nullptr;
                for (DeckDialControl* candidate : dials) {
                    // A dial may have no accessor, or one for an object that is not a plug-in
                    // parameter. Both are passed over, and the dial is then picked by the
                    // parameter's name.
                    PropertyAccessor* accessor = candidate->propertyAccessor();
                    auto* parameter = accessor ? qobject_cast<PluginParameter*>(accessor->object()) : nullptr;
                    if (parameter && parameter->name() == QLatin1String(c.parameter))
                        dial = candidate;
                }
                ASSERT_NE(dial, nullptr) << dials.size() << " dials";
                PluginParameter* parameter
                    = qobject_cast<PluginParameter*>(dial->propertyAccessor()->object());
                EXPECT_FALSE(dial->valueLabel()->text().isEmpty()) << "before the drag";

                // Drags up, then down, in steps of 10 pixels with the platform's pointer, each step a
                // write of the parameter; the label shows the stored value after each.
                const QPoint at = pointOf(dial->dialGraphicsWidget());
                // Screen y grows downwards, so direction 1 subtracts and moves the pointer up.
                // Four steps of 10 take it 40 pixels away from the press point, and the second
                // round goes the same distance down.
                for (int direction : { 1, -1 }) {
                    SCOPED_TRACE(direction);
                    const QVariant before = parameter->value();
                    // The pointer is put on the dial before the press, so that the first step is a
                    // move of 10 pixels and not a jump from where the last drag ended.
                    QCursor::setPos(viewport()->mapToGlobal(at));
                    settle();
                    // The press goes to the window and not to the viewport, so the point is mapped
                    // from the viewport to the deck.
                    QTest::mousePress(
                        deck->windowHandle(), Qt::LeftButton, {}, viewport()->mapTo(deck.get(), at));
                    for (int step = 1; step <= 4; ++step) {
                        QCursor::setPos(viewport()->mapToGlobal(at - QPoint(0, 10 * step * direction)));
                        settle();
                        const QString shown = dial->valueLabel()->text();
                        EXPECT_FALSE(shown.isEmpty()) << "step " << step;
                        // The expected text comes from the accessor's own formatting of the stored
                        // value, so the test does not fix a unit or a number of decimals.
                        EXPECT_EQ(shown, dial->propertyAccessor()->valueAsString(parameter->value(), 0))
                            << "step " << step;
                    }
                    QTest::mouseRelease(
                        deck->windowHandle(), Qt::LeftButton, {}, viewport()->mapTo(deck.get(), at));
                    settle();
                    // Compared for each direction separately, so a dial that answers in one
                    // direction only would not pass.
                    EXPECT_NE(parameter->value(), before) << "the drag stores a new value";
                    lines << log.take();
                }
                // Picks up what was written after the last drag's log was taken.
                lines << log.take();
                // Counts the lines that name the setter for the parameter's type: kind 0 is a
                // float, and the others are counted as ints.
                int reports = 0;
                for (const QString& line : lines)
                    reports += line.contains(QLatin1String(parameter->kind() == 0 ? "setValueFloat" : "setValueInt")) ? 1 : 0;
                EXPECT_EQ(reports, c.reports) << lines.join(QLatin1Char('\n')).toStdString();
                // Each drag makes four steps, so the two drags write the value up to eight times,
                // and still one failure of at most two lines is allowed. Where none is expected
                // the limit is 0, so even an unrelated message fails the check.
                EXPECT_LE(lines.size(), 2 * c.reports) << "one failure, as its code and its call: "
                                                       << lines.join(QLatin1Char('\n')).toStdString();
                lines.clear();
                // A float parameter's live value is the plug-in effect instance's, which the drag set.
                if (parameter->kind() == 0) {
                    RuntimeAutomatableObjectProperty* live
                        = parameter->runtimeProperty(QStringLiteral("value"));
                    ASSERT_NE(live, nullptr);
                    // The live value may lag behind the drag, so it is polled. It is first checked
                    // for being valid, as an invalid value would convert to 0 and could match a
                    // parameter that stands at 0.
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] {
                            return live->currentValue().isValid()
                                && live->currentValue().toFloat() == parameter->value().toFloat();
                        },
                        5000))
                        << live->currentValue().toFloat() << " against " << parameter->value().toFloat();
                }
            }
            // Stopped before the instance is released, so that the next pass starts without an
            // audition still running.
            if (audition) {
                audition->stopImmediate();
                audition->releaseEventInstance();
            }
        }
    }
}

TEST_F(EffectsDeckMenusTest, CopyEffectToAllCopiesTheEffectIntoEveryBulkEditedEventInOneStep)
{
    Event* other = project->addEvent(QString(), QStringLiteral("Engine Stop"));
    ASSERT_NE(other, nullptr);
    MixerBus* otherBus = other->mixer()->masterBus();
    auto* evaluator = new EventBulkEditEvaluator(editorView->bulkEditModel());
    evaluator->setSelectionModel(editorView->editorSelectionModel());
    auto* compressor = insert<CompressorEffect>("CompressorEffect", bus, 0);
    // Gives the compressor a value to recognise: the copy is checked for -30 later, so inserting a
    // new compressor with other settings would not pass.
    edit([&] { compressor->setThreshold(-30.0f); });
    // Kept for two checks: the copy must add exactly one effect, and undo must bring back this
    // very list.
    const QList<MixerEffect*> otherBefore = otherBus->effectChain()->effects();
    ManagedObjectSelectionModel* selection = editorView->editorSelectionModel();
    selection->setCurrentAndSelection(event);

    // Without bulk editing the entry is not offered.
    deck->setObject(bus);
    rightClick(compressor);
    std::unique_ptr<QMenu> menu = menuAt(compressor);
    EXPECT_FALSE(topEntries(menu.get()).contains(QStringLiteral("Copy Effect to All")));

    selection->setSelection(QList<ManagedObject*>{ event, other });
    // The wait is for the chain's equivalent and not the compressor's, because the other event has
    // no compressor yet that could match it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !bulkEditEquivalentsIn(deck->bulkEditModel(), bus->effectChain(), EffectChain::staticMetaObject).isEmpty(); },
        5000));
    // The menu is built again after the equivalents exist, since the entry depends on them.
    rightClick(compressor);
    menu = menuAt(compressor);
    QAction* copy = entry(menu.get(), QStringLiteral("Copy Effect to All"));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Copy Effect to All"));
    const QList<MixerEffect*> otherAfter = otherBus->effectChain()->effects();
    ASSERT_EQ(otherAfter.size(), otherBefore.size() + 1);
    // The compressor is first in its own chain, so its copy has to be first in the other one,
    // ahead of the effects already there.
    auto* copied = qobject_cast<CompressorEffect*>(otherAfter.first());
    ASSERT_NE(copied, nullptr) << "at the index the effect has in its own chain";
    EXPECT_FLOAT_EQ(copied->threshold(), -30.0f);
    // Compressor and fader: the command copies into the other chains and must not add a second
    // compressor to the source.
    EXPECT_EQ(bus->effectChain()->effects().size(), 2) << "its own chain keeps one";
    // A single undo has to take the copy out again, so the insertion into the other event belongs
    // to the same step as the command.
    undoStack()->undo();
    EXPECT_TRUE(otherBus->effectChain()->effects() == otherBefore);
    // Goes back to one selected event before the deck and then the evaluator are destroyed, so
    // bulk editing has ended by that time.
    selection->setSelection(QList<ManagedObject*>{ event });
    deck.reset();
    delete evaluator;
}

} // namespace
