/*
 * Runs three kinds of calculation job: report columns over the members of stock blocks, columns
 * evaluated for single instruments, and rows of condition values with circulating shares. Each
 * body gets a CalcJobRun, walks its blocks or instruments while KeepRunning allows, and sends what
 * it has worked out through Reply. Block and ranking columns call back into built-ins that read
 * the context's data source, and their values land in a registry that is reset before each item.
 * The working groups are released at both ends of a body.
 */
#include "qdata/report_calculations.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

#include "common/market_rules.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/node.h"
#include "formula/select_condition.h"
#include "qdata/bar_search.h"
#include "qdata/init_packet_worker.h"

namespace qdata {

namespace {

constexpr char kModule[] = "ZadozuvUzedi";
constexpr char kSource[] = ".\\FormulaCalc";
constexpr size_t kMemberNameLength = 16;

// The formula the report built-ins are called with: it computes nothing of its own, and the
// source they read is the job's data source.
class ReportExpression : public CExpression {
  public:
    explicit ReportExpression(const CalcContext* context) : context_(context) {}
    CQXDataSource* GetSubstituteSource() override { return context_ ? context_->source() : nullptr; }

  private:
    const CalcContext* context_;
};

void Log(int line, const char* text) { AppendErrorReport(kModule, kSource, line, text); }

// The form must hold exactly one %s; a message longer than the buffer is cut.
void LogException(int line, const char* form, const std::exception& e) {
    char text[512];
    std::snprintf(text, sizeof text, form, e.what());
    Log(line, text);
}

// The job's own copies of its report columns (the requester's entries stay untouched).
std::vector<CalcReportColumn> CopyColumns(const std::vector<CalcColumnEntry*>& entries) {
    std::vector<CalcReportColumn> copies;
    for (CalcColumnEntry* entry : entries) {
        // Null entries are dropped, so positions in the copies can differ from those in the
        // entries; the id ties a copy to its column.
        if (!entry) continue;
        CalcReportColumn copy;
        copy.id = entry->id;
        copy.name = entry->name;
        // The argument list is taken over as a pointer, so the copy and the requester's entry
        // share the same argument nodes.
        if (const auto* report = dynamic_cast<const CalcReportColumn*>(entry)) {
            copy.arguments = report->arguments;
            copy.callback = report->callback;
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Gives the name to show for a block member. The record has to begin with the bytes of a CodeInfo,
// which are copied out for the lookup; a code that is not found is shown as the code itself.
std::string MemberName(const CommRealTimeDataEmpty* record) {
    CodeInfo code;
    std::memcpy(static_cast<void*>(&code), record, sizeof code);
    StockUserInfo* stock;
    {
        std::lock_guard<std::mutex> guard(GetInitPacketMutex());
        stock = FindStock(&code, false);
    }
    if (!stock) return code.GetCode();
    std::string name = stock->GetName();
    if (name.size() > kMemberNameLength) name.resize(kMemberNameLength);
    return name;
}

}  // namespace

// Evaluates one column over a block. The callback's status tells how to read its result: a block
// figure or count is stored as a number, anything else is an index into members and is stored as
// that member's name. Returns -1 if the registry, callback or members are missing, 1 for the
// number case, otherwise the status.
int EvalBlockColumn(const CalcReportColumn& column, FormulaIndicatorSortResult* registry, const CalcContext* context,
                    const BlockMemberArray* members) {
    if (!registry || !column.callback || !members) return -1;
    // The members travel in a first argument node that does not own them.
    nodElement memberNode;
    memberNode.kind = kNodeQualified;
    memberNode.callRecord = const_cast<BlockMemberArray*>(members);
    FormulaNodeList arguments;
    arguments.Add(&memberNode);
    // The column's own arguments come after the members, so its argument 0 reaches the callback at
    // position 1.
    if (column.arguments)
        for (int i = 0; i < column.arguments->GetCount(); ++i) arguments.Add(column.arguments->GetAt(i));
    ReportExpression expression(context);
    int32_t status = 1;
    const TavDrawData result = column.callback(&expression, &arguments, nullptr, &status);
    memberNode.callRecord = nullptr;
    if (status == kStatusBlockFigure || status == kStatusBlockCount) {
        if (result.HasValue()) registry->SetNumber(column.id, result);
        return 1;
    }
    if (result.HasValue()) {
        const double index = result.value();
        // A result of 2 among 5 members stores the name of members[2]; a result of 5 or below 0
        // stores nothing.
        if (index >= 0 && index < double(members->size()) && (*members)[size_t(index)])
            registry->SetText(column.id, MemberName((*members)[size_t(index)]));
    }
    return status;
}

// Evaluates one column at a single bar of the series in the context's source, so the source must
// be filled for the instrument first. Returns -1 without a registry or callback; without a result
// nothing is stored.
int EvalRankingColumn(const CalcReportColumn& column, FormulaIndicatorSortResult* registry, const CalcContext* context,
                      int bar) {
    if (!registry || !column.callback) return -1;
    ReportExpression expression(context);
    FormulaResultItem item(FormulaResultItem::kSingleBar);
    item.index = bar;
    FormulaNodeList empty;
    int32_t status = 1;
    const TavDrawData result = column.callback(&expression, column.arguments ? column.arguments : &empty, &item, &status);
    if (!result.HasValue()) return status;
    // The date comes as a double and is stored as text without decimals: 20240315.0 becomes
    // "20240315".
    if (status == kStatusIntervalDate) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", result.value());
        registry->SetText(column.id, text);
    } else {
        registry->SetNumber(column.id, result);
    }
    return status;
}

// One registry serves all blocks in turn: gather the members' quotes, evaluate the columns over
// them, send a progress reply. Empty blocks get no reply. The done reply also follows bad input, a
// stop or a caught exception, so it marks the end in those cases too.
void RunBlockReport(CalcJobRun& run) {
    SelectCalcParam& job = *run.job;
    Log(__LINE__, "开始计算");
    try {
        ReleaseCalcGroups(run.groups, run.context);
        run.context->Prepare();
        SetColumnCounter(kJobColumnId);
        run.results->clear();
        if (!job.columns || !job.columns->columns || job.columns->columns->empty()) {
            Log(__LINE__, "非法终止");
        } else {
            run.results->push_back(std::make_unique<FormulaIndicatorSortResult>());
            FormulaIndicatorSortResult* registry = run.results->back().get();
            RegisterColumnsWithIds(registry, job.columns->columns, run.reply);
            const std::vector<CalcReportColumn> columns = CopyColumns(*job.columns->columns);
            if (job.blocks && job.quotes) {
                CalcResultBlock result;
                result.results = run.results;
                FormulaCalcProgress progress;
                progress.total = int32_t(job.blocks->size());
                for (size_t b = 0; b < job.blocks->size(); ++b) {
                    if (!run.KeepRunning()) {
                        Log(__LINE__, "计算终止");
                        break;
                    }
                    const CalcReportBlock* block = (*job.blocks)[b];
                    if (!block || block->members.empty()) {
                        Log(__LINE__, "不合法数据");
                        continue;
                    }
                    // A column without a result stores nothing, so without this reset it would
                    // show the previous block's value.
                    registry->ResetValues();
                    BlockMemberArray members;
                    for (StockUserInfo* member : block->members) {
                        if (!run.KeepRunning()) {
                            // The block is still reported with the members gathered so far.
                            Log(__LINE__, "计算终止");
                            break;
                        }
                        if (!member) {
                            Log(__LINE__, "不合法数据");
                            continue;
                        }
                        // Members without a quote are left out, so the indexes the callbacks
                        // return count quoted members only.
                        auto quote = job.quotes->find(member->codeInfo.GetCode());
                        if (quote != job.quotes->end() && quote->second) members.push_back(quote->second);
                    }
                    for (const CalcReportColumn& column : columns)
                        EvalBlockColumn(column, registry, run.context, &members);
                    // Skipped blocks leave gaps: of 3 blocks with the second empty, the replies
                    // carry indexes 0 and 2 and a total of 3.
                    progress.index = int32_t(b);
                    result.instrument = block->indexInstrument;
                    progress.result = &result;
                    // The reply points at locals that the next block overwrites, so the receiver
                    // has to take what it needs before then.
                    run.Reply(kCalcReplyProgress, reinterpret_cast<intptr_t>(&progress));
                }
            }
        }
    } catch (const std::exception& e) {
        LogException(__LINE__, "BlockReport other Exception: %s", e);
    } catch (...) {
        Log(__LINE__, "板块计算内存异常");
    }
    ReleaseCalcGroups(run.groups, run.context);
    run.Reply(kCalcReplyDone, job.flags);
}

// For each instrument, reads day bars, cuts them at the end date and fills them into the context,
// then evaluates the columns at the last bar and the conditions over the cut series. The first
// registry in results belongs to the columns, the later ones to the conditions in order.
// Instruments without usable bars get no progress reply.
void RunIndicatorRanking(CalcJobRun& run) {
    SelectCalcParam& job = *run.job;
    try {
        ReleaseCalcGroups(run.groups, run.context);
        SetColumnCounter(kJobColumnId);
        run.results->clear();
        if (!job.columns || !job.columns->columns || job.columns->columns->empty()) {
            Log(__LINE__, "传入参数错误");
        } else {
            run.results->push_back(std::make_unique<FormulaIndicatorSortResult>());
            // This pointer stays valid when condition registries are added below, since growing
            // the list moves only the owning pointers.
            FormulaIndicatorSortResult* registry = run.results->back().get();
            RegisterColumns(registry, job.columns->columns, run.reply);
            // The column ids were given to the requester's entries; the copies take them along.
            std::vector<CalcReportColumn> columns = CopyColumns(*job.columns->columns);
            auto group = std::make_unique<UnionCalc>();
            group->windowStart = job.beginDate;
            group->windowEnd = job.endDate;
            const bool withConditions = job.columns->conditions && !job.columns->conditions->empty();
            // Even without conditions the group needs one calc, because the bars are read and
            // filled through the first one.
            if (!withConditions) {
                group->conditions.push_back(std::make_unique<CalcRetData>());
                group->conditions.back()->SetPeriod(kSelPeriodDay);
            } else {
                for (SingleSelCondition* condition : *job.columns->conditions) {
                    if (!condition) continue;
                    run.results->push_back(std::make_unique<FormulaIndicatorSortResult>());
                    auto calc = std::make_unique<CalcRetData>(condition);
                    calc->registry = run.results->back().get();
                    calc->SetPeriod(kSelPeriodDay);
                    group->conditions.push_back(std::move(calc));
                }
            }
            run.groups->push_back(std::move(group));
            run.context->Prepare();
            const EvalSettings settings = run.Settings();
            CalcResultBlock result;
            result.results = run.results;
            FormulaCalcProgress progress;
            progress.total = int32_t(run.instruments->size());
            for (size_t i = 0; i < run.instruments->size() && run.KeepRunning(); ++i) {
                StockUserInfo* instrument = (*run.instruments)[i];
                if (!instrument) continue;
                for (auto& r : *run.results) r->ResetValues();
                UnionCalc& calcs = *run.groups->front();
                // A condition list with nothing but null entries leaves the group without a calc
                // to read bars through.
                if (calcs.conditions.empty()) continue;
                CalcRetData* first = calcs.conditions.front().get();
                std::vector<StockDay> bars =
                    ReadConditionBars(run.context, first, instrument->codeInfo, job.flags & kJobExRightsOption);
                const int count = int(bars.size());
                if (bars.empty()) {
                    first->lastResult = 0;
                    continue;
                }
                int s = job.beginDate != 0
                            ? FindBarByDate(uint32_t(job.beginDate), bars.data(), count, BarSearchMode::kLater)
                            : 0;
                int e;
                if (job.flags & kJobFirstBarOnOrAfter) {
                    e = FindBarOnOrAfter(uint32_t(job.endDate), bars.data(), count);
                    // An index past the series means that the search found no such bar, so the
                    // last bar is taken.
                    if (e >= count) e = count - 1;
                } else {
                    e = FindBarByDate(uint32_t(job.endDate), bars.data(), count, BarSearchMode::kEarlier);
                }
                if (s < 0 || e < 0) {
                    first->lastResult = 0;
                    continue;
                }
                // A start at bar 1 is widened to bar 0: with e = 9, s = 1 gives a window of 10
                // bars, while s = 2 gives 8.
                if (s < 2) s = 0;
                // Drops the bars after the end date so that no formula reads them; e = 9 keeps 10
                // bars and is then the last index.
                bars.resize(size_t(e) + 1);
                FillConditionSource(run.context, first, *instrument, bars);
                for (CalcReportColumn& column : columns) {
                    // With a begin date, the column's first argument becomes the window length in
                    // bars, set again for each instrument because the series differ. Otherwise the
                    // argument stays as it was passed.
                    if (job.beginDate != 0 && column.arguments && column.arguments->GetCount() > 0 &&
                        column.arguments->GetAt(0))
                        column.arguments->GetAt(0)->SetNumber(double(e - s + 1));
                    EvalRankingColumn(column, registry, run.context, e);
                }
                if (withConditions)
                    for (auto& calc : calcs.conditions) {
                        // A stop here skips the remaining conditions, yet the instrument is still
                        // reported with what has been worked out.
                        if (!run.KeepRunning()) break;
                        CalcConditionLines(settings, calc.get(), 0, e + 1);
                    }
                progress.index = int32_t(i);
                result.instrument = instrument;
                progress.result = &result;
                run.Reply(kCalcReplyProgress, reinterpret_cast<intptr_t>(&progress));
            }
        }
    } catch (const std::exception& e) {
        LogException(__LINE__, "TechSort other Exception: %s", e);
    } catch (...) {
        Log(__LINE__, "排序计算内存异常");
    }
    ReleaseCalcGroups(run.groups, run.context);
    run.Reply(kCalcReplyDone, job.flags);
}

// Sends a row per instrument: one value for each condition in group order, then the circulating
// shares. There is no done reply; an empty row with an index beyond the list marks a complete
// pass, and it is not sent after an early stop or an exception.
void RunExchangeCalculation(CalcJobRun& run) {
    SelectCalcParam& job = *run.job;
    try {
        ReleaseCalcGroups(run.groups, run.context);
        // Each condition reads the bars of its own period, as the condition selection does.
        if (job.combined) AddCombinedGroups(job, *job.combined, run.groups, nullptr);
        run.context->Prepare();
        EvalSettings settings = run.Settings();
        settings.history = (job.flags & kJobHistory) != 0;
        ExchangeCalcRecord record;
        size_t i = 0;
        for (; i < run.instruments->size() && run.KeepRunning(); ++i) {
            StockUserInfo* instrument = (*run.instruments)[i];
            if (!instrument) continue;
            record.values.clear();
            for (auto& group : *run.groups) {
                for (auto& calc : group->conditions) {
                    const std::vector<StockDay> bars = ReadConditionBars(run.context, calc.get(), instrument->codeInfo, 0);
                    // Stays 0 without bars, a line or a value at the last bar, so the values keep
                    // their places in the row.
                    double value = 0;
                    if (!bars.empty()) {
                        FillConditionSource(run.context, calc.get(), *instrument, bars);
                        const int last = CalcConditionLines(settings, calc.get(), 0, int(bars.size()));
                        const CLineProperty* line = calc->line1;
                        if (last >= 0 && line && line->cells && last < line->count && line->cells[last].HasValue())
                            value = line->cells[last].value();
                    }
                    record.values.push_back(value);
                }
            }
            record.values.push_back(run.context->source()->GetCirculatingShares());
            record.index = int32_t(i);
            run.Reply(kCalcReplyExchangeRow, reinterpret_cast<intptr_t>(&record));
        }
        // The index gets this far only if the loop was not stopped early. With 100 instruments the
        // rows use 0 to 99 and the end row 102.
        if (i >= run.instruments->size()) {
            record.index = int32_t(run.instruments->size() + 2);
            record.values.clear();
            run.Reply(kCalcReplyExchangeRow, reinterpret_cast<intptr_t>(&record));
        }
    } catch (...) {
    }
    ReleaseCalcGroups(run.groups, run.context);
}

void InstallReportJobs(FormulaCalcJobs* jobs) {
    jobs->SetKindBody(kJobBlockReport, RunBlockReport);
    jobs->SetKindBody(kJobIndicatorRanking, RunIndicatorRanking);
    jobs->SetKindBody(kJobExchange, RunExchangeCalculation);
}

}  // namespace qdata
