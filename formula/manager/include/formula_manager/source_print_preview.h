// The print preview of formula source: a print view over a copy of the text, shown in the
// suite's print-preview frame, pages laid out as the printout lays them.
#pragma once

#include <string>

#include "formula_manager/source_colouring.h"
#include "ui/doc_view.h"
#include "ui/print_preview.h"

class CSourcePrintView : public ui::View {
  public:
    CSourcePrintView(std::string text, SourceWordList functions, SourceWordList keywords);

    bool OnPreparePrinting(ui::PrintInfo* info) override;
    // Counts the pages on the job's context.
    void OnBeginPrinting(ui::DC* dc, ui::PrintInfo* info) override;
    void OnPrint(ui::DC* dc, ui::PrintInfo* info) override;
    void OnDraw(ui::DC*) override {}
    int pages() const { return pages_; }

  private:
    std::string text_;
    SourceWordList functions_;
    SourceWordList keywords_;
    int pages_ = 1;
};

// Opens the preview of `text` in a frame of its own; `*openFlag` is 1 while it is open and is
// cleared when it goes, `owner` gets the focus back. The frame's window, or 0 when the preview
// could not be shown (told to the user).
ui::HWND ShowSourcePrintPreview(ui::Window* owner, int* openFlag, const std::string& text,
                                const SourceWordList& functions, const SourceWordList& keywords);
