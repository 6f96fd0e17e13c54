// The secondary windows the main window opens: the per-format settings
// editor (File > Settings), the preferences (Tools > Preference) and the file
// information window (the list's popup). All are made on first use, kept,
// and shown modally.
#include "app/ui/FrmMain.h"

#include "app/GlobalObject.h"
#include "windows/FrmFileInfo.h"
#include "windows/FrmPreference.h"
#include "windows/FrmSettings.h"

void TfrmMain::Settings1Click()
{
    // The window builds its picker from the stored fold state, so it opens
    // folded as this window's picker is.
    SaveProfileListState();
    if (!frmSettings_)
        frmSettings_ = new TfrmSettings(GlobalObject->SettingsFile(), GlobalObject->FormatFile(), this);
    if (frmSettings_->exec() == QDialog::Accepted)
        BuildProfileList();
}

void TfrmMain::Infomation1Click()
{
    // The preview goes on playing: the window only reads the file.
    if (!frmFileInfo_)
        frmFileInfo_ = new TfrmFileInfo(this);
    frmFileInfo_->SetRecord(SelectedRecord());
    frmFileInfo_->exec();
    frmFileInfo_->SetRecord(nullptr);
}

void TfrmMain::Options1Click()
{
    if (!frmPreference_)
        frmPreference_ = new TfrmPreference(GlobalObject->SettingsFile(), DefaultOutputFolder(), this);
    frmPreference_->exec();
}
