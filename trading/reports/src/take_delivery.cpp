/*
 * Runs the dialog for taking goods out of a store: it applies for a delivery, lists the
 * applications, cancels or releases one and prints its sheet. On opening it loads the stores and
 * then the cities, from a cache in ServerData.ini or from the server, and fills the choices from
 * them and from the session. An application is validated, confirmed by the user and sent as
 * request 5101, after which the list is queried again. Query, cancel and release use the same
 * request with other values of oper_flag. Cancel, release and print work on the selected row and
 * read their values back from the list's text, so they depend on its column order.
 */
#include "trading/reports/take_delivery.h"

#include <cstdlib>
#include <ctime>

#include "base/profile.h"
#include "trading/code_lookup.h"
#include "trading/reports/print_preview.h"
#include "trading/reports/statement_windows.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"

namespace trading {

// Requests with keys padded by blanks, written exactly as the server reads them.
struct Req1007City {
    int oper_flag = 1;
    std::string city_code, city_name, all_stor_id, stor_id_default;
    // Self is a template parameter so that one body serves both a constant object being written
    // and a changeable one being read.
    template <class Self, class Visitor>
    static void VisitFields(Self& self, Visitor& visit) {
        visit("oper_flag", self.oper_flag);
        visit("city_code", self.city_code);
        visit("city_name", self.city_name);
        visit("all_stor_id", self.all_stor_id);
        visit("stor_id_default", self.stor_id_default);
    }
};
// The field list that TRADING_RESPONSE expands. rsp_code and rsp_msg are not named here although
// LoadCachedTable reads them from the reply, so the macro has to supply them.
#define TRF_RSP1007(X)                                                                      \
    X(RecText, city_code) X(RecText, city_name) X(RecText, all_stor_id)                     \
    X(RecText, stor_id_default) X(RecTable, htm_code_list)
TRADING_RESPONSE(Rsp1007City, TRF_RSP1007)

struct Req1006Store {
    int oper_flag = 1;
    // Paired with kKeys by position, so the two must keep the same length and order.
    // LoadCachedTable sends a default request, which leaves all ten empty.
    std::string fields[10];
    template <class Self, class Visitor>
    static void VisitFields(Self& self, Visitor& visit) {
        // The trailing blanks are part of the keys and must not be trimmed. The rows of the reply
        // are read with plain keys in LoadStores.
        static const char* const kKeys[10] = {"stor_id  ", "stor_name", "addr     ", "tel      ",
                                              "fax      ", "link_man ", "zip_code ",
                                              "use_variety_type", "is_take", "city_code"};
        visit("oper_flag", self.oper_flag);
        for (int i = 0; i < 10; ++i) visit(kKeys[i], self.fields[i]);
    }
};
struct Rsp1006Store {
    std::string rsp_msg, rsp_code;
    int oper_flag = 0;
    HashtableMsg htm_stor_info;
    template <class Self, class Visitor>
    static void VisitFields(Self& self, Visitor& visit) {
        visit("rsp_msg", self.rsp_msg);
        visit("oper_flag", self.oper_flag);
        visit("htm_stor_info", self.htm_stor_info);
    }
};

#define TRF_REQ5041(X)                                                                          \
    X(int, oper_flag) X(RecText, year) X(RecText, branch_id) X(RecText, is_search_usefull)      \
    X(RecText, search_num) X(RecList, alm_take_sheet_date)
#define TRF_RSP5041(X) X(RecText, year) X(RecText, branch_id) X(RecList, alm_take_sheet_date)
TRADING_REQUEST(Req5041TakeDate, TRF_REQ5041)
TRADING_RESPONSE(Rsp5041TakeDate, TRF_RSP5041)

struct Req5103TakeSheet {
    int oper_flag = 1;
    std::string local_sheet_no, sheet_no, acct_no, cust_id, start_date, end_date;
    template <class Self, class Visitor>
    static void VisitFields(Self& self, Visitor& visit) {
        visit("oper_flag", self.oper_flag);
        visit("local_sheet_no", self.local_sheet_no);
        visit("sheet_no", self.sheet_no);
        visit("acct_no", self.acct_no);
        // The one key of this request with trailing blanks; they are sent as part of the name.
        visit("cust_id      ", self.cust_id);
        visit("start_date", self.start_date);
        visit("end_date", self.end_date);
    }
};
#define TRF_RSP5103(X) X(RecList, alm_take_sheet_detail)
TRADING_RESPONSE(Rsp5103TakeSheet, TRF_RSP5103)

}  // namespace trading

