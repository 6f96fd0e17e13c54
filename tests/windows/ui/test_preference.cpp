/*
 * Exercises the preferences window against its own settings file. It checks how the stored values
 * in the "settings" section map to the check boxes, the quality slider and spin box and the
 * priority buttons. It also checks which buttons write to the file and which leave it untouched,
 * and what survives minimising. TPreferences writes the given keys to settings.ini in a new
 * temporary folder before the window is made, and SettingsBytes lets a test prove the file is
 * unchanged byte for byte.
 */
#include "app/IniFile.h"
#include "jobs/ui/TfmDirectory.h"
#include "platform/ShellOpener.h"
#include "support/IniFileKeys.h"
#include "support/TemporaryFolder.h"
#include "windows/FrmPreference.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {

using TSettings = std::vector<std::pair<QString, QString>>;

// The preferences window over a settings file of its own, shown.
struct TPreferences
{
    explicit TPreferences(const TSettings& settings = {})
    {
        IniFile ini(SettingsFile());
        for (const auto& [key, value] : settings)
            ini.WriteString("settings", key, value);
        // The default folder given here is what the snapshot directory shows when the file holds
        // no folder, and what Default restores.
        Window = std::make_unique<TfrmPreference>(SettingsFile(), DefaultFolder());
        Window->show();
    }

    QString SettingsFile() const { return Folder.FilePath("settings.ini"); }
    QString DefaultFolder() const { return Folder.FilePath("clarvix"); }
    QByteArray SettingsBytes() const
    {
        QFile f(SettingsFile());
        // A missing or unreadable file reads as empty bytes, so a file that was never written
        // compares equal before and after.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TfrmPreference& W() const { return *Window; }

    // Declared before Window, so the window is destroyed while its folder and settings file still
    // exist.
    TTemporaryFolder Folder;
    std::unique_ptr<TfrmPreference> Window;
};

} // namespace

class TestPreference : public QObject
{
    Q_OBJECT

private slots:
    void openingShowsTheStoredValues()
    {
        // The values are stored as text; snapBmp is 2 to show how a value other than 0 or 1 is
        // read.
        TPreferences f({{"SnapOutPutDir", "/some/where"},
                        {"snapFullSize", "0"},
                        {"snapSmallSize", "1"},
                        {"snapBmp", "2"},
                        {"snapJpg", "1"},
                        {"jpgCmp", "75"},
                        {"priority", "3"}});
        TfrmPreference& w = f.W();
        QCOMPARE(w.size(), QSize(TfrmPreference::FormWidth, TfrmPreference::FormHeight));
        QCOMPARE(w.windowTitle(), QString("Preference"));
        QCOMPARE(w.edtSnapDirectory->text(), QString("/some/where"));
        QVERIFY(!w.ckFullSize->isChecked());
        QVERIFY(w.ckSmallSize->isChecked());
        QVERIFY(!w.ckBmp->isChecked()); // only 1 counts as on
        QVERIFY(w.ckJpg->isChecked());
        QCOMPARE(w.spedCmp->value(), 75);
        QCOMPARE(w.trcCmp->value(), 75);
        // A checked JPG box enables the quality spin box.
        QVERIFY(w.spedCmp->isEnabled());
        // Button ids are the priority values themselves, so checkedId reads back the stored 3.
        QCOMPARE(w.rdGrpPriorityItems->checkedId(), 3);
    }

    void defaultsOfAnEmptySettingsFile()
    {
        TPreferences f;
        TfrmPreference& w = f.W();
        // An empty file gives the default folder, all four boxes checked, quality 30 and priority
        // 1.
        QCOMPARE(w.edtSnapDirectory->text(), f.DefaultFolder());
        for (QCheckBox* box : {w.ckFullSize, w.ckSmallSize, w.ckBmp, w.ckJpg})
            QVERIFY(box->isChecked());
        QCOMPARE(w.spedCmp->value(), 30);
        QCOMPARE(w.rdGrpPriorityItems->checkedId(), 1);
    }

