// The title's class introduction in a run of the program: left idle, the
// title starts it (the first class's caption shows), and a decide ends it
// without choosing a menu entry.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

TEST_F(ProgramRunTest, TheTitleLeftIdleShowsTheClassIntroductionAndADecideEndsIt)
{
    // Idle from the start; decide at frame 2300, well into the first class.
    WriteFile(dir_ / "input.txt", "# frame bits\n0 0\n2300 16\n2304 0\n");
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                              {"TAVRIN_KIT_FRAMES", "2400"},
                                              {"TAVRIN_SEED", "3"},
                                              {"TAVRIN_KIT_TRACE", trace.string()},
                                              {"TAVRIN_KIT_CAPTURE", CaptureSpec({2100, 2390})}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> picked;
    for (const std::string& line : SplitLines(ReadFile(trace))) {
        if (line.rfind("title demo", 0) == 0 || line.rfind("scene ", 0) == 0) picked.push_back(line);
    }
    EXPECT_EQ(picked, (std::vector<std::string>{"title demo start", "title demo end"})) << ReadFile(trace);

    // The first class's caption in the middle of a dark screen, then the title again.
    const std::vector<std::uint8_t> caption = Pixels(Capture(2100));
    ASSERT_FALSE(caption.empty());
    EXPECT_GT(LitPixels(caption, 220, 195, 420, 240), 40) << "the caption";
    EXPECT_LT(LitPixels(caption), 640 * 480 / 20) << "nothing else";
    const std::vector<std::uint8_t> title = Pixels(Capture(2390));
    ASSERT_FALSE(title.empty());
    EXPECT_GT(LitPixels(title), 640 * 480 / 4) << "the title picture";
}

} // namespace
