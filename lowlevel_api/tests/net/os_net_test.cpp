// The OS layer's socket functions against loopback peers of the test's own.
#include "net_test_support.h"

#include "zevo_net.h"
#include "zevo_os_net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using nettest::LogCapture;
using nettest::RawPeer;

namespace {

/// Closes an engine socket at the end of a scope.
struct SocketGuard
{
    ZEVO_OS_SOCKET handle = ZEVO_OS_SOCKET_NONE;
    ~SocketGuard() { ZEVO_OS_Net_Close(handle); }
};

std::string localAddress(ZEVO_OS_SOCKET handle)
{
    sockaddr_in address = {};
    socklen_t length = sizeof(address);
    getsockname((int)handle, (sockaddr*)&address, &length);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return text;
}

/// An engine listener on a free loopback port with one accepted engine-side connection to `peer`.
void acceptedPair(RawPeer& peer, SocketGuard& server, bool nonBlocking)
{
    SocketGuard listener;
    unsigned short port = nettest::findFreePort();
    ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Listen(port, true, &listener.handle, "127.0.0.1"));
    ASSERT_TRUE(peer.connectTo(port));
    ZEVO_RESULT result = ZEVO_ERR_NET_WOULD_BLOCK;
    ASSERT_TRUE(nettest::waitFor([&] {
        result = ZEVO_OS_Net_Accept(listener.handle, nonBlocking, &server.handle);
        return result != ZEVO_ERR_NET_WOULD_BLOCK;
    }));
    ASSERT_EQ(ZEVO_OK, result);
}

} // namespace

TEST(OsNet, CloseOfNoSocketSucceeds)
{
    EXPECT_EQ(ZEVO_OK, ZEVO_OS_Net_Close(ZEVO_OS_SOCKET_NONE));
}

TEST(OsNet, ConnectToClosedPortIsRefused)
{
    LogCapture log;
    unsigned short port = nettest::findFreePort(); // nothing listens there any more
    ZEVO_OS_SOCKET handle = 1234;
    EXPECT_EQ(ZEVO_ERR_NET_CONNECT, ZEVO_OS_Net_Connect("127.0.0.1", port, true, &handle));
    EXPECT_EQ(ZEVO_OS_SOCKET_NONE, handle);
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "connect failed with")) << log.dump();
}

TEST(OsNet, AFoundPortIsKeptFromOtherSocketsButNotFromTheEnginesListener)
{
    // Several held at once, as a fixture's port and a test's own are.
    std::vector<unsigned short> ports;
    for (int i = 0; i < 8; i++) {
        const unsigned short port = nettest::findFreePort();
        ASSERT_NE(0, port);
        EXPECT_EQ(ports.end(), std::find(ports.begin(), ports.end(), port)) << port;
        ports.push_back(port);
    }
    for (unsigned short port : ports) {
        // What another test process's probe or an outgoing connection's source port would take: a bind
        // that does not reuse addresses.
        const int other = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_LE(0, other);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const int bound = bind(other, (sockaddr*)&address, sizeof(address));
        const int error = errno;
        ::close(other);
        EXPECT_NE(0, bound) << "port " << port << " was free for another socket";
        if (bound != 0) {
            EXPECT_EQ(EADDRINUSE, error) << port;
        }
        // The engine's listener takes it all the same, and a peer gets in.
        SocketGuard listener;
        ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Listen(port, true, &listener.handle, "127.0.0.1")) << port;
        RawPeer peer;
        EXPECT_TRUE(peer.connectTo(port)) << port;
    }
}

TEST(OsNet, ConnectThatGetsNoAnswerTimesOut)
{
    LogCapture log;
    // A listener whose accept queue is full drops further connection requests unanswered.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, (sockaddr*)&address, sizeof(address)));
    ASSERT_EQ(0, listen(listener, 0));
    socklen_t length = sizeof(address);
    getsockname(listener, (sockaddr*)&address, &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; i++) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        connect(fd, (sockaddr*)&address, sizeof(address));
        fillers.push_back(fd);
    }

    Zevo::netSetTimeout(200);
    ZEVO_OS_SOCKET handle = ZEVO_OS_SOCKET_NONE;
    ZEVO_RESULT result = ZEVO_OS_Net_Connect("127.0.0.1", ntohs(address.sin_port), true, &handle);
    Zevo::netSetTimeout(5000);
    EXPECT_EQ(ZEVO_ERR_NET_CONNECT, result);
    EXPECT_EQ(ZEVO_OS_SOCKET_NONE, handle);
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "select timed out")) << log.dump();
    for (int fd : fillers)
        close(fd);
    close(listener);
}

