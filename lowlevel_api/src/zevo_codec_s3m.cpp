/*
 * Loads a tracker module marked "SCRM" into the song tables of the shared tracker engine and
 * supplies the two callbacks that play its effects. openInternal reads the header, order list,
 * instruments and packed patterns, turning each cell into a TrackerNote whose note, instrument and
 * volume are stored one higher, so that 0 means empty. s3mUpdateNote handles the cells of a new
 * row, and s3mUpdateEffects carries running effects on through the later ticks. Both keep effect
 * memory in the TrackerChannel, collect changes as update flags on the TrackerVoice, and hand the
 * voice over through applyS3M.
 */
#include "zevo_codec_s3m.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_music_read.h"
#include "zevo_systemi.h"

#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

const int kMaxOrders = 256;
const int kMaxInstruments = 99;
// Bounds instruments and patterns together: with 99 instruments, 261 patterns still fit.
const int kMaxParapointers = 360;

ZEVO_RESULT s3mOpen(ZEVO_CODEC_STATE* state, unsigned int mode, void* exinfo)
{
    return static_cast<CodecS3M*>(static_cast<Codec*>(state))->openInternal(mode, exinfo);
}

// An instrument number beyond the song's list yields the empty sample, so callers need no null
// check.
TrackerSample* sampleOf(TrackerSong* s, TrackerChannel* ch)
{
    return ch->instrument < s->numSamples ? s->samples[ch->instrument] : &s->mEmptySample;
}

/// The period of a 1-based note for a sample: the table's own value for a base frequency of 0.
int scaledPeriod(int note, const TrackerSample* smp)
{
    if (!smp->baseFrequency)
        return trackerPeriod(note);
    // A higher base frequency gives a shorter period and so a higher pitch: at 16726, twice 8363,
    // the period is half the table's. The product is formed in 64 bits.
    return (int)((long long)trackerPeriod(note) * 8363 / smp->baseFrequency);
}

// Volume and global volume each reach 64, and 64 * 64 / 4096 * 0.5 gives a full gain of 0.5.
// volumeDelta is a passing offset, so tremor can silence a voice without losing its volume.
float s3mGain(const TrackerSong* s, const TrackerVoice* v)
{
    return (float)(v->volume + v->volumeDelta) * (float)s->globalVolume / 4096.0f * 0.5f;
}

int clampVolume(int volume) { return volume < 0 ? 0 : volume > 64 ? 64 : volume; }

