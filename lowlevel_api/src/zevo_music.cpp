/*
 * Plays tracker songs by stepping through their rows and ticks and mixing the resulting voices
 * into stereo PCM. An open reads the file into memory, lets a format's player fill patterns,
 * samples and hooks, and ends in finishOpen, which makes the mixing unit and channels, measures
 * the length if asked and restarts the song. After that readInternal alternates between update(),
 * which advances one tick and changes the voices, and pullSongTargetUnit, which mixes the samples
 * of that tick. Seeks and the length scan run the same update() without mixing, so all of them
 * share the position, row and tick fields. release() takes everything down again, also after an
 * open that stopped halfway.
 */
#include "zevo_music.h"

#include "zevo_channel_software.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_dsp_convert.h"
#include "zevo_dsp_graph.h"
#include "zevo_dspi.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_autocleanup.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_xorshift.h"

#include <math.h>
#include <new>
#include <string.h>

namespace Zevo {

// restart() constructs the group in this array with placement new, so a group that outgrew it
// would overwrite the fields after it.
static_assert(sizeof(ChannelGroupI) <= sizeof(((TrackerSong*)nullptr)->channelGroupMemory) && alignof(ChannelGroupI) <= 8,
              "the song's group fits its room");

namespace {

// Eleven octaves of twelve notes. A period is inversely proportional to pitch, so each row is
// about half the one above: 27392, 13696, 6848.
const int16_t kPeriods[132] = {
    27392, 25856, 24384, 23040, 21696, 20480, 19328, 18240, 17216, 16256, 15360, 14496,
    13696, 12928, 12192, 11520, 10848, 10240, 9664, 9120, 8608, 8128, 7680, 7248,
    6848, 6464, 6096, 5760, 5424, 5120, 4832, 4560, 4304, 4064, 3840, 3624,
    3424, 3232, 3048, 2880, 2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812,
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906,
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
    107, 101, 95, 90, 85, 80, 75, 71, 67, 63, 60, 56,
    53, 50, 47, 45, 42, 40, 37, 35, 33, 31, 30, 28,
    26, 25, 23, 22, 21, 20, 18, 17, 16, 15, 15, 14,
};

// The index is a signed 4-bit finetune: 0 to 7 raise the pitch from 8363, while 8 to 15 stand for
// -8 to -1, so 8 is the lowest (7895) and 15 lies just below normal (8280).
const unsigned int kFinetuneHz[16] = { 8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757,
                                       7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280 };

/// Frees pool memory when there is any.
void freeBlock(void* p)
{
    if (p)
        ZEVO_Memory_Free(p);
}

// Spreads every input bit over the whole result. The visited hash XORs one such value per row, and
// plain keys would collide there: 1 ^ 2 equals 3.
uint64_t mix64(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

/// Room of the job list a song pulls its Target Unit with.
const int kJobListCapacity = 512;
/// The most a format's signature check reads from the start of a file (a MOD's tag ends at byte 1,084).
const unsigned int kSignatureHeadBytes = 1084;

// Goes through Codec, so both static casts can adjust the pointer. The state must belong to a
// TrackerSong, as nothing checks it.
TrackerSong* songOf(ZEVO_CODEC_STATE* state) { return static_cast<TrackerSong*>(static_cast<Codec*>(state)); }

/// Bytes of a sample of the formats a song renders to (PCM8 to PCMFLOAT), 0 for any other.
int bytesPerSample(int format)
{
    return format >= ZEVO_SOUND_FORMAT_PCM8 && format <= ZEVO_SOUND_FORMAT_PCMFLOAT ? codecBytesPerSample(format) : 0;
}

} // namespace

// ---- Engine mechanisms of the song players ----

ZEVO_RESULT createSongTargetUnit(SystemI* system, const char* name, DSPI** unit, DSPJobList** jobs)
{
    // Makes the unit that a song's voices are mixed into, and the job list used to pull it. On a
    // failure whatever was already made stays in *unit and *jobs, and the caller passes both to
    // releaseSongTargetUnit.
    ZEVO_DSP_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    strncpy(description.name, name, sizeof(description.name) - 1);
    description.numinputbuffers = 1;
    description.numoutputbuffers = 1;
    ZEVO_RESULT result = system->createDSP(&description, unit);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    DSPI* target = *unit;
    target->setFlags(DSP_FLAG_MIXER_OWNED);
    ZEVO_CHECK_RESULT(target->setChannelFormat(0, 2, 0));
    system->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    result = target->setActiveInternal(true, true);
    // The lock is left before the result is checked, so a failed activation does not return with
    // it held.
    system->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    ZEVO_CHECK_RESULT(result);
    *jobs = (DSPJobList*)ZEVO_Memory_Calloc(sizeof(DSPJobList));
    if (!*jobs)
        return ZEVO_ERR_MEMORY;
    return (*jobs)->init(system, kJobListCapacity, 64);
}

ZEVO_RESULT pullSongTargetUnit(DSPI* unit, DSPJobList* jobs, int* blockCounter, void* out, int format,
                               unsigned int frames)
{
    // Without an active unit the output is filled with silence, frames * 2 samples of the asked
    // format, so the caller never plays stale memory.
    if (!unit || !jobs || !unit->mixerActive()) {
        memset(out, 0, (size_t)frames * 2 * (size_t)bytesPerSample(format));
        return ZEVO_OK;
    }
    DSPBufferHandle mixed;
    // A new generation for each pull; when the counter wraps, 0 is skipped.
    if (++jobs->mGeneration == 0)
        jobs->mGeneration = 1;
    jobs->mCount = 0;
    // Builds the list of jobs for this block, runs it, then converts the float mix to the output
    // format. The block counter moves on even if building fails, so no two pulls use the same
    // number.
    ZEVO_RESULT result = buildJobList(jobs, unit, frames, (*blockCounter)++);
    if (result == ZEVO_OK)
        result = executeJobList(jobs, frames, 1000, 2, &mixed);
    if (result == ZEVO_OK)
        result = convertSampleFormat(out, mixed.getBuffer(), format, ZEVO_SOUND_FORMAT_PCMFLOAT, frames * 2, 1, 1,
                                     1.0f, false);
    // Reached on success and on failure alike, so the mix buffer goes back in both cases.
    mixed.release();
    return result;
}

bool SongSampleBudget::rendersAsSample(unsigned int mode)
{
    // The stream flag wins when both are set.
    return (mode & ZEVO_CREATESAMPLE) && !(mode & ZEVO_CREATESTREAM);
}

ZEVO_RESULT SongSampleBudget::checkLength(const char* origin, unsigned int lengthpcm, int format)
{
    // Computed in 64 bits, because long songs exceed 32. One minute at 48000 Hz in float takes
    // 2,880,000 * 2 * 4 = 23,040,000 bytes.
    const unsigned long long bytes = (unsigned long long)lengthpcm * 2u * (unsigned int)bytesPerSample(format);
    if (lengthpcm != 0xFFFFFFFFu && bytes <= kMaxBytes)
        return ZEVO_OK;
    if (lengthpcm == 0xFFFFFFFFu)
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, origin,
                 "the song plays for ever and cannot be held as a sample; open it as a stream\n");
    else
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, origin,
                 "the song renders to %u samples (%llu bytes), more than a sample of a song may hold (%llu bytes); "
                 "open it as a stream\n",
                 lengthpcm, bytes, kMaxBytes);
    return ZEVO_ERR_MEMORY;
}

void SongSampleBudget::start(unsigned int mode)
{
    // Counting is needed only if the open itself renders the song, which an open-only sample does
    // not. The total starts again from 0.
    active = rendersAsSample(mode) && !(mode & ZEVO_OPENONLY);
    voiceFrames = 0;
}

