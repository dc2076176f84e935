// Helpers of the bank format tests: a reader over bytes held in memory, and the bytes a writer produced.
#pragma once

#include "zevo_file.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_runtime_encoder.h"
#include "zevo_serialization.h"

#include <stdint.h>
#include <initializer_list>

#include <gtest/gtest.h>
#include <vector>

namespace BankTest {

using Bytes = std::vector<uint8_t>;

/// An engine memory file over a copy of `bytes` with a `ChunkFileReader` on it.
class MemoryInput
{
public:
    explicit MemoryInput(const Bytes& bytes);
    ~MemoryInput();
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    ZEVO_RESULT openResult() const { return mOpen; }
    unsigned int position();

    Bytes mBytes;
    Zevo::MemoryFile mFile;
    Zevo::ChunkFileReader mReader;

private:
    ZEVO_RESULT mOpen;
};

/// The bytes written so far to a memory serializer.
Bytes bytesOf(Zevo::MemorySerializer& output);

/// Little-endian helpers for building small files by hand.
void putU16(Bytes& b, uint16_t v);
void putU32(Bytes& b, uint32_t v);
void putId(Bytes& b, const char* id);

} // namespace BankTest

namespace BankTest {

/// An atomic chunk with its pad byte.
Bytes chunk(const char* id, const Bytes& data);
/// A LIST chunk of `type` holding `children` back to back.
Bytes list(const char* type, const Bytes& children);
/// A RIFF chunk of `form` holding `children`.
Bytes riff(const char* form, const Bytes& children);
Bytes join(std::initializer_list<Bytes> parts);
/// The version chunk of a file version and, unless negative, a compatibility version.
Bytes fmt(int fileVersion, int compatVersion);

} // namespace BankTest

namespace BankTest {
/// The four-character id of a text such as "LCNT".
inline uint32_t idOf(const char* id)
{
    return (uint32_t)(uint8_t)id[0] | ((uint32_t)(uint8_t)id[1] << 8) | ((uint32_t)(uint8_t)id[2] << 16) |
           ((uint32_t)(uint8_t)id[3] << 24);
}
} // namespace BankTest

namespace BankTest {

/// A one-byte change to a good file and the result its read must give.
struct ByteDamage
{
    const char* name;
    size_t offset;
    uint8_t value;
    ZEVO_RESULT result;
};

/// Reads each damaged copy of `good` into a fresh `Model` with `read`, expecting the case's
/// result and the pool's usage back where it started once the model is gone.
template <typename Model, typename Read>
void expectDamageResults(const Bytes& good, std::initializer_list<ByteDamage> cases, Read read)
{
    for (const ByteDamage& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        file[c.offset] = c.value;
        unsigned int start = Zevo::gGlobals->mMemPool->getCurrentAlloced();
        {
            Model back;
            EXPECT_EQ(read(file, &back), c.result);
        }
        EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), start);
    }
}

} // namespace BankTest

namespace BankTest {

/// A tool output stream over a byte vector: it can report positions from a far `base` and fail its n-th
/// write with ZEVO_ERR_FILE_EOF.
class VectorStream : public Zevo::RuntimeAPI::OutputStream
{
public:
    ZEVO_RESULT write(const void* data, unsigned int length) override;
    ZEVO_RESULT tell(uint64_t* at) override;
    ZEVO_RESULT seek(int64_t offset, int origin) override;

    Bytes buffer;
    size_t position = 0;
    uint64_t base = 0;
    int writes = 0;
    int failWriteAt = 0;
};

} // namespace BankTest
