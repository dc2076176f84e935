// Snapshot instances blend their entries into the properties of global owners: equal priorities average by
// intensity, higher priority numbers act last, overriding snapshots act one by one; activation and
// deactivation take effect at the next update, entry edits at once, and a still mix recomputes nothing.
#include "playback_test_support.h"
#include "test_ids.h"
#include "zevo_autocleanup.h"
#include "zevo_eventmodel.h"
#include "zevo_factories.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_modulatormodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_snapshot.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_snapshotmodel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

/// A global owner model (a bus, say) with one base value for every property.
class GlobalOwner : public PropertyOwner
{
public:
    explicit GlobalOwner(uint32_t id) : PropertyOwner(ModelType_Parameter), mId(guid(id)) { }
    ZEVO_GUID id() const override { return mId; }
    bool isGlobal() const override { return true; }
    ZEVO_RESULT getDefaultValue(uint32_t, float* value) override
    {
        *value = mBase;
        return ZEVO_OK;
    }
    ZEVO_RESULT setDefaultValue(uint32_t, float value) override
    {
        mBase = value;
        return ZEVO_OK;
    }
    ZEVO_GUID mId;
    float mBase = 0.0f;
};

/// Records every value delivered to the engine side.
struct RecordingSink : PropertySink
{
    explicit RecordingSink(GlobalOwner* owner) : mOwner(owner) { }
    PropertyOwner* model() const override { return mOwner; }
    ZEVO_RESULT applyPropertyValue(uint32_t, float value, bool) override
    {
        delivered.push_back(value);
        return ZEVO_OK;
    }
    GlobalOwner* mOwner;
    std::vector<float> delivered;
};

/// One property of a global owner, registered with the manager.
struct Target
{
    Target(uint32_t id, uint32_t index, float base) : owner(id), record(index), sink(&owner), property(&record, &sink)
    {
        owner.mBase = base;
    }
    float last() const { return sink.delivered.empty() ? -1000.0f : sink.delivered.back(); }
    GlobalOwner owner;
    ModelProperty record;
    RecordingSink sink;
    PropertyInstance property;
};

SnapshotEntry* addEntry(SnapshotModel* model, const ZEVO_GUID& target, uint32_t index, float value, uint32_t unique)
{
    SnapshotEntry* entry = allocModel<SnapshotEntry>(ZEVO_SRC, __LINE__);
    entry->mSnapshot = model;
    entry->mTarget = target;
    entry->mTargetIndex = index;
    entry->mUniqueIndex = unique;
    entry->mValue = value;
    model->mEntries.addTail(&entry->mNode);
    return entry;
}

/// A snapshot manager with one target property and snapshot models made on demand.
class SnapshotFixture : public ::testing::Test
{
protected:
    SnapshotFixture() : factory(nullptr, 1, nullptr), target(5, 0, 0.0f) { }
    void SetUp() override
    {
        manager.addProperty(&target.property);
        ASSERT_EQ(manager.update(), ZEVO_OK);
        ASSERT_EQ(target.last(), 0.0f);
    }
    void TearDown() override
    {
        for (SnapshotInstance* instance : instances)
            poolDelete(instance, ZEVO_SRC, __LINE__);
        manager.release();
    }

    SnapshotModel* model(int priority, int resolution, float value, float intensity = 100.0f)
    {
        models.push_back(std::make_unique<SnapshotModel>(guid(600 + (uint32_t)models.size())));
        SnapshotModel* m = models.back().get();
        m->mPriority = priority;
        m->mResolution = (uint32_t)resolution;
        m->mIntensity = intensity;
        addEntry(m, target.owner.id(), 0, value, 1000);
        return m;
    }
    SnapshotInstance* instance(SnapshotModel* m)
    {
        SnapshotInstance* created = nullptr;
        EXPECT_EQ(manager.createInstance(m, nullptr, &factory, &created), ZEVO_OK);
        if (created)
            instances.push_back(created);
        return created;
    }
    void destroy(SnapshotInstance* instance)
    {
        instances.erase(std::find(instances.begin(), instances.end(), instance));
        poolDelete(instance, ZEVO_SRC, __LINE__);
    }

    SnapshotManager manager;
    InstanceFactory factory;
    Target target;
    std::vector<std::unique_ptr<SnapshotModel>> models;
    std::vector<SnapshotInstance*> instances;
};

