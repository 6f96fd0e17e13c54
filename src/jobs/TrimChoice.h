#pragma once

#include <QString>
#include <QtGlobal>

// The trim editor's rules that need no window: what its marks mean for the
// job record and for the list's "Trimmed Length" column. Times are
// microseconds.

// The marks a showing of the trim editor starts from: the record's start
// (when not negative, else 0) and its end (start + length when a length is
// stored, else the whole file).
struct TTrimMarks
{
    qint64 Start = 0;
    qint64 End = 0;
};
TTrimMarks TrimMarksOfRecord(qint64 startTime, qint64 trimDuration, qint64 fileDuration);

// What Ok stores for the chosen marks.
struct TTrimChoice
{
    // The chosen length: end - start for marks that lie in order within the
    // file, else the whole file.
    qint64 Length = 0;
    qint64 StartTime = 0;
    // 0 (up to the end) when the length is under 1000 µs or within 1000 µs
    // of the whole file.
    qint64 TrimDuration = 0;
};
TTrimChoice ChooseTrim(qint64 trimStart, qint64 trimEnd, qint64 fileDuration);

// The "Trimmed Length" column of a row, from what its record holds: the
// stored length, else the source from the stored start to its end, in whole
// seconds. The source's length is `fileDuration` when known (above 0), else
// the record's whole-second `recordSeconds`.
QString TrimmedLengthText(qint64 startTime, qint64 trimDuration, qint64 fileDuration, qint64 recordSeconds);

// Where a mark sits on a seek bar of `maximum` positions: maximum × mark div
// duration. A file of unknown or zero length (an image sequence) has no
// place on the bar: 0.
int TrimMarkOnBar(qint64 mark, int maximum, qint64 fileDuration);
