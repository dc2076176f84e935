/*
 * Moves bytes between a caller and a server through a ring buffer that a background thread fills.
 * The first read or availability query starts that thread, which loops over the derived class's
 * receive() and publishes what it got under mLock; callers then drain the ring in order. Writing
 * bypasses the ring and goes straight to send() on the caller's thread. Socket waits are cut into
 * short steps, so that a cancel or a changed time-out is noticed soon. netOpenConnection connects,
 * picks the plain or the TLS class and gives it the socket, which its destructor closes after
 * stopReading().
 */
#include "zevo_net_connection.h"

#include "zevo_autocleanup.h"
#include "zevo_memory.h"
#include "zevo_debug.h"
#include "zevo_net.h"
#include "zevo_os_misc.h"
#include "zevo_os_net.h"

#include <errno.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <chrono>
#include <string.h>
#include <sys/socket.h>

namespace Zevo {

namespace {

// The longest a wait goes without looking at the owner's give-up flag, which nothing signals.
const int kAbandonStepMs = 10;

} // namespace

NetConnection::NetConnection()
    : mCancelled(false)
    , mReader(nullptr)
    , mReaderStarted(false)
    , mReaderStop(false)
    , mAhead(nullptr)
    , mAheadStart(0)
    , mAheadCount(0)
    , mEnd(ZEVO_OK)
    , mEnded(false)
{
}

// The derived destructors here have already called stopReading(), so this second call finds
// mReader null and has nothing to wake or release. The ring belongs to this class and is freed
// last.
NetConnection::~NetConnection()
{
    stopReading();
    if (mAhead)
        ZEVO_Memory_Free(mAhead);
}

void NetConnection::cancel()
{
    // The exchange lets only the first cancel through to interrupt(); later calls merely notify
    // again.
    if (!mCancelled.exchange(true, std::memory_order_acq_rel))
        interrupt();
    {
        // The empty locked block closes a gap: a waiter that has just seen cancelled() false still
        // holds mLock until it sleeps. Passing through the lock puts the notify after that moment,
        // so the wake-up cannot be lost.
        std::lock_guard<std::mutex> lock(mLock);
    }
    mChanged.notify_all();
}

void NetConnection::stopReading()
{
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mReaderStop = true;
        // A reader that has already ended needs no wake-up. Its socket is then left open, so a TLS
        // session can still send its close notice.
        running = mReader && !mEnded;
    }
    mChanged.notify_all();
    // The socket is shut down under a receive that waits: it returns at once.
    if (running)
        interrupt();
    if (mReader) {
        ZEVO_OS_Thread_Destroy(mReader);
        mReader = nullptr;
    }
}

// The callers hold mLock, so two first reads cannot both start a thread, and the new thread cannot
// touch the ring until the caller waits or unlocks.
void NetConnection::startReading()
{
    // Started by the first read, once the request is out: a TLS session is never read and written at once.
    if (mReaderStarted)
        return;
    // Set before anything can fail, so a failed start is not tried again. The failure is stored as
    // the end of the stream instead, and take() returns it as the reason.
    mReaderStarted = true;
    mAhead = (unsigned char*)ZEVO_Memory_Alloc(kAheadSize);
    if (!mAhead) {
        mEnded = true;
        mEnd = ZEVO_ERR_MEMORY;
        return;
    }
    ZEVO_RESULT result = ZEVO_OS_Thread_Create("Zevo net read", readAheadThread, this, 0, 65536, &mReader);
    if (result != ZEVO_OK) {
        mReader = nullptr;
        mEnded = true;
        mEnd = result;
    }
}

void NetConnection::readAheadThread(void* connection)
{
    static_cast<NetConnection*>(connection)->readAhead();
}

