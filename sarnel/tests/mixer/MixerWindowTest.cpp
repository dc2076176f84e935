// The mixer window: the master strip, the tabs of mixer views, the selection hand-off between
// the buses browser and the desks, the snapshot list's selection and the shown snapshot, and the
// example project's mixer window with screenshots.
#include "MixerTestSupport.h"

#include "TypedNumberForms.h"

#include "Browser/BrowserWidget.h"
#include "Browser/EditorPaneLayout.h"
#include "Editor/SelectionGraphicsItem.h"
#include "Controls/BusMeters.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/FaderBase.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Deck/DeckItemHelpers.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/DialControl.h"
#include "Deck/EffectsDeckTab.h"
#include "Editor/EditorWidget.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "Editor/MixerView.h"
#include "ManagedObjectSelectionModel.h"
#include "MeteringSettings.h"
#include "Mixer/MixerBreadcrumbsWidget.h"
#include "Mixer/MixerFaderGraphicsWidget.h"
#include "Mixer/MixerMasterGraphicsWidget.h"
#include "Mixer/MixerViewsTabWidget.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/ThreeEQEffect.h"
#include "Model/UiMixerView.h"
#include "Panels/VCADeckWidget.h"
#include "PropertyAccessor.h"
#include "Browser/FilteringTreeView.h"
#include "Deck/PropertyMenuCommands.h"
#include "AutomatablePropertyAccessor.h"
#include "ManagedObjectFactory.h"
#include "Model/AutomationTrack.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/Folder.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotProperty.h"
#include "Model/Runtime/RuntimeSnapshot.h"
#include "zevo_playback_event.h"
#include "Transport/TransportBar.h"
#include "Framework/SimpleButton.h"
#include "Workspace/FlashingTimer.h"
#include "Mixer/MixingDeskViewController.h"
#include "Mixer/MixerStripGraphicsWidget.h"
#include "Controls/FaderHandles.h"
#include <QElapsedTimer>
#include "popup_menu_choice.h"
#include "QtTestPrinters.h"
#include "ManagedObjectDataSetRegistry.h"
#include "Mixer/MixerBirdsEyeGraphicsView.h"
#include <QBackingStore>
#include <cmath>
#include <QScrollBar>
#include <QTreeView>
#include "WarningCatcher.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Editor/EventsView.h"
#include "Model/Event.h"
#include "WorkspaceWindowEvent.h"
#include <QPaintEvent>
#include <QScreen>

#include <QClipboard>
#include <QDirIterator>
#include <QInputDialog>
#include <QMenu>
#include <QTabBar>
#include <QTimer>


// Adds the whole mixer window to the desk fixture. Tests normally build their buses, views and
// snapshots first, then call openMixerWindow() and reach the tabs, master strip, deck and snapshot
// list through viewOf(). The static helpers take the view or tree as an argument, so they also
// work on windows of a second project.
class MixerWindowTest : public MixerDeskTest
{
protected:
    // The project's mixer window, opened as the menu does.
    WorkspaceWindow* openMixerWindow()
    {
        // The request goes through the controller, so the window is made by the same event that
        // the program uses. Exactly one mixer window is expected afterwards; null comes back only
        // if there is none, and the activation and settling make the window ready for synthetic
        // clicks.
        send(controller, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
        const QList<WorkspaceWindow*> windows = controller->windows(WorkspaceWindow::Mixer);
        EXPECT_EQ(windows.size(), 1);
        if (windows.isEmpty())
            return nullptr;
        EXPECT_TRUE(activate(windows.first()));
        windows.first()->resize(1500, 860);
        settle();
        return windows.first();
    }

    // Gives null when the window is not a QMainWindow or its central widget is not a MixerView, so
    // one null check in the test covers both cases.
    static MixerView* viewOf(QWidget* window)
    {
        auto* main = qobject_cast<QMainWindow*>(window);
        return main ? qobject_cast<MixerView*>(main->centralWidget()) : nullptr;
    }

    // Creation, naming and adding share one edit() scope. The view joins the end of the mixer's
    // list, so calls for "A" and then "B" give tabs in that order.
    UiMixerView* mixerView(const QString& name)
    {
        UiMixerView* made = nullptr;
        edit([&] {
            ManagedObjectPtr object = createNewObject(mixer, QStringLiteral("UiMixerView"));
            held.append(object);
            made = qobject_cast<UiMixerView*>(object.data());
            made->setName(name);
            mixer->addUiMixerView(made);
        });
        return made;
    }

    // A new snapshot at the end of the mixer's snapshot list.
    Snapshot* snapshot(const QString& name)
    {
        Snapshot* made = nullptr;
        // An ASSERT inside this lambda leaves only the lambda, not snapshot(). A failed creation
        // therefore returns null, while a missing list folder returns a snapshot that is in no
        // list.
        edit([&] {
            ManagedObjectPtr object(ManagedObjectFactory(mixer->model())
                    .create(*mixer->model()->entity(QStringLiteral("Snapshot")), QUuid::createUuid()));
            held.append(object);
            made = qobject_cast<Snapshot*>(object.data());
            ASSERT_NE(made, nullptr);
            made->initializeNewSnapshot(mixer);
            made->setName(name);
            // value(0) yields null for an empty list instead of reading out of range, so a mixer
            // without a list folder fails at the assertion below.
            auto* list = mixer->relationshipDestinations<Folder>("snapshotList").value(0);
            ASSERT_NE(list, nullptr);
            list->addItem(made);
        });
        return made;
    }

    // The result is in the tab widget's coordinates, not the tab bar's, because
    // createContextMenu() is called on the tab widget.
    QPoint tabPoint(MixerViewsTabWidget* tabs, int index) const
    {
        return tabs->tabBar()->mapTo(tabs, tabs->tabBar()->tabRect(index).center());
    }

    // The list of the window's "Snapshots" page, brought to the front by a click on its tab.
    static QTreeView* showSnapshotList(MixerView* view)
    {
        QTabWidget* pages = nullptr;
        // A QTabWidget keeps its pages in an inner stacked widget, so the page's direct parent is
        // not the tab widget. The walk goes up until the first ancestor that is one.
        for (QWidget* above = view->snapshotsPage()->parentWidget(); above && !pages; above = above->parentWidget())
            pages = qobject_cast<QTabWidget*>(above);
        EXPECT_NE(pages, nullptr);
        if (!pages)
            return nullptr;
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
            pages->tabBar()->tabRect(pages->indexOf(view->snapshotsPage())).center());
        EXPECT_EQ(pages->currentWidget(), view->snapshotsPage());
        return view->snapshotsPage()->treeView();
    }

    // The list's row of the snapshot named so, once the list shows it.
    static QModelIndex rowOf(QTreeView* tree, const QString& name)
    {
        QAbstractItemModel* model = tree->model();
        QModelIndexList found;
        // The row may appear some time after the snapshot is made, hence the wait. match() is
        // limited to one hit, so a size of 1 means found, not unique: two snapshots with the same
        // name would yield the first. On a timeout the returned index is invalid.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
            return found.size() == 1;
        }, 5000)) << name.toStdString();
        return found.value(0);
    }

    // A click on the snapshot's row, apart in time from the one before (no double click).
    static void clickRow(QTreeView* tree, const QString& name, Qt::KeyboardModifiers modifiers = {})
    {
        // visualRect() is in viewport coordinates and nothing is scrolled here, so the row has to
        // be in view already. The delay of 300 ms comes before the click.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualRect(rowOf(tree, name)).center(), 300);
    }

    // The names of the snapshots the list highlights, in name order.
    static QStringList highlighted(QTreeView* tree)
    {
        QStringList names;
        for (const QModelIndex& row : tree->selectionModel()->selectedRows())
            names << row.data(Qt::DisplayRole).toString();
        // selectedRows() promises no order, so the names are sorted to compare with lists written
        // in name order.
        names.sort();
        return names;
    }

    // The names of the snapshots among the objects, in name order.
    static QStringList snapshotNames(const QList<ManagedObject*>& objects)
    {
        QStringList names;
        for (ManagedObject* object : objects) {
            // Objects of other types are skipped, which lets breadcrumbs, whose objects may
            // include more than snapshots, be compared by snapshot names alone.
            if (auto* each = qobject_cast<Snapshot*>(object))
                names << each->name();
        }
        names.sort();
        return names;
    }
};

