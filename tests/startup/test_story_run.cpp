// Chapter 1 run by the program from the title: a copy of the runtime folder
// whose chapter 0 only lets the leader join and clears at once, so that a new
// game goes straight on to chapter 1, which fields the army, opens its
// preparation screens (left with their battle start), walks its units,
// closes up on the boss and hands over to the map battle, the leader on the
// plain far from the throne: his first menu offers no seize. The march to the
// throne is the chapter run's (test_chapter_one_run.cpp); the clear's records,
// staff roll, ending and title are the campaign run's (test_campaign_run.cpp).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

TEST_F(ProgramRunTest, ChapterOneFieldsTheArmyWalksItsUnitsAndHandsOverFarFromTheThrone)
{
    // The copy's data2.dll is a hard link to the runtime folder's: unlinked
    // first, never written through.
    fs::remove(dir_ / "data2.dll");
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data2_story.dll", dir_ / "data2.dll");
    // New game, then X held from frame 560: every message and wait is passed.
    // The preparation screens open at about frame 981: X let go, down four
    // times to the battle start, decide, then X again. On the map the leader
    // is chosen and stays where he stands: his menu opens.
    std::string input = "# frame bits\n0 0\n200 8\n204 0\n210 16\n214 0\n560 128\n990 0\n"
                        "1000 1\n1004 0\n1008 1\n1012 0\n1016 1\n1020 0\n1024 1\n1028 0\n"
                        "1032 16\n1036 0\n1040 128\n1350 0\n";
    for (const auto& [frame, bits] : std::vector<std::pair<int, int>>{{1400, 16}, {1420, 16}})
        input += std::to_string(frame) + " " + std::to_string(bits) + "\n" + std::to_string(frame + 4) + " 0\n";
    WriteFile(dir_ / "input.txt", input);
    constexpr int kCloseUp = 1140;     // the camera on the boss after MV3
    constexpr int kClearFrames = 1460; // the leader's first menu
    std::vector<std::string> story[2];
    for (int i = 0; i < 2; ++i) {
        const char* lang = i == 0 ? "-lang=ja" : "-lang=en";
        SCOPED_TRACE(lang);
        const fs::path trace = dir_ / ("trace-" + std::to_string(i) + ".txt");
        fs::remove_all(dir_ / "capture");
        fs::create_directories(dir_ / "capture");
        const ProgramRun run = Run({lang}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                            {"TAVRIN_KIT_FRAMES", std::to_string(kClearFrames)},
                                            {"TAVRIN_SEED", "7"},
                                            {"TAVRIN_KIT_TRACE", trace.string()},
                                            {"TAVRIN_KIT_CAPTURE", CaptureSpec({kCloseUp})}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::vector<std::string> lines = SplitLines(ReadFile(trace));
        for (const std::string& line : lines) {
            if (line.rfind("play cmd ", 0) == 0 || line.rfind("play walk ", 0) == 0 ||
                line.rfind("play handover ", 0) == 0 || line.rfind("play unit ", 0) == 0 ||
                line.rfind("play convoy ", 0) == 0 || line.rfind("chapter ", 0) == 0 || line == "play mode 13")
                story[i].push_back(line);
        }
        const std::vector<std::string>& s = story[i];
        const int chapterOne = Find(s, "chapter 1");
        ASSERT_GE(chapterOne, 0) << ReadFile(trace);
        // Chapter 0 walks a unit nobody has (its name in the box line is UTF-8):
        // its box, no walk, the script goes on.
        const int missing = Find(s, "play cmd MOV");
        ASSERT_GE(missing, 0);
        EXPECT_EQ(s[missing + 1], "play cmd CLR");
        EXPECT_LT(missing + 1, chapterOne);
        EXPECT_TRUE(Contains(run.output, "[messagebox] NOT FOUND ERROR: \xe8\xaa\xb0\xe3\x81\x8b")) << run.output;
        // HTI opens the preparation screens; their battle start lets the script go on.
        const int screens = Find(s, "play mode 13", chapterOne);
        EXPECT_GT(screens, Find(s, "play cmd HTI", chapterOne));
        EXPECT_GE(screens, 0);

        // Each walk ends where its command promises: MOV before the next
        // line runs, MV2's once WLK waits for them, MV4's before the next line.
        const int mov = Find(s, "play cmd MOV", chapterOne);
        ASSERT_GE(mov, 0);
        EXPECT_EQ(s[mov + 1], "play walk 3 6 11");
        EXPECT_EQ(s[mov + 2].rfind("play cmd ", 0), 0u);
        const int wlk = Find(s, "play cmd WLK", mov);
        ASSERT_GE(wlk, 0);
        EXPECT_EQ(s[wlk - 1], "play cmd MV2");
        EXPECT_EQ(s[wlk + 1], "play walk 118 12 6");
        EXPECT_EQ(s[wlk + 2], "play cmd BOS");

        // The hand-over: the leader on the first start cell with the door key
        // Galbas brought (120) beside his sword, the new allies
        // where they walked or stand (the bishop with the five staves, the
        // fallen scout), the boss (a general, not chapter 0's fallen boss)
        // inside the keep with its lance equipped, the convoy's items.
        const int handover = Find(s, "play handover 1 1000", chapterOne);
        ASSERT_GE(handover, 0) << ReadFile(trace);
        ASSERT_GT(static_cast<int>(s.size()), handover + 11);
        EXPECT_EQ(s[handover + 1].rfind("play unit 0 5 11 0 ", 0), 0u) << s[handover + 1];
        EXPECT_NE(s[handover + 1].find(",120"), std::string::npos) << s[handover + 1];
        EXPECT_EQ(s[handover + 2], "play unit 3 6 11 0 33 0 4 *11,115") << "its axe equipped, the master proof";
        EXPECT_EQ(s[handover + 3], "play unit 20 4 10 0 29 0 4 47,48,49,52,46");
        EXPECT_EQ(s[handover + 4].rfind("play unit 48 3 10 0 ", 0), 0u) << s[handover + 4];
        EXPECT_EQ(s[handover + 5].rfind("play unit 32 4 11 0 ", 0), 0u) << s[handover + 5];
        EXPECT_EQ(s[handover + 6], "play unit 2 7 9 0 0 0 4 -") << "the fallen scout";
        EXPECT_EQ(s[handover + 7].rfind("play unit 115 12 3 1 ", 0), 0u) << s[handover + 7];
        EXPECT_NE(s[handover + 7].find(",*8"), std::string::npos) << "its lance equipped";
        EXPECT_EQ(s[handover + 11], "play convoy - - - - - 15 105");

        const std::vector<std::uint8_t> closeUp = Pixels(Capture(kCloseUp));
        ASSERT_FALSE(closeUp.empty());
        EXPECT_GT(LitPixels(closeUp), 640 * 480 / 2); // the map near the boss

        // The first player phase: the leader's menu, where he stands, offers
        // no seize.
        std::vector<std::string> battle;
        for (int n = Find(lines, "play handover 1 1000"); n >= 0 && n < static_cast<int>(lines.size()); ++n) {
            const std::string& line = lines[n];
            if (line.rfind("stage phase ", 0) == 0 || line.rfind("stage menu ", 0) == 0 || line == "stage mode 33" ||
                line == "stage mode 34" || line.rfind("label ", 0) == 0 || line == "play cmd CL2")
                battle.push_back(line);
        }
        EXPECT_EQ(battle, (std::vector<std::string>{"stage phase 1 1", "stage menu unit 16 14 17 18"}))
            << ReadFile(trace);
    }
    EXPECT_EQ(story[0], story[1]) << "the same chapter in both languages";
}

} // namespace

