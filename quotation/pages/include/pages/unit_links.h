// The link settings of a split-view page's units: while they run every unit that shows a
// content names itself in its caption band ("分析单元：%i"), the edited unit's band in the tip
// colours; the dialog chooses the units the edited one passes its instrument to, and the
// choice is kept in the page settings under the unit's number, where the units' instrument
// changes read it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQXAnalysisUnit;
class CViewCutPage;

struct UnitLinkChoice {
    uint16_t unit = 0;
    std::string title;  // the unit's caption
};

// What the link dialog is opened with: the edited unit (its parent window), its caption, the
// other units that show a content (pane order) and those it is linked to now.
struct UnitLinkRequest {
    CQXAnalysisUnit* unit = nullptr;
    std::string title;
    std::vector<UnitLinkChoice> available;
    std::vector<uint16_t> linked;
};

// The dialogs set the opener at start-up; it answers IDOK with *linked the chosen units in
// their order, else the dialog's result. Without an opener nothing opens.
using UnitLinkDialogOpener = std::function<int(const UnitLinkRequest&, std::vector<uint16_t>* linked)>;
void SetUnitLinkDialogOpener(UnitLinkDialogOpener opener);

// Runs the link settings for the unit of the leaf; true when new links were stored. The unit
// itself is stored first, so that its own content follows its instrument changes too and an
// empty choice links it to no other unit.
bool EditUnitLinks(CViewCutPage& leaf);

// The text stored for a unit's links ("2,3,7,").
std::string UnitLinksText(uint16_t unit, const std::vector<uint16_t>& linked);
