/*
 * Converts between the trim editor's marks and what a job record stores. TrimMarksOfRecord turns a
 * record into marks, and ChooseTrim turns marks back into a start time and a duration, where a
 * duration of 0 means "to the end". The other two functions only format a record's length for the
 * list or place a mark on a seek bar.
 */
#include "jobs/TrimChoice.h"

#include <algorithm>

namespace {

// Lengths this close to nothing or to the whole file mean "to the end".
constexpr qint64 WholeFileTolerance = 1000;
constexpr qint64 MicrosecondsPerSecond = 1000000;

} // namespace

TTrimMarks TrimMarksOfRecord(qint64 startTime, qint64 trimDuration, qint64 fileDuration)
{
    TTrimMarks marks;
    if (startTime >= 0)
        marks.Start = startTime;
    // When no length is stored, the end mark is the file's end.
    marks.End = trimDuration > 0 ? startTime + trimDuration : fileDuration;
    return marks;
}

TTrimChoice ChooseTrim(qint64 trimStart, qint64 trimEnd, qint64 fileDuration)
{
    TTrimChoice choice;
    // Example: for a 60,000,000 µs file, marks 10,000,000 and 30,000,000 give a length of
    // 20,000,000; a reversed pair falls back to the whole file.
    const bool marksInOrder = trimStart >= 0 && trimEnd > 0 && trimStart < trimEnd && trimEnd <= fileDuration;
    choice.Length = marksInOrder ? trimEnd - trimStart : fileDuration;
    // A file whose length is 0 or unknown returns with every field at 0.
    if (choice.Length <= 0)
        return choice;
    choice.StartTime = trimStart > 0 ? trimStart : 0;
    // Marks 0 and 59,999,500 on a 60,000,000 µs file differ from the whole file by 500, so
    // TrimDuration becomes 0.
    const bool wholeFile =
        choice.Length < WholeFileTolerance || fileDuration - choice.Length < WholeFileTolerance;
    choice.TrimDuration = wholeFile ? 0 : choice.Length;
    return choice;
}

QString TrimmedLengthText(qint64 startTime, qint64 trimDuration, qint64 fileDuration, qint64 recordSeconds)
{
    if (trimDuration > 0)
        return QString::number(trimDuration / MicrosecondsPerSecond);
    const qint64 source = fileDuration > 0 ? fileDuration : recordSeconds * MicrosecondsPerSecond;
    // A negative start counts as 0, and a start past the end gives "0".
    return QString::number(std::max<qint64>(0, source - std::max<qint64>(0, startTime)) /
                           MicrosecondsPerSecond);
}

int TrimMarkOnBar(qint64 mark, int maximum, qint64 fileDuration)
{
    if (fileDuration <= 0)
        return 0;
    // The product is taken in 64 bits: maximum 1000, mark 30,000,000 and duration 60,000,000 give
    // position 500.
    return static_cast<int>(qint64(maximum) * mark / fileDuration);
}
