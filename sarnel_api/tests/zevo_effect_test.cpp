// Effect models against the engine: built-in effects bind to the descriptions of their DSP type, plug-in
// effects find their plug-in by name, values clamp to the bound ranges, mismatched banks are reported, and
// stored values are written into a DSP unit.
#include "runtime_test_support.h"

#include "zevo.h"
#include "zevo_dsp.h"

#include <cstring>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

std::vector<std::pair<int, float>> sFloatsSet;
std::vector<std::pair<int, int>> sIntsSet;

ZEVO_RESULT pluginCreate(ZEVO_DSP_STATE*) { return ZEVO_OK; }
ZEVO_RESULT pluginRelease(ZEVO_DSP_STATE*) { return ZEVO_OK; }
ZEVO_RESULT pluginSetFloat(ZEVO_DSP_STATE*, int index, float value)
{
    sFloatsSet.push_back({ index, value });
    return ZEVO_OK;
}
ZEVO_RESULT pluginSetInt(ZEVO_DSP_STATE*, int index, int value)
{
    sIntsSet.push_back({ index, value });
    return ZEVO_OK;
}

/// A plug-in with a float gain in [-80, 10] (default -6), an int mode in [0, 3] (default 2) and a bool.
struct TestPlugin
{
    ZEVO_DSP_PARAMETER_DESC gain;
    ZEVO_DSP_PARAMETER_DESC mode;
    ZEVO_DSP_PARAMETER_DESC flag;
    ZEVO_DSP_PARAMETER_DESC* params[3];
    ZEVO_DSP_DESCRIPTION description;

    explicit TestPlugin(const char* name)
    {
        memset(this, 0, sizeof(*this));
        gain.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
        gain.floatdesc.min = -80.0f;
        gain.floatdesc.max = 10.0f;
        gain.floatdesc.defaultval = -6.0f;
        mode.type = ZEVO_DSP_PARAMETER_TYPE_INT;
        mode.intdesc.min = 0;
        mode.intdesc.max = 3;
        mode.intdesc.defaultval = 2;
        flag.type = ZEVO_DSP_PARAMETER_TYPE_BOOL;
        flag.booldesc.defaultval = 1;
        params[0] = &gain;
        params[1] = &mode;
        params[2] = &flag;
        description.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        strncpy(description.name, name, sizeof(description.name) - 1);
        description.numinputbuffers = 1;
        description.numoutputbuffers = 1;
        description.create = pluginCreate;
        description.release = pluginRelease;
        description.numparameters = 3;
        description.paramdesc = params;
        description.setparameterfloat = pluginSetFloat;
        description.setparameterint = pluginSetInt;
    }
};

class EffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        mModels = new ManagerModels();
        ASSERT_EQ(mModels->init(mSystem, &mPlayback), ZEVO_OK);
    }
    void TearDown() override
    {
        delete mModels;
        EXPECT_EQ(mSystem->release(), ZEVO_OK);
    }

    /// The engine's own description of parameter i of a built-in DSP type.
    std::vector<ZEVO_DSP_PARAMETER_DESC*> engineParameters(int type)
    {
        DSP* dsp = nullptr;
        EXPECT_EQ(mSystem->createDSPByType(type, &dsp), ZEVO_OK);
        int count = 0;
        EXPECT_EQ(dsp->getNumParameters(&count), ZEVO_OK);
        std::vector<ZEVO_DSP_PARAMETER_DESC*> out((size_t)count);
        for (int i = 0; i < count; i++)
            EXPECT_EQ(dsp->getParameterInfo(i, &out[(size_t)i]), ZEVO_OK);
        dsp->release();
        return out;
    }

    System* mSystem = nullptr;
    PlaybackSystem mPlayback;
    ManagerModels* mModels = nullptr;
};

} // namespace

