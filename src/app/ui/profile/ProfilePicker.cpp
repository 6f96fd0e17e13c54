#include "app/ui/profile/ProfilePicker.h"

#include "app/IniFile.h"
#include "app/ProfileCatalogue.h"
#include "app/ui/profile/ProfilePickerDelegate.h"
#include "app/ui/profile/ProfilePickerList.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

namespace {

const QString FoldStateSection = QStringLiteral("lstformat");
// The fold glyph's part of a category row, from its left edge.
constexpr int GlyphWidth = 20;

bool isWithin(const QWidget* control, const QWidget* owner)
{
    return control == owner || owner->isAncestorOf(control);
}

void setBackground(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    control->setPalette(palette);
}

// Turns the mouse events of the profile edit and of the list's rows into the
// picker's signals. Every event also goes on to the control itself.
class TProfilePickerEvents : public QObject
{
public:
    TProfilePickerEvents(TProfilePicker& picker, QWidget* edit, QWidget* rows)
        : QObject(&picker), picker_(picker), edit_(edit), rows_(rows)
    {
        edit->installEventFilter(this);
        rows->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isLeftButton(event))
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == edit_)
            editEvent(mouse);
        else if (watched == rows_)
            rowsEvent(mouse);
        return false;
    }

private:
    static bool isLeftButton(const QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
        default:
            return false;
        }
    }

    void editEvent(const QMouseEvent* mouse)
    {
        // A double click arrives as press, release, double click, release;
        // its last release is no click of its own. Nor is a release whose
        // press never reached the edit: that press closed the picker.
        switch (mouse->type()) {
        case QEvent::MouseButtonPress:
            editPressed_ = true;
            break;
        case QEvent::MouseButtonDblClick:
            editDoubleClicked_ = true;
            emit picker_.EditDoubleClicked();
            break;
        case QEvent::MouseButtonRelease:
            if (editPressed_ && !editDoubleClicked_ && edit_->rect().contains(mouse->position().toPoint()))
                emit picker_.EditClicked();
            editPressed_ = false;
            editDoubleClicked_ = false;
            break;
        default:
            break;
        }
    }

    void rowsEvent(const QMouseEvent* mouse)
    {
        const QPoint position = mouse->position().toPoint();
        switch (mouse->type()) {
        case QEvent::MouseMove:
            emit picker_.RowsMouseMoved(position);
            return;
        case QEvent::MouseButtonPress:
            lastPress_ = position;
            emit picker_.RowsPressed(position);
            break;
        case QEvent::MouseButtonDblClick:
            // The second press of a double click is a press too, so a double
            // click on the glyph folds once, as it does on the name. It
            // lands where the first one did among the rows: the click between
            // them may have grown the list upward under the mouse. (Unless
            // it came as a press of its own before the double click.)
            emit picker_.RowsDoubleClicked();
            if (lastButtonEvent_ != QEvent::MouseButtonPress)
                emit picker_.RowsPressed(lastPress_);
            break;
        case QEvent::MouseButtonRelease:
            emit picker_.RowsReleased();
            break;
        default:
            return;
        }
        lastButtonEvent_ = mouse->type();
    }

    TProfilePicker& picker_;
    QWidget* edit_;
    QWidget* rows_;
    bool editPressed_ = false;
    bool editDoubleClicked_ = false;
    QEvent::Type lastButtonEvent_ = QEvent::None; // on the rows
    QPoint lastPress_;                            // on the rows
};

} // namespace

