// Common dialogs: open and save, folder picker, colour, font, print and page set-up, with the
// records and flags of their Windows counterparts. They are the toolkit's own (not the desktop's)
// dialogs; tests answer them by script (ui::test::SetCommonDialogHook), and what the layer does
// with an answer (default extension, overwrite prompt, must-exist checks, buffers) is the same
// for both.
//
// Paths come and go in Windows form (GBK, '\\'), as everywhere in system code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/gdi.h"
#include "ui/print_dc.h"
#include "ui/types.h"

namespace ui {

class Window;

// ---------------------------------------------------------------------------------------------
// Open and save

constexpr std::uint32_t OFN_READONLY = 0x00000001;
constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
constexpr std::uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr std::uint32_t OFN_NOCHANGEDIR = 0x00000008;
constexpr std::uint32_t OFN_SHOWHELP = 0x00000010;
constexpr std::uint32_t OFN_NOVALIDATE = 0x00000100;
constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
constexpr std::uint32_t OFN_EXTENSIONDIFFERENT = 0x00000400;  // out: the extension is not defExt
constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x00000800;
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000;
constexpr std::uint32_t OFN_CREATEPROMPT = 0x00002000;
constexpr std::uint32_t OFN_NOREADONLYRETURN = 0x00008000;
constexpr std::uint32_t OFN_EXPLORER = 0x00080000;
constexpr std::uint32_t OFN_ENABLESIZING = 0x00800000;

// CommDlgExtendedError values.
constexpr std::uint32_t FNERR_BUFFERTOOSMALL = 0x3003;
constexpr std::uint32_t CDERR_INITIALIZATION = 0x0002;
std::uint32_t CommDlgExtendedError();

// The record of the open and save calls. Pointers are the caller's.
struct OPENFILENAME {
    std::uint32_t lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = 0;
    const char* lpstrFilter = nullptr;  // pairs "desc\0pat;pat\0", ended by one more NUL
    std::uint32_t nFilterIndex = 1;     // 1-based; in and out
    char* lpstrFile = nullptr;          // in: proposed name or path; out: the path(s)
    std::uint32_t nMaxFile = 0;         // bytes of lpstrFile
    char* lpstrFileTitle = nullptr;     // out: the file name alone
    std::uint32_t nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0;      // out: where the name starts in lpstrFile
    std::uint16_t nFileExtension = 0;   // out: where the extension starts (0 without one)
    const char* lpstrDefExt = nullptr;  // appended to a name typed without an extension
};
// With OFN_ALLOWMULTISELECT and several files lpstrFile holds the folder, then each name, each
// ended by a NUL, and one more NUL. False on cancel or a buffer too small (see
// CommDlgExtendedError).
bool GetOpenFileName(OPENFILENAME* ofn);
bool GetSaveFileName(OPENFILENAME* ofn);

// Filters in the framework's form ("Text Files(*.txt)|*.txt|All Files(*.*)|*.*||") as pairs of
// description and patterns.
std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& framework);
// The pairs of a NUL-separated filter.
std::vector<std::pair<std::string, std::string>> ParseFilterPairs(const char* pairs);

class FileDialog {
  public:
    FileDialog(bool bOpenFileDialog, const char* lpszDefExt = nullptr,
               const char* lpszFileName = nullptr,
               std::uint32_t dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
               const char* lpszFilter = nullptr, Window* pParentWnd = nullptr);
    virtual ~FileDialog() = default;
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // The record; the caller may point its filter, title, buffer and start folder elsewhere.
    OPENFILENAME m_ofn;
    virtual int DoModal();  // IDOK or IDCANCEL

    std::string GetPathName() const;  // the first path with multi-selection
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;
    std::string GetFolderPath() const;
    // Multi-selection: every chosen path in turn (pos 0 ends).
    std::uintptr_t GetStartPosition() const;
    std::string GetNextPathName(std::uintptr_t& pos) const;

  private:
    bool open_;
    Window* parent_;
    std::string defExt_;
    std::string filter_;  // NUL pairs
    std::vector<char> file_;
    char fileTitle_[64] = {};
};

// ---------------------------------------------------------------------------------------------
// Folders

// The chosen folder (Windows form, no trailing separator) in *folder; false on cancel or when
// the path needs more than maxBytes - 1 bytes.
bool BrowseForFolder(HWND owner, const std::string& title, const std::string& startFolder,
                     std::string* folder, int maxBytes = 260);

// ---------------------------------------------------------------------------------------------
// Colours

