// The server's answer to a login, plain or in an envelope, judged as the session judges it, and
// the masked copy that the communication log writes.
#include <cstddef>
#include <cstdint>

#include "comm/login_answer.h"
#include "comm/login_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const comm::LoginAnswerVerdict verdict = comm::JudgeLoginAnswer(data, size);
    if (verdict.kind == comm::LoginAnswerVerdict::Kind::kAccepted) {
        MaskSecretsForLog(verdict.answer.data(), verdict.answer.size());
    }
    MaskSecretsForLog(data, size);
    return 0;
}
