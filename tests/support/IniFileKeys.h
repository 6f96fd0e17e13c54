#pragma once

#include <QString>
#include <QStringList>

// The keys of a section of an ini file in the order the file holds them
// (empty when the file cannot be read).
QStringList IniFileKeys(const QString& file, const QString& section);
