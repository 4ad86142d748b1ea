/*
 * Asks for the lower and upper bound that define a big order and hands them back as two 16-bit
 * values. The template is registered when the first dialog is built, DoDataExchange moves the
 * numbers between the edits and the members, and OnOK checks them. The dialog stays open until the
 * input is valid or the user cancels.
 */
#include "dialogs/big_order_level_dialog.h"

#include "ui/commctrl.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/resources.h"

namespace {

void RegisterTemplate() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    // Every construction comes through here, so the template is added only if it is not there yet.
    if (!module || ui::FindDialogTemplate(kBigOrderLevelDialogId, module)) return;
    ui::DialogTemplate t;
    t.id = kBigOrderLevelDialogId;
    t.caption = "大单级别设置";
    t.cx = 246;
    t.cy = 70;
    t.fontFace = "宋体";
    t.items = {ui::GroupBox("大单级别(单位:百手)", ui::IDC_STATIC, 7, 6, 232, 36),
               ui::LText("大于等于", ui::IDC_STATIC, 14, 22, 36, 10),
               ui::EditText(kBigOrderLowerEdit, 52, 20, 40, 13, ui::ES_AUTOHSCROLL | ui::ES_NUMBER),
               ui::LText("百手且小于", ui::IDC_STATIC, 96, 22, 44, 10),
               ui::EditText(kBigOrderUpperEdit, 142, 20, 40, 13, ui::ES_AUTOHSCROLL | ui::ES_NUMBER),
               ui::LText("百手的所有大单", ui::IDC_STATIC, 186, 22, 52, 10),
               ui::DefPushButton("确定", ui::IDOK, 132, 50, 50, 14),
               ui::PushButton("取消", ui::IDCANCEL, 189, 50, 50, 14)};
    ui::AddDialogTemplate(module, std::move(t));
}

}  // namespace

// The comma operator registers the template before the base constructor receives its id.
CDlgMassSetting::CDlgMassSetting(ui::Window* parent)
    : CTavBaseDialog((RegisterTemplate(), kBigOrderLevelDialogId), parent) {}

bool CDlgMassSetting::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

void CDlgMassSetting::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kBigOrderLowerEdit, lowerBound);
    ui::DDX_Text(pDX, kBigOrderUpperEdit, upperBound);
}

void CDlgMassSetting::OnOK() {
    // A failed exchange ends the handler with the dialog still open and the output unwritten.
    if (!UpdateData(true)) return;
    // The upper bound is exclusive, as the labels say, so 5 to 5 would hold no order and is
    // refused.
    if (lowerBound >= upperBound) {
        ui::MessageBox(m_hWnd, "您设置的区间不是有效区间，右区间必须大于左区间！", "错误", ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // Both limits are themselves allowed. As the lower bound is already below the upper, one test
    // at each end covers both values.
    if (upperBound > kBigOrderMaximum || lowerBound < kBigOrderMinimum) {
        ui::MessageBox(m_hWnd, "您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕", "错误",
                       ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // The output is optional; if given, it must have room for two values, lower first.
    if (output) {
        output[0] = uint16_t(lowerBound);
        output[1] = uint16_t(upperBound);
    }
    CTavBaseDialog::OnOK();
}
