/*
 * Checks how edits become undo steps: those made inside an UndoMacroScope are gathered into a
 * macro, which lands as one step on the stack of the model it edited once the outermost scope
 * closes. Most tests edit a folder, whose gain starts at 1.0 and count at 0, then undo or redo and
 * compare both the stack and the object. The undo manager, the history and the action counter are
 * shared instances that outlive a test, so a test that suspends, holds or installs something has
 * to put it back before it ends.
 */
#include "ObjectModelTestSupport.h"

#include "ActionCounter.h"
#include "ActionMergingUndoMacroCommand.h"
#include "Entity.h"
#include "LoggingHistory.h"
#include "ManagedObjectDataSet.h"
#include "ManagedPropertySetValueCommand.h"
#include "MergingUndoMacroCommand.h"
#include "ObjectModelServices.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "UndoStack.h"

namespace {
// Compares whole texts, so a search for "Macro: Inner edit" would not find the entry that ends in
// "(at depth 1)".
bool historyContains(const QString& text)
{
    for (const LoggingHistory::Message& message : LoggingHistory::instance()->messages()) {
        if (message.text == text)
            return true;
    }
    return false;
}

// A macro command that tells when it is deleted.
class WatchedMacro : public UndoMacroCommand
{
public:
    explicit WatchedMacro(bool* deleted)
        : mDeleted(deleted)
    {
    }
    // Writes through the caller's pointer, so the flag has to outlive the macro.
    ~WatchedMacro() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

// Whether a macro can be opened with a command of type C.
template <class C>
auto opensMacroWith(int) -> decltype(UndoManager::instance()->beginMacro(QString(), static_cast<C*>(nullptr)), true)
{
    return true;
}
// Chosen when the overload above drops out because beginMacro does not accept a C*. When both are
// viable, the argument 0 prefers int to the ellipsis. The beginMacro call stands inside decltype
// and is not evaluated, so asking the question opens no macro.
template <class C>
bool opensMacroWith(...)
{
    return false;
}

// The count source is a plain function pointer that can capture nothing, so the value it returns
// lives at namespace scope.
int sMousePresses = 0;
int mousePresses()
{
    return sMousePresses;
}
} // namespace

TEST_F(ObjectModelTest, EditOutsideMacroIsRunAndNotRecorded)
{
    ManagedObjectPtr folder = createFolder();
    folder->setPropertyValue("gain", 0.5f);
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 0.5f);
    // Also covers createFolder, which links the folder to the workspace outside a macro.
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(ObjectModelTest, NestedScopesMakeOneStepWithTheOuterText)
{
    ManagedObjectPtr folder = createFolder();
    // Declared outside both scopes so that it is still there when the macro's destructor sets it.
    bool innerDeleted = false;
    {
        UndoMacroScope outer(QStringLiteral("Outer edit"));
        folder->setPropertyValue("gain", 0.5f);
        {
            UndoMacroScope inner(QStringLiteral("Inner edit"), new WatchedMacro(&innerDeleted));
            EXPECT_EQ(UndoManager::instance()->depth(), 2);
            folder->setPropertyValue("count", 4);
        }
        // The inner macro is gone while the outer one is still open. Its edit has passed to the
        // outer step, which is why the single undo below also takes count from 4 back to 0.
        EXPECT_TRUE(innerDeleted);
    }
    EXPECT_TRUE(historyContains(QStringLiteral("Macro: Outer edit")));
    EXPECT_TRUE(historyContains(QStringLiteral("Macro: Inner edit (at depth 1)")));
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("Outer edit"));
    stack()->undo();
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 1.0f);
    EXPECT_EQ(folder->intPropertyValue("count"), 0);
}

TEST(UndoManagerMacroType, OnlyMacroCommandsOpenAMacro)
{
    // Any other command would be taken for a macro and grouped into.
    EXPECT_FALSE(opensMacroWith<EditCommand>(0));
    EXPECT_FALSE(opensMacroWith<ManagedPropertySetValueCommand>(0));
    EXPECT_TRUE(opensMacroWith<UndoMacroCommand>(0));
    EXPECT_TRUE(opensMacroWith<MergingUndoMacroCommand>(0));
    EXPECT_TRUE(opensMacroWith<ActionMergingUndoMacroCommand>(0));
}

