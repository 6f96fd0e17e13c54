#pragma once

#include "player/DisplaySurface.h"
#include "player/TCustomPlayer.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A display surface that keeps what the player shows, for tests without
// widgets. The player owns it; the test reads it through TPlayerTest.
class TRecordingSurface : public IDisplaySurface
{
public:
    explicit TRecordingSurface(QSize clientSize) : FClientSize(clientSize) {}

    QSize ClientSize() const override { return FClientSize; }
    void SetAreaSize(QSize size) override
    {
        std::lock_guard<std::mutex> guard(FLock);
        FArea = size;
    }
    void Present(const QImage& picture, const QRect& target) override
    {
        std::lock_guard<std::mutex> guard(FLock);
        FPicture = picture.copy();
        FTarget = target;
        ++FPresented;
    }

    QSize Area() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FArea;
    }
    QImage Picture() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FPicture;
    }
    QRect Target() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FTarget;
    }
    int Presented() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FPresented;
    }

private:
    const QSize FClientSize;
    mutable std::mutex FLock;
    QSize FArea;     // --- protected by FLock
    QImage FPicture; // --- protected by FLock
    QRect FTarget;   // --- protected by FLock
    int FPresented = 0; // --- protected by FLock
};

// A player with the player's libraries loaded, a recording display surface
// and the states, positions and log lines it reported (in the main thread).
class TPlayerTest : public ::testing::Test
{
protected:
    static constexpr QSize WindowClientSize{300, 200};

    void SetUp() override;
    void TearDown() override;

    // Pumps the main thread until done() or the time is up; done()'s last answer.
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    static void PumpFor(std::chrono::milliseconds time);
    bool WaitForState(TPlayState state, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The surface of the playback now open (null before the first Open).
    TRecordingSurface* Surface() const;
    // Log lines of llError and more severe sent by the player.
    QStringList PlayerErrors() const;

    std::unique_ptr<TFFPlayer> Player;
    std::vector<TPlayState> States;
    std::vector<qint64> Positions;
    QObject Window; // stands for the owner's panel

private:
    mutable std::mutex FSurfaceLock;
    TRecordingSurface* FSurface = nullptr; // --- protected by FSurfaceLock
    const void* FPlayerAddress = nullptr; // set before any thread logs
    mutable std::mutex FLogLock;
    QStringList FErrors; // --- protected by FLogLock
};

// Where the player's own fixtures are cached (beside the shared ones). Its
// name changes with their recipes, so that a changed recipe is made anew.
QString PlayerMediaFolder();

// A clip made for the player's tests: H.264 with a key frame every 5
// pictures (so that a seek lands close to its target) + AAC, 320x240, 25 fps.
QString KeyFrameClip(double seconds = 3);

// The fraction of the image's pixels close to the colour (each channel within tolerance).
double ShareOfColour(const QImage& image, QColor colour, const QRect& area, int tolerance = 40);
