// The events pane on a project: its menus per selection, bank, tag and default toggles with
// their refusals, the search-term menu, and drops of events and audio files.
#include "Browser/EventsBrowserController.h"
#include "../sourcecontrol/FakeSourceControlProvider.h"
#include "Browser/BrowserItemAdapter.h"
#include "Browser/BrowserItemRefreshTracker.h"
#include "Framework/SignalCompressor.h"
#include "Browser/ManagedObjectItemDelegate.h"
#include "Browser/TreeModel.h"
#include "CommandsTestSupport.h"
#include "Browser/FilteringTreeView.h"
#include "Framework/SelectionTint.h"
#include "QtTestPrinters.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectBuilder.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/EncodingSetting.h"
#include "Model/GameParameter.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "Model/Tag.h"
#include "Scripting/WebAssetChannel.h"
#include "SourceControl/SourceControlMenu.h"
#include "typed_notation.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>
#include <QTreeView>
#include <QTimer>
#include <functional>
#include <cmath>
#include <algorithm>
#include <QDrag>
#include <QDropEvent>
#include <QUrl>

namespace {

// Types the text into the next modal input dialog and accepts it (a null text rejects it).
void answerNextInput(const QString& text)
{
    // A modal dialog blocks the call that opens it, so the answer has to be queued before that
    // call. The timer then fires inside the dialog's own event loop.
    QTimer::singleShot(0, [text] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // No dialog is up yet, so the function queues itself again and keeps looking. Each
            // call must therefore be followed by something that opens a dialog, or the answer
            // waits for a later one.
            answerNextInput(text);
            return;
        }
        // Null and empty differ here: a null text rejects the dialog, while QString("") is typed
        // as an empty name and accepted.
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        // A QInputDialog has a setter of its own for the text; in any other dialog the first line
        // edit found gets it. A dialog with neither is simply accepted.
        if (auto* input = qobject_cast<QInputDialog*>(dialog))
            input->setTextValue(text);
        else if (auto* line = dialog->findChild<QLineEdit*>())
            line->setText(text);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Clicks the button of the next modal dialog that bears the text.
void clickOnNextDialog(const QString& button)
{
    // Queued ahead of the dialog and repeated until one is up, in the same way as answerNextInput.
    QTimer::singleShot(0, [button] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            clickOnNextDialog(button);
            return;
        }
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
            // The whole text has to match, mnemonic sign included: a button labelled "&No" is not
            // found as "No".
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        }
        // Without such a button the dialog is rejected, which ends its event loop; otherwise the
        // test would hang instead of failing.
        dialog->reject();
    });
}

// Returns the first action with the text, hidden ones included, unlike texts() and isEnabled().
// Null means there is none, so a test that follows it with ->menu() relies on the entry being
// there.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Keeps the menu's order, so tests can compare whole sequences and not just look for single
// entries.
QStringList texts(const QMenu* menu)
{
    QStringList result;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible())
            result << action->text();
    }
    return result;
}

// Whether the menu's visible entry with this text is enabled (false when there is none).
bool isEnabled(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->text() == text)
            return action->isEnabled();
    }
    return false;
}

// Adds a browser pane, its controller and a selection model to the project that CommandsTest sets
// up. SetUp gives the controller no root folder: a test makes its objects and then calls
// setRootFolder itself or through showTree(). After that it acts by menu, by drop or by real input
// and checks the project, the undo stack and the selection.
class EventsBrowserTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A fatal failure in the base class only returns from that function, so it has to be asked
        // for here; going on would build the pane on a project that may not exist.
        if (HasFatalFailure())
            return;
        browser = std::make_unique<BrowserWidget>();
        controller = new EventsBrowserController(browser.get(), project.get(), browser.get());
        selection = std::make_unique<ManagedObjectSelectionModel>();
        controller->setSelectionModel(selection.get());
    }
    void TearDown() override
    {
        // The pane goes first, because its controller was given the selection model; both go
        // before the base class takes down its part.
        browser.reset();
        selection.reset();
        CommandsTest::TearDown();
    }
    // The last object of the list becomes the current one; an empty list clears both the selection
    // and the current object.
    void selectObjects(const QList<ManagedObject*>& objects)
    {
        selection->setSelection(objects);
        selection->setCurrent(objects.isEmpty() ? nullptr : objects.last());
    }
    // Builds a new menu at each call and hands it to the caller. Check marks and entries reflect
    // the state at that moment, so a test asks again after each change it wants to see.
    std::unique_ptr<QMenu> contextMenu() { return std::unique_ptr<QMenu>(controller->createContextMenu(nullptr)); }
    // The master event folder's tree shown and focused, as a designer sees the pane; null when the
    // browser is never shown.
    FilteringTreeView* showTree()
    {
        // The folder is set before the window shows, so the tree has its rows when the first
        // picture is taken or the first click lands.
        controller->setRootFolder(masterEvents());
        browser->resize(300, 300);
        browser->show();
        QApplication::setActiveWindow(browser.get());
        if (!QTest::qWaitForWindowExposed(browser.get()))
            return nullptr;
        FilteringTreeView* tree = browser->treeView();
        tree->setFocus();
        return tree;
    }
    // A press on the point and a move with the button held beyond the drag distance: the view starts its drag.
    static void startDrag(QWidget* port, const QPoint& from)
    {
        // The press waits 1000 ms, which sets it apart from a click sent just before. The button
        // is not released here, so callers go on with the press still unfinished.
        QTest::mousePress(port, Qt::LeftButton, {}, from, 1000);
        const QPoint to = from + QPoint(QApplication::startDragDistance() * 3, 0);
        for (const QPoint& at : { from + QPoint(1, 0), to }) {
            QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(port, &move);
        }
    }
    // Tags are made by putting a name on an event; the tag object is then looked up by that name,
    // in whatever case it was stored.
    Tag* newTag(const QString& name, Event* on)
    {
        edit([&] { on->addTag(name); });
        return qobject_cast<Tag*>(workspace()->findTag(name));
    }

    std::unique_ptr<BrowserWidget> browser;
    EventsBrowserController* controller = nullptr;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
};

} // namespace

TEST_F(EventsBrowserTest, ShowsTheMasterEventFolderWithTwoFooterButtonsAndTheDragFormats)
{
    Folder* folder = newFolder("Music", masterEvents());
    newEvent("Theme", folder);
    controller->setRootFolder(masterEvents());
    EXPECT_EQ(controller->rootObject(), masterEvents());
    EXPECT_TRUE(controller->findIndex(folder).isValid());
    const QList<SimpleButton*> buttons = browser->findChildren<SimpleButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // Compared as a whole list, so both the order of the formats and the absence of others count.
    EXPECT_EQ(controller->model()->mimeTypes(),
              QStringList({ "application/x-sarnel-workspacebrowser-internal-dragndrop", "text/uri-list" }));
    // Drags offer copy only, so the view never removes dragged rows itself.
    EXPECT_EQ(controller->model()->supportedDragActions(), Qt::CopyAction);
}

