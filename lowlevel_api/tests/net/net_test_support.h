// Helpers of the socket and profiler tests: captured engine log lines, a raw loopback peer, bounded waits.
#pragma once

#include "zevo_common.h"
#include "zevo_profile.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZevoTest {
class LogCapture;
}

namespace nettest {

/// Routes the engine logger into memory for the life of the object (log, warning and error levels).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Lines of `level` (a debug level bit) that contain `fragment`.
    int count(uint32_t level, const std::string& fragment) const;
    bool contains(uint32_t level, const std::string& fragment) const { return count(level, fragment) > 0; }
    std::string dump() const;

private:
    std::unique_ptr<ZevoTest::LogCapture> mCapture;
};

/// A profiler data source of the tests: sends queued payloads as packets of its type, records what arrives and
/// which clients come and go.
class RecordingModule : public Zevo::ProfileModule
{
public:
    explicit RecordingModule(uint8_t type)
        : mType(type)
    {
    }

    uint8_t getType() override { return mType; }
    ZEVO_RESULT release() override;
    ZEVO_RESULT getNextPacket(uint8_t* type, uint8_t* subtype) override;
    /// Writes the first queued payload `mWritesPerCall` times (stopping at a failure) and returns the last result.
    ZEVO_RESULT sendPacket(Zevo::ProfilePacketContext* context) override;
    ZEVO_RESULT onPacket(const Zevo::ProfilePacketHeader* packet, Zevo::ProfileClient* client) override;
    ZEVO_RESULT onClientConnected(Zevo::ProfileClient* client) override;
    ZEVO_RESULT onClientDisconnected(Zevo::ProfileClient* client) override;

    void queue(const std::vector<uint8_t>& payload);
    void queue(const std::string& text) { queue(std::vector<uint8_t>(text.begin(), text.end())); }
    size_t outgoingCount();
    size_t receivedCount();
    size_t connectedCount();
    size_t disconnectedCount();

    uint8_t mType;
    bool mReleased = false;
    int mSendCalls = 0;
    int mWritesPerCall = 1;
    ZEVO_RESULT mLastWriteResult = ZEVO_OK;
    std::mutex mMutex;
    std::vector<std::vector<uint8_t>> mOutgoing;
    std::vector<std::vector<uint8_t>> mReceived;
    std::vector<uint8_t> mReceivedSubtypes;
    /// The thread each packet was dispatched on.
    std::vector<std::thread::id> mReceivedThreads;
    std::vector<Zevo::ProfileClient*> mConnected;
    std::vector<Zevo::ProfileClient*> mDisconnected;
};

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

/// A free loopback port, kept bound (not listening) so that no other socket on the machine is given it
/// before the code under test listens there (leased_port.h); 0 when none can be had.
unsigned short findFreePort();

/// Polls `condition` until it holds or `timeoutMs` passes; true when it held.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

/// A plain socket of the test's own, independent of the code under test.
class RawPeer
{
public:
    RawPeer() = default;
    explicit RawPeer(int fd)
        : mFd(fd)
    {
    }
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    /// Blocking connect to 127.0.0.1:`port`.
    bool connectTo(unsigned short port);
    /// Listener on 127.0.0.1 at an ephemeral port; the port is returned.
    unsigned short listenAny();
    /// Accepts one connection of a listener, waiting at most `timeoutMs`.
    int acceptOne(int timeoutMs = 5000);

    bool sendBytes(const void* data, size_t size);
    bool sendBytes(const std::vector<uint8_t>& data) { return sendBytes(data.data(), data.size()); }
    /// Bytes waiting to be read.
    int available() const;
    /// Reads exactly `size` bytes that are already waiting (call after waiting for available()).
    std::vector<uint8_t> take(size_t size);
    /// True when the peer has closed: a read returns 0 or fails with a reset.
    bool closedByPeer();
    void close();
    int fd() const { return mFd; }

private:
    int mFd = -1;
};

/// Packet of `type`/`subtype` with `payload` after the 12-byte header; time 0.
std::vector<uint8_t> makePacket(
    uint8_t type, uint8_t subtype, const std::vector<uint8_t>& payload, uint8_t version = 0);
/// Transport control packet subscribing to `type`/`subtype` with `interval`.
std::vector<uint8_t> makeControl(uint8_t type, uint8_t subtype, int32_t interval);

struct ParsedPacket
{
    uint32_t size;
    uint32_t time;
    uint8_t type;
    uint8_t subtype;
    uint8_t version;
    std::vector<uint8_t> payload;
};

/// Splits a byte stream into packets; false when the stream does not frame exactly.
bool parsePackets(const std::vector<uint8_t>& stream, std::vector<ParsedPacket>* out);

} // namespace nettest
