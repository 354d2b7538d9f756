// The screen tour: the program run from the title with recorded input, the
// stepped clock and a fixed seed, in each language, through the screens a
// player meets, its frames written under the build's test folder
// (build/test-tmp/screen-tour/<language>/<run>-<screen>.png, kept after the
// run) so that whoever reviews the screens looks at the same pictures.
//
// Three runs per language, each from the title:
// - chapter: the title, its settings and key configuration, a new game of the
//   game's own chapter 0 (the title card, the story, the map), the unit
//   status screen, the map's top-left corner, the status panel by the left
//   edge, the forecast, the boss's lines over the battle, the battle, the
//   boss's last words, the healer's staff with its forecast, the enemy's
//   phase (its battle, a level-up and the thief on its way to the lake
//   village, which it reaches a turn after the leader could), a trade that hands
//   the wounded leader a herb and the herb used (its HP window counting
//   up), then the suspend question and the farewell, after which the game
//   ends by itself;
// - camp: a chapter 0 that clears at once, then chapter 1's preparation
//   screens (the lineup, the map, the shop, the items, the save screen), its
//   map's bottom rows, the unit list, the leader's march up the road over
//   three turns (the keep's door his key opens), the seize and the stage
//   clear, the chapter records and their totals, a battle record, the staff
//   roll, the ending's lines and its last wait, and the title again;
// - shops: chapter 1's map with units on the vendor, the members' shop and
//   the arena (its greeting and a round).
//
// About 26,000 frames per language; the two languages run as two tests. An English run's
// missing_loc.txt is kept beside its frames as <run>-missing_loc.txt.
//
// With TAVRIN_TOUR_PICTURES=<absolute folder> the English run also writes the
// README's pictures there (title.png, map.png, battle.png): three of its
// frames at half size, each under 100 KB.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRunTest.h"
#include "kit/TestSeams.h"
#include "win32/Text.h"

