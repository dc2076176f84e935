// Property records of a property owner: sorted creation on first use, their notifications, removal, the
// generic index derived from a target id, and the checked pointers.
#include "runtime_test_support.h"

#include "zevo_snapshotmodel.h"

#include <new>

using namespace Zevo;
using RuntimeTest::guidFromWords;

namespace {

// Reads the records in the order the owner stores them, without sorting, so that comparing the
// result with a sorted list tests the owner's own order.
std::vector<uint32_t> indices(const PropertyOwner& owner)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < owner.propertyCount(); i++)
        out.push_back(owner.propertyAt(i)->index());
    return out;
}

} // namespace

TEST(PropertyTest, CreationKeepsIndicesSortedAndNotifiesOncePerNewRecord)
{
    // The observer outlives the owner, which detaches it when it goes.
    RuntimeTest::RecordingPropertyObserver observer;
    SnapshotModel owner(RuntimeTest::guid(1));
    owner.mPropertyOwnerObservers.registerObserver(&observer);
    // The order covers each place a record can go: 5 into an empty owner, 1 before it, 1000 at the
    // end, 3 between 1 and 5, and 999 between 5 and 1000. The values 999 and 1000 also stand on
    // both sides of the first generic index, which is why only 1000 is reported as addGeneric.
    for (uint32_t index : { 5u, 1u, 1000u, 3u, 999u }) {
        ModelProperty* p = nullptr;
        ASSERT_EQ(owner.getOrCreateProperty(index, &p), ZEVO_OK);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->index(), index);
        EXPECT_EQ(p->mMethod, 2);
        EXPECT_EQ(p->mType, 0);
        EXPECT_EQ(p->mSnapshotRefCount, 0);
        EXPECT_FALSE(guidIsValid(p->mapping()));
        EXPECT_EQ(p->controllers().count(), 0);
        EXPECT_EQ(p->modulators().count(), 0);
    }
    EXPECT_EQ(indices(owner), (std::vector<uint32_t> { 1, 3, 5, 999, 1000 }));
    EXPECT_EQ(observer.calls,
              (std::vector<std::string> { "add 5", "add 1", "addGeneric 1000", "add 3", "add 999" }));

    // Emptied so that the check below shows that asking for an existing record sends no
    // notification.
    observer.calls.clear();
    ModelProperty* again = nullptr;
    ModelProperty* first = owner.findProperty(5);
    ASSERT_EQ(owner.getOrCreateProperty(5, &again), ZEVO_OK);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(observer.calls.empty());
}

TEST(PropertyTest, NullOutputIsRefused)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    SnapshotModel owner(RuntimeTest::guid(1));
    EXPECT_EQ(owner.getOrCreateProperty(1, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("assertion: 'property' failed"));
    // The null output is refused before a record is made, so the failed call has no side effect.
    EXPECT_EQ(owner.propertyCount(), 0);
}

