// Repositories: registration with and without the registered model handed back, the bucket growth, ids that
// share a bucket, removal, compaction and the teardown.
#include "runtime_test_support.h"

#include "zevo_eventmodel.h"
#include "zevo_mappingmodel.h"

#include <map>
#include <random>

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

// Adds and removals in random order, of ids of which many share a hash (so that their slots make long runs
// and a removal moves later ones back), across growths: after each step every id registered is found as
// its model, every other id is not, and each model is visited once; the teardown destroys each once.
TEST(RepositoryTest, AddsAndRemovalsInAnyOrderKeepEveryRegisteredIdFound)
{
    std::mt19937 random(163);
    for (int round = 0; round < 4; round++) {
        const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
        Repository<MappingModel> repository;
        std::map<uint32_t, MappingModel*> registered;
        const uint32_t ids = 40 + 60 * (uint32_t)round;
        // Ids n and n ^ 1 share a hash; a quarter of them the same hash still.
        auto idOf = [](uint32_t n) {
            return n % 4 == 0 ? guidFromWords(n, 7, 7, n) : guidFromWords(n, n >> 1, (n >> 1) ^ 5, 5);
        };
        for (int step = 0; step < 600; step++) {
            const uint32_t n = (uint32_t)(random() % ids);
            auto at = registered.find(n);
            if (at == registered.end()) {
                MappingModel* model = newMapping(idOf(n));
                ASSERT_EQ(repository.add(model), ZEVO_OK);
                registered[n] = model;
            } else {
                ASSERT_EQ(repository.remove(at->second), ZEVO_OK);
                destroyModel(at->second);
                registered.erase(at);
            }
            ASSERT_EQ(repository.count(), (int)registered.size());
            for (uint32_t k = 0; k < ids; k++) {
                auto known = registered.find(k);
                ASSERT_EQ(repository.find(idOf(k), true), known == registered.end() ? nullptr : known->second)
                    << "round " << round << " step " << step << " id " << k;
            }
            std::map<MappingModel*, int> visits;
            repository.forEach([&](MappingModel* model) { visits[model]++; });
            ASSERT_EQ(visits.size(), registered.size());
            for (const auto& visit : visits)
                ASSERT_EQ(visit.second, 1);
        }
        repository.destroyAll();
        EXPECT_EQ(repository.count(), 0);
        EXPECT_EQ(repository.bucketCount(), 0);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << "every model and the storage given back";
    }
}
