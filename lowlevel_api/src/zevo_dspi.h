// DSP unit as far as the engine core reads it (identity, clock, user data, handle check). The unit's
// graph behaviour belongs to the DSP unit layer, which extends this class.
#pragma once

#include "zevo_dsp_description.h"

namespace Zevo {

class AutoUpdateLock;
class SystemI;

/// Check word of live DSP units.
#define ZEVO_DSP_CHECK 0xACCE55EDu

class DSPI
{
public:
    DSPI();

    /// Not null, 4-byte aligned, release not pending, check word; with a holder takes the API lock.
    static ZEVO_RESULT validate(const void* handle, DSPI** dsp, AutoUpdateLock* lock);

    uint32_t mCheck;
    SystemI* mSystem;
    DSPClassDescription mClass;
    ZEVO_DSP_STATE mState;
    void* mUserData;
    /// Clock at the start of the current block, 20 fraction bits.
    unsigned long long mDSPClock;
    uint16_t mBlockOffset;
    uint16_t mBlockLength;
    bool mReleasePending;
};

/// Wires the service table of an engine instance.
void wireDSPStateFunctions(SystemI* system);

} // namespace Zevo
