// The watermark editor's controls and their arrangement: the three settings
// pages on the left, the preview page on the right, Ok and Cancel below.
#include "effects/ui/ColorListBox.h"
#include "effects/ui/FrmWaterMark.h"
#include "player/ui/SeekBar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The preview frame is fixed at 364 by 236 pixels, so the settings tabs, not the preview, take any
// extra width the window gets.
constexpr int PreviewWidth = 364;
constexpr int PreviewHeight = 236;
// The read-only position boxes are this wide, and the arrow spin edits are 24 pixels wider, 72 in
// all.
constexpr int CompanionBoxWidth = 48;

// Every slider here is horizontal, and each range used includes 0, so a new slider starts at 0.
QSlider* NewSlider(QWidget* parent, int minimum, int maximum)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    return slider;
}

// The read-only box that shows a slider's position.
QLineEdit* NewPositionBox(QWidget* parent)
{
    // Starts as "0" to match a new slider's position; being read-only, it shows only what the code
    // writes into it.
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setReadOnly(true);
    box->setFixedWidth(CompanionBoxWidth);
    return box;
}

// A spin edit whose arrows work but whose number cannot be typed.
QSpinBox* NewArrowSpin(QWidget* parent, int minimum, int maximum)
{
    // The spin box's inner line edit is looked up and made read-only, so the number changes only
    // by the arrows or by code; if no inner edit is found, the number stays typeable.
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    spin->setFixedWidth(CompanionBoxWidth + 24);
    return spin;
}

// One row of a page's grid: caption, slider, companion and an optional unit.
void AddSliderRow(QGridLayout* grid, int row, const QString& caption, QSlider* slider, QWidget* companion,
                  const QString& unit = QString())
{
    // Columns are fixed across the three pages: caption 0, slider 1, companion 2, unit 3. The
    // label is created without a parent and is reparented to the page when the grid adds it.
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(companion, row, 2);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit), row, 3);
}

} // namespace

void TfrmWaterMark::CreateControls()
{
    // The tab order sets the indexes: 0 is "Add Text", 1 is "Add Image" and 2 is "Effect".
    pgcSettings = new QTabWidget(this);
    pgcSettings->addTab(CreateTextPage(), QStringLiteral("Add Text"));
    pgcSettings->addTab(CreateImagePage(), QStringLiteral("Add Image"));
    pgcSettings->addTab(CreateEffectPage(), QStringLiteral("Effect"));
    // Index 1, so the dialog opens on the "Add Image" page.
    pgcSettings->setCurrentIndex(1);

    // A second tab widget holds only the preview page and is not kept as a member; the dialog owns
    // it as its parent.
    auto* pgcPreview = new QTabWidget(this);
    pgcPreview->addTab(CreatePreviewPage(), QStringLiteral("Source Preview"));

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    // As the default button, Ok is pressed by Enter.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);

    auto* pages = new QHBoxLayout;
    // Stretch 1 gives spare width to the settings tabs, while the fixed-size preview keeps its
    // size.
    pages->addWidget(pgcSettings, 1);
    pages->addWidget(pgcPreview);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    // Passing the dialog installs this layout as the window's own layout, which holds the two
    // rows.
    auto* main = new QVBoxLayout(this);
    main->addLayout(pages);
    main->addLayout(buttons);
    // Sized now: the showing opens the file and handles events before the
    // window would have taken its size from the layout, and it then showed
    // at the platform's default size.
    resize(sizeHint());
}

