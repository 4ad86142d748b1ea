/*
 * Answers market data requests from local files and passes each answer to a window as two
 * notifications, a header and a completion. A packet enters at DispatchPacket, which splits a
 * container into parts, and DispatchLocalRequest then picks the answering method from the type
 * word. Answers are assembled in a zero-filled AnswerBuffer and leave through Deliver. Index and
 * snapshot values come from the trend file held by the market's bourse record, so that file has to
 * be open and ready before they can be read.
 */
#include "qdata/qx_disk.h"

#include <ui/message_queue.h>
#include <ui/window.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "common/comm_binding.h"
#include "common/comm_manager.h"
#include "common/finance_data.h"
#include "common/init_file.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "qdata/history_file.h"
#include "qdata/trend_file.h"
#include "qx_disk_answer_util.h"

using namespace qx_disk_detail;

namespace qx_disk_detail {

// Picks the record size from the market category, then from finer marks within it; 0 means the
// category has no known record.
int RealTimeRecordSize(const CodeInfo& code) {
    const uint16_t market = code.marketType;
    switch (static_cast<uint16_t>(GetMarketCategory(market))) {
        case 0x1000:
            return IsIndexMarket(market) ? 80 : 112;
        case 0x2000:
            return 108;
        case 0x4000:
        case 0x5000:
        case 0x6000: {
            static const char* const kSmallRecordContracts[] = {"AG999",  "AG9999", "AU100", "AU50",
                                                                "AU9995", "AU9999", "PT9995"};
            const std::string text = code.GetCode();
            for (const char* c : kSmallRecordContracts) {
                if (text == c) return 112;
            }
            // The high byte of the market decides for contracts outside the list: in these
            // categories 0x5105 gives 112, while 0x5205 gives 164.
            const uint16_t bourse = market & 0xFF00;
            return bourse == 0x6300 || bourse == 0x5100 ? 112 : 164;
        }
        case 0x8000:
            return 24;
        default:
            return 0;
    }
}

}  // namespace qx_disk_detail

int CQXDisk::RealTimeRecordSize(const CodeInfo& code) { return qx_disk_detail::RealTimeRecordSize(code); }


bool AnswerBuffer::Allocate(size_t size) {
    Free();
    if (size == 0) return false;
    // The empty parentheses zero the memory. The answering methods rely on this for the fields
    // they leave unset, and AnswerEmpty for its whole body.
    data_.reset(new (std::nothrow) char[size]());
    if (!data_) return false;
    size_ = size;
    return true;
}

void AnswerBuffer::Free() {
    data_.reset();
    size_ = 0;
}

CQXDisk::CQXDisk() { Init(2); }

CQXDisk::CQXDisk(ui::HWND window, uint32_t messageId) : window_(window), messageId_(messageId) {
    Init(2);
}

CQXDisk::~CQXDisk() {
    if (historyFile_) historyFile_->Close();
}

void CQXDisk::Init(int mode) {
    historyFile_.reset();
    mode_ = mode;
    buffer_.reset();
    InitDataRoots();
}

// Both buffers must hold at least 16 bytes. Methods that need another type or count in the answer
// write it after this call.
void CQXDisk::CopyAnswerHead(char* answer, const char* request) {
    std::memcpy(answer, request, 16);
    answer[3] = 0;
}

// Checks the type, the size the request declares and the bytes really present; type 0 accepts any
// type. A positive count stands for items of 8 bytes and a negative one for a plain byte length,
// so with minBody 20 a count of 3 (24 bytes) or -20 passes and a count of 2 (16 bytes) fails. A
// count of 0 is left to the length test at the end.
bool CQXDisk::IsRequestValid(const char* request, size_t length, int minBody, uint16_t type) {
    if (request == nullptr || length < kRequestHeadSize) return false;
    if (type != 0 && Get<uint16_t>(request, 0) != type) return false;
    const int count = Get<int16_t>(request, 16);
    if (count > 0 && count * 8 < minBody) return false;
    if (count < 0 && -count < minBody) return false;
    // What the count declares must also be there.
    return minBody <= 0 || length - kRequestHeadSize >= static_cast<size_t>(minBody);
}

bool CQXDisk::IsValidCodeText(const CodeInfo& code) {
    switch (static_cast<uint16_t>(GetMarketCategory(code.marketType))) {
        case 0x1000:
        case 0x4000:
        case 0x5000:
        case 0x6000:
        case 0x8000:
            break;
        default:
            return false;
    }
    for (int i = 0; i < 6; ++i) {
        const unsigned char c = static_cast<unsigned char>(code.code[i]);
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Positions 0 to 2 need a letter or digit; positions 3 to 5 may also be zero, so a code
        // has at least three characters.
        if (!alnum && !(i >= 3 && c == 0)) return false;
    }
    return true;
}

