#pragma once

#include "media/FFmpegHandles.h"
#include "media/FrameToBitmap.h"
#include "player/DisplayEvents.h"
#include "player/PacketQueue.h"
#include "player/Waveform.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

class TAudioOutput;
class TCustomPlayer;

// One decoded picture waiting to be shown: YUV 4:2:0 at the picture's even
// size below its coded size (the "overlay"). The video decoder writes it (the
// hook and nothing else in between), the display thread reads it, each under
// OverlayLock; the display thread allocates it.
struct TPictureSlot
{
    std::mutex OverlayLock;
    FramePtr Overlay;                   // --- protected by OverlayLock
    // The subtitle blended into this picture (its time), so that repaints of
    // a paused picture do not blend a half-transparent subtitle over itself
    // again and again; cleared when a new picture is written.
    std::optional<double> BlendedSubtitlePts; // --- protected by OverlayLock
    // The picture as decoded, before the hook drew on it, while the hook is
    // on: a paused picture is drawn again from it (PausedRedraw.cpp).
    FramePtr Untouched;                 // --- protected by OverlayLock
    int Width = 0, Height = 0;          // --- protected by the picture queue's lock
    int PixelFormat = AV_PIX_FMT_NONE;  // --- protected by the picture queue's lock
    AVRational SampleAspect{0, 1};      // --- protected by the picture queue's lock
    bool Allocated = false;             // --- protected by the picture queue's lock
    double Pts = 0;                     // --- protected by the picture queue's lock
    double TargetClock = 0;             // --- protected by the picture queue's lock
    int64_t Pos = -1;                   // --- protected by the picture queue's lock
};

// Keeps (or, without `keep`, drops) the untouched copy of the picture just
// written into the slot's overlay; with the slot's OverlayLock held
// (PausedRedraw.cpp, the video decoder's thread).
void KeepUntouchedPicture(TPictureSlot& slot, bool keep);

// One decoded bitmap subtitle waiting for its time.
struct TSubpictureSlot
{
    double Pts = 0;
    AVSubtitle Subtitle{};
    bool Holding = false;
};

// Everything behind one opened file: the container, the selected streams and
// their decoders, the packet queues, the pictures and subtitles waiting to be
// shown, the sound output, and the threads that move data between them.
//
// Threads: the reader (opens the input, then reads packets), the video and
// subtitle decoders, the refresh ticker, the sound device's callback, and the
// player's display thread (the event loop), which alone draws. The owner's
// thread creates and closes a playback and pauses it or asks for seeks. Each
// shared field says which lock guards it or, for atomics, who writes it.
//
// Lock order: PictureLock before a slot's OverlayLock; SubtitleLock alone;
// SeekLock alone.
class TPlayback
{
public:
    TPlayback(TCustomPlayer& player, const QString& fileName, bool startPaused);
    ~TPlayback(); // Close must have run
    TPlayback(const TPlayback&) = delete;
    TPlayback& operator=(const TPlayback&) = delete;

    // ---- life (Playback.cpp)
    // Starts the reader and waits (pumping on the main thread) until it has
    // opened the file and its streams or failed; then the refresh ticker.
    // False on failure, with the reason in the player's LastErrMsg.
    bool Start();
    // Stops and joins every thread (the reader closes the streams and the
    // container), frees the pictures.
    void Close();

    // ---- control from the owner's thread (Playback.cpp)
    void TogglePause();
    bool Paused() const { return FPaused.load(); }
    // Ignored while an earlier request is pending.
    void RequestSeek(int64_t target, int64_t range, int flags);
    bool SeekPending() const { return FSeekPending.load(); }

    // ---- clocks, seconds (Playback.cpp)
    double AudioClock() const;
    double VideoClock() const;
    double MasterClock() const;

    // ---- facts of the open file, fixed once the reader has opened it
    const QString FileName;
    AVFormatContext* Context() const { return FContext.load(); }
    int64_t StartTime() const { return FStartTime; }         // µs, 0 when unknown
    int64_t Duration() const { return FDuration; }           // µs, -1 unknown
    int64_t AudioDuration() const { return FAudioDuration; } // µs, -1 unknown
    bool ImageSequence() const { return FImageSequence; }
    bool LiveCapture() const { return FLiveCapture; }
    bool HasVideo() const { return FVideoIndex.load() >= 0; }
    bool HasAudio() const { return FAudioIndex.load() >= 0; }
    AVStream* VideoStream() const { return FVideoStream; }
    int CodedWidth() const;  // of the video stream; 0 without
    int CodedHeight() const;
    bool ShowsWaveform() const { return FShowAudio.load() == 1; }

