// The routing panes on a generated mixer: the buses tree with its reroutes by drop (merges,
// renames, replacements with their sends, skips, cancels, cycles), its menu and sorting; the
// VCA tree with assignments by drop, reordering and sorting; and the view that holds both.
#include "AppStyleProperties.h"
#include "AudioBin/ModelHelpers.h"
#include "Browser/BrowserWidget.h"
#include "Browser/SearchBox.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Browser/BusesBrowserController.h"
#include "Browser/VCABrowserController.h"
#include "BrowserMenuTestSupport.h"
#include "CommandsTestSupport.h"
#include "Commands/MixerStripPlacement.h"
#include "Editor/RoutingBrowserView.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ManagedObjectSelectionModel.h"
#include "MessageBoxInterceptor.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerVCA.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace {

// Answers each message box with the next button of the list (Cancel once it runs out).
class ScriptedAnswers : public MessageBoxInterceptor
{
public:
    // The list is used up from the front: with { No } a first box gets No and a second one Cancel.
    // Give one answer for each box a drop is expected to raise.
    explicit ScriptedAnswers(QList<int> answers)
        : answers(std::move(answers))
    {
    }
    int answerMessageBox(QMessageBox* box) override
    {
        // The title is noted before the answer is chosen, so titles also shows a box that came
        // after the list ran out.
        titles << box->windowTitle();
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    QList<int> answers;
    QStringList titles;
};

// A mixer of groups (Music with Drums and Bass inside, Sfx), returns (Reverb, Delay) and VCAs.
class RoutingTest : public CommandsTest
{
protected:
    // The derived fixtures build their browsers on top of this mixer, so the buses and VCAs exist
    // before any controller does.
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A failed ASSERT leaves only the function it stands in. Without this check the set-up
        // would go on with a mixer that may not exist.
        if (HasFatalFailure())
            return;
        master = mixer()->masterBus();
        // Only the buses made here: a new project's own return goes.
        edit([&] {
            for (MixerBus* bus : master->inputs())
                bus->deleteObject();
        });
        // The tests compare whole lists of names, so one leftover bus under the master would upset
        // nearly all of them.
        ASSERT_TRUE(master->inputs().isEmpty());
        music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), master);
        sfx = newBus<MixerGroup>("MixerGroup", QStringLiteral("Sfx"), master);
        // Music has to be made before Drums and Bass, which take it as their output.
        drums = newBus<MixerGroup>("MixerGroup", QStringLiteral("Drums"), music);
        bass = newBus<MixerGroup>("MixerGroup", QStringLiteral("Bass"), music);
        reverb = newBus<MixerReturn>("MixerReturn", QStringLiteral("Reverb"), master);
        delay = newBus<MixerReturn>("MixerReturn", QStringLiteral("Delay"), master);
        edit([&] {
            lead = mixer()->createVca(QStringLiteral("Lead"));
            // The small first letter is on purpose: it lets the VCA sorting test tell a
            // case-sensitive order from one that ignores case.
            back = mixer()->createVca(QStringLiteral("back"));
        });
        ASSERT_NE(lead, nullptr);
    }

    // The format string names the browser the drag is meant to come from. The VCA tests pass
    // different ones with the same kind of objects.
    static std::unique_ptr<QMimeData> drag(const QList<ManagedObject*>& objects, const QString& format)
    {
        auto data = std::make_unique<ManagedObjectDragDropMimeData>();
        data->setObjects(format, objects);
        return data;
    }

    // The model's own order, to set beside rowNames, which reads the order the tree shows.
    static QStringList names(const QList<MixerBus*>& buses)
    {
        QStringList result;
        for (MixerBus* bus : buses)
            result << bus->name();
        return result;
    }
    static QStringList names(const QList<MixerStrip*>& strips)
    {
        QStringList result;
        for (MixerStrip* strip : strips)
            result << strip->name();
        return result;
    }

    // The rows under the parent as names.
    static QStringList rowNames(QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
    {
        QStringList result;
        // Reads column 0 of the direct children only; pass a row's index as parent to look one
        // level deeper.
        for (int row = 0; row < model->rowCount(parent); ++row)
            result << model->index(row, 0, parent).data(Qt::DisplayRole).toString();
        return result;
    }

    MixerMaster* master = nullptr;
    MixerGroup* music = nullptr;
    MixerGroup* sfx = nullptr;
    MixerGroup* drums = nullptr;
    MixerGroup* bass = nullptr;
    MixerReturn* reverb = nullptr;
    MixerReturn* delay = nullptr;
    MixerVCA* lead = nullptr;
    MixerVCA* back = nullptr;
};

