// The menu bar of a workspace window: its menus, the items that show the focused view's
// command while open and send their request by shortcut while closed, the recent projects,
// the settings items, the window list and the Help and service menus.
#include "WindowedStartUp.h"
#include "WorkspaceTestSupport.h"

#include "ExampleBrowsingSupport.h"

#include "AppStyleProperties.h"
#include "Command.h"
#include "EditorSettings.h"
#include "Framework/Environment.h"
#include "Workspace/FileMenu.h"
#include "Workspace/HelpMenu.h"
#include "Workspace/TallixMenu.h"
#include "Workspace/WindowMenu.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "Workspace/WorkspaceWindowEventAction.h"
#include "WorkspaceWindowEventMap.h"

#include <QDir>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>

#include <functional>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class CountingCommand : public Command
{
public:
    explicit CountingCommand(QString name)
        : name(std::move(name))
    {
    }
    QString text() const override { return name; }
    bool canExecute() const override { return runnable; }
    void doExecute() override { ++runs; }
    QString name;
    bool runnable = true;
    int runs = 0;
};

QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions) {
        if (action->isVisible())
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return result;
}

} // namespace

TEST_F(WorkspaceWindowTest, TheMenuBarHoldsItsMenusInOrder)
{
    WorkspaceWindow* window = openProject()->windows().first();
    QStringList menus;
    for (const QAction* action : window->menuBar()->actions())
        menus.append(action->text());
    // No web asset service menu on this system; the Crash menu only under test automation.
    QStringList expected { QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Create"),
        QStringLiteral("&View"), QStringLiteral("&Window"), QStringLiteral("&Scripts"), QStringLiteral("&Help") };
    if (isTestAutomationEnabled())
        expected.append(QStringLiteral("C&rash"));
    EXPECT_EQ(menus, expected);
    EXPECT_EQ(texts(menuOf(window, QStringLiteral("Create"))->actions()),
        (QStringList { QStringLiteral("New Event"), QStringLiteral("New Folder"), QStringLiteral("-"),
            QStringLiteral("New Group"), QStringLiteral("New Return") }));
}

