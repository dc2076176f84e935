// The bundled example browsed without an edit: every event and the mixer shown in turn write no
// warning, neither Qt's nor the tool's log at warning level.
#include "ExampleProjectWriter.h"
#include "ExampleBrowsingSupport.h"
#include "WorkspaceTestSupport.h"
#include "text_contrast.h"

#include "CommandLine.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Transport/TimeCodeLabel.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/MultiSoundDeckPanel.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Model/Sound.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "Model/Module.h"
#include "UndoMacroScope.h"
#include "ManagedObjectSelectionModel.h"
#include "Browser/BrowserWidget.h"
#include "Browser/FilteringTreeView.h"
#include "Browser/SearchBox.h"

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QTabBar>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class ExampleBrowsingTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        // As the tool does at its start.
        ASSERT_TRUE(CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }));
        projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
        // With its plug-in libraries, which the validation finds the example's plug-ins in.
        QString error;
        ASSERT_TRUE(placeExamplePlugins(projectFolder, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
    }

    void open()
    {
        controller = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
        ASSERT_NE(controller->workspace(), nullptr);
        window = controller->windows().first();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->showNormal();
        window->resize(1600, 900);
    }

    QString projectFolder;
    WorkspaceWindowController* controller = nullptr;
    WorkspaceWindow* window = nullptr;
};

TEST_F(ExampleBrowsingTest, BrowsingEveryEventAndTheMixerWritesNoWarning)
{
    // From the open project on: a script server that finds its port taken by another tool is the
    // machine's business, not the browsing's.
    open();
    ExampleBrowsing::WarningLog warnings;
    ASSERT_NO_FATAL_FAILURE(ExampleBrowsing::browseEveryEventAndTheMixer(controller, window));
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings.text(), "");
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges()) << "browsing is no edit";
    // Nor does its close, which releases the sound system's engine with the plug-in units it holds and the
    // plug-in libraries.
    release(controller);
    EXPECT_EQ(warnings.text(), "");
}

// Items of the type in the window's shown scenes, with the view that shows them.
template <typename T>
QList<QPair<T*, QGraphicsView*>> shownItems(QWidget* window)
{
    QList<QPair<T*, QGraphicsView*>> items;
    for (QGraphicsView* graphics : window->findChildren<QGraphicsView*>()) {
        if (!graphics->isVisible() || !graphics->scene())
            continue;
        for (QGraphicsItem* item : graphics->items()) {
            if (auto* typed = dynamic_cast<T*>(item); typed && typed->isVisible())
                items.append({ typed, graphics });
        }
    }
    return items;
}

using ZevoTest::contrast;

// The least room a time code's digits take in the label's picture, or an empty rectangle when
// none is painted: the glyphs are the pixels much lighter than the label's dark background.
QRect glyphBounds(const QImage& shown)
{
    QRect bounds;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (qGray(shown.pixel(x, y)) > 90)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Waits, within a wall-time bound, until the window's layout has settled: after its posted layout
// requests and events are served, no visible widget of it has moved or changed size.
bool layoutSettles(QWidget* window)
{
    const auto geometries = [window] {
        QVector<QRect> all { window->geometry() };
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->isVisible())
                all.append(QRect(widget->mapTo(window, QPoint()), widget->size()));
        }
        return all;
    };
    QElapsedTimer waited;
    waited.start();
    QVector<QRect> before = geometries();
    while (waited.elapsed() < 30000) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(20);
        const QVector<QRect> now = geometries();
        if (now == before)
            return true;
        before = now;
    }
    return false;
}

