// The cut page's automatic page switch, its K-line pan mode, the messages it takes from the
// frame and its regions, and what it answers about itself (title, help topic, readiness).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chart/public_data.h"
#include "common/market_vocabulary.h"
#include "pages/cut_page.h"
#include "pages/multi_panes.h"
#include "pages/ranking_grids.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

// Turns pages on a timer, passes messages on to the region or the frame, and answers questions
// about the page. SetAutoSwitchTimer and OnTimer form a loop: each tick stops the timer, sends the
// page a Page Down key and starts the timer again while autoSwitch_ holds, so a changed period
// counts from the next round. The message handlers check for region_ or splitter_ before they use
// it. The title, the help topic and the readiness are worked out from source_, viewType_ and the
// page's parts on each call.
constexpr int kPanModeOff = 6;  // the region's notice codes
constexpr int kPanModeOn = 5;

// The quick kinds of WM_USER+100 and the page commands they run.
ui::UINT QuickKindCommand(ui::WPARAM kind) {
    switch (kind) {
        case 1:
            return 26203;
        case 2:
            return 26204;
        case 3:
            return 26206;
        case 5:
            return 26201;
        case 6:
            return 26202;
        case 7:
            return 26205;
        case 10:
            return 26221;
        default:
            return 0;
    }
}

// Types 4 and 5 are missing here because GetPageTitle words them from the chart's period.
const char* ViewTypeWord(uint32_t viewType) {
    switch (viewType) {
        case 1:
            return "报价表";
        case 2:
            return "排名报价表";
        case 3:
            return "分时走势";
        case 6:
        case 9:
            return "大盘分时走势";
        case 7:
            return "大盘ADM分时走势";
        case 15:
            return "星空图";
        default:
            return "";
    }
}

std::string PeriodName(int period) {
    std::string name;
    // Only the low byte selects the period: 0x0105 is looked up as 0x05. An unknown period gives
    // an empty name.
    if (!GetPeriodTypeInfo(period & 0xFF, nullptr, nullptr, &name, nullptr)) return std::string();
    return name;
}

}  // namespace

// Without a region or a window nothing changes, autoSwitch_ included.
void CViewCutPage::SetAutoSwitchTimer(bool on) {
    if (!region_ || !m_hWnd) return;
    autoSwitch_ = on;
    if (!on) {
        KillTimer(kAutoSwitchTimer);
        return;
    }
    int seconds = 0;
    TavSettingProperty* setting = GetPublicData()->GetSetting(kAutoSwitchSetting);
    // A text that does not start with a number also reads as 0 and so ends up at one second, as
    // does a missing setting.
    if (setting) seconds = std::atoi(setting->value.c_str());
    if (seconds <= 0) {
        // An empty or zero period switches every second, and the setting says so.
        seconds = 1;
        if (setting) setting->value = "1";
    }
    // The timer counts in milliseconds: a setting of "5" gives 5000.
    SetTimer(kAutoSwitchTimer, ui::UINT(seconds) * 1000u);
}

void CViewCutPage::OnTimer(std::uintptr_t id) {
    // A ranking page refreshes by its own timer and switches no pages.
    if (MultiPageState* kept = RankingState()) {
        if (id == kRankingTimer) OnRankingTimer(*this, *kept);
        return;
    }
    if (id != kAutoSwitchTimer) {
        ui::Window::OnTimer(id);
        return;
    }
    // Stopped first, so that no further tick falls due while the page is switching.
    KillTimer(kAutoSwitchTimer);
    HandleKeyDown(ui::VK_NEXT);
    // Handling the key may have turned the switch off or closed the window, so both are tested
    // before the timer starts again.
    if (autoSwitch_ && m_hWnd) SetAutoSwitchTimer(true);
}

