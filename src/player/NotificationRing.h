#pragma once

#include "player/PlayerTypes.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

// The player's notifications on their way to the notification thread: a ring
// of 10 slots that holds at most 9. A notification of the same kind as the
// newest one waiting replaces it (a burst of positions collapses into the
// last, while a state between them is kept); when the ring is full the
// oldest is dropped.
class TNotificationRing
{
public:
    enum TKind : int { nkPosition = 1, nkState = 2, nkQuit = 3 };
    struct TNotification
    {
        TKind Kind = nkPosition;
        TPlayState State = psPlay;
        qint64 PTS = 0;
    };
    static constexpr int Slots = 10;

    void Put(const TNotification& notification);
    // The oldest waiting notification, or none.
    std::optional<TNotification> Take();
    // Waits until something waits to be taken, at most timeout; false when none came.
    bool WaitNotEmpty(std::chrono::milliseconds timeout);
    int Waiting() const;
    void Clear();

private:
    mutable std::mutex FLock;
    std::condition_variable FNotEmpty;
    std::array<TNotification, Slots> FSlots{}; // --- protected by FLock
    int FRead = 0;                             // --- protected by FLock
    int FWrite = 0;                            // --- protected by FLock
};
