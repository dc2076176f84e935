// Software output layer: the software output's pool of software channels and its software samples.
// The engine instance sets the pool made here as its software output's channel pool.
#pragma once

#include "zevo_common.h"

struct ZEVO_CODEC_WAVEFORMAT;

namespace Zevo {

class ChannelPool;
class Output;
class SampleSoftware;
class SystemI;

/// Makes a channel pool of `count` software channels in one block (each initialised with its wave-table
/// unit). 67 without an engine instance; a count of 0 makes nothing and gives a null pool.
ZEVO_RESULT createSoftwareChannels(SystemI* system, Output* output, int count, ChannelPool** pool);
/// Stops and closes the channels, then frees the pool and the channel block.
ZEVO_RESULT releaseSoftwareChannels(ChannelPool* pool);
/// What the software output's createSample does: a sample in software-sample memory (see SampleSoftware).
ZEVO_RESULT createSoftwareSample(SystemI* system, unsigned int mode, const ZEVO_CODEC_WAVEFORMAT* format,
                                 SampleSoftware** sample, bool clearData = true);

} // namespace Zevo
