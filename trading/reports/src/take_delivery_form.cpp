// The take-delivery application form: the two title lines, eleven groups of Chinese and English
// captions with their values, the weight table and the tabulator and approver lines.
#include <cstdio>
#include <cstdlib>

#include "trading/reports/report_base.h"
#include "ui/gdi.h"

namespace trading::reports {

namespace {

// One group fills four cells of the form: a Chinese line and its English line, each with a left
// and a right caption. An empty Chinese caption leaves that half without a value.
struct CaptionGroup {
    const char* cnLeft;
    const char* cnRight;
    const char* enLeft;
    const char* enRight;
};

// The order here is tied to kValuePositions: each non-empty Chinese caption takes the next value,
// left before right, so adding or blanking one shifts all the values after it. The 44 cells and 22
// lines in DrawTakeDeliveryForm also follow from eleven groups.
constexpr CaptionGroup kGroups[] = {
    {"提货单编号：", "提货申请日期：", "Application of Take-delivery No.", "Application Date"},
    {"会员代码：", "会员名称：", "Member Code", "Member Name"},
    {"席位代码：", "席位名称：", "Seat Code", "Seat Name"},
    {"客户代码：", "客户名称：", "Customer Code", "Customer Name"},
    {"仓库代码：", "仓库名称：", "Vault Code", "Vault Name"},
    {"仓库地址：", "", "Vault Address", ""},
    {"联系人：", "联系电话：", "Vault Contact", "Vault Contact Telephone"},
    {"提货人：", "", "Withdrawing Person", ""},
    {"证件类型：", "证件编号：", "ID Type", "ID Number"},
    {"提货开始日期：", "提货截止日期：", "Start Date of Take-delivery", "End Date of Take-delivery"},
    {"申请状态：", "", "Application Status", ""},
};

// The record positions of the nineteen values, in caption order (19 is followed by 35).
constexpr int kValuePositions[] = {1, 22, 33, 34, 5, 6, 2, 4, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25};
// The five groups before it have two captions each and use indexes 0 to 9, so the vault address
// gets 10.
constexpr int kVaultAddressValue = 10;  // the eleventh value

}  // namespace

// Only an exact match gets a suffix. The test runs on all nineteen values, not just the ID type
// and status.
void AppendEnglishTerm(std::string& value) {
    if (value == "身份证") value += " ID card";
    else if (value == "护照") value += " Passport";
    else if (value == "军官证") value += " Military Officer Certificate";
    else if (value == "申请提货") value += " Application Submitted";
}

// Reads only the first record. Values are appended while drawing reads from index 0, so formValues
// and formExtras need to be empty on entry.
void CReportBase::FillTakeDeliveryForm(const ArrayListMsg& takeSheets) {
    const ArrayListMsg record = takeSheets.GetValue(0);
    for (int position : kValuePositions) {
        std::string value = record.GetStringEx(size_t(position));
        // Joined before the term lookup, which therefore compares the combined text.
        if (position == 19) value += record.GetStringEx(35);
        AppendEnglishTerm(value);
        formValues.push_back(value);
    }
    formExtras.push_back(record.GetStringEx(36));
    formVariety = record.GetStringEx(8);
    formTabulator = record.GetStringEx(3);
    char weight[64];
    // A record value of 12500 prints as 12.50; text that strtod cannot parse prints as 0.00.
    std::snprintf(weight, sizeof weight, "%.2f",
                  std::strtod(record.GetStringEx(9).c_str(), nullptr) / 1000.0);
    formWeight = weight;
}

void CReportBase::DrawTakeDeliveryForm(ui::DC* dc) {
    const int W = pageWidth, H = pageHeight;
    ui::LOGFONT lf;
    lf.lfHeight = Y(114);
    // The characters stand upright: without advanced graphics the orientation is not applied.
    ui::SetFaceName(&lf, "宋体");
    ui::HFONT titleFont = ui::CreateFontIndirect(lf);
    ui::HGDIOBJ old = dc->SelectObject(titleFont);
    dc->SetTextAlign(ui::TA_LEFT);
    const std::string cnTitle = exchangeNameCn + "提货申请单（交易库）";
    // Measured while the title font is selected, since the extent depends on the current font.
    const ui::Size cn = dc->GetTextExtent(cnTitle);
    dc->TextOut((W - cn.cx) / 2, Y(layout.formTitleTop), cnTitle);
    const std::string enTitle =
        exchangeNameEn + " Application of Take-delivery(Transaction Vault)";
    const ui::Size en = dc->GetTextExtent(enTitle);
    dc->TextOut((W - en.cx) / 2, Y(layout.formTitleTop) + en.cy, enTitle);
    // The font must be out of the DC before it is deleted; everything below is drawn in the
    // previous font.
    dc->SelectObject(old);
    ui::DeleteObject(titleFont);

    const int T = Y(layout.formTitleTop + layout.formTitleGap) + en.cy + H / 30;
    // B ends the caption grid and is also the top of the weight table, so moving it moves both.
    const int B = 2 * H / 3;
    const int R = (B - T) / 22;
    size_t nextValue = 0;
    for (int C = 0; C < 44; ++C) {
        const CaptionGroup& g = kGroups[C / 4];
        const bool english = (C / 2) % 2 == 1;
        const int column = C % 2;
        const int line = C / 2;
        const char* caption = english ? (column ? g.enRight : g.enLeft) : (column ? g.cnRight : g.cnLeft);
        const int top = english ? T + line * R - R / 2 : T + line * R;
        const int left = column ? W / 2 : W / 20;
        // With W = 2000 the left captions span 100 to 400 and the right ones 1000 to 1300; values
        // take the rest of each half.
        const int right = int(left + 0.6 * (W / 4));
        ui::Rect box(left, top, right, top + R);
        dc->DrawText(caption, &box, ui::DT_WORDBREAK | ui::DT_TOP | ui::DT_LEFT);
        ui::Rect valueBox(right, top, column ? W - 20 : W / 2, top + R);
        // Only a non-empty Chinese caption uses up a value, which keeps nextValue in step with
        // kValuePositions.
        if (!english && caption[0] != '\0') {
            const size_t index = nextValue++;
            // A missing value draws as blank, so an unfilled form still prints its captions.
            const std::string& value = index < formValues.size() ? formValues[index] : std::string();
            if (int(index) == kVaultAddressValue) {
                // One line, one text line below the box top, free to run past the box.
                ui::Rect r = valueBox;
                // DT_CALCRECT only measures, fitting r to the text; the shifted rectangle is then
                // used for the real drawing.
                dc->DrawText(value, &r, ui::DT_CALCRECT | ui::DT_SINGLELINE);
                const int h = r.Height();
                r.top += h;
                r.bottom += h;
                dc->DrawText(value, &r, ui::DT_SINGLELINE | ui::DT_CENTER | ui::DT_NOCLIP);
            } else {
                dc->DrawText(value, &valueBox, ui::DT_WORDBREAK | ui::DT_TOP | ui::DT_LEFT);
            }
        } else if (english && std::string(caption) == "Vault Name") {
            const std::string extra = formExtras.empty() ? std::string() : formExtras[0];
            dc->DrawText(extra, &valueBox, ui::DT_WORDBREAK | ui::DT_TOP | ui::DT_LEFT);
        }
    }

    const int left = W / 6, col = W / 3;
    const int v = B;
    const int fh = Y(114);
    const int t = int(10 * yScale);
    // The heading row is taller by fh + t to hold its second, English line.
    const int row1 = Y(layout.weightRowHeight) + fh + t;
    const int rowN = Y(layout.weightRowHeight);
    const int rules[] = {v, v + row1, v + row1 + rowN, v + row1 + 2 * rowN};
    for (int y : rules) {
        dc->MoveTo(left, y);
        dc->LineTo(left + 2 * col, y);
    }
    for (int x : {left, left + col, left + 2 * col}) {
        dc->MoveTo(x, v);
        dc->LineTo(x, rules[3]);
    }
    auto centred = [&](int column, int y, const std::string& text) {
        // Width is estimated at one character cell per two bytes, not measured. The 19 bytes of
        // "Deliverable Bullion" count as 9 cells; with cells of 40 and col = 600 the text starts
        // 120 into the column.
        const int x = left + column * col + (col - Y(layout.charCell) * (int(text.size()) / 2)) / 2;
        dc->TextOut(x, y + Y(layout.weightTextTop), text);
    };
    centred(0, v, "交割品种");
    centred(1, v, "标准提货重量(千克)");
    centred(0, v + fh + t, "Deliverable Bullion");
    centred(1, v + fh + t, "Standard weight(Kg)");
    centred(0, rules[1], formVariety);
    centred(1, rules[1], formWeight);
    centred(0, rules[2], "合计  Total");
    // The table has a single variety row, so the total repeats its weight.
    centred(1, rules[2], formWeight);

    // Counted from the table's top, not from rules[3], so a change to fh or t does not move these
    // lines.
    const int s = v + 4 * Y(layout.weightRowHeight) + dc->GetTextExtent("提货单编号：").cy;
    const std::string tabulator = "制单(Tabulator):";
    dc->TextOut(left, s, tabulator);
    dc->TextOut(left + dc->GetTextExtent(tabulator).cx, s, formTabulator);
    dc->TextOut(left, s + R, "审批(Approver):");
}

}  // namespace trading::reports
