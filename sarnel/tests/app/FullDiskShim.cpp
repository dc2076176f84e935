// A disk that fills up, for a process started with this library in LD_PRELOAD: the writes to regular
// files below ZEVO_FULL_DISK_DIR may together take ZEVO_FULL_DISK_BUDGET bytes; the write that would
// pass the budget takes what is left and every later one fails with ENOSPC, as on a full disk.
// Without a budget nothing fails. Instead of a budget, ZEVO_FULL_DISK_FILE=<k> and ZEVO_FULL_DISK_INTO=<n>
// fill the disk n bytes into the k-th file written (from 1; a file is counted anew at each write that goes
// to another file than the write before). Where threads write files side by side, so that the order of the writes
// varies from run to run, ZEVO_FULL_DISK_KEY=<key> and ZEVO_FULL_DISK_INTO=<n> fill the disk n bytes into the file
// known by that key: its folder below the watched folder (by the folder's place in the list), a digest of its first
// write (a header, or a file written whole) and its place among the files of that folder and digest, by their first
// writes; ZEVO_FULL_DISK_KEY_LOG names a file that gets one line per write, "<bytes taken>\t<key>\t<path>", for a
// run that finds the keys. ZEVO_FULL_DISK_LOG names a file that gets one line per write
// taken or refused, "<bytes taken>\t<path>", for a run that finds the files a save writes.
// ZEVO_FULL_DISK_DIR may name several folders, separated by ':'.
// A sync, a rename or a close can fail too: ZEVO_FAIL_CALL=fsync|rename|close and ZEVO_FAIL_AT=<n> make the
// n-th such call on a file below the folders (from 1) fail with EIO (a sync of a folder or the whole file
// system counts as a sync, a close counts only for a descriptor that was written through, a rename for its
// target or source below the folders; the failed close still closes, the failed rename renames nothing).
// An open can fail too: ZEVO_FAIL_CALL=open counts the opens of a file below the folders (or of a folder named
// exactly), and fails the n-th. ZEVO_FAIL_ERRNO=<number> gives the failure another error than EIO (24, EMFILE:
// too many open files; 13, EACCES), and ZEVO_FAIL_COUNT=<k> fails k calls from the n-th on (0: every one).
// A read can fail too: ZEVO_FAIL_CALL=read counts the reads of a regular file below the folders (read, pread,
// readv, fread; each call, whatever it asks for) and fails the n-th, having read nothing; only then are reads logged.
// ZEVO_FAIL_LOG names a file that gets one line per such call, "<call>\t<path>", and one more for each that it
// failed, "failed <call>\t<path>".
// The folders can also change under the process, at a point of its own run: ZEVO_CHANGE_AT=<n> counts the opens
// of files and folders below them (a listing's opendir among them; each call, in call order, from 1) and before
// the n-th runs the shell command ZEVO_CHANGE_COMMAND (a checkout, say) and waits for it; ZEVO_CHANGE_LOG names
// a file that gets one line per counted open, "<n>\t<path>".
// A process that preloaded the library calls zevo_full_disk_reload() to take changed variables.
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// A log of the library's own, opened past its own open.
int openLog(const char* path)
{
    return int(::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
}

struct Settings
{
    std::vector<std::string> folders;
    std::atomic<bool> limited { false };
    std::atomic<long long> left { 0 };
    int log = -1;
    // The file the disk fills in, and the bytes it still takes of it.
    long long fillFile = 0;
    long long fillInto = 0;
    long long fileCount = 0;
    std::string lastPath;
    std::string fillKey;
    int keyLog = -1;
    // The key of each file being written, by its inode, and how many files took each folder and digest.
    std::map<ino_t, std::string> keys;
    bool filledKey = false;
    std::map<std::string, int> keyCounts;
    std::mutex files;
    // The call that fails and at which of its calls, the calls counted so far, the descriptors written.
    std::string failCall;
    long long failAt = 0;
    long long failCount = 1;
    int failErrno = EIO;
    long long calls = 0;
    int callLog = -1;
    std::set<int> written;
    std::mutex callsLock;
    // The change made at an open, and the opens counted so far.
    long long changeAt = 0;
    std::string changeCommand;
    int changeLog = -1;
    long long opens = 0;

    bool watches(const std::string& path) const
    {
        for (const std::string& folder : folders) {
            if (path.compare(0, folder.size(), folder) == 0 || path + '/' == folder)
                return true;
        }
        return false;
    }

    Settings() { load(); }

    // Takes the settings from the environment; the counts start anew.
    void load()
    {
        const std::lock_guard<std::mutex> lockFiles(files);
        const std::lock_guard<std::mutex> lockCalls(callsLock);
        for (int* descriptor : { &log, &callLog, &keyLog, &changeLog }) {
            if (*descriptor >= 0)
                ::syscall(SYS_close, *descriptor);
            *descriptor = -1;
        }
        folders.clear();
        fillFile = 0;
        fillInto = 0;
        fileCount = 0;
        lastPath.clear();
        fillKey.clear();
        keys.clear();
        keyCounts.clear();
        filledKey = false;
        failCall.clear();
        failAt = 0;
        calls = 0;
        written.clear();
        limited = false;
        left = 0;
        if (const char* file = std::getenv("ZEVO_FULL_DISK_FILE"))
            fillFile = std::atoll(file);
        if (const char* key = std::getenv("ZEVO_FULL_DISK_KEY"))
            fillKey = key;
        if (const char* path = std::getenv("ZEVO_FULL_DISK_KEY_LOG"))
            keyLog = openLog(path);
        if (const char* into = std::getenv("ZEVO_FULL_DISK_INTO"))
            fillInto = std::atoll(into);
        if (const char* dir = std::getenv("ZEVO_FULL_DISK_DIR")) {
            std::string list = dir;
            for (size_t start = 0; start <= list.size();) {
                size_t end = list.find(':', start);
                if (end == std::string::npos)
                    end = list.size();
                std::string folder = list.substr(start, end - start);
                if (!folder.empty() && folder.back() != '/')
                    folder += '/';
                if (!folder.empty())
                    folders.push_back(folder);
                start = end + 1;
            }
        }
        if (const char* call = std::getenv("ZEVO_FAIL_CALL"))
            failCall = call;
        if (const char* at = std::getenv("ZEVO_FAIL_AT"))
            failAt = std::atoll(at);
        failCount = 1;
        if (const char* count = std::getenv("ZEVO_FAIL_COUNT"))
            failCount = std::atoll(count);
        failErrno = EIO;
        if (const char* number = std::getenv("ZEVO_FAIL_ERRNO"))
            failErrno = std::atoi(number);
        if (const char* path = std::getenv("ZEVO_FAIL_LOG"))
            callLog = openLog(path);
        if (const char* budget = std::getenv("ZEVO_FULL_DISK_BUDGET")) {
            limited = *budget != '\0';
            left = std::atoll(budget);
        }
        if (const char* path = std::getenv("ZEVO_FULL_DISK_LOG"))
            log = openLog(path);
        opens = 0;
        changeAt = 0;
        if (const char* at = std::getenv("ZEVO_CHANGE_AT"))
            changeAt = std::atoll(at);
        changeCommand.clear();
        if (const char* command = std::getenv("ZEVO_CHANGE_COMMAND"))
            changeCommand = command;
        if (const char* path = std::getenv("ZEVO_CHANGE_LOG"))
            changeLog = openLog(path);
    }
};

Settings& settings()
{
    static Settings instance;
    return instance;
}

// The path of a descriptor; empty when unknown.
std::string descriptorPath(int descriptor)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length <= 0 ? std::string() : std::string(target, size_t(length));
}

