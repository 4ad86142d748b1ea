/*
 * Answers the messages a chart region sends to its page cell: showing bars in the data window,
 * adding an information request to a batch, and opening the bar maintenance window. The message
 * code decides what type the untyped record has, so sender and handler must agree on it. The
 * maintenance window is made by an opener set from outside, and its handle is kept for the whole
 * process.
 */
#include "pages/chart_cell_messages.h"

#include <cstring>

#include "common/info_provider.h"
#include "pages/bar_data_window.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "regions/tech_view_messages.h"

namespace {

ui::HWND& MaintenanceWindow() {
    static ui::HWND window = 0;
    return window;
}

BarMaintenanceOpener& MaintenanceOpener() {
    static BarMaintenanceOpener opener;
    return opener;
}

// Nothing the region is told about the index answers rides on the request's value and tag: the
// region knows its answers by the instrument they name.
constexpr uint8_t kInfoRequestValue = 0;
constexpr int32_t kInfoRequestTag = 0;

}  // namespace

void SetBarMaintenanceOpener(BarMaintenanceOpener opener) { MaintenanceOpener() = std::move(opener); }

bool IsBarMaintenanceWindowOpen() {
    const ui::HWND window = MaintenanceWindow();
    // The stored handle is not cleared when the window closes, so the system is asked whether it
    // still exists.
    return window && ui::IsWindow(window);
}

bool AppendInfoIndexRequest(const InfoIndexRequestRecord& record) {
    if (!record.packets || !record.lengths) return false;
    // The after-hours list of a day chart, or the intraday list of a trend.
    const char* key = record.kind == kInfoKindAfterHours ? kInfoAfterHoursKey
                      : record.kind == kInfoKindTrend    ? kInfoTrendKey
                                                         : nullptr;
    if (!key) return false;
    const std::vector<uint8_t> bytes =
        MakeInfoRequest(&record.instrument.codeInfo, kInfoRequestValue, kInfoIndexAnswerType, key,
                        kInfoRequestTag, nullptr, "", "", kInfoPathFile);
    // Lengths are stored as 16-bit signed numbers, so a request above 32767 bytes would not fit.
    if (bytes.empty() || bytes.size() > size_t(INT16_MAX)) return false;
    RequestPacket packet(new uint8_t[bytes.size()]);
    std::memcpy(packet.get(), bytes.data(), bytes.size());
    // Packets and lengths are parallel lists: entry n of one belongs to entry n of the other, so
    // both are extended together, after the checks have passed.
    record.packets->push_back(std::move(packet));
    record.lengths->push_back(int16_t(bytes.size()));
    return true;
}

// The return value says whether the code is known here; whether the work succeeded goes into
// answer as 1 or 0. A known message with a missing record therefore returns true with answer 0.
// For an unknown code answer is left untouched.
bool HandleChartCellMessage(int code, void* record, ui::Window* cell, int* answer) {
    int r = 0;
    switch (code) {
        case kViewMessageDataWindow: {
            const auto* data = static_cast<const DataWindowRecord*>(record);
            if (data && data->kind == kDataWindowDayBars) r = ShowBarDataWindow(*data, cell) ? 1 : 0;
            break;
        }
        case kViewMessageInfoIndexRequest:
            if (record) r = AppendInfoIndexRequest(*static_cast<const InfoIndexRequestRecord*>(record)) ? 1 : 0;
            break;
        case kCommandEditBars: {
            auto* request = static_cast<DataEditRequest*>(record);
            // Without an opener the request is left as it came, and the answer is 0.
            if (!request || !request->region || !MaintenanceOpener()) break;
            BarMaintenanceRequest open;
            open.region = request->region;
            open.period = request->region->GetPeriodKind();
            open.page = cell;
            // The handle goes back to the region through the request and is also remembered for
            // IsBarMaintenanceWindowOpen. A failed opening stores a zero handle over the earlier
            // one.
            request->window = MaintenanceOpener()(open);
            MaintenanceWindow() = request->window;
            r = request->window ? 1 : 0;
            break;
        }
        default:
            return false;
    }
    if (answer) *answer = r;
    return true;
}