TEST(OsNet, UnresolvableHostIsAnAddressError)
{
    LogCapture log;
    ZEVO_OS_SOCKET handle = ZEVO_OS_SOCKET_NONE;
    // An empty label never resolves, so no name server is asked.
    EXPECT_EQ(ZEVO_ERR_NET_URL, ZEVO_OS_Net_Connect("no..such..host", 80, true, &handle));
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "getaddrinfo failed with")) << log.dump();
}

TEST(OsNet, NullAndZeroArgumentsAreReportedByName)
{
    struct Case
    {
        const char* name;
        std::function<ZEVO_RESULT()> call;
    };
    ZEVO_OS_SOCKET handle = ZEVO_OS_SOCKET_NONE;
    char buffer[4] = {};
    unsigned int count = 0;
    const Case cases[] = {
        { "host", [&] { return ZEVO_OS_Net_Connect(nullptr, 80, true, &handle); } },
        { "port", [&] { return ZEVO_OS_Net_Connect("127.0.0.1", 0, true, &handle); } },
        { "handle", [&] { return ZEVO_OS_Net_Connect("127.0.0.1", 80, true, nullptr); } },
        { "port", [&] { return ZEVO_OS_Net_Listen(0, true, &handle); } },
        { "handle", [&] { return ZEVO_OS_Net_Listen(80, true, nullptr); } },
        { "clientHandle", [&] { return ZEVO_OS_Net_Accept(3, true, nullptr); } },
        { "buff", [&] { return ZEVO_OS_Net_Read(3, nullptr, 4, &count); } },
        { "bytesRead", [&] { return ZEVO_OS_Net_Read(3, buffer, 4, nullptr); } },
        { "buff", [&] { return ZEVO_OS_Net_Write(3, nullptr, 4, &count); } },
        { "bytesWritten", [&] { return ZEVO_OS_Net_Write(3, buffer, 4, nullptr); } },
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, c.call()) << c.name;
        EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, std::string("assertion: '") + c.name + "' failed"))
            << c.name << ": " << log.dump();
    }
}

TEST(OsNet, BindAddressText)
{
    struct Case
    {
        const char* bindAddress;
        ZEVO_RESULT expected;
        const char* address;
    };
    const Case cases[] = {
        { "127.0.0.1", ZEVO_OK, "127.0.0.1" },
        { "10.20.30.40", ZEVO_OK, "10.20.30.40" },
        { nullptr, ZEVO_OK, "0.0.0.0" },
        { "", ZEVO_OK, "0.0.0.0" },
        { "localhost", ZEVO_ERR_INVALID_PARAM, nullptr },
        { "127.0.0.1; rm", ZEVO_ERR_INVALID_PARAM, nullptr },
        { "256.0.0.1", ZEVO_ERR_INVALID_PARAM, nullptr },
    };
    for (const Case& c : cases) {
        const char* name = c.bindAddress ? c.bindAddress : "(null)";
        LogCapture log;
        uint32_t address = 0x5A5A5A5Au;
        ASSERT_EQ(c.expected, ZEVO_OS_Net_ParseBindAddress(c.bindAddress, &address)) << name;
        if (c.address) {
            char text[INET_ADDRSTRLEN] = {};
            in_addr parsed = {};
            parsed.s_addr = address;
            inet_ntop(AF_INET, &parsed, text, sizeof(text));
            EXPECT_STREQ(c.address, text) << name;
        } else {
            EXPECT_EQ(0x5A5A5A5Au, address) << name << ": untouched on failure";
            EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "is not an IPv4 address")) << name;
        }
    }
    EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, ZEVO_OS_Net_ParseBindAddress("127.0.0.1", nullptr));
}

