// The program's own threads at its end, run on the real clock (range workers
// then take the time they take): from the title into chapter 0's map, where
// the cursor rests on the leader and a worker computes its ranges, the game
// ends with workers started and finished but not yet reaped. Under
// ThreadSanitizer a worker left unjoined at the end is a report and exit code
// 66; every build checks the run ends with 0.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

using namespace startuptest;

namespace {

TEST_F(ProgramRunTest, TheMapsRangeWorkersAreJoinedWhenTheGameEnds)
{
    // Up to "New Game" and decide, then X held through the story into the map.
    WriteFile(dir_ / "input.txt", "# frame bits\n0 0\n200 8\n204 0\n210 16\n214 0\n560 128\n");
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                              {"TAVRIN_KIT_FRAMES", "660"},
                                              {"TAVRIN_KIT_TRACE", trace.string()},
                                              {"TAVRIN_KIT_CLOCK", kUnset}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Contains(run.output, "ThreadSanitizer")) << run.output;
    // The leader's range was computed on the map: a worker ran.
    const std::vector<std::string> lines = SplitLines(ReadFile(trace));
    EXPECT_NE(Find(lines, "stage mode 3"), -1) << ReadFile(trace);
    bool leader = false;
    for (const std::string& line : lines) leader = leader || line.rfind("range 0 ", 0) == 0;
    EXPECT_TRUE(leader) << ReadFile(trace);
}

} // namespace
