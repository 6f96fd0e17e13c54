/*
 * Tests two layers of the conversion run. The first group drives TTerminateQueue directly: worker
 * threads post notices, the queue hands them to its handler only on the main thread while events
 * are processed, and the run's end notice (task index -1) comes only after a notice from each task
 * counted by BeginRun. A THold keeps notices back, the handler is never entered twice at once, and
 * a poster outliving its queue reaches nothing. The second group uses the ConversionRunTest
 * fixture to drive TConversionRun through the real engine with a recording host, covering
 * unchecked rows, the priority setting, run options, failing files, cancelling and closing.
 * Outputs are checked by name, by ffprobe's codecs and durations, and by the grey level of the
 * first frame.
 */
#include "RunTesting.h"
#include "jobs/TerminateQueue.h"

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "app/ParameterBoxes.h"
#include "engine/component/TFFmpegVCL.h"
#include "jobs/RunHost.h"
#include "jobs/RunProgressTexts.h"
#include "jobs/TlvFilesRecord.h"
#include "media/FFmpegException.h"
#include "platform/DialogService.h"
#include "platform/NumberText.h"
#include "platform/ShellOpener.h"
#include "platform/Shutdown.h"
#include "support/FfprobeFacts.h"
#include "support/TemporaryFolder.h"
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Builds one notice; these tests use TaskIndex -1 as the end of the run. Finished defaults to
// true, and false stands for a task that ended without finishing, which still counts toward the
// end of the run.
TTerminateNotice Notice(int taskIndex, bool finished = true)
{
    TTerminateNotice notice;
    notice.TaskIndex = taskIndex;
    notice.Finished = finished;
    return notice;
}

// Posts from a thread of its own, as the engine does, and waits for that thread.
void PostFromThread(TTerminateQueue& queue, const TTerminateNotice& notice)
{
    // The lambda holds queue and notice by reference; join below returns before either can go out
    // of scope.
    std::thread poster([&] { queue.Post(notice); });
    poster.join();
}

// Records what the handler receives and on which thread.
struct TSeenNotices
{
    // Task indices in the order the handler was called.
    std::vector<int> Order;
    // Stays true only if every call ran on the thread that owns qApp.
    bool AllOnMainThread = true;
    // Depth counts calls currently inside the handler; a MaxDepth above 1 would show the handler
    // was re-entered.
    int Depth = 0;
    int MaxDepth = 0;

    // Each call records the notice, then runs inside between the depth increment and decrement, so
    // a nested call caused by inside shows in MaxDepth.
    TTerminateQueue::THandler Handler(std::function<void(const TTerminateNotice&)> inside = {})
    {
        // Captures this, so the TSeenNotices must outlive every use of the handler by the queue.
        return [this, inside](const TTerminateNotice& notice) {
            ++Depth;
            MaxDepth = std::max(MaxDepth, Depth);
            AllOnMainThread = AllOnMainThread && QThread::currentThread() == qApp->thread();
            Order.push_back(notice.TaskIndex);
            if (inside)
                inside(notice);
            --Depth;
        };
    }
};

} // namespace

TEST(TerminateQueue, TheEndOfTheRunWaitsForEveryTaskAndAllArriveInTheMainThread)
{
    TSeenNotices seen;
    TTerminateQueue queue(seen.Handler());
    // Three task notices must arrive before the end notice is let through.
    queue.BeginRun(3);
    // The end of the run overtakes the tasks, and the tasks arrive out of order.
    PostFromThread(queue, Notice(-1));
    PostFromThread(queue, Notice(2, false));
    PostFromThread(queue, Notice(0));
    EXPECT_TRUE(seen.Order.empty()) << "nothing is handled on the posting threads";
    PostFromThread(queue, Notice(1));

    // Handling happens only while the main thread processes events.
    ASSERT_TRUE(ProcessEventsUntil([&] { return seen.Order.size() == 4; }));
    // Tasks are handled in their arrival order 2, 0, 1, and -1 follows once all three are in, the
    // unfinished task 2 included.
    EXPECT_EQ(seen.Order, (std::vector<int>{2, 0, 1, -1}));
    EXPECT_TRUE(seen.AllOnMainThread);
    // Handling the end notice closes the run.
    EXPECT_FALSE(queue.RunOpen());
}

