/*
 * Checks the pure text helpers behind the file information window: long source names and how they
 * are shortened, duration in seconds with three decimals, the audio codec text taken from an info
 * dump, the frame rate text, and the total frame count with its fallbacks. Each test passes plain
 * values or a TVideoStreamInfo built by Video and compares the exact strings or numbers that come
 * back.
 */
#include "windows/FileInfoTexts.h"

#include <gtest/gtest.h>

namespace {

// Builds a video stream description with only the rate and the two optional counts set; -1 leaves
// frameCount or durationUS unknown, and the frame count helper then moves on to its next source.
TVideoStreamInfo Video(int rateNum, int rateDen, qint64 frameCount = -1, qint64 durationUS = -1)
{
    TVideoStreamInfo v;
    v.FrameRateNum = rateNum;
    v.FrameRateDen = rateDen;
    v.FrameCount = frameCount;
    v.DurationUS = durationUS;
    return v;
}

} // namespace

TEST(FileInfoTexts, NamesUpTo45CharactersStayWholeLongerOnesAreShortened)
{
    // 41 letters plus ".mp4" make exactly 45 characters, the longest name that stays whole.
    const QString name45 = QString(41, QLatin1Char('a')) + QStringLiteral(".mp4");
    ASSERT_EQ(name45.size(), 45);
    EXPECT_EQ(ShortSourceName(name45), name45);
    EXPECT_FALSE(IsSourceNameShortened(name45));

    // 46 characters is one too many: the result is the first 40 characters, three dots, the
    // extension without its own dot and two blanks.
    const QString name46 = QStringLiteral("/clips/") + QString(35, QLatin1Char('b')) + QStringLiteral(".mkv");
    ASSERT_EQ(name46.size(), 46);
    EXPECT_TRUE(IsSourceNameShortened(name46));
    EXPECT_EQ(ShortSourceName(name46), name46.left(40) + QStringLiteral("...mkv  "));

    // A name without extension keeps no dot of its own.
    const QString bare = QString(50, QLatin1Char('c'));
    // Fifty letters with no dot: 40 letters, then two dots and two blanks, so the marker has one
    // dot fewer than when an extension follows it.
    EXPECT_EQ(ShortSourceName(bare), QString(40, QLatin1Char('c')) + QStringLiteral("..  "));
}

TEST(FileInfoTexts, DurationIsSecondsAndThousandths)
{
    // 61007999 microseconds shows as 61.007, so the thousandths are cut and not rounded; 5
    // microseconds is 0.000, and a negative duration gives an empty text.
    const struct
    {
        qint64 us;
        const char* text;
    } cases[] = {
        {125400000, "125.400 Second"},
        {2000000, "2.000 Second"},
        {5, "0.000 Second"},
        {61007999, "61.007 Second"},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationSecondsText(c.us), QString::fromLatin1(c.text)) << c.us;
}

// The codec text is whatever follows "Audio: " on the first audio stream line, up to that line's
// first comma; the second audio line (mp3) is never read.
TEST(FileInfoTexts, AudioFormatIsTheCodecTextOfTheFirstAudioLine)
{
    const QString info =
        QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n"
                       "  Duration: 00:00:02.00, start: 0.000000, bitrate: 300 kb/s\n"
                       "  Stream #0:0(und): Video: h264 (High), yuv420p, 320x240, 25 fps\n"
                       "  Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo\n"
                       "  Stream #0:2(und): Audio: mp3, 44100 Hz, mono\n");
    EXPECT_EQ(AudioFormatFromInfoText(info), QStringLiteral("aac (LC) (mp4a / 0x6134706D)"));
    // With no audio line at all the result is an empty string.
    EXPECT_EQ(AudioFormatFromInfoText(QStringLiteral("Stream #0:0: Video: mpeg4, yuv420p")), QString());
    // No "," on the audio line: the rest of that line, never the next one's text.
    EXPECT_EQ(
        AudioFormatFromInfoText(QStringLiteral("  Stream #0:1: Audio: pcm_s16le\n  Stream #0:2: Data: x, y")),
        QStringLiteral("pcm_s16le"));
    // "Audio:" with nothing after it gives an empty string too.
    EXPECT_EQ(AudioFormatFromInfoText(QStringLiteral("Audio:")), QString());
}

TEST(FileInfoTexts, FrameRateInFramesPerSecond)
{
    EXPECT_EQ(FrameRateText(Video(25, 1)), QStringLiteral("25"));
    // 30000/1001 is 29.97002…, shown as 29.97, and 24000/1001 is 23.976…, so at most three
    // decimals are kept and trailing zeros are dropped; 25/1 shows with no decimals. A zero or
    // negative rate gives an empty text.
    EXPECT_EQ(FrameRateText(Video(30000, 1001)), QStringLiteral("29.97"));
    EXPECT_EQ(FrameRateText(Video(24000, 1001)), QStringLiteral("23.976"));
    EXPECT_EQ(FrameRateText(Video(0, 0)), QString());
    EXPECT_EQ(FrameRateText(Video(-1, -1)), QString());
}

TEST(FileInfoTexts, TotalFramesAsDeclaredElseDurationTimesRate)
{
    // Fallbacks in order: the declared count; else the stream's duration times the rate (2 s × 25
    // = 50, the file's 7 s unused); else the file's duration (10.01 s × 30000/1001 = 300); else
    // -1. A zero rate gives -1 even when a duration is known.
    EXPECT_EQ(TotalFrameCount(Video(25, 1, 50, 9000000), 9000000), 50) << "the declared count wins";
    EXPECT_EQ(TotalFrameCount(Video(25, 1, -1, 2000000), 7000000), 50) << "the stream's own duration first";
    EXPECT_EQ(TotalFrameCount(Video(30000, 1001, -1, -1), 10010000), 300) << "else the file's";
    EXPECT_EQ(TotalFrameCount(Video(25, 1, -1, -1), -1), -1);
    EXPECT_EQ(TotalFrameCount(Video(0, 0, -1, 2000000), 2000000), -1);
}
