/*
 * Saves one snapshot in up to four files. The folder comes from PrepareFolderOfKey with the
 * "SnapOutPutDir" key, and the on/off switches and JPEG quality are read from the same settings
 * section. Both pictures are converted to 24-bit RGB once, and each requested size/format pair is
 * written through SavePicture.
 */
#include "jobs/Snapshot.h"

#include "app/IniFile.h"
#include "jobs/OutputNaming.h"

#include <QSaveFile>
#include <QtGlobal>
#include <stdexcept>

namespace {

const QString SettingsSection = QStringLiteral("settings");
constexpr int DefaultJpegQuality = 30;

bool KeyOn(const IniFile& settings, const char* key)
{
    // A missing key counts as on; any stored value other than 1 counts as off.
    return settings.ReadInteger(SettingsSection, QString::fromLatin1(key), 1) == 1;
}

// Into a temporary file beside the target, renamed over it once whole.
void SavePicture(const QImage& picture, const QString& path, const char* format, int quality)
{
    QSaveFile file(path);
    // commit() replaces the target only after the whole picture is written; on an earlier failure
    // the temporary file is dropped and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, format, quality) || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()).toStdString());
}

} // namespace

QString WriteSnapshot(IniFile& settings, const QString& defaultFolder, const QImage& full,
                      const QImage& small)
{
    const QString folder = PrepareFolderOfKey(settings, QStringLiteral("SnapOutPutDir"), defaultFolder);
    const bool fullOn = KeyOn(settings, "snapFullSize");
    const bool smallOn = KeyOn(settings, "snapSmallSize");
    const bool bmpOn = KeyOn(settings, "snapBmp");
    const bool jpgOn = KeyOn(settings, "snapJpg");
    // A hand-edited value outside the scale takes its nearest end.
    const int quality =
        qBound(1, settings.ReadInteger(SettingsSection, QStringLiteral("jpgCmp"), DefaultJpegQuality), 100);

    // 24-bit pictures, as the files have always been.
    const QImage fullRgb = full.convertToFormat(QImage::Format_RGB888);
    const QImage smallRgb = small.convertToFormat(QImage::Format_RGB888);
    // The files are written in a fixed order, and an exception stops the files after the one that
    // failed. BMP takes -1, the encoder's default quality.
    if (fullOn && bmpOn)
        SavePicture(fullRgb, folder + QStringLiteral("Snapshot_full.bmp"), "BMP", -1);
    if (smallOn && bmpOn)
        SavePicture(smallRgb, folder + QStringLiteral("Snapshot_small.bmp"), "BMP", -1);
    if (fullOn && jpgOn)
        SavePicture(fullRgb, folder + QStringLiteral("Snapshot_full.jpg"), "JPG", quality);
    if (smallOn && jpgOn)
        SavePicture(smallRgb, folder + QStringLiteral("Snapshot_small.jpg"), "JPG", quality);
    return folder;
}
