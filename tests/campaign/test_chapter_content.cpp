// The shipped chapters as their sources hold them: every scenario text is
// made of labelled sections that each end with "*END" and name no label
// twice; every village and house of a map (layer-3 values 100-999, visited
// from the unit menu) has its ";STAGE_<value>" section in its chapter's text
// in both languages, and every such section a cell that reaches it; every map
// value lies in 0-9999; and no Japanese message row breaks inside a word. The
// maps are read by running their real script; the checks name the file and
// line of what they find.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "GameFixture.h"
#include "Units.h"
#include "core/Globals.h"
#include "core/LuaHost.h"
#include "core/TextFunctions.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

// Named, so that its helpers stay apart from those of the other test files
// compiled with it.
namespace chaptercontent {

namespace fs = std::filesystem;

const fs::path kSource = TAVRIN_SOURCE_DIR;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- scenario texts ----

// Labels that mark a place inside a section rather than start one: where a
// save made on the team screens goes on, and the ends of IF/FI blocks ("END"
// and a three-letter code).
bool IsInnerLabel(const std::string& label)
{
    return label == "LOADSTART" || (label.size() == 6 && label.rfind("END", 0) == 0);
}

struct Scenario {
    std::map<std::string, int> sections; // section label -> its line
    std::vector<std::string> problems;   // "file:line: what"
};

// The sections of a scenario text: a label named twice, a section that runs
// into the next one or to the end without its "*END".
Scenario ReadScenario(const std::string& name, const std::string& text)
{
    Scenario s;
    std::map<std::string, int> seen;
    int open = 0; // the line of the section label still waiting for its *END
    std::string openLabel;
    const std::vector<std::string> lines = Lines(text);
    auto problem = [&](int line, const std::string& what) {
        s.problems.push_back(name + ":" + std::to_string(line) + ": " + what);
    };
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::string& line = lines[i];
        const int number = i + 1;
        if (line == "*END") {
            open = 0;
            continue;
        }
        if (line.empty() || line[0] != ';') continue;
        const std::string label = line.substr(1);
        if (const auto first = seen.find(label); first != seen.end()) {
            problem(number, "label " + label + " is named twice (first on line " + std::to_string(first->second) + ")");
        } else {
            seen[label] = number;
        }
        if (IsInnerLabel(label)) continue;
        if (open != 0) problem(open, "section " + openLabel + " runs into " + label + " without *END");
        open = number;
        openLabel = label;
        s.sections.emplace(label, number);
    }
    if (open != 0) problem(open, "section " + openLabel + " ends without *END");
    return s;
}

// The scenario sources: chapters and endings in both languages, and the
// support conversations.
std::vector<fs::path> ScenarioFiles()
{
    std::vector<fs::path> files;
    for (const fs::path& folder : {kSource / "content/scenario", kSource / "content/scenario/en"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            if (entry.is_regular_file() && file.rfind("text", 0) == 0 && entry.path().extension() == ".txt")
                files.push_back(entry.path());
        }
    }
    for (const auto& entry : fs::directory_iterator(kSource / "content/support")) {
        if (entry.path().filename().string().rfind("talks_", 0) == 0) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Shown(const fs::path& path) { return fs::relative(path, kSource).string(); }

// ---- map scripts ----

// One cell entry of a map source, "{ column, row, layer, value }", with its line.
struct CellEntry {
    int x, y, layer, value, line;
};

struct MapSource {
    std::string name;
    std::vector<CellEntry> cells;
    std::vector<std::string> problems;
};

MapSource ReadMapSource(const std::string& name, const std::string& text)
{
    MapSource map{name, {}, {}};
    static const std::regex entry(R"(^\s*\{\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*\}\s*,?\s*(--.*)?$)");
    const std::vector<std::string> lines = Lines(text);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, entry)) continue;
        const long long value = std::atoll(m[4].str().c_str());
        CellEntry cell{std::atoi(m[1].str().c_str()), std::atoi(m[2].str().c_str()), std::atoi(m[3].str().c_str()),
                       static_cast<int>(std::clamp<long long>(value, -1, 10000)), i + 1};
        if (value < 0 || value > 9999)
            map.problems.push_back(name + ":" + std::to_string(i + 1) + ": value " + m[4].str() + " is outside 0-9999");
        map.cells.push_back(cell);
    }
    return map;
}

// What the real terrain script gives: map id -> the layer-3 values of the
// cells of that map that the unit menu visits (100-999, the value of a house
// or a village), with their cells.
struct Visit {
    int x, y, value;
};

