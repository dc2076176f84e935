/*
 * Plays Standard MIDI Files with the instruments of a DLS collection, on voices the song owns and
 * mixes through its own target unit. Opening takes the collection from a process-wide list, copies
 * the track chunks into memory and runs the song once unheard, to find its length and the waves to
 * load. Playback then moves in updates: readInternal() calls update(), tracks hand due events to
 * the 16 channels, the channels are updated, and the mixed sound is pulled in pieces. Tempo and
 * speed act through calculateTiming(), which has to run after either changes. A backward seek
 * restarts the song and replays its events silently.
 */
#include "zevo_codec_midi.h"

#include "zevo_autocleanup.h"
#include "zevo_channel_software.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_codec_dls.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_music.h"
#include "zevo_sound.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <math.h>
#include <mutex>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace Zevo {

namespace {

const char kOrigin[] = "CodecMIDI::openInternal";

// The cast goes through Codec, so the compiler can adjust the pointer at both steps of the
// inheritance; a cast from void* would not.
CodecMIDI* midiOf(ZEVO_CODEC_STATE* s)
{
    return static_cast<CodecMIDI*>(static_cast<Codec*>(s));
}

ZEVO_RESULT midiOpen(ZEVO_CODEC_STATE* s, unsigned int mode, void* exinfo)
{
    return midiOf(s)->openInternal(mode, (ZEVO_CREATESOUNDEXINFO*)exinfo);
}
ZEVO_RESULT midiClose(ZEVO_CODEC_STATE* s)
{
    return midiOf(s)->closeInternal();
}
ZEVO_RESULT midiRead(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return midiOf(s)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT midiSetPosition(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return midiOf(s)->setPositionInternal(subsound, position, unit);
}
ZEVO_RESULT midiNumChannels(ZEVO_CODEC_STATE* s, int* count)
{
    return midiOf(s)->getMusicNumChannels(count);
}
ZEVO_RESULT midiSetChannelVolume(ZEVO_CODEC_STATE* s, int channel, float volume)
{
    return midiOf(s)->setMusicChannelVolume(channel, volume);
}
ZEVO_RESULT midiGetChannelVolume(ZEVO_CODEC_STATE* s, int channel, float* volume)
{
    return midiOf(s)->getMusicChannelVolume(channel, volume);
}
ZEVO_RESULT midiSetSpeed(ZEVO_CODEC_STATE* s, float speed)
{
    return midiOf(s)->setMusicSpeed(speed);
}
ZEVO_RESULT midiGetSpeed(ZEVO_CODEC_STATE* s, float* speed)
{
    return midiOf(s)->getMusicSpeed(speed);
}

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    // Callbacks and fields not set below stay null or zero.
    memset(&d, 0, sizeof(d));
    d.name = "Zevo MIDI Codec";
    d.version = 0x00010100;
    d.defaultasstream = 1;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = midiOpen;
    d.close = midiClose;
    d.read = midiRead;
    d.setposition = midiSetPosition;
    d.getmusicnumchannels = midiNumChannels;
    d.setmusicchannelvolume = midiSetChannelVolume;
    d.getmusicchannelvolume = midiGetChannelVolume;
    d.setmusicspeed = midiSetSpeed;
    d.getmusicspeed = midiGetSpeed;
    d.type = ZEVO_SOUND_TYPE_MIDI;
    // The size is that of the whole CodecMIDI, because midiOf() treats the state block as one.
    d.size = (int)sizeof(CodecMIDI);
    return d;
}

// MIDI files store numbers with the high byte first; assembling them by shifts gives the same
// result on any host byte order.
uint32_t be32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
uint16_t be16(const unsigned char* p)
{
    return (uint16_t)(p[0] << 8 | p[1]);
}
char printable(unsigned char c)
{
    return c == 0 || c > 127 ? '?' : (char)c;
}

// The DLS collections loaded by MIDI songs, shared by path across the process. Non-blocking opens run on
// worker threads, so the list has a lock of its own.
struct DLSEntry
{
    DLSEntry* next;
    // The key of the list. It is compared over its full 256 bytes, so the bytes after the
    // terminator have to be zero in the entry and in the path looked up.
    char path[256];
    SoundI* sound;
    // The number of open songs holding the entry. closeInternal() unlinks the entry and releases
    // its sound when this falls to 0.
    int count;
};

// The mutex is built on first use, so it exists whenever the first song opens, whatever the order
// of static initialisation.
std::mutex& dlsListLock()
{
    static std::mutex lock;
    return lock;
}

// Head of the singly linked list; read and changed only with dlsListLock() held.
DLSEntry* sDLSList = nullptr;

bool fileExists(const char* path)
{
    struct stat st;
    // Only a regular file counts, so a directory of the same name is passed over.
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Set on a thread while it opens a collection: a MIDI file met there is no collection, and refusing it at once
// keeps the open from reaching for a collection of its own.
thread_local bool tOpeningCollection = false;

/// The shared entry of `path`, its count raised; null when the list holds none.
DLSEntry* findCollection(const char* path)
{
    // The caller holds dlsListLock(). Raising the count in the same locked step as the search
    // keeps another song's close from freeing the entry before the caller uses it.
    DLSEntry* entry = sDLSList;
    while (entry && memcmp(entry->path, path, sizeof(entry->path)) != 0)
        entry = entry->next;
    if (entry)
        entry->count++;
    return entry;
}

/// Opens the collection at `path` without wave data. Anything that opens but is not a DLS collection is refused.
ZEVO_RESULT openCollection(SystemI* system, const char* path, SoundI** out)
{
    *out = nullptr;
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.cbsize = (int)sizeof(ex);
    // The one index in the inclusion list is -1, which names no subsound. The waves the song turns
    // out to need are loaded later, at the end of openInternal().
    int none = -1;
    ex.inclusionlist = &none;
    ex.inclusionlistnum = 1;
    ex.suggestedsoundtype = ZEVO_SOUND_TYPE_DLS;
    SoundI* sound = nullptr;
    // The earlier value is put back rather than false, so a nested open does not clear the mark of
    // the one around it. It is restored before the result is looked at, so no early return leaves
    // the thread marked.
    const bool outer = tOpeningCollection;
    tOpeningCollection = true;
    ZEVO_RESULT result
        = SystemI::createSoundInternal(system, path, ZEVO_OPENONLY | ZEVO_MODE_2D, 0, 0, &ex, false, &sound);
    tOpeningCollection = outer;
    // A missing collection gets an error of its own, so that the caller does not take it for a
    // missing song file.
    if (result == ZEVO_ERR_FILE_NOTFOUND)
        return ZEVO_ERR_PLUGIN_RESOURCE;
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    // The suggested type does not settle what was opened, and openInternal() casts this codec to
    // CodecDLS, so the type is checked here first.
    if (!sound->mCodec || sound->mCodec->mType != ZEVO_SOUND_TYPE_DLS) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kOrigin, "'%s' is not a DLS collection\n", path);
        sound->release();
        return ZEVO_ERR_FORMAT;
    }
    *out = sound;
    return ZEVO_OK;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecMIDI::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

// Derives the length of an update from tempo, division, speed and output rate. An update lasts one
// tick, or the minimum number of samples if a tick is shorter. With tempo 500000, division 96 and
// 48000 Hz a tick is 5.208 ms or 250 samples; a minimum of 512 then gives 512 samples, 2.048 ticks
// and 10.67 ms per update.
void CodecMIDI::calculateTiming()
{
    const float s = speed.load(std::memory_order_relaxed);
    const int rate = outputRate > 0 ? outputRate : 48000;
    const unsigned int minimum = minUpdateSamples > 0 ? (unsigned int)minUpdateSamples : 512u;
    if (smpteTicksPerSecond > 0)
        msPerTick = 1000.0f / smpteTicksPerSecond;
    else
        msPerTick = (float)tempo / (float)division * 0.001f;
    // A speed of 0 holds the song where it is while its voices go on sounding.
    if (!(s > 0.0f)) {
        // Updates keep a non-zero sample length here, so reading still goes forward while the tick
        // position stands still. Returning now also avoids dividing by the zero speed.
        samplesPerUpdate = minimum;
        ticksPerUpdate = 0.0f;
        msPerUpdate = (float)samplesPerUpdate * 1000.0f / (float)rate;
        return;
    }
    msPerTick /= s;
    const float samplesPerTick = (float)rate * msPerTick * 0.001f;
    float rounded = samplesPerTick + 0.5f;
    // Converting a float of 2^32 or more to unsigned int is undefined, so the value is capped at
    // 4294967040, the largest float below that.
    unsigned int perUpdate = rounded >= 4294967040.0f ? 0xFFFFFF00u : (unsigned int)rounded;
    samplesPerUpdate = perUpdate > minimum ? perUpdate : minimum;
    ticksPerUpdate = samplesPerTick > 0 ? (float)samplesPerUpdate / samplesPerTick : 0.0f;
    msPerUpdate = ticksPerUpdate * msPerTick;
}

bool CodecMIDI::hasInstrument(int bank, int program) const
{
    if (!dlsCodec)
        return false;
    // The banks are compared as int, so a collection bank with its top bit set matches the
    // negative value channel 10 uses.
    for (int i = 0; i < dlsCodec->numInstruments; i++)
        if ((int)dlsCodec->instruments[i].bank == bank && (int)dlsCodec->instruments[i].program == program)
            return true;
    return false;
}

// Puts the song back at tick 0 with its tables kept. A full reset also forgets which track uses
// each channel and the volumes set by the caller; openInternal() does that once, while later
// resets keep both. The speed returns to 1 in either case, so a caller that wants to keep it has
// to save it.
void CodecMIDI::reset(bool full)
{
    for (int t = 0; tracks && t < numTracks; t++) {
        CodecMIDITrack& tr = tracks[t];
        tr.position = 0;
        tr.nextEventTick = 0;
        tr.ended = 0;
        tr.runningStatus = 0;
        tr.pendingDelta = 0;
    }
    // The voice lists are circular, with the list head as a member of the ring: an empty list
    // points to itself, and linking needs no null tests.
    freeVoices.prev = freeVoices.next = &freeVoices;
    for (int v = 0; voices && v < maxPolyphony; v++) {
        CodecMIDIVoice& voice = voices[v];
        // The sound is stopped before the voice is relinked. Each voice goes to the tail of the
        // free list whichever list held it, so the channel lists are simply emptied afterwards.
        voice.stopEngineChannel();
        voice.instrument = nullptr;
        voice.released = 0;
        voice.key = -1;
        voice.prev = freeVoices.prev;
        voice.next = &freeVoices;
        freeVoices.prev->next = &voice;
        freeVoices.prev = &voice;
    }
    for (int c = 0; channels && c < 16; c++) {
        CodecMIDIChannel& ch = channels[c];
        ch.voices.prev = ch.voices.next = &ch.voices;
        // Numbers run from 1 to 16, so the test for channel 10 elsewhere means index 9.
        ch.number = (uint8_t)(c + 1);
        ch.bank = 0;
        ch.program = 0;
        ch.modulation = 0;
        ch.channelVolume = 100;
        ch.pan = 64;
        ch.expression = 127;
        ch.pitchWheel = 0;
        ch.sustain = 0;
        // The range has whole semitones in the high byte: 512 is 2 << 8, or two semitones.
        // Controllers 6 and 38 write the two bytes.
        ch.pitchBendRange = 512;
        // -1 means no parameter is selected. OR-ing controller 100 into it leaves -1, so data
        // entry has no effect until controller 101 has come.
        ch.rpn = -1;
        ch.song = this;
        if (full) {
            ch.track = nullptr;
            ch.volume.store(1.0f, std::memory_order_relaxed);
        }
    }
    tickPosition = 0;
    msPosition = 0;
    samplePosition = 0;
    samplesLeftInUpdate = 0;
    speed.store(1.0f, std::memory_order_relaxed);
    tempo = 500000;
    // Comes last because it reads the speed and tempo set just above.
    calculateTiming();
}

// Runs one update: events due at the present tick come first, so that the channel updates see
// their effect, and the clock moves after both. With audible false the events are followed without
// being heard, as seeking needs.
ZEVO_RESULT CodecMIDI::update(bool withLock, bool audible)
{
    if (withLock && mSystem)
        mSystem->enterCrit(ZEVO_CRIT_DSP);
    for (int t = 0; t < tracksRead; t++)
        tracks[t].process(false, audible);
    for (int c = 0; c < 16; c++)
        channels[c].update();
    // The steps are read only now because a tempo event handled above may have recalculated them.
    samplePosition += samplesPerUpdate;
    tickPosition += ticksPerUpdate;
    if (withLock && mSystem)
        mSystem->leaveCrit(ZEVO_CRIT_DSP);
    return ZEVO_OK;
}

// The steps depend on one another: the collection and voices must exist before the first pass, the
// first pass before the waves are loaded, and a reset follows so that playback starts at tick 0.
// An early return leaves what was built in the members, where closeInternal() can find it.
ZEVO_RESULT CodecMIDI::openInternal(unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo)
{
    mType = ZEVO_SOUND_TYPE_MIDI;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "attempting to open as MIDI..\n");
    // Refuses a MIDI file offered as a collection on this thread, before anything is read or
    // allocated.
    if (tOpeningCollection)
        return ZEVO_ERR_FORMAT;
    int size = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&size));
    // A window of unknown length reaches to the end of the file.
    if (size <= 0)
        size = mFile->mFileSize;
    const unsigned int fileSize = size > 0 ? (unsigned int)size : 0;

    unsigned char header[14];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(header, 1, 14, &got));
    if (got < 14 || memcmp(header, "MThd", 4) != 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kOrigin, "'HThd' ID check failed [%c%c%c%c]\n",
            printable(header[0]), printable(header[1]), printable(header[2]), printable(header[3]));
        return ZEVO_ERR_FORMAT;
    }
    tempo = 500000;
    speed.store(1.0f, std::memory_order_relaxed);
    format = be16(header + 8);
    // One more slot than the header announces; the chunk loop below fills as many as it finds, up
    // to this number.
    numTracks = be16(header + 10) + 1;
    division = be16(header + 12);
    smpteTicksPerSecond = 0;
    if (division & 0x8000) {
        // SMPTE time: frames a second (29 meaning 29.97) times ticks per frame; tempo events do not apply.
        int fps = -(int)(int8_t)(division >> 8);
        float frames = fps == 29 ? 29.97f : (float)fps;
        int perFrame = division & 0xFF;
        smpteTicksPerSecond = frames * (float)perFrame;
        // A rate of zero ticks a second would later be divided by, so the file is refused, as is a
        // division of 0 below.
        if (!(smpteTicksPerSecond > 0))
            return ZEVO_ERR_FORMAT;
    } else if (division == 0) {
        return ZEVO_ERR_FORMAT;
    }
    maxPolyphony = exinfo && exinfo->maxpolyphony > 0 ? exinfo->maxpolyphony : 64;
    minUpdateSamples = exinfo && exinfo->minmidigranularity ? (int)exinfo->minmidigranularity : 512;
    outputRate = mSystem && mSystem->mSampleRate > 0 ? mSystem->mSampleRate : 48000;

    // The collection: the caller's, else the system's general MIDI one.
    char path[256] = "";
    if (exinfo && exinfo->dlsname) {
        stringCopy(path, exinfo->dlsname, sizeof(path));
    } else if (const char* windir = getenv("windir")) {
        snprintf(path, sizeof(path), "%s/system32/drivers/gm.dls", windir);
        if (!fileExists(path)) {
            snprintf(path, sizeof(path), "%s/system32/drivers/etc/gm.dls", windir);
            if (!fileExists(path))
                return ZEVO_ERR_PLUGIN_RESOURCE;
        }
    }
    // The list is looked up and changed under its lock, but the collection is opened outside it: opening a file
    // runs the codec scan, which can come back here.
    DLSEntry* entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(dlsListLock());
        entry = findCollection(path);
    }
    if (!entry) {
        SoundI* sound = nullptr;
        ZEVO_CHECK_RESULT(openCollection(mSystem, path, &sound));
        DLSEntry* made = (DLSEntry*)ZEVO_Memory_Calloc(sizeof(DLSEntry));
        if (!made) {
            sound->release();
            return ZEVO_ERR_MEMORY;
        }
        memcpy(made->path, path, sizeof(path));
        made->sound = sound;
        made->count = 1;
        {
            // Another song may have entered the same collection meanwhile: the first entry is kept.
            std::lock_guard<std::mutex> lock(dlsListLock());
            // The second lookup and the insertion share one hold of the lock, so a path cannot be
            // entered twice. If another song won, its entry now carries this song's count, and the
            // sound opened here is released after the lock is dropped.
            entry = findCollection(path);
            if (!entry) {
                DLSEntry** tail = &sDLSList;
                while (*tail)
                    tail = &(*tail)->next;
                *tail = made;
            }
        }
        if (entry) {
            sound->release();
            ZEVO_Memory_Free(made);
        } else {
            entry = made;
        }
    }
    dlsEntry = entry;
    dlsSound = entry->sound;
    dlsCodec = static_cast<CodecDLS*>(dlsSound->mCodec);

    // The track table and the voices are bounded by the file: a track takes a chunk header at least.
    if ((unsigned int)numTracks > fileSize / 8 + 1)
        numTracks = (int)(fileSize / 8 + 1);
    tracks = (CodecMIDITrack*)ZEVO_Memory_Calloc(sizeof(CodecMIDITrack) * (size_t)numTracks);
    voices = (CodecMIDIVoice*)ZEVO_Memory_Calloc(sizeof(CodecMIDIVoice) * (size_t)maxPolyphony);
    channels = (CodecMIDIChannel*)ZEVO_Memory_Calloc(sizeof(CodecMIDIChannel) * 16);
    if (!tracks || !voices || !channels)
        return ZEVO_ERR_MEMORY;
    ZEVO_CHECK_RESULT(createEngineChannels());
    for (int v = 0; v < maxPolyphony; v++) {
        voices[v].song = this;
        voices[v].key = -1;
        // A voice linked to itself belongs to no list; reset(true) below moves it to the free
        // list.
        voices[v].prev = voices[v].next = &voices[v];
        voices[v].engineChannel = &engineChannels[v];
    }

    memset(&waveFormat, 0, sizeof(waveFormat));
    waveFormat.lengthbytes = fileSize;
    // Float output unless the caller asks for 16-bit; readInternal() takes its frame size from
    // this field.
    waveFormat.format = exinfo && exinfo->format == ZEVO_SOUND_FORMAT_PCM16 ? ZEVO_SOUND_FORMAT_PCM16
                                                                            : ZEVO_SOUND_FORMAT_PCMFLOAT;
    waveFormat.channels = 2;
    waveFormat.frequency = outputRate;
    waveformat = &waveFormat;

    // The chunks: each "MTrk" becomes a track; those beyond the table are dropped.
    unsigned int offset = 14;
    tracksRead = 0;
    // The test for 8 bytes keeps the unsigned subtraction from wrapping on a tiny file.
    while (fileSize >= 8 && offset < fileSize - 8) {
        ZEVO_CHECK_RESULT(fileSeek(offset));
        unsigned char chunk[8];
        ZEVO_RESULT result = fileRead(chunk, 1, 8, &got);
        if (result != ZEVO_OK || got < 8)
            break;
        unsigned int length = be32(chunk + 4);
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "chunk: id %c%c%c%c size %d\n",
            printable(chunk[0]), printable(chunk[1]), printable(chunk[2]), printable(chunk[3]), (int)length);
        // The length is cut to what the file still holds, so the offset can neither wrap nor pass
        // the end. In a 100-byte file, a chunk at 14 that claims 0xFFFFFFFF bytes becomes 78 long
        // and the loop ends at 100.
        if (length > fileSize - offset - 8)
            length = fileSize - offset - 8;
        if (memcmp(chunk, "MTrk", 4) == 0 && tracksRead < numTracks) {
            CodecMIDITrack& tr = tracks[tracksRead];
            tr.song = this;
            tr.index = tracksRead;
            // An empty track still gets one byte, so a null result means only that memory ran out.
            tr.data = (unsigned char*)ZEVO_Memory_Alloc(length ? length : 1);
            if (!tr.data)
                return ZEVO_ERR_MEMORY;
            result = fileRead(tr.data, 1, length, &got);
            // A track cut short by the end of the file is kept, with the bytes that were read as
            // its size.
            if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
                return result;
            tr.size = got;
            tracksRead++;
        }
        offset += 8 + length;
        debugLog(
            ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "offset = %d / %d\n", (int)offset, (int)fileSize);
    }

    calculateTiming();
    reset(true);
    int numWaves = dlsCodec->numWaves;
    wavesUsed = (uint8_t*)ZEVO_Memory_Calloc(numWaves > 0 ? (size_t)numWaves : 1);
    if (!wavesUsed)
        return ZEVO_ERR_MEMORY;

    // The first pass: every event once, silently, for the length and the waves the song plays.
    inFirstPass = true;
    // One below 0xFFFFFFFF, which stands for an unknown length. At 48000 Hz the limit is about
    // 24.8 hours.
    const double longest = 4294967294.0;
    bool unknown = false;
    for (;;) {
        int done = 0;
        for (int t = 0; t < tracksRead; t++)
            tracks[t].process(true, true);
        float nextTick = -1;
        for (int t = 0; t < tracksRead; t++) {
            // An empty track counts as finished, since process() leaves it at once and never marks
            // it ended.
            if (tracks[t].ended || !tracks[t].data || !tracks[t].size)
                done++;
            else if (nextTick < 0 || tracks[t].nextEventTick < nextTick)
                nextTick = tracks[t].nextEventTick;
        }
        if (done >= tracksRead)
            break;
        // Idle stretches are crossed in one step of as many 10-tick steps as they span.
        double steps = 1;
        // From tick 0 with the next event at 485 this makes 48 steps to tick 480; one more step
        // reaches 490, where the event is handled. The jump stops short of the next event, so a
        // tempo change is not skipped and one tempo holds for the whole stretch.
        if (nextTick > tickPosition + 10)
            steps = floor((nextTick - tickPosition) / 10.0);
        const double msPer10 = smpteTicksPerSecond > 0 ? 10.0 * 1000.0 / smpteTicksPerSecond
                                                       : (double)tempo / (double)division * 0.001 * 10.0;
        tickPosition = (float)(tickPosition + 10.0 * steps);
        msPosition = (float)(msPosition + msPer10 * steps);
        if ((double)msPosition * 0.001 * outputRate >= longest) {
            unknown = true;
            break;
        }
    }
    inFirstPass = false;
    // A caller that passes a length of 0xFFFFFFFF asks for the unknown length itself.
    if (unknown || (exinfo && exinfo->length == 0xFFFFFFFFu))
        waveFormat.lengthpcm = 0xFFFFFFFFu;
    else
        waveFormat.lengthpcm = (unsigned int)((double)msPosition * 0.001 * outputRate);
    // As a sample the whole song is held and mixed at the open: bounded before its waves are loaded.
    if (SongSampleBudget::rendersAsSample(mode)) {
        ZEVO_CHECK_RESULT(SongSampleBudget::checkLength(kOrigin, waveFormat.lengthpcm, waveFormat.format));
        sampleBudget.start(mode);
    }

    int used = 0;
    // A channel gets its track with its first event, so this count is right only after the first
    // pass.
    for (int c = 0; c < 16; c++)
        if (channels[c].track)
            used++;
    metaData(9, "Number of channels", &used, 4, ZEVO_TAGDATATYPE_INT, false);

    for (int w = 0; w < numWaves; w++) {
        if (!wavesUsed[w])
            continue;
        // Only waves marked during the first pass are loaded; the rest of the collection stays out
        // of memory.
        ZEVO_RESULT result = dlsSound->loadSubSound(w, ZEVO_MODE_2D);
        if (result != ZEVO_OK) {
            ZEVO_Memory_Free(wavesUsed);
            wavesUsed = nullptr;
            return ZEVO_TRACE(result);
        }
    }
    ZEVO_Memory_Free(wavesUsed);
    wavesUsed = nullptr;
    for (int i = 0; i < dlsCodec->numInstruments; i++)
        debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOrigin, "%3d: %-20s: Bank %08x Program %4d\n", i,
            dlsCodec->instruments[i].name, dlsCodec->instruments[i].bank, dlsCodec->instruments[i].program);

    // Takes the song back to the start after the first pass, keeping the channel tracks that
    // getMusicNumChannels() counts.
    reset(false);
    numsubsounds = 0;
    // The song is in memory now; the file stays with the codec, which sound creation may still discard after
    // this open (the file is then closed with it), so it is not freed here.
    return ZEVO_OK;
}

