/*
 * Fills two small tables of a quotation side panel, one of named figures with values and one of
 * ex-rights events. Figures come either from local finance data in one pass or from the server: a
 * pair of requests is built for a stock, their answers fill the rows, and later pushes update the
 * kept values and write the rows again. Building the requests stores the stock, and until then
 * pushes and limit prices are ignored.
 */
#include <algorithm>
#include <cstring>

#include "chart/data_requests.h"
#include "common/finance_data.h"
#include "common/market_rules.h"
#include "panels/right_grids.h"
#include "shell/process_values.h"

namespace {

constexpr uint32_t kNamedRowFlags = 0x15;  // by id, redrawn, widened
constexpr int kValueRowsStart = 2;

template <typename T>
void Put(uint8_t* p, size_t offset, T v) {
    std::memcpy(p + offset, &v, sizeof v);
}

// Both side requests share this layout: type at 0, the low byte of the sequence at 2 (300 is sent
// as 44), the requester key at 4, and the code at 8 and again at 20. The trailing parentheses zero
// the buffer, so bytes not written here go out as 0.
RequestPacket SideRequest(uint16_t type, int sequence, uint32_t key, const CodeInfo& code) {
    RequestPacket packet(new uint8_t[kSideRequestSize]());
    uint8_t* p = packet.get();
    Put<uint16_t>(p, 0, type);
    p[2] = uint8_t(sequence);
    Put<uint32_t>(p, 4, key);
    std::memcpy(p + 8, &code, 8);
    Put<uint16_t>(p, 16, 1);
    std::memcpy(p + 20, &code, 8);
    return packet;
}

}  // namespace

CGridFinance::CGridFinance() {
    SetHelpKey("[个股-右小图财]");
    shell::AddOpenDialog(this);
}

CGridFinance::~CGridFinance() { shell::RemoveOpenDialog(this); }

void CGridFinance::InitColumns(const std::string& name) {
    DeleteColumns(-1, -1);
    AddColumn(kFinanceNameColumn);
    AddColumn(kFinanceValueColumn);
    columnSetName_ = name;
    RebuildColumnMap();
}

void CGridFinance::SetNamedRow(int row, const std::string& name, const std::string& value) {
    if (row < 0) return;
    // A row that does not exist yet is appended (the rows end up in their order once both
    // answers have come, whichever came first).
    if (row >= GetRowCount()) row = InsertRow("", -1);
    if (row < 0) return;
    SetCellText(row, kFinanceNameColumn, name, kNamedRowFlags, nullptr);
    SetCellText(row, kFinanceValueColumn, value, kNamedRowFlags, nullptr);
}

// Returns the number of rows written. With no code or no finance data found, the zeroed copy is
// used, so the named rows still appear with the text for 0.
int CGridFinance::WriteFinanceRows(const CodeInfo* code) {
    HisFinanceData copy{};
    if (const HisFinanceData* found = code ? FindFinanceData(code) : nullptr) copy = *found;
    int row = GetFixedRowCount();
    for (int id : FinanceItemIds()) {
        const std::string name = FinanceItemName(id);
        // An item without a name has no row.
        if (name.empty()) continue;
        // The item ids run in two ranges but the values have no gap: 11159 gives index 8 and 11172
        // continues with index 9.
        const int k = id <= 11159 ? id - 11151 : id - 11163;
        const double v = copy.flag == 0 ? 0 : double(copy.values[k]);
        SetNamedRow(row++, name, FinanceValueText(id, v));
    }
    return row - GetFixedRowCount();
}

// Returns the request for the side values; the one for limit prices is appended to the two lists,
// filled in step so that a packet and its length share an index. Without a stock nothing is built
// and the length is 0. The stock is kept by pointer, so it must outlive its display here.
RequestPacket CGridFinance::BuildValueRequests(StockUserInfo* stock, int sequence, int* length,
                                               std::vector<RequestPacket>* packets,
                                               std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    if (!stock) return nullptr;
    stock_ = stock;
    if (packets && lengths) {
        packets->push_back(SideRequest(kLimitPriceType, sequence, RequesterKey(), stock->codeInfo));
        lengths->push_back(int16_t(kSideRequestSize));
    }
    if (length) *length = int(kSideRequestSize);
    return SideRequest(kSideValuesType, sequence, RequesterKey(), stock->codeInfo);
}

SideValueContext CGridFinance::Context() const {
    SideValueContext ctx;
    if (!stock_) return ctx;
    ctx.unit = std::max(1, GetStockPriceUnit(&stock_->codeInfo));
    ctx.decimals = int16_t(GetStockDecimals(&stock_->codeInfo));
    ctx.earningsPerShare = FinanceFigure(stock_->codeInfo, 11195);
    const double base = FinanceFigure(stock_->codeInfo, kShareBaseFigure);
    // A share base of 0 is swapped for the marker value, so that it can be told from a real base.
    ctx.shareBase = base == 0 ? SideValueContext::kInvalidShareBase : base;
    return ctx;
}

