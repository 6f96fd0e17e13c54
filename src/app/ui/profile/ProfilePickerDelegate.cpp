/*
 * Paints each row of the profile picker from two things the list item holds: its display text and
 * the TItemInfo stored under ItemInfoRole. paint only unpacks the index and hands off to
 * lst1DrawItem, with the item's selected state standing for the highlight. sizeHint measures the
 * same text in the same font and at the same indent that lst1DrawItem uses, so a row is as wide as
 * what gets drawn in it. The category icons and fold glyphs are drawn once, when the delegate is
 * built, and then only read while painting.
 */
#include "app/ui/profile/ProfilePickerDelegate.h"

#include "app/ui/profile/ProfilePickerImages.h"

#include <QPainter>

// Both picture lists are made here, one set per delegate. lst1DrawItem looks them up by index and
// checks bounds first, so a list shorter than expected only leaves pictures out.
TProfilePickerDelegate::TProfilePickerDelegate(QObject* parent)
    : QStyledItemDelegate(parent), imglistipodConverter(CategoryIconList()), ImageList2(FoldGlyphList())
{
}

void TProfilePickerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The selected row, not the row that has keyboard focus, is the one drawn highlighted.
    lst1DrawItem(painter, option.rect, option.font, index.data(Qt::DisplayRole).toString(),
                 index.data(ItemInfoRole).value<TItemInfo>(), option.state & QStyle::State_Selected);
}

QSize TProfilePickerDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A category is measured in bold because it is drawn in bold; a plain font would make its row
    // too narrow for its name.
    const TItemInfo info = index.data(ItemInfoRole).value<TItemInfo>();
    QFont font = option.font;
    font.setBold(info.IsCategory);
    const int left = info.IsCategory ? CategoryTextLeft : ProfileTextLeft;
    // Width is the text indent plus the text advance plus 4 spare pixels. For example, a profile
    // whose name is 100 pixels wide gives 25 + 100 + 4 = 129. Height is always PickerRowHeight,
    // whatever the font.
    return {left + QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4,
            PickerRowHeight};
}

void TProfilePickerDelegate::lst1DrawItem(QPainter* painter, const QRect& row, const QFont& font,
                                          const QString& text, const TItemInfo& info, bool focused) const
{
    // Saving here and restoring at the end keeps the font, pen and brush set below from carrying
    // over into the next row.
    painter->save();
    painter->fillRect(row, Background());
    if (focused) {
        // With a row rect of (0, 0, 200, 20), the fill is (2, 2, 196, 16). The frame rect loses
        // one more pixel on the right and bottom because drawRect's 1-pixel outline reaches one
        // pixel past the rect's width and height. With that, the frame lies on the fill's outer
        // pixels (x 2 to 197).
        const QRect fill = row.adjusted(FillInset, FillInset, -FillInset, -FillInset);
        painter->fillRect(fill, FocusFill());
        painter->setPen(FocusFrame());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(fill.adjusted(0, 0, -1, -1));
    }

    // Centres a picture vertically in the row. Integer division rounds an odd leftover down, so
    // the extra pixel ends up below the picture.
    auto centred = [&row](int left, const QPixmap& picture) {
        return QPoint(row.left() + left, row.top() + (row.height() - picture.height()) / 2);
    };
    QFont rowFont = font;
    int textLeft = ProfileTextLeft;
    // Profile text is navy, or black when highlighted; the category branch below sets black in
    // every case.
    QColor ink = focused ? QColor(Qt::black) : ProfileText();
    if (info.IsCategory) {
        const int glyph = info.Collapsed ? CollapsedGlyph : ExpandedGlyph;
        // CollapsedGlyph and ExpandedGlyph index the list FoldGlyphList returns: plus when folded,
        // minus when open.
        if (glyph < ImageList2.size())
            painter->drawPixmap(centred(0, ImageList2[glyph]), ImageList2[glyph]);
        // ItemCode is used as the category index into the icons. A code outside the list draws no
        // icon, but the name is still drawn at the category indent.
        if (info.ItemCode >= 0 && info.ItemCode < imglistipodConverter.size()) {
            const QPixmap& icon = imglistipodConverter[info.ItemCode];
            painter->drawPixmap(centred(IconLeft, icon), icon);
        }
        rowFont.setBold(true);
        textLeft = CategoryTextLeft;
        ink = Qt::black;
    }
    painter->setFont(rowFont);
    painter->setPen(ink);
    // Text is aligned to the top, TextTop pixels below the row's top edge, not centred. A taller
    // font grows downward and may be cut at the row's bottom edge.
    painter->drawText(row.adjusted(textLeft, TextTop, 0, 0),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}
