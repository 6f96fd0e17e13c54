/*
 * Turns one progress report into the texts and bar position shown for a conversion task.
 * ProgressPercent decides whether a percentage exists. MakeRunProgressTexts then fills each field
 * from that percentage or from the elapsed time, and uses the formatting helpers for seconds,
 * kilobytes, the task number and the shortened source name.
 */
#include "jobs/RunProgressTexts.h"

#include "jobs/ShortFileName.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int LongestWholeSource = 50; // captions up to this length are shown whole
constexpr int ShortSourceHead = 44;    // characters kept of a longer one

} // namespace

std::optional<int> ProgressPercent(qint64 currentDuration, qint64 totalDuration)
{
    if (totalDuration <= 0)
        return std::nullopt;
    // A duration this large would overflow the product; it is past any total anyway.
    constexpr qint64 ProductLimit = std::numeric_limits<qint64>::max() / 100;
    if (currentDuration > ProductLimit)
        return 100;
    // With a current time of 12,000,000 and a total of 60,000,000, the result is 1,200,000,000 /
    // 60,000,000 = 20.
    const qint64 percent = currentDuration * 100 / totalDuration;
    // A negative current time gives 0, and a time past the total gives 100.
    return int(std::clamp<qint64>(percent, 0, 100));
}

QString PercentText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

QString SecondsText(qint64 microseconds)
{
    // Division truncates toward zero, so 999,999 µs gives "0 Second".
    return QString::number(microseconds / 1000000) + QStringLiteral(" Second");
}

QString KilobytesText(qint64 bytes)
{
    return QString::number(bytes / 1000) + QStringLiteral(" kb");
}

QString TaskNumberText(int taskIndex, int taskCount)
{
    return QLatin1Char('[') + QString::number(taskIndex + 1) + QLatin1Char('/') + QString::number(taskCount) +
           QLatin1Char(']');
}

QString ShortSourceText(const QString& sourcePath)
{
    // Captions of up to 50 characters stay whole; longer ones keep 44 characters, "..", and the
    // extension.
    return ShortenedFileName(sourcePath, LongestWholeSource, ShortSourceHead);
}

TRunProgressTexts MakeRunProgressTexts(const TProgressValues& values, const QString& sourcePath)
{
    TRunProgressTexts texts;
    texts.TaskIndex = values.TaskIndex;
    texts.Percent = ProgressPercent(values.CurrentDuration, values.TotalDuration);
    texts.Time = SecondsText(values.CurrentDuration);
    // With no percentage, Length keeps its empty default.
    if (texts.Percent) {
        texts.BarPosition = *texts.Percent;
        texts.BarText = PercentText(*texts.Percent);
        texts.RowText = texts.BarText;
        texts.Length = SecondsText(values.TotalDuration);
    } else {
        texts.BarPosition = 0;
        texts.BarText = texts.Time;
        texts.RowText = texts.Time;
    }
    // Sizes use 1000 bytes per kilobyte and are truncated.
    texts.Size = KilobytesText(values.CurrentSize);
    texts.TaskNumber = TaskNumberText(values.TaskIndex, values.TaskCount);
    texts.File = ShortSourceText(sourcePath);
    return texts;
}

QString FinishedRowText()
{
    return PercentText(100);
}
