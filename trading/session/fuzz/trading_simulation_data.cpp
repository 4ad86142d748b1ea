// Simulation mode over a damaged data file: every section the file names (and a few it may lack)
// is read as a reply and decoded into the records that the code table, the customer data and the
// paged query fill, whatever the codes and bodies say.
#include <fuzz_base/program_folder.h>

#include <base/file.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/profile.h"
#include "trading/simulated_replies.h"
#include "trading/trans_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = fuzz_base::ProgramFolder() + "data.ini";
    if (!base::AtomicReplaceFile(file, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    std::vector<std::string> sections = base::ProfileFile(file).SectionNames();
    if (sections.size() > 16) sections.resize(16);
    for (const char* code : {"1001", "1020", "6002", ""}) sections.push_back(code);
    for (const std::string& section : sections) {
        trading::CTradePacket reply;
        trading::ReadSimulatedReply(file, section, reply);
        (void)reply.GetRspCode();
        trading::Rsp1001CodeTable codes;
        trading::DecodeResponse(codes, reply);
        trading::Rsp1020CustInfo customer;
        trading::DecodeResponse(customer, reply);
        trading::Rsp6002Query page;
        trading::DecodeResponse(page, reply);
    }
    return 0;
}
