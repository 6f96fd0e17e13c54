// Conversions through the built clarvix-convert, checked with ffprobe and
// with decoded frames.
#include "cli/CliTesting.h"
#include "support/FfprobeFacts.h"
#include "support/RobustnessCorpus.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Returns the first stream in ffprobe's "streams" array whose codec_type matches. With no match it
// returns an empty object, so later lookups give empty strings and zeros: the expectations then
// fail instead of the test crashing.
QJsonObject StreamOfType(const QJsonObject& facts, const QString& type)
{
    for (const QJsonValue& stream : facts["streams"].toArray())
        if (stream.toObject()["codec_type"].toString() == type)
            return stream.toObject();
    return QJsonObject();
}

double DurationSeconds(const QJsonObject& facts)
{
    // ffprobe gives the container duration as a string under "format"; a missing or unparsable
    // value converts to 0.
    return facts["format"].toObject()["duration"].toString().toDouble();
}

QStringList OutputLines(const TCliRun& run)
{
    // Each finished output path is one line of standard output. SkipEmptyParts drops the empty
    // piece after the final newline.
    return run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

double Mean(const QByteArray& grey)
{
    double sum = 0;
    // The quint8 cast reads each byte as 0..255; a plain char may be signed, which would turn
    // levels above 127 negative.
    for (char c : grey)
        sum += quint8(c);
    // An empty frame gives 0 instead of dividing by zero.
    return grey.isEmpty() ? 0 : sum / grey.size();
}

// Pixels of two frames of one size whose grey levels differ by more than
// `threshold`, counted over rows [firstRow, lastRow).
int DifferingPixels(const QByteArray& a, const QByteArray& b, int width, int firstRow, int lastRow,
                    int threshold = 48)
{
    int count = 0;
    for (int y = firstRow; y < lastRow; ++y)
        for (int x = 0; x < width; ++x) {
            // Frames are row-major grey bytes, one per pixel, so pixel (x, y) sits at y * width +
            // x. The size checks skip indices past the end of a shorter frame, so such pixels
            // never count as differing.
            const int i = y * width + x;
            if (i < a.size() && i < b.size() && std::abs(int(quint8(a[i])) - int(quint8(b[i]))) > threshold)
                ++count;
        }
    return count;
}

} // namespace

// gtest builds the fixture anew for every test, so each test gets a fresh sandbox of its own.
class CliConvert : public ::testing::Test
{
protected:
    TCliSandbox Sandbox;
};

TEST_F(CliConvert, ThreeFilesTwoAtATimeGiveThreeValidFilesAndTheirPaths)
{
    const QStringList sources{TestMediaPath(TTestMedia::VideoAudioMp4), TestMediaPath(TTestMedia::Clip25Fps),
                              TestMediaPath(TTestMedia::Clip2997Fps)};
    // With two jobs at once, the outputs may finish and be printed in any order.
    const TCliRun run = RunCli(Sandbox.Args(QStringList{"--profile", "0", "--jobs", "2"} + sources));
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();

    const QString folder = Sandbox.OutputFolder();
    const QSet<QString> expected{folder + "/video_audio_(new).mp4", folder + "/clip_25fps_(new).mp4",
                                 folder + "/clip_29.97fps_(new).mp4"};
    const QStringList printed = OutputLines(run);
    // The printed paths are compared as a set, so the order in which the parallel jobs finish does
    // not matter; each must be one of the three expected names.
    EXPECT_EQ(QSet<QString>(printed.begin(), printed.end()), expected) << run.Out.toStdString();
    for (const QString& output : expected) {
        SCOPED_TRACE(output.toStdString());
        const QJsonObject facts = FfprobeFacts(output);
        // Each output must be an MP4 container holding 320x240 MPEG-4 video and 44.1 kHz AAC
        // audio, about as long as the sources, within 0.3 s of 2 s.
        EXPECT_TRUE(facts["format"].toObject()["format_name"].toString().contains("mp4"));
        const QJsonObject video = StreamOfType(facts, "video");
        EXPECT_EQ(video["codec_name"].toString(), "mpeg4");
        EXPECT_EQ(video["width"].toInt(), 320);
        EXPECT_EQ(video["height"].toInt(), 240);
        const QJsonObject audio = StreamOfType(facts, "audio");
        EXPECT_EQ(audio["codec_name"].toString(), "aac");
        EXPECT_EQ(audio["sample_rate"].toString(), "44100");
        EXPECT_NEAR(DurationSeconds(facts), 2.0, 0.3);
    }
    // Standard error is not a terminal here: plain progress lines with the window's texts.
    EXPECT_TRUE(run.Err.contains(QRegularExpression(
        R"(\[[123]/3\] \d+%  Current Time: \d+ Second  Length: 2 Second  File Size: \d+ kb  File: /)")))
        << run.Err.toStdString();
    // Plain progress is written as whole lines; a carriage return would mean the in-place redraw
    // that a terminal gets.
    EXPECT_FALSE(run.Err.contains('\r'));
}

