/*
 * Supplies what the low-pass adds to the shared simple filter: its description, its default cutoff
 * and the mapping from cutoff to stage coefficient.
 */
#include "zevo_dsp_lowpass_simple.h"

namespace Zevo {

namespace {

SimpleFilter::ClassRecord sRecord;

} // namespace

const DSPClassDescription* DSPLowPassSimple::getDescription()
{
    // The text names 1.0 as the lowest cutoff; the range, which the engine enforces, starts at 10.
    return SimpleFilter::describe<DSPLowPassSimple>(
        &sRecord, ZEVO_DSP_TYPE_LOWPASS_SIMPLE, "Zevo Lowpass Simple",
        "Lowpass cutoff frequency in hz.  1.0 to 22000.0.  Default = 5000.0", 10.0f, 5000.0f);
}

float DSPLowPassSimple::coefficient(float cutoff, int rate)
{
    const float fs = (float)rate;
    const float f1 = fs * 0.31830987f;
    if (cutoff >= 22000.0f)
        return 1.0f;
    // Above rate / pi the RC formula below, which reaches 2/3 at that point, gives way to a
    // straight line climbing to 1 at 22000 Hz, so the coefficient has no jump. At 48000 Hz the
    // change comes at about 15279 Hz.
    if (cutoff > f1)
        return (cutoff - f1) / ((22000.0f - f1) * 3.0f) + 0.6666667f;
    const float dt = 1.0f / fs;
    return dt / (1.0f / (cutoff * 6.2831855f) + dt);
}

ZEVO_RESULT DSPLowPassSimple::createInternal() { return createWith(sRecord.cutoff.floatdesc.defaultval, coefficient); }

ZEVO_RESULT DSPLowPassSimple::readInternal(const float* in, float* out, unsigned int length, int channels)
{
    return readWith(in, out, length, channels, coefficient, SimpleFilter::filter<DSPLowPassSimple>);
}

} // namespace Zevo