TEST(TerminateQueue, OverlappingNoticesFromManyThreadsEndWithTheRunsEnd)
{
    constexpr int Tasks = 6;
    // Thread interleaving differs from round to round, so forty rounds give the races many chances
    // to show.
    for (int round = 0; round < 40; ++round) {
        TSeenNotices seen;
        TTerminateQueue queue(seen.Handler());
        queue.BeginRun(Tasks);
        // All seven posters spin on go, so their posts land as close together as possible.
        std::atomic<bool> go{false};
        std::vector<std::thread> posters;
        // Starting at -1 gives one poster the end notice, racing the six task notices.
        for (int index = -1; index < Tasks; ++index)
            posters.emplace_back([&, index] {
                while (!go.load())
                    std::this_thread::yield();
                queue.Post(Notice(index));
            });
        go = true;
        for (std::thread& t : posters)
            t.join();

        ASSERT_TRUE(ProcessEventsUntil([&] { return seen.Order.size() == Tasks + 1; })) << round;
        // Whichever thread won, -1 must come last.
        EXPECT_EQ(seen.Order.back(), -1) << round;
        // The first six handled indices are distinct, and since only 0 to 5 were posted, each task
        // came exactly once.
        EXPECT_EQ(std::set<int>(seen.Order.begin(), seen.Order.end() - 1).size(), size_t(Tasks)) << round;
        EXPECT_TRUE(seen.AllOnMainThread) << round;
    }
}

TEST(TerminateQueue, NoticesWaitWhileTheMainThreadIsInsideAHeldEngineCall)
{
    TSeenNotices seen;
    TTerminateQueue queue(seen.Handler());
    queue.BeginRun(1);
    {
        // While hold exists, notices are kept and not handed to the handler.
        TTerminateQueue::THold hold(queue);
        PostFromThread(queue, Notice(0, false));
        PostFromThread(queue, Notice(-1));
        // What a stop with waiting does while it waits: process events.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Even an explicit DeliverPending delivers nothing while the hold is alive.
        queue.DeliverPending();
        EXPECT_TRUE(seen.Order.empty());
        // The end notice has not been handled, so the run stays open.
        EXPECT_TRUE(queue.RunOpen());
    }
    // After the hold's scope ends, the kept notices come through in posting order.
    ASSERT_TRUE(ProcessEventsUntil([&] { return seen.Order.size() == 2; }));
    EXPECT_EQ(seen.Order, (std::vector<int>{0, -1}));
}

TEST(TerminateQueue, AHandlerThatProcessesEventsIsNeverEnteredTwice)
{
    TSeenNotices seen;
    // The handler is passed to the queue's constructor and cannot name the queue, so it reaches it
    // through this pointer, set right after construction.
    TTerminateQueue* queuePointer = nullptr;
    TTerminateQueue queue(seen.Handler([&](const TTerminateNotice& notice) {
        if (notice.TaskIndex == 0) {
            // More notices arrive while the first is handled, and the handler
            // itself runs the event loop (as a closing window does).
            PostFromThread(*queuePointer, Notice(-1));
            PostFromThread(*queuePointer, Notice(1));
            // A nested event loop like this would re-enter a handler that did not guard against
            // it.
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        }
    }));
    queuePointer = &queue;
    queue.BeginRun(2);
    PostFromThread(queue, Notice(0));

    ASSERT_TRUE(ProcessEventsUntil([&] { return seen.Order.size() == 3; }));
    // Notices posted during the first call are handled only after it returns, still with -1 last.
    EXPECT_EQ(seen.Order, (std::vector<int>{0, 1, -1}));
    // A depth of 1 proves no call began before the previous one returned.
    EXPECT_EQ(seen.MaxDepth, 1);
}

