#include "media/MainThreadWaitedLock.h"

namespace {

// How many locks of this kind the thread holds, recursive entries included.
thread_local int HeldCount = 0;

} // namespace

void TMainThreadWaitedLock::lock()
{
    FMutex.lock();
    ++HeldCount;
}

bool TMainThreadWaitedLock::try_lock()
{
    if (!FMutex.try_lock())
        return false;
    ++HeldCount;
    return true;
}

void TMainThreadWaitedLock::unlock()
{
    --HeldCount;
    FMutex.unlock();
}

bool TMainThreadWaitedLock::HeldByThisThread()
{
    return HeldCount > 0;
}
