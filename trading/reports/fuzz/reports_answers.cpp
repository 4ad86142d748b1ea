// The server's texts the report windows read: a bulletin's URL-encoded content, a transfer
// list's rows against the shown fields, a list of take days, a weight and a payment address.
// Each part comes behind a 2-byte length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "trading/packet.h"
#include "trading/reports/bank_transfer.h"
#include "trading/reports/bulletins.h"
#include "trading/reports/query_forms.h"
#include "trading/reports/take_delivery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string bulletin = input.TakeString(input.Take<uint16_t>());
    trading::reports::DecodeBulletinText(bulletin);

    trading::ArrayListMsg fields, rows, days;
    fields.Parse(input.TakeString(input.Take<uint16_t>()), 0);
    rows.Parse(input.TakeString(input.Take<uint16_t>()), 0);
    trading::reports::CreditedTransfers(fields, rows);
    days.Parse(input.TakeString(input.Take<uint16_t>()), 0);
    trading::reports::TakeDaysInWindow(days, "20240102", input.Take<uint8_t>());

    const int min = input.Take<uint16_t>(), step = input.Take<int16_t>();
    trading::reports::CheckTakeWeight(input.TakeString(input.Take<uint8_t>()), min, step);
    trading::reports::IsWebAddress(input.TakeRestAsString());
    return 0;
}
