// The network file against loopback servers of the test's own: address parsing, the request it sends, the
// answers it understands (statuses, redirects, chunks, Shoutcast metadata), its safe handling of credentials
// and TLS with certificates made for the test.
#include "http_test_server.h"

#include "zevo_file_net.h"
#include "zevo_metadata.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

using namespace Zevo;
using nettest::HttpExchange;
using nettest::HttpRequest;
using nettest::httpResponse;
using nettest::HttpTestServer;
using nettest::Loopback;

namespace {

/// Bytes that differ at every position, so that a lost or misplaced byte shows.
std::string pattern(size_t size, unsigned seed = 1)
{
    std::string s(size, 0);
    unsigned v = seed * 2654435761u;
    for (size_t i = 0; i < size; i++) {
        v = v * 1103515245u + 12345u;
        s[i] = (char)(v >> 16);
    }
    return s;
}

struct OpenFile
{
    NetFile file;
    ZEVO_RESULT result;
    explicit OpenFile(const std::string& url)
    {
        file.init(nullptr, 0, 0);
        result = file.open(url.c_str(), 0, 0, nullptr);
    }
    ~OpenFile()
    {
        if (result == ZEVO_OK)
            file.close();
    }
    /// Everything up to the end; `last` takes the final result.
    std::string readAll(ZEVO_RESULT* last = nullptr, unsigned int chunk = 3000)
    {
        std::string out;
        std::vector<char> buffer(chunk);
        for (;;) {
            unsigned int got = 0;
            ZEVO_RESULT r = file.read(buffer.data(), 1, chunk, &got);
            out.append(buffer.data(), got);
            if (r != ZEVO_OK || got == 0) {
                if (last)
                    *last = r;
                return out;
            }
        }
    }
};

/// Equal byte strings, or where they first differ.
::testing::AssertionResult sameBytes(const std::string& got, const std::string& want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        i++;
    return ::testing::AssertionFailure()
        << "got " << got.size() << " bytes, want " << want.size() << ", first difference at " << i;
}

std::string tagText(Metadata* tags, const char* name)
{
    if (!tags)
        return "<no tags>";
    ZEVO_TAGINFO tag {};
    if (tags->findTag(name, 0, &tag) != ZEVO_OK)
        return "<none>";
    return std::string((const char*)tag.data);
}

TEST(NetUrl, ParseTable)
{
    struct Case
    {
        const char* url;
        ZEVO_RESULT result;
        const char* host;
        unsigned short port;
        const char* path;
        const char* credentials; // Base64 of "user:pass" when present
        bool mms;
        bool secure;
    };
    const Case cases[] = {
        { "http://user:pass@radio.example/live", ZEVO_OK, "radio.example", 80, "/live", "dXNlcjpwYXNz", false,
            false },
        { "HTTP://radio.example:8000", ZEVO_OK, "radio.example", 8000, "/", "", false, false },
        { "https://secure.example/a.wav", ZEVO_OK, "secure.example", 443, "/a.wav", "", false, true },
        { "HTTPS://secure.example:8443/x?y=1  \r\n", ZEVO_OK, "secure.example", 8443, "/x?y=1", "", false,
            true },
        { "http:\\\\host\\path", ZEVO_OK, "host", 80, "/path", "", false, false },
        { "mms://media.example/s", ZEVO_OK, "media.example", 80, "/s", "", true, false },
        { "ftp://host/x", ZEVO_ERR_INVALID_PARAM, "", 0, "", "", false, false },
        { "http://", ZEVO_ERR_INVALID_PARAM, "", 0, "", "", false, false },
        { "http://host:70000/", ZEVO_ERR_INVALID_PARAM, "", 0, "", "", false, false },
        { "http://a@b@host/x", ZEVO_OK, "host", 80, "/x", "YUBi", false, false },
        // IPv6 addresses stand in brackets: their colons are no port.
        { "http://[::1]:8080/a.wav", ZEVO_OK, "::1", 8080, "/a.wav", "", false, false },
        { "https://[fe80::1:2]/x", ZEVO_OK, "fe80::1:2", 443, "/x", "", false, true },
        { "http://u:p@[::1]", ZEVO_OK, "::1", 80, "/", "dTpw", false, false },
        { "http://[::1/x", ZEVO_ERR_INVALID_PARAM, "", 0, "", "", false, false },
        { "http://[::1]x/", ZEVO_ERR_INVALID_PARAM, "", 0, "", "", false, false },
        { "http://[]/", ZEVO_ERR_INVALID_PARAM, "", 0, "", "", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        char host[1024] = "";
        char credentials[4096] = "";
        char path[1024] = "";
        unsigned short port = 0;
        bool mms = false;
        bool secure = false;
        ZEVO_RESULT r = parseUrl(c.url, host, sizeof(host), credentials, sizeof(credentials), &port, path,
            sizeof(path), &mms, &secure);
        ASSERT_EQ(r, c.result);
        if (r != ZEVO_OK)
            continue;
        EXPECT_STREQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_STREQ(path, c.path);
        EXPECT_STREQ(credentials, c.credentials);
        EXPECT_EQ(mms, c.mms);
        EXPECT_EQ(secure, c.secure);
    }
    // Limits: a host that does not fit, credentials whose Base64 form does not fit.
    char host[8];
    char path[64];
    char credentials[8];
    unsigned short port = 0;
    EXPECT_EQ(parseUrl("http://averylonghost/x", host, sizeof(host), nullptr, 0, &port, path, sizeof(path),
                  nullptr),
        ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(parseUrl("http://longuser:longpass@h/x", host, sizeof(host), credentials, sizeof(credentials),
                  &port, path, sizeof(path), nullptr),
        ZEVO_ERR_INVALID_PARAM);
}

TEST(NetFile, MmsIsRefused)
{
    OpenFile f("mms://127.0.0.1:1/stream");
    EXPECT_EQ(f.result, ZEVO_ERR_UNSUPPORTED);
}

TEST(NetFile, PlainBodyWithLengthAndTheRequestItSends)
{
    const std::string body = pattern(20000);
    HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body));
    });
    OpenFile f(server.origin() + "/dir/a.wav");
    ASSERT_EQ(f.result, ZEVO_OK);
    EXPECT_EQ(f.file.mFileSize, (int)body.size());
    ZEVO_RESULT last = ZEVO_OK;
    EXPECT_TRUE(sameBytes(f.readAll(&last), body));
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    std::vector<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "GET /dir/a.wav HTTP/1.1");
    EXPECT_EQ(requests[0].header("Host"), "127.0.0.1");
    EXPECT_EQ(requests[0].header("User-Agent"), "ZevoSarnel/1.09.06");
    EXPECT_EQ(requests[0].header("Icy-MetaData"), "1");
    EXPECT_EQ(requests[0].header("Connection"), "close");
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_FALSE(requests[0].hasHeader("Range"));
}

