/*
 * Checks the pure functions behind the profile picker. FillProfileNames clears a fixed names table
 * and enters the catalogue's profile names. BuildPickerRows turns that table and each category's
 * fold state into header and profile rows, and ProfileRowsOf lists one category's profiles up to a
 * given position. Three functions size the picker for a row count. Helpers flatten rows into
 * strings ("+Name", "-Name" or the item code) so whole expected lists compare at once, and the
 * build cases use the shipped categories, so their codes follow from how many names each category
 * holds.
 */
#include "app/ProfilePickerRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A row as "+Name" / "-Name" for a collapsed / expanded category and the code
// for a profile, with the text checked separately where it matters.
std::vector<std::string> Shown(const std::vector<TPickerRow>& rows)
{
    std::vector<std::string> shown;
    for (const TPickerRow& row : rows) {
        // Every row must be exactly one of a category header or a profile; a row marked as both or
        // as neither fails here.
        EXPECT_NE(row.Info.IsCategory, row.Info.IsProfile);
        if (row.Info.IsCategory)
            shown.push_back((row.Info.Collapsed ? "+" : "-") + row.Text.toStdString());
        else
            shown.push_back(std::to_string(row.Info.ItemCode));
    }
    return shown;
}

// Inclusive range as strings: Codes(200, 205) gives six entries, Codes(300, 300) gives one.
std::vector<std::string> Codes(int first, int last)
{
    std::vector<std::string> codes;
    for (int code = first; code <= last; ++code)
        codes.push_back(std::to_string(code));
    return codes;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TProfileNames CatalogueNames()
{
    TProfileNames names;
    FillProfileNames(names, ProfileCategories());
    return names;
}

} // namespace

TEST(ProfilePickerRows, FillingEmptiesEveryEntryBeforeEnteringTheCatalogue)
{
    TProfileNames names;
    // Leftovers in the table, including the far corner at [50][50], must be wiped before the
    // catalogue goes in.
    names[3][1] = QStringLiteral("left from an earlier build");
    names[50][50] = QStringLiteral("far corner");
    FillProfileNames(names, ProfileCategories());

    EXPECT_EQ(names[3][0], QStringLiteral("MOV - Quick Time Video (*.mov)"));
    EXPECT_TRUE(names[3][1].isEmpty());
    EXPECT_TRUE(names[50][50].isEmpty());
    // Apple TV (category 2) holds six names at positions 0 to 5, so position 6 stays empty.
    EXPECT_EQ(names[2][5], QStringLiteral("Apple H.264 720p (1280 x 720) (*.mp4)"));
    EXPECT_TRUE(names[2][6].isEmpty());
    EXPECT_TRUE(names[6][0].isEmpty());
    int filled = 0;
    for (const auto& category : names)
        for (const QString& name : category)
            filled += name.isEmpty() ? 0 : 1;
    // 38 is the sum over the six categories, 9 + 5 + 6 + 1 + 10 + 7, the same counts the fully
    // expanded build case lists.
    EXPECT_EQ(filled, 38);
}

TEST(ProfilePickerRows, FillingKeepsToTheTable)
{
    // A category beyond the table and one with more names than the table
    // holds must not write past it.
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("profile %1").arg(i);
    const std::vector<TProfileCategory> categories{{0, QStringLiteral("Many"), many},
                                                   {51, QStringLiteral("Beyond"), {QStringLiteral("x")}},
                                                   {-1, QStringLiteral("Before"), {QStringLiteral("y")}}};
    TProfileNames names;
    FillProfileNames(names, categories);
    // Position 50 is the last one the table holds; names 51 to 59 of the 60 are dropped rather
    // than written past it.
    EXPECT_EQ(names[0][50], QStringLiteral("profile 50"));
    // Categories 51 and -1 lie outside the table, so nothing was entered for them and no profile
    // rows come back.
    EXPECT_TRUE(ProfileRowsOf(names, 51, 49).empty());
    EXPECT_TRUE(ProfileRowsOf(names, -1, 49).empty());
}

struct TBuildCase
{
    const char* name;
    std::set<int> expanded; // categories whose stored state is "expanded"
    std::vector<std::string> rows;
};

class ProfilePickerBuild : public testing::TestWithParam<TBuildCase>
{
};

TEST_P(ProfilePickerBuild, RowsFollowTheFoldStateOfEachCategory)
{
    const TBuildCase& c = GetParam();
    const TProfileNames names = CatalogueNames();
    const std::vector<TPickerRow> rows = BuildPickerRows(
        names, ProfileCategories(), [&c](int category) { return !c.expanded.count(category); });
    EXPECT_EQ(Shown(rows), c.rows);
    // A category carries its index, a profile its FormatCode and its name.
    for (const TPickerRow& row : rows) {
        if (row.Info.IsCategory)
            EXPECT_EQ(row.Text, ProfileCategories().at(size_t(row.Info.ItemCode)).Name);
        else
            EXPECT_EQ(row.Text, names[row.Info.ItemCode / 100][row.Info.ItemCode % 100]);
    }
}