struct BlendCase
{
    const char* name;
    struct Snap
    {
        int priority;
        int resolution;
        float value;
        float intensity;
        float instrumentIntensity;
    };
    /// Activated in this order.
    std::vector<Snap> snaps;
    float expected;
};

class SnapshotBlend : public SnapshotFixture, public ::testing::WithParamInterface<BlendCase>
{
};

TEST_P(SnapshotBlend, ActiveSnapshotsSetTheProperty)
{
    for (const BlendCase::Snap& s : GetParam().snaps) {
        SnapshotInstance* i = instance(model(s.priority, s.resolution, s.value, s.intensity));
        ASSERT_TRUE(i);
        ASSERT_EQ(i->setInstrumentIntensity(s.instrumentIntensity), ZEVO_OK);
        ASSERT_EQ(i->setActive(true), ZEVO_OK);
    }
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_NEAR(target.last(), GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotBlend,
    ::testing::Values(
        // Equal priorities average by intensity and act with the strongest intensity among them.
        BlendCase { "EqualPrioritiesAverage", { { 0, 3, 10.0f, 100.0f, 100.0f }, { 0, 3, 40.0f, 50.0f, 100.0f } }, 20.0f },
        // A brings the value to 10, then B halfway to 30.
        BlendCase { "HigherPriorityActsLast", { { 1, 3, 10.0f, 100.0f, 100.0f }, { 2, 3, 30.0f, 50.0f, 100.0f } }, 20.0f },
        // Swapped: B first (0 to 15), then A at full intensity.
        BlendCase { "SwappedPriorities", { { 2, 3, 10.0f, 100.0f, 100.0f }, { 1, 3, 30.0f, 50.0f, 100.0f } }, 10.0f },
        // Overriding snapshots act one by one, in activation order, even within one priority.
        BlendCase { "OverridesActInOrder", { { 0, 5, 10.0f, 100.0f, 100.0f }, { 0, 5, 30.0f, 50.0f, 100.0f } }, 20.0f },
        // An override arriving while an averaging group of its priority is open blends that group first.
        BlendCase { "OverrideClosesAnOpenGroup", { { 0, 3, 10.0f, 100.0f, 100.0f }, { 0, 5, 30.0f, 50.0f, 100.0f } }, 20.0f },
        // Intensity property 50 % of an instrument intensity of 50 %: 25 %.
        BlendCase { "IntensitiesMultiply", { { 0, 3, 40.0f, 50.0f, 50.0f } }, 10.0f },
        BlendCase { "ZeroIntensityLeavesTheBase", { { 0, 3, 40.0f, 0.0f, 100.0f } }, 0.0f }),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(SnapshotFixture, ActivationAndDeactivationTakeEffectAtTheNextUpdate)
{
    SnapshotInstance* a = instance(model(0, 3, 10.0f));
    ASSERT_EQ(a->setActive(true), ZEVO_OK);
    ASSERT_EQ(a->setActive(true), ZEVO_OK) << "activating twice queues once";
    EXPECT_EQ(target.last(), 0.0f);
    EXPECT_EQ(manager.activeCount(), 0);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_EQ(manager.activeCount(), 1);
    EXPECT_FLOAT_EQ(target.last(), 10.0f);

    // A still mix recomputes nothing.
    const size_t delivered = target.sink.delivered.size();
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_EQ(target.sink.delivered.size(), delivered);

    ASSERT_EQ(a->setActive(false), ZEVO_OK);
    EXPECT_EQ(manager.activeCount(), 0);
    EXPECT_EQ(manager.dirtyCount(), 1);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 0.0f) << "back to the base value";
}

TEST_F(SnapshotFixture, IntensityChangesOfAnActiveSnapshotMarkItsPropertiesDirty)
{
    SnapshotModel* m = model(0, 3, 40.0f);
    SnapshotInstance* a = instance(m);
    ASSERT_EQ(a->setActive(true), ZEVO_OK);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 40.0f);
    m->mIntensity = 25.0f;
    ASSERT_EQ(a->onSetIntensity(m, 25.0f), ZEVO_OK);
    EXPECT_FLOAT_EQ(a->effectiveIntensity(), 25.0f);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 10.0f);
    ASSERT_EQ(a->setInstrumentIntensity(200.0f), ZEVO_OK);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 20.0f);
}

