// The file list of the main window: adding files through the open dialog, by
// dropping them on the list or from the command line, removing and clearing rows, the check
// commands, and the Edit and popup menus with their enabling rules.
#include "app/ui/FrmMain.h"

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "app/ui/FileListDelegate.h"
#include "jobs/ui/FileListItem.h"
#include "jobs/FileListRules.h"
#include "jobs/OutputNaming.h"
#include "probe/AVProbe.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <functional>

namespace {

// The local files among the addresses of a drop, in the order given.
QStringList LocalFiles(const QList<QUrl>& urls)
{
    // Addresses that are not local files (a web address, say) are skipped; when none is local the
    // list comes back empty, and every caller reads that as "nothing to take".
    QStringList files;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

// A drag without mime data or without addresses gives an empty list, so the filter needs no null
// check of its own.
QList<QUrl> DraggedUrls(const QMimeData* data)
{
    return data != nullptr && data->hasUrls() ? data->urls() : QList<QUrl>();
}

// What the list itself reports to the window: right button presses, focus
// changes (the focused row is drawn differently) and files dropped on it.
class TFileListEvents : public QObject
{
public:
    // The filter's parent is the list, so it is destroyed with it. The list itself gets the focus
    // events, while mouse and drag events arrive at the viewport. That is why both are filtered
    // and why the viewport must accept drops for drag events to reach it at all.
    TFileListEvents(QTreeWidget* list, std::function<void(const QPoint&)> rightPress,
                    std::function<void(const QList<QUrl>&)> dropped)
        : QObject(list), FList(list), FRightPress(std::move(rightPress)), FDropped(std::move(dropped))
    {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->viewport()->setAcceptDrops(true);
    }

protected:
    // Only accepted drags and drops are swallowed (true); everything else goes on to the list as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The delegate draws the focused row differently, so the viewport is repainted
            // whenever the list gains or loses the focus.
            if (watched == FList)
                FList->viewport()->update();
            return false;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Left presses, and presses on the list's frame rather than its rows, pass untouched.
            if (watched != FList->viewport() || mouse->button() != Qt::RightButton)
                return false;
            // After the list has handled the press, so the popup sees the row
            // the press selected.
            const QPoint at = mouse->globalPosition().toPoint();
            // With this object as the context, the queued call is dropped if the filter is
            // destroyed before the event loop gets to it.
            QMetaObject::invokeMethod(
                this, [this, at] { FRightPress(at); }, Qt::QueuedConnection);
            // False lets the list handle the press itself, which is what selects the row before
            // the queued popup runs.
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // Both DragEnter and DragMove must be accepted, or the drop is refused while the
            // cursor moves. A drag carrying no local file is left to the list.
            if (watched != FList->viewport() || LocalFiles(DraggedUrls(drag->mimeData())).isEmpty())
                return false;
            // A copy action tells the dragging application to leave its files where they are.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QList<QUrl> urls = DraggedUrls(drop->mimeData());
            if (watched != FList->viewport() || LocalFiles(urls).isEmpty())
                return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // All addresses are handed on, not only the local ones; AddDroppedFiles filters them
            // again. A drop of one web address and one local file is accepted, and only the local
            // file is added.
            FDropped(urls);
            return true;
        }
        default:
            return false;
        }
    }

private:
    QTreeWidget* FList;
    std::function<void(const QPoint&)> FRightPress;
    std::function<void(const QList<QUrl>&)> FDropped;
};

} // namespace

