// The campaign from the title to its end in one run of the program (stepped
// clock, fixed seed and local time, battle animation off): a new game whose
// chapter 0 is a battle of one blow on map 0 (the leader beside a thief) won
// by the pad, chapter 0's own clear with its save screen (a slot written),
// chapter 1 begun, a soft reset to the title, continue and the slot loaded,
// chapter 1 played (the game's own text and map: its team screens left with
// their battle start, then won on its first turn by the leader seizing the
// throne), the chapter records, each unit's battle record, the staff roll, the
// ending and the title again.
//
// Long for a test (15,230 frames, most of them the fixed lengths of the
// records and the staff roll): it is the one run that shows the whole
// campaign joined up.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

constexpr int kSaveScreen = 1090, kTeamScreens = 2225, kRecords = 4270, kBattleRecord = 8670, kStaffRoll = 10910;
constexpr int kCampaignFrames = 15230;

// The pad, "FRAME BITS" lines: 1 down, 4 right, 8 up, 16 decide, 32 cancel, 128 X (held:
// messages pass), 3120 decide + cancel + L + R (held: the soft reset).
std::string CampaignPadScript()
{
    std::string s = "# frame bits\n0 0\n";
    auto hold = [&](int from, int bits, int to) {
        s += std::to_string(from) + " " + std::to_string(bits) + "\n" + std::to_string(to) + " 0\n";
    };
    auto tap = [&](int frame, int bits) { hold(frame, bits, frame + 4); };
    tap(200, 8);   // the title's cursor to the new game
    tap(210, 16);  // new game
    tap(720, 16);  // the leader
    tap(750, 16);  // its own cell: the unit menu
    tap(780, 16);  // attack: the forecast
    tap(810, 16);  // strike: the thief falls, the enemy is routed
    hold(980, 128, 1060); // the clear's messages
    tap(1080, 16); // the save screen: page 1
    tap(1100, 16); // slot 1: written
    tap(1120, 32); // back to the page list
    tap(1140, 32); // to the exit row
    tap(1160, 16); // leave: chapter 1
    hold(1280, 3120, 1480); // the soft reset
    tap(1500, 16); // to the title
    tap(1580, 16); // continue
    tap(1680, 16); // the slot written before
    hold(1760, 128, 2200); // chapter 1's first messages
    for (int frame : {2230, 2238, 2246, 2254}) tap(frame, 1); // its team screens: down to
    tap(2262, 16);                                              // the battle start, and start it
    hold(2280, 128, 2550); // its messages and walks
    tap(2600, 16); // the leader
    tap(2620, 4);  // the cursor right
    tap(2630, 8);  // and up, onto the throne
    tap(2650, 16); // walk there
    tap(2740, 16); // seize, the first entry of its menu
    tap(2760, 16); // yes: the map is won
    s += "2810 128\n"; // chapter 1's clear, the records and the ending
    tap(15210, 16); // back to the title
    return s;
}

bool Picked(const std::string& line)
{
    for (const char* prefix : {"scene ", "save ", "load ", "chapter ", "play mode ", "play ending ", "play cmd ",
                               "battle ", "stage fall ", "stage phase ", "stage menu "}) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return line == "label STAGECLEAR" || line == "stage mode 34";
}

TEST_F(ProgramRunTest, TheCampaignRunsFromANewGameThroughASaveAndALoadToTheStaffRollAndBack)
{
    fs::remove(dir_ / "data2.dll");
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data2_campaign.dll", dir_ / "data2.dll");
    // Battle animation off, game speed 2, automatic turn end off.
    WriteFile(dir_ / "config.txt", "0\n2\n0\n1\n0\n0\n1\n50\n50\n0\n0\n");
    WriteFile(dir_ / "input.txt", CampaignPadScript());
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run =
        Run({"-lang=ja"}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                           {"TAVRIN_KIT_FRAMES", std::to_string(kCampaignFrames)},
                           {"TAVRIN_SEED", "5"},
                           {"TAVRIN_LOCAL_TIME", "2026-03-05-14-07"},
                           {"TAVRIN_KIT_TRACE", trace.string()},
                           {"TAVRIN_KIT_CAPTURE",
                            CaptureSpec({kSaveScreen, kTeamScreens, kRecords, kBattleRecord, kStaffRoll})}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> s;
    for (const std::string& line : SplitLines(ReadFile(trace))) {
        if (Picked(line)) s.push_back(line);
    }
    const std::string all = ReadFile(trace);

    // A new game: chapter 0's battle, its one player phase won by the blow.
    const int newGame = Find(s, "chapter 0");
    ASSERT_EQ(newGame, 0) << all;
    EXPECT_EQ(s[newGame + 1], "scene 1");
    const int phase = Find(s, "stage phase 1 1", newGame);
    ASSERT_GE(phase, 0) << all;
    const int blow = Find(s, "stage fall 113 5 4", phase);
    ASSERT_GE(blow, 0) << all;
    EXPECT_EQ(s[blow - 1].rfind("battle 0 113 ", 0), 0u) << s[blow - 1];
    EXPECT_EQ(s[blow + 1], "label STAGECLEAR");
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
    // Chapter 1's map: the leader seizes the throne in its first move.
    const int turn = Find(s, "stage phase 1 1", hti);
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

    // The save screen, the team screens' top menu, the chapter records, a
    // battle record and the staff roll's first section.
    for (int frame : {kSaveScreen, kTeamScreens, kRecords, kBattleRecord, kStaffRoll}) {
        const std::vector<std::uint8_t> picture = Pixels(Capture(frame));
        ASSERT_FALSE(picture.empty()) << frame;
        EXPECT_GT(LitPixels(picture), 2000) << frame;
    }
}

} // namespace
