// The dialog that clears cached reference data sets of ServerData.ini.
#include <array>

#include "base/profile.h"
#include "trading/shell/account_dialogs.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/base_dialog.h"
#include "ui/message_box.h"

namespace trading::shell {

namespace {

// Ties a tick box to the key of the Info section that it stands for.
struct CacheBox {
    int id;
    const char* text;
    const char* key;
};
constexpr std::array<CacheBox, 6> kCacheBoxes = {{{1027, "城市代码", "city_code"},
                                                  {1049, "仓库信息", "store_code"},
                                                  {1050, "码表", "code_table"},
                                                  {1051, "合约信息", "prod_code"},
                                                  {1052, "交割品种信息", "variety"},
                                                  {1053, "合作行信息", "Branch"}}};
constexpr int kSelectAll = 1025;
constexpr int kClearSelected = 1026;

// Builds its template in the constructor, so it needs no dialog resource. Ticking a box changes
// nothing in the file; OnClear reads the boxes when its button is pressed. OnOK is emptied so that
// the Enter key does not close the dialog.
class CHJClearData : public CBaseDialog {
  public:
    CHJClearData() {
        ui::DialogTemplate t =
            ShellTemplate(172, "清除缓存数据", ui::kDialogStyle | ui::DS_CENTER, 200, 110);
        for (size_t i = 0; i < kCacheBoxes.size(); ++i) {
            // Two columns, filled row by row: for i = 3 both i % 2 and i / 2 are 1, which gives x
            // = 104 and y = 32.
            const int x = 14 + static_cast<int>(i % 2) * 90, y = 16 + static_cast<int>(i / 2) * 16;
            t.items.push_back(
                ui::AutoCheckBox(kCacheBoxes[i].text, kCacheBoxes[i].id, x, y, 80, 10));
        }
        t.items.push_back(ui::AutoCheckBox("全部选中", kSelectAll, 14, 66, 80, 10));
        t.items.push_back(ui::PushButton("清除选中数据", kClearSelected, 40, 88, 60, 15));
        t.items.push_back(ui::PushButton("关闭", ui::IDCANCEL, 110, 88, 50, 15));
        t.items.push_back(ui::GroupBox("缓存信息", ui::IDC_STATIC, 6, 4, 188, 78));
        InitModalIndirect(t);
    }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnOK() override {}
    void OnSelectAll() {
        // The new state is copied as it is, so unticking this box unticks the others too.
        const ui::UINT state = IsDlgButtonChecked(kSelectAll);
        for (const CacheBox& box : kCacheBoxes) CheckDlgButton(box.id, state);
    }
    void OnClear() {
        bool any = false;
        for (const CacheBox& box : kCacheBoxes) any = any || IsDlgButtonChecked(box.id) != 0;
        if (!any) {
            ui::MessageBox(m_hWnd, "当前没有选中项！", "", ui::MB_OK);
            return;
        }
        // Any answer but Yes leaves the file untouched.
        if (ui::MessageBox(m_hWnd, "确认清除选中数据？", "系统提示",
                           ui::MB_YESNO | ui::MB_ICONINFORMATION) != ui::IDYES)
            return;
        // The file name is appended directly, so GetAppDir has to return a path that ends in a
        // separator.
        base::ProfileFile data(AppSettings().GetAppDir() + "ServerData.ini");
        // The boxes are read again here, and a key whose box is not ticked keeps its value.
        for (const CacheBox& box : kCacheBoxes)
            if (IsDlgButtonChecked(box.id)) data.WriteString("Info", box.key, "");
        ui::MessageBox(m_hWnd, "清除缓存数据成功！", "", ui::MB_OK);
    }
};

BEGIN_MESSAGE_MAP(CHJClearData, CBaseDialog)
ON_COMMAND(kSelectAll, OnSelectAll)
ON_COMMAND(kClearSelected, OnClear)
END_MESSAGE_MAP()

}  // namespace

void RunCacheClearing() {
    // The dialog can live on the stack because DoModal returns only after it has closed.
    CHJClearData dlg;
    dlg.DoModal();
}

}  // namespace trading::shell
