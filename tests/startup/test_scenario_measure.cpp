// The story's words fit the message window: the program's text-metrics
// report ("-measure=") over every scenario file of the runtime folder, in both
// languages, has no message line wider than the window's text area or taller
// than its rows.
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

// Named, so that its helpers stay apart from those of the other test files
// compiled with it.
namespace scenariomeasure {

using namespace startuptest;

// The story's message window: text from x 60 in rows 25 pixels apart from
// y 360, drawn in the area that ends at 580 across and 460 down.
constexpr int kTextWidth = 520;
constexpr int kRows = 4;

TEST_F(ProgramRunTest, EveryScenarioLineFitsTheMessageWindowInBothLanguages)
{
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        const fs::path folder = dir_ / "resource/scenario" / (std::string(language) == "en" ? "en" : "");
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) files.insert(entry.path().filename().string());
        }
        ASSERT_FALSE(files.empty());
        const fs::path report = dir_ / (std::string("measure-") + language + ".csv");
        // 1: the chapters that have no text yet are missing.
        const ProgramRun run = Run({std::string("-lang=") + language, "-measure=" + report.filename().string()});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        const std::vector<std::string> lines = SplitLines(ReadFile(report));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "file,line,rows,max_px");
        std::set<std::string> measured;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::stringstream fields(lines[i]);
            std::string file, line, rows, width;
            std::getline(fields, file, ',');
            std::getline(fields, line, ',');
            std::getline(fields, rows, ',');
            std::getline(fields, width, ',');
            measured.insert(file);
            EXPECT_LE(std::atoi(width.c_str()), kTextWidth) << file << ":" << line << " is too wide";
            EXPECT_LE(std::atoi(rows.c_str()), kRows) << file << ":" << line << " has too many rows";
        }
        // Every file there is was measured.
        EXPECT_EQ(measured, files);
    }
}

} // namespace scenariomeasure