// The bits are tested in order: the pass-on bit wins over the toggle, and any other code goes to
// the region only with a non-zero lParam. The answer is 0 in each case.
ui::LRESULT CViewCutPage::OnPanModeMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (wParam & kPanModeToRegion) {
        if (region_) region_->OnViewMessage(int(kPanModeToRegion), intptr_t(lParam));
        return 0;
    }
    if ((wParam & kPanModeToggle) && region_) {
        if (IsPanning()) {
            // Here and below the style changes before the notice goes out, so the region already
            // has its new style when it hears of the mode.
            region_->ModifyRegionStyle(0, kRegionStylePanMode);
            region_->OnViewMessage(kPanModeOff, 0);
        } else {
            GetHost()->ShowPanModeNotice();
            region_->ModifyRegionStyle(kRegionStylePanMode, 0);
            region_->OnViewMessage(kPanModeOn, 0);
        }
        return 0;
    }
    if (lParam && region_) region_->OnViewMessage(int(wParam), intptr_t(lParam));
    return 0;
}

ui::LRESULT CViewCutPage::OnQuickKindMessage(ui::WPARAM kind, ui::LPARAM) {
    // Kinds without a command, such as 4, give 0 and send nothing; kind 5 sends 26201.
    if (const ui::UINT command = QuickKindCommand(kind)) GetHost()->SendFrameCommand(command);
    return 0;
}

ui::LRESULT CViewCutPage::OnRegionMessage(ui::WPARAM wParam, ui::LPARAM lParam) {
    // -1 tells the sender that there is no region; any other answer is the region's own.
    if (!region_) return -1;
    return region_->OnViewMessage(int(wParam), intptr_t(lParam));
}

ui::LRESULT CViewCutPage::OnRemoveSplitterMessage(ui::WPARAM, ui::LPARAM) {
    if (splitter_) UnsplitPage(0);
    return 0;
}

ui::LRESULT CViewCutPage::OnRelayoutMessage(ui::WPARAM, ui::LPARAM) {
    LayoutContent();
    if (m_hWnd) Invalidate(false);
    return 0;
}

ui::LRESULT CViewCutPage::OnIsFrameActiveMessage(ui::WPARAM, ui::LPARAM) {
    return GetHost()->IsFrameActive(this) ? 1 : 0;
}

// A page without a code has no title. With the name "ABC", the code "600000" and view type 3 the
// result is " ABC-600000 分时走势 ", with a blank at each end. Longer texts are cut to 159 bytes.
std::string CViewCutPage::GetPageTitle() const {
    if (source_.code.IsEmpty()) return std::string();
    std::string word = ViewTypeWord(viewType_);
    if (viewType_ == 4) word = PeriodName(GetPeriod());
    if (viewType_ == 5) word = std::string("大盘") + PeriodName(GetPeriod());
    // The name may fill its field without a terminator, so its length is bounded by the field.
    const std::string name(source_.name, strnlen(source_.name, sizeof source_.name));
    char text[160];
    std::snprintf(text, sizeof text, " %s-%s %s ", name.c_str(), source_.code.GetCode().c_str(),
                  word.c_str());
    return text;
}

// The kind of the page's parameter picks the topic, and -1 means there is none. Of the numbers 130
// to 137, the last test leaves out only 133.
int CViewCutPage::GetHelpCommandId() const {
    const int32_t k = source_.word;
    if (k == kKindIndexKLine || k == kKindTechnical) return 30863;
    if (k == kKindTrend || k == kKindTickChart || k == kKindMultiDayTrend) return 30864;
    if ((k >= 130 && k <= 132) || (k >= 134 && k <= 137) || k == 144 || k == 153 || k == 272)
        return 30862;
    return -1;
}

// A page without a parent, a divided one or one with a table is ready at once. For other panes the
// view type decides: 2 is ready, 4 is not, and 0 is ready only if there is a region.
bool CViewCutPage::IsPaneReady() const {
    if (!parentPage_ || splitter_ || table_) return true;
    if (region_ || viewType_ != 0) {
        const bool trend = (viewType_ >= 3 && viewType_ <= 7) || viewType_ == 9 ||
                           viewType_ == 15 || viewType_ == 17;
        return !trend;
    }
    return false;
}

// Follows the parents upwards; a page without a parent answers itself, so the result is not null.
CViewCutPage* CViewCutPage::GetTopCutPage() {
    CViewCutPage* page = this;
    while (page->parentPage_) page = page->parentPage_;
    return page;
}
