#pragma once

#include "player/DisplaySurface.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <mutex>

class TDisplayEventQueue;

// The player's picture inside the owner's panel (or, without one, in a window
// of its own captioned "FFPlayer"): paints the latest picture the display
// thread finished, in its place, and leaves the rest of the area to the
// panel. A click gives the panel the keyboard focus and then goes on to the
// panel; a close is ignored.
//
// Threads: made, painted and freed on the main thread; Present and
// SetAreaSize come from the player's display thread and hand over under a
// lock, with a queued repaint.
class TPlayerDisplay : public QWidget, public IDisplaySurface
{
public:
    explicit TPlayerDisplay(QWidget* panel);

    QSize ClientSize() const override;
    void SetAreaSize(QSize size) override;
    void Present(const QImage& picture, const QRect& target) override;

    // The picture painted last and its place (for tests).
    QImage ShownPicture() const;
    QRect ShownTarget() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void TakeFocus(QEvent* event);

    mutable std::mutex FLock;
    QImage FPicture; // --- protected by FLock
    QRect FTarget;   // --- protected by FLock
};

// Lets every player of this program show its pictures in a TPlayerDisplay.
// Call once, on the main thread, when the widget application exists.
void InstallPlayerDisplay();
