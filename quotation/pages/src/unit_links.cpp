/*
 * Lets the user pick which analysis units of a page are linked to one unit and stores the choice
 * in the page's settings. EditUnitLinks gathers the units of the whole split tree, puts bands on
 * them, fills a request and hands it to the function set by SetUnitLinkDialogOpener. The choice is
 * read and written under the same key, the unit's number, in the page's entry.
 */
#include "pages/unit_links.h"

#include <cstdio>
#include <cstdlib>

#include "pages/analysis_unit.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "pages/page_settings.h"
#include "ui/messages.h"

namespace {

UnitLinkDialogOpener& Opener() {
    static UnitLinkDialogOpener opener;
    return opener;
}

// Walks the split tree depth first, the first pane before the second; a null pane ends its branch.
void CollectUnits(CViewCutPage* page, std::vector<CQXAnalysisUnit*>* units) {
    if (!page) return;
    if (CQXAnalysisUnit* unit = page->GetAnalysisUnit()) units->push_back(unit);
    CollectUnits(page->GetFirstPane(), units);
    CollectUnits(page->GetSecondPane(), units);
}

std::string UnitKey(uint16_t unit) {
    char key[16];
    std::snprintf(key, sizeof key, "%i", int(unit));
    return key;
}

// The units stored for the unit, without the unit itself.
std::vector<uint16_t> StoredLinks(const PageInfoItem& entry, uint16_t unit) {
    std::vector<std::string> listed;
    CQXPageInfoSetting().ReadPageList(UnitKey(unit), &listed, entry);
    std::vector<uint16_t> linked;
    for (const std::string& text : listed) {
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // Drops text that does not start with a number, values outside 0 to 0xFFFE, and the unit's
        // own number, which UnitLinksText stores first.
        if (end != text.c_str() && n >= 0 && n < 0xFFFF && n != unit) linked.push_back(uint16_t(n));
    }
    return linked;
}

// The band on every unit while the settings run, the edited one highlighted; shown before
// the dialog takes the input.
void ShowBands(const std::vector<CQXAnalysisUnit*>& units, CQXAnalysisUnit* edited, bool on) {
    for (CQXAnalysisUnit* unit : units) {
        if (on) {
            unit->ModifyStyle(0, kUnitCaption | kUnitLinking | (unit == edited ? kUnitCaptionHighlight : 0));
            if (unit->m_hWnd) unit->UpdateWindow();
        } else {
            unit->ModifyStyle(kUnitCaption | kUnitLinking | kUnitCaptionHighlight, 0);
        }
    }
}

}  // namespace

void SetUnitLinkDialogOpener(UnitLinkDialogOpener opener) { Opener() = std::move(opener); }

// Unit 3 linked to 5 and 7 gives "3,5,7,"; without links it gives "3,".
std::string UnitLinksText(uint16_t unit, const std::vector<uint16_t>& linked) {
    std::string text = UnitKey(unit) + ",";
    for (uint16_t other : linked)
        if (other != unit) text += UnitKey(other) + ",";
    return text;
}

bool EditUnitLinks(CViewCutPage& leaf) {
    CQXAnalysisUnit* edited = leaf.GetAnalysisUnit();
    if (!edited || !Opener()) return false;
    std::vector<CQXAnalysisUnit*> units;
    CollectUnits(leaf.GetTopCutPage(), &units);
    const uint16_t number = leaf.GetUnitNumber();
    PageInfoItem entry;
    entry.name = leaf.GetHost()->PageName();

    // The bands go on before the titles are read: with kUnitCaption set, GetTitleText names a unit
    // by its number, so a unit without content also passes the empty-title check below.
    ShowBands(units, edited, true);
    UnitLinkRequest request;
    request.unit = edited;
    request.title = edited->GetTitleText();
    for (CQXAnalysisUnit* unit : units) {
        const std::string title = unit->GetTitleText();
        if (unit != edited && !title.empty()) request.available.push_back({uint16_t(unit->GetUnitNumber()), title});
    }
    request.linked = StoredLinks(entry, number);
    std::vector<uint16_t> chosen;
    const int result = Opener()(request, &chosen);
    ShowBands(units, edited, false);
    if (result != ui::IDOK) return false;
    return CQXPageInfoSetting().WritePageValue(UnitKey(number), UnitLinksText(number, chosen), entry);
}