constexpr std::uint32_t CC_RGBINIT = 0x00000001;
constexpr std::uint32_t CC_FULLOPEN = 0x00000002;
constexpr std::uint32_t CC_PREVENTFULLOPEN = 0x00000004;
constexpr std::uint32_t CC_SHOWHELP = 0x00000008;
constexpr std::uint32_t CC_SOLIDCOLOR = 0x00000080;
constexpr std::uint32_t CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
    std::uint32_t lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = 0;
    COLORREF rgbResult = 0;            // in with CC_RGBINIT; out
    COLORREF* lpCustColors = nullptr;  // 16 custom colours, in and out
    std::uint32_t Flags = 0;
};
bool ChooseColor(CHOOSECOLOR* cc);

class ColorDialog {
  public:
    explicit ColorDialog(COLORREF clrInit = 0, std::uint32_t dwFlags = 0,
                         Window* pParentWnd = nullptr);
    virtual ~ColorDialog() = default;
    CHOOSECOLOR m_cc;
    virtual int DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    // The custom colours the process keeps between dialogs.
    static COLORREF* GetSavedCustomColors();
};

// ---------------------------------------------------------------------------------------------
// Fonts

constexpr std::uint32_t CF_SCREENFONTS = 0x00000001;
constexpr std::uint32_t CF_PRINTERFONTS = 0x00000002;
constexpr std::uint32_t CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr std::uint32_t CF_SHOWHELP = 0x00000004;
constexpr std::uint32_t CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr std::uint32_t CF_EFFECTS = 0x00000100;  // underline, strike-out and colour
constexpr std::uint32_t CF_APPLY = 0x00000200;
constexpr std::uint32_t CF_LIMITSIZE = 0x00002000;
constexpr std::uint32_t CF_FIXEDPITCHONLY = 0x00004000;
constexpr std::uint32_t CF_FORCEFONTEXIST = 0x00010000;
constexpr std::uint32_t CF_SCALABLEONLY = 0x00020000;
constexpr std::uint32_t CF_TTONLY = 0x00040000;
constexpr std::uint32_t CF_NOSCRIPTSEL = 0x00800000;

struct CHOOSEFONT {
    std::uint32_t lStructSize = sizeof(CHOOSEFONT);
    HWND hwndOwner = 0;
    LOGFONT* lpLogFont = nullptr;  // in with CF_INITTOLOGFONTSTRUCT; out
    int iPointSize = 0;            // out: tenths of a point
    std::uint32_t Flags = 0;
    COLORREF rgbColors = 0;  // CF_EFFECTS: in and out
    int nSizeMin = 0;        // CF_LIMITSIZE: points
    int nSizeMax = 0;
};
// The record's fields the dialog does not offer (character set, escapement, quality, ...) keep
// their input values; so does the face name while the user keeps the family.
bool ChooseFont(CHOOSEFONT* cf);

class FontDialog {
  public:
    explicit FontDialog(const LOGFONT* lplfInitial = nullptr,
                        std::uint32_t dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                        Window* pParentWnd = nullptr);
    virtual ~FontDialog() = default;
    CHOOSEFONT m_cf;
    LOGFONT m_lf;
    virtual int DoModal();
    void GetCurrentFont(LOGFONT* lf) const { *lf = m_lf; }
    std::string GetFaceName() const { return m_lf.lfFaceName; }
    int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    bool IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    bool IsItalic() const { return m_lf.lfItalic != 0; }
    bool IsUnderline() const { return m_lf.lfUnderline != 0; }
    bool IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
};

// ---------------------------------------------------------------------------------------------
// Print and page set-up (the settings; the printer context comes with printing)

constexpr std::uint32_t PD_ALLPAGES = 0x00000000;
constexpr std::uint32_t PD_SELECTION = 0x00000001;
constexpr std::uint32_t PD_PAGENUMS = 0x00000002;
constexpr std::uint32_t PD_NOSELECTION = 0x00000004;
constexpr std::uint32_t PD_NOPAGENUMS = 0x00000008;
constexpr std::uint32_t PD_COLLATE = 0x00000010;
constexpr std::uint32_t PD_PRINTTOFILE = 0x00000020;
constexpr std::uint32_t PD_PRINTSETUP = 0x00000040;
constexpr std::uint32_t PD_NOWARNING = 0x00000080;
constexpr std::uint32_t PD_RETURNDC = 0x00000100;
constexpr std::uint32_t PD_RETURNIC = 0x00000200;
constexpr std::uint32_t PD_RETURNDEFAULT = 0x00000400;
constexpr std::uint32_t PD_SHOWHELP = 0x00000800;
constexpr std::uint32_t PD_USEDEVMODECOPIES = 0x00040000;
constexpr std::uint32_t PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr std::uint32_t PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr std::uint32_t PD_HIDEPRINTTOFILE = 0x00100000;

