// The named window styles of the quotation client ("windowstyle.ini" in the Setting folder):
// colour template, hot-key template, the page opened first, the instrument shown first and the
// index bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/code_info.h"
#include "common/config_store.h"

struct WindowStyle {
    std::string name;
    std::string colourTemplate;  // one value for all styles
    std::string hotKeyTemplate;
    std::string defaultPage;
    CodeInfo defaultStock;  // set only from a stored value of exactly 8 bytes
    int16_t indexBar = 0;
};

class CQXWindowStyleConfig : public CQXConfigBase {
  public:
    // An empty name means "windowstyle.ini" in the Setting folder.
    explicit CQXWindowStyleConfig(std::string fileName = {});

    std::string GetFileName() override;

    // "页面风格" / "当前风格".
    std::string GetCurrentStyle();
    // False for an empty name, and (with the other fields filled) for an empty default page.
    bool LoadStyle(std::string_view name, WindowStyle* style);
    bool LoadCurrentStyle(WindowStyle* style);

  private:
    std::string fileName_;
};

// The process-wide instance on the default file, made on first use; it lives until the process
// ends.
CQXWindowStyleConfig* GetWindowStyleConfig();
