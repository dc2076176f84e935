// Buses and VCAs through the public interface: lookups by path and id, values kept in the shadow and carried
// to the bus model and the playing bus, stopping the events routed through a bus, and the channel group lock.
#include "public_event_fixture.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_liveupdate_apply.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_shadow_mixer.h"
#include "zevo_vcamodel.h"

#include <algorithm>
#include <functional>
#include <math.h>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

// Drives each bus or VCA through its public handle, then looks past it at the three places a value
// lives: the shadow, the model and the playing bus. A setter changes the shadow during the call,
// and the next update carries the value on, so the tests check before and after an update. Playing
// buses come and go with what holds them, an event instance or a channel group lock, while the
// handle stays usable. The fixture gives most tests a group bus with an instance routed into it,
// and the parameterized suite builds a deeper chain of buses to delete from.
class PublicBus : public PublicEvent
{
protected:
    // The fixture's own start does the set-up, so the mixer flag goes before it. A fatal failure
    // in here makes googletest skip the test body, so the tests use mBus and mVCA without a null
    // check.
    void SetUp() override
    {
        mMixer = true;
        start(0);
        const ZEVO_GUID group = groupBusId();
        ASSERT_EQ(mSystem->getBusByID(&group, &mBus), ZEVO_OK);
        ASSERT_EQ(mSystem->getVCA("vca:/Fader", &mVCA), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    BusModel* busModel() { return mManager->models().lookup()->get<BusModel>(groupBusId()); }
    // Looked up afresh on each call, because the playing bus can be destroyed and created again
    // between updates. Null means that nothing holds the bus now.
    BusInstance* playingBus() { return mManager->playbackSystem()->findBusInstance(groupBusId(), GLOBAL_INDEX); }
    /// Releases the event instance and updates until the idle group bus is gone.
    void releaseEverything()
    {
        ASSERT_EQ(mInstance->release(), ZEVO_OK);
        for (int i = 0; i < 50 && playingBus(); i++)
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
        ASSERT_EQ(playingBus(), nullptr);
    }
    // Needs a playing bus, as the pointer is not checked. The start value of -1 is no gain the API
    // accepts, so a failed read cannot pass for a real volume.
    float groupVolume()
    {
        float volume = -1.0f;
        EXPECT_EQ(playingBus()->channelGroup()->getVolume(&volume), ZEVO_OK);
        return volume;
    }

    Sarnel::Bus* mBus = nullptr;
    Sarnel::VCA* mVCA = nullptr;
};

TEST_F(PublicBus, PathsAndIdsNameTheSameShadowOfAGlobalBusOrVCA)
{
    Sarnel::Bus* byPath = nullptr;
    ASSERT_EQ(mSystem->getBus("BUS:/group", &byPath), ZEVO_OK) << "letters of either case";
    // The public pointer is the handle itself in pointer form, so this compares handles: a lookup
    // by path and one by id must give the same one.
    EXPECT_EQ(byPath, mBus);
    const ZEVO_GUID vca = vcaId(), master = masterBusId(), track = RuntimeTest::guid(12), unknown = RuntimeTest::guid(99);
    Sarnel::VCA* vcaById = nullptr;
    ASSERT_EQ(mSystem->getVCAByID(&vca, &vcaById), ZEVO_OK);
    EXPECT_EQ(vcaById, mVCA);
    Sarnel::Bus* other = nullptr;
    EXPECT_EQ(mSystem->getBusByID(&master, &other), ZEVO_OK) << "the mixer's master bus is global";
    EXPECT_NE(other, mBus);
    {
        // Both lookups return the same error, and only the log tells them apart: an id that
        // belongs to an event's track gives no warning about a BusModel, an id that belongs to
        // nothing does.
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        EXPECT_EQ(mSystem->getBusByID(&track, &other), ZEVO_ERR_OBJECT_NOTFOUND) << "an event's own track";
        EXPECT_FALSE(log.contains("BusModel"));
        EXPECT_EQ(mSystem->getBusByID(&unknown, &other), ZEVO_ERR_OBJECT_NOTFOUND);
        EXPECT_TRUE(log.contains("BusModel"));
        // It still held the master bus from the lookup above, so null here shows that a failed
        // lookup clears its output.
        EXPECT_EQ(other, nullptr);
    }
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ShadowBus* shadow = nullptr;
    ASSERT_EQ(ShadowBus::resolve(handleOf(mBus), &shadow), ZEVO_OK);
    EXPECT_EQ(shadow->instance(), playingBus()) << "linked with the playing bus";
    EXPECT_EQ(playingBus()->mShadow, shadow);
    // A handle resolves only as its own kind: a bus is refused as a VCA, and an event instance is
    // refused as a bus.
    ShadowVCA* wrongKind = nullptr;
    EXPECT_EQ(ShadowVCA::resolve(handleOf(mBus), &wrongKind), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(ShadowBus::resolve(handleOf(mInstance), &shadow), ZEVO_ERR_INVALID_HANDLE);
}

TEST_F(PublicBus, ValuesReachTheShadowAtOnceAndTheModelAndThePlayingBusInTheUpdate)
{
    EXPECT_EQ(mBus->setVolume(INFINITY), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(mBus->setVolume(2.5f), ZEVO_OK) << "no range check";
    // This is finite, so it passes the check that refused infinity and is turned down for its
    // sign, with a different error.
    EXPECT_EQ(mBus->setVolume(-1.0f), ZEVO_ERR_INVALID_PARAM) << "no gain below 0";
    ASSERT_EQ(mBus->setVolume(0.5f), ZEVO_OK);
    ASSERT_EQ(mBus->setMute(true), ZEVO_OK);
    ASSERT_EQ(mBus->setPaused(true), ZEVO_OK);
    float volume = 0.0f;
    bool mute = false, paused = false;
    ASSERT_EQ(mBus->getVolume(&volume), ZEVO_OK);
    ASSERT_EQ(mBus->getMute(&mute), ZEVO_OK);
    ASSERT_EQ(mBus->getPaused(&paused), ZEVO_OK);
    EXPECT_EQ(volume, 0.5f);
    EXPECT_TRUE(mute);
    EXPECT_TRUE(paused);
    // The shadow has taken 2.5 and then 0.5 by now, yet the model still has its initial gain. The
    // update below leaves it at 0.5, the last value set.
    EXPECT_EQ(busModel()->mGameVolume, 1.0f) << "the update thread has not run";
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(busModel()->mGameVolume, 0.5f);
    EXPECT_EQ(busModel()->mGameMute, 1);
    EXPECT_EQ(busModel()->mGamePaused, 1);
    ASSERT_NE(playingBus(), nullptr);
    EXPECT_FLOAT_EQ(groupVolume(), 0.5f);
    ASSERT_EQ(playingBus()->channelGroup()->getMute(&mute), ZEVO_OK);
    ASSERT_EQ(playingBus()->channelGroup()->getPaused(&paused), ZEVO_OK);
    EXPECT_TRUE(mute);
    EXPECT_TRUE(paused);

    ASSERT_EQ(mVCA->setVolume(0.0f), ZEVO_OK);
    ASSERT_EQ(mVCA->getVolume(&volume), ZEVO_OK);
    EXPECT_EQ(volume, 0.0f);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(groupVolume(), 0.0f) << "the VCA silences the bus it controls";
    ASSERT_EQ(mVCA->setVolume(0.5f), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // The gains multiply: the bus's own 0.5 times the VCA's 0.5 is 0.25. The bus kept its 0.5
    // while the VCA was at 0, or the volume could not come back.
    EXPECT_FLOAT_EQ(groupVolume(), 0.25f);
}

TEST_F(PublicBus, ABusThatDoesNotPlayKeepsItsValuesForWhenItDoes)
{
    releaseEverything();
    ShadowBus* shadow = nullptr;
    ASSERT_EQ(ShadowBus::resolve(handleOf(mBus), &shadow), ZEVO_OK) << "the handle outlives the playing bus";
    EXPECT_EQ(shadow->instance(), nullptr);
    ASSERT_EQ(mBus->setVolume(0.25f), ZEVO_OK);
    ASSERT_EQ(mBus->setMute(true), ZEVO_OK);
    // Captures from here on, so an empty list means that the update carried values for a bus with
    // no playing instance without reporting an error.
    ZevoTest::ErrorCapture errors;
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(errors.reports().empty());
    EXPECT_EQ(busModel()->mGameVolume, 0.25f);
    Sarnel::EventInstance* again = nullptr;
    // The instance is created but never started: creating it is enough to bring the group bus
    // back.
    ASSERT_EQ(mDescription->createInstance(&again), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_NE(playingBus(), nullptr);
    // The shadow pointer was resolved before the new bus existed, so the link is made to the old
    // shadow and the handle in the game's hands stays good.
    EXPECT_EQ(shadow->instance(), playingBus()) << "the new bus finds its shadow";
    EXPECT_FLOAT_EQ(groupVolume(), 0.25f);
    bool mute = false;
    ASSERT_EQ(playingBus()->channelGroup()->getMute(&mute), ZEVO_OK);
    EXPECT_TRUE(mute);
}

TEST_F(PublicBus, TheChannelGroupLockHoldsTheBusWhileNothingPlaysIntoIt)
{
    releaseEverything();
    ChannelGroup* group = nullptr;
    EXPECT_EQ(mBus->getChannelGroup(&group), ZEVO_ERR_NOT_LOADED);
    // An unlock with no lock before it is an error of its own and leaves nothing behind: the lock
    // that follows is accepted.
    EXPECT_EQ(mBus->unlockChannelGroup(), ZEVO_ERR_NOT_LOCKED);
    ASSERT_EQ(mBus->lockChannelGroup(), ZEVO_OK);
    // The first lock is noted during the call, although the bus it asks for is only created by the
    // update.
    EXPECT_EQ(mBus->lockChannelGroup(), ZEVO_ERR_ALREADY_LOCKED) << "refused before any update";
    EXPECT_EQ(mBus->getChannelGroup(&group), ZEVO_ERR_NOT_LOADED) << "until the update has run the lock";
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mBus->getChannelGroup(&group), ZEVO_OK);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group, playingBus()->channelGroup());
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_NE(playingBus(), nullptr) << "held while idle";
    // The lock was the only thing holding the bus, so after the unlock it goes as any idle bus
    // does, within the updates allowed below.
    ASSERT_EQ(mBus->unlockChannelGroup(), ZEVO_OK);
    for (int i = 0; i < 50 && playingBus(); i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(playingBus(), nullptr);
    EXPECT_EQ(mBus->getChannelGroup(&group), ZEVO_ERR_NOT_LOADED);
}

TEST_F(PublicBus, StopAllEventsStopsTheInstancesRoutedThroughTheBus)
{
    struct Case
    {
        int mode;
        bool stoppedAtOnce;
    };
    // Both modes use the same instance, so the second pass also shows that an instance stopped
    // through its bus can be started again.
    for (const Case& c : { Case { ZEVO_SARNEL_STOP_IMMEDIATE, true }, Case { ZEVO_SARNEL_STOP_ALLOWFADEOUT, false } }) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(mInstance->start(), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        EventInstance* playing = shadow()->instance();
        ASSERT_FALSE(playing->isStopped());
        ASSERT_EQ(mBus->stopAllEvents(c.mode), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        // Holds in either mode: one update after the stop, even a fading instance has left the
        // playing state.
        EXPECT_NE(playing->playbackState(), PlaybackState_Playing);
        if (c.stoppedAtOnce) {
            EXPECT_TRUE(playing->isStopped());
        }
        // Gives the fade-out time to end. After an immediate stop the loop does not run, as its
        // condition is false from the start.
        for (int i = 0; i < 50 && !playing->isStopped(); i++)
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
        EXPECT_TRUE(playing->isStopped());
    }
}

// Many instances at once, some released before the stop (each destroyed as it stops) and some releasing
// themselves from their stopped callback: every one of them stops, in either mode.
ZEVO_RESULT releaseWhenStopped(uint32_t type, Sarnel::EventInstance* instance, void*)
{
    // Releases the instance from inside the notice that it stopped, so instances disappear while
    // the stop is still going through the others on the bus.
    return type == ZEVO_SARNEL_EVENT_CALLBACK_STOPPED ? instance->release() : ZEVO_OK;
}

TEST_F(PublicBus, StopAllEventsStopsEveryInstanceHoweverManyAndHoweverReleased)
{
    for (int mode : { ZEVO_SARNEL_STOP_IMMEDIATE, ZEVO_SARNEL_STOP_ALLOWFADEOUT }) {
        // The remainder of i by 3 picks how an instance is released: 0 by the test at the end, 1
        // from its callback, 2 before the stop. With 300 there are 100 of each; with 2 there is
        // one of remainder 0, one of remainder 1 and none released beforehand.
        for (int count : { 2, 300 }) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << count << " instances");
            std::vector<Sarnel::EventInstance*> instances((size_t)count, nullptr);
            for (int i = 0; i < count; i++) {
                ASSERT_EQ(mDescription->createInstance(&instances[(size_t)i]), ZEVO_OK);
                ASSERT_EQ(instances[(size_t)i]->start(), ZEVO_OK);
                if (i % 3 == 1) {
                    ASSERT_EQ(instances[(size_t)i]->setCallback(&releaseWhenStopped), ZEVO_OK);
                }
            }
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
            for (int i = 0; i < count; i++)
                if (i % 3 == 2) {
                    // Released only after the update that ran the starts, and with no update
                    // between here and the stop, so the stop meets instances that are already
                    // released.
                    ASSERT_EQ(instances[(size_t)i]->release(), ZEVO_OK);
                }
            ASSERT_EQ(mBus->stopAllEvents(mode), ZEVO_OK);
            // An invalid handle counts as stopped, since a released instance is destroyed when it
            // stops. A valid one must still resolve to a playback instance that says it is
            // stopped; a shadow without an instance does not count.
            auto stopped = [](Sarnel::EventInstance* instance) {
                ShadowEventInstance* found = nullptr;
                if (!Sarnel::isValidHandle(instance))
                    return true;
                return ShadowEventInstance::resolve(handleOf(instance), &found) == ZEVO_OK && found->instance()
                    && found->instance()->isStopped();
            };
            EXPECT_TRUE(PublicApiTest::updateUntil(mSystem, [&] {
                return std::all_of(instances.begin(), instances.end(), stopped);
            }));
            for (int i = 0; i < count; i++) {
                EXPECT_TRUE(stopped(instances[(size_t)i])) << "instance " << i;
                // The released ones are gone once they stopped.
                EXPECT_EQ(Sarnel::isValidHandle(instances[(size_t)i]), i % 3 == 0) << "instance " << i;
                if (i % 3 == 0) {
                    // The kept third is released here, and the update below runs that before the
                    // next round creates its own instances.
                    EXPECT_EQ(instances[(size_t)i]->release(), ZEVO_OK);
                }
            }
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
        }
    }
}

TEST_F(PublicBus, StopModesOtherThanFadeOutAndImmediateAreRefusedAndStopNothing)
{
    ASSERT_EQ(mInstance->start(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EventInstance* playing = shadow()->instance();
    const int32_t state = playing->playbackState();
    // After one update the instance may still be waiting for its sample data, so either state
    // counts as started.
    ASSERT_TRUE(state == PlaybackState_Playing || state == PlaybackState_DelayedForSampleData);
    for (int mode : { -1, 2, 7 }) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(mInstance->stop(mode), ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(mBus->stopAllEvents(mode), ZEVO_ERR_INVALID_PARAM);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        // Checked against both states and not against the first reading, because the wait for
        // sample data may end between two updates.
        const int32_t now = playing->playbackState();
        EXPECT_TRUE(now == PlaybackState_Playing || now == PlaybackState_DelayedForSampleData) << now;
    }
}

TEST_F(PublicBus, AStaleBusIsReportedByTheUpdateForStopAllEventsAndAtOnceOtherwise)
{
    // One flipped bit gives a handle that resolves to no bus. Calling through it works because the
    // pointer only carries the handle's value.
    Sarnel::Bus* stale = (Sarnel::Bus*)(uintptr_t)(handleOf(mBus) ^ 0x200000u);
    ZevoTest::ErrorCapture errors;
    // Succeeds because the call is only queued; the handle is resolved when the update runs the
    // command.
    EXPECT_EQ(stale->stopAllEvents(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
    EXPECT_TRUE(errors.reports().empty());
    EXPECT_EQ(stale->setMute(true), ZEVO_ERR_INVALID_HANDLE);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    const std::vector<ZevoTest::ErrorReport> reports = errors.reports();
    // The order is that of the reports, not of the calls: setMute came second but failed during
    // the call, so it is first, and stopAllEvents follows from the update.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].function, "Bus::setMute");
    EXPECT_EQ(reports[0].objectType, ZEVO_ERROR_OBJECT_BUS);
    EXPECT_EQ(reports[1].function, "Bus::stopAllEvents");
    EXPECT_EQ(reports[1].result, ZEVO_ERR_INVALID_HANDLE);
    // The arguments are the handle in decimal and then the stop mode, where immediate is 1.
    EXPECT_EQ(reports[1].arguments, std::to_string(handleOf(stale)) + ", 1");
}

/// A chain of group buses under "bus:/Group" (stage 0; stage k is "bus:/Group/1/.../k") with nothing playing
/// into it: the game locks one stage, and a live edit deletes one.
struct ChainDeletion
{
    // Number of buses in the chain, so stages run from 0 to depth - 1. The other two fields are
    // stages in that range.
    int depth;
    int locked;
    int deleted;
};

// Stage 2, for example, has the id made from 202. These must agree with the ids the test bank
// gives its chain.
ZEVO_GUID stageId(int stage) { return stage == 0 ? groupBusId() : RuntimeTest::guid(200u + (uint32_t)stage); }

std::string stagePath(int stage)
{
    std::string path = "bus:/Group";
    for (int k = 1; k <= stage; k++)
        path += "/" + std::to_string(k);
    return path;
}

// Derives from PublicEvent and not from PublicBus, whose SetUp starts the runtime before a test
// body could choose the depth of the chain.
class PublicBusChain : public PublicEvent, public ::testing::WithParamInterface<ChainDeletion>
{
};

// The lock holds the locked bus and, through it, every bus above it, each held by nothing else. The deleted bus
// goes with its model, the buses only it held go with it (recounted on the way, while still there), and a
// locked bus below it stays, moved to the engine's master, until the game unlocks it.
TEST_P(PublicBusChain, TheBusesALockAloneHoldsGoWithTheLiveEditThatDeletesOneOfThem)
{
    const ChainDeletion c = GetParam();
    mMixer = true;
    mBusDepth = c.depth;
    start(0);
    PlaybackSystem* playback = mManager->playbackSystem();
    const auto present = [&](int stage) { return playback->findBusInstance(stageId(stage), GLOBAL_INDEX) != nullptr; };
    // True only if every stage agrees with the predicate, so a bus that lingers fails it as much
    // as one that is missing.
    const auto chainIs = [&](const std::function<bool(int)>& expected) {
        for (int stage = 0; stage < c.depth; stage++)
            if (present(stage) != expected(stage))
                return false;
        return true;
    };
    // The fixture's instance holds the chain too. It has to go first, or the buses would stay for
    // its sake and not for the lock's.
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    ASSERT_TRUE(updateUntil(mSystem, [&] { return chainIs([](int) { return false; }); }, 10.0));

    Sarnel::Bus* bus = nullptr;
    ASSERT_EQ(mSystem->getBus(stagePath(c.locked).c_str(), &bus), ZEVO_OK);
    ASSERT_EQ(bus->lockChannelGroup(), ZEVO_OK);
    ChannelGroup* group = nullptr;
    ASSERT_TRUE(updateUntil(mSystem, [&] { return bus->getChannelGroup(&group) == ZEVO_OK && group; }, 10.0));
    // With depth 3 and the lock on stage 1, stages 0 and 1 are there and stage 2 is not: a lock
    // holds upwards, never downwards.
    ASSERT_TRUE(chainIs([&](int stage) { return stage <= c.locked; }));

    // As a live update deletes it: out of the loaded bank that lists it, through its factory.
    ObjectLookup* lookup = mManager->models().lookup();
    ASSERT_EQ(destroyThroughFactory(mManager->models().mGroupBusFactory, lookup->get<GroupBusModel>(stageId(c.deleted)),
                  &lookup->getBankModelFactory()->models()->repository<RuntimeBankModel>()),
        ZEVO_OK);
    // With depth 4, the lock on 3 and stage 1 deleted, stages 2 and 3 stay. Stage 1 goes with its
    // model, and stage 0 goes because only stage 1 held it. If the locked stage is the deleted
    // one, none stays.
    const auto stays = [&](int stage) { return stage > c.deleted && stage <= c.locked; };
    EXPECT_TRUE(updateUntil(mSystem, [&] { return chainIs(stays); }, 10.0));
    playback->forEachBusInstance([&](BusInstance* instance) {
        // No bus left may point to a model that the lookup no longer gives for its id, such as the
        // deleted one.
        EXPECT_EQ(instance->model(), mManager->models().lookup()->get<BusModel>(instance->id()));
    });
    if (c.locked > c.deleted) {
        // The lock survives the deletion above it, so the game can still reach the channel group
        // through the handle it had.
        ASSERT_EQ(bus->getChannelGroup(&group), ZEVO_OK);
        ChannelGroup* parent = nullptr;
        ChannelGroup* engineMaster = nullptr;
        Zevo::System* engine = nullptr;
        ASSERT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        ASSERT_EQ(engine->getMasterChannelGroup(&engineMaster), ZEVO_OK);
        // The stage just below the deleted one is the topmost survivor, the one whose parent went
        // away.
        ASSERT_EQ(playback->findBusInstance(stageId(c.deleted + 1), GLOBAL_INDEX)->channelGroup()->getParentGroup(&parent),
                  ZEVO_OK);
        EXPECT_EQ(parent, engineMaster) << "the delete cut the routing of the bus below it";
        ASSERT_EQ(bus->unlockChannelGroup(), ZEVO_OK);
    } else {
        // An invalid handle, not the "not loaded" of an idle bus: the shadow went with the model,
        // so there is nothing left to unlock.
        EXPECT_EQ(bus->getChannelGroup(&group), ZEVO_ERR_INVALID_HANDLE) << "the locked bus went";
    }
    EXPECT_TRUE(updateUntil(mSystem, [&] { return chainIs([](int) { return false; }); }, 10.0));
}

// Each row keeps deleted <= locked < depth, which the test relies on when it takes "not above the
// locked stage" to mean that the locked bus itself was deleted.
const ChainDeletion ChainDeletions[] = { { 2, 1, 1 }, { 2, 1, 0 }, { 3, 2, 2 }, { 3, 2, 1 }, { 3, 2, 0 }, { 3, 1, 1 },
    { 3, 1, 0 }, { 4, 3, 1 } };

INSTANTIATE_TEST_SUITE_P(EachStage, PublicBusChain, ::testing::ValuesIn(ChainDeletions),
    [](const ::testing::TestParamInfo<ChainDeletion>& info) {
        // Gives names such as Depth4Locked3Deleted1. Googletest needs them unique and made of
        // letters, digits and underscores, so all three fields take part.
        return "Depth" + std::to_string(info.param.depth) + "Locked" + std::to_string(info.param.locked) + "Deleted"
            + std::to_string(info.param.deleted);
    });

} // namespace