// Checks the master strip from both sides: a click must write to the editor's selection model,
// while a change in that model must reach the strip without being written back. Then the copy key,
// the flip and monitor buttons and the meter are tried on the same strip, each part leaving the
// state the next one starts from.
TEST_F(MixerWindowTest, TheMasterStripIsSelectedWithoutFeedbackAndItsButtonsWork)
{
    group(QStringLiteral("G1"));
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    MixerMasterGraphicsWidget* strip = view->masterStrip();
    ASSERT_EQ(strip->masterBus(), master);
    EXPECT_EQ(strip->size().width(), 205);
    EXPECT_EQ(strip->fader()->propertyAccessor()->object(), master);

    // A click selects the master alone and makes it current.
    ManagedObjectSelectionModel* editor = view->editorSelectionModel();
    // Another bus is selected first, so the click has something to replace; from an empty
    // selection the test could not tell replacing from adding.
    editor->setSelection({ master->inputs().first() });
    QGraphicsView* masterView = view->masterView();
    // A point 20 units below the strip's top at half its width, mapped from the item to the scene
    // and from there to the viewport, which receives the click.
    const QPoint header = masterView->mapFromScene(strip->mapToScene(QPointF(strip->size().width() / 2, 20)));
    QTest::mouseClick(masterView->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(editor->current(), master);
    EXPECT_EQ(editor->selection(), QList<ManagedObject*> { master });
    EXPECT_TRUE(strip->selectionOutline()->isVisible());
    // The model selecting it selects the item without feeding back: the current object stays.
    editor->setSelection({});
    EXPECT_FALSE(strip->isSelected());
    MixerBus* other = master->inputs().first();
    // The current object and the selection are set to different buses on purpose. If selecting the
    // strip wrote back to the model, current would jump from other to the master, and the check
    // three lines down would fail.
    editor->setCurrent(other);
    editor->setSelection({ master });
    EXPECT_TRUE(strip->isSelected());
    EXPECT_EQ(editor->current(), other);
    EXPECT_EQ(editor->selection(), QList<ManagedObject*> { master });

    // Ctrl+C on the focused strip copies the master's braced id, not the window's selection.
    masterView->setFocus();
    // Two focuses are needed: the view must have the widget focus to get the key, and the scene
    // then passes it on to its own focus item, which has to be the strip.
    strip->setFocus();
    ASSERT_EQ(masterView->scene()->focusItem(), strip);
    QTest::keySequence(masterView, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), master->id().toString());

    // The flip button returns flipped faders to volume; with nothing flipped a click changes nothing.
    EditorContext* context = view->editorWidget()->contexts().last();
    MixerStripPropertyFlipLogic* flip = context->propertyFlipLogic();
    MixerMasterButton* flipButton = strip->monitorControls()->flipButton();
    // The position is worked out anew for each click from the button's scene rectangle, so the
    // lambda serves both the flip and the monitor button.
    auto clickButton = [&](QGraphicsItem* button) {
        QTest::mouseClick(masterView->viewport(), Qt::LeftButton, {},
            masterView->mapFromScene(button->sceneBoundingRect().center()));
    };
    // The flip is made through the logic object and not by a click, so the button's two states
    // must follow from the logic's own change.
    flip->flip(master->inputs().first(), QByteArrayLiteral("pitch"));
    EXPECT_TRUE(flipButton->isChecked());
    EXPECT_TRUE(flipButton->isActive());
    clickButton(flipButton);
    EXPECT_FALSE(flip->isFlipped());
    EXPECT_FALSE(flipButton->isChecked());
    EXPECT_FALSE(flipButton->isActive());
    // A plain checkable button would become checked on this second click. With nothing flipped it
    // has to fall back to unchecked, so it shows the flip state and not its own click count.
    clickButton(flipButton);
    EXPECT_FALSE(flip->isFlipped());
    EXPECT_FALSE(flipButton->isChecked());

    // The monitor button: inactive and off without solos or mutes; with a solo it switches monitoring.
    MixerMasterButton* monitor = strip->monitorControls()->monitorButton();
    EXPECT_FALSE(monitor->isActive());
    clickButton(monitor);
    EXPECT_FALSE(master->isMonitoringOn());
    EXPECT_FALSE(monitor->isChecked());
    other->setSoloed(true);
    EXPECT_TRUE(monitor->isActive());
    // Read after the solo, so the check holds whether or not soloing itself switched monitoring
    // on; the click only has to reverse what was there.
    const bool wasOn = master->isMonitoringOn();
    clickButton(monitor);
    EXPECT_NE(master->isMonitoringOn(), wasOn);
    EXPECT_EQ(monitor->isChecked(), master->isMonitoringOn());
    // Takes the solo back so that the bus no longer influences monitoring in the rest of the test.
    other->setSoloed(false);

    // A new channel order rebuilds the meter at once.
    MultichannelMeter* meter = strip->meter();
    ASSERT_NE(meter, nullptr);
    const int ordering = MeteringSettings::instance()->meterChannelOrdering();
    // Any current value leads to a different one: 0 becomes 1, and anything else becomes 0.
    // Setting the same value again might change nothing and prove nothing.
    MeteringSettings::instance()->setMeterChannelOrdering(ordering == 0 ? 1 : 0);
    // The old meter may be gone by now, so its pointer is only compared and not dereferenced. The
    // fader must refer to the new one as well, or it would keep an outdated pointer.
    EXPECT_NE(strip->meter(), meter);
    EXPECT_EQ(strip->fader()->faderBase()->meter(), strip->meter());
}

