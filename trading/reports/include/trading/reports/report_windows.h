// Installs the windows of this module in the trading client: the main window's query, statement,
// transfer and notice windows by command and notice message, and the column page of the options.
#pragma once

namespace trading::reports {

void RegisterReportWindows();

}  // namespace trading::reports
