// The distortion unit: its description, the waveshaping curve, parameter limits, the shared registration order
// of the built-in types, and the unit running on a master group whose mix is written to a WAV file.
#include "effects_test_support.h"
#include "voice_rig.h"
#include "zevo_test_support.h"

#include "zevo_dsp_distortion.h"
#include "zevo_pluginfactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

const double kPi = 3.14159265358979323846;

/// The soft-clipping curve, written out from its definition in double precision.
double shaped(double x, double level)
{
    // The general formula divides by zero at level 1, so that end has a fixed k. Level 0 gives k =
    // 0 and level 0.5 gives k = 2.
    const double k = level >= 1.0 ? 19994.68164 : 2.0 * level / (1.0 - level);
    // The sign of x is kept and full scale maps to itself for every k. With k = 2, an x of 0.5
    // gives 0.5 * 3 / 2 = 0.75.
    return x * (1.0 + k) / (1.0 + k * std::fabs(x));
}

class DistortionTest : public EffectFixture
{
protected:
    /// Runs `input` through the unit's read callback in one block.
    std::vector<float> read(DSPI* unit, const std::vector<float>& input, int channels)
    {
        // The fill of -7 is far from any value the curve gives for these inputs, so a sample left
        // unwritten shows.
        std::vector<float> out(input.size(), -7.0f);
        int outChannels = channels;
        const ZEVO_DSP_DESCRIPTION* d = unit->mClass.mDescription;
        // Calls the callback straight from the description, without the mixer. The callback takes
        // a plain float pointer, hence the cast on the input.
        EXPECT_EQ(d->read(&unit->mState, const_cast<float*>(input.data()), out.data(),
                          (unsigned int)(input.size() / (size_t)channels), channels, &outChannels),
                  ZEVO_OK);
        EXPECT_EQ(outChannels, channels);
        return out;
    }
};

TEST_F(DistortionTest, DescriptionNamesTypeParameterAndCallbacks)
{
    const DSPClassDescription* first = DSPDistortion::getDescription();
    const DSPClassDescription* again = DSPDistortion::getDescription();
    // Both calls must return the same record, and the checks below then need only one of them.
    ASSERT_EQ(first, again);
    EXPECT_EQ(first->mType, 9);
    EXPECT_GE(first->mObjectSize, (int)sizeof(DSPI));
    const ZEVO_DSP_DESCRIPTION* d = first->mDescription;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->sdkversion, 110u);
    EXPECT_STREQ(d->name, "Zevo Distortion");
    EXPECT_EQ(d->version, 0x20000u);
    EXPECT_EQ(d->numinputbuffers, 1);
    EXPECT_EQ(d->numoutputbuffers, 1);
    EXPECT_NE(d->create, nullptr);
    EXPECT_NE(d->release, nullptr);
    EXPECT_NE(d->reset, nullptr);
    EXPECT_NE(d->read, nullptr);
    // The unit supplies read and leaves process null, which is why the tests call read directly.
    EXPECT_EQ(d->process, nullptr);
    EXPECT_NE(d->shouldiprocess, nullptr);
    EXPECT_EQ(d->setparameterint, nullptr);
    // Fatal, because the next line takes the first parameter record.
    ASSERT_EQ(d->numparameters, 1);
    const ZEVO_DSP_PARAMETER_DESC* p = d->paramdesc[0];
    EXPECT_EQ(p->type, ZEVO_DSP_PARAMETER_TYPE_FLOAT);
    EXPECT_STREQ(p->name, "Level");
    EXPECT_STREQ(p->label, "");
    EXPECT_STREQ(p->description, "Distortion value.  0.0 to 1.0.  Default = 0.5.");
    EXPECT_EQ(p->floatdesc.min, 0.0f);
    EXPECT_EQ(p->floatdesc.max, 1.0f);
    EXPECT_EQ(p->floatdesc.defaultval, 0.5f);
    EXPECT_EQ(p->floatdesc.mappingtype, 1);
}

