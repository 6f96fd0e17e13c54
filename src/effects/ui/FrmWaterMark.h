#pragma once

#include "effects/ui/WatermarkPreview.h"
#include "player/TCustomPlayer.h"

#include <QDialog>

#include <atomic>
#include <mutex>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class TColorListBox;
class TFileListItem;
class TSeekBar;
class TSeekBarReleaseFilter;

// The watermark and video-effects editor of one file of the list: the
// watermark text and its font, the watermark picture, the four colour
// effects, and a preview that plays the file with all of them applied as the
// controls stand. "&Ok" writes everything into the row's job record;
// "&Cancel" and closing discard it. Shown modally; opened anew for each use.
class TfrmWaterMark : public QDialog
{
public:
    explicit TfrmWaterMark(QTreeWidget* lvFiles, QWidget* parent = nullptr);
    ~TfrmWaterMark() override;

    // ---- "Add Text"
    QLineEdit* edtFont;
    QFontComboBox* suiFontCmb;
    QComboBox* suiFontSizeCmb;
    TColorListBox* suiColorBoxcmb;
    QCheckBox* suiChkBold;
    QCheckBox* suiChkItalic;
    QCheckBox* suiChkUnderline;
    QCheckBox* suiChkStrikeOut;
    QSlider* trcTextHoriz;
    QLineEdit* edtTextHoriz;
    QSlider* trcTextVert;
    QLineEdit* edtTextVert;
    QPushButton* btnClearText;
    // ---- "Add Image"
    QLineEdit* edtAddImage;
    QPushButton* btnBrows;
    QSlider* trcImageHoriz;
    QLineEdit* edtImageHoriz;
    QSlider* trcImageVert;
    QLineEdit* edtImageVert;
    QSlider* trcImageAlpha;
    QLineEdit* edtImageAlpha;
    QRadioButton* rbTransparent1;
    QRadioButton* rbTransparent2;
    QPushButton* btnClearImage;
    // ---- "Effect"
    QSlider* trcBrightness;
    QSpinBox* spedtBrightness;
    QSlider* trcContrast;
    QSpinBox* spedtContrast;
    QSlider* trcSaturation;
    QSpinBox* spedtSaturation;
    QSlider* trcExposure;
    QSpinBox* spedtExposure;
    QCheckBox* chkProcessText;
    QCheckBox* chkProcessImage;
    QPushButton* btnReset;
    // ---- "Source Preview"
    QFrame* imgPreview;
    QToolButton* spdBtnPlay;
    QToolButton* spdBtnPause;
    TSeekBar* trcPreview;
    QLabel* lblPTS;
    QLabel* lblLength;
    // ---- window
    QTabWidget* pgcSettings;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    TFFPlayer FFPlayer;

    // The pixel positions the preview computed for the last picture it
    // processed (0 until then). Written on the video thread.
    std::atomic<int> PreviewTextX{0};
    std::atomic<int> PreviewTextY{0};
    std::atomic<int> PreviewImageX{0};
    std::atomic<int> PreviewImageY{0};

    // The preview's drawing of one picture; the player calls it on its video
    // thread for every shown picture (public for tests, which hand it frames).
    void FFPlayerHook(QImage* ABitmap);

    // Handlers.
    void btnOkClick();
    void btnCancelClick();
    void btnBrowsClick();
    void btnClearTextClick();
    void btnClearImageClick();
    void btnResetClick();
    void spdBtnPlayClick();
    void spdBtnPauseClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way the window closes (Ok, Cancel, Escape, the title bar) ends here.
    void done(int result) override;

private:
    void CreateControls();
    QWidget* CreateTextPage();
    QWidget* CreateImagePage();
    QWidget* CreateEffectPage();
    QWidget* CreatePreviewPage();
    void BindHandlers();

    void FormShow();
    void ShowRecord();
    void OpenPreview();
    void FormCloseQuery();
    void StopPreview(bool wait);

    void edtFontChange();
    void edtAddImageChange();
    void suiFontCmbChange();
    void suiFontSizeCmbChange();
    void suiColorBoxcmbChange();
    void SetFontStyle(void (QFont::*setStyle)(bool), bool on);
    void SetSliderPosition(QSlider* slider, QLineEdit* box, int position);
    void ApplyFontChoiceToText();
    int ChosenFontSize() const;
    void ShowTextColor(const QColor& color);

    // The preview's copy of the controls, refreshed after every change.
    void TakePreviewSettings();

    void FFPlayerFileOpen(qint64 ADuration, int& AScreenWidth, int& AScreenHeight);
    void FFPlayerPosition(qint64 APTS);
    void FFPlayerState(TPlayState AState);
    void ApplicationEvents1Message();

    QTreeWidget* FFiles;
    TFileListItem* FRow = nullptr;
    bool FShown = false;
    qint64 FileDuration = 0;

    // Read by the video thread; written by the main thread on every change.
    std::mutex FPreviewLock;
    TWatermarkPreviewSettings FPreviewSettings; // --- protected by FPreviewLock
    // The size of the last picture the preview processed, 0 x 0 until then.
    std::atomic<int> FPreviewFrameWidth{0};
    std::atomic<int> FPreviewFrameHeight{0};

    TSeekBarReleaseFilter* ApplicationEvents1 = nullptr;
    QTimer* FPausedRedraw = nullptr; // redraws a paused picture after a change
};
