// The title line above the quote form: the instrument's display code and name, for stocks a
// framed box of four status characters explained by a tip on click, and at its right end four
// buttons that send chart commands to the page frame.
#pragma once

#include <cstdint>
#include <string>

#include "figures/quote_table.h"

// The panel that hosts the title; only there the buttons answer.
inline constexpr unsigned kTitlePanelKind = 40008;
inline constexpr int kTitleFrameCommand = 29869;

class CDrawRStockTitle : public CDrawRTable {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawRStockTitle, CDrawRTable)

  public:
    explicit CDrawRStockTitle(const ui::Rect& rect);

    virtual void BuildTitleLayout(CQXView* view);
    void SetStocks(const StockUserInfo* records, int count, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    int OnLButtonDown(unsigned kind, int x, int y, CQXView* view) override;
    void OnCommData(const CommData* answer, CQXView* view) override;

    // Four 8-bit characters, the first in the lowest byte; "." is no status, 0 no box.
    uint32_t GetStatusWord() const { return uint32_t(reserved_); }
    void SetStatusWord(uint32_t word) { reserved_ = int32_t(word); }
    // The explanation of each status character from "sjsxxn.ini", one line each.
    std::string StatusTipText() const;
    const ui::Rect& GetInfoRect() const { return infoRect_; }

  private:
    ui::Rect infoRect_;
};
