// unitdata: the level-data texts of the units as TEXT resources.
//
//   unitdata --out DIR --list LIST SOURCE...
//
// Each SOURCE is named after its level-data id ("20001.txt", or
// "20001_anything.txt"). Writes DIR/<id>.txt (scrambled CP932, see
// UnitData.h) for each, and LIST: lines "TEXT <id> <path>" for the
// data-library packer. Fails, naming the file and line, on a source that is
// not a level-data text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "UnitData.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    std::string out, list;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else if (arg == "--list" && i + 1 < argc) list = argv[++i];
        else sources.push_back(arg);
    }
    if (out.empty() || list.empty()) {
        std::cerr << "usage: unitdata --out DIR --list LIST SOURCE...\n";
        return 2;
    }
    fs::create_directories(out);
    std::ostringstream entries;
    std::set<std::string> ids;
    for (const std::string& source : sources) {
        const std::string stem = fs::path(source).stem().string();
        std::size_t digits = 0;
        while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') ++digits;
        const std::string id = stem.substr(0, digits);
        if (id.empty() || (digits < stem.size() && stem[digits] != '_')) {
            std::cerr << "unitdata: " << source << ": the file name must begin with the level-data id\n";
            return 1;
        }
        if (!ids.insert(id).second) {
            std::cerr << "unitdata: " << source << ": level-data id " << id << " is given twice\n";
            return 1;
        }
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            std::cerr << "unitdata: cannot read " << source << "\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string bytes, error;
        if (!unitdata::Convert(text.str(), bytes, error)) {
            std::cerr << "unitdata: " << source << ": " << error << "\n";
            return 1;
        }
        const fs::path target = fs::path(out) / (id + ".txt");
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::cerr << "unitdata: cannot write " << target << "\n";
            return 1;
        }
        entries << "TEXT " << id << " " << target.string() << "\n";
    }
    std::ofstream listFile(list, std::ios::binary | std::ios::trunc);
    listFile << "# Level-data texts of the units (TYPE ID PATH).\n" << entries.str();
    return listFile ? 0 : 1;
}
