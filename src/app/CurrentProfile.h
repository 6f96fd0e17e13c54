#pragma once

#include <QString>

class IniFile;

// The output profile the settings file names as the current one: "FormatCode"
// and "FormatName" of section "settings". A first run stores neither; the
// code is then 1, and the name shown is that profile's own, so that the
// profile shown is the profile converted with.

// "FormatCode" as text, "1" when missing.
QString StoredFormatCode(const IniFile& settings);
// "FormatName"; when missing, the display name of the stored code (for a code
// no profile has, a name that names no profile either).
QString StoredFormatName(const IniFile& settings);
