// The mixing desk over a project mixer: the bus groupings and the VCA row follow the model,
// strips follow the filter, and the selection, the current strip and the context menu's edits
// work through real clicks.
#include "MixerTestSupport.h"

#include "../sourcecontrol/FakeSourceControlProvider.h"

#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/PropertyBindingDelegate.h"
#include "Controls/BusMeters.h"
#include "Controls/ControlSurfaceBindableSource.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Controls/FaderHandles.h"
#include "Controls/FadingGraphicsItem.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckControls.h"
#include "Editor/MixerStripFilter.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "Editor/SelectionGraphicsItem.h"
#include "EditorSettings.h"
#include "Entity.h"
#include "Mixer/MixerBirdsEyeGraphicsView.h"
#include "Mixer/MixerFaderGraphicsWidget.h"
#include "Mixer/MixerMasterGraphicsWidget.h"
#include "Mixer/MixerStripSections.h"
#include "Model/EventMixer.h"
#include "Model/Folder.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerSend.h"
#include "Model/Snapshot.h"
#include "Model/ThreeEQEffect.h"
#include "Model/UiMixerView.h"
#include "PropertyAccessor.h"
#include "SourceControl/SourceControlMenu.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QKeySequence>

#include <cmath>
#include <functional>
#include <QTimer>
#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>
#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QUuid>

namespace {

QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

QList<ThreeEQEffect*> threeEQs(MixerBus* bus)
{
    QList<ThreeEQEffect*> found;
    for (MixerEffect* effect : bus->effectChain()->effects()) {
        if (auto* eq = qobject_cast<ThreeEQEffect*>(effect))
            found << eq;
    }
    return found;
}

QList<MixerSend*> sends(MixerBus* bus)
{
    QList<MixerSend*> found;
    for (MixerEffect* effect : bus->effectChain()->effects()) {
        if (auto* send = qobject_cast<MixerSend*>(effect))
            found << send;
    }
    return found;
}

} // namespace

TEST_F(MixerDeskTest, TheHierarchyPlacesDeeperGroupsFirstAndHidesEventInputsOnTheMixingDesk)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g2 = group(QStringLiteral("G2"));
    returnBus(QStringLiteral("R"));
    Event* e = event(QStringLiteral("E"));
    group(QStringLiteral("G1a"), g1);
    ASSERT_EQ(e->mixerInput()->output(), master);
    openDesk();

    EXPECT_EQ(groupingNames(), (QStringList { "G1a", "G1", "G2", "master" }));
    MixerBusGroupingGraphicsWidget* top = desk->hierarchy()->groupingFor(master);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(names(top->stripWidgets()), (QStringList { "G1", "G2", "R", "Reverb" }));
    EXPECT_TRUE(top->isHidden(e->mixerInput()));
    // Returns stand by name among their kind; strips stand left to right in that order; groupings without
    // strips take no width.
    const QList<MixerStripGraphicsWidget*> strips = desk->allStripWidgets();
    EXPECT_EQ(names(strips), (QStringList { "G1a", "G1", "G2", "R", "Reverb" }));
    for (int i = 1; i < strips.size(); ++i)
        EXPECT_LT(strips.at(i - 1)->scenePos().x(), strips.at(i)->scenePos().x());
    EXPECT_EQ(desk->hierarchy()->groupingFor(g2)->size().width(), 0);

    // Rerouting G1a into G2 moves its grouping behind G2's place; moving G2 before G1 re-places both.
    MixerGroup* g1a = qobject_cast<MixerGroup*>(g1->inputNamed(QStringLiteral("G1a")));
    edit([&] { g2->insertInput(0, g1a); });
    settle();
    EXPECT_EQ(groupingNames(), (QStringList { "G1a", "G1", "G2", "master" }));
    EXPECT_EQ(desk->hierarchy()->groupingFor(g1)->stripWidgets().size(), 0);
    EXPECT_EQ(names(desk->hierarchy()->groupingFor(g2)->stripWidgets()), QStringList { "G1a" });
    edit([&] { master->moveInput(master->indexOfInput(g2), 0); });
    settle();
    EXPECT_EQ(groupingNames(), (QStringList { "G1a", "G2", "G1", "master" }));
    EXPECT_EQ(names(top->stripWidgets()), (QStringList { "G2", "G1", "R", "Reverb" }));
}

TEST_F(MixerDeskTest, AReturnLandsBetweenGroupsAndInputsAndAVcaAtIndexZeroStandsLeft)
{
    group(QStringLiteral("G1"));
    group(QStringLiteral("G2"));
    Event* e = event(QStringLiteral("E"));
    vca(QStringLiteral("V1"));
    openDesk();
    // Showing every strip through a selection, event inputs included.
    ManagedObjectSelectionModel everything;
    QList<ManagedObject*> all;
    for (MixerBus* input : master->inputs()) {
        if (input != reverb)
            all << input;
    }
    everything.setSelection(all);
    context->mixerStripFilter()->setSelectionModel(&everything);
    settle();
    MixerBusGroupingGraphicsWidget* top = desk->hierarchy()->groupingFor(master);
    EXPECT_EQ(names(top->stripWidgets()), (QStringList { "G1", "G2", "E" }));

    MixerReturn* r = returnBus(QStringLiteral("R"));
    all << r << reverb;
    everything.setSelection(all);
    settle();
    EXPECT_EQ(names(top->stripWidgets()), (QStringList { "G1", "G2", "R", "Reverb", "E" }));
    ASSERT_NE(strip(e->mixerInput()), nullptr);

    // VCAs: the filter hides those outside the selection; without it a VCA made at index 0 is leftmost.
    context->mixerStripFilter()->setSelectionModel(nullptr);
    settle();
    MixerVCA* v0 = vca(QStringLiteral("V0"));
    edit([&] { mixer->moveVca(mixer->indexOfVca(v0), 0); });
    settle();
    EXPECT_EQ(names(desk->vcaRow()->stripWidgets()), (QStringList { "V0", "V1" }));
    EXPECT_GT(desk->vcaRow()->scenePos().x(), desk->hierarchy()->scenePos().x());
}

// A new or renamed bus stands among its kind by name, as a reopened project lists it: the desk shows the
// same order before the save and after reopening.
TEST_F(MixerDeskTest, NewAndRenamedBusesStandByNameAsTheReopenedProjectShowsThem)
{
    returnBus(QStringLiteral("Hall"));
    returnBus(QStringLiteral("Plate"));
    group(QStringLiteral("Music"));
    group(QStringLiteral("Ambience"));
    openDesk();
    MixerBusGroupingGraphicsWidget* top = desk->hierarchy()->groupingFor(master);
    ASSERT_NE(top, nullptr);
    const QStringList made { "Ambience", "Music", "Hall", "Plate", "Reverb" };
    EXPECT_EQ(names(top->stripWidgets()), made);

    // A rename moves the bus in the rename's undo step; the undo moves it back.
    MixerReturn* plate = qobject_cast<MixerReturn*>(master->inputNamed(QStringLiteral("Plate")));
    ASSERT_NE(plate, nullptr);
    edit([&] { plate->setName(QStringLiteral("Chamber")); });
    settle();
    EXPECT_EQ(names(top->stripWidgets()), (QStringList { "Ambience", "Music", "Chamber", "Hall", "Reverb" }));
    dataSet->undoStack()->undo();
    settle();
    EXPECT_EQ(names(top->stripWidgets()), made);
    dataSet->undoStack()->redo();
    settle();
    const QStringList renamed { "Ambience", "Music", "Chamber", "Hall", "Reverb" };
    EXPECT_EQ(names(top->stripWidgets()), renamed);

    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    const QString path = QDir(saved.path()).filePath(QStringLiteral("Order.kavro"));
    ASSERT_TRUE(dataSet->saveAs(path));
    desk.reset();
    context.reset();
    WorkspaceWindowController* reopened = adopt(new WorkspaceDataSet(path, nullptr));
    ASSERT_NE(reopened->workspace(), nullptr);
    mixer = qobject_cast<Mixer*>(reopened->workspace()->mixer());
    ASSERT_NE(mixer, nullptr);
    master = mixer->masterBus();
    ASSERT_NE(master, nullptr);
    openDesk();
    top = desk->hierarchy()->groupingFor(master);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(names(top->stripWidgets()), renamed);
    const QString shot = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/MixerDeskReopenedOrder.png");
    EXPECT_TRUE(desk->grab().save(shot));
}

TEST_F(MixerDeskTest, AnAllHiddenGroupingTakesNoWidthAndTheHintFollowsTheStripCount)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    openDesk();
    EXPECT_TRUE(desk->hint()->isHidden());
    EXPECT_EQ(desk->hint()->stripCount(), 2);
    const double wide = desk->scene()->sceneRect().width();
    EXPECT_GT(wide, 0);

    // A mixer view that assigns nothing hides every strip: no grouping keeps a width.
    UiMixerView* view = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(mixer, QStringLiteral("UiMixerView"));
        held.append(made);
        view = qobject_cast<UiMixerView*>(made.data());
        mixer->addUiMixerView(view);
    });
    ASSERT_NE(view, nullptr);
    context->setUiMixerView(view);
    settle();
    EXPECT_EQ(desk->hierarchy()->groupingFor(master)->stripWidgets().size(), 0);
    EXPECT_TRUE(desk->hierarchy()->groupingFor(master)->effectiveSizeHint(Qt::PreferredSize).isEmpty());
    EXPECT_EQ(desk->scene()->sceneRect().width(), 0);
    EXPECT_EQ(desk->hint()->stripCount(), 0);
    EXPECT_FALSE(desk->hint()->isHidden());

    edit([&] { view->addAssignedStrip(g1); });
    settle();
    EXPECT_EQ(names(desk->hierarchy()->groupingFor(master)->stripWidgets()), QStringList { "G1" });
    EXPECT_TRUE(desk->hint()->isHidden());
}