// Builds the mixing side from the output inwards: target unit, channel group, channels, pool. Each
// part is stored in its member before the next step can fail, so releaseEngineChannels() can take
// down an unfinished set. Voice, engine channel and real channel with the same index belong
// together, and there are maxPolyphony of each.
ZEVO_RESULT CodecMIDI::createEngineChannels()
{
    if (!mSystem)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_RESULT result = createSongTargetUnit(mSystem, "Zevo MIDI Target Unit", &targetUnit, &jobList);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    void* groupMemory = ZEVO_Memory_Calloc(sizeof(ChannelGroupI));
    if (!groupMemory)
        return ZEVO_ERR_MEMORY;
    channelGroup = new (groupMemory) ChannelGroupI();
    initSongChannelGroup(channelGroup, mSystem, targetUnit);
    unitBlockCounter = 1;

    ZEVO_CHECK_RESULT(allocateSongChannels(maxPolyphony, &engineChannels, &realChannels));
    void* poolMemory = ZEVO_Memory_Calloc(sizeof(ChannelPool));
    if (!poolMemory)
        return ZEVO_ERR_MEMORY;
    channelPool = new (poolMemory) ChannelPool();
    result = channelPool->init(mSystem, nullptr, maxPolyphony);
    // The loop stops at the first failure and keeps that result for the return below.
    for (int i = 0; result == ZEVO_OK && i < maxPolyphony; i++) {
        result = initSongEngineChannel(&engineChannels[i], i, mSystem);
        if (result == ZEVO_OK)
            result = channelPool->setChannel(i, &realChannels[i]);
    }
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    return ZEVO_OK;
}

