// Property instances: how base value, automation sources (at full and partial intensity), modulators and
// mappings combine by each resolution method; snapshot blending; when a value is delivered; the level and
// pitch conversions; and the instance factory's distributors and evaluation of a property without an instance.
#include "zevo.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_property.h"
#include "zevo_playback_snapshot.h"
#include "zevo_property.h"

#include "test_ids.h"

#include <gtest/gtest.h>

#include <float.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

// Stands in for an automation source with a settable value and intensity. The tests own its
// storage, on the stack or in a unique_ptr, while a distributor only links it through its source
// node.
struct FakeSource : AutomationSource
{
    FakeSource(float v, float i, bool active = true) : value(v), intensity(i), active(active) { }
    bool isActive() const override { return active; }
    // The value is the return and the intensity goes out through the pointer, which is written
    // without a null check. Intensity is a fraction here: 0.5 is half way, 1.0 is full.
    float getValue(float* out) override
    {
        *out = intensity;
        return value;
    }
    // Only sets a flag. A distributor destroys the sources still attached to it, and freeing here
    // would release storage that the test frees again.
    void destroy() override { destroyed = true; }
    float value, intensity;
    bool active;
    bool destroyed = false;
};

// Gives a fixed value on behalf of a modulator model. The model matters beyond the value: removal
// looks the modulator up by the model's id, and an envelope model on a multiplying property scales
// instead of offsetting.
struct FakeModulator : ModulatorTarget
{
    FakeModulator(ModulatorModel* m, float v) : mModel(m), mValue(v) { }
    ModulatorModel* model() const override { return mModel; }
    float value() const override { return mValue; }
    void attach(PropertyInstance*) override { attached = true; }
    void detach() override { detached = true; }
    ModulatorModel* mModel;
    float mValue;
    bool attached = false;
    bool detached = false;
};

/// A property owner model with one base value for every index.
class FakeOwner : public PropertyOwner
{
public:
    explicit FakeOwner(bool global = false) : PropertyOwner(ModelType_Parameter), mGlobal(global) { }
    ZEVO_GUID id() const override { return RuntimeTest::guid(5); }
    bool isGlobal() const override { return mGlobal; }
    // The index is ignored, so records with index 0 and index 1 both read the same base.
    ZEVO_RESULT getDefaultValue(uint32_t, float* value) override
    {
        *value = mBase;
        return ZEVO_OK;
    }
    ZEVO_RESULT setDefaultValue(uint32_t, float value) override
    {
        mBase = value;
        return ZEVO_OK;
    }
    float mBase = 0.0f;
    bool mGlobal;
};

/// Records what reaches the engine side.
struct RecordingSink : PropertySink
{
    // The owner is borrowed and must outlive the sink.
    explicit RecordingSink(FakeOwner* owner) : mOwner(owner) { }
    PropertyOwner* model() const override { return mOwner; }
    // Appends without comparing, so the size of the list counts deliveries, repeated values
    // included. The force flag is not recorded; tests see forcing only as an additional entry.
    ZEVO_RESULT applyPropertyValue(uint32_t, float value, bool) override
    {
        delivered.push_back(value);
        return ZEVO_OK;
    }
    FakeOwner* mOwner;
    std::vector<float> delivered;
};

// One row of the resolution table. The order of the sources matters, since Override takes the last
// one added.
struct ResolveCase
{
    const char* name;
    int32_t method;
    uint16_t type;
    float base;
    /// Sources as (value, intensity).
    std::vector<std::pair<float, float>> sources;
    float expected;
};

