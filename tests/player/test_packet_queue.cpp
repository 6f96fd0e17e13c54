/*
 * Checks the packet queue's accounting, its flushing and its shutdown. Each packet costs its
 * payload plus NodeSize, and a flush marker is delivered in order among the packets. Abort wakes a
 * reader that is blocked on an empty queue. After Abort every Get answers Aborted, even when a
 * later Put has succeeded.
 */
#include "player/PacketQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Allocates a packet with a payload of the given size; av_new_packet returns 0 when the buffer is
// made.
PacketPtr PacketOf(int size)
{
    PacketPtr packet(av_packet_alloc());
    EXPECT_EQ(av_new_packet(packet.get(), size), 0);
    return packet;
}

} // namespace

// Sizes count each packet's bookkeeping, a flush empties the queue, and the
// flush marker travels in order between packets.
TEST(PacketQueue, CountsBookkeepingFlushesAndCarriesTheFlushMarkerInOrder)
{
    TPacketQueue queue;
    ASSERT_TRUE(queue.Put(*PacketOf(100)));
    ASSERT_TRUE(queue.Put(*PacketOf(0))); // an end marker still costs its node
    EXPECT_EQ(queue.Count(), 2);
    // 100 payload bytes plus two nodes; the empty packet adds only its node.
    EXPECT_EQ(queue.Size(), 100 + 2 * TPacketQueue::NodeSize);

    queue.Flush();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Size(), 0);

    ASSERT_TRUE(queue.PutFlushMarker());
    ASSERT_TRUE(queue.Put(*PacketOf(7)));
    TQueuedPacket taken;
    // The second argument false makes Get return at once, with Empty when nothing waits, instead
    // of blocking.
    ASSERT_EQ(queue.Get(taken, false), TQueueResult::Got);
    EXPECT_TRUE(taken.Flush);
    ASSERT_EQ(queue.Get(taken, false), TQueueResult::Got);
    EXPECT_FALSE(taken.Flush);
    ASSERT_TRUE(taken.Packet);
    EXPECT_EQ(taken.Packet->size, 7);
    EXPECT_EQ(queue.Get(taken, false), TQueueResult::Empty);
}

TEST(PacketQueue, AbortWakesAWaitingReaderAndStaysAborted)
{
    TPacketQueue queue;
    auto waiting = std::async(std::launch::async, [&] {
        TQueuedPacket taken;
        // Blocking Get on an empty queue: it can only come back through Abort.
        return queue.Get(taken, true);
    });
    // After 50 ms the reader still waits, so it is truly blocked when Abort comes.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    queue.Abort();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), TQueueResult::Aborted);
    // Put still reports success after Abort, but the packet is never handed out.
    ASSERT_TRUE(queue.Put(*PacketOf(1)));
    TQueuedPacket taken;
    EXPECT_EQ(queue.Get(taken, false), TQueueResult::Aborted);
}
