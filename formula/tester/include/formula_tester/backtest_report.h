// The coloured text of a backtest's settings and results in a read-only rich-edit control, with
// the label tips read from EXCHTIP.INI.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/ctl_richedit.h"
#include "ui/types.h"

class CExchCalcMain;
class CQXDataTip;
class CExpression;
class TCaclOneStockResult;
class TExchOptimize;

// Report colours.
inline constexpr ui::COLORREF kReportBlack = 0x000000;
inline constexpr ui::COLORREF kReportBlue = 0xFF0000;   // RGB(0, 0, 255)
inline constexpr ui::COLORREF kReportRed = 0x0000FF;    // RGB(255, 0, 0)
inline constexpr ui::COLORREF kReportWhite = 0xFFFFFF;

// Where a report is written: coloured pieces of text in order.
class ReportSink {
  public:
    virtual ~ReportSink() = default;
    virtual void Clear() = 0;
    virtual void AppendText(const std::string& text, ui::COLORREF colour) = 0;

    void AppendLine(const std::string& text, ui::COLORREF colour) { AppendText(text + "\r\n", colour); }
    // "%18s" label, "%-18s" value.
    void AppendField(const std::string& label, const std::string& value, ui::COLORREF labelColour,
                     ui::COLORREF valueColour, bool lineEnd);
    void AppendFieldPair(const std::string& label1, const std::string& value1,
                         const std::string& label2, const std::string& value2,
                         ui::COLORREF labelColour, ui::COLORREF valueColour, bool lineEnd);
};

// The texts of the report (each clears the sink first). -1 without an engine or a run.
int WriteSettingsText(ReportSink& sink, const CExchCalcMain* engine, int methodMode,
                      int64_t runIndex, const TExchOptimize* optimize);
int WriteResultText(ReportSink& sink, const CExchCalcMain* engine, int recordIndex,
                    int64_t runIndex, bool summary);
void WriteNoticeText(ReportSink& sink);

// Building blocks of the settings text.
std::string GetFormulaKindText(int kind);
std::string GetBuyConditionText(const CExchCalcMain& engine);
std::string GetSellConditionText(const CExchCalcMain& engine);
std::vector<std::string> GetExitRuleTexts(const CExchCalcMain& engine);

// The label around byte `column` of a report line: backwards over double-byte characters,
// letters and digits, forwards over the same and "/".
std::string ReportLabelAt(const std::string& line, size_t column);

// The rich-edit control of the reports.
class CRichEditCtrlEx : public ui::RichEditCtrl, public ReportSink {
  public:
    // A read-only multi-line child with both scroll bars and the default GUI font.
    virtual bool Create(ui::Window* parent, ui::UINT id);
    void Clear() override;
    void AppendText(const std::string& text, ui::COLORREF colour) override;
};

class CRichEditCtrlResult : public CRichEditCtrlEx {
  public:
    CRichEditCtrlResult();
    ~CRichEditCtrlResult() override;

    // Creates the tip on first use; tips show after 50 ms.
    void EnableTips();
    int ShowSettings(const CExchCalcMain* engine, int methodMode, int64_t runIndex,
                     const TExchOptimize* optimize);
    int ShowResult(const CExchCalcMain* engine, int recordIndex, int64_t runIndex, bool summary);
    void ShowNotice();
    // The tip of the label under a client point: (label, tip); empty when there is none.
    std::pair<std::string, std::string> TipAt(ui::Point pt) const;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::unique_ptr<CQXDataTip> tip_;
};
