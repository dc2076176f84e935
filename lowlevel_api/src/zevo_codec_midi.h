// MIDI codec: Standard MIDI Files played with the instruments of a DLS collection. The song's tracks stay in
// memory and are sequenced in ticks; sixteen MIDI channels drive a pool of voices, each playing one DLS wave
// on a private engine channel shaped by the instrument's articulation. The engine channels feed the song's
// "Zevo MIDI Target Unit", which the song pulls through its own job list into its stereo output.
#pragma once

#include "zevo_codec.h"
#include "zevo_song_budget.h"

#include <atomic>

namespace Zevo {

class ChannelGroupI;
class ChannelI;
class ChannelPool;
class ChannelSoftware;
class CodecDLS;
class CodecMIDI;
class DSPI;
class SoundI;
struct DSPJobList;
struct DLSConnection;
struct DLSInstrument;
struct CodecMIDIChannel;

/// One envelope stage: duration in ms, start and end levels.
struct MIDIEnvelopeStage
{
    float duration;
    float start;
    float end;
};

struct CodecMIDIVoice
{
    CodecMIDIVoice* prev;
    CodecMIDIVoice* next;
    CodecMIDI* song;
    /// The voice's private engine channel (one of the song's), with a real channel from the song's pool
    /// while a note sounds.
    ChannelI* engineChannel;
    /// What the engine channel was last given: an unchanged value is not set again (a pan rebuilds the
    /// channel's level matrix, a volume restarts its ramp). NaN after a start.
    float appliedVolume;
    float appliedFrequency;
    float appliedPan;
    const DLSInstrument* instrument;
    float lfoDelay;
    float lfoFrequency;
    MIDIEnvelopeStage eg1[3];
    int eg1Stage;
    float eg1Time;
    float eg1Sustain;
    uint8_t eg1Active;
    MIDIEnvelopeStage eg2[3];
    int eg2Stage;
    float eg2Time;
    float eg2Sustain;
    float eg2Depth;
    uint8_t eg2Active;
    int key;
    uint8_t midiKey;
    uint8_t unityNote;
    int fineTune;
    uint8_t velocity;
    SoundI* sound;
    int articulationCount;
    const DLSConnection* articulation;
    float lfoVolumeDepth;
    float lfoPitchDepth;
    int keyScale;
    int keyGroup;
    float gain;
    uint8_t released;
    float time;
    CodecMIDIChannel* channel;

    void init();
    ZEVO_RESULT updateVolume();
    ZEVO_RESULT updatePitch();
    ZEVO_RESULT updatePan();
    void free();
    void unlink();
    /// Stops the engine channel and gives its real channel back to the pool.
    void stopEngineChannel();
    /// The volume last given to the engine channel.
    float engineVolume() const;
    /// The sum over the connection blocks of `destination` whose source `accept` takes (Part of the DLS
    /// level 1 articulation rules); `present` tells whether any such block exists.
    long long sum(int destination, bool (*accept)(int source), bool* present) const;
    bool hasConstantBlock(int destination) const;
};

struct CodecMIDITrack
{
    CodecMIDI* song;
    unsigned char* data;
    unsigned int position;
    unsigned int size;
    int index;
    uint8_t pendingDelta;
    float nextEventTick;
    uint8_t ended;
    uint8_t port;
    uint8_t runningStatus;

    ZEVO_RESULT process(bool firstPass, bool audible);
    bool readByte(uint8_t* value);
    bool readVarLen(unsigned int* value);
};

struct CodecMIDIChannel
{
    /// Sentinel of the channel's voices, newest first.
    CodecMIDIVoice voices;
    CodecMIDITrack* track;
    uint8_t number;
    uint8_t noteOffVelocity, noteOnVelocity;
    uint8_t aftertouchKey, aftertouchPressure;
    int bank;
    int program;
    int rpn;
    int channelPressure;
    std::atomic<float> volume;
    int pitchWheel;
    int pitchBendRange;
    uint8_t sustain;
    int modulation;
    int channelVolume;
    int pan;
    int expression;
    CodecMIDI* song;

