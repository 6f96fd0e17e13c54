/*
 * Tests the settings editor for conversion profiles: its own drop-down profile picker, the combo
 * boxes filled from a profile catalogue, the input checks made when the focus leaves a box, and
 * what Ok, Cancel, Default and closing write. TEditor writes a catalogue and a settings file that
 * name code 1 as the current profile and open two picker categories, then makes the window over
 * both files. Every message box goes to TRecordingDialogs for as long as the fixture lives. Each
 * showing reloads from the files, so a test that changes them does so before Show. The helpers act
 * as the user does: Type and Leave for typing and moving the focus, Choose for a pick from a combo
 * list, Pick for a mouse choice in the picker.
 */
#include "app/IniFile.h"
#include "app/ProfilePickerRows.h"
#include "platform/DialogService.h"
#include "support/IniFileKeys.h"
#include "support/ProfileBoxTesting.h"
#include "support/TemporaryFolder.h"
#include "windows/FrmSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <map>
#include <memory>

namespace {

// The picker shows these names exactly, so Pick finds its rows by them; each code names the
// formatInfo<code> section that Ok writes.
const QString H264Name = QStringLiteral("iPod Video H.264 (*.mp4)");      // code 1
const QString Mpeg4Name = QStringLiteral("iPod Video MPEG-4 (*.mp4)");    // code 0, no catalogue section
const QString Mp3Name = QStringLiteral("MP3 MPEG Layer-3 Audio (*.mp3)"); // code 500
const QString MovName = QStringLiteral("MOV - Quick Time Video (*.mov)"); // code 300

// The settings editor over a settings file and a catalogue of its own in a
// temporary folder, with every message box recorded.
struct TEditor
{
    using TValues = std::vector<std::pair<QString, QString>>;

    // `settings` go to section "settings", `profile1` to "formatInfo1".
    explicit TEditor(const TValues& settings = {}, const TValues& profile1 = {})
    {
        // If the open fails there is no catalogue; one test removes it on purpose to check that
        // case.
        QFile f(CatalogueFile());
        if (f.open(QIODevice::WriteOnly))
            f.write(ThreeProfileCatalogue);
        IniFile ini(SettingsFile());
        // Code 1 and its name are the current profile unless `settings` gives either key, since
        // the loop below writes over these.
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("FormatCode"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("FormatName"), H264Name);
        // The iPod and MOV categories open, the others folded.
        ini.WriteBool(QStringLiteral("lstformat"), QStringLiteral("0"), false);
        ini.WriteBool(QStringLiteral("lstformat"), QStringLiteral("3"), false);
        for (const auto& [key, value] : settings)
            ini.WriteString(QStringLiteral("settings"), key, value);
        for (const auto& [key, value] : profile1)
            ini.WriteString(QStringLiteral("formatInfo1"), key, value);
        Window = std::make_unique<TfrmSettings>(SettingsFile(), CatalogueFile());
    }