namespace trading::reports {

namespace {

// The ids tie the template, the subclassing in OnInitDialog and the cases in OnCommand together,
// so a changed number must come from here in all three places.
enum TakeControl : int {
    kTakeStart = 1086, kTakeEnd = 1088, kTakeQuery = 1089, kTakePrint = 1000, kTakeCancel = 1090,
    kTakeRelease = 1304, kTakeList = 1045, kCity = 1071, kStore = 1072, kTaker = 1275,
    kCertType = 1080, kVariety = 1081, kCertNum = 1082, kWeight = 1083, kPassword = 1059,
    kConfirm = 1274, kHint = 1084, kTakeDayLabel = 1272, kTakeDay = 1270, kApply = 1066,
};

// title is the heading, key names the field in the reply row and right aligns the column to the
// right.
struct ListColumn {
    const char* title;
    const char* key;
    bool right;
};
// The order is relied on elsewhere: SendSheetOperation reads columns 0, 1 and 15, and OnPrint
// reads columns 1 and 6. A column inserted or moved here means changing those numbers too.
constexpr ListColumn kListColumns[] = {
    {"提货流水号", "local_sheet_no", false}, {"提货单编号", "sheet_no", false},
    {"提货品种", "variety_id", false},       {"提货重量(克)", "app_amount", true},
    {"提货城市", "city_code", false},         {"提货仓库", "stor_id", false},
    {"提货状态", "stat", false},              {"提货申请日期", "app_date", false},
    {"提货单到期日", "app_end_date", false},  {"提货保证金", "take_margin", true},
    {"撤销日期", "cancel_date", false},       {"撤销时间", "cancel_time", false},
    {"提货类型", "draw_type", false},         {"自提重量(克)", "self_draw", true},
    {"交提重量(克)", "trade_draw", true},     {"提货申请人", "take_man", false},
    {"证件类型", "cert_type_id", false},      {"证件号码", "cert_num", false},
    {"操作信息", "rsp_msg", false},
};

// No separator is added, so GetAppDir has to return a path that ends in one.
std::string ServerDataIni() { return shell::AppSettings().GetAppDir() + "ServerData.ini"; }

}  // namespace

// Returns an empty text when the weight is acceptable, otherwise the message to show. Steps count
// from the minimum and not from zero: with min 100 and step 50, 150 passes, 120 fails because 20
// is no multiple of 50, and 80 is below the minimum. With min and step both 0, each weight up to
// the limit passes.
std::string CheckTakeWeight(const std::string& weightText, int min, int step) {
    long long weight = 0;
    for (char c : weightText) {
        // Reading stops at the first character that is no digit, so "12a" counts as 12 and empty
        // text as 0.
        if (c < '0' || c > '9') break;
        weight = weight * 10 + (c - '0');
        // Checked after each digit, so a long input is turned down well before it could overflow
        // the 64-bit value. Larger weights than 2147483647 get the step message.
        if (weight > 2147483647LL) return "输入提货重量不满足步长要求";
    }
    if (weight < min) return "输入提货重量小于最小提货重量";
    // A variety without a step has only its minimum.
    if (step > 0 && (weight - min) % step != 0) return "输入提货重量不满足步长要求";
    return {};
}

// Keeps the days from the exchange date up to windowDays later, both ends included. With 20240105
// and a window of 5, 20240110 is kept and 20240111 dropped. The order of the input is preserved.
std::vector<std::string> TakeDaysInWindow(const ArrayListMsg& days, const std::string& exchDate,
                                          int windowDays) {
    std::vector<std::string> out;
    const std::time_t base = shell::DateTextToTime(exchDate);
    // A time of 0 stands for a date that could not be read; without a base no day can be judged,
    // so the result is empty.
    if (base == 0) return out;
    // The cast comes before the multiplication, so the product is computed in the wider type.
    const std::time_t limit = base + std::time_t(windowDays) * 86400;
    for (size_t i = 0; i < days.size(); ++i) {
        const std::string day = days.GetStringEx(i, 0);  // a text item or a row of one
        const std::time_t t = shell::DateTextToTime(day);
        // Unreadable days are skipped one by one and do not spoil the rest.
        if (t != 0 && t >= base && t <= limit) out.push_back(day);
    }
    return out;
}

CHJTakeGoodDlg::CHJTakeGoodDlg(ui::Window* parent, CTraderCpMgr& session) : session_(session) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

bool CHJTakeGoodDlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

ui::DialogTemplate CHJTakeGoodDlg::Template() const {
    ui::DialogTemplate t =
        shell::ShellTemplate(169, "提货", ui::kDialogStyle | ui::DS_CENTER, 520, 300);
    // The store list alone is also sorted, so its positions do not match stores_ and a chosen
    // store has to be found by name. The city list is unsorted, and its position serves as an
    // index into cities_.
    const std::uint32_t list = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
    t.items = {
        ui::RText("*提货城市", ui::IDC_STATIC, 4, 10, 50, 10),
        ui::ComboBoxItem(kCity, 56, 8, 80, 120, list),
        ui::RText("*提货仓库", ui::IDC_STATIC, 140, 10, 50, 10),
        ui::ComboBoxItem(kStore, 192, 8, 80, 120, list | ui::CBS_SORT),
        ui::RText("*提货人", ui::IDC_STATIC, 276, 10, 50, 10),
        ui::ComboBoxItem(kTaker, 328, 8, 80, 120, list),
        ui::RText("*证件类型", ui::IDC_STATIC, 4, 28, 50, 10),
        ui::ComboBoxItem(kCertType, 56, 26, 80, 120, list),
        ui::RText("*证件编号", ui::IDC_STATIC, 140, 28, 50, 10),
        ui::EditText(kCertNum, 192, 26, 80, 13, ui::WS_DISABLED),
        ui::RText("*提货品种", ui::IDC_STATIC, 276, 28, 50, 10),
        ui::ComboBoxItem(kVariety, 328, 26, 80, 120, list),
        ui::RText("*申请提货重量(克)", ui::IDC_STATIC, 4, 46, 70, 10),
        ui::EditText(kWeight, 76, 44, 60, 13, ui::ES_AUTOHSCROLL),
        ui::RText("*提货密码", ui::IDC_STATIC, 140, 46, 50, 10),
        ui::EditText(kPassword, 192, 44, 80, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
        ui::RText("*提货密码确认", ui::IDC_STATIC, 276, 46, 50, 10),
        ui::EditText(kConfirm, 328, 44, 80, 13, ui::ES_PASSWORD | ui::ES_AUTOHSCROLL),
        ui::LText("", kHint, 4, 64, 300, 10),
        ui::RText("最近提货日", kTakeDayLabel, 306, 64, 40, 10),
        ui::ComboBoxItem(kTakeDay, 348, 62, 60, 120, list),
        ui::DefPushButton("申请提货(A)", kApply, 416, 8, 60, 16),
        ui::RText("开始日期", ui::IDC_STATIC, 4, 84, 36, 10),
        ui::Control("", kTakeStart, ui::DATETIMEPICK_CLASS, ui::DTS_SHORTDATEFORMAT, 42, 82, 66, 13),
        ui::RText("结束日期", ui::IDC_STATIC, 112, 84, 36, 10),
        ui::Control("", kTakeEnd, ui::DATETIMEPICK_CLASS, ui::DTS_SHORTDATEFORMAT, 150, 82, 66, 13),
        ui::PushButton("查询(Q)", kTakeQuery, 222, 81, 46, 15),
        ui::PushButton("提货单打印", kTakePrint, 272, 81, 54, 15),
        ui::PushButton("撤销申请(U)", kTakeCancel, 330, 81, 54, 15),
        ui::PushButton("出库", kTakeRelease, 388, 81, 40, 15, 0, ui::WS_VISIBLE),
        ui::Control("", kTakeList, ui::WC_LISTVIEW,
                    ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS |
                        ui::LVS_OWNERDRAWFIXED | ui::WS_BORDER,
                    4, 100, 512, 196),
    };
    return t;
}

// An id without a case of its own yields the take-day box, so that box needs no case.
ui::ComboBox& CHJTakeGoodDlg::Combo(int id) {
    switch (id) {
        case kCity: return city_;
        case kStore: return store_;
        case kTaker: return taker_;
        case kCertType: return certType_;
        case kVariety: return variety_;
        default: return takeDay_;
    }
}

// The controls are attached first, since everything after works through the members. Then come the
// settings, the choices, the take days, the list columns, and last the stores and cities.
bool CHJTakeGoodDlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    SetWindowText("提货");
    list_.SubclassDlgItem(kTakeList, this);
    city_.SubclassDlgItem(kCity, this);
    store_.SubclassDlgItem(kStore, this);
    taker_.SubclassDlgItem(kTaker, this);
    certType_.SubclassDlgItem(kCertType, this);
    variety_.SubclassDlgItem(kVariety, this);
    takeDay_.SubclassDlgItem(kTakeDay, this);
    start_.SubclassDlgItem(kTakeStart, this);
    end_.SubclassDlgItem(kTakeEnd, this);
    weight_.SubclassDlgItem(kWeight, this);
    password_.SubclassDlgItem(kPassword, this);
    confirm_.SubclassDlgItem(kConfirm, this);
    const base::ProfileFile data(shell::AppSettings().GetServerDataIni());
    // Only the first character counts, so "1" and "10" both switch the take days on; a missing
    // entry leaves them off.
    takeDaysShown_ = data.GetString("info", "HJ.ShowTakeSheetDate", "0").substr(0, 1) == "1";
    // At most two characters are read, so "10" gives 10 and "100" gives 10 as well. Without an
    // entry the window is 5 days.
    takeDayWindow_ = std::atoi(data.GetString("info", "HJ.TakeDayDis", "5").substr(0, 2).c_str());
    FillVarietyCombo();
    const ArrayListMsg takers = shell::AppSettings().Session().takeMen;
    // The takers are added in the order of the session's list, because OnTakerChange uses the
    // selected position as the row of that list.
    for (size_t i = 0; i < takers.size(); ++i) taker_.AddString(takers.GetStringEx(i, 0).c_str());
    taker_.SetCurSel(0);
    if (takers.size() < 2) taker_.EnableWindow(false);
    // Selecting an entry from code sends no change notification, so the certificate fields are
    // filled by a direct call.
    OnTakerChange();
    weight_.SetIntegerMode(12, false);
    password_.SetMode(shell::FilterMode::kDigits);
    confirm_.SetMode(shell::FilterMode::kDigits);
    SetDlgItemText(kHint, "");
    ui::ShowWindow(ui::GetDlgItem(m_hWnd, kTakeDayLabel), takeDaysShown_ ? ui::SW_SHOW : ui::SW_HIDE);
    takeDay_.ShowWindow(takeDaysShown_ ? ui::SW_SHOW : ui::SW_HIDE);
    if (takeDaysShown_) {
        takeDay_.ResetContent();
        // Asked only while no days are held. The request may fail, and then the box below stays
        // empty.
        if (takeDays_.size() == 0) QueryTakeDates();
        FillTakeDates();
        // No day within the window means no application can be made, so the apply button is
        // disabled; querying and the other actions stay available.
        if (takeDay_.GetCount() == 0) {
            Box(m_hWnd, "当前不是提货日，不能提货");
            ui::EnableWindow(ui::GetDlgItem(m_hWnd, kApply), false);
            takeDay_.EnableWindow(false);
        }
    }
    shell::SetListCtrlStyle(list_, 24);
    int i = 0;
    for (const ListColumn& c : kListColumns)
        list_.InsertColumn(i++, c.title, c.right ? ui::LVCFMT_RIGHT : ui::LVCFMT_LEFT, 80);
    // The stores must be loaded before the cities, because LoadCities keeps only cities that some
    // store serves. With no stores the city list would be empty.
    LoadStores();
    LoadCities();
    FillCityCombo();
    const std::string exch = shell::AppSettings().Session().exchDate;
    // Both ends start at the exchange date, so the first query covers that one day unless the user
    // changes it.
    SetPickerDate(start_, exch);
    SetPickerDate(end_, exch);
    return true;
}

namespace {

// A table cached under `key` of ServerData.ini, else downloaded and cached; false (the boxes
// shown) when the cache does not parse or the download fails.
template <class Rsp, class Req>
bool LoadCachedTable(CTraderCpMgr& mgr, ui::HWND owner, const char* key, const char* parseError,
                     const char* code, HashtableMsg Rsp::*table, HashtableMsg* out) {
    const std::string ini = ServerDataIni();
    // The cached table is read whole, however long it grew.
    const std::string cached = base::ProfileFile(ini).GetString("Info", key);
    if (!cached.empty()) {
        // Parse returns 0 on success. A cached text that does not parse is reported and kept; the
        // table is not downloaded in its place.
        if (out->Parse(cached) == 0) return true;
        Box(owner, parseError);
        return false;
    }
    // The default values make up the whole request. This part runs only when nothing is cached, so
    // later openings use the cached table and do not ask the server.
    Req request;
    Rsp reply;
    if (SendRequest(mgr, reply, request, code) != 0) {
        Box(owner, kNoConnectionText);
        return false;
    }
    if (!mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true)) return false;
    *out = reply.*table;
    // Written only after the reply passed its check, so a refusal never ends up in the cache.
    base::ProfileFile(ini).WriteString("Info", key, out->ToString());
    return true;
}

}  // namespace