// Two fixed tabs come first, so the mixer view at index i has tab i + 2. The tabs and the model's
// list are compared after each change, with moves, renames and insertions coming from the tab side
// and one rename from the model side.
TEST_F(MixerWindowTest, TabsFollowTheMixerViewsAndEditThemInOneUndoStepEach)
{
    UiMixerView* a = mixerView(QStringLiteral("A"));
    UiMixerView* b = mixerView(QStringLiteral("B"));
    WorkspaceWindow* window = openMixerWindow();
    MixerViewsTabWidget* tabs = viewOf(window)->tabs();
    EXPECT_EQ(tabTexts(tabs), (QStringList { "Mixing Desk", "Selected Buses", "A", "B" }));
    EXPECT_FALSE(tabs->isTabMovable(0));
    EXPECT_FALSE(tabs->isTabMovable(1));
    EXPECT_TRUE(tabs->isTabMovable(2));

    // Dragging "B" to index 2 moves B to the mixer's first place.
    tabs->tabBar()->moveTab(3, 2);
    EXPECT_EQ(mixer->uiMixerViews(), (QList<UiMixerView*> { b, a }));
    EXPECT_EQ(tabTexts(tabs), (QStringList { "Mixing Desk", "Selected Buses", "B", "A" }));

    // Renaming follows the model; an empty name shows "Mixer View".
    int before = undoCount();
    tabs->renameTab(2, QStringLiteral("Drums"));
    EXPECT_EQ(b->name(), QStringLiteral("Drums"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Drums"));
    EXPECT_EQ(undoCount(), before + 1);
    // Only the label falls back to the placeholder text; the view's own name stays empty, which
    // the insertion cases below rely on as they look up names.
    edit([&] { a->setName(QString()); });
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Mixer View"));

    // Adding from a view's tab inserts before it; from "Mixing Desk" at 0; elsewhere at the end.
    struct Case
    {
        int tab;
        const char* name;
        int expectedIndex;
    };
    // The cases build on each other, so their order counts. The list starts as Drums and the
    // unnamed view. Tab 3 is the unnamed one at index 1, giving Drums, BeforeA, unnamed. "First"
    // then goes to 0, and with four views in the list "Last" gets index 4.
    for (const Case& c : { Case { 3, "BeforeA", 1 }, Case { 0, "First", 0 }, Case { -1, "Last", 4 } }) {
        // Off the tabs: the page below the tab bar.
        const QPoint at = c.tab >= 0 ? tabPoint(tabs, c.tab) : QPoint(tabs->width() / 2, tabs->height() - 5);
        // insertMixerViewNamed() is given no position, so where the view lands depends on the menu
        // made just before it at this point. The menu has to be created anew in each round.
        std::unique_ptr<QMenu> menu(tabs->createContextMenu(at));
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(actionNamed(menu.get(), QStringLiteral("Add Mixer View...")), nullptr);
        before = undoCount();
        tabs->insertMixerViewNamed(QString::fromLatin1(c.name));
        EXPECT_EQ(undoCount(), before + 1) << c.name;
        QStringList names;
        for (UiMixerView* view : mixer->uiMixerViews())
            names << view->name();
        EXPECT_EQ(names.indexOf(QString::fromLatin1(c.name)), c.expectedIndex) << names.join(',').toStdString();
    }
    // Five views by now, so seven tabs: no insertion may leave out a tab or make a second one for
    // the same view.
    EXPECT_EQ(tabs->count(), 2 + mixer->uiMixerViews().size());
}

// The second window is tied to one mixer view: it shows that tab alone, offers neither adding nor
// a further window, and has to go away with the view, while the first window only loses its tab.
TEST_F(MixerWindowTest, OpenInNewWindowShowsTheOneTabAndDeletingItsViewClosesTheWindow)
{
    UiMixerView* a = mixerView(QStringLiteral("A"));
    WorkspaceWindow* window = openMixerWindow();
    MixerViewsTabWidget* tabs = viewOf(window)->tabs();
    std::unique_ptr<QMenu> menu(tabs->createContextMenu(tabPoint(tabs, 2)));
    QAction* open = actionNamed(menu.get(), QStringLiteral("Open in new window"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    const QList<WorkspaceWindow*> windows = controller->windows(WorkspaceWindow::Mixer);
    ASSERT_EQ(windows.size(), 2);
    // The order of the returned windows is not relied on; the new one is whichever is not the
    // window already known.
    WorkspaceWindow* single = windows.at(0) == window ? windows.at(1) : windows.at(0);
    ASSERT_TRUE(activate(single));
    MixerView* singleView = viewOf(single);
    EXPECT_EQ(tabTexts(singleView->tabs()), QStringList { "A" });
    EXPECT_FALSE(singleView->tabs()->hasAddTabButton());
    // A width of 0 for the splitter's first pane means that pane is collapsed, leaving the room to
    // the tab.
    EXPECT_EQ(singleView->paneLayout()->splitter()->sizes().value(0), 0);
    EXPECT_TRUE(single->windowTitle().contains(QStringLiteral("A")));
    // Here tab 0 is the view itself, as the two fixed tabs are absent. reset() first takes the new
    // menu and then deletes the old one from the first window.
    menu.reset(singleView->tabs()->createContextMenu(tabPoint(singleView->tabs(), 0)));
    EXPECT_EQ(actionNamed(menu.get(), QStringLiteral("Add Mixer View...")), nullptr);
    EXPECT_EQ(actionNamed(menu.get(), QStringLiteral("Open in new window")), nullptr);

    // The menu was made by the tab widget of the window about to close, so it is deleted while
    // that widget still exists.
    menu.reset();
    // A QPointer turns null when the window is destroyed, so the check below can accept both
    // outcomes, deleted or merely hidden, without touching freed memory.
    QPointer<WorkspaceWindow> watched(single);
    edit([&] { a->deleteObject(); });
    settle();
    EXPECT_TRUE(watched.isNull() || !watched->isVisible());
    EXPECT_EQ(tabTexts(tabs), (QStringList { "Mixing Desk", "Selected Buses" }));
}

// Two selection models are in play: routing belongs to the buses browser and editor to the desks.
// The test follows the hand-off in both directions and shows that a click on a strip within the
// browser's selection moves only the current object, while one outside it replaces the selection.
TEST_F(MixerWindowTest, AClickOnAStripSelectedInTheBrowserKeepsTheBrowserSelection)
{
    MixerGroup* g1 = group(QStringLiteral("G1"));
    MixerGroup* g2 = group(QStringLiteral("G2"));
    MixerGroup* g3 = group(QStringLiteral("G3"));
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ManagedObjectSelectionModel* routing = view->routingSelectionModel();
    // The selection is set before the current object, and both lie within it, so the later
    // comparison can tell a moved current object from a shrunken selection.
    routing->setSelection({ g1, g2 });
    routing->setCurrent(g1);
    EXPECT_EQ(view->editorSelectionModel()->current(), g1);

    // "Selected Buses" shows the browser's selection.
    MixerViewsTabWidget* tabs = view->tabs();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    settle();
    auto* desk = tabs->currentWidget()->findChild<MixingDeskViewController*>();
    // The desk is looked up inside the current tab's widget, because each tab with a desk has its
    // own and a search of the whole window could return another tab's.
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(names(desk->allStripWidgets()), (QStringList { "G1", "G2" }));

    // Clicking G2, which the browser has selected, keeps the browser's selection.
    MixerStripGraphicsWidget* second = desk->stripWidgetFor(g2);
    QTest::mouseClick(desk->view()->viewport(), Qt::LeftButton, {},
        desk->view()->mapFromScene(second->header()->sceneBoundingRect().center()));
    EXPECT_EQ(view->editorSelectionModel()->current(), g2);
    EXPECT_EQ(routing->current(), g2);
    EXPECT_EQ(routing->selection(), (QList<ManagedObject*> { g1, g2 }));

    // On "Mixing Desk" a click on G3 replaces it.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    settle();
    // The pointer still refers to the desk of "Selected Buses", so it is fetched again after
    // switching tabs. G3 has no strip on the former one, as only G1 and G2 were selected.
    desk = tabs->currentWidget()->findChild<MixingDeskViewController*>();
    MixerStripGraphicsWidget* third = desk->stripWidgetFor(g3);
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(desk->view()->viewport(), Qt::LeftButton, {},
        desk->view()->mapFromScene(third->header()->sceneBoundingRect().center()));
    EXPECT_EQ(routing->selection(), QList<ManagedObject*> { g3 });
}

// The buses cover nesting, returns, VCAs and colours so that one picture shows each kind of strip,
// and the count of strips is checked before the picture is taken.
TEST_F(MixerWindowTest, TheGeneratedProjectsMixerWindowIsShotWithStripsMasterAndTabs)
{
    MixerGroup* music = group(QStringLiteral("Music"));
    group(QStringLiteral("Stingers"), music);
    MixerGroup* sfx = group(QStringLiteral("SFX"));
    group(QStringLiteral("Weapons"), sfx);
    group(QStringLiteral("Footsteps"), sfx);
    returnBus(QStringLiteral("Delay"));
    returnBus(QStringLiteral("Echo"));
    vca(QStringLiteral("Ambience"));
    vca(QStringLiteral("Dialogue"));
    edit([&] { music->setColor(QStringLiteral("Blue")); sfx->setColor(QStringLiteral("Red")); });
    mixerView(QStringLiteral("Stems"));
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    // A bus in the deck: SFX current.
    view->editorSelectionModel()->setCurrentAndSelection(sfx);
    settle();
    auto* desk = view->tabs()->currentWidget()->findChild<MixingDeskViewController*>();
    ASSERT_NE(desk, nullptr);
    // Five groups, three returns (the project's own reverb too) and two VCAs.
    EXPECT_EQ(desk->allStripWidgets().size(), 10);
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("mixer_window.png"));
    ASSERT_TRUE(window->grab().save(path));
}

// Works on a copy of the example project and drives the opening by keyboard only. It then compares
// what the window shows with counts taken from the model, so the test survives changes to the
// example's content.
TEST_F(MixerWindowTest, TheExampleProjectsMixerWindowOpensByKeyboard)
{
    const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
    // The copy keeps the original project files untouched, whatever opening the project may write
    // beside them.
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    WorkspaceWindowController* example
        = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
    ASSERT_NE(example->workspace(), nullptr);
    WorkspaceWindow* editor = example->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // focusWidget() is null when no widget has the focus; the keys then go to the editor window
    // itself.
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : editor, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_EQ(example->windows(WorkspaceWindow::Mixer).size(), 1);
    WorkspaceWindow* window = example->windows(WorkspaceWindow::Mixer).first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->resize(1500, 860);
    settle();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    auto* exampleMixer = qobject_cast<Mixer*>(example->workspace()->mixer());
    ASSERT_EQ(tabTexts(view->tabs()).mid(0, 2), (QStringList { "Mixing Desk", "Selected Buses" }));
    EXPECT_EQ(view->tabs()->count(), 2 + exampleMixer->uiMixerViews().size());
    auto* desk = view->tabs()->currentWidget()->findChild<MixingDeskViewController*>();
    ASSERT_NE(desk, nullptr);
    // Every group, return and VCA of the project has a strip on "Mixing Desk".
    int expected = exampleMixer->vcas().size();
    for (MixerBus* bus : exampleMixer->allBuses()) {
        if (bus != exampleMixer->masterBus() && !qobject_cast<MixerInput*>(bus))
            ++expected;
    }
    EXPECT_EQ(desk->allStripWidgets().size(), expected);
    EXPECT_EQ(view->masterStrip()->masterBus(), exampleMixer->masterBus());
    // Nothing was edited by opening it.
    EXPECT_FALSE(example->dataSet()->hasUnsavedChanges());
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("mixer_window_example.png"));
    ASSERT_TRUE(window->grab().save(path));
}

// The mixer window left behind the event editor draws nothing while an event plays there, and
// shown again by its keys it draws at once, its meters moving.
TEST_F(MixerWindowTest, AMixerCoveredByTheEditorDrawsNothingAndItsMetersMoveWhenShownAgain)
{
    // Adds up the regions of the paint events it sees. It hands on the base class's answer, which
    // is false, so the watched widgets still receive the events and paint as usual.
    struct PaintRecorder : QObject
    {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return QObject::eventFilter(watched, event);
        }
        QRegion region;
    };
    const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    WorkspaceWindowController* example
        = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
    ASSERT_NE(example->workspace(), nullptr);
    WorkspaceWindow* editor = example->windows(WorkspaceWindow::EventEditor).value(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->showNormal();
    // Larger than the 1500 x 860 the mixer gets further down, since the editor has to hide the
    // whole mixer window for it to count as covered.
    editor->resize(1600, 900);
    // Sends the keys to whatever has the focus, so the same lambda opens the mixer at first and
    // brings it forward again later.
    const auto ctrl2 = [&] {
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : editor, QKeySequence(Qt::CTRL | Qt::Key_2));
    };
    ctrl2();
    WorkspaceWindow* window = example->windows(WorkspaceWindow::Mixer).value(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->resize(1500, 860);
    settle();
    MixerView* mixerView = viewOf(window);
    ASSERT_NE(mixerView, nullptr);
    // This pointer is used again once the event plays, so the strip must keep the same meter while
    // its window is covered.
    MultichannelMeter* meter = mixerView->masterStrip()->meter();
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(WorkspaceWindowContext::instance()->isCovered(window)) << "in front, the mixer draws";

    // The editor comes back in front, over the whole mixer window.
    editor->raise();
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // Being covered is noticed some time after the activation, so it is polled. Updates are
    // checked only once it is true.
    ASSERT_TRUE(QTest::qWaitFor([&] { return WorkspaceWindowContext::instance()->isCovered(window); }, 10000));
    EXPECT_FALSE(window->updatesEnabled());
    EXPECT_TRUE(editor->updatesEnabled());
    // Installed only after the window counts as covered, so paint events from opening it are not
    // recorded. The filter sits on the viewports because that is where a QGraphicsView gets its
    // paint events.
    PaintRecorder painted;
    const QList<QGraphicsView*> views = window->findChildren<QGraphicsView*>();
    ASSERT_FALSE(views.isEmpty());
    for (QGraphicsView* shown : views)
        shown->viewport()->installEventFilter(&painted);

    // Fountain plays by the space key from the events browser of the editor.
    auto* events = qobject_cast<EventsView*>(editor->centralWidget());
    ASSERT_NE(events, nullptr);
    events->tabWidget()->setCurrentWidget(events->eventsTree());
    QTreeView* tree = events->eventsTree()->treeView();
    QModelIndexList found;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Fountain"), 1,
            Qt::MatchRecursive | Qt::MatchExactly);
        return found.size() == 1;
    }, 10000));
    tree->scrollTo(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    Event* fountain = nullptr;
    for (WorkspaceItem* item : qobject_cast<Folder*>(example->workspace()->masterEventFolder())->descendantLeafItems()) {
        if (auto* event = qobject_cast<Event*>(item); event && event->name() == QStringLiteral("Fountain"))
            fountain = event;
    }
    ASSERT_NE(fountain, nullptr);
    // The runtime counterpart comes into being some time after the project opens, and playing
    // needs it, so Space is not pressed before it exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fountain->runtimeEvent() != nullptr; }, 10000));
    // The click above was made in the tree, so the focus is moved to the editor's tabs to have
    // Space play the event there.
    events->editorTabWidget()->setFocus();
    QTest::keyClick(events->editorTabWidget(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fountain->isPlaying(); }, 10000));
    // The master meter's levels rise with the sound, and nothing of the mixer window is drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& channels = meter->channels();
        return std::any_of(channels.begin(), channels.end(), [](const MeterChannel& c) { return c.peakPosition > 0.0f; });
    }, 20000)) << "the master bus hears Fountain";
    // Gives paint events that are already queued the chance to reach the recorder before its
    // region is judged empty.
    QApplication::processEvents();
    EXPECT_TRUE(painted.region.isEmpty()) << "the covered mixer drew " << painted.region.boundingRect().width() << " x "
                                          << painted.region.boundingRect().height();

    // Its keys bring the mixer to the front: it draws whole, then its meters move on screen.
    ctrl2();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WorkspaceWindowContext::instance()->isCovered(window); }, 10000));
    EXPECT_TRUE(window->updatesEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.region.isEmpty(); }, 10000)) << "the mixer draws again";
    // Grabs what the screen shows. QWidget::grab() would make the widgets render themselves for
    // the picture, which proves nothing about the window repainting on its own.
    const auto onScreen = [&] { return window->screen()->grabWindow(window->winId()).toImage(); };
    const QImage first = onScreen();
    // Any differing pixel is enough, and with the event still playing the meters are what is
    // expected to change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen() != first; }, 20000)) << "the meters move on screen";
    window->screen()->grabWindow(window->winId()).save(
        QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("mixer_shown_again_playing.png")));
    fountain->stopImmediate();
    // The views outlive the recorder, which is a local of this test, so the filters are taken off
    // before it goes out of scope.
    for (QGraphicsView* shown : views)
        shown->viewport()->removeEventFilter(&painted);
}