TEST_F(ObjectModelTest, MacroOfUnrecordedEditsAddsNoStep)
{
    ManagedObjectPtr folder = createFolder();
    {
        UndoMacroScope scope(QStringLiteral("Transient only"));
        folder->setPropertyValue("notes", QStringLiteral("scratch"));
    }
    // The edit to notes takes effect but leaves no command, and a macro that ends up empty is not
    // pushed.
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(folder->stringPropertyValue("notes"), QStringLiteral("scratch"));
}

TEST_F(ObjectModelTest, SuspendedManagerRecordsNothing)
{
    ManagedObjectPtr folder = createFolder();
    const bool previous = UndoManager::instance()->setSuspended(true);
    {
        UndoMacroScope scope(QStringLiteral("Suspended"));
        folder->setPropertyValue("gain", 0.25f);
    }
    // Restored only after the scope has closed, so the macro both opens and ends while the manager
    // is suspended. Putting back the previous value keeps the shared manager as the test found it.
    UndoManager::instance()->setSuspended(previous);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 0.25f);
}

TEST_F(ObjectModelTest, CancelledMacroIsUndoneInReverseAndDropped)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    {
        UndoMacroScope scope(QStringLiteral("Cancelled"));
        // Two changes to one property make the undo order visible. In reverse, gain goes from 0.25
        // to 0.5 and then to 1.0; undone first to last it would end at 0.5.
        folder->setPropertyValue("gain", 0.5f);
        folder->setPropertyValue("gain", 0.25f);
        folder->removeRelationshipDestination("items", item.data());
        // Declared after the scope, so this handle is released before the scope closes.
        ManagedObjectPtr made = create("Folder");
        workspace->addRelationshipDestination("folders", made.data());
        scope.cancel();
        // The cancelled state lasts as long as the macro is open and is cleared by the time the
        // scope has closed.
        EXPECT_TRUE(UndoManager::instance()->isCancelled());
    }
    EXPECT_FALSE(UndoManager::instance()->isCancelled());
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 1.0f);
    EXPECT_EQ(folder->relationshipDestinations("items"), QList<ManagedObject*>({ item.data() }));
    EXPECT_EQ(workspace->relationshipDestinations("folders"), QList<ManagedObject*>({ folder.data() }));
}

// An edit whose undo cannot go back while `blocked` is set: it reports why and changes nothing.
class BlockableEdit : public EditCommand
{
public:
    // The value to go back to is read here and not in redo(), so the command has to be created
    // while *value still holds the state before the edit.
    BlockableEdit(int* value, int to, const bool* blocked)
        : mValue(value)
        , mFrom(*value)
        , mTo(to)
        , mBlocked(blocked)
    {
    }
    void redo() override { *mValue = mTo; }
    void undo() override
    {
        // The flag is read through the pointer at each undo, which lets the test block one attempt
        // and allow the next with the same command.
        if (*mBlocked)
            reportUndoFailure(QStringLiteral("blocked"));
        else
            *mValue = mFrom;
    }
    EditCommand* clone() const override { return new BlockableEdit(mValue, mTo, mBlocked); }

private:
    int* mValue;
    int mFrom;
    int mTo;
    const bool* mBlocked;
};

