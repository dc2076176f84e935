// A loopback HTTP and HTTPS server of the network tests: it records every request, answers each through the
// test's handler on a thread of its own, and stops by itself when the test ends or a minute has passed. Also
// makes the test's certificates: a certificate authority and server certificates with chosen names and dates.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct HttpRequest
{
    std::string requestLine;
    std::vector<std::string> headers;
    std::string raw;
    /// The value of the first header of that name (any case), or "" when it has none.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

/// The server side of one connection.
class HttpExchange
{
public:
    HttpExchange(int fd, SSL* ssl, const std::atomic<bool>* stopping)
        : mFd(fd)
        , mSsl(ssl)
        , mStopping(stopping)
    {
    }
    bool send(const std::string& bytes) { return send(bytes.data(), bytes.size()); }
    bool send(const void* data, size_t size);
    /// Holds the connection open without sending until the server stops.
    void stall();
    bool stopping() const { return mStopping->load(); }

private:
    int mFd;
    SSL* mSsl;
    const std::atomic<bool>* mStopping;
};

using HttpHandler = std::function<void(const HttpRequest&, HttpExchange&)>;

/// Key and certificate of a server (or authority), PEM text.
struct TestIdentity
{
    std::string keyPem;
    std::string certPem;
};

/// A certificate authority, and certificates it signs for `names` (e.g. "IP:127.0.0.1,DNS:localhost"), valid
/// from `notBeforeSeconds` to `notAfterSeconds` relative to now.
struct TestAuthority
{
    TestAuthority();
    TestIdentity issue(
        const std::string& names, long notBeforeSeconds = -3600, long notAfterSeconds = 86400) const;
    TestIdentity identity;
};

/// A self-signed certificate no one trusts.
TestIdentity selfSigned(const std::string& names);

/// Writes the authority's certificate to a file in the temporary folder ($TMPDIR, else /tmp) and points
/// SSL_CERT_FILE at it for the rest of the process; the file is removed when the process ends.
void trustAuthority(const TestAuthority& authority);
/// The process's one test authority, made and trusted on first use.
const TestAuthority& trustedAuthority();

/// Where a test server listens: 127.0.0.1, or ::1 for IPv6.
enum class Loopback
{
    V4,
    V6,
};

class HttpTestServer
{
public:
    /// Plain HTTP.
    explicit HttpTestServer(HttpHandler handler, Loopback on = Loopback::V4);
    /// HTTPS with `identity`; `maxVersion` limits the protocol versions offered (0: any).
    HttpTestServer(HttpHandler handler, const TestIdentity& identity, int maxVersion = 0);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    unsigned short port() const { return mPort; }
    /// "http://127.0.0.1:<port>", "http://[::1]:<port>" or "https://...".
    std::string origin() const;
    std::vector<HttpRequest> requests() const;
    /// Connections accepted so far (including ones whose handshake failed).
    int connections() const { return mConnections.load(); }
    void stop();

private:
    void start();
    void acceptLoop();
    void serve(int fd);

    HttpHandler mHandler;
    Loopback mOn = Loopback::V4;
    SSL_CTX* mContext = nullptr;
    int mListen = -1;
    unsigned short mPort = 0;
    std::atomic<bool> mStopping { false };
    std::atomic<int> mConnections { 0 };
    mutable std::mutex mMutex;
    std::vector<HttpRequest> mRequests;
    std::vector<std::thread> mWorkers;
    std::thread mAcceptThread;
};

/// A loopback port where a connect or a handshake waits: with `fullQueue` its accept queue is full and nothing is
/// accepted (a connect waits for an answer that never comes, as to a host that drops packets); else it accepts and
/// never answers (a TLS client waits on its handshake). Stops by itself when the test ends or a minute has
/// passed.
class SilentListener
{
public:
    explicit SilentListener(bool fullQueue);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    unsigned short port() const { return mPort; }
    /// False when the loopback took every connect at once, so that none waits (the test cannot stand for a full
    /// queue here).
    bool waits() const { return mWaits; }
    /// Connections accepted so far (none with a full queue), and those of them whose peer sent something (a TLS
    /// client its hello: its handshake waits for the answer).
    int accepted() const { return mAccepted.load(); }
    int spoken() const { return mSpoken.load(); }

private:
    std::atomic<int> mAccepted { 0 };
    std::atomic<int> mSpoken { 0 };
    int mListen = -1;
    unsigned short mPort = 0;
    bool mWaits = true;
    std::vector<int> mFillers;
    std::atomic<bool> mStopping { false };
    std::thread mThread;
};

/// "HTTP/1.1 <status>\r\n" + `headers` (each ending in "\r\n") + "\r\n" + `body`.
std::string httpResponse(const std::string& status, const std::string& headers, const std::string& body = "");

} // namespace nettest
