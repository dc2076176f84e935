// Mixer wiring through handles: routing without cycles or mixed mixer and event buses, effect chains,
// sends, side-chain targets and VCA strips, each with the notifications it sends and the refusals that
// leave the graph as it was.
#include "mixer_graph.h"

#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_vcamodel.h"

using namespace Zevo;
using HandleTest::EditCase;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

typedef EditCase<MixerGraph> Case;

// Builds the handle from an id and the graph's lookup alone, so a row can name a bus that its own
// setup created (#13) or an id with nothing behind it (#998), which add() then refuses with
// "routable != 0".
MixinValue<RoutableHandle> routable(MixerGraph& g, uint32_t n) { return MixinValue<RoutableHandle>(guid(n), g.rt.lookup()); }

} // namespace

// Before linking, add() walks the output chain upward from the receiving bus, looking for the
// routable being added. The walk counts the receiving bus itself, which is why a bus into itself
// fails with the same "!visitor.targetFound()" as a longer cycle. A mixer bus under an event bus,
// or an instrument under a mixer bus, is refused by the outputIsGlobal comparison instead.
TEST(HandleRouting, BusInputsTable)
{
    // Each row gives a name, an optional setup (nullptr for none), the edit under test, its result
    // code, the assertion text expected on refusal and the notifications expected. Only the edit's
    // notifications are listed: the "remove" row's setup also routes #2, yet the row expects just
    // onClearOutput. Check order shows in the codes. Adding the same input twice also meets a
    // routable that has an output, but the duplicate check comes first, so the row expects
    // ZEVO_ERR_INVALID_PARAM and not ZEVO_ERR_INTERNAL.
    HandleTest::runEditCases<MixerGraph>({
        {"mixer bus into the master", nullptr, [](MixerGraph& g) { return g.inputsOf(guid(1)).add(g.a); }, ZEVO_OK, "",
         {"Routable.onSetOutput(#2, #1)"}},
        {"event bus into its master track also tells the event", nullptr,
         [](MixerGraph& g) { return g.eventMaster.toBusWithInputs().add(g.eventGroup); }, ZEVO_OK, "",
         {"Routable.onSetOutput(#10, #11)", "Event.onRouteInput(#12, #10)"}},
        {"event bus through a group to the master track",
         [](MixerGraph& g) {
             // Hanging #10 under the master track #11 first puts the later add of #13 two levels
             // below the event. The event #12 must still be told, and with #13, the routable just
             // added, not with #10, the group it went into.
             EXPECT_EQ(g.eventMaster.toBusWithInputs().add(g.eventGroup), ZEVO_OK);
             // The handle only receives the result of the create call; the edit finds the bus
             // again by its id. Passing false makes a bus of the event side, as #10 would refuse a
             // mixer bus.
             GroupBusHandle inner;
             EXPECT_EQ(g.rt.m->createGroupBus(guid(13), false, &inner), ZEVO_OK);
         },
         [](MixerGraph& g) { return g.eventGroup.toBusWithInputs().add(routable(g, 13)); },
         ZEVO_OK, "", {"Routable.onSetOutput(#13, #10)", "Event.onRouteInput(#12, #13)"}},
        {"an instrument tells only itself", nullptr, [](MixerGraph& g) { return g.eventMaster.toBusWithInputs().add(g.instrument); },
         ZEVO_OK, "", {"Routable.onSetOutput(#20, #11)"}},
        {"mixer bus into an event bus", nullptr, [](MixerGraph& g) { return g.eventGroup.toBusWithInputs().add(g.a); },
         ZEVO_ERR_INVALID_PARAM, "outputIsGlobal == inputIsGlobal", {}},
        {"instrument into a mixer bus", nullptr, [](MixerGraph& g) { return g.a.toBusWithInputs().add(g.instrument); },
         ZEVO_ERR_INVALID_PARAM, "outputIsGlobal == inputIsGlobal", {}},
        {"a bus into itself", nullptr, [](MixerGraph& g) { return g.a.toBusWithInputs().add(g.a); }, ZEVO_ERR_INVALID_PARAM,
         "!visitor.targetFound()", {}},
        {"a bus into one it feeds through another",
         [](MixerGraph& g) {
             // Leaves the output chain c -> b -> a. Adding a to c then walks #4, #3, #2 and meets
             // a at the third step, so the link that would close the ring is refused.
             EXPECT_EQ(g.a.toBusWithInputs().add(g.b), ZEVO_OK);
             EXPECT_EQ(g.b.toBusWithInputs().add(g.c), ZEVO_OK);
         },
         [](MixerGraph& g) { return g.c.toBusWithInputs().add(g.a); }, ZEVO_ERR_INVALID_PARAM, "!visitor.targetFound()", {}},
        {"a routable that has an output", [](MixerGraph& g) { EXPECT_EQ(g.master.toBusWithInputs().add(g.a), ZEVO_OK); },
         [](MixerGraph& g) { return g.b.toBusWithInputs().add(g.a); }, ZEVO_ERR_INTERNAL, "!routable->output().isValid()", {}},
        {"the same input twice", [](MixerGraph& g) { EXPECT_EQ(g.master.toBusWithInputs().add(g.a), ZEVO_OK); },
         [](MixerGraph& g) { return g.master.toBusWithInputs().add(g.a); }, ZEVO_ERR_INVALID_PARAM,
         "!bwi->inputs().contains(routable->id())", {}},
        {"a bus that does not resolve", nullptr, [](MixerGraph& g) { return g.inputsOf(guid(999)).add(g.a); },
         ZEVO_ERR_INVALID_HANDLE, "bwi != 0", {}},
        {"a routable that does not resolve", nullptr, [](MixerGraph& g) { return g.inputsOf(guid(1)).add(routable(g, 998)); },
         ZEVO_ERR_INVALID_HANDLE, "routable != 0", {}},
        {"a return bus on the output chain", [](MixerGraph& g) { g.find<GroupBusModel>(guid(3))->mOutput = guid(40); },
         [](MixerGraph& g) { return g.b.toBusWithInputs().add(g.a); }, ZEVO_ERR_INTERNAL, "false", {}},
        {"loaded outputs that loop end the walk",
         [](MixerGraph& g) {
             // Writes the outputs straight into the models, because add() would refuse to build
             // this ring. The walk from b goes #3, #4, #3 and never meets a (#2), so the search
             // for the target cannot end it; the repeated bus has to, and that counts as broken
             // data (ZEVO_ERR_INTERNAL), not as a bad argument.
             g.find<GroupBusModel>(guid(3))->mOutput = guid(4);
             g.find<GroupBusModel>(guid(4))->mOutput = guid(3);
         },
         [](MixerGraph& g) { return g.b.toBusWithInputs().add(g.a); }, ZEVO_ERR_INTERNAL, "loop", {}},
        {"a loaded output naming no bus", [](MixerGraph& g) { g.find<GroupBusModel>(guid(3))->mOutput = guid(777); },
         [](MixerGraph& g) { return g.b.toBusWithInputs().add(g.a); }, ZEVO_ERR_INTERNAL, "output", {}},
        {"a loop through a master bus that was routed",
         [](MixerGraph& g) {
             // A master bus may itself be an input, so the walk must not stop on reaching one. The
             // chain here is b -> master -> a, and adding a to b is caught only by following the
             // master's own output.
             EXPECT_EQ(g.a.toBusWithInputs().add(g.master), ZEVO_OK);
             EXPECT_EQ(g.master.toBusWithInputs().add(g.b), ZEVO_OK);
         },
         [](MixerGraph& g) { return g.b.toBusWithInputs().add(g.a); }, ZEVO_ERR_INVALID_PARAM, "!visitor.targetFound()", {}},
        {"a master bus below itself", [](MixerGraph& g) { EXPECT_EQ(g.master.toBusWithInputs().add(g.a), ZEVO_OK); },
         [](MixerGraph& g) { return g.a.toBusWithInputs().add(g.master); }, ZEVO_ERR_INVALID_PARAM, "!visitor.targetFound()", {}},
        {"remove", [](MixerGraph& g) { EXPECT_EQ(g.master.toBusWithInputs().add(g.a), ZEVO_OK); },
         [](MixerGraph& g) { return g.master.toBusWithInputs().remove(g.a); }, ZEVO_OK, "", {"Routable.onClearOutput(#2, #1)"}},
        {"remove an input the bus lacks", nullptr, [](MixerGraph& g) { return g.master.toBusWithInputs().remove(g.a); },
         ZEVO_ERR_INVALID_PARAM, "inputIter.isValid()", {}},
        {"remove an input whose output is elsewhere",
         [](MixerGraph& g) { EXPECT_EQ(g.find<MasterBusModel>(guid(1))->mInputs.add(guid(2)), ZEVO_OK); },
         [](MixerGraph& g) { return g.master.toBusWithInputs().remove(g.a); }, ZEVO_ERR_INTERNAL,
         "routable->output() == bwi->id()", {}},
    });
}