TEST_F(CliConvert, MissingAndDamagedInputsFailWithTheirMessagesWhileTheGoodOneConverts)
{
    // A path inside the sandbox that is never created.
    const QString missing = Sandbox.FilePath("no such clip.mp4");
    const QString damaged = TestMediaPath(TTestMedia::Truncated);
    const QString good = TestMediaPath(TTestMedia::Clip25Fps);
    // The good file comes last, so its conversion shows that the run carries on after two
    // failures.
    const TCliRun run = RunCli(Sandbox.Args({"--profile", "0", "--quiet", missing, damaged, good}));
    EXPECT_FALSE(run.Crashed);
    // The exit status is 1 when any file failed, even though another file converted.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(missing + ": No such file or directory")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(damaged + ": ")) << run.Err.toStdString();
    EXPECT_FALSE(run.Err.contains("Current Time:")) << "--quiet shows no progress";
    // Only the good file's path reaches standard output, and its output is the only file in the
    // output folder.
    EXPECT_EQ(OutputLines(run), QStringList{Sandbox.OutputFolder() + "/clip_25fps_(new).mp4"});
    EXPECT_EQ(Sandbox.Outputs(), QStringList{"clip_25fps_(new).mp4"});
    EXPECT_EQ(
        StreamOfType(FfprobeFacts(Sandbox.OutputFolder() + "/clip_25fps_(new).mp4"), "video")["codec_name"],
        "mpeg4");
}

TEST_F(CliConvert, AFailureInsideTheEngineIsReportedWithItsMessage)
{
    // The catalogue names an encoder the installed library does not have.
    TTemporaryFolder folder;
    const QString settings = folder.FilePath("settings.ini");
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Profile 400's section gives a usable video encoder and size but an audio encoder named
    // nosuchcodec, and that name must show up in the error.
    file.write("[formatInfo400]\nparaVideoEncoder=mpeg1video\nparaVideoSize=320x240\nparaAudioEncoder="
               "nosuchcodec\n");
    file.close();
    const QString good = TestMediaPath(TTestMedia::VideoAudioMp4);
    // Sandbox.Args is not used here, so the settings file, the shipped catalogue and the output
    // folder are passed by hand.
    const TCliRun run = RunCli({"--settings", settings, "--catalogue", ShippedCatalogue(), "--output-dir",
                                Sandbox.OutputFolder(), "--profile", "400", good});
    EXPECT_FALSE(run.Crashed);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(good + ": ")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("nosuchcodec")) << run.Err.toStdString();
    // Nothing converted, so no path is printed.
    EXPECT_TRUE(run.Out.isEmpty());
}

