#pragma once

#include <QColor>
#include <QComboBox>

// A drop-down list of the named standard colours, each shown with a swatch.
// A colour that is not among them (a record's) is added as an entry of its
// own when selected, so that showing it and reading it back keeps it.
class TColorListBox : public QComboBox
{
public:
    explicit TColorListBox(QWidget* parent = nullptr);

    // The colour of the selected entry; black when none is selected.
    QColor SelectedColor() const;
    // Selects the entry of that colour (compared by red, green and blue),
    // adding one named by its hex code when the list has none.
    void SelectColor(const QColor& color);
    // The entry of that colour, -1 when there is none.
    int IndexOfColor(const QColor& color) const;

private:
    void AddColor(const QString& name, const QColor& color);
};
