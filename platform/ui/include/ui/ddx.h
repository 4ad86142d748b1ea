// Dialog data exchange and validation: moving values between a dialog's members and its
// controls (Dialog::UpdateData runs DoDataExchange with a context), and checking them.
//
//     void SettingsDlg::DoDataExchange(ui::DataExchange* pDX) {
//         ui::DDX_Text(pDX, 1001, m_name);
//         ui::DDV_MaxChars(pDX, m_name, 16);
//         ui::DDX_Text(pDX, 1002, m_port);
//         ui::DDV_MinMaxInt(pDX, m_port, 1, 65535);
//         ui::DDX_Radio(pDX, 1010, m_mode);
//     }
//
// A value that does not parse or validate shows a message box (scriptable in tests, see
// ui/message_box.h), puts the focus on the control (its text selected) and stops the exchange:
// UpdateData answers false and the dialog stays open.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "ui/types.h"

namespace ui {

class Window;

// Thrown by DataExchange::Fail; UpdateData catches it.
class UserException : public std::exception {
  public:
    const char* what() const noexcept override { return "data exchange failed"; }
};
// An operation a control cannot do (attaching a control id that does not exist).
class NotSupportedException : public std::exception {
  public:
    const char* what() const noexcept override { return "not supported"; }
};

class DataExchange {
  public:
    DataExchange(Window* pDlgWnd, bool bSaveAndValidate);

    bool m_bSaveAndValidate;  // true: controls -> members
    Window* m_pDlgWnd;

    // The control of an exchange (remembered for Fail). A missing control raises
    // NotSupportedException.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Focuses the last prepared control (selecting an edit's text) and throws UserException.
    [[noreturn]] void Fail();

    HWND m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

// Texts. Numbers are written in the C locale and read back allowing blanks around them; any
// other character, an empty text or a value out of the type's range fails.
void DDX_Text(DataExchange* pDX, int nIDC, std::string& value);
void DDX_Text(DataExchange* pDX, int nIDC, int& value);       // also the 32-bit long
void DDX_Text(DataExchange* pDX, int nIDC, unsigned& value);  // also DWORD
void DDX_Text(DataExchange* pDX, int nIDC, short& value);
void DDX_Text(DataExchange* pDX, int nIDC, unsigned char& value);  // BYTE
void DDX_Text(DataExchange* pDX, int nIDC, long long& value);
void DDX_Text(DataExchange* pDX, int nIDC, float& value);   // 6 significant digits
void DDX_Text(DataExchange* pDX, int nIDC, double& value);  // 15 significant digits

// Check boxes (0, 1, 2) and radio groups (nIDC is the first button of the group; the value is
// the index of the checked button, -1 for none).
void DDX_Check(DataExchange* pDX, int nIDC, int& value);
void DDX_Radio(DataExchange* pDX, int nIDC, int& value);

// Combo and list boxes: the selected index (-1 none) or the text.
void DDX_CBIndex(DataExchange* pDX, int nIDC, int& index);
void DDX_CBString(DataExchange* pDX, int nIDC, std::string& value);       // prefix match
void DDX_CBStringExact(DataExchange* pDX, int nIDC, std::string& value);  // whole text
void DDX_LBIndex(DataExchange* pDX, int nIDC, int& index);
void DDX_LBString(DataExchange* pDX, int nIDC, std::string& value);
void DDX_LBStringExact(DataExchange* pDX, int nIDC, std::string& value);

// Attaches the dialog item to a control object (subclassing it) when the object has no window
// yet. A missing item raises NotSupportedException.
void DDX_Control(DataExchange* pDX, int nIDC, Window& rControl);

// Validation of the value just exchanged (on saving only; on loading DDV_MaxChars limits the
// edit to that many bytes).
void DDV_MaxChars(DataExchange* pDX, const std::string& value, int nBytes);
void DDV_MinMaxInt(DataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(DataExchange* pDX, unsigned value, unsigned minVal, unsigned maxVal);
void DDV_MinMaxShort(DataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxByte(DataExchange* pDX, unsigned char value, unsigned char minVal,
                    unsigned char maxVal);
void DDV_MinMaxLongLong(DataExchange* pDX, long long value, long long minVal, long long maxVal);
void DDV_MinMaxFloat(DataExchange* pDX, float value, float minVal, float maxVal);
void DDV_MinMaxDouble(DataExchange* pDX, double value, double minVal, double maxVal);

// The prompts of failed exchanges (GBK), as shown in the message boxes.
namespace ddx_text {
extern const char* const kParseInt;       // "请输入一个整数。"
extern const char* const kParseUInt;      // "请输入一个非负整数。"
extern const char* const kParseReal;      // "请输入一个数字。"
extern const char* const kRangeFormat;    // "请输入 %s 到 %s 之间的数值。"
extern const char* const kMaxBytes;       // "输入的内容不能超过 %d 个字节。"
extern const char* const kInternalError;  // "数据交换出错。"
}  // namespace ddx_text

}  // namespace ui
