#pragma once

struct AVFormatContext;
struct AVStream;

// A picture a file carries beside its sound or pictures (an album cover, a
// poster): the container shows it as a video stream, but it has one picture
// for the whole file and is never the video of a conversion.

// A video stream marked as an attached picture.
bool IsAttachedPicture(const AVStream* stream);

// The stream whose picture is the file's cover, -1 when there is none. Among
// the attached pictures that hold a picture, the front cover wins (an ID3 or
// FLAC picture of that type, a Matroska attachment named "cover.*"), else the
// first. A Matroska attachment counts only when its name marks it as a cover
// ("cover.jpg", "cover_land.png"); other pictures attached there are fonts'
// and logos' company.
int CoverStreamIndex(const AVFormatContext* context);
