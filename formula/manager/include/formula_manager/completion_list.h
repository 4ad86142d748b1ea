// The completion list of the source editor: the functions whose name contains the typed word,
// or after "name." the drawn lines of that formula. Choosing a row inserts its name.
#pragma once

#include <string>

#include "ui/ctl_listview.h"

class CScriptEditViewFormula;

class COnlineList : public ui::ListCtrl {
  public:
    explicit COnlineList(CScriptEditViewFormula* editor);
    bool CreatePopup(ui::Window* owner);
    // Fills for a word; the number of rows.
    int Fill(const std::string& word, bool keep, long start, long end);
    void Choose();

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    CScriptEditViewFormula* editor_;
    long start_ = 0;
    long end_ = 0;
};

// Characters of a GBK text (a double-byte character counts once).
int CountMbcsChars(const char* text);
