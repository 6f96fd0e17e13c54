/*
 * Builds a fixed-layout modal dialog that shows a conversion run's progress and lets the user
 * pause, resume or cancel it. Every widget is placed by pixel arithmetic in CreateControls. Each
 * non-spontaneous showing resets the labels, the bar, the preview and the buttons, then starts
 * Timer1. On each tick the timer repaints the run's shared preview frame onto FCanvas. The run's
 * side drives the window through ShowProgress, ShowTaskFinished and CloseView while exec() blocks
 * in ShowDuringRun. Every close ends in done(), which stops the run and the timer before the
 * dialog returns.
 */
#include "jobs/ui/FrmProgress.h"

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "jobs/FitRect.h"
#include "jobs/RunProgressTexts.h"
#include "jobs/Snapshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int Margin = 12;
// With FormWidth 450 this is 450 - 2*12 = 426, the width of full-row widgets such as the bar and
// the checkboxes.
constexpr int ContentWidth = TfrmProgress::FormWidth - 2 * Margin;
// The small snapshot is this picture: its size is the snapshot's.
constexpr int PreviewWidth = 389;
constexpr int PreviewHeight = 210;
constexpr int CaptionWidth = 90;
constexpr int LineHeight = 22;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;

// The bar shows its percentage unless a report gives it another text.
const QString PercentFormat = QStringLiteral("%p%");

// Captions take the left column (x 12, 90 wide); the parent owns them and no pointer is kept,
// since their text never changes.
QLabel* captionLabel(QWidget* parent, const QString& text, int top)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(Margin, top, CaptionWidth, LineHeight);
    return label;
}

// Values start right after the caption column at x 102 and span 450 - 24 - 90 = 336 pixels, ending
// at the right margin.
QLabel* valueLabel(QWidget* parent, int top)
{
    auto* label = new QLabel(parent);
    label->setGeometry(Margin + CaptionWidth, top, TfrmProgress::FormWidth - 2 * Margin - CaptionWidth,
                       LineHeight);
    return label;
}

} // namespace

// Only references are stored: FPreviewFrame follows the run's frame as it changes, and the timer
// reads it on every tick.
TfrmProgress::TfrmProgress(IRunControl& control, const QImage& previewFrame, QWidget* parent)
    : QDialog(parent), FControl(control), FPreviewFrame(previewFrame)
{
    CreateControls();
}