TEST(TerminateQueue, NoticesPostedAfterTheQueueIsGoneAreDropped)
{
    TSeenNotices seen;
    std::function<void(const TTerminateNotice&)> poster;
    {
        TTerminateQueue queue(seen.Handler());
        queue.BeginRun(1);
        // The poster is a copy kept beyond the queue's lifetime.
        poster = queue.Poster();
        // Queued, but events are never processed before the queue is destroyed.
        PostFromThread(queue, Notice(0)); // queued, never handled
    }
    // Called from another thread after the queue is gone; this must reach no handler.
    std::thread late([&] { poster(Notice(-1)); });
    late.join();
    // Gives any stray queued delivery a chance to run before the check.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(seen.Order.empty());
}

// ---- whole runs through the real engine

namespace {

// Mean grey level of the first picture of a file, read by the ffmpeg program.
double FirstFrameGreyMean(const QString& path)
{
    // Decodes one frame to raw 8-bit grey on stdout, one byte per pixel; the file: prefix makes
    // ffmpeg treat the path as a plain file.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", "file:" + path, "-frames:v", "1", "-f",
                                            "rawvideo", "-pix_fmt", "gray", "-"});
    // Waits up to 60 s; -1 marks failure and lies below any real mean, which is from 0 to 255.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return -1;
    const QByteArray grey = ffmpeg.readAllStandardOutput();
    if (grey.isEmpty())
        return -1;
    double sum = 0;
    // The cast matters where char is signed: a byte of 200 would otherwise add -56.
    for (const char level : grey)
        sum += quint8(level);
    return sum / grey.size();
}

} // namespace

TEST_F(ConversionRunTest, WithNoRowCheckedStartWarnsAndStartsNothing)
{
    TConversionRun run(Engine, Host);
    // Five rows, none checked.
    for (int row = 0; row < 5; ++row)
        Host.AddRow(TestMediaPath(TTestMedia::VideoAudioMp4), false);

    // Start refuses, shows one warning, only validates, and never shows the view or creates a
    // task.
    EXPECT_FALSE(run.Start());
    ASSERT_EQ(Recorder.Boxes.size(), 1u);
    EXPECT_EQ(Recorder.Boxes[0].Text, QStringLiteral("Please select a file by clicking the check box!"));
    EXPECT_EQ(Recorder.Boxes[0].Caption, QStringLiteral("Warning"));
    EXPECT_EQ(Recorder.Boxes[0].Buttons, TMsgButtons::Ok);
    EXPECT_EQ(Host.Events, QStringList{"validate"});
    EXPECT_EQ(Host.View.Shows, 0);
    EXPECT_EQ(Engine.TaskCount(), 0);
    EXPECT_FALSE(run.RunGoing());
}

TEST_F(ConversionRunTest, PrioritySettingMapsToTheEnginesPriority)
{
    struct Case
    {
        std::optional<int> Stored; // empty: no "priority" key
        TThreadPriority Before;
        TThreadPriority After;
    };
    // Stored 0 to 3 map to Idle, Normal, Lower and Lowest, and a missing key acts as 1. For 7 and
    // -1, Before equals After, so values outside 0 to 3 leave the priority as it was.
    const Case cases[] = {
        {0, TThreadPriority::Normal, TThreadPriority::Idle},
        {1, TThreadPriority::Lowest, TThreadPriority::Normal},
        {2, TThreadPriority::Normal, TThreadPriority::Lower},
        {3, TThreadPriority::Normal, TThreadPriority::Lowest},
        {std::nullopt, TThreadPriority::Lowest, TThreadPriority::Normal}, // default 1
        {7, TThreadPriority::Lowest, TThreadPriority::Lowest},
        {-1, TThreadPriority::Idle, TThreadPriority::Idle},
    };
    // With no row checked each Start returns false, but the priority has already been set by then.
    TConversionRun run(Engine, Host); // no row checked: Start ends after the priority
    for (const Case& c : cases) {
        // A fresh IniFile per case writes the value into SettingsFile before Start.
        IniFile settings(SettingsFile);
        if (c.Stored)
            settings.WriteInteger("settings", "priority", *c.Stored);
        else
            settings.DeleteKey("settings", "priority");
        Engine.SetThreadPriority(c.Before);
        EXPECT_FALSE(run.Start());
        // -100 marks the missing-key case in a failure message.
        EXPECT_EQ(Engine.ThreadPriority(), c.After) << (c.Stored ? *c.Stored : -100);
    }
}

