// The finance figure page: the history of one instrument's finance figures, three bar figures
// at a time (one per finance item, a bar per report year) under a title strip with the
// instrument's name and code, and a scroll bar that moves through the 19 items.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/live_objects.h"
#include "common/stock_user_info.h"
#include "pages/finance_records.h"
#include "ui/controls.h"
#include "ui/gdi.h"
#include "ui/window.h"

inline constexpr int kFinancePageId = 30649;
inline constexpr int kFinancePageKind = 117;
inline constexpr const char* kFinanceViewClass = "CQXGraphicFinanceView";
inline constexpr const char* kFinanceTitle = "财务图示";
inline constexpr ui::UINT kFinanceScrollBarId = 1001;
inline constexpr const char* kFinanceTipKey = "财务图示提示";
inline constexpr unsigned kFinanceTipFlags = 0x20000;

class CViewCutPage;

class CQXGraphicFinancePage : public ui::Window {
  public:
    struct Figure {
        ui::Rect rect;
        int position = -1;  // list position of the item shown, -1 empty
    };

    CQXGraphicFinancePage();
    ~CQXGraphicFinancePage() override;

    bool Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id);
    // Shows an instrument (a copy is kept) and asks for its figures.
    void SetFinanceStock(const StockUserInfo* stock);
    const StockUserInfo* GetFinanceStock() const { return currentStock_.get(); }
    void ClearRecords();
    // 1 when a request went out.
    int SendFinanceRequest();
    // True when the answer was this page's and its records were taken.
    bool HandleAnswer(const uint8_t* data, size_t length);
    void Scroll(int code, int position = 0);
    int LayoutFigures();
    int GetTitleHeight() const;

    int FirstItem() const { return firstItem_; }
    const std::vector<Figure>& Figures() const { return figures_; }
    const std::vector<FinanceAnswerRecord>& Records() const { return records_; }
    // The item title of a figure ("" for an empty one).
    std::string FigureTitle(const Figure& figure) const;
    // The figure's item at a client point, with the date and value of the bar under it; empty
    // outside every figure.
    std::string GetTipText(ui::Point point);

    // The page's keys: the keyboard wizard's numbers 03, 04 and 05 (repeat 0x1000) are F3-F5, its
    // other entries instruments; F2-F5 go to the quote page with this instrument; the scroll keys
    // move through the items. 1 when the key was the page's.
    int HandleKey(ui::UINT key, ui::UINT repeat, ui::UINT flags);
    // Draws the page as it shows now, in its client coordinates (printing).
    void DrawPage(ui::DC& dc) { Paint(dc); }
    // Writes the page as drawn into a .bmp file; false when it could not.
    bool ExportPicture(const std::string& path);
    // Asks for the path and the confirmation, then writes the picture; 1 when written.
    int ExportToFile();

    std::function<std::string()> wizardText;
    std::function<const StockUserInfo*(const std::string& text)> findInstrument;
    std::function<CViewCutPage*()> openQuotePage;
    // The export dialog (pictures only): false when cancelled.
    std::function<bool(std::string* path)> chooseExportPath;

    // Sends a request packet (the page frame's batch by default); false when it could not.
    std::function<bool(const std::vector<uint8_t>& packet, uint8_t sequence)> sendRequest;
    // Told each instrument the page shows (its cell keeps it for the page file).
    std::function<void(const CodeInfo&)> stockShown;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    struct Bar {
        ui::Rect rect;
        int32_t date = 0;
        double value = 0;
    };
    struct FigureLayout {
        int code = 0;  // the item code, 0 for an empty figure
        ui::Rect frame, title, plot;
        std::vector<Bar> bars;
    };
    FigureLayout LayoutFigure(const Figure& figure, int lineHeight) const;
    int FigureLineHeight();
    ui::Rect ViewRect() const;
    void UpdateScrollBar();
    void Paint(ui::DC& dc);
    void DrawTitle(ui::DC& dc);
    void DrawFigure(ui::DC& dc, const Figure& figure);

    int rowCount_ = 3;
    int columnCount_ = 1;
    ui::Font nameFont_;
    ui::Font codeFont_;
    ui::COLORREF codeColour_ = 0x0000C0C0;
    ui::COLORREF nameColour_ = 0x00C0C000;
    int firstItem_ = 0;
    int figuresPerPage_ = 3;
    int itemCount_ = 19;
    std::unique_ptr<StockUserInfo> currentStock_;
    std::vector<FinanceAnswerRecord> records_;
    std::vector<Figure> figures_;
    ui::Rect titleRect_;
    ui::ScrollBar scrollBar_;
    uint8_t sequence_ = 0;
    base::LiveKey<CQXGraphicFinancePage> liveKey_{this};
};

// Connects a finance page in its cell to the program: the cell's keyboard-wizard text, the
// instrument lookup of the wizard's entries, the quote page for F2-F5 and the picture-export
// dialog.
void ConnectFinancePage(CQXGraphicFinancePage& page, ui::Window* cell);

// The finance page shown in the page or one of its cells, or null.
CQXGraphicFinancePage* FindFinancePage(CViewCutPage* page);
// Whether the finance figures can be shown for what the page shows: instruments of the stock
// class only, no index.
bool CanOpenFinanceFigures(const CViewCutPage* page);
// The finance figures of `stock`: the finance page in `active` asks again; elsewhere the finance
// page opens and shows it. False when nothing could be shown.
bool OpenFinanceFigures(CViewCutPage* active, const StockUserInfo* stock);
