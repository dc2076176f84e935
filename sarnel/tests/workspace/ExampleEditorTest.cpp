// The bundled example project in its event editor window as a designer meets it: a save right
// after opening writes nothing new, an event opens fitted to the view, a loop region shows its
// deck, automation lanes have heads with their labels and a bank names the editor tab "Editor";
// the windows are shot into the build folder.
#include "WorkspaceTestSupport.h"
#include "ExampleBrowsingSupport.h"
#include "ExampleProjectWriter.h"

#include "popup_menu_choice.h"
#include "Browser/BrowserWidget.h"
#include "EditorSettings.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/DeckWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DialControl.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Editor/EventsView.h"
#include "EventEditor/AudioAutomationPairGraphicsWidget.h"
#include "EventEditor/AudioAutomationTrackHeadPairGraphicsWidget.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/AudioTrackHeadLabel.h"
#include "Deck/DeckControls.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Editor/MixerView.h"
#include "Editor/EventBrowserView.h"
#include "Editor/RoutingBrowserView.h"
#include "Mixer/MixingDeskViewController.h"
#include "Mixer/MixerStripGraphicsWidget.h"
#include "Model/Mixer.h"
#include "Model/MixerStrip.h"
#include "Model/MixerVCA.h"
#include "Transport/EditorTypeWidget.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotTrack.h"
#include "Workspace/WorkspaceWindow.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/BusTrackHeadGraphicsWidget.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"
#include "Model/AutomationTrack.h"
#include "Model/Parameter.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/GroupTrack.h"
#include "EventEditor/MarkerItems.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "ManagedObjectCopyMimeData.h"
#include "UndoStack.h"
#include "ModalWatcher.h"
#include "Model/AudioTrack.h"
#include "Model/Module.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "Transport/TimeCodeLabel.h"
#include "EventEditor/TrackHeadsGraphicsView.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "ScriptSystem.h"
#include "Model/Folder.h"
#include "Model/Marker.h"
#include "Model/Timeline.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Ruler.h"
#include "Deck/EffectsDeckTab.h"
#include "Panels/MarkerDeckWidget.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Transport/TransportBarParameters.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QScriptEngine>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QScrollBar>
#include <QGraphicsView>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <ostream>
#include <tuple>
#include <sys/stat.h>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class ExampleEditorTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
        // With its plug-ins in place, as a designer opens it: the plug-in effect and sound load.
        QString error;
        ASSERT_TRUE(placeExamplePlugins(projectFolder, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        controller = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
        ASSERT_NE(controller->workspace(), nullptr);
        window = controller->windows().first();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->showNormal();
        window->resize(1600, 900);
        view = qobject_cast<EventsView*>(window->centralWidget());
        ASSERT_NE(view, nullptr);
    }

    // The project's close, whatever the test did in it, says nothing of the engine: its sound system releases the
    // engine with the plug-in units it holds, and the plug-in libraries after it.
    void TearDown() override
    {
        // (Unless the test let it go already.)
        if (controller && controllers.contains(controller)) {
            ExampleBrowsing::WarningLog warnings;
            release(controller);
            controller = nullptr;
            for (const QString& line : warnings.lines().filter(QStringLiteral("ZEVO_ERROR")))
                ADD_FAILURE() << "at the project's close: " << line.toStdString();
        }
        WorkspaceWindowTest::TearDown();
    }

    // Clicks the row of the browser page that shows the name.
    static void clickRow(BrowserWidget* page, QTabWidget* tabs, const QString& name)
    {
        tabs->setCurrentWidget(page);
        QTreeView* tree = page->treeView();
        QAbstractItemModel* model = tree->model();
        QModelIndexList found;
        QTRY_VERIFY((found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly))
                        .size()
            == 1);
        tree->scrollTo(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    }

    void openEvent(const QString& name) { clickRow(view->eventsTree(), view->tabWidget(), name); }

    // The main track view of the shown event, once it is shown.
    AudioTrackGraphicsView* trackView() const
    {
        for (AudioTrackGraphicsView* found : view->findChildren<AudioTrackGraphicsView*>()) {
            if (found->isVisible() && found->objectName() == QStringLiteral("AudioTrackGraphicsView"))
                return found;
        }
        return nullptr;
    }

    // Items of the type in the shown scenes, with the view that shows them.
    template <typename T>
    QList<QPair<T*, QGraphicsView*>> shownItems() const
    {
        QList<QPair<T*, QGraphicsView*>> items;
        for (QGraphicsView* graphics : view->findChildren<QGraphicsView*>()) {
            if (!graphics->isVisible() || !graphics->scene())
                continue;
            for (QGraphicsItem* item : graphics->items()) {
                if (auto* typed = dynamic_cast<T*>(item); typed && typed->isVisible())
                    items.append({ typed, graphics });
            }
        }
        return items;
    }

    void shoot(const QString& name)
    {
        QCoreApplication::processEvents();
        const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(name);
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }

    static QMap<QString, QByteArray> digests(const QString& root)
    {
        QMap<QString, QByteArray> result;
        for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            // The content and the file's identity: a save that rewrites a file with the same bytes
            // (a new inode from the staged copy, or a new modification time) has written it too.
            struct stat info {};
            if (file.open(QIODevice::ReadOnly) && ::stat(QFile::encodeName(file.fileName()).constData(), &info) == 0)
                result.insert(QDir(root).relativeFilePath(file.fileName()),
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                        + QByteArray::number(qulonglong(info.st_ino)) + ':'
                        + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.'
                        + QByteArray::number(qlonglong(info.st_mtim.tv_nsec)));
        }
        return result;
    }

    // The keys shown beside the entries of the context menu that the view's point opens, by the
    // entries' names; the menu is closed unchosen.
    QHash<QString, QKeySequence> menuKeysAt(QGraphicsView* view, const QPoint& at);

    QString projectFolder;
    WorkspaceWindowController* controller = nullptr;
    WorkspaceWindow* window = nullptr;
    EventsView* view = nullptr;
};

TEST_F(ExampleEditorTest, ASaveWritesOnlyWhatChanged)
{
    QMap<QString, QByteArray> before = digests(projectFolder);
    ASSERT_FALSE(before.isEmpty());
    // The project's own files that a save rewrote or removed; the per-user state (".user") and the
    // caches (".cache") it may add beside them are no part of the project.
    const auto changedFiles = [&] {
        const QMap<QString, QByteArray> after = digests(projectFolder);
        const auto projectFile = [](const QString& path) {
            return !path.startsWith(QLatin1String(".user/")) && !path.startsWith(QLatin1String(".cache/"));
        };
        QStringList changed;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!projectFile(it.key()))
                continue;
            if (!after.contains(it.key()))
                changed.append(it.key() + QStringLiteral(" (gone)"));
            else if (after.value(it.key()) != it.value())
                changed.append(it.key());
        }
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (!before.contains(it.key()) && projectFile(it.key()))
                changed.append(it.key() + QStringLiteral(" (new)"));
        }
        return changed;
    };
    ASSERT_TRUE(activate(window));
    QTest::keySequence(window, QKeySequence::Save);
    QCoreApplication::processEvents();
    EXPECT_EQ(changedFiles().join(QStringLiteral(", ")).toStdString(), "") << "saved at once";

    // SFX/Swell, routed into the SFX group bus beside other events that are not opened, deleted in
    // the events browser (Delete) and saved: its own file goes, and no other event's file is written.
    QTreeView* tree = view->eventsTree()->treeView();
    before = digests(projectFolder);
    auto* swell = [&]() -> Event* {
        auto* events = qobject_cast<Folder*>(controller->workspace()->masterEventFolder());
        for (WorkspaceItem* object : events ? events->descendantLeafItems() : QList<WorkspaceItem*>()) {
            if (auto* event = qobject_cast<Event*>(object); event && event->name() == QLatin1String("Swell"))
                return event;
        }
        return nullptr;
    }();
    ASSERT_NE(swell, nullptr);
    const QString swellFile = QStringLiteral("Metadata/Event/%1.xml").arg(swell->id().toString());
    ASSERT_TRUE(before.contains(swellFile)) << swellFile.toStdString();
    ASSERT_TRUE(activate(window));
    openEvent(QStringLiteral("Swell"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->browserSelectionModel()->current() == swell; }, 5000));
    ASSERT_TRUE(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->dataSet()->hasUnsavedChanges(); }, 5000)) << "Delete deleted nothing";
    QTest::keySequence(tree, QKeySequence::Save);
    QCoreApplication::processEvents();
    QStringList changed = changedFiles();
    // Listed in the test's output and its XML report, so that a run shows what the save touched.
    RecordProperty("files_written_by_the_delete_save", changed.join(QStringLiteral(", ")).toStdString());
    std::printf("files written by the delete's save: %s\n", qPrintable(changed.join(QStringLiteral(", "))));
    QStringList unexpected;
    for (const QString& path : qAsConst(changed)) {
        if (path != swellFile + QStringLiteral(" (gone)") && !path.startsWith(QLatin1String("Metadata/EventFolder/"))
            && path != QLatin1String("Metadata/Workspace.xml"))
            unexpected.append(path);
    }
    EXPECT_TRUE(changed.contains(swellFile + QStringLiteral(" (gone)"))) << changed.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(unexpected.join(QStringLiteral(", ")).toStdString(), "") << "written: " << changed.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges());

    // Every event browsed (each loads as it is chosen) and saved: still nothing.
    before = digests(projectFolder);
    tree->expandAll();
    QStringList names;
    for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index)) {
        if (!tree->model()->hasChildren(index))
            names.append(index.data().toString());
    }
    ASSERT_GT(names.size(), 10);
    for (const QString& name : qAsConst(names))
        openEvent(name);
    ASSERT_TRUE(activate(window));
    QTest::keySequence(window, QKeySequence::Save);
    QCoreApplication::processEvents();
    EXPECT_EQ(changedFiles().join(QStringLiteral(", ")).toStdString(), "") << "saved after browsing every event";

    // The mixer opened and closed again (Ctrl+2, Ctrl+1), an audition started and stopped (Space),
    // then one new event (Ctrl+N in the events tree, Return) and a save: the new event's file, and
    // the folder or workspace that lists it, but no event that was only browsed.
    ASSERT_TRUE(activate(window));
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_EQ(controller->windows(WorkspaceWindow::Mixer).size(), 1);
    WorkspaceWindow* mixer = controller->windows(WorkspaceWindow::Mixer).first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mixer));
    QTest::keySequence(mixer, QKeySequence(Qt::CTRL | Qt::Key_1));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    openEvent(QStringLiteral("Impact"));
    view->editorTabWidget()->setFocus();
    auto* impact = qobject_cast<Event*>(view->browserSelectionModel()->current());
    ASSERT_NE(impact, nullptr);
    ASSERT_NE(impact->runtimeEvent(), nullptr);
    QTest::keyClick(view->editorTabWidget(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return impact->runtimeEvent()->isPlaying(); }, 5000));
    QTest::keyClick(view->editorTabWidget(), Qt::Key_Space);
    ASSERT_TRUE(activate(window));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
    const auto focused = [] {
        QWidget* target = QApplication::focusWidget();
        return target ? target : QApplication::activeWindow();
    };
    ASSERT_NE(focused(), nullptr);
    QTest::keySequence(focused(), QKeySequence(Qt::CTRL | Qt::Key_N));
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(controller->dataSet()->hasUnsavedChanges()) << "Ctrl+N made an event";
    QTest::keySequence(focused(), QKeySequence::Save);
    QCoreApplication::processEvents();
    changed = changedFiles();
    const int made = int(std::count_if(changed.cbegin(), changed.cend(),
        [](const QString& path) { return path.startsWith(QLatin1String("Metadata/Event/")) && path.endsWith(QLatin1String(" (new)")); }));
    EXPECT_EQ(made, 1) << changed.join(QStringLiteral(", ")).toStdString();
    // Beside the new event's file, only the one file of the folder or workspace that now lists it.
    QStringList others;
    for (const QString& path : qAsConst(changed)) {
        if (!(path.startsWith(QLatin1String("Metadata/Event/")) && path.endsWith(QLatin1String(" (new)"))))
            others.append(path);
    }
    ASSERT_LE(others.size(), 1) << "rewritten: " << others.join(QStringLiteral(", ")).toStdString();
    for (const QString& path : qAsConst(others))
        EXPECT_TRUE(path.startsWith(QLatin1String("Metadata/EventFolder/")) || path == QLatin1String("Metadata/Workspace.xml"))
            << "rewritten: " << path.toStdString();
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges());
}

