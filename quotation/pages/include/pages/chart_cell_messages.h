// What a chart cell's page does for its region beyond tips, keys and range statistics: the data
// window of the bars (F1/F2), the after-hours information index the region adds to its batch,
// and the bar-record maintenance dialog ("修改数据").
#pragma once

#include <functional>

#include "ui/types.h"

class CCutTechAnalysis;
struct InfoIndexRequestRecord;
namespace ui {
class Window;
}

// What the maintenance dialog is opened with: the region whose bars it edits, the region's
// period and the page it belongs to.
struct BarMaintenanceRequest {
    CCutTechAnalysis* region = nullptr;
    int period = 0;
    ui::Window* page = nullptr;
};
// The dialogs set the opener at start-up; it answers the dialog's window, 0 when none opened.
// Without an opener nothing opens.
using BarMaintenanceOpener = std::function<ui::HWND(const BarMaintenanceRequest&)>;
void SetBarMaintenanceOpener(BarMaintenanceOpener opener);
// Whether the window the opener answered last is still open.
bool IsBarMaintenanceWindowOpen();

// The after-hours information index request of the record's instrument, appended to the
// record's packets; false when the record has no arrays, is of another kind or the request
// cannot be made (no information path for the market).
bool AppendInfoIndexRequest(const InfoIndexRequestRecord& record);

// A message of the region to the page of the cell window; *answer is the message's answer.
// False for a code that is none of these.
bool HandleChartCellMessage(int code, void* record, ui::Window* cell, int* answer);
