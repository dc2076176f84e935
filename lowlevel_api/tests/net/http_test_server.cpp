/*
 * Makes key pairs and certificates with OpenSSL, hands an authority to OpenSSL's default trust
 * through the environment, and runs loopback servers on threads of their own. Certificates travel
 * between the functions as PEM text, so no OpenSSL object is shared or owned across calls. A
 * server listens before its accept thread starts; each accepted connection gets a worker that
 * reads one request head, records it under the mutex, runs the handler and closes the socket. An
 * atomic stop flag, polled about every 20 ms, ends the loops, and joining comes before the
 * descriptors and the TLS context are released.
 */
#include "http_test_server.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nettest {

namespace {

const auto kLifetime = std::chrono::seconds(60);

// The memory BIO owns the bytes that `data` points to, so they are copied into the string before
// BIO_free.
std::string pemOf(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string text(data, (size_t)n);
    BIO_free(bio);
    return text;
}

std::string pemOf(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string text(data, (size_t)n);
    BIO_free(bio);
    return text;
}

// The BIO reads the string in place, without a copy. The caller owns the returned key and frees
// it.
EVP_PKEY* keyOf(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), (int)pem.size());
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key;
}

X509* certOf(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), (int)pem.size());
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return cert;
}

// The context names issuer and subject because values such as "hash" and "keyid:always" are
// computed from those certificates. X509_add_ext stores a copy, so the extension is freed here; a
// value that yields no extension leaves the certificate unchanged.
void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// A certificate for `key`, signed by `issuerKey` (itself when null issuer).
X509* makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority,
    const std::string& names, long notBefore, long notAfter)
{
    // Counts up over all certificates of the process, so two from one issuer never share a serial
    // number.
    static long serial = 1;
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    // Both limits are seconds from now: -3600 starts an hour ago, 86400 ends a day ahead, and a
    // negative `notAfter` makes a certificate that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(cert), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(cert), notAfter);
    X509_set_pubkey(cert, key);
    // This points into the certificate, so the entry added below changes the subject directly, and
    // a self-signed certificate can reuse it as issuer name.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char*)commonName, -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (authority) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "CA:FALSE");
    }
    if (!names.empty())
        addExtension(cert, signer, NID_subject_alt_name, names.c_str());
    // Hashes the public key, so it must follow X509_set_pubkey. An authority needs this identifier
    // too: the authority key identifier of the certificates it issues is taken from it.
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (issuer)
        addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    // Signing comes last because the signature covers the names, dates and extensions set above.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

} // namespace

// The colon must stand right after the name, so "Host" does not match "Hostname: x"; the size test
// keeps that index in range. For "Content-Length: 12" the colon is at 14, `v` starts at 15, skips
// one space and returns "12" from 16.
std::string HttpRequest::header(const std::string& name) const
{
    for (const std::string& h : headers) {
        if (h.size() > name.size() && h[name.size()] == ':'
            && strncasecmp(h.c_str(), name.c_str(), name.size()) == 0) {
            size_t v = name.size() + 1;
            while (v < h.size() && h[v] == ' ')
                v++;
            return h.substr(v);
        }
    }
    return "";
}

// Tells a header with an empty value from an absent one, which header() both answers with "".
bool HttpRequest::hasHeader(const std::string& name) const
{
    for (const std::string& h : headers)
        if (h.size() > name.size() && h[name.size()] == ':'
            && strncasecmp(h.c_str(), name.c_str(), name.size()) == 0)
            return true;
    return false;
}