// Rows are appended to stores_, so a second successful run would double them; OnCityChange calls
// it again only while the list is empty. Returns false when the table could not be had.
bool CHJTakeGoodDlg::LoadStores() {
    HashtableMsg table;
    if (!LoadCachedTable<Rsp1006Store, Req1006Store>(session_, m_hWnd, "store_code",
                                                     "解析配置文件中仓库信息错误！", "1006",
                                                     &Rsp1006Store::htm_stor_info, &table))
        return false;
    for (size_t r = 0; r < table.size(); ++r) {
        DeliveryStore s;
        s.stor_id = table.GetString(r, "stor_id");
        s.stor_name = table.GetString(r, "stor_name");
        s.addr = table.GetString(r, "addr");
        s.tel = table.GetString(r, "tel");
        s.fax = table.GetString(r, "fax");
        s.link_man = table.GetString(r, "link_man");
        s.zip_code = table.GetString(r, "zip_code");
        s.use_variety_type = table.GetString(r, "use_variety_type");
        s.is_take = table.GetString(r, "is_take");
        s.city_code = table.GetString(r, "city_code");
        stores_.push_back(s);
    }
    return true;
}

// Takes over only the cities that at least one loaded store serves, so LoadStores has to run
// first.
bool CHJTakeGoodDlg::LoadCities() {
    HashtableMsg table;
    if (!LoadCachedTable<Rsp1007City, Req1007City>(session_, m_hWnd, "city_code",
                                                   "解析配置文件中城市信息错误！", "1007",
                                                   &Rsp1007City::htm_code_list, &table))
        return false;
    for (size_t r = 0; r < table.size(); ++r) {
        DeliveryCity c{table.GetString(r, "city_code"), table.GetString(r, "city_name"),
                       table.GetString(r, "all_stor_id"), table.GetString(r, "stor_id_default")};
        bool served = false;
        // The city's code is looked for anywhere inside the store's city_code, so one store can
        // serve several cities. Empty codes are ruled out first, because an empty text is found in
        // every string.
        for (const DeliveryStore& s : stores_)
            served |= !c.city_code.empty() && s.city_code.find(c.city_code) != std::string::npos;
        if (served) cities_.push_back(c);
    }
    return true;
}

