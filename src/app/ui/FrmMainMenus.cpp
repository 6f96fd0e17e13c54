// The main menu, the Skin menu with its colour themes, Help and About.
#include "app/ui/FrmMain.h"

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "app/ui/FrmAbout.h"
#include "platform/DialogService.h"
#include "platform/ShellOpener.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

// Builds the File, Edit, Tools and Help menus. Settings, Exit, Preference, the themes, Help and
// About are connected here; the other items are only created.
void TfrmMain::CreateMenus()
{
    // A non-native bar stays inside the window, so the fixed height MainMenuHeight applies on
    // every platform.
    menuBar()->setFixedHeight(MainMenuHeight);
    menuBar()->setNativeMenuBar(false);

    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    Add1 = File1->addAction(QStringLiteral("&Add"));
    Remove1 = File1->addAction(QStringLiteral("&Remove"));
    Clear1 = File1->addAction(QStringLiteral("&Clear"));
    Start1 = File1->addAction(QStringLiteral("&Start"));
    File1->addSeparator();
    // Shown: hidden, the finished settings window would be out of reach.
    Settings1 = File1->addAction(QStringLiteral("Se&ttings"));
    connect(Settings1, &QAction::triggered, this, &TfrmMain::Settings1Click);
    Exit2 = File1->addAction(QStringLiteral("&Exit"));
    connect(Exit2, &QAction::triggered, this, &TfrmMain::Exit2Click);

    Edit2 = menuBar()->addMenu(QStringLiteral("&Edit"));
    Crop1 = Edit2->addAction(QStringLiteral("&Crop"));
    Trim1 = Edit2->addAction(QStringLiteral("&Trim"));
    WaterMark1 = Edit2->addAction(QStringLiteral("&Video Effect && Water Mark"));
    Edit2->addSeparator();
    CheckAll1 = Edit2->addAction(QStringLiteral("&Check All"));
    UncheckAll1 = Edit2->addAction(QStringLiteral("&Uncheck All"));
    ReserveCheck1 = Edit2->addAction(QStringLiteral("&Reverse Check"));
    Edit2->addSeparator();
    Check1 = Edit2->addAction(QStringLiteral("C&heck"));
    Uncheck1 = Edit2->addAction(QStringLiteral("U&ncheck"));

    Tools1 = menuBar()->addMenu(QStringLiteral("&Tools"));
    Preference1 = Tools1->addAction(QStringLiteral("&Preference"));
    Skin1 = Tools1->addMenu(QStringLiteral("&Skin"));
    using SkinSlot = void (TfrmMain::*)();
    // The slots are listed in theme order: item i is connected to skinSlots[i] and is named after
    // ColourTheme(i).
    const SkinSlot skinSlots[ColourThemeCount] = {
        &TfrmMain::Skin11Click, &TfrmMain::Skin21Click, &TfrmMain::Skin31Click, &TfrmMain::Skin41Click,
        &TfrmMain::Skin51Click, &TfrmMain::Skin61Click, &TfrmMain::Skin71Click};
    for (int i = 0; i < ColourThemeCount; ++i) {
        SkinItems[i] = Skin1->addAction(ColourTheme(i).Name);
        SkinItems[i]->setCheckable(true);
        connect(SkinItems[i], &QAction::triggered, this, skinSlots[i]);
    }
    // The check marks are read again from the settings each time the Skin menu opens.
    connect(Skin1, &QMenu::aboutToShow, this, &TfrmMain::Skin1Click);

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help2 = Help1->addAction(QStringLiteral("&Help"));
    Help1->addSeparator();
    About = Help1->addAction(QStringLiteral("&About"));
    connect(Help2, &QAction::triggered, this, &TfrmMain::Help2Click);
    connect(About, &QAction::triggered, this, &TfrmMain::AboutClick);

    connect(Preference1, &QAction::triggered, this, &TfrmMain::Options1Click);
}

// Reads the stored theme index, which is 0 when none is stored, and marks the matching item.
void TfrmMain::Skin1Click()
{
    checkedSkin_ = Settings().ReadInteger(QStringLiteral("settings"), QStringLiteral("skinIndex"), 0);
    ShowSkinCheckMark();
}

void TfrmMain::ShowSkinCheckMark()
{
    // A value outside 0 to 6 marks no item.
    for (int i = 0; i < ColourThemeCount; ++i)
        SkinItems[i]->setChecked(i == checkedSkin_);
}

// The choice is stored only after the theme has been applied. For example, choosing item 3 while
// item 1 is marked applies theme 3, leaves only item 3 checked and writes skinIndex=3.
void TfrmMain::SkinItemClick(int index)
{
    // Triggering a checkable item toggles its mark; the marks follow the
    // choice instead.
    if (index == checkedSkin_) {
        ShowSkinCheckMark();
        return;
    }
    hide();
    suiFileTheme1->ApplyTheme(index);
    checkedSkin_ = index;
    ShowSkinCheckMark();
    show();
    Settings().WriteInteger(QStringLiteral("settings"), QStringLiteral("skinIndex"), index);
}

// A missing local file gives a warning before the shell is asked; a non-local address goes
// straight to the shell. If the shell fails, the message shows the local path or, failing that,
// the address.
void TfrmMain::Help2Click()
{
    const QString address = GlobalObject->HelpURL();
    // A manual removed or never installed would leave the desktop's browser
    // with an error page, or with nothing at all to show.
    const QUrl url(address);
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
        Dialogs().MessageBox(
            QStringLiteral("The manual was not found. It was looked for at:\n%1").arg(url.toLocalFile()),
            QStringLiteral("Warning"), TMsgIcon::Warning, TMsgButtons::Ok);
        return;
    }
    if (!Shell().OpenAddress(address))
        Dialogs().MessageBox(QStringLiteral("No program could be started to show the manual:\n%1")
                                 .arg(url.isLocalFile() ? url.toLocalFile() : address),
                             QStringLiteral("Warning"), TMsgIcon::Warning, TMsgButtons::Ok);
}

// The About dialog is built on first use, with the window as its parent, and is reused for each
// later modal showing.
void TfrmMain::AboutClick()
{
    if (!frmAbout_)
        frmAbout_ = new TfrmAbout(this);
    frmAbout_->exec();
}

void TfrmMain::btnExitClick()
{
    close();
}

void TfrmMain::Exit2Click()
{
    close();
}
