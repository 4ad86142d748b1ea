/*
 * Keeps the table that pairs page ids with view class names, and a process-wide map from page id
 * to document template. Binding fills the map, lookup reads it, and clearing empties it without
 * deleting a template, since it holds bare pointers.
 */
#include "pages/page_templates.h"

#include <map>

namespace {

std::map<uint16_t, ui::DocTemplate*>& TemplateMap() {
    static std::map<uint16_t, ui::DocTemplate*> map;
    return map;
}

}  // namespace

const std::array<PageTemplateEntry, 8>& PageTemplateOrder() {
    static const std::array<PageTemplateEntry, 8> order = {{
        {kSplitViewPageId, "CQXSplitViewBase"},
        {kQuotePageId, "CViewQuote"},
        {kMultiPageId, "CViewMulti"},
        {kReportPageId, "CViewReport"},
        {kHtmlPageId, "CQXHtmlView"},
        {kDetailPageId, "CViewDetail"},
        {kReportAnalysisPageId, "CViewReportAnalysis"},
        {kFinanceFigurePageId, "CQXGraphicFinanceView"},
    }};
    return order;
}

void BindPageTemplate(int pageId, ui::DocTemplate* pageTemplate) {
    if (!pageTemplate) return;
    // The key is the low 16 bits of the id, here and in the lookup. Binding an id again replaces
    // the earlier template.
    TemplateMap()[uint16_t(pageId)] = pageTemplate;
}

ui::DocTemplate* FindPageTemplate(int pageId) {
    auto it = TemplateMap().find(uint16_t(pageId));
    return it == TemplateMap().end() ? nullptr : it->second;
}

void ClearPageTemplates() { TemplateMap().clear(); }
