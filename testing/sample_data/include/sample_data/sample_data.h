// The sample data set of the exchange simulator's instruments, in the client's own file formats:
// the code tables (InitDat), each bourse's intraday trend file with the positions and minutes of
// the trading date (FenshiDat), and the day, five-minute and one-minute bar files of the data
// tree. It is written through the client's data store from the simulator's answers, so the files
// are exactly what the client would have kept after a day on line. The same options give the same
// bytes.
#pragma once

#include <string>

#include "quote_server/exchange_model.h"

namespace sample_data {

// The simulator's defaults with the clock after the close: the whole trading date.
quote_server::SimOptions SampleOptions();

// Writes the set into the program folder `nativeFolder` (a native path that exists). False with
// `error` set when a file could not be written.
bool WriteSampleData(const std::string& nativeFolder, const quote_server::SimOptions& options,
                     std::string* error);

}  // namespace sample_data
