// Sends into return buses: a return bus plays through the engine's return unit at the tail of its group, a
// send names that unit and feeds it at its level, and the send lets go of the return bus when either goes.
#include "playback_test_support.h"
#include "runtime_test_support.h"
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_factories.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zevo;
using namespace PlaybackTest;
using RuntimeTest::guid;

namespace {

/// The global master bus of the test bank, and the ids this test adds.
const uint32_t kMasterBus = 1, kReturnBus = 50, kSend = 51, kGroupBus = 60, kSubTrack = 62;

struct Route
{
    const char* name;
    /// The event's master track level in decibels (-80 silences its own output).
    float trackDecibels;
    /// Whether the track has a pre-fader send, and whether that send names the return bus.
    bool send, toReturn;
};

class SendRender : public ::testing::TestWithParam<Route>
{
};

/// The sum of squares of a rendering.
double energyOf(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += (double)s * s;
    return sum;
}

/// Renders the test event once through `route`; `returnUnits` receives the send's and the return's ids.
std::vector<float> render(const Route& route, int* sendId, int* returnId)
{
    std::vector<float> left;
    PlaybackRuntime runtime(48000);
    EXPECT_TRUE(runtime.loadEventBank());
    EXPECT_NE(runtime.holdWaveform(0), nullptr);
    ManagerModels& models = runtime.manager()->models();
    ObjectLookup* lookup = models.lookup();
    EventModel* event = lookup->get<EventModel>(eventId(0));
    MasterBusModel* track = lookup->get<MasterBusModel>(event->masterTrack());
    track->mVolume = route.trackDecibels;
    ReturnBusModel* returnBus = nullptr;
    EXPECT_EQ(models.mReturnBusFactory->create(guid(kReturnBus), true, &returnBus), ZEVO_OK);
    returnBus->mOutput = guid(kMasterBus);
    if (route.send) {
        SendEffectModel* send = nullptr;
        EXPECT_EQ(models.mSendEffectFactory->create(guid(kSend), &send), ZEVO_OK);
        send->mLevel = 0.0f;
        if (route.toReturn)
            send->mReturnBus = guid(kReturnBus);
        track->mPreFaderEffects.add(guid(kSend));
    }

    EventInstance* instance = nullptr;
    EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    if (!instance)
        return left;
    EXPECT_EQ(instance->loadSoundData(), ZEVO_OK);
    runtime.update(3);
    if (route.send) {
        EffectInstance* send = instance->masterTrack()->mPreFaderEffects[0];
        EXPECT_EQ(send->dsp()->getParameterInt(0, sendId, nullptr, 0), ZEVO_OK);
        if (send->mReturnBus) {
            BusInstance* bus = send->mReturnBus;
            int type = 0, at = -1, count = 0;
            EXPECT_EQ(bus->mReturnDSP->getType(&type), ZEVO_OK);
            EXPECT_EQ(type, ZEVO_DSP_TYPE_RETURN);
            EXPECT_EQ(bus->channelGroup()->getDSPIndex(bus->mReturnDSP, &at), ZEVO_OK);
            EXPECT_EQ(bus->channelGroup()->getNumDSPs(&count), ZEVO_OK);
            EXPECT_EQ(at, count - 1) << "the return unit is the tail of its group";
            EXPECT_EQ(bus->mReturnDSP->getParameterInt(0, returnId, nullptr, 0), ZEVO_OK);
            // Connecting a connected send again is refused and takes no second reference on the bus.
            ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
            EXPECT_EQ(send->connectReturnOutput(guid(kReturnBus)), ZEVO_ERR_INTERNAL);
            EXPECT_EQ(send->mReturnBus, bus);
        }
    }
    EXPECT_EQ(instance->start(), ZEVO_OK);
    EXPECT_EQ(instance->release(), ZEVO_OK);
    for (int i = 0; i < 200 && runtime.playback()->eventInstanceCount() > 0; i++)
        runtime.update();
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0);
    runtime.update(8);
    EXPECT_EQ(runtime.playback()->busInstanceCount(), 1) << "the send gave the return bus back with the event";
    left = runtime.finish();
    return left;
}

