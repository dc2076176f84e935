// The matrix that brings what an instrument plays into the speaker layout of the group it plays into: the
// engine's default matrix between the two speaker modes, or none (the connection's own mixing) when the
// modes are equal, one of them has no channels, or the source names its channels by a mask.
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {

class ChannelGroup;
class DSPConnection;
class System;

/// Sets `connection`'s matrix from `sourceMode` (with `sourceMask`, 0: none) to `parentMode`.
ZEVO_RESULT applyDefaultMixMatrix(System* system, int sourceMode, uint32_t sourceMask, int parentMode,
                                  DSPConnection* connection);
/// The same on a group's output: its tail unit takes the source's channel count and the group the matrix.
ZEVO_RESULT applyDefaultMixMatrix(System* system, int sourceMode, uint32_t sourceMask, int parentMode,
                                  ChannelGroup* group);

} // namespace Zevo
