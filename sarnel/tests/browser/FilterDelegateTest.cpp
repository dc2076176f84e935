// The search syntax of the browser panes: splitting, plain and "#" words, keywords, GUID
// restrictions and queries over the objects of a row's file, on a small generated project, and
// a search typed into the events pane.
#include "Browser/BrowserItemAdapter.h"
#include "Browser/EventsBrowserController.h"
#include "Browser/ManagedObjectFilterDelegate.h"
#include "CommandsTestSupport.h"
#include "Model/BuiltInParameters.h"
#include "Model/GameParameter.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace {

// Both helpers work on bare strings, so this test needs neither a project nor a pane. A token
// keeps the quotes or parentheses that held it together. Taking quotes off is a separate step,
// checked after the loop.
TEST(SearchTextSplitting, SplitsAtBlanksOutsideQuotesAndParentheses)
{
    // Expected tokens stand in text order. In "(a (b c) d) e" the depth goes 1, 2, 1, 0, so the
    // blanks inside stay and only the one before "e" splits. Runs of blanks, and blanks at either
    // end, must give no empty tokens.
    const struct {
        const char* text;
        QStringList tokens;
    } cases[] = {
        { "", {} },
        { "  gun   shot ", { "gun", "shot" } },
        { "\"gun shot\" wind", { "\"gun shot\"", "wind" } },
        { "#query:(GameParameter.name == \"Parameter 1\") #loud",
          { "#query:(GameParameter.name == \"Parameter 1\")", "#loud" } },
        { "(a (b c) d) e", { "(a (b c) d)", "e" } },
        // A ")" never takes the depth below zero, and a "(" inside quotes does not count.
        { "a) b \"(\" c", { "a)", "b", "\"(\"", "c" } },
        // Only U+0020 splits.
        { "gun\tshot", { "gun\tshot" } },
    };
    for (const auto& c : cases) {
        // Names the failing text in the report, since every row shares the one assertion below it.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitSearchText(QString::fromUtf8(c.text)), c.tokens);
    }
    EXPECT_EQ(unquoteSearchToken(QStringLiteral("\"gun shot\"")), QStringLiteral("gun shot"));
    // A quote still open, as while the user is typing, is dropped as well, so "gun with its
    // closing quote missing already searches for gun. A quote in the middle of a word, as in the
    // next check, is ordinary text and stays.
    EXPECT_EQ(unquoteSearchToken(QStringLiteral("\"gun")), QStringLiteral("gun"));
    EXPECT_EQ(unquoteSearchToken(QStringLiteral("g\"un")), QStringLiteral("g\"un"));
}

