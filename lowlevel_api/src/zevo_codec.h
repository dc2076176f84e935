// Codec base: every sound reads its data through a codec object that starts with ZEVO_CODEC_STATE and
// is driven through its copied description. The base adds the block buffer, sub-sound decoders and seeking.
#pragma once

#include "zevo_codec_description.h"
#include "zevo_sound_types.h"

/// Codecs' name of the forward loop mode bit (ZEVO_LOOP_FORWARD).
#define ZEVO_MODE_LOOP_NORMAL 0x00000002u

/// Decoder kinds (`decoderkind`, also the kind of a decoder pool).
enum
{
    ZEVO_DECODER_NONE = 0,
    ZEVO_DECODER_PCM = 1,
    ZEVO_DECODER_IMAADPCM = 2,
    ZEVO_DECODER_MPEG = 3,
    ZEVO_DECODER_XMA = 4,
    ZEVO_DECODER_VORBIS = 5,
    ZEVO_DECODER_AT9 = 6,
    ZEVO_DECODER_ZADPCM = 7
};

namespace Zevo {

class File;
class SystemI;
class Metadata;
class PluginFactory;

/// Codec flag bits.
enum
{
    CODEC_FLAG_CREATED = 0x1,
    CODEC_FLAG_IN_CONTAINER = 0x2,
    CODEC_FLAG_PREROLL = 0x4,
    /// A decoder that reads its parent codec's file and never owns it.
    CODEC_FLAG_PARENT_FILE = 0x8,
    CODEC_FLAG_RAW_BYTES = 0x100,
    CODEC_FLAG_DECODER_READY = 0x200,
    /// A decoder that finds a frame's place from the body's length: it seeks away from the start only once the
    /// length is known.
    CODEC_FLAG_SEEKS_BY_LENGTH = 0x400
};

/// Bytes of one sample of a format; formats other than PCM8 to PCMFLOAT count 1.
int codecBytesPerSample(int format);
/// Bits of one sample of a format (8 for formats outside PCM8 to PCMFLOAT).
int codecBitsPerSample(int format);
/// The integer PCM format of 8, 16, 24 or 32-bit samples; ZEVO_SOUND_FORMAT_NONE for other widths.
int codecFormatFromBits(int bits);

class Codec : public ZEVO_CODEC_STATE
{
public:
    /// Fills the defaults of a new codec object from a description: the state's file and tag functions,
    /// the default wave format answer when the description gives none; every other member zero.
    void initDefaults(const ZEVO_CODEC_DESCRIPTION* description);

    /// Reads up to `samples` frames of the current sub-sound (null buffer: decode and discard).
    ZEVO_RESULT read(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPosition(int subsound, unsigned int position, unsigned int timeunit);
    ZEVO_RESULT getPosition(unsigned int* position, unsigned int timeunit);
    ZEVO_RESULT getLength(unsigned int* length, unsigned int timeunit);
    /// Wave format of a sub-sound through the description (or the default answer).
    ZEVO_RESULT getWaveFormat(int index, ZEVO_CODEC_WAVEFORMAT* waveformat);
    /// Closes, closes and frees the file, frees buffers and decoder; with `freeThis` the object too.
    ZEVO_RESULT release(bool freeThis);
    ZEVO_RESULT metaData(int tagtype, const char* name, void* data, unsigned int datalen, int datatype,
                         bool unique);
    ZEVO_RESULT readFileMetadata();
    ZEVO_RESULT defaultGetWaveFormat(int index, ZEVO_CODEC_WAVEFORMAT* waveformat);

    // File access of the built-in codecs, through the codec's file.
    ZEVO_RESULT fileRead(void* buffer, unsigned int elementSize, unsigned int count, unsigned int* countRead);
    ZEVO_RESULT fileSeek(unsigned int position);
    ZEVO_RESULT fileTell(unsigned int* position);
    bool fileCanSeek() const;

    /// Default functions placed in the state.
    static ZEVO_RESULT defaultFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead);
    static ZEVO_RESULT defaultFileSeek(void* handle, unsigned int position);
    static ZEVO_RESULT defaultMetadata(ZEVO_CODEC_STATE* state, int tagtype, const char* name, void* data,
                                       unsigned int datalen, int datatype, int unique);
    static ZEVO_RESULT defaultGetWaveFormatCallback(ZEVO_CODEC_STATE* state, int index,
                                                    ZEVO_CODEC_WAVEFORMAT* waveformat);

