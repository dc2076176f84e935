// Event, parameter and modulator setters through handles: the value written, the notification, the range
// and property-type checks, and refusals that leave the model as it was.
#include "mixer_graph.h"

#include "zevo_curvemodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"

#include <limits>

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

/// Puts the modulator on the parameter's value property and gives that property `type`.
void modulateValue(MixerGraph& g, ModulatorHandle& modulator, uint16_t type)
{
    // The assertion leaves only this helper when it fails, so the case that called it still runs.
    // It does keep the next line from using a parameter whose property never got its modulator.
    ASSERT_EQ(PropertyModulatorListHandle(guid(80), g.rt.lookup(), 2).add(modulator), ZEVO_OK);
    // The type goes straight into the model, so no property setter takes part in the setup. The
    // result of findProperty is used unchecked, so property 2 of parameter #80 must have its
    // record by now.
    g.find<ParameterModel>(guid(80))->findProperty(2)->mType = type;
}

} // namespace

// Each refused row expects an empty list of calls, so a setter has to finish its checks before it
// tells anyone. The range check belongs to the angle parameter #86: the plain parameter #80
// accepts 10 to 5, while #86 refuses -1 to 90 and 0 to 181 but takes both limits, 0 and 180.
TEST(HandleSetters, EventAndParameterTable)
{
    // Every ordered comparison with NaN is false, so a check that only rejected speeds below 0
    // would let it through. The row expects the same refusal as for -1, without an assertion text,
    // while a speed of exactly 0 is accepted.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A row holds its name, an optional setup, the edit, the expected result, the expected
    // assertion text and the expected notifications in order. In the row for default and velocity
    // the second setter runs only if the first succeeded; otherwise the edit returns
    // ZEVO_ERR_INTERNAL, so an early failure can't hide behind a later success.
    HandleTest::runEditCases<MixerGraph>({
        {"an unchanged polyphony is still told", nullptr, [](MixerGraph& g) { return g.bare.setMaximumPolyphony(32); }, ZEVO_OK,
         "", {"Event.onSetMaximumPolyphony(#84, 32)"}},
        {"priority", nullptr, [](MixerGraph& g) { return g.bare.setPriority(5); }, ZEVO_OK, "", {"Event.onSetPriority(#84, 5)"}},
        {"doppler", nullptr, [](MixerGraph& g) { return g.bare.setDopplerScale(0.5f); }, ZEVO_OK, "",
         {"Event.onSetDopplerScale(#84, 0.5)"}},
        {"cooldown", nullptr, [](MixerGraph& g) { return g.bare.setTriggerCooldown(1.5f); }, ZEVO_OK, "",
         {"Event.onSetTriggerCooldown(#84, 1.5)"}},
        {"scheduling", nullptr, [](MixerGraph& g) { return g.bare.setSchedulingMode(4); }, ZEVO_OK, "",
         {"Event.onSetSchedulingMode(#84, 4)"}},
        {"limit behaviour", nullptr, [](MixerGraph& g) { return g.bare.setPolyphonyLimitBehavior(3); }, ZEVO_OK, "",
         {"Event.onSetPolyphonyLimitBehavior(#84, 3)"}},
        {"an event that does not resolve", nullptr, [](MixerGraph& g) { return EventHandle(guid(999), g.rt.lookup()).setPriority(1); },
         ZEVO_ERR_INVALID_HANDLE, "m != 0", {}},
        {"a reversed range of a plain parameter", nullptr, [](MixerGraph& g) { return g.parameter.setRange(10.0f, 5.0f); },
         ZEVO_OK, "", {"Parameter.onSetRange(#80, 10, 5)"}},
        {"an angle below 0", nullptr, [](MixerGraph& g) { return g.angle.setRange(-1.0f, 90.0f); },
         ZEVO_ERR_INVALID_PARAM, "min >= 0.0f && max <= 180.0f", {}},
        {"an angle above 180", nullptr, [](MixerGraph& g) { return g.angle.setRange(0.0f, 181.0f); },
         ZEVO_ERR_INVALID_PARAM, "min >= 0.0f && max <= 180.0f", {}},
        {"the full angle", nullptr, [](MixerGraph& g) { return g.angle.setRange(0.0f, 180.0f); }, ZEVO_OK, "",
         {"Parameter.onSetRange(#86, 0, 180)"}},
        {"a negative seek speed is refused silently", nullptr, [](MixerGraph& g) { return g.parameter.setSeekSpeed(-1.0f); },
         ZEVO_ERR_INVALID_PARAM, "", {}},
        {"a NaN seek speed down", nullptr, [&](MixerGraph& g) { return g.parameter.setSeekSpeedDown(nan); },
         ZEVO_ERR_INVALID_PARAM, "", {}},
        {"a seek speed of 0", nullptr, [](MixerGraph& g) { return g.parameter.setSeekSpeed(0.0f); }, ZEVO_OK, "",
         {"Parameter.onSetSeekSpeed(#80, 0)"}},
        {"asymmetric seek", nullptr, [](MixerGraph& g) { return g.parameter.setSeekSpeedAsymmetric(true); }, ZEVO_OK, "",
         {"Parameter.onSetSeekSpeedAsymmetric(#80, true)"}},
        {"held", nullptr, [](MixerGraph& g) { return g.parameter.setFixed(true); }, ZEVO_OK, "", {"Parameter.onSetFixed(#80, true)"}},
        {"default and velocity",  nullptr,
         [](MixerGraph& g) { return g.parameter.setDefaultValue(0.25f) == ZEVO_OK ? g.parameter.setVelocity(2.0f) : ZEVO_ERR_INTERNAL; },
         ZEVO_OK, "", {"Parameter.onSetDefaultValue(#80, 0.25)", "Parameter.onSetVelocity(#80, 2)"}},
        {"a name", nullptr, [](MixerGraph& g) { return g.parameter.setName("Speed"); }, ZEVO_OK, "",
         {"Parameter.onSetName(#80, \"Speed\")"}},
        {"an empty name", nullptr, [](MixerGraph& g) { return g.parameter.setName(""); }, ZEVO_OK, "",
         {"Parameter.onSetName(#80, \"\")"}},
        {"a null name", nullptr, [](MixerGraph& g) { return g.parameter.setName(nullptr); }, ZEVO_ERR_INVALID_HANDLE,
         "name != 0", {}},
        {"a parameter that does not resolve", nullptr,
         [](MixerGraph& g) { return ParameterHandle(guid(999), g.rt.lookup()).setFixed(true); }, ZEVO_ERR_INVALID_HANDLE,
         "param != 0", {}},
    });
}