// Selecting a strip decides which deck is shown, so the test goes from the VCA's strip to its deck
// and on to a bus, and checks in between that tab title and dial are bound to the VCA itself.
TEST_F(MixerWindowTest, ClickingAVcaStripShowsItsDeckWhoseTitleAndDialFollowTheVca)
{
    MixerGroup* sfx = group(QStringLiteral("SFX"));
    MixerVCA* ambience = vca(QStringLiteral("Ambience"));
    vca(QStringLiteral("Dialogue"));
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    auto* desk = view->tabs()->currentWidget()->findChild<MixingDeskViewController*>();
    ASSERT_NE(desk, nullptr);
    // The assertion returns only from the lambda: with a strip missing there is no click, and the
    // checks after the call are the ones that stop the test.
    const auto clickHeader = [&](ManagedObject* object) {
        MixerStripGraphicsWidget* shown = desk->stripWidgetFor(object);
        ASSERT_NE(shown, nullptr);
        QTest::mouseClick(desk->view()->viewport(), Qt::LeftButton, {},
            desk->view()->mapFromScene(shown->header()->sceneBoundingRect().center()));
        settle();
    };
    clickHeader(ambience);
    DeckStackWidget* stack = view->deckStack();
    // The cast gives null for any other kind of deck, so the next assertion checks the deck's type
    // as well as its presence.
    auto* deck = qobject_cast<VCADeckWidget*>(stack->shownDeck());
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->vca(), ambience);
    ASSERT_NE(stack->deckTab(), nullptr);
    EXPECT_EQ(stack->deckTab()->title(), QStringLiteral("Ambience"));
    edit([&] { ambience->setName(QStringLiteral("Wind")); });
    EXPECT_EQ(stack->deckTab()->title(), QStringLiteral("Wind")) << "the tab follows a rename at once";

    // Its one dial shows the VCA's volume (turning it is the deck's own test).
    const QList<DeckDialControl*> dials = itemsBelow<DeckDialControl>(deck->unitsLayout()->itemAt(0)->graphicsItem());
    ASSERT_EQ(dials.size(), 1);
    ASSERT_NE(dials.first()->propertyAccessor(), nullptr);
    EXPECT_EQ(dials.first()->propertyAccessor()->object(), ambience);
    EXPECT_EQ(dials.first()->propertyAccessor()->propertyName(), QByteArray("volume"));
    // Changed in the model and read from the dial, without settling in between: the dial has to
    // follow the change directly.
    edit([&] { ambience->setPropertyValue("volume", -6.0f); });
    EXPECT_FLOAT_EQ(dials.first()->dialGraphicsWidget()->value(), -6.0f);
    settle();
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("vca_deck.png"));
    ASSERT_TRUE(window->grab().save(path));

    // A bus takes the VCA deck away again.
    clickHeader(sfx);
    // Compares addresses only. The VCA deck may already be deleted at this point, so it must not
    // be dereferenced any more.
    EXPECT_NE(stack->shownDeck(), deck);
}

// A strip clicked in the Mixer window shows its bus's deck: every number typed there in a designer's
// notation, under each locale, is read or refused visibly.
TEST_F(MixerWindowTest, EveryNumberOfAStripsDeckTypedInADesignersNotationIsReadOrRefused)
{
    MixerGroup* sfx = group(QStringLiteral("SFX"));
    // The effect is put at the front of the SFX chain before the window opens, so that the deck
    // has more numbers to type into than the bus alone would give it.
    edit([&] {
        ManagedObjectPtr made = createNewObject(sfx, QStringLiteral("ThreeEQEffect"));
        sfx->effectChain()->insertEffect(0, qobject_cast<ThreeEQEffect*>(made.data()));
    });
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    auto* desk = view->tabs()->currentWidget()->findChild<MixingDeskViewController*>();
    ASSERT_NE(desk, nullptr);
    MixerStripGraphicsWidget* shown = desk->stripWidgetFor(sfx);
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(desk->view()->viewport(), Qt::LeftButton, {},
        desk->view()->mapFromScene(shown->header()->sceneBoundingRect().center()));
    settle();
    DeckStackWidget* stack = view->deckStack();
    // Waits until the deck is up with at least three labels. Without this lower limit the loop
    // below could run over an empty list and pass without testing anything.
    QTRY_VERIFY(stack->shownDeck() && typed_numbers::numberLabelsIn(stack->shownDeck()).size() >= 3);
    // The labels are collected afresh, not kept from the wait, because the deck may still have
    // been building then.
    for (EditableSimpleLabelGraphicsItem* label : typed_numbers::numberLabelsIn(stack->shownDeck()))
        typed_numbers::expectTypedFormsReadOrRefused(label);
}