TEST_F(MixerDeskTest, ShiftClicksSelectAcrossGroupingsAndEmptySpaceClears)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g1a = group(QStringLiteral("G1a"), g1);
    MixerGroup* g2 = group(QStringLiteral("G2"));
    MixerVCA* v = vca(QStringLiteral("V"));
    openDesk();
    // Left to right: G1a (in G1's grouping), then G1 and G2 (master's), then V.
    click(strip(g1a)->header());
    EXPECT_EQ(selection.current(), g1a);
    click(strip(v)->header(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(selection.selection(), (QList<ManagedObject*> { g1a, g1, g2, reverb, v }));
    EXPECT_TRUE(strip(g2)->isSelected());
    EXPECT_EQ(selection.current(), v);

    // Copy puts the current strip's braced id on the clipboard.
    desk->view()->setFocus();
    QTest::keySequence(desk->view(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), v->id().toString());
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QLatin1Char('{')));

    // A press on empty desk space clears the current object and the selection.
    QTest::mouseClick(desk->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(selection.current(), nullptr);
    EXPECT_TRUE(selection.selection().isEmpty());
    EXPECT_FALSE(strip(g2)->isSelected());

    // The selection model drives the scene without feeding back.
    selection.setSelection({ g2 });
    EXPECT_TRUE(strip(g2)->isSelected());
    EXPECT_FALSE(strip(g1)->isSelected());
}

TEST_F(MixerDeskTest, StripWidthsSetTheFaderMarginsAndMeterWidths)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    openDesk();
    auto* bus = qobject_cast<MixerBusGraphicsWidget*>(strip(g1));
    ASSERT_NE(bus, nullptr);
    struct Case
    {
        int width;
        double meter;
        double left;
        double right;
    };
    for (const Case& c : { Case { 56, 15.0, 14, 18 }, Case { 57, 6.0, 1, 5 }, Case { 58, 15.0, 14, 18 },
             Case { 104, 15.0, 14, 18 } }) {
        bus->updateStripWidth(c.width);
        EXPECT_EQ(bus->compactMeter()->meterWidth(), c.meter) << c.width;
        EXPECT_EQ(bus->preferredWidth(), c.width);
        // Left, top and bottom margins show in the track line's place.
        FaderBase* base = bus->fader()->faderBase();
        const QLineF track = base->trackLine();
        EXPECT_DOUBLE_EQ(track.x1() - base->rect().left() - base->handleExtent(), c.left) << c.width;
        EXPECT_DOUBLE_EQ(track.y1() - base->rect().top(), 27) << c.width;
        EXPECT_DOUBLE_EQ(base->rect().bottom() - track.y2(), 17) << c.width;
    }
}

TEST_F(MixerDeskTest, AStripTakesTheSettingsWidthAsItIsMadeAndFollowsItsChanges)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    if (settings->isUsingCompactMixerStrips())
        settings->toggleCompactMixerStrips();
    settings->toggleCompactMixerStrips();
    ASSERT_EQ(settings->mixerStripWidth(), int(EditorSettings::CompactMixerStripWidth));
    // Outside any scene: nothing polishes it.
    MixerBusGraphicsWidget made(g1);
    EXPECT_EQ(made.preferredWidth(), EditorSettings::CompactMixerStripWidth);
    EXPECT_EQ(made.compactMeter()->meterWidth(), 6.0);
    settings->toggleCompactMixerStrips();
    EXPECT_EQ(made.preferredWidth(), EditorSettings::NormalMixerStripWidth);
    EXPECT_EQ(made.compactMeter()->meterWidth(), 15.0);
    // A desk's strips follow too.
    openDesk();
    settings->toggleCompactMixerStrips();
    settle();
    EXPECT_EQ(strip(g1)->size().width(), EditorSettings::CompactMixerStripWidth);
    settings->toggleCompactMixerStrips();
    settle();
    EXPECT_EQ(strip(g1)->size().width(), EditorSettings::NormalMixerStripWidth);
}

TEST_F(MixerDeskTest, PressesOnAStripMakeItCurrentShiftLeavesTheHandleAndRightOnlyMakesCurrent)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g2 = group(QStringLiteral("G2"));
    openDesk();
    MixerStripGraphicsWidget* first = strip(g1);
    MixerStripGraphicsWidget* second = strip(g2);
    KindHandle* handle = second->fader()->valueHandle();
    const float volume = g2->volume();

    // A right press makes the strip current and never reaches the part.
    QSignalSpy pressed(second->fader(), &MixerFaderGraphicsWidget::handlePressed);
    QTest::mousePress(desk->view()->viewport(), Qt::RightButton, {}, viewPoint(handle));
    QTest::mouseRelease(desk->view()->viewport(), Qt::RightButton, {}, viewPoint(handle));
    EXPECT_EQ(selection.current(), g2);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_TRUE(selection.selection().isEmpty());

    // A plain drag on the handle moves the volume in one undo step and makes the strip current.
    click(first->header());
    const int before = undoCount();
    drag(desk->view(), handle, 60);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_LT(g2->volume(), volume);
    EXPECT_EQ(selection.current(), g2);
    EXPECT_EQ(undoCount(), before + 1);

    // A Shift press on the handle selects the range and the handle stays.
    const float moved = g2->volume();
    click(first->header());
    drag(desk->view(), handle, 60, Qt::ShiftModifier);
    EXPECT_EQ(g2->volume(), moved);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(selection.selection(), (QList<ManagedObject*> { g1, g2 }));
}

TEST_F(MixerDeskTest, AnEventInputFaderMovesTheEventsMasterVolume)
{
    Event* e = event(QStringLiteral("E"));
    openDesk();
    ManagedObjectSelectionModel shown;
    shown.setSelection({ e->mixerInput() });
    context->mixerStripFilter()->setSelectionModel(&shown);
    settle();
    MixerStripGraphicsWidget* input = strip(e->mixerInput());
    ASSERT_NE(input, nullptr);
    MixerMaster* eventMaster = e->mixerInput()->eventMasterBus();
    ASSERT_NE(eventMaster, nullptr);
    EXPECT_EQ(input->volumeObject(), eventMaster);
    EXPECT_EQ(input->faderHandleKind(), 0);
    EXPECT_EQ(input->kindColor(), QColor(QStringLiteral("#deac47")));
    const float before = eventMaster->volume();
    drag(desk->view(), input->fader()->valueHandle(), 40);
    EXPECT_LT(eventMaster->volume(), before);
    context->mixerStripFilter()->setSelectionModel(nullptr);
}

TEST_F(MixerDeskTest, AnEventInputHeaderShowsAndRenamesItsEvent)
{
    Event* e = event(QStringLiteral("Footsteps"));
    MixerGroup* g1 = group(QStringLiteral("G1"));
    openDesk();
    ManagedObjectSelectionModel shown;
    shown.setSelection({ e->mixerInput(), g1 });
    context->mixerStripFilter()->setSelectionModel(&shown);
    settle();
    MixerStripGraphicsWidget* input = strip(e->mixerInput());
    ASSERT_NE(input, nullptr);
    EditableSimpleLabelGraphicsItem* label = input->header()->nameLabel();
    EXPECT_EQ(label->text(), QStringLiteral("Footsteps"));
    // Other strips keep their own names.
    EXPECT_EQ(strip(g1)->header()->nameLabel()->text(), QStringLiteral("G1"));

    // A rename of the event shows at once.
    edit([&] { e->setName(QStringLiteral("Door Slam")); });
    EXPECT_EQ(label->text(), QStringLiteral("Door Slam"));

    // Editing the label in place renames the event, as one undo step.
    const int before = undoCount();
    // Through the window, so that the platform makes the press, release and double click.
    QWidget* top = desk->view()->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
        desk->view()->viewport()->mapTo(top, viewPoint(label)));
    ASSERT_NE(label->editor(), nullptr);
    label->editor()->selectAll();
    QTest::keyClicks(label->editor(), QStringLiteral("Rain"));
    QTest::keyClick(label->editor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(e->name(), QStringLiteral("Rain"));
    EXPECT_EQ(label->text(), QStringLiteral("Rain"));
    EXPECT_EQ(undoCount(), before + 1);
    dataSet->undoStack()->undo();
    EXPECT_EQ(label->text(), QStringLiteral("Door Slam"));
    context->mixerStripFilter()->setSelectionModel(nullptr);
}

