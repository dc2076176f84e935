// Factories: creation, holder counts, sharing between banks, the final release and its notifications, the
// cascading release of an event, the global master bus, and wiring to the shared lists.
#include "runtime_test_support.h"

#include <algorithm>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

// Puts one recorder on the list shared by all factories, so a test can compare the exact sequence
// of announcements across model types. Tests about a single factory add an observer of their own.
class FactoryTest : public RuntimeTest::ModelsFixture
{
protected:
    void SetUp() override
    {
        // The base class provides mModels, so it has to be set up before the recorder can be
        // registered there.
        RuntimeTest::ModelsFixture::SetUp();
        ASSERT_EQ(ObserverLists::registerObserver(mModels->list(SharedList_Factory), &shared), ZEVO_OK);
    }
    void TearDown() override
    {
        // Has to come before the base teardown, because the call reaches the shared list through
        // mModels.
        ObserverLists::unregisterObserver(mModels->list(SharedList_Factory), &shared);
        RuntimeTest::ModelsFixture::TearDown();
    }
    RuntimeTest::RecordingFactoryObserver shared;
};

} // namespace

TEST_F(FactoryTest, CreateRegistersCountsAndAnnouncesToOwnThenSharedObservers)
{
    RuntimeTest::RecordingFactoryObserver own;
    std::vector<std::string> order;
    // This list belongs to the one factory, whereas the fixture's recorder hears all of them. The
    // same create must reach both, once each.
    mModels->mVCAFactory->mObservers.registerObserver(&own);
    VCAModel* vca = nullptr;
    ASSERT_EQ(mModels->mVCAFactory->create(guid(1), &vca), ZEVO_OK);
    ASSERT_NE(vca, nullptr);
    // The caller of create is the first holder, so it owes one release.
    EXPECT_EQ(vca->getRefCount(), 1);
    EXPECT_EQ(lookup()->get<VCAModel>(guid(1)), vca);
    EXPECT_EQ(own.calls, (std::vector<std::string> { "create VCA" }));
    EXPECT_EQ(shared.calls, (std::vector<std::string> { "create VCA" }));

    // A null out pointer registers and announces all the same.
    ASSERT_EQ(mModels->mVCAFactory->create(guid(2), nullptr), ZEVO_OK);
    EXPECT_NE(lookup()->get<VCAModel>(guid(2)), nullptr);

    bool destroyed = false;
    ASSERT_EQ(mModels->mVCAFactory->release(vca, &destroyed), ZEVO_OK);
    EXPECT_TRUE(destroyed);
    // The pointer is dangling after the final release, so the check goes by id.
    EXPECT_EQ(mModels->mVCAModelRepository.find(guid(1), true), nullptr);
    EXPECT_EQ(own.calls.back(), "destroy VCA");
    EXPECT_EQ(shared.calls.back(), "destroy VCA");
    // The recorder is a local object and must leave the factory's list before it goes out of
    // scope.
    mModels->mVCAFactory->mObservers.unregisterObserver(&own);
}

TEST_F(FactoryTest, CreateRefusesNullAndTakenIds)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    // The pool level is taken before the call so that the refusal of a null id can be shown to
    // leave nothing allocated.
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    EXPECT_EQ(mModels->mEventFactory->create(NULL_GUID, NULL_GUID, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("id.isValid()"));
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);

    EventModel* first = nullptr;
    ASSERT_EQ(mModels->mEventFactory->create(guid(1), NULL_GUID, &first), ZEVO_OK);
    EventModel* second = nullptr;
    // Unlike addModel, create does not turn a taken id into another holder. It fails, leaves the
    // out pointer as it was, and the first model keeps its count of one.
    EXPECT_EQ(mModels->mEventFactory->create(guid(1), NULL_GUID, &second), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(lookup()->get<EventModel>(guid(1)), first);
    EXPECT_EQ(first->getRefCount(), 1);
}

