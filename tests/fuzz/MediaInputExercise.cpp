/*
 * Runs one fuzz input through the probe and then through the conversion engine. The probe loads
 * its libraries, opens the file and, if that works, is asked for every stream's facts and its
 * texts, or else its error is kept. The input is converted whatever the probe said: a TFFmpegVCL
 * task writes a short, small MPEG-4 file in MP4, and its custom hook runs the frame effects on
 * each picture. The output file is then removed and pending events are processed, so that the next
 * input starts with nothing left over.
 */
#include "MediaInputExercise.h"

#include "effects/ApplyFrameEffects.h"
#include "engine/component/TFFmpegVCL.h"
#include "probe/AVProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <stdexcept>

namespace {

// 2,000,000 µs, the two seconds set as the output's recording time.
constexpr qint64 ConvertedMicroseconds = 2000000;

void AskProbe(TAVProbe& probe)
{
    TFileStreamInfo file;
    probe.GetFileStreamInfo(file);
    // The loop starts at -1, which asks for video and audio facts with index -1 before it asks
    // each stream for the facts of its own type.
    for (int index = -1; index < probe.StreamCount(); ++index) {
        if (index < 0 || probe.IsVideoStream(index)) {
            TVideoStreamInfo video;
            probe.GetVideoStreamInfo(index, video);
        }
        if (index < 0 || probe.IsAudioStream(index)) {
            TAudioStreamInfo audio;
            probe.GetAudioStreamInfo(index, audio);
        }
    }
    (void)probe.InfoText();
    (void)probe.FormatName();
}

TOutputOptions SmallMpeg4Output()
{
    TOutputOptions output;
    output.FileFormat = QStringLiteral("mp4");
    output.VideoCodec = QStringLiteral("mpeg4");
    output.FrameSize = QStringLiteral("160x120");
    output.VideoBitrate = 200000;
    output.AudioCodec = QStringLiteral("aac");
    output.AudioBitrate = 64000;
    output.RecordingTime = ConvertedMicroseconds;
    // Turns on the custom hook, so that OnCustomHook receives each picture.
    output.CustomHook = true;
    return output;
}

bool Convert(const QString& inputFile, const QString& outputFile, const TFrameEffectParams& effects,
             QString& error)
{
    TFFmpegVCL engine;
    if (!engine.LoadLibraries(QString()))
        throw std::runtime_error(engine.LastErrMsg().toStdString());
    // The effects are drawn into the hook's bitmap in place.
    engine.OnCustomHook = [&](QObject*, PHookInfo info) { ApplyFrameEffects(*info->Bitmap, effects); };
    bool finished = false;
    engine.OnTerminate = [&](QObject*, const TTerminateInfo& info) {
        // Only the end of task 0 is recorded. finished needs Finished with no exception, and error
        // takes ExceptionMsg as it is, even when that is empty.
        if (info.TaskIndex != 0)
            return;
        finished = info.Finished && !info.Exception;
        error = info.ExceptionMsg;
    };

    TInputOptions input;
    TOutputOptions output = SmallMpeg4Output();
    const int index = engine.AddTask(inputFile, &input);
    // If the task cannot be added (negative index) or its output cannot be set, the engine's
    // LastErrMsg becomes the error and nothing is started.
    if (index < 0 || !engine.SetOutputFile(index, outputFile, &output)) {
        error = engine.LastErrMsg();
        return false;
    }
    engine.StartTask(0); // on this thread, to its end
    engine.ClearTasks();
    // Stays false when no end was reported for task 0.
    return finished;
}

} // namespace

TFrameEffectParams ExerciseEffects(const QString& pictureFile)
{
    // The picture is written only when it is missing, so later calls reuse the same file.
    if (!QFile::exists(pictureFile)) {
        QImage picture(24, 16, QImage::Format_BGR888);
        picture.fill(QColor(200, 40, 90));
        QPainter(&picture).fillRect(4, 4, 16, 8, Qt::white);
        if (!picture.save(pictureFile, "BMP"))
            throw std::runtime_error("cannot write " + pictureFile.toStdString());
    }
    TFrameEffectParams effects;
    effects.WaterMarkText = QStringLiteral("Clarvix");
    effects.TextFont.Name = QStringLiteral("DejaVu Sans");
    effects.TextFont.Size = 10;
    effects.TextFont.Color = Qt::yellow;
    effects.TextX = 4;
    effects.TextY = 4;
    effects.WaterMarkImage = pictureFile;
    effects.ImageX = 100;
    effects.ImageY = 80;
    effects.Brightness = 300;
    return effects;
}

TMediaInputOutcome ExerciseMediaInput(const QString& inputFile, const QString& outputFile,
                                      const TFrameEffectParams& effects)
{
    TMediaInputOutcome outcome;
    {
        TAVProbe probe;
        if (!probe.LoadLibraries(QString()))
            throw std::runtime_error(probe.LastErrMsg().toStdString());
        outcome.ProbeOpened = probe.Open(inputFile);
        if (outcome.ProbeOpened)
            AskProbe(probe);
        else
            outcome.ProbeError = probe.LastErrMsg();
    }
    // Converted even when the probe refused it: the task's own open must fail cleanly too.
    outcome.Converted = Convert(inputFile, outputFile, effects, outcome.ConvertError);
    // Removed whether or not the conversion worked.
    QFile::remove(outputFile);
    // Whatever the run posted to the main thread is handled before the next input.
    QCoreApplication::processEvents();
    return outcome;
}
