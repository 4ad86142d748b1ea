// The compile result list under the source editor, and the dialog of the periods in which a
// formula is disabled with its default period.
#pragma once

#include <cstdint>
#include <string>

#include "common/ui/base_dialog.h"
#include "formula/errors.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"
#include "ui/ctl_richedit.h"

// The line the list shows for a compile that found no error.
inline constexpr const char* kCompilePassedText = "公式编译（测试）通过!";

class CDlgError : public CTavBaseDialog, public FormulaErrorWindow {
  public:
    // Created inside `parent`; `editor` is the source editor whose text the first error selects.
    CDlgError(ui::Window* parent, ui::RichEditCtrl* editor);
    ~CDlgError() override;

    void Clear();
    int LineCount() const;
    std::string LineText(int row) const;
    ui::ListCtrl& list() { return list_; }

    // The engine's error sink.
    bool IsWindow() const override;
    intptr_t SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    bool OnInitDialog() override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void AddRecord(const nodErrorInfo* record);
    ui::ListCtrl list_;
    ui::RichEditCtrl* editor_;
};

// The periods of the disabled-period dialog, in order.
struct EstopPeriod {
    uint16_t bit;
    const char* text;
    int checkId;
};
inline constexpr EstopPeriod kEstopPeriods[10] = {
    {0x001, "分笔成交", 1452}, {0x002, "1分钟线", 1453}, {0x004, "5分钟线", 1454},
    {0x008, "15分钟线", 1455}, {0x010, "30分钟线", 1456}, {0x020, "60分钟线", 1457},
    {0x040, "日线", 1458},     {0x080, "周线", 1459},     {0x100, "月线", 1460},
    {0x200, "多日线", 1461},
};
inline constexpr int kIdDefaultPeriod = 1344;

class CDlgEstopPeriod : public CTavBaseDialog {
  public:
    explicit CDlgEstopPeriod(ui::Window* parent);

    void Reset();
    uint16_t GetDisabledPeriods() const;
    uint16_t GetDefaultPeriod() const;
    // Ticks or clears one period's box as a click would.
    void SetDisabled(uint16_t bit, bool disabled);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void RebuildDefaultList();
    ui::ComboBox combo_;
};

void RegisterErrorListTemplates();
