// The playback core's building blocks: the instance repository with its transactions, the seeded random
// generator, and global bus instances shared by reference count and kept until their output is idle.
#include "playback_test_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_instance_repository.h"
#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_objectlookup.h"
#include "zevo_busmodel.h"
#include "zevo_waveform_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

struct Item
{
    int tag;
};

struct RepositoryCase
{
    const char* name;
    std::function<void(InstanceRepository<Item>&, Item*)> steps;
    /// Expected lookups after the steps: (id number, index) → tag, -1 for absent.
    std::vector<std::vector<int>> expect;
    int count;
};

class Repository : public ::testing::TestWithParam<RepositoryCase>
{
};

TEST_P(Repository, KeepsInstancesByIdAndIndex)
{
    const RepositoryCase& c = GetParam();
    Item items[4] = { { 0 }, { 1 }, { 2 }, { 3 } };
    InstanceRepository<Item> repository;
    ZevoTest::LogCapture quiet(0);
    c.steps(repository, items);
    for (const std::vector<int>& e : c.expect) {
        SCOPED_TRACE(std::to_string(e[0]) + "/" + std::to_string(e[1]));
        Item* found = repository.get(guid((uint32_t)e[0]), e[1]);
        if (e[2] < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->tag, e[2]);
        }
    }
    EXPECT_EQ(repository.count(), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Repository,
    ::testing::Values(
        RepositoryCase { "AddWithoutTransactionCommitsAtOnce",
                         [](InstanceRepository<Item>& r, Item* i) {
                             ASSERT_EQ(r.add(guid(1), GLOBAL_INDEX, &i[0]), ZEVO_OK);
                             ASSERT_EQ(r.add(guid(1), 3, &i[1]), ZEVO_OK);
                             EXPECT_EQ(r.pendingCount(), 0);
                         },
                         { { 1, GLOBAL_INDEX, 0 }, { 1, 3, 1 }, { 1, TOOL_INDEX, -1 }, { 2, GLOBAL_INDEX, -1 } }, 2 },
        RepositoryCase { "DuplicateKeyIsRefused",
                         [](InstanceRepository<Item>& r, Item* i) {
                             ASSERT_EQ(r.add(guid(1), 1, &i[0]), ZEVO_OK);
                             EXPECT_EQ(r.add(guid(1), 1, &i[1]), ZEVO_ERR_INTERNAL);
                         },
                         { { 1, 1, 0 } }, 1 },
        RepositoryCase { "PendingInstancesAreFoundBeforeCommit",
                         [](InstanceRepository<Item>& r, Item* i) {
                             r.beginTransaction();
                             ASSERT_EQ(r.add(guid(1), 1, &i[2]), ZEVO_OK);
                             EXPECT_EQ(r.pendingCount(), 1);
                             EXPECT_EQ(r.committedCount(), 0);
                         },
                         { { 1, 1, 2 } }, 1 },
        RepositoryCase { "CommitMakesPendingInstancesPermanent",
                         [](InstanceRepository<Item>& r, Item* i) {
                             r.beginTransaction();
                             ASSERT_EQ(r.add(guid(1), 1, &i[2]), ZEVO_OK);
                             r.commit();
                             EXPECT_EQ(r.committedCount(), 1);
                         },
                         { { 1, 1, 2 } }, 1 },
        RepositoryCase { "RollbackForgetsOnlyPendingInstances",
                         [](InstanceRepository<Item>& r, Item* i) {
                             ASSERT_EQ(r.add(guid(1), 1, &i[0]), ZEVO_OK);
                             r.beginTransaction();
                             ASSERT_EQ(r.add(guid(2), 1, &i[1]), ZEVO_OK);
                             ASSERT_EQ(r.add(guid(3), 1, &i[2]), ZEVO_OK);
                             EXPECT_EQ(r.rollback(), 2);
                         },
                         { { 1, 1, 0 }, { 2, 1, -1 }, { 3, 1, -1 } }, 1 },
        RepositoryCase { "NestedTransactionsCommitWithTheOutermost",
                         [](InstanceRepository<Item>& r, Item* i) {
                             r.beginTransaction();
                             r.beginTransaction();
                             ASSERT_EQ(r.add(guid(2), 1, &i[1]), ZEVO_OK);
                             r.commit();
                             EXPECT_EQ(r.pendingCount(), 1) << "the inner commit keeps it pending";
                             r.commit();
                             EXPECT_EQ(r.pendingCount(), 0);
                         },
                         { { 2, 1, 1 } }, 1 },
        RepositoryCase { "RemoveTakesPendingOrCommitted",
                         [](InstanceRepository<Item>& r, Item* i) {
                             ASSERT_EQ(r.add(guid(1), 1, &i[0]), ZEVO_OK);
                             r.beginTransaction();
                             ASSERT_EQ(r.add(guid(1), 2, &i[1]), ZEVO_OK);
                             EXPECT_TRUE(r.remove(guid(1), 2));
                             EXPECT_TRUE(r.remove(guid(1), 1));
                             EXPECT_FALSE(r.remove(guid(1), 1));
                             r.commit();
                         },
                         { { 1, 1, -1 }, { 1, 2, -1 } }, 0 },
        RepositoryCase { "ACommitWithoutTransactionIsRefused",
                         [](InstanceRepository<Item>& r, Item* i) {
                             ASSERT_EQ(r.add(guid(1), 1, &i[0]), ZEVO_OK);
                             r.commit();
                             EXPECT_EQ(r.rollback(), 0);
                         },
                         { { 1, 1, 0 } }, 1 }),
    [](const ::testing::TestParamInfo<RepositoryCase>& info) { return std::string(info.param.name); });

