#include "zevo_file.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_file_net.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_net.h"
#include "zevo_statewait.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string.h>

namespace Zevo {

namespace {


void fileLog(unsigned int level, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

void fileLog(unsigned int level, int line, const char* function, const char* format, ...)
{
    if (!(debugFlags() & level))
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    debugLog(level, "zevo_file", line, function, "%s", text);
}

// Readers waiting for a queued fill and idle file threads wait on one condition: a fill that ends, a fill
// queued, a user read that completes and a thread that stops all wake every waiter, who looks again.
struct FileWaits : StateWait
{
    FileWaits() : StateWait(10) { }
    /// Counts queued work, so that a file thread knows whether any arrived since its pass began.
    unsigned long long work = 0;
};

FileWaits& fileWaits() { return lastingInstance<FileWaits>(); }

// One step of a reader's wait for a fill: false once the deadline has passed or the engine instance is being
// released (which waits for nothing); otherwise waits until a fill ends, a step's time or the deadline.
bool waitForFillStep(SystemI* system, std::unique_lock<std::mutex>& lock,
    std::chrono::steady_clock::time_point deadline)
{
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || (system && __atomic_load_n(&system->mReleasing, __ATOMIC_ACQUIRE)))
        return false;
    FileWaits& waits = fileWaits();
    const auto step = now + std::chrono::milliseconds(waits.stepMs);
    waits.changed.wait_until(lock, step < deadline ? step : deadline);
    return true;
}

// Tells file threads (and readers, who look again) that work was queued.
void signalFileWork()
{
    FileWaits& waits = fileWaits();
    {
        std::lock_guard<std::mutex> lock(waits.mutex);
        waits.work++;
    }
    waits.changed.notify_all();
}

void swapElements(unsigned char* data, unsigned int elementSize, unsigned int count)
{
    for (unsigned int i = 0; i < count; i++, data += elementSize) {
        if (elementSize == 2) {
            unsigned char t = data[0];
            data[0] = data[1];
            data[1] = t;
        } else {
            unsigned char t0 = data[0], t1 = data[1];
            data[0] = data[3];
            data[1] = data[2];
            data[2] = t1;
            data[3] = t0;
        }
    }
}

// The shared file thread and the list of every file thread: files of any thread (an API thread, a non-blocking
// open thread) are attached at once, so the first two to need the shared thread must not both make one.
// Recursive: a thread start reports to the game's callback, which may open a stream itself.
std::recursive_mutex& fileThreadsLock() { return lastingInstance<std::recursive_mutex>(); }
FileThread* sSharedFileThread = nullptr;

} // namespace

void wakeFileWaiters()
{
    signalFileWork();
}

void addFileUsage(SystemI* system, int category, unsigned int bytes)
{
    if (!system || category == ZEVO_FILE_CATEGORY_MAX)
        return;
    if (category < 0 || category > ZEVO_FILE_CATEGORY_MAX) {
        ZEVO_ASSERT_FAILED("category < ZEVO_FILE_CATEGORY_MAX");
        return;
    }
    __atomic_add_fetch(&system->mFileUsage[category], (unsigned long long)bytes, __ATOMIC_RELAXED);
}

ZEVO_RESULT lockFileAccess(bool on)
{
    Globals* g = gGlobals;
    if (!g->mFileAccessCrit)
        return ZEVO_ERR_NOT_STARTED;
    if (on) {
        ZEVO_OS_CriticalSection_Enter(g->mFileAccessCrit);
        g->mFileAccessLocked = 1;
    } else {
        g->mFileAccessLocked = 0;
        ZEVO_OS_CriticalSection_Leave(g->mFileAccessCrit);
    }
    return ZEVO_OK;
}

// ---------------------------------------------------------------------------------------------------------
// File

File::File()
    : mLength(0), mFileSize(0), mUserData(nullptr), mHandle(nullptr), mCategory(ZEVO_FILE_CATEGORY_MAX), mName(),
      mKey(), mKeyLength(0), mKeyIndex(0), mBufferPos(0), mBufferSkip(0), mBlockSize(0), mBlockOffset(0),
      mCurrentPosition(0), mNextPosition(0), mFetchPosition(0), mStartOffset(0), mPercentBuffered(0),
      mFlipResult(ZEVO_OK), mFileThread(nullptr), mPendingFlips(0),
      mFlags(ZEVO_FILE_FLAG_SEEKABLE | ZEVO_FILE_FLAG_KEEPNAME), mSystem(nullptr), mAsyncReadInfo(), mAsyncRead(0),
      mAsyncResult(ZEVO_OK), mBuffer(nullptr), mBufferMemory(nullptr), mBufferSize(0), mCancel(false),
      mAsyncPending(false)
{
    mNode.setData(this);
}

File::~File()
{
    if (mBufferMemory) {
        ZEVO_Memory_Free(mBufferMemory);
        mBufferMemory = nullptr;
    }
}

ZEVO_RESULT File::init(SystemI* system, int length, unsigned int blockSize)
{
    mBufferPos = mBufferSkip = mBlockOffset = 0;
    mCurrentPosition = mNextPosition = mFetchPosition = mStartOffset = 0;
    mPercentBuffered = 0;
    mFlipResult = ZEVO_OK;
    mPendingFlips = 0;
    mFilledFrom = 0;
    mNoWait = mRefused = false;
    memset(&mAsyncReadInfo, 0, sizeof(mAsyncReadInfo));
    mAsyncRead = 0;
    mAsyncResult = ZEVO_OK;
    mBuffer = nullptr;
    mBufferMemory = nullptr;
    mSystem = system;
    mLength = length;
    mFileSize = length;
    mBlockSize = blockSize;
    mBufferSize = blockSize;
    mCategory = ZEVO_FILE_CATEGORY_MAX;
    return ZEVO_OK;
}

ZEVO_RESULT File::open(const char* name, int length, unsigned int startOffset, const char* key)
{
    // A memory source's "name" is its data, which need not end in a zero byte: it is logged by address.
    if (hasFlag(ZEVO_FILE_FLAG_MEMORY))
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::open", "memory %p : length %d\n", (const void*)name, length);
    else
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::open", "name %s : length %d\n",
                hasFlag(ZEVO_FILE_FLAG_KEEPNAME) && name ? name : "", length);

    setFlag(ZEVO_FILE_FLAG_SWAPENDIAN | ZEVO_FILE_FLAG_WAITING, false);
    __atomic_store_n(&mClosing, false, __ATOMIC_RELEASE);
    mBufferPos = mBufferSkip = mBlockOffset = 0;
    mCurrentPosition = mNextPosition = mFetchPosition = 0;
    mStartOffset = startOffset;
    mCurrentPosition = mNextPosition = mFetchPosition = startOffset;
    mLength = length;
    mFileSize = length + (int)startOffset;
    __atomic_store_n(&mDataEnd, 0xFFFFFFFFu, __ATOMIC_RELAXED);
    __atomic_store_n(&mFailure, ZEVO_OK, __ATOMIC_RELAXED);

    mKeyLength = 0;
    mKeyIndex = 0;
    if (key && key[0]) {
        int n = 0;
        while (n < ZEVO_FILE_KEY_SIZE && key[n]) {
            mKey[n] = key[n];
            n++;
        }
        mKeyLength = n;
    }

    if (mBlockSize) {
        mBufferMemory = ZEVO_Memory_Calloc(mBlockSize + 1);
        if (!mBufferMemory)
            return ZEVO_ERR_MEMORY;
        mBuffer = (unsigned char*)mBufferMemory;
        mBufferSize = mBlockSize;
    }

    ZEVO_RESULT result = reallyOpen(name, &mFileSize);
    if (result != ZEVO_OK) {
        if (mBufferMemory) {
            ZEVO_Memory_Free(mBufferMemory);
            mBufferMemory = nullptr;
        }
        mBuffer = nullptr;
        return result;
    }

    if (hasFlag(ZEVO_FILE_FLAG_KEEPNAME) && name)
        stringCopy(mName, name, ZEVO_FILE_NAME_SIZE);

    if (mLength == 0)
        mLength = mFileSize;
    if ((long long)mStartOffset + mLength > mFileSize) {
        fileLog(ZEVO_DEBUG_WARNING, __LINE__, "File::open",
                "File offset: %d + length: %d > actual file size %d, truncating length.\n", (int)mStartOffset, mLength,
                mFileSize);
        mLength = mFileSize - (int)mStartOffset;
        if (mLength < 0)
            mLength = 0;
    }
    // The key runs from the first byte of the window, so a scrambled file embedded at any offset opens.
    mKeyIndex = 0;
    if (mStartOffset) {
        // Reading starts at the window's start: place the buffer and the back-end there.
        mBufferPos = mBufferSize ? mStartOffset % mBufferSize : 0;
        mNextPosition = mFetchPosition = mStartOffset - mBufferPos;
        result = reallySeek(mNextPosition);
        if (result == ZEVO_ERR_FILE_NOSEEK)
            setFlag(ZEVO_FILE_FLAG_SEEKABLE, false);
        else if (result != ZEVO_OK) {
            reallyClose();
            if (mBufferMemory) {
                ZEVO_Memory_Free(mBufferMemory);
                mBufferMemory = nullptr;
            }
            mBuffer = nullptr;
            return result;
        }
    }

