// The time display text and its parsing back into seconds.
#include "TimeDisplay.h"

#include <QString>

#include <gtest/gtest.h>

// Checks both directions of the time text, seconds to text and text to seconds, and then one after
// the other.
TEST(TimeDisplayTest, TextRoundsToTheMillisecondAndDropsMillisecondsFromOneHourOn)
{
    const struct
    {
        double seconds;
        // Rounding comes before the choice of form: 3599.9996 rounds up to a full hour and is
        // written 01:00:00, without milliseconds.
        const char* text;
    } cases[] = {
        { 0.0, "00:00.000" },
        { 61.25, "01:01.250" },
        { 59.9996, "01:00.000" },
        { 0.0004, "00:00.000" },
        { 0.0005, "00:00.001" },
        { 599.5, "09:59.500" },
        { 3599.9996, "01:00:00" },
        { 3725.5, "01:02:05" },
        // Widths pad and never cut.
        { 360000.0, "100:00:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(timeDisplayText(c.seconds).toStdString(), c.text);
    }
}

TEST(TimeDisplayTest, ParsingReadsMinutesWithMillisecondsOrHoursAndKeepsTheValueOtherwise)
{
    const struct
    {
        const char* text;
        // 7.5 is the fallback handed to the parser, so the rows expecting it hold rejected texts.
        // Empty number parts read as 0, which is why ":." is accepted.
        double seconds;
    } cases[] = {
        { "1:02.250", 62.25 },
        // The digits after the point count milliseconds.
        { "1:02.5", 62.005 },
        { "1:02:03", 3723.0 },
        { ":.", 0.0 },
        { "::", 0.0 },
        { "00:00.000", 0.0 },
        { "01:02:05", 3725.0 },
        { "1:2:3:4", 7.5 },
        { "a:b.c", 7.5 },
        { "1:02", 7.5 },
        { " 1:02.250", 7.5 },
        { "", 7.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(parseTimeDisplayText(QString::fromLatin1(c.text), 7.5), c.seconds);
    }
}

TEST(TimeDisplayTest, ATextBelowAnHourReadsBackAsTheRoundedTime)
{
    // Rounding to a millisecond moves a time by half of one at most, hence the tolerance. A
    // rejected text would give -1 and fail.
    for (const double seconds : { 0.0, 1.5, 61.25, 754.321, 3599.5 })
        EXPECT_NEAR(parseTimeDisplayText(timeDisplayText(seconds), -1.0), seconds, 0.0005) << seconds;
}
