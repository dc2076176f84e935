#include "bank_cache.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <new>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace VqzBank {

namespace {

// 11: a checksum of the whole file follows the chunks.
const uint32_t kVersion = 11;
const size_t kChecksumBytes = 4;
const size_t kHeaderBytes = 64;
const uint32_t kMarkersChunk = 1;
/// Cache chunk numbers of the format's metadata chunks 0, 2 and 3.
const uint32_t kCodecChunkBase = 0x100;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

uint32_t floatBits(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

float bitsFloat(uint32_t u)
{
    float f;
    memcpy(&f, &u, 4);
    return f;
}

uint32_t fnv(uint32_t h, const void* data, size_t n)
{
    const uint8_t* p = (const uint8_t*)data;
    for (size_t i = 0; i < n; i++) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

// A temporary cache file: a cache file's name, ".fobj", with a suffix of its own after a dot.
bool isTemporaryName(const char* name)
{
    const char* at = strstr(name, ".fobj.");
    return at && at != name && at[6] != '\0';
}

} // namespace

void removeLeftTemporaries(const std::string& folder, int64_t olderThanSeconds)
{
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(d)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const std::string path = folder + entry->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A name a store gives its written file for the moment of its rename holds the storing process: once
        // that process is gone, the file is left over whatever its age.
        const char* suffix = strstr(entry->d_name, ".fobj.") + 6;
        char* end = nullptr;
        const long pid = strtol(suffix, &end, 10);
        const bool storeGone = end != suffix && *end == '-' && pid > 0 && pid != (long)getpid()
            && kill((pid_t)pid, 0) != 0 && errno == ESRCH;
        if (storeGone || (int64_t)(now - st.st_mtime) >= olderThanSeconds)
            unlink(path.c_str());
    }
    closedir(d);
}

VQZBANK_RESULT cacheSetDirectory(const char* path, std::string* folder)
{
    std::string f = path ? path : ".vqzcache";
    // 253 bytes and the closing '/': a path of 254 may only end with that '/' itself.
    if (f.size() > 254 || (f.size() == 254 && f.back() != '/'))
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    if (f.size() > 253)
        f.resize(253);
    std::string bare = f;
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    if (!bare.empty() && mkdir(bare.c_str(), 0777) != 0 && errno != EEXIST)
        return VQZBANK_RESULT_OS_FILE_ERROR;
    if (f.empty() || f.back() != '/')
        f += '/';
    *folder = f;
    removeLeftTemporaries(f);
    return VQZBANK_RESULT_OK;
}

std::string cacheFileName(const std::string& folder, uint32_t hash, int occurrence)
{
    char name[32];
    if (occurrence >= 2)
        snprintf(name, sizeof(name), "%08X_%d.fobj", hash, occurrence);
    else
        snprintf(name, sizeof(name), "%08X.fobj", hash);
    return folder + name;
}

uint32_t sourceIdentityHash(const VQZBANK_SUBSOUND_DESC& desc)
{
    uint32_t h = 2166136261u;
    for (unsigned int i = 0; i < desc.sourceCount; i++) {
        if (desc.sourcePaths)
            h = fnv(h, desc.sourcePaths[i], strlen(desc.sourcePaths[i]) + 1);
        else
            h = fnv(h, desc.sourceBuffers[i], desc.sourceBufferSizes[i]);
    }
    return h;
}

VQZBANK_RESULT sourceTimeStamp(const VQZBANK_SUBSOUND_DESC& desc, uint32_t identity, uint32_t* stamp)
{
    if (!desc.sourcePaths) {
        *stamp = identity;
        return VQZBANK_RESULT_OK;
    }
    uint32_t h = 2166136261u;
    for (unsigned int i = 0; i < desc.sourceCount; i++) {
        struct stat st;
        if (stat(desc.sourcePaths[i], &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            return VQZBANK_RESULT_OS_FILE_ERROR;
        }
        const int64_t fields[3] = { (int64_t)st.st_mtim.tv_sec, (int64_t)st.st_mtim.tv_nsec, (int64_t)st.st_size };
        h = fnv(h, fields, sizeof(fields));
    }
    *stamp = h;
    return VQZBANK_RESULT_OK;
}

namespace {

/// Reads `count` bytes of a file into a new block; false when the file holds fewer.
bool readBlock(FILE* f, uint64_t count, std::vector<uint8_t>* into)
{
    try {
        into->resize((size_t)count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return count == 0 || fread(into->data(), 1, (size_t)count, f) == (size_t)count;
}

} // namespace

bool BankCache::load(BankEncoded* out) const
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // The header, the encoded data straight into a block of its own, then what follows it: the file is never
    // held whole beside its data.
    std::vector<uint8_t> b, data, rest;
    struct stat st;
    bool read = fstat(fileno(f), &st) == 0 && (uint64_t)st.st_size >= kHeaderBytes + kChecksumBytes
        && readBlock(f, kHeaderBytes, &b);
    const uint64_t fileSize = read ? (uint64_t)st.st_size : 0;
    if (!read || memcmp(b.data(), "FOBJ", 4) != 0 || get32(b, 4) != kVersion || get32(b, 8) != fileSize
        || get32(b, 12) != key.stamp || (int32_t)get32(b, 16) != key.format || get32(b, 24) != key.quality
        || bitsFloat(get32(b, 28)) != key.targetRate || bitsFloat(get32(b, 32)) != key.percent
        || ((get32(b, 20) ^ key.flags) & kCacheFlagBits) != 0) {
        fclose(f);
        return false;
    }
    const uint64_t dataSize = get32(b, 40);
    read = kHeaderBytes + dataSize + kChecksumBytes <= fileSize && readBlock(f, dataSize, &data)
        && readBlock(f, fileSize - kHeaderBytes - dataSize, &rest) && fgetc(f) == EOF;
    fclose(f);
    if (!read)
        return false;
    // Damaged bytes anywhere (the encoded data above all) make the file invalid: it is encoded anew.
    const size_t end = rest.size() - kChecksumBytes;
    uint32_t checksum = fnv(2166136261u, b.data(), b.size());
    checksum = fnv(checksum, data.data(), data.size());
    checksum = fnv(checksum, rest.data(), end);
    if (checksum != get32(rest, end))
        return false;
    // A damaged file may hold any bits: a rate outside 1 Hz to the range of an int, or no channels, is not a
    // file this library wrote.
    const float rate = bitsFloat(get32(b, 48));
    const int channels = (int)get32(b, 44);
    if (!(rate >= 1.0f && rate < 2147483648.0f) || channels < 1)
        return false;
    std::vector<BankMarker> markers;
    int codecChunkNumber = -1;
    std::vector<uint8_t> codecChunk;
    size_t at = 0;
    while (at + 12 <= end) {
        uint32_t number = get32(rest, at), size = get32(rest, at + 4), count = get32(rest, at + 8);
        at += 12;
        uint64_t bytes = (uint64_t)size * count;
        if (bytes > end - at)
            return false;
        if (number == kCodecChunkBase + 0 || number == kCodecChunkBase + 2 || number == kCodecChunkBase + 3) {
            codecChunkNumber = (int)(number - kCodecChunkBase);
            codecChunk.assign(rest.begin() + (ptrdiff_t)at, rest.begin() + (ptrdiff_t)(at + bytes));
        }
        if (number == kMarkersChunk && (size == 260 || size == 4))
            for (uint32_t i = 0; i < count; i++) {
                const uint8_t* p = rest.data() + at + (size_t)i * size;
                BankMarker m;
                m.frame = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
                if (size == 260)
                    m.name.assign((const char*)p + 4, strnlen((const char*)p + 4, 256));
                markers.push_back(m);
            }
        at += (size_t)bytes;
    }
    // Only a whole valid file changes the sub-sound.
    out->frames = get32(b, 36);
    out->channels = channels;
    out->rate = rate;
    out->loopStart = get32(b, 52);
    out->loopEnd = get32(b, 56);
    out->peak = bitsFloat(get32(b, 60));
    out->frames16.clear();
    out->data = std::move(data);
    out->markers = std::move(markers);
    out->codecChunkNumber = codecChunkNumber;
    out->codecChunk = std::move(codecChunk);
    return true;
}

VQZBANK_RESULT BankCache::store(const BankEncoded& sub, std::string* error) const
{
    std::vector<uint8_t> b(kHeaderBytes, 0);
    memcpy(b.data(), "FOBJ", 4);
    put32(b, 4, kVersion);
    put32(b, 12, key.stamp);
    put32(b, 16, (uint32_t)key.format);
    put32(b, 20, key.flags);
    put32(b, 24, key.quality);
    put32(b, 28, floatBits(key.targetRate));
    put32(b, 32, floatBits(key.percent));
    put32(b, 36, sub.frames);
    put32(b, 40, (uint32_t)sub.dataBytes());
    put32(b, 44, (uint32_t)sub.channels);
    put32(b, 48, floatBits(sub.rate));
    put32(b, 52, sub.loopStart);
    put32(b, 56, sub.loopEnd);
    put32(b, 60, floatBits(sub.peak));
    // The encoded data goes to the file from where it is, between the header and what follows it (markers,
    // the codec's chunk, the checksum); `b` holds those around it with the data's place left out.
    const size_t dataAt = b.size();
    const uint64_t dataBytes = sub.dataBytes();
    if (!sub.markers.empty()) {
        bool named = false;
        for (const BankMarker& m : sub.markers)
            named = named || !m.name.empty();
        const uint32_t size = named ? 260 : 4;
        size_t at = b.size();
        b.resize(at + 12 + (size_t)size * sub.markers.size(), 0);
        put32(b, at, kMarkersChunk);
        put32(b, at + 4, size);
        put32(b, at + 8, (uint32_t)sub.markers.size());
        at += 12;
        for (const BankMarker& m : sub.markers) {
            put32(b, at, m.frame);
            if (named)
                memcpy(b.data() + at + 4, m.name.data(), m.name.size() < 255 ? m.name.size() : 255);
            at += size;
        }
    }
    if (sub.codecChunkNumber >= 0) {
        size_t at = b.size();
        b.resize(at + 12 + sub.codecChunk.size(), 0);
        put32(b, at, kCodecChunkBase + (uint32_t)sub.codecChunkNumber);
        put32(b, at + 4, (uint32_t)sub.codecChunk.size());
        put32(b, at + 8, 1);
        if (!sub.codecChunk.empty())
            memcpy(b.data() + at + 12, sub.codecChunk.data(), sub.codecChunk.size());
    }
    if (b.size() + dataBytes + kChecksumBytes > 0xFFFFFFFFu)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    put32(b, 8, (uint32_t)(b.size() + dataBytes + kChecksumBytes));
    uint32_t checksum = fnv(2166136261u, b.data(), dataAt);
    checksum = fnv(checksum, sub.frames16.data(), sub.frames16.size() * 2);
    checksum = fnv(checksum, sub.data.data(), sub.data.size());
    checksum = fnv(checksum, b.data() + dataAt, b.size() - dataAt);
    b.resize(b.size() + kChecksumBytes);
    put32(b, b.size() - kChecksumBytes, checksum);

    // A file of its own beside the target, on the disk before it replaces the target: an earlier
    // file stays whole when writing fails, and a reader never sees a file half written. It has no name
    // while it is written (where the file system allows), so a build killed meanwhile leaves nothing; it
    // is named only for the moment before it replaces the target.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    std::string temporary;
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        temporary = path + ".XXXXXX";
        fd = mkstemp(&temporary[0]);
    }
    if (fd < 0) {
        if (error)
            *error = "Cannot write cache file '" + path + "': " + strerror(errno);
        return VQZBANK_RESULT_OS_FILE_ERROR;
    }
    int failure = 0;
    const struct
    {
        const uint8_t* bytes;
        size_t size;
    } pieces[4] = { { b.data(), dataAt }, { (const uint8_t*)sub.frames16.data(), sub.frames16.size() * 2 },
                    { sub.data.data(), sub.data.size() }, { b.data() + dataAt, b.size() - dataAt } };
    for (const auto& piece : pieces)
        for (size_t at = 0; at < piece.size && failure == 0;) {
            const ssize_t written = ::write(fd, piece.bytes + at, piece.size - at);
            if (written < 0 && errno != EINTR)
                failure = errno;
            else if (written > 0)
                at += (size_t)written;
        }
    if (failure == 0 && fsync(fd) != 0)
        failure = errno;
    if (failure == 0 && unnamed) {
        // A name no other store takes: this process's, and a number of its own.
        static std::atomic<unsigned> sCounter { 0 };
        char descriptor[32];
        snprintf(descriptor, sizeof(descriptor), "/proc/self/fd/%d", fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[48];
            snprintf(suffix, sizeof(suffix), ".%ld-%u", (long)getpid(), sCounter.fetch_add(1));
            temporary = path + suffix;
            if (linkat(AT_FDCWD, descriptor, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                failure = 0;
                break;
            }
            failure = errno;
            temporary.clear();
            if (failure != EEXIST)
                break;
        }
    }
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && (fchmodat(AT_FDCWD, temporary.c_str(), 0644, 0) != 0 || rename(temporary.c_str(), path.c_str()) != 0))
        failure = errno;
    if (failure != 0) {
        if (!temporary.empty())
            unlink(temporary.c_str());
        if (error)
            *error = "Cannot write cache file '" + path + "': " + strerror(failure);
        return VQZBANK_RESULT_OS_FILE_ERROR;
    }
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
