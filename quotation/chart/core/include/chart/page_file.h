// Page files: a chart page's layout (layout kind, saved layout, page source) followed by its
// objects, each by class name and schema with its own fields. Loading builds the whole page
// aside first, so a damaged file changes nothing of the page that is showing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_object.h"
#include "chart/page_source.h"

class CQXView;

struct PageContents {
    int32_t layoutKind = 0;
    int32_t savedLayout = 0;
    StockSourceItem source;
    std::vector<std::unique_ptr<CQXBase>> objects;
};

// The bytes of a page (the archive form).
std::string EncodePage(const PageContents& header, const std::vector<CQXBase*>& objects);
// Null with *error set for a damaged or unknown stream.
std::unique_ptr<PageContents> DecodePage(std::string_view bytes, std::string* error);

// Writes the view's layout and objects through a temporary file renamed over the target.
bool SavePageFile(const std::string& path, CQXView& view, std::string* error);
// Loads a page file into the view: its layout and page source, and its objects, which the view
// owns through its created-object records and draws in file order. A damaged file answers false
// with *error set and leaves the view as it was.
bool LoadPageFile(const std::string& path, CQXView& view, std::string* error);