// At its least size, the event editor keeps that size while every event opens in turn, and with
// Vehicles/Engine open shows every tab title and the time code whole.
TEST_F(ExampleBrowsingTest, AtItsLeastSizeTheEventEditorKeepsItsSizeAndShowsEveryTabAndTheTimeCodeWhole)
{
    open();
    // The least size once the window's layout has settled: a minimum measured before it has grows.
    // On a screen that holds it: the test's screen (800 x 600) is smaller, and bounds it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window->setMinimumSize(WorkspaceWindowController::editorWindowLeastSize(window));
        window->resize(1, 1);
        return layoutSettles(window) && window->size() == window->minimumSize();
    }, 30000));
    const QSize least = window->size();
    EXPECT_LE(least.width(), 1024) << "fits a laptop screen";
    // A 1024 x 600 screen holds it whole, status bar included, under a title bar of 40 pixels.
    EXPECT_LE(least.height(), 560) << "fits a small laptop screen under its title bar";

    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    QTreeView* tree = view->eventsTree()->treeView();
    tree->expandAll();
    QStringList names;
    for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index)) {
        if (!tree->model()->hasChildren(index))
            names.append(index.data().toString());
    }
    ASSERT_GT(names.size(), 10);
    names.removeAll(QStringLiteral("Engine"));
    names.append(QStringLiteral("Engine"));
    for (const QString& name : qAsConst(names)) {
        const QModelIndexList found = tree->model()->match(
            tree->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        tree->scrollTo(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->editorTabWidget()->tabText(0) == name; }, 30000))
            << name.toStdString();
        ASSERT_TRUE(layoutSettles(window)) << name.toStdString();
        EXPECT_EQ(window->size(), least) << "grew by itself as " << name.toStdString() << " opened";
    }

    // Vehicles/Engine: each tab bar has the room its titles ask for (nothing cut short, no
    // scroll arrows), and the time code has its whole size, its digits clear of its edges.
    int bars = 0;
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        ++bars;
        QStringList titles;
        for (int i = 0; i < bar->count(); ++i)
            titles.append(bar->tabText(i));
        EXPECT_GE(bar->width(), bar->sizeHint().width()) << titles.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_GE(bars, 3) << "browser, editor and parameter tabs";
    int codes = 0;
    for (TimeCodeLabel* code : window->findChildren<TimeCodeLabel*>()) {
        if (!code->isVisible())
            continue;
        ++codes;
        EXPECT_GE(code->width(), code->sizeHint().width());
        EXPECT_EQ(code->visibleRegion().boundingRect(), code->rect()) << "covered or cut by its parents";
        const QRect glyphs = glyphBounds(code->grab().toImage());
        ASSERT_FALSE(glyphs.isEmpty()) << code->text().toStdString();
        EXPECT_TRUE(code->rect().adjusted(1, 1, -1, -1).contains(glyphs))
            << code->text().toStdString() << ": digits at " << glyphs.x() << "," << glyphs.y() << " "
            << glyphs.width() << "x" << glyphs.height() << " in " << code->width() << "x" << code->height();
    }
    EXPECT_EQ(codes, 1);
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("example_engine_least_size.png"));
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}

