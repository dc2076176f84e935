// Plug-in records, parameters and effects made from plug-ins the project's sound system knows:
// when a stored record still binds, distance parameters, the repair of a record for a changed
// plug-in, the value curves of float parameters and what a missing plug-in keeps.
#include "PluginTestSupport.h"

#include "LinearCurveStrategy.h"
#include "Model/BuiltInEffectScales.h"
#include "Model/LevelEffects.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginInfo.h"
#include "Model/PluginParameters.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeEffectPlugins.h"
#include "Model/WorkspacePlugins.h"
#include "Model/PropertyDescriptor.h"
#include "UndoStack.h"

#include "zevo_dsp_description.h"

#include <QDirIterator>
#include <QPointer>
#include <QSignalSpy>

#include <cstring>
#include <deque>

namespace {

// DSP descriptions a test makes up, alive as long as the object.
class Descriptions
{
public:
    // The structure returned stays at its address as long as this object lives, so a test can pass
    // the pointer on freely. Without a mapping it is linear.
    ZEVO_DSP_PARAMETER_DESC* floatParameter(const char* name, float minimum, float maximum, float defaultValue,
        const char* label = "", int mapping = PluginMappingLinear)
    {
        ZEVO_DSP_PARAMETER_DESC* p = blank(name, ZEVO_DSP_PARAMETER_TYPE_FLOAT);
        std::strncpy(p->label, label, sizeof(p->label) - 1);
        p->floatdesc.min = minimum;
        p->floatdesc.max = maximum;
        p->floatdesc.defaultval = defaultValue;
        p->floatdesc.mappingtype = mapping;
        return p;
    }
    ZEVO_DSP_PARAMETER_DESC* intParameter(const char* name, int minimum, int maximum, int defaultValue)
    {
        ZEVO_DSP_PARAMETER_DESC* p = blank(name, ZEVO_DSP_PARAMETER_TYPE_INT);
        p->intdesc.min = minimum;
        p->intdesc.max = maximum;
        p->intdesc.defaultval = defaultValue;
        return p;
    }
    ZEVO_DSP_PARAMETER_DESC* boolParameter(const char* name, bool defaultValue)
    {
        ZEVO_DSP_PARAMETER_DESC* p = blank(name, ZEVO_DSP_PARAMETER_TYPE_BOOL);
        // The description holds the default as a number, so it is written as 1 or 0.
        p->booldesc.defaultval = defaultValue ? 1 : 0;
        return p;
    }
    // Data parameters have neither range nor default here; the kind of data is all that is set
    // besides the name.
    ZEVO_DSP_PARAMETER_DESC* dataParameter(const char* name, int kind)
    {
        ZEVO_DSP_PARAMETER_DESC* p = blank(name, ZEVO_DSP_PARAMETER_TYPE_DATA);
        p->datadesc.datatype = kind;
        return p;
    }
    // The order of the pointers becomes the order of the plug-in's parameters, and their position
    // is the index createParameter() takes. An info made from the result must not be used after
    // this object is gone.
    const ZEVO_DSP_DESCRIPTION* dsp(const char* name, int inputs, std::vector<ZEVO_DSP_PARAMETER_DESC*> parameters)
    {
        // The table is stored before its address is taken: paramdesc then points into the vector
        // kept in mTables, not into the argument, which ends with the call.
        mTables.push_back(std::move(parameters));
        ZEVO_DSP_DESCRIPTION& d = mDsps.emplace_back();
        std::memset(&d, 0, sizeof(d));
        std::strncpy(d.name, name, sizeof(d.name) - 1);
        d.numinputbuffers = inputs;
        d.numoutputbuffers = 1;
        d.numparameters = int(mTables.back().size());
        d.paramdesc = mTables.back().data();
        return &d;
    }

private:
    // All parameters start here, zeroed, so fields a caller does not set read as 0 and a name or
    // label that was cut off still ends in a zero byte.
    ZEVO_DSP_PARAMETER_DESC* blank(const char* name, ZEVO_DSP_PARAMETER_TYPE type)
    {
        ZEVO_DSP_PARAMETER_DESC& p = mParameters.emplace_back();
        std::memset(&p, 0, sizeof(p));
        p.type = type;
        std::strncpy(p.name, name, sizeof(p.name) - 1);
        return &p;
    }
    // Deques and not vectors, because adding at the end of a deque leaves the existing elements
    // where they are. In a vector, a later parameter or DSP could move the earlier ones and leave
    // the pointers already handed out dangling.
    std::deque<ZEVO_DSP_PARAMETER_DESC> mParameters;
    std::deque<std::vector<ZEVO_DSP_PARAMETER_DESC*>> mTables;
    std::deque<ZEVO_DSP_DESCRIPTION> mDsps;
};

// Each test starts with a group bus and with the Zevo Test Gain plug-in loaded from a library the
// tests build.
class PluginRecordsTest : public PluginProjectTest
{
protected:
    void SetUp() override
    {
        PluginProjectTest::SetUp();
        bus = mixer->createGroupBus(QStringLiteral("Bus"));
        ASSERT_NE(bus, nullptr);
        plugins->loadPluginFile(QFileInfo(testLibrary(7)));
        gain = plugins->pluginInfoByIdentifier(QStringLiteral("Zevo Test Gain"));
        // A null info would fail every test in a less obvious place, so the set-up stops here.
        ASSERT_FALSE(gain.isNull());
    }