class PropertyResolve : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(PropertyResolve, SourcesCombineByMethod)
{
    const ResolveCase& c = GetParam();
    FakeOwner owner;
    owner.mBase = c.base;
    ModelProperty record(0);
    record.mMethod = (uint16_t)c.method;
    record.mType = c.type;
    // The sources outlive the distributor, which destroys those still attached.
    std::vector<std::unique_ptr<FakeSource>> sources;
    AutomationDistributor distributor(&owner, &record, 1);
    for (const auto& s : c.sources) {
        sources.push_back(std::make_unique<FakeSource>(s.first, s.second));
        distributor.addSource(sources.back().get());
    }
    RecordingSink sink(&owner);
    PropertyInstance instance(&record, &sink);
    // Attaching a distributor delivers nothing by itself: after this call and one update the sink
    // holds exactly one value.
    ASSERT_EQ(instance.setDistributor(&distributor), ZEVO_OK);
    ASSERT_EQ(instance.update(false), ZEVO_OK);
    ASSERT_EQ(sink.delivered.size(), 1u);
    if (c.expected == -FLT_MAX)
        EXPECT_EQ(sink.delivered[0], -FLT_MAX);
    else
        EXPECT_NEAR(sink.delivered[0], c.expected, 1e-4);
    // Unlinks the sources so that the distributor's destructor finds none to destroy. Each removal
    // shortens the list, which ends the loop.
    while (!distributor.mSources.isEmpty())
        distributor.mSources.getNext()->removeNode();
}

