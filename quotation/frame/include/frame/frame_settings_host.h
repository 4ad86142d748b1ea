// What the display settings ask of the page frames (block operations tell the active page
// frame, the settings read its current instrument): installed while the quote service runs.
#pragma once

#include "chart/settings_host.h"

class FrameSettingsHost : public SettingsHost {
  public:
    // "Compile Data" with the code to the active page frame; nothing without one.
    void SendCompileData(int code, std::intptr_t parameter) override;
    bool GetActivePageStock(StockUserInfo** stock) override;
};

void InstallFrameSettingsHost();
void RemoveFrameSettingsHost();