// Only loopback listeners here: the wildcard default is covered by the parse above.
TEST(OsNet, ListenBindsToTheGivenAddress)
{
    struct Case
    {
        const char* bindAddress;
        ZEVO_RESULT expected;
        const char* boundTo;
    };
    const Case cases[] = {
        { "127.0.0.1", ZEVO_OK, "127.0.0.1" },
        { "127.0.0.2", ZEVO_OK, "127.0.0.2" },
        { "localhost", ZEVO_ERR_INVALID_PARAM, nullptr },
        { "127.0.0.1; rm", ZEVO_ERR_INVALID_PARAM, nullptr },
    };
    for (const Case& c : cases) {
        LogCapture log;
        SocketGuard listener;
        EXPECT_EQ(
            c.expected, ZEVO_OS_Net_Listen(nettest::findFreePort(), true, &listener.handle, c.bindAddress))
            << c.bindAddress;
        if (c.boundTo) {
            EXPECT_EQ(c.boundTo, localAddress(listener.handle));
        } else {
            EXPECT_EQ(ZEVO_OS_SOCKET_NONE, listener.handle);
        }
    }
}

TEST(OsNet, ListenOnAPortInUseFails)
{
    LogCapture log;
    RawPeer occupant;
    unsigned short port = occupant.listenAny();
    ASSERT_NE(0, port);
    ZEVO_OS_SOCKET handle = ZEVO_OS_SOCKET_NONE;
    EXPECT_EQ(ZEVO_ERR_NET_SOCKET, ZEVO_OS_Net_Listen(port, true, &handle, "127.0.0.1"));
    EXPECT_EQ(ZEVO_OS_SOCKET_NONE, handle);
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "bind failed")) << log.dump();
}

TEST(OsNet, AcceptWithNothingPendingWouldBlock)
{
    SocketGuard listener;
    ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Listen(nettest::findFreePort(), true, &listener.handle, "127.0.0.1"));
    ZEVO_OS_SOCKET client = 77;
    EXPECT_EQ(ZEVO_ERR_NET_WOULD_BLOCK, ZEVO_OS_Net_Accept(listener.handle, true, &client));
    EXPECT_EQ(ZEVO_OS_SOCKET_NONE, client);
}

// Whether a connection is pending when accept is called, and whether the listener blocks: a non-blocking one with
// none pending would block, every other takes the connection (a blocking one waits for the peer that connects
// meanwhile).
TEST(OsNet, AcceptTakesAPendingConnectionOrOneThatAListenerWaitsFor)
{
    const struct
    {
        const char* name;
        bool nonBlockingListener;
        bool pendingBefore;
        ZEVO_RESULT expected;
    } cases[] = {
        { "non-blocking, none pending", true, false, ZEVO_ERR_NET_WOULD_BLOCK },
        { "non-blocking, one pending", true, true, ZEVO_OK },
        { "blocking, one pending", false, true, ZEVO_OK },
        { "blocking, one connecting meanwhile", false, false, ZEVO_OK },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned short port = nettest::findFreePort();
        SocketGuard listener;
        ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Listen(port, c.nonBlockingListener, &listener.handle, "127.0.0.1"));
        RawPeer peer;
        std::thread connecting;
        if (c.pendingBefore) {
            ASSERT_TRUE(peer.connectTo(port));
            // The connection is pending once the listener reports it readable.
            bool readable = false;
            ASSERT_TRUE(nettest::waitFor([&] {
                ZEVO_OS_Net_WaitReadable(&listener.handle, 1, 10, &readable);
                return readable;
            }));
        } else if (!c.nonBlockingListener) {
            connecting = std::thread([&] { peer.connectTo(port); });
        }
        SocketGuard accepted;
        EXPECT_EQ(c.expected, ZEVO_OS_Net_Accept(listener.handle, true, &accepted.handle));
        EXPECT_EQ(c.expected == ZEVO_OK, accepted.handle != ZEVO_OS_SOCKET_NONE);
        if (connecting.joinable())
            connecting.join();
    }
}

