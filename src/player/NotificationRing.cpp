/*
 * One mutex guards the ring. Put writes and wakes waiters, Take pops without waiting, and
 * WaitNotEmpty lets the consumer sleep until a Put. FRead == FWrite means empty.
 */
#include "player/NotificationRing.h"

void TNotificationRing::Put(const TNotification& notification)
{
    std::lock_guard<std::mutex> guard(FLock);
    const int newest = (FWrite + Slots - 1) % Slots;
    // The newest slot is the one before FWrite; with FWrite 0 it is slot 9.
    if (FRead != FWrite && FSlots[newest].Kind == notification.Kind) {
        FSlots[newest] = notification;
    } else {
        FSlots[FWrite] = notification;
        FWrite = (FWrite + 1) % Slots;
        // When the ring is full the oldest is dropped: with FRead 3 and FWrite 2, writing moves
        // FWrite to 3, so FRead moves to 4.
        if (FWrite == FRead)
            FRead = (FRead + 1) % Slots;
    }
    FNotEmpty.notify_all();
}

std::optional<TNotificationRing::TNotification> TNotificationRing::Take()
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FRead == FWrite)
        return std::nullopt;
    const TNotification taken = FSlots[FRead];
    FRead = (FRead + 1) % Slots;
    return taken;
}

bool TNotificationRing::WaitNotEmpty(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard(FLock);
    return FNotEmpty.wait_for(guard, timeout, [this] { return FRead != FWrite; });
}

int TNotificationRing::Waiting() const
{
    std::lock_guard<std::mutex> guard(FLock);
    // Adding Slots keeps the difference non-negative: with FWrite 2 and FRead 7, (2 - 7 + 10) % 10
    // = 5.
    return (FWrite - FRead + Slots) % Slots;
}

void TNotificationRing::Clear()
{
    std::lock_guard<std::mutex> guard(FLock);
    // Clear wakes no waiter and leaves the old slot contents in place.
    FRead = FWrite = 0;
}
