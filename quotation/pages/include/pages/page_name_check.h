// The checks a page name and shortcut pass before a page is created or saved under a name.
// Names are checked by characters, never by bytes, so a GBK character whose second byte looks
// like a separator is accepted; "[", "]" and a leading ";" would break the page's INI section
// and are refused like the separators.
#pragma once

#include <functional>
#include <string>

enum class PageNameField { kNone, kName, kShortcut };

struct PageNameProblem {
    PageNameField field = PageNameField::kNone;
    std::string message;  // as shown to the user
    bool ok() const { return field == PageNameField::kNone; }
};

// isOpen tells whether a page of that name is open in a page frame.
PageNameProblem CheckNewPageName(const std::string& name, const std::string& shortcut,
                                 const std::function<bool(const std::string&)>& isOpen);