ZEVO_RESULT SongSampleBudget::count(const char* origin, ChannelSoftware* channels, int count, unsigned int frames)
{
    if (!active)
        return ZEVO_OK;
    // The cost is measured in voice samples: ten sounding channels over a piece of 480 frames add
    // 4800. Channels still fading out count too, since the caller passes the real channels of both
    // halves.
    unsigned long long playing = 0;
    for (int i = 0; channels && i < count; i++) {
        bool on = false;
        if (channels[i].isPlaying(&on) == ZEVO_OK && on)
            playing++;
    }
    voiceFrames += playing * frames;
    if (voiceFrames <= kMaxVoiceFrames)
        return ZEVO_OK;
    // Switched off after the first overrun, so the message is logged once and later calls return
    // OK.
    active = false;
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, origin,
             "the song plays more voices for longer than a sample of a song may take to render (%llu voice "
             "samples); open it as a stream\n",
             kMaxVoiceFrames);
    return ZEVO_ERR_MEMORY;
}

void releaseSongTargetUnit(DSPI** unit, DSPJobList** jobs)
{
    // The unit is disconnected from its neighbours before it is released. Both pointers are tested
    // and cleared, so this also works on a half-built pair and when called twice.
    if (*unit) {
        (*unit)->disconnectAll(true, true);
        (*unit)->release();
        *unit = nullptr;
    }
    if (*jobs) {
        (*jobs)->close();
        freeBlock(*jobs);
        *jobs = nullptr;
    }
}

void initSongChannelGroup(ChannelGroupI* group, SystemI* system, DSPI* targetUnit)
{
    // The chain of the group is just the song's Target Unit, as head and tail at once, with no
    // fader of its own.
    group->mSystem = system;
    group->mDSPHead = group->mDSPTail = targetUnit;
    group->mDSPFader = nullptr;
    group->mVolume = 1.0f;
}

ZEVO_RESULT initSongEngineChannel(ChannelI* channel, int index, SystemI* system)
{
    ZEVO_CHECK_RESULT(channel->init(index, system));
    // Speaker mode 1000: a stereo level matrix whatever the system's mode.
    channel->mSpeakerMode = 1000;
    return ZEVO_OK;
}

void bindSongRealChannel(ChannelI* channel, ChannelReal* real)
{
    // The link goes both ways, and both pointers have to be set together.
    channel->mRealChannel = real;
    real->mParent = channel;
    if (channel->mDSPHead)
        channel->mDSPHead->setFlags(DSP_FLAG_MIXER_OWNED);
}

void stopEngineChannel(ChannelI* channel)
{
    if (!channel)
        return;
    // After this call stop(), stopVoiceChannel and stopFadedChannels bind the real channel again,
    // and playVoice binds it before each start, so a later note does not depend on what the stop
    // left behind.
    channel->stopEx(CHANNELI_STOPFLAG_LEAVE_GROUP | CHANNELI_STOPFLAG_KEEP_REAL);
    channel->countSound(nullptr);
}

bool engineChannelPlaying(ChannelI* channel)
{
    if (!channel || !channel->mRealChannel)
        return false;
    bool playing = false;
    // A channel whose state cannot be read counts as not playing.
    return channel->isPlaying(&playing) == ZEVO_OK && playing;
}

void releaseSongEngineChannel(ChannelI* channel)
{
    stopEngineChannel(channel);
    if (channel->mDSPFader) {
        channel->mDSPFader->clearFlags(DSP_FLAG_RESERVED | DSP_FLAG_ATTACHED);
        channel->mDSPFader->release();
        // Head and tail are cleared along with the fader, so none of the three refers to the unit
        // after its release.
        channel->mDSPFader = channel->mDSPHead = channel->mDSPTail = nullptr;
    }
}

ZEVO_RESULT allocateSongChannels(int count, ChannelI** engines, ChannelSoftware** reals)
{
    // A count of 0 still allocates room for one, so a null pointer can only mean that memory ran
    // out. On return the two arrays either both exist or are both null.
    const size_t n = count > 0 ? (size_t)count : 0;
    *engines = (ChannelI*)ZEVO_Memory_Calloc(sizeof(ChannelI) * (n ? n : 1));
    *reals = (ChannelSoftware*)ZEVO_Memory_Calloc(sizeof(ChannelSoftware) * (n ? n : 1));
    if (!*engines || !*reals) {
        // Nothing constructed yet.
        freeBlock(*engines);
        freeBlock(*reals);
        *engines = nullptr;
        *reals = nullptr;
        return ZEVO_ERR_MEMORY;
    }
    // The allocator returns raw zeroed memory, so each object is constructed in place;
    // freeSongChannels calls the matching destructors by hand.
    for (size_t i = 0; i < n; i++) {
        new (&(*engines)[i]) ChannelI();
        new (&(*reals)[i]) ChannelSoftware();
    }
    return ZEVO_OK;
}

void freeSongChannels(int count, ChannelI** engines, ChannelSoftware** reals)
{
    // The count must be the one used for the allocation. The real channels go first, and the loop
    // below clears each engine channel's pointer to its real channel before the destructor runs,
    // as that memory is already freed.
    if (*reals) {
        for (int i = 0; i < count; i++) {
            (*reals)[i].close();
            (*reals)[i].~ChannelSoftware();
        }
        freeBlock(*reals);
        *reals = nullptr;
    }
    if (*engines) {
        for (int i = 0; i < count; i++) {
            (*engines)[i].mRealChannel = nullptr;
            (*engines)[i].ChannelI::~ChannelI();
        }
        freeBlock(*engines);
        *engines = nullptr;
    }
}

// Half a sine wave, from 0 up to 255 at index 16 and back down. The other half has the same
// values, and callers take the sign from the wave position.
const uint8_t kTrackerSine[32] = { 0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                                   255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24 };

// Notes count from 1, and values outside 1 to 132 are clamped to the nearest end. Note 49 reads
// entry 48, period 1712.
int trackerPeriod(int n)
{
    if (n < 1)
        n = 1;
    if (n > 132)
        n = 132;
    return kPeriods[n - 1];
}

// The division is done in integers, so the fraction is lost before the conversion: period 1712
// gives 8362. Periods below 1 count as 1.
float trackerAmigaFrequency(int period) { return (float)(14317056 / (period < 1 ? 1 : period)); }

