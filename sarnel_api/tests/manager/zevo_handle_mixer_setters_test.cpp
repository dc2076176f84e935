// Mixer and effect setters through handles: the value written, the notification with the stored value,
// the setters that skip an unchanged value (a NaN counts as unchanged), and the refusals.
#include "mixer_graph.h"

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

// A row gives the case name, an optional preparation, the edit under test, the result code, the
// assertion text to be logged and the notifications to be sent. What the preparation sends is not
// part of the expected list: "mute again" sets mute beforehand and then lists nothing.
TEST(HandleMixerSetters, Table)
{
    // NaN compares unequal even to itself, so a plain inequality test against the stored volume
    // would report a change. The NaN row expects ZEVO_OK and no notification instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These helpers return base-class references into the same graph, so the setter that runs is
    // the one the base offers. Bus #2 therefore appears under both Bus and MixerStrip in the
    // expected notifications.
    auto bus = [](MixerGraph& g) -> BusHandle& { return g.a; };
    auto strip = [](MixerGraph& g) -> MixerStripHandle& { return g.a; };
    auto effect = [](MixerGraph& g) -> EffectHandle& { return g.e0; };
    // Expected texts show the value as it is told: -6.0f prints as -6, 0xFFFFFFFFu prints as -1
    // because its 32 bits are read as signed, and 15.0f on parameter 0 is told as 1, its upper
    // limit. A refused edit pairs an error code with an assertion text and an empty notification
    // list, so listeners must not hear of it.
    HandleTest::runEditCases<MixerGraph>({
        {"mute", nullptr, [&](MixerGraph& g) { return bus(g).setMute(true); }, ZEVO_OK, "", {"Bus.onSetMute(#2, true)"}},
        {"mute again", [&](MixerGraph& g) { EXPECT_EQ(bus(g).setMute(true), ZEVO_OK); },
         [&](MixerGraph& g) { return bus(g).setMute(true); }, ZEVO_OK, "", {}},
        {"input layout", nullptr, [&](MixerGraph& g) { return bus(g).setInputChannelLayout(3); }, ZEVO_OK, "",
         {"Bus.onSetInputChannelLayout(#2, 3)"}},
        {"maximum polyphony", nullptr, [&](MixerGraph& g) { return bus(g).setMaximumPolyphony(2147483647); }, ZEVO_OK, "",
         {"Bus.onSetMaximumPolyphony(#2, 2147483647)"}},
        {"limit behaviour is stored as given", nullptr, [&](MixerGraph& g) { return bus(g).setPolyphonyLimitBehavior(9); },
         ZEVO_OK, "", {"Bus.onSetPolyphonyLimitBehavior(#2, 9)"}},
        {"volume", nullptr, [&](MixerGraph& g) { return strip(g).setVolume(-6.0f); }, ZEVO_OK, "",
         {"MixerStrip.onSetVolume(#2, -6)"}},
        {"the stored volume", nullptr, [&](MixerGraph& g) { return strip(g).setVolume(0.0f); }, ZEVO_OK, "", {}},
        {"a NaN volume", nullptr, [&](MixerGraph& g) { return strip(g).setVolume(nan); }, ZEVO_OK, "", {}},
        {"a VCA's pitch", nullptr, [&](MixerGraph& g) { return static_cast<MixerStripHandle&>(g.v0).setPitch(2.0f); }, ZEVO_OK,
         "", {"MixerStrip.onSetPitch(#50, 2)"}},
        {"output layout", nullptr,
         [&](MixerGraph& g) { return static_cast<RoutableHandle&>(g.instrument).setOutputChannelLayout(2, 0xFFFFFFFFu); },
         ZEVO_OK, "", {"Routable.onSetOutputChannelLayout(#20, 2, -1)"}},
        {"bypass", nullptr, [&](MixerGraph& g) { return effect(g).setBypass(true); }, ZEVO_OK, "", {"Effect.onSetBypass(#60, true)"}},
        {"bypass unchanged", nullptr, [&](MixerGraph& g) { return effect(g).setBypass(false); }, ZEVO_OK, "", {}},
        {"effect input layout", nullptr, [&](MixerGraph& g) { return effect(g).setInputChannelLayout(1); }, ZEVO_OK, "",
         {"Effect.onSetInputChannelLayout(#60, 1)"}},
        {"send level", nullptr, [](MixerGraph& g) { return g.send.setSendLevel(-3.0f); }, ZEVO_OK, "",
         {"Send.onSetSendLevel(#62, -3)"}},
        {"send solo", nullptr, [](MixerGraph& g) { return g.send.setSolo(true); }, ZEVO_OK, "", {"Send.onSetSolo(#62, true)"}},
        {"side-chain solo unchanged", nullptr, [](MixerGraph& g) { return g.sideChain.setSolo(false); }, ZEVO_OK, "", {}},
        {"side-chain enabled is told even unchanged", nullptr, [](MixerGraph& g) { return g.sideChain.setEnabled(true); },
         ZEVO_OK, "", {"SideChain.onSetEnabled(#63, true)"}},
        {"a parameter value is clamped before it is told", nullptr,
         [](MixerGraph& g) { return g.e0.parameter(0).setValueFloat(15.0f); }, ZEVO_OK, "",
         {"ParameterizedEffect.onSetValueFloat(#60, 0, 1)"}},
        {"a parameter of another type", nullptr, [](MixerGraph& g) { return g.e0.parameter(0).setValueInt(1); },
         ZEVO_ERR_INTERNAL, "p->type() == ZEVO_DSP_PARAMETER_TYPE_INT", {}},
        {"a parameter beyond the effect's", nullptr, [](MixerGraph& g) { return g.e0.parameter(1).setValueFloat(0.5f); },
         ZEVO_ERR_INVALID_PARAM, "index < parameterCount()", {}},
        {"a bus that does not resolve", nullptr,
         [](MixerGraph& g) { return GroupBusHandle(guid(999), g.rt.lookup()).setMute(true); }, ZEVO_ERR_INVALID_HANDLE,
         "bus != 0", {}},
        {"a strip that does not resolve", nullptr,
         [](MixerGraph& g) { return MixinValue<MixerStripHandle>(guid(999), g.rt.lookup()).setVolume(1.0f); },
         ZEVO_ERR_INVALID_HANDLE, "strip != 0", {}},
        {"a send that does not resolve", nullptr,
         [](MixerGraph& g) { return SendEffectHandle(guid(999), g.rt.lookup()).setSendLevel(1.0f); }, ZEVO_ERR_INVALID_HANDLE,
         "send != 0", {}},
    });
}

