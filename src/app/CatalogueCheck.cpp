/*
 * Checks whether a file can be read by testing, in turn, that it exists, is not a folder and opens
 * for reading, and turns a failure into a warning about the format catalogue. The reason feeds the
 * message, and the message feeds the warning box.
 */
#include "app/CatalogueCheck.h"

#include "platform/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString FileUnreadableReason(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (info.isDir())
        return QStringLiteral("it is a folder");
    // Opening the file is the only test of read permission here; the QFile closes the file when it
    // goes out of scope.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return QString();
}

QString UnreadableCatalogueMessage(const QString& formatFile)
{
    const QString reason = FileUnreadableReason(formatFile);
    if (reason.isEmpty())
        return QString();
    return QStringLiteral("The format catalogue cannot be read:\n%1\n(%2)\n\n"
                          "Nothing can be converted without it. Please reinstall the program.")
        .arg(QDir::toNativeSeparators(formatFile), reason);
}

bool SayCatalogueUnreadable(const QString& formatFile)
{
    const QString message = UnreadableCatalogueMessage(formatFile);
    if (message.isEmpty())
        return false;
    Dialogs().MessageBox(message, QStringLiteral("Warning"), TMsgIcon::Warning, TMsgButtons::Ok);
    return true;
}
