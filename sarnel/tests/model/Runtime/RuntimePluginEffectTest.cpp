// Plug-in effect twins: an effect runs only while its library is registered with the engine; its
// parameter twins push their values by name in their own type, and a parameter other than a
// float may change the plug-in's output layout.
#include "EffectTwinTestSupport.h"

#include "Model/Runtime/RuntimeEffectPlugins.h"

#include "zevo.h"

#include <QSignalSpy>

#include <cstring>

namespace {

using Ids = std::vector<QUuid>;

// Builds one parameter description from zeroed memory. Fields not set here stay zero, so an int
// parameter ranges from 0 to 8, a float from -80 to 10, and a bool gets nothing beyond its type
// and name.
ZEVO_DSP_PARAMETER_DESC parameterDescription(ZEVO_DSP_PARAMETER_TYPE type, const char* name)
{
    ZEVO_DSP_PARAMETER_DESC description;
    std::memset(&description, 0, sizeof(description));
    description.type = type;
    // Copies at most one byte less than the array holds. With the memory zeroed before, the last
    // byte stays zero, so a longer name is cut but still terminated.
    std::strncpy(description.name, name, sizeof(description.name) - 1);
    if (type == ZEVO_DSP_PARAMETER_TYPE_FLOAT) {
        description.floatdesc.min = -80.0f;
        description.floatdesc.max = 10.0f;
    } else if (type == ZEVO_DSP_PARAMETER_TYPE_INT) {
        description.intdesc.max = 8;
    }
    return description;
}

// A plug-in with a float "Gain", an int "Channels" and a bool "Wide" parameter.
class KnobsPlugin
{
public:
    // The member arrays have their initial values before this body runs, so pointers is already
    // filled when paramdesc takes its address. The description refers to arrays inside this
    // object, so the object must outlive every use of the description.
    explicit KnobsPlugin(const char* name)
    {
        std::memset(&description, 0, sizeof(description));
        description.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        std::strncpy(description.name, name, sizeof(description.name) - 1);
        description.version = 0x10000;
        description.numinputbuffers = 1;
        description.numoutputbuffers = 1;
        description.numparameters = 3;
        description.paramdesc = pointers;
    }

    // The order here fixes each parameter's index: Gain is 0, Channels 1 and Wide 2. The tests
    // read runtime values by these indexes, so a reordering must be followed there.
    ZEVO_DSP_PARAMETER_DESC parameters[3] = { parameterDescription(ZEVO_DSP_PARAMETER_TYPE_FLOAT, "Gain"),
        parameterDescription(ZEVO_DSP_PARAMETER_TYPE_INT, "Channels"),
        parameterDescription(ZEVO_DSP_PARAMETER_TYPE_BOOL, "Wide") };
    // Holds addresses of this object's own elements, so it has to follow parameters. A copy of the
    // object would still point into the one it was copied from.
    ZEVO_DSP_PARAMETER_DESC* pointers[3] = { &parameters[0], &parameters[1], &parameters[2] };
    ZEVO_DSP_DESCRIPTION description;
};

class RuntimePluginEffectTest : public EffectTwinTest
{
protected:
    // Makes a parameter twin and joins it to its effect. The name is set before the owner because
    // values are matched to the plug-in by name, so the twin can be resolved as soon as it is
    // owned.
    RuntimePluginParameter* parameter(RuntimePluginEffect* owner, int type, const char* name)
    {
        auto* made = make<RuntimePluginParameter>(type);
        made->setName(QLatin1String(name));
        made->setOwner(owner);
        return made;
    }
};

} // namespace

