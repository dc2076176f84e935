// Moving between the panes of a window by keyboard: F6 (and Tab, while the selection holds no more
// than one object to step through) gives the focus to each pane in turn, from the left and from the
// top, and round again; Shift+F6 (Shift+Tab) goes the other way; the window's active area (which
// decides where menu requests go) follows, the focused pane is framed, and a click ends the frame.
// On the bundled example, every pane each window lays out takes the focus by keys, Tab walks the
// fields of a pane of fields (the Properties pane's tags, user properties and notes), and the
// browser's tab bar, tree and search field are reached by arrows.
#include "WorkspaceTestSupport.h"

#include "ExampleProjectWriter.h"
#include "Browser/BrowserWidget.h"
#include "Browser/EditorPaneLayout.h"
#include "Editor/EventsView.h"
#include "Editor/ProfilerView.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Panels/PropertiesOverviewWidget.h"
#include "Panels/EventPropertiesEditor.h"
#include "Panels/PropertyEntryWidget.h"
#include "Workspace/PaneFocusNavigator.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>

#include <gtest/gtest.h>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
extern const char SCREENSHOT_FOLDER[];
}

TEST_F(WorkspaceWindowTest, F6AndTabMoveTheFocusThroughThePanesAndFrameTheFocusedOne)
{
    WorkspaceWindowController* project = openProject(QStringLiteral("Panes"));
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    const struct
    {
        const char* what;
        Qt::Key forward;
        Qt::Key backward;
        Qt::KeyboardModifiers backwardModifiers;
    } keys[] = {
        { "F6 and Shift+F6", Qt::Key_F6, Qt::Key_F6, Qt::ShiftModifier },
        { "Tab and Shift+Tab", Qt::Key_Tab, Qt::Key_Backtab, Qt::ShiftModifier },
    };
    for (const auto& key : keys)
    for (const int type : { int(WorkspaceWindow::EventEditor), int(WorkspaceWindow::Mixer) }) {
        SCOPED_TRACE(WorkspaceWindow::windowTypeName(type).toStdString() + ", " + key.what);
        ASSERT_EQ(project->windows(type).size(), 1);
        WorkspaceWindow* window = project->windows(type).first();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(activate(window));
        auto* navigator = window->findChild<PaneFocusNavigator*>();
        ASSERT_NE(navigator, nullptr);
        const QList<QWidget*> panes = navigator->panes();
        ASSERT_GE(panes.size(), 3) << "browser, editor and deck";
        EXPECT_FALSE(navigator->frame()->isVisible()) << "no frame before the keyboard moves between panes";

        // Each F6 reaches the next pane; the focus lands inside it, the window's area is the pane's,
        // and the frame lies on it.
        const auto areaOf = [](QWidget* pane) {
            const auto* area = pane->findChild<WorkspaceWindowArea*>(QString(), Qt::FindDirectChildrenOnly);
            return area ? area->area() : 0;
        };
        QList<QWidget*> forwards;
        for (int i = 0; i < panes.size() + 1; ++i) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from ? from : window, key.forward);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QWidget* pane = navigator->currentPane();
            ASSERT_NE(pane, nullptr) << "the focus left the panes";
            EXPECT_TRUE(pane == focus || pane->isAncestorOf(focus));
            EXPECT_EQ(window->activeArea(), areaOf(pane));
            EXPECT_TRUE(navigator->frame()->isVisible());
            EXPECT_EQ(navigator->frame()->geometry(), QRect(pane->mapTo(window, QPoint(0, 0)), pane->size()));
            forwards.append(pane);
        }
        // Every pane once, in their order on screen, and round to the first again.
        const QList<QWidget*> once = forwards.mid(0, panes.size());
        EXPECT_EQ(QSet<QWidget*>(once.begin(), once.end()).size(), panes.size());
        EXPECT_EQ(forwards.last(), forwards.first());
        for (int i = 1; i < once.size(); ++i) {
            EXPECT_EQ(panes.indexOf(once.at(i)), (panes.indexOf(once.at(i - 1)) + 1) % panes.size());
        }
        if (type == WorkspaceWindow::EventEditor && key.forward == Qt::Key_F6) {
            const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("pane_focus_frame.png"));
            EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        }

        // Shift+F6 walks the same panes backwards.
        for (int i = panes.size() - 1; i >= 0; --i) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from ? from : window, key.backward, key.backwardModifiers);
            EXPECT_EQ(navigator->currentPane(), forwards.at(i)) << i;
        }

        // A click: the mouse leads, the frame goes.
        QWidget* clicked = panes.first();
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(clicked->width() / 2, clicked->height() / 2));
        EXPECT_FALSE(navigator->frame()->isVisible());
    }
}