// An audio file renamed in the Assets browser (F2), the rename undone (Ctrl+Z), and the file
// refreshed (its context menu's Refresh), each saved (Ctrl+S): a save writes the audio file's own
// files, never an event that plays it. Every save lists what it wrote.
TEST_F(ExampleEditorTest, RenamingAnAudioFileItsUndoAndARefreshWriteNoEvent)
{
    ASSERT_TRUE(activate(window));
    QTest::keySequence(window, QKeySequence::Save);
    QCoreApplication::processEvents();
    QMap<QString, QByteArray> before = digests(projectFolder);
    const QMap<QString, QByteArray> original = before;
    const auto changedFiles = [&](const QMap<QString, QByteArray>& since) {
        const QMap<QString, QByteArray> after = digests(projectFolder);
        const auto projectFile = [](const QString& path) {
            return !path.startsWith(QLatin1String(".user/")) && !path.startsWith(QLatin1String(".cache/"));
        };
        QStringList changed;
        for (auto it = since.cbegin(); it != since.cend(); ++it) {
            if (projectFile(it.key()) && after.value(it.key()) != it.value())
                changed.append(it.key() + (after.contains(it.key()) ? QString() : QStringLiteral(" (gone)")));
        }
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (!since.contains(it.key()) && projectFile(it.key()))
                changed.append(it.key() + QStringLiteral(" (new)"));
        }
        return changed;
    };
    const auto save = [&](const char* step) {
        ASSERT_TRUE(activate(window));
        QTest::keySequence(window, QKeySequence::Save);
        QCoreApplication::processEvents();
        const QStringList changed = changedFiles(before);
        RecordProperty(std::string("files_written_by_the_save_after_") + step, changed.join(QStringLiteral(", ")).toStdString());
        std::printf("files written by the save after %s: %s\n", step, qPrintable(changed.join(QStringLiteral(", "))));
        QStringList events;
        for (const QString& path : changed) {
            if (path.startsWith(QLatin1String("Metadata/Event/")))
                events.append(path);
        }
        EXPECT_EQ(events.join(QStringLiteral(", ")).toStdString(), "") << step << " wrote: " << changed.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges()) << step;
    };
    BrowserWidget* assets = view->assetsTree();
    QTreeView* tree = assets->treeView();
    const auto rowOf = [&](const QString& name) {
        QAbstractItemModel* model = tree->model();
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    };

    // Impact.wav plays in SFX/Impact; renamed to Hit.wav by the keyboard.
    ASSERT_TRUE(activate(window));
    clickRow(assets, view->tabWidget(), QStringLiteral("Impact.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->currentIndex() == rowOf(QStringLiteral("Impact.wav")); }, 5000));
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = tree->findChild<QLineEdit*>()) && editor->hasFocus(); }, 5000));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Hit.wav"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(QStringLiteral("Hit.wav")).isValid(); }, 5000)) << "not renamed";
    save("the rename");

    before = digests(projectFolder);
    ASSERT_TRUE(activate(window));
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(QStringLiteral("Impact.wav")).isValid(); }, 5000)) << "not undone";
    save("the rename's undo");
    // Undone and saved, no event file differs from before the rename.
    QStringList differ;
    for (const QString& path : changedFiles(original)) {
        if (path.startsWith(QLatin1String("Metadata/Event/")))
            differ.append(path);
    }
    EXPECT_EQ(differ.join(QStringLiteral(", ")).toStdString(), "");

    before = digests(projectFolder);
    const QModelIndex impact = rowOf(QStringLiteral("Impact.wav"));
    ASSERT_TRUE(impact.isValid());
    tree->scrollTo(impact);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(impact).center());
    bool offered = false;
    ZevoTest::chooseFromNextPopup(QStringLiteral("Refresh"), &offered);
    const QPoint at = tree->visualRect(impact).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offered && !QApplication::activePopupWidget(); }, 5000)) << "no Refresh";
    save("a refresh");
    EXPECT_EQ(changedFiles(before).join(QStringLiteral(", ")).toStdString(), "") << "a refresh of an unchanged file";
}

TEST_F(ExampleEditorTest, AnEventOpensFittedWithItsInstrumentsWideEnoughToWorkOn)
{
    openEvent(QStringLiteral("Theme"));
    AudioTrackGraphicsView* tracks = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tracks = trackView()) != nullptr; }, 5000));
    QList<QPair<ModuleGraphicsWidget*, QGraphicsView*>> instruments;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(instruments = shownItems<ModuleGraphicsWidget>()).isEmpty(); }, 5000));
    for (const auto& [item, graphics] : instruments) {
        const QRect shown = graphics->mapFromScene(item->sceneBoundingRect()).boundingRect();
        EXPECT_GT(shown.width(), 100) << "an instrument " << shown.width() << " px wide";
    }
    // The whole axis fits: the view is not zoomed out past it.
    EXPECT_LE(tracks->ruler()->scaleRatio(), tracks->fitScaleRatio() * 1.0001);
}

TEST_F(ExampleEditorTest, ThemePlayedZoomedInWithFollowCursorKeepsThePlayheadInViewAndEndsByItself)
{
    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    const bool followed = settings->followCursor();
    settings->setFollowCursor(true);
    openEvent(QStringLiteral("Theme"));
    AudioTrackGraphicsView* tracks = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tracks = trackView()) != nullptr; }, 5000));
    auto* theme = qobject_cast<Event*>(view->browserSelectionModel()->current());
    ASSERT_NE(theme, nullptr);
    // Zoomed in twice with "]": the two seconds span about four views.
    ASSERT_TRUE(activate(window));
    tracks->setFocus(Qt::MouseFocusReason);
    const double fitted = tracks->ruler()->scaleRatio();
    QTest::keyClick(tracks, Qt::Key_BracketRight);
    QTest::keyClick(tracks, Qt::Key_BracketRight);
    ASSERT_LT(tracks->ruler()->scaleRatio(), fitted * 0.3);
    tracks->horizontalScrollBar()->setValue(0);
    view->editorTabWidget()->setFocus();
    QTest::keyClick(view->editorTabWidget(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme->isPlaying(); }, 5000));
    int outside = 0;
    int scrolled = 0;
    int moves = 0;
    // Each report of the moving playhead, once the view has had its turn with it.
    Timeline* line = theme->timeline();
    QObject probe;
    QObject::connect(line, &Parameter::playheadPositionChanged, &probe, [&] {
        if (!theme->isPlaying())
            return;
        ++moves;
        QTimer::singleShot(0, &probe, [&] {
            const QRectF visible = tracks->mapToScene(tracks->viewport()->rect()).boundingRect();
            const double x = tracks->ruler()->pixelOf(line->playheadPosition());
            outside += (x < visible.left() - 2 || x > visible.right() + 2) ? 1 : 0;
            scrolled = std::max(scrolled, tracks->horizontalScrollBar()->value());
        });
    });
    // No Stop: the two-second event ends by itself, the view following its playhead meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !theme->isPlaying(); }, 15000)) << "still playing";
    QCoreApplication::processEvents();
    EXPECT_GT(moves, 10);
    EXPECT_GT(scrolled, 0) << "the view followed the playhead";
    EXPECT_EQ(outside, 0) << "the playhead ran out of the view";
    settings->setFollowCursor(followed);
}

TEST_F(ExampleEditorTest, ClickingTheLoopRegionShowsItsDeck)
{
    openEvent(QStringLiteral("Arrangement"));
    QList<QPair<LoopRegionGraphicsWidget*, QGraphicsView*>> loops;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(loops = shownItems<LoopRegionGraphicsWidget>()).isEmpty(); }, 5000));
    auto [loop, graphics] = loops.first();
    const QRect shown = graphics->mapFromScene(loop->sceneBoundingRect()).boundingRect();
    ASSERT_GT(shown.width(), 12);
    QTest::mouseClick(graphics->viewport(), Qt::LeftButton, {}, shown.center());
    DeckStackWidget* stack = view->deckStack();
    EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<MarkerDeckWidget*>(stack->shownDeck()) != nullptr; }, 5000))
        << "the deck shows " << (stack->shownDeck() ? stack->shownDeck()->metaObject()->className() : "nothing");
    auto* deck = qobject_cast<MarkerDeckWidget*>(stack->shownDeck());
    ASSERT_NE(deck, nullptr);
    EXPECT_TRUE(deck->isVisible());
    EXPECT_TRUE(qobject_cast<LoopRegion*>(deck->shownObject()));
    EXPECT_EQ(deck->title(), QStringLiteral("Loop Region"));
    shoot(QStringLiteral("example_arrangement_loop_region_deck.png"));
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges());
}

