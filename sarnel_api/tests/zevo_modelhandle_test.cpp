// Handles: lazy resolution and its cache, mix-ins answering for their concrete handle, keyed records, the
// release step, the modulator mode accessors, and the update of the events above a structural edit.
#include "runtime_test_support.h"

#include "zevo_modelhandle.h"

using namespace Zevo;
using RuntimeTest::guid;

namespace {

class ModelHandleTest : public RuntimeTest::ModelsFixture
{
};

} // namespace

TEST_F(ModelHandleTest, ResolutionIsLazyCachedAndMissesAreNotRemembered)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    EventHandle empty;
    EXPECT_FALSE(empty.isValid());
    EventHandle noLookup(guid(1), nullptr);
    EXPECT_FALSE(noLookup.isValid());
    EXPECT_FALSE(capture.contains("Lookup failed")) << "nothing is looked up without an id and a lookup";

    EventHandle handle(guid(1), lookup());
    EXPECT_EQ(handle.model(), nullptr);
    EXPECT_EQ(capture.count("Lookup failed for EventModel"), 1);
    EXPECT_EQ(handle.model(), nullptr);
    EXPECT_EQ(capture.count("Lookup failed for EventModel"), 2);

    EventModel* event = nullptr;
    ASSERT_EQ(mModels->mEventFactory->create(guid(1), NULL_GUID, &event), ZEVO_OK);
    EXPECT_EQ(handle.model(), event);
    EventHandle copy = handle;
    EXPECT_EQ(copy.model(), event);
    EXPECT_TRUE(copy == handle);
    EXPECT_TRUE(handle.as<PropertyOwner>().model() == static_cast<PropertyOwner*>(event));
}

TEST_F(ModelHandleTest, ReleaseModelEndsADestroy)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    VCAHandle missing(guid(2), lookup());
    EXPECT_EQ(missing.releaseModel(), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(capture.contains("assertion: 'm != 0' failed"));
    EXPECT_TRUE(missing.id() == guid(2));
    EXPECT_EQ(missing.lookup(), lookup());

    ASSERT_EQ(mModels->mVCAFactory->create(guid(2), nullptr), ZEVO_OK);
    EXPECT_EQ(missing.releaseModel(), ZEVO_OK);
    EXPECT_FALSE(guidIsValid(missing.id()));
    EXPECT_EQ(missing.lookup(), nullptr);
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(mModels->mVCAModelRepository.find(guid(2), true), nullptr);

    // An event's release also releases its timeline.
    EventModel* event = nullptr;
    ASSERT_EQ(mModels->mEventFactory->create(guid(3), NULL_GUID, &event), ZEVO_OK);
    ASSERT_EQ(mModels->mTimelineFactory->create(guid(4), nullptr), ZEVO_OK);
    event->mTimeline = guid(4);
    EventHandle eventHandle(guid(3), lookup());
    EXPECT_EQ(eventHandle.releaseModel(), ZEVO_OK);
    EXPECT_EQ(mModels->mTimelineModelRepository.find(guid(4), true), nullptr);
}

