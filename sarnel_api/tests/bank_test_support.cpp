#include "bank_test_support.h"

namespace BankTest {

MemoryInput::MemoryInput(const Bytes& bytes) : mBytes(bytes), mReader(&mFile)
{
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
