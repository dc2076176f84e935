#include "net_test_support.h"

#include "leased_port.h"
#include "zevo_debug.h"
#include "zevo_test_support.h"

#include <arpa/inet.h>
#include <chrono>
#include <errno.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace nettest {

namespace {

void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(value >> (8 * i)));
}

uint32_t readU32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}

} // namespace

LogCapture::LogCapture()
    : mCapture(new ZevoTest::LogCapture(ZEVO_DEBUG_LOG))
{
}

LogCapture::~LogCapture() = default;

int LogCapture::count(uint32_t level, const std::string& fragment) const
{
    int n = 0;
    for (const ZevoTest::LogLine& line : mCapture->lines())
        if ((line.level & level) && line.message.find(fragment) != std::string::npos)
            n++;
    return n;
}

std::string LogCapture::dump() const
{
    std::string all;
    for (const ZevoTest::LogLine& line : mCapture->lines())
        all += line.message;
    return all;
}

ZEVO_RESULT RecordingModule::release()
{
    mReleased = true;
    return ZEVO_OK;
}

ZEVO_RESULT RecordingModule::getNextPacket(uint8_t* type, uint8_t* subtype)
{
    std::lock_guard<std::mutex> lock(mMutex);
    *type = mOutgoing.empty() ? (uint8_t)Zevo::PROFILE_PACKET_TYPE_NONE : mType;
    *subtype = 0;
    return ZEVO_OK;
}

ZEVO_RESULT RecordingModule::sendPacket(Zevo::ProfilePacketContext* context)
{
    mSendCalls++;
    std::vector<uint8_t> packet;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mOutgoing.empty())
            return ZEVO_OK;
        packet = makePacket(mType, 0, mOutgoing.front());
        mOutgoing.erase(mOutgoing.begin());
    }
    ZEVO_RESULT result = ZEVO_OK;
    for (int i = 0; i < mWritesPerCall && result == ZEVO_OK; i++)
        result = context->writePacket((Zevo::ProfilePacketHeader*)packet.data());
    mLastWriteResult = result;
    return result;
}

ZEVO_RESULT RecordingModule::onPacket(const Zevo::ProfilePacketHeader* packet, Zevo::ProfileClient*)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const uint8_t* bytes = (const uint8_t*)packet;
    mReceived.emplace_back(bytes + sizeof(Zevo::ProfilePacketHeader), bytes + packet->size);
    mReceivedSubtypes.push_back(packet->subtype);
    mReceivedThreads.push_back(std::this_thread::get_id());
    return ZEVO_OK;
}

ZEVO_RESULT RecordingModule::onClientConnected(Zevo::ProfileClient* client)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mConnected.push_back(client);
    return ZEVO_OK;
}

ZEVO_RESULT RecordingModule::onClientDisconnected(Zevo::ProfileClient* client)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDisconnected.push_back(client);
    return ZEVO_OK;
}

void RecordingModule::queue(const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOutgoing.push_back(payload);
}

size_t RecordingModule::outgoingCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mOutgoing.size();
}

size_t RecordingModule::receivedCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReceived.size();
}

size_t RecordingModule::connectedCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mConnected.size();
}

size_t RecordingModule::disconnectedCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mDisconnected.size();
}

unsigned short findFreePort()
{
    return leaseLoopbackPort();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

RawPeer::~RawPeer()
{
    close();
}

void RawPeer::close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

bool RawPeer::connectTo(unsigned short port)
{
    close();
    mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(mFd, (sockaddr*)&address, sizeof(address)) == 0;
}

unsigned short RawPeer::listenAny()
{
    close();
    mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(mFd, (sockaddr*)&address, sizeof(address)) != 0 || listen(mFd, 4) != 0)
        return 0;
    socklen_t length = sizeof(address);
    getsockname(mFd, (sockaddr*)&address, &length);
    return ntohs(address.sin_port);
}

int RawPeer::acceptOne(int timeoutMs)
{
    pollfd pfd = { mFd, POLLIN, 0 };
    if (poll(&pfd, 1, timeoutMs) != 1)
        return -1;
    return accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC);
}

bool RawPeer::sendBytes(const void* data, size_t size)
{
    const char* p = (const char*)data;
    while (size > 0) {
        ssize_t sent = send(mFd, p, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += sent;
        size -= (size_t)sent;
    }
    return true;
}

int RawPeer::available() const
{
    int n = 0;
    if (ioctl(mFd, FIONREAD, &n) != 0)
        return -1;
    return n;
}

std::vector<uint8_t> RawPeer::take(size_t size)
{
    std::vector<uint8_t> data(size);
    size_t have = 0;
    while (have < size) {
        ssize_t got = recv(mFd, data.data() + have, size - have, MSG_DONTWAIT);
        if (got <= 0)
            break;
        have += (size_t)got;
    }
    data.resize(have);
    return data;
}

bool RawPeer::closedByPeer()
{
    char byte;
    ssize_t got = recv(mFd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

std::vector<uint8_t> makePacket(
    uint8_t type, uint8_t subtype, const std::vector<uint8_t>& payload, uint8_t version)
{
    std::vector<uint8_t> packet;
    appendU32(packet, (uint32_t)(12 + payload.size()));
    appendU32(packet, 0);
    packet.push_back(type);
    packet.push_back(subtype);
    packet.push_back(version);
    packet.push_back(0);
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

std::vector<uint8_t> makeControl(uint8_t type, uint8_t subtype, int32_t interval)
{
    std::vector<uint8_t> payload = { type, subtype };
    appendU32(payload, (uint32_t)interval);
    return makePacket(0, 0, payload);
}

bool parsePackets(const std::vector<uint8_t>& stream, std::vector<ParsedPacket>* out)
{
    size_t offset = 0;
    while (offset < stream.size()) {
        if (stream.size() - offset < 12)
            return false;
        const uint8_t* p = stream.data() + offset;
        ParsedPacket packet;
        packet.size = readU32(p);
        packet.time = readU32(p + 4);
        packet.type = p[8];
        packet.subtype = p[9];
        packet.version = p[10];
        if (packet.size < 12 || packet.size > stream.size() - offset)
            return false;
        packet.payload.assign(p + 12, p + packet.size);
        out->push_back(packet);
        offset += packet.size;
    }
    return true;
}

} // namespace nettest
