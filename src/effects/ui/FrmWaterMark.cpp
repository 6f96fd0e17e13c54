/*
 * Edits a row's watermark: the controls show the record's text, font, picture, positions and
 * colour effects, the player plays the row's file with those settings drawn on each frame, and Ok
 * writes the controls back into the record. Every control change ends in TakePreviewSettings,
 * which copies the controls into FPreviewSettings under FPreviewLock. The hook reads that copy on
 * the player's thread, works out pixel positions, draws the frame, and keeps its size for Ok. A
 * single-shot timer turns a burst of changes into one redraw of a paused picture. done stops the
 * preview and drops FRow.
 */
#include "effects/ui/FrmWaterMark.h"

#include "app/GlobalObject.h"
#include "effects/ui/ColorListBox.h"
#include "jobs/FileListRules.h"
#include "jobs/ShortFileName.h"
#include "jobs/ui/FileListItem.h"
#include "player/PlayTime.h"
#include "player/ui/PreviewSeeking.h"
#include "player/ui/SeekBar.h"
#include "player/ui/SeekBarReleaseFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// The font size list runs from this size to LargestFontSize, and ChosenFontSize falls back to this
// size when the list has no current text.
constexpr int SmallestFontSize = 7;
constexpr int LargestFontSize = 70;
// The alpha the picture's slider returns to when the picture is cleared.
constexpr int ClearedImageAlpha = 125;
// Reset puts the four colour sliders back to these values.
constexpr int NeutralBrightness = 255;
constexpr int NeutralContrast = 0;
constexpr int NeutralSaturation = 255;
constexpr int NeutralExposure = 0;

// Caption names of 56 characters or more are shortened.
constexpr int LongestWholeCaptionName = 55;
// How many characters of a long file name the window title keeps before the shortening mark.
constexpr int CaptionNameHead = 50;

// Goes through OpenDialogNameFilters before the browse dialog takes it.
const QString BitmapFilter = QStringLiteral("Bitmap files (*.bmp)|*.bmp");

constexpr int PausedRedrawDelay = 40; // ms

} // namespace

// FFPlayer gets the window as its owner, and FFiles keeps the list whose edited row each showing
// reads and writes.
TfrmWaterMark::TfrmWaterMark(QTreeWidget* lvFiles, QWidget* parent)
    : QDialog(parent), FFPlayer(this), FFiles(lvFiles)
{
    setWindowTitle(QStringLiteral("Watermark"));
    CreateControls();
    // Changes come in bursts while a slider is dragged: one redraw of a
    // paused picture for each burst, well within a tenth of a second.
    FPausedRedraw = new QTimer(this);
    FPausedRedraw->setSingleShot(true);
    FPausedRedraw->setInterval(PausedRedrawDelay);
    connect(FPausedRedraw, &QTimer::timeout, this, [this] { FFPlayer.RedrawPausedPicture(); });
    // This must come after the timer exists, because every change handler ends in
    // TakePreviewSettings, which starts FPausedRedraw.
    BindHandlers();

    // The hook stays off until OpenPreview turns it on just before the file opens.
    FFPlayer.SetHook(false);
    // The frame size is not used: the player is told to render at the preview frame's size.
    FFPlayer.OnFileOpen = [this](QObject*, qint64 ADuration, int, int, int& AScreenWidth,
                                 int& AScreenHeight) {
        FFPlayerFileOpen(ADuration, AScreenWidth, AScreenHeight);
    };
    FFPlayer.OnHook = [this](QObject*, QImage* ABitmap, qint64) { FFPlayerHook(ABitmap); };
    FFPlayer.OnPosition = [this](QObject*, qint64 APTS) { FFPlayerPosition(APTS); };
    FFPlayer.OnState = [this](QObject*, TPlayState AState) { FFPlayerState(AState); };
    // Calls ApplicationEvents1Message when the mouse is released over the seek bar.
    ApplicationEvents1 = new TSeekBarReleaseFilter(this, [this] { ApplicationEvents1Message(); });
}

TfrmWaterMark::~TfrmWaterMark()
{
    // No picture or event may arrive once the members are going.
    FFPlayer.SetHook(false);
    // The hook is off and cleared before Stop, so a stopped player has no window code left to call
    // while the members go.
    FFPlayer.OnHook = nullptr;
    FFPlayer.Stop(true);
    FFPlayer.OnFileOpen = nullptr;
    FFPlayer.OnPosition = nullptr;
    FFPlayer.OnState = nullptr;
}

