// Sample-bank container codec: parses the "VQZ5" header area once per open, presents every sub-sound with its
// own wave format, loop, sync points and name; reads PCM sub-sounds straight from the data area and decodes
// ZADPCM ones block by block.
#pragma once

#include "zevo_codec.h"
#include "zevo_vqz5_format.h"

namespace Zevo {

class SoundI;

/// The parsed headers of one container, shared by every codec that opens it (same identity, same main
/// header, same names) and freed with the last of them. Linked into the engine's list under the container lock.
struct Vqz5HeaderCache
{
    Vqz5HeaderCache* next;
    Vqz5HeaderCache* previous;
    uint8_t packedHeader[Vqz5::kMainHeaderBytes];
    Vqz5::MainHeader header;
    int references;
    bool linked;
    unsigned int dataStart;
    unsigned int* offsets;
    unsigned char* headerChunk;
    char* namesChunk;
    /// Vorbis setups this container added to the engine's setup cache, released with the record.
    uint32_t* vorbisCrcs;
    int vorbisCrcCount;
};

struct Vqz5VorbisState;

class CodecVQZ5 : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal(unsigned int mode, void* exinfo);
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);
    ZEVO_RESULT getWaveFormatInternal(int subsound, ZEVO_CODEC_WAVEFORMAT* waveformat, unsigned int* dataOffset);
    ZEVO_RESULT soundCreateInternal(int subsound, void* sound);
    ZEVO_RESULT resetInternal();
    ZEVO_RESULT canPointInternal();
    ZEVO_RESULT getMetaDataInternal(int subsound, void** data, unsigned int* length);

    /// Checks the 60-byte main header of the file; `dataStart` receives the file offset of the data area.
    ZEVO_RESULT readHeader(Vqz5::MainHeader* header, unsigned int* dataStart);
    /// Reads and checks the sub-sound header area; fills the word offset of every sub-sound.
    ZEVO_RESULT readSubSoundChunk();
    /// Reads and checks the names area.
    ZEVO_RESULT readNamesChunk();

    Vqz5HeaderCache* mCache;
    Vqz5::MainHeader mHeader;
    unsigned int mDataStart;
    unsigned char* mHeaderChunk;
    unsigned int* mOffsets;
    char* mNamesChunk;
    int* mInclusion;
    int mNumInclusion;
    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
    /// File offset where the frames of the current sub-sound end.
    unsigned int mSubSoundEnd;
    /// First frame of the next ZADPCM block to decode; for Vorbis and MPEG the next frame handed out.
    unsigned int mFrame;
    /// Decoder of a Vorbis container; null for other formats.
    Vqz5VorbisState* mVorbis;

private:
    ZEVO_RESULT openLocked(unsigned int mode, void* exinfo);
    /// A cached container this file is: same identity (not all zero), same main header and, unless names are
    /// skipped, the same names; null when none is.
    Vqz5HeaderCache* findCached(const uint8_t packed[Vqz5::kMainHeaderBytes], bool skipNames);
    /// Drops this codec's reference; the last one unlinks and frees the record.
    void releaseCache();
    ZEVO_RESULT readZadpcm(int16_t* buffer, unsigned int samples, unsigned int* samplesRead);
    /// Adds the setup of every sub-sound to the engine's cache (69 for one it lacks, 13 for a short record).
    ZEVO_RESULT addVorbisSetups(Vqz5HeaderCache* cache);
    static void releaseVorbisSetups(Vqz5HeaderCache* cache);
    /// Makes the decoder for sub-sounds of up to `channels` channels.
    ZEVO_RESULT createVorbisState(int channels);
    void freeVorbisState();
    /// Binds the decoder to a sub-sound and moves to a frame.
    ZEVO_RESULT seekVorbis(int subsound, unsigned int dataAt, unsigned int dataBytes, unsigned int position);
    ZEVO_RESULT readVorbis(int16_t* buffer, unsigned int samples, unsigned int* samplesRead);
    /// Makes the MPEG decoder of the sub-sounds (up to `channels` channels), which reads the container's file.
    ZEVO_RESULT createMpegDecoder(int channels);
    /// Binds the MPEG decoder to a sub-sound and moves to a frame (three frames of pre-roll before it).
    ZEVO_RESULT seekMpeg(const ZEVO_CODEC_WAVEFORMAT& wf, unsigned int dataAt, unsigned int position);
    ZEVO_RESULT readMpeg(int16_t* buffer, unsigned int samples, unsigned int* samplesRead);
    /// The first metadata chunk of a container sub-sound whose type is in the mask (bit = 1 << type).
    bool findChunk(int index, uint32_t typeMask, const unsigned char** data, unsigned int* length) const;
    /// The Vorbis record of a container sub-sound.
    ZEVO_RESULT findVorbisRecord(int index, const unsigned char** data, unsigned int* length) const;
    /// Container index of a caller's sub-sound index, or -1.
    int containerIndex(int subsound) const;
    /// Byte range of the metadata chunks of a container sub-sound within the header area.
    void chunkRange(int index, unsigned int* begin, unsigned int* end) const;
};

} // namespace Zevo