// The only producer of the ring. It holds mLock to choose a stretch and to publish the count, but
// not during receive(), so callers can drain buffered data while the network is slow.
void NetConnection::readAhead()
{
    for (;;) {
        unsigned char* into = nullptr;
        unsigned int room = 0;
        {
            std::unique_lock<std::mutex> lock(mLock);
            // Sleeps while the ring is full; take() notifies when it frees room. The timed wait is
            // for the give-up flag, which changes without a notify.
            while (!(mReaderStop || cancelled() || mAheadCount < kAheadSize))
                mChanged.wait_for(lock, std::chrono::milliseconds(kAbandonStepMs));
            if (mReaderStop || cancelled()) {
                mEnded = true;
                if (mEnd == ZEVO_OK)
                    mEnd = ZEVO_ERR_FILE_EOF;
                break;
            }
            // The free stretch behind the data: the reader takes only from the data, so it is written unlocked.
            const unsigned int tail = (mAheadStart + mAheadCount) % kAheadSize;
            // Stays valid after the unlock: take() advances mAheadStart and lowers mAheadCount by
            // the same amount, so their sum modulo kAheadSize, the write position, does not move.
            into = mAhead + tail;
            room = kAheadSize - mAheadCount;
            // One receive must not run past the end of the array. With the start at 200000 and
            // 50000 bytes held, the tail is 250000: 212144 bytes are free, but only 12144 lie
            // before the wrap, and the next round continues at index 0.
            if (room > kAheadSize - tail)
                room = kAheadSize - tail;
        }
        unsigned int got = 0;
        ZEVO_RESULT result = receive(into, room, &got);
        bool ended = false;
        {
            std::lock_guard<std::mutex> lock(mLock);
            // Bytes delivered along with a failure are still counted, so they can be read before
            // the failure is reported.
            mAheadCount += got;
            // A success without bytes counts as the end of the stream; otherwise this loop would
            // spin on a closed connection.
            if (result != ZEVO_OK || got == 0) {
                mEnded = ended = true;
                mEnd = result == ZEVO_OK ? ZEVO_ERR_FILE_EOF : result;
            }
        }
        mChanged.notify_all();
        if (ended)
            break;
    }
    // Needed for the exit through the stop branch above, which sets mEnded without notifying.
    mChanged.notify_all();
}

// Starts the read-ahead if need be, so the first call usually reports 0. A true `ended` can come
// with a count above 0: the rest of the data is still in the ring.
unsigned int NetConnection::available(bool* ended)
{
    std::lock_guard<std::mutex> lock(mLock);
    startReading();
    if (ended)
        *ended = mEnded || cancelled();
    return mAheadCount;
}

// With `ms` 0 this only tests the state. A request above kAheadSize can never be met by data,
// since the ring holds no more, so it lasts until the end of the stream or the full `ms`.
bool NetConnection::waitAvailable(unsigned int bytes, unsigned int ms)
{
    std::unique_lock<std::mutex> lock(mLock);
    startReading();
    // A give-up flag reaches this wait through the reader, which looks at it in short steps, then
    // sets mEnded and notifies.
    auto ready = [&] { return mAheadCount >= bytes || mEnded || cancelled(); };
    if (ms)
        mChanged.wait_for(lock, std::chrono::milliseconds(ms), ready);
    return ready();
}

unsigned int NetConnection::peek(unsigned char* out, unsigned int size)
{
    std::lock_guard<std::mutex> lock(mLock);
    startReading();
    const unsigned int n = size < mAheadCount ? size : mAheadCount;
    // The data may wrap, so the copy has two parts. With the start at 262140 and 10 bytes wanted,
    // 4 come from the end of the array and 6 from its beginning; without a wrap the second copy
    // has length 0.
    unsigned int first = kAheadSize - mAheadStart;
    if (first > n)
        first = n;
    memcpy(out, mAhead + mAheadStart, first);
    memcpy(out + first, mAhead, n - first);
    return n;
}

ZEVO_RESULT NetConnection::take(unsigned char* out, unsigned int size, unsigned int* got)
{
    *got = 0;
    std::unique_lock<std::mutex> lock(mLock);
    startReading();
    // The read-ahead ends by itself when the server has sent nothing for the network time-out.
    while (!(mAheadCount > 0 || mEnded || cancelled()))
        mChanged.wait_for(lock, std::chrono::milliseconds(kAbandonStepMs));
    // A cancel wins over buffered data: bytes still in the ring are not handed out any more.
    if (cancelled())
        return ZEVO_ERR_FILE_EOF;
    // Checked only once the ring is empty, so an ordinary end or a failure shows up after the last
    // byte that arrived.
    if (!mAheadCount)
        return mEnd;
    unsigned int n = size < mAheadCount ? size : mAheadCount;
    unsigned int first = kAheadSize - mAheadStart;
    if (first > n)
        first = n;
    memcpy(out, mAhead + mAheadStart, first);
    memcpy(out + first, mAhead, n - first);
    mAheadStart = (mAheadStart + n) % kAheadSize;
    mAheadCount -= n;
    // Unlocked before the notify, so that a reader waiting for room does not wake only to block on
    // mLock.
    lock.unlock();
    mChanged.notify_all();
    *got = n;
    return ZEVO_OK;
}