// Gives each test three events that differ in one respect per kind of search term: folder, tag,
// default flag, bank, reference and parameter type. The expected lists of the tests rest on
// exactly this setup, so a change here shifts results in several tables at once.
class FilterDelegateTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, not from this one.
        // Without this check the lines below would go on with a project that may not exist.
        if (HasFatalFailure())
            return;
        // The gun is the one event inside a folder, which lets "weapons" match it through its path
        // alone and lets the pane test watch a folder row hide and reappear.
        Folder* weapons = newFolder("Weapons", masterEvents());
        gun = newEvent("Gun Shot", weapons);
        wind = newEvent("Wind Gust");
        door = newEvent("Door Open");
        Bank* bank = newBank("Level");
        // The tag, the default flag and the bank go to different events on purpose: "#loud" can
        // only mean the gun and "#default" only the door. The two parameters differ in class as
        // well as name, so queries can tell them apart by either.
        edit([&] {
            gun->addTag(QStringLiteral("loud"));
            door->setIsDefault(true);
            bank->addEvent(door);
            gun->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, QStringLiteral("Parameter 1"), 0, 1);
            wind->findOrCreateBuiltInParameter(&DistanceParameter::staticMetaObject, QStringLiteral("Distance"), 0, 20);
        });
        // The gun plays the wind: the wind is referenced, the gun's file refers to the wind's.
        player(gun, wind);
        browser = std::make_unique<BrowserWidget>();
        controller = new EventsBrowserController(browser.get(), project.get(), browser.get());
        controller->setRootFolder(masterEvents());
        controller->view()->expandAll();
    }
    // The browser goes first because its controller was handed a raw pointer to the project, which
    // the base class looks after.
    void TearDown() override
    {
        browser.reset();
        CommandsTest::TearDown();
    }
    // Runs one search and returns the accepted names, always in the order gun, wind, door whatever
    // the order of the rows. Expected lists must be written in that order, as they are compared
    // element by element.
    QStringList accepted(ManagedObjectFilterDelegate& delegate, const QString& text)
    {
        delegate.setFilterText(text);
        QStringList names;
        for (Event* event : { gun, wind, door }) {
            const QModelIndex index = controller->findIndex(event);
            // This does not stop the loop: an event without a row is reported and the others are
            // still tried.
            EXPECT_TRUE(index.isValid());
            if (delegate.acceptsIndex(index))
                names << event->name();
        }
        return names;
    }
    // The braces are part of the term: the tables use this form to write a GUID restriction, alone
    // or after "#referencedBy:" and "#references:".
    static QString braced(const ManagedObject* object) { return object->id().toString(QUuid::WithBraces); }

    // Set again by SetUp for each test, as the framework builds a new fixture object every time.
    // The fixture never deletes the events.
    Event* gun = nullptr;
    Event* wind = nullptr;
    Event* door = nullptr;
    std::unique_ptr<BrowserWidget> browser;
    // Given the browser as its last argument and not deleted here, so it must not be used once
    // TearDown has reset the browser.
    EventsBrowserController* controller = nullptr;
};

} // namespace

namespace {

// One search text and the names it must leave, in the order gun, wind, door.
struct SearchCase
{
    QString text;
    QStringList names;
};

// Every kind of term over the three events of the fixture, given the braced ids of the gun,
// the door and the gun's parameter.
QVector<SearchCase> searchCases(const QString& gun, const QString& door, const QString& parameter)
{
    // Index 0 is the gun, 1 the wind and 2 the door, the order in which both callers collect
    // names.
    const QString all[] = { "Gun Shot", "Wind Gust", "Door Open" };
    // Separate terms must all hold. "#unassigned" leaves the gun: the door is in a bank, and the
    // wind, though in none, is played by the gun. A "!=" query needs an object that differs: the
    // wind's "Distance" does, while the door has no such parameter and stays out. "Distance" sorts
    // before "E" and "Parameter 1" after it, hence the "<" row. Two queries must both hold for the
    // same file, and here each holds for a different one. A class name also finds derived classes,
    // so GameParameter finds the wind's DistanceParameter.
    const QVector<SearchCase> cases = {
        { "", { all[0], all[1], all[2] } },
        // Plain words: substrings in any order and case; quoted, one substring with its blank.
        { "gun shot", { all[0] } },
        { "SHOT gUn", { all[0] } },
        { "\"gun shot\"", { all[0] } },
        { "\"shot gun\"", {} },
        { "o", { all[0], all[2] } },
        // The folder path is searched too.
        { "weapons", { all[0] } },
        // A plain word must come before the first "#": the tags are not names.
        { "loud", {} },
        { "#loud", { all[0] } },
        { "#lo", { all[0] } },
        // Keywords are case-sensitive; the events pane does not support "#unused".
        { "#default", { all[2] } },
        { "#Default", {} },
        { "#unused", {} },
        { "#referenced", { all[1] } },
        { "#unassigned", { all[0] } },
        { "#default door", { all[2] } },
        { "#default gun", {} },
        // GUID terms admit the files of the objects, together; an embedded object its event's.
        { gun, { all[0] } },
        { gun + " " + door, { all[0], all[2] } },
        { gun + " wind", {} },
        { gun + " shot", { all[0] } },
        { parameter, { all[0] } },
        { "{00000000-0000-0000-0000-000000000001}", {} },
        { "#referencedBy:" + gun, { all[1] } },
        { "#references:" + door, {} },
        // Queries over the objects stored in an event's file.
        { "#query:(GameParameter.name == \"Parameter 1\")", { all[0] } },
        { "#query:(GameParameter.name == \"parameter 1\")", {} },
        { "#query:(GameParameter.name != \"Parameter 1\")", { all[1] } },
        { "#query:(GameParameter.name < \"E\")", { all[1] } },
        { "#query:(GameParameter.name >= \"Parameter 1\")", { all[0] } },
        { "#query:(DistanceParameter)", { all[1] } },
        { "#query:(GameParameter)", { all[0], all[1] } },
        { "#query:( DistanceParameter )", { all[1] } },
        { "#query:(EventSound)", { all[0] } },
        { "#query:(Event)", { all[0], all[1], all[2] } },
        { "#query:(Timeline)", { all[0], all[1], all[2] } },
        { "#query:(Event.name == \"Gun Shot\")", {} },
        { "#query:(NoSuchEntity)", {} },
        { "#query:(GameParameter.noSuchProperty == 1)", {} },
        { "#query:(GameParameter.name==\"Parameter 1\")", {} },
        { "#query:(DistanceParameter) #query:(GameParameter.name == \"Parameter 1\")", {} },
        { "#query:(DistanceParameter) gust", { all[1] } },
        // Not the query pattern: a "#" text term.
        { "#Query:(DistanceParameter)", {} },
    };
    return cases;
}

} // namespace