TEST_F(ExampleEditorTest, AutomationLanesHaveHeadsWithTheirOwnerAndPropertyLabels)
{
    openEvent(QStringLiteral("Engine"));
    // The lanes open hidden; the reveal button in the name block of "Audio 1" shows them.
    QList<QPair<AudioTrackHeadLabel*, QGraphicsView*>> names;
    QPair<AudioTrackHeadLabel*, QGraphicsView*> audio1 {};
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& shown : shownItems<AudioTrackHeadLabel>()) {
            if (shown.first->nameLabel()->text() == QStringLiteral("Audio 1"))
                audio1 = shown;
        }
        return audio1.first != nullptr;
    }, 5000)) << "no head of Audio 1";
    EXPECT_TRUE(shownItems<AutomationTrackHeadGraphicsWidget>().isEmpty()) << "automation heads before the reveal";
    EXPECT_TRUE(shownItems<AutomationTrackGraphicsWidget>().isEmpty()) << "automation lanes before the reveal";
    shoot(QStringLiteral("example_engine_lanes_hidden.png"));
    ButtonControl* reveal = audio1.first->revealButton();
    ASSERT_TRUE(reveal->isVisible()) << "Audio 1 has automation tracks";
    QTest::mouseClick(audio1.second->viewport(), Qt::LeftButton, {},
        audio1.second->mapFromScene(reveal->button()->sceneBoundingRect().center()));
    QList<QPair<AutomationTrackHeadGraphicsWidget*, QGraphicsView*>> heads;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(heads = shownItems<AutomationTrackHeadGraphicsWidget>()).isEmpty(); }, 5000))
        << "no automation head";
    EXPECT_FALSE(shownItems<AutomationTrackGraphicsWidget>().isEmpty()) << "no automation lane";
    for (const auto& [head, graphics] : heads) {
        EXPECT_FALSE(head->propertyLabel()->text().isEmpty());
        EXPECT_TRUE(head->propertyLabel()->isVisible());
        const QRect shown = graphics->mapFromScene(head->propertyLabel()->sceneBoundingRect()).boundingRect();
        EXPECT_GT(shown.width(), 20);
        EXPECT_GE(shown.height(), 12);
    }
    shoot(QStringLiteral("example_engine_automation_heads.png"));
    // The heads column alone, at the default font: the audio track's dial and the master's
    // number box with their levels whole.
    for (TrackHeadsGraphicsView* heads : view->findChildren<TrackHeadsGraphicsView*>()) {
        if (heads->isVisible()) {
            const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                                     .filePath(QStringLiteral("example_engine_track_heads.png"));
            EXPECT_TRUE(heads->grab().save(path)) << path.toStdString();
        }
    }
}

// In the example's Engine, "Add Automation" on the master head's volume box automates the master
// bus: the new automation track's head shows in the heads column.
TEST_F(ExampleEditorTest, AddAutomationOnTheMastersVolumeShowsItsAutomationHead)
{
    openEvent(QStringLiteral("Engine"));
    QPair<BusTrackHeadGraphicsWidget*, QGraphicsView*> master {};
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& shown : shownItems<BusTrackHeadGraphicsWidget>()) {
            if (qobject_cast<MasterTrack*>(shown.first->audioTrack()))
                master = shown;
        }
        return master.first != nullptr;
    }, 5000)) << "no master head";
    auto* track = qobject_cast<MasterTrack*>(master.first->audioTrack());
    SinglePropertyControlGraphicsWidget* box = master.first->numberBox();
    ASSERT_TRUE(box && box->isVisible());
    ASSERT_EQ(box->propertyAccessor()->object(), static_cast<QObject*>(track->bus()));
    const int before = track->automationTracks().size();
    bool offered = false;
    ZevoTest::chooseFromNextPopup(QStringLiteral("Add Automation"), &offered);
    QWidget* port = master.second->viewport();
    const QPoint at = master.second->mapFromScene(box->mapToScene(box->rect().center()));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
    QApplication::sendEvent(port, &menuEvent);
    QCoreApplication::processEvents();
    ASSERT_TRUE(offered);
    ASSERT_EQ(track->automationTracks().size(), before + 1) << "made on the master track";
    AutomationTrack* made = track->automationTracks().last();
    EXPECT_EQ(made->objectBeingAutomated(), track->bus());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const auto& shown : shownItems<AutomationTrackHeadGraphicsWidget>()) {
            if (shown.first->track() == made)
                return true;
        }
        return false;
    }, 5000)) << "no head of the master's automation";
}

TEST_F(ExampleEditorTest, ASnapshotClickedInTheMixerShowsItsStripTracksThenItsMasterTrackInTheEventEditor)
{
    // Ctrl+2 brings up the mixer; its Snapshots page lists the example's snapshot.
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    QList<WorkspaceWindow*> mixers;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(mixers = controller->windows(WorkspaceWindow::Mixer)).isEmpty(); }, 5000));
    WorkspaceWindow* mixerWindow = mixers.first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mixerWindow));
    mixerWindow->resize(1600, 900);
    auto* mixerView = qobject_cast<MixerView*>(mixerWindow->centralWidget());
    ASSERT_NE(mixerView, nullptr);
    QTabWidget* pages = nullptr;
    for (QWidget* above = mixerView->snapshotsPage()->parentWidget(); above && !pages; above = above->parentWidget())
        pages = qobject_cast<QTabWidget*>(above);
    ASSERT_NE(pages, nullptr);
    clickRow(mixerView->snapshotsPage(), pages, QStringLiteral("Pause Menu"));
    auto* snapshot = qobject_cast<Snapshot*>(mixerView->snapshotSelectionModel()->current());
    ASSERT_NE(snapshot, nullptr);

    // The transport bar's "Tracks" button shows it in the event editor.
    QGraphicsItem* tracksButton = nullptr;
    QGraphicsView* typeView = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (EditorTypeWidget* type : mixerWindow->findChildren<EditorTypeWidget*>()) {
            if (!type->isVisible())
                continue;
            for (QGraphicsView* graphics : type->findChildren<QGraphicsView*>()) {
                for (QGraphicsItem* item : graphics->items()) {
                    if (item->toolTip() == QStringLiteral("Tracks") && item->isEnabled()) {
                        tracksButton = item;
                        typeView = graphics;
                    }
                }
            }
        }
        return tracksButton != nullptr;
    }, 5000));
    QTest::mouseClick(typeView->viewport(), Qt::LeftButton, {},
        typeView->mapFromScene(tracksButton->sceneBoundingRect().center()));

    // Its lanes and heads: a track per scoped strip in the mixer's order, then its own master.
    AudioAutomationPairGraphicsWidget* last = nullptr;
    QList<AudioAutomationPairGraphicsWidget*> rows;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        rows.clear();
        for (AudioTrackGraphicsView* tracks : mixerWindow->findChildren<AudioTrackGraphicsView*>()) {
            if (tracks->isVisible() && tracks->audioContainer() && tracks->audioContainer()->parameterEvent() == snapshot)
                rows = tracks->audioContainer()->pairRows();
        }
        return !rows.isEmpty();
    }, 5000)) << "no snapshot tracks in the event editor";
    const QList<AudioTrack*> tracks = snapshot->audioTracks();
    ASSERT_EQ(rows.size(), tracks.size());
    ASSERT_GE(rows.size(), 2);
    last = rows.last();
    for (int i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i)->audioTrack(), tracks.at(i));
        EXPECT_NE(qobject_cast<SnapshotTrackGraphicsWidget*>(rows.at(i)->trackWidget()), nullptr) << i;
    }
    EXPECT_NE(qobject_cast<SnapshotMasterTrackGraphicsWidget*>(last->trackWidget()), nullptr);
    QList<AudioAutomationTrackHeadPairGraphicsWidget*> heads;
    for (TrackHeadsGraphicsView* column : mixerWindow->findChildren<TrackHeadsGraphicsView*>()) {
        if (column->isVisible())
            heads = column->column()->headPairs();
    }
    ASSERT_EQ(heads.size(), rows.size());
    EXPECT_EQ(heads.last()->audioTrack(), static_cast<AudioTrack*>(snapshot->snapshotMasterTrack()));
    QCoreApplication::processEvents();
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("example_snapshot_event_editor.png"));
    EXPECT_TRUE(mixerWindow->grab().save(path)) << path.toStdString();
}

TEST_F(ExampleEditorTest, ABankChosenAfterAnEventNamesTheEditorTabEditor)
{
    openEvent(QStringLiteral("Theme"));
    EditorViewsTabWidget* tabs = view->editorTabWidget();
    ASSERT_EQ(tabs->tabText(0), QStringLiteral("Theme"));
    BrowserWidget* banks = view->banksTree();
    ASSERT_NE(banks, nullptr);
    view->tabWidget()->setCurrentWidget(banks);
    QTreeView* tree = banks->treeView();
    QModelIndex first;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        first = tree->model()->index(0, 0);
        return first.isValid();
    }, 5000));
    // The first row: the example's "Ambience" bank.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
    EXPECT_NE(view->browserSelectionModel()->current(), nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Editor"));
}

// The open event deleted with the Delete key in the events tree: the editor shows nothing, and its tab no
// longer bears the deleted event's name; undone, the event is back and the tab reads as the editor shows it.
TEST_F(ExampleEditorTest, DeletingTheOpenEventNamesTheEditorTabEditor)
{
    openEvent(QStringLiteral("Theme"));
    EditorViewsTabWidget* tabs = view->editorTabWidget();
    ASSERT_EQ(tabs->tabText(0), QStringLiteral("Theme"));
    auto* theme = qobject_cast<Event*>(view->browserSelectionModel()->current());
    ASSERT_NE(theme, nullptr);
    QTreeView* tree = view->eventsTree()->treeView();
    tree->setFocus();
    ASSERT_TRUE(activate(window));
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !theme->isInGraph(); }, 5000)) << "Theme not deleted";
    QCoreApplication::processEvents();
    EXPECT_EQ(view->browserSelectionModel()->effectiveCurrent(), nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Editor"));

    QTest::keySequence(window, QKeySequence::Undo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme->isInGraph(); }, 5000)) << "the delete not undone";
    QCoreApplication::processEvents();
    ManagedObject* shown = view->browserSelectionModel()->effectiveCurrent();
    EXPECT_EQ(tabs->tabText(0), shown == theme ? QStringLiteral("Theme") : QStringLiteral("Editor"));
}

