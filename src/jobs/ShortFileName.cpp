/*
 * Finds a path's extension and shortens long paths for display. The shortened form keeps the head
 * of the path and the extension, joined by "..".
 */
#include "jobs/ShortFileName.h"

QString FileExtension(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    // A dot before the name's start lies in a folder name: "/a.b/c" has no extension.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        return QString();
    return path.mid(dot);
}

QString ShortenedFileName(const QString& path, int longestWhole, int headLength, const QString& tail)
{
    if (path.size() <= longestWhole)
        return path;
    qsizetype head = headLength;
    // Cutting right after a high surrogate would split a pair, so the head gives up that one unit.
    if (head > 0 && path.at(head - 1).isHighSurrogate())
        --head;
    return path.left(head) + QStringLiteral("..") + FileExtension(path) + tail;
}