// Inputs are kept in id order whatever order they were added in, and a routable can be unlinked
// from either end: by remove() on the bus or by detachOutput() on the routable.
TEST(HandleRouting, InputsStaySortedAndRoutingCanBeUndone)
{
    MixerGraph g;
    // Stops here if the graph could not be set up, since the steps below use its handles and
    // models directly.
    ASSERT_TRUE(g.rt.ready());
    BusWithInputsHandle master = g.master.toBusWithInputs();
    // The order c, a, b is deliberately not the order of their ids #4, #2, #3, so a list that
    // merely appended would not come out sorted by luck.
    ASSERT_EQ(master.add(g.c), ZEVO_OK);
    ASSERT_EQ(master.add(g.a), ZEVO_OK);
    ASSERT_EQ(master.add(g.b), ZEVO_OK);
    MasterBusModel* bus = g.find<MasterBusModel>(guid(1));
    // The order is that of the raw GUID bytes, not of the small numbers given to guid(). The
    // strict comparison also rules out the same id appearing twice in a row.
    for (int i = 1; i < bus->mInputs.count(); i++)
        EXPECT_LT(memcmp(&bus->mInputs[i - 1], &bus->mInputs[i], sizeof(ZEVO_GUID)), 0);
    EXPECT_TRUE(master.input(0).isMixinValid());
    // An index given to input() is a position in the sorted list, so it can shift when another
    // input is added or removed; it does not record the order of the add() calls.
    EXPECT_TRUE(mixinIdOf(master.input(2)) == bus->mInputs[2]);
    {
        // Three inputs make 0 to 2 the valid indexes, so 3 is the first one past the end and -1
        // the first one below. Both give a handle with an empty id instead of an error code.
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        EXPECT_FALSE(guidIsValid(mixinIdOf(master.input(3)))) << "out of range gives the empty value";
        EXPECT_FALSE(guidIsValid(mixinIdOf(master.input(-1))));
    }
    // Reads the link from the input's side: add() records it twice, in the bus's sorted inputs and
    // as the output of the routable, and both must agree.
    EXPECT_TRUE(static_cast<RoutableHandle&>(g.a).output().id() == guid(1));
    // A routable is never moved: remove it first, then the same add succeeds elsewhere.
    ASSERT_EQ(master.remove(g.a), ZEVO_OK);
    EXPECT_EQ(g.b.toBusWithInputs().add(g.a), ZEVO_OK);
    // Detaching needs no mention of the bus, as the routable knows its output. With no output
    // left, a second call still returns ZEVO_OK, whereas remove() on a bus that lacks the input is
    // refused.
    EXPECT_EQ(static_cast<RoutableHandle&>(g.a).detachOutput(), ZEVO_OK);
    EXPECT_FALSE(guidIsValid(g.find<GroupBusModel>(guid(2))->output()));
    EXPECT_EQ(static_cast<RoutableHandle&>(g.a).detachOutput(), ZEVO_OK) << "nothing to detach";
}

