// What the data maintenance dialog offers the dialogs that edit bars for the data server: the
// records go back to it, it asks the user and sends them.
#pragma once

#include "common/code_info.h"
#include "common/finance_data.h"

class BarRecordUploader {
  public:
    virtual ~BarRecordUploader() = default;
    // The operation (109 day bars, 110 five-minute bars, 111 one-minute bars) with count
    // records of the instrument; 1 when they were sent.
    virtual int UploadBarRecords(int operation, const CodeInfo* code, const StockDay* records, int count) = 0;
};
