/*
 * Builds test media with the ffmpeg program and caches it under the test-media folder, runs one
 * conversion and records what happened, and reads results back through ffprobe and ffmpeg.
 * TConversionRun drives a bare task: its constructor loads the libraries and opens inputs and
 * output, and Run converts and then closes everything. RunConversion does the same work through
 * the component, with one task started on the calling thread. While it runs, RunConversion
 * installs a handler on the shared DefaultLogger and removes it in its finish step. The probing
 * helpers only read finished files and throw when the ffmpeg program fails.
 */
#include "LoopTesting.h"

#include "engine/component/TCustomFFmpeg.h"
#include "engine/component/TFFmpegVCL.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "support/FfprobeFacts.h"
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <stdexcept>

namespace {

// Runs the ffmpeg program without its banner, with only errors on stderr and without reading
// stdin, and returns its stdout, so callers that name "-" as the output receive raw data.
QByteArray RunFfmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-hide_banner", "-loglevel", "error", "-nostdin"} + arguments);
    // Waits at most 120000 ms (two minutes). A timeout, a crash or a non-zero exit code all throw,
    // with ffmpeg's stderr in the message.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

} // namespace

QString GeneratedSource(const QString& fileName, const QStringList& ffmpegArguments)
{
    // Hashes the file name together with the newline-joined arguments and keeps the first 10 hex
    // digits of the SHA-1. The same name made with other arguments therefore lands in a different
    // "loop-<key>" folder instead of reusing a stale file.
    const QByteArray key =
        QCryptographicHash::hash((fileName + ffmpegArguments.join('\n')).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(10);
    const QString folder = TestMediaFolder() + "/loop-" + QString::fromLatin1(key);
    const QString path = folder + "/" + fileName;
    // A file already at the final path is taken as finished, because only a complete file is ever
    // renamed into place.
    if (QFile::exists(path))
        return path;
    QDir().mkpath(folder);
    // Made under a name of this process and renamed into place, so parallel test runs never see half a file.
    const QString partial =
        folder + QString("/partial-%1-").arg(QCoreApplication::applicationPid()) + fileName;
    QStringList arguments = ffmpegArguments;
    // "-y" lets ffmpeg overwrite a partial file left behind by an earlier run that had the same
    // process id. The output name goes last, where ffmpeg expects it.
    arguments.prepend("-y");
    arguments << partial;
    RunFfmpeg(arguments);
    // The rename fails when another process has already placed the file. That case is accepted,
    // since the folder key means the other file was made from the same name and arguments.
    if (!QFile::rename(partial, path) && !QFile::exists(path))
        throw std::runtime_error("cannot place " + path.toStdString());
    // After a failed rename this removes this process's partial copy; after a successful rename
    // there is nothing left to remove.
    QFile::remove(partial);
    return path;
}

// With "-g 250" at 25 fps, a key frame comes every 250 / 25 = 10 s, so the 20 s clip has two of
// them. "-map_metadata -1" keeps the tags of the lavfi inputs out of the file.
QString LongClip()
{
    return GeneratedSource("long.mp4", {"-f",
                                        "lavfi",
                                        "-i",
                                        "testsrc2=size=160x120:rate=25:duration=20",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "sine=frequency=500:sample_rate=44100:duration=20",
                                        "-c:v",
                                        "libx264",
                                        "-preset",
                                        "ultrafast",
                                        "-g",
                                        "250",
                                        "-c:a",
                                        "aac",
                                        "-ac",
                                        "1",
                                        "-map_metadata",
                                        "-1"});
}

QString LoudWav()
{
    return GeneratedSource("loud.wav", {"-f", "lavfi", "-i", "aevalsrc=0.75*sin(2*PI*440*t):s=44100:d=1",
                                        "-c:a", "pcm_s16le", "-ac", "1"});
}

// "-itsoffset 2" applies to the sine input that follows it, so its 2 s of audio cover 2–4 s of the
// 4 s video.
QString LateAudioClip()
{
    return GeneratedSource("late_audio.mp4",
                           {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4", "-itsoffset",
                            "2", "-f", "lavfi", "-i", "sine=frequency=500:sample_rate=44100:duration=2",
                            "-c:v", "mpeg4", "-c:a", "aac", "-ac", "1"});
}

// Each half is cached on its own, and the joined file's arguments contain both halves' paths,
// which become part of its folder key.
QString SizeChangeClip()
{
    const QString first =
        GeneratedSource("size_a.ts", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-c:v",
                                      "mpeg2video", "-q:v", "3"});
    const QString second =
        GeneratedSource("size_b.ts", {"-f", "lavfi", "-i", "testsrc2=size=176x144:rate=25:duration=2", "-c:v",
                                      "mpeg2video", "-q:v", "3", "-output_ts_offset", "2"});
    // "-c copy" joins the two halves without re-encoding, so the change of picture size stays in
    // the stream.
    return GeneratedSource("size_change.ts", {"-i", "concat:" + first + "|" + second, "-c", "copy"});
}

