#pragma once

#include "media/FFmpegHandles.h"

#include <cstddef>
#include <cstdint>

// A byte buffer that only grows and keeps its content when it does not have to.
class TGrowingBuffer
{
public:
    // At least size bytes; false when the memory cannot be had (the old content is then kept).
    bool Reserve(size_t size);
    uint8_t* Data() const { return FData.get(); }
    size_t Capacity() const { return FCapacity; }

private:
    AVMemoryPtr<uint8_t> FData;
    size_t FCapacity = 0;
};
