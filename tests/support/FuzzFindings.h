#pragma once

#include "TestMedia.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Inputs the fuzz target (tests/fuzz, run by bench/fuzz) found to crash the
// program, remade at test time: a generated fixture with only the bytes
// changed that make the difference. Each entry says what the probe and the
// conversion are to make of it.

enum class TFuzzFinding {
    UnknownVideoCodecTag, // MP4 whose video sample entry names no known codec: no pixel format
};

// Replaces the first From found after the first Anchor with To (same length).
struct TBytePatch
{
    QByteArray Anchor;
    QByteArray From;
    QByteArray To;
};

struct TFuzzFindingFacts
{
    TFuzzFinding Id;
    QString Name;    // for messages and test names
    TTestMedia Base; // the fixture the bytes come from
    std::vector<TBytePatch> Patches;
    bool ProbeOpens; // what the probe makes of it
    bool Converts;   // whether the two-second conversion finishes
};

const std::vector<TFuzzFindingFacts>& AllFuzzFindings();

// The finding's bytes. Throws std::runtime_error when a patch does not apply.
QByteArray FuzzFindingBytes(const TFuzzFindingFacts& finding);

// Writes the finding's bytes to targetPath and returns targetPath.
QString WriteFuzzFinding(const TFuzzFindingFacts& finding, const QString& targetPath);
