#pragma once

#include <QSlider>
#include <QtGlobal>

// The previews' seek bar: a horizontal slider whose handle can be hidden
// (for a file of unknown length) while its groove stays, and which can mark
// a selected stretch of the groove (the trimmed part).
class TSeekBar : public QSlider
{
public:
    explicit TSeekBar(QWidget* parent = nullptr);

    bool SliderVisible() const { return FSliderVisible; }
    void SetSliderVisible(bool visible);

    // Positions on the bar's own scale; an empty selection marks nothing.
    int SelStart() const { return FSelStart; }
    int SelEnd() const { return FSelEnd; }
    void SetSelection(int start, int end);
    void SetSelStart(int start) { SetSelection(start, FSelEnd); }
    void SetSelEnd(int end) { SetSelection(FSelStart, end); }
    void ClearSelection() { SetSelection(0, 0); }

    // How every preview sets its bar up for a newly opened file: the given
    // tick frequency, no ticks shown, one position per pixel of its width,
    // no selection, the handle only when the duration is known, at 0.
    void PrepareForFile(qint64 duration, int tickInterval);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FSliderVisible = true;
    int FSelStart = 0;
    int FSelEnd = 0;
};
