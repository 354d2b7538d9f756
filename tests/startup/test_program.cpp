// The program itself, run from a copy of the runtime folder on SDL's offscreen
// driver with the kit's stepped clock, recorded input and frame captures.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "ProgramRunTest.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

using namespace startuptest;

namespace {

TEST_F(ProgramRunTest, LoadingScreenThenTheTitleInEnglishAndJapanese)
{
    std::vector<std::uint8_t> titles[2];
    const char* const switches[2] = {"-lang=en", "-lang=ja"};
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(dir_ / "capture");
        fs::create_directories(dir_ / "capture");
        const ProgramRun run =
            Run({switches[i]}, {{"TAVRIN_KIT_FRAMES", "150"}, {"TAVRIN_KIT_CAPTURE", CaptureSpec({0, 149})}});
        EXPECT_EQ(run.exitCode, 0) << run.output;

        // The first frame is the opening logo: light only in its cell at (170, 190).
        const std::vector<std::uint8_t> loading = Pixels(Capture(0));
        ASSERT_FALSE(loading.empty()) << switches[i];
        EXPECT_GT(LitPixels(loading, 170, 190, 470, 290), 50) << switches[i];
        EXPECT_EQ(LitPixels(loading), LitPixels(loading, 170, 190, 470, 290)) << switches[i];

        titles[i] = Pixels(Capture(149));
        ASSERT_FALSE(titles[i].empty()) << switches[i];
        EXPECT_GT(LitPixels(titles[i]), 640 * 480 / 4) << switches[i];
        EXPECT_NE(titles[i], loading);
    }
    EXPECT_NE(titles[0], titles[1]);
}

TEST_F(ProgramRunTest, TheTitleStartsItsMusicOnTheDummyDriverAndTheSeedIsTraced)
{
    const fs::path trace = dir_ / "trace.txt";
    const ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_FRAMES", "120"},
                                              {"TAVRIN_KIT_TRACE", trace.string()},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"TAVRIN_SEED", "1234"}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "seed 1234"); // start-up seeds before anything else is traced
    // Started once, and not restarted while it plays.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "music 60022 SND"), 1) << run.output;
}

