/*
 * Builds and runs a modal dialog with a profile picker above two groups of parameter combo boxes,
 * all driven by a TSettingsEditorBoxes model that holds the values. Each show started by the
 * program rebuilds the picker from the settings file and loads the stored profile into the boxes.
 * Choosing a picker row sets the code and the name first and then the edit's text, and that text
 * change reloads the boxes for the new code. Typed values in four boxes are checked when the box
 * loses focus and again on Ok, which stores the boxes and then writes the chosen name and code;
 * Cancel only rejects. An application-wide event filter, and the application losing activation,
 * close an open picker.
 */
#include "windows/FrmSettings.h"

#include "app/CatalogueCheck.h"
#include "app/CurrentProfile.h"
#include "app/IniFile.h"
#include "app/SettingsEditorBoxes.h"
#include "app/ui/profile/ParameterBoxControls.h"
#include "app/ui/profile/ProfilePicker.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// btnOkClick writes the chosen profile's name and code under these keys in this section.
const QString SettingsSection = QStringLiteral("settings");
const QString FormatNameKey = QStringLiteral("FormatName");
const QString FormatCodeKey = QStringLiteral("FormatCode");

// Wide enough for the longest items ("stereo 2 channels", "Pan and Scan").
constexpr int BoxWidth = 140;

// One caption, box kind and target member for a row of boxGroup.
struct TBoxRow
{
    const char* Caption;
    TParamBox Kind;
    // A reference to the dialog's own member pointer, so boxGroup fills cmbVideoSize and the
    // others in place. The constructor relies on this being done before it hands them to
    // TParameterBoxControls.
    QComboBox*& Box;
};

// A group of captioned parameter boxes, one row each; makes the boxes.
QGroupBox* boxGroup(QWidget* parent, const char* caption, std::initializer_list<TBoxRow> rows)
{
    // Rows go into a two-column grid in list order: the caption in column 0 and the box in column
    // 1. The five video rows, for example, take grid rows 0 to 4.
    auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const TBoxRow& r : rows) {
        r.Box = TParameterBoxControls::CreateBox(group, r.Kind);
        r.Box->setMinimumWidth(BoxWidth);
        r.Box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        grid->addWidget(new QLabel(QString::fromLatin1(r.Caption), group), row, 0);
        grid->addWidget(r.Box, row++, 1);
    }
    // Only the box column takes any extra width, so the captions stay at their natural size.
    grid->setColumnStretch(1, 1);
    return group;
}

} // namespace

// The order here is required. CreateControls must run before boxControls_ is made, because TBoxes
// copies the combo pointers that boxGroup has just filled. The key and exit handlers then attach
// only to the four boxes that take typed numbers or sizes.
TfrmSettings::TfrmSettings(const QString& settingsFile, const QString& formatFile, QWidget* parent)
    : QDialog(parent), settingsFile_(settingsFile), formatFile_(formatFile),
      boxes_(std::make_unique<TSettingsEditorBoxes>(settingsFile, formatFile))
{
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);
    CreateControls();

    ConnectProfilePickerHandlers(picker_, this);
    connect(edt1, &QLineEdit::textChanged, this, &TfrmSettings::edt1Change);

    boxControls_ = std::make_unique<TParameterBoxControls>(
        *boxes_, TParameterBoxControls::TBoxes{cmbVideoSize, cmbVideoBitRate, cmbFrameRate, cmbVideoEncoder,
                                               cmbZoom, cmbSamplerate, cmbAudioBitRate, cmbAudioEncoder,
                                               cmbChannel, cmbVolume});
    boxControls_->SetKeyPressHandler(TParamBox::VideoSize,
                                     [this](QChar key) { return cmbVideoSizeKeyPress(key); });
    boxControls_->SetKeyPressHandler(TParamBox::VideoBitRate,
                                     [this](QChar key) { return cmbVideoBitRateKeyPress(key); });
    boxControls_->SetKeyPressHandler(TParamBox::SampleRate,
                                     [this](QChar key) { return cmbSamplerateKeyPress(key); });
    boxControls_->SetKeyPressHandler(TParamBox::AudioBitRate,
                                     [this](QChar key) { return cmbAudioBitRateKeyPress(key); });
    boxControls_->SetExitHandler(TParamBox::VideoSize, [this] { cmbVideoSizeExit(); });
    boxControls_->SetExitHandler(TParamBox::VideoBitRate, [this] { cmbVideoBitRateExit(); });
    boxControls_->SetExitHandler(TParamBox::SampleRate, [this] { cmbSamplerateExit(); });
    boxControls_->SetExitHandler(TParamBox::AudioBitRate, [this] { cmbAudioBitRateExit(); });

    connect(btnOk, &QPushButton::clicked, this, &TfrmSettings::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSettings::btnCancelClick);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmSettings::btnDefaultClick);

    // The filter watches events for the whole application, not only this dialog, so a press
    // anywhere can close an open picker. The destructor removes it again.
    qApp->installEventFilter(this);
    // Any state other than active, such as switching to another application, closes an open
    // picker.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            ApplicationEvents1Deactivate();
    });
}

