#pragma once

#include <QString>

// The extension of a path's file name with its dot ("/a/b.c.mp4" gives
// ".mp4"); empty when the name has no ".".
QString FileExtension(const QString& path);

// A long path shortened for a label or a caption: whole when it has at most
// `longestWhole` characters, else its first `headLength` characters, "..",
// its extension and `tail`. A character outside the basic plane is never cut
// in half.
QString ShortenedFileName(const QString& path, int longestWhole, int headLength, const QString& tail = QString());
