// The event editor window's view on a generated project in a main window: the editor tab that
// follows the browsers, its name and bulk-edit border, the overview strip and the deck that
// follow the editor context, nested events and their crumbs, the transport keys, and a
// screenshot of the window with an event shown.
#include "WindowedStartUp.h"
#include "Runtime/RuntimeEventTestSupport.h"

#include "AppStyleProperties.h"
#include "Browser/BrowserWidget.h"
#include "Browser/EventsBrowserController.h"
#include "BulkEditModel.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Editor/BirdsEyeGraphicsView.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Editor/EditorWidget.h"
#include "Editor/EventsView.h"
#include "ManagedObjectSelectionModel.h"
#include "Mixer/MixerBreadcrumbsWidget.h"
#include "Model/Folder.h"

#include <QMainWindow>
#include <cmath>
#include <QSettings>
#include <QTest>
#include <QTreeView>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// The base fixture supplies the project, the event and its runtime twin; this class adds two more
// events and a real window around the view. The view belongs to the window, so the plain pointer
// is valid only between SetUp() and TearDown().
class EventsViewTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        // The resource has to be registered before QSettings can read its path, and the table has
        // to be set before the widgets that take their colours from it are built.
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
        RuntimeEventTest::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function only. Without this check
        // the set-up would carry on with a fixture that is half built.
        ASSERT_FALSE(HasFatalFailure());
        edit([&] { event->setName(QStringLiteral("Footsteps")); });
        other = newEvent(true);
        nested = newEvent(true);
        // The three events get different names because the tests find their rows by name.
        edit([&] {
            other->setName(QStringLiteral("Wind"));
            nested->setName(QStringLiteral("Gravel"));
        });
        window = std::make_unique<QMainWindow>();
        view = new EventsView(project->dataSet);
        // The fixture's data set is no project data set, so the events pane gets its root here.
        for (auto* controller : view->findChildren<EventsBrowserController*>())
            controller->setRootFolder(qobject_cast<Folder*>(workspace->masterEventFolder()));
        // The window takes ownership of the view here, so destroying the window also destroys the
        // view.
        window->setCentralWidget(view);
        window->resize(1100, 700);
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window, and the transport tests rely on the editor tab
        // having it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // The view works on the base fixture's data, so it has to go before the base is torn down.
        window.reset();
        RuntimeEventTest::TearDown();
        // Puts back the empty style table so that the shipped colours do not carry over into later
        // tests.
        loadAppStyleTable();
    }

    // Clicks the row of the events tree that shows the name.
    void clickEventRow(const QString& name)
    {
        // The tree's page has to be the current tab, or the click would go to a tree that is not
        // showing.
        view->tabWidget()->setCurrentWidget(view->eventsTree());
        QTreeView* tree = view->eventsTree()->treeView();
        QAbstractItemModel* model = tree->model();
        QModelIndexList found;
        // The search is repeated until the row exists, as the model may not be filled yet. It
        // starts at the first row, goes down into folders, compares the whole name, and stops at
        // the first hit, so one is the largest count it can return.
        QTRY_VERIFY((found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly))
                        .size()
            == 1);
        // A row outside the viewport has a rectangle outside it too, so without scrolling first
        // the click could miss the tree.
        tree->scrollTo(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    }

    EditorWidget* stack() const { return view->editorWidget(); }
    QString tabText() const { return view->editorTabWidget()->tabText(0); }

    Event* other = nullptr;
    Event* nested = nullptr;
    std::unique_ptr<QMainWindow> window;
    EventsView* view = nullptr;
};