// The visible ruler of the shown event's timeline, once there is one.
ParameterRulerWidget* shownRuler(QWidget* view)
{
    for (ParameterRulerWidget* ruler : view->findChildren<ParameterRulerWidget*>()) {
        if (ruler->isVisible() && ruler->width() > 100)
            return ruler;
    }
    return nullptr;
}

// Counts the paints the widget gets: what the window shows of it changes only through one.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget)
        : mWidget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintCounter() override
    {
        if (mWidget)
            mWidget->removeEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mWidget && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QPointer<QWidget> mWidget;
};

// The ruler follows the transport's TIME/BEATS switch at once: a click on BEATS shows the bars the
// ruler shows for an event opened in that mode, a click on TIME the seconds it showed before.
TEST_F(ExampleEditorTest, TheRulerFollowsTheTimeAndBeatsSwitch)
{
    openEvent(QStringLiteral("Theme"));
    ParameterRulerWidget* ruler = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ruler = shownRuler(view)) != nullptr; }, 10000));
    TimeCodeLabel* code = nullptr;
    for (TimeCodeLabel* label : window->findChildren<TimeCodeLabel*>()) {
        if (label->isVisible())
            code = label;
    }
    ASSERT_NE(code, nullptr);
    // The switch's two buttons, TIME then BEATS, stand beside the time code.
    const QList<QAbstractButton*> buttons
        = code->parentWidget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(buttons.size(), 2);
    QAbstractButton* time = buttons.at(0);
    QAbstractButton* beats = buttons.at(1);
    const auto click = [&](QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isChecked(); }, 5000));
    };
    ASSERT_NO_FATAL_FAILURE(click(time));
    const auto picture = [&] {
        QCoreApplication::processEvents();
        return ruler->grab().toImage();
    };
    // Settled: two pictures a moment apart agree.
    const auto settledPicture = [&] {
        QImage last = picture();
        for (int i = 0; i < 100; ++i) {
            QTest::qWait(20);
            const QImage now = picture();
            if (now == last)
                return now;
            last = now;
        }
        return last;
    };
    const QImage seconds = settledPicture();
    const QDir shots(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER));
    EXPECT_TRUE(window->grab().save(shots.filePath(QStringLiteral("example_ruler_time.png"))));

    // Each click repaints the ruler (a picture taken by grab() is painted afresh, the window's is not).
    auto painted = std::make_unique<PaintCounter>(ruler);
    ASSERT_NO_FATAL_FAILURE(click(beats));
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted->paints > 0; }, 5000)) << "the ruler kept its seconds after BEATS";
    EXPECT_NE(picture(), seconds);
    const QImage bars = settledPicture();
    EXPECT_TRUE(window->grab().save(shots.filePath(QStringLiteral("example_ruler_beats.png"))));
    // The same event opened again in that mode shows the same ruler.
    openEvent(QStringLiteral("Arrangement"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editorTabWidget()->tabText(0) == QLatin1String("Arrangement"); }, 10000));
    openEvent(QStringLiteral("Theme"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ruler = shownRuler(view)) != nullptr
                                             && view->editorTabWidget()->tabText(0) == QLatin1String("Theme"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture() == bars; }, 5000)) << "BEATS showed another ruler than a reopening does";

    settledPicture();
    painted = std::make_unique<PaintCounter>(ruler);
    ASSERT_NO_FATAL_FAILURE(click(time));
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted->paints > 0; }, 5000)) << "the ruler kept its bars after TIME";
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture() == seconds; }, 5000)) << "TIME showed other seconds than before";
}

// A script plays an event that no editor shows (another is open; Music/Theme lasts 2 s): it plays at once and still a
// moment later, ends by itself and gives back the instance it took; played again, it takes one again.
TEST_F(ExampleEditorTest, AScriptPlaysAnEventThatNoEditorShows)
{
    openEvent(QStringLiteral("Impact"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editorTabWidget()->tabText(0) == QLatin1String("Impact"); }, 10000));
    QScriptEngine* engine = controller->dataSet()->scriptSystem()->engine();
    ASSERT_NE(engine, nullptr);
    const auto evaluate = [engine](const QString& text) {
        const QString result = engine->evaluate(text).toString();
        if (engine->hasUncaughtException()) {
            engine->clearExceptions();
            return QStringLiteral("throw: ") + result;
        }
        return result;
    };
    Event* theme = nullptr;
    auto* events = qobject_cast<Folder*>(controller->workspace()->masterEventFolder());
    for (WorkspaceItem* item : events ? events->descendantLeafItems() : QList<WorkspaceItem*>()) {
        if (item->name() == QLatin1String("Theme"))
            theme = qobject_cast<Event*>(item);
    }
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(theme->runtimeEvent(), nullptr);
    engine->globalObject().setProperty(QStringLiteral("themeId"), theme->id().toString());
    ASSERT_EQ(evaluate(QStringLiteral("var d = sarnel.project.lookup(themeId); d.name")), QStringLiteral("Theme"));
    ASSERT_EQ(theme->runtimeEvent()->instanceUseCount(), 0) << "no editor shows it";
    // Played, and played again once the first audition is over and its instance given back.
    for (const char* play : { "d.play(); d.isPlaying()", "d.isPlaying() || (d.play(), d.isPlaying())" }) {
        EXPECT_EQ(evaluate(QString::fromLatin1(play)), QStringLiteral("true")) << play;
        // What the designer's script asks 0.3 s later.
        QTest::qWait(300);
        EXPECT_EQ(evaluate(QStringLiteral("d.isPlaying()")), QStringLiteral("true")) << play << ", a moment later";
        EXPECT_EQ(theme->runtimeEvent()->instanceUseCount(), 1) << play;
        EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate(QStringLiteral("d.isPlaying()")) == QLatin1String("false"); }, 30000))
            << play << ": it did not end by itself";
        EXPECT_TRUE(QTest::qWaitFor([&] { return theme->runtimeEvent()->instanceUseCount() == 0; }, 5000))
            << play << ": its instance was kept";
    }
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges()) << "an audition is no edit";
}

} // namespace


// Fountain's spatialiser in the deck at the tool's start-up font, in a full-size window and in a small one: each
// distance value has a room of its own that holds its text, under the fader's track and handles, inside the
// control; what it paints stays in that room. And Music/Arrangement's parameter dials, in the transport and in the
// parameter's deck, show the name "Loop Music" whole within their captions' room.
TEST_F(ExampleEditorTest, TheDistanceValuesAndTheParameterDialCaptionsFitTheirRoom)
{
    openEvent(QStringLiteral("Fountain"));
    for (const QSize size : { QSize(1600, 900), QSize(868, 693) }) {
        window->resize(size);
        QList<QPair<MinMaxFaderControl*, QGraphicsView*>> faders;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(faders = shownItems<MinMaxFaderControl>()).isEmpty(); }, 5000));
        QTest::qWait(200);
        faders = shownItems<MinMaxFaderControl>();
        ASSERT_EQ(faders.size(), 1) << "Fountain's spatialiser";
        auto [range, graphics] = faders.first();
        FaderBase* fader = range->fader();
        const double track = fader->mapToScene(fader->trackLine().p1()).y();
        const QRectF handles = range->minimumHandle()->sceneBoundingRect() | range->maximumHandle()->sceneBoundingRect();
        const QRectF control = range->sceneBoundingRect();
        const QImage shown = graphics->viewport()->grab().toImage();
        for (EditableSimpleLabelGraphicsItem* label : { range->minimumLabel(), range->maximumLabel() }) {
            const QString what = QStringLiteral("%1 at %2x%3").arg(label->text()).arg(size.width()).arg(size.height());
            const QFontMetricsF metrics(label->labelFont());
            const QRectF room = label->sceneBoundingRect();
            EXPECT_FALSE(label->text().isEmpty());
            EXPECT_EQ(label->shownText().toStdString(), label->text().toStdString()) << what.toStdString();
            EXPECT_GE(room.width() + 0.5, metrics.horizontalAdvance(label->text())) << what.toStdString();
            EXPECT_GE(room.height() + 0.5, metrics.height()) << what.toStdString();
            EXPECT_GT(room.top(), std::max(track, handles.bottom()) - 0.5)
                << what.toStdString() << ": over the fader (room top " << room.top() << ", handles to "
                << handles.bottom() << ")";
            EXPECT_TRUE(control.adjusted(-0.5, -0.5, 0.5, 0.5).contains(room)) << what.toStdString();
            // The value's white glyphs lie in the room: none in the band just above or below it, beside it.
            const QRect inView = graphics->mapFromScene(room).boundingRect();
            int inside = 0;
            int outside = 0;
            // The band starts under the handles, whose pictures are light too.
            const int top = std::max(inView.top() - 6, graphics->mapFromScene(handles.bottomLeft()).y() + 1);
            QRect glyphs;
            for (int y = top; y <= inView.bottom() + 6; ++y) {
                for (int x = inView.left(); x <= inView.right(); ++x) {
                    if (y < 0 || y >= shown.height() || x < 0 || x >= shown.width())
                        continue;
                    if (qGray(shown.pixel(x, y)) < 200)
                        continue;
                    (inView.contains(x, y) ? inside : outside) += 1;
                    glyphs |= QRect(x, y, 1, 1);
                }
            }
            EXPECT_GT(inside, 10) << what.toStdString() << ": no text painted in the room";
            EXPECT_EQ(outside, 0) << what.toStdString() << ": text painted outside the room " << inView.x() << ","
                                  << inView.y() << " " << inView.width() << "x" << inView.height() << ", glyphs at "
                                  << glyphs.x() << "," << glyphs.y() << " " << glyphs.width() << "x" << glyphs.height();
        }
        shoot(QStringLiteral("example_fountain_spatialiser_%1.png").arg(size.width()));
    }

    window->resize(1600, 900);
    openEvent(QStringLiteral("Arrangement"));
    QList<QPair<TransportBarDialControl*, QGraphicsView*>> dials;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(dials = shownItems<TransportBarDialControl>()).isEmpty(); }, 5000));
    auto [dial, strip] = dials.first();
    const auto whole = [](SimpleLabelGraphicsItem* caption, const char* where) {
        EXPECT_EQ(caption->text().toStdString(), "Loop Music") << where;
        EXPECT_EQ(caption->shownText().toStdString(), caption->text().toStdString()) << where;
        EXPECT_GE(caption->textRect().width() + 0.5, QFontMetricsF(caption->labelFont()).horizontalAdvance(caption->text()))
            << where;
    };
    whole(dial->captionLabel(), "the transport's dial");
    // A click on the caption makes the parameter the selection: its deck shows the dial of its value.
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {},
        strip->mapFromScene(dial->captionLabel()->sceneBoundingRect().center()));
    QList<QPair<DeckDialControl*, QGraphicsView*>> deckDials;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        deckDials = shownItems<DeckDialControl>();
        return std::any_of(deckDials.begin(), deckDials.end(),
            [](const auto& shown) { return shown.first->captionLabel()->text() == QLatin1String("Loop Music"); });
    }, 5000)) << "the parameter's deck";
    for (const auto& [deckDial, graphics] : deckDials) {
        if (deckDial->captionLabel()->text() == QLatin1String("Loop Music"))
            whole(deckDial->captionLabel(), "the parameter's deck");
    }
    shoot(QStringLiteral("example_arrangement_parameter_dials.png"));
}

