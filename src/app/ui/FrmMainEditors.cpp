// The editors of the selected row: crop, trim, and the watermark and video
// effects. Each stops the preview first (the editor plays the file itself)
// and shows modally.
#include "app/ui/FrmMain.h"

#include "effects/ui/FrmCrop.h"
#include "effects/ui/FrmTrim.h"
#include "effects/ui/FrmWaterMark.h"

#include <utility>

namespace {

// The crop and watermark windows are made anew at every opening, so that
// nothing of the last file's preview is left in them.
template <typename TWindow>
void ShowFreshEditor(TWindow*& window, QTreeWidget* lvFiles, QWidget* owner)
{
    delete std::exchange(window, nullptr);
    window = new TWindow(lvFiles, owner);
    window->exec();
}

} // namespace

void TfrmMain::Crop1Click()
{
    StopPreviewPlayer();
    ShowFreshEditor(frmCrop_, lvFiles, this);
}

void TfrmMain::WaterMark1Click()
{
    StopPreviewPlayer();
    ShowFreshEditor(frmWaterMark_, lvFiles, this);
}

void TfrmMain::Trim1Click()
{
    StopPreviewPlayer();
    // One window for the program's life: it takes the row's marks anew at
    // every showing.
    if (!frmTrim_)
        frmTrim_ = new TfrmTrim(lvFiles, this);
    frmTrim_->exec();
}