// The file or folder below the folders that the descriptor is open on; empty for anything else.
std::string watchedPath(int descriptor, bool foldersToo = false)
{
    Settings& s = settings();
    if (s.folders.empty() || descriptor < 0 || descriptor == s.log || descriptor == s.callLog || descriptor == s.keyLog)
        return {};
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !(S_ISREG(info.st_mode) || (foldersToo && S_ISDIR(info.st_mode))))
        return {};
    const std::string path = descriptorPath(descriptor);
    return s.watches(path) ? path : std::string();
}

// Counts a sync, rename or close on a watched path; true when it is the one to fail.
bool failsHere(const char* call, const std::string& path)
{
    Settings& s = settings();
    if (path.empty())
        return false;
    if (s.callLog >= 0) {
        static const auto realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
        const std::string line = std::string(call) + '\t' + path + '\n';
        (void)realWrite(s.callLog, line.data(), line.size());
    }
    if (s.failCall != call)
        return false;
    const std::lock_guard<std::mutex> lock(s.callsLock);
    const long long n = ++s.calls;
    const bool fails = n >= s.failAt && s.failAt > 0 && (s.failCount <= 0 || n < s.failAt + s.failCount);
    if (fails && s.callLog >= 0) {
        static const auto realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
        const std::string line = std::string("failed ") + call + '\t' + path + '\n';
        (void)realWrite(s.callLog, line.data(), line.size());
    }
    return fails;
}

