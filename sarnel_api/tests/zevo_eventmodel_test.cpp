// The event description's sample data: load and release counting over bank, description and instance
// requests, the walk through timelines, playlists and nested events (cycles included), the loading state,
// and the structural updates of a loaded event.
#include "runtime_test_support.h"

using namespace Zevo;
using RuntimeTest::guid;

namespace {

// Builds event content straight from the model factories, so each test controls exactly which
// instruments, resources and links exist before it asks for sample data.
class EventModelTest : public RuntimeTest::ModelsFixture
{
protected:

    /// A waveform instrument on the event's timeline playing a new resource with the loading mode.
    WaveformInstrumentModel* addWaveform(EventModel* event, uint32_t n, uint32_t loadingMode)
    {
        // The resource takes id n and the instrument n + 1. A call with 10 gives resource 10 and
        // instrument 11, and later tests rely on this when they put instrument 11 or 21 into a
        // layout or playlist.
        LooseWaveformResourceModel* resource = nullptr;
        WaveformInstrumentModel* instrument = nullptr;
        EXPECT_EQ(mModels->mLooseWaveformResourceFactory.create(guid(n), &resource), ZEVO_OK);
        resource->mLoadingMode = loadingMode;
        EXPECT_EQ(mModels->mWaveformInstrumentFactory.create(guid(n + 1), &instrument), ZEVO_OK);
        instrument->mResource = guid(n);
        timelineOf(event)->mTriggeredInstruments.add({ guid(n + 1), 0, 100 });
        return instrument;
    }

    /// An event instrument on `event`'s timeline that plays `nested`.
    void addNested(EventModel* event, EventModel* nested, uint32_t n)
    {
        EventInstrumentModel* instrument = nullptr;
        EXPECT_EQ(mModels->mEventInstrumentFactory.create(guid(n), &instrument), ZEVO_OK);
        instrument->mEvent = nested->id();
        timelineOf(event)->mTimeLockedInstruments.add({ guid(n), 0, 100 });
        // The link is kept in both directions: the instrument names the event it plays, and the
        // event lists the instruments that play it.
        nested->mParentInstruments.add(guid(n));
    }

    WaveformResourceInstance* instanceOf(uint32_t n)
    {
        WaveformResourceModel* resource = lookup()->get<WaveformResourceModel>(guid(n));
        // Null means that the resource is unknown or has no instance. An instance outlives its
        // last reference, so tests can still read a count of 0 after an unload.
        return resource ? resource->instance() : nullptr;
    }
};

} // namespace

TEST_F(EventModelTest, SamplesLoadOnceAndGoWithTheLastRequest)
{
    EventModel* event = makeEvent(1);
    addWaveform(event, 10, 0);
    addWaveform(event, 20, 1);
    EventModelAPIData& api = event->mAPIData;

    ASSERT_EQ(api.loadSampleDataFromBank(&mPlayback, lookup()), ZEVO_OK);
    ASSERT_EQ(api.loadSampleDataFromBank(&mPlayback, lookup()), ZEVO_OK);
    ASSERT_EQ(api.shadowLoadSampleData(), ZEVO_OK);
    ASSERT_EQ(api.loadSampleData(&mPlayback, lookup()), ZEVO_OK);
    // Two bank loads and one executed description load make 3. The shadow total counts the same
    // two bank loads plus the request queued by shadowLoadSampleData. The samples were attached by
    // the first load alone, so each waveform has one reference, not three.
    EXPECT_EQ(api.totalLoadCount(), 3);
    EXPECT_EQ(api.totalLoadCountShadow(), 3);
    EXPECT_EQ(api.mLoadedSamples.count(), 2);
    EXPECT_EQ(instanceOf(10)->refCount(), 1);
    EXPECT_EQ(instanceOf(20)->refCount(), 1);

    ASSERT_EQ(api.unloadSampleDataFromBank(), ZEVO_OK);
    ASSERT_EQ(api.unloadSampleDataFromBank(), ZEVO_OK);
    // The description's load is still outstanding, so the samples stay although the bank count is
    // back to 0.
    EXPECT_EQ(api.mLoadedSamples.count(), 2);
    ASSERT_EQ(api.shadowUnloadSampleData(), ZEVO_OK);
    ASSERT_EQ(api.unloadSampleData(lookup()), ZEVO_OK);
    EXPECT_EQ(api.mLoadedSamples.count(), 0);
    EXPECT_EQ(instanceOf(10)->refCount(), 0);
    EXPECT_EQ(instanceOf(20)->refCount(), 0);

    // Instances hold the data while they play.
    ASSERT_EQ(api.acquireForInstance(&mPlayback, lookup()), ZEVO_OK);
    // An instance count of 1 is enough to load the samples with no bank or description load
    // outstanding.
    EXPECT_EQ(api.mLoadedSamples.count(), 2);
    ASSERT_EQ(api.releaseForInstance(lookup()), ZEVO_OK);
    EXPECT_EQ(api.mLoadedSamples.count(), 0);
}