// An effect sits in at most one chain of one bus, and it records that bus as its parent. The valid
// insert positions run from 0 up to and including the current size: an empty chain takes index 0
// and refuses 1, while a chain of one effect takes 1 as its end.
TEST(HandleRouting, EffectChainTable)
{
    // These two make list handles from a bare bus number, so a row can also aim at bus #999, which
    // does not exist. The rows capture them by reference, which holds because the table is run
    // before this scope ends.
    auto pre = [](MixerGraph& g, uint32_t bus) { return PreFaderEffectListHandle(guid(bus), g.rt.lookup()); };
    auto post = [](MixerGraph& g, uint32_t bus) { return PostFaderEffectListHandle(guid(bus), g.rt.lookup()); };
    // Similar refusals differ in where they stop. Adding an effect twice to one chain fails on the
    // list check, although its parent bus is set too; an effect held by another bus fails on the
    // parent check. On removal, a wrong bus fails the parent comparison, while the other chain of
    // the right bus passes it and fails only when the effect is looked up. Leaving a parent bus
    // that no longer resolves succeeds without a notification, but leaving with no parent set is
    // an error.
    HandleTest::runEditCases<MixerGraph>({
        {"pre-fader add", nullptr, [&](MixerGraph& g) { return pre(g, 2).add(0, g.e0); }, ZEVO_OK, "",
         {"Bus.onAddPreFaderEffect(#2, 0, #60)"}},
        {"post-fader add at the end", [&](MixerGraph& g) { EXPECT_EQ(post(g, 2).add(0, g.e0), ZEVO_OK); },
         [&](MixerGraph& g) { return post(g, 2).add(1, g.e1); }, ZEVO_OK, "", {"Bus.onAddPostFaderEffect(#2, 1, #61)"}},
        {"index past the end", nullptr, [&](MixerGraph& g) { return pre(g, 2).add(1, g.e0); }, ZEVO_ERR_INTERNAL,
         "index >= 0 && index <= mSize", {}},
        {"negative index", nullptr, [&](MixerGraph& g) { return pre(g, 2).add(-1, g.e0); }, ZEVO_ERR_INTERNAL,
         "index >= 0 && index <= mSize", {}},
        {"an effect in another chain", [&](MixerGraph& g) { EXPECT_EQ(post(g, 3).add(0, g.e0), ZEVO_OK); },
         [&](MixerGraph& g) { return pre(g, 2).add(0, g.e0); }, ZEVO_ERR_INVALID_PARAM, "!effect->parentBus().isValid()", {}},
        {"the same effect twice", [&](MixerGraph& g) { EXPECT_EQ(pre(g, 2).add(0, g.e0), ZEVO_OK); },
         [&](MixerGraph& g) { return pre(g, 2).add(1, g.e0); }, ZEVO_ERR_INVALID_PARAM, "!list->contains(effectHandle.id())", {}},
        {"a bus that does not resolve", nullptr, [&](MixerGraph& g) { return pre(g, 999).add(0, g.e0); }, ZEVO_ERR_INTERNAL,
         "list != 0", {}},
        {"an effect that does not resolve", nullptr,
         [&](MixerGraph& g) { return pre(g, 2).add(0, MixinValue<EffectHandle>(guid(998), g.rt.lookup())); },
         ZEVO_ERR_INVALID_HANDLE, "effect != 0", {}},
        {"remove tells the index it had",
         [&](MixerGraph& g) {
             // Two effects are needed so that the removed one sits at index 1. With a single
             // effect the reported index would be 0 and could not be told from a default.
             EXPECT_EQ(pre(g, 2).add(0, g.e0), ZEVO_OK);
             EXPECT_EQ(pre(g, 2).add(1, g.e1), ZEVO_OK);
         },
         [&](MixerGraph& g) { return pre(g, 2).remove(g.e1); }, ZEVO_OK, "", {"Bus.onRemovePreFaderEffect(#2, 1, #61)"}},
        {"remove from the wrong bus", [&](MixerGraph& g) { EXPECT_EQ(pre(g, 3).add(0, g.e0), ZEVO_OK); },
         [&](MixerGraph& g) { return pre(g, 2).remove(g.e0); }, ZEVO_ERR_INVALID_PARAM, "effect->parentBus() == bus->id()", {}},
        {"remove from the other chain of its bus", [&](MixerGraph& g) { EXPECT_EQ(pre(g, 2).add(0, g.e0), ZEVO_OK); },
         [&](MixerGraph& g) { return post(g, 2).remove(g.e0); }, ZEVO_ERR_INTERNAL, "effectIter.isValid()", {}},
        {"remove on a bus that does not resolve", nullptr, [&](MixerGraph& g) { return pre(g, 999).remove(g.e0); },
         ZEVO_ERR_INVALID_HANDLE, "bus != 0", {}},
        {"leave whichever chain holds it", [&](MixerGraph& g) { EXPECT_EQ(post(g, 4).add(0, g.e1), ZEVO_OK); },
         [](MixerGraph& g) { return static_cast<EffectHandle&>(g.e1).removeFromParentBus(); }, ZEVO_OK, "",
         {"Bus.onRemovePostFaderEffect(#4, 0, #61)"}},
        {"leave a bus that is gone", [](MixerGraph& g) { g.find<BuiltInEffectModel>(guid(60))->mParentBus = guid(777); },
         [](MixerGraph& g) { return static_cast<EffectHandle&>(g.e0).removeFromParentBus(); }, ZEVO_OK, "", {}},
        {"leave without a bus", nullptr, [](MixerGraph& g) { return static_cast<EffectHandle&>(g.e0).removeFromParentBus(); },
         ZEVO_ERR_INVALID_HANDLE, "effect->parentBus().isValid()", {}},
    });
}

