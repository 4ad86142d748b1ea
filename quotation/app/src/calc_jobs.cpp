// The program's calculation jobs behind the page frames' "Compile Data" codes.
#include "app/calc_jobs.h"

#include "chart/public_data.h"
#include "formula/engine_context.h"
#include "frame/batch_calc_jobs.h"
#include "frame/frame_calc_jobs.h"
#include "qdata/alarm_evaluation.h"
#include "qdata/alarm_monitor.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/frame.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace quotation {

namespace {

// Sent as the WPARAM of the kCompileData message; the LPARAM carries the report's pointer.
constexpr ui::WPARAM kCodeAlarmHit = 27;

// The frame's batch jobs with the alarm monitor beside them.
class QuotationCalcJobs : public FrameCalcJobs {
  public:
    // Both monitor callbacks hold the bare pointer to the context, so context_ has to be declared
    // before monitor_: members are built in declaration order and destroyed in reverse.
    QuotationCalcJobs()
        : batch_(MakeBatchCalcJobs()),
          context_(std::make_unique<qdata::AlarmCalcContext>()),
          monitor_(
              [context = context_.get()](const SingleSelCondition& condition, const StockUserInfo& stock,
                                         const StockDay* bars, int count, std::vector<qdata::AlarmCalcHit>* hits) {
                  return context->Evaluate(condition, stock, bars, count, hits);
              },
              [context = context_.get()](const StockUserInfo& stock, int period, std::vector<StockDay>* bars) {
                  context->ReadBars(stock, period, bars);
              }) {}
    // Stops the monitor while the context its callbacks use still exists.
    ~QuotationCalcJobs() override { monitor_.Stop(); }

    void StopBatchCalculation() override { batch_->StopBatchCalculation(); }
    int StartBatchCalculation(void* job) override { return batch_->StartBatchCalculation(job); }
    int StartReportCalculation(void* job, ui::HWND reply) override { return batch_->StartReportCalculation(job, reply); }
    const void* BuildRangeStockList(const void* ranges) override { return batch_->BuildRangeStockList(ranges); }
    int ExchangeCalc(void* record) override { return batch_->ExchangeCalc(record); }

    // While the monitor is running this returns 1 at once: the new table is ignored and reports
    // keep going to the window chosen at the first start. The context is therefore reset only when
    // no run is in progress.
    int StartAlarmCalculation(void* table) override {
        if (monitor_.state() == qdata::AlarmMonitor::kRunning) return 1;
        // The frame that asks is the active one; its hit window gets the reports.
        ui::FrameWnd* frame = shell::GetActiveChildFrame();
        // With no active frame the handle is 0; the monitor is started all the same, and the sink
        // answers 0 to each report.
        const ui::HWND reply = frame != nullptr ? frame->GetSafeHwnd() : 0;
        context_->Forget();
        CPublicData* data = GetPublicData();
        context_->SetFormulaTable(data && data->formulaTable ? data->formulaTable.get() : GetFormulaTable());
        // The sink keeps the window handle, not the frame pointer, and tests it for each report,
        // because the frame may be closed while monitoring goes on. The window's answer to the
        // message becomes the sink's result.
        auto sink = [reply](AlarmDisplayData* report) -> intptr_t {
            if (reply == 0 || !ui::IsWindow(reply)) return 0;
            return ui::SendMessage(reply, shell::SuiteMessageId(shell::SuiteMessage::kCompileData), kCodeAlarmHit,
                                   ui::PackPtr(report));
        };
        return monitor_.Start(static_cast<AlarmCalcTable*>(table), std::move(sink));
    }
    void StopAlarmCalculation() override { monitor_.Stop(); }

  private:
    // Batch and report calculations are passed straight to this object; only the alarm calls are
    // handled here.
    std::unique_ptr<FrameCalcJobs> batch_;
    std::unique_ptr<qdata::AlarmCalcContext> context_;
    qdata::AlarmMonitor monitor_;
};

}  // namespace

std::unique_ptr<FrameCalcJobs> MakeQuotationCalcJobs() { return std::make_unique<QuotationCalcJobs>(); }

}  // namespace quotation
