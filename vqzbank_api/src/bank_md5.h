// MD5 message digest (RFC 1321), used for the container's content identity.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace VqzBank {

class Md5
{
public:
    Md5() { reset(); }
    void reset();
    void update(const void* data, size_t bytes);
    /// Finishes the digest into `out`; the state must be reset before it is used again.
    void finish(uint8_t out[16]);

private:
    void block(const uint8_t* p);

    uint32_t mState[4];
    uint64_t mBits;
    uint8_t mBuffer[64];
};

} // namespace VqzBank
