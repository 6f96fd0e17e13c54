// A playback's life, its control from the owner's thread, and its clocks.

#include "player/Playback.h"

#include "player/AudioOutput.h"

#include "media/MainThread.h"
#include "player/TCustomPlayer.h"

extern "C" {
#include <libavutil/time.h>
}

#include <chrono>
#include <system_error>
#include <cmath>

namespace {

// The interval between checks while Start and Close wait with the main thread's events pumped.
constexpr auto OpenPollStep = std::chrono::milliseconds(10);
// The ticker's period while the waveform is shown; PictureRefresh is its period otherwise.
constexpr auto WaveformRefresh = std::chrono::milliseconds(20);
constexpr auto PictureRefresh = std::chrono::milliseconds(5);
// The longest that TogglePause waits for a seek to finish or for a picture to be shown.
constexpr auto PauseWait = std::chrono::milliseconds(250);

} // namespace

void RunReader(TPlayback& playback); // ReaderThread.cpp

TPlayback::TPlayback(TCustomPlayer& player, const QString& fileName, bool startPaused)
    : FileName(fileName), FPlayer(player)
{
    // The video decoder advances FDecodeWhilePaused from this 1.
    if (startPaused) {
        FPaused = true;
        FDecodeWhilePaused = 1;
    }
}

TPlayback::~TPlayback()
{
    // The only raw scaler the playback owns. sws_freeContext accepts null, so a playback that
    // never made one is fine.
    sws_freeContext(FFromRgbScaler);
}

double TPlayback::Now()
{
    // av_gettime_relative is a monotonic clock in microseconds, so Now is unaffected by changes to
    // the system time.
    return double(av_gettime_relative()) / 1000000.0;
}

bool TPlayback::Start()
{
    try {
        // std::thread throws std::system_error when no thread can be started; this is reported
        // through Fail and Start returns false.
        FReaderThread = std::thread([this] { RunReader(*this); });
    } catch (const std::system_error&) {
        FPlayer.Fail(QStringLiteral("SDL_CreateThread() failed."), true);
        return false;
    }
    // The reader moves FOpenStatus off 0 once it has opened the file or failed.
    WaitWhilePumping([this] { return FOpenStatus.load() != 0; }, int(OpenPollStep.count()));
    if (FOpenStatus.load() == 1) {
        // An audio-only file with the display enabled shows a waveform. This must be set before
        // the ticker starts, because the ticker reads FShowAudio to pick its period.
        if (!HasVideo() && !FPlayer.DisableDisplay())
            FShowAudio = 1;
        try {
            FTickerThread = std::thread([this] { TickRefresh(); });
        } catch (const std::system_error&) {
            FPlayer.Fail(QStringLiteral("SDL_CreateThread() failed."), true);
            // Close stops and joins the reader that has already opened the file.
            Close();
            return false;
        }
        return true;
    }
    // The reader cleans up before it says so.
    WaitWhilePumping([this] { return FOpenStatus.load() != -1; }, int(OpenPollStep.count()));
    if (FReaderThread.joinable())
        FReaderThread.join();
    return false;
}

void TPlayback::Close()
{
    // Set before any wake-up, so every waiter woken below sees the abort when it checks its
    // condition again.
    FAbort = true;
    // Wakes whoever waits in a queue or for a picture slot.
    FVideoQueue.Abort();
    FAudioQueue.Abort();
    FSubtitleQueue.Abort();
    {
        // Notifying under the lock means a waiter that checked FAbort just before sleeping cannot
        // miss the wake-up.
        std::lock_guard<std::mutex> guard(PictureLock);
        PictureChanged.notify_all();
    }
    {
        std::lock_guard<std::mutex> guard(SubtitleLock);
        SubtitleChanged.notify_all();
    }
    // On the main thread (a forced end) the reader's decoders may be waiting
    // for it to deliver a log line or a hook's message: pump while waiting.
    // Any other thread (the display thread) simply joins.
    if (FReaderThread.joinable()) {
        if (IsMainThread())
            WaitWhilePumping([this] { return FReaderFinished.load(); }, int(OpenPollStep.count()));
        FReaderThread.join();
    }
    // The ticker's loop ends on FAbort.
    if (FTickerThread.joinable())
        FTickerThread.join();
    // The overlays are freed only after every thread that writes or reads them has been joined.
    for (TPictureSlot& slot : FPictures) {
        std::lock_guard<std::mutex> guard(slot.OverlayLock);
        slot.Overlay.reset();
    }
    std::lock_guard<std::mutex> guard(SubtitleLock);
    for (TSubpictureSlot& slot : FSubpictures)
        if (slot.Holding) {
            avsubtitle_free(&slot.Subtitle);
            slot.Holding = false;
        }
    // With every slot released the subtitle queue is empty. FSubRead and FSubWrite are left as
    // they are.
    FSubSize = 0;
}

void TPlayback::TickRefresh()
{
    while (!FAbort.load()) {
        // Posts only when no refresh is pending, so at most one Refresh event waits in the queue.
        // The display thread clears the flag through ClearRefreshPending.
        if (!FRefreshPending.exchange(true))
            FPlayer.FDisplayEvents.Post(TDisplayEventType::Refresh);
        std::this_thread::sleep_for(FShowAudio.load() == 1 ? WaveformRefresh : PictureRefresh);
    }
}

