/*
 * Builds the client's files by passing the simulator's answers through the client's own store.
 * WriteSampleData first makes the code tables and opens the trend files from the initialisation
 * answer, then asks for quotes and trend of each instrument, hands the answers to CQXDisk and
 * saves three kinds of bars. The loaded bourses are shared by these steps, so they are dropped
 * before the tables are built and again after the last instrument.
 */
#include "sample_data/sample_data.h"

#include <base/path.h>

#include <cstring>
#include <vector>

#include "common/code_info.h"
#include "common/stock_manager.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"
#include "quote_server/exchange_answers.h"

namespace sample_data {

namespace {

using quote_server::Bytes;
using quote_server::SimInstrument;

// Grows the buffer with zeros when the value would not fit, then copies its bytes in; memcpy puts
// no alignment demand on the offset.
template <typename T>
void Set(Bytes* b, size_t offset, T v) {
    if (b->size() < offset + sizeof v) b->resize(offset + sizeof v, 0);
    std::memcpy(b->data() + offset, &v, sizeof v);
}

CodeInfo CodeOf(const SimInstrument& s) { return CodeInfo(s.market, s.code.c_str()); }

// A request about one instrument: its code in the head and at 20.
Bytes Request(uint16_t type, const SimInstrument& s) {
    // The second code takes bytes 20 to 27, so 28 bytes hold it exactly and no Set below has to
    // grow the buffer.
    Bytes r(28, 0);
    Set<uint16_t>(&r, 0, type);
    Set<CodeInfo>(&r, 8, CodeOf(s));
    Set<int16_t>(&r, 16, 1);
    Set<CodeInfo>(&r, 20, CodeOf(s));
    return r;
}

// Writes the answers in order and stops at the first one for which the store does not return 1. A
// request without answers counts as success.
bool Store(CQXDisk& disk, const quote_server::ExchangeAnswers& answers, const Bytes& request,
           int second) {
    for (const Bytes& a : answers.Answer(request, second, nullptr)) {
        if (disk.WriteAnswer(reinterpret_cast<const char*>(a.data()), static_cast<int>(a.size()),
                             0) != 1)
            return false;
    }
    return true;
}

bool SaveBars(const quote_server::ExchangeModel& model, const SimInstrument& s, uint16_t kind,
              int second) {
    std::vector<StoredStockDay> records;
    for (const quote_server::SimBar& b : model.Bars(s, kind, second)) {
        // Value-initialised, so a member the bar does not supply is zero instead of leftover
        // memory, which could differ between runs.
        StoredStockDay d{};
        d.date = b.date;
        d.open = b.open;
        d.high = b.high;
        d.low = b.low;
        d.close = b.close;
        d.amount = b.amount;
        d.volume = b.volume;
        records.push_back(d);
    }
    // Carries the value 1 at 0, the bar kind at 10 and the 8-byte code at 12, ending at 20; the
    // rest stays zero.
    char body[20] = {};
    const uint16_t one = 1;
    const CodeInfo code = CodeOf(s);
    std::memcpy(body, &one, 2);
    std::memcpy(body + 10, &kind, 2);
    std::memcpy(body + 12, &code, 8);
    return SaveAfterCloseData(body, sizeof body, records.data(), static_cast<int>(records.size()),
                              0);
}

}  // namespace

quote_server::SimOptions SampleOptions() {
    quote_server::SimOptions options;
    // 24 * 3600 - 1, that is 23:59:59.
    options.startSecond = 86399;
    options.liveClock = false;
    return options;
}

bool WriteSampleData(const std::string& nativeFolder, const quote_server::SimOptions& options,
                     std::string* error) {
    // Changes the folder for the whole process and does not put the old one back; a caller that
    // still needs it must save it first.
    base::SetProgramFolder(nativeFolder);
    FixDataRoots(nullptr);
    FreeAllBourses();
    const quote_server::ExchangeModel model(options);
    const quote_server::ExchangeAnswers answers(model);
    // Taken once, so the instruments are all answered for the same moment.
    const int second = model.NowSecond();

    // The code tables and trend files, as the page frame builds them from the answer.
    const Bytes init = quote_server::InitAnswer(model.markets());
    InitAnswerHooks hooks;
    // Opens a bourse's trend file while its tables are set up, ahead of the loop below that writes
    // quotes and trends.
    hooks.trendFileSetUp = [](CQXBourseInfo& b) { CQXDisk::OpenMarketTrendFile(&b, true); };
    const int built =
        ProcessCodeTablePacket(reinterpret_cast<const char*>(init.data()), init.size(), &hooks);
    if (built != static_cast<int>(model.markets().size())) {
        *error = "the code tables were not built";
        return false;
    }
    CQXDisk disk;
    for (const SimInstrument& s : model.instruments()) {
        if (!Store(disk, answers, Request(quote_server::kTypeQuotes, s), second) ||
            !Store(disk, answers, Request(quote_server::kTypeTrend, s), second)) {
            *error = "the trend file of " + s.code + " was not written";
            return false;
        }
        for (uint16_t kind : {kKindDayBars, kKindFiveMinuteBars, kKindMinuteBars}) {
            if (!SaveBars(model, s, kind, second)) {
                *error = "the bar file of " + s.code + " was not written";
                return false;
            }
        }
    }
    // Closes the trend files.
    FreeAllBourses();
    return true;
}

}  // namespace sample_data
