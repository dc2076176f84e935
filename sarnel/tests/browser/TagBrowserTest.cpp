// The tags pane on a project: its rows following tags and events, drops of events onto tags
// and of tags onto events or between tags, new tag names, sorting, removal and the search.
#include "Browser/BrowserWidget.h"
#include "Browser/TagBrowserController.h"
#include "BrowserMenuTestSupport.h"
#include "CommandsTestSupport.h"
#include "AppStyleProperties.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Tag.h"
#include "typed_notation.h"

#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// A tags pane on a project with three events: C carries Loud, A carries Quiet and B has no tag.
// Tests start from the rows "Loud: C" and "Quiet: A", and many of the expected lists below build
// on that order.
class TagBrowserTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        a = newEvent(QStringLiteral("A"));
        b = newEvent(QStringLiteral("B"));
        c = newEvent(QStringLiteral("C"));
        // Tags come into being when an event is first given their name. Loud is added first and so
        // becomes the first row, although C is the last event.
        edit([&] {
            c->addTag(QStringLiteral("Loud"));
            a->addTag(QStringLiteral("Quiet"));
        });
        // Looked up by name after the edit, since addTag is given just the text. Tests use these
        // two pointers as drop targets and as selected objects.
        loud = qobject_cast<Tag*>(workspace()->findTag(QStringLiteral("Loud")));
        quiet = qobject_cast<Tag*>(workspace()->findTag(QStringLiteral("Quiet")));
        ASSERT_NE(loud, nullptr);
        ASSERT_NE(quiet, nullptr);
        browser = std::make_unique<BrowserWidget>();
        controller = new TagBrowserController(browser.get(), project.get(), browser.get());
        selection = std::make_unique<ManagedObjectSelectionModel>();
        controller->setSelectionModel(selection.get());
    }
    void TearDown() override
    {
        // The browser goes first, as its controller works on the selection model and on the
        // project, which are released after it.
        browser.reset();
        selection.reset();
        CommandsTest::TearDown();
    }

    // The flag picks the drag format, and with it the meaning of the drop: true is a drag from the
    // events pane, false one of tags from this pane. A row of -1 means onto the parent, or the
    // empty area if the parent is invalid.
    bool drop(const QList<ManagedObject*>& objects, int row, const QModelIndex& parent, bool events = true)
    {
        ManagedObjectDragDropMimeData data;
        data.setObjects(events ? appStyleString(QStringLiteral("MimeType.EventsBrowser")) : tagBrowserDragFormat(),
            objects);
        return controller->dropMimeData(&data, Qt::MoveAction, row, 0, parent);
    }

    // An event has one row under each tag it carries, so its tag must be named to get the right
    // one: row(a, quiet) and row(a, loud) are different indexes. Without a second argument the
    // search starts at the top level.
    QModelIndex row(ManagedObject* object, ManagedObject* under = nullptr) const
    {
        return controller->findIndex(object, under ? controller->findIndex(under) : QModelIndex());
    }

    // The rows as "Tag: Event, Event" lines, as the pane shows them.
    QStringList rows() const
    {
        // Read from the model and not from the tags, so that a test can compare what the pane
        // shows with what names(tag->events()) holds. A tag without events gives its name followed
        // by a colon and a blank.
        QStringList lines;
        QAbstractItemModel* model = controller->model();
        for (int top = 0; top < model->rowCount(); ++top) {
            const QModelIndex tag = model->index(top, 0);
            QStringList events;
            for (int index = 0; index < model->rowCount(tag); ++index)
                events << model->index(index, 0, tag).data(Qt::DisplayRole).toString();
            lines << tag.data(Qt::DisplayRole).toString() + QStringLiteral(": ") + events.join(QStringLiteral(", "));
        }
        return lines;
    }

    // The cast is unchecked: the list may hold nothing but workspace items.
    static QStringList names(const QList<ManagedObject*>& objects)
    {
        QStringList result;
        for (ManagedObject* object : objects)
            result << static_cast<WorkspaceItem*>(object)->name();
        return result;
    }

    // Selects rows in the view, not objects in the shared selection model, because an object alone
    // does not tell under which tag an event was picked. Select adds to what is there, hence the
    // clearing first.
    void selectRows(const QModelIndexList& indexes)
    {
        controller->viewSelectionModel()->clearSelection();
        for (const QModelIndex& index : indexes)
            controller->viewSelectionModel()->select(index, QItemSelectionModel::Select);
    }

    Event* a = nullptr;
    Event* b = nullptr;
    Event* c = nullptr;
    Tag* loud = nullptr;
    Tag* quiet = nullptr;
    std::unique_ptr<BrowserWidget> browser;
    TagBrowserController* controller = nullptr;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
};

} // namespace

