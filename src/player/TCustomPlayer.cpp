// The player's operations: opening a file into a window, stopping, pausing,
// seeking and taking the picture on screen.

#include "player/TCustomPlayer.h"

#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "media/LibraryTypes.h"
#include "media/MainThread.h"
#include "player/Playback.h"
#include "probe/AVProbe.h"

#include <SDL.h>

#include <chrono>
#include <thread>
#include <new>
#include <system_error>
#include <cmath>

namespace {

// StopStep bounds each wait for the display thread, and each attempt at the player lock, in one
// pass of Stop.
constexpr auto StopStep = std::chrono::milliseconds(100);
constexpr int ForcedEndWhenReading = 10; // counted passes of Stop before it ends a reader stuck in a read
constexpr int ForcedEndAlways = 20;      // counted passes of Stop before it ends the playback itself
// These are the steps of the pumping waits: seeks wait in 100 ms steps and thread ends in 10 ms
// steps.
constexpr int SeekWaitStepMs = 100;
constexpr int ThreadWaitStepMs = 10;

// The sound driver SDL is to use; the default is SDL's own choice (which
// follows SDL_AUDIODRIVER in the environment).
void ChooseSoundDriver(TAudioDriver driver)
{
    // The hint must be set before the sound device is opened, which happens on the reader thread
    // after Open.
    switch (driver) {
    case adDirectSound:
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio");
        break;
    case adWaveOut:
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa");
        break;
    default:
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        break;
    }
}

// Takes the lock if it comes free within the time. Polled, not a timed
// mutex: the display thread holds the lock only for one event at a time.
bool TryLockFor(std::mutex& lock, std::chrono::milliseconds time)
{
    // The lock is retried every millisecond until the deadline. It returns true only with the lock
    // held, and the caller must unlock it.
    const auto until = std::chrono::steady_clock::now() + time;
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TCustomPlayer::TCustomPlayer(QObject* owner)
    : TFFBaseComponent(PlayerLibraries, owner), FProbe(std::make_unique<TAVProbe>())
{
}

// The handlers are cleared first, so no event reaches the owner while the playback and threads are
// torn down.
TCustomPlayer::~TCustomPlayer()
{
    OnPosition = TPositionEvent();
    OnState = TPlayStateEvent();
    OnHook = THookEvent();
    Stop(true);
    WaitForThreadsToEnd();
}

// With store false the text is only logged, which is how the reader reports stream errors.
void TCustomPlayer::Fail(const QString& text, bool store, TLogLevel level)
{
    if (store)
        SetLastErrMsg(text);
    DefaultLogger()->Log(this, level, text);
}

QString TCustomPlayer::FileName() const
{
    return FFileName;
}

// The copy is taken under the lock, so the caller keeps the playback alive even if EndPlayback
// drops FPlayback meanwhile.
std::shared_ptr<TPlayback> TCustomPlayer::LivePlayback() const
{
    std::lock_guard<std::mutex> guard(FPlaybackRefLock);
    return FPlayback;
}

void TCustomPlayer::SetAspectRatio(float ratio)
{
    FAspectRatio = ratio;
    if (LivePlayback())
        FDisplayEvents.Post(TDisplayEventType::Redisplay);
}

// For example, 200 becomes 128 and -5 becomes 0.
void TCustomPlayer::SetAudioVolume(TAudioVolume volume)
{
    FAudioVolume = std::clamp(volume, 0, MaxAudioVolume);
}

// The current file is stopped before the name is checked, so even a rejected Open ends the
// playback already running.
bool TCustomPlayer::Open(const QString& fileName, QObject* screenHandle, bool paused)
{
    if (!LibrariesLoaded()) {
        Fail(QStringLiteral("libav or libsdl not loaded."), true);
        return false;
    }
    Stop(true);
    if (fileName.size() > MaxFileNameLength) {
        Fail(QStringLiteral("The file name is longer than %1 characters: %2").arg(MaxFileNameLength).arg(fileName),
             true);
        return false;
    }
    ChooseSoundDriver(AudioDriver());
    FWindow = screenHandle;
    if (DisableDisplay())
        SetDisableVideo(true);
    else
        FSurface = CreateDisplaySurface(screenHandle, FDisplayEvents);
    // This drops events left from the previous playback, such as the Quit posted by Stop.
    FDisplayEvents.Clear();
    FNotifications.Clear();

    std::shared_ptr<TPlayback> playback;
    try {
        playback = std::make_shared<TPlayback>(*this, fileName, paused);
    } catch (const std::bad_alloc&) {
        Fail(QStringLiteral("av_mallocz() failed."), true);
        FSurface.reset();
        return false;
    }
    {
        // The playback is published before Start, so LivePlayback already sees it while the reader
        // opens the file.
        std::lock_guard<std::mutex> guard(FPlaybackRefLock);
        FPlayback = playback;
    }
    FPosition = -1;
    {
        std::lock_guard<std::mutex> guard(FReportLock);
        FLastReportedKnown = false;
    }
    FSeeking = false;
    FSeekDone.Set();
    FFrameShown.Set();
    if (!playback->Start()) {
        {
            std::lock_guard<std::mutex> guard(FPlaybackRefLock);
            FPlayback.reset();
        }
        FDisplayEvents.Clear();
        FSurface.reset();
        return false;
    }
    // The file name is stored only after Start succeeded.
    FFileName = fileName;
    FProbe->Attach(playback->Context());
    DeliverFileOpen(*playback);

    try {
        FEventThreadDone.Reset();
        FEventThread = std::make_unique<TEventThread>(*this);
        FPlayThreadDone.Reset();
        FPlayThread = std::make_unique<TPlayThread>(*this);
    } catch (const std::system_error&) {
        Fail(QStringLiteral("SDL_CreateThread() failed."), true);
        if (!FPlayThread)
            FPlayThreadDone.Set();
        {
            std::lock_guard<std::mutex> guard(FPlayerLock);
            EndPlayback();
        }
        if (FEventThread)
            FNotifications.Put({TNotificationRing::nkQuit, psStop, 0});
        else
            FEventThreadDone.Set();
        WaitForThreadsToEnd();
        FSurface.reset();
        return false;
    }
    return true;
}

TPlayThread::TPlayThread(TCustomPlayer& player) : TPlayerThread([&player] { player.RunPlayThread(); }) {}

TEventThread::TEventThread(TCustomPlayer& player) : TPlayerThread([&player] { player.RunEventThread(); }) {}

void TCustomPlayer::DeliverFileOpen(TPlayback& playback)
{
    ResetFrameToBitmap(FSnapshotConverter);
    // Image sequences report a duration of 0. The frame size is -1 while the decoder reports no
    // width.
    const qint64 duration = playback.ImageSequence() ? 0 : playback.Duration();
    int width = -1, height = -1;
    if (playback.HasVideo() && playback.CodedWidth() > 0) {
        width = playback.CodedWidth();
        height = playback.CodedHeight();
    }
    // The handler is copied, so clearing OnFileOpen during delivery does not matter. The screen
    // size it writes back becomes the player's.
    if (const TFileOpenEvent handler = OnFileOpen) {
        int screenWidth = ScreenWidth(), screenHeight = ScreenHeight();
        const auto deliver = [&] { handler(this, duration, width, height, screenWidth, screenHeight); };
        if (TriggerEventInMainThread())
            CallInMainThread(deliver);
        else
            deliver();
        SetScreenWidth(screenWidth);
        SetScreenHeight(screenHeight);
    }
    // A size left at 0 falls back to the window surface's client size.
    if (FWindow && FSurface && (ScreenWidth() == 0 || ScreenHeight() == 0)) {
        const QSize client = FSurface->ClientSize();
        SetScreenWidth(client.width());
        SetScreenHeight(client.height());
    }
}

void TCustomPlayer::Stop(bool wait)
{
    if (const std::shared_ptr<TPlayback> playback = LivePlayback()) {
        // The playback is unpaused first, so threads held by the pause come round to see the Quit.
        if (playback->Paused())
            playback->TogglePause();
        // The probe looks at the container the reader is about to close.
        if (FProbe->FormatContext() == playback->Context())
            FProbe->Attach(nullptr);
        FDisplayEvents.Post(TDisplayEventType::Quit);
    }
    if (!wait)
        return;
    int passes = 0;
    // Each pass waits up to StopStep for the display thread and pumps the main thread's messages.
    // Passes are counted only when the lock was taken and a playback remains. After 10 counted
    // passes (at least about a second), a reader inside a read is ended; after 20, any playback is
    // ended. Otherwise Quit is posted again.
    while (!FPlayThreadDone.IsSet()) {
        FPlayThreadDone.WaitFor(StopStep);
        ProcessPendingMessages();
        if (!LivePlayback())
            break;
        if (!TryLockFor(FPlayerLock, StopStep))
            continue;
        const std::shared_ptr<TPlayback> playback = LivePlayback();
        if (playback) {
            ++passes;
            // A reader stuck in a read, or a display thread that does not
            // come round: the playback is ended here, as the display thread
            // would end it.
            if ((passes >= ForcedEndWhenReading && playback->Reading()) || passes >= ForcedEndAlways) {
                EndPlayback();
                FPlayerLock.unlock();
                break;
            }
            FDisplayEvents.Post(TDisplayEventType::Quit);
        }
        FPlayerLock.unlock();
    }
    WaitForThreadsToEnd();
    FSurface.reset();
}

void TCustomPlayer::WaitForThreadsToEnd()
{
    // The threads deliver into the main thread while they end: wait pumping.
    // A handler that stops the player from one of them leaves that one be.
    if (FPlayThread && !FPlayThread->IsCurrent()) {
        WaitWhilePumping([this] { return FPlayThreadDone.IsSet(); }, ThreadWaitStepMs);
        FPlayThread->Join();
        FPlayThread.reset();
    }
    if (FEventThread && !FEventThread->IsCurrent()) {
        WaitWhilePumping([this] { return FEventThreadDone.IsSet(); }, ThreadWaitStepMs);
        FEventThread->Join();
        FEventThread.reset();
    }
}

void TCustomPlayer::EndPlayback()
{
    // Close runs with FPlaybackRefLock released, so LivePlayback callers are not held up by it.
    // FPlayback is cleared only after Close returns.
    std::shared_ptr<TPlayback> ending;
    {
        std::lock_guard<std::mutex> guard(FPlaybackRefLock);
        ending = FPlayback;
    }
    if (!ending)
        return;
    ending->Close();
    {
        std::lock_guard<std::mutex> guard(FPlaybackRefLock);
        FPlayback.reset();
    }
    FPosition = -1;
    {
        std::lock_guard<std::mutex> guard(FReportLock);
        FLastReportedKnown = false;
    }
    FSeeking = false;
    FSeekDone.Set();
}

void TCustomPlayer::Pause()
{
    const std::shared_ptr<TPlayback> playback = LivePlayback();
    // A call in the state already reached does nothing, so no duplicate state is reported.
    if (!playback || playback->Paused())
        return;
    playback->TogglePause();
    SetState(psPause);
}

void TCustomPlayer::Resume()
{
    const std::shared_ptr<TPlayback> playback = LivePlayback();
    if (!playback || !playback->Paused())
        return;
    playback->TogglePause();
    SetState(psResume);
}

void TCustomPlayer::RequestSeek(TPlayback& playback, int64_t target, int64_t range, int flags, bool wait)
{
    playback.RequestSeek(target, range, flags);
    if (!wait)
        return;
    // Without wait, the call returns once the request is queued. With wait it returns after the
    // reader's seek, and with video after FFrameShown is set again.
    WaitPumping(FSeekDone, SeekWaitStepMs);
    if (playback.HasVideo())
        WaitPumping(FFrameShown, SeekWaitStepMs);
}

void TCustomPlayer::Seek(quint8 flags, bool wait, qint64 pts)
{
    const std::shared_ptr<TPlayback> playback = LivePlayback();
    if (!playback)
        return;
    int64_t target = pts;
    int64_t range = 0;
    // Time targets are clamped to the duration and moved by the start time. For example, with a
    // duration of 60000000, pts 90000000 and a start of 1000000, the target is 61000000. Byte
    // targets are used as given.
    if (!(flags & AVSEEK_FLAG_BYTE)) {
        if (playback->Duration() > 0 && target > playback->Duration())
            target = playback->Duration();
        target += playback->StartTime();
        range = pts <= 0 ? 1 : 0;
    }
    RequestSeek(*playback, target, range, flags, wait);
}

void TCustomPlayer::SeekBy(quint8 flags, bool wait, double seconds)
{
    const std::shared_ptr<TPlayback> playback = LivePlayback();
    if (!playback)
        return;
    int64_t target, range;
    if (flags & AVSEEK_FLAG_BYTE) {
        const AVFormatContext* input = playback->Context();
        // Without a known bit rate, 180000 bytes per second is assumed. For example, with a bit
        // rate of 800000 and seconds of 2, the target is the current byte position plus 200000,
        // with a range of 200000.
        const double bytesPerSecond = input && input->bit_rate > 0 ? double(input->bit_rate) / 8.0 : 180000.0;
        target = std::max<int64_t>(0, playback->CurrentBytePosition()) + std::llround(seconds * bytesPerSecond);
        range = std::llround(seconds * bytesPerSecond);
    } else {
        // MasterClock is in seconds here, and both values become microseconds. The range carries
        // the sign of the move for the reader's seek window.
        target = std::llround((playback->MasterClock() + seconds) * 1000000.0);
        range = std::llround(seconds * 1000000.0);
    }
    RequestSeek(*playback, target, range, flags, wait);
}

QImage* TCustomPlayer::CurrentFrame()
{
    qint64 pts = 0;
    return CurrentFrameAt(pts);
}

QImage* TCustomPlayer::CurrentFrameAt(qint64& pts)
{
    const std::shared_ptr<TPlayback> playback = LivePlayback();
    // Without video, an empty image and pts -1 are returned.
    if (!playback || !playback->HasVideo()) {
        FSnapshot = QImage(0, 0, QImage::Format_BGR888);
        pts = -1;
        return &FSnapshot;
    }
    FSnapshot = QImage(std::max(0, playback->CodedWidth()), std::max(0, playback->CodedHeight()),
                       QImage::Format_BGR888);
    // Black shows wherever SnapshotPicture leaves the image unwritten.
    FSnapshot.fill(Qt::black);
    const double seconds = playback->SnapshotPicture(FSnapshotConverter, FSnapshot);
    // The picture time in seconds becomes microseconds from the file's start.
    pts = std::llround(seconds * 1000000.0) - playback->StartTime();
    return &FSnapshot;
}
