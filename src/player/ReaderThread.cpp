// The playback's reader: opens the file, chooses and opens its streams, then
// reads packets into the streams' queues, carrying out seeks and the pause of
// network inputs, until the playback is closed; then closes it all.

#include "player/AudioOutput.h"
#include "player/Playback.h"
#include "player/PlayerInput.h"
#include "player/TCustomPlayer.h"

#include "media/CodecLock.h"
#include "media/MediaHelpers.h"

extern "C" {
#include <libavutil/time.h>
}

#include <chrono>
#include <climits>
#include <cmath>

#include <SDL.h>

// Entry points of the decoder threads that OpenStream starts and CloseStream joins after aborting
// their queues.
void RunVideoDecoder(TPlayback& playback);    // VideoDecoder.cpp
void RunSubtitleDecoder(TPlayback& playback); // SubtitleDecoder.cpp

namespace {

// How much the reader keeps queued ahead of the decoders.
constexpr int64_t MaxQueuedBytes = 15728640;
// Thresholds for QueuesFull: an open audio stream counts as fed above this many queued bytes, and
// video or subtitle streams above this many queued packets.
constexpr int64_t EnoughAudioBytes = 327680;
constexpr int EnoughPackets = 5;
// ShortSleep paces polling while the queues are full, at the end of input or on EAGAIN. ErrorSleep
// follows other read errors and paces the wait for FAbort after the loop.
constexpr auto ShortSleep = std::chrono::milliseconds(10);
constexpr auto ErrorSleep = std::chrono::milliseconds(100);

// This is the interrupt callback of the input context. A non-zero return makes the library give up
// a blocking open, probe or read once FAbort is set.
int InterruptRequested(void* opaque)
{
    return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

// The fixed decoder settings of the player.
void ApplyDecoderSettings(AVCodecContext* decoder)
{
    // Decoding uses one thread per decoder. The other fields ask the decoder to detect encoder
    // quirks, check streams carefully, and conceal errors by guessing motion vectors and
    // deblocking.
    decoder->workaround_bugs = FF_BUG_AUTODETECT;
    decoder->err_recognition = AV_EF_CAREFUL;
    decoder->error_concealment = FF_EC_GUESS_MVS | FF_EC_DEBLOCK;
    decoder->lowres = 0;
    decoder->idct_algo = FF_IDCT_AUTO;
    decoder->thread_count = 1;
}

// This deleter frees a decoder context while it holds the codec lock, which the reader also takes
// around each avcodec_open2 and explicit decoder release.
struct TLockedDecoderFree
{
    void operator()(AVCodecContext* decoder) const
    {
        TCodecLockGuard lock;
        avcodec_free_context(&decoder);
    }
};

} // namespace

// Carries one playback from open to close on the reader thread. RunReader runs it on a temporary,
// so the destructor marks the reader finished only after Run and its Cleanup have returned.
class TReader
{
public:
    explicit TReader(TPlayback& playback) : P(playback), Player(playback.FPlayer) {}
    ~TReader()
    {
        // SDL keeps per-thread data (its error text) for threads it did not
        // start; this thread opened and closed the sound device.
        SDL_TLSCleanup();
        P.FReaderFinished = true; // everything it opened is closed
    }
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;
    void Run();

private:
    bool OpenFile();
    void SelectAndOpenStreams();
    bool OpenStream(int index);
    void CloseStream(int index);
    void ReadLoop();
    void CarryOutSeek(bool& endOfFile);
    bool QueuesFull() const;
    void Cleanup(bool failed);
    void Log(TLogLevel level, const QString& text) const { Player.Fail(text, false, level); }

