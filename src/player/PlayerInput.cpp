/*
 * Opens and closes a player's input. A local file is read through its own non-blocking descriptor
 * wrapped in a custom AVIOContext, whose reads check the caller's abort flag and poll in 100 ms
 * steps. Any other name goes to OpenInputFile. ClosePlayerInput tells the two apart by the read
 * callback. For its own kind it closes the format context first, then frees the descriptor, the
 * TPlayerFile, the buffer and the I/O context.
 */
#include "player/PlayerInput.h"

#include "media/FormatIO.h"
#include "media/UnicodeProtocol.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int IOBufferSize = 32768;
constexpr int PollStepMs = 100;

struct TPlayerFile
{
    int Descriptor = -1;
    // Points to the caller's abort flag, which must outlive the I/O context.
    const std::atomic<bool>* Abort = nullptr;
};

int ReadPlayerFile(void* opaque, uint8_t* buffer, int size)
{
    auto* file = static_cast<TPlayerFile*>(opaque);
    for (;;) {
        // Checked before every read, so a read stuck on a pipe with no data ends within one poll
        // step of an abort.
        if (file->Abort->load())
            return AVERROR_EXIT;
        const ssize_t got = ::read(file->Descriptor, buffer, size_t(size));
        if (got > 0)
            return int(got);
        // read returning 0 bytes means the end of the input.
        if (got == 0)
            return AVERROR_EOF;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return AVERROR(errno);
        // With no data yet, waits up to PollStepMs for some and then loops back to the abort
        // check.
        pollfd waiting{file->Descriptor, POLLIN, 0};
        ::poll(&waiting, 1, PollStepMs);
    }
}

int64_t SeekPlayerFile(void* opaque, int64_t offset, int whence)
{
    auto* file = static_cast<TPlayerFile*>(opaque);
    // The size is known only for regular files; for pipes and devices ENOSYS is returned.
    if (whence == AVSEEK_SIZE) {
        struct stat facts {};
        if (::fstat(file->Descriptor, &facts) != 0 || !S_ISREG(facts.st_mode))
            return AVERROR(ENOSYS);
        return facts.st_size;
    }
    // AVSEEK_FORCE is masked off, and the remaining whence is passed to lseek as SEEK_SET,
    // SEEK_CUR or SEEK_END.
    const off_t moved = ::lseek(file->Descriptor, off_t(offset), whence & ~AVSEEK_FORCE);
    return moved < 0 ? AVERROR(errno) : int64_t(moved);
}

bool IsPlayerIO(const AVIOContext* io)
{
    return io && io->read_packet == ReadPlayerFile;
}

// The library reads "<word>:" at the start of a name as a protocol; a name the
// program hands over as it is and that holds such a word is a network address.
bool IsLocalFile(const QString& fileName)
{
    // "movie.mp4" has no colon and "/media/a:b.mp4" has a slash before its colon, so both are
    // local. Any other name is local only when NeedsUnicodeURL says so.
    const qsizetype colon = fileName.indexOf(QLatin1Char(':'));
    if (colon < 0 || fileName.left(colon).contains(QLatin1Char('/')))
        return true;
    return NeedsUnicodeURL(fileName);
}

} // namespace

int OpenPlayerInput(AVFormatContext** context, const QString& fileName, AVDictionary** options,
                    const std::atomic<bool>& abort)
{
    if (!IsLocalFile(fileName))
        return OpenInputFile(context, FileNameToURL(fileName), nullptr, options);

    const int descriptor = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = AVERROR(errno);
        // On failure the context is freed and nulled here, just as avformat_open_input does when
        // it fails.
        avformat_free_context(*context);
        *context = nullptr;
        return error;
    }
    auto* file = new TPlayerFile{descriptor, &abort};
    auto* buffer = static_cast<unsigned char*>(av_malloc(IOBufferSize));
    AVIOContext* io =
        buffer ? avio_alloc_context(buffer, IOBufferSize, 0, file, ReadPlayerFile, nullptr, SeekPlayerFile) : nullptr;
    if (!io) {
        av_free(buffer);
        ::close(descriptor);
        delete file;
        avformat_free_context(*context);
        *context = nullptr;
        return AVERROR(ENOMEM);
    }
    // A pipe cannot go back: the demuxers must not try.
    if (::lseek(descriptor, 0, SEEK_CUR) < 0)
        io->seekable = 0;
    (*context)->pb = io;
    (*context)->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The name only guides the format guess; the bytes come through io.
    const int opened = avformat_open_input(context, FileNameToURL(fileName).c_str(), nullptr, options);
    if (opened < 0) {
        // The library freed the context; the I/O context is still ours.
        av_freep(&io->buffer);
        ::close(descriptor);
        delete file;
        avio_context_free(&io);
    }
    return opened;
}

void ClosePlayerInput(AVFormatContext** context)
{
    if (!context || !*context)
        return;
    AVIOContext* io = (*context)->pb;
    if (!IsPlayerIO(io)) {
        CloseInputFile(context);
        return;
    }
    // io was saved above because closing frees the context; the custom I/O is left for the steps
    // that follow.
    avformat_close_input(context);
    auto* file = static_cast<TPlayerFile*>(io->opaque);
    ::close(file->Descriptor);
    delete file;
    av_freep(&io->buffer);
    avio_context_free(&io);
}