// A step whose undo fails part-way stays done as a whole and on the undo side, with the reason;
// once the cause is gone it undoes as usual.
TEST_F(ObjectModelTest, AStepWhoseUndoFailsStaysDoneAndOnTheUndoSide)
{
    ManagedObjectPtr folder = createFolder();
    // Marks index 0 as the clean state. The failed undo leaves the stack at index 1 and so not
    // clean; the later one returns to 0 and is clean again.
    stack()->setClean();
    int value = 0;
    bool blocked = true;
    {
        UndoMacroScope scope(QStringLiteral("Three edits"));
        folder->setPropertyValue("gain", 0.5f);
        // Pushed by hand with the model whose stack should get it. Its place between the two
        // property edits matters: undo runs backwards, so count is reverted before the failure and
        // gain has not been reached yet.
        UndoManager::instance()->push(folder->model(), new BlockableEdit(&value, 7, &blocked));
        folder->setPropertyValue("count", 4);
    }
    ASSERT_EQ(stack()->count(), 1);

    stack()->undo();
    EXPECT_EQ(stack()->lastUndoFailures(), QStringList { "blocked" });
    EXPECT_EQ(stack()->index(), 1);
    EXPECT_EQ(stack()->undoText(), QStringLiteral("Three edits"));
    EXPECT_FALSE(stack()->canRedo());
    EXPECT_FALSE(stack()->isClean());
    // The edit after the failing one was done again, the one before it never undone.
    EXPECT_EQ(folder->intPropertyValue("count"), 4);
    EXPECT_EQ(value, 7);
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 0.5f);

    blocked = false;
    stack()->undo();
    // The list describes the latest undo only, so a successful one leaves it empty.
    EXPECT_TRUE(stack()->lastUndoFailures().isEmpty());
    EXPECT_EQ(stack()->index(), 0);
    EXPECT_TRUE(stack()->isClean());
    EXPECT_EQ(value, 0);
    EXPECT_EQ(folder->intPropertyValue("count"), 0);
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 1.0f);
    stack()->redo();
    EXPECT_EQ(value, 7);
    EXPECT_EQ(folder->intPropertyValue("count"), 4);
}

// A macro that edits the objects of two projects (a script working on a second one) becomes one
// step with its text on each project's stack; a cancelled one is undone in both.
TEST_F(ObjectModelTest, AMacroOverTwoModelsIsOneStepOnEachModelsStack)
{
    // A second model with its own data set and undo stack. The fixture knows nothing of them, so
    // the test deletes them itself.
    Model* otherModel = loadModel();
    auto* otherSet = new ManagedObjectDataSet(otherModel);
    ManagedObjectPtr here = createFolder();
    ManagedObjectPtr there(otherModel->entity(QStringLiteral("Folder"))->createInstance(QUuid::createUuid()));
    {
        UndoMacroScope scope(QStringLiteral("Two models"));
        here->setPropertyValue("count", 1);
        there->setPropertyValue("count", 2);
        // The edits alternate between the models on purpose. Both changes to here must still land
        // in one step, so its undo goes from 3 to 0 and does not stop at 1.
        here->setPropertyValue("count", 3);
    }
    ASSERT_EQ(stack()->count(), 1);
    ASSERT_EQ(otherSet->undoStack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("Two models"));
    EXPECT_EQ(otherSet->undoStack()->text(0), QStringLiteral("Two models"));
    otherSet->undoStack()->undo();
    EXPECT_EQ(there->intPropertyValue("count"), 0);
    // Undoing on one stack leaves the other project's objects alone, although both steps came from
    // the same macro.
    EXPECT_EQ(here->intPropertyValue("count"), 3);
    stack()->undo();
    EXPECT_EQ(here->intPropertyValue("count"), 0);

    {
        UndoMacroScope scope(QStringLiteral("Cancelled"));
        there->setPropertyValue("count", 5);
        here->setPropertyValue("count", 6);
        scope.cancel();
    }
    EXPECT_EQ(here->intPropertyValue("count"), 0);
    EXPECT_EQ(there->intPropertyValue("count"), 0);
    // Nothing was pushed: each stack still holds only the undone first step.
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->index(), 0);
    EXPECT_EQ(otherSet->undoStack()->count(), 1);
    EXPECT_EQ(otherSet->undoStack()->index(), 0);

    // A project that goes while the macro is open takes its edits with it; the other's step stays.
    {
        UndoMacroScope scope(QStringLiteral("Closing"));
        there->setPropertyValue("count", 7);
        here->setPropertyValue("count", 8);
        // Drops the recorded edits without reverting them: count stays 7 on the other model and
        // its stack gets no step.
        UndoManager::instance()->dropEditsOf(otherModel);
    }
    // The new step replaces the undone "Two models" step, which was still on the redo side, so
    // text(0) is now "Closing".
    EXPECT_EQ(stack()->index(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("Closing"));
    EXPECT_EQ(otherSet->undoStack()->index(), 0);
    EXPECT_EQ(there->intPropertyValue("count"), 7);
    // The order matters: the data set goes first, and the last handle to the object has to be
    // released before the model is deleted, because the model's tracker ends the program over
    // leaked objects.
    delete otherSet;
    there.reset();
    delete otherModel;
}

