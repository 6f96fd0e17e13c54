#pragma once

#include "effects/CropMargins.h"
#include "jobs/RecordPreview.h"
#include "player/TCustomPlayer.h"

#include <QDialog>
#include <QImage>
#include <QRect>

#include <atomic>
#include <mutex>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeWidget;
class TFileListItem;
class TRectTracker;
class TSeekBar;
class TSeekBarReleaseFilter;

// The crop editor: plays the list's selected file in a preview with the
// row's stored crop drawn as a green frame, lets the user set the margins to
// cut with a rectangle over the picture or four margin fields (in preview
// pixels), and on Ok stores them in the row's record, also converted to even
// source pixels. Created for one use and shown modally.
class TfrmCrop : public QDialog
{
public:
    explicit TfrmCrop(QTreeWidget* lvFiles, QWidget* parent = nullptr);
    ~TfrmCrop() override;

    // ---- controls
    QLabel* imgPreview;
    TRectTracker* RectTracker;
    QGroupBox* grpCropSize;
    QSpinBox* spedUp;
    QSpinBox* spedDown;
    QSpinBox* spedLeft;
    QSpinBox* spedRight;
    QPushButton* btnReset;
    QPushButton* btnDefault;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QToolButton* imgbtnPlay;
    QToolButton* imgbtnpause;
    TSeekBar* trcPreview;
    QLabel* lblSourceName;
    QLabel* lblPTS;
    QLabel* lblLength;
    QWidget* pan1;
    QComboBox* cmbZoom;
    QTimer* Timer;
    TFFPlayer FFPlayer;

    // ---- handlers
    void FormShow();
    void FormCloseQuery();
    void FormClose();
    void btnOkClick();
    void btnCancelClick();
    void btnResetClick();
    void btnDefaultClick();
    void spedUpChange();
    void spedDownChange();
    void spedLeftChange();
    void spedRightChange();
    void RectTrackerMouseDown();
    void RectTrackerMouseMove();
    void imgbtnPlayClick();
    void imgbtnpauseClick();
    void trcPreviewChange();
    void TimerTimer();
    void FFPlayerFileOpen(qint64 ADuration);
    void FFPlayerHook(QImage* ABitmap);
    void FFPlayerPosition(qint64 APTS);
    void FFPlayerState(TPlayState AState);

    // ---- state (main thread unless noted)
    QRect PictureArea; // window coordinates; empty without a picture
    int VideoWidth = 0;
    int VideoHeight = 0;
    qint64 FileDuration = 0;
    // Read by the hook on the video thread: it draws unless the file ended.
    std::atomic<bool> Paused{true};
    std::atomic<bool> Stopped{true};
    bool Dragging = false;    // the fields are being set from the rectangle
    TCropMargins LastMargins; // the last accepted margin values
    QRect DragStartBounds;    // the rectangle when the mouse went down on it
    bool PositionGuard = false;
    // The row's file opened when the window was shown; without it Ok leaves
    // the record be.
    bool FFileOpened = false;

    // A copy of the latest processed frame (any thread).
    QImage FrameBitmapCopy() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void CreateControls();
    void BindHandlers();
    void DetachPlayerHandlers();
    void ShowPicture(const TlvFilesRecord& record);
    void ShowNoPicture();
    TCropMargins FieldMargins() const;
    void ShowMarginsInFields(const TCropMargins& margins);
    void MarginFieldChanged(TCropSide side, QSpinBox* field);
    void SetAllMarginsToZero();
    void ShowPlaying();
    void ShowNotPlaying();
    bool OpenPlayer();

    QTreeWidget* FlvFiles;
    QImage FPreviewCanvas; // what imgPreview shows
    // A child of the window, which alone owns it; gone once the window closes.
    TSeekBarReleaseFilter* FSeekRelease = nullptr;
    bool FClosed = false;

    // What the hook draws, taken from the record when the window opens.
    mutable std::mutex FPreviewLock;
    TRecordPreview FRecordPreview; // --- protected by FPreviewLock

    mutable std::mutex FFrameLock;
    QImage FrameBitmap;       // --- protected by FFrameLock
    bool FFrameFresh = false; // --- protected by FFrameLock
};
