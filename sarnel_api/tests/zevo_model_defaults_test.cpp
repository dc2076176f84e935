// The state of every model class right after its constructor without arguments (what stands for fields an
// older bank does not carry) and after its factory constructor.
#include "runtime_test_support.h"

#include "zevo_bankmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <functional>
#include <memory>

using namespace Zevo;

namespace {

struct TypeCase
{
    ModelType type;
    std::function<ModelBase*()> make;
};

} // namespace

TEST(ModelDefaultsTest, EveryClassCarriesMagicTypeAndNoHolders)
{
    const TypeCase cases[] = {
        { ModelType_InputBus, [] { return new InputBusModel(); } },
        { ModelType_GroupBus, [] { return new GroupBusModel(); } },
        { ModelType_ReturnBus, [] { return new ReturnBusModel(); } },
        { ModelType_MasterBus, [] { return new MasterBusModel(); } },
        { ModelType_BuiltInEffect, [] { return new BuiltInEffectModel(); } },
        { ModelType_PluginEffect, [] { return new PluginEffectModel(); } },
        { ModelType_SendEffect, [] { return new SendEffectModel(); } },
        { ModelType_SideChainEffect, [] { return new SideChainEffectModel(); } },
        { ModelType_VCA, [] { return new VCAModel(); } },
        { ModelType_Timeline, [] { return new TimelineModel(); } },
        { ModelType_ProgrammerInstrument, [] { return new ProgrammerInstrumentModel(); } },
        { ModelType_EffectInstrument, [] { return new EffectInstrumentModel(); } },
        { ModelType_MultiInstrument, [] { return new MultiInstrumentModel(); } },
        { ModelType_SpawningInstrument, [] { return new SpawningInstrumentModel(); } },
        { ModelType_EventInstrument, [] { return new EventInstrumentModel(); } },
        { ModelType_WaveformInstrument, [] { return new WaveformInstrumentModel(); } },
        { ModelType_LooseWaveformResource, [] { return new LooseWaveformResourceModel(); } },
        { ModelType_BankWaveformResource, [] { return new BankWaveformResourceModel(); } },
        { ModelType_Controller, [] { return new ControllerModel(); } },
        { ModelType_Modulator, [] { return new ADSRModulatorModel(); } },
        { ModelType_Event, [] { return new EventModel(); } },
        { ModelType_Snapshot, [] { return new SnapshotModel(); } },
        { ModelType_Parameter, [] { return new ParameterModel(); } },
        { ModelType_ParameterLayout, [] { return new ParameterLayoutModel(); } },
        { ModelType_Curve, [] { return new CurveModel(); } },
        { ModelType_Mapping, [] { return new MappingModel(); } },
        { ModelType_ToolBank, [] { return new ToolBankModel(); } },
        { ModelType_RuntimeBank, [] { return new RuntimeBankModel(nullptr); } },
    };
    int seen[ModelType_Count] = {};
    for (const TypeCase& tc : cases) {
        std::unique_ptr<ModelBase> model(tc.make());
        EXPECT_EQ(model->mMagic, MAGIC_WORD);
        EXPECT_EQ(model->type(), tc.type);
        EXPECT_EQ(model->getRefCount(), 0);
        seen[tc.type]++;
    }
    for (int t = 0; t < ModelType_Count; t++)
        EXPECT_EQ(seen[t], 1) << "type " << t;
}

TEST(ModelDefaultsTest, BusesStartUnlimitedWithoutPannerAndGlobalOnlyForInput)
{
    InputBusModel input;
    GroupBusModel group;
    ReturnBusModel ret;
    MasterBusModel master;
    for (BusModel* bus : std::initializer_list<BusModel*> { &input, &group, &ret, &master }) {
        EXPECT_EQ(bus->mVolume, 0.0f);
        EXPECT_EQ(bus->mPitch, 0.0f);
        EXPECT_EQ(bus->mGameVolume, 1.0f);
        EXPECT_EQ(bus->mMaximumPolyphony, POLYPHONY_UNLIMITED);
        EXPECT_EQ(bus->mPolyphonyLimitBehavior, 0u);
        EXPECT_EQ(bus->mObjectPannerPosition, -1);
        EXPECT_EQ(bus->mOutputChannelMask, 0xFFFFFFFFu);
        EXPECT_EQ(bus->mOutputSpeakerMode, 0u);
        EXPECT_FALSE(guidIsValid(bus->output()));
    }
    EXPECT_TRUE(input.isGlobal());
    EXPECT_FALSE(group.isGlobal());
    EXPECT_FALSE(ret.isGlobal());
    EXPECT_FALSE(master.isGlobal());
    EXPECT_TRUE(GroupBusModel(RuntimeTest::guid(1), true).isGlobal());
    EXPECT_TRUE(InputBusModel(RuntimeTest::guid(1)).isGlobal());
}