// The refusal must come before the stored string is touched. A setter that cleared or partly
// copied the name first would return the right error and still lose "Speed".
TEST(HandleSetters, ANameOfAMebibyteLeavesTheOldOne)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.parameter.setName("Speed"), ZEVO_OK);
    // The successful rename above has already notified, so the log is emptied here to let the last
    // check speak for the refused call alone.
    g.rt.log->clear();
    // 1048575 characters and the terminating zero make 1048576 bytes, exactly one mebibyte.
    const std::string huge(1048575, 'x');
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(g.parameter.setName(huge.c_str()), ZEVO_ERR_INTERNAL);
    EXPECT_STREQ(g.find<ParameterModel>(guid(80))->mName.c_str(), "Speed");
    EXPECT_TRUE(g.rt.log->calls.empty());
}

// The limits differ by kind. A random percentage of -1 is refused, while an ADSR percentage of -1
// and an envelope amount of -100 pass. The attenuation limit -(-80.0f) is plain 80, so 80 passes
// and 80.5 fails. A threshold of -20 to -30 has both ends inside -80 to 10 and fails only because
// min is above max.
TEST(HandleSetters, ModulatorTable)
{
    // The rows that call modulateValue test the unit against the modulated property: a level needs
    // a volume property, and a percentage is refused on one. They need that setup because a
    // modulator that is attached to nothing accepts both units. The rows on a wrong kind expect
    // the text of the mode check, which names the kind the setter wanted.
    HandleTest::runEditCases<MixerGraph>({
        {"an ADSR time on another kind", nullptr, [](MixerGraph& g) { return g.random.setAttackTime(1.0f); },
         ZEVO_ERR_INVALID_HANDLE, "base && base->mode() == ModulationMode::ADSR", {}},
        {"attack time", nullptr, [](MixerGraph& g) { return g.adsr.setAttackTime(0.5f); }, ZEVO_OK, "",
         {"Modulator.onSetAttackTime(#71, 0.5)"}},
        {"hold, decay and release", nullptr,
         [](MixerGraph& g) {
             // The table sees only what the edit returns, so the first two results are checked on
             // the spot.
             EXPECT_EQ(g.adsr.setHoldTime(1.0f), ZEVO_OK);
             EXPECT_EQ(g.adsr.setDecayTime(2.0f), ZEVO_OK);
             return g.adsr.setReleaseTime(3.0f);
         },
         ZEVO_OK, "", {"Modulator.onSetHoldTime(#71, 1)", "Modulator.onSetDecayTime(#71, 2)", "Modulator.onSetReleaseTime(#71, 3)"}},
        {"the largest attenuation", nullptr, [](MixerGraph& g) { return g.envelope.setEnvelopeMaximumAttenuation(80.0f); },
         ZEVO_OK, "", {"Modulator.onSetEnvelopeMaximumAttenuation(#70, 80)"}},
        {"an attenuation beyond 80", nullptr, [](MixerGraph& g) { return g.envelope.setEnvelopeMaximumAttenuation(80.5f); },
         ZEVO_ERR_INVALID_PARAM, "attenuation >= 0.0f && attenuation <= -(-80.0f)", {}},
        {"a negative attenuation", nullptr, [](MixerGraph& g) { return g.random.setMaximumAttenuation(-1.0f); },
         ZEVO_ERR_INVALID_PARAM, "attenuation >= 0.0f && attenuation <= -(-80.0f)", {}},
        {"an envelope amount of -100", nullptr, [](MixerGraph& g) { return g.envelope.setEnvelopeModulationAmount(-100.0f); },
         ZEVO_OK, "", {"Modulator.onSetEnvelopeModulationAmount(#70, -100)"}},
        {"a negative random percentage", nullptr, [](MixerGraph& g) { return g.random.setPercentage(-1.0f); },
         ZEVO_ERR_INVALID_PARAM, "percentage >= 0.0f && percentage <= 100.0f", {}},
        {"a negative ADSR percentage", nullptr, [](MixerGraph& g) { return g.adsr.setInitialPercentage(-1.0f); }, ZEVO_OK, "",
         {"Modulator.onSetInitialPercentage(#71, -1)"}},
        {"an ADSR percentage beyond 100", nullptr, [](MixerGraph& g) { return g.adsr.setSustainPercentage(101.0f); },
         ZEVO_ERR_INVALID_PARAM, "percentage >= -100.0f && percentage <= 100.0f", {}},
        {"the widest threshold", nullptr, [](MixerGraph& g) { return g.envelope.setEnvelopeThresholdRange(-80.0f, 10.0f); },
         ZEVO_OK, "", {"Modulator.onSetEnvelopeThresholdRange(#70, -80, 10)"}},
        {"a reversed threshold", nullptr, [](MixerGraph& g) { return g.envelope.setEnvelopeThresholdRange(-20.0f, -30.0f); },
         ZEVO_ERR_INVALID_PARAM, "-80.0f <= min && min <= max && max <= 10.0f", {}},
        {"a threshold below -80", nullptr, [](MixerGraph& g) { return g.envelope.setEnvelopeThresholdRange(-81.0f, 0.0f); },
         ZEVO_ERR_INVALID_PARAM, "-80.0f <= min && min <= max && max <= 10.0f", {}},
        {"a threshold above 10", nullptr, [](MixerGraph& g) { return g.envelope.setEnvelopeThresholdRange(0.0f, 11.0f); },
         ZEVO_ERR_INVALID_PARAM, "-80.0f <= min && min <= max && max <= 10.0f", {}},
        {"a level on a plain property", [](MixerGraph& g) { modulateValue(g, g.adsr, PropertyType_Normal); },
         [](MixerGraph& g) { return g.adsr.setPeakLevel(-6.0f); }, ZEVO_ERR_INVALID_PARAM, "property->type() == type", {}},
        {"a percentage on a volume property", [](MixerGraph& g) { modulateValue(g, g.envelope, PropertyType_Volume); },
         [](MixerGraph& g) { return g.envelope.setEnvelopeModulationAmount(50.0f); }, ZEVO_ERR_INVALID_PARAM,
         "property->type() == type", {}},
        {"a level on a volume property", [](MixerGraph& g) { modulateValue(g, g.adsr, PropertyType_Volume); },
         [](MixerGraph& g) { return g.adsr.setSustainLevel(-3.0f); }, ZEVO_OK, "", {"Modulator.onSetSustainLevel(#71, -3)"}},
        {"an envelope time on an ADSR modulator", nullptr, [](MixerGraph& g) { return g.adsr.setEnvelopeAttackTime(10.0f); },
         ZEVO_ERR_INVALID_HANDLE, "base && base->mode() == ModulationMode::Envelope", {}},
    });
}

