// The player on real files: opening and its failures, the events and their
// order, pausing, seeking, the end, pictures and the hook. Playback runs in
// real time (SDL's dummy sound driver consumes in real time), so the clips
// are a few seconds long.

#include "player/PlayerTesting.h"

#include "probe/AVProbe.h"
#include "support/TestMedia.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <algorithm>
#include <random>

using namespace std::chrono_literals;

// A failed Open returns false and leaves the system's or the player's reason in LastErrMsg; no
// state is delivered, and Position stays at -1.
TEST_F(TPlayerTest, OpenFailuresLeaveTheReasonAndReportNoState)
{
    TTemporaryFolder folder;
    const QString missing = folder.FilePath(QStringLiteral("missing.mp4"));
    // The name ends in .mp4, but its 4096 bytes of 'x' match no container, so probing fails.
    const QString notMedia = folder.FilePath(QStringLiteral("notes.mp4"));
    {
        QFile file(notMedia);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // 5 + 1100 + 4 = 1109 characters, past the 1023 the player accepts.
    const QString longName = QStringLiteral("/tmp/") + QString(1100, QLatin1Char('a')) + QStringLiteral(".mp4");
    struct Case
    {
        QString File;
        QString Expected;
    };
    const Case cases[] = {
        {missing, QStringLiteral("No such file or directory")},
        {notMedia, QStringLiteral("Invalid data found when processing input")},
        {longName, QStringLiteral("The file name is longer than 1023 characters")},
    };
    for (const Case& c : cases) {
        // Only the first 80 characters are printed, so the long name does not flood the output.
        EXPECT_FALSE(Player->Open(c.File)) << c.File.left(80).toStdString();
        EXPECT_TRUE(Player->LastErrMsg().contains(c.Expected)) << Player->LastErrMsg().left(200).toStdString();
    }
    // Events are delivered on the main thread, so pumping gives any stray state time to arrive
    // before States is checked.
    PumpFor(200ms);
    EXPECT_TRUE(States.empty());
    EXPECT_EQ(Player->Position(), -1);
}

TEST_F(TPlayerTest, OpenTellsTheFileAndLetsTheOwnerSizeTheDisplay)
{
    qint64 duration = 0;
    int width = 0, height = 0, opens = 0;
    // The handler gets the coded size and may choose the display size through the two references;
    // 200x150 is chosen here.
    Player->OnFileOpen = [&](QObject*, qint64 d, int w, int h, int& screenWidth, int& screenHeight) {
        ++opens;
        duration = d;
        width = w;
        height = h;
        EXPECT_TRUE(States.empty()) << "the file is told before any state";
        screenWidth = 200;
        screenHeight = 150;
    };
    ASSERT_TRUE(Player->Open(TestMediaPath(TTestMedia::VideoAudioMp4), &Window)) << Player->LastErrMsg().toStdString();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_NEAR(duration / 1e6, TestMediaFacts(TTestMedia::VideoAudioMp4).DurationSeconds, 0.1);
    EXPECT_EQ(Player->FileName(), TestMediaPath(TTestMedia::VideoAudioMp4));
    ASSERT_NE(Player->AVProbe()->FormatContext(), nullptr);
    // The surface is read only after its first picture, when area and target have been set.
    ASSERT_TRUE(WaitUntil([&] { return Surface()->Presented() > 0; }, 5s));
    EXPECT_EQ(Surface()->Area(), QSize(200, 150));
    // 4:3 in 200x150 fills it.
    EXPECT_EQ(Surface()->Target(), QRect(0, 0, 200, 150));
    Player->Stop(true);
    // Stop(true) closes the file, and the probe then has no format context.
    EXPECT_EQ(Player->AVProbe()->FormatContext(), nullptr);
}

TEST_F(TPlayerTest, WithAWindowAndNoSizeChosenTheDisplayTakesTheWindowsClientSize)
{
    ASSERT_TRUE(Player->Open(TestMediaPath(TTestMedia::VideoAudioMp4), &Window));
    EXPECT_EQ(Player->ScreenWidth(), WindowClientSize.width());
    EXPECT_EQ(Player->ScreenHeight(), WindowClientSize.height());
    ASSERT_TRUE(WaitUntil([&] { return Surface()->Presented() > 0; }, 5s));
    // 4:3 in 300x200: the height 200 gives a width of 200 × 4/3 = 266, and (300 - 266) / 2 = 17
    // centres it.
    EXPECT_EQ(Surface()->Area(), WindowClientSize);
    // 4:3 in 300x200: as high as the area, centred.
    EXPECT_EQ(Surface()->Target(), QRect(17, 0, 266, 200));
}

TEST_F(TPlayerTest, OpeningWhilePlayingEndsTheOldPlaybackFirst)
{
    ASSERT_TRUE(Player->Open(TestMediaPath(TTestMedia::VideoAudioMp4)));
    ASSERT_TRUE(WaitForState(psPlay));
    ASSERT_TRUE(Player->Open(TestMediaPath(TTestMedia::Clip25Fps)));
    // The second Open ends the first playback, so the states come as play, stop, play.
    ASSERT_TRUE(WaitUntil([&] { return States.size() >= 3; }, 5s));
    EXPECT_EQ(States[0], psPlay);
    EXPECT_EQ(States[1], psStop);
    EXPECT_EQ(States[2], psPlay);
    EXPECT_EQ(Player->FileName(), TestMediaPath(TTestMedia::Clip25Fps));
}

TEST_F(TPlayerTest, PauseAndResumeReportOnlyRealChanges)
{
    ASSERT_TRUE(Player->Open(KeyFrameClip()));
    ASSERT_TRUE(WaitForState(psPlay));
    Player->Resume(); // playing: nothing
    Player->Pause();
    Player->Pause(); // paused: nothing
    // A double Pause and a Resume while playing must each change nothing, so only one pause is
    // expected.
    PumpFor(300ms);
    const qint64 pausedAt = Player->Position();
    PumpFor(300ms);
    EXPECT_EQ(Player->Position(), pausedAt) << "the clock stands while paused";
    Player->Resume();
    ASSERT_TRUE(WaitForState(psResume));
    EXPECT_EQ(std::count(States.begin(), States.end(), psPause), 1);
    EXPECT_EQ(std::count(States.begin(), States.end(), psResume), 1);
    // 100000 µs: the clock moves on by a tenth of a second after the resume.
    ASSERT_TRUE(WaitUntil([&] { return Player->Position() > pausedAt + 100000; }, 5s));
    Player->Stop(true);
    ASSERT_TRUE(WaitForState(psStop));
    EXPECT_EQ(States.back(), psStop);
}

// Positions come more than 10 ms apart, and the last is the duration (which
// is told however close the one before it came).
TEST_F(TPlayerTest, PlaysToTheEndReportingPositionsAndTheEnd)
{
    qint64 duration = 0;
    Player->OnFileOpen = [&](QObject*, qint64 d, int, int, int&, int&) { duration = d; };
    ASSERT_TRUE(Player->Open(KeyFrameClip(1.5)));
    ASSERT_TRUE(WaitForState(psEnd, 10s));
    PumpFor(100ms);
    // 1.5 s of play with at least 10 ms between reports must give at least ten positions.
    ASSERT_GE(Positions.size(), 10u);
    // The last pair is skipped, because the duration is reported however close the position before
    // it came.
    for (size_t i = 1; i + 1 < Positions.size(); ++i)
        EXPECT_GT(std::llabs(Positions[i] - Positions[i - 1]), 10000) << i;
    EXPECT_EQ(Positions.back(), duration);
    EXPECT_EQ(std::count(States.begin(), States.end(), psEnd), 1) << "with video the end is told once";
    EXPECT_TRUE(PlayerErrors().isEmpty()) << PlayerErrors().join('\n').toStdString();
}

TEST_F(TPlayerTest, AudioOnlyFilesDrawTheWaveformAndRunToTheirDuration)
{
    int width = 0, height = 0;
    qint64 duration = 0;
    Player->OnFileOpen = [&](QObject*, qint64 d, int w, int h, int&, int&) {
        duration = d;
        width = w;
        height = h;
    };
    ASSERT_TRUE(Player->Open(TestMediaPath(TTestMedia::AudioWav), &Window));
    // Without video the coded size is reported as -1 x -1, and there is no current picture.
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    qint64 pts = 0;
    const QImage* frame = Player->CurrentFrameAt(pts);
    EXPECT_EQ(frame->size(), QSize(0, 0));
    EXPECT_EQ(pts, -1);
    // The sine's bars, once the first sound has gone out.
    EXPECT_TRUE(WaitUntil([&] {
        const QImage waveform = Surface()->Picture();
        return ShareOfColour(waveform, Qt::white, waveform.rect(), 0) > 0.005;
    }, 3s));
    const QImage waveform = Surface()->Picture();
    EXPECT_EQ(Surface()->Target(), QRect(QPoint(0, 0), WindowClientSize));
    // The background is black, so most of the waveform picture is black.
    EXPECT_GT(ShareOfColour(waveform, Qt::black, waveform.rect(), 0), 0.5);
    ASSERT_TRUE(WaitForState(psEnd, 10s));
    // The end is told while the last sound still plays; the position follows.
    EXPECT_TRUE(WaitUntil([&] { return !Positions.empty() && Positions.back() == duration; }, 3s))
        << Positions.back();
}

TEST_F(TPlayerTest, WithoutSoundThePicturesRunOnTheVideoClock)
{
    ASSERT_TRUE(Player->Open(TestMediaPath(TTestMedia::VideoOnly)));
    ASSERT_TRUE(WaitForState(psPlay));
    PumpFor(1000ms);
    // About a second of pictures, at their own pace (generous: loaded machines).
    EXPECT_GT(Player->Position(), 500000);
    EXPECT_LT(Player->Position(), 1600000);
    ASSERT_TRUE(WaitForState(psEnd, 10s));
    // With no audio clock to follow, no picture should be dropped.
    EXPECT_EQ(Player->Statistics().Dropped(), 0);
}

TEST_F(TPlayerTest, SeeksGoToTheirTargetAndBeyondTheEndToTheDuration)
{
    QList<qint64> hooked;
    // The hook runs off the main thread, so the list is guarded.
    std::mutex hookedLock;
    Player->SetHook(true);
    Player->OnHook = [&](QObject*, QImage*, qint64 pts) {
        std::lock_guard<std::mutex> guard(hookedLock);
        hooked << pts;
    };
    qint64 duration = 0;
    Player->OnFileOpen = [&](QObject*, qint64 d, int, int, int&, int&) { duration = d; };
    ASSERT_TRUE(Player->Open(KeyFrameClip(), nullptr, true));
    ASSERT_TRUE(WaitForState(psPause));

    // Near the end the wait may return before the picture: the reader
    // reaching the end answers a waiting seek too.
    Player->Seek(0, true, 2000000);
    qint64 pts = 0;
    // The seek counts as done once the picture lies within 0.25 s of the 2 s target.
    EXPECT_TRUE(WaitUntil([&] {
        Player->CurrentFrameAt(pts);
        return std::fabs(pts / 1e6 - 2.0) < 0.25;
    }, 3s)) << pts;
    EXPECT_EQ(Player->State(), psPause) << "a seek while paused stays paused";

    // 60 s is far past the 3 s clip, so playback ends at once and the last position is the
    // duration.
    Player->Seek(0, false, 60000000); // far beyond the end
    Player->Resume();
    ASSERT_TRUE(WaitForState(psEnd, 10s));
    PumpFor(100ms);
    EXPECT_EQ(Positions.back(), duration);

    // Rewinding as the owners do at the end: any frame, to 0.
    {
        std::lock_guard<std::mutex> guard(hookedLock);
        hooked.clear();
    }
    Player->Seek(4, true, 0);
    // The rewind is done once the position is between 0 and half a second.
    ASSERT_TRUE(WaitUntil([&] { return Player->Position() >= 0 && Player->Position() < 500000; }, 5s));
    std::lock_guard<std::mutex> guard(hookedLock);
    ASSERT_FALSE(hooked.isEmpty());
    EXPECT_EQ(hooked.first(), 0) << "the first picture after the rewind";
}

// The reader carries a seek out within a few milliseconds, so the second
// request has to come at once: it is ignored, and the picture is the first's.
TEST_F(TPlayerTest, ASecondSeekBeforeTheFirstIsCarriedOutIsIgnored)
{
    ASSERT_TRUE(Player->Open(KeyFrameClip(), nullptr, true));
    ASSERT_TRUE(WaitForState(psPause));
    // The first seek does not wait; the second follows at once with a wait and a much earlier
    // target.
    Player->Seek(0, false, 2000000);
    Player->Seek(0, true, 400000);
    ASSERT_TRUE(WaitUntil([&] {
        qint64 pts = 0;
        Player->CurrentFrameAt(pts);
        // A picture past 1.5 s shows that the 2 s seek was carried out and the 0.4 s one was not.
        return pts > 1500000;
    }, 5s));
}

// Two pictures are decoded; the display shows what is queued (the second
// comes 40 ms after the first) and then everything stands.
TEST_F(TPlayerTest, OpeningPausedShowsTheFirstPicturesAndKeepsSilent)
{
    ASSERT_TRUE(Player->Open(KeyFrameClip(), nullptr, true));
    ASSERT_TRUE(WaitForState(psPause));
    // Opening paused still reports psPlay first, then psPause.
    EXPECT_EQ(States.front(), psPlay);
    PumpFor(200ms);
    qint64 pts = -1;
    const QImage* frame = Player->CurrentFrameAt(pts);
    EXPECT_GE(pts, 0);
    // At 25 fps, 40000 µs is the second picture's time, so the shown picture is one of the first
    // two.
    EXPECT_LE(pts, 40000);
    EXPECT_EQ(frame->size(), QSize(320, 240));
    // Tolerance 10 separates a decoded picture from the black fill shown before any picture.
    EXPECT_LT(ShareOfColour(*frame, Qt::black, frame->rect(), 10), 0.5) << "a picture, not the black fill";
    ASSERT_TRUE(WaitUntil([&] { return Surface() && Surface()->Presented() > 0; }, 5s));
    const qint64 position = Player->Position();
    PumpFor(500ms);
    EXPECT_EQ(Player->Position(), position) << "neither sound nor pictures advance";
    EXPECT_EQ(Player->State(), psPause);
}

TEST_F(TPlayerTest, CurrentFrameWithNothingOpenIsEmpty)
{
    // With nothing open the frame is an empty image and the time -1.
    qint64 pts = 0;
    EXPECT_EQ(Player->CurrentFrameAt(pts)->size(), QSize(0, 0));
    EXPECT_EQ(pts, -1);
    EXPECT_EQ(Player->CurrentFrame()->size(), QSize(0, 0));
}

// 175x97 is shown at 174x96, and that is the snapshot's size too.
TEST_F(TPlayerTest, OddCodedSizesAreShownAtTheEvenSizeBelow)
{
    int width = 0, height = 0;
    Player->OnFileOpen = [&](QObject*, qint64, int w, int h, int&, int&) {
        width = w;
        height = h;
    };
    ASSERT_TRUE(Player->Open(TestMediaPath(TTestMedia::OddSize), nullptr, true));
    EXPECT_EQ(width, 175);
    EXPECT_EQ(height, 97);
    ASSERT_TRUE(WaitUntil([&] { return Surface() && Surface()->Presented() > 0; }, 5s));
    EXPECT_EQ(Surface()->Area(), QSize(174, 96));
    // The odd coded size 175x97 is cut to the even size below it for the area, the target and the
    // snapshot alike.
    EXPECT_EQ(Surface()->Target(), QRect(0, 0, 174, 96));
    EXPECT_EQ(Player->CurrentFrame()->size(), QSize(174, 96));
}

// Every picture passes the hook once, in order, with its time; what the
// hook draws is what is shown, and a failing hook leaves the picture clean.
TEST_F(TPlayerTest, TheHookSeesEveryPictureInOrderAndItsDrawingIsShown)
{
    std::vector<qint64> hooked;
    std::mutex hookedLock;
    std::atomic<bool> failing{false};
    Player->SetHook(true);
    // The hook fills the top-left 80x60 with magenta, then throws when failing is set.
    Player->OnHook = [&](QObject*, QImage* bitmap, qint64 pts) {
        {
            std::lock_guard<std::mutex> guard(hookedLock);
            hooked.push_back(pts);
        }
        QPainter painter(bitmap);
        painter.fillRect(0, 0, 80, 60, QColor(255, 0, 255));
        painter.end();
        if (failing)
            throw std::runtime_error("drawing failed");
    };
    ASSERT_TRUE(Player->Open(KeyFrameClip(), nullptr, false));
    ASSERT_TRUE(WaitUntil([&] { return Player->Position() > 1000000; }, 10s));
    {
        std::lock_guard<std::mutex> guard(hookedLock);
        ASSERT_GT(hooked.size(), 20u);
        EXPECT_EQ(hooked.front(), 0);
        for (size_t i = 1; i < hooked.size(); ++i)
            EXPECT_EQ(hooked[i] - hooked[i - 1], 40000) << i;
    }
    const QImage shown = Surface()->Picture();
    EXPECT_GT(ShareOfColour(shown, QColor(255, 0, 255), QRect(0, 0, 80, 60)), 0.9);
    EXPECT_GT(ShareOfColour(*Player->CurrentFrame(), QColor(255, 0, 255), QRect(0, 0, 80, 60)), 0.9);

    failing = true;
    // Each throwing call logs an error, so three errors mean the hook failed at least three times.
    ASSERT_TRUE(WaitUntil([&] { return PlayerErrors().size() >= 3; }, 5s));
    EXPECT_EQ(PlayerErrors().first(), QStringLiteral("Error occurs OnHook: drawing failed"));
    Player->Pause();
    // Although the hook painted before throwing, the current picture has no mark: a failed hook's
    // drawing is thrown away.
    EXPECT_LT(ShareOfColour(*Player->CurrentFrame(), QColor(255, 0, 255), QRect(0, 0, 80, 60)), 0.1);
}

TEST_F(TPlayerTest, VolumeAndMuteChangeNothingOfThePictureTiming)
{
    Player->SetAudioVolume(500);
    // A volume above the range is clamped to 128.
    EXPECT_EQ(Player->AudioVolume(), 128);
    Player->SetAudioVolume(0);
    Player->SetMute(true);
    // Timings keeps each picture's offset from the clock; the median of their absolute values must
    // stay under 0.1 s.
    Player->Statistics().RecordTiming(true);
    ASSERT_TRUE(Player->Open(KeyFrameClip(1.5)));
    ASSERT_TRUE(WaitForState(psEnd, 10s));
    const std::vector<double> timings = Player->Statistics().Timings();
    ASSERT_GT(timings.size(), 20u);
    std::vector<double> offsets;
    for (double timing : timings)
        offsets.push_back(std::fabs(timing));
    std::sort(offsets.begin(), offsets.end());
    EXPECT_LT(offsets[offsets.size() / 2], 0.1) << "pictures follow the (silent) sound";
}

// A text subtitle stream runs through its decoder thread but draws nothing:
// the pictures are those of the same file without the stream.
TEST_F(TPlayerTest, TextSubtitlesAreDecodedButNotDrawn)
{
    const QString source = KeyFrameClip();
    // Built once and cached: the clip's streams are copied, and the SRT file is added as a
    // subtitle stream.
    const QString subtitled = CachedTestFile(
        PlayerMediaFolder(), QStringLiteral("subtitled.mkv"),
        QStringLiteral("subtitled clip"), [&](const QString& part) {
            TTemporaryFolder folder;
            const QString srt = folder.FilePath(QStringLiteral("words.srt"));
            QFile file(srt);
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the subtitle file");
            file.write("1\n00:00:00,000 --> 00:00:03,000\nWORDS ACROSS THE PICTURE\n");
            file.close();
            MakeWithFfmpeg({"-i", source, "-i", srt, "-map", "0", "-map", "1", "-c", "copy", "-c:s", "srt", "-f",
                            "matroska"},
                           part, QStringLiteral("subtitled clip"));
        });
    ASSERT_TRUE(Player->Open(subtitled, nullptr, true));
    ASSERT_TRUE(WaitForState(psPause));
    PumpFor(200ms);
    const QImage withStream = *Player->CurrentFrame();
    ASSERT_TRUE(Player->Open(source, nullptr, true));
    // Two pauses: the first came from the subtitled clip, the second from the plain one.
    ASSERT_TRUE(WaitUntil([&] { return std::count(States.begin(), States.end(), psPause) == 2; }, 5s));
    PumpFor(200ms);
    // The images must match exactly, which shows the subtitle drew nothing.
    EXPECT_EQ(withStream, *Player->CurrentFrame());
    EXPECT_TRUE(PlayerErrors().isEmpty()) << PlayerErrors().join('\n').toStdString();
}

// Pausing at once after the first picture and resuming plays on.
TEST_F(TPlayerTest, PauseRightAfterOpeningThenResumePlaysOn)
{
    // Three rounds give a race between the first picture and Pause several chances to show.
    for (int round = 0; round < 3; ++round) {
        std::atomic<int> hooked{0};
        Player->SetHook(true);
        Player->OnHook = [&](QObject*, QImage*, qint64) { ++hooked; };
        // Cleared each round, so that only this round's states are recorded.
        States.clear();
        ASSERT_TRUE(Player->Open(KeyFrameClip(), &Window, false));
        ASSERT_TRUE(WaitUntil([&] { return hooked.load() > 0; }, 5s));
        Player->Pause();
        ASSERT_TRUE(WaitForState(psPause, 3s)) << "round " << round;
        PumpFor(150ms);
        const qint64 pausedAt = Player->Position();
        Player->Resume();
        // 300000 µs past the paused position shows that playing really went on.
        ASSERT_TRUE(WaitUntil([&] { return Player->Position() > pausedAt + 300000; }, 5s))
            << "round " << round << " stuck at " << Player->Position();
        Player->Stop(true);
    }
}