TEST_F(DistortionTest, EngineCreatesItByTypeWithItsDefault)
{
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_DISTORTION, &dsp), ZEVO_OK);
    char name[64] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Distortion");
    DSPI* unit = nullptr;
    // Turns the public handle into the internal unit, which gives access to getType.
    ASSERT_EQ(DSPI::validate(dsp, &unit, nullptr), ZEVO_OK);
    int type = 0;
    ASSERT_EQ(unit->getType(&type), ZEVO_OK);
    EXPECT_EQ(type, 9);
    // Starts outside the range 0 to 1, so the 0.5 below must have been written by the call.
    float value = -1.0f;
    char text[32] = {};
    ASSERT_EQ(unit->getParameterFloat(0, &value, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_EQ(value, 0.5f);
    EXPECT_STREQ(text, "0.50");
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

TEST_F(DistortionTest, CurveFollowsTheLevel)
{
    struct Case
    {
        float level;
        float x;
        double expected;
        double tolerance;
    };
    // Level 0 and the hard end at x = 1 must be exact, hence the zero tolerances. At level 1, an x
    // of 0.5 gives 0.5 * 19995.68 / 9998.34 = 0.99995.
    const Case cases[] = {
        {0.0f, 0.3f, 0.3, 0.0},          // identity
        {0.0f, -0.9f, -0.9, 0.0},
        {0.5f, 0.5f, 0.75, 1e-7},        // k = 2
        {0.5f, -0.5f, -0.75, 1e-7},      // odd curve
        {1.0f, 1.0f, 1.0, 0.0},          // the hard end of the curve
        {1.0f, 0.5f, 0.99995, 1e-5},
        {0.9f, 0.25f, shaped(0.25, 0.9f), 1e-6},
        {0.5f, 0.0f, 0.0, 0.0},
    };
    DSPI* unit = makeUnit(DSPDistortion::getDescription());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " x " << c.x);
        ASSERT_EQ(unit->setParameterFloat(0, c.level), ZEVO_OK);
        // A block of a single sample already has the full curve, so a new level applies from the
        // first sample and is not ramped.
        const std::vector<float> out = read(unit, {c.x}, 1);
        // The expected value is narrowed to float first. 0.3 in double differs from 0.3f, and a
        // tolerance of 0 would fail without the cast.
        EXPECT_NEAR(out[0], (float)c.expected, c.tolerance);
    }
}

TEST_F(DistortionTest, EveryInterleavedSampleIsShapedWhateverTheGrouping)
{
    DSPI* unit = makeUnit(DSPDistortion::getDescription());
    ASSERT_EQ(unit->setParameterFloat(0, 0.7f), ZEVO_OK);
    // Frame and channel counts whose products are and are not multiples of the eight-sample groups.
    for (int channels : {1, 2, 3, 6}) {
        // 3 channels of 13 frames are 39 samples, four groups of eight and seven left over, while
        // 1 channel of 8 frames fills one group exactly. Both the grouped samples and the
        // remainder must follow the same curve.
        for (size_t frames : {1u, 3u, 8u, 13u, 1024u}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << frames << " frames");
            std::vector<float> in(frames * (size_t)channels);
            // A peak of 1.2 takes the input past full scale, so the curve is checked there as
            // well.
            for (size_t i = 0; i < in.size(); i++)
                in[i] = (float)std::sin(0.37 * (double)i) * 1.2f;
            const std::vector<float> out = read(unit, in, channels);
            for (size_t i = 0; i < in.size(); i++)
                ASSERT_NEAR(out[i], shaped(in[i], 0.7f), 2e-6) << "sample " << i;
        }
    }
}

