/*
 * Keeps the resettable state of a task and the per-index storage of TFFmpeg. Reset returns a task
 * to a fresh run, but only once the engine libraries load; otherwise it leaves every value as it
 * was. Preview flags change only under one lock that is shared by all instances:
 * UpdatePreviewFlags computes the new value from the old while holding it, and any preview window
 * that the change drops is released after the lock is left. TFFmpeg keeps one slot per input or
 * output index for stored options and for lazily made input probes, and each accessor range-checks
 * the index, giving null or doing nothing outside it.
 */
#include "engine/component/TCustomFFmpeg.h"

#include "media/FFmpegLoader.h"
#include "probe/AVProbe.h"

// A function-local static, made on the first call and shared by every TCustomFFmpeg, so one task's
// flag change never interleaves with another's.
TMainThreadWaitedLock& PreviewLock()
{
    static TMainThreadWaitedLock lock;
    return lock;
}

TCustomFFmpeg::TCustomFFmpeg() = default;

TCustomFFmpeg::~TCustomFFmpeg()
{
    // Threads are stopped and waited for before the files close, so no worker is still using a
    // file while it is being closed.
    StopAndWaitForThreads();
    CloseFiles();
}

void TCustomFFmpeg::Reset()
{
    // If the libraries cannot be loaded, Reset returns at once: files, options and flags all stay
    // as they were.
    if (!FFLoader().SetLoaded(EngineLibraries))
        return;
    CloseFiles();
    ClearOptions();
    Joined = false;
    Running = false;
    StopRequested = false;
    Finished = false;
    Terminated = false;
    TotalDuration = -1;
    FOpts.Options.Reset(FOpts.SwsFlags);
}

void TCustomFFmpeg::ClearOptions()
{
    FOpts.ClearValues();
    Counters = TLoopCounters{};
}

void TCustomFFmpeg::SetVerbose(int level)
{
    FOpts.Verbose = level;
}

void TCustomFFmpeg::SetPreviewFlags(quint8 flags)
{
    // The old value is ignored and the whole byte is replaced.
    UpdatePreviewFlags([flags](quint8) { return flags; });
}

void TCustomFFmpeg::SetPreviewFlag(quint8 bit, bool on)
{
    UpdatePreviewFlags([bit, on](quint8 flags) {
        // The casts are needed because | and & promote to int. Example: flags 0b0101 with bit
        // 0b0001 off gives 0b0100, and with bit 0b0010 on gives 0b0111.
        return on ? static_cast<quint8>(flags | bit) : static_cast<quint8>(flags & ~bit);
    });
}

// The old flags are read and the new ones written under a single hold of the lock, so two callers
// changing different bits cannot lose each other's change.
void TCustomFFmpeg::UpdatePreviewFlags(const std::function<quint8(quint8)>& change)
{
    std::shared_ptr<IPreviewWindow> closing;
    {
        std::lock_guard<TMainThreadWaitedLock> guard(PreviewLock());
        closing = ChangePreviewFlags(change(FPreviewFlags));
    }
    // The window goes away outside the lock: closing it waits for the main thread.
}

// Must be called with PreviewLock held. A window is handed back only when bit 0 goes from set to
// clear, for example 0b011 to 0b010; every other change returns null, and setting the bit does not
// make a window here.
std::shared_ptr<IPreviewWindow> TCustomFFmpeg::ChangePreviewFlags(quint8 flags)
{
    std::shared_ptr<IPreviewWindow> closing;
    if ((FPreviewFlags & 1) && !(flags & 1))
        closing = std::move(Previewer);
    FPreviewFlags = flags;
    return closing;
}

quint8 TCustomFFmpeg::PreviewFlags() const
{
    // Taking the lock means the read sees either the flags from before an update or the flags from
    // after it.
    std::lock_guard<TMainThreadWaitedLock> guard(PreviewLock());
    return FPreviewFlags;
}

int TCustomFFmpeg::InputFileCount() const
{
    return Files.InputCount();
}

int TCustomFFmpeg::OutputFileCount() const
{
    return Files.OutputCount();
}

// ---- TFFmpeg

TFFmpeg::TFFmpeg() = default;

TFFmpeg::~TFFmpeg()
{
    // The probes look at the task's inputs without owning them: they go first.
    for (std::unique_ptr<TAVProbe>& probe : FProbes)
        probe.reset();
}

// The probe is made on the first request, and the same pointer is returned after that. TFFmpeg
// owns it, and the caller must not delete it. An index outside 0..MaxInputFiles-1 gives null.
TAVProbe* TFFmpeg::InputProbe(int index)
{
    if (index < 0 || index >= MaxInputFiles)
        return nullptr;
    if (!FProbes[index])
        FProbes[index] = std::make_unique<TAVProbe>();
    return FProbes[index].get();
}

// Null both for an index out of range and for a slot that has never been stored. The pointer
// refers into the slot, so it stays valid only until that slot is stored again.
const TInputOptions* TFFmpeg::StoredInputOptions(int index) const
{
    if (index < 0 || index >= MaxInputFiles || !FInputOptions[index])
        return nullptr;
    return &*FInputOptions[index];
}

const TOutputOptions* TFFmpeg::StoredOutputOptions(int index) const
{
    if (index < 0 || index >= MaxOutputFiles || !FOutputOptions[index])
        return nullptr;
    return &*FOutputOptions[index];
}

// Only a slot that already holds options is reset, to default values. An empty slot stays empty,
// so StoredOutputOptions keeps returning null for it.
void TFFmpeg::ReinitOutputOptions(int index)
{
    if (index >= 0 && index < MaxOutputFiles && FOutputOptions[index])
        FOutputOptions[index] = TOutputOptions{};
}

// An index out of range is silently ignored, and a second store to the same index replaces the
// first.
void TFFmpeg::StoreInputOptions(int inputIndex, const TInputOptions& options)
{
    if (inputIndex >= 0 && inputIndex < MaxInputFiles)
        FInputOptions[inputIndex] = options;
}

void TFFmpeg::StoreOutputOptions(int outputIndex, const TOutputOptions& options)
{
    if (outputIndex >= 0 && outputIndex < MaxOutputFiles)
        FOutputOptions[outputIndex] = options;
}
