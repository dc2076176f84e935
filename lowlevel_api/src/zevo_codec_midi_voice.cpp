/*
 * Turns note events into sounding DLS waves and keeps them shaped until they end. A note finds its
 * region and wave, takes or steals a voice, links it into its MIDI channel's list, derives
 * envelope and LFO settings from the articulation and starts the wave on the voice's engine
 * channel. After that, the channel's update pass feeds volume, pitch and pan to the engine channel
 * and moves the voice's clocks on by msPerUpdate. Both a lost engine channel and a finished
 * release send the voice back to the song's free list from inside updateVolume(), so callers must
 * check the voice again afterwards.
 */
#include "zevo_codec_dls.h"
#include "zevo_codec_midi.h"
#include "zevo_channel_real.h"
#include "zevo_channelpool.h"
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_music.h"
#include "zevo_sound.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

const char kVoiceOrigin[] = "CodecMIDIChannel::getSound";

// Sources and destinations of DLS level 1 connection blocks used here.
enum
{
    // These numbers are compared directly with the source, control and destination fields of the
    // collection's connection blocks, so they cannot be renumbered. CodecMIDIVoice::sum() also
    // relies on the order of the destinations for its range test.
    SRC_NONE = 0,
    SRC_LFO = 1,
    SRC_VELOCITY = 2,
    SRC_KEY = 3,
    SRC_EG1 = 4,
    SRC_EG2 = 5,
    CTL_MODULATION = 129,
    CTL_VOLUME = 135,
    CTL_PAN = 138,
    CTL_EXPRESSION = 139,
    DST_ATTENUATION = 1,
    DST_PITCH = 3,
    DST_LFO_FREQUENCY = 260,
    DST_LFO_DELAY = 261,
    DST_EG1_ATTACK = 518,
    DST_EG1_DECAY = 519,
    DST_EG1_RELEASE = 521,
    DST_EG1_SUSTAIN = 522,
    DST_EG2_ATTACK = 778,
    DST_EG2_DECAY = 779,
    DST_EG2_RELEASE = 781,
    DST_EG2_SUSTAIN = 782
};

bool isChannelController(int s)
{
    return s == CTL_MODULATION || s == CTL_VOLUME || s == CTL_PAN || s == CTL_EXPRESSION;
}
// The accept functions are the source filters handed to CodecMIDIVoice::sum(). This one takes the
// LFO and sources from 7 up, except the four channel controllers.
bool acceptLfo(int s)
{
    return s == SRC_LFO || (s >= 7 && !isChannelController(s));
}
bool acceptPlain(int s)
{
    return s != SRC_LFO && s != SRC_EG1 && s != SRC_EG2;
}
bool acceptEG2(int s)
{
    return s == SRC_EG2 || (s >= 7 && !isChannelController(s));
}
// Velocity and key are refused here, unlike in acceptPlain(), so EG2 times and sustain do not vary
// with the note through their source field.
bool acceptEG2Time(int s)
{
    return s == SRC_NONE || (s >= 7 && !isChannelController(s));
}

const float kPi = 3.14159265358979f;

// Amplitudes of half-decibel steps k = -192..0: 10^(k/40), four decimals.
float decibelTable(int halfDb)
{
    static float table[193];
    // The initializer of this static runs once, on the first call, and fills the table before
    // anything is read from it. Step -12 (-6 dB) gives 10^-0.3, stored as 0.5012; steps below
    // about -86 dB round to zero, so such levels are silent.
    static bool made = [] {
        for (int k = -192; k <= 0; k++) {
            double a = pow(10.0, k / 40.0);
            table[k + 192] = a < 0.00005 ? 0.0f : (float)(floor(a * 10000.0 + 0.5) / 10000.0);
        }
        return true;
    }();
    (void)made;
    if (halfDb < -192)
        halfDb = -192;
    if (halfDb > 0)
        halfDb = 0;
    return table[halfDb + 192];
}