TEST_F(ObjectModelTest, MergingMacrosOfOneMousePressBecomeOneStep)
{
    ObjectModelServices::setMousePressCountSource(&mousePresses);
    ManagedObjectPtr folder = createFolder();
    sMousePresses = 10;
    // Each pass opens and closes its own scope, so three finished macros have to merge on the
    // stack. They do because the press count stays at 10; the change to 11 starts a second step.
    for (float gain : { 0.9f, 0.8f, 0.7f }) {
        UndoMacroScope scope(QStringLiteral("Drag"), new MergingUndoMacroCommand);
        folder->setPropertyValue("gain", gain);
    }
    sMousePresses = 11;
    {
        UndoMacroScope scope(QStringLiteral("Drag"), new MergingUndoMacroCommand);
        folder->setPropertyValue("gain", 0.1f);
    }
    // Removed before the first ASSERT, which could otherwise leave the test early with the source
    // still installed.
    ObjectModelServices::setMousePressCountSource(nullptr);
    ASSERT_EQ(stack()->count(), 2);
    // The first step's property command absorbed the later changes of the same press.
    const auto* first = static_cast<const EditCommandGroup*>(stack()->command(0));
    EXPECT_EQ(first->commandCount(), 1);
    stack()->undo();
    // The second step went from 0.7 to 0.1. The first holds the whole drag as one change from 1.0
    // to 0.7, so the next undo skips 0.9 and 0.8.
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 0.7f);
    stack()->undo();
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 1.0f);
    stack()->redo();
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 0.7f);
}

TEST_F(ObjectModelTest, MergingMacroCollapsesRepeatedPropertyChanges)
{
    ManagedObjectPtr folder = createFolder();
    {
        UndoMacroScope scope(QStringLiteral("Drag"), new MergingUndoMacroCommand);
        folder->setPropertyValue("gain", 0.5f);
        folder->setPropertyValue("gain", 0.25f);
        folder->setPropertyValue("count", 2);
    }
    ASSERT_EQ(stack()->count(), 1);
    const auto* macro = static_cast<const EditCommandGroup*>(stack()->command(0));
    // The two gain changes collapse into one command and count keeps its own. The check is fatal
    // because first() below needs a command to return.
    ASSERT_EQ(macro->commandCount(), 2);
    // An unchecked cast that relies on the gain edit having been made first.
    const auto* gain = static_cast<const ManagedPropertySetValueCommand*>(macro->commands().first());
    EXPECT_EQ(gain->oldValue(), QVariant(1.0f));
    EXPECT_EQ(gain->newValue(), QVariant(0.25f));
    stack()->undo();
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 1.0f);
}

TEST_F(ObjectModelTest, UndoOfInsertThenMoveUndoesTheMoveFirst)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr a = createItem(folder.data());
    ManagedObjectPtr b = createItem(folder.data());
    ManagedObjectPtr c = create("Item");
    {
        UndoMacroScope scope(QStringLiteral("Insert and move"));
        folder->insertRelationshipDestination("items", 0, c.data());
        // The insert gives c, a, b and the move gives a, b, c, so the target index 2 is the
        // position after c has been taken out. The move's indexes hold only while c is in the
        // list, hence it has to be undone before the insert.
        folder->moveRelationshipDestination("items", 0, 2);
    }
    EXPECT_EQ(stored(folder.data(), "items"), QList<ManagedObject*>({ a.data(), b.data(), c.data() }));
    stack()->undo();
    EXPECT_EQ(stored(folder.data(), "items"), QList<ManagedObject*>({ a.data(), b.data() }));
    // Undo has to clear the inverse side too, not just the folder's list.
    EXPECT_TRUE(stored(c.data(), "folder").isEmpty());
    stack()->redo();
    EXPECT_EQ(stored(folder.data(), "items"), QList<ManagedObject*>({ a.data(), b.data(), c.data() }));
}

