/*
 * Shows a tip of the day from tips.txt, one line per tip, and remembers in the application profile
 * where the next one starts. TipFileReader reads lines and wraps to the beginning at the end of
 * the file, and SplitTipLine cuts a line into text, header and footer. The dialog's constructor
 * restores the position and reads the first tip, so the strings are ready before data exchange
 * fills the controls. The Next button repeats the same read, and ShowTipOfTheDayAtStart decides at
 * launch whether the dialog appears.
 */
#include "dialogs/day_tip.h"

#include <cstring>

#include "base/app_profile.h"
#include "base/clock.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "ui/dc.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/system.h"

namespace {

// May be null, so callers test it and otherwise use defaults or skip the write.
base::AppProfile* Profile() { return GetApplicationProfile(); }

int ProfileInt(const char* key, int def) {
    base::AppProfile* p = Profile();
    return p ? p->GetProfileInt(kDayTipSection, key, def) : def;
}

// Gives the file's modification time as text such as 2001-02-03 04:05:06, or an empty string if
// the status or the conversion fails. The constructor compares it for equality to notice a changed
// file.
std::string ModifiedStamp(const std::string& path) {
    base::FileStatus status;
    base::LocalTime t;
    if (!base::File::GetStatus(path, &status) || !base::LocalTimeOf(status.modified, &t)) return std::string();
    return base::Format("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

size_t SkipBlanks(std::string_view s, size_t at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n' || s[at] == '\v' || s[at] == '\f'))
        ++at;
    return at;
}

}  // namespace

// The order in a line is text, header, footer, separated by TABs. "Text\tHead\t  Foot" gives
// "Text", "Head" and "Foot"; a line without TABs is all text, and one TAB gives text and header.
// TABs after the footer has begun remain part of it.
TipParts SplitTipLine(std::string_view line) {
    TipParts parts;
    const size_t first = line.find('\t');
    if (first == std::string_view::npos) {
        parts.text = std::string(line);
        return parts;
    }
    parts.text = std::string(line.substr(0, first));
    const std::string_view rest = line.substr(first + 1);
    const size_t second = rest.find('\t');
    if (second == std::string_view::npos) {
        parts.header = std::string(rest);
        return parts;
    }
    // In "Text\t\tFoot" the second TAB is at 0 and the header is left unset.
    if (second > 0) parts.header = std::string(rest.substr(0, second));
    std::string_view footer = rest.substr(second + 1);
    // Blanks, then TABs, then blanks again.
    footer.remove_prefix(SkipBlanks(footer, 0));
    while (!footer.empty() && footer.front() == '\t') footer.remove_prefix(1);
    footer.remove_prefix(SkipBlanks(footer, 0));
    parts.footer = std::string(footer);
    return parts;
}

bool TipFileReader::Open(const std::string& path) {
    // Read-only: the dialog never writes its tips.
    return m_file.Open(path, base::File::modeRead | base::File::shareDenyNone | base::File::typeText);
}

// A closed file and a failed length query both count as 0, which ReadNext treats as having nothing
// to read.
int64_t TipFileReader::Length() const {
    try {
        return m_file.IsOpen() ? m_file.GetLength() : 0;
    } catch (const base::FileException&) {
        return 0;
    }
}

bool TipFileReader::SeekTo(int64_t position) {
    try {
        m_file.Seek(position, base::File::begin);
        return true;
    } catch (const base::FileException&) {
        return false;
    }
}

// Reads one line and reports the offset just after it, where the next tip begins. A failed read,
// whether from the end of the file or an exception, rewinds to 0 and tries again, so the tip after
// the last one is the first. If the rewind itself fails, rewindFailed is called, and the second
// such failure ends the search with false.
bool TipFileReader::ReadNext(std::string* line, int64_t* positionAfter, const std::function<void()>& rewindFailed) {
    if (!m_file.IsOpen() || Length() == 0) return false;
    int failedRewinds = 0;
    bool rewound = false;
    for (;;) {
        try {
            if (m_file.ReadString(line)) break;
        } catch (const base::FileException&) {
        }
        // A file that has nothing to read even from its start (emptied meanwhile) ends here too.
        if (rewound && m_file.GetPosition() == 0) return false;
        if (SeekTo(0)) {
            rewound = true;
            continue;
        }
        if (rewindFailed) rewindFailed();
        if (++failedRewinds >= 2) return false;
    }
    try {
        *positionAfter = m_file.GetPosition();
    } catch (const base::FileException&) {
        *positionAfter = 0;
    }
    return true;
}

BEGIN_MESSAGE_MAP(CTavDayTip, CTavBaseDialog)
ON_COMMAND(kDayTipNextId, OnNextTip)
ON_WM_PAINT()
ON_MESSAGE(ui::WM_CTLCOLORSTATIC, OnCtlColorStatic)
END_MESSAGE_MAP()

CTavDayTip::CTavDayTip(ui::Window* parent) : CTavBaseDialog(kDayTipId, parent) {
    // The profile value is inverted: 0, also the default when nothing is stored, means show at
    // startup. OnOK writes it back with the same inversion.
    m_bStartup = ProfileInt("StartUp", 0) == 0 ? 1 : 0;
    const int position = ProfileInt("FilePos", 0);
    const std::string path = GetAppSubDirectory(kSubDirSetting) + "tips.txt";
    auto reader = std::make_unique<TipFileReader>();
    if (!reader->Open(path)) {
        // With no file the reader stays null and the dialog still opens with this message;
        // OnInitDialog then disables the Next button.
        m_strHeader = "Oops!";
        m_strTip = "文件不存在！";
        return;
    }
    m_reader = std::move(reader);
    int64_t start = position;
    const std::string stamp = base::TrimRightText(ModifiedStamp(path));
    base::AppProfile* profile = Profile();
    // A different stamp means the file has changed and the saved offset may fall in the middle of
    // a line, so reading restarts at 0 and the new stamp is stored.
    if (profile && stamp != profile->GetProfileString(kDayTipSection, "TimeStamp", "")) {
        start = 0;
        profile->WriteProfileString(kDayTipSection, "TimeStamp", stamp.c_str());
    }
    // An offset past the end restarts at 0. One exactly at the end is kept, because ReadNext wraps
    // from there to the first line.
    if (m_reader->Length() < start) start = 0;
    m_reader->SeekTo(start);
    GetNextTipString();
}

CTavDayTip::~CTavDayTip() = default;

void CTavDayTip::GetNextTipString() {
    if (!m_reader) return;
    std::string line;
    int64_t after = 0;
    // If no line can be read, the current strings and the saved position stay unchanged.
    const bool read = m_reader->ReadNext(&line, &after, [this] {
        ui::MessageBox(m_hWnd, "读取每日一贴文件时发生错误！", "错误", ui::MB_ICONEXCLAMATION);
    });
    if (!read) return;
    // The position is saved as soon as the tip is read, so the next run continues with the
    // following tip however this dialog is closed.
    if (base::AppProfile* profile = Profile()) profile->WriteProfileInt(kDayTipSection, "FilePos", int(after));
    const TipParts parts = SplitTipLine(line);
    m_strTip = parts.text;
    m_strHeader = parts.header;
    m_strFooter = parts.footer;
    // Zero keeps the More button disabled, since its state is taken from this field.
    m_helpContext = 0;
}

void CTavDayTip::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Check(pDX, kDayTipShowAtStartId, m_bStartup);
    ui::DDX_Text(pDX, kDayTipTextId, m_strTip);
    ui::DDX_Text(pDX, kDayTipFooterId, m_strFooter);
    ui::DDX_Text(pDX, kDayTipHeaderId, m_strHeader);
}

bool CTavDayTip::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (!m_reader)
        if (ui::Window* next = GetDlgItem(kDayTipNextId)) next->EnableWindow(false);
    if (ui::Window* more = GetDlgItem(kDayTipMoreId)) more->EnableWindow(m_helpContext != 0);
    // WM_SETFONT does not copy the font; the control goes on using the handle, so the font is kept
    // in a member for as long as the header needs it.
    m_headerFont = CPublicData::MakeFont("宋体", 12, 1);
    if (m_headerFont)
        if (ui::Window* header = GetDlgItem(kDayTipHeaderId))
            header->SendMessage(ui::WM_SETFONT, ui::WPARAM(m_headerFont->handle()), 1);
    return true;
}