// Returns 1 when the packet was taken and 0 when it is malformed; what DispatchLocalRequest
// returns is not passed on. A part that is itself a container is not unpacked again.
int CQXDisk::DispatchPacket(const char* packet, int length, int flag) {
    if (packet == nullptr || length < 0) return 0;
    if (length < 2 || Get<uint16_t>(packet, 0) != kBatchPacketType) {
        DispatchLocalRequest(packet, length, flag);
        return 1;
    }
    if (length < 18) return 0;
    const int count = Get<int16_t>(packet, 16);
    if (count <= 0) return 1;
    // The lengths and the parts must all lie inside the container.
    const size_t total = static_cast<size_t>(length);
    // With 3 parts, the 16-bit lengths fill bytes 18 to 23 and the first part begins at 24.
    const size_t lengthsEnd = 18 + 2 * static_cast<size_t>(count);
    if (total < lengthsEnd) return 0;
    size_t needed = lengthsEnd;
    // The lengths are summed before the first part is dispatched, so a container that is cut short
    // produces no partial run of answers.
    for (int i = 0; i < count; ++i) needed += Get<uint16_t>(packet, 18 + 2 * i);
    if (total < needed) return 0;
    size_t offset = lengthsEnd;
    for (int i = 0; i < count; ++i) {
        const uint16_t part = Get<uint16_t>(packet, 18 + 2 * i);
        DispatchLocalRequest(packet + offset, part, flag);
        offset += part;
    }
    return 1;
}

int CQXDisk::DispatchLocalRequest(const char* packet, int length, int flag) {
    if (packet == nullptr || length < 2) return -2;
    const uint16_t type = Get<uint16_t>(packet, 0);
    const uint16_t group = type & 0x1F00;
    // With flag 0 only the 0x0500 group and type 0x0A08 go on; other requests return 0 without an
    // answer.
    if (flag == 0 && group != 0x0500 && type != 0x0A08) return 0;
    if (length < static_cast<int>(kRequestHeadSize)) return -2;
    const int count = Get<int16_t>(packet, 16);
    // A count of 3 needs 20 + 24 = 44 bytes. A negative count needs 28 here, and methods with a
    // larger body check it themselves through IsRequestValid.
    const int64_t needed = count < 0 ? 28 : 20 + 8 * static_cast<int64_t>(count);
    if (length < needed) return -2;
    const size_t size = static_cast<size_t>(length);
    switch (group) {
        case 0x0100:
            if (type == 0x0101) AnswerInitRequest(packet, length);
            break;
        case 0x0200:
            if (type == 0x0201) AnswerRealTime(packet, size);
            if (type == 0x0202) AnswerFieldTable(packet, size);
            if (type == 0x0203) AnswerSortedReport(packet, size);
            if (type == 0x0205) AnswerFileEightyOne(packet, size);
            break;
        case 0x0300:
            if (type == 0x0301 || type == 0x0302) AnswerTrend(packet, size);
            if (type == 0x0303) AnswerBuySellStrength(packet, size);
            if (type == 0x0304) AnswerTrendDay(packet, size);
            if (type == 0x0305) AnswerTicks(packet, size);
            break;
        case 0x0400:
            // Bars come from the disk only while no connection is counted.
            if (GetCommDataManager().CountConnections() == 0) AnswerHistory(packet, size);
            break;
        case 0x0500:
            if (type >= 0x0501 && type <= 0x0504) AnswerInformation(packet, size);
            break;
        case 0x0600:
            switch (type) {
                case 0x0305:
                case 0x0601:
                case 0x0604:
                    AnswerTicks(packet, size);
                    break;
                case 0x0602:
                    AnswerOrderBook(packet, size);
                    break;
                case 0x0603:
                    AnswerLastTicks(packet, size);
                    break;
                case 0x0605:
                    AnswerIndexDetail(packet, size);
                    break;
                case 0x0606:
                    AnswerEmpty(packet, size, 68);
                    break;
                case 0x060B:
                    AnswerOpenInterest(packet, size);
                    break;
                default:
                    break;
            }
            break;
        case 0x0700:
            if (type >= 0x0702 && type <= 0x0706) AnswerIndexTrend(packet, size);
            break;
        case 0x0800:
            if (type == 0x0802) AnswerFinance(packet, size);
            break;
        case 0x0900:
            if (type == 0x0901) AnswerMassData(packet, size);
            break;
        default:
            break;  // 0x0A00 is taken without an answer, like any group not listed
    }
    return 0;
}