// Runs send() on the calling thread until all bytes are out. A send that could not proceed returns
// ZEVO_OK with 0 bytes after a short wait, and the loop offers the same bytes again.
ZEVO_RESULT NetConnection::writeAll(const void* data, unsigned int size)
{
    unsigned int total = 0;
    unsigned int since = 0;
    ZEVO_OS_Time_GetMs(&since);
    while (total < size) {
        if (cancelled())
            return ZEVO_ERR_FILE_EOF;
        unsigned int sent = 0;
        ZEVO_RESULT result = send((const char*)data + total, size - total, &sent);
        total += sent;
        if (result != ZEVO_OK)
            return result;
        unsigned int now = 0;
        ZEVO_OS_Time_GetMs(&now);
        // Progress restarts the clock, so the time-out limits a stall and not the whole transfer.
        // The unsigned difference survives a wrap of the counter: from 0xFFFFFFFB to 5 is 10 ms.
        if (sent)
            since = now;
        else if ((int)(now - since) >= netGetTimeout())
            return ZEVO_ERR_HTTP_TIMEOUT;
    }
    return ZEVO_OK;
}

// Repeats take(), which may give less than asked for at each call. After a failure `got` still
// holds the bytes copied so far; a `size` of 0 returns ZEVO_OK without starting the read-ahead.
ZEVO_RESULT NetConnection::readExact(void* buffer, unsigned int size, unsigned int* got)
{
    unsigned char* out = (unsigned char*)buffer;
    unsigned int total = 0;
    ZEVO_RESULT result = ZEVO_OK;
    while (total < size) {
        unsigned int n = 0;
        result = take(out + total, size - total, &n);
        total += n;
        if (result != ZEVO_OK)
            break;
    }
    if (got)
        *got = total;
    return result;
}

// Takes one byte at a time, so nothing behind the line feed is consumed and a body after the
// header lines stays in the ring. If the stream ends before a line feed, the partial text is
// terminated and the error returned.
ZEVO_RESULT NetConnection::readLine(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    int length = 0;
    buffer[0] = 0;
    for (;;) {
        unsigned char c = 0;
        unsigned int n = 0;
        ZEVO_RESULT result = take(&c, 1, &n);
        if (result != ZEVO_OK) {
            buffer[length] = 0;
            return result;
        }
        if (c == '\n')
            break;
        if (c == '\r')
            continue;
        // Extra characters are read but not stored: with `size` 5, "Hello" followed by a line feed
        // leaves "Hell".
        if (length < size - 1)
            buffer[length++] = (char)c;
    }
    buffer[length] = 0;
    return ZEVO_OK;
}