void TfrmProgress::CreateControls()
{
    setObjectName(QStringLiteral("frmProgress"));
    setModal(true);
    resize(FormWidth, FormHeight);

    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    // Centred horizontally: (450 - 389) / 2 = 30 pixels from the left edge.
    imgPreview->setGeometry((FormWidth - PreviewWidth) / 2, Margin, PreviewWidth, PreviewHeight);

    // Rows start at 12 + 210 + 10 = 232 and step by 22, so File sits at 320 and the bar at 348.
    int top = Margin + PreviewHeight + 10;
    captionLabel(this, QStringLiteral("Current Time:"), top);
    lblTime = valueLabel(this, top);
    top += LineHeight;
    captionLabel(this, QStringLiteral("Length:"), top);
    lblLength = valueLabel(this, top);
    top += LineHeight;
    captionLabel(this, QStringLiteral("File Size:"), top);
    lblSize = valueLabel(this, top);
    top += LineHeight;
    captionLabel(this, QStringLiteral("Progress:"), top);
    lblProgress = valueLabel(this, top);
    top += LineHeight;
    captionLabel(this, QStringLiteral("File:"), top);
    lblOutput = valueLabel(this, top);
    top += LineHeight + 6;

    progbarFile = new QProgressBar(this);
    progbarFile->setGeometry(Margin, top, ContentWidth, 20);
    progbarFile->setRange(0, 100);
    progbarFile->setValue(0);
    progbarFile->setTextVisible(true);
    progbarFile->setFormat(PercentFormat);
    top += 28;

    ckShutDown = new QCheckBox(QStringLiteral("Shut down computer after conversion"), this);
    ckShutDown->setGeometry(Margin, top, ContentWidth, LineHeight);
    ckShutDown->setChecked(false);
    top += LineHeight;
    ckOpen = new QCheckBox(QStringLiteral("Open the output folder after conversion"), this);
    ckOpen->setGeometry(Margin, top, ContentWidth, LineHeight);
    ckOpen->setChecked(true);
    top += LineHeight + 8;

    imgbtnSnap = new QToolButton(this);
    imgbtnSnap->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    imgbtnSnap->setToolTip(QStringLiteral("Save snapshot picture"));
    imgbtnSnap->setAutoRaise(true);
    imgbtnSnap->setGeometry(Margin, top, 28, ButtonHeight);

    // Three 80-pixel buttons with 6-pixel gaps are right-aligned: 450 - 12 - 240 - 12 = 186,
    // giving Pause 186, Resume 272 and Cancel 358, which ends at 438, the right margin.
    int left = FormWidth - Margin - 3 * ButtonWidth - 2 * 6;
    btnPause = new QPushButton(QStringLiteral("Pause"), this);
    btnPause->setGeometry(left, top, ButtonWidth, ButtonHeight);
    left += ButtonWidth + 6;
    btnResume = new QPushButton(QStringLiteral("Resume"), this);
    btnResume->setGeometry(left, top, ButtonWidth, ButtonHeight);
    left += ButtonWidth + 6;
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(left, top, ButtonWidth, ButtonHeight);
    // Enter must not cancel a run by accident.
    for (QPushButton* b : {btnPause, btnResume, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Created stopped; FormShow starts it and FormCloseQuery stops it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(TimerInterval);

    connect(btnPause, &QPushButton::clicked, this, &TfrmProgress::btnPauseClick);
    connect(btnResume, &QPushButton::clicked, this, &TfrmProgress::btnResumeClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgress::btnCancelClick);
    connect(imgbtnSnap, &QToolButton::clicked, this, &TfrmProgress::imgbtnSnapClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmProgress::Timer1Timer);
}

void TfrmProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore from minimised, skips the reset so the current run's
    // texts and button states stay.
    if (!event->spontaneous())
        FormShow();
}

void TfrmProgress::FormShow()
{
    // Runs on each programmatic showing so one dialog can serve several runs without carrying over
    // an earlier run's texts, bar or preview.
    resize(FormWidth, FormHeight);
    // The main window's colour theme sits on the application; an owner with
    // a palette of its own passes it on.
    if (parentWidget() != nullptr)
        setPalette(parentWidget()->palette());
    for (QLabel* label : {lblTime, lblLength, lblSize, lblProgress, lblOutput})
        label->clear();
    ckOpen->setChecked(true);
    btnPause->setEnabled(true);
    btnResume->setEnabled(false);
    // Clearing before the timer starts means the preview shows the plain background until the
    // first frame arrives.
    ClearPreview();
    Timer1->start();
    progbarFile->setRange(0, 100);
    progbarFile->setValue(0);
    progbarFile->setFormat(PercentFormat);
}

void TfrmProgress::ClearPreview()
{
    // The canvas takes the label's size (389x210) and is filled with PreviewBackground.
    FCanvas = QImage(imgPreview->size(), QImage::Format_RGB32);
    FCanvas.fill(PreviewBackground());
    imgPreview->setPixmap(QPixmap::fromImage(FCanvas));
}

void TfrmProgress::Timer1Timer()
{
    // While the run has no frame yet, the canvas keeps what it showed last.
    if (FPreviewFrame.width() <= 0 || FPreviewFrame.height() <= 0)
        return;
    // The canvas is rebuilt only if the label's size changed; otherwise it is refilled in place.
    if (FCanvas.size() != imgPreview->size())
        FCanvas = QImage(imgPreview->size(), QImage::Format_RGB32);
    FCanvas.fill(PreviewBackground());
    {
        // The painter lives in its own block, so painting has ended before the canvas is turned
        // into a pixmap.
        QPainter painter(&FCanvas);
        DrawFitted(painter, FPreviewFrame);
    }
    imgPreview->setPixmap(QPixmap::fromImage(FCanvas));
}

void TfrmProgress::btnPauseClick()
{
    // Pause and Resume are kept mutually exclusive, so only the action that fits the run's state
    // can be clicked.
    FControl.PauseRun();
    btnPause->setEnabled(false);
    btnResume->setEnabled(true);
}

void TfrmProgress::btnResumeClick()
{
    FControl.ResumeRun();
    btnPause->setEnabled(true);
    btnResume->setEnabled(false);
}

void TfrmProgress::btnCancelClick()
{
    // close() leads to done(), where the run is stopped.
    close();
}

void TfrmProgress::imgbtnSnapClick()
{
    // Nothing is saved before the first frame arrives or when there is no global settings object.
    if (FPreviewFrame.width() <= 0 || !GlobalObject)
        return;
    IniFile settings(GlobalObject->SettingsFile());
    // copy() hands over detached images, so the saved pictures stay fixed while the run keeps
    // updating its frame.
    WriteSnapshot(settings, DefaultOutputFolder(), FPreviewFrame.copy(), FCanvas.copy());
}

void TfrmProgress::done(int result)
{
    // The run is stopped before QDialog::done, so exec() in ShowDuringRun returns only after
    // StopRun.
    FormCloseQuery();
    QDialog::done(result);
}

void TfrmProgress::FormCloseQuery()
{
    FControl.StopRun();
    Timer1->stop();
}

void TfrmProgress::ShowProgress(const TRunProgressTexts& texts)
{
    // The range stays 0..100, so BarPosition is a percentage. A report with Percent false shows
    // its BarText in place of the percentage.
    progbarFile->setFormat(texts.Percent ? PercentFormat : texts.BarText);
    progbarFile->setValue(texts.BarPosition);
    lblTime->setText(texts.Time);
    lblLength->setText(texts.Length);
    lblSize->setText(texts.Size);
    lblProgress->setText(texts.TaskNumber);
    lblOutput->setText(texts.File);
}

void TfrmProgress::ShowTaskFinished()
{
    // The bar is forced to a full 100% display, whatever format or position the last report left.
    progbarFile->setFormat(PercentFormat);
    progbarFile->setValue(100);
}

bool TfrmProgress::OpenFolderAfterRun() const
{
    return ckOpen->isChecked();
}

bool TfrmProgress::ShutDownAfterRun() const
{
    return ckShutDown->isChecked();
}

void TfrmProgress::ShowDuringRun()
{
    // Blocks in the dialog's event loop until a close passes through done().
    exec();
}

void TfrmProgress::CloseView()
{
    // Only a visible window is closed, so calling this after the user has already closed it does
    // nothing.
    if (isVisible())
        close();
}
