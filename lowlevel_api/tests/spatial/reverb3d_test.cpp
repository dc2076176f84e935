// Reverb slots and 3D reverb zones: presence of a zone around the listener, the blend of properties, and the
// slot's reverb unit that the blend drives without ever feeding back into the slot's own properties.
#include "spatial_test_support.h"

#include "zevo_dspi.h"
#include "zevo_geometry_mgr.h"
#include "zevo_geometry_object.h"
#include "zevo_reverbi.h"

#include <math.h>

using namespace Zevo;
using namespace SpatialTest;

namespace {

// Only decay, high cut and wet level vary between tests; the other nine values stay fixed, so a
// blend must give them back unchanged. The initializer fills the struct in declaration order,
// which puts decay at index 0, highCut at 9 and wet at 11, the same indices the slot tests read
// back from the unit.
ZEVO_REVERB_PROPERTIES props(float decay, float highCut, float wet)
{
    ZEVO_REVERB_PROPERTIES p = { decay, 7.0f, 11.0f, 5000.0f, 50.0f, 100.0f, 100.0f, 250.0f, 0.0f, highCut, 96.0f, wet };
    return p;
}

TEST(Reverb3DZone, PresenceFadesBetweenMinimumAndMaximum)
{
    Reverb3D zone;
    const ZEVO_VECTOR at = vec(0, 0, 0);
    ASSERT_EQ(zone.set3DAttributes(&at, 10.0f, 20.0f), ZEVO_OK);
    // Both edges belong to the flat parts: exactly 10 still counts as full presence and exactly 20
    // as none. In between, weight falls linearly while gain falls by decibels: at 15 the weight is
    // (20 - 15) / (20 - 10) = 0.5 and the gain is 10^-1.5, about 0.032.
    const struct
    {
        float distance;
        float gain;
        float weight;
    } cases[] = { { 5.0f, 1.0f, 1.0f }, { 10.0f, 1.0f, 1.0f }, { 15.0f, powf(10.0f, -1.5f), 0.5f },
                  { 20.0f, 0.0f, 0.0f }, { 25.0f, 0.0f, 0.0f } };
    for (const auto& c : cases) {
        // Both start outside the valid range, so an output that getPresence leaves unwritten fails
        // the checks.
        float gain = -1.0f, weight = -1.0f;
        zone.getPresence(vec(c.distance, 0, 0), &gain, &weight);
        EXPECT_NEAR(gain, c.gain, 1e-6f) << c.distance;
        EXPECT_NEAR(weight, c.weight, 1e-6f) << c.distance;
    }
    // A minimum distance above the maximum is refused.
    EXPECT_EQ(zone.set3DAttributes(&at, 20.0f, 10.0f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(zone.getProperties(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(zone.getActive(nullptr), ZEVO_ERR_INVALID_PARAM);
}

TEST(Reverb3DZone, BlendTreatsTimesFrequenciesAndLevelsApart)
{
    const ZEVO_REVERB_PROPERTIES a = props(1000.0f, 1000.0f, -10.0f);
    const ZEVO_REVERB_PROPERTIES b = props(3000.0f, 4000.0f, -30.0f);
    // One running total per property. Two zones of weight 1 are added, so the 0.5 passed to
    // finishReverbBlend is one over the total weight.
    float sum[12] = {};
    accumulateReverbProperties(sum, &a, 1.0f);
    accumulateReverbProperties(sum, &b, 1.0f);
    ZEVO_REVERB_PROPERTIES r;
    finishReverbBlend(&r, sum, 0.5f);
    // Times average plainly: (1000 + 3000) * 0.5 = 2000. Frequencies average by their logarithms:
    // sqrt(1000 * 4000) = 2000, where a plain mean would give 2500.
    EXPECT_NEAR(r.DecayTime, 2000.0f, 1e-2f);
    EXPECT_NEAR(r.HighCut, 2000.0f, 1e-1f) << "geometric mean";
    // Levels are averaged as exp(level / 5) and turned back with 5 * log. For -10 and -30 that
    // gives about -13.4, nearer the louder level than the plain mean of -20.
    EXPECT_NEAR(r.WetLevel, 5.0f * logf(0.5f * (expf(-2.0f) + expf(-6.0f))), 1e-4f);
    EXPECT_NEAR(r.HFDecayRatio, 50.0f, 1e-4f);
    // Nothing accumulated: the levels finish at -80 dB.
    float none[12] = {};
    finishReverbBlend(&r, none, 1.0f);
    EXPECT_EQ(r.WetLevel, -80.0f);
    EXPECT_EQ(r.LowShelfGain, -80.0f);
    // Null arguments do nothing.
    accumulateReverbProperties(nullptr, &a, 1.0f);
    finishReverbBlend(nullptr, sum, 1.0f);
    ReverbInstance slot;
    Engine engine;
    engine.start(ZEVO_SPEAKERMODE_STEREO);
    EXPECT_EQ(slot.init(4, engine.s), ZEVO_ERR_INVALID_PARAM);
}

class ReverbSlots : public ::testing::Test
{
protected:
    void SetUp() override { engine.start(ZEVO_SPEAKERMODE_STEREO); }
    // Reads what the slot's unit holds now, not the properties stored for the slot. The slot must
    // have a unit, since mDSP is dereferenced unchecked, and an update must have run after the
    // last change.
    float parameter(int slot, int index)
    {
        float value = 0.0f;
        EXPECT_EQ(engine.s->mReverbGlobal[slot].mDSP->getParameterFloat(index, &value, nullptr, 0), ZEVO_OK);
        return value;
    }
    Engine engine;
};

TEST_F(ReverbSlots, SlotGetsAWetOnlyUnitAndLosesIt)
{
    const ZEVO_REVERB_PROPERTIES hall = props(2500.0f, 8000.0f, -6.0f);
    ASSERT_EQ(engine.s->setReverbPropertiesInternal(1, &hall, false), ZEVO_OK);
    ASSERT_NE(engine.s->mReverbGlobal[1].mDSP, nullptr);
    engine.update(); // parameters reach the unit with the next mix
    EXPECT_FLOAT_EQ(parameter(1, 0), 2500.0f);
    EXPECT_FLOAT_EQ(parameter(1, 9), 8000.0f);
    // Index 12 lies past the twelve reverb properties, so hall cannot have set it; the -80 here is
    // what makes the unit wet only.
    EXPECT_FLOAT_EQ(parameter(1, 12), -80.0f);
    int type = 0;
    ASSERT_EQ(engine.s->mReverbGlobal[1].mDSP->getType(&type), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_DSP_TYPE_SFXREVERB);
    // A voice's send reaches the slot's unit.
    engine.makeSound(std::vector<float>(4800, 0.25f), false);
    ChannelI* voice = engine.play();
    ASSERT_EQ(voice->setReverbProperties(1, 1.0f), ZEVO_OK);
    EXPECT_NE(voice->mReverbConnection[1], nullptr);
    engine.update(2);
    // Null properties switch the slot off. The unit and the voice's connection to it must both be
    // gone when the call returns, before another update; the updates that follow show that the mix
    // runs on without them.
    ASSERT_EQ(engine.s->setReverbPropertiesInternal(1, nullptr, false), ZEVO_OK);
    EXPECT_EQ(engine.s->mReverbGlobal[1].mDSP, nullptr);
    EXPECT_EQ(voice->mReverbConnection[1], nullptr);
    engine.update(2);
    EXPECT_EQ(engine.s->setReverbPropertiesInternal(4, &hall, false), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(ReverbSlots, ZonesBlendIntoTheSlotWithoutFeedingBack)
{
    const ZEVO_REVERB_PROPERTIES ambient = props(1000.0f, 2000.0f, -20.0f);
    ASSERT_EQ(engine.s->setReverbPropertiesInternal(0, &ambient, false), ZEVO_OK);
    Reverb3D* zone = nullptr;
    ASSERT_EQ(engine.s->createReverb3D(&zone), ZEVO_OK);
    const ZEVO_REVERB_PROPERTIES cave = props(3000.0f, 8000.0f, -4.0f);
    ASSERT_EQ(zone->setProperties(&cave), ZEVO_OK);
    // The listener is still at the origin, so the zone is 15 away, halfway between its distances
    // of 10 and 20.
    const ZEVO_VECTOR at = vec(0, 0, 15);
    ASSERT_EQ(zone->set3DAttributes(&at, 10.0f, 20.0f), ZEVO_OK);
    // Weight 0.5: half the zone, half the slot's own properties, the same on every update.
    for (int round = 0; round < 3; round++) {
        // Decay is 0.5 * 1000 + 0.5 * 3000 = 2000 and high cut is sqrt(2000 * 8000) = 4000. If a
        // blend were written back as the slot's own value, the second round would already give a
        // decay of 2500.
        engine.update();
        EXPECT_NEAR(parameter(0, 0), 2000.0f, 1e-2f) << round;
        EXPECT_NEAR(parameter(0, 9), 4000.0f, 1e-1f) << round;
    }
    EXPECT_EQ(engine.s->mReverbProperties[0][0], 1000.0f) << "the blend is never stored";
    // The listener inside the zone: the zone alone.
    const ZEVO_VECTOR inside = vec(0, 0, 12);
    ASSERT_EQ(engine.system->set3DListenerAttributes(0, &inside, nullptr, nullptr, nullptr), ZEVO_OK);
    engine.update();
    EXPECT_NEAR(parameter(0, 0), 3000.0f, 1e-2f);
    // A wall that blocks all reverberant sound hides the zone.
    GeometryObject* wall = nullptr;
    ASSERT_EQ(engine.s->createGeometry(1, &wall), ZEVO_OK);
    // The square stands at z = 13, across the line from the listener at 12 to the zone at 15. Its
    // direct occlusion is 0 and its reverb occlusion 1, so only the reverb value can hide the
    // zone, and decay falls back to the ambient 1000.
    const ZEVO_VECTOR square[] = { vec(-1, -1, 13), vec(-1, 1, 13), vec(1, 1, 13), vec(1, -1, 13) };
    ASSERT_EQ(wall->addPolygon(0.0f, 1.0f, true, 4, square, nullptr), ZEVO_OK);
    engine.update();
    EXPECT_NEAR(parameter(0, 0), 1000.0f, 1e-2f);
    ASSERT_EQ(wall->release(), ZEVO_OK);
    engine.update();
    EXPECT_NEAR(parameter(0, 0), 3000.0f, 1e-2f);
    // Inactive zones take no part; the last zone going gives the slot its own properties back.
    ASSERT_EQ(zone->setActive(false), ZEVO_OK);
    engine.update();
    EXPECT_NEAR(parameter(0, 0), 1000.0f, 1e-2f);
    ASSERT_EQ(zone->setActive(true), ZEVO_OK);
    engine.update();
    EXPECT_NEAR(parameter(0, 0), 3000.0f, 1e-2f);
    ASSERT_EQ(zone->release(true), ZEVO_OK);
    engine.update();
    EXPECT_NEAR(parameter(0, 0), 1000.0f, 1e-2f);
}

TEST_F(ReverbSlots, TwoZonesOfWeightOneAverage)
{
    // The ambient decay of 500 is lower than either zone's, so any share of it in the blend would
    // pull the result under 2000.
    const ZEVO_REVERB_PROPERTIES ambient = props(500.0f, 500.0f, -20.0f);
    ASSERT_EQ(engine.s->setReverbPropertiesInternal(0, &ambient, false), ZEVO_OK);
    Reverb3D* zones[2] = {};
    const ZEVO_REVERB_PROPERTIES p[2] = { props(1000.0f, 1000.0f, -10.0f), props(3000.0f, 4000.0f, -10.0f) };
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(engine.s->createReverb3D(&zones[i]), ZEVO_OK);
        ASSERT_EQ(zones[i]->setProperties(&p[i]), ZEVO_OK);
        // The zones are 0 and 1 away from the listener, both inside the minimum distance of 5.
        // Their weights add up to 2 and have to be scaled back to 1, or decay would read 4000.
        const ZEVO_VECTOR at = vec((float)i, 0, 0);
        ASSERT_EQ(zones[i]->set3DAttributes(&at, 5.0f, 10.0f), ZEVO_OK);
    }
    engine.update();
    EXPECT_NEAR(parameter(0, 0), 2000.0f, 1e-2f);
    EXPECT_NEAR(parameter(0, 9), 2000.0f, 1e-1f);
    EXPECT_NEAR(parameter(0, 11), -10.0f, 1e-3f);
}

} // namespace
