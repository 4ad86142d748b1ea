// Tab titles and indexes of the pages' tab strips: views of the same title are told apart by
// a running number ("报价:1", "报价:2"), and a deleted tab moves the current and hot indexes
// with it.
#pragma once

#include <string>
#include <vector>

// Renumbers the tabs that carry `title` (exactly, or followed by ":n") and answers the new
// tab's text: the title itself when no tab carries it, else the title with the next number.
std::string AddNumberedTabTitle(std::vector<std::string>* titles, const std::string& title);

// An index after the tab at `deleted` went: past the end it becomes -1, above the deleted one
// it moves down by one.
int IndexAfterDelete(int index, int deleted, int countAfter);
