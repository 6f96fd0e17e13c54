/*
 * Drives the real main window's file list through a fixture that has its own settings file and
 * temporary clip and output folders. The tests cover adding files by call, drop, command line and
 * open dialog, then removing, clearing, checking rows, menu enabling and the hand-drawn rows.
 * TFileListWindow extends the main window fixture with readers for captions, checks and the
 * selection, so each slot builds a fresh window, shows it, adds copies of test media and compares
 * what the list and its records hold. Message boxes are recorded rather than shown, so a test can
 * assert that none was raised, and several checks read pixels from a grab of the list's viewport.
 */
#include "MainWindowFixture.h"

#include "app/CommandLineFiles.h"
#include "app/GlobalObject.h"
#include "app/ui/ColourThemes.h"
#include "app/ui/FileListDelegate.h"
#include "jobs/FileListRules.h"
#include "jobs/TlvFilesRecord.h"
#include "support/TestMedia.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <map>

namespace {

// The main window over a settings file whose output folder and sources live
// in the fixture's temporary folder.
struct TFileListWindow : TMainWindowFixture
{
    explicit TFileListWindow(const TSettings& settings = {}, const char* catalogue = "")
        : TMainWindowFixture(settings, catalogue)
    {
        // The clips folder must exist before Clip copies media into it; OutPutDir points output at
        // the fixture's out folder, which the record checks compare against.
        QDir().mkpath(Clips());
        Settings().WriteString("settings", "OutPutDir", Out());
    }

    QString Out() const { return Folder.FilePath("out"); }
    QString Clips() const { return Folder.FilePath("clips"); }
    // A copy of a fixture under a name of the test's choosing.
    QString Clip(TTestMedia media, const QString& name) const
    {
        return CopyTestMedia(media, QDir(Clips()).filePath(name));
    }

    TfrmMain& W() const { return *Window; }
    QTreeWidget* List() const { return Window->lvFiles; }
    int Count() const { return List()->topLevelItemCount(); }
    QTreeWidgetItem* Row(int row) const { return List()->topLevelItem(row); }
    QStringList Captions() const
    {
        QStringList captions;
        for (int row = 0; row < Count(); ++row)
            captions << Row(row)->text(SourceColumn);
        return captions;
    }
    QList<bool> Checks() const
    {
        QList<bool> checks;
        for (int row = 0; row < Count(); ++row)
            checks << (Row(row)->checkState(0) == Qt::Checked);
        return checks;
    }
    int SelectedRow() const
    {
        const QList<QTreeWidgetItem*> selected = List()->selectedItems();
        // Gives -1 when nothing is selected, otherwise the top-level index of the first selected
        // item.
        return selected.isEmpty() ? -1 : List()->indexOfTopLevelItem(selected.first());
    }
    void Select(int row) const { List()->setCurrentItem(Row(row)); }

    // Shows the window with one row, over listed.mp4, and gives that file's
    // path; an empty one when the window could not be shown.
    QString ShowWithOneListed()
    {
        // A window that could not be exposed yields an empty path, which the callers check before
        // going on.
        if (!Show())
            return QString();
        const QString listed = Clip(TTestMedia::VideoAudioMp4, "listed.mp4");
        W().AddSourceFiles({listed});
        return listed;
    }

    // Five rows over copies of one fixture: a.mp4 ... e.mp4.
    void AddFive() const
    {
        QStringList files;
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"})
            files << Clip(TTestMedia::VideoAudioMp4, QString::fromLatin1(name));
        W().AddSourceFiles(files);
    }
};

// The catalogue a profile of code 300 writes MOV files with.
const char* const MovCatalogue = "[formatInfo300]\nFormat=mov\nFileExt=mov\n";

QRect RowRect(QTreeWidget* list, int row)
{
    return list->visualItemRect(list->topLevelItem(row));
}

// A point of the "Trimmed Length" cell of a row that no text reaches.
QPoint BlankPointOf(QTreeWidget* list, int row)
{
    const QRect cell = list->visualRect(list->model()->index(row, TrimmedLengthColumn));
    // Six pixels in from the cell's right edge at mid-height; the test expects the row's
    // background there, so pixel checks read the fill and not glyphs.
    return {cell.right() - 6, cell.center().y()};
}

// The style may shift a popup by its frame.
bool Near(const QPoint& shown, const QPoint& asked)
{
    // For example, a popup shifted 3 pixels right and 4 down still counts as at the asked point.
    return (shown - asked).manhattanLength() <= 8;
}

} // namespace

