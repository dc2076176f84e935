/*
 * Turns byte vectors into readable engine files and builds RIFF bytes by hand, from little-endian
 * integers up to nested chunks. The pieces are plain vectors, so a file grows from the inside out:
 * chunk and fmt make leaves, join sets them side by side, and list or riff wraps them.
 * VectorStream is the writing side, a stream in memory whose positions and failures a test can
 * steer.
 */
#include "bank_test_support.h"

#include <string.h>

namespace BankTest {

MemoryInput::MemoryInput(const Bytes& bytes) : mBytes(bytes), mReader(&mFile)
{
    // An empty vector may have a null data(); reserving a byte gives the file a real address.
    if (mBytes.empty())
        mBytes.reserve(1);
    mFile.init(nullptr, 0, 0);
    mOpen = mFile.open((const char*)mBytes.data(), (int)mBytes.size(), 0, nullptr);
}

MemoryInput::~MemoryInput()
{
    if (mOpen == ZEVO_OK)
        mFile.close();
}

unsigned int MemoryInput::position()
{
    unsigned int p = 0;
    mFile.tell(&p);
    return p;
}

Bytes bytesOf(Zevo::MemorySerializer& output) { return Bytes(output.data(), output.data() + output.size()); }

void putU16(Bytes& b, uint16_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

void putU32(Bytes& b, uint32_t v)
{
    putU16(b, (uint16_t)v);
    putU16(b, (uint16_t)(v >> 16));
}

void putId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

} // namespace BankTest

namespace BankTest {

Bytes chunk(const char* id, const Bytes& data)
{
    Bytes b;
    putId(b, id);
    putU32(b, (uint32_t)data.size());
    b.insert(b.end(), data.begin(), data.end());
    // The size field keeps the unpadded length: 3 bytes of data give a size of 3 and 12 bytes in
    // all.
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

namespace {
Bytes container(const char* kind, const char* type, const Bytes& children)
{
    Bytes b;
    putId(b, kind);
    // The size counts the 4-byte type that follows it as well as the children.
    putU32(b, (uint32_t)children.size() + 4);
    putId(b, type);
    b.insert(b.end(), children.begin(), children.end());
    return b;
}
} // namespace

Bytes list(const char* type, const Bytes& children) { return container("LIST", type, children); }
Bytes riff(const char* form, const Bytes& children) { return container("RIFF", form, children); }

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

Bytes fmt(int fileVersion, int compatVersion)
{
    Bytes b;
    putU32(b, (uint32_t)fileVersion);
    if (compatVersion >= 0)
        putU32(b, (uint32_t)compatVersion);
    return chunk("FMT ", b);
}

} // namespace BankTest

namespace BankTest {

ZEVO_RESULT VectorStream::write(const void* data, unsigned int length)
{
    // Counted from 1, so the default failWriteAt of 0 lets writes through. A failed write leaves
    // buffer and position as they were.
    if (++writes == failWriteAt)
        return ZEVO_ERR_FILE_EOF;
    if (position + length > buffer.size())
        buffer.resize(position + length);
    if (length)
        memcpy(&buffer[position], data, length);
    position += length;
    return ZEVO_OK;
}

ZEVO_RESULT VectorStream::tell(uint64_t* at)
{
    *at = base + position;
    return ZEVO_OK;
}

ZEVO_RESULT VectorStream::seek(int64_t offset, int origin)
{
    // Origin 1 is relative to the position; origin 0 takes a place as tell reports it, so `base`
    // comes off. With a base of 1000, seek(1004, 0) sets position 4.
    int64_t target = origin == 1 ? (int64_t)position + offset : offset - (int64_t)base;
    if (origin == 2 || target < 0 || (uint64_t)target > buffer.size())
        return ZEVO_ERR_INVALID_POSITION;
    position = (size_t)target;
    return ZEVO_OK;
}

} // namespace BankTest