// Full-intensity sources replace the base for Average, Minimum, Maximum, Multiply and Override:
// average (2 + 4) / 2 = 3 with the base 7 left out, product 2 * 3 = 6 with the base 9 left out. At
// half intensity the base shows through: 0 + (10 - 0) * 0.5 = 5. Volume sources add in decibels
// and stop at the floor: -6 - 3 = -9, while -60 - 30 = -90 becomes -80.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyResolve,
    ::testing::Values(
        ResolveCase { "AverageOfTwo", Resolution_Average, PropertyType_Normal, 7.0f, { { 2.0f, 1.0f }, { 4.0f, 1.0f } }, 3.0f },
        ResolveCase { "AverageWithoutSourcesIsTheBase", Resolution_Average, PropertyType_Normal, 7.0f, {}, 7.0f },
        ResolveCase { "MinimumWithoutSourcesIsTheBase", Resolution_Minimum, PropertyType_Normal, 7.0f, {}, 7.0f },
        ResolveCase { "MinimumOfSources", Resolution_Minimum, PropertyType_Normal, 0.0f, { { 5.0f, 1.0f }, { 3.0f, 1.0f } }, 3.0f },
        ResolveCase { "MaximumOfSources", Resolution_Maximum, PropertyType_Normal, 0.0f, { { 5.0f, 1.0f }, { 3.0f, 1.0f } }, 5.0f },
        ResolveCase { "MultiplyOfSources", Resolution_Multiply, PropertyType_Normal, 9.0f, { { 2.0f, 1.0f }, { 3.0f, 1.0f } }, 6.0f },
        ResolveCase { "OverrideTakesTheLast", Resolution_Override, PropertyType_Normal, 9.0f, { { 2.0f, 1.0f }, { 3.0f, 1.0f } }, 3.0f },
        ResolveCase { "RelativeAddsToTheBase", Resolution_Relative, PropertyType_Normal, 9.0f, { { 2.0f, 1.0f } }, 2.0f },
        ResolveCase { "HalfIntensityFadesHalfWay", Resolution_Override, PropertyType_Normal, 0.0f, { { 10.0f, 0.5f } }, 5.0f },
        ResolveCase { "RelativeVolumeAddsDecibels", Resolution_Relative, PropertyType_Volume, 0.0f, { { -6.0f, 1.0f }, { -3.0f, 1.0f } }, -9.0f },
        ResolveCase { "RelativeVolumeBelowSilenceIsSilence", Resolution_Relative, PropertyType_Volume, 0.0f, { { -60.0f, 1.0f }, { -30.0f, 1.0f } }, -80.0f },
        ResolveCase { "RelativeVolumeWithSilentSourceIsSilence", Resolution_Relative, PropertyType_Volume, 0.0f, { { -80.0f, 1.0f } }, -80.0f }),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST(PropertyResolveRules, AThirdPartialSourceFails)
{
    FakeOwner owner;
    ModelProperty record(0);
    record.mMethod = Resolution_Override;
    // The three intensities lie strictly between 0 and 1, so each source counts as partial. They
    // are declared before the distributor and so are still alive when its destructor destroys
    // them.
    FakeSource a(1.0f, 0.5f), b(2.0f, 0.25f), c(3.0f, 0.75f);
    AutomationDistributor distributor(&owner, &record, 1);
    distributor.addSource(&a);
    distributor.addSource(&b);
    RecordingSink sink(&owner);
    PropertyInstance instance(&record, &sink);
    ASSERT_EQ(instance.setDistributor(&distributor), ZEVO_OK);
    // Two partial sources still resolve; this is the one delivery that the last check counts.
    ASSERT_EQ(instance.update(false), ZEVO_OK);
    distributor.addSource(&c);
    // The error comes out of the update, not out of adding the source.
    EXPECT_EQ(instance.update(false), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(sink.delivered.size(), 1u) << "nothing is delivered by the failed update";
    // Sources left attached are destroyed with the distributor.
}

TEST(PropertyResolveRules, ModulatorsOffsetInTheInputDomainAndVolumesInDecibels)
{
    FakeOwner owner;
    // The base is in output units. With a mapping it is taken back to the input side before
    // modulators are added.
    owner.mBase = 0.5f;
    ModelProperty record(0);
    record.mMethod = Resolution_Override;
    // Two points make a line from input 0..2 to output 0..20, a slope of 10. The input range of 2
    // is what a modulator's percentage refers to.
    MappingModel mapping(RuntimeTest::guid(9));
    ASSERT_EQ(mapping.mPoints.add(MappingPoint { 0.0f, 0.0f }), ZEVO_OK);
    ASSERT_EQ(mapping.mPoints.add(MappingPoint { 2.0f, 20.0f }), ZEVO_OK);
    ADSRModulatorModel adsr(RuntimeTest::guid(20));
    RandomModulatorModel random(RuntimeTest::guid(21));
    {
        // 50 % of an input range of 2 adds 1 before mapping: base 0.5 is input 0.05, plus 1, mapped ×10.
        RecordingSink sink(&owner);
        PropertyInstance instance(&record, &sink);
        ASSERT_EQ(instance.setMapping(&mapping), ZEVO_OK);
        EXPECT_EQ(instance.setMapping(&mapping), ZEVO_ERR_INTERNAL) << "a mapping is set once";
        FakeModulator modulator(&random, 50.0f);
        // Adding a modulator resolves and delivers at once, which is why no update call precedes
        // the checks on the sink.
        ASSERT_EQ(instance.addModulator(&modulator), ZEVO_OK);
        EXPECT_TRUE(modulator.attached);
        ASSERT_FALSE(sink.delivered.empty());
        // In numbers: 0.5 / 10 = 0.05, plus 50 % of 2 gives 1.05, mapped to 10.5. Offsetting after
        // the mapping would give 1.5 instead.
        EXPECT_NEAR(sink.delivered.back(), (0.05f + 1.0f) * 10.0f, 1e-4);
        // Removal goes by the model's id. It has to happen inside this block, because the
        // modulator is declared after the instance and is destroyed first.
        ASSERT_EQ(instance.removeModulator(random.id()), ZEVO_OK);
        EXPECT_TRUE(modulator.detached);
        // The modulator is already gone, and an unknown id is an error rather than a silent
        // success.
        EXPECT_EQ(instance.removeModulator(random.id()), ZEVO_ERR_INTERNAL);
    }
    {
        // An envelope on a multiplying property scales by its value (as a share of the input range of 100
        // without a mapping); a volume modulation adds decibels, -80 silences.
        ModelProperty multiply(1);
        // A record with index 1 still starts from the base 0.5, since the owner answers the same
        // for any index.
        multiply.mMethod = Resolution_Multiply;
        RecordingSink sink(&owner);
        PropertyInstance instance(&multiply, &sink);
        FakeModulator modulator(&adsr, 2.0f);
        ASSERT_EQ(instance.addModulator(&modulator), ZEVO_OK);
        // The envelope value 2 is a factor, giving 1.0. Were it an offset, the result would be
        // 2.5.
        EXPECT_NEAR(sink.delivered.back(), 0.5f * 2.0f, 1e-6);
        ASSERT_EQ(instance.removeModulator(adsr.id()), ZEVO_OK);
    }
    {
        ModelProperty volume(0);
        volume.mMethod = Resolution_Override;
        volume.mType = PropertyType_Volume;
        owner.mBase = -6.0f;
        RecordingSink sink(&owner);
        PropertyInstance instance(&volume, &sink);
        FakeModulator quieter(&random, -3.0f);
        ASSERT_EQ(instance.addModulator(&quieter), ZEVO_OK);
        // Base -6 dB and modulation -3 dB add to -9 dB.
        EXPECT_NEAR(sink.delivered.back(), -9.0f, 1e-5);
        FakeModulator silent(&adsr, -80.0f);
        ASSERT_EQ(instance.addModulator(&silent), ZEVO_OK);
        // A modulation at the floor does not add up to -89 but forces silence, which arrives as
        // exactly -FLT_MAX. This differs from silent automation sources, whose result is delivered
        // as -80.
        EXPECT_EQ(sink.delivered.back(), -FLT_MAX);
        ASSERT_EQ(instance.removeModulator(random.id()), ZEVO_OK);
        ASSERT_EQ(instance.removeModulator(adsr.id()), ZEVO_OK);
    }
}

// An instance is static while nothing can move its value, and becomes dynamic here by getting a
// distributor with a source. The two kinds differ in whether an unchanged result is delivered
// again.
TEST(PropertyResolveRules, StaticValuesAreDeliveredEveryTimeDynamicOnesOnlyWhenChanged)
{
    FakeOwner owner;
    owner.mBase = 2.0f;
    ModelProperty record(0);
    record.mMethod = Resolution_Override;
    RecordingSink sink(&owner);
    PropertyInstance instance(&record, &sink);
    ASSERT_EQ(instance.update(false), ZEVO_OK);
    ASSERT_EQ(instance.update(false), ZEVO_OK);
    EXPECT_EQ(sink.delivered.size(), 2u) << "static";
    AutomationDistributor distributor(&owner, &record, 1);
    FakeSource source(4.0f, 1.0f);
    distributor.addSource(&source);
    ASSERT_EQ(instance.setDistributor(&distributor), ZEVO_OK);
    // The first notification resolves to 4, which differs from the last delivered 2 and goes out.
    // The second resolves to 4 again and is held back.
    ASSERT_EQ(distributor.notify(false), ZEVO_OK);
    ASSERT_EQ(distributor.notify(false), ZEVO_OK);
    EXPECT_EQ(sink.delivered, std::vector<float>({ 2.0f, 2.0f, 4.0f })) << "dynamic: once per change";
    ASSERT_EQ(distributor.notify(true), ZEVO_OK);
    EXPECT_EQ(sink.delivered.size(), 4u) << "forced";
    // The source is declared after the distributor and is destroyed before it, so it leaves the
    // list first.
    source.mSourceNode.removeNode();
    // The distributor is also destroyed before the instance, which must not keep pointing at it.
    ASSERT_EQ(instance.setDistributor(nullptr), ZEVO_OK);
}

/// A sink that, when its value is applied, moves a source of another distributor (as a parameter whose value
/// a property drives moves what it automates).
struct ChainingSink : RecordingSink
{
    using RecordingSink::RecordingSink;
    // Records first, then writes the value into the next source and notifies that source's
    // distributor. The notification thus happens in the middle of an evaluation, the case in which
    // a closing batch gains new work.
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) override
    {
        RecordingSink::applyPropertyValue(index, value, force);
        if (!next)
            return ZEVO_OK;
        nextSource->value = value;
        return next->notify(false);
    }
    // Set together with nextSource, which is used unchecked once this is non-null. While this is
    // null the sink only records.
    AutomationDistributor* next = nullptr;
    FakeSource* nextSource = nullptr;
};

