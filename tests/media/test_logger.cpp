/*
 * Tests the FFmpeg logging bridge. It covers the level mapping between TLogLevel, the library's
 * numbers and words, and the single TFFLogger. That logger takes both its own messages and the
 * library's av_log output, joins the library's chunks into whole lines per thread, and hands each
 * line to the OnLog handler. LoggerTest points the default logger's handler at a list guarded by a
 * mutex, then restores level, handler and main-thread delivery afterwards. With main-thread
 * delivery on, the handler runs in the main thread while the event keeps the logging thread's ID.
 * A worker waits for its own lines unless it holds the codec lock, and queued lines still keep the
 * order in which the worker logged them.
 */
#include "media/CodecLock.h"
#include "media/FFLogger.h"
#include "media/FFmpegException.h"
#include "media/FFmpegHandles.h"
#include "media/FFmpegLoader.h"
#include "media/MainThread.h"
#include "platform/NumberText.h"
#include "support/LockWatchdog.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One handled event, together with whether the handler ran in the main thread.
struct TEvent
{
    const void* Sender;
    quint32 ThreadID;
    TLogLevel Level;
    QString Msg;
    bool InMainThread;
};

// The default logger with a handler that records every event; restored afterwards.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library must be loaded before the av_log and level calls below can reach it.
        ASSERT_TRUE(FFLoader().LoadSet(EngineLibraries)) << FFLoader().LastError().toStdString();
        Logger = DefaultLogger();
        Logger->SetLogLevel(llInfo);
        // Events are delivered in the logging thread unless a test turns main-thread delivery on,
        // so most tests see them without pumping messages.
        Logger->SetTriggerEventInMainThread(false);
        // The handler can run on worker threads, which is why it takes the lock.
        Logger->SetOnLog([this](const void* sender, quint32 threadID, TLogLevel level, const QString& msg) {
            std::lock_guard lock(EventsLock);
            Events.push_back({sender, threadID, level, msg, IsMainThread()});
        });
    }
    void TearDown() override
    {
        // Clears the handler, turns main-thread delivery back on and resets the level to llInfo,
        // so later tests start from the same logger state.
        Logger->SetOnLog({});
        Logger->SetTriggerEventInMainThread(true);
        Logger->SetLogLevel(llInfo);
    }

    std::vector<TEvent> TakeEvents()
    {
        std::lock_guard lock(EventsLock);
        // Returns everything recorded so far and leaves the list empty.
        return std::exchange(Events, {});
    }

    TFFLogger* Logger = nullptr;
    std::mutex EventsLock;
    std::vector<TEvent> Events;
};

// The "[item name @ address]" prefix the callback gives a context's lines.
QString PrefixOf(void* context)
{
    // An FFmpeg context struct begins with its AVClass pointer, which supplies the name in the
    // prefix; the address is printed as 16 upper-case hex digits.
    const AVClass* cls = *static_cast<AVClass**>(context);
    return QString::asprintf("[%s @ %016llX]", cls->item_name(context),
                             static_cast<unsigned long long>(reinterpret_cast<quintptr>(context)));
}

TEST(LogLevelTest, ConvertsBetweenLevelsLibraryNumbersAndWords)
{
    const struct
    {
        TLogLevel Level;
        int LibraryLevel;
        const char* Word;
    } table[] = {{llQuiet, -8, "quiet"},     {llPanic, 0, "panic"},      {llFatal, 8, "fatal"},
                 {llError, 16, "error"},     {llWarning, 24, "warning"}, {llInfo, 32, "info"},
                 {llVerbose, 40, "verbose"}, {llDebug, 48, "debug"}};
    for (const auto& row : table) {
        // Each step of 8 in the library's numbers is one level, from -8 for quiet up to 48 for
        // debug.
        EXPECT_EQ(LibraryLogLevel(row.Level), row.LibraryLevel) << row.Word;
        EXPECT_EQ(LogLevelFromLibrary(row.LibraryLevel), row.Level) << row.Word;
        EXPECT_EQ(LogLevelWord(row.Level), QLatin1String(row.Word));
    }
    // Numbers between the table's steps round down; the ends are open.
    const struct
    {
        int LibraryLevel;
        TLogLevel Level;
    } between[] = {{-100, llQuiet}, {-9, llQuiet},   {-1, llPanic}, {7, llPanic},   {15, llFatal},
                   {31, llWarning}, {47, llVerbose}, {56, llDebug}, {1000, llDebug}};
    for (const auto& row : between)
        EXPECT_EQ(LogLevelFromLibrary(row.LibraryLevel), row.Level) << row.LibraryLevel;
}

