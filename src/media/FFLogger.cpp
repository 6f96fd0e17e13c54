/*
 * Keeps a single process-wide logger, installs the callback the media libraries log through, and
 * carries each message to one handler. The constructor registers itself as CurrentLogger under
 * LoggerLock, and DefaultLogger creates one on demand. Library output passes the level filter,
 * gets a context prefix and is split into whole lines per thread before delivery. Messages from
 * components pass Passes instead. Deliver then calls the handler directly, posts it to the main
 * thread, or waits for the main thread, depending on the calling thread and the locks it holds.
 */
#include "media/FFLogger.h"

#include "media/FFmpegException.h"
#include "media/FFmpegLoader.h"
#include "media/LogLineBuffers.h"
#include "media/MainThread.h"
#include "media/MainThreadWaitedLock.h"
#include "platform/NumberText.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <memory>

namespace {

// The library level the callback filters by; mirrors the logger's LogLevel
// once the utility library is loaded.
std::atomic<int> LibraryLevel{32};

// Held only for short checks and assignments; it is released while the constructor runs so the
// constructor can take it.
std::mutex LoggerLock;              // guards CurrentLogger and the creation in DefaultLogger
TFFLogger* CurrentLogger = nullptr; // the one logger, whoever owns it

// The logger DefaultLogger created; freed at exit, after the libraries are
// switched back to their own log output.
struct TOwnLogger
{
    // Set only when DefaultLogger had to create the logger itself.
    std::unique_ptr<TFFLogger> Logger;
    ~TOwnLogger()
    {
        // The libraries are switched back before the logger is freed, so no callback reaches a
        // deleted logger.
        if (Logger)
            av_log_set_callback(av_log_default_callback);
    }
} OwnLogger;

// Never destroyed: a library may still log while static objects are torn
// down at exit, and unfinished lines are dropped with the process anyway.
TLogLineBuffers& LineBuffers()
{
    // Deliberately leaked so a library logging during static teardown still finds its buffers.
    static TLogLineBuffers* const buffers = new TLogLineBuffers;
    return *buffers;
}

std::string ContextPrefix(void* context)
{
    if (!context)
        return {};
    // A context passed to the library's log function starts with a pointer to its AVClass; this
    // reads that first field.
    const AVClass* cls = *static_cast<const AVClass* const*>(context);
    if (!cls)
        return {};
    const char* name = cls->item_name ? cls->item_name(context) : cls->class_name;
    char prefix[256];
    // The address is zero-padded to two hex digits per pointer byte, 16 on a 64-bit build; a
    // prefix longer than 255 characters is truncated.
    std::snprintf(prefix, sizeof prefix, "[%s @ %0*llX]", name ? name : "", int(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<quintptr>(context)));
    return prefix;
}

} // namespace

TFFLogger::TFFLogger(QObject* owner) : TFFBaseComponent(TLibraryTypes{libAVUtil}, owner)
{
    std::lock_guard lock(LoggerLock);
    if (CurrentLogger)
        throw FFmpegException("Allow creating only one instance of TFFLogger.");
    // Starts at the level the callback already filters by, so a new logger agrees with the
    // library's current filter.
    FLogLevel = LogLevelFromLibrary(LibraryLevel.load());
    CurrentLogger = this;
}

TFFLogger::~TFFLogger()
{
    *FOnLog = TLogEvent();
    std::lock_guard lock(LoggerLock);
    if (CurrentLogger == this)
        CurrentLogger = nullptr;
}

TFFLogger* DefaultLogger()
{
    std::unique_lock lock(LoggerLock);
    if (CurrentLogger)
        return CurrentLogger;
    // The constructor takes the lock itself.
    lock.unlock();
    std::unique_ptr<TFFLogger> created;
    try {
        created = std::make_unique<TFFLogger>();
    } catch (const FFmpegException&) {
        // Another thread made one in between; use that one.
    }
    lock.lock();
    if (created)
        OwnLogger.Logger = std::move(created);
    // Returns whichever logger won the race, which may belong to another owner.
    return CurrentLogger;
}

int CurrentLibraryLogLevel()
{
    return LibraryLevel.load();
}