// Every title of the menu bar has an access key of its own, in the editor and the mixer alike:
// Alt and the key open that menu each time they are pressed.
TEST_F(WorkspaceWindowTest, EveryMenuTitleOpensByItsAccessKeyEveryTime)
{
    const auto titlesOf = [](QMenuBar* bar) {
        QList<QPair<QAction*, QKeySequence>> titles;
        QSet<int> keys;
        for (QAction* title : bar->actions()) {
            if (!title->menu() || !title->isVisible())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(title->text());
            EXPECT_FALSE(key.isEmpty()) << qPrintable(title->text()) << " has no access key";
            EXPECT_FALSE(!key.isEmpty() && keys.contains(key[0])) << qPrintable(title->text()) << " shares its access key";
            if (!key.isEmpty()) {
                keys.insert(key[0]);
                titles.append({ title, key });
            }
        }
        return titles;
    };
    ExampleBrowsing::WarningLog warnings;
    WorkspaceWindowController* first = openProject();
    QMenuBar* shown = first->windows().first()->menuBar();
    shown->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("menu_bar_access_keys.png")));
    {
        // Alt held, as a designer looks for a menu's key: the titles show their access keys underlined.
        WorkspaceWindow* window = first->windows().first();
        ASSERT_TRUE(activate(window));
        QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
        const QImage underlined = shown->grab().toImage();
        underlined.save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("menu_bar_alt_held.png")));
        QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
        if (QApplication::focusWidget() == shown)
            QTest::keyClick(shown, Qt::Key_Escape);
    }
    const int count = int(titlesOf(shown).size());
    ASSERT_GE(count, 5);
    for (const int type : { int(WorkspaceWindow::EventEditor), int(WorkspaceWindow::Mixer) }) {
        for (int index = 0; index < count; ++index) {
            // Each menu in a window of its own, where no other menu was opened before.
            WorkspaceWindowController* project = openProject(QStringLiteral("Keys"));
            if (type != WorkspaceWindow::EventEditor)
                send(project, WorkspaceWindowEventRequest::ShowWindow, type);
            WorkspaceWindow* window = project->windows(type).value(0);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(activate(window));
            const auto titles = titlesOf(window->menuBar());
            ASSERT_EQ(titles.size(), count);
            QAction* title = titles.at(index).first;
            const int key = titles.at(index).second[0] & ~int(Qt::MODIFIER_MASK);
            SCOPED_TRACE((window->windowTitle() + QLatin1Char(' ') + title->text()).toStdString());
            for (int press = 0; press < 3; ++press) {
                QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : window;
                QTest::keyClick(focused, Qt::Key(key), Qt::AltModifier);
                ASSERT_TRUE(QTest::qWaitFor([&] { return title->menu()->isVisible(); }, 2000)) << "press " << press;
                QTest::keyClick(title->menu(), Qt::Key_Escape);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !title->menu()->isVisible(); }, 2000));
                // The offscreen platform leaves the closed menu active, where a desktop gives the
                // activation back to the window the menu belongs to.
                if (QApplication::activeWindow() != window) {
                    ASSERT_TRUE(activate(window));
                }
                // A second Escape leaves the bar's keyboard mode, as a designer does.
                if (QApplication::focusWidget() == window->menuBar())
                    QTest::keyClick(window->menuBar(), Qt::Key_Escape);
            }
            project->closeWorkspace(true);
            release(project);
        }
        // Every menu after every other: a menu that rebuilds its items as it opens or closes (Edit,
        // Scripts) leaves the next title's key working.
        WorkspaceWindowController* project = openProject(QStringLiteral("Orders"));
        if (type != WorkspaceWindow::EventEditor)
            send(project, WorkspaceWindowEventRequest::ShowWindow, type);
        WorkspaceWindow* window = project->windows(type).value(0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(activate(window));
        const auto titles = titlesOf(window->menuBar());
        for (int first = 0; first < count; ++first) {
            for (int then = 0; then < count; ++then) {
                for (const int index : { first, then }) {
                    QAction* title = titles.at(index).first;
                    const int key = titles.at(index).second[0] & ~int(Qt::MODIFIER_MASK);
                    SCOPED_TRACE((window->windowTitle() + QLatin1Char(' ') + titles.at(first).first->text() + QStringLiteral(" then ")
                                     + titles.at(then).first->text()).toStdString());
                    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : window;
                    QTest::keyClick(focused, Qt::Key(key), Qt::AltModifier);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return title->menu()->isVisible(); }, 2000)) << qPrintable(title->text());
                    QTest::keyClick(title->menu(), Qt::Key_Escape);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !title->menu()->isVisible(); }, 2000));
                    // The closed menu gives the activation back to its window, as a desktop does.
                    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 2000));
                    if (QApplication::focusWidget() == window->menuBar())
                        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
                }
            }
        }
        project->closeWorkspace(true);
        release(project);
    }
    // The projects it opened one after another were let go: each ran with its engine (past the engine's count of
    // systems one would run without sound, saying so).
    for (const QString& line : warnings.lines().filter(QStringLiteral("ZEVO_ERROR")))
        ADD_FAILURE() << line.toStdString();
}

