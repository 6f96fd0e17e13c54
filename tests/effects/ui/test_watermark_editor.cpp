/*
 * Tests for the watermark editor window. Each test builds a one-row file list and opens the editor
 * over that row through TEditor. It then drives the controls with clicks, keys or direct setter
 * calls, and checks one of three results: the widgets, the record that Ok writes back, or the
 * pixels that FFPlayerHook leaves in a frame. Some tests use NoFile, so no player runs and the
 * preview stays black. Others play a generated clip and poll the time label and the shown picture
 * until the player has caught up.
 */
#include "effects/AdjustColors.h"
#include "effects/WatermarkPicture.h"
#include "effects/ui/ColorListBox.h"
#include "effects/ui/FrmWaterMark.h"
#include "jobs/ui/FileListItem.h"
#include "media/FFLogger.h"
#include "player/ui/SeekBar.h"
#include "player/ui/TPlayerDisplay.h"
#include "support/PlayTimeText.h"
#include "support/TemporaryFolder.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// A generated 640x480 clip of the "testsrc2" pattern, two seconds long;
// textAtHalfStoresFramePixels expects its Duration label to read 00:00:02.000.
QString Clip640x480()
{
    return GeneratedClip(QStringLiteral("testsrc2"), QSize(640, 480), 2);
}

// "Time:    HH:MM:SS.mmm" back to microseconds; -1 for any other text.
qint64 LabelTime(const QLabel* label)
{
    // The prefix must match lblPTS exactly, four spaces included, or every reading comes back as
    // -1.
    return PlayTimeOfText(label->text(), QStringLiteral("Time:    "));
}

// A frame of one grey level, as the player hands it to the hook.
QImage GreyFrame(int level, int width = 640, int height = 480)
{
    // BGR888 stores three bytes per pixel with no alpha, so fill() gives every pixel the same
    // level in all three channels.
    QImage frame(width, height, QImage::Format_BGR888);
    frame.fill(QColor(level, level, level));
    return frame;
}

QRgb At(const QImage& frame, int x, int y)
{
    // Masks off the alpha byte, because pixel() reports opaque formats with alpha 0xFF; expected
    // values built with qRgb or QColor::rgb are masked the same way before comparing.
    return frame.pixel(x, y) & 0xFFFFFF;
}

// The file list with one row for `fileName`, and the editor over it.
struct TEditor
{
    // The record is copied and given the file name before the row exists, so the row and the
    // editor see a record that already names the file. The list takes ownership of the row. The
    // window is built last, after the list has its one row.
    explicit TEditor(const QString& fileName, const TlvFilesRecord& base = TlvFilesRecord())
    {
        TlvFilesRecord record = base;
        record.FileName = fileName;
        Row = new TFileListItem({fileName}, std::move(record));
        List.addTopLevelItem(Row);
        Window = std::make_unique<TfrmWaterMark>(&List);
    }

    // Returns false when the window is not exposed within QTest's default wait, which lets callers
    // fail early with QVERIFY.
    bool Show()
    {
        Window->show();
        return QTest::qWaitForWindowExposed(Window.get());
    }

    // Reads the row's live record, so what Ok or Cancel wrote shows up here; a test must not call
    // this once Row is null.
    TlvFilesRecord& Record() { return Row->Record(); }
    TfrmWaterMark& W() { return *Window; }

    // Before the player reports a position, the label holds other text. Once it starts with the
    // "Time:" prefix, playback has begun. Gives up after 5 s.
    bool WaitForPlay()
    {
        return QTest::qWaitFor([&] { return W().lblPTS->text().startsWith(QStringLiteral("Time:    ")); },
                               5000);
    }

    // Declared before Window so that members are destroyed in reverse order: the editor goes
    // first, while the list and its row still exist.
    QTreeWidget List;
    TFileListItem* Row;
    std::unique_ptr<TfrmWaterMark> Window;
};

