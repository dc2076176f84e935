// File layer: every byte that codecs and streams read comes through a File. Back-ends: disk, memory,
// user callbacks and a null source; optional block buffering, double buffering served by a file thread,
// a start offset and length window, byte swapping and an unscrambling key.
#pragma once

#include "zevo_common.h"
#include "zevo_file_types.h"
#include "zevo_linkedlist.h"
#include "zevo_os_misc.h"
#include "zevo_thread.h"

#include <chrono>
#include <mutex>

namespace Zevo {

class SystemI;
class FileThread;

/// Usage categories of read bytes; ZEVO_FILE_CATEGORY_MAX means "not counted".
enum
{
    ZEVO_FILE_CATEGORY_SAMPLE = 0,
    ZEVO_FILE_CATEGORY_STREAM = 1,
    ZEVO_FILE_CATEGORY_OTHER = 2,
    ZEVO_FILE_CATEGORY_MAX = 3
};

/// File flag bits.
enum
{
    ZEVO_FILE_FLAG_SEEKABLE = 0x1,
    ZEVO_FILE_FLAG_KEEPNAME = 0x2,
    ZEVO_FILE_FLAG_SWAPENDIAN = 0x8,
    ZEVO_FILE_FLAG_BUSY = 0x10,
    ZEVO_FILE_FLAG_WAITING = 0x20,
    ZEVO_FILE_FLAG_FLIPQUEUED = 0x80,
    ZEVO_FILE_FLAG_FILLED_FRONT = 0x100,
    ZEVO_FILE_FLAG_FILLED_BACK = 0x200,
    ZEVO_FILE_FLAG_XORFIRST = 0x400,
    ZEVO_FILE_FLAG_HIGHPRIORITY = 0x1000,
    // Marks kept by sound creation: a memory-backed file, a stream's file.
    ZEVO_FILE_FLAG_MEMORY = 0x10000,
    ZEVO_FILE_FLAG_STREAM = 0x20000
};

#define ZEVO_FILE_NAME_SIZE 256
#define ZEVO_FILE_KEY_SIZE 32
#define ZEVO_FILE_DOUBLEBUFFER_MIN 2048

/// Reverses the bit order of a byte: the scrambling permutation shared with the sample-bank writer.
inline uint8_t fileReverseBits(uint8_t b)
{
    b = (uint8_t)(((b & 0xF0) >> 4) | ((b & 0x0F) << 4));
    b = (uint8_t)(((b & 0xCC) >> 2) | ((b & 0x33) << 2));
    b = (uint8_t)(((b & 0xAA) >> 1) | ((b & 0x55) << 1));
    return b;
}

class File
{
public:
    File();
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    /// Resets every position, buffer and asynchronous field; category becomes "not counted".
    ZEVO_RESULT init(SystemI* system, int length, unsigned int blockSize);
    /// `name` is a file name, or for a memory file the address of the memory.
    ZEVO_RESULT open(const char* name, int length, unsigned int startOffset, const char* key);
    ZEVO_RESULT close();
    ZEVO_RESULT read(void* buffer, unsigned int elementSize, unsigned int count, unsigned int* elementsRead);
    ZEVO_RESULT seek(int offset, int origin);
    ZEVO_RESULT tell(unsigned int* position);
    ZEVO_RESULT getStartOffset(unsigned int* offset);
    ZEVO_RESULT getName(char** name);
    ZEVO_RESULT setStartOffset(unsigned int offset);
    /// The failure a read given up by the reader left (a seek's read cancelled at a later seek or a release)
    /// is the reader's, not the source's: it is dropped, so that a later read of those bytes is made anew.
    /// Called once the reader that gave it up reads no more; a fill still queued is left to tell its outcome.
    void forgetGivenUpRead();
    /// A fill queued to the file thread ahead of the reader is cancelled and waited for, its failure forgotten:
    /// a seek reads what it needs anew instead of waiting for a read of the old position that may never come.
    void dropReadAhead();
    ZEVO_RESULT cancel();
    /// Switches to two blocks of `size` bytes (rounded to the block size) filled ahead by a file thread.
    /// `existingData` (one old block) is what the caller's former buffer held.
    ZEVO_RESULT enableDoubleBuffer(unsigned int size, void* existingData);
    ZEVO_RESULT getFileThread();
    /// Moves a file that still reads through a caller-owned buffer onto a heap buffer of its own.
    ZEVO_RESULT setBuffer(void* buffer, bool owned);
    bool usesExternalBuffer() const { return mBuffer && !mBufferMemory; }
    /// The result of the source's last read that failed (a disk error), ZEVO_OK while none did or since a read
    /// past where it failed worked.
    ZEVO_RESULT sourceFailure() const { return __atomic_load_n(&mFailure, __ATOMIC_ACQUIRE); }
    /// Forgets a failed read at `from` or after it (the block that holds `from` included), so that the next read
    /// of those bytes asks the source again (after a look that may find nothing, as at a file's end). A failure
    /// before it (a fill ahead of the look, on the file thread) stays: those bytes were never read.
    void forgetFailureFrom(unsigned int from)
    {
        const unsigned int block = mBlockSize ? from / mBlockSize * mBlockSize : from;
        if (__atomic_load_n(&mFailure, __ATOMIC_ACQUIRE) == ZEVO_OK || __atomic_load_n(&mDataEnd, __ATOMIC_ACQUIRE) < block)
            return;
        __atomic_store_n(&mFailure, ZEVO_OK, __ATOMIC_RELAXED);
        __atomic_store_n(&mDataEnd, 0xFFFFFFFFu, __ATOMIC_RELEASE);
    }