void TFFLogger::SetLogLevel(TLogLevel level)
{
    // exchange returns the old value, so setting the same level changes nothing.
    if (FLogLevel.exchange(level) == level)
        return;
    // Before the utility library is loaded only the stored level changes; InstallLogCallback
    // applies it later.
    if (FFLoader().IsLoaded(libAVUtil)) {
        const int libraryLevel = LibraryLogLevel(level);
        av_log_set_level(libraryLevel);
        LibraryLevel = libraryLevel;
    }
}

void TFFLogger::SetLogLevelName(const QString& name)
{
    // Level words are tried first, from llQuiet to llDebug. Only when none matches is the text
    // read as a library number and mapped through LogLevelFromLibrary.
    for (int i = llQuiet; i <= llDebug; ++i) {
        const auto level = static_cast<TLogLevel>(i);
        if (name.compare(LogLevelWord(level), Qt::CaseInsensitive) == 0) {
            SetLogLevel(level);
            return;
        }
    }
    SetLogLevel(LogLevelFromLibrary(StrToInt(name)));
}

void TFFLogger::SetOnLog(TLogEvent handler)
{
    *FOnLog = std::move(handler);
}

TLogEvent TFFLogger::OnLog() const
{
    return FOnLog->Get();
}

bool TFFLogger::Passes(TLogLevel level) const
{
    const TLogLevel current = LogLevel();
    // llVerbose passes at any level except llQuiet, so LogLevel llInfo still lets verbose messages
    // through.
    return level <= current || (level == llVerbose && current != llQuiet);
}

void TFFLogger::Log(const void* sender, TLogLevel level, const QString& msg)
{
    if (!Passes(level))
        return;
    Deliver({sender, CurrentThreadID(), level, msg}, false);
}

void TFFLogger::LogFmt(const void* sender, TLogLevel level, const char* format, ...)
{
    // The filter runs before vasprintf, so suppressed messages are never formatted.
    if (!Passes(level))
        return;
    va_list args;
    va_start(args, format);
    const QString msg = QString::vasprintf(format, args);
    va_end(args);
    Deliver({sender, CurrentThreadID(), level, msg}, false);
}

void TFFLogger::DeliverLibraryLine(quint32 threadID, TLogLevel level, const QString& line)
{
    Deliver({this, threadID, level, line}, true);
}

void TFFLogger::Deliver(const TLogInfo& info, bool fromLibrary)
{
    // With no handler set, nothing is formatted, queued or waited for.
    if (!*FOnLog)
        return;
    // With main-thread delivery off, the handler runs at once in the thread that logged.
    if (!TriggerEventInMainThread()) {
        if (const TLogEvent handler = OnLog())
            handler(info.Sender, info.ThreadID, info.Level, info.Msg);
        return;
    }
    // The delivery owns its copies: a queued one runs after this call has returned.
    auto deliver = [slot = FOnLog, info] {
        if (const TLogEvent handler = slot->Get())
            handler(info.Sender, info.ThreadID, info.Level, info.Msg);
    };
    if (IsMainThread())
        deliver();
    else if (fromLibrary || TMainThreadWaitedLock::HeldByThisThread())
        PostToMainThread(std::move(deliver));
    else
        CallInMainThread(deliver);
}

void TFFLogger::InstallLogCallback()
{
    av_log_set_callback(LibraryLogCallback);
    const int libraryLevel = LibraryLogLevel(LogLevel());
    av_log_set_level(libraryLevel);
    LibraryLevel = libraryLevel;
}

void LibraryLogCallback(void* context, int level, const char* format, va_list args)
{
    // Levels above the filter, meaning more detailed, are dropped before any formatting.
    if (level > LibraryLevel.load())
        return;
    const std::string prefix = ContextPrefix(context);
    char text[2048] = {};
    // The text is limited to 2047 characters; a longer message is truncated.
    std::vsnprintf(text, sizeof text, format, args);
    const quint32 threadID = CurrentThreadID();
    // Pieces without a line end are kept per thread; Append returns only the lines completed by
    // this piece, possibly none or several.
    const std::vector<std::string> lines = LineBuffers().Append(threadID, prefix, text);
    if (lines.empty())
        return;
    // The first complete library line creates the default logger when none exists yet.
    TFFLogger* logger = DefaultLogger();
    const TLogLevel logLevel = LogLevelFromLibrary(level);
    for (const std::string& line : lines)
        logger->DeliverLibraryLine(threadID, logLevel, QString::fromUtf8(line));
}
