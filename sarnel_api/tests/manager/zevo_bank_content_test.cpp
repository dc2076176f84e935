#include "runtime_test_support.h"
#include "zevo_bank_content.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_test_support.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

class BankContent : public RuntimeTest::ModelsFixture
{
public:
    // The damage table's functions build on the fixture.
    using RuntimeTest::ModelsFixture::mModels;
    using RuntimeTest::ModelsFixture::timelineOf;

    void SetUp() override
    {
        RuntimeTest::ModelsFixture::SetUp();
        ASSERT_EQ(mModels->mToolBankFactory->create(guid(1), &mToolBank), ZEVO_OK);
        mBank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
    }
    void TearDown() override
    {
        destroyModel(mBank); // its lists hold the repository's models
        RuntimeTest::ModelsFixture::TearDown();
    }

    /// Event n with timeline n + 1, input bus n + 2 routed to its master bus n + 3.
    EventModel* event(uint32_t n, bool assigned = true)
    {
        EventModel* e = makeRoutedEvent(n);
        if (assigned) {
            EXPECT_EQ(mToolBank->mEvents.add(guid(n)), ZEVO_OK);
        }
        return e;
    }

    /// Event instrument n on `owner`'s timeline playing event `nested`.
    EventInstrumentModel* eventInstrument(EventModel* owner, uint32_t n, uint32_t nested)
    {
        EventInstrumentModel* instrument = nullptr;
        EXPECT_EQ(mModels->mEventInstrumentFactory.create(guid(n), &instrument), ZEVO_OK);
        instrument->mEvent = guid(nested);
        EXPECT_EQ(timelineOf(owner)->mTriggeredInstruments.add(TimelineEntry { guid(n), 0, 100 }), ZEVO_OK);
        return instrument;
    }

    std::vector<ZEVO_GUID> events()
    {
        std::vector<ZEVO_GUID> out;
        for (int i = 0; i < mBank->mModels[ModelType_Event].count(); i++)
            out.push_back(static_cast<EventModel*>(mBank->mModels[ModelType_Event][i])->id());
        return out;
    }

    static std::vector<ZEVO_GUID> sorted(std::vector<ZEVO_GUID> list)
    {
        std::sort(list.begin(), list.end(),
                  [](const ZEVO_GUID& a, const ZEVO_GUID& b) { return guidCompareBytes(a, b) < 0; });
        return list;
    }

    ZEVO_RESULT collect() { return collectBankContent(mModels->lookup(), mToolBank, mBank); }

    ToolBankModel* mToolBank = nullptr;
    RuntimeBankModel* mBank = nullptr;
};

TEST_F(BankContent, EventsAreStoredOnceTopLevelFirstAndCyclesEnd)
{
    // 100 and 200 are assigned; 100 also plays 200, and 300 (not assigned) twice; 300 plays 100 back.
    EventModel* a = event(100);
    event(200);
    EventModel* c = event(300, false);
    eventInstrument(a, 110, 200);
    eventInstrument(a, 111, 300);
    eventInstrument(a, 112, 300);
    eventInstrument(c, 310, 100);
    ASSERT_EQ(collect(), ZEVO_OK);
    EXPECT_EQ(mBank->mTopLevelEventCount, 2);
    std::vector<ZEVO_GUID> expected = sorted({ guid(100), guid(200) });
    expected.push_back(guid(300));
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(mBank->mModels[ModelType_EventInstrument].count(), 4);
    EXPECT_EQ(mBank->mModels[ModelType_Timeline].count(), 3);
    EXPECT_EQ(mBank->mModels[ModelType_MasterBus].count(), 3);
}

TEST_F(BankContent, EveryListButTheEventsIsInAscendingIdBytes)
{
    for (uint32_t n : { 700u, 100u, 400u, 1000u })
        event(n);
    ASSERT_EQ(collect(), ZEVO_OK);
    for (int t = 0; t < ModelType_ToolBank; t++) {
        if (t == ModelType_Event)
            continue;
        const DynamicArray<ModelBase*>& list = mBank->mModels[t];
        for (int i = 1; i < list.count(); i++) {
            // Distinct models of one list: compare the models' own ids through their type.
            const ZEVO_GUID a = t == ModelType_Timeline ? static_cast<TimelineModel*>(list[i - 1])->id()
                                                        : static_cast<BusModel*>(list[i - 1])->id();
            const ZEVO_GUID b = t == ModelType_Timeline ? static_cast<TimelineModel*>(list[i])->id()
                                                        : static_cast<BusModel*>(list[i])->id();
            EXPECT_LT(guidCompareBytes(a, b), 0) << "model type " << t << " entry " << i;
        }
    }
    EXPECT_EQ(mBank->mModels[ModelType_InputBus].count(), 4);
    EXPECT_EQ(events(), sorted({ guid(700), guid(100), guid(400), guid(1000) }));
}