// One write may take only part of the data, so it loops until all is gone. False means the server
// is stopping, the peer went away or the send timeout set in serve() ran out; part of the data may
// have been sent by then. A size of 0 returns true.
bool HttpExchange::send(const void* data, size_t size)
{
    const char* p = (const char*)data;
    while (size) {
        if (mStopping->load())
            return false;
        // SSL_write takes no such flag, so TLS connections rely on start() ignoring SIGPIPE.
        long n = mSsl ? SSL_write(mSsl, p, (int)size) : ::send(mFd, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        size -= (size_t)n;
    }
    return true;
}

// Also returns once the peer hangs up, so a worker does not outlive its client until the server
// stops.
void HttpExchange::stall()
{
    while (!mStopping->load()) {
        struct pollfd pfd = { mFd, POLLIN, 0 };
        poll(&pfd, 1, 20);
        if (pfd.revents & (POLLHUP | POLLERR))
            return;
        if (pfd.revents & POLLIN) {
            char c;
            // Peeking leaves pending bytes in the socket; a result of 0 is the peer's end of
            // stream.
            if (::recv(mFd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                return;
        }
    }
}

TestAuthority::TestAuthority()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = makeCert(key, "Zevo Test Authority", nullptr, nullptr, true, "", -3600, 86400);
    identity.keyPem = pemOf(key);
    identity.certPem = pemOf(cert);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// Rebuilds the authority's key and certificate from PEM on each call, which keeps the method
// const; all four objects are freed once the result holds its text.
TestIdentity TestAuthority::issue(const std::string& names, long notBeforeSeconds, long notAfterSeconds) const
{
    EVP_PKEY* caKey = keyOf(identity.keyPem);
    X509* caCert = certOf(identity.certPem);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert
        = makeCert(key, "zevo test server", caCert, caKey, false, names, notBeforeSeconds, notAfterSeconds);
    TestIdentity out { pemOf(key), pemOf(cert) };
    X509_free(cert);
    EVP_PKEY_free(key);
    X509_free(caCert);
    EVP_PKEY_free(caKey);
    return out;
}

TestIdentity selfSigned(const std::string& names)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = makeCert(key, "zevo untrusted", nullptr, nullptr, false, names, -3600, 86400);
    TestIdentity out { pemOf(key), pemOf(cert) };
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

namespace {

// The authority files this process wrote. OpenSSL reads SSL_CERT_FILE whenever a context loads the default
// paths, so each stays until the process ends, and goes then.
// Each with the process that wrote it: a forked child that exits leaves its parent's files alone.
std::vector<std::pair<pid_t, std::string>>& authorityFiles()
{
    // Never freed: trustAuthority() registers the exit handler before this list is first built,
    // and exit work runs in reverse order, so a plain static would be destroyed before
    // removeAuthorityFiles() reads it.
    static std::vector<std::pair<pid_t, std::string>>* files = new std::vector<std::pair<pid_t, std::string>>();
    return *files;
}

void removeAuthorityFiles()
{
    for (const auto& file : authorityFiles())
        if (file.first == getpid())
            unlink(file.second.c_str());
}

} // namespace

void trustAuthority(const TestAuthority& authority)
{
    // An empty TMPDIR counts as unset; otherwise the file would land in the root folder.
    const char* folder = getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/zevo-test-ca-XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated array.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    int fd = mkstemp(path.data());
    if (fd < 0)
        throw std::runtime_error("no temporary file in " + pattern);
    // The static registers the handler once, however many authorities are trusted.
    static const bool removedAtExit = atexit(removeAuthorityFiles) == 0;
    (void)removedAtExit;
    // Listed before the write, so the file is removed at exit even when writing fails.
    authorityFiles().emplace_back(getpid(), path.data());
    if (write(fd, authority.identity.certPem.data(), authority.identity.certPem.size()) < 0) {
        close(fd);
        throw std::runtime_error("cannot write the authority");
    }
    close(fd);
    setenv("SSL_CERT_FILE", path.data(), 1);
    // The directory of the system store is not looked at, so only the test's authority is trusted.
    setenv("SSL_CERT_DIR", "/nonexistent", 1);
}

// The static is initialised once, even with several threads calling. Later calls do not set the
// environment again, so a test that trusts another authority must restore the variables itself.
const TestAuthority& trustedAuthority()
{
    static const TestAuthority* authority = [] {
        TestAuthority* made = new TestAuthority();
        trustAuthority(*made);
        return made;
    }();
    return *authority;
}

HttpTestServer::HttpTestServer(HttpHandler handler, Loopback on)
    : mHandler(std::move(handler))
    , mOn(on)
{
    start();
}

HttpTestServer::HttpTestServer(HttpHandler handler, const TestIdentity& identity, int maxVersion)
    : mHandler(std::move(handler))
{
    mContext = SSL_CTX_new(TLS_server_method());
    EVP_PKEY* key = keyOf(identity.keyPem);
    X509* cert = certOf(identity.certPem);
    // The context takes its own references to certificate and key, so both are freed right after.
    SSL_CTX_use_certificate(mContext, cert);
    SSL_CTX_use_PrivateKey(mContext, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    if (maxVersion) {
        // Old protocol versions are off at the default security level; the test server offers them anyway.
        SSL_CTX_set_security_level(mContext, 0);
        SSL_CTX_set_min_proto_version(mContext, 0);
        SSL_CTX_set_max_proto_version(mContext, maxVersion);
        SSL_CTX_set_cipher_list(mContext, "ALL:@SECLEVEL=0");
    }
    // Runs last: workers read mContext without a lock, so it must be complete before the first
    // connection.
    start();
}

namespace {

// A loopback listener on a port of the system's choice; its port in `port`.
int listenOnLoopback(Loopback on, int backlog, unsigned short* port)
{
    const int fd = ::socket(on == Loopback::V6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // Zeroed storage leaves the port at 0, which makes bind pick a free one; getsockname then
    // reads it back.
    sockaddr_storage storage {};
    socklen_t length = 0;
    if (on == Loopback::V6) {
        sockaddr_in6* address = (sockaddr_in6*)&storage;
        address->sin6_family = AF_INET6;
        address->sin6_addr = in6addr_loopback;
        length = sizeof(*address);
    } else {
        sockaddr_in* address = (sockaddr_in*)&storage;
        address->sin_family = AF_INET;
        address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(*address);
    }
    if (fd < 0 || bind(fd, (sockaddr*)&storage, length) != 0 || listen(fd, backlog) != 0)
        throw std::runtime_error("test server cannot listen");
    getsockname(fd, (sockaddr*)&storage, &length);
    *port = ntohs(on == Loopback::V6 ? ((sockaddr_in6*)&storage)->sin6_port : ((sockaddr_in*)&storage)->sin_port);
    return fd;
}

} // namespace

void HttpTestServer::start()
{
    // A client that goes away mid-answer ends the answer, not the test.
    signal(SIGPIPE, SIG_IGN);
    // Listening starts before the thread, so a client may connect as soon as the constructor
    // returns: it waits in the backlog until accepted.
    mListen = listenOnLoopback(mOn, 16, &mPort);
    mAcceptThread = std::thread([this] { acceptLoop(); });
}

SilentListener::SilentListener(bool fullQueue)
{
    mListen = listenOnLoopback(Loopback::V4, 0, &mPort);
    if (fullQueue) {
        // Connects until one is left waiting: the queue of a listener that never accepts is full then.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(mPort);
        mWaits = false;
        for (int i = 0; i < 16 && !mWaits; i++) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // Kept open until the destructor, because a closed connection would no longer fill the
            // queue.
            mFillers.push_back(fd);
            if (::connect(fd, (sockaddr*)&address, sizeof(address)) == 0)
                continue;
            struct pollfd pfd = { fd, POLLOUT, 0 };
            // The connect is non-blocking; if poll sees no event for 100 ms it is still
            // unanswered, so the queue is full and the loop ends. After 16 connects that all
            // finish, mWaits stays false.
            mWaits = poll(&pfd, 1, 100) == 0;
        }
        return;
    }
    mThread = std::thread([this] {
        const auto end = std::chrono::steady_clock::now() + kLifetime;
        // What each accepted connection's peer sent is left unread: it is only seen once.
        std::vector<bool> heard;
        while (!mStopping && std::chrono::steady_clock::now() < end) {
            std::vector<struct pollfd> fds(1, { mListen, POLLIN, 0 });
            // `heard` grows together with mFillers, and connection `i` sits at fds[i + 1] behind
            // the listener. A peer already heard asks for no events, since its unread bytes would
            // otherwise wake poll at once each round.
            for (size_t i = 0; i < mFillers.size(); i++)
                fds.push_back({ mFillers[i], (short)(heard[i] ? 0 : POLLIN), 0 });
            if (poll(fds.data(), (nfds_t)fds.size(), 20) <= 0)
                continue;
            for (size_t i = 0; i < mFillers.size(); i++)
                if (!heard[i] && (fds[i + 1].revents & POLLIN)) {
                    heard[i] = true;
                    mSpoken++;
                }
            if (!(fds[0].revents & POLLIN))
                continue;
            const int fd = accept(mListen, nullptr, nullptr);
            if (fd >= 0) {
                mFillers.push_back(fd);
                heard.push_back(false);
                mAccepted++;
            }
        }
    });
}

// The thread uses mFillers and mListen without a lock, so it is joined before anything is closed.
// With a full queue there is no thread to join.
SilentListener::~SilentListener()
{
    mStopping = true;
    if (mThread.joinable())
        mThread.join();
    for (int fd : mFillers)
        close(fd);
    close(mListen);
}

HttpTestServer::~HttpTestServer()
{
    stop();
    if (mContext)
        SSL_CTX_free(mContext);
}

std::string HttpTestServer::origin() const
{
    return std::string(mContext ? "https" : "http") + (mOn == Loopback::V6 ? "://[::1]:" : "://127.0.0.1:")
        + std::to_string(mPort);
}

// Returns a copy, as workers may still append. A request is recorded before its handler runs, so a
// client that has its answer finds its request here.
std::vector<HttpRequest> HttpTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

// May be called again: the second call finds nothing to join or close. A handler must not call it,
// since its worker would then join itself.
void HttpTestServer::stop()
{
    mStopping = true;
    if (mAcceptThread.joinable())
        mAcceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The accept thread is already joined, so no worker can be added now. The joins happen
        // outside the lock because serve() takes the same mutex to record its request and would
        // otherwise deadlock.
        workers.swap(mWorkers);
    }
    for (std::thread& t : workers)
        t.join();
    if (mListen >= 0) {
        close(mListen);
        mListen = -1;
    }
}

void HttpTestServer::acceptLoop()
{
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    while (!mStopping && std::chrono::steady_clock::now() < end) {
        struct pollfd pfd = { mListen, POLLIN, 0 };
        if (poll(&pfd, 1, 20) <= 0)
            continue;
        int fd = accept(mListen, nullptr, nullptr);
        if (fd < 0)
            continue;
        mConnections++;
        std::lock_guard<std::mutex> lock(mMutex);
        mWorkers.emplace_back([this, fd] { serve(fd); });
    }
    // Also set when the lifetime runs out, so that stalled handlers and pending sends end too.
    mStopping = true;
}

void HttpTestServer::serve(int fd)
{
    // Limits each blocking read or write to 10 seconds, so a silent client cannot hold up the join
    // in stop() forever.
    timeval timeout { 10, 0 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    SSL* ssl = nullptr;
    if (mContext) {
        ssl = SSL_new(mContext);
        SSL_set_fd(ssl, fd);
        // A failed handshake leaves no request, though the connection has been counted already.
        if (SSL_accept(ssl) != 1) {
            ERR_clear_error();
            SSL_free(ssl);
            close(fd);
            return;
        }
    }
    std::string head;
    char c = 0;
    // Reads byte by byte to stop exactly after the blank line; a request body is not read. The
    // size limit ends a head that never finishes.
    while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos) {
        long n = ssl ? SSL_read(ssl, &c, 1) : ::recv(fd, &c, 1, 0);
        if (n <= 0)
            break;
        head.push_back(c);
    }
    HttpRequest request;
    request.raw = head;
    size_t at = 0;
    bool first = true;
    // For "GET / HTTP/1.1\r\nHost: a\r\n\r\n" the line ends are at 14 and 23; the next search
    // starts at 25 and finds one right there, the blank line, and stops. A last line without its
    // line end is dropped.
    while (at < head.size()) {
        size_t eol = head.find("\r\n", at);
        if (eol == std::string::npos || eol == at)
            break;
        std::string line = head.substr(at, eol - at);
        if (first)
            request.requestLine = line;
        else
            request.headers.push_back(line);
        first = false;
        at = eol + 2;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRequests.push_back(request);
    }
    // A client that sent no complete line is still recorded, with an empty request line, but the
    // handler is not called.
    if (!request.requestLine.empty()) {
        HttpExchange exchange(fd, ssl, &mStopping);
        mHandler(request, exchange);
    }
    if (ssl) {
        // Sends the TLS close notice while the socket is still open, so the client can tell the
        // end of the answer from a cut connection.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::shutdown(fd, SHUT_RDWR);
    close(fd);
}

// Adds no Content-Length: unless `headers` gives one, the body ends when serve() closes the
// connection. With "200 OK", "A: b\r\n" and "hi" the result is "HTTP/1.1 200 OK\r\nA:
// b\r\n\r\nhi".
std::string httpResponse(const std::string& status, const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "\r\n" + body;
}

} // namespace nettest
