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
    std::vector<uint8_t> data;
    /// The format's own metadata chunk (0 XMA seek table, 2 AT9 configuration, 3 Vorbis setup and seek table),
    /// one element; number -1 when there is none.
    int codecChunkNumber = -1;
    std::vector<uint8_t> codecChunk;
    /// Sub-sound name; empty when the sub-sound has no source paths.
    std::string name;
    bool hasPaths = false;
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
    /// Writes the C header for the container at `containerPath` ("x.vqz" gives "x.h").
    VQZBANK_RESULT writeHeaderFile(const std::string& containerPath, const std::vector<BankEncoded>& subs) const;
};

} // namespace VqzBank
