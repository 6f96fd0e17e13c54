// The player under pressure: seek storms, many opens in a row, a reader
// stuck on a pipe that delivers nothing, and every damaged or unusual file
// of the robustness corpus.

#include "player/PlayerTesting.h"

#include "support/RobustnessCorpus.h"
#include "support/TemporaryFolder.h"
#include "support/TestMedia.h"

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

using namespace std::chrono_literals;

TEST_F(TPlayerTest, ASeekStormWhilePlayingAndPausedEndsCleanly)
{
    qint64 duration = 0;
    Player->OnFileOpen = [&](QObject*, qint64 d, int, int, int&, int&) { duration = d; };
    ASSERT_TRUE(Player->Open(KeyFrameClip()));
    ASSERT_GT(duration, 0);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<qint64> target(-500000, duration + 500000);
    const quint8 flags[] = {0, 1, 4, 0};
    for (int i = 0; i < 200; ++i) {
        if (i == 100)
            Player->Pause();
        Player->Seek(flags[i % 4], i % 50 == 0, target(random));
        if (i % 7 == 0)
            PumpFor(5ms);
    }
    Player->Resume();
    for (int i = 0; i < 20; ++i)
        Player->SeekBy(0, false, (i % 2 ? -0.5 : 0.7));
    PumpFor(300ms);
    QElapsedTimer stopping;
    stopping.start();
    Player->Stop(true);
    EXPECT_LT(stopping.elapsed(), 3000);
    EXPECT_EQ(Player->State(), psStop);
    // The player is whole afterwards.
    ASSERT_TRUE(Player->Open(KeyFrameClip(), nullptr, true));
    ASSERT_TRUE(WaitForState(psPause));
}

TEST_F(TPlayerTest, AHundredOpensAndStopsInARow)
{
    const QString files[] = {TestMediaPath(TTestMedia::VideoAudioMp4), TestMediaPath(TTestMedia::AudioMp3),
                             TestMediaPath(TTestMedia::VideoOnly), TestMediaPath(TTestMedia::Clip25Fps)};
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(Player->Open(files[i % 4], nullptr, i % 3 == 0)) << i << Player->LastErrMsg().toStdString();
        if (i % 10 == 0)
            PumpFor(50ms);
        Player->Stop(i % 5 != 4); // now and then without waiting: the next Open waits
    }
    Player->Stop(true);
    PumpFor(100ms);
    EXPECT_EQ(States.back(), psStop);
    EXPECT_EQ(std::count(States.begin(), States.end(), psStop), 100);
    // A paused open's psPause may replace its psPlay while both wait to be
    // delivered (a newer state replaces the one waiting); the 66 others play.
    EXPECT_GE(std::count(States.begin(), States.end(), psPlay), 66);
}

// A pipe whose writer stalls after the first seconds: the reader waits in a
// read, and Stop still ends everything within three seconds.
TEST_F(TPlayerTest, StopEndsAReaderWaitingOnAStalledPipe)
{
    const QString stream = CachedTestFile(
        PlayerMediaFolder(), QStringLiteral("eight_seconds.ts"), QStringLiteral("transport stream"),
        [](const QString& part) {
            MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i",
                            "sine=sample_rate=48000", "-t", "8", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"},
                           part, QStringLiteral("transport stream"));
        });
    QFile source(stream);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();

    TTemporaryFolder folder;
    const QByteArray fifo = QFile::encodeName(folder.FilePath(QStringLiteral("stalled.ts")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Read and write: the pipe always has a writer, so the player's reads
    // wait instead of finding the end.
    const int writer = ::open(fifo.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    std::atomic<bool> written{false};
    std::thread feeding([&] {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(writer, bytes.constData() + done, size_t(bytes.size() - done));
            if (wrote <= 0)
                break;
            done += wrote;
        }
        written = true;
    });

    const bool opened = Player->Open(QFile::decodeName(fifo));
    EXPECT_TRUE(opened) << Player->LastErrMsg().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return written.load(); }, 10s));
    PumpFor(500ms); // the reader has taken everything and waits for more
    QElapsedTimer stopping;
    stopping.start();
    Player->Stop(true);
    EXPECT_LT(stopping.elapsed(), 3000);
    feeding.join();
    ::close(writer);
    if (opened) {
        EXPECT_EQ(Player->State(), psStop);
    }
}

class TCorpusPlayback : public TPlayerTest, public ::testing::WithParamInterface<TCorpusVariant>
{
};

// Each file plays for two seconds (or fails to open with its file name in
// the reason) and stops without a hang.
TEST_P(TCorpusPlayback, EveryFilePlaysOrFailsClearly)
{
    Player->SetHook(true);
    Player->OnHook = [](QObject*, QImage*, qint64) {};
    for (const TCorpusFile& file : RobustnessCorpus()) {
        if (file.Variant != GetParam())
            continue;
        SCOPED_TRACE(file.Label().toStdString());
        if (!Player->Open(file.Path, &Window)) {
            EXPECT_TRUE(Player->LastErrMsg().contains(file.Path)) << Player->LastErrMsg().toStdString();
            EXPECT_NE(file.Variant, TCorpusVariant::Whole) << "a whole file opens";
            continue;
        }
        PumpFor(2s);
        QElapsedTimer stopping;
        stopping.start();
        Player->Stop(true);
        EXPECT_LT(stopping.elapsed(), 3000);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, TCorpusPlayback,
                         ::testing::Values(TCorpusVariant::Whole, TCorpusVariant::Truncated,
                                           TCorpusVariant::Corrupted),
                         [](const ::testing::TestParamInfo<TCorpusVariant>& info) {
                             return info.param == TCorpusVariant::Whole       ? std::string("Whole")
                                    : info.param == TCorpusVariant::Truncated ? std::string("Truncated")
                                                                               : std::string("Corrupted");
                         });