void CQXDisk::AnswerEmpty(const char* request, size_t /*length*/, size_t answerLength) {
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    CopyAnswerHead(answer.data(), request);
    Deliver(answer, answerLength);
}

void CQXDisk::Deliver(const AnswerBuffer& answer, size_t length) {
    DeliverLocalAnswer(answer.data(), static_cast<int>(std::min(length, answer.size())));
}

// Sends one record twice: first with done 0 as the header, then with done equal to total as
// completion. The record and the copied bytes live only until this method returns, so a receiver
// must copy whatever it wants to keep.
void CQXDisk::DeliverLocalAnswer(const char* answer, int length) {
    if (answer == nullptr || length < 1) return;
    AnswerBuffer copy;
    if (!copy.Allocate(static_cast<size_t>(length))) return;
    std::memcpy(copy.data(), answer, static_cast<size_t>(length));
    CommNotifyData record;
    record.size = 36;
    record.session = handle();
    record.kind = kNotifyReceived;
    record.serverKind = 0;  // the receiver knows the local store by its session handle
    record.status = kProgressHeader;
    record.transport = 0;
    record.total = static_cast<uint32_t>(length);
    record.done = 0;
    record.data = reinterpret_cast<const uint8_t*>(copy.data());
    if (window_ != 0 && ui::IsWindow(window_)) {
        ui::SendMessage(window_, messageId_, 0, ui::PackPtr(&record));
    }
    record.status = kProgressComplete;
    record.done = static_cast<uint32_t>(length);
    // Tested again because handling the first message may have destroyed the window.
    if (window_ != 0 && ui::IsWindow(window_)) {
        ui::SendMessage(window_, messageId_, 0, ui::PackPtr(&record));
    }
}

ui::LRESULT CQXDisk::Notify(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (window_ == 0 || !ui::IsWindow(window_)) return 0;
    return ui::SendMessage(window_, messageId_, wParam, lParam);
}

// Gives null for an unknown market, for a file object of another class and for a file that is not
// ready. The bourse record keeps ownership of the file.
CQXBaseFile* GetReadyTrendFile(uint16_t market) {
    CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr) return nullptr;
    auto* file = dynamic_cast<CQXBaseFile*>(bourse->trendFile.get());
    return IsTrendFileReady(file) ? file : nullptr;
}

// Splits one position record into its two areas, at offsets 16 and 40. Either output may be null
// when it is not wanted, and on failure neither is written.
bool ReadInstrumentPosition(const CodeInfo& code, int32_t otherData[6],
                            unsigned char realTime[164]) {
    CQXBaseFile* file = GetReadyTrendFile(code.marketType);
    if (file == nullptr) return false;
    unsigned char record[kPositionRecordSize];
    if (file->ReadPosition(code, record, static_cast<int>(sizeof record)) != 1) return false;
    if (otherData != nullptr) std::memcpy(otherData, record + 16, kOtherDataSize);
    if (realTime != nullptr) std::memcpy(realTime, record + 40, kRealTimeAreaSize);
    return true;
}

void CQXDisk::AnswerInitRequest(const char* /*request*/, int /*length*/) {
    constexpr size_t kLength = 84;
    AnswerBuffer answer;
    if (!answer.Allocate(kLength)) return;
    char* a = answer.data();
    Put<uint16_t>(a, 0, 0x0A02);
    // The count is 2 whatever is found: the 84 bytes are a 20-byte head and two slots of 32. Slots
    // not reached stay zero at the end.
    Put<uint16_t>(a, 16, 2);
    size_t slot = 20;
    for (int type : {18, 27}) {
        const IndexCode wanted = IndexTypeToCode(type);
        if (wanted.code.empty()) continue;
        // An unknown market ends the whole request without an answer, while the later checks skip
        // just this index.
        if (GetMarketBourseInfo(static_cast<uint16_t>(wanted.market)) == nullptr) return;
        // The lookup falls back on the default instrument; only the index itself counts.
        const StockUserInfo* index = FindIndexStock(type);
        std::string text = wanted.code;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (index == nullptr || index->GetCode() != text ||
            (index->codeInfo.marketType & 0xFF00) != (wanted.market & 0xFF00)) {
            continue;
        }
        const CodeInfo code = index->codeInfo;
        CQXBaseFile* file = GetReadyTrendFile(code.marketType);
        if (file == nullptr) continue;
        char* r = a + slot;
        // The slot is taken before the position is read, so an index without a readable position
        // still appears with its code and zero values.
        slot += 32;
        Put<CodeInfo>(r, 0, code);
        int32_t other[6];
        unsigned char rt[kRealTimeAreaSize];
        if (!ReadInstrumentPosition(code, other, rt)) continue;
        // Bytes 12 to 27 of the real-time area move as one run to offset 8 of the slot; the pairs
        // at 42, 44, 46 and 58 then fill it up to 32.
        std::memcpy(r + 8, rt + 12, 4);
        std::memcpy(r + 12, rt + 16, 4);
        std::memcpy(r + 16, rt + 20, 4);
        std::memcpy(r + 20, rt + 24, 2);
        std::memcpy(r + 22, rt + 26, 2);
        std::memcpy(r + 24, rt + 42, 2);
        std::memcpy(r + 26, rt + 44, 2);
        std::memcpy(r + 28, rt + 46, 2);
        std::memcpy(r + 30, rt + 58, 2);
    }
    Deliver(answer, kLength);
}

