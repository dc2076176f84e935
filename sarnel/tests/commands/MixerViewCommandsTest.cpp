/*
 * Covers the commands that put mixer strips into mixer views and take them out again. One command
 * builds a submenu with an entry per view and a last entry that makes a new view through a name
 * dialog; the others add, remove and clear directly. The tests check the strips a view holds and,
 * for the submenu and the new view, that a choice is one undo step.
 */
#include "CommandsTestSupport.h"

#include "Commands/MixerViewCommands.h"
#include "ModalWatcher.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/UiMixerView.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

class MixerViewCommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
        voices = newBus<MixerGroup>("MixerGroup", QStringLiteral("Voices"), mixer()->masterBus());
        edit([&] {
            ManagedObjectPtr made = createNewObject(mixer(), QStringLiteral("UiMixerView"));
            held.append(made);
            view = qobject_cast<UiMixerView*>(made.data());
            // This returns from the lambda only, but GoogleTest skips the test body after a fatal
            // failure in SetUp, so no test sees a null view.
            ASSERT_NE(view, nullptr);
            view->setName(QStringLiteral("Dialogue"));
            mixer()->addUiMixerView(view);
        });
    }

    // Separators get a text but no check state, so the two lists can differ in length: three texts
    // here go with two states.
    static QStringList entryTexts(QMenu* menu, QList<bool>* checked = nullptr)
    {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (checked && !action->isSeparator())
                *checked << action->isChecked();
        }
        return texts;
    }

    MixerGroup* music = nullptr;
    MixerGroup* voices = nullptr;
    UiMixerView* view = nullptr;
};

TEST_F(MixerViewCommandsTest, AViewIsCheckedOnlyWhenItHoldsEveryStripAndWorksAsAToggle)
{
    edit([&] { view->addAssignedStrip(music); });
    QWidget parent;
    AssignToMixerViewCommand both({ music, voices }, mixer());
    EXPECT_EQ(both.text(), "Assign to Mixer View");
    ASSERT_TRUE(both.canExecute());
    QAction* submenu = both.createAction(&parent);
    ASSERT_NE(submenu->menu(), nullptr);
    QList<bool> checked;
    EXPECT_EQ(entryTexts(submenu->menu(), &checked), QStringList({ "Dialogue", "-", "New Mixer View..." }));
    // The view holds music but not voices, and a partial match counts as unchecked.
    EXPECT_EQ(checked.first(), false);

    const int steps = undoStack()->count();
    // From the unchecked state the trigger adds what is lacking; music was there already and
    // stays.
    submenu->menu()->actions().first()->trigger();
    EXPECT_EQ(view->assignedStrips(), QSet<MixerStrip*>({ music, voices }));
    EXPECT_EQ(undoStack()->count(), steps + 1);

    // The submenu is built anew from the same command, and its check marks follow the view's
    // present strips. Now that both are held, the trigger takes both out.
    QAction* again = both.createAction(&parent);
    EXPECT_TRUE(again->menu()->actions().first()->isChecked());
    again->menu()->actions().first()->trigger();
    EXPECT_TRUE(view->assignedStrips().isEmpty());

    Event* event = newEvent(QStringLiteral("Line"));
    // One object that is not a strip refuses the whole selection.
    EXPECT_FALSE(AssignToMixerViewCommand({ music, event }, mixer()).canExecute());
    EXPECT_FALSE(AssignToMixerViewCommand({ music }, nullptr).canExecute());
}

TEST_F(MixerViewCommandsTest, ANewViewIsNamedInADialogAndCancellingLeavesNoStep)
{
    QWidget parent;
    AssignToMixerViewCommand command({ music }, mixer());
    QAction* submenu = command.createAction(&parent);
    QAction* newView = submenu->menu()->actions().last();
    const int steps = undoStack()->count();
    {
        ModalWatcher watcher([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        // The dialog is modal, so trigger() returns after it has closed and the watcher's count
        // can be read at once.
        newView->trigger();
        EXPECT_EQ(watcher.seen(), 1);
    }
    EXPECT_EQ(mixer()->uiMixerViews().size(), 1);
    EXPECT_EQ(undoStack()->count(), steps);

    QString proposed;
    QString title;
    {
        ModalWatcher watcher([&](QWidget* modal) {
            title = modal->windowTitle();
            auto* field = modal->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            proposed = field->text();
            // The field opens with the proposed name; selecting it makes the typed text replace it
            // instead of adding to it.
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Strings"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        newView->trigger();
    }
    EXPECT_EQ(title, "Add Mixer View");
    EXPECT_EQ(proposed, "New Mixer View");
    ASSERT_EQ(mixer()->uiMixerViews().size(), 2);
    UiMixerView* made = mixer()->uiMixerViews().last();
    EXPECT_EQ(made->name(), "Strings");
    EXPECT_EQ(made->assignedStrips(), QSet<MixerStrip*>({ music }));
    // Creating, naming and filling the view make one step. The count from before the cancelled try
    // still serves, as that try added none.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(mixer()->uiMixerViews().size(), 1);
}

TEST_F(MixerViewCommandsTest, DropsAssignStripsAndTopLevelEventBusesAndTheOthersRemoveAndClear)
{
    Event* line = newEvent(QStringLiteral("Line"));
    // A child of the first event, so it is not at the top level and the drop below refuses it.
    Event* nested = newEvent(QStringLiteral("Breath"), line);
    EXPECT_FALSE(AddToUiMixerViewCommand({ nested }, view).canExecute());
    EXPECT_FALSE(AddToUiMixerViewCommand({ music }, nullptr).canExecute());
    AddToUiMixerViewCommand drop({ music, line }, view);
    ASSERT_TRUE(drop.canExecute());
    drop.execute();
    // An event is not a strip itself; its mixer input goes into the view in its place.
    EXPECT_EQ(view->assignedStrips(), QSet<MixerStrip*>({ music, line->mixerInput() }));

    EXPECT_FALSE(RemoveFromUiMixerViewCommand({ music }, nullptr).canExecute());
    RemoveFromUiMixerViewCommand remove({ music }, view);
    EXPECT_EQ(remove.text(), "Remove from Mixer View");
    ASSERT_TRUE(remove.canExecute());
    remove.execute();
    EXPECT_EQ(view->assignedStrips(), QSet<MixerStrip*>({ line->mixerInput() }));

    ClearUiMixerViewCommand clear({ view });
    EXPECT_EQ(clear.text(), "Clear Mixer View");
    ASSERT_TRUE(clear.canExecute());
    clear.execute();
    EXPECT_TRUE(view->assignedStrips().isEmpty());
    // A view with no strips leaves nothing to clear, so a fresh command refuses.
    EXPECT_FALSE(ClearUiMixerViewCommand({ view }).canExecute());
    undoStack()->undo();
    // The undo takes back the clearing alone: the line's input returns, while music, removed a
    // step earlier, stays out.
    EXPECT_EQ(view->assignedStrips().size(), 1);
}
