/*
 * Drives the crop dialog TfrmCrop as a user would. Each test builds a one-row file list whose item
 * carries a TlvFilesRecord and opens the window on it. It then works the margin spin boxes, the
 * rectangle tracker, the buttons and the seek bar, and reads back what the window left in the
 * record. The spin boxes hold margins in preview pixels, which Ok copies to the EditCrop fields,
 * while the Crop fields get them scaled to the source video and made even. Playback tests poll the
 * window's player and frame copy with qWaitFor, because pictures arrive over time.
 */
#include "effects/ui/FrmCrop.h"

#include "effects/ui/RectTracker.h"
#include "jobs/RecordPreview.h"
#include "jobs/ui/FileListItem.h"
#include "player/ui/SeekBar.h"
#include "player/ui/TPlayerDisplay.h"
#include "support/TemporaryFolder.h"
#include "support/TestMedia.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A 640x480 clip with sound: the frame size of the worked crop example.
QString Clip640x480()
{
    // Two seconds long with sound. A 640x480 frame fits the 370x253 preview with a 336x251 picture
    // area.
    return GeneratedClip(QStringLiteral("testsrc2"), QSize(640, 480), 2, true);
}

// A plain grey picture (128, 128, 128), so that an effect's result is known everywhere.
QString GreyClip()
{
    // Flat colour at 320x240, so the preview test knows every pixel before and after the row's
    // effects.
    return GeneratedClip(QStringLiteral("color=c=gray"), QSize(320, 240), 3);
}

// A file list with one row for the file and the crop editor opened on it.
struct TCropEditor
{
    // Declared before Window, so it is built first and destroyed last. The window is given &List
    // and is gone before the list is.
    QTreeWidget List;
    std::unique_ptr<TfrmCrop> Window;

    explicit TCropEditor(const QString& file, const std::function<void(TlvFilesRecord&)>& edit = {})
    {
        TlvFilesRecord record;
        record.FileName = file;
        if (edit)
            edit(record);
        // The only item in the list; Record() relies on it being topLevelItem(0).
        List.addTopLevelItem(new TFileListItem({file, "", "", "", ""}, record));
        // edit has already run, so the stored values are in the row when the window opens on it.
        Window = std::make_unique<TfrmCrop>(&List);
        Window->show();
    }

    TfrmCrop& W() const { return *Window; }
    // Reads through the list item each time, so it shows what Ok or Cancel wrote back.
    TlvFilesRecord& Record() const { return static_cast<TFileListItem*>(List.topLevelItem(0))->Record(); }
    bool WaitForFrame() const
    {
        // A frame copy exists only once a picture has been decoded; five seconds bounds the wait.
        return QTest::qWaitFor([&] { return !W().FrameBitmapCopy().isNull(); }, 5000);
    }
};

QList<int> Margins(const TlvFilesRecord& r)
{
    // Edited fields first, then source margins, each in up, down, left, right order, matching
    // Fields().
    return {r.EditCropTop, r.EditCropBottom, r.EditCropLeft, r.EditCropRight,
            r.CropTop,     r.CropBottom,     r.CropLeft,     r.CropRight};
}

QList<int> Fields(const TfrmCrop& w)
{
    return {w.spedUp->value(), w.spedDown->value(), w.spedLeft->value(), w.spedRight->value()};
}

void SetStoredMargins(TlvFilesRecord& r, int value)
{
    // Both sets get the same value, so a test can tell whether Ok overwrote them or left them as
    // they were.
    r.EditCropTop = r.EditCropBottom = r.EditCropLeft = r.EditCropRight = value;
    r.CropTop = r.CropBottom = r.CropLeft = r.CropRight = value;
}

