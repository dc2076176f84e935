// Reading a built container's first sub-sound in tests: where a metadata chunk's payload lies and where the
// sub-sound's data starts.
#pragma once

#include "zevo_vqz5_format.h"

#include <stddef.h>
#include <stdint.h>
#include <vector>

namespace ZevoTest {

struct ContainerView
{
    Zevo::Vqz5::MainHeader header;
    size_t chunkAt = 0;     // file offset of the chunk's payload, 0 when there is none
    uint32_t chunkBytes = 0;
    size_t dataAt = 0;      // file offset of sub-sound 0's data
};

/// The view of sub-sound 0 with the payload of its chunk of a type.
inline ContainerView viewContainer(const std::vector<uint8_t>& file, unsigned int chunkType)
{
    ContainerView v;
    if (file.size() < Zevo::Vqz5::kMainHeaderBytes + Zevo::Vqz5::kWordBytes)
        return v;
    Zevo::Vqz5::unpackMainHeader(file.data(), &v.header);
    size_t at = Zevo::Vqz5::kMainHeaderBytes;
    const Zevo::Vqz5::SubSoundWord word = Zevo::Vqz5::unpackSubSoundWord(Zevo::Vqz5::getLE64(file.data() + at));
    at += Zevo::Vqz5::kWordBytes;
    bool more = word.hasChunks;
    while (more && at + Zevo::Vqz5::kChunkHeadBytes <= file.size()) {
        const Zevo::Vqz5::ChunkHead head = Zevo::Vqz5::unpackChunkHead(Zevo::Vqz5::getLE32(file.data() + at));
        if (head.type == chunkType) {
            v.chunkAt = at + Zevo::Vqz5::kChunkHeadBytes;
            v.chunkBytes = head.size;
        }
        at += Zevo::Vqz5::kChunkHeadBytes + head.size;
        more = head.more;
    }
    v.dataAt = Zevo::Vqz5::kMainHeaderBytes + v.header.headerChunkSize + v.header.namesChunkSize
        + (size_t)word.dataOffsetUnits * Zevo::Vqz5::kDataAlign;
    return v;
}

} // namespace ZevoTest