TEST(PropertyResolveRules, ABatchEvaluatesEachChangedPropertyOnceWithEveryChangeIn)
{
    // However many sources of one property change while a batch is open, the property is resolved and
    // delivered once, when the outermost batch closes, from the final inputs; a forced change forces it.
    for (const int changes : { 1, 3, 10, 100 }) {
        for (const bool forceOne : { false, true }) {
            SCOPED_TRACE(std::to_string(changes) + (forceOne ? " with a forced one" : ""));
            FakeOwner owner;
            ModelProperty record(0);
            // With Maximum over sources that rise to 1, 2, 3 and so on, every single change raises
            // the result. A delivery per change would therefore show up as separate values.
            record.mMethod = Resolution_Maximum;
            AutomationDistributor distributor(&owner, &record, 1);
            std::vector<std::unique_ptr<FakeSource>> sources;
            for (int i = 0; i < changes; i++) {
                sources.push_back(std::make_unique<FakeSource>(0.0f, 1.0f));
                distributor.addSource(sources.back().get());
            }
            RecordingSink sink(&owner);
            PropertyInstance instance(&record, &sink);
            ASSERT_EQ(instance.setDistributor(&distributor), ZEVO_OK);
            // Delivers the starting value 0, which the clear then drops. Later deliveries are
            // compared against it.
            ASSERT_EQ(instance.update(false), ZEVO_OK);
            sink.delivered.clear();
            {
                PropertyUpdateBatch batch;
                for (int i = 0; i < changes; i++) {
                    sources[(size_t)i]->value = (float)(i + 1);
                    PropertyUpdateBatch inner; // joins the open one
                    // The forced notification falls at index changes / 2, such as 5 of 0..9, so in
                    // the longer runs unforced ones come both before and after it.
                    ASSERT_EQ(distributor.notify(forceOne && i == changes / 2), ZEVO_OK);
                    // Closing an inner batch succeeds but evaluates nothing; the sink must still
                    // be empty after the loop.
                    ASSERT_EQ(inner.close(), ZEVO_OK);
                }
                EXPECT_TRUE(sink.delivered.empty()) << "nothing before the batch closes";
                // An explicit close returns the result of the evaluations. The end of the scope
                // after it adds no second delivery.
                ASSERT_EQ(batch.close(), ZEVO_OK);
            }
            EXPECT_EQ(sink.delivered, std::vector<float>({ (float)changes }));
            // A forced change delivers even an unchanged value.
            {
                // Left open on purpose of the scope: its destructor closes it and evaluates the
                // marked property.
                PropertyUpdateBatch batch;
                ASSERT_EQ(distributor.notify(forceOne), ZEVO_OK);
            }
            // The value is unchanged since the last delivery, so only the forced round gains a
            // second entry.
            EXPECT_EQ(sink.delivered.size(), forceOne ? 2u : 1u);
            // Outside a batch each change is resolved at once, as before.
            sources[0]->value = (float)changes + 1.0f;
            // With three sources the values go from 1, 2, 3 to 4, 2, 3, so the new maximum 4 is
            // delivered without any batch.
            ASSERT_EQ(distributor.notify(false), ZEVO_OK);
            EXPECT_EQ(sink.delivered.back(), (float)changes + 1.0f);
            for (auto& source : sources)
                source->mSourceNode.removeNode();
            ASSERT_EQ(instance.setDistributor(nullptr), ZEVO_OK);
        }
    }
}