TEST_F(ModelHandleTest, MixinsResolveTheirFamilyOnEveryCall)
{
    ASSERT_EQ(mModels->mGroupBusFactory->create(guid(5), true, nullptr), ZEVO_OK);
    GroupBusHandle bus(guid(5), lookup());
    BusHandle& asBus = bus;
    MixerStripHandle& asStrip = bus;
    RoutableHandle& asRoutable = bus;
    GroupBusModel* model = bus.model();
    EXPECT_EQ(asBus.mixinModel(), static_cast<BusModel*>(model));
    EXPECT_EQ(asStrip.mixinModel(), static_cast<MixerStrip*>(model));
    EXPECT_EQ(asRoutable.mixinModel(), static_cast<Routable*>(model));
    ZEVO_GUID buffer;
    EXPECT_TRUE(asRoutable.mixinId(&buffer) == guid(5));
    EXPECT_EQ(asRoutable.mixinLookup(), lookup());
    EXPECT_TRUE(bus.toBusWithInputs().model() == static_cast<BusWithInputs*>(model));

    ZevoTest::LogCapture quiet(0);
    ASSERT_EQ(mModels->mGroupBusFactory->release(model, nullptr), ZEVO_OK);
    EXPECT_FALSE(asBus.isMixinValid()) << "a mix-in caches nothing";

    ASSERT_EQ(mModels->mMultiInstrumentFactory.create(guid(6), nullptr), ZEVO_OK);
    MixinValue<RoutableHandle> standalone(guid(6), lookup());
    EXPECT_TRUE(standalone.isMixinValid());
    MixinValue<InstrumentHandle> wrongFamily(guid(5), lookup());
    EXPECT_FALSE(wrongFamily.isMixinValid());
}

TEST_F(ModelHandleTest, ModulatorModeAccessors)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    ASSERT_EQ(mModels->mModulatorFactory->create(guid(7), 1, nullptr), ZEVO_OK);
    ModulatorHandle handle(guid(7), lookup());
    EXPECT_NE(handle.randomModel(), nullptr);
    EXPECT_EQ(handle.adsrModel(), nullptr);
    EXPECT_TRUE(capture.contains("base && base->mode() == ModulationMode::ADSR"));
    EXPECT_EQ(handle.envelopeModel(), nullptr);
    EXPECT_TRUE(capture.contains("base && base->mode() == ModulationMode::Envelope"));
    ModulatorHandle missing(guid(8), lookup());
    EXPECT_EQ(missing.randomModel(), nullptr);
}

TEST_F(ModelHandleTest, KeyedHandlesFindTheirRecords)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    TimelineModel* timeline = nullptr;
    ASSERT_EQ(mModels->mTimelineFactory->create(guid(1), &timeline), ZEVO_OK);
    NamedMarker* marker = new (ZEVO_Memory_Alloc(sizeof(NamedMarker))) NamedMarker();
    marker->mID = guid(2);
    timeline->mNamedMarkers.add(marker);
    TempoMarker tempo;
    tempo.mID = guid(3);
    timeline->mTempoMarkers.add(tempo);
    TransitionRegion* region = new (ZEVO_Memory_Alloc(sizeof(TransitionRegion))) TransitionRegion(guid(4));
    timeline->appendTransitionRegion(region);

    KeyedRecord<TimelineModel, NamedMarker> named;
    EXPECT_EQ(NamedMarkerHandle(guid(1), lookup(), guid(2)).find(&named), ZEVO_OK);
    EXPECT_EQ(named.record, marker);
    EXPECT_EQ(NamedMarkerHandle(guid(1), lookup(), guid(3)).find(&named), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(NamedMarkerHandle(guid(9), lookup(), guid(2)).find(&named), ZEVO_ERR_INVALID_HANDLE);
    KeyedRecord<TimelineModel, TempoMarker> tempoInfo;
    EXPECT_EQ(TempoMarkerHandle(guid(1), lookup(), guid(3)).find(&tempoInfo), ZEVO_OK);
    EXPECT_TRUE(tempoInfo.record->mID == guid(3));
    TransitionRegionHandle regionHandle(guid(1), lookup(), guid(4));
    EXPECT_TRUE(regionHandle.isValid());
    EXPECT_FALSE(TransitionRegionHandle(guid(1), lookup(), guid(5)).isValid());
    EXPECT_TRUE(capture.contains("assertion: 'false' failed"));
    EXPECT_FALSE(TransitionRegionHandle(guid(9), lookup(), guid(4)).isValid());
    EXPECT_TRUE(capture.contains("info->timeline"));
    regionHandle.reset();
    EXPECT_FALSE(guidIsValid(regionHandle.regionId()));

    SnapshotModel* snapshot = nullptr;
    ASSERT_EQ(mModels->mSnapshotFactory->create(guid(10), &snapshot), ZEVO_OK);
    SnapshotEntry* entry = new (ZEVO_Memory_Alloc(sizeof(SnapshotEntry))) SnapshotEntry();
    entry->mSnapshot = snapshot;
    entry->mTarget = guid(11);
    entry->mTargetIndex = 0;
    snapshot->mEntries.addTail(&entry->mNode);
    KeyedRecord<SnapshotModel, SnapshotEntry> entryInfo;
    EXPECT_EQ(SnapshotEntryHandle(guid(10), lookup(), guid(11), 0).find(&entryInfo), ZEVO_OK);
    EXPECT_EQ(entryInfo.record, entry);
    EXPECT_EQ(SnapshotEntryHandle(guid(10), lookup(), guid(11), 1).find(&entryInfo), ZEVO_OK);
    EXPECT_EQ(entryInfo.record, nullptr);
    EXPECT_EQ(SnapshotEntryHandle(guid(12), lookup(), guid(11), 0).find(&entryInfo), ZEVO_ERR_INVALID_HANDLE);
}

