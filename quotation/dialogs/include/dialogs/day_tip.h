// The tip of the day "每日提示": one tip at a time from Setting\tips.txt (one line a tip: the text,
// then optionally a header and a footer, TAB-separated), continued where the last showing
// stopped, and the choice whether it shows at start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/file.h"
#include "common/ui/base_dialog.h"
#include "ui/gdi.h"

inline constexpr ui::UINT kDayTipId = 113;
inline constexpr int kDayTipShowAtStartId = 2001;
inline constexpr int kDayTipMoreId = 1266;
inline constexpr int kDayTipNextId = 2002;
inline constexpr int kDayTipAreaId = 2004;
inline constexpr int kDayTipTextId = 1003;
inline constexpr int kDayTipFooterId = 1264;
inline constexpr int kDayTipBulbId = 112;
inline constexpr int kDayTipHeaderId = 1267;
inline constexpr const char* kDayTipSection = "Tip";
inline constexpr const char* kDayTipDefaultHeader = "您是否知道...";

struct TipParts {
    std::string text;
    std::string header = kDayTipDefaultHeader;
    std::string footer;
};
// A line of tips.txt as its three parts.
TipParts SplitTipLine(std::string_view line);

// tips.txt opened read-only: the next line from a position, wrapping to the start at the end.
class TipFileReader {
  public:
    bool Open(const std::string& path);
    bool IsOpen() const { return m_file.IsOpen(); }
    int64_t Length() const;
    // Moves to the position; false when it cannot.
    bool SeekTo(int64_t position);
    // The next line and the position after it. At the end the file starts again; a rewind that
    // fails twice (or a file with no line to read) ends with false, and `rewindFailed` is called
    // for each failed rewind.
    bool ReadNext(std::string* line, int64_t* positionAfter, const std::function<void()>& rewindFailed = {});

  private:
    base::File m_file;
};

class CTavDayTip : public CTavBaseDialog {
  public:
    explicit CTavDayTip(ui::Window* parent = nullptr);
    ~CTavDayTip() override;

    bool OnInitDialog() override;
    void OnOK() override;

    // Reads the next tip into the members.
    void GetNextTipString();
    void OnNextTip();

    int m_bStartup = 1;
    std::string m_strTip;
    std::string m_strFooter;
    std::string m_strHeader;
    int m_helpContext = 0;

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnPaint();
    ui::LRESULT OnCtlColorStatic(ui::WPARAM wParam, ui::LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    std::unique_ptr<TipFileReader> m_reader;
    std::unique_ptr<ui::Font> m_headerFont;
};

// Whether the command line lets the start show its welcome windows: not when it carries a
// switch ("/Embedding", "/Automation", a test switch).
bool CommandLineAllowsSplash(std::string_view commandLine);
// The tip at start: shown when the command line allows it and the user has not turned it off.
void ShowTipOfTheDayAtStart(std::string_view commandLine);

void RegisterDayTipTemplate(ui::ResourceModule* module);
