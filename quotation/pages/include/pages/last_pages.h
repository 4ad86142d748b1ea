// The pages that were open when the program last ended, brought back at the next start. Each
// page is kept as a page file "lastDisplay<n>.pgn" in the page folder; lastDisplay.ini there
// lists them in order with their names and which one was active.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/page_file.h"

struct LastPage {
    std::string name;  // the page entry's name ("" for an untitled page)
    int pageId = 26043;  // the template the page opens in (the split page's when unknown)
    std::unique_ptr<PageNode> page;
    PagePlacement placement;
};

struct LastPages {
    std::vector<LastPage> pages;
    int active = -1;  // index into pages, -1 none
};

// The folder that holds them (the page folder, SelfDir).
std::string LastPagesFolder();

// Writes every page (each file under a temporary name, then renamed) and then the list; files
// of an earlier, longer list are removed. False when any write failed (the list then names
// only the pages that were written).
bool SaveLastPages(const LastPages& last, std::string* error);
// Reads the list and its pages; a page whose file is missing or damaged is left out (and left
// where it is) with a run-log line. Empty when nothing was saved.
LastPages LoadLastPages(const PageFileOptions& options);
