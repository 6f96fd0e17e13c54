#include "app/CommandLineFiles.h"

#include <QDir>

QList<QUrl> CommandLineFileUrls(const QStringList& arguments, const QString& workingFolder)
{
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        // Only "file:" is taken as a scheme: "clip:1.mp4" is a file name.
        if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            urls << QUrl(argument);
        else
            urls << QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument)));
    }
    return urls;
}