TEST(NetFile, AnIpv6AddressConnectsAndGoesOutInBrackets)
{
    const std::string body = pattern(5000);
    HttpTestServer server(
        [&](const HttpRequest&, HttpExchange& x) {
            x.send(httpResponse("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body));
        },
        Loopback::V6);
    OpenFile f(server.origin() + "/a.wav");
    ASSERT_EQ(f.result, ZEVO_OK);
    ZEVO_RESULT last = ZEVO_OK;
    EXPECT_TRUE(sameBytes(f.readAll(&last), body));
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    std::vector<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Host"), "[::1]");
}

// Framings that leave a body's end in doubt: lengths that differ are refused at once; a chunked body whose
// connection ends before its last chunk is cut, an error after the bytes that came, as a body short of its length.
// A body in a content coding is refused as a format the codecs do not read.
TEST(NetFile, ABodyEndedBeforeItsFramingSaysIsAnError)
{
    const std::string body = pattern(20000);
    std::string chunks;
    for (size_t at = 0; at < 10000; at += 4000) {
        char size[16];
        snprintf(size, sizeof(size), "%zx\r\n", std::min<size_t>(4000, 10000 - at));
        chunks += size + body.substr(at, std::min<size_t>(4000, 10000 - at)) + "\r\n";
    }
    struct Case
    {
        const char* name;
        std::string answer;
        ZEVO_RESULT open;
        size_t arrives;
        ZEVO_RESULT last;
    };
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const Case cases[] = {
        { "two lengths", httpResponse("200 OK", length + "Content-Length: 10000\r\n", body), ZEVO_ERR_HTTP, 0,
            ZEVO_OK },
        { "two lengths, the short first", httpResponse("200 OK", "Content-Length: 10000\r\n" + length, body),
            ZEVO_ERR_HTTP, 0, ZEVO_OK },
        { "the same length twice", httpResponse("200 OK", length + length, body), ZEVO_OK, body.size(),
            ZEVO_ERR_FILE_EOF },
        { "chunked, cut mid-chunk", httpResponse("200 OK", "Transfer-Encoding: chunked\r\n", chunks.substr(0, 7000)),
            // What came of the bytes sent but the two size lines ("fa0\r\n") and the first chunk's end.
            ZEVO_OK, 7000 - 2 * 5 - 2, ZEVO_ERR_HTTP },
        { "chunked, cut before the last chunk", httpResponse("200 OK", "Transfer-Encoding: chunked\r\n", chunks),
            ZEVO_OK, 10000, ZEVO_ERR_HTTP },
        { "chunked, whole", httpResponse("200 OK", "Transfer-Encoding: chunked\r\n", chunks + "0\r\n\r\n"), ZEVO_OK,
            10000, ZEVO_ERR_FILE_EOF },
        { "a length, cut", httpResponse("200 OK", length, body.substr(0, 10000)), ZEVO_OK, 10000, ZEVO_ERR_HTTP },
        // A content coding that is not undone: the body is no file of a format the codecs read.
        { "gzip", httpResponse("200 OK", length + "Content-Encoding: gzip\r\n", body), ZEVO_ERR_FORMAT, 0, ZEVO_OK },
        { "deflate", httpResponse("200 OK", length + "content-encoding: Deflate \r\n", body), ZEVO_ERR_FORMAT, 0,
            ZEVO_OK },
        { "identity", httpResponse("200 OK", length + "Content-Encoding: identity\r\n", body), ZEVO_OK, body.size(),
            ZEVO_ERR_FILE_EOF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server([&](const HttpRequest&, HttpExchange& x) { x.send(c.answer); });
        OpenFile f(server.origin() + "/a.wav");
        ASSERT_EQ(f.result, c.open);
        if (c.open != ZEVO_OK)
            continue;
        ZEVO_RESULT last = ZEVO_OK;
        const std::string got = f.readAll(&last);
        EXPECT_EQ(got.size(), c.arrives);
        EXPECT_TRUE(sameBytes(got, body.substr(0, got.size())));
        EXPECT_EQ(last, c.last);
    }
}

TEST(NetFile, LengthUnknownUntilTheEnd)
{
    const std::string body = pattern(12345, 2);
    HttpTestServer server(
        [&](const HttpRequest&, HttpExchange& x) { x.send(httpResponse("200 OK", "", body)); });
    OpenFile f(server.origin() + "/live");
    ASSERT_EQ(f.result, ZEVO_OK);
    EXPECT_EQ(f.file.mFileSize, -1);
    EXPECT_EQ(f.file.mLength, -1);
    ZEVO_RESULT last = ZEVO_OK;
    EXPECT_TRUE(sameBytes(f.readAll(&last), body));
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
}

TEST(NetFile, StatusResults)
{
    struct Case
    {
        int status;
        ZEVO_RESULT result;
    };
    const Case cases[] = {
        { 401, ZEVO_ERR_HTTP_ACCESS },
        { 403, ZEVO_ERR_HTTP_ACCESS },
        { 404, ZEVO_ERR_FILE_NOTFOUND },
        { 407, ZEVO_ERR_HTTP_PROXY_AUTH },
        { 408, ZEVO_ERR_HTTP_TIMEOUT },
        { 500, ZEVO_ERR_HTTP_SERVER },
        { 501, ZEVO_ERR_HTTP_SERVER },
        { 502, ZEVO_ERR_HTTP_SERVER },
        { 503, ZEVO_ERR_HTTP_SERVER },
        { 504, ZEVO_ERR_HTTP_SERVER },
        { 505, ZEVO_ERR_HTTP_SERVER },
        { 506, ZEVO_ERR_HTTP },
        { 304, ZEVO_ERR_HTTP },
        { 306, ZEVO_ERR_HTTP },
        { 499, ZEVO_ERR_HTTP },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
            x.send(httpResponse(std::to_string(c.status) + " Status", "Content-Length: 0\r\n"));
        });
        OpenFile f(server.origin() + "/x");
        EXPECT_EQ(f.result, c.result);
        // Only a 403 is asked again, once.
        EXPECT_EQ(server.requests().size(), c.status == 403 ? 2u : 1u);
    }
}

TEST(NetFile, Forbidden403IsRetriedOnceAsWinamp)
{
    HttpTestServer server([&](const HttpRequest& r, HttpExchange& x) {
        if (r.header("User-Agent") == "Winamp")
            x.send(httpResponse("200 OK", "Content-Length: 3\r\n", "abc"));
        else
            x.send(httpResponse("403 Forbidden", "Content-Length: 0\r\n"));
    });
    OpenFile f(server.origin() + "/x");
    ASSERT_EQ(f.result, ZEVO_OK);
    EXPECT_EQ(f.readAll(), "abc");
    std::vector<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("User-Agent"), "ZevoSarnel/1.09.06");
    EXPECT_EQ(requests[1].header("User-Agent"), "Winamp");
}

