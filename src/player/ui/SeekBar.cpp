/*
 * Draws the slider in up to three passes (groove, selection band, handle), so the handle can be
 * left out and the band can sit between them. The setters repaint only when a value changes.
 */
#include "player/ui/SeekBar.h"

#include <QPainter>
#include <QStyleOptionSlider>

TSeekBar::TSeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::NoTicks);
}

void TSeekBar::SetSliderVisible(bool visible)
{
    if (FSliderVisible == visible)
        return;
    FSliderVisible = visible;
    update();
}

void TSeekBar::SetSelection(int start, int end)
{
    if (FSelStart == start && FSelEnd == end)
        return;
    FSelStart = start;
    FSelEnd = end;
    update();
}

void TSeekBar::PrepareForFile(qint64 duration, int tickInterval)
{
    setTickInterval(tickInterval);
    setTickPosition(QSlider::NoTicks);
    // One step per pixel, at the bar's current width: a bar 500 pixels wide gets maximum 500.
    setMaximum(width());
    ClearSelection();
    SetSliderVisible(duration > 0);
    setValue(0);
}

void TSeekBar::paintEvent(QPaintEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    QPainter painter(this);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    // An empty or reversed selection, or a bar without range, draws no band.
    if (FSelEnd > FSelStart && maximum() > minimum()) {
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        // Positions map onto 0..span, and left plus span is the groove's last pixel, so the
        // maximum lands on the groove's right edge.
        const int span = groove.width() - 1;
        const auto at = [&](int value) {
            return groove.left() + QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
        };
        // Five pixels tall, centre-2 to centre+2, drawn over the groove and under the handle.
        const QRect band(QPoint(at(FSelStart), groove.center().y() - 2), QPoint(at(FSelEnd), groove.center().y() + 2));
        painter.fillRect(band, palette().color(QPalette::Highlight));
    }

    if (FSliderVisible) {
        option.subControls = QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    }
}
