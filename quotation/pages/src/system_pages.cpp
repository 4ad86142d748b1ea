/*
 * Holds the fixed table of built-in pages and translates between their names and ids. Name
 * comparison ignores case, and the table's order is also the order of the printed listing. The
 * lookups are plain searches that keep no state.
 */
#include "pages/system_pages.h"

#include <array>
#include <cstdio>

#include "base/text.h"
#include "pages/page_settings.h"

namespace {

struct SystemPage {
    int id;
    const char* name;
};

constexpr std::array<SystemPage, 18> kSystemPages = {{
    {26201, "市场报价"},
    {28691, "浏览器"},
    {30649, "财务图示"},
    {26025, "财务分析"},
    {26024, "报表分析"},
    {26023, "明细表"},
    {26043, "综合分析"},
    {26041, "数据搜索页面"},
    {26040, "特色资料浏览"},
    {28491, "资料浏览"},
    {28497, "新拆分框架"},
    {28496, "信息树浏览"},
    {30134, "主菜单"},
    {29867, "多图组合"},
    {28791, "板块热点追踪"},
    {-1, "技术分析"},
    {29910, "两股对比"},
    {27189, "综合报价"},
}};

}  // namespace

bool IsSystemPageName(std::string_view name, std::string* listing) {
    bool found = false;
    if (listing) *listing += "以下为系统页面名称:\r\n";
    int number = 0;
    for (const SystemPage& page : kSystemPages) {
        if (base::CompareNoCase(name, page.name) == 0) {
            found = true;
            // Without a listing the first match ends the search; with one the loop must run on so
            // that the text is complete. Text is appended to what the string already holds.
            if (!listing) return true;
        }
        if (listing) {
            char line[96];
            std::snprintf(line, sizeof line, "   (%2i)、%s\r\n", ++number, page.name);
            *listing += line;
        }
    }
    return found;
}

bool IsSystemPage(const PageInfoItem& entry, std::string* listing) {
    return IsSystemPageName(entry.name, listing);
}

int GetSystemPageId(std::string_view name) {
    // The last extension is cut off, so "a.b.c" is looked up as "a.b". IsSystemPageName does no
    // such cutting.
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    for (const SystemPage& page : kSystemPages)
        if (base::CompareNoCase(name, page.name) == 0) return page.id;
    // 0 means not found. Callers must not test for a positive id, because "技术分析" has the id -1.
    return 0;
}

std::string GetSystemPageName(int pageId) {
    for (const SystemPage& page : kSystemPages)
        if (page.id == pageId) return page.name;
    return std::string();
}
