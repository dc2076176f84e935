/*
 * Checks the object panner first as a lone unit and then in a real mix written to a WAV file.
 * Listener positions go in as one data record, and the blended position in mCurrent can be read as
 * soon as that call returns. Spread and overall gain are read only after clockHook, so tests set
 * parameters, place the listeners, run the hook and then look. The expected numbers rest on a
 * default min distance of 1 and max distance of 20.
 */
#include "spatial_test_support.h"
#include "zevo_dsp_objectpan.h"
#include "zevo_output.h"

#include <math.h>
#include <string.h>

using namespace Zevo;
using namespace SpatialTest;

namespace {

// Builds a record with one entry per position, each already relative to its listener: +z is ahead,
// +x is right. numlisteners is both the write index and the final count, so it has to start from
// the zero that memset leaves. The list must fit the record's arrays.
ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI listenersAt(std::initializer_list<ZEVO_VECTOR> positions)
{
    ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI record;
    memset(&record, 0, sizeof(record));
    for (const ZEVO_VECTOR& p : positions) {
        record.relative[record.numlisteners].position = p;
        record.relative[record.numlisteners].forward = vec(0, 0, 1);
        record.relative[record.numlisteners].up = vec(0, 1, 0);
        record.weight[record.numlisteners] = 0.5f; // never used by the panner
        record.numlisteners++;
    }
    return record;
}

class ObjectPanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.start(ZEVO_SPEAKERMODE_STEREO);
        DSPI* created = nullptr;
        ASSERT_EQ(engine.s->createDSPByType(ZEVO_DSP_TYPE_OBJECTPAN, &created), ZEVO_OK);
        unit = (DSPObjectPan*)created;
    }
    // GoogleTest runs this even when SetUp stopped at a failed assertion, hence the null check.
    // The release has to happen here because the engine member is destroyed only after TearDown.
    void TearDown() override
    {
        if (unit) {
            EXPECT_EQ(unit->release(), ZEVO_OK);
        }
    }
    // The record is a local and is gone when this returns; the tests go on to read what the unit
    // derived from it.
    void place(std::initializer_list<ZEVO_VECTOR> positions)
    {
        ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI record = listenersAt(positions);
        ASSERT_EQ(unit->setParameterData(ZEVO_DSP_OBJECTPAN_3D_POSITION, &record, sizeof(record)), ZEVO_OK);
    }

    Engine engine;
    DSPObjectPan* unit = nullptr;
};

