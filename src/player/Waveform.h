#pragma once

#include <QImage>
#include <cstdint>
#include <mutex>
#include <vector>

// The picture of a file without video: the sound's waveform, one lane per
// channel, drawn from a ring of the samples most recently decoded. The sound
// device's thread appends; the display thread draws.
class TWaveform
{
public:
    static constexpr int RingSamples = 131072;

    TWaveform();

    // Samples of interleaved 16-bit sound, as decoded (sound device's thread).
    void Append(const int16_t* samples, int count);

    // What the drawing needs to know of the sound output when it is taken.
    struct TOutputState
    {
        int Channels = 1;
        int SampleRate = 0;
        int BytesNotYetOutput = 0;  // of the block being handed to the device
        int64_t SinceLastCallbackUs = -1; // -1: the device has not called yet
    };
    // Draws into image (its size is the display's): black, a white bar per
    // column and lane, a white line at the top of every lane but the first.
    // When playing, the first sample shown follows the sound being heard and
    // is moved back to a rising edge; when paused, the last start is kept.
    void Draw(QImage& image, const TOutputState& output, bool paused);

    // The sample index the last drawing started at (for tests).
    int LastStart() const;

private:
    int StartIndex(int width, const TOutputState& output) const; // with FLock held

    mutable std::mutex FLock;
    std::vector<int16_t> FRing; // --- protected by FLock
    int FWrite = 0;             // --- protected by FLock
    int FLastStart = 0;         // --- protected by FLock
};
