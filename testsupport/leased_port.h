// A free loopback TCP port for a server a test starts, kept bound (not listening) for the rest of the test
// executable's run. A probe closed at once left the port free for anything else on the machine until the
// server listened there: another test process's probe could be given it too, or an outgoing connection its
// source port, and the two tests met on one port. A bound socket keeps the kernel from handing the port out
// again, while SO_REUSEADDR lets a server that reuses addresses (the engine's listener, QTcpServer on Linux)
// listen there all the same; a connection to it is refused until one does.
#pragma once

#include <arpa/inet.h>
#include <cstddef>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// How many of the ports handed out last stay leased: a test uses its ports within its own run.
constexpr std::size_t kLeasedPorts = 64;

// 0 when no port can be had.
inline unsigned short leaseLoopbackPort()
{
    struct Leases
    {
        std::mutex mutex;
        std::deque<int> fds;
        ~Leases()
        {
            for (int fd : fds)
                ::close(fd);
        }
    };
    static Leases leases;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return 0;
    }
    std::lock_guard<std::mutex> lock(leases.mutex);
    leases.fds.push_back(fd);
    while (leases.fds.size() > kLeasedPorts) {
        ::close(leases.fds.front());
        leases.fds.pop_front();
    }
    return ntohs(address.sin_port);
}
