// Broken invariants stop the program with fixed texts.
#include "ObjectModelTestSupport.h"

#include "EditCommand.h"
#include "ManagedObjectTracker.h"
#include "UndoMacroScope.h"

namespace {
// Pushes an edit from inside its own undo or redo.
class ReentrantCommand : public EditCommand
{
public:
    // Both pointers are borrowed, so the test has to keep the folder alive while the command is
    // undone and redone.
    ReentrantCommand(Model* model, ManagedObject* folder)
        : mModel(model)
        , mFolder(folder)
    {
    }
    void undo() override { pushEdit(); }
    void redo() override
    {
        // The redo that comes with pushing the command only arms it; a later redo, after an undo,
        // pushes the edit.
        if (mArmed)
            pushEdit();
        mArmed = true;
    }
    EditCommand* clone() const override { return new ReentrantCommand(mModel, mFolder); }

private:
    void pushEdit()
    {
        UndoMacroScope scope(QStringLiteral("Inner"));
        mFolder->setPropertyValue("count", mFolder->intPropertyValue("count") + 1);
    }
    Model* mModel;
    ManagedObject* mFolder;
    bool mArmed = false;
};
} // namespace

using FatalStopDeathTest = ObjectModelTest;

TEST_F(FatalStopDeathTest, EndMacroWithoutOpenMacro)
{
    // EXPECT_DEATH runs the statement in a child process and matches its error output against the
    // pattern, so the test process and its undo manager go on unharmed.
    EXPECT_DEATH(UndoManager::instance()->endMacro(), "Attempted to end macro while none active");
}

TEST_F(FatalStopDeathTest, PushWhileUndoing)
{
    ManagedObjectPtr folder = createFolder();
    {
        UndoMacroScope scope(QStringLiteral("Outer"));
        UndoManager::instance()->push(model, new ReentrantCommand(model, folder.data()));
    }
    EXPECT_DEATH(stack()->undo(), "UndoManager::push: Attempted to push while undoing");
}

TEST_F(FatalStopDeathTest, PushWhileRedoing)
{
    ManagedObjectPtr folder = createFolder();
    {
        UndoMacroScope scope(QStringLiteral("Outer"));
        UndoManager::instance()->push(model, new ReentrantCommand(model, folder.data()));
    }
    // The command pushes from undo() too, so the undo needed before the redo runs with the manager
    // suspended; the stop has to come from the redo. QUndoStack::undo() is not virtual, so the
    // cast calls Qt's own.
    EXPECT_DEATH(
        {
            // Undo without the re-entrant part, then redo it.
            const bool previous = UndoManager::instance()->setSuspended(true);
            static_cast<QUndoStack*>(stack())->undo();
            UndoManager::instance()->setSuspended(previous);
            stack()->redo();
        },
        "UndoManager::push: Attempted to push while redoing");
}

TEST_F(FatalStopDeathTest, ConnectingObjectsOfTwoModels)
{
    // Ids and addresses differ from run to run, so the pattern fixes only their form. What the
    // statement allocates ends with the child process.
    EXPECT_DEATH(
        {
            Model* other = loadModel();
            new ManagedObjectDataSet(other);
            ManagedObjectPtr here = createFolder();
            ManagedObjectPtr there(
                other->entity(QStringLiteral("Item"))->createInstance(QUuid::createUuid()));
            here->addRelationshipDestination("items", there.data());
        },
        "Model mismatch when connecting ManagedObject \\(\\{[-0-9a-f]+\\}, model: 0x[0-9a-f]{16}\\) to Item "
        "\\(\\{[-0-9a-f]+\\}, model: 0x[0-9a-f]{16}\\) via items");
}

TEST_F(ObjectModelTest, GlobalObjectsMayLinkAcrossModels)
{
    Model* other = loadModel();
    auto* otherSet = new ManagedObjectDataSet(other);
    {
        ManagedObjectPtr settings(
            other->entity(QStringLiteral("Settings"))->createInstance(QUuid::createUuid()));
        ManagedObjectPtr folder = createFolder();
        folder->addRelationshipDestination("settings", settings.data());
        EXPECT_EQ(stored(settings.data(), "watchers"), QList<ManagedObject*>({ folder.data() }));
        // Clears the link from both ends, so the folder in the first model no longer names the
        // settings object in the second.
        ManagedObject::nullify(settings.data());
        EXPECT_TRUE(stored(folder.data(), "settings").isEmpty());
    }
    // Both object pointers are gone by now; the data set goes before its model, the order the
    // fixture's tear-down keeps too.
    delete otherSet;
    delete other;
}

TEST_F(FatalStopDeathTest, ModelDestroyedWithLiveObjects)
{
    // The model is deleted while both pointers are still in scope, so the report must list the
    // folder with its one link in items before the final line.
    EXPECT_DEATH(
        {
            Model* other = loadModel();
            // Generic objects are not in the instance tables, so the model cannot detach them.
            ManagedObjectPtr kept(
                other->entity(QStringLiteral("Folder"))->createGenericInstance(QUuid::createUuid()));
            ManagedObjectPtr item(
                other->entity(QStringLiteral("Item"))->createGenericInstance(QUuid::createUuid()));
            kept->addRelationshipDestination("items", item.data());
            delete other;
        },
        "=== ManagedObjectTracker: -?[0-9]+  ===.*"
        "- ManagedObject\\(0x[0-9a-f]+\\) retains: 2.*"
        "-- items Cascade \\(ManagedObject\\(0x[0-9a-f]+\\)\\) count: 1.*"
        "========================================.*"
        "No managed objects should still be alive.");
}

TEST_F(ObjectModelTest, FinishingAModelWithoutObjectsWritesNothing)
{
    Model* other = loadModel();
    {
        // Released at the end of the block, so the tracker falls from one object to none and the
        // deletion below finds nothing alive.
        ManagedObjectPtr temporary(
            other->entity(QStringLiteral("Folder"))->createInstance(QUuid::createUuid()));
        EXPECT_EQ(ManagedObjectTracker::instanceFor(other)->objects().size(), 1);
    }
    EXPECT_TRUE(ManagedObjectTracker::instanceFor(other)->objects().isEmpty());
    delete other; // would end the program if anything were left
}