// Each case is named after its name field, so a failure shows which fold state broke.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfilePickerBuild,
    testing::Values(TBuildCase{"everything_collapsed",
                               {},
                               {"+Apple iPod", "+Apple iPhone", "+Apple TV", "+Quick Time Video - MOV",
                                "+General Video formates", "+General Audio formates"}},
                    TBuildCase{"apple_tv_expanded",
                               {2},
                               Join({{"+Apple iPod", "+Apple iPhone", "-Apple TV"},
                                     Codes(200, 205),
                                     {"+Quick Time Video - MOV", "+General Video formates",
                                      "+General Audio formates"}})},
                    TBuildCase{"first_and_last_expanded",
                               {0, 5},
                               Join({{"-Apple iPod"},
                                     Codes(0, 8),
                                     {"+Apple iPhone", "+Apple TV", "+Quick Time Video - MOV",
                                      "+General Video formates", "-General Audio formates"},
                                     Codes(500, 506)})},
                    TBuildCase{"everything_expanded",
                               {0, 1, 2, 3, 4, 5},
                               Join({{"-Apple iPod"},
                                     Codes(0, 8),
                                     {"-Apple iPhone"},
                                     Codes(100, 104),
                                     {"-Apple TV"},
                                     Codes(200, 205),
                                     {"-Quick Time Video - MOV"},
                                     Codes(300, 300),
                                     {"-General Video formates"},
                                     Codes(400, 409),
                                     {"-General Audio formates"},
                                     Codes(500, 506)})}),
    [](const testing::TestParamInfo<TBuildCase>& info) { return std::string(info.param.name); });

TEST(ProfilePickerRows, BuildingShowsPositionsUpTo30AndExpandingUpTo49SkippingGaps)
{
    TProfileNames names;
    for (int position : {0, 2, 30, 31, 49, 50})
        names[4][position] = QStringLiteral("at %1").arg(position);
    // The category's own name list is empty, so its rows come only from what was written into
    // names[4].
    const std::vector<TProfileCategory> categories{{4, QStringLiteral("Sparse"), {}}};

    // Returning false expands the category, so its profiles are listed under it.
    const std::vector<TPickerRow> built = BuildPickerRows(names, categories, [](int) { return false; });
    // Only non-empty positions up to 30 appear: 31 and 49 are left out, and the empty positions 1
    // and 3 to 29 are skipped.
    EXPECT_EQ(Shown(built), (std::vector<std::string>{"-Sparse", "400", "402", "430"}));
    EXPECT_EQ(built[3].Text, QStringLiteral("at 30"));

    // With the expanded limit, positions up to 49 count, so 31 and 49 join while 50 stays out.
    EXPECT_EQ(Shown(ProfileRowsOf(names, 4, LastPositionWhenExpanded)),
              (std::vector<std::string>{"400", "402", "430", "431", "449"}));
}

struct THeightCase
{
    int rows;
    int built;   // as built: its bottom 36 pixels above the edit
    int clicked; // after a click or when opened
    int droppedDown; // the settings editor's, below its edit
};

class ProfilePickerHeight : public testing::TestWithParam<THeightCase>
{
};

// One row count is checked against all three sizing functions; the cases show 20 pixels per row
// plus 20, until each function's own cap takes over (362 as built, 386 when clicked, 247 dropped
// down).
TEST_P(ProfilePickerHeight, GrowsByRowsUpToItsCap)
{
    const THeightCase& c = GetParam();
    EXPECT_EQ(BuiltPickerHeight(c.rows), c.built);
    EXPECT_EQ(ClickedPickerHeight(c.rows), c.clicked);
    EXPECT_EQ(DroppedDownPickerHeight(c.rows), c.droppedDown);
}

// 18 rows make 360 pixels, below the built limit of 363, so the built list
// is one row taller than it is later capped at. Likewise 12 rows (240 pixels,
// within 247) drop down 260 pixels tall, and 13 rows only 247.
INSTANTIATE_TEST_SUITE_P(Cases, ProfilePickerHeight,
                         testing::Values(THeightCase{0, 20, 20, 20}, THeightCase{6, 140, 140, 140},
                                         THeightCase{12, 260, 260, 260}, THeightCase{13, 280, 280, 247},
                                         THeightCase{17, 360, 360, 247}, THeightCase{18, 380, 380, 247},
                                         THeightCase{19, 362, 386, 247}, THeightCase{44, 362, 386, 247}));
