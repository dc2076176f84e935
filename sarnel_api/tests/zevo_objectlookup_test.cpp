// The lookup: concrete and base-type resolution in their fixed orders, one lock entry per base lookup, the
// warning of a miss, singletons, and an unbound lookup.
#include "runtime_test_support.h"

#include "zevo_manager_models.h"

#include <algorithm>
#include <functional>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

/// A second lookup over the same models that counts how often the repository lock is entered.
class CountingLookup : public ManagerObjectLookup
{
public:
    // Nothing in this class resets the count, so a test that wants the figure for a single call
    // sets it to zero first.
    int entries = 0;
    // Works by overriding the hook that the lookup calls to lock, and forwards to the base so the
    // lock is still entered. It counts calls, so a second entry nested inside the first would show
    // up as 2.
    void enterRepositoryLock() override
    {
        entries++;
        ManagerObjectLookup::enterRepositoryLock();
    }
};

// Creates one object of each kind under its own number. The id tables in the tests are written
// against these numbers, so renumbering a create call means updating the tables too.
class ObjectLookupTest : public RuntimeTest::ModelsFixture
{
protected:
    // The base SetUp comes first because every later line uses mModels. ASSERT stops at the first
    // failure and the test body is then skipped, so no test runs on a partly filled set of models.
    void SetUp() override
    {
        RuntimeTest::ModelsFixture::SetUp();
        ASSERT_EQ(counting.setManager(mModels), ZEVO_OK);
        ASSERT_EQ(mModels->mInputBusFactory->create(guid(1), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mGroupBusFactory->create(guid(2), true, nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mReturnBusFactory->create(guid(3), true, nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mMasterBusFactory->create(guid(4), true, nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mVCAFactory->create(guid(5), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mSendEffectFactory->create(guid(6), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mSideChainEffectFactory->create(guid(7), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mEventInstrumentFactory.create(guid(8), nullptr), ZEVO_OK);
        // The second id is that of the send effect created three calls earlier.
        ASSERT_EQ(mModels->mEffectInstrumentFactory.create(guid(9), guid(6), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mWaveformInstrumentFactory.create(guid(10), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mMultiInstrumentFactory.create(guid(11), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mSpawningInstrumentFactory.create(guid(12), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mProgrammerInstrumentFactory.create(guid(13), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mTimelineFactory->create(guid(14), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mParameterLayoutFactory->create(guid(15), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mLooseWaveformResourceFactory.create(guid(16), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mParameterFactory->create(guid(17), true, 0, nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mSnapshotFactory->create(guid(18), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mEventFactory->create(guid(19), NULL_GUID, nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mModulatorFactory->create(guid(20), 1, nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mCurveFactory->create(guid(21), NULL_GUID, nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mControllerFactory->create(guid(22), nullptr), ZEVO_OK);
        ASSERT_EQ(mModels->mMappingFactory->create(guid(23), nullptr), ZEVO_OK);
        // The same id as a group bus and as an instrument.
        ASSERT_EQ(mModels->mGroupBusFactory->create(guid(30), false, nullptr), ZEVO_OK);
        // Both creates must succeed, since the tests rely on one id living in two repositories at
        // once. The number 30 lies outside 1-23, so the base-type table is not affected by the
        // clash.
        ASSERT_EQ(mModels->mMultiInstrumentFactory.create(guid(30), nullptr), ZEVO_OK);
    }

    // Kept apart from the lookup() that the other tests use, and bound in SetUp to the same
    // models.
    CountingLookup counting;
};

} // namespace

// Checks both directions: a listed id must resolve and an unlisted one must not. A base type that
// starts accepting one more concrete type therefore fails here until its row is extended.
TEST_F(ObjectLookupTest, BaseTypesAcceptTheirConcreteTypesOnly)
{
    // Which numbered ids each base type resolves (ids 1-23 as created above).
    struct Case
    {
        const char* name;
        // Returning void* lets getters with different result types share one table. The pointer is
        // only tested against null here; the test of resolved parts compares addresses with their
        // types intact.
        std::function<void*(ObjectLookup*, const ZEVO_GUID&)> get;
        std::vector<uint32_t> found;
    };
    // An empty list is a real expectation: none of the 23 objects is a ParameterizedEffect. Gaps
    // count as well: PropertyOwner leaves out 14, 15, 16, 21, 22 and 23, so the timeline,
    // parameter layout, waveform resource, curve, controller and mapping must all miss.
    const Case cases[] = {
        { "PropertyOwner", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<PropertyOwner>(id); },
          { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 20 } },
        { "PlaylistInstrumentModel",
          [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<PlaylistInstrumentModel>(id); }, { 11, 12 } },
        { "WaveformResourceModel",
          [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<WaveformResourceModel>(id); }, { 16 } },
        { "InstrumentModel", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<InstrumentModel>(id); },
          { 8, 9, 10, 11, 12, 13 } },
        { "ControllerOwner", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<ControllerOwner>(id); },
          { 14, 15 } },
        { "ParameterizedEffect",
          [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<ParameterizedEffect>(id); }, {} },
        { "EffectModel", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<EffectModel>(id); }, { 6, 7 } },
        { "BusWithSends", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<BusWithSends>(id); }, { 3 } },
        { "Routable", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<Routable>(id); },
          { 1, 2, 3, 4, 8, 9, 10, 11, 12, 13 } },
        { "BusWithInputs", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<BusWithInputs>(id); },
          { 2, 4 } },
        { "BusModel", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<BusModel>(id); }, { 1, 2, 3, 4 } },
        { "MixerStrip", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<MixerStrip>(id); },
          { 1, 2, 3, 4, 5 } },
    };
    // Opened before the loops so that it gathers the warnings of all 12 x 23 = 276 lookups for the
    // checks at the end.
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    for (const Case& tc : cases) {
        for (uint32_t n = 1; n <= 23; n++) {
            bool expected = std::find(tc.found.begin(), tc.found.end(), n) != tc.found.end();
            EXPECT_EQ(tc.get(lookup(), guid(n)) != nullptr, expected) << tc.name << " id " << n;
        }
    }
    // Each miss wrote one warning naming the type and the id.
    EXPECT_TRUE(capture.contains(std::string("Lookup failed for EffectModel: ") + GuidText(guid(2)).c_str()));
    // Only id 3, the return bus, is a BusWithSends, so 23 lookups give 1 hit and 22 warnings. A
    // lookup that warned twice for a miss, or warned on a hit, would change the count.
    EXPECT_EQ(capture.count("Lookup failed for BusWithSends"), 22);
}

// The quiet form answers as the typed getter, hit or miss, and writes nothing: a caller that probes an id of
// another kind (an instrument among a bus's inputs) logs no failure.
TEST_F(ObjectLookupTest, FindAnswersAsGetWithoutTheWarning)
{
    struct Case
    {
        // Must match the type name printed in the warning, because the expected log text is built
        // from it below.
        const char* name;
        std::function<void*(ObjectLookup*, const ZEVO_GUID&)> get;
        std::function<void*(ObjectLookup*, const ZEVO_GUID&)> find;
    };
    // The rows mix base types, concrete types and a singleton, so the quiet form is compared on
    // each of these paths.
    const Case cases[] = {
        { "BusModel", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<BusModel>(id); },
          [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->find<BusModel>(id); } },
        { "TimelineModel", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<TimelineModel>(id); },
          [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->find<TimelineModel>(id); } },
        { "ModulatorModel", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<ModulatorModel>(id); },
          [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->find<ModulatorModel>(id); } },
        { "EffectModel", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<EffectModel>(id); },
          [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->find<EffectModel>(id); } },
        { "PlaybackSystem", [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->get<PlaybackSystem>(id); },
          [](ObjectLookup* l, const ZEVO_GUID& id) -> void* { return l->find<PlaybackSystem>(id); } },
    };
    for (const Case& tc : cases) {
        // Runs past 23 to take in ids that were never created (24 to 29 and 31) and the doubly
        // registered 30.
        for (uint32_t n = 1; n <= 31; n++) {
            // Twice each: the second answer may come from the cache.
            for (int pass = 0; pass < 2; pass++) {
                // Declared outside the inner block so the pointer outlives the first capture and
                // can be compared with the typed getter's answer.
                void* quiet = nullptr;
                {
                    // The inner block closes this capture before the getter runs; otherwise the
                    // getter's expected warning could be mistaken for one from the quiet form.
                    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
                    // The quiet form goes first, so on the first pass it cannot lean on an answer
                    // that this row's getter has just produced for the id.
                    quiet = tc.find(lookup(), guid(n));
                    EXPECT_FALSE(capture.contains("Lookup failed")) << tc.name << " id " << n;
                }
                ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
                void* loud = tc.get(lookup(), guid(n));
                // Compares the pointers themselves, so a hit must yield the same object and a miss
                // must be null on both sides.
                EXPECT_EQ(quiet, loud) << tc.name << " id " << n;
                // The warning must appear exactly when the result is null. For EffectModel, id 6
                // resolves and must stay silent, while id 14 is a timeline and must warn, on the
                // second pass as well as the first.
                EXPECT_EQ(capture.contains("Lookup failed for " + std::string(tc.name)), loud == nullptr)
                    << tc.name << " id " << n;
            }
        }
    }
}

TEST_F(ObjectLookupTest, ResolvedPartsAreThePartsOfTheFoundModel)
{
    MultiInstrumentModel* multi = mModels->mMultiInstrumentModelRepository.find(guid(11), true);
    // The cast yields the address of the Routable part, which can differ from the start of the
    // object when a class has several bases. A lookup that reinterpreted the raw pointer could
    // return non-null and still fail here.
    EXPECT_EQ(lookup()->get<Routable>(guid(11)), static_cast<Routable*>(multi));
    TimelineModel* timeline = mModels->mTimelineModelRepository.find(guid(14), true);
    EXPECT_EQ(lookup()->get<ControllerOwner>(guid(14)), static_cast<ControllerOwner*>(timeline));
    // First match wins: the id registered as a group bus and as an instrument resolves to the bus.
    GroupBusModel* bus = mModels->mGroupBusModelRepository.find(guid(30), true);
    // Together with the next check this shows that the search order belongs to each base type: id
    // 30 gives the bus as a Routable but the instrument as a PropertyOwner.
    EXPECT_EQ(lookup()->get<Routable>(guid(30)), static_cast<Routable*>(bus));
    EXPECT_EQ(lookup()->get<PropertyOwner>(guid(30)),
              static_cast<PropertyOwner*>(mModels->mMultiInstrumentModelRepository.find(guid(30), true)))
        << "instruments come first for property owners";
}

TEST_F(ObjectLookupTest, EachBaseLookupEntersTheLockOnce)
{
    struct Case
    {
        const char* name;
        // The last argument says whether the lookup should enter the repository lock itself.
        std::function<void*(ObjectLookup*, const ZEVO_GUID&, bool)> find;
        int entries;
    };
    const Case cases[] = {
        { "PropertyOwner", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupPropertyOwner(id, k); }, 1 },
        { "PlaylistInstrumentModel", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupPlaylistInstrumentModel(id, k); }, 1 },
        { "WaveformResourceModel", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupWaveformResourceModel(id, k); }, 1 },
        { "InstrumentModel", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupInstrumentModel(id, k); }, 1 },
        { "ControllerOwner", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupControllerOwner(id, k); }, 1 },
        { "ParameterizedEffect", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupParameterizedEffect(id, k); }, 1 },
        { "EffectModel", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupEffectModel(id, k); }, 1 },
        { "BusWithSends", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupBusWithSends(id, k); }, 1 },
        { "Routable", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupRoutable(id, k); }, 1 },
        { "BusWithInputs", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupBusWithInputs(id, k); }, 1 },
        { "BusModel", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupBusModel(id, k); }, 1 },
        { "MixerStrip", [](ObjectLookup* l, const ZEVO_GUID& id, bool k) -> void* { return l->lookupMixerStrip(id, k); }, 1 },
    };
    for (const Case& tc : cases) {
        for (bool lock : { true, false }) {
            // The count carries over between calls: without the reset, the 1 from the locking call
            // would still be there when the non-locking call expects 0.
            counting.entries = 0;
            // A miss walks every repository of the row.
            tc.find(&counting, guid(999), lock);
            // One entry has to cover the whole search, even for a type such as Routable that
            // accepts ten of the created kinds. With the flag off, the lookup must not touch the
            // lock at all.
            EXPECT_EQ(counting.entries, lock ? tc.entries : 0) << tc.name << " lock " << lock;
        }
    }
}

