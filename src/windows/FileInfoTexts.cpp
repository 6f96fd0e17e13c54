/*
 * Turns probe results into the plain texts of the file information window: a shortened file name,
 * a duration in seconds, the audio codec cut out of the probe's information text, a frame rate and
 * a frame count. None of the functions keeps state. UseAverageFrameRate changes its argument, so a
 * caller that wants the average rate in FrameRateText and TotalFrameCount calls it first.
 */
#include "windows/FileInfoTexts.h"

#include "jobs/ShortFileName.h"

#include <QRegularExpression>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr int LongestWholeName = 45;
constexpr int ShortenedNameHead = 40;

bool HasFrameRate(const TVideoStreamInfo& video)
{
    return video.FrameRateNum > 0 && video.FrameRateDen > 0;
}

} // namespace

bool IsSourceNameShortened(const QString& fileName)
{
    return fileName.size() > LongestWholeName;
}

QString ShortSourceName(const QString& fileName)
{
    return ShortenedFileName(fileName, LongestWholeName, ShortenedNameHead, QStringLiteral("  "));
}

QString DurationSecondsText(qint64 durationUS)
{
    if (durationUS < 0)
        return {};
    // Truncates rather than rounds: 125400000 gives "125.400 Second", 1999999 gives "1.999
    // Second".
    return QString::asprintf("%lld.%.3lld Second", durationUS / 1000000, durationUS / 1000 % 1000);
}

QString AudioFormatFromInfoText(const QString& infoText)
{
    static const QString Marker = QStringLiteral("Audio:");
    const qsizetype at = infoText.indexOf(Marker);
    if (at < 0)
        return {};
    const qsizetype start = at + Marker.size() + 1; // after "Audio: "
    qsizetype end = infoText.indexOf(QLatin1Char(','), at);
    const qsizetype lineEnd = infoText.indexOf(QRegularExpression(QStringLiteral("[\r\n]")), at);
    // A comma counts only when it comes before the end of the line: "Audio: aac (LC), 44100 Hz"
    // gives "aac (LC)".
    if (end < 0 || (lineEnd >= 0 && lineEnd < end))
        end = lineEnd < 0 ? infoText.size() : lineEnd;
    return start < end ? infoText.mid(start, end - start) : QString();
}

void UseAverageFrameRate(const AVStream* stream, TVideoStreamInfo& video)
{
    if (stream == nullptr || stream->avg_frame_rate.num <= 0 || stream->avg_frame_rate.den <= 0)
        return;
    video.FrameRateNum = stream->avg_frame_rate.num;
    video.FrameRateDen = stream->avg_frame_rate.den;
}

QString FrameRateText(const TVideoStreamInfo& video)
{
    if (!HasFrameRate(video))
        return {};
    QString text = QString::number(double(video.FrameRateNum) / video.FrameRateDen, 'f', 3);
    // 30000/1001 prints "29.970" and becomes "29.97"; 25/1 prints "25.000", loses its zeros and
    // then its dot.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

qint64 TotalFrameCount(const TVideoStreamInfo& video, qint64 fileDurationUS)
{
    if (video.FrameCount > 0)
        return video.FrameCount;
    const qint64 durationUS = video.DurationUS >= 0 ? video.DurationUS : fileDurationUS;
    if (durationUS < 0 || !HasFrameRate(video))
        return -1;
    // Example: 10 s at 30000/1001 is 299.7 frames, rounded to 300.
    return std::llround(double(durationUS) / 1e6 * video.FrameRateNum / video.FrameRateDen);
}
