/*
 * Per audio block, measures how far the output's sample count is from where the input clock puts
 * it, and picks a correction. Delta and Compensation are in output samples; ByteCount is in bytes
 * of 16-bit input samples.
 */
#include "engine/loop/AudioSync.h"

#include <algorithm>
#include <cmath>

namespace {

double SamplesBehind(const TAudioClock& clock)
{
    // Expected minus produced minus queued. Example: 2.0 s at 48000 is 96000; with SyncOpts 95000
    // and 500 samples in the FIFO, Delta is 500 behind.
    return clock.SyncIptsSeconds * clock.OutputRate - static_cast<double>(clock.SyncOpts) -
           static_cast<double>(clock.FifoSamples);
}

} // namespace

TAudioSyncDecision DecideAudioSync(const TAudioClock& clock, int audioSyncMethod, double driftThreshold,
                                   int64_t dataSize)
{
    TAudioSyncDecision decision;
    decision.Delta = SamplesBehind(clock);
    // A gap within 50 samples is left alone.
    if (std::fabs(decision.Delta) <= 50)
        return decision;

    const double inputDelta = decision.Delta * clock.InputRate / clock.OutputRate;
    // Converted to whole input samples, truncated toward zero, then to bytes. Example: 500 at
    // 48000 vs 44100 is 459.375, so 459 * 2 * 2 = 1836 bytes.
    const int64_t byteDelta = static_cast<int64_t>(std::trunc(inputDelta)) * 2 * clock.InputChannels;
    // At the start any gap is cut or filled. Later, only a gap beyond driftThreshold seconds of
    // output samples is; smaller ones are compensated when the method is above 1.
    if (clock.IsStart || std::fabs(decision.Delta) > driftThreshold * clock.OutputRate) {
        if (byteDelta < 0) {
            decision.Action = TAudioSyncAction::Discard;
            // A cut is never larger than the block itself.
            decision.ByteCount = std::min(-byteDelta, dataSize);
        } else {
            decision.Action = TAudioSyncAction::InsertSilence;
            decision.ByteCount = byteDelta;
        }
    } else if (audioSyncMethod > 1) {
        decision.Action = TAudioSyncAction::Compensate;
        const double limit = audioSyncMethod;
        // Clamped to ±audioSyncMethod: for example method 100 with Delta 500 gives 100, and Delta
        // -30 gives -30.
        decision.Compensation = static_cast<int>(std::trunc(std::clamp(decision.Delta, -limit, limit)));
    }
    return decision;
}

int64_t FollowInputClock(const TAudioClock& clock)
{
    // lrint rounds to the nearest sample. Example: 2.0 s at 48000 with 500 queued gives 95500.
    return std::lrint(clock.SyncIptsSeconds * clock.OutputRate) - clock.FifoSamples;
}
