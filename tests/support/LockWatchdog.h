#pragma once

#include <chrono>
#include <thread>

// Takes the lock as a main thread that waits for it would, without running
// the calls queued to it, but gives up after the limit instead of hanging the
// suite: false when a deadlock held it that long. The caller unlocks.
template <class Lock> bool TakeWithoutPumping(Lock& lock, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