TEST(HandleMixerSetters, EffectParameterAccessors)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    // With one parameter, index 0 is the sole valid one. That is why index 1 is refused in the
    // table and index 3 is out of range below.
    EXPECT_EQ(static_cast<ParameterizedEffectHandle&>(g.e0).parameterCount(), 1);
    EffectParameterHandle level = g.e0.parameter(0);
    ASSERT_NE(level.name(), nullptr);
    EXPECT_STREQ(level.name(), "Level");
    // The lower limit clamps just as the upper one does in the table: -1 is accepted with ZEVO_OK
    // and stored as 0. The model's field is read directly to see the stored value.
    ASSERT_EQ(level.setValueFloat(-1.0f), ZEVO_OK);
    EXPECT_EQ(static_cast<EffectParameterFloat*>(level.parameter())->mValue, 0.0f);
    // A parameter's value is exposed as a property of the effect that owns it, so the handle
    // carries the id of effect #60, with index 1000 for parameter 0. The send's level is index 0
    // on send #62.
    PropertyHandle value = level.value();
    EXPECT_EQ(value.propertyIndex(), 1000);
    EXPECT_TRUE(value.id() == guid(60));
    PropertyHandle sendLevel = g.send.sendLevel();
    EXPECT_EQ(sendLevel.propertyIndex(), 0);
    EXPECT_TRUE(sendLevel.id() == guid(62));

    // The capture starts after the valid calls, so the assertion text looked for at the end must
    // come from the refused accesses.
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(g.e0.parameter(3).parameter(), nullptr) << "nothing is read outside the parameters";
    EXPECT_EQ(g.e0.parameter(3).name(), nullptr);
    // An owner that does not resolve still yields a property handle, but its id is invalid, which
    // a caller can test.
    EXPECT_FALSE(guidIsValid(SendEffectHandle(guid(999), g.rt.lookup()).sendLevel().id()));
    EXPECT_TRUE(capture.contains("assertion: 'isValid()' failed"));
}
