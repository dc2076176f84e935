/*
 * Loads Extended Module songs and plays them through the TrackerSong machinery. openInternal
 * parses header, patterns, instruments and samples, turns the samples into sounds and installs the
 * row, tick, row-commit and release handlers. The row and tick handlers turn pattern cells into
 * changes of a TrackerVoice and mark them in updateFlags; updateVoice then passes the marked
 * values to the engine channel. Lasting changes go into the voice's volume, period and pan, while
 * volumeDelta and periodDelta hold offsets that are cleared on the next tick. Effect parameters
 * are remembered in TrackerChannel, so many effects with a zero parameter reuse the last one.
 */
#include "zevo_codec_xm.h"

#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_music_read.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

// The file reserves 48 bytes per envelope, which is 12 points of two 16-bit values. readEnvelope
// cuts larger counts to this, so the point arrays are not indexed past their end.
const int kMaxEnvelopePoints = 12;

ZEVO_RESULT xmOpen(ZEVO_CODEC_STATE* state, unsigned int mode, void* exinfo)
{
    return static_cast<CodecXM*>(static_cast<Codec*>(state))->openInternal(mode, exinfo);
}

// Valid only because the handlers that lead here are installed by CodecXM::openInternal; a
// TrackerSong of another class must not be passed in.
CodecXM* xmOf(TrackerSong* s) { return static_cast<CodecXM*>(s); }

// One sine period in 256 steps with amplitude 64, used by autoVibrato. Entry 32 is 45, entry 64 is
// 64 and entry 192 is -64.
struct Sine256
{
    int8_t value[256];
    Sine256()
    {
        for (int q = 0; q < 256; q++)
            value[q] = (int8_t)lround(64.0 * sin(2.0 * M_PI * q / 256.0));
    }
};
const Sine256 kSine256;

// A channel may name an instrument the song does not have. It then gets the empty instrument,
// whose envelopes and vibrato are zeroed, so callers need no null test.
XMInstrument* instrumentOf(TrackerSong* s, TrackerChannel* ch)
{
    return ch->instrument < s->numInstruments ? &s->instruments[ch->instrument] : &xmOf(s)->mEmptyInstrument;
}

// noteMap comes from the file unchecked and covers 96 notes. A higher note or a map entry above 15
// ends at slot 16 and so at the shared empty sample, never outside the samples array.
TrackerSample* sampleFor(TrackerSong* s, XMInstrument* ins, TrackerChannel* ch)
{
    const int slot = ch->note < 96 ? ins->noteMap[ch->note] : 16;
    return slot < 16 ? &ins->samples[slot] : &s->mEmptySample;
}

int clampNote(int n) { return n < 0 ? 0 : n > 119 ? 119 : n; }

/// The Amiga period of a 0-based real note with finetune.
int amigaPeriod(int realNote, int finetune)
{
    realNote = clampNote(realNote);
    const int t = trackerPeriod(realNote + 1);
    // Finetune counts 128ths of the distance to the neighbouring note, downwards when negative.
    // The lowest note has no lower neighbour, so it uses the distance to the one above. Finetune
    // -64 lands halfway to the lower note.
    const int d = (finetune < 0 && realNote != 0) ? t - trackerPeriod(realNote) : trackerPeriod(realNote + 2) - t;
    return t + finetune * d / 128;
}

// Bit 0 of formatFlags selects linear periods, with 64 units per semitone and 768 per octave. Real
// note 48 with finetune 0 gives 7680 - 3072 = 4608, which updateVoice turns into 8363 Hz. A
// smaller period is a higher pitch in both modes.
int notePeriod(const TrackerSong* s, int realNote, int finetune)
{
    if (s->formatFlags & 1)
        return 7680 - 64 * clampNote(realNote) - finetune / 2;
    return amigaPeriod(realNote, finetune);
}

// value16 is the value in 16.16 fixed point, so 64 becomes 4194304. Tick 0 together with
// pointIndex 0 makes the next processEnvelope call load the first segment.
void resetEnvelope(TrackerEnvelopeState* e, int value)
{
    e->tick = 0;
    e->pointIndex = 0;
    e->value = value;
    e->value16 = value << 16;
    e->step16 = 0;
    e->finished = 0;
}

int clampEnvelope(int value) { return value < 0 ? 0 : value > 64 ? 64 : value; }

/// Change of value16 per tick between two points (values 0..64; equal ticks give 0).
int envelopeStep(const uint16_t* from, const uint16_t* to)
{
    // From (0, 64) to (16, 32) the step is -32 * 65536 / 16 = -131072, a fall of 2 per tick.
    const int dt = to[0] - from[0];
    return dt == 0 ? 0 : (int)(((long long)to[1] - from[1]) * 65536 / dt);
}

/// One tick of an envelope (points as (tick, value) pairs, `count` of them).
void processEnvelope(TrackerEnvelopeState* e, const uint16_t (*points)[2], int count, int type, int sustain,
                     int loopStart, int loopEnd, bool keyOff)
{
    // pointIndex names the point being approached, not the one left behind. For points (0, 64) and
    // (16, 32), tick 0 loads the segment and gives 64, tick 1 gives 62, tick 15 gives 34, and tick
    // 16 reaches the last point, gives 32 and sets finished.
    if (e->pointIndex < count) {
        if (e->tick != 0 && e->tick != points[e->pointIndex][0]) {
            const long long value = (long long)e->value16 + e->step16;
            e->value16 = value < 0 ? 0 : value > (64 << 16) ? (64 << 16) : (int)value;
        } else {
            // Several points may share a tick, so arriving at one can mean passing through more in
            // the same call. The guard bounds this, since a loop whose points all share one tick
            // would otherwise go round forever.
            for (int guard = 0; guard <= count; guard++) {
                // Tested before the end of the envelope, so a loop that ends on the last point
                // rewinds instead of finishing. Key-off is not looked at here: the loop goes on
                // while the voice fades out. The tick must go back with the index, or the segment
                // timing would no longer match the points.
                if ((type & 4) && e->pointIndex == loopEnd) {
                    e->pointIndex = loopStart;
                    e->tick = points[loopStart][0];
                }
                const int j = e->pointIndex;
                if (j + 1 >= count) {
                    e->value = clampEnvelope(points[count - 1][1]);
                    e->value16 = e->value << 16;
                    e->finished = 1;
                    return;
                }
                // Returning without advancing the tick holds the envelope here: the next call
                // finds the same tick and the same point again. Once keyOff is set the test fails
                // and the following segment is loaded.
                if ((type & 2) && j == sustain && !keyOff) {
                    e->value = clampEnvelope(points[j][1]);
                    e->value16 = e->value << 16;
                    return;
                }
                e->step16 = envelopeStep(points[j], points[j + 1]);
                // Restarting from the exact point value drops the rounding error that the
                // truncated step gathered over the last segment.
                e->value16 = points[j][1] * 65536;
                e->pointIndex = j + 1;
                if (e->tick != points[e->pointIndex][0])
                    break;
            }
        }
    }
    // Falling point ticks would otherwise raise the value without bound.
    if (e->value16 < 0)
        e->value16 = 0;
    if (e->value16 > (64 << 16))
        e->value16 = 64 << 16;
    e->value = e->value16 >> 16;
    // Stops counting at the largest int, so a very long note cannot overflow the tick.
    if (e->tick < 0x7FFFFFFF)
        e->tick++;
}

