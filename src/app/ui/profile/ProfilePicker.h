#pragma once

#include "app/ProfilePickerRows.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

class IniFile;
class QEvent;
class QLineEdit;
class QListWidget;
class QToolButton;
class QWidget;
class TProfilePickerList;

// Which way the list opens from the profile edit: the main window's drops up
// over the window, the per-format settings editor's drops down below it.
enum class TPickerDrop { Up, Down };

// The profile picker as controls: the read-only edit that shows the chosen
// profile's name, its arrow button and the popup list of categories that
// fold open to show their profiles. This class holds the rows, folds them,
// follows the mouse and places the list; the window that owns it places the
// edit and the arrow, hears what the user does (the signals) and decides
// what opening the picker and choosing a profile mean.
class TProfilePicker : public QObject
{
    Q_OBJECT

public:
    // The edit and the arrow become children of `controlsParent`, the list a
    // popup of `window`.
    TProfilePicker(QWidget* window, QWidget* controlsParent, TPickerDrop drop);
    ~TProfilePicker() override;

    QLineEdit* Edit() const { return edit_; }
    QToolButton* Arrow() const { return arrow_; }
    QListWidget* List() const;

    // BuildProfileList's part: hides the list and fills it with every
    // category, each folded as its "lstformat" value says (default folded)
    // and followed by its profiles when open; sizes it as built.
    void Build(const IniFile& settings);
    // SaveProfileListState applied to this list: every category's fold
    // state into "lstformat".
    void SaveState(IniFile& settings) const;

    // Shows the list with the row named `name` (any case) selected and gives
    // it the focus. `resize` sizes it as a click on it does, otherwise it
    // keeps its size; `moveCursor` puts the mouse on the selected row.
    void Open(const QString& name, bool resize, bool moveCursor);
    void Close();
    bool IsOpen() const;

    // lst1Click: the size and place after a click on the list.
    void PlaceAsClicked();
    // lst1MouseMove: the row under the mouse becomes the selected row.
    void HotTrack(const QPoint& position);
    // lst1MouseDown: a press on a category's glyph folds it; gives the row of
    // a pressed profile, else -1.
    int Press(const QPoint& position);
    // Return on a row: a category folds; gives the row when it is a profile,
    // else -1.
    int Activate(int row);
    // lst1DblClick: the selected category folds, wherever the click landed.
    void FoldSelected();

    TItemInfo RowInfo(int row) const;
    QString RowText(int row) const;
    // The row with this text, compared without regard to case; -1 when none.
    int RowWithText(const QString& text) const;
    void SelectRow(const QString& text);

    // The application message filter's part: a left press anywhere but on
    // the list, the arrow or the edit closes the list (those three handle
    // the press themselves).
    void CloseOnPressElsewhere(const QEvent* event);

signals:
    void EditClicked();
    void EditDoubleClicked();
    void ArrowClicked();
    // Positions are in the list's viewport.
    void RowsMouseMoved(const QPoint& position);
    void RowsPressed(const QPoint& position);
    void RowsDoubleClicked();
    void RowsReleased();
    // Return or Enter on a row.
    void RowKeyActivated(int row);

private:
    void InsertRow(int row, const TPickerRow& content);
    void Fold(int row);
    // Places the list `height` pixels tall: when it drops up, its bottom
    // `gapAboveEdit` pixels above the edit; when it drops down, its top one
    // pixel above the edit's bottom edge.
    void Place(int height, int gapAboveEdit);

    TPickerDrop drop_;
    QLineEdit* edit_;
    QToolButton* arrow_;
    TProfilePickerList* list_;
    std::unique_ptr<TProfileNames> names_;       // refilled by every Build
    int gapAboveEdit_ = BuiltPickerGapAboveEdit; // as last placed
};

// Hands the picker's events to the window's handlers of the same names.
template <typename TWindow> void ConnectProfilePickerHandlers(TProfilePicker* picker, TWindow* window)
{
    QObject::connect(picker, &TProfilePicker::EditClicked, window, &TWindow::edt1Click);
    QObject::connect(picker, &TProfilePicker::EditDoubleClicked, window, &TWindow::edt1DblClick);
    QObject::connect(picker, &TProfilePicker::ArrowClicked, window, &TWindow::imgbtn1Click);
    QObject::connect(picker, &TProfilePicker::RowsMouseMoved, window, &TWindow::lst1MouseMove);
    QObject::connect(picker, &TProfilePicker::RowsPressed, window, &TWindow::lst1MouseDown);
    QObject::connect(picker, &TProfilePicker::RowsDoubleClicked, window, &TWindow::lst1DblClick);
    QObject::connect(picker, &TProfilePicker::RowsReleased, window, &TWindow::lst1Click);
    QObject::connect(picker, &TProfilePicker::RowKeyActivated, window, &TWindow::lst1RowKeyActivated);
}