// Unlike bus inputs, effects keep the positions the caller chose, and adding an effect also stamps
// it with the scope of the bus it joins.
TEST(HandleRouting, EffectChainKeepsTheCallersOrderAndTheBusScope)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    // An event bus is used so that the scope flag checked below comes out as 0; the mixer bus used
    // later gives 1.
    PreFaderEffectListHandle pre = static_cast<BusHandle&>(g.eventGroup).preFaderEffects();
    ASSERT_EQ(pre.add(0, g.e0), ZEVO_OK);
    // Inserting at 0 again pushes the first effect along, so the chain reads #61, #60, the reverse
    // of the order of adding.
    ASSERT_EQ(pre.add(0, g.e1), ZEVO_OK);
    EXPECT_EQ(pre.count(), 2);
    EXPECT_TRUE(mixinIdOf(pre.effect(0)) == guid(61));
    EXPECT_TRUE(mixinIdOf(pre.effect(1)) == guid(60));
    EXPECT_TRUE(pre.contains(g.e0));
    // The two chains of a bus are separate lists: membership in one does not show in the other,
    // even though the parent bus is the same.
    EXPECT_FALSE(static_cast<BusHandle&>(g.eventGroup).postFaderEffects().contains(g.e0));
    EXPECT_EQ(g.find<BuiltInEffectModel>(guid(60))->mIsGlobal, 0) << "an event bus's effect is not global";
    // The effect has to leave its chain before it joins another, since add() refuses an effect
    // whose parent bus is set.
    ASSERT_EQ(pre.remove(g.e0), ZEVO_OK);
    ASSERT_EQ(static_cast<BusHandle&>(g.a).postFaderEffects().add(0, g.e0), ZEVO_OK);
    // The same effect has gone from 0 to 1, so the flag follows the latest add() and is not fixed
    // when the effect is created.
    EXPECT_EQ(g.find<BuiltInEffectModel>(guid(60))->mIsGlobal, 1) << "a mixer bus's effect is global";
    {
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        // Only #61 is left in the chain, so index 5 is out of range and gives an empty handle.
        EXPECT_FALSE(pre.effect(5).isMixinValid());
        PreFaderEffectListHandle missing(guid(999), g.rt.lookup());
        // count() returns a plain number and has no way to report an error. A bus that does not
        // resolve therefore reads as an empty chain, and only the logged assertions below tell the
        // two apart.
        EXPECT_EQ(missing.count(), 0);
        EXPECT_TRUE(capture.contains("assertion: 'bus' failed"));
        EXPECT_TRUE(capture.contains("assertion: 'list != 0' failed"));
    }
}