// Undoes createEngineChannels() in reverse order, so a part goes before the one it was attached
// to. The null tests let it run after a partial setup, and a second time.
void CodecMIDI::releaseEngineChannels()
{
    for (int i = 0; engineChannels && i < maxPolyphony; i++)
        releaseSongEngineChannel(&engineChannels[i]);
    if (channelPool) {
        // The song owns its real channels and ends their lifetime below, not the pool, which they forget.
        for (int i = 0; channelPool->mChannel && i < channelPool->mNumChannels; i++)
            channelPool->mChannel[i] = nullptr;
        for (int i = 0; realChannels && i < maxPolyphony; i++)
            realChannels[i].mPool = nullptr;
        channelPool->release();
        channelPool = nullptr;
    }
    freeSongChannels(maxPolyphony, &engineChannels, &realChannels);
    if (channelGroup) {
        // The group was built by placement new in memory from the library's allocator, so its
        // destructor is called by hand before that memory is freed.
        channelGroup->ChannelGroupI::~ChannelGroupI();
        ZEVO_Memory_Free(channelGroup);
        channelGroup = nullptr;
    }
    releaseSongTargetUnit(&targetUnit, &jobList);
}

// Fills the buffer in pieces that end at the nearest of three limits: the end of the update, of
// the request, or of a DSP block. With updates of 512 and blocks of 1024, a request for 1200
// samples is served as 512, 512 and 176, and 336 samples of the last update wait for the next
// call. A null buffer moves the song on without mixing.
ZEVO_RESULT CodecMIDI::readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    const bool asFloat = waveFormat.format == ZEVO_SOUND_FORMAT_PCMFLOAT;
    const size_t frameBytes = 2 * (asFloat ? 4 : 2);
    if (buffer)
        memset(buffer, 0, (size_t)samples * frameBytes);
    const unsigned int block = mSystem && mSystem->mDSPBlockSize ? mSystem->mDSPBlockSize : 1024;
    unsigned int done = 0;
    while (done < samples) {
        if (samplesLeftInUpdate == 0) {
            // update() takes and leaves the DSP lock itself, before the mixing below takes it
            // again. The new update length is copied afterwards, since an event may have changed
            // it.
            update(true, true);
            samplesLeftInUpdate = samplesPerUpdate;
        }
        unsigned int piece = samplesLeftInUpdate;
        if (piece > samples - done)
            piece = samples - done;
        if (piece > block)
            piece = block;
        if (buffer && mSystem) {
            mSystem->enterCrit(ZEVO_CRIT_DSP);
            // The connection lock is taken inside the DSP lock and given back first. Both cover
            // only the pull, not the budget count after it.
            mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
            ZEVO_RESULT result = pullSongTargetUnit(targetUnit, jobList, &unitBlockCounter,
                (unsigned char*)buffer + (size_t)done * frameBytes, waveFormat.format, piece);
            mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
            mSystem->leaveCrit(ZEVO_CRIT_DSP);
            if (result == ZEVO_OK)
                result = sampleBudget.count("CodecMIDI::read", realChannels, maxPolyphony, piece);
            if (result != ZEVO_OK)
                return ZEVO_TRACE(result);
        }
        done += piece;
        samplesLeftInUpdate -= piece;
    }
    if (samplesRead)
        *samplesRead = samples;
    return ZEVO_OK;
}