void CTavDayTip::OnNextTip() {
    // Picks up the check box first. UpdateData(false) below writes the members back to the
    // controls and would otherwise undo a click made since the last exchange.
    UpdateData(true);
    GetNextTipString();
    if (ui::Window* more = GetDlgItem(kDayTipMoreId)) more->EnableWindow(m_helpContext != 0);
    UpdateData(false);
}

void CTavDayTip::OnOK() {
    UpdateData(true);
    if (base::AppProfile* profile = Profile()) profile->WriteProfileInt(kDayTipSection, "StartUp", m_bStartup ? 0 : 1);
    EndDialog(ui::IDOK);
}

ui::LRESULT CTavDayTip::OnCtlColorStatic(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::GetDlgCtrlID(ui::HWND(lParam));
    if (id == kDayTipTextId || id == kDayTipFooterId || id == kDayTipHeaderId) {
        // The text background colour covers the area behind the letters, while the returned brush
        // fills the rest of the control; both must be white to match the painted area. The brush
        // is a stock object and must not be deleted.
        if (auto* dc = ui::UnpackPtr<ui::DC>(wParam)) dc->SetBkColor(ui::RGB(255, 255, 255));
        return ui::LRESULT(ui::GetStockObject(ui::WHITE_BRUSH));
    }
    return Default();
}

