#include "effects/CropMargins.h"

#include "jobs/FitRect.h"

#include <gtest/gtest.h>

namespace {

const QRect PreviewBox(0, 0, 370, 253);
const QPoint PreviewOrigin(8, 8);

QRect AreaFor(int videoWidth, int videoHeight)
{
    return CropPictureArea(FitRect(QRect(0, 0, videoWidth, videoHeight), PreviewBox), PreviewOrigin);
}

} // namespace

TEST(CropMargins, PictureAreaOfA640x480VideoIs336x251InsideTheFittedPicture)
{
    ASSERT_EQ(FitRect(QRect(0, 0, 640, 480), PreviewBox), QRect(QPoint(16, 0), QPoint(353, 252)));
    EXPECT_EQ(AreaFor(640, 480), QRect(8 + 17, 8 + 1, 336, 251));
}

TEST(CropMargins, SourceMarginsAreScaledRoundedHalfToEvenThenMadeEven)
{
    struct Case
    {
        int Margin, Source, Area, Expected;
    };
    const Case cases[] = {
        {10, 480, 251, 18},                  // 19.12 -> 19 -> 18: the 640x480 example's up margin
        {37, 100, 200, 18},                  // 18.5 -> 18 (tie to even) stays 18
        {39, 100, 200, 20},                  // 19.5 -> 20 (tie to even)
        {107, 100, 500, 20},                 // 21.4 -> 21 -> 20
        {5, 300, 300, 4},                    // equal sizes: no scaling, 5 -> 4
        {0, 480, 251, 0},    {3, 480, 0, 2}, // no picture area: nothing to scale by
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceCropMargin(c.Margin, c.Source, c.Area), c.Expected)
            << c.Margin << " x " << c.Source << " / " << c.Area;
}

TEST(CropMargins, RectangleAndMarginsConvertBothWays)
{
    const QRect area(25, 9, 336, 251);
    const TCropMargins margins{10, 20, 30, 40};
    const QRect rect = CropRectFromMargins(area, margins);
    EXPECT_EQ(rect, QRect(55, 19, 336 - 70, 251 - 30));
    EXPECT_EQ(CropMarginsFromRect(area, rect), margins);
    EXPECT_EQ(CropRectFromMargins(area, {}), area);
    // A rectangle sticking out of the area reads as zero margins there.
    EXPECT_EQ(CropMarginsFromRect(area, area.adjusted(-3, -4, 5, 6)), TCropMargins{});
}

TEST(CropMargins, AFieldMovesOnlyItsOwnEdgesOfTheRectangle)
{
    const QRect area(25, 9, 336, 251);
    const TCropMargins fields{0, 0, 7, 0};
    const QRect rect = CropRectFromMargins(area, fields);

    const TMarginFieldChange up = ChangeMarginField(area, rect, fields, fields, TCropSide::Up, 10);
    EXPECT_TRUE(up.Accepted);
    EXPECT_EQ(up.Rect, QRect(rect.left(), area.top() + 10, rect.width(), area.height() - 10));
    EXPECT_EQ(up.Margins, (TCropMargins{10, 0, 7, 0}));

    const TMarginFieldChange right = ChangeMarginField(area, rect, fields, fields, TCropSide::Right, 4);
    EXPECT_EQ(right.Rect, QRect(area.left() + 7, rect.top(), area.width() - 11, rect.height()));

    const TMarginFieldChange negative = ChangeMarginField(area, rect, fields, fields, TCropSide::Down, -1);
    EXPECT_TRUE(negative.Accepted);
    EXPECT_EQ(negative.Value, 0);
    EXPECT_EQ(negative.Rect, rect);
}

