#pragma once

#include "media/FFmpegHandles.h"
#include "media/GrowingBuffer.h"

#include <QString>
#include <SDL.h>

class TPlayback;

// The sound of one playback: an SDL sound device at the stream's sample rate
// with signed 16-bit samples, at most 2 channels and a buffer of 1024
// samples, whose pull callback decodes the audio queue's packets itself, as
// the device asks for more. The callback never waits: when no packet is
// waiting, or while paused, the device gets silence. Volume and mute take
// effect with the next block handed to the device.
//
// Threads: Open, Start and Close on the playback's reader; everything else on
// the device's callback thread.
class TAudioOutput
{
public:
    explicit TAudioOutput(TPlayback& playback);
    ~TAudioOutput();
    TAudioOutput(const TAudioOutput&) = delete;
    TAudioOutput& operator=(const TAudioOutput&) = delete;

    // Opens the device for the playback's audio stream; false with SDL's reason.
    bool Open(QString& failure);
    void Start();
    // Closes the device (returns once no callback runs any more).
    void Close();

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length);
    void Fill(Uint8* stream, int length);
    // Decodes the next block of sound into FBlock; its size in bytes, or -1
    // when there is none now.
    int DecodeBlock();
    int ConvertFrame(const AVFrame& frame);

    TPlayback& P;
    SDL_AudioDeviceID FDevice = 0;
    bool FSubsystemStarted = false;

    // --- the device's callback thread alone
    FramePtr FFrame;
    PacketPtr FPacket;
    SwrContextPtr FConverter;
    int FConverterFormat = AV_SAMPLE_FMT_NONE;
    int FConverterRate = 0;
    AVChannelLayout FConverterLayout{};
    TGrowingBuffer FBlock;
};