void TfrmWaterMark::BindHandlers()
{
    connect(btnOk, &QPushButton::clicked, this, &TfrmWaterMark::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmWaterMark::btnCancelClick);
    connect(btnBrows, &QPushButton::clicked, this, &TfrmWaterMark::btnBrowsClick);
    connect(btnClearText, &QPushButton::clicked, this, &TfrmWaterMark::btnClearTextClick);
    connect(btnClearImage, &QPushButton::clicked, this, &TfrmWaterMark::btnClearImageClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmWaterMark::btnResetClick);
    connect(spdBtnPlay, &QToolButton::clicked, this, &TfrmWaterMark::spdBtnPlayClick);
    connect(spdBtnPause, &QToolButton::clicked, this, &TfrmWaterMark::spdBtnPauseClick);

    connect(edtFont, &QLineEdit::textChanged, this, &TfrmWaterMark::edtFontChange);
    connect(edtAddImage, &QLineEdit::textChanged, this, &TfrmWaterMark::edtAddImageChange);
    connect(suiFontCmb, &QFontComboBox::currentFontChanged, this, &TfrmWaterMark::suiFontCmbChange);
    connect(suiFontSizeCmb, &QComboBox::currentIndexChanged, this, &TfrmWaterMark::suiFontSizeCmbChange);
    connect(suiColorBoxcmb, &QComboBox::currentIndexChanged, this, &TfrmWaterMark::suiColorBoxcmbChange);
    // The four style boxes share SetFontStyle, each passing the QFont setter for its own style.
    connect(suiChkBold, &QCheckBox::toggled, this, [this](bool on) { SetFontStyle(&QFont::setBold, on); });
    connect(suiChkItalic, &QCheckBox::toggled, this,
            [this](bool on) { SetFontStyle(&QFont::setItalic, on); });
    connect(suiChkUnderline, &QCheckBox::toggled, this,
            [this](bool on) { SetFontStyle(&QFont::setUnderline, on); });
    connect(suiChkStrikeOut, &QCheckBox::toggled, this,
            [this](bool on) { SetFontStyle(&QFont::setStrikeOut, on); });

    // Every slider shows its position in its companion; the spin edits' arrows
    // move their sliders back. Each change reaches the preview.
    for (auto [slider, box] : {std::pair{trcTextHoriz, edtTextHoriz}, std::pair{trcTextVert, edtTextVert},
                               std::pair{trcImageHoriz, edtImageHoriz}, std::pair{trcImageVert, edtImageVert},
                               std::pair{trcImageAlpha, edtImageAlpha}})
        connect(slider, &QSlider::valueChanged, this, [this, box](int position) {
            // The box shows the slider's value, including values that ShowRecord or
            // SetSliderPosition set.
            box->setText(QString::number(position));
            TakePreviewSettings();
        });
    for (auto [slider, spin] :
         {std::pair{trcBrightness, spedtBrightness}, std::pair{trcContrast, spedtContrast},
          std::pair{trcSaturation, spedtSaturation}, std::pair{trcExposure, spedtExposure}}) {
        // The spin edit follows its slider and the slider follows its spin edit. A value that is
        // already set emits no change, so the pair stops after one round.
        connect(slider, &QSlider::valueChanged, this, [this, spin](int position) {
            spin->setValue(position);
            TakePreviewSettings();
        });
        connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    }
    // Only rbTransparent1 is watched; TakePreviewSettings reads the style from that button alone.
    for (QAbstractButton* box :
         {static_cast<QAbstractButton*>(rbTransparent1), static_cast<QAbstractButton*>(chkProcessText),
          static_cast<QAbstractButton*>(chkProcessImage)})
        connect(box, &QAbstractButton::toggled, this, &TfrmWaterMark::TakePreviewSettings);
}

// ---- opening

void TfrmWaterMark::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // std::exchange sets FShown and returns its old value, so FormShow runs only while FShown was
    // still unset.
    if (!std::exchange(FShown, true))
        FormShow();
}

