/*
 * Keeps one screen resolution in an atomic value. Only the main thread writes it; the threads that
 * draw frames read it. TextResolution takes the value on first use on the main thread if start-up
 * has not already done so, and falls back to 96 whenever nothing has been taken yet.
 */
#include "effects/TextResolution.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <atomic>

namespace {

constexpr double NoScreenResolution = 96.0;

// Written by the main thread only; 0 = not taken yet.
std::atomic<double> TakenResolution{0.0};

bool OnMainThread()
{
    // Returns false before the application object exists, and on any thread other than the
    // application's.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void TakeTextResolution()
{
    double resolution = NoScreenResolution;
    // The cast fails for a plain QCoreApplication, which has no screens, so 96 is kept in that
    // case.
    if (OnMainThread() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            resolution = screen->logicalDotsPerInch();
    }
    TakenResolution = resolution;
}

double TextResolution()
{
    if (TakenResolution.load() == 0.0 && OnMainThread())
        TakeTextResolution();
    const double taken = TakenResolution.load();
    // Read on a worker thread before anything has been taken, the value is still 0: 96 is
    // returned, but nothing is stored.
    return taken > 0.0 ? taken : NoScreenResolution;
}
