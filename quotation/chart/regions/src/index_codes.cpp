#include "regions/index_codes.h"

#include <cstring>
#include <strings.h>

#include "common/code_info.h"

bool IsIndexCode(uint16_t market) { return IsIndexMarket(market); }

bool TranslateIndexCode(const CodeInfo* source, CodeInfo* target) {
    if (!source || !target) return false;
    std::memcpy(target, source, sizeof(CodeInfo));
    if (!IsIndexCode(source->marketType)) return false;
    static constexpr struct {
        const char* server;
        const char* listed;
    } kListed[] = {{"1A0001", "000001"}, {"2A01", "399001"}};
    const std::string code = source->GetCode();
    for (const auto& entry : kListed) {
        if (strcasecmp(code.c_str(), entry.server) != 0) continue;
        std::memset(target->code, 0, sizeof target->code);
        std::memcpy(target->code, entry.listed, sizeof target->code);
        return true;
    }
    return false;
}
