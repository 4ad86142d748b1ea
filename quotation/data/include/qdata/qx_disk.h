// The local store: answers quote requests from the local data tree exactly as a quote server
// would, and hands each answer to its window as a "TAV Comm Data" notification, so that the page
// frame decodes local answers like server answers. It also stores received answers and reads bar
// files for the rest of the client.
#pragma once

#include <base/live_objects.h>
#include <ui/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "qdata/data_manager_base.h"
#include "qdata/local_files.h"

class CHisDataFile;
class CQXBourseInfo;
class CQXBaseFile;
class StockUserInfo;

// The 20-byte head of every answer. The first 16 bytes echo the request.
#pragma pack(push, 1)
struct QuoteAnswerHead {
    uint16_t type;
    uint8_t index;
    uint8_t flags;  // 0 in every answer
    uint32_t key;   // the requesting object
    CodeInfo code;
    uint16_t count;  // some answers put a 32-bit count over count and word
    uint16_t word;
};
#pragma pack(pop)
static_assert(sizeof(QuoteAnswerHead) == 20);

inline constexpr size_t kAnswerHeadSize = 20;
inline constexpr size_t kRequestHeadSize = 20;
inline constexpr uint16_t kBatchPacketType = 0x8FFE;

// A zero-filled copy of an answer while it is built and delivered.
class AnswerBuffer {
  public:
    AnswerBuffer() = default;
    explicit AnswerBuffer(size_t size) { Allocate(size); }
    // Zero-filled; false (and empty) when the memory cannot be had.
    bool Allocate(size_t size);
    void Free();
    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }

  private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

// The process-wide snapshot of one instrument that the page frame hands the formula library.
#pragma pack(push, 1)
struct InstrumentSnapshot {
    unsigned char stockRecord[56];  // StockUserInfo as stored
    int32_t otherData[6];
    unsigned char realTime[112];
    unsigned char reserved[52];
    double shareBase;
    double earningsPerShare;
    int32_t trendPointCount;
};
#pragma pack(pop)

class CQXDisk : public qdata::CDataManagerBase {
  public:
    // Reads files only: no window, message 0, mode 2.
    CQXDisk();
    // Answers go to `window` with `messageId`; runs Init(2).
    CQXDisk(ui::HWND window, uint32_t messageId);
    ~CQXDisk() override;

    // No history file, the given mode, no buffer; fixes the data roots (once per process).
    void Init(int mode);

    // Entry of the local connection: one request, or a 0x8FFE batch of them. 1 when taken, 0
    // when a batch is shorter than its parts.
    int DispatchPacket(const char* packet, int length, int flag);
    // One request: 0, or -2 when the packet is shorter than its head and codes.
    int DispatchLocalRequest(const char* packet, int length, int flag);
    // Sends the answer as two "TAV Comm Data" records (status 1, then 4). The bytes stay valid
    // only while the messages are handled.
    void DeliverLocalAnswer(const char* answer, int length);
    // The message with the two values to the window; 0 without one.
    ui::LRESULT Notify(ui::WPARAM wParam, ui::LPARAM lParam);

    // The first 16 bytes of the answer from the request, flags 0.
    static void CopyAnswerHead(char* answer, const char* request);
    // The request has `length` bytes: true when it is at least the head long, its type matches
    // (`type` 0 accepts any) and its body holds `minBody` bytes both as declared by its count
    // (count x 8, or -count bytes) and as present.
    static bool IsRequestValid(const char* request, size_t length, int minBody, uint16_t type);
    // Market class 0x1000/0x4000/0x5000/0x6000/0x8000 and six letters or digits (the last three
    // may be NUL).
    static bool IsValidCodeText(const CodeInfo& code);
    // The length of the market's real-time record in quote answers and pushes (80 index, 112
    // stock layout, 108 Hong Kong, 164 futures, 24 foreign exchange); 0 when it has none.
    static int RealTimeRecordSize(const CodeInfo& code);

    // The index push (0x0A02) of the two market indices; `request` may be null.
    void AnswerInitRequest(const char* request, int length);

    // Opens the bourse's trend file (made when missing); `reset` first drops a file of another
    // trading date and rebuilds. 1 when the open succeeded.
    static int OpenMarketTrendFile(CQXBourseInfo* bourse, bool reset);
    static void OpenAllMarketTrendFiles();

    // The snapshot of the instrument, or null when its position cannot be read. Process-wide:
    // valid until the next call.
    static const InstrumentSnapshot* GetInstrumentSnapshot(const CodeInfo& code);

    // Bars of one instrument. mode 0: the most recent (count + skip, the last skip dropped),
    // 1: all, 2: all for a local history answer. `request` (its head and count checked, body of
    // at least 20 bytes declared) and `body` (a history-bar body of `bodySize` >= 20 bytes) may
    // be the same bytes. `option` is the ex-rights mode of the extraction. Empty when none.
    std::vector<StoredStockDay> ReadBarFile(const char* request, size_t requestLength,
                                            const char* body, size_t bodySize, int mode,
                                            int option);
    // The whole day-bar file of the instrument whose code stands at offset 20 of `request`.
    std::vector<StoredStockDay> ReadDayBars(const char* request, size_t requestLength);

    ui::HWND window() const { return window_; }
    uint32_t messageId() const { return messageId_; }
    int mode() const { return mode_; }
    // The session handle of the notifications (a live-object key of this store).
    uint32_t handle() const { return liveKey_.key(); }

