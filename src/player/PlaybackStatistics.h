#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// What the display thread did with the pictures of the playbacks of one
// player: how many it showed and dropped and, when asked for, how far each
// shown picture's time was from the master clock at the moment it was shown
// (benchmarks and tests measure the picture timing with it).
class TPlaybackStatistics
{
public:
    void RecordTiming(bool record) { FRecordTiming = record; }
    void Reset()
    {
        FShown = 0;
        FDropped = 0;
        std::lock_guard<std::mutex> guard(FLock);
        FTimings.clear();
    }

    int64_t Shown() const { return FShown.load(); }
    int64_t Dropped() const { return FDropped.load(); }
    // Seconds, picture PTS minus master clock, in the order shown.
    std::vector<double> Timings() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FTimings;
    }

    // ---- the display thread
    void PictureDropped() { ++FDropped; }
    void PictureShown(double ptsMinusMasterClock)
    {
        ++FShown;
        if (!FRecordTiming.load())
            return;
        std::lock_guard<std::mutex> guard(FLock);
        FTimings.push_back(ptsMinusMasterClock);
    }

private:
    std::atomic<bool> FRecordTiming{false};
    std::atomic<int64_t> FShown{0}, FDropped{0};
    mutable std::mutex FLock;
    std::vector<double> FTimings; // --- protected by FLock
};