TEST_F(SnapshotFixture, APriorityChangeMovesTheModelsInstancesBehindTheirNewPeers)
{
    SnapshotModel* ma = model(1, 3, 10.0f);
    SnapshotModel* mb = model(1, 3, 10.0f);
    SnapshotModel* mc = model(2, 3, 10.0f);
    SnapshotInstance* a = instance(ma);
    SnapshotInstance* b = instance(mb);
    SnapshotInstance* c = instance(mc);
    for (SnapshotInstance* i : { c, a, b })
        ASSERT_EQ(i->setActive(true), ZEVO_OK);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    ASSERT_EQ(manager.activeAt(0), a);
    ASSERT_EQ(manager.activeAt(1), b);
    ASSERT_EQ(manager.activeAt(2), c);

    mc->mPriority = 1;
    ASSERT_EQ(mc->mSnapshotObservers.notify(Functor::call(&SnapshotModelObserver::onSetPriority)(mc, 1)), ZEVO_OK);
    EXPECT_EQ(manager.activeAt(2), c) << "behind those already at priority 1";
    ma->mPriority = 3;
    ASSERT_EQ(ma->mSnapshotObservers.notify(Functor::call(&SnapshotModelObserver::onSetPriority)(ma, 3)), ZEVO_OK);
    EXPECT_EQ(manager.activeAt(0), b);
    EXPECT_EQ(manager.activeAt(1), c);
    EXPECT_EQ(manager.activeAt(2), a);
}

TEST_F(SnapshotFixture, EntryEditsRecomputeThePropertyAtOnce)
{
    SnapshotModel* m = model(0, 3, 10.0f);
    SnapshotInstance* a = instance(m);
    ASSERT_EQ(a->setActive(true), ZEVO_OK);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    SnapshotEntry* entry = static_cast<SnapshotEntry*>(m->mEntries.getNext()->getData());

    entry->mValue = 30.0f;
    ASSERT_EQ(m->mSnapshotObservers.notify(
                  Functor::call(&SnapshotModelObserver::onSetEntryValue)(m, (const SnapshotEntry*)entry, 30.0f)),
              ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 30.0f) << "without waiting for the update";

    ASSERT_EQ(m->mSnapshotObservers.notify(
                  Functor::call(&SnapshotModelObserver::onRemoveEntry)(m, (const SnapshotEntry*)entry)),
              ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 0.0f);
    EXPECT_EQ(manager.findModelManager(m)->linkCount(), 0);

    ASSERT_EQ(m->mSnapshotObservers.notify(
                  Functor::call(&SnapshotModelObserver::onAddEntry)(m, (const SnapshotEntry*)entry)),
              ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 30.0f);
}

TEST_F(SnapshotFixture, AnAutomatedEntryBlendsEachInstancesOwnValue)
{
    SnapshotModel* m = model(0, 5, 10.0f);
    ModelProperty* own = nullptr;
    ASSERT_EQ(m->getOrCreateProperty(1000, &own), ZEVO_OK);
    SnapshotInstance* a = instance(m);
    SnapshotInstance* b = instance(m);
    ASSERT_EQ(own->mControllers.add(guid(900)), ZEVO_OK);
    // The automation delivers 30 to one instance only.
    ASSERT_EQ(a->applyPropertyValue(1000, 30.0f, false), ZEVO_OK);
    ASSERT_EQ(a->setActive(true), ZEVO_OK);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 30.0f);
    ASSERT_EQ(a->setActive(false), ZEVO_OK);
    ASSERT_EQ(b->setActive(true), ZEVO_OK);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 10.0f) << "the other instance blends the model's value";
    own->mControllers.clear();
}

TEST_F(SnapshotFixture, APropertyCreatedWhileASnapshotIsActiveIsLinkedAndBlendedAtOnce)
{
    SnapshotModel* m = model(0, 3, 10.0f);
    addEntry(m, guid(7), 1, 4.0f, 1001);
    SnapshotInstance* a = instance(m);
    ASSERT_EQ(a->setActive(true), ZEVO_OK);
    ASSERT_EQ(manager.update(), ZEVO_OK);

    Target late(7, 1, 1.0f);
    manager.addProperty(&late.property);
    ASSERT_EQ(manager.evaluateProperty(&late.property), ZEVO_OK);
    EXPECT_FLOAT_EQ(late.last(), 4.0f);
    EXPECT_EQ(manager.findModelManager(m)->linkCount(), 2);
    manager.removeProperty(&late.property);
    EXPECT_EQ(manager.findModelManager(m)->linkCount(), 1) << "a released property leaves every link";
}