// A connection is stored on both sides, as the return bus held by the send and as the send's id in
// that bus's list, and either side can end it with the same Send.onDisconnect.
TEST(HandleRouting, SendTable)
{
    // Some rows write one side of the link into the model to get a half-made connection. With only
    // the bus listing #62, remove() passes the list check and fails on returnID(). With only the
    // send pointing at #40, disconnect() finds the bus but not its own entry there. Connecting to
    // #2, a group bus that does exist, fails as if it were missing, because the lookup asks for a
    // bus with sends.
    HandleTest::runEditCases<MixerGraph>({
        {"connect", nullptr, [](MixerGraph& g) { return g.send.connect(g.ret.toBusWithSends()); }, ZEVO_OK, "",
         {"Send.onConnect(#62, #40)"}},
        {"connect twice", [](MixerGraph& g) { EXPECT_EQ(g.send.connect(g.ret.toBusWithSends()), ZEVO_OK); },
         [](MixerGraph& g) { return g.send.connect(g.ret.toBusWithSends()); }, ZEVO_ERR_INVALID_PARAM,
         "!bus->sends().contains(send->id())", {}},
        {"connect to a bus that is no return", nullptr,
         [](MixerGraph& g) { return g.send.connect(BusWithSendsHandle(guid(2), g.rt.lookup())); }, ZEVO_ERR_INVALID_HANDLE,
         "bus != 0", {}},
        {"the return bus disconnects a send", [](MixerGraph& g) { EXPECT_EQ(g.send.connect(g.ret.toBusWithSends()), ZEVO_OK); },
         [](MixerGraph& g) { return g.ret.toBusWithSends().remove(g.send); }, ZEVO_OK, "", {"Send.onDisconnect(#62, #40)"}},
        {"the return bus removes a send it lacks", nullptr, [](MixerGraph& g) { return g.ret.toBusWithSends().remove(g.send); },
         ZEVO_ERR_INVALID_PARAM, "bus->sends().contains(send.id())", {}},
        {"a send pointing elsewhere",
         [](MixerGraph& g) { EXPECT_EQ(g.find<ReturnBusModel>(guid(40))->mSends.add(guid(62)), ZEVO_OK); },
         [](MixerGraph& g) { return g.ret.toBusWithSends().remove(g.send); }, ZEVO_ERR_INTERNAL,
         "effect->returnID() == bus->id()", {}},
        {"disconnect a send that is not connected", nullptr, [](MixerGraph& g) { return g.send.disconnect(); },
         ZEVO_ERR_INVALID_HANDLE, "bus != 0", {}},
        {"disconnect a send its bus does not list", [](MixerGraph& g) { g.find<SendEffectModel>(guid(62))->mReturnBus = guid(40); },
         [](MixerGraph& g) { return g.send.disconnect(); }, ZEVO_ERR_INVALID_PARAM, "itr.isValid()", {}},
    });
}