const char* const kKeyNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// A stage without a duration gives its start level, which also avoids dividing by zero. A voice
// with no envelope blocks depends on this: its decay has duration 0 and start 0 dB, so it is held
// at full level.
float stageLevel(const MIDIEnvelopeStage& st, float t)
{
    if (st.duration > 0 && t <= st.duration)
        return st.start + (st.end - st.start) * t / st.duration;
    return st.start;
}

// The stage walk both envelopes share. A note released with the pedal up enters the release stage from the
// level reached (`attackInDecibels`: EG1's linear attack counts in decibels there); otherwise the stages run
// on, the decay holding while `holdDecay`. Gives false once the release stage is over.
bool walkEnvelope(MIDIEnvelopeStage* st, int* stage, float* t, float sustain, bool release, bool holdDecay,
    bool attackInDecibels)
{
    if (release && *stage != 2) {
        if (*t >= st[*stage].duration && *stage < 2) {
            *t -= st[*stage].duration;
            (*stage)++;
        }
        float level = stageLevel(st[*stage], *t);
        if (*stage == 1 && level < sustain)
            level = sustain;
        // The attack level is a linear ramp written on a -96..0 scale: -48 means amplitude 0.5,
        // which is -6.02 dB. The release stage counts in real decibels, so the level is converted
        // first. The test against -96 keeps log10f() away from zero.
        if (attackInDecibels && *stage == 0 && level > -96.0f)
            level = 20.0f * log10f(1.0f + level / 96.0f);
        *stage = 2;
        // Finds the time at which the release line passes through this level. With -6.02 dB and a
        // 960 ms release from 0 to -96, t becomes about 60 ms. A flat or zero-length release has
        // no slope to divide by and starts at 0.
        const MIDIEnvelopeStage& r = st[2];
        *t = (r.end == r.start || r.duration == 0) ? 0.0f
                                                   : (level - r.start) / ((r.end - r.start) / r.duration);
    }
    // A loop rather than a single test, because one update step can run past several short stages,
    // and stages of zero length are passed at once. The time left over is carried into the next
    // stage.
    while (*stage <= 2 && *t >= st[*stage].duration) {
        // Pinning the time to the end of the decay keeps the stage from running out while the note
        // is held; the callers then raise the level to the sustain level.
        if (*stage == 1 && holdDecay) {
            *t = st[1].duration;
            break;
        }
        *t -= st[*stage].duration;
        (*stage)++;
    }
    return *stage <= 2;
}

} // namespace

// Entries run from 0.977 ms at index 0 to about 41.6 seconds at index 127; an index outside that
// range gets the nearest end.
float midiTimeCentsTable(int index)
{
    static float table[128];
    static bool made = [] {
        for (int i = 0; i < 128; i++) {
            double ms = 1000.0 * pow(2.0, 31.0 * i / 256.0 - 10.0);
            table[i] = (float)(floor(ms * 1000.0 + 0.5) / 1000.0);
        }
        return true;
    }();
    (void)made;
    return table[index < 0 ? 0 : index > 127 ? 127 : index];
}

// The value 0x80000000 stands for no time at all and must be caught first, since the table's
// smallest entry is not zero. Other values are truncated to a table step: 0 time cents, nominally
// 1000 ms, gives k = 82.58, hence entry 82, about 952 ms.
float midiTimeToMs(long long value)
{
    if (value == (long long)(int32_t)0x80000000)
        return 0.0f;
    // The table's own spacing: each entry is the time its index stands for.
    float k = ((float)value / 65536.0f / 1200.0f + 10.0f) * 256.0f / 31.0f;
    if (k < 0)
        return midiTimeCentsTable(0);
    return midiTimeCentsTable(k >= 127.0f ? 127 : (int)k);
}

// ---- Voices ----