    // A new effect of the plug-in, placed on the bus.
    PluginEffect* addEffect(const PluginInfo& info)
    {
        // Stays null when the plug-in makes no effect; callers check the result before using it.
        PluginEffect* effect = nullptr;
        edit([&] {
            const ManagedObjectPtr made = info.createPluginEffect(mixer);
            effect = qobject_cast<PluginEffect*>(made.data());
            if (effect) {
                // made ends with the lambda, so held keeps the effect alive, also after a test
                // takes it off the bus. Inserting at 0 puts a later effect before the earlier
                // ones.
                held.append(made);
                bus->effectChain()->insertEffect(0, effect);
            }
        });
        return effect;
    }

    MixerGroup* bus = nullptr;
    PluginInfo gain;
};

} // namespace

TEST_F(PluginRecordsTest, AStoredRecordBindsOnlyWhileItsParametersStillMatch)
{
    PluginEffect* effect = addEffect(gain);
    ASSERT_NE(effect, nullptr);
    Plugin* record = effect->plugin();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->pluginParameters().size(), 3);
    EXPECT_EQ(record->description(), gain);
    EXPECT_FALSE(effect->isMissing());
    // While the plug-in is found, the effect runs under its full name but shows only the product
    // name, without the vendor.
    EXPECT_EQ(effect->runtimePluginEffect()->sessionIdentifier(), QStringLiteral("Zevo Test Gain"));
    EXPECT_EQ(effect->uiName(), QStringLiteral("Test Gain"));
    // A record belongs to an effect or to a sound; this one has only the effect as owner.
    EXPECT_EQ(record->effectOwner(), effect);
    EXPECT_EQ(record->soundOwner(), nullptr);

    PluginParameter* mode = record->parameterByName(QStringLiteral("Mode"));
    PluginParameter* mix = record->parameterByName(QStringLiteral("Mix"));
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mix, nullptr);
    // Each row breaks the match in a single way, so a row that fails names the check at fault. The
    // comparison covers case, ranges, curves, order and number: in the last row every original
    // parameter still fits, and the extra one alone breaks the match.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } mismatches[] = {
        { "name differs in case", [&] { record->parameterByName(QStringLiteral("Gain"))->setPropertyValue("name", QStringLiteral("gain")); } },
        { "integer range", [&] { mode->setPropertyValue("maximumValue", 9); } },
        { "float curve text", [&] { mix->setPropertyValue("curve", QStringLiteral("LinearCurveStrategy{(0,0)(1,50)}")); } },
        { "order", [&] { record->moveRelationshipDestination("pluginParameters", 0, 2); } },
        { "one parameter more",
            [&] { record->addRelationshipDestination("pluginParameters", gain.createParameter(record, 0).data()); } },
    };
    for (const auto& m : mismatches) {
        SCOPED_TRACE(m.what);
        // The whole change runs as one edit, so a single undo() below brings the record back for
        // the next row.
        edit(m.change);
        // The binding is decided anew in this call, so it follows both the change and the undo.
        record->refreshDescription();
        EXPECT_TRUE(record->description().isNull());
        EXPECT_TRUE(effect->isMissing());
        EXPECT_TRUE(effect->runtimePluginEffect()->sessionIdentifier().isEmpty());
        // Without its plug-in the effect shows the full stored name, no longer the product name
        // alone.
        EXPECT_EQ(effect->uiName(), QStringLiteral("Zevo Test Gain"));
        project->dataSet->undoStack()->undo();
        record->refreshDescription();
        EXPECT_EQ(record->description(), gain);
    }
}

