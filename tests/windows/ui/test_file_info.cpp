/*
 * Drives the file information window over real media files and compares its fields with ffprobe's
 * facts and the fixture tables. TInfoWindow loads the media libraries for its own window, and
 * ShowFor then hands it a record and shows it. Video() and Audio() read the two field groups as
 * lists, so a whole group can be compared with NoVideo or NoAudio at once. Several tests show one
 * window twice, closing it in between, to prove the second file keeps nothing of the first. Clips
 * that are not in the shared fixture set are made by ffmpeg on first use and cached by
 * CachedTestFile.
 */
#include "jobs/TlvFilesRecord.h"
#include "support/FfprobeFacts.h"
#include "support/LibrarySources.h"
#include "support/TemporaryFolder.h"
#include "support/TestMedia.h"
#include "windows/FrmFileInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// 627 frames at 5 fps: exactly 125.4 seconds.
QString LongClip()
{
    // The fixed file name in the build's fixture folder means the recipe runs only when that file
    // is missing; MakeWithFfmpeg writes the temporary part, and CachedTestFile renames it into
    // place under its lock.
    return CachedTestFile(TestMediaFolder(), QStringLiteral("long_125_4s.avi"), QStringLiteral("long_125_4s"),
                          [](const QString& part) {
                              MakeWithFfmpeg({"-f", "lavfi", "-i",
                                              "color=c=gray:size=32x32:rate=5:duration=125.4", "-c:v",
                                              "mpeg4", "-f", "avi"},
                                             part, QStringLiteral("long_125_4s"));
                          });
}

// A clip of varying rate: two seconds at 30 frames a second, then every third
// picture of two more; 80 frames in about 3.93 seconds, an average near 20.3.
QString VariableRateClip()
{
    return CachedTestFile(TestMediaFolder(), QStringLiteral("variable_rate.mp4"),
                          QStringLiteral("variable_rate"), [](const QString& part) {
                              // The select filter keeps every frame of the first two seconds and,
                              // after that, only the frames whose number is a multiple of 3. vfr
                              // mode keeps the gaps and does not fill them with repeated frames,
                              // so the base rate stays 30 while the average falls: frames 0 to 59,
                              // then 60, 63 … 117, make 60 + 20 = 80.
                              MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30", "-t", "4",
                                              "-vf", "select='if(lt(t,2),1,not(mod(n,3)))'", "-fps_mode",
                                              "vfr", "-c:v", "libx264", "-preset", "ultrafast", "-f", "mp4"},
                                             part, QStringLiteral("variable_rate"));
                          });
}

// The window with the media libraries loaded, as the main window has them
// once a file is in its list.
struct TInfoWindow
{
    TInfoWindow()
    {
        // The libraries are loaded from the LibAV folder beside the test executable.
        Window.CCAVC.LoadLibraries(QCoreApplication::applicationDirPath() + QStringLiteral("/LibAV"));
    }

    // Shows the window for `fileName` as the popup's command does.
    void ShowFor(const QString& fileName)
    {
        Record.FileName = fileName;
        // The record is a member of the fixture, so the pointer given to SetRecord stays valid for
        // as long as the window lives.
        Window.SetRecord(&Record);
        Window.show();
        // On failure QVERIFY returns only from this helper; the calling test goes on with a window
        // that may not be shown.
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
    }

    QStringList Video() const
    {
        // The five video fields, in the same order as NoVideo.
        return {Window.edtFormat->text(), Window.edtResloution->text(), Window.edtBitRate->text(),
                Window.edtFrameRate->text(), Window.edtTotalFrame->text()};
    }
    QStringList Audio() const
    {
        return {Window.edtAudioForamt->text(), Window.edtAudioBitRate->text(), Window.edtSampleRate->text(),
                Window.edtChannel->text()};
    }

    // Declared before Window, so the window is destroyed first and never holds a pointer to a
    // destroyed record.
    TlvFilesRecord Record;
    TfrmFileInfo Window;
};

// Empty texts, one for each field that Video() and Audio() read.
const QStringList NoVideo{"", "", "", "", ""};
const QStringList NoAudio{"", "", "", ""};

} // namespace

