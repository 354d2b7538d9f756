// The campaign from the title to its end in one run of the program (stepped
// clock, fixed seed and local time, battle animation off, the fastest
// messages): a new game of the game's own chapter 0 played whole by the pad
// (the leader's rapier fells the boss, the healer's staff, the computer's
// phases with the boss's soldiers and the reinforcement, a level-up, the
// rout over five player phases), chapter 0's clear with its save screen (a
// slot written), chapter 1 begun, a soft reset to the title, continue and the
// slot loaded, chapter 1 played (its team screens left with their battle
// start, then won on its third turn by the leader, who marches up the road,
// opens the keep's door and seizes the throne), the chapter records, each
// unit's battle record, the staff roll, the ending and the title again.
//
// Long for a test (23,800 frames, a quarter of them chapter 0's battle, most
// of the rest the fixed lengths of the records and the staff roll): it is the
// one run that shows the whole campaign joined up.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

// The run's own names, apart from the other program runs of this test program.
namespace campaignrun {

constexpr int kBossBattle = 905, kLevelUp = 2260, kSaveScreen = 6428, kTeamScreens = 7500, kRecords = 9976,
              kBattleRecord = 15400, kStaffRoll = 19300;
constexpr int kCampaignFrames = 23800;
// Chapter 0's clear; chapter 1 starts as it did after the short chapter 0
// this run once had, so the rest of the run is shifted by this much.
constexpr int kShift = 5338;

constexpr int kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kDecide = 16, kX = 128;

// Chapter 0 as a player wins it: taps (frame, bits) from the first player
// phase (frame 733, the cursor on the leader) to the last blow.
const std::vector<std::pair<int, int>> kChapterZero = {
    // Turn 1: the leader steps right and strikes the boss, who falls to the
    // rapier (his defeat line, his last words); the healer walks beside the
    // leader and heals it; the turn ends from the boss's empty cell.
    {760, kDecide},
    {780, kRight},
    {800, kDecide},
    {860, kDecide},
    {890, kDecide},
    {920, kDecide},
    {1000, kDecide},
    {1030, kDecide},
    {1170, kLeft},
    {1190, kLeft},
    {1210, kLeft},
    {1230, kDown},
    {1250, kDecide},
    {1270, kRight},
    {1290, kUp},
    {1310, kDecide},
    {1340, kDecide},
    {1370, kDecide},
    {1400, kDecide},
    {1590, kUp},
    {1610, kDecide},
    {1630, kDown},
    {1650, kDown},
    {1670, kDown},
    {1690, kDown},
    {1710, kDecide},
    // The computer's phase: the reinforcement enters, a soldier and a
    // mercenary strike the leader, whose counter fells the soldier; its
    // level-up is confirmed. The thief loots the village.
    {2300, kDecide},
    // Turn 2: the archer shoots the mercenary from two cells, the leader
    // fells it, the healer heals the leader; the turn ends.
    {2460, kLeft},
    {2480, kLeft},
    {2500, kUp},
    {2530, kDecide},
    {2550, kRight},
    {2570, kRight},
    {2600, kDecide},
    {2640, kDecide},
    {2670, kDecide},
    {2790, kUp},
    {2810, kDecide},
    {2830, kDecide},
    {2860, kDecide},
    {2890, kDecide},
    {3020, kUp},
    {3040, kLeft},
    {3060, kDecide},
    {3080, kDecide},
    {3110, kDecide},
    {3140, kDecide},
    {3170, kDecide},
    {3370, kRight},
    {3390, kDecide},
    {3410, kDown},
    {3430, kDown},
    {3450, kDown},
    {3470, kDown},
    {3490, kDecide},
    // Turn 3 (the fighter struck at the archer and missed): the archer steps
    // aside and fells the fighter (its defeat line); the turn ends.
    {3900, kUp},
    {3930, kDecide},
    {3950, kRight},
    {3980, kDecide},
    {4020, kDecide},
    {4050, kDecide},
    {4150, kDecide},
    {4270, kDecide},
    {4290, kDown},
    {4310, kDown},
    {4330, kDown},
    {4350, kDown},
    {4370, kDecide},
    // Turn 4: the archer and the leader fell the soldier beside them; the
    // knight rides to the thief, back from the lake village it looted, and
    // wounds it; the turn ends.
    {4770, kRight},
    {4790, kUp},
    {4810, kDecide},
    {4830, kUp},
    {4860, kDecide},
    {4900, kDecide},
    {4930, kDecide},
    {5050, kLeft},
    {5070, kDecide},
    {5090, kDecide},
    {5120, kDecide},
    {5150, kDecide},
    {5330, kLeft},
    {5350, kLeft},
    {5370, kLeft},
    {5390, kLeft},
    {5420, kDecide},
    {5440, kRight},
    {5450, kRight},
    {5460, kRight},
    {5470, kRight},
    {5480, kRight},
    {5490, kDown},
    {5500, kDown},
    {5520, kDecide},
    {5545, kDecide},
    {5565, kDecide},
    {5700, kUp},
    {5720, kDecide},
    {5740, kDown},
    {5750, kDown},
    {5760, kDown},
    {5770, kDown},
    {5790, kDecide},
    // Turn 5: the party's thief steps beside the wounded thief, who made for
    // the northern village, and fells it: the rout.
    {6070, kLeft},
    {6080, kLeft},
    {6090, kLeft},
    {6100, kLeft},
    {6115, kDecide},
    {6130, kRight},
    {6145, kDecide},
    {6175, kDecide},
    {6195, kDecide},
};

// Chapter 1 as its leader wins it, taps (frame after chapter 0's clear,
// bits) from its first player phase (the cursor on the leader): turn 1, two
// cells right and five up the road, wait, the turn ends; in the computer's
// phase the warrior and the soldier strike him, his counter fells the
// soldier and his level-up is confirmed. Turn 2: up the road to the keep's
// door, which his key opens; the turn ends. Turn 3: through the door onto
// the throne, the seize and yes: the map is won.
const std::vector<std::pair<int, int>> kChapterOne = {
    {2600, kDecide}, {2615, kRight},  {2625, kRight},  {2635, kUp},     {2645, kUp},     {2655, kUp},
    {2665, kUp},     {2675, kUp},     {2690, kDecide}, {2715, kUp},     {2730, kDecide}, {2750, kUp},
    {2770, kDecide}, {2790, kDown},   {2800, kDown},   {2810, kDown},   {2820, kDown},   {2840, kDecide},
    {3555, kDecide}, {3700, kDecide}, {3715, kUp},     {3725, kUp},     {3735, kUp},     {3745, kUp},
    {3755, kRight},  {3765, kRight},  {3775, kRight},  {3790, kDecide}, {3815, kDecide}, {3840, kUp},
    {3860, kDecide}, {3880, kDown},   {3890, kDown},   {3900, kDown},   {3910, kDown},   {3930, kDecide},
    {4380, kDecide}, {4395, kRight},  {4405, kRight},  {4415, kRight},  {4430, kDecide}, {4455, kDecide},
    {4475, kDecide},
};

// The pad, "FRAME BITS" lines: 1 down, 4 right, 8 up, 16 decide, 32 cancel, 128 X (held:
// messages pass), 3120 decide + cancel + L + R (held: the soft reset).
std::string CampaignPadScript()
{
    std::string s = "# frame bits\n0 0\n";
    auto hold = [&](int from, int bits, int to) {
        s += std::to_string(from) + " " + std::to_string(bits) + "\n" + std::to_string(to) + " 0\n";
    };
    auto tap = [&](int frame, int bits) { hold(frame, bits, frame + 4); };
    tap(200, 8);        // the title's cursor to the new game
    tap(210, 16);       // new game
    hold(560, kX, 740); // chapter 0's opening
    for (const auto& [frame, bits] : kChapterZero) tap(frame, bits);
    const int d = kShift;
    hold(d + 980, 128, d + 1060);                                 // the clear's messages
    tap(d + 1080, 16);                                            // the save screen: page 1
    tap(d + 1100, 16);                                            // slot 1: written
    tap(d + 1120, 32);                                            // back to the page list
    tap(d + 1140, 32);                                            // to the exit row
    tap(d + 1160, 16);                                            // leave: chapter 1
    hold(d + 1280, 3120, d + 1480);                               // the soft reset
    tap(d + 1500, 16);                                            // to the title
    tap(d + 1580, 16);                                            // continue
    tap(d + 1680, 16);                                            // the slot written before
    hold(d + 1760, 128, d + 2200);                                // chapter 1's first messages
    for (int frame : {2230, 2238, 2246, 2254}) tap(d + frame, 1); // its team screens: down to
    tap(d + 2262, 16);                                            // the battle start, and start it
    hold(d + 2280, 128, d + 2550);                                // its messages and walks
    for (const auto& [frame, bits] : kChapterOne) tap(d + frame, bits);
    s += std::to_string(d + 4500) + " 128\n"; // chapter 1's clear, the records and the ending
    tap(kCampaignFrames - 20, 16);            // back to the title
    return s;
}

bool Picked(const std::string& line)
{
    for (const char* prefix : {"scene ", "save ", "load ", "chapter ", "play mode ", "play ending ", "play cmd ",
                               "battle ", "stage fall ", "stage phase ", "stage menu "}) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return line == "label STAGECLEAR" || line == "stage mode 34" || line.rfind("levelup ", 0) == 0 ||
           line.rfind("stage engun ", 0) == 0 || line.rfind("strike 7 ", 0) == 0 || line.rfind("staff ", 0) == 0;
}

} // namespace campaignrun

