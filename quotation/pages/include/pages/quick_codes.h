// The page frame's quick-code table: the keyboard wizard's quick numbers and the page parameter
// block each one shows.
#pragma once

#include <optional>

#include "formula/shared_records.h"

// The block of a quick number; nothing for a number the table does not know.
std::optional<StockSourceItem> QuickCodeParam(int number);