std::map<int, std::vector<Visit>> VisitsOfTheMaps(std::vector<std::string>& failures)
{
    std::map<int, std::vector<Visit>> visits;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::vector<fs::path> parts;
    for (const auto& entry : fs::directory_iterator(kSource / "content/scripts")) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("map_", 0) == 0 && entry.path().extension() == ".lua") parts.push_back(entry.path());
    }
    std::sort(parts.begin(), parts.end());
    parts.insert(parts.begin(), kSource / "content/scripts/map.lua");
    for (const fs::path& part : parts) {
        if (luaL_dofile(L, part.c_str()) != 0) {
            failures.push_back(Shown(part) + ": " + lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    std::vector<int> ids;
    lua_getglobal(L, "MAPS");
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (lua_isnumber(L, -2)) ids.push_back(static_cast<int>(lua_tonumber(L, -2)));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    auto call = [&](const char* function, std::initializer_list<int> args, int results) {
        lua_getglobal(L, function);
        for (int a : args) lua_pushnumber(L, a);
        if (lua_pcall(L, static_cast<int>(args.size()), results, 0) != 0) {
            failures.push_back(std::string(function) + ": " + lua_tostring(L, -1));
            lua_pop(L, 1);
            return false;
        }
        return true;
    };
    for (int id : ids) {
        if (!call("Init", {id}, 2)) continue;
        const int width = static_cast<int>(lua_tonumber(L, -2));
        const int height = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 2);
        std::vector<Visit>& list = visits[id];
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!call("GetMasIndex3", {y, x}, 1)) continue;
                const int value = static_cast<int>(lua_tonumber(L, -1));
                lua_pop(L, 1);
                if (value >= 100 && value <= 999) list.push_back(Visit{x, y, value});
            }
        }
    }
    lua_close(L);
    return visits;
}