    TPlayback& P;
    TCustomPlayer& Player;
    AVFormatContext* Input = nullptr; // owned; closed by Cleanup
    // LastPaused is the pause state last passed to the input, so av_read_pause and av_read_play
    // are called only on a change. EndLogged means the end or an error of reading has been logged
    // since the last seek.
    bool LastPaused = false;
    bool EndLogged = false;
};

void RunReader(TPlayback& playback)
{
    TReader(playback).Run();
}

void TReader::Run()
{
    // A failed open still goes through Cleanup, which frees whatever was opened and reports the
    // failure.
    if (!OpenFile()) {
        Cleanup(true);
        return;
    }
    SelectAndOpenStreams();
    // OpenStream leaves a stream unset when its decoder or sound output fails to open, so this
    // test covers both failures. A subtitle stream alone does not count.
    if (!P.HasAudio() && !P.HasVideo()) {
        Player.SetLastErrMsg(
            QStringLiteral("%1: could not open codecs, no stream to play.").arg(P.FileName));
        Cleanup(true);
        return;
    }
    P.FOpenStatus = 1;
    ReadLoop();
    // ReadLoop also returns on an input error or a failed packet allocation. The streams then stay
    // open until the playback is closed, so teardown always follows FAbort.
    while (!P.FAbort.load())
        std::this_thread::sleep_for(ErrorSleep);
    Cleanup(false);
}

bool TReader::OpenFile()
{
    Input = avformat_alloc_context();
    if (!Input) {
        Player.SetLastErrMsg(ErrorText(P.FileName, AVERROR(ENOMEM)));
        return false;
    }
    // The callback is set before opening, so the probe and every read can be interrupted through
    // FAbort.
    Input->interrupt_callback.callback = InterruptRequested;
    Input->interrupt_callback.opaque = &P.FAbort;
    AVDictionary* parameters = nullptr;
    // These are demuxer options for inputs that take their frame size and rate from outside. For
    // example, a frame width of 640 and height of 480 give "640x480". The size is passed only when
    // both are positive.
    if (Player.FrameWidth() > 0 && Player.FrameHeight() > 0)
        av_dict_set(&parameters, "video_size",
                    QString::asprintf("%dx%d", Player.FrameWidth(), Player.FrameHeight()).toUtf8().constData(), 0);
    av_dict_set(&parameters, "framerate", "25", 0);
    const int opened = OpenPlayerInput(&Input, P.FileName, &parameters, P.FAbort);
    av_dict_free(&parameters);
    // OpenPlayerInput has already freed the context on failure, so Input is cleared to keep
    // Cleanup from closing it again.
    if (opened < 0) {
        Input = nullptr;
        Player.SetLastErrMsg(ErrorText(P.FileName, opened));
        return false;
    }
    int found;
    {
        TCodecLockGuard lock; // the search opens decoders
        found = avformat_find_stream_info(Input, nullptr);
    }
    if (found < 0) {
        Player.SetLastErrMsg(QStringLiteral("%1: could not find codec parameters").arg(P.FileName));
        return false;
    }
    // Probing can read up to the end of a short input. The flag is cleared so that ReadLoop's end
    // test does not fire before the first packet.
    if (Input->pb)
        Input->pb->eof_reached = 0;
    const QString format = QString::fromLatin1(Input->iformat->name);
    P.FImageSequence = format == QLatin1String("image2");
    P.FLiveCapture = format == QLatin1String("vfwcap") || format == QLatin1String("vfwcapture");
    P.FStartTime = Input->start_time != AV_NOPTS_VALUE ? Input->start_time : 0;
    // Both values are in the library's microsecond unit, and -1 marks an unknown duration.
    // FContext is published only after probing succeeded.
    P.FDuration = Input->duration != AV_NOPTS_VALUE ? Input->duration : -1;
    P.FContext = Input;
    return true;
}

// Per media type the stream the container counted most frames of (the first
// one on a tie); streams that are not chosen are not read.
void TReader::SelectAndOpenStreams()
{
    int best[AVMEDIA_TYPE_NB];
    int64_t bestFrames[AVMEDIA_TYPE_NB];
    for (int type = 0; type < AVMEDIA_TYPE_NB; ++type) {
        best[type] = -1;
        bestFrames[type] = -1;
    }
    for (unsigned i = 0; i < Input->nb_streams; ++i) {
        AVStream* stream = Input->streams[i];
        // Every stream starts out discarded, and OpenStream lifts this only for the streams it
        // opened. The demuxer therefore drops packets of the rest.
        stream->discard = AVDISCARD_ALL;
        const int type = stream->codecpar->codec_type;
        if (type < 0 || type >= AVMEDIA_TYPE_NB)
            continue;
        // Strictly greater keeps the first stream on a tie. A count of 0 still beats the initial
        // -1, so a stream with an unknown count can be chosen. For example, counts 0, 1200, 1200
        // pick the second stream.
        if (stream->nb_frames > bestFrames[type]) {
            bestFrames[type] = stream->nb_frames;
            best[type] = int(i);
        }
    }
    if (!Player.DisableAudio() && best[AVMEDIA_TYPE_AUDIO] >= 0)
        OpenStream(best[AVMEDIA_TYPE_AUDIO]);
    if (!Player.DisableVideo() && best[AVMEDIA_TYPE_VIDEO] >= 0)
        OpenStream(best[AVMEDIA_TYPE_VIDEO]);
    // Subtitles are opened only while video is enabled.
    if (!Player.DisableVideo() && best[AVMEDIA_TYPE_SUBTITLE] >= 0)
        OpenStream(best[AVMEDIA_TYPE_SUBTITLE]);
}

bool TReader::OpenStream(int index)
{
    AVStream* stream = Input->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    // A missing decoder or a failed parameter copy takes the same path as a failed open.
    CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    bool opened = decoder && avcodec_parameters_to_context(decoder.get(), stream->codecpar) >= 0;
    if (opened) {
        decoder->pkt_timebase = stream->time_base;
        ApplyDecoderSettings(decoder.get());
        TCodecLockGuard lock;
        opened = avcodec_open2(decoder.get(), codec, nullptr) >= 0;
    }
    if (!opened) {
        if (decoder) {
            TCodecLockGuard lock;
            decoder.reset();
        }
        Log(llError, QStringLiteral("avcodec_open() failed."));
        return false;
    }
    stream->discard = AVDISCARD_DEFAULT;
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO: {
        P.FAudioDecoder = std::move(decoder);
        P.FAudioStream = stream;
        P.FAudioDuration = stream->duration != AV_NOPTS_VALUE
                               ? av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q)
                               : -1;
        // Each queue starts with a flush marker, so its decoder begins from a flushed state, as it
        // does after a seek.
        P.FAudioQueue.PutFlushMarker();
        P.FAudioOutput = std::make_unique<TAudioOutput>(P);
        QString failure;
        // If the sound device does not open, everything set for the stream is undone. FAudioIndex
        // is set only after success, so audio packets are never queued for a failed output.
        if (!P.FAudioOutput->Open(failure)) {
            Log(llError, QStringLiteral("SDL_OpenAudio() failed: ") + failure);
            P.FAudioOutput.reset();
            stream->discard = AVDISCARD_ALL;
            P.FAudioStream = nullptr;
            P.FAudioDuration = -1;
            TCodecLockGuard lock;
            P.FAudioDecoder.reset();
            return false;
        }
        P.FAudioIndex = index;
        P.FAudioOutput->Start();
        return true;
    }
    case AVMEDIA_TYPE_VIDEO:
        P.FVideoDecoder = std::move(decoder);
        P.FVideoStream = stream;
        P.FVideoIndex = index;
        P.FVideoQueue.PutFlushMarker();
        // The thread reaches P through this reader, which outlives it, because Cleanup joins the
        // thread through CloseStream before Run returns.
        P.FVideoThread = std::thread([this] { RunVideoDecoder(P); });
        return true;
    case AVMEDIA_TYPE_SUBTITLE:
        P.FSubtitleDecoder = std::move(decoder);
        P.FSubtitleStream = stream;
        P.FSubtitleIndex = index;
        P.FSubtitleQueue.PutFlushMarker();
        P.FSubtitleThread = std::thread([this] { RunSubtitleDecoder(P); });
        return true;
    default: {
        stream->discard = AVDISCARD_ALL;
        TCodecLockGuard lock;
        decoder.reset();
        return false;
    }
    }
}