    mFilledFrom = mNextPosition;
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::open", "done.  handle %p.  File size = %d\n", (void*)this, mFileSize);
    return ZEVO_OK;
}

void setFileWaitStep(unsigned int ms)
{
    FileWaits& waits = fileWaits();
    {
        std::lock_guard<std::mutex> lock(waits.mutex);
        waits.stepMs = ms;
        // Everyone waiting looks again, and waits on with the new step.
        waits.work++;
    }
    waits.changed.notify_all();
}

void File::waitForQueuedFlip()
{
    // A fill clears the queued flag under the wait lock, a stopping thread lets go of its files before it
    // signals under it, and a completed user read counts as work: none of them is missed between a look and
    // the wait.
    if (!hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED))
        return;
    FileWaits& waits = fileWaits();
    std::unique_lock<std::mutex> lock(waits.mutex);
    while (hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED)) {
        bool served = __atomic_load_n(&mFileThread, __ATOMIC_ACQUIRE) != nullptr;
        if (!served) {
            // Without a file thread (stopped with the engine) the reader serves its own queued fill.
            unsigned long long seen = waits.work;
            lock.unlock();
            ZEVO_RESULT result = flip(false);
            lock.lock();
            if (result != ZEVO_ERR_NOT_READY || waits.work != seen)
                continue;
        }
        if (served == (__atomic_load_n(&mFileThread, __ATOMIC_ACQUIRE) != nullptr))
            waits.waitStep(lock);
    }
}

void File::waitForFill()
{
    // Every fill clears its running flag under the wait lock.
    fileWaits().waitUntil([this] { return !hasFlag(ZEVO_FILE_FLAG_BUSY); });
}

ZEVO_RESULT File::close()
{
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::close", "handle %p\n", (void*)this);
    __atomic_store_n(&mCancel, true, __ATOMIC_RELAXED);
    // A fill still queued starts no read of the source now, and the one in flight is cancelled: the wait
    // below ends as the game's cancel returns.
    __atomic_store_n(&mClosing, true, __ATOMIC_RELEASE);
    reallyCancel(&mAsyncReadInfo);
    waitForQueuedFlip();

    FileThread* thread = mFileThread;
    if (thread) {
        ZEVO_OS_CriticalSection_Enter(thread->mCrit);
        if (thread->mCursor == &mNode)
            thread->mCursor = mNode.getNext();
        mNode.removeNode();
        ZEVO_OS_CriticalSection_Leave(thread->mCrit);
        mFileThread = nullptr;
        if (thread->mOwned) {
            {
                std::lock_guard<std::recursive_mutex> threads(fileThreadsLock());
                thread->mNode.removeNode();
            }
            thread->release();
        }
    }

    ZEVO_RESULT result = reallyClose();

    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::close", "free mBuffer (mBuffer = %p, mBufferMemory = %p)\n",
            (void*)mBuffer, mBufferMemory);
    if (mBufferMemory) {
        ZEVO_Memory_Free(mBufferMemory);
        mBufferMemory = nullptr;
    }
    mBuffer = nullptr;
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::close", "handle %p done\n", (void*)this);
    return result;
}

bool File::sourceReady(unsigned int bytes, unsigned int waitMs)
{
    // Only a file whose blocks a file thread fills is read ahead of: any other reads its source in the read.
    if (mBufferSize == mBlockSize || !mBlockSize || !__atomic_load_n(&mFileThread, __ATOMIC_ACQUIRE))
        return true;
    // A reader asks for more than the two blocks ever hold: what one block gives is enough to go on with.
    const unsigned int wanted = bytes < mBlockSize ? bytes : mBlockSize;
    auto ready = [&] {
        const ZEVO_RESULT lastFill = __atomic_load_n(&mFlipResult, __ATOMIC_RELAXED);
        if (lastFill != ZEVO_OK && lastFill != ZEVO_ERR_FILE_EOF)
            return true; // the read tells the failure at once
        const bool queued = hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED);
        // The reader reads without waiting up to the block a queued fill still fills.
        const long long at = (long long)mNextPosition - (queued ? (long long)mBlockSize : 0);
        const long long ahead = at - (long long)mCurrentPosition;
        // Nothing buffered: the read fills the block itself.
        if (!queued && ahead <= 0)
            return true;
        const unsigned int end = __atomic_load_n(&mDataEnd, __ATOMIC_ACQUIRE);
        if (end != 0xFFFFFFFFu && (long long)end <= at)
            return true; // the rest of the source is at hand
        return ahead >= (long long)wanted;
    };
    if (ready())
        return true;
    // The reader in its last buffered block has the next one filled now, as its read would: the fill runs on
    // the file thread, and a later look finds it done.
    if (!hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED) && mNextPosition > mCurrentPosition
        && mNextPosition - mCurrentPosition <= mBlockSize) {
        queueFill();
        if (ready())
            return true;
    }
    if (!waitMs)
        return false;
    // A fill that ends wakes the wait, and so does the release of the engine instance, which waits for
    // nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    FileWaits& waits = fileWaits();
    std::unique_lock<std::mutex> lock(waits.mutex);
    while (!ready())
        if (!waitForFillStep(mSystem, lock, deadline))
            return false;
    return true;
}

void File::queueFill()
{
    __atomic_store_n(&mPendingFlips, 1, __ATOMIC_RELEASE);
    mFetchPosition = mNextPosition;
    mNextPosition += mBlockSize;
    __atomic_or_fetch(&mFlags, (unsigned int)(ZEVO_FILE_FLAG_FLIPQUEUED | ZEVO_FILE_FLAG_BUSY), __ATOMIC_RELEASE);
    signalFileWork();
}

bool File::filledAhead(unsigned int bytes, unsigned int waitMs)
{
    if (mBufferSize == mBlockSize || !mBlockSize || !__atomic_load_n(&mFileThread, __ATOMIC_ACQUIRE))
        return true;
    // A source that cannot seek reads on from where it stands, whatever place a fill names.
    if (!hasFlag(ZEVO_FILE_FLAG_SEEKABLE))
        return sourceReady(bytes, waitMs);
    const unsigned int wanted = bytes ? (bytes < mBlockSize ? bytes : mBlockSize) : 1;
    enum { Ready, Wait, Place };
    auto look = [&] {
        const ZEVO_RESULT lastFill = __atomic_load_n(&mFlipResult, __ATOMIC_RELAXED);
        if (lastFill != ZEVO_OK && lastFill != ZEVO_ERR_FILE_EOF)
            return Ready; // the read tells the failure at once
        const long long current = mCurrentPosition;
        const int length = windowLength();
        const unsigned int end = __atomic_load_n(&mDataEnd, __ATOMIC_ACQUIRE);
        if ((length != -1 && current >= (long long)mStartOffset + length)
            || (end != 0xFFFFFFFFu && current >= (long long)end))
            return Ready; // the read meets the end at once
        const bool queued = hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED);
        const long long next = mNextPosition;
        // The blocks hold [from, at); the one a queued fill fills comes after.
        const long long at = next - (queued ? (long long)mBlockSize : 0);
        const long long from = std::max<long long>(mFilledFrom, next - (long long)mBufferSize);
        if (current >= from && current < at) {
            if (current + wanted <= at || (end != 0xFFFFFFFFu && (long long)end <= at))
                return Ready;
            if (!queued)
                queueFill(); // the reader in its last block: the next one is filled now
            return Wait;
        }
        if (current >= at && current < next)
            return Wait; // in the block being filled
        return queued ? Wait : Place;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    FileWaits& waits = fileWaits();
    for (;;) {
        const auto seen = look();
        if (seen == Ready)
            return true;
        if (seen == Place) {
            // The blocks start anew at the read position's block, which the file thread fills now.
            const unsigned int position = mCurrentPosition;
            const unsigned int base = position - position % mBlockSize;
            mBlockOffset = base % mBufferSize;
            mBufferPos = position % mBufferSize;
            mBufferSkip = 0;
            mAsyncRead = 0;
            mNextPosition = mFetchPosition = mFilledFrom = base;
            setFlag(ZEVO_FILE_FLAG_FILLED_FRONT | ZEVO_FILE_FLAG_FILLED_BACK, false);
            const ZEVO_RESULT sought = reallySeek(base);
            if (sought != ZEVO_OK) {
                __atomic_store_n(&mFlipResult, sought, __ATOMIC_RELAXED);
                return true;
            }
            queueFill();
            continue;
        }
        // Each wait is for the queued fill, which ends under the wait lock.
        std::unique_lock<std::mutex> lock(waits.mutex);
        if (hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED) && !waitForFillStep(mSystem, lock, deadline))
            return false;
    }
}

bool File::queuedFillEnded(unsigned int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    FileWaits& waits = fileWaits();
    std::unique_lock<std::mutex> lock(waits.mutex);
    while (hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED))
        if (!waitForFillStep(mSystem, lock, deadline))
            return false;
    return true;
}

unsigned int File::bytesAtHand(bool* ended)
{
    if (ended)
        *ended = false;
    return kAtHandUnknown;
}

