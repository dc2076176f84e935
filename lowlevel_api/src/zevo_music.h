// Tracker song player: the song model that the MOD, S3M, XM and IT readers load into, and everything that is
// not format-specific: voices and the song's private engine channels, the Target Unit the voices mix into,
// tick timing, rendering, the length scan, positions, seeking, the music controls, restart and release.
#pragma once

#include "zevo_codec.h"
#include "zevo_music_read.h"
#include "zevo_song_budget.h"

#include <stdint.h>

namespace Zevo {

class ChannelI;
class ChannelReal;
class ChannelSoftware;
class ChannelGroupI;
class DSPI;
class SoundI;
class SystemI;
struct DSPJobList;
class TrackerSong;
struct XMInstrument;

/// Update flags of a voice: what its engine channel is given after a tick.
enum
{
    TRACKER_UPDATE_FREQUENCY = 0x01,
    TRACKER_UPDATE_VOLUME = 0x02,
    TRACKER_UPDATE_PAN = 0x04,
    TRACKER_UPDATE_START = 0x08,
    TRACKER_UPDATE_STOP = 0x20
};

/// One cell of a pattern.
struct TrackerNote
{
    uint8_t note;
    uint8_t instrument;
    uint8_t volume;
    uint8_t effect;
    uint8_t parameter;
};

struct TrackerPattern
{
    int rows;
    /// rows × numChannels cells, row by row.
    TrackerNote* notes;
};

struct TrackerSample
{
    SoundI* sound;
    unsigned int baseFrequency;
    uint8_t defaultVolume;
    uint8_t defaultPan;
    unsigned int loopStart;
    unsigned int loopLength;
    int relativeNote;
    int finetune;
    unsigned int byteLength;
    int bitWidth;
};

/// value16 and step16 are 16.16 fixed point in 64 bits: an IT pitch envelope on Amiga periods moves by period
/// differences far beyond the 16-bit integer part of a 32-bit value.
struct TrackerEnvelopeState
{
    int tick;
    int pointIndex;
    int64_t value16;
    int value;
    int64_t step16;
    uint8_t finished;
};

struct TrackerVoice
{
    TrackerVoice* next;
    TrackerVoice* prev;
    int index;
    uint8_t inUse;
    uint8_t secondEngineChannel;
    ChannelI* engineChannel;
    TrackerSample* sample;
    TrackerSong* song;
    uint8_t updateFlags;
    int period;
    int volume;
    int pan;
    int volumeDelta;
    int periodDelta;
    unsigned int sampleOffset;
    TrackerEnvelopeState volumeEnvelope;
    TrackerEnvelopeState panEnvelope;
    int fadeoutVolume;
    int autoVibratoPosition;
    int autoVibratoSweep;
    uint8_t keyOff;
    /// The engine channel of the previous note while it fades to silence, and the song position it began at:
    /// it is stopped once its volume ramp is over, so that a silent note costs nothing.
    ChannelI* fadingChannel;
    unsigned int fadeStart;
};

struct TrackerChannel
{
    TrackerSong* song;
    /// Sentinel of the channel's voices; the first voice after it is the current one.
    TrackerVoice voiceHead;
    uint8_t instrument;
    uint8_t note;
    uint8_t realNote;
    int period;
    uint8_t lastEffect;
    int sampleOffsetMemory;
    int defaultPan;
    int defaultVolume;
    /// The user's channel level, 0..1 (set by API threads, read while rendering).
    float volume;
    uint8_t portamento;
    uint8_t portamentoUp;
    uint8_t portamentoDown;
    uint8_t extraFineUp;
    uint8_t extraFineDown;
    uint8_t volumeSlide;
    uint8_t panSlide;
    uint8_t retriggerVolumeMode;
    uint8_t retriggerInterval;
    int portamentoTarget;
    uint8_t portamentoSpeed;
    int8_t vibratoPosition;
    uint8_t vibratoSpeed;
    uint8_t vibratoDepth;
    int8_t tremoloPosition;
    uint8_t tremoloSpeed;
    uint8_t tremoloDepth;
    uint8_t tremorCounter;
    uint8_t tremorOnTicks;
    uint8_t tremorOffTicks;
    uint8_t arpeggioMemory;
    int patternLoopRow;
    int patternLoopCount;
    uint8_t waveControl;
    uint8_t fineVolumeSlideMemory;
    uint8_t finePortamentoUpMemory;
    uint8_t finePortamentoDownMemory;

