#include "MainWindowFixture.h"

#include "effects/ui/FrmCrop.h"
#include "effects/ui/FrmTrim.h"
#include "effects/ui/FrmWaterMark.h"
#include "jobs/FileListRules.h"
#include "jobs/ui/FileListItem.h"
#include "platform/ShellOpener.h"
#include "support/FfprobeFacts.h"
#include "support/TestMedia.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>

namespace {

QByteArray ShippedCatalogue()
{
    QFile file(QStringLiteral(CLARVIX_SOURCE_DIR "/data/quenvoipodformat.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plain grey 640x480 picture with sound, so that every effect shows as a
// known change of a known colour.
QString GreyClip()
{
    return GeneratedClip(QStringLiteral("color=c=gray"), QSize(640, 480), 4, true);
}

// The main window over the shipped catalogue with the MOV profile (code
// 300) and one row of the grey clip, selected.
struct TEditorsWindow : TMainWindowFixture
{
    TEditorsWindow()
        : TMainWindowFixture({{"FormatCode", "300"}, {"FormatName", "MOV - Quick Time Video (*.mov)"}},
                             Catalogue().constData())
    {
        QDir().mkpath(Out());
        Settings().WriteString("settings", "OutPutDir", Out());
        SetShell(&Shell);
    }
    ~TEditorsWindow()
    {
        Window.reset();
        SetShell(nullptr);
    }

    static const QByteArray& Catalogue()
    {
        static const QByteArray text = ShippedCatalogue();
        return text;
    }

    QString Out() const { return Folder.FilePath("out"); }
    TfrmMain& W() const { return *Window; }
    TlvFilesRecord& Record() const { return *TFileListItem::RecordOf(W().lvFiles->topLevelItem(0)); }

    bool ShowWithTheClip()
    {
        if (!Show())
            return false;
        const QString source = QDir(Folder.Path()).filePath("grey.mp4");
        QFile::copy(GreyClip(), source);
        W().AddSourceFiles({source});
        return W().lvFiles->topLevelItemCount() == 1;
    }

    // Opens the Edit menu (which enables its items) and triggers `command`;
    // `inside` runs once the editor is up and playing, and may close it.
    // The editor's showing pumps events while its player opens the file, so
    // readiness is polled rather than assumed from the first event.
    template <typename TEditor>
    void RunEditor(QAction* command, const std::function<TEditor*()>& editor, const std::function<void()>& inside)
    {
        bool ran = false;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TEditor* shown = editor();
            const bool playing = shown && shown->isVisible() && shown->FFPlayer.Position() > 0;
            if (!playing && waited.elapsed() < 8000)
                return;
            poll.stop();
            if (playing)
                inside();
            ran = playing;
            if (shown && shown->isVisible())
                shown->reject();
        });
        poll.start(20);
        emit W().Edit2->aboutToShow();
        QVERIFY(command->isEnabled());
        command->trigger();
        QVERIFY(ran);
    }

    TRecordingShell Shell;
};

} // namespace

class TestMainWindowEditors : public QObject
{
    Q_OBJECT

private slots:
    // Each editor stops the preview before it plays the file itself; crop
    // and watermark windows are made anew each time, the trim window is kept.
    void theEditorsStopThePreviewAndOpenOnTheSelectedRow()
    {
        TEditorsWindow f;
        QVERIFY(f.ShowWithTheClip());
        TfrmMain& w = f.W();
        QTest::mouseClick(w.imgbtnPlay, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return w.FFPlayer.State() == psPlay; }, 5000));

        f.RunEditor<TfrmCrop>(w.Crop1, [&] { return w.CropWindow(); }, [&] {
            QVERIFY(w.PreviewStopped);
            QVERIFY(w.imgbtnPlay->isEnabled());
            QCOMPARE(w.CropWindow()->lblSourceName->text(), f.Record().FileName);
        });
        QPointer<TfrmCrop> firstCrop = w.CropWindow();
        f.RunEditor<TfrmCrop>(w.Crop1, [&] { return w.CropWindow(); }, [] {});
        QVERIFY(firstCrop.isNull());
        QVERIFY(w.CropWindow() != nullptr);

        f.RunEditor<TfrmWaterMark>(w.WaterMark1, [&] { return w.WaterMarkWindow(); }, [&] {
            QVERIFY(w.WaterMarkWindow()->windowTitle().startsWith("Water Mark  "));
        });
        QPointer<TfrmWaterMark> firstWaterMark = w.WaterMarkWindow();
        f.RunEditor<TfrmWaterMark>(w.popWaterMark, [&] { return w.WaterMarkWindow(); }, [] {});
        QVERIFY(firstWaterMark.isNull());

