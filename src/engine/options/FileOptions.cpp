// Options of the next input or output as a whole: container format, times,
// program, muxing delays, metadata and creation time.

#include "engine/component/TCustomFFmpeg.h"
#include "media/FFLogger.h"

void TCustomFFmpeg::SetFormat(const QString& format)
{
    if (format.isEmpty())
        return;
    // The old name is logged, replaced by "image2" and marked by the PgmyuvCompatibility flag.
    if (format == QLatin1String("pgmyuv")) {
        DefaultLogger()->Log(this, llInfo, QStringLiteral("pgmyuv format is deprecated, use image2"));
        FOpts.PgmyuvCompatibility = true;
        FOpts.FormatName = QStringLiteral("image2");
        return;
    }
    FOpts.FormatName = format;
}

void TCustomFFmpeg::SetStartTime(qint64 microseconds)
{
    // NoTimestamp means "not given" and keeps the earlier start time, as it does for the recording
    // time below.
    if (microseconds != NoTimestamp)
        FOpts.StartTime = microseconds;
}

void TCustomFFmpeg::SetRecordingTime(qint64 microseconds)
{
    if (microseconds == NoTimestamp)
        return;
    FOpts.RecordingTime = microseconds;
    // The recording time also becomes TotalDuration.
    TotalDuration = microseconds;
}

void TCustomFFmpeg::SetProgramID(int programId)
{
    // Negative ids are ignored.
    if (programId >= 0)
        FOpts.ProgramId = programId;
}

void TCustomFFmpeg::SetMuxDelay(float seconds)
{
    // Zero or negative delays are ignored, here and in SetMuxPreload.
    if (seconds > 0)
        FOpts.MuxMaxDelay = seconds;
}

void TCustomFFmpeg::SetMuxPreload(float seconds)
{
    if (seconds > 0)
        FOpts.MuxPreload = seconds;
}

void TCustomFFmpeg::AddMetadata(const QString& key, const QString& value)
{
    // Entries are appended, so a repeated key is stored twice rather than replaced.
    FOpts.Metadata.emplace_back(key, value);
}

void TCustomFFmpeg::SetRecordTimestamp(qint64 secondsSince1970)
{
    FOpts.RecTimestamp = secondsSince1970;
}