class BusesBrowserTest : public RoutingTest
{
protected:
    // The controller gets the same project as the mixer above, so edits made straight on the model
    // reach its rows, and drops on its rows reach the model.
    void SetUp() override
    {
        RoutingTest::SetUp();
        if (HasFatalFailure())
            return;
        browser = std::make_unique<BrowserWidget>();
        controller = new BusesBrowserController(browser.get(), project.get(), browser.get());
        selection = std::make_unique<ManagedObjectSelectionModel>();
        controller->setSelectionModel(selection.get());
    }
    void TearDown() override
    {
        // The browser goes before the selection model that its controller was given, and both go
        // before the base class takes down the rest.
        browser.reset();
        selection.reset();
        RoutingTest::TearDown();
    }

    // A row of -1 drops onto the target itself; 0 or more drops between its rows, before that row.
    // A null target gives an invalid index, the top level of the tree.
    void drop(const QList<ManagedObject*>& buses, int row, ManagedObject* onto)
    {
        const std::unique_ptr<QMimeData> data = drag(buses, busesBrowserDragFormat());
        // True says only that the drop was taken. Drops that would make a cycle, or that a message
        // box turns down, return true as well, so each test checks the buses afterwards.
        EXPECT_TRUE(controller->dropMimeData(
            data.get(), Qt::MoveAction, row, 0, onto ? controller->findIndex(onto) : QModelIndex()));
    }

    // The last object of the list becomes the current one, so the order of the arguments matters
    // where a command looks at the current row.
    void select(const QList<ManagedObject*>& objects)
    {
        selection->setSelection(objects);
        selection->setCurrent(objects.isEmpty() ? nullptr : objects.last());
    }

    std::unique_ptr<BrowserWidget> browser;
    BusesBrowserController* controller = nullptr;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
};

} // namespace

TEST_F(BusesBrowserTest, GroupsThenReturnsThenInputsAndRowsFollowTheModel)
{
    QAbstractItemModel* model = controller->model();
    // A new bus stands by name among its kind.
    EXPECT_EQ(rowNames(model), QStringList({ "Music", "Sfx", "Delay", "Reverb" }));
    // Drums was made before Bass, yet Bass stands first: the place comes from the name and not
    // from the order of creation.
    EXPECT_EQ(rowNames(model, controller->findIndex(music)), QStringList({ "Bass", "Drums" }));
    // An event's input bus routed into Sfx shows under it, after nothing else of its kind.
    Event* shot = newEvent(QStringLiteral("Shot"));
    ASSERT_NE(shot->mixerInput(), nullptr);
    // insertLimit gives the place for this bus among the inputs of Sfx, so the test need not know
    // where its kind begins or ends.
    edit([&] { sfx->insertInput(sfx->insertLimit(shot->mixerInput()), shot->mixerInput()); });
    EXPECT_EQ(rowNames(model, controller->findIndex(sfx)), QStringList({ "Shot" }));
    undoStack()->undo();
    EXPECT_TRUE(rowNames(model, controller->findIndex(sfx)).isEmpty());
    // "Percussion" comes after "Drums", so the rename alone moves the row from first to second.
    edit([&] { bass->setName(QStringLiteral("Percussion")); });
    EXPECT_EQ(rowNames(model, controller->findIndex(music)), QStringList({ "Drums", "Percussion" }));
}