    void oneOfEachPairStaysChecked()
    {
        // With BMP and small size stored as off, JPG and full size are each the only checked box
        // of their pair.
        TPreferences f({{"snapBmp", "0"}, {"snapSmallSize", "0"}});
        TfrmPreference& w = f.W();
        // Clearing JPG while BMP is clear checks it again; the quality stays usable.
        w.ckJpg->click();
        QVERIFY(w.ckJpg->isChecked());
        QVERIFY(w.spedCmp->isEnabled());
        QVERIFY(w.trcCmp->isEnabled());
        // Full size is the only checked box of the size pair, so clicking it leaves it checked.
        w.ckFullSize->click();
        QVERIFY(w.ckFullSize->isChecked());
        // With the partner checked a box clears, and JPG takes the quality with it.
        w.ckBmp->click();
        w.ckJpg->click();
        QVERIFY(!w.ckJpg->isChecked());
        QVERIFY(!w.spedCmp->isEnabled());
        QVERIFY(!w.trcCmp->isEnabled());
        // After JPG is cleared, BMP is alone again and does not clear.
        w.ckBmp->click();
        QVERIFY(w.ckBmp->isChecked());
    }

    void sliderAndSpinEditFollowEachOther()
    {
        TPreferences f;
        TfrmPreference& w = f.W();
        // Slider and spin box keep each other's value in both directions; a slider value of 0
        // shows as 1 in the spin box.
        w.trcCmp->setValue(64);
        QCOMPARE(w.spedCmp->value(), 64);
        w.spedCmp->stepUp();
        QCOMPARE(w.trcCmp->value(), 65);
        w.trcCmp->setValue(0);
        QCOMPARE(w.spedCmp->value(), 1);
    }

    void defaultThenCancelWritesNothing()
    {
        TPreferences f({{"snapJpg", "1"}, {"jpgCmp", "80"}});
        const QByteArray before = f.SettingsBytes();
        TfrmPreference& w = f.W();
        // Default gives BMP and full size with the default quality, not the all-checked state of
        // an empty file; Cancel then hides the window without writing.
        QTest::mouseClick(w.btnDefault, Qt::LeftButton);
        QCOMPARE(w.edtSnapDirectory->text(), f.DefaultFolder());
        QVERIFY(w.ckBmp->isChecked());
        QVERIFY(w.ckFullSize->isChecked());
        QVERIFY(!w.ckJpg->isChecked());
        QVERIFY(!w.ckSmallSize->isChecked());
        QCOMPARE(w.spedCmp->value(), TfrmPreference::DefaultQuality);
        QCOMPARE(w.rdGrpPriorityItems->checkedId(), 1);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(f.SettingsBytes(), before);
    }

    void okWritesEveryKeyInItsOrder()
    {
        // The unrelated key stays first, and Ok adds the window's seven keys after it in a fixed
        // order.
        TPreferences f(TSettings{{"unrelated", "x"}});
        TfrmPreference& w = f.W();
        QTest::mouseClick(w.btnDefault, Qt::LeftButton);
        // Button 2 after Default, which set priority 1, so the written 2 comes from the click.
        w.rdGrpPriorityItems->button(2)->click();
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(IniFileKeys(f.SettingsFile(), "settings"),
                 QStringList({"unrelated", "snapOutPutDir", "snapBmp", "snapJpg", "snapFullSize",
                              "snapSmallSize", "jpgCmp", "priority"}));
        const IniFile s(f.SettingsFile());
        // Ok lists the key as snapOutPutDir, yet it reads back as SnapOutPutDir: IniFile finds
        // keys regardless of case.
        QCOMPARE(s.ReadString("settings", "SnapOutPutDir", ""), f.DefaultFolder());
        QCOMPARE(s.ReadInteger("settings", "snapBmp", -1), 1);
        QCOMPARE(s.ReadInteger("settings", "snapJpg", -1), 0);
        QCOMPARE(s.ReadInteger("settings", "snapFullSize", -1), 1);
        QCOMPARE(s.ReadInteger("settings", "snapSmallSize", -1), 0);
        QCOMPARE(s.ReadInteger("settings", "jpgCmp", -1), TfrmPreference::DefaultQuality);
        QCOMPARE(s.ReadInteger("settings", "priority", -1), 2);
    }