// A snapshot the tool plays moves the fader of the bus it holds to the runtime's value, and the
// fader comes back to the stored volume once the snapshot stops.
TEST_F(MixerWindowTest, APlayingSnapshotMovesTheFaderOfTheBusItHoldsUntilItStops)
{
    MixerGroup* sfx = group(QStringLiteral("SFX"));
    Snapshot* quiet = snapshot(QStringLiteral("Quiet"));
    ASSERT_NE(quiet, nullptr);
    edit([&] {
        quiet->setBehavior(Snapshot::Blend);
        SnapshotProperty* held = quiet->addSnapshotProperty(sfx, QStringLiteral("volume"));
        ASSERT_NE(held, nullptr);
        held->setValue(-80.0f);
    });
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    auto* desk = view->tabs()->currentWidget()->findChild<MixingDeskViewController*>();
    ASSERT_NE(desk, nullptr);
    MixerStripGraphicsWidget* strip = desk->stripWidgetFor(sfx);
    ASSERT_NE(strip, nullptr);
    MixerFaderGraphicsWidget* fader = strip->fader();
    ASSERT_NE(fader, nullptr);
    PropertyAccessor* shown = fader->propertyAccessor();
    ASSERT_NE(shown, nullptr);
    // The handle's place at the stored volume, kept before anything plays, is the reference for
    // both the downward move and the return.
    const QPointF rest = fader->valueHandle()->pos();
    // isValid() is needed because an invalid QVariant converts to 0.0, which would pass as a
    // correct reading of 0 dB. The tolerance of 0.01 allows for small runtime differences.
    const auto near = [](const QVariant& value, float expected) {
        return value.isValid() && std::fabs(value.toFloat() - expected) < 0.01f;
    };
    EXPECT_TRUE(near(shown->value(), 0.0f)) << shown->value().toFloat();

    RuntimeSnapshot* runtime = quiet->runtimeSnapshot();
    ASSERT_NE(runtime, nullptr);
    ASSERT_TRUE(runtime->isValid());
    // An instance has to be acquired before play(), and it is released again after the stop
    // further down; the two calls belong together.
    runtime->acquireEventInstance();
    ASSERT_NE(runtime->eventInstance(), nullptr);
    runtime->play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(shown->value(), -80.0f); }, 20000)) << shown->value().toFloat();
    // Scene y grows downwards, so a lower fader has a larger y. More than 20 units rules out mere
    // jitter, without tying the test to the exact fader scale.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fader->valueHandle()->pos().y() > rest.y() + 20.0; }, 5000))
        << "the handle sits at -80 dB, below its rest at 0 dB: " << fader->valueHandle()->pos().y() << " against "
        << rest.y();
    EXPECT_FLOAT_EQ(sfx->floatPropertyValue("volume"), 0.0f) << "the stored volume is kept";

    // The snapshot is stopped before its instance is released, while the instance can still take
    // the order.
    runtime->stopImmediate();
    runtime->releaseEventInstance();
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(shown->value(), 0.0f); }, 20000)) << shown->value().toFloat();
    // Half a unit of leeway for the way back, since the handle's position is computed from a
    // floating-point value that only comes close to 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::fabs(fader->valueHandle()->pos().y() - rest.y()) < 0.5; }, 5000))
        << fader->valueHandle()->pos().y() << " against " << rest.y();
}

// Snapshots selected together in the mixer window's list with Ctrl-clicks: "Expose as Parameter"
// from the shown snapshot's intensity dial is one step that exposes it, and no snapshot ends with a
// second intensity track (the one exposed already keeps its own); undo and redo restore each.
TEST_F(MixerWindowTest, ExposeAsParameterWithSeveralSnapshotsSelectedLeavesEachOneIntensityTrack)
{
    const QList<Snapshot*> snapshots { snapshot(QStringLiteral("Pause")), snapshot(QStringLiteral("Quiet")),
        snapshot(QStringLiteral("Radio")) };
    // The ids of a snapshot's intensity tracks.
    const auto tracksOf = [](Snapshot* each) {
        QList<QUuid> ids;
        for (AutomationTrack* track : each->automatableProperties()->automationTracks()) {
            if (track->nameOfPropertyBeingAutomated() == QLatin1String("snapshotIntensity"))
                ids << track->id();
        }
        return ids;
    };
    {
        // The accessor is created with this object as its owner. Declared before the command, it
        // is destroyed after it, so the accessor stays alive for as long as the command may use
        // it.
        QObject owner;
        ExposeAsParameterCommand alone(
            new AutomatablePropertyAccessor(snapshots.at(1)->automatableProperties(), "snapshotIntensity", &owner));
        alone.execute();
        ASSERT_TRUE(alone.succeeded());
    }
    QList<QList<QUuid>> before;
    for (Snapshot* each : snapshots)
        before << tracksOf(each);
    ASSERT_EQ(before.at(1).size(), 1);

    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    QTreeView* tree = showSnapshotList(view);
    ASSERT_NE(tree, nullptr);
    // Quiet, then Radio and Pause with Ctrl: Pause, not exposed, is shown.
    clickRow(tree, QStringLiteral("Quiet"));
    for (const char* name : { "Radio", "Pause" })
        clickRow(tree, QString::fromLatin1(name), Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->selectionModel()->selectedRows().size() == 3; }, 5000));
    // Pause was clicked last and is therefore the current one. It sits at index 0 of the list,
    // which the search for the dial depends on.
    ASSERT_EQ(view->snapshotSelectionModel()->current(), snapshots.at(0));
    settle();

    // The deck's dial of the shown snapshot's intensity.
    DeckDialControl* dial = nullptr;
    QGraphicsView* dialView = nullptr;
    // The deck may fill in later, so the search repeats until a dial matches. It must be visible
    // and bound to this property of this snapshot, as other dials can show the same property name
    // for another object.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QGraphicsView* graphics : window->findChildren<QGraphicsView*>()) {
            if (!graphics->isVisible() || !graphics->scene())
                continue;
            for (QGraphicsItem* item : graphics->items()) {
                // QGraphicsItem is not a QObject, so qobject_cast is not available for the items;
                // dynamic_cast gives null for those that are no dials.
                auto* control = dynamic_cast<DeckDialControl*>(item);
                if (control && control->isVisible() && control->propertyAccessor()
                    && control->propertyAccessor()->propertyName() == "snapshotIntensity"
                    && control->propertyAccessor()->object() == snapshots.at(0)->automatableProperties()) {
                    dial = control;
                    dialView = graphics;
                }
            }
        }
        return dial != nullptr;
    }, 5000)) << "no intensity dial of the shown snapshot";

    UndoStack* undo = dataSet->undoStack();
    const int steps = undo->count();
    bool offered = false;
    // Armed before the event is sent, because the popup opens as a result of it. The choice is
    // reported through offered, which would stay false if the entry were missing.
    ZevoTest::chooseFromNextPopup(QStringLiteral("Expose as Parameter"), &offered);
    QWidget* port = dialView->viewport();
    const QPoint at = dialView->mapFromScene(dial->mapToScene(dial->rect().center()));
    // The event carries the point twice: in the viewport's coordinates for finding the dial, and
    // in global ones for placing the menu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
    QApplication::sendEvent(port, &menuEvent);
    QCoreApplication::processEvents();
    ASSERT_TRUE(offered);
    // One more step on the stack means the command is undone as a whole; the text shows that it is
    // this command and not another edit.
    EXPECT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Expose as Parameter"));
    QList<QList<QUuid>> after;
    for (Snapshot* each : snapshots) {
        after << tracksOf(each);
        // At most one, not exactly one: the test leaves open whether a selected snapshot that is
        // not shown gets exposed, and forbids only a second track.
        EXPECT_LE(after.last().size(), 1) << each->name().toStdString() << ": a second intensity track";
    }
    EXPECT_EQ(after.at(0).size(), 1) << "the shown snapshot is exposed";
    EXPECT_NE(snapshots.at(0)->parameterNamed(QStringLiteral("Intensity")), nullptr);
    EXPECT_EQ(after.at(1), before.at(1)) << "Quiet keeps its own track";

    // Undo must bring back the ids recorded before, Quiet's track included. Redo must give the ids
    // seen after the command, so it has to restore the same tracks and not make new ones.
    undo->undo();
    for (int index = 0; index < snapshots.size(); ++index)
        EXPECT_EQ(tracksOf(snapshots.at(index)), before.at(index)) << index;
    EXPECT_EQ(snapshots.at(0)->parameterNamed(QStringLiteral("Intensity")), nullptr);
    undo->redo();
    for (int index = 0; index < snapshots.size(); ++index)
        EXPECT_EQ(tracksOf(snapshots.at(index)), after.at(index)) << index;
}

