// DLS codec: Downloadable Sounds collections (RIFF form "DLS ", level 1). Each wave of the wave pool is a
// sub-sound read as PCM; the instruments with their regions and articulation stay in memory for the MIDI
// codec, which reads them directly.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

/// A connection block as in the file.
struct DLSConnection
{
    uint16_t source;
    uint16_t control;
    uint16_t destination;
    uint16_t transform;
    int32_t scale;
};

/// A "wsmp" record with its first loop; size 0 when there is none.
struct DLSWaveSample
{
    uint32_t size;
    uint16_t unityNote;
    int16_t fineTune;
    int32_t attenuation;
    uint32_t options;
    uint32_t loopCount;
    uint32_t loopSize;
    uint32_t loopType;
    uint32_t loopStart;
    uint32_t loopLength;
};

struct DLSRegion
{
    uint16_t keyLow, keyHigh, velocityLow, velocityHigh, options, keyGroup;
    DLSWaveSample waveSample;
    uint16_t linkOptions;
    uint16_t phaseGroup;
    uint32_t channel;
    uint32_t tableIndex;
    uint32_t articulationCount;
    DLSConnection* articulation;
};

struct DLSInstrument
{
    char name[256];
    uint32_t regionCount;
    /// Bank select MSB << 8 | LSB; bit 31 marks a drum instrument.
    uint32_t bank;
    uint32_t program;
    DLSRegion* regions;
    uint32_t articulationCount;
    DLSConnection* articulation;
};

struct DLSWave
{
    char name[256];
    uint32_t dataOffset;
    DLSWaveSample waveSample;
};

class CodecDLS : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal();
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);
    /// Walks the chunks of a list of `type` whose contents are `size` bytes from the file position; `within`
    /// is the nearest enclosing "wave" or "rgn " list type (0 when none).
    ZEVO_RESULT parseChunks(uint32_t type, uint32_t size, uint32_t within, int depth);

    int numInstruments;
    int currentInstrument;
    DLSInstrument* instruments;
    int numWaves;
    int currentWave;
    DLSWave* waves;
    int currentSubSound;
    int currentRegion;
    ZEVO_CODEC_WAVEFORMAT* waveFormats;
    unsigned int fileSize;

private:
    ZEVO_RESULT readChunk(uint32_t id, uint32_t size, uint32_t within);
    ZEVO_RESULT readArticulation(uint32_t size);
    ZEVO_RESULT readWaveSample(uint32_t size, DLSWaveSample* out);
};

} // namespace Zevo
