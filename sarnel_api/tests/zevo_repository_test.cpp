// Repositories: registration with and without the registered model handed back, the bucket growth, ids that
// share a bucket, removal, compaction, the teardown and each model's mark of being registered.
#include "runtime_test_support.h"

#include "zevo_eventmodel.h"
#include "zevo_mappingmodel.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include <string.h>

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

// A repository filled to its fullest before it grows (so that runs of slots are long and some go on past
// the end of the slots to their start), half of its ids sharing their hash with others, then emptied in
// random order: after each removal every id still registered is found as its model (a removal moves later
// slots of its run back), the removed ones are not, and each model is visited once. Refilled and emptied
// again in another order, at three sizes; the teardown gives everything back.
TEST(RepositoryTest, RemovalsInAnyOrderFromAFullRepositoryKeepEveryOtherIdFound)
{
    std::mt19937 random(163);
    for (int ids : { 64, 128, 256 }) {
        const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
        Repository<MappingModel> repository;
        for (int round = 0; round < 6; round++) {
            // Odd ids share their hash (the exclusive or of the words) with a sixteenth of the others.
            std::vector<ZEVO_GUID> idOf;
            std::vector<MappingModel*> models;
            for (int n = 0; n < ids; n++) {
                const uint32_t w = (uint32_t)random();
                idOf.push_back(n % 2 ? guidFromWords(w, w, (uint32_t)(n % 32) * 0x9E3779B9u, 0)
                                     : guidFromWords(w, (uint32_t)random(), (uint32_t)random(), (uint32_t)n));
                models.push_back(newMapping(idOf.back()));
                ASSERT_EQ(repository.add(models.back()), ZEVO_OK);
            }
            ASSERT_EQ(repository.bucketCount(), ids) << "filled to the last model before a growth";
            std::vector<int> order(ids);
            for (int n = 0; n < ids; n++)
                order[n] = n;
            std::shuffle(order.begin(), order.end(), random);
            std::vector<bool> gone((size_t)ids, false);
            for (int removed = 0; removed < ids; removed++) {
                const int n = order[removed];
                ASSERT_EQ(repository.remove(models[n]), ZEVO_OK);
                destroyModel(models[n]);
                gone[n] = true;
                ASSERT_EQ(repository.count(), ids - removed - 1);
                for (int k = 0; k < ids; k++)
                    ASSERT_EQ(repository.find(idOf[k], true), gone[k] ? nullptr : models[k])
                        << ids << " ids, round " << round << ", " << removed + 1 << " removed, id " << k;
                std::map<MappingModel*, int> visits;
                repository.forEach([&](MappingModel* model) { visits[model]++; });
                ASSERT_EQ(visits.size(), (size_t)(ids - removed - 1));
                for (const auto& visit : visits)
                    ASSERT_TRUE(visit.second == 1 && !gone[(size_t)(std::find(models.begin(), models.end(), visit.first) - models.begin())]);
            }
        }
        repository.destroyAll();
        EXPECT_EQ(repository.count(), 0);
        EXPECT_EQ(repository.bucketCount(), 0);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << "every model and the storage given back";
    }
}

// A run of slots that goes on past the last slot to the first: the removal of its entry in the last slot
// leaves in place an entry beyond the wrap whose home is the first slot, and moves back one whose home is
// before the hole. The ids are made for the slots' hash (the exclusive or of the words, times 2654435761,
// its top bits), so that their homes are the last slot but one and the first.
TEST(RepositoryTest, ARemovalInARunPastTheLastSlotKeepsEveryEntryFound)
{
    auto idWithHome = [](uint32_t home, uint32_t tag) {
        // 0x0E8B2F51 is the inverse of 2654435761 modulo 2^32; 128 slots take the top 7 bits.
        const uint32_t hash = ((home << 25) | 1u) * 0x0E8B2F51u;
        return guidFromWords(hash ^ tag, tag, 0, 0);
    };
    for (int removed = 0; removed < 3; removed++) {
        SCOPED_TRACE(removed);
        Repository<MappingModel> repository;
        // Homes 126, 126, 0, 126: slots 126, 127, 0, 1; forty more elsewhere make 128 slots.
        std::vector<MappingModel*> run;
        std::vector<ZEVO_GUID> ids;
        for (uint32_t home : { 126u, 126u, 0u, 126u }) {
            ids.push_back(idWithHome(home, 1 + (uint32_t)run.size()));
            run.push_back(newMapping(ids.back()));
            ASSERT_EQ(repository.add(run.back()), ZEVO_OK);
        }
        for (uint32_t i = 0; i < 40; i++)
            ASSERT_EQ(repository.add(newMapping(idWithHome(30 + i, 100 + i))), ZEVO_OK);
        ASSERT_EQ(repository.bucketCount(), 64);
        ASSERT_EQ(repository.remove(run[(size_t)removed]), ZEVO_OK);
        destroyModel(run[(size_t)removed]);
        for (size_t i = 0; i < run.size(); i++)
            EXPECT_EQ(repository.find(ids[i], true), (int)i == removed ? nullptr : run[i]) << i;
        repository.destroyAll();
    }
}