TEST_F(EventsBrowserTest, TheContextMenuDependsOnTheSelection)
{
    Folder* folder = newFolder("Folder", masterEvents());
    Event* event = newEvent("Event");
    Event* host = newEvent("Host");
    Event* nested = newEvent("Nested");
    // Putting Nested into Host is what sets up the last case, the one selection that offers "Move
    // to Top Level".
    edit([&] { host->addItem(nested); });
    controller->setRootFolder(masterEvents());

    // Each flag stands for a group of entries that come and go together: creation for "New Event"
    // and "New Folder", assignment for the four entries from "Assign to Bank" to "Refresh Output
    // Format".
    struct Case
    {
        const char* name;
        QList<ManagedObject*> selected;
        bool offersCreation;
        bool offersAssignment;
        bool offersMoveToTop;
    };
    const Case cases[] = {
        { "nothing", {}, true, false, false },
        { "one folder", { folder }, true, false, false },
        { "one event", { event }, false, true, false },
        { "event and folder", { event, folder }, false, false, false },
        { "private event", { nested }, false, false, true },
    };
    for (const Case& test : cases) {
        selectObjects(test.selected);
        const auto menu = contextMenu();
        const QStringList entries = texts(menu.get());
        EXPECT_EQ(entries.contains("New Event"), test.offersCreation) << test.name;
        EXPECT_EQ(entries.contains("New Folder"), test.offersCreation) << test.name;
        for (const char* text : { "Assign to Bank", "Assign to Tag", "Add to Defaults", "Refresh Output Format" })
            EXPECT_EQ(entries.contains(text), test.offersAssignment) << test.name << " " << text;
        EXPECT_EQ(entries.contains("Move to Top Level"), test.offersMoveToTop) << test.name;
        // The commands over the selection are always there, in this order; those that need a selection are
        // disabled without one. Recovery ends the menu.
        const QStringList commands { "Copy Path", "Copy GUID", "Find references...", "Copy", "Paste", "Duplicate",
            "Delete" };
        // Cuts seven entries out of the menu starting at "Copy Path", so the check fails when one
        // is absent, out of order or separated from the others by another entry.
        EXPECT_EQ(entries.mid(entries.indexOf(commands.first()), commands.size()), commands) << test.name;
        EXPECT_EQ(entries.value(entries.size() - 1), "Recover...") << test.name;
        // "Paste" is left out of this loop: the test requires it to be present but says nothing
        // about when it is enabled.
        for (const char* text : { "Copy", "Duplicate", "Delete" })
            EXPECT_EQ(isEnabled(menu.get(), text), !test.selected.isEmpty()) << test.name << " " << text;
    }
}

TEST_F(EventsBrowserTest, TheSourceControlSubmenuHoldsTheSelectionOnlyWithAReadyProvider)
{
    Folder* folder = newFolder("Folder", masterEvents());
    Event* event = newEvent("Event", folder);
    Event* other = newEvent("Other");
    controller->setRootFolder(masterEvents());
    // Builds a menu and returns what its source control submenu holds. A list with a single null
    // stands for "no such submenu", which keeps that apart from a submenu with an empty selection.
    const auto sourceControlObjects = [&]() -> QList<ManagedObject*> {
        const auto menu = contextMenu();
        for (QAction* action : menu->actions()) {
            if (auto* sub = qobject_cast<SourceControlMenu*>(action->menu()))
                return sub->objects();
        }
        return { nullptr };
    };
    const QList<ManagedObject*> none { nullptr };
    selectObjects({ event, other });
    EXPECT_EQ(sourceControlObjects(), none);

    auto* provider = new FakeSourceControlProvider;
    // The test keeps its own pointer to the provider in held, apart from the plain pointer that
    // the project gets.
    held.append(ManagedObjectPtr(provider));
    provider->initialize(project->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(),
                         Entity::Generic);
    project->setSourceControlProvider(provider);
    // A provider that is not ready offers nothing yet.
    EXPECT_EQ(sourceControlObjects(), none);
    provider->initializedFlag = true;
    // The same selection now yields both events: the lambda builds the menu again, so the changed
    // flag shows without any signal.
    EXPECT_EQ(sourceControlObjects(), (QList<ManagedObject*> { event, other }));
    selectObjects({ folder });
    EXPECT_EQ(sourceControlObjects(), (QList<ManagedObject*> { folder }));
    // Leaves the project without a provider before the fixture takes the project down.
    project->setSourceControlProvider(nullptr);
}

TEST_F(EventsBrowserTest, ABankEntryTogglesTheAssignmentOfAllSelectedEvents)
{
    Event* inBank = newEvent("a");
    Event* notInBank = newEvent("b");
    Bank* bank = newBank("Level");
    edit([&] { bank->addEvent(inBank); });
    Folder* empty = newFolder("Empty", masterBanks(), "BankFolder");
    Q_UNUSED(empty);
    controller->setRootFolder(masterEvents());
    selectObjects({ inBank, notInBank });

    auto menu = contextMenu();
    QMenu* banks = entry(menu.get(), "Assign to Bank")->menu();
    // A bank folder without banks does not show.
    EXPECT_EQ(texts(banks), QStringList({ "Master Bank", "Level", "New Bank..." }));
    QAction* level = entry(banks, "Level");
    // One of the two selected events is in the bank, which shows as unchecked. Triggering then
    // adds the other one and takes none out, so the bank goes from 1 to 2 events. With both
    // inside, the entry is checked and the next trigger takes it from 2 to 0.
    EXPECT_FALSE(level->isChecked());
    level->trigger();
    EXPECT_EQ(bank->events().size(), 2);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Change Bank Assignment"));

    menu = contextMenu();
    level = entry(entry(menu.get(), "Assign to Bank")->menu(), "Level");
    EXPECT_TRUE(level->isChecked());
    level->trigger();
    EXPECT_TRUE(bank->events().isEmpty());
}