void TReader::CloseStream(int index)
{
    AVStream* stream = Input->streams[index];
    CodecContextPtr decoder;
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        // Aborting the queue first ends the decoder's waits on it. The notify under PictureLock
        // wakes any thread waiting on PictureChanged, so the join below can return.
        P.FVideoQueue.Abort();
        {
            std::lock_guard<std::mutex> guard(P.PictureLock);
            P.PictureChanged.notify_all();
        }
        if (P.FVideoThread.joinable())
            P.FVideoThread.join();
        // Leftover packets are flushed and the decoder released only after the join, when no
        // thread uses them any more.
        P.FVideoQueue.Flush();
        decoder = std::move(P.FVideoDecoder);
        P.FVideoIndex = -1;
        P.FVideoStream = nullptr;
        break;
    case AVMEDIA_TYPE_AUDIO:
        // The sound output is closed before its decoder is released.
        P.FAudioQueue.Abort();
        if (P.FAudioOutput)
            P.FAudioOutput->Close();
        P.FAudioOutput.reset();
        P.FAudioQueue.Flush();
        decoder = std::move(P.FAudioDecoder);
        P.FAudioIndex = -1;
        P.FAudioStream = nullptr;
        P.FAudioDuration = -1;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        P.FSubtitleQueue.Abort();
        {
            std::lock_guard<std::mutex> guard(P.SubtitleLock);
            // The subtitle decoder waits on SubtitleChanged for a free slot and tests the queue's
            // abort flag there, so this notify makes it return.
            P.FSubtitleStreamChanged = true;
            P.SubtitleChanged.notify_all();
        }
        if (P.FSubtitleThread.joinable())
            P.FSubtitleThread.join();
        P.FSubtitleQueue.Flush();
        decoder = std::move(P.FSubtitleDecoder);
        P.FSubtitleIndex = -1;
        P.FSubtitleStream = nullptr;
        break;
    default:
        break;
    }
    // The decoder moved out above is freed here under the codec lock. For any other media type the
    // pointer is empty.
    stream->discard = AVDISCARD_ALL;
    TCodecLockGuard lock;
    decoder.reset();
}

