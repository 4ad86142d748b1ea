/*
 * Supplies the menus with indicator names and with the saved indicator combinations, which live in
 * one section of the private profile. Formulas come from the shared formula tables, while
 * combinations are read from the file on each call, so a write shows up at the next read.
 */
#include "pages/indicator_lists.h"

#include "base/file.h"
#include "base/profile.h"
#include "chart/formula_bridge.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "formula/expression.h"
#include "regions/tech_analysis.h"

namespace {

constexpr int kMaGroupFormula = 1;

}  // namespace

std::vector<std::pair<std::string, std::string>> CommonIndicatorList() {
    std::vector<std::pair<std::string, std::string>> list;
    for (CExpression* formula : OrderedIndicatorFormulas())
        if (formula) list.emplace_back(formula->GetName(), formula->GetDescription());
    return list;
}

bool IsMaGroupDefined(const std::string& name) {
    // An empty name is refused before the tables are consulted.
    return !name.empty() && GetPublicData()->FindExpValue(name, kMaGroupFormula) != nullptr;
}

std::vector<std::string> ReadTechUnionNames() {
    std::vector<std::string> names;
    const std::string path = GetPrivateProfilePath();
    // A profile that does not exist yet simply means no combinations.
    if (!base::File::Exists(path)) return names;
    for (const std::string& name : base::ProfileFile(path).KeyNames(kTechUnionSection))
        if (!name.empty()) names.push_back(name);
    return names;
}

std::string ReadTechUnion(const std::string& name) {
    const std::string path = GetPrivateProfilePath();
    // An empty name, a missing file and an unknown key all give an empty string.
    if (name.empty() || !base::File::Exists(path)) return {};
    return base::ProfileFile(path).GetString(kTechUnionSection, name, "");
}

bool WriteTechUnion(const std::string& name, const std::string& value) {
    // Unlike the reads, writing does not require the file to exist beforehand.
    if (name.empty()) return false;
    return base::ProfileFile(GetPrivateProfilePath()).WriteString(kTechUnionSection, name, value);
}