    // ---- for Stop and SeekBy
    bool Reading() const { return FReading.load(); } // the reader is inside a packet read
    int64_t CurrentBytePosition() const;             // of the picture shown last, -1 unknown

    // ---- for the player's position report and snapshots
    bool EndFound() const { return FEndFound.load(); }
    bool QueuesEmpty() const;
    std::atomic<bool> EndReported{false}; // position report and video decoder
    // The picture on screen (for CurrentFrameAt): its PTS in seconds, and,
    // when the slot holds a picture, bitmap becomes a copy of it made through
    // converter (0 x 0 when it cannot be converted).
    double SnapshotPicture(TFrameToBitmap& converter, QImage& bitmap);

    // ---- redrawing paused pictures (PausedRedraw.cpp, owner's thread)
    // The picture on screen (the one Display shows) gets its untouched copy
    // back and passes through the hook again, with `converter` and `fromRgb`
    // (the caller's). True when it was redrawn; the caller has it shown.
    bool RehookShownPicture(TFrameToBitmap& converter, SwsContextPtr& fromRgb);

    // ---- the display thread's part (DisplayLoop.cpp)
    void Refresh(bool advance);
    // Shows the picture on screen again (or the waveform).
    void Display();
    void AllocatePicture();
    // Opens (sizes) the display: ScreenWidth x ScreenHeight, else the coded
    // size made even, else 640x480. Not forced: nothing when it already has
    // that size.
    bool OpenDisplay(bool forced);
    void ResizeDisplay(int width, int height);
    bool RefreshPending() const { return FRefreshPending.load(); }
    void ClearRefreshPending() { FRefreshPending = false; }

private:
    friend class TReader;
    friend class TVideoDecoder;
    friend class TSubtitleDecoder;
    friend class TAudioOutput;

    // Playback.cpp
    void TickRefresh();
    double VideoClockLocked() const; // with PictureLock held
    static double Now();             // wall clock, seconds

    // DisplayLoop.cpp
    // The slot of the picture on screen: the next one due while pictures
    // wait (it is on screen, or about to be), else the one shown last.
    int ShownSlotLocked() const; // with PictureLock held
    void ShowPicture(TPictureSlot& slot);
    void ShowWaveform();
    void DropOldSubtitles();

    TCustomPlayer& FPlayer;

    // ---- threads (started by Start, joined by Close; owner's thread only)
    std::thread FReaderThread;
    std::thread FTickerThread;
    // The reader has closed everything and returns: joining it cannot wait
    // for a main-thread call of its decoders (reader writes).
    std::atomic<bool> FReaderFinished{false};
    std::thread FVideoThread;    // started and joined by the reader
    std::thread FSubtitleThread; // started and joined by the reader

    // ---- written by the reader before FOpenStatus becomes 1, fixed afterwards
    // Owned through the reader's handle; the reader forgets it as it closes
    // it, while the owner may be asking for it (Stop detaching the probe).
    std::atomic<AVFormatContext*> FContext{nullptr};
    int64_t FStartTime = 0;
    int64_t FDuration = -1;
    int64_t FAudioDuration = -1;
    bool FImageSequence = false;
    bool FLiveCapture = false;
    bool FSeekByBytes = false;
    AVStream* FVideoStream = nullptr;
    AVStream* FAudioStream = nullptr;
    AVStream* FSubtitleStream = nullptr;
    CodecContextPtr FVideoDecoder;    // the video decoder thread's
    CodecContextPtr FAudioDecoder;    // the sound device thread's
    CodecContextPtr FSubtitleDecoder; // the subtitle decoder thread's
    // 0 opening, 1 opened, -1 failed, -2 failed and cleaned up (reader writes).
    std::atomic<int> FOpenStatus{0};
    std::atomic<int> FVideoIndex{-1}, FAudioIndex{-1}, FSubtitleIndex{-1}; // reader writes

    // ---- control
    std::atomic<bool> FAbort{false};        // owner writes (Close)
    std::atomic<bool> FPaused{false};       // owner writes (TogglePause)
    std::atomic<int> FReadPauseResult{0};   // reader writes
    std::atomic<bool> FAfterSeek{false};    // reader sets, video decoder clears
    std::atomic<bool> FPausedAtSeek{false}; // owner sets (seek request), video decoder clears
    std::atomic<int> FDecodeWhilePaused{0}; // Create sets 1, video decoder advances
    std::atomic<bool> FReading{false};      // reader: inside a packet read
    std::atomic<bool> FEndFound{false};     // reader writes
    std::atomic<bool> FRefreshPending{false}; // ticker sets, display thread clears
    std::atomic<int> FShowAudio{0};           // 0 none, 1 waveform; set before the ticker starts
    mutable std::mutex SeekLock;
    std::atomic<bool> FSeekPending{false}; // owner sets, reader clears
    int64_t FSeekTarget = 0;               // --- protected by SeekLock
    int64_t FSeekRange = 0;                // --- protected by SeekLock
    int FSeekFlags = 0;                    // --- protected by SeekLock