// SFX/Footsteps/Footsteps Shuffle's multi instrument clicked on its track: its playlist in the
// deck, a row clicked; that row's name reads against its fill at 4.5:1 at least, measured from
// the pixels, as do the others'.
TEST_F(ExampleBrowsingTest, TheSelectedRowOfAMultiInstrumentsPlaylistReads)
{
    open();
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    QTreeView* tree = view->eventsTree()->treeView();
    tree->expandAll();
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
        QStringLiteral("Footsteps Shuffle"), 1, Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    tree->scrollTo(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    QList<QPair<ModuleGraphicsWidget*, QGraphicsView*>> modules;
    // The instrument on its track (the overview shows it too).
    const auto onTrack = [&] {
        modules = shownItems<ModuleGraphicsWidget>(window);
        modules.erase(std::remove_if(modules.begin(), modules.end(),
                          [](const auto& shown) { return shown.second->objectName() != QLatin1String("AudioTrackGraphicsView"); }),
            modules.end());
        return !modules.isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(onTrack, 5000));
    auto [module, track] = modules.first();
    QTest::mouseClick(track->viewport(), Qt::LeftButton, {},
        track->mapFromScene(module->sceneBoundingRect().center()));
    QList<QPair<MultiSoundDeckPanel*, QGraphicsView*>> playlists;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(playlists = shownItems<MultiSoundDeckPanel>(window)).isEmpty(); }, 5000))
        << "the playlist in the deck";
    auto [panel, deck] = playlists.first();
    QList<ListViewSoundItem*> rows;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (rows = panel->listView()->soundItems()).size() >= 2; }, 5000));
    QTest::mouseClick(deck->viewport(), Qt::LeftButton, {},
        deck->mapFromScene(rows.at(1)->nameLabel()->sceneBoundingRect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->selectionModel()->effectiveCurrent() == static_cast<ManagedObject*>(rows.at(1)->sound()); }, 5000));
    QTest::qWait(50);

    const QImage shown = deck->viewport()->grab().toImage();
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("example_footsteps_shuffle_playlist_selected_row.png"));
    EXPECT_TRUE(deck->viewport()->grab(deck->mapFromScene(panel->sceneBoundingRect()).boundingRect()).save(path));
    for (int i = 0; i < rows.size(); ++i) {
        ListViewSoundItem* row = rows.at(i);
        const QRect name = deck->mapFromScene(row->nameLabel()->sceneBoundingRect()).boundingRect();
        const QRect whole = deck->mapFromScene(row->sceneBoundingRect()).boundingRect();
        // The fill: the row's own colour at its right end, where nothing is written.
        const QRgb fill = shown.pixel(whole.right() - 4, whole.center().y());
        double best = 1.0;
        for (int y = name.top(); y <= name.bottom(); ++y) {
            for (int x = name.left(); x <= name.right(); ++x) {
                if (shown.rect().contains(x, y))
                    best = std::max(best, contrast(shown.pixel(x, y), fill));
            }
        }
        std::printf("row %d%s: fill %s, name at %.2f:1\n", i, i == 1 ? " (selected)" : "",
            qPrintable(QColor(fill).name()), best);
        EXPECT_GE(best, 4.5) << "row " << i << ": " << best << ":1 on " << QColor(fill).name().toStdString();
        if (i == 1) {
            EXPECT_EQ(QColor(fill), QApplication::palette().color(QPalette::Highlight)) << "the selected row";
        }
    }
}

// A folder row of the events tree shows its expander whether selected or not: the arrow's
// pixels stand out of the row's fill, selected (its band) as unselected.
TEST_F(ExampleBrowsingTest, ASelectedFolderRowKeepsItsExpander)
{
    open();
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    QTreeView* tree = view->eventsTree()->treeView();
    tree->expandAll();
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
        QStringLiteral("Vehicles"), 1, Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QModelIndex folder = found.first();
    ASSERT_TRUE(tree->model()->hasChildren(folder));
    tree->scrollTo(folder);
    // The expander: the room left of the row's own rectangle, at the folder's depth.
    const auto arrowPixels = [&](const char* state) {
        QCoreApplication::processEvents();
        const QRect item = tree->visualRect(folder);
        const QRect branch(item.left() - tree->indentation(), item.top(), tree->indentation(), item.height());
        const QImage shown = tree->viewport()->grab(branch).toImage();
        // The fill: the branch room's corner, where no arrow is drawn.
        const QRgb fill = shown.pixel(1, 1);
        int standing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                standing += std::abs(qGray(pixel) - qGray(fill)) > 60 ? 1 : 0;
            }
        }
        std::printf("%s folder row: fill %s, %d arrow pixels\n", state, qPrintable(QColor(fill).name()), standing);
        return standing;
    };
    EXPECT_GE(arrowPixels("unselected"), 6);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(folder).center());
    ASSERT_TRUE(tree->selectionModel()->isSelected(folder));
    EXPECT_GE(arrowPixels("selected"), 6) << "the selected row's expander is gone";
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("example_events_tree_selected_folder.png"));
    EXPECT_TRUE(tree->viewport()->grab().save(path));
}