TEST_F(SnapshotFixture, DestroyingAnActiveInstanceRestoresTheBaseAtTheNextUpdate)
{
    SnapshotInstance* a = instance(model(0, 3, 10.0f));
    ASSERT_EQ(a->setActive(true), ZEVO_OK);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    destroy(a);
    EXPECT_EQ(manager.activeCount(), 0);
    ASSERT_EQ(manager.update(), ZEVO_OK);
    EXPECT_FLOAT_EQ(target.last(), 0.0f);
}

TEST_F(SnapshotFixture, AnUnknownCombiningMethodFailsTheUpdate)
{
    SnapshotInstance* a = instance(model(0, 4, 10.0f));
    ASSERT_EQ(a->setActive(true), ZEVO_OK);
    EXPECT_EQ(manager.update(), ZEVO_ERR_INTERNAL);
}

TEST_F(SnapshotFixture, DestroyingTheModelManagerFreesItsLinks)
{
    SnapshotModel* m = model(0, 3, 10.0f);
    SnapshotInstance* a = instance(m);
    destroy(a);
    EXPECT_EQ(manager.modelManagerCount(), 1) << "the model manager outlives its instances";
    manager.destroyModelManager(m);
    EXPECT_EQ(manager.modelManagerCount(), 0);
    EXPECT_EQ(m->mSnapshotObservers.count(), 0);
}

/// Loads a bank into `runtime` and adds snapshot event 700 (snapshot 701) with master track 702.
void addSnapshotEvent(PlaybackTest::PlaybackRuntime& runtime)
{
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    ASSERT_TRUE(runtime.loadBank(spec));
    Manager* manager = runtime.manager();
    EventHandle event;
    MasterBusHandle track;
    ASSERT_EQ(manager->createEvent(guid(700), guid(701), &event), ZEVO_OK);
    ASSERT_EQ(manager->createMasterBus(guid(702), false, &track), ZEVO_OK);
    manager->models().lookup()->get<EventModel>(guid(700))->mMasterTrack = guid(702);
}

// In a running runtime, a snapshot event's instance is active while the event plays, holds after its
// timeline ends, and is inactive once stopped.
TEST(SnapshotEvents, ASnapshotIsActiveWhileItsEventPlays)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    addSnapshotEvent(runtime);
    ASSERT_FALSE(HasFatalFailure());

    PlaybackSystem* playback = runtime.playback();
    EventInstance* instance = nullptr;
    ASSERT_EQ(playback->createEventInstance(guid(700), &instance), ZEVO_OK);
    ASSERT_TRUE(instance->snapshotInstance());
    EXPECT_FALSE(instance->snapshotInstance()->isActive());
    ASSERT_EQ(instance->start(), ZEVO_OK);
    runtime.update(3);
    EXPECT_TRUE(instance->snapshotInstance()->isActive());
    EXPECT_EQ(playback->snapshotManager()->activeCount(), 1);
    EXPECT_FALSE(instance->isStopped()) << "a snapshot holds without content";

    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    EXPECT_FALSE(instance->snapshotInstance()->isActive());
    EXPECT_EQ(playback->snapshotManager()->activeCount(), 0);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    runtime.update(2);
    EXPECT_EQ(playback->eventInstanceCount(), 0);
}

