#include "effects/ui/FrmTrim.h"

#include "jobs/FileListRules.h"
#include "jobs/ui/FileListItem.h"
#include "player/PlayTime.h"
#include "player/ui/SeekBar.h"
#include "player/ui/TPlayerDisplay.h"
#include "support/PlayTimeText.h"
#include "support/TemporaryFolder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

constexpr qint64 Second = 1000000;
const QString ZeroTime = QStringLiteral("00:00:00");

QString TwentySecondClip()
{
    return GeneratedClip(QStringLiteral("testsrc2"), QSize(128, 96), 20);
}
// Plain grey, so that the green crop frame stands out after the player's
// YUV round trip has mixed its colour with its neighbours'.
QString GreyClip(int seconds)
{
    return GeneratedClip(QStringLiteral("color=c=gray"), QSize(128, 96), seconds);
}

// "...HH:MM:SS.mmm" at the end of a label back to microseconds; -1 for any other text.
qint64 LabelTime(const QString& text)
{
    return PlayTimeOfText(text, QStringLiteral("Time:    "));
}

// The crop frame's green, also after a YUV 4:2:0 round trip over grey (its
// colour then shared with the neighbouring column or row).
bool IsCropGreen(QRgb pixel)
{
    return qGreen(pixel) - qMax(qRed(pixel), qBlue(pixel)) > 30;
}

// Whether the left and top lines of a crop frame at (left, top) are green
// along their middle stretch (the picture may have been through YUV).
bool HasCropFrame(const QImage& frame, int left, int top, int right, int bottom)
{
    if (frame.isNull() || frame.width() <= left + right || frame.height() <= top + bottom)
        return false;
    const int midY = (top + frame.height() - bottom) / 2;
    const int midX = (left + frame.width() - right) / 2;
    for (int dy = -4; dy <= 4; ++dy)
        if (!IsCropGreen(frame.pixel(left, midY + dy)) || !IsCropGreen(frame.pixel(left - 1, midY + dy)))
            return false;
    for (int dx = -4; dx <= 4; ++dx)
        if (!IsCropGreen(frame.pixel(midX + dx, top)) || !IsCropGreen(frame.pixel(midX + dx, top - 1)))
            return false;
    return true;
}

QImage GreyFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_BGR888);
    frame.fill(QColor(100, 100, 100));
    return frame;
}

// Runs `action` once the modal window has finished showing (the player
// runs queued calls while it opens the file) and plays; gives up after 5 s
// by rejecting the window.
void WhenPlaying(TfrmTrim& w, const std::function<void()>& action)
{
    auto* poll = new QTimer(&w);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, &w, [poll, waited, &w, action] {
        const bool shown = w.isVisible() && !w.lblSourceName->text().isEmpty() && w.FFPlayer.Position() > 0;
        if (!shown && waited.elapsed() < 5000)
            return;
        poll->deleteLater();
        poll->stop();
        if (shown)
            action();
        else
            w.reject();
    });
    poll->start(20);
}

// The crop both effect tests outline: 16 pixels off the sides, 8 off the
// top and the bottom.
void CropMargins(TlvFilesRecord& r)
{
    r.CropLeft = 16;
    r.CropTop = 8;
    r.CropRight = 16;
    r.CropBottom = 8;
}

// The trim editor over a list of its own (the main window's columns), as the
// main window hands it its list.
struct TTrimFixture
{
    TTrimFixture() : Window(&List)
    {
        List.setColumnCount(5);
        List.resize(600, 200);
    }
    ~TTrimFixture() { Window.close(); }

    // A selected row for the file whose record `edit` changes from a new row's.
    TFileListItem* AddRow(const QString& file, const std::function<void(TlvFilesRecord&)>& edit = {})
    {
        TlvFilesRecord record = NewJobRecord(0, file, file + QStringLiteral(".out.mp4"), 20 * Second, "lbox");
        if (edit)
            edit(record);
        const QStringList texts = NewRowTexts(record);
        auto* row = new TFileListItem(texts, std::move(record));
        List.addTopLevelItem(row);
        List.clearSelection();
        List.setCurrentItem(row);
        return row;
    }

