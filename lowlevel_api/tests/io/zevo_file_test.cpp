// File layer: disk, memory and user-callback back-ends, windows, buffering, double buffering, keys.
#include "zevo.h"
#include "zevo_file.h"
#include "zevo_globals.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Zevo;

namespace {

std::vector<unsigned char> makeData(size_t n, unsigned int seed = 7)
{
    std::vector<unsigned char> data(n);
    unsigned int x = seed;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        data[i] = (unsigned char)(x >> 16);
    }
    return data;
}

/// Engine-wide services the file layer uses (global locks), held for one test.
struct GlobalsScope
{
    GlobalsScope() { EXPECT_EQ(Globals::init(), ZEVO_OK); }
    ~GlobalsScope()
    {
        shutdownFileThreads();
        Globals::release();
    }
};

struct TempFile
{
    explicit TempFile(const std::vector<unsigned char>& data)
    {
        std::string patternText = zevoTempPath("zevo_file_testXXXXXX");
        char* pattern = &patternText[0];
        int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        path = pattern;
        EXPECT_EQ(write(fd, data.data(), data.size()), (ssize_t)data.size());
        ::close(fd);
    }
    ~TempFile() { unlink(path.c_str()); }
    std::string path;
};

// User callbacks over an in-memory byte vector. The handle is the source; user data counts calls.
struct UserSource
{
    std::vector<unsigned char> data;
    size_t pos = 0;
    bool seekable = true;
    ZEVO_RESULT readResult = ZEVO_OK; // forced failure of reads
    unsigned int overReport = 0;      // bytes claimed beyond what was asked
    unsigned int claimedExtra = 0;    // bytes the open claims beyond the data (a source that ends early)
    bool unknownSize = false;         // the open gives no size (a live network stream)
    int opens = 0;
    int closes = 0;
};

ZEVO_RESULT userOpen(const char* name, unsigned int* size, void** handle, void* userdata)
{
    UserSource* src = (UserSource*)userdata;
    if (std::string(name) == "missing")
        return ZEVO_ERR_FILE_NOTFOUND;
    src->opens++;
    *size = src->unknownSize ? 0xFFFFFFFFu : (unsigned int)src->data.size() + src->claimedExtra;
    *handle = src;
    return ZEVO_OK;
}

ZEVO_RESULT userClose(void* handle, void*)
{
    ((UserSource*)handle)->closes++;
    return ZEVO_OK;
}

ZEVO_RESULT userRead(void* handle, void* buffer, unsigned int size, unsigned int* got, void*)
{
    UserSource* src = (UserSource*)handle;
    *got = 0;
    if (src->readResult != ZEVO_OK)
        return src->readResult;
    size_t n = std::min((size_t)size, src->data.size() - std::min(src->pos, src->data.size()));
    memcpy(buffer, src->data.data() + src->pos, n);
    src->pos += n;
    *got = (unsigned int)n + src->overReport;
    return n < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT userSeek(void* handle, unsigned int pos, void*)
{
    UserSource* src = (UserSource*)handle;
    if (!src->seekable)
        return ZEVO_ERR_FILE_NOSEEK;
    src->pos = pos;
    return ZEVO_OK;
}

// Asynchronous user reads served by a thread of the test, in order of arrival; held reads wait for
// `setHold(false)`, and while `setHoldIssue(true)` holds the engine's call that issues a read.
struct AsyncServer
{
    std::vector<unsigned char> data;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<AsyncReadInfo*> queue;
    /// The read the worker serves, outside the lock.
    AsyncReadInfo* serving = nullptr;
    bool stop = false;
    bool hold = false;
    bool holdIssue = false;
    std::atomic<int> requests { 0 };
    std::thread worker;

    void setHold(bool on)
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            hold = on;
        }
        cv.notify_all();
    }
    void setHoldIssue(bool on)
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            holdIssue = on;
        }
        cv.notify_all();
    }
    void waitForRequests(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return requests >= count; });
    }

    AsyncServer()
    {
        worker = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;) {
                cv.wait(lock, [this] { return stop || (!queue.empty() && !hold); });
                if (queue.empty())
                    return;
                AsyncReadInfo* info = queue.front();
                queue.pop_front();
                serving = info;
                lock.unlock();
                size_t avail = info->offset < data.size() ? data.size() - info->offset : 0;
                size_t n = std::min((size_t)info->sizebytes, avail);
                memcpy(info->buffer, data.data() + info->offset, n);
                info->bytesread = (unsigned int)n;
                info->done(info, n < info->sizebytes ? ZEVO_ERR_FILE_EOF : ZEVO_OK);
                lock.lock();
                serving = nullptr;
                cv.notify_all();
            }
        });
    }
    ~AsyncServer()
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            stop = true;
        }
        cv.notify_all();
        worker.join();
    }
};

ZEVO_RESULT asyncOpen(const char*, unsigned int* size, void** handle, void* userdata)
{
    AsyncServer* server = (AsyncServer*)userdata;
    *size = (unsigned int)server->data.size();
    *handle = server;
    return ZEVO_OK;
}

ZEVO_RESULT asyncClose(void*, void*) { return ZEVO_OK; }

ZEVO_RESULT asyncRead(AsyncReadInfo* info, void* userdata)
{
    AsyncServer* server = (AsyncServer*)userdata;
    EXPECT_EQ(info->handle, server);
    std::unique_lock<std::mutex> lock(server->mutex);
    server->queue.push_back(info);
    server->requests++;
    server->cv.notify_all();
    server->cv.wait(lock, [server] { return !server->holdIssue; });
    return ZEVO_OK;
}

// As the cancel's contract asks: a read not yet served is dropped, one being served is waited for; the
// server touches neither afterwards.
ZEVO_RESULT asyncCancel(AsyncReadInfo* info, void* userdata)
{
    AsyncServer* server = (AsyncServer*)userdata;
    std::unique_lock<std::mutex> lock(server->mutex);
    server->queue.erase(std::remove(server->queue.begin(), server->queue.end(), info), server->queue.end());
    server->cv.wait(lock, [server, info] { return server->serving != info; });
    return ZEVO_OK;
}

enum class Backend { Disk, Memory, User, UserAsync };

const char* backendName(Backend b)
{
    switch (b) {
    case Backend::Disk: return "Disk";
    case Backend::Memory: return "Memory";
    case Backend::User: return "User";
    case Backend::UserAsync: return "UserAsync";
    }
    return "?";
}