TEST_F(EventsBrowserTest, NewBankRefusesNamesakesAndNamesThatCannotNameAFile)
{
    Event* event = newEvent("a");
    newBank("Level");
    controller->setRootFolder(masterEvents());
    selectObjects({ event });
    // Serves as the baseline for refusals: an unchanged index means that no undo step was made, so
    // nothing was created.
    const int steps = undoStack()->index();
    struct Case
    {
        QString typed;
        QString text;
    };
    // An empty text means that the wording is not compared, as for "..". "LEVEL" is refused
    // because of the existing "Level", so bank names are compared without regard to letter case.
    const Case refused[] = {
        { "LEVEL", "A bank called \"LEVEL\" already exists." },
        { "..", QString() },
        { "", QString() },
    };
    for (const Case& test : refused) {
        // Made anew in each pass, so that its lists hold the messages of that one attempt.
        AnsweringInterceptor answers(QMessageBox::Ok);
        // QString("") is empty but not null, so the helper accepts the dialog with an empty name
        // instead of rejecting it.
        answerNextInput(test.typed.isEmpty() ? QString("") : test.typed);
        controller->assignSelectedEventsToNewBank();
        EXPECT_EQ(undoStack()->index(), steps) << test.typed.toStdString();
        // An empty name ends the command without a word; the other names are refused with a
        // message box.
        if (test.typed.isEmpty()) {
            EXPECT_TRUE(answers.titles.isEmpty());
        } else {
            ASSERT_EQ(answers.titles, QStringList({ "Name Bank" })) << test.typed.toStdString();
            if (!test.text.isEmpty()) {
                EXPECT_EQ(answers.texts.first(), test.text);
            }
            EXPECT_EQ(answers.informativeTexts.first(), QStringLiteral("A bank shall not be created."));
        }
    }
    answerNextInput("Boss");
    controller->assignSelectedEventsToNewBank();
    // Creating the bank and putting the event into it make a single step, so one undo takes both
    // back.
    EXPECT_EQ(undoStack()->index(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Change Bank Assignment to New Bank"));
    EXPECT_EQ(event->banks().size(), 1);
}

TEST_F(EventsBrowserTest, NewTagRefusesSpacesAndExistingNamesAndTagsAllSelectedEventsInOneStep)
{
    Event* a = newEvent("a");
    Event* b = newEvent("b");
    Event* c = newEvent("c");
    newTag("loud", a);
    controller->setRootFolder(masterEvents());
    selectObjects({ a, b, c });
    // The first three differ in where the space stands: inside, before or after the word. A
    // leading or trailing space is refused like any other and not trimmed away.
    const struct
    {
        const char* typed;
        const char* text;
    } refused[] = {
        { "two words", "Tag names cannot have spaces." },
        { " lead", "Tag names cannot have spaces." },
        { "trail ", "Tag names cannot have spaces." },
        { "loud", "There is already a tag named \"loud\"." },
        // The project finds tags without regard to letter case, so a case variant is a namesake.
        { "LOUD", "There is already a tag named \"LOUD\"." },
    };
    const int steps = undoStack()->index();
    for (const auto& test : refused) {
        AnsweringInterceptor answers(QMessageBox::Ok);
        answerNextInput(QString::fromLatin1(test.typed));
        controller->tagEventsWithNewTag();
        ASSERT_EQ(answers.titles, QStringList({ "Name Tag" })) << test.typed;
        EXPECT_EQ(answers.texts.first(), QString::fromLatin1(test.text)) << test.typed;
        EXPECT_EQ(undoStack()->index(), steps);
    }
    // An empty name is a cancel.
    answerNextInput(QString(""));
    controller->tagEventsWithNewTag();
    // The index is the same as before the first attempt, so neither the refusals nor the cancel
    // left a step behind.
    EXPECT_EQ(undoStack()->index(), steps);

    answerNextInput("quiet");
    controller->tagEventsWithNewTag();
    // One step covers the new tag and its assignment to all three events.
    EXPECT_EQ(undoStack()->index(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Tag Events with New Tag"));
    // Just "loud" and "quiet": the refused names left no tag in the project.
    EXPECT_EQ(workspace()->tags().size(), 2);
    ManagedObject* tag = workspace()->findTag("quiet");
    ASSERT_NE(tag, nullptr);
    for (Event* event : { a, b, c })
        EXPECT_TRUE(event->tags().contains(tag));
}

TEST_F(EventsBrowserTest, TagAndDefaultTogglesActOnTheSelectedEvents)
{
    Event* a = newEvent("a");
    Event* b = newEvent("b");
    Tag* loud = newTag("loud", a);
    controller->setRootFolder(masterEvents());
    selectObjects({ a, b });
    auto menu = contextMenu();
    QAction* tagEntry = entry(entry(menu.get(), "Assign to Tag")->menu(), "loud");
    // Only a carries the tag, so the mixed selection shows as unchecked and the trigger adds the
    // tag to b instead of removing it from a.
    EXPECT_FALSE(tagEntry->isChecked());
    tagEntry->trigger();
    EXPECT_TRUE(b->tags().contains(loud));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Change Tag Assignment"));

    // Taken from the menu built before the tag changed; the entry still acts on both selected
    // events.
    QAction* defaults = entry(menu.get(), "Add to Defaults");
    EXPECT_FALSE(defaults->isChecked());
    defaults->trigger();
    EXPECT_TRUE(a->isDefault() && b->isDefault());
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Toggle in Defaults"));
    // The row now shows the default badge and filter bit.
    EXPECT_EQ(controller->findIndex(a).data(FilterFlagsRole).toInt(), int(BrowserItemAdapter::DefaultFlag));
}

TEST_F(EventsBrowserTest, TheSearchTermMenuPutsTermsIntoTheSearchBox)
{
    controller->setRootFolder(masterEvents());
    QMenu menu;
    controller->populateSearchTerms(&menu);
    // Without a tag in the project the submenu is left out altogether and not shown empty.
    EXPECT_EQ(entry(&menu, "Filter by Tag"), nullptr);
    // Each trigger replaces what the search box held. The exact comparisons below would fail if
    // terms were added to one another.
    entry(&menu, "Filter by Unassigned Events")->trigger();
    EXPECT_EQ(browser->searchBox()->text(), QStringLiteral("#unassigned"));
    // The term holds a type name and not the label: "Event Cone Angle" becomes AngleParameter
    // inside the query.
    entry(entry(&menu, "Filter by Built-In Parameter")->menu(), "Event Cone Angle")->trigger();
    EXPECT_EQ(browser->searchBox()->text(), QStringLiteral("#query:(AngleParameter)"));
    entry(entry(entry(&menu, "Filter by Effect")->menu(), "Zevo Deprecated")->menu(), "Zevo Lowpass")->trigger();
    EXPECT_EQ(browser->searchBox()->text(), QStringLiteral("#query:(LowpassEffect)"));

    newTag("loud", newEvent("a"));
    // A second menu, because the function fills the one it is given; the first still holds the
    // entries from before the tag existed.
    QMenu withTags;
    controller->populateSearchTerms(&withTags);
    entry(entry(&withTags, "Filter by Tag")->menu(), "loud")->trigger();
    EXPECT_EQ(browser->searchBox()->text(), QStringLiteral("#loud"));
}

TEST_F(EventsBrowserTest, EventsDroppedOnAnEventNestAndOnAFolderMove)
{
    Event* host = newEvent("Host");
    Event* dropped = newEvent("Dropped");
    Folder* folder = newFolder("Folder", masterEvents());
    controller->setRootFolder(masterEvents());
    ManagedObjectDragDropMimeData data;
    data.setObjects(controller->dragFormat(), { dropped });
    const int steps = undoStack()->index();
    // Row -1 with a valid parent is Qt's way of saying that the drop landed on that item itself
    // and not between two rows.
    EXPECT_TRUE(controller->model()->dropMimeData(&data, Qt::CopyAction, -1, 0, controller->findIndex(host)));
    EXPECT_EQ(undoStack()->index(), steps + 1);
    EXPECT_FALSE(host->items().isEmpty());
    // Nesting makes the host refer to the event; the event keeps its own place in the master
    // folder.
    EXPECT_EQ(dropped->folder(), masterEvents());

    // The same data dropped on a folder changes the event's folder instead, so the target decides
    // what a drop does.
    EXPECT_TRUE(controller->model()->dropMimeData(&data, Qt::CopyAction, -1, 0, controller->findIndex(folder)));
    EXPECT_EQ(dropped->folder(), folder);
}

TEST_F(EventsBrowserTest, AudioFileDropsAreCheckedAndRunAfterTheDrag)
{
    ASSERT_TRUE(writeFile("theme.wav"));
    QFile text(onDisk("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();
    controller->setRootFolder(masterEvents());
    QMimeData mixed;
    // One text file beside an audio file is enough to refuse the drop as a whole; the audio file
    // alone is accepted below. Both files exist on disk, so the refusal does not come from a
    // missing file.
    mixed.setUrls({ QUrl::fromLocalFile(onDisk("theme.wav")), QUrl::fromLocalFile(onDisk("notes.txt")) });
    EXPECT_FALSE(controller->model()->canDropMimeData(&mixed, Qt::CopyAction, -1, 0, QModelIndex()));
    QMimeData audio;
    audio.setUrls({ QUrl::fromLocalFile(onDisk("theme.wav")) });
    EXPECT_TRUE(controller->model()->canDropMimeData(&audio, Qt::CopyAction, -1, 0, QModelIndex()));

    const int rows = controller->model()->rowCount();
    // The invalid parent stands for the pane's empty space, not for a row.
    EXPECT_TRUE(controller->model()->dropMimeData(&audio, Qt::CopyAction, -1, 0, QModelIndex()));
    // Nothing yet: the creation runs once control is back in the event loop.
    EXPECT_EQ(controller->model()->rowCount(), rows);
    // Queued before the wait, because the dialog opens inside the event loop that wait() runs.
    // Queued afterwards, the click would come too late and the dialog would stay open.
    clickOnNextDialog(QStringLiteral("Create"));
    QSignalSpy inserted(controller->model(), &QAbstractItemModel::rowsInserted);
    EXPECT_TRUE(inserted.wait(5000));
    EXPECT_GT(controller->model()->rowCount(), rows);
}

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

TEST_F(EventsBrowserTest, ScreenshotOfAFilteredPaneShowsMatchesWithTheirAncestors)
{
    Folder* ambience = newFolder("Ambience", masterEvents());
    Folder* wind = newFolder("Wind", ambience);
    Folder* weapons = newFolder("Weapons", masterEvents());
    Folder* guns = newFolder("Guns", weapons);
    Folder* ui = newFolder("UI", masterEvents());
    Bank* bank = newBank("Level");
    const QList<QPair<Folder*, QString>> groups = {
        { wind, "Gust" }, { ambience, "Room Tone" }, { guns, "Gun Shot" }, { weapons, "Reload" }, { ui, "Click" },
    };
    QList<Event*> shots;
    // The five groups take turns, so each gets 40 events numbered from 01 to 40. For i = 7 the
    // group is 7 % 5 = 2, Guns, and the number is 7 / 5 + 1 = 2, which gives "Gun Shot 02".
    for (int i = 0; i < 200; ++i) {
        const auto& group = groups.at(i % groups.size());
        Event* event = newEvent(QStringLiteral("%1 %2").arg(group.second).arg(i / groups.size() + 1, 2, 10,
                                                                               QLatin1Char('0')),
                                group.first);
        edit([&] {
            // Every third event stays out of the bank and every seventh becomes a default. The two
            // rhythms overlap, so the pictures show rows with either badge, both or neither.
            if (i % 3 != 0)
                bank->addEvent(event);
            if (i % 7 == 0)
                event->setIsDefault(true);
        });
        if (group.first == guns)
            shots.append(event);
    }
    controller->setRootFolder(masterEvents());
    controller->view()->expandAll();
    browser->resize(360, 640);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));

    browser->searchBox()->setText(QStringLiteral("gun shot"));
    QTreeView* tree = controller->view();
    const QModelIndex gunsRow = controller->findIndex(guns);
    const QModelIndex weaponsRow = controller->findIndex(weapons);
    // Neither "Weapons" nor "Guns" holds the whole search text; both stay because the matching
    // events lie below them.
    EXPECT_FALSE(tree->isRowHidden(weaponsRow.row(), weaponsRow.parent()));
    EXPECT_FALSE(tree->isRowHidden(gunsRow.row(), gunsRow.parent()));
    const QModelIndex shot = controller->findIndex(shots.first());
    EXPECT_FALSE(tree->isRowHidden(shot.row(), shot.parent()));
    const QModelIndex ambienceRow = controller->findIndex(ambience);
    EXPECT_TRUE(tree->isRowHidden(ambienceRow.row(), ambienceRow.parent()));
    // The events directly in Weapons are all named "Reload", so the item after the Guns folder
    // does not match and has to go although its folder stays.
    const QModelIndex reload = controller->findIndex(weapons->items().value(1));
    EXPECT_TRUE(tree->isRowHidden(reload.row(), reload.parent()));

    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
        + QStringLiteral("/EventsPaneScreenshot.png");
    EXPECT_TRUE(browser->grab().save(path));
    // And the whole tree without the search, for the look of the badges.
    browser->searchBox()->clear();
    EXPECT_TRUE(browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
                                     + QStringLiteral("/EventsPaneUnfilteredScreenshot.png")));
}

// Words typed into the search box find names that hold a "#" by any of their words; a plain word
// still does not find a tag, a "#" word does. A search that leaves no row says so in the pane.
TEST_F(EventsBrowserTest, TypedSearchesFindNamesWithHashesAndSayWhenNothingMatches)
{
    Folder* weapons = newFolder("Weapons", masterEvents());
    Folder* shots = newFolder("Shots #A", masterEvents());
    Event* loud = newEvent(QStringLiteral("Shot #2 Loud"), weapons);
    Event* quiet = newEvent(QStringLiteral("Quiet"), weapons);
    Event* gun = newEvent(QStringLiteral("Gun #1"), shots);
    newTag(QStringLiteral("impact"), loud);
    newTag(QStringLiteral("loud"), quiet);
    FilteringTreeView* tree = showTree();
    ASSERT_NE(tree, nullptr);
    const QList<Event*> events { loud, quiet, gun };
    // An event counts as shown if neither its row nor any row above it is hidden. Whether the
    // folders are expanded is not asked, so a match in a folded folder counts as well.
    const auto shown = [&] {
        QList<Event*> visible;
        for (Event* event : events) {
            bool hidden = false;
            for (QModelIndex index = controller->findIndex(event); index.isValid(); index = index.parent())
                hidden = hidden || tree->isRowHidden(index.row(), index.parent());
            if (!hidden)
                visible.append(event);
        }
        return visible;
    };
    // Event names, folder names and tags all take part. "#loud" finds Quiet by its tag and not
    // "Shot #2 Loud", whose name has the word without "#". "#A Gun" finds "Gun #1", where "#A"
    // stands only in the folder's name. In "Loud impact" the second word exists only as a tag, so
    // nothing is left.
    const struct
    {
        const char* typed;
        QList<Event*> found;
    } cases[] = {
        { "Loud", { loud } },
        { "shot loud", { loud } },
        { "Shot #2", { loud } },
        { "#2", { loud } },
        { "#impact", { loud } },
        { "#loud", { quiet } },
        { "Gun", { gun } },
        { "#A Gun", { gun } },
        { "impact", {} },
        { "Loud impact", {} },
        { "zzz", {} },
    };
    QLineEdit* box = browser->searchBox()->lineEdit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setFocus();
        // Select all and Backspace empty the box by keys, so clearing takes the same way through
        // the widget as typing does.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        // The filter may run some time after the last key, so the rows and the notice are polled
        // together until both fit. An empty result must come with the notice, and a match must
        // come without it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == c.found && tree->showsNoMatches() == c.found.isEmpty(); }, 5000))
            << shown().size() << " events shown, no matches said: " << tree->showsNoMatches();
    }
    // The pane says so in words: its picture holds text where the rows would be.
    const QImage said = tree->viewport()->grab().toImage();
    browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/EventsPaneNoMatches.png"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown().size() == events.size() && !tree->showsNoMatches(); }, 5000));
    // A pixel near the lower left corner stands for the plain background, away from the words in
    // the upper part.
    const QColor background = said.pixelColor(2, said.height() - 3);
    // Counts the pixels that differ from the background within the top 40 lines. A few could be an
    // edge or a border; more than 20 are taken for words.
    int textPixels = 0;
    for (int y = 0; y < std::min(40, said.height()); ++y) {
        for (int x = 0; x < said.width(); ++x)
            textPixels += said.pixelColor(x, y) != background ? 1 : 0;
    }
    EXPECT_GT(textPixels, 20) << "the empty pane shows no words";
    const QColor text = tree->palette().color(QPalette::Text);
    // The relative luminance of WCAG: each channel is made linear, then weighted. The contrast
    // ratio below follows from it, with 4.5 as the minimum for normal text. Black on white gives
    // (1 + 0.05) / (0 + 0.05) = 21.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double lighter = std::max(luminance(text), luminance(background));
    const double darker = std::min(luminance(text), luminance(background));
    EXPECT_GE((lighter + 0.05) / (darker + 0.05), 4.5) << "the words' contrast with the pane";
}

// A query typed into the search box finds what it names, revealing a match inside folded folders
// (which fold again when the search ends); a query of what cannot be queried says so, not "No matches".
TEST_F(EventsBrowserTest, QueriesFindWhatTheyNameOrSayWhatCannotBeQueriedAndRevealTheirMatches)
{
    Folder* weapons = newFolder("Weapons", masterEvents());
    Folder* guns = newFolder("Guns", weapons);
    Event* beep = newEvent(QStringLiteral("Beep"), guns);
    Event* other = newEvent(QStringLiteral("Other"), masterEvents());
    edit([&] { beep->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, QStringLiteral("Speed"), 0.0, 10.0); });
    FilteringTreeView* tree = showTree();
    ASSERT_NE(tree, nullptr);
    // Both folders start folded, so Beep is seen only if the search unfolds Weapons and Guns for
    // it.
    tree->collapseAll();
    const QModelIndex weaponsRow = controller->findIndex(weapons);
    const QModelIndex gunsRow = controller->findIndex(guns);
    const QList<Event*> events { beep, other };
    // The events a designer sees: not hidden, and every folder above them unfolded.
    const auto seen = [&] {
        QList<Event*> visible;
        for (Event* event : events) {
            bool shows = true;
            const QModelIndex row = controller->findIndex(event);
            for (QModelIndex index = row; index.isValid(); index = index.parent()) {
                shows = shows && !tree->isRowHidden(index.row(), index.parent());
                // The event's own row is skipped: whether it is expanded itself has no bearing on
                // whether it can be seen.
                if (index != row)
                    shows = shows && tree->isExpanded(index);
            }
            if (shows)
                visible.append(event);
        }
        return visible;
    };
    const QString cannot = QStringLiteral("cannot be queried. Properties that can: ");
    // Matches have no notice. The others give just its beginning, because the text goes on with
    // the list of properties that can be queried. A valid query without a hit says "No matches",
    // which keeps it apart from a query that cannot be answered.
    const struct
    {
        const char* typed;
        QList<Event*> found;
        QString notice; // the start of what the empty pane says
    } cases[] = {
        { "#query:(GameParameter.name == \"Speed\")", { beep }, QString() },
        { "#query:(GameParameter.name != \"Speed\")", {}, QStringLiteral("No matches") },
        { "#query:(GameParameter)", { beep }, QString() },
        { "#query:(Event.name == \"Beep\")", {}, QStringLiteral("Event.name ") + cannot },
        { "#query:(Event.name != \"Beep\")", {}, QStringLiteral("Event.name ") + cannot },
        { "#query:(Event.note == \"loud\")", {}, QStringLiteral("Event.note ") + cannot },
        { "#query:(Event.nme == \"Beep\")", {}, QStringLiteral("Event has no property \"nme\".") },
        { "#query:(Evnt.name == \"Beep\")", {}, QStringLiteral("The query names \"Evnt\", which is no kind of object.") },
        { "#query:(Evnt)", {}, QStringLiteral("The query names \"Evnt\", which is no kind of object.") },
        { "zzz", {}, QStringLiteral("No matches") },
        { "Beep", { beep }, QString() },
    };
    QLineEdit* box = browser->searchBox()->lineEdit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Goes on once Weapons is folded or no event is seen. A folder left open by the previous
        // search would let Beep be seen without having been revealed by the next one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen().isEmpty() || !tree->isExpanded(weaponsRow); }, 5000))
            << "the search's unfolding ends with it";
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        // Every text starts with an empty one, so startsWith alone would let any notice pass for a
        // match; comparing the two isEmpty() answers closes that gap.
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen() == c.found && tree->noMatchesNotice().startsWith(c.notice)
                                                 && tree->noMatchesNotice().isEmpty() == c.notice.isEmpty(); },
            5000))
            << seen().size() << " events seen; the pane says: " << tree->noMatchesNotice().toStdString();
    }
    // The last case, "Beep", has a match, so no notice may be left over from the cases before it.
    EXPECT_TRUE(tree->noMatchesNotice().isEmpty());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // The first key typed replaces the selected text, so the box goes from one search to the next
    // without being empty in between as a step of its own.
    QTest::keyClicks(box, QStringLiteral("#query:(Event.name == \"Beep\")"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->noMatchesNotice().contains(cannot); }, 5000));
    browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/EventsPaneQueryRefused.png"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tree->isExpanded(weaponsRow) && !tree->isExpanded(gunsRow); }, 5000))
        << "the folders the search unfolded fold again";
    // Row 0 under Guns is Beep: it is out of sight because its folders are folded, not because the
    // filter still hides it.
    EXPECT_TRUE(tree->isRowHidden(0, gunsRow) == false);
}

