#pragma once

#include <mutex>

// A factory a program installs once for code that cannot link what the
// factory makes (windows, for the windowless core). Any thread may install
// it or take a copy to call.
template <typename Factory>
class TInstalledFactory
{
public:
    void Install(Factory factory)
    {
        std::lock_guard<std::mutex> guard(FLock);
        FFactory = std::move(factory);
    }
    Factory Get() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FFactory;
    }

private:
    mutable std::mutex FLock;
    Factory FFactory; // --- protected by FLock
};
