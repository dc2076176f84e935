/*
 * Computes an MD5 digest of data fed in pieces of any size. update gathers bytes in a 64-byte
 * buffer and passes each full one to block, which folds it into the four state words. finish pads
 * the message by calling update itself, then writes the state out low byte first. The running bit
 * count also gives the buffer's fill level, so the two cannot drift apart.
 */
#include "bank_md5.h"

#include <string.h>

namespace VqzBank {

namespace {

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
const int kShift[64] = { 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                         14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                         4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21 };

// n must stay within 1 to 31, since a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

} // namespace

void Md5::reset()
{
    mState[0] = 0x67452301;
    mState[1] = 0xefcdab89;
    mState[2] = 0x98badcfe;
    mState[3] = 0x10325476;
    mBits = 0;
}

void Md5::block(const uint8_t* p)
{
    // Words are built byte by byte, low byte first, so the digest does not depend on the host's
    // byte order or on the alignment of p.
    uint32_t m[16];
    for (int i = 0; i < 16; i++)
        m[i] = (uint32_t)p[4 * i] | ((uint32_t)p[4 * i + 1] << 8) | ((uint32_t)p[4 * i + 2] << 16)
            | ((uint32_t)p[4 * i + 3] << 24);
    uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];
    for (int i = 0; i < 64; i++) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round of 16 steps reads every message word once in its own order; here steps
            // 16, 17, 18 take words 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t t = d;
        d = c;
        c = b;
        // Uses the old a and b, so a may only be overwritten after this line.
        b = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
        a = t;
    }
    mState[0] += a;
    mState[1] += b;
    mState[2] += c;
    mState[3] += d;
}

void Md5::update(const void* data, size_t bytes)
{
    const uint8_t* p = (const uint8_t*)data;
    // Bytes left over from earlier calls, read before the count grows: after 70 bytes, 6 are
    // waiting.
    size_t used = (size_t)((mBits / 8) % 64);
    mBits += (uint64_t)bytes * 8;
    while (bytes) {
        size_t take = 64 - used < bytes ? 64 - used : bytes;
        memcpy(mBuffer + used, p, take);
        used += take;
        p += take;
        bytes -= take;
        if (used == 64) {
            block(mBuffer);
            used = 0;
        }
    }
}

void Md5::finish(uint8_t out[16])
{
    // Saved first because the padding below goes through update and raises mBits.
    uint64_t bits = mBits;
    uint8_t pad = 0x80;
    update(&pad, 1);
    uint8_t zero = 0;
    // Stops at 56 so that the 8 length bytes complete a block. A 60-byte message has 61 bytes
    // after the marker and takes 59 zeros, spilling into a second block.
    while ((mBits / 8) % 64 != 56)
        update(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; i++)
        length[i] = (uint8_t)(bits >> (8 * i));
    update(length, 8);
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 4; k++)
            out[4 * i + k] = (uint8_t)(mState[i] >> (8 * k));
}

} // namespace VqzBank