// A query typed key by key: each time what the empty pane says changes, the pane shows it (what the
// window shows of the pane is what the pane paints when made to paint whole), also while it stays
// empty from one key to the next.
TEST_F(EventsBrowserTest, TheEmptyPaneShowsWhatItSaysAfterEveryKeyOfAQuery)
{
    newEvent(QStringLiteral("Beep"), masterEvents());
    FilteringTreeView* tree = showTree();
    ASSERT_NE(tree, nullptr);
    QWidget* pane = tree->viewport();
    // What the window shows of the pane, from the screen, beside what the pane paints when asked.
    const auto shown = [&] {
        const QPoint at = pane->mapTo(browser.get(), QPoint(0, 0));
        return pane->screen()
            ->grabWindow(browser->winId(), at.x(), at.y(), pane->width(), pane->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // grab() makes the pane paint itself again, so this is what it ought to show. A repaint that
    // was never asked for appears as a difference from shown(). Both pictures get the same format,
    // since images of different formats do not compare equal.
    const auto painted = [&] { return pane->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const struct
    {
        const char* typed;
        QString notice;
    } cases[] = {
        { "#query:(Evnt)", QStringLiteral("The query names \"Evnt\", which is no kind of object.") },
        { "#query:(Event.nme == \"Beep\")", QStringLiteral("Event has no property \"nme\".") },
        { "zzz", QStringLiteral("No matches") },
    };
    QLineEdit* box = browser->searchBox()->lineEdit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Waits until the notice of the previous case is gone, so that it cannot be taken for the
        // answer to the first key of this one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->noMatchesNotice().isEmpty(); }, 5000));
        // One key at a time with a comparison after each, because a notice can change to another
        // while the pane stays empty, and no row then appears or goes to cause a repaint.
        for (const QChar key : QString::fromUtf8(c.typed)) {
            QTest::keyClicks(box, QString(key));
            EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == painted(); }, 2000))
                << "after " << qPrintable(box->text()) << " the pane says \"" << qPrintable(tree->noMatchesNotice())
                << "\", not what it shows";
        }
        // Asks for both conditions in the same moment: the final notice is set and the screen
        // shows it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->noMatchesNotice() == c.notice && shown() == painted(); }, 5000))
            << "the pane says: " << qPrintable(tree->noMatchesNotice());
    }
}

