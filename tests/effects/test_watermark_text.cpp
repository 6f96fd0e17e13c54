/*
 * Tests drawing watermark text onto frames: where the glyphs land relative to the given top-left
 * corner, that point sizes turn into pixels through the screen's logical dots per inch rather than
 * the frame's, and that worker threads use the resolution taken on the main thread. It also checks
 * that text off the frame's edges is clipped, and that nothing is drawn when the text is empty or
 * its size is zero or less. InkRect and CountPixels measure each result by comparing every pixel
 * with a plain background.
 */
#include "effects/DrawWatermarkText.h"

#include "EffectTestFrames.h"
#include "effects/TextResolution.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <climits>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Bold DejaVu Sans at the given point size, so the tests can build a matching QFont to get
// metrics.
TFrameEffectFont TestFont(int points, QColor colour)
{
    TFrameEffectFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = points;
    font.Color = colour;
    font.Bold = true;
    return font;
}

// The smallest rectangle holding every pixel that differs from the background.
QRect InkRect(const QImage& frame, QColor background)
{
    // A null QRect united with a 1x1 rectangle becomes that rectangle, so ink stays empty only
    // when no pixel differs from the background.
    QRect ink;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (PixelColor(frame, x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

int CountPixels(const QImage& frame, QColor colour)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            count += PixelColor(frame, x, y) == colour;
    return count;
}

const QColor Background(40, 90, 200);

} // namespace

TEST(WatermarkText, DrawnFromItsTopLeftCornerWithoutBackground)
{
    // The channels are passed blue, green, red, so the frame matches Background as PixelColor
    // reads it.
    QImage frame = SolidFrame(160, 60, Background.blue(), Background.green(), Background.red());
    const TFrameEffectFont font = TestFont(16, QColor(250, 250, 0));
    DrawWatermarkText(frame, QStringLiteral("HH"), font, 20, 10);

    QFont qfont(font.Name);
    // Built like the font the text is drawn with, so that one line height bounds where the ink may
    // fall.
    qfont.setPixelSize(WatermarkTextPixelSize(font.Size));
    qfont.setBold(true);
    const QFontMetrics metrics(qfont);
    const QRect ink = InkRect(frame, Background);
    ASSERT_FALSE(ink.isEmpty());
    // Below and right of the corner, within one line of the font.
    EXPECT_GE(ink.left(), 20);
    // The glyph's side bearing may push the first ink right of x, but by less than half a line.
    EXPECT_LE(ink.left(), 20 + metrics.height() / 2);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 10 + metrics.height());
    // The glyphs are drawn in the font's colour and the space above the capitals keeps the frame.
    EXPECT_GT(CountPixels(frame, font.Color), 20);
    EXPECT_EQ(PixelColor(frame, 21, 11), Background);
}

// The point size goes through the screen's dots per inch, not the frame's own.
TEST(WatermarkText, SizeFollowsTheScreenNotTheFrame)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // 72 points make one inch, so this size is the screen's dots per inch, rounded.
    EXPECT_EQ(WatermarkTextPixelSize(72), qRound(dpi));
    const auto inkHeight = [](int dotsPerMeter) {
        QImage frame = SolidFrame(200, 200, 0, 0, 0);
        frame.setDotsPerMeterX(dotsPerMeter);
        frame.setDotsPerMeterY(dotsPerMeter);
        DrawWatermarkText(frame, QStringLiteral("H"), TestFont(36, Qt::white), 5, 5);
        return InkRect(frame, Qt::black).height();
    };
    // Equal ink heights at about 300 and about 72 dots per inch show that the frame's own
    // resolution is ignored.
    const int height = inkHeight(11811); // 300 dots per inch
    EXPECT_EQ(height, inkHeight(2835));  // 72 dots per inch
    QFont reference(QStringLiteral("DejaVu Sans"));
    reference.setPixelSize(WatermarkTextPixelSize(36));
    reference.setBold(true);
    // The ink of a capital H spans the cap height, with two pixels allowed either way.
    EXPECT_NEAR(height, QFontMetrics(reference).capHeight(), 2);
}

// Conversions draw on worker threads, which use the resolution the main thread took.
TEST(WatermarkText, WorkerThreadsDrawAtTheResolutionTheMainThreadTook)
{
    // Runs on the main thread before any worker draws. The stored value must then equal the
    // primary screen's.
    TakeTextResolution();
    EXPECT_EQ(TextResolution(), QGuiApplication::primaryScreen()->logicalDotsPerInch());
    const auto drawn = [] {
        QImage frame = SolidFrame(120, 80, 0, 0, 0);
        DrawWatermarkText(frame, QStringLiteral("Hg"), TestFont(20, Qt::white), 4, 4);
        return frame;
    };
    const QImage onMainThread = drawn();
    QImage onWorker;
    std::thread worker([&] { onWorker = drawn(); });
    worker.join();
    // Pixel-for-pixel equality shows that the worker drew at the same size as the main thread.
    EXPECT_TRUE(SamePixels(onWorker, onMainThread));
}

TEST(WatermarkText, ClippedAtTheEdges)
{
    // On an 80x40 frame, text that is partly inside leaves some ink. Text starting at x 80 or y 40
    // lies wholly outside, and the INT_MAX and INT_MIN corners must draw nothing.
    const struct
    {
        const char* what;
        int x, y;
        bool drawsSomething;
    } cases[] = {
        {"runs past the right edge", 70, 5, true},     {"starts before the top-left corner", -8, -6, true},
        {"starts at the frame's width", 80, 0, false}, {"starts below the frame", 0, 40, false},
        {"far off", INT_MAX, INT_MAX, false},          {"far before", INT_MIN, INT_MIN, false},
    };
    for (const auto& c : cases) {
        QImage frame = SolidFrame(80, 40, 0, 0, 0);
        DrawWatermarkText(frame, QStringLiteral("Wide text"), TestFont(14, Qt::white), c.x, c.y);
        EXPECT_EQ(!InkRect(frame, Qt::black).isEmpty(), c.drawsSomething) << c.what;
    }
}

TEST(WatermarkText, NothingToDraw)
{
    const QImage original = PatternFrame(30, 20);
    QImage frame = original.copy();
    // Empty text, zero points and negative points must each leave the patterned frame untouched.
    DrawWatermarkText(frame, QString(), TestFont(14, Qt::white), 0, 0);
    DrawWatermarkText(frame, QStringLiteral("text"), TestFont(0, Qt::white), 0, 0);
    DrawWatermarkText(frame, QStringLiteral("text"), TestFont(-12, Qt::white), 0, 0);
    EXPECT_TRUE(SamePixels(frame, original));
}
