// The periodic and final report lines, the closing summary and the video
// statistics lines, character for character.

#include "engine/loop/ReportText.h"
#include "engine/loop/VideoStats.h"

#include <gtest/gtest.h>

namespace {

// A video stream with the given frame count, quantiser and end time in seconds; every other field
// keeps its default.
TReportStream Video(int frames, double quantiser, double endTime)
{
    TReportStream s;
    s.IsVideo = true;
    s.FrameNumber = frames;
    s.Quantiser = quantiser;
    s.EndTimeSeconds = endTime;
    return s;
}

TReportStream Audio(double endTime)
{
    TReportStream s;
    s.EndTimeSeconds = endTime;
    return s;
}

TEST(ReportText, VideoOutputReportsNothingBeforeItsFirstFrame)
{
    TQpHistogram histogram{};
    TReportRequest request;
    request.HasProgressCallback = true;
    request.Streams = {Video(0, 0, 0), Audio(0.5)};
    // A video output with no frame yet gives no report, even though its audio stream already has
    // time.
    EXPECT_FALSE(BuildReport(request, histogram).Made);

    // An audio-only output reports from its first packet.
    request.Streams = {Audio(0.5)};
    const TReportResult audioOnly = BuildReport(request, histogram);
    EXPECT_TRUE(audioOnly.Made);
    EXPECT_EQ(audioOnly.FrameNumber, -1);
    EXPECT_EQ(audioOnly.Fps, -1);
    EXPECT_EQ(audioOnly.Quality, -1);
}

TEST(ReportText, PeriodicLineWithFiguresForTheProgressEvent)
{
    TQpHistogram histogram{};
    TReportRequest request;
    request.ElapsedSeconds = 2.0;
    request.TotalSize = 204800;
    request.HasProgressCallback = true;
    // Fps is 50 frames / 2 s = 25, and size is 204800/1024 = 200 kB. Time is the smaller end time,
    // 2.00, and bitrate is 204800*8/2/1000 = 819.2 kbits/s. CurrentDuration is that time in
    // microseconds.
    request.Streams = {Video(50, 3.3, 2.04), Audio(2.0)};
    const TReportResult r = BuildReport(request, histogram);
    ASSERT_TRUE(r.Made);
    EXPECT_EQ(r.Line.toStdString(),
              "frame=   50 fps= 25 q=3.3 size=     200kB time=2.00 bitrate= 819.2kbits/s");
    EXPECT_TRUE(r.CallProgress);
    EXPECT_FALSE(r.LogLine); // the event carries it
    EXPECT_EQ(r.CurrentDuration, 2000000);
    EXPECT_EQ(r.FrameNumber, 50);
    EXPECT_EQ(r.Fps, 25);
    EXPECT_DOUBLE_EQ(r.Quality, 3.3);
    EXPECT_DOUBLE_EQ(r.BitRate, 819.2);
}

TEST(ReportText, FpsIsZeroDuringTheFirstSecondAndTimeHasAFloor)
{
    TQpHistogram histogram{};
    TReportRequest request;
    request.ElapsedSeconds = 0.8;
    request.HasProgressCallback = true;
    request.Streams = {Video(3, 2, 0)}; // nothing muxed yet
    // Elapsed time under a second gives fps 0, and an end time of 0 is raised to 0.01 s.
    const TReportResult r = BuildReport(request, histogram);
    EXPECT_EQ(r.Fps, 0);
    EXPECT_EQ(r.CurrentDuration, 10000); // 0.01 s
    EXPECT_NE(r.Line.indexOf("time=0.01 "), -1);
}

TEST(ReportText, FinalLineIsMarkedAndCopiedVideoHasNoQuantiser)
{
    TQpHistogram histogram{};
    TReportRequest request;
    request.IsLast = true;
    request.Verbose = 0;
    request.ElapsedSeconds = 4;
    request.TotalSize = 1024;
    TReportStream copied = Video(100, 7, 4.0);
    copied.Copied = true;
    // The copied video stream shows q=-1.0, and the last video stream's quantiser is printed as Lq
    // on the final line. Fps is 100/4 = 25, and bitrate is 1024*8/4/1000 = 2.048, printed as 2.0.
    request.Streams = {copied, Video(100, 4.5, 4.0)};
    const TReportResult r = BuildReport(request, histogram);
    EXPECT_EQ(r.Line.toStdString(),
              "frame=  100 fps= 25 q=-1.0 Lq=4.5 size=       1kB time=4.00 bitrate=   2.0kbits/s");
    EXPECT_TRUE(r.LogLine);
    EXPECT_FALSE(r.CallProgress);
}

TEST(ReportText, DupDropTextAndWhenItIsLogged)
{
    TQpHistogram histogram{};
    TReportRequest request;
    request.ElapsedSeconds = 3;
    request.TotalSize = 10240;
    request.HasProgressCallback = true;
    request.DupCount = 12;
    request.DropCount = 0;
    request.DupDropChanged = true;
    request.Streams = {Video(75, 2, 3)};
    // The dup and drop counts appear with 12 duplicates and vanish once both are 0. The line is
    // logged only while DupDropChanged is set, and ClearDupDropChanged comes back set along with
    // it.
    TReportResult r = BuildReport(request, histogram);
    EXPECT_TRUE(r.Line.endsWith(" dup=12 drop=0"));
    EXPECT_TRUE(r.LogLine); // a change since the last logged report
    EXPECT_TRUE(r.ClearDupDropChanged);
    EXPECT_TRUE(r.CallProgress);

    request.DupDropChanged = false;
    r = BuildReport(request, histogram);
    EXPECT_TRUE(r.Line.endsWith(" dup=12 drop=0"));
    EXPECT_FALSE(r.LogLine);

    request.DupCount = 0;
    r = BuildReport(request, histogram);
    EXPECT_EQ(r.Line.indexOf("dup="), -1);
}

TEST(ReportText, QuietTaskWithoutCallbackBuildsNoSizePartAndLogsNothing)
{
    TQpHistogram histogram{};
    TReportRequest request;
    request.Verbose = 0;
    request.ElapsedSeconds = 3;
    request.Streams = {Audio(3)};
    // With Verbose 0 and no progress callback, the line stays empty and neither logging nor the
    // progress event is asked for.
    const TReportResult r = BuildReport(request, histogram);
    EXPECT_TRUE(r.Line.isEmpty());
    EXPECT_FALSE(r.LogLine);
    EXPECT_FALSE(r.CallProgress);
}

TEST(ReportText, OutputTimeIsTheSmallestPositiveEndTime)
{
    TQpHistogram histogram{};
    TReportRequest request;
    request.HasProgressCallback = true;
    // End times of 0 and -1 are ignored, and the smaller of 7.5 and 3.25 gives 3250000
    // microseconds.
    request.Streams = {Audio(0), Audio(7.5), Audio(3.25), Audio(-1)};
    EXPECT_EQ(BuildReport(request, histogram).CurrentDuration, 3250000);
}

TEST(ReportText, InactiveVideoOfAnEarlierJoinSegmentIsSkipped)
{
    TQpHistogram histogram{};
    TReportRequest request;
    request.HasProgressCallback = true;
    TReportStream earlier = Video(250, 9, 10);
    earlier.Active = false;
    request.Streams = {earlier, Video(30, 2, 11.2)};
    const TReportResult r = BuildReport(request, histogram);
    EXPECT_EQ(r.FrameNumber, 30);
    EXPECT_TRUE(r.Line.startsWith("frame=   30 "));
}

TEST(ReportText, QuantiserHistogramDigits)
{
    TQpHistogram histogram{};
    histogram[0] = 1;  // log2(2) = 1
    histogram[1] = 14; // log2(15) = 3.9 -> 4
    histogram[31] = 32767;
    histogram[40] = 99; // beyond the 32 shown digits
    TReportRequest request;
    request.QpHist = true;
    request.HasProgressCallback = true;
    request.Streams = {Video(5, 2.4, 1)};
    // The 32 digits are hex digits of log2(count+1) for quantisers 0..31. BuildReport first counts
    // this frame's q 2.4 in bin 2, so the digits read 1, 4, 1, then 28 zeros for bins 3..30, and F
    // for bin 31, since log2(32768) = 15.
    const TReportResult r = BuildReport(request, histogram);
    EXPECT_EQ(histogram[2], 1); // q 2.4 counted at 2
    const QString digits = "141" + QString(28, QLatin1Char('0')) + "F";
    EXPECT_NE(r.Line.indexOf("q=2.4 " + digits + "size="), -1) << r.Line.toStdString();
}

TEST(ReportText, PsnrOfTheLastFrameAndOfTheWholeRun)
{
    TQpHistogram histogram{};
    TReportStream video = Video(2, 2, 1);
    video.HasPsnr = true;
    video.Width = 16;
    video.Height = 16;
    // An error divided by its plane's pixel count times 255 squared is the ratio the PSNR is taken
    // from. The chroma planes have a quarter of the luma pixels, hence scale/4 for them.
    const double scale = 16 * 16 * 255.0 * 255.0; // one frame, luma
    // Errors that give PSNR 30 dB on each plane.
    video.LastErrors = {uint64_t(scale / 1000), uint64_t(scale / 4 / 1000), uint64_t(scale / 4 / 1000)};
    // The totals cover two frames, so 2*scale/100 against two frames' worth of scale is a ratio of
    // 1/100, which gives 20 dB.
    video.TotalErrors = {uint64_t(2 * scale / 100), uint64_t(2 * scale / 4 / 100),
                         uint64_t(2 * scale / 4 / 100)};
    TReportRequest request;
    request.HasProgressCallback = true;
    request.Streams = {video};
    EXPECT_NE(BuildReport(request, histogram).Line.indexOf("PSNR=Y:30.00 U:30.00 V:30.00 *:30.00 size="), -1);
    request.IsLast = true;
    // The final line, marked L, shows the whole run's totals instead of the last frame's errors.
    EXPECT_NE(BuildReport(request, histogram).Line.indexOf("LPSNR=Y:20.00 U:20.00 V:20.00 *:20.00 size="),
              -1);
}

TEST(ReportText, SummaryLineGivesTheOverheadOfTheContainer)
{
    // Sizes are in bytes, so 819200, 102400 and 1024 print as 800, 100 and 1 kB. The overhead is
    // 1024000/(819200+102400+1024) - 1 = 0.10987791, printed as a percentage; all zeros print
    // 0.000000%.
    EXPECT_EQ(SummaryLine(819200, 102400, 1024, 1024000).toStdString(),
              "video:800kB audio:100kB global headers:1kB muxing overhead 10.987791%\r\n");
    EXPECT_EQ(SummaryLine(0, 0, 0, 0).toStdString(),
              "video:0kB audio:0kB global headers:0kB muxing overhead 0.000000%\r\n");
}

TEST(VideoStats, LineFormat)
{
    TVideoStatsEntry entry;
    entry.FrameNumber = 12;
    entry.Quantiser = 3.5;
    entry.PacketSize = 2500;
    entry.VideoSize = 51200;
    entry.SyncOpts = 12;
    entry.TimeBaseSeconds = 0.04;
    entry.PictureType = 'P';
    // Time is SyncOpts*TimeBaseSeconds = 0.48 s. br is 2500*8/0.04/1000 = 500.0 and avg_br is
    // 51200*8/0.48/1000 = 853.3 kbits/s; s_size is 51200/1024 = 50 kB.
    EXPECT_EQ(VideoStatsLine(entry).toStdString(),
              "frame=    12 q= 3.5 f_size=   2500 s_size=       50kB time= 0.480 br=   500.0kbits/s "
              "avg_br=   853.3kbits/s type= P\n");
    entry.HasPsnr = true;
    entry.Width = entry.Height = 16;
    entry.LumaError = uint64_t(16 * 16 * 255.0 * 255.0 / 1000);
    // A luma error of a thousandth of 16*16*255 squared gives PSNR 30.00, printed right after q.
    EXPECT_NE(VideoStatsLine(entry).indexOf("q= 3.5 PSNR=  30.00 f_size="), -1);
}

} // namespace