namespace {

// Waits at most `ms` for the socket to become readable or writable; a shut-down socket wakes it.
void waitSocket(ZEVO_OS_SOCKET socket, bool forWrite, int ms)
{
    struct pollfd p;
    p.fd = (int)socket;
    p.events = forWrite ? POLLOUT : POLLIN;
    p.revents = 0;
    // The result is ignored on purpose: after a time-out, a signal or a hang-up alike, the callers
    // simply try their socket call again and learn the state from that.
    poll(&p, 1, ms);
}

// Time-out bookkeeping of one receive: the server must send something within the network time-out.
class ReceiveClock
{
public:
    ReceiveClock() { ZEVO_OS_Time_GetMs(&mStart); }
    /// Milliseconds left, 0 once the time-out has passed.
    int left() const
    {
        unsigned int now = 0;
        ZEVO_OS_Time_GetMs(&now);
        // The time-out is fetched at each call, so a new setting applies to a receive already
        // waiting. With 5000 ms set and 4996 elapsed, 4 remain, and step() then waits 4 instead of
        // 10.
        int remaining = netGetTimeout() - (int)(now - mStart);
        return remaining > 0 ? remaining : 0;
    }
    /// The next wait: at most what is left, and short enough that a change of the time-out, or an owner's give-up,
    /// is seen.
    int step() const
    {
        int remaining = left();
        return remaining < kAbandonStepMs ? remaining : kAbandonStepMs;
    }

private:
    unsigned int mStart = 0;
};

ZEVO_RESULT timedOut(const char* function)
{
    debugLog(ZEVO_DEBUG_ERROR, "zevo_net_connection", __LINE__, function,
        "nothing arrived within the network time-out of %d ms\n", netGetTimeout());
    return ZEVO_ERR_HTTP_TIMEOUT;
}

class PlainConnection : public NetConnection
{
public:
    explicit PlainConnection(ZEVO_OS_SOCKET socket)
        : mSocket(socket)
    {
    }
    ~PlainConnection() override
    {
        stopReading();
        ZEVO_OS_Net_Close(mSocket);
    }

protected:
    // Tries the read first and polls only when nothing is there. Bytes take precedence over the
    // result code, and a ZEVO_OK without bytes is passed on for readAhead() to treat as the end.
    ZEVO_RESULT receive(void* buffer, unsigned int size, unsigned int* got) override
    {
        *got = 0;
        ReceiveClock clock;
        for (;;) {
            if (cancelled())
                return ZEVO_ERR_FILE_EOF;
            unsigned int n = 0;
            ZEVO_RESULT result = ZEVO_OS_Net_Read(mSocket, buffer, size, &n);
            *got = n;
            if (n)
                return ZEVO_OK;
            if (result != ZEVO_ERR_NET_WOULD_BLOCK)
                return result;
            if (!clock.left())
                return timedOut("PlainConnection::receive");
            waitSocket(mSocket, false, clock.step());
        }
    }

    ZEVO_RESULT send(const void* data, unsigned int size, unsigned int* sent) override
    {
        ZEVO_RESULT result = ZEVO_OS_Net_Write(mSocket, data, size, sent);
        // Reported as success without progress: writeAll() retries, and it keeps the stall time
        // and checks for a cancel.
        if (result == ZEVO_ERR_NET_WOULD_BLOCK) {
            waitSocket(mSocket, true, 10);
            return ZEVO_OK;
        }
        return result;
    }

    // Shuts the socket down but does not close it: the descriptor stays reserved until the
    // destructor, so a thread still using it cannot hit another socket that got the same number.
    void interrupt() override { ::shutdown((int)mSocket, SHUT_RDWR); }

private:
    ZEVO_OS_SOCKET mSocket;
};

void logTlsErrors(const char* what)
{
    unsigned long code = 0;
    char text[256];
    bool any = false;
    // ERR_get_error removes each entry it returns, so this also empties the thread's queue and old
    // errors do not colour a later SSL_get_error.
    while ((code = ERR_get_error()) != 0) {
        ERR_error_string_n(code, text, sizeof(text));
        debugLog(
            ZEVO_DEBUG_ERROR, "zevo_net_connection", __LINE__, "netOpenConnection", "%s: %s\n", what, text);
        any = true;
    }
    if (!any)
        debugLog(ZEVO_DEBUG_ERROR, "zevo_net_connection", __LINE__, "netOpenConnection", "%s\n", what);
}

// Owns the socket, the context and the session. SSL_free also releases the BIO attached in
// openTls; that BIO does not close the descriptor, so the socket is closed separately and last.
class TlsConnection : public NetConnection
{
public:
    TlsConnection(ZEVO_OS_SOCKET socket, SSL_CTX* context, SSL* ssl)
        : mSocket(socket)
        , mContext(context)
        , mSsl(ssl)
    {
    }
    ~TlsConnection() override
    {
        stopReading();
        if (mSsl) {
            // Called once, so the peer's own close notice is not waited for.
            if (!cancelled())
                SSL_shutdown(mSsl);
            SSL_free(mSsl);
        }
        if (mContext)
            SSL_CTX_free(mContext);
        ZEVO_OS_Net_Close(mSocket);
    }