namespace {

// Context-menu entries never run by the tests: they hand the files to other programs.
QStringList entriesThatLeaveTheTool()
{
    return { QStringLiteral("Open in Explorer"), QStringLiteral("Open in External Sample Editor") };
}

} // namespace

namespace {

// One entry of a popup menu as a designer reads it.
struct MenuEntry
{
    QString text;
    bool enabled = false;
    QStringList subEntries; // a submenu's entries, for an entry that opens one
    QKeySequence shortcut;  // the key the entry shows
};

// What a command did to the project and the desktop: read after it ran.
struct Outcome
{
    int undoSteps = 0;
    QString undoText;
    QString clipboard;
    QStringList contents;
    int windows = 0;
    bool operator==(const Outcome& other) const
    {
        return undoSteps == other.undoSteps && undoText == other.undoText && clipboard == other.clipboard
            && contents == other.contents && windows == other.windows;
    }
    bool operator!=(const Outcome& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    return out << "{steps " << outcome.undoSteps << ", \"" << outcome.undoText.toStdString() << "\", clipboard \""
               << outcome.clipboard.left(80).toStdString() << "\", " << outcome.contents.size() << " objects, "
               << outcome.windows << " windows}";
}

QString plainText(const QString& text)
{
    return QString(text).remove(QLatin1Char('&'));
}

QList<MenuEntry> entriesOf(const QMenu* menu)
{
    QList<MenuEntry> entries;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        MenuEntry entry { plainText(action->text()), action->isEnabled(), {}, action->shortcut() };
        if (QMenu* sub = action->menu()) {
            for (QAction* inner : sub->actions()) {
                if (!inner->isSeparator())
                    entry.subEntries << plainText(inner->text());
            }
        }
        entries << entry;
    }
    return entries;
}

// Reads the popup the next input opens, then takes its entry `choose` (none: closes it); with a
// name, the popup is shot into the build folder.
void readNextPopup(QList<MenuEntry>* read, const QString& choose, bool* chosen, const QString& shot = QString())
{
    *chosen = false;
    QTimer::singleShot(0, [read, choose, chosen, shot] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        *read = entriesOf(menu);
        if (!shot.isEmpty()) {
            const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(shot);
            EXPECT_TRUE(menu->grab().save(path)) << path.toStdString();
        }
        for (QAction* action : menu->actions()) {
            if (!choose.isEmpty() && action->isVisible() && action->isEnabled() && plainText(action->text()) == choose) {
                *chosen = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

QHash<QString, QKeySequence> ExampleEditorTest::menuKeysAt(QGraphicsView* view, const QPoint& at)
{
    QList<MenuEntry> offered;
    bool chosen = false;
    readNextPopup(&offered, QString(), &chosen);
    activate(window);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menuEvent);
    QCoreApplication::processEvents();
    QHash<QString, QKeySequence> keys;
    for (const MenuEntry& entry : qAsConst(offered))
        keys.insert(entry.text, entry.shortcut);
    return keys;
}

} // namespace

// Every command a context menu of the event editor window offers on a selection, when the Edit
// menu has an entry of the same name, is offered there too on that selection, and it does the
// same from the context menu, by its key and from the Edit menu: the same undo step, clipboard,
// project contents and windows. The pairs are read from the menus themselves, so a command that
// joins a context menu joins the walk.
TEST_F(ExampleEditorTest, EveryContextMenuCommandWithAnEditMenuTwinDoesTheSameByItsKeyAndFromTheEditMenu)
{
    QMenu* editMenu = menuOf(window, QStringLiteral("Edit"));
    ASSERT_NE(editMenu, nullptr);
    QAction* editTitle = editMenu->menuAction();
    ManagedObjectDataSet* data = controller->dataSet();
    const auto outcome = [&] {
        Outcome read;
        read.undoSteps = data->undoStack()->index();
        read.undoText = data->undoStack()->undoText();
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        read.clipboard = clip ? clip->formats().join(QLatin1Char(',')) + QLatin1Char(':') + clip->text() : QString();
        auto* events = qobject_cast<Folder*>(controller->workspace()->masterEventFolder());
        for (WorkspaceItem* item : events->descendantLeafItems()) {
            read.contents << item->name();
            if (auto* event = qobject_cast<Event*>(item)) {
                for (AudioTrack* track : event->audioTracks()) {
                    read.contents << item->name() + QLatin1Char('/') + track->name() + QLatin1Char('#')
                            + QString::number(track->modules().size()) + QLatin1Char('#') + track->color();
                    for (Module* module : track->modules())
                        read.contents << QStringLiteral("%1/%2@%3+%4")
                                             .arg(item->name(), track->name())
                                             .arg(module->start())
                                             .arg(module->length());
                }
            }
        }
        read.windows = controller->windows().size();
        // The instruments of the shown event from back to front.
        if (AudioTrackGraphicsView* tracks = trackView()) {
            QList<ModuleGraphicsWidget*> stacked;
            for (QGraphicsItem* item : tracks->items()) {
                if (auto* module = qobject_cast<ModuleGraphicsWidget*>(item->toGraphicsObject()))
                    stacked << module;
            }
            std::stable_sort(stacked.begin(), stacked.end(),
                [](const ModuleGraphicsWidget* a, const ModuleGraphicsWidget* b) { return a->zValue() < b->zValue(); });
            for (ModuleGraphicsWidget* module : qAsConst(stacked))
                if (auto* placed = qobject_cast<Module*>(module->object()))
                    read.contents << QStringLiteral("stacked %1@%2")
                                         .arg(placed->audioTrack() ? placed->audioTrack()->name() : QString())
                                         .arg(placed->start());
        }
        return read;
    };
    // Puts back what the command did: its undo step undone, the windows it opened closed.
    const auto restore = [&](const Outcome& before, const Outcome& after) {
        if (after.undoSteps > before.undoSteps)
            data->undoStack()->undo();
        for (WorkspaceWindow* opened : controller->windows()) {
            if (opened != window)
                opened->close();
        }
        QTRY_COMPARE(controller->windows().size(), before.windows);
        activate(window);
    };
    // The Edit menu opened by a click on its title, read, and its entry taken (none: closed).
    const auto fromEditMenu = [&](const QString& choose, QList<MenuEntry>* read) {
        QMenuBar* bar = window->menuBar();
        bool chosen = false;
        readNextPopup(read, choose, &chosen);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(editTitle).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 5000));
        QCoreApplication::processEvents();
        return chosen;
    };

    struct Selection
    {
        const char* name;
        // Selects by a click and gives the view and point of its context menu.
        std::function<QPair<QWidget*, QPoint>()> select;
    };
    const auto headOf = [&](const QString& trackName) -> QPair<QWidget*, QPoint> {
        for (const auto& shown : shownItems<TrackHeadGraphicsWidget>()) {
            auto* track = qobject_cast<AudioTrack*>(shown.first->track());
            if (track && track->name() == trackName) {
                // On the colour strip at its left edge: a click on the name of a selected head
                // starts renaming it.
                const QRectF bounds = shown.first->sceneBoundingRect();
                const QPoint at = shown.second->mapFromScene(QPointF(bounds.left() + 3, bounds.center().y()));
                return { shown.second->viewport(), at };
            }
        }
        return { nullptr, QPoint() };
    };
    // A designer clicks in the window in front: a popup closed on the offscreen platform leaves
    // no window active until one is activated.
    const auto clickAt = [&](const QPair<QWidget*, QPoint>& where) {
        EXPECT_TRUE(activate(window));
        if (where.first)
            QTest::mouseClick(where.first, Qt::LeftButton, {}, where.second);
        return where;
    };
    const Selection selections[] = {
        { "a track head",
            [&] {
                openEvent(QStringLiteral("Drone"));
                QPair<QWidget*, QPoint> where;
                EXPECT_TRUE(QTest::qWaitFor([&] { return (where = headOf(QStringLiteral("Audio 1"))).first; }, 5000));
                return clickAt(where);
            } },
        { "an instrument",
            [&] {
                openEvent(QStringLiteral("Drone"));
                QPair<QWidget*, QPoint> where;
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    AudioTrackGraphicsView* tracks = trackView();
                    for (const auto& shown : shownItems<ModuleGraphicsWidget>()) {
                        if (shown.second != tracks)
                            continue;
                        where = { tracks->viewport(), tracks->mapFromScene(shown.first->sceneBoundingRect().center()) };
                        // The cursor over the instrument too, where the key's Split cuts.
                        auto* module = qobject_cast<Module*>(shown.first->object());
                        if (module && module->parameter())
                            module->parameter()->setCursorPositionFromRuntime(module->start() + module->length() / 2);
                        return tracks->viewport()->rect().contains(where.second);
                    }
                    return false;
                }, 5000));
                return clickAt(where);
            } },
        { "an event in the browser",
            [&] {
                view->tabWidget()->setCurrentWidget(view->eventsTree());
                QTreeView* tree = view->eventsTree()->treeView();
                QAbstractItemModel* model = tree->model();
                QModelIndexList found;
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    found = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Drone"), 1,
                        Qt::MatchRecursive | Qt::MatchExactly);
                    return found.size() == 1;
                }, 5000));
                if (found.isEmpty())
                    return QPair<QWidget*, QPoint>();
                tree->scrollTo(found.first());
                return clickAt({ tree->viewport(), tree->visualRect(found.first()).center() });
            } },
    };

    // A track on the clipboard, copied from Engine's head with Ctrl+C, so that Paste has
    // something to paste onto a head.
    const auto engineTrack = [&]() -> ManagedObject* {
        auto* events = qobject_cast<Folder*>(controller->workspace()->masterEventFolder());
        for (WorkspaceItem* item : events->descendantLeafItems()) {
            auto* event = qobject_cast<Event*>(item);
            for (AudioTrack* track : event && event->name() == QStringLiteral("Engine") ? event->audioTracks()
                                                                                        : QList<AudioTrack*>()) {
                if (track->name() == QStringLiteral("Audio 1"))
                    return track;
            }
        }
        return nullptr;
    };
    const auto copyEngineTrack = [&] {
        openEvent(QStringLiteral("Engine"));
        QPair<QWidget*, QPoint> head;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (head = headOf(QStringLiteral("Audio 1"))).first; }, 5000));
        clickAt(head);
        auto* track = qobject_cast<AudioTrack*>(engineTrack());
        ASSERT_NE(track, nullptr);
        const auto copiedTrack = [&] {
            const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
            return ManagedObjectCopyMimeData::fromClipboard() && clip && clip->text().contains(track->id().toString());
        };
        // Pressed once, as a designer would: the click's selection is what the key copies.
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : window, QKeySequence::Copy);
        ASSERT_TRUE(QTest::qWaitFor(copiedTrack, 5000)) << "Ctrl+C on Engine's head copies its track";
    };
    copyEngineTrack();
    ASSERT_FALSE(HasFatalFailure());
    const Outcome copied = outcome();

    const QStringList leavesTheTool = entriesThatLeaveTheTool();
    // Compared as offered only: the menu's Split cuts where the pointer is, the key's at the cursor.
    const QStringList placedByThePointer { QStringLiteral("Split") };
    int compared = 0;
    int changed = 0;
    for (const Selection& selection : selections) {
        SCOPED_TRACE(selection.name);
        QList<MenuEntry> offered;
        bool chosen = false;
        QPair<QWidget*, QPoint> where = selection.select();
        ASSERT_NE(where.first, nullptr);
        readNextPopup(&offered, QString(), &chosen);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, where.second, where.first->mapToGlobal(where.second));
        QApplication::sendEvent(where.first, &menuEvent);
        QCoreApplication::processEvents();
        ASSERT_FALSE(offered.isEmpty()) << "no context menu";
        QList<MenuEntry> edit;
        fromEditMenu(QString(), &edit);
        ASSERT_FALSE(edit.isEmpty()) << "no Edit menu";
        QHash<QString, MenuEntry> twins;
        for (const MenuEntry& entry : qAsConst(edit))
            twins.insert(entry.text, entry);
        for (const MenuEntry& entry : qAsConst(offered)) {
            if (!twins.contains(entry.text))
                continue;
            SCOPED_TRACE(entry.text.toStdString());
            const MenuEntry& twin = twins.value(entry.text);
            // The key that runs the command from the Edit menu is shown beside it here too.
            EXPECT_EQ(entry.shortcut, twin.shortcut)
                << "the context menu shows " << entry.shortcut.toString().toStdString() << ", the Edit menu "
                << twin.shortcut.toString().toStdString();
            EXPECT_EQ(twin.enabled, entry.enabled) << "the Edit menu's entry is lit differently (the window's area "
                                                   << window->activeArea() << ", focus on "
                                                   << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing") << ")";
            EXPECT_EQ(twin.subEntries, entry.subEntries);
            // Entries that open a dialog ("...") or a submenu are compared as offered only.
            if (!entry.enabled || !entry.subEntries.isEmpty() || leavesTheTool.contains(entry.text)
                || placedByThePointer.contains(entry.text) || entry.text.endsWith(QLatin1String("...")))
                continue;
            QAction* editAction = actionOf(editMenu, entry.text);
            const QKeySequence key = editAction ? editAction->shortcut() : QKeySequence();
            // The same command three ways, each on the selection made anew.
            QList<std::tuple<const char*, Outcome, Outcome>> ways;
            const auto run = [&](const char* way, const std::function<bool()>& go) {
                const Outcome before = outcome();
                const bool ran = go();
                EXPECT_TRUE(ran) << way;
                // A request sent by a key or a menu may run from the event loop.
                static_cast<void>(QTest::qWaitFor([&] { return outcome() != before; }, 3000));
                const Outcome after = outcome();
                restore(before, after);
                // Read against the state before: what the command added and changed.
                Outcome did = after;
                did.undoSteps -= before.undoSteps;
                if (did.clipboard == before.clipboard)
                    did.clipboard = QStringLiteral("(unchanged)");
                Outcome none = before;
                none.undoSteps = 0;
                none.clipboard = QStringLiteral("(unchanged)");
                ways.append({ way, none, did });
                // The clipboard as the walk began, for the next way.
                if (after.clipboard != copied.clipboard)
                    copyEngineTrack();
            };
            run("context menu", [&] {
                const QPair<QWidget*, QPoint> at = selection.select();
                QList<MenuEntry> read;
                bool taken = false;
                readNextPopup(&read, entry.text, &taken);
                QContextMenuEvent again(QContextMenuEvent::Mouse, at.second, at.first->mapToGlobal(at.second));
                QApplication::sendEvent(at.first, &again);
                QCoreApplication::processEvents();
                return taken;
            });
            if (!key.isEmpty()) {
                run("key", [&] {
                    selection.select();
                    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : window, key);
                    return true;
                });
            }
            run("Edit menu", [&] {
                selection.select();
                QList<MenuEntry> read;
                return fromEditMenu(entry.text, &read);
            });
            const Outcome& reference = std::get<2>(ways.first());
            for (const auto& [way, before, after] : ways) {
                EXPECT_EQ(after, reference) << way << " differs from the context menu";
                if (after != before)
                    ++changed;
            }
            ++compared;
        }
    }
    // The walk met the commands it is about, nearly all of which change what the outcome reads.
    EXPECT_GE(compared, 10);
    EXPECT_GE(changed, 3 * (compared - 2));
    // The copies on the clipboard hold objects of the project, which closes with the test.
    QGuiApplication::clipboard()->clear();
}

