/*
 * Applies a volume setting in place to 16-bit samples, rounding to nearest before the shift.
 */
#include "engine/loop/AudioVolume.h"

#include <algorithm>

void ScaleAudioVolume(int16_t* samples, size_t count, int volume)
{
    for (size_t i = 0; i < count; ++i) {
        // Example: 1000 at volume 512 is (512000 + 128) >> 8 = 2000; 30000 at 512 clips to 32767.
        const int64_t scaled = (int64_t(samples[i]) * volume + 128) >> 8;
        samples[i] = static_cast<int16_t>(std::clamp<int64_t>(scaled, -32768, 32767));
    }
}
