#pragma once

#include <QByteArray>
#include <QString>

// Whole files as bytes, for fixtures made or cut byte by byte. Both throw
// std::runtime_error naming the file when it cannot be read or written.
QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& data);