    // Typed reads: one element each, so the swap flag applies to the 2- and 4-byte forms.
    ZEVO_RESULT getByte(unsigned char* value);
    ZEVO_RESULT getByte(unsigned short* value);
    ZEVO_RESULT getByte(unsigned int* value);
    ZEVO_RESULT getByte(signed char* value);
    ZEVO_RESULT getWord(unsigned short* value);
    ZEVO_RESULT getWord(unsigned int* value);
    ZEVO_RESULT getWord(short* value);
    ZEVO_RESULT getDword(unsigned int* value);
    ZEVO_RESULT getDword(int* value);

    // Back-end operations.
    virtual ZEVO_RESULT getMetadata(void** tags);
    virtual ZEVO_RESULT getSize(int* size);
    virtual ZEVO_RESULT getMemoryPointer(void** pointer, unsigned int size);
    virtual ZEVO_RESULT reallyOpen(const char* name, int* fileSize) = 0;
    virtual ZEVO_RESULT reallyClose() = 0;
    virtual ZEVO_RESULT reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead) = 0;
    virtual ZEVO_RESULT reallySeek(unsigned int position) = 0;
    virtual ZEVO_RESULT reallyCancel(AsyncReadInfo* info);
    virtual ZEVO_RESULT reallyAsyncRead(AsyncReadInfo* info, unsigned int* bytesRead, bool blocking);
    /// A read left running by a fill (reallyAsyncRead not blocking) that outlived the time-out is cancelled:
    /// it has failed, and the fill ends with the failure. None of a file that reads its source in place.
    virtual void endOverdueRead() { }
    /// Whether the next `bytes` of the source can be read without waiting on a server, waiting at most
    /// `waitMs` for them; a source that has ended or failed is ready (its reads return at once).
    virtual bool sourceReady(unsigned int bytes, unsigned int waitMs);
    /// Whether the next `bytes` (one block at most) at the read position are filled, waiting at most `waitMs`
    /// for a fill of the file thread: a read position the blocks do not hold (after a seek, or once the reader
    /// caught up) has its block queued on the file thread first, so that the read never fills it itself. A file
    /// without a file thread reads in place: always ready.
    bool filledAhead(unsigned int bytes, unsigned int waitMs);
    /// Whether no fill is queued any more, waiting at most `waitMs` for the one queued to end.
    bool queuedFillEnded(unsigned int waitMs);
    /// While set, a read that would wait for the source (its block not filled yet) reads no further: it queues
    /// the block on the file thread and returns ZEVO_ERR_NOT_READY, and notes that in `mRefused`.
    void setReadsWait(bool wait)
    {
        mNoWait = !wait;
        mRefused = false;
    }
    bool readRefused() const { return mRefused; }
    /// The bytes a read takes now without waiting on a server (`kAtHandUnknown`: a source that cannot tell), and
    /// whether the source has no more to come (its reads return at once).
    virtual unsigned int bytesAtHand(bool* ended);
    static const unsigned int kAtHandUnknown = 0xFFFFFFFFu;
    /// The sound's open is over (its codec read what it scans at the start and the end).
    virtual void opened();
    /// Whether the source's end can be read without first waiting for all of it: the optional reads of an
    /// open (tags at the end, an index scan) are left out where it cannot.
    virtual bool endAtHand();
    /// Whether an unbuffered source that cannot seek reaches `position` anyway: its back-end keeps those bytes or
    /// reads on to them.
    virtual bool keeps(unsigned int position) const;
    /// Whether the source comes from a server: its end may be where a transfer stopped, short of the data a
    /// file's header promises, which no sample is padded over.
    virtual bool remote() const { return false; }
    /// Whether the game's own callbacks serve the source, which may take any time for a read.
    virtual bool servedByGame() const { return false; }