// F2 on the selected strip, and "Rename" (F2) in its menu, open its name for editing as a double click
// does: a group, a return, a VCA and an event input (which renames its event), each in one undo step.
TEST_F(MixerDeskTest, FTwoAndTheMenusRenameOpenTheSelectedStripsName)
{
    Event* e = event(QStringLiteral("Footsteps"));
    MixerGroup* g = group(QStringLiteral("G1"));
    MixerReturn* r = returnBus(QStringLiteral("R1"));
    MixerVCA* v = vca(QStringLiteral("V1"));
    openDesk();
    ManagedObjectSelectionModel shown;
    shown.setSelection({ e->mixerInput(), g, r, v });
    context->mixerStripFilter()->setSelectionModel(&shown);
    settle();
    const struct
    {
        ManagedObject* strip;
        std::function<QString()> name;
    } cases[] = {
        { g, [&] { return g->name(); } },
        { r, [&] { return r->name(); } },
        { v, [&] { return v->name(); } },
        { e->mixerInput(), [&] { return e->name(); } },
    };
    int round = 0;
    for (const auto& c : cases) {
        for (const bool byMenu : { false, true }) {
            const QString typed = QStringLiteral("Renamed %1").arg(++round);
            SCOPED_TRACE(qPrintable(typed));
            MixerStripGraphicsWidget* widget = strip(c.strip);
            ASSERT_NE(widget, nullptr);
            click(widget->header());
            ASSERT_EQ(selection.current(), c.strip);
            EditableSimpleLabelGraphicsItem* label = widget->header()->nameLabel();
            desk->view()->setFocus();
            if (byMenu) {
                QString shortcut;
                QTimer::singleShot(0, [&] {
                    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    for (QAction* action : menu->actions()) {
                        if (action->text() == QStringLiteral("Rename")) {
                            shortcut = action->shortcut().toString();
                            menu->setActiveAction(action);
                            QTest::keyClick(menu, Qt::Key_Return);
                            return;
                        }
                    }
                    QTest::keyClick(menu, Qt::Key_Escape);
                });
                QTest::keyClick(desk->view(), Qt::Key_F10, Qt::ShiftModifier);
                EXPECT_EQ(shortcut, QStringLiteral("F2")) << "the menu shows Rename with its key";
            } else {
                QTest::keyClick(desk->view(), Qt::Key_F2);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return label->editor() && label->editor()->isVisible(); }, 5000));
            const int before = undoCount();
            label->editor()->selectAll();
            QTest::keyClicks(label->editor(), typed);
            QTest::keyClick(label->editor(), Qt::Key_Return);
            settle();
            EXPECT_EQ(c.name(), typed);
            EXPECT_EQ(undoCount(), before + 1);
        }
    }
    context->mixerStripFilter()->setSelectionModel(nullptr);
}

// Shift+F10 (as the Menu key) on the desk opens the menu of the selected strips at the leftmost's
// header, wherever the pointer is.
TEST_F(MixerDeskTest, TheKeyboardsMenuKeysOpenTheSelectedStripsMenu)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g2 = group(QStringLiteral("G2"));
    // Narrower than the test's screen, so that the menu shows where it is asked to.
    openDesk(760, 560);
    click(strip(g2)->header());
    click(strip(g1)->header(), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(selection.selection().size(), 2);
    MixerStripGraphicsWidget* leftmost = strip(g1)->scenePos().x() < strip(g2)->scenePos().x() ? strip(g1) : strip(g2);
    QCursor::setPos(desk->view()->viewport()->mapToGlobal(QPoint(2, 2)));
    QStringList entries;
    QPoint shownAt;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shownAt = menu->pos();
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->text();
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    desk->view()->setFocus();
    QTest::keyClick(desk->view(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(entries.contains(QStringLiteral("Set Color"))) << qPrintable(entries.join(QStringLiteral(", ")));
    EXPECT_EQ(shownAt, desk->view()->viewport()->mapToGlobal(viewPoint(leftmost->header())));
    EXPECT_EQ(selection.selection().size(), 2) << "the menu is about the selection, which stays";
}

// A clicked fader handle takes the keyboard: Up and Right raise the volume by a step of the track,
// Down and Left lower it, with Ctrl by a fine step, and the handle goes with the value; the project
// is marked modified, and presses in quick succession (a held key) are one undo step, as a drag is.
// Keys with other modifiers leave it.
TEST_F(MixerDeskTest, TheArrowKeysMoveTheFocusedFaderByStepsAsOneUndoStep)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    edit([&] { g1->setVolume(-10.0f); });
    openDesk();
    QApplication::setActiveWindow(desk.get());
    KindHandle* handle = strip(g1)->fader()->valueHandle();
    click(handle);
    ASSERT_TRUE(handle->hasFocus()) << "a click gives the handle the keyboard";
    dataSet->undoStack()->setClean();
    const int steps = undoCount();
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int direction;
    } presses[] = {
        { Qt::Key_Up, Qt::NoModifier, 1 },
        { Qt::Key_Right, Qt::NoModifier, 1 },
        { Qt::Key_Down, Qt::NoModifier, -1 },
        { Qt::Key_Left, Qt::NoModifier, -1 },
        { Qt::Key_Up, Qt::ControlModifier, 1 },
        { Qt::Key_Down, Qt::ControlModifier, -1 },
        { Qt::Key_Up, Qt::AltModifier, 0 },
        { Qt::Key_Down, Qt::ShiftModifier, 0 },
    };
    float coarse = 0.0f;
    for (const auto& press : presses) {
        SCOPED_TRACE(QKeySequence(int(press.modifiers) | press.key).toString().toStdString());
        const float before = g1->volume();
        const qreal shownBefore = handle->pos().y();
        QTest::keyClick(desk->view(), press.key, press.modifiers);
        const float moved = g1->volume() - before;
        if (press.direction == 0) {
            EXPECT_EQ(moved, 0.0f);
            continue;
        }
        EXPECT_GT(moved * press.direction, 0.0f) << "the volume moves the key's way";
        EXPECT_FALSE(dataSet->undoStack()->isClean());
        if (press.modifiers == Qt::NoModifier) {
            coarse = std::abs(moved);
            EXPECT_LT((handle->pos().y() - shownBefore) * press.direction, 0.0) << "the handle goes with it";
        } else {
            EXPECT_LT(std::abs(moved), coarse) << "Ctrl takes a fine step";
        }
    }
    EXPECT_EQ(undoCount(), steps + 1);
    dataSet->undoStack()->undo();
    EXPECT_FLOAT_EQ(g1->volume(), -10.0f);
}

TEST_F(MixerDeskTest, FlippingAPropertyDimsAndLocksTheOtherStripsAndUnflippingRestores)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g2 = group(QStringLiteral("G2"));
    openDesk();
    MixerStripPropertyFlipLogic* flip = context->propertyFlipLogic();
    MixerStripGraphicsWidget* first = strip(g1);
    MixerStripGraphicsWidget* second = strip(g2);
    ASSERT_EQ(first->flipLogic(), flip);

    flip->flip(g1, QByteArrayLiteral("pitch"));
    EXPECT_EQ(first->fader()->propertyAccessor()->propertyName(), QByteArrayLiteral("pitch"));
    EXPECT_TRUE(first->showsFlippedProperty());
    EXPECT_EQ(second->fader()->propertyAccessor()->propertyName(), QByteArrayLiteral("volume"));
    EXPECT_FALSE(second->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_TRUE(second->isHiddenInBirdsEye());
    EXPECT_FALSE(first->isHiddenInBirdsEye());
    EXPECT_TRUE(first->flags() & QGraphicsItem::ItemIsSelectable);

    flip->unflip();
    for (MixerStripGraphicsWidget* shown : { first, second }) {
        EXPECT_EQ(shown->fader()->propertyAccessor()->propertyName(), QByteArrayLiteral("volume"));
        EXPECT_TRUE(shown->flags() & QGraphicsItem::ItemIsSelectable);
        EXPECT_FALSE(shown->isHiddenInBirdsEye());
    }
}

TEST_F(MixerDeskTest, EachHeaderLaysOutItsKindCentredAboveItsName)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerVCA* drums = vca(QStringLiteral("Drums"));
    openDesk();
    struct Case
    {
        MixerStrip* strip;
        QString kind;
        QString name;
    };
    for (const Case& c : { Case { g1, QStringLiteral("Group"), QStringLiteral("G1") },
             Case { reverb, QStringLiteral("Return"), QStringLiteral("Reverb") },
             Case { drums, QStringLiteral("VCA"), QStringLiteral("Drums") } }) {
        MixerStripGraphicsWidget* shown = strip(c.strip);
        ASSERT_NE(shown, nullptr) << qPrintable(c.name);
        MixerStripHeaderGraphicsWidget* header = shown->header();
        SimpleLabelGraphicsItem* kind = header->kindLabel();
        EditableSimpleLabelGraphicsItem* name = header->nameLabel();
        EXPECT_EQ(kind->text(), c.kind);
        EXPECT_EQ(name->text(), c.name);
        EXPECT_EQ(kind->labelFont().pixelSize(), 10);
        EXPECT_EQ(name->labelFont().pixelSize(), 12);
        // The kind is as wide as its text and centred; the name spans the header inside its
        // 1-pixel margins, 3 pixels below the kind.
        const QRectF bounds = header->rect();
        EXPECT_NEAR(kind->geometry().width(), kind->effectiveSizeHint(Qt::PreferredSize).width(), 0.5) << qPrintable(c.name);
        EXPECT_NEAR(kind->geometry().center().x(), bounds.center().x(), 0.5) << qPrintable(c.name);
        EXPECT_DOUBLE_EQ(kind->geometry().top(), 5.0);
        EXPECT_DOUBLE_EQ(name->geometry().left(), 1.0);
        EXPECT_DOUBLE_EQ(name->geometry().right(), bounds.right() - 1);
        EXPECT_DOUBLE_EQ(name->geometry().top(), kind->geometry().bottom() + 3);
    }
}