// Each city is inserted at its own index, which keeps the position in the box equal to the index
// in cities_. OnCityChange and OnApply rely on that.
void CHJTakeGoodDlg::FillCityCombo() {
    city_.ResetContent();
    for (size_t i = 0; i < cities_.size(); ++i) city_.InsertString(int(i), cities_[i].city_name.c_str());
}

// Refills the stores for the chosen city. If the stores could not be loaded when the dialog
// opened, this is where loading is tried again.
void CHJTakeGoodDlg::OnCityChange() {
    if (stores_.empty() && !LoadStores()) Box(m_hWnd, "加载仓库信息失败");
    const int sel = city_.GetCurSel();
    // Emptied before the selection is checked, so no stores of the former city remain when there
    // is no valid choice.
    store_.ResetContent();
    if (sel < 0 || size_t(sel) >= cities_.size()) return;
    const std::string& code = cities_[size_t(sel)].city_code;
    // Beyond the city, the store must have is_take "1". LoadCities does not test that, so a listed
    // city can end up without a store to choose.
    for (const DeliveryStore& s : stores_)
        if (s.city_code.find(code) != std::string::npos && s.is_take == "1")
            store_.AddString(s.stor_name.c_str());
}

// In a row of the session's takers, item 0 is the entry shown in the list, item 1 the certificate
// types separated by commas and item 2 the certificate number. The number goes into a disabled
// field, so the user cannot alter it.
void CHJTakeGoodDlg::OnTakerChange() {
    const ArrayListMsg takers = shell::AppSettings().Session().takeMen;
    const int sel = taker_.GetCurSel();
    if (sel < 0 || takers.size() == 0) return;
    SetDlgItemText(kCertNum, takers.GetStringEx(size_t(sel), 2));
    certType_.ResetContent();
    const std::string types = takers.GetStringEx(size_t(sel), 1);
    size_t start = 0;
    // Splits the types at the commas: "1,2" gives two entries, and empty parts as in "1,,2" are
    // passed over. The loop ends at the part with no comma after it, so empty text runs it once
    // and adds nothing.
    while (start <= types.size()) {
        const size_t comma = types.find(',', start);
        const std::string part = types.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) certType_.AddString(GetCertTypeName(session_.Refs(), part).c_str());
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    certType_.SetCurSel(0);
    if (certType_.GetCount() < 2) certType_.EnableWindow(false);
}