class TestFileInfo : public QObject
{
    Q_OBJECT

private slots:
    void aKnownFileShowsItsProperties()
    {
        const QString path = TestMediaPath(TTestMedia::VideoAudioMp4);
        // Bit rates are compared with ffprobe's JSON reading and not with fixed numbers; in this
        // fixture stream 0 is the video and stream 1 the audio.
        const QJsonArray streams = FfprobeFacts(path).value("streams").toArray();
        TInfoWindow f;
        f.ShowFor(path);
        TfrmFileInfo& w = f.Window;
        QCOMPARE(w.windowTitle(), QStringLiteral("File infomation"));
        QCOMPARE(w.size(), QSize(TfrmFileInfo::FormWidth, TfrmFileInfo::FormHeight));
        // The cache path's length depends on the build folder, so the expected label applies the
        // 45-character rule to whatever path this is.
        QCOMPARE(w.lblSourceName->text(),
                 path.size() < 46 ? path : path.left(40) + QStringLiteral("...mp4  "));
        QCOMPARE(w.lblFileLength->text(), QStringLiteral("2.000 Second"));
        QCOMPARE(w.edtFormat->text(), TestMediaFacts(TTestMedia::VideoAudioMp4).FormatName);
        QCOMPARE(w.edtResloution->text(), QStringLiteral("320x240"));
        QCOMPARE(w.edtBitRate->text(), streams[0].toObject().value("bit_rate").toString());
        QCOMPARE(w.edtFrameRate->text(), QStringLiteral("25"));
        QCOMPARE(w.edtTotalFrame->text(), QStringLiteral("50"));
        QCOMPARE(w.edtAudioForamt->text(), QStringLiteral("aac (LC) (mp4a / 0x6134706D)"));
        QCOMPARE(w.edtAudioBitRate->text(), streams[1].toObject().value("bit_rate").toString());
        QCOMPARE(w.edtSampleRate->text(), QStringLiteral("48000"));
        QCOMPARE(w.edtChannel->text(), QStringLiteral("2"));
        // The file is a task that is never started.
        QCOMPARE(w.CCAVC.TaskCount(), 1);

        // btn1 hides the window and removes the task that was made for the file.
        w.btn1->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.CCAVC.TaskCount(), 0);
    }

    void theFrameRateAndFrameCountAreWhatAUserExpects()
    {
        TInfoWindow f;
        f.ShowFor(TestMediaPath(TTestMedia::Clip2997Fps));
        QCOMPARE(f.Window.edtFrameRate->text(), QStringLiteral("29.97"));
        // 60 frames at 30000/1001, and the rate shown trimmed to 29.97.
        QCOMPARE(f.Window.edtTotalFrame->text(), QStringLiteral("60"));
        QCOMPARE(f.Window.edtResloution->text(), QStringLiteral("320x180"));
    }

    void aFileOfVaryingRateShowsItsAverageRate()
    {
        // Its base rate (30) is the fastest stretch's, not what it plays at.
        TInfoWindow f;
        const QString clip = VariableRateClip();
        f.ShowFor(clip);
        const QJsonObject video = FfprobeFacts(clip).value("streams").toArray().first().toObject();
        // r_frame_rate is the base rate of 30/1; the window must show avg_frame_rate, worked out
        // from ffprobe's fraction, to three decimals.
        QCOMPARE(video.value("r_frame_rate").toString(), QStringLiteral("30/1"));
        const QStringList average = video.value("avg_frame_rate").toString().split('/');
        QCOMPARE(average.size(), 2);
        const double rate = average[0].toDouble() / average[1].toDouble();
        QVERIFY2(rate > 20 && rate < 21, qPrintable(QString::number(rate)));
        QCOMPARE(f.Window.edtFrameRate->text(), QString::number(rate, 'f', 3));
        // The count is the 80 frames that were really kept, not the base rate times the duration.
        QCOMPARE(f.Window.edtTotalFrame->text(), QStringLiteral("80"));
    }

    void anAudioOnlyFileShowsNothingAtAll()
    {
        TInfoWindow f;
        // The kept window showed another file before: none of it may stay.
        f.ShowFor(TestMediaPath(TTestMedia::VideoAudioMp4));
        // Closing before the next ShowFor, as a user does before opening the window for another
        // file.
        f.Window.close();
        f.ShowFor(TestMediaPath(TTestMedia::AudioMp3));
        // An audio-only file clears even the name and length labels, not only the video group.
        QCOMPARE(f.Window.lblSourceName->text(), QString());
        QCOMPARE(f.Window.lblFileLength->text(), QString());
        QCOMPARE(f.Video(), NoVideo);
        QCOMPARE(f.Audio(), NoAudio);
    }

    // A cover is one picture for the whole file, not a video: a song with a
    // cover shows nothing, as any song does, and a video with a cover shows
    // the video's picture size.
    void aCoverIsNeverShownAsTheVideo()
    {
        TInfoWindow f;
        // A FLAC file with a picture block counts as a song, so every field stays empty.
        f.ShowFor(LibrarySourcePath(TLibrarySource::FlacPictureBlock));
        QCOMPARE(f.Window.lblSourceName->text(), QString());
        QCOMPARE(f.Video(), NoVideo);
        QCOMPARE(f.Audio(), NoAudio);
        f.Window.close();

        // Matroska with a cover attachment next to a real video and audio stream.
        f.ShowFor(LibrarySourcePath(TLibrarySource::MkvCoverAttachment));
        QCOMPARE(f.Window.edtResloution->text(), QStringLiteral("160x90"));
        QCOMPARE(f.Window.edtFrameRate->text(), QStringLiteral("25"));
        QCOMPARE(f.Window.edtSampleRate->text(), QStringLiteral("44100"));
    }

    void aVideoWithoutAudioEmptiesTheAudioGroup()
    {
        TInfoWindow f;
        // Shown first for a file with sound: the kept window forgets it.
        f.ShowFor(TestMediaPath(TTestMedia::VideoAudioMp4));
        QCOMPARE(f.Window.edtSampleRate->text(), QStringLiteral("48000"));
        f.Window.close();

        f.ShowFor(TestMediaPath(TTestMedia::VideoOnly));
        // The format field shows the demuxer's short name list exactly as ffmpeg gives it.
        QCOMPARE(f.Window.edtFormat->text(), QStringLiteral("matroska,webm"));
        QCOMPARE(f.Window.edtResloution->text(), QStringLiteral("160x120"));
        QCOMPARE(f.Window.edtFrameRate->text(), QStringLiteral("25"));
        // Matroska declares no frame count: the duration times the rate.
        QCOMPARE(f.Window.edtTotalFrame->text(), QStringLiteral("50"));
        QCOMPARE(f.Audio(), NoAudio);
    }

    void theDurationIsShownInThousandthsOfASecond()
    {
        TInfoWindow f;
        f.ShowFor(LongClip());
        QCOMPARE(f.Window.lblFileLength->text(), QStringLiteral("125.400 Second"));
        QCOMPARE(f.Window.edtTotalFrame->text(), QStringLiteral("627"));
        QCOMPARE(f.Window.edtFrameRate->text(), QStringLiteral("5"));
    }

    void namesOf46CharactersAndMoreAreShortened()
    {
        TTemporaryFolder folder;
        for (const int length : {45, 46}) {
            // A path of exactly `length` characters, its folder name padding it out.
            const QString tail = QStringLiteral("/c.mkv");
            // pad is what remains for the padding folder's name after the temporary folder, the
            // separator that FilePath adds and "/c.mkv"; a 20-character folder path with length 45
            // gives 45 − 20 − 1 − 6 = 18 letters.
            const int pad = length - int(folder.Path().size()) - 1 - int(tail.size());
            if (pad < 1)
                QSKIP("the temporary folder's path is too long for these names");
            const QString dir = folder.FilePath(QString(pad, QLatin1Char('d')));
            QVERIFY(QDir().mkpath(dir));
            // The copy's ".mkv" name gives the "...mkv  " ending expected below; CopyTestMedia
            // throws if the copy fails.
            const QString path = CopyTestMedia(TTestMedia::VideoOnly, dir + tail);
            QCOMPARE(int(path.size()), length);

            // A new window for each length, so the first showing cannot affect the second.
            TInfoWindow f;
            f.ShowFor(path);
            if (length == 45) {
                QCOMPARE(f.Window.lblSourceName->text(), path);
            } else {
                QCOMPARE(f.Window.lblSourceName->text(), path.left(40) + QStringLiteral("...mkv  "));
                // A shortened name also gets the window's fixed label width.
                QCOMPARE(f.Window.lblSourceName->width(), TfrmFileInfo::ShortenedNameWidth);
            }
        }
    }

    void anUnreadableFileShowsEmptyFields()
    {
        TInfoWindow f;
        // This fixture has no moov index, so the probe fails and every field stays empty, the name
        // included.
        f.ShowFor(TestMediaPath(TTestMedia::Truncated));
        QCOMPARE(f.Window.lblSourceName->text(), QString());
        QCOMPARE(f.Video(), NoVideo);
        QCOMPARE(f.Audio(), NoAudio);
    }
};

QTEST_MAIN(TestFileInfo)
#include "test_file_info.moc"
