// The map's unit commands run by the program from the title on copies of the
// runtime folder whose chapter texts (and for the chests, the map script) are
// small fixtures (tests/startup/fixtures): doors, drawbridges and chests, a
// boss's first battle, a clear and a defeat, the shops and the arena.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

// Frame numbers: new game at 200; chapter 0's fixtures reach the player's
// first free step at frame 691.
constexpr int kMapUp = 700;

std::string NewGameInput(const std::vector<std::pair<int, int>>& presses)
{
    std::string script = "# frame bits\n0 0\n200 8\n204 0\n210 16\n214 0\n";
    for (const auto& [frame, bits] : presses) {
        script += std::to_string(frame) + " " + std::to_string(bits) + "\n";
        script += std::to_string(frame + 4) + " 0\n";
    }
    return script;
}

// The lines that start with one of the prefixes, in their order.
std::vector<std::string> Picked(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> picked;
    for (const std::string& line : lines) {
        for (const std::string& prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0) {
                picked.push_back(line);
                break;
            }
        }
    }
    return picked;
}

class MapCommandsRunTest : public ProgramRunTest {
protected:
    // The copy's data2.dll (and map.bin) are hard links to the runtime
    // folder's: unlinked first, never written through.
    void UseFixture(const std::string& library, const std::string& mapScript = "")
    {
        fs::remove(dir_ / "data2.dll");
        fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / library, dir_ / "data2.dll");
        if (!mapScript.empty()) {
            fs::remove(dir_ / "map.bin");
            fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / mapScript, dir_ / "map.bin");
        }
    }

    std::vector<std::string> RunFromTitle(const std::string& lang, const std::string& input, int frames,
                                          std::map<std::string, std::string> env = {})
    {
        WriteFile(dir_ / "input.txt", input);
        const fs::path trace = dir_ / "trace.txt";
        fs::remove(trace);
        env["TAVRIN_KIT_INPUT"] = (dir_ / "input.txt").string();
        env["TAVRIN_KIT_FRAMES"] = std::to_string(frames);
        env["TAVRIN_KIT_TRACE"] = trace.string();
        env["TAVRIN_SEED"] = "7";
        const ProgramRun run = Run({lang}, env);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return SplitLines(ReadFile(trace));
    }
};

// Three player units beside a door (a door key), beside a drawbridge (a
// master key of three uses) and on a chest (a thief, no key) each open theirs
// from the unit menu, whose first entry it is; the turn then ends by itself
// and the computer's thief walks onto the second chest and takes it.
TEST_F(MapCommandsRunTest, DoorDrawbridgeAndChestOpenFromTheUnitMenuAndTheComputersThiefLoots)
{
    UseFixture("data2_objects.dll", "map_objects.bin");
    std::vector<std::pair<int, int>> presses;
    // Each unit: chosen, decided on its own cell, its first menu entry; R
    // moves the cursor to the next unit that may act.
    for (int unit = 0; unit < 3; ++unit) {
        const int t = kMapUp + 200 * unit;
        if (unit > 0) presses.push_back({t - 20, 2048});
        presses.push_back({t, 16});
        presses.push_back({t + 30, 16});
        presses.push_back({t + 80, 16});
    }
    presses.push_back({1300, 16}); // the chest's message
    const fs::path changes = dir_ / "changes.txt";
    const std::vector<std::string> lines =
        RunFromTitle("-lang=ja", NewGameInput(presses), 1700, {{"MAP_CHANGE_LOG", changes.string()}});

    const std::vector<std::string> menus = Picked(lines, {"stage menu unit "});
    ASSERT_EQ(menus.size(), 3u) << ReadFile(dir_ / "trace.txt");
    EXPECT_EQ(menus[0].rfind("stage menu unit 47 ", 0), 0u) << menus[0]; // "扉"
    EXPECT_EQ(menus[1].rfind("stage menu unit 48 ", 0), 0u) << menus[1]; // "跳ね橋"
    EXPECT_EQ(menus[2].rfind("stage menu unit 46 ", 0), 0u) << menus[2]; // "宝箱"

    // The door key (120) is deleted; the master key (122) keeps two uses; the
    // thieves use none; the chests give their items (105, 106), and the
    // computer's thief's loot is marked to drop (sound 70029).
    const std::vector<std::string> opened =
        Picked(lines, {"stage open ", "se 70029", "stage phase 1 1", "stage phase 0 1"});
    const std::vector<std::string> expected = {"stage phase 1 1",
                                               "stage open door 0 3 120 -1",
                                               "stage open bridge 2 7 122 2",
                                               "stage open chest 2 1 -1 -1 105",
                                               "stage phase 0 1",
                                               "stage open chest 9 1 -1 -1 106",
                                               "se 70029"};
    EXPECT_EQ(opened, expected) << ReadFile(dir_ / "trace.txt");

    // The map script's cells: the door and the raised bridge gone, the
    // bridge's deck laid (ground 3105), both chests open (3324).
    const std::vector<std::string> cells = {"set 2 0 3 0", "set 2 2 7 0", "set 1 2 7 105", "set 2 2 1 324",
                                            "set 2 9 1 324"};
    EXPECT_EQ(SplitLines(ReadFile(changes)), cells);
}

