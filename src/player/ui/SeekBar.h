#pragma once

#include <QSlider>

// The preview panel's seek bar: a horizontal slider whose handle can be hidden
// (for a file of unknown length) while its groove stays.
class TSeekBar : public QSlider
{
public:
    explicit TSeekBar(QWidget* parent = nullptr);

    bool SliderVisible() const { return FSliderVisible; }
    void SetSliderVisible(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FSliderVisible = true;
};