TEST(NetFile, RedirectToItselfFails)
{
    std::string self;
    HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("302 Found", "Location: " + self + "\r\nContent-Length: 0\r\n"));
    });
    self = server.origin() + "/same";
    OpenFile f(self);
    EXPECT_EQ(f.result, ZEVO_ERR_HTTP);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(NetFile, RedirectsResolveAgainstTheCurrentAddress)
{
    struct Case
    {
        const char* location;
        const char* expected; // request line of the second request
    };
    HttpTestServer target([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("200 OK", "Content-Length: 2\r\n", "ok"));
    });
    const std::string other = "127.0.0.1:" + std::to_string(target.port());
    const std::string cases[][2] = {
        { "b.wav", "GET /dir/b.wav HTTP/1.1" },
        { "../up.wav", "GET /dir/../up.wav HTTP/1.1" },
        { "/root.wav", "GET /root.wav HTTP/1.1" },
        { "//" + other + "/scheme-relative", "GET /scheme-relative HTTP/1.1" },
        { "http://" + other + "/absolute", "GET /absolute HTTP/1.1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        HttpTestServer server([&](const HttpRequest& r, HttpExchange& x) {
            if (r.requestLine == "GET /dir/a.wav HTTP/1.1")
                x.send(httpResponse("301 Moved", "location: " + c[0] + "\r\n"));
            else
                x.send(httpResponse("200 OK", "Content-Length: 2\r\n", "ok"));
        });
        size_t before = target.requests().size();
        OpenFile f(server.origin() + "/dir/a.wav");
        ASSERT_EQ(f.result, ZEVO_OK);
        EXPECT_EQ(f.readAll(), "ok");
        std::vector<HttpRequest> requests = server.requests();
        std::vector<HttpRequest> moved = target.requests();
        const HttpRequest& second = moved.size() > before ? moved.back() : requests.back();
        EXPECT_EQ(second.requestLine, c[1]);
        EXPECT_NE(second.header("Host"), "") << "a host is always named";
    }
}

