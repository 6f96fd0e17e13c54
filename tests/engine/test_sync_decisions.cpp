// The frame-rate and audio-clock decisions of the transcode loop, checked on
// their own: which pictures are dropped or duplicated, when silence is put in
// or samples are thrown away, and how much drift the resampler absorbs.

#include "engine/loop/AudioBufferSizes.h"
#include "engine/loop/AudioSync.h"
#include "engine/loop/AudioVolume.h"
#include "engine/loop/VideoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One row of the video table: the input position and output counter handed to DecideVideoFrames,
// the method (0 passthrough, 1 constant, 2 variable, -1 chosen by VariableRateFormat), and the
// frame count and counter the decision must return.
struct TVideoSyncCase
{
    const char* Name;
    double SyncIpts;
    int64_t SyncOpts;
    int Method;
    bool VariableRateFormat;
    int ExpectedFrames;
    int64_t ExpectedSyncOpts;
};

class VideoSyncTable : public ::testing::TestWithParam<TVideoSyncCase>
{
};

TEST_P(VideoSyncTable, DecidesFrameCountAndRetiming)
{
    const TVideoSyncCase& c = GetParam();
    const TVideoSyncDecision d = DecideVideoFrames(c.SyncIpts, c.SyncOpts, c.Method, c.VariableRateFormat);
    // Both fields are checked, because a retimed frame still counts as one frame and only shows up
    // in SyncOpts.
    EXPECT_EQ(d.FrameCount, c.ExpectedFrames) << c.Name;
    EXPECT_EQ(d.SyncOpts, c.ExpectedSyncOpts) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoSyncTable,
                         ::testing::Values(
                             // method 0: always once, the counter follows the input
                             TVideoSyncCase{"passthrough far behind", 3.0, 10, 0, false, 1, 3},
                             TVideoSyncCase{"passthrough far ahead", 17.6, 10, 0, false, 1, 18},
                             // constant frame rate
                             TVideoSyncCase{"cfr on time", 10.3, 10, 1, false, 1, 10},
                             TVideoSyncCase{"cfr input behind: drop", 8.8, 10, 1, false, 0, 10},
                             TVideoSyncCase{"cfr just inside the drop limit", 8.95, 10, 1, false, 1, 10},
                             TVideoSyncCase{"cfr input ahead: one dup", 11.5, 10, 1, false, 2, 10},
                             TVideoSyncCase{"cfr input far ahead: three frames", 13.2, 10, 1, false, 3, 10},
                             TVideoSyncCase{"automatic in a cfr container", 11.5, 10, -1, false, 2, 10},
                             // variable frame rate: never duplicates, re-times instead
                             TVideoSyncCase{"vfr slightly behind: drop", 9.3, 10, 2, false, 0, 10},
                             TVideoSyncCase{"vfr ahead: retimed", 11.5, 10, 2, false, 1, 12},
                             TVideoSyncCase{"automatic in a vfr container", 12.4, 10, -1, true, 1, 12},
                             TVideoSyncCase{"vfr far behind: drop", 8.0, 10, -1, true, 0, 10}),
                         [](const auto& info) {
                             // Parameter names may only hold letters, digits and underscores, so
                             // spaces and colons become underscores, e.g. "cfr input behind: drop"
                             // becomes "cfr_input_behind__drop".
                             std::string name = info.param.Name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Dups counts only the extra copies beyond the first, Drops counts input frames that produced
// nothing, and Output is the total written.
struct TRateRun
{
    int Dups = 0, Drops = 0, Output = 0;
};

// Feeds `inputFrames` pictures of the input rate through the decision the way
// the video output does: the counter advances by every frame written.
TRateRun RunRateConversion(double inputFps, double outputFps, int inputFrames, int method)
{
    TRateRun run;
    int64_t syncOpts = 0;
    for (int i = 0; i < inputFrames; ++i) {
        // Input frame i expressed in output frame units, e.g. frame 5 at 25 fps into 29.97 fps
        // lands at 0.2 s × 29.97 = 5.994.
        const double syncIpts = (i / inputFps) * outputFps;
        const TVideoSyncDecision d = DecideVideoFrames(syncIpts, syncOpts, method, false);
        // The decision may retime the counter, so that value is taken before the written frames
        // are added.
        syncOpts = d.SyncOpts;
        if (d.FrameCount == 0)
            ++run.Drops;
        else if (d.FrameCount > 1)
            run.Dups += d.FrameCount - 1;
        // A drop leaves the counter where it is, so the next input frame sees a smaller gap and is
        // not dropped twice for the same lag.
        syncOpts += d.FrameCount;
        run.Output += d.FrameCount;
    }
    return run;
}

TEST(VideoSync, TwentyFiveToNtscDuplicatesAboutEverySixthFrame)
{
    const TRateRun run = RunRateConversion(25.0, 30000.0 / 1001, 250, -1);
    EXPECT_EQ(run.Drops, 0);
    EXPECT_NEAR(run.Dups, 250 * (30000.0 / 1001 / 25 - 1), 2);
    EXPECT_NEAR(double(run.Output) / run.Dups, 6.0, 0.2);
}

TEST(VideoSync, NtscToTwentyFiveDropsTheSurplus)
{
    // 300 × (1 - 25 / 29.97) ≈ 49.75 frames must go, and none may be duplicated on the way down.
    const TRateRun run = RunRateConversion(30000.0 / 1001, 25.0, 300, -1);
    EXPECT_EQ(run.Dups, 0);
    EXPECT_NEAR(run.Drops, 300 * (1 - 25 / (30000.0 / 1001)), 2);
}

// Method 0 must give exactly one output per input in both directions of the rate change.
TEST(VideoSync, PassthroughNeverDropsOrDuplicates)
{
    for (const auto& [in, out] :
         std::vector<std::pair<double, double>>{{25, 30000.0 / 1001}, {30000.0 / 1001, 25}}) {
        const TRateRun run = RunRateConversion(in, out, 300, 0);
        EXPECT_EQ(run.Dups, 0);
        EXPECT_EQ(run.Drops, 0);
        EXPECT_EQ(run.Output, 300);
    }
}

// The expected output position is the input time times the 48000 Hz output rate, so 1.0 s matches
// a SyncOpts of 48000. Byte counts use 44100 Hz, two channels and two bytes per sample.
TAudioClock ClockAt(double iptsSeconds, int64_t syncOpts, bool isStart)
{
    TAudioClock clock;
    clock.SyncIptsSeconds = iptsSeconds;
    clock.SyncOpts = syncOpts;
    clock.FifoSamples = 0;
    clock.InputRate = 44100;
    clock.OutputRate = 48000;
    clock.InputChannels = 2;
    clock.IsStart = isStart;
    return clock;
}

TEST(AudioSync, SmallDeviationsAreLeftAlone)
{
    // 50 samples or less either way: nothing happens, whatever the method.
    for (int method : {1, 2, 1000}) {
        EXPECT_EQ(DecideAudioSync(ClockAt(1.0, 48000 - 50, true), method, 0.1, 4096).Action,
                  TAudioSyncAction::None);
        EXPECT_EQ(DecideAudioSync(ClockAt(1.0, 48000 + 50, true), method, 0.1, 4096).Action,
                  TAudioSyncAction::None);
    }
}

// Delta is in output samples (2 s × 48000), while ByteCount is in input bytes (2 × 44100 × 2 × 2 =
// 352800).
TEST(AudioSync, LateStartIsFilledWithSilenceOfTheInputFormat)
{
    // The stream starts 2 s late: 2 s of silence at the input rate, 16-bit, stereo.
    const TAudioSyncDecision d = DecideAudioSync(ClockAt(2.0, 0, true), 1, 0.1, 4096);
    EXPECT_EQ(d.Action, TAudioSyncAction::InsertSilence);
    EXPECT_EQ(d.ByteCount, 2 * 44100 * 2 * 2);
    EXPECT_DOUBLE_EQ(d.Delta, 96000.0);
}

TEST(AudioSync, SamplesAheadOfTheClockAreDiscardedAtMostTheBlock)
{
    // SyncOpts 4800 at time zero is 0.1 s of surplus.
    const TAudioSyncDecision d = DecideAudioSync(ClockAt(0.0, 4800, true), 1, 0.1, 1000);
    EXPECT_EQ(d.Action, TAudioSyncAction::Discard);
    EXPECT_EQ(d.ByteCount, 1000); // 0.1 s would be 17640 bytes: capped by the block
    // 480 output samples is 0.01 s, which is 441 input samples of four bytes, well under the
    // 100000 byte block.
    const TAudioSyncDecision partial = DecideAudioSync(ClockAt(0.0, 480, true), 1, 0.1, 100000);
    EXPECT_EQ(partial.ByteCount, 441 * 2 * 2);
}

// Once IsStart is false, a 100-sample lag is below the 4800-sample threshold. The methods above 1
// then compensate instead: positive when behind and negative when ahead, clipped to the method
// value.
TEST(AudioSync, DriftAfterTheStartNeedsTheThresholdOrCompensation)
{
    // 100 samples behind, below the 0.1 s threshold, after the first correction.
    const TAudioClock clock = ClockAt(1.0, 48000 - 100, false);
    EXPECT_EQ(DecideAudioSync(clock, 1, 0.1, 4096).Action, TAudioSyncAction::None);

    const TAudioSyncDecision small = DecideAudioSync(clock, 30, 0.1, 4096);
    EXPECT_EQ(small.Action, TAudioSyncAction::Compensate);
    EXPECT_EQ(small.Compensation, 30); // clipped to the method's limit
    const TAudioSyncDecision ahead = DecideAudioSync(ClockAt(1.0, 48000 + 75, false), 1000, 0.1, 4096);
    EXPECT_EQ(ahead.Compensation, -75);

    // Beyond the threshold the block is corrected even after the start.
    const TAudioSyncDecision big = DecideAudioSync(ClockAt(1.0, 48000 - 9600, false), 1000, 0.1, 4096);
    // 9600 samples is 0.2 s, past the 0.1 s threshold.
    EXPECT_EQ(big.Action, TAudioSyncAction::InsertSilence);
}

TEST(AudioSync, FifoContentCountsAsAlreadyOutput)
{
    // 46000 output samples plus 2000 still in the fifo equals the 48000 due at 1.0 s, so there is
    // no deviation.
    TAudioClock clock = ClockAt(1.0, 46000, true);
    clock.FifoSamples = 2000;
    EXPECT_EQ(DecideAudioSync(clock, 1, 0.1, 4096).Action, TAudioSyncAction::None);
    // The counter is set so that counter plus fifo content equals the input clock.
    EXPECT_EQ(FollowInputClock(clock), 48000 - 2000);
}

// Volume 256 is unity. Results are scaled by volume / 256, rounded and clipped to the 16-bit
// range, and the 128 cases show halves rounding upward: 3 gives 2 and -3 gives -1.
TEST(AudioVolume, ScalesRoundsAndClips)
{
    struct TCase
    {
        int Volume;
        std::vector<int16_t> In, Out;
    };
    const std::vector<TCase> cases{
        {256, {0, 1, -1, 32767, -32768}, {0, 1, -1, 32767, -32768}},
        {512, {1000, -1000, 20000, -20000, 16384}, {2000, -2000, 32767, -32768, 32767}},
        {128, {1000, -1000, 3, -3, 32767, -32768}, {500, -500, 2, -1, 16384, -16384}},
        {0, {1234, -1234}, {0, 0}},
    };
    for (const TCase& c : cases) {
        std::vector<int16_t> samples = c.In;
        ScaleAudioVolume(samples.data(), samples.size(), c.Volume);
        EXPECT_EQ(samples, c.Out) << "volume " << c.Volume;
    }
}

TEST(AudioBufferSizes, RoomForRateChangeFrameSizeAndCodedBits)
{
    TAudioBufferShape shape;
    shape.InputChannels = 2;
    shape.InputRate = 44100;
    shape.OutputBytesPerSample = 4; // float planar, as the AAC encoder wants
    shape.OutputChannels = 2;
    shape.OutputRate = 48000;
    shape.FrameSize = 1024;
    // 4096 bytes = 1024 input samples -> (1024 * 48000 + 44100) / 44100 = 1115
    const TAudioBufferSizes sizes = AudioBufferSizes(4096, shape);
    // 1115 samples doubled plus a 10000-sample margin, times 4 bytes and 2 channels, is 97840
    // bytes.
    EXPECT_EQ(sizes.Work, (1115 * 2 + 10000) * 4 * 2);
    // Output is the work buffer plus 16384 bytes.
    EXPECT_EQ(sizes.Output, sizes.Work + 16384);
    EXPECT_FALSE(AudioBufferSizesTooLarge(sizes));

    shape.OutputBytesPerSample = 2;
    shape.CodedBitsPerSample = 24;
    // With 2-byte samples coded at 24 bits, the size is scaled by 24 / 16 before the 16384 bytes
    // are added.
    EXPECT_EQ(AudioBufferSizes(4096, shape).Output, (1115 * 2 + 10000) * 2 * 2 * 24 / 16 + 16384);

    // An input block of the largest int32 has to be reported as too large.
    EXPECT_TRUE(AudioBufferSizesTooLarge(AudioBufferSizes(std::numeric_limits<int32_t>::max(), shape)));
}

} // namespace
