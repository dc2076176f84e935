// A disk that fills up, for a process started with this library in LD_PRELOAD: the writes to regular
// files below ZEVO_FULL_DISK_DIR may together take ZEVO_FULL_DISK_BUDGET bytes; the write that would
// pass the budget takes what is left and every later one fails with ENOSPC, as on a full disk.
// Without a budget nothing fails. Instead of a budget, ZEVO_FULL_DISK_FILE=<k> and ZEVO_FULL_DISK_INTO=<n>
// fill the disk n bytes into the k-th file written (from 1; a file is counted anew at each write that goes
// to another file than the write before). ZEVO_FULL_DISK_LOG names a file that gets one line per write
// taken or refused, "<bytes taken>\t<path>", for a run that finds the files a save writes.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using WritevFunction = ssize_t (*)(int, const struct iovec*, int);
using SendfileFunction = ssize_t (*)(int, int, off_t*, size_t);
using CopyRangeFunction = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned int);
using FwriteFunction = size_t (*)(const void*, size_t, size_t, FILE*);

template <typename T> T next(const char* name)
{
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

struct Settings
{
    std::string folder;
    std::atomic<bool> limited { false };
    std::atomic<long long> left { 0 };
    int log = -1;
    // The file the disk fills in, and the bytes it still takes of it.
    long long fillFile = 0;
    long long fillInto = 0;
    long long fileCount = 0;
    std::string lastPath;
    std::mutex files;

    Settings()
    {
        if (const char* file = std::getenv("ZEVO_FULL_DISK_FILE"))
            fillFile = std::atoll(file);
        if (const char* into = std::getenv("ZEVO_FULL_DISK_INTO"))
            fillInto = std::atoll(into);
        if (const char* dir = std::getenv("ZEVO_FULL_DISK_DIR"))
            folder = dir;
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        if (const char* budget = std::getenv("ZEVO_FULL_DISK_BUDGET")) {
            limited = *budget != '\0';
            left = std::atoll(budget);
        }
        if (const char* path = std::getenv("ZEVO_FULL_DISK_LOG"))
            log = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
};

Settings& settings()
{
    static Settings instance;
    return instance;
}

// The file below the folder that the descriptor writes to; empty for anything else.
std::string watchedPath(int descriptor)
{
    Settings& s = settings();
    if (s.folder.empty() || descriptor < 0 || descriptor == s.log)
        return {};
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return {};
    const std::string path(target, size_t(length));
    return path.compare(0, s.folder.size(), s.folder) == 0 ? path : std::string();
}

// How many of `wanted` bytes the disk still takes (0 with errno ENOSPC when none).
size_t allowed(size_t wanted)
{
    Settings& s = settings();
    if (!s.limited)
        return wanted;
    long long left = s.left.load();
    long long take = 0;
    do {
        take = left < 0 ? 0 : (static_cast<long long>(wanted) < left ? static_cast<long long>(wanted) : left);
    } while (!s.left.compare_exchange_weak(left, left - take));
    if (take == 0 && wanted > 0)
        errno = ENOSPC;
    return size_t(take);
}

void note(const std::string& path, ssize_t written)
{
    Settings& s = settings();
    if (s.log < 0 || written < 0)
        return;
    const std::string line = std::to_string(written) + '\t' + path + '\n';
    static const auto realWrite = next<WriteFunction>("write");
    (void)realWrite(s.log, line.data(), line.size());
}

// Runs a write of `wanted` bytes on a watched descriptor through `call`, cut to what the disk takes.
template <typename Call> ssize_t guarded(int descriptor, size_t wanted, Call call)
{
    const std::string path = watchedPath(descriptor);
    if (path.empty())
        return call(wanted);
    Settings& s = settings();
    if (s.fillFile > 0) {
        const std::lock_guard<std::mutex> lock(s.files);
        if (path != s.lastPath) {
            s.lastPath = path;
            if (++s.fileCount == s.fillFile) {
                s.left = s.fillInto;
                s.limited = true;
            }
        }
    }
    const size_t take = allowed(wanted);
    if (take == 0 && wanted > 0) {
        note(path, 0);
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = call(take);
    // What the disk did not take is given back to the budget.
    if (settings().limited && written >= 0 && size_t(written) < take)
        settings().left += static_cast<long long>(take - size_t(written));
    note(path, written);
    return written;
}

} // namespace

// The build hides symbols by default: these must be seen to stand in for the C library's.
#define ZEVO_SHIM_EXPORT __attribute__((visibility("default")))

extern "C" {

ZEVO_SHIM_EXPORT ssize_t write(int fd, const void* data, size_t length)
{
    static const auto real = next<WriteFunction>("write");
    return guarded(fd, length, [&](size_t take) { return real(fd, data, take); });
}

ZEVO_SHIM_EXPORT ssize_t pwrite(int fd, const void* data, size_t length, off_t offset)
{
    static const auto real = next<PwriteFunction>("pwrite");
    return guarded(fd, length, [&](size_t take) { return real(fd, data, take, offset); });
}

ZEVO_SHIM_EXPORT ssize_t pwrite64(int fd, const void* data, size_t length, off_t offset)
{
    static const auto real = next<PwriteFunction>("pwrite64");
    return guarded(fd, length, [&](size_t take) { return real(fd, data, take, offset); });
}

ZEVO_SHIM_EXPORT ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static const auto real = next<WritevFunction>("writev");
    static const auto realWrite = next<WriteFunction>("write");
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += parts[i].iov_len;
    return guarded(fd, total, [&](size_t take) -> ssize_t {
        if (take == total)
            return real(fd, parts, count);
        // Cut short: the first parts up to what the disk takes.
        ssize_t done = 0;
        for (int i = 0; i < count && size_t(done) < take; ++i) {
            const size_t part = parts[i].iov_len < take - size_t(done) ? parts[i].iov_len : take - size_t(done);
            const ssize_t written = realWrite(fd, parts[i].iov_base, part);
            if (written < 0)
                return done > 0 ? done : -1;
            done += written;
            if (size_t(written) < part)
                break;
        }
        return done;
    });
}

ZEVO_SHIM_EXPORT ssize_t sendfile(int out, int in, off_t* offset, size_t length)
{
    static const auto real = next<SendfileFunction>("sendfile");
    return guarded(out, length, [&](size_t take) { return real(out, in, offset, take); });
}

ZEVO_SHIM_EXPORT ssize_t sendfile64(int out, int in, off_t* offset, size_t length)
{
    static const auto real = next<SendfileFunction>("sendfile64");
    return guarded(out, length, [&](size_t take) { return real(out, in, offset, take); });
}

ZEVO_SHIM_EXPORT ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t length, unsigned int flags)
{
    static const auto real = next<CopyRangeFunction>("copy_file_range");
    return guarded(out, length, [&](size_t take) { return real(in, inOffset, out, outOffset, take, flags); });
}

// The C library writes its streams' buffers by an internal call this library cannot see: a stream's
// bytes are counted as they are handed over.
ZEVO_SHIM_EXPORT size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    static const auto real = next<FwriteFunction>("fwrite");
    if (size == 0 || count == 0)
        return real(data, size, count, stream);
    const std::string path = watchedPath(fileno(stream));
    if (path.empty())
        return real(data, size, count, stream);
    const size_t items = allowed(size * count) / size;
    if (items == 0) {
        note(path, 0);
        errno = ENOSPC;
        return 0;
    }
    const size_t written = real(data, size, items, stream);
    note(path, ssize_t(written * size));
    return written;
}
}
