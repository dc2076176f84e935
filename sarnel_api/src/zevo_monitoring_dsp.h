// The capture unit: an engine DSP at the head of the master channel group that sends each mixer block to the
// monitoring module as 16-bit samples normalised to the block's peak.
#pragma once

#include "zevo_common.h"
#include "zevo_guid.h"

#include <stdint.h>

namespace Zevo {

class ChannelGroup;
class DSP;
class System;
struct ProfilePacketHeader;

namespace Monitoring {

class Module;

const uint32_t CAPTURE_RECORD_VERSION = 2;
const uint32_t CAPTURE_HEADER_SIZE = 56;
/// Blocks whose peak is not above this are sent as silence (the peak is still written).
const float CAPTURE_SILENCE_PEAK = 1.1920929e-7f;

/// One capture packet of `length` frames of `channels` interleaved samples starting at mixer clock `clock`.
ZEVO_RESULT createCapturePacket(const float* samples, unsigned int length, int channels, uint64_t clock,
                                uint32_t rate, const ZEVO_GUID& id, ProfilePacketHeader** out);

/// Creates the "Profile" unit and puts it at the head of `master`.
ZEVO_RESULT createCaptureDSP(Module* module, const ZEVO_GUID& id, System* system, ChannelGroup* master, DSP** out);
/// Takes the unit out of its channel group and releases it (its state goes with it).
ZEVO_RESULT removeCaptureDSP(DSP* dsp);

} // namespace Monitoring
} // namespace Zevo