// Shift+F10 on a selected event opens the menu of that event at its row, and keeps the selection.
TEST_F(EventsBrowserTest, ShiftF10OpensTheSelectedRowsMenu)
{
    Folder* weapons = newFolder("Weapons", masterEvents());
    Event* shot = newEvent(QStringLiteral("Shot"), weapons);
    FilteringTreeView* tree = showTree();
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    const QModelIndex row = controller->findIndex(shot);
    // A real click makes the row current and selected, as the later checks expect to find it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->currentIndex() == row; }, 5000));
    QRect shownAt;
    QStringList entries;
    // Queued before the key press and run while the menu is open. The entries are checked straight
    // after the key press, so the press must not return before the menu has closed.
    QTimer::singleShot(0, [&] {
        // An assertion in here ends just the lambda; the test goes on, and the check for empty
        // entries below then reports that no menu came.
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shownAt = menu->geometry();
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->text();
        }
        // Closes the menu, which lets the key press below return.
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(entries.isEmpty()) << "a menu opened";
    EXPECT_TRUE(entries.contains(QStringLiteral("Open Event in..."))) << "the event's own menu: " << qPrintable(entries.join(QStringLiteral(", ")));
    // The menu's corner has to be at the centre of the row in screen coordinates and not at the
    // mouse position.
    EXPECT_EQ(shownAt.topLeft(), tree->viewport()->mapToGlobal(tree->visualRect(row).center())) << "at the row";
    EXPECT_EQ(tree->currentIndex(), row);
    EXPECT_TRUE(tree->selectionModel()->isSelected(row)) << "the menu is the selection's";
}

namespace {

// The text a row's option gets, as the painter sees it.
class DelegateProbe : public ManagedObjectItemDelegate
{
public:
    using ManagedObjectItemDelegate::ManagedObjectItemDelegate;
    // initStyleOption is protected in Qt's delegates, so a subclass is needed to call it. The
    // option starts blank, so the text returned is what the delegate put there for this index.
    QString textOf(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.text;
    }
};

} // namespace

TEST_F(EventsBrowserTest, TheDetailTextFlagShowsEventsByTheirPath)
{
    Folder* music = newFolder("Music", masterEvents());
    Event* theme = newEvent("Theme", music);
    controller->setRootFolder(masterEvents());
    const QModelIndex row = controller->findIndex(theme);
    DelegateProbe delegate(project.get());
    EXPECT_EQ(delegate.textOf(row), QStringLiteral("Theme"));
    delegate.setDetailTextEnabled(true);
    // Equal to the model's detail text and, by the next check, holding the folder's name: the
    // first alone would also pass if the role gave just the event's name.
    EXPECT_EQ(delegate.textOf(row), row.data(DetailTextRole).toString());
    EXPECT_TRUE(delegate.textOf(row).contains(QStringLiteral("Music")));
    // A folder's detail text is its name.
    EXPECT_EQ(delegate.textOf(controller->findIndex(music)), QStringLiteral("Music"));
}

TEST_F(EventsBrowserTest, WebAssetDragsAreAcceptedAndADropThatImportsNothingCreatesNothing)
{
    Folder* music = newFolder("Music", masterEvents());
    controller->setRootFolder(masterEvents());
    TallixMimeData web(nullptr);
    EXPECT_TRUE(controller->model()->canDropMimeData(&web, Qt::CopyAction, -1, 0, controller->findIndex(music)));
    // The control case: another format over the same folder is refused, so the folder does not
    // simply take everything.
    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), QByteArray());
    EXPECT_FALSE(controller->model()->canDropMimeData(&other, Qt::CopyAction, -1, 0, controller->findIndex(music)));
    // The drop reports success although it imports nothing; the folder's empty list shows that no
    // object was made on the way.
    EXPECT_TRUE(controller->model()->dropMimeData(&web, Qt::CopyAction, -1, 0, controller->findIndex(music)));
    EXPECT_TRUE(music->items().isEmpty());
}

namespace {

// Counts the signals whose first argument, the upper left index, is this row. A signal for a range
// that begins above the row and merely covers it is not counted.
int changesOf(const QSignalSpy& spy, const QModelIndex& row)
{
    int count = 0;
    for (const QList<QVariant>& signal : spy) {
        if (signal.at(0).value<QModelIndex>() == row)
            ++count;
    }
    return count;
}

} // namespace

