// libFuzzer target: the bytes are a media file, handed to the probe and the
// engine through an in-memory file under its /proc/self/fd name, so that the
// open path is the one every real file takes. See MediaInputExercise.h for
// what is done with it; bench/fuzz runs this target.

#include "MediaInputExercise.h"

#include "media/FFLogger.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct TFuzzState
{
    std::unique_ptr<QGuiApplication> App;
    std::unique_ptr<QTemporaryDir> Folder;
    TFrameEffectParams Effects;
    QString OutputFile;
};

TFuzzState* State = nullptr;

// An anonymous in-memory file holding the bytes; closed on destruction.
class TMemoryFile
{
public:
    TMemoryFile(const uint8_t* data, size_t size) : FDescriptor(memfd_create("fuzz-input", MFD_CLOEXEC))
    {
        if (FDescriptor < 0) {
            perror("memfd_create");
            abort();
        }
        for (size_t written = 0; written < size;) {
            const ssize_t n = write(FDescriptor, data + written, size - written);
            if (n <= 0) {
                perror("write");
                abort();
            }
            written += size_t(n);
        }
    }
    ~TMemoryFile() { close(FDescriptor); }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    QString Path() const { return QStringLiteral("/proc/self/fd/%1").arg(FDescriptor); }

private:
    int FDescriptor;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts and painting for the watermark text need a Gui application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    State = new TFuzzState;
    State->App = std::make_unique<QGuiApplication>(*argc, *argv);
    State->Folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/clarvix-fuzz-XXXXXX");
    if (!State->Folder->isValid()) {
        fprintf(stderr, "cannot make a temporary folder\n");
        abort();
    }
    // libFuzzer leaves by exit(); the folder goes then, the application stays for the libraries' last calls.
    atexit([] { State->Folder.reset(); });
    State->Effects = ExerciseEffects(State->Folder->filePath("watermark.bmp"));
    State->OutputFile = State->Folder->filePath("output.mp4");
    // Damaged input makes the libraries talk a lot; only crashes matter here.
    DefaultLogger()->SetLogLevel(llQuiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TMemoryFile input(data, size);
    ExerciseMediaInput(input.Path(), State->OutputFile, State->Effects);
    return 0;
}