TEST_F(DistortionTest, LevelsArriveLimitedAndNonFiniteValuesAreRefused)
{
    struct Case
    {
        float set;
        ZEVO_RESULT result;
        float reads;
    };
    // The order of the rows matters: the NaN and infinity rows expect 0.25 because a refused value
    // must leave the level set by the row before them.
    const Case cases[] = {
        {-0.5f, ZEVO_OK, 0.0f},
        {3.0f, ZEVO_OK, 1.0f},
        {0.25f, ZEVO_OK, 0.25f},
        {std::numeric_limits<float>::quiet_NaN(), ZEVO_ERR_INVALID_FLOAT, 0.25f},
        {std::numeric_limits<float>::infinity(), ZEVO_ERR_INVALID_FLOAT, 0.25f},
    };
    DSPI* unit = makeUnit(DSPDistortion::getDescription());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(unit->setParameterFloat(0, c.set), c.result);
        float value = -1.0f;
        ASSERT_EQ(unit->getParameterFloat(0, &value, nullptr, 0), ZEVO_OK);
        EXPECT_EQ(value, c.reads);
    }
    // The unit has one parameter, so index 1 is the first one out of range.
    EXPECT_EQ(unit->setParameterFloat(1, 0.5f), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(DistortionTest, NullInputLeavesTheOutputButTakesTheLevel)
{
    // The concrete type gives access to mLevel, the level in use, and mLevelTarget, the level
    // asked for.
    DSPDistortion* unit = (DSPDistortion*)makeUnit(DSPDistortion::getDescription());
    EXPECT_EQ(unit->mLevel, 0.0f) << "the current level starts at zero";
    EXPECT_EQ(unit->mLevelTarget, 0.5f);
    float out[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    int outChannels = 2;
    // With no input there is nothing to shape, but the read still moves the target level into
    // mLevel. Samples that come later then start with the right level.
    ASSERT_EQ(unit->mClass.mDescription->read(&unit->mState, nullptr, out, 2, 2, &outChannels), ZEVO_OK);
    // The output keeps its fill of 9, so the callback must not write silence either.
    for (float v : out)
        EXPECT_EQ(v, 9.0f);
    EXPECT_EQ(unit->mLevel, 0.5f);
}

TEST_F(DistortionTest, RunsOneBlockAfterItsInputFallsSilent)
{
    DSPI* unit = makeUnit(DSPDistortion::getDescription());
    const ZEVO_DSP_DESCRIPTION* d = unit->mClass.mDescription;
    unsigned int block = 0;
    ASSERT_EQ(system->getDSPBufferSize(&block, nullptr), ZEVO_OK);
    // The call with live input comes first, so that the idle count below starts from a known
    // state.
    ASSERT_EQ(d->shouldiprocess(&unit->mState, 0, 256, 0, 0, 0), ZEVO_OK);
    unsigned int ran = 0;
    // Counts how many idle frames the unit still agrees to process. With a block of 1024, four
    // calls of 256 frames are accepted and the fifth is not, so ran ends at 1024. The bound of two
    // blocks ends the loop if the unit never stops.
    while (d->shouldiprocess(&unit->mState, 1, 256, 0, 0, 0) == ZEVO_OK && ran <= block * 2)
        ran += 256;
    EXPECT_EQ(ran, block);
}

TEST_F(DistortionTest, RegistrationRefusesANewerPluginInterface)
{
    // Works on a copy, because the original record is shared by every unit of this type.
    ZEVO_DSP_DESCRIPTION newer = *DSPDistortion::getDescription()->mDescription;
    // One above the 110 that the built-in record carries.
    newer.sdkversion = 111;
    strcpy(newer.name, "Newer Distortion");
    unsigned int handle = 0;
    EXPECT_EQ(system->registerDSP(&newer, &handle), ZEVO_ERR_PLUGIN_VERSION);
    // A refused registration must not hand out a handle.
    EXPECT_EQ(handle, 0u);
}

TEST_F(DistortionTest, BuiltInTypesRegisterInTheFixedOrder)
{
    // The whole fixed order; the types built so far must appear as a subsequence of it.
    const char* const order[] = {
        "Zevo Oscillator", "Zevo 3-EQ", "Zevo Lowpass", "Zevo IT Lowpass", "Zevo Lowpass Simple",
        "Zevo Highpass", "Zevo Highpass Simple", "Zevo Echo", "Zevo Delay", "Zevo Flange", "Zevo Tremolo",
        "Zevo Transceiver", "Zevo Distortion", "Zevo Normalize", "Zevo Limiter", "Zevo ParamEQ",
        "Zevo Multiband Equalizer", "Zevo Pitch Shifter", "Zevo Chorus", "Zevo IT Echo", "Zevo Compressor",
        "Zevo Reverb", "Zevo Convolution Reverb", "Zevo Send", "Zevo Return", "Zevo Fader", "Zevo Pan",
        "Zevo FFT", "Zevo Loudness Meter", "Zevo Envelope Follower", "Zevo Channel Mix", "Zevo 3D Object Pan"};
    int count = 0;
    ASSERT_EQ(system->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &count), ZEVO_OK);
    ASSERT_GE(count, 9);
    // Starting at -1 lets the first entry of the order, index 0, pass the comparison below.
    int last = -1;
    std::vector<std::string> found;
    for (int i = 0; i < count; i++) {
        unsigned int handle = 0;
        ASSERT_EQ(system->getPluginHandle(ZEVO_PLUGINTYPE_DSP, i, &handle), ZEVO_OK);
        char name[64] = {};
        ASSERT_EQ(system->getPluginInfo(handle, nullptr, name, (int)sizeof(name), nullptr), ZEVO_OK);
        // Stays at -1 when the name is not in the list, which the first check below reports.
        int at = -1;
        for (int k = 0; k < (int)(sizeof(order) / sizeof(order[0])); k++)
            if (strcmp(order[k], name) == 0)
                at = k;
        SCOPED_TRACE(name);
        ASSERT_GE(at, 0) << "not a built-in type";
        // The comparison is strict, so a type that is registered twice fails as well as one in the
        // wrong place.
        EXPECT_GT(at, last) << "out of the fixed order";
        last = at;
        found.push_back(name);
    }
    // The order check alone passes when a type is absent, so the types that must exist are looked
    // up by name here.
    for (const char* built : {"Zevo Oscillator", "Zevo Distortion", "Zevo Echo", "Zevo Delay", "Zevo Limiter", "Zevo Tremolo",
                              "Zevo Chorus", "Zevo Flange", "Zevo IT Echo", "Zevo FFT",
                              "Zevo Compressor", "Zevo Envelope Follower", "Zevo Loudness Meter",
                              "Zevo Pitch Shifter", "Zevo Convolution Reverb"})
        EXPECT_NE(std::find(found.begin(), found.end(), built), found.end()) << built;
}

/// Renders one second of a 1 kHz sine of peak 0.5 through the master group of a mono engine on the non-real-time
/// WAV writer, with or without a distortion unit of `level` on the group, and reads the mix back.
std::vector<float> renderSine(const std::string& folder, bool distort, float level)
{
    const int rate = 48000;
    const std::string source = folder + "/sine.wav";
    const std::string mix = folder + (distort ? "/distorted.wav" : "/clean.wav");
    std::vector<float> tone((size_t)rate);
    // 1000 Hz at 48000 Hz is 48 samples per period, so one second holds whole periods and loops
    // without a jump. Sample 12 of a period falls on the crest, so the peak of 0.5 is really
    // reached.
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = (float)(0.5 * std::sin(2.0 * kPi * 1000.0 * (double)i / rate));
    EXPECT_TRUE(ZevoTest::writeMonoFloatWav(source, rate, tone));
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    // A function that returns a value cannot use the fatal assertions, so it returns an empty mix
    // instead, and the caller's check of the length then fails.
    if (!system)
        return {};
    // The format, output type and driver are all chosen before init, which opens the output with
    // the file name as its extra data.
    EXPECT_EQ(system->setSoftwareFormat(rate, ZEVO_SPEAKERMODE_MONO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK); // 32-bit float file
    EXPECT_EQ(system->init(8, ZEVO_INIT_NORMAL, (void*)mix.c_str()), ZEVO_OK);
    DSP* dsp = nullptr;
    ChannelGroup* master = nullptr;
    // The clean run leaves dsp and master null, and the clean-up below tests dsp for that reason.
    if (distort) {
        EXPECT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_DISTORTION, &dsp), ZEVO_OK);
        EXPECT_EQ(dsp->setParameterFloat(0, level), ZEVO_OK);
        EXPECT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
        EXPECT_EQ(master->addDSP(0, dsp), ZEVO_OK);
    }
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(source.c_str(), ZEVO_CREATESAMPLE | ZEVO_MODE_2D | ZEVO_LOOP_FORWARD, nullptr,
                                  &sound),
              ZEVO_OK);
    Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    // There is no real-time device to drive the mix, so these updates move it forward. Their
    // number is fixed, which lets both renders come out at the same length.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(system->update(), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    if (dsp) {
        // The unit is taken off the master group before it is released, and both happen while the
        // engine still exists.
        EXPECT_EQ(master->removeDSP(dsp), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
    }
    // The engine is released before the file is read, so that the writer has finished with it.
    EXPECT_EQ(system->release(), ZEVO_OK);
    return ZevoTest::readFloatData(mix);
}

