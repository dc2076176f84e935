#include "zevo_file_net.h"

#include "zevo_autocleanup.h"
#include "zevo_base64.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_metadata.h"
#include "zevo_net.h"
#include "zevo_net_connection.h"
#include "zevo_string.h"

#include <algorithm>
#include <mutex>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

const char kSrc[] = "zevo_file_net";
const int kRequestSize = 8192;
const int kMaxRedirects = 16;
const int kMetaBufferSize = 255 * 16 + 1;
const unsigned int kHeadBytes = 256 * 1024;
// A seek this far ahead reads on over the connection (most of it is in the read-ahead already) rather than
// dropping what is on its way.
const unsigned int kSkipBytes = 512 * 1024;
// A read this near the end of a body, far ahead of the connection, fetches the end on a connection of its own.
const unsigned int kTailBytes = 64 * 1024;
// How far ahead of the connection an unbuffered body that must not be asked for again is sought: as far as a
// buffered file's block reaches.
const unsigned int kReachBytes = 2048;

// Guards the connection pointer and the tag list: the file thread reads and seeks while the owner may cancel
// or collect the tags.
std::mutex& netFileLock()
{
    static std::mutex lock;
    return lock;
}

bool startsNoCase(const char* text, const char* prefix)
{
    return stringCompareNoCaseN(text, prefix, stringLength(prefix)) == 0;
}

// A header name, compared without case as HTTP defines it; `value` points behind the colon and its spaces.
bool headerIs(const char* line, const char* name, const char** value)
{
    int n = stringLength(name);
    if (stringCompareNoCaseN(line, name, n) != 0 || line[n] != ':')
        return false;
    const char* v = line + n + 1;
    while (*v == ' ' || *v == '\t')
        v++;
    if (value)
        *value = v;
    return true;
}

struct SchemeForm
{
    const char* prefix;
    bool secure;
    bool mms;
};

const SchemeForm kSchemes[] = {
    { "http://", false, false },
    { "http:\\", false, false },
    { "https://", true, false },
    { "https:\\", true, false },
    { "mms://", false, true },
    { "mms:\\", false, true },
};

const SchemeForm* schemeOf(const char* address)
{
    for (const SchemeForm& s : kSchemes)
        if (startsNoCase(address, s.prefix))
            return &s;
    return nullptr;
}

bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A decimal integer header value; false for anything else (or one beyond 31 bits).
bool parseDecimal(const char* text, int* value)
{
    long long v = 0;
    int digits = 0;
    while (*text >= '0' && *text <= '9') {
        v = v * 10 + (*text++ - '0');
        if (v > 0x7FFFFFFF)
            return false;
        digits++;
    }
    while (isLineSpace(*text))
        text++;
    if (!digits || *text)
        return false;
    *value = (int)v;
    return true;
}

struct HeaderTag
{
    const char* header;
    const char* tag;
};

const HeaderTag kIcyTags[] = {
    { "icy-br", "icy-br" },
    { "icy-pub", "icy-pub" },
    { "icy-notice1", "icy-notice1" },
    { "icy-notice2", "icy-notice2" },
    { "icy-name", "icy-name" },
    { "icy-genre", "icy-genre" },
    { "icy-url", "icy-url" },
    { "icy-irc", "icy-irc" },
    { "icy-icq", "icy-icq" },
    { "icy-aim", "icy-aim" },
};

const HeaderTag kIceTags[] = {
    { "ice-bitrate", "ice-bitrate" },
    { "ice-description", "ice-description" },
    { "ice-public", "ice-public" },
    { "ice-name", "ice-name" },
    { "ice-genre", "ice-genre" },
    { "ice-url", "ice-url" },
    { "ice-irc", "ice-irc" },
    { "ice-icq", "ice-icq" },
    { "ice-aim", "ice-aim" },
    { "ice-audio-info", "ice-audio-info" },
    { "ice-private", "ice-private" },
};

} // namespace

bool isNetworkName(const char* name)
{
    return name && schemeOf(name) != nullptr;
}

