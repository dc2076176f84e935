#include "BankWriteVQZAudio.h"

#include "Framework/Log.h"
#include "ZevoErrors.h"

#include "zevo.h"
#include "zevo_codec_wav.h"

#include <QString>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

// Logs a failed call with its text and source line; evaluates to its result.
#define LOGGED(expr) ZEVO_RESULT(LOG_ZEVO_ERROR(expr))

namespace {

// Every path and name the writer builds fits a 256-byte buffer.
const size_t kMaxText = 256;

struct FileCloser
{
    void operator()(FILE* file) const { fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Opens the file for writing from its start without emptying it first. Emptying a file that holds
// data (as an earlier extraction into the same folder left it) makes the file system free its
// blocks and write the new data out when the file is closed, both in the writer's own thread:
// that took most of the extraction's time. Written over in place and cut by finishFile() to what
// was written, the file ends with the same bytes.
FileHandle openFile(const std::string& path)
{
    if (path.empty())
        return FileHandle();
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return FileHandle();
    FILE* file = fdopen(descriptor, "wb");
    if (!file)
        ::close(descriptor);
    return FileHandle(file);
}

// Flushes and closes the file, first cutting what an earlier, longer file left behind the written
// bytes; false when a write failed.
bool finishFile(FileHandle file)
{
    if (fflush(file.get()) != 0)
        return false;
    const long written = ftell(file.get());
    struct stat status {};
    if (written < 0 || fstat(fileno(file.get()), &status) != 0)
        return false;
    if (status.st_size > off_t(written) && ftruncate(fileno(file.get()), off_t(written)) != 0)
        return false;
    return fclose(file.release()) == 0;
}

// The formatted text, or an empty string (and a logged failure) when it needs 256 bytes or more:
// a cut path would name another file.
template <typename... A> std::string fittingText(const char* format, A... args)
{
    char buffer[kMaxText];
    const int written = snprintf(buffer, sizeof(buffer), format, args...);
    if (written < 0 || size_t(written) >= sizeof(buffer)) {
        logQtWarning(QStringLiteral("Path too long (%1 bytes or more): %2")
                         .arg(kMaxText)
                         .arg(QString::fromUtf8(buffer)));
        return std::string();
    }
    return std::string(buffer, size_t(written));
}

// One WAV file to write: its path, header and the sub-sound's locked samples, which are unlocked when the job goes
// (after its file was written, or was given up).
struct WavJob
{
    WavJob() = default;
    WavJob(const WavJob&) = delete;
    WavJob& operator=(const WavJob&) = delete;
    ~WavJob()
    {
        if (sound)
            LOGGED(sound->unlock(data, data2, dataBytes, dataBytes2));
    }

    std::string path;
    unsigned char header[Zevo::WAV_HEADER_BYTES] = {};
    Zevo::Sound* sound = nullptr; // set once locked
    void* data = nullptr;
    void* data2 = nullptr;
    unsigned int dataBytes = 0;
    unsigned int dataBytes2 = 0;
    // Set by the writer.
    bool done = false;
    bool written = false;
};

// Writes all of the buffers from the file's start, through interrupted and partial writes; false on an error.
bool writeAll(int descriptor, iovec* parts, int count)
{
    while (count > 0) {
        const ssize_t written = ::writev(descriptor, parts, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        size_t rest = size_t(written);
        while (count > 0 && rest >= parts->iov_len) {
            rest -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + rest;
            parts->iov_len -= rest;
        }
    }
    return true;
}

// The header and the samples in one call, over an existing file as openFile() does, then cut to what was written
// when the file was longer: four system calls a file, where the buffered stream took nine.
bool writeWav(WavJob& job)
{
    const int descriptor = ::open(job.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return false;
    iovec parts[2] = { { job.header, sizeof(job.header) }, { job.data, job.dataBytes } };
    const off_t size = off_t(sizeof(job.header) + job.dataBytes);
    // Cutting a file to the size it has still costs the file system an update of the file's record.
    struct stat status {};
    bool ok = writeAll(descriptor, parts, job.dataBytes ? 2 : 1) && ::fstat(descriptor, &status) == 0
        && (status.st_size <= size || ::ftruncate(descriptor, size) == 0);
    if (::close(descriptor) != 0)
        ok = false;
    return ok;
}

// Writes WAV files on threads of its own while the caller names and locks the next sub-sounds: creating
// and writing the files costs more than the rest of the extraction. Jobs are taken in the order given;
// the caller waits for each in that order. Once a file could not be written, the jobs not yet started
// end unwritten.
class WavWriters
{
public:
    WavWriters()
    {
        for (int k = 0; k < kThreads; ++k)
            mThreads.emplace_back([this] { run(); });
    }
    // Writes what is queued, then ends the threads.
    ~WavWriters()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mWaiting.insert(mWaiting.end(), mStaged.begin(), mStaged.end());
            mStaged.clear();
            mStopping = true;
        }
        mQueued.notify_all();
        for (std::thread& thread : mThreads)
            thread.join();
    }

    // Jobs are handed to the threads a few at a time: waking a thread for each costs about as much as
    // naming and locking a sub-sound.
    void add(std::unique_ptr<WavJob> job)
    {
        mStaged.push_back(job.get());
        mPending.push_back(std::move(job));
        if (mStaged.size() >= kBatch)
            handOver();
    }
    size_t pending() const { return mPending.size(); }
    // Jobs not started yet end unwritten.
    void dropWaiting()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (WavJob* job : mStaged)
            job->done = true;
        mStaged.clear();
        for (WavJob* job : mWaiting)
            job->done = true;
        mWaiting.clear();
    }
    // Waits for the oldest job and ends it; whether its file was written.
    bool takeOldest()
    {
        if (!mStaged.empty())
            handOver();
        std::unique_lock<std::mutex> lock(mMutex);
        WavJob* oldest = mPending.front().get();
        mDone.wait(lock, [oldest] { return oldest->done; });
        const bool written = oldest->written;
        std::unique_ptr<WavJob> taken = std::move(mPending.front());
        mPending.pop_front();
        lock.unlock();
        taken.reset(); // unlocks its samples outside the lock
        return written;
    }

private:
    static const size_t kBatch = 8;

    void handOver()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mWaiting.insert(mWaiting.end(), mStaged.begin(), mStaged.end());
        }
        mStaged.clear();
        mQueued.notify_all();
    }