TEST(RepositoryOrder, ManyAdditionsAndRemovalsKeepEveryKeyFoundAndTheInsertionOrder)
{
    // A plain list of the committed keys in insertion order is the reference; additions (some inside
    // transactions that commit or roll back) and removals anywhere in the list, enough of them that the
    // repository packs its holes and grows its index many times over.
    struct Key
    {
        uint32_t id;
        int index;
        Item* item;
    };
    std::vector<Item> items(6000);
    for (int i = 0; i < (int)items.size(); i++)
        items[(size_t)i].tag = i;
    std::vector<Key> reference;
    InstanceRepository<Item> repository;
    uint32_t random = 12345;
    auto next = [&random](uint32_t range) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(repository.count(), (int)reference.size());
        std::vector<Item*> walked;
        repository.forEach([&](Item* item) { walked.push_back(item); });
        ASSERT_EQ(walked.size(), reference.size());
        for (size_t i = 0; i < reference.size(); i++) {
            ASSERT_EQ(walked[i], reference[i].item) << "position " << i;
            ASSERT_EQ(repository.get(guid(reference[i].id), reference[i].index), reference[i].item);
        }
        EXPECT_EQ(repository.lastCommitted(), reference.empty() ? nullptr : reference.back().item);
    };
    int used = 0;
    for (int round = 0; round < 40; round++) {
        // Grow by up to 150, in a transaction every third round (rolled back every ninth).
        const bool transaction = round % 3 == 0;
        const bool rollBack = round % 9 == 0;
        if (transaction)
            repository.beginTransaction();
        std::vector<Key> added;
        const int adds = (int)next(150);
        for (int a = 0; a < adds && used < (int)items.size(); a++) {
            const Key key { 1 + next(7), used, &items[(size_t)used] };
            used++;
            ASSERT_EQ(repository.add(guid(key.id), key.index, key.item), ZEVO_OK);
            added.push_back(key);
        }
        if (transaction) {
            EXPECT_EQ(repository.pendingCount(), (int)added.size());
            if (rollBack) {
                EXPECT_EQ(repository.rollback(), (int)added.size());
                for (const Key& key : added)
                    EXPECT_EQ(repository.get(guid(key.id), key.index), nullptr);
                added.clear();
            } else {
                repository.commit();
            }
        }
        reference.insert(reference.end(), added.begin(), added.end());
        check("after adding");
        // Take out up to 100 from anywhere, the first, the last or the middle.
        const int removals = (int)next(100);
        for (int r = 0; r < removals && !reference.empty(); r++) {
            const size_t at = r % 5 == 0 ? 0 : r % 5 == 1 ? reference.size() - 1 : next((uint32_t)reference.size());
            EXPECT_TRUE(repository.remove(guid(reference[at].id), reference[at].index));
            EXPECT_FALSE(repository.remove(guid(reference[at].id), reference[at].index));
            reference.erase(reference.begin() + (long)at);
        }
        check("after removing");
    }
    // A walk from the latest that takes out the entries of one id as it meets them.
    std::vector<Item*> met;
    repository.forEachCommittedFromLast([&](const InstanceRepository<Item>::Entry& entry) {
        met.push_back(entry.item);
        if (entry.id == guid(3)) {
            EXPECT_TRUE(repository.remove(entry.id, entry.index));
        }
    });
    ASSERT_EQ(met.size(), reference.size());
    for (size_t i = 0; i < met.size(); i++)
        EXPECT_EQ(met[i], reference[reference.size() - 1 - i].item);
    reference.erase(std::remove_if(reference.begin(), reference.end(), [](const Key& k) { return k.id == 3; }),
                    reference.end());
    check("after the walk");
}