// The first distributor drives one property, whose sink moves the second distributor's source,
// which drives another property. A third property is marked and then destroyed while the batch is
// open.
TEST(PropertyResolveRules, ABatchFollowsWhatItsEvaluationsChangeAndSkipsDestroyedProperties)
{
    FakeOwner owner;
    ModelProperty record(0);
    record.mMethod = Resolution_Override;
    AutomationDistributor first(&owner, &record, 1), second(&owner, &record, 2), third(&owner, &record, 3);
    // The second source starts at 0, so a 3 at the driven sink can only have come through the
    // chain.
    FakeSource firstSource(3.0f, 1.0f), secondSource(0.0f, 1.0f), thirdSource(5.0f, 1.0f);
    first.addSource(&firstSource);
    second.addSource(&secondSource);
    third.addSource(&thirdSource);
    ChainingSink driving(&owner);
    driving.next = &second;
    driving.nextSource = &secondSource;
    RecordingSink driven(&owner);
    PropertyInstance drivingInstance(&record, &driving), drivenInstance(&record, &driven);
    ASSERT_EQ(drivingInstance.setDistributor(&first), ZEVO_OK);
    ASSERT_EQ(drivenInstance.setDistributor(&second), ZEVO_OK);
    RecordingSink goneSink(&owner);
    // Held by pointer so that it can be destroyed in the middle of the batch while its sink and
    // distributor live on.
    auto gone = std::make_unique<PropertyInstance>(&record, &goneSink);
    ASSERT_EQ(gone->setDistributor(&third), ZEVO_OK);
    {
        PropertyUpdateBatch batch;
        ASSERT_EQ(third.notify(false), ZEVO_OK);
        ASSERT_EQ(first.notify(false), ZEVO_OK);
        gone.reset(); // marked, then destroyed before the close
        // The close works through marks until none are left, including the one the driving sink
        // adds meanwhile. It must have dropped the destroyed instance, or it would evaluate freed
        // memory.
        ASSERT_EQ(batch.close(), ZEVO_OK);
    }
    EXPECT_EQ(driving.delivered, std::vector<float>({ 3.0f }));
    EXPECT_EQ(driven.delivered, std::vector<float>({ 3.0f })) << "the change the close made, in the same close";
    EXPECT_TRUE(goneSink.delivered.empty());
    // Batches nest through a current one; it has to be reset, or later notifications would wait
    // for a batch that no longer exists.
    EXPECT_EQ(PropertyUpdateBatch::current(), nullptr);
    for (FakeSource* source : { &firstSource, &secondSource, &thirdSource })
        source->mSourceNode.removeNode();
    ASSERT_EQ(drivingInstance.setDistributor(nullptr), ZEVO_OK);
    ASSERT_EQ(drivenInstance.setDistributor(nullptr), ZEVO_OK);
}

