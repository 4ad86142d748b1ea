/*
 * Shows an on-screen keyboard with shuffled digits and letters that types into a password edit. A
 * KeyboardSlot belongs to the dialog using it and keeps the handle of the open keyboard, or 0.
 * CKeyBoard labels its keys at random when created and sends the clicked label to the target edit
 * as a character message. When the keyboard closes itself it first notifies its opener, which must
 * then clear the slot.
 */
#include "trading/shell/soft_keyboard.h"

#include <random>

#include "base/clock.h"
#include "trading/shell/base_dialog.h"
#include "ui/controls.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace trading::shell {

namespace {

constexpr ui::UINT kKeyboardTemplate = 149;

ui::DialogTemplate KeyboardTemplate() {
    ui::DialogTemplate t = ShellTemplate(kKeyboardTemplate, "",
                                         ui::WS_POPUP | ui::WS_BORDER | ui::DS_SETFONT, 232, 92);
    t.items.push_back(
        ui::CText("为了您的密码安全，请使用密码软键盘输入", ui::IDC_STATIC, 4, 3, 224, 9));
    for (int k = 0; k < 10; ++k)
        t.items.push_back(ui::PushButton("0", kFirstDigitKey + k, 4 + k * 20, 15, 18, 14));
    for (int k = 0; k < 26; ++k) {
        // Ten keys fit in a row, and each row is shifted 6 units to the right. Key 12 is row 1,
        // column 2, giving x 50 and y 47. The labels here are placeholders until OnInitDialog
        // replaces them.
        const int row = k / 10, col = k % 10;
        t.items.push_back(ui::PushButton("a", kFirstLetterKey + k, 4 + col * 20 + row * 6,
                                         31 + row * 16, 18, 14));
    }
    t.items.push_back(ui::PushButton("<----退格", kBackspaceKey, 132, 63, 50, 14));
    t.items.push_back(ui::PushButton("大小写", kShiftKey, 184, 63, 44, 14));
    t.items.push_back(ui::PushButton("关闭", kCloseKey, 132, 78, 46, 12));
    t.items.push_back(ui::PushButton("确认", kConfirmKey, 182, 78, 46, 12));
    return t;
}

}  // namespace

template <size_t N>
std::array<int, N> ShuffledSlots(unsigned seed) {
    // Values run from 0 to N - 1, so N + 1 can never be mistaken for a filled slot.
    constexpr int kMarker = static_cast<int>(N) + 1;
    std::array<int, N> slots;
    slots.fill(kMarker);
    std::minstd_rand gen(seed);
    for (int i = 0; i < static_cast<int>(N); ++i) {
        size_t s;
        // Draws again until a free slot turns up. One is always left, since i values have been
        // placed in N slots, so the result holds each value exactly once.
        do {
            s = gen() % N;
        } while (slots[s] != kMarker);
        slots[s] = i;
    }
    return slots;
}
// The template body is in this source file, so other files can link just the sizes instantiated
// here.
template std::array<int, 10> ShuffledSlots<10>(unsigned);
template std::array<int, 26> ShuffledSlots<26>(unsigned);

// One range handler serves all keys, so every key id must lie between these two bounds.
BEGIN_MESSAGE_MAP(CKeyBoard, ui::Dialog)
ON_COMMAND_RANGE(kFirstDigitKey, kConfirmKey, OnKey)
END_MESSAGE_MAP()

bool CKeyBoard::Open(ui::Window* opener) {
    opener_ = opener->m_hWnd;
    if (!CreateIndirect(KeyboardTemplate(), opener)) return false;
    // Showing without activation leaves the keyboard focus where it was, normally in the edit
    // being filled.
    ShowWindow(ui::SW_SHOWNOACTIVATE);
    return true;
}

bool CKeyBoard::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    ui::Rect target;
    ui::GetWindowRect(target_, &target);
    ui::SetWindowPos(m_hWnd, ui::HWND_TOPMOST, target.left, target.bottom, 0, 0,
                     ui::SWP_NOSIZE | ui::SWP_NOACTIVATE);
    const auto digits = ShuffledSlots<10>(base::TickCount());
    for (int k = 0; k < 10; ++k)
        SetDlgItemText(kFirstDigitKey + k, std::string(1, static_cast<char>('0' + digits[k])));
    // The offset gives the letters a different seed from the digits even when both calls read the
    // same tick.
    const auto letters = ShuffledSlots<26>(base::TickCount() + 7);
    for (int k = 0; k < 26; ++k)
        SetDlgItemText(kFirstLetterKey + k, std::string(1, static_cast<char>('a' + letters[k])));
    return true;
}

void CKeyBoard::OnKey(ui::UINT id) {
    const int key = static_cast<int>(id);
    if (key == kCloseKey || key == kConfirmKey) {
        Close();
    } else if (key == kBackspaceKey) {
        // Character 8 is backspace, which an edit control handles as if it had been typed.
        ui::SendMessage(target_, ui::WM_CHAR, 8, 0);
    } else if (key == kShiftKey) {
        for (int k = 0; k < 26; ++k) {
            std::string label = GetDlgItemText(kFirstLetterKey + k);
            if (label.empty()) continue;
            char& c = label[0];
            // Switching case just rewrites the labels. A later click sends whatever the label
            // shows, so no separate shift state is needed.
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A')
                                       : static_cast<char>(c - 'A' + 'a');
            SetDlgItemText(kFirstLetterKey + k, label);
        }
    } else {
        const std::string label = GetDlgItemText(key);
        if (!label.empty())
            ui::SendMessage(target_, ui::WM_CHAR, static_cast<unsigned char>(label[0]), 0);
    }
}

void CKeyBoard::Close() {
    // Sent rather than posted, so the opener has dropped the handle before the window is
    // destroyed.
    if (opener_) ui::SendMessage(opener_, kKeyboardClosedMessage, m_hWnd, 0);
    DestroyWindow();
}

void KeyboardSlot::Toggle(ui::Window* dialog, int editId) {
    if (keyboard_) {
        Close();
        return;
    }
    Retarget(dialog, editId);
}

void KeyboardSlot::Retarget(ui::Window* dialog, int editId) {
    const ui::HWND edit = ui::GetDlgItem(dialog->m_hWnd, editId);
    // An open keyboard is reused with a new target, so its keys keep their present order.
    if (keyboard_) {
        if (auto* kb = dynamic_cast<CKeyBoard*>(ui::Window::FromHandlePermanent(keyboard_))) {
            kb->SetTarget(edit);
            kb->ShowWindow(ui::SW_SHOWNOACTIVATE);
        }
        return;
    }
    auto* kb = new CKeyBoard(edit);
    if (!kb->Open(dialog)) {
        // No window was created to go with the object, so it is released here. After success the
        // slot keeps just the handle.
        delete kb;
        return;
    }
    keyboard_ = kb->m_hWnd;
}

void KeyboardSlot::Close() {
    const ui::HWND kb = keyboard_;
    // Cleared before the window is destroyed, so the slot already reads as empty during any
    // messages that causes. The window may also have gone earlier, hence the IsWindow test.
    keyboard_ = 0;
    if (kb && ui::IsWindow(kb)) ui::DestroyWindow(kb);
}

}  // namespace trading::shell