TEST(PlaybackRandom, SeededSequencesRepeatAndFollowTheRecurrence)
{
    struct Case
    {
        uint32_t seed;
        float minimum, maximum;
    };
    for (const Case& c : { Case { 0, 0.0f, 1.0f }, Case { 12345, -5.0f, 5.0f }, Case { 0xFFFFFFFFu, 10.0f, 20.0f } }) {
        SCOPED_TRACE(c.seed);
        PlaybackSystem a, b;
        a.seedRandom(c.seed);
        b.seedRandom(c.seed);
        PlaybackTest::ReferenceDraws model(c.seed);
        for (int i = 0; i < 100; i++) {
            const float got = a.getRandomFloat(c.minimum, c.maximum);
            EXPECT_EQ(got, b.getRandomFloat(c.minimum, c.maximum));
            const float want = model.next(c.minimum, c.maximum);
            ASSERT_EQ(got, want) << "draw " << i;
            EXPECT_GE(got, c.minimum);
            EXPECT_LE(got, c.maximum);
        }
    }
    PlaybackSystem s;
    s.seedRandom(7);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(s.getRandomFloat(1.0f, 0.0f), 0.0f);
    EXPECT_TRUE(log.contains("minimum <= maximum"));
    PlaybackTest::ReferenceDraws model(7);
    EXPECT_EQ(s.getRandomFloat(2.0f, 2.0f), 2.0f);
    model.nextWord();
    const float want = model.next(0.0f, 1.0f);
    EXPECT_EQ(s.getRandomFloat(0.0f, 1.0f), want) << "the equal-bounds draw still advanced the generator";
}

