/*
 * Drives the program's main window through whole conversion runs the way a user would, then checks
 * what the window showed and what files it wrote. TConversionWindow builds the window over the
 * shipped profile catalogue with a private output folder. It swaps folder opening and power-off
 * for recorders, and offers helpers to pick a profile, slow each task's frames and press Start
 * while sampling the progress window. Each slot adds copied clips, starts or refuses a run, then
 * checks row progress, recorder calls, message boxes, task counts and the ffprobe facts of the
 * outputs.
 */
#include "MainWindowFixture.h"

#include "app/ProfileCatalogue.h"
#include "app/ui/ClarvixApplication.h"
#include "jobs/ConversionRun.h"
#include "jobs/FileListRules.h"
#include "jobs/ui/FrmProgress.h"
#include "jobs/ui/TfmDirectory.h"
#include "platform/ShellOpener.h"
#include "platform/Shutdown.h"
#include "support/FfprobeFacts.h"
#include "support/RobustnessCorpus.h"
#include "support/TestMedia.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>

namespace {

// Reads the catalogue from the source tree; if the file cannot be opened the result is an empty
// array, and the window is then built over no profiles.
QByteArray ShippedCatalogue()
{
    QFile file(QStringLiteral(CLARVIX_SOURCE_DIR "/data/quenvoipodformat.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the progress window showed at one moment of a run.
struct TProgressShot
{
    // Label texts as shown, for example Time "2 Second", Size "512 kb", Number "[2/3]".
    QString Time, Length, Size, Number, File;
    // Value of the per-file progress bar; the tests expect it within 0..100.
    int Bar = 0;
};

// The main window over the shipped catalogue, its own settings and output
// folder, with recorders for opening folders and for the power-off.
struct TConversionWindow : TMainWindowFixture
{
    // The catalogue text is a function-local static, so the pointer from constData stays valid for
    // as long as the window lives.
    TConversionWindow() : TMainWindowFixture({}, Catalogue().constData())
    {
        // Clip() copies into this folder, so it must exist before any clip is made.
        QDir().mkpath(Clips());
        Settings().WriteString("settings", "OutPutDir", Out());
        // From here on folder opening and the power-off only append to Shell.Folders and count in
        // PowerOff.Requests.
        SetShell(&Shell);
        SetShutdown(&PowerOff);
        // Makes the converter report progress often enough that StartAndWatch can catch reports
        // while a task is still going.
        W().CCAVC.SetProgressInterval(100);
    }
    ~TConversionWindow()
    {
        // The window goes first, so anything it does while being destroyed still reaches the
        // recorders rather than the real shell or shutdown.
        Window.reset();
        SetShell(nullptr);
        SetShutdown(nullptr);
    }

    static const QByteArray& Catalogue()
    {
        // Read once per process and shared by every test in this file.
        static const QByteArray text = ShippedCatalogue();
        return text;
    }

    // The picker takes the keyboard focus, which needs an active window.
    bool ShowActive()
    {
        if (!Show())
            return false;
        Window->activateWindow();
        // Returns false if the window never becomes active, and callers wrap this in QVERIFY.
        return QTest::qWaitForWindowActive(Window.get());
    }

    QString Out() const { return Folder.FilePath("out"); }
    QString Clips() const { return Folder.FilePath("clips"); }
    // Returns the path of the copy, which is what gets added to the file list.
    QString Clip(TTestMedia media, const QString& name) const
    {
        return CopyTestMedia(media, QDir(Clips()).filePath(name));
    }
    TfrmMain& W() const { return *Window; }
    // Qt returns nullptr for a row past the end, so Progress() on such a row would dereference
    // null.
    QTreeWidgetItem* Row(int row) const { return W().lvFiles->topLevelItem(row); }
    QString Progress(int row) const { return Row(row)->text(ProgressColumn); }

    // Each frame of every task waits a little, so that the run reports its
    // progress while a task goes and a test can act in the middle of one.
    void SlowDownFrames(int milliseconds, int onlyTask = -1)
    {
        // The previous hook is captured by value and always runs first, so the window's own
        // handling of each frame is kept.
        const TCustomHookEvent hook = W().CCAVC.OnCustomHook;
        W().CCAVC.OnCustomHook = [hook, milliseconds, onlyTask](QObject* sender, PHookInfo info) {
            hook(sender, info);
            // With the default onlyTask of -1 every task is slowed; otherwise only the task with
            // that index is. msleep blocks whichever thread calls the hook.
            if (onlyTask < 0 || info->TaskIndex == onlyTask) {
                info->StopHook = false;
                QThread::msleep(milliseconds);
            }
        };
    }

    // Chooses a profile in the picker as the mouse does: opens it with the
    // arrow, unfolds the category by its glyph, clicks the profile's name.
    void ChooseProfile(int code)
    {
        QListWidget* picker = W().lst1;
        auto rowOf = [picker](const QString& text) {
            for (int i = 0; i < picker->count(); ++i)
                if (picker->item(i)->text() == text)
                    return i;
            // -1 means the text is not in the list, which is the case for a profile whose category
            // is folded.
            return -1;
        };
        // Returns a point x pixels from the item's left edge at its vertical centre: x 8 lands on
        // the fold glyph and x 100 on the name.
        auto at = [picker](int row, int x) {
            const QRect r = picker->visualItemRect(picker->item(row));
            return QPoint(r.left() + x, r.center().y());
        };
        QTest::mouseClick(W().imgbtn1, Qt::LeftButton);
        QVERIFY(picker->isVisible());
        // The category comes from the hundreds of the code: 1 gives category 0, 300 gives 3, 404
        // gives 4, 500 gives 5. Out of range, at() throws.
        const QString category = ProfileCategories().at(size_t(code / 100)).Name;
        const QString name = ProfileNameForCode(code).value_or(QString());
        // Unfolds the category only when the profile row is not already visible.
        if (rowOf(name) < 0) {
            QVERIFY(rowOf(category) >= 0);
            QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, at(rowOf(category), 8));
        }
        QVERIFY2(rowOf(name) >= 0, qPrintable(name));
        // Without scrolling, a row below the visible area would have a rectangle outside the
        // viewport and the click would miss it.
        picker->scrollToItem(picker->item(rowOf(name)));
        QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, at(rowOf(name), 100));
        // The choice counts only once the window has stored the code under FormatCode.
        QCOMPARE(Settings().ReadString("settings", "FormatCode", ""), QString::number(code));
    }

    // Selects an item of a parameter box as the user does.
    static void Choose(QComboBox* box, const QString& item)
    {
        // findText gives -1 for a missing item, which fails here rather than selecting nothing.
        const int index = box->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, because Qt emits that only on user interaction,
        // so the window's handler is triggered by hand.
        emit box->activated(index);
    }

    // Presses a Start button (the tool bar's unless given) and returns once
    // the progress window has closed, with what it showed every few
    // milliseconds meanwhile; `during` may act on each shot.
    std::vector<TProgressShot> StartAndWatch(const std::function<void(const TProgressShot&)>& during = {},
                                             QPushButton* start = nullptr)
    {
        std::vector<TProgressShot> shots;
        QTimer watch;
        // Every 5 ms the timer fires inside the event loop the click below runs, until the
        // progress window closes.
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const TfrmProgress* p = W().ProgressWindow();
            // Samples nothing before there is a visible progress window with its first report.
            if (!p || !p->isVisible() || p->lblProgress->text().isEmpty())
                return;
            TProgressShot shot{p->lblTime->text(),     p->lblLength->text(), p->lblSize->text(),
                               p->lblProgress->text(), p->lblOutput->text(), p->progbarFile->value()};
            // A shot is stored only when the task number or the time changed: "[1/3]" at "0
            // Second" twice gives one shot. `during` still sees every sample.
            if (shots.empty() || shots.back().Number != shot.Number || shots.back().Time != shot.Time)
                shots.push_back(shot);
            if (during)
                during(shot);
        });
        watch.start();
        QTest::mouseClick(start ? start : W().btnStart, Qt::LeftButton);
        // Stopped before the vector leaves, so the callback that captures it by reference cannot
        // fire again.
        watch.stop();
        return shots;
    }

