// Base-64 encoding of the network file's user information: the RFC 4648 test vectors and the buffer bounds.
#include "zevo_base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Zevo;

namespace {

TEST(Base64, Rfc4648Vectors)
{
    struct Case
    {
        const char* text;
        const char* encoded;
    };
    // A lone last byte gives two characters and two pad signs, a last pair three and one. Bytes
    // above 0x7F must count as unsigned: 0xFF 0xFE 0xFD splits into 63, 63, 59, 61, which is //79.
    const Case cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { "user:pass", "dXNlcjpwYXNz" },
        { "\xc3\xa9t\xc3\xa9", "w6l0w6k=" }, // UTF-8 octets
        { "\xff\xfe\xfd", "//79" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[64];
        // No zero byte is left in the buffer, so the string comparison relies on the encoder
        // writing its own terminator.
        memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(base64Encode(c.text, buffer, (int)sizeof(buffer)), ZEVO_OK);
        EXPECT_STREQ(buffer, c.encoded);
    }
}

TEST(Base64, BufferBounds)
{
    struct Case
    {
        const char* text;
        int length;
        ZEVO_RESULT result;
        const char* written; // the bytes the buffer holds afterwards, up to the first untouched one
    };
    // The length must cover the terminator: foo needs 5, for four characters and the zero. A
    // shorter one fails but keeps the characters that fitted, so with 4 all of Zm9v is there,
    // unterminated.
    const Case cases[] = {
        { "f", 5, ZEVO_OK, "Zg==" },      { "fo", 5, ZEVO_OK, "Zm8=" },
        { "foo", 5, ZEVO_OK, "Zm9v" },    { "foo", 4, ZEVO_ERR_INVALID_PARAM, "Zm9v" },
        { "foobar", 8, ZEVO_ERR_INVALID_PARAM, "Zm9vYmFy" },
        { "foo", 1, ZEVO_ERR_INVALID_PARAM, "Z" },
        { "", 0, ZEVO_ERR_INVALID_PARAM, "" }, { "foo", 0, ZEVO_ERR_INVALID_PARAM, "" },
        { "", 1, ZEVO_OK, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.length);
        char buffer[32];
        // '#' is outside the base-64 alphabet, so an untouched byte can't pass for output.
        memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(base64Encode(c.text, buffer, c.length), c.result);
        const size_t n = strlen(c.written);
        EXPECT_EQ(std::string(buffer, n), c.written);
        // Terminated on success; nothing written past the given length.
        EXPECT_EQ(buffer[n], c.result == ZEVO_OK ? '\0' : '#');
    }
}

TEST(Base64, NullArgumentsWriteNothing)
{
    char buffer[8] = "#######";
    // Null text is an error, unlike empty text, which encodes to an empty string.
    EXPECT_EQ(base64Encode(nullptr, buffer, 8), ZEVO_ERR_INVALID_PARAM);
    EXPECT_STREQ(buffer, "#######");
    EXPECT_EQ(base64Encode("foo", nullptr, 8), ZEVO_ERR_INVALID_PARAM);
}

} // namespace