TEST_F(BankContent, BusesBringWhatFeedsThemOnlyInsideAnEvent)
{
    // A global group bus fed by another global group bus, assigned twice, with a send effect.
    GroupBusModel* mixer = nullptr;
    GroupBusModel* feeder = nullptr;
    SendEffectModel* send = nullptr;
    ASSERT_EQ(mModels->mGroupBusFactory->create(guid(50), true, &mixer), ZEVO_OK);
    ASSERT_EQ(mModels->mGroupBusFactory->create(guid(51), true, &feeder), ZEVO_OK);
    ASSERT_EQ(mModels->mSendEffectFactory->create(guid(52), &send), ZEVO_OK);
    ASSERT_EQ(mixer->mInputs.add(guid(51)), ZEVO_OK);
    ASSERT_EQ(mixer->mPostFaderEffects.add(guid(52)), ZEVO_OK);
    ASSERT_EQ(mToolBank->mMixerStrips.add(guid(50)), ZEVO_OK);
    ASSERT_EQ(mToolBank->mMixerStrips.add(guid(50)), ZEVO_OK);
    // An event whose master bus is fed by one of the event's own group buses.
    event(100);
    GroupBusModel* inner = nullptr;
    ASSERT_EQ(mModels->mGroupBusFactory->create(guid(150), false, &inner), ZEVO_OK);
    inner->mOutput = guid(103);
    ASSERT_EQ(mModels->mMasterBusModelRepository.find(guid(103), true)->mInputs.add(guid(150)), ZEVO_OK);

    ASSERT_EQ(collect(), ZEVO_OK);
    EXPECT_EQ(mBank->mModels[ModelType_GroupBus].count(), 2);
    EXPECT_EQ(mBank->mModels[ModelType_SendEffect].count(), 1);
    bool hasFeeder = false, hasInner = false;
    for (int i = 0; i < mBank->mModels[ModelType_GroupBus].count(); i++) {
        hasFeeder |= mBank->mModels[ModelType_GroupBus][i] == feeder;
        hasInner |= mBank->mModels[ModelType_GroupBus][i] == inner;
    }
    EXPECT_FALSE(hasFeeder);
    EXPECT_TRUE(hasInner);
}

TEST_F(BankContent, OnlyStoredPropertiesBringTheirModulatorsAndMappings)
{
    EventModel* e = event(100);
    MappingModel* mapping = nullptr;
    ModulatorModel* modulator = nullptr;
    ASSERT_EQ(mModels->mMappingFactory->create(guid(60), &mapping), ZEVO_OK);
    ASSERT_EQ(mModels->mModulatorFactory->create(guid(61), 1, &modulator), ZEVO_OK);
    ModelProperty* plain = nullptr;
    ModelProperty* modulated = nullptr;
    ModelProperty* unknownMapping = nullptr;
    ASSERT_EQ(e->getOrCreateProperty(PropertyIndex::Volume, &plain), ZEVO_OK);
    plain->mMapping = guid(60); // a base value only: nothing of it is stored
    ASSERT_EQ(e->getOrCreateProperty(PropertyIndex::Pitch, &modulated), ZEVO_OK);
    ASSERT_EQ(modulated->mModulators.add(guid(61)), ZEVO_OK);
    ASSERT_EQ(e->getOrCreateProperty(PropertyIndex::DopplerScale, &unknownMapping), ZEVO_OK);
    unknownMapping->mSnapshotRefCount = 1;
    unknownMapping->mMapping = guid(62);

    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    ASSERT_EQ(collect(), ZEVO_OK);
    EXPECT_EQ(mBank->mModels[ModelType_Modulator].count(), 1);
    EXPECT_EQ(mBank->mModels[ModelType_Mapping].count(), 0);
    EXPECT_TRUE(log.contains("references unknown mapping"));

    // With the pitch property mapped, the mapping comes along once.
    modulated->mMapping = guid(60);
    destroyModel(mBank);
    mBank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
    ASSERT_EQ(collect(), ZEVO_OK);
    EXPECT_EQ(mBank->mModels[ModelType_Mapping].count(), 1);
}

