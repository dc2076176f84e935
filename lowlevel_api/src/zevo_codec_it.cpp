/*
 * Plays Impulse Tracker modules: openInternal reads the whole song into tables, sounds and mixer
 * units, and callbacks installed on the shared tracker engine then drive playback. itCommitRow
 * settles the next order and row, and processTick runs for each tick. It first interprets the
 * cells of all 64 channels, changing channel and voice state and marking what changed in
 * updateFlags, and then applyVoice turns those marks into volume, pan, frequency, start and stop
 * calls on engine channels. Units must be wired before the length scan, and closeInternal takes
 * them apart in a fixed order.
 */
#include "zevo_codec_it.h"

#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_dspi.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_music_read.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <initializer_list>
#include <math.h>
#include <new>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

/// One compressed block: its stored bytes and a reader of bits, least significant first (as from consecutive
/// little-endian 32-bit words). Nothing past the stored bytes is read: bits there are 0.
struct BlockReader
{
    // Points into the caller's file data and is not owned, so the reader must not outlive that
    // data.
    const uint8_t* bytes;
    unsigned int length;
    // Position counted in bits from the start of the block; it may run past the end, where read
    // still advances it.
    unsigned long long bit;

    // Gathers n bits with the earliest one lowest. With a first byte of 0xB4, read(3) gives 4 and
    // a following read(5) gives 22. The result holds 32 bits, so n must not exceed 32; the widths
    // used here stop at 17.
    unsigned int read(int n)
    {
        unsigned int value = 0;
        for (int i = 0; i < n; i++, bit++) {
            const unsigned long long byte = bit >> 3;
            if (byte < length && (bytes[byte] >> (bit & 7)) & 1)
                value |= 1u << i;
        }
        return value;
    }
};

/// Takes the next block at the cursor: a u16 byte length and that many bytes, all inside the span.
bool takeBlock(ITSampleCursor* cursor, BlockReader* block)
{
    // Both length tests come before any change, so a failed call leaves the cursor and the block
    // as they were.
    if (cursor->end - cursor->at < 2)
        return false;
    // The length is little-endian: bytes 05 01 mean 261 bytes of packed data.
    const unsigned int length = cursor->at[0] | (cursor->at[1] << 8);
    if ((unsigned long long)(cursor->end - cursor->at - 2) < length)
        return false;
    block->bytes = cursor->at + 2;
    block->length = length;
    block->bit = 0;
    // The cursor passes the whole stored block now, however many of its bits the decoder goes on
    // to use, so the next call starts at the next length field.
    cursor->at += 2 + length;
    return true;
}

/// The shared scheme; `Bits` is 8 or 16.
template <int Bits, typename Sample>
ZEVO_RESULT decompress(ITSampleCursor* cursor, Sample* destination, unsigned int count, bool delta, int stride)
{
    // The stride is counted in samples, not bytes: 2 writes one channel of an interleaved stereo
    // buffer. A count of 0 succeeds without reading a block.
    if (!cursor || !destination || stride < 1)
        return ZEVO_ERR_INVALID_PARAM;
    // Widths run from 1 to Bits + 1. The widest form has one bit more than a sample, and that
    // extra bit tells a width change from a sample.
    const int topWidth = Bits + 1;
    const int escapeBits = Bits == 8 ? 3 : 4;
    // A full block decodes to 32768 bytes in either format: 0x8000 samples of one byte or 0x4000
    // of two.
    const unsigned int blockSamples = Bits == 8 ? 0x8000 : 0x4000;
    const unsigned int mask = (1u << Bits) - 1;
    unsigned int done = 0;
    while (done < count) {
        BlockReader block;
        if (!takeBlock(cursor, &block))
            return ZEVO_ERR_FORMAT;
        const unsigned int todo = count - done < blockSamples ? count - done : blockSamples;
        // The width and both running sums start afresh in each block, so blocks decode
        // independently and nothing may be carried over from the one before.
        int width = topWidth;
        unsigned int first = 0, second = 0;
        unsigned int produced = 0;
        while (produced < todo) {
            // Only the widest form can ask for a width above the limit, as it takes any byte value
            // plus one; such a block is refused here before the width is used for a read.
            if (width > topWidth)
                return ZEVO_ERR_FORMAT;
            const unsigned int v = block.read(width);
            // Widths 1 to 6 give up their most negative code as a marker, and the new width
            // follows in 3 or 4 more bits. A zero code is a sample here, as in the other two
            // forms, so a block that runs out of bits still produces samples and the loop ends.
            if (width < 7) {
                if (v == 1u << (width - 1)) {
                    const int e = (int)block.read(escapeBits) + 1;
                    // The current width is never worth coding, so codes from it upwards mean one
                    // more. At width 6, an e of 5 selects width 5 and an e of 6 selects width 7.
                    width = e >= width ? e + 1 : e;
                    continue;
                }
            } else if (width < topWidth) {
                // Middle widths reserve a run of codes around the middle of their range. For 8-bit
                // data at width 7 the border is 63 - 4 = 59, so codes 60 to 67 change the width:
                // 60 selects 1, and 66, whose number 7 equals the current width, selects 8.
                const unsigned int border = (mask >> (topWidth - width)) - (Bits == 8 ? 4u : 8u);
                if (v > border && v <= border + (Bits == 8 ? 8u : 16u)) {
                    const int next = (int)(v - border);
                    width = next >= width ? next + 1 : next;
                    continue;
                }
            } else if (v & (1u << Bits)) {
                width = (int)(v & 0xFF) + 1;
                continue;
            }
            unsigned int value;
            if (width < Bits) {
                // Narrow codes are signed, so their top bit is spread over the word: at width 5
                // the code 29 becomes -3. From width Bits upwards the mask alone is enough,
                // because the sums wrap at the sample size.
                const int shift = 32 - width;
                value = (unsigned int)((int)(v << shift) >> shift);
            } else {
                value = v & mask;
            }
            // Codes are differences, so the first sum restores the sample. With delta set the data
            // were differenced twice and the second sum is the sample. Codes 3, 3, 3 give 3, 6, 9
            // without delta and 3, 9, 18 with it. Both sums are kept unsigned and masked, so they
            // wrap instead of overflowing.
            first = (first + value) & mask;
            second = (second + first) & mask;
            destination[(size_t)(done + produced) * (size_t)stride] = (Sample)(delta ? second : first);
            produced++;
        }
        done += produced;
    }
    return ZEVO_OK;
}

} // namespace