long long CodecMIDIVoice::sum(int destination, bool (*accept)(int source), bool* present) const
{
    long long total = 0;
    *present = false;
    // Only LFO and EG1 destinations fall in this range. For them a velocity or key source scales
    // the block: velocity 64 halves its scale. For attenuation and pitch such a source counts at
    // full scale.
    const bool timed = destination >= DST_LFO_FREQUENCY && destination <= DST_EG1_SUSTAIN;
    for (int i = 0; i < articulationCount; i++) {
        const DLSConnection& c = articulation[i];
        if (c.destination != destination || !accept(c.source))
            continue;
        *present = true;
        // The block adds nothing, yet *present is already true, so a caller can see a present sum
        // of 0 and will use it in place of its default.
        if (c.transform == 1)
            continue;
        double controlFactor = 1.0;
        // The control field scales the block by a value read at the time of the call, which is why
        // updateVolume() and updatePitch() sum their LFO blocks again on each call: a modulation
        // of 64 halves the depth, and moving the controller changes a note that is already
        // sounding.
        switch (c.control) {
        case SRC_VELOCITY:
            controlFactor = velocity / 128.0;
            break;
        case SRC_KEY:
            controlFactor = midiKey / 128.0;
            break;
        case CTL_MODULATION:
            controlFactor = channel->modulation / 128.0;
            break;
        case CTL_VOLUME:
            controlFactor = channel->channelVolume / 128.0;
            break;
        case CTL_PAN:
            controlFactor = channel->pan / 128.0;
            break;
        case CTL_EXPRESSION:
            controlFactor = channel->expression / 128.0;
            break;
        default:
            break;
        }
        double sourceFactor = 1.0;
        if (timed && c.source == SRC_VELOCITY)
            sourceFactor = velocity / 128.0;
        else if (timed && c.source == SRC_KEY)
            sourceFactor = midiKey / 128.0;
        // Each product is cut to an integer toward zero before it is added, and the total is 64
        // bits wide so that several large 32-bit scales cannot overflow it.
        total += (long long)trunc((double)c.scale * sourceFactor * controlFactor);
    }
    return total;
}

// init() asks this before it sets an envelope time. Blocks driven only by velocity or key are
// offsets to a base time; without the base, the stage keeps its default duration.
bool CodecMIDIVoice::hasConstantBlock(int destination) const
{
    for (int i = 0; i < articulationCount; i++)
        if (articulation[i].destination == destination && articulation[i].source == SRC_NONE)
            return true;
    return false;
}