TEST_F(ObjectPanTest, RegistersAfterTheChannelMixAndHoldsAnObject)
{
    PluginFactory* factory = engine.s->mPluginFactory;
    ASSERT_NE(factory, nullptr);
    int count = 0;
    ASSERT_EQ(engine.system->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &count), ZEVO_OK);
    // Handles are looked up by registration index, so count - 1 is the newest plugin and count - 2
    // the one before it.
    unsigned int last = 0, beforeLast = 0;
    ASSERT_EQ(engine.system->getPluginHandle(ZEVO_PLUGINTYPE_DSP, count - 1, &last), ZEVO_OK);
    ASSERT_EQ(engine.system->getPluginHandle(ZEVO_PLUGINTYPE_DSP, count - 2, &beforeLast), ZEVO_OK);
    char name[64] = {};
    int type = -1;
    ASSERT_EQ(engine.system->getPluginInfo(last, &type, name, sizeof(name), nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo 3D Object Pan");
    ASSERT_EQ(engine.system->getPluginInfo(beforeLast, &type, name, sizeof(name), nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Channel Mix");
    int unitType = 0;
    ASSERT_EQ(unit->getType(&unitType), ZEVO_OK);
    EXPECT_EQ(unitType, ZEVO_DSP_TYPE_OBJECTPAN);
    ASSERT_NE(unit->mObject, nullptr);
    // Creating the unit in SetUp is what took this one object; the mix test below checks that
    // releasing the unit returns it.
    EXPECT_EQ(engine.s->mObject3DCount, 1);
    EXPECT_EQ(unit->mObject->bufferlength, engine.s->mDSPBlockSize);
    // The low four address bits must be zero, a 16-byte alignment.
    EXPECT_EQ((uintptr_t)unit->mObject->buffer % 16, 0u);
}

TEST_F(ObjectPanTest, ParametersClampAndUnknownIndexesFail)
{
    struct FloatCase
    {
        int index;
        float set;
        // The value after clamping: -2 and NaN become 0, 5e18 becomes 1e18 and 400 becomes 360,
        // while 3 and 25 pass unchanged.
        float stored;
    } floats[] = {
        { ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE, -2.0f, 0.0f },  { ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE, NAN, 0.0f },
        { ZEVO_DSP_OBJECTPAN_3D_MAX_DISTANCE, 5e18f, 1e18f },
        { ZEVO_DSP_OBJECTPAN_3D_SOUND_SIZE, 3.0f, 3.0f },     { ZEVO_DSP_OBJECTPAN_3D_MIN_EXTENT, 400.0f, 360.0f },
        { ZEVO_DSP_OBJECTPAN_OUTPUT_GAIN, 25.0f, 25.0f },
    };
    // Through the unit's own callbacks: the DSP layer in front refuses NaN before the unit sees it.
    const ZEVO_DSP_DESCRIPTION* d = unit->mClass.mDescription;
    for (const FloatCase& tc : floats) {
        ASSERT_EQ(d->setparameterfloat(&unit->mState, tc.index, tc.set), ZEVO_OK) << tc.index;
        // No row expects -1, so a getter that reports success without writing is caught.
        float v = -1.0f;
        ASSERT_EQ(d->getparameterfloat(&unit->mState, tc.index, &v, nullptr), ZEVO_OK);
        EXPECT_EQ(v, tc.stored) << tc.index << " set " << tc.set;
    }
    // The unit's own float setter also takes the two integer parameters, clamped.
    ASSERT_EQ(d->setparameterfloat(&unit->mState, ZEVO_DSP_OBJECTPAN_3D_ROLLOFF, 7.0f), ZEVO_OK);
    ASSERT_EQ(d->setparameterfloat(&unit->mState, ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, -3.0f), ZEVO_OK);
    float asFloat = -1.0f;
    ASSERT_EQ(d->getparameterfloat(&unit->mState, ZEVO_DSP_OBJECTPAN_3D_ROLLOFF, &asFloat, nullptr), ZEVO_OK);
    EXPECT_EQ(asFloat, 4.0f);
    ASSERT_EQ(d->getparameterfloat(&unit->mState, ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, &asFloat, nullptr), ZEVO_OK);
    EXPECT_EQ(asFloat, 0.0f);

    // The same limits through the public integer setter: rolloff ends at 4, extent mode runs from
    // 0 to 2.
    ASSERT_EQ(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_ROLLOFF, 7), ZEVO_OK);
    int i = -1;
    ASSERT_EQ(unit->getParameterInt(ZEVO_DSP_OBJECTPAN_3D_ROLLOFF, &i, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(i, 4);
    ASSERT_EQ(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, 9), ZEVO_OK);
    ASSERT_EQ(unit->getParameterInt(ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, &i, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(i, 2);
    ASSERT_EQ(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, -1), ZEVO_OK);
    ASSERT_EQ(unit->getParameterInt(ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, &i, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(i, 0);

    // Each parameter answers only to its own type: integer access to a distance and float access
    // to a data record both fail.
    EXPECT_EQ(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE, 1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_POSITION, 1.0f), ZEVO_ERR_INVALID_PARAM);
    float f = 0.0f;
    EXPECT_EQ(unit->getParameterFloat(ZEVO_DSP_OBJECTPAN_OVERALL_GAIN, &f, nullptr, 0), ZEVO_ERR_INVALID_PARAM);
    ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI record = listenersAt({ vec(0, 0, 1) });
    // The size has to match the record; four bytes short is refused even though the listener count
    // is valid.
    EXPECT_EQ(unit->setParameterData(ZEVO_DSP_OBJECTPAN_3D_POSITION, &record, sizeof(record) - 4),
              ZEVO_ERR_INVALID_PARAM);
    // Here the size is right and the count is what fails.
    record.numlisteners = 9;
    EXPECT_EQ(unit->setParameterData(ZEVO_DSP_OBJECTPAN_3D_POSITION, &record, sizeof(record)),
              ZEVO_ERR_INVALID_PARAM);
    // The overall gain is a result the unit computes, yet writing it reports success. Only the
    // status is checked.
    EXPECT_EQ(unit->setParameterData(ZEVO_DSP_OBJECTPAN_OVERALL_GAIN, &record, 8), ZEVO_OK);
}

TEST_F(ObjectPanTest, SeveralListenersWeightTowardsTheNearest)
{
    place({ vec(0, 0, 2), vec(10, 0, 0) });
    // A weight is ((max - distance) / (max - nearest)) squared, here (20 - 10) / (20 - 2). The
    // nearest listener weighs 1 and this one about 0.309, so the blend lies near x = 2.36, z =
    // 1.53.
    const float w = (10.0f / 18.0f) * (10.0f / 18.0f);
    const float x = 10.0f * w / (1.0f + w), z = 2.0f / (1.0f + w);
    // Stays the true nearest distance, whereas mDistance below is the length of the blended
    // position, about 2.81.
    EXPECT_FLOAT_EQ(unit->mCurrent.mNearestDistance, 2.0f);
    EXPECT_NEAR(unit->mCurrent.mX, x, 1e-5f);
    EXPECT_NEAR(unit->mCurrent.mZ, z, 1e-5f);
    EXPECT_NEAR(unit->mCurrent.mDistance, sqrtf(x * x + z * z), 1e-5f);
    EXPECT_NEAR(unit->mCurrent.mAzimuth, atan2f(x, z) * 180.0f / 3.14159265f, 1e-3f);

    // Beyond the cut-off a listener has no say.
    place({ vec(0, 0, 2), vec(30, 0, 0) });
    // The weight has to be cut to zero before squaring: (20 - 30) / 18 squared is also 0.309, and
    // the listener at 30 would pull as hard as the one at 10 did.
    EXPECT_NEAR(unit->mCurrent.mX, 0.0f, 1e-6f);
    EXPECT_NEAR(unit->mCurrent.mZ, 2.0f, 1e-6f);

    // A max distance of 0 leaves no listener a weight: the nearest one places the sound.
    ASSERT_EQ(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_MAX_DISTANCE, 0.0f), ZEVO_OK);
    // The nearer listener comes second, so the choice cannot simply be the first entry.
    place({ vec(0, 0, 8), vec(-3, 0, 0) });
    EXPECT_FLOAT_EQ(unit->mCurrent.mX, -3.0f);
    EXPECT_FLOAT_EQ(unit->mCurrent.mZ, 0.0f);
    // Azimuth is in degrees from +z and positive towards +x, so straight left is -90.
    EXPECT_FLOAT_EQ(unit->mCurrent.mAzimuth, -90.0f);
}

TEST_F(ObjectPanTest, ListenerAtTheSourceKeepsTheAzimuth)
{
    // Sets a non-zero azimuth first. At zero distance there is no direction and atan2f(0, 0) would
    // give 0, so 90 afterwards shows that the old angle was kept.
    place({ vec(4, 0, 0) });
    EXPECT_FLOAT_EQ(unit->mCurrent.mAzimuth, 90.0f);
    place({ vec(0, 0, 0) });
    EXPECT_FLOAT_EQ(unit->mCurrent.mAzimuth, 90.0f);
    EXPECT_FLOAT_EQ(unit->mCurrent.mDistance, 0.0f);
}

TEST_F(ObjectPanTest, SpreadFollowsTheExtentMode)
{
    struct Case
    {
        int mode;
        // Mode 0 falls from 180 at the min distance to 0 by distance 10. In mode 1 a size of 0
        // leaves the min extent of 45 as the floor, and a size of 4 heard from 2 away gives 180.
        // Mode 2 gives 0 even with a min extent of 90.
        float minDistance, size, minExtent, distance, spread;
    } cases[] = {
        { 0, 1.0f, 0.0f, 0.0f, 1.0f, 180.0f },  { 0, 1.0f, 0.0f, 0.0f, 10.0f, 0.0f },
        { 0, 1.0f, 0.0f, 0.0f, 30.0f, 0.0f },   { 1, 1.0f, 0.0f, 45.0f, 1.0f, 45.0f },
        { 1, 1.0f, 4.0f, 10.0f, 2.0f, 180.0f }, { 2, 1.0f, 4.0f, 90.0f, 1.0f, 0.0f },
    };
    // One unit serves all cases, so each sets all four parameters rather than inherit the previous
    // ones.
    for (const Case& tc : cases) {
        ASSERT_EQ(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, tc.mode), ZEVO_OK);
        ASSERT_EQ(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_MIN_DISTANCE, tc.minDistance), ZEVO_OK);
        ASSERT_EQ(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_SOUND_SIZE, tc.size), ZEVO_OK);
        ASSERT_EQ(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_3D_MIN_EXTENT, tc.minExtent), ZEVO_OK);
        place({ vec(0, 0, tc.distance) });
        ASSERT_EQ(unit->clockHook(), ZEVO_OK);
        EXPECT_NEAR(unit->mSpread, tc.spread, 1e-3f) << "mode " << tc.mode << " distance " << tc.distance;
    }
}

