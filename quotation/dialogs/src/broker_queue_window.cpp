/*
 * Shows which instruments a Hong Kong broker is queued in, with buy queues in one list and sell
 * queues in the other. A typed code or a call to FindSeat is looked up as a broker, SetBroker
 * fills the names and seat list, and RequestQueues sends a packet through the active frame. The
 * answer returns later as a registered message: OnCommData checks it, HandleCommData keeps a copy,
 * and FillQueues parses that copy into rows. Request and display share broker_, seat_ and
 * allSeats_, so these must be set before RequestQueues runs.
 */
#include "dialogs/broker_queue_window.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "chart/chart_object.h"
#include "chart/frame_host.h"
#include "common/comm_binding.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "frame/quote_sender.h"
#include "qdata/init_packet_worker.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/resources.h"

namespace {

constexpr const char* kRunLogModule = "Quotation";
// Requests and answers both start with a head of this size, with a 16-bit seat count at offset 16.
constexpr size_t kHead = 20;
// Four seat characters, then a 32-bit item count.
constexpr size_t kSeatEntryHead = 8;
constexpr size_t kQueueItem = 12;
constexpr int kHongKongServer = 5;
constexpr uint32_t kRequestFlags = kQuoteFlag2;
constexpr const char* kNoSuchSeat = "无此经纪席位号，请校对后重新输入!";
constexpr const char* kAllSeats = "All";
constexpr int kListGap = 15;
constexpr int kBottomGap = 10;

struct Column {
    const char* title;
    int width;
};
// The order here fixes the column indexes: FillQueues writes the code to column 0, the name to 1,
// levels to 2 and places to 3.
constexpr Column kColumns[] = {{"代码", 60}, {"名称", 120}, {"档数", 40}, {"个数", 40}};

// Builds the dialog layout in code. It returns early when the template is already registered, so
// the constructor can call it for each new window.
void RegisterTemplate() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    if (!module || ui::FindDialogTemplate(kBrokerListDialogId, module)) return;
    ui::DialogTemplate t;
    t.id = kBrokerListDialogId;
    t.caption = "经纪信息";
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_THICKFRAME | ui::DS_SETFONT | ui::DS_3DLOOK;
    t.cx = 420;
    t.cy = 200;
    t.fontFace = "宋体";
    auto list = [](int id, int x, int y, int cx, int cy) {
        return ui::Control("", id, ui::WC_LISTVIEW,
                           ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::LVS_SINGLESEL | ui::WS_BORDER | ui::WS_TABSTOP,
                           x, y, cx, cy);
    };
    t.items = {ui::LText("经纪代码:", ui::IDC_STATIC, 7, 9, 40, 10),
               ui::EditText(kBrokerCodeEdit, 48, 7, 50, 13, ui::ES_AUTOHSCROLL),
               ui::LText("经纪商名:", ui::IDC_STATIC, 110, 9, 40, 10),
               ui::LText("", kBrokerChineseName, 152, 9, 110, 10),
               ui::LText("", kBrokerEnglishName, 266, 9, 148, 10),
               ui::ListBoxItem(kBrokerSeatList, 7, 26, 50, 160, ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP),
               ui::LText("买入队列", ui::IDC_STATIC, 66, 26, 60, 10),
               ui::LText("卖出队列", kBrokerSellLabel, 240, 26, 60, 10),
               list(kBrokerBuyList, 66, 38, 168, 150),
               list(kBrokerSellList, 240, 38, 168, 150),
               // Enter in the code edit presses it; it is never seen.
               ui::DefPushButton("", kBrokerEnterButton, 0, 0, 1, 1)};
    // Hides the Enter button through its place as the last item; a control appended after it would
    // be hidden instead.
    t.items.back().style &= ~ui::WS_VISIBLE;
    ui::AddDialogTemplate(module, std::move(t));
}