TEST_F(PluginRecordsTest, AttachedPluginsAreTheRecordsInTheGraph)
{
    PluginEffect* placed = addEffect(gain);
    ASSERT_NE(placed, nullptr);
    // Made but never placed on a bus: its record exists, outside the graph.
    const ManagedObjectPtr loose = gain.createPluginEffect(mixer);
    auto* unplaced = qobject_cast<PluginEffect*>(loose.data());
    ASSERT_NE(unplaced, nullptr);
    Model* model = mixer->model();
    const QList<ManagedObject*> all = WorkspacePlugins::plugins(model, true);
    EXPECT_TRUE(all.contains(placed->plugin()));
    EXPECT_TRUE(all.contains(unplaced->plugin()));
    // Only the record whose effect sits on the bus, while plugins() above returns both.
    EXPECT_EQ(WorkspacePlugins::attachedPlugins(model, true), QList<ManagedObject*>{ placed->plugin() });
    // No model gives an empty list.
    EXPECT_TRUE(WorkspacePlugins::plugins(nullptr, true).isEmpty());

    // Taking the effect off the bus detaches its record.
    edit([&] { bus->effectChain()->removeEffect(placed); });
    EXPECT_TRUE(WorkspacePlugins::attachedPlugins(model, true).isEmpty());
    // The record itself is still in the model, because held keeps its effect alive.
    EXPECT_TRUE(WorkspacePlugins::plugins(model, true).contains(placed->plugin()));
}

TEST(PluginDistanceNames, WhichFloatNamesAreDistances)
{
    // The word has to stand on its own: DISTANCE and Max Dist count, whatever the case, but
    // Distortion, which merely begins with the same letters, does not, not even after a hyphen.
    const struct
    {
        const char* name;
        bool distance;
    } cases[] = { { "Min Distance", true }, { "DISTANCE", true }, { "Dist", true }, { "Max Dist", true },
        { "Distortion", false }, { "Pre-Distortion Gain", false }, { "Gain", false } };
    for (const auto& c : cases)
        EXPECT_EQ(Plugin::isDistanceParameterName(QString::fromLatin1(c.name)), c.distance) << c.name;
}

TEST_F(PluginRecordsTest, DistanceParametersGiveTheEffectItsMaximumDistance)
{
    // One of the linked DSPs, so no library has to be loaded for it.
    const PluginInfo spatialiser = plugins->pluginInfoByIdentifier(QStringLiteral("3Dception Source"));
    PluginEffect* effect = addEffect(spatialiser);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->is3DEffect());
    Plugin* record = effect->plugin();
    // Read from a newly made effect before any value is set: these are the values it starts with.
    EXPECT_EQ(record->parameterByName(QStringLiteral("Input Mode"))->value().toInt(), 2);
    EXPECT_EQ(record->parameterByName(QStringLiteral("Room Panner"))->value().toInt(), 0);
    EXPECT_FLOAT_EQ(effect->maximumDistanceFor3DPositioning(), 50.0f);

    // Created after the effect, so it sees only the changes made below.
    QSignalSpy distance(effect, &MixerEffect::maximumDistanceFor3DPositioningChanged);
    // The effect takes the largest of its distance parameters, whatever they are called: with a
    // minimum of 5 and a maximum of 3 the result is 5.
    edit([&] {
        record->parameterByName(QStringLiteral("Min Dist"))->setValue(5.0f);
        record->parameterByName(QStringLiteral("Max Dist"))->setValue(3.0f);
    });
    ASSERT_FALSE(distance.isEmpty());
    // Two values change in one edit and may signal more than once, so only the last signal is
    // looked at.
    EXPECT_FLOAT_EQ(distance.last().at(0).toFloat(), 5.0f);
    EXPECT_FLOAT_EQ(effect->maximumDistanceFor3DPositioning(), 5.0f);
    // Both are negative; the larger would be -1, but the result does not go below 0.
    edit([&] {
        record->parameterByName(QStringLiteral("Min Dist"))->setValue(-4.0f);
        record->parameterByName(QStringLiteral("Max Dist"))->setValue(-1.0f);
    });
    EXPECT_FLOAT_EQ(effect->maximumDistanceFor3DPositioning(), 0.0f);

    // A plug-in without inputs makes no effect.
    EXPECT_FALSE(plugins->pluginInfoByIdentifier(QStringLiteral("AudioGaming AudioWeather")).createPluginEffect(mixer));
}