namespace {

using namespace startuptest;

// One press: the bits from `frame` for `hold` frames.
struct Press {
    int frame;
    int bits;
    int hold = 4;
};

struct Shot {
    int frame;
    const char* screen;
};

struct TourRun {
    const char* name;
    const char* library; // the fixture text library in place of data2.dll, or empty
    const char* config;  // config.txt, or empty for the defaults
    std::vector<Press> presses;
    int frames;
    std::vector<Shot> shots;
    // Trace lines the run must show, in this order (other lines between them).
    std::vector<std::string> visits;
};

std::string PadScript(std::vector<Press> presses)
{
    std::vector<std::pair<int, int>> changes;
    for (const Press& p : presses) {
        changes.push_back({p.frame, p.bits});
        changes.push_back({p.frame + p.hold, 0});
    }
    std::sort(changes.begin(), changes.end());
    std::string s = "# frame bits\n0 0\n";
    for (const auto& [frame, bits] : changes) s += std::to_string(frame) + " " + std::to_string(bits) + "\n";
    return s;
}

// Battle animation on, game speed 2, automatic turn end off.
constexpr const char* kTourConfig = "1\n2\n0\n1\n0\n0\n1\n50\n50\n0\n0\n";

// The title's menu, its settings and key configuration (the same ten
// buttons given again), then a new game of chapter 0 played for two turns
// and suspended.
TourRun ChapterRun()
{
    std::vector<Press> p = {
        {200, kDown}, {215, kDown},   {230, kDecide}, {280, kCancel}, // the settings
        {300, kDown}, {315, kDecide},                                 // the key configuration
    };
    int frame = 360;
    for (int bits : {kUp, kDown, kLeft, kRight, kDecide, kCancel, kX, kY, kL, kR}) {
        p.push_back({frame, bits});
        frame += 12;
    }
    for (Press q : std::vector<Press>{
             {490, kDecide}, {520, kUp}, {535, kUp}, {550, kUp}, {565, kUp}, {590, kDecide}, {940, kX, 340}})
        p.push_back(q);
    // The first player phase, from frame 1340: Y on the leader (its status
    // screen), up four and left four to the map's corner, down four and
    // right one onto the thief beside the left edge, right three back to the
    // leader; it walks right and attacks the boss, whose lines come first.
    constexpr int d = 380;
    for (Press q : std::vector<Press>{
             {960, kY},       {1000, kCancel}, {1020, kUp},     {1040, kUp},     {1060, kUp},     {1080, kUp},
             {1100, kLeft},   {1120, kLeft},   {1140, kLeft},   {1160, kLeft},   {1200, kDown},   {1220, kDown},
             {1240, kDown},   {1260, kDown},   {1280, kRight},  {1320, kRight},  {1340, kRight},  {1360, kRight},
             {1400, kDecide}, {1420, kRight},  {1450, kDecide}, {1520, kDecide}, {1560, kDecide}, {1680, kDecide}}) {
        q.frame += d;
        p.push_back(q);
    }
    for (Press q : std::vector<Press>{// The rapier fells the boss: his defeat line, his last words.
                                      {2530, kDecide},
                                      {2580, kDecide},
                                      // From the boss's empty cell left three and down one onto the
                                      // healer, who walks beside the wounded leader and heals it with
                                      // its staff (the staff, its forecast, the heal).
                                      {2850, kLeft},
                                      {2870, kLeft},
                                      {2890, kLeft},
                                      {2910, kDown},
                                      {2940, kDecide},
                                      {2960, kRight},
                                      {2980, kUp},
                                      {3010, kDecide},
                                      {3050, kDecide},
                                      {3080, kDecide},
                                      {3110, kDecide},
                                      // The turn ends from the turn menu of the cell above the leader.
                                      {3320, kUp},
                                      {3350, kDecide},
                                      {3375, kDown},
                                      {3395, kDown},
                                      {3415, kDown},
                                      {3435, kDown},
                                      {3465, kDecide},
                                      // The enemy's phase: the leader's counter fells a soldier, its
                                      // level-up is confirmed; the thief makes for the lake village.
                                      {4480, kDecide},
                                      {4540, kDecide},
                                      // The second player phase: left three onto the lancer, who walks
                                      // beside the wounded leader and hands it its herb (trade, the
                                      // herb, the empty row; back out twice, wait).
                                      {4650, kLeft},
                                      {4670, kLeft},
                                      {4690, kLeft},
                                      {4720, kDecide},
                                      {4740, kRight},
                                      {4760, kRight},
                                      {4780, kRight},
                                      {4800, kUp},
                                      {4830, kDecide},
                                      {4900, kDown},
                                      {4920, kDecide},
                                      {4950, kDecide},
                                      {4990, kDown},
                                      {5010, kDecide},
                                      {5030, kDown},
                                      {5045, kDown},
                                      {5065, kDecide},
                                      {5095, kCancel},
                                      {5120, kCancel},
                                      {5145, kUp},
                                      {5165, kDecide},
                                      // The leader from its own cell: items, the herb (its third row), use.
                                      {5195, kDown},
                                      {5225, kDecide},
                                      {5255, kDecide},
                                      {5285, kDown},
                                      {5305, kDecide},
                                      {5335, kDown},
                                      {5355, kDown},
                                      {5375, kDecide},
                                      {5405, kDecide},
                                      // The turn menu of the boss's empty cell: suspend, yes.
                                      {5570, kRight},
                                      {5600, kDecide},
                                      {5620, kDown},
                                      {5640, kDown},
                                      {5660, kDown},
                                      {5690, kDecide},
                                      {5730, kDecide}})
        p.push_back(q);
    return {"chapter",
            "",
            kTourConfig,
            p,
            6100,
            {{190, "title"},
             {260, "settings"},
             {345, "key-config"},
             {700, "title-card"},
             {955, "story"},
             {1030, "phase-banner"},
             {1360, "unit-status"},
             {1570, "map-corner"},
             {1670, "status-panel-left-edge"},
             {1770, "leader-ranges"},
             {1880, "unit-menu"},
             {1925, "forecast"},
             {2020, "boss-lines-over-battle"},
             {2140, "battle"},
             {2570, "boss-last-words"},
             {3070, "staff-menu"},
             {3100, "staff-forecast"},
             {3170, "staff-heal"},
             {3250, "staff-ex"},
             {3600, "enemy-phase-banner"},
             {3750, "enemy-battle"},
             {4420, "level-up"},
             {4560, "thief-on-its-way"},
             {4940, "trade"},
             {5080, "trade-given"},
             {5390, "item-menu"},
             {5400, "item-card-herb"},
             {5460, "vulnerary-heal"},
             {5520, "vulnerary-healed"},
             {5610, "turn-menu"},
             {5710, "suspend-question"},
             {5760, "farewell"}},
            {"chapter 0",
             "stage phase 1 1",
             "stage mode 30",
             "stage mode 10",
             "label STAGE_0",
             "stage mode 2",
             "stage fall 7 6 4",
             "stage menu unit 42 16 14 17 18",
             "stage mode 37",
             "staff 1 0 15",
             "stage mode 4",
             "levelup 0 2",
             "stage arrive 113 14 10",
             "stage phase 1 2",
             "stage menu unit 16 14 17 18",
             "stage trade 105 -1",
             "stage menu item 39 14 17 59",
             "stage use 105",
             "stage heal 5 4 0 10 18 18",
             "stage mode 13",
             "save 1000 ok",
             "stage mode 35"}};
}

// A chapter 0 that clears at once; chapter 1's preparation screens, its map,
// the unit list, the leader's march, the door, the seize, the clear and the
// records.
TourRun CampRun()
{
    return {"camp",
            "data2_story.dll",
            kTourConfig,
            {{200, kUp},
             {210, kDecide},
             {560, kX, 430},
             {1000, kDecide},
             {1040, kCancel},
             {1060, kDown},
             {1075, kDecide},
             {1110, kCancel},
             {1130, kDown},
             {1145, kDecide},
             {1175, kDecide},
             {1195, kDecide},
             {1240, kCancel},
             {1255, kCancel},
             {1270, kCancel},
             {1290, kDown},
             {1305, kDecide},
             {1335, kDecide},
             {1375, kCancel},
             {1390, kCancel},
             {1410, kDown},
             {1425, kDown},
             {1440, kDecide},
             {1500, kCancel},
             {1520, kCancel},
             {1540, kDecide},
             {1580, kUp},
             {1600, kDecide},
             {1620, kX, 300},
             // Chapter 1's map, from its bottom rows, where the leader stands:
             // the turn menu of the cell above him, its unit list and the
             // list's second page. Turn 1: the leader two cells right and five
             // up the road, wait; the turn ends (the warrior and the soldier
             // strike him in the computer's phase). Turn 2: up the road to the
             // keep's door, which his key opens; the turn ends. Turn 3: onto
             // the throne, seize.
             {1970, kUp},
             {1990, kDecide},
             {2010, kDecide},
             {2060, kY},
             {2100, kCancel},
             {2130, kDown},
             {2150, kDecide},
             {2170, kRight},
             {2180, kRight},
             {2190, kUp},
             {2200, kUp},
             {2210, kUp},
             {2220, kUp},
             {2230, kUp},
             {2250, kDecide},
             {2290, kUp},
             {2310, kDecide},
             {2330, kUp},
             {2350, kDecide},
             {2370, kDown},
             {2380, kDown},
             {2390, kDown},
             {2400, kDown},
             {2420, kDecide},
             {3035, kDecide},
             {3050, kUp},
             {3060, kUp},
             {3070, kUp},
             {3080, kUp},
             {3090, kRight},
             {3100, kRight},
             {3110, kRight},
             {3125, kDecide},
             {3160, kDecide},
             {3190, kUp},
             {3210, kDecide},
             {3230, kDown},
             {3240, kDown},
             {3250, kDown},
             {3260, kDown},
             {3280, kDecide},
             {3960, kDecide},
             {3975, kRight},
             {3985, kRight},
             {3995, kRight},
             {4010, kDecide},
             {4040, kDecide},
             {4070, kDecide},
             // The records, the battle records and the staff roll pass under X;
             // the ending's two lines and its last wait, each left by decide.
             {4140, kX, 12240},
             {16660, kDecide},
             {16760, kDecide},
             {16870, kDecide}},
            16980,
            {{995, "team-menu"},
             {1020, "lineup"},
             {1090, "map-view"},
             {1160, "shop"},
             {1215, "shop-list"},
             {1320, "items-unit"},
             {1355, "items"},
             {1470, "save-screen"},
             {1960, "phase-banner"},
             {1985, "bottom-rows"},
             {2040, "unit-list"},
             {2080, "unit-list-page-2"},
             {2270, "leader-march"},
             {3150, "door"},
             {4030, "unit-menu"},
             {4060, "seize-question"},
             {4105, "stage-clear"},
             {5730, "records"},
             {8440, "records-total"},
             {9840, "battle-record"},
             {11680, "staff-roll"},
             {12280, "staff-roll-section"},
             {16180, "staff-roll-addresses"},
             {16620, "ending-line"},
             {16720, "ending-last-line"},
             {16820, "ending-last-wait"},
             {15500, "title-after-ending"}},
            {"chapter 1", "play mode 13", "stage phase 1 1", "stage mode 12", "stage arrive 0 7 6", "stage phase 1 2",
             "stage mode 47", "stage phase 1 3", "stage mode 33", "label STAGECLEAR", "play cmd CL2", "play mode 17",
             "play mode 18", "play mode 6", "play ending ENDING_3", "play cmd RST", "scene 0"}};
}

// Chapter 1's map with three units on the vendor, the members' shop and the
// arena (the presses of the map-command run's shop and arena visit).
TourRun ShopsRun()
{
    std::vector<Press> p = {{200, kUp}, {210, kDecide}, {1060, kDecide}, {1090, kDecide}, {1140, kDecide}};
    for (int t : {1200, 1260, 1320, 1380}) p.push_back({t, kDecide});
    for (int t : {1440, 1500}) p.push_back({t, kCancel});
    p.push_back({1560, kUp});
    p.push_back({1590, kDecide});
    p.push_back({1660, kR});
    for (int t : {1680, 1710, 1760, 1820, 1880, 1940, 2000, 2060, 2120, 2180}) p.push_back({t, kDecide});
    for (int t : {2240, 2300}) p.push_back({t, kCancel});
    p.push_back({2360, kUp});
    p.push_back({2390, kDecide});
    p.push_back({2460, kR});
    for (int t : {2480, 2510, 2560}) p.push_back({t, kDecide});
    for (int t = 2620; t <= 2860; t += 60) p.push_back({t, kDecide});
    return {"shops",
            "data2_shops.dll",
            "",
            p,
            3000,
            {{1290, "vendor"},
             {2130, "members-shop"},
             {2650, "arena-greeting"},
             {2725, "arena-question"},
             {2770, "arena-choice"},
             {2950, "arena-round"}},
            {"stage shop 11 1 6000", "stage shop 90 1 5700", "stage arena 0 0 4200"}};
}

class ScreenTour : public ProgramRunTest {
protected:
    // Runs one tour run in `lang` ("ja" or "en") and keeps its frames in
    // `frames`/<run>-<screen>.png.
    void Tour(const TourRun& tour, const std::string& lang, const fs::path& frames)
    {
        SCOPED_TRACE(std::string(tour.name) + " " + lang);
        fs::remove(dir_ / "data2.dll");
        fs::copy_file(fs::path(tour.library[0] != '\0' ? STARTUP_FIXTURE_DIR : TAVRIN_RUN_DIR) /
                          (tour.library[0] != '\0' ? tour.library : "data2.dll"),
                      dir_ / "data2.dll");
        fs::remove(dir_ / "config.txt");
        if (tour.config[0] != '\0') WriteFile(dir_ / "config.txt", tour.config);
        fs::remove(dir_ / "keyconfig.txt");
        fs::remove(dir_ / "missing_loc.txt");
        fs::remove_all(dir_ / "savedata");
        fs::remove_all(dir_ / "capture");
        fs::create_directories(dir_ / "capture");
        WriteFile(dir_ / "input.txt", PadScript(tour.presses));
        std::vector<int> captured;
        for (const Shot& s : tour.shots) captured.push_back(s.frame);
        const fs::path trace = dir_ / "trace.txt";
        fs::remove(trace);
        const ProgramRun run = Run({"-lang=" + lang}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                                       {"TAVRIN_KIT_FRAMES", std::to_string(tour.frames)},
                                                       {"TAVRIN_SEED", "5"},
                                                       {"TAVRIN_LOCAL_TIME", "2026-03-05-14-07"},
                                                       {"TAVRIN_KIT_TRACE", trace.string()},
                                                       {"TAVRIN_KIT_CAPTURE", CaptureSpec(captured)}});
        EXPECT_EQ(run.exitCode, 0) << run.output;

