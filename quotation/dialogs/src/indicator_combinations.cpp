/*
 * Turns an indicator combination into one line of profile text and back, and checks the names that
 * combinations are stored under. A semicolon separates panes and a comma separates the names
 * within a pane, the first being the main one, so "MA,BOLL;VOL" gives two panes. Saving goes
 * through FormatTechUnion and reading through ParseTechUnion, so both must keep to the same
 * separators.
 */
#include "dialogs/indicator_combinations.h"

#include "base/profile.h"
#include "base/text.h"
#include "chart/window_styles.h"
#include "pages/indicator_lists.h"

namespace {

// Empty pieces are dropped, so "A;;B;" gives A and B. The pieces are views into text, which must
// outlive them.
std::vector<std::string_view> Pieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) pieces.push_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return pieces;
}

}  // namespace

TechUnionPanes ParseTechUnion(std::string_view value) {
    TechUnionPanes panes;
    for (std::string_view pane : Pieces(value.substr(0, kTechUnionValueLimit), ';')) {
        const std::vector<std::string_view> names = Pieces(pane, ',');
        if (names.empty()) continue;
        TavWizardData data;
        data.mainName = std::string(names.front());
        for (size_t i = 1; i < names.size(); ++i) data.furtherNames.emplace_back(names[i]);
        panes.push_back(std::move(data));
    }
    return panes;
}

std::string FormatTechUnion(const TechUnionPanes& panes) {
    std::string text;
    for (size_t i = 0; i < panes.size(); ++i) {
        // A pane without a main name is left out. If it is the last one, the text ends in a
        // semicolon, which Pieces ignores.
        if (panes[i].mainName.empty()) continue;
        text += panes[i].mainName;
        for (const std::string& further : panes[i].furtherNames) text += "," + further;
        if (i + 1 < panes.size()) text += ";";
    }
    return text;
}

// Appends to whatever panes already holds and returns the new total, not the number read.
int ReadTechUnionPanes(const std::string& name, TechUnionPanes* panes) {
    if (!panes) return 0;
    for (TavWizardData& pane : ParseTechUnion(ReadTechUnion(name))) panes->push_back(std::move(pane));
    return int(panes->size());
}

int SaveTechUnion(const std::string& name, const TechUnionPanes& panes) {
    if (name.empty()) return 0;
    WriteTechUnion(name, FormatTechUnion(panes));
    return 1;
}

bool DeleteTechUnion(const std::string& name) {
    if (name.empty()) return false;
    return base::ProfileFile(GetPrivateProfilePath()).DeleteKey(kTechUnionSection, name);
}

bool IsDefaultTechUnion(const std::string& name) {
    return base::CompareNoCase(base::TrimText(name), kDefaultTechUnionName) == 0;
}

bool IsValidTechUnionName(const std::string& name) {
    return !base::TrimText(name).empty() && name.find_first_of("=[];\r\n") == std::string::npos;
}