TEST_F(BusesBrowserTest, ASearchTypedIntoTheRoutingPaneMatchesBusesByTheirPathThroughTheGroups)
{
    browser->resize(300, 400);
    browser->show();
    // Typing and focus need a window that is really on screen; without it the keys might never
    // reach the search box.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    QTreeView* view = controller->view();
    // The filter hides rows in the view and does not take them out of the model. That is why
    // findIndex still finds a hidden bus, and why the view is asked here.
    const auto hidden = [&](ManagedObject* object) {
        const QModelIndex index = controller->findIndex(object);
        EXPECT_TRUE(index.isValid());
        return view->isRowHidden(index.row(), index.parent());
    };
    EXPECT_EQ(controller->findIndex(drums).data(SearchTextRole).toString(), QStringLiteral("Music/Drums"));
    EXPECT_EQ(controller->findIndex(reverb).data(SearchTextRole).toString(), QStringLiteral("Reverb"));
    browser->searchBox()->setFocus();
    // Case does not matter: "music/dr" finds "Music/Drums". Bass has the path "Music/Bass", which
    // shares "music/" but not the "dr" after it, so it is hidden.
    QTest::keyClicks(browser->searchBox()->lineEdit(), QStringLiteral("music/dr"));
    EXPECT_FALSE(hidden(drums)) << "found by its group's name and its own";
    EXPECT_FALSE(hidden(music)) << "its group shows with it";
    EXPECT_TRUE(hidden(bass));
    EXPECT_TRUE(hidden(sfx));
    EXPECT_TRUE(hidden(reverb));

    // A bus moved into another group is found under its new path.
    edit([&] { sfx->insertInput(sfx->insertLimit(drums), drums); });
    EXPECT_EQ(controller->findIndex(drums).data(SearchTextRole).toString(), QStringLiteral("Sfx/Drums"));
}

TEST_F(BusesBrowserTest, DropsRerouteReorderAndNeverMakeACycle)
{
    // A group onto its own descendant stays where it was.
    drop({ music }, -1, drums);
    EXPECT_EQ(music->output(), master);
    // Between rows of its own group: reordered; at its own place: unchanged.
    drop({ bass }, 0, music);
    EXPECT_EQ(names(music->inputs()), QStringList({ "Bass", "Drums" }));
    drop({ bass }, 0, music);
    EXPECT_EQ(names(music->inputs()), QStringList({ "Bass", "Drums" }));
    // Into another group, one step "Reroute Buses".
    const int steps = undoStack()->count();
    drop({ drums, reverb }, -1, sfx);
    EXPECT_EQ(drums->output(), sfx);
    EXPECT_EQ(reverb->output(), sfx);
    EXPECT_EQ(names(sfx->inputs()), QStringList({ "Drums", "Reverb" }));
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), "Reroute Buses");
    EXPECT_EQ(rowNames(controller->model(), controller->findIndex(sfx)), QStringList({ "Drums", "Reverb" }));
    undoStack()->undo();
    // Undo also empties Sfx again, which the drops below rely on when they count its rows.
    EXPECT_EQ(drums->output(), music);
    // A return never goes before a group: the row is clamped into the returns' run.
    drop({ reverb }, 0, sfx);
    drop({ delay }, 0, sfx);
    // Sfx holds Delay and Reverb by now, so row 5 lies past its end. A group may go no further
    // than the end of the groups' run, here position 0, so Bass lands before both returns.
    drop({ bass }, 5, sfx);
    EXPECT_EQ(names(sfx->inputs()), QStringList({ "Bass", "Delay", "Reverb" }));
}

TEST_F(BusesBrowserTest, SameNamedGroupsMergeOnYesStayOnNoAndCancelUndoesTheDrop)
{
    // "drums" differs from the "Drums" inside Music only in case, which is enough to raise the
    // question. Its two children, a group and a return, show that a merge carries over both kinds.
    auto* drums2 = newBus<MixerGroup>("MixerGroup", QStringLiteral("drums"), sfx);
    auto* kick = newBus<MixerGroup>("MixerGroup", QStringLiteral("Kick"), drums2);
    auto* snare = newBus<MixerReturn>("MixerReturn", QStringLiteral("Snare"), drums2);
    struct Case
    {
        int answer;
        bool merged;
    };
    // For a single group No and Cancel end the same way: the group stays in Sfx and no undo step
    // is left behind.
    for (const Case& row : { Case { QMessageBox::No, false }, Case { QMessageBox::Cancel, false } }) {
        // A new list for each case, since an answer is used up once given and titles would
        // otherwise add up over the loop.
        ScriptedAnswers answers({ row.answer });
        const int steps = undoStack()->count();
        drop({ drums2 }, -1, music);
        EXPECT_EQ(answers.titles, QStringList({ "Move Group" })) << row.answer;
        EXPECT_EQ(drums2->output(), sfx) << row.answer;
        EXPECT_EQ(undoStack()->count(), steps) << "nothing of the drop stays";
    }
    ScriptedAnswers yes({ QMessageBox::Yes });
    drop({ drums2 }, -1, music);
    // The deleted group is out of the graph, but its object lives on for the undo. The same
    // pointer can therefore be asked again below.
    EXPECT_FALSE(drums2->isInGraph()) << "emptied by the merge and deleted";
    EXPECT_EQ(kick->output(), drums);
    EXPECT_EQ(snare->output(), drums);
    // One undo takes back the whole merge: the group returns and its children feed it again.
    undoStack()->undo();
    EXPECT_TRUE(drums2->isInGraph());
    EXPECT_EQ(kick->output(), drums2);
}

