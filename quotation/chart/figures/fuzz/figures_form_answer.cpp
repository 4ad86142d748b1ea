// The stock quote form over damaged quote answers and pushes: counts, codes and record lengths
// come from the bytes. The form reads only what it received and fills its cells or nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chart/data_requests.h"
#include "common/stock_user_info.h"
#include "figures/form_records.h"
#include "figures/stock_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that a read past the answer is caught.
    std::vector<uint8_t> answer(data, data + size);
    if (answer.size() > 2) answer[2] = uint8_t(NextRequestSequence(0));
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6101, "AU9999");
    gold.prevClose = 45000;
    CDrawRStockForm form(ui::Rect(0, 0, 240, 420), StockFormKind::Stock);
    form.SetStocks(&gold, 1, nullptr);
    form.BuildFormLayout(nullptr);
    const CommData comm{answer.empty() ? nullptr : answer.data(), int32_t(answer.size())};
    form.OnCommData(&comm, nullptr);
    form.AddStyle(kTableHistoryDay);
    form.OnCommData(&comm, nullptr);
    FindFormItem(comm.data, answer.size(), gold.codeInfo);
    return 0;
}
