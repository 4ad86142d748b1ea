// Where a table's chosen grid-line style is stored: the colour scheme's template file belongs to
// the settings dialogs, which install the writer of its entries ("%s-%i" -> "%i;%i;%i;%s").
#pragma once

#include <functional>
#include <string>

using GridLineSettingWriter = std::function<void(const std::string& key, const std::string& value)>;
void SetGridLineSettingWriter(GridLineSettingWriter writer);
