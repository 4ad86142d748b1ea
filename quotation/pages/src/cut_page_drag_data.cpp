// "Compile Drag Data" for a cut page's region: a formula the library, the wizard or a menu chose
// goes to the region as a chosen indicator; a combination chosen by its name lays the region's
// panes out as the combination says.
#include <string>
#include <vector>

#include "base/text.h"
#include "pages/cut_page.h"
#include "pages/cut_page_host.h"
#include "regions/tech_analysis.h"

namespace {

constexpr uintptr_t kDragFormulaChosen = 0x1002;
constexpr uintptr_t kDragFormulaLast = 0x1004;
constexpr uintptr_t kDragTextChosen = 0x1006;
constexpr uintptr_t kDragNothing = 4111;

// "VOL;MACD,KDJ": panes separated by ";", the indicators of one pane by ",".
PaneLayout LayoutOfCombination(const std::string& value) {
    PaneLayout layout;
    for (const std::string& pane : base::SplitText(value, ';')) {
        std::vector<std::string> names;
        for (const std::string& name : base::SplitText(pane, ','))
            if (std::string trimmed = base::TrimText(name); !trimmed.empty()) names.push_back(std::move(trimmed));
        if (!names.empty()) layout.push_back(std::move(names));
    }
    return layout;
}

}  // namespace

int CViewCutPage::OnCompileDragData(uintptr_t kind, const void* record) {
    if (kind == kDragNothing) return 0;
    if (!record) {
        if (m_hWnd) Invalidate(false);
        return 0;
    }
    if (!region_) return 0;
    if (kind >= kDragFormulaChosen && kind <= kDragFormulaLast) {
        // The formula goes in a chosen-indicator record: the region places it by its kind.
        DroppedItem item;
        item.kind = DropKind::kFormulaChosen;
        item.formula = static_cast<const CExpression*>(record);
        return region_->OnViewMessage(int(kDragFormulaChosen), intptr_t(&item)) ? 1 : 0;
    }
    if (kind == kDragTextChosen) {
        // Only a combination's name means anything to a chart; other texts are no formula and
        // are never handed on as one.
        const std::string name = static_cast<const char*>(record);
        PaneLayout layout = LayoutOfCombination(GetHost()->TechUnionValue(name));
        if (layout.empty()) return 0;
        return region_->OnViewMessage(kViewSetPaneLayout, intptr_t(&layout)) ? 1 : 0;
    }
    return 0;
}
