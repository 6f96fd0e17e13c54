// The player's notifications: states, positions and the end of the input
// reported to the owner through the notification thread, and the hook of
// every picture.

#include "player/Playback.h"
#include "player/TCustomPlayer.h"

#include "media/MainThread.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace {

// Positions that differ by at most this many microseconds from the last report are not reported.
constexpr qint64 PositionResolutionUs = 10000; // smaller moves are not reported
constexpr auto NotificationWait = std::chrono::milliseconds(100);

} // namespace

void TCustomPlayer::SetState(TPlayState state)
{
    // Without an OnState handler, no states are queued, but psStop still queues nkQuit so the
    // event thread ends.
    FState = state;
    if (OnState)
        FNotifications.Put({TNotificationRing::nkState, state, 0});
    else if (state == psStop)
        FNotifications.Put({TNotificationRing::nkQuit, state, 0});
}

void TCustomPlayer::RunEventThread()
{
    bool ended = false;
    while (!ended) {
        // Drains every queued notification before waiting again.
        while (const auto notification = FNotifications.Take()) {
            if (notification->Kind == TNotificationRing::nkQuit) {
                ended = true;
                break;
            }
            const auto deliver = [&] {
                if (notification->Kind == TNotificationRing::nkPosition) {
                    // The handler is copied to a local first, so a change of OnPosition during the
                    // call does not affect it.
                    if (const TPositionEvent handler = OnPosition)
                        handler(this, notification->PTS);
                } else if (const TPlayStateEvent handler = OnState) {
                    handler(this, notification->State);
                }
            };
            // When TriggerEventInMainThread says so, the delivery runs on the main thread through
            // CallInMainThread; otherwise it runs on this thread.
            if (TriggerEventInMainThread())
                CallInMainThread(deliver);
            else
                deliver();
            // Delivering psStop also ends the thread; anything queued after it is not delivered.
            if (notification->Kind == TNotificationRing::nkState && notification->State == psStop) {
                ended = true;
                break;
            }
        }
        if (!ended)
            FNotifications.WaitNotEmpty(NotificationWait);
    }
    FEventThreadDone.Set();
}

void TCustomPlayer::ReportPosition(TPlayback& playback)
{
    if (playback.ImageSequence())
        return;
    const double start = double(playback.StartTime());
    qint64 position;
    if (playback.HasVideo()) {
        // Positions are relative to the stream's start: a clock of 12.5 s with a start of
        // 2,000,000 µs gives 10,500,000.
        position = std::llround(playback.VideoClock() * 1000000.0 - start);
    } else if (playback.HasAudio()) {
        position = std::llround(playback.AudioClock() * 1000000.0 - start);
        // Once audio-only playback has passed the sound's own duration, the position is raised to
        // the container's Duration if that is larger.
        if (playback.AudioDuration() >= 0 && position >= playback.AudioDuration())
            position = std::max<qint64>(position, playback.Duration());
    } else {
        return;
    }
    FPosition = position;

    std::lock_guard<std::mutex> guard(FReportLock);
    const qint64 duration = playback.Duration();
    if (duration > 0 && position >= duration) {
        position = duration;
        // The end is always told, however close the last report came.
        if (FLastReported != duration)
            FLastReported = 0;
    }
    // The first position is always reported; after that, only moves larger than
    // PositionResolutionUs are reported.
    if (!FLastReportedKnown || std::llabs(position - FLastReported) > PositionResolutionUs) {
        FLastReported = position;
        FLastReportedKnown = true;
        if (OnPosition)
            FNotifications.Put({TNotificationRing::nkPosition, psPlay, position});
    }
    // The end is reported only once the reader has found it and every packet queue has drained,
    // and never for live capture.
    if (playback.LiveCapture() || !playback.EndFound() || !playback.QueuesEmpty())
        return;
    if (playback.HasVideo()) {
        // With video, EndReported, which the video decoder also uses, lets psEnd be set once per
        // playback. Audio-only playback sets it on each call that gets here.
        if (!playback.EndReported.exchange(true))
            SetState(psEnd);
    } else {
        SetState(psEnd);
    }
}

bool TCustomPlayer::RunHook(QImage* bitmap, qint64 pts)
{
    // Copied to a local so the handler cannot change between the check and the call.
    const THookEvent handler = OnHook;
    if (!handler)
        return false;
    try {
        handler(this, bitmap, pts);
        return true;
    } catch (const std::exception& error) {
        // An exception from the hook is reported through Fail with its second argument false, and
        // RunHook returns false.
        Fail(QStringLiteral("Error occurs OnHook: ") + QString::fromUtf8(error.what()), false);
    } catch (...) {
        Fail(QStringLiteral("Error occurs OnHook: "), false);
    }
    return false;
}
