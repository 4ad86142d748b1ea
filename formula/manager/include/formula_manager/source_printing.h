// Printing formula source: the text in the editor's font and colours on pages with margins of
// half an inch (720 twips) on every side, lines wrapped at the right margin.
#pragma once

#include <string>

#include "formula_manager/source_colouring.h"
#include "ui/print_dc.h"

inline constexpr int kSourcePrintMarginTwips = 720;

// `setup` with the source's margins.
ui::PageSetup SourcePageSetup(ui::PageSetup setup);
// Prints `text` (GBK, lines ended by "\r\n") as the document `docName`. The number of pages
// printed, or -1 when no printer could be used or the job failed.
int PrintSourceText(const std::string& text, const SourceWordList& functions,
                    const SourceWordList& keywords, const ui::PageSetup& setup,
                    const std::string& docName);
