// The crop editor's window: its controls, showing the row, the margins and
// the rectangle, Ok, Cancel and closing. The preview is in FrmCropPreview.cpp.
#include "effects/ui/FrmCrop.h"

#include "app/GlobalObject.h"
#include "effects/ui/RectTracker.h"
#include "jobs/FitRect.h"
#include "jobs/ShortFileName.h"
#include "jobs/ui/FileListItem.h"
#include "player/ui/SeekBar.h"
#include "player/ui/SeekBarReleaseFilter.h"
#include "probe/AVProbe.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

constexpr int FormWidth = 615;
constexpr int FormHeight = 435;
// The preview label's place in the window. The canvas takes its size, and the tracker's first
// bounds take all of it.
const QRect PreviewGeometry(8, 8, 370, 253);
const QColor PreviewBackground(166, 202, 240);
constexpr int TimerInterval = 100;
// More than any preview is high or wide: the 10-pixel rule is what bounds a margin.
constexpr int LargestMargin = 9999;

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

// The fields are laid out 30 pixels apart for rows 0 to 3. A spin box cannot go below 0. How large
// a margin may grow is decided by ChangeMarginField, not by the spin box's maximum.
QSpinBox* MakeMarginField(QGroupBox* group, const QString& caption, int row)
{
    MakeLabel(group, caption, QRect(16, 28 + row * 30, 50, 22));
    auto* field = new QSpinBox(group);
    field->setGeometry(QRect(80, 26 + row * 30, 110, 24));
    field->setRange(0, LargestMargin);
    field->setSingleStep(1);
    return field;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    // Without auto-default, Enter does not press whichever button happens to have focus.
    button->setAutoDefault(false);
    return button;
}

QToolButton* MakePlayButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint, int left)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setGeometry(QRect(left, 294, 28, 28));
    return button;
}

// Maps the record's zoom word to an index in the hidden combo box. Only indexes 0 and 1 have
// items; 2 and 3 select none. Btn Ok writes Zoom only for 0 and 1, so "orig", "pan" and "cent"
// stay unchanged. An unknown word shows as full screen.
int ZoomItemOf(const QString& zoom)
{
    if (zoom == QLatin1String("full"))
        return 0;
    if (zoom == QLatin1String("lbox"))
        return 1;
    // The two modes without an item show none, so that Ok keeps them.
    if (zoom == QLatin1String("orig") || zoom == QLatin1String("pan"))
        return 2;
    if (zoom == QLatin1String("cent") || zoom == QLatin1String("center"))
        return 3;
    return 0;
}

} // namespace

TfrmCrop::TfrmCrop(QTreeWidget* lvFiles, QWidget* parent) : QDialog(parent), FlvFiles(lvFiles)
{
    FormCreate();
}

// FClosed is set by FormClose, so whichever comes first, done or this destructor, runs the closing
// steps; the other skips them.
TfrmCrop::~TfrmCrop()
{
    // Also when the window goes without having been closed.
    if (!FClosed) {
        FormCloseQuery();
        FormClose();
    }
}

void TfrmCrop::FormCreate()
{
    // Controls must exist before BindHandlers connects them. The timer is only started once
    // everything is in place.
    CreateControls();
    BindHandlers();
    FFPlayer.SetHook(true);
    // Without them the window still opens; the play buttons say the rest.
    FFPlayer.EnsureLibrariesLoaded(LibAVFolder());
    Timer->start();
}

