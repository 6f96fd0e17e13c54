#pragma once

#include <QObject>

#include <functional>

class QWidget;

// The editors' application-wide message filter for seeking: a left-button
// release over the control named "trcPreview" inside `window` calls
// `onRelease`, queued, so that the bar has taken the release itself and its
// position is final. Releases over other windows' bars of that name (the
// main window's, behind a modal editor) are not the editor's.
class TSeekBarReleaseFilter : public QObject
{
public:
    TSeekBarReleaseFilter(QWidget* window, std::function<void()> onRelease);
    ~TSeekBarReleaseFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FWindow;
    std::function<void()> FOnRelease;
};