// Every context menu of the banks, assets, buses, snapshots, tags and VCA browsers and of the mixing
// desk's strips, opened by Shift+F10 on what is selected, shows beside each entry the key of
// the window's menu-bar entry of the same name (the Edit menu's as it shows for the selection), and
// that key does on the same selection what the entry does: the same undo step, clipboard, windows and
// modified mark. The entries are read from the menus and the keys from the menu bar, so a command that
// joins a menu joins the walk.
TEST_F(ExampleEditorTest, EveryBrowserAndMixerContextMenuShowsTheKeyOfEachCommandAndTheKeyDoesTheSame)
{
    ManagedObjectDataSet* data = controller->dataSet();
    const auto windowOf = [&](int type) -> WorkspaceWindow* {
        send(controller, WorkspaceWindowEventRequest::ShowWindow, type);
        QList<WorkspaceWindow*> found;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(found = controller->windows(type)).isEmpty(); }, 5000));
        if (found.isEmpty())
            return nullptr;
        found.first()->resize(1600, 900);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(found.first()));
        return found.first();
    };
    // A tag on an event, for the tags browser.
    Event* engine = nullptr;
    auto* events = qobject_cast<Folder*>(controller->workspace()->masterEventFolder());
    for (WorkspaceItem* item : events->descendantLeafItems()) {
        if (item->name() == QStringLiteral("Engine"))
            engine = qobject_cast<Event*>(item);
    }
    ASSERT_NE(engine, nullptr);
    {
        UndoMacroScope scope(QStringLiteral("Add Tag"));
        engine->addTag(QStringLiteral("Loud"));
    }
    data->undoStack()->setClean();
    WorkspaceWindow* mixerWindow = windowOf(WorkspaceWindow::Mixer);
    WorkspaceWindow* routingWindow = windowOf(WorkspaceWindow::MixerRouting);
    WorkspaceWindow* tagsWindow = windowOf(WorkspaceWindow::EventBrowser);
    ASSERT_TRUE(mixerWindow && routingWindow && tagsWindow);
    auto* tagsView = qobject_cast<EventBrowserView*>(tagsWindow->centralWidget());
    ASSERT_NE(tagsView, nullptr);
    auto* mixerView = qobject_cast<MixerView*>(mixerWindow->centralWidget());
    auto* routingView = qobject_cast<RoutingBrowserView*>(routingWindow->centralWidget());
    ASSERT_TRUE(mixerView && routingView);
    const QList<WorkspaceWindow*> kept = controller->windows();
    // A deletion's question answered yes, whichever way it was asked for.
    AnsweringInterceptor boxes(QMessageBox::Yes);

    const auto outcome = [&] {
        Outcome read;
        read.undoSteps = data->undoStack()->index();
        read.undoText = data->undoStack()->undoText();
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        read.clipboard = clip ? clip->formats().join(QLatin1Char(',')) + QLatin1Char(':') + clip->text() : QString();
        read.contents << (data->undoStack()->isClean() ? QStringLiteral("saved") : QStringLiteral("modified"));
        read.windows = controller->windows().size();
        read.contents << boxes.titles;
        // A name opened for editing in place (Rename).
        if (QWidget* focus = QApplication::focusWidget(); focus && focus->inherits("PropertyAccessorPopupLineEdit"))
            read.contents << QStringLiteral("editing a name");
        return read;
    };
    // Puts back what a command did: its undo step undone, the windows it opened closed, the
    // clipboard emptied.
    const auto restore = [&](const Outcome& before, const Outcome& after) {
        if (after.undoSteps > before.undoSteps)
            data->undoStack()->undo();
        for (WorkspaceWindow* opened : controller->windows()) {
            if (!kept.contains(opened))
                opened->close();
        }
        QTRY_COMPARE(controller->windows().size(), before.windows);
        QGuiApplication::clipboard()->clear();
        // A name opened for editing is left as it was.
        if (QWidget* focus = QApplication::focusWidget(); focus && focus->inherits("PropertyAccessorPopupLineEdit")) {
            QTest::keyClick(focus, Qt::Key_Escape);
            QTRY_VERIFY(!(QApplication::focusWidget() && QApplication::focusWidget()->inherits("PropertyAccessorPopupLineEdit")));
        }
    };

    struct Place
    {
        const char* name;
        WorkspaceWindow* window;
        // Selects by a click and gives the widget that then has the keyboard; each turn a
        // selection is made anew.
        std::function<QWidget*(int turn)> select;
    };
    // The row of the name, or for each turn the next of the names.
    const auto row = [&](WorkspaceWindow* in, BrowserWidget* page, const QStringList& names) {
        return [this, in, page, names](int turn) -> QWidget* {
            const QString name = names.value(turn % names.size());
            if (!activate(in))
                return nullptr;
            QTabWidget* tabs = nullptr;
            for (QWidget* above = page->parentWidget(); above && !tabs; above = above->parentWidget())
                tabs = qobject_cast<QTabWidget*>(above);
            if (tabs)
                tabs->setCurrentWidget(page);
            QTreeView* tree = page->treeView();
            QAbstractItemModel* model = tree->model();
            QModelIndexList found;
            if (!QTest::qWaitFor([&] {
                    found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
                    return found.size() == 1;
                }, 5000))
                return nullptr;
            tree->scrollTo(found.first());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
            return tree;
        };
    };
    const auto desk = [&]() -> MixingDeskViewController* {
        for (MixingDeskViewController* shown : mixerWindow->findChildren<MixingDeskViewController*>()) {
            if (shown->isVisible())
                return shown;
        }
        return nullptr;
    };
    const auto strip = [&](const QString& name) {
        return [&, name](int) -> QWidget* {
            if (!activate(mixerWindow))
                return nullptr;
            MixingDeskViewController* shown = nullptr;
            MixerStripGraphicsWidget* found = nullptr;
            if (!QTest::qWaitFor([&] {
                    if (!(shown = desk()))
                        return false;
                    for (MixerStripGraphicsWidget* each : shown->allStripWidgets()) {
                        if (each->object() && each->object()->name() == name)
                            found = each;
                    }
                    return found != nullptr;
                }, 5000))
                return nullptr;
            QGraphicsView* graphics = shown->view();
            graphics->ensureVisible(found->header()->sceneBoundingRect());
            QTest::mouseClick(graphics->viewport(), Qt::LeftButton, {},
                graphics->mapFromScene(found->header()->sceneBoundingRect().center()));
            return QApplication::focusWidget();
        };
    };
    // A bus under the VCA, for the VCA browser's Remove.
    {
        MixingDeskViewController* shown = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = desk()) && shown->mixer(); }, 5000));
        MixerVCA* gameplay = nullptr;
        for (MixerVCA* vca : shown->mixer()->vcas()) {
            if (vca->name() == QStringLiteral("Gameplay"))
                gameplay = vca;
        }
        MixerStrip* music = nullptr;
        for (MixerStripGraphicsWidget* each : shown->allStripWidgets()) {
            if (each->object() && each->object()->name() == QStringLiteral("Music"))
                music = each->object();
        }
        ASSERT_TRUE(gameplay && music);
        UndoMacroScope scope(QStringLiteral("Assign to VCA"));
        gameplay->addSlave(music);
    }
    data->undoStack()->setClean();
    const Place places[] = {
        { "a bank", window, row(window, view->banksTree(), { QStringLiteral("SFX") }) },
        { "an event in a bank", window, row(window, view->banksTree(), { QStringLiteral("Engine") }) },
        // A deleted audio file's file is gone, which no undo brings back: each turn takes another.
        { "an audio file", window,
            row(window, view->assetsTree(),
                { QStringLiteral("Beep.wav"), QStringLiteral("Charge Hum.wav"), QStringLiteral("Charge Release.wav") }) },
        { "a bus in the mixer's routing", mixerWindow, row(mixerWindow, mixerView->routingPage(), { QStringLiteral("SFX") }) },
        { "a snapshot", mixerWindow, row(mixerWindow, mixerView->snapshotsPage(), { QStringLiteral("Pause Menu") }) },
        { "a bus in the routing window", routingWindow, row(routingWindow, routingView->routingPage(), { QStringLiteral("Music") }) },
        { "a VCA", routingWindow, row(routingWindow, routingView->vcaPage(), { QStringLiteral("Gameplay") }) },
        { "a bus under a VCA", routingWindow, row(routingWindow, routingView->vcaPage(), { QStringLiteral("Music") }) },
        { "a tag", tagsWindow, row(tagsWindow, tagsView->tagsPage(), { QStringLiteral("Loud") }) },
        { "a tagged event", tagsWindow, row(tagsWindow, tagsView->tagsPage(), { QStringLiteral("Engine") }) },
        { "a strip of the desk", mixerWindow, strip(QStringLiteral("SFX")) },
    };

    const QStringList leavesTheTool = entriesThatLeaveTheTool();
    // Named as the window's entry but another command, so without its key: a bank's Build... builds
    // the selected banks, the window's every bank.
    const QStringList otherThanTheWindows { QStringLiteral("Build...") };
    int keyed = 0;
    int compared = 0;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        // The window's keys, from its menu bar.
        QHash<QString, QKeySequence> windowKeys;
        for (QAction* title : place.window->menuBar()->actions()) {
            for (QAction* entry : title->menu() ? title->menu()->actions() : QList<QAction*>()) {
                if (!entry->isSeparator() && !entry->menu() && !entry->shortcut().isEmpty())
                    windowKeys.insert(plainText(entry->text()), entry->shortcut());
            }
        }
        ASSERT_FALSE(windowKeys.isEmpty());
        // The menu of what is selected, opened by its key.
        int turn = 0;
        const auto openMenu = [&](const QString& choose, QList<MenuEntry>* read) {
            QWidget* focus = place.select(turn);
            bool chosen = false;
            if (!focus)
                return false;
            // Read first, the menu is shot as shown.
            QString shot;
            if (turn++ == 0) {
                shot = QStringLiteral("context_menu_of_%1.png")
                           .arg(QString::fromLatin1(place.name)
                                    .replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_")));
            }
            readNextPopup(read, choose, &chosen, shot);
            QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier);
            QCoreApplication::processEvents();
            return chosen;
        };
        QList<MenuEntry> offered;
        openMenu(QString(), &offered);
        ASSERT_FALSE(offered.isEmpty()) << "Shift+F10 opens no menu";
        // And the Edit menu as it shows for the selection: its entries name the commands its keys
        // run there ("Remove" for the Delete of an event in a bank).
        QMenu* editMenu = menuOf(place.window, QStringLiteral("Edit"));
        ASSERT_NE(editMenu, nullptr);
        ASSERT_NE(place.select(turn++), nullptr);
        QList<MenuEntry> edit;
        bool read = false;
        readNextPopup(&edit, QString(), &read);
        QMenuBar* bar = place.window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(editMenu->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 5000));
        ASSERT_FALSE(edit.isEmpty()) << "no Edit menu";
        for (const MenuEntry& entry : qAsConst(edit)) {
            if (!entry.shortcut.isEmpty())
                windowKeys.insert(entry.text, entry.shortcut);
        }
        for (const MenuEntry& entry : qAsConst(offered)) {
            if (!windowKeys.contains(entry.text) && entry.shortcut.isEmpty())
                continue;
            SCOPED_TRACE(entry.text.toStdString());
            // An entry named as the window's shows its key; one named otherwise may show the key
            // that runs its command, and that key is tried as shown.
            const QKeySequence key
                = otherThanTheWindows.contains(entry.text) ? QKeySequence() : windowKeys.value(entry.text, entry.shortcut);
            EXPECT_EQ(entry.shortcut, key) << "the menu shows " << entry.shortcut.toString().toStdString()
                                           << ", the window's menu " << key.toString().toStdString();
            ++keyed;
            if (key.isEmpty() || !entry.enabled || !entry.subEntries.isEmpty() || leavesTheTool.contains(entry.text)
                || entry.text.endsWith(QLatin1String("...")))
                continue;
            // The entry, then its key, each on the selection made anew.
            QList<QPair<const char*, Outcome>> ways;
            const auto run = [&](const char* way, const std::function<bool()>& go) {
                QGuiApplication::clipboard()->clear();
                boxes.titles.clear();
                const Outcome before = outcome();
                EXPECT_TRUE(go()) << way;
                // A request sent by a key or a menu may run from the event loop.
                static_cast<void>(QTest::qWaitFor([&] { return outcome() != before; }, 3000));
                const Outcome after = outcome();
                restore(before, after);
                Outcome did = after;
                did.undoSteps -= before.undoSteps;
                ways.append({ way, did });
                EXPECT_NE(after, before) << way << " did nothing";
            };
            run("context menu", [&] {
                QList<MenuEntry> read;
                return openMenu(entry.text, &read);
            });
            run("key", [&] {
                QWidget* focus = place.select(turn++);
                if (focus)
                    QTest::keySequence(focus, key);
                return focus != nullptr;
            });
            EXPECT_EQ(ways.last().second, ways.first().second) << "the key differs from the menu's entry";
            ++compared;
        }
    }
    // The walk met keyed entries, and ran most of them both ways.
    EXPECT_GE(keyed, 8);
    EXPECT_GE(compared, 5);
    QGuiApplication::clipboard()->clear();
}

