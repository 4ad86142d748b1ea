// A customer's damaged settings file, as the programs read it after the login: the options of the
// option pages, the titles of the panels' tab sets, and the stop-order settings with the
// per-instrument stop ticks.
#include <fuzz_base/program_folder.h>

#include <base/file.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "trading/orders/cond_order_list.h"
#include "trading/orders/stop_pl_manager.h"
#include "trading/shell/tab_panels.h"
#include "trading/user_options.h"

namespace {

using namespace trading;
using namespace trading::orders;

// Built once on the first call and then shared by reference. The entry point writes its input to
// this path and StopEnv::UserIni returns the same one, so the stop-order settings come from the
// bytes just written.
const std::string& UserIniPath() {
    static const std::string path = fuzz_base::ProgramFolder() + "C001.ini";
    return path;
}

// Stands in for the session with no quotations, products or trade state, so the list can be built
// without a login or a server.
struct ListEnv : CondOrderEnv {
    std::optional<QuotationInfo> Quotation(const std::string&) override { return std::nullopt; }
    std::string TradeState(const std::string&) override { return {}; }
    std::optional<ProdCodeInfo> FindProd(const std::string&) override { return std::nullopt; }
    std::string ExchCodeName(const std::string& code) override { return code; }
    int SendOrder(const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&) override {
        // 0 is the reply for an order the server accepted.
        return 0;
    }
    void NotifyListWindows(int32_t, int) override {}
    bool PreOrderTipOn() override { return false; }
    void AddTradeTip(const std::string&, const std::string&) override {}
    void Log(const std::string&) override {}
};

struct StopEnv : StopPLEnv {
    bool Enabled() override { return true; }
    std::string UserIni() override { return UserIniPath(); }
    // A separate file from C001.ini; the input bytes are not written here.
    std::string UserDataIni() override { return fuzz_base::ProgramFolder() + "userdata.ini"; }
    // A fixed day, so that a result does not depend on when the input is run.
    std::string ExchDate() override { return "20240102"; }
    std::optional<ProdCodeInfo> FindProd(const std::string&) override { return std::nullopt; }
    bool FindDeferPosi(const std::string&, DeferPosiInfo&) override { return false; }
    bool SendServerPreOrder(Req4074ServerPreOrder&, std::string&) override { return false; }
    void ShowLater(const std::string&) override {}
    void NotifyServerList() override {}
    void Log(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = UserIniPath();
    // Replaces the whole file, with an empty one when size is 0. After a failed write the readers
    // are skipped, since the file could still hold an earlier input.
    if (!base::AtomicReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    (void)ReadUserOptions(path);
    for (const char* tabSet : {"UpRightTab", "DownLeftTab", "DownRightTab"})
        (void)shell::PanelPageTitles(path, tabSet);
    // Made anew for each input so that no records or settings carry over. The list keeps a
    // reference to its environment, which must therefore be declared first and destroyed last.
    ListEnv listEnv;
    CondOrderList list(listEnv);
    StopEnv stopEnv;
    CStopPLMgr stops(stopEnv, list);
    stops.LoadSettings();
    (void)stops.GetOrderAdjustTicks();
    for (const auto& [instrument, inst] : stops.InstSettings())
        (void)GetEffectiveStopTicks(inst.stopLoss, inst.trailing);
    return 0;
}
