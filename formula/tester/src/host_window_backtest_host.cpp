// What a backtest asks of the host window, as "Compile Data" requests.
#include <cstring>

#include "common/stock_user_info.h"
#include "formula/backtest_request.h"
#include "formula_manager/host_channel.h"
#include "formula_tester/backtest_engine.h"
#include "ui/window.h"

namespace {

// Passes a backtest's questions to the host window through SendHostRequest. Every question first
// checks that the window still exists and otherwise gets a fixed fallback answer, and all callers
// share one stateless object.
enum BacktestRequestCode : ui::WPARAM {
    kRequestBacktestLines = 66,
    kRequestPriceUnit = 68,
};

bool HostWindowAlive() {
    const ui::HWND host = GetHostWindow();
    return host != 0 && ui::IsWindow(host);
}

class HostWindowBacktestHost final : public BacktestHost {
  public:
    StockUserInfo* LoadInstrument(const CodeInfo& key) override {
        if (!HostWindowAlive()) return nullptr;
        // The request carries a pointer to a local copy, so the reply can be compared with an
        // untouched key. The comparison covers every byte, unused ones included.
        CodeInfo asked = key;
        auto* record = ui::UnpackPtr<StockUserInfo>(SendHostRequest(kRequestInstrument, ui::PackPtr(&asked)));
        // The host answers its default instrument for a key it does not know.
        if (!record || std::memcmp(&record->codeInfo, &key, sizeof key) != 0) return nullptr;
        return record;
    }
    int ComputeLines(TCaclTemp* request) override {
        if (!request || !HostWindowAlive()) return kBacktestCopyFailed;
        return int(SendHostRequest(kRequestBacktestLines, ui::PackPtr(request)));
    }
    int PriceUnit(uint16_t marketType) override {
        if (!HostWindowAlive()) return 1;
        const ui::LRESULT unit = SendHostRequest(kRequestPriceUnit, ui::LPARAM(marketType));
        // Answers below 1 are raised to 1, the same unit given when the host window is gone.
        return unit < 1 ? 1 : int(unit);
    }
};

}  // namespace

BacktestHost& GetHostWindowBacktestHost() {
    static HostWindowBacktestHost host;
    return host;
}