TfrmSettings::~TfrmSettings()
{
    qApp->removeEventFilter(this);
}

void TfrmSettings::CreateControls()
{
    grpFormat = new QGroupBox(QStringLiteral("Output Format:"), this);
    // The picker owns the edit, the arrow button and the list. The dialog only keeps pointers to
    // them and lays out the edit and the arrow.
    picker_ = new TProfilePicker(this, grpFormat, TPickerDrop::Down);
    edt1 = picker_->Edit();
    imgbtn1 = picker_->Arrow();
    lst1 = picker_->List();
    auto* format = new QHBoxLayout(grpFormat);
    format->setSpacing(0);
    format->addWidget(edt1, 1);
    format->addWidget(imgbtn1);

    grpVideo = boxGroup(this, "Video Options",
                        {{"Frame Size:", TParamBox::VideoSize, cmbVideoSize},
                         {"BitRate (Kbps):", TParamBox::VideoBitRate, cmbVideoBitRate},
                         {"Encoder:", TParamBox::VideoEncoder, cmbVideoEncoder},
                         {"FrameRate (Fps):", TParamBox::FrameRate, cmbFrameRate},
                         {"Zoom:", TParamBox::Zoom, cmbZoom}});
    grpAudio = boxGroup(this, "Audio Options",
                        {{"SampleRate (Hz):", TParamBox::SampleRate, cmbSamplerate},
                         {"BitRate (Kbps):", TParamBox::AudioBitRate, cmbAudioBitRate},
                         {"Encoder:", TParamBox::AudioEncoder, cmbAudioEncoder},
                         {"Channel:", TParamBox::Channel, cmbChannel},
                         {"Volume:", TParamBox::Volume, cmbVolume}});

    btnDefault = new QPushButton(QStringLiteral("&Default"), this);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // A click on a button leaves the focus where it is: Cancel and Default
    // never check what a box holds, and Ok checks the box itself.
    for (QPushButton* button : {btnDefault, btnOk, btnCancel}) {
        // TabFocus lets the keyboard reach the buttons, but a mouse click leaves focus on the box
        // being edited, so FocusedBoxAccepted can still find and check it.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
    }
    // Ok is the only default button, so Enter anywhere in the dialog runs btnOkClick. autoDefault
    // is off on all three, so tabbing onto Cancel or Default does not make Enter press that button
    // instead.
    btnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* groups = new QHBoxLayout;
    groups->addWidget(grpVideo);
    groups->addWidget(grpAudio);
    auto* column = new QVBoxLayout(this);
    column->addWidget(grpFormat);
    column->addLayout(groups);
    column->addLayout(buttons);
}

void TfrmSettings::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from a minimised window: a restore
    // keeps what the user has changed since.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmSettings::FormShow()
{
    // A fresh IniFile reads the file as it is now. Changes saved elsewhere while the dialog was
    // hidden show up on the next show.
    const IniFile settings(settingsFile_);
    {
        // The boxes are loaded below, once, for the stored profile.
        const QSignalBlocker quiet(edt1);
        picker_->Build(settings);
        edt1->setText(StoredFormatName(settings));
        picker_->SelectRow(edt1->text());
    }
    // EditFormatCode must be set before SetFormatCode. The blocked edit change above did not load
    // anything, so this single Load is the one that fills the boxes.
    EditFormatCode = StoredFormatCode(settings);
    EditFormatName = StoredFormatName(settings);
    boxes_->SetFormatCode(EditFormatCode);
    boxes_->Load(/*restoreTypedValues=*/true);
}

void TfrmSettings::edt1Change()
{
    // The code is taken from EditFormatCode, not from the edit's text. ChooseProfile sets that
    // code before it changes the text, so this load picks up the newly chosen profile.
    boxes_->SetFormatCode(EditFormatCode);
    boxes_->Load(/*restoreTypedValues=*/false);
}

void TfrmSettings::btnDefaultClick()
{
    boxes_->SelectDefaults();
}

void TfrmSettings::btnOkClick()
{
    // The checks run in order: first the focused box's typed value, then the catalogue. Either one
    // can stop Ok, and then nothing has been written yet.
    if (!FocusedBoxAccepted())
        return;
    // The boxes of a profile without its catalogue hold nothing to store.
    if (SayCatalogueUnreadable(formatFile_))
        return;
    // The boxes are stored under the profile name first. Only after that does the settings file
    // get the picker state and the current name and code.
    boxes_->Store(EditFormatName);
    IniFile settings(settingsFile_);
    picker_->SaveState(settings);
    settings.WriteString(SettingsSection, FormatNameKey, EditFormatName);
    settings.WriteString(SettingsSection, FormatCodeKey, EditFormatCode);
    // The main window rebuilds its picker when the window is accepted.
    accept();
}

void TfrmSettings::btnCancelClick()
{
    reject();
}