// Each model's own mark of being the registered one of its id, through every way a registration begins or
// ends: an add, an add refused because the id is taken (the copy stays unregistered), the removal of the
// registered model, the removal through a copy of the same id (which ends the other's registration), an add
// again of a model whose registration ended, the growths this passes and the teardown. Generated operations
// on a pool of ids, a quarter of them sharing their hash, checked after each one against a map of id to
// registered model: every living model's mark, every id's lookup and the count.
TEST(RepositoryTest, EachModelKnowsWhetherItIsTheRegisteredOneOfItsId)
{
    using Key = std::array<uint32_t, 4>;
    auto keyOf = [](const ZEVO_GUID& id) {
        Key key;
        memcpy(key.data(), &id, sizeof(id));
        return key;
    };
    for (uint32_t seed : { 1u, 2u, 3u, 4u }) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
        std::vector<ZEVO_GUID> pool;
        for (uint32_t n = 0; n < 300; n++) {
            const uint32_t w = (uint32_t)random();
            pool.push_back(n % 4 ? guidFromWords(w, (uint32_t)random(), n, 7) : guidFromWords(w, w, n % 8, 0));
        }
        Repository<MappingModel> repository;
        std::map<Key, MappingModel*> registered;
        std::vector<MappingModel*> alive;
        auto pick = [&](const std::vector<MappingModel*>& from) { return from[random() % from.size()]; };
        for (int step = 0; step < 3000; step++) {
            const uint32_t kind = random() % 8;
            if (kind < 4 || alive.empty()) {
                // A new model of a pool id: registered, or a refused copy when the id is taken.
                MappingModel* model = newMapping(pool[random() % pool.size()]);
                MappingModel* existing = nullptr;
                ASSERT_EQ(repository.add(model, &existing), ZEVO_OK);
                auto found = registered.find(keyOf(model->id()));
                ASSERT_EQ(existing, found == registered.end() ? nullptr : found->second);
                if (!existing)
                    registered[keyOf(model->id())] = model;
                alive.push_back(model);
            } else if (kind < 7) {
                // A removal through any living model, registered or not; a registered one then goes.
                MappingModel* model = pick(alive);
                ASSERT_EQ(repository.remove(model), ZEVO_OK);
                auto found = registered.find(keyOf(model->id()));
                const bool wasRegistered = found != registered.end() && found->second == model;
                if (found != registered.end())
                    registered.erase(found);
                if (wasRegistered || random() % 2) {
                    alive.erase(std::find(alive.begin(), alive.end(), model));
                    destroyModel(model);
                }
            } else {
                // A living model added again: registered when its id is free.
                MappingModel* model = pick(alive);
                auto found = registered.find(keyOf(model->id()));
                if (found != registered.end() && found->second == model)
                    continue;
                MappingModel* existing = nullptr;
                ASSERT_EQ(repository.add(model, &existing), ZEVO_OK);
                ASSERT_EQ(existing, found == registered.end() ? nullptr : found->second);
                if (!existing)
                    registered[keyOf(model->id())] = model;
            }
            ASSERT_EQ(repository.count(), (int)registered.size()) << step;
            for (MappingModel* model : alive) {
                auto found = registered.find(keyOf(model->id()));
                ASSERT_EQ(model->isRegistered(), found != registered.end() && found->second == model) << step;
            }
            for (const ZEVO_GUID& id : pool) {
                auto found = registered.find(keyOf(id));
                ASSERT_EQ(repository.find(id, true), found == registered.end() ? nullptr : found->second) << step;
            }
        }
        // The teardown destroys the registered ones; the others are the test's.
        for (MappingModel* model : alive)
            if (!model->isRegistered())
                destroyModel(model);
        repository.destroyAll();
        EXPECT_EQ(repository.count(), 0);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << "every model and the storage given back";
    }
}
