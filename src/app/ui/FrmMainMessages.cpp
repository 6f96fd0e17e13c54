// The application-wide message filter of the main window and what happens
// when the application loses the focus to another program.
#include "app/ui/FrmMain.h"

#include "app/ui/profile/ProfilePicker.h"

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    ApplicationEvents1Message(watched, event);
    if (SwallowsPickerDoubleClick(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::ApplicationEvents1Message(QObject* watched, QEvent* event)
{
    profilePicker_->CloseOnPressElsewhere(event);
    PreviewMouseReleased(watched, event);
}

void TfrmMain::ApplicationEvents1Deactivate()
{
    profilePicker_->Close();
}