QWidget* TfrmWaterMark::CreateTextPage()
{
    // The page is made without a parent; addTab in CreateControls reparents it to the tab widget,
    // so this must run before that call.
    auto* page = new QWidget;
    edtFont = new QLineEdit(page);
    suiFontCmb = new QFontComboBox(page);
    suiFontSizeCmb = new QComboBox(page);
    suiColorBoxcmb = new TColorListBox(page);
    suiChkBold = new QCheckBox(QStringLiteral("Bold"), page);
    suiChkItalic = new QCheckBox(QStringLiteral("Italic"), page);
    suiChkUnderline = new QCheckBox(QStringLiteral("Underline"), page);
    suiChkStrikeOut = new QCheckBox(QStringLiteral("StrikeOut"), page);
    // Text positions are percentages from 0 to 100, as the "%" unit in their rows shows.
    trcTextHoriz = NewSlider(page, 0, 100);
    edtTextHoriz = NewPositionBox(page);
    trcTextVert = NewSlider(page, 0, 100);
    edtTextVert = NewPositionBox(page);
    btnClearText = new QPushButton(QStringLiteral("Clear Text"), page);

    auto* grid = new QGridLayout(page);
    // The font line and font box each span all four grid columns, above the caption rows.
    grid->addWidget(edtFont, 0, 0, 1, 4);
    grid->addWidget(suiFontCmb, 1, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Font Size:")), 2, 0);
    grid->addWidget(suiFontSizeCmb, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Font Color:")), 3, 0);
    grid->addWidget(suiColorBoxcmb, 3, 1);
    auto* styles = new QHBoxLayout;
    for (QCheckBox* box : {suiChkBold, suiChkItalic, suiChkUnderline, suiChkStrikeOut})
        styles->addWidget(box);
    grid->addLayout(styles, 4, 0, 1, 4);
    AddSliderRow(grid, 5, QStringLiteral("Horizontal Position:"), trcTextHoriz, edtTextHoriz,
                 QStringLiteral("%"));
    AddSliderRow(grid, 6, QStringLiteral("Vertical Position:"), trcTextVert, edtTextVert,
                 QStringLiteral("%"));
    // Clear Text goes in the unit column, aligned right under the position rows.
    grid->addWidget(btnClearText, 7, 3, Qt::AlignRight);
    // The empty stretching row below the last control takes spare height, so the controls stay
    // packed at the top.
    grid->setRowStretch(8, 1);
    return page;
}

QWidget* TfrmWaterMark::CreateImagePage()
{
    auto* page = new QWidget;
    edtAddImage = new QLineEdit(page);
    // The image path cannot be typed into; it shows only what the code writes.
    edtAddImage->setReadOnly(true);
    btnBrows = new QPushButton(QStringLiteral("&Brows"), page);
    trcImageHoriz = NewSlider(page, 0, 100);
    edtImageHoriz = NewPositionBox(page);
    trcImageVert = NewSlider(page, 0, 100);
    edtImageVert = NewPositionBox(page);
    // Transparency runs from 0 to 255 and has no unit label.
    trcImageAlpha = NewSlider(page, 0, 255);
    edtImageAlpha = NewPositionBox(page);
    rbTransparent1 = new QRadioButton(QStringLiteral("Transparent style 1"), page);
    rbTransparent2 = new QRadioButton(QStringLiteral("Transparent style 2"), page);
    // The two radio buttons share the page as parent, so Qt makes them exclusive; style 1 starts
    // selected.
    rbTransparent1->setChecked(true);
    btnClearImage = new QPushButton(QStringLiteral("Clear Image"), page);

    auto* grid = new QGridLayout(page);
    auto* path = new QHBoxLayout;
    path->addWidget(edtAddImage, 1);
    path->addWidget(btnBrows);
    grid->addLayout(path, 0, 0, 1, 4);
    AddSliderRow(grid, 1, QStringLiteral("Horizontal Position:"), trcImageHoriz, edtImageHoriz,
                 QStringLiteral("%"));
    AddSliderRow(grid, 2, QStringLiteral("Vertical Position:"), trcImageVert, edtImageVert,
                 QStringLiteral("%"));
    AddSliderRow(grid, 3, QStringLiteral("Transparency:"), trcImageAlpha, edtImageAlpha);
    grid->addWidget(rbTransparent1, 4, 0, 1, 2);
    grid->addWidget(rbTransparent2, 5, 0, 1, 2);
    grid->addWidget(btnClearImage, 6, 3, Qt::AlignRight);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* TfrmWaterMark::CreateEffectPage()
{
    auto* page = new QWidget;
    // Brightness and saturation run from 0 to 512, contrast from -100 to 100 and exposure from
    // -255 to 512. Each spin edit gets the same range as its slider.
    trcBrightness = NewSlider(page, 0, 512);
    spedtBrightness = NewArrowSpin(page, 0, 512);
    trcContrast = NewSlider(page, -100, 100);
    spedtContrast = NewArrowSpin(page, -100, 100);
    trcSaturation = NewSlider(page, 0, 512);
    spedtSaturation = NewArrowSpin(page, 0, 512);
    trcExposure = NewSlider(page, -255, 512);
    spedtExposure = NewArrowSpin(page, -255, 512);
    chkProcessText = new QCheckBox(QStringLiteral("Process  Added Text"), page);
    chkProcessImage = new QCheckBox(QStringLiteral("Process  Added Image"), page);
    btnReset = new QPushButton(QStringLiteral("Reset"), page);

    auto* grid = new QGridLayout(page);
    AddSliderRow(grid, 0, QStringLiteral("Brightness:"), trcBrightness, spedtBrightness);
    AddSliderRow(grid, 1, QStringLiteral("Contrast:"), trcContrast, spedtContrast);
    AddSliderRow(grid, 2, QStringLiteral("Saturation:"), trcSaturation, spedtSaturation);
    AddSliderRow(grid, 3, QStringLiteral("Exposure:"), trcExposure, spedtExposure);
    grid->addWidget(chkProcessText, 4, 0, 1, 2);
    grid->addWidget(chkProcessImage, 5, 0, 1, 2);
    // This page has no unit column, so Reset sits in the companion column.
    grid->addWidget(btnReset, 6, 2, Qt::AlignRight);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* TfrmWaterMark::CreatePreviewPage()
{
    auto* page = new QWidget;
    imgPreview = new QFrame(page);
    // Auto-fill with a black Window colour paints the frame black wherever no picture is drawn.
    imgPreview->setFixedSize(PreviewWidth, PreviewHeight);
    imgPreview->setAutoFillBackground(true);
    QPalette black = imgPreview->palette();
    black.setColor(QPalette::Window, Qt::black);
    imgPreview->setPalette(black);

    spdBtnPlay = new QToolButton(page);
    // The icons come from the dialog's current style.
    spdBtnPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    spdBtnPlay->setToolTip(QStringLiteral("play"));
    spdBtnPause = new QToolButton(page);
    spdBtnPause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    spdBtnPause->setToolTip(QStringLiteral("pause"));
    // Pause starts disabled and Play enabled.
    spdBtnPause->setEnabled(false);
    trcPreview = new TSeekBar(page);
    trcPreview->setObjectName(QStringLiteral("trcPreview"));
    lblPTS = new QLabel(page);
    lblLength = new QLabel(page);

    auto* controls = new QHBoxLayout;
    controls->addWidget(spdBtnPlay);
    controls->addWidget(spdBtnPause);
    // Stretch 1 lets the seek bar take all the width the two buttons leave.
    controls->addWidget(trcPreview, 1);
    auto* times = new QHBoxLayout;
    times->addWidget(lblPTS);
    // The stretch pushes lblLength to the right edge, opposite lblPTS.
    times->addStretch(1);
    times->addWidget(lblLength);
    auto* column = new QVBoxLayout(page);
    column->addWidget(imgPreview);
    column->addLayout(controls);
    column->addLayout(times);
    // The trailing stretch keeps the preview and its controls at the top of the page.
    column->addStretch(1);
    return page;
}
