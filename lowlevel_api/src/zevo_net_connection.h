// A byte stream to an HTTP server: a plain TCP socket or a TLS session over one. A thread of the connection's
// own reads ahead into a buffer, so that what has arrived can be told without waiting on the server; exact and
// line reads take from that buffer, and a cancel that another thread may call wakes a read that waits.
#pragma once

#include "zevo_common.h"
#include "zevo_os_misc.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Zevo {

class NetConnection
{
public:
    NetConnection();
    virtual ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    /// Bytes the read-ahead holds: what can be read without waiting on the server.
    static const unsigned int kAheadSize = 256 * 1024;

    /// Sends every byte; failures are ZEVO_ERR_NET_SOCKET or the cancel's ZEVO_ERR_FILE_EOF.
    ZEVO_RESULT writeAll(const void* data, unsigned int size);
    /// Reads exactly `size` bytes; `got` (optional) counts what arrived before the end of the stream.
    ZEVO_RESULT readExact(void* buffer, unsigned int size, unsigned int* got);
    /// Reads up to a line feed, dropping carriage returns; keeps at most `size` - 1 characters and a
    /// terminator and consumes the rest of a longer line.
    ZEVO_RESULT readLine(char* buffer, int size);
    /// Wakes a read or write that waits on another thread; it and every later one fail with end of file.
    void cancel();
    bool cancelled() const
    {
        return mCancelled.load(std::memory_order_acquire) || (mAbandon && __atomic_load_n(mAbandon, __ATOMIC_ACQUIRE));
    }
    /// A flag that, once set, counts as a cancel: the owner gave up (it is looked at every 10 ms at least).
    void setAbandon(const bool* flag) { mAbandon = flag; }
    /// Bytes that arrived and were not read yet; `ended` (optional) tells that no more will come (the end of
    /// the data, a failure, the time-out or a cancel), so that a read returns at once.
    unsigned int available(bool* ended);
    /// Waits at most `ms` for `bytes` to have arrived or for the end; true when a read of them will not wait.
    bool waitAvailable(unsigned int bytes, unsigned int ms);
    /// Copies up to `size` of the bytes that arrived and were not read yet, leaving them to be read; their count.
    unsigned int peek(unsigned char* out, unsigned int size);

protected:
    /// At least one byte into `buffer`, or the end (ZEVO_ERR_FILE_EOF), or a failure; waits while nothing
    /// has arrived, at most the network time-out (then ZEVO_ERR_HTTP_TIMEOUT), and wakes on interrupt().
    /// Called on the read-ahead thread only.
    virtual ZEVO_RESULT receive(void* buffer, unsigned int size, unsigned int* got) = 0;
    virtual ZEVO_RESULT send(const void* data, unsigned int size, unsigned int* sent) = 0;
    /// Called once by cancel, possibly on another thread: must only wake the waiting side.
    virtual void interrupt() { }
    /// Stops the read-ahead thread; a connection calls it first in its destructor, while receive() is still
    /// its own.
    void stopReading();

private:
    /// Takes at least one byte out of the read-ahead, waiting for it; ZEVO_OK, or why nothing more comes.
    ZEVO_RESULT take(unsigned char* out, unsigned int size, unsigned int* got);
    void startReading();
    void readAhead();
    static void readAheadThread(void* connection);

    std::atomic<bool> mCancelled;
    const bool* mAbandon = nullptr;
    std::mutex mLock;
    std::condition_variable mChanged;
    ZEVO_OS_THREAD mReader;
    bool mReaderStarted;
    bool mReaderStop;
    unsigned char* mAhead;
    unsigned int mAheadStart;
    unsigned int mAheadCount;
    /// Why the read-ahead ended; ZEVO_OK while it runs.
    ZEVO_RESULT mEnd;
    bool mEnded;
};

/// Connects to `host`:`port`; with `secure`, over TLS 1.2 or later with the server's certificate chain
/// checked against the system trust store (OpenSSL's default paths, SSL_CERT_FILE included) and its name
/// against `host`. A failed connect, handshake or check gives ZEVO_ERR_NET_CONNECT. An `abandon` flag (optional)
/// that becomes true gives up the name lookup, the connect or the handshake within 10 ms (ZEVO_ERR_NET_CONNECT),
/// and counts as a cancel of the connection made.
ZEVO_RESULT netOpenConnection(const char* host, unsigned short port, bool secure, NetConnection** connection,
    const bool* abandon = nullptr);

} // namespace Zevo
