// "用户反馈": a feedback text with its kind, sent to the main quote server as a 0x0C14 packet;
// the dialog stays open for the next message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kFeedbackDialogId = 1244;
inline constexpr int kFeedbackSuggestion = 1000;
inline constexpr int kFeedbackOpinion = 1001;
inline constexpr int kFeedbackBug = 1002;
inline constexpr int kFeedbackNoConnection = 1003;
inline constexpr int kFeedbackContent = 1004;
inline constexpr int kFeedbackRetype = 1008;
inline constexpr uint16_t kFeedbackType = 0x0C14;
// The packet counts its text in 8-byte units in 16 bits: the text with its NUL fits in this.
inline constexpr size_t kFeedbackMaxBytes = 65535u * 8u;

// The packet of a message (its NUL and the padding to the next unit added); empty when the
// message does not fit the 16-bit unit count.
std::vector<uint8_t> BuildFeedbackPacket(const std::string& message);

class CAdvance : public CTavBaseDialog {
  public:
    explicit CAdvance(ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;  // "提交(&S)"
    void OnRetype();

    // The message as it would go out now: leading text, kind, time and content.
    std::string ComposeMessage() const;

    std::string leadingText;

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    // The longest content the edit takes, so that the whole message fits the packet.
    size_t ContentLimit() const;
};