// A target can be linked through the side-chain's target list or by connectTo(), and both send the
// same SideChain.onConnectTo. The link is held by the side-chain and by the target, so each route
// checks for duplicates before adding. Modulators are accepted only in Envelope mode.
TEST(HandleRouting, SideChainTable)
{
    // The two duplicate rows of the target list reach different checks. After a real add, the
    // target already lists #63 and the first check refuses. When only the side-chain's model lists
    // #60, that check passes and the side-chain's own list refuses. A missing target is
    // ZEVO_ERR_INVALID_PARAM here, while a missing side-chain in connectTo() is
    // ZEVO_ERR_INVALID_HANDLE.
    HandleTest::runEditCases<MixerGraph>({
        {"target list add", nullptr, [](MixerGraph& g) { return g.sideChain.targets().add(g.e0); }, ZEVO_OK, "",
         {"SideChain.onConnectTo(#63, #60)"}},
        {"target list add twice", [](MixerGraph& g) { EXPECT_EQ(g.sideChain.targets().add(g.e0), ZEVO_OK); },
         [](MixerGraph& g) { return g.sideChain.targets().add(g.e0); }, ZEVO_ERR_INVALID_PARAM,
         "!targetEffect.inputSideChains().contains(SideChainEffectHandle(id(), lookup()))", {}},
        {"target list add of a target missing on one side",
         [](MixerGraph& g) { EXPECT_EQ(g.find<SideChainEffectModel>(guid(63))->mTargetEffects.add(guid(60)), ZEVO_OK); },
         [](MixerGraph& g) { return g.sideChain.targets().add(g.e0); }, ZEVO_ERR_INVALID_PARAM,
         "!sideChain->targets().contains(targetEffect.id())", {}},
        {"target that does not resolve", nullptr,
         [](MixerGraph& g) { return g.sideChain.targets().add(MixinValue<EffectHandle>(guid(998), g.rt.lookup())); },
         ZEVO_ERR_INVALID_PARAM, "targetEffect.isValid()", {}},
        {"target list remove", [](MixerGraph& g) { EXPECT_EQ(g.sideChain.targets().add(g.e0), ZEVO_OK); },
         [](MixerGraph& g) { return g.sideChain.targets().remove(g.e0); }, ZEVO_OK, "", {"SideChain.onDisconnectFrom(#63, #60)"}},
        {"target list remove of an unconnected effect", nullptr, [](MixerGraph& g) { return g.sideChain.targets().remove(g.e0); },
         ZEVO_ERR_INVALID_PARAM, "targetEffect.inputSideChains().contains(SideChainEffectHandle(id(), lookup()))", {}},
        {"connect to", nullptr, [](MixerGraph& g) { return g.sideChain.connectTo(g.e1); }, ZEVO_OK, "",
         {"SideChain.onConnectTo(#63, #61)"}},
        {"connect to twice", [](MixerGraph& g) { EXPECT_EQ(g.sideChain.connectTo(g.e1), ZEVO_OK); },
         [](MixerGraph& g) { return g.sideChain.connectTo(g.e1); }, ZEVO_ERR_INVALID_PARAM,
         "!effect->sideChainInputs().contains(sideChain->id())", {}},
        {"disconnect from", [](MixerGraph& g) { EXPECT_EQ(g.sideChain.connectTo(g.e1), ZEVO_OK); },
         [](MixerGraph& g) { return g.sideChain.disconnectFrom(g.e1); }, ZEVO_OK, "", {"SideChain.onDisconnectFrom(#63, #61)"}},
        {"disconnect from an unconnected effect", nullptr, [](MixerGraph& g) { return g.sideChain.disconnectFrom(g.e1); },
         ZEVO_ERR_INVALID_PARAM, "effect->sideChainInputs().contains(sideChain->id())", {}},
        {"connect to an envelope modulator", nullptr, [](MixerGraph& g) { return g.sideChain.connectToModulator(g.envelope); },
         ZEVO_OK, "", {"SideChain.onConnectToModulator(#63, #70)"}},
        {"connect to an ADSR modulator", nullptr, [](MixerGraph& g) { return g.sideChain.connectToModulator(g.adsr); },
         ZEVO_ERR_INVALID_PARAM, "modulator->mode() == ModulationMode::Envelope", {}},
        {"connect to a modulator twice", [](MixerGraph& g) { EXPECT_EQ(g.sideChain.connectToModulator(g.envelope), ZEVO_OK); },
         [](MixerGraph& g) { return g.sideChain.connectToModulator(g.envelope); }, ZEVO_ERR_INVALID_PARAM,
         "!envelopeModulator->sideChainInputs().contains(sideChain->id())", {}},
        {"disconnect from a modulator", [](MixerGraph& g) { EXPECT_EQ(g.sideChain.connectToModulator(g.envelope), ZEVO_OK); },
         [](MixerGraph& g) { return g.sideChain.disconnectFromModulator(g.envelope); }, ZEVO_OK, "",
         {"SideChain.onDisconnectFromModulator(#63, #70)"}},
        {"disconnect from an unconnected modulator", nullptr,
         [](MixerGraph& g) { return g.sideChain.disconnectFromModulator(g.envelope); }, ZEVO_ERR_INVALID_PARAM,
         "envelopeModulator->sideChainInputs().contains(sideChain->id())", {}},
        {"a side-chain that does not resolve", nullptr,
         [](MixerGraph& g) { return SideChainEffectHandle(guid(999), g.rt.lookup()).connectTo(g.e0); }, ZEVO_ERR_INVALID_HANDLE,
         "sideChain != 0", {}},
    });
}