// Chapter 0's boss beside the leader: the leader's attack is the boss's first
// battle, which hands "STAGE_0" to the story scene once; the battle then goes
// on in its mode with its strikes, and the boss's own attack in the next
// phase hands nothing over.
TEST_F(MapCommandsRunTest, ABosssFirstBattleHandsOverStageZeroOnceAndPlaysOn)
{
    UseFixture("data2_boss.dll");
    // The leader chosen, decided on its cell, "攻撃", the target.
    const std::vector<std::string> lines = RunFromTitle(
        "-lang=en", NewGameInput({{kMapUp, 16}, {kMapUp + 30, 16}, {kMapUp + 80, 16}, {kMapUp + 130, 16}}), 1400);
    const std::vector<std::string> picked =
        Picked(lines, {"label ", "battle ", "stage mode 2", "strike ", "stage menu unit ", "stage phase "});
    ASSERT_GE(picked.size(), 8u) << ReadFile(dir_ / "trace.txt");
    EXPECT_EQ(std::count(picked.begin(), picked.end(), "label STAGE_0"), 1) << ReadFile(dir_ / "trace.txt");
    const auto label = std::find(picked.begin(), picked.end(), "label STAGE_0");
    ASSERT_NE(label, picked.end());
    // The battle of the leader (0) on the boss (7) starts, the label runs on
    // its first frame, then the battle's mode and its strikes follow.
    EXPECT_EQ(*(label - 1), "battle 0 7 2");
    EXPECT_EQ(*(label + 1), "stage mode 2");
    EXPECT_EQ((label + 2)->rfind("strike 0 7 ", 0), 0u) << *(label + 2);
    // The computer's phase: the boss attacks, nothing is handed over again.
    const auto enemyPhase = std::find(label, picked.end(), "stage phase 0 1");
    ASSERT_NE(enemyPhase, picked.end()) << ReadFile(dir_ / "trace.txt");
    EXPECT_NE(std::find(enemyPhase, picked.end(), "battle 7 0 3"), picked.end());
    EXPECT_EQ(std::find_if(label + 1, picked.end(), [](const std::string& l) { return l.rfind("label ", 0) == 0; }),
              picked.end());
}

// No enemy on the map: its first stage check hands "STAGECLEAR" over, once;
// no leader: "GAMEOVER", once. No input after the new game.
TEST_F(MapCommandsRunTest, AMapWithoutAnEnemyIsClearedAndOneWithoutTheLeaderIsLost)
{
    struct Case {
        const char* library;
        const char* label;
    };
    for (const Case& c : {Case{"data2_clear.dll", "label STAGECLEAR"}, Case{"data2_lost.dll", "label GAMEOVER"}}) {
        SCOPED_TRACE(c.library);
        UseFixture(c.library);
        const std::vector<std::string> lines = RunFromTitle("-lang=en", NewGameInput({}), 1000);
        std::vector<std::string> labels;
        for (const std::string& line : lines) {
            if (line.rfind("label ", 0) == 0 || line == "stage mode 3") labels.push_back(line);
        }
        const std::vector<std::string> expected = {"label START", "stage mode 3", c.label};
        ASSERT_GE(labels.size(), 3u) << ReadFile(dir_ / "trace.txt");
        EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 3), expected);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), std::string(c.label)), 1);
    }
}