// Resets the per-note state, then overrides the defaults from the articulation. sum() reads
// velocity, midiKey, channel and the articulation pointer and count, so these must be set before
// the call.
void CodecMIDIVoice::init()
{
    released = 0;
    keyScale = 12800;
    eg1Active = 1;
    lfoDelay = lfoFrequency = 0;
    lfoVolumeDepth = lfoPitchDepth = 0;
    eg1[0] = { 0, -96, 0 };
    eg1[1] = { 0, 0, -96 };
    eg1[2] = { 0, 0, -96 };
    eg1Stage = 0;
    eg1Time = 0;
    eg1Sustain = 0;
    eg2[0] = { 0, 0, 1 };
    eg2[1] = { 0, 1, 0 };
    eg2[2] = { 0, 0, 0 };
    eg2Stage = 0;
    eg2Time = 0;
    eg2Sustain = 1;
    eg2Depth = 0;
    eg2Active = 0;
    time = 0;

    bool present = false;
    long long s = sum(DST_ATTENUATION, acceptLfo, &present);
    // The sum is in tenths of a decibel, 16.16 fixed point: 60 × 65536 is 6 dB and gives a depth
    // of 1 - 10^-0.3, about 0.5.
    if (present)
        lfoVolumeDepth = 1.0f - powf(10.0f, -(float)s / (200.0f * 65536.0f));
    s = sum(DST_PITCH, acceptLfo, &present);
    if (present)
        lfoPitchDepth = (float)s / 65536.0f;
    s = sum(DST_LFO_FREQUENCY, acceptPlain, &present);
    // The sum is an absolute pitch in cents where 6900 is 440 Hz; -851 cents gives about 5 Hz.
    if (present)
        lfoFrequency = 440.0f * powf(2.0f, ((float)s / 65536.0f - 6900.0f) / 1200.0f);
    s = sum(DST_LFO_DELAY, acceptPlain, &present);
    if (present)
        lfoDelay = midiTimeToMs(s);
    const int eg1Times[3] = { DST_EG1_ATTACK, DST_EG1_DECAY, DST_EG1_RELEASE };
    for (int i = 0; i < 3; i++) {
        s = sum(eg1Times[i], acceptPlain, &present);
        if (present && hasConstantBlock(eg1Times[i]))
            eg1[i].duration = midiTimeToMs(s);
    }
    s = sum(DST_EG1_SUSTAIN, acceptPlain, &present);
    if (present) {
        // Sustain comes in tenths of a percent, 16.16 fixed point: 1000 is full level (0 dB), 500
        // is -48 dB and 0 is -96 dB.
        eg1Sustain = -96.0f * (1.0f - (float)s / (1000.0f * 65536.0f));
        // Levels outside the decibel table's range are clamped to it.
        eg1Sustain = eg1Sustain < -96.0f ? -96.0f : eg1Sustain > 0.0f ? 0.0f : eg1Sustain;
    }
    s = sum(DST_PITCH, acceptEG2, &present);
    if (present) {
        eg2Depth = (float)s / 65536.0f;
        eg2Active = 1;
    }
    if (eg2Active) {
        const int eg2Times[3] = { DST_EG2_ATTACK, DST_EG2_DECAY, DST_EG2_RELEASE };
        for (int i = 0; i < 3; i++) {
            s = sum(eg2Times[i], acceptEG2Time, &present);
            if (present && hasConstantBlock(eg2Times[i]))
                eg2[i].duration = midiTimeToMs(s);
        }
        s = sum(DST_EG2_SUSTAIN, acceptEG2Time, &present);
        if (present) {
            eg2Sustain = (float)s / (1000.0f * 65536.0f);
            eg2Sustain = eg2Sustain < 0 ? 0 : eg2Sustain > 1 ? 1 : eg2Sustain;
        }
    }
    // Gives every voice a release to fade through. With a zero duration walkEnvelope() would
    // finish at once and free() would cut the wave off abruptly.
    if (eg1[2].duration < 50.0f)
        eg1[2].duration = 50.0f;
}

// The voice ends up linked to itself, so unlinking it a second time changes nothing. The list
// sentinels are what spare this code any null checks.
void CodecMIDIVoice::unlink()
{
    prev->next = next;
    next->prev = prev;
    prev = next = this;
}

void CodecMIDIVoice::stopEngineChannel()
{
    if (!engineChannel || !engineChannel->mRealChannel)
        return;
    // The namespace qualifier is required: inside this method the bare name finds the member
    // itself, which takes no argument.
    Zevo::stopEngineChannel(engineChannel);
    // The real channel is the pool's again: another voice may take it.
    engineChannel->mRealChannel = nullptr;
}

float CodecMIDIVoice::engineVolume() const
{
    float volume = 0.0f;
    if (engineChannel)
        engineChannel->getVolume(&volume);
    return volume;
}

// Returns the voice to the front of the free list, so it is the next one taken. The null
// instrument tells noteOn() and update() that the voice is gone, and key -1 keeps it from matching
// a note. Its next pointer now leads into the free list, so a loop over a channel's voices must
// read next before calling this.
void CodecMIDIVoice::free()
{
    stopEngineChannel();
    instrument = nullptr;
    released = 0;
    key = -1;
    unlink();
    CodecMIDIVoice& head = song->freeVoices;
    next = head.next;
    prev = &head;
    head.next->prev = this;
    head.next = this;
}

