// Typed lookups of the runtime: ObjectLookup::get<EventModel> among 100,000 registered events (hits and
// misses, under the repository lock), against std::unordered_map with the same hash in the same run; and
// weak-handle lookups (the check of every public call) of 100,000 live handles and as many stale ones.
#include "zevo_debug.h"
#include "zevo_manager_models.h"
#include "zevo_playbacksystem.h"
#include "zevo_weakhandle_system.h"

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

struct HandleTarget : WeakHandleTarget
{
    static constexpr HandleKind HANDLE_KIND = HandleKind::EventInstance;
    HandleTarget() : WeakHandleTarget(HANDLE_KIND) { }
};

/// A handle share of its own (no runtime in this process): live handles in an order unrelated to their slots,
/// and the stale handles of as many targets released before.
struct Handles
{
    static const int kIndex = 7;
    Handles() : targets(kHandles), released(kHandles)
    {
        WeakHandleSystem::init(kIndex, 0);
        for (HandleTarget& target : released)
            WeakHandleSystem::allocHandle(kIndex, &target);
        for (HandleTarget& target : targets)
            WeakHandleSystem::allocHandle(kIndex, &target);
        for (HandleTarget& target : released) {
            stale.push_back(target.mHandleBits);
            WeakHandleSystem::releaseHandle(&target);
        }
        for (int i = 0; i < kHandles; i++)
            live.push_back(targets[(size_t)(((uint64_t)i * 7919u) % kHandles)].mHandleBits);
    }
    static const int kHandles = 100000;
    std::vector<HandleTarget> targets;
    std::vector<HandleTarget> released;
    std::vector<uint32_t> live;
    std::vector<uint32_t> stale;
};

Handles& handles()
{
    static Handles h;
    return h;
}

void BM_WeakHandleLookupLive(benchmark::State& state)
{
    const std::vector<uint32_t>& live = handles().live;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WeakHandleSystem::lookup(live[i], nullptr));
        if (++i == live.size())
            i = 0;
    }
}
BENCHMARK(BM_WeakHandleLookupLive);

void BM_WeakHandleLookupAsLive(benchmark::State& state)
{
    const std::vector<uint32_t>& live = handles().live;
    size_t i = 0;
    for (auto _ : state) {
        HandleTarget* target = nullptr;
        benchmark::DoNotOptimize(WeakHandleSystem::lookupAs(live[i], &target));
        benchmark::DoNotOptimize(target);
        if (++i == live.size())
            i = 0;
    }
}
BENCHMARK(BM_WeakHandleLookupAsLive);

void BM_WeakHandleLookupStale(benchmark::State& state)
{
    const std::vector<uint32_t>& stale = handles().stale;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WeakHandleSystem::lookup(stale[i], nullptr));
        if (++i == stale.size())
            i = 0;
    }
}
BENCHMARK(BM_WeakHandleLookupStale);

} // namespace

