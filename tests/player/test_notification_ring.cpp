/*
 * Checks how the notification ring merges, orders, bounds and hands out notifications. A
 * notification put right after one of the same kind replaces it, so a run of positions or of
 * states leaves only its newest, while a change of kind keeps both in order. Nine slots are held
 * and a full ring drops its oldest. Drain turns what is waiting into short text so that each case
 * compares against one string.
 */
#include "player/NotificationRing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TRing = TNotificationRing;

// The state field is not read for positions, so psPlay only fills it.
TRing::TNotification Position(qint64 pts)
{
    return {TRing::nkPosition, psPlay, pts};
}
// A state notification carries no time, so its PTS is 0.
TRing::TNotification State(TPlayState state)
{
    return {TRing::nkState, state, 0};
}

// "P<pts>" or "S<state>" for every notification waiting, oldest first.
std::string Drain(TRing& ring)
{
    std::string taken;
    // Take yields an empty optional once nothing waits, which ends the loop and leaves the ring
    // empty.
    while (const auto notification = ring.Take()) {
        if (!taken.empty())
            taken += ' ';
        // States print as their integer value (psPause shows as S1 in the cases below); any other
        // kind, such as a quit, prints as Q.
        taken += notification->Kind == TRing::nkPosition ? "P" + std::to_string(notification->PTS)
                 : notification->Kind == TRing::nkState  ? "S" + std::to_string(int(notification->State))
                                                         : std::string("Q");
    }
    return taken;
}

} // namespace

TEST(NotificationRing, CollapsesRunsOfOneKindAndKeepsTheOrderOfKinds)
{
    struct Case
    {
        const char* Name;
        std::vector<TRing::TNotification> Put;
        std::string Expected;
    };
    // Trace of the second case: P1 and P2 merge into P2, the pause breaks the run, and P3 and P4
    // merge into P4, giving "P2 S1 P4".
    const Case cases[] = {
        {"a burst of positions becomes the newest", {Position(1), Position(2), Position(3)}, "P3"},
        {"a state between positions is kept",
         {Position(1), Position(2), State(psPause), Position(3), Position(4)},
         "P2 S1 P4"},
        {"states collapse like positions", {State(psPause), State(psResume)}, "S2"},
        {"a quit after a state is kept", {State(psStop), {TRing::nkQuit, psStop, 0}}, "S4 Q"},
    };
    for (const Case& c : cases) {
        TRing ring;
        for (const auto& notification : c.Put)
            ring.Put(notification);
        EXPECT_EQ(Drain(ring), c.Expected) << c.Name;
    }
}

TEST(NotificationRing, HoldsNineAndDropsTheOldestWhenFull)
{
    TRing ring;
    // Neighbours always differ in kind here, so nothing merges: twelve puts overflow the nine
    // slots, and P0, S2 and P1 are dropped.
    for (int i = 0; i < 6; ++i) {
        ring.Put(Position(i));
        ring.Put(State(i % 2 ? psPause : psResume));
    }
    EXPECT_EQ(ring.Waiting(), 9);
    // Twelve alternating notifications: the first three were dropped.
    EXPECT_EQ(Drain(ring), "S1 P2 S2 P3 S1 P4 S2 P5 S1");
}

TEST(NotificationRing, TakingAfterCollapseLeavesItEmptyAndWaitTimesOut)
{
    TRing ring;
    // On an empty ring the wait runs out its 1 ms and returns false.
    EXPECT_FALSE(ring.WaitNotEmpty(std::chrono::milliseconds(1)));
    ring.Put(Position(1));
    EXPECT_TRUE(ring.WaitNotEmpty(std::chrono::milliseconds(1)));
    EXPECT_TRUE(ring.Take().has_value());
    EXPECT_FALSE(ring.Take().has_value());
    ring.Put(Position(2)); // the ring is empty: appended, not merged into a taken slot
    EXPECT_EQ(Drain(ring), "P2");
}
