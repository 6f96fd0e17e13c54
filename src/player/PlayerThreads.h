#pragma once

#include <functional>
#include <thread>

class TCustomPlayer;

// A thread of the player that runs one of its loops while a file is open.
// Made by Open; the player joins it (pumping the main thread) once the loop
// has said it is done. Making one throws std::system_error when the system
// has no thread to give.
class TPlayerThread
{
public:
    explicit TPlayerThread(std::function<void()> loop) : FThread(std::move(loop)) {}
    ~TPlayerThread() { Join(); }
    TPlayerThread(const TPlayerThread&) = delete;
    TPlayerThread& operator=(const TPlayerThread&) = delete;

    bool IsCurrent() const { return FThread.get_id() == std::this_thread::get_id(); }
    // Waits for the loop to return; nothing when called on the thread itself.
    void Join()
    {
        if (FThread.joinable() && !IsCurrent())
            FThread.join();
    }

private:
    std::thread FThread;
};

// The display event loop of the open file: draws every picture, one event at
// a time under the player lock (TCustomPlayer::RunPlayThread).
class TPlayThread : public TPlayerThread
{
public:
    explicit TPlayThread(TCustomPlayer& player);
};

// Delivers the position and state notifications (TCustomPlayer::RunEventThread).
class TEventThread : public TPlayerThread
{
public:
    explicit TEventThread(TCustomPlayer& player);
};
