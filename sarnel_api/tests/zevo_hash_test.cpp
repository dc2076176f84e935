// The 64-bit text key: published lookup3 vectors, and the split into the two 32-bit results.
#include "zevo_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Zevo;

TEST(HashTest, PublishedVectors)
{
    struct Case
    {
        const char* text;
        uint32_t seedPrimary;
        uint32_t seedSecondary;
        uint32_t primary;
        uint32_t secondary;
    };
    // Vectors published with the lookup3 hash (hashlittle2 with the given seeds).
    const Case cases[] = {
        { "", 0, 0, 0xdeadbeefu, 0xdeadbeefu },
        { "", 0, 0xdeadbeefu, 0xbd5b7ddeu, 0xdeadbeefu },
        { "", 0xdeadbeefu, 0xdeadbeefu, 0x9c093ccdu, 0xbd5b7ddeu },
        { "Four score and seven years ago", 0, 0, 0x17770551u, 0xce7226e6u },
        { "Four score and seven years ago", 0, 1, 0xe3607caeu, 0xbd371de4u },
        { "Four score and seven years ago", 1, 0, 0xcd628161u, 0x6cbea4b3u },
    };
    for (const Case& tc : cases) {
        uint32_t c = tc.seedPrimary, b = tc.seedSecondary;
        hashLittle2(tc.text, std::strlen(tc.text), &c, &b);
        EXPECT_EQ(c, tc.primary) << tc.text;
        EXPECT_EQ(b, tc.secondary) << tc.text;
    }
    EXPECT_EQ(hashString64(""), 0xdeadbeefdeadbeefull);
    EXPECT_EQ(hashString64("Four score and seven years ago"), 0xce7226e617770551ull);
}

TEST(HashTest, EveryTailLengthUsesEveryByte)
{
    // Changing any single byte of texts of 1 to 40 bytes changes the key (all tail lengths 1 to 12).
    for (size_t length = 1; length <= 40; length++) {
        std::string text(length, 'a');
        for (size_t i = 0; i < length; i++)
            text[i] = (char)('a' + (i * 7) % 26);
        uint64_t base = hashString64(text.c_str());
        for (size_t i = 0; i < length; i++) {
            std::string changed = text;
            changed[i] ^= 0x20;
            EXPECT_NE(hashString64(changed.c_str()), base) << length << " " << i;
        }
    }
}
