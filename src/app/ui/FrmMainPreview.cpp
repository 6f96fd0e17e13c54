// The preview panel of the main window: the player rendering into pan1, its
// buttons, time labels, seek bar, volume and mute.
#include "app/ui/FrmMain.h"

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "jobs/Snapshot.h"
#include "platform/ShellOpener.h"
#include "player/PlayTime.h"
#include "player/ui/PreviewSeeking.h"
#include "probe/AVProbe.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <utility>

namespace {

const QString SettingsSection = QStringLiteral("settings");
const QString ZeroTime = QStringLiteral("00:00:00");
constexpr int VolumeOutOfRange = 64;

} // namespace

void TfrmMain::BindPreviewPanel()
{
    connect(imgbtnPlay, &QToolButton::clicked, this, &TfrmMain::imgbtnPlayClick);
    connect(imgbtnPAuse, &QToolButton::clicked, this, &TfrmMain::imgbtnPauseClick);
    connect(imgbtnStop, &QToolButton::clicked, this, &TfrmMain::imgbtnStopClick);
    connect(imgbtnSnap, &QToolButton::clicked, this, &TfrmMain::imgbtnSnapClick);
    connect(lvFiles, &QTreeWidget::itemDoubleClicked, this, &TfrmMain::lvFilesDblClick);
    connect(trcPreview, &QSlider::valueChanged, this, &TfrmMain::trcPreviewChange);
    connect(trcVolume, &QSlider::valueChanged, this, &TfrmMain::trcVolumeChange);
    // clicked, not toggled: showing the stored state writes nothing back.
    connect(ckMute, &QCheckBox::clicked, this, &TfrmMain::ckMuteClick);

    // Effects are shown by the editors' previews only.
    FFPlayer.SetHook(false);
    FFPlayer.OnFileOpen = [this](QObject*, qint64 ADuration, int AFrameWidth, int AFrameHeight,
                                 int& AScreenWidth, int& AScreenHeight) {
        FFPlayerFileOpen(ADuration, AFrameWidth, AFrameHeight, AScreenWidth, AScreenHeight);
    };
    FFPlayer.OnPosition = [this](QObject*, qint64 APTS) { FFPlayerPosition(APTS); };
    FFPlayer.OnState = [this](QObject*, TPlayState AState) { FFPlayerState(AState); };

    // Start-up goes on without them: only the preview is missing.
    LoadPlayerLibraries();
}

void TfrmMain::ShutDownPreview()
{
    FFPlayer.Stop(true);
    FFPlayer.OnFileOpen = nullptr;
    FFPlayer.OnPosition = nullptr;
    FFPlayer.OnState = nullptr;
}

bool TfrmMain::LoadPlayerLibraries()
{
    if (FFPlayer.EnsureLibrariesLoaded(LibAVFolder()))
        return true;
    mmoLog->appendPlainText(FFPlayer.LastErrMsg());
    return false;
}

void TfrmMain::ShowStoredVolume()
{
    const IniFile settings = Settings();
    trcVolume->setRange(0, MaxAudioVolume);
    const int volume = settings.ReadInteger(SettingsSection, QStringLiteral("volume"), 0);
    trcVolume->setValue(volume >= 0 && volume <= MaxAudioVolume ? volume : VolumeOutOfRange);
    const int mute = settings.ReadInteger(SettingsSection, QStringLiteral("mute"), 0);
    if (mute == 1)
        ckMute->setChecked(true);
    else if (mute == 0)
        ckMute->setChecked(false);
    // Also when the bar did not move (a stored 0 leaves it where it was):
    // the player starts at full volume otherwise.
    FFPlayer.SetAudioVolume(trcVolume->value());
    FFPlayer.SetMute(ckMute->isChecked());
}

void TfrmMain::ShowPreviewLook(TPreviewLook look)
{
    const bool stopped = look == TPreviewLook::Stopped;
    imgbtnPlay->setEnabled(look != TPreviewLook::Playing);
    imgbtnPAuse->setEnabled(look == TPreviewLook::Playing);
    imgbtnStop->setEnabled(!stopped);
    imgbtnSnap->setEnabled(!stopped);
    trcPreview->setEnabled(!stopped);
}

void TfrmMain::ClearPreviewTimes()
{
    lblTime->setText(ZeroTime);
    lblPTS->setText(ZeroTime);
}

void TfrmMain::imgbtnPlayClick()
{
    if (PreviewPaused) {
        PreviewPaused = false;
        PreviewStopped = false;
        ShowPreviewLook(TPreviewLook::Playing);
        FFPlayer.Resume();
        return;
    }
    if (!LoadPlayerLibraries())
        return;
    PreviewPanel = pan1;
    if (lvFiles->topLevelItemCount() == 0) {
        PlayAfterAdd = true;
        btnAddClick();
        return;
    }
    const QList<QTreeWidgetItem*> selected = lvFiles->selectedItems();
    if (!selected.isEmpty()) {
        PlayRow(selected.first());
        return;
    }
    lvFiles->clearSelection();
    QTreeWidgetItem* first = lvFiles->topLevelItem(0);
    lvFiles->setCurrentItem(first);
    if (first->isSelected())
        PlayRow(first);
}