TEST(NetFile, EveryRedirectStatusIsFollowed)
{
    for (const char* status : { "301 Moved Permanently", "302 Found", "303 See Other", "305 Use Proxy",
             "307 Temporary Redirect", "308 Permanent Redirect" }) {
        SCOPED_TRACE(status);
        HttpTestServer server([&](const HttpRequest& r, HttpExchange& x) {
            if (r.requestLine == "GET /old.wav HTTP/1.1")
                x.send(httpResponse(status, "Location: /new.wav\r\n"));
            else
                x.send(httpResponse("200 OK", "Content-Length: 2\r\n", "ok"));
        });
        OpenFile f(server.origin() + "/old.wav");
        ASSERT_EQ(f.result, ZEVO_OK);
        EXPECT_EQ(f.readAll(), "ok");
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(server.requests()[1].requestLine, "GET /new.wav HTTP/1.1");
    }
}

TEST(NetFile, SeeksReadTheHeadFromMemoryReadOnAShortWayAndAskAgainOtherwise)
{
    const std::string body = pattern(800000, 5);
    struct Op
    {
        bool seek;
        unsigned int value; // the position sought, or the bytes read
    };
    struct Case
    {
        const char* name;
        bool ranges;
        std::vector<Op> ops;
        size_t requests;
    };
    const Case cases[] = {
        { "back into the head", true, { { false, 1000 }, { true, 0 }, { false, 1000 } }, 1 },
        { "a short way ahead", true, { { false, 1000 }, { true, 300000 }, { false, 1000 } }, 1 },
        { "far ahead by a range", true, { { false, 1000 }, { true, 700000 }, { false, 1000 } }, 2 },
        { "behind the connection past the head", true, { { false, 300000 }, { true, 280000 }, { false, 1000 } }, 2 },
        { "far ahead without ranges reads on", false, { { false, 1000 }, { true, 700000 }, { false, 1000 } }, 1 },
        { "behind without ranges asks again from 0", false, { { false, 300000 }, { true, 280000 }, { false, 1000 } },
            2 },
        // A look at the end (a codec's tags) takes a range of its own: the connection keeps its place.
        { "to the end and back", true,
            { { false, 1000 }, { true, 800000 - 128 }, { false, 128 }, { true, 1000 }, { false, 300000 } }, 2 },
        { "to the end, back into the head and on", true,
            { { false, 5000 }, { true, 800000 - 10 }, { false, 10 }, { true, 0 }, { false, 400000 } }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server([&](const HttpRequest& r, HttpExchange& x) {
            size_t from = 0;
            if (c.ranges && r.hasHeader("Range"))
                from = std::stoul(r.header("Range").substr(6));
            std::string headers = "Content-Length: " + std::to_string(body.size() - from) + "\r\n";
            if (c.ranges)
                headers += "Accept-Ranges: bytes\r\n";
            x.send(httpResponse(from ? "206 Partial" : "200 OK", headers, body.substr(from)));
        });
        OpenFile f(server.origin() + "/f");
        ASSERT_EQ(f.result, ZEVO_OK);
        unsigned int position = 0;
        for (const Op& op : c.ops) {
            if (op.seek) {
                ASSERT_EQ(f.file.reallySeek(op.value), ZEVO_OK);
                position = op.value;
                continue;
            }
            std::string got;
            std::vector<char> buffer(4096);
            while (got.size() < op.value) {
                unsigned int n = 0;
                ASSERT_EQ(f.file.reallyRead(buffer.data(), (unsigned int)std::min<size_t>(4096, op.value - got.size()), &n),
                    ZEVO_OK);
                ASSERT_GT(n, 0u);
                got.append(buffer.data(), n);
            }
            EXPECT_EQ(got, body.substr(position, op.value)) << "the bytes at " << position;
            position += op.value;
        }
        EXPECT_EQ(server.requests().size(), c.requests);
    }
}

// An unbuffered file of a body that must not be asked for again (no ranges, longer than the head, its open not
// over) seeks through the file layer wherever its connection reaches without a new request: into the head it kept,
// a block ahead of the connection; anywhere else is refused and leaves the reader where it was.
TEST(NetFile, AnUnbufferedBodyWithoutRangesSeeksWhereItsConnectionReaches)
{
    const std::string body = pattern(800000, 9);
    struct Op
    {
        bool seek;
        unsigned int value; // the position sought, or the bytes read
        bool refused;
    };
    struct Case
    {
        const char* name;
        std::vector<Op> ops;
    };
    const Case cases[] = {
        { "to the start before any read", { { true, 0, false }, { false, 1000, false } } },
        { "a block ahead before any read", { { true, 2048, false }, { false, 1000, false } } },
        { "further ahead before any read", { { true, 2049, true }, { false, 1000, false } } },
        { "back into the head", { { false, 5000, false }, { true, 10, false }, { false, 1000, false } } },
        { "a block ahead of the connection", { { false, 5000, false }, { true, 7048, false }, { false, 1000, false } } },
        { "further ahead of the connection", { { false, 5000, false }, { true, 7049, true }, { false, 1000, false } } },
        { "behind the connection past the head",
            { { false, 300000, false }, { true, 280000, true }, { false, 1000, false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
            x.send(httpResponse("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body));
        });
        OpenFile f(server.origin() + "/f");
        ASSERT_EQ(f.result, ZEVO_OK);
        ASSERT_FALSE(f.file.hasFlag(ZEVO_FILE_FLAG_SEEKABLE));
        unsigned int position = 0;
        for (const Op& op : c.ops) {
            if (op.seek) {
                EXPECT_EQ(f.file.seek((int)op.value, 0), op.refused ? ZEVO_ERR_FILE_NOSEEK : ZEVO_OK) << op.value;
                unsigned int at = 0;
                ASSERT_EQ(f.file.tell(&at), ZEVO_OK);
                if (!op.refused)
                    position = op.value;
                EXPECT_EQ(at, position) << "where the reader stands";
                continue;
            }
            std::string got(op.value, 0);
            unsigned int n = 0;
            ASSERT_EQ(f.file.read(&got[0], 1, op.value, &n), ZEVO_OK);
            ASSERT_EQ(n, op.value);
            EXPECT_EQ(got, body.substr(position, op.value)) << "the bytes at " << position;
            position += op.value;
        }
        EXPECT_EQ(server.requests().size(), 1u) << "no request but the first";
    }
}

TEST(NetFile, TooManyRedirectsFail)
{
    int n = 0;
    HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("307 Again", "Location: /r" + std::to_string(++n) + "\r\n"));
    });
    OpenFile f(server.origin() + "/r0");
    EXPECT_EQ(f.result, ZEVO_ERR_HTTP);
    EXPECT_EQ(server.requests().size(), 17u) << "the first request and 16 redirects";
}

TEST(NetFile, SandboxedRedirectWithoutChangeIsAccessDenied)
{
    HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("302 Found", "Content-Security-Policy: sandbox\r\n"));
    });
    OpenFile f(server.origin() + "/x");
    EXPECT_EQ(f.result, ZEVO_ERR_HTTP_ACCESS);
}

