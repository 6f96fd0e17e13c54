#pragma once

#include "effects/FrameEffectParams.h"
#include "jobs/TlvFilesRecord.h"

#include <QImage>

// What the crop and trim editors' previews draw on every shown picture: the
// row's effect chain, then the stored crop as a green frame. Taken from the
// record on the main thread when the editor opens, so that the player's
// video thread never reads the record itself (it changes only when the
// editor's Ok has been pressed).
struct TRecordPreview
{
    TFrameEffectParams Effects;
    bool AnyEffect = false;
    int CropLeft = 0;
    int CropTop = 0;
    int CropRight = 0;
    int CropBottom = 0;
};

TRecordPreview RecordPreviewOf(const TlvFilesRecord& ARecord);

// Runs on the player's video thread. A watermark picture that cannot be
// loaded throws EWatermarkPictureError with the frame unchanged (no crop
// frame either); the player logs it and shows the frame as decoded.
void DrawRecordPreview(QImage& frame, const TRecordPreview& preview);
