/*
 * Builds the profile picker's rows from a 51 by 51 table of profile names filled from the
 * catalogue. Each category row carries its index, each profile row carries its format code, and an
 * empty name leaves a gap that shows no row. The height functions turn a row count into pixel
 * heights, each with its own cap for the built, clicked and dropped-down lists.
 */
#include "app/ProfilePickerRows.h"

#include <algorithm>

namespace {

constexpr int BuiltHeightLimit = 363; // rows up to this many pixels grow the list
constexpr int BuiltHeightCapped = 362;
constexpr int ClickedHeightCap = 386;
constexpr int DroppedDownHeightCap = 247;

} // namespace

void FillProfileNames(TProfileNames& names, const std::vector<TProfileCategory>& categories)
{
    for (auto& category : names)
        category.fill(QString());
    for (const TProfileCategory& category : categories) {
        // Categories whose index falls outside the table are skipped, and names past position 50
        // are dropped. If a category index appears twice, the later category overwrites the
        // earlier names position by position.
        if (category.Index < 0 || category.Index >= ProfileNamesSize)
            continue;
        const int count = std::min<int>(int(category.ProfileNames.size()), ProfileNamesSize);
        for (int position = 0; position < count; ++position)
            names[category.Index][position] = category.ProfileNames[position];
    }
}

std::vector<TPickerRow> ProfileRowsOf(const TProfileNames& names, int categoryIndex, int lastPosition)
{
    std::vector<TPickerRow> rows;
    if (categoryIndex < 0 || categoryIndex >= ProfileNamesSize)
        return rows;
    // Clamped, so a large lastPosition stops at position 50; a negative one gives no rows.
    const int last = std::min(lastPosition, ProfileNamesSize - 1);
    for (int position = 0; position <= last; ++position) {
        const QString& name = names[categoryIndex][position];
        if (name.isEmpty())
            continue;
        TItemInfo info;
        info.IsProfile = true;
        info.ItemCode = FormatCodeOf(categoryIndex, position);
        rows.push_back({name, info});
    }
    return rows;
}

std::vector<TPickerRow> BuildPickerRows(const TProfileNames& names,
                                        const std::vector<TProfileCategory>& categories,
                                        const std::function<bool(int)>& collapsed)
{
    std::vector<TPickerRow> rows;
    for (const TProfileCategory& category : categories) {
        TItemInfo info;
        info.IsCategory = true;
        info.ItemCode = category.Index;
        info.Collapsed = collapsed(category.Index);
        rows.push_back({category.Name, info});
        if (!info.Collapsed)
            for (TPickerRow& row : ProfileRowsOf(names, category.Index, LastPositionWhenBuilt))
                rows.push_back(std::move(row));
    }
    return rows;
}

int BuiltPickerHeight(int rowCount)
{
    // Five rows: 100 < 363, so the height is 120 pixels, one row more than the list holds.
    // Nineteen rows: 380, so the height is the capped 362.
    return rowCount * PickerRowHeight < BuiltHeightLimit ? (rowCount + 1) * PickerRowHeight
                                                         : BuiltHeightCapped;
}

int ClickedPickerHeight(int rowCount)
{
    // Nineteen rows give min(400, 386) = 386; five rows give 120.
    return std::min(rowCount * PickerRowHeight + PickerRowHeight, ClickedHeightCap);
}

int DroppedDownPickerHeight(int rowCount)
{
    // Five rows give 120; thirteen rows (260 > 247) give 247.
    return rowCount * PickerRowHeight <= DroppedDownHeightCap ? rowCount * PickerRowHeight + PickerRowHeight
                                                              : DroppedDownHeightCap;
}
