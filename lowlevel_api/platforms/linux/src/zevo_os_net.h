// Socket functions of the OS layer: TCP streams over BSD sockets.
#pragma once

#include "zevo_common.h"

/// A socket handle; ZEVO_OS_SOCKET_NONE stands for no socket.
typedef int64_t ZEVO_OS_SOCKET;
#define ZEVO_OS_SOCKET_NONE ((ZEVO_OS_SOCKET)-1)

/// Starts and stops the socket library (nothing to do on this platform).
ZEVO_RESULT ZEVO_OS_Net_Init();
ZEVO_RESULT ZEVO_OS_Net_Shutdown();

/// Connects to `host` (name or address) on `port`, waiting at most the network time-out for the name lookup and
/// again for the connect. A `cancel` flag (optional) that becomes true gives either wait up within 10 ms
/// (ZEVO_ERR_NET_CONNECT); a lookup given up goes on alone and frees its answer.
ZEVO_RESULT ZEVO_OS_Net_Connect(
    const char* host, unsigned short port, bool nonBlocking, ZEVO_OS_SOCKET* handle, const bool* cancel = nullptr);

struct addrinfo;
/// The name lookup that connects use: getaddrinfo's signature and results (freed with freeaddrinfo). Null puts
/// getaddrinfo back; tests put in one of their own (one that never answers, for instance). Addresses in numeric
/// form are never looked up.
typedef int (*ZEVO_OS_NET_RESOLVER)(
    const char* host, const char* service, const struct addrinfo* hints, struct addrinfo** result);
void ZEVO_OS_Net_SetResolver(ZEVO_OS_NET_RESOLVER resolver);

/// The IPv4 address (network byte order) a listener binds to for `bindAddress`: null or empty is every local
/// address; any other text must be a dotted IPv4 address (no host names), else ZEVO_ERR_INVALID_PARAM.
ZEVO_RESULT ZEVO_OS_Net_ParseBindAddress(const char* bindAddress, uint32_t* address);

/// Listens on `port` with a backlog of 3. `bindAddress` is an IPv4 address text; null or empty binds to
/// every local address.
ZEVO_RESULT ZEVO_OS_Net_Listen(
    unsigned short port, bool nonBlocking, ZEVO_OS_SOCKET* handle, const char* bindAddress = nullptr);

/// Accepts one pending connection; ZEVO_ERR_NET_WOULD_BLOCK when none waits on a non-blocking listener.
ZEVO_RESULT ZEVO_OS_Net_Accept(ZEVO_OS_SOCKET listenHandle, bool nonBlocking, ZEVO_OS_SOCKET* clientHandle);

/// Receives until `size` bytes arrived. ZEVO_ERR_NET_WOULD_BLOCK leaves the count so far in `bytesRead`;
/// a closed connection gives ZEVO_ERR_FILE_EOF.
ZEVO_RESULT ZEVO_OS_Net_Read(ZEVO_OS_SOCKET handle, void* buff, unsigned int size, unsigned int* bytesRead);

/// The most sockets one ZEVO_OS_Net_WaitReadable waits on.
#define ZEVO_OS_NET_MAX_WAIT_SOCKETS 64
/// Waits at most `timeoutMs` until one of `count` sockets has something to read (data, the peer's close or an
/// error); `readable[i]` tells which. No socket only waits. ZEVO_ERR_NET_WOULD_BLOCK when the time ran out.
ZEVO_RESULT ZEVO_OS_Net_WaitReadable(const ZEVO_OS_SOCKET* handles, int count, int timeoutMs, bool* readable);

/// Sends until every byte is out. ZEVO_ERR_NET_WOULD_BLOCK leaves the count so far in `bytesWritten`.
ZEVO_RESULT ZEVO_OS_Net_Write(
    ZEVO_OS_SOCKET handle, const void* buff, unsigned int size, unsigned int* bytesWritten);

/// Shuts both directions down and closes; ZEVO_OS_SOCKET_NONE does nothing.
ZEVO_RESULT ZEVO_OS_Net_Close(ZEVO_OS_SOCKET handle);

/// Send buffer, blocking mode and keep-alive of a new socket.
ZEVO_RESULT ZEVO_OS_Net_SetSocketOptions(ZEVO_OS_SOCKET handle, bool nonBlocking);