TEST_F(MixerDeskTest, HeadersShowTheColourBarFromTheTableOnly)
{
    struct Case
    {
        const char* name;
        QColor colour;
    };
    for (const Case& c : { Case { "Red", QColor(238, 79, 58) }, Case { "Cyan", QColor(58, 178, 238) },
             Case { "", QColor() }, Case { "Purple", QColor() } })
        EXPECT_EQ(MixerStripHeaderGraphicsWidget::stripColor(QString::fromLatin1(c.name)), c.colour) << c.name;
    MixerGroup* g1 = group(QStringLiteral("G1"));
    openDesk();
    edit([&] { g1->setColor(QStringLiteral("Red")); });
    MixerStripHeaderGraphicsWidget* header = strip(g1)->header();
    QImage picture(header->size().toSize(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        QStyleOptionGraphicsItem option;
        option.exposedRect = header->boundingRect();
        header->paint(&painter, &option, nullptr);
    }
    // The bar runs along the bottom edge: 6 pixels high.
    const QColor bar = picture.pixelColor(picture.width() / 2, picture.height() - 3);
    EXPECT_EQ(bar, QColor(238, 79, 58));
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 10), QColor(Qt::black));
}

TEST_F(MixerDeskTest, TheContextMenuAddsThreeEQsAndSendsEachInOneUndoStep)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g2 = group(QStringLiteral("G2"));
    MixerGroup* g3 = group(QStringLiteral("G3"));
    MixerReturn* a = returnBus(QStringLiteral("A"));
    openDesk();
    auto addEQ = [&](MixerBus* bus) {
        edit([&] {
            ManagedObjectPtr made = createNewObject(bus, QStringLiteral("ThreeEQEffect"));
            bus->effectChain()->insertEffect(0, qobject_cast<MixerEffect*>(made.data()));
        });
    };
    addEQ(g2);
    click(strip(g1)->header());
    click(strip(g3)->header(), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(selection.selection().size(), 3);

    std::unique_ptr<QMenu> menu(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g2)->header()))));
    ASSERT_NE(menu, nullptr);
    QAction* eq = actionNamed(menu.get(), QStringLiteral("Add 3-EQ"));
    ASSERT_NE(eq, nullptr);
    EXPECT_TRUE(eq->isEnabled());
    int before = undoCount();
    eq->trigger();
    EXPECT_EQ(undoCount(), before + 1);
    for (MixerBus* bus : { static_cast<MixerBus*>(g1), static_cast<MixerBus*>(g2), static_cast<MixerBus*>(g3) })
        EXPECT_EQ(threeEQs(bus).size(), 1);
    EXPECT_EQ(g1->effectChain()->effects().indexOf(threeEQs(g1).first()), 0);
    menu.reset(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g2)->header()))));
    EXPECT_FALSE(actionNamed(menu.get(), QStringLiteral("Add 3-EQ"))->isEnabled());

    // g1 already sends to A: the pre-fader entry stays, and one send goes to the others, before their fader.
    edit([&] {
        ManagedObjectPtr made = createNewObject(g1, QStringLiteral("MixerSend"));
        auto* send = qobject_cast<MixerSend*>(made.data());
        send->setMixerReturn(a);
        g1->effectChain()->addEffect(send);
    });
    menu.reset(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g2)->header()))));
    QMenu* pre = actionNamed(menu.get(), QStringLiteral("Add Pre-Fader Send"))->menu();
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(actionTexts(pre), (QStringList { "A", "Reverb", "New Return \"B\"" }));
    before = undoCount();
    actionNamed(pre, QStringLiteral("A"))->trigger();
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(sends(g1).size(), 1);
    for (MixerBus* bus : { static_cast<MixerBus*>(g2), static_cast<MixerBus*>(g3) }) {
        ASSERT_EQ(sends(bus).size(), 1);
        MixerSend* send = sends(bus).first();
        EXPECT_EQ(send->mixerReturn(), a);
        EXPECT_FLOAT_EQ(send->level(), -80.0f);
        const QList<MixerEffect*> chain = bus->effectChain()->effects();
        EXPECT_EQ(chain.indexOf(send) + 1, chain.indexOf(bus->effectChain()->fader()));
    }
    // Every selected bus now sends to A: it leaves both submenus.
    menu.reset(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g2)->header()))));
    EXPECT_EQ(actionTexts(actionNamed(menu.get(), QStringLiteral("Add Post-Fader Send"))->menu()),
        (QStringList { "Reverb", "New Return \"B\"" }));

    // A post-fader send to a new return: one return named as shown, one send per bus at the chain's end.
    before = undoCount();
    actionNamed(actionNamed(menu.get(), QStringLiteral("Add Post-Fader Send"))->menu(), QStringLiteral("New Return \"B\""))
        ->trigger();
    EXPECT_EQ(undoCount(), before + 1);
    auto* b = qobject_cast<MixerReturn*>(master->inputNamed(QStringLiteral("B")));
    ASSERT_NE(b, nullptr);
    for (MixerBus* bus : { static_cast<MixerBus*>(g1), static_cast<MixerBus*>(g2), static_cast<MixerBus*>(g3) }) {
        MixerSend* last = qobject_cast<MixerSend*>(bus->effectChain()->effects().last());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->mixerReturn(), b);
    }
    // One undo takes the return and its sends away again.
    dataSet->undoStack()->undo();
    EXPECT_EQ(master->inputNamed(QStringLiteral("B")), nullptr);
}

TEST_F(MixerDeskTest, AThreeEQRowMadeWhenItsFirstThreeEQArrivesShowsItsValuesAndAnswersClicks)
{
    MixerGroup* early = group(QStringLiteral("Early"));
    MixerGroup* late = group(QStringLiteral("Late"));
    auto addEQ = [&](MixerBus* bus, float lowGain) {
        ThreeEQEffect* eq = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(bus, QStringLiteral("ThreeEQEffect"));
            eq = qobject_cast<ThreeEQEffect*>(made.data());
            eq->setLowGain(lowGain);
            bus->effectChain()->insertEffect(0, eq);
        });
        return eq;
    };
    auto rowOf = [&](MixerBus* bus) -> MacroThreeEQGraphicsWidget* {
        QList<QGraphicsItem*> walk = strip(bus)->macroControls()->childItems();
        while (!walk.isEmpty()) {
            QGraphicsItem* item = walk.takeFirst();
            if (auto* row = dynamic_cast<MacroThreeEQGraphicsWidget*>(item))
                return row;
            walk += item->childItems();
        }
        return nullptr;
    };
    ThreeEQEffect* earlyEQ = addEQ(early, -6.0f);
    openDesk();
    MacroThreeEQGraphicsWidget* lateRow = rowOf(late);
    ASSERT_NE(lateRow, nullptr);
    EXPECT_FALSE(lateRow->isVisible());
    EXPECT_EQ(lateRow->powerButton(), nullptr) << "no controls while the bus has no 3-EQ";

    ThreeEQEffect* lateEQ = addEQ(late, -3.0f);
    settle();
    MacroThreeEQGraphicsWidget* earlyRow = rowOf(early);
    ASSERT_NE(earlyRow, nullptr);
    ASSERT_NE(lateRow->powerButton(), nullptr);
    EXPECT_TRUE(lateRow->isVisible());
    EXPECT_FLOAT_EQ(lateRow->lowDial()->propertyAccessor()->value().toFloat(), -3.0f);
    EXPECT_FLOAT_EQ(earlyRow->lowDial()->propertyAccessor()->value().toFloat(), -6.0f);
    EXPECT_EQ(lateRow->highDial()->propertyAccessor()->object(), lateEQ);
    // Laid out as the row its strip was made with.
    EXPECT_EQ(lateRow->size(), earlyRow->size());
    EXPECT_EQ(lateRow->mapRectToItem(strip(late), lateRow->rect()), earlyRow->mapRectToItem(strip(early), earlyRow->rect()));
    const QList<std::pair<QGraphicsWidget*, QGraphicsWidget*>> parts {
        { lateRow->powerButton(), earlyRow->powerButton() }, { lateRow->lowDial(), earlyRow->lowDial() },
        { lateRow->highDial(), earlyRow->highDial() } };
    for (const auto& [made, madeFirst] : parts) {
        EXPECT_FALSE(made->size().isEmpty());
        EXPECT_EQ(made->mapRectToItem(lateRow, made->rect()), madeFirst->mapRectToItem(earlyRow, madeFirst->rect()));
    }

    // A real click on the late row's power button bypasses its 3-EQ alone, as one step.
    EXPECT_TRUE(lateRow->powerButton()->button()->isChecked());
    const int before = undoCount();
    click(lateRow->powerButton());
    EXPECT_TRUE(lateEQ->bypass());
    EXPECT_FALSE(earlyEQ->bypass());
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_FALSE(lateRow->powerButton()->button()->isChecked());
    EXPECT_FALSE(lateRow->lowDial()->isEnabled());
}

