#pragma once

#include <mutex>

// A recursive lock that the main thread may wait for (CodecLock, PreviewLock).
// A thread holding one must never wait for the main thread in turn, or both
// wait for ever: code that would wait (log delivery) asks HeldByThisThread
// and hands its work over without waiting instead.
class TMainThreadWaitedLock
{
public:
    TMainThreadWaitedLock() = default;
    TMainThreadWaitedLock(const TMainThreadWaitedLock&) = delete;
    TMainThreadWaitedLock& operator=(const TMainThreadWaitedLock&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // The calling thread holds at least one lock of this kind.
    static bool HeldByThisThread();

private:
    std::recursive_mutex FMutex;
};
