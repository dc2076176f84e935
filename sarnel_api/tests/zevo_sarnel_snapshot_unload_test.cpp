// Unloading banks one by one, in every order, while a snapshot event and the events its snapshot acts on
// play: the master bank holds the mixer and the snapshot, the others hold events routed into its group bus.
// Every unload and the updates after it run cleanly, whatever went first.
#include "bank_build_support.h"
#include "bank_test_support.h"
#include "public_event_fixture.h"
#include "runtime_test_support.h"
#include "zevo_bankfile.h"
#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_playbacksystem.h"
#include "zevo_serialization.h"
#include "zevo_snapshotmodel.h"
#include "zevo_test_support.h"
#include "zevo_timelinemodel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;
using BankTest::Bytes;
using BankTest::listModel;
using RuntimeTest::guid;

namespace SnapshotUnloadTest {

// An event takes four consecutive ids from its first one, so kPauseEvent covers 30 to 33, and the
// events at 100, 110 and 200 stay clear of each other, of the two buses and of the snapshot. A new
// id needs the same gap, because the models refer to each other only through guid(id).
const uint32_t kMasterBus = 4, kGroupBus = 2, kSnapshot = 25, kPauseEvent = 30;

// Takes the bank over: the models are destroyed once serialized, even when a step failed, so the
// caller's pointer is dead afterwards and only the bytes remain. The checks are EXPECT because
// gtest's ASSERT cannot be used in a function that returns a value.
Bytes written(RuntimeBankModel* bank)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    EXPECT_EQ(stream.open(FORMID_QRX, 88), ZEVO_OK);
    EXPECT_EQ(serializeProject(&stream, bank), ZEVO_OK);
    EXPECT_EQ(stream.close(), ZEVO_OK);
    BankTest::destroyBankAndModels(bank);
    return BankTest::bytesOf(out);
}

RuntimeBankModel* newBank(uint32_t id)
{
    RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, (ManagerModels*)nullptr);
    bank->mID = guid(id);
    // The hash follows the id, so the banks made from 1000, 2000 and 3000 differ in it as well as
    // in their GUID.
    bank->mHash = 0x1122334455667788ull + id;
    bank->mExportFlags = 2;
    return bank;
}

/// An event of ids `first` (event), +1 (timeline), +2 (input bus into `output`), +3 (master track); with
/// `snapshot` it carries that snapshot. Its timeline holds at a sustain point, so it plays until stopped.
void addEvent(RuntimeBankModel* bank, uint32_t first, uint32_t output, uint32_t snapshot = 0)
{
    EventModel* event = listModel<EventModel>(bank, ModelType_Event);
    event->mID = guid(first);
    event->mTimeline = guid(first + 1);
    event->mInputBus = guid(first + 2);
    event->mMasterTrack = guid(first + 3);
    // Zero means no snapshot, so 0 cannot serve as a snapshot's id here.
    if (snapshot)
        event->mSnapshot = guid(snapshot);
    TimelineModel* timeline = listModel<TimelineModel>(bank, ModelType_Timeline);
    timeline->mID = guid(first + 1);
    timeline->mSustainPoints.add(4800);
    // The output is named by GUID alone. In the event banks it points at a bus that only the
    // master bank holds, and this link between banks is what the unload orders put to the test.
    listModel<InputBusModel>(bank, ModelType_InputBus, guid(first + 2))->mOutput = guid(output);
    listModel<MasterBusModel>(bank, ModelType_MasterBus, guid(first + 3), false);
}