// The mean of the three channels over the picture the preview shows last;
// -1 while it shows none.
double ShownLevel(QWidget* panel)
{
    // -1 unless the panel holds exactly one player display, so a missing or extra display never
    // counts as a dark picture.
    const QList<TPlayerDisplay*> displays = panel->findChildren<TPlayerDisplay*>();
    if (displays.size() != 1)
        return -1;
    // Converting to RGB888 gives three bytes per pixel. Only width*3 bytes of each scanline are
    // summed, which skips any padding at the end of a line.
    const QImage shown = displays.first()->ShownPicture().convertToFormat(QImage::Format_RGB888);
    if (shown.isNull())
        return -1;
    qint64 sum = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const uchar* line = shown.constScanLine(y);
        for (int x = 0; x < shown.width() * 3; ++x)
            sum += line[x];
    }
    // A frame from GreyFrame(100) gives 100; a black frame gives 0. The tests treat above 60 as a
    // normal picture and below 8 as darkened.
    return double(sum) / (double(shown.width()) * shown.height() * 3);
}

// A path the player cannot open: the preview stays black, the rest works.
const QString NoFile = QStringLiteral("/nonexistent/clip.mp4");

QString WriteBitmap(const TTemporaryFolder& folder, const QString& name, QColor color, QSize size)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(color);
    const QString file = folder.FilePath(name);
    // The result of save() is not checked; a test that needs the file notices later, when the
    // editor or the hook reads it.
    picture.save(file, "BMP");
    return file;
}

// The lines the players log while it lives (on the logging thread itself).
class TLogRecorder
{
public:
    TLogRecorder()
    {
        // Log events go straight to the logging thread instead of being queued to the main thread,
        // so a line is recorded even while a test is blocked in a wait. That is why the lines need
        // the mutex.
        DefaultLogger()->SetTriggerEventInMainThread(false);
        // The callback captures this, so the recorder must outlive any logging it hears; the
        // destructor removes it, and copying is deleted so the pointer never refers to a copy.
        DefaultLogger()->SetOnLog([this](const void*, quint32, TLogLevel, const QString& line) {
            std::lock_guard<std::mutex> guard(FLock);
            FLines << line;
        });
    }
    ~TLogRecorder()
    {
        // Restores the queued, main-thread delivery, so later tests see the logger as they found
        // it.
        DefaultLogger()->SetOnLog(nullptr);
        DefaultLogger()->SetTriggerEventInMainThread(true);
    }
    TLogRecorder(const TLogRecorder&) = delete;
    TLogRecorder& operator=(const TLogRecorder&) = delete;

    // Matches by prefix, because a logged line may carry detail after the fixed message.
    bool Logged(const QString& start) const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return std::any_of(FLines.begin(), FLines.end(),
                           [&](const QString& line) { return line.startsWith(start); });
    }

private:
    mutable std::mutex FLock;
    QStringList FLines; // --- protected by FLock
};

// A ".bmp" file the picture loader refuses.
QString WriteBrokenBitmap(const TTemporaryFolder& folder)
{
    // The file starts with the two-byte bitmap signature but holds no valid header, so it passes
    // the ".bmp" filter and fails only when it is loaded.
    const QString file = folder.FilePath(QStringLiteral("broken.bmp"));
    QFile out(file);
    // A failed write throws, so the test stops rather than going on to check the hook against a
    // missing file.
    if (!out.open(QIODevice::WriteOnly) || out.write("BM not a bitmap") < 0)
        throw std::runtime_error("cannot write broken.bmp");
    return file;
}

} // namespace

class TestWatermarkEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test, so each editor's preview panel gets the player display that
    // ShownLevel searches for.
    void initTestCase() { InstallPlayerDisplay(); }

    void defaultRecordShownAndKept()
    {
        TEditor e(NoFile);
        QCOMPARE(e.W().windowTitle(), QStringLiteral("Watermark"));
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        // The window shows whole, not at the platform's default size.
        QVERIFY(w.width() >= w.sizeHint().width() && w.height() >= w.sizeHint().height());
        // The spin edits mirror their sliders: brightness and saturation default to 255, contrast
        // and exposure to 0.
        QCOMPARE(w.trcBrightness->value(), 255);
        QCOMPARE(w.spedtBrightness->value(), 255);
        QCOMPARE(w.trcContrast->value(), 0);
        QCOMPARE(w.trcSaturation->value(), 255);
        QCOMPARE(w.spedtSaturation->value(), 255);
        QCOMPARE(w.trcExposure->value(), 0);
        QCOMPARE(w.trcImageAlpha->value(), 168);
        QCOMPARE(w.edtImageAlpha->text(), QStringLiteral("168"));
        QVERIFY(w.rbTransparent1->isChecked());
        QCOMPARE(w.edtTextHoriz->text(), QStringLiteral("0"));
        // Sizes run from 7 to 70 in steps of one, 70 - 7 + 1 = 64 entries, and the first, 7, is
        // selected.
        QCOMPARE(w.suiFontSizeCmb->count(), 64);
        QCOMPARE(w.suiFontSizeCmb->itemText(0), QStringLiteral("7"));
        QCOMPARE(w.suiFontSizeCmb->itemText(63), QStringLiteral("70"));
        QCOMPARE(w.suiFontSizeCmb->currentIndex(), 0);
        QCOMPARE(w.suiColorBoxcmb->currentIndex(), 0);
        QVERIFY(w.suiFontCmb->count() > 0);
        QCOMPARE(w.chkProcessText->text(), QStringLiteral("Process  Added Text"));
        QCOMPARE(w.chkProcessImage->text(), QStringLiteral("Process  Added Image"));
        // Nothing to place yet: the position sliders wait for a text and a picture.
        for (QSlider* slider :
             {w.trcTextHoriz, w.trcTextVert, w.trcImageHoriz, w.trcImageVert, w.trcImageAlpha})
            QVERIFY(!slider->isEnabled());

        // Ok both hides the window and writes the controls back into the row's record.
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        const TlvFilesRecord& r = e.Record();
        QCOMPARE(r.Brightness, 255);
        QCOMPARE(r.Contrast, 0);
        QCOMPARE(r.Saturation, 255);
        QCOMPARE(r.Exposure, 0);
        QCOMPARE(r.ImageAlpha, 168);
        // Style 1 is the record's value for rbTransparent1 being checked.
        QCOMPARE(r.TransparentStyle, 1);
        QVERIFY(r.WaterMarkText.isEmpty());
        QVERIFY(r.WaterMarkImage.isEmpty());
        // No picture was processed: the positions are 0.
        QCOMPARE(r.TextX, 0);
        QCOMPARE(r.ImageY, 0);
    }

    void captionShortensLongNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // 51 'a's plus ".mp4" is 55 characters, the longest name shown whole; one more leading 'b'
        // makes 56.
        const QString name55 = QString(51, QLatin1Char('a')) + QStringLiteral(".mp4");
        const QString name56 = QStringLiteral("b") + name55;
        QTest::newRow("55 whole") << name55 << QStringLiteral("Water Mark  ") + name55;
        // The 56-character name keeps its first 50 characters, then "...", the extension without
        // its dot, and two trailing spaces.
        QTest::newRow("56 shortened")
            << name56
            << QStringLiteral("Water Mark  b") + QString(49, QLatin1Char('a')) + QStringLiteral("...mp4  ");
    }
    void captionShortensLongNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        // The directory part is dropped; only the file name appears in the caption.
        TEditor e(QStringLiteral("/nonexistent/") + name);
        QVERIFY(e.Show());
        QCOMPARE(e.W().windowTitle(), caption);
    }

    void recordedTextShownWithItsFontAndKept()
    {
        TlvFilesRecord base;
        base.WaterMarkText = QStringLiteral("Mark");
        base.TextFont.Font = QFont(QStringLiteral("DejaVu Sans"), 20);
        base.TextFont.Font.setBold(true);
        // A colour outside the colour box's list, so the editor has to add it to show it.
        base.TextFont.Color = QColor(0x12, 0x34, 0x56); // not a named colour
        base.TextHorzPos = 30;
        // The negative position is shown and stored as 0, while 30 is kept as it is.
        base.TextVertPos = -5;
        TEditor e(NoFile, base);
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        QCOMPARE(w.edtFont->text(), QStringLiteral("Mark"));
        QCOMPARE(w.suiFontSizeCmb->currentText(), QStringLiteral("20"));
        QCOMPARE(w.edtFont->font().pointSize(), 20);
        QVERIFY(w.edtFont->font().bold());
        QVERIFY(w.suiChkBold->isChecked());
        QCOMPARE(w.suiColorBoxcmb->SelectedColor(), QColor(0x12, 0x34, 0x56));
        QCOMPARE(w.edtFont->palette().color(QPalette::Text), QColor(0x12, 0x34, 0x56));
        QCOMPARE(w.edtTextHoriz->text(), QStringLiteral("30"));
        QCOMPARE(w.edtTextVert->text(), QStringLiteral("0"));
        QVERIFY(w.trcTextHoriz->isEnabled());

        // Styles reach the text's font at once; sizes and colours while there is a text.
        w.suiChkItalic->click();
        QVERIFY(w.edtFont->font().italic());
        // Setting the text through setCurrentText takes the same route as typing a size, and the
        // font follows at once because a text is present.
        w.suiFontSizeCmb->setCurrentText(QStringLiteral("33"));
        QCOMPARE(w.edtFont->font().pointSize(), 33);
        w.suiColorBoxcmb->SelectColor(Qt::red);
        QCOMPARE(w.edtFont->palette().color(QPalette::Text), QColor(Qt::red));
        w.suiColorBoxcmb->SelectColor(QColor(0x12, 0x34, 0x56));
        // Selecting the record's colour again does not add a second entry, so the box still has
        // 17.
        QCOMPARE(w.suiColorBoxcmb->count(), 17); // the record's colour is listed once

        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        const TlvFilesRecord& r = e.Record();
        QCOMPARE(r.WaterMarkText, QStringLiteral("Mark"));
        QCOMPARE(r.TextFont.Font.pointSize(), 33);
        QVERIFY(r.TextFont.Font.bold());
        QVERIFY(r.TextFont.Font.italic());
        QVERIFY(!r.TextFont.Font.underline());
        QCOMPARE(r.TextFont.Color, QColor(0x12, 0x34, 0x56));
        QCOMPARE(r.TextFont.Font.family(), w.suiFontCmb->currentFont().family());
        QCOMPARE(r.TextHorzPos, 30);
        // The -5 read from the record comes back as 0, never as the original negative value.
        QCOMPARE(r.TextVertPos, 0);
    }

    void clearTextClearImageAndReset()
    {
        TlvFilesRecord base;
        base.WaterMarkText = QStringLiteral("Mark");
        base.TextHorzPos = 40;
        base.TextVertPos = 60;
        base.WaterMarkImage = QStringLiteral("/nonexistent/mark.bmp");
        base.ImageHorzPos = 30;
        base.ImageVertPos = 40;
        base.ImageAlpha = 200;
        // Style 2 and alpha 200 must survive loading, shown by rbTransparent2 and the alpha edit
        // below.
        base.TransparentStyle = 2;
        base.Brightness = 100;
        base.Contrast = -20;
        base.Saturation = 400;
        base.Exposure = -30;
        base.ProcessText = true;
        base.ProcessImage = true;
        TEditor e(NoFile, base);
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        QVERIFY(w.rbTransparent2->isChecked());
        QCOMPARE(w.edtImageAlpha->text(), QStringLiteral("200"));
        QCOMPARE(w.spedtExposure->value(), -30);
        QVERIFY(w.trcImageAlpha->isEnabled());

        // Clearing the text also puts its position back at 0 and disables its sliders until a text
        // returns.
        QTest::mouseClick(w.btnClearText, Qt::LeftButton);
        QVERIFY(w.edtFont->text().isEmpty());
        QCOMPARE(w.trcTextHoriz->value(), 0);
        QCOMPARE(w.edtTextVert->text(), QStringLiteral("0"));
        QVERIFY(!w.trcTextHoriz->isEnabled());

        QTest::mouseClick(w.btnClearImage, Qt::LeftButton);
        QVERIFY(w.edtAddImage->text().isEmpty());
        QCOMPARE(w.trcImageHoriz->value(), 0);
        QCOMPARE(w.edtImageVert->text(), QStringLiteral("0"));
        // Clearing the picture sets the alpha to 125, not to the 168 a fresh record has.
        QCOMPARE(w.trcImageAlpha->value(), 125);
        QCOMPARE(w.edtImageAlpha->text(), QStringLiteral("125"));
        QVERIFY(!w.trcImageAlpha->isEnabled());

        // The spin edits' arrows move their sliders; typing is refused.
        w.spedtContrast->stepUp();
        // One step up from -20 gives -19, so the spin edit moves its slider by 1.
        QCOMPARE(w.trcContrast->value(), -19);
        w.trcSaturation->setValue(10);
        QCOMPARE(w.spedtSaturation->value(), 10);
        QTest::keyClicks(w.spedtBrightness, QStringLiteral("9"));
        // The typed "9" is rejected, so brightness stays at the loaded 100 and is not changed to 9
        // or 1009.
        QCOMPARE(w.trcBrightness->value(), 100);

        // Reset restores the four colour values and unchecks both process boxes; the transparency
        // style and alpha are left as they were.
        QTest::mouseClick(w.btnReset, Qt::LeftButton);
        QCOMPARE(w.spedtBrightness->text(), QStringLiteral("255"));
        QCOMPARE(w.spedtContrast->text(), QStringLiteral("0"));
        QCOMPARE(w.spedtSaturation->text(), QStringLiteral("255"));
        QCOMPARE(w.spedtExposure->text(), QStringLiteral("0"));
        QVERIFY(!w.chkProcessText->isChecked());
        QVERIFY(!w.chkProcessImage->isChecked());

        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        const TlvFilesRecord& r = e.Record();
        QVERIFY(r.WaterMarkText.isEmpty());
        QVERIFY(r.WaterMarkImage.isEmpty());
        QCOMPARE(r.ImageAlpha, 125);
        // Still 2: Reset did not touch the radio buttons.
        QCOMPARE(r.TransparentStyle, 2);
        QCOMPARE(r.TextHorzPos, 0);
        QCOMPARE(r.ImageVertPos, 0);
        QCOMPARE(r.Brightness, 255);
        QCOMPARE(r.Contrast, 0);
        QCOMPARE(r.Saturation, 255);
        QCOMPARE(r.Exposure, 0);
        QVERIFY(!r.ProcessText);
        QVERIFY(!r.ProcessImage);
    }

    void cancelKeepsTheRecord()
    {
        TEditor e(NoFile);
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        // Without a text the size and colour wait; the text takes them when typed.
        w.suiFontSizeCmb->setCurrentText(QStringLiteral("40"));
        w.suiColorBoxcmb->SelectColor(Qt::red);
        QVERIFY(w.edtFont->font().pointSize() != 40);
        QVERIFY(w.edtFont->palette().color(QPalette::Text) != QColor(Qt::red));
        QTest::keyClicks(w.edtFont, QStringLiteral("Mark"));
        QCOMPARE(w.edtFont->font().pointSize(), 40);
        QCOMPARE(w.edtFont->palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(w.trcTextHoriz->isEnabled());
        w.trcBrightness->setValue(300);
        // Cancel hides the window without writing: the typed text and brightness 300 never reach
        // the record.
        QTest::mouseClick(e.W().btnCancel, Qt::LeftButton);
        QVERIFY(!e.W().isVisible());
        QVERIFY(e.Record().WaterMarkText.isEmpty());
        QCOMPARE(e.Record().Brightness, 255);
    }

    void browsTakesAnExistingBitmap()
    {
        TTemporaryFolder folder;
        const QString picture = WriteBitmap(folder, QStringLiteral("mark.bmp"), Qt::blue, QSize(8, 8));
        TEditor e(NoFile);
        QVERIFY(e.Show());
        QStringList filters;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        bool accept = false;
        // mouseClick blocks while the file dialog runs its modal loop. The zero-delay timer
        // therefore fires inside that loop and finds the dialog as the active modal widget. It
        // records the filter and mode, then either rejects the dialog or picks mark.bmp.
        const auto answer = [&] {
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                filters = dialog->nameFilters();
                mode = dialog->fileMode();
                if (!accept) {
                    dialog->reject();
                    return;
                }
                dialog->setDirectory(folder.Path());
                dialog->selectFile(QStringLiteral("mark.bmp"));
                static_cast<QDialog*>(dialog)->accept();
            });
            QTest::mouseClick(e.W().btnBrows, Qt::LeftButton);
        };
        // The first pass rejects, checking that a cancelled dialog leaves the image field empty.
        answer();
        QCOMPARE(filters, QStringList{QStringLiteral("Bitmap files (*.bmp) (*.bmp)")});
        QCOMPARE(mode, QFileDialog::ExistingFile);
        QVERIFY(e.W().edtAddImage->text().isEmpty());
        accept = true;
        answer();
        // Compared as QFileInfo so that separators or a relative form of the same path still
        // match.
        QCOMPARE(QFileInfo(e.W().edtAddImage->text()), QFileInfo(picture));
        QVERIFY(e.W().trcImageHoriz->isEnabled());
        QVERIFY(e.W().trcImageAlpha->isEnabled());
    }

    // The hook draws what the controls show: the colour change first, then
    // the text and the picture at their percentages, then the crop frame.
    void previewDrawsTheControlsEffects()
    {
        TTemporaryFolder folder;
        const QString picture =
            WriteBitmap(folder, QStringLiteral("mark.bmp"), QColor(200, 200, 200), QSize(40, 30));
        TlvFilesRecord base;
        base.CropLeft = 20;
        base.CropTop = 10;
        base.CropRight = 30;
        base.CropBottom = 40;
        TEditor e(NoFile, base);
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        w.edtFont->setText(QStringLiteral("WWW"));
        w.suiColorBoxcmb->SelectColor(Qt::white);
        w.suiFontSizeCmb->setCurrentText(QStringLiteral("30"));
        // Positions are percentages of the frame: 50% of 640 x 480 puts the text at (320, 240).
        // The picture at 25% and 50% lands at (160, 240).
        w.trcTextHoriz->setValue(50);
        w.trcTextVert->setValue(50);
        w.edtAddImage->setText(picture);
        w.trcImageHoriz->setValue(25);
        w.trcImageVert->setValue(50);
        w.trcBrightness->setValue(300);

        QImage frame = GreyFrame(100);
        // Called directly on a hand-made frame, so the result does not depend on any player
        // timing.
        w.FFPlayerHook(&frame);

        QCOMPARE(w.PreviewTextX.load(), 320);
        QCOMPARE(w.PreviewTextY.load(), 240);
        QCOMPARE(w.PreviewImageX.load(), 160);
        QCOMPARE(w.PreviewImageY.load(), 240);

        QImage brightened = GreyFrame(100, 1, 1);
        // The expected background comes from the same AdjustColors call on one pixel, so the test
        // does not hard-code what brightness 300 does to level 100.
        AdjustColors(brightened, 300, 0, 255);
        const int background = qBlue(brightened.pixel(0, 0));
        QVERIFY(background != 100);
        QCOMPARE(At(frame, 100, 100), QColor(background, background, background).rgb() & 0xFFFFFF);
        // The picture is blended after the colour step, with transparency 168.
        const int blended = (background * 88 + 200 * 168) >> 8;
        // (165, 245) lies inside the 40x30 picture drawn from (160, 240). (165, 239) is one row
        // above it and (159, 245) one column left of it, so both keep the background.
        QCOMPARE(At(frame, 165, 245), QColor(blended, blended, blended).rgb() & 0xFFFFFF);
        QCOMPARE(At(frame, 165, 239), QColor(background, background, background).rgb() & 0xFFFFFF);
        QCOMPARE(At(frame, 159, 245), QColor(background, background, background).rgb() & 0xFFFFFF);

        // The text's white pixels lie below and right of (320, 240) only.
        int white = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (At(frame, x, y) == 0xFFFFFF) {
                    ++white;
                    // One pixel of slack, 319 and 239, allows for antialiasing at the text's
                    // origin.
                    QVERIFY2(x >= 319 && y >= 239,
                             qPrintable(QStringLiteral("white at %1,%2").arg(x).arg(y)));
                }
        QVERIFY(white > 50);

        // The crop frame one pixel inside the margins at the top-left, two at the bottom-right.
        const QRgb green = qRgb(0, 128, 0) & 0xFFFFFF;
        // Margins of 20 left and 10 top put the frame at x = 21 and y = 11. Margins of 30 right
        // and 40 bottom put it at 640 - 30 - 2 = 608 and 480 - 40 - 2 = 438.
        QCOMPARE(At(frame, 21, 100), green);
        QCOMPARE(At(frame, 100, 11), green);
        QCOMPARE(At(frame, 608, 100), green);
        QCOMPARE(At(frame, 100, 438), green);
        QVERIFY(At(frame, 19, 100) != green);
        QVERIFY(At(frame, 100, 9) != green);
        QVERIFY(At(frame, 609, 100) != green);
        QVERIFY(At(frame, 100, 439) != green);
    }

    void unreadablePictureLeavesTheFrameAsDecoded()
    {
        TTemporaryFolder folder;
        const QString broken = WriteBrokenBitmap(folder);
        TEditor e(NoFile);
        QVERIFY(e.Show());
        e.W().edtAddImage->setText(broken);
        e.W().trcBrightness->setValue(400);
        QImage frame = GreyFrame(100);
        const QImage decoded = frame.copy();
        // The hook throws, and the frame must equal its copy: even brightness 400 has not been
        // applied to it.
        QVERIFY_THROWS_EXCEPTION(EWatermarkPictureError, e.W().FFPlayerHook(&frame));
        QCOMPARE(frame, decoded);
    }

    // Played for real: the hook runs on the player's pictures of a 640x480
    // file, Ok stores the pixels of the last one, and the end of the file
    // leaves the preview paused at its start.
    void textAtHalfStoresFramePixels()
    {
        TEditor e(Clip640x480());
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        QVERIFY(e.WaitForPlay());
        // While playing, only Pause is enabled.
        QVERIFY(!w.spdBtnPlay->isEnabled());
        QVERIFY(w.spdBtnPause->isEnabled());
        QCOMPARE(w.lblLength->text(), QStringLiteral("Duration:    00:00:02.000"));
        w.edtFont->setText(QStringLiteral("Mark"));
        w.trcTextHoriz->setValue(50);
        w.trcTextVert->setValue(50);
        // The preview positions are set by the hook on the player's thread, so they are polled
        // until a frame drawn after the slider moves has gone through.
        QVERIFY(QTest::qWaitFor([&] { return w.PreviewTextX.load() == 320 && w.PreviewTextY.load() == 240; },
                                3000));

        // The end: back at the start, paused, the bar disabled until play.
        QVERIFY(QTest::qWaitFor([&] { return w.spdBtnPlay->isEnabled(); }, 5000));
        QVERIFY(!w.spdBtnPause->isEnabled());
        QVERIFY(!w.trcPreview->isEnabled());
        QTest::mouseClick(w.spdBtnPlay, Qt::LeftButton);
        QVERIFY(w.trcPreview->isEnabled());
        QVERIFY(w.spdBtnPause->isEnabled());

        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // The stored pixels are those of the last processed picture: 50% of 640 and of 480.
        QCOMPARE(e.Record().TextX, 320);
        QCOMPARE(e.Record().TextY, 240);
        QCOMPARE(e.Record().TextHorzPos, 50);
        QCOMPARE(e.Record().TextVertPos, 50);
    }

    // A slider moved while the preview is paused (no picture processed
    // since) still stores the pixels of where it stands.
    void sliderMovedWhilePausedStoresItsPixels()
    {
        TEditor e(Clip640x480());
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        QVERIFY(e.WaitForPlay());
        QTest::mouseClick(w.spdBtnPause, Qt::LeftButton);
        // A picture that cannot be found still lets Ok store its position, since no frame is
        // processed while paused.
        w.edtAddImage->setText(QStringLiteral("/nonexistent/mark.bmp"));
        w.trcImageHoriz->setValue(10);
        w.trcImageVert->setValue(25);
        // Called directly, without a click, right after the slider moves, so no hook run can come
        // in between.
        w.btnOkClick();
        // 10% of 640 is 64 and 25% of 480 is 120.
        QCOMPARE(e.Record().ImageX, 64);
        QCOMPARE(e.Record().ImageY, 120);
        QCOMPARE(e.Record().ImageHorzPos, 10);
    }

    // What is shown while playing: brightness 0 darkens every picture; a
    // picture file that cannot be read leaves the pictures as decoded.
    void playedPicturesShowTheEffects()
    {
        TTemporaryFolder folder;
        const QString broken = WriteBrokenBitmap(folder);
        // Created before the editor, so the hook's error line is recorded as it happens.
        TLogRecorder log;
        TEditor e(Clip640x480());
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        QVERIFY(e.WaitForPlay());
        QVERIFY(QTest::qWaitFor([&] { return ShownLevel(w.imgPreview) > 60; }, 2000));
        w.trcBrightness->setValue(0);
        // Brightness 0 must bring the picture shown on screen below the dark threshold within a
        // second.
        QVERIFY(QTest::qWaitFor([&] { return ShownLevel(w.imgPreview) < 8; }, 1000));
        w.edtAddImage->setText(broken);
        // The broken picture makes each hook run fail, and the preview goes back to the decoded
        // brightness; the failure shows up only in the log.
        QVERIFY(QTest::qWaitFor([&] { return ShownLevel(w.imgPreview) > 60; }, 1000));
        QVERIFY(log.Logged(QStringLiteral("Error occurs OnHook: Cannot load the picture")));
        QTest::mouseClick(w.btnClearImage, Qt::LeftButton);
        // Clearing the picture lets brightness 0 apply again.
        QVERIFY(QTest::qWaitFor([&] { return ShownLevel(w.imgPreview) < 8; }, 1000));
    }

    // Paused, the preview follows the controls too: the paused picture is
    // drawn again with what they say now, each time they change.
    void aChangeWhilePausedRedrawsThePausedPicture()
    {
        TEditor e(Clip640x480());
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        QVERIFY(e.WaitForPlay());
        QTest::mouseClick(w.spdBtnPause, Qt::LeftButton);
        // Pause is requested by the click, but the player reaches psPause later, so its state is
        // polled.
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPause; }, 5000));
        // Whatever was decoded ahead has been shown by now.
        QTest::qWait(300);
        const qint64 pausedAt = w.FFPlayer.Position();
        // Checked only after the wait, so pictures decoded ahead cannot change the level that the
        // redraws below are compared against.
        QVERIFY(ShownLevel(w.imgPreview) > 60);

        w.trcBrightness->setValue(0);
        QVERIFY(QTest::qWaitFor([&] { return ShownLevel(w.imgPreview) < 8; }, 1000));
        // Drawn again from the picture as decoded, not from the darkened one.
        w.trcBrightness->setValue(255);
        QVERIFY(QTest::qWaitFor([&] { return ShownLevel(w.imgPreview) > 60; }, 1000));
        // Redrawing must neither seek nor resume: position and state stay as they were when
        // paused.
        QCOMPARE(w.FFPlayer.Position(), pausedAt);
        QCOMPARE(w.FFPlayer.State(), psPause);
    }

    // The window lives on until the next opening: a row removed from the
    // list meanwhile is never reached through it.
    void aClosedWindowLetsGoOfItsRow()
    {
        TEditor e(NoFile);
        QVERIFY(e.Show());
        e.W().close();
        // The list deletes no row by itself here. The row is taken out and deleted, and Row is
        // nulled so nothing in the test can reach it.
        delete e.List.takeTopLevelItem(0);
        e.Row = nullptr;
        // Changes the closed window still hears read no record.
        e.W().trcBrightness->setValue(100);
        // Ok on the closed window must not write through the deleted row; the list stays empty.
        e.W().btnOkClick();
        QCOMPARE(e.List.topLevelItemCount(), 0);
    }

    void releasingTheSeekBarSeeksToItsShareOfTheDuration()
    {
        // A six-second 160x120 clip makes halfway about 3 s, far from the first second that the
        // check below starts in.
        TEditor e(GeneratedClip(QStringLiteral("testsrc2"), QSize(160, 120), 6));
        QVERIFY(e.Show());
        TfrmWaterMark& w = e.W();
        QVERIFY(e.WaitForPlay());
        QVERIFY(LabelTime(w.lblPTS) < 1500000);
        w.trcPreview->setValue(w.trcPreview->maximum() / 2);
        // The release is what triggers the seek, to maximum / 2 of the bar, about 3000000 µs.
        QTest::mouseRelease(w.trcPreview, Qt::LeftButton, {}, w.trcPreview->rect().center());
        // Half of 6 s; playing on from where it was would take more than a second.
        QVERIFY2(QTest::qWaitFor([&] { return LabelTime(w.lblPTS) >= 2800000; }, 1000),
                 qPrintable(w.lblPTS->text()));
        // The upper bound rules out a seek to the end or beyond.
        QVERIFY2(LabelTime(w.lblPTS) < 4500000, qPrintable(w.lblPTS->text()));
    }

    void closingWhilePlayingEndsCleanly()
    {
        TEditor e(Clip640x480());
        QVERIFY(e.Show());
        // Changes made before play starts keep the hook busy while the window closes.
        e.W().trcBrightness->setValue(320);
        e.W().edtFont->setText(QStringLiteral("Mark"));
        QVERIFY(e.WaitForPlay());
        e.W().close();
        QVERIFY(!e.W().isVisible());
        // Destroying the editor while its player still runs must finish without a hang or a crash.
        // The short wait lets pending events run.
        e.Window.reset();
        QTest::qWait(100);
        // Closing is not Ok, so the record keeps its default brightness.
        QCOMPARE(e.Record().Brightness, 255);
    }
};

// The class is declared in this .cpp file, so its moc output is included here for Q_OBJECT.
QTEST_MAIN(TestWatermarkEditor)
#include "test_watermark_editor.moc"