TProfilePicker::TProfilePicker(QWidget* window, QWidget* controlsParent, TPickerDrop drop)
    : QObject(window), drop_(drop), edit_(new QLineEdit(controlsParent)),
      arrow_(new QToolButton(controlsParent)), list_(new TProfilePickerList(window)),
      names_(std::make_unique<TProfileNames>())
{
    edit_->setReadOnly(true);
    // Opened with the mouse only; without the focus it never shows a caret.
    edit_->setFocusPolicy(Qt::NoFocus);
    edit_->setTextMargins(4, 2, 0, 0);
    arrow_->setArrowType(drop == TPickerDrop::Up ? Qt::UpArrow : Qt::DownArrow);
    arrow_->setFocusPolicy(Qt::NoFocus);

    list_->hide();
    list_->setItemDelegate(new TProfilePickerDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hot tracking follows the mouse without a button held.
    list_->setMouseTracking(true);
    list_->viewport()->setMouseTracking(true);
    list_->SetOpeners({edit_, arrow_});

    new TProfilePickerEvents(*this, edit_, list_->viewport());
    connect(arrow_, &QToolButton::clicked, this, &TProfilePicker::ArrowClicked);
    connect(list_, &TProfilePickerList::RowKeyActivated, this, &TProfilePicker::RowKeyActivated);
}

TProfilePicker::~TProfilePicker() = default;

QListWidget* TProfilePicker::List() const
{
    return list_;
}

void TProfilePicker::Build(const IniFile& settings)
{
    list_->hide();
    list_->clear();
    FillProfileNames(*names_, ProfileCategories());
    const auto collapsed = [&settings](int category) {
        return settings.ReadBool(FoldStateSection, QString::number(category), true);
    };
    int row = 0;
    for (const TPickerRow& content : BuildPickerRows(*names_, ProfileCategories(), collapsed))
        InsertRow(row++, content);

    if (drop_ == TPickerDrop::Up)
        Place(BuiltPickerHeight(list_->count()), BuiltPickerGapAboveEdit);
    else
        Place(DroppedDownPickerHeight(list_->count()), 0);

    for (QWidget* control : {static_cast<QWidget*>(list_), static_cast<QWidget*>(edit_)})
        setBackground(control, TProfilePickerDelegate::Background());
}

void TProfilePicker::SaveState(IniFile& settings) const
{
    for (int row = 0; row < list_->count(); ++row) {
        const TItemInfo info = RowInfo(row);
        if (info.IsCategory)
            settings.WriteBool(FoldStateSection, QString::number(info.ItemCode), info.Collapsed);
    }
}

void TProfilePicker::Open(const QString& name, bool resize, bool moveCursor)
{
    // Sized before it shows, so that it appears where it stays; the cursor
    // is placed after, on the rows where they finally are. Unresized, it
    // keeps its size but still follows the edit, which moves with the window.
    if (resize)
        PlaceAsClicked();
    else
        Place(list_->height(), gapAboveEdit_);
    list_->show();
    list_->raise();
    list_->setFocus(Qt::PopupFocusReason);
    // Selected once it has the focus: a list that gains the focus without a
    // current row makes its first row current.
    SelectRow(name);
    if (QListWidgetItem* selected = list_->currentItem()) {
        list_->scrollToItem(selected);
        if (moveCursor)
            QCursor::setPos(list_->viewport()->mapToGlobal(list_->visualItemRect(selected).center()));
    }
}

void TProfilePicker::Close()
{
    list_->hide();
}

bool TProfilePicker::IsOpen() const
{
    return list_->isVisible();
}

void TProfilePicker::PlaceAsClicked()
{
    if (drop_ == TPickerDrop::Up)
        Place(ClickedPickerHeight(list_->count()), 0);
    else
        Place(DroppedDownPickerHeight(list_->count()), 0);
}

void TProfilePicker::Place(int height, int gapAboveEdit)
{
    // As wide as the edit with its arrow button. Like any popup it stays on
    // the screen: without room on its own side of the edit it opens to the
    // other side, and without room there either it keeps to the screen's edge.
    const QPoint editTopLeft = edit_->mapToGlobal(QPoint(0, 0));
    const int editBottom = editTopLeft.y() + edit_->height();
    const int width = arrow_->mapToGlobal(QPoint(arrow_->width(), 0)).x() - editTopLeft.x();
    const int above = editTopLeft.y() - gapAboveEdit - height;
    const int below = drop_ == TPickerDrop::Up ? editBottom : editBottom - 1;
    int top = drop_ == TPickerDrop::Up ? above : below;
    if (const QScreen* screen = edit_->screen()) {
        const QRect room = screen->availableGeometry();
        const bool fitsAbove = above >= room.top();
        const bool fitsBelow = below + height <= room.bottom() + 1;
        if (drop_ == TPickerDrop::Up && !fitsAbove)
            top = fitsBelow ? below : room.top();
        else if (drop_ == TPickerDrop::Down && !fitsBelow)
            top = fitsAbove ? above : std::max(room.top(), room.bottom() + 1 - height);
    }
    list_->setGeometry(editTopLeft.x(), top, width, height);
    gapAboveEdit_ = gapAboveEdit;
}

void TProfilePicker::HotTrack(const QPoint& position)
{
    const int row = list_->row(list_->itemAt(position));
    if (row >= 0 && row != list_->currentRow())
        list_->setCurrentRow(row);
}

int TProfilePicker::Press(const QPoint& position)
{
    QListWidgetItem* item = list_->itemAt(position);
    if (!item)
        return -1;
    const int row = list_->row(item);
    const TItemInfo info = RowInfo(row);
    if (info.IsProfile)
        return row;
    // Only the glyph folds; the rest of a category row does nothing.
    if (info.IsCategory && position.x() - list_->visualItemRect(item).left() < GlyphWidth)
        Fold(row);
    return -1;
}

int TProfilePicker::Activate(int row)
{
    const TItemInfo info = RowInfo(row);
    if (info.IsProfile)
        return row;
    if (info.IsCategory)
        Fold(row);
    return -1;
}

void TProfilePicker::FoldSelected()
{
    const int row = list_->currentRow();
    if (row >= 0 && RowInfo(row).IsCategory)
        Fold(row);
}

void TProfilePicker::Fold(int row)
{
    TItemInfo info = RowInfo(row);
    if (info.Collapsed) {
        int at = row + 1;
        for (const TPickerRow& content : ProfileRowsOf(*names_, info.ItemCode, LastPositionWhenExpanded))
            InsertRow(at++, content);
    } else {
        while (row + 1 < list_->count() && RowInfo(row + 1).IsProfile)
            delete list_->takeItem(row + 1);
    }
    info.Collapsed = !info.Collapsed;
    list_->item(row)->setData(ItemInfoRole, QVariant::fromValue(info));
}

void TProfilePicker::InsertRow(int row, const TPickerRow& content)
{
    auto* item = new QListWidgetItem(content.Text);
    item->setData(ItemInfoRole, QVariant::fromValue(content.Info));
    list_->insertItem(row, item);
}

TItemInfo TProfilePicker::RowInfo(int row) const
{
    const QListWidgetItem* item = list_->item(row);
    return item ? item->data(ItemInfoRole).value<TItemInfo>() : TItemInfo{};
}

QString TProfilePicker::RowText(int row) const
{
    const QListWidgetItem* item = list_->item(row);
    return item ? item->text() : QString();
}

int TProfilePicker::RowWithText(const QString& text) const
{
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->text().compare(text, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void TProfilePicker::SelectRow(const QString& text)
{
    list_->setCurrentRow(RowWithText(text));
}

void TProfilePicker::CloseOnPressElsewhere(const QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !list_->isVisible())
        return;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return;
    // The control under the cursor counts, not the one the press is sent to
    // (a control holding the mouse receives presses made elsewhere).
    const QWidget* control = QApplication::widgetAt(mouse->globalPosition().toPoint());
    if (!control)
        return;
    if (!isWithin(control, list_) && !isWithin(control, arrow_) && !isWithin(control, edit_))
        list_->hide();
}