void TfrmWaterMark::FormShow()
{
    // Without an edited row nothing is loaded or played, and Ok stores nothing.
    FRow = EditedFileListRow(FFiles);
    if (FRow == nullptr)
        return;
    ShowRecord();
    // These are called directly because setText with an unchanged or empty text emits nothing, and
    // the sliders' enabled state must still follow the record.
    edtFontChange();
    edtAddImageChange();
    const QString name = QFileInfo(FRow->Record().FileName).fileName();
    setWindowTitle(QStringLiteral("Water Mark  ") +
                   ShortenedFileName(name, LongestWholeCaptionName, CaptionNameHead, QStringLiteral("  ")));
    // The settings are taken before the file opens, so its first pictures carry the record's
    // effects.
    TakePreviewSettings();
    OpenPreview();
}

// Negative positions become 0, and the slider itself limits values above its maximum. The box is
// then set from the slider's value, so -5 shows as 0.
void TfrmWaterMark::SetSliderPosition(QSlider* slider, QLineEdit* box, int position)
{
    slider->setValue(std::max(0, position));
    // Also when the slider did not move: its box shows where it stands.
    box->setText(QString::number(slider->value()));
}

void TfrmWaterMark::ShowRecord()
{
    const TlvFilesRecord& record = FRow->Record();
    SetSliderPosition(trcTextHoriz, edtTextHoriz, record.TextHorzPos);
    SetSliderPosition(trcTextVert, edtTextVert, record.TextVertPos);
    SetSliderPosition(trcImageHoriz, edtImageHoriz, record.ImageHorzPos);
    SetSliderPosition(trcImageVert, edtImageVert, record.ImageVertPos);
    SetSliderPosition(trcImageAlpha, edtImageAlpha, record.ImageAlpha);
    (record.TransparentStyle == 1 ? rbTransparent1 : rbTransparent2)->setChecked(true);

    // The list is filled again on each showing with 64 sizes, 7 to 70, where index 0 stands for 7.
    suiFontSizeCmb->clear();
    for (int size = SmallestFontSize; size <= LargestFontSize; ++size)
        suiFontSizeCmb->addItem(QString::number(size));

    // The spin edits follow through the slider connections made in BindHandlers.
    trcBrightness->setValue(record.Brightness);
    trcContrast->setValue(record.Contrast);
    trcSaturation->setValue(record.Saturation);
    trcExposure->setValue(record.Exposure);
    chkProcessText->setChecked(record.ProcessText);
    chkProcessImage->setChecked(record.ProcessImage);

    if (!record.WaterMarkText.isEmpty()) {
        edtFont->setText(record.WaterMarkText);
        const QFont& font = record.TextFont.Font;
        edtFont->setFont(font);
        // Only the family is taken here; the size, colour and styles come from their own controls
        // below.
        suiFontCmb->setCurrentFont(QFont(font.family()));
        // findText gives -1 for a size outside 7 to 70, which leaves the list without a current
        // item, and ChosenFontSize then returns 7.
        suiFontSizeCmb->setCurrentIndex(suiFontSizeCmb->findText(QString::number(font.pointSize())));
        suiColorBoxcmb->SelectColor(record.TextFont.Color);
        ShowTextColor(suiColorBoxcmb->SelectedColor());
        suiChkBold->setChecked(font.bold());
        suiChkItalic->setChecked(font.italic());
        suiChkUnderline->setChecked(font.underline());
        suiChkStrikeOut->setChecked(font.strikeOut());
    } else {
        // A row without text starts from the first family, size 7 and the first colour.
        suiFontCmb->setCurrentIndex(0);
        suiFontSizeCmb->setCurrentIndex(0);
        suiColorBoxcmb->setCurrentIndex(0);
    }

    if (!record.WaterMarkImage.isEmpty()) {
        edtAddImage->setText(record.WaterMarkImage);
        SetSliderPosition(trcImageAlpha, edtImageAlpha, record.ImageAlpha);
    }
}

void TfrmWaterMark::OpenPreview()
{
    // Without the libraries or the file the preview stays black; everything
    // else can still be set and stored.
    if (!FFPlayer.EnsureLibrariesLoaded(LibAVFolder()))
        return;
    // On before the file opens: its first pictures are decoded while it
    // opens, and they too show the effects (and can be drawn again paused).
    FFPlayer.SetHook(true);
    // The file name is taken from the record, and the picture goes into imgPreview.
    if (!FFPlayer.Open(FRow->Record().FileName, imgPreview, false))
        return;
    // The play buttons change only once the file has opened; on failure they stay as they were.
    spdBtnPlay->setEnabled(false);
    spdBtnPause->setEnabled(true);
}

