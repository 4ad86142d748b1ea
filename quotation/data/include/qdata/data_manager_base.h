// The common face of the local data managers: the local store and the readers of foreign day
// files. An install job opens a source through it and asks for the day bars of each instrument.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/finance_data.h"

namespace qdata {

class CDataManagerBase {
  public:
    CDataManagerBase() = default;
    CDataManagerBase(const CDataManagerBase&) = delete;
    CDataManagerBase& operator=(const CDataManagerBase&) = delete;
    virtual ~CDataManagerBase() = default;

    // 1 when the source can be read. A cleared keep-running flag (when given) stops long work.
    virtual int OpenSource(const std::string& path, const std::atomic<int>* keepRunning) = 0;
    // Every bar of the instrument in the source, in the 10-word bar form; empty when none.
    virtual std::vector<StockDay> ReadInstrumentBars(const CodeInfo& code, int priceUnit) = 0;
};

}  // namespace qdata