// Ambience/Birds' scatterer instrument clicked on its track: in its deck's "Scatterer" panel each
// range fader's value labels are written where the fader's scale writes nothing, so that no
// text lies over another. Measured from the pixels: with the values hidden, the room each
// value takes holds none of the scale's strokes or numbers.
TEST_F(ExampleBrowsingTest, TheScatterersRangeValuesLieClearOfTheirScales)
{
    open();
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    QTreeView* tree = view->eventsTree()->treeView();
    tree->expandAll();
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
        QStringLiteral("Birds"), 1, Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    tree->scrollTo(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    QList<QPair<ModuleGraphicsWidget*, QGraphicsView*>> modules;
    const auto onTrack = [&] {
        modules = shownItems<ModuleGraphicsWidget>(window);
        modules.erase(std::remove_if(modules.begin(), modules.end(),
                          [](const auto& shown) { return shown.second->objectName() != QLatin1String("AudioTrackGraphicsView"); }),
            modules.end());
        return !modules.isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(onTrack, 5000));
    auto [module, track] = modules.first();
    QTest::mouseClick(track->viewport(), Qt::LeftButton, {}, track->mapFromScene(module->sceneBoundingRect().center()));
    QList<QPair<MinMaxFaderControl*, QGraphicsView*>> ranges;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ranges = shownItems<MinMaxFaderControl>(window)).size() == 2; }, 5000))
        << "the interval and the distance of the scatterer";
    QTest::qWait(100);
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("example_birds_scatterer_deck.png"));
    auto [first, deck] = ranges.first();
    EXPECT_TRUE(deck->viewport()->grab().save(path));
    for (const auto& [range, graphics] : ranges) {
        QList<SimpleLabelGraphicsItem*> values { range->minimumLabel(), range->maximumLabel() };
        QList<QRect> rooms;
        for (SimpleLabelGraphicsItem* value : values) {
            ASSERT_FALSE(value->text().isEmpty());
            // The text's own room within the label.
            const QRectF text = value->mapRectToScene(value->textRect());
            rooms.append(graphics->mapFromScene(text).boundingRect());
        }
        // Every label of the control hidden (the dash between the values among them): what
        // remains in the values' rooms is the scale's.
        QList<QGraphicsItem*> hidden;
        for (QGraphicsItem* child : range->childItems()) {
            if (dynamic_cast<SimpleLabelGraphicsItem*>(child) && child->isVisible()) {
                child->hide();
                hidden.append(child);
            }
        }
        const QImage bare = graphics->viewport()->grab().toImage();
        for (QGraphicsItem* child : qAsConst(hidden))
            child->show();
        const QRect control = graphics->mapFromScene(range->sceneBoundingRect()).boundingRect();
        for (int i = 0; i < rooms.size(); ++i) {
            const QRect room = rooms.at(i) & bare.rect();
            // The panel's fill: the control's top left corner, over which nothing is drawn.
            const QRgb fill = bare.pixel(control.left() + 1, control.top() + 1);
            int struck = 0;
            for (int y = room.top(); y <= room.bottom(); ++y) {
                for (int x = room.left(); x <= room.right(); ++x)
                    struck += std::abs(qGray(bare.pixel(x, y)) - qGray(fill)) > 20 ? 1 : 0;
            }
            EXPECT_EQ(struck, 0) << values.at(i)->text().toStdString() << ": its room " << room.x() << "," << room.y()
                                 << " " << room.width() << "x" << room.height() << " holds " << struck
                                 << " pixels of the scale";
            EXPECT_TRUE(control.adjusted(-1, -1, 1, 1).contains(rooms.at(i))) << values.at(i)->text().toStdString();
        }
    }
}

