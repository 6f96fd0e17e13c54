/*
 * Builds and runs the preferences dialog. CreateControls lays out the widgets and wires their
 * signals once, each showing by the program reloads the controls from the settings file, and Ok
 * writes them back. The check boxes form two pairs, sizes and formats, in which a click never
 * leaves both boxes clear. The JPEG quality controls are enabled only while JPG is checked, and
 * the spin box and slider mirror each other. Priority radio buttons carry button-group ids that
 * are the stored values.
 */
#include "windows/FrmPreference.h"

#include "app/IniFile.h"
#include "jobs/ui/TfmDirectory.h"
#include "platform/ShellOpener.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString SettingsSection = QStringLiteral("settings");
// Quality used when the file stores none; the Default button sets DefaultQuality (20) instead.
constexpr int StoredQualityDefault = 30;
// The button-group id of "Normal", both the stored default and what Default selects.
constexpr int NormalPriority = 1;

} // namespace

TfrmPreference::TfrmPreference(const QString& settingsFile, const QString& defaultFolder, QWidget* parent)
    : QDialog(parent), settingsFile_(settingsFile), defaultFolder_(defaultFolder)
{
    CreateControls();
}

void TfrmPreference::CreateControls()
{
    setWindowTitle(QStringLiteral("Preference"));
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Snapshot folder:"), this));
    edtSnapDirectory = new QLineEdit(this);
    edtSnapDirectory->setReadOnly(true);
    folderRow->addWidget(edtSnapDirectory, 1);
    btnBrows = new QPushButton(QStringLiteral("&Brows"), this);
    btnOpen = new QPushButton(QStringLiteral("&Open"), this);
    folderRow->addWidget(btnBrows);
    folderRow->addWidget(btnOpen);
    column->addLayout(folderRow);

    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Snapshot size:"), this), 0, 0);
    ckSmallSize = new QCheckBox(QStringLiteral("Small Size"), this);
    ckFullSize = new QCheckBox(QStringLiteral("Full Size"), this);
    boxes->addWidget(ckSmallSize, 0, 1);
    boxes->addWidget(ckFullSize, 0, 2);
    boxes->addWidget(new QLabel(QStringLiteral("Snapshot format:"), this), 1, 0);
    ckBmp = new QCheckBox(QStringLiteral("BMP"), this);
    ckJpg = new QCheckBox(QStringLiteral("JPG"), this);
    boxes->addWidget(ckBmp, 1, 1);
    boxes->addWidget(ckJpg, 1, 2);
    column->addLayout(boxes);

    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(new QLabel(QStringLiteral("Jpg Compression Quality:"), this));
    spedCmp = new QSpinBox(this);
    spedCmp->setRange(1, 100);
    // Typing is disabled; the arrows and the slider set it.
    spedCmp->findChild<QLineEdit*>()->setReadOnly(true);
    qualityRow->addWidget(spedCmp);
    trcCmp = new QSlider(Qt::Horizontal, this);
    trcCmp->setRange(1, 100);
    trcCmp->setTickPosition(QSlider::TicksBelow);
    trcCmp->setTickInterval(10);
    qualityRow->addWidget(trcCmp, 1);
    column->addLayout(qualityRow);
    column->addWidget(
        new QLabel(QStringLiteral("(The higher the value, the better the image quality.)"), this));

    rdGrpPriority = new QGroupBox(QStringLiteral("Work priority"), this);
    rdGrpPriorityItems = new QButtonGroup(this);
    auto* items = new QHBoxLayout(rdGrpPriority);
    int id = 0;
    // Ids follow the caption order, 0 to 3, and are the values stored under "priority".
    for (const char* caption : {"Idle", "Normal", "Lower", "Lowest"}) {
        auto* item = new QRadioButton(QString::fromLatin1(caption), rdGrpPriority);
        rdGrpPriorityItems->addButton(item, id++);
        items->addWidget(item);
    }
    column->addWidget(rdGrpPriority);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    btnDefault = new QPushButton(QStringLiteral("&Default"), this);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(btnDefault);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);

    connect(btnOpen, &QPushButton::clicked, this, &TfrmPreference::btnOpenClick);
    connect(btnBrows, &QPushButton::clicked, this, &TfrmPreference::btnBrowsClick);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmPreference::btnDefaultClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPreference::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPreference::btnCancelClick);
    // clicked is not emitted by setChecked, so FormShow and btnDefaultClick set the boxes without
    // KeepOneChecked and call EnableQuality themselves.
    connect(ckFullSize, &QCheckBox::clicked, this, &TfrmPreference::ckFullSizeClick);
    connect(ckSmallSize, &QCheckBox::clicked, this, &TfrmPreference::ckSmallSizeClick);
    connect(ckBmp, &QCheckBox::clicked, this, &TfrmPreference::ckBmpClick);
    connect(ckJpg, &QCheckBox::clicked, this, &TfrmPreference::ckJpgClick);
    // The two change slots mirror each other; the loop ends because setValue emits valueChanged
    // only when the value actually changes.
    connect(trcCmp, &QSlider::valueChanged, this, &TfrmPreference::trcCmpChange);
    connect(spedCmp, &QSpinBox::valueChanged, this, &TfrmPreference::spedCmpChange);
}

void TfrmPreference::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from a minimised window: a restore
    // keeps what the user has changed since.
    if (!event->spontaneous())
        FormShow();
    // FormShow has already filled the controls when the base class handles the event.
    QDialog::showEvent(event);
}