TEST_F(TagBrowserTest, RowsFollowTagsAndEventsThroughEditsAndUndo)
{
    EXPECT_EQ(rows(), QStringList({ "Loud: C", "Quiet: A" }));
    // A newly tagged event goes to the end of the tag's list, so B follows C.
    edit([&] { b->addTag(QStringLiteral("Loud")); });
    EXPECT_EQ(rows(), QStringList({ "Loud: C, B", "Quiet: A" }));
    edit([&] { c->setName(QStringLiteral("Crash")); });
    EXPECT_EQ(rows(), QStringList({ "Loud: Crash, B", "Quiet: A" }));
    // Two steps back: the first undo restores the name C, the second takes the tag from B.
    undoStack()->undo();
    undoStack()->undo();
    EXPECT_EQ(rows(), QStringList({ "Loud: C", "Quiet: A" }));
    edit([&] { quiet->deleteObject(); });
    EXPECT_EQ(rows(), QStringList({ "Loud: C" }));
    // The tag returns to its old place with its event still under it.
    undoStack()->undo();
    EXPECT_EQ(rows(), QStringList({ "Loud: C", "Quiet: A" }));
}

TEST_F(TagBrowserTest, EventsDroppedOntoATagAreTaggedInDropOrder)
{
    const int steps = undoStack()->count();
    // Onto the tag row: appended in drop order, one step.
    drop({ a, b }, -1, row(loud));
    // The tag's data and the rows are checked separately, as the model could miss a change that
    // the data has.
    EXPECT_EQ(names(loud->events()), QStringList({ "C", "A", "B" }));
    EXPECT_EQ(rows(), QStringList({ "Loud: C, A, B", "Quiet: A" }));
    // Fatal on purpose: with any other number of steps, the undo below would take back something
    // else or too little.
    ASSERT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(names(loud->events()), QStringList({ "C" }));

    // Between event rows: each at the drop row, so the last dropped ends first.
    edit([&] { c->addTag(QStringLiteral("Quiet")); }); // Quiet: A, C
    // Row 1 under Quiet lies between A at 0 and C at 1. B is new to the tag, while C carries it
    // already and must not be listed twice.
    drop({ b, c }, 1, row(quiet));
    EXPECT_EQ(names(quiet->events()), QStringList({ "A", "B", "C" }))
        << "C, already there at 1, stays at the running position less one";

    // An event already carrying the tag, then a new one, dropped onto the tag row: the first
    // moves to position 0 and the new one is inserted there, before it.
    edit([&] { a->addTag(QStringLiteral("Loud")); }); // Loud: C, A
    // Created without a tag, so the drop mixes one carrier with one newcomer.
    Event* d = newEvent(QStringLiteral("D"));
    drop({ a, d }, -1, row(loud));
    // Traced: C, A becomes A, C when A moves to 0, and D, A, C when D is inserted at 0. Without a
    // carrier in the drop, the events were appended instead, as in the first case.
    EXPECT_EQ(names(loud->events()), QStringList({ "D", "A", "C" }));
    EXPECT_EQ(rows().first(), "Loud: D, A, C");
}