// ---- the text and its font

void TfrmWaterMark::edtFontChange()
{
    // The text sliders work only while there is text; the font controls' current choices are put
    // on it.
    const bool hasText = !edtFont->text().isEmpty();
    trcTextHoriz->setEnabled(hasText);
    trcTextVert->setEnabled(hasText);
    if (hasText)
        ApplyFontChoiceToText();
    TakePreviewSettings();
}

void TfrmWaterMark::ApplyFontChoiceToText()
{
    QFont font = edtFont->font();
    font.setFamily(suiFontCmb->currentFont().family());
    font.setPointSize(ChosenFontSize());
    edtFont->setFont(font);
    ShowTextColor(suiColorBoxcmb->SelectedColor());
}

// An empty size list, or one left without a current item, gives 7.
int TfrmWaterMark::ChosenFontSize() const
{
    const QString size = suiFontSizeCmb->currentText();
    return size.isEmpty() ? SmallestFontSize : size.toInt();
}

void TfrmWaterMark::ShowTextColor(const QColor& color)
{
    QPalette palette = edtFont->palette();
    palette.setColor(QPalette::Text, color);
    edtFont->setPalette(palette);
}

// The family goes onto the shown text only when there is text; the preview still takes the combo's
// choice through TakePreviewSettings.
void TfrmWaterMark::suiFontCmbChange()
{
    if (!edtFont->text().isEmpty()) {
        QFont font = edtFont->font();
        font.setFamily(suiFontCmb->currentFont().family());
        edtFont->setFont(font);
    }
    TakePreviewSettings();
}

void TfrmWaterMark::suiFontSizeCmbChange()
{
    if (!edtFont->text().isEmpty()) {
        QFont font = edtFont->font();
        font.setPointSize(ChosenFontSize());
        edtFont->setFont(font);
    }
    TakePreviewSettings();
}

void TfrmWaterMark::suiColorBoxcmbChange()
{
    if (!edtFont->text().isEmpty())
        ShowTextColor(suiColorBoxcmb->SelectedColor());
    TakePreviewSettings();
}

// Unlike family and size, a style is put on edtFont's font even while it holds no text.
void TfrmWaterMark::SetFontStyle(void (QFont::*setStyle)(bool), bool on)
{
    QFont font = edtFont->font();
    (font.*setStyle)(on);
    edtFont->setFont(font);
    TakePreviewSettings();
}

// ---- the picture

void TfrmWaterMark::edtAddImageChange()
{
    // The picture's position and alpha sliders work only while a path is entered.
    const bool hasPicture = !edtAddImage->text().isEmpty();
    for (QSlider* slider : {trcImageHoriz, trcImageVert, trcImageAlpha})
        slider->setEnabled(hasPicture);
    TakePreviewSettings();
}

void TfrmWaterMark::btnBrowsClick()
{
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(OpenDialogNameFilters(BitmapFilter));
    // A cancelled dialog, or one with no file chosen, leaves the path as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // setText fires edtAddImageChange, which enables the sliders and updates the preview.
    edtAddImage->setText(dialog.selectedFiles().first());
}

// ---- buttons

void TfrmWaterMark::btnClearTextClick()
{
    // Clearing the text also fires edtFontChange, which disables the text sliders.
    edtFont->clear();
    PreviewTextX = 0;
    PreviewTextY = 0;
    SetSliderPosition(trcTextHoriz, edtTextHoriz, 0);
    SetSliderPosition(trcTextVert, edtTextVert, 0);
}

void TfrmWaterMark::btnClearImageClick()
{
    FFPlayer.SetHook(false);
    edtAddImage->clear();
    PreviewImageX = 0;
    PreviewImageY = 0;
    SetSliderPosition(trcImageHoriz, edtImageHoriz, 0);
    SetSliderPosition(trcImageVert, edtImageVert, 0);
    SetSliderPosition(trcImageAlpha, edtImageAlpha, ClearedImageAlpha);
    FFPlayer.SetHook(true);
}

void TfrmWaterMark::btnResetClick()
{
    // Only the colour effects and the two process boxes change; the text, the picture and their
    // positions stay as they are.
    trcBrightness->setValue(NeutralBrightness);
    trcContrast->setValue(NeutralContrast);
    trcSaturation->setValue(NeutralSaturation);
    trcExposure->setValue(NeutralExposure);
    chkProcessText->setChecked(false);
    chkProcessImage->setChecked(false);
}

