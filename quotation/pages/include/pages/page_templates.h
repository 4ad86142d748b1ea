// The page templates: one per kind of page view, each bound to a page id. Lookups use the low
// 16 bits of an id, so the quote page's id -1 is the key 0xFFFF.
#pragma once

#include <array>
#include <cstdint>

namespace ui {
class DocTemplate;
}

inline constexpr int kSplitViewPageId = 26043;
inline constexpr int kQuotePageId = -1;
inline constexpr int kMultiPageId = 29867;
inline constexpr int kReportPageId = 26201;
inline constexpr int kHtmlPageId = 30134;
inline constexpr int kDetailPageId = 26023;
inline constexpr int kReportAnalysisPageId = 26024;
inline constexpr int kFinanceFigurePageId = 30649;
// Menu, icon and document strings of every page template.
inline constexpr unsigned kPageTemplateResource = 129;

struct PageTemplateEntry {
    int pageId;
    const char* viewClass;
};
// The eight templates in the order the application registers them; the first is the fallback
// of a page id that no template is bound to, the second also the application's default.
const std::array<PageTemplateEntry, 8>& PageTemplateOrder();

// Binds a template to a page id, replacing an earlier binding of the same key; null is ignored.
void BindPageTemplate(int pageId, ui::DocTemplate* pageTemplate);
ui::DocTemplate* FindPageTemplate(int pageId);
// Forgets every binding (the document manager goes at exit).
void ClearPageTemplates();
