/*
 * Implements the manual-reset event over one mutex and condition variable. Set wakes every waiter
 * and the flag stays set until Reset, so a Wait that comes later returns at once. WaitPumping
 * keeps the main thread serving queued calls while it waits.
 */
#include "media/ManualResetEvent.h"

#include "media/MainThread.h"

void TManualResetEvent::Set()
{
    // Notified under the lock: a waiter that wakes may free the event at once.
    std::lock_guard<std::mutex> guard(FLock);
    FSignalled = true;
    FChanged.notify_all();
}

void TManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> guard(FLock);
    FSignalled = false;
}

bool TManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FSignalled;
}

void TManualResetEvent::Wait() const
{
    std::unique_lock<std::mutex> guard(FLock);
    FChanged.wait(guard, [this] { return FSignalled; });
}

bool TManualResetEvent::WaitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> guard(FLock);
    return FChanged.wait_for(guard, timeout, [this] { return FSignalled; });
}

void WaitPumping(const TManualResetEvent& event, int stepMs)
{
    if (!IsMainThread()) {
        event.Wait();
        return;
    }
    // Each timed wait that runs out lets the main thread process pending messages once, and the
    // loop ends on the first wait that sees the event set.
    while (!event.WaitFor(std::chrono::milliseconds(stepMs)))
        ProcessPendingMessages();
}