void TfrmWaterMark::btnOkClick()
{
    if (FRow != nullptr) {
        TlvFilesRecord& record = FRow->Record();
        record.WaterMarkText = edtFont->text();
        const QFont shown = edtFont->font();
        // A fresh font carries only the family, point size and four styles into the record.
        QFont font(shown.family(), shown.pointSize());
        font.setBold(shown.bold());
        font.setItalic(shown.italic());
        font.setUnderline(shown.underline());
        font.setStrikeOut(shown.strikeOut());
        record.TextFont.Font = font;
        record.TextFont.Color = suiColorBoxcmb->SelectedColor();

        // The pixels of the last picture the preview processed, for the
        // sliders as they stand now: a slider moved while the preview was
        // paused must not leave the pixels of its old position behind.
        TWatermarkPreviewSettings settings;
        {
            std::lock_guard<std::mutex> guard(FPreviewLock);
            settings = FPreviewSettings;
        }
        // The sizes come from the last frame the hook processed and are paired with the settings
        // as they stand now.
        const TWatermarkPreviewPositions pixels =
            PreviewPositions(QSize(FPreviewFrameWidth.load(), FPreviewFrameHeight.load()), settings);
        // A negative pixel stores 0 both as the pixel and as the slider position. For example,
        // TextX -12 stores 0 and 0, while TextX 40 with the slider at 60 stores 40 and 60.
        const auto store = [](int pixel, const QSlider* slider, qint32& pixelField, qint32& positionField) {
            const bool negative = pixel < 0;
            pixelField = negative ? 0 : pixel;
            positionField = negative ? 0 : slider->value();
        };
        store(pixels.TextX, trcTextHoriz, record.TextX, record.TextHorzPos);
        store(pixels.TextY, trcTextVert, record.TextY, record.TextVertPos);
        store(pixels.ImageX, trcImageHoriz, record.ImageX, record.ImageHorzPos);
        store(pixels.ImageY, trcImageVert, record.ImageY, record.ImageVertPos);

        record.WaterMarkImage = edtAddImage->text();
        record.ImageAlpha = trcImageAlpha->value();
        record.TransparentStyle = rbTransparent1->isChecked() ? 1 : 2;
        record.Brightness = trcBrightness->value();
        record.Contrast = trcContrast->value();
        record.Saturation = trcSaturation->value();
        record.Exposure = trcExposure->value();
        record.ProcessText = chkProcessText->isChecked();
        record.ProcessImage = chkProcessImage->isChecked();
    }
    // The wait is done here, before accept; done then calls StopPreview(false) again.
    StopPreview(true);
    accept();
}

void TfrmWaterMark::btnCancelClick()
{
    StopPreview(true);
    reject();
}

void TfrmWaterMark::done(int result)
{
    // Ok, Cancel and closing the window all pass through here, so the preview always stops.
    FormCloseQuery();
    // The window outlives its showing until the next opening; the row may
    // be removed from the list meanwhile.
    FRow = nullptr;
    QDialog::done(result);
}

void TfrmWaterMark::FormCloseQuery()
{
    StopPreview(false);
}

void TfrmWaterMark::StopPreview(bool wait)
{
    // The hook goes off first, so no frame is drawn while the player stops.
    FFPlayer.SetHook(false);
    FFPlayer.Stop(wait);
}

// ---- the preview

