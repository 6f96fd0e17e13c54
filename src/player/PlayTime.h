#pragma once

#include <QString>
#include <QtGlobal>

// Texts of the time labels of the preview panel and the editors.

// A position in microseconds as "HH:MM:SS.mmm" (hours may take more digits).
QString FormatPlayTime(qint64 microseconds);

// A length in microseconds as "H:MM:SS", rounded to whole seconds; an unknown
// (negative) length shows as 0:00:00.
QString FormatPlayLength(qint64 microseconds);

// The time a seek bar stands for: trunc(position / maximum × duration)
// microseconds, computed in floating point; 0 for a bar without range.
qint64 SeekBarTime(int position, int maximum, qint64 duration);
