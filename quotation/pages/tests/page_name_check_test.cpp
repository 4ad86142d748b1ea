/*
 * Checks which names and shortcuts a new page may have. CheckNewPageName gets a callback that
 * tells whether a page is already open, and its answer names the field at fault and carries the
 * message.
 */
#include "pages/page_name_check.h"

#include <gtest/gtest.h>

namespace {

TEST(PageNameCheck, NamesAreCheckedByCharacters) {
    // Reports no page as open, so that only the texts decide.
    auto closed = [](const std::string&) { return false; };
    // "墊" and "億" end with the bytes 0x5C and 0x7C: whole characters, accepted.
    for (const char* good : {"我的报价", "墊付", "億元", "what?"})
        EXPECT_TRUE(CheckNewPageName(good, "WD", closed).ok()) << good;
    for (const char* bad : {"a/b", "a\\b", "x:y", "a*", "a\"b", "<a>", "a|b", "[报价]", ";报价"}) {
        const PageNameProblem p = CheckNewPageName(bad, "WD", closed);
        EXPECT_EQ(p.field, PageNameField::kName) << bad;
        // rfind with position 0 looks at the start only, so this tests for a prefix.
        EXPECT_EQ(p.message.rfind("页面名称不能包含", 0), 0u) << bad;
    }
    // A semicolon is refused only as the first character, as in the list above.
    EXPECT_TRUE(CheckNewPageName("a;b", "WD", closed).ok());
    EXPECT_EQ(CheckNewPageName("", "WD", closed).field, PageNameField::kName);
    EXPECT_EQ(CheckNewPageName("我的", "", closed).field, PageNameField::kShortcut);
    const PageNameProblem system = CheckNewPageName("技术分析", "JSFX", closed);
    EXPECT_EQ(system.field, PageNameField::kName);
    EXPECT_NE(system.message.find("是系统页面名称"), std::string::npos);
    EXPECT_NE(system.message.find("(18)、综合报价"), std::string::npos);
    EXPECT_EQ(CheckNewPageName("我的", "WD", [](const std::string&) { return true; }).message,
              "该页面已经打开,无法产生");
}

}  // namespace
