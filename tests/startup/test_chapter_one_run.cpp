// Chapter 1's commands met in play, run by the program from the title in both
// languages (stepped clock, fixed seed, battle animation off, the fastest
// messages, 15 frames a second): a copy of the runtime folder whose chapter 0
// fields its army and is cleared at once (its bonds gain their point), so that
// a new game goes on to the shipped chapter 1. In the first turn Elliot talks
// with Dorante (their support conversation), Galbas changes class with the
// master proof, the commando takes the dancer's form, the bishop revives the
// fallen scout, the dancer dances for him and he warps Galbas among the
// enemies, who fells two of them in the computer's phase; in the second the
// bishop rescues Galbas, is danced for again and repairs his axe (and rises a
// level); in the third his mass heal mends Galbas, and the leader sets out
// from the plain up the road. In the fourth he opens the keep's door with the
// key Galbas brought, and in the fifth he seizes the throne: the chapter is
// won. Each is checked by its trace lines and captured.
//
// At 15 frames a second the game moves four times for every frame it draws,
// so the play takes a quarter of the frames it takes at 60 and the software
// renderer, where a run spends its time, draws a quarter as many. Frames
// below count presented frames.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"
#include "win32/Sjis.h"

namespace {

using namespace startuptest;

namespace chapteronerun {

constexpr int kChapterOneFrames = 2960;

// Pad taps (frame, bits), each held one frame (four moves of the game), from
// the title to the mass heal. Chapter 1's first player phase starts with the
// cursor on the leader.
const std::vector<std::pair<int, int>> kChapterOneTaps = {
    {52, kUp},
    {54, kDecide}, // new game
    // Chapter 1's team screens: down to their battle start, and start it.
    {337, kDown},
    {339, kDown},
    {341, kDown},
    {343, kDown},
    {345, kDecide},
    // Elliot (R twice from the leader) talks with Dorante beside him.
    {500, kR},
    {507, kR},
    {517, kDecide},
    {525, kDecide},
    {532, kDecide},
    {540, kDecide},
    // Galbas walks beside the bishop and uses the master proof (the second
    // item); the class change screen is confirmed.
    {613, kR},
    {620, kR},
    {630, kDecide},
    {638, kLeft},
    {643, kLeft},
    {648, kUp},
    {653, kUp},
    {658, kDecide},
    {673, kDecide},
    {683, kDown},
    {690, kDecide},
    {698, kDecide},
    {748, kDecide},
    // The commando walks beside the dancer and transforms: its second
    // neighbour in the list, the dancer.
    {768, kR},
    {776, kR},
    {783, kR},
    {793, kDecide},
    {801, kLeft},
    {806, kUp},
    {811, kUp},
    {816, kDecide},
    {831, kDecide},
    {838, kDown},
    {845, kDecide},
    // The bishop (right of the dancer) revives the scout with the fourth
    // staff; the weapon level's message is passed.
    {921, kRight},
    {931, kDecide},
    {938, kDecide},
    {945, kDecide},
    {953, kDown},
    {958, kDown},
    {963, kDown},
    {970, kDecide},
    {980, kDecide},
    {1042, kDecide},
    // The dancer (L from the scout) dances for the bishop.
    {1052, kL},
    {1062, kDecide},
    {1070, kDecide},
    {1077, kDecide},
    {1085, kDecide},
    // The bishop warps Galbas (his second target) five cells right and two up.
    {1160, kDecide},
    {1167, kDecide},
    {1174, kDecide},
    {1182, kDecide},
    {1192, kDown},
    {1200, kDecide},
    {1209, kRight},
    {1214, kRight},
    {1219, kRight},
    {1224, kRight},
    {1229, kRight},
    {1234, kUp},
    {1239, kUp},
    {1244, kDecide},
    // The turn ends from an empty cell; the computer's defeat lines are passed.
    {1321, kUp},
    {1326, kRight},
    {1336, kDecide},
    {1345, kDown},
    {1350, kDown},
    {1355, kDown},
    {1360, kDown},
    {1365, kDecide},
    {1522, kDecide},
    {1537, kDecide},
    {1552, kDecide},
    {1567, kDecide},
    {1582, kDecide},
    {1597, kDecide},
    // Turn 2: the bishop (L four times from the leader) rescues Galbas, the
    // sixth unit of his list.
    {1643, kL},
    {1650, kL},
    {1658, kL},
    {1665, kL},
    {1675, kDecide},
    {1683, kDecide},
    {1690, kDecide},
    {1697, kDown},
    {1704, kDecide},
    {1714, kDown},
    {1719, kDown},
    {1724, kDown},
    {1729, kDown},
    {1734, kDown},
    {1742, kDecide},
    // The dancer dances for him again.
    {1816, kR},
    {1826, kDecide},
    {1834, kDecide},
    {1841, kDecide},
    {1848, kDecide},
    // He repairs Galbas's axe (the third staff, the second target); his
    // level-up is confirmed.
    {1923, kDecide},
    {1930, kDecide},
    {1938, kDecide},
    {1946, kDown},
    {1951, kDown},
    {1958, kDecide},
    {1967, kDown},
    {1975, kDecide},
    {1985, kDecide},
    {2060, kDecide},
    // The turn ends; the computer's phase brings the reinforcement.
    {2075, kUp},
    {2085, kDecide},
    {2094, kDown},
    {2099, kDown},
    {2104, kDown},
    {2109, kDown},
    {2114, kDecide},
    // Turn 3: the bishop's mass heal (the fourth staff).
    {2254, kL},
    {2262, kL},
    {2269, kL},
    {2277, kL},
    {2287, kDecide},
    {2294, kDecide},
    {2301, kDecide},
    {2308, kDown},
    {2313, kDown},
    {2318, kDown},
    {2325, kDecide},
    {2335, kDecide},
    // The leader (R four times from the bishop) sets out: two cells right and
    // five up the road, and waits; the turn ends from the empty cell above.
    {2430, kR},
    {2438, kR},
    {2446, kR},
    {2454, kR},
    {2462, kDecide},
    {2470, kRight},
    {2475, kRight},
    {2480, kUp},
    {2485, kUp},
    {2490, kUp},
    {2495, kUp},
    {2500, kUp},
    {2508, kDecide},
    {2520, kUp},
    {2527, kDecide},
    {2535, kUp},
    {2545, kDecide},
    {2554, kDown},
    {2559, kDown},
    {2564, kDown},
    {2569, kDown},
    {2574, kDecide},
    // Turn 4: up the road to the keep's door, which his key opens.
    {2650, kDecide},
    {2658, kUp},
    {2663, kUp},
    {2668, kUp},
    {2673, kUp},
    {2678, kRight},
    {2683, kRight},
    {2688, kRight},
    {2696, kDecide},
    {2710, kDecide},
    {2735, kUp},
    {2745, kDecide},
    {2754, kDown},
    {2759, kDown},
    {2764, kDown},
    {2769, kDown},
    {2774, kDecide},
    // Turn 5: through the door onto the throne, and the seize.
    {2850, kDecide},
    {2858, kRight},
    {2863, kRight},
    {2868, kRight},
    {2876, kDecide},
    {2890, kDecide},
    {2905, kDecide},
};

std::string ChapterOnePad()
{
    std::string s = "# frame bits\n0 0\n";
    auto hold = [&](int from, int bits, int to) {
        s += std::to_string(from) + " " + std::to_string(bits) + "\n" + std::to_string(to) + " 0\n";
    };
    hold(77, kX, 325);  // chapter 1's opening
    hold(350, kX, 475); // its words before the battle
    hold(550, kX, 600); // the support conversation
    for (const auto& [frame, bits] : kChapterOneTaps) hold(frame, bits, frame + 1);
    return s;
}

// The frames captured: each capability on the screen.
struct Shot {
    const char* what;
    int frame;
};
const Shot kChapterOneShots[] = {
    {"the support conversation", 547},
    {"the class change", 715},
    {"the transformation", 865},
    {"the fallen to revive", 978},
    {"the dance", 1115},
    {"the warp cells", 1228},
    {"the rescue", 1767},
    {"the item to repair", 1980},
    {"the mass heal", 2353},
    {"the door", 2705},
    {"the seize", 2900},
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
    // Battle animation off, game speed 2, the fastest messages, automatic turn
    // end off, 15 frames a second.
    WriteFile(dir_ / "config.txt", "0\n2\n2\n1\n0\n0\n1\n50\n50\n0\n2\n");
    WriteFile(dir_ / "input.txt", ChapterOnePad());
    std::vector<int> frames;
    for (const Shot& shot : kChapterOneShots) frames.push_back(shot.frame);
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run =
        Run({std::string("-lang=") + GetParam()}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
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
    // Characters: 3 Galbas, 20 the bishop, 48 the dancer, 32 the commando,
    // 2 the scout; 112 and 118 the warrior and the soldier.
    const std::vector<std::pair<const char*, std::vector<std::string>>> steps = {
        {"the support conversation offered beside Dorante",
         {"stage phase 1 1", "stage menu unit 28 16 14 17 18", "stage mode 28", "label エリオット_ドランテ_1"_sj}},
        {"the class change with the master proof", {"stage use 115", "stage mode 49", "classup 3 17"}},
        {"the transformation into the dancer's form",
         {"stage menu unit 51 16 14 18", "stage mode 51", "battle 32 48 1", "staff 32 48 1"}},
        {"the revival beside the bishop", {"stage mode 54", "staff 20 2 52", "stage arrive 2 4 11"}},
        {"the dance", {"stage menu unit 50 14 18", "stage mode 50", "battle 48 20 1", "staff 48 20 0"}},
        {"the warp", {"stage mode 41", "staff 20 3 47", "stage arrive 3 9 7"}},
        {"Galbas among the enemies", {"stage phase 0 1", "stage fall 112 10 7", "stage fall 118 9 6"}},
        {"the rescue", {"stage phase 1 2", "stage mode 53", "staff 20 3 48", "stage arrive 3 4 9"}},
        {"the dance again", {"staff 48 20 0"}},
        {"the repair and the bishop's level-up", {"stage mode 52", "staff 20 3 49", "levelup 20 11"}},
        {"the mass heal",
         {"stage phase 1 3", "stage mode 55", "stage mode 38", "stage heal 4 9 0 14 39 39", "staff 20 20 46"}},
        {"the leader's march up the road", {"stage menu unit 16 17 18", "stage arrive 0 7 6"}},
        {"the door opened with his key",
         {"stage phase 1 4", "stage menu unit 47 16 17 18", "stage mode 47", "stage arrive 0 10 2"}},
        {"the seize",
         {"stage phase 1 5", "stage menu unit 33 16 17 18", "stage mode 33", "stage mode 34", "label STAGECLEAR"}},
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