// One variety is left out, so positions in the box and in Varieties() can differ. Each entry
// therefore carries its index as item data: if the second of three is skipped, the second entry
// shown carries 2. OnApply uses that index to find the id.
void CHJTakeGoodDlg::FillVarietyCombo() {
    variety_.ResetContent();
    const std::vector<VarietyInfo> varieties = session_.Refs().Varieties();
    for (size_t i = 0; i < varieties.size(); ++i) {
        if (varieties[i].variety_id == "211") continue;
        const int at = variety_.AddString(varieties[i].name.c_str());
        variety_.SetItemData(at, i);
    }
}

// Finds the chosen variety by its name and returns its minimum and step. With no selection or an
// unknown name both are 0, which CheckTakeWeight treats as no restriction.
void CHJTakeGoodDlg::VarietyRule(int* min, int* step) const {
    *min = 0;
    *step = 0;
    const int sel = variety_.GetCurSel();
    if (sel < 0) return;
    const std::string name = variety_.GetLBText(sel);
    for (const VarietyInfo& v : session_.Refs().Varieties())
        if (v.name == name) {
            *min = int(v.min_pickup);
            *step = int(v.pickup_base);
            return;
        }
}

// The hint appears only when both numbers are positive; otherwise the empty text removes the hint
// of the former variety.
void CHJTakeGoodDlg::OnVarietyChange() {
    int min = 0, step = 0;
    VarietyRule(&min, &step);
    char text[128] = "";
    if (min > 0 && step > 0)
        std::snprintf(text, sizeof text, "提货重量最小为%d克，且为%d的整数倍。", min, step);
    SetDlgItemText(kHint, text);
}

