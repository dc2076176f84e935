#pragma once

#include "zevo_kernels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ZevoKernelTest {

struct TableInfo
{
    const char* name;
    const Zevo::VectorKernelTable* table;
    // True when this processor can run the table.
    bool (*available)();
};

inline bool alwaysAvailable() { return true; }
inline bool hasSSE3() { return __builtin_cpu_supports("sse3"); }
inline bool hasAVX() { return __builtin_cpu_supports("avx"); }

inline const std::vector<TableInfo>& allTables()
{
    static const std::vector<TableInfo> tables = {
        { "Scalar", &Zevo::gVectorKernelsScalar, alwaysAvailable },
        { "SSE3", &Zevo::gVectorKernelsSSE3, hasSSE3 },
        { "AVX", &Zevo::gVectorKernelsAVX, hasAVX },
    };
    return tables;
}

// A float buffer whose data starts at a chosen byte offset from a 64-byte boundary, followed by guard floats
// that a kernel must leave alone.
class Buffer
{
public:
    static constexpr size_t kGuard = 16;
    static constexpr float kGuardValue = 12345.0f;

    Buffer(size_t count, size_t byteOffset)
        : mStorage(count + kGuard + 64 / sizeof(float) + byteOffset / sizeof(float) + 1)
        , mCount(count)
    {
        uintptr_t base = reinterpret_cast<uintptr_t>(mStorage.data());
        base = (base + 63) & ~static_cast<uintptr_t>(63);
        mData = reinterpret_cast<float*>(base + byteOffset);
        for (size_t k = 0; k < kGuard; ++k)
            mData[count + k] = kGuardValue;
    }

    // The data pointer points into the storage: moving keeps it valid, copying would not.
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    Buffer(Buffer&&) noexcept = default;

    float* data() { return mData; }
    const float* data() const { return mData; }
    size_t size() const { return mCount; }
    float& operator[](size_t k) { return mData[k]; }
    float operator[](size_t k) const { return mData[k]; }

    bool guardIntact() const
    {
        for (size_t k = 0; k < kGuard; ++k) {
            if (mData[mCount + k] != kGuardValue)
                return false;
        }
        return true;
    }

private:
    std::vector<float> mStorage;
    size_t mCount;
    float* mData;
};

inline void fillRandom(float* data, size_t count, std::mt19937& rng, float lo = -1.0f, float hi = 1.0f)
{
    std::uniform_real_distribution<float> dist(lo, hi);
    for (size_t k = 0; k < count; ++k)
        data[k] = dist(rng);
}

// Relative tolerance for sums whose addition order may differ between variants.
inline bool nearlyEqual(float a, float b, float scale)
{
    const float diff = a > b ? a - b : b - a;
    return diff <= 1e-5f * (scale > 1.0f ? scale : 1.0f);
}

} // namespace ZevoKernelTest
