/*
 * Carries the display settings to what is on screen: the control colours go into one shared record
 * for the library, and the page frames, main window and status window are repainted.
 * ApplySettingsToAllFrames() tells the views first and refreshes the colours last.
 * UpdateControlColors() can also be called alone.
 */
#include "frame/frame_colours.h"

#include "chart/public_data.h"
#include "frame/child_frame.h"
#include "shell/formula_binding.h"
#include "shell/main_frame.h"
#include "shell/status_window.h"
#include "ui/window.h"

namespace {

// The library may keep the record's address (mode 1): it lives as long as the process.
LibraryControlColours& Record() {
    static auto* record = new LibraryControlColours;
    return *record;
}

}  // namespace

void UpdateControlColors(int mode) {
    CPublicData* data = GetPublicData();
    if (!data) return;
    LibraryControlColours& record = Record();
    for (int i = 0; i < kControlColourPairs; ++i) {
        // Each pair takes two neighbouring colour items: pair 2 reads the first item's number plus
        // 4 and plus 5. The third slot repeats the first colour.
        const auto first = uint32_t(data->GetColor(int16_t(kControlColourFirstItem + 2 * i)));
        const auto second = uint32_t(data->GetColor(int16_t(kControlColourFirstItem + 2 * i + 1)));
        record.triples[i][0] = first;
        record.triples[i][1] = second;
        record.triples[i][2] = first;
    }
    // The head repeats pair 0, so it is filled after the loop.
    record.head[0] = record.triples[0][0];
    record.head[1] = record.triples[0][1];
    shell::CApiCompile* library = shell::GetApiCompile();
    // The record is already up to date here, so ControlColours() returns the new colours even when
    // no library is bound.
    if (library && library->IsBound()) library->SetControlColor(mode, &record);
}

const LibraryControlColours& ControlColours() { return Record(); }

int ApplySettingsToAllFrames() {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main || !main->GetSafeHwnd()) return 0;
    const std::vector<CQXChildFrame*> frames = CQXChildFrame::AllPageFrames();
    for (CQXChildFrame* frame : frames) {
        // A frame without a window is passed over, and its views are not notified either.
        if (!frame->GetSafeHwnd()) continue;
        const std::vector<PageView*> views = frame->PageViews();
        for (PageView* view : views) view->OnDisplaySettingsChanged();
        // The pages' own child windows (tables, panels) paint in the settings too.
        frame->RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_ALLCHILDREN);
    }
    main->Invalidate();
    if (shell::CQXStatusWnd* status = main->StatusWindow(); status && status->GetSafeHwnd())
        status->Invalidate();
    UpdateControlColors(0);
    return 1;
}
