/*
 * Tests the preview player inside the main window: the play, pause, stop and snapshot buttons, the
 * seek bar, the volume and mute controls, and what happens when the list changes or the window
 * goes away. TPreviewWindow gives each test a window over fresh settings in a temporary folder. It
 * copies or generates source clips into its clips folder and adds them through AddSourceFiles.
 * Look turns the enabling of the five player controls into a five-character string, so each state
 * compares against one of three constants. Waits poll the time label or the player's state within
 * time limits, because these change some time after a click.
 */
#include "MainWindowFixture.h"

#include "media/FFmpegLoader.h"
#include "platform/ShellOpener.h"

#include "player/ui/TPlayerDisplay.h"
#include "probe/AVProbe.h"
#include "support/PlayTimeText.h"
#include "support/TestMedia.h"

#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The enabling of play, pause, stop, snapshot and the seek bar, as "+" and "-".
QString Look(const TfrmMain& w)
{
    QString look;
    for (const QWidget* control :
         {static_cast<const QWidget*>(w.imgbtnPlay), static_cast<const QWidget*>(w.imgbtnPAuse),
          static_cast<const QWidget*>(w.imgbtnStop), static_cast<const QWidget*>(w.imgbtnSnap),
          static_cast<const QWidget*>(w.trcPreview)})
        look += control->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
    return look;
}

// Stopped: only play is enabled.
const QString StoppedLook = QStringLiteral("+----");
// Playing: everything except play.
const QString PlayingLook = QStringLiteral("-++++");
// Paused: play comes back and pause goes, while stop, snapshot and the seek bar stay enabled.
const QString PausedLook = QStringLiteral("+-+++");

// "HH:MM:SS.mmm" back to microseconds; -1 for any other text.
qint64 LabelTime(const QLabel* label)
{
    // A label that does not parse gives -1, which the waits for a time above zero treat as not yet
    // playing.
    return PlayTimeOfText(label->text());
}

// The main window over its own settings, with sources in its temporary folder
// and answering Yes to the exit question.
struct TPreviewWindow : TMainWindowFixture
{
    explicit TPreviewWindow(const TSettings& settings = {}) : TMainWindowFixture(settings)
    {
        // Clips are written here, so the folder must exist before Add or MakeWithFfmpeg use it.
        QDir().mkpath(Clips());
        // Output is pointed into the same temporary folder as the clips.
        Settings().WriteString("settings", "OutPutDir", Folder.FilePath("out"));
    }

    TfrmMain& W() const { return *Window; }
    QString Clips() const { return Folder.FilePath("clips"); }

    QString Add(TTestMedia media, const QString& name) const
    {
        // The copy takes the given name under the clips folder; this returned path is what tests
        // compare with the player's FileName.
        const QString file = CopyTestMedia(media, QDir(Clips()).filePath(name));
        W().AddSourceFiles({file});
        return file;
    }

    // A clip of `seconds` with a key frame every 5 pictures, so that a seek
    // lands close to its target.
    QString AddLongClip(int seconds) const
    {
        const QString file = QDir(Clips()).filePath(QStringLiteral("long.mp4"));
        // Video comes from a lavfi test pattern at 25 pictures per second with a 440 Hz tone. "-g
        // 5" makes every fifth picture a key frame, one each 0.2 s. "-t" cuts both streams to the
        // requested length.
        MakeWithFfmpeg({"-f",       "lavfi",
                        "-i",       "testsrc2=size=160x120:rate=25",
                        "-f",       "lavfi",
                        "-i",       "sine=frequency=440:sample_rate=44100",
                        "-t",       QString::number(seconds),
                        "-c:v",     "libx264",
                        "-preset",  "ultrafast",
                        "-g",       "5",
                        "-pix_fmt", "yuv420p",
                        "-c:a",     "aac",
                        "-f",       "mp4"},
                       file, QStringLiteral("long clip"));
        W().AddSourceFiles({file});
        return file;
    }