// Built like SizeChangeClip: two cached halves, the second shifted by 2 s, joined byte for byte
// with copied streams. Here the sample rate, the channel count and the bit rate change at 2 s.
QString AudioChangeClip()
{
    const QString first =
        GeneratedSource("audio_a.ts", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2",
                                       "-c:a", "mp2", "-ac", "1", "-b:a", "128k"});
    const QString second =
        GeneratedSource("audio_b.ts", {"-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=2",
                                       "-c:a", "mp2", "-ac", "2", "-b:a", "192k", "-output_ts_offset", "2"});
    return GeneratedSource("audio_change.ts", {"-i", "concat:" + first + "|" + second, "-c", "copy"});
}

// Cached by file name only, with no hash of the content: a later call with the same name and other
// content gets the file written first. The file sits directly in the test-media folder with a
// "loop-" prefix.
QString WrittenSource(const QString& fileName, const QByteArray& content)
{
    const QString path = TestMediaFolder() + "/loop-" + fileName;
    if (QFile::exists(path))
        return path;
    // Written under a name of this process and renamed into place, so that a
    // test in another process never reads it half written.
    const QString partial =
        TestMediaFolder() + QString("/partial-%1-").arg(QCoreApplication::applicationPid()) + fileName;
    QFile file(partial);
    // An open failure or a short write throws before anything is renamed into place.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + partial.toStdString());
    file.close();
    if (!QFile::rename(partial, path) && !QFile::exists(path))
        throw std::runtime_error("cannot place " + path.toStdString());
    QFile::remove(partial);
    return path;
}

// The SubRip text is written to a file first so that its path can be handed to ffmpeg as a second
// input.
QString SubtitledClip()
{
    const QString subtitles = WrittenSource(
        "subtitles.srt",
        "1\n00:00:00,500 --> 00:00:01,000\nFirst line\n\n2\n00:00:01,200 --> 00:00:01,800\nSecond line\n\n");
    return GeneratedSource("subtitled.mkv", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2",
                                             "-i", subtitles, "-c:v", "mpeg4", "-c:s", "srt"});
}

// Scans from the end and returns the last line that holds both "size=" and "bitrate="; returns an
// empty string when no line does.
QString TConversionResult::LastReportLine() const
{
    // The final report is the last report line; the summary ("video:...") follows it.
    for (auto it = LogLines.crbegin(); it != LogLines.crend(); ++it)
        if (it->contains("size=") && it->contains("bitrate="))
            return *it;
    return {};
}

