// Drawing a paused picture again through the hook: the editors' previews
// follow a control changed while paused without a new picture decoded.

#include "player/PlayerTesting.h"

#include "support/TestMedia.h"

#include <QPainter>

#include <atomic>

using namespace std::chrono_literals;

namespace {

const QRect FirstMark(0, 0, 80, 60);
const QRect SecondMark(160, 120, 80, 60);
const QColor MarkColour(255, 0, 255);

} // namespace

// The hook draws its mark where `second` says. Redrawn while paused, the
// picture holds the new mark only: it is drawn again from the picture as
// decoded, not over the one drawn before, and the paused position stays.
TEST_F(TPlayerTest, APausedPictureIsDrawnAgainFromThePictureAsDecoded)
{
    std::atomic<bool> second{false};
    std::atomic<qint64> lastHookedPts{-1};
    Player->SetHook(true);
    Player->OnHook = [&](QObject*, QImage* bitmap, qint64 pts) {
        lastHookedPts = pts;
        QPainter painter(bitmap);
        painter.fillRect(second ? SecondMark : FirstMark, MarkColour);
    };
    ASSERT_TRUE(Player->Open(KeyFrameClip(), nullptr, true));
    ASSERT_TRUE(WaitForState(psPause));
    ASSERT_TRUE(WaitUntil([&] { return Surface() && Surface()->Presented() > 0; }, 5s));
    PumpFor(200ms);
    qint64 pausedPts = -1;
    ASSERT_GT(ShareOfColour(*Player->CurrentFrameAt(pausedPts), MarkColour, FirstMark), 0.9);
    const qint64 position = Player->Position();
    const int presented = Surface()->Presented();

    second = true;
    EXPECT_TRUE(Player->RedrawPausedPicture());
    EXPECT_EQ(lastHookedPts.load(), pausedPts) << "the hook is told the paused picture's time";
    const QImage* redrawn = Player->CurrentFrame();
    EXPECT_GT(ShareOfColour(*redrawn, MarkColour, SecondMark), 0.9);
    EXPECT_LT(ShareOfColour(*redrawn, MarkColour, FirstMark), 0.1);
    // And it is on screen.
    ASSERT_TRUE(WaitUntil([&] { return Surface()->Presented() > presented; }, 2s));
    const QImage shown = Surface()->Picture();
    const QRect shownSecond(SecondMark.topLeft() * shown.width() / 320, SecondMark.size() * shown.width() / 320);
    EXPECT_GT(ShareOfColour(shown, MarkColour, shownSecond), 0.9);
    EXPECT_EQ(Player->Position(), position);
    EXPECT_EQ(Player->State(), psPause);
}

TEST_F(TPlayerTest, OnlyAPausedHookedVideoIsRedrawn)
{
    std::atomic<int> hooks{0};
    Player->OnHook = [&](QObject*, QImage*, qint64) { ++hooks; };
    EXPECT_FALSE(Player->RedrawPausedPicture()) << "nothing open";

    ASSERT_TRUE(Player->Open(KeyFrameClip(), nullptr, true));
    ASSERT_TRUE(WaitForState(psPause));
    EXPECT_FALSE(Player->RedrawPausedPicture()) << "the hook is off";

    Player->SetHook(true);
    Player->Resume();
    ASSERT_TRUE(WaitUntil([&] { return Player->Position() > 200000; }, 5s));
    EXPECT_FALSE(Player->RedrawPausedPicture()) << "playing: the next picture shows any change";

    Player->Pause();
    ASSERT_TRUE(WaitForState(psPause));
    PumpFor(200ms);
    const int before = hooks;
    EXPECT_TRUE(Player->RedrawPausedPicture());
    EXPECT_GT(hooks.load(), before);
    Player->Stop(true);

    ASSERT_TRUE(Player->Open(TestMediaPath(TTestMedia::AudioMp3), nullptr, true));
    ASSERT_TRUE(WaitForState(psPause));
    EXPECT_FALSE(Player->RedrawPausedPicture()) << "no picture to draw";
}
