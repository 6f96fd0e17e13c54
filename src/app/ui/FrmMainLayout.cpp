// The controls of the main window and where they sit: the tool bar, the file
// list with the output group below it, and the preview panel on the right.
#include "app/ui/FrmMain.h"

#include "app/ParameterBoxes.h"
#include "app/ui/profile/ParameterBoxControls.h"
#include "app/ui/profile/ProfilePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Size of the grey frame pan1 that the preview video is drawn into; FFPlayerFileOpen hands this
// frame's width and height to the player when a file opens.
constexpr int PreviewPanelWidth = 243;
constexpr int PreviewPanelHeight = 171;
// The extra 20 pixels leave room for the 8-pixel left and right margins that CreatePreviewPanel
// sets, so the group is fixed at 263 pixels around the 243-pixel frame.
constexpr int PreviewGroupWidth = PreviewPanelWidth + 20;
// Every tool-bar button gets this fixed size, so captions and icons of different widths never
// change the row.
constexpr int ToolButtonWidth = 84;
constexpr int ToolButtonHeight = 34;
// Minimum width of each of the ten parameter boxes; grid columns 1 and 3 may stretch them wider.
constexpr int ParameterBoxWidth = 130;

// Builds a captioned push button with an icon from the parent's style; the parent owns it, so it
// goes away with the tool bar.
QPushButton* toolButton(QWidget* parent, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    b->setFixedSize(ToolButtonWidth, ToolButtonHeight);
    return b;
}

// Builds a flat, icon-only button for the preview controls; with no caption, the hint becomes the
// tool tip.
QToolButton* previewButton(QWidget* parent, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(28, 24);
    return b;
}

// The box itself, with its kind and items, comes from TParameterBoxControls::CreateBox; this only
// adds the width rules shared by all ten boxes.
QComboBox* parameterBox(QWidget* parent, TParamBox kind)
{
    QComboBox* box = TParameterBoxControls::CreateBox(parent, kind);
    box->setMinimumWidth(ParameterBoxWidth);
    // With this policy a box does not widen to fit its longest item, which keeps the two columns
    // of boxes even.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

// Builds the central widget: the tool bar on top, then a row with the file list over the output
// group on the left and the preview group on the right. lvFiles, cbOutputFormat and mmoLog are
// created only here, so any code using them has to run after this.
void TfrmMain::CreateControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(6, 0, 6, 6);
    root->setSpacing(4);
    root->addWidget(CreateToolBar());

    // The list shows flat rows, one selectable at a time, with no editing, sorting or header
    // clicks; SetupFileListColumns sets its columns.
    lvFiles = new QTreeWidget(central);
    lvFiles->setRootIsDecorated(false);
    lvFiles->setItemsExpandable(false);
    lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFiles->setAllColumnsShowFocus(true);
    lvFiles->setUniformRowHeights(true);
    lvFiles->setSortingEnabled(false);
    lvFiles->header()->setSectionsClickable(false);
    lvFiles->header()->setSectionsMovable(false);
    lvFiles->header()->setStretchLastSection(false);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    // Stretch factor 1 gives the file list all spare height, while the output group keeps its
    // natural height below it.
    left->addWidget(lvFiles, 1);
    left->addWidget(CreateOutputGroup());

    auto* right = new QVBoxLayout;
    right->addWidget(CreatePreviewPanel());
    // The stretch keeps the preview group at the top of the right column.
    right->addStretch(1);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    // Only the left column takes spare width; the right column stays as wide as the fixed preview
    // group.
    body->addLayout(left, 1);
    body->addLayout(right);
    root->addLayout(body, 1);

    // cbOutputFormat and mmoLog are created hidden and are never added to a layout, so they take
    // no place in the window.
    cbOutputFormat = new QComboBox(central);
    cbOutputFormat->hide();

    mmoLog = new QPlainTextEdit(central);
    mmoLog->setReadOnly(true);
    mmoLog->hide();
}