TEST(DistortionWav, HalfLevelBendsAHalfPeakSineToThreeQuarters)
{
    ZevoTest::TempFolder folder;
    const std::vector<float> clean = renderSine(folder.path(), false, 0.0f);
    const std::vector<float> distorted = renderSine(folder.path(), true, 0.5f);
    // Fatal, because the loop below indexes both mixes with one counter.
    ASSERT_EQ(clean.size(), distorted.size());
    ASSERT_GE(clean.size(), (size_t)8 * 1024);
    float cleanPeak = 0.0f, distortedPeak = 0.0f;
    for (size_t i = 0; i < clean.size(); i++) {
        cleanPeak = std::max(cleanPeak, std::fabs(clean[i]));
        distortedPeak = std::max(distortedPeak, std::fabs(distorted[i]));
        // The clean render serves as the input of the curve, so the two runs must line up sample
        // by sample. This checks the unit inside the real mixer, not only through its callback.
        ASSERT_NEAR(distorted[i], shaped(clean[i], 0.5), 1e-5) << "sample " << i;
    }
    EXPECT_NEAR(cleanPeak, 0.5f, 1e-4);
    // At level 0.5, k is 2, so a peak of 0.5 becomes 0.5 * 3 / 2 = 0.75.
    EXPECT_NEAR(distortedPeak, 0.75f, 1e-4);
}

} // namespace
