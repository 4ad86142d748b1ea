// The parameter-wizard text window: a formula's wizard text as prose in which each marker
// "Param#n" is an edit bound to the formula's n-th parameter. A changed value is stored into the
// parameter and "Compile Update Data" goes to the parent, which tells the host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/window.h"

class CMapVariabile;
class CNumericValue;

// An inline edit bound to one parameter.
class CParamEdit : public ui::Edit {
  public:
    void Attach(CNumericValue* parameter);
    CNumericValue* parameter() const { return parameter_; }
    // Stores the typed value (rounded to three decimals) into the parameter.
    bool Store();

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    CNumericValue* parameter_ = nullptr;
    bool filling_ = false;
};

class CEditEidolon : public ui::Window {
  public:
    struct DrawData {
        ui::Rect first;
        ui::Rect second;
        std::string firstText;
        std::string secondText;
        CParamEdit* edit = nullptr;
        bool rightAligned = false;  // a line-mode label
    };

    CEditEidolon();
    ~CEditEidolon() override;

    bool Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id);
    // Flowing mode: every marker of the text becomes an edit.
    void SetText(const std::string& text, CMapVariabile* params, bool focus);
    // Line mode: the first marker of each line becomes an edit, labels right-aligned.
    void SetLines(const std::vector<std::string>* lines, CMapVariabile* params, bool focus);
    void Clear();
    void SetTextFont(ui::HFONT font);

    const std::vector<DrawData>& pieces() const { return pieces_; }
    int editCount() const { return int(edits_.size()); }
    CParamEdit* edit(int i) const { return edits_[size_t(i)].get(); }
    bool noParameters() const { return noParameters_; }
    int editWidth() const { return editWidth_; }
    int lineHeight() const { return lineHeight_; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Measure();
    std::vector<CNumericValue*> Parameters() const;
    void PrepareEdits(const std::vector<CNumericValue*>& params);
    void PlaceEdit(DrawData* piece, int index, int x, int rowTop,
                   const std::vector<CNumericValue*>& params);
    int TextWidth(const std::string& text) const;
    void LayoutLines(bool focus);
    void LayoutText(bool focus);
    void Finish(int rows, bool focus);
    void Relayout(bool focus);
    void Paint();
    void OnScroll(int code, int pos);
    void FocusNext();

    std::string text_;
    std::unique_ptr<std::vector<std::string>> lines_;
    std::vector<std::unique_ptr<CParamEdit>> edits_;
    CMapVariabile* params_ = nullptr;
    std::vector<DrawData> pieces_;
    bool ready_ = true;
    int rows_ = 0;
    int totalHeight_ = 0;
    int lineHeight_ = 14;
    int scroll_ = 0;
    int editWidth_ = 60;
    int markerHeight_ = 14;
    bool noParameters_ = true;
    ui::HFONT font_ = 0;
    bool ownFont_ = false;
};

inline constexpr const char* kParamMarker = "Param#";