// What the mixer window's snapshot list highlights is what its selection holds, whichever clicks
// made it; the shown snapshot (the one every tab's breadcrumbs end in) is the one clicked last while
// it stays selected.
TEST_F(MixerWindowTest, TheSnapshotListSelectsWhatItHighlightsAndShowsTheSnapshotClickedLast)
{
    for (const char* name : { "Pause", "Quiet", "Radio" })
        snapshot(QString::fromLatin1(name));
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    QTreeView* tree = showSnapshotList(view);
    ASSERT_NE(tree, nullptr);
    ManagedObjectSelectionModel* selection = view->snapshotSelectionModel();

    const Qt::KeyboardModifiers none, ctrl(Qt::ControlModifier), shift(Qt::ShiftModifier);
    struct Click
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
    };
    // One sequence of clicks with its expected end state. The selected names are in name order, as
    // highlighted() returns them, and an empty shown means that no snapshot is current.
    struct Case
    {
        const char* what;
        QVector<Click> clicks;
        QStringList selected;
        QString shown;
    };
    // Each case starts with a plain click, which selects its snapshot alone.
    const Case cases[] = {
        { "Ctrl-clicks add to the selection", { { "Quiet", none }, { "Radio", ctrl }, { "Pause", ctrl } },
            { "Pause", "Quiet", "Radio" }, "Pause" },
        { "a Shift-click selects the rows up to it", { { "Pause", none }, { "Radio", shift } },
            { "Pause", "Quiet", "Radio" }, "Radio" },
        { "a Ctrl-click deselects an earlier snapshot, and none is shown",
            { { "Quiet", none }, { "Radio", ctrl }, { "Pause", ctrl }, { "Quiet", ctrl } }, { "Pause", "Radio" }, {} },
        { "a Ctrl-click deselects the shown snapshot, and none is shown",
            { { "Quiet", none }, { "Radio", ctrl }, { "Pause", ctrl }, { "Pause", ctrl } }, { "Quiet", "Radio" }, {} },
        { "a plain click selects its snapshot alone", { { "Quiet", none }, { "Radio", ctrl }, { "Pause", ctrl }, { "Radio", none } },
            { "Radio" }, "Radio" },
    };
    // The window is shared, so each case starts from whatever the one before it left. The plain
    // first click clears that, and a new case must begin with one as well.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        for (const Click& click : each.clicks)
            clickRow(tree, QString::fromLatin1(click.name), click.modifiers);
        // Only the highlight is waited for. The selection model is then read without a further
        // wait, so the two may not drift apart even briefly.
        ASSERT_TRUE(QTest::qWaitFor([&] { return highlighted(tree) == each.selected; }, 5000))
            << highlighted(tree).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(snapshotNames(selection->selection()), each.selected);
        EXPECT_EQ(snapshotNames(selection->effectiveSelection()), each.selected);
        // Without a current snapshot the name falls back to an empty string, which equals the
        // empty shown of the table.
        auto* current = qobject_cast<Snapshot*>(selection->effectiveCurrent());
        EXPECT_EQ(current ? current->name() : QString(), each.shown);
        // Tabs that are not in front are checked too, so a breadcrumb bar that updates only while
        // visible would fail here.
        for (int index = 0; index < view->tabs()->count(); ++index) {
            const QStringList crumbs = snapshotNames(view->tabs()->page(index)->breadcrumbs()->objects());
            EXPECT_EQ(crumbs, each.shown.isEmpty() ? QStringList() : QStringList { each.shown })
                << view->tabs()->tabText(index).toStdString();
        }
    }
}

// Going back from the shown snapshot in the breadcrumbs deselects it in the list; the snapshots
// selected with it stay selected and highlighted, and none is shown until one is clicked again.
TEST_F(MixerWindowTest, GoingBackFromTheShownSnapshotInTheBreadcrumbsDeselectsItAlone)
{
    for (const char* name : { "Pause", "Quiet", "Radio" })
        snapshot(QString::fromLatin1(name));
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    QTreeView* tree = showSnapshotList(view);
    ASSERT_NE(tree, nullptr);
    ManagedObjectSelectionModel* selection = view->snapshotSelectionModel();
    const QStringList all { "Pause", "Quiet", "Radio" };
    clickRow(tree, QStringLiteral("Quiet"));
    clickRow(tree, QStringLiteral("Radio"), Qt::ControlModifier);
    clickRow(tree, QStringLiteral("Pause"), Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlighted(tree) == all; }, 5000));
    ASSERT_EQ(snapshotNames(selection->selection()), all);

    MixerBreadcrumbsWidget* bar = view->tabs()->page(view->tabs()->currentIndex())->breadcrumbs();
    // Two crumbs: the desk and the shown snapshot. Waiting for the second one matters, as the
    // click below is meant to go back from it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->crumbs().size() == 2; }, 5000));
    EXPECT_EQ(snapshotNames(bar->objects()), QStringList { "Pause" });
    // The first crumb leads to the desk without a snapshot, so clicking it is the step back.
    CrumbWidget* desk = bar->crumbs().first();
    QTest::mouseClick(desk, Qt::LeftButton, {}, desk->rect().center());

    const QStringList kept { "Quiet", "Radio" };
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlighted(tree) == kept; }, 5000))
        << highlighted(tree).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(snapshotNames(selection->selection()), kept);
    // Quiet and Radio are still selected, but neither takes over as the current one, so the bar
    // shrinks to its single desk crumb.
    EXPECT_EQ(selection->effectiveCurrent(), nullptr);
    EXPECT_EQ(bar->crumbs().size(), 1);
    for (int index = 0; index < view->tabs()->count(); ++index)
        EXPECT_TRUE(snapshotNames(view->tabs()->page(index)->breadcrumbs()->objects()).isEmpty()) << index;

    // Ctrl adds Pause to the two kept snapshots instead of replacing them, and as the last one
    // clicked it is shown again.
    clickRow(tree, QStringLiteral("Pause"), Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlighted(tree) == all; }, 5000));
    EXPECT_EQ(snapshotNames(selection->selection()), all);
    EXPECT_EQ(snapshotNames(bar->objects()), QStringList { "Pause" });
}

// The commands of the snapshot list's menu act on every snapshot the list highlights: with three
// snapshots Ctrl-clicked, a right click on one of them shows it and keeps the three selected;
// "Set Behavior" > "Blend" makes all three blend in one step, "Delete" deletes all three in one
// step and leaves nothing selected or shown.
TEST_F(MixerWindowTest, TheSnapshotListsMenuActsOnEveryHighlightedSnapshot)
{
    QList<Snapshot*> snapshots;
    for (const char* name : { "Pause", "Quiet", "Radio" }) {
        snapshots << snapshot(QString::fromLatin1(name));
        // Starting from Override makes the later change to Blend visible; a snapshot that already
        // blended could not show whether the command reached it.
        ASSERT_EQ(snapshots.last()->behavior(), int(Snapshot::Override));
    }
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    QTreeView* tree = showSnapshotList(view);
    ASSERT_NE(tree, nullptr);
    ManagedObjectSelectionModel* selection = view->snapshotSelectionModel();
    const QStringList all { "Pause", "Quiet", "Radio" };
    clickRow(tree, QStringLiteral("Quiet"));
    clickRow(tree, QStringLiteral("Radio"), Qt::ControlModifier);
    clickRow(tree, QStringLiteral("Pause"), Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlighted(tree) == all; }, 5000));

    // Quiet's row centre in viewport coordinates, used for the right click and for both menus. It
    // stays valid because the rows do not move before the deletion.
    const QPoint at = tree->visualRect(rowOf(tree, QStringLiteral("Quiet"))).center();
    // A right click on a selected row must not reduce the selection to that row. It only makes
    // Quiet, at index 1, the current one; the menu is asked for separately by the context menu
    // event further down.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at, 300);
    EXPECT_EQ(highlighted(tree), all);
    EXPECT_EQ(snapshotNames(selection->selection()), all);
    EXPECT_EQ(selection->effectiveCurrent(), snapshots.at(1));

    UndoStack* undo = dataSet->undoStack();
    const int steps = undo->count();
    bool offered = false;
    bool blendOffered = false;
    // "Set Behavior" opens its submenu with the Right key; "Blend" is taken there.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && action->menu() && action->text() == QLatin1String("Set Behavior")) {
                offered = true;
                // The Right key opens the submenu of the active action, so the action is made
                // active first. The choice of "Blend" is armed before the key press, since the
                // submenu appears as a result of it.
                menu->setActiveAction(action);
                ZevoTest::chooseFromNextPopup(QStringLiteral("Blend"), &blendOffered);
                QTest::keyClick(menu, Qt::Key_Right);
                return;
            }
        }
        // Reached only when the entry was not found. Closing the menu lets the blocked call
        // return, so the test fails at the assertion on offered instead of hanging.
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QCoreApplication::processEvents();
    ASSERT_TRUE(offered);
    ASSERT_TRUE(blendOffered);
    // Three snapshots change but the stack grows by one, so a single undo below takes all of them
    // back to Override.
    EXPECT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Set Behavior"));
    for (Snapshot* each : snapshots)
        EXPECT_EQ(each->behavior(), int(Snapshot::Blend)) << each->name().toStdString();
    EXPECT_EQ(highlighted(tree), all);
    EXPECT_EQ(snapshotNames(selection->selection()), all);

    undo->undo();
    for (Snapshot* each : snapshots)
        EXPECT_EQ(each->behavior(), int(Snapshot::Override)) << each->name().toStdString();

    // Undo must have left the three rows highlighted; the deletion acts on what is highlighted, so
    // with fewer rows it would test something else.
    ASSERT_EQ(highlighted(tree), all);
    ZevoTest::chooseFromNextPopup(QStringLiteral("Delete"), &offered);
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QCoreApplication::processEvents();
    ASSERT_TRUE(offered);
    // Again steps + 1 and not steps + 2: the undone behavior step gives way to the new one when it
    // is pushed. The undo text is what tells the two apart.
    EXPECT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Delete Items"));
    for (Snapshot* each : snapshots)
        EXPECT_FALSE(each->isInGraph()) << each->name().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount() == 0; }, 5000));
    EXPECT_TRUE(highlighted(tree).isEmpty());
    // Both lists are checked, as the plain selection could still hold deleted snapshots that the
    // effective one leaves out.
    EXPECT_TRUE(selection->effectiveSelection().isEmpty());
    EXPECT_TRUE(selection->selection().isEmpty()) << "deleted snapshots left selected";
    EXPECT_EQ(selection->effectiveCurrent(), nullptr);
    for (int index = 0; index < view->tabs()->count(); ++index)
        EXPECT_TRUE(snapshotNames(view->tabs()->page(index)->breadcrumbs()->objects()).isEmpty()) << index;
    // One undo has to put all three back into the model, which confirms that the deletion was a
    // single step.
    undo->undo();
    for (Snapshot* each : snapshots)
        EXPECT_TRUE(each->isInGraph()) << each->name().toStdString();
}

