#pragma once

#include "jobs/RecordPreview.h"
#include "player/TCustomPlayer.h"

#include <QDialog>

#include <atomic>
#include <mutex>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TSeekBar;
class TSeekBarReleaseFilter;

// The trim editor: plays the selected row's file with the row's effects
// drawn on it, and takes the current position as the start or the end of the
// part to convert. Ok writes StartTime and TrimDuration into the row's job
// record and updates its "Trimmed Length" column. Made once and shown
// modally again and again: each showing opens the file from its beginning
// and starts from the marks stored in the record.
class TfrmTrim : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FormWidth = 615;
    static constexpr int FormHeight = 435;
    static constexpr int PreviewWidth = 372;
    static constexpr int PreviewHeight = 260;
    static constexpr int ShortenedNameWidth = 290;

    explicit TfrmTrim(QTreeWidget* lvFiles, QWidget* parent = nullptr);
    ~TfrmTrim() override;

    QFrame* imgPreview;
    TSeekBar* trcPreview;
    QLabel* lblSourceName;
    QLabel* lblPTS;
    QLabel* lblLength;
    QToolButton* imgbtnPlay;
    QToolButton* imgbtnpause;
    QLineEdit* edtStart;
    QLineEdit* edtEnd;
    QLineEdit* edtTrimLength;
    QPushButton* btnOk1;
    QPushButton* btnOk2;
    QPushButton* btnReset;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnDefault;

    TFFPlayer FFPlayer;

    // ---- window state (main thread)
    qint64 TrimStart = 0;
    qint64 TrimEnd = 0;
    qint64 FileDuration = 0;
    // This showing opened the row's file; without it Ok leaves the record be.
    bool FFileOpened = false;
    // Set by the end of the file until play is pressed or the window is
    // shown again; read by the hook on the player's video thread.
    std::atomic<bool> PreviewEnded{false};

public slots:
    void btnOk1Click();
    void btnOk2Click();
    void btnResetClick();
    void btnDefaultClick();
    void btnOkClick();
    void btnCancelClick();
    void imgbtnPlayClick();
    void imgbtnpauseClick();
    void trcPreviewChange();

public:
    // The player's events (FFPlayerHook on its video thread, the others on
    // the main thread).
    void FFPlayerFileOpen(qint64 ADuration, int AFrameWidth, int AFrameHeight, int& AScreenWidth,
                          int& AScreenHeight);
    void FFPlayerPosition(qint64 APTS);
    void FFPlayerState(TPlayState AState);
    void FFPlayerHook(QObject* Sender, QImage* ABitmap, qint64 APTS);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void CreateControls();
    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    // The message filter's release over trcPreview: seek to the bar's time.
    void ApplicationEvents1Message();
    // The player's position as the start or end mark, shown in its box.
    void TakePositionAs(qint64& mark, QLineEdit* box);
    void ShowPlaying(bool playing);
    void ShowSelection();
    void ShowSourceName(const QString& fileName);

    QTreeWidget* FlvFiles;
    TSeekBarReleaseFilter* FSeekFilter;

    // What the hook draws: the row's effects, taken when the window is shown.
    std::mutex FPreviewLock;
    TRecordPreview FPreview; // --- protected by FPreviewLock
};