void CGridFinance::WriteValueRows() {
    // Works on a copy, so that elapsed minutes filled in below are not stored in kept_ and are
    // worked out afresh on the next call.
    SideValues v = kept_;
    if (v.minutes <= 0 && stock_) v.minutes = GetElapsedMinutes(stock_->codeInfo.marketType);
    // The first two rows below the fixed ones are left to the limit prices that UpdateFromAnswer
    // writes.
    int row = GetFixedRowCount() + kValueRowsStart;
    for (const auto& [name, value] : SideValueRows(v, Context())) SetNamedRow(row++, name, value);
}

void CGridFinance::HandleCommData(const CommData& answer) {
    if (!answer.data || answer.length < 20) return;
    const uint16_t type = uint16_t(answer.data[0] | (answer.data[1] << 8));
    if (type == kTablePushType) {
        const int32_t count = *reinterpret_cast<const int32_t*>(answer.data + 16);
        if (count > 0) UpdateFromPush(answer.data, answer.data + 20, count, answer.length - 20);
        return;
    }
    if ((type == kSideValuesType || type == kLimitPriceType) && IsOwnPacket(answer.data))
        UpdateFromAnswer(answer.data, nullptr, 0, answer.length);
}

void CGridFinance::UpdateFromAnswer(const uint8_t* packet, const uint8_t*, int, int length) {
    if (!serverValues_ || !packet || length < 2) return;
    CodeInfo code;
    float up = 0, down = 0;
    if (DecodeLimitPrices(packet, size_t(length), &code, &up, &down)) {
        if (!stock_ || !IsSameCode(&code, &stock_->codeInfo)) return;
        const auto rows = LimitPriceRows(up, down, stock_->prevClose, Context());
        for (size_t i = 0; i < rows.size(); ++i)
            SetNamedRow(GetFixedRowCount() + int(i), rows[i].first, rows[i].second);
    } else if (SideValues v; DecodeSideValues(packet, size_t(length), &v)) {
        // The code lies at 8, where SideRequest put it; a late answer for a stock shown earlier is
        // dropped here.
        if (stock_ && std::memcmp(packet + 8, &stock_->codeInfo, 8) != 0) return;
        kept_ = v;
        haveKept_ = true;
        WriteValueRows();
    } else {
        return;
    }
    RedrawVisibleCells();
}

void CGridFinance::UpdateFromPush(const uint8_t*, const uint8_t* item, int count, int length) {
    // 32 bytes precede the quote record and 24 of the record are needed, which covers the last
    // price at 44, the volume at 48 and an amount at 52.
    if (!serverValues_ || !item || count < 1 || !stock_ || length < 32 + 24) return;
    // Only the push's first item is the panel's.
    if (std::memcmp(item, &stock_->codeInfo, 8) != 0) return;
    const uint32_t volume = *reinterpret_cast<const uint32_t*>(item + 48);
    if (volume < kept_.volume) return;  // older than what is shown
    kept_.deals += 1;
    kept_.volume = volume;
    // The amount lies after the open interest and the settlement in a futures record.
    const size_t amountAt = QuoteRecordSize(stock_->codeInfo) == 164 ? 60 : 52;
    if (size_t(length) < amountAt + 4) return;
    std::memcpy(&kept_.amount, item + amountAt, 4);
    std::memcpy(&kept_.last, item + 44, 4);
    kept_.minutes = GetElapsedMinutes(stock_->codeInfo.marketType);
    haveKept_ = true;
    WriteValueRows();
    RedrawVisibleCells();
}

CGridRightPlacing::CGridRightPlacing() { SetHelpKey("[个股-右小图配]"); }

void CGridRightPlacing::InitColumns(const std::string& name) {
    DeleteColumns(-1, -1);
    AddColumn(11090);
    columnSetName_ = name;
    RebuildColumnMap();
}

// Rewrites existing rows in place, appends when they run out and returns the number of events
// shown. With one fixed row and five old events, three new ones fill rows 1 to 3, and the surplus
// rows 5 and 4 are deleted.
int CGridRightPlacing::FillEvents(const CodeInfo* code) {
    const int before = GetRowCount();
    SetFocusCell(-1, -1);
    ExRightsArray events;
    if (code) GetExRightsData(code, &events);
    int row = GetFixedRowCount();
    for (const ExRightsEvent& e : events) {
        if (!e) continue;
        const std::string text = ExRightsText(e->date, e->bonusRatio, e->rightsRatio, e->rightsPrice, e->dividend);
        if (row < before)
            SetCellText(row, 11090, text, 0x15, nullptr);
        else
            SetCellText(InsertRow("", -1), 11090, text, 0x15, nullptr);
        RedrawRow(row);
        ++row;
    }
    for (int r = GetRowCount() - 1; r >= row; --r) DeleteRow(r);
    InvalidateGrid();
    ResetScrollBars();
    return row - GetFixedRowCount();
}
