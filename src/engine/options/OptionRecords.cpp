// Reading the option records' texts, the defaults list of an output and the
// creation-time arithmetic.

#include "engine/options/OptionRecords.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace {

// Days from 1899-12-30 (the date-time origin of the records) to 1970-01-01.
constexpr double UnixEpochDays = 25569.0;
constexpr double SecondsPerDay = 86400.0;

// Name of the def_ entry that backs a key, e.g. "vcodec" gives "def_vcodec"; Take falls back to
// it.
QString DefaultName(const QString& key)
{
    return QStringLiteral("def_") + key;
}

} // namespace

std::vector<TOptionLine> ReadOptionLines(const QString& text)
{
    QString normalised = text.trimmed();
    // CR LF is replaced before lone CR so that each CR LF becomes a single break.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.replace(QLatin1String("<CRLF>"), QLatin1String("\n"));

    std::vector<TOptionLine> lines;
    // SkipEmptyParts drops blank lines. Lines are not trimmed, so " vcodec=x" keeps the leading
    // space in its key.
    for (const QString& line : normalised.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Only the first '=' splits the line: "vf=scale=320:240" gives key "vf" and value
        // "scale=320:240".
        if (equals < 0)
            lines.emplace_back(line.toLower(), QString());
        else
            lines.emplace_back(line.left(equals).toLower(), line.mid(equals + 1));
    }
    return lines;
}

TOutputDefaults::TOutputDefaults(const TOutputOptions& options)
{
    // The record's fields come first, in this fixed order and only when non-empty, so their def_
    // entries are already set when ExtOptions is read.
    const std::pair<const char*, const QString*> fields[] = {
        {"def_acodec", &options.AudioCodec},    {"def_vcodec", &options.VideoCodec},
        {"def_scodec", &options.SubtitleCodec}, {"def_apre", &options.AudioPreset},
        {"def_vpre", &options.VideoPreset},     {"def_spre", &options.SubtitlePreset},
        {"def_s", &options.FrameSize},          {"def_vf", &options.VideoFilters},
    };
    for (const auto& [name, value] : fields)
        if (!value->isEmpty())
            FLines.emplace_back(QLatin1String(name), *value);

    static const QStringList streamKeys = {"acodec", "vcodec", "scodec",   "apre", "vpre",
                                           "spre",   "s",      "vfilters", "vf"};
    for (const auto& [lineKey, value] : ReadOptionLines(options.ExtOptions)) {
        if (!streamKeys.contains(lineKey) || value.isEmpty())
            continue;
        // "vfilters" and "vf" are stored under "vf", so either one can fill def_vf.
        const QString key = lineKey == QLatin1String("vfilters") ? QStringLiteral("vf") : lineKey;
        // Only the first source fills a def_ entry. With VideoCodec empty and ExtOptions
        // "vcodec=a\nvcodec=b", def_vcodec becomes "a", and both lines are still appended under
        // "vcodec".
        if (Value(DefaultName(key)).isEmpty())
            SetValue(DefaultName(key), value);
        FLines.emplace_back(key, value);
    }
}

QString TOutputDefaults::Value(const QString& name) const
{
    // Linear search; the first line with the name wins.
    for (const auto& [lineName, value] : FLines)
        if (lineName == name)
            return value;
    return QString();
}

void TOutputDefaults::SetValue(const QString& name, const QString& value)
{
    for (auto& [lineName, lineValue] : FLines) {
        if (lineName == name) {
            lineValue = value;
            return;
        }
    }
    FLines.emplace_back(name, value);
}

// Only the first matching line is removed, so repeated calls return duplicates in their list
// order. The def_ entry is never removed by a plain key, so once those lines are used up each call
// returns it.
QString TOutputDefaults::Take(const QString& key)
{
    for (auto line = FLines.begin(); line != FLines.end(); ++line) {
        if (line->first == key) {
            const QString value = line->second;
            FLines.erase(line);
            return value;
        }
    }
    return Value(DefaultName(key));
}

qint64 CreationTimeFromDateTime(double dateTime, double utcOffsetDays)
{
    // Example: dateTime 25569.5 with offset 0 is half a day after 1970-01-01, giving 43200. An
    // offset of 1/24 (one hour east) gives 39600, i.e. local noon is 11:00 UTC.
    return std::llround((dateTime - UnixEpochDays - utcOffsetDays) * SecondsPerDay);
}

qint64 CreationTimeFromTimestamp(double timestamp)
{
    // Only exactly 0 means now; this function does not treat negative values as a special case.
    if (timestamp == 0)
        return QDateTime::currentSecsSinceEpoch();
    // The wall-clock time the date-time stands for, and the local offset
    // from UTC in force at that time (daylight saving included).
    const double days = std::floor(timestamp);
    // The fraction of the day in milliseconds, e.g. 0.5 gives 43200000.
    const qint64 msecsOfDay = std::llround((timestamp - days) * SecondsPerDay * 1000.0);
    const QDateTime local(
        QDate(1899, 12, 30).addDays(static_cast<qint64>(days)),
        QTime::fromMSecsSinceStartOfDay(static_cast<int>(qMin<qint64>(msecsOfDay, 86399999))), Qt::LocalTime);
    // offsetFromUtc is in seconds and is converted to days for CreationTimeFromDateTime.
    return CreationTimeFromDateTime(timestamp, local.offsetFromUtc() / SecondsPerDay);
}
