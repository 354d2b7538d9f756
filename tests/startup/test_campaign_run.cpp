// The campaign from the title to its end in one run of the program (stepped
// clock, fixed seed and local time): a chapter 0 battle won (the suspend slot
// of the save tests, whose map holds no enemy: its first stage check clears
// it), chapter 0's clear with the save screen (a slot written), chapter 1
// begun, a soft reset to the title, continue and the slot loaded, chapter 1
// cleared (a text library whose chapter 1 goes straight to its clear), the
// chapter records, each unit's battle record, the staff roll, the ending and
// the title again.
//
// Long for a test (14,060 frames, most of them the fixed lengths of the
// records and the staff roll; about 30 s of CPU): it is the one run that
// shows the whole campaign joined up.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"

namespace {

using namespace startuptest;

// The index of the first line equal to `line` at or after `from`; -1 when none.
int Find(const std::vector<std::string>& lines, const std::string& line, int from = 0)
{
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
        if (lines[i] == line) return i;
    }
    return -1;
}

TEST_F(ProgramRunTest, TheCampaignRunsFromTheTitleThroughASaveAndALoadToTheStaffRollAndBack)
{
    fs::remove(dir_ / "data2.dll");
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data2_campaign.dll", dir_ / "data2.dll");
    fs::create_directories(dir_ / "savedata");
    for (const char* s : {"ge.dat", "pp2.dat", "pp3.dat", "pp4.dat", "eng.dat", "itm.dat", "other.dat",
                          "_data400.txt", "_data401.txt", "_data500.txt"}) {
        fs::copy_file(fs::path(TAVRIN_GOLDEN_DIR) / (std::string("1000") + s),
                      dir_ / "savedata" / (std::string("1000") + s));
    }
    // Frame, pad bits: 16 decide, 32 cancel, 128 X (held: messages pass),
    // 3120 decide + cancel + L + R (held: the soft reset).
    WriteFile(dir_ / "input.txt", "# frame bits\n"
                                  "0 0\n"
                                  "200 16\n204 0\n"       // resume the suspended battle
                                  "330 128\n600 0\n"      // the clear's messages
                                  "700 16\n704 0\n"       // the save screen: page 1
                                  "720 16\n724 0\n"       // slot 1: written
                                  "740 32\n744 0\n"       // back to the page list
                                  "760 32\n764 0\n"       // to the exit row
                                  "780 16\n784 0\n"       // leave: chapter 1
                                  "900 3120\n1100 0\n"    // the soft reset
                                  "1120 16\n1124 0\n"     // to the title
                                  "1200 16\n1204 0\n"     // continue
                                  "1300 16\n1304 0\n"     // the slot written before
                                  "1700 128\n"            // chapter 1's clear, the records and the ending
                                  "14000 16\n14004 0\n"); // back to the title
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run = Run({"-lang=ja"}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                              {"TAVRIN_KIT_FRAMES", "14060"},
                                              {"TAVRIN_SEED", "5"},
                                              {"TAVRIN_LOCAL_TIME", "2026-03-05-14-07"},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"TAVRIN_KIT_TRACE", trace.string()},
                                              {"TAVRIN_KIT_CAPTURE", CaptureSpec({700, 3000, 7300, 8500})}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> s;
    for (const std::string& line : SplitLines(ReadFile(trace))) {
        if (line.rfind("scene ", 0) == 0 || line.rfind("save ", 0) == 0 || line.rfind("load ", 0) == 0 ||
            line.rfind("chapter ", 0) == 0 || line.rfind("play mode ", 0) == 0 ||
            line.rfind("play ending ", 0) == 0 || line.rfind("play cmd ", 0) == 0 || line == "label STAGECLEAR")
            s.push_back(line);
    }
    const std::string all = ReadFile(trace);
    // Chapter 0 won, saved, chapter 1 begun.
    const int cleared = Find(s, "label STAGECLEAR");
    ASSERT_GE(cleared, 0) << all;
    const int sav = Find(s, "play cmd SAV", cleared);
    ASSERT_GE(sav, 0) << all;
    EXPECT_EQ(s[sav + 1], "play mode 5");
    const int saved = Find(s, "save 0 ok", sav);
    ASSERT_GE(saved, 0) << all;
    const int clr = Find(s, "play cmd CLR", saved);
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
    // Chapter 1 cleared, the records, the roll, the ending, the title.
    const int cl2 = Find(s, "play cmd CL2", story);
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

    // The save screen, the chapter records, the leader's battle record and
    // the staff roll's first section.
    for (int frame : {700, 3000, 7300, 8500}) {
        const std::vector<std::uint8_t> picture = Pixels(Capture(frame));
        ASSERT_FALSE(picture.empty()) << frame;
        EXPECT_GT(LitPixels(picture), 2000) << frame;
    }
}

} // namespace