void File::opened() {}

bool File::endAtHand() { return true; }

bool File::keeps(unsigned int) const { return false; }

void File::addUsage(unsigned int bytes) { addFileUsage(mSystem, mCategory, bytes); }

void File::unscramble(unsigned char* data, unsigned int count)
{
    if (!mKeyLength)
        return;
    bool xorFirst = hasFlag(ZEVO_FILE_FLAG_XORFIRST);
    for (unsigned int i = 0; i < count; i++) {
        uint8_t k = (uint8_t)mKey[mKeyIndex];
        data[i] = xorFirst ? fileReverseBits((uint8_t)(data[i] ^ k)) : (uint8_t)(fileReverseBits(data[i]) ^ k);
        mKeyIndex++;
        if (mKeyIndex >= mKeyLength)
            mKeyIndex = 0;
    }
}

void File::noteDataEnd(unsigned int offset, unsigned int got, bool atEnd)
{
    const unsigned int end = offset + got;
    const unsigned int known = __atomic_load_n(&mDataEnd, __ATOMIC_ACQUIRE);
    if (atEnd) {
        if (end < known)
            __atomic_store_n(&mDataEnd, end, __ATOMIC_RELEASE);
    } else if (got && end > known
               && (offset <= known || __atomic_load_n(&mFailure, __ATOMIC_ACQUIRE) == ZEVO_OK
                   || known < __atomic_load_n(&mCurrentPosition, __ATOMIC_RELAXED))) {
        // A read past an end met before shows the source has more now (it grew). A failed read the reader has still
        // to reach is made good only by a read of those bytes: a fill ahead that began past them says nothing of
        // them. One behind the reader (of a read given up at a seek) holds nothing it reads.
        __atomic_store_n(&mFailure, ZEVO_OK, __ATOMIC_RELAXED);
        __atomic_store_n(&mDataEnd, 0xFFFFFFFFu, __ATOMIC_RELEASE);
    }
}

void File::noteFailure(unsigned int offset, ZEVO_RESULT result)
{
    // The error is in place before the end the reader looks at.
    __atomic_store_n(&mFailure, result, __ATOMIC_RELAXED);
    if (offset < __atomic_load_n(&mDataEnd, __ATOMIC_ACQUIRE))
        __atomic_store_n(&mDataEnd, offset, __ATOMIC_RELEASE);
}

void File::forgetGivenUpRead()
{
    // A fill still queued has its read to come: it tells its own outcome.
    if (hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED))
        return;
    const ZEVO_RESULT lastFill = __atomic_load_n(&mFlipResult, __ATOMIC_RELAXED);
    const bool fillFailed = lastFill != ZEVO_OK && lastFill != ZEVO_ERR_FILE_EOF && lastFill != ZEVO_ERR_NOT_READY
        && lastFill != ZEVO_ERR_FILE_EJECTED;
    const bool readFailed = __atomic_load_n(&mFailure, __ATOMIC_ACQUIRE) != ZEVO_OK;
    if (!fillFailed && !readFailed)
        return;
    __atomic_store_n(&mFlipResult, ZEVO_OK, __ATOMIC_RELAXED);
    __atomic_store_n(&mFailure, ZEVO_OK, __ATOMIC_RELAXED);
    __atomic_store_n(&mDataEnd, 0xFFFFFFFFu, __ATOMIC_RELEASE);
    // The block the failed fill was to hold holds nothing of the source: the blocks hold nothing from now on,
    // and the next read places them anew at its position (a blocking read refills them there, one that may not
    // wait queues the fill), wherever it reads.
    mNextPosition = 0;
    mFetchPosition = 0;
    mFilledFrom = 0;
    mBufferSkip = 0;
    mAsyncRead = 0;
    setFlag(ZEVO_FILE_FLAG_FILLED_FRONT | ZEVO_FILE_FLAG_FILLED_BACK, false);
}

void File::dropReadAhead()
{
    FileWaits& waits = fileWaits();
    while (hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED) && __atomic_load_n(&mFileThread, __ATOMIC_ACQUIRE)) {
        // The read the fill began ends now; one it had yet to begin is cancelled at the next look.
        cancel();
        std::unique_lock<std::mutex> lock(waits.mutex);
        if (hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED))
            waits.waitStep(lock);
    }
    forgetGivenUpRead();
}

ZEVO_RESULT File::endResult() const
{
    const ZEVO_RESULT failure = __atomic_load_n(&mFailure, __ATOMIC_ACQUIRE);
    return failure != ZEVO_OK ? failure : ZEVO_ERR_FILE_EOF;
}

namespace {

// A failure of the source, as opposed to its end or a read that is still to come.
bool isSourceFailure(ZEVO_RESULT result)
{
    return result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF && result != ZEVO_ERR_NOT_READY
        && result != ZEVO_ERR_FILE_EJECTED;
}

} // namespace

bool File::servedBeforeFailure(ZEVO_RESULT result) const
{
    return isSourceFailure(result) && __atomic_load_n(&mFailure, __ATOMIC_ACQUIRE) != ZEVO_OK
        && bytesBeforeDataEnd(1) > 0;
}

unsigned int File::bytesBeforeDataEnd(unsigned int wanted) const
{
    const unsigned int end = __atomic_load_n(&mDataEnd, __ATOMIC_ACQUIRE);
    if (end == 0xFFFFFFFFu)
        return wanted;
    const unsigned int left = end > mCurrentPosition ? end - mCurrentPosition : 0;
    return left < wanted ? left : wanted;
}

ZEVO_RESULT File::read(void* buffer, unsigned int elementSize, unsigned int count, unsigned int* elementsRead)
{
    if (!buffer)
        return ZEVO_ERR_INVALID_PARAM;
    long long wanted = (long long)elementSize * (long long)count;
    if ((int)wanted < 0 || wanted > 0x7FFFFFFF) {
        fileLog(ZEVO_DEBUG_FILE | ZEVO_DEBUG_ERROR, __LINE__, "File::read", "Tried to read %d bytes\n", (int)wanted);
        return ZEVO_ERR_INVALID_PARAM;
    }
    __atomic_store_n(&mCancel, false, __ATOMIC_RELAXED);

    unsigned int size = (unsigned int)wanted;
    bool truncated = false;
    const int length = windowLength();
    if (length != -1) {
        unsigned long long end = (unsigned long long)mStartOffset + (unsigned int)length;
        if (mCurrentPosition > end) {
            fileLog(ZEVO_DEBUG_ERROR, __LINE__, "File::read", "(mCurrentPosition + size) > mStartOffset + mLength\n");
            return ZEVO_ERR_FILE_BAD;
        }
        if (mCurrentPosition + (unsigned long long)size > end) {
            size = (unsigned int)(end - mCurrentPosition);
            truncated = true;
        }
    }

    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::read", "%p----> want to read %d\n", (void*)this, (int)size);

    unsigned char* out = (unsigned char*)buffer;
    unsigned int done = 0;
    ZEVO_RESULT result = ZEVO_OK;
    while (done < size) {
        unsigned int remaining = size - done;
        unsigned int got = 0;
        bool singleBuffered = mBufferSize == mBlockSize;
        bool direct = singleBuffered
            && (mBlockSize == 0
                || (remaining > mBlockSize && mBufferPos == 0 && hasFlag(ZEVO_FILE_FLAG_SEEKABLE)));
        if (direct) {
            if (mNextPosition != mCurrentPosition && hasFlag(ZEVO_FILE_FLAG_SEEKABLE)) {
                ZEVO_RESULT r = seekAndReset();
                if (r != ZEVO_OK)
                    return r;
            }
            unsigned int amount = mBlockSize ? remaining / mBlockSize * mBlockSize : remaining;
            AsyncReadInfo& info = mAsyncReadInfo;
            info.handle = this;
            info.offset = mNextPosition;
            info.sizebytes = amount;
            info.priority = hasFlag(ZEVO_FILE_FLAG_HIGHPRIORITY) ? 100 : 0;
            info.buffer = out + done;
            info.bytesread = 0;
            fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::read", "%p    DIRECT READ want %d bytes\n", (void*)this,
                    (int)amount);
            ZEVO_RESULT r = reallyAsyncRead(&info, &got, true);
            // What came counts, not what was asked: a source may give less per call (a network file does).
            addUsage(got <= amount ? got : amount);
            fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::read", "%p    DIRECT READ got  %d bytes\n", (void*)this,
                    (int)got);
            if (got > amount) {
                fileLog(ZEVO_DEBUG_ERROR, __LINE__, "File::read",
                        "    BAD LENGTH (got %d, wanted %d) RETURNED FROM FILE READ FUNCTION, TERMINATING.\n", (int)got,
                        (int)amount);
                return ZEVO_ERR_FILE_BAD;
            }
            mFetchPosition = mNextPosition;
            if (isSourceFailure(r)) {
                // What came before the failure is read; the failure is told with it.
                noteFailure(mNextPosition + got, r);
                mNextPosition += got;
                mCurrentPosition += got;
                done += got;
                result = r;
                break;
            }
            noteDataEnd(mNextPosition, got, r == ZEVO_ERR_FILE_EOF || got == 0);
            mNextPosition += got;
            if (r != ZEVO_OK && r != ZEVO_ERR_FILE_EOF)
                return r;
            if (got == 0) {
                result = ZEVO_ERR_FILE_EOF;
                break;
            }
        } else {
            // Past the end of the data there is nothing to fetch, whatever size the source claimed.
            if (bytesBeforeDataEnd(remaining) == 0) {
                result = endResult();
                break;
            }
            ZEVO_RESULT r = checkBufferedStatus();
            if (r != ZEVO_OK) {
                if (r == ZEVO_ERR_FILE_EOF) {
                    // A fill that met the end still delivered what it got (also the last bytes of a source
                    // whose length was unknown until then); the window and the end of the data bound the copy.
                } else {
                    result = r;
                    break;
                }
            }
            unsigned int blockEnd = (mBufferPos / mBlockSize + 1) * mBlockSize;
            got = blockEnd - mBufferPos;
            if (got > remaining)
                got = remaining;
            // A fill that met the end early left older bytes behind what it read: they are not the source's.
            got = bytesBeforeDataEnd(got);
            if (got == 0) {
                result = endResult();
                break;
            }
            memcpy(out + done, mBuffer + mBufferPos, got);
            fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::read", "%p    copied %d bytes from mBufferPos = %d\n",
                    (void*)this, (int)got, (int)mBufferPos);
            mBufferPos += got;
            if (mBufferPos >= mBufferSize) {
                fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::read", "%p    buffer wrap\n", (void*)this);
                mBufferPos = 0;
            }
        }
        mCurrentPosition += got;
        done += got;
    }

    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::read", "%p<---- done\n", (void*)this);

    // Bytes are unscrambled as stored, then swapped as elements.
    unscramble(out, done);
    if ((elementSize == 2 || elementSize == 4) && hasFlag(ZEVO_FILE_FLAG_SWAPENDIAN))
        swapElements(out, elementSize, done / elementSize);

    if (elementsRead)
        *elementsRead = elementSize ? done / elementSize : 0;
    if (result != ZEVO_OK)
        return result;
    return truncated ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT File::seekAndReset()
{
    waitForQueuedFlip();
    mBlockOffset = 0;
    mBufferSkip = 0;
    mAsyncRead = 0;
    if (mBufferSize) {
        mBufferPos = mCurrentPosition % mBufferSize;
        mNextPosition = mCurrentPosition - mBufferPos;
    } else {
        mBufferPos = 0;
        mNextPosition = mCurrentPosition;
    }
    mFetchPosition = mNextPosition;
    mFilledFrom = mNextPosition;
    setFlag(ZEVO_FILE_FLAG_FILLED_FRONT | ZEVO_FILE_FLAG_FILLED_BACK, false);
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::seekAndReset", "%p    seek to %d\n", (void*)this, (int)mNextPosition);
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::seekAndReset", "%p    reset mBufferPos to %d\n", (void*)this,
            (int)mBufferPos);
    return reallySeek(mNextPosition);
}

