/*
 * Sorts the server's answer to a login into accepted or refused and pulls out the text that
 * explains a refusal. The answer is unpacked first, and all offsets refer to the unpacked bytes.
 */
#include "comm/login_answer.h"

#include <algorithm>

#include "comm/compressed_envelope.h"

namespace comm {

namespace {

// The text from `offset` up to its first zero byte, never past the answer (nor past `limit`
// bytes).
std::string TextAt(const Bytes& answer, size_t offset, size_t limit) {
    if (offset >= answer.size()) return {};
    auto from = answer.begin() + static_cast<ptrdiff_t>(offset);
    // Comparing the remaining size with the limit avoids an overflow: 30 bytes with offset 24 and
    // limit 100 leave 6, so the text ends with the answer.
    auto to = answer.size() - offset > limit ? from + static_cast<ptrdiff_t>(limit) : answer.end();
    return std::string(from, std::find(from, to, 0));
}

}  // namespace

LoginAnswerVerdict JudgeLoginAnswer(const uint8_t* data, size_t length) {
    LoginAnswerVerdict verdict;
    Bytes answer(data, data + (data ? length : 0));
    UnpackInPlace(&answer);
    // The fixed offsets read below rely on this minimum; a shorter answer gets the default
    // verdict.
    if (answer.size() < kMinLoginAnswerSize) return verdict;

    uint16_t type = GetU16(answer.data());
    // The marker is still there after unpacking, so the envelope could not be opened.
    if (type == kEnvelopeMarker) {
        verdict.kind = LoginAnswerVerdict::Kind::kRefused;
        verdict.hasText = true;
        verdict.text = kBadLoginAnswerText;
        return verdict;
    }
    if (type == kLoginErrorAnswerType || GetU16(answer.data() + 16) != 0) {
        verdict.kind = LoginAnswerVerdict::Kind::kRefused;
        if (type == kLoginErrorAnswerType) {
            verdict.hasText = true;
            verdict.text = TextAt(answer, 20, answer.size());
        } else {
            // This form carries its text length at 20 and the text at 24. A length of zero or less
            // leaves the refusal without text.
            int32_t textLength = GetI32(answer.data() + 20);
            if (textLength > 0) {
                verdict.text = TextAt(answer, 24, static_cast<size_t>(textLength));
                verdict.hasText = !verdict.text.empty();
            }
        }
        return verdict;
    }
    verdict.kind = LoginAnswerVerdict::Kind::kAccepted;
    verdict.heartbeat = (GetU16(answer.data() + 10) & kLoginAnswerHeartbeatFlag) != 0;
    verdict.answer = std::move(answer);
    return verdict;
}

}  // namespace comm
