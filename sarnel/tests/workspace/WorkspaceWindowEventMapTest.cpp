// Routing of requests to the commands views bound: the target window, the focused area, the
// order of bindings, replacement and release of bindings with their senders.
#include "WorkspaceTestSupport.h"

#include "Command.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEventMap.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// Counts its runs; can be told it cannot run.
class CountingCommand : public Command
{
public:
    explicit CountingCommand(QString name = QStringLiteral("Count"))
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

// A window with a browser, an editor and a deck region, each a line edit that takes the focus.
class RegionWindow
{
public:
    RegionWindow()
        : window(WorkspaceWindow::EventEditor, nullptr)
    {
        auto* central = new QWidget;
        auto* layout = new QHBoxLayout(central);
        // Outside every region, it takes the focus when the window is activated.
        outside = new QLineEdit(central);
        layout->addWidget(outside);
        for (QLineEdit** region : { &browser, &editor, &deck }) {
            *region = new QLineEdit(central);
            layout->addWidget(*region);
        }
        new WorkspaceWindowArea(WorkspaceWindowArea::BrowserArea, browser);
        new WorkspaceWindowArea(WorkspaceWindowArea::EditorArea, editor);
        new WorkspaceWindowArea(WorkspaceWindowArea::DeckArea, deck);
        window.setCentralWidget(central);
        window.show();
    }