TEST_F(EventsBrowserTest, RowsRepaintOnceAfterABurstOfChangesAndNotWhileANameIsTyped)
{
    Event* theme = newEvent("Theme", masterEvents());
    controller->setRootFolder(masterEvents());
    const QModelIndex row = controller->findIndex(theme);
    BrowserItemRefreshTracker* tracker = BrowserItemRefreshTracker::instance();
    QSignalSpy changed(controller->model(), &QAbstractItemModel::dataChanged);
    // The compressor's signal marks the moment at which collected changes are passed on, so the
    // tests can wait for it instead of sleeping.
    QSignalSpy refreshed(tracker->compressor(), &SignalCompressor::triggered);
    // Three edits in a row, each a change of its own, have to end in one trigger and one
    // dataChanged for the row.
    edit([&] { theme->setIsDefault(true); });
    edit([&] { theme->setIsDefault(false); });
    edit([&] { theme->setIsDefault(true); });
    // wait() needs a signal that arrives after the call, so it also shows that the edits did not
    // trigger the refresh on the spot.
    ASSERT_TRUE(refreshed.wait(2000));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(changesOf(changed, row), 1);
    EXPECT_FALSE(tracker->compressor()->isActive());

    // A line edit with the focus holds the refresh until its editing is finished.
    QLineEdit typing;
    typing.show();
    QApplication::setActiveWindow(&typing);
    typing.setFocus();
    // Without the focus on this line edit nothing would hold the refresh back, and the check for
    // zero changes would test the wrong state.
    ASSERT_EQ(QApplication::focusWidget(), &typing);
    changed.clear();
    edit([&] { theme->setIsDefault(false); });
    ASSERT_TRUE(refreshed.wait(2000));
    // The compressor has triggered, yet the row reports nothing: the change is held back after
    // that point and not by delaying the trigger.
    EXPECT_EQ(changesOf(changed, row), 0);
    QTest::keyClicks(&typing, QStringLiteral("New name"));
    // Losing the focus finishes the editing and lets the held refresh out at once, so the count is
    // 1 without another wait.
    typing.clearFocus();
    EXPECT_EQ(changesOf(changed, row), 1);
}

TEST_F(EventsBrowserTest, AnAssetRowRepaintsOnceAfterItsEncodingSettingChanges)
{
    AudioFile* theme = audioFile(QStringLiteral("theme.wav"));
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(theme->fileMapper(), nullptr);
    // A bare model with one row is enough here: the tracker has to reach the row without a browser
    // pane or a controller.
    TreeModel rows;
    ASSERT_TRUE(rows.insertItems(0, { BrowserItemAdapter::create(theme) }));
    const QModelIndex row = rows.index(0, 0);
    ManagedObjectPtr settings = singletonInstance<ProjectSettings>(ManagedObjectFactory(project->model()));
    Platform* platform = settings ? qobject_cast<ProjectSettings*>(settings.data())->activePlatform() : nullptr;
    ASSERT_NE(platform, nullptr);
    // The setting is made directly from its entity; held keeps it alive beyond this block of the
    // test.
    ManagedObjectPtr settingObject(
        project->model()->entity(QStringLiteral("EncodingSetting"))->createInstance(QUuid::createUuid()));
    held.append(settingObject);
    auto* setting = qobject_cast<EncodingSetting*>(settingObject.data());
    ASSERT_NE(setting, nullptr);
    // Ties the setting to the asset and the platform. The edits below change the setting and not
    // the audio file, so this link is what leads from them to the file's row.
    setting->attach(theme, platform);

    BrowserItemRefreshTracker* tracker = BrowserItemRefreshTracker::instance();
    QSignalSpy refreshed(tracker->compressor(), &SignalCompressor::triggered);
    // Making the objects may have left a refresh pending. It is let through first, so that it
    // cannot be counted as the answer to the edits below.
    if (tracker->compressor()->isActive()) {
        ASSERT_TRUE(refreshed.wait(2000));
    }
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    refreshed.clear();
    // Two edits with three changed properties in all, which must still come out as one repaint.
    edit([&] {
        setting->setEncodingFormat(EncodingSetting::Vorbis);
        setting->setQuality(37);
    });
    edit([&] { setting->setLoadingMode(EncodingSetting::StreamFromDisk); });
    ASSERT_TRUE(refreshed.wait(2000));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(changesOf(changed, row), 1);
}

namespace {

// The status-bar texts that reach a widget from its children.
class StatusTips : public QObject
{
public:
    QStringList texts;

protected:
    // Notes the text and returns false, so the event goes on as if no filter were there. StatusTip
    // events pass from a child to its parents, which is why a filter on the pane also sees those
    // of the inline editor.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StatusTip)
            texts << static_cast<QStatusTipEvent*>(event)->tip();
        return false;
    }
};

} // namespace