// A row of six fixed-size buttons pushed to the left by the trailing stretch. Only Exit is
// connected here.
QWidget* TfrmMain::CreateToolBar()
{
    pnlTools = new QWidget(this);
    auto* row = new QHBoxLayout(pnlTools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    btnAdd = toolButton(pnlTools, QStringLiteral("&Add"), QStyle::SP_DialogOpenButton);
    btnRemove = toolButton(pnlTools, QStringLiteral("&Remove"), QStyle::SP_DialogDiscardButton);
    btnClear = toolButton(pnlTools, QStringLiteral("&Clear"), QStyle::SP_TrashIcon);
    BtnEdit = toolButton(pnlTools, QStringLiteral("&Edit"), QStyle::SP_FileDialogDetailedView);
    btnStart = toolButton(pnlTools, QStringLiteral("&Start"), QStyle::SP_MediaPlay);
    btnExit = toolButton(pnlTools, QStringLiteral("&Exit"), QStyle::SP_DialogCloseButton);
    for (QPushButton* b : {btnAdd, btnRemove, btnClear, BtnEdit, btnStart, btnExit})
        row->addWidget(b);
    row->addStretch(1);

    // Adding the first file enables these.
    btnRemove->setEnabled(false);
    btnClear->setEnabled(false);
    btnStart->setEnabled(false);

    connect(btnExit, &QPushButton::clicked, this, &TfrmMain::btnExitClick);
    return pnlTools;
}

// A group of fixed width that holds the grey video frame, the two time labels, the seek bar, the
// four player buttons and the volume row.
QGroupBox* TfrmMain::CreatePreviewPanel()
{
    suiGroupBox1 = new QGroupBox(QStringLiteral("Preview"), this);
    suiGroupBox1->setFixedWidth(PreviewGroupWidth);
    auto* column = new QVBoxLayout(suiGroupBox1);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);

    pan1 = new QFrame(suiGroupBox1);
    pan1->setFixedSize(PreviewPanelWidth, PreviewPanelHeight);
    pan1->setFrameShape(QFrame::StyledPanel);
    // Without auto-fill, the grey Window colour set in the palette below would not be painted.
    pan1->setAutoFillBackground(true);
    QPalette grey = pan1->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    pan1->setPalette(grey);
    column->addWidget(pan1, 0, Qt::AlignHCenter);

    // lblTime later shows the playing position and lblPTS the length of the open file; both start
    // at zero.
    lblTime = new QLabel(QStringLiteral("00:00:00"), suiGroupBox1);
    lblPTS = new QLabel(QStringLiteral("00:00:00"), suiGroupBox1);
    auto* times = new QHBoxLayout;
    times->addWidget(lblTime);
    times->addStretch(1);
    times->addWidget(lblPTS);
    column->addLayout(times);

    trcPreview = new TSeekBar(suiGroupBox1);
    // The message filter finds the seek bar by this name.
    trcPreview->setObjectName(QStringLiteral("trcPreview"));
    column->addWidget(trcPreview);

    imgbtnPlay = previewButton(suiGroupBox1, QStringLiteral("play"), QStyle::SP_MediaPlay);
    imgbtnPAuse = previewButton(suiGroupBox1, QStringLiteral("pause"), QStyle::SP_MediaPause);
    imgbtnStop = previewButton(suiGroupBox1, QStringLiteral("stop"), QStyle::SP_MediaStop);
    imgbtnSnap = previewButton(suiGroupBox1, QStringLiteral("capture image"), QStyle::SP_DialogSaveButton);
    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : {imgbtnPlay, imgbtnPAuse, imgbtnStop, imgbtnSnap})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* volumeIcon = new QLabel(suiGroupBox1);
    volumeIcon->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
    trcVolume = new QSlider(Qt::Horizontal, suiGroupBox1);
    trcVolume->setRange(0, 128);
    ckMute = new QCheckBox(QStringLiteral("Mute"), suiGroupBox1);
    auto* volume = new QHBoxLayout;
    volume->addWidget(volumeIcon);
    volume->addWidget(trcVolume, 1);
    volume->addWidget(ckMute);
    column->addLayout(volume);
    return suiGroupBox1;
}

