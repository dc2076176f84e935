// The advanced settings record with its appended profiler bind address: accepted sizes, the engine's own
// copy of the text, and records of older sizes that never touch it.
#include "zevo.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

using Zevo::SystemI;

namespace {

class BindAddressSettings : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(ZEVO_OK, Zevo::createSystem(&mSystem)); }
    void TearDown() override { EXPECT_EQ(ZEVO_OK, mSystem->release()); }

    /// The stored record, read back whole.
    ZEVO_ADVANCEDSETTINGS current()
    {
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        settings.cbSize = sizeof(settings);
        EXPECT_EQ(ZEVO_OK, mSystem->getAdvancedSettings(&settings));
        return settings;
    }
    ZEVO_RESULT setBindAddress(const char* address)
    {
        ZEVO_ADVANCEDSETTINGS settings = current();
        settings.profilerBindAddress = address;
        return mSystem->setAdvancedSettings(&settings);
    }

    Zevo::System* mSystem = nullptr;
};

} // namespace

TEST_F(BindAddressSettings, RecordSizes)
{
    ASSERT_EQ(128u, sizeof(ZEVO_ADVANCEDSETTINGS));
    ASSERT_EQ(ZEVO_OK, setBindAddress("127.0.0.1"));

    struct Case
    {
        int cbSize;
        ZEVO_RESULT set;
        ZEVO_RESULT get;
    };
    const Case cases[] = {
        { 48, ZEVO_ERR_INVALID_PARAM, ZEVO_ERR_INVALID_PARAM },
        { 52, ZEVO_ERR_INVALID_PARAM, ZEVO_OK },
        { 108, ZEVO_ERR_INVALID_PARAM, ZEVO_OK },
        { 112, ZEVO_OK, ZEVO_OK },
        { 116, ZEVO_OK, ZEVO_OK },
        { 120, ZEVO_OK, ZEVO_OK },
        // Would end inside the pointer.
        { 124, ZEVO_ERR_INVALID_PARAM, ZEVO_ERR_INVALID_PARAM },
        { 128, ZEVO_OK, ZEVO_OK },
        { 132, ZEVO_ERR_INVALID_PARAM, ZEVO_ERR_INVALID_PARAM },
    };
    const char* callerText = "10.1.2.3";
    for (const Case& c : cases) {
        // Set: only the whole record replaces the address.
        ZEVO_ADVANCEDSETTINGS record = current();
        record.cbSize = c.cbSize;
        record.profilerBindAddress = callerText;
        EXPECT_EQ(c.set, mSystem->setAdvancedSettings(&record)) << c.cbSize;
        const char* expected = c.set == ZEVO_OK && c.cbSize == 128 ? callerText : "127.0.0.1";
        ZEVO_ADVANCEDSETTINGS stored = current();
        ASSERT_NE(nullptr, stored.profilerBindAddress) << c.cbSize;
        EXPECT_STREQ(expected, stored.profilerBindAddress) << c.cbSize;
        ASSERT_EQ(ZEVO_OK, setBindAddress("127.0.0.1"));

        // Get: bytes past cbSize stay as the caller left them.
        unsigned char raw[sizeof(ZEVO_ADVANCEDSETTINGS)];
        memset(raw, 0xEE, sizeof(raw));
        ZEVO_ADVANCEDSETTINGS* out = (ZEVO_ADVANCEDSETTINGS*)raw;
        out->cbSize = c.cbSize;
        out->asioChannelCount = 0;
        if (c.cbSize >= 56)
            out->asioSpeakerMap = nullptr;
        EXPECT_EQ(c.get, mSystem->getAdvancedSettings(out)) << c.cbSize;
        if (c.get == ZEVO_OK && c.cbSize < 128) {
            for (size_t i = (size_t)c.cbSize; i < sizeof(raw); i++)
                ASSERT_EQ(0xEE, raw[i]) << c.cbSize << " byte " << i;
        }
        if (c.cbSize == 128) {
            EXPECT_STREQ("127.0.0.1", out->profilerBindAddress);
        }
    }
}

TEST_F(BindAddressSettings, TheEngineKeepsItsOwnCopy)
{
    // The caller's text is overwritten and freed right after the call.
    char* text = new char[16];
    strcpy(text, "127.0.0.1");
    ASSERT_EQ(ZEVO_OK, setBindAddress(text));
    const void* callerCopy = text;
    memset(text, 'x', 15);
    delete[] text;

    ZEVO_ADVANCEDSETTINGS stored = current();
    ASSERT_NE(nullptr, stored.profilerBindAddress);
    EXPECT_STREQ("127.0.0.1", stored.profilerBindAddress);
    EXPECT_NE(callerCopy, (const void*)stored.profilerBindAddress);

    // Handing back the record just read keeps the address (the text is the engine's own).
    ASSERT_EQ(ZEVO_OK, mSystem->setAdvancedSettings(&stored));
    EXPECT_STREQ("127.0.0.1", current().profilerBindAddress);
}

TEST_F(BindAddressSettings, NullEmptyAndOverlongAddresses)
{
    EXPECT_EQ(nullptr, current().profilerBindAddress) << "every address by default";

    ASSERT_EQ(ZEVO_OK, setBindAddress("192.168.7.1"));
    ASSERT_EQ(ZEVO_OK, setBindAddress(""));
    EXPECT_EQ(nullptr, current().profilerBindAddress) << "empty means every address";

    ASSERT_EQ(ZEVO_OK, setBindAddress("192.168.7.1"));
    ASSERT_EQ(ZEVO_OK, setBindAddress(nullptr));
    EXPECT_EQ(nullptr, current().profilerBindAddress);

    // Text that does not fit the engine's copy is refused and changes nothing.
    ASSERT_EQ(ZEVO_OK, setBindAddress("127.0.0.1"));
    std::string longest(63, '1');
    std::string tooLong(64, '1');
    ZEVO_ADVANCEDSETTINGS record = current();
    record.profilerBindAddress = tooLong.c_str();
    record.randomSeed = 99;
    EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, mSystem->setAdvancedSettings(&record));
    EXPECT_STREQ("127.0.0.1", current().profilerBindAddress);
    EXPECT_NE(99u, current().randomSeed) << "a rejected record is not stored";
    EXPECT_EQ(ZEVO_OK, setBindAddress(longest.c_str()));
    EXPECT_EQ(longest, current().profilerBindAddress);
}
