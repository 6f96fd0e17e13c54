#pragma once

// What a conversion copies of its sources' tags. Every copy keeps the tags
// the target has already (those asked for by name win) and leaves out a
// value no player could want (a whole file pasted into a comment): some
// containers keep tag lengths in 16 bits and would write it broken.

#include <QString>

#include <functional>

struct AVDictionary;
struct AVFormatContext;

// Longest tag value copied, in bytes of UTF-8. Even in UTF-16 with its
// terminator it stays within a 16-bit length.
inline constexpr int MaxTagValueBytes = 32000;

// Receives the text of a warning about a tag left out.
using TTagWarning = std::function<void(const QString& text)>;

// Copies the tags of `from` that `to` lacks (names compared in any case; a
// generic name in capitals, as Matroska keeps them, is written in the
// libraries' own small letters); each value longer than
// MaxTagValueBytes is left out and named to `warn` with `where`
// ("input file #0", "input stream #0.1").
void CopyTags(AVDictionary** to, const AVDictionary* from, const QString& where, const TTagWarning& warn);

// The tags of a file into `to`: the container's; when the container has
// none that describe the content (an Ogg file keeps its comments on its
// sound stream) and the file is one song (one sound stream, no video), the
// tags of its sound stream stand for the file's, without the ones that only
// describe the stream (language, handler, encoder).
void CopyFileTags(AVDictionary** to, const AVFormatContext* input, int inputIndex, const TTagWarning& warn);