TEST(ModelDefaultsTest, MixerStripsReadAndWriteOnlyVolumeAndPitch)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    VCAModel vca(RuntimeTest::guid(4));
    GroupBusModel bus(RuntimeTest::guid(5), true);
    EXPECT_TRUE(vca.isGlobal());
    EXPECT_EQ(vca.mGameVolume, 1.0f);
    for (MixerStrip* strip : std::initializer_list<MixerStrip*> { &vca, &bus }) {
        float v = -1;
        EXPECT_EQ(strip->setDefaultValue(PropertyIndex::Volume, -6.0f), ZEVO_OK);
        EXPECT_EQ(strip->setDefaultValue(PropertyIndex::Pitch, 2.0f), ZEVO_OK);
        EXPECT_EQ(strip->getDefaultValue(PropertyIndex::Volume, &v), ZEVO_OK);
        EXPECT_EQ(v, -6.0f);
        EXPECT_EQ(strip->getDefaultValue(PropertyIndex::Pitch, &v), ZEVO_OK);
        EXPECT_EQ(v, 2.0f);
        EXPECT_EQ(strip->getDefaultValue(5, &v), ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(strip->setDefaultValue(2, 1.0f), ZEVO_ERR_INVALID_PARAM);
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST(ModelDefaultsTest, InstrumentsPresetsAndPropertyIndices)
{
    SpawningInstrumentModel spawning;
    EXPECT_EQ(spawning.mTriggerChance, 100.0f);
    EXPECT_EQ(spawning.mAutopitchReference, 1.0f);
    EXPECT_EQ(spawning.mMaximumPolyphony, POLYPHONY_UNLIMITED);
    EXPECT_EQ(spawning.mMaximumSpawnPolyphony, POLYPHONY_UNLIMITED);
    EXPECT_EQ(spawning.mSpawnTimeMinimum, 0.005f);
    EXPECT_EQ(spawning.mSpawnTimeMaximum, 0.005f);
    EXPECT_EQ(spawning.mPlayMode, (uint32_t)PlaylistPlayMode_Undefined);
    EXPECT_EQ(spawning.mSelectionMode, (uint32_t)PlaylistSelectionMode_Undefined);
    EXPECT_EQ(spawning.mPolyphonyLimitBehavior, 0u);
    EXPECT_EQ(spawning.mLeftTrimOffset, 0u);
    EXPECT_EQ(spawning.mInitialSeekPercent, 0.0f);
    EXPECT_EQ(spawning.mAutopitchAtMinimum, 0.0f);
    EXPECT_EQ(WaveformInstrumentModel().mMode, 3u);

    struct Case
    {
        uint32_t index;
        ZEVO_RESULT get;
        float value;
        ZEVO_RESULT set;
    };
    const Case cases[] = {
        { 0, ZEVO_OK, 0.0f, ZEVO_OK },   { 1, ZEVO_OK, 0.0f, ZEVO_OK },
        { 4, ZEVO_OK, 1.0f, ZEVO_ERR_INVALID_PARAM },
        { 5, ZEVO_OK, 0.0f, ZEVO_ERR_INVALID_PARAM }, { 6, ZEVO_OK, 0.0f, ZEVO_ERR_INVALID_PARAM },
        { 7, ZEVO_OK, 0.0f, ZEVO_OK },   { 8, ZEVO_OK, 100.0f, ZEVO_OK },
        { 9, ZEVO_OK, 0.0f, ZEVO_OK },   { 11, ZEVO_OK, 0.0f, ZEVO_OK },
        { 2, ZEVO_ERR_INVALID_PARAM, 0.0f, ZEVO_ERR_INVALID_PARAM },
        { 10, ZEVO_ERR_INVALID_PARAM, 0.0f, ZEVO_ERR_INVALID_PARAM },
    };
    MultiInstrumentModel multi(RuntimeTest::guid(1));
    for (const Case& tc : cases) {
        float v = -5.0f;
        EXPECT_EQ(multi.getDefaultValue(tc.index, &v), tc.get) << tc.index;
        if (tc.get == ZEVO_OK) {
            EXPECT_EQ(v, tc.value) << tc.index;
        }
        EXPECT_EQ(multi.setDefaultValue(tc.index, 3.0f), tc.set) << tc.index;
        if (tc.set == ZEVO_OK) {
            multi.getDefaultValue(tc.index, &v);
            EXPECT_EQ(v, 3.0f) << tc.index;
        }
    }
}

TEST(ModelDefaultsTest, EventInstrumentStubsSnapshotIntensityThenInstrumentRules)
{
    EventInstrumentModel instrument(RuntimeTest::guid(1));
    EXPECT_EQ(instrument.mSnapshotIntensity, 100.0f);
    ParameterStub* stub = new (ZEVO_Memory_Alloc(sizeof(ParameterStub))) ParameterStub();
    stub->mParameter = RuntimeTest::guid(9);
    stub->mPropertyIndex = instrument.makeUniqueGenericIndex(stub->mParameter, 0);
    instrument.mParameterStubs.addTail(&stub->mNode);
    EXPECT_EQ(stub->mInitialValue, 3.4028235e38f);

    float v = 0;
    EXPECT_EQ(instrument.setDefaultValue(stub->mPropertyIndex, 0.25f), ZEVO_OK);
    EXPECT_EQ(stub->mInitialValue, 0.25f);
    EXPECT_EQ(instrument.getDefaultValue(3, &v), ZEVO_OK);
    EXPECT_EQ(v, 100.0f);
    instrument.mVolume = -3.0f;
    EXPECT_EQ(instrument.getDefaultValue(0, &v), ZEVO_OK);
    EXPECT_EQ(v, -3.0f);
    EXPECT_EQ(instrument.findStub(RuntimeTest::guid(9)), stub);
}

TEST(ModelDefaultsTest, ContentModelsDefaults)
{
    EventModel event;
    EXPECT_EQ(event.mMaximumPolyphony, 32);
    EXPECT_EQ(event.mPriority, 128);
    EXPECT_EQ(event.mPolyphonyLimitBehavior, 1u);
    EXPECT_EQ(event.mSchedulingMode, 0u);
    EXPECT_EQ(event.mDopplerScale, 0.0f);
    EXPECT_EQ(event.mTriggerCooldown, 0.0f);
    EXPECT_EQ(event.mAPIData.mOwner, &event);
    EXPECT_EQ(event.mAPIData.mLastStartClock, ~0ull);

    SnapshotModel snapshot;
    EXPECT_EQ(snapshot.mIntensity, 100.0f);
    EXPECT_EQ(snapshot.mResolution, 5u);
    EXPECT_EQ(snapshot.mPriority, 0);

    ParameterModel parameter;
    EXPECT_STREQ(parameter.mName.c_str(), "unnamed");
    EXPECT_EQ(parameter.mDefaultValue, 3.4028235e38f);
    parameter.mMinimum = -2.0f;
    float v = 0;
    EXPECT_EQ(parameter.getDefaultValue(PropertyIndex::Value, &v), ZEVO_OK);
    EXPECT_EQ(v, -2.0f);
    EXPECT_EQ(parameter.getDefaultValue(0, &v), ZEVO_ERR_INVALID_PARAM);

    EXPECT_EQ(ControllerModel().mPropertyIndex, -1);
    EXPECT_EQ(TimelineModel().controllerInputType(), ZEVO_CONTROLLERINPUT_UINT);
    EXPECT_EQ(ParameterLayoutModel().controllerInputType(), ZEVO_CONTROLLERINPUT_FLOAT);
    EXPECT_EQ(LooseWaveformResourceModel().loadingMode(), (uint32_t)WaveformLoadingMode_Undefined);
    EXPECT_EQ(BankWaveformResourceModel().loadingMode(), (uint32_t)WaveformLoadingMode_Undefined);
    EXPECT_EQ(TransitionRegion(RuntimeTest::guid(1)).mTransitionChance, 100.0f);
    SideChainEffectModel sideChain;
    EXPECT_EQ(sideChain.mActive, 1);
    EXPECT_TRUE(PluginEffectModel().isStub());
    EXPECT_EQ(CurvePoint().mType, 3u);
}

TEST(ModelDefaultsTest, EventDopplerScaleIsItsOnlyProperty)
{
    EventModel event(RuntimeTest::guid(1), NULL_GUID);
    float v = -1.0f;
    EXPECT_EQ(event.setDefaultValue(PropertyIndex::DopplerScale, 0.5f), ZEVO_OK);
    EXPECT_EQ(event.getDefaultValue(PropertyIndex::DopplerScale, &v), ZEVO_OK);
    EXPECT_EQ(v, 0.5f);
    v = -1.0f;
    EXPECT_EQ(event.getDefaultValue(0, &v), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(v, -1.0f);
}

TEST(ModelDefaultsTest, ModulatorAmountsFollowTheUnitOfTheLastWrite)
{
    ADSRModulatorModel adsr(RuntimeTest::guid(1));
    float v = -1.0f;
    EXPECT_EQ(adsr.setDefaultValue(19, -12.0f), ZEVO_OK);
    EXPECT_EQ(adsr.mUnitFlag, 1u);
    EXPECT_EQ(adsr.getDefaultValue(15, &v), ZEVO_OK);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(adsr.getDefaultValue(19, &v), ZEVO_OK);
    EXPECT_EQ(v, -12.0f);
    EXPECT_EQ(adsr.setDefaultValue(14, 40.0f), ZEVO_OK);
    EXPECT_EQ(adsr.mUnitFlag, 0u);
    EXPECT_EQ(adsr.getDefaultValue(14, &v), ZEVO_OK);
    EXPECT_EQ(v, 40.0f);
    EXPECT_EQ(adsr.getDefaultValue(12, &v), ZEVO_ERR_INVALID_PARAM);

    RandomModulatorModel random(RuntimeTest::guid(2));
    EXPECT_EQ(random.setDefaultValue(13, -6.0f), ZEVO_OK);
    EXPECT_EQ(random.getDefaultValue(12, &v), ZEVO_OK);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(random.getDefaultValue(13, &v), ZEVO_OK);
    EXPECT_EQ(v, -6.0f);
    EXPECT_EQ(random.getDefaultValue(14, &v), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(EnvelopeModulatorModel().mode(), ModulationMode::Envelope);
}
