/*
 * Replaces a placeholder item in a popup menu with the fields that the profile lists for each star
 * chart axis. An axis owns twenty consecutive command ids, and each id serves both as the profile
 * key and as the menu command. FieldText supplies the caption, and fields without one are left
 * out.
 */
#include "pages/star_axis_menus.h"

#include <string>
#include <utility>
#include <vector>

#include "base/app_profile.h"
#include "common/app_directory.h"
#include "grid/column_dictionary.h"
#include "regions/star_field_region.h"
#include "ui/resources.h"

namespace {

constexpr int kAxisEntries = 20;

// A field's name: its string resource, else the quote tables' column name.
std::string FieldText(int field) {
    std::string text;
    if (ui::LoadString(ui::UINT(field), &text) && !text.empty()) return text;
    // The range is tested before the cast, since a larger number would wrap round to another
    // column's id.
    if (field > 0 && field <= 0xFFFF && HasColumnDef(uint16_t(field))) return GetColumnName(uint16_t(field));
    return std::string();
}

void FillAxis(ui::Menu* menu, ui::UINT first, const char* section) {
    base::AppProfile* profile = GetApplicationProfile();
    if (!profile) return;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        ui::Menu* sub = menu->GetSubMenu(i);
        if (!sub) continue;
        int at = -1;
        // The placeholder is the item that carries the axis's first command; nested submenus are
        // passed over.
        for (int p = 0; p < sub->GetMenuItemCount(); ++p)
            if (!sub->GetSubMenu(p) && sub->GetMenuItemID(p) == first) at = p;
        if (at < 0) continue;
        std::vector<std::pair<ui::UINT, std::string>> entries;
        for (int e = 0; e < kAxisEntries; ++e) {
            // With a first command of 1000, entry 3 is read from key "1003". Skipped entries leave
            // gaps, so a command keeps its number.
            const ui::UINT command = first + ui::UINT(e);
            const int field = profile->GetProfileInt(section, std::to_string(command), 0);
            if (field == 0) continue;
            std::string text = FieldText(field);
            if (!text.empty()) entries.emplace_back(command, std::move(text));
        }
        // With nothing to offer, the placeholder stays.
        if (entries.empty()) return;
        sub->DeleteMenu(ui::UINT(at), ui::MF_BYPOSITION);
        // Entries fill the freed place in order: with at = 2, three of them land at 2, 3 and 4.
        for (const auto& [command, text] : entries)
            sub->InsertMenu(ui::UINT(at++), ui::MF_BYPOSITION | ui::MF_STRING, command, text);
        return;
    }
}

}  // namespace

void FillStarAxisMenus(ui::Menu* menu) {
    if (!menu) return;
    FillAxis(menu, kCmdStarXFirst, kStarSectionX);
    FillAxis(menu, kCmdStarYFirst, kStarSectionY);
}