// An automation lane's Copy Curve and Delete Curve have their keys: the lane's menu shows Ctrl+C and
// Delete beside them, and in the track area, once the lane is clicked off its curve, Ctrl+C puts the
// curve on the clipboard and Delete removes it as one step that marks the project modified. Selected
// by its head, the lane's Ctrl+C copies its curve too, and its Delete stays the head's deletion of the
// automation track.
TEST_F(ExampleEditorTest, AnAutomationLanesCurveIsCopiedAndDeletedByItsKeys)
{
    openEvent(QStringLiteral("Engine"));
    QPair<AudioTrackHeadLabel*, QGraphicsView*> audio1 {};
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& shown : shownItems<AudioTrackHeadLabel>()) {
            if (shown.first->nameLabel()->text() == QStringLiteral("Audio 1"))
                audio1 = shown;
        }
        return audio1.first != nullptr;
    }, 5000)) << "no head of Audio 1";
    QTest::mouseClick(audio1.second->viewport(), Qt::LeftButton, {},
        audio1.second->mapFromScene(audio1.first->revealButton()->button()->sceneBoundingRect().center()));
    AutomationMultiCurveWidget* lane = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& shown : shownItems<AutomationMultiCurveWidget>()) {
            if (shown.second == trackView())
                lane = shown.first;
        }
        return lane != nullptr;
    }, 5000)) << "no lane in the track area";
    AutomationTrack* track = lane->automationTrack();
    Parameter* axis = lane->parameter();
    AudioTrackGraphicsView* tracks = trackView();
    ASSERT_NE(tracks, nullptr);
    // The example's curves are on its game parameter: a click on the timeline's flat line makes one.
    if (!track->automationCurveForParameter(axis)) {
        const QPointF on = lane->mainCurveWidget()->pointOnCurveAt(QPointF(120, 0));
        activate(window);
        QTest::mouseClick(tracks->viewport(), Qt::LeftButton, {}, tracks->mapFromScene(lane->mapToScene(on)));
    }
    AutomationCurve* curve = track->automationCurveForParameter(axis);
    ASSERT_NE(curve, nullptr);
    ManagedObjectSelectionModel* selection = tracks->editorSelectionModel();
    UndoStack* undo = controller->dataSet()->undoStack();
    const QString curveId = curve->id().toString();
    const auto copiedCurve = [&] {
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        return ManagedObjectCopyMimeData::fromClipboard() && clip && clip->text().contains(curveId);
    };
    const auto pressKey = [&](const QKeySequence& key) {
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : window, key);
        QCoreApplication::processEvents();
    };
    // A point of the lane well off its curve, in the visible part of the view.
    const auto offTheCurve = [&] {
        const QRectF shown = lane->mapRectFromScene(tracks->mapToScene(tracks->viewport()->rect()).boundingRect());
        const double x = std::max(shown.left(), 0.0) + 40;
        const double onCurve = lane->mainCurveWidget()->pointOnCurveAt(QPointF(x, 0)).y();
        const double y = onCurve > lane->size().height() / 2 ? 8 : lane->size().height() - 8;
        return tracks->mapFromScene(lane->mapToScene(QPointF(x, y)));
    };

    // The menu names the keys.
    const QHash<QString, QKeySequence> keys = menuKeysAt(tracks, offTheCurve());
    EXPECT_EQ(keys.value(QStringLiteral("Copy Curve")), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(keys.value(QStringLiteral("Delete Curve")), QKeySequence(QKeySequence::Delete));

    // Selected by its head: Ctrl+C copies the curve.
    QGuiApplication::clipboard()->clear();
    TrackHeadGraphicsWidget* head = nullptr;
    QGraphicsView* heads = nullptr;
    for (const auto& shown : shownItems<AutomationTrackHeadGraphicsWidget>()) {
        if (shown.first->track() == track)
            std::tie(head, heads) = std::make_pair(static_cast<TrackHeadGraphicsWidget*>(shown.first), shown.second);
    }
    ASSERT_TRUE(head && heads);
    activate(window);
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, {},
        heads->mapFromScene(head->mapToScene(QPointF(3, head->size().height() / 2))));
    ASSERT_EQ(selection->selection(), QList<ManagedObject*> { track });
    pressKey(QKeySequence::Copy);
    EXPECT_TRUE(QTest::qWaitFor(copiedCurve, 3000)) << "Ctrl+C on the lane's head copies its curve";

    // Clicked off its curve in the track area: the lane is current with nothing selected.
    QGuiApplication::clipboard()->clear();
    activate(window);
    const int points = curve->automationPoints().size();
    QTest::mouseClick(tracks->viewport(), Qt::LeftButton, {}, offTheCurve());
    ASSERT_EQ(selection->current(), track);
    ASSERT_TRUE(selection->selection().isEmpty());
    ASSERT_EQ(curve->automationPoints().size(), points) << "a click off the curve adds no point";
    pressKey(QKeySequence::Copy);
    EXPECT_TRUE(QTest::qWaitFor(copiedCurve, 3000)) << "Ctrl+C copies the lane's curve";
    undo->setClean();
    const int steps = undo->index();
    pressKey(QKeySequence(QKeySequence::Delete));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !track->automationCurveForParameter(axis); }, 3000))
        << "Delete removes the curve";
    EXPECT_EQ(undo->index(), steps + 1);
    EXPECT_FALSE(undo->isClean());
    EXPECT_EQ(track->audioTrack()->automationTracks().contains(track), true) << "the lane stays";
    undo->undo();
    EXPECT_EQ(track->automationCurveForParameter(axis), curve);
    QGuiApplication::clipboard()->clear();
}