TEST_F(LoggerTest, SetLogLevelNameTakesWordsInAnyCaseOrLibraryNumbers)
{
    const struct
    {
        const char* Name;
        TLogLevel Level;
    } table[] = {{"ERROR", llError}, {"Warning", llWarning}, {"debug", llDebug}, {"24", llWarning},
                 {"-8", llQuiet},    {"33", llInfo},         {"100", llDebug}};
    for (const auto& row : table) {
        Logger->SetLogLevelName(QLatin1String(row.Name));
        EXPECT_EQ(Logger->LogLevel(), row.Level) << row.Name;
        // The logger sets the library's own level as well, and CurrentLibraryLogLevel reads it
        // back.
        EXPECT_EQ(av_log_get_level(), LibraryLogLevel(row.Level)) << row.Name;
        EXPECT_EQ(CurrentLibraryLogLevel(), LibraryLogLevel(row.Level)) << row.Name;
    }
    // A word that is neither a level name nor a number throws EConvertError.
    EXPECT_THROW(Logger->SetLogLevelName(QStringLiteral("loud")), EConvertError);
}

TEST_F(LoggerTest, OwnMessagesPassByLevelAndVerboseOnesAtEveryLevelButQuiet)
{
    const struct
    {
        TLogLevel LoggerLevel;
        TLogLevel MessageLevel;
        bool Passes;
    } table[] = {{llQuiet, llVerbose, false}, {llQuiet, llQuiet, true}, {llError, llVerbose, true},
                 {llError, llWarning, false}, {llError, llInfo, false}, {llError, llError, true},
                 {llInfo, llInfo, true},      {llInfo, llDebug, false}, {llDebug, llDebug, true}};
    int sender = 0;
    for (const auto& row : table) {
        Logger->SetLogLevel(row.LoggerLevel);
        Logger->LogFmt(&sender, row.MessageLevel, "message %d", 7);
        const std::vector<TEvent> events = TakeEvents();
        ASSERT_EQ(events.size(), row.Passes ? 1u : 0u) << row.LoggerLevel << " " << row.MessageLevel;
        if (row.Passes) {
            EXPECT_EQ(events[0].Sender, &sender);
            EXPECT_EQ(events[0].Level, row.MessageLevel);
            EXPECT_EQ(events[0].Msg, QStringLiteral("message 7"));
            // ThreadID is that of the thread that called LogFmt, which here is the test's own.
            EXPECT_EQ(events[0].ThreadID, CurrentThreadID());
        }
    }
}

TEST_F(LoggerTest, LibraryChunksAreJoinedIntoLinesWithThePrefixOfTheFirstChunkOnly)
{
    CodecContextPtr context(avcodec_alloc_context3(nullptr));
    const QString prefix = PrefixOf(context.get());

    // The chunk has no line feed, so it is held until a later chunk from the same thread ends the
    // line.
    av_log(context.get(), AV_LOG_INFO, "first %d, ", 1);
    EXPECT_TRUE(TakeEvents().empty()) << "a chunk without a line feed completes no line";

    av_log(context.get(), AV_LOG_WARNING, "second\n");
    std::vector<TEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    // The prefix comes from the first chunk's context only, while the line's level is the warning
    // of the chunk that ended it.
    EXPECT_EQ(events[0].Msg, prefix + QStringLiteral("first 1, second"));
    EXPECT_EQ(events[0].Level, llWarning) << "the level of the chunk that ends the line";
    // Library lines are sent with the logger itself as sender.
    EXPECT_EQ(events[0].Sender, Logger);
    EXPECT_EQ(events[0].ThreadID, CurrentThreadID());

    // With a null context there is no prefix. Each line feed completes one line, and the trailing
    // "three" is kept waiting.
    av_log(nullptr, AV_LOG_ERROR, "one\ntwo\nthree");
    events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Msg, QStringLiteral("one"));
    EXPECT_EQ(events[1].Msg, QStringLiteral("two"));
    // This chunk has a context, but because it continues a pending line, no prefix is added.
    av_log(context.get(), AV_LOG_ERROR, " end\n");
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Msg, QStringLiteral("three end"));

    // Debug is above the llInfo level set in SetUp, so this line is dropped.
    av_log(context.get(), AV_LOG_DEBUG, "above the level\n");
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(LoggerTest, PartialLinesOfTwoThreadsAreKeptApart)
{
    // Both threads write their first chunk before either writes its second, so the chunks would
    // interleave if the threads shared one partial line.
    std::latch firstChunksDone(2);
    std::latch secondChunks(1);
    std::atomic<quint32> idA{0}, idB{0};
    auto worker = [&](const char* name, std::atomic<quint32>& id) {
        id = CurrentThreadID();
        av_log(nullptr, AV_LOG_INFO, "%s begins, ", name);
        firstChunksDone.count_down();
        secondChunks.wait();
        av_log(nullptr, AV_LOG_INFO, "%s ends\n", name);
    };
    std::thread a(worker, "A", std::ref(idA));
    std::thread b(worker, "B", std::ref(idB));
    firstChunksDone.wait();
    secondChunks.count_down();
    a.join();
    b.join();

    std::vector<TEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    // The threads can finish in either order, so sorting by text puts A's line first.
    std::sort(events.begin(), events.end(), [](const TEvent& x, const TEvent& y) { return x.Msg < y.Msg; });
    EXPECT_EQ(events[0].Msg, QStringLiteral("A begins, A ends"));
    EXPECT_EQ(events[0].ThreadID, idA.load());
    EXPECT_EQ(events[1].Msg, QStringLiteral("B begins, B ends"));
    EXPECT_EQ(events[1].ThreadID, idB.load());
    EXPECT_NE(idA.load(), idB.load());
}

