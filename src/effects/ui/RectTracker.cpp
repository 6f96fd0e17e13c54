/*
 * Gives a widget that acts as a movable, resizable frame: it paints a two-tone outline with eight
 * square handles. On a left press it records which handle or the body is under the mouse, the
 * global press point and the current Bounds. Each later move while the button is held computes new
 * bounds from that snapshot and the total movement, then applies them with SetBounds. OnMouseDown
 * runs after the press is recorded, and OnMouseMove runs after each new bounds are applied.
 */
#include "effects/ui/RectTracker.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

using TGrip = TRectTracker::TGrip;

// Hit-testing follows this order, so where handles overlap on a small frame, the earlier one in
// the list wins.
constexpr std::array<TGrip, 8> Handles = {TGrip::TopLeft,     TGrip::Top,    TGrip::TopRight,   TGrip::Right,
                                          TGrip::BottomRight, TGrip::Bottom, TGrip::BottomLeft, TGrip::Left};

// Each predicate is true for the three grips on its side. A grip true for neither side on an axis
// is centred on that axis.
bool MovesLeft(TGrip g)
{
    return g == TGrip::TopLeft || g == TGrip::Left || g == TGrip::BottomLeft;
}
bool MovesRight(TGrip g)
{
    return g == TGrip::TopRight || g == TGrip::Right || g == TGrip::BottomRight;
}
bool MovesTop(TGrip g)
{
    return g == TGrip::TopLeft || g == TGrip::Top || g == TGrip::TopRight;
}
bool MovesBottom(TGrip g)
{
    return g == TGrip::BottomLeft || g == TGrip::Bottom || g == TGrip::BottomRight;
}

} // namespace

TRectTracker::TRectTracker(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
}

QRect TRectTracker::HandleRect(TGrip grip) const
{
    const int w = width(), h = height(), s = HandleSize;
    // With w 100 and s 6, Top gets x = (100 - 6) / 2 = 47, and TopRight gets x = 94.
    const int x = MovesLeft(grip) ? 0 : MovesRight(grip) ? w - s : (w - s) / 2;
    const int y = MovesTop(grip) ? 0 : MovesBottom(grip) ? h - s : (h - s) / 2;
    return QRect(x, y, s, s);
}

TRectTracker::TGrip TRectTracker::GripAt(QPoint point) const
{
    // A point outside the widget gives None, so a press there starts no drag.
    if (!rect().contains(point))
        return TGrip::None;
    for (TGrip handle : Handles)
        if (HandleRect(handle).contains(point))
            return handle;
    // Any point inside that is not on a handle moves the whole rectangle.
    return TGrip::Move;
}

void TRectTracker::ShowCursorFor(TGrip grip)
{
    switch (grip) {
    case TGrip::TopLeft:
    case TGrip::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case TGrip::TopRight:
    case TGrip::BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case TGrip::Top:
    case TGrip::Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case TGrip::Left:
    case TGrip::Right:
        setCursor(Qt::SizeHorCursor);
        break;
    default:
        setCursor(Qt::SizeAllCursor);
        break;
    }
}

void TRectTracker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The rectangle is shrunk by 1 so the right and bottom lines fall inside the widget. A black
    // dash over a solid white line shows on both light and dark pictures.
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(outline);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(outline);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (TGrip handle : Handles)
        painter.drawRect(HandleRect(handle).adjusted(0, 0, -1, -1));
}

void TRectTracker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The delta is measured in global coordinates from the press point, so it does not depend on
    // where the widget has moved since.
    FGrip = GripAt(event->position().toPoint());
    FPressPosition = event->globalPosition().toPoint();
    FPressBounds = Bounds();
    if (OnMouseDown)
        OnMouseDown();
}

void TRectTracker::mouseMoveEvent(QMouseEvent* event)
{
    // Without a drag in progress, a move only updates the cursor for what lies under the mouse.
    if (FGrip == TGrip::None || !(event->buttons() & Qt::LeftButton)) {
        ShowCursorFor(GripAt(event->position().toPoint()));
        return;
    }
    // Bounds are always derived from the press-time snapshot plus the total movement, so errors do
    // not add up across moves.
    SetBounds(DraggedBounds(event->globalPosition().toPoint() - FPressPosition));
    if (OnMouseMove)
        OnMouseMove();
}

void TRectTracker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FGrip = TGrip::None;
    QWidget::mouseReleaseEvent(event);
}

QRect TRectTracker::DraggedBounds(QPoint delta) const
{
    if (FGrip == TGrip::Move)
        return FPressBounds.translated(delta);
    // Edges are moved as coordinates just outside the rectangle, so that a
    // handle dragged past the opposite edge stops at the least extent.
    int left = FPressBounds.left(), top = FPressBounds.top();
    // Right and bottom are exclusive. For example, left 10 and width 50 give right 60. If
    // MinimumExtent were 8, dragging the Left grip by +55 gives min(65, 52) = 52, which leaves a
    // width of 8.
    int right = left + FPressBounds.width(), bottom = top + FPressBounds.height();
    if (MovesLeft(FGrip))
        left = std::min(left + delta.x(), right - MinimumExtent);
    if (MovesRight(FGrip))
        right = std::max(right + delta.x(), left + MinimumExtent);
    if (MovesTop(FGrip))
        top = std::min(top + delta.y(), bottom - MinimumExtent);
    if (MovesBottom(FGrip))
        bottom = std::max(bottom + delta.y(), top + MinimumExtent);
    return QRect(left, top, right - left, bottom - top);
}