    TRecordingShell Shell;
    TRecordingShutdown PowerOff;
};

// Looks only at the first stream of the given type. A string value is returned as is and any other
// value as an integer, so a missing key gives "0"; the result is empty only when no stream of that
// type exists.
QString StreamValue(const QJsonObject& facts, const QString& type, const QString& key)
{
    for (const QJsonValue& stream : facts["streams"].toArray())
        if (stream["codec_type"].toString() == type)
            return stream[key].isString() ? stream[key].toString() : QString::number(stream[key].toInt());
    return {};
}

// The source as the "File:" label shows it, written out independently.
QString ShownSource(const QString& path)
{
    // Paths under 51 characters are shown whole. A 60-character ".avi" path shows as its first 44
    // characters, "..", then ".avi", 50 in all.
    if (path.size() < 51)
        return path;
    return path.left(44) + ".." + path.mid(path.lastIndexOf('.'));
}

} // namespace

class TestMainWindowConversion : public QObject
{
    Q_OBJECT

private slots:
    void aRunOverThreeFilesWithAChosenProfile_data()
    {
        // Each row picks a profile by code, changes one parameter box, and names what ffprobe must
        // then find in all three outputs.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("box");  // the parameter box changed before Start
        QTest::addColumn<QString>("item"); // and the item chosen in it
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("container");  // a part of ffprobe's format name
        QTest::addColumn<QString>("videoCodec"); // empty: no video
        QTest::addColumn<QString>("frameSize");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<QString>("sampleRate");
        QTest::newRow("iPod H.264, smaller frame") << 1 << "cmbVideoSize"
                                                   << "320x180"
                                                   << "mp4"
                                                   << "mp4"
                                                   << "h264"
                                                   << "320x180"
                                                   << "aac"
                                                   << "44100";
        QTest::newRow("MOV, MP3 sound") << 300 << "cmbAudioEncoder"
                                        << "MP3"
                                        << "mov"
                                        << "mov"
                                        << "mpeg4"
                                        << "640x480"
                                        << "mp3"
                                        << "44100";
        QTest::newRow("AVI, MP2 sound") << 404 << "cmbAudioEncoder"
                                        << "MP2"
                                        << "avi"
                                        << "avi"
                                        << "mpeg4"
                                        << "640x480"
                                        << "mp2"
                                        << "44100";
        // The MP3 profile has no video, so the video columns are empty.
        QTest::newRow("MP3, 22050 Hz") << 500 << "cmbSamplerate"
                                       << "22050"
                                       << "mp3"
                                       << "mp3"
                                       << ""
                                       << ""
                                       << "mp3"
                                       << "22050";
    }

