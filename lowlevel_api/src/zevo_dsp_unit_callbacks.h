/*
 * Connects the plain function pointers of a DSP description to methods of a C++ unit chosen at
 * compile time. A callback finds its object through the state's instance pointer, hands its
 * arguments on in the order they came and returns the method's result unchanged. No data is kept
 * here, so the instance pointer must already refer to a live Unit when a callback runs.
 */
#ifndef ZEVO_DSP_UNIT_CALLBACKS_H
#define ZEVO_DSP_UNIT_CALLBACKS_H

#include "zevo_dspi.h"

namespace Zevo {

/// The plain-function callbacks of a built-in unit's description, each forwarding to the unit's own
/// method. Only the callbacks a unit's description names are instantiated, so a unit needs only
/// those methods.
template <class Unit>
struct DSPUnitCallbacks
{
    // The cast goes through DSPI first because the instance is held as a DSPI pointer; the second
    // step lets the compiler correct the address if DSPI is not at the start of Unit. A direct
    // cast to Unit would lose that correction.
    static Unit* unitOf(ZEVO_DSP_STATE* state) { return (Unit*)(DSPI*)state->instance; }

    static ZEVO_RESULT create(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }
    static ZEVO_RESULT release(ZEVO_DSP_STATE* state) { return unitOf(state)->releaseInternal(); }
    static ZEVO_RESULT reset(ZEVO_DSP_STATE* state) { return unitOf(state)->resetInternal(); }
    // The last argument is left unnamed and is not passed on, so a unit's read method learns the
    // input channel count but can't change the output count through this path.
    static ZEVO_RESULT read(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels, int*)
    {
        return unitOf(state)->readInternal(in, out, length, inChannels);
    }
    static ZEVO_RESULT setFloat(ZEVO_DSP_STATE* state, int index, float value)
    {
        return unitOf(state)->setParameterFloatInternal(index, value);
    }
    static ZEVO_RESULT getFloat(ZEVO_DSP_STATE* state, int index, float* value, char* text)
    {
        return unitOf(state)->getParameterFloatInternal(index, value, text);
    }
    static ZEVO_RESULT setInt(ZEVO_DSP_STATE* state, int index, int value)
    {
        return unitOf(state)->setParameterIntInternal(index, value);
    }
    static ZEVO_RESULT getInt(ZEVO_DSP_STATE* state, int index, int* value, char* text)
    {
        return unitOf(state)->getParameterIntInternal(index, value, text);
    }
    static ZEVO_RESULT setBool(ZEVO_DSP_STATE* state, int index, bool value)
    {
        return unitOf(state)->setParameterBoolInternal(index, value);
    }
    static ZEVO_RESULT getBool(ZEVO_DSP_STATE* state, int index, bool* value, char* text)
    {
        return unitOf(state)->getParameterBoolInternal(index, value, text);
    }
    static ZEVO_RESULT setData(ZEVO_DSP_STATE* state, int index, void* data, unsigned int length)
    {
        return unitOf(state)->setParameterDataInternal(index, data, length);
    }
    static ZEVO_RESULT getData(ZEVO_DSP_STATE* state, int index, void** data, unsigned int* length, char* text)
    {
        return unitOf(state)->getParameterDataInternal(index, data, length, text);
    }
};

} // namespace Zevo

#endif