float TrackerChannel::level() const
{
    // Volume may be set by one thread while another mixes, so it is moved as one atomic 32-bit
    // word and copied into a float. Relaxed order is enough because no other data is published
    // with it.
    const uint32_t bits = __atomic_load_n((const uint32_t*)&volume, __ATOMIC_RELAXED);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

void TrackerChannel::setLevel(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    __atomic_store_n((uint32_t*)&volume, bits, __ATOMIC_RELAXED);
}

float TrackerSong::speedMultiplierValue() const
{
    const uint32_t bits = __atomic_load_n((const uint32_t*)&speedMultiplier, __ATOMIC_RELAXED);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// ---- Descriptions and callbacks ----

ZEVO_CODEC_DESCRIPTION TrackerSong::makeDescription(const char* name, int type, int size, ZEVO_CODEC_OPEN_CALLBACK open)
{
    // Every field not set here stays zero. The callbacks are static functions that turn the codec
    // state back into the song and call the method of the same purpose.
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = name;
    d.version = 0x10100;
    d.defaultasstream = 1;
    d.timeunits = ZEVO_TIMEUNIT_PCM | ZEVO_TIMEUNIT_SONGORDER | ZEVO_TIMEUNIT_SONGROW | ZEVO_TIMEUNIT_SONGPATTERN;
    d.open = open;
    d.close = closeCallback;
    d.read = readCallback;
    d.getlength = getLengthCallback;
    d.setposition = setPositionCallback;
    d.getposition = getPositionCallback;
    d.type = type;
    d.size = size;
    d.getmusicnumchannels = getMusicNumChannelsCallback;
    d.setmusicchannelvolume = setMusicChannelVolumeCallback;
    d.getmusicchannelvolume = getMusicChannelVolumeCallback;
    d.setmusicspeed = setMusicSpeedCallback;
    d.getmusicspeed = getMusicSpeedCallback;
    return d;
}

ZEVO_RESULT TrackerSong::closeCallback(ZEVO_CODEC_STATE* state) { return songOf(state)->release(); }
ZEVO_RESULT TrackerSong::readCallback(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples, unsigned int* done)
{
    return songOf(state)->readInternal(buffer, samples, done);
}
ZEVO_RESULT TrackerSong::getLengthCallback(ZEVO_CODEC_STATE* state, unsigned int* length, unsigned int timeunit)
{
    return songOf(state)->getLength(length, timeunit);
}
ZEVO_RESULT TrackerSong::setPositionCallback(ZEVO_CODEC_STATE* state, int, unsigned int position, unsigned int timeunit)
{
    return songOf(state)->setPositionInternal(position, timeunit);
}
ZEVO_RESULT TrackerSong::getPositionCallback(ZEVO_CODEC_STATE* state, unsigned int* position, unsigned int timeunit)
{
    return songOf(state)->getPosition(position, timeunit);
}
ZEVO_RESULT TrackerSong::getMusicNumChannelsCallback(ZEVO_CODEC_STATE* state, int* count)
{
    return songOf(state)->getMusicNumChannels(count);
}
ZEVO_RESULT TrackerSong::setMusicChannelVolumeCallback(ZEVO_CODEC_STATE* state, int channel, float volume)
{
    return songOf(state)->setMusicChannelVolume(channel, volume);
}
ZEVO_RESULT TrackerSong::getMusicChannelVolumeCallback(ZEVO_CODEC_STATE* state, int channel, float* volume)
{
    return songOf(state)->getMusicChannelVolume(channel, volume);
}
ZEVO_RESULT TrackerSong::setMusicSpeedCallback(ZEVO_CODEC_STATE* state, float speed)
{
    return songOf(state)->setMusicSpeed(speed);
}
ZEVO_RESULT TrackerSong::getMusicSpeedCallback(ZEVO_CODEC_STATE* state, float* speed)
{
    return songOf(state)->getMusicSpeed(speed);
}

// ---- Lengths, positions and the music controls ----

ZEVO_RESULT TrackerSong::getLength(unsigned int* length, unsigned int timeunit)
{
    // The row count is that of the pattern at the current order, so it can change while the song
    // plays.
    if (!length)
        return ZEVO_ERR_INVALID_PARAM;
    if (timeunit == ZEVO_TIMEUNIT_SONGORDER)
        *length = (unsigned int)numOrders;
    else if (timeunit == ZEVO_TIMEUNIT_SONGPATTERN)
        *length = (unsigned int)numPatterns;
    else if (timeunit == ZEVO_TIMEUNIT_SONGROW)
        *length = (unsigned int)rowsAt(order);
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::getPosition(unsigned int* position, unsigned int timeunit)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    // The PCM position moves in whole ticks, added when a tick starts. With ticks of 960 samples
    // it already reads 960 after the first 100 samples have been delivered.
    if (timeunit == ZEVO_TIMEUNIT_SONGORDER)
        *position = (unsigned int)order;
    else if (timeunit == ZEVO_TIMEUNIT_SONGROW)
        *position = (unsigned int)row;
    else if (timeunit == ZEVO_TIMEUNIT_SONGPATTERN)
        *position = orderList[order & 255];
    else
        *position = pcmPosition;
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::getMusicNumChannels(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = numChannels;
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::setMusicChannelVolume(int channel, float volume)
{
    // The range test is written as a negated "inside", so a value that is not a number fails it
    // too.
    if (channel < 0 || channel >= numChannels || !channels[channel] || !(volume >= 0.0f && volume <= 1.0f))
        return ZEVO_ERR_INVALID_PARAM;
    // Only stores the level. applyVoice multiplies it in the next time a voice carries
    // TRACKER_UPDATE_VOLUME.
    channels[channel]->setLevel(volume);
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::getMusicChannelVolume(int channel, float* volume)
{
    if (!volume || channel < 0 || channel >= numChannels || !channels[channel])
        return ZEVO_ERR_INVALID_PARAM;
    *volume = channels[channel]->level();
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::setMusicSpeed(float multiplier)
{
    // A multiplier that is not a number would make every tick length undefined.
    if (!isfinite(multiplier))
        return ZEVO_ERR_INVALID_PARAM;
    uint32_t bits;
    memcpy(&bits, &multiplier, sizeof(bits));
    __atomic_store_n((uint32_t*)&speedMultiplier, bits, __ATOMIC_RELAXED);
    // A tempo below 1 is raised first, so that the tick length can be computed from it.
    if (tempo() < 1)
        __atomic_store_n(&bpm, 1, __ATOMIC_RELAXED);
    recomputeSamplesPerTick();
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::getMusicSpeed(float* multiplier)
{
    if (!multiplier)
        return ZEVO_ERR_INVALID_PARAM;
    *multiplier = speedMultiplierValue();
    return ZEVO_OK;
}

void TrackerSong::recomputeSamplesPerTick()
{
    // This is ticks per second: tempo * 0.4 * multiplier. Tempo 125 at normal speed gives 50, or
    // 960 samples per tick at 48000 Hz; at double speed it is 100 and 480.
    const float divisor = (float)tempo() * 2.0f * 0.2f * speedMultiplierValue();
    // A zero or negative multiplier ends up here and leaves the old tick length in place. For a
    // multiplier of 0 readInternal writes silence and does not advance.
    if (divisor < 0.01f)
        return;
    const float rate = (float)(mSystem ? mSystem->mSampleRate : 48000);
    const float value = rate / divisor;
    // The limit is tested in float first, because converting a larger value to int is undefined.
    int samples = value >= 2147483647.0f ? 2147483647 : (int)value;
    // A tick always lasts at least one sample: otherwise reads and PCM seeks never advance.
    __atomic_store_n(&samplesPerTick, samples < 1 ? 1 : samples, __ATOMIC_RELAXED);
}

ZEVO_RESULT TrackerSong::setBPM(int value)
{
    __atomic_store_n(&bpm, value < 1 ? 1 : value, __ATOMIC_RELAXED);
    recomputeSamplesPerTick();
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::finetuneToFrequency(int finetune, unsigned int* hz)
{
    if (!hz)
        return ZEVO_ERR_INVALID_PARAM;
    // Only 0 to 15 select an entry. A negative finetune is not folded to four bits: -1 becomes 255
    // and gets the default 8363.
    const unsigned int value = (unsigned int)finetune & 0xFF;
    *hz = value < 16 ? kFinetuneHz[value] : 8363;
    return ZEVO_OK;
}

// ---- Voices and engine channels ----

ZEVO_RESULT TrackerSong::createChannels(int count)
{
    // Each voice owns two engine channels, numbers i and i + count, so that a new note can start
    // on one while the old note fades on the other.
    numVoices = count;
    numEngineChannels = 2 * count;
    voices = (TrackerVoice*)ZEVO_Memory_Calloc(sizeof(TrackerVoice) * (size_t)(count > 0 ? count : 1));
    if (!voices)
        return ZEVO_ERR_MEMORY;
    for (int i = 0; i < count; i++) {
        // A voice linked to itself is in no channel's list; releaseVoice tests for this before it
        // unlinks.
        voices[i].next = voices[i].prev = &voices[i];
        voices[i].index = i;
        voices[i].song = this;
    }
    if (allocateSongChannels(numEngineChannels, &engineChannels, &realChannels) != ZEVO_OK) {
        // The release sees no engine channels.
        numEngineChannels = 0;
        return ZEVO_ERR_MEMORY;
    }
    for (int i = 0; i < numEngineChannels; i++) {
        ChannelI* channel = &engineChannels[i];
        ChannelSoftware* real = &realChannels[i];
        // A failure here just returns. The counts and arrays are already stored in the song, so
        // release() can undo the part that was made.
        ZEVO_CHECK_RESULT(initSongEngineChannel(channel, i, mSystem));
        ZEVO_CHECK_RESULT(real->init(i, mSystem, mSystem->mOutput));
        real->setDrivenFromMixer();
        bindSongRealChannel(channel, real);
    }
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::allocVoice(TrackerChannel* channel, TrackerSample* sample, TrackerVoice** voice)
{
    if (!voice || !channel)
        return ZEVO_ERR_INVALID_PARAM;
    *voice = nullptr;
    // The first unused voice is taken. If all are in use the call fails with *voice null; no
    // sounding note is taken away.
    for (int i = 0; i < numVoices; i++) {
        TrackerVoice* v = &voices[i];
        if (v->inUse)
            continue;
        v->inUse = 1;
        // Linked first: the channel's current voice.
        v->next = channel->voiceHead.next;
        v->prev = &channel->voiceHead;
        // The old first voice must be reached through voiceHead.next before the following line
        // replaces that pointer.
        channel->voiceHead.next->prev = v;
        channel->voiceHead.next = v;
        v->sample = sample;
        // The envelopes start at their neutral values, volume 64 and pan 128, held both as an
        // integer and with 16 fraction bits.
        v->volumeEnvelope = TrackerEnvelopeState();
        v->volumeEnvelope.value = 64;
        v->volumeEnvelope.value16 = 64 << 16;
        v->panEnvelope = TrackerEnvelopeState();
        v->panEnvelope.value = 128;
        v->panEnvelope.value16 = 128 << 16;
        v->fadeoutVolume = 1024;
        *voice = v;
        return ZEVO_OK;
    }
    return ZEVO_ERR_INTERNAL;
}

TrackerVoice* TrackerSong::ensureVoice(TrackerChannel* channel, TrackerVoice* voice, TrackerSample* sample)
{
    // The idle voice stands in for a channel that has none, so effect code can write to a voice
    // without testing for null. If no voice is free the idle one is returned again, and playVoice
    // refuses to sound it.
    if (voice != &mIdleVoice)
        return voice;
    TrackerVoice* made = nullptr;
    if (allocVoice(channel, sample, &made) != ZEVO_OK || !made)
        return voice;
    return made;
}

ZEVO_RESULT TrackerSong::releaseVoice(TrackerVoice* voice)
{
    if (!voice || voice == &mIdleVoice)
        return ZEVO_OK;
    // A voice that still sounds is kept, and the call reports OK. To force a release, the caller
    // stops the engine channel and clears the pointer first, as stop() does.
    if (engineChannelPlaying(voice->engineChannel))
        return ZEVO_OK;
    stopEngineChannel(voice->engineChannel);
    voice->engineChannel = nullptr;
    if (voice->next && voice->next != voice) {
        voice->prev->next = voice->next;
        voice->next->prev = voice->prev;
    }
    voice->next = voice->prev = voice;
    voice->updateFlags = 0;
    voice->inUse = 0;
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::playVoice(TrackerSample* sample, TrackerVoice* voice, bool, ChannelGroupI* group)
{
    if (!voice || voice == &mIdleVoice || !engineChannels)
        return ZEVO_ERR_INVALID_PARAM;
    // The old note fades out under the engine's volume ramp instead of being cut.
    if (engineChannelPlaying(voice->engineChannel)) {
        // The channel is remembered with the song position, and stopFadedChannels ends it once the
        // ramp is over.
        voice->engineChannel->setVolume(0.0f, false);
        voice->fadingChannel = voice->engineChannel;
        voice->fadeStart = pcmPosition;
    }
    // The two channels take turns. With 8 voices, voice 3 plays its notes on channels 3, 11, 3 and
    // so on.
    const int index = voice->secondEngineChannel ? voice->index + numVoices : voice->index;
    voice->secondEngineChannel ^= 1;
    ChannelI* channel = &engineChannels[index];
    ChannelSoftware* real = &realChannels[index];
    // If an earlier note is still fading on the channel about to be reused, the stop below ends
    // it, so the fade is forgotten.
    if (voice->fadingChannel == channel)
        voice->fadingChannel = nullptr;
    voice->engineChannel = channel;
    stopEngineChannel(channel);
    channel->mRealChannel = real;
    real->mParent = channel;
    if (channel->mDSPHead)
        channel->mDSPHead->setFlags(DSP_FLAG_MIXER_OWNED);
    ZEVO_RESULT result = ZEVO_ERR_INVALID_PARAM;
    if (sample && sample->sound)
        result = channel->startSound(sample->sound, group ? group : channelGroup, true, true, false);
    if (result != ZEVO_OK) {
        // After a failed start the channel is bound again for the next note, and the voice is left
        // without an engine channel, which makes applyVoice return early.
        stopEngineChannel(channel);
        channel->mRealChannel = real;
        real->mParent = channel;
        voice->engineChannel = nullptr;
        return result;
    }
    channel->countSound(nullptr);
    // The offset is set before the channel is unpaused, so the note begins there. It is used once
    // and then cleared, and the next note starts at 0 unless it sets its own.
    if (voice->sampleOffset) {
        channel->setPosition(voice->sampleOffset, CHANNEL_TIMEUNIT_PCM);
        voice->sampleOffset = 0;
    }
    return channel->setPaused(false);
}

ZEVO_RESULT TrackerSong::stop()
{
    // The lock is taken only if it exists. update() calls this method while holding the same lock,
    // so it has to allow nested entry by one thread.
    const bool lock = mSystem && mSystem->mCrit[ZEVO_CRIT_DSP];
    if (lock)
        mSystem->enterCrit(ZEVO_CRIT_DSP);
    playing = 0;
    finished = 1;
    for (int c = 0; c < numChannels; c++) {
        TrackerChannel* channel = channels[c];
        if (!channel)
            continue;
        // The pointer is cleared before releaseVoice, which would otherwise keep a sounding voice
        // in the list, and this loop would meet the same voice without end.
        while (TrackerVoice* v = channel->currentVoice()) {
            stopEngineChannel(v->engineChannel);
            v->engineChannel = nullptr;
            releaseVoice(v);
        }
    }
    // Fading engine channels of earlier notes stop too.
    for (int i = 0; engineChannels && i < numEngineChannels; i++) {
        stopEngineChannel(&engineChannels[i]);
        engineChannels[i].mRealChannel = &realChannels[i];
        realChannels[i].mParent = &engineChannels[i];
    }
    if (lock)
        mSystem->leaveCrit(ZEVO_CRIT_DSP);
    return ZEVO_OK;
}

// Puts the song back to its first row. firstStart marks the end of the open; a seek passes false
// and so keeps the channel volumes set by the user, the block counter and the random sequence.
ZEVO_RESULT TrackerSong::restart(bool firstStart)
{
    ZEVO_CHECK_RESULT(stop());
    globalVolume = initialGlobalVolume;
    speed = initialSpeed;
    // Next row and order are 0, not -1, so the first commitRow takes them over. With no samples
    // left in the tick, the next read begins with an update.
    row = order = nextRow = nextOrder = 0;
    samplesLeftInTick = 0;
    tick = 0;
    patternDelayTicks = 0;
    pcmPosition = 0;
    finished = 0;
    jumpInRow = false;
    if (firstStart) {
        unitBlockCounter = 1;
        // The second word is the complement of the first, so the state cannot be all zero, from
        // which a xorshift generator never leaves.
        const uint32_t s = mSystem ? xorshift128Step(mSystem->mRandomState) : 0x12345678u;
        randomState[0] = s;
        randomState[1] = ~s;
        randomState[2] = s * 572572263u;
        randomState[3] = (~s) * 0xA8215EC9u;
    }
    // A fresh group whose head and tail are the Target Unit.
    if (channelGroup)
        channelGroup->~ChannelGroupI();
    channelGroup = new (channelGroupMemory) ChannelGroupI();
    initSongChannelGroup(channelGroup, mSystem, targetUnit);
    // The row map and its hash describe the same set of rows and have to be cleared together.
    if (rowsVisited)
        memset(rowsVisited, 0, (size_t)numOrders * 256);
    mVisitedHash = 0;
    __atomic_store_n(&bpm, initialBPM < 1 ? 1 : initialBPM, __ATOMIC_RELAXED);
    recomputeSamplesPerTick();
    for (int c = 0; c < numChannels; c++) {
        TrackerChannel* channel = channels[c];
        if (!channel)
            continue;
        // The level is saved because the memset below wipes the whole channel, volume included.
        const float keep = channel->level();
        memset((void*)channel, 0, sizeof(*channel));
        channel->song = this;
        channel->voiceHead.next = channel->voiceHead.prev = &channel->voiceHead;
        channel->defaultPan = defaultPan[c];
        channel->defaultVolume = defaultChannelVolume[c];
        channel->setLevel(firstStart ? 1.0f : keep);
    }
    for (int i = 0; i < numVoices; i++) {
        memset((void*)&voices[i], 0, sizeof(TrackerVoice));
        voices[i].next = voices[i].prev = &voices[i];
        voices[i].index = i;
        voices[i].song = this;
    }
    // Linked to itself and numbered -1, so it belongs to no list and matches no engine channel.
    memset((void*)&mIdleVoice, 0, sizeof(mIdleVoice));
    mIdleVoice.next = mIdleVoice.prev = &mIdleVoice;
    mIdleVoice.song = this;
    mIdleVoice.index = -1;
    playing = 1;
    // Runs last, so a format's hook can override what was reset above.
    if (mRestartExtra)
        mRestartExtra(this);
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::release()
{
    // Engine channels stop and leave their group first, then the group is destroyed, and then the
    // Target Unit goes. Each pointer is tested and cleared, so a song whose open failed partway
    // can be released the same way.
    if (engineChannels) {
        for (int i = 0; i < numEngineChannels; i++)
            releaseSongEngineChannel(&engineChannels[i]);
    }
    freeSongChannels(numEngineChannels, &engineChannels, &realChannels);
    numEngineChannels = 0;
    if (channelGroup) {
        channelGroup->~ChannelGroupI();
        channelGroup = nullptr;
    }
    releaseSongTargetUnit(&targetUnit, &mJobList);
    freeBlock(voices);
    voices = nullptr;
    numVoices = 0;
    if (patterns) {
        for (int i = 0; i < patternSlots; i++)
            freeBlock(patterns[i].notes);
        freeBlock(patterns);
        patterns = nullptr;
    }
    // All 64 slots are visited, whatever numChannels says, so channels made before a failed open
    // are freed too.
    for (int c = 0; c < 64; c++) {
        freeBlock(channels[c]);
        channels[c] = nullptr;
    }
    freeBlock(rowsVisited);
    rowsVisited = nullptr;
    if (samples) {
        for (int i = 0; i < numSamples; i++) {
            if (samples[i] && samples[i]->sound) {
                samples[i]->sound->release();
                samples[i]->sound = nullptr;
            }
        }
        freeBlock(samples);
        samples = nullptr;
    }
    // Called before the sample store is freed, so the hook can still read it.
    if (mReleaseExtra)
        mReleaseExtra(this);
    freeBlock(mSampleStore);
    mSampleStore = nullptr;
    if (channelUnits) {
        freeBlock(channelUnits);
        channelUnits = nullptr;
    }
    return ZEVO_OK;
}

// ---- Rows and ticks ----

int TrackerSong::rowsAt(int orderIndex) const
{
    // An order outside the list, or one that names no pattern slot, has 0 rows. advanceRowPointers
    // then moves on after a single row.
    if (orderIndex < 0 || orderIndex > 255 || !patterns)
        return 0;
    const int p = orderList[orderIndex];
    return p < patternSlots ? patterns[p].rows : 0;
}

const TrackerNote* TrackerSong::cell(int channel) const
{
    // A shared empty note is returned instead of null, so callers can read the fields without a
    // test. It must not be written to.
    static const TrackerNote kEmpty = { 0, 0, 0, 0, 0 };
    if (order < 0 || order > 255 || !patterns)
        return &kEmpty;
    const int p = orderList[order];
    if (p >= patternSlots || row < 0 || row >= patterns[p].rows || !patterns[p].notes)
        return &kEmpty;
    // Cells are stored row by row: with 4 channels, row 2 channel 3 is cell 11. The channel number
    // is not checked.
    return &patterns[p].notes[row * numChannels + channel];
}

void TrackerSong::commitRow()
{
    // A value of -1 means nothing is pending, and the current order or row stays as it is.
    if (nextOrder >= 0) {
        order = nextOrder;
        nextOrder = -1;
    }
    if (nextRow >= 0) {
        row = nextRow;
        nextRow = -1;
    }
    jumpInRow = false;
}

void TrackerSong::advanceRowPointers()
{
    // A jump or loop on this row has already chosen where to go. This is why update() calls this
    // after the note hook and not before.
    if (nextRow != -1)
        return;
    nextRow = row + 1;
    // Past the last row play goes on at row 0 of the next order, and past the last order at
    // restartOrder. Row 63 of a 64-row pattern at order 2 leads to order 3, row 0.
    if (nextRow >= rowsAt(order)) {
        nextOrder = order + 1;
        if (nextOrder >= numOrders)
            nextOrder = restartOrder;
        nextRow = 0;
    }
}

bool TrackerSong::rowAlreadyVisited()
{
    // The map exists only when the open asked for a length. Without it no row counts as visited,
    // and the song may repeat.
    if (!rowsVisited)
        return false;
    if (order < 0 || order >= numOrders || row < 0 || row > 255) {
        finished = 1;
        return true;
    }
    uint8_t& seen = rowsVisited[order * 256 + row];
    if (seen) {
        finished = 1;
        // Tells calculateLength that this tick belongs to the repeat. A position outside the song
        // also finishes it, but does not set this flag.
        mRevisited = true;
        return true;
    }
    seen = 1;
    // The hash is the XOR of one value per visited row, so it depends on which rows were visited
    // and not on their order. Order 2, row 5 has the key 517.
    mVisitedHash ^= mix64((uint64_t)(order * 256 + row));
    return false;
}

void TrackerSong::clearVisited(int fromRow)
{
    if (!rowsVisited || order < 0 || order >= numOrders)
        return;
    // Rows that a pattern loop is about to repeat are unmarked, or the repeat would be taken for
    // the end of the song. XORing the same value again removes the row from the hash.
    for (int r = fromRow < 0 ? 0 : fromRow; r <= row && r < 256; r++) {
        if (rowsVisited[order * 256 + r])
            mVisitedHash ^= mix64((uint64_t)(order * 256 + r));
        rowsVisited[order * 256 + r] = 0;
    }
}

void TrackerSong::patternLoop(TrackerChannel* channel, int y)
{
    if (y == 0) {
        channel->patternLoopRow = row;
        return;
    }
    // A count of 0 means the loop is met for the first time. With y = 2 the count goes 2, 1, 0 and
    // the first two jump back, so the section plays three times.
    channel->patternLoopCount = channel->patternLoopCount ? channel->patternLoopCount - 1 : y;
    if (channel->patternLoopCount) {
        nextRow = channel->patternLoopRow;
        clearVisited(channel->patternLoopRow);
    }
}

int TrackerSong::waveform(int number, int position)
{
    // Returns a magnitude from 0 to 255 for a position from -32 to 31; the caller applies the
    // sign. The ramp gives 32 at position 4 and 31 at position -4. The random form changes the
    // song's generator on each call.
    switch (number & 3) {
    case 0:
        return kTrackerSine[position & 31];
    case 1:
        return position >= 0 ? ((position * 8) & 255) : 255 - ((position * 8) & 255);
    case 2:
        return 255;
    default:
        return (int)(xorshift128Step(randomState) & 0xFF);
    }
}

void TrackerSong::advanceWave(int8_t* position, int speed)
{
    int p = *position + speed;
    // Keeps the position in -32 to 31, where a negative value is the second half of the wave: 30
    // plus a speed of 4 gives 34, stored as -30.
    while (p >= 32)
        p -= 64;
    *position = (int8_t)p;
}

void TrackerSong::tonePortamento(TrackerChannel* channel, TrackerVoice* v)
{
    // Slides by four period units per speed unit and stops exactly on the target. From 1712 to
    // 1616 at speed 10 the period runs 1672, 1632, 1616.
    const int step = 4 * channel->portamentoSpeed;
    const int target = channel->portamentoTarget;
    if (v->period < target) {
        v->period += step;
        if (v->period > target)
            v->period = target;
    } else if (v->period > target) {
        v->period -= step;
        if (v->period < target)
            v->period = target;
    }
    v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
}

void TrackerSong::vibrato(TrackerChannel* channel, TrackerVoice* v, bool fine, bool negate, bool advance)
{
    const int value = waveform(channel->waveControl & 3, channel->vibratoPosition);
    // At depth 8 and wave value 255, the normal form gives 15 * 4 = 60 period units and the fine
    // form 15. The result goes into periodDelta, so the note's own period is untouched.
    const int d = fine ? (channel->vibratoDepth * value) >> 7 : (channel->vibratoDepth * value / 128) * 4;
    const bool negative = (channel->vibratoPosition < 0) != negate;
    v->periodDelta = negative ? -d : d;
    if (advance)
        advanceWave(&channel->vibratoPosition, channel->vibratoSpeed);
    v->updateFlags |= TRACKER_UPDATE_FREQUENCY;
}

void TrackerSong::tremolo(TrackerChannel* channel, TrackerVoice* v, bool randomWave)
{
    int number = (channel->waveControl >> 4) & 3;
    // Waveform 3 is random only for callers that ask for it; for the rest it falls back to the
    // sine.
    if (number == 3 && !randomWave)
        number = 0;
    const int value = waveform(number, channel->tremoloPosition);
    int d = (channel->tremoloDepth * value) >> 6;
    // The delta is cut so that volume plus delta stays within 0 to 64. Depth 4 at wave value 255
    // gives 15, but a volume of 60 leaves room for just 4.
    if (channel->tremoloPosition >= 0) {
        if (v->volume + d > 64)
            d = 64 - v->volume;
        v->volumeDelta = d;
    } else {
        if (v->volume - d < 0)
            d = v->volume;
        v->volumeDelta = -d;
    }
    advanceWave(&channel->tremoloPosition, channel->tremoloSpeed);
    v->updateFlags |= TRACKER_UPDATE_VOLUME;
}

// Advances the song by one tick. Without audio, as in the length scan, it takes no lock, stops no
// faded channels and skips the effect ticks unless the format needs them for its flow.
ZEVO_RESULT TrackerSong::update(bool withAudio)
{
    const bool lock = withAudio && mSystem && mSystem->mCrit[ZEVO_CRIT_DSP];
    if (lock)
        mSystem->enterCrit(ZEVO_CRIT_DSP);
    mTickAudio = withAudio;
    if (withAudio)
        stopFadedChannels();
    // Tick 0 plays a new row: the pending position becomes current, the note hook runs and may set
    // a jump, and then the following row is chosen. Later ticks of the row only run effects.
    if (tick == 0) {
        if (!finished || playOnAfterEnd) {
            if (mCommitRow)
                mCommitRow(this);
            else
                commitRow();
            mUpdateNote(this, withAudio);
            advanceRowPointers();
        } else {
            stop();
        }
    } else if (withAudio || mEffectsWithoutAudio) {
        mUpdateEffects(this);
    }
    if (speed != 0) {
        tick++;
        // A row lasts speed + patternDelayTicks ticks, so speed 6 with a delay of 12 holds it for
        // 18. The delay applies to one row and is cleared with it.
        if (tick >= speed + patternDelayTicks) {
            tick = 0;
            patternDelayTicks = 0;
        }
    } else if (mSpeedZeroEnds) {
        finished = 1;
        // With the tick at -1 the test for tick 0 fails from now on, so no further row is read.
        if (mSpeedZeroParksTick)
            tick = -1;
    }
    // Added after the hooks ran, so a tempo change on this tick already counts in its length.
    pcmPosition += (unsigned int)tickSamples();
    if (lock)
        mSystem->leaveCrit(ZEVO_CRIT_DSP);
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::readInternal(void* buffer, unsigned int count, unsigned int* done)
{
    if (done)
        *done = 0;
    const int format = mWaveFormat.format;
    const int frameBytes = 2 * bytesPerSample(format);
    // A stopped song (or one at speed 0) writes silence: a stream would otherwise replay stale data.
    if (!playing || speedMultiplierValue() == 0.0f) {
        if (buffer && frameBytes)
            memset(buffer, 0, (size_t)count * (size_t)frameBytes);
        if (done)
            *done = count;
        return ZEVO_OK;
    }
    const unsigned int block = mSystem && mSystem->mDSPBlockSize ? mSystem->mDSPBlockSize : 1024;
    unsigned char* out = (unsigned char*)buffer;
    unsigned int left = count;
    while (left) {
        if (samplesLeftInTick == 0) {
            ZEVO_CHECK_RESULT(update(true));
            samplesLeftInTick = (unsigned int)tickSamples();
        }
        // A piece ends at the end of the tick, of the request or of a mixer block, whichever comes
        // first. With ticks of 960 and blocks of 480, a read of 1000 is mixed as 480, 480 and 40,
        // with an update before the first and the last.
        unsigned int piece = samplesLeftInTick < left ? samplesLeftInTick : left;
        if (piece > block)
            piece = block;
        // With a null buffer the song advances without being mixed.
        if (out) {
            mSystem->enterCrit(ZEVO_CRIT_DSP);
            mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
            ZEVO_RESULT result = ZEVO_OK;
            // The update above may have ended the song, in which case the rest of the request is
            // silence.
            if (playing)
                result = pullSongTargetUnit(mOutputUnit ? mOutputUnit : targetUnit, mJobList, &unitBlockCounter, out,
                                            format, piece);
            else
                memset(out, 0, (size_t)piece * (size_t)frameBytes);
            mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
            mSystem->leaveCrit(ZEVO_CRIT_DSP);
            // When the budget is exceeded the read fails with *done still 0, which ends the
            // rendering of an oversized sample.
            if (result == ZEVO_OK)
                result = mSampleBudget.count("TrackerSong::read", realChannels, numEngineChannels, piece);
            if (result != ZEVO_OK)
                return ZEVO_TRACE(result);
            out += (size_t)piece * (size_t)frameBytes;
        }
        samplesLeftInTick -= piece;
        left -= piece;
    }
    if (done)
        *done = count;
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::setPositionInternal(unsigned int position, unsigned int timeunit)
{
    if (timeunit == ZEVO_TIMEUNIT_SONGORDER) {
        // An order outside the list would index past it.
        if (position >= (unsigned int)numOrders || position > 255)
            return ZEVO_ERR_INVALID_PARAM;
        ZEVO_CHECK_RESULT(restart(false));
        // A song whose scan found no end loops for ever: it jumps like the others.
        if (mOrderSeekPlaysThrough && rowsVisited && mWaveFormat.lengthpcm != 0xFFFFFFFFu) {
            unsigned long long played = 0;
            // Playing every tick up to the order brings speed, tempo and volumes to the values
            // they have in normal play. The order changes on tick 0, so the loop ends after the
            // first tick of the target order has been played.
            while (order != (int)position) {
                // A song that ends first never reaches the order (a jump passes over it).
                if (finished || played > mWaveFormat.lengthpcm)
                    return ZEVO_ERR_INVALID_PARAM;
                ZEVO_CHECK_RESULT(update(true));
                played += (unsigned int)tickSamples();
            }
            samplesLeftInTick = 0;
            return ZEVO_OK;
        }
        // Both are set so that getPosition reports the new order at once and the next row is read
        // from it, at the row 0 left by restart().
        order = nextOrder = (int)position;
        return ZEVO_OK;
    }
    if (timeunit != ZEVO_TIMEUNIT_PCM)
        return ZEVO_ERR_FORMAT;
    if (position == pcmPosition)
        return ZEVO_OK;
    // Ticks can only be played forward, so an earlier position is reached from the beginning.
    const bool backwards = position < pcmPosition;
    if (backwards)
        ZEVO_CHECK_RESULT(restart(false));
    // The seek stops at the first tick boundary at or after the position: with ticks of 960,
    // position 1000 lands on 1920.
    while (pcmPosition < position) {
        const unsigned int before = pcmPosition;
        ZEVO_CHECK_RESULT(update(true));
        if (pcmPosition <= before)
            break; // the position counter wrapped
    }
    samplesLeftInTick = 0;
    // Notes started on the way are silenced. stop() also marks the song as ended, so both flags
    // are saved and put back.
    if (backwards) {
        const uint8_t wasPlaying = playing;
        const uint8_t wasFinished = finished;
        stop();
        playing = wasPlaying;
        finished = wasFinished;
    }
    return ZEVO_OK;
}

uint64_t TrackerSong::flowHash() const
{
    // Condenses what decides the further course of the song: rows visited, current and pending
    // position, speed, tick and the loop state of each channel. Two row starts with equal hashes
    // are taken as the same state.
    uint64_t h = mix64(mVisitedHash ^ ((uint64_t)(uint32_t)order << 32 | (uint32_t)row));
    h = mix64(h ^ ((uint64_t)(uint32_t)nextOrder << 32 | (uint32_t)nextRow));
    h = mix64(h ^ ((uint64_t)(uint32_t)speed << 32 | (uint32_t)tick));
    for (int c = 0; c < numChannels; c++) {
        const TrackerChannel* ch = channels[c];
        if (ch)
            h = mix64(h ^ ((uint64_t)(uint32_t)ch->patternLoopRow << 32 | (uint32_t)ch->patternLoopCount));
    }
    return h;
}

ZEVO_RESULT TrackerSong::calculateLength()
{
    mWaveFormat.lengthpcm = 0;
    ZEVO_CHECK_RESULT(restart(false));
    unsigned long long total = 0;
    bool unknown = false;
    // Differs from the current hash, so the first comparison cannot match.
    uint64_t savedFlow = flowHash() ^ 1;
    unsigned long long savePeriod = 1, sinceSaved = 0;
    while (!finished) {
        // Later ticks do nothing without audio: the rest of the row is counted at once.
        if (tick > 0 && speed > 0 && !mEffectsWithoutAudio) {
            // At speed 6 after tick 0, five ticks are left: with 960 samples each, 4800 are added
            // in one step. Resetting the tick lets the next pass read a new row.
            const int left = speed + patternDelayTicks - tick;
            total += (unsigned long long)(left > 0 ? left : 0) * (unsigned int)tickSamples();
            pcmPosition += (unsigned int)(left > 0 ? left : 0) * (unsigned int)tickSamples();
            tick = 0;
            patternDelayTicks = 0;
            if (total > 0xFFFFFFFEull) {
                unknown = true;
                break;
            }
            continue;
        }
        // A row start in exactly the state of an earlier one repeats for ever (checked the way of Brent: against
        // the state saved at powers of two).
        if (tick == 0) {
            const uint64_t h = flowHash();
            if (h == savedFlow) {
                unknown = true;
                break;
            }
            // The saved state is replaced after 1, 2, 4, 8 and so on row starts, so a cycle of any
            // length is found in the end with only one hash stored.
            if (++sinceSaved == savePeriod) {
                savedFlow = h;
                savePeriod *= 2;
                sinceSaved = 0;
            }
        }
        // The tick that finds its row visited is not part of the song.
        mRevisited = false;
        update(false);
        if (!mRevisited)
            total += (unsigned int)tickSamples();
        // A length that no 32-bit count can hold is unknown.
        if (total > 0xFFFFFFFEull) {
            unknown = true;
            break;
        }
    }
    // The all-ones value is reserved for an unknown or endless length, which is why totals above
    // 0xFFFFFFFE are given up.
    mWaveFormat.lengthpcm = unknown ? 0xFFFFFFFFu : (unsigned int)total;
    return stop();
}

ZEVO_RESULT TrackerSong::checkRenderedLength(unsigned int mode)
{
    // A few bytes of patterns, delays and loops can describe hours of music: as a stream it costs nothing, but as
    // a sample every second of it is held, and mixed at the open.
    if (!SongSampleBudget::rendersAsSample(mode))
        return ZEVO_OK;
    // The size is judged from the length alone, before anything is mixed. The voice budget started
    // next is checked piece by piece while rendering.
    ZEVO_CHECK_RESULT(SongSampleBudget::checkLength("TrackerSong::checkRenderedLength", mWaveFormat.lengthpcm,
                                                    mWaveFormat.format));
    mSampleBudget.start(mode);
    return ZEVO_OK;
}

// ---- Open helpers ----

TrackerFile::~TrackerFile()
{
    freeBlock((void*)data);
}

ZEVO_RESULT TrackerSong::beginOpen(int type, const char* function, const char* attempt, TrackerFile* file,
                                   unsigned int headBytes, bool (*hasSignature)(const TrackerBytes& head))
{
    if (!fileCanSeek() || !mFile)
        return ZEVO_ERR_FORMAT;
    mType = type;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, function, "%s", attempt);
    int length = 0;
    ZEVO_CHECK_RESULT(mFile->getSize(&length));
    if (length <= 0)
        return ZEVO_ERR_FORMAT;
    {
        // The signature is checked on a short read, so a file of some other format is refused
        // before its whole size is allocated.
        uint8_t head[kSignatureHeadBytes];
        const unsigned int wanted = headBytes < (unsigned int)length ? headBytes : (unsigned int)length;
        if (wanted > sizeof(head))
            return ZEVO_ERR_FORMAT;
        unsigned int got = 0;
        ZEVO_RESULT result = fileSeek(0);
        if (result == ZEVO_OK)
            result = fileRead(head, 1, wanted, &got);
        // Reaching the end of a short file is no error here; got tells the check how many bytes
        // are valid.
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            return result;
        if (!hasSignature(TrackerBytes { head, got })) {
            debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, function, "no signature of the format\n");
            return ZEVO_ERR_FORMAT;
        }
    }
    uint8_t* bytes = (uint8_t*)ZEVO_Memory_Alloc((size_t)length);
    if (!bytes)
        return ZEVO_ERR_MEMORY;
    // Handed over before the read, so the destructor of file frees the block on every path. The
    // size set below is the count really read, and a parser must stay within it.
    file->data = bytes;
    ZEVO_RESULT result = fileSeek(0);
    unsigned int got = 0;
    if (result == ZEVO_OK)
        result = fileRead(bytes, 1, (unsigned int)length, &got);
    if (result == ZEVO_ERR_FILE_EOF)
        result = ZEVO_OK;
    file->size = got;
    return result;
}

ZEVO_RESULT TrackerSong::signatureFailed(const char* function, const char* message, const uint8_t* bytes,
                                         bool highAsUnknown)
{
    char shown[4];
    // Zero bytes are shown as question marks, and so are bytes above 0x7F on request. The message
    // must take exactly four characters.
    for (int i = 0; i < 4; i++)
        shown[i] = (bytes[i] == 0 || (highAsUnknown && bytes[i] > 0x7F)) ? '?' : (char)bytes[i];
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function, message, shown[0], shown[1], shown[2], shown[3]);
    return ZEVO_ERR_FORMAT;
}

ZEVO_RESULT TrackerSong::createTrackerChannels()
{
    // numChannels must be at most 64, the number of slots. If memory runs out, the channels
    // already made stay in their slots for release().
    for (int c = 0; c < numChannels; c++) {
        channels[c] = (TrackerChannel*)ZEVO_Memory_Calloc(sizeof(TrackerChannel));
        if (!channels[c])
            return ZEVO_ERR_MEMORY;
        channels[c]->song = this;
        channels[c]->voiceHead.next = channels[c]->voiceHead.prev = &channels[c]->voiceHead;
        channels[c]->volume = 1.0f;
    }
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::allocPattern(int index, int rows)
{
    // The array is made on the first call, so patternSlots must be set before it and index must
    // lie below it. Cells are zeroed, so a pattern starts out empty: 64 rows of 4 channels make
    // 256 notes.
    if (!patterns) {
        patterns = (TrackerPattern*)ZEVO_Memory_Calloc(sizeof(TrackerPattern) * (size_t)(patternSlots > 0 ? patternSlots : 1));
        if (!patterns)
            return ZEVO_ERR_MEMORY;
    }
    patterns[index].rows = rows;
    const size_t cells = (size_t)rows * (size_t)(numChannels > 0 ? numChannels : 1);
    patterns[index].notes = (TrackerNote*)ZEVO_Memory_Calloc(sizeof(TrackerNote) * (cells ? cells : 1));
    return patterns[index].notes ? ZEVO_OK : ZEVO_ERR_MEMORY;
}

ZEVO_RESULT TrackerSong::createSampleSound(TrackerSample* sample, unsigned int bytes, int channelCount, int format,
                                           bool loop)
{
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.length = bytes;
    info.numchannels = channelCount;
    info.format = format;
    // Frequency and loop points are read from the sample, so they must be filled in before this
    // call. The data itself follows through fillSampleSound.
    info.defaultfrequency = (int)(sample->baseFrequency ? sample->baseFrequency : 8363);
    const unsigned int mode = ZEVO_OPENUSER | ZEVO_MODE_2D | (loop ? ZEVO_LOOP_FORWARD : ZEVO_LOOP_DISABLED);
    SoundI* sound = nullptr;
    ZEVO_CHECK_RESULT(mSystem->createSound(nullptr, mode, &info, &sound));
    sample->sound = sound;
    // The end point is inclusive: a loop from 100 with length 50 runs from 100 to 149.
    if (loop && sample->loopLength)
        sound->setLoopPoints(sample->loopStart, ZEVO_TIMEUNIT_PCM, sample->loopStart + sample->loopLength - 1,
                             ZEVO_TIMEUNIT_PCM);
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::fillSampleSound(TrackerSample* sample, const void* data, unsigned int bytes)
{
    if (!sample->sound || !bytes)
        return ZEVO_OK;
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // The lock may hand the range out in two parts; the second continues the data where the first
    // ended. Each copy is bounded by both the part and the bytes left.
    ZEVO_CHECK_RESULT(sample->sound->lock(0, bytes, &p1, &p2, &l1, &l2));
    if (p1)
        memcpy(p1, data, l1 < bytes ? l1 : bytes);
    if (p2 && l1 < bytes)
        memcpy(p2, (const uint8_t*)data + l1, l2 < bytes - l1 ? l2 : bytes - l1);
    return sample->sound->unlock(p1, p2, l1, l2);
}

ZEVO_RESULT TrackerSong::finishOpen(unsigned int mode, const void* exinfoPointer, const char* targetName)
{
    const ZEVO_CREATESOUNDEXINFO* exinfo = (const ZEVO_CREATESOUNDEXINFO*)exinfoPointer;
    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    mWaveFormat.name = mTitle;
    mWaveFormat.format = exinfo && exinfo->format ? exinfo->format : ZEVO_SOUND_FORMAT_PCMFLOAT;
    // A format the song cannot render to is replaced by float instead of failing the open.
    if (bytesPerSample(mWaveFormat.format) == 0)
        mWaveFormat.format = ZEVO_SOUND_FORMAT_PCMFLOAT;
    mWaveFormat.channels = 2;
    mWaveFormat.frequency = mSystem->mSampleRate;
    int size = 0;
    if (mFile)
        mFile->getSize(&size);
    mWaveFormat.lengthbytes = (unsigned int)size;
    numsubsounds = 0;
    waveformat = &mWaveFormat;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;

    ZEVO_CHECK_RESULT(createSongTargetUnit(mSystem, targetName, &targetUnit, &mJobList));

    // Set before the first restart, which computes the tick length from it.
    speedMultiplier = 1.0f;
    ZEVO_RESULT result = createChannels(mVoiceCount > 0 ? mVoiceCount : numChannels);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    // The scan plays through the whole song, so it is done only for accurate time or for a sample.
    // In other cases the length is reported as unknown. The row map has to exist before the scan,
    // as it is how a repeat is noticed.
    if (mode & (ZEVO_ACCURATETIME | ZEVO_CREATESAMPLE)) {
        rowsVisited = (uint8_t*)ZEVO_Memory_Calloc((size_t)numOrders * 256);
        if (!rowsVisited)
            return ZEVO_ERR_MEMORY;
        ZEVO_CHECK_RESULT(calculateLength());
        ZEVO_CHECK_RESULT(checkRenderedLength(mode));
    } else {
        mWaveFormat.lengthpcm = 0xFFFFFFFFu;
    }
    // The scan left the song stopped at its end, so it is reset here; this start also seeds the
    // random generator and sets the channel volumes to 1.
    ZEVO_CHECK_RESULT(restart(true));
    // The whole song is in memory: a stream needs its file no more.
    if ((mode & ZEVO_CREATESTREAM) && mFile) {
        mFile->close();
        ZEVO_DELETE(mFile);
        mFile = nullptr;
    }
    return ZEVO_OK;
}

ZEVO_RESULT TrackerSong::applyVoice(TrackerChannel* channel, TrackerVoice* v, TrackerSample* sample, float gain)
{
    // A resulting period of 0 means no pitch is set. Without this the frequency formula would
    // treat it as period 1, the highest pitch.
    if (v->period + v->periodDelta == 0)
        v->updateFlags &= (uint8_t)~TRACKER_UPDATE_FREQUENCY;
    // Comes first, because it moves the voice to its other engine channel and the settings below
    // have to reach that one. The stop is handled last.
    if (v->updateFlags & TRACKER_UPDATE_START)
        playVoice(sample, v, false, nullptr);
    ChannelI* engine = v->engineChannel;
    if (!engine)
        return ZEVO_OK;
    if (v->updateFlags & TRACKER_UPDATE_VOLUME) {
        float level = gain * channel->level();
        engine->setVolume(level < 0.0f ? 0.0f : level, false);
    }
    if (v->updateFlags & TRACKER_UPDATE_PAN)
        engine->setPan((float)(v->pan - 128) * panSeparation / 128.0f);
    if (v->updateFlags & TRACKER_UPDATE_FREQUENCY)
        engine->setFrequency(trackerAmigaFrequency(v->period + v->periodDelta));
    if (v->updateFlags & TRACKER_UPDATE_STOP)
        stopVoiceChannel(v);
    return ZEVO_OK;
}

void TrackerSong::stopVoiceChannel(TrackerVoice* v)
{
    ChannelI* engine = v->engineChannel;
    if (engine && engineChannels) {
        stopEngineChannel(engine);
        // The position of the engine channel in its array gives its partner among the real
        // channels. The voice keeps its engine channel, so a later update can still address it.
        engine->mRealChannel = &realChannels[engine - engineChannels];
        engine->mRealChannel->mParent = engine;
    }
    v->sampleOffset = 0;
}

void TrackerSong::stopFadedChannels()
{
    // The engine ramps a volume change over 64 samples.
    for (int i = 0; i < numVoices; i++) {
        TrackerVoice* v = &voices[i];
        // Runs at the start of each tick with audio, so a faded channel is stopped at the first
        // tick that begins at least 64 samples after the fade did.
        if (!v->fadingChannel || pcmPosition - v->fadeStart < 64)
            continue;
        // If the channel has become the voice's current one again, it carries a newer note, and
        // only the record of the fade is dropped.
        if (v->fadingChannel != v->engineChannel) {
            const int index = (int)(v->fadingChannel - engineChannels);
            stopEngineChannel(v->fadingChannel);
            engineChannels[index].mRealChannel = &realChannels[index];
            realChannels[index].mParent = &engineChannels[index];
        }
        v->fadingChannel = nullptr;
    }
}

void TrackerSong::silenceVoices()
{
    for (int c = 0; c < numChannels; c++) {
        // Stops the current voice of each channel but leaves it allocated and linked, unlike
        // stop().
        TrackerVoice* v = channels[c] ? channels[c]->currentVoice() : nullptr;
        if (v)
            stopVoiceChannel(v);
    }
}

} // namespace Zevo
