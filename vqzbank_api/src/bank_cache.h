// Encoded-data cache: one "FOBJ" file per sub-sound in the cache folder, reused by a later build when nothing
// that shaped its encoding has changed.
#pragma once

#include "bank_writer_vqz5.h"
#include "vqzbank.h"

#include <stdint.h>
#include <string>

namespace VqzBank {

/// What decides whether a cache file can be reused.
struct CacheKey
{
    uint32_t stamp;
    int32_t format;
    uint32_t flags;
    uint32_t quality;
    float targetRate;
    float percent;
};

/// Flag bits that are part of an encoding's identity.
constexpr uint32_t kCacheFlagBits = VQZBANK_BUILD_NOSEAMLESSLOOP | VQZBANK_BUILD_FILTERHIGHFREQ | VQZBANK_BUILD_AUTORATE;

/// Sets up the cache folder (".vqzcache" when null), creating it one level deep; the result ends in '/'.
VQZBANK_RESULT cacheSetDirectory(const char* path, std::string* folder);

/// Removes from the folder (ending in '/') the temporary files that stores killed part-way left: those named
/// after a process that is gone, and any last written at least `olderThanSeconds` ago (where the file system has
/// no unnamed files, a store names its file while it writes it, so a younger one may be a running store's).
/// Called by cacheSetDirectory.
void removeLeftTemporaries(const std::string& folder, int64_t olderThanSeconds = 60);

/// "%s%08X.fobj", or "%s%08X_%d.fobj" for a second or later occurrence.
std::string cacheFileName(const std::string& folder, uint32_t hash, int occurrence);

/// Identity of a sub-sound's sources: their paths, or the bytes of memory sources.
uint32_t sourceIdentityHash(const VQZBANK_SUBSOUND_DESC& desc);

/// Stamp of the source files: seconds, nanoseconds and size of each folded together, so that a file rewritten
/// within the same second still changes it. Memory sources give `identity`. 7 when a file exists but cannot be
/// examined; a missing file adds nothing (its decode reports it).
VQZBANK_RESULT sourceTimeStamp(const VQZBANK_SUBSOUND_DESC& desc, uint32_t identity, uint32_t* stamp);

/// One sub-sound's cache file and what decides whether it can be reused.
class BankCache
{
public:
    /// Loads the file when it is valid for the key; false when absent, foreign, stale or damaged.
    bool load(BankEncoded* out) const;
    /// Writes the file whole through a temporary file that replaces it, with a checksum of its bytes; the
    /// stored total size makes a file cut short invalid. On failure `error` (when given) names the file
    /// and the system's reason.
    VQZBANK_RESULT store(const BankEncoded& sub, std::string* error = nullptr) const;

    std::string path;
    CacheKey key {};
};

} // namespace VqzBank