    /// One pass of a fill of the next block; blocking or from the file thread.
    ZEVO_RESULT flip(bool blocking);
    /// Returns once no fill of this file runs or waits to be served: the end of the fill wakes it.
    void waitForFill();

    void setCategory(int category) { mCategory = category; }
    /// Flags change atomically: the reader and the file thread both set and clear them.
    void setFlag(unsigned int flag, bool on)
    {
        if (on)
            __atomic_or_fetch(&mFlags, flag, __ATOMIC_ACQ_REL);
        else
            __atomic_and_fetch(&mFlags, ~flag, __ATOMIC_ACQ_REL);
    }
    bool hasFlag(unsigned int flag) const { return (__atomic_load_n(&mFlags, __ATOMIC_ACQUIRE) & flag) != 0; }
    /// The window's length, -1 while unknown: the file thread sets it when a fill meets the source's end.
    int windowLength() const { return __atomic_load_n(&mLength, __ATOMIC_ACQUIRE); }

    LinkedListNode mNode;
    int mLength;
    int mFileSize;
    void* mUserData;
    void* mHandle;
    int mCategory;
    char mName[ZEVO_FILE_NAME_SIZE];
    char mKey[ZEVO_FILE_KEY_SIZE];
    int mKeyLength;
    int mKeyIndex;
    unsigned int mBufferPos;
    unsigned int mBufferSkip;
    unsigned int mBlockSize;
    unsigned int mBlockOffset;
    unsigned int mCurrentPosition;
    unsigned int mNextPosition;
    unsigned int mFetchPosition;
    unsigned int mStartOffset;
    int mPercentBuffered;
    ZEVO_RESULT mFlipResult;
    FileThread* mFileThread;
    int mPendingFlips;
    unsigned int mFlags;
    SystemI* mSystem;
    AsyncReadInfo mAsyncReadInfo;
    unsigned int mAsyncRead;
    ZEVO_RESULT mAsyncResult;
    unsigned char* mBuffer;
    void* mBufferMemory;
    unsigned int mBufferSize;
    bool mCancel;
    /// A non-blocking asynchronous read was left running by a fill pass.
    bool mAsyncPending;
    /// Set by close: no read of the source starts after it, so that the close waits for no new one.
    bool mClosing = false;
    /// Where the source's data really ended (a read met the end before the size it claimed), 0xFFFFFFFF while
    /// unknown; written by fills on the file thread, read by the reader.
    unsigned int mDataEnd = 0xFFFFFFFFu;
    /// Why the source stopped at mDataEnd when a read failed there (ZEVO_OK: its end, or no failure): the bytes
    /// before it are read as they came, and the read that reaches it returns this error.
    ZEVO_RESULT mFailure = ZEVO_OK;
    /// The first position the blocks hold since they were last placed anew (a seek): the blocks before it
    /// hold nothing of the source.
    unsigned int mFilledFrom = 0;
    /// Reads that would wait are refused (setReadsWait), and one was; the reader's own.
    bool mNoWait = false;
    bool mRefused = false;

protected:
    /// Queues the fill of the block at mNextPosition on the file thread.
    void queueFill();
    ZEVO_RESULT checkBufferedStatus();
    /// Whether a fill that gave `result` failed after bytes the reader has still to read.
    bool servedBeforeFailure(ZEVO_RESULT result) const;
    ZEVO_RESULT seekAndReset();
    void addUsage(unsigned int bytes);
    void waitForQueuedFlip();
    void unscramble(unsigned char* data, unsigned int count);
    /// Notes where a read at `offset` that delivered `got` bytes left the source: at its end, or past an end
    /// noted before (the source grew).
    void noteDataEnd(unsigned int offset, unsigned int got, bool atEnd);
    /// Bytes from the read position up to the noted end of the data, or `wanted` when it lies further.
    unsigned int bytesBeforeDataEnd(unsigned int wanted) const;
    /// Notes a read that failed at `offset` with `result`: it ends the data there, with that error.
    void noteFailure(unsigned int offset, ZEVO_RESULT result);
    /// What a read at the end of the data returns: the failure that ended it, else the end of the file.
    ZEVO_RESULT endResult() const;
};

