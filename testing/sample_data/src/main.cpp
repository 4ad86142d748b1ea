// Writes the sample data set into a program folder (made when missing):
//   quote_sample_data --folder DIR
#include <base/path.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "sample_data/sample_data.h"

// Exits with 2 and the usage text for a bad command line, 1 when the set could not be written, and
// 0 on success. A repeated --folder keeps the last value.
int main(int argc, char** argv) {
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing --folder without a value fails this test and gets the usage text.
        if (arg == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::fprintf(stderr, "usage: quote_sample_data --folder DIR\n");
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: quote_sample_data --folder DIR\n");
        return 2;
    }
    ::mkdir(folder.c_str(), 0755);
    std::string error;
    if (!sample_data::WriteSampleData(folder, sample_data::SampleOptions(), &error)) {
        std::fprintf(stderr, "quote_sample_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
