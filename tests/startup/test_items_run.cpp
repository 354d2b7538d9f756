// The convoy and a visit run by the program from the title: a copy of the
// runtime folder whose chapter 0 fields the leader and one unit beside it on
// a small map of the test's own with a village. The unit opens the convoy,
// deposits its lance, turns the pages both ways, takes the lance back and
// finds "交換" and "輸送隊" gone from its menu; the leader visits the village,
// which is cleared and hands its label over.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

// A 10 x 8 map of plains with a village (3291, layer 3 600) at (3, 2).
const char* kMapScript = R"lua(
local W, H = 10, 8
local over = {}
function Init(id) return W, H end
local function key(y, x) return y * 1000 + x end
local function inside(y, x) return x >= 0 and y >= 0 and x < W and y < H end
function GetMasIndex1(y, x) if inside(y, x) then return 33001 end return 0 end
function GetMasIndex2(y, x)
    if x == 3 and y == 2 then return 3291 end
    return 3000
end
function GetMasIndex3(y, x)
    local o = over[key(y, x)]
    if o ~= nil then return o end
    if x == 3 and y == 2 then return 600 end
    return 0
end
function GetMasIndex4(y, x) return 0 end
function GetMasIndex5(y, x) return 0 end
function GetMasSeiatsu() return -1, -1 end
function SetMasIndex(n, y, x, v) if n == 3 then over[key(y, x)] = v end end
function Close() return 0 end
)lua";

// Presses, each held two frames from its frame on: "FRAME BITS" lines.
std::string Input(const std::vector<std::pair<int, int>>& presses)
{
    std::string text = "# frame bits\n0 0\n";
    for (const auto& [frame, bits] : presses) {
        text += std::to_string(frame) + " " + std::to_string(bits) + "\n";
        text += std::to_string(frame + 2) + " 0\n";
    }
    return text;
}

std::vector<std::string> Picked(const std::vector<std::string>& lines)
{
    std::vector<std::string> picked;
    for (const std::string& line : lines) {
        if (line.rfind("stage menu unit", 0) == 0 || line.rfind("stage yusou", 0) == 0 ||
            line.rfind("stage deposit", 0) == 0 || line.rfind("stage take", 0) == 0 ||
            line.rfind("stage visit", 0) == 0 || line.rfind("label STAGE_", 0) == 0)
            picked.push_back(line);
    }
    return picked;
}

TEST_F(ProgramRunTest, TheConvoyAndAVisitFromTheTitle)
{
    fs::remove(dir_ / "data2.dll");
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data2_items.dll", dir_ / "data2.dll");
    fs::remove(dir_ / "map.bin");
    WriteFile(dir_ / "map.bin", kMapScript);
    // New game; then, once the player's phase has begun, every step 30
    // frames apart.
    std::vector<std::pair<int, int>> presses = {{200, kUp}, {210, kDecide}};
    int f = 700;
    auto step = [&](int bits) {
        presses.push_back({f, bits});
        f += 30;
    };
    // The unit beside the leader: chosen, sent to its own cell, its menu.
    step(kLeft);
    step(kDecide);
    step(kDecide);
    // "輸送隊" (the third entry), deposit the lance, back, "受け取る".
    step(kDown);
    step(kDown);
    step(kDecide);
    step(kDecide);
    step(kDecide);
    step(kCancel);
    step(kDown);
    step(kDecide);
    // Pages back and forth, the lance's page (1), take it back.
    step(kLeft);
    step(kRight);
    step(kRight);
    step(kDecide);
    // Out of the convoy: the menu again, then wait.
    step(kCancel);
    step(kCancel);
    step(kDown);
    step(kDecide);
    // The leader to the village, and the visit.
    step(kRight);
    step(kDecide);
    step(kRight);
    step(kDecide);
    step(kDecide);
    WriteFile(dir_ / "input.txt", Input(presses));
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run = Run({"-lang=ja"}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                              {"TAVRIN_KIT_FRAMES", std::to_string(f + 120)},
                                              {"TAVRIN_SEED", "7"},
                                              {"TAVRIN_KIT_TRACE", trace.string()},
                                              {"TAVRIN_KIT_CAPTURE", CaptureSpec({f - 100})}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = SplitLines(ReadFile(trace));
    EXPECT_EQ(Picked(lines),
              (std::vector<std::string>{"stage menu unit 16 14 17 18", "stage yusou 0 0 0", "stage yusou 1 0 0",
                                        "stage deposit 7 1", "stage yusou 0 0 0", "stage yusou 2 0 0",
                                        "stage yusou 2 6 0", "stage yusou 2 0 0", "stage yusou 2 1 0", "stage take 7 1",
                                        "stage yusou 0 1 0", "stage menu unit 16 18", "stage menu unit 27 16 17 18",
                                        "stage visit 3 2 600", "label STAGE_600"}))
        << ReadFile(trace);
}

} // namespace