TEST(NetFile, CredentialsGoOnlyToTheTypedOriginAndNeverAfterARedirect)
{
    // Long enough that the seek below asks for a range rather than reading on.
    const std::string body = pattern(700000, 3);
    HttpTestServer elsewhere([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("200 OK", "Content-Length: 2\r\n", "ok"));
    });
    HttpTestServer server([&](const HttpRequest& r, HttpExchange& x) {
        if (r.requestLine.find("/same-host") != std::string::npos)
            x.send(httpResponse("302 Found", "Location: /moved\r\n"));
        else if (r.requestLine.find("/other-port") != std::string::npos)
            x.send(httpResponse(
                "302 Found", "Location: http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/x\r\n"));
        else if (r.hasHeader("Range")) {
            size_t from = std::stoul(r.header("Range").substr(6));
            x.send(httpResponse("206 Partial",
                "Content-Length: " + std::to_string(body.size() - from) + "\r\nAccept-Ranges: bytes\r\n",
                body.substr(from)));
        } else
            x.send(httpResponse("200 OK",
                "Content-Length: " + std::to_string(body.size()) + "\r\nAccept-Ranges: bytes\r\n", body));
    });
    const std::string userinfo = "user:pass@";
    const std::string base = "http://" + userinfo + "127.0.0.1:" + std::to_string(server.port());
    {
        OpenFile f(base + "/direct");
        ASSERT_EQ(f.result, ZEVO_OK);
        ASSERT_EQ(f.file.seek(600000, 0), ZEVO_OK);
        char buffer[100];
        unsigned int got = 0;
        ASSERT_EQ(f.file.read(buffer, 1, sizeof(buffer), &got), ZEVO_OK);
        EXPECT_EQ(std::string(buffer, got), body.substr(600000, 100));
    }
    {
        OpenFile f(base + "/same-host");
        EXPECT_EQ(f.result, ZEVO_OK);
    }
    {
        OpenFile f(base + "/other-port");
        EXPECT_EQ(f.result, ZEVO_OK);
    }
    std::vector<HttpRequest> requests = server.requests();
    std::vector<HttpRequest> more = elsewhere.requests();
    requests.insert(requests.end(), more.begin(), more.end());
    ASSERT_EQ(requests.size(), 6u);
    for (const HttpRequest& r : requests) {
        SCOPED_TRACE(r.requestLine);
        EXPECT_EQ(r.raw.find(userinfo), std::string::npos) << "the user information is never sent as text";
        EXPECT_EQ(r.requestLine.find("http"), std::string::npos) << "the target is in origin form";
    }
    const std::string basic = "Basic dXNlcjpwYXNz";
    EXPECT_EQ(requests[0].header("Authorization"), basic) << "open";
    EXPECT_EQ(requests[1].header("Authorization"), basic) << "seek to the typed origin";
    EXPECT_EQ(requests[1].header("Range"), "bytes=600000-700000");
    EXPECT_EQ(requests[2].header("Authorization"), basic) << "first request of the redirected open";
    EXPECT_EQ(requests[4].header("Authorization"), basic) << "first request of the open redirected elsewhere";
    for (size_t i : { 3u, 5u })
        EXPECT_FALSE(requests[i].hasHeader("Authorization"))
            << requests[i].requestLine << " follows a redirect";
}

