// The cut box: a small floating quote box of a page (window class "CCutPageBox") that shows the
// current instrument's values, one label and value a row. A page frame keeps one for its page;
// a page of a combined page keeps its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/window.h"

inline constexpr const char* kCutPageBoxClass = "CCutPageBox";

class CCutPageBox : public ui::Window {
  public:
    CCutPageBox(ui::Window* owner, int flags) : owner_(owner), flags_(flags) {}
    CCutPageBox(const CCutPageBox&) = delete;
    CCutPageBox& operator=(const CCutPageBox&) = delete;

    // Makes the box over its owner's top-left corner, hidden; false without an owner window.
    bool CreateBox();
    void ShowBox(bool show);
    bool IsShown() const;
    // The rows the box shows; the box grows to fit them.
    void SetValues(std::vector<std::pair<std::string, std::string>> rows);
    const std::vector<std::pair<std::string, std::string>>& Values() const { return rows_; }
    // The kind of values the box shows (8: a box that keeps its values as they are).
    int Kind() const { return kind_; }
    void SetKind(int kind) { kind_ = kind; }
    int Flags() const { return flags_; }

    DECLARE_MESSAGE_MAP()

  protected:
    void OnPaint();
    bool OnEraseBkgnd(ui::DC*) { return true; }

  private:
    void FitToRows();
    ui::Window* owner_;
    int flags_;
    int kind_ = 0;
    std::vector<std::pair<std::string, std::string>> rows_;
};