namespace {

class PropagateTest : public RuntimeTest::ModelsFixture
{
protected:
    EventInstrumentModel* nest(EventModel* outer, EventModel* inner, uint32_t n)
    {
        EventInstrumentModel* instrument = nullptr;
        EXPECT_EQ(mModels->mEventInstrumentFactory.create(guid(n), &instrument), ZEVO_OK);
        instrument->mEvent = inner->id();
        instrument->mTimeline = outer->timeline();
        timelineOf(outer)->mTriggeredInstruments.add({ guid(n), 0, 1 });
        inner->mParentInstruments.add(guid(n));
        return instrument;
    }
    /// A waveform instrument placed on `event`'s timeline, playing an in-memory resource.
    WaveformInstrumentModel* placeWaveform(EventModel* event, uint32_t n)
    {
        LooseWaveformResourceModel* resource = nullptr;
        WaveformInstrumentModel* instrument = nullptr;
        EXPECT_EQ(mModels->mLooseWaveformResourceFactory.create(guid(n), &resource), ZEVO_OK);
        resource->mLoadingMode = 0;
        EXPECT_EQ(mModels->mWaveformInstrumentFactory.create(guid(n + 1), &instrument), ZEVO_OK);
        instrument->mResource = guid(n);
        instrument->mTimeline = event->timeline();
        timelineOf(event)->mTriggeredInstruments.add({ guid(n + 1), 0, 1 });
        return instrument;
    }
    int references(uint32_t resource)
    {
        WaveformResourceModel* r = lookup()->get<WaveformResourceModel>(guid(resource));
        return r && r->instance() ? r->instance()->refCount() : 0;
    }
};

} // namespace

TEST_F(PropagateTest, EventNestedTwiceIsUpdatedOncePerPath)
{
    EventModel* outer = makeEvent(1);
    EventModel* inner = makeEvent(3);
    nest(outer, inner, 5);
    nest(outer, inner, 6);
    ASSERT_EQ(outer->mAPIData.loadSampleDataFromBank(&mPlayback, lookup()), ZEVO_OK);
    WaveformInstrumentModel* added = placeWaveform(inner, 10);
    ASSERT_EQ(propagateStructureChange(StructureChange_Attach, added, timelineOf(inner), lookup()), ZEVO_OK);
    EXPECT_EQ(references(10), 2);
    EXPECT_EQ(inner->mAPIData.mLoadedSamples.count(), 0) << "the inner event itself is not loaded";
    ASSERT_EQ(propagateStructureChange(StructureChange_Detach, added, timelineOf(inner), lookup()), ZEVO_OK);
    EXPECT_EQ(references(10), 0);
}