TEST_F(EventsViewTest, SelectingAnEventRootsTheStackNamesTheTabAndMovesTheOverviewAndDeck)
{
    // Before anything is selected the tab carries its fallback title, the same one that an empty
    // name or a folder gives later.
    EXPECT_EQ(tabText(), QStringLiteral("Editor"));
    EXPECT_EQ(view->birdsEyeWidget()->height(), 40);
    EXPECT_EQ(view->deckTab()->width(), 208);

    clickEventRow(QStringLiteral("Footsteps"));
    ASSERT_EQ(view->browserSelectionModel()->current(), event);
    EditorContext* context = stack()->currentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->event(), event);
    EXPECT_EQ(stack()->breadcrumbs()->objects(), (QList<ManagedObject*> { event }));
    EXPECT_EQ(tabText(), QStringLiteral("Footsteps"));
    // The overview and the deck must hold the very context that the stack made, not another one
    // for the same event.
    EXPECT_EQ(view->birdsEyeWidget()->editorContext(), context);
    EXPECT_EQ(view->deckStack()->editorContext(), context);

    // The selection stays as it is here, so the new tab title can come only from the change of the
    // name.
    edit([&] { event->setName(QStringLiteral("Steps")); });
    EXPECT_EQ(tabText(), QStringLiteral("Steps")) << "renaming the event renames the tab";
    edit([&] { event->setName(QString()); });
    EXPECT_EQ(tabText(), QStringLiteral("Editor")) << "an empty name";

    clickEventRow(QStringLiteral("Wind"));
    EXPECT_EQ(stack()->currentEvent(), other);
    EXPECT_EQ(view->birdsEyeWidget()->editorContext(), stack()->currentContext());
    EXPECT_EQ(tabText(), QStringLiteral("Wind"));

    // A folder roots the stack too, without a context, and the tab says "Editor".
    auto* folder = qobject_cast<Folder*>(workspace->masterEventFolder());
    ASSERT_NE(folder, nullptr);
    view->browserSelectionModel()->setCurrentAndSelection(folder);
    EXPECT_EQ(tabText(), QStringLiteral("Editor"));
    EXPECT_EQ(stack()->currentContext(), nullptr);
    EXPECT_EQ(view->birdsEyeWidget()->editorContext(), nullptr);
}

TEST_F(EventsViewTest, ANestedEventIsPushedAndPoppedByClickingTheOuterCrumb)
{
    clickEventRow(QStringLiteral("Footsteps"));
    // The nested event is pushed straight onto the stack, above the event chosen in the browser.
    // The crumbs then read Footsteps, Gravel, with the outer one first.
    stack()->pushObject(nested);
    EXPECT_EQ(stack()->currentEvent(), nested);
    EXPECT_EQ(view->deckStack()->editorContext(), stack()->currentContext());
    const QList<CrumbWidget*> crumbs = stack()->breadcrumbs()->crumbs();
    ASSERT_EQ(crumbs.size(), 2);
    EXPECT_TRUE(stack()->breadcrumbs()->isVisible());
    EXPECT_EQ(crumbs.last()->text(), QStringLiteral("Gravel"));

    // The click lands 6 pixels from the crumb's left edge at half its height, and it pops whatever
    // lies above that crumb.
    QTest::mouseClick(crumbs.first(), Qt::LeftButton, {}, QPoint(6, crumbs.first()->height() / 2));
    EXPECT_EQ(stack()->currentEvent(), event);
    // The crumbs are read again instead of using the list from before the click, because popping
    // may have destroyed the widget of the nested event.
    EXPECT_EQ(stack()->breadcrumbs()->crumbs().size(), 1);
    // The crumb bar shows only when there is an outer level to go back to, so it is hidden again
    // with one crumb left.
    EXPECT_FALSE(stack()->breadcrumbs()->isVisible());
    EXPECT_EQ(view->birdsEyeWidget()->editorContext(), stack()->currentContext());
}