class TestFileList : public QObject
{
    Q_OBJECT

private slots:
    void addingFillsOneRowAndOneRecordPerFile()
    {
        // FormatCode 300 with the MOV catalogue makes every destination end in .mov.
        TFileListWindow f({{"FormatCode", "300"}}, MovCatalogue);
        // Written under the lower-case key parazoom in the profile's section; each record's Zoom
        // must come back as pan.
        f.Settings().WriteString("formatInfo300", "parazoom", "pan");
        QVERIFY(f.Show());
        // With no rows yet, Start, Remove and Clear are all disabled.
        for (QPushButton* b : {f.W().btnStart, f.W().btnRemove, f.W().btnClear})
            QVERIFY(!b->isEnabled());

        const QStringList files{f.Clip(TTestMedia::VideoAudioMp4, "holiday.mp4"),
                                f.Clip(TTestMedia::AudioMp3, "song.mp3"),
                                f.Clip(TTestMedia::Clip25Fps, "archive.tar.avi")};
        f.W().AddSourceFiles(files);

        QCOMPARE(f.Captions(), files);
        // A destination is the source name without its last extension, plus "_(new)_ipod." and the
        // profile's extension, so archive.tar.avi keeps its inner ".tar".
        const QStringList destinations{"holiday_(new)_ipod.mov", "song_(new)_ipod.mov",
                                       "archive.tar_(new)_ipod.mov"};
        for (int row = 0; row < 3; ++row) {
            QTreeWidgetItem* item = f.Row(row);
            QCOMPARE(item->text(LengthColumn), QString("2"));
            QCOMPARE(item->text(TrimmedLengthColumn), QString("2"));
            QCOMPARE(item->text(DestinationColumn), destinations[row]);
            QCOMPARE(item->text(ProgressColumn), QString());
            QCOMPARE(item->checkState(0), Qt::Checked);

            f.Select(row);
            const TlvFilesRecord* record = f.W().SelectedRecord();
            QVERIFY(record);
            // AddIndex is the file's position in the added selection; every file here gives a row,
            // so it equals the row.
            QCOMPARE(record->AddIndex, row);
            QCOMPARE(record->FileName, files[row]);
            QCOMPARE(record->OutputFile, QDir(f.Out()).filePath(destinations[row]));
            QCOMPARE(record->Duration, 2);
            QCOMPARE(record->Zoom, QString("pan"));
        }
        for (QPushButton* b : {f.W().btnStart, f.W().btnRemove, f.W().btnClear})
            QVERIFY(b->isEnabled());
        // The probing tasks are gone again, nothing was asked, no file written.
        QCOMPARE(f.W().CCAVC.TaskCount(), 0);
        QVERIFY(f.Dialogs.Boxes.empty());
        QVERIFY(QDir(f.Out()).entryList(QDir::Files).isEmpty());
    }

