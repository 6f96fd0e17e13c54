/*
 * Reads and writes whole files through QFile and throws a std::runtime_error that names the path
 * on any failure.
 */
#include "FileBytes.h"

#include <QFile>

#include <stdexcept>

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("test media: cannot read " + path.toStdString());
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A short write or a failed flush also throws, so a partly written file is reported and never
    // passed on as complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() ||
        !file.flush())
        throw std::runtime_error("test media: cannot write " + path.toStdString());
}
