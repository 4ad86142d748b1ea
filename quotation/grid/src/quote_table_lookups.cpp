// Lookups in the quote table's answers for the grids derived from it, the plain quote request of
// an instrument list that the chart regions use, and the table's request sent on its own.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "grid/quote_table.h"

// Builds quote requests, searches the answers for an instrument, and serves the table's questions
// about its packets, source, columns and cells. A request has a 20-byte head with the item count
// at offset 16, and the answer search expects the same start before it walks the items. Both
// answer lookups use the focus record when the caller names none. SendRequest draws a new sequence
// number, and AcceptsPacket compares the sequence of pushed table packets with the current one.
RequestPacket BuildQuoteRequest(const std::vector<StockUserInfo*>& instruments, int sequence,
                                int* length, uint32_t key, std::vector<StockUserInfo*>* collect) {
    if (length) *length = 0;
    if (instruments.empty()) return nullptr;
    const size_t size = 20 + 8 * instruments.size();
    // The trailing parentheses zero the buffer, so head bytes that are not written below go out as
    // 0. Three instruments make 20 + 8 * 3 = 44 bytes.
    RequestPacket packet(new uint8_t[size]());
    uint8_t* p = packet.get();
    const uint16_t type = kQuoteRequestType, count = uint16_t(instruments.size());
    std::memcpy(p, &type, 2);
    p[2] = uint8_t(sequence);
    std::memcpy(p + 4, &key, 4);
    std::memcpy(p + 16, &count, 2);
    for (size_t i = 0; i < instruments.size(); ++i) {
        CodeInfo code;
        CopyStockCode(&code, instruments[i]);
        std::memcpy(p + 20 + 8 * i, &code, 8);
        // A null entry keeps its slot in the packet but is not collected, so an index into collect
        // can differ from the item's index in the request.
        if (instruments[i] && collect) collect->push_back(instruments[i]);
    }
    // A request for one instrument carries its code in the head as well as in its item.
    if (instruments.size() == 1 && instruments[0]) std::memcpy(p + 8, &instruments[0]->codeInfo, 8);
    if (length) *length = int(size);
    return packet;
}

// Works in two ways. Without collect it stops at the first match, sets *item and returns the
// item's index. With collect it gathers the matches, leaves *item alone and returns the vector's
// size, which includes entries it already held and may be 0. Bad input, or no match without
// collect, gives -1.
int CQXGridTable::FindAnswerItem(const uint8_t* packet, int length, const uint8_t** item,
                                 StockUserInfo* record, std::vector<const uint8_t*>* collect) {
    if (!item || !packet || length < 20) return -1;
    if (!record) record = GetFocusRecord();
    if (!record) return -1;
    uint16_t count = 0;
    std::memcpy(&count, packet + 16, 2);
    const uint8_t* end = packet + length;
    const uint8_t* at = packet + 20;
    for (int i = 0; i < count && at; ++i) {
        const uint8_t* next = NextItem(at, end);
        // The count in the packet is only an upper limit: a null from NextItem ends the walk
        // earlier.
        if (!next) break;
        CodeInfo code;
        std::memcpy(&code, at, 8);
        if (IsSameCode(&code, &record->codeInfo)) {
            if (!collect) {
                *item = at;
                return i;
            }
            collect->push_back(at);
        }
        at = next;
    }
    return collect ? int(collect->size()) : -1;
}

// Takes the code at offset 8 of the item, not at its start as FindAnswerItem does, so the two
// expect different item layouts. A code that FindStock does not find is no match.
bool CQXGridTable::IsAnswerForStock(const uint8_t* item, StockUserInfo* record) {
    if (!item) return false;
    if (!record) record = GetFocusRecord();
    if (!record) return false;
    CodeInfo code;
    std::memcpy(&code, item + 8, 8);
    StockUserInfo* found = FindStock(&code, false);
    return found && IsSameCode(&found->codeInfo, &record->codeInfo);
}

