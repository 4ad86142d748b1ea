// The quote table's requests, answers and pushes: a 0x0201 for the rows on show (from the row
// above the top visible row to the one below the last), a 0x0203 ranking when the sort column is
// one the server ranks, sent in front of the page's other requests; answers and pushes fill the
// rows they concern, every item bounded by the packet's length.
#include <algorithm>
#include <cstring>

#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "common/comm_binding.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "grid/quote_table.h"

namespace {

// A request's length travels as a signed 16-bit number in the page's batch.
constexpr int kMaxRequestLength = 32767;
// The colour items of an updated cell's highlight: "加亮背景颜色" and "加亮前景颜色".
constexpr int16_t kFlashBoxColour = 89;
constexpr int16_t kFlashTextColour = 90;
constexpr int16_t kFontBigQuote = 2024;  // "表格大字报价字体"
// The page's requests that follow a ranking answer.
constexpr uint32_t kFollowRankingMode = 0x402;

// Values are copied out bytewise, so p may sit at an odd address inside a packet. Nothing is
// bounds-checked here: the caller must already know that sizeof(T) bytes are left.
template <typename T>
T Read(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The mirror of Read: bytes are copied in without an alignment need, and the caller must have
// sized the buffer for them.
template <typename T>
void Write(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Only the low byte of the sequence is kept, so 300 goes out as 44. Byte 3, bytes 8 to 15 and
// bytes 18 and 19 are not written, which is why the buffers passed in must be zero-filled first.
void WriteHead(uint8_t* packet, uint16_t type, int sequence, uint32_t key, uint16_t count) {
    Write<uint16_t>(packet, type);
    packet[2] = uint8_t(sequence);
    Write<uint32_t>(packet + 4, key);
    Write<uint16_t>(packet + 16, count);
}

// Exactly six bytes of the code are copied, without a terminator; what is left of the field keeps
// the value CodeInfo starts with.
CodeInfo UsdRmbCode() {
    CodeInfo code;
    code.marketType = kUsdRmbMarket;
    std::memcpy(code.code, kUsdRmbCode, 6);
    return code;
}

}  // namespace

// An item carries no length of its own, so the size of its record has to follow from the code
// alone. A category that is not listed gives 0, which NextItem takes as the end of the walk,
// because the start of the following item could not be found.
int QuoteRecordSize(const CodeInfo& code) {
    const uint16_t market = code.marketType;
    switch (uint16_t(GetMarketCategory(market))) {
        case 0x1000: return IsIndexMarket(market) ? 80 : 112;
        case 0x2000: return 108;
        case 0x4000:
        case 0x5000:
        // The order of these tests matters to the walk: a metal row read as 164 bytes instead of
        // 112 would put every later item of the packet 52 bytes off.
        case 0x6000: return IsSpotMetalRow(code) ? 112 : 164;
        case 0x8000: return 24;
        default: return 0;
    }
}

// "AG999" must match whole, while the listed codes match as prefixes, so a code with a suffix
// after "AU9999" still counts. A code shorter than a prefix does not match it.
bool IsSpotMetalRow(const CodeInfo& code) {
    const std::string text = code.GetCode();
    if (text == "AG999") return true;
    for (const char* prefix : {"AG9999", "AU100", "AU50", "AU9995", "AU9999", "PT9995"})
        if (text.compare(0, std::strlen(prefix), prefix) == 0) return true;
    // The low byte of the market is ignored: 0x6301 and 0x6302 both reduce to 0x6300 and count as
    // metal.
    const uint16_t bourse = code.marketType & 0xFF00;
    return bourse == 0x6300 || bourse == 0x5100;
}

// The item after `item`, or null when the frame is broken or runs past the packet.
const uint8_t* CQXGridTable::NextItem(const uint8_t* item, const uint8_t* end) const {
    // The remaining length is compared instead of forming item + size first, so no pointer beyond
    // the packet is made. The head must fit before the code in it can be read.
    if (!item || end - item < ptrdiff_t(kQuoteItemHead)) return nullptr;
    const CodeInfo code = Read<CodeInfo>(item);
    if (code.code[0] == '\0' || code.code[0] == ' ') return nullptr;
    const int size = QuoteRecordSize(code);
    // Head and record must both lie inside the packet. Since the callers ask for the next item
    // before using the current one, a non-null result also vouches for the item they are about to
    // read.
    if (size <= 0 || end - item < ptrdiff_t(kQuoteItemHead) + size) return nullptr;
    return item + kQuoteItemHead + size;
}

// Returns the packet, or null when there is nothing to ask. A sort column that is not sorted
// locally gives a ranking request; without a sort column, or after a local sort, it is a quote
// request. When collect is given it receives the records of the rows concerned.
RequestPacket CQXGridTable::BuildRequest(int* result, int sequence, int* length, int flag,
                                         std::vector<StockUserInfo*>* collect) {
    (void)flag;
    // The outputs are cleared before the early returns, so a null packet comes with length 0.
    if (result) *result = 0;
    if (length) *length = 0;
    const int sortCol = GetSortColumn();
    GridColumn* sortColumn = sortCol >= 0 ? GetColumnObject(sortCol) : nullptr;
    if (sortColumn) {
        GridPage* page = GetCurrentPage();
        if (!page && IsPaged()) {
            // Without a current page a paged table has no start row to send, so the sort is
            // dropped and the direction kept.
            SetSortState(-1, GetSortFlag());
            InvalidateGrid();
            return nullptr;
        }
        const int id = sortColumn->id;
        if (IsLocalSortColumn(id)) {
            // Sorted here: the row list is put in order and the rows are asked for as usual.
            m_sortCache.owner = this;
            // The sort reorders rowStocks_ itself, so the quote request built below reads the rows
            // in their new order.
            m_sortCache.SortItems(&rowStocks_, id, GetSortFlag() ? 1 : 0);
            m_sortCache.columnId = id;
            SetDataRowCount(std::min<int>(GetRowCount(), int(rowStocks_.size())), false);
            // The sort column is hidden during the nested call so that it takes the quote path;
            // otherwise it would come back to this branch without end. It is restored afterwards,
            // so the table still counts as sorted.
            const int16_t saved = m_sortColumn;
            m_sortColumn = -1;
            RequestPacket p = BuildRequest(result, sequence, length, flag, collect);
            m_sortColumn = saved;
            return p;
        }
        int n = 0, kind = -1;
        if (!GetRequestRange(&currentSource_, id, &n, &kind)) {
            SetSortState(-1, GetSortFlag());
            InvalidateGrid();
            return nullptr;
        }
        // The extra floats go out for these two columns only, and not when the caller is
        // collecting records.
        const bool values = (id == 10122 || id == 10124) && !collect;
        // The body is counted in units of 8 bytes, rounded up. A block of 10 codes takes 13 units;
        // with the floats (40 + 4 + 7) / 8 = 6 more, so 19 units and a packet of 20 + 152 = 172
        // bytes.
        auto unitsFor = [&](int count) {
            int u = kind == kRangeBlock ? count + 3 : kind == kRangeNamedBlock ? (36 * count + 24 + 7) / 8 : 3;
            if (values) u += (4 * count + 4 + 7) / 8;
            return u;
        };
        // The batch carries a request's length in 16 bits: a block too big for it is ranked
        // over the instruments that fit, rather than the request never leaving.
        while (n > 0 && 20 + 8 * unitsFor(n) > kMaxRequestLength) --n;
        // Worked out again because the loop may have lowered n. A block without floats stops at
        // 4090 codes: 4093 units, 32764 bytes.
        const int units = unitsFor(n);
        const int size = 20 + 8 * units;
        // The parentheses zero the buffer; fields and slots skipped below rely on that.
        RequestPacket packet(new uint8_t[size_t(size)]());
        uint8_t* p = packet.get();
        WriteHead(p, kRankingRequestType, sequence, key_, uint16_t(units));
        if (kind == kRangeNamedBlock) p[3] = uint8_t((p[3] & 3) | 4);
        uint8_t* body = p + 20;
        // A table row index, fixed rows included. They are taken off again when it is written: top
        // row 20 with one fixed row gives 21 here and 20 in the packet.
        const int first = page ? page->first : GetTopRowIndex() + GetFixedRowCount();
        // The size comes from the first page, not the current one, so the number of rows asked for
        // stays the same from page to page. Without pages it is at least 1.
        const int rows = !m_pages.empty() ? m_pages.front().last - m_pages.front().first + 1
                                          : std::max(1, GetVisibleRowCount());
        Write<uint16_t>(body, uint16_t(kind));
        // Clamped first, because a negative number would wrap to a huge row in 16 bits.
        Write<uint16_t>(body + 2, uint16_t(std::max(0, first - GetFixedRowCount())));
        Write<uint16_t>(body + 4, uint16_t(rows));
        // The direction is inverted on the wire: a set sort flag is sent as 0, a cleared one as 1.
        body[6] = GetSortFlag() ? 0 : 1;
        Write<int32_t>(body + 8, id);
        Write<uint16_t>(body + 12, uint16_t(n));
        if (kind == kRangeBlock) {
            for (int j = 0; j < n; ++j) {
                // The list has slots for the fixed rows too, so data starts after them. A missing
                // record still takes its slot with a default code, which keeps code j and float j
                // on the same row.
                const size_t pos = size_t(GetFixedRowCount() + j);
                CodeInfo code;
                if (pos < rowStocks_.size() && rowStocks_[pos]) code = rowStocks_[pos]->codeInfo;
                std::memcpy(body + 16 + 8 * j, &code, sizeof code);
                if (j == 0) std::memcpy(p + 8, &code, sizeof code);
            }
        } else if (kind == kRangeNamedBlock) {
            std::memcpy(body + 20, currentSource_.name, sizeof currentSource_.name);
        }
        // The ratios the server cannot know: one float per row from the finance records.
        if (values) {
            uint8_t* floats = body + 16 + 8 * size_t(kind == kRangeBlock ? n : 0);
            // A row without a record is skipped and its float stays 0; closing the gap would shift
            // the later values onto other codes.
            for (int j = 0; j < n; ++j) {
                const size_t pos = size_t(GetFixedRowCount() + j);
                if (pos >= rowStocks_.size() || !rowStocks_[pos]) continue;
                const CodeInfo& code = rowStocks_[pos]->codeInfo;
                const double v = id == 10122 ? FinanceFigure(code, kShareBaseFigure)
                                             : FinanceFigure(code, 11195) * 1000;
                Write<float>(floats + 4 * size_t(j), float(v));
            }
        }
        if (collect) {
            for (int k = GetTopRowIndex(); k <= GetTopRowIndex() + GetVisibleRowCount(); ++k)
                if (StockUserInfo* s = GetRowStock(k)) collect->push_back(s);
        }
        // Set only once the packet is complete, so a non-zero length means there is something to
        // send.
        if (length) *length = size;
        return packet;
    }

    // Quote request of the rows on show.
    if (rowStocks_.empty()) return nullptr;
    const int first = std::max(0, GetTopRowIndex());
    int count = GetVisibleRowCount();
    // Near the end of the table the count shrinks to the rows that exist, before the bands
    // multiply it.
    if (first + count > GetRowCount()) count = GetRowCount() - first;
    if (count < 1) return nullptr;
    if (GetBandCount() > 1) count *= GetBandCount();
    // Two rows beyond the counted ones: first 10 and count 20 cover rows 10 to 31, 22 in number.
    // Rows without a record are skipped.
    const int end = first + count + 2;
    std::vector<CodeInfo> codes;
    StockUserInfo* lastRecord = nullptr;
    for (int k = first; k < end; ++k) {
        StockUserInfo* s = GetRowStock(k);
        lastRecord = s;
        if (!s) continue;
        codes.push_back(s->codeInfo);
        if (collect) collect->push_back(s);
    }
    // Tested before the exchange rate is added, so a table showing no instruments does not ask for
    // the rate alone.
    if (codes.empty()) return nullptr;
    codes.push_back(UsdRmbCode());
    // collect keeps one entry per code. The rate has no row, so its entry repeats the last row
    // looked at, which is null if that row has no record.
    if (collect) collect->push_back(lastRecord);
    const bool namedBlock = (currentSource_.kind & 0xF00) == 0x300;
    // The normal form keeps room for four codes beyond the rows counted (the row above, the row
    // below, "USDRMB" and a spare), zero-filled.
    const size_t size = namedBlock ? 28 + 8 * codes.size()
                                   : 20 + 8 * std::max(codes.size(), size_t(count) + 4);
    RequestPacket packet(new uint8_t[size]());
    // The count is that of the codes really written, not of the slots. With count 20 and 22
    // records there are 23 codes in 24 slots, which makes 212 bytes.
    WriteHead(packet.get(), kQuoteRequestType, sequence, key_, uint16_t(codes.size()));
    if (!namedBlock) std::memcpy(packet.get() + 8, &codes.front(), sizeof(CodeInfo));
    std::memcpy(packet.get() + 20, codes.data(), codes.size() * sizeof(CodeInfo));
    if (length) *length = int(size);
    return packet;
}

// The table's own packet enters the list first and the frame adds the other requests of the view
// to the same lists, so that the batch leaves under one sequence number.
void CQXGridTable::RequestRowData(int, int, bool) {
    const int sequence = NextRequestSequence(1);
    int length = 0;
    RequestPacket packet = BuildRequest(nullptr, sequence, &length, 0, nullptr);
    if (!packet || length <= 0) return;
    CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr);
    if (!frame) return;
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    packets.push_back(std::move(packet));
    // A ranking fits 16 bits because BuildRequest cuts it to kMaxRequestLength.
    lengths.push_back(int16_t(length));
    std::vector<StockUserInfo*> instruments;
    frame->CollectViewRequests(&instruments, -1, &packets, &lengths);
    GridColumn* sort = GetSortColumn() >= 0 ? GetColumnObject(GetSortColumn()) : nullptr;
    // The visible rows' instruments are what the pushes must cover.
    for (int k = GetTopRowIndex(); k <= GetTopRowIndex() + GetVisibleRowCount() + 1; ++k)
        if (StockUserInfo* s = GetRowStock(k)) instruments.push_back(s);
    // The mode is 2 while a sort column is set, 1 otherwise. A locally sorted table also sends 2,
    // since BuildRequest has put its sort column back.
    SendDataRequests(sequence, packets, lengths, instruments, sort ? 2u : 1u);
}

// Requests carry key_ at offset 4, and an answer is taken as this table's when the same key stands
// there. The packet must hold at least 8 bytes.
bool CQXGridTable::IsOwnPacket(const uint8_t* packet) const {
    return packet && Read<uint32_t>(packet + 4) == key_;
}

void CQXGridTable::HandleCommData(const CommData& answer) {
    // The whole head must be there before the type, key and counts below are read.
    if (!answer.data || answer.length < int32_t(kRequestHeadSize)) return;
    const uint8_t* packet = answer.data;
    const int length = answer.length;
    if (!IsCurrentAnswer(&answer)) return;
    const uint16_t type = Read<uint16_t>(packet);
    if (type == kTableCustomPushType) {
        UpdateFromPush(packet, nullptr, 0, length);
        return;
    }
    if (type == kTablePushType) {
        // A push counts its items in 32 signed bits, where the answers use 16 unsigned ones, so
        // zero and negative counts have to be turned away.
        const int32_t count = Read<int32_t>(packet + 16);
        if (count > 0) UpdateFromPush(packet, packet + 20, count, length);
        return;
    }
    // Placed after the pushes, which are recognised by type and not checked against this table's
    // key.
    if (!IsOwnPacket(packet)) return;
    switch (type) {
        case kRankingRequestType: {
            const int count = Read<uint16_t>(packet + 16);
            const int total = Read<uint16_t>(packet + 18);
            if (count < 1) return;
            // The packet holds one stretch of the ranking, while total is the length of the whole
            // list. If they differ, say 300 against 250 listed, pages and list are rebuilt to 301
            // slots, the first for the heading row. This must come before the rows are filled,
            // because a position beyond the list is not stored.
            const int listed = int(rowStocks_.size()) - GetFixedRowCount();
            if (total > 0 && total != listed && IsPaged()) {
                BuildPages(total + 1, 1, 0);
                rowStocks_.resize(size_t(total + 1), nullptr);
            }
            UpdateFromRankingAnswer(packet, length);
            return;
        }
        case kQuoteRequestType: {
            const int count = Read<uint16_t>(packet + 16);
            if (count >= 1) UpdateFromAnswer(packet, packet + 20, count, length);
            return;
        }
        case kBigOrderAnswerType:
            if (length >= 148 && Read<int32_t>(packet + 144) >= 1)
                UpdateFromAnswer(packet, packet, Read<int32_t>(packet + 144), length);
            return;
        default:
            return;
    }
}

// Walks the items and fills the visible rows they belong to. A broken item ends the walk, but the
// rows filled before it keep their new values and are still repainted.
void CQXGridTable::UpdateFromAnswer(const uint8_t* packet, const uint8_t* items, int count,
                                    int length) {
    if (!packet || !items || count <= 0) return;
    const uint8_t* end = packet + length;
    const uint8_t* item = items;
    for (int i = 0; i < count && item; ++i) {
        const uint8_t* next = NextItem(item, end);
        if (!next) break;
        const CodeInfo code = Read<CodeInfo>(item);
        // The rate is kept whether or not a row shows it, as BuildRequest adds it to the quote
        // request without a row.
        if (code.GetCode() == kUsdRmbCode) std::memcpy(&usdRmbQuote_, item + kQuoteItemHead, sizeof usdRmbQuote_);
        int row = -1;
        // An item whose row is not on show is skipped; the later ones still count.
        if (FindVisibleRowOfCode(&code, &row) && row >= 0) {
            StockUserInfo* s = GetRowStock(row);
            if (s && s->codeInfo.marketType != 0 && IsValidStock(s))
                FillRowCells(row, s, GetStockPriceUnit(&code), int16_t(GetStockDecimals(&code)),
                             s->prevClose, item + kQuoteItemHead, item + 8, nullptr,
                             kAnswerSetFlags);
        }
        item = next;
    }
    ApplyPendingWidths();
    InvalidateGrid();
}

// Items come in rank order and go to consecutive rows. Three counters run: row is the place on
// screen, position the slot in rowStocks_, and rowNumber the number given to FillCell. With one
// fixed row and a page starting at 41, row starts at 1 and the other two at 41.
void CQXGridTable::UpdateFromRankingAnswer(const uint8_t* packet, int length) {
    if (!packet) return;
    GridPage* page = GetCurrentPage();
    const int count = Read<uint16_t>(packet + 16);
    const uint8_t* end = packet + length;
    const uint8_t* item = packet + 20;
    int row = GetFixedRowCount();
    int rowNumber = page ? page->first : GetTopRowIndex() + GetFixedRowCount();
    int position = rowNumber;
    for (int i = 0; i < count && item && row < GetRowCount(); ++i) {
        const uint8_t* next = NextItem(item, end);
        if (!next) break;
        const CodeInfo code = Read<CodeInfo>(item);
        // The table's own records first (a block's members need not be in the tables).
        StockUserInfo* s = nullptr;
        for (StockUserInfo* r : rowStocks_)
            if (r && IsSameCode(&r->codeInfo, &code)) {
                s = r;
                break;
            }
        // Slots added when the list was resized are null, so instruments new to the table can only
        // be found here.
        if (!s) s = FindStock(&code, false);
        // An instrument that is not found advances none of the counters, so the next one moves up
        // and no empty row is left.
        if (s) {
            // The ranking decides which instrument a row shows.
            if (size_t(position) < rowStocks_.size()) rowStocks_[size_t(position)] = s;
            for (int c = 0; c < GetColumnCount(); ++c) {
                if (CGridCell* cell = GetCell(row, c)) {
                    FillCell(row, c, cell, s, rowNumber, false, nullptr);
                    // The focus belongs to the row, not to the instrument: whatever the ranking
                    // puts there is shown as focused.
                    if (row == m_focus.row) cell->state = GVIS_SELECTED | GVIS_FOCUSROW;
                }
            }
            ++rowNumber;
            ++position;
            FillRowCells(row, s, GetStockPriceUnit(&code), int16_t(GetStockDecimals(&code)),
                         s->prevClose, item + kQuoteItemHead, item + 8, nullptr, kAnswerSetFlags);
            ++row;
        }
        item = next;
    }
    ApplyPendingWidths();
    InvalidateGrid();
    // A new ranking puts other instruments on show: the page's other objects follow it.
    if (!IsSortStale()) return;
    // Unlike RequestRowData, this puts no request of the table in front, so an answered ranking
    // does not itself ask for another.
    CQXBaseMainFrame* frame = GetBaseMainFrame(nullptr);
    if (!frame) return;
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> instruments;
    frame->CollectViewRequests(&instruments, -1, &packets, &lengths);
    SendDataRequests(0, packets, lengths, instruments, kFollowRankingMode);
}

// Fills the visible rows the push concerns, with the highlight set passed along; the answers pass
// null there. Re-sorting and repainting follow only if at least one row was filled.
void CQXGridTable::UpdateFromPush(const uint8_t* packet, const uint8_t* items, int count,
                                  int length) {
    if (!packet || !items || count <= 0 || rowStocks_.empty()) return;
    const uint8_t* end = packet + length;
    const uint8_t* item = items;
    bool touched = false;
    // The table's drawing set of an update: the highlight colours, and the table's quote font
    // (the big one while the table shows big quotes).
    CPublicData* settings = GetPublicData();
    const ColorProperty* box = settings->GetColorItem(kFlashBoxColour);
    const ColorProperty* text = settings->GetColorItem(kFlashTextColour);
    // Only the address of the colour is held, or null when the item is missing. It is taken afresh
    // at each push that gets this far.
    pushFlash_.boxColour = box ? &box->colour : nullptr;
    pushFlash_.textColour = text ? &text->colour : nullptr;
    const int16_t quoteFont = HasStyle(GRIDSTYLE_BIGFONT) ? kFontBigQuote : int16_t(kFontTipDynamic);
    pushFlash_.font = settings->GetFont(quoteFont);
    for (int i = 0; i < count && item; ++i) {
        const uint8_t* next = NextItem(item, end);
        if (!next) break;
        const CodeInfo code = Read<CodeInfo>(item);
        int row = -1;
        if (FindVisibleRowOfCode(&code, &row) && row >= 0) {
            if (StockUserInfo* s = GetRowStock(row)) {
                FillRowCells(row, s, GetStockPriceUnit(&code), int16_t(GetStockDecimals(&code)),
                             s->prevClose, item + kQuoteItemHead, item + 8, &pushFlash_,
                             kPushSetFlags);
                touched = true;
            }
        }
        item = next;
    }
    if (!touched) return;
    // New values can break the order of the sort column, so the rows are sorted again once, after
    // the whole push is in the cells.
    if (IsSortStale()) {
        SortByColumn(GetSortColumn(), GetSortFlag(), true);
        OnRowsSorted();
        InvalidateGrid();
    }
    // A push repaints its changed cells at once; the whole table follows at most every two
    // seconds (and at once at the second push inside them).
    if (!redrawTimer_) {
        if (IsWindow()) redrawTimer_ = SetTimer(std::uintptr_t(this), kPushRedrawMs);
    } else {
        KillTimer(redrawTimer_);
        redrawTimer_ = 0;
        InvalidateGrid();
    }
}

// Returns the byte offset of the record's item counted from the first item, or -1. A null record
// stands for the focused one. Items are 12 bytes of head plus 24 for each entry, so after a first
// item with 3 entries the second is found at 84.
int CQXGridTable::FindStockInPacket(const uint8_t* packet, int length, StockUserInfo* record) {
    if (!packet || length < 20) return -1;
    if (!record) record = GetFocusRecord();
    if (!record) return -1;
    const int count = Read<uint16_t>(packet + 16);
    const uint8_t* end = packet + length;
    const uint8_t* first = packet + 20;
    const uint8_t* item = first;
    for (int i = 0; i < count; ++i) {
        if (end - item < 12) return -1;
        const CodeInfo code = Read<CodeInfo>(item);
        if (IsSameCode(&code, &record->codeInfo)) return int(item - first);
        const uint32_t m = Read<uint32_t>(item + 8);
        // Dividing the bytes left avoids the overflow that multiplying a large m by 24 could
        // bring. With 100 bytes after the head, at most 4 entries are accepted.
        if (m > uint32_t((end - item - 12) / 24)) return -1;
        item += 12 + 24 * size_t(m);
    }
    return -1;
}