TEST_F(ProgramRunTest, AnOutdatedOrMissingLibraryEndsBeforeAnyShutdownStep)
{
    // Without translations every Japanese text that start-up translates is
    // "missing": a shutdown would write missing_loc.txt.
    WriteFile(dir_ / "resource/loc/ui_en.txt", "# nothing translated\n");
    fs::remove(dir_ / "data2.dll");
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data2_old.dll", dir_ / "data2.dll");
    ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_FRAMES", "20"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.output, "[messagebox] ERROR SELDRAN MORVADE: DATA2.DLL version mismatch.")) << run.output;
    EXPECT_FALSE(fs::exists(dir_ / "missing_loc.txt"));

    fs::remove(dir_ / "data3.dll");
    fs::copy_file(fs::path(TAVRIN_RUN_DIR) / "data2.dll", dir_ / "data2.dll", fs::copy_options::overwrite_existing);
    run = Run({"-lang=ja"}, {{"TAVRIN_KIT_FRAMES", "20"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.output, "[messagebox] ERROR SELDRAN MORVADE: " +
                                         win32::Cp932ToUtf8("DATA3.DLLのバージョンが違います。"_sj)))
        << run.output;
    EXPECT_FALSE(fs::exists(dir_ / "missing_loc.txt"));

    // The same folder with every library runs to the frame limit and shuts down.
    fs::copy_file(fs::path(TAVRIN_RUN_DIR) / "data3.dll", dir_ / "data3.dll");
    run = Run({"-lang=en"}, {{"TAVRIN_KIT_FRAMES", "5"}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir_ / "missing_loc.txt"));
}

// A script file that is missing or does not compile shows its Lua error in
// a box when its state is made, once a run, and leaves a trail line; the game
// goes on with whatever the script defined and runs to its frame limit.
TEST_F(ProgramRunTest, AScriptFileThatDoesNotLoadShowsItsBoxAndTheGameGoesOn)
{
    struct Case {
        const char* file;
        const char* text; // null: removed
        const char* box;
    };
    const Case cases[] = {
        {"attack.bin", nullptr, "[messagebox] : cannot open attack.bin"},
        {"generic.bin", "function (\n", "[messagebox] : generic.bin:1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string kept = ReadFile(dir_ / c.file);
        if (c.text == nullptr) fs::remove(dir_ / c.file);
        else WriteFile(dir_ / c.file, c.text);
        const ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_FRAMES", "20"}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::size_t boxes = 0;
        for (std::size_t at = run.output.find(c.box); at != std::string::npos; at = run.output.find(c.box, at + 1))
            ++boxes;
        EXPECT_EQ(boxes, 1u) << run.output;
        EXPECT_TRUE(Contains(ReadFile(dir_ / "data-home/tavrin-morvade/error/error.txt"),
                             std::string("Lua: script file ") + c.file + ": "));
        WriteFile(dir_ / c.file, kept);
    }
}

TEST_F(ProgramRunTest, AKitThatCannotStartEndsWithMinusOne)
{
    const ProgramRun run = Run({"-lang=en"}, {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(Contains(run.output, "[messagebox] ERROR: Failed to initialize DirectX.")) << run.output;
}

TEST_F(ProgramRunTest, ASaveFolderThatCannotBeMadeIsReportedAndStartUpGoesOn)
{
    WriteFile(dir_ / "savedata", "a file where the folder belongs");
    const ProgramRun run = Run({"-lang=en"}, {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_TRUE(Contains(run.output, "[messagebox] TAVRIN MORVADE: ERROR: Could not create the save folder. The "
                                     "game will run but cannot save."))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "Failed to initialize DirectX.")) << run.output;
}

TEST_F(ProgramRunTest, MissingFontsAskWhetherToGoOn)
{
    fs::remove(dir_ / "alead.data");
    ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_MESSAGEBOX", "no"}, {"TAVRIN_KIT_FRAMES", "20"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.output, "[messagebox] Load Error!: The bundled fonts were not found. Continue anyway?"))
        << run.output;
    EXPECT_FALSE(Contains(run.output, "substitute")) << run.output;

    run = Run({"-lang=ja"}, {{"TAVRIN_MESSAGEBOX", "yes"}, {"TAVRIN_KIT_FRAMES", "20"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(
        Contains(run.output, "[messagebox] Load Error!: " +
                                 win32::Cp932ToUtf8("代用フォントを使用します。一部表記がずれる可能性があります"_sj)))
        << run.output;
}

// The second font file missing, or damaged, and both sound libraries gone:
// the game runs on (its boxes as they are), and the trail says each.
TEST_F(ProgramRunTest, AMissingOrDamagedFontFileAndMissingSoundLibrariesAreInTheTrail)
{
    for (const char* damage : {"missing", "damaged"}) {
        SCOPED_TRACE(damage);
        fs::remove(dir_ / "reading.data");
        if (std::string(damage) == "damaged") WriteFile(dir_ / "reading.data", "not a font");
        fs::remove(dir_ / "data1_2.dll");
        fs::remove(dir_ / "data1_3.dll");
        fs::remove(dir_ / "data-home/tavrin-morvade/error/error.txt");
        const ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_FRAMES", "20"}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string trail = ReadFile(dir_ / "data-home/tavrin-morvade/error/error.txt");
        EXPECT_TRUE(Contains(trail, "WinMain: the font file reading.data is missing or holds no font")) << trail;
        EXPECT_TRUE(Contains(trail, "WinMain: neither data1_3.dll nor data1_2.dll loads")) << trail;
    }
}

TEST_F(ProgramRunTest, AFailingLoaderEndsWithItsMessageAndOne)
{
    WriteFile(dir_ / "title.bin", "setmetatable(_G, { __index = function(t, k) error('no global ' .. k) end })\n");
    const ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_FRAMES", "400"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.output, "[messagebox] ERROR: An error occurred while loading images.")) << run.output;
}

TEST_F(ProgramRunTest, MeasureWritesTheReportAndEnds)
{
    ProgramRun run = Run({"-measure="});
    EXPECT_EQ(run.exitCode, 2) << "a report that cannot be written";
    EXPECT_TRUE(Contains(run.output, "-measure=: no report file name follows the switch")) << run.output;
    EXPECT_FALSE(fs::exists(dir_ / "report.csv"));

    for (int i = 0; i <= 34; ++i) {
        if (i <= 24 || i == 29 || i == 34)
            WriteFile(dir_ / "resource/scenario/en" / ("text" + std::to_string(i) + ".txt"), "");
    }
    WriteFile(dir_ / "resource/scenario/en/text3.txt", "*start\nThe scouts return.\n\nWe march at dawn.\n");
    WriteFile(dir_ / "resource/scenario/en/shienkaiwa.txt", "Hold the line!\n");
    run = Run({"-lang=en", "-measure=report.csv"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = SplitLines(ReadFile(dir_ / "report.csv"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "file,line,rows,max_px");
    EXPECT_EQ(lines[1].rfind("text3.txt,2,1,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("text3.txt,4,1,", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("shienkaiwa.txt,1,1,", 0), 0u) << lines[3];
    EXPECT_GT(std::stoi(lines[1].substr(lines[1].rfind(',') + 1)), 50);
    // Nothing of the game proper ran.
    EXPECT_FALSE(fs::exists(dir_ / "missing_loc.txt"));
}

TEST_F(ProgramRunTest, RecordedSessionChangesTheFrameRateAndQuitsFromTheMenu)
{
    // From frame 200 (the title is up by then): down twice to the settings,
    // up to the frame rate, right to 30, cancel back; down to the key
    // configuration, ten buttons (X and Y swapped), save; up twice to quit.
    std::string script = "# frame bits\n0 0\n";
    int frame = 200;
    auto press = [&](int bits) {
        script += std::to_string(frame) + " " + std::to_string(bits) + "\n";
        script += std::to_string(frame + 4) + " 0\n";
        frame += 8;
    };
    for (int bits : {1, 1, 16, 8, 4, 32, 1, 16}) press(bits);
    for (int bits : {8, 1, 2, 4, 16, 32, 256, 128, 1024, 2048}) press(bits);
    for (int bits : {16, 8, 8, 16}) press(bits);
    WriteFile(dir_ / "input.txt", script);

    const int limit = frame + 200;
    const ProgramRun run = Run({"-lang=en"}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                              {"TAVRIN_KIT_FRAMES", std::to_string(limit)},
                                              {"TAVRIN_KIT_CAPTURE", CaptureSpec({limit - 1})}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(Capture(limit - 1))) << "the program ran to the frame limit instead of quitting";

    const std::vector<std::string> config = SplitLines(ReadFile(dir_ / "config.txt"));
    ASSERT_GE(config.size(), 11u);
    EXPECT_EQ(config[10], "1"); // the frame-rate setting: 30 per second
    const std::vector<std::string> keys = SplitLines(ReadFile(dir_ / "keyconfig.txt"));
    ASSERT_GE(keys.size(), 8u);
    EXPECT_EQ(keys[6], "256");
    EXPECT_EQ(keys[7], "128");
}

TEST_F(ProgramRunTest, NewGameLeadsThroughTheStoryOntoChapterZerosMapInBothLanguages)
{
    // Up from "Continue" to "New Game" and decide, then X held through the
    // title card and the start of chapter 0; the frame captures show the
    // title card and the map, the trace the leader's range.
    WriteFile(dir_ / "input.txt", "# frame bits\n0 0\n200 8\n204 0\n210 16\n214 0\n560 128\n");
    const char* const switches[2] = {"-lang=en", "-lang=ja"};
    const char* const textIds[2] = {"text 12000", "text 10000"};
    std::vector<std::uint8_t> cards[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(switches[i]);
        const fs::path trace = dir_ / ("trace-" + std::to_string(i) + ".txt");
        fs::remove_all(dir_ / "capture");
        fs::create_directories(dir_ / "capture");
        const ProgramRun run = Run({switches[i]}, {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                                   {"TAVRIN_KIT_FRAMES", "900"},
                                                   {"TAVRIN_KIT_TRACE", trace.string()},
                                                   {"SDL_AUDIODRIVER", "dummy"},
                                                   {"TAVRIN_KIT_CAPTURE", CaptureSpec({400, 899})}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> lines = SplitLines(ReadFile(trace));
        // The story's own lines in their order, with the first stage mode after STR.
        std::vector<std::string> story;
        for (const std::string& line : lines) {
            if (line.rfind("scene ", 0) == 0 || line.rfind("chapter ", 0) == 0 || line.rfind("text ", 0) == 0 ||
                line.rfind("label ", 0) == 0 || line == "play mode 12" || line == "play mode 20" ||
                line == "stage mode 3" || line == "music 60005 SND")
                story.push_back(line);
        }
        // The story scene is built (chapter 0 from its start) before the main
        // loop makes it current.
        const std::vector<std::string> expected = {"chapter 0",    textIds[i],        "label START",  "scene 1",
                                                   "play mode 12", "music 60005 SND", "stage mode 3", "play mode 20"};
        EXPECT_EQ(story, expected) << ReadFile(trace);
        // After STR the cursor rests on the leader, whose range a worker
        // computes.
        const auto start = std::find(lines.begin(), lines.end(), "stage mode 3");
        const auto leader =
            std::find_if(start, lines.end(), [](const std::string& line) { return line.rfind("range 0 ", 0) == 0; });
        ASSERT_NE(leader, lines.end()) << ReadFile(trace);
        EXPECT_GT(std::stoi(leader->substr(8)), 1) << *leader;
        cards[i] = Pixels(Capture(400));
        ASSERT_FALSE(cards[i].empty());
        EXPECT_GT(LitPixels(cards[i], 200, 170, 440, 230), 100); // the chapter label
        const std::vector<std::uint8_t> map = Pixels(Capture(899));
        ASSERT_FALSE(map.empty());
        EXPECT_GT(LitPixels(map), 640 * 480 / 4); // the map's terrain
    }
    EXPECT_NE(cards[0], cards[1]);
}

// The suspend slot (the golden one of the save-file tests: chapter 0's battle,
// two units) put beside the game: the title starts on resume, decide brings
// the battle back and the slot is gone; a slot cut short is refused, the
// title comes back and the slot is gone too.
TEST_F(ProgramRunTest, TheTitleResumesASuspendedBattleAndTheSlotGoes)
{
    const char* const suffixes[] = {"ge.dat",  "pp2.dat",   "pp3.dat",      "pp4.dat",      "eng.dat",
                                    "itm.dat", "other.dat", "_data400.txt", "_data401.txt", "_data500.txt"};
    auto putSlot = [&] {
        fs::create_directories(dir_ / "savedata");
        for (const char* s : suffixes) {
            fs::copy_file(fs::path(TAVRIN_GOLDEN_DIR) / (std::string("1000") + s),
                          dir_ / "savedata" / (std::string("1000") + s), fs::copy_options::overwrite_existing);
        }
    };
    auto slotGone = [&] {
        for (const char* s : suffixes) {
            if (fs::exists(dir_ / "savedata" / (std::string("1000") + s))) return false;
        }
        return true;
    };
    WriteFile(dir_ / "input.txt", "# frame bits\n0 0\n200 16\n204 0\n");
    const fs::path trace = dir_ / "trace.txt";
    const std::map<std::string, std::string> env = {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                                    {"TAVRIN_KIT_FRAMES", "320"},
                                                    {"TAVRIN_KIT_TRACE", trace.string()},
                                                    {"TAVRIN_SEED", "5"},
                                                    {"TAVRIN_LOCAL_TIME", "2026-03-05-14-07"},
                                                    {"SDL_AUDIODRIVER", "dummy"},
                                                    {"TAVRIN_KIT_CAPTURE", CaptureSpec({319})}};

    putSlot();
    fs::remove_all(dir_ / "capture");
    fs::create_directories(dir_ / "capture");
    ProgramRun run = Run({"-lang=ja"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> lines = SplitLines(ReadFile(trace));
    std::vector<std::string> picked;
    for (const std::string& line : lines) {
        if (line.rfind("load ", 0) == 0 || line.rfind("scene ", 0) == 0 || line == "music 60001 SND" ||
            line == "label STAGECLEAR")
            picked.push_back(line);
    }
    // The music starts as the story scene is prepared, before the main loop
    // makes it current. The slot's map 0 holds no enemy: the resumed battle's
    // first stage check finds it routed and hands the clear to the story.
    const std::vector<std::string> resumed = {"load 1000 ok", "music 60001 SND", "scene 1", "label STAGECLEAR"};
    EXPECT_EQ(picked, resumed) << ReadFile(trace);
    EXPECT_TRUE(slotGone());
    const std::vector<std::uint8_t> map = Pixels(Capture(319));
    ASSERT_FALSE(map.empty());
    EXPECT_GT(LitPixels(map), 640 * 480 / 4); // the map's terrain

    putSlot();
    const std::string ge = ReadFile(dir_ / "savedata" / "1000ge.dat");
    WriteFile(dir_ / "savedata" / "1000ge.dat", ge.substr(0, ge.size() / 2));
    fs::remove(trace);
    run = Run({"-lang=en"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "[messagebox] Load error: The save data is damaged and cannot be loaded."))
        << run.output;
    lines = SplitLines(ReadFile(trace));
    picked.clear();
    for (const std::string& line : lines) {
        if (line.rfind("load ", 0) == 0 || line.rfind("scene ", 0) == 0) picked.push_back(line);
    }
    const std::vector<std::string> refused = {"load 1000 refused", "scene 0"};
    EXPECT_EQ(picked, refused) << ReadFile(trace);
    EXPECT_TRUE(slotGone());
}

// A new game suspended from chapter 0's turn menu: the slot is written and the
// program ends by itself after the farewell. The next run resumes it from the
// title into the same battle, and suspending again at once writes the same
// units, items, reinforcements and map changes.
TEST_F(ProgramRunTest, SuspendFromTheTurnMenuEndsTheGameAndTheNextRunResumesTheBattle)
{
    const char* const suffixes[] = {"ge.dat",  "pp2.dat",   "pp3.dat",      "pp4.dat",      "eng.dat",
                                    "itm.dat", "other.dat", "_data400.txt", "_data401.txt", "_data500.txt"};
    auto slotFile = [&](const char* suffix) { return dir_ / "savedata" / (std::string("1000") + suffix); };
    // Each press held four frames. From the turn menu: down to "中断"
    // (suspend), decide, and "はい" (yes) under the cursor.
    auto input = [](const std::vector<std::pair<int, int>>& presses) {
        std::string script = "# frame bits\n0 0\n";
        for (const auto& [frame, bits] : presses) {
            script += std::to_string(frame) + " " + std::to_string(bits) + "\n";
            if (bits != 128) script += std::to_string(frame + 4) + " 0\n";
        }
        return script;
    };
    auto suspendFrom = [](int frame) {
        return std::vector<std::pair<int, int>>{{frame, 16},     {frame + 20, 1},  {frame + 30, 1},
                                                {frame + 40, 1}, {frame + 50, 16}, {frame + 70, 16}};
    };
    auto picked = [](const fs::path& trace, const std::vector<std::string>& wanted) {
        std::vector<std::string> lines;
        for (const std::string& line : SplitLines(ReadFile(trace))) {
            if (std::find(wanted.begin(), wanted.end(), line) != wanted.end() || line.rfind("save ", 0) == 0 ||
                line.rfind("load ", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    };

    // New game, X held through chapter 0's story, the cursor down off the
    // leader onto an empty cell, then the suspend.
    std::vector<std::pair<int, int>> presses = {{200, 8}, {210, 16}, {560, 128}, {900, 0}, {1100, 1}};
    for (const auto& press : suspendFrom(1120)) presses.push_back(press);
    WriteFile(dir_ / "input.txt", input(presses));
    const fs::path trace = dir_ / "trace.txt";
    constexpr int kLimit = 1700;
    std::map<std::string, std::string> env = {{"TAVRIN_KIT_INPUT", (dir_ / "input.txt").string()},
                                              {"TAVRIN_KIT_FRAMES", std::to_string(kLimit)},
                                              {"TAVRIN_KIT_TRACE", trace.string()},
                                              {"TAVRIN_SEED", "5"},
                                              {"TAVRIN_LOCAL_TIME", "2026-03-05-14-07"},
                                              {"TAVRIN_KIT_CAPTURE", CaptureSpec({1250, kLimit - 1})}};
    ProgramRun run = Run({"-lang=ja"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(Capture(kLimit - 1))) << "the program ran to the frame limit instead of ending";
    const std::vector<std::string> modes = {"stage menu turn 12 57 9 13 4",
                                            "stage mode 13",
                                            "stage mode 35",
                                            "play mode 20",
                                            "stage mode 1",
                                            "scene 1",
                                            "music 60001 SND"};
    EXPECT_EQ(picked(trace, modes), (std::vector<std::string>{"scene 1", "play mode 20", "music 60001 SND",
                                                              "stage mode 1", "stage menu turn 12 57 9 13 4",
                                                              "stage mode 13", "save 1000 ok", "stage mode 35"}))
        << ReadFile(trace);
    std::map<std::string, std::string> slot;
    for (const char* s : suffixes) {
        ASSERT_TRUE(fs::exists(slotFile(s))) << s;
        slot[s] = ReadFile(slotFile(s));
        if (std::string(s).find(".dat") != std::string::npos) {
            EXPECT_EQ(slot[s].rfind("22 serialization::archive 19", 0), 0u) << s;
        }
    }
    EXPECT_TRUE(Contains(slot["ge.dat"], "2026\x94N3\x8c\x8e"
                                         "5\x93\xfa\x81\x40"
                                         "14\x8e\x9e"
                                         "7\x95\xaa"))
        << "the date in CP932";
    EXPECT_GT(LitPixels(Pixels(Capture(1250)), 240, 170, 420, 290), 1000) << "the farewell";

    // The title starts on resume: decide. The same battle comes back (in
    // English this time), and is suspended again at once.
    presses = {{200, 16}};
    for (const auto& press : suspendFrom(300)) presses.push_back(press);
    WriteFile(dir_ / "input.txt", input(presses));
    fs::remove(trace);
    fs::remove_all(dir_ / "capture");
    fs::create_directories(dir_ / "capture");
    env["TAVRIN_KIT_FRAMES"] = "900";
    env["TAVRIN_KIT_CAPTURE"] = CaptureSpec({299, 899});
    run = Run({"-lang=en"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(Capture(899))) << "the program ran to the frame limit instead of ending";
    EXPECT_EQ(picked(trace, {"scene 1", "play mode 20", "stage mode 1", "music 60001 SND", "stage mode 35"}),
              (std::vector<std::string>{"load 1000 ok", "music 60001 SND", "scene 1", "play mode 20", "stage mode 1",
                                        "save 1000 ok", "stage mode 35"}))
        << ReadFile(trace);
    EXPECT_GT(LitPixels(Pixels(Capture(299))), 640 * 480 / 4) << "the map";
    // The camera and the play time have moved on; everything else stood.
    for (const char* s : suffixes) {
        if (std::string(s) == "ge.dat" || std::string(s) == "other.dat") continue;
        EXPECT_EQ(ReadFile(slotFile(s)), slot[s]) << s;
    }
}

} // namespace