// A left-button drag on the widget from `from` (its coordinates) by `delta`.
void Drag(QWidget* widget, QPoint from, QPoint delta)
{
    // Press, one move and release are sent straight to the widget, without a real cursor. The move
    // carries the left button in its buttons, as a drag needs.
    const QPoint start = widget->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    const QPoint end = start + delta;
    QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(end), end, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, widget->mapFromGlobal(end), end, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

bool IsGreen(const QImage& frame, int x, int y)
{
    // Three bytes per pixel, as in the frame copies the window draws its green outline on.
    const uchar* p = frame.constScanLine(y) + x * 3;
    return p[0] == 0 && p[1] == 128 && p[2] == 0;
}

} // namespace

class TestCropEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the test functions, so each window finds the player display installed.
    void initTestCase() { InstallPlayerDisplay(); }

    void controlsAndTextsAsTheWindowShowsThem()
    {
        TCropEditor e(Clip640x480());
        TfrmCrop& w = e.W();
        QCOMPARE(w.windowTitle(), QStringLiteral("Crop"));
        QCOMPARE(w.size(), QSize(615, 435));
        QCOMPARE(w.imgPreview->size(), QSize(370, 253));
        QCOMPARE(w.grpCropSize->title(), QStringLiteral("Crop Size"));
        for (QSpinBox* field : {w.spedUp, w.spedDown, w.spedLeft, w.spedRight}) {
            QCOMPARE(field->singleStep(), 1);
            // Typing into a field is refused; only steps change it.
            QVERIFY(field->findChild<QLineEdit*>()->isReadOnly());
            QVERIFY(field->isEnabled());
        }
        QCOMPARE(w.btnReset->text(), QStringLiteral("Reset"));
        QCOMPARE(w.btnDefault->text(), QStringLiteral("&Default"));
        QCOMPARE(w.btnOk->text(), QStringLiteral("Ok"));
        QCOMPARE(w.btnCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(w.imgbtnPlay->toolTip(), QStringLiteral("play"));
        QCOMPARE(w.imgbtnpause->toolTip(), QStringLiteral("pause"));
        QCOMPARE(w.trcPreview->objectName(), QStringLiteral("trcPreview"));
        QVERIFY(w.pan1->isHidden());
        QVERIFY(w.cmbZoom->isHidden());
        QCOMPARE(w.cmbZoom->count(), 2);
        QCOMPARE(w.cmbZoom->itemText(0), QStringLiteral("Full screen"));
        QCOMPARE(w.cmbZoom->itemText(1), QStringLiteral("Letterbox"));
        QCOMPARE(w.Timer->interval(), 100);
        QVERIFY(w.Timer->isActive());

        // Playing from the start, with the file's texts.
        QVERIFY(!w.imgbtnPlay->isEnabled());
        QVERIFY(w.imgbtnpause->isEnabled());
        // A name longer than 50 characters shows its first 44 characters, then '..', the extension
        // and two spaces. The expected text uses '.mp4' as that extension.
        QCOMPARE(w.lblSourceName->text(), e.Record().FileName.length() <= 50
                                              ? e.Record().FileName
                                              : e.Record().FileName.left(44) + ".." + ".mp4" + "  ");
        QVERIFY2(QRegularExpression("^2\\.\\d{3} Second$").match(w.lblLength->text()).hasMatch(),
                 qPrintable(w.lblLength->text()));
        QCOMPARE(w.lblPTS->text(), QStringLiteral("0.0"));
        QVERIFY(w.trcPreview->SliderVisible());
        // The seek bar's range is its own width in pixels, one step per pixel.
        QCOMPARE(w.trcPreview->maximum(), w.trcPreview->width());
        QCOMPARE(w.trcPreview->tickInterval(), 5);
        // The position label starts as '0.0' and changes to h:mm:ss once playing reaches a second.
        QVERIFY(QTest::qWaitFor([&] { return w.lblPTS->text() == QStringLiteral("0:00:01"); }, 5000));
    }

    void anUpMarginOf10OnA640x480VideoStoresCropTop18()
    {
        TCropEditor e(Clip640x480());
        TfrmCrop& w = e.W();
        QCOMPARE(w.PictureArea.size(), QSize(336, 251));
        // The fitted 640x480 picture starts 16 pixels into the preview. The area sits one pixel
        // inside it on each side.
        QCOMPARE(w.PictureArea.topLeft(), w.imgPreview->pos() + QPoint(17, 1));
        QCOMPARE(w.RectTracker->Bounds(), w.PictureArea);
        for (int i = 0; i < 10; ++i)
            w.spedUp->stepUp();
        // Ten single steps move only the tracker's top edge, ten pixels down.
        QCOMPARE(w.RectTracker->Bounds(), w.PictureArea.adjusted(0, 10, 0, 0));
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        // 10 * 480 / 251 = 19.12 rounds to 19, which is made even to 18 for CropTop. The field's
        // own 10 goes to EditCropTop.
        QCOMPARE(Margins(e.Record()), (QList<int>{10, 0, 0, 0, 18, 0, 0, 0}));
    }

    void aRectangleTenPixelsHighRefusesALargerUpMargin()
    {
        TCropEditor e(Clip640x480());
        TfrmCrop& w = e.W();
        w.spedDown->setValue(100);
        // Down is set first; 141 then leaves exactly the ten-pixel floor.
        w.spedUp->setValue(141); // 251 - 100 - 141 = 10
        QCOMPARE(w.RectTracker->Bounds().height(), 10);

        // A step that would take the height below ten is refused, and the field keeps its value.
        w.spedUp->stepUp();
        QCOMPARE(w.spedUp->value(), 141);
        QCOMPARE(w.RectTracker->Bounds().height(), 10);
        // Down is limited by the same height, so its step is refused too.
        w.spedDown->stepUp();
        QCOMPARE(w.spedDown->value(), 100);

        // Shrinking a margin is taken, and the top edge moves up one pixel.
        w.spedUp->stepDown();
        QCOMPARE(w.spedUp->value(), 140);
        QCOMPARE(w.RectTracker->Bounds().height(), 11);
        QCOMPARE(w.RectTracker->Bounds().top(), w.PictureArea.top() + 140);
    }

    // PageUp and Ctrl with the wheel step a field by ten.
    void aStepOfTenStopsAtTheTenPixelFloor_data()
    {
        QTest::addColumn<bool>("wheel"); // else PageUp
        QTest::newRow("PageUp") << false;
        QTest::newRow("Ctrl with the wheel") << true;
    }
    void aStepOfTenStopsAtTheTenPixelFloor()
    {
        QFETCH(bool, wheel);
        TCropEditor e(Clip640x480());
        TfrmCrop& w = e.W();
        w.spedDown->setValue(100);
        // Fifteen pixels high, so a whole step of ten would leave five.
        w.spedUp->setValue(136); // 251 - 100 - 136 = 15
        QCOMPARE(w.RectTracker->Bounds().height(), 15);

        w.spedUp->setFocus();
        for (int step = 0; step < 2; ++step) {
            if (wheel) {
                const QPoint centre = w.spedUp->rect().center();
                // One wheel notch of 120 with Ctrl held, which the spin box takes as ten steps.
                QWheelEvent up(centre, w.spedUp->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::ControlModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(w.spedUp, &up);
            } else {
                QTest::keyClick(w.spedUp, Qt::Key_PageUp);
            }
            // Each step of ten is cut to 141, the largest value that keeps ten pixels. The second
            // step, starting at the floor, changes nothing.
            QCOMPARE(w.spedUp->value(), 141);
            QCOMPARE(w.RectTracker->Bounds().height(), 10);
        }
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        // The cut value, not the requested one, reaches the record.
        QCOMPARE(e.Record().EditCropTop, 141);
    }

    void theRectangleShowsTheStoredMarginsAndDragsStayOnThePicture()
    {
        TCropEditor e(Clip640x480(), [](TlvFilesRecord& r) {
            r.EditCropTop = 5;
            r.EditCropBottom = 11;
            r.EditCropLeft = 7;
            r.EditCropRight = 13;
        });
        TfrmCrop& w = e.W();
        QCOMPARE(Fields(w), (QList<int>{5, 11, 7, 13}));
        // adjusted() takes left and top first, so 7 and 5 move those sides and 13 and 11 the right
        // and bottom.
        QCOMPARE(w.RectTracker->Bounds(), w.PictureArea.adjusted(7, 5, -13, -11));

        // Moved far beyond the bottom right: it stops at the picture's edges, size kept.
        Drag(w.RectTracker, w.RectTracker->rect().center(), QPoint(1000, 1000));
        // The size is kept, so the 5 + 11 and 7 + 13 pixels of margin all move to the top and
        // left.
        QCOMPARE(Fields(w), (QList<int>{16, 0, 20, 0}));
        // Its top-left handle pulled far beyond the picture: cut at the picture's corner.
        Drag(w.RectTracker, QPoint(1, 1), QPoint(-1000, -1000));
        // The handle at (1, 1) resizes rather than moves. The left and top are cut at the
        // picture's corner, and the right and bottom stay at zero.
        QCOMPARE(Fields(w), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(w.RectTracker->Bounds(), w.PictureArea);
        // The right edge's handle pulled inwards.
        const QRect before = w.RectTracker->Bounds();
        // Two pixels inside the right edge grabs that edge's handle. Pulling it thirty pixels in
        // gives a right margin of 30.
        Drag(w.RectTracker, QPoint(before.width() - 2, before.height() / 2), QPoint(-30, 0));
        QCOMPARE(Fields(w), (QList<int>{0, 0, 0, 30}));
        // The fields' rule still holds after a drag.
        w.spedLeft->stepUp();
        QCOMPARE(w.RectTracker->Bounds(), w.PictureArea.adjusted(1, 0, -30, 0));

        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        // 1 * 640 / 336 = 1.9 gives 2. 30 * 640 / 336 = 57.1 gives 57, which is made even to 56.
        QCOMPARE(Margins(e.Record()), (QList<int>{0, 0, 1, 30, 0, 0, 2, 56}));
    }

    void resetAndDefaultThenOkStoreZeroMargins_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Reset") << "Reset";
        QTest::newRow("Default") << "Default";
    }
    void resetAndDefaultThenOkStoreZeroMargins()
    {
        QFETCH(QString, button);
        TCropEditor e(Clip640x480(), [](TlvFilesRecord& r) { SetStoredMargins(r, 8); });
        TfrmCrop& w = e.W();
        // Both buttons zero the fields and fit the tracker to the whole picture.
        QTest::mouseClick(button == "Reset" ? w.btnReset : w.btnDefault, Qt::LeftButton);
        QCOMPARE(Fields(w), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(w.RectTracker->Bounds(), w.PictureArea);
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        // Eight zeros: Ok after either button overwrites both the edited and the source margins.
        QCOMPARE(Margins(e.Record()), QList<int>(8, 0));
    }

    void okKeepsZoomModesWithoutAnItem_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("afterOk");
        QTest::newRow("full") << "full"
                              << "full";
        QTest::newRow("lbox") << "lbox"
                              << "lbox";
        QTest::newRow("pan") << "pan"
                             << "pan";
        QTest::newRow("center") << "center"
                                << "center";
        // An unknown mode comes back as full screen. The other four are kept, though the hidden
        // combo box lists only two.
        QTest::newRow("unknown") << "zoom"
                                 << "full";
    }
    void okKeepsZoomModesWithoutAnItem()
    {
        QFETCH(QString, stored);
        QFETCH(QString, afterOk);
        TCropEditor e(Clip640x480(), [&](TlvFilesRecord& r) { r.Zoom = stored; });
        QTest::mouseClick(e.W().btnOk, Qt::LeftButton);
        QCOMPARE(e.Record().Zoom, afterOk);
    }

    void cancelChangesNothing()
    {
        TCropEditor e(Clip640x480(), [](TlvFilesRecord& r) {
            SetStoredMargins(r, 4);
            r.Zoom = QStringLiteral("pan");
        });
        TfrmCrop& w = e.W();
        w.spedUp->stepUp();
        // Reset is also called directly, so Cancel must undo both a step and a reset.
        w.btnResetClick();
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        // All eight margins keep the 4 they had.
        QCOMPARE(Margins(e.Record()), QList<int>(8, 4));
        QCOMPARE(e.Record().Zoom, QStringLiteral("pan"));
    }

    void aFileWithoutVideoHasNoRectangleAndStoresZeroMargins()
    {
        TCropEditor e(TestMediaPath(TTestMedia::AudioMp3), [](TlvFilesRecord& r) { SetStoredMargins(r, 6); });
        TfrmCrop& w = e.W();
        QVERIFY(w.imgbtnpause->isEnabled());
        // Audio only: there is no picture area, so the tracker is hidden and disabled while
        // playback still runs.
        QVERIFY(w.RectTracker->isHidden());
        QVERIFY(!w.RectTracker->isEnabled());
        for (QSpinBox* field : {w.spedUp, w.spedDown, w.spedLeft, w.spedRight})
            QVERIFY(!field->isEnabled());
        QCOMPARE(Fields(w), (QList<int>{0, 0, 0, 0}));
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        // Unlike a file that cannot be opened, Ok here writes zeros over the stored margins.
        QCOMPARE(Margins(e.Record()), QList<int>(8, 0));
    }

    void aFileThatCannotBeOpenedDisablesPlayingAndKeepsTheStoredCrop_data()
    {
        QTest::addColumn<bool>("removed"); // else a name that never was a file
        QTest::newRow("removed from the disk after it was added") << true;
        QTest::newRow("no such file") << false;
    }
    void aFileThatCannotBeOpenedDisablesPlayingAndKeepsTheStoredCrop()
    {
        QFETCH(bool, removed);
        TTemporaryFolder folder;
        const QString file = folder.FilePath(QStringLiteral("clip.mp4"));
        // Copied and then deleted, so the name was once a real file, but opening it now fails.
        if (removed) {
            CopyTestMedia(TTestMedia::VideoAudioMp4, file);
            QVERIFY(QFile::remove(file));
        }
        TCropEditor e(file, [](TlvFilesRecord& r) {
            SetStoredMargins(r, 6);
            r.Zoom = QStringLiteral("pan");
        });
        TfrmCrop& w = e.W();
        QVERIFY(!w.imgbtnPlay->isEnabled());
        QVERIFY(!w.imgbtnpause->isEnabled());
        QCOMPARE(Fields(w), (QList<int>{0, 0, 0, 0}));
        // Nothing to crop: a margin typed now would belong to no picture.
        QVERIFY(!w.spedUp->isEnabled());
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // No picture was shown to crop: the row keeps what it had.
        QCOMPARE(Margins(e.Record()), QList<int>(8, 6));
        QCOMPARE(e.Record().Zoom, QStringLiteral("pan"));
    }

    void thePreviewShowsTheStoredCropAndTheRowsEffects()
    {
        TCropEditor e(GreyClip(), [](TlvFilesRecord& r) {
            r.CropLeft = 40;
            r.CropTop = 30;
            r.CropRight = 60;
            r.CropBottom = 50;
            r.Brightness = 128;
        });
        TfrmCrop& w = e.W();
        QVERIFY(e.WaitForFrame());
        const QImage frame = w.FrameBitmapCopy();
        // The frame copy has the source size, so the margins are in source pixels here.
        QCOMPARE(frame.size(), QSize(320, 240));
        // Each edge's 2-pixel line covers the pixels just before and at the margin.
        for (int x : {39, 40, 259, 260})
            QVERIFY2(IsGreen(frame, x, 120), qPrintable(QString::number(x)));
        // The bottom edge at 240 - 50 = 190 marks rows 189 and 190. The right edge at 320 - 60 =
        // 260 marked columns 259 and 260.
        for (int y : {29, 30, 189, 190})
            QVERIFY2(IsGreen(frame, 160, y), qPrintable(QString::number(y)));
        // The pixels just outside each side of the two-pixel line stay unmarked.
        QVERIFY(!IsGreen(frame, 38, 120));
        QVERIFY(!IsGreen(frame, 41, 120));

        // Inside, the grey is darkened as the row's brightness says.
        QImage expected(8, 8, QImage::Format_BGR888);
        expected.fill(QColor(128, 128, 128));
        // The same effects drawn on a plain grey picture give the colour the frame's centre should
        // have.
        DrawRecordPreview(expected, RecordPreviewOf(e.Record()));
        const QColor want = expected.pixelColor(4, 4);
        const QColor got = frame.pixelColor(160, 120);
        QVERIFY2(want.red() < 100, "the brightness darkens the grey");
        // Four levels of slack per channel allow for small differences between the decoded video
        // and the drawn picture.
        QVERIFY2(qAbs(got.red() - want.red()) <= 4 && qAbs(got.green() - want.green()) <= 4 &&
                     qAbs(got.blue() - want.blue()) <= 4,
                 qPrintable(QString("got %1, want %2").arg(got.name(), want.name())));

        // The timer draws it fitted into the preview image.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The pixmap is the frame fitted into the preview image, so its centre shows the
                // frame's centre.
                const QImage shown = w.imgPreview->pixmap().toImage();
                const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
                return qAbs(centre.red() - want.red()) <= 4;
            },
            2000));
    }

    void aWatermarkPictureThatCannotBeReadLeavesThePreviewAsItWas()
    {
        TCropEditor e(GreyClip(), [](TlvFilesRecord& r) {
            r.WaterMarkImage = QDir(TestMediaFolder()).filePath("no such picture.bmp");
            r.CropLeft = 40;
        });
        TfrmCrop& w = e.W();
        // Positions count microseconds, judging by the 2 s clips below, so this waits for half a
        // second of play.
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.Position() > 500000; }, 5000));
        // With the watermark picture unreadable, no frame copy is made, though playback goes on.
        QVERIFY(w.FrameBitmapCopy().isNull());
        QVERIFY(w.imgbtnpause->isEnabled());
    }

    void pauseResumeAndTheEndFollowThePlayerAndPlayStartsAgain()
    {
        TCropEditor e(Clip640x480());
        TfrmCrop& w = e.W();
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.Position() > 200000; }, 5000));
        QTest::mouseClick(w.imgbtnpause, Qt::LeftButton);
        QVERIFY(w.Paused);
        QVERIFY(w.imgbtnPlay->isEnabled());
        QVERIFY(!w.imgbtnpause->isEnabled());
        // The button sets Paused at once; the player reaches psPause later.
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPause; }, 5000));

        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        QVERIFY(!w.Paused);
        QVERIFY(!w.imgbtnPlay->isEnabled());
        // The 2 s clip ends: play is offered again and the player waits at the start.
        QVERIFY(QTest::qWaitFor([&] { return w.imgbtnPlay->isEnabled(); }, 8000));
        // At the end either flag may be set, so both are accepted.
        QVERIFY(w.Paused || w.Stopped);
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        QVERIFY(!w.Paused && !w.Stopped);
        QVERIFY(w.imgbtnpause->isEnabled());
        QVERIFY(QTest::qWaitFor(
            [&] { return w.FFPlayer.State() == psPlay || w.FFPlayer.State() == psResume; }, 5000));
    }

    void movingTheSeekBarSeeksUnlessTheWindowSetsIt()
    {
        TCropEditor e(Clip640x480());
        TfrmCrop& w = e.W();
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.Position() > 1000000; }, 5000));
        // Seeking back is told apart from playing on by the position going down.
        w.PositionGuard = true;
        // With PositionGuard set, the window takes the change as its own update and does not seek.
        w.trcPreview->setValue(w.trcPreview->maximum() / 10);
        w.PositionGuard = false;
        QTest::qWait(300);
        // Still past one second, so no seek happened.
        QVERIFY2(w.FFPlayer.Position() > 1000000, qPrintable(QString::number(w.FFPlayer.Position())));

        // A tenth of the bar is 0.2 s of the 2 s clip. Without the guard the player seeks there,
        // which is below 0.7 s.
        w.trcPreview->setValue(w.trcPreview->maximum() / 10 + 1);
        QVERIFY2(QTest::qWaitFor([&] { return w.FFPlayer.Position() < 700000; }, 3000),
                 qPrintable(QString::number(w.FFPlayer.Position())));
    }

    // The preview follows the seek bar while paused, and after the end.
    void aSeekWhilePausedShowsTheSoughtPicture()
    {
        TCropEditor e(Clip640x480());
        TfrmCrop& w = e.W();
        QVERIFY(e.WaitForFrame());
        QTest::mouseClick(w.imgbtnpause, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPause; }, 5000));
        // Gives the last decoded picture time to land before it is copied.
        QTest::qWait(300);
        const QImage paused = w.FrameBitmapCopy();
        const QImage shown = w.imgPreview->pixmap().toImage();

        // Three quarters of 2 s is 1.5 s; waiting for 1.4 s leaves room for the seek to stop at a
        // nearby picture.
        w.trcPreview->setValue(w.trcPreview->maximum() * 3 / 4);
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.Position() >= 1400000; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return w.FrameBitmapCopy() != paused; }, 1000));
        // Seeking shows the new picture without resuming play.
        QCOMPARE(w.FFPlayer.State(), psPause);
        QVERIFY(w.imgbtnPlay->isEnabled());
        // The timer shows it.
        QVERIFY(QTest::qWaitFor([&] { return w.imgPreview->pixmap().toImage() != shown; }, 1000));
    }

    void afterTheEndASeekShowsItsPictureAndPlayGoesOnFromThere()
    {
        TCropEditor e(Clip640x480());
        TfrmCrop& w = e.W();
        // Eight seconds covers the two seconds of clip plus start-up.
        QVERIFY(QTest::qWaitFor([&] { return w.Stopped.load(); }, 8000));
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPause; }, 5000));
        QTest::qWait(300);
        const QImage ended = w.FrameBitmapCopy();

        w.trcPreview->setValue(w.trcPreview->maximum() / 2);
        QVERIFY(QTest::qWaitFor([&] { return w.FrameBitmapCopy() != ended; }, 3000));
        // Seeking after the end clears Stopped.
        QVERIFY(!w.Stopped);
        QVERIFY2(QTest::qWaitFor([&] { return w.FFPlayer.Position() >= 700000; }, 3000),
                 qPrintable(QString::number(w.FFPlayer.Position())));
        const qint64 sought = w.FFPlayer.Position();
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        // Play goes on from the sought point, not from the start.
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.Position() > sought; }, 3000));
        QVERIFY(w.FFPlayer.Position() >= sought);
    }

    void closingWhilePlayingEndsCleanly()
    {
        TCropEditor e(Clip640x480());
        QVERIFY(e.WaitForFrame());
        // close() stops the player and the timer and drops the frame copy, all before the window
        // is destroyed.
        e.W().close();
        QVERIFY(e.W().Stopped);
        QVERIFY(!e.W().Timer->isActive());
        QVERIFY(e.W().FrameBitmapCopy().isNull());
        QCOMPARE(e.W().FFPlayer.State(), psStop);
        e.Window.reset();
        // Events the player may have queued for the window are gone with it.
        QTest::qWait(200);

        // And destroyed while playing, without being closed first.
        TCropEditor again(Clip640x480());
        QVERIFY(again.WaitForFrame());
        // Destroyed without close(), so destruction alone must stop the player.
        again.Window.reset();
        QTest::qWait(200);
    }
};

// Creates the application object the widgets and screen queries need, then runs every private slot
// in order.
QTEST_MAIN(TestCropEditor)
#include "test_crop_editor.moc"
