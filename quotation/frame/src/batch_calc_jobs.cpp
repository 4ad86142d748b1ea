/*
 * Connects a page frame with the report calculations. BuildRangeStockList turns market, block and
 * single-code ranges into a list of instruments and hands it to the jobs object;
 * StartReportCalculation then starts a job whose replies go to a window as "Compile Data"
 * messages. Instrument tables are read here under the initialisation packet mutex.
 */
#include "frame/batch_calc_jobs.h"

#include <mutex>
#include <set>

#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "formula/engine_context.h"
#include "qdata/formula_calc_jobs.h"
#include "qdata/init_packet_worker.h"
#include "qdata/report_calculations.h"
#include "shell/messages.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

// The lowest non-zero part of the kind sets how much must match: 0x1101 matches that market alone,
// 0x1100 the markets 0x11xx, and 0x1000 the markets 0x1xxx.
bool InRange(const StockArea& area, uint16_t market) {
    const uint16_t kind = uint16_t(area.kind);
    if ((kind & 0x00FF) != 0) return market == kind;
    if ((kind & 0x0F00) != 0) return (market & 0xFF00) == kind;
    return (market & 0xF000) == (kind & 0xF000);
}

class BatchCalcJobs : public FrameCalcJobs {
  public:
    explicit BatchCalcJobs(ui::HWND frame) : frame_(frame) { qdata::InstallReportJobs(&jobs_); }

    void StopBatchCalculation() override { jobs_.Stop(); }

    int StartBatchCalculation(void* jobRecord) override { return StartReportCalculation(jobRecord, 0); }

    int StartReportCalculation(void* jobRecord, ui::HWND replyWindow) override {
        auto* job = static_cast<SelectCalcParam*>(jobRecord);
        if (!job) return -1;
        // The window named in the job comes first, then the argument, then the frame.
        ui::HWND reply = job->replyWindow != 0 ? job->replyWindow : replyWindow != 0 ? replyWindow : frame_;
        const ui::UINT message = shell::SuiteMessageId(shell::SuiteMessage::kCompileData);
        // The sink holds the window handle, not an object, and tests it at each reply: a window
        // closed during the calculation gets nothing and the job gets 0.
        qdata::CalcReplySink sink = [reply, message](int code, intptr_t lParam) -> intptr_t {
            if (reply == 0 || !ui::IsWindow(reply)) return 0;
            return ui::SendMessage(reply, message, ui::WPARAM(code), ui::LPARAM(lParam));
        };
        CPublicData* data = GetPublicData();
        CMapVariabile* formulas = data && data->formulaTable ? data->formulaTable.get() : GetFormulaTable();
        return jobs_.Start(job, std::move(sink), formulas);
    }

    const void* BuildRangeStockList(const void* ranges) override {
        const auto* list = static_cast<const StockAreaList*>(ranges);
        // Null ranges clear the instruments. The result points at a member, so it is good only
        // until the next call or the end of this object.
        jobs_.SetInstruments(list ? CollectRangeInstruments(*list) : std::vector<StockUserInfo*>());
        instruments_ = jobs_.Instruments();
        return instruments_.empty() ? nullptr : &instruments_;
    }

  private:
    ui::HWND frame_;
    qdata::FormulaCalcJobs jobs_;
    std::vector<StockUserInfo*> instruments_;
};

}  // namespace

std::vector<StockUserInfo*> CollectRangeInstruments(const StockAreaList& ranges) {
    std::vector<StockUserInfo*> out;
    // An instrument in several ranges is taken once, at its first place, so the order of the
    // ranges is kept.
    std::set<StockUserInfo*> seen;
    auto add = [&](StockUserInfo* s) {
        if (s && seen.insert(s).second) out.push_back(s);
    };
    std::vector<StockUserInfo*> all;
    {
        // The lock ends with this block; the single-code branch below takes the same mutex again.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        CollectStocks(&all, 0);
    }
    for (const StockArea& area : ranges) {
        if (area.kind == StockArea::kBlockByName) {
            std::vector<StockUserInfo*> members;
            if (CPublicData* data = GetPublicData())
                data->FillListFromBlockFile(&members, area.name.c_str(), false, CodeInfo(), nullptr, nullptr);
            for (StockUserInfo* s : members) add(s);
        } else if (area.kind == StockArea::kSingleCode) {
            std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
            add(FindStockByCode(area.name.c_str(), 0, kFindByCode, false));
        } else {
            for (StockUserInfo* s : all)
                if (InRange(area, s->codeInfo.marketType)) add(s);
        }
    }
    return out;
}

std::unique_ptr<FrameCalcJobs> MakeBatchCalcJobs(ui::HWND frame) { return std::make_unique<BatchCalcJobs>(frame); }