TEST_F(ObjectPanTest, OverallGainIsOutputGainTimesAttenuation)
{
    ASSERT_EQ(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_ROLLOFF, 1), ZEVO_OK); // linear
    ASSERT_EQ(unit->setParameterFloat(ZEVO_DSP_OBJECTPAN_OUTPUT_GAIN, 0.5f), ZEVO_OK);
    place({ vec(0, 0, 5) });
    ASSERT_EQ(unit->clockHook(), ZEVO_OK);
    void* data = nullptr;
    unsigned int length = 0;
    ASSERT_EQ(unit->getParameterData(ZEVO_DSP_OBJECTPAN_OVERALL_GAIN, &data, &length, nullptr, 0), ZEVO_OK);
    // Two floats; the product under test is the second, and the first is expected to be 0.
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(((float*)data)[0], 0.0f);
    // Linear rolloff at 5 is 1 - (5 - 1) / (20 - 1) = 0.7895, halved by the output gain to about
    // 0.395.
    EXPECT_NEAR(((float*)data)[1], 0.5f * 0.7895f, 1e-4f);
    place({ vec(0, 0, 15) });
    // The gain has to be worked out again for the new distance before it is read.
    ASSERT_EQ(unit->clockHook(), ZEVO_OK);
    ASSERT_EQ(unit->getParameterData(ZEVO_DSP_OBJECTPAN_OVERALL_GAIN, &data, &length, nullptr, 0), ZEVO_OK);
    EXPECT_NEAR(((float*)data)[1], 0.5f * (1.0f - 14.0f / 19.0f), 1e-4f);
}

