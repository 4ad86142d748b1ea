// The built-in column tables of the dictionary and of the string table.
#pragma once

#include <cstddef>

struct ColumnNameRow {
    int id;
    const char* name;  // null: no string
};
struct ColumnGroupTable {
    const char* group;
    const ColumnNameRow* rows;
    std::size_t count;
};
extern const ColumnGroupTable kColumnGroupTables[];
extern const int kColumnGroupTableCount;