TEST_F(TagBrowserTest, TagsDroppedOntoAnEventTagItAndBetweenTagsReorderThem)
{
    // Onto an event row: the event gets the tag.
    drop({ loud }, -1, row(a, quiet), false);
    // A was listed under Quiet and now has both tags; the row it was hit on does not limit what it
    // can get.
    EXPECT_TRUE(a->tags().contains(loud));
    // Onto another tag row: nothing.
    const int steps = undoStack()->count();
    // The result of the drop is not looked at. That nothing happened shows in the step count and
    // in the unchanged order.
    drop({ loud }, -1, row(quiet), false);
    EXPECT_EQ(undoStack()->count(), steps) << "no step: nothing changed";
    EXPECT_EQ(names(workspace()->tags()), QStringList({ "Loud", "Quiet" }));
    // Below the last tag: reordered, "Rearrange Tags".
    drop({ loud }, -1, QModelIndex(), false);
    EXPECT_EQ(names(workspace()->tags()), QStringList({ "Quiet", "Loud" }));
    // The text of the newest command, at count - 1. This holds as long as nothing has been undone,
    // since undone commands stay on the stack.
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Rearrange Tags");
    // Just the part before the colon: this is about the order of the tags, not their events.
    EXPECT_EQ(rows().first().section(QLatin1Char(':'), 0, 0), "Quiet");
}

TEST_F(TagBrowserTest, NewTagsAreNamedNewTagThenNewTag1AndBlanksAreRefusedInTheirNames)
{
    // Clears the tags made by SetUp, so that the list below holds new names and nothing else.
    edit([&] {
        loud->deleteObject();
        quiet->deleteObject();
    });
    ASSERT_TRUE(workspace()->tags().isEmpty());
    QSignalSpy created(controller, &ManagedObjectBrowserController::indexCreated);
    controller->newTag();
    controller->newTag();
    // The first name is taken the second time, so a number is added, directly and without a blank,
    // as names in this pane take none.
    EXPECT_EQ(names(workspace()->tags()), QStringList({ "NewTag", "NewTag1" }));
    ASSERT_EQ(created.size(), 2);
    // The signal carries the index of the new row. A valid one shows that the row was in the model
    // by the time the signal was sent.
    EXPECT_TRUE(created.last().at(0).value<QModelIndex>().isValid());
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Create New Tag");

    // Renaming in place: a blank typed into the name is refused.
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    // Fetched after both tags were made, as an index taken earlier would not follow rows inserted
    // since.
    const QModelIndex first = row(workspace()->tags().first());
    QStyleOptionViewItem option;
    // The editor is made through the delegate, as the view would do it. It is owned here although
    // the viewport is its parent; it is deleted at the end of the test, before TearDown deletes
    // the browser, so it is not deleted twice.
    std::unique_ptr<QWidget> made(
        controller->view()->itemDelegate()->createEditor(controller->view()->viewport(), option, first));
    auto* editor = qobject_cast<QLineEdit*>(made.get());
    ASSERT_NE(editor, nullptr);
    editor->show();
    editor->setFocus();
    // The typed text replaces the old name instead of being added to it.
    editor->selectAll();
    // Typed key by key, because setText would get round a validator and so prove nothing about
    // refused characters.
    QTest::keyClicks(editor, QStringLiteral("Big Bang"));
    EXPECT_FALSE(editor->text().contains(QLatin1Char(' ')));
}

