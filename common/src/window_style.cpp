/*
 * Reads window styles from an INI file, windowstyle.ini in the settings folder unless another name
 * is given. The current style's name selects the section that LoadStyle reads, while the colour
 * template comes from the section common to the styles.
 */
#include "common/window_style.h"

#include <cstring>

#include "common/app_directory.h"

namespace {

constexpr const char* kStyleSection = "页面风格";

}  // namespace

CQXWindowStyleConfig::CQXWindowStyleConfig(std::string fileName) : fileName_(std::move(fileName)) {
    if (fileName_.empty()) fileName_ = GetAppSubDirectory(kSubDirSetting) + "windowstyle.ini";
}

std::string CQXWindowStyleConfig::GetFileName() { return fileName_; }

std::string CQXWindowStyleConfig::GetCurrentStyle() {
    return GetString(kStyleSection, "当前风格", "");
}

bool CQXWindowStyleConfig::LoadStyle(std::string_view name, WindowStyle* style) {
    if (name.empty() || style == nullptr) return false;
    style->name = std::string(name);
    style->colourTemplate = GetString(kStyleSection, "配色模板", "");
    style->hotKeyTemplate = GetString(name, "快键模板", "");
    style->defaultPage = GetString(name, "默认页面", "市场报价");
    style->indexBar = static_cast<int16_t>(GetInt(name, "指数条", 4096));
    // By now style has been partly overwritten, so a caller must not rely on its old contents
    // after a failure.
    if (style->defaultPage.empty()) return false;
    std::string stock;
    // The value is copied byte for byte into the struct, so one of another size is skipped and
    // defaultStock keeps what it held.
    if (GetBinary(name, "默认股票", &stock) && stock.size() == sizeof(CodeInfo)) {
        std::memcpy(&style->defaultStock, stock.data(), sizeof(CodeInfo));
    }
    return true;
}

bool CQXWindowStyleConfig::LoadCurrentStyle(WindowStyle* style) {
    return LoadStyle(GetCurrentStyle(), style);
}

CQXWindowStyleConfig* GetWindowStyleConfig() {
    static auto* config = new CQXWindowStyleConfig();
    return config;
}