namespace {

// The bundled example with its plug-ins placed, opened in its windows, with an event shown in the
// event editor so that its Properties pane holds the event's fields.
class ExampleKeyboardTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
        QString error;
        ASSERT_TRUE(placeExamplePlugins(projectFolder, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        controller = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
        ASSERT_NE(controller->workspace(), nullptr);
        editor = controller->windows().first();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        editor->showNormal();
        editor->resize(1400, 900);
        ASSERT_TRUE(activate(editor));
    }

    // Presses the key where the focus is (the window without one), as a designer's keyboard does.
    static void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window ? focus : window, key, modifiers);
    }

    // The panes of the window as it lays them out: the widgets its view placed in its pane layout
    // that show and take the keyboard somewhere, or the view itself where it has one pane.
    static QList<QWidget*> laidOutPanes(WorkspaceWindow* window)
    {
        QWidget* view = window->centralWidget();
        auto* layout = view ? dynamic_cast<EditorPaneLayout*>(view->layout()) : nullptr;
        const QList<QWidget*> placed = layout ? layout->placedWidgets() : QList<QWidget*>{ view };
        QList<QWidget*> panes;
        for (QWidget* widget : placed) {
            if (!widget || !widget->isVisible() || widget->size().isEmpty())
                continue;
            QList<QWidget*> inside = widget->findChildren<QWidget*>();
            inside.prepend(widget);
            const bool takesKeys = std::any_of(inside.cbegin(), inside.cend(), [](const QWidget* each) {
                return each->isVisible() && each->isEnabled() && !each->focusProxy() && (each->focusPolicy() & Qt::TabFocus);
            });
            if (takesKeys)
                panes.append(widget);
        }
        return panes;
    }

    static QWidget* paneOfFocus(const QList<QWidget*>& panes)
    {
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* pane : panes) {
            if (focus && (pane == focus || pane->isAncestorOf(focus)))
                return pane;
        }
        return nullptr;
    }

    static bool isField(const QWidget* widget)
    {
        // A property entry (a tag, a user property's key or value) edits its text once focused.
        return qobject_cast<const PropertyEntryWidget*>(widget) || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
            || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
    }

    // The fields of the pane a designer types into, that Tab stops at.
    static QList<QWidget*> fieldsOf(QWidget* pane)
    {
        QList<QWidget*> fields;
        for (QWidget* each : pane->findChildren<QWidget*>()) {
            if (isField(each) && each->isVisible() && each->isEnabled() && (each->focusPolicy() & Qt::TabFocus))
                fields.append(each);
        }
        return fields;
    }

    // Clicks the Theme event's row in the editor's events browser.
    void clickTheme(EventsView** shown) const
    {
        auto* view = qobject_cast<EventsView*>(editor->centralWidget());
        ASSERT_NE(view, nullptr);
        QTreeView* tree = view->eventsTree()->treeView();
        QAbstractItemModel* model = tree->model();
        QModelIndexList theme;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            theme = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Theme"), 1, Qt::MatchRecursive | Qt::MatchExactly);
            return theme.size() == 1;
        }, 5000));
        tree->scrollTo(theme.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(theme.first()).center());
        *shown = view;
    }

    WorkspaceWindowController* controller = nullptr;
    WorkspaceWindow* editor = nullptr;
};

} // namespace