TEST_F(TagBrowserTest, SortingByNameLetsALaterNamesakeTakeTheKey)
{
    // Two events may share a name. The variables are named for the place expected after sorting,
    // not for the order in which they are made.
    Event* second = newEvent(QStringLiteral("b"));
    Event* first = newEvent(QStringLiteral("b"));
    Event* middle = newEvent(QStringLiteral("a"));
    Tag* tag = nullptr;
    edit([&] {
        for (Event* event : { second, middle, first })
            event->addTag(QStringLiteral("Mix"));
    });
    tag = qobject_cast<Tag*>(workspace()->findTag(QStringLiteral("Mix")));
    ASSERT_NE(tag, nullptr);
    // b (second), a, b (first): sorted, a then the later b, then the earlier b.
    selection->setSelection({ tag });
    selection->setCurrent(tag);
    controller->sortByName();
    // Compares the objects, as the names a, b, b would look the same either way. A stable sort
    // would give middle, second, first; here the two namesakes come out in reverse.
    EXPECT_EQ(tag->events(), QList<ManagedObject*>({ middle, first, second }));
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Sort Events by Name");

    // Nothing selected: the tags themselves.
    selection->setSelection({});
    selection->setCurrent(nullptr);
    // With both selections empty, sortByName works on the tags instead of on the events of one
    // tag.
    controller->viewSelectionModel()->clearSelection();
    // Moves Mix to the front, so the tags stand as Mix, Loud, Quiet before sorting and the
    // expected order has to be made by the sort.
    edit([&] { workspace()->insertTag(0, tag); });
    controller->sortByName();
    EXPECT_EQ(names(workspace()->tags()), QStringList({ "Loud", "Mix", "Quiet" }));
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Sort Tags by Name");
}

// Sort by Name orders tags, and the events under a tag, as the user's language does, letter case aside
// ("\u00c4" beside "A" in German, after "Z" in Swedish), not by code points.
TEST_F(TagBrowserTest, SortingByNameFollowsTheUsersLanguage)
{
    // The first letter has a higher code point than any ASCII letter. Sorting by code points would
    // put it last in both languages and would also put "Zebra" before "apple".
    const QString umlaut = QStringLiteral("\u00c4rger");
    Event* zebra = newEvent(QStringLiteral("Zebra"));
    Event* angry = newEvent(umlaut);
    Event* apple = newEvent(QStringLiteral("apple"));
    edit([&] {
        for (Event* event : { zebra, angry, apple })
            event->addTag(QStringLiteral("Mix"));
        // Gives the tags a lower-case name and one with the umlaut, so that both rules are tried
        // on tags as well as on events.
        zebra->addTag(QStringLiteral("zoo"));
        angry->addTag(umlaut);
    });
    Tag* mix = qobject_cast<Tag*>(workspace()->findTag(QStringLiteral("Mix")));
    ASSERT_NE(mix, nullptr);
    // One set of names with two expected orders: the umlaut sorts next to A in German and after Z
    // in Swedish, while "zoo" follows "Quiet" in both despite its small letter.
    const struct
    {
        const char* locale;
        QStringList events;
        QStringList tags;
    } cases[] = {
        { "de_DE.UTF-8", { "apple", umlaut, "Zebra" }, { umlaut, "Loud", "Mix", "Quiet", "zoo" } },
        { "sv_SE.UTF-8", { "apple", "Zebra", umlaut }, { "Loud", "Mix", "Quiet", "zoo", umlaut } },
    };
    // The cases build on each other: the Swedish one starts from the German order, so the umlaut
    // has to move from the front to the end. The loop variable hides the event c of the fixture.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Lives for one pass of the loop, so both sorts of a case run under its locale.
        const typed_notation::LocaleScope scope(c.locale);
        selection->setSelection({ mix });
        selection->setCurrent(mix);
        controller->sortByName();
        EXPECT_EQ(names(mix->events()), c.events);
        // Nothing selected now, so the second sort takes the tags.
        selection->setSelection({});
        selection->setCurrent(nullptr);
        controller->viewSelectionModel()->clearSelection();
        controller->sortByName();
        EXPECT_EQ(names(workspace()->tags()), c.tags);
    }
}

