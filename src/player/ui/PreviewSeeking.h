#pragma once

#include <QtGlobal>

class TCustomPlayer;
class TSeekBar;

// What the previews (the main window's panel and the editors) do with their
// seek bar and player alike.

// Seeks, without waiting, to the time the bar's position stands for. A file
// of unknown length (or a bar without range) has nothing to seek to.
void SeekToBar(TCustomPlayer& player, const TSeekBar& bar, qint64 duration);

// At the end of the file: the bar back to 0, and the file kept open, paused
// at its first picture (any frame, not only a key frame).
void RewindPausedAtStart(TCustomPlayer& player, TSeekBar& bar);
