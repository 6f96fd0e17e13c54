#pragma once

#include <QString>

// Whether the files the program reads can be read, and what to say when the
// format catalogue cannot: without it every profile would convert with empty
// parameters (no video at all), so nothing may be converted.

// Why the file at `path` cannot be read ("no such file", "it is a folder" or
// the system's reason); empty when it can.
QString FileUnreadableReason(const QString& path);

// The message that names the catalogue looked for and why it cannot be read;
// empty when it can be read.
QString UnreadableCatalogueMessage(const QString& formatFile);

// Shows that message in a warning box when the catalogue cannot be read, and
// gives true then: the command that asked must do nothing.
bool SayCatalogueUnreadable(const QString& formatFile);
