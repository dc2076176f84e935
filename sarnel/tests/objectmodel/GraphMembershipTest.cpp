#include "ObjectModelTestSupport.h"

#include "ManagedObjectChangeBatch.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectTracker.h"
#include "ManagedObjectValidityTracker.h"
#include "ObjectIdTable.h"
#include "TestObjects.h"
#include "UndoMacroScope.h"

#include <QPointer>
#include <QSignalSpy>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {
// A relationship whose isRequired text is given directly.
struct PredicateCase
{
    const char* predicate;
    bool expected;
};
} // namespace

class RequiredPredicateTest : public ObjectModelTest, public ::testing::WithParamInterface<PredicateCase>
{
};

TEST_P(RequiredPredicateTest, EvaluatesLeftToRight)
{
    // An item in a folder (folder set), with no links.
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    RelationshipDescription description = *item->relationship("links")->description();
    description.isRequired = QString::fromLatin1(GetParam().predicate);
    ManagedRelationship relationship;
    relationship.bind(&description, item.data());
    EXPECT_EQ(ManagedObjectChangeBatch::isRelationshipRequired(&relationship), GetParam().expected)
        << GetParam().predicate;
}

INSTANTIATE_TEST_SUITE_P(Predicates, RequiredPredicateTest,
    ::testing::Values(PredicateCase { "folder", true }, PredicateCase { "!folder", false },
        PredicateCase { "!links", true }, // a to-many leads to no object
        PredicateCase { "folder.workspace", true },
        PredicateCase { "folder.workspace.isOfType('Workspace')", true },
        PredicateCase { "!folder.isOfType('Folder')", false },
        PredicateCase { "folder.isOfType('ManagedObject')", true },
        PredicateCase { "folder.isOfType('Item')", false },
        PredicateCase { "Workspace", true }, // an entity name: its singleton
        PredicateCase { "!Settings", true }, // no settings object exists
        // a || b && c with a true and c false: no precedence, so false.
        PredicateCase { "folder || folder && !folder", false },
        PredicateCase { "!folder && folder || folder", true }, PredicateCase { "nothing", false },
        PredicateCase { "!nothing", true }, PredicateCase { "bad--term", false },
        PredicateCase { "!bad--term", false }, PredicateCase { "!bad term!", true },
        PredicateCase { "True", false }),
    [](const ::testing::TestParamInfo<PredicateCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ObjectModelTest, BoolRequirementAndToManyWithoutGenerator)
{
    ManagedObjectPtr item = create("Item");
    const ManagedObjectChangeBatch batch;
    // "true": required; no folder: not satisfied and nothing blocks.
    RequirementCheck check = batch.checkRequirement(item->relationship("folder"));
    EXPECT_FALSE(check.satisfied);
    EXPECT_EQ(check.blocker, nullptr);
    EXPECT_FALSE(item->isInGraph());
    // Not required.
    EXPECT_TRUE(batch.checkRequirement(item->relationship("links")).satisfied);
}

TEST_F(ObjectModelTest, RequiredAlternativesDecideMembership)
{
    ManagedObjectPtr folder = createFolder();
    ASSERT_TRUE(folder->isInGraph());
    // A child folder: "workspace" is required only without a parent and vice versa.
    ManagedObjectPtr child = create("Folder");
    EXPECT_FALSE(child->isInGraph());
    folder->addRelationshipDestination("children", child.data());
    EXPECT_TRUE(child->isInGraph());
    EXPECT_FALSE(ManagedObjectChangeBatch::isRelationshipRequired(child->relationship("workspace")));
    EXPECT_TRUE(ManagedObjectChangeBatch::isRelationshipRequired(child->relationship("parent")));
}

TEST_F(ObjectModelTest, RequirementBlockedByADestinationOutsideTheGraph)
{
    ManagedObjectPtr loose = create("Folder"); // neither workspace nor parent
    ManagedObjectPtr item = create("Item");
    loose->addRelationshipDestination("items", item.data());
    const ManagedObjectChangeBatch batch;
    const RequirementCheck check = batch.checkRequirement(item->relationship("folder"));
    EXPECT_FALSE(check.satisfied);
    EXPECT_EQ(check.blocker, loose.data());
    EXPECT_FALSE(item->isInGraph());
    // Hooking the folder in brings the item along in the same commit.
    auto* recorder = static_cast<Item*>(item.data());
    workspace->addRelationshipDestination("folders", loose.data());
    EXPECT_TRUE(loose->isInGraph());
    EXPECT_TRUE(item->isInGraph());
    EXPECT_EQ(recorder->enteredCount, 1);
    // The item heard about its folder once it was in the graph.
    EXPECT_TRUE(recorder->log.contains(QStringLiteral("added:folder:") + loose->id().toString()));
}

TEST_F(ObjectModelTest, MutuallyRequiringObjectsEnterTogether)
{
    ManagedObjectPtr a = create("Pair");
    ManagedObjectPtr b = create("Pair");
    EXPECT_FALSE(a->isInGraph());
    a->addRelationshipDestination("partner", b.data());
    EXPECT_TRUE(a->isInGraph());
    EXPECT_TRUE(b->isInGraph());
    EXPECT_EQ(static_cast<Pair*>(a.data())->enteredCount, 1);
    EXPECT_EQ(static_cast<Pair*>(b.data())->enteredCount, 1);
    ManagedObject::nullify(a.data());
    EXPECT_FALSE(a->isInGraph());
    EXPECT_FALSE(b->isInGraph());
}

TEST_F(ObjectModelTest, LeavingTheGraphSeesOldPartnersThenEmptyRelationships)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    auto* recorder = static_cast<Item*>(item.data());
    recorder->log.clear();
    recorder->seenWhileLeaving.clear();
    folder->removeRelationshipDestination("items", item.data());
    EXPECT_FALSE(item->isInGraph());
    EXPECT_EQ(recorder->leftCount, 1);
    // leftGraph with the folder still there, then the removal with everything empty.
    ASSERT_EQ(recorder->seenWhileLeaving.size(), 2);
    EXPECT_EQ(recorder->seenWhileLeaving.at(0), QStringLiteral("left:folder=1,links=0,linkedBy=0"));
    EXPECT_EQ(recorder->seenWhileLeaving.at(1), QStringLiteral("removed:folder=0,links=0,linkedBy=0"));
    EXPECT_EQ(recorder->log,
        QStringList({ QStringLiteral("left"), QStringLiteral("removed:folder:") + folder->id().toString() }));
}