// Levels and percentages share one unit flag per modulator, not one per amount, so the last setter
// decides how the flag reads.
TEST(HandleSetters, AmountsCarryTheirUnitAndShapesTheirCoefficients)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    // The cast is unchecked and relies on #71 being the ADSR modulator of the graph. With another
    // id it would read the fields of an unrelated type.
    ADSRModulatorModel* adsr = static_cast<ADSRModulatorModel*>(g.find<ModulatorModel>(guid(71)));
    ASSERT_EQ(g.adsr.setInitialLevel(-12.0f), ZEVO_OK);
    EXPECT_EQ(adsr->mUnitFlag, 1u) << "a modulator without owner takes a level";
    // The percentage turns the flag from 1 to 0 but converts nothing: the initial amount stays at
    // the -12 that was stored as a level.
    ASSERT_EQ(g.adsr.setPeakPercentage(40.0f), ZEVO_OK);
    EXPECT_EQ(adsr->mUnitFlag, 0u);
    EXPECT_EQ(adsr->mInitial, -12.0f);
    EXPECT_EQ(adsr->mPeak, 40.0f);

    // Shapes up to at least 0.005 collapse to a coefficient of exactly 0, which is why the
    // comparison is exact. The next value tried, 0.006, must already give a different one, so the
    // limit lies between the two.
    for (float shape : { 0.0f, 0.005f }) {
        ASSERT_EQ(g.adsr.setDecayShape(shape), ZEVO_OK);
        EXPECT_EQ(adsr->mCoefficients[1].k, 0.0f) << shape << " is a straight line";
    }
    // Index 1 is the decay segment's coefficient, the one that setDecayShape writes.
    ASSERT_EQ(g.adsr.setDecayShape(0.006f), ZEVO_OK);
    EXPECT_NE(adsr->mCoefficients[1].k, 0.0f) << "0.006 is curved";

    // The table looks for the text of the mode check on this same call. Here the setter's own
    // assertion is looked for, so both lines have to be logged for one refusal.
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(g.random.setAttackTime(1.0f), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(capture.contains("assertion: 'm != 0' failed")) << "the setter's own line follows the kind's";
}
