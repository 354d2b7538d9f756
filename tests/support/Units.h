// Units as the scenario makes them (the character table's values by name,
// then the full constructor), and the trace a test reads back
// (TAVRIN_KIT_TRACE pointed at a file of the test's own).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FreshTrail.h"
#include "kit/TestSeams.h"
#include "rules/CharaData.h"
#include "rules/Person.h"

namespace gametest {

// The unit of that table name at that level; null for an unknown name.
inline std::unique_ptr<Person> MakeUnit(const std::string& name, int level)
{
    int chara = 0, levelData = 0, image = 0, width = 0, height = 0, move = 0, motion = 0, animA = 0, animB = 0, job = 0,
        cap = 0;
    if (!GetCharaData(name, chara, levelData, image, width, height, move, motion, animA, animB, job, cap))
        return nullptr;
    return std::make_unique<Person>(chara, level, levelData, image, width, height, move, motion, animA, animB, job);
}

// The same, standing on cell (x, y).
inline std::unique_ptr<Person> MakeUnit(const std::string& name, int level, double x, double y)
{
    auto p = MakeUnit(name, level);
    if (p != nullptr) {
        p->mapX = x;
        p->mapY = y;
    }
    return p;
}

// TAVRIN_KIT_TRACE goes to a fresh file of the running test until the end of
// the scope; Lines() reads what has been traced so far.
class TraceFile {
public:
    TraceFile()
    {
        path_ = std::filesystem::path(TAVRIN_TEST_TMP) / "trace" / (RunningTestName() + ".txt");
        std::filesystem::create_directories(path_.parent_path());
        std::filesystem::remove(path_);
        kit::test::SetTraceFile(path_.string());
    }
    ~TraceFile() { kit::test::SetTraceFile(""); }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The traced lines that begin with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> picked;
        for (const std::string& line : Lines()) {
            if (line.rfind(prefix, 0) == 0) picked.push_back(line);
        }
        return picked;
    }

private:
    std::filesystem::path path_;
};

} // namespace gametest