    // Over an earlier extraction the files open in parallel; new files are made one at a time by the file system
    // (under the folder's lock), where more threads only wait.
    static const int kThreads = 4;

    void run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mQueued.wait(lock, [this] { return mStopping || !mWaiting.empty(); });
            if (mWaiting.empty())
                return;
            WavJob* job = mWaiting.front();
            mWaiting.pop_front();
            bool written = false;
            if (!mFailed) {
                lock.unlock();
                written = writeWav(*job);
                lock.lock();
                mFailed = mFailed || !written;
            }
            job->written = written;
            job->done = true;
            mDone.notify_all();
        }
    }

    std::mutex mMutex;
    std::condition_variable mQueued;
    std::condition_variable mDone;
    // Jobs in the order added, until taken; those not yet started.
    std::deque<std::unique_ptr<WavJob>> mPending;
    std::deque<WavJob*> mWaiting;
    std::vector<WavJob*> mStaged; // added, not yet handed over (the caller's own)
    bool mStopping = false;
    bool mFailed = false;
    std::vector<std::thread> mThreads;
};

void logRuntime(const std::string& text)
{
    writeLog(LogCategoryRuntime, LogLevelInformation, QString::fromUtf8(text.c_str()));
}

// Releases the container sound when the writer returns.
struct SoundReleaser
{
    void operator()(Zevo::Sound* sound) const { sound->release(); }
};

} // namespace

std::string bankSubSoundFileName(const char* name, int overallSoundIndex, const BankWrittenNames* writtenNames)
{
    char number[16];
    snprintf(number, sizeof(number), "%05d", overallSoundIndex);
    std::string result;
    for (const char* c = name ? name : ""; *c; ++c) {
        const unsigned char byte = (unsigned char)*c;
        result += byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == ':' ? '_' : char(byte);
    }
    if (result.empty() || result == "." || result == "..")
        result = number;
    if (writtenNames && writtenNames->count(result))
        result += std::string("_") + number;
    return result;
}