// An absolute form of a path a call names relative to a folder descriptor or the working folder.
std::string absolute(int folder, const char* path)
{
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    std::string base;
    if (folder == AT_FDCWD) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            base = cwd;
    } else {
        base = descriptorPath(folder);
    }
    return base + '/' + path;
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

void note(const std::string& path, ssize_t written, const std::string& key = {})
{
    Settings& s = settings();
    if (written < 0)
        return;
    static const auto realWrite = next<WriteFunction>("write");
    if (s.log >= 0) {
        const std::string line = std::to_string(written) + '\t' + path + '\n';
        (void)realWrite(s.log, line.data(), line.size());
    }
    if (s.keyLog >= 0 && !key.empty()) {
        const std::string line = std::to_string(written) + '\t' + key + '\t' + path + '\n';
        (void)realWrite(s.keyLog, line.data(), line.size());
    }
}

// The bytes a write hands over, for the digest of a file's first write.
struct Bytes
{
    const struct iovec* parts = nullptr;
    int count = 0;
};

// The key of the file at `path` that `bytes` are written to (see above); made at its first write.
std::string keyOf(const std::string& path, ino_t inode, const Bytes& bytes)
{
    Settings& s = settings();
    const auto known = s.keys.find(inode);
    if (known != s.keys.end())
        return known->second;
    std::string folder;
    for (size_t i = 0; i < s.folders.size(); ++i) {
        if (path.compare(0, s.folders[i].size(), s.folders[i]) == 0) {
            const size_t slash = path.rfind('/');
            folder = std::to_string(i) + ':' + path.substr(s.folders[i].size(), slash + 1 - std::min(slash + 1, s.folders[i].size()));
            break;
        }
    }
    unsigned long long digest = 14695981039346656037ull;
    for (int i = 0; i < bytes.count; ++i) {
        const auto* at = static_cast<const unsigned char*>(bytes.parts[i].iov_base);
        for (size_t n = 0; n < bytes.parts[i].iov_len; ++n)
            digest = (digest ^ at[n]) * 1099511628211ull;
    }
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", digest);
    const std::string base = folder + '#' + hex;
    const std::string key = base + '#' + std::to_string(++s.keyCounts[base]);
    s.keys.emplace(inode, key);
    return key;
}

// Counts the file a write goes to, and fills the disk in the file that is to fill; the file's key when keys are
// wanted.
std::string countFile(int descriptor, const std::string& path, const Bytes& bytes)
{
    Settings& s = settings();
    if (!s.fillKey.empty() || s.keyLog >= 0) {
        struct stat info;
        if (::fstat(descriptor, &info) != 0)
            return {};
        const std::lock_guard<std::mutex> lock(s.files);
        const std::string key = keyOf(path, info.st_ino, bytes);
        if (key == s.fillKey && !s.filledKey) {
            s.filledKey = true;
            s.left = s.fillInto;
            s.limited = true;
        }
        return key;
    }
    if (s.fillFile <= 0)
        return {};
    const std::lock_guard<std::mutex> lock(s.files);
    if (path != s.lastPath) {
        s.lastPath = path;
        if (++s.fileCount == s.fillFile) {
            s.left = s.fillInto;
            s.limited = true;
        }
    }
    return {};
}

