// The customisable tool bars of the main frame: button information rebuilt from the loaded
// tool-bar resource, the text-label and icon-size options, and their state kept in the
// registry store beside the frame's bar state.
//
// The XP-look bar of the shared controls (CQXCJToolBar) already derives from the window layer's
// bar, so the customisable bar is built on it here.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/ui/xp_toolbar.h"

namespace shell {

enum class TextLabelMode : int { kLabels = 0, kSelectiveRight = 1, kNone = 2 };
enum class IconSizeMode : int { kSmall = 0, kLarge = 1 };

class CToolBarEx : public CQXCJToolBar {
  public:
    struct CToolBarButtonInfo {
        ui::UINT command = 0;  // 0: separator
        std::string name;
        std::uint8_t style = 0;  // TBSTYLE_DROPDOWN (0x08) marks a drop-down button
    };

    CToolBarEx();
    ~CToolBarEx() override;

    // The title of the bar (its window text and the customise dialog's caption).
    bool Create(ui::Window* parent, ui::UINT id, const std::string& title);
    // Loads the resource and refreshes the buttons.
    bool LoadToolBar(ui::UINT resourceId);

    // Rebuilds the button information from the loaded resource (names from the commands' string
    // resources, "prompt\ntip": the tip) and applies the text and icon options.
    void RefreshButtons();
    const std::vector<CToolBarButtonInfo>& ButtonInfo() const { return m_buttonInfo; }

    // With redraw the frame lays its bars out again.
    void SetTextLabelMode(TextLabelMode mode, bool redraw);
    TextLabelMode GetTextLabelMode() const { return m_textLabelMode; }
    void SetIconSizeMode(IconSizeMode mode, bool redraw);
    IconSizeMode GetIconSizeMode() const { return m_iconSizeMode; }
    ui::Size SmallImageSize() const { return m_smallImage; }
    ui::Size LargeImageSize() const { return ui::Size(m_smallImage.cx * 2, m_smallImage.cy * 2); }
    // The customise window's reset: no text labels, small images.
    void ResetOptions();

    // A control that sits on a separator of the bar (its width the separator's); it keeps its
    // place when the buttons change size. The index of the separator added at the end.
    int AddControlSlot(ui::Window* control, int width);

    // The options and the buttons under the registry key (values "<title> 文字", "<title> 图标"
    // and "<title> 按钮"); a damaged button list gives the resource's buttons.
    void SaveOptions(const std::string& registryKey) const;
    void LoadOptions(const std::string& registryKey);

    // The customise window's side of the bar: the resource's command buttons are the ones the
    // user may add; the buttons before the controls may be removed, moved and reset.
    int FirstControlSlot() const;

    DECLARE_MESSAGE_MAP()

  protected:
    void OnGetButtonInfo(ui::NMHDR* nm, ui::LRESULT* result);
    void OnQueryInsert(ui::NMHDR* nm, ui::LRESULT* result);
    void OnQueryDelete(ui::NMHDR* nm, ui::LRESULT* result);
    void OnReset(ui::NMHDR* nm, ui::LRESULT* result);
    void OnToolBarChange(ui::NMHDR* nm, ui::LRESULT* result);

  private:
    // The buttons before the controls become the resource's again.
    void RestoreResourceButtons();
    // After the buttons changed: names, options and the controls' places.
    void ButtonsChanged();
    void ApplyOptions(bool redraw);
    void PlaceControls();

    std::string m_title;
    std::vector<CToolBarButtonInfo> m_buttonInfo;
    std::vector<ui::TBBUTTON> m_resourceButtons;
    TextLabelMode m_textLabelMode = TextLabelMode::kNone;
    IconSizeMode m_iconSizeMode = IconSizeMode::kSmall;
    ui::Size m_smallImage{16, 15};
    std::vector<std::pair<int, ui::Window*>> m_controls;  // separator index, control
};

}  // namespace shell