// The ids passed are a null one, one belonging to a return bus and one never created. None of them
// may affect the answer or cause a warning.
TEST_F(ObjectLookupTest, SingletonsAnswerWhateverTheId)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    EXPECT_EQ(lookup()->get<PlaybackSystem>(NULL_GUID), &mPlayback);
    EXPECT_EQ(lookup()->get<PlaybackSystem>(guid(3)), &mPlayback);
    EXPECT_EQ(lookup()->get<GroupBusFactory>(guid(77)), mModels->mGroupBusFactory);
    // This factory is held by value in the models, hence the address; the group bus and bank
    // factories are held as pointers and compared directly.
    EXPECT_EQ(lookup()->getEventInstrumentFactory(), &mModels->mEventInstrumentFactory);
    EXPECT_EQ(lookup()->getBankModelFactory(), mModels->mBankModelFactory);
    EXPECT_FALSE(capture.contains("Lookup failed"));
    EXPECT_NE(lookup()->repositoryLock(), nullptr);
}

// Uses TEST without the fixture because the lookup must have no manager bound.
TEST(ObjectLookupUnboundTest, EveryAnswerIsNullAndTheLockFails)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    ManagerObjectLookup unbound;
    // A concrete type, a factory and a base type are each asked for, and each must give null
    // without going through the absent manager.
    EXPECT_EQ(unbound.get<EventModel>(guid(1)), nullptr);
    EXPECT_EQ(unbound.getEventFactory(), nullptr);
    EXPECT_EQ(unbound.get<BusModel>(guid(1)), nullptr);
    CommandQueueLock guard;
    EXPECT_EQ(unbound.acquireCommandLock(&guard), ZEVO_ERR_INTERNAL);
    // The failed assertion is logged and execution goes on, so callers learn of the failure from
    // the returned code.
    EXPECT_TRUE(capture.contains("assertion: 'm_manager' failed"));
    // Null is refused as a manager and reported with the same error code.
    EXPECT_EQ(unbound.setManager(nullptr), ZEVO_ERR_INTERNAL);
}

TEST_F(ObjectLookupTest, CommandLockGuardMustBeEmpty)
{
    CommandQueueLock guard;
    EXPECT_EQ(lookup()->acquireCommandLock(&guard), ZEVO_OK);
    // ZEVO_OK alone does not mean that a lock is held; the guard's mManager tells whether there is
    // anything to release.
    EXPECT_EQ(guard.mManager, nullptr) << "no command system yet: nothing is held";
    // Any non-null address will do to make the guard look occupied.
    int marker = 0;
    guard.mManager = &marker;
    EXPECT_EQ(lookup()->acquireCommandLock(&guard), ZEVO_ERR_INTERNAL);
    // A refused call must leave the guard as it was, since overwriting it would lose track of what
    // it already holds.
    EXPECT_EQ(guard.mManager, &marker);
    guard.mManager = nullptr; // the marker is no command system: there is no lock to leave
}
