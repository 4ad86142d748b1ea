// The index-bar settings "指数条设置": the index instruments the status bar's strip shows for the
// current market class, one list per slot, chosen through the instrument selection and kept in
// the index-bar store.
#pragma once

#include <array>

#include "common/stock_user_info.h"
#include "common/ui/base_dialog.h"
#include "ui/controls.h"

inline constexpr ui::UINT kIndexBarDialogId = 10166;
inline constexpr int kIndexBarListIds[4] = {10158, 16134, 10317, 33404};
inline constexpr int kIndexBarAddId = 10066;
inline constexpr int kIndexBarDeleteId = 10065;
inline constexpr int kIndexBarSecondsId = 10036;
inline constexpr int kIndexBarShowThreeId = 10377;
inline constexpr int kIndexBarShowFourId = 33405;
// The instrument selection's one-code mode.
inline constexpr int kSelectOneCodeMode = 0x800;

class CDlgIndexUserDef : public CTavBaseDialog {
  public:
    explicit CDlgIndexUserDef(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    // Stores the slots into the current group and saves the store.
    void OnOK() override;
    void OnAdd();
    void OnDelete();
    // The list that had the focus last (-1 none).
    int CurrentList() const { return m_current; }
    void SetCurrentList(int index) { m_current = index; }
    // Puts the instrument into the current list's slot (the chosen code of the selection).
    bool TakeInstrument(const StockUserInfo& stock);

    std::array<StockUserInfo, 4> m_slots;
    int m_showThree = 0;
    int m_showFour = 0;

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnSetFocus(ui::Window*) { m_current = -1; }
    DECLARE_MESSAGE_MAP()

  private:
    void ShowSlot(int index);
    int m_current = -1;
};

// The dialog modally over parent (the frame's command 30003).
int RunIndexBarDialog(ui::Window* parent);

void RegisterIndexBarDialogTemplate(ui::ResourceModule* module);
