/*
 * Runs the ordered delivery queue. Each Post chains the new thread to the done event of the
 * delivery posted before it, and records the thread together with its own event. Finished threads
 * are joined only later, by the next Post or by WaitAll, while FLock is held. Holds are a counter
 * with a condition variable, and only deliveries posted with afterHolds wait on it.
 */
#include "engine/component/TerminateNotifications.h"

#include "media/FFLogger.h"

#include <algorithm>
#include <exception>

TTerminateNotifications::~TTerminateNotifications()
{
    WaitAll();
}

void TTerminateNotifications::Post(std::function<void()> delivery, bool afterHolds)
{
    std::lock_guard<std::mutex> guard(FLock);
    // Joining finished threads here keeps FDeliveries from growing without bound over a long run
    // of Posts.
    JoinFinished();
    // The previous event is captured by shared_ptr, so it stays alive even after its entry has
    // been joined and erased from FDeliveries.
    auto previous = FLastDone;
    auto done = std::make_shared<TManualResetEvent>(false);
    FLastDone = done;
    std::thread thread([this, previous, done, afterHolds, delivery = std::move(delivery)] {
        if (previous)
            previous->Wait();
        if (afterHolds)
            WaitUntilNotHeld();
        try {
            delivery();
        } catch (const std::exception& error) {
            DefaultLogger()->Log(this, llError, QString("Error occurs OnTerminate: %1").arg(error.what()));
        } catch (...) {
            DefaultLogger()->Log(this, llError, "Error occurs OnTerminate");
        }
        // The event is set even when the delivery threw, because both catch blocks fall through to
        // here; otherwise every later delivery would wait forever.
        done->Set();
    });
    FDeliveries.push_back({std::move(thread), done});
}

void TTerminateNotifications::Hold()
{
    std::lock_guard<std::mutex> guard(FLock);
    ++FHolds;
}

void TTerminateNotifications::Release()
{
    std::lock_guard<std::mutex> guard(FLock);
    --FHolds;
    // Waiters wake and check FHolds == 0 again, so Release must be paired with an earlier Hold for
    // the count to reach zero.
    FHoldChanged.notify_all();
}

void TTerminateNotifications::WaitUntilNotHeld()
{
    std::unique_lock<std::mutex> guard(FLock);
    FHoldChanged.wait(guard, [this] { return FHolds == 0; });
}

void TTerminateNotifications::JoinFinished()
{
    for (auto it = FDeliveries.begin(); it != FDeliveries.end();) {
        // The calling thread is skipped, because joining the current thread throws
        // std::system_error.
        if (it->Done->IsSet() && it->Thread.get_id() != std::this_thread::get_id()) {
            it->Thread.join();
            it = FDeliveries.erase(it);
        } else {
            ++it;
        }
    }
}

bool TTerminateNotifications::IsDeliveryThread() const
{
    std::lock_guard<std::mutex> guard(FLock);
    for (const TDelivery& delivery : FDeliveries)
        if (delivery.Thread.get_id() == std::this_thread::get_id())
            return true;
    return false;
}

void TTerminateNotifications::WaitAll()
{
    // Waits for one delivery per pass with FLock released, so deliveries can still Hold, Release
    // or Post while the caller waits, and anything posted meanwhile is also waited for.
    for (;;) {
        std::shared_ptr<TManualResetEvent> pending;
        {
            std::lock_guard<std::mutex> guard(FLock);
            JoinFinished();
            if (FDeliveries.empty())
                return;
            const bool onDeliveryThread =
                std::any_of(FDeliveries.begin(), FDeliveries.end(), [](const TDelivery& d) {
                    return d.Thread.get_id() == std::this_thread::get_id();
                });
            if (onDeliveryThread) {
                // Everything posted before the calling delivery has returned, and
                // what came after waits for it: none of it can be waited for here.
                for (TDelivery& delivery : FDeliveries)
                    delivery.Thread.detach();
                FDeliveries.clear();
                return;
            }
            // Only the oldest delivery is waited on, since it finishes before the later ones that
            // are chained behind it.
            pending = FDeliveries.front().Done;
        }
        WaitPumping(*pending);
    }
}