TEST_F(ConversionRunTest, TwoCheckedRowsOfFiveConvertInListOrder)
{
    TConversionRun run(Engine, Host);
    const QString first = TestMediaPath(TTestMedia::VideoAudioMp4);
    const QString second = TestMediaPath(TTestMedia::Clip25Fps);
    Host.AddRow(TestMediaPath(TTestMedia::VideoOnly), false);
    Host.AddRow(first, true);
    // This file does not exist; the run still succeeds, which shows an unchecked row is never
    // opened.
    Host.AddRow(Temp.FilePath("not_there.avi"), false); // unchecked rows are never opened
    Host.AddRow(second, true);
    Host.AddRow(TestMediaPath(TTestMedia::Clip2997Fps), false);
    // The run replaces this zoom with the stored parazoom, "lbox" if none is stored, as checked
    // after the run.
    Host.Rows[1].Record.Zoom = QStringLiteral("full"); // what the crop editor left
    // Asks for the power-off after the run, counted in PowerOff.Requests.
    Host.View.ShutDown = true;

    ASSERT_TRUE(StartAndFinish(run));

    // TaskRows maps each task to its host row: the two checked rows, in list order.
    EXPECT_EQ(run.TaskRows(), (std::vector<int>{1, 3}));
    const QString expectedZoom = IniFile(SettingsFile).ReadString("formatInfo1", "parazoom", "lbox");
    EXPECT_EQ(Host.Rows[1].Record.Zoom, expectedZoom);
    EXPECT_EQ(Host.Rows[3].Record.Zoom, expectedZoom);

    // Every report in the window's formats, first all of [1/2], then [2/2].
    ASSERT_FALSE(Host.View.Reports.empty());
    // Report texts look like "12 Second", "345 kb" and "50%".
    const QRegularExpression seconds(QStringLiteral("^\\d+ Second$"));
    const QRegularExpression kilobytes(QStringLiteral("^\\d+ kb$"));
    const QRegularExpression percent(QStringLiteral("^\\d+%$"));
    QStringList taskNumbers;
    for (const TRunProgressTexts& report : Host.View.Reports) {
        EXPECT_TRUE(seconds.match(report.Time).hasMatch()) << report.Time.toStdString();
        EXPECT_TRUE(seconds.match(report.Length).hasMatch()) << report.Length.toStdString();
        EXPECT_TRUE(kilobytes.match(report.Size).hasMatch()) << report.Size.toStdString();
        EXPECT_TRUE(percent.match(report.RowText).hasMatch()) << report.RowText.toStdString();
        EXPECT_EQ(report.File, ShortSourceText(report.TaskNumber == "[1/2]" ? first : second));
        // Only changes of task number are kept, so [1/2] then [2/2] proves no report of the first
        // task came after the second began.
        if (taskNumbers.isEmpty() || taskNumbers.last() != report.TaskNumber)
            taskNumbers << report.TaskNumber;
    }
    EXPECT_EQ(taskNumbers, (QStringList{"[1/2]", "[2/2]"}));

    // Rows, after-conversion actions and the end of the run, in this order.
    EXPECT_EQ(Host.Rows[1].Progress, QString("100%"));
    EXPECT_EQ(Host.Rows[3].Progress, QString("100%"));
    // Unchecked rows never get a progress text.
    for (int row : {0, 2, 4})
        EXPECT_FALSE(Host.Rows[size_t(row)].Progress.has_value()) << row;
    EXPECT_EQ(Host.View.TasksFinished, 2);
    // The preview stops before any row finishes, and enabling and closing come after the last row.
    EXPECT_EQ(Host.Events,
              (QStringList{"validate", "stop preview", "row 1: 100%", "row 3: 100%", "enable", "close"}));
    // The output folder is opened once, and the power-off is requested once.
    EXPECT_EQ(Shell.Folders, std::vector<QString>{OutputFolder});
    EXPECT_EQ(PowerOff.Requests, 1);
    EXPECT_EQ(Engine.TaskCount(), 0);

    // The files under their names, as the profile makes them.
    const std::vector<QString> expected{Output("video_audio_(new).mp4"), Output("clip_25fps_(new).mp4")};
    EXPECT_EQ(run.TaskDestinations(), expected);
    for (const QString& output : expected) {
        const QJsonObject facts = FfprobeFacts(output);
        EXPECT_TRUE(facts["format"]["format_name"].toString().contains("mp4")) << output.toStdString();
        EXPECT_EQ(StreamCodec(facts, "video"), QString("h264")) << output.toStdString();
        EXPECT_EQ(StreamCodec(facts, "audio"), QString("aac")) << output.toStdString();
    }
}

