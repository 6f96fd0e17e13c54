#pragma once

#include "probe/StreamInfo.h"

struct AVStream;

#include <QString>
#include <QtGlobal>

// What the file information window shows for a file, as plain texts.

// The source name as the window shows it: whole when shorter than 46
// characters, otherwise its first 40 characters, "..", its extension (with
// its dot) and two blanks.
QString ShortSourceName(const QString& fileName);
// Whether ShortSourceName shortens the name (the label is then 270 pixels wide).
bool IsSourceNameShortened(const QString& fileName);

// A duration in microseconds as whole seconds and thousandths followed by
// " Second" ("125.400 Second"); empty when the duration is unknown (negative).
QString DurationSecondsText(qint64 durationUS);

// The audio codec as the probe's information text names it: after the first
// "Audio: ", up to the next "," of that line (the rest of the line when it
// has none); empty when the text has no "Audio:".
QString AudioFormatFromInfoText(const QString& infoText);

// The stream's average frame rate in `video` (FrameRateNum, FrameRateDen),
// replacing the base rate the probe reports: a file of varying rate plays
// its frames at the average, which alone counts them. The base rate stays
// when the container gives no average.
void UseAverageFrameRate(const AVStream* stream, TVideoStreamInfo& video);

// The video stream's frame rate in frames per second, with at most three
// decimals and no trailing zeros ("25", "29.97"); empty when the stream has
// no usable rate.
QString FrameRateText(const TVideoStreamInfo& video);

// The number of frames of the video stream: as the container declares it,
// else its duration (the stream's own, or `fileDurationUS`) times its frame
// rate, rounded; -1 when neither is known.
qint64 TotalFrameCount(const TVideoStreamInfo& video, qint64 fileDurationUS);
