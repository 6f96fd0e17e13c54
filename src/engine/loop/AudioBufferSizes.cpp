/*
 * Works out how many bytes one audio block needs once it is resampled and encoded, and checks the
 * result against a 32-bit limit.
 */
#include "engine/loop/AudioBufferSizes.h"

#include <algorithm>
#include <limits>

TAudioBufferSizes AudioBufferSizes(int64_t dataSize, const TAudioBufferShape& shape)
{
    const int64_t inputFrameBytes = int64_t(shape.InputBytesPerSample) * shape.InputChannels;
    // Counts whole input samples, rounding a partial one up; if the bytes per input frame are
    // zero, the count is 0. Example: 4096 bytes of 16-bit stereo is 4096 / 4 = 1024 samples.
    int64_t samples = inputFrameBytes > 0 ? (dataSize + inputFrameBytes - 1) / inputFrameBytes : 0;
    if (shape.InputRate > 0)
        samples = (samples * shape.OutputRate + shape.InputRate) / shape.InputRate;
    // Twice the expected count plus a margin: drift compensation may stretch a block.
    samples = samples * 2 + 10000;
    // Never less than one encoder frame. Example: 1115 becomes 1115 * 2 + 10000 = 12230, well
    // above a frame_size of 1024.
    samples = std::max<int64_t>(samples, shape.FrameSize);

    const int64_t outputFrameBytes = int64_t(shape.OutputBytesPerSample) * shape.OutputChannels;
    TAudioBufferSizes sizes;
    sizes.Work = samples * outputFrameBytes;
    sizes.Output = std::max<int64_t>(sizes.Work, int64_t(shape.FrameSize) * outputFrameBytes);
    // For codecs with more coded bits than the output sample holds, the buffer is scaled up.
    // Example: 24 bits against 16 multiplies Output by 24/16.
    if (shape.CodedBitsPerSample > 8 * shape.OutputBytesPerSample)
        sizes.Output = sizes.Output * shape.CodedBitsPerSample / (8 * shape.OutputBytesPerSample);
    sizes.Output += 16384;
    return sizes;
}

bool AudioBufferSizesTooLarge(const TAudioBufferSizes& sizes)
{
    // A value above INT32_MAX in either size counts as too large.
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    return sizes.Work > limit || sizes.Output > limit;
}
