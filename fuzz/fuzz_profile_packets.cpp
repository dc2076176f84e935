// The profiler transport's receiving side: a peer connects over loopback, sends whatever bytes come and
// closes; the listening transport is pumped until it has dropped the peer. A module of one packet type
// answers every packet with a packet of its own, so subscriptions the bytes ask for are served too.
#include "zevo_profile.h"

#include <arpa/inet.h>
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

struct Server
{
    Zevo::Profile* profile = nullptr;
    EchoModule module;
    unsigned short port = 0;
};

unsigned short freeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    unsigned short port = 0;
    if (probe >= 0 && bind(probe, (sockaddr*)&address, sizeof(address)) == 0
        && getsockname(probe, (sockaddr*)&address, &length) == 0)
        port = ntohs(address.sin_port);
    if (probe >= 0)
        close(probe);
    return port;
}

Server* server()
{
    static Server* made = [] {
        Server* s = new Server;
        s->port = freeLoopbackPort();
        if (!s->port || Zevo::Profile::create(&s->profile, true, s->port, "127.0.0.1") != ZEVO_OK
            || s->profile->addModule(&s->module) != ZEVO_OK || s->profile->init() != ZEVO_OK) {
            // A harness that cannot set itself up must not pass every input unseen.
            fprintf(stderr, "fuzz_profile_packets: the transport does not listen on loopback\n");
            abort();
        }
        return s;
    }();
    return made;
}

// Pumps until `done` holds; a bounded number of passes, so a transport that never lets go shows as a hang
// only if the pump itself does not return.
template <typename Condition>
bool pumpUntil(Server* s, Condition done)
{
    for (int i = 0; i < 200000; i++) {
        s->profile->init();
        if (done())
            return true;
        sched_yield();
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Server* s = server();
    if (size > 0x10000)
        return 0;
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    if (peer < 0)
        return 0;
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(s->port);
    const int connectedBefore = s->module.mConnected;
    const int disconnectedBefore = s->module.mDisconnected;
    if (connect(peer, (sockaddr*)&address, sizeof(address)) != 0) {
        fprintf(stderr, "fuzz_profile_packets: cannot connect to the transport\n");
        abort();
    }
    pumpUntil(s, [&] { return s->module.mConnected > connectedBefore; });
    // The whole input fits the loopback buffers, so it goes before the transport reads: a pump between the
    // pieces would find a packet cut short and wait for its rest.
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(peer, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += (size_t)n;
    }
    // End of the bytes: the transport reads to the end and drops the peer. The peer's socket is then reset
    // rather than closed, so that thousands of runs leave no sockets waiting out their close on loopback.
    shutdown(peer, SHUT_WR);
    pumpUntil(s, [&] { return s->module.mDisconnected > disconnectedBefore; });
    const linger reset = { 1, 0 };
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    close(peer);
    // A peer the transport kept (it waits for more bytes) goes now, so inputs do not pile up.
    s->profile->disconnectAll();
    s->profile->init();
    return 0;
}
