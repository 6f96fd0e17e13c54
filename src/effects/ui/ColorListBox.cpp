/*
 * A combo box whose entries carry their QColor as item data, each shown with a 12-pixel swatch
 * icon. The constructor fills it with the sixteen standard colours. SelectColor finds an entry by
 * red, green and blue, or appends a new entry named by hex code, so that SelectedColor afterwards
 * returns that same colour.
 */
#include "effects/ui/ColorListBox.h"

#include <QPixmap>

#include <utility>

namespace {

// The sixteen standard colours, in the order colour lists have always shown them.
const std::pair<const char*, QRgb> StandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};

constexpr int SwatchSize = 12;

} // namespace

TColorListBox::TColorListBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(SwatchSize, SwatchSize));
    // A record's colour added later is named by its longer hex code.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // QColor built from a QRgb is always opaque, so the literals above need no alpha byte.
    for (const auto& [name, rgb] : StandardColors)
        AddColor(QString::fromLatin1(name), QColor(rgb));
}

void TColorListBox::AddColor(const QString& name, const QColor& color)
{
    QPixmap swatch(SwatchSize, SwatchSize);
    swatch.fill(color);
    addItem(QIcon(swatch), name, color);
}

QColor TColorListBox::SelectedColor() const
{
    const QVariant data = currentData();
    // With no entry selected the index is -1, and currentData() then returns an invalid variant.
    return data.isValid() ? data.value<QColor>() : QColor(Qt::black);
}

int TColorListBox::IndexOfColor(const QColor& color) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i).value<QColor>().rgb() == color.rgb())
            return i;
    return -1;
}

void TColorListBox::SelectColor(const QColor& color)
{
    int index = IndexOfColor(color);
    if (index < 0) {
        // The colour is rebuilt from rgb(), which drops any alpha, and is appended at the end,
        // hence the index count() - 1. For example, 0x1A2B3C is added as "#1A2B3C". A later call
        // with the same colour finds that entry instead of adding another.
        AddColor(color.name(QColor::HexRgb).toUpper(), QColor(color.rgb()));
        index = count() - 1;
    }
    setCurrentIndex(index);
}