// The desk with the rows a strip can have: 3-EQs made with the strip and after it, sends, a VCA.
TEST_F(MixerDeskTest, TheDeskIsShotWithThreeEQAndSendRows)
{
    MixerGroup* music = group(QStringLiteral("Music"));
    MixerGroup* sfx = group(QStringLiteral("SFX"));
    MixerGroup* weapons = group(QStringLiteral("Weapons"), sfx);
    returnBus(QStringLiteral("Delay"));
    vca(QStringLiteral("Dialogue"));
    auto addEQ = [&](MixerBus* bus) {
        edit([&] {
            ManagedObjectPtr made = createNewObject(bus, QStringLiteral("ThreeEQEffect"));
            auto* eq = qobject_cast<ThreeEQEffect*>(made.data());
            eq->setHighGain(-4.0f);
            bus->effectChain()->insertEffect(0, eq);
        });
    };
    addEQ(music);
    edit([&] {
        ManagedObjectPtr made = createNewObject(weapons, QStringLiteral("MixerSend"));
        auto* send = qobject_cast<MixerSend*>(made.data());
        send->setMixerReturn(reverb);
        weapons->effectChain()->addEffect(send);
    });
    openDesk(900, 600);
    addEQ(sfx);
    settle();
    EXPECT_EQ(desk->allStripWidgets().size(), 6);
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("mixing_desk.png"));
    ASSERT_TRUE(desk->grab().save(path));
}

namespace {

// Counts the left-button releases that reach a widget.
class ReleaseCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ++releases;
        return false;
    }
    int releases = 0;
};

} // namespace

TEST_F(MixerDeskTest, AContextMenuBuiltDuringALeftPressHandsItsFirstReleaseToTheDesk)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    openDesk();
    click(strip(g1)->header());
    QWidget* port = desk->view()->viewport();
    ReleaseCounter counter;
    port->installEventFilter(&counter);

    // Built without a press, the menu keeps its releases.
    std::unique_ptr<QMenu> menu(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g1)->header()))));
    auto* deskMenu = dynamic_cast<MixingDeskContextMenu*>(menu.get());
    ASSERT_NE(deskMenu, nullptr);
    EXPECT_EQ(deskMenu->viewport(), port);
    EXPECT_FALSE(deskMenu->forwardsNextRelease());
    QTest::mouseRelease(menu.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(counter.releases, 0);

    // A left press on the desk through the window system, and the menu built while it is held.
    QWindow* window = port->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = port->mapTo(port->window(), viewPoint(strip(g1)->header()));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    counter.releases = 0;
    menu.reset(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g1)->header()))));
    deskMenu = dynamic_cast<MixingDeskContextMenu*>(menu.get());
    ASSERT_NE(deskMenu, nullptr);
    EXPECT_TRUE(deskMenu->forwardsNextRelease());
    const int steps = undoCount();
    QTest::mouseRelease(menu.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(counter.releases, 1) << "the press ends on the desk";
    EXPECT_FALSE(deskMenu->forwardsNextRelease());
    EXPECT_EQ(undoCount(), steps) << "the release ran no entry";
    QTest::mouseRelease(menu.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(counter.releases, 1) << "later releases are the menu's own";
    port->removeEventFilter(&counter);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

TEST_F(MixerDeskTest, TheContextMenuNeedsAStripAndAnEventsOwnMixerOffersOnlySetColor)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    openDesk();
    // Empty space, or a strip neither selected nor current: no menu.
    EXPECT_EQ(desk->createContextMenu(desk->stripsForContextMenuAt(QPoint(5, 5))), nullptr);
    EXPECT_EQ(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g1)->header()))), nullptr);
    click(strip(g1)->header(), Qt::RightButton);
    std::unique_ptr<QMenu> menu(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g1)->header()))));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(actionTexts(menu.get()).contains(QStringLiteral("Set Color")));
    EXPECT_TRUE(actionTexts(menu.get()).contains(QStringLiteral("Add 3-EQ")));

    // The desk of an event's own mixer.
    Event* e = event(QStringLiteral("E"));
    menu.reset();
    desk.reset();
    context = std::make_unique<EditorContext>(e->mixer(), nullptr);
    context->setEvent(e);
    desk = std::make_unique<MixingDeskViewController>(context.get(), &selection);
    desk->resize(800, 600);
    desk->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.get()));
    settle();
    const QList<MixerStripGraphicsWidget*> strips = desk->allStripWidgets();
    ASSERT_FALSE(strips.isEmpty());
    selection.setCurrent(strips.first()->object());
    menu.reset(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strips.first()->header()))));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(actionTexts(menu.get()), QStringList { "Set Color" });
}

// "Scope In" acts on the snapshot in view: without one the entry is there but cannot be chosen (it did
// nothing when chosen); with one it puts the strip into the snapshot's scope in one undo step.
TEST_F(MixerDeskTest, ScopeInOnAStripCanBeChosenOnlyWithASnapshotInView)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    openDesk();
    click(strip(g1)->header(), Qt::RightButton);
    std::unique_ptr<QMenu> menu(
        desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g1)->header()))));
    ASSERT_NE(menu, nullptr);
    QAction* scope = actionNamed(menu.get(), QStringLiteral("Scope In"));
    ASSERT_NE(scope, nullptr);
    EXPECT_FALSE(scope->isEnabled()) << "no snapshot in view";

    Snapshot* snapshot = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(workspace, QStringLiteral("Snapshot"));
        held.append(made);
        snapshot = qobject_cast<Snapshot*>(made.data());
        ASSERT_NE(snapshot, nullptr);
        snapshot->initializeNewSnapshot(mixer);
        snapshot->setName(QStringLiteral("S"));
        auto* list = qobject_cast<Folder*>(mixer->relationshipDestinations("snapshotList").value(0));
        ASSERT_NE(list, nullptr);
        list->addItem(snapshot);
    });
    ASSERT_NE(snapshot, nullptr);
    context->setSnapshotInView(snapshot);
    menu.reset(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g1)->header()))));
    ASSERT_NE(menu, nullptr);
    scope = actionNamed(menu.get(), QStringLiteral("Scope In"));
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(scope->isEnabled());
    EXPECT_FALSE(scope->isChecked());
    scope->trigger();
    EXPECT_TRUE(snapshot->scopedStrips().contains(g1));
    context->setSnapshotInView(nullptr);
}

TEST_F(MixerDeskTest, TheOverviewCentresOnAClickOutsideAndDragsByExactlyTheDragInside)
{
    for (int i = 0; i < 12; ++i)
        group(QStringLiteral("G%1").arg(i));
    openDesk(500, 500);
    QScrollBar* bar = desk->view()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    MixerBirdsEyeGraphicsView overview;
    overview.resize(400, 40);
    overview.setView(desk->view());
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    // Every strip, squeezed into the overview: a bar is drawn, and the master strip is not a painter.
    EXPECT_TRUE(overview.acceptsItem(strip(mixer->masterBus()->inputs().first())));

    // A click outside the marked part centres it on the click.
    bar->setValue(0);
    const QRectF start = overview.visibleArea();
    // Right of the marked part, where centring needs no clamp at the desk's end.
    const int outside = int(start.right() + start.width() / 4 + 2);
    ASSERT_FALSE(start.contains(QPointF(outside, 20)));
    ASSERT_LT(outside + start.width() / 2, overview.width());
    QTest::mouseClick(overview.viewport(), Qt::LeftButton, {}, QPoint(outside, 20));
    EXPECT_NEAR(overview.visibleArea().center().x(), outside, 1.0);

    // A drag from inside it moves it by the drag, without a jump at the press.
    bar->setValue(0);
    const QRectF before = overview.visibleArea();
    const QPoint inside(int(before.left()) + 3, 20);
    QTest::mousePress(overview.viewport(), Qt::LeftButton, {}, inside);
    EXPECT_NEAR(overview.visibleArea().left(), before.left(), 1.0);
    QMouseEvent move(QEvent::MouseMove, inside + QPoint(40, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overview.viewport(), &move);
    QTest::mouseRelease(overview.viewport(), Qt::LeftButton, {}, inside + QPoint(40, 0));
    EXPECT_NEAR(overview.visibleArea().left(), before.left() + 40, 1.0);

    // Without a desk view there is no marked part and a click does nothing.
    overview.setView(nullptr);
    EXPECT_TRUE(overview.visibleArea().isNull());
    QTest::mouseClick(overview.viewport(), Qt::LeftButton, {}, QPoint(100, 20));
}

TEST_F(MixerDeskTest, AFaderOffersItsPropertyToControlSurfacesAndOutlinesTheHandlesTravel)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g2 = group(QStringLiteral("G2"));
    openDesk();
    MixerFaderGraphicsWidget* fader = strip(g1)->fader();
    ControlSurfaceBindableRegistry* registry = ControlSurfaceBindableRegistry::instance();
    EXPECT_TRUE(registry->sources().contains(fader)) << "registered once the event loop turned";
    EXPECT_EQ(qobject_cast<ControlSurfaceBindableSource*>(fader), fader);
    ASSERT_NE(fader->renderer(), nullptr);
    EXPECT_EQ(fader->renderer()->controlItem(), fader);

    // A delegate for the bus's volume, which this fader and no other is bound by.
    std::unique_ptr<QObject> binding(fader->createBindingDelegate());
    auto* delegate = qobject_cast<PropertyBindingDelegate*>(binding.get());
    ASSERT_NE(delegate, nullptr);
    ASSERT_NE(delegate->link(), nullptr);
    EXPECT_EQ(delegate->link()->object(), g1);
    EXPECT_EQ(delegate->link()->propertyName(), QByteArray("volume"));
    EXPECT_TRUE(fader->isBoundTo(delegate));
    EXPECT_FALSE(strip(g2)->fader()->isBoundTo(delegate));
    DirectPropertyLink pitchLink(g1, QByteArrayLiteral("pitch"));
    PropertyBindingDelegate pitch(&pitchLink);
    EXPECT_FALSE(fader->isBoundTo(&pitch)) << "another property of the same bus";
    EXPECT_FALSE(fader->isBoundTo(&pitchLink)) << "not a delegate";
    EXPECT_FALSE(fader->isBoundTo(nullptr));

    // Unbound, a fader offers nothing; once destroyed it leaves the registry.
    auto* bare = new MixerFaderGraphicsWidget(1);
    EXPECT_EQ(bare->createBindingDelegate(), nullptr);
    EXPECT_FALSE(bare->isBoundTo(delegate));
    ControlSurfaceBindableSource* bareSource = bare;
    EXPECT_TRUE(registry->containsSource(bareSource));
    delete bare;
    EXPECT_FALSE(registry->containsSource(bareSource));
    settle();
    EXPECT_FALSE(registry->sources().contains(bareSource));

    // The outline: the handle centred on either end of the track, widened by 1 on each side.
    const QLineF track = fader->faderBase()->trackLine();
    const QPointF top = fader->mapFromItem(fader->faderBase(), track.p1());
    const QPointF bottom = fader->mapFromItem(fader->faderBase(), track.p2());
    const QSizeF handle = fader->valueHandle()->boundingRect().size();
    const QRectF outline = fader->controlRect();
    EXPECT_DOUBLE_EQ(outline.top(), top.y() - handle.height() / 2);
    EXPECT_DOUBLE_EQ(outline.bottom(), bottom.y() + handle.height() / 2);
    EXPECT_DOUBLE_EQ(outline.left(), top.x() - handle.width() / 2 - 1);
    EXPECT_DOUBLE_EQ(outline.width(), handle.width() + 2);
    EXPECT_GT(outline.height(), handle.height());
    EXPECT_EQ(fader->highlightShape().boundingRect(), outline);
    EXPECT_FALSE(fader->highlightShape().contains(outline.topLeft() + QPointF(0.5, 0.5))) << "rounded corners";
    EXPECT_TRUE(fader->highlightShape().contains(outline.center()));
}