        f.RunEditor<TfrmTrim>(w.Trim1, [&] { return w.TrimWindow(); }, [&] {
            QVERIFY(w.TrimWindow()->isVisible());
        });
        TfrmTrim* trim = w.TrimWindow();
        f.RunEditor<TfrmTrim>(w.popTrim, [&] { return w.TrimWindow(); }, [] {});
        QCOMPARE(w.TrimWindow(), trim);
    }

    // Crop, trim and watermark one file in their editors while it plays, then
    // convert it: the output has the cropped frame, the trimmed length, and
    // the watermark and the brightness where the editors put them.
    void editsMadeInTheEditorsReachTheConvertedFile()
    {
        TEditorsWindow f;
        QVERIFY(f.ShowWithTheClip());
        TfrmMain& w = f.W();
        // The source's own frame size, less the crop.
        w.cmbVideoSize->setCurrentIndex(w.cmbVideoSize->findText("as source"));
        emit w.cmbVideoSize->activated(w.cmbVideoSize->currentIndex());

        f.RunEditor<TfrmCrop>(w.Crop1, [&] { return w.CropWindow(); }, [&] {
            TfrmCrop* crop = w.CropWindow();
            QVERIFY(crop->spedUp->isEnabled());
            crop->spedUp->setValue(10); // preview pixels: 18 source pixels
            QTest::mouseClick(crop->btnOk, Qt::LeftButton);
        });
        QCOMPARE(f.Record().CropTop, 18);

        f.RunEditor<TfrmTrim>(w.Trim1, [&] { return w.TrimWindow(); }, [&] {
            TfrmTrim* trim = w.TrimWindow();
            QVERIFY(QTest::qWaitFor([&] { return trim->FFPlayer.Position() > 1000000; }, 8000));
            QTest::mouseClick(trim->btnOk1, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return trim->FFPlayer.Position() > 2800000; }, 8000));
            QTest::mouseClick(trim->btnOk2, Qt::LeftButton);
            QTest::mouseClick(trim->btnOk, Qt::LeftButton);
        });
        const TlvFilesRecord& record = f.Record();
        QVERIFY(record.StartTime >= 1000000);
        QVERIFY(record.TrimDuration >= 1000000 && record.TrimDuration < 3000000);

        const QString mark = QDir(f.Folder.Path()).filePath("mark.bmp");
        QImage red(40, 40, QImage::Format_RGB888);
        red.fill(Qt::red);
        QVERIFY(red.save(mark, "BMP"));
        f.RunEditor<TfrmWaterMark>(w.WaterMark1, [&] { return w.WaterMarkWindow(); }, [&] {
            TfrmWaterMark* editor = w.WaterMarkWindow();
            editor->edtFont->setText("MMMM");
            editor->suiFontSizeCmb->setCurrentIndex(editor->suiFontSizeCmb->findText("40"));
            editor->trcTextHoriz->setValue(50);
            editor->trcTextVert->setValue(50);
            editor->edtAddImage->setText(mark);
            editor->trcImageAlpha->setValue(255);
            editor->spedtBrightness->setValue(320);
            QVERIFY(QTest::qWaitFor([&] { return editor->PreviewTextX.load() == 320; }, 5000));
            QTest::mouseClick(editor->btnOk, Qt::LeftButton);
        });
        QCOMPARE(record.TextX, 320);
        QCOMPARE(record.TextY, 240);
        QCOMPARE(record.Brightness, 320);
        QCOMPARE(record.WaterMarkImage, mark);

        QTest::mouseClick(w.btnStart, Qt::LeftButton); // returns when the run has ended
        QVERIFY(f.Dialogs.Boxes.empty());
        const QStringList outputs = QDir(f.Out()).entryList({"*.mov"}, QDir::Files);
        QCOMPARE(outputs.size(), 1);
        const QString output = QDir(f.Out()).filePath(outputs.first());

        const QJsonObject facts = FfprobeFacts(output);
        QJsonObject video;
        for (const QJsonValue& stream : facts["streams"].toArray())
            if (stream["codec_type"].toString() == "video")
                video = stream.toObject();
        // The profile keeps the source's frame size: the cropped picture
        // (640x462) is letterboxed into it, 9 rows of bar above and below.
        QCOMPARE(video["width"].toInt(), 640);
        QCOMPARE(video["height"].toInt(), 480);
        const double seconds = facts["format"].toObject()["duration"].toString().toDouble();
        QVERIFY2(std::abs(seconds - record.TrimDuration / 1e6) < 0.15, qPrintable(QString::number(seconds)));

        const QString still = QDir(f.Folder.Path()).filePath("still.png");
        MakeWithFfmpeg({"-ss", "0.5", "-i", output, "-frames:v", "1"}, still, "a still of the output");
        const QImage frame(still);
        QCOMPARE(frame.size(), QSize(640, 480));
        const auto isRed = [&](int x, int y) {
            const QColor c = frame.pixelColor(x, y);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        QVERIFY(frame.pixelColor(320, 3).lightness() < 40);
        QVERIFY(frame.pixelColor(320, 476).lightness() < 40);
        // The 40-row picture at the top-left corner lost its first 18 rows.
        QVERIFY(isRed(10, 12));
        QVERIFY(isRed(10, 28));
        QVERIFY(!isRed(10, 34));
        // The grey around is brighter than the source's 128.
        QVERIFY2(frame.pixelColor(600, 400).green() > 140, qPrintable(frame.pixelColor(600, 400).name()));
        // The text starts at (320, 240) of the source: 240 - 18 + 9 in the
        // output, and nothing is dark above or left of it inside the picture.
        int dark = 0, darkElsewhere = 0;
        for (int y = 12; y < 468; ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixelColor(x, y).lightness() < 60)
                    ++(x >= 318 && y >= 229 ? dark : darkElsewhere);
        QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
        QCOMPARE(darkElsewhere, 0);
    }
};

QTEST_MAIN(TestMainWindowEditors)
#include "test_main_window_editors.moc"