TEST_F(BusesBrowserTest, SameNamedReturnsAreRenamedReplacedWithTheirSendsOrSkipped)
{
    auto* reverb2 = newBus<MixerReturn>("MixerReturn", QStringLiteral("reverb"), sfx);
    // The send sits in Music and feeds the return that is about to be replaced. It shows whether a
    // replacement leaves sends pointing at a deleted bus.
    auto* send = qobject_cast<MixerSend*>(addEffect(music, "MixerSend"));
    ASSERT_NE(send, nullptr);
    edit([&] { send->setMixerReturn(reverb); });
    {
        // In this box No skips the return, Yes renames it and Discard replaces the one already
        // there.
        ScriptedAnswers skip({ QMessageBox::No });
        drop({ reverb2 }, -1, master);
        EXPECT_EQ(reverb2->output(), sfx);
        EXPECT_EQ(skip.titles, QStringList({ "Move Item" }));
    }
    {
        ScriptedAnswers rename({ QMessageBox::Yes });
        drop({ reverb2 }, -1, master);
        EXPECT_EQ(reverb2->output(), master);
        // The number is added to the moved return's own spelling, so the small first letter stays.
        // The return already in the master keeps its name.
        EXPECT_EQ(reverb2->name(), "reverb (2)");
        // Puts the return back into Sfx under its old name, so that the next block meets the same
        // clash.
        undoStack()->undo();
    }
    {
        ScriptedAnswers replace({ QMessageBox::Discard });
        // Read before the drop, as Reverb has no index once it is deleted. The master holds Music,
        // Sfx, Delay, Reverb, so this is 3, and the moved return must take that very place.
        const int at = master->indexOfInput(reverb);
        drop({ reverb2 }, -1, master);
        EXPECT_FALSE(reverb->isInGraph()) << "the existing return is deleted";
        EXPECT_EQ(send->mixerReturn(), reverb2) << "its sends feed the moved one";
        EXPECT_EQ(master->indexOfInput(reverb2), at);
    }
}

TEST_F(BusesBrowserTest, TheMenuOffersReroutesByTheSelectionsRouting)
{
    // Both feed Music, so they have a common group, and neither feeds the master directly. That is
    // what brings up the two entries checked next.
    select({ drums, bass });
    // The caller owns the menu it gets back. Each reset below deletes the old one before the next
    // selection's menu is read.
    std::unique_ptr<QMenu> menu(controller->createContextMenu(nullptr));
    EXPECT_TRUE(menuTexts(menu.get()).contains("Reroute into New Group"));
    EXPECT_TRUE(menuTexts(menu.get()).contains("Reroute into Master"));
    QAction* into = menuEntry(menu.get(), QStringLiteral("Reroute into"));
    ASSERT_NE(into, nullptr);
    ASSERT_NE(into->menu(), nullptr);
    // Music holds selected groups only: it is offered itself, as a submenu would need a child.
    EXPECT_EQ(menuTexts(into->menu()), QStringList({ "Music", "Sfx" }));

    // Drums feeds Music and Reverb feeds the master, so there is no one group in which to make the
    // new one.
    select({ drums, reverb });
    menu.reset(controller->createContextMenu(nullptr));
    EXPECT_FALSE(menuTexts(menu.get()).contains("Reroute into New Group")) << "different groups";
    // Both feed the master already, so rerouting there would change nothing and the entry is left
    // out. Music is selected and cannot go into itself, which leaves Sfx as the only target.
    select({ music, reverb });
    menu.reset(controller->createContextMenu(nullptr));
    EXPECT_FALSE(menuTexts(menu.get()).contains("Reroute into Master"));
    EXPECT_EQ(menuTexts(menuEntry(menu.get(), QStringLiteral("Reroute into"))->menu()), QStringList({ "Sfx" }));
    EXPECT_FALSE(menuTexts(menu.get()).contains("Sort by Name")) << "a return is selected";
    // With nothing selected the sort is offered again, as it then works on the master's inputs.
    select({});
    menu.reset(controller->createContextMenu(nullptr));
    EXPECT_TRUE(menuTexts(menu.get()).contains("Sort by Name"));
}