ZEVO_RESULT File::checkBufferedStatus()
{
    ZEVO_RESULT lastFill = __atomic_load_n(&mFlipResult, __ATOMIC_RELAXED);
    // A fill that failed after some bytes left them in the buffer: they are read up to the failure's place.
    if (lastFill != ZEVO_OK && lastFill != ZEVO_ERR_FILE_EOF && lastFill != ZEVO_ERR_FILE_EJECTED
        && (__atomic_load_n(&mFailure, __ATOMIC_ACQUIRE) == ZEVO_OK || bytesBeforeDataEnd(1) == 0))
        return lastFill;
    // A reader that may not wait finds its byte filled, or has its block queued and reads no further.
    if (mNoWait && !filledAhead(1, 0)) {
        mRefused = true;
        return ZEVO_ERR_NOT_READY;
    }

    bool single = mBufferSize == mBlockSize;
    bool doubleBuffered = !single;
    int diff = -1;
    // Once either block was filled the two hold the data before mNextPosition: the reader in the second block
    // while the first holds what follows has two blocks ahead, as much as in the first with the second filled.
    if ((mNextPosition >= mCurrentPosition && single) || hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED)
        || hasFlag(ZEVO_FILE_FLAG_FILLED_BACK) || (doubleBuffered && hasFlag(ZEVO_FILE_FLAG_FILLED_FRONT))
        || (mCurrentPosition < mNextPosition && mNextPosition - mCurrentPosition <= mBlockSize)) {
        long long ahead = (long long)__atomic_load_n(&mFetchPosition, __ATOMIC_RELAXED) - (long long)mCurrentPosition;
        mPercentBuffered = (ahead < 0 || mBufferSkip) ? 0 : (int)(ahead * 100 / (long long)mBufferSize);
        long long bytes = (long long)mNextPosition - (long long)mCurrentPosition;
        diff = bytes <= 0 ? (int)(bytes / (long long)mBlockSize) : (int)((bytes + mBlockSize - 1) / mBlockSize);
    }
    if (mBufferSkip) {
        if (diff < 3) {
            // The carried-over bytes are still in use: the next fill completes their block behind them.
            mFetchPosition = mNextPosition + mBufferSkip;
            diff = -1;
        } else {
            mBufferSkip = 0;
        }
    }

    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::checkBufferedStatus",
            "%p    mCurrentPosition %d mNextPosition %d nextpos diffbytes %d diff %d\n", (void*)this,
            (int)mCurrentPosition, (int)mNextPosition, (int)(mNextPosition - mCurrentPosition), diff);

    if (diff != 2 && hasFlag(ZEVO_FILE_FLAG_BUSY)) {
        setFlag(ZEVO_FILE_FLAG_WAITING, true);
        waitForQueuedFlip();
    }

    if (doubleBuffered && diff == 1) {
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::checkBufferedStatus", "%p    issue non blocking flip\n",
                (void*)this);
        waitForQueuedFlip();
        queueFill();
        setFlag(ZEVO_FILE_FLAG_WAITING, false);
        return ZEVO_OK;
    }
    if ((doubleBuffered && diff == 2) || (single && diff == 1)) {
        setFlag(ZEVO_FILE_FLAG_WAITING, false);
        return ZEVO_OK;
    }

    if (diff != 0 && hasFlag(ZEVO_FILE_FLAG_SEEKABLE)) {
        ZEVO_RESULT r = seekAndReset();
        if (r != ZEVO_OK)
            return r;
    }
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::checkBufferedStatus", "%p    FORCIBLY FILL FRONTBUFFER\n", (void*)this);
    ZEVO_RESULT result = flip(true);
    if (result == ZEVO_ERR_FILE_EJECTED) {
        setFlag(ZEVO_FILE_FLAG_WAITING, true);
        return result;
    }
    if (servedBeforeFailure(result))
        result = ZEVO_ERR_FILE_EOF;
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
        return result;
    mNextPosition += mBlockSize;
    if (doubleBuffered && mBufferPos >= mBlockSize) {
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::checkBufferedStatus", "%p    FORCIBLY FILL BACKBUFFER\n",
                (void*)this);
        ZEVO_RESULT back = flip(true);
        if (back == ZEVO_ERR_FILE_EJECTED) {
            setFlag(ZEVO_FILE_FLAG_WAITING, true);
            return back;
        }
        if (servedBeforeFailure(back))
            back = ZEVO_ERR_FILE_EOF;
        if (back != ZEVO_OK && back != ZEVO_ERR_FILE_EOF)
            return back;
        mNextPosition += mBlockSize;
        result = back;
    }
    setFlag(ZEVO_FILE_FLAG_WAITING, false);
    return result;
}