// A studio's mixer: the example grown to 400 group buses, twenty under the master with nineteen
// under each, and two snapshots, saved and opened as the tool opens a project. Off-screen strips
// are painted in the overview before they are built; no model file is loaded while any widget of
// the window paints (a load pumps the event loop, which repaints the window under the painter).
TEST_F(MixerWindowTest, AStudioMixerOfFourHundredNestedBusesOpensScrollsEditsSwitchesSnapshotsAndReopens)
{
    const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Studio"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    const QString path = QDir(projectFolder).filePath(QStringLiteral("Example.kavro"));
    {
        // A data set of its own for growing the project, closed at the end of this block, so the
        // program later reads the buses from the files and not from memory.
        WorkspaceDataSet grown(path, nullptr);
        ASSERT_NE(grown.workspace(), nullptr);
        auto* grownMixer = qobject_cast<Mixer*>(grown.workspace()->mixer());
        ASSERT_NE(grownMixer, nullptr);
        UndoMacroScope scope(QStringLiteral("Grow"));
        // Each of the 20 rounds makes one parent and 19 children: 20 x 20 = 400. Numbers are
        // padded to two digits, as in "Stem 07 Bus 03", so that sorting by name keeps their
        // numeric order.
        for (int folderIndex = 0; folderIndex < 20; ++folderIndex) {
            MixerGroup* parent = grownMixer->createGroupBus(QStringLiteral("Stem %1").arg(folderIndex, 2, 10, QLatin1Char('0')), nullptr);
            ASSERT_NE(parent, nullptr);
            for (int child = 0; child < 19; ++child)
                grownMixer->createGroupBus(QStringLiteral("Stem %1 Bus %2").arg(folderIndex, 2, 10, QLatin1Char('0')).arg(child, 2, 10, QLatin1Char('0')), parent);
        }
        for (const char* name : { "Calm", "Combat" }) {
            ManagedObjectPtr object(ManagedObjectFactory(grownMixer->model())
                    .create(*grownMixer->model()->entity(QStringLiteral("Snapshot")), QUuid::createUuid()));
            auto* made = qobject_cast<Snapshot*>(object.data());
            ASSERT_NE(made, nullptr);
            made->initializeNewSnapshot(grownMixer);
            made->setName(QString::fromLatin1(name));
            auto* list = grownMixer->relationshipDestinations<Folder>("snapshotList").value(0);
            ASSERT_NE(list, nullptr);
            list->addItem(made);
        }
        // Written back to the path it was loaded from, which is the copy in the test's own folder
        // and the one opened next.
        ASSERT_TRUE(grown.saveAs(path));
    }

    WorkspaceWindowController* studio = adopt(new WorkspaceDataSet(path, nullptr));
    ASSERT_NE(studio->workspace(), nullptr);
    WorkspaceWindow* editor = studio->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->resize(1600, 1000);
    // Every load of model files, and the windows being painted then.
    QStringList loadsInPaint;
    int loads = 0;
    // The connection's context object. Declared after the variables that the lambda captures by
    // reference, it is destroyed before them, which ends the connection while they still exist.
    QObject watch;
    // The signal carries a flag; only true, the start of a load, is counted. The handler runs
    // during the load, so it can see which windows are in the middle of painting.
    QObject::connect(studio->dataSet()->registry(), &ManagedObjectDataSetRegistry::lazyLoadInProgress, &watch, [&](bool loading) {
        if (!loading)
            return;
        ++loads;
        // A widget's painter paints into its window's backing store.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Hidden windows are passed over, and each pointer is tested before use, as a window
            // need not have a backing store or a paint device yet.
            QBackingStore* store = window->isVisible() ? window->backingStore() : nullptr;
            if (store && store->paintDevice() && store->paintDevice()->paintingActive())
                loadsInPaint << window->windowTitle();
        }
    });
    // Catches from just before the mixer opens, so messages from growing and loading the project
    // are not among those judged at the end.
    WarningCatcher warnings;
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : editor, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_EQ(studio->windows(WorkspaceWindow::Mixer).size(), 1);
    WorkspaceWindow* window = studio->windows(WorkspaceWindow::Mixer).first();
    window->resize(1600, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    auto* desk = view->tabs()->currentWidget()->findChild<MixingDeskViewController*>();
    ASSERT_NE(desk, nullptr);
    auto* overview = window->findChild<MixerBirdsEyeGraphicsView*>();
    ASSERT_NE(overview, nullptr);
    // The overview counts as ready once its cache was built at least once; only then has it
    // painted strips that the desk has not built yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview->isVisible() && overview->cacheBuilds() > 0; }, 10000));
    // Every bus of the project (the example's own, the 400 and its reverb) has a strip.
    auto* studioMixer = qobject_cast<Mixer*>(studio->workspace()->mixer());
    ASSERT_GE(desk->allStripWidgets().size(), 400);
    // repaint() paints at once instead of queueing, and the short waits let pending work run in
    // between. That gives a load during painting several chances to show itself.
    for (int turn = 0; turn < 5; ++turn) {
        window->repaint();
        QTest::qWait(10);
    }
    EXPECT_TRUE(loadsInPaint.isEmpty()) << loadsInPaint.join(QLatin1Char(' ')).toStdString() << " of " << loads;

    // A drag on the overview past its right end scrolls the desk to its end, which builds the
    // strips shown there; the rightmost group bus in view is one of the 400.
    QScrollBar* scroll = desk->view()->horizontalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    const int middle = overview->viewport()->height() / 2;
    // The press starts 2 pixels inside the right edge, so the viewport takes it. The move then
    // goes 300 pixels beyond the edge, where the scroll position has to stop at its maximum.
    QTest::mousePress(overview->viewport(), Qt::LeftButton, {}, QPoint(overview->viewport()->width() - 2, middle));
    // Built by hand so that it carries the held left button together with a position outside the
    // viewport.
    QMouseEvent beyond(QEvent::MouseMove, QPointF(overview->viewport()->width() + 300, middle), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overview->viewport(), &beyond);
    QTest::mouseRelease(overview->viewport(), Qt::LeftButton, {}, QPoint(overview->viewport()->width() + 300, middle));
    EXPECT_EQ(scroll->value(), scroll->maximum());
    ASSERT_TRUE(activate(window));
    settle();
    // The visible part of the desk in scene coordinates, taken after scrolling and settling; the
    // strips' places are compared with it.
    const QRectF inView = desk->view()->mapToScene(desk->view()->viewport()->rect()).boundingRect();
    MixerStripGraphicsWidget* lastStrip = nullptr;
    // Looks for the group strip furthest to the right whose centre is in view. Returns and VCAs
    // are passed over by the cast, as they could lie further right without being one of the new
    // buses.
    for (MixerStripGraphicsWidget* each : desk->allStripWidgets()) {
        const QRectF place = each->sceneBoundingRect();
        if (qobject_cast<MixerGroup*>(each->object()) && inView.contains(place.center())
            && (!lastStrip || place.right() > lastStrip->sceneBoundingRect().right()))
            lastStrip = each;
    }
    ASSERT_NE(lastStrip, nullptr);
    // Scrolled into view, the strip must be built in full. The drag below reaches for its fader,
    // so an unbuilt strip stops being acceptable here.
    EXPECT_TRUE(lastStrip->isComplete());
    auto* last = qobject_cast<MixerGroup*>(lastStrip->object());
    EXPECT_TRUE(last->name().startsWith(QLatin1String("Stem 19"))) << last->name().toStdString();

    // Its fader dragged down: the volume moves and the project is modified.
    const float volume = last->volume();
    {
        QWidget* viewport = desk->view()->viewport();
        const QPoint at = desk->view()->mapFromScene(lastStrip->fader()->valueHandle()->sceneBoundingRect().center());
        QTest::mousePress(viewport, Qt::LeftButton, {}, at, 1000);
        // Six moves from 10 to 60 pixels, each with the left button held, imitate a continuous
        // drag; the release comes at the last position, so the fader stays down.
        for (int moved = 10; moved <= 60; moved += 10) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, moved)), viewport->mapToGlobal(at + QPoint(0, moved)),
                Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(0, 60));
    }
    EXPECT_LT(last->volume(), volume);
    EXPECT_TRUE(studio->dataSet()->hasUnsavedChanges());
    // Kept as a plain number, since the bus it came from no longer exists when the reopened
    // project is compared with it.
    const float moved = last->volume();

    // A snapshot shown, then the other: the breadcrumbs follow the click.
    QTreeView* tree = showSnapshotList(view);
    ASSERT_NE(tree, nullptr);
    // Each click is followed by a wait until the current snapshot bears that name. When "Combat"
    // comes round, "Calm" is still current, so a stale state cannot pass for the new one.
    for (const char* name : { "Calm", "Combat" }) {
        clickRow(tree, QString::fromLatin1(name));
        auto* shown = qobject_cast<Snapshot*>(view->snapshotSelectionModel()->effectiveCurrent());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            shown = qobject_cast<Snapshot*>(view->snapshotSelectionModel()->effectiveCurrent());
            return shown && shown->name() == QLatin1String(name);
        }, 5000)) << name;
    }
    const QString screenshot = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("mixer_window_400_buses.png"));
    ASSERT_TRUE(window->grab().save(screenshot));

    // Saved with Ctrl+S and opened again: the 400 buses and the moved volume are there.
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : window, QKeySequence::Save);
    // Saving counts as done when the data set reports no unsaved changes. The drag had set that
    // flag, so the wait cannot succeed before the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !studio->dataSet()->hasUnsavedChanges(); }, 20000));
    // The id and the number of groups are collected while the project is open; last and
    // studioMixer belong to it and must not be used after the controllers are deleted.
    const QUuid lastId = last->id();
    int groups = 0;
    for (MixerBus* bus : studioMixer->allBuses())
        groups += qobject_cast<MixerGroup*>(bus) ? 1 : 0;
    // Closes the open projects, so the file is read again from scratch. A QPointer whose
    // controller is already gone gives null, and deleting null does nothing.
    for (const QPointer<WorkspaceWindowController>& open : qAsConst(controllers))
        delete open.data();
    controllers.clear();
    // Cleared so that nobody uses the deleted controller. The fixture's other pointers into that
    // project are to be treated as gone, too, for the rest of the test.
    controller = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WorkspaceDataSet reopened(path, nullptr);
    ASSERT_NE(reopened.workspace(), nullptr);
    auto* reopenedMixer = qobject_cast<Mixer*>(reopened.workspace()->mixer());
    int reopenedGroups = 0;
    MixerGroup* reopenedLast = nullptr;
    for (MixerBus* bus : reopenedMixer->allBuses()) {
        // Counts the groups and picks out the dragged one by id, not by name or position, so it is
        // surely the same bus that was saved.
        if (auto* each = qobject_cast<MixerGroup*>(bus)) {
            ++reopenedGroups;
            if (each->id() == lastId)
                reopenedLast = each;
        }
    }
    // Comparing with the count before saving shows that none was lost or doubled; the lower limit
    // of 400 keeps two equally small counts from passing.
    EXPECT_EQ(reopenedGroups, groups);
    EXPECT_GE(reopenedGroups, 400);
    ASSERT_NE(reopenedLast, nullptr);
    EXPECT_FLOAT_EQ(reopenedLast->volume(), moved);
    // The remaining messages are compared with an empty list, so on a failure GoogleTest prints
    // their text and not just their number.
    QStringList ours;
    for (const QString& warning : warnings.caught()) {
        // The offscreen platform's own notes, and the track heads' layout warning of the
        // snapshot's event editor, which is not the mixer's.
        if (!warning.startsWith(QLatin1String("This plugin does not support"))
            && warning != QLatin1String("QGraphicsGridLayout::removeAt: invalid index -1"))
            ours << warning;
    }
    EXPECT_EQ(ours, QStringList());
}