TEST_F(ObjectModelTest, LeavingTheGraphTakesDependentsAlong)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr child = create("Folder");
    folder->addRelationshipDestination("children", child.data());
    ManagedObjectPtr item = createItem(child.data());
    ASSERT_TRUE(item->isInGraph());
    workspace->removeRelationshipDestination("folders", folder.data());
    EXPECT_FALSE(folder->isInGraph());
    EXPECT_FALSE(child->isInGraph());
    EXPECT_FALSE(item->isInGraph());
    EXPECT_EQ(static_cast<Item*>(item.data())->leftCount, 1);
}

TEST_F(ObjectModelTest, ChangingARequiredDestinationReboundsTheOwner)
{
    ManagedObjectPtr a = createFolder();
    ManagedObjectPtr b = createFolder();
    ManagedObjectPtr item = createItem(a.data());
    auto* recorder = static_cast<Item*>(item.data());
    recorder->log.clear();
    recorder->seenWhileLeaving.clear();
    b->addRelationshipDestination("items", item.data());
    EXPECT_TRUE(item->isInGraph());
    // Left while it still saw the old folder, entered with the new one.
    EXPECT_EQ(recorder->leftCount, 1);
    EXPECT_EQ(recorder->enteredCount, 2);
    EXPECT_EQ(recorder->seenWhileLeaving.value(0), QStringLiteral("left:folder=1,links=0,linkedBy=0"));
    EXPECT_EQ(recorder->log.first(), QStringLiteral("left"));
}

TEST_F(ObjectModelTest, PlaceholderInARequiredRelationshipKeepsTheOwnerOut)
{
    ManagedObjectPlaceholderProvider provider;
    ManagedObjectPlaceholder* placeholder = provider.placeholderFor(QUuid::createUuid());
    ManagedObjectPtr item = create("Item");
    item->relationship("folder")->insertBothSides(nullptr, 0, placeholder, -1);
    ManagedObjectChangeBatch batch;
    EXPECT_FALSE(batch.computeInGraph(item.data()));
    EXPECT_EQ(batch.checkRequirement(item->relationship("folder")).blocker, placeholder);
    item->relationship("folder")->removeBothSides(nullptr, placeholder);
}