TEST_F(FilterDelegateTest, EveryKindOfTermOverTheEventsOfAProject)
{
    ASSERT_NE(gun->fileMapper(), nullptr);
    // GUID terms and queries decide by file. If the gun and the wind shared one, a query meeting
    // the gun's parameter would admit the wind too, and the expected lists would not hold.
    ASSERT_NE(gun->fileMapper(), wind->fileMapper());
    ManagedObjectFilterDelegate delegate(project.get(), nullptr);
    // These three keywords have rows in the table that must match. "#unused" is left out here, and
    // its row expects nothing.
    delegate.setSupportedKeywords(BrowserItemAdapter::ReferencedFlag | BrowserItemAdapter::UnassignedFlag
                                  | BrowserItemAdapter::DefaultFlag);
    GameParameter* parameter = qobject_cast<GameParameter*>(gun->parameterNamed(QStringLiteral("Parameter 1")));
    // Must stop the test, because the next line reads the parameter's id through this pointer.
    ASSERT_NE(parameter, nullptr);
    for (const SearchCase& c : searchCases(braced(gun), braced(door), braced(parameter))) {
        SCOPED_TRACE(c.text.toStdString());
        // One delegate serves the whole table, so each new text must fully replace the terms of
        // the one before.
        EXPECT_EQ(accepted(delegate, c.text), c.names);
    }
}