    /// The handshake, waiting at most the network time-out.
    ZEVO_RESULT handshake()
    {
        // The limit covers the whole handshake from here and is not extended by progress, unlike
        // the one in writeAll().
        unsigned int start = 0;
        ZEVO_OS_Time_GetMs(&start);
        for (;;) {
            if (cancelled()) {
                debugLog(ZEVO_DEBUG_LOG, "zevo_net_connection", __LINE__, "TlsConnection::handshake",
                    "TLS handshake given up\n");
                return ZEVO_ERR_NET_CONNECT;
            }
            int r = SSL_connect(mSsl);
            if (r == 1)
                return ZEVO_OK;
            int error = SSL_get_error(mSsl, r);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                // A rejected certificate surfaces from SSL_connect as a general failure, so the
                // verify result is read separately to log the actual cause.
                long verify = SSL_get_verify_result(mSsl);
                if (verify != X509_V_OK)
                    debugLog(ZEVO_DEBUG_ERROR, "zevo_net_connection", __LINE__, "TlsConnection::handshake",
                        "certificate check failed: %s\n", X509_verify_cert_error_string(verify));
                logTlsErrors("TLS handshake failed");
                return ZEVO_ERR_NET_CONNECT;
            }
            unsigned int now = 0;
            ZEVO_OS_Time_GetMs(&now);
            if ((int)(now - start) > netGetTimeout()) {
                debugLog(ZEVO_DEBUG_ERROR, "zevo_net_connection", __LINE__, "TlsConnection::handshake",
                    "TLS handshake timed out\n");
                return ZEVO_ERR_NET_CONNECT;
            }
            waitSocket(mSocket, error == SSL_ERROR_WANT_WRITE, 10);
        }
    }

protected:
    ZEVO_RESULT receive(void* buffer, unsigned int size, unsigned int* got) override
    {
        *got = 0;
        ReceiveClock clock;
        for (;;) {
            if (cancelled())
                return ZEVO_ERR_FILE_EOF;
            size_t n = 0;
            if (SSL_read_ex(mSsl, buffer, size, &n) == 1) {
                *got = (unsigned int)n;
                return ZEVO_OK;
            }
            // Reads and writes can each need the other direction, because TLS has messages of its
            // own, so the poll follows the reported need rather than the kind of call.
            int error = SSL_get_error(mSsl, 0);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                if (!clock.left())
                    return timedOut("TlsConnection::receive");
                waitSocket(mSocket, error == SSL_ERROR_WANT_WRITE, clock.step());
                continue;
            }
            // Cleared only after SSL_get_error, which inspects this queue; entries left behind
            // would mislead the next call on this thread.
            ERR_clear_error();
            // A closed connection, with or without the TLS close notice, is the end of the data.
            if (error == SSL_ERROR_ZERO_RETURN || error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL)
                return ZEVO_ERR_FILE_EOF;
            return ZEVO_ERR_NET_SOCKET;
        }
    }

    ZEVO_RESULT send(const void* data, unsigned int size, unsigned int* sent) override
    {
        *sent = 0;
        size_t n = 0;
        if (SSL_write_ex(mSsl, data, size, &n) == 1) {
            *sent = (unsigned int)n;
            return ZEVO_OK;
        }
        int error = SSL_get_error(mSsl, 0);
        // OpenSSL wants an unfinished write repeated with the same data. With *sent at 0,
        // writeAll() passes the same pointer and size again, which satisfies that.
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            waitSocket(mSocket, error == SSL_ERROR_WANT_WRITE, 10);
            return ZEVO_OK;
        }
        ERR_clear_error();
        return ZEVO_ERR_NET_SOCKET;
    }

    void interrupt() override { ::shutdown((int)mSocket, SHUT_RDWR); }

private:
    ZEVO_OS_SOCKET mSocket;
    SSL_CTX* mContext;
    SSL* mSsl;
};

// The TLS session's transport: the socket's own reads and writes, with no broken-pipe signal when the
// server has gone (OpenSSL's socket transport would raise one).
int bioWrite(BIO* bio, const char* data, int size)
{
    // Retry flags of an earlier call must go first, or a real failure now would look like a
    // request to wait.
    BIO_clear_retry_flags(bio);
    long n = ::send((int)(intptr_t)BIO_get_data(bio), data, (size_t)size, MSG_NOSIGNAL);
    // Marks the call as repeatable, which makes SSL_get_error answer SSL_ERROR_WANT_WRITE instead
    // of a fatal error. bioRead does the same for reading.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return (int)n;
}