ZEVO_RESULT File::flip(bool blocking)
{
    if (__atomic_load_n(&mAsyncResult, __ATOMIC_ACQUIRE) == ZEVO_ERR_NOT_READY) {
        // A game's read that a fill left running ends as failed once it outlived the time-out: its reader
        // waits no longer than for a read it makes itself.
        if (!blocking)
            endOverdueRead();
        if (__atomic_load_n(&mAsyncResult, __ATOMIC_ACQUIRE) == ZEVO_ERR_NOT_READY)
            return ZEVO_ERR_NOT_READY;
    }
    if (!blocking && !hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED))
        return ZEVO_ERR_NOT_READY;

    __atomic_or_fetch(&mFlags, (unsigned int)ZEVO_FILE_FLAG_BUSY, __ATOMIC_ACQ_REL);
    ZEVO_RESULT result = ZEVO_OK;
    // A block that an earlier pass began was counted by it.
    bool countFill = !mAsyncPending && mAsyncRead == 0;
    if (mAsyncPending) {
        // Collect the asynchronous read that an earlier pass left running.
        mAsyncPending = false;
        ZEVO_RESULT earlier = __atomic_load_n(&mAsyncResult, __ATOMIC_ACQUIRE);
        if (earlier != ZEVO_OK && earlier != ZEVO_ERR_FILE_EOF) {
            result = earlier;
        } else {
            unsigned int got = mAsyncReadInfo.bytesread;
            if (got > mAsyncReadInfo.sizebytes) {
                fileLog(ZEVO_DEBUG_ERROR, __LINE__, "File::flip",
                        "    BAD LENGTH (got %d, wanted %d) RETURNED FROM FILE READ FUNCTION, TERMINATING.\n", (int)got,
                        (int)mAsyncReadInfo.sizebytes);
                result = ZEVO_ERR_FILE_BAD;
            } else {
                mAsyncRead += got;
                noteDataEnd(mFetchPosition, got, earlier == ZEVO_ERR_FILE_EOF || got == 0);
                __atomic_store_n(&mFetchPosition, mFetchPosition + got, __ATOMIC_RELAXED);
                if (earlier == ZEVO_ERR_FILE_EOF || got == 0)
                    result = ZEVO_ERR_FILE_EOF;
            }
        }
    }

    unsigned int skip = mBufferSkip;
    unsigned char* target = mBuffer + mBlockOffset + skip + mAsyncRead;
    unsigned int amount = mBlockSize > skip + mAsyncRead ? mBlockSize - skip - mAsyncRead : 0;
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::flip",
            "%p    **** fill   to %d with %d bytes.  mBlockOffset %d mBufferSkip %d mAsyncRead %d\n", (void*)this,
            (int)(mBlockOffset + skip + mAsyncRead), (int)amount, (int)mBlockOffset, (int)skip, (int)mAsyncRead);

    unsigned int total = 0;
    while (result == ZEVO_OK && total < amount) {
        unsigned int want = amount - total;
        unsigned int got = 0;
        unsigned int offset = blocking ? mNextPosition + skip + mAsyncRead + total : mFetchPosition;
        unsigned long long windowEnd
            = mLength == -1 ? ~0ull : (unsigned long long)mStartOffset + (unsigned int)mLength;
        if (offset >= windowEnd) {
            result = ZEVO_ERR_FILE_EOF;
        } else {
            AsyncReadInfo& info = mAsyncReadInfo;
            info.handle = this;
            info.offset = offset;
            info.sizebytes = want;
            info.priority = hasFlag(ZEVO_FILE_FLAG_HIGHPRIORITY) ? 100 : (blocking ? 0 : 50);
            info.buffer = target + total;
            info.bytesread = 0;
            // A fill counts its block once, as asked, however many reads the source takes to give it.
            if (countFill) {
                addUsage(want);
                countFill = false;
            }
            result = reallyAsyncRead(&info, &got, blocking);
            if (result == ZEVO_ERR_NOT_READY && !blocking) {
                // The user read is still running; a later pass of the file thread collects it. Whoever waits
                // for the fill to stop running wakes.
                mAsyncPending = true;
                mAsyncRead += total;
                fileWaits().change([&] {
                    __atomic_and_fetch(&mFlags, ~(unsigned int)ZEVO_FILE_FLAG_BUSY, __ATOMIC_ACQ_REL);
                });
                return ZEVO_ERR_NOT_READY;
            }
            if (got > want) {
                fileLog(ZEVO_DEBUG_ERROR, __LINE__, "File::flip",
                        "    BAD LENGTH (got %d, wanted %d) RETURNED FROM FILE READ FUNCTION, TERMINATING.\n",
                        (int)got, (int)want);
                result = ZEVO_ERR_FILE_BAD;
                break;
            }
            noteDataEnd(offset, got, result == ZEVO_ERR_FILE_EOF || (result == ZEVO_OK && got == 0));
        }
        total += got;
        // The reader reads this position for its buffered percentage while a fill runs.
        __atomic_store_n(&mFetchPosition, mFetchPosition + got, __ATOMIC_RELAXED);
        if (result != ZEVO_OK)
            break;
        if (got == 0)
            break;
        if (__atomic_exchange_n(&mCancel, false, __ATOMIC_RELAXED)) {
            break;
        }
    }
    if (isSourceFailure(result))
        noteFailure(blocking ? mNextPosition + skip + mAsyncRead + total : mFetchPosition, result);
    if (result == ZEVO_ERR_FILE_EOF && mLength == -1) {
        // A source of unknown length learns it at its end: where the read met it (a blocking fill reads at its
        // block's place, not at the fetch position). The reader reads the window while a fill runs.
        const unsigned int end = blocking ? mNextPosition + skip + mAsyncRead + total : mFetchPosition;
        __atomic_store_n(&mFileSize, (int)end, __ATOMIC_RELAXED);
        __atomic_store_n(&mLength, (int)(end - mStartOffset), __ATOMIC_RELEASE);
    }

    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::flip", "%p    **** filled to %8d got  %8d bytes\n", (void*)this,
            (int)(mBlockOffset + skip), (int)(total + mAsyncRead));
    unsigned int filled = mBlockOffset == 0 ? ZEVO_FILE_FLAG_FILLED_FRONT : ZEVO_FILE_FLAG_FILLED_BACK;
    __atomic_and_fetch(&mFlags, ~(unsigned int)(ZEVO_FILE_FLAG_FILLED_FRONT | ZEVO_FILE_FLAG_FILLED_BACK),
                       __ATOMIC_ACQ_REL);
    __atomic_or_fetch(&mFlags, filled, __ATOMIC_ACQ_REL);
    if (mBufferSkip)
        mBufferSkip = 0;
    mAsyncRead = 0;
    mBlockOffset += mBlockSize;
    if (mBlockOffset >= mBufferSize)
        mBlockOffset = 0;
    __atomic_store_n(&mFlipResult, result, __ATOMIC_RELAXED);
    if (!blocking)
        __atomic_store_n(&mPendingFlips, 0, __ATOMIC_RELEASE);
    // The reader waiting for this fill wakes as it ends. Nothing of the file is touched after the flags clear:
    // the reader may close it at once.
    fileWaits().change([&] {
        __atomic_and_fetch(&mFlags,
                           ~(unsigned int)(ZEVO_FILE_FLAG_BUSY | ZEVO_FILE_FLAG_FLIPQUEUED
                                           | ZEVO_FILE_FLAG_HIGHPRIORITY),
                           __ATOMIC_ACQ_REL);
    });
    return result;
}

ZEVO_RESULT File::seek(int offset, int origin)
{
    if (origin < 0 || origin > 2)
        return ZEVO_ERR_INVALID_PARAM;
    __atomic_store_n(&mCancel, false, __ATOMIC_RELAXED);

    const int length = windowLength();
    long long target;
    if (origin == 0)
        target = (long long)mStartOffset + offset;
    else if (origin == 1)
        target = (long long)mCurrentPosition + offset;
    else
        target = (long long)mStartOffset + length + offset;
    if (length != -1) {
        long long end = (long long)mStartOffset + (unsigned int)length;
        if ((unsigned long long)target > (unsigned long long)end)
            target = offset < 0 ? 0 : end;
    }
    unsigned int position = (unsigned int)target;

    // An unbuffered source holds no block to seek in: what its back-end keeps or reads on to is reached.
    if (!hasFlag(ZEVO_FILE_FLAG_SEEKABLE) && !(mBlockSize == 0 && keeps(position))) {
        bool nothingRead = mNextPosition == mStartOffset && mCurrentPosition == mStartOffset;
        if (nothingRead && position >= mStartOffset + mBlockSize)
            return ZEVO_ERR_FILE_NOSEEK;
        if (!nothingRead && mBufferSize == mBlockSize) {
            long long low = (long long)mNextPosition - 2 * (long long)mBlockSize;
            long long high = (long long)mNextPosition + mBlockSize;
            if ((long long)position < low || (long long)position > high)
                return ZEVO_ERR_FILE_NOSEEK;
        }
    }

    mCurrentPosition = position;
    if (mKeyLength)
        mKeyIndex = (int)((position - mStartOffset) % (unsigned int)mKeyLength);
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::seek", "%p seek %d bytes to %d\n", (void*)this, offset, (int)position);

    if (mBlockSize) {
        mBufferPos = position % mBufferSize;
        return ZEVO_OK;
    }
    mNextPosition = position;
    mFetchPosition = position;
    return reallySeek(position);
}

ZEVO_RESULT File::tell(unsigned int* position)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    *position = mCurrentPosition - mStartOffset;
    return ZEVO_OK;
}

ZEVO_RESULT File::getStartOffset(unsigned int* offset)
{
    if (!offset)
        return ZEVO_ERR_INVALID_PARAM;
    *offset = mStartOffset;
    return ZEVO_OK;
}

ZEVO_RESULT File::getName(char** name)
{
    if (!name)
        return ZEVO_ERR_INVALID_PARAM;
    *name = mName;
    return ZEVO_OK;
}

ZEVO_RESULT File::setStartOffset(unsigned int offset)
{
    long long length = (long long)mLength - ((long long)offset - (long long)mStartOffset);
    if ((long long)offset + length > mFileSize) {
        ZEVO_ASSERT_FAILED("mStartOffset + mLength <= mFileSize");
        return ZEVO_ERR_INTERNAL;
    }
    mStartOffset = offset;
    mLength = (int)length;
    return ZEVO_OK;
}

ZEVO_RESULT File::cancel()
{
    __atomic_store_n(&mCancel, true, __ATOMIC_RELAXED);
    return reallyCancel(&mAsyncReadInfo);
}

ZEVO_RESULT File::getMetadata(void**) { return ZEVO_ERR_TAG_NOTFOUND; }

