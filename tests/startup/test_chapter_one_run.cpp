// Chapter 1's commands met in play, run by the program from the title in both
// languages (stepped clock, fixed seed, battle animation off, the fastest
// messages): a copy of the runtime folder whose chapter 0 fields its army and
// is cleared at once (its bonds gain their point), so that a new game goes on
// to the shipped chapter 1. In the first turn Elliot talks with Dorante (their
// support conversation), Galbas changes class with the master proof, the
// commando takes the dancer's form, the bishop revives the fallen scout, the
// dancer dances for him and he warps Galbas among the enemies, who fells two
// of them in the computer's phase; in the second the bishop rescues Galbas,
// is danced for again and repairs his axe (and rises a level); in the third
// his mass heal mends Galbas. Each is checked by its trace lines and captured.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"
#include "win32/Sjis.h"

namespace {

using namespace startuptest;

namespace chapteronerun {

constexpr int kChapterOneFrames = 9500;

// Pad taps (frame, bits), each held four frames, from the title to the mass
// heal. Chapter 1's first player phase starts with the cursor on the leader.
const std::vector<std::pair<int, int>> kChapterOneTaps = {
    {200, kUp}, {210, kDecide}, // new game
    // Chapter 1's team screens: down to their battle start, and start it.
    {1150, kDown}, {1158, kDown}, {1166, kDown}, {1174, kDown}, {1182, kDecide},
    // Elliot (R twice from the leader) talks with Dorante beside him.
    {1800, kR}, {1830, kR}, {1870, kDecide}, {1900, kDecide}, {1930, kDecide}, {1960, kDecide},
    // Galbas walks beside the bishop and uses the master proof (the second
    // item); the class change screen is confirmed.
    {2250, kR}, {2280, kR}, {2320, kDecide}, {2350, kLeft}, {2370, kLeft}, {2390, kUp}, {2410, kUp},
    {2430, kDecide}, {2490, kDecide}, {2520, kDown}, {2550, kDecide}, {2580, kDecide}, {2780, kDecide},
    // The commando walks beside the dancer and transforms: its second
    // neighbour in the list, the dancer.
    {2860, kR}, {2890, kR}, {2920, kR}, {2960, kDecide}, {2990, kLeft}, {3010, kUp}, {3030, kUp},
    {3050, kDecide}, {3110, kDecide}, {3140, kDown}, {3170, kDecide},
    // The bishop (right of the dancer) revives the scout with the fourth
    // staff; the weapon level's message is passed.
    {3470, kRight}, {3510, kDecide}, {3540, kDecide}, {3570, kDecide}, {3600, kDown}, {3620, kDown},
    {3640, kDown}, {3670, kDecide}, {3710, kDecide}, {3960, kDecide},
    // The dancer (L from the scout) dances for the bishop.
    {4000, kL}, {4040, kDecide}, {4070, kDecide}, {4100, kDecide}, {4130, kDecide},
    // The bishop warps Galbas (his second target) five cells right and two up.
    {4430, kDecide}, {4460, kDecide}, {4490, kDecide}, {4520, kDecide}, {4560, kDown}, {4590, kDecide},
    {4630, kRight}, {4650, kRight}, {4670, kRight}, {4690, kRight}, {4710, kRight}, {4730, kUp}, {4750, kUp},
    {4770, kDecide},
    // The turn ends from an empty cell; the computer's defeat lines are passed.
    {5070, kUp}, {5090, kRight}, {5130, kDecide}, {5170, kDown}, {5190, kDown}, {5210, kDown}, {5230, kDown},
    {5250, kDecide},
    {5870, kDecide}, {5930, kDecide}, {5990, kDecide}, {6050, kDecide}, {6110, kDecide}, {6170, kDecide},
    // Turn 2: the bishop (L four times from the leader) rescues Galbas, the
    // sixth unit of his list.
    {6350, kL}, {6380, kL}, {6410, kL}, {6440, kL}, {6480, kDecide}, {6510, kDecide}, {6540, kDecide},
    {6570, kDown}, {6600, kDecide}, {6640, kDown}, {6660, kDown}, {6680, kDown}, {6700, kDown}, {6720, kDown},
    {6750, kDecide},
    // The dancer dances for him again.
    {7050, kR}, {7090, kDecide}, {7120, kDecide}, {7150, kDecide}, {7180, kDecide},
    // He repairs Galbas's axe (the third staff, the second target); his
    // level-up is confirmed.
    {7480, kDecide}, {7510, kDecide}, {7540, kDecide}, {7570, kDown}, {7590, kDown}, {7620, kDecide},
    {7660, kDown}, {7690, kDecide}, {7730, kDecide}, {8030, kDecide},
    // The turn ends; the computer's phase brings the reinforcement.
    {8090, kUp}, {8130, kDecide}, {8170, kDown}, {8190, kDown}, {8210, kDown}, {8230, kDown}, {8250, kDecide},
    // Turn 3: the bishop's mass heal (the fourth staff).
    {8800, kL}, {8830, kL}, {8860, kL}, {8890, kL}, {8930, kDecide}, {8960, kDecide}, {8990, kDecide},
    {9020, kDown}, {9040, kDown}, {9060, kDown}, {9090, kDecide}, {9130, kDecide},
};

std::string ChapterOnePad()
{
    std::string s = "# frame bits\n0 0\n";
    auto hold = [&](int from, int bits, int to) {
        s += std::to_string(from) + " " + std::to_string(bits) + "\n" + std::to_string(to) + " 0\n";
    };
    hold(300, kX, 1100);  // chapter 1's opening
    hold(1200, kX, 1700); // its words before the battle
    hold(2000, kX, 2200); // the support conversation
    for (const auto& [frame, bits] : kChapterOneTaps) hold(frame, bits, frame + 4);
    return s;
}

// The frames captured: each capability on the screen.
struct Shot {
    const char* what;
    int frame;
};
const Shot kChapterOneShots[] = {
    {"the support conversation", 1990}, {"the class change", 2650},   {"the transformation", 3250},
    {"the fallen to revive", 3700},     {"the dance", 4250},          {"the warp cells", 4700},
    {"the rescue", 6850},               {"the item to repair", 7710}, {"the mass heal", 9200},
};

bool ChapterOnePicked(const std::string& line)
{
    for (const char* prefix : {"stage menu unit ", "stage mode ", "stage use ", "stage arrive ", "stage heal ",
                               "stage fall ", "stage phase ", "battle ", "staff ", "classup ", "levelup ", "label "}) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

} // namespace chapteronerun

class ChapterOneRun : public ProgramRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChapterOneRun, EveryCommandOfTheMapIsMetInPlay)
{
    using namespace chapteronerun;
    fs::remove(dir_ / "data2.dll");
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data2_army.dll", dir_ / "data2.dll");
    // Battle animation off, game speed 2, the fastest messages, automatic turn end off.
    WriteFile(dir_ / "config.txt", "0\n2\n2\n1\n0\n0\n1\n50\n50\n0\n0\n");
    WriteFile(dir_ / "input.txt", ChapterOnePad());
    std::vector<int> frames;
    for (const Shot& shot : kChapterOneShots) frames.push_back(shot.frame);
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run = Run({std::string("-lang=") + GetParam()},
                               {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                {"TAVRIN_KIT_FRAMES", std::to_string(kChapterOneFrames)},
                                {"TAVRIN_SEED", "5"},
                                {"TAVRIN_KIT_TRACE", trace.string()},
                                {"TAVRIN_KIT_CAPTURE", CaptureSpec(frames)}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> s;
    for (const std::string& line : SplitLines(ReadFile(trace))) {
        if (ChapterOnePicked(line)) s.push_back(line);
    }
    std::string all;
    for (const std::string& line : s) all += line + "\n";

    // Each step's lines in their order (other lines may lie between them).
    // Characters: 3 Galbas, 20 the bishop, 48 the dancer, 135 the commando,
    // 2 the scout; 112 and 118 the warrior and the soldier.
    const std::vector<std::pair<const char*, std::vector<std::string>>> steps = {
        {"the support conversation offered beside Dorante",
         {"stage phase 1 1", "stage menu unit 28 16 14 18", "stage mode 28", "label エリオット_ドランテ_1"_sj}},
        {"the class change with the master proof", {"stage use 115", "stage mode 49", "classup 3 17"}},
        {"the transformation into the dancer's form",
         {"stage menu unit 51 16 14 18", "stage mode 51", "battle 135 48 1", "staff 135 48 1"}},
        {"the revival beside the bishop", {"stage mode 54", "staff 20 2 52", "stage arrive 2 4 11"}},
        {"the dance", {"stage menu unit 50 14 18", "stage mode 50", "battle 48 20 1", "staff 48 20 0"}},
        {"the warp", {"stage mode 41", "staff 20 3 47", "stage arrive 3 9 7"}},
        {"Galbas among the enemies", {"stage phase 0 1", "stage fall 112 9 6", "stage fall 118 9 6"}},
        {"the rescue", {"stage phase 1 2", "stage mode 53", "staff 20 3 48", "stage arrive 3 4 9"}},
        {"the dance again", {"staff 48 20 0"}},
        {"the repair and the bishop's level-up", {"stage mode 52", "staff 20 3 49", "levelup 20 11"}},
        {"the mass heal", {"stage phase 1 3", "stage mode 55", "stage mode 38", "stage heal 4 9 0 14 39 39",
                           "staff 20 20 46"}},
    };
    int at = 0;
    for (const auto& [what, lines] : steps) {
        for (const std::string& line : lines) {
            const int found = Find(s, line, at);
            ASSERT_GE(found, 0) << what << ": " << line << "\n" << all;
            at = found + 1;
        }
    }

    for (const Shot& shot : kChapterOneShots) {
        const std::vector<std::uint8_t> picture = Pixels(Capture(shot.frame));
        ASSERT_FALSE(picture.empty()) << shot.what;
        EXPECT_GT(LitPixels(picture), 2000) << shot.what;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ChapterOneRun, ::testing::Values("ja", "en"),
                         [](const ::testing::TestParamInfo<const char*>& testInfo) {
                             return std::string(testInfo.param) == "ja" ? "Japanese" : "English";
                         });

} // namespace