TEST_F(PropagateTest, AnEventThatNestsItselfEndsTheWalk)
{
    EventModel* event = makeEvent(1);
    nest(event, event, 5);
    ASSERT_EQ(event->mAPIData.loadSampleDataFromBank(&mPlayback, lookup()), ZEVO_OK);
    WaveformInstrumentModel* added = placeWaveform(event, 10);
    ASSERT_EQ(propagateStructureChange(StructureChange_Attach, added, timelineOf(event), lookup()), ZEVO_OK);
    EXPECT_EQ(references(10), 1);
}

TEST_F(PropagateTest, WithoutAPlaybackSystemNothingChanges)
{
    ZevoTest::LogCapture quiet(0);
    EventModel* event = makeEvent(1);
    ASSERT_EQ(event->mAPIData.loadSampleDataFromBank(&mPlayback, lookup()), ZEVO_OK);
    WaveformInstrumentModel* added = placeWaveform(event, 10);
    mModels->mPlaybackSystem = nullptr;
    EXPECT_EQ(propagateStructureChange(StructureChange_Attach, added, timelineOf(event), lookup()), ZEVO_OK);
    EXPECT_EQ(references(10), 0);
    mModels->mPlaybackSystem = &mPlayback;
}

TEST_F(PropagateTest, BrokenLinksAndLooseEnds)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    // A timeline that belongs to no event ends the walk without error.
    TimelineModel* loose = nullptr;
    ASSERT_EQ(mModels->mTimelineFactory->create(guid(50), &loose), ZEVO_OK);
    WaveformInstrumentModel* instrument = nullptr;
    ASSERT_EQ(mModels->mWaveformInstrumentFactory.create(guid(51), &instrument), ZEVO_OK);
    EXPECT_EQ(propagateStructureChange(StructureChange_Attach, instrument, loose, lookup()), ZEVO_OK);
    // A layout whose event does not resolve is a broken graph.
    ParameterLayoutModel* layout = nullptr;
    ASSERT_EQ(mModels->mParameterLayoutFactory->create(guid(52), &layout), ZEVO_OK);
    layout->mParent = guid(53);
    EXPECT_EQ(propagateStructureChange(StructureChange_Attach, instrument, layout, lookup()), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'event' failed"));
    // An instrument whose parent playlist is gone.
    instrument->mParentInstrument = guid(54);
    MultiInstrumentModel* playlist = nullptr;
    ASSERT_EQ(mModels->mMultiInstrumentFactory.create(guid(55), &playlist), ZEVO_OK);
    playlist->mParentInstrument = guid(54);
    EXPECT_EQ(propagateStructureChange(StructureChange_Attach, instrument, playlist, lookup()), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'parent' failed"));
}

TEST_F(ModelHandleTest, CreateModelFillsTheHandleOnlyOnSuccess)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    MappingHandle handle(guid(40), nullptr);
    EXPECT_EQ(createModel(mModels, guid(41), static_cast<MappingFactory*>(nullptr), &handle), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'factory' failed"));
    EXPECT_TRUE(handle.id() == guid(40));
    EXPECT_EQ(createModel(mModels, NULL_GUID, mModels->mMappingFactory, &handle), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(handle.id() == guid(40));
    EXPECT_EQ(handle.lookup(), nullptr);
    ASSERT_EQ(createModel(mModels, guid(41), mModels->mMappingFactory, &handle), ZEVO_OK);
    EXPECT_TRUE(handle.id() == guid(41));
    EXPECT_EQ(handle.lookup(), lookup());
    EXPECT_EQ(handle.model(), mModels->mMappingModelRepository.find(guid(41), true));
    EXPECT_EQ(createModel(mModels, guid(41), mModels->mMappingFactory, &handle), ZEVO_ERR_INTERNAL)
        << "the id is taken";

    VCAHandle vca;
    ASSERT_EQ(createModel(mModels, guid(42), mModels->mVCAFactory, &vca), ZEVO_OK);
    MixerStripHandle& strip = vca;
    EXPECT_TRUE(strip.isMixinValid());
}