// Lays out a grid: row 0 holds the profile picker and Default, rows 1 to 5 each hold a video box
// and an audio box with their labels, and row 6 holds the output folder.
QGroupBox* TfrmMain::CreateOutputGroup()
{
    grpOutput = new QGroupBox(QStringLiteral("Output"), this);
    auto* grid = new QGridLayout(grpOutput);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);

    // The profile picker drops up from the profile edit as a popup of its
    // own; it is placed when it is built and when it opens.
    profilePicker_ = new TProfilePicker(this, grpOutput, TPickerDrop::Up);
    edt1 = profilePicker_->Edit();
    imgbtn1 = profilePicker_->Arrow();
    lst1 = profilePicker_->List();
    auto* profile = new QHBoxLayout;
    profile->setSpacing(0);
    profile->addWidget(edt1, 1);
    profile->addWidget(imgbtn1);
    btnDefault = new QPushButton(QStringLiteral("Default"), grpOutput);

    grid->addWidget(new QLabel(QStringLiteral("Profile:"), grpOutput), 0, 0);
    // The profile edit and its arrow span columns 1 to 3, which leaves column 4 for Default.
    grid->addLayout(profile, 0, 1, 1, 3);
    grid->addWidget(btnDefault, 0, 4);

    cmbVideoSize = parameterBox(grpOutput, TParamBox::VideoSize);
    cmbVideoBitRate = parameterBox(grpOutput, TParamBox::VideoBitRate);
    cmbFrameRate = parameterBox(grpOutput, TParamBox::FrameRate);
    cmbVideoEncoder = parameterBox(grpOutput, TParamBox::VideoEncoder);
    cmbZoom = parameterBox(grpOutput, TParamBox::Zoom);
    cmbSamplerate = parameterBox(grpOutput, TParamBox::SampleRate);
    cmbAudioBitRate = parameterBox(grpOutput, TParamBox::AudioBitRate);
    cmbAudioEncoder = parameterBox(grpOutput, TParamBox::AudioEncoder);
    cmbChannel = parameterBox(grpOutput, TParamBox::Channel);
    cmbVolume = parameterBox(grpOutput, TParamBox::Volume);

    const std::pair<const char*, QComboBox*> video[] = {
        {"Video Size:", cmbVideoSize},
        {"Video Bit Rate:", cmbVideoBitRate},
        {"Frame Rate:", cmbFrameRate},
        {"Video Encoder:", cmbVideoEncoder},
        {"Zoom:", cmbZoom},
    };
    const std::pair<const char*, QComboBox*> audio[] = {
        {"Sample Rate:", cmbSamplerate},
        {"Audio Bit Rate:", cmbAudioBitRate},
        {"Audio Encoder:", cmbAudioEncoder},
        {"Channel:", cmbChannel},
        {"Volume:", cmbVolume},
    };
    // Both tables have five entries, and the rows start at 1 because row 0 is the profile. For
    // example, i=0 puts Video Size in row 1, column 1 and Sample Rate in row 1, columns 3 to 4, so
    // it lines up under Default.
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(video[i].first), grpOutput), i + 1, 0);
        grid->addWidget(video[i].second, i + 1, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(audio[i].first), grpOutput), i + 1, 2);
        grid->addWidget(audio[i].second, i + 1, 3, 1, 2);
    }

    edDirectory = new QLineEdit(grpOutput);
    edDirectory->setReadOnly(true);
    btnBrows = new QPushButton(QStringLiteral("Brows"), grpOutput);
    btnOpen = new QPushButton(QStringLiteral("Open"), grpOutput);
    SpeedButton1 =
        new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("&Start"), grpOutput);
    auto* folder = new QHBoxLayout;
    folder->addWidget(edDirectory, 1);
    folder->addWidget(btnBrows);
    folder->addWidget(btnOpen);
    folder->addSpacing(8);
    folder->addWidget(SpeedButton1);
    grid->addWidget(new QLabel(QStringLiteral("Output Folder:"), grpOutput), 6, 0);
    // The folder row spans columns 1 to 4, the full width to the right of its label.
    grid->addLayout(folder, 6, 1, 1, 4);

    // The two box columns share extra width equally; the label columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grpOutput;
}

// Captions and widths come from one table, so each column gets the width listed beside its
// caption, and the column count follows the table's length.
void TfrmMain::SetupFileListColumns()
{
    const std::pair<const char*, int> columns[] = {
        {"Source", 140}, {"Length", 65}, {"Trimmed Length", 90}, {"Destination File", 120}, {"Progress", 60},
    };
    QStringList captions;
    for (const auto& c : columns)
        captions << QString::fromLatin1(c.first);
    lvFiles->setColumnCount(int(captions.size()));
    lvFiles->setHeaderLabels(captions);
    for (int i = 0; i < int(captions.size()); ++i)
        lvFiles->setColumnWidth(i, columns[i].second);
}
