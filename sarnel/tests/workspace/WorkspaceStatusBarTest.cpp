// The status bar's indicators and the Scripts menu of a workspace window.
#include "WorkspaceTestSupport.h"
#include "ExampleProjectWriter.h"

#include "Framework/SimpleButton.h"
#include "LoadingProgressIndicator.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFactory.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "ScriptSystem.h"

#include <QScriptEngine>
#include "UndoStack.h"
#include "Workspace/FlashingTimer.h"
#include "Workspace/LiveUpdateIndicator.h"
#include "Workspace/MenuBarScriptable.h"
#include "Workspace/PlatformsSelectorComboBox.h"
#include "Workspace/ScriptsMenu.h"
#include "Workspace/WorkspaceStatusBar.h"

#include "ModalWatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>

#include <algorithm>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

WorkspaceStatusBar* statusBarOf(WorkspaceWindow* window)
{
    return qobject_cast<WorkspaceStatusBar*>(window->statusBar());
}

QStringList comboTexts(const QComboBox* combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result.append(combo->itemText(i));
    return result;
}

// A visible-action listing of the menu, separators as "-".
QStringList entries(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

} // namespace

TEST_F(WorkspaceWindowTest, TheLoadingBarCountsThreeEqualPhases)
{
    WorkspaceWindowController* project = openProject();
    WorkspaceStatusBar* bar = statusBarOf(project->windows().first());
    ASSERT_NE(bar, nullptr);
    ManagedObjectDataSetRegistry* registry = project->dataSet()->registry();
    ASSERT_NE(registry, nullptr);
    LoadingProgressIndicator* loading = bar->loadingIndicator();
    EXPECT_EQ(loading->format(), QStringLiteral("Loading %p%"));
    emit registry->lazyLoadInProgress(true);
    QList<int> values;
    for (const auto& report : { qMakePair(5, 10), qMakePair(5, 10), qMakePair(10, 10), qMakePair(10, 10) }) {
        emit registry->progressMade(report.first, report.second);
        values.append(loading->value());
    }
    EXPECT_EQ(values, (QList<int> { 166, 333, 666, 1000 }));
    // A load that ends clears the counters and resets the bar from the event loop.
    emit registry->lazyLoadInProgress(false);
    EXPECT_TRUE(waitFor([&] { return loading->value() == loading->minimum() - 1; }));
    emit registry->progressMade(5, 10);
    EXPECT_EQ(loading->value(), 166);
}

// The highest value a progress bar painted: what it showed, whichever event each paint came in (a value set and
// put back between two turns of the event loop shows only if it was painted).
class HighestPainted : public QObject
{
public:
    explicit HighestPainted(QProgressBar* bar)
        : highest(bar->minimum() - 1)
        , mBar(bar)
    {
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mBar && event->type() == QEvent::Paint)
            highest = std::max(highest, mBar->value());
        return false;
    }

    int highest;

private:
    QProgressBar* mBar;
};