// Saves the fixture's project, opens the copy and runs the same table against it. The results must
// equal those for loaded events, and the events must still be unloaded at the end.
TEST_F(FilterDelegateTest, EveryKindOfTermOverEventFilesNotLoadedYet)
{
    GameParameter* parameter = qobject_cast<GameParameter*>(gun->parameterNamed(QStringLiteral("Parameter 1")));
    ASSERT_NE(parameter, nullptr);
    // The ids come from the fixture's own objects and are then searched for in the reopened copy,
    // so this also relies on saving to keep them.
    const QVector<SearchCase> cases = searchCases(braced(gun), braced(door), braced(parameter));
    // Declared before the reopened project and its pane, so it is destroyed after them and the
    // files stay on disk as long as either is in use.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_FALSE(savedFiles(project.get(), folder.path()).isEmpty());
    WorkspaceDataSet reopened(QDir(folder.path()).filePath(QStringLiteral("Project.kavro")), nullptr);
    ASSERT_NE(reopened.workspace(), nullptr);
    // A second pane is needed because the fixture's controller shows the original project, whose
    // events are already in memory. Declared after the project, it is destroyed before it.
    auto pane = std::make_unique<BrowserWidget>();
    auto* events = new EventsBrowserController(pane.get(), &reopened, pane.get());
    events->setRootFolder(qobject_cast<Folder*>(reopened.workspace()->masterEventFolder()));
    events->view()->expandAll();
    QAbstractItemModel* model = events->model();
    QList<QModelIndex> rows;
    for (const QString name : { "Gun Shot", "Wind Gust", "Door Open" }) {
        // The search starts at the first top-level row and descends, which it must do to reach
        // "Gun Shot" below its folder. It stops at the first hit, so a size of 1 means found, not
        // unique.
        const QModelIndexList found
            = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // These are plain indexes, not persistent ones, so they hold only while the model neither
        // gains nor loses rows for the rest of the test.
        rows << found.first();
    }
    // Lists the rows whose object is still NotLoaded. It reads only the row's text and the
    // object's state, and is called before and after the searches.
    auto unloaded = [&] {
        QStringList names;
        for (const QModelIndex& row : rows) {
            auto* object = objectFromIndex<ManagedObject>(row);
            if (object && object->state() == ManagedObject::NotLoaded)
                names << row.data().toString();
        }
        return names;
    };
    // The starting point for the last check: without it, three unloaded events at the end would
    // have nothing to be compared with, and the table might have run on loaded ones.
    ASSERT_EQ(unloaded().size(), 3) << "every event file is read only when asked";
    // The row's longer text is the path and name, as for a loaded event.
    EXPECT_EQ(rows.first().data(DetailTextRole).toString(), QStringLiteral("Weapons/Gun Shot"));

    ManagedObjectFilterDelegate delegate(&reopened, nullptr);
    // The same keywords as in the test on loaded events, because both share one table of expected
    // names.
    delegate.setSupportedKeywords(BrowserItemAdapter::ReferencedFlag | BrowserItemAdapter::UnassignedFlag
                                  | BrowserItemAdapter::DefaultFlag);
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        delegate.setFilterText(c.text);
        QStringList names;
        for (const QModelIndex& row : rows) {
            if (delegate.acceptsIndex(row))
                names << row.data().toString();
        }
        // The rows were gathered in the order gun, wind, door, so the names can be compared
        // directly.
        EXPECT_EQ(names, c.names);
    }
    // Searching answered from the files' stored tables: nothing was read for it.
    EXPECT_EQ(unloaded().size(), 3);
}