// A blending snapshot that takes SFX's fader to -80 dB while an event plays through SFX, played
// from the mixer window's transport: one short Stop pauses it, the transport says so (Play
// flashes and offers to resume, Stop stays unlit) and the paused snapshot goes on holding the bus
// down; a second Stop stops it, the transport shows stopped and the snapshot leaves the mix.
TEST_F(MixerWindowTest, ASnapshotPausedByStopShowsPausedAndHoldsItsEffectUntilStopped)
{
    MixerGroup* sfx = group(QStringLiteral("SFX"));
    Snapshot* quiet = snapshot(QStringLiteral("Quiet"));
    ASSERT_NE(quiet, nullptr);
    edit([&] {
        quiet->setBehavior(Snapshot::Blend);
        SnapshotProperty* volume = quiet->addSnapshotProperty(sfx, QStringLiteral("volume"));
        ASSERT_NE(volume, nullptr);
        volume->setValue(-80.0f);
    });
    // An event playing through SFX until stopped (its timeline is empty), as a loop auditioned in
    // the event editor does: the bus is in the live mix.
    Event* drone = event(QStringLiteral("Drone"));
    edit([&] { ASSERT_TRUE(drone->mixerInput()->setOutput(sfx)); });
    // The event gets its runtime counterpart some time after it is made, and play() is called only
    // once that exists. It then has to be playing before the window is opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drone->runtimeEvent() != nullptr; }, 10000));
    drone->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drone->isPlaying(); }, 10000));
    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    QTreeView* list = showSnapshotList(view);
    ASSERT_NE(list, nullptr);
    // Shows Quiet, which makes it the object that the window's transport plays, pauses and stops.
    clickRow(list, QStringLiteral("Quiet"));
    EditorWidget* editor = view->editorWidget();
    ASSERT_NE(editor, nullptr);
    TransportBar* bar = editor->transportBar();
    ASSERT_NE(bar, nullptr);
    auto* desk = view->tabs()->currentWidget()->findChild<MixingDeskViewController*>();
    ASSERT_NE(desk, nullptr);
    MixerStripGraphicsWidget* strip = desk->stripWidgetFor(sfx);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quiet->runtimeSnapshot() != nullptr; }, 10000));
    RuntimeSnapshot* twin = quiet->runtimeSnapshot();
    // Whether the snapshot acts on the live mix: its audition instance is active (playing or
    // paused), which is what holds SFX down.
    const auto inMix = [twin] {
        Zevo::EventInstance* instance = twin->eventInstance();
        return instance && instance->playbackState() != Zevo::PlaybackState_Stopped;
    };
    EXPECT_FALSE(inMix());

    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    // Both conditions are needed: isPlaying() is what the tool believes, inMix() what the runtime
    // reports.
    ASSERT_TRUE(QTest::qWaitFor([&] { return twin->isPlaying() && inMix(); }, 20000));
    EXPECT_TRUE(bar->playButton()->isChecked());

    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(twin->isPausedByStopAction());
    FlashingTimer* timer = FlashingTimer::instance();
    for (int tick = 0; tick < 2; ++tick) {
        // The flash is toggled by hand, so the test need not wait for the timer. Two ticks cover
        // the lit and the dark phase, and comparing with state() makes it unimportant which comes
        // first.
        timer->toggleFlash();
        EXPECT_EQ(bar->playButton()->isChecked(), timer->state()) << "Play flashes while paused, tick " << tick;
        EXPECT_FALSE(bar->stopButton()->isChecked()) << "paused is not stopped, tick " << tick;
    }
    EXPECT_EQ(bar->playButton()->toolTip(), "Resume");
    // Held while the transport shows it paused, for as long as a designer looks.
    QElapsedTimer held;
    held.start();
    // Polls every 50 ms for 1.5 seconds instead of looking once at the end, so a moment in which
    // the snapshot lets go is caught, with the time it happened in the message.
    while (held.elapsed() < 1500) {
        QTest::qWait(50);
        ASSERT_TRUE(inMix()) << "the paused snapshot lets go after " << held.elapsed() << " ms";
        ASSERT_TRUE(twin->isPausedByStopAction());
    }
    // Brings the flash to its lit phase for the picture: one toggle, and a second one if the first
    // turned Play dark.
    timer->toggleFlash();
    if (!bar->playButton()->isChecked())
        timer->toggleFlash();
    QCoreApplication::processEvents();
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("mixer_snapshot_paused_by_stop.png"));
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();

    // The second Stop stops it: Stop lit, Play dark, the fader back at its own level.
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    // Waits for the three together: neither playing nor paused according to the tool, and out of
    // the mix according to the runtime. Any one alone could come true earlier than the rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !twin->isPlaying() && !twin->isPausedByStopAction() && !inMix(); }, 20000))
        << "the stopped snapshot still acts on the mix";
    // Again one tick for each phase of the flash. A Play button that was still flashing would be
    // lit in one of them, so a single look could miss it.
    for (int tick = 0; tick < 2; ++tick) {
        timer->toggleFlash();
        EXPECT_TRUE(bar->stopButton()->isChecked()) << tick;
        EXPECT_FALSE(bar->playButton()->isChecked()) << tick;
    }
    EXPECT_EQ(bar->playButton()->toolTip(), "Play");
    // The event has an empty timeline and would not end by itself, so it is stopped here before
    // the project is torn down.
    drone->stopImmediate();
}