/// A file on disk through the OS layer.
class DiskFile : public File
{
public:
    DiskFile() : mOSHandle(nullptr) { }
    ZEVO_RESULT reallyOpen(const char* name, int* fileSize) override;
    ZEVO_RESULT reallyClose() override;
    ZEVO_RESULT reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead) override;
    ZEVO_RESULT reallySeek(unsigned int position) override;

    ZEVO_OS_FILE mOSHandle;
};

/// A block of memory whose address is given in place of the name.
class MemoryFile : public File
{
public:
    MemoryFile() : mMemory(nullptr), mPosition(0) { }
    ZEVO_RESULT getMemoryPointer(void** pointer, unsigned int size) override;
    ZEVO_RESULT reallyOpen(const char* name, int* fileSize) override;
    ZEVO_RESULT reallyClose() override;
    ZEVO_RESULT reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead) override;
    ZEVO_RESULT reallySeek(unsigned int position) override;

    const unsigned char* mMemory;
    unsigned int mPosition;
};

/// A source with a size but no data (user-filled sounds).
class NullFile : public File
{
public:
    NullFile() : mPosition(0) { }
    ZEVO_RESULT reallyOpen(const char* name, int* fileSize) override;
    ZEVO_RESULT reallyClose() override;
    ZEVO_RESULT reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead) override;
    ZEVO_RESULT reallySeek(unsigned int position) override;

    unsigned int mPosition;
};