// A file's key is made anew when a descriptor written through is closed: its inode may come back for another file.
void forgetKey(int descriptor)
{
    Settings& s = settings();
    struct stat info;
    if (::fstat(descriptor, &info) != 0)
        return;
    const std::lock_guard<std::mutex> lock(s.files);
    s.keys.erase(info.st_ino);
}

// Runs a write of `wanted` bytes on a watched descriptor through `call`, cut to what the disk takes.
template <typename Call> ssize_t guarded(int descriptor, size_t wanted, Call call, const Bytes& bytes = {})
{
    const std::string path = watchedPath(descriptor);
    if (path.empty())
        return call(wanted);
    Settings& s = settings();
    {
        const std::lock_guard<std::mutex> lock(s.callsLock);
        s.written.insert(descriptor);
    }
    const std::string key = countFile(descriptor, path, bytes);
    const size_t take = allowed(wanted);
    if (take == 0 && wanted > 0) {
        note(path, 0, key);
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = call(take);
    // What the disk did not take is given back to the budget.
    if (settings().limited && written >= 0 && size_t(written) < take)
        settings().left += static_cast<long long>(take - size_t(written));
    note(path, written, key);
    return written;
}

} // namespace

// The build hides symbols by default: these must be seen to stand in for the C library's.
#define ZEVO_SHIM_EXPORT __attribute__((visibility("default")))

extern "C" {

ZEVO_SHIM_EXPORT ssize_t write(int fd, const void* data, size_t length)
{
    static const auto real = next<WriteFunction>("write");
    struct iovec part { const_cast<void*>(data), length };
    return guarded(fd, length, [&](size_t take) { return real(fd, data, take); }, { &part, 1 });
}

ZEVO_SHIM_EXPORT ssize_t pwrite(int fd, const void* data, size_t length, off_t offset)
{
    static const auto real = next<PwriteFunction>("pwrite");
    struct iovec part { const_cast<void*>(data), length };
    return guarded(fd, length, [&](size_t take) { return real(fd, data, take, offset); }, { &part, 1 });
}

ZEVO_SHIM_EXPORT ssize_t pwrite64(int fd, const void* data, size_t length, off_t offset)
{
    static const auto real = next<PwriteFunction>("pwrite64");
    struct iovec part { const_cast<void*>(data), length };
    return guarded(fd, length, [&](size_t take) { return real(fd, data, take, offset); }, { &part, 1 });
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
    }, { parts, count });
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
    {
        const std::lock_guard<std::mutex> lock(settings().callsLock);
        settings().written.insert(fileno(stream));
    }
    struct iovec part { const_cast<void*>(data), size * count };
    const std::string key = countFile(fileno(stream), path, { &part, 1 });
    const size_t items = allowed(size * count) / size;
    if (items == 0) {
        note(path, 0, key);
        errno = ENOSPC;
        return 0;
    }
    const size_t written = real(data, size, items, stream);
    note(path, ssize_t(written * size), key);
    // Cut short by the full disk, as the C library tells it.
    if (written == items && items < count)
        errno = ENOSPC;
    return written;
}
}

