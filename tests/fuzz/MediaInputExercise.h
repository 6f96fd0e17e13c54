#pragma once

#include "effects/FrameEffectParams.h"

#include <QString>

// What the fuzz target does with one input, shared with the regression tests
// of its findings so that a finding replays exactly: the probe opens the file
// and answers every question, then the engine component converts at most two
// seconds of it to MPEG-4 in MP4 at 160x120 with the custom hook running the
// frame effects on each picture. Damaged input must end in a clean false,
// never in a crash or a sanitizer report.

struct TMediaInputOutcome
{
    bool ProbeOpened = false;
    bool Converted = false; // the task finished without an exception
    QString ProbeError;     // the probe's LastErrMsg when it did not open
    QString ConvertError;   // the component's or the task's reason otherwise
};

// A watermark text, a watermark picture (a BMP at pictureFile, written when
// missing) and a brightness change.
TFrameEffectParams ExerciseEffects(const QString& pictureFile);

// The output goes to outputFile, which is removed afterwards. Throws
// std::runtime_error when the libraries are missing.
TMediaInputOutcome ExerciseMediaInput(const QString& inputFile, const QString& outputFile,
                                      const TFrameEffectParams& effects);