void volumeEnvelopeTick(TrackerVoice* v, XMInstrument* ins)
{
    // Bit 0 of the type switches the envelope on. After finished is set, the last value simply
    // stays in the voice and no further volume update is requested from here.
    if ((ins->volumeType & 1) && !v->volumeEnvelope.finished) {
        processEnvelope(&v->volumeEnvelope, ins->volumePoints, ins->numVolumePoints, ins->volumeType,
                        ins->volumeSustain, ins->volumeLoopStart, ins->volumeLoopEnd, v->keyOff != 0);
        v->updateFlags |= TRACKER_UPDATE_VOLUME;
    }
}

void panEnvelopeTick(TrackerVoice* v, XMInstrument* ins)
{
    if ((ins->panType & 1) && !v->panEnvelope.finished) {
        processEnvelope(&v->panEnvelope, ins->panPoints, ins->numPanPoints, ins->panType, ins->panSustain,
                        ins->panLoopStart, ins->panLoopEnd, v->keyOff != 0);
        v->updateFlags |= TRACKER_UPDATE_PAN;
    }
}

void fadeout(TrackerVoice* v, XMInstrument* ins)
{
    if (!v->keyOff)
        return;
    // fadeoutVolume starts at 65536, and openInternal doubles the stored fadeout. A stored 512
    // thus takes 1024 off per tick and silences the voice after 64 ticks.
    v->fadeoutVolume -= ins->fadeout;
    if (v->fadeoutVolume < 0)
        v->fadeoutVolume = 0;
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

int clampVolume(int volume) { return volume < 0 ? 0 : volume > 64 ? 64 : volume; }

void volumeSlide(TrackerChannel* ch, TrackerVoice* v)
{
    // The high nibble wins: 0x24 slides up by 2 and ignores the 4, while 0x04 slides down by 4.
    // The result stays within 0 to 64.
    const int m = ch->volumeSlide;
    if (m > 15)
        v->volume = v->volume + (m >> 4) > 64 ? 64 : v->volume + (m >> 4);
    else
        v->volume = v->volume - (m & 15) < 0 ? 0 : v->volume - (m & 15);
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

// The row handler passes advance as false and the later ticks pass true.
void xmVibrato(TrackerSong* s, TrackerChannel* ch, TrackerVoice* v, bool advance)
{
    s->vibrato(ch, v, false, true, advance);
}

// Adds the instrument's own vibrato to the pitch. The wave value lies in -64 to 64, is scaled by
// the depth, ramped in by the sweep and divided by 64. A square wave at depth 16 gives 64 * 16 =
// 1024, so 16 period units; 8 ticks into a sweep of 32 it is 1024 * 8 / 32 = 256, so 4 units.
void autoVibrato(TrackerChannel* ch, XMInstrument* ins)
{
    TrackerVoice* v = ch->currentVoice();
    if (!v)
        return;
    const int q = v->autoVibratoPosition & 255;
    int value;
    switch (ins->vibratoType) {
    case 0: value = kSine256.value[q]; break;
    case 1: value = q < 128 ? 64 : -64; break;
    // Falls from 0 to -64 over the first half, jumps to 64 and falls back towards 0. Type 3 below
    // is the rising counterpart.
    case 2: value = (128 - ((q + 128) % 256)) >> 1; break;
    case 3: value = (128 - ((384 - q) % 256)) >> 1; break;
    default: value = 0; break;
    }
    value *= ins->vibratoDepth;
    // A sweep of 0 means full depth at once, and the test also keeps the division from dividing by
    // zero.
    if (ins->vibratoSweep)
        value = value * v->autoVibratoSweep / ins->vibratoSweep;
    v->autoVibratoSweep = v->autoVibratoSweep + 1 > ins->vibratoSweep ? ins->vibratoSweep : v->autoVibratoSweep + 1;
    // Added, not assigned, because an arpeggio or vibrato effect may already have put its offset
    // here. The handlers therefore call this after their effect switch and before updateVoice.
    v->periodDelta += value >> 6;
    v->autoVibratoPosition = (q + ins->vibratoRate) % 256;
    v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
}

/// The XM rule that applies a voice to its engine channel.
void updateVoice(TrackerSong* s, TrackerChannel* ch, TrackerVoice* v, TrackerSample* smp)
{
    // A sum of zero means no usable pitch has been set, so the engine keeps its frequency.
    if (v->period + v->periodDelta == 0)
        v->updateFlags &= (uint8_t)~TRACKER_UPDATE_FREQUENCY;
    // Starting comes before engineChannel is read, so the volume, pan and frequency below go to
    // the channel that the voice has after the start.
    if (v->updateFlags & TRACKER_UPDATE_START)
        s->playVoice(smp, v, false, nullptr);
    ChannelI* engine = v->engineChannel;
    if (!engine)
        return;
    if (v->updateFlags & TRACKER_UPDATE_VOLUME) {
        // The divisor is 2 to the 35th. Full volume 64, envelope 64, fadeout 65536 and global
        // volume 64 multiply to 2 to the 34th, so the loudest voice gets 0.5 times the channel
        // level. A negative volumeDelta can push the product below zero, hence the clamp in the
        // next line.
        const double level = (double)(v->volume + v->volumeDelta) * v->volumeEnvelope.value * v->fadeoutVolume
            * s->globalVolume / 34359738368.0 * ch->level();
        engine->setVolume(level < 0.0 ? 0.0f : (float)level, false);
    }
    if (v->updateFlags & TRACKER_UPDATE_PAN) {
        int pan = v->pan;
        XMInstrument* ins = instrumentOf(s, ch);
        if (ins->panType & 1) {
            // The envelope swings the pan around its neutral value 32, and the swing narrows as
            // the pan nears an edge. At pan 192 the room is 128 - 64 = 64: envelope 0 gives 128,
            // and envelope 64 gives 256, which is clamped to 255.
            const int distance = pan > 128 ? pan - 128 : 128 - pan;
            pan += (clampEnvelope(v->panEnvelope.value) - 32) * (128 - distance) / 32;
            pan = pan < 0 ? 0 : pan > 255 ? 255 : pan;
        }
        engine->setPan((float)(pan - 128) * s->panSeparation / 127.0f);
    }
    if (v->updateFlags & TRACKER_UPDATE_FREQUENCY) {
        // Voice period and offset are joined only here, so vibrato and arpeggio leave v->period
        // untouched. The lower limit of 1 keeps zero and negative periods out of the conversions
        // below.
        int p = v->period + v->periodDelta;
        if (p < 1)
            p = 1;
        if (s->formatFlags & 1)
            engine->setFrequency(floorf(powf(2.0f, (float)(4608 - p) / 768.0f) * 8363.0f + 0.5f));
        else
            engine->setFrequency(trackerAmigaFrequency(p));
    }
    if (v->updateFlags & TRACKER_UPDATE_STOP)
        s->stopVoiceChannel(v);
}

void processInstrument(TrackerSong* s, TrackerChannel* ch, TrackerVoice* v, const TrackerNote* n, XMInstrument* ins,
                       TrackerSample* smp);

// Handles the volume column on the row itself. 0x10 to 0x50 set the volume, so 0x30 gives 32; 0x51
// to 0x5F match no branch and do nothing. The 0x80 and 0x90 slides act just this once, while 0x60,
// 0x70, 0xD0 and 0xE0 act here and again on each later tick through volumeColumnLater.
void volumeColumnFirst(TrackerChannel* ch, TrackerVoice* v, int b)
{
    const int low = b & 15;
    if (b >= 0x10 && b <= 0x50) {
        v->volume = b - 0x10;
        v->updateFlags |= TRACKER_UPDATE_VOLUME;
    } else if ((b >= 0x60 && b <= 0x6F) || (b >= 0x80 && b <= 0x8F)) {
        v->volume = v->volume - low < 0 ? 0 : v->volume - low;
        v->updateFlags |= TRACKER_UPDATE_VOLUME;
    } else if ((b >= 0x70 && b <= 0x7F) || (b >= 0x90 && b <= 0x9F)) {
        v->volume = v->volume + low > 64 ? 64 : v->volume + low;
        v->updateFlags |= TRACKER_UPDATE_VOLUME;
    } else if (b >= 0xA0 && b <= 0xAF) {
        ch->vibratoSpeed = (uint8_t)low;
    } else if (b >= 0xB0 && b <= 0xBF) {
        ch->vibratoDepth = (uint8_t)low;
    } else if (b >= 0xC0 && b <= 0xCF) {
        v->pan = 16 * low;
        v->updateFlags |= TRACKER_UPDATE_PAN;
    } else if (b >= 0xD0 && b <= 0xDF) {
        v->pan = v->pan - low < 0 ? 0 : v->pan - low;
        v->updateFlags |= TRACKER_UPDATE_PAN;
    } else if (b >= 0xE0 && b <= 0xEF) {
        v->pan = v->pan + low > 255 ? 255 : v->pan + low;
        v->updateFlags |= TRACKER_UPDATE_PAN;
    } else if (b >= 0xF0) {
        // The nibble is scaled by 16, so 0xF3 sets speed 48, and 0xF0 keeps the speed in use.
        // Clearing the start flag lets the sounding sample run on instead of beginning again.
        if (low)
            ch->portamentoSpeed = (uint8_t)(16 * low);
        ch->portamentoTarget = ch->period;
        v->updateFlags &= (uint8_t)~TRACKER_UPDATE_START;
    }
}

// Repeats the continuous commands on ticks after the row. Those that set a value once, such as
// volume, pan position or vibrato speed, have no branch here, or they would undo slides made in
// between.
void volumeColumnLater(TrackerSong* s, TrackerChannel* ch, TrackerVoice* v, int b)
{
    const int low = b & 15;
    if (b >= 0x60 && b <= 0x6F) {
        v->volume = v->volume - low < 0 ? 0 : v->volume - low;
        v->updateFlags |= TRACKER_UPDATE_VOLUME;
    } else if (b >= 0x70 && b <= 0x7F) {
        v->volume = v->volume + low > 64 ? 64 : v->volume + low;
        v->updateFlags |= TRACKER_UPDATE_VOLUME;
    } else if (b >= 0xB0 && b <= 0xBF) {
        ch->vibratoDepth = (uint8_t)low;
        xmVibrato(s, ch, v, true);
    } else if (b >= 0xD0 && b <= 0xDF) {
        v->pan = v->pan - low < 0 ? 0 : v->pan - low;
        v->updateFlags |= TRACKER_UPDATE_PAN;
    } else if (b >= 0xE0 && b <= 0xEF) {
        v->pan = v->pan + low > 255 ? 255 : v->pan + low;
        v->updateFlags |= TRACKER_UPDATE_PAN;
    } else if (b >= 0xF0) {
        s->tonePortamento(ch, v);
    }
}

// The order of steps matters: instrument defaults first, then the volume column that may override
// them, then key-off, then the envelopes and fadeout that depend on keyOff. It runs on the row and
// a second time when a delayed note finally starts.
void processInstrument(TrackerSong* s, TrackerChannel* ch, TrackerVoice* v, const TrackerNote* n, XMInstrument* ins,
                       TrackerSample* smp)
{
    if (n->instrument) {
        v->volume = smp->defaultVolume;
        v->pan = smp->defaultPan;
        resetEnvelope(&v->volumeEnvelope, 64);
        resetEnvelope(&v->panEnvelope, 32);
        v->fadeoutVolume = 65536;
        v->autoVibratoPosition = 0;
        v->autoVibratoSweep = 0;
        v->keyOff = 0;
        // Bit 2 of each waveControl nibble makes the wave run on across notes: the low nibble
        // belongs to vibrato, the high one to tremolo.
        if (!(ch->waveControl & 0x04))
            ch->vibratoPosition = 0;
        if (!(ch->waveControl & 0x40))
            ch->tremoloPosition = 0;
        ch->tremorCounter = 0;
        v->updateFlags |= TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_PAN;
    }
    if (n->volume)
        volumeColumnFirst(ch, v, n->volume);
    // 255 is the key-off note that openInternal makes from the file's 97. It comes after the reset
    // above, so a row with both an instrument and a key-off ends up released.
    if (n->note == 255 || n->effect == 20)
        v->keyOff = 1;
    if (ins->volumeType & 1) {
        volumeEnvelopeTick(v, ins);
    } else if (v->keyOff) {
        // Without a volume envelope there is nothing to release through, so key-off silences the
        // voice at once.
        v->volumeEnvelope.value = 0;
    }
    panEnvelopeTick(v, ins);
    fadeout(v, ins);
    (void)s;
}

// Moves the volume envelope to tick p and prepares the fields so that processEnvelope can carry on
// from there. With points at ticks 0, 10, 20 and 30 and p = 15, the search finds j = 1, the value
// is point 1 plus five steps, and pointIndex becomes 2. A p beyond the last point leaves j at n,
// which takes the last value and finishes.
void positionEnvelope(TrackerEnvelopeState* e, const XMInstrument* ins, int p)
{
    const int n = ins->numVolumePoints;
    if (n < 1)
        return;
    int j = 0;
    if (n > 1 && ins->volumePoints[1][0] < p) {
        j = n;
        for (int k = 0; k + 2 < n; k++) {
            if (ins->volumePoints[k + 2][0] >= p) {
                j = 1 + k;
                break;
            }
        }
    }
    if (j < n - 1) {
        e->finished = 0;
        e->tick = p;
        e->step16 = envelopeStep(ins->volumePoints[j], ins->volumePoints[j + 1]);
        const long long value
            = (long long)ins->volumePoints[j][1] * 65536 + (long long)(p - ins->volumePoints[j][0]) * e->step16;
        e->value16 = value < 0 ? 0 : value > (64 << 16) ? (64 << 16) : (int)value;
        e->value = e->value16 >> 16;
        e->pointIndex = j + 1;
    } else {
        e->value = clampEnvelope(ins->volumePoints[n - 1][1]);
        e->value16 = e->value << 16;
        e->finished = 1;
    }
}

// Volume change applied at each retrigger. Mode 6 turns 64 into 42, mode 14 turns 40 into 60, and
// modes 0 and 8 change nothing. Results can leave 0 to 64, so the caller has to clamp.
int retriggerVolume(int mode, int volume)
{
    switch (mode) {
    case 1: return volume - 1;
    case 2: return volume - 2;
    case 3: return volume - 4;
    case 4: return volume - 8;
    case 5: return volume - 16;
    case 6: return volume * 2 / 3;
    case 7: return volume / 2;
    case 9: return volume + 1;
    case 10: return volume + 2;
    case 11: return volume + 4;
    case 12: return volume + 8;
    case 13: return volume + 16;
    case 14: return volume * 3 / 2;
    case 15: return volume * 2;
    default: return volume;
    }
}

void tremor(TrackerChannel* ch, TrackerVoice* v)
{
    // Silence is made by an offset that cancels the volume, so v->volume survives for the next
    // audible phase. Parameter 0x21 gives 3 ticks on and 2 off: counter 0 to 2 sounds, 3 and 4 are
    // silent, then it wraps.
    if (ch->tremorCounter >= ch->tremorOnTicks)
        v->volumeDelta = -v->volume;
    ch->tremorCounter++;
    if (ch->tremorCounter >= ch->tremorOnTicks + ch->tremorOffTicks)
        ch->tremorCounter = 0;
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

// Makes a pending jump real. nextOrder and nextRow are -1 when nothing is pending, and are set
// back to -1 once used so that a jump is taken once. Clearing jumpInRow lets the next row decide
// anew between a jump and a pattern break.
void xmCommitRow(TrackerSong* s)
{
    if (s->nextOrder >= 0) {
        s->order = s->nextOrder;
        // The index is brought into range before orderList is read. The guard in the loop below
        // stops the walk in a list made up of nothing but markers.
        if (s->order >= s->numOrders)
            s->order = s->restartOrder;
        // Marker entries are walked over; an end entry sends the song to its restart order.
        for (int guard = 0; guard <= s->numOrders && s->orderList[s->order] == 254; guard++) {
            s->order++;
            if (s->order >= s->numOrders) {
                if (!s->playOnAfterEnd)
                    s->silenceVoices();
                s->order = s->restartOrder;
            }
        }
        if (s->orderList[s->order] == 255)
            s->order = s->restartOrder;
        s->nextOrder = -1;
    }
    if (s->nextRow >= 0) {
        s->row = s->nextRow;
        s->nextRow = -1;
    }
    s->jumpInRow = false;
}

// Plays the first tick of a row for all channels: choose instrument and sample, start the note,
// apply the volume column, then the effect. With withAudio false the song state still moves on,
// but updateVoice is not called.
void xmUpdateNote(TrackerSong* s, bool withAudio)
{
    if (s->rowAlreadyVisited())
        return;
    for (int c = 0; c < s->numChannels; c++) {
        TrackerChannel* ch = s->channels[c];
        const TrackerNote* n = s->cell(c);
        const int e = n->effect, p = n->parameter, x = p >> 4, y = p & 15;
        TrackerVoice* v = s->voiceOf(ch);
        const bool hasNote = n->note >= 1 && n->note <= 254;
        // Tone portamento on a sounding voice slides that voice, so the channel keeps its
        // instrument and note and the voice keeps its sample. On the idle voice there is nothing
        // to hold, and the cell is taken over as usual.
        const bool portamentoHold = (e == 3 || e == 5) && v != &s->mIdleVoice;
        if (!portamentoHold) {
            if (n->instrument)
                ch->instrument = (uint8_t)(n->instrument - 1);
            if (hasNote)
                ch->note = (uint8_t)(n->note - 1);
        }
        XMInstrument* ins = instrumentOf(s, ch);
        TrackerSample* smp = sampleFor(s, ins, ch);
        if (!portamentoHold)
            v->sample = smp;
        // Kept for the note delay effect, which puts these back so that the old note sounds on
        // until its tick. They must be read before the cell changes the voice.
        const int oldPeriod = v->period, oldVolume = v->volume, oldPan = v->pan;
        // When a tremolo ends, its last offset becomes part of the volume. This has to happen
        // before volumeDelta is cleared below.
        if (ch->lastEffect == 7 && e != 7)
            v->volume += v->volumeDelta;
        ch->lastEffect = (uint8_t)e;
        v->volumeDelta = 0;
        v->updateFlags = 0;
        if (hasNote) {
            // The voice may be replaced here, so v is reassigned and its sample is set again on
            // the result.
            v = s->ensureVoice(ch, v, smp);
            v->sample = portamentoHold ? v->sample : smp;
            // Note 49 with relative note 0 gives real note 48, the one that plays at 8363 Hz with
            // linear periods. The clamp keeps large relative notes within 0 to 119.
            ch->realNote = (uint8_t)clampNote(smp->relativeNote + n->note - 1);
            ch->period = notePeriod(s, ch->realNote, smp->finetune);
            // With tone portamento, ch->period becomes just the target of the slide; v->period
            // stays where it is and no start is requested.
            if (e != 3 && e != 5) {
                v->period = ch->period;
                v->updateFlags = TRACKER_UPDATE_START;
            }
        }
        v->periodDelta = 0;
        v->updateFlags |= TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_VOLUME;
        // Runs before the effect switch, so an effect such as 12 overrides both the sample's
        // default volume and the volume column.
        processInstrument(s, ch, v, n, ins, smp);
        switch (e) {
        case 1:
            if (p)
                ch->portamentoUp = (uint8_t)p;
            break;
        case 2:
            if (p)
                ch->portamentoDown = (uint8_t)p;
            break;
        case 3:
            if (p)
                ch->portamentoSpeed = (uint8_t)p;
            ch->portamentoTarget = ch->period;
            if (portamentoHold)
                v->updateFlags &= (uint8_t)~TRACKER_UPDATE_START;
            v->updateFlags &= (uint8_t)~TRACKER_UPDATE_FREQUENCY;
            break;
        case 4:
            if (x)
                ch->vibratoSpeed = (uint8_t)x;
            if (y)
                ch->vibratoDepth = (uint8_t)y;
            xmVibrato(s, ch, v, false);
            break;
        case 5:
            ch->portamentoTarget = ch->period;
            if (p)
                ch->volumeSlide = (uint8_t)p;
            if (portamentoHold)
                v->updateFlags &= (uint8_t)~TRACKER_UPDATE_START;
            v->updateFlags &= (uint8_t)~TRACKER_UPDATE_FREQUENCY;
            break;
        case 6:
            if (p)
                ch->volumeSlide = (uint8_t)p;
            xmVibrato(s, ch, v, false);
            break;
        case 7:
            if (x)
                ch->tremoloSpeed = (uint8_t)x;
            if (y)
                ch->tremoloDepth = (uint8_t)y;
            break;
        case 8:
            v->pan = p;
            v->updateFlags |= TRACKER_UPDATE_PAN;
            break;
        case 9: {
            if (p)
                ch->sampleOffsetMemory = p;
            // Counted in units of 256, so parameter 0x10 starts at 4096. For one-shot samples
            // openInternal sets the loop to the whole length, so the same sum marks the end for
            // looped and unlooped samples. An offset at or past it stops the voice instead of
            // starting it.
            const unsigned int offset = 256u * (unsigned int)ch->sampleOffsetMemory;
            if (offset < smp->loopStart + smp->loopLength) {
                v->sampleOffset = offset;
            } else {
                v->updateFlags &= (uint8_t)~TRACKER_UPDATE_START;
                v->updateFlags |= TRACKER_UPDATE_STOP;
            }
            break;
        }
        case 10:
            if (p)
                ch->volumeSlide = (uint8_t)p;
            break;
        case 11:
            // Channels are handled in ascending order. jumpInRow tells a pattern break in a later
            // channel to keep this order and change just the row. A target past the last order
            // goes to order 0 and marks the song finished.
            s->nextOrder = p;
            s->nextRow = 0;
            s->jumpInRow = true;
            if (p >= s->numOrders) {
                s->nextOrder = 0;
                s->finished = 1;
            }
            break;
        case 12:
            v->volume = p;
            v->updateFlags |= TRACKER_UPDATE_VOLUME;
            break;
        case 13: {
            // The parameter is read as two decimal digits: 0x32 means row 32, not 50. 0x64 gives
            // 64, which is too large and becomes row 0.
            const int r = 10 * x + y;
            s->nextRow = r < 64 ? r : 0;
            if (!s->jumpInRow)
                s->nextOrder = s->order + 1 >= s->numOrders ? 0 : s->order + 1;
            break;
        }
        case 14:
            switch (x) {
            case 1:
                if (y)
                    ch->finePortamentoUpMemory = (uint8_t)y;
                // Applied once per row in the same units of 4 as the normal slide, whereas effect
                // 33 below moves by single units. Less period means higher pitch.
                v->period -= 4 * ch->finePortamentoUpMemory;
                break;
            case 2:
                if (y)
                    ch->finePortamentoDownMemory = (uint8_t)y;
                v->period += 4 * ch->finePortamentoDownMemory;
                break;
            case 4:
                // Replaces the vibrato nibble and keeps the tremolo nibble; case 7 does the
                // reverse. processInstrument tests bit 2 of each.
                ch->waveControl = (uint8_t)((ch->waveControl & 0xF0) | y);
                break;
            case 5:
                smp->finetune = y;
                break;
            case 6:
                s->patternLoop(ch, y);
                break;
            case 7:
                ch->waveControl = (uint8_t)((ch->waveControl & 0x0F) | (y << 4));
                break;
            case 8:
                v->pan = 16 * y;
                v->updateFlags |= TRACKER_UPDATE_PAN;
                break;
            case 10:
                if (y)
                    ch->fineVolumeSlideMemory = (uint8_t)y;
                v->volume = v->volume + ch->fineVolumeSlideMemory > 64 ? 64 : v->volume + ch->fineVolumeSlideMemory;
                v->updateFlags |= TRACKER_UPDATE_VOLUME;
                break;
            case 11:
                if (y)
                    ch->fineVolumeSlideMemory = (uint8_t)y;
                v->volume = v->volume - ch->fineVolumeSlideMemory < 0 ? 0 : v->volume - ch->fineVolumeSlideMemory;
                v->updateFlags |= TRACKER_UPDATE_VOLUME;
                break;
            case 13:
                // Undoes what this row did to volume, period and pan, and drops the start.
                // xmUpdateEffects starts the note at tick y from ch->period, which is deliberately
                // left at the new value.
                v->volume = oldVolume;
                v->period = oldPeriod;
                v->pan = oldPan;
                v->updateFlags &= (uint8_t)~(TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_PAN
                                             | TRACKER_UPDATE_START);
                break;
            case 14:
                // At speed 6 a parameter of 2 asks for 12 more ticks.
                s->patternDelayTicks = s->speed * y;
                break;
            default:
                break;
            }
            break;
        case 15:
            // One effect carries two meanings: 32 and above set the BPM, 1 to 31 the ticks per
            // row. Zero is ignored.
            if (p >= 32)
                s->setBPM(p);
            else if (p)
                s->speed = p;
            break;
        case 16:
            s->globalVolume = p > 64 ? 64 : p;
            v->updateFlags |= TRACKER_UPDATE_VOLUME;
            break;
        case 17:
            if (p)
                s->globalVolumeSlideMemory = (uint8_t)p;
            break;
        case 21:
            // Comes after processInstrument has already moved the envelope, so the position set
            // here is the one that this tick uses.
            if (ins->volumeType & 1)
                positionEnvelope(&v->volumeEnvelope, ins, p);
            break;
        case 25:
            if (p)
                ch->panSlide = (uint8_t)p;
            v->updateFlags |= TRACKER_UPDATE_PAN;
            break;
        case 27:
            if (p) {
                ch->retriggerVolumeMode = (uint8_t)x;
                ch->retriggerInterval = (uint8_t)y;
            }
            break;
        case 29:
            if (p) {
                // Stored plus one, so a nibble of 0 still means one tick and neither phase can be
                // empty.
                ch->tremorOnTicks = (uint8_t)(x + 1);
                ch->tremorOffTicks = (uint8_t)(y + 1);
            }
            tremor(ch, v);
            break;
        case 33:
            if (x == 1) {
                if (y)
                    ch->extraFineUp = (uint8_t)y;
                v->period -= ch->extraFineUp;
            } else if (x == 2) {
                if (y)
                    ch->extraFineDown = (uint8_t)y;
                v->period += ch->extraFineDown;
            }
            break;
        default:
            break;
        }
        // Must follow the switch, because the vibrato effect and the line clearing periodDelta
        // come first and this adds to them.
        autoVibrato(ch, ins);
        // currentVoice is asked again because ensureVoice may have changed it. Without a voice,
        // the changes above went to the idle voice and nothing is sent to the engine.
        if (withAudio && ch->currentVoice())
            updateVoice(s, ch, ch->currentVoice(), smp);
    }
}

// Runs the ticks between rows. The offsets and flags are cleared first, so vibrato, arpeggio and
// tremor last one tick unless renewed, whereas slides change volume, period or pan themselves and
// add up.
void xmUpdateEffects(TrackerSong* s)
{
    for (int c = 0; c < s->numChannels; c++) {
        TrackerChannel* ch = s->channels[c];
        const TrackerNote* n = s->cell(c);
        const int e = n->effect, p = n->parameter, x = p >> 4, y = p & 15;
        TrackerVoice* v = s->voiceOf(ch);
        XMInstrument* ins = instrumentOf(s, ch);
        TrackerSample* smp = sampleFor(s, ins, ch);
        v->volumeDelta = 0;
        v->periodDelta = 0;
        v->updateFlags = 0;
        volumeEnvelopeTick(v, ins);
        panEnvelopeTick(v, ins);
        fadeout(v, ins);
        // Lower values set the volume and have done their work on the row; repeating them would
        // cancel the slides.
        if (n->volume >= 0x60)
            volumeColumnLater(s, ch, v, n->volume);
        switch (e) {
        case 0:
            if (p) {
                const int phase = s->tick % 3;
                // Cycles through base note, +x and +y semitones. Parameter 0x47 plays 0, +4 and
                // +7, which is 0, -256 and -448 in linear periods. Amiga periods are not evenly
                // spaced, so there the offset is the difference of two computed periods.
                const int d = phase == 1 ? x : phase == 2 ? y : 0;
                if (d) {
                    if (s->formatFlags & 1)
                        v->periodDelta = -64 * d;
                    else
                        v->periodDelta = amigaPeriod(ch->realNote + d, smp->finetune)
                            - amigaPeriod(ch->realNote, smp->finetune);
                }
                // Set even when d is 0, so that the engine returns to the base pitch in the first
                // phase.
                v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
            }
            break;
        case 1:
            v->periodDelta = 0;
            v->period -= 4 * ch->portamentoUp;
            // The lower limit keeps a long upward slide from driving the period to zero or below.
            if (v->period < 56)
                v->period = 56;
            v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
            break;
        case 2:
            v->periodDelta = 0;
            v->period += 4 * ch->portamentoDown;
            v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
            break;
        case 3:
            v->periodDelta = 0;
            s->tonePortamento(ch, v);
            break;
        case 4:
            xmVibrato(s, ch, v, true);
            break;
        case 5:
            v->periodDelta = 0;
            s->tonePortamento(ch, v);
            volumeSlide(ch, v);
            break;
        case 6:
            xmVibrato(s, ch, v, true);
            volumeSlide(ch, v);
            break;
        case 7:
            s->tremolo(ch, v, false);
            break;
        case 10:
            volumeSlide(ch, v);
            break;
        case 14:
            if (x == 9) {
                // Testing y first avoids a modulo by zero. With y = 3 the sample starts again at
                // ticks 3, 6 and so on.
                if (y && s->tick % y == 0)
                    v->updateFlags |= TRACKER_UPDATE_START | TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_FREQUENCY;
            } else if (x == 12) {
                if (s->tick == y) {
                    // The cut lowers the volume and leaves the voice running, so a later volume
                    // command can make it audible again.
                    v->volume = 0;
                    v->updateFlags |= TRACKER_UPDATE_VOLUME;
                }
            } else if (x == 13) {
                if (s->tick == y) {
                    // The delayed start repeats the work of the row: voice, sample and the period
                    // stored in ch->period, then the instrument reset and volume column through
                    // processInstrument. On other ticks the flags are cleared, so the envelope
                    // movement does not reach the old note.
                    v = s->ensureVoice(ch, v, smp);
                    v->sample = smp;
                    v->period = ch->period;
                    v->updateFlags |= TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_START;
                    processInstrument(s, ch, v, n, ins, smp);
                } else {
                    v->updateFlags &= (uint8_t)~(TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_PAN
                                                 | TRACKER_UPDATE_START);
                }
            }
            break;
        case 17: {
            const int m = s->globalVolumeSlideMemory;
            // As in volumeSlide, the high nibble wins: 0x31 raises by 3. Two channels with this
            // effect on the same row both apply it, so the song volume moves twice per tick.
            if (m > 15)
                s->globalVolume = s->globalVolume + (m >> 4) > 64 ? 64 : s->globalVolume + (m >> 4);
            else
                s->globalVolume = s->globalVolume - (m & 15) < 0 ? 0 : s->globalVolume - (m & 15);
            v->updateFlags |= TRACKER_UPDATE_VOLUME;
            break;
        }
        case 25: {
            const int m = ch->panSlide;
            if (m >= 16)
                v->pan = v->pan + (m >> 4) > 255 ? 255 : v->pan + (m >> 4);
            else
                v->pan = v->pan - (m & 15) < 0 ? 0 : v->pan - (m & 15);
            v->updateFlags |= TRACKER_UPDATE_PAN;
            break;
        }
        case 27:
            if (ch->retriggerInterval && s->tick % ch->retriggerInterval == 0) {
                // The volume change builds up from one retrigger to the next, since it starts from
                // the current v->volume.
                v->volume = clampVolume(retriggerVolume(ch->retriggerVolumeMode, v->volume));
                v->updateFlags |= TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_START;
            }
            break;
        case 29:
            tremor(ch, v);
            break;
        default:
            break;
        }
        autoVibrato(ch, ins);
        if (ch->currentVoice())
            updateVoice(s, ch, ch->currentVoice(), v->sample ? v->sample : smp);
    }
}

// Releases the sounds before the table that holds their pointers is freed. Null pointers are left
// behind, so a second call does nothing. The entries of s->samples point into this table and must
// not be used afterwards.
void xmReleaseExtra(TrackerSong* s)
{
    if (s->instruments) {
        for (int i = 0; i < s->numInstruments; i++)
            for (int k = 0; k < 16; k++)
                if (s->instruments[i].samples[k].sound) {
                    s->instruments[i].samples[k].sound->release();
                    s->instruments[i].samples[k].sound = nullptr;
                }
        ZEVO_Memory_Free(s->instruments);
        s->instruments = nullptr;
    }
}

/// Reads an envelope's points and limits: at most 12 points; sustain and loop points past the count switch
/// those features off; fewer than 2 points switch the envelope off.
void readEnvelope(const TrackerBytes& f, unsigned int pointsAt, uint16_t (*points)[2], uint8_t* count, uint8_t* type,
                  uint8_t sustain, uint8_t loopStart, uint8_t loopEnd)
{
    // All 12 points are read whatever the count says, since the file stores them all.
    for (int k = 0; k < kMaxEnvelopePoints; k++) {
        points[k][0] = (uint16_t)f.le16(pointsAt + 4 * (unsigned int)k);
        // Envelope values are 0..64.
        const unsigned int value = f.le16(pointsAt + 4 * (unsigned int)k + 2);
        points[k][1] = (uint16_t)(value > 64 ? 64 : value);
    }
    // The count is cut first because the tests below compare with it. Type bit 1 enables the
    // envelope, 2 the sustain and 4 the loop. processEnvelope uses the loop points as indexes
    // without checking them, so it relies on the bits being cleared here.
    if (*count > kMaxEnvelopePoints)
        *count = kMaxEnvelopePoints;
    if (sustain >= *count)
        *type &= (uint8_t)~2;
    if (loopStart >= *count || loopEnd >= *count || loopStart > loopEnd)
        *type &= (uint8_t)~4;
    if (*count < 2)
        *type = 0;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecXM::getDescription()
{
    // Built once, on the first call; each later call returns the same object, so callers share it.
    static ZEVO_CODEC_DESCRIPTION description = [] {
        ZEVO_CODEC_DESCRIPTION d
            = TrackerSong::makeDescription("Zevo XM Codec", ZEVO_SOUND_TYPE_XM, (int)sizeof(CodecXM), xmOpen);
        d.update = updateCallback;
        return d;
    }();
    return &description;
}

ZEVO_RESULT CodecXM::updateCallback(ZEVO_CODEC_STATE* state)
{
    return static_cast<CodecXM*>(static_cast<Codec*>(state))->update(true);
}

ZEVO_RESULT CodecXM::openInternal(unsigned int mode, void* exinfo)
{
    TrackerFile file;
    ZEVO_CHECK_RESULT(
        beginOpen(ZEVO_SOUND_TYPE_XM, "CodecXM::openInternal", "attempting to open as XM..\n", &file, 17,
                  [](const TrackerBytes& head) { return head.size >= 17 && memcmp(head.data, "Extended Module: ", 17) == 0; }));
    const TrackerBytes& f = file;
    const uint8_t* data = file.data;
    const unsigned int size = file.size;
    if (size < 17 || memcmp(data, "Extended Module: ", 17) != 0) {
        const uint8_t signature[4] = { f.u8(0), f.u8(1), f.u8(2), f.u8(3) };
        return signatureFailed("CodecXM::openInternal", "'Extended Module: ' ID check failed [%c%c%c%c]\n", signature,
                               true);
    }
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecXM::openInternal", "Loading XM header\n");
    // The handlers are in place before the instrument table is allocated, so xmReleaseExtra is
    // already set if a later step of the load fails.
    mUpdateNote = xmUpdateNote;
    mUpdateEffects = xmUpdateEffects;
    mCommitRow = xmCommitRow;
    mReleaseExtra = xmReleaseExtra;
    mSpeedZeroEnds = true;
    initialSpeed = 6;
    initialBPM = 125;
    initialGlobalVolume = 64;
    panSeparation = 1.0f;
    speedMultiplier = 1.0f;
    restartOrder = 0;
    numSamples = 0;
    mEmptySample.baseFrequency = 8363;
    memset(&mEmptyInstrument, 0, sizeof(mEmptyInstrument));
    memset(mEmptyInstrument.noteMap, 0, sizeof(mEmptyInstrument.noteMap));
    for (int k = 0; k < 16; k++) {
        mEmptyInstrument.samples[k].baseFrequency = 8363;
        mEmptyInstrument.samples[k].defaultVolume = 255;
    }
    f.copyText(mTitle, 17, 20);
    if (f.u8(37) != 26)
        return ZEVO_ERR_FORMAT;
    // Counted from offset 60, so the first pattern begins at 60 + headerSize: a header of 276
    // bytes puts it at 336, right behind the 256 order entries.
    const unsigned int headerSize = f.le32(60);
    // Read as signed 16-bit, so counts above 32767 turn negative and fail the range test below.
    const int songLength = (int16_t)f.le16(64);
    const int restart = (int16_t)f.le16(66);
    const int channelCount = (int16_t)f.le16(68);
    const unsigned int patternCount = f.le16(70);
    const int instrumentCount = (int16_t)f.le16(72);
    formatFlags = (uint16_t)f.le16(74);
    const int tempo = (int16_t)f.le16(76);
    // Beyond these the song's tables would overflow; an empty order list indexes no rows.
    if (channelCount < 1 || channelCount > 64 || songLength < 1 || songLength > 256 || instrumentCount < 0
        || instrumentCount > 256)
        return ZEVO_ERR_FORMAT;
    numOrders = songLength;
    restartOrder = restart >= 0 && restart < numOrders ? restart : 0;
    numChannels = channelCount;
    // A negative speed never wraps the tick: it takes the default.
    initialSpeed = tempo < 0 ? 6 : tempo;
    initialBPM = (int)f.le16(78);
    for (int i = 0; i < 256; i++)
        orderList[i] = f.u8(80 + (unsigned int)i);
    metaData(9, "Number of channels", &numChannels, 4, ZEVO_TAGDATATYPE_INT, false);
    ZEVO_CHECK_RESULT(createTrackerChannels());
    for (int c = 0; c < numChannels; c++)
        defaultPan[c] = 128;

    numPatterns = 0;
    // Orders 254 and 255 are the marker and end entries that xmCommitRow handles, not patterns,
    // and must not raise the count.
    for (int i = 0; i < numOrders; i++)
        if (orderList[i] < 254 && orderList[i] + 1 > numPatterns)
            numPatterns = orderList[i] + 1;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecXM::openInternal", "Loading XM patterns\n");
    // Covers the stored patterns as well as those the orders name. If the file stores 4 patterns
    // and an order names pattern 9, there are 10 slots, and 4 to 9 become empty patterns of 64
    // rows, so that each order leads to a real pattern.
    patternSlots = numPatterns > (int)patternCount ? numPatterns : (int)patternCount;
    unsigned int at = 60 + headerSize;
    for (int p = 0; p < patternSlots; p++) {
        if (p >= (int)patternCount) {
            ZEVO_CHECK_RESULT(allocPattern(p, 64));
            continue;
        }
        const unsigned int rows = f.le16(at + 5);
        const unsigned int packed = f.le16(at + 7);
        if (rows < 1 || rows > 256)
            return ZEVO_ERR_FORMAT;
        ZEVO_CHECK_RESULT(allocPattern(p, (int)rows));
        unsigned int pos = at + 9;
        const unsigned int end = pos + packed;
        TrackerNote* notes = patterns[p].notes;
        // Cells are never read past the pattern's stored bytes; missing cells stay empty.
        for (unsigned int cellIndex = 0; packed && cellIndex < rows * (unsigned int)numChannels && pos < end;
             cellIndex++) {
            TrackerNote& n = notes[cellIndex];
            // With the top bit set, the low five bits say which fields follow: 0x83 is followed by
            // a note and an instrument, and the rest stay 0. Otherwise the byte itself is the note
            // and the four other fields all follow.
            const uint8_t b = f.u8(pos++);
            uint8_t note = 0;
            if (b & 0x80) {
                if (b & 0x01)
                    note = f.u8(pos++);
                if (b & 0x02)
                    n.instrument = f.u8(pos++);
                if (b & 0x04)
                    n.volume = f.u8(pos++);
                if (b & 0x08)
                    n.effect = f.u8(pos++);
                if (b & 0x10)
                    n.parameter = f.u8(pos++);
            } else {
                note = b;
                n.instrument = f.u8(pos++);
                n.volume = f.u8(pos++);
                n.effect = f.u8(pos++);
                n.parameter = f.u8(pos++);
            }
            // 97 is the file's key-off and becomes 255, the value processInstrument tests. Larger
            // values count as no note.
            n.note = note == 97 ? 255 : (note >= 98 ? 0 : note);
            if (n.instrument > 128)
                n.instrument = 0;
        }
        // Uses the stored size, not the read position, so a cell that runs over the end does not
        // shift the next pattern.
        at = end;
    }

    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecXM::openInternal", "Loading XM instruments\n");
    numInstruments = instrumentCount;
    // Allocates at least one entry so that a song without instruments does not look like a failed
    // allocation. The zeroed memory matters too: xmReleaseExtra tests the sound pointers, also
    // those not yet loaded.
    instruments = (XMInstrument*)ZEVO_Memory_Calloc(sizeof(XMInstrument) * (size_t)(numInstruments ? numInstruments : 1));
    if (!instruments)
        return ZEVO_ERR_MEMORY;
    for (int i = 0; i < numInstruments; i++) {
        XMInstrument* ins = &instruments[i];
        const unsigned int start = at;
        const unsigned int insSize = f.le32(start);
        f.copyText(ins->name, start + 4, 22);
        const unsigned int sampleCount = f.le16(start + 27);
        if (sampleCount > 16)
            return ZEVO_ERR_FORMAT;
        ins->numSamples = (int)sampleCount;
        for (int k = 0; k < 16; k++)
            ins->samples[k].baseFrequency = 8363;
        // The note map, envelopes and vibrato fields are read only for instruments with samples;
        // for others they stay zero, which leaves both envelopes off.
        if (sampleCount) {
            const unsigned int b = start + 33;
            for (int k = 0; k < 96; k++)
                ins->noteMap[k] = f.u8(b + (unsigned int)k);
            ins->numVolumePoints = f.u8(b + 96 + 96);
            ins->numPanPoints = f.u8(b + 96 + 97);
            ins->volumeSustain = f.u8(b + 96 + 98);
            ins->volumeLoopStart = f.u8(b + 96 + 99);
            ins->volumeLoopEnd = f.u8(b + 96 + 100);
            ins->panSustain = f.u8(b + 96 + 101);
            ins->panLoopStart = f.u8(b + 96 + 102);
            ins->panLoopEnd = f.u8(b + 96 + 103);
            ins->volumeType = f.u8(b + 96 + 104);
            ins->panType = f.u8(b + 96 + 105);
            ins->vibratoType = f.u8(b + 96 + 106);
            ins->vibratoSweep = f.u8(b + 96 + 107);
            ins->vibratoDepth = f.u8(b + 96 + 108);
            ins->vibratoRate = f.u8(b + 96 + 109);
            ins->fadeout = (uint16_t)(f.le16(b + 96 + 110) * 2);
            // Sustain and loop positions must be loaded by now, as they are passed by value for
            // checking. Count and type are passed by address because readEnvelope may reduce them.
            readEnvelope(f, b + 96, ins->volumePoints, &ins->numVolumePoints, &ins->volumeType, ins->volumeSustain,
                         ins->volumeLoopStart, ins->volumeLoopEnd);
            readEnvelope(f, b + 96 + 48, ins->panPoints, &ins->numPanPoints, &ins->panType, ins->panSustain,
                         ins->panLoopStart, ins->panLoopEnd);
        }
        // The stated size decides where the sample headers start, whatever number of fields was
        // read above.
        at = start + insSize;
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecXM::openInternal", "Loading XM Instrument %s. %d samples\n",
                 ins->name, ins->numSamples);
        // The file puts all 40-byte sample headers of an instrument first and the sample data
        // after them. Length and type are kept here until the second loop reaches the data.
        unsigned int lengths[16] = {};
        uint8_t types[16] = {};
        for (unsigned int k = 0; k < sampleCount; k++, at += 40) {
            TrackerSample* smp = &ins->samples[k];
            numSamples++;
            lengths[k] = f.le32(at);
            smp->loopStart = f.le32(at + 4);
            smp->loopLength = f.le32(at + 8);
            smp->defaultVolume = f.u8(at + 12);
            smp->finetune = (int8_t)f.u8(at + 13);
            types[k] = f.u8(at + 14);
            smp->defaultPan = f.u8(at + 15);
            smp->relativeNote = (int8_t)f.u8(at + 16);
            char name[23];
            f.copyText(name, at + 18, 22);
            char tag[32];
            snprintf(tag, sizeof(tag), "Sample name %d", i);
            metaData(9, tag, name, 22, ZEVO_TAGDATATYPE_STRING, false);
        }
        for (unsigned int k = 0; k < sampleCount; k++) {
            TrackerSample* smp = &ins->samples[k];
            const uint8_t type = types[k];
            // A length larger than the file holds is cut to what is there.
            const unsigned int length = f.available(at, lengths[k]);
            const unsigned int dataAt = at;
            // Moves on by the stated length, not the cut one, since that is where the next sample
            // should begin.
            at += lengths[k];
            smp->bitWidth = (type & 0x10) ? 2 : 1;
            const unsigned int width = (unsigned int)smp->bitWidth * ((type & 0x20) ? 2u : 1u);
            // Drops an odd last byte of 16-bit data: 5 bytes become 4.
            const unsigned int bytes = length / (unsigned int)smp->bitWidth * (unsigned int)smp->bitWidth;
            smp->byteLength = bytes;
            const unsigned int frames = bytes / (unsigned int)smp->bitWidth;
            unsigned int loopMode = 0;
            // Tested before the forward bit, so a type with both bits set loops back and forth.
            if (type & 2)
                loopMode = ZEVO_LOOP_PINGPONG;
            else if (type & 1)
                loopMode = ZEVO_LOOP_FORWARD;
            // The file gives loop positions in bytes; a 16-bit loop start of 2000 becomes 1000.
            smp->loopStart /= width;
            smp->loopLength /= width;
            // A loop start at or past the end makes a one-shot.
            if (loopMode && (smp->loopLength == 0 || smp->loopStart >= frames)) {
                loopMode = ZEVO_LOOP_DISABLED;
            } else if (loopMode && smp->loopStart + smp->loopLength > frames) {
                // A loop running past the end is shortened: 1000 frames with start 800 and length
                // 400 leave a length of 200.
                smp->loopLength = frames - smp->loopStart;
            }
            if (!loopMode || loopMode == ZEVO_LOOP_DISABLED) {
                // A one-shot spans the whole sample, which the sample offset effect relies on to
                // find the end.
                smp->loopStart = 0;
                smp->loopLength = frames;
            }
            if (!bytes)
                continue;
            // The size test comes first because four bytes at offset 4 are compared.
            const bool ogg = bytes >= 8 && memcmp(data + dataAt + 4, "OggS", 4) == 0;
            ZEVO_CREATESOUNDEXINFO info;
            memset(&info, 0, sizeof(info));
            info.cbsize = (int)sizeof(info);
            info.length = ogg ? bytes - 4 : bytes;
            info.numchannels = 1;
            info.defaultfrequency = 44100;
            info.format = smp->bitWidth == 2 ? ZEVO_SOUND_FORMAT_PCM16 : ZEVO_SOUND_FORMAT_PCM8;
            const bool loops = loopMode == ZEVO_LOOP_FORWARD || loopMode == ZEVO_LOOP_PINGPONG;
            if (ogg) {
                // A compressed sample: the data after 4 bytes are an Ogg Vorbis stream; a failure leaves it silent.
                info.format = 0;
                info.numchannels = 0;
                info.defaultfrequency = 0;
                SoundI* sound = nullptr;
                if (mSystem->createSound((const char*)(data + dataAt + 4), ZEVO_OPENMEMORY | ZEVO_MODE_2D | loopMode,
                                         &info, &sound)
                    == ZEVO_OK) {
                    smp->sound = sound;
                    // Loop ends are inclusive, hence the -1: start 100 and length 50 end at 149.
                    if (loops)
                        ZEVO_CHECK_RESULT(sound->setLoopPoints(smp->loopStart, ZEVO_TIMEUNIT_PCM,
                                                               smp->loopStart + smp->loopLength - 1, ZEVO_TIMEUNIT_PCM));
                }
                continue;
            }
            SoundI* sound = nullptr;
            ZEVO_CHECK_RESULT(mSystem->createSound(nullptr, ZEVO_OPENUSER | ZEVO_OPENONLY | ZEVO_MODE_2D | loopMode,
                                                   &info, &sound));
            // Stored before the steps that can still fail, so xmReleaseExtra can find and release
            // the sound.
            smp->sound = sound;
            if (loops)
                sound->setLoopPoints(smp->loopStart, ZEVO_TIMEUNIT_PCM, smp->loopStart + smp->loopLength - 1,
                                     ZEVO_TIMEUNIT_PCM);
            uint8_t* pcm = (uint8_t*)ZEVO_Memory_Alloc(bytes + 72);
            if (!pcm)
                return ZEVO_ERR_MEMORY;
            // Delta-coded: each value is the running sum of the values so far.
            if (smp->bitWidth == 2) {
                // The sum has to wrap at the sample width, as the differences are stored modulo
                // that width. In the 8-bit case below, 250 plus 10 gives 4.
                uint16_t sum = 0;
                for (unsigned int k2 = 0; k2 < frames; k2++) {
                    sum = (uint16_t)(sum + f.le16(dataAt + 2 * k2));
                    memcpy(pcm + 2 * k2, &sum, 2);
                }
            } else {
                uint8_t sum = 0;
                for (unsigned int k2 = 0; k2 < frames; k2++) {
                    sum = (uint8_t)(sum + f.u8(dataAt + k2));
                    pcm[k2] = sum;
                }
            }
            const ZEVO_RESULT filled = fillSampleSound(smp, pcm, bytes);
            // Freed before the result is checked, so a failed fill does not lose the buffer.
            ZEVO_Memory_Free(pcm);
            ZEVO_CHECK_RESULT(filled);
        }
    }
    // A flat list over the samples of all instruments, in file order. It holds pointers into the
    // instrument table and does not own the samples.
    samples = (TrackerSample**)ZEVO_Memory_Calloc(sizeof(TrackerSample*) * (size_t)(numSamples ? numSamples : 1));
    if (!samples)
        return ZEVO_ERR_MEMORY;
    int next = 0;
    for (int i = 0; i < numInstruments; i++)
        for (int k = 0; k < instruments[i].numSamples && next < numSamples; k++)
            samples[next++] = &instruments[i].samples[k];
    return finishOpen(mode, exinfo, "Zevo XM Target Unit");
}

} // namespace Zevo
