/*
 * Holds the crop editor's rectangle arithmetic, with no state of its own. It converts margins to
 * the crop rectangle on the picture area and back. It also checks a margin typed or stepped into a
 * field, keeps a dragged rectangle on the area, and scales a preview margin to even source pixels.
 * The crop window calls these functions from its field, drag and Ok handlers.
 */
#include "effects/CropMargins.h"

#include <algorithm>
#include <cmath>

namespace {

// Fields narrower than this across their direction take no larger margins.
constexpr int SmallestGrowableExtent = 10;

// Right falls out of the switch to the final return, so every path returns a reference to a
// member.
int& MarginOf(TCropMargins& margins, TCropSide side)
{
    switch (side) {
    case TCropSide::Up:
        return margins.Up;
    case TCropSide::Down:
        return margins.Down;
    case TCropSide::Left:
        return margins.Left;
    case TCropSide::Right:
        break;
    }
    return margins.Right;
}

// The const overload reuses the other one; the cast is only used to reach a member and read it.
int MarginOf(const TCropMargins& margins, TCropSide side)
{
    return MarginOf(const_cast<TCropMargins&>(margins), side);
}

bool IsVertical(TCropSide side)
{
    return side == TCropSide::Up || side == TCropSide::Down;
}

TCropSide OppositeSide(TCropSide side)
{
    switch (side) {
    case TCropSide::Up:
        return TCropSide::Down;
    case TCropSide::Down:
        return TCropSide::Up;
    case TCropSide::Left:
        return TCropSide::Right;
    case TCropSide::Right:
        break;
    }
    return TCropSide::Left;
}

// Rounds to the nearest integer, halves to the even neighbour, whatever the
// floating-point environment's rounding mode.
double RoundHalfToEven(double value)
{
    // std::round sends halves away from zero, so exact halves are caught by their fractional part
    // and sent to the even neighbour instead. For example, 2.5 gives 2 * round(1.25) = 2, 3.5
    // gives 2 * round(1.75) = 4, and -2.5 gives -2.
    const double nearest = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return nearest;
}

} // namespace

QRect CropPictureArea(const QRect& fitted, QPoint imageOrigin)
{
    return fitted.adjusted(1, 1, -1, -1).translated(imageOrigin);
}

QRect CropRectFromMargins(const QRect& area, const TCropMargins& margins)
{
    // For example, area (10, 10, 100, 80) with Up 5, Left 4, Right 6 and Down 0 gives the
    // rectangle (14, 15, 90, 75).
    return QRect(area.left() + margins.Left, area.top() + margins.Up,
                 area.width() - margins.Right - margins.Left, area.height() - margins.Down - margins.Up);
}

TCropMargins CropMarginsFromRect(const QRect& area, const QRect& rect)
{
    TCropMargins margins;
    margins.Up = std::max(0, rect.top() - area.top());
    // Down is whatever height is left below the rectangle. With area height 80, a rectangle top 5
    // pixels below the area's top and a height of 70, Down is 80 - 70 - 5 = 5.
    margins.Down = std::max(0, area.height() - rect.height() - (rect.top() - area.top()));
    margins.Left = std::max(0, rect.left() - area.left());
    margins.Right = std::max(0, area.width() - rect.width() - (rect.left() - area.left()));
    return margins;
}

TMarginFieldChange ChangeMarginField(const QRect& area, const QRect& rect, const TCropMargins& fields,
                                     const TCropMargins& lastAccepted, TCropSide side, int requested)
{
    TMarginFieldChange change;
    change.Margins = fields;
    const int extent = IsVertical(side) ? rect.height() : rect.width();
    const int last = MarginOf(lastAccepted, side);
    // For example, with the rectangle 10 high and the last accepted Up at 3, a request of 4 (or 3)
    // is refused and the field goes back to 3. A request of 2 still shrinks the margin.
    if (extent <= SmallestGrowableExtent && requested >= last) {
        change.Value = last;
        MarginOf(change.Margins, side) = last;
        change.Rect = rect;
        return change;
    }
    change.Accepted = true;
    change.Value = std::max(0, requested);
    // A step of more than one pixel (PageUp, Ctrl with the wheel) stops at
    // the floor: the rectangle keeps at least that extent.
    if (change.Value > last) {
        const int areaExtent = IsVertical(side) ? area.height() : area.width();
        // largest is the margin that leaves exactly 10 pixels. With area height 100 and Down at
        // 20, it is 70. A step from 60 to 80 then stops at min(80, max(60, 70)) = 70. The max with
        // last keeps a margin that is already past the floor from being pulled back below it.
        const int largest = areaExtent - MarginOf(fields, OppositeSide(side)) - SmallestGrowableExtent;
        change.Value = std::min(change.Value, std::max(last, largest));
    }
    MarginOf(change.Margins, side) = change.Value;
    const QRect full = CropRectFromMargins(area, change.Margins);
    change.Rect = rect;
    // Only the changed direction is recomputed from the margins. The other direction keeps rect's
    // edges, wherever a drag left them.
    if (IsVertical(side)) {
        change.Rect.setTop(full.top());
        change.Rect.setHeight(full.height());
    } else {
        change.Rect.setLeft(full.left());
        change.Rect.setWidth(full.width());
    }
    return change;
}

QRect KeepCropRectOnArea(const QRect& area, const QRect& before, const QRect& dragged)
{
    // A change of size means an edge or corner was dragged, so the rectangle is cut at the area.
    // If nothing of it is left on the area, the rectangle from before the drag is kept.
    if (dragged.size() != before.size()) {
        const QRect kept = dragged.intersected(area);
        return kept.isEmpty() ? before : kept;
    }
    // A moved rectangle keeps its size, shrunk to the area if it is larger, and its left and top
    // are clamped so that it lies wholly inside. For example, with area left 0, area width 100,
    // rectangle width 30 and a dragged left of 85, the left becomes 70.
    const int width = std::min(dragged.width(), area.width());
    const int height = std::min(dragged.height(), area.height());
    const int left = std::clamp(dragged.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(dragged.top(), area.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height);
}

int SourceCropMargin(int previewMargin, int sourceSize, int areaSize)
{
    double scaled = previewMargin;
    // Zero or negative sizes skip the division, and so do equal sizes; the margin then passes
    // through unscaled.
    if (sourceSize != areaSize && sourceSize > 0 && areaSize > 0)
        scaled = double(previewMargin) * double(sourceSize) / double(areaSize);
    const long long rounded = static_cast<long long>(RoundHalfToEven(scaled));
    // Examples: margin 7 with source 720 and area 360 gives 14, then 14. Margin 3 with source 640
    // and area 368 gives 5.217, rounded to 5, then 4. Integer division truncates toward zero, so
    // an odd value loses one toward zero: 5 becomes 4, and -5 becomes -4.
    return static_cast<int>(rounded / 2 * 2);
}
