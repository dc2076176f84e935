// BSD-socket implementation of the OS layer's socket functions.
#include "zevo_os_net.h"

#include "zevo_debug.h"
#include "zevo_net.h"
#include "zevo_os_misc.h"
#include "zevo_string.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string>

namespace {

const int SEND_BUFFER_SIZE = 32768;
/// The receive buffer of the connections a listener accepts (set before they exist, so that they start with it):
/// its server reads a peer a slice per frame, and a larger buffer only lets a peer that never pauses push
/// bursts of megabytes whose arrival the kernel then works through inside the server's own receive call.
const int LISTEN_RECEIVE_BUFFER_SIZE = 65536;
const int LISTEN_BACKLOG = 3;

#define NET_LOG(level, ...) ::Zevo::debugLog((level), "zevo_os_net_posix", __LINE__, __func__, __VA_ARGS__)

/// Reports a null or zero argument through the assertion hook.
bool checkArg(bool valid, const char* name)
{
    if (!valid)
        ZEVO_ASSERT_FAILED(name);
    return valid;
}

bool isWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

int toFd(ZEVO_OS_SOCKET handle)
{
    return (int)handle;
}

ZEVO_RESULT setBlocking(int fd, bool nonBlocking)
{
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "ioctlsocket failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }
    return ZEVO_OK;
}

/// The longest a wait of a connect goes without looking at its cancel flag.
const int CANCEL_STEP_MS = 10;

bool isCancelled(const bool* cancel)
{
    return cancel && __atomic_load_n(cancel, __ATOMIC_ACQUIRE);
}

unsigned int nowMs()
{
    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    return now;
}

/// Waits until a connect in progress finishes, at most the network time-out, or until `cancel` is set.
ZEVO_RESULT finishConnect(int fd, const bool* cancel)
{
    struct pollfd pfd = { fd, POLLOUT, 0 };
    const unsigned int start = nowMs();
    int ready = 0;
    for (;;) {
        if (isCancelled(cancel)) {
            NET_LOG(ZEVO_DEBUG_LOG, "connect given up\n");
            return ZEVO_ERR_NET_CONNECT;
        }
        const int left = ::Zevo::netGetTimeout() - (int)(nowMs() - start);
        if (left <= 0) {
            ready = 0;
            break;
        }
        pfd.revents = 0;
        ready = poll(&pfd, 1, left < CANCEL_STEP_MS ? left : CANCEL_STEP_MS);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 0)
            break;
    }
    if (ready == 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "select timed out\n");
        return ZEVO_ERR_NET_CONNECT;
    }
    if (ready < 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "select failed with %d\n", errno);
        return ZEVO_ERR_NET_CONNECT;
    }
    int pending = 0;
    socklen_t length = sizeof(pending);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "getsockopt failed with %d\n", errno);
        return ZEVO_ERR_NET_CONNECT;
    }
    if (pending != 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "connect failed with %d\n", pending);
        return ZEVO_ERR_NET_CONNECT;
    }
    return ZEVO_OK;
}

/// Options, connect and the wait for it on a new socket; the socket is left for the caller to close.
ZEVO_RESULT connectSocket(int fd, const struct addrinfo* address, bool nonBlocking, const bool* cancel)
{
    // Connect without blocking so that the time-out bounds the wait, then switch to the mode asked for.
    ZEVO_RESULT result = ZEVO_OS_Net_SetSocketOptions(fd, true);
    if (result != ZEVO_OK) {
        ::Zevo::traceResult(result, "zevo_os_net_posix", __LINE__);
        return result;
    }
    if (connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
        if (errno == EINPROGRESS || isWouldBlock(errno) || errno == EINTR) {
            result = finishConnect(fd, cancel);
        } else {
            NET_LOG(ZEVO_DEBUG_ERROR, "connect failed with %d\n", errno);
            result = ZEVO_ERR_NET_CONNECT;
        }
    }
    if (result == ZEVO_OK && !nonBlocking)
        result = setBlocking(fd, false);
    return result;
}

std::atomic<ZEVO_OS_NET_RESOLVER> sResolver { nullptr };

/// One name lookup on a thread of its own: the connect that waits for it may give up, and whichever of the two
/// ends last frees it (and the answer, when no one took it).
struct Lookup
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    int code = 0;
    int error = 0;
    struct addrinfo* result = nullptr;
    std::string host;
    std::string service;
    struct addrinfo hints = {};
    ZEVO_OS_NET_RESOLVER resolver = nullptr;
};