// File > Validate Project..., chosen by the mouse on the example as it opened (its files read as
// they are needed), shows its progress in the loading bar and leaves the bar empty when done.
TEST_F(WorkspaceWindowTest, TheLoadingBarEndsWithTheValidationsReloads)
{
    const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    // With its plug-in libraries, which the validation finds the example's plug-ins in.
    QString error;
    ASSERT_TRUE(placeExamplePlugins(projectFolder, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
        << error.toStdString();
    WorkspaceWindowController* example
        = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
    ASSERT_NE(example->workspace(), nullptr);
    WorkspaceWindow* window = example->windows(WorkspaceWindow::EventEditor).value(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(activate(window));
    LoadingProgressIndicator* loading = statusBarOf(window)->loadingIndicator();
    const auto empty = [&] { return loading->value() == loading->minimum() - 1; };
    ASSERT_TRUE(QTest::qWaitFor(empty, 10000)) << "loading at " << loading->value() << " after the open";

    QMenu* file = menuOf(window, QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 5000));
    QAction* validate = actionOf(file, QStringLiteral("Validate Project..."));
    ASSERT_NE(validate, nullptr);
    QString report;
    int highest = loading->minimum() - 1;
    {
        // The report box is answered with Return, as a designer closes it; the bar's paints are read meanwhile.
        ModalWatcher watcher([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                report = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        HighestPainted painted(loading);
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(validate).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !report.isEmpty() && !QApplication::activeModalWidget(); }, 120000));
        highest = painted.highest;
    }
    EXPECT_EQ(report, QStringLiteral("No errors were found in the project."));
    EXPECT_GT(highest, loading->minimum()) << "the validation's loads show in the bar";
    EXPECT_TRUE(QTest::qWaitFor(empty, 10000)) << "the bar still says " << loading->text().toStdString();
}

TEST_F(WorkspaceWindowTest, ThePlatformSelectorFollowsThePlatformsAndTheActiveOne)
{
    WorkspaceWindowController* project = openProject();
    Workspace* workspace = project->workspace();
    auto* settings = qobject_cast<ProjectSettings*>(workspace->projectSettings());
    ASSERT_NE(settings, nullptr);
    const QList<ManagedObject*> platforms = workspace->platforms();
    ASSERT_FALSE(platforms.isEmpty());
    UndoStack* stack = project->dataSet()->undoStack();
    PlatformsSelectorComboBox* selector = statusBarOf(project->windows().first())->platformsSelector();
    QComboBox* combo = selector->comboBox();
    EXPECT_EQ(combo->count(), platforms.size());
    ASSERT_NE(settings->activePlatform(), nullptr);
    EXPECT_EQ(combo->currentText(), settings->activePlatform()->stringPropertyValue("name"));

    // Without an active platform the first is chosen, and that leaves no undo step.
    settings->setActivePlatform(nullptr);
    const int steps = stack->count();
    selector->refreshPlatforms();
    EXPECT_EQ(settings->activePlatform(), platforms.first());
    EXPECT_EQ(stack->count(), steps);
    EXPECT_EQ(combo->currentIndex(), 0);

    // A rename shows at once and keeps the selection.
    auto* first = qobject_cast<Platform*>(platforms.first());
    {
        UndoMacroScope scope(QStringLiteral("Rename Platform"));
        first->setPropertyValue("name", QStringLiteral("Renamed"));
    }
    EXPECT_TRUE(comboTexts(combo).contains(QStringLiteral("Renamed")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Renamed"));

    if (platforms.size() > 1) {
        // Choosing is one undo step, "Set Active Platform"; another window's selector follows.
        send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
        QComboBox* other = statusBarOf(project->windows(WorkspaceWindow::Mixer).first())->platformsSelector()->comboBox();
        const int index = combo->count() - 1;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        EXPECT_EQ(stack->undoText(), QStringLiteral("Set Active Platform"));
        EXPECT_EQ(other->currentIndex(), index);
        stack->undo();
        EXPECT_EQ(settings->activePlatform(), platforms.first());
        EXPECT_EQ(other->currentIndex(), combo->currentIndex());
    }
}

TEST_F(WorkspaceWindowTest, IndicatorsShowTheirStateAndBlinkOnTheSharedTimer)
{
    WorkspaceWindowController* project = openProject();
    LiveUpdateIndicator* live = statusBarOf(project->windows().first())->liveUpdateIndicator();
    EXPECT_EQ(live->badgeText(), QStringLiteral("Live Update Off"));
    EXPECT_EQ(live->toolTip(), QStringLiteral("Click to Connect to Game..."));
    // A new window does not blink.
    EXPECT_FALSE(live->isFlashing());
    EXPECT_FALSE(live->button()->isChecked());

    // Three flashes are six toggles, ending in the asked state; a new request stops the old.
    live->setCheckedAndFlash(true, 3);
    EXPECT_TRUE(live->button()->isChecked());
    QList<bool> states;
    for (int tick = 0; tick < 8; ++tick) {
        FlashingTimer::instance()->toggleFlash();
        states.append(live->button()->isChecked());
    }
    EXPECT_EQ(states, (QList<bool> { false, true, false, true, false, true, true, true }));
    live->setCheckedAndFlash(false, 2);
    FlashingTimer::instance()->toggleFlash();
    live->setCheckedAndFlash(true, 0);
    FlashingTimer::instance()->toggleFlash();
    EXPECT_TRUE(live->button()->isChecked());
    EXPECT_FALSE(live->isFlashing());
}

TEST_F(WorkspaceWindowTest, ScriptItemShortcutsWorkWithTheMenuNeverOpened)
{
    WorkspaceWindowController* project = openProject();
    WorkspaceWindow* window = project->windows().first();
    auto* scripts = qobject_cast<ScriptsMenu*>(menuOf(window, QStringLiteral("Scripts")));
    ASSERT_NE(scripts, nullptr);
    // Without registered items: "Reload" alone, open or closed.
    EXPECT_EQ(entries(scripts), QStringList { QStringLiteral("Reload") });
    emit scripts->aboutToShow();
    EXPECT_EQ(entries(scripts), QStringList { QStringLiteral("Reload") });
    emit scripts->aboutToHide();

    // Items registered by a script, as a user script in a Scripts folder registers them.
    ScriptSystem* system = project->dataSet()->scriptSystem();
    auto* items = system->findChild<MenuBarScriptable*>();
    ASSERT_NE(items, nullptr);
    const auto runs = [system] { return system->engine()->evaluate(QStringLiteral("runs")).toInt32(); };
    system->engine()->evaluate(QStringLiteral(
        "var runs = 0;"
        "sarnel.menu.addMenuItem({ name: 'Tools\\\\Count', keySequence: 'Ctrl+Shift+K', execute: function() { ++runs; } });"
        "sarnel.menu.addMenuItem({ name: '---' });"
        "sarnel.menu.addMenuItem({ name: 'Later' });"));
    ASSERT_FALSE(system->engine()->hasUncaughtException());
    emit project->dataSet()->scriptSystem()->scriptsReloaded();
    ASSERT_EQ(scripts->scriptShortcuts().size(), 1);
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(runs(), 1);

    // Open: the items, a separator and "Reload" last; closed again: "Reload" alone.
    for (int round = 0; round < 3; ++round) {
        emit scripts->aboutToShow();
        EXPECT_EQ(entries(scripts),
            (QStringList { QStringLiteral("Tools"), QStringLiteral("-"), QStringLiteral("Later"), QStringLiteral("-"),
                QStringLiteral("Reload") }));
        QMenu* tools = scripts->actions().first()->menu();
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
        EXPECT_FALSE(scripts->actions().at(2)->isEnabled());
        if (round == 0) {
            tools->actions().first()->trigger();
            // The item runs once the menu has closed.
            QCoreApplication::sendPostedEvents(items, QEvent::MetaCall);
            EXPECT_EQ(runs(), 2);
        }
        emit scripts->aboutToHide();
        EXPECT_EQ(entries(scripts), QStringList { QStringLiteral("Reload") });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Removing the item removes its shortcut.
    system->engine()->evaluate(QStringLiteral("sarnel.menu.removeMenuItem('Tools\\\\Count')"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scripts->scriptShortcuts().isEmpty());
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(runs(), 2);
}