TEST_F(RuntimePluginEffectTest, ALibraryClearedAndRestoredRebuildsItsEffectsWithTheirValues)
{
    KnobsPlugin plugin("session.knobs.restore");
    ASSERT_EQ(sound->system()->registerDSP(&plugin.description, nullptr), ZEVO_OK);
    auto* library = make<RuntimePlugin>();
    auto* effect = make<RuntimePluginEffect>();
    effect->setChainPosition(chain.get(), 0);
    // The library has no session identifier yet, so binding it leaves the effect without anything
    // to run.
    effect->setPlugin(library);
    RuntimeBuiltInEffect* after = make<RuntimeBuiltInEffect>(19);
    after->setChainPosition(chain.get(), 1);
    RuntimePluginParameter* gain = parameter(effect, RuntimePluginParameter::Float, "Gain");
    RuntimePluginParameter* channels = parameter(effect, RuntimePluginParameter::Int, "Channels");
    // Both values are set while no runtime effect exists. They must be kept in the twins, to show
    // up as -6 and 2 once the library resolves.
    gain->setValue(-6.0f);
    channels->setValue(2);
    EXPECT_FALSE(effect->isValid()) << "the library is not loaded";
    EXPECT_FALSE(gain->isValid());
    EXPECT_EQ(runtimeEffects(false), Ids { after->id() }) << "the effect after it keeps its place";

    // Naming the registered plug-in is the one step taken here; effect and parameters become valid
    // through the library. The effect also enters ahead of the built-in one, as its chain position
    // 0 asks.
    library->setSessionIdentifier(QStringLiteral("session.knobs.restore"));
    ASSERT_TRUE(effect->hasResolvedEffect());
    ASSERT_TRUE(gain->isValid());
    EXPECT_EQ(runtimeEffects(false), (Ids { effect->id(), after->id() }));
    EXPECT_FLOAT_EQ(runtimeFloat(*effect, 0), -6.0f);
    auto* count = runtimeRecord<Zevo::EffectParameterInt>(*effect, 1);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->mValue, 2);

    library->setSessionIdentifier(QString());
    EXPECT_FALSE(effect->isValid());
    EXPECT_FALSE(gain->isValid()) << "its parameters follow through the owner link";
    EXPECT_EQ(runtimeEffects(false), Ids { after->id() });
    // Set while the effect is out of the runtime, so the -3 read further down can arrive through
    // the rebuild alone. Reading -6 there would mean an old value was pushed.
    gain->setValue(-3.0f);

    library->setSessionIdentifier(QStringLiteral("session.knobs.restore"));
    ASSERT_TRUE(gain->isValid());
    EXPECT_FLOAT_EQ(runtimeFloat(*effect, 0), -3.0f);
    // The record is looked up again because the earlier pointer was taken from the effect that has
    // since been torn down.
    count = runtimeRecord<Zevo::EffectParameterInt>(*effect, 1);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->mValue, 2) << "every parameter pushed again";
    // The property index is 1000 plus the parameter's place in the plug-in: Gain at 0 gives 1000,
    // Channels at 1 gives 1001.
    EXPECT_EQ(gain->propertyHandle(QStringLiteral("value")).propertyIndex(), 1000);
    EXPECT_EQ(channels->propertyHandle(QStringLiteral("value")).propertyIndex(), 1001);
}

TEST_F(RuntimePluginEffectTest, IntAndBoolParametersMakeTheEffectRecomputeItsFormat)
{
    KnobsPlugin plugin("session.knobs.format");
    ASSERT_EQ(sound->system()->registerDSP(&plugin.description, nullptr), ZEVO_OK);
    auto* library = make<RuntimePlugin>();
    library->setSessionIdentifier(QStringLiteral("session.knobs.format"));
    auto* effect = make<RuntimePluginEffect>();
    effect->setPlugin(library);
    effect->setChainPosition(chain.get(), 0);
    // The effect has to be resolved before the loop, since each knob is expected to be valid as
    // soon as it gets its owner.
    ASSERT_TRUE(effect->hasResolvedEffect());

    const struct
    {
        int type;
        const char* name;
        QVariant value;
        // Number of format signals one setValue must cause: none for a float, one for an int or a
        // bool.
        int recomputes;
    } cases[] = {
        { RuntimePluginParameter::Float, "Gain", QVariant(-1.0f), 0 },
        { RuntimePluginParameter::Int, "Channels", QVariant(4), 1 },
        { RuntimePluginParameter::Bool, "Wide", QVariant(true), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimePluginParameter* knob = parameter(effect, c.type, c.name);
        ASSERT_TRUE(knob->isValid());
        // The spy starts after the knob has joined the effect, so signals sent while joining are
        // not counted.
        QSignalSpy recomputed(effect, &RuntimeEffect::outputFormatChanged);
        knob->setValue(c.value);
        EXPECT_EQ(recomputed.count(), c.recomputes);
    }
    // Index 2 is Wide, and the true pushed in the last pass is stored as the number 1.
    auto* wide = runtimeRecord<Zevo::EffectParameterBool>(*effect, 2);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->mValue, 1);

    // A name the plug-in does not have pushes into nothing; the value stays for later.
    RuntimePluginParameter* unknown = parameter(effect, RuntimePluginParameter::Float, "Nope");
    unknown->setValue(1.0f);
    EXPECT_EQ(unknown->value().toFloat(), 1.0f);
    EXPECT_EQ(unknown->propertyHandle(QStringLiteral("value")).propertyIndex(), -1);
}
