#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QObject;
class TDisplayEventQueue;

// Where the player's pictures appear, as the player core sees it. The core
// links no widgets: the widget that paints them (inside the owner's panel,
// or a window of its own) lives in the player's ui library, which installs
// its factory here when a widget program starts.
class IDisplaySurface
{
public:
    virtual ~IDisplaySurface() = default;
    // The client size of the window the player was given (owner's thread, at Open).
    virtual QSize ClientSize() const = 0;
    // The display area took this size (display thread).
    virtual void SetAreaSize(QSize size) = 0;
    // A finished picture for the target rectangle of the area; the area
    // outside it is left as it is (display thread). The surface keeps a
    // reference to the image and paints it in its own thread.
    virtual void Present(const QImage& picture, const QRect& target) = 0;
};

// Makes the surface for the window given to Open (null: no window), telling
// the display thread through events of what happens to it; returns null when
// no surface can be made (a program without widgets).
using TDisplaySurfaceFactory =
    std::function<std::unique_ptr<IDisplaySurface>(QObject* window, TDisplayEventQueue& events)>;

// Installs (or, with an empty factory, removes) the factory of every player.
void SetDisplaySurfaceFactory(TDisplaySurfaceFactory factory);
std::unique_ptr<IDisplaySurface> CreateDisplaySurface(QObject* window, TDisplayEventQueue& events);
