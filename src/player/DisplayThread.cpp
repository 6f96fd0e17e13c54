// The player's display thread (TPlayThread): the event loop that draws every
// picture, one event at a time under the player lock.

#include "player/Playback.h"
#include "player/TCustomPlayer.h"

#include <exception>

// A std::exception from the loop is reported as fatal, and the playback is ended under the player
// lock. Either way the state becomes stopped and FPlayThreadDone is set.
void TCustomPlayer::RunPlayThread()
{
    SetState(psPlay);
    try {
        RunDisplayLoop();
    } catch (const std::exception& error) {
        Fail(QStringLiteral("PlayThread Exception: ") + QString::fromUtf8(error.what()), false, llFatal);
        std::lock_guard<std::mutex> guard(FPlayerLock);
        EndPlayback();
    }
    SetState(psStop);
    FPlayThreadDone.Set();
}

void TCustomPlayer::RunDisplayLoop()
{
    for (;;) {
        const TDisplayEvent event = FDisplayEvents.Wait();
        // Each event is handled under FPlayerLock. Once no live playback remains, the loop ends,
        // and the event just taken is dropped.
        std::lock_guard<std::mutex> guard(FPlayerLock);
        const std::shared_ptr<TPlayback> playback = LivePlayback();
        if (!playback)
            return;
        switch (event.Type) {
        case TDisplayEventType::LibraryQuit:
        case TDisplayEventType::Quit:
            EndPlayback();
            return;
        case TDisplayEventType::Resize:
            playback->ResizeDisplay(event.Width, event.Height);
            break;
        case TDisplayEventType::Expose:
            // While paused, Expose goes through Refresh(false), which shows the picture without
            // dequeuing and reports the position; while playing it only redraws.
            if (playback->Paused())
                playback->Refresh(false);
            else
                playback->Display();
            break;
        case TDisplayEventType::AllocatePicture:
            playback->AllocatePicture();
            break;
        case TDisplayEventType::Refresh:
            playback->Refresh(true);
            playback->ClearRefreshPending();
            break;
        case TDisplayEventType::Redisplay:
            playback->OpenDisplay(true);
            playback->Display();
            break;
        }
    }
}