int32_t Get32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The lock stays held until the name has been copied into the returned string, because the pointer
// from FindStock refers to shared data. An unknown code gives an empty name.
std::string InstrumentName(const CodeInfo& code) {
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    StockUserInfo* instrument = FindStock(&code, false);
    return instrument ? instrument->GetName() : std::string();
}


}  // namespace

// A seat field is four characters with no terminator when full, so strnlen caps the length: "12"
// padded with zeros gives two characters, "1234" gives four.
std::string SeatNoToString(const char seat[4]) { return std::string(seat, strnlen(seat, 4)); }

// Walks the answer seat by seat and returns the rows of the wanted seat, or of all seats. A
// cut-off or inconsistent answer ends the walk, and the rows read so far are still returned.
std::vector<BrokerQueueRow> ReadBrokerQueues(const uint8_t* answer, size_t length, const char seat[4],
                                             bool allSeats) {
    std::vector<BrokerQueueRow> rows;
    if (!answer || length < kHead) return rows;
    uint16_t count = 0;
    std::memcpy(&count, answer + 16, sizeof count);
    size_t at = kHead;
    for (uint16_t i = 0; i < count; ++i) {
        // The offset never passes length, so this unsigned subtraction cannot wrap.
        if (length - at < kSeatEntryHead) break;
        const int32_t items = Get32(answer + at + 4);
        // The product is taken in 64 bits so that a huge count cannot overflow past the check.
        // With 40 bytes left, 32 remain after the entry head: two items (24 bytes) fit, three (36)
        // end the walk.
        if (items < 0 || uint64_t(items) * kQueueItem > length - at - kSeatEntryHead) break;
        // Compares all four bytes, padding included, so a short seat number must be zero-filled on
        // both sides to match.
        const bool wanted = allSeats || std::memcmp(answer + at, seat, 4) == 0;
        for (int32_t k = 0; wanted && k < items; ++k) {
            const uint8_t* item = answer + at + kSeatEntryHead + size_t(k) * kQueueItem;
            const int8_t places = int8_t(item[10]);
            if (places == 0) continue;
            BrokerQueueRow row;
            std::memcpy(&row.code, item, sizeof row.code);
            row.buy = item[8] != 0;
            row.levels = int8_t(item[9]);
            row.places = places;
            rows.push_back(row);
        }
        // Skipped seats are stepped over too; otherwise the next entry would be read from the
        // middle of this one's items.
        at += kSeatEntryHead + size_t(items) * kQueueItem;
    }
    return rows;
}

BEGIN_MESSAGE_MAP(CDlgBrokerList, CTavBaseDialog)
ON_COMMAND(kBrokerEnterButton, OnEnterCode)
ON_CONTROL(ui::LBN_SELCHANGE, kBrokerSeatList, OnSeatChange)
ON_WM_SIZE()
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCommData), OnCommData)
END_MESSAGE_MAP()

CDlgBrokerList::CDlgBrokerList(ui::Window* parent) {
    RegisterTemplate();
    Create(kBrokerListDialogId, parent);
}

CDlgBrokerList::~CDlgBrokerList() {
    // OnCancel may already have destroyed the window, hence the check before destroying it here.
    if (m_hWnd && ui::IsWindow(m_hWnd)) DestroyWindow();
}

bool CDlgBrokerList::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    buy_.SubclassDlgItem(kBrokerBuyList, this);
    sell_.SubclassDlgItem(kBrokerSellList, this);
    for (ui::ListCtrl* list : {&buy_, &sell_}) {
        list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
        for (int i = 0; i < int(std::size(kColumns)); ++i)
            list->InsertColumn(i, kColumns[i].title, ui::LVCFMT_LEFT, kColumns[i].width);
    }
    Layout();
    return true;
}

void CDlgBrokerList::OnCancel() {
    // Closing ends the window; its owner lets the object go once the window is gone.
    DestroyWindow();
}

