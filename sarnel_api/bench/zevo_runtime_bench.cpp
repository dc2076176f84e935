// Typed lookups of the runtime: ObjectLookup::get<EventModel> among 100,000 registered events (hits and
// misses, under the repository lock), against std::unordered_map with the same hash in the same run.
#include "zevo_debug.h"
#include "zevo_manager_models.h"
#include "zevo_playbacksystem.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

using namespace Zevo;

namespace {

const int kEvents = 100000;

/// Model ids are random (version-4 style), so the words are drawn from a seeded generator.
ZEVO_GUID randomId(std::mt19937& random)
{
    uint32_t words[4] = { (uint32_t)random(), (uint32_t)random(), (uint32_t)random(), (uint32_t)random() };
    ZEVO_GUID id;
    memcpy(&id, words, sizeof(id));
    return id;
}

struct GuidHash
{
    size_t operator()(const ZEVO_GUID& id) const { return hashKey(id); }
};

struct Fixture
{
    Fixture()
    {
        // Misses write a warning; keep the logger quiet so that only the lookup is measured.
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        models.init(nullptr, &playback);
        std::mt19937 random(1234);
        std::vector<ZEVO_GUID> ids;
        for (int i = 0; i < kEvents; i++) {
            ZEVO_GUID id = randomId(random);
            EventModel* event = nullptr;
            models.mEventFactory->create(id, NULL_GUID, &event);
            map[id] = event;
            ids.push_back(id);
            misses.push_back(randomId(random));
        }
        // Hits in an order unrelated to creation.
        for (int i = 0; i < kEvents; i++)
            hits.push_back(ids[(size_t)(((uint64_t)i * 7919u) % kEvents)]);
    }
    PlaybackSystem playback;
    ManagerModels models;
    std::unordered_map<ZEVO_GUID, EventModel*, GuidHash> map;
    std::vector<ZEVO_GUID> hits;
    std::vector<ZEVO_GUID> misses;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ObjectLookupGetHit(benchmark::State& state)
{
    Fixture& f = fixture();
    ObjectLookup* lookup = f.models.lookup();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup->get<EventModel>(f.hits[i]));
        if (++i == f.hits.size())
            i = 0;
    }
}
BENCHMARK(BM_ObjectLookupGetHit);

void BM_RepositoryFindHit(benchmark::State& state)
{
    // The map alone, without the lock and the lookup's calls.
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.models.mEventModelRepository.find(f.hits[i], false));
        if (++i == f.hits.size())
            i = 0;
    }
}
BENCHMARK(BM_RepositoryFindHit);

void BM_UnorderedMapHit(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        auto it = f.map.find(f.hits[i]);
        benchmark::DoNotOptimize(it == f.map.end() ? nullptr : it->second);
        if (++i == f.hits.size())
            i = 0;
    }
}
BENCHMARK(BM_UnorderedMapHit);

void BM_ObjectLookupGetMiss(benchmark::State& state)
{
    Fixture& f = fixture();
    ObjectLookup* lookup = f.models.lookup();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup->get<EventModel>(f.misses[i]));
        if (++i == f.misses.size())
            i = 0;
    }
}
BENCHMARK(BM_ObjectLookupGetMiss);

void BM_UnorderedMapMiss(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        auto it = f.map.find(f.misses[i]);
        benchmark::DoNotOptimize(it == f.map.end() ? nullptr : it->second);
        if (++i == f.misses.size())
            i = 0;
    }
}
BENCHMARK(BM_UnorderedMapMiss);

void BM_BaseTypeLookupPropertyOwnerHit(benchmark::State& state)
{
    // The event repository is the seventh the property-owner lookup tries, under one lock entry.
    Fixture& f = fixture();
    ObjectLookup* lookup = f.models.lookup();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup->get<PropertyOwner>(f.hits[i]));
        if (++i == f.hits.size())
            i = 0;
    }
}
BENCHMARK(BM_BaseTypeLookupPropertyOwnerHit);

} // namespace