ZEVO_RESULT File::getSize(int* size)
{
    if (!size)
        return ZEVO_ERR_INVALID_PARAM;
    *size = windowLength();
    return ZEVO_OK;
}

ZEVO_RESULT File::getMemoryPointer(void** pointer, unsigned int)
{
    if (pointer)
        *pointer = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT File::reallyCancel(AsyncReadInfo*) { return ZEVO_OK; }

ZEVO_RESULT File::reallyAsyncRead(AsyncReadInfo* info, unsigned int* bytesRead, bool)
{
    unsigned int got = 0;
    ZEVO_RESULT result = reallyRead(info->buffer, info->sizebytes, &got);
    info->bytesread = got;
    if (bytesRead)
        *bytesRead = got;
    return result;
}

ZEVO_RESULT File::setBuffer(void* buffer, bool owned)
{
    if (owned) {
        // Copy the data of a caller-owned buffer into a heap buffer of the file's own.
        void* memory = ZEVO_Memory_Calloc(mBufferSize + 1);
        if (!memory)
            return ZEVO_ERR_MEMORY;
        if (mBuffer)
            memcpy(memory, mBuffer, mBufferSize);
        if (mBufferMemory)
            ZEVO_Memory_Free(mBufferMemory);
        mBufferMemory = memory;
        mBuffer = (unsigned char*)memory;
        return ZEVO_OK;
    }
    if (mBufferMemory) {
        ZEVO_Memory_Free(mBufferMemory);
        mBufferMemory = nullptr;
    }
    mBuffer = (unsigned char*)buffer;
    return ZEVO_OK;
}

ZEVO_RESULT File::enableDoubleBuffer(unsigned int size, void* existingData)
{
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::enableDoubleBuffer", "%p buffersize = %d bytes\n", (void*)this,
            (int)size);
    if (!mBlockSize)
        return ZEVO_OK;

    unsigned int oldBlock = mBlockSize;
    if (size < ZEVO_FILE_DOUBLEBUFFER_MIN)
        size = ZEVO_FILE_DOUBLEBUFFER_MIN;
    unsigned int block = size / oldBlock * oldBlock;
    if (block < oldBlock)
        block = oldBlock;

    void* memory = ZEVO_Memory_Calloc(block * 2 + 1);
    if (!memory)
        return ZEVO_ERR_MEMORY;
    const unsigned char* old = (const unsigned char*)(existingData ? existingData : mBuffer);
    // The old block holds the bytes just before where the source stands.
    const unsigned int sourceAt = mNextPosition;
    mBlockSize = block;
    mBufferSize = block * 2;
    mBlockOffset = 0;
    mBufferSkip = 0;
    setFlag(ZEVO_FILE_FLAG_FILLED_FRONT | ZEVO_FILE_FLAG_FILLED_BACK, false);
    if (!hasFlag(ZEVO_FILE_FLAG_SEEKABLE)) {
        // A source that cannot seek goes on from where it stands (a network stream reads on from its socket,
        // whatever position a fill names): the old block keeps its place in the new buffer, and the first fill
        // completes the new block behind it.
        if (old) {
            const unsigned int from = sourceAt > oldBlock ? sourceAt - oldBlock : 0;
            for (unsigned int p = from; p < sourceAt; p++)
                ((unsigned char*)memory)[p % mBufferSize] = old[p % oldBlock];
        }
        const unsigned int blockStart = sourceAt - sourceAt % block;
        mBlockOffset = blockStart % mBufferSize;
        mNextPosition = blockStart;
        mBufferSkip = sourceAt - blockStart;
        mFetchPosition = sourceAt;
        mBufferPos = mCurrentPosition % mBufferSize;
    }
    if (mBufferMemory)
        ZEVO_Memory_Free(mBufferMemory);
    mBufferMemory = memory;
    mBuffer = (unsigned char*)memory;
    if (hasFlag(ZEVO_FILE_FLAG_SEEKABLE)) {
        // A source that seeks reads the reader's block again.
        mBufferPos = 0;
        mNextPosition = mFetchPosition = mCurrentPosition;
        ZEVO_RESULT r = seekAndReset();
        if (r != ZEVO_OK)
            return r;
    }

    ZEVO_RESULT result = getFileThread();
    if (result != ZEVO_OK)
        return result;

    result = checkBufferedStatus();
    // A source that failed has been read up to its failure, which the next read tells: the frames decoded from
    // what came still play.
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF
        && !(isSourceFailure(result) && __atomic_load_n(&mFailure, __ATOMIC_ACQUIRE) != ZEVO_OK))
        return result;
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::enableDoubleBuffer", "%p done\n", (void*)this);
    return ZEVO_OK;
}

ZEVO_RESULT File::getFileThread()
{
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::getFileThread", "creating file thread\n");
    Globals* g = gGlobals;
    FileThread* thread = nullptr;
    // Every network stream gets a thread of its own: a stalled server holds up only its own stream.
    bool network = isNetworkName(mName);
    std::lock_guard<std::recursive_mutex> threads(fileThreadsLock());
    if (!network && sSharedFileThread) {
        thread = sSharedFileThread;
    } else {
        thread = ZEVO_NEW(FileThread);
        if (!thread)
            return ZEVO_ERR_MEMORY;
        ZEVO_RESULT result = thread->init(network ? ZEVO_FILETHREAD_KIND_NETWORK : ZEVO_FILETHREAD_KIND_SHARED,
                                          network, network ? mSystem : nullptr);
        if (result != ZEVO_OK) {
            thread->release();
            return result;
        }
        if (!network) {
            sSharedFileThread = thread;
            __atomic_store_n(&g->mFileThreadId, thread->mThread.getThreadId(), __ATOMIC_RELAXED);
        }
        g->mFileThreads.addTail(&thread->mNode);
    }
    ZEVO_OS_CriticalSection_Enter(thread->mCrit);
    thread->mFileHead.addTail(&mNode);
    mFileThread = thread;
    ZEVO_OS_CriticalSection_Leave(thread->mCrit);
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "File::getFileThread", "done\n");
    return ZEVO_OK;
}

// Typed reads.
ZEVO_RESULT File::getByte(unsigned char* value) { return read(value, 1, 1, nullptr); }

ZEVO_RESULT File::getByte(unsigned short* value)
{
    unsigned char b = 0;
    ZEVO_RESULT r = read(&b, 1, 1, nullptr);
    *value = b;
    return r;
}

ZEVO_RESULT File::getByte(unsigned int* value)
{
    unsigned char b = 0;
    ZEVO_RESULT r = read(&b, 1, 1, nullptr);
    *value = b;
    return r;
}

ZEVO_RESULT File::getByte(signed char* value) { return read(value, 1, 1, nullptr); }

ZEVO_RESULT File::getWord(unsigned short* value) { return read(value, 2, 1, nullptr); }

ZEVO_RESULT File::getWord(unsigned int* value)
{
    unsigned short w = 0;
    ZEVO_RESULT r = read(&w, 2, 1, nullptr);
    *value = w;
    return r;
}

ZEVO_RESULT File::getWord(short* value) { return read(value, 2, 1, nullptr); }

ZEVO_RESULT File::getDword(unsigned int* value) { return read(value, 4, 1, nullptr); }

ZEVO_RESULT File::getDword(int* value) { return read(value, 4, 1, nullptr); }

// ---------------------------------------------------------------------------------------------------------
// Disk

ZEVO_RESULT DiskFile::reallyOpen(const char* name, int* fileSize)
{
    unsigned int size = 0;
    ZEVO_RESULT result = ZEVO_OS_File_Open(name, 0, &size, &mOSHandle);
    if (result != ZEVO_OK)
        return result;
    *fileSize = (int)size;
    return ZEVO_OK;
}

ZEVO_RESULT DiskFile::reallyClose()
{
    if (!mOSHandle)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OS_File_Close(mOSHandle);
    mOSHandle = nullptr;
    return result;
}

ZEVO_RESULT DiskFile::reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead)
{
    // Engine threads read the disk one at a time.
    bool serialise = isEngineThread(mSystem ? mSystem->mThreadIds : nullptr);
    if (serialise)
        lockFileAccess(true);
    ZEVO_RESULT result = ZEVO_OS_File_Read(mOSHandle, buffer, size, bytesRead);
    if (serialise)
        lockFileAccess(false);
    return result;
}

ZEVO_RESULT DiskFile::reallySeek(unsigned int position) { return ZEVO_OS_File_Seek(mOSHandle, position); }

// ---------------------------------------------------------------------------------------------------------
// Memory

ZEVO_RESULT MemoryFile::reallyOpen(const char* name, int*)
{
    mMemory = (const unsigned char*)name;
    mPosition = 0;
    setFlag(ZEVO_FILE_FLAG_KEEPNAME, false);
    return ZEVO_OK;
}

ZEVO_RESULT MemoryFile::reallyClose() { return ZEVO_OK; }

