// The generic input dialog "输入": a caption, a prompt and one edit, refusing an empty value, a
// name already in use and, in the number style, anything but digits.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kPublicInputId = 10096;
inline constexpr int kPublicInputPromptId = 10245;
inline constexpr int kPublicInputEditId = 10246;
// The edit style that takes digits only.
inline constexpr std::uint32_t kInputNumberStyle = 0x2000;

class CDlgPublicInput : public CTavBaseDialog {
  public:
    explicit CDlgPublicInput(ui::Window* parent = nullptr);

    // A null text keeps the member's value. IDOK (the value member holds the text) or IDCANCEL.
    int Input(const char* caption, const char* prompt, const char* initial,
              const std::vector<std::string>* namesInUse, std::uint32_t styleBits);

    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_caption;
    std::string m_prompt;
    std::string m_value;
    const std::vector<std::string>* m_namesInUse = nullptr;
    std::uint32_t m_styleBits = 0;
};

void RegisterPublicInputTemplate(ui::ResourceModule* module);