bool TReader::QueuesFull() const
{
    // The queues count as full when together they hold more than MaxQueuedBytes, or when every
    // open stream has enough. One stream that is short keeps the reader reading. For example,
    // 400000 audio bytes with 3 video packets is not full, since video needs more than 5.
    const int64_t total = P.FAudioQueue.Size() + P.FVideoQueue.Size() + P.FSubtitleQueue.Size();
    if (total > MaxQueuedBytes)
        return true;
    const bool audioSatisfied = !P.HasAudio() || P.FAudioQueue.Size() > EnoughAudioBytes;
    const bool videoSatisfied = !P.HasVideo() || P.FVideoQueue.Count() > EnoughPackets;
    const bool subtitleSatisfied = P.FSubtitleIndex.load() < 0 || P.FSubtitleQueue.Count() > EnoughPackets;
    return audioSatisfied && videoSatisfied && subtitleSatisfied;
}

void TReader::CarryOutSeek(bool& endOfFile)
{
    int64_t target, range;
    int flags;
    {
        std::lock_guard<std::mutex> guard(P.SeekLock);
        target = P.FSeekTarget;
        range = P.FSeekRange;
        flags = P.FSeekFlags;
    }
    // The window keeps the landing point on the side of the move. SeekBy from 10 s by +5 s gives
    // target 15000000 and range 5000000, so the minimum is 10000002 with no maximum. By -5 s, the
    // maximum is 9999998 with no minimum. A range of 0 leaves the window open both ways.
    const int64_t minimum = range > 0 ? target - range + 2 : INT64_MIN;
    const int64_t maximum = range < 0 ? target - range - 2 : INT64_MAX;
    int result = avformat_seek_file(Input, -1, minimum, target, maximum, flags);
    // The fallbacks are a plain seek with the same flags, then a seek in the other direction.
    if (result < 0)
        result = av_seek_frame(Input, -1, target, flags);
    if (result < 0)
        result = av_seek_frame(Input, -1, target, flags ^ AVSEEK_FLAG_BACKWARD);
    // A failed seek still releases the waiters: FFrameShown is set for a video wait, and FSeekDone
    // is set below.
    if (result < 0) {
        Log(llError, QStringLiteral("%1: error while seeking").arg(P.FileName));
        if (P.HasVideo())
            Player.FFrameShown.Set();
    } else {
        // Packets queued before the seek are dropped, and a flush marker tells each decoder to
        // reset.
        if (P.HasAudio()) {
            P.FAudioQueue.Flush();
            P.FAudioQueue.PutFlushMarker();
        }
        if (P.FSubtitleIndex.load() >= 0) {
            P.FSubtitleQueue.Flush();
            P.FSubtitleQueue.PutFlushMarker();
        }
        if (P.HasVideo()) {
            {
                // RequestSeek with wait blocks on FFrameShown when there is video. Resetting it
                // together with FFlushSeen under FrameShownLock holds that wait until the event is
                // set again.
                std::lock_guard<std::mutex> guard(P.FrameShownLock);
                P.FFlushSeen = false;
                Player.FFrameShown.Reset();
            }
            P.FVideoQueue.Flush();
            P.FVideoQueue.PutFlushMarker();
        }
    }
    EndLogged = false;
    P.FEndFound = false;
    P.FSeekPending = false;
    P.FAfterSeek = true;
    Player.FSeekDone.Set();
    // FSeeking is cleared here only when there is no video.
    if (!P.HasVideo())
        Player.FSeeking = false;
    endOfFile = false;
}