TEST_F(MixerDeskTest, TheDeskAndMasterMenusOfferSourceControlOnlyWithAReadyProvider)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g2 = group(QStringLiteral("G2"));
    openDesk();
    click(strip(g1)->header());
    click(strip(g2)->header(), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(selection.selection().size(), 2);
    MixerMasterGraphicsWidget masterStrip(&selection);
    masterStrip.setMasterBus(master);
    // The source-control submenu of a menu and the index of its entry, or null and -1.
    const auto sourceControlIn = [](QMenu* menu, int* index = nullptr) -> SourceControlMenu* {
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (auto* found = qobject_cast<SourceControlMenu*>(actions.at(i)->menu())) {
                if (index)
                    *index = i;
                return found;
            }
        }
        return nullptr;
    };
    const auto deskMenu = [&] {
        return std::unique_ptr<QMenu>(desk->createContextMenu(desk->stripsForContextMenuAt(viewPoint(strip(g2)->header()))));
    };
    EXPECT_EQ(sourceControlIn(deskMenu().get()), nullptr) << "no provider";
    std::unique_ptr<QMenu> masterMenu(masterStrip.createContextMenu());
    ASSERT_NE(masterMenu, nullptr);
    EXPECT_EQ(sourceControlIn(masterMenu.get()), nullptr);
    EXPECT_EQ(actionTexts(masterMenu.get()).size(), 2) << "copy path and copy id";

    auto* provider = new FakeSourceControlProvider;
    held.append(ManagedObjectPtr(provider));
    provider->initialize(dataSet->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(), Entity::Generic);
    dataSet->setSourceControlProvider(provider);
    EXPECT_EQ(sourceControlIn(deskMenu().get()), nullptr) << "a provider that is not ready offers nothing";
    provider->initializedFlag = true;

    // The desk's: after the mixer-view entry and a separator, for the strips the menu acts on.
    std::unique_ptr<QMenu> menu = deskMenu();
    int at = -1;
    SourceControlMenu* sub = sourceControlIn(menu.get(), &at);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->objects(), (QList<ManagedObject*> { g1, g2 }));
    const QList<QAction*> entries = menu->actions();
    ASSERT_GE(at, 2);
    EXPECT_TRUE(entries.at(at - 1)->isSeparator());
    EXPECT_EQ(entries.at(at - 2)->text(), QStringLiteral("Remove from Mixer View"));

    // The master's: first, for the master bus.
    masterMenu.reset(masterStrip.createContextMenu());
    sub = sourceControlIn(masterMenu.get(), &at);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(sub->objects(), QList<ManagedObject*> { master });
    std::unique_ptr<QMenu> alone(createMixerSourceControlMenu(master, {}, nullptr));
    ASSERT_NE(qobject_cast<SourceControlMenu*>(alone.get()), nullptr);
    EXPECT_EQ(qobject_cast<SourceControlMenu*>(alone.get())->objects(), QList<ManagedObject*> { master })
        << "the anchor stands in for no objects";
    dataSet->setSourceControlProvider(nullptr);
}

// A desk far wider than its view: 40 groups beside the project's return, its strips out of view
// not built while the event loop is idle unless a test lets them be.
class MixerDeskOnDemandTest : public MixerDeskTest
{
protected:
    void SetUp() override
    {
        MixerDeskTest::SetUp();
        if (HasFatalFailure())
            return;
        edit([&] {
            for (int i = 0; i < 40; ++i)
                groups.append(mixer->createGroupBus(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'))));
        });
    }

    void TearDown() override
    {
        MixingDeskViewController::setBuildsStripsOnDemand(true);
        eager.reset();
        eagerContext.reset();
        MixerDeskTest::TearDown();
    }

    // A desk as openDesk makes it; `idle` lets it build the strips out of view while idle.
    void openNarrowDesk(bool idle = false, ManagedObjectSelectionModel* browser = nullptr)
    {
        context = std::make_unique<EditorContext>(mixer, nullptr);
        context->setEditorTypeInView(EditorContext::MixingDeskEditor);
        if (browser)
            context->mixerStripFilter()->setSelectionModel(browser);
        desk = std::make_unique<MixingDeskViewController>(context.get(), &selection);
        desk->setBuildsStripsWhileIdle(idle);
        desk->resize(500, 600);
        desk->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.get()));
        settle();
    }

    // The same desk with every strip built as it is made, as before strips were built on demand.
    void openEagerDesk(ManagedObjectSelectionModel* browser = nullptr)
    {
        MixingDeskViewController::setBuildsStripsOnDemand(false);
        eagerContext = std::make_unique<EditorContext>(mixer, nullptr);
        eagerContext->setEditorTypeInView(EditorContext::MixingDeskEditor);
        if (browser)
            eagerContext->mixerStripFilter()->setSelectionModel(browser);
        eager = std::make_unique<MixingDeskViewController>(eagerContext.get(), &eagerSelection);
        MixingDeskViewController::setBuildsStripsOnDemand(true);
        eager->resize(500, 600);
        eager->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(eager.get()));
        settle();
        for (MixerStripGraphicsWidget* made : eager->allStripWidgets())
            ASSERT_TRUE(made->isComplete());
    }

    static QList<QRectF> placesOf(const MixingDeskViewController* shown)
    {
        QList<QRectF> places;
        for (MixerStripGraphicsWidget* made : shown->allStripWidgets())
            places.append(made->sceneBoundingRect());
        return places;
    }

    static QRectF shownArea(const MixingDeskViewController* shown)
    {
        return shown->view()->mapToScene(shown->view()->viewport()->rect()).boundingRect();
    }

    static int builtCount(const MixingDeskViewController* shown)
    {
        int built = 0;
        for (MixerStripGraphicsWidget* made : shown->allStripWidgets())
            built += made->isComplete() ? 1 : 0;
        return built;
    }

    // The headers in the desk's scene, each counted once per strip that holds it.
    static int headersInScene(const MixingDeskViewController* shown)
    {
        int headers = 0;
        for (QGraphicsItem* item : shown->scene()->items()) {
            if (qobject_cast<MixerStripHeaderGraphicsWidget*>(item->toGraphicsObject()))
                ++headers;
        }
        return headers;
    }

    // A turn of the mouse wheel over the desk, as the platform sends it.
    static void wheel(MixingDeskViewController* shown, int steps)
    {
        QWidget* viewport = shown->view()->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent turn(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &turn);
    }

    QList<MixerGroup*> groups;
    std::unique_ptr<EditorContext> eagerContext;
    std::unique_ptr<MixingDeskViewController> eager;
    ManagedObjectSelectionModel eagerSelection;
};