TEST_F(EventsBrowserTest, InlineRenamesCommitOnlyAcceptableNamesAndReportTheOthers)
{
    Folder* music = newFolder("Music", masterEvents());
    Event* door = newEvent("Door", masterEvents());
    Event* wind = newEvent("Wind", masterEvents());
    controller->setRootFolder(masterEvents());
    browser->resize(300, 300);
    browser->show();
    QApplication::setActiveWindow(browser.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    StatusTips tips;
    browser->installEventFilter(&tips);
    auto* delegate = qobject_cast<ManagedObjectItemDelegate*>(controller->view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QSignalSpy duplicates(delegate, &ManagedObjectItemDelegate::duplicateEntries);

    struct Case
    {
        const char* typed;
        const char* nameAfter;
        const char* tip; // null: no message
        bool duplicate;
    };
    // The cases build on one another, each starting from the name the one before left. "MUSIC" is
    // accepted because only the letter case of the row's own name changes, and from then on the
    // refused inputs leave "MUSIC" in place. "Gust " with its trailing space is dropped without a
    // message.
    const Case cases[] = {
        // A folder's name does not count: only rows of the same kind are compared.
        { "Music", "Music", nullptr, false },
        { "MUSIC", "MUSIC", nullptr, false },
        { "Gust ", "MUSIC", nullptr, false },
        { "", "MUSIC", "Empty input is not permitted", false },
        { "wind", "MUSIC", "wind already exists. Please enter a different name", true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        tips.texts.clear();
        duplicates.clear();
        // Looked up again in each pass, because a rename may have moved the row.
        const QModelIndex row = controller->findIndex(door);
        controller->view()->edit(row);
        auto* editor = controller->view()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Selecting and deleting first leaves the editor empty, so the case with no typed text
        // really commits an empty input.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, QString::fromLatin1(test.typed));
        if (test.duplicate)
            clickOnNextDialog(QStringLiteral("&No"));
        // Return commits the input. For the duplicate name this opens a dialog, which is why the
        // click on its button was queued just before.
        QTest::keyClick(editor, Qt::Key_Return);
        // The view closes its editor with deleteLater. Delivering that here makes sure findChild
        // gets the new editor in the next pass and not the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(door->name(), QString::fromLatin1(test.nameAfter));
        EXPECT_EQ(tips.texts.contains(QString::fromLatin1(test.tip ? test.tip : "")), test.tip != nullptr)
            << tips.texts.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(duplicates.count(), test.duplicate ? 1 : 0);
        if (test.duplicate) {
            // The signal's second argument is the index of the row that already has the name, here
            // Wind.
            EXPECT_EQ(duplicates.first().at(1).value<QModelIndex>(), controller->findIndex(wind));
        }
    }
    EXPECT_EQ(music->name(), QStringLiteral("Music"));
}

namespace {

// The dragged objects of the drag that the view started, or none.
QList<ManagedObject*> startedDrag(QWidget* view)
{
    // A drag is made as a child of its view, which is how it is found here. The objects are copied
    // out before the drag is deleted, since the mime data goes with it; deleting it keeps the next
    // call from finding the same drag again.
    QList<ManagedObject*> dragged;
    for (QDrag* drag : view->findChildren<QDrag*>()) {
        if (auto* data = qobject_cast<ManagedObjectDragDropMimeData*>(drag->mimeData()))
            dragged << data->objects();
        delete drag;
    }
    return dragged;
}

} // namespace

TEST_F(EventsBrowserTest, DragsStartOnlyFromSelectedRows)
{
    Event* door = newEvent("Door");
    Event* wind = newEvent("Wind");
    controller->setRootFolder(masterEvents());
    browser->resize(300, 300);
    browser->show();
    QApplication::setActiveWindow(browser.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    FilteringTreeView* tree = browser->treeView();
    QWidget* port = tree->viewport();
    QItemSelectionModel* rows = tree->selectionModel();
    auto centre = [&](ManagedObject* object) { return tree->visualRect(controller->findIndex(object)).center(); };
    // The invalid parent index means top level, so this works only because both events lie
    // directly in the root folder.
    auto isSelected = [&](ManagedObject* object) { return rows->isRowSelected(controller->findIndex(object).row(), QModelIndex()); };
    // Press on the row, move the mouse with the button held beyond the drag distance, release.
    auto pressAndMove = [&](ManagedObject* object, Qt::KeyboardModifiers modifiers) {
        const QPoint from = centre(object);
        QTest::mousePress(port, Qt::LeftButton, modifiers, from);
        const QPoint to = from + QPoint(QApplication::startDragDistance() * 3, 0);
        // The first move arms the drag, the next one past the drag distance starts it.
        for (const QPoint& at : { from + QPoint(1, 0), to }) {
            QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
            QApplication::sendEvent(port, &move);
        }
        // The drag is collected before the release, so that the list holds what was started by the
        // movement alone.
        QList<ManagedObject*> dragged = startedDrag(tree);
        QTest::mouseRelease(port, Qt::LeftButton, modifiers, to);
        return dragged;
    };

    // A press selects an unselected row, which is then dragged.
    EXPECT_EQ(pressAndMove(door, Qt::NoModifier), QList<ManagedObject*>({ door }));

    // Both selected: a drag from either takes both.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, centre(wind));
    ASSERT_TRUE(isSelected(door) && isSelected(wind));
    QList<ManagedObject*> both = pressAndMove(wind, Qt::NoModifier);
    // The order of the dragged objects is left open, so both lists are sorted by address before
    // they are compared.
    std::sort(both.begin(), both.end());
    QList<ManagedObject*> expected { door, wind };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(both, expected);

    // A Ctrl press takes the row out of the selection: moving from it starts no drag and no
    // rubber band, and the rest of the selection stays.
    rows->select(controller->findIndex(door), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    rows->select(controller->findIndex(wind), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mousePress(port, Qt::LeftButton, Qt::ControlModifier, centre(door));
    ASSERT_FALSE(isSelected(door));
    ASSERT_TRUE(isSelected(wind));
    // The movement ends on Wind's row and not beside Door. A rubber band from Door to there would
    // cover both rows and change their selection, which the checks below would notice.
    const QPoint to = centre(wind) + QPoint(QApplication::startDragDistance() * 3, 0);
    for (const QPoint& at : { centre(door) + QPoint(1, 0), to }) {
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(port, &move);
    }
    EXPECT_TRUE(startedDrag(tree).isEmpty());
    EXPECT_FALSE(isSelected(door));
    EXPECT_TRUE(isSelected(wind));
    // Checked once more after the release, because a view may change its selection then as well as
    // on the press.
    QTest::mouseRelease(port, Qt::LeftButton, Qt::ControlModifier, to);
    EXPECT_FALSE(isSelected(door));
    EXPECT_TRUE(isSelected(wind));
}

namespace {

// Runs `during` when the view makes its drag, as the platform runs what the drag causes before the drag ends:
// offscreen a drag ends as it starts.
class WhileDragging : public QObject
{
public:
    WhileDragging(QAbstractItemView* view, std::function<void()> during)
        : mDuring(std::move(during))
    {
        // The filter sits on the view and not on its viewport, because the view is the parent of
        // the drag and so gets the ChildAdded event.
        view->installEventFilter(this);
    }

    // Doubles as the guard against a second run and as the tests' proof that a drag was started at
    // all.
    bool ran = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The drag is told as it is made, still a plain object; the view makes no other child as a drag starts.
        if (event->type() != QEvent::ChildAdded || ran || static_cast<QChildEvent*>(event)->child()->isWidgetType())
            return false;
        // Set before the callback runs: the callback may itself add a child to the view and come
        // back into this filter.
        ran = true;
        // Runs inside the view's own call that makes the drag, so the callback's changes happen
        // while the view is still in the middle of starting it.
        mDuring();
        return false;
    }

private:
    std::function<void()> mDuring;
};

// Drops the objects on the view's viewport at the point as the platform does while a drag runs: the drag
// enters, moves over the point and drops there.
void dropOn(QAbstractItemView* view, const QString& format, const QList<ManagedObject*>& objects, QPoint at)
{
    // On the stack, which is enough because sendEvent returns only after the event has been
    // handled; no event here refers to the data later.
    ManagedObjectDragDropMimeData data;
    data.setObjects(format, objects);
    QWidget* port = view->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    // Sent last, after the enter and the move over the same point, so that the view already knows
    // its drop target.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &drop);
}

} // namespace

// A drag of the selected event onto a folder of the same pane moves it there and leaves it selected and
// current, so that the editor showing it (and its audition) goes on showing it.
TEST_F(EventsBrowserTest, AnEventDraggedOntoAFolderStaysSelectedWhereItLands)
{
    Event* door = newEvent("Door");
    Folder* music = newFolder("Music", masterEvents());
    FilteringTreeView* tree = showTree();
    ASSERT_NE(tree, nullptr) << "the browser was never shown";
    QWidget* port = tree->viewport();
    auto centre = [&](ManagedObject* object) { return tree->visualRect(controller->findIndex(object)).center(); };
    QTest::mouseClick(port, Qt::LeftButton, {}, centre(door));
    // Makes sure the click went through to the shared selection model; without that the checks at
    // the end would say nothing about the drop.
    ASSERT_EQ(selection->selection(), QList<ManagedObject*>({ door }));
    ASSERT_EQ(selection->current(), door);

    // Press on the row, move the mouse with the button held beyond the drag distance: the drag starts.
    WhileDragging drop(tree, [&] { dropOn(tree, controller->dragFormat(), { door }, centre(music)); });
    startDrag(port, centre(door));
    ASSERT_TRUE(drop.ran) << "no drag started";
    // The filter reacts to any child that is not a widget, so this confirms that the one it saw
    // was a drag.
    ASSERT_FALSE(tree->findChildren<QDrag*>().isEmpty()) << "what the view made was no drag";
    qDeleteAll(tree->findChildren<QDrag*>());
    // Lets work that the drop queued run first, so that a selection lost a little later would also
    // be noticed.
    QCoreApplication::processEvents();
    ASSERT_EQ(door->folder(), music) << "the drop did not move the event";
    EXPECT_EQ(selection->selection(), QList<ManagedObject*>({ door }));
    EXPECT_EQ(selection->current(), door);
    // The index is looked up after the move, since the row now stands under Music and the earlier
    // place no longer applies.
    const QModelIndex row = controller->findIndex(door);
    ASSERT_TRUE(row.isValid());
    EXPECT_TRUE(tree->selectionModel()->isSelected(row));
}

// A drag of another event that ends elsewhere (on a lane of the open event, which then references it) leaves
// the open event selected and current.
TEST_F(EventsBrowserTest, ADragEndingElsewhereLeavesTheOpenEventSelected)
{
    Event* open = newEvent("Engine");
    Event* other = newEvent("Spark");
    FilteringTreeView* tree = showTree();
    ASSERT_NE(tree, nullptr) << "the browser was never shown";
    QWidget* port = tree->viewport();
    auto centre = [&](ManagedObject* object) { return tree->visualRect(controller->findIndex(object)).center(); };
    QTest::mouseClick(port, Qt::LeftButton, {}, centre(open));
    ASSERT_EQ(selection->current(), open);

    // The drop elsewhere makes the open event reference the dragged one, as an editor lane's drop does.
    WhileDragging elsewhere(tree, [&] {
        ManagedObjectDragDropMimeData data;
        data.setObjects(controller->dragFormat(), { other });
        EXPECT_TRUE(controller->model()->dropMimeData(&data, Qt::CopyAction, -1, 0, controller->findIndex(open)));
    });
    // The press lands on Spark, which is not the open event. The selection checked below is the
    // shared model's, which must not follow a press that turned into a drag.
    startDrag(port, centre(other));
    ASSERT_TRUE(elsewhere.ran) << "no drag started";
    qDeleteAll(tree->findChildren<QDrag*>());
    QCoreApplication::processEvents();
    ASSERT_FALSE(open->items().isEmpty()) << "the open event references nothing";
    EXPECT_EQ(selection->current(), open);
    // Asks only that the open event is among the selected ones, leaving open whether others are as
    // well.
    EXPECT_TRUE(selection->selection().contains(open));
}

TEST_F(EventsBrowserTest, AnEventWhoseFileHoldsAnObjectWithADanglingReferenceShowsIssuesDetected)
{
    // Saved: Shot plays Wind. Then Shot's file names an event that no file holds.
    Event* shot = newEvent("Shot");
    Event* wind = newEvent("Wind");
    player(shot, wind);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Maps each file's path within the folder to its content, so an entry can be found by name,
    // changed and written back to the same place.
    const QMap<QString, QByteArray> files = savedFiles(project.get(), folder.path());
    QString shotFile;
    for (auto it = files.begin(); it != files.end(); ++it) {
        // An event's file carries its id in its name, which leads from the object to its file.
        if (it.key().contains(shot->id().toString(QUuid::WithoutBraces)))
            shotFile = it.key();
    }
    ASSERT_FALSE(shotFile.isEmpty()) << files.keys().join(' ').toStdString();
    QByteArray content = files.value(shotFile);
    const QByteArray windId = wind->id().toString(QUuid::WithoutBraces).toLatin1();
    ASSERT_TRUE(content.contains(windId));
    // A newly made id that belongs to no object, in the same 36-character form as the old one, so
    // the file stays readable and only the reference leads nowhere.
    content.replace(windId, QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1());
    QFile edited(QDir(folder.path()).filePath(shotFile));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write(content);
    edited.close();

    // Stands ready for message boxes while the damaged project is opened, so that none of them
    // stops the test.
    AnsweringInterceptor answers(QMessageBox::Ok);
    WorkspaceDataSet reopened(QDir(folder.path()).filePath(QStringLiteral("Project.kavro")), nullptr);
    ASSERT_NE(reopened.workspace(), nullptr);
    auto* shown = new BrowserWidget;
    // Declared after the reopened project and therefore destroyed before it, so the pane never
    // outlives the data it shows.
    std::unique_ptr<BrowserWidget> pane(shown);
    auto* events = new EventsBrowserController(shown, &reopened, shown);
    events->setRootFolder(qobject_cast<Folder*>(reopened.workspace()->masterEventFolder()));
    // Looked up by id in the reopened project: these are objects of their own, and shot and wind
    // still belong to the first project.
    ManagedObject* brokenShot = reopened.registry()->loadObjectWithId(shot->id());
    ManagedObject* plainWind = reopened.registry()->loadObjectWithId(wind->id());
    ASSERT_NE(brokenShot, nullptr);
    ASSERT_NE(plainWind, nullptr);
    // Checks the starting point before any painting: the broken reference is noted for Shot's file
    // and not for Wind's, so a wrong badge later would be the pane's doing.
    ASSERT_FALSE(brokenShot->fileMapper()->invalidObjects().isEmpty());
    EXPECT_TRUE(plainWind->fileMapper()->invalidObjects().isEmpty());

    shown->resize(300, 200);
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    FilteringTreeView* tree = shown->treeView();
    const QColor error = styleColor(QStringLiteral("Validation.ErrorColor"));
    // Pixels of the row near the error colour.
    auto errorPixels = [&](ManagedObject* object) {
        const QModelIndex index = events->findIndex(object);
        EXPECT_TRUE(index.isValid());
        const QImage image = tree->viewport()->grab(tree->visualRect(index)).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (qAbs(pixel.red() - error.red()) + qAbs(pixel.green() - error.green())
                        + qAbs(pixel.blue() - error.blue()) < 40)
                    ++count;
            }
        }
        return count;
    };
    // Shot's own badge ("#unassigned", grey) gives way to the error badge; Wind keeps its own.
    EXPECT_GT(errorPixels(brokenShot), 10);
    EXPECT_EQ(errorPixels(plainWind), 0);
}

// An event renamed in the pane (F2, typing, Return) takes its place among its siblings by name in the
// user's language, where a reopened project lists it, in the rename's undo step; a folder arranged by
// hand keeps its arrangement until the project is opened again (the load's sort, which the reopened
// project runs, gives the order the pane shows).
TEST_F(EventsBrowserTest, ARenamedEventStandsWhereTheReopenedProjectListsItInTheUsersLanguage)
{
    Folder* sfx = newFolder("Sfx", masterEvents());
    Event* apple = newEvent(QStringLiteral("Apple"), sfx);
    Event* bach = newEvent(QStringLiteral("Bach"), sfx);
    Event* zebra = newEvent(QStringLiteral("Zebra"), sfx);
    FilteringTreeView* tree = showTree();
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    // Reads the names from the pane's model and not from the folder, so the tests can compare the
    // order shown with the order stored.
    const auto shownNames = [&] {
        QStringList names;
        const QModelIndex folderRow = controller->findIndex(sfx);
        for (int row = 0; row < controller->model()->rowCount(folderRow); ++row)
            names << controller->model()->index(row, 0, folderRow).data(Qt::DisplayRole).toString();
        return names;
    };
    // Renames by keys alone, from F2 to Return. Its assertions end just the lambda, so the order
    // checks after a call also serve to notice a rename that did not happen.
    const auto renameInPane = [&](Event* event, const QString& name) {
        const QModelIndex row = controller->findIndex(event);
        tree->setCurrentIndex(row);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);
        auto* editor = tree->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "F2 opened no editor";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : name) {
            // Plain ASCII goes in as key presses. Other characters have no such simple key and are
            // committed through an input method event, as composed text is.
            if (c.unicode() < 0x7f) {
                QTest::keyClick(editor, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(editor, &commit);
            }
        }
        QTest::keyClick(editor, Qt::Key_Return);
        // Delivers the closed editor's deletion, so that the next rename finds its own editor and
        // not this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(event->name(), name);
    };
    const QString umlaut = QStringLiteral("\u00c4rger");
    // The same three names sort differently by language: German puts the umlaut beside A, so the
    // name stands between Apple and Bach, while Swedish counts it as a letter after Z and puts it
    // last.
    const struct
    {
        const char* locale;
        QStringList order;
    } cases[] = {
        { "de_DE.UTF-8", { "Apple", umlaut, "Bach" } },
        { "sv_SE.UTF-8", { "Apple", "Bach", umlaut } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Holds for one pass of the loop, so the rename, the sort and the undo below all run under
        // the same locale.
        const typed_notation::LocaleScope scope(c.locale);
        renameInPane(zebra, umlaut);
        EXPECT_EQ(names(sfx->items()), c.order);
        EXPECT_EQ(shownNames(), c.order);
        EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Rename Event"));
        // What opening the project again makes of the folder: the load's sort leaves it as it is.
        ManagedObjectBuilder().sortTransientOrderedRelationships({ sfx });
        EXPECT_EQ(names(sfx->items()), c.order);
        // A single undo has to bring back both the name and the place. If the move were a step of
        // its own, the old name would still be in the new place here.
        undoStack()->undo();
        EXPECT_EQ(zebra->name(), QStringLiteral("Zebra"));
        EXPECT_EQ(names(sfx->items()), QStringList({ "Apple", "Bach", "Zebra" }));
        EXPECT_EQ(shownNames(), QStringList({ "Apple", "Bach", "Zebra" }));
    }
    // Arranged by hand: the rename leaves the arrangement.
    edit([&] { sfx->insertItem(0, zebra); });
    ASSERT_EQ(names(sfx->items()), QStringList({ "Zebra", "Apple", "Bach" }));
    // By name "Aal" would come before Apple. It stays last, where Bach was, because the folder is
    // no longer in sorted order.
    renameInPane(bach, QStringLiteral("Aal"));
    EXPECT_EQ(names(sfx->items()), QStringList({ "Zebra", "Apple", "Aal" }));
    Q_UNUSED(apple);
}
