/*
 * Sees every event in the application through a filter that is added on construction and removed
 * on destruction. It only schedules the callback and lets every event pass on.
 */
#include "player/ui/SeekBarReleaseFilter.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

TSeekBarReleaseFilter::TSeekBarReleaseFilter(QWidget* window, std::function<void()> onRelease)
    : QObject(window), FWindow(window), FOnRelease(std::move(onRelease))
{
    QCoreApplication::instance()->installEventFilter(this);
}

TSeekBarReleaseFilter::~TSeekBarReleaseFilter()
{
    // Checked because the application object may already be gone when the filter is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool TSeekBarReleaseFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || !watched->isWidgetType() ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton ||
        watched->objectName() != QLatin1String("trcPreview"))
        return false;
    auto* bar = static_cast<QWidget*>(watched);
    if (bar->window() == FWindow && bar->isEnabled())
        QMetaObject::invokeMethod(this, [this] { FOnRelease(); }, Qt::QueuedConnection);
    return false;
}
