// A small battle played by the program from the title: a copy of the runtime
// folder whose chapter 0 is a fixture (the leader, a type-C fighter on a fort,
// a soldier, a thief by a village, a reinforcement) on a fixture map whose
// script logs every cell change. The recorded pad selects the leader, walks it
// beside the fighter, attacks, and ends two turns through the turn menu.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

// Line i, or an empty line past the end.
std::string At(const std::vector<std::string>& lines, int i)
{
    return i >= 0 && i < static_cast<int>(lines.size()) ? lines[i] : std::string();
}

bool Starts(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The pad: new game; the leader chosen, three cells right, decide (walk),
// decide (attack), decide (strike); the turn menu from the cell below and its
// fifth entry; decide tapped through the computer's phase (defeat lines);
// the second turn ended the same way.
std::string PadScript()
{
    std::string s = "# frame bits\n0 0\n";
    auto tap = [&](int frame, int bits) {
        s += std::to_string(frame) + " " + std::to_string(bits) + "\n" + std::to_string(frame + 4) + " 0\n";
    };
    tap(200, 8);
    tap(210, 16);
    tap(720, 16);
    for (int f : {740, 752, 764}) tap(f, 4);
    tap(790, 16);
    tap(820, 16);
    tap(860, 16);
    auto endTurn = [&](int from) {
        tap(from, 1);
        tap(from + 20, 16);
        for (int i = 0; i < 4; ++i) tap(from + 40 + 12 * i, 1);
        tap(from + 90, 16);
    };
    endTurn(1010);
    for (int f = 1400; f < 1900; f += 10) tap(f, 16);
    endTurn(2020);
    return s;
}

constexpr int kUnitMenu = 810;
constexpr int kForecast = 850;
constexpr int kFrames = 2520;

class BattleRunTest : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        // The copy's data2.dll and map.bin are hard links or copies of the
        // runtime folder's: unlinked first, never written through.
        fs::remove(dir_ / "data2.dll");
        fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data2_battle.dll", dir_ / "data2.dll");
        fs::remove(dir_ / "map.bin");
        fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "map_battle.bin", dir_ / "map.bin");
        // Battle animation off, game speed 2, automatic turn end off.
        WriteFile(dir_ / "config.txt", "0\n2\n0\n1\n0\n0\n1\n50\n50\n0\n0\n");
        WriteFile(dir_ / "input.txt", PadScript());
    }

    std::vector<std::string> Play(const char* lang, int frames, const std::string& trace, const std::string& mapLog)
    {
        const ProgramRun run = Run({lang}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                            {"TAVRIN_KIT_FRAMES", std::to_string(frames)},
                                            {"TAVRIN_SEED", "3"},
                                            {"TAVRIN_KIT_TRACE", (dir_ / trace).string()},
                                            {"MAP_CHANGE_LOG", (dir_ / mapLog).string()},
                                            {"TAVRIN_KIT_CAPTURE", CaptureSpec({kUnitMenu, kForecast})}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> picked;
        for (const std::string& line : SplitLines(ReadFile(dir_ / trace))) {
            if (Starts(line, "stage ") && !Starts(line, "stage mode ")) picked.push_back(line);
            else if (line == "stage mode 15" || line == "stage mode 4" || line == "stage mode 10")
                picked.push_back(line);
            else if (Starts(line, "battle ")) picked.push_back(line);
        }
        return picked;
    }
};