TEST_F(BankContent, BrokenReferencesEndTheWalkWithTheirResult)
{
    struct Case
    {
        const char* name;
        void (*damage)(BankContent* t, EventModel* e);
        ZEVO_RESULT result;
        const char* log;
    } cases[] = {
        { "nothing broken", [](BankContent*, EventModel*) {}, ZEVO_OK, nullptr },
        { "an assigned event that does not exist",
          [](BankContent* t, EventModel*) { ASSERT_EQ(t->mToolBank->mEvents.add(guid(999)), ZEVO_OK); },
          ZEVO_ERR_INTERNAL, "Lookup failed for EventModel" },
        { "a null mapping id", [](BankContent* t, EventModel*) { ASSERT_EQ(t->mToolBank->mMappings.add(NULL_GUID), ZEVO_OK); },
          ZEVO_ERR_INTERNAL, "mapping.isValid()" },
        { "an ordinary event without input bus", [](BankContent*, EventModel* e) { e->mInputBus = NULL_GUID; },
          ZEVO_ERR_INTERNAL, "event->snapshot().isValid()" },
        { "a missing timeline", [](BankContent*, EventModel* e) { e->mTimeline = guid(998); }, ZEVO_ERR_INTERNAL,
          "timeline" },
        { "a mixer strip that does not exist",
          [](BankContent* t, EventModel*) { ASSERT_EQ(t->mToolBank->mMixerStrips.add(guid(997)), ZEVO_OK); },
          ZEVO_ERR_INTERNAL, "strip != 0" },
        { "a waveform instrument without its resource",
          [](BankContent* t, EventModel* e) {
              WaveformInstrumentModel* w = nullptr;
              ASSERT_EQ(t->mModels->mWaveformInstrumentFactory.create(guid(120), &w), ZEVO_OK);
              w->mResource = guid(996);
              ASSERT_EQ(t->timelineOf(e)->mTimeLockedInstruments.add(TimelineEntry { guid(120), 0, 1 }), ZEVO_OK);
          },
          ZEVO_OK, "Lookup failed for WaveformResourceModel" },
        { "an instrument routed into another event",
          [](BankContent* t, EventModel* e) {
              t->event(500, false);
              GroupBusModel* other = nullptr;
              ASSERT_EQ(t->mModels->mGroupBusFactory->create(guid(550), false, &other), ZEVO_OK);
              other->mOutput = guid(503);
              t->eventInstrument(e, 130, 500)->mOutput = guid(550);
          },
          ZEVO_ERR_INTERNAL, "which doesn't belong to parent event" },
        { "an instrument routed into its own event",
          [](BankContent* t, EventModel* e) {
              GroupBusModel* own = nullptr;
              ASSERT_EQ(t->mModels->mGroupBusFactory->create(guid(150), false, &own), ZEVO_OK);
              own->mOutput = guid(103);
              t->event(500, false);
              t->eventInstrument(e, 130, 500)->mOutput = guid(150);
          },
          ZEVO_OK, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EventModel* e = event(100);
        c.damage(this, e);
        ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
        EXPECT_EQ(collect(), c.result);
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log));
        }
    }
}

TEST_F(BankContent, ASnapshotEventNeedsNoInputBus)
{
    EventModel* e = nullptr;
    SnapshotModel* snapshot = nullptr;
    TimelineModel* timeline = nullptr;
    MasterBusModel* master = nullptr;
    ASSERT_EQ(mModels->mSnapshotFactory->create(guid(11), &snapshot), ZEVO_OK);
    ASSERT_EQ(mModels->mEventFactory->create(guid(10), guid(11), &e), ZEVO_OK);
    ASSERT_EQ(mModels->mTimelineFactory->create(guid(12), &timeline), ZEVO_OK);
    ASSERT_EQ(mModels->mMasterBusFactory->create(guid(13), false, &master), ZEVO_OK);
    e->mTimeline = guid(12);
    e->mMasterTrack = guid(13);
    ASSERT_EQ(mToolBank->mEvents.add(guid(10)), ZEVO_OK);
    ASSERT_EQ(collect(), ZEVO_OK);
    EXPECT_EQ(mBank->mModels[ModelType_Snapshot].count(), 1);
    EXPECT_EQ(mBank->mModels[ModelType_InputBus].count(), 0);
}

} // namespace
