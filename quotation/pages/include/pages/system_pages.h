// The pages built into the program: fixed names and page ids that no user page may take.
#pragma once

#include <string>
#include <string_view>

struct PageInfoItem;

// True when the name is a system page's, ignoring case. With `listing` every system page is
// appended to it, numbered, whatever the answer.
bool IsSystemPageName(std::string_view name, std::string* listing = nullptr);
// True when the entry bears a system page's name (see IsSystemPageName).
bool IsSystemPage(const PageInfoItem& entry, std::string* listing = nullptr);
// The page id of a system page's name (its extension, from the last ".", left out), ignoring
// case; 0 for none. The technical-analysis page has -1.
int GetSystemPageId(std::string_view name);
// The name of a system page id, or "".
std::string GetSystemPageName(int pageId);