// Uses a bare item model whose rows carry only text and flags, with no project object behind them.
// Text and keywords still filter such rows, while GUID terms and queries let them through.
TEST_F(FilterDelegateTest, RowsWithoutAFileAreExemptFromRestrictionsAndQueries)
{
    ManagedObjectFilterDelegate delegate(project.get(), nullptr);
    delegate.setSupportedKeywords(BrowserItemAdapter::MissingFlag | BrowserItemAdapter::ModifiedFlag);
    QStandardItemModel rows;
    auto* plain = new QStandardItem(QStringLiteral("plain"));
    // The searched text differs from the displayed one: "music" can find this row only through the
    // role, as its label is just "plain". The label serves to name the row in the results.
    plain->setData(QStringLiteral("Music/theme"), SearchTextRole);
    plain->setData(BrowserItemAdapter::MissingFlag, FilterFlagsRole);
    auto* both = new QStandardItem(QStringLiteral("both"));
    both->setData(QStringLiteral("Music/boom #tag"), SearchTextRole);
    // The flags combine as bits, so one row can answer to several keywords.
    both->setData(BrowserItemAdapter::MissingFlag | BrowserItemAdapter::ModifiedFlag, FilterFlagsRole);
    rows.appendRow(plain);
    rows.appendRow(both);
    auto passing = [&](const QString& text) {
        delegate.setFilterText(text);
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (delegate.acceptsIndex(rows.index(row, 0)))
                names << rows.index(row, 0).data().toString();
        }
        return names;
    };
    // No row has this id, yet both pass. For the events of the shared table the same term leaves
    // nothing.
    EXPECT_EQ(passing(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), (QStringList { "plain", "both" }));
    EXPECT_EQ(passing(QStringLiteral("#query:(NoSuchEntity)")), (QStringList { "plain", "both" }));
    EXPECT_EQ(passing(QStringLiteral("#missing")), (QStringList { "plain", "both" }));
    // Each keyword must be met: "plain" has the missing flag alone and drops out.
    EXPECT_EQ(passing(QStringLiteral("#missing #modified")), (QStringList { "both" }));
    // The plain word and the "#" word are both needed. "music" is in both texts, "#tag" only in
    // the second.
    EXPECT_EQ(passing(QStringLiteral("music #tag")), (QStringList { "both" }));
    // In "Music/boom #tag" a plain word is looked for before the "#" only, so "tag" finds nothing
    // although the text contains it.
    EXPECT_EQ(passing(QStringLiteral("tag")), QStringList());
    // Regular-expression characters are text.
    EXPECT_EQ(passing(QStringLiteral("mus.c")), QStringList());
    EXPECT_EQ(passing(QStringLiteral("Music/")), (QStringList { "plain", "both" }));
    // The keyword table changes, the parsed text stays until it is set again.
    delegate.setFilterText(QStringLiteral("#modified"));
    delegate.setSupportedKeywords(0);
    EXPECT_FALSE(delegate.acceptsIndex(rows.index(0, 0)));
    // Set again with no keywords supported, the word no longer reads the flags: even "both", which
    // carries the modified flag, is refused, and its text holds "#tag" but no "#modified".
    EXPECT_EQ(passing(QStringLiteral("#modified")), QStringList());
    // Drops the search text, after which a row refused a moment ago passes again.
    delegate.reset();
    EXPECT_TRUE(delegate.acceptsIndex(rows.index(0, 0)));
}