void TfrmPreference::FormShow()
{
    resize(FormWidth, FormHeight);
    // The file is read afresh on each showing, so changes stored since the last showing appear.
    const IniFile settings(settingsFile_);
    edtSnapDirectory->setText(
        settings.ReadString(SettingsSection, QStringLiteral("SnapOutPutDir"), defaultFolder_));
    const auto on = [&](const char* key) {
        // A missing key reads as 1, so every box starts checked; any stored value other than 1
        // clears it.
        return settings.ReadInteger(SettingsSection, QString::fromLatin1(key), 1) == 1;
    };
    ckFullSize->setChecked(on("snapFullSize"));
    ckSmallSize->setChecked(on("snapSmallSize"));
    ckBmp->setChecked(on("snapBmp"));
    ckJpg->setChecked(on("snapJpg"));
    // Called after the boxes are set, so the quality controls follow the stored JPG choice.
    EnableQuality();
    const int quality = settings.ReadInteger(SettingsSection, QStringLiteral("jpgCmp"), StoredQualityDefault);
    spedCmp->setValue(quality);
    trcCmp->setValue(quality);
    SelectPriority(settings.ReadInteger(SettingsSection, QStringLiteral("priority"), NormalPriority));
}

void TfrmPreference::SelectPriority(int index)
{
    // An index outside the four items selects none.
    rdGrpPriorityItems->setExclusive(false);
    for (QAbstractButton* item : rdGrpPriorityItems->buttons())
        item->setChecked(rdGrpPriorityItems->id(item) == index);
    rdGrpPriorityItems->setExclusive(true);
}

void TfrmPreference::KeepOneChecked(QCheckBox* clicked, const QCheckBox* partner)
{
    // Example: clearing Full Size while Small Size is clear checks Full Size again.
    if (!clicked->isChecked() && !partner->isChecked())
        clicked->setChecked(true);
}

void TfrmPreference::EnableQuality()
{
    spedCmp->setEnabled(ckJpg->isChecked());
    trcCmp->setEnabled(ckJpg->isChecked());
}

void TfrmPreference::ckFullSizeClick()
{
    KeepOneChecked(ckFullSize, ckSmallSize);
}

void TfrmPreference::ckSmallSizeClick()
{
    KeepOneChecked(ckSmallSize, ckFullSize);
}

void TfrmPreference::ckBmpClick()
{
    KeepOneChecked(ckBmp, ckJpg);
}

void TfrmPreference::ckJpgClick()
{
    KeepOneChecked(ckJpg, ckBmp);
    // Runs after KeepOneChecked, so a JPG box checked again keeps the quality enabled.
    EnableQuality();
}

void TfrmPreference::trcCmpChange()
{
    spedCmp->setValue(trcCmp->value());
}

void TfrmPreference::spedCmpChange()
{
    trcCmp->setValue(spedCmp->value());
}

void TfrmPreference::btnOpenClick()
{
    // Opens only when the shown text is longer than two characters, and opens the folder read from
    // the settings file, not the shown text, so a folder set by Default and not yet saved with Ok
    // is not the one opened.
    if (edtSnapDirectory->text().size() > 2)
        Shell().OpenFolder(IniFile(settingsFile_)
                               .ReadString(SettingsSection, QStringLiteral("SnapOutPutDir"), defaultFolder_));
}

void TfrmPreference::btnBrowsClick()
{
    // The picker is made once, owned by this dialog, and reused by later clicks.
    if (!fmDirectory_)
        fmDirectory_ = new TfmDirectory(this);
    fmDirectory_->exec();
    const QString folder = fmDirectory_->SelectedFolder();
    // An empty selection or the folder already shown changes nothing.
    if (folder.isEmpty() || folder == edtSnapDirectory->text())
        return;
    // Written at once, so Cancel does not undo a folder chosen here.
    IniFile(settingsFile_).WriteString(SettingsSection, QStringLiteral("SnapOutPutDir"), folder);
    edtSnapDirectory->setText(folder);
}

void TfrmPreference::btnDefaultClick()
{
    // Changes the controls only; nothing is written until Ok.
    edtSnapDirectory->setText(defaultFolder_);
    ckBmp->setChecked(true);
    ckFullSize->setChecked(true);
    ckJpg->setChecked(false);
    ckSmallSize->setChecked(false);
    EnableQuality();
    SelectPriority(NormalPriority);
    // The slider follows through spedCmpChange.
    spedCmp->setValue(DefaultQuality);
}

void TfrmPreference::btnOkClick()
{
    IniFile settings(settingsFile_);
    const QString folder = edtSnapDirectory->text();
    // An empty folder box stores the default folder.
    settings.WriteString(SettingsSection, QStringLiteral("snapOutPutDir"),
                         folder.isEmpty() ? defaultFolder_ : folder);
    settings.WriteInteger(SettingsSection, QStringLiteral("snapBmp"), ckBmp->isChecked() ? 1 : 0);
    settings.WriteInteger(SettingsSection, QStringLiteral("snapJpg"), ckJpg->isChecked() ? 1 : 0);
    settings.WriteInteger(SettingsSection, QStringLiteral("snapFullSize"), ckFullSize->isChecked() ? 1 : 0);
    settings.WriteInteger(SettingsSection, QStringLiteral("snapSmallSize"), ckSmallSize->isChecked() ? 1 : 0);
    if (spedCmp->value() > 0)
        settings.WriteInteger(SettingsSection, QStringLiteral("jpgCmp"), spedCmp->value());
    // A stored priority outside the four items selects none; it stays as stored.
    if (rdGrpPriorityItems->checkedId() >= 0)
        settings.WriteInteger(SettingsSection, QStringLiteral("priority"), rdGrpPriorityItems->checkedId());
    accept();
}

void TfrmPreference::btnCancelClick()
{
    // Leaves the settings file as it is, apart from a folder already stored by Brows.
    reject();
}