TEST(PlaceholderProviderTest, OnePlaceholderPerId)
{
    ManagedObjectPlaceholderProvider provider;
    const QUuid id = QUuid::createUuid();
    ManagedObjectPlaceholder* first = provider.placeholderFor(id);
    EXPECT_EQ(provider.placeholderFor(id), first);
    EXPECT_EQ(provider.count(), 1);
    EXPECT_EQ(first->id(), id);
    EXPECT_EQ(first->entity(), nullptr);
    EXPECT_TRUE(provider.hasPlaceholder(id));
    EXPECT_EQ(provider.takePlaceholder(QUuid::createUuid()).data(), nullptr);
    EXPECT_EQ(provider.count(), 1);
    EXPECT_EQ(first->description(), QStringLiteral("ManagedObjectPlaceholder - ") + id.toString());
    // Without entity there are no members to read or edit.
    EXPECT_EQ(first->property("name"), nullptr);
    EXPECT_EQ(first->floatPropertyValue("gain"), 0.0f);
    EXPECT_TRUE(first->relationshipDestinations("items").isEmpty());
}

TEST(PlaceholderProviderTest, UnresolvedPlaceholders)
{
    ManagedObjectPlaceholderProvider provider;
    ManagedObjectPlaceholder* a = provider.placeholderFor(QUuid::createUuid());
    ManagedObjectPlaceholder* b = provider.placeholderFor(QUuid::createUuid());
    EXPECT_EQ(provider.unresolvedPlaceholders(), QSet<ManagedObject*>({ a, b }));
    ManagedObjectPtr object(new ManagedObject);
    a->setResolvedObject(object.data());
    b->setResolvedObject(object.data());
    EXPECT_EQ(object->referenceCount(), 3);
    EXPECT_TRUE(provider.unresolvedPlaceholders().isEmpty());
    b->setResolvedObject(nullptr);
    EXPECT_EQ(provider.unresolvedPlaceholders(), QSet<ManagedObject*>({ b }));
    EXPECT_EQ(object->referenceCount(), 2);
    // Taking hands the provider's reference over.
    ManagedObjectPtr taken = provider.takePlaceholder(a->id());
    EXPECT_EQ(taken->referenceCount(), 1);
    EXPECT_FALSE(provider.hasPlaceholder(taken->id()));
}

// The provider's table grows and closes the gaps its takes leave: each id keeps its one placeholder and the
// provider its one reference on it, a taken one is the caller's alone, and the provider's end frees the rest.
TEST(PlaceholderProviderTest, EachIdKeepsItsPlaceholderAndOneReferenceThroughGrowthAndTakes)
{
    for (const int count : { 1, 31, 32, 33, 64, 5000 }) {
        std::vector<QUuid> ids;
        std::vector<QPointer<ManagedObjectPlaceholder>> made;
        std::vector<ManagedObjectPtr> taken;
        {
            ManagedObjectPlaceholderProvider provider;
            for (int i = 0; i < count; ++i) {
                ids.push_back(QUuid::createUuid());
                made.emplace_back(provider.placeholderFor(ids.back()));
            }
            // Every third taken, from the middle of the table's runs as much as from their ends.
            for (int i = 0; i < count; i += 3)
                taken.push_back(provider.takePlaceholder(ids[size_t(i)]));
            int kept = 0;
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(made[size_t(i)]) << count << ": placeholder " << i << " freed";
                if (i % 3 == 0) {
                    EXPECT_FALSE(provider.hasPlaceholder(ids[size_t(i)])) << count << ", " << i;
                    EXPECT_EQ(taken[size_t(i / 3)].data(), made[size_t(i)].data()) << count << ", " << i;
                    EXPECT_EQ(made[size_t(i)]->referenceCount(), 1) << count << ", " << i;
                    continue;
                }
                ++kept;
                EXPECT_TRUE(provider.hasPlaceholder(ids[size_t(i)])) << count << ", " << i;
                EXPECT_EQ(provider.placeholderFor(ids[size_t(i)]), made[size_t(i)].data()) << count << ", " << i;
                EXPECT_EQ(made[size_t(i)]->referenceCount(), 1) << count << ", " << i;
            }
            EXPECT_EQ(provider.count(), kept) << count;
            EXPECT_EQ(provider.unresolvedPlaceholders().size(), kept) << count;
        }
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(made[size_t(i)].isNull(), i % 3 != 0) << count << ", " << i;
    }
}

