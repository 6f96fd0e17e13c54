/*
 * Binds ten combo boxes to a TParameterBoxes model in both directions. A user's choice or typing
 * is written into the model first and only then announced through Chosen or Edited, while the
 * model's OnBoxChanged callback runs Show, which copies the box's state back into its combo. An
 * event filter on every combo passes typed characters through per-box key handlers, and the
 * application's focus changes drive per-box exit handlers. The model must outlive this object, and
 * the destructor unhooks the callback.
 */
#include "app/ui/profile/ParameterBoxControls.h"

#include "app/ui/profile/ParameterBoxDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

QComboBox* TParameterBoxControls::CreateBox(QWidget* parent, TParamBox box)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(TParameterBoxes::IsEditable(box));
    // Typed values are validated by the window, never added to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

TParameterBoxControls::TParameterBoxControls(TParameterBoxes& model, const TBoxes& boxes)
    : model_(model), boxes_(boxes)
{
    // One delegate, parented to this object, draws the items of all ten boxes.
    auto* look = new TParameterBoxDelegate(this);
    for (int i = 0; i < ParamBoxCount; ++i) {
        const auto box = TParamBox(i);
        QComboBox* combo = Combo(box);
        combo->setItemDelegate(look);
        combo->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [this, box](int index) {
            model_.SelectItem(box, index);
            emit Chosen(box);
        });
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, box](const QString& text) {
                model_.SetText(box, text);
                emit Edited(box);
            });
    }
    // Any change the model makes to a box, including the SelectItem and SetText calls above,
    // reaches the combo through Show.
    model_.OnBoxChanged = [this](TParamBox box) { Show(box); };
    connect(qApp, &QApplication::focusChanged, this, &TParameterBoxControls::FocusChanged);
}

TParameterBoxControls::~TParameterBoxControls()
{
    // Cleared so that the model never calls Show on a destroyed object.
    model_.OnBoxChanged = nullptr;
}

void TParameterBoxControls::SetKeyPressHandler(TParamBox box, TKeyPressHandler handler)
{
    keyPressHandlers_[int(box)] = std::move(handler);
}

void TParameterBoxControls::SetExitHandler(TParamBox box, TExitHandler handler)
{
    exitHandlers_[int(box)] = std::move(handler);
}

void TParameterBoxControls::Show(TParamBox box)
{
    const TParamBoxState& state = model_.Box(box);
    QComboBox* combo = Combo(box);
    // Blocked so that refreshing the combo emits none of its own signals.
    const QSignalBlocker quiet(combo);

    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    // The list is rebuilt only when its items differ, because clear() also drops the current index
    // and the typed text.
    if (shown != state.Items) {
        combo->clear();
        combo->addItems(state.Items);
    }
    if (combo->currentIndex() != state.ItemIndex)
        combo->setCurrentIndex(state.ItemIndex);
    // Typed text stays as typed, also when it matches an item in another case.
    if (combo->isEditable() && combo->currentText() != state.Text)
        combo->setEditText(state.Text);

    combo->setEnabled(state.Enabled);
    // A DropDownCount of 0 or less still shows one row.
    combo->setMaxVisibleItems(std::max(1, state.DropDownCount));
    // A fresh palette: grey uses the window's disabled text colour, otherwise black, for both the
    // list text and the closed box.
    QPalette text;
    const QColor colour = state.GreyText
                              ? combo->window()->palette().color(QPalette::Disabled, QPalette::Text)
                              : QColor(Qt::black);
    text.setColor(QPalette::Text, colour);
    text.setColor(QPalette::ButtonText, colour);
    combo->setPalette(text);
}

bool TParameterBoxControls::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys that type nothing (arrows, Delete, Home) and focus moves pass.
    if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    for (int i = 0; i < ParamBoxCount; ++i)
        if (watched == boxes_[i] && keyPressHandlers_[i])
            return !keyPressHandlers_[i](key->text().at(0));
    return false;
}

void TParameterBoxControls::FocusChanged(QWidget* old, QWidget* now)
{
    auto within = [](const QWidget* w, const QComboBox* box) {
        // Focus in the combo's own drop-down list counts as still being inside the box.
        return w && (w == box || box->isAncestorOf(w) || w->window() == box->view()->window());
    };
    for (int i = 0; i < ParamBoxCount; ++i) {
        const QComboBox* box = boxes_[i];
        // An exit handler fires only when the focus moves from inside the box to another control
        // of the same window. A null new widget, such as when another program takes the focus, is
        // skipped, and only the first matching box's handler runs.
        if (!exitHandlers_[i] || !within(old, box) || !now || within(now, box) ||
            now->window() != box->window())
            continue;
        exitHandlers_[i]();
        return;
    }
}
