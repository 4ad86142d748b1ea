/*
 * Numbers tabs that share a title and corrects a remembered tab index after a deletion.
 */
#include "pages/tab_titles.h"

#include <cctype>

namespace {

bool CarriesTitle(const std::string& text, const std::string& title) {
    if (text == title) return true;
    if (text.size() <= title.size() + 1 || text.compare(0, title.size(), title) != 0 ||
        text[title.size()] != ':')
        return false;
    for (size_t i = title.size() + 1; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

std::string AddNumberedTabTitle(std::vector<std::string>* titles, const std::string& title) {
    int number = 0;
    // With "A" and "A:7" present they become "A:1" and "A:2", and the new tab gets "A:3".
    for (std::string& text : *titles)
        if (CarriesTitle(text, title)) text = title + ":" + std::to_string(++number);
    return number == 0 ? title : title + ":" + std::to_string(number + 1);
}

int IndexAfterDelete(int index, int deleted, int countAfter) {
    // Index 3 becomes 2 when tab 1 goes; a deleted last tab yields -1.
    if (index > deleted) --index;
    if (index >= countAfter) return -1;
    return index;
}
