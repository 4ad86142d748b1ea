// The grid's strings: the built-in column names and the profile section and keys of the sizes;
// and the quote table's cell and header menus.
#include "grid/grid_resources.h"

#include "column_tables.h"
#include "common/ui/dialog_pictures.h"
#include "grid/column_setting_dialog.h"
#include "grid/table_setting_dialog.h"
#include "grid/quote_table.h"
#include "ui/menu.h"

// Adds the strings, menus, dialogs and cursors to the given module; a null module is ignored. It
// has to run before code that loads any of them by number.
void RegisterGridResources(ui::HINSTANCE module) {
    if (!module) return;
    for (int g = 0; g < kColumnGroupTableCount; ++g) {
        const ColumnGroupTable& table = kColumnGroupTables[g];
        // Rows without a name are passed over, so no string is added for their id.
        for (std::size_t i = 0; i < table.count; ++i)
            if (table.rows[i].name) module->AddString(ui::UINT(table.rows[i].id), table.rows[i].name);
    }
    // The section and the row and header height keys are also spelled out in EndRowSizing, which
    // does not read them from here. A change to one spelling must be made in both places, or sizes
    // are saved under another key.
    module->AddStrings({{30549, "system"}, {30557, "表格行高度"}, {30558, "表格列宽度"}, {30559, "表格头高度"}});

    using ui::MenuItem;
    using ui::MenuSeparator;
    using ui::Popup;
    // The cell menu's popup takes the column sets after its first item.
    ui::AddMenuTemplate(module, {kCellMenuId, {Popup("字段分组选择", {MenuItem("设置显示字段", kCmdTableSettings),
                                                                   MenuSeparator()})}});
    // Sorting, grid lines, alignment and settings are kept in separate groups. The command
    // constants tie each item to its handler, so items can be reordered freely.
    ui::AddMenuTemplate(module, {kHeaderMenuId,
                                 {Popup("表格", {MenuItem("升序排列", kCmdSortAscending),
                                                 MenuItem("降序排列", kCmdSortDescending), MenuSeparator(),
                                                 MenuItem("横向表格线", kCmdHorzLines),
                                                 MenuItem("纵向表格线", kCmdVertLines),
                                                 MenuItem("纵横表格线", kCmdBothLines),
                                                 MenuItem("无表格线", kCmdNoLines), MenuSeparator(),
                                                 MenuItem("左对齐", kCmdLeftAlign),
                                                 MenuItem("右对齐", kCmdRightAlign),
                                                 MenuItem("居中", kCmdCentre), MenuSeparator(),
                                                 MenuItem("字段设置...", kCmdColumnSettings),
                                                 MenuItem("打印表格", kCmdPrintTable)})}});
    RegisterColumnSettingDialog(module);
    RegisterTableSettingDialog(module);
    // The flag picks between the two drag pictures, one for each cursor id.
    module->AddCursor(kTableCursorDragInside, DragCursorPicture(true));
    module->AddCursor(kTableCursorDragOutside, DragCursorPicture(false));
}
