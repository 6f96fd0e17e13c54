/*
 * Separates taking a preview from drawing it. RecordPreviewOf copies a job record's effect
 * parameters and crop margins into a standalone value. DrawRecordPreview later uses only that
 * copy, applying the effects first and then drawing the crop frame.
 */
#include "jobs/RecordPreview.h"

#include "effects/ApplyFrameEffects.h"
#include "effects/CropFrame.h"
#include "jobs/RecordEffectParams.h"

TRecordPreview RecordPreviewOf(const TlvFilesRecord& ARecord)
{
    TRecordPreview preview;
    // AnyEffect is whatever FillFrameEffectParams reports, and drawing skips the effect chain when
    // it is false.
    preview.AnyEffect = FillFrameEffectParams(ARecord, preview.Effects);
    preview.CropLeft = ARecord.CropLeft;
    preview.CropTop = ARecord.CropTop;
    preview.CropRight = ARecord.CropRight;
    preview.CropBottom = ARecord.CropBottom;
    return preview;
}

void DrawRecordPreview(QImage& frame, const TRecordPreview& preview)
{
    if (preview.AnyEffect)
        ApplyFrameEffects(frame, preview.Effects);
    DrawCropMargins(frame, preview.CropLeft, preview.CropTop, preview.CropRight, preview.CropBottom);
}