TEST_F(FactoryTest, SharedModelLivesUntilItsLastHolderLetsGo)
{
    TimelineModel* created = nullptr;
    ASSERT_EQ(mModels->mTimelineFactory->create(guid(5), &created), ZEVO_OK);
    // A bank brings its own copy of the same timeline.
    TimelineModel* copy = allocModel<TimelineModel>(ZEVO_SRC, __LINE__, guid(5));
    ModelBase* registered = nullptr;
    // The id is known, so the holder goes to the registered model and the copy remains with the
    // caller, who has to destroy it. The count rises from 1 for the creator to 2 with the bank.
    ASSERT_EQ(mModels->mTimelineFactory->addModel(copy, &registered), ZEVO_OK);
    EXPECT_EQ(registered, created);
    destroyModel(copy);
    EXPECT_EQ(created->getRefCount(), 2);
    EXPECT_EQ(shared.calls, (std::vector<std::string> { "create Timeline" })) << "loaded models are not announced";

    // Starts as true so that the false expected below can only come from the call.
    bool destroyed = true;
    ASSERT_EQ(mModels->mTimelineFactory->release(created, &destroyed), ZEVO_OK);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(lookup()->get<TimelineModel>(guid(5)), created);
    // The second release takes the count from 1 to 0. Only this one destroys the model and
    // announces it, which is why a single destroy entry is expected for two releases.
    ASSERT_EQ(mModels->mTimelineFactory->release(created, &destroyed), ZEVO_OK);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(mModels->mTimelineModelRepository.find(guid(5), true), nullptr);
    EXPECT_EQ(std::count(shared.calls.begin(), shared.calls.end(), "destroy Timeline"), 1);
}

TEST_F(FactoryTest, UnregisteredModelIsDestroyedAtOnceWithoutNotification)
{
    // This model was never passed to addModel, as when a load is given up midway. Release frees it
    // directly, and since no observer was told of its arrival, none hears of its end.
    TimelineModel* loaded = allocModel<TimelineModel>(ZEVO_SRC, __LINE__, guid(6));
    bool destroyed = false;
    ASSERT_EQ(mModels->mTimelineFactory->release(loaded, &destroyed), ZEVO_OK);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(shared.calls.empty());
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    EXPECT_EQ(mModels->mTimelineFactory->release(nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    // An id that isn't registered leaves nothing to do and counts as success, while a null id is
    // an error, as is a null model.
    EXPECT_EQ(mModels->mTimelineFactory->releaseById(guid(77)), ZEVO_OK);
    EXPECT_EQ(mModels->mTimelineFactory->releaseById(NULL_GUID), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("assertion: 'obj' failed"));
}

// The observers write into one common list, so the order between two different observer types can
// be compared.
TEST_F(FactoryTest, FinalReleaseTellsPropertyObserversThenFactoryObserversBeforeLeaving)
{
    EventModel* event = nullptr;
    ASSERT_EQ(mModels->mEventFactory->create(guid(1), NULL_GUID, &event), ZEVO_OK);
    std::vector<std::string> order;
    struct Prop : PropertyOwnerObserver
    {
        std::vector<std::string>* order;
        // Returning ZEVO_OK lets the release go on; an error here would stop it and keep the
        // model.
        ZEVO_RESULT onDestroy(PropertyOwner*) override
        {
            order->push_back("property owner");
            return ZEVO_OK;
        }
    } prop;
    prop.order = &order;
    struct Evt : EventModelObserver
    {
        std::vector<std::string>* order;
        ObjectLookup* lookup;
        // Looks the event up from inside the notification. The id and the repository entry are
        // both still usable at this point, and observers may depend on that.
        ZEVO_RESULT onDestroy(EventModel* e) override
        {
            // Still registered while its observers hear of it.
            order->push_back(lookup->get<EventModel>(e->id()) ? "event (registered)" : "event (gone)");
            return ZEVO_OK;
        }
    } evt;
    evt.order = &order;
    evt.lookup = lookup();
    event->mPropertyOwnerObservers.registerObserver(&prop);
    event->mEventObservers.registerObserver(&evt);
    ASSERT_EQ(mModels->mEventFactory->release(event, nullptr), ZEVO_OK);
    EXPECT_EQ(order, (std::vector<std::string> { "property owner", "event (registered)" }));
    EXPECT_EQ(shared.calls.back(), "destroy Event");
    // The release unlinks observers that are still registered on the event. Without that, their
    // nodes would point into freed memory once the event is gone.
    EXPECT_FALSE(prop.observerNode()->isLinked());
    EXPECT_FALSE(evt.observerNode()->isLinked());
}

TEST_F(FactoryTest, FailingDestroyNotificationKeepsTheModelWithItsCountLowered)
{
    SnapshotModel* snapshot = nullptr;
    ASSERT_EQ(mModels->mSnapshotFactory->create(guid(2), &snapshot), ZEVO_OK);
    RuntimeTest::RecordingPropertyObserver refusing;
    // Makes the recorder answer its notifications with this error, which release then hands to its
    // caller.
    refusing.failWith = ZEVO_ERR_INVALID_PARAM;
    snapshot->mPropertyOwnerObservers.registerObserver(&refusing);
    bool destroyed = true;
    EXPECT_EQ(mModels->mSnapshotFactory->release(snapshot, &destroyed), ZEVO_ERR_INVALID_PARAM);
    // The count is lowered before the observers are told and is not restored on failure. The
    // result is a model with no holders that is still registered and can be found, so a count of
    // zero does not prove that a model is gone.
    EXPECT_EQ(snapshot->getRefCount(), 0);
    EXPECT_EQ(lookup()->get<SnapshotModel>(guid(2)), snapshot);
    // The snapshot outlives this function, whereas the observer is a local object, so it has to be
    // taken off the list here.
    snapshot->mPropertyOwnerObservers.unregisterObserver(&refusing);
}

TEST_F(FactoryTest, FailingCreateAnnouncementLeavesTheModelRegisteredAndNotHandedOut)
{
    shared.failWith = ZEVO_ERR_MEMORY;
    ModulatorModel* modulator = nullptr;
    // The model is registered before it is announced, and an observer's error does not undo that.
    // The caller gets the error and no pointer, but the model stays in the repository with a count
    // of one and must be looked up by id to be released.
    EXPECT_EQ(mModels->mModulatorFactory->create(guid(3), 0, &modulator), ZEVO_ERR_MEMORY);
    EXPECT_EQ(modulator, nullptr);
    ModulatorModel* registered = lookup()->get<ModulatorModel>(guid(3));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->getRefCount(), 1);
    shared.failWith = ZEVO_OK;
}

TEST_F(FactoryTest, ModulatorClassFollowsTheMode)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    // The mode given to the factory picks the class to construct, and the new model has to report
    // the same mode back.
    for (uint32_t mode = 0; mode < 3; mode++) {
        ModulatorModel* m = nullptr;
        ASSERT_EQ(mModels->mModulatorFactory->create(guid(10 + mode), mode, &m), ZEVO_OK);
        EXPECT_EQ((uint32_t)m->mode(), mode);
    }
    // Mode 3 has no class, so no model is constructed. The factory treats this like a failed
    // allocation, hence the memory error, and nothing is registered under the id.
    EXPECT_EQ(mModels->mModulatorFactory->create(guid(13), 3, nullptr), ZEVO_ERR_MEMORY);
    EXPECT_TRUE(capture.contains("assertion: 'model' failed"));
    EXPECT_EQ(lookup()->get<ModulatorModel>(guid(13)), nullptr);
}