// A modulator on the snapshot's intensity runs with the snapshot's event: each start draws an offset of the
// intensity within the modulator's amount (60: up to 30 either way).
TEST(SnapshotEvents, AModulatedIntensityRunsWithTheEvent)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    addSnapshotEvent(runtime);
    ASSERT_FALSE(HasFatalFailure());
    Manager* manager = runtime.manager();
    ObjectLookup* lookup = manager->models().lookup();
    SnapshotModel* snapshot = lookup->get<SnapshotModel>(guid(701));
    ASSERT_NE(snapshot, nullptr);
    ModulatorModel* modulator = nullptr;
    ASSERT_EQ(manager->models().mModulatorFactory->create(guid(703), (uint32_t)ModulationMode::RandomizeOnStart,
                                                          &modulator),
              ZEVO_OK);
    static_cast<RandomModulatorModel*>(modulator)->mAmount = 60.0f;
    ModelProperty* intensity = nullptr;
    ASSERT_EQ(snapshot->getOrCreateProperty(PropertyIndex::Intensity, &intensity), ZEVO_OK);
    intensity->mModulators.add(modulator->id());

    PlaybackSystem* playback = runtime.playback();
    playback->seedRandom(11);
    std::set<float> drawn;
    for (int i = 0; i < 6; i++) {
        EventInstance* instance = nullptr;
        ASSERT_EQ(playback->createEventInstance(guid(700), &instance), ZEVO_OK);
        ASSERT_TRUE(instance->snapshotInstance());
        ASSERT_EQ(instance->start(), ZEVO_OK);
        EXPECT_FALSE(instance->modulators().isEmpty());
        runtime.update(2);
        const float value = instance->snapshotInstance()->effectiveIntensity();
        EXPECT_GE(value, 70.0f - 1e-3f);
        EXPECT_LE(value, 130.0f + 1e-3f);
        drawn.insert(value);
        ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(instance->destroy(), ZEVO_OK);
    }
    EXPECT_GT(drawn.size(), 1u) << "each start draws anew";
}

} // namespace

namespace {

float groupVolume(BusInstance* bus)
{
    float volume = -1.0f;
    EXPECT_EQ(bus->channelGroup()->getVolume(&volume), ZEVO_OK);
    return volume;
}

// A global bus's fader is a property: an edit of the model reaches the group at once, and an overriding
// snapshot at full intensity sets it while its event plays.
TEST(BusProperties, FaderEditsAndSnapshotsReachTheGroup)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    ASSERT_TRUE(runtime.loadBank(spec));
    Manager* manager = runtime.manager();
    ObjectLookup* lookup = manager->models().lookup();
    PlaybackSystem* playback = runtime.playback();
    BusInstance* input = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(2), GLOBAL_INDEX, &input), ZEVO_OK);
    InputBusHandle bus(guid(2), lookup);
    ASSERT_EQ(bus.setVolume(-6.0f), ZEVO_OK);
    EXPECT_NEAR(groupVolume(input), 0.501187f, 1e-5f);
    ASSERT_EQ(bus.setPitch(12.0f), ZEVO_OK);
    float pitch = 0.0f;
    ASSERT_EQ(input->channelGroup()->getPitch(&pitch), ZEVO_OK);
    EXPECT_FLOAT_EQ(pitch, 2.0f);

    EventHandle event;
    MasterBusHandle track;
    ASSERT_EQ(manager->createEvent(guid(700), guid(701), &event), ZEVO_OK);
    ASSERT_EQ(manager->createMasterBus(guid(702), false, &track), ZEVO_OK);
    lookup->get<EventModel>(guid(700))->mMasterTrack = guid(702);
    SnapshotHandle snapshot(guid(701), lookup);
    SnapshotEntryHandle entry;
    ASSERT_EQ(snapshot.entries().add(bus.MixerStripHandle::volume(), &entry), ZEVO_OK);
    ASSERT_EQ(entry.setValue(-20.0f), ZEVO_OK);
    EXPECT_NEAR(groupVolume(input), 0.501187f, 1e-5f) << "an entry changes nothing while its snapshot is idle";

    EventInstance* instance = nullptr;
    ASSERT_EQ(playback->createEventInstance(guid(700), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    runtime.update(2);
    EXPECT_NEAR(groupVolume(input), 0.1f, 1e-5f);
    ASSERT_EQ(bus.setVolume(-3.0f), ZEVO_OK);
    EXPECT_NEAR(groupVolume(input), 0.1f, 1e-5f) << "the overriding snapshot holds the fader";

    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    runtime.update(1);
    EXPECT_NEAR(groupVolume(input), 0.707946f, 1e-5f) << "back to the fader once the snapshot stops";
    ASSERT_EQ(instance->release(), ZEVO_OK);
    runtime.update(1);
    ASSERT_EQ(playback->releaseBusInstance(input), ZEVO_OK);
}

} // namespace