    QString SettingsFile() const { return Folder.FilePath(QStringLiteral("quenvoipodclarvix.ini")); }
    QString CatalogueFile() const { return Folder.FilePath(QStringLiteral("quenvoipodformat.ini")); }
    QByteArray SettingsBytes() const
    {
        QFile f(SettingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Value(const QString& section, const char* key) const
    {
        return IniFile(SettingsFile()).ReadString(section, QLatin1String(key), QStringLiteral("<none>"));
    }

    // Shown and active: the picker and the boxes take the keyboard focus.
    void Show()
    {
        Window->show();
        Window->activateWindow();
        // On failure QVERIFY ends only this helper and not the calling test.
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    }

    void Type(QComboBox* box, const QString& text)
    {
        // selectAll makes the typed keys replace the box's text and not add to it.
        box->setFocus(Qt::MouseFocusReason);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
    }
    // The focus goes on to another box of the window, as a click there does.
    void Leave() { Window->cmbZoom->setFocus(Qt::MouseFocusReason); }

    void Choose(QComboBox* box, int index)
    {
        // setCurrentIndex alone does not emit activated, the signal of a user's choice, so the
        // signal is emitted by hand to act like a real pick.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Picks a profile with the mouse: the arrow opens the list, a press on
    // the profile's row chooses it.
    void Pick(const QString& name)
    {
        // The arrow opens and closes the list, so it is clicked only while the list is hidden.
        if (!Window->lst1->isVisible())
            QTest::mouseClick(Window->imgbtn1, Qt::LeftButton);
        QListWidget* list = Window->lst1;
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        const QRect row = list->visualItemRect(found.first());
        // 60 pixels in is past the fold glyph near the row's left edge, where a click at 8 pixels
        // opens or folds a category instead of choosing the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
    }

    TTemporaryFolder Folder;
    TRecordingDialogs Dialogs;
    // Declared between Dialogs and Window: recording is on while the window lives and ends before
    // Dialogs is destroyed.
    TScopedDialogs Scope{Dialogs};
    std::unique_ptr<TfrmSettings> Window;
};

} // namespace

class TestSettingsEditor : public QObject
{
    Q_OBJECT

private slots:
    void openingShowsTheStoredChoicesOfTheCurrentProfile()
    {
        // iVideoSize -1 means a typed size that matches no item and is shown from paraVideoSize;
        // index 0 selects the first item, giving MPEG-4, 44100 and 100%, and "pan" shows as Pan
        // and Scan.
        TEditor f({}, {{"iVideoSize", "-1"},
                       {"paraVideoSize", "400x300"},
                       {"iVideoBitRate", "-1"},
                       {"paraVideoBitRate", "1100"},
                       {"iVideoEncoder", "0"},
                       {"iSampleRate", "0"},
                       {"iVolume", "0"},
                       {"paraZoom", "pan"}});
        f.Show();
        TfrmSettings& w = *f.Window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(w.edt1->text(), H264Name);
        QCOMPARE(w.FormatCode(), QStringLiteral("1"));
        QCOMPARE(w.FormatName(), H264Name);

        // Three list items, none of them 400x300: that text sits in the edit without an item of
        // its own.
        QCOMPARE(ComboItems(w.cmbVideoSize), (QStringList{"320x240", "640x480", "as source"}));
        QCOMPARE(w.cmbVideoSize->currentText(), QStringLiteral("400x300"));
        QCOMPARE(w.cmbVideoBitRate->currentText(), QStringLiteral("1100"));
        QCOMPARE(w.cmbVideoEncoder->currentText(), QStringLiteral("MPEG-4"));
        QCOMPARE(w.cmbSamplerate->currentText(), QStringLiteral("44100"));
        QCOMPARE(w.cmbVolume->currentText(), QStringLiteral("100%"));
        // Index keys never written select the first item, not the catalogue's default.
        QCOMPARE(w.cmbFrameRate->currentText(), QStringLiteral("25"));
        QCOMPARE(ComboItems(w.cmbZoom), (QStringList{"Full screen", "Letterbox", "Pan and Scan"}));
        QCOMPARE(w.cmbZoom->currentText(), QStringLiteral("Pan and Scan"));
        QCOMPARE(w.cmbVideoSize->maxVisibleItems(), 3);
        for (QComboBox* box : {w.cmbVideoSize, w.cmbVolume, w.cmbAudioEncoder})
            QVERIFY(box->isEnabled());
        // Opening raises no message box.
        QVERIFY(f.Dialogs.Boxes.empty());
    }

    // A profile without a settings section shows what the main window loads
    // for it: the catalogue's defaults and "Letterbox"; Ok then stores them.
    void aNeverEditedProfileShowsTheCataloguesDefaults_data()
    {
        QTest::addColumn<bool>("picked"); // else the stored current profile
        QTest::newRow("the current profile") << false;
        QTest::newRow("picked in the window") << true;
    }
    void aNeverEditedProfileShowsTheCataloguesDefaults()
    {
        QFETCH(bool, picked);
        TEditor f;
        if (picked) {
            // With picked, MOV is the stored current profile, so code 1 is reached only through
            // the picker.
            IniFile(f.SettingsFile()).WriteString("settings", "FormatCode", "300");
            IniFile(f.SettingsFile()).WriteString("settings", "FormatName", MovName);
        }
        f.Show();
        TfrmSettings& w = *f.Window;
        if (picked)
            f.Pick(H264Name);
        QCOMPARE(w.FormatCode(), QStringLiteral("1"));
        QCOMPARE(w.cmbVideoSize->currentText(), QStringLiteral("640x480"));
        QCOMPARE(w.cmbVideoBitRate->currentText(), QStringLiteral("1500"));
        QCOMPARE(w.cmbFrameRate->currentText(), QStringLiteral("29.97"));
        QCOMPARE(w.cmbVideoEncoder->currentText(), QStringLiteral("H264"));
        QCOMPARE(w.cmbAudioBitRate->currentText(), QStringLiteral("128"));
        QCOMPARE(w.cmbSamplerate->currentText(), QStringLiteral("48000"));
        QCOMPARE(w.cmbVolume->currentText(), QStringLiteral("150%"));
        QCOMPARE(w.cmbZoom->currentText(), QStringLiteral("Letterbox"));

        // Ok stores the shown texts in their file form: the encoder shown as H264 is stored as
        // libx264, 150% as 384, Letterbox as lbox.
        w.btnOk->click();
        const QString s = QStringLiteral("formatInfo1");
        QCOMPARE(f.Value(s, "paraVideoSize"), QStringLiteral("640x480"));
        QCOMPARE(f.Value(s, "paraVideoBitRate"), QStringLiteral("1500"));
        QCOMPARE(f.Value(s, "paraVideoEncoder"), QStringLiteral("libx264"));
        QCOMPARE(f.Value(s, "paraVolume"), QStringLiteral("384"));
        QCOMPARE(f.Value(s, "paraZoom"), QStringLiteral("lbox"));
    }

    // With no settings at all the current profile is code 1, and the window
    // shows that profile's own name: Ok stores the pair that converts.
    void aFirstRunShowsTheProfileItConvertsWith()
    {
        TEditor f;
        IniFile settings(f.SettingsFile());
        // With both keys gone, the window falls back to code 1 and looks up that code's name in
        // the catalogue.
        settings.DeleteKey("settings", "FormatCode");
        settings.DeleteKey("settings", "FormatName");
        f.Show();
        TfrmSettings& w = *f.Window;
        QCOMPARE(w.edt1->text(), H264Name);
        QCOMPARE(w.FormatCode(), QStringLiteral("1"));
        QCOMPARE(w.FormatName(), H264Name);
        QCOMPARE(w.cmbVideoEncoder->currentText(), QStringLiteral("H264"));
        w.btnOk->click();
        QCOMPARE(f.Value("settings", "FormatCode"), QStringLiteral("1"));
        QCOMPARE(f.Value("settings", "FormatName"), H264Name);
        // Ok writes the pair and the profile's own Description.
        QCOMPARE(f.Value("formatInfo1", "Description"), H264Name);
    }

    // Restoring a minimised window is no new showing: what the user changed stays.
    void minimisingAndRestoringKeepsTheUnsavedEdits()
    {
        TEditor f({}, {{"paraZoom", "full"}});
        f.Show();
        TfrmSettings& w = *f.Window;
        // Picking MOV swaps the lists to MOV's items before the zoom changes, so the restored
        // window must still show MOV's sizes.
        f.Pick(MovName);
        f.Choose(w.cmbZoom, 2);
        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        w.showNormal();
        QTRY_VERIFY(!w.isMinimized());
        QCOMPARE(w.edt1->text(), MovName);
        QCOMPARE(w.FormatCode(), QStringLiteral("300"));
        QCOMPARE(w.cmbZoom->currentText(), QStringLiteral("Pan and Scan"));
        QCOMPARE(ComboItems(w.cmbVideoSize), (QStringList{"176x144", "352x288"}));

        // Shown again by the program, it starts from the file again.
        w.btnCancel->click();
        // Shown after Cancel: back to code 1 and the stored "full", which shows as Full screen.
        f.Show();
        QCOMPARE(w.edt1->text(), H264Name);
        QCOMPARE(w.cmbZoom->currentText(), QStringLiteral("Full screen"));
    }

    void okWithoutACatalogueSaysWhichFileAndWritesNothing()
    {
        TEditor f;
        f.Show();
        TfrmSettings& w = *f.Window;
        // Removed after opening, so the window is filled but Ok has no catalogue to work with.
        QVERIFY(QFile::remove(f.CatalogueFile()));
        const QByteArray before = f.SettingsBytes();
        w.btnOk->click();
        // The window stays open and the file unchanged, with one warning that names the missing
        // catalogue's path.
        QVERIFY(w.isVisible());
        QCOMPARE(f.SettingsBytes(), before);
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
        QVERIFY2(f.Dialogs.Boxes[0].Text.contains(f.CatalogueFile()), qPrintable(f.Dialogs.Boxes[0].Text));
        QCOMPARE(f.Dialogs.Boxes[0].Icon, TMsgIcon::Warning);
        w.btnCancel->click();
    }

    void aTypedSizeComesBackOnOpeningButNotWhenPickedAgain()
    {
        // A typed 400x300 stored with index -1, which opening restores.
        TEditor f({}, {{"iVideoSize", "-1"}, {"paraVideoSize", "400x300"}});
        f.Show();
        TfrmSettings& w = *f.Window;
        QCOMPARE(w.cmbVideoSize->currentText(), QStringLiteral("400x300"));

        f.Pick(MovName);
        QCOMPARE(w.FormatCode(), QStringLiteral("300"));
        QCOMPARE(w.edt1->text(), MovName);
        // Choosing a row closes the drop-down list.
        QVERIFY(!w.lst1->isVisible());
        QCOMPARE(ComboItems(w.cmbVideoSize), (QStringList{"176x144", "352x288"}));

        f.Pick(H264Name);
        QCOMPARE(w.FormatCode(), QStringLiteral("1"));
        // Picking code 1 again loads its lists with no selection (index -1, empty text); the typed
        // size in the file is not brought back.
        QCOMPARE(w.cmbVideoSize->currentIndex(), -1);
        QCOMPARE(w.cmbVideoSize->currentText(), QString());

        // Every showing reloads from the file: the edits of the last one are gone.
        w.btnCancel->click();
        f.Show();
        QCOMPARE(w.edt1->text(), H264Name);
        QCOMPARE(w.cmbVideoSize->currentText(), QStringLiteral("400x300"));
    }

    void theOwnPickerDropsDownAndOpeningWritesNothing()
    {
        TEditor f;
        f.Show();
        TfrmSettings& w = *f.Window;
        // The bytes are taken after Show, so the comparison covers only opening and closing the
        // picker.
        const QByteArray before = f.SettingsBytes();
        QTest::mouseClick(w.imgbtn1, Qt::LeftButton);
        QVERIFY(w.lst1->isVisible());
        const int editBottom = w.edt1->mapToGlobal(QPoint(0, w.edt1->height())).y();
        // geometry() is compared with a global coordinate, so the list is placed in screen
        // coordinates, its top one pixel above the edit's bottom edge; its height comes from
        // DroppedDownPickerHeight for its row count.
        QCOMPARE(w.lst1->geometry().top(), editBottom - 1);
        QCOMPARE(w.lst1->height(), DroppedDownPickerHeight(w.lst1->count()));
        // The current profile is the list's current row when it drops down.
        QCOMPARE(w.lst1->currentItem()->text(), H264Name);
        QCOMPARE(w.edt1->text(), H264Name);

        // A click elsewhere in the window closes it, a click on the arrow too.
        QTest::mouseClick(w.imgbtn1, Qt::LeftButton);
        QVERIFY(!w.lst1->isVisible());
        QCOMPARE(f.SettingsBytes(), before);
    }

    void anOddFrameSizeIsCorrectedAndKeepsTheFocus()
    {
        TEditor f;
        f.Show();
        TfrmSettings& w = *f.Window;
        // 641 is odd: on leaving, the message names 640x480 as the correct value and the box then
        // shows it.
        f.Type(w.cmbVideoSize, QStringLiteral("641x480"));
        f.Leave();
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
        QCOMPARE(f.Dialogs.Boxes[0].Text,
                 QStringLiteral("Frame Size must be a multiple of 2.\nThe correct value:640x480"));
        QCOMPARE(f.Dialogs.Boxes[0].Caption, QStringLiteral("Input Error!"));
        QVERIFY(f.Dialogs.Boxes[0].Buttons == TMsgButtons::Ok);
        QCOMPARE(w.cmbVideoSize->currentText(), QStringLiteral("640x480"));
        QVERIFY(w.cmbVideoSize->hasFocus());
        // The corrected value stays unwritten until Ok.
        QCOMPARE(f.Value("formatInfo1", "paraVideoSize"), QStringLiteral("<none>"));

        w.btnOk->click();
        QCOMPARE(f.Value("formatInfo1", "paraVideoSize"), QStringLiteral("640x480"));
        // Ok adds no second message: the corrected value passes its check.
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
        QVERIFY(!w.isVisible());
    }

    void rejectedValuesSayWhyShowTheSecondItemAndKeepTheFocus_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // Each row gives a box, what is typed into it, the expected message and the text shown
        // afterwards, which is the box's second item, such as 1500 for the video bit rate.
        QTest::newRow("size without x") << "cmbVideoSize"
                                        << "641"
                                        << "Frame Size is not a valid value!"
                                        << "640x480";
        QTest::newRow("size without width") << "cmbVideoSize"
                                            << "x480"
                                            << "Frame Size is not a valid value!"
                                            << "640x480";
        QTest::newRow("empty video bit rate") << "cmbVideoBitRate"
                                              << ""
                                              << "Video BitRate is not a valid value!"
                                              << "1500";
        QTest::newRow("empty sample rate") << "cmbSamplerate"
                                           << ""
                                           << "Audio SampleRate is not a valid value!"
                                           << "48000";
        QTest::newRow("empty audio bit rate") << "cmbAudioBitRate"
                                              << ""
                                              << "Audio BitRate is not a valid value!"
                                              << "128";
    }

    void rejectedValuesSayWhyShowTheSecondItemAndKeepTheFocus()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        TEditor f;
        f.Show();
        TfrmSettings& w = *f.Window;
        const std::map<QString, QComboBox*> boxes{{"cmbVideoSize", w.cmbVideoSize},
                                                  {"cmbVideoBitRate", w.cmbVideoBitRate},
                                                  {"cmbSamplerate", w.cmbSamplerate},
                                                  {"cmbAudioBitRate", w.cmbAudioBitRate}};
        QComboBox* combo = boxes.at(box);
        f.Type(combo, typed);
        // An empty string types nothing, so Backspace clears the selected text.
        if (typed.isEmpty())
            QTest::keyClick(combo, Qt::Key_Backspace);
        QVERIFY(f.Dialogs.Boxes.empty()); // checked on leaving only
        f.Leave();
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
        QCOMPARE(f.Dialogs.Boxes[0].Text, message);
        QCOMPARE(combo->currentText(), shown);
        QVERIFY(combo->hasFocus());
        // formatInfo1 was never written and still is not.
        QCOMPARE(f.Value("formatInfo1", "Description"), QStringLiteral("<none>"));
    }

