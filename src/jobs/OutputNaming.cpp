/*
 * Decides where converted files and snapshots go and what they are called. MakeDestinationName
 * reads the folder from the "settings" section of the ini file. PrepareFolderOfKey creates that
 * folder or falls back to the default and stores the fallback. FirstFreeName then tries candidate
 * names until NameTaken finds one that is neither on disk nor already handed out in this run. The
 * TNamesHandedOut set is the only state shared between calls, and the caller owns it.
 */
#include "jobs/OutputNaming.h"

#include "app/GlobalObject.h"
#include "app/IniFile.h"
#include "platform/DialogService.h"
#include "platform/ShellOpener.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {

const QString SettingsSection = QStringLiteral("settings");
const QString OutputFolderKey = QStringLiteral("OutPutDir");

// Creates the folder with its missing parents. An empty text names no folder
// (it would otherwise resolve to the current folder).
bool MakeFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // mkpath also succeeds for a folder that already exists; the isDir check rejects a path that
    // is a file.
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

// Anything already there (a file, a folder, even a dangling link) would make
// the engine's write fail or replace it, so it counts as taken.
bool NameTaken(const QString& path, const TNamesHandedOut* handedOut)
{
    const QFileInfo entry(path);
    // A dangling link reports false from exists(), which follows the link, so isSymLink catches it
    // separately.
    if (entry.exists() || entry.isSymLink())
        return true;
    return handedOut && handedOut->contains(path);
}

// Steps 4 to 6 of the naming in a folder that ends in "/".
QString FirstFreeName(const QString& folder, const QString& sourcePath, const QString& suffix,
                      TNamesHandedOut* handedOut)
{
    const QString base = folder + SourceBaseName(sourcePath);
    QString name = base + QStringLiteral("_(new)") + suffix;
    // For the base "/out/clip" and suffix ".mp4", the candidates are "/out/clip_(new).mp4", then
    // "/out/clip_(new_1).mp4", "/out/clip_(new_2).mp4", and so on until one is free.
    for (qint64 n = 1; NameTaken(name, handedOut); ++n)
        name = base + QStringLiteral("_(new_") + QString::number(n) + QStringLiteral(")") + suffix;
    // The name is recorded here so that the next call in the same run skips it, even though the
    // file does not exist yet.
    if (handedOut)
        handedOut->insert(name);
    return name;
}

} // namespace

QString FileListSuffix(const QString& fileExt)
{
    return QStringLiteral("_ipod.") + fileExt;
}

QString ConversionSuffix(const QString& fileExt)
{
    return QStringLiteral(".") + fileExt;
}

QString ReadOutputFolder(const IniFile& settings)
{
    return settings.ReadString(SettingsSection, OutputFolderKey, DefaultOutputFolder());
}

void WriteOutputFolder(IniFile& settings, const QString& folder)
{
    settings.WriteString(SettingsSection, OutputFolderKey, folder);
}

QString WithTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString SourceBaseName(const QString& sourcePath)
{
    // Without any "/", lastIndexOf gives -1, so the start is 0 and the whole path is the name;
    // only "/" counts as a separator.
    const QString name = sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that begins with its only dot, such as ".cfg", gives an empty base.
    return dot < 0 ? name : name.left(dot);
}

QString PrepareOutputFolder(IniFile& settings, const QString& defaultFolder)
{
    return PrepareFolderOfKey(settings, OutputFolderKey, defaultFolder);
}

QString PrepareFolderOfKey(IniFile& settings, const QString& key, const QString& defaultFolder)
{
    QString folder = settings.ReadString(SettingsSection, key, defaultFolder);
    // A folder that already exists is used as it is; the warning appears only when creating it
    // fails.
    if (!QFileInfo(folder).isDir() && !MakeFolder(folder)) {
        Dialogs().MessageBox(QStringLiteral("Cannot create output directory:") + folder +
                                 QStringLiteral(".It will create default directory ") + defaultFolder +
                                 QStringLiteral("!"),
                             QStringLiteral("Warning"), TMsgIcon::Warning, TMsgButtons::Ok);
        // The default folder is stored and returned even when it cannot be created.
        MakeFolder(defaultFolder);
        settings.WriteString(SettingsSection, key, defaultFolder);
        folder = defaultFolder;
    }
    // The trailing "/" lets FirstFreeName join the folder and the file name directly.
    return WithTrailingSlash(folder);
}

QString MakeDestinationName(IniFile& settings, const QString& defaultFolder, const QString& sourcePath,
                            const QString& suffix, TNamesHandedOut* handedOut)
{
    return FirstFreeName(PrepareOutputFolder(settings, defaultFolder), sourcePath, suffix, handedOut);
}

QString MakeDestinationNameInFolder(const QString& folder, const QString& sourcePath, const QString& suffix,
                                    TNamesHandedOut* handedOut)
{
    // A failure to create the folder is ignored here; the name is still computed.
    if (!QFileInfo(folder).isDir())
        MakeFolder(folder);
    return FirstFreeName(WithTrailingSlash(folder), sourcePath, suffix, handedOut);
}

QString MakeDestinationName(const QString& sourcePath, const QString& suffix, TNamesHandedOut* handedOut)
{
    if (!GlobalObject)
        throw std::logic_error("MakeDestinationName: the application context does not exist");
    // The settings file is opened anew on every call, so folder changes written elsewhere are
    // picked up.
    IniFile settings(GlobalObject->SettingsFile());
    return MakeDestinationName(settings, DefaultOutputFolder(), sourcePath, suffix, handedOut);
}

bool StorePickedOutputFolder(IniFile& settings, const QString& picked, const QString& shown)
{
    // An empty or unchanged pick writes nothing and returns false.
    if (picked.isEmpty() || picked == shown)
        return false;
    WriteOutputFolder(settings, picked);
    return true;
}

void OpenOutputFolder(const IniFile& settings, const QString& shown)
{
    // The folder opened is the one read from the settings, not the shown text.
    if (shown.size() > 2)
        Shell().OpenFolder(ReadOutputFolder(settings));
}
