// IT codec: Impulse-format modules loaded into a tracker song: instruments with volume, pan and pitch (or filter)
// envelopes, new-note actions and duplicate checks, samples in the IT 2.14 and 2.15 compression, patterns unpacked
// row by row, the per-voice resonant filter and effect plug-ins played through the built-in echo, flange and
// chorus units.
#pragma once

#include "zevo_music.h"

#include <stdint.h>

namespace Zevo {

class ChannelGroupI;
class DSPI;

/// Position in a sample's compressed span: blocks are read from `at` up to `end`.
struct ITSampleCursor
{
    const uint8_t* at;
    const uint8_t* end;
};

struct ITEnvelope
{
    uint8_t flags;
    uint8_t pointCount;
    int8_t value[25];
    uint16_t tick[25];
    uint8_t loopBegin, loopEnd, sustainBegin, sustainEnd;
};

/// Envelope flags as kept (mapped from the file's bits).
enum
{
    IT_ENVELOPE_ON = 0x01,
    IT_ENVELOPE_SUSTAIN = 0x02,
    IT_ENVELOPE_LOOP = 0x04,
    IT_ENVELOPE_CARRY = 0x08,
    IT_ENVELOPE_FILTER = 0x10
};

struct ITInstrument
{
    char name[27];
    int numSamples;
    ITEnvelope volumeEnvelope;
    ITEnvelope panEnvelope;
    ITEnvelope pitchEnvelope;
    uint16_t fadeOut;
    uint8_t globalVolume;
    uint8_t defaultPan;
    uint8_t newNoteAction;
    uint8_t duplicateCheckType;
    uint8_t duplicateCheckAction;
    int8_t pitchPanSeparation;
    uint8_t pitchPanCentre;
    uint8_t randomVolume, randomPan;
    uint8_t noteMap[120][2];
    int filterCutoff;
    int filterResonance;
    uint8_t midiChannel;
};

/// The IT-only fields of a sample.
struct ITSampleInfo
{
    uint8_t flags;
    uint8_t globalVolume;
    unsigned int length;
    unsigned int sustainLoopBegin, sustainLoopEnd;
    uint8_t vibratoSpeed, vibratoDepth, vibratoRate, vibratoWaveform;
};

/// The 128-byte head of a plug-in chunk.
struct ITPluginInfo
{
    uint8_t bytes[128];
    uint8_t routingFlags() const { return bytes[8]; }
    unsigned int outputRouting() const
    {
        return bytes[12] | (bytes[13] << 8) | (bytes[14] << 16) | ((unsigned int)bytes[15] << 24);
    }
};

struct ITPluginSlot
{
    ChannelGroupI* group;
    ITPluginInfo info;
    /// The slot's effect unit (its group's head and tail), or null.
    DSPI* unit;
};

/// IT-only state of a pattern channel (the shared fields live in its TrackerChannel).
struct ITChannelState
{
    uint8_t sampleIndex;
    int noteVolume;
    int volumeDelta;
    uint8_t previousCommand;
    uint8_t portamentoG;
    uint8_t channelVolumeSlide;
    uint8_t highOffset;
    uint8_t special;
    uint8_t retriggerCounter;
    uint8_t volumeColumn;
    uint8_t vibratoType;
    int panbrelloPosition;
    uint8_t panbrelloSpeed, panbrelloDepth;
    uint8_t vibratoWaveform, tremoloWaveform, panbrelloWaveform;
    uint8_t portamentoDone;
};

/// IT-only state of a voice.
struct ITVoiceState
{
    uint8_t instrument;
    uint8_t note;
    uint8_t sampleIndex;
    uint8_t newNoteAction;
    uint8_t envelopeFlags;
    uint8_t background;
    uint8_t fading;
    int panDelta;
    int sampleGlobalVolume;
    int direction;
    TrackerEnvelopeState pitchEnvelope;
};

class CodecIT : public TrackerSong
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();
    ZEVO_RESULT openInternal(unsigned int mode, void* exinfo);
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT setPositionInternalIT(unsigned int position, unsigned int timeunit);

    /// Decompresses `count` samples of one channel into `destination` at steps of `stride` samples (8-bit or
    /// 16-bit signed); `delta` selects IT 2.15 (integrated twice). A block that runs past the span, or a width
    /// above the format's, ends the channel with ZEVO_ERR_FORMAT and leaves the rest as it was.
    static ZEVO_RESULT decompressSample8(ITSampleCursor* cursor, int8_t* destination, unsigned int count, bool delta,
                                         int stride);
    static ZEVO_RESULT decompressSample16(ITSampleCursor* cursor, int16_t* destination, unsigned int count,
                                          bool delta, int stride);

    /// The voice state of a voice (the placeholder's for the placeholder voice).
    ITVoiceState* voiceState(TrackerVoice* v) { return v && v->index >= 0 && v->index < numVoices ? &mVoiceStates[v->index] : &mIdleState; }
    ITInstrument* instrumentAt(int index) { return index >= 0 && index < numInstruments ? &mInstruments[index] : nullptr; }
    bool instrumentMode() const { return (formatFlags & 0x0004) != 0; }
    bool linearSlides() const { return (formatFlags & 0x0008) != 0; }

    ITInstrument* mInstruments;
    TrackerSample mSampleRecords[256];
    ITSampleInfo mSampleInfo[256];
    ITChannelState mChannelStates[64];
    ITVoiceState* mVoiceStates;
    ITVoiceState mIdleState;
    int mixVolume;
    int channelPlugin[64];
    ITPluginSlot* pluginSlots[50];
    DSPI* finalMixdownUnit;
    bool mFilterUsed;
    /// The current row holds a tempo slide (T0x or T1x), the only later-tick command that changes the flow.
    bool mRowHasTempoSlide;
};

} // namespace Zevo