/// A file served by user callbacks: the per-file ones, else the engine instance's.
class UserFile : public File
{
public:
    UserFile();
    ~UserFile() override;
    ZEVO_RESULT setUserCallbacks(ZEVO_FILE_OPEN_CALLBACK open, ZEVO_FILE_CLOSE_CALLBACK close,
                                 ZEVO_FILE_READ_CALLBACK read, ZEVO_FILE_SEEK_CALLBACK seek,
                                 ZEVO_FILE_ASYNCREAD_CALLBACK asyncRead, ZEVO_FILE_ASYNCCANCEL_CALLBACK asyncCancel);
    ZEVO_RESULT reallyOpen(const char* name, int* fileSize) override;
    ZEVO_RESULT reallyClose() override;
    ZEVO_RESULT reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead) override;
    ZEVO_RESULT reallySeek(unsigned int position) override;
    ZEVO_RESULT reallyCancel(AsyncReadInfo* info) override;
    ZEVO_RESULT reallyAsyncRead(AsyncReadInfo* info, unsigned int* bytesRead, bool blocking) override;
    void endOverdueRead() override;
    bool servedByGame() const override { return true; }

    ZEVO_FILE_OPEN_CALLBACK mOpenCallback;
    ZEVO_FILE_CLOSE_CALLBACK mCloseCallback;
    ZEVO_FILE_READ_CALLBACK mReadCallback;
    ZEVO_FILE_SEEK_CALLBACK mSeekCallback;
    ZEVO_FILE_ASYNCREAD_CALLBACK mAsyncReadCallback;
    ZEVO_FILE_ASYNCCANCEL_CALLBACK mAsyncCancelCallback;

private:
    ZEVO_FILE_OPEN_CALLBACK openCallback() const;
    ZEVO_FILE_CLOSE_CALLBACK closeCallback() const;
    ZEVO_FILE_READ_CALLBACK readCallback() const;
    ZEVO_FILE_SEEK_CALLBACK seekCallback() const;
    ZEVO_FILE_ASYNCREAD_CALLBACK asyncReadCallback() const;
    ZEVO_FILE_ASYNCCANCEL_CALLBACK asyncCancelCallback() const;
    bool usesAsync() const;
    /// Whoever reads has given the source up: the file closes, its open was abandoned, or its engine instance
    /// is being released. No read starts then, and a blocking one waits no longer.
    bool givenUp() const;
    /// Cancels the read in flight through the game's cancel; one the cancel did not complete has failed.
    ZEVO_RESULT cancelRead(AsyncReadInfo* info);
    static void asyncDone(AsyncReadInfo* info, ZEVO_RESULT result);

    /// Orders the start of a read against its cancel: a cancel never falls between the two halves of a start.
    std::mutex mCancelLock;
    /// When the read in flight began.
    std::chrono::steady_clock::time_point mReadStarted;
};

/// A thread that fills queued blocks of double-buffered files.
class FileThread
{
public:
    FileThread();
    ZEVO_RESULT init(int kind, bool singleFile, SystemI* system);
    ZEVO_RESULT release();

    LinkedListNode mNode;
    Thread mThread;
    LinkedListNode mFileHead;
    LinkedListNode* mCursor;
    bool mActive;
    ZEVO_OS_CRITICALSECTION* mCrit;
    int mKind;
    bool mOwned;
    /// The count of queued work when the running pass began.
    unsigned long long mSeenWork;

private:
    static void threadFunc(void* userData);
    void servePass();
};

enum
{
    ZEVO_FILETHREAD_KIND_NETWORK = 3,
    ZEVO_FILETHREAD_KIND_SHARED = 4
};

/// Stops and frees every file thread.
ZEVO_RESULT shutdownFileThreads();
/// The longest a reader waiting for a fill, or an idle file thread, waits before it looks again (10 ms). Both
/// are woken as soon as what they wait for happens; tests lengthen the step to show nothing relies on it.
void setFileWaitStep(unsigned int ms);
/// Wakes every reader waiting on a fill or on the game's read, who looks again (a give-up it must see).
void wakeFileWaiters();
/// Takes or releases the global file-access lock.
ZEVO_RESULT lockFileAccess(bool on);

/// Adds read bytes to an engine instance's usage counter of a category (0 to 2).
void addFileUsage(SystemI* system, int category, unsigned int bytes);

} // namespace Zevo