// Every pane of every window takes the focus by F6 (and by Tab, where Tab does not step the
// profiler's graph type), and Tab walks every field of every pane: the Properties pane's tags,
// user properties and notes are typed into without the mouse.
TEST_F(ExampleKeyboardTest, F6AndTabReachEveryPaneOfEveryWindowAndEveryFieldOfItsPanes)
{
    // An event in the editor, so that its Properties pane shows the event's fields.
    EventsView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(clickTheme(&view));
    Event* event = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        event = qobject_cast<Event*>(view->editorSelectionModel()->current());
        auto* overview = editor->findChild<PropertiesOverviewWidget*>();
        return overview && overview->propertiesEditor() && overview->propertiesEditor()->isVisible();
    }, 5000));

    int windowsChecked = 0;
    int propertyPanes = 0;
    for (int type = 1; type <= WorkspaceWindow::Console; type <<= 1) {
        if (type != WorkspaceWindow::EventEditor) {
            // The sandbox offers to build the banks it plays: not now.
            ModalWatcher noBuild([](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box && box->button(QMessageBox::No))
                    box->button(QMessageBox::No)->click();
                else if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            });
            send(controller, WorkspaceWindowEventRequest::ShowWindow, type);
        }
        WorkspaceWindow* window = controller->windows(type).value(0);
        if (!window)
            continue;
        ++windowsChecked;
        SCOPED_TRACE(WorkspaceWindow::windowTypeName(type).toStdString());
        window->resize(1400, 900);
        ASSERT_TRUE(activate(window));
        const QList<QWidget*> panes = laidOutPanes(window);
        ASSERT_FALSE(panes.isEmpty());
        const bool tabStepsGraphs = qobject_cast<ProfilerView*>(window->centralWidget()) != nullptr;
        // Pane by pane, each met first by F6 or by Tab from the one before: a pane of fields (F6 lands
        // on one) is a form, and Tab walks every field of it before the pane is left. In a pane of a
        // view (a tree, a track view) Tab steps the selection or goes on to the next pane.
        QSet<QWidget*> visited;
        for (int count = 0; count < 8 * panes.size() && visited.size() < panes.size(); ++count) {
            QWidget* pane = paneOfFocus(panes);
            if (!pane || visited.contains(pane)) {
                press(window, Qt::Key_F6);
                continue;
            }
            visited.insert(pane);
            SCOPED_TRACE(pane->metaObject()->className());
            const QList<QWidget*> fields = fieldsOf(pane);
            if (qobject_cast<PropertiesOverviewWidget*>(pane) && !fields.isEmpty()) {
                ++propertyPanes;
                EXPECT_TRUE(isField(QApplication::focusWidget())) << "the Properties pane is entered on its first field";
            }
            if (!isField(QApplication::focusWidget())) {
                press(window, Qt::Key_F6);
                continue;
            }
            QSet<QWidget*> typedInto;
            for (int tabs = 0; tabs < 4 * fields.size() + 2 && paneOfFocus(panes) == pane; ++tabs) {
                for (QWidget* field : fields) {
                    if (field == QApplication::focusWidget() || field->isAncestorOf(QApplication::focusWidget()))
                        typedInto.insert(field);
                }
                press(window, Qt::Key_Tab);
            }
            if (panes.size() > 1) {
                EXPECT_NE(paneOfFocus(panes), pane) << "Tab from the last field goes on to the next pane";
            }
            for (QWidget* field : fields)
                EXPECT_TRUE(typedInto.contains(field)) << field->metaObject()->className() << " of "
                    << field->parentWidget()->metaObject()->className() << " is never reached by Tab";
        }
        EXPECT_EQ(visited.size(), panes.size());
        for (const Qt::Key key : { Qt::Key_F6, Qt::Key_Tab }) {
            if (key == Qt::Key_Tab && tabStepsGraphs)
                continue;
            SCOPED_TRACE(key == Qt::Key_F6 ? "F6" : "Tab");
            // From a field, Tab goes through the pane's fields first: a bound that lets it.
            QSet<QWidget*> reached;
            for (int count = 0; count < 40 * panes.size() && reached.size() < panes.size(); ++count) {
                press(window, key);
                if (QWidget* pane = paneOfFocus(panes))
                    reached.insert(pane);
            }
            for (QWidget* pane : panes)
                EXPECT_TRUE(reached.contains(pane)) << pane->metaObject()->className() << " never takes the focus";
        }
    }
    EXPECT_GE(windowsChecked, 8);
    EXPECT_GE(propertyPanes, 1) << "the event editor's Properties pane with the event's fields";
}