TEST_F(PluginRecordsTest, RepairFollowsTheChangedPlugin)
{
    PluginEffect* effect = addEffect(gain);
    Plugin* record = effect->plugin();
    // Gives both parameters values other than their defaults, so that the repair has something to
    // keep. Gain at 5 fits the new range of -80 to 10; Mix at 150 lies above the new maximum of
    // 100.
    edit([&] {
        record->parameterByName(QStringLiteral("Gain"))->setValue(5.0f);
        record->parameterByName(QStringLiteral("Mix"))->setValue(150.0f);
    });
    // Has to outlive changed, which is made from a description stored in it.
    Descriptions made;
    // The same plug-in name with other parameters: Mix and Gain in this order, Mode gone and Width
    // new.
    const PluginInfo changed = PluginInfo::fromDescription(made.dsp("Zevo Test Gain", 1,
        { made.floatParameter("Mix", 0.0f, 100.0f, 50.0f), made.floatParameter("Gain", -80.0f, 10.0f, 0.0f),
            made.floatParameter("Width", 0.0f, 2.0f, 1.0f) }));
    // Parameters are matched by name and not by position: Gain keeps its 5 although its place may
    // change, Mix ends at 100, Mode is dropped and Width starts at its default of 1.
    edit([&] { changed.updatePlugin(record); });
    QStringList names;
    for (PluginParameter* parameter : record->pluginParameters())
        names.append(parameter->name());
    EXPECT_EQ(names, (QStringList { QStringLiteral("Mix"), QStringLiteral("Gain"), QStringLiteral("Width") }));
    EXPECT_FLOAT_EQ(record->parameterByName(QStringLiteral("Mix"))->value().toFloat(), 100.0f);
    EXPECT_FLOAT_EQ(record->parameterByName(QStringLiteral("Gain"))->value().toFloat(), 5.0f);
    EXPECT_FLOAT_EQ(record->parameterByName(QStringLiteral("Width"))->value().toFloat(), 1.0f);
    // The record is repaired in place: it still belongs to the same effect.
    EXPECT_EQ(record->owner(), effect);
    EXPECT_TRUE(changed.matchesPlugin(record));

    // An int value above the new maximum is held at it.
    Descriptions narrower;
    // Index 2 is Mode. The repair above removed it from the record, so this is a separate
    // parameter that lives through keep.
    const ManagedObjectPtr keep = gain.createParameter(record, 2);
    auto* mode = qobject_cast<IntPluginParameter*>(keep.data());
    ASSERT_NE(mode, nullptr);
    edit([&] {
        mode->setValue(12);
        mode->setFromDescription(narrower.intParameter("Mode", 0, 8, 2), true);
    });
    // The result is the upper end of the new range, 8, and not the description's default of 2: the
    // value is limited, not reset.
    EXPECT_EQ(mode->value().toInt(), 8);
}

