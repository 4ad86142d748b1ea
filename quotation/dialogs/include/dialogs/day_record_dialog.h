// "修改服务器数据": one bar record of one instrument typed by the user and handed to the data
// maintenance dialog, which confirms and sends it to the data server. Modeless; its owner's
// pointer to it is cleared when the window goes.
#pragma once

#include "common/finance_data.h"
#include "common/stock_user_info.h"
#include "common/ui/base_dialog.h"
#include "qdata/bar_upload.h"

inline constexpr ui::UINT kDayRecordDialogId = 30862;
inline constexpr int kDayRecordCode = 10036;
inline constexpr int kDayRecordDate = 10132;
inline constexpr int kDayRecordFormat = 10186;
inline constexpr int kDayRecordOpen = 1158;
inline constexpr int kDayRecordHigh = 1159;
inline constexpr int kDayRecordLow = 1160;
inline constexpr int kDayRecordClose = 1161;
inline constexpr int kDayRecordVolume = 1162;
inline constexpr int kDayRecordAmount = 1163;
inline constexpr int kDayRecordSend = 1017;
inline constexpr int kDayRecordClear = 1016;

class CUpdatePanHouData : public CTavBaseDialog {
  public:
    // Makes the window and shows it. *slot must outlive the window; it is set to null when the
    // window goes, and the object deletes itself then.
    CUpdatePanHouData(BarRecordUploader* owner, CUpdatePanHouData** slot, int operation);
    ~CUpdatePanHouData() override;

    bool PreTranslateMessage(ui::MSG* msg) override;
    void OnOK() override {}  // Enter does nothing
    void OnCancel() override;
    void PostNcDestroy() override;

    // The instrument of a code in the tables; false (nothing changed) when there is none.
    bool ChooseInstrument(const CodeInfo& code);
    // The record of the fields as they stand.
    StockDay RecordOfFields() const;
    void OnSend();
    void OnClear();

    const StockUserInfo& Instrument() const { return instrument_; }

  protected:
    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam);

  private:
    BarRecordUploader* owner_;
    CUpdatePanHouData** slot_;
    int operation_;
    StockUserInfo instrument_;
};