TEST(CropMargins, ARectangleTenPixelsAcrossRefusesLargerMarginsButTakesSmallerOnes)
{
    const QRect area(25, 9, 336, 251);
    const TCropMargins fields{120, 121, 0, 0};
    const QRect rect = CropRectFromMargins(area, fields);
    ASSERT_EQ(rect.height(), 10);

    TCropMargins raised = fields;
    raised.Up = 121;
    const TMarginFieldChange refused = ChangeMarginField(area, rect, raised, fields, TCropSide::Up, 121);
    EXPECT_FALSE(refused.Accepted);
    EXPECT_EQ(refused.Value, 120);
    EXPECT_EQ(refused.Rect, rect);

    TCropMargins lowered = fields;
    lowered.Up = 119;
    const TMarginFieldChange accepted = ChangeMarginField(area, rect, lowered, fields, TCropSide::Up, 119);
    EXPECT_TRUE(accepted.Accepted);
    EXPECT_EQ(accepted.Rect.height(), 11);

    // The width is what limits left and right, so a wide rectangle still grows them.
    EXPECT_TRUE(ChangeMarginField(area, rect, fields, fields, TCropSide::Left, 1).Accepted);
    // At 11 pixels one more margin pixel is still taken.
    const QRect eleven = CropRectFromMargins(area, {120, 120, 0, 0});
    EXPECT_TRUE(
        ChangeMarginField(area, eleven, {121, 120, 0, 0}, {120, 120, 0, 0}, TCropSide::Up, 121).Accepted);
}

TEST(CropMargins, AStepOfTenStopsWhereTheRectangleIsTenPixelsAcross)
{
    // PageUp and Ctrl with the wheel step a field by 10: from 15 pixels
    // across such a step would leave 5.
    const QRect area(25, 9, 336, 251);
    struct
    {
        const char* Name;
        TCropMargins Fields; // before the step
        TCropSide Side;
        int Requested;
        int Value;
        int Extent; // across the side's direction afterwards
    } const cases[] = {
        {"up from 15 pixels", {100, 136, 0, 0}, TCropSide::Up, 110, 105, 10},
        {"down from 15 pixels", {136, 100, 0, 0}, TCropSide::Down, 110, 105, 10},
        {"left from 15 pixels", {0, 0, 160, 161}, TCropSide::Left, 170, 165, 10},
        {"right from 15 pixels", {0, 0, 161, 160}, TCropSide::Right, 170, 165, 10},
        {"a step that stays above the floor is taken whole", {100, 100, 0, 0}, TCropSide::Up, 110, 110, 41},
        {"a jump to the largest value of the field", {0, 0, 0, 0}, TCropSide::Left, 9999, 326, 10},
        {"shrinking is never cut", {100, 136, 0, 0}, TCropSide::Up, 90, 90, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QRect rect = CropRectFromMargins(area, c.Fields);
        TCropMargins asked = c.Fields;
        (c.Side == TCropSide::Up     ? asked.Up
         : c.Side == TCropSide::Down ? asked.Down
         : c.Side == TCropSide::Left ? asked.Left
                                     : asked.Right) = c.Requested;
        const TMarginFieldChange change = ChangeMarginField(area, rect, asked, c.Fields, c.Side, c.Requested);
        EXPECT_TRUE(change.Accepted);
        EXPECT_EQ(change.Value, c.Value);
        const bool vertical = c.Side == TCropSide::Up || c.Side == TCropSide::Down;
        EXPECT_EQ(vertical ? change.Rect.height() : change.Rect.width(), c.Extent);
        EXPECT_EQ(CropRectFromMargins(area, change.Margins), change.Rect);
    }
}

TEST(CropMargins, DraggedRectanglesStayOnThePictureArea)
{
    const QRect area(25, 9, 336, 251);
    const QRect before(100, 50, 80, 60);
    // Moved past the left and top edges: shifted back, size kept.
    EXPECT_EQ(KeepCropRectOnArea(area, before, before.translated(-200, -100)), QRect(25, 9, 80, 60));
    // Moved past the right and bottom edges.
    EXPECT_EQ(KeepCropRectOnArea(area, before, before.translated(400, 400)),
              QRect(area.right() + 1 - 80, area.bottom() + 1 - 60, 80, 60));
    // Moved within the area: unchanged.
    EXPECT_EQ(KeepCropRectOnArea(area, before, before.translated(5, 5)), before.translated(5, 5));
    // Resized beyond the right and bottom edges: cut there, the left and top stay.
    const QRect grown(100, 50, 500, 400);
    EXPECT_EQ(KeepCropRectOnArea(area, before, grown), QRect(QPoint(100, 50), area.bottomRight()));
    EXPECT_EQ(CropMarginsFromRect(area, KeepCropRectOnArea(area, before, grown)),
              (TCropMargins{41, 0, 75, 0}));
}