    void theFirstRowIsSelectedAfterEveryAdd()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        f.W().AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "one.mp4")});
        f.W().AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "two.mp4")});
        // The second add selects row 0 again, not the row it just added.
        QCOMPARE(f.SelectedRow(), 0);
        QCOMPARE(f.List()->currentIndex().row(), 0);
    }

    void namesThatGiveNoRowAreLeftOutSilently()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        const QString folder = f.Folder.FilePath("clips/a folder.mp4");
        QVERIFY(QDir().mkpath(folder));
        const QString first = f.Clip(TTestMedia::VideoAudioMp4, "first.mp4");
        const QString last = f.Clip(TTestMedia::AudioWav, "last.wav");
        // Of these five names, the folder (despite its .mp4 name), the truncated clip and the
        // missing file give no row.
        f.W().AddSourceFiles({folder, first, f.Clip(TTestMedia::Truncated, "truncated.mp4"),
                              f.Folder.FilePath("clips/gone.mp4"), last});

        QCOMPARE(f.Captions(), (QStringList{first, last}));
        // The record keeps the position within the whole selection.
        f.Select(1);
        // last.wav was the fifth name, index 4, though it shows in row 1.
        QCOMPARE(f.W().SelectedRecord()->AddIndex, 4);
        QVERIFY(f.Dialogs.Boxes.empty());
        QCOMPARE(f.W().CCAVC.TaskCount(), 0);
    }

    void aListedPathIsAddedOnceAndAnotherCaseIsAnotherFile()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        const QString lower = f.Clip(TTestMedia::VideoAudioMp4, "clip.mp4");
        const QString upper = f.Clip(TTestMedia::VideoAudioMp4, "CLIP.mp4");
        f.W().AddSourceFiles({lower});
        // lower is already listed and is not added again; CLIP.mp4 differs only by case and gets
        // its own row, so path comparison is case-sensitive.
        f.W().AddSourceFiles({lower, upper});
        QCOMPARE(f.Captions(), (QStringList{lower, upper}));
    }

    void theColumnsAreMadeAgainForTheFirstRow()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        f.List()->setColumnWidth(SourceColumn, 300);
        f.W().AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "one.mp4")});
        // Adding the first row to an empty list resets the source column to 140 pixels, discarding
        // the 300 set before, and the list has five columns.
        QCOMPARE(f.List()->columnWidth(SourceColumn), 140);
        QCOMPARE(f.List()->columnCount(), 5);

        f.List()->setColumnWidth(SourceColumn, 300);
        f.W().AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "two.mp4")});
        // With rows already present, a later add leaves the width set by hand alone.
        QCOMPARE(f.List()->columnWidth(SourceColumn), 300);
    }

    void removeSelectsTheRowNowAtThePosition_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("selected");
        // Removing the last row selects the new last one; otherwise the row that moved up into the
        // removed position is selected.
        QTest::newRow("the last of five") << 4 << "d.mp4";
        QTest::newRow("a middle row") << 1 << "c.mp4";
        QTest::newRow("the first") << 0 << "b.mp4";
    }

    void removeSelectsTheRowNowAtThePosition()
    {
        QFETCH(int, removed);
        QFETCH(QString, selected);
        TFileListWindow f;
        QVERIFY(f.Show());
        f.AddFive();
        f.Select(removed);
        f.W().btnRemoveClick();
        QCOMPARE(f.Count(), 4);
        QVERIFY(f.SelectedRow() >= 0);
        QCOMPARE(QFileInfo(f.Captions()[f.SelectedRow()]).fileName(), selected);
        // "abcde"[removed] is the removed file's letter: removing row 1 takes out b.mp4.
        QVERIFY(!f.Captions().contains(QDir(f.Clips()).filePath(QString("abcde"[removed]) + ".mp4")));
    }

    void removeWithoutSelectionAndOfTheOnlyRow()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        f.W().AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "only.mp4")});
        f.List()->clearSelection();
        // Without a selection, Remove does nothing and the one row stays.
        f.W().btnRemoveClick();
        QCOMPARE(f.Count(), 1);

        f.Select(0);
        // The Edit menu's Remove takes out the selected row as the button does; afterwards the
        // list has no selection and no selected record.
        f.W().Remove1->trigger();
        QCOMPARE(f.Count(), 0);
        QCOMPARE(f.SelectedRow(), -1);
        QVERIFY(f.W().SelectedRecord() == nullptr);
        // Remove and Clear leave the buttons as they are.
        QVERIFY(f.W().btnRemove->isEnabled());
        f.W().btnRemoveClick(); // nothing left: nothing happens
    }

    void clearEmptiesTheListButLeavesAnEmptyListAlone()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        const QString file = f.Clip(TTestMedia::VideoAudioMp4, "one.mp4");
        // A task is added straight to CCAVC so the clears below can show whether they touch the
        // task list.
        QVERIFY(f.W().CCAVC.LoadLibraries(ExecutableFolder() + "LibAV"));
        QVERIFY(f.W().CCAVC.AddTask(file) >= 0);
        // On an empty list Clear leaves the task list alone, so the task added above survives.
        f.W().btnClearClick();
        QCOMPARE(f.W().CCAVC.TaskCount(), 1); // the task list is not touched

        f.W().AddSourceFiles({file, f.Clip(TTestMedia::AudioMp3, "two.mp3")});
        QVERIFY(f.W().CCAVC.AddTask(file) >= 0);
        // On a list with rows, Clear also empties the task list.
        f.W().Clear1->trigger();
        QCOMPARE(f.Count(), 0);
        QCOMPARE(f.W().CCAVC.TaskCount(), 0);
        QVERIFY(f.W().btnClear->isEnabled());
    }

    void checkCommands_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QList<bool>>("checks"); // three rows, the middle one selected
        QTest::newRow("new rows are checked") << QStringList{} << QList<bool>{true, true, true};
        // Check and Uncheck act only on the selected middle row; the "all" commands act on every
        // row.
        QTest::newRow("uncheck") << QStringList{"uncheck"} << QList<bool>{true, false, true};
        QTest::newRow("uncheck all") << QStringList{"uncheck all"} << QList<bool>{false, false, false};
        QTest::newRow("uncheck all, check")
            << QStringList{"uncheck all", "check"} << QList<bool>{false, true, false};
        // Reverse flips every row: after unchecking the middle, {true, false, true} becomes
        // {false, true, false}.
        QTest::newRow("uncheck, reverse")
            << QStringList{"uncheck", "reverse"} << QList<bool>{false, true, false};
        QTest::newRow("reverse twice") << QStringList{"reverse", "reverse"} << QList<bool>{true, true, true};
        QTest::newRow("uncheck all, check all")
            << QStringList{"uncheck all", "check all"} << QList<bool>{true, true, true};
    }

    void checkCommands()
    {
        QFETCH(QStringList, commands);
        QFETCH(QList<bool>, checks);
        TFileListWindow f;
        QVERIFY(f.Show());
        f.W().AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "a.mp4"),
                              f.Clip(TTestMedia::AudioMp3, "b.mp3"), f.Clip(TTestMedia::AudioWav, "c.wav")});
        f.Select(1);
        TfrmMain& w = f.W();
        const std::map<QString, QAction*> items{{"check all", w.CheckAll1},
                                                {"uncheck all", w.UncheckAll1},
                                                {"reverse", w.ReserveCheck1},
                                                {"check", w.Check1},
                                                {"uncheck", w.Uncheck1}};
        for (const QString& command : commands) {
            QAction* item = items.at(command);
            item->setEnabled(true); // as opening the Edit menu leaves it with a selected row
            item->trigger();
        }
        QCOMPARE(f.Checks(), checks);
    }

    void aClickOnTheDrawnBoxTogglesTheCheck()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        f.W().AddSourceFiles(
            {f.Clip(TTestMedia::VideoAudioMp4, "a.mp4"), f.Clip(TTestMedia::AudioMp3, "b.mp3")});
        QWidget* rows = f.List()->viewport();
        // The box lies inside column 0 of row 1, where the delegate draws it; a click inside it
        // toggles the check.
        const QRect box =
            TFileListDelegate::CheckBoxRect(f.List()->visualRect(f.List()->model()->index(1, 0)));

        // The same click both unchecks row 1 and selects it.
        QTest::mouseClick(rows, Qt::LeftButton, {}, box.center());
        QCOMPARE(f.Checks(), (QList<bool>{true, false}));
        QCOMPARE(f.SelectedRow(), 1);
        // Beside the box the click only selects.
        QTest::mouseClick(rows, Qt::LeftButton, {}, box.center() + QPoint(40, 0));
        QCOMPARE(f.Checks(), (QList<bool>{true, false}));
        QTest::mouseClick(rows, Qt::LeftButton, {}, box.center());
        QCOMPARE(f.Checks(), (QList<bool>{true, true}));
    }

    void editMenuEnabling_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("selected");
        QTest::newRow("empty list") << 0 << false;
        QTest::newRow("rows, none selected") << 2 << false;
        QTest::newRow("a row selected") << 2 << true;
    }

    void editMenuEnabling()
    {
        QFETCH(int, rows);
        QFETCH(bool, selected);
        TFileListWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        if (rows > 0)
            w.AddSourceFiles(
                {f.Clip(TTestMedia::VideoAudioMp4, "a.mp4"), f.Clip(TTestMedia::AudioMp3, "b.mp3")});
        // Adding selects row 0, so the unselected cases clear the selection here.
        if (!selected)
            f.List()->clearSelection();
        // Hidden here so the check below shows that opening the menu makes the watermark item
        // visible again.
        w.WaterMark1->setVisible(false);

        // Emitting aboutToShow runs the enabling that opening the menu would, without showing the
        // menu.
        emit w.Edit2->aboutToShow();
        for (QAction* item : {w.Crop1, w.Trim1, w.WaterMark1, w.CheckAll1, w.UncheckAll1, w.ReserveCheck1,
                              w.Check1, w.Uncheck1})
            QCOMPARE(item->isEnabled(), selected);
        QVERIFY(w.WaterMark1->isVisible());

        w.popWaterMark->setVisible(false);
        emit w.suiPopupMenu1->aboutToShow();
        // Add stays enabled in the popup whatever the selection.
        QVERIFY(w.popAdd->isEnabled());
        for (QAction* item :
             {w.popCrop, w.popTrim, w.popWaterMark, w.popInfomation, w.popRemove, w.popClear, w.popStart})
            QCOMPARE(item->isEnabled(), selected);
        QVERIFY(w.popWaterMark->isVisible());
    }

    void thePopupOpensAtTheCursorAndUnderTheEditButton()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        TfrmMain& w = f.W();
        w.AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "a.mp4"), f.Clip(TTestMedia::AudioMp3, "b.mp3")});
        f.List()->clearSelection();

        // The press selects the row under it before the popup asks.
        const QPoint at = RowRect(f.List(), 1).center();
        // The list starts without a selection; the right press must both select row 1 and open the
        // popup at the press point.
        QTest::mousePress(f.List()->viewport(), Qt::RightButton, {}, at);
        QTRY_VERIFY(w.suiPopupMenu1->isVisible());
        QVERIFY(Near(w.suiPopupMenu1->pos(), f.List()->viewport()->mapToGlobal(at)));
        QCOMPARE(f.SelectedRow(), 1);
        QVERIFY(w.popRemove->isEnabled());
        w.suiPopupMenu1->hide();

        // A left press opens nothing.
        QTest::mousePress(f.List()->viewport(), Qt::LeftButton, {}, at);
        // A short wait, so a popup would have had time to appear if a left press opened one.
        QTest::qWait(20);
        QVERIFY(!w.suiPopupMenu1->isVisible());

        QTest::mouseClick(w.BtnEdit, Qt::LeftButton);
        QTRY_VERIFY(w.suiPopupMenu1->isVisible());
        // From the Edit button, the popup opens at the button's bottom-left corner.
        QVERIFY(Near(w.suiPopupMenu1->pos(), w.BtnEdit->mapToGlobal(QPoint(0, w.BtnEdit->height()))));
        w.suiPopupMenu1->hide();
    }

    void filesDroppedOnTheListAreAddedByTheSameRules()
    {
        TFileListWindow f;
        const QString listed = f.ShowWithOneListed();
        QVERIFY(!listed.isEmpty());
        const QString dropped = f.Clip(TTestMedia::AudioMp3, "dropped.mp3");
        QMimeData files;
        // Of the five addresses, only dropped.mp3 gives a new row: the folder, the already listed
        // file, the truncated clip and the remote address are left out.
        files.setUrls({QUrl::fromLocalFile(f.Clips()), QUrl::fromLocalFile(listed),
                       QUrl::fromLocalFile(dropped),
                       QUrl::fromLocalFile(f.Clip(TTestMedia::Truncated, "broken.mp4")),
                       QUrl("https://example.invalid/remote.mp4")});
        QWidget* target = f.List()->viewport();
        const QPoint at(20, 20);

        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        // Dropped files are added later, so the count is polled rather than read at once.
        QTRY_COMPARE(f.Count(), 2);
        QCOMPARE(f.Captions(), (QStringList{listed, dropped}));
        // With no FormatCode and a catalogue without profiles, the destination ends in .mp4.
        QCOMPARE(f.Row(1)->text(DestinationColumn), QString("dropped_(new)_ipod.mp4"));

        // A drag without files is not taken.
        QMimeData text;
        text.setText("just words");
        QDragEnterEvent words(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // Ignored first, so acceptance could only come from the list's own handler.
        words.ignore();
        QApplication::sendEvent(target, &words);
        QVERIFY(!words.isAccepted());
    }

    // What a file manager hands over through the desktop entry's %F: paths,
    // relative ones from the folder the program was started in, or file
    // addresses. They take the drop's way into the list.
    void filesNamedOnTheCommandLineAreAddedAsADropAddsThem()
    {
        TFileListWindow f;
        const QString listed = f.ShowWithOneListed();
        QVERIFY(!listed.isEmpty());
        const QString relative = f.Clip(TTestMedia::AudioMp3, "dropped.mp3");
        // A relative name with a colon and a space still has to resolve to the file in the clips
        // folder.
        const QString colon = f.Clip(TTestMedia::Clip25Fps, "take:2 a.avi");
        // "#" and "?" would end the path part of an address, so this name goes in as a fully
        // encoded file URL.
        const QString hash = f.Clip(TTestMedia::VideoAudioMp4, "part #1?.mp4");
        f.Clip(TTestMedia::Truncated, "broken.mp4");
        const QStringList arguments{"listed.mp4",
                                    f.Clips(),
                                    "dropped.mp3",
                                    "take:2 a.avi",
                                    QUrl::fromLocalFile(hash).toString(QUrl::FullyEncoded),
                                    "broken.mp4",
                                    "missing.mp4"};

        // Relative names resolve against the clips folder, as if the program had been started
        // there.
        f.W().AddDroppedFiles(CommandLineFileUrls(arguments, f.Clips()));
        // The window is painted before the files are probed.
        QCOMPARE(f.Count(), 1);
        // listed.mp4 was already present, and the folder, broken.mp4 and missing.mp4 give no row,
        // leaving four.
        QTRY_COMPARE(f.Count(), 4);
        QCOMPARE(f.Captions(), (QStringList{listed, relative, colon, hash}));
        QCOMPARE(f.Row(1)->text(DestinationColumn), QString("dropped_(new)_ipod.mp4"));
        // Left out silently, as from a drop.
        QCOMPARE(f.Dialogs.Boxes.size(), size_t(0));
    }

    void theOpenDialogOffersTheFilterAndAddsWhatIsChosen_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void theOpenDialogOffersTheFilterAndAddsWhatIsChosen()
    {
        QFETCH(bool, accept);
        TFileListWindow f;
        QVERIFY(f.Show());
        const QString first = f.Clip(TTestMedia::VideoAudioMp4, "first.mp4");
        const QString second = f.Clip(TTestMedia::AudioMp3, "second.mp3");
        const TAnsweredOpenDialog dialog =
            AnswerOpenDialog([&] { QTest::mouseClick(f.W().btnAdd, Qt::LeftButton); }, f.Clips(),
                             accept ? QStringLiteral("\"first.mp4\" \"second.mp3\"") : QString());

        QVERIFY(dialog.Seen);
        // The filters must be the ones derived from the program's filter text, and the dialog must
        // allow only existing files.
        QCOMPARE(dialog.Filters, OpenDialogNameFilters(OpenDialogFilterText()));
        QCOMPARE(dialog.Mode, QFileDialog::ExistingFiles);
        if (accept) {
            QCOMPARE(f.Count(), 2);
            QVERIFY(f.Captions().contains(first));
            QVERIFY(f.Captions().contains(second));
        } else {
            QCOMPARE(f.Count(), 0);
        }
    }

    void oddRowsCarryTheThemesTint_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("Default") << 0 << QColor(226, 230, 246);
        QTest::newRow("Gray") << 1 << QColor(236, 236, 236);
        QTest::newRow("Orange") << 2 << QColor(248, 242, 224);
        QTest::newRow("Purple") << 3 << QColor(246, 230, 241);
        QTest::newRow("Red") << 4 << QColor(247, 225, 225);
        QTest::newRow("Green") << 5 << QColor(226, 247, 225);
        QTest::newRow("Light blue") << 6 << QColor(225, 240, 247);
    }

    void oddRowsCarryTheThemesTint()
    {
        QFETCH(int, theme);
        QFETCH(QColor, tint);
        TFileListWindow f;
        QVERIFY(f.Show());
        f.W().AddSourceFiles({f.Clip(TTestMedia::VideoAudioMp4, "a.mp4"),
                              f.Clip(TTestMedia::AudioMp3, "b.mp3"), f.Clip(TTestMedia::AudioWav, "c.wav"),
                              f.Clip(TTestMedia::Clip25Fps, "d.avi")});
        // The theme index runs 0 to 6 as in the data rows; it is applied after adding, so the grab
        // shows the new tint.
        f.W().suiFileTheme1->ApplyTheme(theme);
        const QImage shot = f.List()->viewport()->grab().toImage();
        // Rows 1 and 3 carry the theme's tint, while row 2 stays white.
        QCOMPARE(QColor(shot.pixel(BlankPointOf(f.List(), 1))), tint);
        QCOMPARE(QColor(shot.pixel(BlankPointOf(f.List(), 3))), tint);
        QCOMPARE(QColor(shot.pixel(BlankPointOf(f.List(), 2))), QColor(Qt::white));
    }

    void theFocusedRowIsMarkedByTheListsFocus()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        // Focus only reaches the list in an active window, so the window is activated and awaited
        // first.
        f.W().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        f.W().AddSourceFiles(
            {f.Clip(TTestMedia::VideoAudioMp4, "a.mp4"), f.Clip(TTestMedia::AudioMp3, "b.mp3")});
        f.Select(1);

        f.List()->setFocus();
        QTRY_VERIFY(f.List()->hasFocus());
        QImage shot = f.List()->viewport()->grab().toImage();
        const QRect row = RowRect(f.List(), 1);
        QCOMPARE(QColor(shot.pixel(BlankPointOf(f.List(), 1))), TFileListDelegate::FocusFill());
        // The frame is sampled on the row's left edge and top edge, the fill at the blank point.
        QCOMPARE(QColor(shot.pixel(row.left(), row.center().y())), TFileListDelegate::FocusFrame());
        QCOMPARE(QColor(shot.pixel(row.center().x(), row.top())), TFileListDelegate::FocusFrame());
        // Row 0, which is not selected, keeps a white background.
        QCOMPARE(QColor(shot.pixel(BlankPointOf(f.List(), 0))), QColor(Qt::white));

        // Moving focus to the directory edit switches the selected row to the unfocused fill and
        // frame.
        f.W().edDirectory->setFocus();
        QTRY_VERIFY(!f.List()->hasFocus());
        shot = f.List()->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(BlankPointOf(f.List(), 1))), TFileListDelegate::UnfocusedFill());
        QCOMPARE(QColor(shot.pixel(row.left(), row.center().y())), TFileListDelegate::UnfocusedFrame());
    }

    void theCheckBoxIsDrawnByHand()
    {
        TFileListWindow f;
        QVERIFY(f.Show());
        f.W().AddSourceFiles(
            {f.Clip(TTestMedia::VideoAudioMp4, "a.mp4"), f.Clip(TTestMedia::AudioMp3, "b.mp3")});
        // Row 0 is unchecked and row 1 checked, so one grab holds both box states.
        f.Row(0)->setCheckState(0, Qt::Unchecked);
        const QImage shot = f.List()->viewport()->grab().toImage();
        auto box = [&](int row) {
            return TFileListDelegate::CheckBoxRect(f.List()->visualRect(f.List()->model()->index(row, 0)));
        };
        for (int row = 0; row < 2; ++row) {
            const QRect b = box(row);
            // The delegate's box is 12 by 12 pixels.
            QCOMPARE(b.size(), QSize(12, 12));
            // The 2-pixel border, all round.
            for (const QPoint p : {b.topLeft(), b.topLeft() + QPoint(1, 1), b.bottomRight(),
                                   b.bottomRight() - QPoint(1, 1), QPoint(b.left(), b.center().y())})
                QCOMPARE(QColor(shot.pixel(p)), QColor(Qt::black));
            // The point (8, 8) inside the box lies off the tick, so it is white in both rows.
            QCOMPARE(QColor(shot.pixel(b.topLeft() + QPoint(8, 8))), QColor(Qt::white));
        }
        // The tick's corner point is ink only when the row is checked.
        QCOMPARE(QColor(shot.pixel(box(0).topLeft() + QPoint(5, 8))), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(box(1).topLeft() + QPoint(5, 8))), QColor(Qt::black));
    }
};

// QTEST_MAIN creates the QApplication the window needs and runs every private slot, each _data
// slot feeding the test of the same name.
QTEST_MAIN(TestFileList)
#include "test_file_list.moc"