ZEVO_RESULT CodecMIDIVoice::updateVolume()
{
    // A released note counts as held while the sustain pedal is down; its release starts at the
    // first update after the pedal comes up.
    const bool held = !released || channel->sustain;
    float a = 1.0f;
    if (eg1Active) {
        MIDIEnvelopeStage* st = eg1;
        if (!walkEnvelope(st, &eg1Stage, &eg1Time, eg1Sustain, released && !channel->sustain, held, true)) {
            free();
            return ZEVO_OK;
        }
        float level = stageLevel(st[eg1Stage], eg1Time);
        if (eg1Stage == 1 && level < eg1Sustain)
            level = eg1Sustain;
        level = level < -96.0f ? -96.0f : level > 0.0f ? 0.0f : level;
        // The attack rises linearly in amplitude, later stages fall linearly in decibels. A level
        // of -48 is thus 0.5 in the attack, while -6 in the decay is half-decibel step -12, or
        // 0.5012.
        a = eg1Stage == 0 ? 1.0f + level / 96.0f : decibelTable((int)(2.0f * level));
    }
    bool present = false;
    long long s = sum(DST_ATTENUATION, acceptLfo, &present);
    if (present)
        lfoVolumeDepth = 1.0f - powf(10.0f, -(float)s / (200.0f * 65536.0f));
    float g = 1.0f;
    if (time >= lfoDelay) {
        g = 1.0f + sinf((time - lfoDelay) * 0.001f * 2.0f * kPi * lfoFrequency) * lfoVolumeDepth;
        // Clamping at 1 means the LFO can only lower the volume, never lift it above the note's
        // own level.
        g = g < 0 ? 0 : g > 1 ? 1 : g;
    }
    const float v = (float)velocity;
    const float cv = (float)channel->channelVolume;
    const float ex = (float)channel->expression;
    // Velocity, channel volume and expression each act as a square over 127² = 16129: velocity 64
    // alone scales the note by about 0.25.
    float volume = (v * v / 16129.0f) * a * (cv * cv / 16129.0f) * (ex * ex / 16129.0f) * gain * g;
    // A release this quiet, about -60 dB, is ended early so that its voice and real channel can be
    // used again. The song's own channel volume is not part of the test, so muting a channel does
    // not end its notes.
    if (eg1Stage == 2 && volume < 1.0f / 1024.0f) {
        free();
        return ZEVO_OK;
    }
    const float level = volume * channel->volume.load(std::memory_order_relaxed);
    ZEVO_RESULT result = ZEVO_OK;
    if (engineChannelPlaying(engineChannel) && level != appliedVolume) {
        result = engineChannel->setVolume(level, false);
        appliedVolume = level;
    }
    // Also catches a wave that has played to its end, and a voice that never got a real channel.
    if (!engineChannelPlaying(engineChannel))
        free();
    return result;
}

