/*
 * Tests that the main window's preferences, per-format settings and file information windows open
 * modally from their actions and leave the main window and the settings file in the expected
 * state. Each test builds a TSecondaryWindows fixture: profile code 1 is stored, three profiles
 * are in the catalogue and the window is shown. The test then drives a window through RunModal. A
 * zero-delay timer, queued before the action fires, runs inside the modal loop; it inspects the
 * window and closes it so that the trigger call returns. Checks after the call compare the main
 * window's boxes, profile and stored keys with what was done in the window.
 */
#include "MainWindowFixture.h"

#include "app/GlobalObject.h"
#include "support/ProfileBoxTesting.h"
#include "support/TestMedia.h"
#include "windows/FrmFileInfo.h"
#include "windows/FrmPreference.h"
#include "windows/FrmSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

const QString H264Name = QStringLiteral("iPod Video H.264 (*.mp4)");      // code 1
const QString MovName = QStringLiteral("MOV - Quick Time Video (*.mov)"); // code 300

// Reads the whole file. A file that cannot be opened yields an empty array, so two missing files
// compare equal.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TSecondaryWindows : TMainWindowFixture
{
    TSecondaryWindows()
        : TMainWindowFixture({{"FormatCode", "1"}, {"FormatName", H264Name}}, ThreeProfileCatalogue)
    {
        // The MOV category open in the main window's picker.
        Settings().WriteBool("lstformat", "3", false);
        // On failure QVERIFY records it and returns early from the constructor, before any test
        // touches the window.
        QVERIFY(Show());
    }

    TfrmMain& W() const { return *Window; }

    // Current texts of the ten parameter boxes in a fixed order, so snapshots taken before and
    // after a window compare position by position.
    QStringList MainBoxes() const
    {
        QStringList texts;
        for (QComboBox* box :
             {W().cmbVideoSize, W().cmbVideoBitRate, W().cmbFrameRate, W().cmbVideoEncoder, W().cmbZoom,
              W().cmbSamplerate, W().cmbAudioBitRate, W().cmbAudioEncoder, W().cmbChannel, W().cmbVolume})
            texts << box->currentText();
        return texts;
    }

    // Triggers `command`, which shows `window` modally, and runs `inside`
    // once the window is up; `inside` must close it.
    static void RunModal(QAction* command, const std::function<QWidget*()>& window,
                         const std::function<void()>& inside)
    {
        // If the action returns without spinning an event loop, the timer never fires before the
        // check below, ran stays false and the test fails.
        bool ran = false;
        // Capturing by reference is valid because the timer fires inside the modal loop that
        // trigger enters, before RunModal returns.
        QTimer::singleShot(0, [&] {
            QWidget* shown = window();
            if (shown && QTest::qWaitForWindowExposed(shown))
                inside();
            ran = true;
            // Closes the window if `inside` left it open or stopped midway, so the modal loop ends
            // and trigger returns instead of waiting.
            if (shown && shown->isVisible())
                shown->close();
        });
        command->trigger();
        QVERIFY(ran);
    }

    void PickInSettings(const QString& name)
    {
        TfrmSettings* s = W().SettingsWindow();
        // Opens the settings window's picker before searching its rows; the click below goes to
        // the viewport at the found row's rectangle.
        QTest::mouseClick(s->imgbtn1, Qt::LeftButton);
        const QList<QListWidgetItem*> found = s->lst1->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        const QRect row = s->lst1->visualItemRect(found.first());
        QTest::mouseClick(s->lst1->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
    }
};

} // namespace

class TestMainWindowSecondaryWindows : public QObject
{
    Q_OBJECT

private slots:
    void preferenceOpensThePreferencesWindowOverTheProgramsSettings()
    {
        TSecondaryWindows f;
        QVERIFY(f.W().Preference1->isEnabled());
        QString shownFolder;
        TSecondaryWindows::RunModal(
            f.W().Preference1, [&] { return f.W().PreferenceWindow(); },
            [&] { shownFolder = f.W().PreferenceWindow()->edtSnapDirectory->text(); });
        QCOMPARE(shownFolder, DefaultOutputFolder());
    }

    void settingsOkOnAnotherProfileMakesItTheMainWindowsProfile()
    {
        TSecondaryWindows f;
        TfrmMain& w = f.W();
        QCOMPARE(ComboItems(w.cmbVideoSize), (QStringList{"320x240", "640x480", "as source"}));
        f.RunModal(
            w.Settings1, [&] { return w.SettingsWindow(); },
            [&] {
                TfrmSettings* s = w.SettingsWindow();
                QVERIFY(s->isModal());
                QCOMPARE(s->edt1->text(), H264Name);
                f.PickInSettings(MovName);
                s->cmbVideoSize->setCurrentIndex(1);
                // setCurrentIndex does not emit activated, so the signal is emitted by hand to run
                // the handler that a user's choice would.
                emit s->cmbVideoSize->activated(1);
                s->btnOk->click();
            });
        QCOMPARE(w.FormatCode(), QStringLiteral("300"));
        QCOMPARE(w.FormatName(), MovName);
        QCOMPARE(w.edt1->text(), MovName);
        QCOMPARE(f.Settings().ReadString("settings", "FormatCode", ""), QStringLiteral("300"));
        // The main boxes now hold the MOV profile's lists, with the size picked in the settings
        // window: index 1 of that list, 352x288.
        QCOMPARE(ComboItems(w.cmbVideoSize), (QStringList{"176x144", "352x288"}));
        QCOMPARE(w.cmbVideoSize->currentText(), QStringLiteral("352x288"));
        QCOMPARE(w.lst1->currentItem()->text(), MovName);
    }