TEST(OsNet, NewSocketsGetTheirOptions)
{
    for (bool nonBlocking : { true, false }) {
        Zevo::netSetTimeout(30000);
        RawPeer listener;
        unsigned short port = listener.listenAny();
        SocketGuard client;
        ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Connect("127.0.0.1", port, nonBlocking, &client.handle));
        Zevo::netSetTimeout(5000);
        int fd = (int)client.handle;

        EXPECT_EQ(nonBlocking, (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0);
        int value = 0;
        socklen_t length = sizeof(value);
        getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &value, &length);
        EXPECT_EQ(1, value);
        // A tenth of the 30 s time-out, in whole seconds.
        getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &value, &length);
        EXPECT_EQ(3, value);
        getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &value, &length);
        EXPECT_EQ(3, value);
        getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &value, &length);
        EXPECT_GE(value, 32768);
    }
}

TEST(OsNet, ReadCountsWhatArrivedBeforeItWouldBlock)
{
    RawPeer peer;
    SocketGuard server;
    acceptedPair(peer, server, true);

    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)(i * 7 + 1);
    ASSERT_TRUE(peer.sendBytes(data.data(), 40));

    std::vector<uint8_t> received(100);
    unsigned int count = 0;
    ZEVO_RESULT result = ZEVO_ERR_NET_WOULD_BLOCK;
    ASSERT_TRUE(nettest::waitFor([&] {
        result = ZEVO_OS_Net_Read(server.handle, received.data(), 100, &count);
        return count > 0 || result != ZEVO_ERR_NET_WOULD_BLOCK;
    }));
    EXPECT_EQ(ZEVO_ERR_NET_WOULD_BLOCK, result);
    EXPECT_EQ(40u, count);

    // The rest arrives in two pieces while netReadExact waits for it.
    std::thread writer([&] {
        peer.sendBytes(data.data() + 40, 25);
        peer.sendBytes(data.data() + 65, 35);
    });
    EXPECT_EQ(ZEVO_OK, Zevo::netReadExact(server.handle, received.data() + 40, 60));
    writer.join();
    EXPECT_EQ(data, received);
}