// Order matters here: CreatePopupMenu must run before the connects below, because they use the
// pop* actions it creates.
void TfrmMain::BindFileList()
{
    fileListDelegate_ = new TFileListDelegate(*suiFileTheme1, lvFiles);
    lvFiles->setItemDelegate(fileListDelegate_);
    // The delegate frames the focused row itself; the style's focus frame
    // over the whole row would tint that fill.
    lvFiles->setAllColumnsShowFocus(false);
    // The popup is opened from the right press seen by TFileListEvents, so Qt's own context-menu
    // request is switched off to keep it from opening a second way.
    lvFiles->setContextMenuPolicy(Qt::NoContextMenu);
    // The selected row stays marked while another control has the focus.
    lvFiles->setFocusPolicy(Qt::StrongFocus);
    // The delegate paints with the theme manager's colours, so a theme change repaints the rows.
    // The connection ends with the viewport.
    connect(suiFileTheme1, &TThemeManager::ThemeChanged, lvFiles->viewport(),
            [this] { lvFiles->viewport()->update(); });
    // Owned by lvFiles through its parent, so nothing keeps this pointer.
    new TFileListEvents(
        lvFiles, [this](const QPoint& at) { lvFilesMouseDown(at); },
        [this](const QList<QUrl>& urls) { AddDroppedFiles(urls); });

    CreatePopupMenu();

    for (QAction* add : {Add1, popAdd})
        connect(add, &QAction::triggered, this, &TfrmMain::btnAddClick);
    for (QAction* remove : {Remove1, popRemove})
        connect(remove, &QAction::triggered, this, &TfrmMain::btnRemoveClick);
    for (QAction* clear : {Clear1, popClear})
        connect(clear, &QAction::triggered, this, &TfrmMain::btnClearClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmMain::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmMain::btnRemoveClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmMain::btnClearClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfrmMain::BtnEditClick);

    connect(CheckAll1, &QAction::triggered, this, &TfrmMain::CheckAll1Click);
    connect(UncheckAll1, &QAction::triggered, this, &TfrmMain::UncheckAll1Click);
    connect(ReserveCheck1, &QAction::triggered, this, &TfrmMain::ReserveCheck1Click);
    connect(Check1, &QAction::triggered, this, &TfrmMain::Check1Click);
    connect(Uncheck1, &QAction::triggered, this, &TfrmMain::Uncheck1Click);

    connect(popInfomation, &QAction::triggered, this, &TfrmMain::Infomation1Click);
    connect(Crop1, &QAction::triggered, this, &TfrmMain::Crop1Click);
    connect(popCrop, &QAction::triggered, this, &TfrmMain::Crop1Click);
    connect(Trim1, &QAction::triggered, this, &TfrmMain::Trim1Click);
    connect(popTrim, &QAction::triggered, this, &TfrmMain::Trim1Click);
    connect(WaterMark1, &QAction::triggered, this, &TfrmMain::WaterMark1Click);
    connect(popWaterMark, &QAction::triggered, this, &TfrmMain::WaterMark1Click);

    // Enabling is worked out each time a menu is about to open, so it always matches the list at
    // that moment.
    connect(Edit2, &QMenu::aboutToShow, this, &TfrmMain::Edit2Click);
    connect(suiPopupMenu1, &QMenu::aboutToShow, this, &TfrmMain::suiPopupMenu1Popup);
}

void TfrmMain::CreatePopupMenu()
{
    suiPopupMenu1 = new QMenu(this);
    popAdd = suiPopupMenu1->addAction(QStringLiteral("Add"));
    popRemove = suiPopupMenu1->addAction(QStringLiteral("Remove"));
    popClear = suiPopupMenu1->addAction(QStringLiteral("Clear"));
    suiPopupMenu1->addSeparator();
    popCrop = suiPopupMenu1->addAction(QStringLiteral("&Crop"));
    popTrim = suiPopupMenu1->addAction(QStringLiteral("&Trim"));
    // The doubled ampersand shows one literal "&" in the item's text.
    popWaterMark = suiPopupMenu1->addAction(QStringLiteral("&Video Effect && Water Mark"));
    suiPopupMenu1->addSeparator();
    popInfomation = suiPopupMenu1->addAction(QStringLiteral("Video Infomation"));
    suiPopupMenu1->addSeparator();
    popStart = suiPopupMenu1->addAction(QStringLiteral("Start"));
}

bool TfrmMain::LoadEngineLibraries()
{
    // False when the media libraries in LibAVFolder cannot be loaded; every caller then does
    // nothing.
    return CCAVC.LoadLibraries(LibAVFolder());
}

void TfrmMain::btnAddClick()
{
    // Checked before the dialog opens, so files are never picked that could not be added.
    if (!LoadEngineLibraries())
        return;
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The patterns are upper case for the first two entries; the dialog of
    // Qt itself compares them without regard to case, a native one may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions name their patterns themselves.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(OpenDialogNameFilters(OpenDialogFilterText()));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted) {
        // A later add must not start playing what play did not ask for.
        PlayAfterAdd = false;
        return;
    }
    AddSourceFiles(dialog.selectedFiles());
    // Plays the new files only when PlayAfterAdd was set by Play on an empty list.
    PlayAddedFiles();
}