void CTavDayTip::OnPaint() {
    // Constructed before the early return, because beginning the paint validates the window;
    // without it WM_PAINT would keep coming.
    ui::PaintDC dc(m_hWnd);
    ui::Window* area = GetDlgItem(kDayTipAreaId);
    ui::Window* bulb = GetDlgItem(kDayTipBulbId);
    if (!area) return;
    ui::Rect r;
    area->GetWindowRect(&r);
    ScreenToClient(&r);
    r.DeflateRect(6, 6);
    dc.Draw3dRect(ui::Rect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1), ui::GetSysColor(ui::COLOR_BTNSHADOW), ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT));
    dc.FillSolidRect(r, ui::RGB(255, 255, 255));
    ui::Rect strip = r;
    // Used when there is no bulb control. Otherwise just the control's top left corner counts, and
    // the size is again set to 32 by 40.
    ui::Rect bulbRect(r.left + 8, r.top + 8, r.left + 40, r.top + 48);
    if (bulb) {
        bulb->GetWindowRect(&bulbRect);
        ScreenToClient(&bulbRect);
        bulbRect.right = bulbRect.left + 32;
        bulbRect.bottom = bulbRect.top + 40;
    }
    // The shaded strip runs from the left edge to 8 pixels past the bulb, and is painted over the
    // white area before the bulb is drawn on it.
    strip.right = bulbRect.right + 8;
    const ui::COLORREF shadow = ui::GetSysColor(ui::COLOR_BTNSHADOW);
    dc.FillSolidRect(strip, shadow);
    // The bulb: a yellow glass over a grey socket.
    ui::Brush glass(ui::RGB(255, 255, 160));
    ui::Pen outline(ui::PS_SOLID, 1, ui::RGB(0, 0, 0));
    ui::HGDIOBJ oldBrush = dc.SelectObject(glass);
    ui::HGDIOBJ oldPen = dc.SelectObject(outline);
    dc.Ellipse(ui::Rect(bulbRect.left + 4, bulbRect.top, bulbRect.right - 4, bulbRect.top + 26));
    ui::Brush socket(ui::RGB(192, 192, 192));
    dc.SelectObject(socket);
    dc.Rectangle(ui::Rect(bulbRect.left + 11, bulbRect.top + 26, bulbRect.right - 11, bulbRect.top + 36));
    // The original brush and pen go back before the local ones are destroyed, since a GDI object
    // must not be deleted while selected into a device context.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

bool CommandLineAllowsSplash(std::string_view commandLine) {
    for (const std::string& arg : base::Tokenize(commandLine, " \t")) {
        // Leading quotes are skipped, so "/x" in quotes counts as a switch too. A single argument
        // starting with / or - suppresses the tip, while an empty command line allows it.
        const size_t at = arg.find_first_not_of("\"'");
        if (at != std::string::npos && (arg[at] == '/' || arg[at] == '-')) return false;
    }
    return true;
}

void ShowTipOfTheDayAtStart(std::string_view commandLine) {
    if (!CommandLineAllowsSplash(commandLine)) return;
    // The startup flag is known only after the constructor has run, and that also reads a tip and
    // moves the saved position on.
    CTavDayTip tip(ui::Window::FromHandle(ui::GetMainWindow()));
    if (tip.m_bStartup) tip.DoModal();
}

// Has to run before the dialog is shown, which finds the template by kDayTipId. The sample texts
// in the statics are replaced by the first data exchange.
void RegisterDayTipTemplate(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kDayTipId;
    t.caption = "每日提示";
    t.cx = 260;
    t.cy = 146;
    t.fontFace = "宋体";
    t.pointSize = 9;
    t.items = {
        // The tip area is painted by the dialog; the static only gives its place.
        ui::Control("", kDayTipAreaId, "Static", ui::SS_BLACKFRAME, 4, 4, 252, 118, 0, ui::WS_VISIBLE),
        ui::LText("", kDayTipBulbId, 16, 16, 20, 20, 0, ui::WS_VISIBLE),
        ui::LText("Header", kDayTipHeaderId, 52, 16, 192, 14),
        ui::LText("Some String", kDayTipTextId, 52, 36, 192, 60),
        ui::RText("Footer text here", kDayTipFooterId, 52, 100, 192, 10),
        ui::AutoCheckBox("程序启动时显示", kDayTipShowAtStartId, 8, 128, 90, 12, ui::WS_TABSTOP),
        ui::PushButton("更多...", kDayTipMoreId, 106, 126, 44, 14, 0, ui::WS_VISIBLE),
        ui::PushButton("下一个", kDayTipNextId, 154, 126, 46, 14),
        ui::DefPushButton("关闭", ui::IDOK, 206, 126, 46, 14),
    };
    ui::AddDialogTemplate(module, std::move(t));
}
