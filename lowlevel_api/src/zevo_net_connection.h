// A byte stream to an HTTP server: a plain TCP socket or a TLS session over one, with a read-ahead buffer,
// exact and line reads and a cancel that another thread may call while a read waits.
#pragma once

#include "zevo_common.h"

#include <atomic>

namespace Zevo {

class NetConnection
{
public:
    NetConnection();
    virtual ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    /// Sends every byte; failures are ZEVO_ERR_NET_SOCKET or the cancel's ZEVO_ERR_FILE_EOF.
    ZEVO_RESULT writeAll(const void* data, unsigned int size);
    /// Reads exactly `size` bytes; `got` (optional) counts what arrived before the end of the stream.
    ZEVO_RESULT readExact(void* buffer, unsigned int size, unsigned int* got);
    /// Reads up to a line feed, dropping carriage returns; keeps at most `size` - 1 characters and a
    /// terminator and consumes the rest of a longer line.
    ZEVO_RESULT readLine(char* buffer, int size);
    /// Wakes a read or write that waits on another thread; it and every later one fail with end of file.
    void cancel();
    bool cancelled() const { return mCancelled.load(std::memory_order_acquire); }

protected:
    /// At least one byte into `buffer`, or the end (ZEVO_ERR_FILE_EOF), or a failure; waits while nothing
    /// has arrived, looking at the cancel flag at least once a millisecond.
    virtual ZEVO_RESULT receive(void* buffer, unsigned int size, unsigned int* got) = 0;
    virtual ZEVO_RESULT send(const void* data, unsigned int size, unsigned int* sent) = 0;
    /// Called once by cancel, possibly on another thread: must only wake the waiting side.
    virtual void interrupt() { }

private:
    ZEVO_RESULT fill();

    std::atomic<bool> mCancelled;
    unsigned char mAhead[4096];
    unsigned int mAheadPos;
    unsigned int mAheadEnd;
};

/// Connects to `host`:`port`; with `secure`, over TLS 1.2 or later with the server's certificate chain
/// checked against the system trust store (OpenSSL's default paths, SSL_CERT_FILE included) and its name
/// against `host`. A failed connect, handshake or check gives ZEVO_ERR_NET_CONNECT.
ZEVO_RESULT netOpenConnection(const char* host, unsigned short port, bool secure, NetConnection** connection);

} // namespace Zevo