    /// The current voice, or null when the channel has none.
    TrackerVoice* currentVoice() const { return voiceHead.next != &voiceHead ? voiceHead.next : nullptr; }
    float level() const;
    void setLevel(float value);
};

/// The period of note `n` (1-based) in quarter Amiga periods; notes outside the table take its nearest end.
int trackerPeriod(int n);
/// Amiga period to Hz: 14317056 / period (divisor at least 1).
float trackerAmigaFrequency(int period);
/// The half-sine magnitude table shared by vibrato and tremolo.
extern const uint8_t kTrackerSine[32];

// ---- Engine mechanisms every song player shares (the tracker songs and the MIDI songs) ----

/// Creates a song's Target Unit: a stereo pass-through unit named `name`, mixer-owned and active, and the job
/// list the song pulls it through.
ZEVO_RESULT createSongTargetUnit(SystemI* system, const char* name, DSPI** unit, DSPJobList** jobs);
/// Pulls `frames` stereo frames of the Target Unit (silence when it is inactive) and converts them into
/// `format` at `out`; the caller holds the DSP and DSP connection sections. `blockCounter` moves on by one.
ZEVO_RESULT pullSongTargetUnit(DSPI* unit, DSPJobList* jobs, int* blockCounter, void* out, int format,
                               unsigned int frames);
/// Disconnects and releases the Target Unit and closes and frees the job list.
void releaseSongTargetUnit(DSPI** unit, DSPJobList** jobs);
/// Makes `group` (constructed) a group whose head and tail are the Target Unit, at volume 1.
void initSongChannelGroup(ChannelGroupI* group, SystemI* system, DSPI* targetUnit);
/// Initialises a private engine channel: index, system and the stereo level matrix whatever the system's mode.
ZEVO_RESULT initSongEngineChannel(ChannelI* channel, int index, SystemI* system);
/// Gives a private engine channel its real channel (run inside the song's own mix).
void bindSongRealChannel(ChannelI* channel, ChannelReal* real);
/// Stops a private engine channel without touching the engine's voice lists; its real channel stays bound.
void stopEngineChannel(ChannelI* channel);
/// Whether a private engine channel's real channel still plays.
bool engineChannelPlaying(ChannelI* channel);
/// Stops a private engine channel and releases its fader unit, before the channel is destroyed.
void releaseSongEngineChannel(ChannelI* channel);
/// Allocates and constructs `count` engine channels and as many software channels (at least one slot each);
/// on failure nothing is left allocated.
ZEVO_RESULT allocateSongChannels(int count, ChannelI** engines, ChannelSoftware** reals);
/// Closes and destroys the software channels, then destroys the engine channels, and frees both arrays.
void freeSongChannels(int count, ChannelI** engines, ChannelSoftware** reals);

class TrackerSong : public Codec
{
public:
    // ---- Codec callbacks shared by every tracker format ----
    static ZEVO_RESULT closeCallback(ZEVO_CODEC_STATE* state);
    static ZEVO_RESULT readCallback(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples, unsigned int* done);
    static ZEVO_RESULT getLengthCallback(ZEVO_CODEC_STATE* state, unsigned int* length, unsigned int timeunit);
    static ZEVO_RESULT setPositionCallback(ZEVO_CODEC_STATE* state, int subsound, unsigned int position,
                                           unsigned int timeunit);
    static ZEVO_RESULT getPositionCallback(ZEVO_CODEC_STATE* state, unsigned int* position, unsigned int timeunit);
    static ZEVO_RESULT getMusicNumChannelsCallback(ZEVO_CODEC_STATE* state, int* count);
    static ZEVO_RESULT setMusicChannelVolumeCallback(ZEVO_CODEC_STATE* state, int channel, float volume);
    static ZEVO_RESULT getMusicChannelVolumeCallback(ZEVO_CODEC_STATE* state, int channel, float* volume);
    static ZEVO_RESULT setMusicSpeedCallback(ZEVO_CODEC_STATE* state, float speed);
    static ZEVO_RESULT getMusicSpeedCallback(ZEVO_CODEC_STATE* state, float* speed);
    /// A description with the shared callbacks, the format's name, type, object size and open.
    static ZEVO_CODEC_DESCRIPTION makeDescription(const char* name, int type, int size, ZEVO_CODEC_OPEN_CALLBACK open);

    // ---- Operations ----
    ZEVO_RESULT getLength(unsigned int* length, unsigned int timeunit);
    ZEVO_RESULT getPosition(unsigned int* position, unsigned int timeunit);
    ZEVO_RESULT getMusicNumChannels(int* count);
    ZEVO_RESULT setMusicChannelVolume(int channel, float volume);
    ZEVO_RESULT getMusicChannelVolume(int channel, float* volume);
    ZEVO_RESULT setMusicSpeed(float multiplier);
    ZEVO_RESULT getMusicSpeed(float* multiplier);