TEST_F(PluginRecordsTest, AFloatParameterAutomatesAlongItsOwnScale)
{
    PluginEffect* effect = addEffect(gain);
    auto* mix = qobject_cast<FloatPluginParameter*>(effect->plugin()->parameterByName(QStringLiteral("Mix")));
    ASSERT_NE(mix, nullptr);
    RuntimeAutomationScale* scale = mix->automationScale();
    ASSERT_NE(scale, nullptr);
    // The scale's id is computed from the parameter's id and a fixed one, so the same parameter
    // gives the same scale id each time, and one that differs from its own.
    EXPECT_EQ(scale->id(), QUuid_munge(mix->id(), QUuid(QStringLiteral("{2de298d5-0eed-4144-945a-3cdca1b71c9a}"))));
    EXPECT_NE(scale->id(), mix->id());
    // The property name makes no difference: the parameter has one scale and returns it for any
    // name.
    for (const char* property : { "value", "anything" })
        EXPECT_EQ(mix->builtInAutomationScale(QLatin1String(property)), scale) << property;
    // Compares the pointers, so scale and parameter share one curve object. The next line compares
    // the content as text, since the expected curve is a separate object.
    EXPECT_EQ(scale->curve(), mix->curveStrategy());
    EXPECT_EQ(scale->curve()->toString(), LinearCurveStrategy(0.0f, 100.0f).toString());
    EXPECT_TRUE(scale->isValid()) << "the running sound system holds its mapping";

    // A new curve reaches the scale and the descriptor.
    Descriptions wider;
    edit([&] { mix->setFromDescription(wider.floatParameter("Mix", 0.0f, 200.0f, 50.0f), true); });
    // The scale fetched at the start is still the parameter's scale; only its curve was exchanged,
    // so whoever holds the scale sees the new range.
    EXPECT_EQ(scale->curve()->toString(), LinearCurveStrategy(0.0f, 200.0f).toString());
    EXPECT_EQ(mix->curveStrategy(), scale->curve());
    // The property twin of the value takes the parameter's scale.
    EXPECT_EQ(mix->runtimeProperty(QStringLiteral("value"))->findLink("scale")->target(), scale);
}