TEST_F(WorkspaceWindowTest, AnOpenMenuShowsTheFocusedCommandInPlaceOfItsItem)
{
    WorkspaceWindow* window = openProject()->windows().first();
    ASSERT_TRUE(activate(window));
    QMenu* edit = menuOf(window, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    // Nothing bound: the item itself, greyed.
    emit edit->aboutToShow();
    QAction* copy = actionOf(edit, QStringLiteral("Copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());
    emit edit->aboutToHide();
    EXPECT_TRUE(copy->isEnabled());

    auto* command = new CountingCommand(QStringLiteral("Copy Event"));
    command->runnable = false;
    WorkspaceWindowEventMap::addMapping(window, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Copy),
        WorkspaceWindowArea::AnyArea, command);
    emit edit->aboutToShow();
    QAction* shown = actionOf(edit, QStringLiteral("Copy Event"));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isEnabled());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(shown->shortcut(), QKeySequence(QKeySequence::Copy));
    emit edit->aboutToHide();

    command->runnable = true;
    emit edit->aboutToShow();
    QPointer<QAction> picked = actionOf(edit, QStringLiteral("Copy Event"));
    ASSERT_FALSE(picked.isNull());
    EXPECT_TRUE(picked->isEnabled());
    // The menu hides before the chosen action is delivered.
    emit edit->aboutToHide();
    picked->trigger();
    EXPECT_EQ(command->runs, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picked.isNull());
    EXPECT_EQ(texts(edit->actions()).count(QStringLiteral("Copy")), 1);

    // With the menu closed, the shortcut sends the request.
    QTest::keySequence(window, QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(command->runs, 2);
    // "Delete" answers Delete and Backspace.
    EXPECT_EQ(actionOf(edit, QStringLiteral("Delete"))->shortcuts(),
        (QList<QKeySequence> { QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace) }));
}

// Every item of every menu whose keys are shown can be pressed on the common layouts: the key shown
// in the menu (the first) is none that is a dead key on some of them (the grave accent, circumflex,
// acute, tilde and diaeresis of German, French and Spanish keyboards); the dead key stays a second
// one. Follow Cursor's shown key toggles it, pressed on the window.
TEST_F(WorkspaceWindowTest, TheKeyEachMenuItemShowsIsNoDeadKeyOfACommonLayout)
{
    WorkspaceWindow* window = openProject()->windows().first();
    const QSet<int> deadSomewhere { Qt::Key_QuoteLeft, Qt::Key_AsciiCircum, Qt::Key_acute, Qt::Key_AsciiTilde,
        Qt::Key_diaeresis };
    const auto isDead = [&](const QKeySequence& keys) {
        for (int i = 0; i < keys.count(); ++i) {
            const int key = keys[i] & ~Qt::KeyboardModifierMask;
            if (deadSomewhere.contains(key) || (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Horn))
                return true;
        }
        return false;
    };
    int withKeys = 0;
    QStringList deadOnly;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->menu())
                walk(action->menu());
            if (action->shortcut().isEmpty())
                continue;
            ++withKeys;
            if (isDead(action->shortcut()))
                deadOnly << QString(action->text()).remove(QLatin1Char('&')) + QStringLiteral(": ")
                        + action->shortcut().toString();
        }
        emit menu->aboutToHide();
    };
    for (QAction* title : window->menuBar()->actions()) {
        if (title->menu())
            walk(title->menu());
    }
    EXPECT_GT(withKeys, 20);
    EXPECT_TRUE(deadOnly.isEmpty()) << "shown keys dead on a common layout: "
                                    << qPrintable(deadOnly.join(QStringLiteral(", ")));

    QAction* follow = actionOf(menuOf(window, QStringLiteral("View")), QStringLiteral("Follow Cursor"));
    ASSERT_NE(follow, nullptr);
    ASSERT_TRUE(follow->isEnabled());
    EXPECT_TRUE(follow->shortcuts().contains(QKeySequence(Qt::Key_QuoteLeft))) << "the grave accent still works";
    const bool before = follow->isChecked();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keySequence(window, follow->shortcut());
    EXPECT_TRUE(waitFor([&] { return follow->isChecked() != before; }));
    QTest::keySequence(window, follow->shortcut());
    EXPECT_TRUE(waitFor([&] { return follow->isChecked() == before; }));
}