bool TfrmSettings::FocusedBoxAccepted()
{
    // With no focused widget there is nothing to check. A box that is focused but is not one of
    // the four checked boxes is also accepted.
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return true;
    // Descendants count as well, so focus inside a box's child widget, such as the line edit of an
    // editable combo, still counts as that box.
    auto holds = [focused](const QComboBox* box) { return focused == box || box->isAncestorOf(focused); };
    if (holds(cmbVideoSize))
        return cmbVideoSizeExit();
    if (holds(cmbVideoBitRate))
        return cmbVideoBitRateExit();
    if (holds(cmbSamplerate))
        return cmbSamplerateExit();
    if (holds(cmbAudioBitRate))
        return cmbAudioBitRateExit();
    return true;
}

bool TfrmSettings::KeepFocusUnless(bool accepted, QComboBox* box)
{
    // A rejected value pulls focus back to its box so the user can correct it. The result passes
    // through unchanged.
    if (!accepted)
        box->setFocus(Qt::OtherFocusReason);
    return accepted;
}

bool TfrmSettings::cmbVideoSizeExit()
{
    const TSizeCheck check = boxes_->CheckVideoSize();
    // A size that was not checked counts as accepted, just as an Accepted size does.
    return KeepFocusUnless(check == TSizeCheck::Accepted || check == TSizeCheck::NotChecked, cmbVideoSize);
}

bool TfrmSettings::cmbVideoBitRateExit()
{
    return KeepFocusUnless(boxes_->CheckTypedNumber(TParamBox::VideoBitRate), cmbVideoBitRate);
}

bool TfrmSettings::cmbSamplerateExit()
{
    return KeepFocusUnless(boxes_->CheckTypedNumber(TParamBox::SampleRate), cmbSamplerate);
}

bool TfrmSettings::cmbAudioBitRateExit()
{
    return KeepFocusUnless(boxes_->CheckTypedNumber(TParamBox::AudioBitRate), cmbAudioBitRate);
}

bool TfrmSettings::cmbVideoSizeKeyPress(QChar key)
{
    return boxes_->VideoSizeKeyPress(key);
}

bool TfrmSettings::cmbVideoBitRateKeyPress(QChar key)
{
    return boxes_->NumericKeyPress(TParamBox::VideoBitRate, key);
}

bool TfrmSettings::cmbSamplerateKeyPress(QChar key)
{
    return boxes_->NumericKeyPress(TParamBox::SampleRate, key);
}

bool TfrmSettings::cmbAudioBitRateKeyPress(QChar key)
{
    return boxes_->NumericKeyPress(TParamBox::AudioBitRate, key);
}

void TfrmSettings::edt1Click()
{
    // The three openers differ only in their flags: a click resizes and moves the cursor, the
    // arrow button only resizes, and a double click does neither.
    OpenProfilePicker(/*resize=*/true, /*moveCursor=*/true);
}

void TfrmSettings::edt1DblClick()
{
    OpenProfilePicker(/*resize=*/false, /*moveCursor=*/false);
}

void TfrmSettings::imgbtn1Click()
{
    OpenProfilePicker(/*resize=*/true, /*moveCursor=*/false);
}

void TfrmSettings::OpenProfilePicker(bool resize, bool moveCursor)
{
    // Opening writes nothing into edt1: the boxes keep what the user set.
    if (picker_->IsOpen()) {
        picker_->Close();
        return;
    }
    // The picker opens on the trimmed current name, so surrounding blanks in the name do not stop
    // it from finding the row.
    picker_->Open(EditFormatName.trimmed(), resize, moveCursor);
}

void TfrmSettings::lst1Click()
{
    picker_->PlaceAsClicked();
}

void TfrmSettings::lst1DblClick()
{
    picker_->FoldSelected();
}

void TfrmSettings::lst1MouseMove(const QPoint& position)
{
    picker_->HotTrack(position);
}

void TfrmSettings::lst1MouseDown(const QPoint& position)
{
    // A negative row means the press chose nothing, and the current profile stays as it is.
    const int row = picker_->Press(position);
    if (row >= 0)
        ChooseProfile(row);
}

void TfrmSettings::lst1RowKeyActivated(int row)
{
    if (picker_->Activate(row) >= 0)
        ChooseProfile(row);
}

void TfrmSettings::ChooseProfile(int row)
{
    // Nothing is stored: the change of edt1 loads the profile into the boxes.
    EditFormatName = picker_->RowText(row);
    // The picker's numeric code becomes the stored text code; an ItemCode of 300, for example,
    // becomes "300".
    EditFormatCode = QString::number(picker_->RowInfo(row).ItemCode);
    // This must come last among the assignments, because setText fires edt1Change, which loads
    // using the EditFormatCode set just above.
    edt1->setText(EditFormatName);
    picker_->Close();
}

bool TfrmSettings::eventFilter(QObject* watched, QEvent* event)
{
    ApplicationEvents1Message(event);
    // The filter only looks at events and never consumes one; every event goes on to its target as
    // usual.
    return QDialog::eventFilter(watched, event);
}

void TfrmSettings::ApplicationEvents1Message(QEvent* event)
{
    picker_->CloseOnPressElsewhere(event);
}

void TfrmSettings::ApplicationEvents1Deactivate()
{
    picker_->Close();
}
