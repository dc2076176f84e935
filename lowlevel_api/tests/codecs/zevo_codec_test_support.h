// Helpers of the codec tests: a builder of RIFF/WAVE bytes and a codec opened on a memory file the way the
// engine opens one.
#pragma once

#include "zevo_codec.h"

#include <stdint.h>
#include <string>
#include <vector>

namespace Zevo {
class Sound;
}

namespace ZevoTest {

typedef std::vector<uint8_t> Bytes;

void putLE16(Bytes& b, unsigned int v);
void putLE32(Bytes& b, unsigned int v);
void append(Bytes& b, const Bytes& more);

/// A chunk: identifier, size (the body's unless `sizeOverride` is given) and body, padded to even length.
Bytes chunk(const char* id, const Bytes& body, long long sizeOverride = -1);
/// "RIFF", size, "WAVE" and the chunks; `sizeOverride` replaces the RIFF size.
Bytes riffWave(const std::vector<Bytes>& chunks, long long sizeOverride = -1);

/// `fmt ` chunk of the base format (with cbSize 0 unless `extra` follows it).
Bytes fmtChunk(unsigned int tag, unsigned int channels, unsigned int rate, unsigned int bits,
               unsigned int blockAlign = 0, const Bytes& extra = Bytes(), bool withCbSize = true);
/// `fmt ` chunk of the extensible format.
Bytes fmtExtensible(unsigned int channels, unsigned int rate, unsigned int bits, unsigned int channelMask,
                    const uint8_t* subFormat);
/// `fmt ` chunk of IMA ADPCM.
Bytes fmtImaAdpcm(unsigned int channels, unsigned int rate, unsigned int blockAlign, unsigned int samplesPerBlock);
Bytes smplChunk(unsigned int loopCount, unsigned int loopStart, unsigned int loopEnd);
struct Cue
{
    unsigned int id;
    unsigned int offset;
};
Bytes cueChunk(const std::vector<Cue>& cues);
/// A LIST "adtl" of `labl` chunks.
Bytes adtlList(const std::vector<std::pair<unsigned int, std::string>>& labels);

/// Writes bytes to a file; false when it cannot be written whole.
bool writeFile(const std::string& path, const Bytes& bytes);
/// Every byte of a file; empty when it cannot be read.
Bytes readFile(const std::string& path);

/// Deterministic sample bytes: `frames` frames of `channels` samples of `bytesPerSample` bytes.
Bytes patternBytes(unsigned int frames, unsigned int channels, unsigned int bytesPerSample, unsigned int seed);

/// Engine-wide services for one test (memory pool locks, file threads).
struct CodecGlobals
{
    CodecGlobals();
    ~CodecGlobals();
};

/// A codec of `description` opened over a memory copy of `bytes`, as the engine's codec try does it.
class OpenedCodec
{
public:
    OpenedCodec() = default;
    ~OpenedCodec();
    OpenedCodec(const OpenedCodec&) = delete;
    OpenedCodec& operator=(const OpenedCodec&) = delete;

    /// Creates the codec, opens the file, rewinds, calls open. With `blockBuffer` it also gives the codec a
    /// block buffer when its wave format asks for blocks; then it seeks to the start, as sound creation does.
    ZEVO_RESULT open(const ZEVO_CODEC_DESCRIPTION* description, const Bytes& bytes, unsigned int mode = 0,
                     bool blockBuffer = true);
    /// The same over a disk file read through a buffer of `blockSize` bytes.
    ZEVO_RESULT openDisk(const ZEVO_CODEC_DESCRIPTION* description, const std::string& path, unsigned int blockSize);
    /// The same over an opened file of the pool, which the codec takes over.
    ZEVO_RESULT openOn(const ZEVO_CODEC_DESCRIPTION* description, Zevo::File* file, unsigned int size,
                       unsigned int mode = 0, bool blockBuffer = true);
    Zevo::Codec* codec() const { return mCodec; }
    ZEVO_CODEC_WAVEFORMAT waveFormat() const;
    /// Reads frames until the codec stops; returns every byte and the last result.
    Bytes readAll(unsigned int chunkFrames, ZEVO_RESULT* last);
    void close();

private:
    Bytes mBytes;
    Zevo::Codec* mCodec = nullptr;
};

/// The bytes of a loaded sample's memory, through a lock of its whole length (empty when the lock fails).
Bytes sampleBytes(Zevo::Sound* sound);

/// Every 16-bit sample `sound` gives, read through a buffer of `bufferSamples` samples until it stops.
std::vector<short> readAllSamples(Zevo::Sound* sound, size_t bufferSamples);

} // namespace ZevoTest