/// One opened file of a back-end over `data`, with whatever keeps its source alive.
struct OpenedFile
{
    std::unique_ptr<File> file;
    std::unique_ptr<TempFile> temp;
    std::unique_ptr<UserSource> user;
    std::unique_ptr<AsyncServer> async;

    ZEVO_RESULT open(Backend backend, const std::vector<unsigned char>& data, unsigned int blockSize, int length = 0,
                     unsigned int offset = 0, const char* key = nullptr)
    {
        switch (backend) {
        case Backend::Disk: {
            temp.reset(new TempFile(data));
            file.reset(new DiskFile());
            file->init(nullptr, 0, blockSize);
            return file->open(temp->path.c_str(), length, offset, key);
        }
        case Backend::Memory: {
            file.reset(new MemoryFile());
            file->init(nullptr, 0, blockSize);
            return file->open((const char*)data.data(), length ? length : (int)data.size(), offset, key);
        }
        case Backend::User: {
            user.reset(new UserSource());
            user->data = data;
            UserFile* f = new UserFile();
            file.reset(f);
            f->init(nullptr, 0, blockSize);
            f->setUserCallbacks(userOpen, userClose, userRead, userSeek, nullptr, nullptr);
            f->mUserData = user.get();
            return f->open("source", length, offset, key);
        }
        case Backend::UserAsync: {
            async.reset(new AsyncServer());
            async->data = data;
            UserFile* f = new UserFile();
            file.reset(f);
            f->init(nullptr, 0, blockSize);
            f->setUserCallbacks(asyncOpen, asyncClose, nullptr, nullptr, asyncRead, asyncCancel);
            f->mUserData = async.get();
            return f->open("source", length, offset, key);
        }
        }
        return ZEVO_ERR_INTERNAL;
    }
    ~OpenedFile()
    {
        if (file)
            file->close();
        file.reset();
    }
};

// Reads the whole file in chunks of the given sizes (cycled), and returns the bytes.
std::vector<unsigned char> readAll(File& file, const std::vector<unsigned int>& chunks, ZEVO_RESULT* last)
{
    std::vector<unsigned char> out;
    size_t i = 0;
    for (;;) {
        unsigned int want = chunks[i++ % chunks.size()];
        std::vector<unsigned char> buf(want);
        unsigned int got = 0;
        ZEVO_RESULT r = file.read(buf.data(), 1, want, &got);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        *last = r;
        if (r != ZEVO_OK || got == 0)
            break;
    }
    return out;
}

struct SameBytesCase
{
    Backend backend;
    unsigned int blockSize;
};

class FileSameBytes : public ::testing::TestWithParam<SameBytesCase>
{
protected:
    GlobalsScope globals;
};