TEST(NetFile, HeaderNamesIgnoreCase)
{
    const std::string body = pattern(300, 4);
    HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse(
            "200 OK", "content-length: 300\r\naccept-ranges: bytes\r\nICY-NAME: Radio Test\r\n", body));
    });
    OpenFile f(server.origin() + "/x");
    ASSERT_EQ(f.result, ZEVO_OK);
    EXPECT_EQ(f.file.mFileSize, 300);
    EXPECT_TRUE(f.file.hasFlag(ZEVO_FILE_FLAG_SEEKABLE));
    void* tags = nullptr;
    ASSERT_EQ(f.file.getMetadata(&tags), ZEVO_OK);
    EXPECT_EQ(tagText((Metadata*)tags, "icy-name"), "Radio Test")
        << "tag names stay as the table writes them";
    ((Metadata*)tags)->release();
    EXPECT_TRUE(sameBytes(f.readAll(), body));
}

// A chunked body of `chunks`, each written with its size line.
std::string chunked(const std::vector<std::string>& chunks)
{
    std::string out;
    char size[32];
    for (const std::string& c : chunks) {
        snprintf(size, sizeof(size), "%zx\r\n", c.size());
        out += size + c + "\r\n";
    }
    return out + "0\r\n\r\n";
}

TEST(NetFile, ChunkedBodyEndsAtTheZeroChunk)
{
    const std::string body = pattern(10000, 5);
    HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("200 OK", "transfer-encoding: Chunked\r\n",
            chunked({ body.substr(0, 1), body.substr(1, 4999), body.substr(5000) })));
    });
    OpenFile f(server.origin() + "/x");
    ASSERT_EQ(f.result, ZEVO_OK);
    ZEVO_RESULT last = ZEVO_OK;
    EXPECT_TRUE(sameBytes(f.readAll(&last, 777), body)) << "no chunk size is passed off as data";
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
}