TEST_F(FactoryTest, OneGlobalMasterBusAtATime)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    MasterBusModel* global = nullptr;
    // A global master bus is also stored in mGlobalMasterBus and counted by its factory. Both must
    // change together, because the count decides whether another global bus is accepted.
    ASSERT_EQ(mModels->mMasterBusFactory->create(guid(1), true, &global), ZEVO_OK);
    EXPECT_EQ(mModels->mGlobalMasterBus, global);
    EXPECT_EQ(mModels->mMasterBusFactory->globalCount(), 1);
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    EXPECT_EQ(mModels->mMasterBusFactory->create(guid(2), true, nullptr), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << "refused before allocating";
    EXPECT_TRUE(capture.contains("mGlobalCount == 0"));

    // Event master tracks are not global and leave the global bus alone.
    MasterBusModel* track = nullptr;
    // Creating and releasing a track must not touch the global pointer. If the release cleared it
    // for any master bus, the live global bus would be lost to its users.
    ASSERT_EQ(mModels->mMasterBusFactory->create(guid(3), false, &track), ZEVO_OK);
    ASSERT_EQ(mModels->mMasterBusFactory->release(track, nullptr), ZEVO_OK);
    EXPECT_EQ(mModels->mGlobalMasterBus, global);

    // A bank bringing a second global master bus is refused by the hook.
    MasterBusModel* loaded = allocModel<MasterBusModel>(ZEVO_SRC, __LINE__, guid(4), true);
    // The id is new, so the refusal comes from the global flag and not from a duplicate.
    EXPECT_EQ(mModels->mMasterBusFactory->addModel(loaded, nullptr), ZEVO_ERR_INTERNAL);

    // The final release clears the pointer and brings the count back to 0. Only then can the next
    // global bus be created, as the last step shows.
    ASSERT_EQ(mModels->mMasterBusFactory->release(global, nullptr), ZEVO_OK);
    EXPECT_EQ(mModels->mGlobalMasterBus, nullptr);
    EXPECT_EQ(mModels->mMasterBusFactory->globalCount(), 0);
    ASSERT_EQ(mModels->mMasterBusFactory->create(guid(5), true, &global), ZEVO_OK);
    EXPECT_EQ(mModels->mGlobalMasterBus, global);
}