void TReader::ReadLoop()
{
    // The end marker carries no data, only the video stream index that is set before each use.
    PacketPtr packet(av_packet_alloc());
    PacketPtr endMarker(av_packet_alloc());
    if (!packet || !endMarker)
        return;
    bool endOfFile = false;
    while (!P.FAbort.load()) {
        const bool paused = P.FPaused.load();
        // The input is paused or resumed only when FPaused changes. The result of the pause is
        // kept in FReadPauseResult.
        if (paused != LastPaused) {
            LastPaused = paused;
            if (paused)
                P.FReadPauseResult = av_read_pause(Input);
            else
                av_read_play(Input);
        }
        // Seeks are handled before the fullness check, so a seek is carried out even while the
        // queues are full.
        if (P.FSeekPending.load())
            CarryOutSeek(endOfFile);
        if (QueuesFull()) {
            std::this_thread::sleep_for(ShortSleep);
            continue;
        }
        // At the end nothing more is read. Each pass that finds room queues an end marker for
        // video, and FEndFound is set once all queues have drained. A seek clears endOfFile, and
        // reading starts again.
        if (endOfFile || (Input->pb && avio_feof(Input->pb))) {
            if (P.HasVideo()) {
                // An end marker for the decoder: it gives its last delayed pictures.
                endMarker->stream_index = P.FVideoIndex.load();
                P.FVideoQueue.Put(*endMarker);
                Player.FFrameShown.Set();
            }
            std::this_thread::sleep_for(ShortSleep);
            if (P.QueuesEmpty())
                P.FEndFound = true;
            continue;
        }
        // FReading tells Stop that the reader is inside a read, so Stop ends a stuck read after
        // fewer passes.
        P.FReading = true;
        const int result = av_read_frame(Input, packet.get());
        P.FReading = false;
        // A packet read while the playback is closing is not queued.
        if (P.FAbort.load())
            break;
        if (result < 0) {
            // EAGAIN means no data yet, not an end, so the read is retried shortly.
            if (result == AVERROR(EAGAIN)) {
                std::this_thread::sleep_for(ShortSleep);
                continue;
            }
            // The event is set so a seek that waits for a picture is not held up.
            if (P.HasVideo())
                Player.FFrameShown.Set();
            if (!P.FImageSequence && !EndLogged) {
                EndLogged = true;
                if (result == AVERROR_EOF)
                    Log(llInfo, QStringLiteral("reach end of file: %1").arg(P.FileName));
                else
                    Log(llError, QString::asprintf("error #%d while reading file: ", result) + P.FileName);
            }
            if (result == AVERROR_EOF)
                endOfFile = true;
            // An I/O error on the input, other than the end, stops reading. Other failures are
            // retried after ErrorSleep.
            if (Input->pb && Input->pb->error && result != AVERROR_EOF)
                break;
            std::this_thread::sleep_for(ErrorSleep);
            continue;
        }
        // Packets of streams that were not opened are dropped. After Put, the packet is
        // unreferenced so it can be reused by the next read.
        if (packet->stream_index == P.FAudioIndex.load())
            P.FAudioQueue.Put(*packet);
        else if (packet->stream_index == P.FVideoIndex.load())
            P.FVideoQueue.Put(*packet);
        else if (packet->stream_index == P.FSubtitleIndex.load())
            P.FSubtitleQueue.Put(*packet);
        av_packet_unref(packet.get());
    }
}

void TReader::Cleanup(bool failed)
{
    // On failure FOpenStatus becomes -1 before teardown and -2 after it.
    if (failed)
        P.FOpenStatus = -1;
    if (Input) {
        // Streams close in the order audio, video, subtitle. All three indexes are read before any
        // close resets them.
        for (int index : {P.FAudioIndex.load(), P.FVideoIndex.load(), P.FSubtitleIndex.load()})
            if (index >= 0)
                CloseStream(index);
        // FContext is cleared before the input is closed, so it is not published while the context
        // is freed.
        P.FContext = nullptr;
        ClosePlayerInput(&Input);
    }
    if (failed) {
        // A failed open leaves no reader loop behind, so a Quit is posted to the display events.
        Player.FDisplayEvents.Post(TDisplayEventType::Quit);
        P.FOpenStatus = -2;
    }
}
