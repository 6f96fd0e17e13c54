/*
 * A function-local static gives one lock per process, built on first use.
 */
#include "media/CodecLock.h"

TMainThreadWaitedLock& CodecLock()
{
    static TMainThreadWaitedLock lock;
    return lock;
}