TEST_F(EventModelTest, CountsRefuseToGoBelowZero)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    EventModel* event = makeEvent(1);
    EventModelAPIData& api = event->mAPIData;
    // Each kind of request has a count of its own, and the logged condition names the one that was
    // already 0.
    EXPECT_EQ(api.unloadSampleDataFromBank(), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("mBankLoadCount > 0"));
    EXPECT_EQ(api.unloadSampleData(lookup()), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("mEventLoadCount > 0"));
    EXPECT_EQ(api.releaseForInstance(lookup()), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("mInstanceCount > 0"));
    // An unload that was never matched by a load gets its own result code at the time of the
    // request, unlike the internal errors above.
    EXPECT_EQ(api.shadowUnloadSampleData(), ZEVO_ERR_NOT_LOADED);
    EXPECT_EQ(api.totalLoadCount(), 0);
    uint32_t state = 99;
    EXPECT_EQ(api.getSampleLoadingState(&state), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("totalLoadCountShadow() > 0"));
    // The query refuses to run while nothing is requested and leaves the caller's variable as it
    // was.
    EXPECT_EQ(state, 99u);
}

TEST_F(EventModelTest, StreamingOnlyEventLoadsNothingAndIsLoadedOnceExecuted)
{
    EventModel* event = makeEvent(1);
    addWaveform(event, 10, WaveformLoadingMode_Stream);
    EventModelAPIData& api = event->mAPIData;
    uint32_t state = 99;
    ASSERT_EQ(api.getDescriptionLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, (uint32_t)SampleLoadingState_Unloaded);

    ASSERT_EQ(api.shadowLoadSampleData(), ZEVO_OK);
    ASSERT_EQ(api.getDescriptionLoadingState(&state), ZEVO_OK);
    // The shadow count is 1 and the executed count still 0. The state is derived from that
    // difference, so a caller sees the load as under way before it has run.
    EXPECT_EQ(state, (uint32_t)SampleLoadingState_Loading) << "queued, not executed";
    ASSERT_EQ(api.loadSampleData(&mPlayback, lookup()), ZEVO_OK);
    ASSERT_EQ(api.getDescriptionLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, (uint32_t)SampleLoadingState_Loaded);
    // A streamed waveform gets no entry among the loaded samples. The flag below is the trace it
    // leaves, and with nothing to wait for the event counts as loaded at once.
    EXPECT_EQ(api.mLoadedSamples.count(), 0);
    EXPECT_EQ(api.mHasStreamingSamples, 1);

    struct Case
    {
        uint32_t mode;
        uint32_t effective;
    };
    // While the streaming flag is set, modes 0 and 1 are raised to 2, and modes 2, 3 and 4 stay as
    // they are.
    for (const Case& tc : { Case { 0, 2 }, Case { 1, 2 }, Case { 2, 2 }, Case { 3, 3 }, Case { 4, 4 } }) {
        event->mSchedulingMode = tc.mode;
        EXPECT_EQ(event->effectiveSchedulingMode(), tc.effective) << tc.mode;
    }

    ASSERT_EQ(api.shadowUnloadSampleData(), ZEVO_OK);
    ASSERT_EQ(api.getDescriptionLoadingState(&state), ZEVO_OK);
    // The reverse of the queued load: the shadow count is already 0 while the executed count is
    // still 1.
    EXPECT_EQ(state, (uint32_t)SampleLoadingState_Unloading) << "queued unload, not executed";
    ASSERT_EQ(api.unloadSampleData(lookup()), ZEVO_OK);
    EXPECT_EQ(api.mHasStreamingSamples, 0);
    // The loop above left the mode at 4. With the flag cleared by the unload, mode 0 is no longer
    // raised to 2.
    event->mSchedulingMode = 0;
    EXPECT_EQ(event->effectiveSchedulingMode(), 0u);
}

