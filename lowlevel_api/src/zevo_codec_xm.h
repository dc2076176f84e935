// XM codec: Extended Modules loaded into a tracker song, with instruments (note-to-sample maps, volume and pan
// envelopes, fadeout, auto-vibrato), delta-coded or Ogg samples, linear or Amiga periods and the XM effects.
#pragma once

#include "zevo_music.h"

namespace Zevo {

struct XMInstrument
{
    char name[23];
    int numSamples;
    TrackerSample samples[16];
    uint8_t noteMap[96];
    uint8_t volumeType;
    uint8_t numVolumePoints;
    uint16_t volumePoints[12][2];
    uint8_t volumeSustain;
    uint8_t volumeLoopStart;
    uint8_t volumeLoopEnd;
    uint8_t panType;
    uint8_t numPanPoints;
    uint16_t panPoints[12][2];
    uint8_t panSustain;
    uint8_t panLoopStart;
    uint8_t panLoopEnd;
    uint8_t vibratoType;
    uint8_t vibratoSweep;
    uint8_t vibratoDepth;
    uint8_t vibratoRate;
    uint16_t fadeout;
};

class CodecXM : public TrackerSong
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();
    ZEVO_RESULT openInternal(unsigned int mode, void* exinfo);
    /// The tick callback: one tick with audio.
    static ZEVO_RESULT updateCallback(ZEVO_CODEC_STATE* state);

    XMInstrument mEmptyInstrument;
};

} // namespace Zevo
