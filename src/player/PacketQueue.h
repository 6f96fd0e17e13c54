#pragma once

#include "media/FFmpegHandles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

// One packet taken from a queue: a packet of the stream, an end marker (a
// packet without data), or the flush marker, which tells the decoder that
// reads the queue to drop its state (it follows every seek).
struct TQueuedPacket
{
    PacketPtr Packet; // null for the flush marker
    bool Flush = false;
};

enum class TQueueResult { Aborted = -1, Empty = 0, Got = 1 };

// The packets of one stream between the reader and its decoder. Every queued
// packet counts its own bookkeeping into Size, so a queue of tiny packets
// still fills up. Thread-safe; Get may block until a packet comes or the
// queue is aborted.
class TPacketQueue
{
public:
    // Bytes one queued packet costs besides its data.
    static constexpr int64_t NodeSize = int64_t(sizeof(AVPacket) + sizeof(void*));

    // A private copy of the packet (its data referenced or duplicated). False
    // when memory runs out.
    bool Put(const AVPacket& packet);
    bool PutFlushMarker();
    // The oldest packet. Blocking: waits until there is one or the queue is aborted.
    TQueueResult Get(TQueuedPacket& taken, bool block);
    // Frees every queued packet.
    void Flush();
    // Wakes every waiter; from now on Get answers Aborted.
    void Abort();
    bool Aborted() const;
    int Count() const;
    int64_t Size() const;

private:
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TQueuedPacket> FPackets; // --- protected by FLock
    int64_t FSize = 0;                  // --- protected by FLock
    bool FAbort = false;                // --- protected by FLock
};