void TPlayback::TogglePause()
{
    // When the seek is not answered within PauseWait, FSeekDone is set so that later waits do not
    // block.
    if (!FPlayer.FSeekDone.WaitFor(PauseWait))
        FPlayer.FSeekDone.Set();
    if (FAbort.load())
        return;
    if (FPaused.load()) {
        {
            std::lock_guard<std::mutex> guard(PictureLock);
            const double now = Now();
            // Moves the frame timer on by the wall time since the clock was last set. For example,
            // a picture with PTS 10 shown at wall time 100 gives a drift of −90; resuming at 103
            // adds 3. If reading could be paused (not ENOSYS), FCurrentPts becomes 13 and the
            // drift stays −90. Otherwise FCurrentPts stays 10, the drift becomes −93, and the
            // clock resumes at 10.
            FFrameTimer += now + FCurrentPtsDrift - FCurrentPts;
            if (FReadPauseResult.load() != AVERROR(ENOSYS))
                FCurrentPts = FCurrentPtsDrift + now;
            FCurrentPtsDrift = FCurrentPts - now;
        }
        FPaused = false;
        return;
    }
    if (HasVideo()) {
        // Before pausing a video, waits for a picture to be shown, for at most PauseWait, then
        // sets FFrameShown.
        if (!FPlayer.FFrameShown.WaitFor(PauseWait))
            FPlayer.FFrameShown.Set();
        if (FAbort.load())
            return;
    }
    FPaused = true;
}

void TPlayback::RequestSeek(int64_t target, int64_t range, int flags)
{
    // A request made while another is pending is dropped, not queued.
    if (FSeekPending.load())
        return;
    FPlayer.FSeeking = true;
    // Records whether playback was paused when the seek was asked for; the video decoder clears
    // it.
    FPausedAtSeek = FPaused.load();
    {
        std::lock_guard<std::mutex> guard(SeekLock);
        FSeekTarget = target;
        FSeekRange = range;
        // Only the low four bits of flags are kept.
        FSeekFlags = flags & 0x0f;
    }
    // FSeekDone is reset before FSeekPending lets the reader see the request, so no answer to this
    // seek can come before the reset.
    FPlayer.FSeekDone.Reset();
    FSeekPending = true;
}

double TPlayback::AudioClock() const
{
    // Counts two bytes per sample per channel: 48000 Hz stereo gives 192000 bytes per second.
    const int bytesPerSecond = FAudioRate * 2 * FAudioChannels;
    const double value = FAudioClockValue.load();
    if (bytesPerSecond <= 0)
        return value;
    // Silence made because no sound was waiting is not part of the stream, so the clock is not
    // held back for it.
    if (FAudioBufferSilent.load())
        return value;
    const int left = FAudioBufferSize.load() - FAudioBufferIndex.load();
    // Bytes of the current block not yet output lie ahead of what is heard: 9600 bytes left at
    // 192000 B/s subtract 0.05 s.
    double clock = value - double(std::max(0, left)) / bytesPerSecond;
    // What the device was handed at its last call it plays from then on: the
    // sound heard now lies that far back, less the time since. Without this
    // the clock would stand between calls and jump by a whole device buffer
    // at each (21 to 32 ms), and pictures timed against it would jitter by
    // as much.
    const int64_t lastCall = FLastCallbackUs.load();
    const int handed = FLastCallbackBytes.load();
    if (lastCall >= 0 && handed > 0) {
        const double sinceCall = double(av_gettime_relative() - lastCall) / 1000000.0;
        // 4096 bytes handed at 192000 B/s is 21.3 ms; 5 ms after the call, 16.3 ms more is
        // subtracted. Once the handed time has passed, nothing is subtracted.
        clock -= std::max(0.0, double(handed) / bytesPerSecond - sinceCall);
    }
    return clock;
}

double TPlayback::VideoClockLocked() const
{
    // While paused the clock stands at the last PTS. A drift of 0 means no picture has been timed
    // yet, so the clock is the start time.
    if (FPaused.load())
        return FCurrentPts;
    if (FCurrentPtsDrift != 0)
        return Now() + FCurrentPtsDrift;
    return double(FStartTime) / 1000000.0;
}

double TPlayback::VideoClock() const
{
    std::lock_guard<std::mutex> guard(PictureLock);
    return VideoClockLocked();
}

double TPlayback::MasterClock() const
{
    // Audio is the master whenever the file has a sound stream.
    return HasAudio() ? AudioClock() : VideoClock();
}

int TPlayback::CodedWidth() const
{
    return FVideoStream ? FVideoStream->codecpar->width : 0;
}

int TPlayback::CodedHeight() const
{
    return FVideoStream ? FVideoStream->codecpar->height : 0;
}

int64_t TPlayback::CurrentBytePosition() const
{
    std::lock_guard<std::mutex> guard(PictureLock);
    return FCurrentPos;
}

bool TPlayback::QueuesEmpty() const
{
    return FVideoQueue.Size() == 0 && FAudioQueue.Size() == 0 && FSubtitleQueue.Size() == 0;
}

double TPlayback::SnapshotPicture(TFrameToBitmap& converter, QImage& bitmap)
{
    std::lock_guard<std::mutex> guard(PictureLock);
    // Takes PictureLock and then the slot's OverlayLock, the lock order the class keeps.
    TPictureSlot& slot = FPictures[size_t(ShownSlotLocked())];
    std::lock_guard<std::mutex> overlayGuard(slot.OverlayLock);
    if (slot.Overlay) {
        if (FrameToBitmap(converter, slot.Overlay->data, slot.Overlay->linesize, AV_PIX_FMT_YUV420P, slot.Height,
                          slot.Width))
            bitmap = converter.Bitmap.copy();
        else
            bitmap = QImage(0, 0, QImage::Format_BGR888);
    }
    // The slot's PTS is returned even when it holds no overlay; bitmap is then left as it was.
    return slot.Pts;
}