TEST(PluginCurves, TheMappingChoosesTheValueCurve)
{
    Descriptions made;
    const auto text = [](const CurveStrategyPointer& curve) { return curve->toString(); };
    const CurveStrategyPointer linear20k = std::make_shared<LinearCurveStrategy>(20.0f, 20000.0f);
    // With automatic mapping, label and range choose the curve. The dB label is recognised in any
    // case, but only the range of -80 to 10 gets the fader curve; -60 to 12 stays linear. Hz gives
    // a piecewise curve in all three rows, also where the range goes below 10 or above 22000. The
    // ratio from 1 to 4 stays linear.
    const struct
    {
        const char* what;
        ZEVO_DSP_PARAMETER_DESC* description;
        float minimum;
        float maximum;
        bool piecewise;
    } cases[] = {
        { "dB fader", made.floatParameter("A", -80.0f, 10.0f, 0.0f, "DB", PluginMappingAutomatic), -80.0f, 10.0f, true },
        { "dB other range", made.floatParameter("B", -60.0f, 12.0f, 0.0f, "dB", PluginMappingAutomatic), -60.0f, 12.0f, false },
        { "Hz inside", made.floatParameter("C", 20.0f, 20000.0f, 1000.0f, "Hz", PluginMappingAutomatic), 20.0f, 20000.0f, true },
        { "Hz below 10", made.floatParameter("D", 5.0f, 20000.0f, 1000.0f, "Hz", PluginMappingAutomatic), 5.0f, 20000.0f, true },
        { "Hz above 22k", made.floatParameter("E", 10.0f, 30000.0f, 1000.0f, "Hz", PluginMappingAutomatic), 10.0f, 30000.0f, true },
        { "ratio below 5", made.floatParameter("F", 1.0f, 4.0f, 2.0f, "x", PluginMappingAutomatic), 1.0f, 4.0f, false },
        { "linear", made.floatParameter("G", 0.0f, 1.0f, 0.5f), 0.0f, 1.0f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CurveStrategyPointer curve = pluginParameterCurve(c.description);
        // Whatever curve is chosen, its ends have to be those of the description, or values at the
        // edge of the range could not be reached.
        EXPECT_FLOAT_EQ(curveStrategyMinimum(curve), c.minimum);
        EXPECT_FLOAT_EQ(curveStrategyMaximum(curve), c.maximum);
        EXPECT_EQ(text(curve).startsWith(QLatin1String("LinearPiecewiseCurveStrategy")), c.piecewise) << text(curve).toStdString();
    }
    // Compares the pointers: the fader range gets the shared volume curve itself and not a copy of
    // it.
    EXPECT_EQ(pluginParameterCurve(cases[0].description), stripVolumeScale());
    // The restricted frequency curve keeps the shared points inside the range.
    EXPECT_FLOAT_EQ(pluginParameterCurve(cases[2].description)->valueAt(5.0f), 2000.0f);
    // The decade curve runs 1, 2, 5 per decade.
    const CurveStrategyPointer decade = pluginDecadeCurve(20.0f, 20000.0f);
    // Positions count from the start of the series and not from the minimum: 1, 2, 5, 10 and 20
    // lie at 0 to 4, so 20 is found at 4, 50 at 5 and 1000 at 9.
    EXPECT_FLOAT_EQ(decade->valueAt(4.0f), 20.0f);
    EXPECT_FLOAT_EQ(decade->valueAt(5.0f), 50.0f);
    EXPECT_FLOAT_EQ(decade->valueAt(9.0f), 1000.0f);
    EXPECT_FLOAT_EQ(curveStrategyMaximum(decade), 20000.0f);

    // Piecewise: positions default to 0, 1, 2; ends must equal the range.
    ZEVO_DSP_PARAMETER_DESC* piecewise = made.floatParameter("H", 0.0f, 10.0f, 0.0f, "", PluginMappingPiecewiseLinear);
    // The mapping takes a pointer to these values, so the array has to stay in place while the
    // descriptions that use it are read.
    static const float values[] = { 0.0f, 2.0f, 10.0f };
    setPluginPiecewiseMapping(piecewise, { 3, values, nullptr });
    // Position 1.5 is halfway between the second value, 2, and the third, 10, which gives 6.
    EXPECT_FLOAT_EQ(pluginParameterCurve(piecewise)->valueAt(1.5f), 6.0f);
    // The values end at 10 but the range at 20, so the mapping is dropped and a linear curve over
    // the range takes its place.
    ZEVO_DSP_PARAMETER_DESC* wrongEnds = made.floatParameter("I", 0.0f, 20.0f, 0.0f, "", PluginMappingPiecewiseLinear);
    setPluginPiecewiseMapping(wrongEnds, { 3, values, nullptr });
    EXPECT_TRUE(pluginParameterCurve(wrongEnds)->toString().startsWith(QLatin1String("LinearCurveStrategy")));
    // One point makes no curve, so this falls back to a linear one as well.
    ZEVO_DSP_PARAMETER_DESC* onePoint = made.floatParameter("J", 0.0f, 10.0f, 0.0f, "", PluginMappingPiecewiseLinear);
    setPluginPiecewiseMapping(onePoint, { 1, values, nullptr });
    EXPECT_TRUE(pluginParameterCurve(onePoint)->toString().startsWith(QLatin1String("LinearCurveStrategy")));
}

TEST_F(PluginRecordsTest, EquivalenceAndSidechain)
{
    PluginEffect* first = addEffect(gain);
    PluginEffect* second = addEffect(gain);
    // Two separate effects with records of their own are equivalent when they come from the same
    // plug-in and have the same values; an effect of another class is not.
    EXPECT_TRUE(first->isEquivalentTo(second));
    auto* compressor = make<CompressorEffect>("CompressorEffect");
    EXPECT_FALSE(first->isEquivalentTo(compressor));
    EXPECT_FALSE(first->supportsSidechain());
    first->setSidechainEnabled(true); // no sidechain parameter: nothing happens

    // Zevo Test Gain has no sidechain parameter, so a plug-in with one is made up here.
    Descriptions made;
    const PluginInfo keyed = PluginInfo::fromDescription(made.dsp("Zevo Keyed", 1,
        { made.floatParameter("Amount", 0.0f, 1.0f, 0.5f), made.dataParameter("Key", ZEVO_DSP_DATA_SIDECHAIN) }));
    EXPECT_TRUE(keyed.hasSidechainParameter());
    PluginEffect* effect = nullptr;
    edit([&] {
        // Inside the lambda this name hides the descriptions of the same name outside.
        const ManagedObjectPtr made = keyed.createPluginEffect(mixer);
        effect = qobject_cast<PluginEffect*>(made.data());
        // This effect is never placed on a bus, so held is what keeps it alive after the lambda.
        held.append(made);
    });
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->sidechainParameter(), nullptr);
    edit([&] { effect->setSidechainEnabled(true); });
    // The length is given because the literal contains zero bytes; without it QByteArray would
    // stop at the first one.
    EXPECT_EQ(effect->sidechainParameter()->value().toByteArray(), QByteArray("\x01\x00\x00\x00", 4));
    edit([&] { effect->setSidechainEnabled(false); });
    // Switching off writes four bytes again and does not empty the value.
    EXPECT_EQ(effect->sidechainParameter()->value().toByteArray(), QByteArray(4, '\0'));
}