// takeDays_ is replaced only by an accepted reply. After a failed send or a refusal it stays as it
// was, and OnInitDialog finds out from the number of days left in the box.
void CHJTakeGoodDlg::QueryTakeDates() {
    Req5041TakeDate request;
    request.oper_flag = 1;
    request.branch_id = session_.HeaderBranchId();
    request.is_search_usefull = "1";
    request.search_num = "10";
    Rsp5041TakeDate reply;
    CTraderCpMgr& mgr = session_;
    if (SendRequest(mgr, reply, request, "5041") != 0) {
        Box(m_hWnd, kNoConnectionText);
        return;
    }
    if (mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true)) takeDays_ = reply.alm_take_sheet_date;
}

// Appends to the box, so the caller empties it first. Days outside the window never reach the
// user.
void CHJTakeGoodDlg::FillTakeDates() {
    for (const std::string& day :
         TakeDaysInWindow(takeDays_, shell::AppSettings().Session().exchDate, takeDayWindow_))
        takeDay_.AddString(day.c_str());
}

// Stops at the first problem, shows its text and moves the focus to the field concerned. The
// selections are checked first, because OnApply uses their positions without testing them again
// and the weight check needs a chosen variety.
bool CHJTakeGoodDlg::ValidateApply() {
    auto fail = [&](const char* text, int focus) {
        Box(m_hWnd, text);
        GotoDlgCtrl(ui::Window::FromHandle(ui::GetDlgItem(m_hWnd, focus)));
        return false;
    };
    if (city_.GetCurSel() < 0) return fail("请选择提货城市", kCity);
    if (store_.GetCurSel() < 0) return fail("请选择提货仓库", kStore);
    if (taker_.GetCurSel() < 0) return fail("请选择提货人", kTaker);
    if (certType_.GetCurSel() < 0) return fail("请选择证件类型", kCertType);
    if (variety_.GetCurSel() < 0) return fail("请选择交割品种", kVariety);
    int min = 0, step = 0;
    VarietyRule(&min, &step);
    const std::string weightError = CheckTakeWeight(GetDlgItemText(kWeight), min, step);
    if (!weightError.empty()) return fail(weightError.c_str(), kWeight);
    if (GetDlgItemText(kCertNum).empty()) return fail("请输入证件编号", kCertNum);
    const std::string pw = GetDlgItemText(kPassword), confirm = GetDlgItemText(kConfirm);
    if (pw.empty()) return fail("密码不能为空", kPassword);
    if (!shell::IsAllDigits(pw)) return fail("密码必须为数字", kPassword);
    if (confirm.empty()) return fail("确认密码不能为空", kConfirm);
    if (!shell::IsAllDigits(confirm)) return fail("确认密码必须为数字", kConfirm);
    if (confirm != pw) return fail("两次输入密码不一致!", kConfirm);
    // The day is demanded only when its box is shown; OnApply leaves the field out under the same
    // condition.
    if (takeDaysShown_ && takeDay_.GetCurSel() < 0) return fail("请选择提货日", kTakeDay);
    return true;
}

