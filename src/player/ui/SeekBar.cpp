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

void TSeekBar::paintEvent(QPaintEvent* event)
{
    if (FSliderVisible) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
