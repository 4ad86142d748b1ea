// Writes the shipped formula files: make_default_formulas <folder> writes the four trees'
// settings files (<folder>/<tree name>.exp) from the default formulas.
#include <cstdio>
#include <string>

#include "base/path.h"
#include "formula_manager/default_formulas.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_formulas <folder>\n");
        return 2;
    }
    const std::string folder = base::WinPath(argv[1]);
    for (const FormulaSet& set : BuildDefaultFormulaSets()) {
        const std::string path = folder + "\\" + set.name + ".exp";
        if (WriteFormulaFile(path, set) != FormulaFileResult::kOk) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