    void settingsCancelLeavesTheFileAndTheMainWindowAlone()
    {
        TSecondaryWindows f;
        TfrmMain& w = f.W();
        const QStringList shown = f.MainBoxes();
        QByteArray atOpening;
        f.RunModal(
            w.Settings1, [&] { return w.SettingsWindow(); },
            [&] {
                // The snapshot is taken once the window is up, so writes made while it opens are
                // excluded and only edits made in the window could differ.
                atOpening = bytesOf(f.SettingsFile());
                TfrmSettings* s = w.SettingsWindow();
                s->cmbVideoEncoder->setCurrentIndex(1);
                emit s->cmbVideoEncoder->activated(1);
                f.PickInSettings(MovName);
                s->btnCancel->click();
            });
        QCOMPARE(bytesOf(f.SettingsFile()), atOpening);
        QCOMPARE(f.MainBoxes(), shown);
        QCOMPARE(w.FormatCode(), QStringLiteral("1"));
        QCOMPARE(w.edt1->text(), H264Name);
    }

    void settingsOpensWithTheMainPickersFoldsAndIsKept()
    {
        TSecondaryWindows f;
        TfrmMain& w = f.W();
        // Folded in the main window, not yet stored: opening the settings stores it first.
        QTest::mouseClick(w.imgbtn1, Qt::LeftButton);
        const QList<QListWidgetItem*> mov = w.lst1->findItems("Quick Time Video - MOV", Qt::MatchExactly);
        QVERIFY(!mov.isEmpty());
        const QRect row = w.lst1->visualItemRect(mov.first());
        // Eight pixels in hits the category's fold glyph. Hiding the list afterwards leaves the
        // new fold state unstored.
        QTest::mouseClick(w.lst1->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
        w.lst1->hide();

        int rows = -1;
        f.RunModal(
            w.Settings1, [&] { return w.SettingsWindow(); },
            [&] {
                rows = w.SettingsWindow()->lst1->count();
                w.SettingsWindow()->btnCancel->click();
            });
        QCOMPARE(rows, w.lst1->count());
        // The click folded the category that the fixture had stored as open. Opening the settings
        // window wrote that fold as 1, and its list showed the same rows.
        QCOMPARE(f.Settings().ReadString("lstformat", "3", ""), QStringLiteral("1"));

        TfrmSettings* first = w.SettingsWindow();
        f.RunModal(
            w.Settings1, [&] { return w.SettingsWindow(); }, [&] { w.SettingsWindow()->btnCancel->click(); });
        // A second opening reuses the same settings window object.
        QCOMPARE(w.SettingsWindow(), first);
    }

    void videoInfomationShowsTheSelectedRow()
    {
        TSecondaryWindows f;
        TfrmMain& w = f.W();
        TTemporaryFolder clips;
        const QString a = CopyTestMedia(TTestMedia::VideoOnly, clips.FilePath("a.mkv"));
        const QString b = CopyTestMedia(TTestMedia::VideoAudioMp4, clips.FilePath("b.mp4"));
        w.AddSourceFiles({a, b});
        QCOMPARE(w.lvFiles->topLevelItemCount(), 2);
        w.lvFiles->setCurrentItem(w.lvFiles->topLevelItem(1));
        // Emitting aboutToShow updates the menu's actions for the selected row without showing the
        // menu.
        emit w.suiPopupMenu1->aboutToShow();
        QVERIFY(w.popInfomation->isEnabled());

        QString name, sampleRate;
        int tasks = -1;
        f.RunModal(
            w.popInfomation, [&] { return w.FileInfoWindow(); },
            [&] {
                TfrmFileInfo* info = w.FileInfoWindow();
                QVERIFY(info->isModal());
                name = info->lblSourceName->text();
                sampleRate = info->edtSampleRate->text();
                tasks = info->CCAVC.TaskCount();
                info->btn1->click();
            });
        // Paths of 46 characters or more are cut to their first 40 characters plus the fixed
        // suffix; shorter paths are shown whole.
        QCOMPARE(name, b.size() < 46 ? b : b.left(40) + QStringLiteral("...mp4  "));
        QCOMPARE(sampleRate, QStringLiteral("48000"));
        QCOMPARE(tasks, 1); // the file, as a task of the window's own component
        // Once the window has closed, its component holds no tasks.
        QCOMPARE(w.FileInfoWindow()->CCAVC.TaskCount(), 0);
        // The main window's own tasks are untouched.
        QCOMPARE(w.lvFiles->topLevelItemCount(), 2);
    }
};

QTEST_MAIN(TestMainWindowSecondaryWindows)
#include "test_main_window_secondary_windows.moc"
