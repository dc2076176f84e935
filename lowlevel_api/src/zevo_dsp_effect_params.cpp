/*
 * Gives effect units common helpers to describe parameters, move values between caller, setter and
 * mixer, and convert levels. A describe function builds a record locally and then stores it whole.
 * The side-chain helpers share one int switch, which the setter and text getter access atomically,
 * and detectorSignal turns it into the signal to analyse. queueUnitUpdate tells the mixer that a
 * unit has new targets.
 */
#include "zevo_dsp_effect_params.h"

#include "zevo_debug.h"
#include "zevo_dsp_queue.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"
#include "zevo_string.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

// Name and label are copied into the record, but the description is kept as a pointer, so its text
// must outlive the record.
void describeFloatParameter(ZEVO_DSP_PARAMETER_DESC* parameter, const char* name, const char* label,
                            const char* description, float minimum, float maximum, float defaultValue) noexcept
{
    ZEVO_DSP_PARAMETER_DESC p;
    memset(&p, 0, sizeof(p));
    p.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    stringCopy(p.name, name, (int)sizeof(p.name));
    stringCopy(p.label, label, (int)sizeof(p.label));
    p.description = description;
    p.floatdesc.min = minimum;
    p.floatdesc.max = maximum;
    p.floatdesc.defaultval = defaultValue;
    p.floatdesc.mappingtype = 1;
    // Built aside and copied whole: the tool may read the record while another call rewrites it.
    *parameter = p;
}

void describeIntParameter(ZEVO_DSP_PARAMETER_DESC* parameter, const char* name, const char* description, int minimum,
                          int maximum, int defaultValue) noexcept
{
    ZEVO_DSP_PARAMETER_DESC p;
    memset(&p, 0, sizeof(p));
    p.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    stringCopy(p.name, name, (int)sizeof(p.name));
    p.description = description;
    p.intdesc.min = minimum;
    p.intdesc.max = maximum;
    p.intdesc.defaultval = defaultValue;
    *parameter = p;
}

void describeDataParameter(ZEVO_DSP_PARAMETER_DESC* parameter, const char* name, const char* description,
                           int kind) noexcept
{
    ZEVO_DSP_PARAMETER_DESC p;
    memset(&p, 0, sizeof(p));
    p.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
    stringCopy(p.name, name, (int)sizeof(p.name));
    p.description = description;
    p.datadesc.datatype = kind;
    *parameter = p;
}

void describeSideChainParameter(ZEVO_DSP_PARAMETER_DESC* parameter) noexcept
{
    describeDataParameter(parameter, "Use sidechain", "Analyse the sidechain signal instead of the input signal.",
                          ZEVO_DSP_DATA_SIDECHAIN);
}

// The channel counts must match because the caller steps through the result with its own count as
// the stride.
const float* detectorSignal(const ZEVO_DSP_STATE* state, int useSideChain, const float* input, int channels) noexcept
{
    if (useSideChain && state->sidechaindata && state->sidechainchannels == channels)
        return state->sidechaindata;
    return input;
}

ZEVO_RESULT setSideChainSwitch(int* target, const void* data, unsigned int length, bool asFlag) noexcept
{
    if (!data || length < sizeof(int))
        return ZEVO_ERR_INVALID_PARAM;
    // Copied bytewise, so the block needs no int alignment. A value of 2 is stored as 0 when
    // asFlag is set and as 2 otherwise.
    int value;
    memcpy(&value, data, sizeof(value));
    __atomic_store_n(target, asFlag ? (value == 1 ? 1 : 0) : value, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

// The data pointer handed out is the live switch itself, so what the caller sees there follows
// later changes.
void getSideChainSwitch(int* target, void** data, unsigned int* length, char* text) noexcept
{
    if (data)
        *data = target;
    if (length)
        *length = sizeof(int);
    if (text)
        snprintf(text, 32, "%s", __atomic_load_n(target, __ATOMIC_RELAXED) ? "true" : "false");
}

ZEVO_RESULT queueUnitUpdate(DSPI* unit) noexcept
{
    DSPQueueCommand* packet = nullptr;
    ZEVO_RESULT result = unit->mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPQueueCommand), true);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    // The packet is filled between lock and unlock, so type and target are set before it is handed
    // over.
    packet->setType(DSPCMD_UNIT_SPECIFIC);
    packet->mTarget = unit;
    result = unit->mSystem->unlockDSPQueueCmd(packet, true);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    return ZEVO_OK;
}

void reportFloatParameter(const float* stored, float* value, char* text) noexcept
{
    // Loaded once, so the value and the text agree even if a setter runs in between.
    float v;
    __atomic_load(stored, &v, __ATOMIC_RELAXED);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.02f", (double)v);
}

float levelToGain(float dB) noexcept
{
    // 0 dB gives 1 and -20 dB gives 0.1. The formula would still give 0.0001 at -80, so the cut
    // makes that level truly silent; a NaN fails the comparison and gives 0 too.
    if (dB > -80.0f)
        return powf(10.0f, dB * 0.05f);
    return 0.0f;
}

ZEVO_RESULT applyFloatDefaults(DSPI* unit, const ZEVO_DSP_DESCRIPTION* description, const char* file,
                               int line) noexcept
{
    for (int i = 0; i < description->numparameters; i++) {
        // Other types are skipped but still counted, so i stays the parameter's own index. After a
        // failure the later parameters are left unset.
        const ZEVO_DSP_PARAMETER_DESC* p = description->paramdesc[i];
        if (p->type != ZEVO_DSP_PARAMETER_TYPE_FLOAT)
            continue;
        const ZEVO_RESULT result = unit->setParameterFloat(i, p->floatdesc.defaultval);
        if (result != ZEVO_OK) {
            traceResult(result, file, line);
            return result;
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
