// The alarm windows' templates and their row pictures, put into the current resource module on
// first use.
#include "dialogs/alarm_windows.h"

#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/resources.h"

namespace {

// Each template in this file takes this face, so the windows keep one look when it changes.
constexpr const char* kFont = "宋体";
// Fully opaque white, alpha byte included; every pixel that no bell covers keeps it.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Row pictures of 16 x 16 on white: 0 an old alarm, 3 a new one.
ui::PixelImage AlarmImages() {
    // The four cells lie side by side in one strip of 64 x 16 pixels, so a row's picture number is
    // also its cell's place from the left.
    constexpr int kCell = 16, kCells = 4;
    ui::PixelImage image{kCell * kCells, kCell, std::vector<uint32_t>(size_t(kCell * kCells * kCell), kWhite), {}};
    // One colour for each cell, indexed by cell number; raising kCells needs another entry here,
    // or the new cell is drawn with 0.
    const uint32_t colours[kCells] = {0xFF8C8C8Cu, 0xFF2E8B57u, 0xFF1E5AA8u, 0xFFD02020u};
    for (int cell = 0; cell < kCells; ++cell)
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                // Offsets are taken from (7, 7) and compared as squares, which avoids a root.
                // Straight out from the centre, 5 pixels give 25 and lie inside the limit of 30,
                // while 6 give 36 and lie outside, so the disc spans 2 to 12 in both directions.
                const int dx = x - 7, dy = y - 7;
                const int d = dx * dx + dy * dy;
                // A bell: a disc with a clapper; the new alarm's is filled, the old one's a ring.
                const bool ring = d <= 30 && d >= 14;
                const bool disc = d <= 30;
                // Row 12 still touches the disc (at x = 7, d is 25), but row 13 gives at least 36
                // and sticks out below it, which makes the clapper visible.
                const bool clapper = y >= 12 && y <= 13 && x >= 6 && x <= 8;
                // Only cell 3 is filled. Cells 0 to 2 share the ring shape and differ by colour
                // alone.
                if ((cell == 3 ? disc : ring) || clapper)
                    image.pixels[size_t(y * image.width + cell * kCell + x)] = colours[cell];
            }
    return image;
}

// Shared by the alarm list window and the stocks page. The selection stays visible when a button
// takes the focus, so the user still sees which row the button will act on.
ui::DialogItemTemplate ListView(int id, int x, int y, int cx, int cy) {
    return ui::Control("", id, ui::WC_LISTVIEW,
                       ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::LVS_SINGLESEL | ui::WS_BORDER | ui::WS_TABSTOP,
                       x, y, cx, cy);
}

// The list fills the top 146 of 170 units and the note and buttons share the strip below. The
// close button carries IDCANCEL, so it takes the same path as Escape.
ui::DialogTemplate AlarmList() {
    ui::DialogTemplate t;
    t.id = kAlarmListDialogId;
    t.caption = "预警列表";
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_THICKFRAME | ui::DS_SETFONT | ui::DS_3DLOOK;
    t.cx = 300;
    t.cy = 170;
    t.fontFace = kFont;
    t.items = {ListView(kAlarmList, 0, 0, 300, 146),
               ui::LText("注意:双击品种看走势或K线!", kAlarmNoteText, 6, 154, 130, 10),
               ui::PushButton("清空", kAlarmClearButton, 160, 151, 40, 14),
               ui::PushButton("设置", kAlarmSetButton, 205, 151, 40, 14),
               ui::PushButton("关闭", ui::IDCANCEL, 250, 151, 40, 14)};
    return t;
}

// The instrument text starts empty and has an id of its own so that it can be filled at run time,
// unlike the fixed labels, which share IDC_STATIC.
ui::DialogTemplate AlarmParam() {
    ui::DialogTemplate t;
    t.id = kAlarmParamDialogId;
    t.caption = "修改绝对预警条件";
    t.cx = 170;
    t.cy = 92;
    t.fontFace = kFont;
    t.items = {ui::LText("", kAlarmParamInstrument, 10, 10, 150, 10),
               ui::LText("上破价:", ui::IDC_STATIC, 10, 30, 34, 10),
               ui::EditText(kAlarmParamUpper, 46, 28, 90, 13, ui::ES_AUTOHSCROLL),
               ui::LText("元", ui::IDC_STATIC, 140, 30, 16, 10),
               ui::LText("下破价:", ui::IDC_STATIC, 10, 50, 34, 10),
               ui::EditText(kAlarmParamLower, 46, 48, 90, 13, ui::ES_AUTOHSCROLL),
               ui::LText("元", ui::IDC_STATIC, 140, 50, 16, 10),
               ui::DefPushButton("确定", ui::IDOK, 56, 72, 50, 14),
               ui::PushButton("取消", ui::IDCANCEL, 112, 72, 50, 14)};
    return t;
}

