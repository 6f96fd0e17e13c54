/*
 * Checks the trim helpers against tables of cases. ChooseTrim turns the start and end marks set on
 * a file of known length into a stored length, start time and trim duration. TrimmedLengthText
 * turns a stored start and duration back into the whole seconds the row's column shows.
 * TrimMarksOfRecord recovers the marks from a stored record, and TrimMarkOnBar places a mark on a
 * bar of a given pixel width. All times are in microseconds, and the cases show that a stored trim
 * duration of 0 means from the start to the end of the file.
 */
#include "jobs/TrimChoice.h"

#include <gtest/gtest.h>

namespace {

// Times are in microseconds, so the 999 used below is just under 1 ms.
constexpr qint64 Second = 1000000;
constexpr qint64 Twenty = 20 * Second;

// The whole seconds the row's record was added with.
constexpr qint64 RecordSeconds = 20;

// One row holds the inputs (Start, End, FileDuration), the expected choice (Length, StartTime,
// TrimDuration) and the expected column text.
struct ChoiceCase
{
    const char* Name;
    qint64 Start, End, FileDuration;
    qint64 Length, StartTime, TrimDuration;
    const char* Column; // what the row shows of the record afterwards
};

} // namespace

TEST(TrimChoice, OkStoresTheMarksByTheWholeFileRulesAndTheColumnShowsTheRecord)
{
    // Column texts are whole seconds rounded down. A trim of 20 s minus 1000 µs shows "19", and
    // one of 5000 µs shows "0". A trim duration of 0 from 12 s in a 20 s file shows 20 - 12 = "8".
    const ChoiceCase cases[] = {
        {"marks in order", 10 * Second, 15 * Second, Twenty, 5 * Second, 10 * Second, 5 * Second, "5"},
        {"only an end: the length runs from 0", 0, 7'500'000, Twenty, 7'500'000, 0, 7'500'000, "7"},
        {"end before the start: from the start to the end of the file", 12 * Second, 4 * Second, Twenty,
         Twenty, 12 * Second, 0, "8"},
        {"end at the start: the same", 12 * Second, 12 * Second, Twenty, Twenty, 12 * Second, 0, "8"},
        {"end within 1 ms of the file's end: the whole file", 0, Twenty - 999, Twenty, Twenty - 999, 0, 0,
         "20"},
        {"end 1 ms before the file's end is a trim", 0, Twenty - 1000, Twenty, Twenty - 1000, 0,
         Twenty - 1000, "19"},
        {"start near the end keeps a short trim", Twenty - 5000, Twenty, Twenty, 5000, Twenty - 5000, 5000,
         "0"},
        {"length under 1 ms means from the start to the end", 3 * Second, 3 * Second + 999, Twenty, 999,
         3 * Second, 0, "17"},
        {"end beyond the file: from the start to the end", 2 * Second, Twenty + 1, Twenty, Twenty, 2 * Second,
         0, "18"},
        {"reset marks: the whole file", 0, Twenty, Twenty, Twenty, 0, 0, "20"},
        {"nothing opened: cleared, the whole file as added", 0, 0, 0, 0, 0, 0, "20"},
        {"marks of a file of unknown length: cleared, the whole file as added", 2 * Second, 5 * Second, -1,
         -1, 0, 0, "20"},
        {"a negative start is not stored", -5, 3 * Second, Twenty, Twenty, 0, 0, "20"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTrimChoice choice = ChooseTrim(c.Start, c.End, c.FileDuration);
        EXPECT_EQ(choice.Length, c.Length);
        EXPECT_EQ(choice.StartTime, c.StartTime);
        EXPECT_EQ(choice.TrimDuration, c.TrimDuration);
        // When the file length is unknown (0 or -1), the column falls back on RecordSeconds, so
        // every cleared choice shows "20".
        EXPECT_EQ(TrimmedLengthText(choice.StartTime, choice.TrimDuration, c.FileDuration, RecordSeconds)
                      .toStdString(),
                  c.Column);
    }
}

TEST(TrimChoice, TheColumnOfARecordNeverShowsMoreThanIsConverted)
{
    // Without the player's length the record's own seconds count; a start
    // beyond them leaves nothing, never a negative length.
    EXPECT_EQ(TrimmedLengthText(5 * Second, 0, -1, RecordSeconds).toStdString(), "15");
    // A start of 25 s against 20 record seconds would leave -5, which is held at "0".
    EXPECT_EQ(TrimmedLengthText(25 * Second, 0, -1, RecordSeconds).toStdString(), "0");
    EXPECT_EQ(TrimmedLengthText(0, 0, 0, 0).toStdString(), "0");
    // A stored length stands whatever the source's.
    EXPECT_EQ(TrimmedLengthText(5 * Second, 90 * Second, Twenty, RecordSeconds).toStdString(), "90");
}

TEST(TrimChoice, AShowingStartsFromTheRecordsMarks)
{
    struct
    {
        const char* Name;
        qint64 StartTime, TrimDuration, FileDuration;
        qint64 Start, End;
    } const cases[] = {
        {"stored trim", 10 * Second, 5 * Second, Twenty, 10 * Second, 15 * Second},
        {"start only: up to the end", 10 * Second, 0, Twenty, 10 * Second, Twenty},
        {"nothing stored: the whole file", 0, 0, Twenty, 0, Twenty},
        {"a negative length means to the end", 0, -3, Twenty, 0, Twenty},
        {"a negative start is not taken", -1, 0, Twenty, 0, Twenty},
    };
    // A duration of 0 or below gives an end at the file's length, and a negative start becomes 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTrimMarks marks = TrimMarksOfRecord(c.StartTime, c.TrimDuration, c.FileDuration);
        EXPECT_EQ(marks.Start, c.Start);
        EXPECT_EQ(marks.End, c.End);
    }
}

TEST(TrimChoice, MarksSitOnTheBarByTheirShareOfTheFile)
{
    // A mark's position is mark × width ÷ file length: 10 s of 20 s on 372 pixels gives 186, and
    // 15 s gives 279.
    EXPECT_EQ(TrimMarkOnBar(10 * Second, 372, Twenty), 186);
    EXPECT_EQ(TrimMarkOnBar(15 * Second, 372, Twenty), 279);
    EXPECT_EQ(TrimMarkOnBar(Twenty, 372, Twenty), 372);
    // Whole positions, rounded down; no overflow for hours of film.
    EXPECT_EQ(TrimMarkOnBar(1, 372, Twenty), 0);
    // Ten hours is 3.6e10 µs, and times 372 that is about 1.3e13, well inside qint64.
    EXPECT_EQ(TrimMarkOnBar(10LL * 3600 * Second, 372, 20LL * 3600 * Second), 186);
    // No place on the bar of a file without a known length (no division by 0).
    EXPECT_EQ(TrimMarkOnBar(5 * Second, 372, 0), 0);
    EXPECT_EQ(TrimMarkOnBar(5 * Second, 372, -1), 0);
}
