// The crop editor's preview: the player, its hook drawing the row's effects
// and stored crop, the timer that shows the latest frame, and the playback
// controls.
#include "effects/ui/FrmCrop.h"

#include "jobs/FitRect.h"
#include "jobs/ui/FileListItem.h"
#include "player/PlayTime.h"
#include "player/ui/SeekBar.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

constexpr int SeekBarTickInterval = 5;

} // namespace

bool TfrmCrop::OpenPlayer()
{
    TFileListItem* row = EditedFileListRow(FlvFiles);
    if (row == nullptr || !FFPlayer.Open(row->Record().FileName, pan1, false)) {
        imgbtnPlay->setEnabled(false);
        imgbtnpause->setEnabled(false);
        return false;
    }
    Paused = false;
    Stopped = false;
    ShowPlaying();
    return true;
}

void TfrmCrop::ShowPlaying()
{
    imgbtnPlay->setEnabled(false);
    imgbtnpause->setEnabled(true);
}

void TfrmCrop::ShowNotPlaying()
{
    imgbtnPlay->setEnabled(true);
    imgbtnpause->setEnabled(false);
}

void TfrmCrop::imgbtnPlayClick()
{
    if (Stopped) {
        // The file has ended: it plays again from its start.
        OpenPlayer();
        return;
    }
    if (!Paused)
        return;
    FFPlayer.Resume();
    Paused = false;
    Stopped = false;
    ShowPlaying();
}

void TfrmCrop::imgbtnpauseClick()
{
    Paused = true;
    Stopped = false;
    FFPlayer.Pause();
    ShowNotPlaying();
}

void TfrmCrop::FFPlayerState(TPlayState AState)
{
    if (AState == psPause) {
        Paused = true;
        Stopped = false;
        ShowNotPlaying();
    } else if (AState == psEnd) {
        ShowNotPlaying();
        Stopped = true;
        FFPlayer.Seek(0, false, 0);
        FFPlayer.Pause();
    }
}

void TfrmCrop::FFPlayerFileOpen(qint64 ADuration)
{
    FileDuration = ADuration;
    lblLength->setText(FormatPlayLength(ADuration));
    lblPTS->setText(QStringLiteral("0.0"));
    PositionGuard = true;
    trcPreview->PrepareForFile(ADuration, SeekBarTickInterval);
    PositionGuard = false;
}

void TfrmCrop::FFPlayerPosition(qint64 APTS)
{
    lblPTS->setText(FormatPlayLength(APTS));
}

void TfrmCrop::trcPreviewChange()
{
    if (PositionGuard || (QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    const int maximum = trcPreview->maximum();
    if (maximum <= 0 || FileDuration * trcPreview->value() / maximum <= 0)
        return;
    // The ended file stays open, paused at its start: a seek makes it a
    // paused file like any other, whose picture the preview shows and which
    // play goes on from.
    if (Stopped) {
        Paused = true;
        Stopped = false;
    }
    FFPlayer.Seek(0, false, SeekBarTime(trcPreview->value(), maximum, FileDuration));
}

void TfrmCrop::FFPlayerHook(QImage* ABitmap)
{
    // Video thread: no widget and no record here. A picture sought while
    // paused is drawn too, so the preview follows the seek bar; the picture
    // rewound to at the end is not.
    if (Stopped)
        return;
    TRecordPreview preview;
    {
        std::lock_guard<std::mutex> guard(FPreviewLock);
        preview = FRecordPreview;
    }
    // A watermark picture that cannot be read throws: the player logs it and
    // the preview keeps the frame it had.
    DrawRecordPreview(*ABitmap, preview);
    std::lock_guard<std::mutex> guard(FFrameLock);
    FrameBitmap = ABitmap->copy();
    FFrameFresh = true;
}

QImage TfrmCrop::FrameBitmapCopy() const
{
    std::lock_guard<std::mutex> guard(FFrameLock);
    return FrameBitmap.copy();
}

void TfrmCrop::TimerTimer()
{
    QImage frame;
    {
        std::lock_guard<std::mutex> guard(FFrameLock);
        if (!FFrameFresh)
            return;
        FFrameFresh = false;
        frame = FrameBitmap; // shared until the hook's next copy replaces it
    }
    QPainter painter(&FPreviewCanvas);
    DrawFitted(painter, frame);
    painter.end();
    imgPreview->setPixmap(QPixmap::fromImage(FPreviewCanvas));
}
