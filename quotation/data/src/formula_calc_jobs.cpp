/*
 * Runs calculation jobs on a worker thread and holds the helpers that work with their conditions,
 * columns and bars. Start picks one kind of job from the flags and queues RunJob, which bundles
 * the shared members into a CalcJobRun and passes it to the condition selection, the intelligent
 * selection or a body set through SetKindBody. Progress and results go back through the reply
 * sink, while the selection's description is kept in a member under a mutex.
 */
#include "qdata/formula_calc_jobs.h"

#include <cstdio>

#include "base/file.h"
#include "base/profile.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "formula/data_source.h"
#include "formula/select_condition.h"
#include "qdata/init_packet_worker.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"

namespace qdata {

namespace {

constexpr char kModule[] = "ZadozuvUzedi";
constexpr char kSource[] = ".\\FormulaCalc";
constexpr char kIntelligentSelectFile[] = "IntelligentSelect.ini";

// Matches single values only; any other kind, a combination such as 3 included, gives null.
const char* KindLabel(int kind) {
    switch (kind) {
        case 1: return "技术指标";
        case 2: return "条件选股";
        case 4: return "交易系统";
        case 8: return "五彩Ｋ线";
        default: return nullptr;
    }
}

}  // namespace

EvalSettings CalcJobRun::Settings() const {
    EvalSettings s;
    s.context = context;
    s.history = job && (job->flags & kJobHistory);
    // The callback captures this, so the run must outlive the settings made from it. The notice
    // travels as a pointer inside an integer.
    s.onColumns = [this](const ColumnsRegisteredNotice& notice) {
        Reply(kCalcReplyColumnsAdded, reinterpret_cast<intptr_t>(&notice));
    };
    return s;
}

FormulaCalcJobs::FormulaCalcJobs() = default;

// The job uses this object's members, so destruction has to wait until the thread is idle.
FormulaCalcJobs::~FormulaCalcJobs() {
    thread_.RequestStop();
    thread_.WaitIdle(UINT32_MAX);
}

// RunJob looks up bodies_ on the worker without a lock, so bodies have to be set while no job is
// running.
void FormulaCalcJobs::SetKindBody(uint16_t kind, CalcJobBody body) { bodies_[kind] = std::move(body); }

std::string FormulaCalcJobs::GetSelectionDescription() const {
    std::lock_guard<std::mutex> guard(descriptionMutex_);
    return description_;
}

// Asks a running job to stop but does not wait for it: while the thread is still busy the answer
// is -1 and the caller has to try again. A null job, or a selection without ranges, also gives -1,
// and a selection without instruments gives -2. The other kinds return 1 whatever Run answered.
int FormulaCalcJobs::Start(SelectCalcParam* job, CalcReplySink reply, CMapVariabile* formulas) {
    thread_.RequestStop();
    if (int(thread_.state()) >= int(CalcState::kStarting)) return -1;
    if (!job) return -1;
    uint16_t kind = 0;
    // The first matching flag wins, so a job flagged both exchange and indicator ranking runs as
    // exchange.
    if (job->flags & kJobIntelligent) kind = kJobIntelligent;
    else if (job->flags & kJobBlockReport) kind = kJobBlockReport;
    else if (job->flags & kJobExchange) kind = kJobExchange;
    else if (job->flags & kJobIndicatorRanking) kind = kJobIndicatorRanking;
    if (kind == kJobBlockReport) AppendErrorReport(kModule, kSource, __LINE__, "创建计算线程");
    if (kind == 0) {
        if (!job->ranges) return -1;
        if (instruments_.empty()) return -2;
        ClearSelectionHits();
    }
    // The thread works on its own copy of the list: the page frame may build the next one
    // while this job still runs.
    context_.SetFormulaTable(formulas);
    // Only the list of pointers is copied. The job and the instruments themselves must stay alive
    // until the worker is done.
    const int started = thread_.Run([this, kind, job, reply = std::move(reply), instruments = instruments_] {
        RunJob(kind, job, reply, instruments);
    });
    return kind == 0 ? started : 1;
}

void FormulaCalcJobs::RunJob(uint16_t kind, SelectCalcParam* job, CalcReplySink reply,
                             const std::vector<StockUserInfo*>& instruments) {
    CalcJobRun run;
    run.job = job;
    run.instruments = &instruments;
    run.context = &context_;
    run.groups = &groups_;
    run.results = &results_;
    run.thread = &thread_;
    run.reply = std::move(reply);
    if (kind == 0) {
        // The text is built in a local so that the lock is held only for the move and
        // GetSelectionDescription is not blocked during the calculation.
        std::string description;
        RunConditionSelection(run, &selected_, &description);
        std::lock_guard<std::mutex> guard(descriptionMutex_);
        description_ = std::move(description);
        return;
    }
    if (kind == kJobIntelligent) {
        RunIntelligentSelection(run);
        return;
    }
    auto body = bodies_.find(kind);
    // A kind may be registered with an empty function, and calling that would throw.
    if (body != bodies_.end() && body->second) {
        body->second(run);
        return;
    }
    // With no body to run, the receiver is still told that the job is done.
    run.Reply(kCalcReplyDone, job->flags);
}

// Every resolved line is released before the groups are cleared, since the release needs the
// condition's names and kind. The context is reset last because the release works through it.
// Either argument may be null.
void ReleaseCalcGroups(CalcGroupList* groups, CalcContext* context) {
    if (groups) {
        EvalSettings s;
        s.context = context;
        for (auto& group : *groups) {
            for (auto& calc : group->conditions) {
                if (calc->condition && calc->resolved1)
                    ResolveFormulaLine(s, calc.get(), calc->condition->lineName, calc->condition->formulaName,
                                       calc->condition->kind, LineMode::kRelease);
            }
        }
        groups->clear();
    }
    if (context) context->ResetFormulas();
}

// Groups and conditions are numbered from one, so the third condition of the second group starts
// with "2.3". An entry without a condition still gets its numbered line.
std::string DescribeConditionGroups(const CalcGroupList& groups) {
    std::string text;
    char number[32];
    for (size_t g = 0; g < groups.size(); ++g) {
        std::snprintf(number, sizeof number, "%i.", int(g + 1));
        text += number;
        text += groups[g]->all ? "下列条件同时成立" : "下列条件之一成立";
        text += "\r\n";
        for (size_t c = 0; c < groups[g]->conditions.size(); ++c) {
            SingleSelCondition* condition = groups[g]->conditions[c]->condition;
            std::snprintf(number, sizeof number, "%i.%i", int(g + 1), int(c + 1));
            text += number;
            if (condition) text += condition->GetText(KindLabel(condition->kind));
            text += "\r\n";
        }
    }
    return text;
}

// Gives each entry a fresh id; null entries use none up. The notice holds the column counter as
// read before and after the loop.
int RegisterColumns(FormulaIndicatorSortResult* registry, std::vector<CalcColumnEntry*>* columns,
                    const CalcReplySink& reply) {
    if (!registry || !columns || columns->empty()) return 0;
    ColumnsRegisteredNotice notice;
    notice.firstId = GetColumnCounter();
    for (CalcColumnEntry* entry : *columns) {
        if (!entry) continue;
        entry->id = NextColumnId();
        registry->AddColumn(entry->id, entry->name);
    }
    notice.endId = GetColumnCounter();
    notice.registry = registry;
    // The notice lives on this stack frame, so the receiver must finish with it during the call.
    if (reply) reply(kCalcReplyColumnsAdded, reinterpret_cast<intptr_t>(&notice));
    return 1;
}

// Keeps the ids the entries already have. The notice takes its bounds from the first and last
// entries: ids 7, 8 and 9 give 7 and 9, and a null entry at either end gives 0 there.
int RegisterColumnsWithIds(FormulaIndicatorSortResult* registry, std::vector<CalcColumnEntry*>* columns,
                           const CalcReplySink& reply) {
    if (!registry || !columns || columns->empty()) return 0;
    for (CalcColumnEntry* entry : *columns)
        if (entry) registry->AddColumn(entry->id, entry->name);
    ColumnsRegisteredNotice notice;
    notice.firstId = columns->front() ? columns->front()->id : 0;
    notice.endId = columns->back() ? columns->back()->id : 0;
    notice.registry = registry;
    if (reply) reply(kCalcReplyColumnsAdded, reinterpret_cast<intptr_t>(&notice));
    return 1;
}

// When the file is missing, this call only creates it empty and returns 0; the entry is not
// written until a later call. A key is stored with an empty value, so its presence is the
// information, and an empty key is passed on as null together with its value.
int WriteIntelligentSelectEntry(const std::string& section, const std::string& key) {
    const std::string path = GetAppSubDirectory(kSubDirSetting) + kIntelligentSelectFile;
    if (!base::File::Exists(path)) {
        base::File file;
        if (file.Open(path, base::File::modeCreate | base::File::modeWrite)) file.Close();
        return 0;
    }
    base::WriteProfileString(section.c_str(), key.empty() ? nullptr : key.c_str(), key.empty() ? nullptr : "",
                             path);
    return 1;
}

// Leaves the given code behind in calc's request. Without a context or a disk the result is empty.
std::vector<StockDay> ReadConditionBars(CalcContext* context, CalcRetData* calc, const CodeInfo& code, int option) {
    std::vector<StockDay> bars;
    if (!context || !context->disk()) return bars;
    calc->request.body.code = code;
    // The request is passed as raw bytes, with the body starting right after the head.
    const char* bytes = reinterpret_cast<const char*>(&calc->request);
    const std::vector<StoredStockDay> stored =
        context->disk()->ReadBarFile(bytes, sizeof calc->request, bytes + sizeof(QuoteRequestHead),
                                     sizeof(HistoryBarBody), 1, option);
    bars.reserve(stored.size());
    for (const StoredStockDay& s : stored) bars.push_back(ToStockDay(s));
    return bars;
}

// Unlike ReadConditionBars, this needs a context that is not null and has a source.
void FillConditionSource(CalcContext* context, CalcRetData* calc, const StockUserInfo& instrument,
                         const std::vector<StockDay>& bars) {
    CQXDataSource* source = context->source();
    QuoteRequest request = calc->request.AsQuoteRequest();
    // The instrument's code goes into a local copy, so calc's own request stays unchanged.
    request.code = instrument.codeInfo;
    source->SetRequest(&request, calc->request.body.periodKind);
    source->FetchFinanceRecord(instrument.codeInfo);
    int priceUnit = 1;
    int decimals = 0;
    {
        // One lock covers both reads, so unit and decimals belong together; it is released before
        // the bars are filled in.
        std::lock_guard<std::mutex> guard(GetInitPacketMutex());
        priceUnit = GetStockPriceUnit(&instrument.codeInfo);
        decimals = GetStockDecimals(&instrument.codeInfo);
    }
    source->Fill(bars.data(), int32_t(bars.size()), calc->volumeUnit, 0, 0, priceUnit, decimals, 0, false);
    // Clearing comes before adding, because the other way round it would wipe date options that
    // sourceFlag has just set.
    source->RemoveOptions(CQXDataSource::kDayDates | CQXDataSource::kMinuteDates);
    source->AddOptions(calc->sourceFlag);
}

}  // namespace qdata
