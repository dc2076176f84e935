// Bit reader over one Vorbis packet, least significant bit first. Reads stop at the packet's end: bytes behind it
// are never data. Once a read asks for more bits than are left, the reader is exhausted and every later read
// returns -1.
#pragma once

#include <stdint.h>

namespace Zevo {

class VorbisBitReader
{
public:
    VorbisBitReader() = default;
    VorbisBitReader(const uint8_t* data, uint32_t bytes) noexcept { start(data, bytes); }

    void start(const uint8_t* data, uint32_t bytes) noexcept
    {
        mNext = data;
        mEnd = data + bytes;
        mWindow = 0;
        mValid = 0;
        refill();
    }

    /// The next n bits (n up to 32) without consuming them, or -1 when fewer are left.
    int64_t peek(int n) noexcept
    {
        if (mValid < n) {
            refill();
            if (mValid < n)
                return -1;
        }
        return (int64_t)(mWindow & mask(n));
    }
    /// The low min(n, left) bits, -1 when none is left.
    int64_t peekAvailable(int n) noexcept
    {
        if (mValid < n)
            refill();
        if (mValid <= 0)
            return -1;
        return (int64_t)(mWindow & mask(n < mValid ? n : mValid));
    }
    int64_t read(int n) noexcept
    {
        int64_t v = peek(n);
        consume(n);
        return v;
    }
    /// Consumes n bits; consuming past the end exhausts the reader.
    void consume(int n) noexcept
    {
        if (mValid < n) {
            refill();
            if (mValid < n) {
                mValid = -1;
                mNext = mEnd;
                mWindow = 0;
                return;
            }
        }
        mWindow = n >= 64 ? 0 : mWindow >> n;
        mValid -= n;
    }
    bool exhausted() const noexcept { return mValid < 0; }
    /// Bits not yet consumed (0 once exhausted).
    int64_t bitsLeft() const noexcept { return mValid < 0 ? 0 : mValid + 8 * (int64_t)(mEnd - mNext); }

private:
    static uint64_t mask(int n) noexcept { return n >= 64 ? ~0ull : ((1ull << n) - 1); }
    void refill() noexcept
    {
        if (mValid < 0)
            return;
        while (mValid <= 56 && mNext < mEnd) {
            mWindow |= (uint64_t)*mNext++ << mValid;
            mValid += 8;
        }
    }

    const uint8_t* mNext = nullptr;
    const uint8_t* mEnd = nullptr;
    uint64_t mWindow = 0;
    int mValid = 0;
};

} // namespace Zevo