ZEVO_RESULT CodecMIDIVoice::updatePitch()
{
    float e = 0;
    if (eg2Active) {
        MIDIEnvelopeStage* st = eg2;
        // With a sustain of zero there is nothing to hold, so the envelope runs on to its end and
        // is then switched off, even while the key is down.
        const bool held = (!released || channel->sustain) && eg2Sustain > 0;
        walkEnvelope(st, &eg2Stage, &eg2Time, eg2Sustain, released && !channel->sustain, held, false);
        if (eg2Stage > 2) {
            eg2Active = 0;
        } else {
            float level = stageLevel(st[eg2Stage], eg2Time);
            if (eg2Stage == 1 && level < eg2Sustain)
                level = eg2Sustain;
            e = level * eg2Depth;
        }
    }
    bool present = false;
    long long s = sum(DST_PITCH, acceptLfo, &present);
    if (present)
        lfoPitchDepth = (float)s / 65536.0f;
    float vibrato = 0;
    if (time >= lfoDelay)
        vibrato = sinf((time - lfoDelay) * 0.001f * 2.0f * kPi * lfoFrequency) * lfoPitchDepth;
    // The bend range is in 1/256 semitones and the wheel is signed around 0: range 512 with wheel
    // 4096 bends up by 2 × 100 × 0.5 = 100 cents.
    const float bend
        = (float)channel->pitchBendRange / 256.0f * 100.0f * (float)channel->pitchWheel / 8192.0f;
    // A keyScale of 12800 makes each key 100 cents. Key 72 on a wave with unity note 60 gives 7200
    // - 6000 = 1200 cents, which doubles the wave's default frequency.
    const float cents
        = bend + e + (float)keyScale * midiKey / 128.0f + (float)fineTune - 100.0f * unityNote + vibrato;
    if (!engineChannel || !engineChannel->mRealChannel || !sound)
        return ZEVO_OK;
    const float hz = powf(2.0f, cents / 1200.0f) * sound->mDefaultFrequency;
    if (hz == appliedFrequency)
        return ZEVO_OK;
    appliedFrequency = hz;
    return engineChannel->setFrequency(hz);
}

ZEVO_RESULT CodecMIDIVoice::updatePan()
{
    if (!engineChannel || !engineChannel->mRealChannel)
        return ZEVO_OK;
    // Maps 0..127 to -1..0.984, with 64 exactly in the centre.
    const float pan = (float)channel->pan / 64.0f - 1.0f;
    if (pan == appliedPan)
        return ZEVO_OK;
    appliedPan = pan;
    return engineChannel->setPan(pan);
}

// ---- Channels: notes and the voices' updates ----

ZEVO_RESULT CodecMIDIChannel::getSound(int key, SoundI** soundOut, const DLSInstrument** instrumentOut,
    int* unityNote, int* fineTune, int* attenuation, int* keyGroup, int* articulationCount,
    const DLSConnection** articulation, bool firstPass)
{
    *soundOut = nullptr;
    const CodecDLS* dls = song->dlsCodec;
    const DLSInstrument* ins = nullptr;
    for (int i = 0; dls && i < dls->numInstruments && !ins; i++)
        if ((int)dls->instruments[i].bank == bank && (int)dls->instruments[i].program == program)
            ins = &dls->instruments[i];
    // An instrument the collection lacks is not an error: the sound stays null and noteOn() plays
    // nothing. An instrument without a region for the key does fail, below.
    if (!ins)
        return ZEVO_OK;
    *instrumentOut = ins;
    const DLSRegion* region = nullptr;
    for (uint32_t r = 0; r < ins->regionCount && !region; r++)
        if (ins->regions[r].keyLow <= key && key <= ins->regions[r].keyHigh)
            region = &ins->regions[r];
    char keyName[16];
    snprintf(keyName, sizeof(keyName), "%s%d", kKeyNames[key % 12], key / 12);
    if (!region || region->tableIndex == 0xFFFFFFFFu) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kVoiceOrigin,
            "Cannot find sample for instrument %s (%d): Key %s (%d)\n", ins->name, (int)number, keyName, key);
        return ZEVO_ERR_FILE_BAD;
    }
    // The link's index is the file's 32 bits: compared unsigned, an index past 2^31 names no wave either.
    const bool waveExists = dls->numWaves > 0 && region->tableIndex < (uint32_t)dls->numWaves;
    // Tuning and attenuation come from the region if it has its own wave sample block, else from
    // the wave, else from defaults with unity note 60. A size of zero marks a block as absent.
    if (region->waveSample.size) {
        *unityNote = region->waveSample.unityNote;
        *fineTune = region->waveSample.fineTune;
        *attenuation = region->waveSample.attenuation;
    } else if (waveExists && dls->waves[region->tableIndex].waveSample.size) {
        const DLSWaveSample& w = dls->waves[region->tableIndex].waveSample;
        *unityNote = w.unityNote;
        *fineTune = w.fineTune;
        *attenuation = w.attenuation;
    } else {
        *unityNote = 60;
        *fineTune = 0;
        *attenuation = 0;
    }
    *keyGroup = region->keyGroup;
    *articulationCount = (int)region->articulationCount;
    *articulation = region->articulation;
    // Instrument articulation replaces the region's list as a whole; the two are not merged.
    if (ins->articulation) {
        *articulationCount = (int)ins->articulationCount;
        *articulation = ins->articulation;
    }
    SoundI* wave = nullptr;
    ZEVO_RESULT result
        = waveExists ? song->dlsSound->getSubSound((int)region->tableIndex, &wave) : ZEVO_ERR_INVALID_PARAM;
    if (result != ZEVO_OK) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kVoiceOrigin,
            "Cannot find sample (%d) for instrument %s (%d): Key %s (%d)\n", (int)region->tableIndex,
            ins->name, (int)number, keyName, key);
        return result;
    }
    // The collection has this wave but no sound object for it. The first pass records the index in
    // wavesUsed; in either pass the note stays silent without an error.
    if (!wave) {
        if (firstPass && song->wavesUsed)
            song->wavesUsed[region->tableIndex] = 1;
        return ZEVO_OK;
    }
    *soundOut = wave;
    return ZEVO_OK;
}