// Only kTablePushType packets are held to the sequence, and only by the low byte: 0x0105 compares
// as 5. Other types pass.
bool CQXGridTable::AcceptsPacket(int16_t sequence, uint16_t type) const {
    return type != kTablePushType || int8_t(sequence) == NextRequestSequence(0);
}

int CQXGridTable::SendRequest(bool fallBack) {
    const int sequence = NextRequestSequence(1);
    int length = 0;
    RequestPacket packet = BuildRequest(nullptr, sequence, &length, -1, nullptr);
    if (packet && length > 0) {
        if (!GetBaseMainFrame(nullptr)) return 0;
        std::vector<RequestPacket> packets;
        std::vector<int16_t> lengths;
        packets.push_back(std::move(packet));
        lengths.push_back(int16_t(length));
        return SendDataRequests(sequence, packets, lengths, {}, 2);
    }
    // Reached only when there was no packet to send. A missing main frame returns 0 above without
    // this fallback.
    if (fallBack) RequestRowData(-1, -1, true);
    return 0;
}

// Compares word, kind and market type only, so two codes of the same market type can count as the
// same source.
bool CQXGridTable::IsCurrentStock(const StockSourceItem& source) const {
    return source.word == currentSource_.word && source.kind == currentSource_.kind &&
           source.code.marketType == currentSource_.code.marketType;
}

bool CQXGridTable::CanHideColumn(int row, int col) {
    if (GridColumn* column = GetColumnObject(col)) {
        // GetRequestRange gets the address of a copy, so currentSource_ stays as it is.
        StockSourceItem source = currentSource_;
        int count = 0, kind = -1;
        if (GetRequestRange(&source, column->id, &count, &kind) && kind != kRangeBlock) {
            // The markets the quote servers rank, the gold exchange's among them.
            const int category = kind & 0xF000;
            // The top four bits of kind decide: 0x5003 gives 0x5000 and goes on to the base class,
            // while 0x3001 gives 0x3000 and the column cannot be hidden.
            if (category != 0x1000 && category != 0x2000 && category != 0x4000 &&
                category != 0x5000 && category != 0x6000 && category != 0x8000)
                return false;
        }
    }
    return CQXGridCtrl::CanHideColumn(row, col);
}

int CQXGridTable::GetCellInfoAt(ui::Point pt, CellPriceInfo* info) {
    if (!info) return 0;
    const GridCellId cell = GetCellFromPt(pt);
    if (!IsValidCellId(cell)) return 0;
    static const int kPriceIds[] = {10048, 10049, 10053, 10054, 10055, 10056, 10059, 10061,
                                    10063, 10069, 10102, 10104, 10106, 10108, 10110, 10112,
                                    10114, 10116, 10118, 10120};
    int col = cell.col;
    GridColumn* column = GetColumnObject(col);
    // A click outside the listed columns reads column 10049 of the same row instead.
    if (!column || std::find(std::begin(kPriceIds), std::end(kPriceIds), column->id) == std::end(kPriceIds))
        col = FindColumnIndex(10049);
    const std::string text = GetItemText(cell.row, col);
    if (text.empty()) return 0;
    // The sign marker reads as the number's sign.
    info->price = std::atof(text.c_str() + (text[0] == '+' || text[0] == '-' || text[0] == ' ' ? 1 : 0));
    // The first character was skipped if it was a mark, so the minus is put back here: "-3.20" is
    // read as 3.2 and becomes -3.2.
    if (text[0] == '-') info->price = -info->price;
    info->zero = 0;
    // For a row without an instrument only price and zero are filled; the other fields keep the
    // caller's values, though the call still returns 1.
    if (StockUserInfo* s = GetRowStock(cell.row)) {
        info->code = s->codeInfo;
        std::memcpy(info->name, s->name, sizeof info->name);
        std::memcpy(info->text2, s->pinyin, sizeof info->text2);
        info->prevClose = s->prevClose;
        info->avgVolume = s->avgVolume;
    }
    return 1;
}
