/*
 * Gives the XP buttons what they need from the frame: the active page frame's window and market,
 * indicator menus read from TechList.ini, and formula lookup in the public data. A button command
 * selects a section of that file, and the section's keys become the menu lines.
 */
#include "frame/xp_button_host.h"

#include "base/path.h"
#include "base/profile.h"
#include "chart/public_data.h"
#include "frame/child_frame.h"
#include "shell/main_frame.h"
#include "ui/menu.h"

namespace {

constexpr int kTechnicalFormula = 1;
constexpr ui::UINT kFirstMenuItem = 1;

}  // namespace

std::string IndicatorListSection(ui::UINT command) {
    switch (command) {
        case kXpTrendIndicators:
            return "趋势指标";
        case kXpOscillatorIndicators:
            return "摆动指标";
        case kXpVolumeIndicators:
            return "量能指标";
        default:
            return std::string();
    }
}

ui::HWND FrameXpButtonServices::GetActiveFrame() const {
    // The cast gives null both without an active child and for a child of another kind.
    auto* frame = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    return frame ? frame->GetSafeHwnd() : 0;
}

bool FrameXpButtonServices::GetCurrentMarket(std::uint16_t* market) const {
    auto* frame = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    const StockUserInfo* current = frame ? frame->GetCurrentStock() : nullptr;
    if (!current || !market) return false;
    *market = current->codeInfo.marketType;
    return true;
}

void FrameXpButtonServices::FillIndicatorMenu(ui::HMENU menu, ui::UINT command) {
    const std::string section = IndicatorListSection(command);
    // An unknown command has an empty section name and leaves the menu as it was.
    if (!menu || section.empty()) return;
    const base::ProfileFile file(base::ProgramFolder() + "TechList.ini");
    // Ids follow the key order from 1, so the third key gets 3 and no line gets 0.
    ui::UINT id = kFirstMenuItem;
    for (const std::string& name : file.KeyNames(section)) {
        std::string formula = file.GetString(section, name, "");
        // A key without a value names its own formula.
        if (formula.empty()) formula = name;
        ui::AppendMenu(menu, ui::MF_STRING, id++, name + "\t" + formula);
    }
}

ui::LPARAM FrameXpButtonServices::FindIndicatorFormula(const std::string& name) const {
    return ui::PackPtr(::GetPublicData()->FindExpValue(name, kTechnicalFormula));
}

void InstallXpButtonServices() {
    // Static because only its address is handed over.
    static FrameXpButtonServices services;
    SetXpButtonServices(&services);
}