// Positions are in samples, the only unit the description offers, so the unit and subsound
// arguments are ignored. The song can only be run forwards: a target behind the present position
// starts again from tick 0.
ZEVO_RESULT CodecMIDI::setPositionInternal(int, unsigned int position, unsigned int)
{
    if (position == samplePosition)
        return ZEVO_OK;
    if (position < samplePosition) {
        // reset() sets the speed to 1, so it is saved, put back and the timing worked out again
        // before the replay.
        const float keep = speed.load(std::memory_order_relaxed);
        reset(false);
        speed.store(keep, std::memory_order_relaxed);
        calculateTiming();
    }
    // Whole updates are run, so the song stops at the first boundary at or after the target: with
    // updates of 512, position 1000 ends at 1024.
    while (samplePosition < position)
        update(true, false);
    // Drops what was left of the old update, so the next read starts with a new one.
    samplesLeftInUpdate = 0;
    return ZEVO_OK;
}

ZEVO_RESULT CodecMIDI::closeInternal()
{
    if (dlsEntry) {
        DLSEntry* unlinked = nullptr;
        {
            std::lock_guard<std::mutex> lock(dlsListLock());
            DLSEntry* entry = (DLSEntry*)dlsEntry;
            // Count and list change under one lock, so a song opening at this moment either finds
            // the entry with a count above 0 or does not find it. The sound is released after the
            // lock is dropped.
            if (--entry->count <= 0) {
                DLSEntry** link = &sDLSList;
                while (*link && *link != entry)
                    link = &(*link)->next;
                if (*link)
                    *link = entry->next;
                unlinked = entry;
            }
        }
        if (unlinked) {
            unlinked->sound->release();
            ZEVO_Memory_Free(unlinked);
        }
        dlsEntry = nullptr;
        dlsSound = nullptr;
        dlsCodec = nullptr;
    }
    // The tables are tested for null, so closing also works after an open that stopped halfway.
    for (int t = 0; tracks && t < numTracks; t++)
        if (tracks[t].data)
            ZEVO_Memory_Free(tracks[t].data);
    if (tracks)
        ZEVO_Memory_Free(tracks);
    tracks = nullptr;
    releaseEngineChannels();
    if (voices)
        ZEVO_Memory_Free(voices);
    voices = nullptr;
    if (channels)
        ZEVO_Memory_Free(channels);
    channels = nullptr;
    if (wavesUsed)
        ZEVO_Memory_Free(wavesUsed);
    wavesUsed = nullptr;
    waveformat = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT CodecMIDI::getMusicNumChannels(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    int used = 0;
    for (int c = 0; channels && c < 16; c++)
        if (channels[c].track)
            used++;
    *count = used;
    return ZEVO_OK;
}

ZEVO_RESULT CodecMIDI::setMusicChannelVolume(int channel, float volume)
{
    // Channels count from 0 here. The range is tested in negated form so that NaN, which fails
    // every comparison, is refused too.
    if (channel < 0 || channel > 15 || !(volume >= 0.0f && volume <= 1.0f) || !channels)
        return ZEVO_ERR_INVALID_PARAM;
    channels[channel].volume.store(volume, std::memory_order_relaxed);
    return ZEVO_OK;
}

ZEVO_RESULT CodecMIDI::getMusicChannelVolume(int channel, float* volume)
{
    if (channel < 0 || channel > 15 || !volume || !channels)
        return ZEVO_ERR_INVALID_PARAM;
    *volume = channels[channel].volume.load(std::memory_order_relaxed);
    return ZEVO_OK;
}

// Accepts 0, which holds the song in place, and refuses negative, infinite and NaN speeds. The new
// timing counts from the next update; the one being read keeps its length.
ZEVO_RESULT CodecMIDI::setMusicSpeed(float value)
{
    if (!(value >= 0.0f) || !isfinite(value))
        return ZEVO_ERR_INVALID_PARAM;
    if (mSystem)
        mSystem->enterCrit(ZEVO_CRIT_DSP);
    // The DSP lock keeps update() from running between the several timing fields that are
    // rewritten here.
    speed.store(value, std::memory_order_relaxed);
    calculateTiming();
    if (mSystem)
        mSystem->leaveCrit(ZEVO_CRIT_DSP);
    return ZEVO_OK;
}

ZEVO_RESULT CodecMIDI::getMusicSpeed(float* value)
{
    if (!value)
        return ZEVO_ERR_INVALID_PARAM;
    *value = speed.load(std::memory_order_relaxed);
    return ZEVO_OK;
}

// ---- Tracks ----

bool CodecMIDITrack::readByte(uint8_t* value)
{
    if (position >= size) {
        // Running out of data marks the track ended, so callers may drop the error and the event
        // loop still stops.
        ended = 1;
        return false;
    }
    *value = data[position++];
    return true;
}

// Reads a number of 7 bits per byte, high part first, where a set top bit means another byte
// follows: 0x81 0x48 gives 1 << 7 | 72 = 200. Four bytes hold at most 0x0FFFFFFF.
bool CodecMIDITrack::readVarLen(unsigned int* value)
{
    unsigned int v = 0;
    for (int i = 0; i < 4; i++) {
        uint8_t b = 0;
        if (!readByte(&b))
            return false;
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            return true;
        }
    }
    // A fifth byte: a malformed number ends the track.
    ended = 1;
    return false;
}