TEST_F(ConversionRunTest, SourcesWithOneBaseNameGetTheirOwnFilesAndTheirOwnEffects)
{
    TConversionRun run(Engine, Host);
    QDir().mkpath(Temp.FilePath("a"));
    QDir().mkpath(Temp.FilePath("b"));
    // Both sources are named clip.mp4, in different folders.
    Host.AddRow(CopyTestMedia(TTestMedia::VideoAudioMp4, Temp.FilePath("a/clip.mp4")), true);
    Host.AddRow(CopyTestMedia(TTestMedia::VideoAudioMp4, Temp.FilePath("b/clip.mp4")), true);
    // Only the second row darkens its frames: the hook must find each
    // task's own record.
    Host.Rows[1].Record.Brightness = 0;
    Host.View.OpenFolder = false;

    ASSERT_TRUE(StartAndFinish(run));

    // The second task gets "_(new_1)" because the first already took "clip_(new).mp4".
    const std::vector<QString> expected{Output("clip_(new).mp4"), Output("clip_(new_1).mp4")};
    EXPECT_EQ(run.TaskDestinations(), expected);
    EXPECT_EQ(Host.Rows[0].Progress, QString("100%"));
    EXPECT_EQ(Host.Rows[1].Progress, QString("100%"));
    EXPECT_TRUE(Shell.Folders.empty());
    EXPECT_EQ(PowerOff.Requests, 0);
    const double plain = FirstFrameGreyMean(expected[0]);
    const double darkened = FirstFrameGreyMean(expected[1]);
    // The plain frame's mean grey is above 60, the darkened one's below 25; at least 0 rules out a
    // failed read.
    EXPECT_GT(plain, 60.0);
    EXPECT_GE(darkened, 0.0);
    EXPECT_LT(darkened, 25.0);
}

TEST_F(ConversionRunTest, CancelDuringTheFirstOfThreeEndsTheRunWithoutAfterActions)
{
    TConversionRun run(Engine, Host);
    Host.AddRow(TestMediaPath(TTestMedia::VideoAudioMp4), true);
    Host.AddRow(TestMediaPath(TTestMedia::Clip25Fps), true);
    Host.AddRow(TestMediaPath(TTestMedia::Clip2997Fps), true);
    Host.View.ShutDown = true;
    // The first task converts slowly enough to be caught while it runs.
    const TCustomHookEvent hook = Engine.OnCustomHook;
    Engine.OnCustomHook = [hook](QObject* sender, PHookInfo info) {
        hook(sender, info);
        // For task 0 only, StopHook is set to false and each call sleeps 40 ms, so the task is
        // still running when its first report comes.
        if (info->TaskIndex == 0) {
            info->StopHook = false;
            QThread::msleep(40);
        }
    };
    bool cancelled = false;
    Host.View.OnReport = [&](const TRunProgressTexts& report) {
        // Only the first report of [1/3] schedules the cancel.
        if (cancelled || report.TaskNumber != "[1/3]")
            return;
        cancelled = true;
        // As a click on Cancel: from the event loop, not inside the report.
        QTimer::singleShot(0, [&] { Host.View.Cancel(run); });
    };

    ASSERT_TRUE(StartAndFinish(run));

    ASSERT_TRUE(cancelled);
    for (const TTestRow& row : Host.Rows)
        EXPECT_NE(row.Progress.value_or(QString()), QString("100%"));
    EXPECT_EQ(Host.View.TasksFinished, 0);
    EXPECT_TRUE(Shell.Folders.empty());
    EXPECT_EQ(PowerOff.Requests, 0);
    // The window is enabled again after a cancel, but the folder is not opened and no power-off is
    // asked for.
    EXPECT_TRUE(Host.Events.contains("enable"));
    EXPECT_EQ(Engine.TaskCount(), 0);
    // The stopped file is complete enough to play; the others were never begun.
    const QJsonObject facts = FfprobeFacts(run.TaskDestinations()[0]);
    EXPECT_EQ(StreamCodec(facts, "video"), QString("h264"));
    EXPECT_GT(facts["format"]["duration"].toString().toDouble(), 0.0);
    EXPECT_FALSE(QFileInfo::exists(run.TaskDestinations()[1]));
    EXPECT_FALSE(QFileInfo::exists(run.TaskDestinations()[2]));
}

