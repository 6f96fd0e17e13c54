/*
 * Seek-bar actions every preview shares, kept together so all previews behave alike.
 */
#include "player/ui/PreviewSeeking.h"

#include "player/PlayTime.h"
#include "player/TCustomPlayer.h"
#include "player/ui/SeekBar.h"

void SeekToBar(TCustomPlayer& player, const TSeekBar& bar, qint64 duration)
{
    if (bar.maximum() <= 0 || duration <= 0)
        return;
    // The bar's position, out of its maximum, is turned into a time within the duration.
    player.Seek(0, false, SeekBarTime(bar.value(), bar.maximum(), duration));
}

void RewindPausedAtStart(TCustomPlayer& player, TSeekBar& bar)
{
    bar.setValue(0);
    player.Seek(TCustomPlayer::SeekAnyFrame, false, 0);
    player.Pause();
}