// Handles the events due at the song's tick position and stops in front of the first later one.
// The track's clock adds up its own deltas, so handling an event late in an update does not delay
// the ones after it.
ZEVO_RESULT CodecMIDITrack::process(bool firstPass, bool audible)
{
    if (!data || !size || ended)
        return ZEVO_OK;
    CodecMIDI* s = song;
    while (s->tickPosition >= nextEventTick && !ended) {
        if (!pendingDelta) {
            unsigned int delta = 0;
            if (!readVarLen(&delta))
                return ZEVO_ERR_FILE_EOF;
            nextEventTick += (float)delta;
        }
        if (s->tickPosition < nextEventTick) {
            // The delta is already read but its event is not due. Without this mark the next call
            // would take the event's status byte for another delta.
            pendingDelta = 1;
            return ZEVO_OK;
        }
        pendingDelta = 0;
        uint8_t status = 0;
        if (!readByte(&status))
            return ZEVO_ERR_FILE_EOF;
        bool running = false;
        uint8_t first = 0;
        if (status < 0x80) {
            // Under running status the byte just read is the event's first data byte, so it is
            // passed on to the channel instead of being read again.
            first = status;
            status = runningStatus;
            running = true;
        }
        if (running && (status < 0x80 || status >= 0xF0)) {
            // A data byte after a system or meta event (or before any event) is ignored.
            continue;
        }
        if (status >= 0x80 && status < 0xF0) {
            CodecMIDIChannel& ch = s->channels[status & 15];
            // Set before the call because the channel reads its data bytes from this track; if
            // several tracks use one channel, the latest to send is the one read.
            ch.track = this;
            ch.process(status, running, first, firstPass, audible);
        } else if (status == 0xF0 || status == 0xF7) {
            unsigned int length = 0;
            if (!readVarLen(&length))
                return ZEVO_ERR_FILE_EOF;
            // The position never exceeds the size, so the subtraction cannot wrap; an overlong
            // length moves to the end, and the track ends at the next read.
            position = length > size - position ? size : position + length;
        } else if (status == 0xFF) {
            uint8_t type = 0;
            unsigned int length = 0;
            if (!readByte(&type) || !readVarLen(&length))
                return ZEVO_ERR_FILE_EOF;
            if (length > size - position)
                length = size - position;
            const unsigned char* p = data + position;
            // The position moves past the data before the type is looked at, so unknown types are
            // skipped whole.
            position += length;
            static const char* const kTexts[] = { nullptr, "Text", "Copyright", nullptr, "Instrument",
                "Lyric", "Marker", "Cue Point", "Patch Name", "Port Name" };
            if (type >= 0x80) {
            } else if (type == 0x00) {
                if (length == 0)
                    s->sequenceNumber = index;
                else if (length <= 4) {
                    int v = 0;
                    for (unsigned int i = 0; i < length; i++)
                        v = (int)((unsigned int)v << 8 | p[i]);
                    s->sequenceNumber = v;
                }
            } else if ((type >= 0x01 && type <= 0x09) || type == 0x7F) {
                // Tags are added in the first pass only; otherwise playing or seeking would add
                // them again.
                if (firstPass) {
                    char name[32];
                    const char* tag = type == 0x7F ? "Proprietory Data" : kTexts[type];
                    // The table has no text for type 3, because its tag is built with the track's
                    // index.
                    if (type == 0x03) {
                        snprintf(name, sizeof(name), "Track %d Name", index);
                        tag = name;
                    }
                    s->metaData(7, tag, (void*)p, length, ZEVO_TAGDATATYPE_STRING, false);
                    if (type == 0x01) {
                        int ms = (int)s->msPosition;
                        s->metaData(7, "Text (Time Ms)", &ms, 4, ZEVO_TAGDATATYPE_INT, false);
                    }
                }
            } else if (type == 0x21) {
                if (length)
                    port = p[0];
            } else if (type == 0x2F) {
                ended = 1;
            } else if (type == 0x51) {
                if (length >= 3 && s->smpteTicksPerSecond <= 0) {
                    // Microseconds per quarter note, high byte first: 07 A1 20 is 500000, or 120
                    // beats a minute. The timing is recalculated at once, so it already holds for
                    // the update in progress.
                    unsigned int t = (unsigned int)p[0] << 16 | (unsigned int)p[1] << 8 | p[2];
                    // A tempo of 0 keeps the one in force.
                    if (t) {
                        s->tempo = t;
                        s->calculateTiming();
                    }
                }
            } else if (type == 0x54) {
                memcpy(s->smpteOffset, p, length < 5 ? length : 5);
            } else if (type == 0x58) {
                memcpy(s->timeSignature, p, length < 4 ? length : 4);
            } else if (type == 0x59) {
                memcpy(s->keySignature, p, length < 2 ? length : 2);
            }
        }
        // System and meta events are stored too, so a data byte straight after one meets a status
        // of 0xF0 or above and is ignored.
        runningStatus = status;
    }
    return ZEVO_OK;
}