void* runLookup(void* argument)
{
    std::shared_ptr<Lookup> lookup = std::move(*static_cast<std::shared_ptr<Lookup>*>(argument));
    delete static_cast<std::shared_ptr<Lookup>*>(argument);
    struct addrinfo* result = nullptr;
    const int code = lookup->resolver(lookup->host.c_str(), lookup->service.c_str(), &lookup->hints, &result);
    const int error = errno;
    std::lock_guard<std::mutex> hold(lookup->lock);
    if (lookup->abandoned) {
        if (result)
            freeaddrinfo(result);
    } else {
        lookup->code = code;
        lookup->error = error;
        lookup->result = result;
    }
    lookup->finished = true;
    lookup->done.notify_all();
    return nullptr;
}

/// Resolves `host`: an address in numeric form at once, a name on a lookup thread waited for at most the network
/// time-out, or until `cancel` is set. ZEVO_ERR_NET_URL when it fails or times out, ZEVO_ERR_NET_CONNECT when it
/// was given up.
ZEVO_RESULT resolve(const char* host, const char* service, const bool* cancel, struct addrinfo** addresses)
{
    struct addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICHOST;
    if (getaddrinfo(host, service, &hints, addresses) == 0)
        return ZEVO_OK;
    *addresses = nullptr;
    hints.ai_flags = 0;

    std::shared_ptr<Lookup> lookup = std::make_shared<Lookup>();
    lookup->host = host;
    lookup->service = service;
    lookup->hints = hints;
    const ZEVO_OS_NET_RESOLVER resolver = sResolver.load();
    lookup->resolver = resolver ? resolver : getaddrinfo;
    std::shared_ptr<Lookup>* handOver = new (std::nothrow) std::shared_ptr<Lookup>(lookup);
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = false;
    if (handOver && pthread_attr_init(&attributes) == 0) {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        started = pthread_create(&thread, &attributes, runLookup, handOver) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!started) {
        delete handOver;
        NET_LOG(ZEVO_DEBUG_ERROR, "no thread for the name lookup\n");
        return ZEVO_ERR_NET_URL;
    }
    const unsigned int start = nowMs();
    std::unique_lock<std::mutex> hold(lookup->lock);
    for (;;) {
        if (lookup->finished)
            break;
        const int left = ::Zevo::netGetTimeout() - (int)(nowMs() - start);
        if (isCancelled(cancel) || left <= 0) {
            lookup->abandoned = true;
            if (left <= 0) {
                NET_LOG(ZEVO_DEBUG_ERROR, "name lookup of '%s' timed out\n", host);
                return ZEVO_ERR_NET_URL;
            }
            NET_LOG(ZEVO_DEBUG_LOG, "name lookup given up\n");
            return ZEVO_ERR_NET_CONNECT;
        }
        lookup->done.wait_for(hold, std::chrono::milliseconds(left < CANCEL_STEP_MS ? left : CANCEL_STEP_MS));
    }
    if (lookup->code != 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "getaddrinfo failed with %d (%d)\n", lookup->code, lookup->error);
        return ZEVO_ERR_NET_URL;
    }
    *addresses = lookup->result;
    lookup->result = nullptr;
    return ZEVO_OK;
}

} // namespace

void ZEVO_OS_Net_SetResolver(ZEVO_OS_NET_RESOLVER resolver)
{
    sResolver.store(resolver);
}