struct PRINTDLG {
    std::uint32_t lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = 0;
    std::uint32_t Flags = 0;
    std::uint16_t nFromPage = 0;  // in and out (PD_PAGENUMS)
    std::uint16_t nToPage = 0;
    std::uint16_t nMinPage = 1;
    std::uint16_t nMaxPage = 0xFFFF;
    std::uint16_t nCopies = 1;
    std::string printerName;  // in: the printer to propose; out: the chosen one (GBK)
    int orientation = DMORIENT_PORTRAIT;
    HDC hDC = nullptr;  // always null: PrintDialog::CreatePrinterDC makes the context
};
// On OK the choice (printer, copies, orientation) becomes the process's page set-up
// (ui/print_dc.h), which the next printer context is made with.
bool PrintDlg(PRINTDLG* pd);

class PrintDialog {
  public:
    explicit PrintDialog(bool bPrintSetupOnly,
                         std::uint32_t dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                 PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                         Window* pParentWnd = nullptr);
    virtual ~PrintDialog() = default;
    PRINTDLG m_pd;
    virtual int DoModal();
    int GetCopies() const { return m_pd.nCopies; }
    bool PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
    bool PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    bool PrintAll() const { return !PrintRange() && !PrintSelection(); }
    bool PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
    int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
    std::string GetDeviceName() const { return m_pd.printerName; }
    // Fills m_pd with the default printer without showing anything.
    bool GetDefaults();
    // A context on the chosen printer with the process's page set-up; null when none can be
    // made.
    std::unique_ptr<PrinterDC> CreatePrinterDC() const;
};

constexpr std::uint32_t PSD_DEFAULTMINMARGINS = 0x00000000;
constexpr std::uint32_t PSD_MINMARGINS = 0x00000001;
constexpr std::uint32_t PSD_MARGINS = 0x00000002;  // rtMargin is the input
constexpr std::uint32_t PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr std::uint32_t PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr std::uint32_t PSD_DISABLEMARGINS = 0x00000010;
constexpr std::uint32_t PSD_DISABLEPRINTER = 0x00000020;
constexpr std::uint32_t PSD_DISABLEORIENTATION = 0x00000100;
constexpr std::uint32_t PSD_DISABLEPAPER = 0x00000200;
constexpr std::uint32_t PSD_RETURNDEFAULT = 0x00000400;

struct PAGESETUPDLG {
    std::uint32_t lStructSize = sizeof(PAGESETUPDLG);
    HWND hwndOwner = 0;
    std::uint32_t Flags = 0;
    Size ptPaperSize;  // out; in the unit of the flags (hundredths of mm by default)
    Rect rtMinMargin;
    Rect rtMargin;  // in with PSD_MARGINS; out
    std::string printerName;
    int orientation = DMORIENT_PORTRAIT;
};
// On OK the choice (printer, orientation, margins, paper) becomes the process's page set-up.
bool PageSetupDlg(PAGESETUPDLG* psd);

class PageSetupDialog {
  public:
    explicit PageSetupDialog(std::uint32_t dwFlags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS,
                             Window* pParentWnd = nullptr);
    virtual ~PageSetupDialog() = default;
    PAGESETUPDLG m_psd;
    virtual int DoModal();
    Size GetPaperSize() const { return m_psd.ptPaperSize; }
    void GetMargins(Rect* margins, Rect* minMargins) const {
        if (margins) *margins = m_psd.rtMargin;
        if (minMargins) *minMargins = m_psd.rtMinMargin;
    }
    std::string GetDeviceName() const { return m_psd.printerName; }
};

// ---------------------------------------------------------------------------------------------
// Tests

namespace test {
// One common dialog as it would show, with the answer the hook gives.
struct CommonDialogCall {
    enum class Kind { Open, Save, Folder, Color, Font, Print, PageSetup };
    Kind kind = Kind::Open;
    HWND owner = 0;
    std::string title;
    std::uint32_t flags = 0;
    // Open, save, folder: what the dialog starts with (Windows form).
    std::string folder;
    std::string fileName;
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1;
    std::string defExt;
    // The answer. Open and save: the chosen paths (Windows or native form) and filter; folder:
    // paths[0]. Colour: color and customColors. Font: font, pointSize (tenths), fontColor.
    // Print and page set-up: print / pageSetup as they come back.
    std::vector<std::string> paths;
    COLORREF color = 0;
    std::array<COLORREF, 16> customColors{};
    LOGFONT font;
    int pointSize = 0;
    COLORREF fontColor = 0;
    PRINTDLG print;
    PAGESETUPDLG pageSetup;
};
// Answers every common dialog instead of the user: true for OK (with the answer filled in),
// false for Cancel. A dialog that the layer shows again (a declined overwrite prompt, a file
// that must exist) asks the hook again. Null removes it.
void SetCommonDialogHook(std::function<bool(CommonDialogCall&)> hook);
}  // namespace test

}  // namespace ui