TEST_F(FactoryTest, CascadingReleaseCountsTimelineAndMasterTrackInStep)
{
    EventModel* event = nullptr;
    TimelineModel* timeline = nullptr;
    MasterBusModel* track = nullptr;
    ASSERT_EQ(mModels->mEventFactory->create(guid(1), NULL_GUID, &event), ZEVO_OK);
    ASSERT_EQ(mModels->mTimelineFactory->create(guid(2), &timeline), ZEVO_OK);
    ASSERT_EQ(mModels->mMasterBusFactory->create(guid(3), false, &track), ZEVO_OK);
    // The event names its timeline and master track by id and not by pointer, so the cascade has
    // to find them in their repositories.
    event->mTimeline = guid(2);
    event->mMasterTrack = guid(3);
    // A bank holds all three as well.
    event->mRefCount++;
    // Raising the counts directly stands for a second holder without loading a bank. Each of the
    // three goes from 1 to 2.
    timeline->mRefCount++;
    track->mRefCount++;

    bool destroyed = true;
    // One call lowers all three counts from 2 to 1. If the timeline or track were released only
    // with the event's last holder, their counts would stay at 2 here and they would outlive the
    // event.
    ASSERT_EQ(mModels->mEventFactory->releaseCascading(event, &destroyed), ZEVO_OK);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(event->getRefCount(), 1);
    EXPECT_EQ(timeline->getRefCount(), 1);
    EXPECT_EQ(track->getRefCount(), 1);
    ASSERT_EQ(mModels->mEventFactory->releaseCascading(event, &destroyed), ZEVO_OK);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(lookup()->get<TimelineModel>(guid(2)), nullptr);
    EXPECT_EQ(lookup()->get<MasterBusModel>(guid(3)), nullptr);
    // The event is announced as destroyed before the parts it refers to, so its observers hear of
    // it while the timeline and track still exist.
    EXPECT_EQ(shared.calls, (std::vector<std::string> { "create Event", "create Timeline", "create MasterBus",
                                                          "destroy Event", "destroy Timeline", "destroy MasterBus" }));
}

TEST_F(FactoryTest, NewModelsForwardEachPartToItsSharedList)
{
    GroupBusModel* bus = nullptr;
    ASSERT_EQ(mModels->mGroupBusFactory->create(guid(1), true, &bus), ZEVO_OK);
    // A group bus has several observer lists, one for each part of its type. Each must forward to
    // the shared list of that same part, or observers of one interface would miss its changes.
    EXPECT_EQ(bus->mPropertyOwnerObservers.forward(), &mModels->list(SharedList_PropertyOwner));
    EXPECT_EQ(bus->mMixerStripObservers.forward(), &mModels->list(SharedList_MixerStrip));
    EXPECT_EQ(bus->mBusObservers.forward(), &mModels->list(SharedList_BusModel));
    EXPECT_EQ(bus->mRoutableObservers.forward(), &mModels->list(SharedList_Routable));

    SpawningInstrumentModel* spawning = nullptr;
    ASSERT_EQ(mModels->mSpawningInstrumentFactory.create(guid(2), &spawning), ZEVO_OK);
    // A spawning instrument shows the layered case: instrument, playlist and spawning parts each
    // have a list of their own beside the routable one.
    EXPECT_EQ(spawning->mInstrumentObservers.forward(), &mModels->list(SharedList_InstrumentModel));
    EXPECT_EQ(spawning->mPlaylistObservers.forward(), &mModels->list(SharedList_PlaylistInstrumentModel));
    EXPECT_EQ(spawning->mSpawningObservers.forward(), &mModels->list(SharedList_SpawningInstrumentModel));
    EXPECT_EQ(spawning->mRoutableObservers.forward(), &mModels->list(SharedList_Routable));

    ModulatorModel* modulator = nullptr;
    ASSERT_EQ(mModels->mModulatorFactory->create(guid(3), 2, &modulator), ZEVO_OK);
    EXPECT_EQ(modulator->mModulatorObservers.forward(), &mModels->list(SharedList_ModulatorModel));
    // Modulators have a property owner list that forwards nowhere, so an observer on the shared
    // property owner list does not hear of them. Only the modulator list is wired.
    EXPECT_EQ(modulator->mPropertyOwnerObservers.forward(), nullptr);

    // An observer on the shared list hears about every mixer strip.
    struct Strip : MixerStripObserver
    {
        int calls = 0;
        ZEVO_RESULT onSetVolume(MixerStrip*, float) override
        {
            calls++;
            return ZEVO_OK;
        }
    } strip;
    ObserverLists::registerObserver(mModels->list(SharedList_MixerStrip), &strip);
    // The functor binds the method and its arguments, and notify calls it for each observer. The
    // bus has no observer of its own in this test, so the single call must have come through the
    // forwarding.
    bus->mMixerStripObservers.notify(Functor::call(&MixerStripObserver::onSetVolume)(bus, 1.0f));
    EXPECT_EQ(strip.calls, 1);
    ObserverLists::unregisterObserver(mModels->list(SharedList_MixerStrip), &strip);
}