// Goes through the real search box and view, so it checks what the delegate alone cannot show:
// which rows end up hidden, folders included.
TEST_F(FilterDelegateTest, ASearchTypedIntoTheEventsPaneShowsTheMatchesWithTheirFolders)
{
    browser->resize(300, 400);
    browser->show();
    // The key clicks that follow need a window that is really on screen, so the test stops here if
    // it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    QTreeView* view = controller->view();
    // Asks the view, not the delegate. The index is looked up afresh on each call, because rows
    // added later in the test can move the others.
    auto hidden = [&](ManagedObject* object) {
        const QModelIndex index = controller->findIndex(object);
        EXPECT_TRUE(index.isValid());
        return view->isRowHidden(index.row(), index.parent());
    };
    Folder* weapons = gun->folder();
    ASSERT_NE(weapons, nullptr);
    browser->searchBox()->setFocus();
    QTest::keyClicks(browser->searchBox()->lineEdit(), QStringLiteral("SHOT #lou"));
    EXPECT_EQ(browser->searchBox()->text(), QStringLiteral("SHOT #lou"));
    EXPECT_FALSE(hidden(gun));
    // The folder must stay as the parent of a match, or the gun's row could not be seen.
    EXPECT_FALSE(hidden(weapons));
    EXPECT_TRUE(hidden(wind));
    EXPECT_TRUE(hidden(door));

    // Backspacing to "SHOT #" keeps the "#" word, which every tagged event's text holds.
    QTest::keyClick(browser->searchBox()->lineEdit(), Qt::Key_Backspace);
    // Three backspaces take "SHOT #lou" to "SHOT #". The wind still fails on "SHOT".
    QTest::keyClick(browser->searchBox()->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(browser->searchBox()->lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(hidden(gun));
    EXPECT_TRUE(hidden(wind));

    // Selects the whole text, so the first letter typed next replaces the old search.
    QTest::keyClick(browser->searchBox()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(browser->searchBox()->lineEdit(), QStringLiteral("#default"));
    EXPECT_TRUE(hidden(gun));
    // With the gun gone nothing below the folder matches, so the folder is hidden as well. The
    // door sits at the top level and needs no folder.
    EXPECT_TRUE(hidden(weapons));
    EXPECT_FALSE(hidden(door));

    // Rows that come while the search is set are filtered once the event loop runs.
    Event* late = newEvent("Late Door", weapons);
    // The new event passes "#default" only after this edit, and it sits in a folder that is hidden
    // at this moment.
    edit([&] { late->setIsDefault(true); });
    QTRY_VERIFY(controller->findIndex(late).isValid());
    // Runs the event loop until the folder is back, which happens because it now holds a match.
    // Checking the new event's own row before this could look at a state not yet filtered.
    QTRY_VERIFY(!hidden(weapons));
    EXPECT_FALSE(hidden(late));

    QTest::keyClick(browser->searchBox()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(browser->searchBox()->lineEdit(), Qt::Key_Delete);
    // An empty search must undo all hiding, including that of the gun and of rows added while a
    // search was set.
    for (ManagedObject* object : QList<ManagedObject*> { gun, wind, door, weapons, late })
        EXPECT_FALSE(hidden(object));
}

// A search typed in any case finds names as a designer reads them, whatever the locale: the dotted
// and dotless I of Turkish names as "i", "ß" as "ss".
TEST_F(FilterDelegateTest, ATypedSearchFindsNamesInTheirOwnLettersTypedInAnyCase)
{
    Event* izmir = newEvent("İzmir Market");
    Event* street = newEvent("Straße Noise");
    Event* mill = newEvent("Değirmen Yolu");
    browser->resize(300, 400);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    // Waits for the event created last before any search is typed.
    QTRY_VERIFY(controller->findIndex(mill).isValid());
    // Collects the names whose rows are visible, in this fixed order. The gun is included as a
    // name that none of the searches may show; the wind and the door are not looked at.
    const auto shown = [&] {
        QStringList names;
        for (Event* event : { gun, izmir, street, mill }) {
            const QModelIndex index = controller->findIndex(event);
            if (index.isValid() && !controller->view()->isRowHidden(index.row(), index.parent()))
                names << event->name();
        }
        return names;
    };
    // Typed text and names must be brought to one common form: "IZMIR", "ızmır" and "İZMİR" all
    // have to meet "İzmir", and "STRASSE" has to meet "Straße". The last row shows that words are
    // not alternatives: "gun" and "izmir" each find an event, but no single name holds both.
    const struct {
        QString typed;
        QStringList names;
    } cases[] = {
        { QStringLiteral("izmir"), { izmir->name() } },
        { QStringLiteral("IZMIR"), { izmir->name() } },
        { QStringLiteral("İZMİR"), { izmir->name() } },
        { QStringLiteral("ızmır"), { izmir->name() } },
        { QStringLiteral("strasse"), { street->name() } },
        { QStringLiteral("STRASSE noise"), { street->name() } },
        { QStringLiteral("straße"), { street->name() } },
        { QStringLiteral("DEĞİRMEN"), { mill->name() } },
        { QStringLiteral("değirmen yolu"), { mill->name() } },
        { QStringLiteral("\"market\""), { izmir->name() } },
        { QStringLiteral("gun izmir"), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Focus is set and the old text selected for every row, so each search replaces the one
        // before instead of being added to it.
        browser->searchBox()->setFocus();
        QTest::keyClick(browser->searchBox()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        // Each letter as a keyboard layout or input method delivers it: the key event's text.
        for (const QChar letter : c.typed)
            QTest::sendKeyEvent(QTest::Click, browser->searchBox()->lineEdit(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
        // Checked before the rows, so that letters lost or changed on their way into the box are
        // told apart from a wrong match.
        EXPECT_EQ(browser->searchBox()->text(), c.typed);
        EXPECT_EQ(shown(), c.names);
    }
}