ZEVO_RESULT MemoryFile::reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead)
{
    unsigned int available = (unsigned int)mFileSize > mPosition ? (unsigned int)mFileSize - mPosition : 0;
    unsigned int n = size < available ? size : available;
    if (n)
        memcpy(buffer, mMemory + mPosition, n);
    mPosition += n;
    *bytesRead = n;
    return n < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT MemoryFile::reallySeek(unsigned int position)
{
    mPosition = position > (unsigned int)mFileSize ? (unsigned int)mFileSize : position;
    return ZEVO_OK;
}

ZEVO_RESULT MemoryFile::getMemoryPointer(void** pointer, unsigned int size)
{
    if (!pointer)
        return ZEVO_ERR_INVALID_PARAM;
    *pointer = nullptr;
    if ((unsigned long long)mPosition + size > (unsigned int)mFileSize)
        return ZEVO_ERR_FILE_EOF;
    *pointer = (void*)(mMemory + mPosition);
    mPosition += size;
    return ZEVO_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Null source

ZEVO_RESULT NullFile::reallyOpen(const char*, int*)
{
    // The source has the size it was opened with and no data.
    mPosition = 0;
    setFlag(ZEVO_FILE_FLAG_KEEPNAME, false);
    return ZEVO_OK;
}

ZEVO_RESULT NullFile::reallyClose() { return ZEVO_OK; }

ZEVO_RESULT NullFile::reallyRead(void*, unsigned int size, unsigned int* bytesRead)
{
    unsigned int end = (unsigned int)(mLength < 0 ? 0 : mLength);
    unsigned int available = end > mPosition ? end - mPosition : 0;
    unsigned int n = size < available ? size : available;
    mPosition += n;
    *bytesRead = n;
    return n < size ? ZEVO_ERR_INVALID_PARAM : ZEVO_OK;
}

ZEVO_RESULT NullFile::reallySeek(unsigned int position)
{
    unsigned int end = (unsigned int)(mLength < 0 ? 0 : mLength);
    mPosition = position > end ? end : position;
    return ZEVO_OK;
}

// ---------------------------------------------------------------------------------------------------------
// User callbacks

UserFile::UserFile()
    : mOpenCallback(nullptr)
    , mCloseCallback(nullptr)
    , mReadCallback(nullptr)
    , mSeekCallback(nullptr)
    , mAsyncReadCallback(nullptr)
    , mAsyncCancelCallback(nullptr)
{
}

UserFile::~UserFile() = default;

ZEVO_RESULT UserFile::setUserCallbacks(ZEVO_FILE_OPEN_CALLBACK open, ZEVO_FILE_CLOSE_CALLBACK close,
                                       ZEVO_FILE_READ_CALLBACK read, ZEVO_FILE_SEEK_CALLBACK seek,
                                       ZEVO_FILE_ASYNCREAD_CALLBACK asyncRead,
                                       ZEVO_FILE_ASYNCCANCEL_CALLBACK asyncCancel)
{
    mOpenCallback = open;
    mCloseCallback = close;
    mReadCallback = read;
    mSeekCallback = seek;
    mAsyncReadCallback = asyncRead;
    mAsyncCancelCallback = asyncCancel;
    return ZEVO_OK;
}

ZEVO_FILE_OPEN_CALLBACK UserFile::openCallback() const
{
    if (mOpenCallback)
        return mOpenCallback;
    return mSystem ? (ZEVO_FILE_OPEN_CALLBACK)mSystem->mUserFileCallbacks[0] : nullptr;
}

ZEVO_FILE_CLOSE_CALLBACK UserFile::closeCallback() const
{
    if (mCloseCallback)
        return mCloseCallback;
    return mSystem ? (ZEVO_FILE_CLOSE_CALLBACK)mSystem->mUserFileCallbacks[1] : nullptr;
}

ZEVO_FILE_READ_CALLBACK UserFile::readCallback() const
{
    if (mReadCallback)
        return mReadCallback;
    return mSystem ? (ZEVO_FILE_READ_CALLBACK)mSystem->mUserFileCallbacks[2] : nullptr;
}

ZEVO_FILE_SEEK_CALLBACK UserFile::seekCallback() const
{
    if (mSeekCallback)
        return mSeekCallback;
    return mSystem ? (ZEVO_FILE_SEEK_CALLBACK)mSystem->mUserFileCallbacks[3] : nullptr;
}

ZEVO_FILE_ASYNCREAD_CALLBACK UserFile::asyncReadCallback() const
{
    if (mAsyncReadCallback)
        return mAsyncReadCallback;
    if (mReadCallback)
        return nullptr;
    return mSystem ? (ZEVO_FILE_ASYNCREAD_CALLBACK)mSystem->mUserFileCallbacks[4] : nullptr;
}

ZEVO_FILE_ASYNCCANCEL_CALLBACK UserFile::asyncCancelCallback() const
{
    if (mAsyncCancelCallback)
        return mAsyncCancelCallback;
    if (mReadCallback)
        return nullptr;
    return mSystem ? (ZEVO_FILE_ASYNCCANCEL_CALLBACK)mSystem->mUserFileCallbacks[5] : nullptr;
}

bool UserFile::usesAsync() const { return asyncReadCallback() != nullptr; }

ZEVO_RESULT UserFile::reallyOpen(const char* name, int* fileSize)
{
    ZEVO_FILE_OPEN_CALLBACK open = openCallback();
    if (!open) {
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "UserFile::reallyOpen", "FAILED\n");
        return ZEVO_ERR_FILE_NOTFOUND;
    }
    unsigned int size = 0;
    mHandle = nullptr;
    ZEVO_RESULT result = open(name, &size, &mHandle, mUserData);
    if (result != ZEVO_OK)
        return result;
    if (!mHandle)
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "UserFile::reallyOpen", "FAILED\n");
    *fileSize = (int)size;

    result = reallySeek(0);
    if (result == ZEVO_ERR_FILE_NOSEEK)
        setFlag(ZEVO_FILE_FLAG_SEEKABLE, false);
    else if (result != ZEVO_OK) {
        reallyClose();
        return result;
    }
    return ZEVO_OK;
}

ZEVO_RESULT UserFile::reallyClose()
{
    ZEVO_FILE_CLOSE_CALLBACK close = closeCallback();
    if (!close) {
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "UserFile::reallyClose", "FAILED\n");
        return ZEVO_OK;
    }
    return close(mHandle, mUserData);
}

ZEVO_RESULT UserFile::reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead)
{
    ZEVO_FILE_READ_CALLBACK read = readCallback();
    if (!read) {
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "UserFile::reallyRead", "FAILED\n");
        *bytesRead = 0;
        return ZEVO_OK;
    }
    unsigned int got = 0;
    ZEVO_RESULT result = read(mHandle, buffer, size, &got, mUserData);
    *bytesRead = got;
    __atomic_store_n(&mAsyncResult, result, __ATOMIC_RELEASE);
    return result;
}

ZEVO_RESULT UserFile::reallySeek(unsigned int position)
{
    if (usesAsync())
        return ZEVO_OK;
    ZEVO_FILE_SEEK_CALLBACK seek = seekCallback();
    if (!seek) {
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "UserFile::reallySeek", "FAILED\n");
        return ZEVO_OK;
    }
    return seek(mHandle, position, mUserData);
}

ZEVO_RESULT UserFile::reallyCancel(AsyncReadInfo* info)
{
    if (!usesAsync() || !info)
        return ZEVO_OK;
    return cancelRead(info);
}

void UserFile::endOverdueRead()
{
    if (!usesAsync())
        return;
    {
        std::lock_guard<std::mutex> lock(mCancelLock);
        const int timeout = std::max(netGetTimeout(), 1);
        if (__atomic_load_n(&mAsyncResult, __ATOMIC_ACQUIRE) != ZEVO_ERR_NOT_READY
            || std::chrono::steady_clock::now() < mReadStarted + std::chrono::milliseconds(timeout))
            return;
    }
    fileLog(ZEVO_DEBUG_FILE | ZEVO_DEBUG_WARNING, __LINE__, "UserFile::endOverdueRead",
        "%p    read at %u not completed in time: cancelled\n", (void*)this, mAsyncReadInfo.offset);
    cancelRead(&mAsyncReadInfo);
}

bool UserFile::givenUp() const
{
    if (__atomic_load_n(&mClosing, __ATOMIC_ACQUIRE))
        return true;
    // The open thread notes the sound it opens: a release gives that open up.
    const bool* abandoned = netOpenAbandon();
    if (abandoned && __atomic_load_n(abandoned, __ATOMIC_ACQUIRE))
        return true;
    return mSystem && __atomic_load_n(&mSystem->mReleasing, __ATOMIC_ACQUIRE);
}