// The kinds of file that once took the whole converter down: odd picture
// sizes through the frame hook, a picture size only decoding tells, a picture
// that never decodes. One run of all of them: each converts or fails with its
// message, and the run goes on to the end.
TEST_F(CliConvert, FilesFromCamerasAndOtherProgramsConvertOrFailWithTheirMessages)
{
    // A 16x16 yellow bitmap is laid over the frames through --image, together with text and
    // brightness, so every file goes through the frame hook.
    const QString mark = Sandbox.FilePath("mark.bmp");
    QImage picture(16, 16, QImage::Format_RGB888);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(mark, "BMP"));
    // The garbage file is listed first, so every file after it must still be processed.
    const QString garbage = CorpusFile("vp9_garbage").Path;
    const QStringList converting{CorpusFile("h264_268x156").Path, CorpusFile("flv1_268x156").Path,
                                 CorpusFile("h264_2x2").Path, CorpusFile("mpeg2_cut_before_key_frame").Path,
                                 CorpusFile("size_change").Path};
    const TCliRun run = RunCli(Sandbox.Args(QStringList{"--profile", "0", "--quiet", "--text", "(c) 2009",
                                                        "--image", mark, "--brightness", "300", garbage} +
                                            converting));
    EXPECT_FALSE(run.Crashed) << run.Err.toStdString();
    EXPECT_EQ(run.ExitCode, 1);
    // The message names stream #0.0 and the reason its picture cannot be used.
    EXPECT_TRUE(run.Err.contains(garbage + ": Video stream #0.0 has no usable picture size or pixel format"))
        << run.Err.toStdString();
    // Each converting file prints exactly one path. Every output is MPEG-4 at the profile's 320
    // width, whatever the source size, including 2x2 and 268x156.
    EXPECT_EQ(OutputLines(run).size(), converting.size()) << run.Out.toStdString();
    for (const QString& output : OutputLines(run)) {
        SCOPED_TRACE(output.toStdString());
        const QJsonObject video = StreamOfType(FfprobeFacts(output), "video");
        EXPECT_EQ(video["codec_name"].toString(), "mpeg4");
        EXPECT_EQ(video["width"].toInt(), 320);
    }
    EXPECT_EQ(Sandbox.Outputs().size(), converting.size()) << "the failed file left nothing behind";
}

TEST_F(CliConvert, TrimAndTheSameBaseNameTwice)
{
    const QString clip = TestMediaPath(TTestMedia::VideoAudioMp4);
    // A copy of the same clip in the sandbox has the same base name, so the second output must get
    // the _(new_1) suffix instead of overwriting the first.
    const QString copy = CopyTestMedia(TTestMedia::VideoAudioMp4, Sandbox.FilePath("video_audio.mp4"));
    const TCliRun run =
        RunCli(Sandbox.Args({"--profile", "0", "--start", "0.5", "--duration", "1", clip, copy}));
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(Sandbox.Outputs(), QStringList({"video_audio_(new).mp4", "video_audio_(new_1).mp4"}));
    for (const QString& name : Sandbox.Outputs())
        EXPECT_NEAR(DurationSeconds(FfprobeFacts(Sandbox.OutputFolder() + "/" + name)), 1.0, 0.25)
            << name.toStdString();
}

TEST_F(CliConvert, OddFileNamesConvert)
{
    const QString colon = TestMediaPath(TTestMedia::ColonName);
    const QString unicode = TestMediaPath(TTestMedia::NonAsciiName);
    // A leading dash would be read as an option; the "--" below ends the options, so this name is
    // taken as a file.
    const QString dash = CopyTestMedia(TTestMedia::Clip25Fps, Sandbox.FilePath("-dash.avi"));
    // Profile 404 writes AVI files. Names with a colon, with non-ASCII letters and with a leading
    // dash must come through unchanged.
    const TCliRun run = RunCli(Sandbox.Args({"--profile", "404", "--quiet", "--", colon, unicode, dash}));
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QStringList expected{"-dash_(new).avi", "clip:colon name_(new).avi",
                               QString::fromUtf8("vidéo ünïcödé 日本語_(new).avi")};
    EXPECT_EQ(Sandbox.Outputs(), expected);
    for (const QString& name : expected)
        EXPECT_EQ(StreamOfType(FfprobeFacts(Sandbox.OutputFolder() + "/" + name), "video")["codec_name"],
                  "mpeg4")
            << name.toStdString();
}