TEST_F(BattleRunTest, TwoTurnsOfWalkingFightingAndTheComputersPhase)
{
    const std::vector<std::string> s = Play("-lang=ja", kFrames, "trace-ja.txt", "map-ja.txt");
    const std::string all = ReadFile(dir_ / "trace-ja.txt");

    // The phases alternate, two turns ended through the turn menu.
    std::vector<std::string> phases;
    for (const std::string& line : s) {
        if (Starts(line, "stage phase ")) phases.push_back(line);
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"stage phase 1 1", "stage phase 0 1", "stage phase 1 2",
                                                "stage phase 0 2", "stage phase 1 3"}))
        << all;
    const int turn1 = Find(s, "stage phase 1 1"), cpu1 = Find(s, "stage phase 0 1");
    const int turn2 = Find(s, "stage phase 1 2"), cpu2 = Find(s, "stage phase 0 2");
    ASSERT_TRUE(turn1 >= 0 && cpu1 > turn1 && turn2 > cpu1 && cpu2 > turn2) << all;

    // The leader walks beside the fighter; its menu offers the attack first;
    // the forecast, the battle and the weapon line follow.
    const int walk = Find(s, "stage mode 15", turn1);
    ASSERT_GE(walk, 0) << all;
    EXPECT_EQ(At(s, walk + 1), "stage menu unit 10 16 17 18");
    EXPECT_EQ(At(s, walk + 2), "stage mode 10");
    EXPECT_EQ(At(s, walk + 3).rfind("battle 0 112 ", 0), 0u) << At(s, walk + 3);
    EXPECT_EQ(At(s, walk + 4).rfind("stage weapon 0 0 ", 0), 0u) << At(s, walk + 4);
    EXPECT_EQ(At(s, walk + 5), "stage arrive 0 4 3");
    // The turn menu's five entries, its "ターン終了" the end of each player phase.
    for (const int from : {turn1, turn2}) {
        const int menu = Find(s, "stage menu turn 12 57 9 13 4", from);
        ASSERT_GE(menu, 0) << all;
        EXPECT_EQ(At(s, menu + 1), "stage mode 4");
        EXPECT_LT(menu, from == turn1 ? cpu1 : cpu2);
    }

    // First computer phase: the fighter on its fort healed (side 1); the
    // reinforcement placed once, acting only in the next phase.
    EXPECT_EQ(At(s, cpu1 + 1), "stage heal 5 3 1 6 14 30");
    EXPECT_EQ(At(s, cpu1 + 2), "stage engun 10 1 1");
    int engun = 0;
    for (const std::string& line : s) engun += Starts(line, "stage engun ") ? 1 : 0;
    EXPECT_EQ(engun, 1);
    EXPECT_EQ(Find(s, "stage think 10 1 0 4 3 -1 -1"), Find(s, "stage think 10 1 0 4 3 -1 -1", cpu2));
    EXPECT_GT(Find(s, "stage think 10 1 0 4 3 -1 -1"), cpu2);
    // The type-C fighter strikes from its own cell.
    EXPECT_EQ(At(s, cpu1 + 3), "stage think 5 3 1 5 3 4 3");
    EXPECT_EQ(At(s, cpu1 + 4), "stage mode 15");
    EXPECT_EQ(At(s, cpu1 + 5).rfind("battle 112 0 ", 0), 0u) << At(s, cpu1 + 5);
    // The soldier walks to the fallen fighter's cell and its battle starts at
    // the end of the walk.
    const int soldier = Find(s, "stage think 8 2 1 5 3 4 3", cpu1);
    ASSERT_GT(soldier, cpu1) << all;
    EXPECT_EQ(At(s, soldier + 1), "stage mode 15");
    EXPECT_EQ(At(s, soldier + 2).rfind("battle 118 0 ", 0), 0u) << At(s, soldier + 2);
    EXPECT_LT(soldier, turn2);
    // The thief walks to its village.
    const int thief = Find(s, "stage think 9 6 0 11 7 -1 -1", cpu1);
    ASSERT_GT(thief, soldier) << all;
    EXPECT_EQ(At(s, thief + 1), "stage mode 15");
    EXPECT_EQ(At(s, thief + 2), "stage arrive 113 11 7");
    std::vector<std::string> changes;
    for (const std::string& line : SplitLines(ReadFile(dir_ / "map-ja.txt"))) {
        if (Starts(line, "set ")) changes.push_back(line);
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"set 3 11 7 0", "set 2 11 7 322"}));

    // Second player phase: the leader on its fort healed (side 0).
    EXPECT_EQ(At(s, turn2 + 1), "stage heal 4 3 0 5 18 26");

    // The unit menu and the forecast, drawn.
    const std::vector<std::uint8_t> menu = Pixels(Capture(kUnitMenu));
    const std::vector<std::uint8_t> forecast = Pixels(Capture(kForecast));
    ASSERT_FALSE(menu.empty());
    ASSERT_FALSE(forecast.empty());
    EXPECT_GT(LitPixels(forecast, 430, 100, 635, 330), 205 * 230 / 3);
    EXPECT_NE(menu, forecast);

    // The same walk and forecast in English, with its own words.
    const fs::path jaForecast = dir_ / "forecast-ja.png";
    fs::copy_file(Capture(kForecast), jaForecast);
    fs::remove_all(dir_ / "capture");
    fs::create_directories(dir_ / "capture");
    const std::vector<std::string> en = Play("-lang=en", kForecast + 1, "trace-en.txt", "map-en.txt");
    const int enWalk = Find(en, "stage mode 15");
    ASSERT_GE(enWalk, 0);
    EXPECT_EQ(std::vector<std::string>(en.begin() + enWalk, en.end()),
              (std::vector<std::string>{At(s, walk), At(s, walk + 1), At(s, walk + 2)}));
    EXPECT_NE(Pixels(Capture(kForecast)), Pixels(jaForecast));
}

} // namespace