ZEVO_RESULT parseUrl(const char* address, char* host, int hostSize, char* credentials, int credentialsSize,
    unsigned short* port, char* path, int pathSize, bool* isMms, bool* isSecure)
{
    if (!address || !host || hostSize <= 0 || !port || !path || pathSize <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    const SchemeForm* scheme = schemeOf(address);
    if (!scheme)
        return ZEVO_ERR_INVALID_PARAM;
    if (isMms)
        *isMms = scheme->mms;
    if (isSecure)
        *isSecure = scheme->secure;
    if (credentials && credentialsSize > 0)
        credentials[0] = 0;

    const char* p = address + stringLength(scheme->prefix);
    // The backslash forms take one or two backslashes, as the slash form takes two slashes.
    if (p[-1] == '\\' && *p == '\\')
        p++;
    const char* slash = p;
    while (*slash && *slash != '/' && *slash != '\\')
        slash++;
    const char* at = nullptr;
    for (const char* q = p; q < slash; q++)
        if (*q == '@')
            at = q;
    if (at) {
        int length = (int)(at - p);
        if (length >= 4096)
            return ZEVO_ERR_INVALID_PARAM;
        if (credentials && credentialsSize > 0) {
            char plain[4096];
            memcpy(plain, p, (size_t)length);
            plain[length] = 0;
            ZEVO_RESULT result = base64Encode(plain, credentials, credentialsSize);
            memset(plain, 0, sizeof(plain));
            if (result != ZEVO_OK)
                return result;
        }
        p = at + 1;
    }

    // An IPv6 address stands in brackets, which are no part of the host: its colons are not the port's.
    const bool bracketed = *p == '[';
    if (bracketed)
        p++;
    const char* hostEnd = p;
    if (bracketed) {
        while (*hostEnd && *hostEnd != ']' && *hostEnd != '/' && *hostEnd != '\\')
            hostEnd++;
        if (*hostEnd != ']')
            return ZEVO_ERR_INVALID_PARAM;
    } else {
        while (*hostEnd && *hostEnd != ':' && *hostEnd != '/' && *hostEnd != '\\')
            hostEnd++;
    }
    int hostLength = (int)(hostEnd - p);
    if (hostLength == 0 || hostLength >= hostSize)
        return ZEVO_ERR_INVALID_PARAM;
    memcpy(host, p, (size_t)hostLength);
    host[hostLength] = 0;
    p = bracketed ? hostEnd + 1 : hostEnd;
    if (bracketed && *p && *p != ':' && *p != '/' && *p != '\\' && !isLineSpace(*p))
        return ZEVO_ERR_INVALID_PARAM;

    unsigned int portValue = scheme->secure ? 443 : 80;
    if (*p == ':') {
        p++;
        unsigned int v = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (unsigned int)(*p++ - '0');
            if (v > 65535)
                return ZEVO_ERR_INVALID_PARAM;
            digits++;
        }
        if (digits)
            portValue = v;
    }
    *port = (unsigned short)portValue;

    if (!*p || isLineSpace(*p)) {
        if (pathSize < 2)
            return ZEVO_ERR_INVALID_PARAM;
        path[0] = '/';
        path[1] = 0;
        return ZEVO_OK;
    }
    int length = stringLength(p);
    while (length > 0 && isLineSpace(p[length - 1]))
        length--;
    if (length >= pathSize)
        return ZEVO_ERR_INVALID_PARAM;
    memcpy(path, p, (size_t)length);
    path[length] = 0;
    // A path never starts with the backslash form of the separator on the wire.
    if (path[0] == '\\')
        path[0] = '/';
    return ZEVO_OK;
}

NetFile::NetFile()
    : mSocket(nullptr)
    , mBytesRead(0)
    , mStatusCode(0)
    , mMetaInterval(0)
    , mMetaCountdown(0)
    , mMetaBuffer(nullptr)
    , mTags(nullptr)
    , mChunked(false)
    , mChunkLeft(0)
    , mHost()
    , mUserAgent()
    , mCredentials()
    , mPort(0)
    , mSecure(false)
    , mPath()
    , mTypedSecure(false)
    , mTypedHost()
    , mTypedPort(0)
    , mRedirected(false)
    , mNetStarted(false)
    , mChunksEnded(false)
    , mAbandon(netOpenAbandon())
    , mHead(nullptr)
    , mHeadLength(0)
    , mWirePosition(0)
    , mSeeksFromStart(false)
    , mTail(nullptr)
    , mTailStart(0)
    , mTailLength(0)
{
    setFlag(ZEVO_FILE_FLAG_SEEKABLE, false);
}

NetFile::~NetFile()
{
    dropConnection();
    if (mMetaBuffer)
        ZEVO_Memory_Free(mMetaBuffer);
    if (mHead)
        ZEVO_Memory_Free(mHead);
    if (mTail)
        ZEVO_Memory_Free(mTail);
    if (mTags)
        mTags->release();
    memset(mCredentials, 0, sizeof(mCredentials));
}

ZEVO_RESULT NetFile::connect(const char* host, unsigned short port, bool secure, NetConnection** connection)
{
    return netOpenConnection(host, port, secure, connection, mAbandon);
}

void NetFile::dropConnection()
{
    NetConnection* connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(netFileLock());
        connection = mSocket;
        mSocket = nullptr;
    }
    if (connection)
        ZEVO_DELETE(connection);
}

ZEVO_RESULT NetFile::getMetadata(void** tags)
{
    if (!tags)
        return ZEVO_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(netFileLock());
    // The codec takes the list over; tags that arrive later start a new one.
    *tags = mTags;
    mTags = nullptr;
    return *tags ? ZEVO_OK : ZEVO_ERR_TAG_NOTFOUND;
}

void NetFile::addTag(int kind, const char* name, const char* value)
{
    std::lock_guard<std::mutex> lock(netFileLock());
    if (!mTags && Metadata::create(&mTags) != ZEVO_OK)
        return;
    mTags->addTag(kind, name, value, (unsigned int)strlen(value), ZEVO_TAGDATATYPE_STRING, true);
}