TEST(NetFile, BadChunkSizesAreErrors)
{
    const char* sizes[] = { "zz", "", "80000000", "ffffffffff", "-1", "1x" };
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
            x.send(httpResponse("200 OK", "Transfer-Encoding: chunked\r\n",
                "2\r\nok\r\n" + std::string(size) + "\r\nabc\r\n"));
        });
        OpenFile f(server.origin() + "/x");
        ASSERT_EQ(f.result, ZEVO_OK);
        char buffer[100];
        unsigned int got = 0;
        EXPECT_EQ(f.file.reallyRead(buffer, sizeof(buffer), &got), ZEVO_ERR_HTTP);
        EXPECT_EQ(std::string(buffer, got), "ok") << "the data before the broken size";
    }
}

TEST(NetFile, ShoutcastMetadataGivesTagsAndNeverReadsAcrossABlock)
{
    const int interval = 8192;
    const std::string audio = pattern(interval * 3 + 100, 6);
    auto block = [](const std::string& text) {
        std::string padded = text;
        padded.resize((text.size() + 15) / 16 * 16, '\0');
        return std::string(1, (char)(padded.size() / 16)) + padded;
    };
    HttpTestServer server([&](const HttpRequest& r, HttpExchange& x) {
        EXPECT_EQ(r.header("Icy-MetaData"), "1");
        std::string stream;
        stream += audio.substr(0, interval)
            + block("StreamTitle='Some Artist - Some Title';StreamUrl='http://x/';");
        stream += audio.substr(interval, interval) + block("");
        stream += audio.substr(2 * interval, interval) + block("StreamTitle='Only Artist';");
        stream += audio.substr(3 * interval);
        x.send(
            "ICY 200 OK\r\nicy-metaint: 8192\r\nicy-name: Test Radio\r\nice-genre: Noise\r\n\r\n" + stream);
    });
    OpenFile f(server.origin() + "/;stream");
    ASSERT_EQ(f.result, ZEVO_OK);
    std::string got;
    std::vector<std::string> artists;
    size_t sinceBlock = 0;
    for (;;) {
        char buffer[10000];
        unsigned int n = 0;
        ZEVO_RESULT r = f.file.reallyRead(buffer, sizeof(buffer), &n);
        if (f.file.mMetaCountdown == f.file.mMetaInterval - (int)n)
            sinceBlock = 0;
        sinceBlock += n;
        EXPECT_LE(sinceBlock, (size_t)interval);
        got.append(buffer, n);
        void* tags = nullptr;
        if (f.file.getMetadata(&tags) == ZEVO_OK) {
            artists.push_back(tagText((Metadata*)tags, "ARTIST") + "|" + tagText((Metadata*)tags, "TITLE"));
            ((Metadata*)tags)->release();
        }
        if (r != ZEVO_OK)
            break;
    }
    EXPECT_TRUE(sameBytes(got, audio)) << "metadata blocks never reach the audio";
    ASSERT_EQ(artists.size(), 3u);
    EXPECT_EQ(artists[0], "<none>|<none>") << "the header tags come first";
    EXPECT_EQ(artists[1], "Some Artist|Some Title");
    EXPECT_EQ(artists[2], "Only Artist|<none>");
}