ZEVO_RESULT ZEVO_OS_Net_Init()
{
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_Shutdown()
{
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_SetSocketOptions(ZEVO_OS_SOCKET handle, bool nonBlocking)
{
    int fd = toFd(handle);
    int value = SEND_BUFFER_SIZE;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &value, sizeof(value)) != 0)
        NET_LOG(ZEVO_DEBUG_WARNING, "setsockopt failed %d\n", errno);

    ZEVO_RESULT result = setBlocking(fd, nonBlocking);
    if (result != ZEVO_OK)
        return result;

    value = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof(value)) != 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "setsockopt SO_KEEPALIVE failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }

    // Keep-alive time and interval are a tenth of the network time-out; this platform counts whole seconds.
    int keepAliveMs = ::Zevo::netGetTimeout() / 10;
    int seconds = keepAliveMs > 1000 ? (keepAliveMs + 999) / 1000 : 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof(seconds)) != 0
        || setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof(seconds)) != 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "WSAIoctl SIO_KEEPALIVE_VALS failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_Connect(
    const char* host, unsigned short port, bool nonBlocking, ZEVO_OS_SOCKET* handle, const bool* cancel)
{
    if (!checkArg(host != nullptr, "host") || !checkArg(port != 0, "port")
        || !checkArg(handle != nullptr, "handle"))
        return ZEVO_ERR_INVALID_PARAM;
    *handle = ZEVO_OS_SOCKET_NONE;

    char portText[16];
    ::Zevo::formatString(portText, sizeof(portText), "%u", (unsigned int)port);
    struct addrinfo* addresses = nullptr;
    ZEVO_RESULT resolved = resolve(host, portText, cancel, &addresses);
    if (resolved != ZEVO_OK)
        return resolved;

    // Each address in turn: "localhost" may resolve to ::1 first while the server listens on IPv4 only.
    ZEVO_RESULT result = ZEVO_ERR_NET_CONNECT;
    int fd = -1;
    for (struct addrinfo* address = addresses; address && !isCancelled(cancel); address = address->ai_next) {
        fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            NET_LOG(ZEVO_DEBUG_ERROR, "socket failed with %d\n", errno);
            result = ZEVO_ERR_NET_CONNECT;
            continue;
        }
        result = connectSocket(fd, address, nonBlocking, cancel);
        if (result == ZEVO_OK)
            break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(addresses);
    if (result != ZEVO_OK)
        return result;
    *handle = fd;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_ParseBindAddress(const char* bindAddress, uint32_t* address)
{
    if (!checkArg(address != nullptr, "address"))
        return ZEVO_ERR_INVALID_PARAM;
    struct in_addr parsed = {};
    parsed.s_addr = htonl(INADDR_ANY);
    if (bindAddress && bindAddress[0] && inet_pton(AF_INET, bindAddress, &parsed) != 1) {
        NET_LOG(ZEVO_DEBUG_ERROR, "bind address '%s' is not an IPv4 address\n", bindAddress);
        return ZEVO_ERR_INVALID_PARAM;
    }
    *address = parsed.s_addr;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_Listen(
    unsigned short port, bool nonBlocking, ZEVO_OS_SOCKET* handle, const char* bindAddress)
{
    if (!checkArg(port != 0, "port") || !checkArg(handle != nullptr, "handle"))
        return ZEVO_ERR_INVALID_PARAM;
    *handle = ZEVO_OS_SOCKET_NONE;

    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ZEVO_RESULT parsed = ZEVO_OS_Net_ParseBindAddress(bindAddress, &address.sin_addr.s_addr);
    if (parsed != ZEVO_OK)
        return parsed;

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "socket failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }
    // A restarted server takes its port back at once instead of waiting out TIME_WAIT.
    int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    int receive = LISTEN_RECEIVE_BUFFER_SIZE;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive, sizeof(receive));

    ZEVO_RESULT result = ZEVO_OS_Net_SetSocketOptions(fd, nonBlocking);
    if (result != ZEVO_OK) {
        ::Zevo::traceResult(result, "zevo_os_net_posix", __LINE__);
    } else if (bind(fd, (struct sockaddr*)&address, sizeof(address)) != 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "bind failed %d\n", errno);
        result = ZEVO_ERR_NET_SOCKET;
    } else if (listen(fd, LISTEN_BACKLOG) != 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "listen failed %d\n", errno);
        result = ZEVO_ERR_NET_SOCKET;
    }
    if (result != ZEVO_OK) {
        close(fd);
        return result;
    }
    *handle = fd;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_Accept(ZEVO_OS_SOCKET listenHandle, bool nonBlocking, ZEVO_OS_SOCKET* clientHandle)
{
    if (!checkArg(clientHandle != nullptr, "clientHandle"))
        return ZEVO_ERR_INVALID_PARAM;
    *clientHandle = ZEVO_OS_SOCKET_NONE;

    // A non-blocking listener with nothing pending answers would-block without accept4, which makes and frees a
    // whole socket to find that out: a server that asks once per frame pays that on every frame.
    struct pollfd pending = { toFd(listenHandle), POLLIN, 0 };
    if (poll(&pending, 1, 0) == 0 && (fcntl(toFd(listenHandle), F_GETFL, 0) & O_NONBLOCK) != 0)
        return ZEVO_ERR_NET_WOULD_BLOCK;
    int fd;
    do {
        fd = accept4(toFd(listenHandle), nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (isWouldBlock(errno))
            return ZEVO_ERR_NET_WOULD_BLOCK;
        NET_LOG(ZEVO_DEBUG_ERROR, "accept failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }
    ZEVO_RESULT result = ZEVO_OS_Net_SetSocketOptions(fd, nonBlocking);
    if (result != ZEVO_OK) {
        ::Zevo::traceResult(result, "zevo_os_net_posix", __LINE__);
        close(fd);
        return result;
    }
    *clientHandle = fd;
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_Read(ZEVO_OS_SOCKET handle, void* buff, unsigned int size, unsigned int* bytesRead)
{
    if (!checkArg(buff != nullptr, "buff") || !checkArg(bytesRead != nullptr, "bytesRead"))
        return ZEVO_ERR_INVALID_PARAM;
    *bytesRead = 0;
    while (*bytesRead < size) {
        ssize_t got = recv(toFd(handle), (char*)buff + *bytesRead, size - *bytesRead, 0);
        if (got > 0) {
            *bytesRead += (unsigned int)got;
            continue;
        }
        if (got == 0)
            return ZEVO_ERR_FILE_EOF;
        if (errno == EINTR)
            continue;
        if (isWouldBlock(errno))
            return ZEVO_ERR_NET_WOULD_BLOCK;
        NET_LOG(ZEVO_DEBUG_ERROR, "read failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_WaitReadable(const ZEVO_OS_SOCKET* handles, int count, int timeoutMs, bool* readable)
{
    if (!checkArg(count >= 0 && count <= ZEVO_OS_NET_MAX_WAIT_SOCKETS, "count")
        || !checkArg(count == 0 || (handles != nullptr && readable != nullptr), "handles"))
        return ZEVO_ERR_INVALID_PARAM;
    struct pollfd fds[ZEVO_OS_NET_MAX_WAIT_SOCKETS];
    for (int i = 0; i < count; i++) {
        fds[i].fd = toFd(handles[i]);
        fds[i].events = POLLIN;
        fds[i].revents = 0;
    }
    int ready = poll(fds, (nfds_t)count, timeoutMs);
    if (ready < 0 && errno != EINTR) {
        NET_LOG(ZEVO_DEBUG_ERROR, "poll failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }
    for (int i = 0; i < count; i++)
        readable[i] = ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    return ready > 0 ? ZEVO_OK : ZEVO_ERR_NET_WOULD_BLOCK;
}

ZEVO_RESULT ZEVO_OS_Net_Write(
    ZEVO_OS_SOCKET handle, const void* buff, unsigned int size, unsigned int* bytesWritten)
{
    if (!checkArg(buff != nullptr, "buff") || !checkArg(bytesWritten != nullptr, "bytesWritten"))
        return ZEVO_ERR_INVALID_PARAM;
    *bytesWritten = 0;
    while (*bytesWritten < size) {
        // No SIGPIPE when the peer has gone: the failure comes back as a result instead.
        ssize_t sent
            = send(toFd(handle), (const char*)buff + *bytesWritten, size - *bytesWritten, MSG_NOSIGNAL);
        if (sent >= 0) {
            *bytesWritten += (unsigned int)sent;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (isWouldBlock(errno))
            return ZEVO_ERR_NET_WOULD_BLOCK;
        NET_LOG(ZEVO_DEBUG_ERROR, "send failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ZEVO_OS_Net_Close(ZEVO_OS_SOCKET handle)
{
    if (handle == ZEVO_OS_SOCKET_NONE)
        return ZEVO_OK;
    int fd = toFd(handle);
    // Shutting down an unconnected socket (a listener) fails harmlessly; only the close counts.
    shutdown(fd, SHUT_RDWR);
    if (close(fd) != 0) {
        NET_LOG(ZEVO_DEBUG_ERROR, "closesocket failed %d\n", errno);
        return ZEVO_ERR_NET_SOCKET;
    }
    return ZEVO_OK;
}
