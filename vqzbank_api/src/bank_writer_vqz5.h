// Container writer: lays the encoded sub-sounds out as a "VQZ5" container (header area with per-sub-sound
// words and metadata chunks, names area, 32-byte aligned data), digests and scrambles it.
#pragma once

#include "bank_source.h"
#include "vqzbank.h"

#include <atomic>
#include <stdint.h>
#include <string>
#include <vector>

namespace VqzBank {

/// One encoded sub-sound as the writer takes it.
struct BankEncoded
{
    unsigned int flags = 0;
    int channels = 0;
    float rate = 0;
    uint32_t frames = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    float peak = 0;
    std::vector<BankMarker> markers;
    /// The sub-sound's data is these 16-bit frames as they are (little-endian), then `data`: a PCM encoder
    /// hands the prepared sound over here instead of copying it. Empty for the other formats and for a
    /// sub-sound read from its cache file, whose data is all in `data`.
    std::vector<int16_t> frames16;
    std::vector<uint8_t> data;
    /// The format's own metadata chunk (0 XMA seek table, 2 AT9 configuration, 3 Vorbis setup and seek table),
    /// one element; number -1 when there is none.
    int codecChunkNumber = -1;
    std::vector<uint8_t> codecChunk;
    /// Sub-sound name; empty when the sub-sound has no source paths.
    std::string name;
    bool hasPaths = false;

    uint64_t dataBytes() const { return (uint64_t)frames16.size() * 2 + data.size(); }
};

/// Where a container's bytes go, in order; false when they cannot be taken (the sink keeps why).
class BankByteSink
{
public:
    virtual ~BankByteSink() = default;
    /// Told the container's size before its first byte.
    virtual void expect(uint64_t total) {}
    virtual bool append(const uint8_t* bytes, size_t count) = 0;
};

/// Container format code and data version of a library format; false for a format the container lacks.
bool containerFormatOf(int format, uint32_t* code, uint32_t* dataVersion);


/// Scrambles bytes in place with a key (its first 32 bytes), counted from the first byte.
void scrambleBytes(std::vector<uint8_t>& bytes, const char* key);

/// Writes a build's encoded sub-sounds out as a container, and its C header of sub-sound indices.
class BankWriterVQZ5
{
public:
    /// Builds the container bytes; `message` receives the text of a stage-6 record on failure.
    VQZBANK_RESULT write(const std::vector<BankEncoded>& subs, int format, const char* key,
                         const std::atomic<bool>& cancel, std::vector<uint8_t>* out, std::string* message) const;
    /// The same bytes handed to `sink` as they are laid out, the sub-sounds' data from where it is, so that no
    /// copy of the container is held; the sink gets nothing when the sub-sounds do not fit a container, and
    /// VQZBANK_RESULT_OS_FILE_ERROR is returned when it refuses bytes.
    VQZBANK_RESULT write(const std::vector<BankEncoded>& subs, int format, const char* key,
                         const std::atomic<bool>& cancel, BankByteSink& sink, std::string* message) const;
    /// Writes the C header for the container at `containerPath` ("x.vqz" gives "x.h").
    VQZBANK_RESULT writeHeaderFile(const std::string& containerPath, const std::vector<BankEncoded>& subs) const;
};

} // namespace VqzBank