CodecMIDIVoice* CodecMIDI::takeVoice()
{
    if (freeVoices.next == &freeVoices) {
        // Steal: the quietest voice in its release, else the quietest of all.
        CodecMIDIVoice* best = nullptr;
        float bestVolume = 9999.0f;
        bool bestReleased = false;
        for (int c = 0; c < 16; c++) {
            CodecMIDIVoice& head = channels[c].voices;
            for (CodecMIDIVoice* v = head.next; v != &head; v = v->next) {
                const bool inRelease = v->eg1Stage == 2;
                const float volume = v->engineVolume();
                // Any voice in its release beats any that is not, whatever their volumes: a
                // released voice at 0.5 is taken before a held one at 0.1. Volume decides only
                // between voices of the same kind.
                if ((inRelease && !bestReleased) || (inRelease == bestReleased && volume < bestVolume)) {
                    best = v;
                    bestVolume = volume;
                    bestReleased = inRelease;
                }
            }
        }
        if (!best)
            return nullptr;
        best->free();
    }
    // The voice is still linked in the free list when returned; noteOn() has to unlink it.
    CodecMIDIVoice* voice = freeVoices.next;
    return voice == &freeVoices ? nullptr : voice;
}

bool CodecMIDI::allocateRealChannel(CodecMIDIVoice* voice)
{
    ChannelReal* real = nullptr;
    if (!channelPool || channelPool->allocateChannel(&real, -1, false) != ZEVO_OK || !real)
        return false;
    // It runs inside the song's own mix, not the engine's.
    real->setFlagBits(CHANNELREAL_FLAG_IN_MIXER);
    bindSongRealChannel(voice->engineChannel, real);
    return true;
}