TEST(PropertyResolveRules, ChildDistributorsSeeTheirParentsSources)
{
    FakeOwner owner;
    ModelProperty record(0);
    record.mMethod = Resolution_Average;
    AutomationDistributor parent(&owner, &record, 1);
    AutomationDistributor child(&owner, &record, 2);
    // The instance attaches to the child only. Its inputs are the child's own sources together
    // with the parent's, and a notification on either distributor reaches it.
    child.setParent(&parent);
    FakeSource inParent(6.0f, 1.0f), inChild(2.0f, 1.0f, false);
    parent.addSource(&inParent);
    child.addSource(&inChild);
    RecordingSink sink(&owner);
    PropertyInstance instance(&record, &sink);
    ASSERT_EQ(instance.setDistributor(&child), ZEVO_OK);
    // The child's only own source is inactive, so the child counts as active through its parent.
    EXPECT_TRUE(child.isActive());
    ASSERT_EQ(parent.notify(false), ZEVO_OK);
    ASSERT_EQ(sink.delivered.size(), 1u);
    EXPECT_FLOAT_EQ(sink.delivered[0], 6.0f) << "the inactive child source does not count";
    inChild.active = true;
    ASSERT_EQ(child.notify(false), ZEVO_OK);
    // Both sources now count equally: (6 + 2) / 2 = 4.
    EXPECT_FLOAT_EQ(sink.delivered.back(), 4.0f);
    // An instance accepts a change report only from the distributor it is attached to; the
    // parent's has to come by way of the child.
    EXPECT_EQ(instance.distributorChanged(&parent, false), ZEVO_ERR_INTERNAL);
    inParent.mSourceNode.removeNode();
    inChild.mSourceNode.removeNode();
    ASSERT_EQ(instance.setDistributor(nullptr), ZEVO_OK);
}

// One row of the blending table. The intensity is a percentage from 0 to 100 here, unlike the 0 to
// 1 fraction of an automation source.
struct BlendCase
{
    const char* name;
    int32_t method;
    uint16_t type;
    float running, value, intensity;
    float expected;
};

class PropertyBlend : public ::testing::TestWithParam<BlendCase>
{
};