// The cycle search runs downward, from the strip being added through the strips it controls,
// looking for the VCA that would receive it. This is the opposite direction to bus routing, which
// climbs from the receiver through outputs. The search counts its starting point, so a VCA under
// itself is refused too.
TEST(HandleRouting, VCATable)
{
    // Membership is kept in the VCA's strips and in the strip's VCA list. Rows that fill in just
    // one of them show that add() and remove() check both, each with its own assertion text.
    HandleTest::runEditCases<MixerGraph>({
        {"a bus under a VCA", nullptr, [](MixerGraph& g) { return g.v0.strips().add(g.a); }, ZEVO_OK, "",
         {"MixerStrip.onAddToVCA(#2, #50)"}},
        {"a VCA under a VCA", nullptr, [](MixerGraph& g) { return g.v0.strips().add(g.v1); }, ZEVO_OK, "",
         {"MixerStrip.onAddToVCA(#51, #50)"}},
        {"a VCA under itself", nullptr, [](MixerGraph& g) { return g.v0.strips().add(g.v0); }, ZEVO_ERR_INVALID_PARAM,
         "!visitor.vcaFound()", {}},
        {"a VCA under one it controls through another",
         [](MixerGraph& g) {
             // Builds v2 over v1 over v0. Adding v2 to v0 then searches #52, #51, #50 and finds
             // the receiving VCA at the third step.
             EXPECT_EQ(g.v2.strips().add(g.v1), ZEVO_OK);
             EXPECT_EQ(g.v1.strips().add(g.v0), ZEVO_OK);
         },
         [](MixerGraph& g) { return g.v0.strips().add(g.v2); }, ZEVO_ERR_INVALID_PARAM, "!visitor.vcaFound()", {}},
        {"the same strip twice", [](MixerGraph& g) { EXPECT_EQ(g.v0.strips().add(g.a), ZEVO_OK); },
         [](MixerGraph& g) { return g.v0.strips().add(g.a); }, ZEVO_ERR_INVALID_PARAM, "!vca->strips().contains(strip->id())", {}},
        {"a strip that lists the VCA already",
         [](MixerGraph& g) { EXPECT_EQ(g.find<GroupBusModel>(guid(2))->mVCAList.add(guid(50)), ZEVO_OK); },
         [](MixerGraph& g) { return g.v0.strips().add(g.a); }, ZEVO_ERR_INVALID_PARAM, "!strip->vcaList().contains(vca->id())", {}},
        {"loaded VCAs that loop end the walk",
         [](MixerGraph& g) {
             // Makes #51 and #52 control each other, which add() would not allow. The search from
             // v1 goes #51, #52, #51 without meeting #50, so the repeat must end it, as a data
             // error.
             EXPECT_EQ(g.find<VCAModel>(guid(51))->mStrips.add(guid(52)), ZEVO_OK);
             EXPECT_EQ(g.find<VCAModel>(guid(52))->mStrips.add(guid(51)), ZEVO_OK);
         },
         [](MixerGraph& g) { return g.v0.strips().add(g.v1); }, ZEVO_ERR_INTERNAL, "loop", {}},
        {"a strip that does not resolve", nullptr,
         [](MixerGraph& g) { return g.v0.strips().add(MixinValue<MixerStripHandle>(guid(998), g.rt.lookup())); },
         ZEVO_ERR_INVALID_HANDLE, "strip != 0", {}},
        {"a VCA that does not resolve", nullptr, [](MixerGraph& g) { return VCAStripListHandle(guid(999), g.rt.lookup()).add(g.a); },
         ZEVO_ERR_INVALID_HANDLE, "vca != 0", {}},
        {"remove", [](MixerGraph& g) { EXPECT_EQ(g.v0.strips().add(g.a), ZEVO_OK); },
         [](MixerGraph& g) { return g.v0.strips().remove(g.a); }, ZEVO_OK, "", {"MixerStrip.onRemoveFromVCA(#2, #50)"}},
        {"remove a strip the VCA lacks", nullptr, [](MixerGraph& g) { return g.v0.strips().remove(g.a); },
         ZEVO_ERR_INVALID_PARAM, "itrBus.isValid()", {}},
        {"remove a strip that does not list the VCA",
         [](MixerGraph& g) { EXPECT_EQ(g.find<VCAModel>(guid(50))->mStrips.add(guid(2)), ZEVO_OK); },
         [](MixerGraph& g) { return g.v0.strips().remove(g.a); }, ZEVO_ERR_INVALID_PARAM, "itrVCA.isValid()", {}},
        {"clear an empty VCA", nullptr, [](MixerGraph& g) { return g.v0.strips().clear(); }, ZEVO_OK, "", {}},
        {"clear in id order",
         [](MixerGraph& g) {
             // Adds c before a so that the order of adding differs from the order of the numbers.
             // clear() notifies in the byte order of the ids; the row works that order out with
             // guidCompareBytes instead of assuming that #2 sorts before #4.
             EXPECT_EQ(g.v0.strips().add(g.c), ZEVO_OK);
             EXPECT_EQ(g.v0.strips().add(g.a), ZEVO_OK);
         },
         [](MixerGraph& g) { return g.v0.strips().clear(); }, ZEVO_OK, "",
         {guidCompareBytes(guid(2), guid(4)) < 0 ? "MixerStrip.onRemoveFromVCA(#2, #50)" : "MixerStrip.onRemoveFromVCA(#4, #50)",
          guidCompareBytes(guid(2), guid(4)) < 0 ? "MixerStrip.onRemoveFromVCA(#4, #50)" : "MixerStrip.onRemoveFromVCA(#2, #50)"}},
        {"a strip leaves every VCA",
         [](MixerGraph& g) {
             // Joins v1 before v0, yet the notifications are expected in the byte order of the VCA
             // ids. One call leaves both VCAs and notifies once for each.
             EXPECT_EQ(g.v1.strips().add(g.a), ZEVO_OK);
             EXPECT_EQ(g.v0.strips().add(g.a), ZEVO_OK);
         },
         [](MixerGraph& g) { return static_cast<MixerStripHandle&>(g.a).removeFromAllVCAs(); }, ZEVO_OK, "",
         {guidCompareBytes(guid(50), guid(51)) < 0 ? "MixerStrip.onRemoveFromVCA(#2, #50)" : "MixerStrip.onRemoveFromVCA(#2, #51)",
          guidCompareBytes(guid(50), guid(51)) < 0 ? "MixerStrip.onRemoveFromVCA(#2, #51)" : "MixerStrip.onRemoveFromVCA(#2, #50)"}},
    });
}

// Observers run once the graph has been changed, so an error from one of them is passed back to
// the caller while the edit stays. An error code from add() thus does not by itself mean that
// nothing happened, unlike the refusals in the tables above.
TEST(HandleRouting, AFailingObserverEndsTheNotificationAfterTheEdit)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    // Makes the next notification of this name answer with the given code. ZEVO_ERR_MEMORY is a
    // code that no refusal in the tables expects, so getting it back shows that it came from the
    // observer.
    g.rt.log->failNext("Routable.onSetOutput", ZEVO_ERR_MEMORY);
    EXPECT_EQ(g.master.toBusWithInputs().add(g.a), ZEVO_ERR_MEMORY);
    EXPECT_TRUE(g.find<GroupBusModel>(guid(2))->output() == guid(1)) << "nothing is rolled back";
    // This time the observer returns a code that add() also uses for its own refusals. The caller
    // cannot tell the two apart by the code; only the strip count of 1 below shows that b did join
    // the VCA.
    g.rt.log->failNext("MixerStrip.onAddToVCA", ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(g.v0.strips().add(g.b), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(g.find<VCAModel>(guid(50))->mStrips.count(), 1);
}
