/*
 * Supplies the cutoff curve of a first-order high-pass and hands it, with the per-sample step, to
 * the shared simple-filter code.
 */
#include "zevo_dsp_highpass_simple.h"

namespace Zevo {

namespace {

SimpleFilter::ClassRecord sRecord;

} // namespace

const DSPClassDescription* DSPHighPassSimple::getDescription()
{
    return SimpleFilter::describe<DSPHighPassSimple>(
        &sRecord, ZEVO_DSP_TYPE_HIGHPASS_SIMPLE, "Zevo Highpass Simple",
        "Highpass cutoff frequency in hz.  10.0 to 22000.0.  Default = 1000.0", 10.0f, 1000.0f);
}

float DSPHighPassSimple::coefficient(float cutoff, int rate)
{
    const float fs = (float)rate;
    const float f1 = fs * 0.31830987f;
    if (cutoff >= 22000.0f)
        return 0.0f;
    // Above rate / pi the coefficient falls in a straight line to zero at 22000 Hz. Both branches
    // give 1/3 at the joint, so a sweep has no jump. The earlier return for 22000 and up also
    // keeps this divisor above zero.
    if (cutoff > f1)
        return (22000.0f - cutoff) / ((22000.0f - f1) * 3.0f);
    // At 1000 Hz and 48000 Hz, rc is about 0.000159 and the coefficient 0.884.
    const float rc = 1.0f / (cutoff * 6.2831855f);
    return rc / (1.0f / fs + rc);
}

ZEVO_RESULT DSPHighPassSimple::createInternal() { return createWith(sRecord.cutoff.floatdesc.defaultval, coefficient); }

ZEVO_RESULT DSPHighPassSimple::readInternal(const float* in, float* out, unsigned int length, int channels)
{
    return readWith(in, out, length, channels, coefficient, SimpleFilter::filter<DSPHighPassSimple>);
}

} // namespace Zevo
