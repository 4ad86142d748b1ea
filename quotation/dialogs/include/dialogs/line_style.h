// The small editors of how a line is drawn: a drop-down list whose entries are drawn as samples
// (width bars, colour swatches, pen styles), the "线条风格" and "直线状态" pages of a drawing's
// property sheet, and "设置线条风格", the pen of one display colour.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "common/ui/property_sheet_base.h"
#include "ui/controls.h"

struct ColorProperty;

namespace dialogs {

inline constexpr ui::UINT kLineStylePageId = 203;
inline constexpr ui::UINT kLineStatPageId = 205;
inline constexpr ui::UINT kSetLineStyleId = 10098;
inline constexpr int kStyleComboId = 1136;
inline constexpr int kWidthComboId = 1151;
inline constexpr int kColourComboId = 1135;
inline constexpr int kExtendLeftId = 1125;
inline constexpr int kExtendRightId = 1127;
inline constexpr int kExtendLabelId = 1141;
inline constexpr int kLineTextId = 10346;
inline constexpr int kLineTextLabelId = 10315;
inline constexpr int kLevelCheckFirst = 1125;
inline constexpr int kLevelEditFirst = 1140;
inline constexpr int kLevelCount = 12;

// One entry of the sample list.
struct LineStyleItem {
    int32_t value = 0;  // width, colour (0x00BBGGRR) or pen style, by the list's mode
    char text[32] = {};
    int32_t id = 0;
};

class CLineStyleComboBox : public ui::ComboBox {
  public:
    enum Mode { kWidth = 0, kColour = 1, kPenStyle = 2 };
    void SetMode(int mode) { m_mode = mode; }
    int AddItem(const LineStyleItem& item);
    int SelectByValue(const LineStyleItem& item);
    int SelectById(int id);
    const LineStyleItem* ItemAt(int index) const;
    const LineStyleItem* Selected() const { return ItemAt(GetCurSel()); }

    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    void MeasureItem(ui::MEASUREITEMSTRUCT* mis) override;
    int CompareItem(ui::COMPAREITEMSTRUCT* cis) override;

  private:
    int m_mode = kWidth;
    std::vector<std::unique_ptr<LineStyleItem>> m_items;
};

// The entries the pages and the dialog list.
void AddWidthEntries(CLineStyleComboBox* combo);
void AddPenStyleEntries(CLineStyleComboBox* combo);
void AddColourEntries(CLineStyleComboBox* combo);

class CLineStylePage : public CTavPropertyPage {
  public:
    CLineStylePage();
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnOK() override;

    int32_t m_penStyle = 0;
    int32_t m_width = 1;
    int32_t m_reserved = 0;
    uint32_t m_colour = 255;
    int m_extendLeft = 0;
    int m_extendRight = 0;
    int m_extensionAllowed = 1;
    int m_textAllowed = 0;
    std::string m_text;

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnExtendLeft();
    void OnExtendRight();
    DECLARE_MESSAGE_MAP()

  private:
    CLineStyleComboBox m_styleCombo, m_widthCombo, m_colourCombo;
};

class CLineStatPage : public CTavPropertyPage {
  public:
    CLineStatPage();
    bool OnInitDialog() override;
    bool OnApply() override;

    std::array<double, kLevelCount> m_levels{};

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnLevelCheck(ui::UINT id);
    DECLARE_MESSAGE_MAP()
};

class CDlgSetLineStyle : public CTavBaseDialog {
  public:
    CDlgSetLineStyle(ColorProperty* item, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;

  private:
    ColorProperty* m_item;
    CLineStyleComboBox m_styleCombo, m_widthCombo;
};

// The levels after OK: the positive ones first, in their order, the rest 0.
std::array<double, kLevelCount> CompactLevels(const std::array<double, kLevelCount>& levels);

// The drawings' property sheet "属性" with the line style page (chart/tools: SetLinePropertySheet).
void InstallLinePropertySheet();

void RegisterLineStyleTemplates(ui::ResourceModule* module);

}  // namespace dialogs
