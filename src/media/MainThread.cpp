#include "media/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

bool IsMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {

// A call waiting for the main thread. The caller of CallInMainThread waits for
// Over; PostToMainThread's caller does not.
struct TMainThreadCall
{
    std::function<void()> Call;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Over = false; // --- protected by Lock: the call has run, or was dropped unrun

    void MarkOver()
    {
        std::lock_guard<std::mutex> guard(Lock);
        Over = true;
        Changed.notify_all();
    }
    void WaitUntilOver()
    {
        std::unique_lock<std::mutex> guard(Lock);
        Changed.wait(guard, [this] { return Over; });
    }
};

// The calls are kept here, in the order they were made, and the application
// object's thread is only woken by an empty event for each. Calls handed over
// inside the library's own events would pass through locks the thread
// sanitizer cannot see, and every handler run in the main thread would then
// look like a race with the thread that asked for it.
std::mutex QueueLock;
std::deque<std::shared_ptr<TMainThreadCall>> Queue; // --- protected by QueueLock

const QEvent::Type WakeUp = static_cast<QEvent::Type>(QEvent::registerEventType());

// The first queued call, or null; with QueueLock held.
std::shared_ptr<TMainThreadCall> PopFront()
{
    if (Queue.empty())
        return nullptr;
    std::shared_ptr<TMainThreadCall> next = std::move(Queue.front());
    Queue.pop_front();
    return next;
}

// Lives in the main thread as long as the application object (its child).
class TMainThreadCalls : public QObject
{
public:
    using QObject::QObject;
    ~TMainThreadCalls() override;

protected:
    bool event(QEvent* event) override
    {
        // Taken before the event is read: its maker held this lock, which
        // orders the making before the reading for the sanitizer too.
        std::unique_lock<std::mutex> guard(QueueLock);
        if (event->type() != WakeUp) {
            guard.unlock();
            return QObject::event(event);
        }
        const std::shared_ptr<TMainThreadCall> next = PopFront();
        guard.unlock();
        // One call per wake-up, so calls and the events around them keep their order.
        if (next) {
            struct TOverAtExit
            {
                TMainThreadCall& Pending;
                ~TOverAtExit() { Pending.MarkOver(); } // also when the call throws
            } over{*next};
            next->Call();
        }
        return true;
    }
};

std::atomic<TMainThreadCalls*> Receiver{nullptr};

TMainThreadCalls::~TMainThreadCalls()
{
    std::deque<std::shared_ptr<TMainThreadCall>> dropped;
    {
        // Under the queue's lock: no call is queued to a receiver that is going.
        std::lock_guard<std::mutex> guard(QueueLock);
        Receiver = nullptr;
        dropped.swap(Queue);
    }
    // The application object goes: nothing will run these any more.
    for (const std::shared_ptr<TMainThreadCall>& call : dropped)
        call->MarkOver();
}

void CreateReceiver()
{
    Receiver = new TMainThreadCalls(QCoreApplication::instance());
}

// Made in the main thread as the application object is constructed.
Q_COREAPP_STARTUP_FUNCTION(CreateReceiver)

// Queues the call for the main thread; false when there is no receiver for it.
bool Enqueue(const std::shared_ptr<TMainThreadCall>& pending)
{
    std::lock_guard<std::mutex> guard(QueueLock);
    TMainThreadCalls* receiver = Receiver.load();
    if (!receiver)
        return false;
    Queue.push_back(pending);
    QCoreApplication::postEvent(receiver, new QEvent(WakeUp));
    return true;
}

} // namespace

void CallInMainThread(const std::function<void()>& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call();
        return;
    }
    auto pending = std::make_shared<TMainThreadCall>();
    pending->Call = [&call] { call(); };
    if (Enqueue(pending))
        pending->WaitUntilOver();
}

void PostToMainThread(std::function<void()> call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        call();
        return;
    }
    auto pending = std::make_shared<TMainThreadCall>();
    pending->Call = std::move(call);
    Enqueue(pending);
}

bool ProcessPendingMessages()
{
    if (!IsMainThread())
        return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

void WaitWhilePumping(const std::function<bool()>& finished, int stepMs)
{
    const bool pump = IsMainThread();
    while (!finished()) {
        if (pump)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (finished())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
}

quint32 CurrentThreadID()
{
    return static_cast<quint32>(gettid());
}
