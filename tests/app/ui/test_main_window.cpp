/*
 * Qt Test cases drive the main window through a fixture that builds it over given settings, shows
 * it and records message boxes instead of showing them. Each test builds its own fixture, and init
 * runs before each one to put a marker colour into the application palette, so a test can tell
 * whether start-up applied a theme. Data-driven tests pair a _data table with a test that fetches
 * its columns by name. Most checks read widgets, stored settings and recorded dialogs after the
 * window is shown or a menu action is triggered. The help test instead builds the window directly
 * and installs a recording shell, which a scope guard removes again.
 */
#include "MainWindowFixture.h"

#include "app/GlobalObject.h"
#include "app/ui/ColourThemes.h"
#include "app/ui/FrmAbout.h"
#include "app/ui/ProgramIcon.h"
#include "platform/ShellOpener.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Compared against in startUpTheme rows that expect no theme, since init sets it as the palette's
// Window colour.
const QColor MarkerColour(1, 2, 3);

// Returns the index of the only checked skin item, -1 if none is checked, or -2 as soon as a
// second one is found; with items 0 and 4 checked it returns -2 on reaching 4. It reads
// ColourThemeCount items, so SkinItems must hold at least that many.
int checkedSkinItem(const TfrmMain& w)
{
    int checked = -1;
    for (int i = 0; i < ColourThemeCount; ++i)
        if (w.SkinItems[i]->isChecked()) {
            if (checked != -1)
                return -2; // more than one
            checked = i;
        }
    return checked;
}

// Reads the application-wide palette rather than the window's, because the theme checks below
// compare against what is set on QApplication.
QColor applicationWindowColour()
{
    return QApplication::palette().color(QPalette::Window);
}

} // namespace

