// The snapshot manager's update with 20 active snapshots over 200 linked properties: once with every property
// dirty and once with a still mix, in the same run (the still update should cost at most 5 % of the other).
#include "zevo_autocleanup.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_snapshot.h"
#include "zevo_snapshotmodel.h"

#include <benchmark/benchmark.h>

#include <string.h>

#include <memory>
#include <vector>

using namespace Zevo;

namespace {

// Builds one mix of 4,000 snapshot entries (20 snapshots times 200 properties) and times the
// manager's update over it. Each benchmark constructs its own mix, whose constructor already runs
// one update, so timing starts after the first evaluation. One benchmark then marks every property
// again before each update, while the other marks none and checks at the end that none is dirty. A
// failed set-up step is kept in a flag that both read before their loops.
const int kSnapshots = 20;
const int kProperties = 200;

// Repeatable id: the first word is n itself, so different numbers give different ids. Properties
// use 1 to 200 and snapshots 10000 to 10019, so the two ranges never meet.
ZEVO_GUID idOf(uint32_t n)
{
    ZEVO_GUID id;
    uint32_t words[4] = { n, ~n, n * 2654435761u, 0x5a5a5a5au };
    memcpy(&id, words, sizeof(id));
    return id;
}

class Owner : public PropertyOwner
{
public:
    explicit Owner(uint32_t n) : PropertyOwner(ModelType_Parameter), mId(idOf(n)) { }
    ZEVO_GUID id() const override { return mId; }
    bool isGlobal() const override { return true; }
    ZEVO_RESULT getDefaultValue(uint32_t, float* value) override
    {
        *value = 0.0f;
        return ZEVO_OK;
    }
    ZEVO_RESULT setDefaultValue(uint32_t, float) override { return ZEVO_OK; }
    ZEVO_GUID mId;
};

struct Sink : PropertySink
{
    explicit Sink(Owner* owner) : mOwner(owner) { }
    PropertyOwner* model() const override { return mOwner; }
    ZEVO_RESULT applyPropertyValue(uint32_t, float value, bool) override
    {
        mLast = value;
        return ZEVO_OK;
    }
    Owner* mOwner;
    float mLast = 0.0f;
};

// Members are initialised in declaration order, so the owner and record exist before the sink and
// instance that take their addresses. Those addresses must stay fixed, which is why the mix holds
// each one through a unique_ptr rather than by value in the vector.
struct Property
{
    explicit Property(uint32_t n) : owner(n), record(0), sink(&owner), instance(&record, &sink) { }
    Owner owner;
    ModelProperty record;
    Sink sink;
    PropertyInstance instance;
};

/// 200 registered properties and 20 active snapshots, each with an entry for every property; the snapshots
/// spread over four priorities and average within each.
struct Mix
{
    Mix() : factory(nullptr, 1, nullptr)
    {
        for (int p = 0; p < kProperties; p++) {
            properties.push_back(std::make_unique<Property>((uint32_t)p + 1));
            manager.addProperty(&properties.back()->instance);
        }
        for (int s = 0; s < kSnapshots; s++) {
            models.push_back(std::make_unique<SnapshotModel>(idOf(10000 + (uint32_t)s)));
            SnapshotModel* m = models.back().get();
            // Five snapshots share each priority: 0, 4, 8, 12 and 16 get priority 0.
            m->mPriority = s % 4;
            m->mResolution = Resolution_Average;
            for (int p = 0; p < kProperties; p++) {
                SnapshotEntry* e = allocModel<SnapshotEntry>(ZEVO_SRC, __LINE__);
                e->mSnapshot = m;
                // Must be built from the same number as the property's owner, p + 1, for the two
                // ids to be equal.
                e->mTarget = idOf((uint32_t)p + 1);
                e->mTargetIndex = 0;
                e->mUniqueIndex = 1000 + (uint32_t)p;
                // Differs between snapshots for the same property: for p = 9, snapshot 0 gives 2
                // and snapshot 19 gives 21.
                e->mValue = (float)(s + p % 7);
                m->mEntries.addTail(&e->mNode);
            }
            SnapshotInstance* instance = nullptr;
            // After a first failure the short circuit skips every later creation, leaving the
            // instance null.
            ok = ok && manager.createInstance(m, nullptr, &factory, &instance) == ZEVO_OK;
            if (instance) {
                instances.push_back(instance);
                ok = ok && instance->setActive(true) == ZEVO_OK;
            }
        }
        ok = ok && manager.update() == ZEVO_OK && manager.activeCount() == kSnapshots;
    }
    // Instances go before the manager is released. Properties and models still exist at that
    // point, because members are destroyed only after this body, in reverse order.
    ~Mix()
    {
        for (SnapshotInstance* i : instances)
            poolDelete(i, ZEVO_SRC, __LINE__);
        manager.release();
    }
    void markAllDirty()
    {
        for (auto& p : properties)
            manager.markDirty(&p->instance);
    }

    SnapshotManager manager;
    InstanceFactory factory;
    std::vector<std::unique_ptr<Property>> properties;
    std::vector<std::unique_ptr<SnapshotModel>> models;
    std::vector<SnapshotInstance*> instances;
    bool ok = true;
};

void BM_SnapshotUpdateEverythingDirty(benchmark::State& state)
{
    Mix mix;
    if (!mix.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        // Marking 200 properties is kept out of the measured time.
        state.PauseTiming();
        mix.markAllDirty();
        state.ResumeTiming();
        if (mix.manager.update() != ZEVO_OK)
            state.SkipWithError("update failed");
    }
    state.counters["dirty"] = kProperties;
}

void BM_SnapshotUpdateStillMix(benchmark::State& state)
{
    Mix mix;
    if (!mix.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state)
        if (mix.manager.update() != ZEVO_OK)
            state.SkipWithError("update failed");
    // A property still dirty here would mean the loop had not timed a still mix, so the run is
    // reported as an error.
    if (mix.manager.dirtyCount() != 0)
        state.SkipWithError("the mix did not stay still");
}

} // namespace

BENCHMARK(BM_SnapshotUpdateEverythingDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotUpdateStillMix)->Unit(benchmark::kMicrosecond);