namespace {

// The watched path of a written descriptor about to be closed; empty for any other.
std::string closing(int descriptor)
{
    Settings& s = settings();
    {
        const std::lock_guard<std::mutex> lock(s.callsLock);
        if (s.written.erase(descriptor) == 0)
            return {};
    }
    forgetKey(descriptor);
    return watchedPath(descriptor);
}

int failWithIo()
{
    errno = settings().failErrno;
    return -1;
}

// Counts an open below the folders and makes the change at the one it is to come before.
void noteOpen(const std::string& path)
{
    Settings& s = settings();
    if ((s.changeAt <= 0 && s.changeLog < 0) || !s.watches(path))
        return;
    long long n = 0;
    {
        const std::lock_guard<std::mutex> lock(s.callsLock);
        n = ++s.opens;
    }
    if (s.changeLog >= 0) {
        const std::string line = std::to_string(n) + '\t' + path + '\n';
        (void)::syscall(SYS_write, s.changeLog, line.data(), line.size());
    }
    if (n != s.changeAt || s.changeCommand.empty())
        return;
    // Run past this library (its environment holds none of these settings) and waited for.
    char shell[] = "/bin/sh";
    char option[] = "-c";
    std::vector<char> command(s.changeCommand.begin(), s.changeCommand.end());
    command.push_back('\0');
    char* arguments[] = { shell, option, command.data(), nullptr };
    char searchPath[] = "PATH=/usr/bin:/bin";
    char* environment[] = { searchPath, nullptr };
    pid_t child = 0;
    if (::posix_spawn(&child, shell, nullptr, nullptr, arguments, environment) == 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool openFails(int folder, const char* path)
{
    Settings& s = settings();
    if (s.changeAt > 0 || s.changeLog >= 0)
        noteOpen(absolute(folder, path));
    if (s.failCall != "open" && s.callLog < 0)
        return false;
    const std::string absolutePath = absolute(folder, path);
    return s.watches(absolutePath) && failsHere("open", absolutePath);
}

bool needsMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

extern "C" {

ZEVO_SHIM_EXPORT int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    const int result = real(fd);
    return failsHere("fsync", watchedPath(fd, true)) ? failWithIo() : result;
}

ZEVO_SHIM_EXPORT int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    const int result = real(fd);
    return failsHere("fsync", watchedPath(fd, true)) ? failWithIo() : result;
}

ZEVO_SHIM_EXPORT int syncfs(int fd)
{
    static const auto real = next<int (*)(int)>("syncfs");
    const int result = real(fd);
    return failsHere("fsync", watchedPath(fd, true)) ? failWithIo() : result;
}

ZEVO_SHIM_EXPORT int close(int fd)
{
    static const auto real = next<int (*)(int)>("close");
    const std::string path = closing(fd);
    const int result = real(fd);
    return failsHere("close", path) ? failWithIo() : result;
}

ZEVO_SHIM_EXPORT int fclose(FILE* stream)
{
    static const auto real = next<int (*)(FILE*)>("fclose");
    const std::string path = stream ? closing(fileno(stream)) : std::string();
    const int result = real(stream);
    return failsHere("close", path) ? failWithIo() : result;
}

namespace {

bool renameFails(int fromFolder, const char* from, int toFolder, const char* to)
{
    const std::string target = absolute(toFolder, to);
    const std::string source = absolute(fromFolder, from);
    Settings& s = settings();
    if (!s.watches(target) && !s.watches(source))
        return false;
    return failsHere("rename", s.watches(target) ? target : source);
}

} // namespace

ZEVO_SHIM_EXPORT int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return renameFails(AT_FDCWD, from, AT_FDCWD, to) ? failWithIo() : real(from, to);
}

ZEVO_SHIM_EXPORT int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return renameFails(fromFolder, from, toFolder, to) ? failWithIo() : real(fromFolder, from, toFolder, to);
}

ZEVO_SHIM_EXPORT int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return renameFails(fromFolder, from, toFolder, to) ? failWithIo() : real(fromFolder, from, toFolder, to, flags);
}
}