// In the event editor's Properties pane Tab stops only where typing goes somewhere: at its fields.
// A section's fold button, clicked to fold and unfold the section, keeps no focus, and Tab and
// Shift+Tab from there meet neither it nor the pane's scroll area, which would hold the keyboard
// with nothing shown focused.
TEST_F(ExampleKeyboardTest, TabInThePropertiesPaneStopsOnlyAtItsFieldsAfterASectionIsFolded)
{
    EventsView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(clickTheme(&view));
    auto* overview = editor->findChild<PropertiesOverviewWidget*>();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview->propertiesEditor() && overview->propertiesEditor()->isVisible(); }, 5000));
    QList<QAbstractButton*> folds;
    for (QAbstractButton* button : overview->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isCheckable())
            folds.append(button);
    }
    ASSERT_FALSE(folds.isEmpty()) << "the sections' fold buttons";
    const QList<QWidget*> fields = fieldsOf(overview);
    ASSERT_FALSE(fields.isEmpty());
    const auto inField = [&fields](const QWidget* focus) {
        return std::any_of(fields.cbegin(), fields.cend(),
            [focus](QWidget* field) { return field == focus || field->isAncestorOf(focus); });
    };
    for (QAbstractButton* fold : folds) {
        for (const bool backwards : { false, true }) {
            SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
            // Folded and unfolded by two clicks, as a designer does.
            for (int click = 0; click < 2; ++click)
                QTest::mouseClick(fold, Qt::LeftButton, {}, fold->rect().center());
            ASSERT_TRUE(fold->isChecked());
            EXPECT_FALSE(fold->hasFocus()) << "the fold button holds the focus with nothing shown focused";
            for (int tabs = 0; tabs < 2 * fields.size() + 4; ++tabs) {
                press(editor, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
                QWidget* focus = QApplication::focusWidget();
                if (!focus || !overview->isAncestorOf(focus))
                    continue;
                EXPECT_TRUE(inField(focus)) << "Tab stops on a " << focus->metaObject()->className() << " in a "
                                            << focus->parentWidget()->metaObject()->className();
            }
        }
    }
}