void TfrmCrop::CreateControls()
{
    setWindowTitle(QStringLiteral("Crop"));
    setFixedSize(FormWidth, FormHeight);

    imgPreview = new QLabel(this);
    imgPreview->setGeometry(PreviewGeometry);
    // Pixels of the canvas that the fitted picture does not cover keep the background colour.
    FPreviewCanvas = QImage(PreviewGeometry.size(), QImage::Format_RGB32);
    FPreviewCanvas.fill(PreviewBackground);

    // Over the picture, with the window as parent (double-buffered as every Qt widget).
    RectTracker = new TRectTracker(this);
    RectTracker->SetBounds(PreviewGeometry);

    trcPreview = new TSeekBar(this);
    trcPreview->setObjectName(QStringLiteral("trcPreview"));
    trcPreview->setOrientation(Qt::Horizontal);
    trcPreview->setTickPosition(QSlider::NoTicks);
    trcPreview->setGeometry(QRect(8, 266, 370, 24));
    imgbtnPlay = MakePlayButton(this, QStyle::SP_MediaPlay, QStringLiteral("play"), 8);
    imgbtnpause = MakePlayButton(this, QStyle::SP_MediaPause, QStringLiteral("pause"), 40);

    MakeLabel(this, QStringLiteral("Source File:"), QRect(8, 334, 80, 20));
    lblSourceName = MakeLabel(this, QString(), QRect(92, 334, 515, 20));
    MakeLabel(this, QStringLiteral("Time:"), QRect(8, 360, 80, 20));
    lblPTS = MakeLabel(this, QString(), QRect(92, 360, 200, 20));
    MakeLabel(this, QStringLiteral("Length:"), QRect(8, 386, 80, 20));
    lblLength = MakeLabel(this, QString(), QRect(92, 386, 200, 20));

    grpCropSize = new QGroupBox(QStringLiteral("Crop Size"), this);
    grpCropSize->setGeometry(QRect(392, 8, 214, 150));
    spedUp = MakeMarginField(grpCropSize, QStringLiteral("Up"), 0);
    spedDown = MakeMarginField(grpCropSize, QStringLiteral("Down"), 1);
    spedLeft = MakeMarginField(grpCropSize, QStringLiteral("Left"), 2);
    spedRight = MakeMarginField(grpCropSize, QStringLiteral("Right"), 3);

    btnReset = MakeButton(this, QStringLiteral("Reset"), QRect(400, 170, 95, 27));
    btnDefault = MakeButton(this, QStringLiteral("&Default"), QRect(505, 170, 95, 27));
    btnOk = MakeButton(this, QStringLiteral("Ok"), QRect(400, 396, 95, 27));
    btnCancel = MakeButton(this, QStringLiteral("Cancel"), QRect(505, 396, 95, 27));

    // The player needs a window to render into; what is seen is drawn from the hook.
    pan1 = new QWidget(this);
    pan1->setGeometry(QRect(400, 300, 64, 48));
    pan1->hide();

    cmbZoom = new QComboBox(this);
    cmbZoom->addItems({QStringLiteral("Full screen"), QStringLiteral("Letterbox")});
    cmbZoom->setGeometry(QRect(400, 250, 120, 24));
    // Hidden, but its current index carries the record's zoom through to Ok.
    cmbZoom->hide();

    Timer = new QTimer(this);
    Timer->setInterval(TimerInterval);

    imgPreview->setPixmap(QPixmap::fromImage(FPreviewCanvas));
    RectTracker->raise();
}