    // ---- packet queues (their own locks)
    TPacketQueue FVideoQueue, FAudioQueue, FSubtitleQueue;

    // ---- pictures. PictureLock guards the queue indexes, the slots' timing
    // fields and the timing state below; PictureChanged wakes the decoder
    // waiting for room or for an allocation.
    mutable std::mutex PictureLock;
    std::condition_variable PictureChanged;
    std::array<TPictureSlot, 2> FPictures;
    int FPictRead = 0, FPictWrite = 0, FPictSize = 0; // --- protected by PictureLock
    // The slot shown last, -1 before the first. Once shown, a picture leaves
    // the queue but stays in its slot until the decoder needs the slot again:
    // when the queue has run empty (paused, or at the end), repaints and
    // snapshots show it and not the slot at the read position, which then
    // holds an older picture.
    int FShownSlot = -1; // --- protected by PictureLock
    int FRequestedWidth = 0, FRequestedHeight = 0;     // --- protected by PictureLock: the slot to allocate
    double FSkipFactor = 1;                            // --- protected by PictureLock
    double FFrameTimer = 0;                            // --- protected by PictureLock
    double FLastTimedPts = 0;                          // --- protected by PictureLock
    bool FLastTimedKnown = false;                      // --- protected by PictureLock
    double FLastDelay = 0;                             // --- protected by PictureLock
    double FCurrentPts = 0;                            // --- protected by PictureLock
    double FCurrentPtsDrift = 0;                       // --- protected by PictureLock
    int64_t FCurrentPos = -1;                          // --- protected by PictureLock
    std::atomic<double> FDecoderVideoClock{0};         // video decoder writes: the next picture's PTS
    // The video decoder has taken the flush marker of the last seek. The
    // reader clears it, and resets the player's FrameShown, under
    // FrameShownLock; the decoder sets FrameShown under it only while it is
    // set, so a picture from before a seek never answers the seek.
    std::atomic<bool> FFlushSeen{false}; // reader clears, video decoder sets
    std::mutex FrameShownLock;

    // ---- subtitles
    std::mutex SubtitleLock;
    std::condition_variable SubtitleChanged;
    std::array<TSubpictureSlot, 4> FSubpictures; // --- protected by SubtitleLock
    int FSubRead = 0, FSubWrite = 0, FSubSize = 0; // --- protected by SubtitleLock
    bool FSubtitleStreamChanged = false;           // --- protected by SubtitleLock

    // ---- sound (the device's callback thread writes; others read the clock)
    std::unique_ptr<TAudioOutput> FAudioOutput; // the reader opens and closes it
    int FAudioChannels = 0, FAudioRate = 0;     // of the device; fixed before it starts
    std::atomic<double> FAudioClockValue{0}; // end of the decoded sound, seconds
    std::atomic<int> FAudioBufferSize{0};    // bytes of the block being output
    std::atomic<int> FAudioBufferIndex{0};   // bytes of it already output
    // The block is silence made because no sound was waiting: it is no part
    // of the stream, so the clock does not wait for it to be heard.
    std::atomic<bool> FAudioBufferSilent{false};
    std::atomic<int64_t> FLastCallbackUs{-1}; // wall clock of the last device call
    std::atomic<int> FLastCallbackBytes{0};   // bytes the last device call was handed
    TWaveform FWaveform;

    // ---- display (the display thread's alone)
    int FDisplayWidth = 0, FDisplayHeight = 0;
    bool FDisplayOpen = false;
    SwsContextPtr FDisplayScaler;
    // Two display images taken in turn, so that a picture is never scaled
    // into the image the surface may still be painting; a new one is made
    // only when the size changes or the surface holds on to both.
    std::array<QImage, 2> FDisplayImages;
    size_t FNextDisplayImage = 0;
    QImage& DisplayImage(int width, int height);

    // The video decoder's notion of the hook conversions (its thread alone).
    TFrameToBitmap FHookConverter;
    SwsContext* FFromRgbScaler = nullptr;
};