TEST_F(EffectTest, BuiltInEffectsBindTheEngineDescriptionsWithTheirDefaults)
{
    for (int type : { 7, 20, 26, 27 }) {
        std::vector<ZEVO_DSP_PARAMETER_DESC*> expected = engineParameters(type);
        BuiltInEffectModel* effect = nullptr;
        ASSERT_EQ(mModels->mBuiltInEffectFactory->create(guid((uint32_t)type), (uint32_t)type, &effect), ZEVO_OK)
            << type;
        ASSERT_EQ(effect->parameterCount(), (int)expected.size()) << type;
        EXPECT_EQ(effect->mBoundParameterCount, (uint32_t)expected.size());
        for (size_t i = 0; i < expected.size(); i++) {
            EffectParameterValue* p = effect->parameter((int)i);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->mDescription, expected[i]) << type << " parameter " << i;
            EXPECT_EQ(p->type(), (uint32_t)expected[i]->type);
            if (p->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT) {
                float v = 0;
                EXPECT_EQ(effect->getDefaultValue(PropertyIndex::FirstGenericIndex + (uint32_t)i, &v), ZEVO_OK);
                EXPECT_EQ(v, expected[i]->floatdesc.defaultval);
                // Values clamp to the description's range.
                effect->setDefaultValue(PropertyIndex::FirstGenericIndex + (uint32_t)i, 1e30f);
                effect->getDefaultValue(PropertyIndex::FirstGenericIndex + (uint32_t)i, &v);
                EXPECT_EQ(v, expected[i]->floatdesc.max);
                effect->setDefaultValue(PropertyIndex::FirstGenericIndex + (uint32_t)i, -1e30f);
                effect->getDefaultValue(PropertyIndex::FirstGenericIndex + (uint32_t)i, &v);
                EXPECT_EQ(v, expected[i]->floatdesc.min);
            } else if (p->type() == ZEVO_DSP_PARAMETER_TYPE_INT) {
                EXPECT_EQ(static_cast<EffectParameterInt*>(p)->mValue, expected[i]->intdesc.defaultval);
            } else if (p->type() == ZEVO_DSP_PARAMETER_TYPE_BOOL) {
                EXPECT_EQ(static_cast<EffectParameterBool*>(p)->mValue, expected[i]->booldesc.defaultval ? 1 : 0);
            }
        }
        EXPECT_FALSE(effect->isStub());
    }
}

TEST_F(EffectTest, UnknownDspTypeDestroysTheNewEffect)
{
    ZevoTest::LogCapture quiet(0);
    EXPECT_NE(mModels->mBuiltInEffectFactory->create(guid(1), 9999, nullptr), ZEVO_OK);
    EXPECT_EQ(mModels->mBuiltInEffectModelRepository.find(guid(1), true), nullptr);
}

TEST_F(EffectTest, BankParametersThatDisagreeWithTheEngineAreReported)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    std::vector<ZEVO_DSP_PARAMETER_DESC*> expected = engineParameters(20);
    ASSERT_GE(expected.size(), 1u);
    // The bank stored an int where the engine has a float.
    BuiltInEffectModel* loaded = allocModel<BuiltInEffectModel>(ZEVO_SRC, __LINE__, guid(2), 20u);
    ASSERT_EQ(loaded->mParameters.resize(1), ZEVO_OK);
    ASSERT_EQ(loaded->createIntParameter(0, nullptr), ZEVO_OK);
    EXPECT_EQ(loaded->init(mSystem), ZEVO_ERR_PLUGIN);
    EXPECT_TRUE(capture.contains("has mismatched parameters to those in the bank"));
    EXPECT_EQ(loaded->mBoundParameterCount, 0u);
    destroyModel(loaded);
}