ZEVO_RESULT UserFile::cancelRead(AsyncReadInfo* info)
{
    ZEVO_FILE_ASYNCCANCEL_CALLBACK cancel = asyncCancelCallback();
    std::lock_guard<std::mutex> lock(mCancelLock);
    // Only a read in flight is the game's to cancel; a close cancels while the file thread may be starting
    // one, which the lock keeps whole.
    if (__atomic_load_n(&mAsyncResult, __ATOMIC_ACQUIRE) != ZEVO_ERR_NOT_READY
        || !__atomic_load_n(&info->done, __ATOMIC_ACQUIRE))
        return ZEVO_OK;
    ZEVO_RESULT result = cancel ? cancel(info, mUserData) : ZEVO_OK;
    // Once the cancel returned, the game completes nothing more: a read it left is over, and failed.
    ZEVO_RESULT pending = ZEVO_ERR_NOT_READY;
    if (__atomic_compare_exchange_n(
            &mAsyncResult, &pending, ZEVO_ERR_FILE_BAD, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        info->bytesread = 0;
        fileLog(ZEVO_DEBUG_FILE, __LINE__, "UserFile::cancelRead", "%p    read at %u cancelled\n",
            (void*)this, info->offset);
    }
    // A fill that left the read to a later pass collects it now, and a reader waiting for it looks again. A
    // completion that comes all the same finds the read over and changes nothing.
    signalFileWork();
    return result;
}

namespace {
// Distance from a user file to its asynchronous read record: the completion gets only the record. Every read
// of every user file stores the same value, from whichever thread reads.
ptrdiff_t sUserFileInfoOffset = 0;

UserFile* userFileFromInfo(AsyncReadInfo* info)
{
    return reinterpret_cast<UserFile*>(reinterpret_cast<char*>(info)
                                       - __atomic_load_n(&sUserFileInfoOffset, __ATOMIC_RELAXED));
}
} // namespace

void UserFile::asyncDone(AsyncReadInfo* info, ZEVO_RESULT result)
{
    UserFile* file = userFileFromInfo(info);
    // A read that a cancel has ended keeps its failure.
    ZEVO_RESULT pending = ZEVO_ERR_NOT_READY;
    __atomic_compare_exchange_n(
        &file->mAsyncResult, &pending, result, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    // The reader waiting for it, or the fill that left it to a later pass, has it now.
    signalFileWork();
}

ZEVO_RESULT UserFile::reallyAsyncRead(AsyncReadInfo* info, unsigned int* bytesRead, bool blocking)
{
    ZEVO_FILE_ASYNCREAD_CALLBACK asyncRead = asyncReadCallback();
    if (!asyncRead)
        return File::reallyAsyncRead(info, bytesRead, blocking);

    {
        std::lock_guard<std::mutex> lock(mCancelLock);
        if (givenUp()) {
            if (bytesRead)
                *bytesRead = 0;
            return ZEVO_ERR_FILE_BAD;
        }
        __atomic_store_n(&sUserFileInfoOffset,
            reinterpret_cast<char*>(&mAsyncReadInfo) - reinterpret_cast<char*>(this), __ATOMIC_RELAXED);
        info->handle = mHandle;
        info->userdata = mUserData;
        mReadStarted = std::chrono::steady_clock::now();
        __atomic_store_n(&mAsyncResult, ZEVO_ERR_NOT_READY, __ATOMIC_RELEASE);
        __atomic_store_n(&info->done, &asyncDone, __ATOMIC_RELEASE);
        ZEVO_RESULT result = asyncRead(info, mUserData);
        if (result != ZEVO_OK) {
            __atomic_store_n(&info->done, (ZEVO_FILE_ASYNCDONE_FUNC) nullptr, __ATOMIC_RELEASE);
            __atomic_store_n(&mAsyncResult, ZEVO_OK, __ATOMIC_RELEASE);
            if (bytesRead)
                *bytesRead = 0;
            return result;
        }
    }
    if (blocking) {
        // The wait is bounded: the read is cancelled when whoever reads gives the source up, or when it
        // outlives the time-out.
        const auto deadline = std::chrono::steady_clock::now()
            + std::chrono::milliseconds(netGetTimeout() > 0 ? netGetTimeout() : 1);
        FileWaits& waits = fileWaits();
        bool cancel = false;
        {
            std::unique_lock<std::mutex> lock(waits.mutex);
            while (__atomic_load_n(&mAsyncResult, __ATOMIC_ACQUIRE) == ZEVO_ERR_NOT_READY) {
                const auto now = std::chrono::steady_clock::now();
                if (givenUp() || now >= deadline) {
                    cancel = true;
                    break;
                }
                const auto step = now + std::chrono::milliseconds(waits.stepMs);
                waits.changed.wait_until(lock, step < deadline ? step : deadline);
            }
        }
        if (cancel) {
            fileLog(ZEVO_DEBUG_FILE | ZEVO_DEBUG_WARNING, __LINE__, "UserFile::reallyAsyncRead",
                "%p    read at %u not completed: cancelled\n", (void*)this, info->offset);
            cancelRead(info);
        }
    } else if (__atomic_load_n(&mAsyncResult, __ATOMIC_ACQUIRE) == ZEVO_ERR_NOT_READY) {
        return ZEVO_ERR_NOT_READY;
    }
    if (bytesRead)
        *bytesRead = info->bytesread;
    ZEVO_RESULT result = __atomic_load_n(&mAsyncResult, __ATOMIC_ACQUIRE);
    // The read is over: later fills must not take its result for an outstanding one.
    __atomic_store_n(&mAsyncResult, ZEVO_OK, __ATOMIC_RELEASE);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// File threads

FileThread::FileThread() : mCursor(nullptr), mActive(false), mCrit(nullptr), mKind(0), mOwned(false), mSeenWork(0)
{
    mNode.setData(this);
    mCursor = &mFileHead;
}

ZEVO_RESULT FileThread::init(int kind, bool singleFile, SystemI* system)
{
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "FileThread::init", "created thread for %p\n", (void*)this);
    mKind = kind;
    mOwned = singleFile;
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mCrit, false));
    __atomic_store_n(&mActive, true, __ATOMIC_RELEASE);
    // The pause between passes is the wait at the end of each pass, which queued work cuts short.
    ZEVO_CHECK_RESULT(mThread.initThread("Zevo file thread", threadFunc, this, 3, ZEVO_THREAD_PRIORITY_ABOVE_NORMAL,
                                         16384, false, 0, singleFile ? system : nullptr, true));
    fileLog(ZEVO_DEBUG_FILE, __LINE__, "FileThread::init", "done\n");
    return ZEVO_OK;
}

ZEVO_RESULT FileThread::release()
{
    __atomic_store_n(&mActive, false, __ATOMIC_RELEASE);
    // Ends the wait between passes.
    signalFileWork();
    ZEVO_RESULT result = mThread.closeThread();
    // Files still open (a stream that outlives the engine) fill their blocks themselves from now on; a reader
    // waiting for one of them is woken to do so.
    while (!mFileHead.isEmpty()) {
        LinkedListNode* node = mFileHead.getNext();
        __atomic_store_n(&((File*)node->getData())->mFileThread, (FileThread*)nullptr, __ATOMIC_RELEASE);
        node->removeNode();
    }
    signalFileWork();
    {
        std::lock_guard<std::recursive_mutex> threads(fileThreadsLock());
        if (sSharedFileThread == this) {
            sSharedFileThread = nullptr;
            __atomic_store_n(&gGlobals->mFileThreadId, (uint64_t)0, __ATOMIC_RELAXED);
        }
    }
    if (mCrit) {
        ZEVO_OS_CriticalSection_Free(mCrit, false);
        mCrit = nullptr;
    }
    ZEVO_DELETE(this);
    return result;
}

void FileThread::threadFunc(void* userData) { ((FileThread*)userData)->servePass(); }

void FileThread::servePass()
{
    if (!__atomic_load_n(&mActive, __ATOMIC_ACQUIRE))
        return;
    FileWaits& waits = fileWaits();
    {
        std::lock_guard<std::mutex> lock(waits.mutex);
        mSeenWork = waits.work;
    }
    ZEVO_OS_CriticalSection_Enter(mCrit);
    mCursor = mFileHead.getNext();
    while (mCursor != &mFileHead) {
        File* file = (File*)mCursor->getData();
        mCursor = mCursor->getNext();
        if (file->hasFlag(ZEVO_FILE_FLAG_FLIPQUEUED)) {
            ZEVO_OS_CriticalSection_Leave(mCrit);
            file->flip(false);
            ZEVO_OS_CriticalSection_Enter(mCrit);
        }
    }
    ZEVO_OS_CriticalSection_Leave(mCrit);

    // Until work is queued (a fill, a completed user read, the stop), or a step at most; the ends of other
    // files' fills do not call for a pass.
    std::unique_lock<std::mutex> lock(waits.mutex);
    waits.changed.wait_for(lock, std::chrono::milliseconds(waits.stepMs), [&] {
        return waits.work != mSeenWork || !__atomic_load_n(&mActive, __ATOMIC_ACQUIRE);
    });
}

ZEVO_RESULT shutdownFileThreads()
{
    Globals* g = gGlobals;
    ZEVO_RESULT first = ZEVO_OK;
    for (;;) {
        FileThread* thread = nullptr;
        {
            // Each thread is stopped outside the lock: a stop waits for the thread's pass.
            std::lock_guard<std::recursive_mutex> threads(fileThreadsLock());
            if (g->mFileThreads.isEmpty())
                break;
            LinkedListNode* node = g->mFileThreads.getNext();
            thread = (FileThread*)node->getData();
            node->removeNode();
        }
        ZEVO_RESULT result = thread->release();
        if (result != ZEVO_OK && first == ZEVO_OK)
            first = result;
    }
    return first;
}

} // namespace Zevo
