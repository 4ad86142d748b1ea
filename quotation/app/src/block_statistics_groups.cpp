// The block statistics' groups: "所有板块", the system blocks and the user's blocks, each with
// its blocks' members, and the indicator values of their instruments.
#include "app/block_statistics_groups.h"

#include <atomic>
#include <set>
#include <thread>

#include "base/event_loop.h"
#include "chart/block_files.h"
#include "chart/public_data.h"
#include "formula/engine_context.h"
#include "frame/report_analysis.h"
#include "qdata/block_group_values.h"

namespace quotation {

namespace {

struct GroupKind {
    const char* name;
    int list;
};
// The position here is the group index: Groups() fills groups_ in this order and LoadGroup() uses
// one index for both, so index 1 is "系统板块" with kBlockListSystem.
constexpr GroupKind kGroups[] = {
    {"所有板块", kBlockListAll},
    {"系统板块", kBlockListSystem},
    {"自定义板块", kBlockListUser},
};

class ProgramBlockStatistics : public BlockStatisticsGroups {
  public:
    ~ProgramBlockStatistics() override { Cancel(); }

    // Only group 0 gets its blocks here; the others hold just a name until LoadGroup() is called
    // for them. The pointer is to the member groups_, so it stays owned by this object and its
    // contents go with the next Groups() or FreeGroups().
    BlockTypeInfos* Groups() override {
        Cancel();
        groups_.clear();
        for (const GroupKind& kind : kGroups) {
            BlockTypeInfo group;
            group.name = kind.name;
            groups_.push_back(std::move(group));
        }
        LoadGroup(0);
        return &groups_;
    }

    // A bad index or absent public data returns false and leaves the group as it was. Values and
    // weights are cleared with the instruments, because they were calculated for the old list.
    bool LoadGroup(int index) override {
        if (index < 0 || index >= int(groups_.size())) return false;
        CPublicData* data = GetPublicData();
        if (data == nullptr) return false;
        BlockTypeInfo& group = groups_[size_t(index)];
        group.blocks.clear();
        group.instruments.clear();
        group.values.clear();
        group.weights.clear();
        std::vector<std::string> names;
        data->GetBlockNameList(kGroups[index].list, &names, nullptr, {});
        // An instrument in several blocks enters the group's list once, at its first appearance,
        // while each block keeps its own full member list: blocks {A, B} and {B, C} give A, B, C.
        std::set<StockUserInfo*> seen;
        for (const std::string& name : names) {
            BlockStatBlock block;
            block.name = name;
            data->FillListFromBlockFile(&block.members, name.c_str(), false, CodeInfo(), nullptr, nullptr);
            for (StockUserInfo* member : block.members)
                if (member != nullptr && seen.insert(member).second) group.instruments.push_back(member);
            group.blocks.push_back(std::move(block));
        }
        return true;
    }

    // The earlier calculation is stopped before the formulas are checked, so a call that returns
    // false for want of formulas has still ended it.
    bool StartGroupCalculation(int index, std::function<void(bool)> done) override {
        if (index < 0 || index >= int(groups_.size())) return false;
        Cancel();
        BlockTypeInfo& group = groups_[size_t(index)];
        if (group.formulaNames == nullptr || group.formulaNames->empty()) return false;
        // The thread works on copies; the results are put into the group on this thread.
        std::vector<StockUserInfo*> instruments = group.instruments;
        std::vector<std::string> formulas = *group.formulaNames;
        CPublicData* data = GetPublicData();
        // The table goes to the thread as a plain pointer, not as a copy, so it must outlive the
        // run.
        CMapVariabile* table = data && data->formulaTable ? data->formulaTable.get() : GetFormulaTable();
        // Cleared only after Cancel() has joined the old thread, which would otherwise miss its
        // stop request.
        cancel_ = false;
        const uint64_t run = ++run_;
        worker_ = std::thread([this, run, index, instruments, formulas, table, done = std::move(done)] {
            auto values = std::make_shared<qdata::BlockGroupValues>(
                qdata::ComputeBlockGroupValues(instruments, formulas, table, cancel_));
            const bool cancelled = cancel_.load();
            base::EventLoop::Main()->Post([this, run, index, values, cancelled, done] {
                // A run that was cancelled or replaced meanwhile leaves the groups alone.
                if (run != run_ || index >= int(groups_.size())) return;
                // The const callback can still move the vectors out, since it holds only a shared
                // pointer to them.
                if (!cancelled) {
                    groups_[size_t(index)].values = std::move(values->values);
                    groups_[size_t(index)].weights = std::move(values->weights);
                }
                done(cancelled);
            });
        });
        return true;
    }

    void FreeGroups() override {
        Cancel();
        groups_.clear();
    }

  private:
    // Raising run_ makes a callback that is already queued drop its result without calling done.
    // The join must come before worker_ is assigned again or destroyed, as a joinable std::thread
    // would end the program.
    void Cancel() {
        cancel_ = true;
        ++run_;
        if (worker_.joinable()) worker_.join();
    }

    BlockTypeInfos groups_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    uint64_t run_ = 0;
};

}  // namespace

std::unique_ptr<BlockStatisticsGroups> MakeBlockStatisticsGroups() { return std::make_unique<ProgramBlockStatistics>(); }

}  // namespace quotation
