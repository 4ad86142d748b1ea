// The tool bars' customise window "自定义工具栏": the buttons the user may add and the bar's
// buttons, drawn with their images, names and separators; add, remove, move and reset; and the
// choice how button texts show ("文字选项:"), applied to the bar at once.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/control_bars.h"

namespace shell {
class CToolBarEx;
}

inline constexpr ui::UINT kToolBarCustomiseId = 10400;
inline constexpr int kAvailableButtonsId = 201;
inline constexpr int kToolBarButtonsId = 203;
inline constexpr int kCustomiseAddId = 202;
inline constexpr int kCustomiseRemoveId = 204;
inline constexpr int kCustomiseResetId = 205;
inline constexpr int kCustomiseUpId = 206;
inline constexpr int kCustomiseDownId = 207;
inline constexpr int kTextLabelChoiceId = 1000;
inline constexpr const char* kSeparatorName = "分割符";

// An entry's data word: the button's index in the bar's button information (high 16 bits; for a
// separator its flags) and its image (low 16 bits, negative for none).
inline constexpr uint16_t kEntrySeparator = 0x2000;
inline constexpr uint16_t kEntryDisabled = 0x4000;
inline constexpr uint16_t kEntryHidden = 0x8000;
uint32_t PackEntry(uint16_t high, int16_t image);

class CCustomizeDialog : public CTavBaseDialog {
  public:
    CCustomizeDialog(shell::CToolBarEx* bar, int textLabelMode, int iconSizeMode);

    void SelectTextLabelMode(int mode);
    void SelectIconSizeMode(int mode) { m_iconSizeMode = mode; }
    int TextLabelMode() const { return m_textLabelMode; }

    bool OnInitDialog() override;
    void OnAdd();
    void OnRemove();
    void OnReset();
    void OnMoveUp() { Move(-1); }
    void OnMoveDown() { Move(1); }
    void OnTextLabelChosen();

    // The entries' texts of a list ("分割符" for a separator).
    std::vector<std::string> EntryTexts(int listId) const;

  protected:
    void OnMeasureItem(int id, ui::MEASUREITEMSTRUCT* mis);
    void OnDrawItem(int id, ui::DRAWITEMSTRUCT* dis);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

  private:
    void ReadSystemColours();
    void FillLists();
    void Move(int step);
    ui::Size ImageCell() const;
    std::string EntryText(int listId, int row, uint32_t data) const;
    bool IsDropDown(int listId, int row, uint32_t data) const;
    int ButtonInfoIndex(ui::UINT command) const;

    shell::CToolBarEx* m_bar;
    int m_textLabelMode;
    int m_iconSizeMode;
    std::vector<ui::TBBUTTON> m_available;
    std::vector<std::string> m_availableNames;
    ui::COLORREF m_highlightText = 0, m_buttonText = 0, m_highlight = 0, m_face = 0, m_grey = 0,
                 m_shadow = 0, m_buttonHighlight = 0;
};

// The window the customisable bars show for their customise request (ui::ToolBar::Customize).
void InstallToolBarCustomise();

void RegisterToolBarCustomiseTemplate(ui::ResourceModule* module);
