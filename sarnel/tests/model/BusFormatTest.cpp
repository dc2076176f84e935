// Channel formats through the mixer: a bus's input format (automatic or overridden) runs
// through its chain and panner to its output, each group takes the widest output of its
// inputs, the change climbs to the master, and the runtime twins hear of every step.
#include "ProjectModelTestSupport.h"

#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "UndoStack.h"

#include <QSignalSpy>

namespace {

// Tests reach the formats through these helpers, and each helper makes one edit(), so a single
// undo() takes back a whole override, as AFormatChangeClimbsTheRoutingTreeAndUndoRestoresIt
// expects.
class BusFormatTest : public ProjectMixerTest
{
protected:
    // The format goes in before the flag, so the override already holds the wanted value when it
    // comes into force. The flag stays on afterwards: a later call on the same bus only swaps the
    // format.
    void overrideInput(MixerBus* bus, int format)
    {
        edit([&] {
            bus->setOverridingInputFormat(format);
            bus->setInputFormatOverridden(true);
        });
    }

    void overrideOutput(MixerBus* bus, int format)
    {
        edit([&] {
            bus->setOverridingOutputFormat(format);
            bus->setOutputFormatOverridden(true);
        });
    }
};

} // namespace

TEST_F(BusFormatTest, ABusOutputFollowsItsInputThroughChainAndPanner)
{
    MixerGroup* bus = mixer->createGroupBus(QStringLiteral("Bus"));
    ASSERT_NE(bus, nullptr);
    // A new group has no inputs: Mono in, Mono out.
    EXPECT_EQ(bus->inputFormat(), int(MixerEffect::Mono));
    EXPECT_EQ(bus->outputFormat(), int(MixerEffect::Mono));

    // The rows run on one bus and each starts from the state the last one left. Mono comes last
    // because a new bus is Mono already: as a first row it would change nothing, here it has to
    // bring the bus down from 7.1.
    const struct
    {
        const char* what;
        int input;
        int output;
    } cases[] = {
        { "stereo stays stereo", MixerEffect::Stereo, MixerEffect::Stereo },
        { "quad pans to the output's surround", MixerEffect::Quad, MixerEffect::Surround },
        { "7.1 pans to the output's surround", MixerEffect::SevenPointOne, MixerEffect::Surround },
        { "mono stays mono", MixerEffect::Mono, MixerEffect::Mono },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        overrideInput(bus, c.input);
        EXPECT_EQ(bus->inputFormat(), c.input);
        // The input format must arrive unchanged at each station up to the panner, and only the
        // panner may turn it into something else. In the quad row chain, fader and panner all
        // report Quad in, while the bus and its twin report Surround out.
        EXPECT_EQ(bus->effectChain()->inputFormat(), c.input);
        EXPECT_EQ(bus->effectChain()->fader()->inputFormat(), c.input);
        EXPECT_EQ(bus->panner()->inputFormat(), c.input);
        EXPECT_EQ(bus->outputFormat(), c.output);
        EXPECT_EQ(bus->runtimeBus()->inputChannelFormat(), c.input);
        EXPECT_EQ(bus->runtimeBus()->outputChannelFormat(), c.output);
    }

    // An overridden output wins over the input.
    overrideOutput(bus, MixerEffect::FivePointOne);
    // The input is still overridden to Mono from the last row, which on its own gives Mono out, so
    // 5.1 can only come from the output override.
    EXPECT_EQ(bus->outputFormat(), int(MixerEffect::FivePointOne));
    EXPECT_EQ(bus->runtimeBus()->outputChannelFormat(), int(MixerEffect::FivePointOne));
}

TEST_F(BusFormatTest, AGroupTakesTheWidestOutputOfItsInputs)
{
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Group"));
    MixerGroup* stereo = mixer->createGroupBus(QStringLiteral("Stereo"));
    MixerGroup* surround = mixer->createGroupBus(QStringLiteral("Surround"));
    MixerGroup* quad = mixer->createGroupBus(QStringLiteral("Quad"));
    ASSERT_TRUE(group && stereo && surround && quad);
    overrideInput(stereo, MixerEffect::Stereo);
    overrideInput(surround, MixerEffect::Surround);
    // A Quad input would leave the bus as Surround, so a Quad output has to be forced. Without
    // this override the group would never meet a width between Stereo and Surround.
    overrideOutput(quad, MixerEffect::Quad);
    overrideInput(quad, MixerEffect::Stereo);
    ASSERT_EQ(quad->outputFormat(), int(MixerEffect::Quad));

    // The three buses have their formats by now but do not feed the group yet, so it still counts
    // as having no inputs.
    EXPECT_EQ(group->automaticInputFormat(), int(MixerEffect::Mono));
    // The steps build on each other and their order matters. The group goes Stereo, Quad, Surround
    // on the way up, then Quad, Stereo, Mono as the widest input leaves each time, which a group
    // that only remembered its maximum would fail.
    const struct
    {
        const char* what;
        MixerBus* bus;
        bool routeIn;
        int expected;
    } steps[] = {
        { "a stereo input", stereo, true, MixerEffect::Stereo },
        { "a quad input beside it", quad, true, MixerEffect::Quad },
        { "a surround input wins over any other", surround, true, MixerEffect::Surround },
        { "the surround input leaves", surround, false, MixerEffect::Quad },
        { "the quad input leaves", quad, false, MixerEffect::Stereo },
        { "the last input leaves", stereo, false, MixerEffect::Mono },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // An input leaves by being routed back to the master. A failing ASSERT_TRUE in the lambda
        // returns from the lambda only, so the checks below still run for that step.
        edit([&] { ASSERT_TRUE(s.bus->setOutput(s.routeIn ? group : master)); });
        EXPECT_EQ(group->automaticInputFormat(), s.expected);
        EXPECT_EQ(group->inputFormat(), s.expected);
    }
}

