#pragma once

#include "media/FFBaseComponent.h"
#include "media/FrameToBitmap.h"
#include "media/GuardedHandler.h"
#include "media/LogLevel.h"
#include "media/ManualResetEvent.h"
#include "player/DisplayEvents.h"
#include "player/DisplaySurface.h"
#include "player/NotificationRing.h"
#include "player/PlaybackStatistics.h"
#include "player/PlayerThreads.h"
#include "player/PlayerTypes.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class TAVProbe;
class TPlayback;

// Plays one media file at a time into a window of the owner, with sound. It
// tells its owner when a file was opened (duration and picture size; the
// owner may choose the display size), where playback is and when the play
// state changes; with Hook on, every picture passes through OnHook as a
// 24-bit bitmap before it is shown; CurrentFrame gives the picture on screen.
//
// Threads: Open, Stop, Pause, Resume, Seek, SeekBy and CurrentFrame are
// called on the owner's (main) thread, which keeps running main-thread calls
// and window messages while they wait. Behind an open file run the playback's
// threads (TPlayback), the display thread (TPlayThread: the event loop that
// draws) and the notification thread (TEventThread: OnPosition and OnState,
// in the main thread when TriggerEventInMainThread). OnHook runs on the video
// decoding thread.
class TCustomPlayer : public TFFBaseComponent
{
public:
    explicit TCustomPlayer(QObject* owner = nullptr);
    ~TCustomPlayer() override;
    TCustomPlayer(const TCustomPlayer&) = delete;
    TCustomPlayer& operator=(const TCustomPlayer&) = delete;

    // ---- events
    TGuardedHandler<TFileOpenEvent> OnFileOpen;
    TGuardedHandler<THookEvent> OnHook;
    TGuardedHandler<TPositionEvent> OnPosition;
    TGuardedHandler<TPlayStateEvent> OnState;

    // ---- operations
    // Stops what plays, opens the file and plays it into window (a QWidget
    // of the owner; null: a window of its own where widgets exist, else no
    // display). Paused: decodes two pictures, shows the first, reports
    // psPause. False with the reason in LastErrMsg.
    bool Open(const QString& fileName, QObject* screenHandle = nullptr, bool paused = false);
    // Ends playback; with wait, returns only when it has ended (within a few
    // seconds even when the reader is stuck in a read).
    void Stop(bool wait);
    void Pause();
    void Resume();
    // flags: 1 backward, 2 byte position, 4 any frame (SeekAnyFrame). pts in
    // microseconds from the file's start (or a byte position with flag 2).
    static constexpr quint8 SeekAnyFrame = 4;
    void Seek(quint8 flags, bool wait, qint64 pts);
    void SeekBy(quint8 flags, bool wait, double seconds);
    // The picture now on screen (0 x 0 without a video); owned by the player
    // until the next call, the next Open or the player's end.
    QImage* CurrentFrame();
    QImage* CurrentFrameAt(qint64& pts);
    // While paused with Hook on: the picture on screen passes through OnHook
    // again, from the picture as decoded, and is shown anew; an owner whose
    // drawing changed shows the change without playing on. OnHook runs on
    // the calling (owner's) thread here. False when nothing was redrawn.
    bool RedrawPausedPicture();

    // ---- state
    qint64 Position() const { return FPosition.load(); } // -1 when nothing plays
    TPlayState State() const { return FState.load(); }
    QString FileName() const;
    TAVProbe* AVProbe() const { return FProbe.get(); }
    // Pictures shown and dropped (measurements; not reset by Open).
    TPlaybackStatistics& Statistics() { return FStatistics; }

    // The longest file name Open takes, in UTF-16 units.
    static constexpr int MaxFileNameLength = 1023;

protected:
    // ---- properties (TFFPlayer publishes them)
    float AspectRatio() const { return FAspectRatio.load(); }
    void SetAspectRatio(float ratio);
    TAudioDriver AudioDriver() const { return FAudioDriver.load(); }
    void SetAudioDriver(TAudioDriver driver) { FAudioDriver = driver; }
    TAudioVolume AudioVolume() const { return FAudioVolume.load(); }
    void SetAudioVolume(TAudioVolume volume);
    bool DisableAudio() const { return FDisableAudio.load(); }
    void SetDisableAudio(bool disable) { FDisableAudio = disable; }
    bool DisableVideo() const { return FDisableVideo.load(); }
    void SetDisableVideo(bool disable) { FDisableVideo = disable; }
    bool DisableDisplay() const { return FDisableDisplay.load(); }
    void SetDisableDisplay(bool disable) { FDisableDisplay = disable; }
    bool Mute() const { return FMute.load(); }
    void SetMute(bool mute) { FMute = mute; }
    int FrameWidth() const { return FFrameWidth.load(); }
    void SetFrameWidth(int width) { FFrameWidth = width; }
    int FrameHeight() const { return FFrameHeight.load(); }
    void SetFrameHeight(int height) { FFrameHeight = height; }
    bool Hook() const { return FHook.load(); }
    void SetHook(bool hook) { FHook = hook; }
    int ScreenWidth() const { return FScreenWidth.load(); }
    void SetScreenWidth(int width) { FScreenWidth = width; }
    int ScreenHeight() const { return FScreenHeight.load(); }
    void SetScreenHeight(int height) { FScreenHeight = height; }
    bool TriggerEventInMainThread() const { return FTriggerEventInMainThread.load(); }
    void SetTriggerEventInMainThread(bool inMainThread) { FTriggerEventInMainThread = inMainThread; }
    TVideoDriver VideoDriver() const { return FVideoDriver.load(); }
    void SetVideoDriver(TVideoDriver driver) { FVideoDriver = driver; }

private:
    friend class TPlayback;
    friend class TReader;
    friend class TVideoDecoder;
    friend class TSubtitleDecoder;
    friend class TAudioOutput;
    friend class TPlayThread;
    friend class TEventThread;

