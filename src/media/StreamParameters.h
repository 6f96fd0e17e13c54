#pragma once

#include "media/FFmpegHandles.h"

#include <QString>
#include <cstdint>
#include <deque>

// What the scaler, the filters, the resampler and the encoders rely on in a
// source stream, and how it is found when the stream information search
// could not tell it.
//
// The scaler aborts the process on a pixel format it cannot read (or none)
// instead of failing, so every place that sets one up asks here first.

// A positive picture size and a pixel format the scaler can read.
bool UsablePictureParameters(int width, int height, int pixelFormat);
// A positive sample rate, at least one channel and a known sample format.
bool UsableSoundParameters(int sampleRate, int channels, int sampleFormat);

// Empty when the decoder of a video or audio source stream gives what
// conversion relies on; otherwise the refusal, e.g. "Video stream #0.0 has no
// usable picture size or pixel format". Other streams have nothing to check.
QString SourceStreamProblem(const AVCodecContext& decoder, int fileIndex, int streamIndex);

// How far CompleteStreamParameters reads at most before it gives up.
struct TReadAheadLimits
{
    int64_t Bytes = 64 * 1024 * 1024;
    int Packets = 100000;
};

// Reads on in an opened input and decodes the video and audio streams whose
// picture size, pixel format, sample rate, channels or sample format are
// still unknown after the stream information search (a transport stream cut
// before its first key frame, a decoder that needs more than the search
// read), until each one's first decoded frame gives them; these go into the
// stream's codec parameters. Streams the input discards entirely, and streams
// without a decoder, are left as they are.
//
// Every packet read is appended to `readAhead` in reading order, so that the
// caller can hand them on before it reads further itself; with no queue they
// are dropped. Reading stops when nothing is missing any more, at the end of
// the input or a read error, or at the limits. Returns the number of streams
// completed.
int CompleteStreamParameters(AVFormatContext* input, std::deque<PacketPtr>* readAhead,
                             const TReadAheadLimits& limits = TReadAheadLimits());
