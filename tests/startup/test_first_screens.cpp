// The first minute as a player meets it, run as the program itself: start-up
// traced on the real clock, the title, settings and key-configuration screens
// in both languages compared with saved pictures, the capture seam's folder,
// and a start without a display.
//
// The saved pictures (tests/startup/screens, half size) are made again by
// running these tests with TAVRIN_UPDATE_SCREENS=1; look at them before
// committing them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "ProgramRunTest.h"
#include "kit/TestSeams.h"

using namespace startuptest;

namespace {

std::vector<std::string> TraceLines(const fs::path& trace)
{
    std::vector<std::string> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A 640 x 480 frame at half size, each pixel the mean of four.
std::vector<std::uint8_t> Halve(const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> half(320u * 240u * 4u);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) sum += rgba[((2u * y + dy) * 640u + 2u * x + dx) * 4u + c];
                }
                half[(static_cast<std::size_t>(y) * 320 + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// Pixels of two pictures of one size whose colours differ by more than a
// little in some channel; a picture of them (white where they differ).
int DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                    std::vector<std::uint8_t>& marks)
{
    constexpr int kChannelTolerance = 40;
    marks.assign(a.size(), 0);
    int differing = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i + c] - b[i + c]));
        if (worst > kChannelTolerance) {
            ++differing;
            marks[i] = marks[i + 1] = marks[i + 2] = 255;
        }
        marks[i + 3] = 255;
    }
    return differing;
}

TEST_F(ProgramRunTest, StartUpIsTracedWithTheLogoMovingUntilTheTitle)
{
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run =
        Run({"-lang=en"},
            {{"TAVRIN_KIT_CLOCK", kUnset}, {"TAVRIN_KIT_FRAMES", "200"}, {"TAVRIN_KIT_TRACE", trace.string()}});
    EXPECT_EQ(run.exitCode, 0) << run.output;

    // "window MS", then one "logo N" a loading frame (cells 1, 3, 5, ...),
    // then "title MS" once; the times are milliseconds since the process
    // started, and the title comes after the window.
    int window = -1, title = -1, titles = 0, lastCell = -1;
    std::vector<int> cells;
    for (const std::string& line : TraceLines(trace)) {
        if (line.rfind("window ", 0) == 0) window = std::stoi(line.substr(7));
        if (line.rfind("logo ", 0) == 0) {
            EXPECT_EQ(title, -1) << "a logo cell after the title";
            cells.push_back(std::stoi(line.substr(5)));
        }
        if (line.rfind("title ", 0) == 0) {
            title = std::stoi(line.substr(6));
            ++titles;
        }
    }
    EXPECT_EQ(titles, 1);
    ASSERT_GE(window, 0) << run.output;
    EXPECT_GE(title, window);
    ASSERT_FALSE(cells.empty()) << "the opening logo was never drawn";
    for (int cell : cells) {
        EXPECT_EQ(cell, lastCell < 0 ? 1 : lastCell + 2) << "the logo moves on a cell every drawn loading frame";
        lastCell = cell;
    }
}

TEST_F(ProgramRunTest, TheFirstScreensLookAsTheirSavedPictures)
{
    // A suspend save: the cursor starts on resume, whose help text is the
    // longest. Down four times to the settings, decide; cancel; down to the
    // key configuration, decide.
    WriteFile(dir_ / "savedata" / "1000ge.dat", "suspended");
    std::string script = "0 0\n";
    int frame = 250;
    auto press = [&](int bits) {
        script += std::to_string(frame) + " " + std::to_string(bits) + "\n" + std::to_string(frame + 4) + " 0\n";
        frame += 8;
    };
    for (int bits : {PAD_INPUT_DOWN, PAD_INPUT_DOWN, PAD_INPUT_DOWN, PAD_INPUT_DOWN, PAD_INPUT_A}) press(bits);
    const int settings = frame + 30;
    frame = settings + 10;
    for (int bits : {PAD_INPUT_B, PAD_INPUT_DOWN, PAD_INPUT_A}) press(bits);
    const int keys = frame + 30;
    WriteFile(dir_ / "input.txt", script);

    const bool update = std::getenv("TAVRIN_UPDATE_SCREENS") != nullptr;
    const fs::path saved = fs::path(TAVRIN_SOURCE_DIR) / "tests" / "startup" / "screens";
    for (const char* language : {"en", "ja"}) {
        fs::remove_all(dir_ / "capture");
        fs::remove(dir_ / "config.txt");
        const ProgramRun run =
            Run({std::string("-lang=") + language}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                                     {"TAVRIN_KIT_FRAMES", std::to_string(keys + 1)},
                                                     {"TAVRIN_KIT_CAPTURE", CaptureSpec({240, settings, keys})}});
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const std::pair<const char*, int> screens[] = {{"title", 240}, {"settings", settings}, {"keys", keys}};
        for (const auto& [screen, at] : screens) {
            const std::string name = std::string(screen) + "-" + language + ".png";
            const std::vector<std::uint8_t> frameRgba = Pixels(Capture(at));
            ASSERT_FALSE(frameRgba.empty()) << name;
            const std::vector<std::uint8_t> shot = Halve(frameRgba);
            if (update) {
                fs::create_directories(saved);
                kit::test::WritePng((saved / name).string(), shot, 320, 240);
                continue;
            }
            const std::vector<std::uint8_t> reference = DecodePng(saved / name, 320, 240);
            ASSERT_FALSE(reference.empty()) << "no saved picture " << (saved / name);
            // Tolerant: the pointing fingers bob with counters that start
            // with the title, whose first frame depends on how long loading
            // took; anything that moves text or art differs by far more.
            std::vector<std::uint8_t> marks;
            const int differing = DifferingPixels(shot, reference, marks);
            if (differing > 320 * 240 / 100) {
                kit::test::WritePng((dir_ / ("actual-" + name)).string(), shot, 320, 240);
                kit::test::WritePng((dir_ / ("differs-" + name)).string(), marks, 320, 240);
            }
            EXPECT_LE(differing, 320 * 240 / 100)
                << name << " differs from its saved picture in " << differing << " pixels; see "
                << (dir_ / ("actual-" + name)) << " and " << (dir_ / ("differs-" + name));
        }
    }
}

TEST_F(ProgramRunTest, CapturesGoToAFolderMadeForThemOrTheRunFails)
{
    const fs::path folder = dir_ / "not" / "yet" / "made";
    ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_FRAMES", "3"}, {"TAVRIN_KIT_CAPTURE", folder.string() + ":1"}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(folder / "frame-000001.png")) << run.output;

    WriteFile(dir_ / "a-file", "not a folder");
    run = Run({"-lang=en"},
              {{"TAVRIN_KIT_FRAMES", "3"}, {"TAVRIN_KIT_CAPTURE", (dir_ / "a-file" / "in").string() + ":1"}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Contains(run.output, "capture: cannot make the folder")) << run.output;
}

TEST_F(ProgramRunTest, WithoutADisplayTheGameEndsAsWhenGraphicsCannotStart)
{
    // No display and no driver asked for: SDL would fall back on a driver
    // that shows nothing, and the game would run unseen.
    const ProgramRun run = Run(
        {"-lang=en"},
        {{"SDL_VIDEODRIVER", kUnset}, {"DISPLAY", kUnset}, {"WAYLAND_DISPLAY", kUnset}, {"TAVRIN_KIT_FRAMES", "3"}});
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(Contains(run.output, "set SDL_VIDEODRIVER=offscreen")) << run.output;
    EXPECT_TRUE(Contains(run.output, "[messagebox] ERROR: Failed to initialize DirectX.")) << run.output;
}

} // namespace