// Returns 1 only when the file is open and has accepted the header and the instrument list. The
// file object is created on first use and kept by the bourse, so later calls work on the same one.
int CQXDisk::OpenMarketTrendFile(CQXBourseInfo* bourse, bool reset) {
    if (bourse == nullptr) return 0;
    if (reset) CheckTrendFileDate(bourse);
    const std::string path = GetTrendFilePath(*bourse, "fen");
    if (path.empty()) return 0;
    if (!bourse->trendFile) bourse->trendFile = std::make_unique<CQXTrendFile>();
    auto* file = dynamic_cast<CQXTrendFile*>(bourse->trendFile.get());
    if (file == nullptr || bourse->GetStockCount() <= 0 || bourse->GetStocks() == nullptr) return 0;
    file->SetPositionMap(&bourse->newStockPositions);
    // An already open file is not opened again, and a result of 0 counts as failure only if the
    // file is still closed.
    if (!file->IsOpen() && file->OpenTrendFile(path, false) == 0 && !file->IsOpen()) return 0;
    unsigned char header[kTrendHeaderSize] = {};
    const int32_t words[4] = {kDataFileMagic, bourse->image.tradeDate, kTrendFileConstant, 0};
    // The size comes from the header array, so kTrendHeaderSize must not exceed the 16 bytes of
    // the four words.
    std::memcpy(header, words, sizeof header);
    std::vector<CodeInfo> list;
    list.reserve(static_cast<size_t>(bourse->GetStockCount()));
    for (int i = 0; i < bourse->GetStockCount(); ++i) {
        const StockUserInfo* record = bourse->GetStockAt(i);
        if (record != nullptr) list.push_back(record->codeInfo);
    }
    return file->OpenHistoryBaseFile(header, list, reset) == 1 ? 1 : 0;
}

void CQXDisk::OpenAllMarketTrendFiles() {
    // One market that fails does not stop the rest, as the result is dropped; without reset the
    // date check is left out.
    ForEachBourse([](CQXBourseInfo& bourse) { OpenMarketTrendFile(&bourse, false); });
}

// The result points to one static object that the next call overwrites, so callers copy what they
// need and must not overlap calls between threads.
const InstrumentSnapshot* CQXDisk::GetInstrumentSnapshot(const CodeInfo& code) {
    static InstrumentSnapshot snapshot;
    // Clears only the members placed before shareBase; shareBase and earningsPerShare are set by
    // hand below. Moving members in the struct changes what is cleared here.
    std::memset(&snapshot, 0, offsetof(InstrumentSnapshot, shareBase));
    snapshot.shareBase = 0;
    snapshot.earningsPerShare = 0;
    const HisFinanceData* finance = FindFinanceData(&code);
    if (finance != nullptr) {
        const FormulaValueCell share = GetShareBase(finance, &code);
        const FormulaValueCell eps = GetFinanceValue(finance, 11195);
        if (share.value() != FormulaValueCell::kNoValue) snapshot.shareBase = share.value();
        if (eps.value() != FormulaValueCell::kNoValue) snapshot.earningsPerShare = eps.value();
    }
    snapshot.trendPointCount = GetTrendPointCount(code.marketType);
    int32_t other[6];
    unsigned char rt[kRealTimeAreaSize];
    // By now the static object has been changed, so a pointer from an earlier call no longer shows
    // its old values even when this call returns null.
    if (!ReadInstrumentPosition(code, other, rt)) return nullptr;
    StockUserInfo* record = FindStock(&code, false);
    if (record != nullptr) record->EncodeStored(reinterpret_cast<char*>(snapshot.stockRecord));
    std::memcpy(snapshot.otherData, other, sizeof other);
    std::memcpy(snapshot.realTime, rt, sizeof snapshot.realTime);
    return &snapshot;
}
