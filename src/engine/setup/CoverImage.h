#pragma once

// The picture of a source's cover as an output takes it: decoded once to
// be sure it is whole, then copied as it is when it is JPEG or PNG (what
// every player reads) and made a JPEG otherwise.

#include "media/FFmpegHandles.h"

#include <QString>

#include <optional>

using CodecParametersPtr = TFFHandle<AVCodecParameters, avcodec_parameters_free>;

struct TCoverImage
{
    CodecParametersPtr Parameters; // of the picture as written
    PacketPtr Packet;              // the whole picture
    QString Description;           // the source's text about the picture, may be empty
};

// The cover held by an attached-picture stream; none, with the reason in
// `problem`, when it does not decode (a damaged file) or cannot be made a JPEG.
std::optional<TCoverImage> ReadCoverImage(const AVStream* stream, QString& problem);
