// Printing formula source: the text in the editor's font and colours on pages with margins of
// half an inch (720 twips) on every side, lines wrapped at the right margin.
#pragma once

#include <string>

#include "formula_manager/source_colouring.h"
#include "ui/dc.h"
#include "ui/print_dc.h"

inline constexpr int kSourcePrintMarginTwips = 720;

// `setup` with the source's margins.
ui::PageSetup SourcePageSetup(ui::PageSetup setup);
// Prints `text` (GBK, lines ended by "\r\n") as the document `docName`. The number of pages
// printed, or -1 when no printer could be used or the job failed.
int PrintSourceText(const std::string& text, const SourceWordList& functions,
                    const SourceWordList& keywords, const ui::PageSetup& setup,
                    const std::string& docName);

// The area of a page (in `dc`'s device units) inside the source's margins.
ui::Rect SourcePrintArea(ui::DC& dc, const ui::Rect& page);
// The pages `text` takes in `area` of `dc` (at least one).
int CountSourcePages(ui::DC& dc, const ui::Rect& area, const std::string& text,
                     const SourceWordList& functions, const SourceWordList& keywords);
// Draws page `page` (1-based) of `text` laid out in `area`.
void DrawSourcePage(ui::DC& dc, const ui::Rect& area, int page, const std::string& text,
                    const SourceWordList& functions, const SourceWordList& keywords);
