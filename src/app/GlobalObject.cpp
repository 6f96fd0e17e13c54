/*
 * Works out where the catalogue, settings, manual and default output folder lie for a given
 * executable folder, and keeps the program's file locations and names in one global object.
 * LocateFiles derives everything from the executable folder and the share folder beside its
 * parent, checking which files exist and whether the folder is writable. The TGlobalObject setters
 * keep only values that pass their length or emptiness checks, so a rejected value never
 * overwrites one already set.
 */
#include "app/GlobalObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TGlobalObject* GlobalObject = nullptr;

namespace {

const QString SettingsFileName = QStringLiteral("quenvoipodclarvix.ini");
const QString FormatFileName = QStringLiteral("quenvoipodformat.ini");
const QString DataFolderName = QStringLiteral("quenvoipodclarvix");
const QString ManualFileName = QStringLiteral("index.html");

QString withTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString configHome()
{
    // A relative XDG_CONFIG_HOME is ignored like an unset one, so settings never end up relative
    // to the current folder.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

bool folderWritable(const QString& folder)
{
    const QFileInfo info(folder);
    // Both must hold: a missing folder gives false even when its parent is writable.
    return info.isDir() && info.isWritable();
}

} // namespace

void TGlobalObject::SetSettingsFile(const QString& value)
{
    if (value.size() > 3)
        settingsFile_ = value;
}

void TGlobalObject::SetFormatFile(const QString& value)
{
    if (value.size() > 3)
        formatFile_ = value;
}

void TGlobalObject::SetTitle(const QString& value)
{
    if (!value.isEmpty())
        title_ = value;
}

void TGlobalObject::SetVersionText(const QString& value)
{
    if (!value.isEmpty())
        versionText_ = value;
}

void TGlobalObject::SetHelpURL(const QString& value)
{
    if (!value.isEmpty())
        helpURL_ = value;
}

void TGlobalObject::SetUpdateURL(const QString& value)
{
    if (!value.isEmpty())
        updateURL_ = value;
}

QString TGlobalObject::GetFileVersionText() const
{
    return FormatVersionText(CLARVIX_VERSION_MAJOR, CLARVIX_VERSION_MINOR, CLARVIX_VERSION_PATCH,
                             CLARVIX_VERSION_TWEAK);
}

QString TGlobalObject::RightStr(const QString& text, int count)
{
    if (count <= 0)
        return QString();
    return text.right(count);
}

QString FormatVersionText(int major, int minor, int release, int build)
{
    return QStringLiteral(" %1.%2%3%4 ").arg(major).arg(minor).arg(release).arg(build);
}

TFileLocations LocateFiles(const QString& executableFolder)
{
    TFileLocations l;
    // Example: "/usr/bin" becomes "/usr/bin/", and the share folder computed below is then
    // "/usr/share".
    l.ExecutableFolder = withTrailingSlash(QDir::cleanPath(executableFolder));
    // <prefix>/share for an executable in <prefix>/bin, whatever the prefix.
    const QString shareFolder = QDir::cleanPath(l.ExecutableFolder + QStringLiteral("../share"));

    const QString besideExecutable = l.ExecutableFolder + FormatFileName;
    const QString installedCatalogue =
        shareFolder + QLatin1Char('/') + DataFolderName + QLatin1Char('/') + FormatFileName;
    // The program counts as installed only when the catalogue is absent beside the executable and
    // present in the data folder. A catalogue beside the executable wins even when an installed
    // one also exists.
    const bool installed = !QFileInfo::exists(besideExecutable) && QFileInfo::exists(installedCatalogue);
    l.FormatFile = QFileInfo::exists(besideExecutable) ? besideExecutable : installedCatalogue;
    // Neither there (a damaged copy): the file named, and looked for until it
    // is back, is the one beside a copy that was never installed, a writable
    // folder without the installed data folder.
    if (!QFileInfo::exists(besideExecutable) && !installed && folderWritable(l.ExecutableFolder) &&
        !QFileInfo::exists(shareFolder + QLatin1Char('/') + DataFolderName))
        l.FormatFile = besideExecutable;

    // An installed program keeps its settings in the user's configuration
    // even where it could write into <prefix>/bin (root in /usr, a user's
    // ~/.local): a file there would belong to no one and outlive the package.
    if (!installed && folderWritable(l.ExecutableFolder))
        l.SettingsFile = l.ExecutableFolder + SettingsFileName;
    else
        l.SettingsFile =
            configHome() + QLatin1Char('/') + DataFolderName + QLatin1Char('/') + SettingsFileName;

    l.DefaultOutputFolder = DefaultOutputFolder();
    l.ManualFile = shareFolder + QStringLiteral("/doc/") + DataFolderName + QLatin1Char('/') + ManualFileName;
    return l;
}

TFileLocations LocateFiles()
{
    return LocateFiles(ExecutableFolder());
}

QString ExecutableFolder()
{
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString LibAVFolder()
{
    return ExecutableFolder() + QStringLiteral("LibAV");
}

QString DefaultOutputFolder()
{
    return QDir::homePath() + QStringLiteral("/clarvix");
}

bool EnsureSettingsFolder(const TFileLocations& locations)
{
    // path() of the settings file is its folder. mkpath also creates missing parents and gives
    // true when the folder already exists.
    return QDir().mkpath(QFileInfo(locations.SettingsFile).path());
}
