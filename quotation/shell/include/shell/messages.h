// The registered window messages of the quotation client and the libraries it loads.
//
// Ids are handed out from 0xC000 in first-registration order, and the libraries compute with
// them ("Compile Update Data" - 1 is "Compile Data", "TAV_GET_TAVMAIN" + 4, "Compile Drag Data"
// - 102). So the program registers the whole table, in this order, before anything else can
// register a name; a library registering a name later gets the same id.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "ui/types.h"

namespace shell {

using ui::LPARAM;
using ui::UINT;
using ui::WPARAM;

enum class SuiteMessage : std::size_t {
    kCommData,             // "TAV Comm Data"
    kCompileData,          // "Compile Data"
    kCompileUpdateData,    // "Compile Update Data"
    kCompileDragData,      // "Compile Drag Data"
    kDownloadQx,           // "DOWNLOAD_QX_MESSAGE"
    kDownloadData,         // "TAV_DOWNLOADDATA_MSG"
    kDownloadDataOther,    // "TAV_DOWNLOADDATA_Other_MSG"
    kInfoDataRequest,      // "TAV_ZiXun_Data_Request"
    kGetTavMain,           // "TAV_GET_TAVMAIN"
    kWindowDataExchange,   // "TAV WINDOW DATA EXCHANGE"
    kAllMsgData,           // "TAV_ALL_MSG_DATA"
    kFindData,             // "TAV_FIND_DATA_MSG"
    kDllNotify,            // "DLL MSG NOTIFY"
    kHqjyData,             // "TAV ZOR HqjyData"
    kOpenDataTip,          // "Open DataTip"
    kDataTipExplorer,      // "DataTip Explorer"
    kDataTipPre,           // "DataTip Pre"
    kDataTipNext,          // "DataTip Next"
    kDataTipClose,         // "DataTip Close"
    kPrintOnPrint,         // "TAV PRINT ONPRINT"
    kParentMsg,            // "TAV_PARENT_MSG"
    kOpenDetailReport,     // "TAV_OPEN_DETAIL_REPORT"
    kNumEditUpdate,        // "TAV NumEdit EditUpdate"
    kUserPlus6,            // "WM_USER+6"
    kCount
};

// The names in registration order (index = SuiteMessage).
extern const std::array<std::string_view, static_cast<std::size_t>(SuiteMessage::kCount)>
    kSuiteMessageNames;

// Registers the whole table in order; once per process, later calls only answer. True when
// every name got the id that follows its predecessor's, i.e. nothing registered a name first.
bool RegisterSuiteMessages();

// The id of a message of the table (registers the table when that has not happened yet).
UINT SuiteMessageId(SuiteMessage message);
// The same as a stored variable, for message-map entries of registered messages.
const UINT& SuiteMessageRef(SuiteMessage message);

}  // namespace shell
