// The stream-mapping dump: what the log shows after the set-up, and before
// the message of a set-up failure, so that the failing stream can be found.

#include "engine/setup/TranscodeSetupSteps.h"

#include "media/FFLogger.h"
#include "media/FFmpegException.h"
#include "media/MediaHelpers.h"

void DumpStreamMapping(TCustomFFmpeg& task)
{
    const TFileTables& files = task.Files;
    // A joined task dumps its single output once, because every OutputFiles entry then refers to
    // it. The min keeps an empty table at zero.
    const int dumped = task.Joined ? std::min(1, files.OutputCount()) : files.OutputCount();
    for (int i = 0; i < dumped; ++i)
        av_dump_format(files.Output(i), i, files.Output(i)->url, 1);
    // A negative verbosity keeps the format dump but skips the mapping list.
    if (task.Opts().Verbose < 0)
        return;
    TFFLogger* logger = DefaultLogger();
    logger->Log(&task, llVerbose, QStringLiteral("Stream mapping:"));
    for (const auto& ost : files.OutputStreams) {
        const TInputStream& source = *files.InputStreams[ost->SourceIndex];
        const QByteArray type = OutputStreamTypeName(*ost).toUtf8();
        // For example, "Stream #0.1 -> #0.0 (...)". A joined task always prints output file 0.
        logger->LogFmt(&task, llVerbose, "  Stream #%d.%d -> #%d.%d (%s)", source.FileIndex, source.Index,
                       task.Joined ? 0 : ost->FileIndex, ost->Index, type.constData());
        // The sync source is shown only when it is a different input stream from the source.
        if (ost->SyncIst && ost->SyncIst != &source)
            logger->LogFmt(&task, llVerbose, " [sync #%d.%d (%s)]", ost->SyncIst->FileIndex, ost->SyncIst->Index,
                           StreamTypeName(ost->SyncIst->Stream->codecpar->codec_type).toUtf8().constData());
    }
}

// This never returns normally: it dumps the mapping, logs the message as an error, then throws the
// same message.
void FailWithStreamMapping(TCustomFFmpeg& task, const QString& message)
{
    DumpStreamMapping(task);
    DefaultLogger()->Log(&task, llError, message);
    throw FFmpegException(message);
}
