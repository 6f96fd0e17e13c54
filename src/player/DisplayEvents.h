#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

// The events of the player's display thread: what the playback, the player
// and the display surface ask it to do. Posted from any thread; the display
// thread waits for them.
enum class TDisplayEventType {
    LibraryQuit,     // the display went away
    Resize,          // the display area has a new size
    Expose,          // the display area must be painted again
    AllocatePicture, // the video decoder needs a picture slot of a new size
    Refresh,         // time to show the next picture (the refresh ticker)
    Quit,            // end the playback
    Redisplay,       // the display changed (aspect): open it anew and show
};

struct TDisplayEvent
{
    TDisplayEventType Type = TDisplayEventType::Refresh;
    int Width = 0, Height = 0; // Resize
};

class TDisplayEventQueue
{
public:
    void Post(const TDisplayEvent& event)
    {
        std::lock_guard<std::mutex> guard(FLock);
        FEvents.push_back(event);
        FChanged.notify_one();
    }
    void Post(TDisplayEventType type) { Post(TDisplayEvent{type, 0, 0}); }
    TDisplayEvent Wait()
    {
        std::unique_lock<std::mutex> guard(FLock);
        FChanged.wait(guard, [this] { return !FEvents.empty(); });
        const TDisplayEvent event = FEvents.front();
        FEvents.pop_front();
        return event;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(FLock);
        FEvents.clear();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TDisplayEvent> FEvents; // --- protected by FLock
};