TEST_F(PluginRecordsTest, AMissingPluginKeepsAndEditsItsValues)
{
    PluginEffect* effect = addEffect(gain);
    Plugin* record = effect->plugin();
    PluginParameter* mix = record->parameterByName(QStringLiteral("Mix"));
    edit([&] { mix->setValue(75.0f); });
    // The library goes away.
    plugins->unloadAll();
    EXPECT_TRUE(effect->isMissing());
    EXPECT_FLOAT_EQ(mix->value().toFloat(), 75.0f);
    // A stored value can still be edited without the plug-in, and the runtime parameter follows
    // it.
    edit([&] { mix->setValue(60.0f); });
    EXPECT_FLOAT_EQ(mix->value().toFloat(), 60.0f);
    EXPECT_FLOAT_EQ(mix->runtimePluginParameter()->value().toFloat(), 60.0f);
    // The descriptor also survives the loss of the library, so the parameter can still be shown
    // under its name.
    ASSERT_NE(mix->descriptor("value"), nullptr);
    EXPECT_EQ(mix->descriptor("value")->displayName(), QStringLiteral("Mix"));
}

TEST_F(PluginRecordsTest, SavedEffectRebindsWithItsLibraryAndKeepsItsBytesWithout)
{
    // The library lies in the project's own plug-in folder.
    const QDir pluginFolder(QDir(projectFolder()).filePath(QStringLiteral("Plugins")));
    QDir().mkpath(pluginFolder.absolutePath());
    // The fixture loaded the plug-in from the tests' own folder; this copy is the one a reopened
    // project can find.
    ASSERT_TRUE(QFile::copy(testLibrary(7), pluginFolder.filePath(QStringLiteral("libgain.so"))));
    PluginEffect* effect = addEffect(gain);
    ASSERT_NE(effect, nullptr);
    // The effect goes away with the project, so the id is what finds it again after reopening.
    const QUuid effectId = effect->id();
    edit([&] { effect->plugin()->parameterByName(QStringLiteral("Mix"))->setValue(75.0f); });
    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    const QString file = pluginRecordFile(projectFolder(), "Zevo Test Gain");
    ASSERT_FALSE(file.isEmpty());
    // Read straight after saving, as the reference for the comparison at the end.
    const QByteArray saved = fileContents(file);
    // The pointers in held refer to objects of the project, so they are let go before it is
    // destroyed. From here on effect, bus and workspace must not be used; the rest works with the
    // id, the paths and the saved bytes.
    held.clear();
    project.reset();

    // Opens the saved project afresh for each check. Removing the library is final, so the run
    // that needs it has to come first.
    const auto reopen = [&](bool withLibrary, const std::function<void(PluginEffect*, persistence_test::Project&)>& check) {
        if (!withLibrary)
            QFile::remove(pluginFolder.filePath(QStringLiteral("libgain.so")));
        reopenPluginOwner<PluginEffect>(projectFolder(), effectId, check);
    };

    reopen(true, [&](PluginEffect* loaded, persistence_test::Project&) {
        EXPECT_FALSE(loaded->isMissing());
        EXPECT_EQ(loaded->plugin()->description().name(), QStringLiteral("Zevo Test Gain"));
        EXPECT_FLOAT_EQ(loaded->plugin()->parameterByName(QStringLiteral("Mix"))->value().toFloat(), 75.0f);
    });
    reopen(false, [&](PluginEffect* loaded, persistence_test::Project& reopened) {
        EXPECT_TRUE(loaded->isMissing());
        PluginParameter* mix = loaded->plugin()->parameterByName(QStringLiteral("Mix"));
        ASSERT_NE(mix, nullptr);
        EXPECT_FLOAT_EQ(mix->value().toFloat(), 75.0f);
        // An edit and its undo leave the file as it was saved.
        {
            // The scope makes the edit one undo step and closes it at the end of the block, so
            // that undo() finds a finished step.
            UndoMacroScope scope(QStringLiteral("Edit"));
            mix->setValue(20.0f);
        }
        EXPECT_FLOAT_EQ(mix->value().toFloat(), 20.0f);
        reopened.dataSet->undoStack()->undo();
        ASSERT_TRUE(reopened.unit->save());
        // Compares bytes: saving without the plug-in must neither drop what it can no longer
        // describe nor write it in another form.
        EXPECT_EQ(fileContents(file), saved);
    });
}