    void aPriorityOutsideTheFourItemsStaysAsStored()
    {
        // 7 matches no button, so none is checked (id -1); Ok then writes 7 back rather than a
        // button's value, and the stored quality 40 stays.
        TPreferences f({{"priority", "7"}, {"jpgCmp", "40"}});
        TfrmPreference& w = f.W();
        QCOMPARE(w.rdGrpPriorityItems->checkedId(), -1);
        QTest::mouseClick(w.btnOk, Qt::LeftButton);
        QCOMPARE(IniFile(f.SettingsFile()).ReadString("settings", "priority", ""), QStringLiteral("7"));
        QCOMPARE(IniFile(f.SettingsFile()).ReadInteger("settings", "jpgCmp", -1), 40);
    }

    // Restoring a minimised window is no new showing: what the user changed stays.
    void minimisingAndRestoringKeepsTheUnsavedChoices()
    {
        TPreferences f;
        TfrmPreference& w = f.W();
        // Each change differs from an empty file's state (JPG checked, quality 30, priority 1), so
        // it is clear whether it survived.
        w.ckJpg->click();
        w.trcCmp->setValue(77);
        w.rdGrpPriorityItems->button(3)->click();
        w.showMinimized();
        // QTRY_VERIFY polls, because the window manager changes the window state after the call
        // returns.
        QTRY_VERIFY(w.isMinimized());
        w.showNormal();
        QTRY_VERIFY(!w.isMinimized());
        QVERIFY(!w.ckJpg->isChecked());
        QCOMPARE(w.spedCmp->value(), 77);
        QCOMPARE(w.rdGrpPriorityItems->checkedId(), 3);

        // Shown again by the program, it starts from the file again.
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        // show() after Cancel reads the file again, which holds none of the changes.
        w.show();
        QVERIFY(w.ckJpg->isChecked());
        QCOMPARE(w.spedCmp->value(), 30);
        QCOMPARE(w.rdGrpPriorityItems->checkedId(), 1);
    }

    void browsWritesTheFolderAtOnce()
    {
        TPreferences f;
        TfrmPreference& w = f.W();
        const QString chosen = f.Folder.FilePath("chosen");
        QVERIFY(QDir().mkpath(chosen));
        // The folder picker is modal, so the click on Brows returns only once the picker closes;
        // the zero-delay timer runs inside the picker's event loop, selects the folder and
        // confirms.
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<TfmDirectory*>(QApplication::activeModalWidget());
            if (!picker)
                return;
            picker->SelectFolder(chosen);
            picker->btnOkClick();
        });
        QTest::mouseClick(w.btnBrows, Qt::LeftButton);
        QVERIFY(w.FolderPicker());
        QCOMPARE(w.edtSnapDirectory->text(), chosen);
        // Before Ok, and Cancel keeps it.
        QCOMPARE(IniFile(f.SettingsFile()).ReadString("settings", "SnapOutPutDir", ""), chosen);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        QCOMPARE(IniFile(f.SettingsFile()).ReadString("settings", "SnapOutPutDir", ""), chosen);
    }

    void openOpensTheStoredFolder()
    {
        TPreferences f(TSettings{{"SnapOutPutDir", "/stored/folder"}});
        // SetShell sends open requests to a recorder that keeps every folder it is asked to open;
        // it is reset to nullptr straight after the click, so later code gets the default shell
        // again.
        TRecordingShell shell;
        SetShell(&shell);
        QTest::mouseClick(f.W().btnOpen, Qt::LeftButton);
        SetShell(nullptr);
        // Exactly one request, for the folder stored in the file.
        QCOMPARE(shell.Folders, std::vector<QString>{"/stored/folder"});
    }
};

QTEST_MAIN(TestPreference)
#include "test_preference.moc"