TEST_P(FileSameBytes, EveryBackendDeliversTheSourceBytes)
{
    const SameBytesCase c = GetParam();
    std::vector<unsigned char> data = makeData(10000);
    OpenedFile f;
    ASSERT_EQ(f.open(c.backend, data, c.blockSize), ZEVO_OK);

    ZEVO_RESULT last = ZEVO_OK;
    std::vector<unsigned char> got = readAll(*f.file, { 1, 7, 300, 4096, 13, 2049 }, &last);
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(got, data);

    // Seek back and forth: the bytes still match the source.
    struct SeekStep
    {
        int offset;
        int origin;
        unsigned int expectAt;
    };
    const SeekStep steps[] = { { 5000, 0, 5000 }, { -4999, 1, 9 }, { -10, 2, 9990 }, { 123, 0, 123 } };
    for (const SeekStep& s : steps) {
        ASSERT_EQ(f.file->seek(s.offset, s.origin), ZEVO_OK);
        unsigned int pos = 0;
        ASSERT_EQ(f.file->tell(&pos), ZEVO_OK);
        EXPECT_EQ(pos, s.expectAt);
        unsigned char buf[8] = {};
        unsigned int n = 0;
        ZEVO_RESULT r = f.file->read(buf, 1, sizeof(buf), &n);
        EXPECT_TRUE(r == ZEVO_OK || r == ZEVO_ERR_FILE_EOF);
        unsigned int expectN = std::min<unsigned int>(8, 10000 - s.expectAt);
        ASSERT_EQ(n, expectN);
        EXPECT_EQ(0, memcmp(buf, data.data() + s.expectAt, n)) << "after seek to " << s.expectAt;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FileSameBytes,
                         ::testing::Values(SameBytesCase { Backend::Disk, 0 }, SameBytesCase { Backend::Disk, 2048 },
                                           SameBytesCase { Backend::Disk, 512 }, SameBytesCase { Backend::Memory, 0 },
                                           SameBytesCase { Backend::Memory, 2048 },
                                           SameBytesCase { Backend::User, 0 }, SameBytesCase { Backend::User, 2048 },
                                           SameBytesCase { Backend::UserAsync, 0 },
                                           SameBytesCase { Backend::UserAsync, 2048 }),
                         [](const ::testing::TestParamInfo<SameBytesCase>& info) {
                             return std::string(backendName(info.param.backend)) + "Block"
                                 + std::to_string(info.param.blockSize);
                         });

class FileDoubleBuffer : public ::testing::TestWithParam<Backend>
{
protected:
    GlobalsScope globals;
};

TEST_P(FileDoubleBuffer, FileThreadFillsAheadAndTheReaderSeesTheSource)
{
    std::vector<unsigned char> data = makeData(200000, 11);
    OpenedFile f;
    ASSERT_EQ(f.open(GetParam(), data, 2048), ZEVO_OK);

    // Headers first through the small buffer, then the switch to two large blocks.
    unsigned char head[100];
    unsigned int n = 0;
    ASSERT_EQ(f.file->read(head, 1, sizeof(head), &n), ZEVO_OK);
    ASSERT_EQ(0, memcmp(head, data.data(), sizeof(head)));
    ASSERT_EQ(f.file->enableDoubleBuffer(16384, nullptr), ZEVO_OK);
    EXPECT_EQ(f.file->mBlockSize, 16384u);
    EXPECT_EQ(f.file->mBufferSize, 32768u);
    ASSERT_NE(f.file->mFileThread, nullptr);

    ZEVO_RESULT last = ZEVO_OK;
    std::vector<unsigned char> rest = readAll(*f.file, { 1000, 3000, 517 }, &last);
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    ASSERT_EQ(rest.size(), data.size() - sizeof(head));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), data.begin() + sizeof(head)));

    // Seeking back into the buffered range and far away both deliver the right bytes.
    for (unsigned int target : { 150000u, 10u, 199990u }) {
        ASSERT_EQ(f.file->seek((int)target, 0), ZEVO_OK);
        unsigned char buf[10];
        ZEVO_RESULT r = f.file->read(buf, 1, sizeof(buf), &n);
        EXPECT_TRUE(r == ZEVO_OK || r == ZEVO_ERR_FILE_EOF);
        ASSERT_EQ(n, 10u);
        EXPECT_EQ(0, memcmp(buf, data.data() + target, n)) << target;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FileDoubleBuffer,
                         ::testing::Values(Backend::Disk, Backend::Memory, Backend::User, Backend::UserAsync),
                         [](const ::testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

TEST(FileDoubleBufferShared, AllFilesShareOneFileThreadWhichShutdownStops)
{
    GlobalsScope globals;
    std::vector<unsigned char> data = makeData(50000);
    OpenedFile a, b;
    ASSERT_EQ(a.open(Backend::Memory, data, 2048), ZEVO_OK);
    ASSERT_EQ(b.open(Backend::Disk, data, 2048), ZEVO_OK);
    ASSERT_EQ(a.file->enableDoubleBuffer(4096, nullptr), ZEVO_OK);
    ASSERT_EQ(b.file->enableDoubleBuffer(4096, nullptr), ZEVO_OK);
    EXPECT_EQ(a.file->mFileThread, b.file->mFileThread);
    EXPECT_NE(gGlobals->mFileThreadId, 0u);
    EXPECT_EQ(gGlobals->mFileThreads.count(), 1);
    a.file->close();
    b.file->close();
    a.file.reset();
    b.file.reset();
    EXPECT_EQ(shutdownFileThreads(), ZEVO_OK);
    EXPECT_TRUE(gGlobals->mFileThreads.isEmpty());
    EXPECT_EQ(gGlobals->mFileThreadId, 0u);
}

TEST(FileDoubleBufferShared, FileOutlivingItsThreadFillsItself)
{
    GlobalsScope globals;
    std::vector<unsigned char> data = makeData(60000, 5);
    OpenedFile f;
    ASSERT_EQ(f.open(Backend::Memory, data, 2048), ZEVO_OK);
    ASSERT_EQ(f.file->enableDoubleBuffer(4096, nullptr), ZEVO_OK);
    std::vector<unsigned char> head(10000);
    unsigned int n = 0;
    ASSERT_EQ(f.file->read(head.data(), 1, 10000, &n), ZEVO_OK);
    // The engine shuts its file threads down while the file is still open.
    ASSERT_EQ(shutdownFileThreads(), ZEVO_OK);
    EXPECT_EQ(f.file->mFileThread, nullptr);
    ZEVO_RESULT last = ZEVO_OK;
    std::vector<unsigned char> rest = readAll(*f.file, { 3000 }, &last);
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    head.insert(head.end(), rest.begin(), rest.end());
    EXPECT_EQ(head, data);
}

// Streams are opened on game threads and on the non-blocking open threads at once: the first files of a session
// switch to double buffering together, and all of them must join the one shared file thread (a second one
// would be lost from the list, never stopped, and its files would be served twice or never).
struct ConcurrentJoinCase
{
    const char* name;
    int files;
    std::vector<Backend> backends; // cycled over the files
};

class FileThreadsJoinedAtOnce : public ::testing::TestWithParam<ConcurrentJoinCase>
{
};

TEST_P(FileThreadsJoinedAtOnce, AllJoinTheOneSharedThreadAndReadTheirSource)
{
    const ConcurrentJoinCase& c = GetParam();
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        GlobalsScope globals;
        ASSERT_TRUE(gGlobals->mFileThreads.isEmpty());
        std::vector<std::vector<unsigned char>> data;
        std::vector<std::unique_ptr<OpenedFile>> files;
        for (int i = 0; i < c.files; i++) {
            data.push_back(makeData(40000 + 977 * (size_t)i, 3 + (unsigned int)i));
            files.emplace_back(new OpenedFile());
            ASSERT_EQ(files.back()->open(c.backends[(size_t)i % c.backends.size()], data.back(), 2048), ZEVO_OK);
        }
        // Every thread is let go at once, so that the first switches to double buffering meet.
        std::atomic<int> waiting { c.files };
        std::vector<ZEVO_RESULT> switched((size_t)c.files, ZEVO_ERR_INTERNAL);
        std::vector<std::vector<unsigned char>> read((size_t)c.files);
        std::vector<std::thread> threads;
        for (int i = 0; i < c.files; i++)
            threads.emplace_back([&, i] {
                waiting--;
                while (waiting.load() > 0)
                    std::this_thread::yield();
                File& file = *files[(size_t)i]->file;
                switched[(size_t)i] = file.enableDoubleBuffer(8192, nullptr);
                ZEVO_RESULT last = ZEVO_OK;
                read[(size_t)i] = readAll(file, { 700, 5000 }, &last);
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(gGlobals->mFileThreads.count(), 1);
        EXPECT_NE(gGlobals->mFileThreadId, 0u);
        for (int i = 0; i < c.files; i++) {
            SCOPED_TRACE("file " + std::to_string(i));
            EXPECT_EQ(switched[(size_t)i], ZEVO_OK);
            EXPECT_EQ(files[(size_t)i]->file->mFileThread, files[0]->file->mFileThread);
            EXPECT_TRUE(read[(size_t)i] == data[(size_t)i]);
        }
        files.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileThreadsJoinedAtOnce,
    ::testing::Values(ConcurrentJoinCase { "TwoDisk", 2, { Backend::Disk } },
                      ConcurrentJoinCase { "EightMixed", 8, { Backend::Disk, Backend::Memory, Backend::User } },
                      ConcurrentJoinCase { "FourUserAsync", 4, { Backend::UserAsync, Backend::Disk } }),
    [](const ::testing::TestParamInfo<ConcurrentJoinCase>& info) { return std::string(info.param.name); });

// Readers and file threads wait here with a step that never runs out: each wait must end because what it
// waits for happened (a fill finished, a fill was queued, a user read completed, the thread stopped).
const unsigned int kNeverMs = ZevoTest::kNeverEndingStepMs;

void finishesOnSignalsAlone(const std::function<void()>& work)
{
    ZevoTest::finishesOnSignalsAlone(work, [] { setFileWaitStep(10); });
}

/// The never-ending step for one test, on engine services that outlive it.
struct NeverEndingStep
{
    GlobalsScope globals;
    struct Step
    {
        Step() { setFileWaitStep(kNeverMs); }
        ~Step() { setFileWaitStep(10); }
    } step;
};

class FileWakes : public ::testing::TestWithParam<Backend>
{
protected:
    NeverEndingStep never;
};

TEST_P(FileWakes, SequentialReadCompletesEveryQueuedFillThenCloses)
{
    // 96 blocks of 4,096 bytes: the file thread fills 95 of them ahead of the reader, one queued fill each.
    std::vector<unsigned char> data = makeData(96 * 4096 + 1234, 17);
    OpenedFile f;
    ASSERT_EQ(f.open(GetParam(), data, 2048), ZEVO_OK);
    ASSERT_EQ(f.file->enableDoubleBuffer(4096, nullptr), ZEVO_OK);
    ASSERT_NE(f.file->mFileThread, nullptr);

    std::vector<unsigned char> got;
    ZEVO_RESULT last = ZEVO_OK;
    finishesOnSignalsAlone([&] { got = readAll(*f.file, { 4096, 1000, 7000, 3 }, &last); });
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(got, data);

    // Read part way again and close at once, whatever fill is queued then: the close waits it out.
    ASSERT_EQ(f.file->seek(0, 0), ZEVO_OK);
    std::vector<unsigned char> head(10000);
    unsigned int n = 0;
    finishesOnSignalsAlone([&] {
        EXPECT_EQ(f.file->read(head.data(), 1, (unsigned int)head.size(), &n), ZEVO_OK);
        EXPECT_EQ(f.file->close(), ZEVO_OK);
    });
    EXPECT_FALSE(f.file->hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED));
    EXPECT_EQ(n, head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), data.begin()));
    f.file.reset();
}

INSTANTIATE_TEST_SUITE_P(Backends, FileWakes,
                         ::testing::Values(Backend::Disk, Backend::Memory, Backend::User, Backend::UserAsync),
                         [](const ::testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

struct HeldFillCase
{
    const char* name;
    bool shutDown; // the engine stops its file threads while the fill is held, else the file is closed
};

class FileHeldFill : public ::testing::TestWithParam<HeldFillCase>
{
protected:
    NeverEndingStep never;
};

// A user read that the file thread left running holds a queued fill. Its completion wakes whoever waits:
// the file thread, a reader that serves itself once the threads stopped, or a close.
TEST_P(FileHeldFill, CompletionOfAHeldUserReadWakesTheWaiter)
{
    const HeldFillCase c = GetParam();
    std::vector<unsigned char> data = makeData(40 * 4096, 23);
    OpenedFile f;
    ASSERT_EQ(f.open(Backend::UserAsync, data, 2048), ZEVO_OK);
    ASSERT_EQ(f.file->enableDoubleBuffer(4096, nullptr), ZEVO_OK);
    AsyncServer& server = *f.async;
    const int before = server.requests;
    server.setHold(true);

    // The first read enters the last filled block, which queues the fill the file thread passes on.
    std::vector<unsigned char> got(100);
    unsigned int n = 0;
    ASSERT_EQ(f.file->read(got.data(), 1, (unsigned int)got.size(), &n), ZEVO_OK);
    server.waitForRequests(before + 1);
    EXPECT_TRUE(f.file->hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED));

    if (c.shutDown) {
        ZEVO_RESULT last = ZEVO_OK;
        std::vector<unsigned char> rest;
        finishesOnSignalsAlone([&] {
            // The reader meets the held fill and waits; the threads stop under it and the read completes.
            std::thread stopper([&] {
                EXPECT_EQ(shutdownFileThreads(), ZEVO_OK);
                server.setHold(false);
            });
            rest = readAll(*f.file, { 3000 }, &last);
            stopper.join();
        });
        EXPECT_EQ(f.file->mFileThread, nullptr);
        EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, data);
    } else {
        finishesOnSignalsAlone([&] {
            std::thread releaser([&] { server.setHold(false); });
            EXPECT_EQ(f.file->close(), ZEVO_OK);
            releaser.join();
        });
        EXPECT_FALSE(f.file->hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED));
        EXPECT_EQ(0, memcmp(got.data(), data.data(), got.size()));
        f.file.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Waiters, FileHeldFill,
                         ::testing::Values(HeldFillCase { "ReaderAfterShutdown", true },
                                           HeldFillCase { "Close", false }),
                         [](const ::testing::TestParamInfo<HeldFillCase>& info) { return info.param.name; });

// Blocking asynchronous reads of a user file wait on the shared condition, which the completion signals.
TEST(FileWakesBlocking, BlockingUserReadsCompleteOnTheirSignal)
{
    NeverEndingStep never;
    std::vector<unsigned char> data = makeData(30000, 29);
    OpenedFile f;
    ASSERT_EQ(f.open(Backend::UserAsync, data, 2048), ZEVO_OK);

    std::vector<unsigned char> got;
    ZEVO_RESULT last = ZEVO_OK;
    finishesOnSignalsAlone([&] { got = readAll(*f.file, { 5000, 700 }, &last); });
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(got, data);
    EXPECT_GT(f.async->requests, 1);
}

struct FillWaitCase
{
    const char* name;
    bool doubleBuffered; // the file thread runs the fill (and leaves it on the held read), else the reader does
};

class FileFillWait : public ::testing::TestWithParam<FillWaitCase>
{
protected:
    NeverEndingStep never;
};

// A stream's sub-sound switch waits for any fill of its file to stop running. A reader's own fill ends when its
// held user read completes; the file thread's fill stops running when it leaves the user read it issued to a
// later pass. Either wakes the waiter.
TEST_P(FileFillWait, WaitForFillReturnsWhenTheFillStopsRunning)
{
    const FillWaitCase c = GetParam();
    std::vector<unsigned char> data = makeData(40 * 4096, 31);
    OpenedFile f;
    ASSERT_EQ(f.open(Backend::UserAsync, data, 4096), ZEVO_OK);
    if (c.doubleBuffered) {
        ASSERT_EQ(f.file->enableDoubleBuffer(4096, nullptr), ZEVO_OK);
    }
    AsyncServer& server = *f.async;
    const int before = server.requests;
    server.setHold(true);
    if (c.doubleBuffered)
        server.setHoldIssue(true);

    // The first read fills the front block itself, or queues the back block's fill for the file thread.
    std::vector<unsigned char> got(100);
    unsigned int n = 0;
    std::thread reader([&] { EXPECT_EQ(f.file->read(got.data(), 1, (unsigned int)got.size(), &n), ZEVO_OK); });
    server.waitForRequests(before + 1);
    EXPECT_TRUE(f.file->hasFlag(ZEVO_FILE_FLAG_BUSY)) << "the fill runs while its user read is held";
    finishesOnSignalsAlone([&] {
        std::thread releaser([&] {
            if (c.doubleBuffered)
                server.setHoldIssue(false); // the read stays held, and the fill's pass ends
            else
                server.setHold(false);
        });
        f.file->waitForFill();
        releaser.join();
    });
    EXPECT_FALSE(f.file->hasFlag(ZEVO_FILE_FLAG_BUSY));
    server.setHold(false);
    reader.join();
    EXPECT_EQ(n, got.size());
    EXPECT_EQ(0, memcmp(got.data(), data.data(), got.size()));

    // The file reads on as before.
    std::vector<unsigned char> rest;
    ZEVO_RESULT last = ZEVO_OK;
    finishesOnSignalsAlone([&] { rest = readAll(*f.file, { 3000 }, &last); });
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, data);
}

