// Line reading and status-line parsing of the shared network helpers.
#include "http_test_server.h"
#include "net_test_support.h"

#include "zevo_net.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/// A connected stream pair: the engine reads from `reader`, the test writes into `writer`.
struct StreamPair
{
    int reader = -1;
    int writer = -1;
    StreamPair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            reader = fds[0];
            writer = fds[1];
        }
    }
    ~StreamPair()
    {
        if (reader >= 0)
            close(reader);
        closeWriter();
    }
    void closeWriter()
    {
        if (writer >= 0)
            close(writer);
        writer = -1;
    }
    void write(const std::string& text)
    {
        ASSERT_EQ((ssize_t)text.size(), ::write(writer, text.data(), text.size()));
    }
};

} // namespace

TEST(NetReadLine, ReadsLinesFromTheStream)
{
    struct Case
    {
        const char* input;
        int bufferSize;
        std::vector<std::string> lines; // expected lines, then end of file
    };
    const Case cases[] = {
        { "HTTP/1.1 200 OK\r\n", 64, { "HTTP/1.1 200 OK" } },
        { "plain\n", 64, { "plain" } },
        { "\r\n", 64, { "" } },
        { "a\rb\r\n", 64, { "ab" } },
        { "one\r\ntwo\r\n", 64, { "one", "two" } },
        // A buffer of 2 holds one character; the rest of the line is consumed.
        { "xyz\r\nnext\r\n", 2, { "x", "n" } },
        { "exactly\r\n", 8, { "exactly" } },
        { "exactly\r\n", 7, { "exactl" } },
    };
    for (const Case& c : cases) {
        StreamPair pair;
        pair.write(c.input);
        pair.closeWriter();
        std::vector<char> buffer((size_t)c.bufferSize, '#');
        for (const std::string& expected : c.lines) {
            ASSERT_EQ(ZEVO_OK, Zevo::netReadLine(pair.reader, buffer.data(), c.bufferSize)) << c.input;
            EXPECT_EQ(expected, std::string(buffer.data())) << c.input;
        }
        EXPECT_EQ(ZEVO_ERR_FILE_EOF, Zevo::netReadLine(pair.reader, buffer.data(), c.bufferSize)) << c.input;
    }
}

TEST(NetReadLine, LineCutByTheEndOfTheStreamIsEndOfFile)
{
    StreamPair pair;
    pair.write("no line feed");
    pair.closeWriter();
    char buffer[64];
    EXPECT_EQ(ZEVO_ERR_FILE_EOF, Zevo::netReadLine(pair.reader, buffer, sizeof(buffer)));
    EXPECT_STREQ("no line feed", buffer);
}

TEST(NetReadLine, RejectsMissingBuffer)
{
    StreamPair pair;
    char buffer[4];
    EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, Zevo::netReadLine(pair.reader, nullptr, 4));
    EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, Zevo::netReadLine(pair.reader, buffer, 0));
}

TEST(NetReadLine, WaitsForALineArrivingInPieces)
{
    StreamPair pair;
    fcntl(pair.reader, F_SETFL, fcntl(pair.reader, F_GETFL) | O_NONBLOCK);
    std::thread writer([&] {
        for (const char* piece : { "ICY 2", "00 O", "K\r", "\n" })
            ASSERT_GT(::write(pair.writer, piece, strlen(piece)), 0);
    });
    char buffer[32];
    EXPECT_EQ(ZEVO_OK, Zevo::netReadLine(pair.reader, buffer, sizeof(buffer)));
    writer.join();
    EXPECT_STREQ("ICY 200 OK", buffer);
}

