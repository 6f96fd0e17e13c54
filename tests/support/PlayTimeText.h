#pragma once

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

// A time label's text ("HH:MM:SS.mmm" after `prefix`) back to microseconds;
// -1 for any other text, so that waiting on a label that has not yet shown a
// time never passes.
inline qint64 PlayTimeOfText(const QString& text, const QString& prefix = QString())
{
    static const QRegularExpression format(QStringLiteral("^(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d)$"));
    if (!text.startsWith(prefix))
        return -1;
    const QRegularExpressionMatch m = format.match(text.mid(prefix.size()));
    if (!m.hasMatch())
        return -1;
    const qint64 seconds =
        (m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong();
    return seconds * 1000000 + m.captured(4).toLongLong() * 1000;
}