TEST_F(EventModelTest, InMemoryWaveformsReportLoadingUntilTheirInstancesLoad)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    EventModel* event = makeEvent(1);
    addWaveform(event, 10, 0);
    EventModelAPIData& api = event->mAPIData;
    // The shadow count has to be raised first, because getSampleLoadingState fails while the
    // shadow total is 0.
    api.shadowLoadSampleData();
    ASSERT_EQ(api.loadSampleData(&mPlayback, lookup()), ZEVO_OK);
    uint32_t state = 0;
    ASSERT_EQ(api.getSampleLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, (uint32_t)SampleLoadingState_Loading);
    // The failure is set by hand on the instance, so the test needs no sample data that really
    // fails to load.
    instanceOf(10)->mFailed = true;
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(api.getSampleLoadingState(&state), ZEVO_OK);
        EXPECT_EQ(state, (uint32_t)SampleLoadingState_Error);
    }
    // The error is logged on each query, not just the first, so two queries give two messages.
    EXPECT_EQ(capture.count(std::string("Event '") + GuidText(guid(1)).c_str() + "' waveform in error state"), 2);
    EXPECT_EQ(api.getSampleLoadingState(nullptr), ZEVO_ERR_INTERNAL);
}

TEST_F(EventModelTest, WalkVisitsEachEventOnceThroughNestedCycles)
{
    // A plays B and itself; B plays A; playlists and layouts add more paths to the same waveforms.
    EventModel* a = makeEvent(1);
    EventModel* b = makeEvent(3);
    addWaveform(a, 10, 0);
    addWaveform(b, 20, 0);
    addNested(a, b, 30);
    addNested(a, a, 31);
    // Instruments 30, 31 and 32 form the cycles A to B, A to A and B to A. A walk without a record
    // of visited events would never end.
    addNested(b, a, 32);
    MultiInstrumentModel* playlist = nullptr;
    ASSERT_EQ(mModels->mMultiInstrumentFactory.create(guid(40), &playlist), ZEVO_OK);
    playlist->mEntries.add({ guid(21), 1.0f });
    // The playlist offers B's waveform a second time and, through instrument 31, one more way back
    // to A.
    playlist->mEntries.add({ guid(31), 1.0f });
    timelineOf(b)->mTriggeredInstruments.add({ guid(40), 0, 10 });
    ParameterLayoutModel* layout = nullptr;
    ASSERT_EQ(mModels->mParameterLayoutFactory->create(guid(50), &layout), ZEVO_OK);
    layout->mInstruments.add({ guid(11), 0.0f, 1.0f });
    a->mParameterLayouts.add(guid(50));

    // The walk takes 10 and then B from A's timeline, 20 from B's timeline, 20 again from B's
    // playlist, and 10 again from A's layout. Each return to A adds nothing. Events are visited
    // once, but waveforms are counted per entry, which gives 4 loaded samples.
    ASSERT_EQ(a->mAPIData.loadSampleDataFromBank(&mPlayback, lookup()), ZEVO_OK);
    // Waveform 10 is reached through A's timeline and A's layout (two instruments entries of the same
    // instrument), waveform 20 through B's timeline and B's playlist.
    EXPECT_EQ(a->mAPIData.mLoadedSamples.count(), 4);
    EXPECT_EQ(instanceOf(10)->refCount(), 2);
    EXPECT_EQ(instanceOf(20)->refCount(), 2);
    // One unload gives back both references of each waveform, since it releases the recorded
    // samples and not one per resource.
    ASSERT_EQ(a->mAPIData.unloadSampleDataFromBank(), ZEVO_OK);
    EXPECT_EQ(instanceOf(10)->refCount(), 0);
    EXPECT_EQ(instanceOf(20)->refCount(), 0);
}