TEST_F(ObjectModelTest, TrackerSetsAndSignals)
{
    ManagedObjectTracker* tracker = ManagedObjectTracker::instanceFor(model);
    ManagedObjectValidityTracker* validity = ManagedObjectValidityTracker::instance();
    QSignalSpy failed(validity, &ManagedObjectValidityTracker::validationFailedFor);
    QSignalSpy passed(validity, &ManagedObjectValidityTracker::validationPassedFor);
    QSignalSpy status(tracker, &ManagedObjectTracker::statusChanged);

    // A new registered object outside the graph: status only.
    ManagedObjectPtr item = create("Item");
    EXPECT_EQ(failed.count(), 0);
    EXPECT_GE(status.count(), 1);
    EXPECT_TRUE(tracker->outsideGraph().contains(item.data()));
    EXPECT_TRUE(tracker->issues().contains(item.data()));
    EXPECT_TRUE(ManagedObjectTracker::trackedObjects(model).contains(item.data()));

    // Entering the graph: one pass signal and both sets lose it.
    ManagedObjectPtr folder = createFolder();
    passed.clear();
    folder->addRelationshipDestination("items", item.data());
    EXPECT_EQ(passed.count(), 1);
    EXPECT_EQ(passed.first().first().value<ManagedObject*>(), item.data());
    EXPECT_FALSE(tracker->outsideGraph().contains(item.data()));
    EXPECT_FALSE(tracker->issues().contains(item.data()));

    // Leaving: failed; then removing: status but no validity signal, issues only.
    failed.clear();
    folder->removeRelationshipDestination("items", item.data());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(tracker->issues().contains(item.data()));
    failed.clear();
    passed.clear();
    status.clear();
    item->setState(ManagedObject::Removed);
    EXPECT_EQ(failed.count() + passed.count(), 0);
    EXPECT_GE(status.count(), 1);
    EXPECT_FALSE(tracker->issues().contains(item.data()));
    EXPECT_TRUE(tracker->outsideGraph().contains(item.data()));

    // Generic objects are only counted.
    ManagedObjectPtr generic(entity("Item")->createGenericInstance(QUuid::createUuid()));
    EXPECT_TRUE(tracker->objects().contains(generic.data()));
    EXPECT_FALSE(tracker->outsideGraph().contains(generic.data()));
    ManagedObject* raw = item.data();
    item.reset();
    EXPECT_FALSE(tracker->objects().contains(raw));
}

TEST_F(ObjectModelTest, TrackerReservedRoomKeepsTrackingAndSurvivesRemoval)
{
    ManagedObjectTracker* tracker = ManagedObjectTracker::instanceFor(model);
    const int before = tracker->objects().size();
    tracker->reserve(0);
    tracker->reserve(-5);
    tracker->reserve(5000);
    EXPECT_GE(tracker->objects().capacity(), before + 5000);
    EXPECT_EQ(tracker->objects().size(), before);

    QList<ManagedObjectPtr> made;
    for (int i = 0; i < 200; ++i)
        made.append(ManagedObjectPtr(entity("Item")->createGenericInstance(QUuid::createUuid())));
    EXPECT_EQ(tracker->objects().size(), before + 200);
    for (const ManagedObjectPtr& object : made)
        EXPECT_TRUE(tracker->objects().contains(object.data()));
    ManagedObject* first = made.first().data();
    made.clear();
    EXPECT_EQ(tracker->objects().size(), before);
    EXPECT_FALSE(tracker->objects().contains(first));
    // Removing does not give the room back, so a second read of the same size does not regrow.
    EXPECT_GE(tracker->objects().capacity(), before + 5000);
}