TEST_F(ProgramRunTest, TheCampaignRunsFromANewGameThroughASaveAndALoadToTheStaffRollAndBack)
{
    using namespace campaignrun;
    // Battle animation off, game speed 2, the fastest messages, automatic turn end off.
    WriteFile(dir_ / "config.txt", "0\n2\n2\n1\n0\n0\n1\n50\n50\n0\n0\n");
    WriteFile(dir_ / "input.txt", CampaignPadScript());
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run =
        Run({"-lang=ja"}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                           {"TAVRIN_KIT_FRAMES", std::to_string(kCampaignFrames)},
                           {"TAVRIN_SEED", "5"},
                           {"TAVRIN_LOCAL_TIME", "2026-03-05-14-07"},
                           {"TAVRIN_KIT_TRACE", trace.string()},
                           {"TAVRIN_KIT_CAPTURE", CaptureSpec({kBossBattle, kLevelUp, kSaveScreen, kTeamScreens,
                                                               kRecords, kBattleRecord, kStaffRoll})}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> s;
    for (const std::string& line : SplitLines(ReadFile(trace))) {
        if (Picked(line)) s.push_back(line);
    }
    const std::string all = ReadFile(trace);

    // A new game: chapter 0's shipped battle. The boss strikes back and falls
    // in the first player phase; the computer's phases bring the
    // reinforcement and a level-up; the healer heals; four player phases end
    // in the rout, the thief's fall.
    const int newGame = Find(s, "chapter 0");
    ASSERT_EQ(newGame, 0) << all;
    EXPECT_EQ(s[newGame + 1], "scene 1");
    const int phase = Find(s, "stage phase 1 1", newGame);
    ASSERT_GE(phase, 0) << all;
    const int boss = Find(s, "stage fall 7 6 4", phase);
    ASSERT_GE(boss, 0) << all;
    bool counter = false;
    for (int i = Find(s, "battle 0 7 3", phase); i >= 0 && i < boss; ++i)
        counter = counter || s[i].rfind("strike 7 0 ", 0) == 0;
    EXPECT_TRUE(counter) << "the boss strikes back";
    EXPECT_LT(boss, Find(s, "stage phase 0 1", phase));
    const int engun = Find(s, "stage engun 15 3 1", boss);
    EXPECT_GT(engun, Find(s, "stage phase 0 1", boss));
    EXPECT_GT(Find(s, "levelup 0 2", engun), engun);
    EXPECT_GE(Find(s, "staff 1 0 15", phase), 0);
    const int lastPhase = Find(s, "stage phase 1 5", engun);
    ASSERT_GE(lastPhase, 0) << all;
    const int blow = Find(s, "stage fall 113 2 5", lastPhase);
    ASSERT_GE(blow, 0) << all;
    EXPECT_EQ(s[blow - 1], "battle 113 113 2");
    EXPECT_EQ(s[blow + 1], "label STAGECLEAR");
    for (const char* fallen : {"stage fall 118 5 5", "stage fall 105 5 5", "stage fall 112 5 2", "stage fall 118 6 4"})
        EXPECT_GT(Find(s, fallen, boss), boss) << fallen;
    // Chapter 0's clear: saved, then chapter 1 begun.
    const int sav = Find(s, "play cmd SAV", blow);
    ASSERT_GE(sav, 0) << all;
    EXPECT_EQ(s[sav + 1], "play mode 5");
    EXPECT_EQ(s[sav + 2], "save 0 ok");
    const int clr = Find(s, "play cmd CLR", sav);
    ASSERT_GE(clr, 0);
    EXPECT_EQ(s[clr + 1], "chapter 1");
    // The soft reset, continue, the slot.
    const int reset = Find(s, "play mode 15", clr);
    ASSERT_GE(reset, 0) << all;
    EXPECT_EQ(s[reset + 1], "scene 0");
    EXPECT_EQ(s[reset + 2], "scene 2");
    const int loaded = Find(s, "load 0 ok", reset);
    ASSERT_GE(loaded, 0) << all;
    const int story = Find(s, "scene 1", loaded);
    ASSERT_GE(story, 0);
    EXPECT_EQ(Find(s, "chapter 1", loaded), story - 1) << "the slot goes on with chapter 1";
    // Chapter 1's team screens open after the glide to the leader; their
    // battle start lets the chapter's text go on.
    const int hti = Find(s, "play cmd HTI", story);
    ASSERT_GE(hti, 0) << all;
    EXPECT_EQ(s[hti + 1], "play mode 14");
    EXPECT_EQ(s[hti + 2], "play mode 13");
    EXPECT_EQ(s[hti + 3], "play mode 0");
    // Chapter 1's map: the leader marches up the road, opens the keep's
    // door on his second turn and seizes the throne on his third.
    const int first = Find(s, "stage phase 1 1", hti);
    ASSERT_GE(first, 0) << all;
    EXPECT_EQ(s[first + 1], "stage menu unit 16 17 18") << "far from the throne: no seize";
    const int second = Find(s, "stage phase 1 2", first);
    ASSERT_GE(second, 0) << all;
    EXPECT_EQ(s[second + 1], "stage menu unit 47 16 17 18") << "the door beside him";
    const int turn = Find(s, "stage phase 1 3", second);
    ASSERT_GE(turn, 0) << all;
    EXPECT_EQ(s[turn + 1], "stage menu unit 33 16 17 18");
    EXPECT_EQ(s[turn + 2], "stage mode 34");
    EXPECT_EQ(s[turn + 3], "label STAGECLEAR");
    // Chapter 1 cleared, the records, the roll, the ending, the title.
    const int cl2 = Find(s, "play cmd CL2", turn);
    ASSERT_GE(cl2, 0) << all;
    const int records = Find(s, "play mode 17", cl2);
    ASSERT_GE(records, 0) << all;
    EXPECT_EQ(s[records - 1], "play cmd SNR");
    const int battleRecords = Find(s, "play mode 18", records);
    ASSERT_EQ(battleRecords, records + 1) << all;
    const int roll = Find(s, "play mode 6", battleRecords);
    ASSERT_EQ(roll, battleRecords + 1) << all;
    EXPECT_EQ(s[roll + 1], "play mode 0");
    EXPECT_EQ(s[roll + 2], "play cmd YKR");
    ASSERT_GT(static_cast<int>(s.size()), roll + 3);
    EXPECT_EQ(s[roll + 3].rfind("play ending ENDING_", 0), 0u) << s[roll + 3];
    const int rst = Find(s, "play cmd RST", roll);
    ASSERT_GE(rst, 0) << all;
    EXPECT_EQ(s.back(), "scene 0") << all;

    // The boss's battle, the level-up, the save screen, the team screens'
    // top menu, the chapter records, a battle record and the staff roll's
    // first section.
    for (int frame : {kBossBattle, kLevelUp, kSaveScreen, kTeamScreens, kRecords, kBattleRecord, kStaffRoll}) {
        const std::vector<std::uint8_t> picture = Pixels(Capture(frame));
        ASSERT_FALSE(picture.empty()) << frame;
        EXPECT_GT(LitPixels(picture), 2000) << frame;
    }
}

} // namespace