    void aRunOverThreeFilesWithAChosenProfile()
    {
        QFETCH(int, code);
        QFETCH(QString, box);
        QFETCH(QString, item);
        QFETCH(QString, extension);
        QFETCH(QString, container);
        QFETCH(QString, videoCodec);
        QFETCH(QString, frameSize);
        QFETCH(QString, audioCodec);
        QFETCH(QString, sampleRate);

        TConversionWindow f;
        QVERIFY(f.ShowActive());
        TfrmMain& w = f.W();
        const QStringList sources{
            f.Clip(TTestMedia::VideoAudioMp4, "holiday.mp4"),
            f.Clip(TTestMedia::Clip25Fps, "a source whose path is long enough to be cut.avi"),
            f.Clip(TTestMedia::AudioMp3, "song.mp3"),
        };
        // Makes sure the second source exercises the shortening branch of ShownSource.
        QVERIFY(sources[1].size() >= 51);
        w.AddSourceFiles(sources);
        QCOMPARE(w.lvFiles->topLevelItemCount(), 3);

        // Checking and unchecking, ending with every row checked.
        w.lvFiles->setCurrentItem(f.Row(1));
        // A disabled QAction ignores trigger(), so each action is enabled first.
        w.Uncheck1->setEnabled(true);
        w.Uncheck1->trigger();
        QCOMPARE(f.Row(1)->checkState(0), Qt::Unchecked);
        w.ReserveCheck1->setEnabled(true);
        // Triggered twice; only the state after Check1 is asserted.
        w.ReserveCheck1->trigger();
        w.ReserveCheck1->trigger();
        w.Check1->setEnabled(true);
        w.Check1->trigger();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(f.Row(row)->checkState(0), Qt::Checked);

        f.ChooseProfile(code);
        // A failed QVERIFY inside a helper returns only from the helper, so the slot has to stop
        // here itself.
        if (QTest::currentTestFailed())
            return;
        const std::map<QString, QComboBox*> boxes{{"cmbVideoSize", w.cmbVideoSize},
                                                  {"cmbAudioEncoder", w.cmbAudioEncoder},
                                                  {"cmbSamplerate", w.cmbSamplerate}};
        // map::at throws for a box name the table does not hold.
        TConversionWindow::Choose(boxes.at(box), item);
        if (QTest::currentTestFailed())
            return;
        f.SlowDownFrames(8);

        // Returns only once the progress window has closed.
        const std::vector<TProgressShot> shots = f.StartAndWatch();

        // A successful run shows no message box.
        QVERIFY(f.Dialogs.Boxes.empty());
        QVERIFY(!w.ProgressWindow()->isVisible());
        QVERIFY(!shots.empty());
        const QRegularExpression seconds("^\\d+ Second$");
        const QRegularExpression kilobytes("^\\d+ kb$");
        QStringList numbers;
        for (const TProgressShot& shot : shots) {
            QVERIFY2(seconds.match(shot.Time).hasMatch(), qPrintable(shot.Time));
            QVERIFY2(seconds.match(shot.Length).hasMatch(), qPrintable(shot.Length));
            QVERIFY2(kilobytes.match(shot.Size).hasMatch(), qPrintable(shot.Size));
            // The captured digit picks the source: "[2/3]" compares against the shortened form of
            // sources[1].
            const QRegularExpressionMatch number = QRegularExpression("^\\[([1-3])/3\\]$").match(shot.Number);
            QVERIFY2(number.hasMatch(), qPrintable(shot.Number));
            QCOMPARE(shot.File, ShownSource(sources[number.captured(1).toInt() - 1]));
            QVERIFY(shot.Bar >= 0 && shot.Bar <= 100);
            if (!numbers.contains(shot.Number))
                numbers << shot.Number;
        }
        // In task order. A task without pictures to slow down may end before
        // its first report; the first file's pictures are slowed down.
        QVERIFY(!numbers.isEmpty());
        // Plain string sorting orders the numbers correctly because they are single digits.
        QStringList ordered = numbers;
        ordered.sort();
        QCOMPARE(numbers, ordered);
        // With video, the first file's frames are slowed, so its report is always caught, and the
        // first shot carries that source's length.
        if (!videoCodec.isEmpty()) {
            QCOMPARE(numbers.first(), QString("[1/3]"));
            QCOMPARE(shots.front().Length, QString("2 Second"));
        }

        for (int row = 0; row < 3; ++row)
            QCOMPARE(f.Progress(row), QString("100%"));
        QCOMPARE(w.ProgressWindow()->progbarFile->value(), 100);
        // The run's end: the output folder was opened (checked by default), no power-off.
        QTRY_VERIFY(!w.ConversionRun().RunGoing());
        // Exactly one folder was opened, the output folder, because Open stays checked by default.
        QCOMPARE(f.Shell.Folders, std::vector<QString>{f.Out()});
        QCOMPARE(f.PowerOff.Requests, 0);
        // No task is left in the converter after the run.
        QCOMPARE(w.CCAVC.TaskCount(), 0);

        const QStringList bases{"holiday", "a source whose path is long enough to be cut", "song"};
        for (int i = 0; i < 3; ++i) {
            // Each output is named as the source's base, then "_(new).", then the profile's
            // extension.
            const QString output = QDir(f.Out()).filePath(bases[i] + "_(new)." + extension);
            QVERIFY2(QFileInfo::exists(output), qPrintable(output));
            // Destinations are indexed by task, and here the tasks follow the three rows in order.
            QCOMPARE(w.ConversionRun().TaskDestinations()[size_t(i)], output);
            const QJsonObject facts = FfprobeFacts(output);
            QVERIFY2(facts["format"]["format_name"].toString().contains(container),
                     qPrintable(facts["format"]["format_name"].toString()));
            // holiday.mp4 and the .avi clip have pictures; song.mp3 has none, so no video stream
            // is expected from it.
            const bool sourceHasVideo = i < 2;
            const QString expectedVideo = sourceHasVideo ? videoCodec : QString();
            QCOMPARE(StreamValue(facts, "video", "codec_name"), expectedVideo);
            if (!expectedVideo.isEmpty())
                QCOMPARE(StreamValue(facts, "video", "width") + "x" + StreamValue(facts, "video", "height"),
                         frameSize);
            QCOMPARE(StreamValue(facts, "audio", "codec_name"), audioCodec);
            QCOMPARE(StreamValue(facts, "audio", "sample_rate"), sampleRate);
        }
        if (extension == "mov") {
            // A QuickTime file, not an MP4 under another name.
            const QJsonObject facts = FfprobeFacts(QDir(f.Out()).filePath("holiday_(new).mov"));
            // The brand is "qt" followed by two spaces, which tells a QuickTime file apart from an
            // MP4.
            QCOMPARE(facts["format"]["tags"]["major_brand"].toString(), QString("qt  "));
        }
    }