TEST(PlaybackBuses, GlobalBusesAreSharedAndKeptUntilIdle)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    ASSERT_TRUE(runtime.loadBank(spec));
    PlaybackSystem* playback = runtime.playback();
    ASSERT_NE(playback->masterBusInstance(), nullptr);
    EXPECT_EQ(playback->masterBusInstance()->index(), GLOBAL_INDEX);

    // The input bus (2) routes into the master bus (1): its creation takes a reference on the master bus.
    const int masterRefs = playback->masterBusInstance()->mRefCount;
    BusInstance* input = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(2), GLOBAL_INDEX, &input), ZEVO_OK);
    EXPECT_EQ(input->mRefCount, 1);
    EXPECT_EQ(input->output(), playback->masterBusInstance());
    EXPECT_EQ(playback->masterBusInstance()->mRefCount, masterRefs + 1);
    BusInstance* tool = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(2), TOOL_INDEX, &tool), ZEVO_OK);
    EXPECT_EQ(tool, input) << "the tool shares the global instance";
    EXPECT_EQ(input->mRefCount, 2);
    EXPECT_EQ(playback->findBusInstance(guid(2), TOOL_INDEX), nullptr);

    ZevoTest::LogCapture quiet(0);
    EXPECT_EQ(playback->releaseBusInstance(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(playback->busInstanceFactory()->destroyBusInstance(input), ZEVO_ERR_INTERNAL)
        << "a global bus is never destroyed directly";

    // A sound plays into the input bus: its last release keeps it on the relinquish list until idle.
    SampleWaveformResourceInstance* held = runtime.holdWaveform(0);
    ASSERT_NE(held, nullptr);
    Sound* sound = nullptr;
    ASSERT_EQ(held->playableSound(&sound), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(runtime.manager()->system()->playSound(sound, input->channelGroup(), false, &channel), ZEVO_OK);
    runtime.update(1);
    ASSERT_EQ(playback->releaseBusInstance(input), ZEVO_OK);
    ASSERT_EQ(playback->releaseBusInstance(input), ZEVO_OK);
    EXPECT_EQ(playback->relinquishedCount(), 1);
    EXPECT_EQ(playback->findBusInstance(guid(2), GLOBAL_INDEX), input);
    BusInstance* again = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(2), GLOBAL_INDEX, &again), ZEVO_OK);
    EXPECT_EQ(again, input) << "acquiring takes it off the list";
    EXPECT_EQ(playback->relinquishedCount(), 0);
    ASSERT_EQ(playback->releaseBusInstance(again), ZEVO_OK);
    EXPECT_EQ(playback->relinquishedCount(), 1);
    ASSERT_EQ(channel->stop(), ZEVO_OK);
    for (int i = 0; i < 20 && playback->relinquishedCount() > 0; i++)
        runtime.update(1);
    EXPECT_EQ(playback->relinquishedCount(), 0);
    EXPECT_EQ(playback->findBusInstance(guid(2), GLOBAL_INDEX), nullptr);
    EXPECT_EQ(playback->masterBusInstance()->mRefCount, masterRefs) << "its reference on the master bus went too";
}

TEST(PlaybackBuses, ABusStillSoundingWhenItsBankGoesIsHeardOutButNoLongerFound)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    ASSERT_TRUE(runtime.loadBank(spec));
    PlaybackSystem* playback = runtime.playback();
    BusInstance* input = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(2), GLOBAL_INDEX, &input), ZEVO_OK);
    // An oscillator keeps the bus sounding, whatever the bank's sample data does.
    System* system = runtime.manager()->system();
    DSP* tone = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &tone), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playDSP(tone, input->channelGroup(), false, &channel), ZEVO_OK);
    runtime.update(1);
    ASSERT_EQ(playback->releaseBusInstance(input), ZEVO_OK);
    ASSERT_EQ(playback->relinquishedCount(), 1);

    ASSERT_EQ(runtime.manager()->performBankUnload(runtime.mBank), ZEVO_OK);
    runtime.mBank = nullptr;
    // Every bus still walked has a model the runtime still knows: the sounding input bus and the master bus it
    // holds kept pointers to the models the unload freed.
    EXPECT_EQ(playback->findBusInstance(guid(2), GLOBAL_INDEX), nullptr);
    EXPECT_EQ(playback->findBusInstance(guid(1), GLOBAL_INDEX), nullptr);
    int walked = 0;
    playback->forEachBusInstance([&](BusInstance*) { walked++; });
    EXPECT_EQ(walked, 0);
    EXPECT_EQ(playback->relinquishedCount(), 1) << "the tail is still heard";
    runtime.update(2);

    // Loaded again, the bank's bus is a new instance on the new model while the old one sounds on.
    ASSERT_TRUE(runtime.loadBank(spec));
    BusInstance* again = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(2), GLOBAL_INDEX, &again), ZEVO_OK);
    EXPECT_NE(again, input);
    EXPECT_EQ(again->model(), runtime.manager()->models().lookup()->get<BusModel>(guid(2)));
    ASSERT_EQ(playback->releaseBusInstance(again), ZEVO_OK);

    ASSERT_EQ(channel->stop(), ZEVO_OK);
    for (int i = 0; i < 20 && playback->relinquishedCount() > 0; i++)
        runtime.update(1);
    EXPECT_EQ(playback->relinquishedCount(), 0);
    EXPECT_NE(playback->findBusInstance(guid(1), GLOBAL_INDEX), nullptr) << "the new master bus stays";
    EXPECT_EQ(tone->release(), ZEVO_OK);
}

} // namespace