// Qt Test runs each private slot as a test function, calls init before each one and runs each
// _data row separately.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // The palette belongs to the whole application, so without this reset a theme applied by an
    // earlier test would still be in place for the next.
    void init()
    {
        // A palette no theme has, to see whether start-up applied one.
        QPalette marker = QApplication::palette();
        marker.setColor(QPalette::Window, MarkerColour);
        QApplication::setPalette(marker);
    }

    // stored false means the skinIndex key is absent. The rows expect out-of-range values such as
    // 9 and -1 to apply no theme and mark no item, and a non-number to read as 0.
    void startUpTheme_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("skinIndex");
        QTest::addColumn<int>("appliedTheme"); // -1: none applied
        QTest::addColumn<int>("markedItem");   // -1: no item marked

        QTest::newRow("no skinIndex gives Default") << false << QString() << 0 << 0;
        QTest::newRow("Orange") << true << QStringLiteral("2") << 2 << 2;
        QTest::newRow("Light blue") << true << QStringLiteral("6") << 6 << 6;
        QTest::newRow("9 applies none") << true << QStringLiteral("9") << -1 << -1;
        QTest::newRow("-1 applies none") << true << QStringLiteral("-1") << -1 << -1;
        QTest::newRow("not a number reads as 0") << true << QStringLiteral("blue") << 0 << 0;
    }

    // The theme is expected to be applied while the fixture is constructed, before any Show call.
    void startUpTheme()
    {
        QFETCH(bool, stored);
        QFETCH(QString, skinIndex);
        QFETCH(int, appliedTheme);
        QFETCH(int, markedItem);

        TMainWindowFixture f(stored ? TMainWindowFixture::TSettings{{QStringLiteral("skinIndex"), skinIndex}}
                                    : TMainWindowFixture::TSettings{});
        // With no theme applied, the palette keeps the marker and suiFileTheme1 keeps theme 0.
        if (appliedTheme < 0) {
            QCOMPARE(applicationWindowColour(), MarkerColour);
            QCOMPARE(f.Window->suiFileTheme1->Theme(), 0); // the design-time theme stays
        } else {
            QCOMPARE(applicationWindowColour(), ColourTheme(appliedTheme).Window);
            QCOMPARE(f.Window->suiFileTheme1->Theme(), appliedTheme);
        }

        // Emitting aboutToShow stands in for opening the Skin menu, which is when the item marks
        // are refreshed.
        emit f.Window->Skin1->aboutToShow();
        QCOMPARE(checkedSkinItem(*f.Window), markedItem);
    }

    // The caption order fixes the indices used elsewhere: 2 is Orange, 4 is Red and 6 is Light
    // blue, as the startUpTheme rows name them.
    void skinMenuCaptions()
    {
        TMainWindowFixture f;
        QStringList captions;
        for (QAction* a : f.Window->SkinItems)
            captions << a->text();
        QCOMPARE(captions,
                 (QStringList{"Default", "Gray", "Orange", "Purple", "Red", "Green", "Light blue"}));
    }

    // Choosing an unchecked skin applies its theme, stores its index under section settings, key
    // skinIndex, and moves the check mark, while the window stays shown at its current size.
    void choosingASkin()
    {
        TMainWindowFixture f;
        QVERIFY(f.Show());
        f.Window->resize(900, 600); // the user's size survives the re-show
        emit f.Window->Skin1->aboutToShow();
        QCOMPARE(checkedSkinItem(*f.Window), 0);

        // trigger fires the action as if the user had chosen it from the menu.
        f.Window->SkinItems[4]->trigger();
        QCOMPARE(applicationWindowColour(), ColourTheme(4).Window);
        QCOMPARE(f.Settings().ReadString("settings", "skinIndex", ""), QStringLiteral("4"));
        QCOMPARE(checkedSkinItem(*f.Window), 4);
        QVERIFY(f.Window->isVisible());
        QCOMPARE(f.Window->size(), QSize(900, 600));

        // Choosing the checked item does nothing: no theme, no write.
        f.Settings().WriteString("settings", "skinIndex", "5");
        // The stored value was overwritten with 5 just before, so if it still reads 5 afterwards,
        // choosing the checked item wrote nothing.
        f.Window->SkinItems[4]->trigger();
        QCOMPARE(applicationWindowColour(), ColourTheme(4).Window);
        QCOMPARE(f.Settings().ReadString("settings", "skinIndex", ""), QStringLiteral("5"));
        QCOMPARE(checkedSkinItem(*f.Window), 4);
    }

    // Values outside 0 to 128 are expected to give 64, a missing key 0, and "$20" is read as
    // hexadecimal 0x20, that is 32.
    void startUpVolumeAndMute_data()
    {
        QTest::addColumn<QString>("volume"); // empty: no key
        QTest::addColumn<int>("position");
        QTest::newRow("missing volume gives 0") << QString() << 0;
        QTest::newRow("200 gives 64") << QStringLiteral("200") << 64;
        QTest::newRow("129 gives 64") << QStringLiteral("129") << 64;
        QTest::newRow("-1 gives 64") << QStringLiteral("-1") << 64;
        QTest::newRow("128") << QStringLiteral("128") << 128;
        QTest::newRow("0") << QStringLiteral("0") << 0;
        QTest::newRow("hexadecimal $20") << QStringLiteral("$20") << 32;
    }

    // The slider's range and position are checked after Show, because that is when the stored
    // volume is expected to be read.
    void startUpVolumeAndMute()
    {
        QFETCH(QString, volume);
        QFETCH(int, position);
        TMainWindowFixture f(volume.isEmpty()
                                 ? TMainWindowFixture::TSettings{}
                                 : TMainWindowFixture::TSettings{{QStringLiteral("volume"), volume}});
        QVERIFY(f.Show());
        QCOMPARE(f.Window->trcVolume->minimum(), 0);
        QCOMPARE(f.Window->trcVolume->maximum(), 128);
        QCOMPARE(f.Window->trcVolume->value(), position);
    }

    // 1 checks the box and 0 or a missing key unchecks it; 2 leaves whatever state the box had
    // before Show.
    void startUpMute_data()
    {
        QTest::addColumn<QString>("mute"); // empty: no key
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<bool>("checkedAfter");
        QTest::newRow("1 checks") << QStringLiteral("1") << false << true;
        QTest::newRow("0 unchecks") << QStringLiteral("0") << true << false;
        QTest::newRow("missing reads as 0") << QString() << true << false;
        QTest::newRow("2 leaves checked") << QStringLiteral("2") << true << true;
        QTest::newRow("2 leaves unchecked") << QStringLiteral("2") << false << false;
    }

    void startUpMute()
    {
        QFETCH(QString, mute);
        QFETCH(bool, checkedBefore);
        QFETCH(bool, checkedAfter);
        TMainWindowFixture f(mute.isEmpty() ? TMainWindowFixture::TSettings{}
                                            : TMainWindowFixture::TSettings{{QStringLiteral("mute"), mute}});
        // The state is set before Show so that each row can tell whether Show changed it.
        f.Window->ckMute->setChecked(checkedBefore);
        QVERIFY(f.Show());
        QCOMPARE(f.Window->ckMute->isChecked(), checkedAfter);
    }

    // Checks the window as it first appears: title, size, button row, preview controls, file list
    // columns, profile edit and that no message box came up.
    void showingTheWindow()
    {
        TMainWindowFixture f;
        QCOMPARE(GlobalObject->VersionText(), QStringLiteral(" ver 1.60 "));
        QVERIFY(f.Show());
        TfrmMain& w = *f.Window;

        QCOMPARE(w.windowTitle(), QStringLiteral("Quenvo iPod Clarvix 1.600 "));
        QCOMPARE(w.size(), QSize(786, 522));

        // mapTo gives each button's top relative to the window, so all six are expected to share
        // the same top edge of 30.
        for (QWidget* b : {static_cast<QWidget*>(w.btnAdd), static_cast<QWidget*>(w.btnRemove),
                           static_cast<QWidget*>(w.btnClear), static_cast<QWidget*>(w.BtnEdit),
                           static_cast<QWidget*>(w.btnStart), static_cast<QWidget*>(w.btnExit)})
            QCOMPARE(b->mapTo(&w, QPoint(0, 0)).y(), 26 + 4);

        // Before any file is loaded, only Play is enabled among the preview controls.
        QVERIFY(w.imgbtnPlay->isEnabled());
        QVERIFY(!w.imgbtnPAuse->isEnabled());
        QVERIFY(!w.imgbtnStop->isEnabled());
        QVERIFY(!w.imgbtnSnap->isEnabled());
        QVERIFY(!w.trcPreview->isEnabled());

        QStringList columns;
        QList<int> widths;
        for (int i = 0; i < w.lvFiles->columnCount(); ++i) {
            columns << w.lvFiles->headerItem()->text(i);
            widths << w.lvFiles->columnWidth(i);
        }
        QCOMPARE(columns,
                 (QStringList{"Source", "Length", "Trimmed Length", "Destination File", "Progress"}));
        QCOMPARE(widths, (QList<int>{140, 65, 90, 120, 60}));
        // Header sections are not clickable, so clicking a column title does not sort the list.
        QVERIFY(!w.lvFiles->header()->sectionsClickable());

        QCOMPARE(w.edt1->textMargins(), QMargins(4, 2, 0, 0));
        QCOMPARE(w.edDirectory->text(), DefaultOutputFolder());
        QVERIFY(w.edDirectory->isReadOnly());
        QCOMPARE(w.FormatCode(), QStringLiteral("1"));
        // Code 1 converts, and its own name is shown.
        QCOMPARE(w.FormatName(), QStringLiteral("iPod Video H.264 (*.mp4)"));
        QCOMPARE(w.edt1->text(), QStringLiteral("iPod Video H.264 (*.mp4)"));
        QVERIFY(!w.lst1->isVisible());
        QVERIFY(!w.cbOutputFormat->isVisible());
        QCOMPARE(w.pan1->size(), QSize(243, 171));
        QVERIFY(f.Dialogs.Boxes.empty());
    }

    // A damaged installation: the program says which catalogue it looked
    // for, and converts nothing until one is there.
    void withoutItsCatalogueTheProgramSaysSoAndRefusesToStart()
    {
        // NoCatalogue builds the fixture without the catalogue file; LocateFiles gives the path it
        // is expected at, directly in the executable folder.
        TMainWindowFixture f({}, TMainWindowFixture::NoCatalogue);
        const QString catalogue = LocateFiles(f.ExecutableFolder()).FormatFile;
        QCOMPARE(catalogue, f.ExecutableFolder() + QStringLiteral("/quenvoipodformat.ini"));
        QVERIFY(f.Show());
        TfrmMain& w = *f.Window;
        // QTRY_COMPARE keeps processing events until the warning arrives, since it may be raised
        // after Show has returned.
        QTRY_COMPARE(f.Dialogs.Boxes.size(), size_t(1));
        const QString message = f.Dialogs.Boxes[0].Text;
        // The message names the catalogue in native separators, and the same text is also written
        // into the log.
        QVERIFY2(message.contains(QDir::toNativeSeparators(catalogue)), qPrintable(message));
        QCOMPARE(f.Dialogs.Boxes[0].Icon, TMsgIcon::Warning);
        QVERIFY2(w.mmoLog->toPlainText().contains(message), qPrintable(w.mmoLog->toPlainText()));

        w.btnStartClick(); // the menu's Start, whatever the button's state
        // Start repeats the same warning and creates no progress window.
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(2));
        QCOMPARE(f.Dialogs.Boxes[1].Text, message);
        QVERIFY(w.ProgressWindow() == nullptr);

        // Once it is there, Start goes on as always (here: to its check-box warning).
        QVERIFY(QDir().mkpath(QFileInfo(catalogue).path()));
        QFile file(catalogue);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        w.btnStartClick(); // the menu's Start, whatever the button's state
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(3));
        QCOMPARE(f.Dialogs.Boxes[2].Text, QStringLiteral("Please select a file by clicking the check box!"));
    }

    void hiddenProfileBox()
    {
        // OutPutFormat 15 selects entry 15 of the 38 in the hidden combo box, even though that box
        // is never shown.
        TMainWindowFixture f(TMainWindowFixture::TSettings{{"OutPutFormat", "15"}});
        QVERIFY(f.Show());
        QCOMPARE(f.Window->cbOutputFormat->count(), 38);
        QCOMPARE(f.Window->cbOutputFormat->itemText(0), QStringLiteral("iPod Video MPEG-4 (*.mp4)"));
        QCOMPARE(f.Window->cbOutputFormat->itemText(37), QStringLiteral("AC-3 Audio Codec (*.ac3)"));
        QCOMPARE(f.Window->cbOutputFormat->currentIndex(), 15);
        QCOMPARE(f.Window->cbOutputFormat->currentText(),
                 QStringLiteral("Apple TV (640 x 480) MPEG-4 Normal (*.mp4)"));
    }

    void showReadsTheChosenProfileAndFolder()
    {
        // The folder, code and name are taken from the settings just as they are stored.
        TMainWindowFixture f({{"OutPutDir", "/srv/converted"},
                              {"FormatCode", "203"},
                              {"FormatName", "Apple H.264 (320 x 240) (*.mp4)"}});
        QVERIFY(f.Show());
        QCOMPARE(f.Window->edDirectory->text(), QStringLiteral("/srv/converted"));
        QCOMPARE(f.Window->FormatCode(), QStringLiteral("203"));
        QCOMPARE(f.Window->FormatName(), QStringLiteral("Apple H.264 (320 x 240) (*.mp4)"));
    }

    void menuCaptions()
    {
        TMainWindowFixture f;
        // Separators are turned into "-" so that a whole menu compares as one list of strings.
        auto captions = [](QMenu* menu) {
            QStringList texts;
            for (QAction* a : menu->actions())
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return texts;
        };
        TfrmMain& w = *f.Window;
        QCOMPARE(w.File1->title(), QStringLiteral("&File"));
        QCOMPARE(captions(w.File1),
                 (QStringList{"&Add", "&Remove", "&Clear", "&Start", "-", "Se&ttings", "&Exit"}));
        QVERIFY(w.Settings1->isVisible() && w.Settings1->isEnabled()); // the way to the settings editor
        QCOMPARE(w.Edit2->title(), QStringLiteral("&Edit"));
        // In a Qt action text, "&&" shows a single ampersand, and a single "&" marks the shortcut
        // letter.
        QCOMPARE(captions(w.Edit2),
                 (QStringList{"&Crop", "&Trim", "&Video Effect && Water Mark", "-", "&Check All",
                              "&Uncheck All", "&Reverse Check", "-", "C&heck", "U&ncheck"}));
        QCOMPARE(w.Tools1->title(), QStringLiteral("&Tools"));
        QCOMPARE(captions(w.Tools1), (QStringList{"&Preference", "&Skin"}));
        QCOMPARE(w.Help1->title(), QStringLiteral("&Help"));
        QCOMPARE(captions(w.Help1), (QStringList{"&Help", "-", "&About"}));
    }

    // The close question is expected to use a Yes/No box with a question icon and the caption
    // Warning.
    void closeAsksFirst()
    {
        TMainWindowFixture f;
        QVERIFY(f.Show());

        // Answers queues the reply for the next box; No makes close() return false and leaves the
        // window shown.
        f.Dialogs.Answers = {TMsgResult::No};
        QVERIFY(!f.Window->close());
        QVERIFY(f.Window->isVisible());
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(1));
        QCOMPARE(f.Dialogs.Boxes[0].Text, QStringLiteral("Do you really want to exit?"));
        QCOMPARE(f.Dialogs.Boxes[0].Caption, QStringLiteral("Warning"));
        QCOMPARE(f.Dialogs.Boxes[0].Icon, TMsgIcon::Question);
        QCOMPARE(f.Dialogs.Boxes[0].Buttons, TMsgButtons::YesNo);

        // The Exit button asks the same question.
        f.Dialogs.Answers = {TMsgResult::No};
        QTest::mouseClick(f.Window->btnExit, Qt::LeftButton);
        QVERIFY(f.Window->isVisible());
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(2));

        // Yes lets close() succeed and hides the window.
        f.Dialogs.Answers = {TMsgResult::Yes};
        QVERIFY(f.Window->close());
        QVERIFY(!f.Window->isVisible());
    }

    void closeWithoutConfirmationForTheUpdateNotice()
    {
        TMainWindowFixture f;
        QVERIFY(f.Show());
        // With this flag set, close() skips the question entirely, so no box is recorded.
        f.Window->SetSkipExitConfirm(true);
        QVERIFY(f.Window->close());
        QVERIFY(f.Dialogs.Boxes.empty());
    }

    void clickElsewhereClosesThePicker()
    {
        TMainWindowFixture f;
        QVERIFY(f.Show());
        TfrmMain& w = *f.Window;
        auto openPicker = [&] {
            w.lst1->setGeometry(10, 120, 300, 120);
            w.lst1->show();
            w.lst1->raise();
        };

        // The profile edit and the arrow are left to their own handlers,
        // which close the open picker; had the filter closed it on the
        // press, they would open it again on the release.
        openPicker();
        QTest::mouseClick(w.edt1, Qt::LeftButton);
        QVERIFY(!w.lst1->isVisible());
        QVERIFY(!w.edt1->hasFocus()); // no caret in the profile edit, ever
        openPicker();
        QTest::mouseClick(w.imgbtn1, Qt::LeftButton);
        QVERIFY(!w.lst1->isVisible());
        openPicker();
        // A click inside the picker's own list keeps it open.
        QTest::mouseClick(w.lst1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.lst1->isVisible());
        // Only the left button closes it.
        // Beside the open picker, not under it.
        const QPoint besidePicker(w.lvFiles->viewport()->width() - 5, 5);
        // The right button leaves the picker open.
        QTest::mouseClick(w.lvFiles->viewport(), Qt::RightButton, {}, besidePicker);
        QVERIFY(w.lst1->isVisible());

        QTest::mouseClick(w.lvFiles->viewport(), Qt::LeftButton, {}, besidePicker);
        QVERIFY(!w.lst1->isVisible());

        openPicker();
        // A click on the panel also closes the picker.
        QTest::mouseClick(w.pan1, Qt::LeftButton);
        QVERIFY(!w.lst1->isVisible());
    }

    // opened is the result the recording shell gives; message holds %1 for the manual's path and
    // is empty when no warning is expected.
    void helpOpensTheManual_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << true << true << QString();
        QTest::newRow("nothing could show it")
            << true << false << QStringLiteral("No program could be started to show the manual:\n%1");
        QTest::newRow("not installed")
            << false << true << QStringLiteral("The manual was not found. It was looked for at:\n%1");
    }

    // Help opens the manual installed with the program, found from the
    // executable's folder as in <prefix>/bin and <prefix>/share/doc.
    void helpOpensTheManual()
    {
        QFETCH(bool, installed);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        // A fresh folder plays the install prefix, and the window gets its bin folder as the
        // executable folder.
        TTemporaryFolder prefix;
        QVERIFY(QDir().mkpath(prefix.FilePath("bin")));
        const QString manual = prefix.FilePath("share/doc/quenvoipodclarvix/index.html");
        if (installed) {
            QVERIFY(QDir().mkpath(QFileInfo(manual).path()));
            QFile page(manual);
            QVERIFY(page.open(QIODevice::WriteOnly));
        }
        TRecordingDialogs dialogs;
        TScopedDialogs scope(dialogs);
        TRecordingShell shell;
        shell.Result = opened;
        // The recording shell takes the place of the platform shell, and the scope guard removes
        // it again even when a QCOMPARE returns early.
        SetShell(&shell);
        const auto restoreShell = qScopeGuard([] { SetShell(nullptr); });
        // The window is built directly rather than through a fixture, so that it gets the
        // temporary bin folder.
        TfrmMain w(prefix.FilePath("bin"));

        w.Help2->trigger();
        // HelpURL is expected to be the file URL of the manual whether it exists or not, but the
        // shell only receives it when the file is there, and no folder is ever opened.
        const QString address = QUrl::fromLocalFile(manual).toString();
        QCOMPARE(GlobalObject->HelpURL(), address);
        QCOMPARE(shell.Addresses, installed ? std::vector<QString>{address} : std::vector<QString>{});
        QVERIFY(shell.Folders.empty());
        if (message.isEmpty()) {
            QCOMPARE(dialogs.Boxes.size(), size_t(0));
        } else {
            QCOMPARE(dialogs.Boxes.size(), size_t(1));
            QCOMPARE(dialogs.Boxes[0].Text, message.arg(manual));
            QCOMPARE(dialogs.Boxes[0].Caption, QStringLiteral("Warning"));
            QCOMPARE(dialogs.Boxes[0].Icon, TMsgIcon::Warning);
        }
    }

    // The About box is modal, so trigger blocks until it closes; a zero-delay timer runs inside
    // that modal loop to read its fields and press Ok.
    void aboutWindow()
    {
        TMainWindowFixture f;
        QVERIFY(f.Show());
        TfrmAbout* first = nullptr;
        QString label;
        QSize size;
        QString button;
        QImage icon;
        QTimer::singleShot(0, [&] {
            first = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
            QVERIFY(first);
            label = first->lblTitle->text();
            size = first->size();
            button = first->btn1->text();
            icon = first->imgIcon->pixmap().toImage();
            first->btn1->click();
        });
        f.Window->About->trigger();
        // These values were read inside the timer, while the box was still open.
        QCOMPARE(size, QSize(360, 190));
        QCOMPARE(label, QStringLiteral("Quenvo iPod Clarvix 1.600 "));
        QCOMPARE(button, QStringLiteral("&Ok"));
        // The program's own icon, not a style's stand-in.
        QCOMPARE(icon, ProgramIcon().pixmap(48, 48).toImage());
        QVERIFY(!icon.isNull());

        // Created once and kept.
        TfrmAbout* second = nullptr;
        // The second opening only records the box and accepts it; getting the same pointer back
        // shows the box was kept and shown again, not rebuilt.
        QTimer::singleShot(0, [&] {
            second = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
            if (second)
                second->accept();
        });
        f.Window->About->trigger();
        QCOMPARE(second, first);
    }
};

// QTEST_MAIN creates the QApplication and runs every test slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
