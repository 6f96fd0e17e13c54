// A task's preview window and PreviewLock: the main thread waits for that lock
// when the Preview property changes, so a worker must never wait for the main
// thread while it holds it; and the window is taken off under the lock by
// whoever takes it off.

#include "OptionTesting.h"

#include "engine/component/PreviewWindow.h"
#include "engine/component/TCustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFmpegHandles.h"
#include "media/MainThread.h"
#include "media/MainThreadWaitedLock.h"
#include "support/LockWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Stands in for the ui library's window, whose freeing waits for the main
// thread: it notes whether it was freed by a thread holding a lock the main
// thread may wait for (PreviewLock), which would then wait for ever.
class TMainThreadWindow : public IPreviewWindow
{
public:
    TMainThreadWindow(std::atomic<int>& alive, std::atomic<bool>& freedHoldingALock)
        : FAlive(alive), FFreedHoldingALock(freedHoldingALock)
    {
        ++FAlive;
    }
    ~TMainThreadWindow() override
    {
        if (TMainThreadWaitedLock::HeldByThisThread())
            FFreedHoldingALock = true;
        --FAlive;
    }
    bool ShowFrame(const QImage&, qint32, qint64) override { return true; }

private:
    std::atomic<int>& FAlive;
    std::atomic<bool>& FFreedHoldingALock;
};

FramePtr PictureOf(int width, int height)
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_BGR24;
    frame->width = width;
    frame->height = height;
    if (width > 0 && av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

constexpr quint8 WindowBit = 1;

class PreviewProcessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Task = NewTask();
        SetPreviewWindowFactory([this]() -> std::unique_ptr<IPreviewWindow> {
            return std::make_unique<TMainThreadWindow>(Alive, FreedHoldingALock);
        });
        Task->SetPreviewFlags(WindowBit);
        // The first frame opens the window (on this, the main, thread).
        const FramePtr picture = PictureOf(16, 16);
        ASSERT_TRUE(picture);
        Task->ProcessPreview(picture.get(), 0);
        ASSERT_EQ(Alive.load(), 1);
    }
    void TearDown() override
    {
        Task.reset();
        SetPreviewWindowFactory({});
        EXPECT_EQ(Alive.load(), 0) << "a preview window was never freed";
        EXPECT_FALSE(FreedHoldingALock) << "a preview window was freed under PreviewLock";
    }

    std::atomic<int> Alive{0};
    std::atomic<bool> FreedHoldingALock{false};
    std::unique_ptr<TFFmpeg> Task;
};

// A frame the worker cannot convert switches the window off: the worker logs
// why and frees the window, both of which reach the main thread, and neither
// may wait for it while PreviewLock is held (the main thread may be waiting
// for that lock, as it does when the Preview property changes).
TEST_F(PreviewProcessing, WindowSwitchedOffOnTheWorkerNeverWaitsForTheMainThreadUnderPreviewLock)
{
    TLogCapture log;
    Task->LastPreviewTime = 0; // the next frame is due
    const FramePtr unconvertible = PictureOf(0, 0);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Task->ProcessPreview(unconvertible.get(), 0);
        done = true;
    });
    const bool finished = WaitWithoutPumping([&] { return done.load(); }, std::chrono::seconds(10));
    // Lets a worker that waited for the main thread finish, so the test ends either way.
    WaitWhilePumping([&] { return done.load(); });
    worker.join();
    ProcessPendingMessages();

    EXPECT_TRUE(finished) << "the worker waited for the main thread while it held PreviewLock";
    EXPECT_EQ(Alive.load(), 0);
    EXPECT_EQ(Task->PreviewFlags() & WindowBit, 0);
    EXPECT_TRUE(log.Contains(llError, "Cannot initialize the toRGB conversion context"));
}

// The worker closing the task's files and the main thread switching the
// preview off both take the window off: each under PreviewLock, so it is freed
// exactly once (a race the thread sanitizer run shows).
TEST_F(PreviewProcessing, FilesClosingOnTheWorkerWhileThePreviewIsSwitchedOff)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Task->CloseFiles();
        done = true;
    });
    Task->SetPreviewFlag(WindowBit, false);
    WaitWhilePumping([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(Alive.load(), 0);
    EXPECT_EQ(Task->PreviewFlags(), 0);
}

} // namespace