void TfrmWaterMark::TakePreviewSettings()
{
    // The settings are built from the controls alone, except the crop, which this window does not
    // edit and takes from the row; without a row the crop keeps its defaults.
    TWatermarkPreviewSettings settings;
    TFrameEffectParams& effects = settings.Effects;
    effects.WaterMarkText = edtFont->text();
    effects.TextFont.Name = suiFontCmb->currentFont().family();
    effects.TextFont.Size = ChosenFontSize();
    effects.TextFont.Color = suiColorBoxcmb->SelectedColor();
    effects.TextFont.Bold = suiChkBold->isChecked();
    effects.TextFont.Italic = suiChkItalic->isChecked();
    effects.TextFont.Underline = suiChkUnderline->isChecked();
    effects.TextFont.StrikeOut = suiChkStrikeOut->isChecked();
    effects.WaterMarkImage = edtAddImage->text();
    effects.ImageAlpha = trcImageAlpha->value();
    effects.TransparentStyle = rbTransparent1->isChecked() ? 1 : 2;
    effects.Brightness = trcBrightness->value();
    effects.Contrast = trcContrast->value();
    effects.Saturation = trcSaturation->value();
    effects.Exposure = trcExposure->value();
    effects.ProcessText = chkProcessText->isChecked();
    effects.ProcessImage = chkProcessImage->isChecked();
    settings.TextHorzPos = trcTextHoriz->value();
    settings.TextVertPos = trcTextVert->value();
    settings.ImageHorzPos = trcImageHoriz->value();
    settings.ImageVertPos = trcImageVert->value();
    if (FRow != nullptr) {
        const TlvFilesRecord& record = FRow->Record();
        settings.CropLeft = record.CropLeft;
        settings.CropTop = record.CropTop;
        settings.CropRight = record.CropRight;
        settings.CropBottom = record.CropBottom;
    }
    {
        std::lock_guard<std::mutex> guard(FPreviewLock);
        // The hook copies this under the same lock, so it never sees a half-written set of
        // settings.
        FPreviewSettings = std::move(settings);
    }
    // A playing preview shows the change on its next picture; a paused one
    // draws its picture again.
    if (!FPausedRedraw->isActive())
        FPausedRedraw->start();
}

// Runs on the player's video thread. The settings are copied under the lock so the controls can
// change while this frame is drawn.
void TfrmWaterMark::FFPlayerHook(QImage* ABitmap)
{
    TWatermarkPreviewSettings settings;
    {
        std::lock_guard<std::mutex> guard(FPreviewLock);
        settings = FPreviewSettings;
    }
    // The frame size is kept for btnOkClick to turn slider positions into pixels.
    FPreviewFrameWidth = ABitmap->width();
    FPreviewFrameHeight = ABitmap->height();
    const TWatermarkPreviewPositions positions = PreviewPositions(ABitmap->size(), settings);
    PreviewTextX = positions.TextX;
    PreviewTextY = positions.TextY;
    PreviewImageX = positions.ImageX;
    PreviewImageY = positions.ImageY;
    DrawWatermarkPreview(*ABitmap, std::move(settings), positions);
}

void TfrmWaterMark::FFPlayerFileOpen(qint64 ADuration, int& AScreenWidth, int& AScreenHeight)
{
    AScreenWidth = imgPreview->width();
    AScreenHeight = imgPreview->height();
    FFPlayer.SetHook(true);
    FileDuration = ADuration;
    lblLength->setText(QStringLiteral("Duration:    ") + FormatPlayTime(ADuration));
    lblPTS->setText(QStringLiteral("0.0"));
    // The seek bar is set up for this file's duration with a tick interval of 1.
    trcPreview->PrepareForFile(ADuration, 1);
}

void TfrmWaterMark::FFPlayerPosition(qint64 APTS)
{
    // The seek bar does not follow: it would fight a drag in progress.
    lblPTS->setText(QStringLiteral("Time:    ") + FormatPlayTime(APTS));
}

void TfrmWaterMark::FFPlayerState(TPlayState AState)
{
    // Only the end of the file is handled; a pause or a resume has already set the buttons through
    // the click handlers.
    if (AState != psEnd)
        return;
    // The file stays open, paused at its start; play goes on from there.
    RewindPausedAtStart(FFPlayer, *trcPreview);
    spdBtnPlay->setEnabled(true);
    spdBtnPause->setEnabled(false);
    trcPreview->ClearSelection();
    // The bar stays disabled until play is pressed again.
    trcPreview->setEnabled(false);
}

void TfrmWaterMark::ApplicationEvents1Message()
{
    // Seeks to the time the bar's position stands for in FileDuration.
    SeekToBar(FFPlayer, *trcPreview, FileDuration);
}

void TfrmWaterMark::spdBtnPlayClick()
{
    // Resumes from where the player is paused, which after the end of the file is its start, so
    // the bar is enabled again here.
    FFPlayer.Resume();
    spdBtnPlay->setEnabled(false);
    spdBtnPause->setEnabled(true);
    trcPreview->setEnabled(true);
}

void TfrmWaterMark::spdBtnPauseClick()
{
    FFPlayer.Pause();
    spdBtnPause->setEnabled(false);
    spdBtnPlay->setEnabled(true);
}
