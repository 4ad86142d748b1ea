// What the XP-look buttons of the main frame ask of the page frames: the active page frame, the
// market of its current instrument, the indicator menus (from TechList.ini) and the indicator
// formulas by name. Installed once by the program's start.
#pragma once

#include <string>

#include "common/ui/xp_button.h"

class FrameXpButtonServices : public XpButtonServices {
  public:
    ui::HWND GetActiveFrame() const override;
    bool GetCurrentMarket(std::uint16_t* market) const override;
    // 28775 trend, 28776 oscillator, 28777 volume and open-interest indicators: the keys of the
    // TechList.ini section of that kind in file order, each an item "name\tformula" (the key is
    // the name, its value the formula; an empty value names the formula by the key).
    void FillIndicatorMenu(ui::HMENU menu, ui::UINT command) override;
    ui::LPARAM FindIndicatorFormula(const std::string& name) const override;
};

// The TechList.ini section of an indicator menu command, "" for any other command.
std::string IndicatorListSection(ui::UINT command);

void InstallXpButtonServices();