ZEVO_RESULT CodecMIDIChannel::noteOn(int key, int velocity, bool firstPass, bool audible)
{
    SoundI* wave = nullptr;
    const DLSInstrument* ins = nullptr;
    int unity = 60, fine = 0, attenuation = 0, group = 0, count = 0;
    const DLSConnection* articulation = nullptr;
    ZEVO_RESULT result
        = getSound(key, &wave, &ins, &unity, &fine, &attenuation, &group, &count, &articulation, firstPass);
    // In the first pass the lookup in getSound() is all that is wanted, so no voice is touched.
    if (firstPass || result != ZEVO_OK || !wave)
        return result;
    // A voice already playing this key is released rather than cut, and gives up its key so that
    // the coming note-off finds the new voice. This runs before the velocity test, so a note-on
    // with velocity 0 acts as a note-off.
    for (CodecMIDIVoice* v = voices.next; v != &voices; v = v->next) {
        if (v->key == key) {
            v->released = 1;
            v->key = -1;
            break;
        }
    }
    if (velocity == 0)
        return ZEVO_OK;
    // Notes of one non-zero key group exclude each other within the channel and are cut at once,
    // without a release. Doing this before takeVoice() lets the new note use a voice freed here.
    if (group) {
        for (CodecMIDIVoice* v = voices.next; v != &voices;) {
            CodecMIDIVoice* n = v->next;
            if (v->keyGroup == group)
                v->free();
            v = n;
        }
    }
    CodecMIDIVoice* voice = song->takeVoice();
    if (!voice)
        return ZEVO_ERR_MEMORY;
    voice->unlink();
    voice->next = voices.next;
    voice->prev = &voices;
    voices.next->prev = voice;
    voices.next = voice;
    voice->channel = this;
    voice->key = key;
    voice->midiKey = (uint8_t)key;
    voice->sound = wave;
    voice->unityNote = (uint8_t)unity;
    voice->fineTune = fine;
    voice->velocity = (uint8_t)velocity;
    voice->instrument = ins;
    voice->keyGroup = group;
    voice->articulationCount = count;
    voice->articulation = articulation;
    // Attenuation uses tenths of a decibel in 16.16 fixed point, and negative values make the note
    // quieter: -120 × 65536 is -12 dB, a gain of about 0.25.
    voice->gain = powf(10.0f, (float)attenuation / (200.0f * 65536.0f));
    voice->init();
    if (isDrum() && !audible)
        return ZEVO_OK;
    if (!song->allocateRealChannel(voice)) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "CodecMIDIChannel::noteOn",
            "Ran out of voices for midi file.  Consider using ZEVO_CREATESOUNDEXINFO::maxpolyphony and "
            "increase.\n");
        // Lack of a real channel costs only this note; returning OK keeps the song playing.
        return ZEVO_OK;
    }
    ChannelI* engine = voice->engineChannel;
    result = engine->startSound(wave, song->channelGroup, true, true, false);
    if (result != ZEVO_OK) {
        voice->free();
        return result;
    }
    // The song holds its waves itself: its voices do not count as plays of the collection's sounds.
    engine->countSound(nullptr);
    // NaN compares unequal to everything, so the first volume, frequency and pan are sure to be
    // sent even if they equal those of the voice's previous note.
    voice->appliedVolume = voice->appliedFrequency = voice->appliedPan = NAN;
    ZEVO_CHECK_RESULT(voice->updatePitch());
    ZEVO_CHECK_RESULT(voice->updateVolume());
    // updateVolume() may have freed the voice, which clears its instrument. Unpausing comes last
    // so that pitch, volume and pan are already in place.
    if (voice->instrument) {
        ZEVO_CHECK_RESULT(voice->updatePan());
        ZEVO_CHECK_RESULT(engine->setPaused(false));
    }
    return ZEVO_OK;
}

// Only marks the voice; the envelopes see the flag, together with the pedal, at the next update.
// Dropping the key stops a second note-off from matching the same voice.
void CodecMIDIChannel::noteOff(int key)
{
    for (CodecMIDIVoice* v = voices.next; v != &voices; v = v->next) {
        if (v->key == key) {
            v->released = 1;
            v->key = -1;
            return;
        }
    }
}

ZEVO_RESULT CodecMIDIChannel::update()
{
    for (CodecMIDIVoice* v = voices.next; v != &voices;) {
        // Read first because updateVolume() can free the voice and relink it into the free list.
        CodecMIDIVoice* n = v->next;
        if (v->instrument) {
            v->updateVolume();
            if (v->instrument) {
                const float step = song->msPerUpdate;
                v->eg1Time += step;
                v->updatePitch();
                v->eg2Time += step;
                v->updatePan();
                v->time += step;
            }
        }
        v = n;
    }
    return ZEVO_OK;
}

} // namespace Zevo