TEST_F(ConversionRunTest, AFileThatNoLongerOpensEndsStartAndTheNextStartBeginsAfresh)
{
    TConversionRun run(Engine, Host);
    Host.AddRow(TestMediaPath(TTestMedia::VideoAudioMp4), true);
    Host.AddRow(TestMediaPath(TTestMedia::Clip25Fps), true);
    // Checked, but the file does not exist, so Start throws.
    Host.AddRow(Temp.FilePath("removed since it was added.mp4"), true);
    Host.View.OpenFolder = false;
    // An empty file that was there before: the run names around it and must leave it alone.
    QDir().mkpath(OutputFolder);
    QFile before(Output("clip_25fps_(new).mp4"));
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.close();

    try {
        run.Start();
        // Reached only if Start returned without throwing.
        ADD_FAILURE() << "Start went on without the third file";
    } catch (const FFmpegException& error) {
        EXPECT_TRUE(QString::fromStdString(error.what()).contains("removed since it was added.mp4"))
            << error.what();
    }
    EXPECT_EQ(Host.View.Shows, 0);
    EXPECT_FALSE(run.RunGoing());
    EXPECT_FALSE(Host.Rows[0].Progress.has_value());
    // Discarded at once: no task, and none of the outputs the first two rows had opened.
    EXPECT_EQ(Engine.TaskCount(), 0);
    // Only the empty file is left: the outputs opened for the first two rows were removed, and the
    // empty file was not touched.
    EXPECT_EQ(QDir(OutputFolder).entryList(QDir::Files), QStringList{"clip_25fps_(new).mp4"});

    // With the missing row unchecked, a second Start on the same run goes through.
    Host.Rows[2].Checked = false;
    ASSERT_TRUE(StartAndFinish(run));
    EXPECT_EQ(run.TaskRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(run.TaskDestinations(),
              (std::vector<QString>{Output("video_audio_(new).mp4"), Output("clip_25fps_(new_1).mp4")}));
    EXPECT_EQ(Host.Rows[0].Progress, QString("100%"));
    EXPECT_EQ(Host.Rows[1].Progress, QString("100%"));
    EXPECT_EQ(Engine.TaskCount(), 0);
}

TEST_F(ConversionRunTest, SettingsTheMappingCannotUseEndStartWithNothingLeft)
{
    TConversionRun run(Engine, Host);
    Host.AddRow(TestMediaPath(TTestMedia::VideoAudioMp4), true);
    Host.AddRow(TestMediaPath(TTestMedia::Clip25Fps), true);
    // A value the mapping cannot convert makes Start throw EConvertError before any view, task or
    // output exists.
    IniFile(SettingsFile).WriteString("formatInfo1", "paraVolume", "loud");

    EXPECT_THROW(run.Start(), EConvertError);
    EXPECT_EQ(Host.View.Shows, 0);
    EXPECT_FALSE(run.RunGoing());
    EXPECT_EQ(Engine.TaskCount(), 0);
    EXPECT_TRUE(QDir(OutputFolder).entryList(QDir::Files).isEmpty());
}

// What the command line asks of a run: its own profile, folder, zoom and
// task count, and rows that cannot be opened left out with their reasons.
TEST_F(ConversionRunTest, RunOptionsChooseProfileFolderZoomAndLeaveOutRowsThatFail)
{
    // The boxes are loaded with profile 0 and FormatCode 1 is stored, while options.ProfileCode is
    // 0; the outputs are checked below for mpeg4 video.
    Boxes.SetFormatCode(QStringLiteral("0"));
    Boxes.LoadProfileWithDefaults();
    IniFile(SettingsFile).WriteInteger("settings", "FormatCode", 1);
    TConversionRun run(Engine, Host);
    // Row 0's file does not exist; it is left out with a system reason ending in "No such file or
    // directory".
    Host.AddRow(Temp.FilePath("gone.mp4"), true);
    Host.AddRow(TestMediaPath(TTestMedia::VideoAudioMp4), true);
    Host.AddRow(TestMediaPath(TTestMedia::VideoOnly), true);
    Host.AddRow(TestMediaPath(TTestMedia::Clip25Fps), true);
    Host.View.OpenFolder = false;

    const QString folder = Temp.FilePath("given");
    TRunOptions options;
    options.ProfileCode = 0;
    options.OutputFolder = folder;
    options.ParallelTasks = 2;
    options.Zoom = QStringLiteral("full");
    options.LeaveOutFailingRows = true;
    // Refuses row 2 with its own reason; an empty string lets a row through.
    options.RowProblem = [](int row, TAVProbe&) { return row == 2 ? QStringLiteral("refused") : QString(); };
    std::vector<std::pair<int, QString>> leftOut;
    options.OnRowLeftOut = [&](int row, const QString& reason) { leftOut.emplace_back(row, reason); };

    // The run is waited out before started is asserted, so a failing assert cannot leave the run
    // going.
    const bool started = run.Start(options);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !run.RunGoing(); }));
    ASSERT_TRUE(started);

    ASSERT_EQ(leftOut.size(), 2u);
    EXPECT_EQ(leftOut[0].first, 0);
    EXPECT_TRUE(leftOut[0].second.endsWith("No such file or directory")) << leftOut[0].second.toStdString();
    EXPECT_EQ(leftOut[1], (std::pair<int, QString>{2, "refused"}));
    EXPECT_EQ(run.TaskRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Host.Rows[1].Progress, QString("100%"));
    EXPECT_EQ(Host.Rows[3].Progress, QString("100%"));
    // The options' zoom "full" ends up in the record.
    EXPECT_EQ(Host.Rows[1].Record.Zoom, QString("full"));
    const std::vector<QString> expected{folder + "/video_audio_(new).mp4", folder + "/clip_25fps_(new).mp4"};
    EXPECT_EQ(run.TaskDestinations(), expected);
    for (const QString& output : expected)
        EXPECT_EQ(StreamCodec(FfprobeFacts(output), "video"), QString("mpeg4")) << output.toStdString();
    // The outputs go only to the given folder, and the stored OutPutDir is left as it was.
    EXPECT_TRUE(QDir(OutputFolder).entryList(QDir::Files).isEmpty()) << "the stored folder is not used";
    EXPECT_EQ(IniFile(SettingsFile).ReadString("settings", "OutPutDir", ""), OutputFolder);
}

