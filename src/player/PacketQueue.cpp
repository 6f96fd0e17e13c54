/*
 * Put appends a referenced copy of a packet, PutFlushMarker appends a marker without data, and Get
 * takes from the front, waiting on FChanged when blocking. FSize is the sum of the queued data
 * sizes plus NodeSize per entry. It grows on every put and shrinks on every get.
 */
#include "player/PacketQueue.h"

bool TPacketQueue::Put(const AVPacket& packet)
{
    TQueuedPacket queued;
    queued.Packet.reset(av_packet_alloc());
    // On failure nothing is queued and FSize is unchanged.
    if (!queued.Packet || av_packet_ref(queued.Packet.get(), &packet) < 0)
        return false;
    // The size is taken before the move: a 1000-byte packet adds 1000 + NodeSize.
    const int64_t size = queued.Packet->size + NodeSize;
    std::lock_guard<std::mutex> guard(FLock);
    FPackets.push_back(std::move(queued));
    FSize += size;
    FChanged.notify_all();
    return true;
}

bool TPacketQueue::PutFlushMarker()
{
    std::lock_guard<std::mutex> guard(FLock);
    FPackets.push_back(TQueuedPacket{nullptr, true});
    FSize += NodeSize;
    FChanged.notify_all();
    return true;
}

TQueueResult TPacketQueue::Get(TQueuedPacket& taken, bool block)
{
    std::unique_lock<std::mutex> guard(FLock);
    for (;;) {
        // Abort is checked first, so an aborted queue answers Aborted even with packets still
        // queued.
        if (FAbort)
            return TQueueResult::Aborted;
        if (!FPackets.empty()) {
            taken = std::move(FPackets.front());
            FPackets.pop_front();
            FSize -= (taken.Packet ? taken.Packet->size : 0) + NodeSize;
            return TQueueResult::Got;
        }
        if (!block)
            return TQueueResult::Empty;
        // Each wakeup, including a spurious one, goes round the loop again and checks everything
        // afresh.
        FChanged.wait(guard);
    }
}

void TPacketQueue::Flush()
{
    std::deque<TQueuedPacket> dropped;
    {
        std::lock_guard<std::mutex> guard(FLock);
        // The packets are freed when the deque goes out of scope, after the lock is released.
        // Flush wakes no waiter and leaves FAbort as it was.
        dropped.swap(FPackets);
        FSize = 0;
    }
}

void TPacketQueue::Abort()
{
    std::lock_guard<std::mutex> guard(FLock);
    FAbort = true;
    FChanged.notify_all();
}

bool TPacketQueue::Aborted() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FAbort;
}

int TPacketQueue::Count() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return int(FPackets.size());
}

int64_t TPacketQueue::Size() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FSize;
}