TEST_F(MixerDeskOnDemandTest, OnlyTheStripsNearTheViewAreBuiltAndEachTakesTheSizeOfABuiltOne)
{
    openNarrowDesk();
    const QList<MixerStripGraphicsWidget*> strips = desk->allStripWidgets();
    ASSERT_EQ(strips.size(), 41) << "every strip is listed, built or not";
    const QRectF shown = shownArea(desk.get());
    const QRectF near = shown.adjusted(-shown.width() / 2, 0, shown.width() / 2, 0);
    for (MixerStripGraphicsWidget* made : strips) {
        if (made->sceneBoundingRect().intersects(shown))
            EXPECT_TRUE(made->isComplete()) << made->object()->name().toStdString() << " is in view";
        // The return is the one strip of its kind, built at once to give the size of its kind.
        else if (!made->sceneBoundingRect().intersects(near) && made->object() != reverb) {
            EXPECT_FALSE(made->isComplete()) << made->object()->name().toStdString() << " is far from the view";
        }
    }
    const int built = builtCount(desk.get());
    EXPECT_LT(built, 25);
    EXPECT_EQ(headersInScene(desk.get()), built) << "a strip not built has no parts";
    EXPECT_EQ(desk->hint()->stripCount(), 41);

    // Built strips and strips not yet built stand where every strip stands on a desk built at once.
    openEagerDesk();
    EXPECT_EQ(placesOf(desk.get()), placesOf(eager.get()));
    EXPECT_EQ(desk->scene()->sceneRect(), eager->scene()->sceneRect());
    EXPECT_EQ(shownArea(desk.get()), shownArea(eager.get()));
    EXPECT_EQ(desk->view()->horizontalScrollBar()->value(), eager->view()->horizontalScrollBar()->value());
    // The same pixels in view.
    EXPECT_EQ(desk->grab().toImage(), eager->grab().toImage());

    // A strip asked for a part is built at once, in its place, and the same parts are kept.
    MixerStripGraphicsWidget* far = strip(groups.last());
    ASSERT_FALSE(far->isComplete());
    MixerStripHeaderGraphicsWidget* header = far->header();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(far->isComplete());
    EXPECT_EQ(header->nameLabel()->text(), groups.last()->name());
    EXPECT_EQ(far->header(), header);
    far->complete();
    EXPECT_EQ(far->header(), header) << "built once";
    settle();
    EXPECT_EQ(placesOf(desk.get()), placesOf(eager.get()));
    MixerStripGraphicsWidget* twin = eager->stripWidgetFor(groups.last());
    EXPECT_EQ(header->geometry(), twin->header()->geometry());
    EXPECT_EQ(far->fader()->geometry(), twin->fader()->geometry());
    EXPECT_EQ(far->macroControls()->geometry(), twin->macroControls()->geometry());

    // At the other strip width, strips not built yet take the size a built strip has there.
    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    for (int toggle = 0; toggle < 2; ++toggle) {
        settings->toggleCompactMixerStrips();
        settle();
        EXPECT_EQ(placesOf(desk.get()), placesOf(eager.get())) << "compact: " << settings->isUsingCompactMixerStrips();
        EXPECT_FALSE(strip(groups.at(25))->isComplete()) << "a new width builds no strip far from the view";
    }
}

TEST_F(MixerDeskOnDemandTest, ScrollingWithTheWheelBuildsTheStripsItBringsIntoViewOnce)
{
    openNarrowDesk();
    QScrollBar* bar = desk->view()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    settle();
    QHash<MixerStripGraphicsWidget*, MixerStripHeaderGraphicsWidget*> headers;
    for (MixerStripGraphicsWidget* made : desk->allStripWidgets()) {
        if (made->isComplete())
            headers.insert(made, made->header());
    }
    ControlSurfaceBindableRegistry* registry = ControlSurfaceBindableRegistry::instance();
    for (int turns = 0; turns < 100 && bar->value() < bar->maximum(); ++turns) {
        wheel(desk.get(), 1);
        // In view before anything is painted.
        const QRectF shown = shownArea(desk.get());
        for (MixerStripGraphicsWidget* made : desk->allStripWidgets()) {
            if (made->sceneBoundingRect().intersects(shown)) {
                ASSERT_TRUE(made->isComplete()) << made->object()->name().toStdString() << " at " << bar->value();
            }
        }
        settle();
    }
    ASSERT_EQ(bar->value(), bar->maximum()) << "the wheel scrolls the desk";
    for (auto built = headers.cbegin(); built != headers.cend(); ++built)
        EXPECT_EQ(built.key()->header(), built.value()) << "built once";
    // Scrolled into view, a strip's fader is offered to control surfaces without being asked for.
    MixerStripGraphicsWidget* last = strip(groups.last());
    ASSERT_TRUE(last->isComplete());
    EXPECT_TRUE(registry->sources().contains(last->fader()));
    EXPECT_EQ(headersInScene(desk.get()), builtCount(desk.get()));
}

TEST_F(MixerDeskOnDemandTest, StripsNotYetBuiltAreSelectedFilteredFlippedAndBoundAsBuiltOnes)
{
    openNarrowDesk();
    MixerStripGraphicsWidget* far = strip(groups.at(20));
    ASSERT_FALSE(far->isComplete());

    // Selected from the selection model, and in a Shift range from the first strip to the last.
    selection.setSelection({ groups.at(20) });
    EXPECT_TRUE(far->isSelected());
    EXPECT_TRUE(far->selectionOutline()->isVisible());
    selection.setSelection({});
    click(strip(groups.first())->header());
    QScrollBar* bar = desk->view()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    MixerStripGraphicsWidget* rightmost = desk->allStripWidgets().first();
    for (MixerStripGraphicsWidget* made : desk->allStripWidgets()) {
        if (made->scenePos().x() > rightmost->scenePos().x())
            rightmost = made;
    }
    ASSERT_EQ(rightmost->object(), reverb) << "a return stands right of the groups";
    click(rightmost->header(), Qt::LeftButton, Qt::ShiftModifier);
    QList<ManagedObject*> all;
    for (MixerGroup* made : groups)
        all.append(made);
    all.append(reverb);
    EXPECT_EQ(selection.selection(), all);
    EXPECT_TRUE(far->isSelected());
    EXPECT_FALSE(far->isComplete()) << "in the middle, neither in view nor near it";
    selection.clearCurrentAndSelection();

    // Bound by a control surface: the fader asked for is registered on the next turn and drives the volume.
    ControlSurfaceBindableRegistry* registry = ControlSurfaceBindableRegistry::instance();
    MixerFaderGraphicsWidget* fader = far->fader();
    ASSERT_NE(fader, nullptr);
    EXPECT_TRUE(registry->containsSource(fader));
    settle();
    EXPECT_TRUE(registry->sources().contains(fader));
    std::unique_ptr<QObject> binding(fader->createBindingDelegate());
    auto* delegate = qobject_cast<PropertyBindingDelegate*>(binding.get());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->link()->object(), groups.at(20));
    EXPECT_EQ(delegate->link()->propertyName(), QByteArray("volume"));

    // Flipping reaches strips not yet built: each is built, dimmed and locked as a built one is.
    MixerStripGraphicsWidget* other = strip(groups.at(17));
    ASSERT_FALSE(other->isComplete());
    MixerStripPropertyFlipLogic* flip = context->propertyFlipLogic();
    EXPECT_EQ(other->flipLogic(), flip);
    flip->flip(groups.at(17), QByteArrayLiteral("pitch"));
    for (MixerStripGraphicsWidget* made : desk->allStripWidgets()) {
        const bool flipped = made == other;
        ASSERT_TRUE(made->isComplete());
        EXPECT_EQ(made->fader()->propertyAccessor()->propertyName(),
            flipped ? QByteArrayLiteral("pitch") : QByteArrayLiteral("volume"));
        EXPECT_EQ(bool(made->flags() & QGraphicsItem::ItemIsSelectable), flipped) << made->object()->name().toStdString();
        EXPECT_EQ(made->isHiddenInBirdsEye(), !flipped);
    }
    flip->unflip();
    for (MixerStripGraphicsWidget* made : desk->allStripWidgets()) {
        EXPECT_EQ(made->fader()->propertyAccessor()->propertyName(), QByteArrayLiteral("volume"));
        EXPECT_TRUE(made->flags() & QGraphicsItem::ItemIsSelectable);
        EXPECT_FALSE(made->isHiddenInBirdsEye());
    }
}