    ZEVO_RESULT process(uint8_t status, bool runningStatus, uint8_t firstData, bool firstPass, bool audible);
    ZEVO_RESULT getSound(int key, SoundI** sound, const DLSInstrument** instrument, int* unityNote,
        int* fineTune, int* attenuation, int* keyGroup, int* articulationCount,
        const DLSConnection** articulation, bool firstPass);
    ZEVO_RESULT noteOn(int key, int velocity, bool firstPass, bool audible);
    void noteOff(int key);
    ZEVO_RESULT update();
    bool isDrum() const { return bank == (int)0x80000000; }
};

class CodecMIDI : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal(unsigned int mode, ZEVO_CREATESOUNDEXINFO* exinfo);
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);

    ZEVO_RESULT getMusicNumChannels(int* count);
    ZEVO_RESULT setMusicChannelVolume(int channel, float volume);
    ZEVO_RESULT getMusicChannelVolume(int channel, float* volume);
    ZEVO_RESULT setMusicSpeed(float speed);
    ZEVO_RESULT getMusicSpeed(float* speed);

    ZEVO_RESULT update(bool withLock, bool audible);
    void reset(bool full);
    void calculateTiming();
    /// Whether some DLS instrument has this bank and program.
    bool hasInstrument(int bank, int program) const;
    /// Takes a free voice, stealing one when there is none; null only without voices.
    CodecMIDIVoice* takeVoice();
    /// Binds a real channel of the pool to the voice's engine channel; false when none is free.
    bool allocateRealChannel(CodecMIDIVoice* voice);
    /// The Target Unit, its group and job list, the pool of real channels and the voices' engine channels.
    ZEVO_RESULT createEngineChannels();
    void releaseEngineChannels();

    ZEVO_CODEC_WAVEFORMAT waveFormat;
    int maxPolyphony;
    CodecMIDIVoice* voices;
    CodecMIDIChannel* channels;
    int sequenceNumber;
    unsigned int samplesLeftInUpdate;
    unsigned int samplesPerUpdate;
    int minUpdateSamples;
    float ticksPerUpdate;
    unsigned int samplePosition;
    int numTracks;
    int tracksRead;
    int format;
    int division;
    /// Ticks a second of SMPTE time (0 for ticks per quarter note).
    float smpteTicksPerSecond;
    uint8_t smpteOffset[5];
    uint8_t timeSignature[4];
    uint8_t keySignature[2];
    CodecMIDITrack* tracks;
    unsigned int tempo;
    float tickPosition;
    float msPerTick;
    float msPerUpdate;
    float msPosition;
    std::atomic<float> speed;
    void* dlsEntry;
    SoundI* dlsSound;
    CodecDLS* dlsCodec;
    uint8_t* wavesUsed;
    /// Sentinel of the voices that no channel holds.
    CodecMIDIVoice freeVoices;
    int outputRate;
    bool inFirstPass;
    /// "Zevo MIDI Target Unit": the head and tail of channelGroup, pulled through jobList.
    DSPI* targetUnit;
    DSPJobList* jobList;
    int unitBlockCounter;
    /// The group the engine channels play in (not linked under the master group).
    ChannelGroupI* channelGroup;
    /// maxPolyphony real channels for the voices, their storage, and one engine channel per voice.
    ChannelPool* channelPool;
    ChannelSoftware* realChannels;
    ChannelI* engineChannels;
    /// The work of rendering the song as a sample.
    SongSampleBudget sampleBudget;
};

/// The time-cents table entry i = 1000 × 2^(31 i / 256 − 10) ms, and the conversion of a summed 16.16
/// time-cent value to milliseconds through it.
float midiTimeCentsTable(int index);
float midiTimeToMs(long long value);

} // namespace Zevo