// Callers put the new seat in seat_ first, since the loop below uses it to choose the selected
// row. A null broker empties the names, the seat list and both queues.
void CDlgBrokerList::SetBroker(QXHKBroker* broker) {
    broker_ = broker;
    ClearQueues();
    SetDlgItemText(kBrokerChineseName, broker ? broker->ChineseName() : std::string());
    SetDlgItemText(kBrokerEnglishName, broker ? broker->EnglishName() : std::string());
    ui::DlgItemRef<ui::ListBox> seats(this, kBrokerSeatList);
    if (!seats) return;
    seats->ResetContent();
    if (!broker) return;
    seats->AddString(kAllSeats);
    for (int i = 0; i < broker->SeatCount(); ++i) {
        seats->AddString(broker->SeatText(i).c_str());
        // Row 0 holds "All", so seat i sits in row i + 1.
        if (std::memcmp(broker->seats[size_t(i)].data(), seat_.data(), 4) == 0) seats->SetCurSel(i + 1);
    }
}

// Entry point for callers that already have a seat number. With tellUser false, an unknown seat is
// reported just through the return value.
bool CDlgBrokerList::FindSeat(const char seat[4], bool tellUser) {
    std::memcpy(seat_.data(), seat, 4);
    QXHKBroker* broker = LookupBroker(SeatNoToString(seat));
    if (!broker) {
        if (tellUser) ui::MessageBox(m_hWnd, kNoSuchSeat, "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    // The same broker keeps its seat list as it is; the queues are requested again either way.
    if (broker != broker_) SetBroker(broker);
    RequestQueues();
    return true;
}

void CDlgBrokerList::OnEnterCode() {
    const std::string text = GetDlgItemText(kBrokerCodeEdit);
    QXHKBroker* broker = LookupBroker(text);
    if (!broker) {
        ui::MessageBox(m_hWnd, kNoSuchSeat, "提示", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    // Only the first four characters make the seat.
    seat_.fill(0);
    std::memcpy(seat_.data(), text.data(), std::min<size_t>(4, text.size()));
    if (broker != broker_) SetBroker(broker);
    RequestQueues();
}

void CDlgBrokerList::OnSeatChange() {
    ui::DlgItemRef<ui::ListBox> seats(this, kBrokerSeatList);
    const int i = seats ? seats->GetCurSel() : -1;
    // The upper bound is SeatCount() itself because "All" adds one row. Row 3, for example, stands
    // for seats[2].
    if (!broker_ || i < 0 || i > broker_->SeatCount()) return;
    allSeats_ = i == 0;
    if (!allSeats_) std::memcpy(seat_.data(), broker_->seats[size_t(i - 1)].data(), 4);
    ClearQueues();
    RequestQueues();
}

// Sends the chosen seats as a head followed by four bytes per seat, so three seats make 20 + 12 =
// 32 bytes. The answer is not awaited here.
void CDlgBrokerList::RequestQueues() {
    if (!broker_) return;
    ++counter_;
    std::vector<std::array<char, 4>> seats;
    if (allSeats_)
        seats = broker_->seats;
    else
        seats.push_back(seat_);
    std::vector<uint8_t> request(kHead + 4 * seats.size(), 0);
    const uint16_t type = kBrokerQueueType;
    const uint32_t key = key_.key();
    const uint16_t n = uint16_t(seats.size());
    std::memcpy(request.data(), &type, 2);
    request[2] = counter_;
    std::memcpy(request.data() + 4, &key, 4);
    std::memcpy(request.data() + 16, &n, 2);
    for (size_t i = 0; i < seats.size(); ++i) std::memcpy(request.data() + kHead + 4 * i, seats[i].data(), 4);
    // Stored before the frame is looked up, so the request is kept even when there is no frame to
    // send it.
    lastRequest_ = request;
    auto* frame = dynamic_cast<CQXBaseMainFrame*>(shell::GetActiveChildFrame());
    if (!frame) return;
    frame->SendQuotePacket(request.data(), int(request.size()), kRequestFlags, kHongKongServer);
}

void CDlgBrokerList::HandleCommData(const CommData& answer) {
    if (!answer.data || answer.length < 2) return;
    const uint16_t type = uint16_t(answer.data[0] | (answer.data[1] << 8));
    // A broker push changes nothing here.
    if (type != kBrokerQueueType) return;
    // Copied because the rows are read from answer_, which then does not depend on the sender's
    // buffer staying alive.
    answer_.assign(answer.data, answer.data + answer.length);
    FillQueues();
}

// Takes completed transfers of the two broker types and returns 1 for them; other messages get 0.
// Two bytes are the minimum because the type is read from them.
ui::LRESULT CDlgBrokerList::OnCommData(ui::WPARAM, ui::LPARAM lParam) {
    const auto* record = ui::UnpackPtr<const CommNotifyData>(lParam);
    if (!record || record->status != kProgressComplete || !record->data || record->total < 2) return 0;
    const uint16_t type = uint16_t(record->data[0] | (record->data[1] << 8));
    if (type != kBrokerQueueType && type != kBrokerPushType) return 0;
    HandleCommData(CommData{record->data, int32_t(record->total), false});
    return 1;
}

void CDlgBrokerList::ClearQueues() {
    for (bool buy : {true, false})
        if (ui::ListCtrl* list = ListOf(buy)) list->DeleteAllItems();
}

// Filters by the seat selected now, not by the one that was current when the request went out.
void CDlgBrokerList::FillQueues() {
    ClearQueues();
    if (answer_.empty() || !broker_) return;
    for (const BrokerQueueRow& row : ReadBrokerQueues(answer_.data(), answer_.size(), seat_.data(), allSeats_)) {
        ui::ListCtrl* list = ListOf(row.buy);
        if (!list) return;
        const int at = list->InsertItem(list->GetItemCount(), row.code.GetCode().c_str());
        list->SetItemText(at, 1, InstrumentName(row.code).c_str());
        list->SetItemText(at, 2, std::to_string(row.levels).c_str());
        list->SetItemText(at, 3, std::to_string(row.places).c_str());
    }
}

// Gives null until the list control has been attached in OnInitDialog, which lets ClearQueues and
// FillQueues run without a window.
ui::ListCtrl* CDlgBrokerList::ListOf(bool buy) {
    ui::ListCtrl& list = buy ? buy_ : sell_;
    return list.GetSafeHwnd() ? &list : nullptr;
}

void CDlgBrokerList::OnSize(ui::UINT, int cx, int cy) {
    if (cx > 0 && cy > 0) Layout();
}

// Keeps the seat list's width and the top edges, and shares the remaining width equally between
// the two queue lists. If a control is missing, nothing moves.
void CDlgBrokerList::Layout() {
    ui::Window* seats = GetDlgItem(kBrokerSeatList);
    ui::Window* buy = GetDlgItem(kBrokerBuyList);
    ui::Window* sell = GetDlgItem(kBrokerSellList);
    ui::Window* label = GetDlgItem(kBrokerSellLabel);
    if (!seats || !buy || !sell || !label) return;
    ui::Rect client, s, b, l;
    GetClientRect(&client);
    seats->GetWindowRect(&s);
    // GetWindowRect gives screen coordinates, while MoveWindow expects a child's position in its
    // parent's client area.
    ScreenToClient(&s);
    buy->GetWindowRect(&b);
    ScreenToClient(&b);
    label->GetWindowRect(&l);
    ScreenToClient(&l);
    seats->MoveWindow(s.left, s.top, s.Width(), std::max(0, client.bottom - kBottomGap - s.top));
    const int left = s.right + kListGap;
    // With a client width of 800 and the seat list ending at 100, left is 115 and each list gets
    // (800 - 115 - 28) / 2 = 328. The sell list then runs from 458 to 786. The lower bound of 0
    // prevents negative sizes in a small window.
    const int width = std::max(0, (client.Width() - left - 28) / 2);
    const int height = std::max(0, client.bottom - kBottomGap - b.top);
    buy->MoveWindow(left, b.top, width, height);
    sell->MoveWindow(left + width + kListGap, b.top, width, height);
    label->MoveWindow(left + width + kListGap, l.top, l.Width(), l.Height());
}
