#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Waits as a main thread that waits for something would, without running the
// calls queued to it, but gives up after the limit instead of hanging the
// suite: false when the condition did not come true by then (a deadlock).
inline bool WaitWithoutPumping(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Takes the lock that way; the caller unlocks.
template <class Lock> bool TakeWithoutPumping(Lock& lock, std::chrono::seconds limit)
{
    return WaitWithoutPumping([&] { return lock.try_lock(); }, limit);
}