        const std::vector<std::string> lines = SplitLines(ReadFile(trace));
        int at = 0;
        for (const std::string& visit : tour.visits) {
            const int found = Find(lines, visit, at);
            EXPECT_GE(found, 0) << "the run never reached \"" << visit << "\" after line " << at;
            if (found >= 0) at = found + 1;
        }
        // The English run's report of texts shown untranslated, beside its
        // frames: every Japanese text a screen of the tour shows has its
        // English (one that reads the same is given as itself), so there is
        // none.
        if (fs::exists(dir_ / "missing_loc.txt")) {
            fs::copy_file(dir_ / "missing_loc.txt", frames / (std::string(tour.name) + "-missing_loc.txt"),
                          fs::copy_options::overwrite_existing);
            ADD_FAILURE() << "texts shown untranslated:\n" << win32::Cp932ToUtf8(ReadFile(dir_ / "missing_loc.txt"));
        }
        for (const Shot& s : tour.shots) {
            const fs::path shot = Capture(s.frame);
            ASSERT_TRUE(fs::exists(shot)) << s.screen << " (frame " << s.frame << ")";
            EXPECT_GT(LitPixels(Pixels(shot)), 300) << s.screen << " is black";
            fs::copy_file(shot, frames / (std::string(tour.name) + "-" + s.screen + ".png"),
                          fs::copy_options::overwrite_existing);
        }
    }