INSTANTIATE_TEST_SUITE_P(Fills, FileFillWait,
                         ::testing::Values(FillWaitCase { "ReadersOwnFill", false },
                                           FillWaitCase { "FileThreadsFill", true }),
                         [](const ::testing::TestParamInfo<FillWaitCase>& info) { return info.param.name; });

TEST(FileWindow, OffsetAndLengthBeyondTheSourceAreTruncated)
{
    GlobalsScope globals;
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    std::vector<unsigned char> data = makeData(500);
    for (Backend backend : { Backend::Disk, Backend::User }) {
        OpenedFile f;
        ASSERT_EQ(f.open(backend, data, 0, 1000, 100), ZEVO_OK) << backendName(backend);
        EXPECT_EQ(f.file->mLength, 400);
        EXPECT_TRUE(log.contains("File offset: 100 + length: 1000 > actual file size 500, truncating length."));

        // Reading crosses the window's end: the bytes up to the end and end-of-file.
        std::vector<unsigned char> buf(1000);
        unsigned int n = 0;
        EXPECT_EQ(f.file->read(buf.data(), 1, 1000, &n), ZEVO_ERR_FILE_EOF);
        ASSERT_EQ(n, 400u);
        EXPECT_EQ(0, memcmp(buf.data(), data.data() + 100, 400));
        unsigned int pos = 1;
        f.file->tell(&pos);
        EXPECT_EQ(pos, 400u);
        log.clear();
    }
}