// Addresses only, never dereferenced: a run of neighbours (as an allocator hands them out), so that
// probe runs form, grow past each other and wrap around the table's end.
TEST(ManagedObjectAddressSetTest, InsertsAndRemovalsAgreeWithAnOrderedSet)
{
    std::vector<ManagedObject*> addresses;
    for (quintptr i = 1; i <= 3000; ++i)
        addresses.push_back(reinterpret_cast<ManagedObject*>(i * 16));
    ManagedObjectAddressSet set;
    std::set<ManagedObject*> expected;
    std::mt19937 random(7);
    int largest = 0;
    for (int step = 0; step < 40000; ++step) {
        ManagedObject* address = addresses[random() % addresses.size()];
        // Grow for the first half, then mostly shrink, so that removals also empty long runs.
        const bool adding = step < 20000 ? random() % 3 != 0 : random() % 4 == 0;
        if (adding)
            ASSERT_EQ(set.insert(address), expected.insert(address).second) << step;
        else
            ASSERT_EQ(set.remove(address), expected.erase(address) == 1) << step;
        ASSERT_EQ(set.size(), int(expected.size()));
        ASSERT_GE(set.capacity(), largest);
        largest = set.capacity();
        if (step % 1000 == 0) {
            for (ManagedObject* each : addresses)
                ASSERT_EQ(set.contains(each), expected.count(each) == 1) << step;
            const std::set<ManagedObject*> iterated(set.begin(), set.end());
            ASSERT_EQ(iterated, expected) << step;
        }
    }
    EXPECT_FALSE(set.remove(reinterpret_cast<ManagedObject*>(quintptr(8))));
    ManagedObjectAddressSet empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.contains(addresses.front()));
    EXPECT_FALSE(empty.remove(addresses.front()));
    EXPECT_EQ(empty.begin(), empty.end());
}

namespace {
// Ids drawn from the generator.
std::vector<QUuid> randomIds(std::mt19937& random, int count)
{
    std::vector<QUuid> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(QUuid(uint(random()), ushort(random()), ushort(random()), uchar(random()), uchar(random()),
            uchar(random()), uchar(random()), uchar(random()), uchar(random()), uchar(random()), uchar(random())));
    return ids;
}
} // namespace

// Ids from a fixed seed and values that are addresses only: entries are set, overwritten, removed
// one by one and by value while the table grows, against an ordered map.
TEST(ObjectIdTableTest, SetsOverwritesAndRemovalsAgreeWithAnOrderedMap)
{
    std::mt19937 random(11);
    const std::vector<QUuid> ids = randomIds(random, 2000);
    const auto valueOf = [](quintptr n) { return reinterpret_cast<ManagedObject*>(n * 16); };
    ObjectIdTable<ManagedObject*> table;
    std::map<QUuid, ManagedObject*> expected;
    for (int step = 0; step < 30000; ++step) {
        const QUuid& id = ids[random() % ids.size()];
        const unsigned kind = random() % 10;
        if (kind < 6 && step < 18000) {
            ManagedObject* value = valueOf(1 + random() % 8);
            table.insert(id, value);
            expected[id] = value;
        } else if (kind < 9) {
            table.remove(id);
            expected.erase(id);
        } else if (step % 50 == 0) {
            ManagedObject* value = valueOf(1 + random() % 8);
            table.removeValue(value);
            for (auto it = expected.begin(); it != expected.end();)
                it = it->second == value ? expected.erase(it) : std::next(it);
        }
        ASSERT_EQ(table.size(), int(expected.size())) << step;
        if (step % 1000 == 0) {
            for (const QUuid& each : ids) {
                const auto found = expected.find(each);
                ASSERT_EQ(table.value(each), found == expected.end() ? nullptr : found->second) << step;
            }
        }
    }
    // A null value removes the entry.
    const QUuid kept = expected.empty() ? ids.front() : expected.begin()->first;
    table.insert(kept, valueOf(3));
    table.insert(kept, nullptr);
    EXPECT_EQ(table.value(kept), nullptr);
    ObjectIdTable<ManagedObject*> empty;
    EXPECT_EQ(empty.value(ids.front()), nullptr);
    empty.remove(ids.front());
    empty.removeValue(valueOf(1));
    EXPECT_EQ(empty.size(), 0);
}

// Set values change in place; an entry whose set empties goes, and the entries after it in its
// probe run stay found.
TEST(ObjectIdTableTest, SetValuesChangeInPlaceAndAnEmptiedOneGoes)
{
    std::mt19937 random(5);
    const std::vector<QUuid> ids = randomIds(random, 500);
    ObjectIdTable<QSet<int>> table;
    std::map<QUuid, std::set<int>> expected;
    for (int step = 0; step < 20000; ++step) {
        const QUuid& id = ids[random() % ids.size()];
        const int member = int(random() % 4);
        if (random() % 2) {
            table.update(id, [member](QSet<int>& set) { set.insert(member); });
            expected[id].insert(member);
        } else {
            table.update(id, [member](QSet<int>& set) { set.remove(member); });
            const auto found = expected.find(id);
            if (found != expected.end() && found->second.erase(member) && found->second.empty())
                expected.erase(found);
        }
        ASSERT_EQ(table.size(), int(expected.size())) << step;
        if (step % 500 == 0) {
            for (const QUuid& each : ids) {
                const auto found = expected.find(each);
                const QSet<int> values = table.value(each);
                ASSERT_EQ(std::set<int>(values.cbegin(), values.cend()),
                    found == expected.end() ? std::set<int>() : found->second)
                    << step;
            }
        }
    }
}