TEST_F(LoggerTest, EventsOfAWorkerRunInTheMainThreadWhileTheWorkerWaits)
{
    Logger->SetTriggerEventInMainThread(true);
    std::atomic<bool> workerDone{false};
    quint32 workerID = 0;
    std::thread worker([&] {
        workerID = CurrentThreadID();
        av_log(nullptr, AV_LOG_ERROR, "from the worker\n");
        Logger->Log(nullptr, llError, QStringLiteral("own message"));
        workerDone = true;
    });
    // The handler must run in the main thread, so the test pumps messages until the worker is
    // done.
    WaitWhilePumping([&] { return workerDone.load(); });
    worker.join();

    const std::vector<TEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const TEvent& event : events) {
        EXPECT_TRUE(event.InMainThread) << event.Msg.toStdString();
        EXPECT_EQ(event.ThreadID, workerID) << "the thread that logged, not the one that delivered";
    }
    EXPECT_EQ(events[0].Msg, QStringLiteral("from the worker"));
    EXPECT_EQ(events[1].Msg, QStringLiteral("own message"));
}

// A worker opening a codec logs (its own lines and the library's) while it
// holds the codec lock; the main thread meanwhile waits for that lock, as the
// probe's open does. A delivery that waited for the main thread would keep
// both waiting for ever.
TEST_F(LoggerTest, AWorkerHoldingTheCodecLockLogsWithoutWaitingForTheMainThread)
{
    Logger->SetTriggerEventInMainThread(true);
    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // While it holds the codec lock, the worker's lines are queued to the main thread instead
        // of waiting for it.
        TCodecLockGuard lock;
        holding = true;
        Logger->Log(nullptr, llError, QStringLiteral("own line under the codec lock"));
        av_log(nullptr, AV_LOG_ERROR, "library line under the codec lock\n");
        done = true;
    });
    while (!holding)
        std::this_thread::yield();
    // Waits up to 10 s for the lock without handling any messages. A worker stuck waiting on
    // delivery would keep the lock and make this fail.
    const bool taken = TakeWithoutPumping(CodecLock(), std::chrono::seconds(10));
    if (taken)
        CodecLock().unlock();
    // Lets a worker that did wait for the main thread finish, so the test ends either way.
    WaitWhilePumping([&] { return done.load(); });
    worker.join();
    // Delivers the lines that were queued while the lock was held.
    ProcessPendingMessages();

    EXPECT_TRUE(taken) << "the worker waited for the main thread while it held the codec lock";
    const std::vector<TEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Msg, QStringLiteral("own line under the codec lock"));
    EXPECT_EQ(events[1].Msg, QStringLiteral("library line under the codec lock"));
    for (const TEvent& event : events)
        EXPECT_TRUE(event.InMainThread) << event.Msg.toStdString();
}

// Lines that wait for the main thread and lines queued to it (under a lock, or
// from the library) reach the handler in the order the worker logged them;
// where no lock is held the worker still waits until its line is handled.
TEST_F(LoggerTest, AWorkersLinesKeepTheirOrderWhetherTheyWaitOrAreQueued)
{
    Logger->SetTriggerEventInMainThread(true);
    std::atomic<bool> done{false};
    std::vector<size_t> handledAfterOwnLines; // events handled when each unlocked own line returned
    std::thread worker([&] {
        const auto own = [&](const char* text) {
            Logger->Log(nullptr, llError, QString::fromLatin1(text));
            std::lock_guard lock(EventsLock);
            handledAfterOwnLines.push_back(Events.size());
        };
        own("1 waits");
        {
            TCodecLockGuard lock;
            Logger->Log(nullptr, llError, QStringLiteral("2 queued under the lock"));
        }
        av_log(nullptr, AV_LOG_ERROR, "3 queued from the library\n");
        own("4 waits");
        {
            TCodecLockGuard lock;
            av_log(nullptr, AV_LOG_ERROR, "5 queued from the library under the lock\n");
        }
        done = true;
    });
    WaitWhilePumping([&] { return done.load(); });
    worker.join();
    ProcessPendingMessages();

    QStringList order;
    for (const TEvent& event : TakeEvents())
        order << event.Msg;
    EXPECT_EQ(order, (QStringList{"1 waits", "2 queued under the lock", "3 queued from the library",
                                  "4 waits", "5 queued from the library under the lock"}));
    EXPECT_EQ(handledAfterOwnLines, (std::vector<size_t>{1, 4}));
}

TEST_F(LoggerTest, OnlyOneLoggerMayExist)
{
    try {
        TFFLogger second;
        FAIL() << "a second logger was created";
    } catch (const FFmpegException& error) {
        // The constructor refuses a second instance with an FFmpegException carrying this message,
        // and the default logger stays in place.
        EXPECT_STREQ(error.what(), "Allow creating only one instance of TFFLogger.");
    }
    EXPECT_EQ(DefaultLogger(), Logger);
}

} // namespace
