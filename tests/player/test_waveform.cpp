#include "player/Waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Interleaved 16-bit samples: channel k holds a sine of the given period and
// amplitude (a silent channel when the amplitude is 0).
std::vector<int16_t> Sines(int frames, const std::vector<int>& amplitudes, int period)
{
    const size_t channels = amplitudes.size();
    std::vector<int16_t> samples(size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (size_t k = 0; k < channels; ++k)
            samples[size_t(i) * channels + k] =
                int16_t(std::lround(amplitudes[k] * std::sin(2 * M_PI * i / period)));
    return samples;
}

// Rows of column x that are white.
int WhiteInColumn(const QImage& image, int x, int top, int bottom)
{
    int white = 0;
    for (int y = top; y < bottom; ++y)
        white += image.pixel(x, y) == 0xffffffff;
    return white;
}

} // namespace

// Two channels: two lanes with a line between them; bars as high as the
// sample times 9/20 of the lane, so a silent channel's lane stays black.
TEST(Waveform, DrawsOneLanePerChannelWithBarsScaledToTheLane)
{
    TWaveform waveform;
    const std::vector<int16_t> samples = Sines(8000, {32767, 0}, 100);
    waveform.Append(samples.data(), int(samples.size()));
    QImage image(200, 200, QImage::Format_RGB32);
    TWaveform::TOutputState output;
    output.Channels = 2;
    output.SampleRate = 44100;
    waveform.Draw(image, output, false);

    int tallest = 0;
    for (int x = 0; x < image.width(); ++x)
        tallest = std::max(tallest, WhiteInColumn(image, x, 0, 100));
    EXPECT_NEAR(tallest, 100 * 9 / 20, 1) << "a full-scale sample reaches 9/20 of the lane";
    for (int x = 0; x < image.width(); ++x)
        EXPECT_EQ(WhiteInColumn(image, x, 101, 200), 0) << x;
    for (int x = 0; x < image.width(); ++x)
        EXPECT_EQ(image.pixel(x, 100), 0xffffffff) << "the line at the top of the second lane";
}

// On a steady tone the picture starts at the same phase every time, whatever
// the ring's write position, and paused drawings keep the start.
TEST(Waveform, StartsAtTheSameRisingEdgeOfASteadyToneAndHoldsItWhilePaused)
{
    TWaveform waveform;
    QImage first(160, 80, QImage::Format_RGB32), later(160, 80, QImage::Format_RGB32);
    TWaveform::TOutputState output;
    output.SampleRate = 8000;
    const std::vector<int16_t> tone = Sines(4000, {20000}, 50);
    waveform.Append(tone.data(), 4000);
    waveform.Draw(first, output, false);
    waveform.Append(tone.data(), 1237); // a write position in another phase
    waveform.Draw(later, output, false);
    EXPECT_EQ(first, later);

    const int start = waveform.LastStart();
    waveform.Append(tone.data(), 333);
    waveform.Draw(later, output, true);
    EXPECT_EQ(waveform.LastStart(), start);
}
