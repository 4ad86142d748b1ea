/*
 * Checks the name and shortcut typed for a new page and returns the first problem found, with the
 * field at fault and the text to show. The cheap tests on the strings come before the system page
 * lookup and the caller's isOpen test.
 */
#include "pages/page_name_check.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "pages/system_pages.h"

namespace {

constexpr char kRefusedCharacters[] = "\\/:*\"<>|[]";
constexpr char kEmptyName[] = "页面名称不能为空，请输入。";
constexpr char kBadCharacters[] = "页面名称不能包含下列任何字符之一:\r\\/:*\"<>|";
constexpr char kEmptyShortcut[] = "键盘精灵不能为空，请输入。";
constexpr char kPageOpen[] = "该页面已经打开,无法产生";

bool HasRefusedCharacter(const std::string& name) {
    if (!name.empty() && name[0] == ';') return true;
    for (size_t i = 0; i < name.size();) {
        const size_t n = base::CharLength(name, i);
        // Multi-byte characters are stepped over whole, so a trail byte equal to a backslash does
        // not count. The zero test is needed because strchr also finds the terminator.
        if (n == 1 && std::strchr(kRefusedCharacters, name[i]) && name[i] != '\0') return true;
        i += n;
    }
    return false;
}

}  // namespace

PageNameProblem CheckNewPageName(const std::string& name, const std::string& shortcut,
                                 const std::function<bool(const std::string&)>& isOpen) {
    if (name.empty()) return {PageNameField::kName, kEmptyName};
    if (HasRefusedCharacter(name)) return {PageNameField::kName, kBadCharacters};
    if (shortcut.empty()) return {PageNameField::kShortcut, kEmptyShortcut};
    std::string listing;
    if (IsSystemPageName(name, &listing)) {
        std::string text = "\r\n1、抱歉！\" " + name + " \"是系统页面名称，请换一个名称。";
        text += "\r\n\r\n2、" + listing;
        return {PageNameField::kName, text};
    }
    // An empty isOpen skips this test.
    if (isOpen && isOpen(name)) return {PageNameField::kName, kPageOpen};
    return {};
}