TEST_F(EventModelTest, StructuralUpdatesAttachAndDetachOnlyWhatTheChangeAdds)
{
    EventModel* event = makeEvent(1);
    addWaveform(event, 10, 0);
    EventModelAPIData& api = event->mAPIData;
    // Nothing is loaded: an update does nothing.
    WaveformInstrumentModel* extra = nullptr;
    // This instrument shares resource 10 with the first one and is not on the timeline yet, so it
    // can be attached and detached by itself.
    ASSERT_EQ(mModels->mWaveformInstrumentFactory.create(guid(12), &extra), ZEVO_OK);
    extra->mResource = guid(10);
    ASSERT_EQ(api.updateForInstrument(StructureChange_Attach, extra, &mPlayback, lookup()), ZEVO_OK);
    EXPECT_EQ(api.mLoadedSamples.count(), 0);

    ASSERT_EQ(api.loadSampleDataFromBank(&mPlayback, lookup()), ZEVO_OK);
    ASSERT_EQ(api.mLoadedSamples.count(), 1);
    // A second instrument playing the same waveform adds a second reference, and detaching removes one.
    timelineOf(event)->mTriggeredInstruments.add({ guid(12), 0, 5 });
    ASSERT_EQ(api.updateForInstrument(StructureChange_Attach, extra, &mPlayback, lookup()), ZEVO_OK);
    EXPECT_EQ(api.mLoadedSamples.count(), 2);
    EXPECT_EQ(instanceOf(10)->refCount(), 2);
    ASSERT_EQ(api.updateForInstrument(StructureChange_Detach, extra, &mPlayback, lookup()), ZEVO_OK);
    // Two entries for the same instance were held. Detaching drops one, and the first instrument
    // keeps its waveform loaded.
    EXPECT_EQ(api.mLoadedSamples.count(), 1);
    EXPECT_EQ(instanceOf(10)->refCount(), 1);

    // A nested event set into the loaded event is loaded once, whichever instruments play it.
    EventModel* nested = makeEvent(60);
    addWaveform(nested, 70, 0);
    addNested(event, nested, 80);
    addNested(event, nested, 81);
    // Both event instruments, 80 and 81, are in place before the single update. The nested event's
    // waveform still gets one reference, in line with the rule that a walk visits an event once.
    ASSERT_EQ(api.updateForNestedEvent(StructureChange_Attach, nested, &mPlayback, lookup()), ZEVO_OK);
    ASSERT_NE(instanceOf(70), nullptr);
    EXPECT_EQ(instanceOf(70)->refCount(), 1);

    // Another instrument attached with a waveform already loaded through the nested event adds its own reference.
    WaveformInstrumentModel* other = nullptr;
    ASSERT_EQ(mModels->mWaveformInstrumentFactory.create(guid(90), &other), ZEVO_OK);
    other->mResource = guid(70);
    timelineOf(event)->mTriggeredInstruments.add({ guid(90), 0, 5 });
    ASSERT_EQ(api.updateForInstrument(StructureChange_Attach, other, &mPlayback, lookup()), ZEVO_OK);
    EXPECT_EQ(instanceOf(70)->refCount(), 2);
    // The reference taken by the load of the nested event and the one added by instrument 90 both
    // go with the bank's unload, because updates record their samples in the same list as a full
    // load.
    ASSERT_EQ(api.unloadSampleDataFromBank(), ZEVO_OK);
    EXPECT_EQ(instanceOf(70)->refCount(), 0);
}

TEST_F(EventModelTest, FailedReleaseDropsEachEntryAsItsReferenceGoes)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    EventModel* event = makeEvent(1);
    addWaveform(event, 10, 0);
    addWaveform(event, 20, 0);
    addWaveform(event, 30, 0);
    EventModelAPIData& api = event->mAPIData;
    ASSERT_EQ(api.loadSampleDataFromBank(&mPlayback, lookup()), ZEVO_OK);
    ASSERT_EQ(api.mLoadedSamples.count(), 3);
    // The second instance refuses its release.
    instanceOf(20)->mRefCount = 0;
    // The list holds 10, 20 and 30. The release of 10 succeeds and its entry goes, 20 fails but
    // its entry goes too, and the unload stops there, leaving 30 as the one entry.
    EXPECT_EQ(api.unloadSampleDataFromBank(), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(instanceOf(10)->refCount(), 0);
    ASSERT_EQ(api.mLoadedSamples.count(), 1);
    EXPECT_EQ(api.mLoadedSamples[0], instanceOf(30));
    // Cleared so that the last check sees just what is logged while the event itself is released.
    capture.clear();
    // The event goes: only what is left is released, nothing twice.
    ASSERT_EQ(mModels->mEventFactory->release(event, nullptr), ZEVO_OK);
    EXPECT_EQ(instanceOf(30)->refCount(), 0);
    EXPECT_FALSE(capture.contains("mRefCount > 0"));
}

TEST_F(EventModelTest, UnroutedInputBus)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    EventModel* event = makeEvent(1);
    // An event without an input bus has nothing to route, so the answer is no.
    EXPECT_FALSE(event->hasUnroutedInputBus(lookup()));
    InputBusModel* input = nullptr;
    ASSERT_EQ(mModels->mInputBusFactory->create(guid(5), &input), ZEVO_OK);
    event->mInputBus = guid(5);
    EXPECT_TRUE(event->hasUnroutedInputBus(lookup()));
    // The output id alone decides: the bus counts as unrouted while it is null and as routed once
    // it is set.
    input->mOutput = guid(6);
    EXPECT_FALSE(event->hasUnroutedInputBus(lookup()));
    // An input bus that cannot be found is logged as an inconsistency and answered with no, so
    // false does not by itself prove that the bus is routed.
    event->mInputBus = guid(7);
    EXPECT_FALSE(event->hasUnroutedInputBus(lookup()));
    EXPECT_TRUE(capture.contains("busModel"));
}
