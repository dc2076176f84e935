// The profiler transport's receiving side: a transport connects to a loopback peer, which sends whatever bytes
// come and closes; the transport is pumped until it has dropped the peer. A module of one packet type answers
// every packet with a packet of its own, so subscriptions the bytes ask for are served too.
#include "zevo_profile.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sched.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const uint8_t kModuleType = 7;

class EchoModule : public Zevo::ProfileModule
{
public:
    uint8_t getType() override { return kModuleType; }
    ZEVO_RESULT release() override { return ZEVO_OK; }
    ZEVO_RESULT getNextPacket(uint8_t* type, uint8_t* subtype) override
    {
        *type = mPending ? kModuleType : (uint8_t)Zevo::PROFILE_PACKET_TYPE_NONE;
        *subtype = 0;
        return ZEVO_OK;
    }
    ZEVO_RESULT sendPacket(Zevo::ProfilePacketContext* context) override
    {
        mPending = false;
        struct
        {
            Zevo::ProfilePacketHeader header;
            uint8_t body[16];
        } packet;
        memset(&packet, 0, sizeof(packet));
        packet.header.size = (uint32_t)sizeof(packet);
        packet.header.type = kModuleType;
        return context->writePacket(&packet.header);
    }
    ZEVO_RESULT onPacket(const Zevo::ProfilePacketHeader*, Zevo::ProfileClient*) override
    {
        mPending = true;
        return ZEVO_OK;
    }
    ZEVO_RESULT onClientConnected(Zevo::ProfileClient*) override
    {
        mConnected++;
        return ZEVO_OK;
    }
    ZEVO_RESULT onClientDisconnected(Zevo::ProfileClient*) override
    {
        mDisconnected++;
        return ZEVO_OK;
    }

    bool mPending = false;
    int mConnected = 0;
    int mDisconnected = 0;
};

struct Peer
{
    Zevo::Profile* profile = nullptr;
    EchoModule module;
    int listener = -1;
    unsigned short port = 0;
};

[[noreturn]] void stop(const char* why)
{
    // A harness that cannot set itself up must not pass every input unseen.
    fprintf(stderr, "fuzz_profile_packets: %s: %s\n", why, strerror(errno));
    abort();
}

// The transport connects out to a loopback listener of the harness, as the tool's live update does to an
// engine. The harness writes the bytes and closes first, so the many short connections wait out their close
// on the listener's side, where they do not hold up the next connection's port.
Peer* peer()
{
    static Peer* made = [] {
        Peer* p = new Peer;
        p->listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (p->listener < 0 || bind(p->listener, (sockaddr*)&address, sizeof(address)) != 0
            || listen(p->listener, 16) != 0 || getsockname(p->listener, (sockaddr*)&address, &length) != 0)
            stop("no loopback listener");
        p->port = ntohs(address.sin_port);
        if (Zevo::Profile::create(&p->profile, false, 0) != ZEVO_OK || p->profile->addModule(&p->module) != ZEVO_OK)
            stop("no transport");
        return p;
    }();
    return made;
}

// Pumps until `done` holds; a bounded number of passes.
template <typename Condition>
bool pumpUntil(Peer* p, Condition done)
{
    for (int i = 0; i < 200000; i++) {
        p->profile->init();
        if (done())
            return true;
        sched_yield();
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Peer* p = peer();
    if (size > 0x10000)
        return 0;
    const int disconnectedBefore = p->module.mDisconnected;
    if (p->profile->connect(p->port, "127.0.0.1") != ZEVO_OK)
        stop("the transport does not connect");
    const int other = accept(p->listener, nullptr, nullptr);
    if (other < 0)
        stop("no connection to accept");
    // The whole input fits the loopback buffers, so it is there before the transport reads: a pump between
    // pieces would find a packet cut short and wait for its rest. The end of the bytes follows it.
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(other, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += (size_t)n;
    }
    shutdown(other, SHUT_WR);
    pumpUntil(p, [&] { return p->module.mDisconnected > disconnectedBefore; });
    // A connection the transport kept (it waits for more bytes) goes now, so inputs do not pile up.
    p->profile->disconnectAll();
    close(other);
    return 0;
}