    void TourIn(const std::string& lang)
    {
        const fs::path frames = fs::path(TAVRIN_TEST_TMP) / "screen-tour" / lang;
        fs::remove_all(frames);
        fs::create_directories(frames);
        for (const TourRun& tour : {ChapterRun(), CampRun(), ShopsRun()}) Tour(tour, lang, frames);
        const char* pictures = std::getenv("TAVRIN_TOUR_PICTURES");
        if (lang == "en" && pictures != nullptr && pictures[0] != '\0') WritePictures(frames, pictures);
    }

    // The title, chapter 0's map with the leader's ranges and the first
    // battle, halved (each pixel the mean of four) and kept to 6 bits a
    // colour channel, which the eye does not miss and the PNG's size does.
    static void WritePictures(const fs::path& frames, const fs::path& folder)
    {
        ASSERT_TRUE(folder.is_absolute()) << "TAVRIN_TOUR_PICTURES must be an absolute folder: " << folder;
        fs::create_directories(folder);
        for (const auto& [frame, picture] :
             {std::pair{"chapter-title", "title"}, std::pair{"chapter-leader-ranges", "map"},
              std::pair{"chapter-battle", "battle"}}) {
            const std::vector<std::uint8_t> rgba = Pixels(frames / (std::string(frame) + ".png"));
            ASSERT_FALSE(rgba.empty()) << frame;
            constexpr int kW = 320, kH = 240;
            std::vector<std::uint8_t> half(static_cast<std::size_t>(kW) * kH * 4);
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        int sum = 0;
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx)
                                sum += rgba[((static_cast<std::size_t>(2 * y + dy) * 640) + 2 * x + dx) * 4 + c];
                        const int mean = (sum + 2) / 4;
                        const int kept = c == 3 ? mean : std::min(255, mean + 2) & 0xFC;
                        half[(static_cast<std::size_t>(y) * kW + x) * 4 + c] = static_cast<std::uint8_t>(kept);
                    }
                }
            }
            const fs::path out = folder / (std::string(picture) + ".png");
            ASSERT_TRUE(kit::test::WritePng(out.string(), half, kW, kH)) << out;
            EXPECT_LT(fs::file_size(out), 100u * 1024u) << out;
        }
    }
};

TEST_F(ScreenTour, Japanese) { TourIn("ja"); }

TEST_F(ScreenTour, English) { TourIn("en"); }

} // namespace