/// The master bank: the master bus, the group bus below it, the snapshot that lowers the group bus and the
/// master bus, and the snapshot event "Pause".
Bytes masterBank()
{
    RuntimeBankModel* bank = newBank(1000);
    MasterBusModel* master = listModel<MasterBusModel>(bank, ModelType_MasterBus, guid(kMasterBus), true);
    master->mOutputSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
    GroupBusModel* group = listModel<GroupBusModel>(bank, ModelType_GroupBus, guid(kGroupBus), true);
    group->mOutput = guid(kMasterBus);
    SnapshotModel* snapshot = listModel<SnapshotModel>(bank, ModelType_Snapshot, guid(kSnapshot));
    // The owners are held through their common base, so one loop sets up both buses. The values
    // are in decibels: -10 scales the level by 10^(-10/20) = 0.316, -3 by 0.708.
    const struct
    {
        PropertyOwner* owner;
        uint32_t id;
        float value;
    } targets[] = { { group, kGroupBus, -10.0f }, { master, kMasterBus, -3.0f } };
    for (const auto& target : targets) {
        ModelProperty* property = nullptr;
        EXPECT_EQ(target.owner->getOrCreateProperty(PropertyIndex::Volume, &property), ZEVO_OK);
        // The target's property counts the snapshot entries that act on it. Each bus appears once
        // in the table, so each count goes up by one, and a second entry for the same bus would
        // have to raise it again.
        property->mSnapshotRefCount++;
        SnapshotEntry* entry = allocModel<SnapshotEntry>(ZEVO_SRC, __LINE__);
        entry->mSnapshot = snapshot;
        entry->mTarget = guid(target.id);
        entry->mTargetIndex = PropertyIndex::Volume;
        // The index is made from the target and its property, and it links the entry to the
        // snapshot's own property created below. Both must use this same value.
        entry->mUniqueIndex = snapshot->makeUniqueGenericIndex(guid(target.id), PropertyIndex::Volume);
        entry->mValue = target.value;
        snapshot->mEntries.addTail(&entry->mNode);
        ModelProperty* own = nullptr;
        EXPECT_EQ(snapshot->getOrCreateProperty(entry->mUniqueIndex, &own), ZEVO_OK);
    }
    // The pause event plays into the master bus, so everything it refers to is in this bank and it
    // depends on neither event bank.
    addEvent(bank, kPauseEvent, kMasterBus, kSnapshot);
    return written(bank);
}

/// A bank of `events` events routed into the master bank's group bus.
Bytes eventBank(uint32_t id, const std::vector<uint32_t>& events)
{
    RuntimeBankModel* bank = newBank(id);
    for (uint32_t first : events)
        addEvent(bank, first, kGroupBus);
    return written(bank);
}

// One bank through its whole life: the bytes to load, the first id of each event to start, and the
// handle, which is null until the load fills it in and is kept after the unload to check that it
// went stale.
struct LoadedBank
{
    const char* name;
    Bytes file;
    std::vector<uint32_t> events;
    Sarnel::Bank* handle = nullptr;
};

struct UnloadCase
{
    const char* name;
    unsigned int flags;
};

// There is no SetUp because a test starts a fresh system on every pass. mSystem is non-null
// exactly while a system still has to be released, so a pass that releases it must also clear it,
// or TearDown would release it a second time.
class SnapshotUnload : public ::testing::TestWithParam<UnloadCase>
{
protected:
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    std::vector<LoadedBank> banks()
    {
        // The positions matter: the unload orders and their trace names take 0 as Master, 1 as
        // Music and 2 as Ambience.
        std::vector<LoadedBank> all(3);
        all[0].name = "Master";
        all[0].file = masterBank();
        all[0].events = { kPauseEvent };
        all[1].name = "Music";
        all[1].events = { 100, 110 };
        all[1].file = eventBank(2000, all[1].events);
        all[2].name = "Ambience";
        all[2].events = { 200 };
        all[2].file = eventBank(3000, all[2].events);
        return all;
    }
    /// A system with the three banks loaded, every event of them started and the snapshot acting.
    void startPlaying(std::vector<LoadedBank>* loaded, std::vector<Sarnel::EventInstance*>* instances)
    {
        // Stored in the member before anything else can fail, so that TearDown releases the system
        // when a later ASSERT leaves early. Such an ASSERT only returns from this function, which
        // is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
        mSystem = startSystem(false, GetParam().flags);
        ASSERT_NE(mSystem, nullptr);
        *loaded = banks();
        // The master bank comes first, so the group bus is loaded before the events that play into
        // it. The pass ends with four instances: one from Master, two from Music and one from
        // Ambience.
        for (LoadedBank& bank : *loaded) {
            ASSERT_FALSE(bank.file.empty());
            ASSERT_EQ(mSystem->loadBankMemory((const char*)bank.file.data(), (int)bank.file.size(),
                          ZEVO_SARNEL_LOAD_MEMORY, 0, &bank.handle),
                ZEVO_OK)
                << bank.name;
            for (uint32_t first : bank.events) {
                const ZEVO_GUID id = guid(first);
                Sarnel::EventDescription* description = nullptr;
                ASSERT_EQ(mSystem->getEventByID(&id, &description), ZEVO_OK);
                Sarnel::EventInstance* instance = nullptr;
                ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
                ASSERT_EQ(instance->start(), ZEVO_OK);
                instances->push_back(instance);
            }
        }
        // The snapshot lowers the group bus by 10 dB (to 0.316 of its level), which its channel group shows.
        const ZEVO_GUID groupId = guid(kGroupBus);
        Sarnel::Bus* group = nullptr;
        ASSERT_EQ(mSystem->getBusByID(&groupId, &group), ZEVO_OK);
        // The channel group is fetched anew on every poll. A failed call gives -1, which is 1.316
        // away from the expected level and so counts as not there yet.
        auto groupVolume = [&] {
            ChannelGroup* channels = nullptr;
            float volume = -1.0f;
            if (group->getChannelGroup(&channels) != ZEVO_OK || channels->getVolume(&volume) != ZEVO_OK)
                return -1.0f;
            return volume;
        };
        // Without this wait a bank could be unloaded before the snapshot acts. An untouched bus at
        // 1.0 is 0.68 off the target, far outside the tolerance of 0.001.
        ASSERT_TRUE(updateUntil(mSystem, [&] { return std::fabs(groupVolume() - 0.3162f) < 0.001f; }))
            << "the snapshot acts; the group bus is at " << groupVolume();
    }
    Sarnel::System* mSystem = nullptr;
};