// Chapter 1's map (chapter 0 cleared at once), its units on the vendor, the
// members' shop and the arena: the vendor sells the first row and the unit
// cancels back to its menu; the members' shop sells its first row once and
// refuses it the second time; the arena's fight runs to its end. Frames of
// both shops' voices, the arena's greeting and a round are captured.
TEST_F(MapCommandsRunTest, ShopsAndTheArenaFromTheUnitMenuOnChapterOnesMap)
{
    UseFixture("data2_shops.dll");
    constexpr int kUp = 1060; // chapter 1's first free step
    constexpr int kDecide = 16, kCancel = 32, kUpKey = 8, kNext = 2048;
    // Each unit: chosen, decided on its own cell, its first menu entry.
    std::vector<std::pair<int, int>> presses = {{kUp, kDecide}, {kUp + 30, kDecide}, {kUp + 80, kDecide}};
    // The vendor: buy, the first row, yes, the message; cancel twice; then
    // "待機" (up from the first entry).
    for (int t : {1200, 1260, 1320, 1380}) presses.push_back({t, kDecide});
    for (int t : {1440, 1500}) presses.push_back({t, kCancel});
    presses.push_back({1560, kUpKey});
    presses.push_back({1590, kDecide});
    // The members' shop: buy, the first row twice (bought, then refused).
    presses.push_back({1660, kNext});
    for (int t : {1680, 1710, 1760, 1820, 1880, 1940, 2000, 2060, 2120, 2180}) presses.push_back({t, kDecide});
    for (int t : {2240, 2300}) presses.push_back({t, kCancel});
    presses.push_back({2360, kUpKey});
    presses.push_back({2390, kDecide});
    // The arena: the greeting's pages, the offer, yes, the start; then the
    // fight's closing words and the result.
    presses.push_back({2460, kNext});
    for (int t : {2480, 2510, 2560}) presses.push_back({t, kDecide});
    for (int t = 2620; t <= 2860; t += 60) presses.push_back({t, kDecide});
    for (int t = 3600; t <= 3800; t += 100) presses.push_back({t, kDecide});
    std::sort(presses.begin(), presses.end());

    constexpr int kPolite = 1290, kCasual = 2130, kGreeting = 2650, kRound = 2950;
    const std::string captures = CaptureSpec({kPolite, kCasual, kGreeting, kRound});
    const std::vector<std::string> lines =
        RunFromTitle("-lang=ja", NewGameInput(presses), 3900, {{"TAVRIN_KIT_CAPTURE", captures}});
    const std::string trace = ReadFile(dir_ / "trace.txt");

    // The vendor (shop 11): its first row costs 300.
    const std::vector<std::string> vendor = Picked(lines, {"stage shop 11 "});
    const std::vector<std::string> bought = {"stage shop 11 1 6000", "stage shop 11 2 6000", "stage shop 11 8 6000",
                                             "stage shop 11 6 5700", "stage shop 11 2 5700", "stage shop 11 1 5700"};
    EXPECT_EQ(vendor, bought) << trace;
    // After the shop the unit menu opens again, without the trade.
    const auto left = std::find(lines.begin(), lines.end(), "stage shop 11 1 5700");
    ASSERT_NE(left, lines.end());
    const auto menu =
        std::find_if(left, lines.end(), [](const std::string& l) { return l.rfind("stage menu ", 0) == 0; });
    ASSERT_NE(menu, lines.end()) << trace;
    EXPECT_EQ(*menu, "stage menu unit 24 16 18");

    // The members' shop (90): the first row (1500) once, then refused (10).
    const std::vector<std::string> members = Picked(lines, {"stage shop 90 "});
    const std::vector<std::string> refused = {"stage shop 90 1 5700",  "stage shop 90 2 5700", "stage shop 90 8 5700",
                                              "stage shop 90 6 4200",  "stage shop 90 2 4200", "stage shop 90 8 4200",
                                              "stage shop 90 10 4200", "stage shop 90 2 4200", "stage shop 90 1 4200"};
    EXPECT_EQ(members, refused) << trace;

    // The arena: the greeting, the offer of 610, yes, the fight, lost; the
    // bet taken, and the fighter has acted.
    const std::vector<std::string> arena = Picked(lines, {"stage arena ", "stage arrive 3 "});
    const std::vector<std::string> fought = {
        "stage arena 0 0 4200",   "stage arena 0 610 4200", "stage arena 1 610 4200", "stage arena 6 610 4200",
        "stage arena 2 610 4200", "stage arena 7 610 3590", "stage arrive 3 8 10"};
    EXPECT_EQ(arena, fought) << trace;

    for (int frame : {kPolite, kCasual, kGreeting, kRound}) {
        const std::vector<std::uint8_t> pixels = Pixels(Capture(frame));
        ASSERT_FALSE(pixels.empty()) << frame;
        EXPECT_GT(LitPixels(pixels), 640 * 480 / 4) << frame;
    }
    // The two voices say different words in the same window.
    EXPECT_NE(Pixels(Capture(kPolite)), Pixels(Capture(kCasual)));
}

} // namespace
