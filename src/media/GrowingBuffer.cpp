#include "media/GrowingBuffer.h"

extern "C" {
#include <libavcodec/defs.h>
}

#include <cstring>

bool TGrowingBuffer::Reserve(size_t size)
{
    if (size <= FCapacity)
        return true;
    // Half again as much as asked, so a slowly growing need does not reallocate every time.
    const size_t capacity = size + size / 2;
    // The audio converter's vector code may store whole blocks past the last
    // sample it was asked for; the padding behind the capacity takes them.
    AVMemoryPtr<uint8_t> data(static_cast<uint8_t*>(av_malloc(capacity + AV_INPUT_BUFFER_PADDING_SIZE)));
    if (!data)
        return false;
    if (FData && FCapacity > 0)
        memcpy(data.get(), FData.get(), FCapacity);
    FData = std::move(data);
    FCapacity = capacity;
    return true;
}