extern "C" {

#define ZEVO_SHIM_OPEN(name)                                                                                   \
    ZEVO_SHIM_EXPORT int name(const char* path, int flags, ...)                                              \
    {                                                                                                        \
        static const auto real = next<int (*)(const char*, int, ...)>(#name);                                \
        mode_t mode = 0;                                                                                     \
        if (needsMode(flags)) {                                                                              \
            va_list more;                                                                                    \
            va_start(more, flags);                                                                           \
            mode = va_arg(more, mode_t);                                                                     \
            va_end(more);                                                                                    \
        }                                                                                                    \
        return openFails(AT_FDCWD, path) ? failWithIo() : real(path, flags, mode);                           \
    }
#define ZEVO_SHIM_OPENAT(name)                                                                                 \
    ZEVO_SHIM_EXPORT int name(int folder, const char* path, int flags, ...)                                  \
    {                                                                                                        \
        static const auto real = next<int (*)(int, const char*, int, ...)>(#name);                           \
        mode_t mode = 0;                                                                                     \
        if (needsMode(flags)) {                                                                              \
            va_list more;                                                                                    \
            va_start(more, flags);                                                                           \
            mode = va_arg(more, mode_t);                                                                     \
            va_end(more);                                                                                    \
        }                                                                                                    \
        return openFails(folder, path) ? failWithIo() : real(folder, path, flags, mode);                     \
    }

ZEVO_SHIM_OPEN(open)
ZEVO_SHIM_OPEN(open64)
ZEVO_SHIM_OPENAT(openat)
ZEVO_SHIM_OPENAT(openat64)

// The checked forms a fortified caller uses when it passes no mode.
ZEVO_SHIM_EXPORT int __open_2(const char* path, int flags)
{
    static const auto real = next<int (*)(const char*, int)>("__open_2");
    return openFails(AT_FDCWD, path) ? failWithIo() : real(path, flags);
}

ZEVO_SHIM_EXPORT int __open64_2(const char* path, int flags)
{
    static const auto real = next<int (*)(const char*, int)>("__open64_2");
    return openFails(AT_FDCWD, path) ? failWithIo() : real(path, flags);
}

namespace {

// The watched path of a descriptor read from, when reads are counted (ZEVO_FAIL_CALL=read; with ZEVO_FAIL_AT=0
// none fails, and the log finds them); empty for any other. A process reads much: no other run pays for the look.
std::string readPath(int descriptor)
{
    Settings& s = settings();
    if (s.failCall != "read")
        return {};
    return watchedPath(descriptor);
}

} // namespace

ZEVO_SHIM_EXPORT ssize_t read(int fd, void* data, size_t length)
{
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    return failsHere("read", readPath(fd)) ? failWithIo() : real(fd, data, length);
}

ZEVO_SHIM_EXPORT ssize_t pread(int fd, void* data, size_t length, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return failsHere("read", readPath(fd)) ? failWithIo() : real(fd, data, length, offset);
}

ZEVO_SHIM_EXPORT ssize_t pread64(int fd, void* data, size_t length, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
    return failsHere("read", readPath(fd)) ? failWithIo() : real(fd, data, length, offset);
}

ZEVO_SHIM_EXPORT ssize_t readv(int fd, const struct iovec* parts, int count)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("readv");
    return failsHere("read", readPath(fd)) ? failWithIo() : real(fd, parts, count);
}

// A stream fills its buffer by an internal call this library cannot see: a failed read of a stream fails the
// call that asked for the bytes, with the stream's error set, as the C library tells a failed read.
ZEVO_SHIM_EXPORT size_t fread(void* data, size_t size, size_t count, FILE* stream)
{
    static const auto real = next<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    if (size == 0 || count == 0 || !failsHere("read", readPath(fileno(stream))))
        return real(data, size, count, stream);
    errno = settings().failErrno;
    stream->_flags |= _IO_ERR_SEEN;
    return 0;
}

// A listing opens its folder by an internal call this library cannot see: the listing is counted as an open.
ZEVO_SHIM_EXPORT DIR* opendir(const char* path)
{
    static const auto real = next<DIR* (*)(const char*)>("opendir");
    if (settings().changeAt > 0 || settings().changeLog >= 0)
        noteOpen(absolute(AT_FDCWD, path));
    return real(path);
}

// Takes the settings anew from the environment, for a process that preloaded this library and tests
// several writers one after the other.
ZEVO_SHIM_EXPORT void zevo_full_disk_reload()
{
    settings().load();
}
}
