/*
 * Joins a QWidget to the player's display surface. The display thread stores a picture and its
 * place under the lock and queues a repaint. paintEvent copies both out under the same lock and
 * draws only the picture, which leaves the rest of the area to the panel. InstallPlayerDisplay
 * registers the factory that makes one display per player window.
 */
#include "player/ui/TPlayerDisplay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

TPlayerDisplay::TPlayerDisplay(QWidget* panel) : QWidget(panel)
{
    // The area outside the picture keeps the panel's own look.
    setAttribute(Qt::WA_NoSystemBackground);
    // Without a panel the widget is a top-level window, 640×480 until SetAreaSize changes it.
    if (!panel) {
        setWindowTitle(QStringLiteral("FFPlayer"));
        resize(640, 480);
    }
}

QSize TPlayerDisplay::ClientSize() const
{
    const QWidget* panel = parentWidget();
    return panel ? panel->contentsRect().size() : size();
}

void TPlayerDisplay::SetAreaSize(QSize size)
{
    // Queued to the widget's own thread, because resizing and showing must run on the main thread.
    // A top-level display appears only when it gets its first size.
    QMetaObject::invokeMethod(
        this,
        [this, size] {
            resize(size);
            if (!parentWidget() && !isVisible())
                show();
        },
        Qt::QueuedConnection);
}

void TPlayerDisplay::Present(const QImage& picture, const QRect& target)
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FPicture = picture;
        FTarget = target;
    }
    // qOverload picks the no-argument update(). Several Present calls before the repaint runs may
    // lead to a single paint with the latest picture.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

QImage TPlayerDisplay::ShownPicture() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FPicture;
}

QRect TPlayerDisplay::ShownTarget() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FTarget;
}

void TPlayerDisplay::paintEvent(QPaintEvent*)
{
    // Copied out so the lock is not held while drawing.
    QImage picture;
    QRect target;
    {
        std::lock_guard<std::mutex> guard(FLock);
        picture = FPicture;
        target = FTarget;
    }
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(target.topLeft(), picture);
}

void TPlayerDisplay::TakeFocus(QEvent* event)
{
    QWidget* owner = parentWidget() ? parentWidget() : this;
    owner->setFocus(Qt::MouseFocusReason);
    event->ignore(); // the panel handles the button as well
}

void TPlayerDisplay::mousePressEvent(QMouseEvent* event)
{
    TakeFocus(event);
}

void TPlayerDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    TakeFocus(event);
}

void TPlayerDisplay::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void InstallPlayerDisplay()
{
    SetDisplaySurfaceFactory([](QObject* window, TDisplayEventQueue&) -> std::unique_ptr<IDisplaySurface> {
        // No surface when the application has no widgets.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nullptr;
        QWidget* panel = qobject_cast<QWidget*>(window);
        // A window that is not a widget cannot host the display; a null window gets a top-level
        // display.
        if (window && !panel)
            return nullptr;
        auto display = std::make_unique<TPlayerDisplay>(panel);
        if (panel)
            display->show();
        return display;
    });
}
