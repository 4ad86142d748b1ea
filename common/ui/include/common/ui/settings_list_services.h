// What the settings lists need of their neighbours: the display settings (colours, fonts,
// options and the setting icons), the page frames (pushing changed settings, page commands, the
// active cut page) and the settings dialogs (system parameter page, line style). The quotation
// client installs one implementation at start; without one the lists only show their items and
// every action leaves everything unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/gdi.h"
#include "ui/image_list.h"
#include "ui/types.h"

// A colour of the display settings as the lists read it.
struct ColourSettingView {
    ui::COLORREF colour = 0;
    int penStyle = -1;  // negative: the colour carries no line
    int penWidth = 0;
};

// A font of the display settings.
struct FontSettingView {
    std::string name;  // the setting's name (GBK)
    ui::LOGFONT font;
};

// An option of the display settings (a setting property by list index).
struct OptionSettingView {
    int kind = 0;            // 1 check option, 2 option edited on the system parameter page
    std::uint32_t mask = 0;  // a check option's bits in the option word
    std::string valueText;   // shown after the item text
};

class SettingsListServices {
  public:
    virtual ~SettingsListServices() = default;

    // ---- display settings ----
    virtual std::optional<ColourSettingView> FindColour(int id) const = 0;
    virtual void SetColour(int id, ui::COLORREF colour) = 0;
    virtual std::optional<FontSettingView> FindFont(int id) const = 0;
    // Makes a font from the description and puts it in place of the setting's font; false when
    // it could not be made (the old font stays).
    virtual bool ReplaceFont(int id, const ui::LOGFONT& font) = 0;
    virtual std::optional<OptionSettingView> FindOption(int index) const = 0;
    virtual std::uint64_t GetOptionWord() const = 0;
    virtual void SetOptionWord(std::uint64_t word) = 0;
    virtual ui::COLORREF GetDisplayBackground() const = 0;  // colour setting 4
    virtual ui::COLORREF GetListBackground() const = 0;
    virtual ui::COLORREF GetCommandTextColour() const = 0;
    // The image list of setting icons, or none.
    virtual const ui::ImageList* GetSettingIcons() const = 0;

    // ---- settings dialogs, modal ----
    // The system parameter page for the option with that index.
    virtual void EditSystemParameter(int index) = 0;
    // The line style of a colour setting; true when accepted.
    virtual bool EditLineStyle(int colourId) = 0;

    // ---- page frames ----
    // The active page frame's window, or 0 when there is none.
    virtual ui::HWND GetActiveFrame() const = 0;
    // Every page frame re-reads the display settings (only called while a frame exists).
    virtual void ApplySettingsToAllFrames() = 0;
    // A page command with its parameter on the active page view of the active page frame.
    virtual void RunPageCommand(ui::UINT command, int param) = 0;
    // Makes the active frame's active cut page the active view; its window, or 0.
    virtual ui::HWND ActivateCutPage() = 0;
};

void SetSettingsListServices(SettingsListServices* services);
SettingsListServices* GetSettingsListServices();
