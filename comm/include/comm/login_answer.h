// The server's answer to the login: refused, accepted (and whether it switches the heartbeat on),
// or too short to judge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "comm/wire_bytes.h"

inline constexpr uint16_t kLoginErrorAnswerType = 0x0104;
inline constexpr uint16_t kLoginAnswerHeartbeatFlag = 0x0200;
inline constexpr size_t kMinLoginAnswerSize = 25;
inline constexpr const char* kBadLoginAnswerText = "发现错误的登录应答信息";

namespace comm {

struct LoginAnswerVerdict {
    enum class Kind {
        kIgnored,   // shorter than 25 bytes: wait for the next answer
        kRefused,   // report `text` (none when !hasText) and close
        kAccepted,  // online; `answer` is the (expanded) answer for the host
    };
    Kind kind = Kind::kIgnored;
    bool hasText = false;
    std::string text;
    bool heartbeat = false;
    Bytes answer;
};

// Judges the answer of a normal, short or cookie login (a copy is expanded first when it is an
// envelope). Error texts are read only within the answer. An envelope that does not expand is
// refused with "发现错误的登录应答信息": an answer that cannot be read is no login.
LoginAnswerVerdict JudgeLoginAnswer(const uint8_t* data, size_t length);

}  // namespace comm
