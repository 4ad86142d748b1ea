#include "shell/messages.h"

#include <mutex>
#include <string>

#include "ui/message_queue.h"

namespace shell {

const std::array<std::string_view, static_cast<std::size_t>(SuiteMessage::kCount)>
    kSuiteMessageNames = {
        "TAV Comm Data",
        "Compile Data",
        "Compile Update Data",
        "Compile Drag Data",
        "DOWNLOAD_QX_MESSAGE",
        "TAV_DOWNLOADDATA_MSG",
        "TAV_DOWNLOADDATA_Other_MSG",
        "TAV_ZiXun_Data_Request",
        "TAV_GET_TAVMAIN",
        "TAV WINDOW DATA EXCHANGE",
        "TAV_ALL_MSG_DATA",
        "TAV_FIND_DATA_MSG",
        "DLL MSG NOTIFY",
        "TAV ZOR HqjyData",
        "Open DataTip",
        "DataTip Explorer",
        "DataTip Pre",
        "DataTip Next",
        "DataTip Close",
        "TAV PRINT ONPRINT",
        "TAV_PARENT_MSG",
        "TAV_OPEN_DETAIL_REPORT",
        "TAV NumEdit EditUpdate",
        "WM_USER+6",
};

namespace {

struct Table {
    std::array<UINT, kSuiteMessageNames.size()> ids{};
    bool consecutive = false;
};

const Table& Registered() {
    static const Table table = [] {
        Table t;
        t.consecutive = true;
        for (std::size_t i = 0; i < kSuiteMessageNames.size(); ++i) {
            t.ids[i] = ui::RegisterWindowMessage(std::string(kSuiteMessageNames[i]));
            if (t.ids[i] == 0 || (i > 0 && t.ids[i] != t.ids[i - 1] + 1)) t.consecutive = false;
        }
        return t;
    }();
    return table;
}

}  // namespace

bool RegisterSuiteMessages() { return Registered().consecutive; }

UINT SuiteMessageId(SuiteMessage message) { return SuiteMessageRef(message); }

const UINT& SuiteMessageRef(SuiteMessage message) {
    return Registered().ids[static_cast<std::size_t>(message)];
}

}  // namespace shell