TEST_F(BusesBrowserTest, ANewGroupTakesTheSelectedBusesCommonGroupEvenWhenTheCurrentRowIsInside)
{
    // Drums and Bass are selected with Drums current: the new group goes into Music, their
    // common group, and not into Drums, which it would then receive.
    select({ bass, drums });
    controller->rerouteIntoNewGroupBus();
    // The command hands nothing back, so the new group is found as the bus Drums now feeds.
    MixerGroup* made = drums->output();
    ASSERT_NE(made, music);
    EXPECT_EQ(made->name(), "New Group");
    // The new group takes the place the two buses had: Drums and Bass feed it, and it feeds Music.
    EXPECT_EQ(made->output(), music);
    EXPECT_EQ(bass->output(), made);
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Route into New Group");
    undoStack()->undo();
    EXPECT_EQ(drums->output(), music);
}

TEST_F(BusesBrowserTest, SortingOrdersGroupsReturnsAndInputsByName)
{
    // Moved out of their order first, as a drop between rows moves them.
    edit([&] {
        // Reverb goes from place 3 to Delay's place 2, which swaps the two returns. The groups
        // before them stay put.
        master->moveInput(master->indexOfInput(reverb), master->indexOfInput(delay));
        music->moveInput(music->indexOfInput(drums), 0);
    });
    // Makes sure the lists are out of order before sorting. Otherwise the checks below would pass
    // even if the sort did nothing.
    ASSERT_EQ(names(master->inputs()), QStringList({ "Music", "Sfx", "Reverb", "Delay" }));
    ASSERT_EQ(names(music->inputs()), QStringList({ "Drums", "Bass" }));
    select({});
    controller->sortBuses();
    // Only the returns change places: groups stay ahead of returns, and names count within each
    // kind.
    EXPECT_EQ(names(master->inputs()), QStringList({ "Music", "Sfx", "Delay", "Reverb" }));
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Sort Buses by Name");
    // With a group selected the sort works on that group's inputs.
    select({ music });
    controller->sortBuses();
    EXPECT_EQ(names(music->inputs()), QStringList({ "Bass", "Drums" }));
}

namespace {

class VCABrowserTest : public RoutingTest
{
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        if (HasFatalFailure())
            return;
        browser = std::make_unique<BrowserWidget>();
        controller = new VCABrowserController(browser.get(), project.get(), browser.get());
        selection = std::make_unique<ManagedObjectSelectionModel>();
        controller->setSelectionModel(selection.get());
    }
    // Same order as for the buses: browser, then selection, then the base.
    void TearDown() override
    {
        browser.reset();
        selection.reset();
        RoutingTest::TearDown();
    }

    // Takes an index and not an object, because a strip can have several rows in this tree, one
    // under each VCA that controls it. The format is a parameter since strips also come from other
    // browsers.
    void drop(const QList<ManagedObject*>& objects, int row, const QModelIndex& parent,
              const QString& format = vcaBrowserDragFormat())
    {
        const std::unique_ptr<QMimeData> data = drag(objects, format);
        EXPECT_TRUE(controller->dropMimeData(data.get(), Qt::MoveAction, row, 0, parent));
    }
    // Searches without a parent, which the tests use for a VCA's top-level row. For a slave's row
    // use findIndex with the VCA's row as the second argument.
    QModelIndex row(MixerStrip* strip) const { return controller->findIndex(strip); }

    std::unique_ptr<BrowserWidget> browser;
    VCABrowserController* controller = nullptr;
    std::unique_ptr<ManagedObjectSelectionModel> selection;
};

} // namespace