ZEVO_RESULT BankWriteVQZAudio(Zevo::System* system, const char* bankDir, const char* bankFileName, const char* outDir,
                              int containerIndex, unsigned int offset, unsigned int length, int* overallSoundIndex,
                              BankWrittenNames* writtenNames)
{
    if (!system || !bankDir || !bankFileName || !outDir || !overallSoundIndex)
        return ZEVO_ERR_INVALID_PARAM;

    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = int(sizeof(info));
    info.length = length;
    info.fileoffset = offset;

    const std::string bankPath = fittingText("%s/%s", bankDir, bankFileName);
    if (bankPath.empty())
        return LOGGED(ZEVO_ERR_FILE_BAD);
    logRuntime("Loading vqz from " + bankPath);

    Zevo::Sound* rawContainer = nullptr;
    ZEVO_RESULT result = LOGGED(system->createSound(bankPath.c_str(), ZEVO_CREATESAMPLE, &info, &rawContainer));
    if (result != ZEVO_OK)
        return result;
    std::unique_ptr<Zevo::Sound, SoundReleaser> container(rawContainer);
    char containerName[kMaxText] = {};
    result = LOGGED(container->getName(containerName, int(sizeof(containerName))));
    if (result != ZEVO_OK)
        return result;
    int count = 0;
    result = LOGGED(container->getNumSubSounds(&count));
    if (result != ZEVO_OK)
        return result;

    const std::string listPath = fittingText("%s/%s.%d.txt", outDir, bankFileName, containerIndex);
    FileHandle list = openFile(listPath);
    if (!list)
        return LOGGED(ZEVO_ERR_FILE_BAD);

    // The sub-sounds whose files are being written are listed, counted and keep their names once
    // written, in order. After a file that could not be written nothing more is listed, and files
    // queued after it are not written (those being written already may be).
    std::deque<std::pair<std::string, std::string>> unlisted; // relative path and file name
    WavWriters writers;
    const int firstIndex = *overallSoundIndex;
    bool broken = false;
    const auto forgetOldest = [&]() {
        if (writtenNames)
            writtenNames->erase(unlisted.front().second);
        unlisted.pop_front();
    };
    const auto listOldest = [&]() -> ZEVO_RESULT {
        if (!writers.takeOldest()) {
            broken = true;
            forgetOldest();
            return LOGGED(ZEVO_ERR_FILE_BAD);
        }
        fprintf(list.get(), "%s\n", unlisted.front().first.c_str());
        unlisted.pop_front();
        ++*overallSoundIndex;
        return ZEVO_OK;
    };
    const auto fail = [&](ZEVO_RESULT failure) {
        writers.dropWaiting();
        while (writers.pending()) {
            if (!broken) {
                listOldest();
                continue;
            }
            writers.takeOldest();
            forgetOldest();
        }
        return failure;
    };

    for (int s = 0; s < count; ++s) {
        Zevo::Sound* sub = nullptr;
        result = LOGGED(container->getSubSound(s, &sub));
        if (result != ZEVO_OK)
            return fail(result);
        char name[kMaxText] = {};
        result = LOGGED(sub->getName(name, int(sizeof(name))));
        if (result != ZEVO_OK)
            return fail(result);
        const std::string fileName = bankSubSoundFileName(name, firstIndex + s, writtenNames);

        float frequency = 0.0f;
        int priority = 0;
        result = LOGGED(sub->getDefaults(&frequency, &priority));
        if (result != ZEVO_OK)
            return fail(result);
        unsigned int bytes = 0;
        result = LOGGED(sub->getLength(&bytes, ZEVO_TIMEUNIT_PCMBYTES));
        if (result != ZEVO_OK)
            return fail(result);
        auto job = std::make_unique<WavJob>();
        int type = 0, format = 0, channels = 0, bits = 0;
        result = LOGGED(sub->getFormat(&type, &format, &channels, &bits));
        if (result != ZEVO_OK)
            return fail(result);

        const std::string relative = fittingText("audio/%s.wav", fileName.c_str());
        job->path = relative.empty() ? relative : fittingText("%s/%s", outDir, relative.c_str());
        const std::string logLine = fittingText("Writing sound %s (%d/%d)", fileName.c_str(), s, count);
        if (job->path.empty()) {
            logRuntime(logLine);
            return fail(LOGGED(ZEVO_ERR_FILE_BAD));
        }
        void* data = nullptr;
        void* data2 = nullptr;
        unsigned int dataBytes = 0, dataBytes2 = 0;
        result = LOGGED(sub->lock(0, bytes, &data, &data2, &dataBytes, &dataBytes2));
        if (result != ZEVO_OK)
            return fail(result);
        // The samples stay in the container's memory: the writer reads them where they are.
        job->sound = sub;
        job->data = data;
        job->data2 = data2;
        job->dataBytes = dataBytes;
        job->dataBytes2 = dataBytes2;
        Zevo::buildWavHeader(job->header, format, channels, int(frequency), dataBytes);

        if (writtenNames)
            writtenNames->insert(fileName);
        unlisted.emplace_back(relative, fileName);
        writers.add(std::move(job));
        // Logged while the file is being written.
        logRuntime(logLine);
    }
    while (writers.pending()) {
        result = listOldest();
        if (result != ZEVO_OK)
            return fail(result);
    }
    container.reset();
    if (!finishFile(std::move(list)))
        return LOGGED(ZEVO_ERR_FILE_BAD);
    return ZEVO_OK;
}