// The effects of the job record reach the converted frames.
TEST_F(CliConvert, TextBrightnessAndPictureChangeTheOutputFrames)
{
    const QString clip = TestMediaPath(TTestMedia::VideoAudioMp4); // 320x240, no letterbox pads
    // Converts the clip with the given edits and returns the grey frame at 1.0 s of the last
    // printed output. Full zoom keeps the picture at 320x240 with no pads, so frames can be
    // compared pixel by pixel. When nothing was printed, the result is empty and the size checks
    // below fail.
    auto convert = [&](const QStringList& edits) {
        const TCliRun run =
            RunCli(Sandbox.Args(QStringList{"--profile", "0", "--zoom", "full"} + edits + QStringList{clip}));
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        const QStringList lines = OutputLines(run);
        return lines.isEmpty() ? QByteArray() : GreyFrame(lines.last(), 1.0);
    };
    const QByteArray plain = convert({});
    // Half the gain: the test picture's saturated bars could not get brighter.
    const QByteArray darker = convert({"--brightness", "128"});
    const QByteArray text =
        convert({"--text", "WWWWWWWW", "--font", "DejaVu Sans,28", "--text-pos", "10,10"});
    // A black square multiplied in: black wherever it lies.
    QImage square(60, 60, QImage::Format_RGB888);
    square.fill(Qt::black);
    const QString bmp = Sandbox.FilePath("square.bmp");
    ASSERT_TRUE(square.save(bmp, "BMP"));
    // The picture is placed with its top-left corner at 200,150.
    const QByteArray picture = convert({"--image", bmp, "--image-pos", "200,150", "--style", "2"});
    // All four frames must be full 320x240 grey frames before any pixel comparison indexes into
    // them.
    ASSERT_EQ(plain.size(), 320 * 240);
    ASSERT_EQ(darker.size(), plain.size());
    ASSERT_EQ(text.size(), plain.size());
    ASSERT_EQ(picture.size(), plain.size());

    EXPECT_LT(Mean(darker), Mean(plain) * 0.7);
    EXPECT_GT(Mean(darker), Mean(plain) * 0.3);
    // The text lands in the top rows and nowhere else.
    EXPECT_GT(DifferingPixels(plain, text, 320, 0, 80), 400);
    EXPECT_LT(DifferingPixels(plain, text, 320, 120, 240), 20);
    // The square covers x 200..259, y 150..209.
    int blackInSquare = 0;
    // Only the inner 50x50 of the square is counted, 5 pixels in from each edge, leaving room for
    // blurred borders. At least 2250 of its 2500 pixels (9 in 10) must be below grey level 40.
    for (int y = 155; y < 205; ++y)
        for (int x = 205; x < 255; ++x)
            blackInSquare += quint8(picture[y * 320 + x]) < 40 ? 1 : 0;
    EXPECT_GT(blackInSquare, 50 * 50 * 9 / 10);
    // Rows 0..139 lie above the square, which starts at row 150, so they stay as in the plain
    // frame.
    EXPECT_LT(DifferingPixels(plain, picture, 320, 0, 140), 20);
}

TEST_F(CliConvert, CtrlCStopsTheRunAsCancelDoesAndLeavesAPlayableOutput)
{
    // Long enough that the conversion is still going when the signal comes.
    const QString longClip = MakeClip(Sandbox.FilePath(""), "long.mp4", 640, 480, 30.0, true);
    const QString second = TestMediaPath(TTestMedia::Clip25Fps);
    // The watcher does nothing until a progress line shows the conversion is under way; then it
    // sends SIGINT to the tool's process and returns true.
    const TCliRun run = RunCli(Sandbox.Args({"--profile", "0", longClip, second}), 300000,
                               [](qint64 pid, const TCliRun& soFar) {
                                   if (!soFar.Err.contains("Current Time: "))
                                       return false;
                                   ::kill(pid_t(pid), SIGINT);
                                   return true;
                               });
    EXPECT_FALSE(run.Crashed) << run.Err.toStdString();
    // 130 is 128 plus SIGINT's number 2, the usual status of a run ended by that signal.
    EXPECT_EQ(run.ExitCode, 130) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty()) << "no file was done: " << run.Out.toStdString();
    // Only the interrupted file's output exists; the second file was never begun.
    EXPECT_EQ(Sandbox.Outputs(), QStringList{"long_(new).mp4"}) << "the second file never started";
    const QString output = Sandbox.OutputFolder() + "/long_(new).mp4";
    EXPECT_TRUE(run.Err.contains(longClip + ": stopped; what was converted is in " + output))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(second + ": stopped before it began")) << run.Err.toStdString();
    const QJsonObject facts = FfprobeFacts(output);
    // The stopped output holds some of the 30-second source, but not all of it.
    EXPECT_GT(DurationSeconds(facts), 0.5);
    EXPECT_LT(DurationSeconds(facts), 29.0);
    EXPECT_EQ(StreamOfType(facts, "video")["codec_name"], "mpeg4");
    // Playable to its end: every frame decodes.
    EXPECT_EQ(GreyFrame(output, DurationSeconds(facts) - 0.2).size(), 320 * 240);
}