    void focus(QWidget* region)
    {
        region->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    // Sends the request to this window; the command that answered, if any, has run.
    void send(int request) { sendWorkspaceWindowEvent(&eventFor(request)); }
    WorkspaceWindowEvent& eventFor(int request)
    {
        event = std::make_unique<WorkspaceWindowEvent>(
            WorkspaceWindowEventScope(&window, nullptr), WorkspaceWindowEventRequest(request));
        return *event;
    }

    WorkspaceWindow window;
    QLineEdit* outside = nullptr;
    QLineEdit* browser = nullptr;
    QLineEdit* editor = nullptr;
    QLineEdit* deck = nullptr;
    std::unique_ptr<WorkspaceWindowEvent> event;
};

using R = WorkspaceWindowEventRequest;
using A = WorkspaceWindowArea;

} // namespace

TEST_F(WorkspaceWindowTest, TheCommandOfTheFocusedAreaAnswers)
{
    RegionWindow shown;
    ASSERT_TRUE(activate(&shown.window));
    auto* browserCopy = new CountingCommand;
    auto* editorCopy = new CountingCommand;
    WorkspaceWindowEventMap::addMapping(shown.browser, R(R::Copy), A::BrowserArea, browserCopy);
    WorkspaceWindowEventMap::addMapping(shown.editor, R(R::Copy), A::EditorArea, editorCopy);
    // Before any region had the focus, neither answers.
    EXPECT_EQ(shown.window.activeArea(), int(A::AnyArea));
    shown.send(R::Copy);
    EXPECT_EQ(browserCopy->runs + editorCopy->runs, 0);

    shown.focus(shown.browser);
    EXPECT_EQ(shown.window.activeArea(), int(A::BrowserArea));
    shown.send(R::Copy);
    EXPECT_EQ(browserCopy->runs, 1);
    shown.focus(shown.editor);
    shown.send(R::Copy);
    EXPECT_EQ(editorCopy->runs, 1);
    EXPECT_TRUE(isWidgetInActiveWindowArea(shown.editor, A::EditorArea));
    EXPECT_FALSE(isWidgetInActiveWindowArea(shown.editor, A::BrowserArea));
    EXPECT_TRUE(isWidgetInActiveWindowArea(shown.deck, A::AnyArea));

    // A region's command that cannot run lets the next binding answer.
    auto* anyCopy = new CountingCommand;
    WorkspaceWindowEventMap::addMapping(shown.deck, R(R::Copy), A::AnyArea, anyCopy);
    editorCopy->runnable = false;
    shown.send(R::Copy);
    EXPECT_EQ(editorCopy->runs, 1);
    EXPECT_EQ(anyCopy->runs, 1);
}

TEST_F(WorkspaceWindowTest, BindingsAreTriedByAreaWithTheOlderFirstAmongEqualAreas)
{
    RegionWindow shown;
    ASSERT_TRUE(activate(&shown.window));
    shown.focus(shown.browser);
    auto* browserPaste = new CountingCommand(QStringLiteral("browser"));
    auto* trackPaste = new CountingCommand(QStringLiteral("track"));
    auto* anyPaste = new CountingCommand(QStringLiteral("any"));
    auto* olderAny = new CountingCommand(QStringLiteral("older any"));
    WorkspaceWindowEventMap::addMapping(shown.browser, R(R::Paste), A::AnyArea | A::BrowserArea, browserPaste);
    WorkspaceWindowEventMap::addMapping(shown.editor, R(R::Paste), A::AnyArea | A::EditorArea, trackPaste);
    WorkspaceWindowEventMap* map = WorkspaceWindowEventMap::instance();
    QStringList order;
    for (Command* command : map->matchingCommands(&shown.eventFor(R::Paste)))
        order.append(command->text());
    EXPECT_EQ(order, (QStringList { QStringLiteral("track"), QStringLiteral("browser") }));
    WorkspaceWindowEventMap::addMapping(shown.deck, R(R::Paste), A::AnyArea, olderAny);
    WorkspaceWindowEventMap::addMapping(shown.editor, R(R::Paste), A::AnyArea, anyPaste);
    order.clear();
    for (Command* command : map->matchingCommands(&shown.eventFor(R::Paste)))
        order.append(command->text());
    EXPECT_EQ(order, (QStringList { QStringLiteral("older any"), QStringLiteral("any"), QStringLiteral("track"),
                         QStringLiteral("browser") }));
    shown.send(R::Paste);
    EXPECT_EQ(olderAny->runs, 1);
}

TEST_F(WorkspaceWindowTest, ABindingForTheSameRequestAreaAndSenderReplacesTheOld)
{
    RegionWindow shown;
    QPointer<CountingCommand> first = new CountingCommand;
    auto* second = new CountingCommand;
    WorkspaceWindowEventMap::addMapping(shown.editor, R(R::Delete), A::AnyArea, first);
    WorkspaceWindowEventMap::addMapping(shown.editor, R(R::Delete), A::AnyArea, second);
    EXPECT_EQ(WorkspaceWindowEventMap::instance()->mappingCount(shown.editor), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    shown.send(R::Delete);
    EXPECT_EQ(second->runs, 1);

    // Many rebindings later (the map compacts what they replaced) the newest still answers,
    // once, and the deck's own binding is untouched.
    auto* deckDelete = new CountingCommand;
    WorkspaceWindowEventMap::addMapping(shown.deck, R(R::Delete), A::DeckArea, deckDelete);
    CountingCommand* latest = second;
    for (int i = 0; i < 300; ++i) {
        latest = new CountingCommand;
        WorkspaceWindowEventMap::addMapping(shown.editor, R(R::Delete), A::AnyArea, latest);
    }
    second = latest;
    EXPECT_EQ(WorkspaceWindowEventMap::instance()->mappingCount(shown.editor), 1);
    EXPECT_EQ(WorkspaceWindowEventMap::instance()->mappingCount(shown.deck), 1);
    shown.send(R::Delete);
    EXPECT_EQ(latest->runs, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A view that goes takes its bindings and their commands with it.
    QPointer<CountingCommand> watched = second;
    QWidget* editor = shown.editor;
    delete shown.editor;
    EXPECT_EQ(WorkspaceWindowEventMap::instance()->mappingCount(editor), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    shown.send(R::Delete);
}

TEST_F(WorkspaceWindowTest, ARequestActsInItsOwnWindowOrTheProjectsMostRecentOne)
{
    WorkspaceWindowController* project = openProject();
    WorkspaceWindow* editor = project->windows().first();
    send(project, WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::EventEditor);
    WorkspaceWindow* second = project->windows().last();
    auto* inFirst = new CountingCommand;
    auto* inSecond = new CountingCommand;
    WorkspaceWindowEventMap::addMapping(editor, R(R::Split), A::AnyArea, inFirst);
    WorkspaceWindowEventMap::addMapping(second, R(R::Split), A::AnyArea, inSecond);
    ASSERT_TRUE(activate(second));
    ASSERT_TRUE(activate(editor));
    // Only the project named: its most recently activated window.
    send(project, R::Split, 0);
    EXPECT_EQ(inFirst->runs, 1);
    // A menu of the inactive window acts in that window.
    QMenu* edit = menuOf(second, QStringLiteral("Edit"));
    QAction* split = actionOf(edit, QStringLiteral("Split"));
    ASSERT_NE(split, nullptr);
    split->trigger();
    EXPECT_EQ(inSecond->runs, 1);
    EXPECT_EQ(inFirst->runs, 1);
    // Neither a window nor an object: nothing to act in.
    sendWorkspaceWindowEvent(WorkspaceWindowEventScope(), R::Split, 0, {});
    EXPECT_EQ(inFirst->runs + inSecond->runs, 2);
}