// A voice through the panner on an output that renders no objects: the object's block reaches the speaker bed
// panned by direction and scaled by distance; the voice's own path carries silence.
TEST(ObjectPanMix, AnObjectWithoutRendererIsMixedIntoTheBed)
{
    struct Case
    {
        ZEVO_VECTOR at;
        // Speaker gains, not sample values; the check multiplies them by the source level of 0.5.
        // Straight ahead both are the square root of one half, which keeps the summed power at 1.
        float left, right;
    } cases[] = {
        { { 5, 0, 0 }, 0.0f, 0.7895f },  // right, linear rolloff at 5
        { { -5, 0, 0 }, 0.7895f, 0.0f }, // left
        { { 0, 0, 1 }, 0.70710677f, 0.70710677f }, // ahead, min distance
    };
    for (const Case& tc : cases) {
        // A new engine per case, because each case ends by stopping it to finish its own WAV file.
        Engine engine;
        const std::string wav = engine.folder.file("bed.wav");
        engine.start(ZEVO_SPEAKERMODE_STEREO, 8, 0, ZEVO_OUTPUTTYPE_WAVWRITER_NRT, wav);
        // A constant signal turns each output sample into a direct reading of the gain.
        engine.makeSound(std::vector<float>(4800, 0.5f), false);
        // Starts paused so that the panner is attached, configured and placed before the voice is
        // heard.
        ChannelI* voice = engine.play(true);
        ASSERT_NE(voice, nullptr);
        DSPI* created = nullptr;
        ASSERT_EQ(engine.s->createDSPByType(ZEVO_DSP_TYPE_OBJECTPAN, &created), ZEVO_OK);
        DSPObjectPan* unit = (DSPObjectPan*)created;
        ASSERT_EQ(voice->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, unit), ZEVO_OK);
        ASSERT_EQ(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_ROLLOFF, 1), ZEVO_OK);
        // Mode 2 gives no spread, so a source at the side leaves the opposite speaker at 0.
        ASSERT_EQ(unit->setParameterInt(ZEVO_DSP_OBJECTPAN_3D_EXTENT_MODE, 2), ZEVO_OK);
        ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI record = listenersAt({ tc.at });
        ASSERT_EQ(unit->setParameterData(ZEVO_DSP_OBJECTPAN_3D_POSITION, &record, sizeof(record)), ZEVO_OK);
        ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
        engine.update(8);
        EXPECT_EQ(engine.s->mObject3DCount, 1);
        // Detached from the voice before its release; the object count is then read after one more
        // update.
        ASSERT_EQ(voice->removeDSP(unit), ZEVO_OK);
        ASSERT_EQ(unit->release(), ZEVO_OK);
        engine.update(1);
        EXPECT_EQ(engine.s->mObject3DCount, 0) << "the released panner gives its object back";
        // Read while the engine still runs, since the samples are examined after engine.stop().
        const size_t block = engine.s->mDSPBlockSize;
        ASSERT_EQ(voice->stop(), ZEVO_OK);
        engine.stop();
        int channels = 0;
        std::vector<float> out = ZevoTest::readWavSamples(wav, &channels);
        ASSERT_EQ(channels, 2);
        // Samples are interleaved, two per frame, so this asks for more than six whole blocks
        // before block 4 is read.
        ASSERT_GT(out.size(), 6 * block * 2);
        // A block well after the ramps, before the removal.
        for (size_t f = 4 * block; f < 5 * block; f++) {
            // Sound leaking through the voice's own path would add to these values and show first
            // in the side expected to be silent.
            ASSERT_NEAR(out[2 * f], 0.5f * tc.left, 2e-3f) << "frame " << f;
            ASSERT_NEAR(out[2 * f + 1], 0.5f * tc.right, 2e-3f) << "frame " << f;
        }
    }
}

} // namespace