    ZEVO_RESULT createChannels(int count);
    ZEVO_RESULT restart(bool firstStart);
    ZEVO_RESULT allocVoice(TrackerChannel* channel, TrackerSample* sample, TrackerVoice** voice);
    ZEVO_RESULT releaseVoice(TrackerVoice* voice);
    ZEVO_RESULT playVoice(TrackerSample* sample, TrackerVoice* voice, bool attachUnit, ChannelGroupI* group);
    ZEVO_RESULT stop();
    ZEVO_RESULT setBPM(int value);
    static ZEVO_RESULT finetuneToFrequency(int finetune, unsigned int* hz);
    ZEVO_RESULT release();

    /// One tick: row processing on tick 0, effects on later ticks (with audio), then the tick advances.
    ZEVO_RESULT update(bool withAudio);
    ZEVO_RESULT readInternal(void* buffer, unsigned int count, unsigned int* done);
    ZEVO_RESULT setPositionInternal(unsigned int position, unsigned int timeunit);
    ZEVO_RESULT calculateLength();
    /// After the length scan: a song opened as a sample, which is rendered whole into memory at the open, must
    /// fit kMaxRenderedSongBytes; a longer or endless one is refused before the sample is made.
    ZEVO_RESULT checkRenderedLength(unsigned int mode);
    static constexpr unsigned long long kMaxRenderedSongBytes = SongSampleBudget::kMaxBytes;
    /// The work of rendering the song as a sample (see SongSampleBudget).
    SongSampleBudget mSampleBudget;

    // ---- Helpers of the format readers ----
    /// The row-start commit of pending jumps (formats with marker entries walk them here).
    void commitRow();
    /// After a row: the next row and order unless a jump or break set them.
    void advanceRowPointers();
    /// Rows of the pattern at an order position (0 for a missing pattern).
    int rowsAt(int orderIndex) const;
    /// The rows-visited test at a row start: true when the row was seen (the song has finished).
    bool rowAlreadyVisited();
    /// Clears the rows-visited bytes of the current order from `fromRow` to the current row (pattern loop).
    void clearVisited(int fromRow);
    /// The E6 / SB pattern loop.
    void patternLoop(TrackerChannel* channel, int y);
    /// Waveform value for a position by waveform number (0 sine, 1 ramp, 2 square, 3 random).
    int waveform(int number, int position);
    /// The channel's voice, or the placeholder when it has none.
    TrackerVoice* voiceOf(TrackerChannel* channel) { TrackerVoice* v = channel->currentVoice(); return v ? v : &mIdleVoice; }
    /// Allocates a voice when `voice` is the placeholder (failure keeps the placeholder).
    TrackerVoice* ensureVoice(TrackerChannel* channel, TrackerVoice* voice, TrackerSample* sample);
    /// Tone portamento toward the channel's target by 4 × its speed.
    void tonePortamento(TrackerChannel* channel, TrackerVoice* voice);
    /// Vibrato: d = (depth × value / 128) × 4, or depth × value >> 7 when `fine`; the sign follows the position,
    /// flipped with `negate`; the position moves on with `advance`.
    void vibrato(TrackerChannel* channel, TrackerVoice* voice, bool fine, bool negate, bool advance);
    /// Tremolo: d = depth × value >> 6 kept within 0..64 around the volume; waveform 3 is random only with
    /// `randomWave` (else sine).
    void tremolo(TrackerChannel* channel, TrackerVoice* voice, bool randomWave);
    /// Moves a vibrato or tremolo position on, wrapping into -32..31.
    static void advanceWave(int8_t* position, int speed);
    /// The shared rule that applies a voice's state to its engine channel (MOD and S3M volume formulas).
    ZEVO_RESULT applyVoice(TrackerChannel* channel, TrackerVoice* voice, TrackerSample* sample, float gain);
    /// Stops a voice's engine channel (kept bound to its real channel) and clears its sample offset.
    void stopVoiceChannel(TrackerVoice* voice);
    /// Stops the engine channels of earlier notes whose fade to silence is over.
    void stopFadedChannels();
    /// Stops the engine channels of every channel's current voice; the voices stay.
    void silenceVoices();
    /// The pattern cell of a channel at the current order and row.
    const TrackerNote* cell(int channel) const;
    /// Creates a sample's user sound: `bytes` of data, `channels`, PCM8 or PCM16; loops when `loop`.
    ZEVO_RESULT createSampleSound(TrackerSample* sample, unsigned int bytes, int channels, int format, bool loop);
    /// Copies bytes into a sample sound's memory through its lock.
    ZEVO_RESULT fillSampleSound(TrackerSample* sample, const void* data, unsigned int bytes);
    /// The end of the open: wave format, Target Unit, channels, length scan, restart, stream file closed.
    ZEVO_RESULT finishOpen(unsigned int mode, const void* exinfo, const char* targetName);
    /// The start of every format's open: a file that cannot seek is refused, the type is set, the attempt
    /// traced and the whole file read into `file`, once its first `headBytes` have the format's signature
    /// (`hasSignature`): a file of another kind is never read whole (over a network, the whole download).
    ZEVO_RESULT beginOpen(int type, const char* function, const char* attempt, TrackerFile* file,
                          unsigned int headBytes, bool (*hasSignature)(const TrackerBytes& head));
    /// Logs a failed signature check with the format's message and four bytes (0, and with `highAsUnknown`
    /// bytes above 0x7F, printed as "?"); returns the decline result.
    ZEVO_RESULT signatureFailed(const char* function, const char* message, const uint8_t* bytes, bool highAsUnknown);
    /// Allocates `count` zeroed channel objects for numChannels.
    ZEVO_RESULT createTrackerChannels();
    /// Allocates the pattern table and the cells of each pattern (`rows` per pattern).
    ZEVO_RESULT allocPattern(int index, int rows);