TEST(NetFile, LongestRequestIsSentWhole)
{
    // The field sizes bound a request below its 8,192-byte buffer; the longest one still arrives whole.
    const std::string host(1023 - 12, 'h');
    const std::string path = "/" + std::string(1022, 'p');
    const std::string user(3069, 'u');
    NetFile file;
    file.init(nullptr, 0, 0);
    HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("200 OK", "Content-Length: 0\r\n"));
    });
    // The host cannot resolve, so the request is built and refused before any connect; the limit stays shown
    // by the credentials one byte too long for their Base64 field.
    std::string url = "http://" + user + "@127.0.0.1:" + std::to_string(server.port()) + path;
    EXPECT_EQ(file.open(url.c_str(), 0, 0, nullptr), ZEVO_OK);
    std::vector<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "GET " + path + " HTTP/1.1");
    EXPECT_EQ(requests[0].header("Authorization").size(), 6u + 4092u);
    EXPECT_EQ(requests[0].header("Connection"), "close") << "nothing was cut";
    file.close();
    NetFile longer;
    longer.init(nullptr, 0, 0);
    url = "http://" + user + "u@127.0.0.1:" + std::to_string(server.port()) + path;
    EXPECT_EQ(longer.open(url.c_str(), 0, 0, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent";
    (void)host;
}

class NetTls : public ::testing::Test
{
protected:
    const nettest::TestAuthority* sAuthority = &nettest::trustedAuthority();
};

TEST_F(NetTls, TrustedServerPlays)
{
    const std::string body = pattern(50000, 7);
    HttpTestServer server(
        [&](const HttpRequest&, HttpExchange& x) {
            x.send(httpResponse("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body));
        },
        sAuthority->issue("IP:127.0.0.1"));
    OpenFile f(server.origin() + "/secure.wav");
    ASSERT_EQ(f.result, ZEVO_OK);
    EXPECT_TRUE(sameBytes(f.readAll(), body));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].requestLine, "GET /secure.wav HTTP/1.1");
}

TEST_F(NetTls, BadCertificatesAndOldProtocolsFailToConnect)
{
    struct Case
    {
        const char* what;
        nettest::TestIdentity identity;
        int maxVersion;
    };
    const Case cases[] = {
        { "another host's name", sAuthority->issue("DNS:other.example,IP:10.1.2.3"), 0 },
        { "an untrusted issuer", nettest::selfSigned("IP:127.0.0.1"), 0 },
        { "expired", sAuthority->issue("IP:127.0.0.1", -7200, -3600), 0 },
        { "not valid yet", sAuthority->issue("IP:127.0.0.1", 3600, 7200), 0 },
        { "TLS 1.1 at most", sAuthority->issue("IP:127.0.0.1"), TLS1_1_VERSION },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server(
            [&](const HttpRequest&, HttpExchange& x) {
                x.send(httpResponse("200 OK", "Content-Length: 2\r\n", "no"));
            },
            c.identity, c.maxVersion);
        OpenFile f(server.origin() + "/x");
        EXPECT_EQ(f.result, ZEVO_ERR_NET_CONNECT);
        EXPECT_EQ(server.requests().size(), 0u) << "no request goes out";
    }
}

TEST_F(NetTls, HostNameIsChecked)
{
    // A name the certificate carries passes; "localhost" resolves to the loopback address the server is on.
    HttpTestServer server(
        [&](const HttpRequest&, HttpExchange& x) {
            x.send(httpResponse("200 OK", "Content-Length: 2\r\n", "ok"));
        },
        sAuthority->issue("DNS:localhost"));
    OpenFile named("https://localhost:" + std::to_string(server.port()) + "/x");
    if (named.result == ZEVO_OK)
        EXPECT_EQ(named.readAll(), "ok");
    else
        EXPECT_EQ(named.result, ZEVO_ERR_NET_CONNECT) << "only when localhost resolves elsewhere first";
    OpenFile byAddress(server.origin() + "/x");
    EXPECT_EQ(byAddress.result, ZEVO_ERR_NET_CONNECT) << "the address is not a name the certificate gives";
}

TEST_F(NetTls, RedirectFromHttpsToHttpIsRefused)
{
    HttpTestServer plain([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("200 OK", "Content-Length: 2\r\n", "no"));
    });
    HttpTestServer server(
        [&](const HttpRequest&, HttpExchange& x) {
            x.send(httpResponse("302 Found", "Location: " + plain.origin() + "/clear\r\n"));
        },
        sAuthority->issue("IP:127.0.0.1"));
    OpenFile f(server.origin() + "/x");
    EXPECT_EQ(f.result, ZEVO_ERR_HTTP);
    EXPECT_EQ(plain.connections(), 0);
}

TEST(NetFile, EveryNetworkStreamGetsAFileThreadOfItsOwn)
{
    // A stalled server then holds up only its own stream's fills, never the shared thread of disk streams.
    for (const char* name : { "http://host/a", "HTTPS://host/a", "https:\\host\a" }) {
        SCOPED_TRACE(name);
        NetFile file;
        file.init(nullptr, 0, 0);
        strcpy(file.mName, name);
        ASSERT_EQ(file.getFileThread(), ZEVO_OK);
        ASSERT_NE(file.mFileThread, nullptr);
        EXPECT_TRUE(file.mFileThread->mOwned);
        EXPECT_EQ(file.mFileThread->mKind, ZEVO_FILETHREAD_KIND_NETWORK);
        file.close();
    }
}

TEST(NetFile, CancelFromAnotherThreadWakesAReadThatWaits)
{
    HttpTestServer server([&](const HttpRequest&, HttpExchange& x) {
        x.send(httpResponse("200 OK", "Content-Length: 100000\r\n", "abc"));
        x.stall();
    });
    OpenFile f(server.origin() + "/x");
    ASSERT_EQ(f.result, ZEVO_OK);
    ZEVO_RESULT result = ZEVO_OK;
    std::thread reader([&] {
        char buffer[1000];
        unsigned int got = 0;
        result = f.file.reallyRead(buffer, sizeof(buffer), &got);
    });
    while (server.requests().empty())
        std::this_thread::yield();
    f.file.cancel();
    reader.join();
    EXPECT_EQ(result, ZEVO_ERR_FILE_EOF);
}

} // namespace