// An unknown name is returned unchanged in place of an id. If two stores share a name, the first
// one loaded is taken.
std::string CHJTakeGoodDlg::StoreIdOfName(const std::string& name) const {
    for (const DeliveryStore& s : stores_)
        if (s.stor_name == name) return s.stor_id;
    return name;
}

// The reverse lookup for the list; an id that is not among the loaded stores is shown as it is, so
// the cell does not stay empty.
std::string CHJTakeGoodDlg::StoreNameOfId(const std::string& id) const {
    for (const DeliveryStore& s : stores_)
        if (s.stor_id == id) return s.stor_name;
    return id;
}

// Works in three steps: validate, ask the user, send. Names chosen in the boxes are turned back
// into the codes the request carries. When sending fails the fields keep their contents, so the
// user can correct them and apply again.
void CHJTakeGoodDlg::OnApply() {
    if (!ValidateApply()) return;
    if (!AskYes(m_hWnd, "确实要申请提货吗?")) return;
    const std::string user = shell::AppSettings().UserId();
    Req5101TakeSheet request;
    request.oper_flag = 2;
    request.acct_no = request.cust_id = request.app_record = user;
    // The position is a valid index here, because ValidateApply has refused a missing selection
    // and the box holds exactly the entries of cities_.
    request.city_code = cities_[size_t(city_.GetCurSel())].city_code;
    request.stor_id = StoreIdOfName(store_.GetLBText(store_.GetCurSel()));
    const std::vector<VarietyInfo> varieties = session_.Refs().Varieties();
    // The item data is an index into the varieties, which are fetched anew here. The test below
    // guards against a list that has become shorter, in which case the id stays empty.
    const size_t v = variety_.GetItemData(variety_.GetCurSel());
    request.variety_id = v < varieties.size() ? varieties[v].variety_id : std::string();
    request.app_amount = GetDlgItemText(kWeight);
    request.take_man = taker_.GetLBText(taker_.GetCurSel());
    request.cert_type_id =
        GetCertTypeByName(session_.Refs(), certType_.GetLBText(certType_.GetCurSel()));
    request.cert_num = GetDlgItemText(kCertNum);
    request.app_pwd = GetDlgItemText(kPassword);
    if (takeDaysShown_) request.take_date = takeDay_.GetLBText(takeDay_.GetCurSel());
    Rsp5101TakeSheet reply;
    if (!SendChecked(m_hWnd, reply, request, "5101")) return;
    Box(m_hWnd, "已向交易所发送提货申请，您可以点击查询按钮重新查询提货申请列表！");
    // Queries again with the dates now set in the pickers, so the new application shows up only if
    // it falls within them.
    OnQuery();
}

// The list is emptied before the request, so after a failure it is blank and shows no outdated
// rows.
void CHJTakeGoodDlg::OnQuery() {
    list_.DeleteAllItems();
    Req5101TakeSheet request;
    request.oper_flag = 1;
    request.cust_id = shell::AppSettings().UserId();
    request.start_date = DateCtrlToText(start_);
    request.end_date = DateCtrlToText(end_);
    Rsp5101TakeSheet reply;
    if (!SendChecked(m_hWnd, reply, request, "5101", 20)) return;
    const HashtableMsg& rows = reply.htm_take_sheet_detail;
    const CReferenceData& refs = session_.Refs();
    for (size_t r = 0; r < rows.size(); ++r) {
        int c = 0;
        // Each cell starts with the raw value, and codes, dates, times and amounts are then
        // replaced by readable text. Fields not named below, such as the city code and the
        // weights, stay as the server sent them. What stands in the cells is also what cancel,
        // release and print read back.
        for (const ListColumn& col : kListColumns) {
            const std::string v = rows.GetString(r, col.key);
            const std::string key = col.key;
            std::string text = v;
            if (key == "variety_id") text = GetVarietyName(refs, v);
            else if (key == "stor_id") text = StoreNameOfId(v);
            else if (key == "stat") text = GetSheetStatName(refs, v);
            else if (key == "app_date" || key == "app_end_date" || key == "cancel_date")
                text = shell::FormatDateText(v);
            else if (key == "take_margin") text = shell::FormatMoney(v);
            else if (key == "cancel_time") text = shell::FormatTimeText(v);
            else if (key == "draw_type") text = GetPickupTypeName(refs, v);
            else if (key == "cert_type_id") text = GetCertTypeName(refs, v);
            // A list view row must exist before its other columns can be set, so the first column
            // inserts the row and the rest only fill it.
            if (c == 0)
                list_.InsertItem(int(r), text.c_str());
            else
                list_.SetItemText(int(r), c, text.c_str());
            ++c;
        }
    }
}