TEST_F(TagBrowserTest, TheMenuRemovesTagsFromTheEventsListedUnderThem)
{
    // Puts A under both tags, giving "Loud: C, A" and "Quiet: A", so that the wording can depend
    // on the row and not just on the event.
    edit([&] { a->addTag(QStringLiteral("Loud")); });
    // Holds plain model indexes, which stay right while no rows change. The loop below therefore
    // builds the menus but triggers none of their entries.
    struct Case
    {
        QModelIndexList rows;
        const char* entry;
    };
    // The wording narrows with the selection: one event is named with its tag, several under one
    // tag are counted, and events under different tags get the general text. Tag rows offer
    // deleting instead of removing.
    const Case cases[] = {
        { { row(a, quiet) }, "Remove \"Quiet\" from \"A\"" },
        { { row(c, loud), row(a, loud) }, "Remove \"Loud\" from 2 Events" },
        { { row(c, loud), row(a, quiet) }, "Remove Tags from Events" },
        { { row(loud) }, "Delete \"Loud\"" },
        { { row(loud), row(quiet) }, "Delete 2 tags" },
    };
    // The loop variable hides the fixture's row(), so the indexes have to be looked up before, in
    // the table.
    for (const Case& row : cases) {
        selectRows(row.rows);
        std::unique_ptr<QMenu> menu(controller->createContextMenu(nullptr));
        EXPECT_NE(menuEntry(menu.get(), QString::fromLatin1(row.entry)), nullptr) << row.entry;
    }
    // Two events under different tags: each loses the tag it is listed under.
    selectRows({ row(c, loud), row(a, quiet) });
    std::unique_ptr<QMenu> menu(controller->createContextMenu(nullptr));
    // Triggering the entry runs the removal at once. The indexes used for the selection may be
    // stale from here on.
    menuEntry(menu.get(), QStringLiteral("Remove Tags from Events"))->trigger();
    EXPECT_TRUE(c->tags().isEmpty());
    // A was selected under Quiet, so it loses that tag and keeps Loud, even though Loud was the
    // other tag in the selection.
    EXPECT_EQ(a->tags(), QList<ManagedObject*>({ loud }));
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Remove Tags from Events");
    // Losing its last tag takes C out of this pane but not out of the project.
    EXPECT_TRUE(c->isInGraph());
}

TEST_F(TagBrowserTest, ASearchShowsMatchingTagsWithAllTheirEvents)
{
    // Puts two events under Loud, neither of which has the search text in its own name.
    edit([&] { b->addTag(QStringLiteral("Loud")); });
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    FilteringTreeView* view = controller->view();
    view->expandAll();
    view->setFilterText(QStringLiteral("Loud"));
    // The hidden state is asked by row number and parent, so tags are looked up at the top level
    // and an event below the index of its tag.
    EXPECT_FALSE(view->isRowHidden(row(loud).row(), QModelIndex()));
    EXPECT_TRUE(view->isRowHidden(row(quiet).row(), QModelIndex()));
    EXPECT_FALSE(view->isRowHidden(row(b, loud).row(), row(loud))) << "an event shown with its tag";
    // A text matching an event's name only: the event is hidden with its tag.
    view->setFilterText(QStringLiteral("A"));
    // "Quiet" has no letter a, so the event A is the one match, and an event does not bring its
    // tag back into view.
    EXPECT_TRUE(view->isRowHidden(row(quiet).row(), QModelIndex()));
}

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

TEST_F(TagBrowserTest, ScreenshotOfTheTagTree)
{
    edit([&] { b->addTag(QStringLiteral("Loud")); });
    browser->resize(360, 260);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    // Tags have to be open for their events to appear in the picture.
    controller->view()->expandAll();
    // Confirms the contents before the picture is taken, as the image itself is not compared with
    // anything.
    EXPECT_EQ(rows(), QStringList({ "Loud: C, B", "Quiet: A" }));
    EXPECT_TRUE(browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
                                     + QStringLiteral("/TagBrowserScreenshot.png")));
}