TEST_F(ObjectModelTest, UnlinkedCommitTakesOnlyFreshObjectsAndDecidesByTheirOwnRequirements)
{
    ManagedObjectTracker* tracker = ManagedObjectTracker::instanceFor(model);
    auto generic = [this](const char* entityName) {
        return ManagedObjectPtr(
            model->entity(QString::fromLatin1(entityName))->createGenericInstance(QUuid::createUuid()));
    };
    // Made through the shortcut: an entity with a required relationship stays outside, one
    // without enters; generic objects are only counted by the tracker.
    ManagedObjectPtr item = generic("Item");
    ManagedObjectPtr node = generic("Node");
    EXPECT_FALSE(item->isInGraph());
    EXPECT_TRUE(node->isInGraph());
    EXPECT_TRUE(tracker->objects().contains(item.data()));
    EXPECT_FALSE(tracker->outsideGraph().contains(item.data()));

    ManagedObjectChangeBatch fresh;
    // In the graph already, or holding a link: the general commit has work to do.
    EXPECT_FALSE(fresh.commitUnlinked(node.data()));
    ManagedObjectPtr folder = generic("Folder");
    ManagedObjectPtr linked = generic("Item");
    linked->relationship("folder")->addDestinationWithoutUndo(folder.data());
    EXPECT_FALSE(fresh.commitUnlinked(linked.data()));
    // A registered object not loaded yet loads its destinations when it enters.
    ManagedObjectPtr registered = create("Item");
    registered->setState(ManagedObject::NotLoaded);
    EXPECT_FALSE(fresh.commitUnlinked(registered.data()));
    registered->setState(ManagedObject::Removed);
    EXPECT_FALSE(fresh.commitUnlinked(nullptr));
    // A batch that holds an object already commits it with the rest.
    ManagedObjectChangeBatch holding;
    holding.addObject(node.data());
    EXPECT_FALSE(holding.commitUnlinked(item.data()));
    // An unlinked object outside the graph is committed; it stays out for its requirement.
    EXPECT_TRUE(fresh.commitUnlinked(item.data()));
    EXPECT_FALSE(item->isInGraph());
    ManagedObject::nullify(linked.data());
}

TEST_F(ObjectModelTest, EnsureAllLoadedKeepsObjectsInTheGraph)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr loose = create("Item");
    EXPECT_EQ(ManagedObject::ensureAllLoaded({ loose.data(), nullptr, folder.data() }),
        QList<ManagedObject*>({ folder.data() }));
    EXPECT_EQ(ManagedObject::ensureLoadedInGraph(loose.data()), nullptr);
    EXPECT_EQ(ManagedObject::ensureLoadedInGraph(folder.data()), folder.data());
    EXPECT_EQ(ManagedObject::ensureLoadedInGraph(nullptr), nullptr);
}

TEST_F(ObjectModelTest, GeneratedToManyRequirementCountsTheEntityNotItsMembership)
{
    ManagedObjectPtr event = create("Event");
    ManagedObjectPtr mixer = create("EventMixer");
    ManagedObjectPtr master = create("MixerMaster");
    workspace->addRelationshipDestination("events", event.data());
    event->addRelationshipDestination("mixer", mixer.data());
    mixer->addRelationshipDestination("master", master.data());
    master->addRelationshipDestination("event", event.data());
    // Everything but a marker track: the event stays out.
    EXPECT_FALSE(event->isInGraph());
    ManagedObjectPtr track = create("MarkerTrack");
    // Put the track in without its inverse, so that the track itself stays out of the graph.
    ManagedRelationship* tracks = event->relationship("markerTracks");
    ManagedObjectChangeBatch batch;
    batch.addObject(event.data());
    tracks->setStoredDestinations({ ManagedObjectPtr(track.data()) });
    batch.commit();
    EXPECT_FALSE(track->isInGraph());
    EXPECT_TRUE(event->isInGraph());
    EXPECT_TRUE(mixer->isInGraph());
    EXPECT_TRUE(master->isInGraph());
    tracks->setStoredDestinations({});
    ManagedObject::nullify(event.data());
}