TEST_F(FactoryTest, BankWaveformCopiesFromFurtherBanksAddTheirSources)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    RuntimeBankModel* bankA = nullptr;
    RuntimeBankModel* bankB = nullptr;
    ASSERT_EQ(mModels->mBankModelFactory->create(&bankA), ZEVO_OK);
    ASSERT_EQ(mModels->mBankModelFactory->create(&bankB), ZEVO_OK);
    // Makes the copy that loading a bank would bring: the same id each time, but a source naming
    // its own bank and subsound.
    auto copyFrom = [](RuntimeBankModel* bank, uint32_t subsound) {
        BankWaveformResourceModel* r = allocModel<BankWaveformResourceModel>(ZEVO_SRC, __LINE__);
        r->mID = guid(9);
        r->mSource = { bank, 0, subsound };
        return r;
    };
    BankWaveformResourceModel* first = copyFrom(bankA, 1);
    // The first copy becomes the registered model. Its source stays in mSource, and mSourceList
    // receives only the sources of further banks.
    ASSERT_EQ(mModels->mBankWaveformResourceFactory.addModel(first, nullptr), ZEVO_OK);
    BankWaveformResourceModel* second = copyFrom(bankB, 2);
    ModelBase* registered = nullptr;
    ASSERT_EQ(mModels->mBankWaveformResourceFactory.addModel(second, &registered), ZEVO_OK);
    EXPECT_EQ(registered, first);
    // The copy from bank B was not registered, but its source was moved over, so the list has one
    // entry while bank A remains the source in use.
    ASSERT_EQ(first->mSourceList.count(), 1);
    EXPECT_EQ(first->mSourceList[0].mBank, bankB);
    BankWaveformResourceModel* again = copyFrom(bankB, 3);
    // Bank B is listed already. The different subsound, 3 instead of 2, makes no difference,
    // because sources are compared by bank alone.
    EXPECT_EQ(mModels->mBankWaveformResourceFactory.addModel(again, &registered), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("model->mSource.mBank != mSourceList[i].mBank"));
    // Neither copy was registered, so both still belong to the test.
    destroyModel(second);
    destroyModel(again);

    // The bank in use unloads: the next source takes over.
    EXPECT_EQ(first->source()->mBank, bankA);
    // Removing the bank in use promotes the entry from the list. This has to happen before bank A
    // is released, or the waveform would still refer to a destroyed bank.
    EXPECT_EQ(first->removeBank(bankA), ZEVO_OK);
    EXPECT_EQ(first->source()->mBank, bankB);
    ASSERT_EQ(mModels->mBankModelFactory->release(bankA), ZEVO_OK);
    ASSERT_EQ(mModels->mBankModelFactory->release(bankB), ZEVO_OK);
}

