// The states of the cut page's chart and panel commands in menus and tool bars.
#include "chart/public_data.h"
#include "pages/cool_tab.h"
#include "pages/cut_page.h"

namespace {

constexpr ui::UINT kLineTypeFirst = 28724;
constexpr ui::UINT kLineTypeLast = 28730;
constexpr ui::UINT kLineTypeRelated = 28736;
constexpr ui::UINT kStatisticsCommand = 28716;
constexpr ui::UINT kScaleModeFirst = 28748;
constexpr ui::UINT kScaleModeSecond = 28749;
constexpr ui::UINT kScaleDependent = 28731;
constexpr ui::UINT kIndicatorPaneCommand = 28751;
constexpr ui::UINT kExpertPaneCommand = 28750;
constexpr ui::UINT kBackwardExRightsCommand = 29937;  // "后复权"
constexpr uint32_t kChartOptionBackwardExRights = 0x80000;
constexpr uint32_t kViewStylePanelTabs = 0x2;

// Types 4 and 5 pass here; the commands below that also accept type 3 or 6 test for it themselves.
bool IsTechnicalType(uint32_t type) { return type == 4 || type == 5; }

}  // namespace

void CViewCutPage::OnUpdateChartCommand(ui::CmdUI* cmd) {
    if (!region_) return;
    const ui::UINT id = cmd->m_nID;
    const bool technical = IsTechnicalType(viewType_);
    // Ids 28724 to 28730 and 28736 match no case below, so the radio mark is all they get. 28731
    // lies between them but is handled as an enabled state instead.
    if (technical && ((id >= kLineTypeFirst && id <= kLineTypeLast) || id == kLineTypeRelated))
        cmd->SetRadio(region_->IsCommandChecked(id));
    switch (id) {
        case kStatisticsCommand:
            cmd->Enable(viewType_ >= 3 && viewType_ <= 7);
            break;
        case kScaleModeFirst:
        case kScaleModeSecond:
            // The region reports its scale mode as a command id, so it compares directly with the
            // menu item. With view type 3 both marks are cleared without asking the region.
            cmd->SetRadio(technical && region_->GetScaleModeCommand() == int(id));
            break;
        case kScaleDependent:
            cmd->Enable(technical && region_->GetScaleModeCommand() == int(kScaleModeSecond));
            break;
        case kIndicatorPaneCommand: {
            const IndicatorPane pane = technical ? region_->GetIndicatorPane() : IndicatorPane::kNone;
            cmd->Enable(pane != IndicatorPane::kNone);
            // The label names what a click will do, so a shown pane reads "hide". With no pane the
            // item is disabled and its text stays untouched.
            if (pane != IndicatorPane::kNone)
                cmd->SetText(pane == IndicatorPane::kShown ? "隐藏指标" : "显示指标");
            break;
        }
        case kExpertPaneCommand:
            cmd->Enable(technical && region_->HasExpertPane());
            break;
        case kBackwardExRightsCommand:
            // The flag comes from the shared public data, not from this page. Outside types 4 and
            // 5 the mark is left alone, unlike the scale modes.
            if (technical) cmd->SetRadio((GetPublicData()->chartOptions & kChartOptionBackwardExRights) != 0);
            break;
        default:
            break;
    }
}

void CViewCutPage::OnUpdatePanelCommand(ui::CmdUI* cmd) {
    if (TestViewStyle(kViewStylePanelTabs)) return;
    // The panel is this right panel's own, else the partner's; the tabs are its page's.
    const CViewCutPage* owner = role_ == PageRole::kRightPanel ? this : partner_;
    if (!owner || !owner->region_) return;
    const ui::UINT id = cmd->m_nID;
    const CTavCoolTab* strip = owner->tabStrip_.get();
    // A tab carries its command id as a pointer-sized value, so the id is cast for the search.
    // Index 0 is a valid hit; a missing strip disables the command.
    cmd->Enable(strip && strip->FindTabByData(reinterpret_cast<void*>(uintptr_t(id))) >= 0);
    cmd->SetCheck(owner->region_->GetFirstPanelCommand() == int(id) ? 1 : 0);
}

void CViewCutPage::EnableCommandUI(ui::CmdUI* cmd) { cmd->Enable(true); }

void CViewCutPage::UpdateLineCommandUI(ui::CmdUI* cmd) {
    const bool chart = viewType_ == 3 || IsTechnicalType(viewType_);
    cmd->Enable(chart && region_ && region_->AllowsLineCommands());
}