TEST_F(WorkspaceWindowTest, RecentProjectsAreNamedByTheFolderThatTellsThemApart)
{
    const struct {
        QStringList paths;
        QStringList names;
    } cases[] = {
        { { QStringLiteral("C:/work/alpha/Game.kavro"), QStringLiteral("C:/work/beta/Game.kavro") },
            { QStringLiteral("Game.kavro - alpha"), QStringLiteral("Game.kavro - beta") } },
        { { QStringLiteral("C:/x/a/Game.kavro"), QStringLiteral("C:/y/a/Game.kavro") },
            { QStringLiteral("Game.kavro - x"), QStringLiteral("Game.kavro - y") } },
        { { QStringLiteral("/p/One.kavro"), QStringLiteral("/q/r/Game.kavro"), QStringLiteral("/s/r/Game.kavro") },
            { QStringLiteral("One.kavro"), QStringLiteral("Game.kavro - q"), QStringLiteral("Game.kavro - s") } },
        // A (hand-edited, relative) path that ends before any folder decides: the whole path.
        { { QStringLiteral("a/Game.kavro"), QStringLiteral("x/a/Game.kavro"), QStringLiteral("y/a/Game.kavro") },
            { QStringLiteral("a/Game.kavro"), QStringLiteral("Game.kavro - x"), QStringLiteral("Game.kavro - y") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(recentFileDisplayNames(c.paths), c.names);
    }
}

TEST_F(WorkspaceWindowTest, OpenRecentListsTheRecentProjectsAndClearEmptiesIt)
{
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths.append(QStringLiteral("/projects/p%1/Game%1.kavro").arg(i));
    editor->setRecentFiles(paths);
    WorkspaceWindow* window = openProject()->windows().first();
    auto* file = qobject_cast<FileMenu*>(menuOf(window, QStringLiteral("File")));
    ASSERT_NE(file, nullptr);
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected.append(QStringLiteral("Game%1.kavro").arg(i));
    expected << QStringLiteral("-") << QStringLiteral("Clear");
    EXPECT_EQ(texts(file->recentFilesMenu()->actions()), expected);
    EXPECT_TRUE(file->recentFilesMenu()->menuAction()->isEnabled());
    const QList<QAction*> entries = file->recentFilesMenu()->actions();
    EXPECT_EQ(entries.first()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_TRUE(entries.at(1)->shortcut().isEmpty());
    EXPECT_EQ(entries.first()->data().toString(), paths.first());

    // A missing project is reported and stays listed.
    AnsweringInterceptor boxes;
    entries.first()->trigger();
    EXPECT_EQ(boxes.titles, QStringList { QStringLiteral("Error Opening Recent") });
    EXPECT_EQ(editor->recentFiles(), paths);

    file->clearRecentFilesAction()->trigger();
    EXPECT_TRUE(editor->recentFiles().isEmpty());
    EXPECT_EQ(texts(file->recentFilesMenu()->actions()), (QStringList { QStringLiteral("-"), QStringLiteral("Clear") }));
    EXPECT_FALSE(file->recentFilesMenu()->menuAction()->isEnabled());

    // Idle, the connect item offers to connect.
    EXPECT_EQ(file->connectToGameAction()->text(), QStringLiteral("Connect to Game..."));
    EXPECT_EQ(file->connectToGameAction()->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(WorkspaceWindowTest, SettingItemsShowAndToggleTheToolSettings)
{
    WorkspaceWindow* window = openProject()->windows().first();
    ASSERT_TRUE(activate(window));
    QMenu* view = menuOf(window, QStringLiteral("View"));
    ASSERT_NE(view, nullptr);
    QAction* loop = actionOf(view, QStringLiteral("Loop Playback"));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->isChecked(), editor->loopPlayback());
    // A change made anywhere shows.
    editor->setLoopPlayback(!editor->loopPlayback());
    EXPECT_EQ(loop->isChecked(), editor->loopPlayback());

    const bool before = editor->boolPropertyValue("showMarkerLines");
    emit view->aboutToShow();
    QAction* markers = actionOf(view, QStringLiteral("Show Marker Lines"));
    ASSERT_NE(markers, nullptr);
    EXPECT_TRUE(markers->isCheckable());
    EXPECT_EQ(markers->isChecked(), before);
    emit view->aboutToHide();
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(editor->boolPropertyValue("showMarkerLines"), !before);
}

// The key Cycle Through Windows shows (Ctrl+F6), pressed on the active window, and its further keys, bring
// up the next window in title order, the last round to the first.
TEST_F(WorkspaceWindowTest, TheKeyCycleThroughWindowsShowsBringsUpTheNextWindowByTitle)
{
    WorkspaceWindowController* drums = openProject(QStringLiteral("Drums"));
    WorkspaceWindowController* voices = openProject(QStringLiteral("Voices"));
    send(drums, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    WorkspaceWindow* drumsEditor = drums->windows().first();
    WorkspaceWindow* drumsMixer = drums->windows(WorkspaceWindow::Mixer).first();
    WorkspaceWindow* voicesEditor = voices->windows().first();
    ASSERT_TRUE(activate(voicesEditor));
    auto* menu = qobject_cast<WindowMenu*>(menuOf(voicesEditor, QStringLiteral("Window")));
    ASSERT_NE(menu, nullptr);
    QAction* cycle = actionOf(menu, QStringLiteral("Cycle Through Windows"));
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F6));
    const struct
    {
        Qt::Key key;
        WorkspaceWindow* next;
    } presses[] = {
        { Qt::Key_F6, drumsEditor }, { Qt::Key_F6, drumsMixer }, { Qt::Key_F6, voicesEditor },
        { Qt::Key_QuoteLeft, drumsEditor }, { Qt::Key_F6, drumsMixer },
    };
    for (const auto& press : presses) {
        QWidget* active = QApplication::activeWindow();
        ASSERT_NE(active, nullptr);
        SCOPED_TRACE(active->windowTitle().toStdString());
        QTest::keyClick(active, press.key, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitForWindowActive(press.next)) << "active: "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
    }
}

TEST_F(WorkspaceWindowTest, TheWindowMenuListsEveryWindowByTitleAndCyclesThroughThem)
{
    WorkspaceWindowController* drums = openProject(QStringLiteral("Drums"));
    WorkspaceWindowController* voices = openProject(QStringLiteral("Voices"));
    send(drums, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    WorkspaceWindow* voicesEditor = voices->windows().first();
    ASSERT_TRUE(activate(voicesEditor));
    auto* menu = qobject_cast<WindowMenu*>(menuOf(voicesEditor, QStringLiteral("Window")));
    ASSERT_NE(menu, nullptr);
    const QStringList listed = texts(menu->actions());
    const int start = listed.indexOf(QStringLiteral("Drums - Event Editor"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(listed.mid(start, 3),
        (QStringList { QStringLiteral("Drums - Event Editor"), QStringLiteral("Drums - Mixer"),
            QStringLiteral("Voices - Event Editor") }));
    EXPECT_EQ(menu->windowActions().size(), 3);
    QAction* voicesEntry = actionOf(menu, QStringLiteral("Voices - Event Editor"));
    ASSERT_TRUE(waitFor([&] { return voicesEntry->isChecked(); }));
    EXPECT_FALSE(actionOf(menu, QStringLiteral("Drums - Mixer"))->isChecked());

    // The last window by title cycles round to the first.
    actionOf(menu, QStringLiteral("Cycle Through Windows"))->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowActive(drums->windows().first()));
    // A minimized window chosen from the list comes back, active and checked.
    WorkspaceWindow* mixer = drums->windows(WorkspaceWindow::Mixer).first();
    mixer->showMinimized();
    QAction* mixerEntry = actionOf(menu, QStringLiteral("Drums - Mixer"));
    mixerEntry->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowActive(mixer));
    EXPECT_FALSE(mixer->isMinimized());
    EXPECT_TRUE(waitFor([&] { return mixerEntry->isChecked(); }));

    // "Zoom" toggles its own window between maximized and normal.
    ASSERT_TRUE(voicesEditor->isMaximized());
    actionOf(menu, QStringLiteral("Zoom"))->trigger();
    EXPECT_TRUE(waitFor([&] { return !voicesEditor->isMaximized(); }));
    actionOf(menu, QStringLiteral("Zoom"))->trigger();
    EXPECT_TRUE(waitFor([&] { return voicesEditor->isMaximized(); }));

    // A window that goes leaves the list.
    mixer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu->windowActions().size(), 2);
}

TEST_F(WorkspaceWindowTest, HelpNamesTheSupportAddressAndLogsAMissingQuestionsPage)
{
    // The shipped table is put back afterwards.
    struct Restore {
        ~Restore()
        {
            initAppStyleResource();
            QSettings shipped(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
            setAppStyleProperties(loadAppStyleProperties(shipped));
        }
    } restore;
    AppStyleTable table;
    table.insert(QStringLiteral("Email.SupportRecipient"), QStringLiteral("support@example.com"));
    setAppStyleProperties(table);
    WorkspaceWindow* window = openProject()->windows().first();
    QMenu* help = menuOf(window, QStringLiteral("Help"));
    EXPECT_EQ(texts(help->actions()),
        (QStringList { QStringLiteral("Getting Started Guide"), QStringLiteral("User Manual"), QStringLiteral("-"),
            QStringLiteral("Visit the Questions Page..."), QStringLiteral("Contact support@example.com..."),
            QStringLiteral("-"), QStringLiteral("About Zevo Sarnel") }));
    loadAppStyleTable();
    HelpMenu empty(window->menuBar());
    EXPECT_NE(actionOf(&empty, QStringLiteral("Contact ...")), nullptr);

    // The questions page is a setting of the per-user "Settings/support.ini".
    EXPECT_TRUE(HelpMenu::questionsUrl().isEmpty());
    QDir().mkpath(userData.path() + QStringLiteral("/Zevo Sarnel/Settings"));
    QFile ini(userData.path() + QStringLiteral("/Zevo Sarnel/Settings/support.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("QuestionsUrl=https://example.com/questions\n");
    ini.close();
    EXPECT_EQ(HelpMenu::questionsUrl(), QStringLiteral("https://example.com/questions"));
}

TEST_F(WorkspaceWindowTest, JumpToTallixAsksForTheAudioBinOnItsTab)
{
    WorkspaceWindowController* project = openProject();
    WorkspaceWindow* window = project->windows().first();
    // Built alone: this system has no such menu in its bar.
    TallixMenu menu(window->menuBar());
    QList<WorkspaceWindowEventRequest> requests;
    struct Recorder : QObject {
        QList<WorkspaceWindowEventRequest>* requests;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == workspaceWindowEventType())
                requests->append(static_cast<WorkspaceWindowEvent*>(event)->request());
            return false;
        }
    } recorder;
    recorder.requests = &requests;
    WorkspaceWindowContext::instance()->installEventFilter(&recorder);
    actionOf(&menu, QStringLiteral("Jump to Tallix"))->trigger();
    WorkspaceWindowContext::instance()->removeEventFilter(&recorder);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().id, int(WorkspaceWindowEventRequest::OpenWindow));
    EXPECT_EQ(requests.first().windowType, int(WorkspaceWindow::AudioBin));
    EXPECT_EQ(requests.first().value(QStringLiteral("switchToBrowserTab")).toString(), QStringLiteral("Tallix"));
    EXPECT_EQ(project->windows(WorkspaceWindow::AudioBin).size(), 1);
}

TEST_F(WorkspaceWindowTest, TheFileMenuListsItsItemsAndEveryProjectRequestIsBound)
{
    WorkspaceWindow* window = openProject()->windows().first();
    ASSERT_TRUE(activate(window));
    QMenu* file = menuOf(window, QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    // Opened by a click on its title: each mapped item shows the project command bound to it.
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000));
    QStringList listed = texts(file->actions());
    // The connection item names the game it would connect to; only its place is checked.
    const int connect = listed.indexOf(QStringLiteral("Package Project...")) + 2;
    ASSERT_LT(connect, listed.size());
    listed[connect] = QStringLiteral("(connect)");
    EXPECT_EQ(listed,
        (QStringList { QStringLiteral("New"), QStringLiteral("Open..."), QStringLiteral("Open Recent"), QStringLiteral("Close"),
            QStringLiteral("-"), QStringLiteral("Save"), QStringLiteral("Save As..."), QStringLiteral("Revert to Saved..."),
            QStringLiteral("-"), QStringLiteral("Import Audio Files..."), QStringLiteral("-"), QStringLiteral("Build..."),
            QStringLiteral("Build All Platforms..."), QStringLiteral("Export GUIDs..."), QStringLiteral("Validate Project..."),
            QStringLiteral("Package Project..."), QStringLiteral("-"), QStringLiteral("(connect)"), QStringLiteral("-"),
            QStringLiteral("Source Control"), QStringLiteral("-"), QStringLiteral("Exit") }));
    for (const QString& item : { QStringLiteral("Save"), QStringLiteral("Import Audio Files..."), QStringLiteral("Build..."),
             QStringLiteral("Export GUIDs..."), QStringLiteral("Validate Project..."), QStringLiteral("Package Project...") }) {
        QAction* action = actionOf(file, item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        EXPECT_TRUE(action->isEnabled()) << item.toStdString();
    }

    // "Package Project..." clicked on a project never saved: the tool asks for a save first.
    QString asked;
    ModalWatcher watcher([&](QWidget* modal) {
        asked = modal->windowTitle();
        clickMessageBoxButton(modal, QStringLiteral("OK"));
    });
    QAction* package = actionOf(file, QStringLiteral("Package Project..."));
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(package).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 5000));
    EXPECT_EQ(asked, QStringLiteral("Unsaved Project Changes"));
}
