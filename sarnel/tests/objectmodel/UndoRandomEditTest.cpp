// Random sequences of edits inside undo macros: undoing everything restores every object,
// property and relationship; redoing everything gives the final state again; inverses
// agree after every step.
#include "ObjectModelTestSupport.h"

#include "ManagedObjectTracker.h"
#include "UndoMacroScope.h"

#include <QMap>

#include <random>

namespace {

// Random edits are driven through undo macros, and the model is compared with snapshots taken
// before and after each macro. A RandomEditor picks objects and edits from a seeded generator, and
// the test wraps one to four such edits in each step. Snapshots are keyed by object id, and only
// steps that added an entry to the undo stack keep theirs, so list index and stack position stay
// matched. The stack is then walked down to the start and up again, with a comparison at each
// stop. The agreement of relationships with their inverses is checked separately, after each edit
// as well as each undo and redo.
struct ObjectState
{
    int state = -1;
    bool inGraph = false;
    bool connected = false;
    QList<QVariant> values;
    QList<QList<QUuid>> relationships;

    // The lists compare element by element, so order counts: items that come back as [b, a]
    // instead of [a, b] make the object differ.
    bool operator==(const ObjectState& other) const
    {
        return state == other.state && inGraph == other.inGraph && connected == other.connected
            && values == other.values && relationships == other.relationships;
    }
};

using Snapshot = QMap<QUuid, ObjectState>;

// Values and relationships are stored by position without names, so a comparison relies on
// properties() and relationships() listing an object's members in the same order each time.
Snapshot takeSnapshot(Model* model)
{
    Snapshot snapshot;
    for (ManagedObject* object : ManagedObjectTracker::instanceFor(model)->objects()) {
        // Objects skipped here are absent from the snapshot. If an earlier snapshot held one,
        // sameState reports it as gone.
        if (!object->entity() || !object->isRegistered())
            continue;
        ObjectState state;
        state.state = object->state();
        state.inGraph = object->isInGraph();
        state.connected = object->isConnectedToGraph();
        for (ManagedProperty* property : object->properties()) {
            if (property->description()->storageType == StorageType::Persistent)
                state.values.append(property->value());
        }
        for (ManagedRelationship* relationship : object->relationships()) {
            QList<QUuid> ids;
            for (ManagedObject* destination : relationship->destinations(false))
                ids.append(destination->id());
            state.relationships.append(ids);
        }
        snapshot.insert(object->id(), state);
    }
    return snapshot;
}

// Objects of `expected` are as recorded; objects made later are back to Removed.
::testing::AssertionResult sameState(const Snapshot& expected, const Snapshot& actual)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!actual.contains(it.key()))
            return ::testing::AssertionFailure() << "object gone: " << qPrintable(it.key().toString());
        if (!(actual.value(it.key()) == it.value()))
            return ::testing::AssertionFailure() << "object differs: " << qPrintable(it.key().toString());
    }
    // The second pass looks at objects the expected snapshot lacks. After undoing a step that
    // created a folder, that folder may still be tracked, but only in the Removed state; one that
    // is no longer tracked passes too.
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expected.contains(it.key()) && it.value().state != ManagedObject::Removed)
            return ::testing::AssertionFailure()
                << "later object not removed: " << qPrintable(it.key().toString());
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult inversesAgree(Model* model)
{
    // Unlike the snapshot, this walk doesn't skip unregistered objects, so links still held by an
    // object that has left the model are checked as well.
    for (ManagedObject* object : ManagedObjectTracker::instanceFor(model)->objects()) {
        if (!object->entity())
            continue;
        for (ManagedRelationship* relationship : object->relationships()) {
            const QList<ManagedObject*> destinations = relationship->destinations(false);
            if (relationship->isToOne() && destinations.size() > 1)
                return ::testing::AssertionFailure()
                    << qPrintable(object->description()) << " to-one " << relationship->name().constData()
                    << " holds " << destinations.size();
            for (ManagedObject* destination : destinations) {
                ManagedRelationship* inverse = relationship->inverseRelationship(destination);
                if (!inverse)
                    return ::testing::AssertionFailure()
                        << "no inverse for " << relationship->name().constData();
                // Counts are compared rather than mere presence, so duplicates matter: if A lists
                // B twice, B's inverse must list A twice. A link held by one side only gives 1
                // against 0 when the walk reaches that side.
                if (destinations.count(destination) != inverse->destinations(false).count(object))
                    return ::testing::AssertionFailure()
                        << qPrintable(object->description()) << "." << relationship->name().constData()
                        << " and its inverse disagree on " << qPrintable(destination->description());
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Both the choice of edits and the ids of new objects draw on the one generator, so an added or
// removed draw changes everything that follows for a seed. The model and workspace are raw
// pointers that the caller must keep alive.
class RandomEditor
{
public:
    RandomEditor(unsigned seed, Model* model, ManagedObject* workspace)
        : mRandom(seed)
        , mModel(model)
        , mWorkspace(workspace)
    {
    }

    void editOnce()
    {
        // The range is 0 to 10, one number for each case label. Creation has two labels and
        // deletion one, so creating is drawn twice as often. An added case needs a larger bound
        // here to be reached.
        switch (pick(11)) {
        case 0:
            setProperty();
            break;
        case 1:
            if (ManagedObject* folder = live("Folder"))
                folder->addRelationshipDestination("items", live("Item"));
            break;
        case 2:
            // The position runs from -1 to 3, so it can lie before the start or, for a folder with
            // two items, past the end.
            if (ManagedObject* folder = live("Folder"))
                folder->insertRelationshipDestination("items", pick(5) - 1, live("Item"));
            break;
        case 3:
            if (ManagedObject* item = live("Item")) {
                // The removal is made from the owning folder's side, so the owner is looked up
                // first; an item without a folder leaves this edit with nothing to do.
                const QList<ManagedObject*> owners = item->relationshipDestinations("folder");
                if (!owners.isEmpty())
                    owners.first()->removeRelationshipDestination("items", item);
            }
            break;
        case 4:
            // The two indexes run over 0 to 3 and 0 to 4 whatever the folder holds, so moves
            // outside the list are tried too.
            if (ManagedObject* folder = live("Folder"))
                folder->moveRelationshipDestination("items", pick(4), pick(5));
            break;
        case 5:
            if (ManagedObject* folder = live("Folder")) {
                // One draw in three clears all tags in a single call; the others add one tag.
                if (pick(3) == 0)
                    folder->removeRelationshipDestinations("tags");
                else
                    folder->addRelationshipDestination("tags", live("Tag"));
            }
            break;
        case 6:
            nestFolder();
            break;
        case 7:
        case 8:
            createObject();
            break;
        case 9:
            deleteObject();
            break;
        case 10:
            // The two ends are drawn separately, so an item may be linked to itself or asked to
            // drop a link it doesn't have.
            if (ManagedObject* item = live("Item")) {
                if (pick(2) == 0)
                    item->addRelationshipDestination("links", live("Item"));
                else
                    item->removeRelationshipDestination("links", live("Item"));
            }
            break;
        }
    }

private:
    // Both bounds of the distribution are inclusive, hence n - 1: pick(3) gives 0, 1 or 2. n must
    // be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mRandom); }

    // A random Inserted object of the entity, or null.
    ManagedObject* live(const char* entityName)
    {
        QList<ManagedObject*> candidates;
        for (ManagedObject* object : mModel->entity(QString::fromLatin1(entityName))->instances(false)) {
            if (object->state() == ManagedObject::Inserted)
                candidates.append(object);
        }
        // This return must come before the draw, because pick(0) would ask for the empty range 0
        // to -1.
        if (candidates.isEmpty())
            return nullptr;
        // Sorting by id makes the draw independent of the order in which instances() lists the
        // objects.
        std::sort(candidates.begin(), candidates.end(),
            [](ManagedObject* a, ManagedObject* b) { return a->id() < b->id(); });
        return candidates.at(pick(candidates.size()));
    }

    void setProperty()
    {
        if (pick(2) == 0) {
            if (ManagedObject* folder = live("Folder")) {
                switch (pick(3)) {
                case 0:
                    // Quarter steps from 0 to 1.75 are exact in a float, so rounding can't disturb
                    // the later comparison of values.
                    folder->setPropertyValue("gain", float(pick(8)) / 4.0f);
                    break;
                case 1:
                    folder->setPropertyValue("name", QStringLiteral("n%1").arg(pick(6)));
                    break;
                default:
                    folder->setPropertyValue("count", pick(4));
                }
            }
        } else if (ManagedObject* item = live("Item")) {
            // Property and value type are drawn apart from each other, so "value" can be given a
            // string and "label" a number.
            item->setPropertyValue(pick(2) ? "value" : "label",
                pick(2) ? QVariant(float(pick(9))) : QVariant(QString::number(pick(9))));
        }
    }

    void nestFolder()
    {
        ManagedObject* parent = live("Folder");
        ManagedObject* child = live("Folder");
        if (!parent || !child || parent == child)
            return;
        // No cycles of ownership: the child must not be an ancestor of the parent.
        for (ManagedObject* up = parent; up;) {
            // With A holding B and B holding C, putting A under C walks C, B, A and stops here.
            // The walk ends only because the existing nesting has no cycle, which this check
            // preserves.
            if (up == child)
                return;
            const QList<ManagedObject*> parents = up->relationship("parent")->destinations(false);
            up = parents.isEmpty() ? nullptr : parents.first();
        }
        // A folder belongs either to the workspace or to a parent folder, so it is taken out of
        // the workspace before the parent receives it.
        child->removeRelationshipDestination("workspace", mWorkspace);
        parent->addRelationshipDestination("children", child);
    }

    void createObject()
    {
        switch (pick(3)) {
        case 0: {
            // The second id field differs by kind, 0 for folders, 1 for items and 2 for tags, so
            // equal random numbers can't give objects of two kinds the same id.
            ManagedObjectPtr folder(mModel->entity(QStringLiteral("Folder"))
                                        ->createInstance(QUuid(mRandom(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
            ManagedObject* parent = pick(2) ? live("Folder") : nullptr;
            // The new folder may itself be among the live ones by now, and it must not become its
            // own parent.
            if (parent && parent != folder.data())
                parent->addRelationshipDestination("children", folder.data());
            else
                mWorkspace->addRelationshipDestination("folders", folder.data());
            break;
        }
        case 1: {
            ManagedObjectPtr item(mModel->entity(QStringLiteral("Item"))
                                      ->createInstance(QUuid(mRandom(), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
            if (ManagedObject* folder = live("Folder"))
                folder->addRelationshipDestination("items", item.data());
            break;
        }
        default: {
            ManagedObjectPtr tag(mModel->entity(QStringLiteral("Tag"))
                                     ->createInstance(QUuid(mRandom(), 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
            mWorkspace->addRelationshipDestination("tags", tag.data());
        }
        }
    }

    void deleteObject()
    {
        static const char* const kinds[] = { "Folder", "Item", "Tag" };
        if (ManagedObject* object = live(kinds[pick(3)]))
            object->deleteObject();
    }

    std::mt19937 mRandom;
    Model* mModel;
    ManagedObject* mWorkspace;
};

class UndoRandomEditTest : public ObjectModelTest, public ::testing::WithParamInterface<unsigned>
{
};

} // namespace

TEST_P(UndoRandomEditTest, UndoAndRedoRestoreEveryStep)
{
    // A small starting project.
    QList<ManagedObjectPtr> start;
    for (int i = 0; i < 3; ++i) {
        ManagedObjectPtr folder = createFolder(QStringLiteral("f%1").arg(i));
        start.append(folder);
        for (int j = 0; j < 2; ++j)
            start.append(createItem(folder.data()));
    }
    ManagedObjectPtr tag = create("Tag");
    workspace->addRelationshipDestination("tags", tag.data());
    start.append(tag);
    // With an empty stack at the start, the entries counted and undone below all come from the
    // random steps.
    ASSERT_EQ(stack()->count(), 0);

    RandomEditor editor(GetParam(), model, workspace.data());
    QList<Snapshot> before;
    QList<Snapshot> after;
    for (int step = 0; step < 25; ++step) {
        const Snapshot was = takeSnapshot(model);
        const int countBefore = stack()->count();
        {
            UndoMacroScope scope(QStringLiteral("Step %1").arg(step));
            // The number of edits cycles through 1 to 4: seed 3 makes four edits in step 0 and one
            // in step 1.
            const int edits = 1 + int(GetParam() + step) % 4;
            for (int e = 0; e < edits; ++e) {
                editor.editOnce();
                ASSERT_TRUE(inversesAgree(model)) << "step " << step << " edit " << e;
            }
        }
        const Snapshot now = takeSnapshot(model);
        // When none of a step's edits had an effect, no entry is added. The model must then be
        // unchanged, and the step is left out of both lists, since undo() would have nothing to
        // match it.
        if (stack()->count() == countBefore) {
            ASSERT_TRUE(sameState(was, now)) << "an unrecorded step changed the model, step " << step;
            continue;
        }
        // However many edits the macro held, it must add exactly one entry, so one undo() takes
        // back the whole step.
        ASSERT_EQ(stack()->count(), countBefore + 1);
        before.append(was);
        after.append(now);
    }
    // If no step had been recorded, the two loops below would pass without checking anything.
    ASSERT_FALSE(before.isEmpty());

    // The newest entry is undone first, and before.at(i) is the state just ahead of recorded step
    // i. In the messages i counts recorded steps, so it falls behind the macro's own number once a
    // step was skipped.
    for (int i = before.size() - 1; i >= 0; --i) {
        stack()->undo();
        ASSERT_TRUE(inversesAgree(model)) << "undo of step " << i;
        ASSERT_TRUE(sameState(before.at(i), takeSnapshot(model))) << "undo of step " << i;
    }
    for (int i = 0; i < after.size(); ++i) {
        stack()->redo();
        ASSERT_TRUE(inversesAgree(model)) << "redo of step " << i;
        ASSERT_TRUE(sameState(after.at(i), takeSnapshot(model))) << "redo of step " << i;
    }
}

// The end of the range is excluded, so the seeds are 1 to 16, and each test name ends in its seed.
INSTANTIATE_TEST_SUITE_P(Seeds, UndoRandomEditTest, ::testing::Range(1u, 17u), ::testing::PrintToStringParamName());
