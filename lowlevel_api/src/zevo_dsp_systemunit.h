// The shared start of the description of a system unit: one input and one output buffer, its name and
// version, its parameters, and the class record the plug-in factory registers it with.
#pragma once

#include "zevo_dsp_description.h"

#include <string.h>

namespace Zevo {

/// Clears both records and fills what every system unit has alike; the unit then sets its callbacks.
inline void describeSystemUnit(ZEVO_DSP_DESCRIPTION* description, DSPClassDescription* cls, const char* name,
                               unsigned int version, ZEVO_DSP_PARAMETER_DESC** parameters, int numParameters,
                               int objectSize, int type, uint8_t hookMask, DSPClassHook hook,
                               unsigned int sdkVersion = ZEVO_PLUGIN_SDK_VERSION)
{
    memset(description, 0, sizeof(*description));
    description->sdkversion = sdkVersion;
    strncpy(description->name, name, sizeof(description->name) - 1);
    description->version = version;
    description->numinputbuffers = 1;
    description->numoutputbuffers = 1;
    description->numparameters = numParameters;
    description->paramdesc = parameters;
    memset(cls, 0, sizeof(*cls));
    cls->mDescription = description;
    cls->mName = description->name;
    cls->mObjectSize = objectSize;
    cls->mType = type;
    cls->mHookMask = hookMask;
    cls->mHook = hook;
}

/// Copies a unit's finished description and class record, built in locals, into its static slots; the kept
/// record points at the kept description. Returns the record the plug-in factory registers.
inline const DSPClassDescription* keepSystemUnit(const ZEVO_DSP_DESCRIPTION& description, const DSPClassDescription& cls,
                                                 ZEVO_DSP_DESCRIPTION* keptDescription, DSPClassDescription* keptClass)
{
    *keptDescription = description;
    *keptClass = cls;
    keptClass->mDescription = keptDescription;
    keptClass->mName = nullptr;
    return keptClass;
}

/// Parameters of float type are set on API threads while the mixer reads them.
inline float loadFloat(const float* at)
{
    float v;
    __atomic_load(at, &v, __ATOMIC_RELAXED);
    return v;
}

inline void storeFloat(float* at, float v) { __atomic_store(at, &v, __ATOMIC_RELAXED); }

} // namespace Zevo
