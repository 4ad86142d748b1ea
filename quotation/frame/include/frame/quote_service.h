// The start of the quote service, once per run after the first page frame opened: the instrument
// tables from the initialisation files, the local disk connection (so that the pages have data
// off line), the formula library's start, then the connection keepers. After a quote server's
// login the initialisation request (0x0101) goes out; its answers are decoded into the
// instrument tables by the initialisation workers, and the pages then ask for their data.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/chart_object.h"
#include "common/comm_binding.h"
#include "shell/command_ids.h"
#include "ui/types.h"

class CQXChildFrame;

// One entry of the initialisation request per filled bourse: its market word and the check
// value of the code table the client holds.
#pragma pack(push, 1)
struct MarketInitEntry {
    uint16_t market = 0;
    uint16_t reserved = 0;
    int32_t version = 0;
};
#pragma pack(pop)
static_assert(sizeof(MarketInitEntry) == 8);

// The first page frame is open: the service starts (InitQuoteServiceOnce), then the keepers
// connect when the site record asks for an automatic login, else the communication login page is
// asked for. Later calls do nothing.
void StartConnectionOnce(CQXChildFrame* frame);
// The service's start proper; also runs without any server, so that the local data and the
// formulas work off line. False when it ran before.
bool InitQuoteServiceOnce(CQXChildFrame* frame);
bool IsQuoteServiceStarted();

// The initialisation request: a 20-byte head of type 0x0101 whose count (offset 16) gives the body
// in 8-byte units (n + 2), the entry count at 18, then n entries and 16 zero bytes: 36 + 8n
// bytes. Only filled bourses other than the blocks (0x1400) and the former names (0xF000), and
// with a server code only those of its market category.
std::vector<uint8_t> BuildInitRequest(int32_t serverCode);
// Builds the request for the quote server and sends it; the sender's result.
int SendInitRequest(int32_t serverCode);

// Answers of the login and initialisation group: a 0x0101 answer is queued for the workers.
void OnInitAnswer(const CommData& answer, const CommNotifyData& record);

// The follow-ups on the user-interface thread once tables were rebuilt: the keyboard wizard's
// market list and a fresh request of every page.
void OnInitTablesBuilt(int rebuilt);

// At shut-down: waits for the workers and closes the local disk connection; a later start runs
// again from the beginning.
void StopQuoteService();

// The statement field names the quote fields plug into the formula library's shared context
// (slot 10); an empty stand-in until its owner sets it. Slot 7 is FormulaColumnDictionary().
void SetQuoteFieldNameTable(void* table);