// Music/Theme's instrument moved a little, the view then zoomed in and scrolled far from it:
// Undo (Ctrl+Z) brings the instrument it moved back into view, and so does Redo.
TEST_F(ExampleBrowsingTest, AfterUndoAndRedoTheEditorShowsWhatTheyChanged)
{
    open();
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    QTreeView* tree = view->eventsTree()->treeView();
    tree->expandAll();
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
        QStringLiteral("Theme"), 1, Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    tree->scrollTo(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    QList<QPair<ModuleGraphicsWidget*, QGraphicsView*>> modules;
    const auto onTrack = [&] {
        modules = shownItems<ModuleGraphicsWidget>(window);
        modules.erase(std::remove_if(modules.begin(), modules.end(),
                          [](const auto& shown) { return shown.second->objectName() != QLatin1String("AudioTrackGraphicsView"); }),
            modules.end());
        return !modules.isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(onTrack, 5000));
    auto [item, graphics] = modules.first();
    auto* tracks = qobject_cast<AudioTrackGraphicsView*>(graphics);
    ASSERT_NE(tracks, nullptr);
    QPointer<ModuleGraphicsWidget> moved(item);
    Module* module = item->module();
    {
        UndoMacroScope edit(QStringLiteral("Move Instrument"));
        module->setStart(module->start() + 0.05);
    }
    // Zoomed in ("]") until the instrument takes a part of the axis, then scrolled to the end.
    ASSERT_TRUE(activate(window));
    tracks->setFocus(Qt::MouseFocusReason);
    const auto inView = [&] {
        QCoreApplication::processEvents();
        const QRectF visible = tracks->mapToScene(tracks->viewport()->rect()).boundingRect();
        return moved && visible.intersects(moved->sceneBoundingRect());
    };
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(tracks, Qt::Key_BracketRight);
    QScrollBar* bar = tracks->horizontalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bar->setValue(bar->maximum());
        return !inView();
    }, 5000)) << "the instrument still in view at the end of the axis";

    for (const QKeySequence& key : { QKeySequence(QKeySequence::Undo), QKeySequence(QKeySequence::Redo) }) {
        bar->setValue(bar->maximum());
        ASSERT_FALSE(inView());
        const double before = module->start();
        QTest::keySequence(window, key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return module->start() != before; }, 5000)) << key.toString().toStdString();
        EXPECT_TRUE(QTest::qWaitFor(inView, 5000)) << "after " << key.toString().toStdString() << " the view stays at "
                                                   << bar->value() << " of " << bar->maximum();
    }
}

// Every row of each browser tree in the window, as "parent path/name", its folders expanded.
QStringList browserRows(QWidget* window)
{
    QStringList rows;
    for (FilteringTreeView* tree : window->findChildren<FilteringTreeView*>()) {
        tree->expandAll();
        const QString prefix = tree->parentWidget() ? tree->parentWidget()->objectName() + QLatin1Char(':') : QString();
        for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index)) {
            QString path = index.data().toString();
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
                path.prepend(up.data().toString() + QLatin1Char('/'));
            rows.append(prefix + path);
        }
    }
    return rows;
}

// File > Validate Project..., picked from the menu by the mouse, finds no error on the example and
// leaves every browser of the window as it was: each event still listed and found by the search.
TEST_F(ExampleBrowsingTest, ValidatingTheProjectLeavesEveryBrowserAsItWas)
{
    open();
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    const QStringList before = browserRows(window);
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const QString& row) { return row.endsWith(QLatin1String("SFX/Swell")); }))
        << before.join(QLatin1Char('\n')).toStdString();

    ExampleBrowsing::WarningLog warnings;
    QString said;
    ModalWatcher watcher([&](QWidget* modal) {
        // The progress dialog closes by itself; the report is answered.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            said = box->text();
            clickMessageBoxButton(modal, QStringLiteral("OK"));
        }
    });
    ASSERT_TRUE(activate(window));
    QMenu* file = menuOf(window, QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 5000));
    QAction* validate = actionOf(file, QStringLiteral("Validate Project..."));
    ASSERT_NE(validate, nullptr);
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(validate).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty() && !QApplication::activeModalWidget(); }, 120000));
    EXPECT_EQ(said, QStringLiteral("No errors were found in the project."));
    QCoreApplication::processEvents();

    const QStringList after = browserRows(window);
    EXPECT_EQ(after.join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
    // The events browser's search still finds an event by its name.
    BrowserWidget* events = view->eventsTree();
    auto* search = events->searchBox()->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    QTest::mouseClick(search, Qt::LeftButton);
    QTest::keyClicks(search, QStringLiteral("Swell"));
    QTreeView* tree = events->treeView();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Swell"), 1,
                                     Qt::MatchRecursive | Qt::MatchExactly).isEmpty();
    }, 5000)) << "the search finds no Swell";
    EXPECT_EQ(warnings.text(), "");
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges()) << "validating is no edit";
}

} // namespace
