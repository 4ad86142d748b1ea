// The star field page: every instrument of a category as a star placed by two quote fields
// chosen for the axes, asked for with one field-masked quote request; the choice of fields is
// kept in the application profile, and the stars export as text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "figures/star_field.h"
#include "figures/tech_kline.h"
#include "formula/shared_records.h"
#include "regions/region_base.h"

class CDrawTStarField;

inline constexpr uint16_t kStarFieldRequestType = 0x0202;
inline constexpr int16_t kStarDefaultX = 11157;  // "流通A股"
inline constexpr int16_t kStarDefaultY = 10049;  // "现价"
inline constexpr int16_t kStarChangeY = 10057;   // "涨幅%"
inline constexpr unsigned kCmdStarPrices = 29179;
inline constexpr unsigned kCmdStarChanges = 29180;
inline constexpr unsigned kCmdStarXFirst = 29190;
inline constexpr unsigned kCmdStarXLast = 29209;
inline constexpr unsigned kCmdStarYFirst = 29211;
inline constexpr unsigned kCmdStarYLast = 29230;
inline constexpr char kStarSectionX[] = "星空图X";
inline constexpr char kStarSectionY[] = "星空图Y";
inline constexpr uint16_t kStarSelected = 0x100;

class CCutStarField : public CCutRegion, public StarFieldRegionServices {
    BASE_RUNTIME_CLASS(CCutStarField, CCutRegion, 1)

  public:
    CCutStarField();
    explicit CCutStarField(CQXView* view);

    // ---- what the figure reads ----
    StarFieldItem* GetStars(int* count) override;
    std::pair<int16_t, int16_t> GetAxisColumns() const override { return {xField_, yField_}; }
    void OpenStarStock(StockUserInfo* instrument, StarFieldItem* star) override;
    std::string GetColumnName(int column) const override;

    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    int RecalcLayout(const ui::Rect& rect, CQXView* view, int) override { return MoveRect(rect, view); }
    void RequestData() override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void OnCommData(const CommData* data, CQXView* view) override;
    int OnCommand(unsigned command, void* argument) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    int OnViewMessage(int code, void* data) override;
    int ExportToFile(const char* path, int kind, ui::HWND window) override;
    int GetContextMenuId(int x, int y) override;
    // Moves the cross-hair to the point and fills the axis tips with the values there.
    int HitTest(int x, int y, CQXView* view, int extra) override;
    // Places the axis tips at the pointer, within the figure's axis strips.
    int OnMouseMove(unsigned flags, int x, int y, CQXView* view) override;
    // The stars near the cross-hair as a data tip; 0 without a view.
    int ShowInfoMine(int flag) override;
    const PointInfoText& GetPointTip() const { return tip_; }

    // The instruments of a category (null: the view's page parameter); false without one.
    virtual bool LoadCategory(const StockSourceItem* source);
    // The stars from a 0x0202 answer (bytes received); false when it is malformed.
    bool TakeAnswer(const uint8_t* data, size_t length);
    // Marks the star of an instrument (or the given star) as the selected one.
    void SelectStock(const StockUserInfo* instrument, StarFieldItem* star);
    // The cross-hair, moved by the keys within the figure's plot less 8 pixels.
    ui::Point GetCrossPoint() const { return cross_; }
    void SetCrossPoint(ui::Point p) { cross_ = p; }
    // Where the keys move the cross-hair: the figure's plot less 8 pixels on each side.
    ui::Rect CrossBounds() const;

    const std::vector<StarFieldItem>& Items() const { return items_; }
    const std::vector<uint16_t>& ItemFlags() const { return flags_; }
    // Per star: 0 above the previous close or no price, 1 below, 2 level.
    const std::vector<uint8_t>& Directions() const { return directions_; }
    const std::vector<StockUserInfo*>& Instruments() const { return instruments_; }
    int16_t GetXField() const { return xField_; }
    int16_t GetYField() const { return yField_; }
    CDrawTStarField* GetFigure() const { return figure_; }
    const std::string& GetCategoryName() const { return categoryName_; }
    // The menu's check marks: the chosen X and Y entries and the two presets.
    bool IsChecked(unsigned command) const;

  private:
    void LoadFields();
    void WriteCurrent() const;
    // Items of the instruments alone, without quote values.
    void ItemsWithoutValues();
    void FinishItems();

    CDrawTStarField* figure_ = nullptr;
    std::vector<StarFieldItem> items_;
    std::vector<uint16_t> flags_;
    std::vector<uint8_t> directions_;
    std::vector<StockUserInfo*> instruments_;
    StockSourceItem category_;
    std::string categoryName_;
    int16_t xField_ = kStarDefaultX;
    int16_t yField_ = kStarDefaultY;
    ui::Point cross_{-1, -1};
    PointInfoText tip_;
};
