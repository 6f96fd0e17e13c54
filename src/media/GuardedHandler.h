#pragma once

#include <functional>
#include <mutex>
#include <utility>

// An event handler slot that the owner may set on its thread while other
// threads read it to deliver events. Readers take a copy and call that, so a
// handler replaced meanwhile is never half-read; callers assign it as they
// would assign the function itself.
template <class Handler> class TGuardedHandler
{
public:
    TGuardedHandler() = default;
    TGuardedHandler(const TGuardedHandler&) = delete;
    TGuardedHandler& operator=(const TGuardedHandler&) = delete;

    TGuardedHandler& operator=(Handler handler)
    {
        Handler previous;
        {
            std::lock_guard<std::mutex> guard(FLock);
            previous = std::exchange(FHandler, std::move(handler));
        }
        // The old handler (and whatever it holds) goes outside the lock.
        return *this;
    }

    // A copy of the handler as it is now (empty when none is set).
    Handler Get() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FHandler;
    }
    operator Handler() const { return Get(); }
    explicit operator bool() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return bool(FHandler);
    }

    // Takes the handler off when installed(handler) is true, in one step, so
    // that a handler set in between by someone else is never taken off.
    template <class Predicate> bool ResetIf(Predicate installed)
    {
        Handler previous;
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (!installed(static_cast<const Handler&>(FHandler)))
                return false;
            previous = std::exchange(FHandler, Handler());
        }
        return true;
    }

private:
    mutable std::mutex FLock;
    Handler FHandler; // --- protected by FLock
};