TEST(PropertyTest, FailedAddNotificationKeepsTheRecord)
{
    // The observer outlives the owner, which detaches it when it goes.
    RuntimeTest::RecordingPropertyObserver observer;
    SnapshotModel owner(RuntimeTest::guid(1));
    observer.failWith = ZEVO_ERR_INVALID_PARAM;
    owner.mPropertyOwnerObservers.registerObserver(&observer);
    ModelProperty* p = nullptr;
    // The observer's error reaches the caller and the output stays null, yet the record is already
    // in the owner. An error from this call therefore does not mean that nothing was added.
    EXPECT_EQ(owner.getOrCreateProperty(4, &p), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(owner.findProperty(4), nullptr);
}

TEST(PropertyTest, RemovalNotifiesBeforeAndAFailureKeepsTheRecord)
{
    // The observer outlives the owner, which detaches it when it goes.
    RuntimeTest::RecordingPropertyObserver observer;
    SnapshotModel owner(RuntimeTest::guid(1));
    ModelProperty* p = nullptr;
    owner.getOrCreateProperty(7, &p);
    owner.getOrCreateProperty(1007, &p);
    // Registered only after both records exist, so the recorded calls are those of the removals
    // alone.
    owner.mPropertyOwnerObservers.registerObserver(&observer);

    // Removing an index that has no record succeeds and notifies nobody.
    EXPECT_EQ(owner.removeProperty(42), ZEVO_OK);
    EXPECT_TRUE(observer.calls.empty());

    // The observer is told before the record goes, so its error can still stop the removal and
    // record 7 stays findable.
    observer.failWith = ZEVO_ERR_INTERNAL;
    EXPECT_EQ(owner.removeProperty(7), ZEVO_ERR_INTERNAL);
    EXPECT_NE(owner.findProperty(7), nullptr);

    observer.failWith = ZEVO_OK;
    EXPECT_EQ(owner.removeProperty(7), ZEVO_OK);
    EXPECT_EQ(owner.removeProperty(1007), ZEVO_OK);
    EXPECT_EQ(owner.propertyCount(), 0);
    // The text "remove 7" stands twice because the refused attempt had notified the observer as
    // well. Index 1007 is at least 1000 and goes through the generic notification.
    EXPECT_EQ(observer.calls, (std::vector<std::string> { "remove 7", "remove 7", "removeGeneric 1007" }));
}

TEST(PropertyTest, UniqueGenericIndexFromTargetAndSalt)
{
    struct Case
    {
        ZEVO_GUID target;
        uint32_t salt;
        uint32_t expected;
    };
    // h is the exclusive or of the four words; below 1000 the complement is taken.
    const Case cases[] = {
        { guidFromWords(0, 0, 0, 0), 0, PropertyIndex::INVALID_INDEX },
        { guidFromWords(0x12345678, 0, 0, 0), 0, 0x12345678u },
        { guidFromWords(0x1000, 0x10, 0x1, 0x100), 3, 0x1111u ^ 3u },
        { guidFromWords(5, 0, 0, 0), 0, ~5u },
        { guidFromWords(0xF0, 0x0F, 0, 0), 0xFF, PropertyIndex::INVALID_INDEX },
        { guidFromWords(0xFFFFFFFF, 0, 0, 0), 0, PropertyIndex::INVALID_INDEX },
        { guidFromWords(999, 0, 0, 0), 0, ~999u },
        { guidFromWords(1000, 0, 0, 0), 0, 1000u },
    };
    // The owner has no records, so no case can fail because its index is taken.
    SnapshotModel owner(RuntimeTest::guid(1));
    for (const Case& tc : cases) {
        uint32_t index = owner.makeUniqueGenericIndex(tc.target, tc.salt);
        EXPECT_EQ(index, tc.expected);
        // INVALID_INDEX passes this test too, since it lies above the first generic index; only
        // the comparison before it tells the two apart.
        EXPECT_GE(index, PropertyIndex::FirstGenericIndex);
    }
}

TEST(PropertyTest, UniqueGenericIndexTakenByARecordIsRefused)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    SnapshotModel owner(RuntimeTest::guid(1));
    ZEVO_GUID target = guidFromWords(0x4000, 0, 0, 0);
    ModelProperty* p = nullptr;
    // The record takes 0x4009, the very index that the target gives with salt 9. The function does
    // not move on to a free index: it logs and returns INVALID_INDEX, and the caller has to try
    // another salt, as 10 does here with 0x400A.
    ASSERT_EQ(owner.getOrCreateProperty(0x4000 ^ 9, &p), ZEVO_OK);
    EXPECT_EQ(owner.makeUniqueGenericIndex(target, 9), PropertyIndex::INVALID_INDEX);
    EXPECT_TRUE(capture.contains("itr->index() != index"));
    EXPECT_EQ(owner.makeUniqueGenericIndex(target, 10), 0x4000u ^ 10u);
}

TEST(PropertyTest, DestroyedOwnerReadsDeadWordAndCheckedPointerReports)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    // The object is built in a local buffer so that its bytes can still be looked at after the
    // destructor has run. The buffer needs the model's alignment for the placement new.
    alignas(SnapshotModel) unsigned char storage[sizeof(SnapshotModel)];
    SnapshotModel* owner = new (storage) SnapshotModel(RuntimeTest::guid(2));
    RuntimeTest::RecordingPropertyObserver observer;
    owner->mPropertyOwnerObservers.registerObserver(&observer);
    ModelProperty* p = nullptr;
    owner->getOrCreateProperty(3, &p);
    // Emptied after the creation of record 3, so that the last check on the calls shows that
    // destroying an owner which still has a record sends no removal notification.
    observer.calls.clear();

    ModelPtr<SnapshotModel> ptr(owner);
    EXPECT_EQ(ptr.get(), owner);
    EXPECT_FALSE(capture.contains("mMagic == MAGIC_WORD"));
    owner->~SnapshotModel();
    // The storage is still ours: the destroyed object reads the dead word.
    EXPECT_EQ(reinterpret_cast<ModelBase*>(storage)->mMagic, DEAD_WORD);
    // The same call on the live object logged nothing, so the message found next comes from the
    // dead word.
    ptr.get();
    EXPECT_TRUE(capture.contains("mMagic == MAGIC_WORD"));
    EXPECT_FALSE(observer.observerNode()->isLinked());
    EXPECT_TRUE(observer.calls.empty());

    ModelPtr<SnapshotModel> null;
    // A null pointer may be fetched with get() without any message; only access through the arrow
    // operator reports it.
    EXPECT_EQ(null.get(), nullptr);
    EXPECT_FALSE(capture.contains("assertion: 'mPtr' failed"));
    (void)null.operator->();
    EXPECT_TRUE(capture.contains("assertion: 'mPtr' failed"));
}

TEST(PropertyTest, CheckedRecordPointerTestsBounds)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    ModelProperty record(4);
    ModelPtr<ModelProperty> ptr(&record);
    (void)ptr.operator->();
    EXPECT_FALSE(capture.contains("mSnapshotRefCount >= 0"));
    // All three fields are spoiled at once. Finding all three messages shows that one failed check
    // does not keep the later ones from running.
    record.mMethod = 7;
    record.mType = 3;
    record.mSnapshotRefCount = -1;
    (void)ptr.operator->();
    EXPECT_TRUE(capture.contains("mPtr->mSnapshotRefCount >= 0"));
    EXPECT_TRUE(capture.contains("mPtr->mMethod < Resolution_Max"));
    EXPECT_TRUE(capture.contains("mPtr->mType < PropertyType_Max"));
}