    // ---- storing received answers (qx_disk_store.cpp) ----
    // Stores one received answer of `length` bytes by its type; `value` is not used. 1 when
    // something was stored. An answer is checked against its own length before a byte is read;
    // one that does not fit stores nothing and writes a run-log line.
    int WriteAnswer(const char* answer, int length, int value);
    // The save control of the local connection: runs WriteAnswer when the code is 0x0C11, the
    // answer is given and both lengths are equal and positive. Nothing escapes from it.
    int OnSaveAnswer(uint32_t code, const char* answer, int length, int lengthAgain);
    // Merges a trend answer (0x0301-0x0303, 0x0603, 0x060B, 0x0702-0x0706) into the market's
    // trend file.
    int WriteTrendAnswer(const char* answer, int length);
    // Writes the instrument's trend record: the real-time record (its market's length) and the
    // other-data block (24 bytes) into the position record when given, then the last ticks
    // (`tickCount` x 24 bytes) or else the minute entries (`entryCount` x 36 bytes).
    int StoreTrendRecord(const CodeInfo& code, const char* realTime, const char* otherData,
                         const char* ticks, int tickCount, const char* entries, int entryCount);
    // Writes into the instrument's position record (area offset, length) in its market's trend
    // file, which is made and attached when missing.
    int WriteInstrumentPosition(const CodeInfo& code, const void* data, int offset, int length);
    // Installs a delivered "curfinance.fin" or "exright.dat" of `length` bytes.
    int InstallFinanceOrExRights(const char* data, int length, const std::string& fileName);
    // The follow-up of a stored delivered file (0x0505 answer of `length` bytes): client
    // version notice, block conversion once both "sysblock" parts are in.
    void OnDeliveredFile(const char* answer, int length);
    // Stores one commentary item (`length` bytes from the item) in its source's content folder
    // and list file. 1 when a record was added.
    int StoreCommentaryItem(const char* item, int length, const std::string& sourceName,
                            int sourceKind);
    // The source name of a commentary server identifier in "serversetting.ini" ("none" when it
    // has none), trying `kinds` (null: the standard server kinds) in order; its kind to *kind.
    static std::string FindCommentarySource(int serverId, const std::vector<int>* kinds,
                                            int* kind);
    // Opens a stored help file with the desktop. Tests put their own in; null puts the
    // desktop's back.
    using DocumentOpener = bool (*)(const std::string& path);
    static void SetDocumentOpener(DocumentOpener opener);
    // ---- end of storing received answers ----
    // ---- data jobs (qx_disk_jobs.cpp) ----
    // Runs an install or build job of the data tools (data_jobs.h) on the calling thread, the
    // page frame's worker. Clears bit 0x0010 of the record's flags when it ends.
    void RunDataJob(struct DataJobRequest* job);
    // As the importer of an install source folder: takes the folder (a Windows-form path ending
    // in a backslash); 1 when it exists.
    int OpenSource(const std::string& path, const std::atomic<int>* keepRunning) override;
    // Every whole bar of the instrument's day-bar file in the source folder (the code as its
    // name, no extension); empty without a folder or file.
    std::vector<StockDay> ReadInstrumentBars(const CodeInfo& code, int priceUnit) override;

  private:
    // Installs the files of an install source (not finance data) and writes the log lines.
    void InstallFiles(const std::string& source, std::atomic<int>* keepRunning, std::string* log);
    std::string installFolder_;

  public:
    // ---- end of data jobs ----

  private:
    // The answers by request group; each gets a request already checked for its head and codes.
    void AnswerRealTime(const char* request, size_t length);         // 0x0201
    void AnswerFieldTable(const char* request, size_t length);       // 0x0202
    void AnswerSortedReport(const char* request, size_t length);     // 0x0203
    void AnswerFileEightyOne(const char* request, size_t length);    // 0x0205
    void AnswerTrend(const char* request, size_t length);            // 0x0301, 0x0302
    void AnswerBuySellStrength(const char* request, size_t length);  // 0x0303
    void AnswerTrendDay(const char* request, size_t length);         // 0x0304
    void AnswerTicks(const char* request, size_t length);            // 0x0305, 0x0601, 0x0604
    void AnswerOrderBook(const char* request, size_t length);        // 0x0602
    void AnswerLastTicks(const char* request, size_t length);        // 0x0603
    void AnswerIndexDetail(const char* request, size_t length);      // 0x0605
    void AnswerOpenInterest(const char* request, size_t length);     // 0x060B
    void AnswerIndexTrend(const char* request, size_t length);       // 0x0702..0x0706
    void AnswerHistory(const char* request, size_t length);          // 0x04xx
    void AnswerInformation(const char* request, size_t length);      // 0x0501..0x0504
    void AnswerFinance(const char* request, size_t length);          // 0x0802
    void AnswerMassData(const char* request, size_t length);         // 0x0901
    void AnswerEmpty(const char* request, size_t length, size_t answerLength);
    void Deliver(const AnswerBuffer& answer, size_t length);

    std::unique_ptr<CHisDataFile> historyFile_;
    std::string text_;
    int mode_ = 2;
    ui::HWND window_ = 0;
    uint32_t messageId_ = 0;
    std::unique_ptr<AnswerBuffer> buffer_;
    base::LiveKey<CQXDisk> liveKey_{this};
};

// The position record of an instrument from its market's trend file: the 24-byte other-data
// block and the 164-byte real-time area. False when the market is unknown, its trend file is not
// ready or the instrument has no entry.
bool ReadInstrumentPosition(const CodeInfo& code, int32_t otherData[6],
                            unsigned char realTime[164]);
// The market's trend file when it is ready, else null.
CQXBaseFile* GetReadyTrendFile(uint16_t market);
