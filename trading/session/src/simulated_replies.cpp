#include "trading/simulated_replies.h"

#include "base/profile.h"
#include "trading/trans_calls.h"

namespace trading {

namespace {
// Longer bodies are no reply a test desk writes by hand; a damaged file is cut here.
constexpr size_t kMaxBodyChars = 500000;
}  // namespace

void ReadSimulatedReply(const std::string& dataFile, const std::string& section,
                        CTradePacket& response) {
    const base::ProfileFile data(dataFile);
    std::string rspCode = data.GetString(section, "rsp_code", "");
    if (rspCode.empty()) rspCode = kRspCodeSuccess;
    response.SetRspCode(rspCode);
    std::string body = data.GetString(section, "rsp_body", "");
    if (body.size() > kMaxBodyChars) body.resize(kMaxBodyChars);
    response.ParseBody2(body);
}

}  // namespace trading
