// The profile picker of the main window: a list of categories that fold open
// to show their profiles, dropping up over the window from the profile edit
// edt1. Choosing a profile stores it and loads its parameters.
#include "app/ui/FrmMain.h"

#include "app/CurrentProfile.h"
#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "app/ui/profile/ProfilePicker.h"
#include "app/ui/profile/ProfilePickerDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

namespace {

const QString SettingsSection = QStringLiteral("settings");
const QString FormatNameKey = QStringLiteral("FormatName");
const QString FormatCodeKey = QStringLiteral("FormatCode");

} // namespace

void TfrmMain::BindProfilePicker()
{
    ConnectProfilePickerHandlers(profilePicker_, this);
    // Only a change the user makes is stored, never the selection at show.
    connect(cbOutputFormat, &QComboBox::activated, this, &TfrmMain::cbOutputFormatChange);
}

void TfrmMain::BuildProfileList()
{
    const IniFile settings = Settings();
    profilePicker_->Build(settings);

    // The stored profile is the current one: after the per-format settings
    // window's OK it may be another than before, and the boxes must load and
    // edit the sections of the profile they show.
    CurrentFormatCode = StoredFormatCode(settings);
    CurrentFormatName = StoredFormatName(settings);
    const QString name = CurrentFormatName;
    ShowProfileName(name);
    profilePicker_->SelectRow(name);

    QPalette palette = edDirectory->palette();
    palette.setColor(QPalette::Base, TProfilePickerDelegate::Background());
    edDirectory->setPalette(palette);
}

void TfrmMain::SaveProfileListState()
{
    IniFile settings = Settings();
    profilePicker_->SaveState(settings);
}

void TfrmMain::edt1Click()
{
    OpenProfilePicker(/*writeNameFirst=*/false, /*resize=*/true, /*moveCursor=*/true);
}

void TfrmMain::edt1DblClick()
{
    OpenProfilePicker(/*writeNameFirst=*/true, /*resize=*/false, /*moveCursor=*/false);
}

void TfrmMain::imgbtn1Click()
{
    OpenProfilePicker(/*writeNameFirst=*/true, /*resize=*/true, /*moveCursor=*/false);
}

void TfrmMain::OpenProfilePicker(bool writeNameFirst, bool resize, bool moveCursor)
{
    if (profilePicker_->IsOpen()) {
        profilePicker_->Close();
        return;
    }
    const QString name = StoredFormatName(Settings());
    if (writeNameFirst)
        ShowProfileName(name);
    profilePicker_->Open(name.trimmed(), resize, moveCursor);
}

void TfrmMain::lst1Click()
{
    profilePicker_->PlaceAsClicked();
}

void TfrmMain::lst1MouseMove(const QPoint& position)
{
    profilePicker_->HotTrack(position);
}

void TfrmMain::lst1MouseDown(const QPoint& position)
{
    const int row = profilePicker_->Press(position);
    if (row >= 0)
        ChooseProfile(row);
}

void TfrmMain::lst1RowKeyActivated(int row)
{
    // Return on a row does what a press on it does: a category folds, a
    // profile is chosen.
    if (profilePicker_->Activate(row) >= 0)
        ChooseProfile(row);
}

void TfrmMain::lst1DblClick()
{
    profilePicker_->FoldSelected();
}

void TfrmMain::ChooseProfile(int row)
{
    const QString name = profilePicker_->RowText(row);
    const QString code = QString::number(profilePicker_->RowInfo(row).ItemCode);
    IniFile settings = Settings();
    settings.WriteString(SettingsSection, FormatNameKey, name);
    settings.WriteString(SettingsSection, FormatCodeKey, code);
    CurrentFormatName = name;
    CurrentFormatCode = code;
    ShowProfileName(name);
    profilePicker_->Close();
    profileChosenAt_.start();
}

bool TfrmMain::SwallowsPickerDoubleClick(QObject* watched, QEvent* event)
{
    // The press that chose a profile closed the picker, so the second press
    // of a double click lands on whatever lay beneath it (the file list,
    // whose double click plays a file). It stays a plain press there.
    if (event->type() != QEvent::MouseButtonDblClick || !profileChosenAt_.isValid())
        return false;
    const bool soonAfter = profileChosenAt_.elapsed() <= QApplication::doubleClickInterval();
    const bool onPicker = watched == lst1 || watched == lst1->viewport();
    if (!soonAfter || onPicker)
        return false;
    profileChosenAt_.invalidate();
    return true;
}

void TfrmMain::ShowProfileName(const QString& name)
{
    // Setting the text an edit already has changes nothing and would not
    // reload the parameters.
    if (edt1->text() == name)
        edt1Change();
    else
        edt1->setText(name);
}

void TfrmMain::cbOutputFormatChange()
{
    Settings().WriteInteger(SettingsSection, QStringLiteral("OutPutFormat"), cbOutputFormat->currentIndex());
}
