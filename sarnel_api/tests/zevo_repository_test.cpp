// Repositories: registration with and without the registered model handed back, the bucket growth, ids that
// share a bucket, removal, compaction and the teardown.
#include "runtime_test_support.h"

#include "zevo_eventmodel.h"
#include "zevo_mappingmodel.h"

using namespace Zevo;
using RuntimeTest::guid;
using RuntimeTest::guidFromWords;

namespace {

MappingModel* newMapping(const ZEVO_GUID& id) { return allocModel<MappingModel>(ZEVO_SRC, __LINE__, id); }

} // namespace

TEST(RepositoryTest, DuplicateIdsAreRefusedOrHandedBack)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    Repository<MappingModel> repository;
    MappingModel* first = newMapping(guid(1));
    MappingModel* second = newMapping(guid(1));
    ASSERT_EQ(repository.add(first), ZEVO_OK);
    EXPECT_EQ(repository.add(second), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: '0' failed"));
    EXPECT_EQ(repository.find(guid(1), true), first);

    MappingModel* existing = second;
    EXPECT_EQ(repository.add(second, &existing), ZEVO_OK);
    EXPECT_EQ(existing, first);
    EXPECT_EQ(repository.count(), 1);

    MappingModel* third = newMapping(guid(2));
    EXPECT_EQ(repository.add(third, &existing), ZEVO_OK);
    EXPECT_EQ(existing, nullptr);
    EXPECT_EQ(repository.find(guid(2), false), third);
    destroyModel(second);
    repository.destroyAll();
    EXPECT_EQ(repository.count(), 0);
}

TEST(RepositoryTest, BucketsStartAt64AndDouble)
{
    Repository<MappingModel> repository;
    EXPECT_EQ(repository.bucketCount(), 0);
    for (uint32_t i = 0; i < 65; i++) {
        ASSERT_EQ(repository.add(newMapping(guid(i + 1))), ZEVO_OK);
        EXPECT_EQ(repository.bucketCount(), i < 64 ? 64 : 128) << i;
    }
    for (uint32_t i = 0; i < 65; i++)
        ASSERT_NE(repository.find(guid(i + 1), true), nullptr);
    repository.destroyAll();
    EXPECT_EQ(repository.bucketCount(), 0);
}

TEST(RepositoryTest, IdsInOneBucketAreToldApart)
{
    Repository<MappingModel> repository;
    // Same exclusive or of the words: same bucket.
    const ZEVO_GUID ids[] = { guidFromWords(1, 2, 3, 4), guidFromWords(4, 3, 2, 1), guidFromWords(2, 1, 4, 3),
                              guidFromWords(7, 0, 0, 0) };
    for (const ZEVO_GUID& id : ids)
        ASSERT_EQ(repository.add(newMapping(id)), ZEVO_OK);
    for (const ZEVO_GUID& id : ids) {
        MappingModel* found = repository.find(id, true);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->id() == id);
    }
    MappingModel* middle = repository.find(ids[1], true);
    EXPECT_EQ(repository.remove(middle), ZEVO_OK);
    destroyModel(middle);
    EXPECT_EQ(repository.find(ids[1], true), nullptr);
    EXPECT_NE(repository.find(ids[0], true), nullptr);
    EXPECT_NE(repository.find(ids[2], true), nullptr);
    repository.destroyAll();
}

TEST(RepositoryTest, RemoveCompactAndReuse)
{
    Repository<MappingModel> repository;
    MappingModel* stranger = newMapping(guid(5));
    EXPECT_EQ(repository.remove(stranger), ZEVO_OK);
    MappingModel* model = newMapping(guid(6));
    ASSERT_EQ(repository.add(model), ZEVO_OK);
    EXPECT_EQ(repository.remove(stranger), ZEVO_OK);
    EXPECT_EQ(repository.compact(), ZEVO_OK);
    EXPECT_EQ(repository.bucketCount(), 64) << "a repository with entries keeps its storage";
    EXPECT_EQ(repository.find(guid(6), true), model);
    EXPECT_EQ(repository.remove(model), ZEVO_OK);
    EXPECT_EQ(repository.compact(), ZEVO_OK);
    EXPECT_EQ(repository.bucketCount(), 0);
    EXPECT_EQ(repository.find(guid(6), true), nullptr);
    EXPECT_EQ(repository.add(model), ZEVO_OK);
    EXPECT_EQ(repository.find(guid(6), true), model);
    EXPECT_TRUE(repository.contains(guid(6)));
    destroyModel(stranger);
    repository.destroyAll();
}

TEST(RepositoryTest, DestroyAllDestroysEveryModelOnceWhateverItsCount)
{
    Repository<EventModel> repository;
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    for (uint32_t i = 0; i < 10; i++) {
        EventModel* e = allocModel<EventModel>(ZEVO_SRC, __LINE__, guid(i + 1), NULL_GUID);
        e->mRefCount = (uint16_t)(i % 3);
        ASSERT_EQ(repository.add(e), ZEVO_OK);
    }
    repository.destroyAll();
    EXPECT_EQ(repository.count(), 0);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
}