TEST_F(MixerDeskOnDemandTest, RefilteredStripsAndSendsAreBuiltOnDemandAndShowAsBuiltOnes)
{
    ManagedObjectSelectionModel browser;
    openNarrowDesk(false, &browser);
    EXPECT_EQ(desk->allStripWidgets().size(), 0) << "nothing selected in the browser";
    QList<ManagedObject*> chosen;
    for (int i = 0; i < 30; ++i)
        chosen.append(groups.at(i));
    browser.setSelection(chosen);
    settle();
    ASSERT_EQ(desk->allStripWidgets().size(), 30);
    EXPECT_LT(builtCount(desk.get()), 30);
    EXPECT_EQ(headersInScene(desk.get()), builtCount(desk.get()));
    const QRectF shown = shownArea(desk.get());
    for (MixerStripGraphicsWidget* made : desk->allStripWidgets()) {
        if (made->sceneBoundingRect().intersects(shown)) {
            EXPECT_TRUE(made->isComplete()) << made->object()->name().toStdString();
        }
    }

    // A send added to a strip not yet built builds it with its row, which changes its size. The
    // farthest one still unbuilt: what a busy machine's paints have built by now varies.
    int farIndex = 29;
    while (farIndex > 0 && strip(groups.at(farIndex))->isComplete())
        --farIndex;
    MixerStripGraphicsWidget* far = strip(groups.at(farIndex));
    ASSERT_FALSE(far->isComplete());
    edit([&] {
        ManagedObjectPtr made = createNewObject(groups.at(farIndex), QStringLiteral("MixerSend"));
        auto* send = qobject_cast<MixerSend*>(made.data());
        ASSERT_NE(send, nullptr);
        send->setMixerReturn(reverb);
        groups.at(farIndex)->effectChain()->addEffect(send);
    });
    EXPECT_TRUE(far->isComplete());
    auto* bus = qobject_cast<MixerBusGraphicsWidget*>(far);
    ASSERT_NE(bus, nullptr);
    int dials = 0;
    int rows = 0;
    QList<QGraphicsItem*> walk = bus->childItems();
    while (!walk.isEmpty()) {
        QGraphicsItem* item = walk.takeFirst();
        walk += item->childItems();
        if (auto* sends = qobject_cast<MacroSendsGraphicsWidget*>(item->toGraphicsObject())) {
            ++rows;
            dials += sends->sendDials().size();
        }
    }
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(dials, 1) << "one dial, not one for the strip's build and one for the new send";
    settle();

    // Against a desk whose strips were built at once, with the same filter and send.
    openEagerDesk(&browser);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(placesOf(desk.get()), placesOf(eager.get()));
    EXPECT_EQ(desk->grab().toImage(), eager->grab().toImage());
}

TEST_F(MixerDeskOnDemandTest, TheOverviewAndTheFocusOrderSeeEveryStripAsOnADeskBuiltAtOnce)
{
    openNarrowDesk();
    openEagerDesk();
    const int built = builtCount(desk.get());
    ASSERT_LT(built, 41);
    // The overview draws every strip, built or not, as it draws a desk built at once, and builds none.
    QImage drawn[2];
    int index = 0;
    for (MixingDeskViewController* shown : { desk.get(), eager.get() }) {
        MixerBirdsEyeGraphicsView overview;
        overview.resize(400, 40);
        overview.setView(shown->view());
        overview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
        settle();
        drawn[index++] = overview.grab().toImage();
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(builtCount(desk.get()), built);
    EXPECT_FALSE(drawn[0].isNull());

    // Tab walks the faders' handles strip by strip in the same order.
    const auto tabOrder = [](MixingDeskViewController* shown, MixerStripGraphicsWidget* start) {
        QStringList order;
        start->fader()->valueHandle()->setFocus();
        for (int i = 0; i < 50; ++i) {
            QTest::keyClick(shown->view(), Qt::Key_Tab);
            QGraphicsItem* focused = shown->scene()->focusItem();
            MixerStripGraphicsWidget* owner = nullptr;
            for (QGraphicsItem* walk = focused; walk && !owner; walk = walk->parentItem())
                owner = qobject_cast<MixerStripGraphicsWidget*>(walk->toGraphicsObject());
            order << (owner ? owner->object()->name() : QStringLiteral("-"));
        }
        return order;
    };
    openNarrowDesk();
    desk->activateWindow();
    const QStringList onDemand = tabOrder(desk.get(), strip(groups.first()));
    eager->activateWindow();
    const QStringList atOnce = tabOrder(eager.get(), eager->stripWidgetFor(groups.first()));
    EXPECT_EQ(onDemand, atOnce);
    EXPECT_GT(QSet<QString>(onDemand.begin(), onDemand.end()).size(), 20) << onDemand.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(builtCount(desk.get()), 41) << "Tab builds every strip first";
    EXPECT_EQ(headersInScene(desk.get()), 41);
}

// A strip not yet built is bound for the overview as it joins the desk: a paint reads the
// model only through what is bound already, since binding may load project files, and a load
// pumps the event loop, which repaints the window under the overview's painter.
TEST_F(MixerDeskOnDemandTest, TheOverviewPaintsStripsNotYetBuiltWithoutBindingTheirBuses)
{
    openNarrowDesk();
    QHash<MixerBus*, MixerBusMeterData*> bound;
    for (MixerStripGraphicsWidget* made : desk->allStripWidgets()) {
        auto* bus = qobject_cast<MixerBus*>(made->object());
        if (bus && !made->isComplete()) {
            EXPECT_NE(bus->meterData(), nullptr) << bus->name().toStdString() << " is bound before any paint";
            bound.insert(bus, bus->meterData());
        }
    }
    ASSERT_GT(bound.size(), 10);
    MixerBirdsEyeGraphicsView overview;
    overview.resize(400, 40);
    overview.setView(desk->view());
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    const QImage drawn = overview.grab().toImage();
    for (auto each = bound.constBegin(); each != bound.constEnd(); ++each)
        EXPECT_EQ(each.key()->meterData(), each.value()) << each.key()->name().toStdString() << " is bound anew by a paint";
    // The unbuilt strips' volumes show: the overview is not blank where they stand.
    MixerStripGraphicsWidget* far = strip(groups.last());
    ASSERT_FALSE(far->isComplete());
    const QPointF centre = overview.mapFromScene(far->sceneBoundingRect().center());
    const QColor at = drawn.pixelColor(qBound(0, int(centre.x()), drawn.width() - 1), drawn.height() - 8);
    EXPECT_NE(at, QColor(Qt::black)) << "the far strip's volume is drawn";
}

TEST_F(MixerDeskOnDemandTest, WhileIdleTheDeskBuildsEveryStripAFewAtATime)
{
    openNarrowDesk(true);
    QTRY_COMPARE(builtCount(desk.get()), 41);
    EXPECT_EQ(headersInScene(desk.get()), 41) << "nothing built twice";
    settle();
    openEagerDesk();
    EXPECT_EQ(placesOf(desk.get()), placesOf(eager.get()));
    EXPECT_EQ(desk->grab().toImage(), eager->grab().toImage());
}
// Compact strips (57 pixels) hold their parts: no part of a group (one with sends too), return or VCA
// strip is wider than the strip, so none is drawn under the next one, and a name longer than the strip ends in an
// ellipsis with the whole name in its tooltip. The desk is shot into the build folder.
TEST_F(MixerDeskTest, CompactStripsHoldTheirPartsAndShortenLongNames)
{
    MixerReturn* hall = returnBus(QStringLiteral("Reverb Hall"));
    MixerGroup* music = group(QStringLiteral("Music"));
    // Its sends band holds two dials side by side at the normal width.
    edit([&] {
        for (MixerReturn* to : { hall, reverb }) {
            ManagedObjectPtr made = createNewObject(music, QStringLiteral("MixerSend"));
            auto* send = qobject_cast<MixerSend*>(made.data());
            send->setMixerReturn(to);
            music->effectChain()->addEffect(send);
        }
    });
    const QList<MixerStrip*> strips { group(QStringLiteral("Ambience")), group(QStringLiteral("Weapons and Explosions")),
        hall, music, vca(QStringLiteral("Dialogue VCA")) };
    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    if (!settings->isUsingCompactMixerStrips())
        settings->toggleCompactMixerStrips();
    openDesk(900, 600);
    for (MixerStrip* made : strips) {
        SCOPED_TRACE(made->name().toStdString());
        MixerStripGraphicsWidget* shown = strip(made);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->size().width(), EditorSettings::CompactMixerStripWidth);
        for (QGraphicsItem* child : shown->childItems()) {
            auto* part = dynamic_cast<QGraphicsWidget*>(child);
            if (part && part->isVisible()) {
                EXPECT_LE(part->geometry().right(), shown->size().width()) << part->metaObject()->className();
            }
        }
        // The sends band's title and dials lie side by side or one under another, none over another.
        QList<QRectF> band;
        for (QGraphicsItem* item : shown->scene()->items()) {
            if (shown->isAncestorOf(item) && item->isVisible()
                && (dynamic_cast<MacroDialControl*>(item) || dynamic_cast<DeckCaptionLabel*>(item)))
                band.append(item->sceneBoundingRect());
        }
        for (int a = 0; a < band.size(); ++a) {
            EXPECT_TRUE(shown->sceneBoundingRect().contains(band.at(a)));
            for (int b = a + 1; b < band.size(); ++b)
                EXPECT_FALSE(band.at(a).intersects(band.at(b))) << a << " and " << b << " of the sends band";
        }
        if (made == music) {
            EXPECT_EQ(band.size(), 3) << "the title and two dials";
        }
        EditableSimpleLabelGraphicsItem* name = shown->header()->nameLabel();
        const QString whole = made->name();
        const QFontMetricsF metrics(name->labelFont());
        const QString text = name->shownText();
        EXPECT_LE(metrics.horizontalAdvance(text), name->textRect().width()) << text.toStdString();
        EXPECT_LE(name->mapRectToItem(shown, name->rect()).right(), shown->size().width());
        if (metrics.horizontalAdvance(whole) > name->textRect().width()) {
            ASSERT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
            EXPECT_TRUE(whole.startsWith(text.chopped(1))) << text.toStdString();
            EXPECT_EQ(name->toolTip(), whole);
        } else {
            EXPECT_EQ(text, whole);
        }
    }
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("compact_mixing_desk.png"));
    EXPECT_TRUE(desk->grab().save(path)) << path.toStdString();
    settings->toggleCompactMixerStrips();
}