    // ---- Format hooks ----
    void (*mUpdateNote)(TrackerSong* song, bool withAudio);
    void (*mUpdateEffects)(TrackerSong* song);
    /// Order walking at a row start where it differs from the plain commit (XM and IT).
    void (*mCommitRow)(TrackerSong* song);
    /// Frees format-only memory (XM instruments).
    void (*mReleaseExtra)(TrackerSong* song);
    /// S3M with the rows-visited table: an order seek plays ticks until the order is reached.
    bool mOrderSeekPlaysThrough;
    /// Whether speed 0 ends the song (MOD and XM; S3M never looks).
    bool mSpeedZeroEnds;
    /// MOD: a speed of 0 also parks the tick at -1.
    bool mSpeedZeroParksTick;
    /// IT: later ticks run their effects without audio too (the length scan counts their tempo changes).
    bool mEffectsWithoutAudio;
    /// Whether the tick being processed renders audio (read by the format hooks).
    bool mTickAudio;
    /// Called at the end of a restart for format-only state (IT).
    void (*mRestartExtra)(TrackerSong* song);
    /// The unit rendering pulls when not the Target Unit (IT's final mixdown unit).
    DSPI* mOutputUnit;
    /// Voices in the pool when not one per pattern channel (IT).
    int mVoiceCount;

    // ---- Song state ----
    int numChannels;
    int numEngineChannels;
    TrackerChannel* channels[64];
    int numVoices;
    TrackerVoice* voices;
    ChannelI* engineChannels;
    ChannelSoftware* realChannels;
    DSPI** channelUnits;
    ChannelGroupI* channelGroup;
    alignas(8) unsigned char channelGroupMemory[1024];
    TrackerPattern* patterns;
    DSPI* targetUnit;
    uint8_t* rowsVisited;
    uint8_t orderList[256];
    TrackerSample** samples;
    unsigned int samplesLeftInTick;
    int samplesPerTick;
    unsigned int pcmPosition;
    int unitBlockCounter;
    int initialSpeed;
    int initialBPM;
    uint8_t defaultPan[64];
    uint8_t defaultChannelVolume[64];
    uint8_t initialGlobalVolume;
    int numOrders;
    int numPatterns;
    int patternSlots;
    int numInstruments;
    int numSamples;
    XMInstrument* instruments;
    int restartOrder;
    /// Tempo factor (set by API threads, read while rendering).
    float speedMultiplier;
    float panSeparation;
    int globalVolume;
    uint8_t globalVolumeSlideMemory;
    uint16_t formatFlags;
    uint8_t playing;
    uint8_t finished;
    uint8_t playOnAfterEnd;
    int tick;
    int speed;
    int bpm;
    int row;
    int order;
    int patternDelayTicks;
    int nextRow;
    int nextOrder;
    uint32_t randomState[4];

    /// The last row start found its row visited before (the tick that ends the length scan).
    bool mRevisited;
    /// A hash of the rows-visited table (each set byte's own value XORed in), kept as the table changes.
    uint64_t mVisitedHash;
    /// A hash of everything that decides which rows play from a row start on: a song whose scan meets the
    /// same value twice repeats for ever.
    uint64_t flowHash() const;
    /// A jump effect was seen in the current row (later breaks keep its order).
    bool jumpInRow;
    /// Placeholders: the empty sample of missing instruments and the voice of channels without one.
    TrackerSample mEmptySample;
    TrackerVoice mIdleVoice;
    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
    char mTitle[32];
    DSPJobList* mJobList;
    /// Sample records held in the song (MOD and S3M).
    TrackerSample* mSampleStore;

    float speedMultiplierValue() const;
    /// Samples per tick and tempo, also changed by API threads through the tempo scale: relaxed atomics.
    int tickSamples() const { return __atomic_load_n(&samplesPerTick, __ATOMIC_RELAXED); }
    int tempo() const { return __atomic_load_n(&bpm, __ATOMIC_RELAXED); }
    void recomputeSamplesPerTick();
};

} // namespace Zevo