/// The later-tick D slide with the channel's memory.
void volumeSlide(TrackerChannel* ch, TrackerVoice* v)
{
    const int m = ch->volumeSlide;
    // 0x30 raises the volume by 3 and 0x03 lowers it by 3. Values such as 0x3F or 0xF3 match
    // neither test, because s3mUpdateNote has already applied them once on the row.
    if ((m & 0x0F) == 0)
        v->volume += m >> 4;
    else if (m < 16)
        v->volume -= m & 0x0F;
    v->volume = clampVolume(v->volume);
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

void tremor(TrackerChannel* ch, TrackerVoice* v)
{
    // The counter runs through the on ticks, then the off ticks. Parameter 0x21 is stored as 3 on
    // and 2 off: counts 0 to 2 sound, 3 and 4 are muted, then it starts over.
    if (ch->tremorCounter >= ch->tremorOnTicks)
        v->volumeDelta = -v->volume;
    ch->tremorCounter++;
    if (ch->tremorCounter >= ch->tremorOnTicks + ch->tremorOffTicks)
        ch->tremorCounter = 0;
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

void resetWaves(TrackerChannel* ch)
{
    ch->tremorCounter = 0;
    // waveControl holds the vibrato wave in its low nibble and the tremolo wave in its high one.
    // Bit 2 of either nibble lets that wave run on across a new instrument instead of restarting.
    if (!(ch->waveControl & 0x04))
        ch->vibratoPosition = 0;
    if (!(ch->waveControl & 0x40))
        ch->tremoloPosition = 0;
}

/// Applies a voice; the stop flag also forgets the engine channel.
void applyS3M(TrackerSong* s, TrackerChannel* ch, TrackerVoice* v, TrackerSample* smp)
{
    // Taken before applyVoice, so the decision rests on the flags as the effect code left them.
    const bool stopping = (v->updateFlags & TRACKER_UPDATE_STOP) != 0;
    s->applyVoice(ch, v, smp, s3mGain(s, v));
    if (stopping)
        v->engineChannel = nullptr;
}

// Works through a row's cells in a fixed order: instrument and note, default volume, volume
// column, note-off, then the effect, so that each later step can override an earlier one. With
// withAudio false the song, channel and voice state still advances, but no voice is applied.
void s3mUpdateNote(TrackerSong* s, bool withAudio)
{
    if (s->rowAlreadyVisited())
        return;
    for (int c = 0; c < s->numChannels; c++) {
        TrackerChannel* ch = s->channels[c];
        const TrackerNote* n = s->cell(c);
        const int e = n->effect, p = n->parameter, x = p >> 4, y = p & 15;
        // 0 is an empty cell and 255 a note-off; neither starts a voice.
        const bool hasNote = n->note >= 1 && n->note <= 254;
        TrackerVoice* v = s->voiceOf(ch);
        // Remembered zero-based, so a later note without an instrument number plays the same
        // sample.
        if (n->instrument)
            ch->instrument = (uint8_t)(n->instrument - 1);
        if (hasNote)
            ch->note = (uint8_t)(n->note - 1);
        TrackerSample* smp = sampleOf(s, ch);
        // Kept for the note delay below, which must put back what the voice had before this row
        // touched it.
        const int oldPeriod = v->period, oldVolume = v->volume;
        // When a tremolo ends, its last offset becomes part of the volume. This has to come before
        // lastEffect and volumeDelta are overwritten.
        if (ch->lastEffect == 18 && e != 18)
            v->volume += v->volumeDelta;
        ch->lastEffect = (uint8_t)e;
        v->volumeDelta = 0;
        v->updateFlags = 0;
        if (hasNote) {
            // ensureVoice may return a different voice, so the code below must go on with the
            // returned pointer.
            v = s->ensureVoice(ch, v, smp);
            ch->period = scaledPeriod(n->note, smp);
            v->pan = s->defaultPan[c];
            // Effects 7 and 12 slide towards the new note, so the voice keeps its present period
            // and ch->period serves as the target.
            if (e != 7 && e != 12)
                v->period = ch->period;
            v->updateFlags = TRACKER_UPDATE_START;
        }
        if (n->instrument) {
            v->volume = smp->defaultVolume;
            resetWaves(ch);
        }
        v->periodDelta = 0;
        v->updateFlags |= TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_PAN;
        // The loader adds 1 to the volume column, so 1 here means volume 0 and 65 means 64.
        if (n->volume)
            v->volume = n->volume - 1;
        if (n->note == 255)
            v->volume = 0;
        switch (e) {
        case 1:
            if (p)
                s->speed = p;
            break;
        case 2:
            s->nextRow = 0;
            // An order beyond the list restarts the song at 0. jumpInRow keeps a row break on a
            // later channel from replacing this target.
            s->nextOrder = p < s->numOrders ? p : 0;
            s->jumpInRow = true;
            break;
        case 3: {
            // The parameter is read as two decimal digits: 0x32 means row 32, not 50. Rows from 64
            // up become 0.
            const int r = 10 * x + y;
            s->nextRow = r < 64 ? r : 0;
            if (!s->jumpInRow)
                s->nextOrder = s->order + 1 >= s->numOrders ? 0 : s->order + 1;
            break;
        }
        case 4: {
            if (p)
                ch->volumeSlide = (uint8_t)p;
            const int m = ch->volumeSlide;
            // Single steps on the row: 0x3F adds 3, 0xF3 takes away 3. The first test wins for
            // 0xFF, which adds 15.
            if ((m & 0x0F) == 0x0F)
                v->volume += m >> 4;
            else if (m > 0xEF)
                v->volume -= m & 0x0F;
            // With this flag ordinary slides also move on the row itself. At speed 6, parameter
            // 0x02 then lowers the volume six times per row instead of five.
            if (s->formatFlags == 1) {
                if ((m & 0x0F) == 0)
                    v->volume += m >> 4;
                else if (m < 16)
                    v->volume -= m & 0x0F;
            }
            v->volume = clampVolume(v->volume);
            break;
        }
        case 5:
        case 6: {
            if (p)
                ch->portamento = (uint8_t)p;
            // Both directions share one memory. 0xF2 moves the period by 8 and 0xE2 by 2, once per
            // row; values below 0xE0 are left to the later ticks. A growing period lowers the
            // pitch.
            const int m = ch->portamento;
            const int sign = e == 5 ? 1 : -1;
            if (m > 0xEF)
                v->period += sign * 4 * (m & 15);
            else if ((m & 0xF0) == 0xE0)
                v->period += sign * (m & 15);
            break;
        }
        case 7:
            if (p)
                ch->portamentoSpeed = (uint8_t)p;
            ch->portamentoTarget = ch->period;
            // Without the start flag the sample plays on, and tonePortamento moves its period on
            // the following ticks.
            v->updateFlags &= (uint8_t)~(TRACKER_UPDATE_START | TRACKER_UPDATE_FREQUENCY);
            break;
        case 8:
        case 21:
            // Each nibble has its own memory, so a zero speed or depth keeps the earlier value.
            if (x)
                ch->vibratoSpeed = (uint8_t)x;
            if (y)
                ch->vibratoDepth = (uint8_t)y;
            break;
        case 9:
            if (p) {
                ch->tremorOnTicks = (uint8_t)(x + 1);
                ch->tremorOffTicks = (uint8_t)(y + 1);
            }
            // Also called on the row's first tick, so that the counter advances on every tick the
            // effect covers.
            tremor(ch, v);
            break;
        case 10:
            if (p)
                ch->arpeggioMemory = (uint8_t)p;
            break;
        case 11:
            // Shares the slide memory of effects 4 and 12, while the vibrato goes on with its
            // stored speed and depth.
            if (p)
                ch->volumeSlide = (uint8_t)p;
            break;
        case 12:
            if (p)
                ch->volumeSlide = (uint8_t)p;
            ch->portamentoTarget = ch->period;
            v->updateFlags &= (uint8_t)~(TRACKER_UPDATE_START | TRACKER_UPDATE_FREQUENCY);
            break;
        case 15: {
            // Parameter 0x10 starts 4096 samples in. The limit is the loop's end, or the sample's
            // end when there is no loop, since the loader then sets the loop to span the whole
            // sample. A start at or past it silences the voice.
            const unsigned int offset = 256u * (unsigned int)p;
            if (offset < smp->loopStart + smp->loopLength) {
                v->sampleOffset = offset;
            } else {
                v->updateFlags &= (uint8_t)~TRACKER_UPDATE_START;
                v->updateFlags |= TRACKER_UPDATE_STOP;
            }
            break;
        }
        case 17:
            if (p) {
                ch->retriggerVolumeMode = (uint8_t)x;
                ch->retriggerInterval = (uint8_t)y;
            }
            break;
        case 18:
            if (x)
                ch->tremoloSpeed = (uint8_t)x;
            if (y)
                ch->tremoloDepth = (uint8_t)y;
            break;
        case 19:
            switch (x) {
            case 2:
                // Written into the sample itself, so it affects each channel that uses the sample.
                // The period of this row's note has already been worked out above.
                TrackerSong::finetuneToFrequency(y, &smp->baseFrequency);
                break;
            case 3:
                ch->waveControl = (uint8_t)((ch->waveControl & 0xF0) | y);
                break;
            case 4:
                ch->waveControl = (uint8_t)((ch->waveControl & 0x0F) | (y << 4));
                break;
            case 8:
                v->pan = 16 * y;
                v->updateFlags |= TRACKER_UPDATE_PAN;
                break;
            case 10:
                // Swaps the two halves of the pan range: 0 gives 128, 7 gives 240, 8 gives 0 and
                // 15 gives 112.
                v->pan = y >= 8 ? 16 * (y - 8) : 16 * (y + 8);
                v->updateFlags |= TRACKER_UPDATE_PAN;
                break;
            case 11:
                s->patternLoop(ch, y);
                break;
            case 13:
                // The delayed note must not be heard yet: volume and period go back and the flags
                // are cleared. ch->period and ch->instrument keep the new values, from which
                // s3mUpdateEffects starts the note at tick y.
                v->volume = oldVolume;
                v->period = oldPeriod;
                v->updateFlags &= (uint8_t)~(TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_PAN
                                             | TRACKER_UPDATE_START);
                break;
            case 14:
                // Holds the row for y more row lengths: at speed 6, y = 2 gives 12 ticks.
                s->patternDelayTicks = s->speed * y;
                break;
            default:
                break;
            }
            break;
        case 20:
            if (p > 31)
                s->setBPM(p);
            break;
        case 22:
            s->globalVolume = p > 64 ? 64 : p;
            break;
        case 24:
            // 64 becomes 128, the middle; 128 would give 256 and is held at 255.
            v->pan = 2 * p > 255 ? 255 : 2 * p;
            v->updateFlags |= TRACKER_UPDATE_PAN;
            break;
        default:
            break;
        }
        if (withAudio && ch->currentVoice())
            applyS3M(s, ch, v, smp);
    }
}

// Modes without a case leave the volume as it is. The result may leave the range 0 to 64, so the
// caller clamps it: mode 15 turns 40 into 80, which is then cut to 64.
int retriggerVolume(int mode, int volume)
{
    switch (mode) {
    case 1: return volume - 1;
    case 2: return volume - 2;
    case 3: return volume - 4;
    case 4: return volume - 8;
    case 5: return volume - 16;
    case 6: return 0;
    case 7: return volume / 2;
    case 9: return volume + 1;
    case 10: return volume + 2;
    case 11: return volume + 4;
    case 12: return volume + 8;
    case 13: return volume + 16;
    case 15: return volume * 2;
    default: return volume;
    }
}

void s3mUpdateEffects(TrackerSong* s)
{
    for (int c = 0; c < s->numChannels; c++) {
        TrackerChannel* ch = s->channels[c];
        const TrackerNote* n = s->cell(c);
        const int e = n->effect, p = n->parameter, x = p >> 4, y = p & 15;
        TrackerVoice* v = s->voiceOf(ch);
        TrackerSample* smp = sampleOf(s, ch);
        // Offsets are rebuilt on each tick. An effect that sets none this time thus returns the
        // voice to its plain volume and period.
        v->volumeDelta = 0;
        v->periodDelta = 0;
        v->updateFlags = 0;
        switch (e) {
        case 4:
            volumeSlide(ch, v);
            break;
        case 5:
            // Larger values are the fine slides that s3mUpdateNote has already applied.
            if (ch->portamento < 0xE0) {
                v->period += 4 * ch->portamento;
                v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
            }
            break;
        case 6:
            if (ch->portamento < 0xE0) {
                v->period -= 4 * ch->portamento;
                // A period of 0 or less has no pitch, so the voice is stopped instead.
                if (v->period > 0)
                    v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
                else
                    v->updateFlags |= TRACKER_UPDATE_STOP;
            }
            break;
        case 7:
            s->tonePortamento(ch, v);
            break;
        case 8:
            s->vibrato(ch, v, false, false, true);
            break;
        case 9:
            tremor(ch, v);
            break;
        case 10:
            if (ch->arpeggioMemory) {
                // Parameter 0x47 cycles through the note, 4 semitones up and 7 semitones up.
                // ch->note is zero-based while scaledPeriod counts from 1, hence the + 1. The
                // offset is the difference between the two periods, so v->period stays unchanged;
                // in the first phase it is 0, and the frequency flag still brings the pitch back.
                const int phase = s->tick % 3;
                const int d = phase == 1 ? ch->arpeggioMemory >> 4 : phase == 2 ? ch->arpeggioMemory & 15 : 0;
                if (d)
                    v->periodDelta = scaledPeriod(ch->note + 1 + d, smp) - scaledPeriod(ch->note + 1, smp);
                v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
            }
            break;
        case 11:
            s->vibrato(ch, v, false, false, true);
            volumeSlide(ch, v);
            break;
        case 12:
            s->tonePortamento(ch, v);
            volumeSlide(ch, v);
            break;
        case 17:
            // An interval of 3 restarts the sample at ticks 3, 6 and so on. The zero test also
            // guards the modulo. Pan and period return to the channel's own values, dropping
            // earlier slides.
            if (ch->retriggerInterval && s->tick % ch->retriggerInterval == 0) {
                v->volume = clampVolume(retriggerVolume(ch->retriggerVolumeMode, v->volume));
                v->pan = s->defaultPan[c];
                v->period = ch->period;
                v->periodDelta = 0;
                v->updateFlags |= TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_PAN | TRACKER_UPDATE_FREQUENCY
                    | TRACKER_UPDATE_START;
            }
            break;
        case 18:
            s->tremolo(ch, v, true);
            break;
        case 19:
            // The cut sets the volume to 0 but does not stop the voice, so a later volume can make
            // it heard again.
            if (x == 12 && s->tick == y) {
                v->volume = 0;
                v->updateFlags |= TRACKER_UPDATE_VOLUME;
            } else if (x == 13 && s->tick == y) {
                TrackerVoice* made = s->ensureVoice(ch, v, smp);
                // If ensureVoice hands back the idle voice, the empty sample stands in for the
                // channel's one in the steps below.
                if (made == &s->mIdleVoice)
                    smp = &s->mEmptySample;
                v = made;
                if (n->instrument) {
                    v->volume = smp->defaultVolume;
                    resetWaves(ch);
                }
                v->pan = s->defaultPan[c];
                // The period was worked out on the row itself, when the delayed note was read.
                v->period = ch->period;
                v->periodDelta = 0;
                if (n->volume)
                    v->volume = n->volume - 1;
                v->updateFlags |= TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_PAN | TRACKER_UPDATE_VOLUME
                    | TRACKER_UPDATE_START;
            }
            break;
        case 21:
            s->vibrato(ch, v, true, false, true);
            break;
        default:
            break;
        }
        // A channel without a voice has its state advanced but nothing to apply.
        if (ch->currentVoice())
            applyS3M(s, ch, v, smp);
    }
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecS3M::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description
        = TrackerSong::makeDescription("Zevo S3M Codec", ZEVO_SOUND_TYPE_S3M, (int)sizeof(CodecS3M), s3mOpen);
    return &description;
}

// Follows the file's layout, where each table starts behind the one before it, so the order of the
// steps matters: channels are mapped before pans and patterns use the map, and the order list
// gives the highest pattern number before patterns are allocated.
ZEVO_RESULT CodecS3M::openInternal(unsigned int mode, void* exinfo)
{
    TrackerFile file;
    ZEVO_CHECK_RESULT(
        beginOpen(ZEVO_SOUND_TYPE_S3M, "CodecS3M::openInternal", "attempting to open as S3M..\n", &file, 48,
                  [](const TrackerBytes& head) { return head.size >= 48 && memcmp(head.data + 44, "SCRM", 4) == 0; }));
    const TrackerBytes& f = file;
    const uint8_t* data = file.data;
    const unsigned int size = file.size;
    // Asks for 96 bytes, more than the 48 of the first test, because the channel settings reach up
    // to byte 95.
    if (size < 96 || memcmp(data + 44, "SCRM", 4) != 0) {
        const uint8_t signature[4] = { f.u8(44), f.u8(45), f.u8(46), f.u8(47) };
        return signatureFailed("CodecS3M::openInternal", "'SCRM' ID check failed [%c%c%c%c]\n", signature, false);
    }
    mUpdateNote = s3mUpdateNote;
    mUpdateEffects = s3mUpdateEffects;
    mOrderSeekPlaysThrough = true;
    initialSpeed = 6;
    initialBPM = 125;
    initialGlobalVolume = 64;
    panSeparation = 0.8f;
    speedMultiplier = 1.0f;
    restartOrder = 0;
    // Makes scaledPeriod return the table's own period for a channel without a valid instrument.
    mEmptySample.baseFrequency = 8363;
    f.copyText(mTitle, 0, 28);

    const unsigned int orderCount = f.le16(32);
    const int instrumentCount = (int16_t)f.le16(34);
    const unsigned int patternCount = f.le16(36);
    const unsigned int flags = f.le16(38);
    const unsigned int version = f.le16(40);
    // Beyond these the song's tables would overflow.
    if (orderCount > (unsigned int)kMaxOrders || instrumentCount < 0 || instrumentCount > kMaxInstruments
        || (unsigned int)instrumentCount + patternCount > (unsigned int)kMaxParapointers)
        return ZEVO_ERR_FORMAT;
    formatFlags = ((flags & 0x40) || (version & 0xFFF) == 300) ? 1 : 0;
    initialGlobalVolume = f.u8(48) > 64 ? 64 : f.u8(48);
    const int headerSpeed = (int8_t)f.u8(49);
    // A negative speed never wraps the tick: it takes the default.
    initialSpeed = headerSpeed < 0 ? 6 : headerSpeed;
    initialBPM = f.u8(50);
    const bool mono = !(f.u8(51) & 0x80);
    const bool panTable = f.u8(53) == 252;

    int channelMap[32];
    numChannels = 0;
    // Used channels are packed together and the others get -1. Settings 0, 8, 255, 1 map to 0, 1,
    // -1, 2, with the first and last panned to 0 and the second to 255.
    for (int i = 0; i < 32; i++) {
        const uint8_t setting = f.u8(64 + (unsigned int)i);
        channelMap[i] = -1;
        if (setting < 16) {
            channelMap[i] = numChannels;
            defaultPan[numChannels] = setting >= 8 ? 255 : 0;
            numChannels++;
        }
    }
    metaData(9, "Number of channels", &numChannels, 4, ZEVO_TAGDATATYPE_INT, false);
    ZEVO_CHECK_RESULT(createTrackerChannels());

    unsigned int at = 96;
    numOrders = 0;
    numPatterns = 0;
    for (unsigned int i = 0; i < orderCount; i++, at++) {
        const uint8_t entry = f.u8(at);
        // 254 and 255 are markers, not patterns, and are dropped. The read position still moves
        // past them, because the instrument pointers start behind all orderCount bytes.
        if (entry == 254 || entry == 255)
            continue;
        orderList[numOrders++] = entry;
        if (entry + 1 > numPatterns)
            numPatterns = entry + 1;
    }
    // An empty order list would index a table of no rows.
    if (numOrders == 0)
        return ZEVO_ERR_FORMAT;
    // With 20 orders, 10 instruments and 8 patterns, the instrument pointers start at 116, the
    // pattern pointers at 136 and the pan table at 152.
    const unsigned int instrumentPointers = at;
    const unsigned int patternPointers = at + 2 * (unsigned int)instrumentCount;
    at = patternPointers + 2 * patternCount;
    if (panTable) {
        for (int i = 0; i < 32; i++) {
            const uint8_t entry = f.u8(at + (unsigned int)i);
            // Bit 0x10 marks an entry as set; its low nibble times 16 replaces the default, so
            // 0x1F gives 240.
            if ((entry & 0x10) && channelMap[i] >= 0)
                defaultPan[channelMap[i]] = (uint8_t)((entry & 0x0F) * 16);
        }
    }
    // Comes after both pan sources, so that a mono song ends up centred whatever they say.
    if (mono)
        memset(defaultPan, 128, 32);

    numSamples = instrumentCount;
    mSampleStore = (TrackerSample*)ZEVO_Memory_Calloc(sizeof(TrackerSample) * (size_t)(numSamples ? numSamples : 1));
    samples = (TrackerSample**)ZEVO_Memory_Calloc(sizeof(TrackerSample*) * (size_t)(numSamples ? numSamples : 1));
    if (!mSampleStore || !samples)
        return ZEVO_ERR_MEMORY;
    for (int i = 0; i < numSamples; i++) {
        TrackerSample* smp = &mSampleStore[i];
        samples[i] = smp;
        // Pointers count 16-byte units: 0x20 means byte 512.
        const unsigned int header = 16u * f.le16(instrumentPointers + 2 * (unsigned int)i);
        char name[29];
        f.copyText(name, header + 48, 28);
        char tag[32];
        snprintf(tag, sizeof(tag), "Sample name %d", i);
        metaData(9, tag, name, 28, ZEVO_TAGDATATYPE_STRING, false);
        // The 24-bit pointer has its high byte first and its low word behind it: 1 and 0x0002 give
        // 0x10002 * 16 = 0x100020.
        const unsigned int dataAt = 16u * ((f.u8(header + 13) << 16) | f.le16(header + 14));
        unsigned int length = f.le32(header + 16);
        const unsigned int loopBegin = f.le32(header + 20);
        const unsigned int loopEnd = f.le32(header + 24);
        smp->defaultVolume = f.u8(header + 28);
        const uint8_t sampleFlags = f.u8(header + 31);
        smp->baseFrequency = f.le16(header + 32);
        const bool stereo = (sampleFlags & 0x02) != 0;
        const bool sixteen = (sampleFlags & 0x04) != 0;
        const unsigned int frameBytes = (sixteen ? 2u : 1u) * (stereo ? 2u : 1u);
        // A length larger than the file holds is cut to what is there.
        const unsigned int held = f.available(dataAt, 0xFFFFFFFFu) / frameBytes;
        if (length > held)
            length = held;
        bool loop = (sampleFlags & 0x01) && loopEnd > loopBegin && loopBegin < length;
        smp->loopStart = loopBegin;
        smp->loopLength = loopEnd > loopBegin ? loopEnd - loopBegin : 0;
        // A loop running past the data is shortened: with 1000 samples, a loop from 600 to 1200
        // becomes 400 long.
        if (loop && smp->loopStart + smp->loopLength > length)
            smp->loopLength = length - smp->loopStart;
        // Loops of at most 2 samples are played as none. The whole sample is entered as the loop
        // range, which the sample offset effect relies on as its limit.
        if (!loop || smp->loopLength <= 2) {
            loop = false;
            smp->loopStart = 0;
            smp->loopLength = length;
        }
        const unsigned int bytes = length * frameBytes;
        smp->byteLength = bytes;
        // An empty sample keeps its slot, so the instrument numbers in the patterns still match.
        if (!bytes)
            continue;
        ZEVO_CHECK_RESULT(createSampleSound(smp, bytes, stereo ? 2 : 1,
                                            sixteen ? ZEVO_SOUND_FORMAT_PCM16 : ZEVO_SOUND_FORMAT_PCM8, loop));
        uint8_t* pcm = (uint8_t*)ZEVO_Memory_Alloc(bytes);
        if (!pcm)
            return ZEVO_ERR_MEMORY;
        // Unsigned in the file; a stereo sample holds all its left values, then all its right values.
        const unsigned int channelsOf = stereo ? 2 : 1;
        const unsigned int width = sixteen ? 2 : 1;
        // Interleaves the stored channels. In an 8-bit stereo sample of 100 frames, the right
        // value of frame 5 is read at 105 and written at 11.
        for (unsigned int ch = 0; ch < channelsOf; ch++) {
            for (unsigned int frame = 0; frame < length; frame++) {
                const unsigned int from = dataAt + (ch * length + frame) * width;
                uint8_t* to = pcm + (frame * channelsOf + ch) * width;
                if (sixteen) {
                    // Subtracting half the range turns unsigned into signed: 0x8000 becomes 0.
                    // memcpy avoids a 16-bit store through a byte pointer.
                    const uint16_t value = (uint16_t)(f.le16(from) - 0x8000u);
                    memcpy(to, &value, 2);
                } else {
                    *to = (uint8_t)(f.u8(from) - 128u);
                }
            }
        }
        // The buffer is freed before the result is checked, so a failure does not leak it.
        const ZEVO_RESULT filled = fillSampleSound(smp, pcm, bytes);
        ZEVO_Memory_Free(pcm);
        ZEVO_CHECK_RESULT(filled);
    }

    // The order list may name patterns past those stored; they get slots too, so that each listed
    // order has rows to play.
    patternSlots = numPatterns > (int)patternCount ? numPatterns : (int)patternCount;
    for (int p = 0; p < patternSlots; p++) {
        ZEVO_CHECK_RESULT(allocPattern(p, 64));
        const unsigned int pointer = p < (int)patternCount ? f.le16(patternPointers + 2 * (unsigned int)p) : 0;
        if (!pointer)
            continue; // no stored pattern: 64 empty rows
        // The first two bytes of a pattern are stepped over; a zero byte ends each row, and rows
        // not reached before the file's end stay empty.
        unsigned int pos = 16u * pointer + 2;
        TrackerNote* notes = patterns[p].notes;
        for (int r = 0; r < 64 && pos < size; r++) {
            while (pos < size) {
                const uint8_t what = f.u8(pos++);
                if (!what)
                    break;
                // The low five bits name the file's channel, and the top three tell which fields
                // follow.
                const int channel = channelMap[what & 31];
                TrackerNote cellValue = { 0, 0, 0, 0, 0 };
                if (what & 0x20) {
                    // The high nibble is the octave and the low one the semitone: 0x45 becomes 4 *
                    // 12 + 5 + 1 = 54. 254 is the note-off, stored as 255.
                    const uint8_t noteByte = f.u8(pos);
                    if (noteByte == 254)
                        cellValue.note = 255;
                    else if (noteByte == 255 || (noteByte & 15) > 11)
                        cellValue.note = 0; // none, or a semitone outside the octave
                    else
                        cellValue.note = (uint8_t)((noteByte >> 4) * 12 + (noteByte & 15) + 1);
                    cellValue.instrument = f.u8(pos + 1);
                    pos += 2;
                }
                // A stored 255 wraps to 0 and so counts as no volume.
                if (what & 0x40)
                    cellValue.volume = (uint8_t)(f.u8(pos++) + 1);
                if (what & 0x80) {
                    cellValue.effect = f.u8(pos);
                    cellValue.parameter = f.u8(pos + 1);
                    pos += 2;
                }
                // Cells of unused channels are decoded as well, because skipping their bytes would
                // put the rest of the pattern out of step.
                if (channel >= 0)
                    notes[r * numChannels + channel] = cellValue;
            }
        }
    }
    return finishOpen(mode, exinfo, "Zevo S3M Target Unit");
}

} // namespace Zevo