// A library load failure throws. Open failures are only recorded through Fail and leave FPrepared
// false, so Run skips the conversion but still closes the task.
TConversionRun::TConversionRun(const TConversion& conversion) : FConversion(conversion), FTask(new TFFmpeg)
{
    if (!FFLoader().LoadSet(EngineLibraries))
        throw std::runtime_error(FFLoader().LastError().toStdString());
    TFFmpeg& task = *FTask;
    task.Reset();
    task.SetVerbose(conversion.Verbose);
    task.ProgressInterval = conversion.ProgressInterval;
    for (const TConversionInput& input : conversion.Inputs) {
        TInputOptions options = input.Options;
        task.ApplyInputOptions(options, input.FileName);
        if (!task.OpenInputFile(input.FileName)) {
            Fail(task.LastErrMsg());
            return;
        }
    }
    TOutputOptions output = conversion.Output;
    THookCallback hook;
    // The hook calls FConversion.Hook, the run's own copy of the handler, so the caller's
    // TConversion need not outlive this object.
    if (conversion.Hook) {
        output.CustomHook = true;
        hook = [this](TCustomFFmpeg*, QImage* bitmap, int frameNumber, qint64 pts, bool& update,
                      bool& stopHook) { FConversion.Hook(*bitmap, frameNumber, pts, update, stopHook); };
    }
    // ApplyOutputOptions reports whether the inputs are joined, and OpenOutputFile needs that
    // flag. A negative result from OpenOutputFile means failure.
    const bool join = task.ApplyOutputOptions(output, conversion.OutputFile, hook);
    if (task.OpenOutputFile(conversion.OutputFile, join) < 0) {
        Fail(task.LastErrMsg());
        return;
    }
    // Adds the recorded streams only after the output file has been opened.
    task.AddRecordStreams(output);
    // Without this callback the task writes its progress reports to the log instead, which is
    // where LastReportLine looks for them.
    if (conversion.WithProgress)
        task.ProgressCallback = [this](TCustomFFmpeg*, int fileIndex, qint64 total, qint64 current,
                                       qint64 size, float, float, int, int frameNumber) {
            FResult.Progress.push_back({fileIndex, total, current, size, frameNumber});
        };
    FPrepared = true;
}

TConversionRun::~TConversionRun() = default;

// Records the failure without throwing; a later failure overwrites the message.
void TConversionRun::Fail(const QString& message)
{
    FResult.Exception = true;
    FResult.ExceptionMsg = message;
}

// The logger's sender pointer is compared against this task pointer to pick out the task's own
// lines.
const void* TConversionRun::LogSender() const
{
    return FTask.get();
}

void TConversionRun::AddLogLine(const QString& line)
{
    FLogLines << line;
}

// Errors that Transcode throws end up in the result. The close steps run whether preparation
// failed, the conversion threw or it finished.
TConversionResult TConversionRun::Run()
{
    TFFmpeg& task = *FTask;
    if (FPrepared) {
        try {
            task.Transcode();
        } catch (const std::exception& error) {
            Fail(QString::fromUtf8(error.what()));
        }
    }
    // What the worker body does after the conversion.
    task.CloseOpenedEncoders();
    task.CloseOpenedDecoders();
    task.CloseFiles();
    // Finished and the counters are read from the task after closing, and FResult is returned by
    // value.
    FResult.Finished = task.Finished;
    FResult.DupCount = task.Counters.DupCount;
    FResult.DropCount = task.Counters.DropCount;
    return FResult;
}