// Shared by cancel (oper_flag 3) and release (5). It returns false when no row is selected, the
// user declines or the request fails, so the callers report success only for an accepted request.
bool CHJTakeGoodDlg::SendSheetOperation(int operFlag, const char* question, bool withSheetNo) {
    // The selection mark is -1 while no row has been chosen.
    const int row = list_.GetSelectionMark();
    if (row < 0) {
        Box(m_hWnd, kSelectFirstText);
        return false;
    }
    if (!AskYes(m_hWnd, question)) return false;
    Req5101TakeSheet request;
    request.oper_flag = operFlag;
    request.local_sheet_no = list_.GetItemText(row, 0);
    // Release sends the sheet number along with the local number; cancel goes by the local number
    // alone.
    if (withSheetNo) request.sheet_no = list_.GetItemText(row, 1);
    request.acct_no = shell::AppSettings().UserId();
    // Column 15 is the taker in kListColumns.
    request.take_man = list_.GetItemText(row, 15);
    Rsp5101TakeSheet reply;
    return SendChecked(m_hWnd, reply, request, "5101");
}

void CHJTakeGoodDlg::OnCancelApp() {
    if (!SendSheetOperation(3, "确实要撤销申请吗?", false)) return;
    Box(m_hWnd, "已向交易所发送撤单申请，您可点击查询按钮重新查询提货申请列表！");
    // The new query rebuilds the list, which also drops the selection, so a further action needs a
    // new choice.
    OnQuery();
}

void CHJTakeGoodDlg::OnRelease() {
    if (!SendSheetOperation(5, "确实要出库吗?", true)) return;
    // The list is not asked again: the exchange answers the release later.
    Box(m_hWnd, "已向交易所发送出库申请，您可点击查询按钮重新查询提货申请列表");
}

// Printing asks the server for the sheet's details and fills a preview of its own, so nothing but
// the sheet number and the state is taken from the list.
void CHJTakeGoodDlg::OnPrint() {
    const int row = list_.GetSelectionMark();
    if (row < 0) {
        Box(m_hWnd, kSelectFirstText);
        return;
    }
    CTraderCpMgr& mgr = session_;
    // A sheet can be printed only with a sheet number and state code "1". The list shows the state
    // by name, so column 6 is translated back into its code.
    if (list_.GetItemText(row, 1).empty() ||
        GetSheetStatByName(mgr.Refs(), list_.GetItemText(row, 6)) != "1") {
        Box(m_hWnd, "该提货单没有申请成功！不能打印");
        return;
    }
    Req5103TakeSheet request;
    request.sheet_no = list_.GetItemText(row, 1);
    Rsp5103TakeSheet reply;
    if (SendRequest(mgr, reply, request, "5103") != 0) {
        Box(m_hWnd, kNoConnectionText);
        return;
    }
    // A refused reply ends the action, and so does an accepted one without details, which opens no
    // preview and shows no box from here.
    if (!mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true) ||
        reply.alm_take_sheet_detail.size() == 0)
        return;
    auto* frame = new CPrintFrame(ApplicationMainWindow(m_hWnd));
    if (!frame->HasWindow()) {
        // As in the statement's preview, the frame is deleted here only if it has no window
        // handle.
        if (!frame->m_hWnd) delete frame;
        return;
    }
    frame->printView->kind = ReportKind::kTakeDelivery;
    frame->printView->exchangeNameCn = shell::AppSettings().OrganisationName();
    frame->printView->FillTakeDeliveryForm(reply.alm_take_sheet_detail);
    frame->ShowPreview();
}

// Selection changes are handled first by their notification code and the buttons afterwards by
// their id. Whatever has no case goes on to the base class.
bool CHJTakeGoodDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::LOWORD(wParam);
    // A change in the store, certificate or take-day box needs no action and ends here too, since
    // their values are read only when the user applies.
    if (ui::HIWORD(wParam) == ui::CBN_SELCHANGE) {
        if (id == kCity) OnCityChange();
        if (id == kTaker) OnTakerChange();
        if (id == kVariety) OnVarietyChange();
        return true;
    }
    switch (id) {
        case kTakeQuery: OnQuery(); return true;
        case kApply: OnApply(); return true;
        case kTakeCancel: OnCancelApp(); return true;
        case kTakePrint: OnPrint(); return true;
        case kTakeRelease: OnRelease(); return true;
        default: break;
    }
    return shell::CBaseDialog::OnCommand(wParam, lParam);
}

}  // namespace trading::reports