int bioRead(BIO* bio, char* data, int size)
{
    BIO_clear_retry_flags(bio);
    long n = ::recv((int)(intptr_t)BIO_get_data(bio), data, (size_t)size, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    return (int)n;
}

// OpenSSL flushes the transport during the handshake and needs a positive answer. Nothing is
// buffered here, so 1 is returned without any work; other commands get 0.
long bioControl(BIO*, int command, long, void*)
{
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int bioCreate(BIO* bio)
{
    // OpenSSL refuses to read or write through a BIO that is not marked initialised.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* socketMethod()
{
    // Built once, on first use, and shared by all sessions; the static's initialisation is
    // thread-safe, and just one type index is used up.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zevo socket");
        BIO_meth_set_write(m, bioWrite);
        BIO_meth_set_read(m, bioRead);
        BIO_meth_set_ctrl(m, bioControl);
        BIO_meth_set_create(m, bioCreate);
        return m;
    }();
    return method;
}

bool isIpAddress(const char* host)
{
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(host);
    if (!ip)
        return false;
    ASN1_OCTET_STRING_free(ip);
    return true;
}

// Takes over `socket` whatever the outcome: until the TlsConnection exists each failure releases
// the pieces by hand, and from then on its destructor releases all three.
ZEVO_RESULT openTls(const char* host, ZEVO_OS_SOCKET socket, NetConnection** connection, const bool* abandon)
{
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) {
        logTlsErrors("SSL_CTX_new failed");
        ZEVO_OS_Net_Close(socket);
        return ZEVO_ERR_NET_CONNECT;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // A failure here is only logged. Peer verification stays on, so a chain that cannot be
    // verified makes the handshake fail.
    if (SSL_CTX_set_default_verify_paths(context) != 1)
        logTlsErrors("no default certificate paths");
    SSL* ssl = SSL_new(context);
    if (!ssl) {
        logTlsErrors("SSL_new failed");
        SSL_CTX_free(context);
        ZEVO_OS_Net_Close(socket);
        return ZEVO_ERR_NET_CONNECT;
    }
    TlsConnection* tls = ::Zevo::poolNew<TlsConnection>(ZEVO_SRC, __LINE__, socket, context, ssl);
    if (!tls) {
        SSL_free(ssl);
        SSL_CTX_free(context);
        ZEVO_OS_Net_Close(socket);
        return ZEVO_ERR_MEMORY;
    }
    // Set before the handshake, which tests it through cancelled() in each round.
    tls->setAbandon(abandon);
    BIO* bio = socketMethod() ? BIO_new(socketMethod()) : nullptr;
    bool ok = bio != nullptr;
    if (bio) {
        BIO_set_data(bio, (void*)(intptr_t)socket);
        // The same BIO serves both directions, and the session takes over its single reference.
        SSL_set_bio(ssl, bio, bio);
    }
    // The name the user gave is what the certificate must carry: an address as an address, else a host name
    // (which also goes out as the server name indication).
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (ok && isIpAddress(host)) {
        ok = X509_VERIFY_PARAM_set1_ip_asc(param, host) == 1;
    } else if (ok) {
        // A wildcard must fill a whole label: "*.b.c" matches a.b.c, while "a*.b.c" does not.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        ok = SSL_set1_host(ssl, host) == 1 && SSL_set_tlsext_host_name(ssl, host) == 1;
    }
    ZEVO_RESULT result = ok ? tls->handshake() : ZEVO_ERR_NET_CONNECT;
    if (result != ZEVO_OK) {
        ZEVO_DELETE(tls);
        return result;
    }
    *connection = tls;
    return ZEVO_OK;
}

} // namespace

// *connection is cleared before connecting, so it stays null when the open fails. On success the
// caller owns the object.
ZEVO_RESULT netOpenConnection(const char* host, unsigned short port, bool secure, NetConnection** connection,
    const bool* abandon)
{
    if (!host || !connection)
        return ZEVO_ERR_INVALID_PARAM;
    *connection = nullptr;
    ZEVO_OS_SOCKET socket = ZEVO_OS_SOCKET_NONE;
    ZEVO_RESULT result = ZEVO_OS_Net_Connect(host, port, true, &socket, abandon);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    if (secure)
        return ZEVO_TRACE(openTls(host, socket, connection, abandon));
    PlainConnection* plain = ::Zevo::poolNew<PlainConnection>(ZEVO_SRC, __LINE__, socket);
    if (!plain) {
        ZEVO_OS_Net_Close(socket);
        return ZEVO_ERR_MEMORY;
    }
    *connection = plain;
    return ZEVO_OK;
}

} // namespace Zevo
