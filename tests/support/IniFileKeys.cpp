/*
 * Lists the keys of one ini section by scanning the file line by line. A line that starts with '['
 * switches the section, and each line that contains '=' inside the wanted section adds the text
 * before its first '='.
 */
#include "IniFileKeys.h"

#include <QFile>

QStringList IniFileKeys(const QString& file, const QString& section)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList keys;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Any other header ends the wanted section; keys are not trimmed, and a section that
        // appears twice adds its keys twice.
        if (line.startsWith(QLatin1Char('[')))
            inside = line.trimmed() == QLatin1Char('[') + section + QLatin1Char(']');
        else if (inside && line.contains(QLatin1Char('=')))
            keys << line.section(QLatin1Char('='), 0, 0);
    }
    return keys;
}
