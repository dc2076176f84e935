// The editor view base: the window requests it answers (browser tab, selection, filter), its
// bulk-edit switch following the editor setting, and the enumeration lookup.
#include "ToolSettingsTestSupport.h"

#include "Browser/BrowserWidget.h"
#include "BulkEditModel.h"
#include "Editor/AudioTableView.h"
#include "Editor/EventBrowserView.h"
#include "Editor/EventsView.h"
#include "Editor/MixerView.h"
#include "Editor/ProfilerView.h"
#include "Editor/RoutingBrowserView.h"
#include "Editor/SandboxView.h"
#include "EditorView.h"
#include "ManagedObjectSelectionModel.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace {

// An enumeration with mixed-case keys.
class Shapes
{
    // Q_GADGET gives this plain class a staticMetaObject, which the lookup test hands to the view.
    // Because the class is declared in a source file, the moc output has to be included at the end
    // of that file.
    Q_GADGET
public:
    enum Shape
    {
        // The values 3 and 7 differ from the keys' positions 0 and 1, so a lookup that returned a
        // key's index instead of its value would fail the test.
        Linear = 3,
        Exponential = 7,
    };
    Q_ENUM(Shape)
};

class EditorViewTest : public ToolSettingsTest
{
protected:
    // Fills in the arguments alone; the other fields of the request keep their defaults.
    static WorkspaceWindowEventRequest request(const QVariantMap& arguments)
    {
        WorkspaceWindowEventRequest made;
        made.arguments = arguments;
        return made;
    }
};

TEST_F(EditorViewTest, AnUnknownTabLeavesTheCurrentTabButTheFilterStillApplies)
{
    EditorView view(nullptr);
    BrowserWidget* events = view.addTab(QStringLiteral("Events"));
    BrowserWidget* banks = view.addTab(QStringLiteral("Banks"));
    // Banks is made current because it is not the first tab: a wrong fall back to index 0 would
    // then show up as a change.
    view.tabWidget()->setCurrentIndex(1);

    // There is no "Buses" tab, yet the request counts as handled. The switch is skipped and the
    // filter goes to the browser that is current, which is Banks.
    EXPECT_TRUE(view.handleRequest(request({ { QStringLiteral("switchToBrowserTab"), QStringLiteral("Buses") },
        { QStringLiteral("filterText"), QStringLiteral("footsteps") } })));
    EXPECT_EQ(view.tabWidget()->currentIndex(), 1);
    EXPECT_EQ(banks->searchBox()->text(), QStringLiteral("footsteps"));
    EXPECT_TRUE(events->searchBox()->text().isEmpty());

    // A known tab is switched to before the filter, which then goes to that browser.
    view.handleRequest(request({ { QStringLiteral("switchToBrowserTab"), QStringLiteral("Events") },
        { QStringLiteral("filterText"), QStringLiteral("ambience") } }));
    EXPECT_EQ(view.tabWidget()->currentIndex(), 0);
    EXPECT_EQ(events->searchBox()->text(), QStringLiteral("ambience"));
    // Filtering Events leaves the text that the first request put into Banks, so each browser
    // keeps its own filter.
    EXPECT_EQ(banks->searchBox()->text(), QStringLiteral("footsteps"));
}

TEST_F(EditorViewTest, AFilterForATabThatIsNoBrowserIsIgnored)
{
    EditorView view(nullptr);
    BrowserWidget* events = view.addTab(QStringLiteral("Events"));
    // This tab is added to the tab widget directly, so its page is a plain QWidget without a
    // search box. The tab widget takes ownership of the page.
    view.tabWidget()->addTab(new QWidget, QStringLiteral("Notes"));
    view.tabWidget()->setCurrentIndex(1);
    // The request is still reported as handled, although the current page has nothing to filter.
    // The text must not go to another browser instead.
    EXPECT_TRUE(view.handleRequest(request({ { QStringLiteral("filterText"), QStringLiteral("x") } })));
    EXPECT_TRUE(events->searchBox()->text().isEmpty());
}

TEST_F(EditorViewTest, TheRequestThatCreatedTheWindowIsHandledLikeALaterOne)
{
    EditorView view(nullptr);
    view.addTab(QStringLiteral("Events"));
    view.addTab(QStringLiteral("Assets"));
    // A tab widget starts on its first tab, so index 1 can come only from the request. The test
    // calls the creation path here, not handleRequest().
    view.initializeFromRequest(request({ { QStringLiteral("switchToBrowserTab"), QStringLiteral("Assets") } }));
    EXPECT_EQ(view.tabWidget()->currentIndex(), 1);
}

TEST_F(EditorViewTest, ABrowserSelectionIsCopiedIntoTheBrowserSelectionModel)
{
    EditorView view(nullptr);
    ManagedObjectSelectionModel source;
    // With its flags cleared, the source has no rule of its own about the current object, so the
    // result below reflects what the view copies.
    source.setFlags(0);
    source.setCurrentAndSelection(editor);
    // The variant carries just a pointer to the source model, which therefore has to stay alive
    // while the request is handled.
    view.handleRequest(request(
        { { QStringLiteral("setBrowserCurrentAndSelection"), QVariant::fromValue(&source) } }));
    EXPECT_EQ(view.browserSelectionModel()->selection(), QList<ManagedObject*>{ editor });
    EXPECT_EQ(view.browserSelectionModel()->current(), editor);
    // The view keeps two selection models, and a browser selection must not leak into the
    // editor's.
    EXPECT_TRUE(view.editorSelectionModel()->selection().isEmpty());
}

