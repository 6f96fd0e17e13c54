#pragma once

#include "app/ParameterBoxes.h"

#include <QObject>
#include <array>
#include <functional>

class QComboBox;
class QWidget;

// The ten parameter boxes as combo boxes over a TParameterBoxes model: they
// show what the model holds (items, selection, typed text, enabling, grey
// text) and hand it what the user chooses and types. What a choice, a typed
// key or leaving a box means is for the owning window to say.
class TParameterBoxControls : public QObject
{
    Q_OBJECT

public:
    using TBoxes = std::array<QComboBox*, ParamBoxCount>;
    using TKeyPressHandler = std::function<bool(QChar key)>; // true when the key goes to the box
    using TExitHandler = std::function<void()>;

    // A combo box for `box`: editable when the model takes typed text there.
    static QComboBox* CreateBox(QWidget* parent, TParamBox box);

    // `boxes` in the order of TParamBox. The model must outlive this object.
    TParameterBoxControls(TParameterBoxes& model, const TBoxes& boxes);
    ~TParameterBoxControls() override;

    QComboBox* Combo(TParamBox box) const { return boxes_[int(box)]; }

    // The key filter of an editable box: keys that type a character reach
    // the box only when the handler says so.
    void SetKeyPressHandler(TParamBox box, TKeyPressHandler handler);
    // Called when the focus leaves the box for another control of its window;
    // its own drop-down list, a message box or another program taking the
    // focus does not count.
    void SetExitHandler(TParamBox box, TExitHandler handler);

signals:
    // An item was chosen from the list; the model holds it already.
    void Chosen(TParamBox box);
    // Text was typed into the box; the model holds it already.
    void Edited(TParamBox box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(TParamBox box);
    void FocusChanged(QWidget* old, QWidget* now);

    TParameterBoxes& model_;
    TBoxes boxes_;
    std::array<TKeyPressHandler, ParamBoxCount> keyPressHandlers_;
    std::array<TExitHandler, ParamBoxCount> exitHandlers_;
};