    void cancelDuringTheFirstOfThreeFiles()
    {
        TConversionWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        w.AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "first.mp4"),
                          f.Clip(TTestMedia::Clip25Fps, "second.avi"),
                          f.Clip(TTestMedia::Clip2997Fps, "third.mp4")});
        // Only task 0 is slowed, so the cancel lands while the first file is going.
        f.SlowDownFrames(40, 0);
        // Only the end of the run enables them again.
        for (QPushButton* b : {w.btnAdd, w.btnRemove, w.btnClear, w.btnStart})
            b->setEnabled(false);

        bool cancelled = false;
        bool openChecked = false;
        f.StartAndWatch(
            [&](const TProgressShot& shot) {
                // Acts once, on the first shot of the first file.
                if (cancelled || shot.Number != "[1/3]")
                    return;
                cancelled = true;
                TfrmProgress* p = w.ProgressWindow();
                // Open is recorded as checked before the cancel, yet no folder may be opened
                // afterwards.
                openChecked = p->ckOpen->isChecked();
                // Power-off is checked before Cancel, and the run must still not request it.
                p->ckShutDown->setChecked(true);
                QTest::mouseClick(p->btnCancel, Qt::LeftButton);
            },
            w.SpeedButton1);

        QVERIFY(cancelled);
        QVERIFY(openChecked);
        QVERIFY(!w.ProgressWindow()->isVisible());
        QTRY_VERIFY(!w.ConversionRun().RunGoing());
        for (QPushButton* b : {w.btnAdd, w.btnRemove, w.btnClear, w.btnStart})
            QVERIFY(b->isEnabled());
        for (int row = 0; row < 3; ++row)
            QVERIFY(f.Progress(row) != "100%");
        QVERIFY(f.Shell.Folders.empty());
        QCOMPARE(f.PowerOff.Requests, 0);
        QCOMPARE(w.CCAVC.TaskCount(), 0);

        const std::vector<QString>& outputs = w.ConversionRun().TaskDestinations();
        // The first output exists with h264 video and a positive duration; the other two were
        // never written.
        const QJsonObject facts = FfprobeFacts(outputs[0]);
        QCOMPARE(StreamValue(facts, "video", "codec_name"), QString("h264"));
        QVERIFY(facts["format"]["duration"].toString().toDouble() > 0.0);
        QVERIFY(!QFileInfo::exists(outputs[1]));
        QVERIFY(!QFileInfo::exists(outputs[2]));
        QVERIFY(f.Dialogs.Boxes.empty());
    }

    // A phone's odd-sized picture, a file whose picture never decodes, a
    // camera's clip: the run converts the two it can, the window goes on.
    void aFileThatCannotBeConvertedBetweenTwoThatCan()
    {
        TConversionWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        const QString phone = QDir(f.Clips()).filePath("phone.mov");
        const QString damaged = QDir(f.Clips()).filePath("damaged.webm");
        // Corpus files are copied under new names into the clips folder.
        QVERIFY(QFile::copy(CorpusFile("h264_268x156").Path, phone));
        QVERIFY(QFile::copy(CorpusFile("vp9_garbage").Path, damaged));
        w.AddSourceFiles({phone, damaged, f.Clip(TTestMedia::Clip25Fps, "camera.avi")});
        QCOMPARE(w.lvFiles->topLevelItemCount(), 3);

        f.StartAndWatch();
        QTRY_VERIFY(!w.ConversionRun().RunGoing());
        QCOMPARE(f.Progress(0), QString("100%"));
        QVERIFY(f.Progress(1) != "100%");
        QCOMPARE(f.Progress(2), QString("100%"));
        for (const QString base : {"phone", "camera"}) {
            const QString output = QDir(f.Out()).filePath(base + "_(new).mp4");
            // Both converted outputs are 320 wide, the 268x156 phone source included.
            QCOMPARE(StreamValue(FfprobeFacts(output), "video", "width"), QString("320"));
        }
        QVERIFY(!QFileInfo::exists(QDir(f.Out()).filePath("damaged_(new).mp4")));
        QCOMPARE(w.CCAVC.TaskCount(), 0);

        // The window goes on as before: the two convert once more.
        QVERIFY(w.isVisible());
        for (QPushButton* b : {w.btnAdd, w.btnRemove, w.btnClear, w.btnStart})
            QVERIFY(b->isEnabled());
        // With the undecodable row unchecked, the second run holds only rows 0 and 2.
        f.Row(1)->setCheckState(0, Qt::Unchecked);
        f.StartAndWatch();
        QTRY_VERIFY(!w.ConversionRun().RunGoing());
        QCOMPARE(w.ConversionRun().TaskRows(), (std::vector<int>{0, 2}));
        for (const QString base : {"phone", "camera"})
            QVERIFY(QFileInfo::exists(QDir(f.Out()).filePath(base + "_(new_1).mp4")));
    }

    void startWithNoRowCheckedWarnsAndStartsNothing()
    {
        TConversionWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        w.AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "a.mp4"), f.Clip(TTestMedia::AudioMp3, "b.mp3")});
        w.lvFiles->setCurrentItem(f.Row(0));
        // Enabled first because a disabled action ignores trigger().
        w.UncheckAll1->setEnabled(true);
        w.UncheckAll1->trigger();

        w.Start1->trigger();
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
        QCOMPARE(f.Dialogs.Boxes[0].Text, QString("Please select a file by clicking the check box!"));
        QCOMPARE(f.Dialogs.Boxes[0].Caption, QString("Warning"));
        QCOMPARE(f.Dialogs.Boxes[0].Buttons, TMsgButtons::Ok);
        // A refused Start never creates the progress window.
        QVERIFY(w.ProgressWindow() == nullptr);
        QCOMPARE(w.CCAVC.TaskCount(), 0);
        // An output folder that was never created also lists no files, so this holds either way.
        QVERIFY(QDir(f.Out()).entryList(QDir::Files).isEmpty());
    }

    void aFileGoneSinceItWasAddedEndsStartWithTheErrorMessage()
    {
        TConversionWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        const QString file = f.Clip(TTestMedia::VideoAudioMp4, "moved away.mp4");
        w.AddSourceFiles({f.Clip(TTestMedia::AudioMp3, "stays.mp3"), file});
        // Renamed after adding, so the list keeps a path that no longer exists.
        QVERIFY(QFile::rename(file, file + ".elsewhere"));

        QTest::mouseClick(w.btnStart, Qt::LeftButton);
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
        QVERIFY2(f.Dialogs.Boxes[0].Text.contains("moved away.mp4"), qPrintable(f.Dialogs.Boxes[0].Text));
        // This box carries the application title, unlike the "Warning" box for no checked row.
        QCOMPARE(f.Dialogs.Boxes[0].Caption, ApplicationTitle());
        QVERIFY(w.ProgressWindow() == nullptr);
        QVERIFY(!w.ConversionRun().RunGoing());
        // Even the file that is still there got no progress, so nothing was converted before the
        // check failed.
        QVERIFY(f.Progress(0).isEmpty());
    }

    void startingARunStopsThePreview()
    {
        TConversionWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        w.AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "a.mp4")});
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        // Waits up to 5000 ms for the preview to play.
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPlay; }, 5000));
        bool seen = false;
        TPlayState stateDuringRun = psPlay;
        // The player state is taken on the first shot only, while the run is going.
        f.StartAndWatch([&](const TProgressShot&) {
            if (seen)
                return;
            seen = true;
            stateDuringRun = w.FFPlayer.State();
        });
        QVERIFY(seen);
        QCOMPARE(stateDuringRun, psStop);
        QVERIFY(w.PreviewStopped);
        QVERIFY(w.imgbtnPlay->isEnabled());
        QVERIFY(!w.imgbtnStop->isEnabled());
    }

    void theProgressWindowsSnapshotSavesThePreviewFrameWithoutOpeningTheFolder()
    {
        TConversionWindow f;
        const QString shots = f.Folder.FilePath("shots");
        // Snapshots go to their own folder, apart from the output folder.
        f.Settings().WriteString("settings", "SnapOutPutDir", shots);
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        w.AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "a.mp4")});
        f.SlowDownFrames(20);
        bool snapped = false;
        size_t foldersOpenedBefore = 0, foldersOpenedAfter = 0;
        QStringList written;
        QSize full, small;
        f.StartAndWatch([&](const TProgressShot&) {
            TfrmProgress* p = w.ProgressWindow();
            // Waits until the run has a preview frame and the progress window has a picture to
            // save.
            if (snapped || w.ConversionRun().PreviewFrame().isNull() || p->PreviewCanvas().isNull())
                return;
            snapped = true;
            foldersOpenedBefore = f.Shell.Folders.size();
            // Compares the folder count across the click, so any opening by the snapshot would
            // show.
            QTest::mouseClick(p->imgbtnSnap, Qt::LeftButton);
            foldersOpenedAfter = f.Shell.Folders.size();
            written = QDir(shots).entryList(QDir::Files, QDir::Name);
            full = QImageReader(shots + "/Snapshot_full.bmp").size();
            small = QImageReader(shots + "/Snapshot_small.jpg").size();
            QVERIFY(p->isVisible());
        });
        QVERIFY(snapped);
        QCOMPARE(foldersOpenedAfter, foldersOpenedBefore);
        // Each picture is saved as both BMP and JPG, listed sorted by name.
        QCOMPARE(written, QStringList({"Snapshot_full.bmp", "Snapshot_full.jpg", "Snapshot_small.bmp",
                                       "Snapshot_small.jpg"}));
        // The full snapshot has the size of the run's preview frame.
        QCOMPARE(full, w.ConversionRun().PreviewFrame().size());
        // The progress window's picture, fitted on its background, at the size it is described with.
        QCOMPARE(small, QSize(389, 210));
    }

    void closingTheMainWindowDuringARunStopsIt()
    {
        TConversionWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        w.AddSourceFiles(
            {f.Clip(TTestMedia::VideoAudioMp4, "first.mp4"), f.Clip(TTestMedia::Clip25Fps, "second.avi")});
        f.SlowDownFrames(40);
        // Answers Yes to the question the window asks on closing.
        f.Dialogs.Answers = {TMsgResult::Yes};
        bool closed = false;
        f.StartAndWatch([&](const TProgressShot&) {
            if (closed)
                return;
            closed = true;
            // close() returns true only when the close was accepted.
            QVERIFY(w.close());
        });

        QVERIFY(closed);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.ProgressWindow()->isVisible());
        // Each task still held by the converter must carry the Terminated flag.
        for (int task = 0; task < w.CCAVC.TaskCount(); ++task)
            QVERIFY(w.CCAVC.Task(task)->Terminated);
        for (int row = 0; row < 2; ++row)
            QVERIFY(f.Progress(row) != "100%");
        // Gives late events from the stopped run time to arrive before the checks below.
        QTest::qWait(50);
        // Nothing of the stopped run reaches the closed window any more.
        QVERIFY(f.Shell.Folders.empty());
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1)); // the exit question only
    }

    void theFolderBoxStoresEveryChange()
    {
        TConversionWindow f;
        QVERIFY(f.Show());
        QCOMPARE(f.W().edDirectory->text(), f.Out());
        // setText emits textChanged for a change in code too, and the window stores each change at
        // once.
        f.W().edDirectory->setText("/srv/media/converted");
        QCOMPARE(f.Settings().ReadString("settings", "OutPutDir", ""), QString("/srv/media/converted"));
    }

    void browsStoresAndShowsANewFolderOnly_data()
    {
        QTest::addColumn<QString>("pick"); // "other", "shown" or "cancel"
        QTest::addColumn<bool>("changed");
        QTest::newRow("another folder") << "other" << true;
        QTest::newRow("the folder shown") << "shown" << false;
        QTest::newRow("Cancel") << "cancel" << false;
    }

    void browsStoresAndShowsANewFolderOnly()
    {
        QFETCH(QString, pick);
        QFETCH(bool, changed);
        TConversionWindow f;
        QVERIFY(f.Show());
        const QString other = f.Folder.FilePath("elsewhere");
        QVERIFY(QDir().mkpath(other));
        QVERIFY(QDir().mkpath(f.Out()));
        // Stored behind the window's back: only a real change writes.
        f.Settings().WriteString("settings", "OutPutDir", "/stored/before");

        TfmDirectory* picker = nullptr;
        // A zero-delay timer fires inside the modal loop that the Browse click starts, where the
        // picker is the active modal widget.
        QTimer::singleShot(0, [&] {
            picker = qobject_cast<TfmDirectory*>(QApplication::activeModalWidget());
            if (!picker)
                return;
            if (pick == "cancel") {
                picker->btnCancelClick();
                return;
            }
            // Choosing the folder already shown counts as no change.
            picker->SelectFolder(pick == "other" ? other : f.Out());
            picker->btnOkClick();
        });
        QTest::mouseClick(f.W().btnBrows, Qt::LeftButton);

        QVERIFY(picker);
        QCOMPARE(f.W().edDirectory->text(), changed ? other : f.Out());
        QCOMPARE(f.Settings().ReadString("settings", "OutPutDir", ""),
                 changed ? other : QString("/stored/before"));

        // The picker is made once and kept.
        TfmDirectory* again = nullptr;
        // Cancels the second opening at once; only the object's identity is compared.
        QTimer::singleShot(0, [&] {
            again = qobject_cast<TfmDirectory*>(QApplication::activeModalWidget());
            if (again)
                again->btnCancelClick();
        });
        QTest::mouseClick(f.W().btnBrows, Qt::LeftButton);
        QCOMPARE(again, picker);
    }

    void openShowsTheStoredFolderWhenTheBoxHoldsMoreThanTwoCharacters()
    {
        TConversionWindow f;
        QVERIFY(f.Show());
        f.Settings().WriteString("settings", "OutPutDir", "/read/again");
        // Open uses the stored setting, not the box's text.
        QTest::mouseClick(f.W().btnOpen, Qt::LeftButton);
        QCOMPARE(f.Shell.Folders, std::vector<QString>{"/read/again"});

        // "/x" has only two characters, so Open does nothing and the count stays at one.
        f.W().edDirectory->setText("/x");
        QTest::mouseClick(f.W().btnOpen, Qt::LeftButton);
        QCOMPARE(f.Shell.Folders.size(), size_t(1));
    }
};

int main(int argc, char** argv)
{
    // Runs offscreen unless a platform is already set, in which case that setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's application object: exceptions of handlers reach the
    // application-wide message as they do in the program.
    TClarvixApplication app(argc, argv);
    TestMainWindowConversion test;
    // Runs every slot of the test object against the application made above.
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window_conversion.moc"