TEST_F(EditorViewTest, TheBrowserCurrentObjectCountsOnlyWhileSelected)
{
    EditorView view(nullptr);
    // The flag matters for the order of calls: an object has to be in the browser selection before
    // it can count as current there.
    EXPECT_TRUE(view.browserSelectionModel()->flags() & ManagedObjectSelectionModel::CurrentMustBeSelected);
    EXPECT_FALSE(view.editorSelectionModel()->flags() & ManagedObjectSelectionModel::CurrentMustBeSelected);
}

TEST_F(EditorViewTest, TurningBulkEditingOffDisablesEveryOpenEditorView)
{
    // Switched on explicitly first, so that the later change to off is a real change and the
    // checks for false cannot pass by default.
    editor->setBulkEditEnabled(true);
    // Two views are open at once to show that the setting reaches each of them and not just the
    // latest.
    EditorView first(nullptr);
    EditorView second(nullptr);
    EXPECT_TRUE(first.bulkEditModel()->isEnabled());
    editor->setBulkEditEnabled(false);
    EXPECT_FALSE(first.bulkEditModel()->isEnabled());
    EXPECT_FALSE(second.bulkEditModel()->isEnabled());
    // A view opened while it is off starts off.
    EditorView third(nullptr);
    EXPECT_FALSE(third.bulkEditModel()->isEnabled());
}

TEST_F(EditorViewTest, TheBrowserTabsAreABrowserAreaWithStrongFocus)
{
    EditorView view(nullptr);
    EXPECT_EQ(view.tabWidget()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(view.tabWidget()->parentWidget(), &view);
    // The empty name matches any object name, and the search stops at direct children, so an area
    // nested deeper inside a browser page would not satisfy it.
    auto* area = view.tabWidget()->findChild<WorkspaceWindowArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(area, nullptr) << "requests from the browser tabs reach the browsers";
    EXPECT_EQ(area->area(), WorkspaceWindowArea::BrowserArea);
}

TEST_F(EditorViewTest, EachWindowViewHasItsBrowserTabsAndItsEditorArea)
{
    // One row per window view: a label for failure messages, a factory, the expected tab titles in
    // order, and whether an editor area is expected. Using factories means that a view is built
    // only when its row is reached.
    const struct
    {
        const char* name;
        std::function<EditorView*()> make;
        QStringList tabs;
        bool editor;
    } cases[] = {
        { "events", [] { return new EventsView(nullptr); },
            { QStringLiteral("Events"), QStringLiteral("Banks"), QStringLiteral("Assets") }, true },
        { "event browser", [] { return new EventBrowserView(nullptr); }, { QStringLiteral("Events"), QStringLiteral("Tags") },
            false },
        { "mixer", [] { return new MixerView(nullptr); }, { QStringLiteral("Routing"), QStringLiteral("Snapshots") }, true },
        { "routing", [] { return new RoutingBrowserView(nullptr); }, { QStringLiteral("Routing"), QStringLiteral("VCAs") },
            false },
        { "profiler", [] { return new ProfilerView(nullptr); }, { QStringLiteral("Sessions") }, true },
        { "sandbox", [] { return new SandboxView(nullptr); }, { QStringLiteral("Events"), QStringLiteral("Snapshots") },
            true },
        { "audio table", [] { return new AudioTableView(nullptr); }, {}, false },
    };
    for (const auto& c : cases) {
        // The view belongs to this pass of the loop and is destroyed before the next one is made.
        std::unique_ptr<EditorView> view(c.make());
        QStringList tabs;
        for (int i = 0; i < view->tabWidget()->count(); ++i)
            tabs.append(view->tabWidget()->tabText(i));
        EXPECT_EQ(tabs, c.tabs) << c.name;
        bool editorArea = false;
        // findChildren() searches all depths by default, so the editor area may sit anywhere below
        // the view. One match is enough to set the flag.
        for (auto* area : view->findChildren<WorkspaceWindowArea*>())
            editorArea = editorArea || area->area() == WorkspaceWindowArea::EditorArea;
        EXPECT_EQ(editorArea, c.editor) << c.name;
    }
}

TEST_F(EditorViewTest, TheEnumerationLookupLowersTheKeysButNotTheText)
{
    const QMetaObject& meta = Shapes::staticMetaObject;
    // The keys are lowered for the comparison but the text is taken as it is: "linear" equals the
    // lowered "Linear" and gives 3, while "Linear" equals no lowered key and gives the default,
    // -1.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        { "linear", Shapes::Linear },
        { "exponential", Shapes::Exponential },
        { "Linear", -1 },
        { "", -1 },
        { "cubic", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorView::enumValueFromText(meta, "Shape", QString::fromLatin1(c.text), -1), c.expected)
            << c.text;
    // An unknown enumeration also yields the caller's default. Passing 5 instead of -1 tells that
    // default from a fixed failure value.
    EXPECT_EQ(EditorView::enumValueFromText(meta, "NoSuchEnum", QStringLiteral("linear"), 5), 5);
}

} // namespace

#include "EditorViewTest.moc"