void TfrmMain::AddSourceFiles(const QStringList& fileNames)
{
    if (!LoadEngineLibraries())
        return;
    // The engine's task table serves here only as scratch space for probing, so it starts empty.
    CCAVC.ClearTasks();
    // Read once per call, so every file of one add shares the same output suffix and zoom.
    const TAddBatch batch = ReadAddBatch(Settings(), IniFile(GlobalObject->FormatFile()));
    // `position` is the file's index within this call, not its row in the list.
    for (int position = 0; position < int(fileNames.size()); ++position)
        AddSourceFile(fileNames[position], position, batch);
}

void TfrmMain::AddDroppedFiles(const QList<QUrl>& urls)
{
    const QStringList files = LocalFiles(urls);
    if (files.isEmpty())
        return;
    // Probing takes a while; the file manager that dropped them need not
    // wait for it, and a window being shown is painted first.
    QMetaObject::invokeMethod(
        this, [this, files] { AddSourceFiles(files); }, Qt::QueuedConnection);
}

void TfrmMain::AddSourceFile(const QString& fileName, int addIndex, const TAddBatch& batch)
{
    // The captions are read again for every file, so a name given twice in one call is compared
    // against the row its first copy just added.
    if (DecideNewSource(fileName, ListedCaptions()) != TSourceDecision::Add)
        return;
    const QString destination = MakeDestinationName(fileName, batch.Suffix);

    TInputOptions input;
    input.FileName = fileName;
    // A negative index means the engine could not open the file.
    const int task = CCAVC.AddTask(fileName, &input);
    if (task < 0)
        return; // not a file the engine can open: left out without a message
    // Start is enabled as soon as one file has opened.
    btnStart->setEnabled(true);

    // Stays -1 when the engine offers no probe for the task's first input.
    qint64 duration = -1;
    if (TAVProbe* probe = CCAVC.InputProbe(task, 0)) {
        TFileStreamInfo info;
        probe->GetFileStreamInfo(info);
        duration = info.Duration;
    }
    TlvFilesRecord record = NewJobRecord(addIndex, fileName, destination, duration, batch.Zoom);
    const QStringList texts = NewRowTexts(record);
    lvFiles->addTopLevelItem(new TFileListItem(texts, std::move(record)));
    if (lvFiles->topLevelItemCount() == 1)
        SetupFileListColumns();

    btnClear->setEnabled(true);
    btnRemove->setEnabled(true);
    // The task existed only to probe the file; it is removed and the table cleared so nothing of
    // it is left for a later run.
    CCAVC.RemoveTask(task);
    CCAVC.ClearTasks();
    // After each add the first row is selected, not the one just added.
    lvFiles->setCurrentItem(lvFiles->topLevelItem(0));
    lvFiles->viewport()->update();
}

QStringList TfrmMain::ListedCaptions() const
{
    QStringList captions;
    captions.reserve(lvFiles->topLevelItemCount());
    for (int row = 0; row < lvFiles->topLevelItemCount(); ++row)
        captions << lvFiles->topLevelItem(row)->text(0);
    return captions;
}

// With several rows selected, only the first in the selection counts.
TlvFilesRecord* TfrmMain::SelectedRecord() const
{
    const QList<QTreeWidgetItem*> selected = lvFiles->selectedItems();
    return selected.isEmpty() ? nullptr : TFileListItem::RecordOf(selected.first());
}

void TfrmMain::btnRemoveClick()
{
    const QList<QTreeWidgetItem*> selected = lvFiles->selectedItems();
    if (selected.isEmpty())
        return;
    // The row index is taken before the item is deleted, because RowToSelectAfterRemoval needs
    // both the removed row and the new count.
    const int row = lvFiles->indexOfTopLevelItem(selected.first());
    delete lvFiles->takeTopLevelItem(row); // the record goes with its row
    const int next = RowToSelectAfterRemoval(row, lvFiles->topLevelItemCount());
    // A negative result means no row is left to select, so the selection is cleared and the
    // preview stops.
    if (next >= 0) {
        lvFiles->setCurrentItem(lvFiles->topLevelItem(next));
    } else {
        lvFiles->clearSelection();
        StopPreviewPlayer();
    }
    lvFiles->viewport()->update();
}

