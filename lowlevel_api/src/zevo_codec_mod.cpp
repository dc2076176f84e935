/*
 * Loads a module with a 4-byte signature into the tracker song it derives from and supplies the
 * two callbacks that play it. openInternal checks the signature, copies order list, samples and
 * pattern cells into the song's arrays, and hooks up modUpdateNote and modUpdateEffects. The first
 * applies a row's cells to channels and voices, the second re-reads the same cells on ticks for
 * effects that move over time. Both keep lasting values in the voice's volume and period and
 * passing ones in its deltas, and end by handing the voice to applyVoice.
 */
#include "zevo_codec_mod.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_music_read.h"
#include "zevo_systemi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace Zevo {

namespace {

const int kModSamples = 31;
// The title takes 20 bytes and the 31 sample headers 30 each, which ends at 950; two bytes and the
// 128 orders from 952 then lead to 1080.
const unsigned int kSignatureAt = 1080;
const unsigned int kPatternsAt = 1084;

ZEVO_RESULT modOpen(ZEVO_CODEC_STATE* state, unsigned int mode, void* exinfo)
{
    return static_cast<CodecMOD*>(static_cast<Codec*>(state))->openInternal(mode, exinfo);
}

// The index is zero-based. A cell can name instruments up to 255, so indexes from 31 up get the
// song's empty sample instead of reading past the array.
TrackerSample* sampleOf(TrackerSong* s, TrackerChannel* ch)
{
    return ch->instrument < kModSamples ? s->samples[ch->instrument] : &s->mEmptySample;
}

// Period falls as the sample's base frequency rises: a base of 16726 halves the tabled period. A
// zero base counts as 8363, which avoids a division by zero, and the product is formed in 64 bits.
int scaledPeriod(int note, const TrackerSample* smp)
{
    const unsigned int base = smp->baseFrequency ? smp->baseFrequency : 8363;
    return (int)((long long)trackerPeriod(note) * 8363 / base);
}

// Full volume 64 with no delta gives 0.5, volume 32 gives 0.25.
float modGain(const TrackerVoice* v) { return (float)(v->volume + v->volumeDelta) / 64.0f * 0.5f; }

// The high nibble wins when both are set: 0x42 raises by 4 and ignores the 2, while 0x03 lowers by
// 3. The result stays within 0 to 64, and zero slides nothing.
void volumeSlide(TrackerVoice* v, int p)
{
    const int x = p >> 4, y = p & 15;
    if (p > 15) {
        v->volume += x;
        if (v->volume > 64)
            v->volume = 64;
    } else if (y) {
        v->volume -= y;
        if (v->volume < 0)
            v->volume = 0;
    }
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

// Row pass. With withAudio false the channel, voice and song state still advance, but nothing goes
// to applyVoice. Channels run in ascending order, which matters for jumps and breaks in the same
// row.
void modUpdateNote(TrackerSong* s, bool withAudio)
{
    if (s->rowAlreadyVisited())
        return;
    for (int c = 0; c < s->numChannels; c++) {
        TrackerChannel* ch = s->channels[c];
        const TrackerNote* n = s->cell(c);
        const int e = n->effect, p = n->parameter, x = p >> 4, y = p & 15;
        TrackerVoice* v = s->voiceOf(ch);
        // Instruments count from 1 in a cell; 0 means none and keeps the channel's earlier one.
        if (n->instrument)
            ch->instrument = (uint8_t)(n->instrument - 1);
        TrackerSample* smp = sampleOf(s, ch);
        // Taken before the note changes anything, so that a delayed note (effect 14, x 13) can put
        // them back.
        const int oldPeriod = v->period, oldVolume = v->volume;
        // When a tremolo ends, its last offset becomes part of the volume. This has to precede the
        // clearing of volumeDelta below.
        if (ch->lastEffect == 7 && e != 7)
            v->volume += v->volumeDelta;
        ch->lastEffect = (uint8_t)e;
        v->volumeDelta = 0;
        v->updateFlags = 0;
        if (n->note) {
            // The voice may be a different one from here on, so period, pan and volume are set
            // after this call.
            v = s->ensureVoice(ch, v, smp);
            ch->note = n->note;
            ch->period = scaledPeriod(n->note, smp);
            v->pan = s->defaultPan[c];
            // Bit 2 keeps the vibrato position running across notes and bit 6 the tremolo
            // position. Effect 14 with x 4 or 7 sets them: a y of 4 gives 0x04 or 0x40.
            if (!(ch->waveControl & 0x04))
                ch->vibratoPosition = 0;
            if (!(ch->waveControl & 0x40))
                ch->tremoloPosition = 0;
            // For slides to a note the voice keeps its current period; the new one stays in
            // ch->period and becomes the portamento target below.
            if (e != 3 && e != 5)
                v->period = ch->period;
            v->updateFlags = TRACKER_UPDATE_START;
        }
        // An instrument without a note also restores the sample's default volume.
        if (n->instrument)
            v->volume = smp->defaultVolume;
        v->periodDelta = 0;
        v->updateFlags |= TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_VOLUME | TRACKER_UPDATE_PAN;
        switch (e) {
        case 3:
            if (p)
                ch->portamentoSpeed = (uint8_t)p;
            ch->portamentoTarget = ch->period;
            // Dropping the start flag lets the sounding sample run on while the ticks slide its
            // pitch.
            v->updateFlags &= (uint8_t)~(TRACKER_UPDATE_START | TRACKER_UPDATE_FREQUENCY);
            break;
        case 4:
            if (x)
                ch->vibratoSpeed = (uint8_t)x;
            if (y)
                ch->vibratoDepth = (uint8_t)y;
            break;
        case 5:
            ch->portamentoTarget = ch->period;
            v->updateFlags &= (uint8_t)~(TRACKER_UPDATE_START | TRACKER_UPDATE_FREQUENCY);
            break;
        case 7:
            if (x)
                ch->tremoloSpeed = (uint8_t)x;
            if (y)
                ch->tremoloDepth = (uint8_t)y;
            v->updateFlags &= (uint8_t)~TRACKER_UPDATE_VOLUME;
            break;
        case 8:
            v->pan = 2 * p;
            v->updateFlags |= TRACKER_UPDATE_PAN;
            break;
        case 9: {
            // A zero parameter repeats the last offset used on this channel.
            if (p)
                ch->sampleOffsetMemory = p;
            const unsigned int offset = 256u * (unsigned int)ch->sampleOffsetMemory;
            const unsigned int end = smp->loopStart + smp->loopLength;
            // For one-shots the loader sets loopLength to the whole length, so end is right for
            // both kinds. With an end of 1000, parameter 4 asks for 1024 and gets 999; an empty
            // sample gets 0.
            v->sampleOffset = offset < end ? offset : (end ? end - 1 : 0);
            break;
        }
        case 11:
            // A jump resets the row and overrides a break from a lower channel; jumpInRow makes a
            // break in a higher channel keep this order and change just the row.
            s->nextRow = 0;
            s->nextOrder = p < s->numOrders ? p : 0;
            s->jumpInRow = true;
            break;
        case 12:
            v->volume = p;
            break;
        case 13: {
            // The nibbles are decimal digits: 0x32 means row 32, not 50. Rows past 63 become 0.
            const int r = 10 * x + y;
            s->nextRow = r < 64 ? r : 0;
            if (!s->jumpInRow)
                s->nextOrder = s->order + 1 >= s->numOrders ? 0 : s->order + 1;
            break;
        }
        case 14:
            switch (x) {
            case 1:
                // The tick pass has no case for x 1 or 2, so these slides apply once per row.
                v->period -= 4 * y;
                break;
            case 2:
                v->period += 4 * y;
                break;
            case 4:
                ch->waveControl = (uint8_t)((ch->waveControl & 0xF0) | y);
                break;
            case 5:
                // The frequency belongs to the sample, which channels share, while ch->period for
                // this row's note has already been computed.
                TrackerSong::finetuneToFrequency(y, &smp->baseFrequency);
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
                v->volume = v->volume + y > 64 ? 64 : v->volume + y;
                break;
            case 11:
                v->volume = v->volume - y < 0 ? 0 : v->volume - y;
                break;
            case 13:
                // Undoes the row's effect on the voice and clears the flags, so nothing starts
                // yet. ch->period keeps the new note's period for the tick pass to pick up.
                v->volume = oldVolume;
                v->period = oldPeriod;
                v->updateFlags = 0;
                break;
            case 14:
                // At speed 6 a y of 2 gives 12 ticks.
                s->patternDelayTicks = s->speed * y;
                break;
            default:
                break;
            }
            break;
        case 15:
            // From 32 up the parameter is a tempo, from 1 to 31 a speed; 0 changes neither.
            if (p > 31)
                s->setBPM(p);
            else if (p)
                s->speed = p;
            break;
        default:
            break;
        }
        if (withAudio && ch->currentVoice())
            s->applyVoice(ch, v, smp, modGain(v));
    }
}

// Tick pass over the cells the row pass has seen. Deltas are cleared first and rebuilt by the
// effect, so arpeggio, vibrato and tremolo do not add up from tick to tick.
void modUpdateEffects(TrackerSong* s)
{
    for (int c = 0; c < s->numChannels; c++) {
        TrackerChannel* ch = s->channels[c];
        const TrackerNote* n = s->cell(c);
        const int e = n->effect, p = n->parameter, x = p >> 4, y = p & 15;
        TrackerVoice* v = s->voiceOf(ch);
        TrackerSample* smp = sampleOf(s, ch);
        v->volumeDelta = 0;
        v->periodDelta = 0;
        v->updateFlags = 0;
        switch (e) {
        case 0:
            if (p) {
                // Parameter 0x47 cycles through the note, 4 semitones up and 7 up. The offset goes
                // into periodDelta, leaving the voice's own period intact.
                const int phase = s->tick % 3;
                const int d = phase == 1 ? x : phase == 2 ? y : 0;
                if (d)
                    v->periodDelta = scaledPeriod(ch->note + d, smp) - scaledPeriod(ch->note, smp);
                v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
            }
            break;
        case 1:
            v->period -= 4 * p;
            if (v->period < 56)
                v->period = 56;
            v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
            break;
        case 2:
            v->period += 4 * p;
            v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
            break;
        case 3:
            s->tonePortamento(ch, v);
            break;
        case 4:
            s->vibrato(ch, v, false, false, true);
            break;
        case 5:
            s->tonePortamento(ch, v);
            // The parameter here is the volume slide; the portamento speed is the one an earlier
            // effect 3 stored in the channel.
            volumeSlide(v, p);
            break;
        case 6:
            s->vibrato(ch, v, false, false, true);
            volumeSlide(v, p);
            break;
        case 7:
            s->tremolo(ch, v, false);
            break;
        case 10:
            volumeSlide(v, p);
            break;
        case 14:
            if (x == 9) {
                // A y of 3 restarts the sample on ticks divisible by 3. Testing y first avoids a
                // modulo by zero.
                if (y && s->tick % y == 0)
                    v->updateFlags |= TRACKER_UPDATE_START | TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_VOLUME
                        | TRACKER_UPDATE_PAN;
            } else if (x == 12) {
                if (s->tick == y) {
                    v->volume = 0;
                    v->updateFlags |= TRACKER_UPDATE_VOLUME;
                }
            } else if (x == 13 && s->tick == y) {
                TrackerVoice* made = s->ensureVoice(ch, v, smp);
                // If ensureVoice hands back the idle voice, the empty sample replaces the real one
                // for the default volume and for applyVoice.
                if (made == &s->mIdleVoice)
                    smp = &s->mEmptySample;
                v = made;
                if (n->instrument) {
                    v->volume = smp->defaultVolume;
                    v->updateFlags |= TRACKER_UPDATE_VOLUME;
                }
                v->pan = s->defaultPan[c];
                v->period = ch->period;
                v->updateFlags |= TRACKER_UPDATE_FREQUENCY | TRACKER_UPDATE_PAN | TRACKER_UPDATE_START;
            }
            break;
        default:
            break;
        }
        if (ch->currentVoice())
            s->applyVoice(ch, v, smp, modGain(v));
    }
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecMOD::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description
        = TrackerSong::makeDescription("Zevo MOD Codec", ZEVO_SOUND_TYPE_MOD, (int)sizeof(CodecMOD), modOpen);
    return &description;
}

// The count is not range-checked here, so callers accept 1 to 32 themselves. "12CH" gives 12 by
// its two digits, "5CHN" gives 5 by its first.
int CodecMOD::channelsOfSignature(const uint8_t* sig)
{
    if (!memcmp(sig, "M.K.", 4) || !memcmp(sig, "M!K!", 4) || !memcmp(sig, "FLT4", 4))
        return 4;
    if (!memcmp(sig, "6CHN", 4))
        return 6;
    if (!memcmp(sig, "8CHN", 4))
        return 8;
    if (sig[2] == 'C' && sig[3] == 'H') {
        char digits[3] = { (char)sig[0], (char)sig[1], 0 };
        return atoi(digits);
    }
    if (sig[1] == 'C' && sig[2] == 'H' && sig[3] == 'N')
        return sig[0] - '0';
    return 0;
}

ZEVO_RESULT CodecMOD::openInternal(unsigned int mode, void* exinfo)
{
    TrackerFile file;
    ZEVO_CHECK_RESULT(beginOpen(ZEVO_SOUND_TYPE_MOD, "CodecMOD::openInternal", "attempting to open as MOD..\n", &file,
                                kSignatureAt + 4, [](const TrackerBytes& head) {
                                    uint8_t sig[4] = { head.u8(kSignatureAt), head.u8(kSignatureAt + 1),
                                                       head.u8(kSignatureAt + 2), head.u8(kSignatureAt + 3) };
                                    const int count = channelsOfSignature(sig);
                                    return count >= 1 && count <= 32;
                                }));
    const TrackerBytes& f = file;
    const uint8_t* data = file.data;
    const unsigned int size = file.size;
    if (size < kPatternsAt)
        return ZEVO_ERR_FORMAT;
    const uint8_t* sig = data + kSignatureAt;
    const int count = channelsOfSignature(sig);
    if (count == 0)
        return signatureFailed("CodecMOD::openInternal", "'M.K.' etc ID check failed [%c%c%c%c]\n", sig, true);
    if (count < 1 || count > 32)
        return ZEVO_ERR_FORMAT;
    // Must be set before the channels are created and before the cells are read, since a pattern
    // holds 64 times this many cells.
    numChannels = count;
    metaData(9, "Number of channels", &numChannels, 4, ZEVO_TAGDATATYPE_INT, false);

    mUpdateNote = modUpdateNote;
    mUpdateEffects = modUpdateEffects;
    mSpeedZeroEnds = true;
    mSpeedZeroParksTick = true;
    numSamples = kModSamples;
    initialSpeed = 6;
    initialBPM = 125;
    initialGlobalVolume = 64;
    panSeparation = 0.8f;
    speedMultiplier = 1.0f;
    playOnAfterEnd = 1;
    restartOrder = 0;
    mEmptySample.baseFrequency = 8363;
    f.copyText(mTitle, 0, 20);

    numOrders = f.u8(950);
    // An empty order list would index a table of no rows.
    if (numOrders == 0)
        return ZEVO_ERR_FORMAT;
    numPatterns = 0;
    // All 128 entries count, even those past numOrders, because their patterns take up room in the
    // file ahead of the sample data.
    for (int i = 0; i < 128; i++) {
        orderList[i] = f.u8(952 + i);
        if (orderList[i] + 1 > numPatterns)
            numPatterns = orderList[i] + 1;
    }

    mSampleStore = (TrackerSample*)ZEVO_Memory_Calloc(sizeof(TrackerSample) * kModSamples);
    samples = (TrackerSample**)ZEVO_Memory_Calloc(sizeof(TrackerSample*) * kModSamples);
    if (!mSampleStore || !samples)
        return ZEVO_ERR_MEMORY;
    unsigned int lengths[kModSamples];
    unsigned int total = 0;
    for (int i = 0; i < kModSamples; i++) {
        samples[i] = &mSampleStore[i];
        const unsigned int at = 20 + 30 * (unsigned int)i;
        char name[23];
        f.copyText(name, at, 22);
        char tag[32];
        snprintf(tag, sizeof(tag), "Sample name %d", i);
        metaData(9, tag, name, 22, ZEVO_TAGDATATYPE_STRING, false);
        // Lengths are stored in 2-byte words.
        lengths[i] = 2 * f.be16(at + 22);
        total += lengths[i];
    }

    ZEVO_RESULT result = createTrackerChannels();
    if (result != ZEVO_OK)
        return result;
    // Gives 0, 255, 255, 0 for the first four channels, then repeats.
    for (int j = 0; j < numChannels; j++)
        defaultPan[j] = ((j - 1) & 2) == 0 ? 255 : 0;

    patternSlots = numPatterns;
    unsigned int at = kPatternsAt;
    for (int p = 0; p < numPatterns; p++) {
        ZEVO_CHECK_RESULT(allocPattern(p, 64));
        TrackerNote* notes = patterns[p].notes;
        for (int cellIndex = 0; cellIndex < 64 * numChannels; cellIndex++, at += 4) {
            const unsigned int b0 = f.u8(at), b1 = f.u8(at + 1), b2 = f.u8(at + 2), b3 = f.u8(at + 3);
            const int period = (int)((b0 & 0x0F) * 256 + b1);
            TrackerNote& n = notes[cellIndex];
            // The instrument is split over two bytes: b0 0x10 and b2 0x4C give instrument 0x14, or
            // 20, and effect 12.
            n.instrument = (uint8_t)((b0 & 0xF0) + (b2 >> 4));
            n.effect = (uint8_t)(b2 & 0x0F);
            n.parameter = (uint8_t)b3;
            n.volume = 0;
            n.note = 0;
            // Takes the first note whose tabled period is not above the cell's, so periods between
            // two notes still match. Period 0 leaves the cell without a note.
            for (int k = 1; k <= 108 && period; k++) {
                if (period >= trackerPeriod(k + 24)) {
                    n.note = (uint8_t)k;
                    break;
                }
            }
        }
    }

    // Sample data follow the patterns, unless the file is too short for them: then they end the file.
    unsigned int position = at;
    // With 10000 bytes, 6000 of them samples, and patterns ending at 5180, the samples start at
    // 4000. The first test keeps the subtraction from wrapping.
    if (size >= total && size - total >= 1081 && size < at + total)
        position = size - total;
    for (int i = 0; i < kModSamples; i++) {
        TrackerSample* smp = samples[i];
        const unsigned int header = 20 + 30 * (unsigned int)i;
        // A length larger than the file holds is cut to what is there.
        unsigned int length = f.available(position, lengths[i]);
        smp->baseFrequency = 8363;
        TrackerSong::finetuneToFrequency(f.u8(header + 24), &smp->baseFrequency);
        smp->defaultVolume = f.u8(header + 25);
        const unsigned int loopWord = f.be16(header + 26);
        // The start is normally in words. If doubling reaches past the data it is taken as bytes:
        // with length 1000, a value of 600 stays 600.
        smp->loopStart = 2 * loopWord < length ? 2 * loopWord : loopWord;
        smp->loopLength = 2 * f.be16(header + 28);
        bool loop = true;
        // A loop start at or past the end makes a one-shot (the loop length would wrap).
        if (smp->loopStart >= length)
            loop = false;
        else if (smp->loopStart + smp->loopLength > length)
            smp->loopLength = length - smp->loopStart;
        // A loop of one word or less means no loop; the whole sample then becomes the range that
        // the sample offset effect relies on.
        if (!loop || smp->loopLength < 3) {
            smp->loopStart = 0;
            smp->loopLength = length;
            loop = false;
        }
        if (length) {
            ZEVO_CHECK_RESULT(createSampleSound(smp, length, 1, ZEVO_SOUND_FORMAT_PCM8, loop));
            ZEVO_CHECK_RESULT(fillSampleSound(smp, data + position, length));
        }
        // Advances by the declared length, not the cut one, so later samples keep their places.
        position += lengths[i];
    }
    return finishOpen(mode, exinfo, "Zevo MOD Target Unit");
}

} // namespace Zevo
