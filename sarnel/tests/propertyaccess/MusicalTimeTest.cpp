/*
 * Tests for reading a musical time from text and for printing it at fixed minimum widths.
 */
#include "MusicalTime.h"

#include <QString>

#include <gtest/gtest.h>

// A missing third part becomes 1, but a part left empty between dots reads as 0. Only the bar may
// be negative, and a text that does not fit as a whole gives 1.1.1.
TEST(MusicalTime, ParsesThreeOrTwoPartsAndFallsBackToTheStart)
{
    const struct
    {
        const char* text;
        MusicalTime time;
    } cases[] = {
        { "3.2.1", { 3, 2, 1 } },
        { "3.2", { 3, 2, 1 } },
        { "12.3.4", { 12, 3, 4 } },
        { "-2.1.1", { -2, 1, 1 } },
        { ".2.3", { 0, 2, 3 } },
        { "..", { 0, 0, 0 } },
        { "abc", { 1, 1, 1 } },
        { "", { 1, 1, 1 } },
        { "3", { 1, 1, 1 } },
        { "3.2.1.0", { 1, 1, 1 } },
        { " 3.2.1", { 1, 1, 1 } },
        { "3.-2.1", { 1, 1, 1 } },
    };
    for (const auto& c : cases) {
        const MusicalTime parsed = MusicalTime::fromString(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed, c.time) << c.text << " gave " << parsed.bar << "." << parsed.beat << "." << parsed.subdivision;
    }
}

// The bar is padded to four characters, its minus sign included. A bar that needs more is padded
// to six, and the subdivision is then left out: 10000.2.7 prints as 010000.02. Longer beats and
// subdivisions are not cut.
TEST(MusicalTime, PrintsToTheTimeCodeFieldsWidths)
{
    const struct
    {
        MusicalTime time;
        const char* text;
    } cases[] = {
        { MusicalTime(), "0001.01.01" },
        { { 12, 3, 4 }, "0012.03.04" },
        { { 0, 1, 1 }, "0000.01.01" },
        { { 9999, 4, 16 }, "9999.04.16" },
        { { 10000, 2, 7 }, "010000.02" },
        { { 12345, 2, 1 }, "012345.02" },
        { { -5, 1, 1 }, "-005.01.01" },
        { { -2, 1, 1 }, "-002.01.01" },
        { { -999, 3, 2 }, "-999.03.02" },
        { { -1000, 3, 2 }, "-01000.03" },
        { { 1, 123, 4567 }, "0001.123.4567" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.time.toString(), QString::fromLatin1(c.text));
}