TEST_F(ConversionRunTest, RowsWhoseOutputCannotBeOpenedAreLeftOutWithTheEnginesReason)
{
    TConversionRun run(Engine, Host);
    Host.AddRow(TestMediaPath(TTestMedia::VideoAudioMp4), true);
    QFile plain(Temp.FilePath("plain_file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    TRunOptions options;
    // No folder can be made under a regular file, so opening the only row's output fails.
    options.OutputFolder = Temp.FilePath("plain_file/out"); // nothing can be made under a file
    options.LeaveOutFailingRows = true;
    QStringList reasons;
    options.OnRowLeftOut = [&](int, const QString& reason) { reasons << reason; };

    // The only row is left out, so there is nothing to start and Start returns false.
    EXPECT_FALSE(run.Start(options));
    ASSERT_EQ(reasons.size(), 1);
    // The engine's reason names the output path.
    EXPECT_TRUE(reasons[0].contains("plain_file/out/video_audio_(new).mp4")) << reasons[0].toStdString();
    EXPECT_EQ(Host.View.Shows, 0);
    EXPECT_FALSE(run.RunGoing());
    EXPECT_EQ(Engine.TaskCount(), 0);
}

// Two runs on one engine: the first one going must take nothing of the second.
TEST_F(ConversionRunTest, ARunThatGoesLeavesTheHandlersAndTasksOfALaterRunAlone)
{
    // earlier is made first and never started; it is destroyed while later runs.
    auto earlier = std::make_unique<TConversionRun>(Engine, Host);
    TConversionRun later(Engine, Host);
    Host.AddRow(TestMediaPath(TTestMedia::VideoAudioMp4), true);
    Host.View.OpenFolder = false;
    bool gone = false;
    Host.View.OnReport = [&](const TRunProgressTexts&) {
        // exchange returns the old value, so only the first report schedules the reset.
        if (std::exchange(gone, true))
            return;
        // Destroys earlier from the event loop, outside the report.
        QTimer::singleShot(0, [&] { earlier.reset(); });
    };

    ASSERT_TRUE(StartAndFinish(later));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(earlier);
    EXPECT_EQ(Host.Rows[0].Progress, QString("100%"));
    EXPECT_TRUE(Host.Events.contains("enable"));
    // The engine's handlers are still set after earlier is destroyed, and later still finished its
    // row and enabled the window.
    EXPECT_TRUE(bool(Engine.OnTerminate));
    EXPECT_TRUE(bool(Engine.OnProgress));
    EXPECT_TRUE(bool(Engine.OnCustomHook));
    EXPECT_TRUE(bool(Engine.OnPreviewBitmap));
}

TEST_F(ConversionRunTest, ClosingTheMainWindowDuringARunStopsItWithoutTouchingTheWindow)
{
    auto run = std::make_unique<TConversionRun>(Engine, Host);
    Host.AddRow(TestMediaPath(TTestMedia::VideoAudioMp4), true);
    Host.AddRow(TestMediaPath(TTestMedia::Clip25Fps), true);
    const TCustomHookEvent hook = Engine.OnCustomHook;
    Engine.OnCustomHook = [hook](QObject* sender, PHookInfo info) {
        hook(sender, info);
        info->StopHook = false;
        QThread::msleep(40);
    };
    // Clears OnReport so this fires once, then queues StopForClosing and CloseView for the event
    // loop.
    Host.View.OnReport = [&](const TRunProgressTexts&) {
        Host.View.OnReport = nullptr;
        QTimer::singleShot(0, [&] {
            run->StopForClosing();
            Host.View.CloseView();
        });
    };
    run->Start();
    // Host.Events must not change after this snapshot, though the first report and the close
    // happen in the loop below.
    const QStringList eventsAtClose = Host.Events;
    // Twenty rounds with 5 ms sleeps give the workers' late notices time to be posted and
    // delivered.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    // The stopped tasks' notices reach nothing any more.
    EXPECT_EQ(Host.Events, eventsAtClose);
    EXPECT_FALSE(Host.Events.contains("enable"));
    // Every task still held by the engine has been marked Terminated.
    for (int task = 0; task < Engine.TaskCount(); ++task)
        EXPECT_TRUE(Engine.Task(task)->Terminated) << task;
    // Destroying the run takes its terminate, progress and preview handlers off the engine.
    run.reset();
    // The hook now installed is this test's wrapper, not the run's.
    EXPECT_FALSE(bool(Engine.OnTerminate));
    EXPECT_FALSE(bool(Engine.OnProgress));
    EXPECT_FALSE(bool(Engine.OnPreviewBitmap));
}
