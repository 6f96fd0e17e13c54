/*
 * Keeps the most recent interleaved 16-bit audio samples in a fixed ring and draws them as an
 * oscilloscope picture. Append stores samples under FLock, and Draw reads them under the same
 * lock. Draw estimates which samples are being heard now from the output state, steps back to a
 * trigger point, and draws each channel in its own lane as white bars from the lane's centre line.
 * While paused, Draw reuses the last start so the picture holds still.
 */
#include "player/Waveform.h"

#include <algorithm>
#include <climits>

namespace {

constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr int TriggerSearchSamples = 1000;

// Maps any index, negative ones included, onto the ring; for example, -1 becomes RingSamples - 1.
int Wrapped(int64_t index)
{
    const int64_t ring = TWaveform::RingSamples;
    return int(((index % ring) + ring) % ring);
}

void FillColumn(QImage& image, int x, int top, int height, QRgb colour)
{
    for (int y = std::max(0, top); y < std::min(image.height(), top + height); ++y)
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = colour;
}

} // namespace

TWaveform::TWaveform() : FRing(RingSamples, 0) {}

// Once the ring is full, new samples overwrite the oldest ones; the channel interleaving is kept
// as given.
void TWaveform::Append(const int16_t* samples, int count)
{
    std::lock_guard<std::mutex> guard(FLock);
    for (int i = 0; i < count; ++i) {
        FRing[size_t(FWrite)] = samples[i];
        FWrite = (FWrite + 1) % RingSamples;
    }
}

int TWaveform::StartIndex(int width, const TOutputState& output) const
{
    const int channels = std::max(1, output.Channels);
    const int dataUsed = width;
    // Counts frames still waiting to be heard, less those played since the last callback. For
    // example, 2 channels, 4000 bytes waiting and 10000 us at 44100 Hz give 1000 - 441 = 559; with
    // width 200 that becomes 959 frames back, or 1918 samples.
    int64_t delay = output.BytesNotYetOutput / (2 * channels);
    if (output.SinceLastCallbackUs >= 0)
        delay -= output.SinceLastCallbackUs * int64_t(output.SampleRate) / 1000000;
    delay += 2 * dataUsed;
    delay = std::max<int64_t>(delay, dataUsed);
    const int start = Wrapped(FWrite - delay * channels);

    // Back to the strongest rising edge nearby, so the picture stands still
    // on a steady tone.
    int best = INT_MIN;
    int chosen = start;
    for (int i = 0; i < TriggerSearchSamples; i += channels) {
        const int index = Wrapped(int64_t(start) - i);
        const int a = FRing[size_t(index)];
        const int b = FRing[size_t(Wrapped(index + 4 * channels))];
        const int c = FRing[size_t(Wrapped(index + 5 * channels))];
        const int d = FRing[size_t(Wrapped(index + 9 * channels))];
        const int score = a - d;
        // Needs a sign change between b and c; among those, the largest a - d wins.
        if (best < score && (b ^ c) < 0) {
            best = score;
            chosen = index;
        }
    }
    return chosen;
}

void TWaveform::Draw(QImage& image, const TOutputState& output, bool paused)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    image.fill(Black);
    const int channels = std::max(1, output.Channels);
    std::lock_guard<std::mutex> guard(FLock);
    if (!paused)
        FLastStart = StartIndex(image.width(), output);
    const int laneHeight = image.height() / channels;
    // Keeps a full-scale sample inside its lane: a lane of 100 gives scale 45, so 32767 draws 44
    // pixels.
    const int scale = laneHeight * 9 / 20;
    for (int channel = 0; channel < channels; ++channel) {
        int index = Wrapped(int64_t(FLastStart) + channel);
        const int centre = channel * laneHeight + laneHeight / 2;
        for (int x = 0; x < image.width(); ++x) {
            int y = (FRing[size_t(index)] * scale) >> 15;
            int top = centre;
            if (y < 0) {
                y = -y;
                top = centre - y;
            }
            FillColumn(image, x, top, y, White);
            index = Wrapped(int64_t(index) + channels);
        }
    }
    for (int channel = 1; channel < channels; ++channel) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(channel * laneHeight));
        std::fill(row, row + image.width(), White);
    }
}

int TWaveform::LastStart() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FLastStart;
}