TEST(FileWindow, ElementCountsAreWholeElementsAndTheWindowStartsAtTheOffset)
{
    GlobalsScope globals;
    std::vector<unsigned char> data = makeData(64);
    OpenedFile f;
    ASSERT_EQ(f.open(Backend::Memory, data, 16, 10, 4), ZEVO_OK);
    unsigned int start = 0;
    ASSERT_EQ(f.file->getStartOffset(&start), ZEVO_OK);
    EXPECT_EQ(start, 4u);
    uint32_t values[4] = {};
    unsigned int n = 0;
    // 10 bytes hold two whole 4-byte elements.
    EXPECT_EQ(f.file->read(values, 4, 4, &n), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(0, memcmp(values, data.data() + 4, 8));
    EXPECT_EQ(f.file->tell(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(f.file->getStartOffset(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(f.file->seek(0, 3), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(f.file->read(nullptr, 1, 1, &n), ZEVO_ERR_INVALID_PARAM);

    // Moving the window's start keeps its end; a start past the source is refused.
    ASSERT_EQ(f.file->setStartOffset(8), ZEVO_OK);
    EXPECT_EQ(f.file->mLength, 6);
    EXPECT_EQ(f.file->setStartOffset(0), ZEVO_OK);
    EXPECT_EQ(f.file->mLength, 14);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        f.file->mLength = 60;
        EXPECT_EQ(f.file->setStartOffset(10), ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(log.contains("assertion: 'mStartOffset + mLength <= mFileSize' failed"));
    }
}

TEST(FileBuffering, LargeReadGoesDirectThenThroughTheBuffer)
{
    GlobalsScope globals;
    ZevoTest::LogCapture log(ZEVO_DEBUG_FILE);
    std::vector<unsigned char> data = makeData(20000);
    OpenedFile f;
    ASSERT_EQ(f.open(Backend::Disk, data, 2048), ZEVO_OK);
    log.clear();
    std::vector<unsigned char> buf(10000);
    unsigned int n = 0;
    ASSERT_EQ(f.file->read(buf.data(), 1, 10000, &n), ZEVO_OK);
    EXPECT_EQ(n, 10000u);
    EXPECT_EQ(0, memcmp(buf.data(), data.data(), 10000));
    EXPECT_EQ(log.count("DIRECT READ want 8192 bytes"), 1);
    EXPECT_EQ(log.count("DIRECT READ got  8192 bytes"), 1);
    EXPECT_EQ(log.count("copied 1808 bytes from mBufferPos = 0"), 1);
    EXPECT_EQ(log.count("FORCIBLY FILL FRONTBUFFER"), 1);
}

TEST(FileErrors, MissingFilesAndFailingCallbacks)
{
    GlobalsScope globals;
    {
        DiskFile f;
        f.init(nullptr, 0, 2048);
        EXPECT_EQ(f.open("/nonexistent-dir/none.wav", 0, 0, nullptr), ZEVO_ERR_FILE_NOTFOUND);
        EXPECT_EQ(f.mBufferMemory, nullptr);
        EXPECT_EQ(f.open("/etc/passwd/below-a-file", 0, 0, nullptr), ZEVO_ERR_FILE_NOTFOUND);
    }
    {
        UserSource src;
        UserFile f;
        f.init(nullptr, 0, 0);
        f.setUserCallbacks(userOpen, userClose, userRead, userSeek, nullptr, nullptr);
        f.mUserData = &src;
        EXPECT_EQ(f.open("missing", 0, 0, nullptr), ZEVO_ERR_FILE_NOTFOUND);
        EXPECT_EQ(src.opens, 0);
    }
    // A failing read callback's result reaches the reader, buffered or not.
    for (unsigned int block : { 0u, 2048u }) {
        OpenedFile f;
        ASSERT_EQ(f.open(Backend::User, makeData(5000), block), ZEVO_OK);
        f.user->readResult = ZEVO_ERR_FILE_BAD;
        unsigned char buf[100];
        unsigned int n = 0;
        EXPECT_EQ(f.file->read(buf, 1, sizeof(buf), &n), ZEVO_ERR_FILE_BAD) << block;
        EXPECT_EQ(n, 0u);
    }
    // The user's close callback runs on close.
    {
        OpenedFile f;
        ASSERT_EQ(f.open(Backend::User, makeData(10), 0), ZEVO_OK);
        UserSource* src = f.user.get();
        EXPECT_EQ(f.file->close(), ZEVO_OK);
        f.file.reset();
        EXPECT_EQ(src->closes, 1);
    }
}

TEST(FileErrors, ReadCallbackClaimingMoreThanAskedEndsTheRead)
{
    GlobalsScope globals;
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    for (unsigned int block : { 0u, 2048u }) {
        OpenedFile f;
        ASSERT_EQ(f.open(Backend::User, makeData(5000), block), ZEVO_OK);
        f.user->overReport = 5;
        unsigned char buf[100];
        unsigned int n = 0;
        EXPECT_EQ(f.file->read(buf, 1, sizeof(buf), &n), ZEVO_ERR_FILE_BAD) << block;
        EXPECT_TRUE(log.contains("RETURNED FROM FILE READ FUNCTION, TERMINATING."));
        log.clear();
    }
}

// A user source whose data ends before the size its open claimed: the reader gets exactly the bytes that exist,
// then the end of file, whatever the buffering, never bytes that an earlier fill left in the buffer.
TEST(FileErrors, SourceEndingBeforeItsClaimedSizeGivesOnlyItsBytes)
{
    GlobalsScope globals;
    struct Case
    {
        unsigned int block;
        bool doubleBuffer;
    };
    for (const Case c : { Case { 0, false }, Case { 2048, false }, Case { 512, false }, Case { 2048, true } }) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << (c.doubleBuffer ? " double" : ""));
        std::vector<unsigned char> data = makeData(5000, 3);
        OpenedFile f;
        f.user.reset(new UserSource());
        f.user->data = data;
        f.user->claimedExtra = 3000;
        UserFile* uf = new UserFile();
        f.file.reset(uf);
        uf->init(nullptr, 0, c.block);
        uf->setUserCallbacks(userOpen, userClose, userRead, userSeek, nullptr, nullptr);
        uf->mUserData = f.user.get();
        ASSERT_EQ(uf->open("source", 0, 0, nullptr), ZEVO_OK);
        int size = 0;
        ASSERT_EQ(f.file->getSize(&size), ZEVO_OK);
        ASSERT_EQ(size, 8000);
        if (c.doubleBuffer) {
            ASSERT_EQ(f.file->enableDoubleBuffer(4096, nullptr), ZEVO_OK);
        }

        ZEVO_RESULT last = ZEVO_OK;
        std::vector<unsigned char> got = readAll(*f.file, { 700, 1, 2048, 333 }, &last);
        EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
        EXPECT_EQ(got.size(), data.size());
        EXPECT_EQ(got, data);
        // At the end a read gives nothing and the end of file again.
        unsigned char buf[16];
        unsigned int n = 99;
        EXPECT_EQ(f.file->read(buf, 1, sizeof(buf), &n), ZEVO_ERR_FILE_EOF);
        EXPECT_EQ(n, 0u);
        // Read again from a seek: the same bytes.
        ASSERT_EQ(f.file->seek(4000, 0), ZEVO_OK);
        got = readAll(*f.file, { 300 }, &last);
        EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
        EXPECT_EQ(got, std::vector<unsigned char>(data.begin() + 4000, data.end()));
    }
}

TEST(FileErrors, UnseekableSourceRefusesFarSeeksBeforeAnyRead)
{
    GlobalsScope globals;
    OpenedFile f;
    std::vector<unsigned char> data = makeData(10000);
    f.user.reset(new UserSource());
    f.user->data = data;
    f.user->seekable = false;
    UserFile* uf = new UserFile();
    f.file.reset(uf);
    uf->init(nullptr, 0, 2048);
    uf->setUserCallbacks(userOpen, userClose, userRead, userSeek, nullptr, nullptr);
    uf->mUserData = f.user.get();
    ASSERT_EQ(uf->open("source", 0, 0, nullptr), ZEVO_OK);
    EXPECT_FALSE(uf->hasFlag(ZEVO_FILE_FLAG_SEEKABLE));
    EXPECT_EQ(uf->seek(5000, 0), ZEVO_ERR_FILE_NOSEEK);
    EXPECT_EQ(uf->seek(100, 0), ZEVO_OK);

    // Reading on still delivers the source in order.
    unsigned char buf[3000];
    unsigned int n = 0;
    ASSERT_EQ(uf->seek(0, 0), ZEVO_OK);
    ASSERT_EQ(uf->read(buf, 1, sizeof(buf), &n), ZEVO_OK);
    EXPECT_EQ(n, sizeof(buf));
    EXPECT_EQ(0, memcmp(buf, data.data(), sizeof(buf)));
}

TEST(FileErrors, UnseekableSourceReadsInOrderWhereverDoubleBufferingStarts)
{
    // A source that cannot seek reads on from where it stands: double buffering that starts after any number
    // of bytes (none, inside the first block, at a block's end, many blocks in) into blocks of any size carries
    // the bytes already fetched over, and the reader gets the source in order to its last byte, also when its
    // size is unknown until the end.
    const std::vector<unsigned char> data = makeData(50000, 5);
    for (bool unknownSize : { false, true })
        for (unsigned int before : { 0u, 100u, 2047u, 2048u, 2049u, 6144u, 20001u, 49999u })
            for (unsigned int blockBytes : { 0u, 4096u, 6144u, 16384u }) {
                SCOPED_TRACE(std::string(unknownSize ? "unknown size" : "known size") + ", "
                    + std::to_string(before) + " bytes read, then "
                    + (blockBytes ? std::to_string(blockBytes) + "-byte blocks" : "single buffered"));
                GlobalsScope globals;
                OpenedFile f;
                f.user.reset(new UserSource());
                f.user->data = data;
                f.user->seekable = false;
                f.user->unknownSize = unknownSize;
                UserFile* uf = new UserFile();
                f.file.reset(uf);
                uf->init(nullptr, 0, 2048);
                uf->setUserCallbacks(userOpen, userClose, userRead, userSeek, nullptr, nullptr);
                uf->mUserData = f.user.get();
                ASSERT_EQ(uf->open("source", 0, 0, nullptr), ZEVO_OK);
                ASSERT_FALSE(uf->hasFlag(ZEVO_FILE_FLAG_SEEKABLE));
                std::vector<unsigned char> got(before);
                unsigned int n = 0;
                if (before) {
                    ASSERT_EQ(uf->read(got.data(), 1, before, &n), ZEVO_OK);
                    ASSERT_EQ(n, before);
                }
                if (blockBytes) {
                    ASSERT_EQ(uf->enableDoubleBuffer(blockBytes, nullptr), ZEVO_OK);
                }
                ZEVO_RESULT last = ZEVO_OK;
                const std::vector<unsigned char> rest = readAll(*uf, { 1000, 3000, 517 }, &last);
                EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
                got.insert(got.end(), rest.begin(), rest.end());
                EXPECT_EQ(got.size(), data.size());
                const size_t common = std::min(got.size(), data.size());
                const auto wrong = std::mismatch(got.begin(), got.begin() + (long)common, data.begin()).first;
                const size_t first = (size_t)(wrong - got.begin());
                EXPECT_EQ(first, common) << "the first wrong byte";
            }
}

TEST(FileTypedReads, SwapFlagExchangesBytesOfWordsAndDwords)
{
    GlobalsScope globals;
    const std::vector<unsigned char> data = { 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0xFE, 0x80 };
    struct Case
    {
        bool swap;
        unsigned short word;
        unsigned int dword;
        unsigned int byteWide;
    };
    const Case cases[] = { { false, 0x3412, 0x04030201, 0xFE }, { true, 0x1234, 0x01020304, 0xFE } };
    for (const Case& c : cases) {
        OpenedFile f;
        ASSERT_EQ(f.open(Backend::Memory, data, 0), ZEVO_OK);
        f.file->setFlag(ZEVO_FILE_FLAG_SWAPENDIAN, c.swap);
        unsigned short w = 0;
        unsigned int d = 0, b = 0;
        signed char sb = 0;
        EXPECT_EQ(f.file->getWord(&w), ZEVO_OK);
        EXPECT_EQ(w, c.word);
        EXPECT_EQ(f.file->getDword(&d), ZEVO_OK);
        EXPECT_EQ(d, c.dword);
        EXPECT_EQ(f.file->getByte(&b), ZEVO_OK);
        EXPECT_EQ(b, c.byteWide);
        EXPECT_EQ(f.file->getByte(&sb), ZEVO_OK);
        EXPECT_EQ(sb, (signed char)0x80);
        EXPECT_EQ(f.file->getByte(&b), ZEVO_ERR_FILE_EOF);
    }
}

TEST(FileKey, ScrambledBytesComeOutPlainAtAnyPosition)
{
    GlobalsScope globals;
    const char key[] = "secret-key";
    const int keyLength = (int)strlen(key);
    std::vector<unsigned char> plain = makeData(6000, 3);
    // Scrambled as the sample-bank writer does: key byte by absolute position, then the bits reversed.
    std::vector<unsigned char> scrambled(plain.size());
    for (size_t i = 0; i < plain.size(); i++)
        scrambled[i] = fileReverseBits((unsigned char)(plain[i] ^ (unsigned char)key[i % keyLength]));

    for (unsigned int block : { 0u, 2048u }) {
        OpenedFile f;
        ASSERT_EQ(f.open(Backend::Memory, scrambled, block, 0, 0, key), ZEVO_OK);
        ZEVO_RESULT last = ZEVO_OK;
        EXPECT_EQ(readAll(*f.file, { 999 }, &last), plain) << block;
        ASSERT_EQ(f.file->seek(4321, 0), ZEVO_OK);
        unsigned char buf[16];
        unsigned int n = 0;
        ASSERT_EQ(f.file->read(buf, 1, sizeof(buf), &n), ZEVO_OK);
        EXPECT_EQ(0, memcmp(buf, plain.data() + 4321, sizeof(buf))) << block;
    }
    // A window that starts inside the source counts the key from its own first byte, so that a scrambled file
    // embedded at any offset of another opens.
    std::vector<unsigned char> embedded = scrambled;
    for (size_t i = 0; i < 100; i++)
        embedded[37 + i] = fileReverseBits((unsigned char)(plain[37 + i] ^ (unsigned char)key[i % keyLength]));
    OpenedFile f;
    ASSERT_EQ(f.open(Backend::Memory, embedded, 0, 100, 37, key), ZEVO_OK);
    unsigned char buf[100];
    unsigned int n = 0;
    ASSERT_EQ(f.file->read(buf, 1, sizeof(buf), &n), ZEVO_OK);
    EXPECT_EQ(0, memcmp(buf, plain.data() + 37, sizeof(buf)));
}

TEST(FileMemory, MemoryPointerHandsOutTheSourceInPlace)
{
    GlobalsScope globals;
    std::vector<unsigned char> data = makeData(100);
    OpenedFile f;
    ASSERT_EQ(f.open(Backend::Memory, data, 0), ZEVO_OK);
    void* p = nullptr;
    ASSERT_EQ(f.file->getMemoryPointer(&p, 60), ZEVO_OK);
    EXPECT_EQ(p, data.data());
    ASSERT_EQ(f.file->getMemoryPointer(&p, 40), ZEVO_OK);
    EXPECT_EQ(p, data.data() + 60);
    EXPECT_EQ(f.file->getMemoryPointer(&p, 1), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(p, nullptr);
    // The name of a memory file is not kept.
    char* name = nullptr;
    ASSERT_EQ(f.file->getName(&name), ZEVO_OK);
    EXPECT_STREQ(name, "");
}

/// A memory source that gives at most `mMost` bytes a call, as a network file gives what has arrived.
class ShortReadFile : public MemoryFile
{
public:
    unsigned int mMost = 0;
    ZEVO_RESULT reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead) override
    {
        return MemoryFile::reallyRead(buffer, mMost && size > mMost ? mMost : size, bytesRead);
    }
};

/// A memory source whose transfer breaks off at `mFailAt` (as a network body whose server stalls or closes):
/// a read that reaches it gives the bytes before it with the error, as a network read gives what arrived; at most
/// `mMost` bytes a call (0: any).
class FailingSourceFile : public MemoryFile
{
public:
    unsigned int mFailAt = 0;
    unsigned int mMost = 0;
    ZEVO_RESULT reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead) override
    {
        if (mMost && size > mMost)
            size = mMost;
        const unsigned int before = mFailAt > mPosition ? mFailAt - mPosition : 0;
        if (size <= before)
            return MemoryFile::reallyRead(buffer, size, bytesRead);
        MemoryFile::reallyRead(buffer, before, bytesRead);
        return ZEVO_ERR_HTTP_TIMEOUT;
    }
};

// Every byte a source gave before it failed reaches the reader, in order, whatever the buffering and wherever the
// failure falls against its blocks; the read that reaches the failure returns it with those bytes, and every read
// after it returns it again. Nothing before the failure is lost with the block it fell in.
TEST(FileErrors, ASourceThatFailsGivesEveryByteBeforeTheFailureThenTheFailure)
{
    GlobalsScope globals;
    const std::vector<unsigned char> data = makeData(12000, 9);
    struct Buffering
    {
        unsigned int block;
        unsigned int doubleBuffer;
    };
    for (const Buffering b : { Buffering { 0, 0 }, Buffering { 512, 0 }, Buffering { 2048, 0 }, Buffering { 2048, 4096 },
             Buffering { 2048, 6144 } })
        for (unsigned int failAt : { 0u, 1u, 511u, 2047u, 2048u, 2049u, 4096u, 5000u, 8191u, 11999u })
            for (bool seekable : { true, false })
                for (unsigned int most : { 0u, 300u }) {
                    SCOPED_TRACE(testing::Message() << "block " << b.block << ", double " << b.doubleBuffer
                                                    << ", fails at " << failAt << (seekable ? ", seekable" : "")
                                                    << ", at most " << most << " a call");
                    std::unique_ptr<FailingSourceFile> file(new FailingSourceFile());
                    file->mFailAt = failAt;
                    file->mMost = most;
                    file->init(nullptr, 0, b.block);
                    ASSERT_EQ(file->open((const char*)data.data(), (int)data.size(), 0, nullptr), ZEVO_OK);
                    file->setFlag(ZEVO_FILE_FLAG_SEEKABLE, seekable);
                    // Double buffering fills its first block at once: a failure in it is told by the read there.
                    if (b.doubleBuffer && file->enableDoubleBuffer(b.doubleBuffer, nullptr) != ZEVO_OK) {
                        ADD_FAILURE() << "double buffering failed";
                        file->close();
                        continue;
                    }
                    ZEVO_RESULT last = ZEVO_OK;
                    const std::vector<unsigned char> got = readAll(*file, { 700, 1, 2048, 333, 5000 }, &last);
                    EXPECT_EQ(last, ZEVO_ERR_HTTP_TIMEOUT);
                    EXPECT_EQ(got.size(), (size_t)failAt);
                    const size_t common = std::min(got.size(), (size_t)failAt);
                    EXPECT_TRUE(std::equal(got.begin(), got.begin() + (long)common, data.begin()))
                        << "the bytes are the source's";
                    unsigned char buf[16];
                    unsigned int n = 99;
                    EXPECT_EQ(file->read(buf, 1, sizeof(buf), &n), ZEVO_ERR_HTTP_TIMEOUT);
                    EXPECT_EQ(n, 0u);
                    file->close();
                }
}

TEST(FileUsage, ReadBytesAreCountedPerCategory)
{
    GlobalsScope globals;
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    SystemI* s = (SystemI*)system;
    std::vector<unsigned char> data = makeData(4000);
    struct Case
    {
        int category;
        unsigned int block;
        /// The source's most bytes a call (0: all asked).
        unsigned int most;
    };
    const Case cases[] = { { ZEVO_FILE_CATEGORY_SAMPLE, 0, 0 }, { ZEVO_FILE_CATEGORY_STREAM, 1024, 0 },
                           { ZEVO_FILE_CATEGORY_OTHER, 0, 0 }, { ZEVO_FILE_CATEGORY_MAX, 0, 0 },
                           // A source that gives less than asked is counted once for what it gives.
                           { ZEVO_FILE_CATEGORY_STREAM, 1024, 300 }, { ZEVO_FILE_CATEGORY_STREAM, 0, 300 },
                           { ZEVO_FILE_CATEGORY_SAMPLE, 0, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("at most " + std::to_string(c.most) + " a read");
        long long before[3] = {};
        ASSERT_EQ(s->getFileUsage(&before[0], &before[1], &before[2]), ZEVO_OK);
        ShortReadFile f;
        f.mMost = c.most;
        f.init(s, 0, c.block);
        f.setCategory(c.category);
        ASSERT_EQ(f.open((const char*)data.data(), (int)data.size(), 0, nullptr), ZEVO_OK);
        std::vector<unsigned char> buf(4000);
        unsigned int n = 0;
        ASSERT_EQ(f.read(buf.data(), 1, 4000, &n), ZEVO_OK);
        f.close();
        long long after[3] = {};
        ASSERT_EQ(s->getFileUsage(&after[0], &after[1], &after[2]), ZEVO_OK);
        for (int k = 0; k < 3; k++) {
            const long long counted = after[k] - before[k];
            if (k != c.category) {
                EXPECT_EQ(counted, 0) << "category " << c.category << " counter " << k;
            } else if (!c.most) {
                // Fills count whole blocks as requested, even past the data's end.
                EXPECT_EQ(counted, c.block ? 4096 : 4000) << "category " << c.category;
            } else {
                // Reads straight into the caller's buffer count what came, the last fill its whole block.
                EXPECT_GE(counted, 4000) << "category " << c.category;
                EXPECT_LE(counted, c.block ? 4096 : 4000) << "category " << c.category;
            }
        }
    }
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        addFileUsage(s, 7, 10);
        EXPECT_TRUE(log.contains("assertion: 'category < ZEVO_FILE_CATEGORY_MAX' failed"));
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST(FileNull, NullSourceHasASizeButNoData)
{
    GlobalsScope globals;
    NullFile f;
    f.init(nullptr, 0, 0);
    ASSERT_EQ(f.open("user sound", 100, 0, nullptr), ZEVO_OK);
    EXPECT_EQ(f.mLength, 100);
    unsigned char buf[64];
    memset(buf, 0xAB, sizeof(buf));
    unsigned int n = 0;
    EXPECT_EQ(f.read(buf, 1, 64, &n), ZEVO_OK);
    EXPECT_EQ(n, 64u);
    EXPECT_EQ(buf[0], 0xAB); // nothing copied
    EXPECT_EQ(f.read(buf, 1, 64, &n), ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(n, 36u);
    f.close();
}

} // namespace