TEST(NetParseStatusLine, SplitsProtocolAndStatus)
{
    struct Case
    {
        const char* line;
        int length; // -1: the whole text
        ZEVO_RESULT expected;
        int protocol;
        int status;
    };
    const Case cases[] = {
        { "HTTP/1.1 200 OK", -1, ZEVO_OK, Zevo::NET_PROTOCOL_HTTP11, 200 },
        { "HTTP/1.0 404 Not Found", -1, ZEVO_OK, Zevo::NET_PROTOCOL_HTTP10, 404 },
        { "ICY 200 OK", -1, ZEVO_OK, Zevo::NET_PROTOCOL_ICY, 200 },
        { "HTTP/1.1 302 ", -1, ZEVO_OK, Zevo::NET_PROTOCOL_HTTP11, 302 },
        { "HTTP/1.1 200", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // status not followed by a space
        { "HTTP/1.1 200 OK", 12, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // the length ends the line early
        { "HTTP/1.1", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // no space at all
        { "http/1.1 200 OK", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // protocol names match with case
        { "HTTP/2 200 OK", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // unknown protocol
        { "HTTP/1.1X 200 OK", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // a longer word is not a prefix match
        { "HTTP/1.1  200 OK", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // empty status word
        { "HTTP/1.1 2x0 OK", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // status is not a number
        { "HTTP/1.1 1234567890 OK", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 }, // would overflow
        { "", -1, ZEVO_ERR_INVALID_PARAM, 0, 0 },
    };
    for (const Case& c : cases) {
        int protocol = -7;
        int status = -7;
        int length = c.length < 0 ? (int)strlen(c.line) : c.length;
        ASSERT_EQ(c.expected, Zevo::netParseStatusLine(c.line, length, &protocol, &status)) << c.line;
        if (c.expected == ZEVO_OK) {
            EXPECT_EQ(c.protocol, protocol) << c.line;
            EXPECT_EQ(c.status, status) << c.line;
        } else {
            EXPECT_EQ(-7, protocol) << c.line;
            EXPECT_EQ(-7, status) << c.line;
        }
    }
}

TEST(NetParseStatusLine, RejectsMissingArguments)
{
    int protocol = 0;
    int status = 0;
    EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, Zevo::netParseStatusLine(nullptr, 5, &protocol, &status));
    EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, Zevo::netParseStatusLine("ICY 200 OK", 10, nullptr, &status));
    EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, Zevo::netParseStatusLine("ICY 200 OK", 10, &protocol, nullptr));
}

namespace {

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

} // namespace

// A forked child that ends (a death test's, a server's helper) runs the exit handlers it inherited: the files its
// parent trusts stay, removed only by the process that wrote them.
TEST(TestAuthorityFile, AForkedChildThatEndsLeavesItsParentsFileAlone)
{
    // The authority trusted here is the test's own: the one the other tests' servers are issued by is trusted
    // again at the end, whichever test runs next.
    struct TrustRestored {
        std::string file, folder;
        bool hadFile, hadFolder;
        TrustRestored()
            : hadFile(getenv("SSL_CERT_FILE") != nullptr)
            , hadFolder(getenv("SSL_CERT_DIR") != nullptr)
        {
            if (hadFile)
                file = getenv("SSL_CERT_FILE");
            if (hadFolder)
                folder = getenv("SSL_CERT_DIR");
        }
        ~TrustRestored()
        {
            if (hadFile)
                setenv("SSL_CERT_FILE", file.c_str(), 1);
            else
                unsetenv("SSL_CERT_FILE");
            if (hadFolder)
                setenv("SSL_CERT_DIR", folder.c_str(), 1);
            else
                unsetenv("SSL_CERT_DIR");
        }
    } restored;
    nettest::trustAuthority(nettest::TestAuthority());
    const char* trusted = getenv("SSL_CERT_FILE");
    ASSERT_NE(trusted, nullptr);
    const std::string file = trusted;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(exit(0), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    struct stat info;
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file << " was removed by the child that ended";
}

// The trusted authority's file is made in the temporary folder $TMPDIR names and is gone when the process ends:
// a process of its own trusts an authority with TMPDIR pointing at an empty folder, and ends.
TEST(TestAuthorityFile, IsMadeInTheTemporaryFolderAndRemovedAtExit)
{
    // The death test's process runs this test again from its start: it takes the folder this process made,
    // handed down by the environment, instead of making one of its own that nothing removes.
    std::string folder;
    if (const char* handed = getenv("ZEVO_CA_TEST_FOLDER")) {
        folder = handed;
    } else {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zevo-ca-folder-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        folder = pattern;
        setenv("ZEVO_CA_TEST_FOLDER", folder.c_str(), 1);
    }
    // A process started afresh (not a fork of this one, which may trust an authority already).
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("TMPDIR", folder.c_str(), 1);
            nettest::trustAuthority(nettest::TestAuthority());
            const char* file = getenv("SSL_CERT_FILE");
            const bool inFolder = file && std::string(file).rfind(folder + "/", 0) == 0;
            exit(inFolder && entriesOf(folder).size() == 1 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    unsetenv("ZEVO_CA_TEST_FOLDER");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>());
    for (const std::string& name : entriesOf(folder))
        unlink((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}
