// A pool that fails at each allocation of a creation or a bank registration in turn: the operation fails
// with 38, nothing is registered, and the pool holds what it held before.
#include "runtime_test_support.h"

#include <functional>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

// One kind of model to test: how to create it under a given id, and how to look that id up
// afterwards. The loop in failEachAllocation needs nothing else, so a new kind is covered by
// adding a row to the table.
struct CreateCase
{
    const char* name;
    std::function<ZEVO_RESULT(ManagerModels*, const ZEVO_GUID&)> create;
    std::function<ModelBase*(ManagerModels*, const ZEVO_GUID&)> find;
};

// The creations pass null for the returned model. Whether one was registered is judged through the
// repository instead.
const CreateCase kCreates[] = {
    { "event", [](ManagerModels* m, const ZEVO_GUID& id) { return m->mEventFactory->create(id, guid(7), nullptr); },
      [](ManagerModels* m, const ZEVO_GUID& id) -> ModelBase* { return m->mEventModelRepository.find(id, true); } },
    { "group bus", [](ManagerModels* m, const ZEVO_GUID& id) { return m->mGroupBusFactory->create(id, true, nullptr); },
      [](ManagerModels* m, const ZEVO_GUID& id) -> ModelBase* { return m->mGroupBusModelRepository.find(id, true); } },
    { "master bus", [](ManagerModels* m, const ZEVO_GUID& id) { return m->mMasterBusFactory->create(id, true, nullptr); },
      [](ManagerModels* m, const ZEVO_GUID& id) -> ModelBase* { return m->mMasterBusModelRepository.find(id, true); } },
    { "modulator", [](ManagerModels* m, const ZEVO_GUID& id) { return m->mModulatorFactory->create(id, 2, nullptr); },
      [](ManagerModels* m, const ZEVO_GUID& id) -> ModelBase* { return m->mModulatorModelRepository.find(id, true); } },
    { "curve", [](ManagerModels* m, const ZEVO_GUID& id) { return m->mCurveFactory->create(id, guid(3), nullptr); },
      [](ManagerModels* m, const ZEVO_GUID& id) -> ModelBase* { return m->mCurveModelRepository.find(id, true); } },
    { "spawning instrument",
      [](ManagerModels* m, const ZEVO_GUID& id) { return m->mSpawningInstrumentFactory.create(id, nullptr); },
      [](ManagerModels* m, const ZEVO_GUID& id) -> ModelBase* { return m->mSpawningInstrumentModelRepository.find(id, true); } },
    { "tool bank",
      [](ManagerModels* m, const ZEVO_GUID& id) { return m->mToolBankFactory->create(id, nullptr); },
      [](ManagerModels* m, const ZEVO_GUID& id) -> ModelBase* { return m->mToolBankModelRepository.find(id, true); } },
};

/// Runs `operation` failing its first, second, ... allocation until it succeeds; `prefill` models are created
/// first so that the repository must grow (64 fills the first bucket table).
void failEachAllocation(const CreateCase& tc, int prefill)
{
    // Declared first and so destroyed last, which keeps the spy in place until the models have
    // freed their memory.
    RuntimeTest::PoolSpy spy;
    PlaybackSystem playback;
    ManagerModels models;
    ASSERT_EQ(models.init(nullptr, &playback), ZEVO_OK);
    // The ids start at 100, so with 64 models they run to 163 and stay clear of id 1, the one
    // under test.
    for (int i = 0; i < prefill; i++)
        ASSERT_EQ(tc.create(&models, guid(100 + (uint32_t)i)), ZEVO_OK);
    ZevoTest::LogCapture quiet(0);
    // Each pass fails one allocation later than the pass before. A creation that allocates three
    // times fails for n = 1, 2 and 3 and succeeds at 4, where the armed failure is never reached.
    // The limit of 20 turns a creation that keeps failing into a test failure instead of an
    // endless loop.
    for (int n = 1; n < 20; n++) {
        const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
        spy.failAt(n);
        ZEVO_RESULT result = tc.create(&models, guid(1));
        bool failed = spy.failed();
        // Disarmed before the checks, so that the failure cannot strike an allocation outside the
        // creation being tested.
        spy.failAt(0);
        if (!failed) {
            ASSERT_EQ(result, ZEVO_OK) << tc.name;
            EXPECT_NE(tc.find(&models, guid(1)), nullptr) << tc.name;
            // Success at n = 1 would mean that no allocation was seen and nothing had been tested.
            EXPECT_GT(n, 1) << tc.name << ": a creation allocates at least once";
            return;
        }
        EXPECT_EQ(result, ZEVO_ERR_MEMORY) << tc.name << " failing allocation " << n;
        EXPECT_EQ(tc.find(&models, guid(1)), nullptr) << tc.name << " failing allocation " << n;
        // Compared with the amount taken at the start of the same pass, so a leak is pinned to the
        // allocation that failed. The next pass reuses id 1 and needs it to be free again.
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << tc.name << " failing allocation " << n;
    }
    FAIL() << tc.name << " never succeeded";
}

} // namespace

TEST(FactoryAllocFailureTest, EveryAllocationOfCreateIntoAnEmptyRepository)
{
    for (const CreateCase& tc : kCreates)
        failEachAllocation(tc, 0);
}

TEST(FactoryAllocFailureTest, EveryAllocationOfCreateThatGrowsTheRepository)
{
    for (const CreateCase& tc : kCreates) {
        if (std::string(tc.name) == "master bus")
            continue; // a second global master bus is refused before allocating
        failEachAllocation(tc, 64);
    }
}

TEST(FactoryAllocFailureTest, EveryAllocationOfABankRegistration)
{
    RuntimeTest::PoolSpy spy;
    PlaybackSystem playback;
    ManagerModels models;
    ASSERT_EQ(models.init(nullptr, &playback), ZEVO_OK);
    ZevoTest::LogCapture quiet(0);
    // The second round adds 64 events to the same models, so the registration then meets a filled
    // repository.
    for (int prefill : { 0, 64 }) {
        for (int i = 0; i < prefill; i++) {
            EventModel* e = allocModel<EventModel>(ZEVO_SRC, __LINE__, guid(500 + (uint32_t)i), NULL_GUID);
            ASSERT_EQ(models.mEventFactory->addModel(e, nullptr), ZEVO_OK);
        }
        // Allocated before the spy is armed, so the passes fail allocations of the registration
        // and not of the model itself.
        EventModel* loaded = allocModel<EventModel>(ZEVO_SRC, __LINE__, guid(2), NULL_GUID);
        // The same model is offered again on each pass, so a failed registration must neither free
        // it nor change it. The limit is the assertion on the next line.
        for (int n = 1;; n++) {
            ASSERT_LT(n, 10);
            const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
            spy.failAt(n);
            ModelBase* registered = nullptr;
            ZEVO_RESULT result = models.mEventFactory->addModel(loaded, &registered);
            bool failed = spy.failed();
            spy.failAt(0);
            if (!failed) {
                ASSERT_EQ(result, ZEVO_OK);
                EXPECT_EQ(loaded->getRefCount(), 1);
                break;
            }
            EXPECT_EQ(result, ZEVO_ERR_MEMORY);
            // The repository's reference is what raises the count to 1, so after a failure it must
            // still be 0.
            EXPECT_EQ(loaded->getRefCount(), 0);
            EXPECT_EQ(models.mEventModelRepository.find(guid(2), true), nullptr);
            EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
        }
        // Releasing the model takes it out of the repository, so the next round can register a new
        // one under id 2.
        ASSERT_EQ(models.mEventFactory->release(loaded, nullptr), ZEVO_OK);
    }
}
