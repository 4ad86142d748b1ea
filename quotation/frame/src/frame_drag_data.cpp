// The page frame's "Compile Drag Data": what the keyboard wizard and the formula library hand
// back (an instrument, a block, a formula, a page, a page source, a period, a broker seat).
#include <cstring>
#include <string>

#include "formula/shared_records.h"
#include "common/ui/period_switch.h"
#include "frame/child_frame.h"
#include "frame/drag_periods.h"
#include "frame/frame_windows.h"
#include "frame/keyboard_wizard.h"
#include "ui/messages.h"

namespace {

// Kinds of "Compile Drag Data".
enum DragKind : ui::WPARAM {
    kDragWizardChoice = 0x1000,
    kDragIndicatorChosen = 0x1002,
    kDragFormulaFirst = 0x1003,
    kDragFormulaSecond = 0x1004,
    kDragBlockChoice = 0x1005,
    kDragText = 0x1006,
    kDragPageEntry = 0x1008,
    kDragFormulaComing = 0x100B,  // the formula follows as 0x1002
    kDragBrokerSeat = 0x100D,
    kDragPageSource = 0x1011,
    kDragPeriodText = 0x1012,
};

constexpr std::size_t kBrokerSeatLength = 4;

}  // namespace

ui::LRESULT CQXChildFrame::OnCompileDragData(ui::WPARAM kind, ui::LPARAM lParam) {
    PageView* view = GetActivePageView();
    switch (kind) {
        case kDragWizardChoice:
        case kDragBlockChoice: {
            const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
            if (result && view) view->OnWizardResult(*result);
            return 0;
        }
        case kDragText: {
            // Its senders pass the address of the text itself.
            const char* text = ui::UnpackPtr<const char>(lParam);
            if (text && view) view->OnTextChosen(text);
            return 0;
        }
        case kDragPageEntry: {
            // A page shortcut typed in the wizard: its text is the registered page's name.
            const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
            if (result && result->HasText()) OpenWizardPage(std::string(result->text, ::strnlen(result->text, sizeof result->text)));
            return 0;
        }
        case kDragIndicatorChosen:
        case kDragFormulaFirst:
        case kDragFormulaSecond:
            if (lParam && view) view->OnFormulaChosen(kind, ui::UnpackPtr<void>(lParam));
            return 0;
        case kDragFormulaComing:
            // Carries nothing to show: the formula itself comes next.
            return 0;
        case kDragBrokerSeat: {
            const char* seat = ui::UnpackPtr<const char>(lParam);
            if (!seat) return 0;
            char copy[kBrokerSeatLength] = {};
            std::memcpy(copy, seat, ::strnlen(seat, kBrokerSeatLength));
            return ShowBrokerSeat(copy, this);
        }
        case kDragPageSource: {
            // The entry's page source: the page code is the command that opens it, and the page
            // that opens reads the source from the frame.
            const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
            if (!result || result->item.word <= 0) return 0;
            *GetPageSource() = result->item;
            SendMessage(ui::WM_COMMAND, ui::WPARAM(result->item.word), 0);
            return 0;
        }
        case kDragPeriodText: {
            const auto* result = ui::UnpackPtr<const WizardResultData>(lParam);
            if (!result) return 0;
            const std::optional<PeriodChoice> period = PeriodChoiceOfText(result->text, sizeof result->text);
            SendMessage(ui::WM_COMMAND, kCmdTechnicalAnalysis, 0);
            if (!period) return 0;
            if (period->multiKind) {
                // The kind and count are given: the command must not ask for them.
                CMultiPeriodPromptGuard guard;
                StoreMultiPeriod(*period->multiKind, period->count);
                SendMessage(ui::WM_COMMAND, period->command, 0);
            } else {
                SendMessage(ui::WM_COMMAND, period->command, 0);
            }
            return 0;
        }
        default:
            return 0;
    }
}