namespace {

/// The IT period table of notes 0..143: the shared table one octave down from IT's octave 1, and octave 0
/// twice its first octave.
int itTablePeriod(int note) { return note < 12 ? 2 * trackerPeriod(note + 1) : trackerPeriod(note - 11); }

// One sine period in 256 steps, scaled to -64..64, shared by panbrello and the sample vibrato;
// entry 64 is the peak of 64.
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

// The callbacks that use this are installed by CodecIT::openInternal on its own object, which is
// what makes the downcast valid.
CodecIT* itOf(TrackerSong* s) { return static_cast<CodecIT*>(s); }

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

/// The Amiga period of a note for a sample rate at C-5 (reads stay inside the table).
int amigaPeriod(int note, unsigned int c5Speed)
{
    // Arpeggio and the pitch envelope can ask for notes outside the table, so the note is clamped
    // here and not by each caller.
    const int n = clampInt(note, 0, 143);
    // Doubling the sample's C-5 rate halves the period, which doubles the pitch. A rate of 0
    // counts as 8363 and so cannot divide by zero.
    return (int)((unsigned int)itTablePeriod(n) * 8363u / (c5Speed ? c5Speed : 8363u));
}

// Gives the period of a note in the song's own unit, where a smaller period is a higher pitch;
// applyVoice holds the inverse and the two must change together. A missing sample, or one with
// rate 0, counts as 8363 Hz.
int notePeriod(CodecIT* s, int realNote, const TrackerSample* sample)
{
    const unsigned int c5 = sample && sample->baseFrequency ? sample->baseFrequency : 8363;
    // Linear periods have 64 units per semitone and 768 per octave. Note 60 at 8363 Hz gives 7680
    // - 3840 = 3840, which applyVoice turns back into 8363 Hz; at 16726 Hz the period is 3072, one
    // octave higher.
    if (s->linearSlides())
        return 7680 - realNote * 64 - (int)(log2f((float)c5 / 8363.0f) * 768.0f);
    return amigaPeriod(realNote, c5);
}

/// A released note fades, except a voice whose volume envelope runs on without a loop: it fades when the
/// envelope ends.
void noteOff(CodecIT* s, TrackerVoice* v)
{
    ITVoiceState* vs = s->voiceState(v);
    // The key-off mark releases a sustain point in envelopeTick, even when the fade does not start
    // yet.
    v->keyOff = 1;
    const ITInstrument* ins = s->instrumentAt(vs->instrument);
    // The voice's own copy of the envelope flag is tested, since S77 and S78 can switch it apart
    // from the instrument. When this returns, applyVoice starts the fade once the envelope has
    // finished.
    if ((vs->envelopeFlags & 1) && ins && !(ins->volumeEnvelope.flags & IT_ENVELOPE_LOOP))
        return;
    vs->fading = 1;
}

// Rewinds an envelope and gives it a value to hold until its first tick. The plain value and its
// 16.16 form must agree, so 64 is also stored as 4194304.
void resetEnvelope(TrackerEnvelopeState* e, int value)
{
    *e = TrackerEnvelopeState();
    e->value = value;
    e->value16 = (int64_t)value * 65536;
}

// The furthest an envelope's value goes either way: envelope points whose ticks run backwards make a value that
// steps on without reaching its next point, and a period of the engine's int must still take it.
const int64_t kEnvelopeLimit16 = (int64_t)1 << 46;

/// One envelope tick; `convert` turns a point's value into the envelope's unit. Returns false while the envelope
/// holds at a sustain point or a degenerate loop (the tick does not advance).
template <typename Convert>
void envelopeTick(TrackerEnvelopeState* e, const ITEnvelope& env, bool released, Convert convert)
{
    // The arrays hold 25 points. Loop and sustain indices come unchecked from the song and are
    // clamped below where they are used.
    const int count = env.pointCount > 25 ? 25 : env.pointCount;
    int guard = 0;
    // Runs when the tick has reached the next point, and loads the segment that starts there. With
    // points (0, 64) and (4, 32), tick 0 sets the value to 64 and a step of -8, ticks 1 to 3 give
    // 56, 48 and 40, and tick 4 sets 32 and finishes. Points that share a tick are passed in one
    // call.
    while (e->pointIndex < count && e->tick == env.tick[e->pointIndex] && guard++ < 64) {
        const int last = count - 1;
        const int sustainBegin = env.sustainBegin > last ? last : env.sustainBegin;
        const int sustainEnd = env.sustainEnd > last ? last : env.sustainEnd;
        const int loopBegin = env.loopBegin > last ? last : env.loopBegin;
        const int loopEnd = env.loopEnd > last ? last : env.loopEnd;
        // Sustain is tested before the loop, so a held key stays in the sustain range, and after
        // release the same points fall through to the loop or the end.
        if ((env.flags & IT_ENVELOPE_SUSTAIN) && e->pointIndex >= sustainEnd && !released) {
            if (sustainBegin >= sustainEnd) {
                // A sustain range of one point holds by returning before the tick advances; the
                // same point is met again on the next call until the key is released.
                e->value = convert(env.value[e->pointIndex]);
                return;
            }
            e->pointIndex = sustainBegin;
            // The tick is set one short because the increment at the end of the function brings it
            // onto the begin point. This tick still takes the last step of the old segment, and
            // the begin point is loaded on the next call.
            e->tick = env.tick[sustainBegin] - 1;
            break;
        }
        if ((env.flags & IT_ENVELOPE_LOOP) && e->pointIndex >= loopEnd) {
            if (loopBegin >= loopEnd) {
                e->value = convert(env.value[loopBegin]);
                return;
            }
            e->pointIndex = loopBegin;
            e->tick = env.tick[loopBegin] - 1;
            break;
        }
        if (e->pointIndex >= last) {
            // The last point ends the envelope. Callers test the finished mark and stop calling,
            // so its value stays in force.
            e->finished = 1;
            e->value = convert(env.value[e->pointIndex]);
            return;
        }
        const int here = convert(env.value[e->pointIndex]);
        const int next = convert(env.value[e->pointIndex + 1]);
        const int span = (int)env.tick[e->pointIndex + 1] - (int)env.tick[e->pointIndex];
        // The step is a 16.16 fraction per tick. Points on the same tick, or with ticks that run
        // backwards, get a step of 0 and no division.
        e->step16 = span > 0 ? ((int64_t)next - here) * 65536 / span : 0;
        e->value16 = (int64_t)here * 65536;
        e->pointIndex++;
    }
    // On the tick of a point its exact value has just been loaded, so the step is added only on
    // the ticks in between.
    if (e->pointIndex < count && e->tick != env.tick[e->pointIndex > 0 ? e->pointIndex - 1 : 0])
        e->value16 += e->step16;
    // At the limit the shifted value is 2^30, which still fits the int it is stored in.
    if (e->value16 > kEnvelopeLimit16)
        e->value16 = kEnvelopeLimit16;
    else if (e->value16 < -kEnvelopeLimit16)
        e->value16 = -kEnvelopeLimit16;
    e->value = (int)(e->value16 >> 16);
    e->tick++;
}

// Envelope values are used as they stand. The flag names the setting that applyVoice must send to
// the engine channel on this tick.
void processEnvelope(CodecIT* s, TrackerEnvelopeState* e, TrackerVoice* v, const ITEnvelope& env, uint8_t flag)
{
    (void)s;
    envelopeTick(e, env, v->keyOff != 0, [](int value) { return value; });
    v->updateFlags |= flag;
}

// Ticks the pitch envelope with its points converted to period units, which applyVoice subtracts,
// so a positive value raises the pitch. The same envelope drives the filter cutoff when its filter
// flag is set, and then no frequency update is asked for.
void processPitchEnvelope(CodecIT* s, TrackerVoice* v, const ITInstrument* ins, int note)
{
    ITVoiceState* vs = s->voiceState(v);
    const ITEnvelope& env = ins->pitchEnvelope;
    const bool filter = (env.flags & IT_ENVELOPE_FILTER) != 0;
    const bool scaled = filter || s->linearSlides();
    const unsigned int c5 = v->sample && v->sample->baseFrequency ? v->sample->baseFrequency : 8363;
    envelopeTick(&vs->pitchEnvelope, env, v->keyOff != 0, [&](int value) {
        // Envelope values count half semitones, so in linear periods one unit is 32 and a value of
        // 2 is a whole semitone of 64.
        if (scaled)
            return value * 32;
        // Amiga periods are not evenly spaced, so the offset is taken from the table. An odd value
        // lies halfway between two notes: 3 averages the periods of note + 1 and note + 2. The
        // shift rounds down, so -1 averages note - 1 and note.
        const int k = value >> 1;
        if ((value & 1) == 0)
            return amigaPeriod(note, c5) - amigaPeriod(note + k, c5);
        return amigaPeriod(note, c5) - (amigaPeriod(note + k, c5) + amigaPeriod(note + k + 1, c5)) / 2;
    });
    if (!filter)
        v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
}

// Adds one tick of vibrato to the voice's periodDelta, which processTick clears on each tick, so
// the base period is not disturbed. The type left by the last H, U or volume-column vibrato picks
// the scale, and command K runs with whichever was left.
void vibratoStep(CodecIT* s, TrackerChannel* ch, ITChannelState* cs, TrackerVoice* v)
{
    // Format flag 0x0010 doubles the depth here, and also makes the callers leave out vibrato on
    // tick 0.
    const bool old = (s->formatFlags & 0x0010) != 0;
    const int w = s->waveform(cs->vibratoWaveform, ch->vibratoPosition);
    if (cs->vibratoType == 21) {
        // The fine form has half the depth of the other: at depth 4 and a waveform value of 64 it
        // gives 2 where the other gives 4. It takes its sign from the position before the advance,
        // the other branch from the position after it, so the calls must stay in this order.
        int delta = (ch->vibratoDepth * w) >> 7;
        if (old)
            delta *= 2;
        if (ch->vibratoPosition >= 0)
            v->periodDelta += delta;
        else
            v->periodDelta -= delta;
        TrackerSong::advanceWave(&ch->vibratoPosition, ch->vibratoSpeed);
    } else {
        int delta = ((ch->vibratoDepth * w) >> 6) & ~1;
        if (old)
            delta *= 2;
        TrackerSong::advanceWave(&ch->vibratoPosition, ch->vibratoSpeed);
        if (ch->vibratoPosition < 0)
            v->periodDelta += delta;
        else
            v->periodDelta -= delta;
    }
    v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
}

// Puts one tick of tremolo in volumeDelta and leaves noteVolume alone; applyVoice adds the two.
void tremoloStep(CodecIT* s, TrackerChannel* ch, ITChannelState* cs, TrackerVoice* v)
{
    int number = cs->tremoloWaveform & 3;
    if (number == 3)
        number = 0;
    const int w = s->waveform(number, ch->tremoloPosition);
    int delta = (ch->tremoloDepth * w) >> 6;
    // The change is limited so that the sum stays in 0..64. At note volume 60 an upward swing of
    // 10 becomes 4, and at note volume 5 a downward swing of 10 becomes -5.
    if (ch->tremoloPosition < 0)
        delta = -(delta < cs->noteVolume ? delta : cs->noteVolume);
    else
        delta = delta < 64 - cs->noteVolume ? delta : 64 - cs->noteVolume;
    cs->volumeDelta = delta;
    TrackerSong::advanceWave(&ch->tremoloPosition, ch->tremoloSpeed);
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

void panbrelloStep(CodecIT* s, ITChannelState* cs, TrackerVoice* v)
{
    const int q = cs->panbrelloPosition & 255;
    int w;
    switch (cs->panbrelloWaveform & 3) {
    case 1:
        // The ramp falls from 64 at position 0, through 0 at 128, to -64 at 255.
        w = (128 - q) >> 1;
        break;
    case 2:
        w = q < 128 ? 64 : -64;
        break;
    default:
        w = kSine256.value[q];
        break;
    }
    ITVoiceState* vs = s->voiceState(v);
    // At the greatest depth of 15 and the peak of 64 the pan moves by 30. Only the upper end of
    // the sum is capped here; applyVoice clamps the final pan on both sides.
    vs->panDelta = (cs->panbrelloDepth * w) >> 5;
    if (v->pan + vs->panDelta > 64)
        vs->panDelta = 64 - v->pan;
    // The speed is at most 15, so a single subtraction brings the position back into range.
    cs->panbrelloPosition += cs->panbrelloSpeed;
    if (cs->panbrelloPosition > 255)
        cs->panbrelloPosition -= 256;
    v->updateFlags |= TRACKER_UPDATE_PAN;
}

void tonePortamentoStep(CodecIT* s, TrackerChannel* ch, ITChannelState* cs, TrackerVoice* v)
{
    // Once the target is reached the slide stays off until a row with a note clears this mark.
    if (cs->portamentoDone)
        return;
    // With format flag 0x0020 set, G keeps a speed of its own; without it, G shares its memory
    // with E and F.
    const int speed = (s->formatFlags & 0x0020) ? cs->portamentoG : ch->portamento;
    const int target = ch->portamentoTarget;
    // The period moves by four units per speed step and is set exactly on the target when it would
    // pass it. From 3840 to 3712 at speed 16 takes two ticks of 64.
    if (v->period < target) {
        v->period += 4 * speed;
        if (v->period >= target) {
            v->period = target;
            cs->portamentoDone = 1;
        }
    } else if (v->period > target) {
        v->period -= 4 * speed;
        if (v->period <= target) {
            v->period = target;
            cs->portamentoDone = 1;
        }
    }
    v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
}

void autoVibratoStep(CodecIT* s, TrackerVoice* v)
{
    // The idle voice stands for a channel with nothing playing, so it gets no vibrato.
    if (!v->sample || v == &s->mIdleVoice)
        return;
    // The vibrato settings lie in an array parallel to the sample records, so the record's
    // position is the index. The range check keeps a sample from outside the records, such as the
    // empty one, away from that array.
    const int index = (int)(v->sample - s->mSampleRecords);
    if (index < 0 || index >= 256)
        return;
    const ITSampleInfo& info = s->mSampleInfo[index];
    if (!info.vibratoDepth && !info.vibratoSpeed)
        return;
    const int q = v->autoVibratoPosition & 255;
    int w;
    switch (info.vibratoWaveform) {
    case 0:
    case 3:
        w = kSine256.value[q];
        break;
    case 1:
        // This ramp starts at 0, falls to -64 at position 127 and jumps to 64 at position 128.
        w = (128 - ((q + 128) % 256)) >> 1;
        break;
    case 2:
        w = q < 128 ? 64 : -64;
        break;
    default:
        w = 0;
        break;
    }
    // The sweep fades the vibrato in: it starts at 0 and is full at 65536, where the divisor
    // leaves depth * w / 64. A depth of 32 then swings by 32 period units, half a semitone in
    // linear periods.
    v->periodDelta += (int)ceil((double)info.vibratoDepth * w * v->autoVibratoSweep / 4194304.0);
    // Rate 64 adds 1024 per tick and so reaches full depth after 64 ticks; rate 0 never raises it.
    v->autoVibratoSweep += info.vibratoRate * 16;
    if (v->autoVibratoSweep > 65536)
        v->autoVibratoSweep = 65536;
    v->autoVibratoPosition += info.vibratoSpeed;
    if (v->autoVibratoPosition > 255)
        v->autoVibratoPosition -= 256;
    v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
}

/// D-style slide of `value` by memory `m` (xF / Fx fine on tick 0, x0 / 0x on later ticks).
void slide(int* value, uint8_t m, bool firstTick, int top)
{
    // On tick 0, 0x4F adds 4 once. On later ticks 0x40 adds 4 each time, which is 20 over a row of
    // 6 ticks. A parameter with two other nonzero digits, such as 0x52, changes nothing.
    const int x = m >> 4, y = m & 15;
    if (firstTick) {
        if (y == 0xF && x)
            *value += x;
        else if (x == 0xF && y)
            *value -= y;
    } else {
        if (y == 0 && x)
            *value += x;
        else if (x == 0 && y)
            *value -= y;
    }
    *value = clampInt(*value, 0, top);
}

// Slides the channel's note volume; applyVoice copies it to the voice in the foreground.
void volumeSlide(ITChannelState* cs, TrackerChannel* ch, TrackerVoice* v, bool firstTick)
{
    slide(&cs->noteVolume, ch->volumeSlide, firstTick, 64);
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

void setPan(TrackerChannel* ch, TrackerVoice* v, int pan)
{
    // The channel remembers the pan as well as the voice, so later notes start from it.
    ch->defaultPan = clampInt(pan, 0, 64);
    v->pan = ch->defaultPan;
    v->updateFlags |= TRACKER_UPDATE_PAN;
}

// Interprets the volume byte, which is stored one higher than in the song so that 0 can mean none.
// Each range of values is a small command of its own, and the amount is the distance from the
// start of its range.
void volumeColumn(CodecIT* s, TrackerChannel* ch, ITChannelState* cs, TrackerVoice* v, const TrackerNote* n,
                  bool trigger)
{
    const int value = n->volume - 1;
    const bool background = s->voiceState(v)->background != 0;
    if (value <= 64) {
        if (trigger)
            cs->noteVolume = value;
    } else if (value <= 84) {
        if (trigger) {
            // Values 65 to 74 raise and 75 to 84 lower the volume once, on the trigger tick.
            // Amount 0 repeats the last one, so 68 adds 3 and a later 65 adds 3 again. The memory
            // is shared with the slides in the next range.
            const int amount = value < 75 ? value - 65 : value - 75;
            if (amount)
                cs->volumeColumn = (uint8_t)amount;
            cs->noteVolume = clampInt(cs->noteVolume + (value < 75 ? cs->volumeColumn : -cs->volumeColumn), 0, 64);
        }
    } else if (value <= 104) {
        const int amount = value < 95 ? value - 85 : value - 95;
        if (trigger) {
            // The trigger tick only stores the amount; the slide itself runs on the ticks after
            // it.
            if (amount)
                cs->volumeColumn = (uint8_t)amount;
        } else {
            cs->noteVolume = clampInt(cs->noteVolume + (value < 95 ? cs->volumeColumn : -cs->volumeColumn), 0, 64);
        }
    } else if (value <= 124) {
        const int amount = value < 115 ? value - 105 : value - 115;
        if (amount)
            ch->portamento = (uint8_t)amount;
        if (value < 115) {
            v->period += 16 * ch->portamento;
        } else {
            v->period -= 16 * ch->portamento;
            // A period that slid below 1 has no frequency, so the voice is stopped.
            if (v->period < 1)
                v->updateFlags |= TRACKER_UPDATE_STOP;
            else
                v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
        }
    } else if (value >= 128 && value <= 192) {
        if (trigger)
            setPan(ch, v, value - 128);
    } else if (value >= 193 && value <= 202) {
        if (s->tick == 0) {
            // The amount is taken in steps of 16: 195 means speed 32, and 193 keeps the speed in
            // memory.
            const int amount = (value - 193) * 16;
            if (amount) {
                if (s->formatFlags & 0x0020)
                    cs->portamentoG = (uint8_t)amount;
                else
                    ch->portamento = (uint8_t)amount;
            }
            // processTick calls startNote before this, so ch->period already holds the period of
            // the row's new note while the voice still has its old one.
            ch->portamentoTarget = ch->period;
            if (n->note)
                cs->portamentoDone = 0;
        } else {
            tonePortamentoStep(s, ch, cs, v);
        }
    } else if (value >= 203 && value <= 212) {
        if (s->tick == 0) {
            // 203 has depth 0 and keeps the depth and type of the last vibrato.
            if (value > 203) {
                ch->vibratoDepth = (uint8_t)(value - 203);
                cs->vibratoType = 8;
            }
            if (!background && !(s->formatFlags & 0x0010))
                vibratoStep(s, ch, cs, v);
        } else if (!background) {
            vibratoStep(s, ch, cs, v);
        }
    }
}

/// The voice of a new note: the channel's current voice by its new-note action, or a newly allocated one.
TrackerVoice* voiceForNote(CodecIT* s, TrackerChannel* ch, ITChannelState* cs, TrackerVoice* current,
                           const ITInstrument* ins)
{
    if (current == &s->mIdleVoice) {
        TrackerVoice* made = nullptr;
        return s->allocVoice(ch, nullptr, &made) == ZEVO_OK && made ? made : &s->mIdleVoice;
    }
    // Without instruments a channel has one voice, which the new note takes over.
    if (!s->instrumentMode())
        return current;
    ITVoiceState* vs = s->voiceState(current);
    // Action 0 reuses the voice and so cuts the old note. The others let it sound on beside the
    // new one: 2 releases it, 3 fades it, and 1 leaves it unchanged.
    switch (vs->newNoteAction) {
    case 0:
        return current;
    case 2:
        noteOff(s, current);
        break;
    case 3:
        vs->fading = 1;
        break;
    default:
        break;
    }
    // From here on applyVoice no longer copies the channel's note volume to the old voice, and
    // most commands that would alter it are skipped.
    vs->background = 1;
    if (ch->defaultVolume == 0)
        current->updateFlags |= TRACKER_UPDATE_STOP;
    TrackerVoice* made = nullptr;
    if (s->allocVoice(ch, nullptr, &made) != ZEVO_OK || !made)
        return &s->mIdleVoice;
    (void)ins;
    made->volume = cs->noteVolume;
    return made;
}

void startVoiceState(CodecIT* s, TrackerVoice* v)
{
    ITVoiceState* vs = s->voiceState(v);
    // Clears what a former note left in this state. It suits a newly allocated voice only; a
    // reused one keeps its state and has single fields set.
    memset(vs, 0, sizeof(*vs));
    vs->direction = 1;
}

// Ends earlier notes of the channel that match the new one by note, sample or instrument. It must
// run before the new voice gets its state, or the new note would match itself. Notes are compared
// as written in the pattern, before the instrument's note map. A reused voice marked to stop here
// is saved when startNote assigns its flags anew.
void duplicateCheck(CodecIT* s, TrackerChannel* ch, const ITInstrument* ins, int note, int sampleIndex, int instrument)
{
    for (TrackerVoice* v = ch->voiceHead.next; v != &ch->voiceHead; v = v->next) {
        ITVoiceState* vs = s->voiceState(v);
        const bool match = (ins->duplicateCheckType == 1 && vs->note == note)
            || (ins->duplicateCheckType == 2 && vs->sampleIndex == sampleIndex)
            || (ins->duplicateCheckType == 3 && vs->instrument == instrument);
        if (!match)
            continue;
        if (ins->duplicateCheckAction == 0)
            v->updateFlags |= TRACKER_UPDATE_STOP;
        else if (ins->duplicateCheckAction == 1)
            noteOff(s, v);
        else
            vs->fading = 1;
    }
}

// Starts the channel's current note or, for a tone portamento, only works out the target period
// and leaves the sounding voice and its sample in place. On return *voice is the voice that the
// rest of the tick works on.
void startNote(CodecIT* s, int j, TrackerChannel* ch, ITChannelState* cs, TrackerVoice** voice, bool isPortamento)
{
    const bool instruments = s->instrumentMode();
    const ITInstrument* ins = instruments ? s->instrumentAt(ch->instrument) : nullptr;
    if (instruments && !ins)
        return;
    const int note = clampInt(ch->note, 0, 119);
    // The number counts from 1. With instruments the note map picks the sample for each key, and 0
    // means the key has none, so nothing starts; without them the instrument number is the sample
    // number.
    const int number = instruments ? ins->noteMap[note][1] : ch->instrument + 1;
    if (number == 0)
        return;
    cs->sampleIndex = (uint8_t)(number - 1);
    if (instruments && ins->duplicateCheckType)
        duplicateCheck(s, ch, ins, note, cs->sampleIndex, ch->instrument);
    TrackerVoice* v = *voice;
    if (!isPortamento) {
        v = voiceForNote(s, ch, cs, v, ins);
        // A new voice has its state cleared before the fields below are set; a reused voice and
        // the idle one are left out.
        if (v != *voice && v != &s->mIdleVoice)
            startVoiceState(s, v);
        *voice = v;
        ITVoiceState* vs = s->voiceState(v);
        if (instruments) {
            vs->background = 0;
            // The action is stored with the voice because it applies when the next note arrives,
            // and S73 to S76 may change it before then.
            vs->newNoteAction = ins->newNoteAction;
            vs->envelopeFlags = ins->volumeEnvelope.flags;
        }
        vs->sampleIndex = cs->sampleIndex;
        vs->instrument = ch->instrument;
        vs->note = (uint8_t)note;
        // An index without a loaded sample gets the empty one, so v->sample is not null;
        // applyVoice then drops the start request.
        v->sample = cs->sampleIndex < s->numSamples && s->samples && s->samples[cs->sampleIndex]
            ? s->samples[cs->sampleIndex]
            : &s->mEmptySample;
    }
    ITVoiceState* vs = s->voiceState(v);
    TrackerSample* sample = cs->sampleIndex < s->numSamples && s->samples && s->samples[cs->sampleIndex]
        ? s->samples[cs->sampleIndex]
        : &s->mEmptySample;
    // The note map may transpose: realNote sets the pitch, while the duplicate check and the
    // pitch-pan shift use the note as written.
    ch->realNote = (uint8_t)(instruments ? clampInt(ins->noteMap[note][0], 0, 119) : note);
    ch->period = notePeriod(s, ch->realNote, sample);
    if (!isPortamento) {
        ch->vibratoPosition = ch->tremoloPosition = 0;
        cs->panbrelloPosition = 0;
        ch->tremorCounter = 0;
        cs->retriggerCounter = 0;
        v->period = ch->period;
        v->pan = ch->defaultPan;
        vs->direction = 1;
        // Later sources win: first the channel's pan, then the instrument's if its top bit is
        // clear, then the sample's if its top bit is set. The note's distance from the centre is
        // added last, so it shifts whichever was chosen.
        if (instruments && !(ins->defaultPan & 0x80))
            v->pan = ins->defaultPan * 64 / 63;
        if (sample->defaultPan & 0x80)
            v->pan = sample->defaultPan & 0x7F;
        // Note 72 with centre 60 and separation 8 moves the pan by 12, for example from 32 to 44.
        // The result may leave the range, hence the clamp that follows.
        if (instruments)
            v->pan += (note - ins->pitchPanCentre) * ins->pitchPanSeparation / 8;
        v->pan = clampInt(v->pan, 0, 64);
        const int index = (int)(sample - s->mSampleRecords);
        const int sampleVolume = index >= 0 && index < 256 ? s->mSampleInfo[index].globalVolume : 64;
        // Both volumes are folded into one factor of at most 64 for a sample value of 64 and an
        // instrument value of 128; an instrument value of 64 halves it to 32.
        vs->sampleGlobalVolume = instruments ? sampleVolume * ins->globalVolume / 128 : sampleVolume;
        // This assigns and does not add, which drops a stop request left by duplicateCheck.
        // processTick adds the frequency and volume flags afterwards, so a starting voice has all
        // its settings sent.
        v->updateFlags = TRACKER_UPDATE_PAN | TRACKER_UPDATE_START;
    }
    // A tone portamento restarts the envelopes only under format flag 0x0020; otherwise they run
    // on under the sliding note.
    if (instruments && (!isPortamento || (s->formatFlags & 0x0020))) {
        v->keyOff = 0;
        // The carry flag of an envelope takes effect only when the new-note action is not 0; in
        // the other cases the envelope rewinds. The starting values are neutral: 64 for volume and
        // 0 for pan and pitch.
        const bool carry = vs->newNoteAction != 0;
        if (!(carry && (ins->volumeEnvelope.flags & IT_ENVELOPE_CARRY)))
            resetEnvelope(&v->volumeEnvelope, 64);
        if (!(carry && (ins->panEnvelope.flags & IT_ENVELOPE_CARRY)))
            resetEnvelope(&v->panEnvelope, 0);
        if (!(carry && (ins->pitchEnvelope.flags & IT_ENVELOPE_CARRY)))
            resetEnvelope(&vs->pitchEnvelope, 0);
        vs->fading = 0;
        // 1024 is a full fade level; applyVoice takes the instrument's fadeOut from it on each
        // tick once fading is set.
        v->fadeoutVolume = 1024;
        v->volumeEnvelope.finished = v->panEnvelope.finished = vs->pitchEnvelope.finished = 0;
        v->autoVibratoPosition = v->autoVibratoSweep = 0;
    }
    (void)j;
}

/// The nearest order after an end marker before `from` (0 when there is none).
int orderAfterEndMarker(TrackerSong* s, int from)
{
    // For orders 1, 2, 255, 5, 255 and from = 4 the search meets the marker at 2 and returns 3, so
    // the part after that marker repeats by itself.
    for (int o = from - 1; o >= 0; o--)
        if (s->orderList[o] == 255)
            return o + 1;
    return 0;
}

// Carries out command S from its memory: the high digit picks the function and the low digit is
// its value. Most act on tick 0 only. The note delay is not here, as processTick has to decide it
// before the channel is handled at all.
void special(CodecIT* s, TrackerChannel* ch, ITChannelState* cs, TrackerVoice* v, bool background)
{
    const int x = cs->special >> 4, y = cs->special & 15;
    const bool first = s->tick == 0;
    switch (x) {
    case 3:
        if (first)
            cs->vibratoWaveform = (uint8_t)(y & 3);
        break;
    case 4:
        if (first)
            cs->tremoloWaveform = (uint8_t)(y & 3);
        break;
    case 5:
        if (first)
            cs->panbrelloWaveform = (uint8_t)(y & 3);
        break;
    case 6:
        // Fine delay: the row lasts y ticks longer.
        if (first)
            s->patternDelayTicks += y;
        break;
    case 7:
        if (!first || !s->instrumentMode())
            break;
        // 0 to 2 stop, release or fade the voices that earlier notes left in the background; the
        // foreground voice is passed over.
        if (y <= 2) {
            for (TrackerVoice* b = ch->voiceHead.next; b != &ch->voiceHead; b = b->next) {
                if (!s->voiceState(b)->background)
                    continue;
                if (y == 0)
                    b->updateFlags |= TRACKER_UPDATE_STOP;
                else if (y == 1)
                    noteOff(s, b);
                else
                    s->voiceState(b)->fading = 1;
            }
        } else if (y <= 6) {
            // 3 to 6 become new-note actions 0 to 3 for this voice alone; the instrument stays as
            // it is.
            s->voiceState(v)->newNoteAction = (uint8_t)(y - 3);
        } else if (y == 7) {
            s->voiceState(v)->envelopeFlags &= (uint8_t)~1;
        } else if (y == 8) {
            s->voiceState(v)->envelopeFlags |= 1;
        }
        break;
    case 8:
        if (first)
            setPan(ch, v, y * 4);
        break;
    case 9:
        if (first && !background && (y == 0xE || y == 0xF)) {
            // Only the direction is stored; applyVoice gives the engine channel a negative
            // frequency for it. A voice that also starts on this tick begins at its last frame.
            s->voiceState(v)->direction = y == 0xE ? 1 : -1;
            v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
        }
        break;
    case 10:
        // Kept for command O, where it counts in steps of 65536 samples.
        if (first)
            cs->highOffset = (uint8_t)y;
        break;
    case 11:
        if (first)
            s->patternLoop(ch, y);
        break;
    case 12:
        // SC0 cuts on tick 1, as SC1 does. The note volume is cleared too, so the channel stays
        // silent until something sets it again.
        if (!first && s->tick == (y ? y : 1)) {
            cs->noteVolume = 0;
            v->updateFlags |= TRACKER_UPDATE_STOP;
        }
        break;
    case 14:
        // The delay is counted in ticks: at speed 6, SE2 adds 12.
        if (first)
            s->patternDelayTicks += s->speed * y;
        break;
    default:
        break;
    }
}

// Runs a channel's command for one tick; effect 1 is A and 26 letters follow in order. Tick 0
// generally stores a nonzero parameter in the channel's memory, and zero reuses what is there.
// Commands that would change a voice are skipped for one in the background.
void command(CodecIT* s, TrackerChannel* ch, ITChannelState* cs, TrackerVoice* v, const TrackerNote* n)
{
    const bool first = s->tick == 0;
    const int p = n->parameter;
    const int x = p >> 4, y = p & 15;
    const bool background = s->voiceState(v)->background != 0;
    switch (n->effect) {
    case 1: // A
        if (first && p)
            s->speed = p;
        break;
    case 2: // B
        if (first) {
            // The jump is only noted; itCommitRow carries it out when the row ends. An order past
            // the list goes to 0.
            s->nextRow = 0;
            s->nextOrder = p < s->numOrders ? p : 0;
            s->jumpInRow = true;
        }
        break;
    case 3: // C
        if (first) {
            // The row is checked against the pattern being left; itCommitRow checks it again
            // against the one being entered, which may be shorter.
            s->nextRow = p > s->rowsAt(s->order) ? 0 : p;
            // When B stands in an earlier channel of the same row its order is kept and C only
            // supplies the row. A B in a later channel sets the row back to 0.
            if (!s->jumpInRow) {
                int next = s->order + 1;
                // If the next order is an end marker and the song restarts at 0, the break returns
                // to the start of the current part of the list, not to the start of the list.
                if (s->restartOrder == 0 && next < 256 && s->orderList[next] == 255)
                    next = orderAfterEndMarker(s, next);
                s->nextOrder = next >= s->numOrders ? 0 : next;
            }
        }
        break;
    case 4: // D
        if (background)
            break;
        if (first && p)
            ch->volumeSlide = (uint8_t)p;
        volumeSlide(cs, ch, v, first);
        break;
    case 5: // E
    case 6: // F
        if (background)
            break;
        if (first) {
            if (p)
                ch->portamento = (uint8_t)p;
            // F and E as the high digit mark fine slides done once on tick 0: 0xF2 moves 8 units
            // and 0xE2 moves 2. Below 0xE0 the slide runs on later ticks with four units per step,
            // so 0x08 at speed 6 moves 5 * 32 = 160, two and a half semitones in linear periods.
            const int m = ch->portamento;
            int amount = 0;
            if ((m >> 4) == 0xF)
                amount = 4 * (m & 15);
            else if ((m >> 4) == 0xE)
                amount = m & 15;
            v->period += n->effect == 5 ? amount : -amount;
        } else if (ch->portamento < 0xE0) {
            v->period += (n->effect == 5 ? 4 : -4) * ch->portamento;
        }
        // An upward slide lowers the period; at 0 or less no frequency is left and the voice
        // stops.
        if (n->effect == 6 && v->period <= 0)
            v->updateFlags |= TRACKER_UPDATE_STOP;
        else
            v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
        break;
    case 7: // G
    case 12: // L
        if (first) {
            if (n->effect == 7 && p) {
                if (s->formatFlags & 0x0020)
                    cs->portamentoG = (uint8_t)p;
                else
                    ch->portamento = (uint8_t)p;
            }
            if (n->effect == 12 && p)
                ch->volumeSlide = (uint8_t)p;
            // Without a note on the row, ch->period is still that of the last note, so the slide
            // goes on to the same target.
            ch->portamentoTarget = ch->period;
            if (n->note)
                cs->portamentoDone = 0;
            if (n->effect == 12 && !background)
                volumeSlide(cs, ch, v, true);
        } else if (!background) {
            tonePortamentoStep(s, ch, cs, v);
            if (n->effect == 12)
                volumeSlide(cs, ch, v, false);
        }
        break;
    case 8: // H
    case 21: // U
    case 11: // K
        if (first) {
            if (n->effect == 11) {
                if (p)
                    ch->volumeSlide = (uint8_t)p;
                if (!background)
                    volumeSlide(cs, ch, v, true);
            } else {
                // Speed and depth are remembered apart, so a zero digit keeps its old value. K has
                // no digits for them, as its parameter is a volume slide.
                if (x)
                    ch->vibratoSpeed = (uint8_t)x;
                if (y) {
                    ch->vibratoDepth = (uint8_t)y;
                    cs->vibratoType = (uint8_t)(n->effect == 8 ? 8 : 21);
                }
            }
            if (!background && !(s->formatFlags & 0x0010))
                vibratoStep(s, ch, cs, v);
        } else if (!background) {
            vibratoStep(s, ch, cs, v);
            if (n->effect == 11)
                volumeSlide(cs, ch, v, false);
        }
        break;
    case 9: // I
        if (first && p) {
            ch->tremorOnTicks = (uint8_t)(x + 1);
            ch->tremorOffTicks = (uint8_t)(y + 1);
        }
        // Silence is made through volumeDelta, so the note volume itself survives. The counter is
        // not reset by a new row, only by a new note or its own wrap, and so the rhythm runs on
        // across rows.
        if (ch->tremorCounter >= ch->tremorOnTicks)
            cs->volumeDelta = -cs->noteVolume;
        ch->tremorCounter++;
        if (ch->tremorCounter >= ch->tremorOnTicks + ch->tremorOffTicks)
            ch->tremorCounter = 0;
        v->updateFlags |= TRACKER_UPDATE_VOLUME;
        break;
    case 10: { // J
        if (first && p)
            ch->arpeggioMemory = (uint8_t)p;
        // Ticks go round base note, high digit, low digit. In linear periods J47 gives offsets of
        // 0, -256 and -448. They go into periodDelta, which is cleared on each tick, so the base
        // note returns by itself.
        const int k = s->tick % 3;
        const int m = ch->arpeggioMemory;
        if (m && k) {
            const int offset = k == 1 ? m >> 4 : m & 15;
            if (s->linearSlides()) {
                v->periodDelta -= 64 * offset;
            } else {
                const unsigned int c5 = v->sample && v->sample->baseFrequency ? v->sample->baseFrequency : 8363;
                v->periodDelta += amigaPeriod(ch->note + offset, c5) - amigaPeriod(ch->note, c5);
            }
            v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
        }
        break;
    }
    case 13: // M
        if (first)
            ch->defaultVolume = p < 64 ? p : 64;
        break;
    case 14: // N
        if (first && p)
            cs->channelVolumeSlide = (uint8_t)p;
        slide(&ch->defaultVolume, cs->channelVolumeSlide, first, 64);
        v->updateFlags |= TRACKER_UPDATE_VOLUME;
        break;
    case 15: // O
        if (first && v->sample && v->sample != &s->mEmptySample) {
            if (p)
                ch->sampleOffsetMemory = p;
            // The parameter counts in steps of 256 samples: O20 after SA1 starts at 8192 + 65536 =
            // 73728. An offset past the end of the loop, or of a sample without one, is pulled
            // back to the last sample.
            unsigned int offset = (unsigned int)ch->sampleOffsetMemory * 256u + cs->highOffset * 65536u;
            const unsigned int last = v->sample->loopStart + v->sample->loopLength;
            if (last && offset > last - 1)
                offset = last - 1;
            v->sampleOffset = offset;
        }
        break;
    case 16: // P
        if (background)
            break;
        if (first && p)
            ch->panSlide = (uint8_t)p;
        {
            // The low digit moves the pan up and the high digit down, the reverse of the volume
            // slide, so slide() cannot serve here. The digit F marks the fine form on tick 0.
            const int m = ch->panSlide, mx = m >> 4, my = m & 15;
            int pan = ch->defaultPan;
            if (first) {
                if (my == 0xF && mx)
                    pan -= mx;
                else if (mx == 0xF && my)
                    pan += my;
            } else {
                if (my == 0 && mx)
                    pan -= mx;
                else if (mx == 0 && my)
                    pan += my;
            }
            setPan(ch, v, pan);
        }
        break;
    case 17: // Q
        if (first && p) {
            ch->retriggerVolumeMode = (uint8_t)x;
            ch->retriggerInterval = (uint8_t)y;
        }
        // An interval of 0 must leave before the remainder below, which would divide by it.
        if (cs->retriggerCounter && (background || ch->retriggerInterval == 0))
            break;
        // The counter starts at 0 with a new note and the first pass only counts, so interval 3
        // restarts the sample at counts 3, 6 and so on. It carries over rows.
        if (cs->retriggerCounter && cs->retriggerCounter % ch->retriggerInterval == 0) {
            int& vol = cs->noteVolume;
            // Modes 1 to 5 lower the volume by 1 to 16 and modes 9 to 13 raise it likewise. Modes
            // 6, 7 and 15 are handled before the table is reached.
            static const int kChange[16] = { 0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0 };
            if (ch->retriggerVolumeMode == 6)
                vol = 0;
            else if (ch->retriggerVolumeMode == 7)
                vol /= 2;
            else if (ch->retriggerVolumeMode == 15)
                vol *= 2;
            else
                vol += kChange[ch->retriggerVolumeMode & 15];
            vol = clampInt(vol, 0, 64);
            // The start flag makes applyVoice play the sample again from its start settings, and
            // volume and pan are sent with it.
            v->updateFlags |= TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_PAN | TRACKER_UPDATE_START;
        }
        cs->retriggerCounter++;
        break;
    case 18: // R
        if (first) {
            if (x)
                ch->tremoloSpeed = (uint8_t)x;
            if (y)
                ch->tremoloDepth = (uint8_t)y;
        }
        if (!background)
            tremoloStep(s, ch, cs, v);
        break;
    case 19: // S
        if (first && p)
            cs->special = (uint8_t)p;
        special(s, ch, cs, v, background);
        break;
    case 20: // T
        // From 0x20 the parameter is a tempo, set once on tick 0. Smaller ones slide on later
        // ticks; processTick looks for them so that the length scan follows them too.
        if (p >= 0x20) {
            if (first)
                s->setBPM(p);
        } else if (!first) {
            // T0x lowers, T1x raises the tempo by x on every later tick.
            const int bpm = s->tempo() + ((p & 0x10) ? (p & 15) : -(p & 15));
            s->setBPM(clampInt(bpm, 32, 255));
        }
        break;
    case 22: // V
        if (first)
            s->globalVolume = p < 128 ? p : 128;
        break;
    case 23: // W
        if (first && p)
            s->globalVolumeSlideMemory = (uint8_t)p;
        // The global volume runs to 128, where note and channel volumes stop at 64.
        slide(&s->globalVolume, s->globalVolumeSlideMemory, first, 128);
        break;
    case 24: // X
        // Reduces 0..255 to the 0..63 part of the pan range.
        if (first)
            setPan(ch, v, p >> 2);
        break;
    case 25: // Y
        if (first) {
            if (x)
                cs->panbrelloSpeed = (uint8_t)x;
            if (y)
                cs->panbrelloDepth = (uint8_t)y;
        }
        if (!background)
            panbrelloStep(s, cs, v);
        break;
    default:
        break;
    }
}

// Picks the effect group that a starting voice plays into, or null for the default output. A
// plugin set for the channel takes precedence over the instrument's; both count from 1, and 0
// means none.
ChannelGroupI* groupFor(CodecIT* s, int j, const ITInstrument* ins)
{
    int plugin = ins && (ins->midiChannel & 0x80) ? ins->midiChannel & 0x7F : 0;
    if (s->channelPlugin[j] > 0)
        plugin = s->channelPlugin[j];
    if (plugin < 1 || plugin > 50)
        return nullptr;
    // With bit 0 of the routing flags set, openInternal puts the plugin behind the whole mix, so
    // voices must not be sent into it as well.
    ITPluginSlot* slot = s->pluginSlots[plugin - 1];
    if (!slot || !slot->unit || (slot->info.routingFlags() & 1))
        return nullptr;
    return slot->group;
}

// Brings one voice up to date and sends the marked changes to its engine channel. The order
// matters: envelopes and fade may add flags, the start must come before the engine channel is
// used, and the stop comes last.
void applyVoice(CodecIT* s, int j, TrackerChannel* ch, ITChannelState* cs, TrackerVoice* v)
{
    ITVoiceState* vs = s->voiceState(v);
    const bool instruments = s->instrumentMode();
    const ITInstrument* ins = instruments ? s->instrumentAt(vs->instrument) : nullptr;
    // A voice without a sound cannot start, but its other state still runs.
    if (!v->sample || v->sample == &s->mEmptySample || !v->sample->sound)
        v->updateFlags &= (uint8_t)~TRACKER_UPDATE_START;
    if (ins) {
        if (vs->envelopeFlags & 1) {
            // The finished mark is tested before the envelope is ticked, so the fade begins on the
            // tick after the last point. An envelope that ends at 0 stops the voice at once.
            if (v->volumeEnvelope.finished) {
                vs->fading = 1;
                if (v->volumeEnvelope.value == 0)
                    v->updateFlags |= TRACKER_UPDATE_STOP;
            } else {
                processEnvelope(s, &v->volumeEnvelope, v, ins->volumeEnvelope, TRACKER_UPDATE_VOLUME);
            }
        }
        if ((ins->panEnvelope.flags & IT_ENVELOPE_ON) && !v->panEnvelope.finished)
            processEnvelope(s, &v->panEnvelope, v, ins->panEnvelope, TRACKER_UPDATE_PAN);
        if ((ins->pitchEnvelope.flags & IT_ENVELOPE_ON) && !vs->pitchEnvelope.finished)
            processPitchEnvelope(s, v, ins, ch->note);
        if (vs->fading) {
            // With a fadeOut of 256 the level goes 768, 512, 256, 0 and the voice stops on the
            // fourth tick.
            v->fadeoutVolume -= ins->fadeOut;
            if (v->fadeoutVolume <= 0) {
                v->fadeoutVolume = 0;
                v->updateFlags |= TRACKER_UPDATE_STOP;
            } else {
                v->updateFlags |= TRACKER_UPDATE_VOLUME;
            }
        }
    }
    autoVibratoStep(s, v);
    // A period that adds up to 0 has no frequency, so the engine channel keeps the one it has.
    if (v->period == -v->periodDelta)
        v->updateFlags &= (uint8_t)~TRACKER_UPDATE_FREQUENCY;
    int offset = 0;
    // A background voice keeps the volume it had when its successor started, and later volume
    // commands and tremolo of the channel do not reach it.
    if (!vs->background) {
        v->volume = cs->noteVolume;
        offset = cs->volumeDelta;
    }
    // The top bit switches the filter on. 0xFF is the filter fully open, which needs no unit
    // unless the envelope moves the cutoff.
    const bool filterWanted = ins && (ins->filterCutoff & 0x80)
        && (ins->filterCutoff != 0xFF || (ins->pitchEnvelope.flags & IT_ENVELOPE_FILTER));
    if (v->updateFlags & TRACKER_UPDATE_START) {
        s->playVoice(v->sample, v, filterWanted, groupFor(s, j, ins));
        if (v->engineChannel && s->channelUnits && filterWanted) {
            // Filter units belong to engine channels, not to voices, so the unit is found by the
            // channel's position in the array.
            DSPI* unit = s->channelUnits[v->engineChannel - s->engineChannels];
            // An engine channel stopped by a fade may still hold its filter.
            if (unit) {
                // Removing the unit first keeps it from being inserted twice.
                v->engineChannel->removeDSP(unit);
                v->engineChannel->addDSP(0, unit);
            }
        }
        // Playing backwards from frame 0 would end at once, so a reversed voice starts at its last
        // frame.
        if (vs->direction < 0 && v->engineChannel && v->sample->sound) {
            unsigned int length = 0;
            v->sample->sound->getLength(&length, ZEVO_TIMEUNIT_PCM);
            if (length)
                v->engineChannel->setPosition(length - 1, ZEVO_TIMEUNIT_PCM);
        }
    }
    // Read only after playVoice, which may just have given the voice its engine channel. Without
    // one, the flags are dropped at the end.
    ChannelI* engine = v->engineChannel;
    if (engine) {
        if (v->updateFlags & TRACKER_UPDATE_VOLUME) {
            const float base = (float)(clampInt(v->volume + offset, 0, 64));
            float level;
            if (instruments)
                level = base * (float)v->volumeEnvelope.value * (float)v->fadeoutVolume * (float)vs->sampleGlobalVolume
                    * (float)ch->defaultVolume * (float)s->globalVolume * (float)s->mixVolume * 1.7763568394002505e-15f;
            else
                level = base * (float)vs->sampleGlobalVolume * (float)ch->defaultVolume * (float)s->globalVolume
                    * (float)s->mixVolume * 1.1641532182693481e-10f;
            level *= ch->level();
            engine->setVolume(level < 0.0f ? 0.0f : level, false);
        }
        if (v->updateFlags & TRACKER_UPDATE_PAN) {
            int p = v->pan + vs->panDelta;
            if (instruments)
                p += v->panEnvelope.value;
            // Maps 0 to -1 and 63 to 1, and 32 comes out just right of the middle. The pan
            // envelope and panbrello may push the sum outside, hence the clamp.
            float pan = (float)p * 2.0f / 63.0f - 1.0f;
            engine->setPan(pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan);
        }
        if (v->updateFlags & TRACKER_UPDATE_FREQUENCY) {
            int p = v->period + v->periodDelta;
            // In filter mode the envelope's value is a cutoff offset and must stay out of the
            // pitch.
            if (ins && !(ins->pitchEnvelope.flags & IT_ENVELOPE_FILTER))
                p -= vs->pitchEnvelope.value;
            float hz;
            if (s->linearSlides())
                hz = truncf(8363.0f * exp2f((float)(3840 - p) / 768.0f));
            else
                hz = (float)(14317056 / (p > 1 ? p : 1));
            engine->setFrequency(vs->direction < 0 ? -hz : hz);
        }
        if (filterWanted && s->channelUnits) {
            DSPI* unit = s->channelUnits[engine - s->engineChannels];
            // The envelope value arrives multiplied by 32, so -32..32 becomes -256..256 here and x
            // runs from 0 to 512. Without a filter envelope x is 512 and the instrument's cutoff
            // applies in full.
            const int x = ((ins->pitchEnvelope.flags & IT_ENVELOPE_FILTER) ? vs->pitchEnvelope.value / 4 : 256) + 256;
            const float divisor = (s->formatFlags & 0x1000) ? 10240.0f : 12288.0f;
            // The cutoff rises exponentially. With x at 512 and a cutoff of 127 it is about 5.1
            // kHz, or about 10.7 kHz with format flag 0x1000. It is then kept within 120..20000 Hz
            // and at most half the mixing rate.
            float cutoff = 110.0f * exp2f(0.25f + (float)(x * (ins->filterCutoff & 0x7F)) / divisor);
            cutoff = cutoff < 120.0f ? 120.0f : cutoff > 20000.0f ? 20000.0f : cutoff;
            const float rate = (float)s->mSystem->mSampleRate;
            if (cutoff * 2.0f > rate)
                cutoff = rate / 2.0f;
            if (unit) {
                unit->setParameterFloat(0, cutoff);
                unit->setParameterFloat(1, (float)(ins->filterResonance & 0x7F));
            }
        }
        if (v->updateFlags & TRACKER_UPDATE_STOP) {
            if (s->channelUnits) {
                DSPI* unit = s->channelUnits[engine - s->engineChannels];
                if (unit)
                    engine->removeDSP(unit);
            }
            s->stopVoiceChannel(v);
        }
    }
    v->updateFlags = 0;
    s->releaseVoice(v);
}

// One tick of the song, for tick 0 and the later ticks alike. With withAudio false the commands
// still change tempo, order and row, but no voice reaches the engine.
void processTick(TrackerSong* song, bool withAudio)
{
    CodecIT* s = itOf(song);
    const bool first = s->tick == 0;
    // This leaves before any command of a visited row runs, so its jumps and tempo changes do not
    // act again.
    if (first && s->rowAlreadyVisited())
        return;
    static const TrackerNote kEmptyCell = { 0, 0, 0, 0, 0 };
    const TrackerNote* rowCells = nullptr;
    // An order without a stored pattern, or a row outside it, plays as empty cells, so voices
    // already sounding still get their tick.
    if (s->patterns && s->order >= 0 && s->order < 256 && s->orderList[s->order] < s->patternSlots) {
        const TrackerPattern& pattern = s->patterns[s->orderList[s->order]];
        if (pattern.notes && s->row >= 0 && s->row < pattern.rows)
            rowCells = &pattern.notes[s->row * 64];
    }
    if (first) {
        // Worked out on tick 0 and kept for the row, as the later ticks test it before they look
        // at any cell.
        s->mRowHasTempoSlide = false;
        for (int j = 0; rowCells && j < 64; j++)
            if (rowCells[j].effect == 20 && rowCells[j].parameter < 0x20)
                s->mRowHasTempoSlide = true;
    }
    // Without audio only the flow counts: of the later ticks' commands only tempo slides change it.
    if (!withAudio && !first && !s->mRowHasTempoSlide)
        return;
    for (int j = 0; j < 64; j++) {
        TrackerChannel* ch = s->channels[j];
        if (!ch)
            continue;
        ITChannelState* cs = &s->mChannelStates[j];
        const TrackerNote* n = rowCells ? &rowCells[j] : &kEmptyCell;
        // A later tick of a channel without a voice, a volume-column byte or a command changes nothing.
        if (!first && !n->effect && !n->volume && ch->voiceHead.next == &ch->voiceHead)
            continue;
        TrackerVoice* v = s->voiceOf(ch);
        // A note delay (SDx) skips the channel until tick x and triggers there.
        int triggerTick = 0;
        if (n->effect == 19 && (n->parameter & 0xF0) == 0xD0) {
            // SD0 counts as SD1. Until its tick the whole cell waits, the volume byte included,
            // and a delay beyond the row's last tick leaves the note unplayed.
            triggerTick = n->parameter & 15 ? n->parameter & 15 : 1;
            if (s->tick < triggerTick)
                continue;
        }
        const bool trigger = s->tick == triggerTick;
        if (trigger) {
            // When tremolo ends, its last offset is kept as part of the note volume; volumeDelta
            // is cleared just below, so it would be lost otherwise.
            if (cs->previousCommand == 18 && n->effect != 18)
                cs->noteVolume = clampInt(cs->noteVolume + cs->volumeDelta, 0, 64);
            cs->previousCommand = n->effect;
            ch->lastEffect = n->effect;
            cs->volumeDelta = 0;
            s->voiceState(v)->panDelta = 0;
            v->updateFlags = 0;
            bool newNote = false;
            // Notes 120..252 are no note.
            if (n->note >= 1 && n->note <= 120) {
                // Cells store notes one higher so that 0 can mean none; 254 and 255 are cut and
                // off and are handled further down.
                ch->note = (uint8_t)(n->note - 1);
                newNote = true;
            }
            if (n->instrument) {
                ch->instrument = (uint8_t)(n->instrument - 1);
                // An instrument number alone on a silent channel plays the channel's last note
                // again.
                if (v == &s->mIdleVoice)
                    newNote = true;
            }
            if (s->instrumentMode() && ch->instrument >= s->numInstruments)
                newNote = false;
            const int volumeByte = n->volume - 1;
            // There is nothing to slide from on a silent channel, so the note then starts in the
            // normal way.
            const bool isPortamento = (n->effect == 7 || n->effect == 12 || (volumeByte >= 193 && volumeByte <= 202))
                && v != &s->mIdleVoice;
            // The top bit of the stored pan marks a disabled channel. It starts no notes and its
            // voices are not updated, but its commands still run, since speed, tempo and jumps
            // concern the whole song.
            if (newNote && !(s->defaultPan[j] & 0x80))
                startNote(s, j, ch, cs, &v, isPortamento);
            // Must follow startNote, which has just chosen sampleIndex, and come before the volume
            // column, whose volume replaces the default. A note without an instrument number keeps
            // the old volume.
            TrackerSample* sample = cs->sampleIndex < s->numSamples && s->samples ? s->samples[cs->sampleIndex] : nullptr;
            if (sample && n->instrument && v != &s->mIdleVoice)
                cs->noteVolume = sample->defaultVolume;
        }
        // Vibrato and arpeggio add to this value anew on each tick; without the reset their
        // offsets would pile up. All voices of the channel are covered, as the sample vibrato also
        // runs on background ones.
        for (TrackerVoice* each = ch->voiceHead.next; each != &ch->voiceHead; each = each->next)
            each->periodDelta = 0;
        v->updateFlags |= TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_VOLUME;
        if (n->volume)
            volumeColumn(s, ch, cs, v, n, trigger);
        // Note-off exists only with instruments, as release and fade are theirs; a note cut works
        // in both modes.
        if (trigger && s->instrumentMode() && n->note == 255 && v != &s->mIdleVoice)
            noteOff(s, v);
        if (trigger && n->note == 254)
            v->updateFlags |= TRACKER_UPDATE_STOP;
        command(s, ch, cs, v, n);
    }
    if (!withAudio)
        return;
    // The voices are updated in a second pass, after the commands of all channels, so a global
    // volume set in a late channel already counts for the voices of the first on the same tick.
    for (int j = 0; j < 64; j++) {
        TrackerChannel* ch = s->channels[j];
        if (!ch || (s->defaultPan[j] & 0x80))
            continue;
        for (TrackerVoice* v = ch->voiceHead.next; v != &ch->voiceHead;) {
            // Read beforehand because applyVoice ends by releasing the voice, which may take it
            // out of this list.
            TrackerVoice* next = v->next;
            applyVoice(s, j, ch, &s->mChannelStates[j], v);
            v = next;
        }
    }
}

void itUpdateNote(TrackerSong* s, bool withAudio) { processTick(s, withAudio); }
void itUpdateEffects(TrackerSong* s) { processTick(s, s->mTickAudio); }

/// The order walk at a row start: skip markers are passed; past the list's end the song stops and starts
/// again at the restart order; an end marker goes to the restart order.
void itCommitRow(TrackerSong* s)
{
    if (s->nextOrder >= 0) {
        s->order = s->nextOrder;
        int ends = 0;
        // The guard ends the walk in a list that has no playable order, such as one of skip
        // markers only, which would otherwise go round for ever.
        for (int guard = 0; guard < 1024; guard++) {
            if (s->order >= s->numOrders || s->order > 255) {
                s->stop();
                s->order = s->restartOrder;
                continue;
            }
            if (s->orderList[s->order] == 254) {
                s->order++;
                continue;
            }
            // After an end marker the walk goes on at the restart order, past its markers.
            if (s->orderList[s->order] == 255 && ends++ == 0) {
                s->order = s->restartOrder;
                continue;
            }
            break;
        }
        if (s->orderList[s->order] >= s->patternSlots) {
            s->stop();
            return;
        }
    }
    // Covers a row break into a shorter pattern as well as a row past the end of the present one.
    if (s->nextRow >= s->rowsAt(s->order))
        s->nextRow = 0;
    if (s->nextRow >= 0)
        s->row = s->nextRow;
    // -1 means nothing is pending, so a later row change without a new order leaves the order
    // alone. Clearing jumpInRow lets C choose the order again on the next row.
    s->nextRow = s->nextOrder = -1;
    s->jumpInRow = false;
}

// Resets the state that this format adds to the shared engine: channel memories, channel pans
// without their disable bit, and voice states. The direction has to be set after each clearing, as
// forward is 1 and not 0.
void itRestartExtra(TrackerSong* song)
{
    CodecIT* s = itOf(song);
    memset(s->mChannelStates, 0, sizeof(s->mChannelStates));
    for (int j = 0; j < 64; j++)
        if (s->channels[j])
            s->channels[j]->defaultPan = s->defaultPan[j] & 0x7F;
    for (int i = 0; s->mVoiceStates && i < s->numVoices; i++) {
        memset(&s->mVoiceStates[i], 0, sizeof(ITVoiceState));
        s->mVoiceStates[i].direction = 1;
    }
    memset(&s->mIdleState, 0, sizeof(s->mIdleState));
    s->mIdleState.direction = 1;
}

} // namespace


// The cursor is left after the last block read, so a second call goes straight on with the next
// channel's data. If a block is missing or malformed the call fails, but the samples decoded
// before it stay in the destination.
ZEVO_RESULT CodecIT::decompressSample8(ITSampleCursor* cursor, int8_t* destination, unsigned int count, bool delta,
                                       int stride)
{
    return decompress<8>(cursor, destination, count, delta, stride);
}

ZEVO_RESULT CodecIT::decompressSample16(ITSampleCursor* cursor, int16_t* destination, unsigned int count, bool delta,
                                        int stride)
{
    return decompress<16>(cursor, destination, count, delta, stride);
}

namespace {

// The casts go by way of Codec because the engine hands over its C-style state; they hold because
// getDescription registers this function together with the size of CodecIT.
ZEVO_RESULT itOpen(ZEVO_CODEC_STATE* state, unsigned int mode, void* exinfo)
{
    return static_cast<CodecIT*>(static_cast<Codec*>(state))->openInternal(mode, exinfo);
}

ZEVO_RESULT itClose(ZEVO_CODEC_STATE* state)
{
    return static_cast<CodecIT*>(static_cast<Codec*>(state))->closeInternal();
}

ZEVO_RESULT itSetPosition(ZEVO_CODEC_STATE* state, int, unsigned int position, unsigned int timeunit)
{
    return static_cast<CodecIT*>(static_cast<Codec*>(state))->setPositionInternalIT(position, timeunit);
}

// Serves as an upper bound for chunk positions and as the size to ask for when everything up to
// the end of the file is wanted.
const unsigned int kFileChunkGuard = 0x7FFFFFFF;

// Reads a header of six bytes and 25 points of three bytes each, a signed value and a 16-bit tick,
// and translates the stored flag bits to the internal ones. Only the pitch envelope can carry the
// filter flag.
void readEnvelope(const TrackerBytes& f, unsigned int at, ITEnvelope* e, bool pitch)
{
    const uint8_t bits = f.u8(at);
    e->flags = (uint8_t)(((bits & 1) ? IT_ENVELOPE_ON : 0) | ((bits & 2) ? IT_ENVELOPE_LOOP : 0)
                         | ((bits & 4) ? IT_ENVELOPE_SUSTAIN : 0) | ((bits & 8) ? IT_ENVELOPE_CARRY : 0)
                         | (pitch && (bits & 0x80) ? IT_ENVELOPE_FILTER : 0));
    // Counts above the 25 stored points are clamped (the point indices are clamped as they are used).
    e->pointCount = f.u8(at + 1) > 25 ? 25 : f.u8(at + 1);
    e->loopBegin = f.u8(at + 2);
    e->loopEnd = f.u8(at + 3);
    e->sustainBegin = f.u8(at + 4);
    e->sustainEnd = f.u8(at + 5);
    for (unsigned int k = 0; k < 25; k++) {
        e->value[k] = (int8_t)f.u8(at + 6 + 3 * k);
        e->tick[k] = (uint16_t)f.le16(at + 7 + 3 * k);
    }
    // A single point makes no segment, so such an envelope is switched off altogether.
    if (e->pointCount < 2)
        e->flags = 0;
}

// Fetches a plugin's stored float number `index`, which lies after 128 bytes of information and a
// 4-byte size. The caller must have checked that the chunk reaches that far. The copy avoids an
// unaligned read.
float paramAt(const uint8_t* chunk, unsigned int index)
{
    float value;
    memcpy(&value, chunk + 132 + 4 * index, 4);
    return value;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecIT::getDescription()
{
    // Built once, on the first call, and shared afterwards; the close and position handlers
    // replace those of the common description.
    static ZEVO_CODEC_DESCRIPTION description = [] {
        ZEVO_CODEC_DESCRIPTION d
            = TrackerSong::makeDescription("Zevo IT Codec", ZEVO_SOUND_TYPE_IT, (int)sizeof(CodecIT), itOpen);
        d.close = itClose;
        d.setposition = itSetPosition;
        return d;
    }();
    return &description;
}

ZEVO_RESULT CodecIT::setPositionInternalIT(unsigned int position, unsigned int timeunit)
{
    ZEVO_CHECK_RESULT(setPositionInternal(position, timeunit));
    if (timeunit == ZEVO_TIMEUNIT_SONGORDER) {
        // After a jump to another order the plugin units are reset, so that sound from the old
        // place does not ring on in the new one.
        for (int i = 0; i < 50; i++)
            if (pluginSlots[i] && pluginSlots[i]->unit)
                ZEVO_CHECK_RESULT(pluginSlots[i]->unit->reset());
    }
    return ZEVO_OK;
}

// Undoes openInternal. Null tests let it work on a song that was opened only in part, and pointers
// are cleared as their objects go.
ZEVO_RESULT CodecIT::closeInternal()
{
    // Filters leave their engine channels before those are torn down.
    if (channelUnits) {
        for (int i = 0; i < numEngineChannels; i++) {
            if (!channelUnits[i])
                continue;
            if (engineChannels)
                engineChannels[i].removeDSP(channelUnits[i]);
            // The unit loses its remaining connections before it is released, so nothing in the
            // network still points at it.
            channelUnits[i]->disconnectAll(true, true);
            channelUnits[i]->release();
            channelUnits[i] = nullptr;
        }
    }
    ZEVO_CHECK_RESULT(release());
    if (finalMixdownUnit) {
        finalMixdownUnit->disconnectAll(true, true);
        finalMixdownUnit->release();
        finalMixdownUnit = nullptr;
    }
    for (int i = 0; i < 50; i++) {
        ITPluginSlot* slot = pluginSlots[i];
        if (!slot)
            continue;
        if (slot->unit) {
            slot->unit->disconnectAll(true, true);
            ZEVO_CHECK_RESULT(slot->unit->release());
        }
        if (slot->group) {
            // The group was built by placement new in memory from ZEVO_Memory_Calloc, so its
            // destructor is called by hand and the memory is returned separately.
            slot->group->~ChannelGroupI();
            ZEVO_Memory_Free(slot->group);
        }
        ZEVO_Memory_Free(slot);
        pluginSlots[i] = nullptr;
    }
    mOutputUnit = nullptr;
    return ZEVO_OK;
}

namespace {

// Frees the tables that only this format has. Both pointers are cleared, so a second call does
// nothing.
void itReleaseExtra(TrackerSong* song)
{
    CodecIT* s = itOf(song);
    if (s->mInstruments)
        ZEVO_Memory_Free(s->mInstruments);
    s->mInstruments = nullptr;
    if (s->mVoiceStates)
        ZEVO_Memory_Free(s->mVoiceStates);
    s->mVoiceStates = nullptr;
}

} // namespace

// Reads the file in the order that later steps need: header and offset tables, plugins,
// instruments, sample headers, patterns, and sample data last. After that it creates the voices,
// wires the mixing network, measures the length if asked, and rewinds the song.
ZEVO_RESULT CodecIT::openInternal(unsigned int mode, void* exinfoPointer)
{
    const ZEVO_CREATESOUNDEXINFO* exinfo = (const ZEVO_CREATESOUNDEXINFO*)exinfoPointer;
    TrackerFile file;
    ZEVO_CHECK_RESULT(beginOpen(ZEVO_SOUND_TYPE_IT, "CodecIT::openInternal", "attempting to open as IT..\n", &file, 4,
                                [](const TrackerBytes& head) { return head.size >= 4 && memcmp(head.data, "IMPM", 4) == 0; }));
    const TrackerBytes& f = file;
    const unsigned int size = file.size;
    if (size < 4 || memcmp(file.data, "IMPM", 4) != 0) {
        const uint8_t signature[4] = { f.u8(0), f.u8(1), f.u8(2), f.u8(3) };
        return signatureFailed("CodecIT::openInternal", "'IMPM' etc ID check failed [%c%c%c%c]\n", signature, true);
    }
    // The callbacks are set before finishOpen, which already works with the engine's voices.
    mUpdateNote = itUpdateNote;
    mUpdateEffects = itUpdateEffects;
    mCommitRow = itCommitRow;
    mReleaseExtra = itReleaseExtra;
    mRestartExtra = itRestartExtra;
    mEffectsWithoutAudio = true;
    restartOrder = 0;
    speedMultiplier = 1.0f;
    initialSpeed = 6;
    initialBPM = 125;
    initialGlobalVolume = 64;
    mixVolume = 128;
    panSeparation = 1.0f;
    mEmptySample.baseFrequency = 8363;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecIT::openInternal", "read song information..\n");
    f.copyText(mTitle, 4, 26);
    // Counts are read as signed so that one above 32767 turns negative and is refused below.
    const int orderCount = (int16_t)f.le16(32);
    const int instrumentCount = (int16_t)f.le16(34);
    const int sampleCount = (int16_t)f.le16(36);
    const int patternCount = (int)f.le16(38);
    const unsigned int compatible = f.le16(42);
    formatFlags = (uint16_t)f.le16(44);
    // Counts beyond the song's tables, and an empty order list, are refused.
    if (orderCount < 1 || orderCount > 256 || instrumentCount < 0 || instrumentCount > 256 || sampleCount < 0
        || sampleCount > 256 || patternCount > 256)
        return ZEVO_ERR_FORMAT;
    initialGlobalVolume = f.u8(48);
    mixVolume = f.u8(49);
    const int headerSpeed = (int8_t)f.u8(50);
    // A negative speed never wraps the tick: it takes the default.
    initialSpeed = headerSpeed < 0 ? 6 : headerSpeed;
    initialBPM = f.u8(51);
    const unsigned int messageLength = f.le16(54);
    const unsigned int messageOffset = f.le32(56);
    for (int c = 0; c < 64; c++) {
        defaultPan[c] = f.u8(64 + (unsigned int)c);
        defaultChannelVolume[c] = f.u8(128 + (unsigned int)c) > 64 ? 64 : f.u8(128 + (unsigned int)c);
    }
    // Orders beyond the stored ones read as end markers, so code that looks one entry ahead finds
    // an end there.
    memset(orderList, 255, sizeof(orderList));
    for (int i = 0; i < orderCount; i++)
        orderList[i] = f.u8(192 + (unsigned int)i);
    numOrders = orderCount;
    // Trailing end markers are dropped but one order is kept: 0, 1, 255, 255 leaves two orders.
    while (numOrders > 1 && orderList[numOrders - 1] == 255)
        numOrders--;
    // The three offset tables follow the order list directly: with 10 orders and 2 instruments
    // they start at 202, and the sample offsets at 210.
    unsigned int at = 192 + (unsigned int)orderCount;
    unsigned int instrumentOffsets[256] = {}, sampleOffsets[256] = {}, patternOffsets[256] = {};
    for (int i = 0; i < instrumentCount; i++, at += 4)
        instrumentOffsets[i] = f.le32(at);
    for (int i = 0; i < sampleCount; i++, at += 4)
        sampleOffsets[i] = f.le32(at);
    for (int i = 0; i < patternCount; i++, at += 4)
        patternOffsets[i] = f.le32(at);
    // Skips a block with a 16-bit entry count and eight bytes for each entry.
    at += 2 + 8 * f.le16(at);
    // Optional blocks lie before the message, the first instrument, sample and pattern.
    unsigned int limit = size;
    // The first data block of any kind bounds the search for optional chunks, so that sample or
    // pattern bytes are not taken for chunk names.
    if (messageOffset && messageOffset < limit)
        limit = messageOffset;
    if (instrumentCount && instrumentOffsets[0] && instrumentOffsets[0] < limit)
        limit = instrumentOffsets[0];
    if (sampleCount && sampleOffsets[0] < limit)
        limit = sampleOffsets[0];
    if (patternCount && patternOffsets[0] < limit)
        limit = patternOffsets[0];
    if ((formatFlags & 0x0080) && at < limit)
        at += 4896;
    for (const char* id : { "PNAM", "CNAM" }) {
        if (at + 8 <= limit && memcmp(file.data + at, id, 4) == 0)
            at += 8 + f.le32(at + 4);
    }
    while (at + 8 <= limit && at < kFileChunkGuard) {
        const uint8_t* chunk = file.data + at;
        const unsigned int chunkSize = f.le32(at + 4);
        const unsigned int body = at + 8;
        // The part of the chunk that the file really holds, which may be less than the size it
        // states.
        const unsigned int held = f.available(body, chunkSize);
        if (memcmp(chunk, "CHFX", 4) == 0) {
            for (unsigned int k = 0; k < 64 && 4 * k + 4 <= held; k++)
                channelPlugin[k] = (int)f.le32(body + 4 * k);
        } else if (memcmp(chunk, "EQFX", 4) == 0) {
        } else if (chunk[0] == 'F' && chunk[1] == 'X' && chunk[2] >= '0' && chunk[3] >= '0') {
            // The two digits are the slot number: FX05 is slot 5. Other characters after '0' give
            // numbers too, and the test below refuses those from 50 up.
            const int slotNumber = 10 * (chunk[2] - '0') + (chunk[3] - '0');
            if (slotNumber < 50 && chunkSize >= 132 && held == chunkSize) {
                const uint8_t* bytes = file.data + body;
                ITPluginSlot* slot = pluginSlots[slotNumber];
                if (!slot) {
                    slot = (ITPluginSlot*)ZEVO_Memory_Calloc(sizeof(ITPluginSlot));
                    if (!slot)
                        return ZEVO_ERR_MEMORY;
                    // The slot is stored before its group is allocated, so closeInternal can find
                    // and free it if the allocation fails.
                    pluginSlots[slotNumber] = slot;
                    void* room = ZEVO_Memory_Calloc(sizeof(ChannelGroupI));
                    if (!room)
                        return ZEVO_ERR_MEMORY;
                    slot->group = new (room) ChannelGroupI();
                    slot->group->mSystem = mSystem;
                    // The group serves only as an entry into the plugin: it has no fader, and its
                    // head and tail both become the plugin's unit below.
                    slot->group->mDSPFader = nullptr;
                }
                memcpy(slot->info.bytes, bytes, 128);
                const unsigned int dataSize = f.le32(body + 128);
                const char* library = (const char*)bytes + 64;
                int type = 0;
                // The sizes checked here are what permit the parameter reads below: 24 bytes are
                // floats 0 to 5 and 32 bytes are floats 0 to 7. A plugin that is not recognised
                // gets no unit, and its voices go to the default output.
                if (memcmp(library, "Echo", 4) == 0 && dataSize == 24 && chunkSize >= 156)
                    type = ZEVO_DSP_TYPE_ITECHO;
                else if (memcmp(library, "Flanger", 7) == 0 && dataSize == 32 && chunkSize >= 164)
                    type = ZEVO_DSP_TYPE_FLANGE;
                else if (memcmp(library, "Chorus", 6) == 0 && dataSize == 32 && chunkSize >= 164)
                    type = ZEVO_DSP_TYPE_CHORUS;
                if (type && !slot->unit) {
                    slot->group->mVolume = 1.0f;
                    DSPI* unit = nullptr;
                    ZEVO_CHECK_RESULT(mSystem->createDSPByType(type, &unit));
                    unit->setFlags(DSP_FLAG_MIXER_OWNED);
                    slot->unit = unit;
                    slot->group->mDSPHead = slot->group->mDSPTail = unit;
                    if (type == ZEVO_DSP_TYPE_ITECHO) {
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(0, paramAt(bytes, 1) * 100.0f));
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(1, paramAt(bytes, 2) * 100.0f));
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(2, paramAt(bytes, 3) * 2000.0f));
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(3, paramAt(bytes, 4) * 2000.0f));
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(4, paramAt(bytes, 5)));
                    } else if (type == ZEVO_DSP_TYPE_FLANGE) {
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(0, paramAt(bytes, 1) * 100.0f));
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(1, paramAt(bytes, 7) * paramAt(bytes, 4) * 0.5f));
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(2, paramAt(bytes, 3) * 10.0f));
                    } else {
                        // Half of the stored range already gives the full 100; anything above is
                        // cut off.
                        const float wet = paramAt(bytes, 1) * 200.0f;
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(0, wet < 100.0f ? wet : 100.0f));
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(2, paramAt(bytes, 2) * 100.0f));
                        ZEVO_CHECK_RESULT(unit->setParameterFloat(1, paramAt(bytes, 3) * 10.0f));
                    }
                }
            }
        } else {
            break;
        }
        // Stops before the addition below could wrap around and send the walk backwards.
        if (chunkSize > size)
            break;
        at = body + chunkSize;
    }

    if (messageLength && messageOffset < size) {
        const unsigned int length = f.available(messageOffset, messageLength);
        // The extra zeroed byte ends the text, since the stored message need not end with one.
        // Carriage returns become line feeds.
        char* text = (char*)ZEVO_Memory_Calloc(length + 1);
        if (!text)
            return ZEVO_ERR_MEMORY;
        for (unsigned int i = 0; i < length; i++)
            text[i] = file.data[messageOffset + i] == 13 ? 10 : (char)file.data[messageOffset + i];
        metaData(9, "Song message", text, length, ZEVO_TAGDATATYPE_STRING, false);
        ZEVO_Memory_Free(text);
    }
    numChannels = 64;
    ZEVO_CHECK_RESULT(createTrackerChannels());
    int channelCount = 64;
    metaData(9, "Number of channels", &channelCount, 4, ZEVO_TAGDATATYPE_INT, false);

    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecIT::openInternal", "read instrument information..\n");
    numInstruments = instrumentCount;
    // At least one entry is allocated, so a null pointer means that memory ran out and not that
    // the song has no instruments.
    mInstruments = (ITInstrument*)ZEVO_Memory_Calloc(sizeof(ITInstrument) * (size_t)(instrumentCount ? instrumentCount : 1));
    if (!mInstruments)
        return ZEVO_ERR_MEMORY;
    for (int i = 0; i < instrumentCount; i++) {
        const unsigned int b = instrumentOffsets[i];
        ITInstrument* ins = &mInstruments[i];
        if (f.available(b, 4) < 4 || memcmp(file.data + b, "IMPI", 4) != 0)
            return ZEVO_ERR_FORMAT;
        // The masks and the remainder keep these selectors within the values that the note code
        // handles, whatever the file holds.
        ins->newNoteAction = f.u8(b + 17) & 3;
        ins->duplicateCheckType = f.u8(b + 18) & 3;
        ins->duplicateCheckAction = f.u8(b + 19) % 3;
        ins->fadeOut = (uint16_t)f.le16(b + 20);
        ins->pitchPanSeparation = (int8_t)f.u8(b + 22);
        ins->pitchPanCentre = f.u8(b + 23);
        ins->globalVolume = f.u8(b + 24);
        ins->defaultPan = f.u8(b + 25);
        ins->randomVolume = f.u8(b + 26);
        ins->randomPan = f.u8(b + 27);
        ins->numSamples = (int8_t)f.u8(b + 30);
        f.copyText(ins->name, b + 32, 26);
        ins->filterCutoff = f.u8(b + 58);
        ins->filterResonance = f.u8(b + 59);
        ins->midiChannel = f.u8(b + 60);
        for (unsigned int k = 0; k < 120; k++) {
            // Each key has a pair: the note to play and the sample number counted from 1.
            ins->noteMap[k][0] = f.u8(b + 64 + 2 * k);
            ins->noteMap[k][1] = f.u8(b + 65 + 2 * k);
        }
        readEnvelope(f, b + 304, &ins->volumeEnvelope, false);
        readEnvelope(f, b + 386, &ins->panEnvelope, false);
        readEnvelope(f, b + 468, &ins->pitchEnvelope, true);
        // The same bit is required in applyVoice, so filter units exist whenever an instrument can
        // ask for one.
        if (ins->filterCutoff & 0x80)
            mFilterUsed = true;
    }

    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecIT::openInternal", "read sample information..\n");
    numSamples = sampleCount;
    samples = (TrackerSample**)ZEVO_Memory_Calloc(sizeof(TrackerSample*) * (size_t)(sampleCount ? sampleCount : 1));
    if (!samples)
        return ZEVO_ERR_MEMORY;
    // One more than the 256 samples allowed: the extra entry holds the end of the file when the
    // sample data are read.
    unsigned int dataOffsets[257];
    for (int i = 0; i < sampleCount; i++) {
        const unsigned int b = sampleOffsets[i];
        TrackerSample* smp = &mSampleRecords[i];
        ITSampleInfo* info = &mSampleInfo[i];
        samples[i] = smp;
        if (f.available(b, 4) < 4 || memcmp(file.data + b, "IMPS", 4) != 0)
            return ZEVO_ERR_FORMAT;
        info->globalVolume = f.u8(b + 17) > 64 ? 64 : f.u8(b + 17);
        info->flags = f.u8(b + 18);
        smp->defaultVolume = f.u8(b + 19) > 64 ? 64 : f.u8(b + 19);
        char name[28] = {};
        f.copyText(name, b + 20, 26);
        char tag[32];
        snprintf(tag, sizeof(tag), "Sample name %d", i);
        metaData(9, tag, name, 28, ZEVO_TAGDATATYPE_STRING, false);
        const uint8_t convert = f.u8(b + 46);
        smp->defaultPan = f.u8(b + 47);
        unsigned int length = f.le32(b + 48);
        unsigned int loopBegin = f.le32(b + 52);
        const unsigned int loopEnd = f.le32(b + 56);
        smp->baseFrequency = f.le32(b + 60) ? f.le32(b + 60) : 8363;
        info->sustainLoopBegin = f.le32(b + 64);
        info->sustainLoopEnd = f.le32(b + 68);
        dataOffsets[i] = f.le32(b + 72);
        info->vibratoSpeed = f.u8(b + 76);
        info->vibratoDepth = f.u8(b + 77);
        info->vibratoRate = f.u8(b + 78);
        info->vibratoWaveform = f.u8(b + 79);
        const bool sixteen = (info->flags & 0x02) != 0;
        const int channelsInSample = (info->flags & 0x04) ? 2 : 1;
        const unsigned int frameBytes = (sixteen ? 2u : 1u) * (unsigned int)channelsInSample;
        // Uncompressed data longer than the file holds is cut to what is there.
        if (!(info->flags & 0x08)) {
            const unsigned int held = f.available(dataOffsets[i], kFileChunkGuard) / frameBytes;
            if (length > held)
                length = held;
        } else {
            // A compressed sample codes at least one bit per sample.
            const unsigned long long most = 8ull * f.available(dataOffsets[i], kFileChunkGuard);
            if (length > most)
                length = (unsigned int)most;
        }
        info->length = length;
        // A loop must be switched on, not empty, and begin inside the data. Its end is cut to the
        // sample: a loop of 200..1200 in 1000 frames keeps a length of 800. Without a loop the
        // whole sample becomes the region, so loopStart + loopLength is the playable end in both
        // cases, as command O expects.
        bool loops = (info->flags & 0x10) && loopEnd > loopBegin && loopBegin < length;
        unsigned int loopLength = loops ? (loopEnd < length ? loopEnd : length) - loopBegin : 0;
        if (!loops || loopLength == 0) {
            loops = false;
            loopBegin = 0;
            loopLength = length;
        }
        smp->loopStart = loopBegin;
        smp->loopLength = loopLength;
        smp->bitWidth = sixteen ? 2 : 1;
        smp->byteLength = length * frameBytes;
        // An empty sample gets no sound object; applyVoice sees that and does not start it.
        if (!length)
            continue;
        const unsigned int loopMode = !loops ? ZEVO_LOOP_DISABLED
            : (info->flags & 0x40)           ? ZEVO_LOOP_PINGPONG
                                             : ZEVO_LOOP_FORWARD;
        ZEVO_CREATESOUNDEXINFO sampleInfo;
        memset(&sampleInfo, 0, sizeof(sampleInfo));
        sampleInfo.cbsize = (int)sizeof(sampleInfo);
        sampleInfo.length = length * frameBytes;
        sampleInfo.numchannels = channelsInSample;
        sampleInfo.defaultfrequency = (int)smp->baseFrequency;
        sampleInfo.format = sixteen ? ZEVO_SOUND_FORMAT_PCM16 : ZEVO_SOUND_FORMAT_PCM8;
        SoundI* sound = nullptr;
        ZEVO_CHECK_RESULT(mSystem->createSound(nullptr, ZEVO_OPENUSER | ZEVO_MODE_2D | loopMode, &sampleInfo, &sound));
        smp->sound = sound;
        // The end point is inclusive, hence one less than the sum.
        if (loops)
            ZEVO_CHECK_RESULT(sound->setLoopPoints(loopBegin, ZEVO_TIMEUNIT_PCM, loopBegin + loopLength - 1,
                                                   ZEVO_TIMEUNIT_PCM));
        (void)convert;
    }

    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecIT::openInternal", "read pattern information..\n");
    numPatterns = 0;
    for (int i = 0; i < numOrders; i++)
        if (orderList[i] < 254 && orderList[i] + 1 > numPatterns)
            numPatterns = orderList[i] + 1;
    // Covers the patterns stored as well as those the orders name, so each order below 254 has a
    // pattern to play. Those without data become 64 empty rows.
    patternSlots = numPatterns > patternCount ? numPatterns : patternCount;
    for (int p = 0; p < patternSlots; p++) {
        const unsigned int b = p < patternCount ? patternOffsets[p] : 0;
        if (!b || f.available(b, 8) < 8) {
            ZEVO_CHECK_RESULT(allocPattern(p, 64));
            continue;
        }
        const unsigned int packed = f.le16(b);
        unsigned int rows = f.le16(b + 2);
        // The row count is kept within 1..256, which also matches the 256 entries for each order
        // that the length scan allocates.
        if (rows < 1 || rows > 256)
            rows = rows < 1 ? 1 : 256;
        ZEVO_CHECK_RESULT(allocPattern(p, (int)rows));
        // Rows are never unpacked past the stored bytes; missing rows are empty.
        unsigned int pos = b + 8;
        const unsigned int end = pos + f.available(pos, packed);
        // Each channel remembers its last mask and values within a pattern. The low four mask bits
        // read new values and the high four repeat remembered ones, which is how the packing saves
        // space.
        uint8_t lastMask[64] = {}, lastNote[64] = {}, lastInstrument[64] = {}, lastVolume[64] = {};
        uint8_t lastCommand[64] = {}, lastParameter[64] = {};
        TrackerNote* notes = patterns[p].notes;
        for (unsigned int r = 0; r < rows && pos < end; r++) {
            while (pos < end) {
                const uint8_t c = file.data[pos++];
                if (c == 0)
                    break;
                // A zero byte ends the row; any other names a channel in its low bits. Bytes 81 03
                // 3C 01 mean channel 0 with a new mask of 3, so a note and an instrument follow:
                // note 60, stored as 61, and instrument 1. A byte 01 in a later row reuses that
                // mask.
                const int ch = (c - 1) & 63;
                uint8_t mask = lastMask[ch];
                if (c & 0x80) {
                    mask = pos < end ? file.data[pos++] : 0;
                    lastMask[ch] = mask;
                }
                TrackerNote& n = notes[r * 64 + (unsigned int)ch];
                if (mask & 1) {
                    const uint8_t raw = pos < end ? file.data[pos++] : 0;
                    // Shifted by one so that 0 stays free for an empty cell, while 254 and 255
                    // keep their values as cut and off.
                    n.note = raw < 254 ? (uint8_t)(raw + 1) : raw;
                    lastNote[ch] = n.note;
                }
                if (mask & 2) {
                    n.instrument = pos < end ? file.data[pos++] : 0;
                    lastInstrument[ch] = n.instrument;
                }
                if (mask & 4) {
                    const uint8_t raw = pos < end ? file.data[pos++] : 0;
                    // Shifted likewise; a raw 255 wraps to 0 and so counts as no volume.
                    n.volume = (uint8_t)(raw + 1);
                    lastVolume[ch] = n.volume;
                }
                if (mask & 8) {
                    n.effect = pos < end ? file.data[pos++] : 0;
                    n.parameter = pos < end ? file.data[pos++] : 0;
                    lastCommand[ch] = n.effect;
                    lastParameter[ch] = n.parameter;
                }
                if (mask & 0x10)
                    n.note = lastNote[ch];
                if (mask & 0x20)
                    n.instrument = lastInstrument[ch];
                if (mask & 0x40)
                    n.volume = lastVolume[ch];
                if (mask & 0x80) {
                    n.effect = lastCommand[ch];
                    n.parameter = lastParameter[ch];
                }
            }
        }
    }

    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecIT::openInternal", "load sample data..\n");
    // The sentinel lets the search for the next sample's data treat the end of the file like one
    // more offset.
    dataOffsets[sampleCount] = size;
    for (int i = 0; i < sampleCount; i++) {
        TrackerSample* smp = &mSampleRecords[i];
        const ITSampleInfo* info = &mSampleInfo[i];
        if (!smp->sound)
            continue;
        const bool sixteen = smp->bitWidth == 2;
        const int channelsInSample = (info->flags & 0x04) ? 2 : 1;
        const unsigned int frames = info->length;
        const unsigned int bytes = smp->byteLength;
        const unsigned int from = dataOffsets[i];
        void* p1 = nullptr;
        void* p2 = nullptr;
        unsigned int l1 = 0, l2 = 0;
        ZEVO_CHECK_RESULT(smp->sound->lock(0, bytes, &p1, &p2, &l1, &l2));
        // The loaders below write one continuous block, so a lock that returns less than the whole
        // sample is undone and the sample passed over.
        if (!p1 || l1 < bytes) {
            smp->sound->unlock(p1, p2, l1, l2);
            continue;
        }
        const uint8_t convert = f.u8(sampleOffsets[i] + 46);
        if (info->flags & 0x08) {
            // The span ends at the next sample's data, or at the file's end.
            unsigned int spanEnd = size;
            // Finds the nearest offset after this one, as samples need not be stored in order:
            // from 5000, with others at 3000 and 9000, the span ends at 9000.
            for (int k = 0; k <= sampleCount; k++)
                if (k != i && dataOffsets[k] > from && dataOffsets[k] < spanEnd)
                    spanEnd = dataOffsets[k];
            ITSampleCursor cursor;
            // Doubly differenced data are accepted only if the file's compatibility field is at
            // least 0x0215 and the sample has bit 0x04 set.
            const bool delta = compatible >= 0x0215 && (convert & 0x04);
            for (int c = 0; c < channelsInSample; c++) {
                // The cursor is set for the first channel only; the second channel's blocks follow
                // those of the first, so it must go on from where that one stopped.
                if (c == 0) {
                    cursor.at = from < size ? file.data + from : file.data + size;
                    cursor.end = file.data + spanEnd;
                }
                // The results are not tested, so a sample with damaged data keeps what was decoded
                // and the song still opens. Offset c and the stride interleave the two channels.
                if (sixteen)
                    decompressSample16(&cursor, (int16_t*)p1 + c, frames, delta, channelsInSample);
                else
                    decompressSample8(&cursor, (int8_t*)p1 + c, frames, delta, channelsInSample);
            }
        } else {
            // Stereo data are stored as the whole left channel, then the whole right one.
            const unsigned int width = sixteen ? 2 : 1;
            for (unsigned int k = 0; k < frames; k++) {
                for (int c = 0; c < channelsInSample; c++) {
                    // In a 16-bit stereo sample of 100 frames, frame 1 of the right channel is
                    // read at from + 202 and written at byte 6.
                    const unsigned int src = from + ((unsigned int)c * frames + k) * width;
                    const unsigned int dst = (k * (unsigned int)channelsInSample + (unsigned int)c) * width;
                    uint8_t* out = (uint8_t*)p1 + dst;
                    if (sixteen) {
                        unsigned int value = f.le16(src);
                        // Data without the signed flag are unsigned: converted to signed.
                        if (!(convert & 1))
                            value ^= 0x8000;
                        out[0] = (uint8_t)value;
                        out[1] = (uint8_t)(value >> 8);
                    } else {
                        // Flipping the top bit moves unsigned data to signed: the middle value
                        // 0x80 becomes 0.
                        out[0] = (convert & 1) ? f.u8(src) : (uint8_t)(f.u8(src) ^ 0x80);
                    }
                }
            }
        }
        ZEVO_CHECK_RESULT(smp->sound->unlock(p1, p2, l1, l2));
    }

    const int voices = exinfo && exinfo->maxpolyphony > 0 ? exinfo->maxpolyphony : 64;
    mVoiceCount = voices;
    // One state per voice, made before finishOpen creates the voices, as the restart code clears
    // them together.
    mVoiceStates = (ITVoiceState*)ZEVO_Memory_Calloc(sizeof(ITVoiceState) * (size_t)voices);
    if (!mVoiceStates)
        return ZEVO_ERR_MEMORY;

    // The final mixdown unit is what rendering pulls; the Target Unit (made by finishOpen) is its input.
    ZEVO_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    strncpy(description.name, "Zevo IT final mixdown unit", sizeof(description.name) - 1);
    description.numinputbuffers = 1;
    description.numoutputbuffers = 1;
    ZEVO_CHECK_RESULT(mSystem->createDSP(&description, &finalMixdownUnit));
    finalMixdownUnit->setFlags(DSP_FLAG_MIXER_OWNED);
    ZEVO_CHECK_RESULT(finalMixdownUnit->setChannelFormat(0, 2, 0));
    // The active state of a unit belongs to the connection network, so it is changed under that
    // lock. The result is checked only after the lock has been left, so that an error cannot leave
    // it held.
    mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    ZEVO_RESULT result = finalMixdownUnit->setActiveInternal(true, true);
    mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    ZEVO_CHECK_RESULT(result);
    mOutputUnit = finalMixdownUnit;

    // finishOpen creates the Target Unit, the voices and runs the length scan; the network must be wired
    // before the scan renders nothing, so the wiring follows it and the song restarts after.
    const unsigned int scanModes = ZEVO_ACCURATETIME | ZEVO_CREATESAMPLE;
    // The stream and length modes are withheld here, and the length is measured further down, once
    // the network is complete.
    ZEVO_CHECK_RESULT(finishOpen(mode & ~ZEVO_CREATESTREAM & ~scanModes, exinfo, "Zevo IT Target Unit"));
    ZEVO_CHECK_RESULT(finalMixdownUnit->addInput(targetUnit, nullptr, 0, true, nullptr));

    for (int j = 0; j < 50; j++) {
        ITPluginSlot* slot = pluginSlots[j];
        if (!slot || !slot->unit)
            continue;
        DSPI* unit = slot->unit;
        if (slot->info.routingFlags() & 1) {
            // This plugin goes between the Target Unit and the final unit. The direct link has to
            // be cut, or the mix would be heard both with and without the effect.
            ZEVO_CHECK_RESULT(finalMixdownUnit->disconnectFrom(targetUnit, nullptr));
            ZEVO_CHECK_RESULT(finalMixdownUnit->addInput(unit, nullptr, 0, true, nullptr));
            ZEVO_CHECK_RESULT(unit->addInput(targetUnit, nullptr, 0, true, nullptr));
        } else {
            const int r = (int)(slot->info.outputRouting() & 0x7F);
            // Output routed to a missing slot, or one without a unit, feeds the Target Unit.
            DSPI* receiver = targetUnit;
            // Plugins may feed each other, but a slot that names itself is refused, as its unit
            // would become its own input.
            if (r != 0 && r != j && r < 50 && pluginSlots[r] && pluginSlots[r]->unit)
                receiver = pluginSlots[r]->unit;
            ZEVO_CHECK_RESULT(receiver->addInput(unit, nullptr, 0, true, nullptr));
        }
        if (slot->info.routingFlags() & 2)
            ZEVO_CHECK_RESULT(unit->setBypass(true));
        mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
        result = unit->setActiveInternal(true, true);
        mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
        ZEVO_CHECK_RESULT(result);
    }

    if (mFilterUsed) {
        // One filter per engine channel, held ready and inserted by applyVoice when a voice needs
        // it.
        channelUnits = (DSPI**)ZEVO_Memory_Calloc(sizeof(DSPI*) * (size_t)numEngineChannels);
        if (!channelUnits)
            return ZEVO_ERR_MEMORY;
        for (int i = 0; i < numEngineChannels; i++) {
            ZEVO_CHECK_RESULT(mSystem->createDSPByType(ZEVO_DSP_TYPE_ITLOWPASS, &channelUnits[i]));
            channelUnits[i]->setFlags(DSP_FLAG_MIXER_OWNED);
        }
    }

    if (mode & scanModes) {
        // Room for 256 rows in each order, the most a pattern can have. It must exist before the
        // scan, which would otherwise have nowhere to note the rows it has passed.
        rowsVisited = (uint8_t*)ZEVO_Memory_Calloc((size_t)numOrders * 256);
        if (!rowsVisited)
            return ZEVO_ERR_MEMORY;
        ZEVO_CHECK_RESULT(calculateLength());
        ZEVO_CHECK_RESULT(checkRenderedLength(mode));
    }
    // The scan has moved the position, tempo and volumes, so the song goes back to its start
    // before playback.
    restart(true);
    // Patterns are unpacked and sample data copied by now, so a stream no longer needs its file
    // open.
    if ((mode & ZEVO_CREATESTREAM) && mFile) {
        mFile->close();
        ZEVO_DELETE(mFile);
        mFile = nullptr;
    }
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecIT::openInternal", "done.\n");
    return ZEVO_OK;
}


} // namespace Zevo