void TfrmCrop::BindHandlers()
{
    connect(btnOk, &QPushButton::clicked, this, &TfrmCrop::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCrop::btnCancelClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmCrop::btnResetClick);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmCrop::btnDefaultClick);
    connect(spedUp, &QSpinBox::valueChanged, this, &TfrmCrop::spedUpChange);
    connect(spedDown, &QSpinBox::valueChanged, this, &TfrmCrop::spedDownChange);
    connect(spedLeft, &QSpinBox::valueChanged, this, &TfrmCrop::spedLeftChange);
    connect(spedRight, &QSpinBox::valueChanged, this, &TfrmCrop::spedRightChange);
    connect(imgbtnPlay, &QToolButton::clicked, this, &TfrmCrop::imgbtnPlayClick);
    connect(imgbtnpause, &QToolButton::clicked, this, &TfrmCrop::imgbtnpauseClick);
    connect(trcPreview, &QSlider::valueChanged, this, &TfrmCrop::trcPreviewChange);
    connect(Timer, &QTimer::timeout, this, &TfrmCrop::TimerTimer);
    RectTracker->OnMouseDown = [this] { RectTrackerMouseDown(); };
    RectTracker->OnMouseMove = [this] { RectTrackerMouseMove(); };
    // A drag of the bar seeks when it ends (its changes are ignored while the button is down).
    FSeekRelease = new TSeekBarReleaseFilter(this, [this] { trcPreviewChange(); });

    // Only the duration is used. The remaining parameters, including the two int references, are
    // left untouched.
    FFPlayer.OnFileOpen = [this](QObject*, qint64 ADuration, int, int, int&, int&) {
        FFPlayerFileOpen(ADuration);
    };
    FFPlayer.OnHook = [this](QObject*, QImage* ABitmap, qint64) { FFPlayerHook(ABitmap); };
    FFPlayer.OnPosition = [this](QObject*, qint64 APTS) { FFPlayerPosition(APTS); };
    FFPlayer.OnState = [this](QObject*, TPlayState AState) { FFPlayerState(AState); };
}

void TfrmCrop::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Only a show made by the program resets the window.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCrop::FormShow()
{
    setFixedSize(FormWidth, FormHeight);
    lblSourceName->clear();
    lblPTS->clear();
    lblLength->clear();
    Paused = true;
    Stopped = true;

    // Without an edited row there is no file to play or crop, so both play buttons are disabled
    // and the margins stay at 0.
    TFileListItem* row = EditedFileListRow(FlvFiles);
    if (row == nullptr) {
        imgbtnPlay->setEnabled(false);
        imgbtnpause->setEnabled(false);
        ShowNoPicture();
        return;
    }
    const TlvFilesRecord& record = row->Record();
    {
        std::lock_guard<std::mutex> guard(FPreviewLock);
        FRecordPreview = RecordPreviewOf(record);
    }
    cmbZoom->setCurrentIndex(ZoomItemOf(record.Zoom));
    FPreviewCanvas.fill(PreviewBackground);
    imgPreview->setPixmap(QPixmap::fromImage(FPreviewCanvas));

    FFileOpened = OpenPlayer();
    if (!FFileOpened) {
        ShowNoPicture();
        return;
    }
    TAVProbe* probe = FFPlayer.AVProbe();
    // A file without a video stream, or a player without a probe, gets no tracker and zero
    // margins.
    if (probe == nullptr || probe->VideoStreamCount() <= 0) {
        RectTracker->hide();
        ShowNoPicture();
    } else {
        ShowPicture(record);
    }

    lblSourceName->setText(ShortenedFileName(record.FileName, 50, 44, QStringLiteral("  ")));
    TFileStreamInfo fileInfo;
    if (probe != nullptr)
        probe->GetFileStreamInfo(fileInfo);
    // Dividing by 1000 turns the duration into milliseconds. For example, 12345678 gives 12345,
    // shown as "12.345 Second". A negative duration counts as 0.
    const qint64 milliseconds = std::max<qint64>(0, fileInfo.Duration) / 1000;
    lblLength->setText(QString::asprintf("%d.%.3d", int(milliseconds / 1000), int(milliseconds % 1000)) +
                       QStringLiteral(" Second"));

    for (QSpinBox* field : {spedUp, spedDown, spedLeft, spedRight})
        field->findChild<QLineEdit*>()->setReadOnly(true);
    RectTracker->update();
}