    // TCustomPlayer.cpp
    // Logs the text with the player as sender; store: also into LastErrMsg.
    void Fail(const QString& text, bool store, TLogLevel level = llError);
    void DeliverFileOpen(TPlayback& playback);
    // The playback now open, if any (any thread; the object stays valid while held).
    std::shared_ptr<TPlayback> LivePlayback() const;
    void EndPlayback(); // with FPlayerLock held
    void WaitForThreadsToEnd();
    void RequestSeek(TPlayback& playback, int64_t target, int64_t range, int flags, bool wait);

    // PlayerEvents.cpp
    void SetState(TPlayState state);
    void RunEventThread();
    void ReportPosition(TPlayback& playback);
    // The hook of one picture (video decoding thread); false when the
    // handler failed and its drawing is not to be used.
    bool RunHook(QImage* bitmap, qint64 pts);

    // DisplayThread.cpp
    void RunPlayThread();
    void RunDisplayLoop();

    // ---- property values (read by the playback's threads)
    std::atomic<float> FAspectRatio{0};
    std::atomic<TAudioDriver> FAudioDriver{adDefault};
    std::atomic<TAudioVolume> FAudioVolume{MaxAudioVolume};
    std::atomic<bool> FDisableAudio{false};
    std::atomic<bool> FDisableVideo{false};
    std::atomic<bool> FDisableDisplay{false};
    std::atomic<bool> FMute{false};
    std::atomic<int> FFrameWidth{0}, FFrameHeight{0};
    std::atomic<bool> FHook{false};
    std::atomic<int> FScreenWidth{0}, FScreenHeight{0};
    std::atomic<bool> FTriggerEventInMainThread{true};
    std::atomic<TVideoDriver> FVideoDriver{vdDefault};

    // ---- state
    std::atomic<qint64> FPosition{-1};
    std::atomic<TPlayState> FState{psStop};
    QString FFileName;           // owner's thread
    QObject* FWindow = nullptr;  // owner's thread
    std::unique_ptr<TAVProbe> FProbe;

    // ---- the playback. The owner's thread creates it; it is ended by the
    // display thread (quit) or by Stop forcing the end, both holding
    // FPlayerLock, which serialises the display thread's events with a
    // forced end. FPlaybackRefLock guards only the pointer, never held long.
    std::mutex FPlayerLock;
    mutable std::mutex FPlaybackRefLock;
    std::shared_ptr<TPlayback> FPlayback; // --- protected by FPlaybackRefLock

    // ---- signals (all initially set)
    TManualResetEvent FSeekDone{true};
    TManualResetEvent FFrameShown{true};
    TManualResetEvent FPlayThreadDone{true};
    TManualResetEvent FEventThreadDone{true};
    std::atomic<bool> FSeeking{false}; // a seek was asked and its picture not yet shown

    // ---- position reporting (display thread and video decoder)
    std::mutex FReportLock;
    qint64 FLastReported = 0;      // --- protected by FReportLock
    bool FLastReportedKnown = false; // --- protected by FReportLock

    // ---- threads
    TDisplayEventQueue FDisplayEvents;
    std::unique_ptr<IDisplaySurface> FSurface; // owner's thread makes and frees it
    std::unique_ptr<TPlayThread> FPlayThread;   // owner's thread makes and joins it
    std::unique_ptr<TEventThread> FEventThread; // owner's thread makes and joins it
    TNotificationRing FNotifications;

    TPlaybackStatistics FStatistics;

    // ---- CurrentFrame (owner's thread)
    TFrameToBitmap FSnapshotConverter;
    QImage FSnapshot;

    // ---- RedrawPausedPicture (owner's thread)
    TFrameToBitmap FRedrawConverter;
    SwsContextPtr FRedrawFromRgb;
};

// The player every window uses: TCustomPlayer with its properties published.
class TFFPlayer : public TCustomPlayer
{
public:
    using TCustomPlayer::TCustomPlayer;

    using TCustomPlayer::AspectRatio;
    using TCustomPlayer::AudioDriver;
    using TCustomPlayer::AudioVolume;
    using TCustomPlayer::DisableAudio;
    using TCustomPlayer::DisableDisplay;
    using TCustomPlayer::DisableVideo;
    using TCustomPlayer::FrameHeight;
    using TCustomPlayer::FrameWidth;
    using TCustomPlayer::Hook;
    using TCustomPlayer::Mute;
    using TCustomPlayer::ScreenHeight;
    using TCustomPlayer::ScreenWidth;
    using TCustomPlayer::SetAspectRatio;
    using TCustomPlayer::SetAudioDriver;
    using TCustomPlayer::SetAudioVolume;
    using TCustomPlayer::SetDisableAudio;
    using TCustomPlayer::SetDisableDisplay;
    using TCustomPlayer::SetDisableVideo;
    using TCustomPlayer::SetFrameHeight;
    using TCustomPlayer::SetFrameWidth;
    using TCustomPlayer::SetHook;
    using TCustomPlayer::SetMute;
    using TCustomPlayer::SetScreenHeight;
    using TCustomPlayer::SetScreenWidth;
    using TCustomPlayer::SetTriggerEventInMainThread;
    using TCustomPlayer::SetVideoDriver;
    using TCustomPlayer::TriggerEventInMainThread;
    using TCustomPlayer::VideoDriver;
};
