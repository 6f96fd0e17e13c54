/*
 * Reads the current profile's code and name from the settings file. The code falls back to 1, and
 * the name falls back to the display name that the stored code has in the profile catalogue.
 */
#include "app/CurrentProfile.h"

#include "app/IniFile.h"
#include "app/ProfileCatalogue.h"

namespace {

const QString SettingsSection = QStringLiteral("settings");
const QString FormatCodeKey = QStringLiteral("FormatCode");
const QString FormatNameKey = QStringLiteral("FormatName");
constexpr int FirstRunFormatCode = 1;

} // namespace

QString StoredFormatCode(const IniFile& settings)
{
    return settings.ReadString(SettingsSection, FormatCodeKey, QString::number(FirstRunFormatCode));
}

QString StoredFormatName(const IniFile& settings)
{
    const int code = settings.ReadInteger(SettingsSection, FormatCodeKey, FirstRunFormatCode);
    // The literal is used only when ProfileNameForCode finds no profile for the stored code.
    const QString codeName =
        ProfileNameForCode(code).value_or(QStringLiteral("Apple iPod Video MPEG-4 Movie (*.mp4)"));
    return settings.ReadString(SettingsSection, FormatNameKey, codeName);
}
