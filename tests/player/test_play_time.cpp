/*
 * Checks the three time conversions used for display and seeking. FormatPlayTime shows
 * microseconds as at least two-digit hours, minutes, seconds and truncated milliseconds.
 * FormatPlayLength rounds to whole seconds with at least one hour digit and shows a negative
 * length as zero. SeekBarTime turns a bar position into the same share of the duration.
 */
#include "player/PlayTime.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(PlayTime, PositionsShowHoursMinutesSecondsAndMilliseconds)
{
    // Worked value: 3723004000 µs is 3723.004 s, which is 1 h 2 min 3 s and 4 ms.
    const std::vector<std::pair<qint64, const char*>> cases = {
        {0, "00:00:00.000"},
        {1234567, "00:00:01.234"}, // milliseconds are cut, not rounded
        {59999999, "00:00:59.999"},
        {3723004000, "01:02:03.004"},
        {360000000000, "100:00:00.000"},               // hours take more digits
        {9000000000000000000, "2500000000:00:00.000"}, // 64-bit all the way
    };
    for (const auto& [microseconds, text] : cases)
        EXPECT_EQ(FormatPlayTime(microseconds), QString::fromLatin1(text)) << microseconds;
}

TEST(PlayTime, LengthsAreRoundedToWholeSecondsAndUnknownShowsZero)
{
    // Half a second rounds up: 1500000 gives 2 s, and 3599.6 s rounds to 3600 s, which shows as
    // 1:00:00.
    const std::vector<std::pair<qint64, const char*>> cases = {
        {-1, "0:00:00"}, // unknown
        {0, "0:00:00"},
        {1499999, "0:00:01"},
        {1500000, "0:00:02"},
        {2000000, "0:00:02"},
        {3599600000, "1:00:00"}, // rounding carries into the hours
        {36000000000, "10:00:00"},
    };
    for (const auto& [microseconds, text] : cases)
        EXPECT_EQ(FormatPlayLength(microseconds), QString::fromLatin1(text)) << microseconds;
}

TEST(PlayTime, SeekBarPositionsStandForTheirShareOfTheDuration)
{
    struct Case
    {
        int Position;
        int Maximum;
        qint64 Duration;
        qint64 Time;
    };
    // Time is duration × position / maximum, truncated: 1/3 of 1000000 is 333333, and 186/372 of
    // 10 s is 5 s.
    const std::vector<Case> cases = {
        {186, 372, 10000000, 5000000}, // the middle
        {1, 3, 1000000, 333333},       // truncated
        {372, 372, 7000001, 7000001},
        {5, 0, 10000000, 0}, // a bar without range
        {10, 100, -1, 0},    // unknown duration: nothing before the start
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeekBarTime(c.Position, c.Maximum, c.Duration), c.Time) << c.Position << "/" << c.Maximum;
}