namespace {

using namespace startuptest;

TEST_F(ProgramRunTest, ChapterOnesScreensShopForTheLeaderStartTheBattleAndTheUnitListSorts)
{
    fs::remove(dir_ / "data2.dll");
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data2_story.dll", dir_ / "data2.dll");
    // The screens open at about frame 981: the shop (down twice, decide),
    // "買う", the leader as customer, the first row bought; back out with
    // cancel three times; down twice more to the battle start, decide; then
    // X held through the rest of the start. In the first player phase: up
    // twice to an empty cell, its turn menu's "部隊表"; Y four times (the
    // pages and back to the first), right to "ＨＰ" and decide twice.
    WriteFile(dir_ / "input.txt",
              "# frame bits\n0 0\n200 8\n204 0\n210 16\n214 0\n560 128\n990 0\n1000 1\n1004 0\n1008 1\n1012 0\n"
              "1016 16\n1020 0\n1050 16\n1054 0\n1060 16\n1064 0\n1090 16\n1094 0\n1100 16\n1104 0\n1130 16\n"
              "1134 0\n1140 32\n1144 0\n1150 32\n1154 0\n1160 32\n1164 0\n1200 1\n1204 0\n1208 1\n1212 0\n"
              "1220 16\n1224 0\n1230 128\n1560 0\n1575 8\n1579 0\n1583 8\n1587 0\n1595 16\n1599 0\n1615 16\n"
              "1619 0\n1635 256\n1639 0\n1645 256\n1649 0\n1655 256\n1659 0\n1665 256\n1669 0\n1675 4\n1679 0\n"
              "1683 4\n1687 0\n1691 4\n1695 0\n1699 4\n1703 0\n1707 16\n1711 0\n1717 16\n1721 0\n");
    constexpr int kShopMenu = 1045, kConfirm = 1095;
    // The unit list's four pages, the first again, the sorted list.
    const std::vector<int> kListPages{1630, 1640, 1650, 1660, 1670, 1735};
    std::vector<int> captured{kShopMenu, kConfirm};
    captured.insert(captured.end(), kListPages.begin(), kListPages.end());
    for (int i = 0; i < 2; ++i) {
        const char* lang = i == 0 ? "-lang=ja" : "-lang=en";
        SCOPED_TRACE(lang);
        const fs::path trace = dir_ / ("trace-" + std::to_string(i) + ".txt");
        fs::remove_all(dir_ / "capture");
        fs::create_directories(dir_ / "capture");
        const ProgramRun run = Run({lang}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                            {"TAVRIN_KIT_FRAMES", "1745"},
                                            {"TAVRIN_SEED", "7"},
                                            {"TAVRIN_KIT_TRACE", trace.string()},
                                            {"TAVRIN_KIT_CAPTURE", CaptureSpec(captured)}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> s;
        for (const std::string& line : SplitLines(ReadFile(trace))) {
            if (line.rfind("stage shop ", 0) == 0 || line.rfind("play mode 1", 0) == 0 ||
                line.rfind("play handover ", 0) == 0 || line.rfind("play unit 0 ", 0) == 0 ||
                line == "music 60010 SND" || line == "stage mode 12" || line.rfind("stage sort ", 0) == 0)
                s.push_back(line);
        }
        const int screens = Find(s, "play mode 13");
        ASSERT_GE(screens, 0) << ReadFile(trace);
        EXPECT_EQ(s[screens + 1], "music 60010 SND");
        const int bought = Find(s, "stage shop -1 6 700", screens);
        EXPECT_GT(bought, Find(s, "stage shop -1 8 1000", screens));
        EXPECT_GT(Find(s, "stage shop -1 1 700", bought), bought);
        const int handover = Find(s, "play handover 1 700", bought);
        ASSERT_GE(handover, 0) << ReadFile(trace);
        EXPECT_EQ(s[handover + 1], "play unit 0 5 11 0 18 0 4 1,105,120")
            << "the leader with its purchase and the door key";
        // The list of the party sorted by HP, largest first, then
        // smallest first: the axeman (33), the bishop (29), the commando
        // (23), the leader (18), the dancer (16) and the fallen scout (0).
        const int list = Find(s, "stage mode 12", handover);
        ASSERT_GE(list, 0) << ReadFile(trace);
        ASSERT_GT(static_cast<int>(s.size()), list + 2);
        EXPECT_EQ(s[list + 1], "stage sort 0 4 3,20,32,0,48,2");
        EXPECT_EQ(s[list + 2], "stage sort 0 4 2,48,0,32,20,3");
        for (int frame : kListPages) {
            const std::vector<std::uint8_t> shot = Pixels(Capture(frame));
            ASSERT_FALSE(shot.empty()) << frame;
            EXPECT_GT(LitPixels(shot), 640 * 480 / 4) << frame;
        }
        for (int frame : {kShopMenu, kConfirm}) {
            const std::vector<std::uint8_t> shot = Pixels(Capture(frame));
            ASSERT_FALSE(shot.empty()) << frame;
            EXPECT_GT(LitPixels(shot), 640 * 480 / 4) << frame;
        }
    }
}

} // namespace