TEST_F(VCABrowserTest, DroppedStripsMoveToTheVcaUnlessCtrlKeepsTheirOthers)
{
    // Music starts out under the other VCA, so the plain drop has something to take it away from.
    edit([&] { back->addSlave(music); });
    drop({ music }, -1, row(lead));
    EXPECT_EQ(lead->slaves(), QList<MixerStrip*>({ music }));
    EXPECT_TRUE(back->slaves().isEmpty());
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Assign to VCA");
    // The drop leaves the moved strip selected in the tree, as one row.
    const QModelIndexList selected = controller->viewSelectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(controller->objectForIndex(selected.first()), music);
    EXPECT_EQ(rowNames(controller->model(), row(lead)), QStringList({ "Music" }));

    QWidget focus;
    focus.show();
    // dropMimeData has no argument for modifier keys, so Ctrl has to be held down as real keyboard
    // state, and a shown widget receives the key.
    QTest::keyPress(&focus, Qt::Key_Control, Qt::ControlModifier);
    drop({ music, reverb }, -1, row(back), busesBrowserDragFormat());
    // Released at once, or the event drop further down would count as one with Ctrl held.
    QTest::keyRelease(&focus, Qt::Key_Control);
    // With Ctrl, Music stays with Lead and joins back as well, so both VCAs control it.
    EXPECT_EQ(lead->slaves(), QList<MixerStrip*>({ music }));
    EXPECT_EQ(back->slaves(), QList<MixerStrip*>({ music, reverb }));

    // An event dropped onto a slave row assigns its input bus to that row's VCA.
    Event* shot = newEvent(QStringLiteral("Shot"));
    // The target is Music's row under Lead and not its row under back, so the parent of the index
    // decides which VCA gets the new slave.
    drop({ shot }, -1, controller->findIndex(music, row(lead)),
         appStyleString(QStringLiteral("MimeType.EventsBrowser")));
    EXPECT_TRUE(lead->slaves().contains(shot->mixerInput()));
}

TEST_F(VCABrowserTest, NoVcaComesToControlItself)
{
    drop({ back }, -1, row(lead));
    EXPECT_EQ(lead->slaves(), QList<MixerStrip*>({ back }));
    // A VCA controlling VCA B shows B at the top level and again under it.
    EXPECT_EQ(rowNames(controller->model()), QStringList({ "Lead", "back" }));
    EXPECT_EQ(rowNames(controller->model(), row(lead)), QStringList({ "back" }));
    const int steps = undoStack()->count();
    // Lead controls back already, so back controlling Lead would close a loop. The next drop tries
    // the shortest loop, Lead onto itself.
    drop({ lead }, -1, row(back));
    drop({ lead }, -1, row(lead));
    EXPECT_TRUE(back->slaves().isEmpty());
    EXPECT_EQ(undoStack()->count(), steps) << "both refused: no step";
}

TEST_F(VCABrowserTest, VcasDroppedBelowTheRowsMoveAndSortByNameCapitalsFirst)
{
    MixerVCA* alpha = nullptr;
    edit([&] { alpha = mixer()->createVca(QStringLiteral("alpha")); });
    // No row and no parent means below all rows, so Lead goes from the front to the end: Lead,
    // back, alpha becomes back, alpha, Lead.
    drop({ lead }, -1, QModelIndex());
    QStringList order;
    for (MixerVCA* vca : mixer()->vcas())
        order << vca->name();
    EXPECT_EQ(order, QStringList({ "back", "alpha", "Lead" }));
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Move VCA");
    EXPECT_EQ(rowNames(controller->model()), QStringList({ "back", "alpha", "Lead" }));
    const int steps = undoStack()->count();
    // Alpha stands at index 1 already. Such a drop must not leave an empty step on the undo stack.
    drop({ alpha }, 1, QModelIndex()); // its own position
    EXPECT_EQ(mixer()->indexOfVca(alpha), 1);
    EXPECT_EQ(undoStack()->count(), steps);

    // Both selections are cleared, the view's and the shared one, since a VCA still selected would
    // make the command sort its slaves instead.
    controller->viewSelectionModel()->clearSelection();
    selection->setSelection({});
    controller->sortVCAs();
    // Capitals come before small letters because the character codes are compared: L is 76 and a
    // is 97, so "Lead" stands before "alpha".
    EXPECT_EQ(rowNames(controller->model()), QStringList({ "Lead", "alpha", "back" }));

    // With VCAs selected their slaves are sorted, groups first.
    edit([&] {
        // Added in a mixed order so that the sort has work to do. By name alone the result would
        // be Music, Reverb, Sfx; the expected Music, Sfx, Reverb shows that the kind counts first.
        for (MixerStrip* strip : QList<MixerStrip*>({ reverb, sfx, music }))
            lead->addSlave(strip);
    });
    selection->setSelection({ lead });
    selection->setCurrent(lead);
    controller->sortVCAs();
    EXPECT_EQ(names(lead->slaves()), QStringList({ "Music", "Sfx", "Reverb" }));
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), "Sort VCA Slaves by Name");
}