    // A row whose record holds a trim from 10 s to 15 s, its column showing
    // the 5 s as an earlier Ok left it.
    TFileListItem* AddTrimmedRow()
    {
        TFileListItem* row = AddRow(TwentySecondClip(), [](TlvFilesRecord& r) {
            r.StartTime = 10 * Second;
            r.TrimDuration = 5 * Second;
        });
        row->setText(TrimmedLengthColumn, QStringLiteral("5"));
        return row;
    }

    // Shows the editor (not modally: the test goes on) and waits until it plays.
    bool ShowPlaying()
    {
        Window.show();
        return WaitForPosition(0);
    }

    bool WaitForPosition(qint64 above, int timeout = 5000)
    {
        return QTest::qWaitFor([&] { return Window.FFPlayer.Position() > above; }, timeout);
    }

    // Seeks and pauses where it landed; the position, -1 when it never got there.
    qint64 PauseAt(qint64 target)
    {
        Window.imgbtnpauseClick();
        if (!QTest::qWaitFor([&] { return Window.FFPlayer.State() == psPause; }, 5000))
            return -1;
        Window.FFPlayer.Seek(0, true, target);
        if (!QTest::qWaitFor([&] { return qAbs(Window.FFPlayer.Position() - target) < Second / 2; }, 5000))
            return -1;
        return Window.FFPlayer.Position();
    }

    QStringList Boxes() const
    {
        return {Window.edtStart->text(), Window.edtEnd->text(), Window.edtTrimLength->text()};
    }

    QTreeWidget List;
    TfrmTrim Window;
};

} // namespace

class TestTrimEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InstallPlayerDisplay();
        // Made once, before the first window plays.
        QVERIFY(!TwentySecondClip().isEmpty());
        QVERIFY(!GreyClip(1).isEmpty());
        QVERIFY(!GreyClip(4).isEmpty());
    }

    void showingTakesTheRecordsMarks()
    {
        TTrimFixture f;
        TFileListItem* row = f.AddTrimmedRow();
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;

        QCOMPARE(f.Boxes(), QStringList({"00:00:10.000", "00:00:15.000", "00:00:05.000"}));
        QVERIFY2(qAbs(w.FileDuration - 20 * Second) < Second / 10,
                 qPrintable(QString::number(w.FileDuration)));
        QCOMPARE(w.lblLength->text(), QStringLiteral("Duration:    ") + FormatPlayTime(w.FileDuration));
        // The bar has a position per pixel; the selection lies at half and
        // three quarters of it.
        QCOMPARE(w.trcPreview->maximum(), TfrmTrim::PreviewWidth);
        QVERIFY2(qAbs(w.trcPreview->SelStart() - TfrmTrim::PreviewWidth / 2) <= 1,
                 qPrintable(QString::number(w.trcPreview->SelStart())));
        QVERIFY2(qAbs(w.trcPreview->SelEnd() - TfrmTrim::PreviewWidth * 3 / 4) <= 1,
                 qPrintable(QString::number(w.trcPreview->SelEnd())));
        // From the beginning, playing, into the black panel it fills.
        QVERIFY(w.FFPlayer.Position() < 3 * Second);
        QVERIFY(!w.imgbtnPlay->isEnabled());
        QVERIFY(w.imgbtnpause->isEnabled());
        QCOMPARE(w.FFPlayer.ScreenWidth(), TfrmTrim::PreviewWidth);
        QCOMPARE(w.FFPlayer.ScreenHeight(), TfrmTrim::PreviewHeight);
        QCOMPARE(w.imgPreview->findChildren<TPlayerDisplay*>().size(), 1);
        QVERIFY(
            QTest::qWaitFor([&] { return w.lblPTS->text().startsWith(QStringLiteral("Time:    ")); }, 3000));
        QVERIFY(LabelTime(w.lblPTS->text()) >= 0);
        // Showing writes nothing.
        QCOMPARE(row->Record().StartTime, 10 * Second);
        QCOMPARE(row->Record().TrimDuration, 5 * Second);
        QCOMPARE(row->text(TrimmedLengthColumn), QStringLiteral("5"));
    }

    void controlsAndTexts()
    {
        TTrimFixture f;
        TfrmTrim& w = f.Window;
        f.AddRow(TwentySecondClip());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Trim"));
        QCOMPARE(w.size(), QSize(615, 435));
        QVERIFY(w.isModal());
        QCOMPARE(w.imgPreview->size(), QSize(372, 260));
        QCOMPARE(w.imgPreview->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(w.trcPreview->width(), 372);
        QCOMPARE(w.trcPreview->objectName(), QStringLiteral("trcPreview"));
        QCOMPARE(w.imgbtnPlay->toolTip(), QStringLiteral("play"));
        QCOMPARE(w.imgbtnpause->toolTip(), QStringLiteral("pause"));
        const QList<std::pair<QPushButton*, const char*>> buttons = {
            {w.btnOk1, "&Ok"}, {w.btnOk2, "&Ok"},       {w.btnReset, "&Reset"},
            {w.btnOk, "Ok"},   {w.btnCancel, "Cancel"}, {w.btnDefault, "&Default"}};
        for (const auto& [b, text] : buttons)
            QCOMPARE(b->text(), QString::fromLatin1(text));
        for (QLineEdit* box : {w.edtStart, w.edtEnd, w.edtTrimLength})
            QVERIFY(!box->isEnabled());
        QStringList captions;
        for (const QLabel* l : w.findChildren<QLabel*>())
            captions << l->text();
        for (const char* caption : {"Set Start Time:", "Set End Time:", "Trim Length:"})
            QVERIFY2(captions.contains(QString::fromLatin1(caption)), caption);
        QCOMPARE(captions.count(QStringLiteral("(HH:MM:SS)")), 3);
        // The length box in the light 3-D colour with black text, though disabled.
        const QPalette length = w.edtTrimLength->palette();
        QCOMPARE(length.color(QPalette::Disabled, QPalette::Base), w.palette().color(QPalette::Light));
        QCOMPARE(length.color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
    }

    void theNameIsShortenedPast50Characters()
    {
        TTemporaryFolder folder;
        const QString longName =
            QDir(folder.Path()).filePath(QStringLiteral("a_rather_long_name_for_a_clip_to_trim_down.mp4"));
        QVERIFY(longName.size() > 50);
        QVERIFY(QFile::copy(TwentySecondClip(), longName));
        TTrimFixture f;
        f.AddRow(longName);
        QVERIFY(f.ShowPlaying());
        QCOMPARE(f.Window.lblSourceName->text(), longName.left(44) + QStringLiteral("...mp4  "));
        QCOMPARE(f.Window.lblSourceName->width(), TfrmTrim::ShortenedNameWidth);

        // A short path is shown whole.
        const QString shortName =
            QStringLiteral("/tmp/trim_editor_%1.mp4").arg(QCoreApplication::applicationPid());
        QFile::remove(shortName);
        QVERIFY(QFile::copy(TwentySecondClip(), shortName));
        TTrimFixture g;
        g.AddRow(shortName);
        QVERIFY(g.ShowPlaying());
        QCOMPARE(g.Window.lblSourceName->text(), shortName);
        g.Window.close();
        QFile::remove(shortName);
    }

    void settingTheMarksAndOk_data()
    {
        QTest::addColumn<qint64>("storedStart");
        QTest::addColumn<qint64>("storedLength");
        QTest::addColumn<qint64>("seekTo");
        QTest::addColumn<bool>("takeStart");
        QTest::addColumn<bool>("takeEnd");
        QTest::addColumn<bool>("lengthFromZero"); // else from the stored start
        QTest::newRow("only an end: a length from 0")
            << qint64(0) << qint64(0) << qint64(4'500'000) << false << true << true;
        QTest::newRow("an end before the start: the start to the end of the file")
            << 10 * Second << 5 * Second << qint64(4'500'000) << false << true << false;
        QTest::newRow("a start, the end kept")
            << qint64(0) << 15 * Second << qint64(6'500'000) << true << false << false;
    }
    void settingTheMarksAndOk()
    {
        QFETCH(qint64, storedStart);
        QFETCH(qint64, storedLength);
        QFETCH(qint64, seekTo);
        QFETCH(bool, takeStart);
        QFETCH(bool, takeEnd);
        TTrimFixture f;
        TFileListItem* row = f.AddRow(TwentySecondClip(), [&](TlvFilesRecord& r) {
            r.StartTime = storedStart;
            r.TrimDuration = storedLength;
        });
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;
        const QString lengthBefore = w.edtTrimLength->text();
        const qint64 at = f.PauseAt(seekTo);
        QVERIFY(at > 0);
        const qint64 storedEnd = storedLength > 0 ? storedStart + storedLength : w.FileDuration;
        const int barMaximum = w.trcPreview->maximum();
        const auto onBar = [&](qint64 t) { return int(qint64(barMaximum) * t / w.FileDuration); };

        if (takeStart)
            QTest::mouseClick(w.btnOk1, Qt::LeftButton);
        if (takeEnd)
            QTest::mouseClick(w.btnOk2, Qt::LeftButton);
        const qint64 start = takeStart ? at : storedStart;
        const qint64 end = takeEnd ? at : storedEnd;
        QCOMPARE(w.TrimStart, start);
        QCOMPARE(w.TrimEnd, end);
        QCOMPARE(w.edtStart->text(), FormatPlayTime(start));
        QCOMPARE(w.edtEnd->text(), FormatPlayTime(end));
        // The length box follows only marks in order.
        QCOMPARE(w.edtTrimLength->text(), start < end ? FormatPlayTime(end - start) : lengthBefore);
        // The selection marks the chosen part (the bar stays where it was).
        QCOMPARE(w.trcPreview->value(), 0);
        QCOMPARE(w.trcPreview->SelStart(), onBar(start));
        QCOMPARE(w.trcPreview->SelEnd(), onBar(end));

        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        const TlvFilesRecord& record = row->Record();
        QCOMPARE(record.StartTime, start);
        if (start < end) {
            QCOMPARE(record.TrimDuration, end - start);
            QCOMPARE(row->text(TrimmedLengthColumn), QString::number((end - start) / Second));
        } else {
            // From the start to the end of the file, which the column says.
            QCOMPARE(record.TrimDuration, qint64(0));
            QCOMPARE(row->text(TrimmedLengthColumn), QString::number((w.FileDuration - start) / Second));
        }
    }

    void takingTheStartAtPosition0ChangesNothing()
    {
        TTrimFixture f;
        TFileListItem* row = f.AddTrimmedRow();
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;
        f.Window.imgbtnpauseClick();
        w.FFPlayer.Seek(4, true, 0);
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.Position() == 0; }, 5000));
        const int selStart = w.trcPreview->SelStart();
        QTest::mouseClick(w.btnOk1, Qt::LeftButton);
        QCOMPARE(w.TrimStart, 10 * Second);
        QCOMPARE(f.Boxes(), QStringList({"00:00:10.000", "00:00:15.000", "00:00:05.000"}));
        QCOMPARE(w.trcPreview->SelStart(), selStart);
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(row->Record().StartTime, 10 * Second);
        QCOMPARE(row->Record().TrimDuration, 5 * Second);
        QCOMPARE(row->text(TrimmedLengthColumn), QStringLiteral("5"));
    }

    void anEndWithin1msOfTheFilesEndStoresNoLength()
    {
        TTrimFixture f;
        TFileListItem* row = f.AddRow(TwentySecondClip());
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;
        // No picture lies that close to the end: the mark is set as the end
        // button would set it.
        w.TrimStart = 0;
        w.TrimEnd = w.FileDuration - 999;
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(row->Record().StartTime, qint64(0));
        QCOMPARE(row->Record().TrimDuration, qint64(0));
        // The whole file is converted, and the column says so.
        QCOMPARE(row->text(TrimmedLengthColumn), QString::number(w.FileDuration / Second));
    }

    void resetAndDefaultChooseTheWholeFile_data()
    {
        QTest::addColumn<bool>("useDefault");
        QTest::newRow("&Reset") << false;
        QTest::newRow("&Default") << true;
    }
    void resetAndDefaultChooseTheWholeFile()
    {
        QFETCH(bool, useDefault);
        TTrimFixture f;
        TFileListItem* row = f.AddTrimmedRow();
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;
        QTest::mouseClick(useDefault ? w.btnDefault : w.btnReset, Qt::LeftButton);
        const QString whole = FormatPlayTime(w.FileDuration);
        QCOMPARE(f.Boxes(), QStringList({ZeroTime, whole, whole}));
        QCOMPARE(w.trcPreview->SelStart(), 0);
        QCOMPARE(w.trcPreview->SelEnd(), w.trcPreview->maximum());
        // Only Ok writes.
        QCOMPARE(row->Record().StartTime, 10 * Second);

        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(row->Record().StartTime, qint64(0));
        QCOMPARE(row->Record().TrimDuration, qint64(0));
        QCOMPARE(row->text(TrimmedLengthColumn), QStringLiteral("20"));
    }

    void cancelAndCloseWriteNothing_data()
    {
        QTest::addColumn<bool>("titleBarClose");
        QTest::newRow("Cancel") << false;
        QTest::newRow("title-bar close") << true;
    }
    void cancelAndCloseWriteNothing()
    {
        QFETCH(bool, titleBarClose);
        TTrimFixture f;
        TFileListItem* row = f.AddTrimmedRow();
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;
        QTest::mouseClick(w.btnReset, Qt::LeftButton);
        if (titleBarClose)
            w.close();
        else
            QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(row->Record().StartTime, 10 * Second);
        QCOMPARE(row->Record().TrimDuration, 5 * Second);
        QCOMPARE(row->text(TrimmedLengthColumn), QStringLiteral("5"));
        // Closing stops the player.
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.Position() == -1; }, 5000));
    }

    void releasingTheBarSeeksToItsShareOfTheDuration()
    {
        TTrimFixture f;
        f.AddRow(TwentySecondClip());
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;
        QVERIFY(w.FFPlayer.Position() < 3 * Second);
        w.trcPreview->setValue(w.trcPreview->maximum() / 2);
        QTest::mouseRelease(w.trcPreview, Qt::LeftButton, {}, w.trcPreview->rect().center());
        // Half of 20 s; playing on would take many seconds to get there.
        QVERIFY2(QTest::qWaitFor([&] { return LabelTime(w.lblPTS->text()) >= 9'500'000; }, 2000),
                 qPrintable(w.lblPTS->text()));
        QVERIFY2(LabelTime(w.lblPTS->text()) < 11'500'000, qPrintable(w.lblPTS->text()));
        QVERIFY(w.lblPTS->text().startsWith(QStringLiteral("Time:    ")));

        // A release over another window's bar of the same name is not the editor's.
        TSeekBar other;
        other.setObjectName(QStringLiteral("trcPreview"));
        other.setRange(0, 100);
        other.setValue(0);
        other.show();
        w.trcPreview->setValue(w.trcPreview->maximum() / 10);
        QTest::mouseRelease(&other, Qt::LeftButton, {}, other.rect().center());
        QTest::qWait(300);
        QVERIFY2(LabelTime(w.lblPTS->text()) >= 9'500'000, qPrintable(w.lblPTS->text()));
    }

    void thePreviewShowsTheRowsEffects()
    {
        TTrimFixture f;
        TFileListItem* row = f.AddRow(GreyClip(4), [](TlvFilesRecord& r) {
            CropMargins(r);
            r.Brightness = 400;
        });
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;

        // A known frame through the hook: the green frame at the margins and
        // the picture brighter inside and out.
        QImage frame = GreyFrame(128, 96);
        w.FFPlayerHook(nullptr, &frame, 0);
        QVERIFY(HasCropFrame(frame, 16, 8, 16, 8));
        QCOMPARE(frame.pixelColor(15, 50), QColor(0, 128, 0));
        QCOMPARE(frame.pixelColor(60, 88), QColor(0, 128, 0)); // bottom line: rows 87 and 88
        QVERIFY(frame.pixelColor(60, 50).red() > 100);
        QVERIFY(frame.pixelColor(2, 2).green() > 100);
        QCOMPARE(frame.pixelColor(60, 50).red(), frame.pixelColor(2, 2).red());

        // The pictures the player shows carry it too.
        QVERIFY(
            QTest::qWaitFor([&] { return HasCropFrame(*w.FFPlayer.CurrentFrame(), 16, 8, 16, 8); }, 3000));
        // The record is read when the window is shown, not by the hook.
        row->Record().CropLeft = 40;
        QImage again = GreyFrame(128, 96);
        w.FFPlayerHook(nullptr, &again, 0);
        QVERIFY(HasCropFrame(again, 16, 8, 16, 8));
    }

    void noEffectsAfterTheEndUntilPlay()
    {
        TTrimFixture f;
        f.AddRow(GreyClip(1), [](TlvFilesRecord& r) {
            CropMargins(r);
            r.TrimDuration = 500'000;
        });
        QVERIFY(f.ShowPlaying());
        TfrmTrim& w = f.Window;
        const QStringList marks = f.Boxes();
        QVERIFY(QTest::qWaitFor([&] { return w.PreviewEnded.load(); }, 6000));

        QVERIFY(w.imgbtnPlay->isEnabled());
        QVERIFY(!w.imgbtnpause->isEnabled());
        QVERIFY(!w.trcPreview->isEnabled());
        QCOMPARE(w.trcPreview->value(), 0);
        QCOMPARE(w.trcPreview->SelStart(), w.trcPreview->SelEnd());
        QCOMPARE(w.lblPTS->text(), ZeroTime);
        QCOMPARE(w.lblLength->text(), ZeroTime);
        QCOMPARE(f.Boxes(), marks);
        QCOMPARE(w.TrimEnd, qint64(500'000));
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPause; }, 5000));
        // Rewound to its first picture, shown as decoded.
        QVERIFY(
            QTest::qWaitFor([&] { return !HasCropFrame(*w.FFPlayer.CurrentFrame(), 16, 8, 16, 8); }, 3000));
        QTest::qWait(300);
        QVERIFY(!HasCropFrame(*w.FFPlayer.CurrentFrame(), 16, 8, 16, 8));
        QImage frame = GreyFrame(128, 96);
        const QImage untouched = frame.copy();
        w.FFPlayerHook(nullptr, &frame, 0);
        QCOMPARE(frame, untouched);

        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        QVERIFY(!w.PreviewEnded);
        QVERIFY(!w.imgbtnPlay->isEnabled());
        QVERIFY(w.imgbtnpause->isEnabled());
        QVERIFY(w.trcPreview->isEnabled());
        w.FFPlayerHook(nullptr, &frame, 0);
        QVERIFY(HasCropFrame(frame, 16, 8, 16, 8));
        QVERIFY(
            QTest::qWaitFor([&] { return HasCropFrame(*w.FFPlayer.CurrentFrame(), 16, 8, 16, 8); }, 3000));
    }

    void theWindowIsShownAgainWithTheRecordsMarks()
    {
        TTrimFixture f;
        TFileListItem* row = f.AddTrimmedRow();
        TfrmTrim& w = f.Window;
        QStringList firstBoxes;
        QStringList secondBoxes;
        qint64 secondStartPosition = -1;
        bool secondPlaying = false;
        // Modal, as the main window shows it: the test acts from inside.
        WhenPlaying(w, [&] {
            f.WaitForPosition(Second); // well past the start
            firstBoxes = f.Boxes();
            QTest::mouseClick(w.btnReset, Qt::LeftButton);
            QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        });
        QCOMPARE(w.exec(), int(QDialog::Rejected));
        WhenPlaying(w, [&] {
            secondStartPosition = w.FFPlayer.Position();
            secondPlaying = !w.imgbtnPlay->isEnabled() && w.imgbtnpause->isEnabled();
            secondBoxes = f.Boxes();
            QTest::mouseClick(w.btnOk, Qt::LeftButton);
        });
        QCOMPARE(w.exec(), int(QDialog::Accepted));

        const QStringList stored{"00:00:10.000", "00:00:15.000", "00:00:05.000"};
        QCOMPARE(firstBoxes, stored);
        QCOMPARE(secondBoxes, stored);
        QVERIFY2(secondStartPosition > 0 && secondStartPosition < Second,
                 qPrintable(QString::number(secondStartPosition)));
        QVERIFY(secondPlaying);
        QCOMPARE(row->Record().StartTime, 10 * Second);
        QCOMPARE(row->Record().TrimDuration, 5 * Second);
    }

    void aFileThatCannotBeOpenedKeepsTheRowsTrim_data()
    {
        QTest::addColumn<bool>("removed"); // else not a media file
        QTest::newRow("removed from the disk after it was added") << true;
        QTest::newRow("not a media file") << false;
    }
    void aFileThatCannotBeOpenedKeepsTheRowsTrim()
    {
        QFETCH(bool, removed);
        TTrimFixture f;
        TfrmTrim& w = f.Window;
        // The last showing leaves its file's marks and length in the window.
        f.AddTrimmedRow();
        QVERIFY(f.ShowPlaying());
        w.close();

        TTemporaryFolder folder;
        const QString file = folder.FilePath(QStringLiteral("clip.mp4"));
        if (removed) {
            CopyTestMedia(TTestMedia::VideoAudioMp4, file);
        } else {
            QFile broken(file);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a media file");
        }
        TFileListItem* row = f.AddRow(file, [](TlvFilesRecord& r) {
            r.StartTime = 3 * Second;
            r.TrimDuration = 4 * Second;
        });
        row->setText(TrimmedLengthColumn, QStringLiteral("4"));
        if (removed)
            QVERIFY(QFile::remove(file));
        w.show();
        QCOMPARE(w.FileDuration, qint64(0));
        QCOMPARE(f.Boxes(), QStringList({ZeroTime, ZeroTime, ZeroTime}));
        QVERIFY(w.lblSourceName->text().isEmpty());
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // Nothing was shown to choose from: the trim stays, and so does what
        // the column says of it.
        QCOMPARE(row->Record().StartTime, 3 * Second);
        QCOMPARE(row->Record().TrimDuration, 4 * Second);
        QCOMPARE(row->text(TrimmedLengthColumn), QStringLiteral("4"));
    }

    void aFileOfUnknownLengthStoresNoTrimAndTheColumnSaysSo()
    {
        // Its marks cannot be placed: Ok stores the whole file, and the
        // column shows the whole file as the row was added with, not the
        // trim an earlier Ok left there.
        TTrimFixture f;
        TfrmTrim& w = f.Window;
        TFileListItem* row = f.AddTrimmedRow();
        QVERIFY(f.ShowPlaying());
        w.FileDuration = -1;
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(row->Record().StartTime, qint64(0));
        QCOMPARE(row->Record().TrimDuration, qint64(0));
        QCOMPARE(row->text(TrimmedLengthColumn), QStringLiteral("20"));
    }

    void theSeekBarIsUsableOnEveryShowingAfterOneThatPlayedToTheEnd()
    {
        TTrimFixture f;
        f.AddRow(GreyClip(1));
        TfrmTrim& w = f.Window;
        QVERIFY(f.ShowPlaying());
        QVERIFY(QTest::qWaitFor([&] { return w.PreviewEnded.load(); }, 6000));
        QVERIFY(!w.trcPreview->isEnabled());
        w.close();

        QVERIFY(f.ShowPlaying());
        QVERIFY(w.trcPreview->isEnabled());
        QVERIFY(w.imgbtnpause->isEnabled());
    }

    void closingWhilePlayingEndsCleanly_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("closed, then destroyed at once") << true;
        QTest::newRow("destroyed while playing (program end)") << false;
    }
    void closingWhilePlayingEndsCleanly()
    {
        QFETCH(bool, closeFirst);
        QTreeWidget list;
        list.setColumnCount(5);
        const QString file = TwentySecondClip();
        TlvFilesRecord record = NewJobRecord(0, file, file + QStringLiteral(".out.mp4"), 20 * Second, "lbox");
        record.Brightness = 400;
        record.CropLeft = 16;
        const QStringList texts = NewRowTexts(record);
        list.addTopLevelItem(new TFileListItem(texts, std::move(record)));
        auto* w = new TfrmTrim(&list);
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->FFPlayer.Position() > 0; }, 5000));
        if (closeFirst)
            w->close();
        delete w;
        // Nothing arrives for the window afterwards.
        QTest::qWait(300);
    }
};

QTEST_MAIN(TestTrimEditor)
#include "test_trim_editor.moc"
