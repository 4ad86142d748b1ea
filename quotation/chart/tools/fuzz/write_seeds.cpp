// Writes the seeds of the drawing-file target: a file of every tool and one file per tool, made
// by the tools' own writers, plus a file cut short.
#include <base/archive.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "figures/minute_figure.h"
#include "tools/drawing_tools.h"

namespace {

void Write(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

std::string Record(CQXMinuteFigure& figure) {
    std::string bytes;
    base::Archive ar(&bytes);
    figure.Serialize(ar);
    ar.Close();
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CQXMinuteFigure all(ui::Rect(0, 0, 400, 300), ui::Rect());
    all.SetHighLow(300, 0);
    for (int command = 30095; command <= 30113; ++command) {
        CQXMinuteFigure one(ui::Rect(0, 0, 400, 300), ui::Rect());
        one.SetHighLow(300, 0);
        const ui::Rect box(40, 60, 160, 150);
        for (CQXMinuteFigure* figure : {&one, &all}) {
            auto line = chart_tools::MakeDrawLine(command, box, figure);
            line->toolCommand = command;
            figure->AppendDrawLine(std::move(line));
        }
        Write(folder, "tool_" + std::to_string(command), Record(one));
    }
    const std::string every = Record(all);
    Write(folder, "all_tools", every);
    Write(folder, "all_tools_cut", every.substr(0, every.size() / 2));
    return 0;
}