void TfrmCrop::ShowPicture(const TlvFilesRecord& record)
{
    TVideoStreamInfo videoInfo;
    TAVProbe* probe = FFPlayer.AVProbe();
    probe->GetVideoStreamInfo(probe->VideoStreamIndex(), videoInfo);
    VideoWidth = videoInfo.Width;
    VideoHeight = videoInfo.Height;

    const QRect fitted = FitRect(QRect(0, 0, VideoWidth, VideoHeight), FPreviewCanvas.rect());
    // Only a frame the player already has is drawn; otherwise the background stays.
    if (const QImage* current = FFPlayer.CurrentFrame(); current != nullptr && !current->isNull()) {
        QPainter painter(&FPreviewCanvas);
        painter.drawImage(fitted, *current);
    }
    imgPreview->setPixmap(QPixmap::fromImage(FPreviewCanvas));
    // The area is in window coordinates, the same coordinates the tracker uses, so the margins
    // measure directly between the two.
    PictureArea = CropPictureArea(fitted, imgPreview->pos());

    // The stored EditCrop* values are preview-pixel margins, so they apply to the area unchanged.
    // The braces follow TCropMargins' order: Up, Down, Left, Right.
    const TCropMargins stored{record.EditCropTop, record.EditCropBottom, record.EditCropLeft,
                              record.EditCropRight};
    ShowMarginsInFields(stored);
    LastMargins = stored;
    RectTracker->SetBounds(CropRectFromMargins(PictureArea, stored));
    // Field changes and drags compare against this, so it must match the rectangle now shown.
    DragStartBounds = RectTracker->Bounds();
    RectTracker->setEnabled(true);
    RectTracker->show();
    for (QSpinBox* field : {spedUp, spedDown, spedLeft, spedRight}) {
        field->setEnabled(true);
        field->show();
    }
}

void TfrmCrop::ShowNoPicture()
{
    // Without a picture there is nothing to crop: the fields stay at 0, so
    // that Ok stores no margins for a picture nobody saw.
    PictureArea = QRect();
    RectTracker->setEnabled(false);
    ShowMarginsInFields({});
    LastMargins = {};
    for (QSpinBox* field : {spedUp, spedDown, spedLeft, spedRight})
        field->setEnabled(false);
}

TCropMargins TfrmCrop::FieldMargins() const
{
    return {spedUp->value(), spedDown->value(), spedLeft->value(), spedRight->value()};
}

void TfrmCrop::ShowMarginsInFields(const TCropMargins& margins)
{
    // Dragging is set while the values are written, so each valueChanged signal returns early in
    // MarginFieldChanged instead of counting as the user's edit. Restoring the old value, rather
    // than false, keeps the flag correct when this is called during a drag.
    const bool wasDragging = std::exchange(Dragging, true);
    spedUp->setValue(margins.Up);
    spedDown->setValue(margins.Down);
    spedLeft->setValue(margins.Left);
    spedRight->setValue(margins.Right);
    Dragging = wasDragging;
}

void TfrmCrop::MarginFieldChanged(TCropSide side, QSpinBox* field)
{
    if (Dragging)
        return;
    // FieldMargins already holds the new value, while LastMargins still holds the margins before
    // it: the refusal rule compares the two.
    const TMarginFieldChange change = ChangeMarginField(PictureArea, RectTracker->Bounds(), FieldMargins(),
                                                        LastMargins, side, field->value());
    // The corrected value is written with signals blocked, so this handler is not entered again.
    // For example, with the rectangle 10 high and Up stepped from 3 to 4, the field goes back to
    // 3.
    if (field->value() != change.Value) {
        const QSignalBlocker quiet(field);
        field->setValue(change.Value);
    }
    if (!change.Accepted)
        return;
    // Only an accepted change moves the tracker and becomes the baseline for the next step.
    RectTracker->SetBounds(change.Rect);
    LastMargins = change.Margins;
    DragStartBounds = change.Rect;
}

void TfrmCrop::spedUpChange()
{
    MarginFieldChanged(TCropSide::Up, spedUp);
}

void TfrmCrop::spedDownChange()
{
    MarginFieldChanged(TCropSide::Down, spedDown);
}

void TfrmCrop::spedLeftChange()
{
    MarginFieldChanged(TCropSide::Left, spedLeft);
}

void TfrmCrop::spedRightChange()
{
    MarginFieldChanged(TCropSide::Right, spedRight);
}

void TfrmCrop::RectTrackerMouseDown()
{
    // Taken at the press, so that each move can tell a moved rectangle from a resized one by its
    // size.
    DragStartBounds = RectTracker->Bounds();
}