TEST_P(SnapshotUnload, EveryUnloadOrderWhileTheSnapshotAndEventsPlayRunsCleanly)
{
    // Must start sorted: next_permutation then passes through all six orders and returns false
    // after 2, 1, 0.
    std::vector<int> order = { 0, 1, 2 };
    do {
        std::string names;
        for (int i : order)
            names += std::string(i == order[0] ? "" : ", ")
                + (i == 0        ? "Master"
                        : i == 1 ? "Music"
                                 : "Ambience");
        SCOPED_TRACE("unloaded in the order " + names);
        // Made anew for each order and before the start, so errors from loading and starting count
        // too and are reported under the order that caused them.
        ZevoTest::ErrorCapture errors;
        std::vector<LoadedBank> loaded;
        std::vector<Sarnel::EventInstance*> instances;
        ASSERT_NO_FATAL_FAILURE(startPlaying(&loaded, &instances));
        for (int i : order) {
            SCOPED_TRACE(loaded[(size_t)i].name);
            ASSERT_EQ(loaded[(size_t)i].handle->unload(), ZEVO_OK);
            // With an update thread the unload may still be pending when the call returns, so the
            // handle is checked only after the flush.
            ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
            EXPECT_FALSE(Sarnel::isValidHandle(loaded[(size_t)i].handle)) << "the unload is carried out";
            // What plays on is updated with what the unload left.
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(mSystem->update(), ZEVO_OK);
        }
        // Checked only after the last unload, since instances of the banks still loaded may play
        // until then.
        for (Sarnel::EventInstance* instance : instances)
            EXPECT_FALSE(Sarnel::isValidHandle(instance)) << "every instance went with its bank";
        for (const ZevoTest::ErrorReport& report : errors.reports())
            ADD_FAILURE() << report.function << " failed with " << report.result;
        EXPECT_EQ(mSystem->release(), ZEVO_OK);
        mSystem = nullptr;
    } while (std::next_permutation(order.begin(), order.end()));
}

// The same state ended at once: every bank unloaded by one call, or the whole system released.
TEST_P(SnapshotUnload, UnloadAllOrReleaseWhileTheSnapshotAndEventsPlayRunsCleanly)
{
    // The first pass empties the system before releasing it. The second skips that block, so the
    // release itself meets loaded banks and playing events.
    for (bool release : { false, true }) {
        SCOPED_TRACE(release ? "System::release" : "System::unloadAll");
        ZevoTest::ErrorCapture errors;
        std::vector<LoadedBank> loaded;
        std::vector<Sarnel::EventInstance*> instances;
        ASSERT_NO_FATAL_FAILURE(startPlaying(&loaded, &instances));
        if (!release) {
            ASSERT_EQ(mSystem->unloadAll(), ZEVO_OK);
            ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(mSystem->update(), ZEVO_OK);
            for (const LoadedBank& bank : loaded)
                EXPECT_FALSE(Sarnel::isValidHandle(bank.handle)) << bank.name;
            for (Sarnel::EventInstance* instance : instances)
                EXPECT_FALSE(Sarnel::isValidHandle(instance));
        }
        EXPECT_EQ(mSystem->release(), ZEVO_OK);
        mSystem = nullptr;
        // Read after the release, so that what the release reports counts as well.
        for (const ZevoTest::ErrorReport& report : errors.reports())
            ADD_FAILURE() << report.function << " failed with " << report.result;
    }
}

// The four combinations of update thread and loader threads, each running both tests. gtest needs
// the names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, SnapshotUnload,
    ::testing::Values(UnloadCase { "Synchronous", ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE },
        UnloadCase { "SynchronousNoLoaders",
            ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS },
        UnloadCase { "Threaded", 0u },
        UnloadCase { "ThreadedNoLoaders", ZEVO_SARNEL_INIT_NO_LOADER_THREADS }),
    [](const ::testing::TestParamInfo<UnloadCase>& info) { return std::string(info.param.name); });

} // namespace SnapshotUnloadTest