    void theKeyFiltersLetOnlyNumbersThrough()
    {
        TEditor f;
        f.Show();
        TfrmSettings& w = *f.Window;
        // The k is refused with one beep and one message, which leaves 120.
        f.Type(w.cmbVideoBitRate, QStringLiteral("12k0"));
        QCOMPARE(w.cmbVideoBitRate->currentText(), QStringLiteral("120"));
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
        QCOMPARE(f.Dialogs.Boxes[0].Text, QStringLiteral("Please enter numerical."));
        QCOMPARE(f.Dialogs.Beeps, 1);

        // The size box lets one x through; the second x and the q are refused with a beep each and
        // no further message, so 32x0x24q0 becomes 32x0240 and the beep count goes from 1 to 3.
        f.Type(w.cmbVideoSize, QStringLiteral("32x0x24q0"));
        QCOMPARE(w.cmbVideoSize->currentText(), QStringLiteral("32x0240"));
        QCOMPARE(f.Dialogs.Beeps, 3);
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
    }

    void okWritesEveryKeyInItsOrderAndMakesTheProfileCurrent()
    {
        TEditor f;
        f.Show();
        TfrmSettings& w = *f.Window;
        // Channel, encoder, audio bit rate and zoom change; every other box keeps the defaults of
        // a profile that was never edited.
        f.Choose(w.cmbChannel, 1);
        f.Choose(w.cmbVideoEncoder, 1);
        f.Type(w.cmbAudioBitRate, QStringLiteral("112"));
        f.Choose(w.cmbZoom, 1);
        // Folded in the window, stored at Ok.
        QTest::mouseClick(w.imgbtn1, Qt::LeftButton);
        const QRect ipod = w.lst1->visualItemRect(w.lst1->item(0));
        QTest::mouseClick(w.lst1->viewport(), Qt::LeftButton, {}, QPoint(ipod.left() + 8, ipod.center().y()));
        QTest::mouseClick(w.imgbtn1, Qt::LeftButton);
        QVERIFY(!w.lst1->isVisible());
        // Nothing has been written before Ok.
        QCOMPARE(f.Value("formatInfo1", "iChannel"), QStringLiteral("<none>"));

        w.btnOk->click();
        // Description first, then the nine index keys, then the twelve text keys.
        QCOMPARE(IniFileKeys(f.SettingsFile(), "formatInfo1"),
                 (QStringList{"Description",   "iVideoSize",      "iVideoBitRate",    "iVideoEncoder",
                              "iFrameRate",    "iSampleRate",     "iAudioBitRate",    "iChannel",
                              "iVolume",       "iAudioEncoder",   "paraVideoSize",    "paraVideoBitRate",
                              "paraFrameRate", "paraZoom",        "paraVideoEncoder", "paraLevel",
                              "paraGop",       "paraSampleRate",  "paraAudioBitRate", "paraChannel",
                              "paraVolume",    "paraAudioEncoder"}));
        const QString s = QStringLiteral("formatInfo1");
        QCOMPARE(f.Value(s, "Description"), H264Name);
        // Never edited before: the catalogue's default items stand where nothing was chosen.
        QCOMPARE(f.Value(s, "iVideoSize"), QStringLiteral("1"));
        // The typed 112 matches no item, so its index is stored as -1 and its text as
        // paraAudioBitRate.
        QCOMPARE(f.Value(s, "iAudioBitRate"), QStringLiteral("-1"));
        // The chosen index 1 is stored as is, and its channel value as paraChannel 1.
        QCOMPARE(f.Value(s, "iChannel"), QStringLiteral("1"));
        QCOMPARE(f.Value(s, "paraVideoSize"), QStringLiteral("640x480"));
        QCOMPARE(f.Value(s, "paraZoom"), QStringLiteral("lbox"));
        QCOMPARE(f.Value(s, "paraVideoEncoder"), QStringLiteral("libx264"));
        // The H.264 extras the catalogue gives, and only those.
        QCOMPARE(f.Value(s, "paraLevel"), QStringLiteral("30"));
        QCOMPARE(f.Value(s, "paraGop"), QStringLiteral("250"));
        QCOMPARE(f.Value(s, "paraAudioBitRate"), QStringLiteral("112"));
        QCOMPARE(f.Value(s, "paraChannel"), QStringLiteral("1"));
        QCOMPARE(f.Value(s, "paraVolume"), QStringLiteral("384"));
        QCOMPARE(f.Value(s, "paraAudioEncoder"), QStringLiteral("libfaac"));
        // The category folded above is stored as 1.
        QCOMPARE(f.Value("lstformat", "0"), QStringLiteral("1"));
        QCOMPARE(f.Value("settings", "FormatName"), H264Name);
        QCOMPARE(f.Value("settings", "FormatCode"), QStringLiteral("1"));
        // Ok accepts the dialog.
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void okOnAnotherProfileMakesItTheCurrentOne()
    {
        TEditor f;
        f.Show();
        f.Pick(MovName);
        f.Window->btnOk->click();
        QCOMPARE(f.Value("settings", "FormatCode"), QStringLiteral("300"));
        QCOMPARE(f.Value("settings", "FormatName"), MovName);
        // Only MOV's section is written, under its own code; formatInfo1 stays absent.
        QCOMPARE(f.Value("formatInfo300", "Description"), MovName);
        QCOMPARE(f.Value("formatInfo300", "paraVideoSize"), QStringLiteral("176x144"));
        QCOMPARE(f.Value("formatInfo1", "Description"), QStringLiteral("<none>"));
    }

    void cancelAndTheCloseButtonWriteNothing()
    {
        // The same edits each time, then Cancel or the window's close; both reject the dialog and
        // leave the file as it was, byte for byte.
        for (const bool viaCloseButton : {false, true}) {
            TEditor f;
            f.Show();
            TfrmSettings& w = *f.Window;
            const QByteArray before = f.SettingsBytes();
            f.Choose(w.cmbVideoEncoder, 1);
            f.Type(w.cmbVideoBitRate, QStringLiteral("900"));
            f.Pick(MovName);
            f.Choose(w.cmbZoom, 2);
            if (viaCloseButton)
                QVERIFY(w.close());
            else
                w.btnCancel->click();
            QVERIFY(!w.isVisible());
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QCOMPARE(f.SettingsBytes(), before);
        }
    }

    void defaultSelectsTheCataloguesItemsAndWritesNothing()
    {
        TEditor f(
            {}, {{"iVideoSize", "-1"}, {"paraVideoSize", "400x300"}, {"iVolume", "0"}, {"paraZoom", "pan"}});
        f.Show();
        TfrmSettings& w = *f.Window;
        const QByteArray before = f.SettingsBytes();
        // Default selects the catalogue's default items, with zoom Full screen rather than the
        // Letterbox of a profile that was never edited, and writes nothing.
        w.btnDefault->click();
        QCOMPARE(w.cmbVideoSize->currentText(), QStringLiteral("640x480"));
        QCOMPARE(w.cmbVideoEncoder->currentText(), QStringLiteral("H264"));
        QCOMPARE(w.cmbFrameRate->currentText(), QStringLiteral("29.97"));
        QCOMPARE(w.cmbVolume->currentText(), QStringLiteral("150%"));
        QCOMPARE(w.cmbChannel->currentText(), QStringLiteral("stereo 2 channels"));
        QCOMPARE(w.cmbZoom->currentText(), QStringLiteral("Full screen"));
        QCOMPARE(f.SettingsBytes(), before);
    }

    void anAudioProfileDisablesTheVideoBoxes()
    {
        TEditor f;
        f.Show();
        TfrmSettings& w = *f.Window;
        QTest::mouseClick(w.imgbtn1, Qt::LeftButton);
        // The audio category is folded: its glyph opens it.
        const QList<QListWidgetItem*> audio = w.lst1->findItems("General Audio formates", Qt::MatchExactly);
        QVERIFY(!audio.isEmpty());
        const QRect row = w.lst1->visualItemRect(audio.first());
        QTest::mouseClick(w.lst1->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
        f.Pick(Mp3Name);
        QCOMPARE(w.FormatCode(), QStringLiteral("500"));
        for (QComboBox* box :
             {w.cmbVideoSize, w.cmbVideoBitRate, w.cmbVideoEncoder, w.cmbFrameRate, w.cmbZoom})
            QVERIFY(!box->isEnabled());
        // Disabled video boxes take the palette's disabled text colour; the enabled audio encoder
        // has black text.
        QCOMPARE(w.cmbVideoSize->palette().color(QPalette::Text),
                 w.palette().color(QPalette::Disabled, QPalette::Text));
        for (QComboBox* box :
             {w.cmbSamplerate, w.cmbAudioBitRate, w.cmbAudioEncoder, w.cmbChannel, w.cmbVolume})
            QVERIFY(box->isEnabled());
        QCOMPARE(w.cmbAudioEncoder->currentText(), QStringLiteral("MP3"));
        QCOMPARE(w.cmbAudioEncoder->palette().color(QPalette::Text), QColor(Qt::black));
    }

    void aMissingCatalogueSectionDisablesEveryBoxAndOkStillWrites()
    {
        // Code 0 names a profile for which the catalogue has no section.
        TEditor f({{"FormatCode", "0"}, {"FormatName", Mpeg4Name}});
        f.Show();
        TfrmSettings& w = *f.Window;
        for (QComboBox* box :
             {w.cmbVideoSize, w.cmbVideoBitRate, w.cmbVideoEncoder, w.cmbFrameRate, w.cmbSamplerate,
              w.cmbAudioBitRate, w.cmbAudioEncoder, w.cmbChannel, w.cmbVolume}) {
            QVERIFY(!box->isEnabled());
            // Every box is disabled and has no items.
            QCOMPARE(box->count(), 0);
        }
        w.btnOk->click();
        QVERIFY(!w.isVisible());
        const QString s = QStringLiteral("formatInfo0");
        QCOMPARE(f.Value(s, "Description"), Mpeg4Name);
        // Ok still writes: each index key as -1 and the typed-text keys as empty strings.
        QCOMPARE(f.Value(s, "iVideoSize"), QStringLiteral("-1"));
        QCOMPARE(f.Value(s, "iAudioEncoder"), QStringLiteral("-1"));
        QCOMPARE(f.Value(s, "paraVideoSize"), QString());
        QCOMPARE(f.Value(s, "paraAudioBitRate"), QString());
        // The mapped keys of boxes without a selection stay unwritten.
        for (const char* key : {"paraVideoEncoder", "paraChannel", "paraVolume", "paraAudioEncoder"})
            QCOMPARE(f.Value(s, key), QStringLiteral("<none>"));
        QCOMPARE(f.Value("settings", "FormatCode"), QStringLiteral("0"));
        // A missing section raises no message box, unlike a missing catalogue file.
        QVERIFY(f.Dialogs.Boxes.empty());
    }
};

QTEST_MAIN(TestSettingsEditor)
#include "test_settings_editor.moc"
