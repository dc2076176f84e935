// The built-in effect pattern on the channel mix: one descriptor table per class, a twin
// that knows the engine unit type, and every forwarded property reaching the twin by name,
// as a value of its own kind, under its engine parameter.
#include "ProjectModelTestSupport.h"

#include "Model/ChannelMixEffect.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerMaster.h"
#include "Model/NewObject.h"
#include "Model/Runtime/RuntimeBuiltInEffect.h"
#include "UndoStack.h"

#include <QSignalSpy>

namespace {

// Puts a channel mix effect at the head of a group bus chain and follows each change from the
// model object to its runtime twin. Edits go through the undo stack, and the tests then read the
// twin by parameter number, since that is where a wrong mapping would show. Properties with no
// engine parameter, such as bypass, have to arrive by another way. The last test needs no project
// and checks the static lookup functions alone.
class ChannelMixEffectTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the next line already uses `mixer`.
        ProjectMixerTest::SetUp();
        bus = mixer->createGroupBus(QStringLiteral("Bus"));
        ASSERT_NE(bus, nullptr);
        mix = newChannelMix();
        ASSERT_NE(mix, nullptr);
        UndoMacroScope scope(QStringLiteral("Add effect"));
        bus->effectChain()->insertEffect(0, mix);
    }

    ChannelMixEffect* newChannelMix() { return make<ChannelMixEffect>("ChannelMixEffect"); }

    MixerGroup* bus = nullptr;
    ChannelMixEffect* mix = nullptr;
};

} // namespace

TEST_F(ChannelMixEffectTest, EveryObjectOfTheClassSharesOneDescriptorTable)
{
    ChannelMixEffect* second = newChannelMix();
    ASSERT_NE(second, nullptr);
    // The grouping and both ends of the gain range, 00 and 31, stand for the whole table.
    for (const QByteArray& name : { QByteArray("outputGrouping"), QByteArray("gain00"), QByteArray("gain31") }) {
        ASSERT_NE(mix->descriptor(name), nullptr) << name.constData();
        // Compares pointers: an equal but separate descriptor would fail here.
        EXPECT_EQ(mix->descriptor(name), second->descriptor(name)) << name.constData();
    }
    EXPECT_EQ(mix->descriptor("bypass"), second->descriptor("bypass"));
    auto* grouping = qobject_cast<EnumPropertyDescriptor*>(mix->descriptor("outputGrouping"));
    ASSERT_NE(grouping, nullptr);
    EXPECT_EQ(grouping->displayName(), QStringLiteral("Grouping"));
    EXPECT_EQ(grouping->valueToString(4), QStringLiteral("5.1"));
    EXPECT_EQ(grouping->valueToString(6), QStringLiteral("LFE"));
    auto* gain = qobject_cast<DecibelPropertyDescriptor*>(mix->descriptor("gain07"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->displayName(), QStringLiteral("Gain 07"));
    EXPECT_FLOAT_EQ(gain->minimum(), -80.0f);
    EXPECT_FLOAT_EQ(gain->maximum(), 10.0f);
    EXPECT_EQ(gain->combiningBehavior(), int(DecibelAdditive));
    EXPECT_EQ(mix->uiName(), QStringLiteral("Channel Mix"));
}

TEST_F(ChannelMixEffectTest, ForwardedPropertiesReachTheirEngineParameters)
{
    RuntimeBuiltInEffect* twin = mix->runtimeBuiltInEffect();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->typeIndex(), 0);
    EXPECT_EQ(RuntimeBuiltInEffect::engineUnitType(twin->typeIndex()), 33);

    // One edit holds all three changes, so the single undo further down takes them back together.
    edit([&] {
        mix->setOutputGrouping(2);
        mix->setGain(5, -6.0f);
        mix->setGain(31, 3.5f);
    });
    const QVariant grouping = twin->parameterValue(0);
    // The type is checked apart from the value, because toInt() would also convert a float without
    // complaint.
    EXPECT_EQ(grouping.userType(), int(QMetaType::Int));
    EXPECT_EQ(grouping.toInt(), 2);
    // Parameter 0 is the grouping, so gain n sits at n + 1: gain 5 is read at 6 and gain 31 at 32.
    const QVariant gain = twin->parameterValue(6);
    EXPECT_EQ(gain.userType(), int(QMetaType::Float));
    EXPECT_FLOAT_EQ(gain.toFloat(), -6.0f);
    EXPECT_FLOAT_EQ(twin->parameterValue(32).toFloat(), 3.5f);
    // 33 is one past the last gain, and an unknown index gives an invalid QVariant.
    EXPECT_FALSE(twin->parameterValue(33).isValid());

    // Undo sends the old values.
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(twin->parameterValue(0).toInt(), 0);
    EXPECT_FLOAT_EQ(twin->parameterValue(6).toFloat(), 0.0f);
}

TEST_F(ChannelMixEffectTest, PropertiesTheClassDoesNotForwardStillReachTheEffectBase)
{
    QSignalSpy bypass(mix, &MixerEffect::bypassChanged);
    edit([&] { mix->setBypass(true); });
    ASSERT_EQ(bypass.count(), 1);
    EXPECT_TRUE(mix->runtimeBuiltInEffect()->isBypassed());
    // Bypass reaches the twin as its own state, so asking for it by name as a parameter value
    // finds nothing.
    EXPECT_FALSE(mix->runtimeBuiltInEffect()->propertyValue(QStringLiteral("bypass")).isValid());
}

TEST_F(ChannelMixEffectTest, TheEffectCarriesTheBusFormatThroughTheChain)
{
    edit([&] {
        bus->setOverridingInputFormat(MixerEffect::FivePointOne);
        bus->setInputFormatOverridden(true);
    });
    // At index 0 the effect takes its input straight from the bus, so it must report the
    // overridden format.
    EXPECT_EQ(mix->indexInChain(), 0);
    EXPECT_EQ(mix->inputFormat(), int(MixerEffect::FivePointOne));
    EXPECT_EQ(mix->runtimeBuiltInEffect()->inputChannelFormat(), int(MixerEffect::FivePointOne));
    EXPECT_EQ(bus->effectChain()->fader()->inputFormat(), int(MixerEffect::FivePointOne));
    EXPECT_EQ(mix->mixerBus(), bus);
}

TEST(BuiltInEffectTypes, EngineUnitTypesOfTheTypeIndexes)
{
    // 22 is the highest index here with a unit type; 23 and the negative index both give 0.
    const struct
    {
        int typeIndex;
        int unitType;
    } cases[] = { { 0, 33 }, { 1, 14 }, { 10, 19 }, { 11, 27 }, { 14, 30 }, { 22, 17 }, { 23, 0 }, { -1, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(RuntimeBuiltInEffect::engineUnitType(c.typeIndex), c.unitType) << c.typeIndex;
    // The same shift by one as in the twin: "gain31" gives 32. Names without a parameter give -1,
    // whether past the last gain or belonging to the effect base.
    EXPECT_EQ(RuntimeBuiltInEffect::parameterIndex(0, QStringLiteral("gain31")), 32);
    EXPECT_EQ(RuntimeBuiltInEffect::parameterIndex(0, QStringLiteral("gain32")), -1);
    EXPECT_EQ(RuntimeBuiltInEffect::parameterIndex(0, QStringLiteral("bypass")), -1);
}