TEST_F(EffectTest, PluginEffectsFindTheirPluginByName)
{
    TestPlugin plugin("Test Gain Plugin");
    unsigned int handle = 0;
    ASSERT_EQ(mSystem->registerDSP(&plugin.description, &handle), ZEVO_OK);
    unsigned int found = 0;
    EXPECT_EQ(getDSPPluginHandle(mSystem, "Test Gain Plugin", &found), ZEVO_OK);
    EXPECT_EQ(found, handle);
    EXPECT_EQ(getDSPPluginHandle(mSystem, "test gain plugin", &found), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    EXPECT_EQ(getDSPPluginHandle(mSystem, "Test Gain Plugin 2", &found), ZEVO_ERR_PLUGIN_UNAVAILABLE);

    PluginEffectModel* effect = nullptr;
    ASSERT_EQ(mModels->mPluginEffectFactory->create(guid(3), "Test Gain Plugin", &effect), ZEVO_OK);
    EXPECT_FALSE(effect->isStub());
    ASSERT_EQ(effect->parameterCount(), 3);
    EXPECT_EQ(static_cast<EffectParameterFloat*>(effect->parameter(0))->mValue, -6.0f);
    EXPECT_EQ(static_cast<EffectParameterInt*>(effect->parameter(1))->mValue, 2);
    EXPECT_EQ(static_cast<EffectParameterBool*>(effect->parameter(2))->mValue, 1);
    EXPECT_EQ(static_cast<EffectParameterInt*>(effect->parameter(1))->setValue(9), ZEVO_OK);
    EXPECT_EQ(static_cast<EffectParameterInt*>(effect->parameter(1))->mValue, 3);
    float v = 0;
    EXPECT_EQ(effect->setDefaultValue(1001, 1.0f), ZEVO_ERR_INTERNAL) << "only float parameters are properties";
    EXPECT_EQ(effect->getDefaultValue(5, &v), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(effect->getDefaultValue(1003, &v), ZEVO_ERR_INTERNAL);

    // The stored values reach a DSP unit of the plug-in.
    effect->setDefaultValue(1000, 4.0f);
    DSP* dsp = nullptr;
    ASSERT_EQ(mSystem->createDSPByPlugin(handle, &dsp), ZEVO_OK);
    sFloatsSet.clear();
    sIntsSet.clear();
    EXPECT_EQ(effect->applyParameters(dsp), ZEVO_OK) << "the bool the plug-in does not take is passed over";
    EXPECT_EQ(sFloatsSet, (std::vector<std::pair<int, float>> { { 0, 4.0f } }));
    EXPECT_EQ(sIntsSet, (std::vector<std::pair<int, int>> { { 1, 3 } }));
    dsp->release();
}

TEST_F(EffectTest, MissingPluginIsAStubAndIsNotCreated)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    EXPECT_EQ(mModels->mPluginEffectFactory->create(guid(4), "No Such Plugin", nullptr), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    EXPECT_TRUE(capture.contains("Missing DSP plugin 'No Such Plugin'"));
    EXPECT_EQ(mModels->mPluginEffectModelRepository.find(guid(4), true), nullptr);
    PluginEffectModel loaded(guid(5), "No Such Plugin");
    EXPECT_EQ(loaded.init(mSystem), ZEVO_ERR_PLUGIN_UNAVAILABLE);
    EXPECT_TRUE(loaded.isStub());
}

TEST_F(EffectTest, DestroyingAParameterRemovesItsGenericProperty)
{
    BuiltInEffectModel* effect = nullptr;
    ASSERT_EQ(mModels->mBuiltInEffectFactory->create(guid(6), 20u, &effect), ZEVO_OK);
    ModelProperty* property = nullptr;
    ASSERT_EQ(effect->getOrCreateProperty(1000, &property), ZEVO_OK);
    RuntimeTest::RecordingPropertyObserver observer;
    effect->mPropertyOwnerObservers.registerObserver(&observer);
    EXPECT_EQ(effect->destroyParameter(0), ZEVO_OK);
    EXPECT_EQ(effect->parameter(0), nullptr);
    EXPECT_EQ(effect->findProperty(1000), nullptr);
    EXPECT_EQ(observer.calls, (std::vector<std::string> { "removeGeneric 1000" }));
    EXPECT_EQ(effect->destroyParameter(0), ZEVO_OK);
    effect->mPropertyOwnerObservers.unregisterObserver(&observer);
}

TEST(EffectObjectPannerTest, PannerPositionFromPreAndPostFaderLists)
{
    ZevoTest::LogCapture quiet(0);
    PlaybackSystem playback;
    ManagerModels models;
    ASSERT_EQ(models.init(nullptr, &playback), ZEVO_OK);
    // Built-in effects as a bank brings them (no engine needed to register them).
    auto effect = [&](uint32_t n, uint32_t dspType) {
        BuiltInEffectModel* e = allocModel<BuiltInEffectModel>(ZEVO_SRC, __LINE__, guid(n), dspType);
        EXPECT_EQ(models.mBuiltInEffectFactory->addModel(e, nullptr), ZEVO_OK);
    };
    effect(1, 7);
    effect(2, 35);
    effect(3, 20);
    effect(4, 35);
    struct Case
    {
        std::vector<uint32_t> pre;
        std::vector<uint32_t> post;
        int expected;
    };
    const Case cases[] = {
        { { 1, 3 }, { 1, 3, 2 }, 4 },
        { { 1, 2 }, { 4 }, 2 },
        { { 1, 2 }, {}, 1 },
        { { 1, 3 }, { 3 }, -1 },
        { { 1, 99 }, { 98, 3 }, -1 },
    };
    for (const Case& tc : cases) {
        MasterBusModel bus(guid(50), false);
        for (uint32_t n : tc.pre)
            bus.mPreFaderEffects.add(guid(n));
        for (uint32_t n : tc.post)
            bus.mPostFaderEffects.add(guid(n));
        EXPECT_EQ(bus.updateEffectPosition(models.lookup()), ZEVO_OK);
        EXPECT_EQ(bus.mObjectPannerPosition, tc.expected);
    }
    MasterBusModel bus(guid(51), false);
    bus.mPreFaderEffects.add(guid(1));
    ZEVO_GUID id;
    EXPECT_EQ(bus.preFaderEffect(0, &id), ZEVO_OK);
    EXPECT_TRUE(id == guid(1));
    EXPECT_EQ(bus.preFaderEffect(1, &id), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(bus.postFaderEffect(0, &id), ZEVO_ERR_INVALID_PARAM);
}