// Each socket is readable once its peer has sent something or closed; one whose peer is quiet is not, and a
// wait on nothing but quiet sockets (or on none) runs out.
TEST(OsNet, WaitTellsWhichSocketsHaveSomethingToRead)
{
    enum Peer { Quiet, Sends, Closes };
    const struct
    {
        const char* name;
        std::vector<Peer> peers;
    } cases[] = {
        { "one quiet", { Quiet } },
        { "one sending", { Sends } },
        { "one closing", { Closes } },
        { "a mix", { Quiet, Sends, Closes, Quiet, Sends } },
        { "all quiet", { Quiet, Quiet, Quiet } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t count = c.peers.size();
        std::vector<RawPeer> peers(count);
        std::vector<SocketGuard> servers(count);
        std::vector<ZEVO_OS_SOCKET> handles;
        for (size_t i = 0; i < count; i++) {
            acceptedPair(peers[i], servers[i], true);
            handles.push_back(servers[i].handle);
        }
        bool anyReady = false;
        for (size_t i = 0; i < count; i++) {
            if (c.peers[i] == Sends) {
                ASSERT_TRUE(peers[i].sendBytes("x", 1));
            }
            if (c.peers[i] == Closes)
                peers[i].close();
            anyReady = anyReady || c.peers[i] != Quiet;
        }
        std::vector<bool> expected;
        for (Peer peer : c.peers)
            expected.push_back(peer != Quiet);
        std::vector<bool> seen(count, false);
        ZEVO_RESULT result = ZEVO_OK;
        // Loopback delivers at once, but a wait may come back with only the first of them ready.
        nettest::waitFor([&] {
            bool readable[8] = {};
            result = ZEVO_OS_Net_WaitReadable(handles.data(), (int)count, 20, readable);
            for (size_t i = 0; i < count; i++)
                seen[i] = readable[i];
            return seen == expected;
        }, 2000);
        EXPECT_EQ(expected, seen);
        EXPECT_EQ(anyReady ? ZEVO_OK : ZEVO_ERR_NET_WOULD_BLOCK, result);
    }
    EXPECT_EQ(ZEVO_ERR_NET_WOULD_BLOCK, ZEVO_OS_Net_WaitReadable(nullptr, 0, 1, nullptr))
        << "no socket only waits";
}

TEST(OsNet, WaitOnTooManyOrNoSocketsIsAnInvalidParameter)
{
    ZEVO_OS_SOCKET handles[ZEVO_OS_NET_MAX_WAIT_SOCKETS + 1] = {};
    bool readable[ZEVO_OS_NET_MAX_WAIT_SOCKETS + 1] = {};
    const struct
    {
        const char* name;
        const ZEVO_OS_SOCKET* handles;
        int count;
        bool* readable;
    } cases[] = {
        { "negative count", handles, -1, readable },
        { "more than the most", handles, ZEVO_OS_NET_MAX_WAIT_SOCKETS + 1, readable },
        { "no handles", nullptr, 1, readable },
        { "nowhere to tell", handles, 1, nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, ZEVO_OS_Net_WaitReadable(c.handles, c.count, 1, c.readable))
            << c.name;
}

TEST(OsNet, ReadAfterThePeerClosedIsEndOfFile)
{
    for (bool nonBlocking : { true, false }) {
        RawPeer peer;
        SocketGuard server;
        acceptedPair(peer, server, nonBlocking);
        ASSERT_TRUE(peer.sendBytes("abc", 3));
        peer.close();

        char buffer[8] = {};
        unsigned int count = 0;
        ZEVO_RESULT result = ZEVO_ERR_NET_WOULD_BLOCK;
        ASSERT_TRUE(nettest::waitFor([&] {
            result = ZEVO_OS_Net_Read(server.handle, buffer, sizeof(buffer), &count);
            return result != ZEVO_ERR_NET_WOULD_BLOCK;
        }));
        EXPECT_EQ(ZEVO_ERR_FILE_EOF, result);
        EXPECT_EQ(3u, count);
        EXPECT_STREQ("abc", buffer);
    }
}

TEST(OsNet, WriteToAStalledPeerWouldBlockWithThePartSent)
{
    RawPeer peer;
    SocketGuard server;
    acceptedPair(peer, server, true);

    // Far more than the socket buffers of both ends hold while the peer does not read.
    std::vector<uint8_t> data(16 * 1024 * 1024, 0x5a);
    unsigned int written = 0;
    EXPECT_EQ(ZEVO_ERR_NET_WOULD_BLOCK,
        ZEVO_OS_Net_Write(server.handle, data.data(), (unsigned int)data.size(), &written));
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, data.size());
}

TEST(OsNet, WriteToAVanishedPeerFailsWithoutASignal)
{
    LogCapture log;
    RawPeer peer;
    SocketGuard server;
    acceptedPair(peer, server, false);
    peer.close();

    // The first sends may still be taken by the local stack; a reset follows, never SIGPIPE.
    char data[1024] = {};
    ZEVO_RESULT result = ZEVO_OK;
    ASSERT_TRUE(nettest::waitFor([&] {
        unsigned int written = 0;
        result = ZEVO_OS_Net_Write(server.handle, data, sizeof(data), &written);
        return result != ZEVO_OK;
    }));
    EXPECT_EQ(ZEVO_ERR_NET_SOCKET, result);
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "send failed")) << log.dump();
}

TEST(OsNet, ConnectedStreamCarriesDataBothWays)
{
    RawPeer listener;
    unsigned short port = listener.listenAny();
    SocketGuard client;
    ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Connect("localhost", port, false, &client.handle));
    RawPeer accepted(listener.acceptOne());
    ASSERT_GE(accepted.fd(), 0);

    unsigned int count = 0;
    ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Write(client.handle, "ping", 4, &count));
    EXPECT_EQ(4u, count);
    ASSERT_TRUE(nettest::waitFor([&] { return accepted.available() == 4; }));
    std::vector<uint8_t> got = accepted.take(4);
    EXPECT_EQ(std::string("ping"), std::string(got.begin(), got.end()));

    ASSERT_TRUE(accepted.sendBytes("pong!", 5));
    char buffer[6] = {};
    ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Read(client.handle, buffer, 5, &count)); // blocking: waits for all 5
    EXPECT_EQ(5u, count);
    EXPECT_STREQ("pong!", buffer);
}