// The stage events that a map's rules can fire (the rules of the map
// scene's stage check): on every map but 2 and 19 the boss's first battle (0)
// and his defeat (1); the maps with rules of their own add theirs.
std::set<int> StageEvents(int map)
{
    static const std::map<int, std::set<int>> kOwn = {
        {2, {0, 1, 2}},
        {5, {0, 1, 2, 3}},
        {10, {0, 1, 2}},
        {11, {0, 1, 2}},
        {14, {0, 1, 2}},
        {16, {0, 1, 2}},
        {17, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {18, {0, 1, 2, 3, 4}},
        {19, {0, 1, 2, 4, 5, 6}},
        {20, {0, 1, 2}},
        {21, {0, 1, 2, 3, 4, 5, 6, 7}},
        {22, {0, 1, 2, 3}},
        {24, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    const auto own = kOwn.find(map);
    return own != kOwn.end() ? own->second : std::set<int>{0, 1};
}

// Problems between one map and its chapter's text: a visited value without
// its section, a ";STAGE_<n>" section nothing reaches.
std::vector<std::string> CrossCheck(int map, const std::vector<Visit>& visits, const MapSource& source,
                                    const std::string& textName, const Scenario& text)
{
    std::vector<std::string> problems;
    std::set<int> values;
    for (const Visit& visit : visits) {
        values.insert(visit.value);
        if (text.sections.count("STAGE_" + std::to_string(visit.value)) != 0) continue;
        int line = 0;
        for (const CellEntry& cell : source.cells) {
            if (cell.x == visit.x && cell.y == visit.y && cell.layer == 3) line = cell.line;
        }
        problems.push_back(source.name + ":" + std::to_string(line) + ": the cell (" + std::to_string(visit.x) + ", " +
                           std::to_string(visit.y) + ") holds " + std::to_string(visit.value) + ", and " + textName +
                           " has no ;STAGE_" + std::to_string(visit.value));
    }
    const std::set<int> events = StageEvents(map);
    static const std::regex stage(R"(STAGE_(\d+))");
    for (const auto& [label, line] : text.sections) {
        std::smatch m;
        if (!std::regex_match(label, m, stage)) continue;
        const int n = std::atoi(m[1].str().c_str());
        if (values.count(n) != 0 || events.count(n) != 0) continue;
        problems.push_back(textName + ":" + std::to_string(line) + ": no cell of map " + std::to_string(map) +
                           " and no stage event reaches ;" + label);
    }
    return problems;
}

// ---- Japanese rows ----

// A Japanese message row may end only after a pause (、。！？…」』） or
// the full-width blank that pads a row out), and the next row may not begin
// with one of the marks that close a phrase. The text is CP932, as the game
// shows it; the problems are given in UTF-8.
std::vector<std::string> JapaneseRowProblems(const std::string& name, const std::string& cp932)
{
    static const std::vector<std::string> kEnds = {"、"_sj, "。"_sj, "！"_sj, "？"_sj, "…"_sj,
                                                   "」"_sj, "』"_sj, "）"_sj, "　"_sj};
    static const std::vector<std::string> kNoStart = {"、"_sj, "。"_sj, "！"_sj, "？"_sj, "…"_sj,
                                                      "」"_sj, "』"_sj, "）"_sj, "ー"_sj};
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    std::vector<std::string> problems;
    const std::vector<std::string> lines = Lines(cp932);
    const int saved = gLanguage;
    gLanguage = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '*' || line[0] == ';') continue;
        std::vector<std::string> rows;
        std::vector<int> consumed;
        WrapText(line, 25, 520, -1, rows, consumed);
        for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
            // A row ends on a character boundary, so a two-byte mark at its
            // end is a whole character.
            const bool ends =
                std::any_of(kEnds.begin(), kEnds.end(), [&](const std::string& e) { return endsWith(rows[r], e); });
            const bool badStart = std::any_of(kNoStart.begin(), kNoStart.end(),
                                              [&](const std::string& e) { return rows[r + 1].rfind(e, 0) == 0; });
            if (!ends || badStart) {
                problems.push_back(name + ":" + std::to_string(i + 1) + ": the row \"" + win32::Cp932ToUtf8(rows[r]) +
                                   "\" breaks before \"" + win32::Cp932ToUtf8(rows[r + 1]) + "\"");
                break;
            }
        }
    }
    gLanguage = saved;
    return problems;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// ---- the shipped content ----

TEST(ChapterContent, EveryScenarioTextIsMadeOfWholeSections)
{
    std::vector<std::string> problems;
    for (const fs::path& file : ScenarioFiles()) {
        const Scenario s = ReadScenario(Shown(file), ReadText(file));
        problems.insert(problems.end(), s.problems.begin(), s.problems.end());
        EXPECT_FALSE(s.sections.empty()) << Shown(file);
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(ChapterContent, EveryVisitOfEveryMapHasItsSectionInBothLanguagesAndEverySectionAVisitor)
{
    std::vector<std::string> failures;
    const std::map<int, std::vector<Visit>> visits = VisitsOfTheMaps(failures);
    ASSERT_TRUE(failures.empty()) << Join(failures);
    ASSERT_FALSE(visits.empty());

    std::vector<std::string> problems;
    for (const auto& [map, cells] : visits) {
        char file[32];
        std::snprintf(file, sizeof file, "map_%02d.lua", map);
        const fs::path mapPath = kSource / "content/scripts" / file;
        ASSERT_TRUE(fs::exists(mapPath)) << "map " << map << " is not defined in its own file " << file;
        const MapSource source = ReadMapSource(Shown(mapPath), ReadText(mapPath));
        problems.insert(problems.end(), source.problems.begin(), source.problems.end());
        // The cell entries read from the source are the ones the script gives.
        for (const Visit& visit : cells) {
            const bool listed = std::any_of(source.cells.begin(), source.cells.end(), [&](const CellEntry& c) {
                return c.x == visit.x && c.y == visit.y && c.layer == 3 && c.value == visit.value;
            });
            EXPECT_TRUE(listed) << Shown(mapPath) << ": no entry line gives (" << visit.x << ", " << visit.y << ") "
                                << visit.value;
        }
        for (const char* folder : {"content/scenario", "content/scenario/en"}) {
            const fs::path textPath = kSource / folder / ("text" + std::to_string(map) + ".txt");
            ASSERT_TRUE(fs::exists(textPath)) << "map " << map << " has no chapter text " << Shown(textPath);
            const Scenario text = ReadScenario(Shown(textPath), ReadText(textPath));
            const std::vector<std::string> more = CrossCheck(map, cells, source, Shown(textPath), text);
            problems.insert(problems.end(), more.begin(), more.end());
        }
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(ChapterContent, NoJapaneseRowBreaksInsideAWord)
{
    std::vector<std::string> problems;
    for (const fs::path& file : ScenarioFiles()) {
        const std::string name = file.filename().string();
        if (file.parent_path().filename() == "en" || name == "talks_12900.txt") continue;
        const std::vector<std::string> more = JapaneseRowProblems(Shown(file), win32::Utf8ToCp932(ReadText(file)));
        problems.insert(problems.end(), more.begin(), more.end());
    }
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// ---- the checks themselves, on small texts ----

TEST(ChapterContent, TheChecksNameTheFileAndLineOfWhatTheyFind)
{
    // A label named twice, a section that runs into the next, one that ends
    // with the file; a place inside a section is no section.
    const Scenario bad =
        ReadScenario("text9.txt", ";START\n*MAP\n;LOADSTART\n*END\n;STAGE_0\nwords\n;STAGE_0\n*END\n;GAMEOVER\n*OVR\n");
    EXPECT_EQ(bad.problems, (std::vector<std::string>{
                                "text9.txt:7: label STAGE_0 is named twice (first on line 5)",
                                "text9.txt:5: section STAGE_0 runs into STAGE_0 without *END",
                                "text9.txt:9: section GAMEOVER ends without *END",
                            }));
    EXPECT_TRUE(ReadScenario("t.txt", ";START\n*IFA ラディス\n;ENDIFA\n*END\n;STAGE_700\n*END\n"_sj).problems.empty());

    // A value outside 0-9999 and a village without its section; a section
    // no cell reaches; an event number the map's rules fire is reached.
    const MapSource map =
        ReadMapSource("map_09.lua", "MAPS[9] = {\n  cells = {\n    { 1, 2, 3, 700 },\n"
                                    "    { 4, 5, 3, 10000 }, -- too big\n    { 0, 0, 3, -1 },\n  },\n}\n");
    EXPECT_EQ(map.problems, (std::vector<std::string>{"map_09.lua:4: value 10000 is outside 0-9999",
                                                      "map_09.lua:5: value -1 is outside 0-9999"}));
    const Scenario text = ReadScenario("text9.txt", ";STAGE_1\n*END\n;STAGE_250\n*END\n");
    EXPECT_EQ(CrossCheck(9, {Visit{1, 2, 700}}, map, "text9.txt", text),
              (std::vector<std::string>{"map_09.lua:3: the cell (1, 2) holds 700, and text9.txt has no ;STAGE_700",
                                        "text9.txt:3: no cell of map 9 and no stage event reaches ;STAGE_250"}));

    // Rows: a break inside a word, a row that begins with a closing mark,
    // and the padded row that starts its second row at a phrase.
    const std::string words = "来たか。この鎧、砕けるものなら砕いてみよ！\n"_sj;
    const std::string mark = "父上の城を発つのは、これが初めてだな……。\n"_sj;
    const std::string padded = "来たか。この鎧、　　　　　　　　　　　砕けるものなら砕いてみよ！\n"_sj;
    EXPECT_EQ(JapaneseRowProblems("a.txt", words),
              std::vector<std::string>{"a.txt:1: the row \"" +
                                       win32::Cp932ToUtf8("来たか。この鎧、砕けるものなら砕いてみ"_sj) +
                                       "\" breaks before \"" + win32::Cp932ToUtf8("よ！"_sj) + "\""});
    EXPECT_EQ(JapaneseRowProblems("b.txt", mark).size(), 1u);
    EXPECT_TRUE(JapaneseRowProblems("c.txt", padded).empty());
}

// ---- chapter 1 as its army finds it ----

class ChapterOneMap : public gametest::GameFixture {};

// The lineup's first start cell (the leader's) is far from the throne: the
// seize cannot come on the first turn; the village and the members' shop
// behind it are reached on foot, without a staff.
TEST_F(ChapterOneMap, TheThroneIsBeyondTheFirstTurnAndTheVillageAndTheShopAreOnFoot)
{
    LuaCall cells(gLuaGeneric, "GetZahyouData", gGenericScriptName);
    cells.Run(2, 1, 1);
    const int startX = cells.Int(0), startY = cells.Int(1);
    MapState ground(1);
    MapState* terrainPointer = &ground;
    MapState& terrain = ground;
    int money = 1000, chapter = 1, playTime = 0;
    double cursorX = startX, cursorY = startY;
    std::vector<Person*> army, units;
    std::vector<std::vector<Item*>> convoy(7);
    std::vector<Engun> engun;
    auto leader = gametest::MakeUnit("ラディス"_sj, 1, startX, startY);
    ASSERT_NE(leader, nullptr);
    army.push_back(leader.get());
    units.push_back(leader.get());
    StageState stage(terrainPointer, &money, &chapter, &army, &units, &cursorX, &cursorY, &convoy, nullptr, &playTime,
                     &engun);

    const Zahyou throne = terrain.GetMasSeiatsu();
    const int throneX = throne.x, throneY = throne.y;
    ASSERT_EQ(terrain.GetMasIndex3(throneX, throneY), 1000);
    EXPECT_GE(std::abs(throneX - startX) + std::abs(throneY - startY), 12);
    auto reaches = [&](int x, int y) {
        stage.CalcRange(leader.get(), false);
        return stage.IsInMoveRange(leader.get(), x, y);
    };
    EXPECT_FALSE(reaches(throneX, throneY)) << "the throne on the first turn";
    EXPECT_TRUE(reaches(3, 9)) << "the village, on the first turn";
    EXPECT_EQ(terrain.GetMasChikei(3, 9, true), 3291);
    leader->mapX = 3;
    leader->mapY = 9;
    EXPECT_TRUE(reaches(2, 6)) << "the members' shop from the village";
    EXPECT_GE(terrain.GetMasIndex3(2, 6), 90);
}

} // namespace chaptercontent