TEST_F(ObjectModelTest, BusyWhileMacroOpen)
{
    EXPECT_FALSE(UndoManager::instance()->isBusy(model));
    // Stays open until the test body returns, so the macro has ended before the fixture's
    // tear-down deletes the model.
    UndoMacroScope scope(QStringLiteral("Busy"));
    EXPECT_TRUE(UndoManager::instance()->isBusy(model));
}

// Edits from control surfaces: one action per stream of edits. handleTimeout() stands in
// for a tick of the counter's timer.
class ActionCounterTest : public ObjectModelTest
{
protected:
    // Opens and closes a complete macro per call, so when two calls end up as one step, the merge
    // took place between finished macros and not inside one.
    void edit(ManagedObject* folder, float gain)
    {
        UndoMacroScope scope(QStringLiteral("Set Gain"), new ActionMergingUndoMacroCommand);
        folder->setPropertyValue("gain", gain);
    }
    // One shared counter for all tests: a hold left open would carry over into the next test.
    ActionCounter* counter = ActionCounter::instance();
};

TEST_F(ActionCounterTest, EditsWithoutTickAreOneStep)
{
    ManagedObjectPtr folder = createFolder();
    edit(folder.data(), 0.5f);
    edit(folder.data(), 0.4f);
    EXPECT_EQ(stack()->count(), 1);
    stack()->undo();
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 1.0f);
}

TEST_F(ActionCounterTest, TickBetweenEditsSeparatesSteps)
{
    ManagedObjectPtr folder = createFolder();
    edit(folder.data(), 0.5f);
    // With no control held, a single tick ends the action, so the next edit cannot merge.
    counter->handleTimeout();
    edit(folder.data(), 0.4f);
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(ActionCounterTest, HeldControlKeepsOneActionUntilReleasedAndTicked)
{
    ManagedObjectPtr folder = createFolder();
    counter->beginHold();
    // Holds are counted, so depth is now 2 and the ticks below do not end the action.
    counter->beginHold(); // a second control
    edit(folder.data(), 0.5f);
    counter->handleTimeout();
    counter->handleTimeout();
    edit(folder.data(), 0.4f);
    counter->endHold(); // one control still held
    // Depth went from 2 to 1. A release becomes pending only when the last hold ends.
    EXPECT_FALSE(counter->releasePending());
    counter->handleTimeout();
    edit(folder.data(), 0.3f);
    counter->endHold();
    EXPECT_TRUE(counter->releasePending());
    edit(folder.data(), 0.2f); // within the grace period
    EXPECT_EQ(stack()->count(), 1);
    // The first tick after the last release ends the action. The edits 0.5, 0.4, 0.3 and 0.2
    // therefore form one step, and 0.1 starts the second.
    counter->handleTimeout();
    EXPECT_FALSE(counter->releasePending());
    edit(folder.data(), 0.1f);
    EXPECT_EQ(stack()->count(), 2);
    counter->endHold(); // never below zero
    EXPECT_EQ(counter->holdDepth(), 0);
}

TEST_F(ActionCounterTest, UndoStartsANewAction)
{
    ManagedObjectPtr folder = createFolder();
    edit(folder.data(), 0.5f);
    edit(folder.data(), 0.4f);
    stack()->undo();
    // No tick has passed since the earlier edits, so only the undo can keep this edit from merging
    // with them.
    edit(folder.data(), 0.3f);
    // The undone step is gone (replaced) and the new edit did not merge into anything.
    EXPECT_EQ(stack()->count(), 1);
    // The new step runs from 1.0 to 0.3, as gain was back at 1.0 when it was recorded.
    stack()->undo();
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 1.0f);
}