TEST_F(FactoryTest, BanksAndToolBanks)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    RuntimeBankModel* bank = nullptr;
    EXPECT_EQ(mModels->mBankModelFactory->create(nullptr), ZEVO_ERR_INVALID_PARAM);
    // Creating a bank only constructs it and sets its manager. It can't be found until it has an
    // id and has been passed to add, which also gives it the count of 1.
    ASSERT_EQ(mModels->mBankModelFactory->create(&bank), ZEVO_OK);
    EXPECT_EQ(bank->mManager, mModels);
    EXPECT_EQ(lookup()->get<RuntimeBankModel>(guid(1)), nullptr);
    bank->mID = guid(1);
    ASSERT_EQ(mModels->mBankModelFactory->add(bank), ZEVO_OK);
    EXPECT_EQ(bank->getRefCount(), 1);
    EXPECT_EQ(lookup()->get<RuntimeBankModel>(guid(1)), bank);
    ASSERT_EQ(mModels->mBankModelFactory->release(bank), ZEVO_OK);
    EXPECT_EQ(lookup()->get<RuntimeBankModel>(guid(1)), nullptr);

    ToolBankModel* tool = nullptr;
    ASSERT_EQ(mModels->mToolBankFactory->create(guid(2), &tool), ZEVO_OK);
    // A tool bank starts without a counted holder, yet one release destroys it. Its count must not
    // be read as the number of its users.
    EXPECT_EQ(tool->getRefCount(), 0);
    ASSERT_EQ(tool->addString(guid(3), "event:/a"), ZEVO_OK);
    // Adding a string only sets the flag, so code that relies on the string data has to take the
    // flag into account.
    EXPECT_TRUE(tool->mStringsDirty);
    EXPECT_EQ(mModels->mToolBankFactory->create(guid(2), nullptr), ZEVO_ERR_INTERNAL);
    ASSERT_EQ(mModels->mToolBankFactory->release(tool), ZEVO_OK);
    // The runtime bank was created and released in the same test and left no entry, so only the
    // tool bank is announced to the factory observers.
    EXPECT_EQ(shared.calls, (std::vector<std::string> { "create ToolBank", "destroy ToolBank" }));
}

TEST_F(FactoryTest, LooseResourceFinalReleaseDetachesItsInstance)
{
    LooseWaveformResourceModel* resource = nullptr;
    ASSERT_EQ(mModels->mLooseWaveformResourceFactory.create(guid(4), &resource), ZEVO_OK);
    resource->mLoadingMode = 0;
    WaveformResourceInstance* instance = nullptr;
    // The playback system finds the resource by id and links the two both ways: the resource knows
    // its instance and the instance points back.
    ASSERT_EQ(mPlayback.getWaveformResourceInstance(lookup(), guid(4), &instance), ZEVO_OK);
    EXPECT_EQ(resource->instance(), instance);
    ASSERT_EQ(mModels->mLooseWaveformResourceFactory.release(resource, nullptr), ZEVO_OK);
    // The instance outlives the resource, so its back pointer has to be cleared on the final
    // release. Otherwise playback would follow it into freed memory.
    EXPECT_EQ(instance->mResource, nullptr);
}

TEST(FactoryTeardownTest, TeardownTellsNoSharedObserver)
{
    PlaybackSystem playback;
    // Works without the fixture because the manager has to be deleted in the middle of the test,
    // with the observer still registered.
    ManagerModels* models = new ManagerModels();
    ASSERT_EQ(models->init(nullptr, &playback), ZEVO_OK);
    RuntimeTest::RecordingPropertyObserver shared;
    ASSERT_EQ(ObserverLists::registerObserver(models->list(SharedList_PropertyOwner), &shared), ZEVO_OK);
    // An effect's parameters remove their generic properties, with notifications, when it is destroyed.
    BuiltInEffectModel* effect = allocModel<BuiltInEffectModel>(ZEVO_SRC, __LINE__, guid(1), 20u);
    ASSERT_EQ(models->mBuiltInEffectFactory->addModel(effect, nullptr), ZEVO_OK);
    // The parameter slot has to exist before a parameter can be created at index 0.
    ASSERT_EQ(effect->mParameters.resize(1), ZEVO_OK);
    ASSERT_EQ(effect->createFloatParameter(0, nullptr), ZEVO_OK);
    ModelProperty* property = nullptr;
    ASSERT_EQ(effect->getOrCreateProperty(1000, &property), ZEVO_OK);
    // Proves that the effect really forwards to the shared list. Without this, the silence
    // expected after the teardown could just mean that the observer was never connected.
    ASSERT_EQ(shared.calls, (std::vector<std::string> { "addGeneric 1000" }));
    // Drops the entry from the setup so that anything recorded later must come from the teardown.
    shared.calls.clear();
    delete models;
    EXPECT_TRUE(shared.calls.empty());
    // The manager unlinked the observer itself, although nobody unregistered it. An observer may
    // therefore outlive the manager without keeping a node in a destroyed list.
    EXPECT_FALSE(shared.observerNode()->isLinked());
}