TEST_F(VCABrowserTest, DeleteRemovesEverySelectedSlaveFromTheVcaItWasSelectedUnder)
{
    edit([&] {
        lead->addSlave(music);
        back->addSlave(music);
        back->addSlave(sfx);
    });
    // The rows are selected in the view because the object alone would not say under which VCA it
    // was picked: both rows stand for Music.
    QItemSelectionModel* view = controller->viewSelectionModel();
    view->clearSelection();
    view->select(controller->findIndex(music, row(lead)), QItemSelectionModel::Select);
    view->select(controller->findIndex(music, row(back)), QItemSelectionModel::Select);
    // Each pair holds a strip and the VCA above it, so one strip selected twice still counts as
    // two removals.
    EXPECT_EQ(controller->selectedSlaveMasters().size(), 2) << "one pair per selected row";
    std::unique_ptr<QMenu> menu(controller->createContextMenu(nullptr));
    QAction* remove = menuEntry(menu.get(), QStringLiteral("Remove from VCA"));
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    EXPECT_TRUE(lead->slaves().isEmpty());
    // Sfx was not selected and stays with back.
    EXPECT_EQ(back->slaves(), QList<MixerStrip*>({ sfx }));
    // Only the assignment goes; the bus itself remains in the mixer.
    EXPECT_TRUE(music->isInGraph());
    // Renaming a strip under one VCA refreshes its row.
    edit([&] { sfx->setName(QStringLiteral("Effects")); });
    EXPECT_EQ(rowNames(controller->model(), row(back)), QStringList({ "Effects" }));
}

// Built on the plain fixture, as the view brings its own browsers, controllers and selection
// model.
TEST_F(RoutingTest, TheRoutingViewSharesOneSelectionBetweenItsTwoTrees)
{
    RoutingBrowserView view(project.get());
    ASSERT_EQ(view.tabWidget()->count(), 2);
    EXPECT_EQ(view.tabWidget()->tabText(0), "Routing");
    EXPECT_EQ(view.tabWidget()->tabText(1), "VCAs");
    ManagedObjectSelectionModel* shared = view.browserSelectionModel();
    BusesBrowserController* buses = view.busesController();
    VCABrowserController* vcas = view.vcaController();
    // The row is picked in the tree itself, to show that a choice made there reaches the shared
    // selection.
    buses->viewSelectionModel()->setCurrentIndex(buses->findIndex(music), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(shared->current(), music);
    vcas->viewSelectionModel()->setCurrentIndex(vcas->findIndex(lead), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(shared->current(), lead);
    // Picking Lead in the other tree replaces Music in the shared selection, so the buses tree has
    // to drop its highlight too.
    EXPECT_TRUE(buses->viewSelectionModel()->selectedIndexes().isEmpty());
}

namespace zevo_test_paths {
// Without extern a const array at namespace scope would be private to this source file. It stands
// outside the unnamed namespace for the same reason.
extern const char SCREENSHOT_FOLDER[];
}

TEST_F(VCABrowserTest, ScreenshotOfTheVcaTree)
{
    // Two levels deep: Reverb under back, and back under Lead as well as at the top level, so the
    // picture shows a VCA in both of its places.
    edit([&] {
        lead->addSlave(music);
        lead->addSlave(back);
        back->addSlave(reverb);
    });
    browser->resize(360, 260);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    // Slaves sit under rows that may be closed, and a closed row would leave them out of the
    // picture.
    controller->view()->expandAll();
    EXPECT_EQ(rowNames(controller->model(), row(lead)), QStringList({ "Music", "back" }));
    // save returns false if the file cannot be written, so the folder has to exist before the test
    // runs.
    EXPECT_TRUE(browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
                                     + QStringLiteral("/VcaBrowserScreenshot.png")));
}

TEST_F(BusesBrowserTest, ScreenshotOfTheBusesTree)
{
    browser->resize(360, 260);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    // Opens Music so that Drums and Bass are drawn too; only what fits into the 360 by 260 window
    // ends up in the image.
    controller->view()->expandAll();
    EXPECT_TRUE(browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)
                                     + QStringLiteral("/BusesBrowserScreenshot.png")));
}