// ---- Channels ----

ZEVO_RESULT CodecMIDIChannel::process(
    uint8_t status, bool runningStatus, uint8_t firstData, bool firstPass, bool audible)
{
    // reset() clears the bank, so channel 10 gets its drum bank again at each event; the bank
    // controllers below leave this channel alone.
    if (number == 10)
        bank = (int)0x80000000;
    if (status >= 0xF0 || !track)
        return ZEVO_OK;
    // Only the first data byte can have been read already by the track; the second always comes
    // from the track.
    auto data = [&](uint8_t* out, bool useFirst) {
        if (useFirst) {
            *out = firstData;
            return true;
        }
        return track->readByte(out);
    };
    uint8_t a = 0, b = 0;
    switch (status & 0xF0) {
    case 0x90:
        if (!data(&a, runningStatus) || !data(&b, false))
            return ZEVO_ERR_FILE_EOF;
        noteOnVelocity = b;
        // Notes are passed on in the first pass too, unlike the note-offs below, because that pass
        // collects the waves the song plays.
        return noteOn(a & 0x7F, b & 0x7F, firstPass, audible);
    case 0x80:
        if (!data(&a, runningStatus) || !data(&b, false))
            return ZEVO_ERR_FILE_EOF;
        noteOffVelocity = b;
        if (!firstPass)
            noteOff(a & 0x7F);
        return ZEVO_OK;
    case 0xA0:
        if (!data(&a, runningStatus) || !data(&b, false))
            return ZEVO_ERR_FILE_EOF;
        aftertouchKey = a;
        aftertouchPressure = b;
        return ZEVO_OK;
    case 0xB0:
        if (!data(&a, runningStatus) || !data(&b, false))
            return ZEVO_ERR_FILE_EOF;
        switch (a) {
        case 0:
        case 32:
            if (number != 10) {
                // Controller 0 sets the high part and clears the low, controller 32 adds the low:
                // 1 and then 2 give 0x102. A bank in which the collection has no instrument for
                // the current program falls back to 0.
                bank = a == 0 ? (int)b << 8 : (bank | b);
                if (bank != 0 && !song->hasInstrument(bank, program))
                    bank = 0;
            }
            break;
        case 1:
            modulation = b;
            break;
        case 6:
            // Data entry counts only while parameter 0, the bend range, is selected, that is after
            // controllers 101 and 100 have both sent 0.
            if (rpn == 0)
                pitchBendRange = (int)b << 8;
            break;
        case 38:
            if (rpn == 0)
                pitchBendRange |= b;
            break;
        case 7:
            channelVolume = b;
            break;
        case 10:
            pan = b;
            break;
        case 11:
            expression = b;
            break;
        case 64:
            sustain = b != 0;
            break;
        case 101:
            rpn = (int)b << 8;
            break;
        case 100:
            rpn = rpn | b;
            break;
        default:
            break;
        }
        return ZEVO_OK;
    case 0xC0:
        if (!data(&a, runningStatus))
            return ZEVO_ERR_FILE_EOF;
        program = a;
        // Only channel 10 falls back to program 0 when the collection lacks the one asked for;
        // other channels keep the number as sent.
        if (number == 10 && !song->hasInstrument(bank, program))
            program = 0;
        return ZEVO_OK;
    case 0xD0:
        if (!data(&a, runningStatus))
            return ZEVO_ERR_FILE_EOF;
        channelPressure = a;
        return ZEVO_OK;
    case 0xE0:
        if (!data(&a, runningStatus) || !data(&b, false))
            return ZEVO_ERR_FILE_EOF;
        // Centres the 14-bit value on 0, from -8192 to 8191: bytes 0 and 64 give 0, bytes 0 and 96
        // give 4096, half the way up.
        pitchWheel = ((int)b - 64) * 128 + a;
        return ZEVO_OK;
    default:
        return ZEVO_OK;
    }
}

} // namespace Zevo
