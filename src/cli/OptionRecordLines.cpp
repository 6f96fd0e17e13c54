/*
 * Turns the two engine option records into "Name=value" text lines, one line per field, in a fixed
 * order. Each field picks the ValueText overload that matches its type, and CLI_FIELD writes the
 * name exactly as the field is spelled, so a nested member comes out as "Info.Title=...". Strings
 * have their line breaks replaced by a marker, so every field stays on one line of output.
 */
#include "cli/OptionRecordLines.h"

#include "engine/options/OptionRecords.h"

#include <QRegularExpression>

namespace {

QString ValueText(const QString& v)
{
    // CR LF is tried first, so a CR LF pair becomes one marker, not two. For example, "a\r\nb\nc"
    // gives "a<CRLF>b<CRLF>c". The replacement works on a copy, so the caller's string is left
    // unchanged.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return QString(v).replace(lineBreak, QStringLiteral("<CRLF>"));
}
QString ValueText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString ValueText(int v)
{
    return QString::number(v);
}
QString ValueText(qint64 v)
{
    return QString::number(v);
}
QString ValueText(double v)
{
    // With 17 significant digits, a double reads back to the same value. The 'g' format drops
    // trailing zeros, so 0.5 prints as "0.5", not "0.50000000000000000".
    return QString::number(v, 'g', 17);
}
QString ValueText(float v)
{
    // Nine significant digits are enough for a float to read back unchanged. Widening it to double
    // first loses nothing.
    return QString::number(double(v), 'g', 9);
}

} // namespace

// #name turns the field expression into text, so CLI_FIELD(r, Info.Year) writes "Info.Year="
// followed by the value. The macro appends to a local called lines, which each function below must
// declare first. Each field's type has to match, or convert to, one of the ValueText overloads
// above.
#define CLI_FIELD(record, name) lines << QStringLiteral(#name "=") + ValueText(record.name)

QStringList OptionRecordLines(const TInputOptions& r)
{
    QStringList lines;
    CLI_FIELD(r, FileName);
    CLI_FIELD(r, FileFormat);
    CLI_FIELD(r, StartTime);
    CLI_FIELD(r, ProgramID);
    CLI_FIELD(r, ExtOptions);
    return lines;
}

QStringList OptionRecordLines(const TOutputOptions& r)
{
    QStringList lines;
    CLI_FIELD(r, FileName);
    CLI_FIELD(r, FileFormat);
    CLI_FIELD(r, PacketSize);
    CLI_FIELD(r, MuxRate);
    CLI_FIELD(r, MuxDelay);
    CLI_FIELD(r, MuxPreload);
    CLI_FIELD(r, AudioCodec);
    CLI_FIELD(r, AudioPreset);
    CLI_FIELD(r, DisableAudio);
    CLI_FIELD(r, AudioVolume);
    CLI_FIELD(r, AudioChannels);
    CLI_FIELD(r, AudioSampleRate);
    CLI_FIELD(r, AudioBitrate);
    CLI_FIELD(r, AudioBitrateTolerance);
    CLI_FIELD(r, AudioLanguage);
    CLI_FIELD(r, AudioSync);
    CLI_FIELD(r, AudioTag);
    CLI_FIELD(r, VideoCodec);
    CLI_FIELD(r, VideoPreset);
    CLI_FIELD(r, DisableVideo);
    CLI_FIELD(r, FrameRate);
    CLI_FIELD(r, FrameSize);
    CLI_FIELD(r, AspectRatio);
    CLI_FIELD(r, CropTop);
    CLI_FIELD(r, CropBottom);
    CLI_FIELD(r, CropLeft);
    CLI_FIELD(r, CropRight);
    CLI_FIELD(r, GopSize);
    CLI_FIELD(r, VideoBitrate);
    CLI_FIELD(r, VideoMaxRate);
    CLI_FIELD(r, VideoMinRate);
    CLI_FIELD(r, VideoBitrateTolerance);
    CLI_FIELD(r, VideoBufSize);
    CLI_FIELD(r, VideoSync);
    CLI_FIELD(r, VideoTag);
    CLI_FIELD(r, VideoFilters);
    CLI_FIELD(r, VideoLanguage);
    CLI_FIELD(r, SubtitleCodec);
    CLI_FIELD(r, SubtitlePreset);
    CLI_FIELD(r, DisableSubtitle);
    CLI_FIELD(r, SubtitleLanguage);
    CLI_FIELD(r, InputSync);
    CLI_FIELD(r, CopyTimestamps);
    CLI_FIELD(r, StartTime);
    CLI_FIELD(r, RecordingTime);
    // The Info.* members are reached through the same macro, because #name keeps the dot in the
    // line's name.
    CLI_FIELD(r, Info.Timestamp);
    CLI_FIELD(r, Info.Year);
    CLI_FIELD(r, Info.Track);
    CLI_FIELD(r, Info.Title);
    CLI_FIELD(r, Info.Author);
    CLI_FIELD(r, Info.Copyright);
    CLI_FIELD(r, Info.Comment);
    CLI_FIELD(r, Info.Album);
    CLI_FIELD(r, Info.Genre);
    CLI_FIELD(r, TargetType);
    CLI_FIELD(r, TargetNorm);
    CLI_FIELD(r, TargetDefaultNorm);
    CLI_FIELD(r, CustomHook);
    CLI_FIELD(r, JoinInputs);
    CLI_FIELD(r, ExtOptions);
    return lines;
}

#undef CLI_FIELD