TConversionResult RunConversion(const TConversion& conversion)
{
    TFFmpegVCL engine;
    // A load failure throws before any handler is installed on the logger.
    if (!engine.LoadLibraries(QString()))
        throw std::runtime_error(engine.LastErrMsg().toStdString());
    TConversionResult result;
    engine.SetTaskVerbose(conversion.Verbose);
    // Converts microseconds to the component's unit; the default 500000 becomes 500.
    engine.SetProgressInterval(int(conversion.ProgressInterval / 1000));
    if (conversion.WithProgress)
        engine.OnProgress = [&](QObject*, PProgressInfo info) {
            result.Progress.push_back({info->FileIndex, info->TotalDuration, info->CurrentDuration,
                                       info->CurrentSize, info->FrameNumber});
        };
    if (conversion.Hook)
        engine.OnCustomHook = [&](QObject*, PHookInfo info) {
            conversion.Hook(*info->Bitmap, info->FrameNumber, info->PTS, info->Update, info->StopHook);
        };
    bool terminated = false;
    engine.OnTerminate = [&](QObject*, const TTerminateInfo& info) {
        // Only task index 0 is recorded. The flag shows afterwards whether the event arrived
        // during StartTask.
        if (info.TaskIndex != 0)
            return;
        terminated = true;
        result.Finished = info.Finished;
        result.Exception = info.Exception;
        result.ExceptionMsg = info.ExceptionMsg;
    };

    // Stays null until AddTask succeeds, so lines logged before that, and lines from any other
    // sender, are not recorded.
    const void* task = nullptr;
    DefaultLogger()->SetOnLog([&](const void* sender, quint32, TLogLevel, const QString& line) {
        if (sender && sender == task)
            result.LogLines << line;
    });
    // Removes the logger handler, which refers to locals of this function. A non-empty failure
    // message overrides what OnTerminate recorded; an empty one keeps it.
    auto finish = [&](const QString& failure) {
        DefaultLogger()->SetOnLog({});
        if (!failure.isEmpty()) {
            result.Exception = true;
            result.ExceptionMsg = failure;
        }
        return result;
    };

    TInputOptions first = conversion.Inputs.at(0).Options;
    const int index = engine.AddTask(conversion.Inputs[0].FileName, &first);
    if (index < 0)
        return finish(engine.LastErrMsg());
    TCustomFFmpeg* converting = engine.Task(index);
    task = converting;
    // Further inputs (joining) are opened on the task: the component adds a task's first input only.
    for (size_t i = 1; i < conversion.Inputs.size(); ++i) {
        TInputOptions options = conversion.Inputs[i].Options;
        converting->ApplyInputOptions(options, conversion.Inputs[i].FileName);
        if (!converting->OpenInputFile(conversion.Inputs[i].FileName))
            return finish(converting->LastErrMsg());
    }
    TOutputOptions output = conversion.Output;
    // Tells the component to call OnCustomHook exactly when a handler was given.
    output.CustomHook = bool(conversion.Hook);
    if (!engine.SetOutputFile(index, conversion.OutputFile, &output))
        return finish(engine.LastErrMsg());

    engine.StartTask(0); // on this thread, returning when the run is over
    if (!terminated)
        return finish("no OnTerminate for the task");
    // The counters are read through the task pointer before ClearTasks; the pointer is not used
    // after that call.
    result.DupCount = converting->Counters.DupCount;
    result.DropCount = converting->Counters.DropCount;
    engine.ClearTasks();
    return finish(QString());
}

QJsonObject StreamFacts(const QString& path, const QString& type)
{
    // Returns the first stream whose codec_type matches, or an empty object when none does.
    for (const QJsonValue& stream : FfprobeFacts(path).value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    return {};
}

double DurationOf(const QJsonObject& stream)
{
    // ffprobe gives the duration as text. A missing value turns into an empty string and then into
    // 0.
    return stream.value("duration").toString().toDouble();
}

QByteArray FirstFrameGray(const QString& path, int width, int height, const QString& extraFilter)
{
    // An extra filter runs before the conversion to grey, for example "scale=80:60" gives
    // "scale=80:60,format=gray".
    const QString filter = (extraFilter.isEmpty() ? QString() : extraFilter + ",") + "format=gray";
    const QByteArray picture =
        RunFfmpeg({"-i", path, "-vf", filter, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    // One byte per pixel, so 160x120 must give exactly 19200 bytes; any other size throws.
    if (picture.size() != width * height)
        throw std::runtime_error("unexpected picture size from " + path.toStdString());
    return picture;
}

std::vector<int16_t> AudioSamplesS16(const QString& path)
{
    const QByteArray bytes = RunFfmpeg({"-i", path, "-f", "s16le", "-acodec", "pcm_s16le", "-"});
    // Two bytes per sample; a trailing odd byte is dropped by the integer division. The bytes are
    // copied as they are, so the samples are read in the host's byte order.
    std::vector<int16_t> samples(size_t(bytes.size()) / 2);
    memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

double MeanDifference(const QByteArray& a, const QByteArray& b)
{
    // Unequal sizes or empty pictures return 255, the largest possible 8-bit difference.
    if (a.size() != b.size() || a.isEmpty())
        return 255;
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    // For example, a picture of all 10 against one of all 13 gives 3.
    return sum / double(a.size());
}