TEST_F(BusFormatTest, AFormatChangeClimbsTheRoutingTreeAndUndoRestoresIt)
{
    MixerGroup* top = mixer->createGroupBus(QStringLiteral("Top"));
    // The second argument is the bus the new one feeds: Leaf runs into Middle and Middle into Top.
    MixerGroup* middle = mixer->createGroupBus(QStringLiteral("Middle"), top);
    MixerGroup* leaf = mixer->createGroupBus(QStringLiteral("Leaf"), middle);
    ASSERT_TRUE(top && middle && leaf);
    // The spy starts once the tree stands, so it records only what the override sets off. How many
    // signals arrive is left open; the last one must carry the final format.
    QSignalSpy topInput(top, &MixerBus::inputFormatChanged);

    overrideInput(leaf, MixerEffect::Stereo);
    EXPECT_EQ(middle->inputFormat(), int(MixerEffect::Stereo));
    EXPECT_EQ(top->inputFormat(), int(MixerEffect::Stereo));
    ASSERT_FALSE(topInput.isEmpty());
    EXPECT_EQ(topInput.last().at(0).toInt(), int(MixerEffect::Stereo));
    // The project master always leaves in the output device's own layout.
    EXPECT_EQ(master->outputFormat(), int(MixerEffect::Surround));

    // Only the leaf was edited, yet the top must return to Mono too: its input format follows from
    // the buses below it.
    project->dataSet->undoStack()->undo();
    EXPECT_FALSE(leaf->isInputFormatOverridden());
    EXPECT_EQ(leaf->outputFormat(), int(MixerEffect::Mono));
    EXPECT_EQ(top->inputFormat(), int(MixerEffect::Mono));
}

TEST_F(BusFormatTest, OverridesThatChangeNothingPropagateNothing)
{
    MixerGroup* bus = mixer->createGroupBus(QStringLiteral("Bus"));
    ASSERT_NE(bus, nullptr);
    QSignalSpy input(bus, &MixerBus::inputFormatChanged);
    QSignalSpy output(bus, &MixerBus::outputFormatChanged);

    // Overriding with the format already in force.
    overrideInput(bus, bus->inputFormat());
    // A new overriding format while the override is off again: the automatic one rules.
    edit([&] { bus->setInputFormatOverridden(false); });
    // If this value took effect, the input would become 7.1 and the output Surround, so both spies
    // would notice. They have been listening since before the first override and cover all three
    // edits.
    edit([&] { bus->setOverridingInputFormat(MixerEffect::SevenPointOne); });
    EXPECT_EQ(input.count(), 0);
    EXPECT_EQ(output.count(), 0);
    EXPECT_EQ(bus->inputFormat(), int(MixerEffect::Mono));
}

TEST_F(BusFormatTest, TwinsFollowPitchVolumeAndRouting)
{
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Group"));
    MixerReturn* ret = mixer->createReturnBus(QStringLiteral("Return"));
    ASSERT_TRUE(group && ret);
    // The twin is fetched once and used again after the edit, so rerouting has to update this same
    // object and not replace it.
    RuntimeBus* twin = ret->runtimeBus();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->output(), master->runtimeBus());
    QSignalSpy pitch(ret, &MixerBus::pitchChanged);
    // All three changes share one edit, and the twin is read only after it has ended. The pitch
    // must still be announced exactly once.
    edit([&] {
        ret->setPitch(-3.0f);
        ret->setVolume(-6.0f);
        ASSERT_TRUE(ret->setOutput(group));
    });
    EXPECT_FLOAT_EQ(twin->pitch(), -3.0f);
    EXPECT_FLOAT_EQ(twin->volume(), -6.0f);
    EXPECT_EQ(twin->output(), group->runtimeBus());
    ASSERT_EQ(pitch.count(), 1);
    EXPECT_FLOAT_EQ(pitch.at(0).at(0).toFloat(), -3.0f);
    // The chain's second twin points at the bus's twin, the panner's at both.
    EXPECT_EQ(ret->effectChain()->busRuntimeObject()->linkTarget("bus"), twin);
    EXPECT_EQ(ret->panner()->runtimeEffect()->linkTarget("bus"), twin);
    // The panner's twin gives its chain through chain(), not through a named link as it does for
    // the bus.
    EXPECT_EQ(ret->panner()->runtimeEffect()->chain(), ret->effectChain()->runtimeChain());
}

TEST_F(BusFormatTest, GroupsReportInputMovesAsMovesOnly)
{
    MixerGroup* a = mixer->createGroupBus(QStringLiteral("A"));
    MixerGroup* b = mixer->createGroupBus(QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    // The index is read before the move because the signal has to report the old position, and
    // afterwards indexOfInput(a) gives the new one.
    const int from = master->indexOfInput(a);
    QSignalSpy moved(master, &MixerGroup::inputMoved);
    QSignalSpy added(master, &MixerGroup::inputAdded);
    QSignalSpy removed(master, &MixerGroup::inputRemoved);
    QSignalSpy routing(master, &MixerBus::routingChanged);
    edit([&] { master->moveInput(from, master->indexOfInput(b)); });
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), from);
    // The target is compared with where the input really ended up, so the test does not depend on
    // how moveInput() counts positions. The EXPECT_NE below rules out a move that went nowhere.
    EXPECT_EQ(moved.at(0).at(1).toInt(), master->indexOfInput(a));
    EXPECT_NE(master->indexOfInput(a), from);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_GE(routing.count(), 1);
}