// The browser and the Properties pane by keys alone: F6 enters the browser on its tree (not its tab
// bar), Down on the tab bar goes into the tree, Up from the tree's first row to the search field and
// Down back; an event found and opened so, its Properties pane takes a tag and a note.
TEST_F(ExampleKeyboardTest, TheBrowserAndThePropertiesPaneWorkByKeysAlone)
{
    auto* view = qobject_cast<EventsView*>(editor->centralWidget());
    ASSERT_NE(view, nullptr);
    BrowserWidget* browser = view->eventsTree();
    QTreeView* tree = browser->treeView();
    auto* navigator = editor->findChild<PaneFocusNavigator*>();
    ASSERT_NE(navigator, nullptr);
    const auto focusIn = [](const QWidget* widget) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == widget || widget->isAncestorOf(focus));
    };
    // Whatever the window's first focus fell on (its browser's tab bar), F6 comes round to the tree.
    press(editor, Qt::Key_F6);
    for (int count = 0; count < 8 && !focusIn(view->tabWidget()); ++count)
        press(editor, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), tree) << "F6 enters the browser on its tree";

    // A click on the Events tab focuses the tab bar; Down goes into the tree.
    auto* bar = view->tabWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_EQ(QApplication::focusWidget(), bar);
    press(editor, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), tree) << "Down on the tab bar goes into the tree";
    // Away and back by F6: the tree again, not the tab bar the click left behind.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    press(editor, Qt::Key_F6);
    for (int count = 0; count < 8 && !focusIn(view->tabWidget()); ++count)
        press(editor, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), tree);

    // Up from the first row: the search field; typing filters; Down: the tree.
    press(editor, Qt::Key_Home);
    press(editor, Qt::Key_Up);
    ASSERT_EQ(QApplication::focusWidget(), browser->searchBox()->lineEdit()) << "Up from the first row reaches the search field";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Theme"));
    EXPECT_EQ(browser->searchBox()->lineEdit()->text(), QStringLiteral("Theme"));
    press(editor, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), tree) << "Down from the search field reaches the tree";
    // The filtered tree: the event's folder, then the event as the last row.
    Event* event = nullptr;
    press(editor, Qt::Key_Home);
    press(editor, Qt::Key_Right);
    press(editor, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        event = qobject_cast<Event*>(view->browserSelectionModel()->current());
        return event && event->name() == QStringLiteral("Theme");
    }, 5000)) << "Theme opened by the keyboard";

    // Into the Properties pane by F6: its first field, the tag entry.
    auto* overview = editor->findChild<PropertiesOverviewWidget*>();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview->propertiesEditor() && overview->propertiesEditor()->isVisible(); }, 5000));
    for (int count = 0; count < 8 && !focusIn(overview); ++count)
        press(editor, Qt::Key_F6);
    ASSERT_TRUE(focusIn(overview)) << "F6 reaches the Properties pane";
    const QStringList tagsBefore = [&] {
        QStringList names;
        for (ManagedObject* tag : event->tags())
            names.append(tag->propertyValue<QString>("name"));
        return names;
    }();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typedtag"));
    press(editor, Qt::Key_Return);
    QStringList tagsAfter;
    for (ManagedObject* tag : event->tags())
        tagsAfter.append(tag->propertyValue<QString>("name"));
    EXPECT_TRUE(tagsAfter.contains(QStringLiteral("typedtag"))) << tagsAfter.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(tagsAfter.size(), tagsBefore.size() + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QList<PropertyEntryWidget*> entries = overview->findChildren<PropertyEntryWidget*>();
        return std::any_of(entries.cbegin(), entries.cend(), [](const PropertyEntryWidget* entry) {
            return entry->text() == QStringLiteral("typedtag") && entry->isVisible() && entry->width() > 20;
        });
    }, 5000)) << "the pane shows the tag";

    // Tab on to the notes; the note typed there is the event's once Tab leaves it.
    QTextEdit* notes = nullptr;
    for (int count = 0; count < 12 && !notes; ++count) {
        notes = qobject_cast<QTextEdit*>(QApplication::focusWidget());
        if (!notes)
            press(editor, Qt::Key_Tab);
    }
    ASSERT_NE(notes, nullptr) << "Tab reaches the notes";
    ASSERT_TRUE(overview->isAncestorOf(notes));
    QTest::keyClicks(notes, QStringLiteral("typed by keys"));
    const QString shot = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("properties_pane_by_keys.png"));
    EXPECT_TRUE(editor->grab().save(shot)) << shot.toStdString();
    press(editor, Qt::Key_Tab);
    EXPECT_FALSE(notes->hasFocus());
    EXPECT_EQ(event->note(), QStringLiteral("typed by keys"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->isWindowModified(); }, 5000)) << "the project is marked modified";
}