// A point of an automation lane has its key: its menu shows Delete beside Remove Point, and the point
// clicked in the track area is removed by Delete as one step that marks the project modified.
TEST_F(ExampleEditorTest, AnAutomationPointIsRemovedByTheKeyItsMenuShows)
{
    openEvent(QStringLiteral("Engine"));
    QPair<AudioTrackHeadLabel*, QGraphicsView*> audio1 {};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& shown : shownItems<AudioTrackHeadLabel>()) {
                if (shown.first->nameLabel()->text() == QStringLiteral("Audio 1"))
                    audio1 = shown;
            }
            return audio1.first != nullptr;
        },
        5000))
        << "no head of Audio 1";
    QTest::mouseClick(audio1.second->viewport(), Qt::LeftButton, {},
        audio1.second->mapFromScene(audio1.first->revealButton()->button()->sceneBoundingRect().center()));
    AutomationMultiCurveWidget* lane = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& shown : shownItems<AutomationMultiCurveWidget>()) {
                if (shown.second == trackView())
                    lane = shown.first;
            }
            return lane != nullptr;
        },
        5000))
        << "no lane in the track area";
    AutomationTrack* track = lane->automationTrack();
    Parameter* axis = lane->parameter();
    AudioTrackGraphicsView* tracks = trackView();
    ASSERT_NE(tracks, nullptr);
    // Two points in the visible part of the lane, made by clicks on its line.
    const auto visibleX = [&](double offset) {
        const QRectF shown
            = lane->mapRectFromScene(tracks->mapToScene(tracks->viewport()->rect()).boundingRect());
        return std::max(shown.left(), 0.0) + offset;
    };
    for (const double offset : { 60.0, 160.0 }) {
        const QPointF on = lane->mainCurveWidget()->pointOnCurveAt(QPointF(visibleX(offset), 0));
        activate(window);
        QTest::mouseClick(tracks->viewport(), Qt::LeftButton, {}, tracks->mapFromScene(lane->mapToScene(on)));
    }
    AutomationCurve* curve = track->automationCurveForParameter(axis);
    ASSERT_NE(curve, nullptr);
    const int points = curve->automationPoints().size();
    ASSERT_GE(points, 2);
    AutomationPoint* point = nullptr;
    for (AutomationPoint* each : curve->sortedAutomationPoints()) {
        if (!point && lane->mainCurveWidget()->gripForPoint(each)
            && lane->mainCurveWidget()->gripForPoint(each)->position().x() >= visibleX(0))
            point = each;
    }
    ASSERT_NE(point, nullptr);
    const auto atPoint = [&] {
        return tracks->mapFromScene(
            lane->mapToScene(lane->mainCurveWidget()->gripForPoint(point)->position()));
    };

    // The point's menu names the key of its removal.
    const QHash<QString, QKeySequence> keys = menuKeysAt(tracks, atPoint());
    ASSERT_TRUE(keys.contains(QStringLiteral("Remove Point")));
    EXPECT_EQ(keys.value(QStringLiteral("Remove Point")), QKeySequence(QKeySequence::Delete));
    EXPECT_EQ(curve->automationPoints().size(), points) << "reading the menu removed nothing";

    // Clicked, the point is selected; Delete removes it and only it, as one step.
    ManagedObjectSelectionModel* selection = tracks->editorSelectionModel();
    UndoStack* undo = controller->dataSet()->undoStack();
    activate(window);
    QTest::mouseClick(tracks->viewport(), Qt::LeftButton, {}, atPoint());
    ASSERT_EQ(selection->selection(), QList<ManagedObject*> { point });
    ASSERT_EQ(curve->automationPoints().size(), points) << "a click on a point adds none";
    undo->setClean();
    const int steps = undo->index();
    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : window,
        QKeySequence(QKeySequence::Delete));
    EXPECT_TRUE(QTest::qWaitFor([&] { return curve->automationPoints().size() == points - 1; }, 3000))
        << "Delete removes the selected point";
    EXPECT_EQ(track->automationCurveForParameter(axis), curve) << "the curve keeps its other points";
    EXPECT_EQ(undo->index(), steps + 1);
    EXPECT_FALSE(undo->isClean());
    undo->undo();
    EXPECT_EQ(curve->automationPoints().size(), points);
}

// The example with its theme's source file damaged (a WAV with no samples), built with F7: one
// box at a time, the one in front, names the bank, the file's fault as the cause, and sends the
// designer to no support address; the box is shot into the build folder.
TEST_F(ExampleEditorTest, ADamagedSourceBuiltWithF7ShowsOneBoxInFrontThatNamesTheCause)
{
    QByteArray wav;
    {
        // "RIFF", "WAVE", a 16-bit stereo 48 kHz "fmt " chunk and an empty "data" chunk.
        const auto le = [&wav](quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                wav.append(char((value >> (8 * i)) & 0xFF));
        };
        wav += "RIFF";
        le(36, 4);
        wav += "WAVEfmt ";
        le(16, 4);
        le(1, 2);
        le(2, 2);
        le(48000, 4);
        le(48000 * 4, 4);
        le(4, 2);
        le(16, 2);
        wav += "data";
        le(0, 4);
    }
    {
        QFile theme(QDir(projectFolder).filePath(QStringLiteral("Assets/Music/Theme.wav")));
        ASSERT_TRUE(theme.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(theme.write(wav), wav.size());
    }
    struct Box
    {
        QString title;
        QString text;
        bool inFront = false;
        int shownWithIt = 0; // other message boxes on screen at once
    };
    QList<Box> boxes;
    QPointer<QDialog> build;
    bool shot = false;
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("build_damaged_source_box.png"));
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            build = qobject_cast<QDialog*>(modal);
            return;
        }
        Box read { box->windowTitle(), box->text() + QLatin1Char('\n') + box->informativeText(),
            QApplication::activeModalWidget() == box, 0 };
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != box && top->isVisible() && qobject_cast<QMessageBox*>(top))
                ++read.shownWithIt;
        }
        boxes << read;
        if (!shot) {
            shot = true;
            EXPECT_TRUE(box->grab().save(path)) << path.toStdString();
        }
        box->close();
        if (QDialog* dialog = build.data()) {
            QTimer::singleShot(0, dialog, [dialog] {
                auto* next = dialog->findChild<QPushButton*>(QStringLiteral("continueButton"));
                if (next && next->isVisible())
                    QTest::keyClick(next, Qt::Key_Space);
            });
        }
    });
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_F7);
    QCoreApplication::processEvents();
    ASSERT_FALSE(boxes.isEmpty()) << "the build named no fault";
    QStringList texts;
    for (const Box& box : qAsConst(boxes)) {
        texts << box.title + QStringLiteral(": ") + box.text;
        EXPECT_TRUE(box.inFront) << box.text.toStdString();
        EXPECT_EQ(box.shownWithIt, 0) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(QStringLiteral("support"), Qt::CaseInsensitive)) << box.text.toStdString();
    }
    // The bank of the theme, once, with the cause.
    int naming = 0;
    for (const Box& box : qAsConst(boxes))
        naming += box.text.contains(QStringLiteral("source audio")) || box.text.contains(QStringLiteral("Theme.wav"));
    EXPECT_EQ(naming, 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shot);
}
