#pragma once

#include <QImage>
#include <QString>

class IniFile;

// Writes the snapshot files of one picture into the snapshot folder, as the
// settings of section "settings" ask: "snapFullSize", "snapSmallSize",
// "snapBmp", "snapJpg" (only 1 counts as on; default 1) and "jpgCmp" (JPEG
// quality 1 to 100, default 30). The files, in this order and each when its
// size and format are on: Snapshot_full.bmp, Snapshot_small.bmp,
// Snapshot_full.jpg, Snapshot_small.jpg; each replaces the previous
// snapshot's file whole, so an interrupted write never leaves a half picture.
//
// The folder is "SnapOutPutDir", made when missing; one that cannot be made
// gets the warning of the output folder and `defaultFolder` instead, which is
// then stored. Returns the folder, ending in "/". Throws std::runtime_error
// naming the file when one cannot be written (those before it stay).
QString WriteSnapshot(IniFile& settings, const QString& defaultFolder, const QImage& full,
                      const QImage& small);