    SystemI* mSystem;
    int mType;
    unsigned int mFlags;
    ZEVO_CODEC_DESCRIPTION mDescription;
    /// Byte offset of the sample data in the file view; all bits set while unknown.
    unsigned int mDataOffset;
    unsigned int mLoopStart;
    unsigned int mLoopEnd;
    int mCurrentSubSound;
    Codec* mDecoder;
    void* mContextMemory;
    void* mContextMemoryRaw;
    ZEVO_CODEC_WAVEFORMAT* mDecoderWaveFormat;
    unsigned char* mPCMBuffer;
    void* mPCMBufferRaw;
    unsigned int mPCMBufferBlock;
    unsigned int mPCMBufferBytes;
    unsigned int mPCMBufferPosition;
    unsigned int mPCMBufferFilled;
    unsigned int mMode;
    unsigned int mOriginalMode;
    Metadata* mMetadata;
    File* mFile;
    /// The most bytes one read of the codec asked of its file: a decoder reads whole chunks, pages or frames.
    unsigned int mLargestRead = 0;
    /// The most PCM frames one decode step of the decoder gives (a whole frame read at once); 0: as asked.
    unsigned int mDecodeFrames = 0;
    /// A decoder that can tell what it holds: takes in what its file has at hand (without waiting) and returns
    /// the frames it can give from that alone (it may stop counting at `wanted`; `kAtHandUnknown` - 1: all it will
    /// ever give, its source has ended), or `kAtHandUnknown` when it cannot tell.
    unsigned int (*mTakeAtHand)(Codec* codec, unsigned int wanted) = nullptr;
    /// Bytes of the file the decoder took in that way since the stream service last looked.
    unsigned int mTakenAtHand = 0;
    static const unsigned int kAtHandUnknown = 0xFFFFFFFFu;
    /// The frames this codec gives without waiting on its file (its own PCM block included), having taken in what
    /// the file holds at hand; `kAtHandUnknown` for a decoder that cannot tell.
    unsigned int framesAtHand(unsigned int wanted);
};

/// Allocates a codec object for a description (`size` bytes, at least the base), zeroed, with its defaults.
ZEVO_RESULT createCodecObject(const ZEVO_CODEC_DESCRIPTION* description, Codec** codec);

/// Registration priorities of the built-in codecs (lower is tried first).
enum
{
    ZEVO_CODEC_PRIORITY_VQZ = 250,
    ZEVO_CODEC_PRIORITY_WAV = 600,
    ZEVO_CODEC_PRIORITY_OGGVORBIS = 800,
    ZEVO_CODEC_PRIORITY_AIFF = 1000,
    ZEVO_CODEC_PRIORITY_FLAC = 1100,
    ZEVO_CODEC_PRIORITY_MOD = 1200,
    ZEVO_CODEC_PRIORITY_S3M = 1300,
    ZEVO_CODEC_PRIORITY_XM = 1400,
    ZEVO_CODEC_PRIORITY_IT = 1500,
    ZEVO_CODEC_PRIORITY_MIDI = 1600,
    ZEVO_CODEC_PRIORITY_DLS = 1700,
    ZEVO_CODEC_PRIORITY_ASF = 1900,
    ZEVO_CODEC_PRIORITY_MPEG = 2400,
    ZEVO_CODEC_PRIORITY_PLAYLIST = 2450,
    ZEVO_CODEC_PRIORITY_RAW = 2500,
    ZEVO_CODEC_PRIORITY_USER = 2600
};

/// Registers the built-in codecs of this engine with a plug-in factory, in priority order; `wavHandle`
/// (optional) receives the WAV codec's handle.
ZEVO_RESULT registerBuiltinCodecs(PluginFactory* factory, unsigned int* wavHandle);

/// Allocates `bytes` + 16 from the pool and aligns to 16; `raw` receives the allocation.
void* codecAllocAligned(unsigned int bytes, void** raw);

} // namespace Zevo