// Every kind of parameter owns the value descriptors it makes from its plug-in's description: a new description's
// replaces the old one at once, and the last goes with the parameter (one without an owner was taken for a
// class-wide descriptor and kept as long as the program: a fuzzed open of many projects leaked them).
TEST_F(PluginRecordsTest, EveryKindOfParameterTakesItsValueDescriptorAlongWhenItGoes)
{
    Descriptions made;
    // One parameter of each kind, with a second float among them.
    const ZEVO_DSP_DESCRIPTION* dsp = made.dsp("Zevo Test Every Kind", 1,
        { made.floatParameter("Mix", 0.0f, 100.0f, 50.0f), made.floatParameter("Gain", -80.0f, 10.0f, 0.0f, "dB"),
            made.intParameter("Mode", 0, 8, 2), made.boolParameter("Invert", true), made.dataParameter("Blob", 0) });
    const PluginInfo every = PluginInfo::fromDescription(dsp);
    // A set, so the two floats count once: five parameters give four kinds.
    QSet<int> kinds;
    for (int i = 0; i < dsp->numparameters; ++i) {
        SCOPED_TRACE(dsp->paramdesc[i]->name);
        // The only owning pointer to the parameter, which makes the reset below its end.
        ManagedObjectPtr object = every.createParameter(mixer, i);
        // A QPointer does not keep its object alive and becomes null when it is deleted, which is
        // how the test sees the end of the parameter and its descriptors.
        QPointer<PluginParameter> parameter = qobject_cast<PluginParameter*>(object.data());
        ASSERT_FALSE(parameter.isNull());
        kinds.insert(parameter->kind());
        parameter->updateDescriptor(dsp->paramdesc[i]);
        const QPointer<PropertyDescriptor> first = parameter->descriptor("value");
        ASSERT_FALSE(first.isNull());
        // The same description a second time still makes a new descriptor.
        parameter->updateDescriptor(dsp->paramdesc[i]);
        const QPointer<PropertyDescriptor> second = parameter->descriptor("value");
        ASSERT_FALSE(second.isNull());
        // No event loop runs in between, so the old descriptor has to be deleted at once; one
        // merely scheduled with deleteLater() would still be there.
        EXPECT_TRUE(first.isNull()) << "a replaced descriptor stayed";
        object.reset();
        // Fatal, because the check after it means nothing while the parameter is alive.
        ASSERT_TRUE(parameter.isNull()) << "the parameter is held elsewhere";
        EXPECT_TRUE(second.isNull()) << "the value descriptor outlived its parameter";
    }
    EXPECT_EQ(kinds.size(), 4) << "float, int, bool and data parameters";
}
