// The bar-record maintenance dialog of the technical-analysis regions: the page view opens it on
// a region's bars; the regions tell it when they are the ones it edits and when they go.
#include "regions/tech_analysis.h"

#include "chart/chart_view.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/types.h"
#include "ui/window.h"

namespace {

constexpr char kCompileDataMessage[] = "Compile Data";

ui::HWND& MaintenanceDialog() {
    static ui::HWND window = 0;
    return window;
}

}  // namespace

ui::HWND CCutTechAnalysis::GetMaintenanceDialog() {
    ui::HWND& window = MaintenanceDialog();
    if (window && !ui::IsWindow(window)) window = 0;
    return window;
}

void CCutTechAnalysis::SetMaintenanceDialog(ui::HWND window) { MaintenanceDialog() = window; }

void CCutTechAnalysis::NotifyMaintenanceDialog(const CCutTechAnalysis* region) {
    const ui::HWND window = GetMaintenanceDialog();
    if (!window) return;
    static const ui::UINT message = ui::RegisterWindowMessage(kCompileDataMessage);
    ui::SendMessage(window, message, 0, ui::PackPtr(region));
}

int CCutTechAnalysis::OpenMaintenanceDialog() {
    if (const ui::HWND open = GetMaintenanceDialog()) {
        ui::SetFocus(open);
        return 1;
    }
    if (!view_) return 1;
    DataEditRequest request;
    request.region = this;
    if (view_->SendViewMessage(int(kCommandEditBars), &request) && request.window)
        SetMaintenanceDialog(request.window);
    return 1;
}
