#pragma once

#include <QtGlobal>
#include <functional>

class QImage;
class QObject;

// The play states, in their described order (ordinals matter to owners).
// psStep is never reported.
enum TPlayState : int { psPlay, psPause, psResume, psStep, psStop, psEnd };

// The sound output chosen at Open. adDefault leaves the choice to SDL; the
// other two name SDL drivers that stand in for the two driver kinds of the
// original platform: adDirectSound "pulseaudio" (a mixing sound server),
// adWaveOut "alsa" (the plain device).
enum TAudioDriver : int { adDefault, adDirectSound, adWaveOut };

// The picture output chosen at Open. Pictures are painted by Qt, so every
// value paints the same way; the property is kept for owners that set it.
enum TVideoDriver : int { vdDefault, vdDirectDraw, vdGDI };

// 0 (silent) to 128 (the level as decoded).
using TAudioVolume = int;
inline constexpr TAudioVolume MaxAudioVolume = 128;

// The player's events. Sender is the player; times are microseconds from the
// file's start.
using TFileOpenEvent = std::function<void(QObject* Sender, qint64 ADuration, int AFrameWidth, int AFrameHeight,
                                          int& AScreenWidth, int& AScreenHeight)>;
using THookEvent = std::function<void(QObject* Sender, QImage* ABitmap, qint64 APTS)>;
using TPositionEvent = std::function<void(QObject* Sender, qint64 APTS)>;
using TPlayStateEvent = std::function<void(QObject* Sender, TPlayState AState)>;