void TfrmMain::PlayRow(QTreeWidgetItem* row)
{
    // A file that cannot be opened is logged by the player; the panel then
    // shows nothing until stop is pressed.
    FFPlayer.Open(row->text(0), pan1, false);
    PreviewStopped = false;
    PreviewPaused = false;
    ShowPreviewLook(TPreviewLook::Playing);
}

void TfrmMain::PlayAddedFiles()
{
    if (!std::exchange(PlayAfterAdd, false))
        return;
    if (lvFiles->topLevelItemCount() > 0)
        imgbtnPlayClick();
}

void TfrmMain::lvFilesDblClick()
{
    if (!lvFiles->selectedItems().isEmpty())
        imgbtnPlayClick();
}

void TfrmMain::imgbtnPauseClick()
{
    if (PreviewPaused)
        return;
    FFPlayer.Pause();
    PreviewPaused = true;
    PreviewStopped = false;
    ShowPreviewLook(TPreviewLook::Paused);
}

void TfrmMain::imgbtnStopClick()
{
    if (PreviewStopped)
        return;
    StopPreviewPlayer();
}

void TfrmMain::StopPreviewPlayer()
{
    // Unconditionally, unlike the stop button: after the end of a file the
    // player still holds it (paused at its start), and the list or a
    // conversion may be about to change it.
    FFPlayer.Stop(true);
    trcPreview->setValue(0);
    PreviewStopped = true;
    PreviewPaused = false;
    ShowPreviewLook(TPreviewLook::Stopped);
    ClearPreviewTimes();
    pan1->update();
}

void TfrmMain::imgbtnSnapClick()
{
    const QImage* picture = FFPlayer.CurrentFrame();
    if (!picture || picture->width() <= 0)
        return;
    // Copies: the player's picture is only lent until its next call.
    const QImage full = picture->copy();
    const QImage small = full.scaled(pan1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    IniFile settings = Settings();
    Shell().OpenFolder(WriteSnapshot(settings, DefaultOutputFolder(), full, small));
}

void TfrmMain::FFPlayerFileOpen(qint64 ADuration, int AFrameWidth, int AFrameHeight, int& AScreenWidth,
                                int& AScreenHeight)
{
    if (TAVProbe* probe = FFPlayer.AVProbe())
        mmoLog->appendPlainText(probe->InfoText());
    mmoLog->appendPlainText(QString::asprintf("duration: %.2f, frame size: %dx%d",
                                              double(ADuration) / 1000000.0, AFrameWidth, AFrameHeight));
    if (PreviewPanel) {
        AScreenWidth = PreviewPanel->width();
        AScreenHeight = PreviewPanel->height();
    }
    PreviewDuration = ADuration;
    lblPTS->setText(FormatPlayLength(ADuration));
    trcPreview->PrepareForFile(ADuration, 1);
}

void TfrmMain::FFPlayerPosition(qint64 APTS)
{
    // The seek bar does not follow: it would fight a drag in progress.
    lblTime->setText(FormatPlayTime(APTS));
}

void TfrmMain::FFPlayerState(TPlayState AState)
{
    if (AState != psEnd)
        return;
    // The file stays open, paused at its start; play opens it anew.
    RewindPausedAtStart(FFPlayer, *trcPreview);
    PreviewPaused = false;
    PreviewStopped = true;
    ShowPreviewLook(TPreviewLook::Stopped);
    ClearPreviewTimes();
}

void TfrmMain::PreviewMouseReleased(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return;
    // Both run after the bar has taken the release itself, so that its
    // position is final.
    if (watched == trcPreview && trcPreview->isEnabled())
        QMetaObject::invokeMethod(this, &TfrmMain::SeekPreviewToBar, Qt::QueuedConnection);
    else if (watched == trcVolume)
        QMetaObject::invokeMethod(this, &TfrmMain::trcVolumeMouseUp, Qt::QueuedConnection);
}

void TfrmMain::SeekPreviewToBar()
{
    SeekToBar(FFPlayer, *trcPreview, PreviewDuration);
}

void TfrmMain::trcVolumeChange()
{
    FFPlayer.SetAudioVolume(trcVolume->value());
}

void TfrmMain::trcVolumeMouseUp()
{
    Settings().WriteInteger(SettingsSection, QStringLiteral("volume"), trcVolume->value());
}

void TfrmMain::ckMuteClick()
{
    FFPlayer.SetMute(ckMute->isChecked());
    Settings().WriteInteger(SettingsSection, QStringLiteral("mute"), ckMute->isChecked() ? 1 : 0);
}
