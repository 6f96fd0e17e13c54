#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

// A rubber-band rectangle laid over a picture: dragging inside it moves it,
// dragging one of its eight handles (corners and edge middles) resizes it.
// Its bounds are its geometry in the parent's coordinates. The owner learns
// of a press and of every step of a drag (after the rectangle has taken its
// new bounds) and may set other bounds from there, e.g. to keep the
// rectangle on the picture.
class TRectTracker : public QWidget
{
public:
    explicit TRectTracker(QWidget* parent = nullptr);

    QRect Bounds() const { return geometry(); }
    void SetBounds(const QRect& bounds) { setGeometry(bounds); }

    std::function<void()> OnMouseDown;
    std::function<void()> OnMouseMove;

    // Side of a handle's square, and the least width and height a resize leaves.
    static constexpr int HandleSize = 7;
    static constexpr int MinimumExtent = 4;

    // What a press at a point of the rectangle (its own coordinates) takes hold of.
    enum class TGrip { None, Move, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
    TGrip GripAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect DraggedBounds(QPoint delta) const;
    QRect HandleRect(TGrip grip) const;
    void ShowCursorFor(TGrip grip);

    TGrip FGrip = TGrip::None;
    QPoint FPressPosition; // global, where the drag began
    QRect FPressBounds;
};
