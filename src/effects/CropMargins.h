#pragma once

#include <QPoint>
#include <QRect>

// The crop editor's arithmetic, kept apart from its window: the margins are
// counted in preview pixels from the edges of the picture area (the part of
// the preview image the picture covers) to the edges of the crop rectangle.
// Rectangles are left, top, width and height in the window's coordinates.

struct TCropMargins
{
    int Up = 0;
    int Down = 0;
    int Left = 0;
    int Right = 0;

    bool operator==(const TCropMargins&) const = default;
};

enum class TCropSide { Up, Down, Left, Right };

// The picture area: the picture fitted into the preview image (in the image's
// own coordinates), shrunk by 1 pixel on every side, moved by the image's
// position in the window.
QRect CropPictureArea(const QRect& fitted, QPoint imageOrigin);

// The crop rectangle the margins leave of the area.
QRect CropRectFromMargins(const QRect& area, const TCropMargins& margins);

// The margins read off a rectangle on the area; negative margins count as 0.
TCropMargins CropMarginsFromRect(const QRect& area, const QRect& rect);

// A margin field changed to `requested` while the other fields hold `fields`
// and the rectangle is `rect`. When the rectangle is 10 pixels or less across
// that side's direction (height for up and down, width for left and right),
// the margin may only shrink: a value at or above the last accepted one is
// refused. A margin that grows by more than one step stops where the
// rectangle is 10 pixels across. A negative value counts as 0.
struct TMarginFieldChange
{
    bool Accepted = false;
    int Value = 0;        // the field's value after the change (the last accepted one when refused)
    TCropMargins Margins; // all four margins after the change
    QRect Rect;           // the rectangle after the change
};
TMarginFieldChange ChangeMarginField(const QRect& area, const QRect& rect, const TCropMargins& fields,
                                     const TCropMargins& lastAccepted, TCropSide side, int requested);

// Keeps a dragged rectangle on the area. A moved rectangle (its size
// unchanged from `before`) is shifted back inside; a resized one is cut at the
// area's edges, its other edges staying where the drag left them.
QRect KeepCropRectOnArea(const QRect& area, const QRect& before, const QRect& dragged);

// A preview-pixel margin in source pixels: scaled by source size / area size
// (no scaling when they are equal), rounded to the nearest integer with ties
// to even, then made even by halving with truncation and doubling.
int SourceCropMargin(int previewMargin, int sourceSize, int areaSize);