// A child page of the same size as StocksPage. The numeric ids do not follow the layout (10140 and
// 10141 come before 10137), so they must not be renumbered by position.
ui::DialogTemplate ConditionsPage() {
    ui::DialogTemplate t;
    t.id = kAlarmConditionsPageId;
    t.caption = "预警条件";
    t.style = ui::kChildDialogStyle;
    t.cx = 250;
    t.cy = 176;
    t.fontFace = kFont;
    auto check = [](const char* text, int id, int x, int y, int cx) {
        return ui::AutoCheckBox(text, id, x, y, cx, 10);
    };
    // Callers pass the y of the row's label. The box is moved up 2 units to centre its 13 units on
    // the label's 10: row 32 puts the box at 30 to 43 and the label at 32 to 42.
    auto edit = [](int id, int x, int y) { return ui::EditText(id, x, y - 2, 40, 13, ui::ES_AUTOHSCROLL); };
    auto unit = [](const char* text, int x, int y) { return ui::LText(text, ui::IDC_STATIC, x, y, 22, 10); };
    t.items = {check("创新高", 10131, 12, 12, 60),
               check("创新低", 10132, 90, 12, 60),
               check("停板预警", 10133, 168, 12, 70),
               check("涨幅比率:", 10134, 12, 32, 60),   edit(10171, 76, 32),  unit("%", 120, 32),
               check("跌幅比率:", 10135, 132, 32, 60),  edit(10172, 194, 32), unit("%", 238, 32),
               check("量比比率:", 10136, 12, 52, 60),   edit(10173, 76, 52),  unit("%", 120, 52),
               check("委比比率:", 10140, 132, 52, 60),  edit(10174, 194, 52), unit("%", 238, 52),
               check("委差限值:", 10141, 12, 72, 60),   edit(10175, 76, 72),
               check("异常大笔升跌比率:", 10137, 12, 92, 96),  edit(10176, 112, 92), unit("%", 156, 92),
               check("异常大笔限值:", 10138, 12, 112, 96),     edit(10043, 112, 112), unit("万元", 156, 112),
               check("异常大笔份额比率:", 10139, 12, 132, 96), edit(10044, 112, 132), unit("%", 156, 132),
               ui::PushButton("系统默认设置", kAlarmDefaultsButton, 176, 150, 64, 14)};
    return t;
}

// The list has the same id as the one in AlarmList. That works because an id has to be unique only
// within its own dialog.
ui::DialogTemplate StocksPage() {
    ui::DialogTemplate t;
    t.id = kAlarmStocksPageId;
    t.caption = "指定品种";
    t.style = ui::kChildDialogStyle;
    t.cx = 250;
    t.cy = 176;
    t.fontFace = kFont;
    t.items = {ListView(kAlarmList, 6, 6, 238, 134),
               ui::AutoCheckBox("触发时弹出预警对话框", kAlarmPopupCheck, 6, 150, 110, 10),
               ui::PushButton("增加", kAlarmAddButton, 122, 148, 28, 14),
               ui::PushButton("删除", kAlarmDeleteButton, 153, 148, 28, 14),
               ui::PushButton("修改", kAlarmModifyButton, 184, 148, 28, 14),
               ui::PushButton("清空", kAlarmClearStocksButton, 215, 148, 28, 14)};
    return t;
}

}  // namespace

// Can be called repeatedly. The list template stands for all four: once it is found, nothing is
// added, so a new template belongs under this same test.
void RegisterAlarmDialogResources() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    if (!module || ui::FindDialogTemplate(kAlarmListDialogId, module)) return;
    ui::AddDialogTemplate(module, AlarmList());
    ui::AddDialogTemplate(module, AlarmParam());
    ui::AddDialogTemplate(module, ConditionsPage());
    ui::AddDialogTemplate(module, StocksPage());
    // The bitmap is tested separately, so a picture strip already present under this id is kept
    // instead of being added again.
    if (!module->FindBitmap(kAlarmImagesBitmapId)) module->AddBitmap(kAlarmImagesBitmapId, AlarmImages());
}