ZEVO_RESULT NetFile::reallyOpen(const char* name, int* fileSize)
{
    ZEVO_RESULT result = netInit();
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    mNetStarted = true;
    if (fileSize)
        *fileSize = -1;
    bool mms = false;
    result = parseUrl(
        name, mHost, 1024, mCredentials, sizeof(mCredentials), &mPort, mPath, 1024, &mms, &mSecure);
    if (result == ZEVO_OK && mms)
        result = ZEVO_ERR_UNSUPPORTED;
    if (result == ZEVO_OK) {
        mTypedSecure = mSecure;
        stringCopy(mTypedHost, mHost, sizeof(mTypedHost));
        mTypedPort = mPort;
        mRedirected = false;
        int length = -1;
        result = openConnection(mPath, mHost, mPath, mCredentials, mPort, &length, 0);
        if (result == ZEVO_OK && fileSize)
            *fileSize = length;
        // Seeks during the open need a known size, and a server that takes ranges or a body the head holds whole:
        // every seek in that is read from memory or on over the connection. Any other body, its length known or
        // not, is read again from its start for a seek back once the open is over; a radio's endless stream with
        // tags (no length) stays where it plays.
        const bool known = result == ZEVO_OK && length > 0;
        const bool cheap = known && (hasFlag(0x2000) || (unsigned int)length <= kHeadBytes);
        setFlag(ZEVO_FILE_FLAG_SEEKABLE, cheap);
        mSeeksFromStart = result == ZEVO_OK && !cheap && (known || mMetaInterval == 0);
    }
    if (result != ZEVO_OK) {
        reallyClose();
        return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT NetFile::openConnection(const char* target, const char* host, const char* path,
    const char* credentials, unsigned short port, int* contentLength, unsigned int startPosition)
{
    if (host != mHost)
        stringCopy(mHost, host, sizeof(mHost));
    if (path != mPath)
        stringCopy(mPath, path, sizeof(mPath));
    if (credentials != mCredentials)
        stringCopy(mCredentials, credentials ? credentials : "", sizeof(mCredentials));
    mPort = port;
    snprintf(mUserAgent, sizeof(mUserAgent), "ZevoSarnel/%x.%02x.%02x", 1, 9, 6);
    (void)target;

    bool triedAgent = false;
    for (int redirects = 0;;) {
        bool retry = false;
        ZEVO_RESULT result = request(mPath, contentLength, startPosition, &retry);
        if (result == ZEVO_OK)
            return ZEVO_OK;
        if (!retry)
            return ZEVO_TRACE(result);
        if (mStatusCode == 403) {
            if (triedAgent)
                return ZEVO_ERR_HTTP_ACCESS;
            triedAgent = true;
            stringCopy(mUserAgent, "Winamp", sizeof(mUserAgent));
            continue;
        }
        if (++redirects > kMaxRedirects)
            return ZEVO_ERR_HTTP;
    }
}

ZEVO_RESULT NetFile::request(const char* target, int* contentLength, unsigned int startPosition, bool* retry)
{
    *retry = false;
    dropConnection();
    mChunked = false;
    mChunkLeft = 0;
    mFramingError = ZEVO_OK;
    mChunksEnded = false;
    __atomic_store_n(&mBytesRead, startPosition, __ATOMIC_RELAXED);
    __atomic_store_n(&mWirePosition, startPosition, __ATOMIC_RELAXED);

    struct Buffer
    {
        char* data = (char*)ZEVO_Memory_Alloc(kRequestSize);
        ~Buffer()
        {
            if (data)
                ZEVO_Memory_Free(data);
        }
    } request;
    char* buffer = request.data;
    if (!buffer)
        return ZEVO_ERR_MEMORY;

    // Credentials go only to the scheme, host and port the user typed, and never after a redirect.
    bool sendCredentials = mCredentials[0] && !mRedirected && mSecure == mTypedSecure && mPort == mTypedPort
        && strcmp(mHost, mTypedHost) == 0;
    // An IPv6 address goes out in the brackets of its address form.
    const bool literal6 = strchr(mHost, ':') != nullptr;
    int length = snprintf(buffer, kRequestSize,
        "GET %s HTTP/1.1\r\nHost: %s%s%s\r\nUser-Agent: %s\r\nIcy-MetaData:1\r\n", target, literal6 ? "[" : "",
        mHost, literal6 ? "]" : "", mUserAgent);
    if (length >= 0 && length < kRequestSize && sendCredentials)
        length += snprintf(
            buffer + length, (size_t)(kRequestSize - length), "Authorization: Basic %s\r\n", mCredentials);
    if (length >= 0 && length < kRequestSize && startPosition && hasFlag(0x2000) && mFileSize > 0)
        length += snprintf(buffer + length, (size_t)(kRequestSize - length), "Range: bytes=%u-%d\r\n",
            startPosition, mFileSize);
    if (length >= 0 && length < kRequestSize)
        length += snprintf(buffer + length, (size_t)(kRequestSize - length), "Connection: close\r\n\r\n");
    // A request that does not fit is refused rather than sent cut.
    if (length < 0 || length >= kRequestSize) {
        memset(buffer, 0, kRequestSize);
        debugLog(ZEVO_DEBUG_ERROR, kSrc, __LINE__, "NetFile::openConnection",
            "request longer than %d bytes\n", kRequestSize);
        return ZEVO_ERR_INVALID_PARAM;
    }

    // An open given up on asks no more.
    if (mAbandon && __atomic_load_n(mAbandon, __ATOMIC_ACQUIRE)) {
        memset(buffer, 0, kRequestSize);
        return ZEVO_ERR_FILE_EOF;
    }
    NetConnection* connection = nullptr;
    ZEVO_RESULT result = connect(mHost, mPort, mSecure, &connection);
    if (result != ZEVO_OK) {
        memset(buffer, 0, kRequestSize);
        return ZEVO_TRACE(result);
    }
    connection->setAbandon(mAbandon);
    {
        std::lock_guard<std::mutex> lock(netFileLock());
        mSocket = connection;
    }
    result = connection->writeAll(buffer, (unsigned int)length);
    memset(buffer, 0, (size_t)length);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);

    result = connection->readLine(buffer, kRequestSize);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    int protocol = 0;
    // The code must end in a space: "HTTP/1.1 200" alone is taken with one.
    int lineLength = stringLength(buffer);
    if (lineLength < kRequestSize - 1) {
        buffer[lineLength] = ' ';
        buffer[lineLength + 1] = 0;
    }
    if (netParseStatusLine(buffer, stringLength(buffer), &protocol, &mStatusCode) != ZEVO_OK) {
        debugLog(ZEVO_DEBUG_ERROR, kSrc, __LINE__, "NetFile::openConnection", "not an HTTP answer\n");
        return ZEVO_ERR_HTTP;
    }

    switch (mStatusCode) {
    case 200:
    case 206:
        return readHeaders(contentLength);
    case 301:
    case 302:
    case 303:
    case 305:
    case 307:
    case 308: {
        bool changed = false;
        bool sandbox = false;
        result = readRedirect(&changed, &sandbox);
        if (result != ZEVO_OK)
            return result;
        if (changed) {
            *retry = true;
            return ZEVO_ERR_HTTP;
        }
        return sandbox ? ZEVO_ERR_HTTP_ACCESS : ZEVO_ERR_HTTP;
    }
    case 403:
        *retry = true;
        return ZEVO_ERR_HTTP_ACCESS;
    case 401:
        return ZEVO_ERR_HTTP_ACCESS;
    case 404:
        return ZEVO_ERR_FILE_NOTFOUND;
    case 407:
        return ZEVO_ERR_HTTP_PROXY_AUTH;
    case 408:
        return ZEVO_ERR_HTTP_TIMEOUT;
    default:
        return mStatusCode >= 500 && mStatusCode <= 505 ? ZEVO_ERR_HTTP_SERVER : ZEVO_ERR_HTTP;
    }
}

ZEVO_RESULT NetFile::readHeaders(int* contentLength)
{
    char line[kRequestSize];
    int length = -1;
    bool encoded = false;
    for (;;) {
        ZEVO_RESULT result = mSocket->readLine(line, sizeof(line));
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        if (!line[0])
            break;
        const char* value = nullptr;
        int number = 0;
        if (headerIs(line, "Content-Length", &value)) {
            // Lengths that differ leave the body's end unknown: a framing error, not the last one's word.
            if (!parseDecimal(value, &number)) {
                continue;
            }
            if (length >= 0 && number != length) {
                debugLog(ZEVO_DEBUG_ERROR, kSrc, __LINE__, "NetFile::openConnection",
                    "differing Content-Length headers %d and %d\n", length, number);
                return ZEVO_ERR_HTTP;
            }
            length = number;
            if (contentLength)
                *contentLength = number;
        } else if (headerIs(line, "Content-Range", nullptr)) {
            // The range asked for: nothing to keep.
        } else if (headerIs(line, "Accept-Ranges", &value)) {
            if (startsNoCase(value, "bytes"))
                setFlag(0x2000, true);
        } else if (headerIs(line, "Transfer-Encoding", &value)) {
            if (startsNoCase(value, "chunked"))
                mChunked = true;
        } else if (headerIs(line, "Content-Encoding", &value)) {
            // No coding is asked for and none is undone: a compressed body is no sound file a codec can read.
            char coding[64];
            stringCopy(coding, value, sizeof(coding));
            int n = stringLength(coding);
            while (n > 0 && isLineSpace(coding[n - 1]))
                coding[--n] = 0;
            if (coding[0] && stringCompareNoCaseN(coding, "identity", 9) != 0) {
                debugLog(ZEVO_DEBUG_ERROR, kSrc, __LINE__, "NetFile::openConnection",
                    "body in the content coding '%s', which is not decoded\n", coding);
                encoded = true;
            }
        } else if (headerIs(line, "icy-metaint", &value)) {
            if (parseDecimal(value, &number))
                mMetaInterval = number;
        } else {
            bool tagged = false;
            for (const HeaderTag& t : kIcyTags)
                if (!tagged && headerIs(line, t.header, &value)) {
                    addTag(4, t.tag, value);
                    tagged = true;
                }
            for (const HeaderTag& t : kIceTags)
                if (!tagged && headerIs(line, t.header, &value)) {
                    addTag(5, t.tag, value);
                    tagged = true;
                }
        }
    }
    if (encoded)
        return ZEVO_ERR_FORMAT;
    if (mMetaInterval > 0) {
        if (!mMetaBuffer)
            mMetaBuffer = (char*)ZEVO_Memory_Alloc(kMetaBufferSize);
        if (!mMetaBuffer)
            return ZEVO_ERR_MEMORY;
        mMetaCountdown = mMetaInterval;
    }
    return ZEVO_OK;
}

ZEVO_RESULT NetFile::readRedirect(bool* changed, bool* sandbox)
{
    char line[kRequestSize];
    char location[kRequestSize];
    location[0] = 0;
    for (;;) {
        ZEVO_RESULT result = mSocket->readLine(line, sizeof(line));
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        if (!line[0])
            break;
        const char* value = nullptr;
        if (headerIs(line, "Location", &value))
            stringCopy(location, value, sizeof(location));
        else if (headerIs(line, "content-security-policy", &value) && startsNoCase(value, "sandbox"))
            *sandbox = true;
    }
    if (!location[0])
        return ZEVO_OK;

    // The new address, resolved against the current one: absolute, scheme-relative, an absolute path or a
    // path relative to the current one's folder.
    char resolved[kRequestSize];
    const char* scheme = mSecure ? "https://" : "http://";
    char authority[1100];
    const bool literal6 = strchr(mHost, ':') != nullptr;
    if (mPort == (mSecure ? 443 : 80))
        snprintf(authority, sizeof(authority), "%s%s%s", literal6 ? "[" : "", mHost, literal6 ? "]" : "");
    else
        snprintf(authority, sizeof(authority), "%s%s%s:%u", literal6 ? "[" : "", mHost, literal6 ? "]" : "",
            (unsigned int)mPort);
    int n = 0;
    if (schemeOf(location)) {
        n = snprintf(resolved, sizeof(resolved), "%s", location);
    } else if (location[0] == '/' && location[1] == '/') {
        n = snprintf(resolved, sizeof(resolved), "%s%s", mSecure ? "https:" : "http:", location);
    } else if (location[0] == '/') {
        n = snprintf(resolved, sizeof(resolved), "%s%s%s", scheme, authority, location);
    } else {
        char folder[1024];
        stringCopy(folder, mPath, sizeof(folder));
        char* query = strchr(folder, '?');
        if (query)
            *query = 0;
        char* lastSlash = strrchr(folder, '/');
        if (lastSlash)
            lastSlash[1] = 0;
        else
            stringCopy(folder, "/", sizeof(folder));
        n = snprintf(resolved, sizeof(resolved), "%s%s%s%s", scheme, authority, folder, location);
    }
    if (n < 0 || n >= (int)sizeof(resolved))
        return ZEVO_ERR_HTTP;

    char host[1024];
    char path[1024];
    unsigned short port = 0;
    bool mms = false;
    bool secure = false;
    if (parseUrl(resolved, host, sizeof(host), nullptr, 0, &port, path, sizeof(path), &mms, &secure)
            != ZEVO_OK
        || mms)
        return ZEVO_ERR_HTTP;
    // A secure stream never continues in the clear.
    if (mSecure && !secure) {
        debugLog(ZEVO_DEBUG_ERROR, kSrc, __LINE__, "NetFile::openConnection",
            "redirect from https to http refused\n");
        return ZEVO_ERR_HTTP;
    }
    if (secure != mSecure || strcmp(host, mHost) != 0 || strcmp(path, mPath) != 0 || port != mPort) {
        mSecure = secure;
        stringCopy(mHost, host, sizeof(mHost));
        stringCopy(mPath, path, sizeof(mPath));
        mPort = port;
        mRedirected = true;
        *changed = true;
    }
    return ZEVO_OK;
}

ZEVO_RESULT NetFile::readData(void* buffer, int length, unsigned int* got)
{
    if (got)
        *got = 0;
    if (!buffer) {
        ZEVO_ASSERT_FAILED("buffer");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (length < 0) {
        ZEVO_ASSERT_FAILED("lengthBytes >= 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!mSocket)
        return ZEVO_ERR_FILE_EOF;
    if (mFramingError != ZEVO_OK)
        return mFramingError;
    if (!mChunked) {
        ZEVO_RESULT result = mSocket->readExact(buffer, (unsigned int)length, got);
        return result == ZEVO_OK ? ZEVO_OK : ZEVO_TRACE(result);
    }

    if (mChunksEnded)
        return ZEVO_ERR_FILE_EOF;
    unsigned char* out = (unsigned char*)buffer;
    unsigned int total = 0;
    ZEVO_RESULT result = ZEVO_OK;
    while ((int)total < length) {
        if (mChunkLeft == 0) {
            result = readChunkSize();
            if (result != ZEVO_OK)
                break;
        }
        unsigned int want = (unsigned int)length - total;
        if (want > (unsigned int)mChunkLeft)
            want = (unsigned int)mChunkLeft;
        unsigned int n = 0;
        result = mSocket->readExact(out + total, want, &n);
        total += n;
        mChunkLeft -= (int)n;
        if (result != ZEVO_OK)
            break;
        if (mChunkLeft == 0) {
            char end[4];
            result = mSocket->readLine(end, sizeof(end));
            if (result != ZEVO_OK)
                break;
        }
    }
    if (got)
        *got = total;
    if (result != ZEVO_OK)
        traceResult(result, kSrc, __LINE__);
    return result;
}

ZEVO_RESULT NetFile::readChunkSize()
{
    char line[257];
    ZEVO_RESULT result = mSocket->readLine(line, sizeof(line));
    if (result != ZEVO_OK)
        return result;
    // Hexadecimal digits, optionally followed by chunk extensions; anything else is a broken body.
    long long size = 0;
    int digits = 0;
    const char* p = line;
    for (;; p++) {
        int d = (*p >= '0' && *p <= '9') ? *p - '0'
            : (*p >= 'a' && *p <= 'f')   ? *p - 'a' + 10
            : (*p >= 'A' && *p <= 'F')   ? *p - 'A' + 10
                                         : -1;
        if (d < 0)
            break;
        size = size * 16 + d;
        if (size > 0x7FFFFFFF) {
            digits = 0;
            break;
        }
        digits++;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    if (!digits || (*p && *p != ';')) {
        debugLog(ZEVO_DEBUG_ERROR, kSrc, __LINE__, "NetFile::readData", "bad chunk size '%.32s'\n", line);
        return ZEVO_ERR_HTTP;
    }
    if (size == 0) {
        // The last chunk: the body ends here, whatever trailer lines follow.
        mChunksEnded = true;
        return ZEVO_ERR_FILE_EOF;
    }
    mChunkLeft = (int)size;
    return ZEVO_OK;
}

bool NetFile::takeFramingAtHand()
{
    unsigned char ahead[300];
    if (mChunked && !mChunksEnded && mChunkLeft == 0) {
        // The whole line (a longer one is consumed by the read as a whole too, but is left to it).
        const unsigned int n = mSocket->peek(ahead, sizeof(ahead));
        if (!memchr(ahead, '\n', n))
            return false;
        // A broken line is the next read's failure; the last chunk ends the body.
        const ZEVO_RESULT result = readChunkSize();
        if (result != ZEVO_OK) {
            if (result != ZEVO_ERR_FILE_EOF)
                mFramingError = result;
            return false;
        }
    }
    if (mMetaInterval > 0 && mMetaCountdown == 0) {
        unsigned char count = 0;
        if (mSocket->peek(&count, 1) != 1 || mSocket->available(nullptr) < 1u + count * 16u)
            return false;
        const ZEVO_RESULT result = readMetadataBlock();
        if (result != ZEVO_OK) {
            mFramingError = result;
            return false;
        }
    }
    return true;
}

ZEVO_RESULT NetFile::readMetadataBlock()
{
    unsigned char count = 0;
    unsigned int got = 0;
    ZEVO_RESULT result = mSocket->readExact(&count, 1, &got);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    memset(mMetaBuffer, 0, kMetaBufferSize);
    result = mSocket->readExact(mMetaBuffer, (unsigned int)count * 16, &got);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    mMetaCountdown = mMetaInterval;

    struct Field
    {
        const char* key;
        bool title;
    };
    const Field fields[] = { { "StreamTitle='", true }, { "StreamUrl='", false } };
    for (const Field& f : fields) {
        const char* start = strstr(mMetaBuffer, f.key);
        if (!start)
            continue;
        start += strlen(f.key);
        const char* end = strchr(start, ';');
        if (!end)
            end = start + strlen(start);
        if (end > start && end[-1] == '\'')
            end--;
        char text[kMetaBufferSize];
        size_t length = (size_t)(end - start);
        memcpy(text, start, length);
        text[length] = 0;
        if (!f.title) {
            addTag(4, "StreamUrl", text);
            continue;
        }
        char* dash = strstr(text, " - ");
        if (dash) {
            *dash = 0;
            addTag(4, "ARTIST", text);
            addTag(4, "TITLE", dash + 3);
        } else {
            addTag(4, "ARTIST", text);
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT NetFile::readWire(void* buffer, unsigned int size, unsigned int* bytesRead)
{
    *bytesRead = 0;
    if (!mSocket)
        return ZEVO_ERR_FILE_EOF;
    if (mMetaInterval > 0) {
        if (mMetaCountdown == 0) {
            ZEVO_RESULT result = readMetadataBlock();
            if (result != ZEVO_OK)
                return result;
        }
        if (size > (unsigned int)mMetaCountdown)
            size = (unsigned int)mMetaCountdown;
    }
    if (mFileSize >= 0) {
        if (mWirePosition >= (unsigned int)mFileSize)
            return ZEVO_ERR_FILE_EOF;
        if (size > (unsigned int)mFileSize - mWirePosition)
            size = (unsigned int)mFileSize - mWirePosition;
    }
    if (size > 4096)
        size = 4096;
    unsigned int got = 0;
    ZEVO_RESULT result = readData(buffer, (int)size, &got);
    if (got && mWirePosition == mHeadLength && mHeadLength < kHeadBytes) {
        if (!mHead)
            mHead = (unsigned char*)ZEVO_Memory_Alloc(kHeadBytes);
        if (mHead) {
            const unsigned int keep = got < kHeadBytes - mHeadLength ? got : kHeadBytes - mHeadLength;
            memcpy(mHead + mHeadLength, buffer, keep);
            __atomic_store_n(&mHeadLength, mHeadLength + keep, __ATOMIC_RELEASE);
        }
    }
    __atomic_store_n(&mWirePosition, mWirePosition + got, __ATOMIC_RELAXED);
    // A body that ends before the length its server announced was cut off (unless the read was cancelled here):
    // what is missing is no end of data.
    if (result == ZEVO_ERR_FILE_EOF && mFileSize >= 0 && mWirePosition < (unsigned int)mFileSize && mSocket
        && !mSocket->cancelled()) {
        debugLog(ZEVO_DEBUG_ERROR, kSrc, __LINE__, "NetFile::reallyRead", "body ended at %u of its %d bytes\n",
            mWirePosition, mFileSize);
        result = ZEVO_ERR_HTTP;
    }
    // So was a chunked body whose connection ended before its last chunk.
    if (result == ZEVO_ERR_FILE_EOF && mChunked && !mChunksEnded && mSocket && !mSocket->cancelled()) {
        debugLog(ZEVO_DEBUG_ERROR, kSrc, __LINE__, "NetFile::reallyRead",
            "chunked body ended at %u without its last chunk\n", mWirePosition);
        result = ZEVO_ERR_HTTP;
    }
    if (mMetaInterval > 0)
        mMetaCountdown -= (int)got;
    *bytesRead = got;
    return result;
}

ZEVO_RESULT NetFile::placeWire()
{
    const unsigned int target = mBytesRead;
    if (mSocket && mWirePosition == target)
        return ZEVO_OK;
    // A range needs the body's length: a body without one is read on from its start.
    const bool ranges = hasFlag(0x2000) && mFileSize > 0;
    const bool readOn = mSocket && mWirePosition < target && (target - mWirePosition <= kSkipBytes || !ranges);
    if (!readOn) {
        dropConnection();
        int length = -1;
        ZEVO_RESULT result = openConnection(mPath, mHost, mPath, mCredentials, mPort, &length, target);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        // A server that answered with the whole body starts at 0.
        if (mStatusCode != 206)
            __atomic_store_n(&mWirePosition, 0u, __ATOMIC_RELAXED);
        __atomic_store_n(&mBytesRead, target, __ATOMIC_RELAXED);
    }
    unsigned char skipped[4096];
    while (mWirePosition < target) {
        unsigned int want = target - mWirePosition < sizeof(skipped) ? target - mWirePosition : sizeof(skipped);
        unsigned int got = 0;
        ZEVO_RESULT result = readWire(skipped, want, &got);
        if (result == ZEVO_ERR_FILE_EOF || (result == ZEVO_OK && !got))
            return ZEVO_ERR_FILE_NOSEEK;
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT NetFile::reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!buffer)
        return ZEVO_ERR_INVALID_PARAM;
    if (mFileSize >= 0) {
        if (mBytesRead >= (unsigned int)mFileSize)
            return ZEVO_ERR_FILE_EOF;
        if (size > (unsigned int)mFileSize - mBytesRead)
            size = (unsigned int)mFileSize - mBytesRead;
    }
    if (mBytesRead < mHeadLength) {
        unsigned int n = mHeadLength - mBytesRead < size ? mHeadLength - mBytesRead : size;
        memcpy(buffer, mHead + mBytesRead, n);
        __atomic_store_n(&mBytesRead, mBytesRead + n, __ATOMIC_RELAXED);
        if (bytesRead)
            *bytesRead = n;
        return ZEVO_OK;
    }
    if (mTailLength && mBytesRead >= mTailStart && mBytesRead < mTailStart + mTailLength) {
        const unsigned int offset = mBytesRead - mTailStart;
        unsigned int n = mTailLength - offset < size ? mTailLength - offset : size;
        memcpy(buffer, mTail + offset, n);
        __atomic_store_n(&mBytesRead, mBytesRead + n, __ATOMIC_RELAXED);
        if (bytesRead)
            *bytesRead = n;
        return ZEVO_OK;
    }
    if (!mSocket)
        return ZEVO_ERR_FILE_EOF;
    ZEVO_RESULT result = placeWire();
    if (result != ZEVO_OK)
        return result;
    unsigned int got = 0;
    result = readWire(buffer, size, &got);
    __atomic_store_n(&mBytesRead, mWirePosition, __ATOMIC_RELAXED);
    // A body without a length has it where it ends: the window ends exactly there, so that a loop or a seek back
    // finds the data's end where the codec's header puts it.
    if (mFileSize < 0 && (result == ZEVO_ERR_FILE_EOF || (result == ZEVO_OK && !got && size))) {
        __atomic_store_n(&mFileSize, (int)mWirePosition, __ATOMIC_RELAXED);
        if (windowLength() == -1)
            __atomic_store_n(&mLength, (int)(mWirePosition - mStartOffset), __ATOMIC_RELEASE);
    }
    if (bytesRead)
        *bytesRead = got;
    return result;
}

ZEVO_RESULT NetFile::reallySeek(unsigned int position)
{
    __atomic_store_n(&mBytesRead, position, __ATOMIC_RELAXED);
    // Into the head, or a short way on along the connection: the next read takes it from there.
    if (position < mHeadLength)
        return ZEVO_OK;
    if (mTailLength && position >= mTailStart && position < mTailStart + mTailLength)
        return ZEVO_OK;
    // The end of the body on a request of its own, unless the connection has already brought it: reading on to it
    // would wait for all the body before it.
    const bool nearEnd = mSocket && mFileSize > 0 && position < (unsigned int)mFileSize
        && (unsigned int)mFileSize - position <= kTailBytes;
    const unsigned int toEnd = nearEnd ? (unsigned int)mFileSize - mWirePosition : 0;
    if (nearEnd && mWirePosition <= position
        && !(toEnd <= NetConnection::kAheadSize && mSocket->waitAvailable(toEnd, 0))) {
        const ZEVO_RESULT tail = fetchTail(position);
        if (tail != ZEVO_ERR_FILE_NOSEEK)
            return tail;
    }
    if (mSocket && mWirePosition <= position && position - mWirePosition <= kSkipBytes)
        return ZEVO_OK;
    if (nearEnd && fetchTail(position) == ZEVO_OK)
        return ZEVO_OK;
    return placeWire();
}

ZEVO_RESULT NetFile::fetchTail(unsigned int position)
{
    // Only a plain body by ranges: chunked coding and stream tags run along the main connection.
    if (!hasFlag(0x2000) || mChunked || mMetaInterval > 0 || !position)
        return ZEVO_ERR_FILE_NOSEEK;
    if (mTail) {
        ZEVO_Memory_Free(mTail);
        mTail = nullptr;
    }
    mTailLength = 0;
    const unsigned int length = (unsigned int)mFileSize - position;
    unsigned char* tail = (unsigned char*)ZEVO_Memory_Alloc(length);
    if (!tail)
        return ZEVO_ERR_MEMORY;

    // The main connection steps aside while its request state serves the tail's.
    NetConnection* main = nullptr;
    {
        std::lock_guard<std::mutex> lock(netFileLock());
        main = mSocket;
        mSocket = nullptr;
    }
    const unsigned int wire = mWirePosition;
    const int status = mStatusCode;
    const int chunkLeft = mChunkLeft;
    const bool chunksEnded = mChunksEnded;

    int answered = -1;
    unsigned int total = 0;
    ZEVO_RESULT result = openConnection(mPath, mHost, mPath, mCredentials, mPort, &answered, position);
    const bool ranged = result == ZEVO_OK && mStatusCode == 206 && !mChunked && mMetaInterval == 0;
    while (ranged && total < length) {
        unsigned int got = 0;
        result = readData(tail + total, (int)(length - total), &got);
        total += got;
        if (result != ZEVO_OK || !got)
            break;
    }
    dropConnection();

    mChunked = false;
    mChunkLeft = chunkLeft;
    mChunksEnded = chunksEnded;
    mStatusCode = status;
    __atomic_store_n(&mWirePosition, wire, __ATOMIC_RELAXED);
    __atomic_store_n(&mBytesRead, position, __ATOMIC_RELAXED);
    {
        std::lock_guard<std::mutex> lock(netFileLock());
        mSocket = main;
    }
    if (!ranged || total < length) {
        ZEVO_Memory_Free(tail);
        // A server that answered with the whole body after all is read on; one that failed or stalled fails.
        if (result == ZEVO_OK && !ranged)
            return ZEVO_ERR_FILE_NOSEEK;
        return result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF ? ZEVO_TRACE(result) : ZEVO_ERR_HTTP;
    }
    mTail = tail;
    mTailStart = position;
    mTailLength = length;
    return ZEVO_OK;
}

ZEVO_RESULT NetFile::reallyCancel(AsyncReadInfo*)
{
    // Only wakes a read that waits on the file thread; the socket is closed by the thread that owns it.
    std::lock_guard<std::mutex> lock(netFileLock());
    if (mSocket)
        mSocket->cancel();
    return ZEVO_OK;
}

bool NetFile::sourceReady(unsigned int bytes, unsigned int waitMs)
{
    unsigned int waited = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(netFileLock());
            if (!mSocket)
                return true;
            // What is left of a body of known length is all it needs; more than the read-ahead holds never comes.
            const int size = __atomic_load_n(&mFileSize, __ATOMIC_RELAXED);
            const unsigned int read = __atomic_load_n(&mBytesRead, __ATOMIC_RELAXED);
            const unsigned int wire = __atomic_load_n(&mWirePosition, __ATOMIC_RELAXED);
            // The head is in memory.
            if (read < __atomic_load_n(&mHeadLength, __ATOMIC_ACQUIRE))
                return true;
            unsigned int wanted = bytes;
            if (size >= 0) {
                const unsigned int left = (unsigned int)size > read ? (unsigned int)size - read : 0;
                if (left < wanted)
                    wanted = left;
            }
            // A seek a short way ahead reads on to its target first.
            if (wire < read)
                wanted += read - wire;
            if (wanted > NetConnection::kAheadSize)
                wanted = NetConnection::kAheadSize;
            if (!wanted || mSocket->waitAvailable(wanted, 0))
                return true;
        }
        if (waited >= waitMs)
            return false;
        ZEVO_OS_Time_Sleep(1);
        waited++;
    }
}

unsigned int NetFile::bytesAtHand(bool* ended)
{
    *ended = false;
    // A buffered file reads its source in blocks of its own.
    if (mBlockSize || mBufferSize)
        return kAtHandUnknown;
    // Framing read with the body's bytes must be at hand too: a metadata block that is due, or the line of the
    // next chunk, is read here once it all came (on the reading thread, which alone changes the connection),
    // else left to a read that may wait. A chunk's last byte is read with the line end after it.
    const bool framed = mSocket && mWirePosition == mBytesRead && mBytesRead >= mHeadLength
        && !(mTailLength && mBytesRead >= mTailStart && mBytesRead < mTailStart + mTailLength) && takeFramingAtHand();
    std::lock_guard<std::mutex> lock(netFileLock());
    const unsigned int read = mBytesRead;
    const int size = mFileSize;
    if (!mSocket || (size >= 0 && read >= (unsigned int)size)) {
        *ended = true;
        return 0;
    }
    unsigned int left = size >= 0 ? (unsigned int)size - read : 0xFFFFFFFFu;
    if (read < mHeadLength)
        return std::min(left, mHeadLength - read);
    if (mTailLength && read >= mTailStart && read < mTailStart + mTailLength)
        return std::min(left, mTailStart + mTailLength - read);
    // A seek that reads on to its target first.
    if (mWirePosition != read)
        return kAtHandUnknown;
    bool over = false;
    unsigned int ahead = mSocket->available(&over);
    if (!ahead) {
        *ended = over;
        return 0;
    }
    if (mChunked && mChunksEnded) {
        *ended = true;
        return 0;
    }
    if (!framed || mFramingError != ZEVO_OK)
        return kAtHandUnknown;
    const unsigned int body = mSocket->available(nullptr);
    if (!body)
        return 0;
    ahead = body;
    if (mMetaInterval > 0)
        left = std::min(left, (unsigned int)mMetaCountdown);
    if (mChunked) {
        const unsigned int chunk = (unsigned int)mChunkLeft;
        return std::min(left, ahead >= chunk + 2 ? chunk : std::min(ahead, chunk - 1));
    }
    return std::min(left, ahead);
}

bool NetFile::keeps(unsigned int position) const
{
    // What the head and the tail hold, and a block ahead of the connection, which reads on to it.
    if (position < __atomic_load_n(&mHeadLength, __ATOMIC_ACQUIRE))
        return true;
    if (mTailLength && position >= mTailStart && position < mTailStart + mTailLength)
        return true;
    const unsigned int wire = __atomic_load_n(&mWirePosition, __ATOMIC_RELAXED);
    return mSocket && position >= wire && position - wire <= kReachBytes;
}

bool NetFile::endAtHand()
{
    // A plain body of known length from a server that takes ranges: its end is one short request away. Any other
    // body's end comes only after all of it, which an open must not wait for.
    return mFileSize > 0 && hasFlag(0x2000) && !mChunked && mMetaInterval == 0;
}

void NetFile::opened()
{
    if (mSeeksFromStart)
        setFlag(ZEVO_FILE_FLAG_SEEKABLE, true);
}

ZEVO_RESULT NetFile::reallyClose()
{
    dropConnection();
    if (mMetaBuffer) {
        ZEVO_Memory_Free(mMetaBuffer);
        mMetaBuffer = nullptr;
    }
    if (mHead) {
        ZEVO_Memory_Free(mHead);
        mHead = nullptr;
    }
    mHeadLength = 0;
    if (mTail) {
        ZEVO_Memory_Free(mTail);
        mTail = nullptr;
    }
    mTailLength = 0;
    memset(mCredentials, 0, sizeof(mCredentials));
    if (!mNetStarted)
        return ZEVO_OK;
    mNetStarted = false;
    return netRelease();
}

} // namespace Zevo