void TfrmMain::btnClearClick()
{
    // An empty list returns at once, so the player is not stopped for nothing.
    if (lvFiles->topLevelItemCount() == 0)
        return;
    CCAVC.ClearTasks();
    lvFiles->clear(); // every record goes with its row
    StopPreviewPlayer();
}

void TfrmMain::SetEveryCheck(bool checked)
{
    for (int row = 0; row < lvFiles->topLevelItemCount(); ++row)
        lvFiles->topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmMain::SetSelectedCheck(bool checked)
{
    for (QTreeWidgetItem* item : lvFiles->selectedItems())
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmMain::CheckAll1Click()
{
    SetEveryCheck(true);
}

void TfrmMain::UncheckAll1Click()
{
    SetEveryCheck(false);
}

// Each row's check is inverted on its own: checked, unchecked becomes unchecked, checked.
void TfrmMain::ReserveCheck1Click()
{
    for (int row = 0; row < lvFiles->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lvFiles->topLevelItem(row);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TfrmMain::Check1Click()
{
    SetSelectedCheck(true);
}

void TfrmMain::Uncheck1Click()
{
    SetSelectedCheck(false);
}

// Maps a command to its item in the chosen menu, or null when that menu has none. Information
// exists only in the popup, and the five check commands only in Edit.
QAction* TfrmMain::CommandItem(TFileListMenu menu, TFileListCommand command) const
{
    const bool edit = menu == TFileListMenu::Edit;
    switch (command) {
    case TFileListCommand::Add:
        return edit ? Add1 : popAdd;
    case TFileListCommand::Remove:
        return edit ? Remove1 : popRemove;
    case TFileListCommand::Clear:
        return edit ? Clear1 : popClear;
    case TFileListCommand::Start:
        return edit ? Start1 : popStart;
    case TFileListCommand::Crop:
        return edit ? Crop1 : popCrop;
    case TFileListCommand::Trim:
        return edit ? Trim1 : popTrim;
    case TFileListCommand::WaterMark:
        return edit ? WaterMark1 : popWaterMark;
    case TFileListCommand::Information:
        return edit ? nullptr : popInfomation;
    case TFileListCommand::CheckAll:
        return edit ? CheckAll1 : nullptr;
    case TFileListCommand::UncheckAll:
        return edit ? UncheckAll1 : nullptr;
    case TFileListCommand::ReverseCheck:
        return edit ? ReserveCheck1 : nullptr;
    case TFileListCommand::Check:
        return edit ? Check1 : nullptr;
    case TFileListCommand::Uncheck:
        return edit ? Uncheck1 : nullptr;
    }
    return nullptr;
}

void TfrmMain::ApplyMenuEnabling(TFileListMenu menu)
{
    const bool rowSelected = !lvFiles->selectedItems().isEmpty();
    // The rules get the row count and whether any row is selected; commands without an item in
    // this menu are skipped.
    for (const TCommandEnabling& item : MenuEnablingOnOpen(menu, lvFiles->topLevelItemCount(), rowSelected))
        if (QAction* action = CommandItem(menu, item.Command))
            action->setEnabled(item.Enabled);
}

void TfrmMain::Edit2Click()
{
    // Made visible again at every opening, before the enabling is applied.
    WaterMark1->setVisible(true);
    ApplyMenuEnabling(TFileListMenu::Edit);
}

void TfrmMain::suiPopupMenu1Popup()
{
    popWaterMark->setVisible(true);
    ApplyMenuEnabling(TFileListMenu::Popup);
}

void TfrmMain::lvFilesMouseDown(const QPoint& globalPosition)
{
    ShowPopupMenu(globalPosition);
}

void TfrmMain::BtnEditClick()
{
    // Opens the popup at the Edit button's bottom-left corner, in screen coordinates.
    ShowPopupMenu(BtnEdit->mapToGlobal(QPoint(0, BtnEdit->height())));
}

void TfrmMain::ShowPopupMenu(const QPoint& globalPosition)
{
    // The popup does not block; its aboutToShow runs suiPopupMenu1Popup, which sets the enabling
    // before it is drawn.
    suiPopupMenu1->popup(globalPosition);
}
