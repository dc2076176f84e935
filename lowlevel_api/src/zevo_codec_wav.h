// RIFF/WAVE codec: PCM 8/16/24/32, float, extensible, IMA ADPCM; cue points, sampler loops; the WAV header
// writer of the WAV writer outputs and the bank building tool.
#pragma once

#include "zevo_codec.h"

#include <stdio.h>

namespace Zevo {

#pragma pack(push, 1)
/// The base wave format of a `fmt ` chunk (18 bytes).
struct WavFormatEx
{
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

/// The extensible wave format (40 bytes); for IMA ADPCM the word after the base is wSamplesPerBlock.
struct WavFormatExtensible
{
    WavFormatEx Format;
    uint16_t wSamplesPerBlock;
    uint32_t dwChannelMask;
    uint8_t SubFormat[16];
};
#pragma pack(pop)

static_assert(sizeof(WavFormatEx) == 18, "base wave format is 18 bytes");
static_assert(sizeof(WavFormatExtensible) == 40, "extensible wave format is 40 bytes");

enum
{
    WAVE_FORMAT_PCM = 1,
    WAVE_FORMAT_IEEE_FLOAT = 3,
    WAVE_FORMAT_IMA_ADPCM = 0x11,
    WAVE_FORMAT_IMA_ADPCM_ALT = 0x69,
    WAVE_FORMAT_MPEG = 0x50,
    WAVE_FORMAT_MPEGLAYER3 = 0x55,
    WAVE_FORMAT_EXTENSIBLE = 0xFFFE
};

#define ZEVO_WAV_CUE_NAME_SIZE 256

/// A cue point of a RIFF file, in the form of a sound's sync point; the sound takes the table over.
struct WavCuePoint
{
    void* mLinks[2];
    unsigned int mOffset;
    char* mName;
    uint16_t mId;
    char mNameBuffer[ZEVO_WAV_CUE_NAME_SIZE];
};

/// Sub-format GUIDs of the extensible format, in file byte order.
extern const uint8_t gWavSubFormatPCM[16];
extern const uint8_t gWavSubFormatFloat[16];

class CodecWav : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal(unsigned int mode, void* exinfo);
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);
    ZEVO_RESULT getPositionInternal(unsigned int* position, unsigned int timeunit);
    ZEVO_RESULT soundCreateInternal(int subsound, void* sound);
    ZEVO_RESULT canPointInternal();
    static ZEVO_RESULT getContextInfo(ZEVO_CODEC_STATE* state, int channels, unsigned int* memory,
                                      unsigned int* blocksize, unsigned int* memorytype, void* reserved);
    ZEVO_RESULT initFromParent(int channels, int frequency, int subsound, void* memory, Codec* parent);
    ZEVO_RESULT releaseFromParent();

    /// Walks the chunks of a RIFF form or list of `size` bytes from the current file position.
    ZEVO_RESULT parseRIFF(unsigned int size);

    // RIFF state.
    WavFormatExtensible* mSrcFormat;
    bool mSrcFormatBorrowed;
    int mNumCues;
    WavCuePoint* mCues;
    int mRiffDepth;

    void* mACMStream;
    WavFormatExtensible mDestFormat;
    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
    unsigned int mSamplesPerBlock;
    unsigned char* mReadBuffer;
    unsigned int mReadSize;
    unsigned int mPCMPosition;
    WavFormatExtensible mEmbeddedSrcFormat;

private:
    ZEVO_RESULT chooseFormat(unsigned int mode);
    ZEVO_RESULT readPCM(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT readADPCM(void* buffer, unsigned int samples, unsigned int* samplesRead);
    void freeSourceFormat();
};

/// Decodes `blockCount` mono IMA ADPCM blocks of `blockBytes` each into 16-bit samples `stride` apart.
ZEVO_RESULT imaAdpcmDecodeMono(const unsigned char* blocks, short* destination, unsigned int blockCount,
                               unsigned int blockBytes, unsigned int samplesPerBlock, int stride);
/// Decodes `blockCount` stereo IMA ADPCM blocks into interleaved left-right 16-bit frames.
ZEVO_RESULT imaAdpcmDecodeStereo(const unsigned char* blocks, short* destination, unsigned int blockCount,
                                 unsigned int blockBytes, unsigned int samplesPerBlock);

/// The RIFF/WAVE header the writers put before the samples: a 40-byte format block, then the "data" chunk header.
const unsigned int WAV_HEADER_BYTES = 68;
/// Fills `header` with the RIFF/WAVE header for `dataBytes` of samples.
void buildWavHeader(unsigned char header[WAV_HEADER_BYTES], int format, int channels, int rate,
                    unsigned int dataBytes);
/// Writes the 68-byte RIFF/WAVE header at the start of `file`; call again with the final size when known.
ZEVO_RESULT writeWavHeader(FILE* file, int format, int channels, int rate, unsigned int dataBytes);

} // namespace Zevo