void TfrmCrop::RectTrackerMouseMove()
{
    if (PictureArea.isEmpty())
        return;
    // Each move corrects the tracker's rectangle, reads the margins back from it and shows them,
    // without the fields' handlers reacting.
    const QRect kept = KeepCropRectOnArea(PictureArea, DragStartBounds, RectTracker->Bounds());
    RectTracker->SetBounds(kept);
    LastMargins = CropMarginsFromRect(PictureArea, kept);
    ShowMarginsInFields(LastMargins);
}

void TfrmCrop::SetAllMarginsToZero()
{
    ShowMarginsInFields({});
    LastMargins = {};
    // With no picture the tracker is left where it is; only the fields and the baseline go to 0.
    if (!PictureArea.isEmpty()) {
        RectTracker->SetBounds(PictureArea);
        DragStartBounds = PictureArea;
    }
}

void TfrmCrop::btnResetClick()
{
    SetAllMarginsToZero();
}

void TfrmCrop::btnDefaultClick()
{
    // Default does the same as Reset: every margin goes to 0.
    SetAllMarginsToZero();
}

void TfrmCrop::btnOkClick()
{
    // A file that could not be opened (a drive unplugged, a file moved)
    // showed no picture to crop: the row keeps the crop it has.
    TFileListItem* row = EditedFileListRow(FlvFiles);
    if (row != nullptr && FFileOpened) {
        TlvFilesRecord& record = row->Record();
        const TCropMargins margins = FieldMargins();
        // The EditCrop* values keep the preview-pixel margins for the next time the editor opens;
        // the Crop* values get even source-pixel margins. For example, with a 720-high video, a
        // 360-high area and Up at 7, CropTop becomes 14.
        record.EditCropTop = margins.Up;
        record.EditCropLeft = margins.Left;
        record.EditCropBottom = margins.Down;
        record.EditCropRight = margins.Right;
        record.CropTop = SourceCropMargin(margins.Up, VideoHeight, PictureArea.height());
        record.CropBottom = SourceCropMargin(margins.Down, VideoHeight, PictureArea.height());
        record.CropLeft = SourceCropMargin(margins.Left, VideoWidth, PictureArea.width());
        record.CropRight = SourceCropMargin(margins.Right, VideoWidth, PictureArea.width());
        // Index 2, 3 or none leaves the record's Zoom as it is.
        if (cmbZoom->currentIndex() == 0)
            record.Zoom = QStringLiteral("full");
        else if (cmbZoom->currentIndex() == 1)
            record.Zoom = QStringLiteral("lbox");
    }
    accept();
}

void TfrmCrop::btnCancelClick()
{
    reject();
}

void TfrmCrop::done(int result)
{
    // accept and reject both end here through QDialog::done, so Ok, Cancel and closing the window
    // all stop the player once.
    if (!FClosed) {
        FormCloseQuery();
        FormClose();
    }
    QDialog::done(result);
}

void TfrmCrop::FormCloseQuery()
{
    FFPlayer.Stop(true);
    // Callbacks are cleared once the player has been stopped; from then on the player calls none
    // of this window's handlers.
    DetachPlayerHandlers();
    // No seek after closing; deleting a child takes it off its parent.
    delete std::exchange(FSeekRelease, nullptr);
    // The frame and its fresh flag are cleared under the same lock that guards them.
    std::lock_guard<std::mutex> guard(FFrameLock);
    FrameBitmap = QImage();
    FFrameFresh = false;
}

void TfrmCrop::FormClose()
{
    // From here on, done and the destructor skip the closing steps.
    FClosed = true;
    Stopped = true;
    Timer->stop();
}

void TfrmCrop::DetachPlayerHandlers()
{
    FFPlayer.OnFileOpen = nullptr;
    FFPlayer.OnHook = nullptr;
    FFPlayer.OnPosition = nullptr;
    FFPlayer.OnState = nullptr;
}
