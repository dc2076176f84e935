// The bundled example opened from disk as the tool opens it, its events' files read only when an
// event is first selected: every row of the events browser selected in turn by keyboard, as a
// designer reads them, down to the last event, whose file loads as it is selected. The editor,
// its transport and its deck follow that event, the log says so, and Space auditions it.
#include "WorkspaceTestSupport.h"

#include "Browser/BrowserWidget.h"
#include "Browser/FilteringTreeView.h"
#include "Controls/ControlContext.h"
#include "Deck/DeckStackWidget.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "Editor/EventsView.h"
#include "../framework/LogWatch.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Event.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Transport/TransportBar.h"
#include "Framework/SimpleButton.h"

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
}

namespace {

// Verbose logging for a scope; the previous setting comes back at its end.
class VerboseLogging
{
public:
    VerboseLogging()
        : mWas(LoggingHistory::instance()->isVerboseLoggingEnabled())
    {
        LoggingHistory::instance()->setVerboseLoggingEnabled(true);
    }
    ~VerboseLogging() { LoggingHistory::instance()->setVerboseLoggingEnabled(mWas); }
    VerboseLogging(const VerboseLogging&) = delete;
    VerboseLogging& operator=(const VerboseLogging&) = delete;

private:
    bool mWas;
};

class LazyEventSelectionTest : public WorkspaceWindowTest
{
protected:
    static int notLoadedEvents(ManagedObjectDataSet* dataSet)
    {
        Entity* entity = dataSet->model()->entity(QStringLiteral("Event"));
        int count = 0;
        if (!entity)
            return count;
        for (ManagedObject* object : entity->instances(true))
            count += object->state() == ManagedObject::NotLoaded ? 1 : 0;
        return count;
    }

    // The texts of the "Event activated" lines the watch saw.
    static QStringList activations(const LogWatch& log)
    {
        QStringList lines;
        for (const QString& text : log.texts()) {
            if (text.startsWith(QStringLiteral("Event activated: ")))
                lines.append(text);
        }
        return lines;
    }
};

TEST_F(LazyEventSelectionTest, TheLastEventSelectedByKeyboardLoadsAndOpensWithItsContext)
{
    const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    WorkspaceWindowController* example
        = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
    ASSERT_NE(example->workspace(), nullptr);
    WorkspaceWindow* window = example->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->resize(1600, 900);
    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    view->tabWidget()->setCurrentWidget(view->eventsTree());
    FilteringTreeView* tree = view->eventsTree()->treeView();
    ManagedObjectSelectionModel* selection = view->browserSelectionModel();
    EditorWidget* editor = view->editorWidget();
    // Opened as the tool opens a project: the events' own files are not read yet.
    ASSERT_GT(notLoadedEvents(example->dataSet()), 0);

    // The tool started with -verbose-logging, as the walk through the shipped tool starts it.
    const VerboseLogging verbose;
    const LogWatch log;

    // The first row by the mouse, then Home; Right opens a folder, Down goes to the next row.
    QTRY_VERIFY(tree->model()->rowCount() > 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
    QTRY_VERIFY(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_Home);
    Event* last = nullptr;
    bool lastLoadedAsSelected = false;
    for (int steps = 0; steps < 200; ++steps) {
        const QModelIndex before = tree->currentIndex();
        const int unread = notLoadedEvents(example->dataSet());
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::keyClick(tree, Qt::Key_Down);
        if (tree->currentIndex() == before && !tree->isExpanded(before))
            break; // the last row
        // Each event row opens in the editor before the next one is read.
        if (auto* event = qobject_cast<Event*>(selection->current())) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor->currentEvent() == event; }, 5000))
                << event->name().toStdString() << " did not open in the editor";
            last = event;
            lastLoadedAsSelected = notLoadedEvents(example->dataSet()) < unread;
        }
    }
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->name(), QStringLiteral("Engine"));
    // Its file was read as it was selected.
    EXPECT_TRUE(lastLoadedAsSelected);

    EditorContext* context = editor->currentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->event(), last);
    EXPECT_EQ(static_cast<ControlContext*>(editor->transportBar())->event(), last);
    EXPECT_EQ(static_cast<ControlContext*>(view->deckStack())->event(), last);
    const QStringList opened = activations(log);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last(), QStringLiteral("Event activated: event:/Vehicles/Engine")) << opened.join(", ").toStdString();

    // Space auditions the shown event; the transport follows it, and Space again stops it.
    ASSERT_NE(last->runtimeEvent(), nullptr);
    QTest::keyPress(tree, Qt::Key_Space);
    QTest::keyRelease(tree, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return last->runtimeEvent()->isPlaying(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->transportBar()->playButton()->isChecked(); }, 5000));
    QTest::keyPress(tree, Qt::Key_Space);
    QTest::keyRelease(tree, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->transportBar()->playButton()->isChecked(); }, 5000));
}

} // namespace
