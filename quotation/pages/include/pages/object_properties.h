// The properties of a page's drawn object: a "属性" sheet with the line-style page (pen style,
// width, colour, open ends) and, for lines that carry ratios, the line-statistics page with up
// to 12 percentages. OK writes the edits back; a drawing line then stores its style (and its
// ratios) under its settings section so that new lines of the tool start with them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/property_sheet.h"
#include "ui/types.h"

class CDrawLine;
class CQXDrawObj;

inline constexpr int kLineStatCount = 12;
// Controls of the two pages.
inline constexpr int kLineStyleComboId = 1001;
inline constexpr int kLineWidthComboId = 1002;
inline constexpr int kLineColourButtonId = 1003;
inline constexpr int kLineLeftOpenId = 1004;
inline constexpr int kLineRightOpenId = 1005;
inline constexpr int kLineStatFirstEditId = 1011;  // 12 edits from here

// The pen of a drawing as the line-style page edits it.
struct LineStyleRecord {
    int32_t penStyle = 0;  // PS_SOLID .. PS_DASHDOTDOT
    int32_t penWidth = 1;  // 1 .. 5
    ui::COLORREF colour = 0x0000FF;
    bool leftOpen = false;
    bool rightOpen = false;
    bool operator==(const LineStyleRecord&) const = default;
};
LineStyleRecord StyleOfLine(const CDrawLine& line);
void ApplyStyleToLine(const LineStyleRecord& style, CDrawLine* line);

// What one run of the sheet edits; every part may be missing.
struct ObjectPropertyItems {
    CQXDrawObj* object = nullptr;   // redrawn after OK
    LineStyleRecord* style = nullptr;
    // The line's settings section; with `line` the style is stored there after OK.
    std::string styleSection;
    // Ratios of the line: with them the statistics page is shown; after OK the target holds the
    // values greater than 0 first, in their order, the rest zero.
    double* values = nullptr;
    int valueCount = 0;  // at most 12 are edited
    CDrawLine* line = nullptr;  // takes the style; stores it (and the ratios) under the section
};

class CLineStylePage : public ui::PropertyPage {
  public:
    CLineStylePage();
    ~CLineStylePage() override;
    LineStyleRecord style;
    // The colour chooser (the system's colour dialog unless replaced); false keeps the colour.
    std::function<bool(ui::COLORREF* colour)> chooseColour;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::unique_ptr<class LineColourSwatch> swatch_;
};

class CLineStatPage : public ui::PropertyPage {
  public:
    CLineStatPage();
    double values[kLineStatCount] = {};
    int count = kLineStatCount;  // the edits past it are disabled

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
};

// Runs the sheet over the items with `parent` as owner; `invalidate` redraws the object. True
// when it ended with OK.
bool EditObjectProperties(ui::Window* parent, const ObjectPropertyItems& items,
                          const std::function<void(CQXDrawObj*)>& invalidate = {});

// The properties of a drawing line: its pen, and its ratios when it has a ratio section.
bool EditDrawLineProperties(ui::Window* parent, CDrawLine* line, const std::string& section,
                            bool withRatios);