    // One still picture: a file whose length the player does not know.
    QString AddPicture() const
    {
        const QString file = QDir(Clips()).filePath(QStringLiteral("still.png"));
        // One frame is written as an image, which has no duration.
        MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120", "-frames:v", "1", "-f", "image2"}, file,
                       QStringLiteral("still picture"));
        W().AddSourceFiles({file});
        return file;
    }

    // Adds the 2 s clip, presses play and waits until it plays; the clip's
    // path, empty when it did not come to play.
    QString PlayClip() const
    {
        const QString file = Add(TTestMedia::VideoAudioMp4, "clip.mp4");
        QTest::mouseClick(W().imgbtnPlay, Qt::LeftButton);
        // WaitForPosition allows up to 5 s for the time label to pass zero.
        return WaitForPosition() ? file : QString();
    }

    bool WaitForPosition() const
    {
        // Success means the shown position has moved past zero, not just that the player changed
        // state.
        return QTest::qWaitFor([&] { return LabelTime(W().lblTime) > 0; }, 5000);
    }
};

} // namespace

class TestMainWindowPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallPlayerDisplay(); }

    void buttonsFollowPlayPauseResumeAndStop()
    {
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        // With no file in the list, only play is enabled.
        QCOMPARE(Look(w), StoppedLook);
        const QString file = f.Add(TTestMedia::VideoAudioMp4, "clip.mp4");

        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        // The buttons change at once on the click, while the player's state reaches psPlay later,
        // hence the wait.
        QCOMPARE(Look(w), PlayingLook);
        QCOMPARE(w.FFPlayer.FileName(), file);
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPlay; }, 5000));

        QTest::mouseClick(w.imgbtnPAuse, Qt::LeftButton);
        QCOMPARE(Look(w), PausedLook);
        QVERIFY(w.PreviewPaused);
        // Pause is now disabled (PausedLook), so the repeat below calls its slot directly; a click
        // would not reach it.
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPause; }, 5000));
        // Pause while paused changes nothing.
        w.imgbtnPauseClick();
        QCOMPARE(Look(w), PausedLook);
        QVERIFY(w.PreviewPaused);
        QCOMPARE(w.FFPlayer.State(), psPause);

        // Play while paused resumes; the player may report psResume or already psPlay.
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        QCOMPARE(Look(w), PlayingLook);
        QVERIFY(!w.PreviewPaused);
        QVERIFY(QTest::qWaitFor(
            [&] { return w.FFPlayer.State() == psResume || w.FFPlayer.State() == psPlay; }, 5000));

        QTest::mouseClick(w.imgbtnStop, Qt::LeftButton);
        QCOMPARE(Look(w), StoppedLook);
        QVERIFY(w.PreviewStopped);
        // Stop releases the position (-1) and resets both labels. Stop is disabled afterwards, so
        // its repeat calls the slot directly.
        QCOMPARE(w.FFPlayer.Position(), qint64(-1));
        QCOMPARE(w.lblTime->text(), QStringLiteral("00:00:00"));
        QCOMPARE(w.lblPTS->text(), QStringLiteral("00:00:00"));
        // Stop while stopped changes nothing either.
        w.imgbtnStopClick();
        QCOMPARE(Look(w), StoppedLook);
        QVERIFY(w.PreviewStopped);
    }

    void playWithRowsButNoneSelectedPlaysTheFirst()
    {
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        const QString first = f.Add(TTestMedia::VideoAudioMp4, "a.mp4");
        f.Add(TTestMedia::AudioMp3, "b.mp3");
        w.lvFiles->clearSelection();
        QVERIFY(w.lvFiles->selectedItems().isEmpty());

        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        // Play selects the first row itself before playing it.
        QCOMPARE(w.lvFiles->selectedItems().size(), 1);
        QCOMPARE(w.lvFiles->selectedItems().first(), w.lvFiles->topLevelItem(0));
        QCOMPARE(w.FFPlayer.FileName(), first);
        QCOMPARE(Look(w), PlayingLook);
    }

    void doubleClickPlaysTheSelectedRow()
    {
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        f.Add(TTestMedia::VideoAudioMp4, "a.mp4");
        const QString second = f.Add(TTestMedia::AudioMp3, "b.mp3");
        w.lvFiles->setCurrentItem(w.lvFiles->topLevelItem(1));
        const QRect row = w.lvFiles->visualItemRect(w.lvFiles->topLevelItem(1));
        const QPoint at(row.center().x() + 40, row.center().y());
        // The press the view pairs the double click with, then the double click.
        QTest::mouseClick(w.lvFiles->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.lvFiles->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.FFPlayer.FileName(), second);
        QCOMPARE(Look(w), PlayingLook);
    }

    void playOnAnEmptyListOpensTheAddDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("files added: the selected row plays") << true;
        QTest::newRow("dialog cancelled: nothing plays later") << false;
    }
    void playOnAnEmptyListOpensTheAddDialog()
    {
        QFETCH(bool, accept);
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        const QString file = CopyTestMedia(TTestMedia::VideoAudioMp4, QDir(f.Clips()).filePath("added.mp4"));
        // The click happens inside AnswerOpenDialog, which answers the dialog in the clips folder
        // with "added.mp4", or cancels it when given an empty name.
        const TAnsweredOpenDialog dialog =
            AnswerOpenDialog([&] { QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton); }, f.Clips(),
                             accept ? QStringLiteral("added.mp4") : QString());
        QVERIFY(dialog.Seen);
        // The play-after-add request is cleared in both cases, so it cannot start playback on a
        // later add.
        QVERIFY(!w.PlayAfterAdd);
        if (accept) {
            QCOMPARE(w.lvFiles->topLevelItemCount(), 1);
            QCOMPARE(w.FFPlayer.FileName(), file);
            QCOMPARE(Look(w), PlayingLook);
        } else {
            QCOMPARE(Look(w), StoppedLook);
            // Files added afterwards are only listed.
            w.AddSourceFiles({file});
            // Position -1 shows that the later add opened nothing.
            QCOMPARE(w.FFPlayer.Position(), qint64(-1));
            QCOMPARE(Look(w), StoppedLook);
        }
    }

    void fileOpenLogsTheInformationAndFillsThePanel()
    {
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        f.Add(TTestMedia::VideoAudioMp4, "clip.mp4");
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);

        // The memo keeps its lines without carriage returns.
        const QString info =
            w.FFPlayer.AVProbe()->InfoText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY(!info.isEmpty());
        const QString log = w.mmoLog->toPlainText();
        QVERIFY2(log.contains(info), qPrintable(log));
        // The line after the probe text must give the 2 s clip's duration with two decimals and
        // its 320x240 frame size.
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("(?m)^duration: (\\d+\\.\\d\\d), frame size: 320x240$"))
                .match(log);
        QVERIFY2(line.hasMatch(), qPrintable(log));
        // The probe text comes before that line in the log.
        QVERIFY(log.indexOf(info) < line.capturedStart());
        QVERIFY(qAbs(line.captured(1).toDouble() - 2.0) < 0.1);
        // The display fills pan1.
        QCOMPARE(w.FFPlayer.ScreenWidth(), w.pan1->width());
        QCOMPARE(w.FFPlayer.ScreenHeight(), w.pan1->height());
        // Exactly one display widget sits in pan1.
        QCOMPARE(w.pan1->findChildren<TPlayerDisplay*>().size(), 1);
    }

    void lengthLabelAndSlider_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("sliderShown");
        // A still picture has no known length, so its label shows zero and the slider handle is
        // hidden.
        QTest::newRow("2 s clip") << false << "0:00:02" << true;
        QTest::newRow("unknown length") << true << "0:00:00" << false;
    }
    void lengthLabelAndSlider()
    {
        QFETCH(bool, picture);
        QFETCH(QString, length);
        QFETCH(bool, sliderShown);
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        if (picture)
            f.AddPicture();
        else
            f.Add(TTestMedia::VideoAudioMp4, "clip.mp4");
        QCOMPARE(w.lvFiles->topLevelItemCount(), 1);
        // A hidden slider must not keep the handle of a file shown before.
        w.trcPreview->SetSliderVisible(!sliderShown);
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        QCOMPARE(w.lblPTS->text(), length);
        QCOMPARE(w.trcPreview->SliderVisible(), sliderShown);
        // The slider's range equals its width in pixels, and a new file starts at 0.
        QCOMPARE(w.trcPreview->maximum(), w.trcPreview->width());
        QCOMPARE(w.trcPreview->value(), 0);
    }

    void releasingTheSeekBarSeeksToItsShareOfTheDuration()
    {
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        f.AddLongClip(8);
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        QVERIFY(f.WaitForPosition());
        // Under 2 s before the seek.
        QVERIFY(LabelTime(w.lblTime) < 2000000);

        // Half of the range is half of 8 s, that is 4 s.
        w.trcPreview->setValue(w.trcPreview->maximum() / 2);
        QTest::mouseRelease(w.trcPreview, Qt::LeftButton, {}, w.trcPreview->rect().center());
        // Half of 8 s; playing on from where it was would take seconds to get there.
        QVERIFY2(QTest::qWaitFor([&] { return LabelTime(w.lblTime) >= 3800000; }, 1500),
                 qPrintable(w.lblTime->text()));
        // 5.5 s bounds an overshoot past the target.
        QVERIFY2(LabelTime(w.lblTime) < 5500000, qPrintable(w.lblTime->text()));
        QCOMPARE(Look(w), PlayingLook);
    }

    void theEndRewindsAndPausesAndPlayStartsAgain()
    {
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        const QString file = f.PlayClip();
        QVERIFY(!file.isEmpty());

        // The 2 s clip ends well within 8 s, and reaching its end sets PreviewStopped.
        QVERIFY(QTest::qWaitFor([&] { return w.PreviewStopped; }, 8000));
        QCOMPARE(Look(w), StoppedLook);
        QVERIFY(!w.PreviewPaused);
        QCOMPARE(w.lblTime->text(), QStringLiteral("00:00:00"));
        QCOMPARE(w.lblPTS->text(), QStringLiteral("00:00:00"));
        QCOMPARE(w.trcPreview->value(), 0);
        // The player holds the file, paused at its start.
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPause; }, 5000));
        QCOMPARE(w.FFPlayer.FileName(), file);
        // Stop while stopped leaves it so.
        w.imgbtnStopClick();
        QCOMPARE(w.FFPlayer.State(), psPause);

        // Play restarts the same file, and the time must come back between 0 and 1 s.
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        QCOMPARE(Look(w), PlayingLook);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const qint64 at = LabelTime(w.lblTime);
                         return w.FFPlayer.State() == psPlay && at > 0 && at < 1000000;
                     },
                     3000),
                 qPrintable(w.lblTime->text()));
    }

    void listChangesStopThePreview_data()
    {
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("clear");
        QTest::newRow("playing, list cleared") << false << true;
        QTest::newRow("playing, only row removed") << false << false;
        // The ended row checks that a file still held paused after its end is closed too.
        QTest::newRow("ended (file still held), list cleared") << true << true;
    }
    void listChangesStopThePreview()
    {
        QFETCH(bool, ended);
        QFETCH(bool, clear);
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        QVERIFY(!f.PlayClip().isEmpty());
        if (ended)
            QVERIFY(QTest::qWaitFor([&] { return w.PreviewStopped; }, 8000));
        if (clear)
            w.btnClearClick();
        else
            w.btnRemoveClick();
        QCOMPARE(w.lvFiles->topLevelItemCount(), 0);
        // Either change leaves the player fully stopped with no position, and its display widget
        // is taken out of pan1.
        QCOMPARE(w.FFPlayer.State(), psStop);
        QCOMPARE(w.FFPlayer.Position(), qint64(-1));
        QCOMPARE(Look(w), StoppedLook);
        QVERIFY(w.pan1->findChildren<TPlayerDisplay*>().isEmpty());
    }

    void storedVolumeAndMute_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("mute");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("muted");
        // Missing keys give volume 0 and no mute.
        QTest::newRow("missing keys: silent, not muted") << QString() << QString() << 0 << false;
        QTest::newRow("100, muted") << "100"
                                    << "1" << 100 << true;
        // -1 and 200 fall outside the slider's range, and 64 is shown for both.
        QTest::newRow("200 is out of range") << "200"
                                             << "0" << 64 << false;
        QTest::newRow("-1 is out of range") << "-1"
                                            << "0" << 64 << false;
        // Only "1" checks mute; "2" leaves it unchecked.
        QTest::newRow("128, mute 2 leaves the box") << "128"
                                                    << "2" << 128 << false;
    }
    void storedVolumeAndMute()
    {
        QFETCH(QString, volume);
        QFETCH(QString, mute);
        QFETCH(int, shown);
        QFETCH(bool, muted);
        TMainWindowFixture::TSettings settings;
        if (!volume.isNull())
            settings.emplace_back("volume", volume);
        if (!mute.isNull())
            settings.emplace_back("mute", mute);
        TPreviewWindow f(settings);
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        // The slider and the player must agree on every row.
        QCOMPARE(w.trcVolume->maximum(), 128);
        QCOMPARE(w.trcVolume->value(), shown);
        QCOMPARE(w.FFPlayer.AudioVolume(), shown);
        QCOMPARE(w.ckMute->isChecked(), muted);
        QCOMPARE(w.FFPlayer.Mute(), muted);
        // Showing them wrote nothing.
        QCOMPARE(f.Settings().ReadString("settings", "volume", "none"), volume.isNull() ? "none" : volume);
    }

    void volumeAndMuteAreAppliedAndWritten()
    {
        TPreviewWindow f(TMainWindowFixture::TSettings{{"volume", "10"}});
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        // Moving the slider applies the volume to the player at once.
        w.trcVolume->setValue(90);
        QCOMPARE(w.FFPlayer.AudioVolume(), 90);
        // Only the mouse release stores it.
        QCOMPARE(f.Settings().ReadInteger("settings", "volume", -1), 10);
        QTest::mouseRelease(w.trcVolume, Qt::LeftButton, {}, w.trcVolume->rect().center());
        // The write after the release can come later, so the test polls for up to 2 s.
        QVERIFY(
            QTest::qWaitFor([&] { return f.Settings().ReadInteger("settings", "volume", -1) == 90; }, 2000));

        QTest::mouseClick(w.ckMute, Qt::LeftButton);
        QVERIFY(w.FFPlayer.Mute());
        // Each mute click is written at once, as 1 and then 0.
        QCOMPARE(f.Settings().ReadInteger("settings", "mute", -1), 1);
        QTest::mouseClick(w.ckMute, Qt::LeftButton);
        QVERIFY(!w.FFPlayer.Mute());
        QCOMPARE(f.Settings().ReadInteger("settings", "mute", -1), 0);
    }

    void snapshotSavesThePictureOnScreenAndOpensTheFolder()
    {
        TPreviewWindow f;
        // Folders holds each folder the window asks the shell to open.
        TRecordingShell shell;
        SetShell(&shell);
        const QString shots = f.Folder.FilePath("shots");
        f.Settings().WriteString("settings", "SnapOutPutDir", shots);
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        // Nothing on screen: nothing is written.
        w.imgbtnSnapClick();
        QVERIFY(!QDir(shots).exists());
        QVERIFY(shell.Folders.empty());

        QVERIFY(!f.PlayClip().isEmpty());
        QTest::mouseClick(w.imgbtnPAuse, Qt::LeftButton);
        QTest::mouseClick(w.imgbtnSnap, Qt::LeftButton);
        // The shell is unset before the checks, so the window does not keep a pointer to this
        // local object.
        SetShell(nullptr);

        // One snapshot writes four files: full and small, each as BMP and JPEG.
        QCOMPARE(QDir(shots).entryList(QDir::Files, QDir::Name),
                 QStringList(
                     {"Snapshot_full.bmp", "Snapshot_full.jpg", "Snapshot_small.bmp", "Snapshot_small.jpg"}));
        // Full: the decoded size; small: stretched to the panel.
        QCOMPARE(QImageReader(shots + "/Snapshot_full.jpg").size(), QSize(320, 240));
        QCOMPARE(QImageReader(shots + "/Snapshot_small.bmp").size(), w.pan1->size());
        // pan1 is 243x171 here, so the small pictures differ from the 320x240 decoded size.
        QCOMPARE(w.pan1->size(), QSize(243, 171));
        // The folder is opened once and given with a trailing slash.
        QCOMPARE(shell.Folders, std::vector<QString>{shots + "/"});
    }

    void missingPlayerLibrariesAreLoggedAndNothingPlays()
    {
        FFLoader().UnloadOne(libSDL);
        // SDL is unloaded and its check made to fail, while the other libraries still go through
        // the in-process check.
        FFLoader().SetLibraryCheck([](TLibraryType kind) {
            return kind == libSDL ? QStringLiteral("not here") : TFFmpegLoader::CheckLibraryInProcess(kind);
        });
        const QString expected =
            QStringLiteral("Load library %1 error: not here").arg(TFFmpegLoader::LibraryFileName(libSDL));
        {
            TPreviewWindow f;
            QVERIFY(f.Show());
            TfrmMain& w = f.W();
            // Start-up went on and said why.
            QCOMPARE(w.mmoLog->toPlainText(), expected);
            f.Add(TTestMedia::VideoAudioMp4, "clip.mp4");
            QCOMPARE(w.lvFiles->topLevelItemCount(), 1);

            QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
            // Play tries to load again and logs the same message a second time; no file is opened.
            QCOMPARE(w.mmoLog->toPlainText(), expected + QLatin1Char('\n') + expected);
            QCOMPARE(Look(w), StoppedLook);
            QCOMPARE(w.FFPlayer.FileName(), QString());
        }
        // The window is gone by now; clearing the check and reloading SDL returns the loader to
        // normal for the tests that follow in this process.
        FFLoader().SetLibraryCheck({});
        QVERIFY(FFLoader().LoadOne(libSDL));
    }

    void closingTheWindowWhilePlayingEndsCleanly()
    {
        TPreviewWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        QVERIFY(!f.PlayClip().isEmpty());
        // The queued Yes answers the question asked on closing, so close() goes through.
        f.Dialogs.Answers.push_back(TMsgResult::Yes);
        QVERIFY(w.close());
        // Closing stops the player and releases its position before the window is destroyed.
        QCOMPARE(w.FFPlayer.State(), psStop);
        QCOMPARE(w.FFPlayer.Position(), qint64(-1));
        // The window is destroyed here while the fixture is still alive.
        f.Window.reset();
    }

    void destroyingTheWindowWhilePlayingEndsCleanly()
    {
        TPreviewWindow f;
        QVERIFY(f.Show());
        QVERIFY(!f.PlayClip().isEmpty());
        // The window is destroyed while the clip still plays, with no close first.
        f.Window.reset();
        // Events the player had queued for the window are gone with it.
        QTest::qWait(200);
    }
};

QTEST_MAIN(TestMainWindowPreview)
#include "test_main_window_preview.moc"