TEST_F(EventsViewTest, SpacePlaysTheShownEventThroughItsTwinAndEnterReturnsToTheStart)
{
    // Set up before playback starts, because the last check needs the event to be still playing
    // after both keys.
    holdAtSustainPoint(30.0);
    clickEventRow(QStringLiteral("Footsteps"));
    // The twin has to have an instance once its event is shown, since the space key plays through
    // it.
    ASSERT_NE(twin->eventInstance(), nullptr);
    QWidget* editor = view->editorTabWidget();
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Space);
    // The twin counts as playing as soon as the key is handled, while the engine's state reaches
    // playing only after some updates, hence the wait that follows.
    EXPECT_TRUE(twin->isPlaying());
    ASSERT_TRUE(updateWithin([this] { return state() == Zevo::PlaybackState_Playing; }));
    // Connected after playback has started, so that signals sent by the start itself are not
    // counted.
    QSignalSpy returned(twin, &RuntimeEvent::parameterPlayheadsReturnedToStart);
    QTest::keyClick(editor, Qt::Key_Return);
    // The return to the start announces it, and so does the restart of a playing audition.
    EXPECT_GE(returned.count(), 1);
    EXPECT_TRUE(twin->isPlaying()) << "a playing event plays on from the start";
}

TEST_F(EventsViewTest, AQuarterSecondEventPlayedWithSpaceStopsByItself)
{
    // 12000 frames over 0.25 seconds make 48000 frames per second, so the generated file is as
    // long as the sound placed at 0.0 below.
    AudioFile* file = generatedAudioFile(QStringLiteral("blip.wav"), 12000, [](int frame) { return 0.25 * std::sin(frame * 0.05); });
    ASSERT_NE(file, nullptr);
    ASSERT_NE(placeSingleSound(0.0, 0.25, file), nullptr);
    clickEventRow(QStringLiteral("Footsteps"));
    ASSERT_NE(twin->eventInstance(), nullptr);
    QWidget* editor = view->editorTabWidget();
    editor->setFocus();
    // The one key press of this test: the stop has to come from the transport and is checked both
    // on the twin and in the engine's state.
    QTest::keyClick(editor, Qt::Key_Space);
    // The sound's data loads on the loader's thread: the instance plays once it is in.
    ASSERT_TRUE(updateWithin([this] { return state() == Zevo::PlaybackState_Playing; }));
    // No Stop: the audition reaches the end of its content and the transport stops on its own.
    EXPECT_TRUE(updateWithin([this] { return !twin->isPlaying() && state() == Zevo::PlaybackState_Stopped; }, 10000))
        << "state " << state();
}

TEST_F(EventsViewTest, ABulkEditOverSeveralEventsDrawsTheYellowBorderUntilItEnds)
{
    EditorViewsTabWidget* tabs = view->editorTabWidget();
    // The selection is set before the current object because the browser model accepts a current
    // object only while it is selected.
    view->browserSelectionModel()->setSelection({ event, other });
    view->browserSelectionModel()->setCurrent(event);
    QTRY_VERIFY(tabs->showsBulkEditStyle());
    // Runs the events still pending after the style switch, so that the grab shows the settled
    // border.
    QTest::qWait(0);
    // The pane's left border, halfway down.
    const QImage bulk = tabs->grab().toImage();
    const QWidget* page = tabs->widget(0);
    // x = -2 lies just left of the page, on the frame that the tab widget draws around it. The
    // point is mapped to the tab widget because that is what is grabbed, and it serves for both
    // images.
    const QPoint border = page->mapTo(tabs, QPoint(-2, page->height() / 2));
    EXPECT_EQ(QColor(bulk.pixel(border)), QColor(0xd8, 0xd8, 0x3f));

    view->browserSelectionModel()->setCurrentAndSelection(event);
    QTRY_VERIFY(!tabs->showsBulkEditStyle());
    const QImage plain = tabs->grab().toImage();
    // The same point is sampled again, so the difference comes from the border and not from the
    // position.
    EXPECT_NE(QColor(plain.pixel(border)), QColor(0xd8, 0xd8, 0x3f));
}

TEST_F(EventsViewTest, ScreenshotOfTheEventsViewWithAnEventShown)
{
    clickEventRow(QStringLiteral("Footsteps"));
    // With a nested event pushed, the picture also shows the crumb bar, which stays hidden for a
    // single event.
    stack()->pushObject(nested);
    QApplication::processEvents();
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/EventsViewScreenshot.png");
    // save() returns false when the file cannot be written, for example when the folder does not
    // exist. The contents of the picture are not compared with anything.
    EXPECT_TRUE(window->grab().save(path));
}

} // namespace