TEST_P(PropertyBlend, SnapshotValuesBlendByMethod)
{
    const BlendCase& c = GetParam();
    float running = c.running;
    // The running value is both input and output. The null weight pointers are accepted because no
    // case uses Average.
    ASSERT_EQ(blendPropertyValue(&running, c.value, c.intensity, c.method, c.type, nullptr, false, nullptr, nullptr),
              ZEVO_OK);
    EXPECT_NEAR(running, c.expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyBlend,
    ::testing::Values(BlendCase { "OverrideHalfWay", Resolution_Override, PropertyType_Normal, 0.0f, 10.0f, 50.0f, 5.0f },
                      BlendCase { "MinimumOnlyDown", Resolution_Minimum, PropertyType_Normal, 4.0f, 8.0f, 100.0f, 4.0f },
                      BlendCase { "MaximumOnlyUp", Resolution_Maximum, PropertyType_Normal, 4.0f, 8.0f, 50.0f, 6.0f },
                      BlendCase { "RelativeAdds", Resolution_Relative, PropertyType_Normal, 4.0f, 2.0f, 50.0f, 5.0f },
                      BlendCase { "MultiplyScales", Resolution_Multiply, PropertyType_Normal, 4.0f, 0.5f, 100.0f, 2.0f },
                      // Volumes blend as gains: halfway between silence and 0 dB is -6.02 dB.
                      BlendCase { "VolumeFromSilence", Resolution_Override, PropertyType_Volume, -80.0f, 0.0f, 50.0f, -6.0206f },
                      BlendCase { "VolumeBelowSilenceIsSilence", Resolution_Override, PropertyType_Volume, -90.0f, -95.0f, 100.0f, -80.0f }),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST(PropertyBlendRules, AverageNeedsATotalWeightAndKeepsIt)
{
    float running = 2.0f;
    // Without a total weight an average cannot be continued. The failed call leaves the running
    // value at 2, which the next calculation relies on.
    EXPECT_EQ(blendPropertyValue(&running, 4.0f, 100.0f, Resolution_Average, PropertyType_Normal, nullptr, false, nullptr,
                                 nullptr),
              ZEVO_ERR_INTERNAL);
    float total = 1.0f, maximum = 0.0f;
    ASSERT_EQ(blendPropertyValue(&running, 5.0f, 50.0f, Resolution_Average, PropertyType_Normal, nullptr, false, &total,
                                 &maximum),
              ZEVO_OK);
    // The running 2 carries weight 1 and the new 5 carries 0.5, so the result is 4.5 / 1.5 = 3.
    EXPECT_NEAR(running, (1.0f * 2.0f + 0.5f * 5.0f) / 1.5f, 1e-5);
    EXPECT_FLOAT_EQ(total, 1.5f);
    // The maximum keeps the largest intensity as a percentage, while the total adds up fractions.
    EXPECT_FLOAT_EQ(maximum, 50.0f);
    EXPECT_EQ(blendPropertyValue(nullptr, 1.0f, 1.0f, Resolution_Override, 0, nullptr, false, nullptr, nullptr),
              ZEVO_ERR_INTERNAL);
}

TEST(PropertyConversions, LevelsAndPitchesClamp)
{
    // The floor is exactly zero gain, not the 0.0001 that the formula 10^(dB / 20) would give.
    EXPECT_EQ(decibelsToGain(-80.0f), 0.0f);
    EXPECT_EQ(decibelsToGain(-100.0f), 0.0f);
    EXPECT_FLOAT_EQ(decibelsToGain(0.0f), 1.0f);
    // Levels are clamped at the top as well: 20 dB is no louder than 10 dB.
    EXPECT_FLOAT_EQ(decibelsToGain(20.0f), decibelsToGain(10.0f));
    EXPECT_NEAR(decibelsToGain(-6.0f), 0.501187f, 1e-5);
    EXPECT_FLOAT_EQ(semitonesToRatio(12.0f), 2.0f);
    // Sixty semitones would be a ratio of 2^5 = 32; the clamp holds it at 2^4 = 16, which is 48
    // semitones, and likewise downwards.
    EXPECT_FLOAT_EQ(semitonesToRatio(60.0f), 16.0f);
    EXPECT_FLOAT_EQ(semitonesToRatio(-60.0f), 1.0f / 16.0f);
}

// Without snapshots, a global owner's property takes its base value through the snapshot manager: new
// properties are finished by the manager's update, changed ones at once.
TEST(SnapshotPath, GlobalPropertiesResolveToTheirBaseValue)
{
    FakeOwner owner(true);
    owner.mBase = 3.0f;
    ModelProperty record(0);
    RecordingSink sink(&owner);
    SnapshotManager manager;
    {
        PropertyInstance instance(&record, &sink);
        // Only files the property as new. Its first value is delivered by the update, which then
        // moves it to the clean ones.
        manager.addProperty(&instance);
        EXPECT_TRUE(instance.isAddedForSnapshots());
        EXPECT_EQ(manager.newCount(), 1);
        ASSERT_EQ(manager.update(), ZEVO_OK);
        EXPECT_EQ(manager.cleanCount(), 1);
        EXPECT_EQ(sink.delivered, std::vector<float>({ 3.0f }));
        owner.mBase = 4.0f;
        // The base was written directly into the owner, so the manager learns of the change only
        // through this mark.
        manager.markDirty(&instance);
        EXPECT_EQ(manager.dirtyCount(), 1);
        ASSERT_EQ(manager.update(), ZEVO_OK);
        EXPECT_EQ(sink.delivered.back(), 4.0f);
        owner.mBase = 5.0f;
        // Evaluates and delivers immediately, with neither a mark nor an update.
        ASSERT_EQ(manager.evaluateProperty(&instance), ZEVO_OK);
        EXPECT_EQ(sink.delivered.back(), 5.0f);
        // The instance is destroyed at the end of this block while the manager lives on, so it has
        // to be taken out first.
        manager.removeProperty(&instance);
        EXPECT_EQ(manager.cleanCount(), 0);
    }
}

// The factory evaluates a property of a model without an instance (the trigger chance of an instrument):
// the model default without a record, the resolved base value with one.
TEST(InstanceFactoryRules, AutomationOfAPropertyWithoutAnInstance)
{
    ParameterModel model(RuntimeTest::guid(6), false, 0);
    model.mMinimum = 1.0f;
    model.mDefaultValue = 7.0f;
    InstanceFactory factory(nullptr, 1, nullptr);
    float value = 0.0f;
    ASSERT_EQ(factory.calculateAutomationForProperty(&model, PropertyIndex::Value, &value), ZEVO_OK);
    EXPECT_FLOAT_EQ(value, 7.0f);
    ModelProperty* record = nullptr;
    // Creating the record does not change the answer: the base value it resolves from is still the
    // model's default 7.
    ASSERT_EQ(model.getOrCreateProperty(PropertyIndex::Value, &record), ZEVO_OK);
    record->mMethod = Resolution_Override;
    ASSERT_EQ(factory.calculateAutomationForProperty(&model, PropertyIndex::Value, &value), ZEVO_OK);
    EXPECT_FLOAT_EQ(value, 7.0f);
    ParameterModel global(RuntimeTest::guid(7), true, 0);
    // This evaluation refuses a global model.
    EXPECT_EQ(factory.calculateAutomationForProperty(&global, PropertyIndex::Value, &value), ZEVO_ERR_INTERNAL);
    // Distributors are made once per (owner, index) and go with the factory.
    AutomationDistributor* a = nullptr;
    AutomationDistributor* b = nullptr;
    ASSERT_EQ(factory.getOrCreateAutomationDistributor(&model, PropertyIndex::Value, &a), ZEVO_OK);
    ASSERT_EQ(factory.getOrCreateAutomationDistributor(&model, PropertyIndex::Value, &b), ZEVO_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(factory.distributorCount(), 1);
    EXPECT_EQ(factory.getOrCreateAutomationDistributor(&model, 5, &a), ZEVO_ERR_INTERNAL) << "no such property";
    // Both pointers dangle from here on; only the counts may be looked at afterwards.
    factory.destroyDistributors();
    EXPECT_EQ(factory.distributorCount(), 0);
    // A distributor observes the model it belongs to. If it stayed registered after its
    // destruction, the model would later notify freed memory.
    EXPECT_EQ(model.mPropertyOwnerObservers.count(), 0) << "a destroyed distributor leaves its model";
}

} // namespace
