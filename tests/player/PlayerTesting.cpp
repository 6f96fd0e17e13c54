/*
 * Implements the player test fixture and its helpers. SetUp installs a display surface factory
 * that builds TRecordingSurface objects and remembers the latest one under a lock. It also creates
 * the TFFPlayer and records the player's states, positions and its error lines from the default
 * logger. TearDown undoes all of this, destroying the player first. WaitUntil and its wrappers
 * pump pending messages while polling, so callbacks queued to the main thread are delivered. The
 * free helpers build a cached test clip and measure how much of an image area has a given colour.
 */
#include "player/PlayerTesting.h"

#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "media/MainThread.h"
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdlib>

void TPlayerTest::SetUp()
{
    ASSERT_TRUE(FFLoader().LoadSet(PlayerLibraries)) << FFLoader().LastError().toStdString();
    SetDisplaySurfaceFactory([this](QObject* window, TDisplayEventQueue&) -> std::unique_ptr<IDisplaySurface> {
        // A surface for a window takes the fixture's WindowClientSize, and one without a window
        // gets 640 × 480.
        auto surface = std::make_unique<TRecordingSurface>(window ? WindowClientSize : QSize(640, 480));
        std::lock_guard<std::mutex> guard(FSurfaceLock);
        FSurface = surface.get();
        return surface;
    });
    Player = std::make_unique<TFFPlayer>();
    // Log lines are matched against this address, which stays set even while Player is being
    // reset.
    FPlayerAddress = Player.get();
    DefaultLogger()->SetTriggerEventInMainThread(false);
    DefaultLogger()->SetOnLog([this](const void* sender, quint32, TLogLevel level, const QString& line) {
        if (sender != FPlayerAddress)
            return;
        std::lock_guard<std::mutex> guard(FLogLock);
        // Only levels up to llError are collected, so warnings and info lines are left out.
        if (level <= llError)
            FErrors << line;
    });
    Player->OnState = [this](QObject*, TPlayState state) { States.push_back(state); };
    Player->OnPosition = [this](QObject*, qint64 pts) { Positions.push_back(pts); };
}

void TPlayerTest::TearDown()
{
    // The player goes before the handler and the factory, so anything it logs or draws while
    // stopping still passes through them.
    Player.reset();
    DefaultLogger()->SetOnLog(nullptr);
    DefaultLogger()->SetTriggerEventInMainThread(true);
    SetDisplaySurfaceFactory({});
}

bool TPlayerTest::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // At the limit the condition is checked once more, so a condition met during the last
        // sleep still counts.
        if (clock.elapsed() >= limit.count())
            return done();
        ProcessPendingMessages();
        QThread::msleep(5);
    }
    return true;
}

void TPlayerTest::PumpFor(std::chrono::milliseconds time)
{
    // A condition that never holds makes WaitUntil pump for the whole time.
    WaitUntil([] { return false; }, time);
}

bool TPlayerTest::WaitForState(TPlayState state, std::chrono::milliseconds limit)
{
    // This is true once the state has been reported at any point, not only when it is the latest.
    return WaitUntil([&] { return std::find(States.begin(), States.end(), state) != States.end(); }, limit);
}

TRecordingSurface* TPlayerTest::Surface() const
{
    // The factory sets the pointer under the same lock, so reading it here never races that
    // assignment.
    std::lock_guard<std::mutex> guard(FSurfaceLock);
    return FSurface;
}

namespace {

// A copy that shares no data with the original, which the logging threads
// go on changing.
QStringList Unshared(const QStringList& lines)
{
    QStringList copy;
    for (const QString& line : lines)
        copy << QString(line.constData(), line.size());
    return copy;
}

} // namespace

QStringList TPlayerTest::PlayerErrors() const
{
    std::lock_guard<std::mutex> guard(FLogLock);
    return Unshared(FErrors);
}


QString PlayerMediaFolder()
{
    return QDir(TestMediaCacheRoot()).filePath(QStringLiteral("player-1"));
}

QString KeyFrameClip(double seconds)
{
    const QString length = QString::number(seconds);
    return CachedTestFile(PlayerMediaFolder(), QStringLiteral("keyframes_%1s.mp4").arg(length),
                          QStringLiteral("key frame clip"), [&](const QString& part) {
                              // A 25 fps test pattern with a 440 Hz tone, the given number of
                              // seconds long, with a key frame every 5 frames, so every 0.2 s. The
                              // file name carries the length, so each length is built once and
                              // then taken from the cache.
                              MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi",
                                              "-i", "sine=frequency=440:sample_rate=44100", "-t", length, "-c:v",
                                              "libx264", "-preset", "ultrafast", "-g", "5", "-pix_fmt", "yuv420p",
                                              "-c:a", "aac", "-f", "mp4"},
                                             part, QStringLiteral("key frame clip"));
                          });
}

double ShareOfColour(const QImage& image, QColor colour, const QRect& area, int tolerance)
{
    // Only pixels inside the image count, and an area wholly outside gives 0.
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return 0;
    int matching = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel must lie within the tolerance; for example, 25 matching pixels in a 10
            // × 10 area give 0.25.
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++matching;
        }
    return double(matching) / (inside.width() * inside.height());
}