TEST_P(SendRender, TheReturnBusPlaysWhatTheSendFeedsIt)
{
    const Route& route = GetParam();
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    int unused = 0, sendId = -2, returnId = -3;
    const std::vector<float> direct = render(Route { "direct", 0.0f, false, false }, &unused, &unused);
    const std::vector<float> routed = render(route, &sendId, &returnId);
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart) << "everything the runtime made is freed";
    const double reference = energyOf(direct);
    ASSERT_GT(reference, 0.01) << "the event is heard on its own";
    if (route.toReturn) {
        EXPECT_EQ(sendId, returnId) << "the send names the return unit";
        EXPECT_NEAR(energyOf(routed), reference, reference * 0.02) << "the whole sound comes back through the return";
    } else {
        EXPECT_EQ(sendId, -1) << "a send without a return names none";
        EXPECT_EQ(energyOf(routed), 0.0) << "nothing reaches the master but through the track";
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, SendRender,
                         ::testing::Values(Route { "ThroughTheReturn", -80.0f, true, true },
                                           Route { "SendWithoutReturn", -80.0f, true, false }),
                         [](const ::testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

/// Where a send sits, what its return bus's model says (a damaged bank may clear the global flag of a return the
/// mixer's buses send into, or route a return back into the bus that feeds it) and what comes of it.
enum class SendHolder { GlobalGroupBus, MasterTrack, SubTrack };
enum class ReturnTarget { MixerMaster, MasterTrack, Holder };
enum class SendOutcome { Connects, SendsNowhere, Refused };

struct SendOwner
{
    const char* name;
    SendHolder holder;
    bool returnGlobal;
    ReturnTarget returnTo;
    SendOutcome outcome;
};

class SendLetsGo : public ::testing::TestWithParam<SendOwner>
{
};

// The send gives back the reference it took on its return bus as it goes, whatever the return's model says: a
// reference kept would hold the return, and the master it plays into, for as long as the runtime lives (after
// their bank went, out of everyone's reach). A send of an event into a return that is neither shared nor one of
// the event's tracks would make a bus of no tree, which nothing takes down: it sends nowhere. A return that plays
// back into the bus that sends into it is refused as a loop of outputs is, never built without end.
TEST_P(SendLetsGo, TheReturnBusGoesWithTheLastSendIntoIt)
{
    const SendOwner& owner = GetParam();
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    {
        ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
        PlaybackRuntime runtime(48000, false);
        ASSERT_TRUE(runtime.loadEventBank());
        ManagerModels& models = runtime.manager()->models();
        ObjectLookup* lookup = models.lookup();
        EventModel* event = lookup->get<EventModel>(eventId(0));
        MasterBusModel* track = lookup->get<MasterBusModel>(event->masterTrack());
        BusModel* holder = track;
        ZEVO_GUID holderId = event->masterTrack();
        if (owner.holder == SendHolder::GlobalGroupBus || owner.holder == SendHolder::SubTrack) {
            const bool global = owner.holder == SendHolder::GlobalGroupBus;
            GroupBusModel* group = nullptr;
            holderId = guid(global ? kGroupBus : kSubTrack);
            ASSERT_EQ(models.mGroupBusFactory->create(holderId, global, &group), ZEVO_OK);
            group->mOutput = global ? guid(kMasterBus) : event->masterTrack();
            if (!global)
                track->mInputs.add(holderId);
            holder = group;
        }
        ReturnBusModel* returnBus = nullptr;
        ASSERT_EQ(models.mReturnBusFactory->create(guid(kReturnBus), owner.returnGlobal, &returnBus), ZEVO_OK);
        switch (owner.returnTo) {
        case ReturnTarget::MixerMaster:
            returnBus->mOutput = guid(kMasterBus);
            break;
        case ReturnTarget::MasterTrack:
            returnBus->mOutput = event->masterTrack();
            track->mInputs.add(guid(kReturnBus));
            break;
        case ReturnTarget::Holder:
            returnBus->mOutput = holderId;
            break;
        }
        SendEffectModel* send = nullptr;
        ASSERT_EQ(models.mSendEffectFactory->create(guid(kSend), &send), ZEVO_OK);
        send->mReturnBus = guid(kReturnBus);
        holder->mPreFaderEffects.add(guid(kSend));

        PlaybackSystem* playback = runtime.playback();
        const int busesBefore = playback->busInstanceCount();
        BusInstance* sender = nullptr;
        EventInstance* instance = nullptr;
        ZEVO_RESULT made = ZEVO_OK;
        if (owner.holder == SendHolder::GlobalGroupBus) {
            made = playback->acquireBusInstance(holderId, GLOBAL_INDEX, &sender);
        } else if ((made = playback->createEventInstance(eventId(0), &instance)) == ZEVO_OK) {
            ASSERT_EQ(instance->getTrack(holderId, &sender), ZEVO_OK);
        }
        if (owner.outcome == SendOutcome::Refused) {
            EXPECT_EQ(made, ZEVO_ERR_OBJECT_NOTFOUND);
            EXPECT_TRUE(log.contains("lead back into it"));
        } else {
            ASSERT_EQ(made, ZEVO_OK);
            ASSERT_NE(sender, nullptr);
            ASSERT_EQ(sender->mPreFaderEffects.count(), 1);
            EXPECT_EQ(sender->mPreFaderEffects[0]->mReturnBus != nullptr, owner.outcome == SendOutcome::Connects);
            if (instance) {
                ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
            }
            runtime.update(3);
            if (instance) {
                ASSERT_EQ(instance->start(), ZEVO_OK);
                ASSERT_EQ(instance->release(), ZEVO_OK);
            } else {
                ASSERT_EQ(playback->releaseBusInstance(sender), ZEVO_OK);
            }
        }
        for (int i = 0; i < 400 && (playback->eventInstanceCount() > 0 || playback->busInstanceCount() > busesBefore);
             i++)
            runtime.update();
        EXPECT_EQ(playback->eventInstanceCount(), 0);
        EXPECT_EQ(playback->busInstanceCount(), busesBefore) << "the return bus went with the send into it";
        runtime.finish();
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart) << "everything the runtime made is freed";
}

INSTANTIATE_TEST_SUITE_P(
    Owners, SendLetsGo,
    ::testing::Values(
        SendOwner { "GroupBusIntoGlobalReturn", SendHolder::GlobalGroupBus, true, ReturnTarget::MixerMaster, SendOutcome::Connects },
        SendOwner { "GroupBusIntoReturnNotMarkedGlobal", SendHolder::GlobalGroupBus, false, ReturnTarget::MixerMaster,
                    SendOutcome::Connects },
        SendOwner { "GroupBusIntoAReturnBackIntoIt", SendHolder::GlobalGroupBus, true, ReturnTarget::Holder, SendOutcome::Refused },
        SendOwner { "TrackIntoGlobalReturn", SendHolder::MasterTrack, true, ReturnTarget::MixerMaster, SendOutcome::Connects },
        SendOwner { "SubTrackIntoItsEventsOwnReturn", SendHolder::SubTrack, false, ReturnTarget::MasterTrack,
                    SendOutcome::Connects },
        SendOwner { "TrackIntoReturnNotMarkedGlobalThatPlaysIntoTheMixer", SendHolder::MasterTrack, false,
                    ReturnTarget::MixerMaster, SendOutcome::SendsNowhere },
        SendOwner { "TrackIntoAReturnBackIntoIt", SendHolder::MasterTrack, false, ReturnTarget::Holder, SendOutcome::Refused },
        SendOwner { "SubTrackIntoAReturnBackIntoIt", SendHolder::SubTrack, false, ReturnTarget::Holder, SendOutcome::Refused }),
    [](const ::testing::TestParamInfo<SendOwner>& info) { return std::string(info.param.name); });

} // namespace
