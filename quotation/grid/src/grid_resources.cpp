// The grid's strings: the built-in column names and the profile section and keys of the sizes.
#include "grid/grid_resources.h"

#include "column_tables.h"

void RegisterGridResources(ui::HINSTANCE module) {
    if (!module) return;
    for (int g = 0; g < kColumnGroupTableCount; ++g) {
        const ColumnGroupTable& table = kColumnGroupTables[g];
        for (std::size_t i = 0; i < table.count; ++i)
            if (table.rows[i].name) module->AddString(ui::UINT(table.rows[i].id), table.rows[i].name);
    }
    module->AddStrings({{30549, "system"}, {30557, "表格行高度"}, {30558, "表格列宽度"}, {30559, "表格头高度"}});
}
