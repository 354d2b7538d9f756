// Every text that a window of ours draws stays inside that window, in both
// languages, at the size it is drawn: the confirmation and message windows'
// texts, menu rows, help lines, the item card, the HP, status, terrain and
// settings windows with their longest names and values, the preparation
// screens and the unit list. One table of cases; each case draws its window
// twice on the real kit (the real fonts, text sheets and generic script),
// once whole and once with every text left out (the kit's draw watcher), and
// the pixels that differ are the texts' ink. Ink outside the window's inner
// rectangle is a failure that names the text, the window and how many pixels
// it reaches out. The message windows' texts are wrapped as the window wraps
// them and must fit its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

#include "battle/ItemWaku.h"
#include "campaign/PlayState.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/SystemSettei.h"
#include "core/TextData.h"
#include "core/TextFunctions.h"
#include "rules/CharaTable.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/UnitList.h"

#include "FreshTrail.h"
#include "GameFixture.h"
#include "Units.h"

namespace textfittest {

namespace {

using gametest::GameOptions;
using gametest::GameWorld;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

struct Case {
    Case(std::string windowArg, std::string textsArg, std::function<void()> drawArg, std::vector<Rect> windowsArg = {},
         int borderArg = 6, Rect scopeArg = {0, 0, 640, 480})
        : window(std::move(windowArg)), texts(std::move(textsArg)), draw(std::move(drawArg)),
          windows(std::move(windowsArg)), border(borderArg), scope(scopeArg)
    {
    }
    std::string window;         // which window
    std::string texts;          // what it shows (UTF-8, for the message)
    std::function<void()> draw; // draws the window as the game does
    std::vector<Rect> windows;  // where its texts belong; none: the window pictures drawn
    int border;                 // the frame's own border, inside the rectangle
    Rect scope;                 // ink looked for here only
};

std::string Utf8(const std::string& cp932) { return win32::Cp932ToUtf8(cp932); }

int White() { return static_cast<int>(GetColor(255, 255, 255)); }

// ---- the two drawings of a case and the ink between them ----

class Drawings {
public:
    Drawings()
    {
        // The texts' pictures: every piece of the fifteen text sheets and the digits.
        TextImgManager* managers[3] = {gTextImgManager, gTextImgManager2, gTextImgManager3};
        for (int k = 0; k < 3; ++k)
            for (int ink = 0; ink < 5; ++ink)
                for (int line = 0; line < 4 * 94; line += 94) {
                    int offset = 0;
                    const int handle = managers[k]->GetLineHandle(gTextImgBase + 1000 * k + ink, line, &offset);
                    if (handle > 0) textGraphs_.insert(handle);
                }
        for (int id = IDB_NUMBER_IMG; id <= IDB_NUMBER_IMG + 9; ++id) textGraphs_.insert(gImgManager->GetHandle(id, 0));
        for (int id : {IDB_KOMMAND_WAKU, IDB_MESSAGEWAKU, IDB_HEADER_IMG})
            frameGraphs_.insert(gImgManager->GetHandle(id, 0));
    }

    // The pixels of the case drawn with or without its texts; with them,
    // the window pictures drawn are collected.
    std::vector<std::uint8_t> Draw(const Case& c, bool texts, std::vector<Rect>& frames)
    {
        ClearDrawScreen();
        kit::test::WatchDraws([&](const kit::test::DrawnThing& d) {
            if (!texts) return !d.text && textGraphs_.count(d.graph) == 0;
            if (frameGraphs_.count(d.graph) != 0)
                frames.push_back({static_cast<int>(d.left), static_cast<int>(d.top), static_cast<int>(d.right),
                                  static_cast<int>(d.bottom)});
            return true;
        });
        c.draw();
        kit::test::WatchDraws({});
        SetDrawArea(0, 0, 639, 479);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(rgba, w, h));
        EXPECT_EQ(w, 640);
        return rgba;
    }

    // How far the texts' ink reaches out of the case's windows (0: inside),
    // with the side it leaves by.
    int Overflow(const Case& c, std::string& where)
    {
        std::vector<Rect> frames, unused;
        const std::vector<std::uint8_t> whole = Draw(c, true, frames);
        const std::vector<std::uint8_t> bare = Draw(c, false, unused);
        std::vector<Rect> windows = c.windows;
        if (windows.empty()) {
            Rect all{640, 480, 0, 0};
            for (const Rect& f : frames) {
                if (f.Empty()) continue;
                all = {std::min(all.left, f.left), std::min(all.top, f.top), std::max(all.right, f.right),
                       std::max(all.bottom, f.bottom)};
            }
            if (!all.Empty()) windows.push_back(all);
        }
        if (windows.empty()) {
            where = "no window drawn";
            return 1;
        }
        int worst = 0;
        int inkPixels = 0;
        for (int y = std::max(c.scope.top, 0); y < std::min(c.scope.bottom, 480); ++y)
            for (int x = std::max(c.scope.left, 0); x < std::min(c.scope.right, 640); ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 4;
                int diff = 0;
                for (int k = 0; k < 3; ++k) diff = std::max(diff, std::abs(whole[i + k] - bare[i + k]));
                if (diff <= 40) continue;
                ++inkPixels;
                int nearest = 1 << 20;
                std::string side;
                for (const Rect& r : windows) {
                    const int l = r.left + c.border, t = r.top + c.border, rr = r.right - c.border,
                              b = r.bottom - c.border;
                    const int out = std::max({l - x, x - (rr - 1), t - y, y - (b - 1), 0});
                    if (out < nearest) {
                        nearest = out;
                        side = x < l ? "left" : x >= rr ? "right" : y < t ? "top" : "bottom";
                    }
                }
                if (nearest > worst) {
                    worst = nearest;
                    where = side + " at (" + std::to_string(x) + ", " + std::to_string(y) + "), window (" +
                            std::to_string(windows.front().left) + ", " + std::to_string(windows.front().top) + ")-(" +
                            std::to_string(windows.front().right) + ", " + std::to_string(windows.front().bottom) + ")";
                }
            }
        if (inkPixels == 0) {
            where = "no text drawn";
            return 1;
        }
        return worst;
    }

private:
    std::set<int> textGraphs_;
    std::set<int> frameGraphs_;
};

// ---- the texts ----

std::vector<std::string> CharaNames()
{
    std::set<std::string> seen;
    std::vector<std::string> names;
    for (const CharaRow& row : kCharaRows) {
        const std::string name = GetCharaName(static_cast<E_Chara>(row.chara));
        if (!name.empty() && seen.insert(name).second) names.push_back(name);
    }
    return names;
}

std::vector<std::string> JobNames()
{
    std::vector<std::string> names;
    for (int job = 0; job <= 35; ++job) {
        const char* name = GetJobName(static_cast<E_Job>(job));
        if (name != nullptr && *name != '\0') names.push_back(name);
    }
    return names;
}

std::vector<std::unique_ptr<Item>> AllItems()
{
    std::vector<std::unique_ptr<Item>> items;
    for (int code = 1; code <= 200; ++code) {
        auto item = std::make_unique<Item>(code);
        if (!item->name.empty()) items.push_back(std::move(item));
    }
    return items;
}

// The text of the list laid out widest in this language.
std::string Widest(const std::vector<std::string>& texts)
{
    std::string widest;
    for (const std::string& t : texts)
        if (GetLocTextWidth(t) > GetLocTextWidth(widest)) widest = t;
    return widest;
}

// The message lines of a scenario text (neither labels nor commands).
std::vector<std::string> MessageLines(int id)
{
    std::vector<std::string> lines;
    const std::string text = GetTextDataFromResource(gData2Module, id, 0);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != ';' && line[0] != '*') lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// ---- the cases ----

void Menu(std::vector<Case>& cases, const std::string& window, int width, const std::vector<std::string>& rows)
{
    for (const std::string& row : rows) {
        cases.push_back({window, Utf8(row), [width, row] {
                             CommandWaku menu(IDB_KOMMAND_WAKU, width, 25, 320, 240);
                             menu.AddCommand(row);
                             menu.active = 0;
                             for (int i = 0; i < 30; ++i) menu.Move();
                             menu.Draw();
                         }});
    }
}

std::vector<Case> WindowCases(const std::vector<std::unique_ptr<Item>>& items)
{
    std::vector<Case> cases;
    const std::vector<std::string> charas = CharaNames();
    const std::vector<std::string> jobs = JobNames();
    std::vector<std::string> itemNames;
    for (const auto& item : items) itemNames.push_back(item->name);
    const std::string longName = Widest(charas), longJob = Widest(jobs), longItem = Widest(itemNames);

    // The confirmation window: the map scene's questions and its farewell.
    const std::vector<std::vector<std::string>> asks = {
        {"中断してゲームを終了します"_sj, "はい"_sj, "いいえ"_sj},
        {"ステージクリアしますか"_sj, "する"_sj, "しない"_sj},
        {"本当に捨ててもいいですか"_sj, "捨てる"_sj, "捨てない"_sj},
        {"よろしいですか"_sj, "はい"_sj, "いいえ"_sj},
        {"お疲れ様でした"_sj, "", ""},
    };
    for (const auto& ask : asks)
        cases.push_back(
            {"confirmation window", Utf8(ask[0]), [ask] { ConfirmWaku(ask[0], ask[1], ask[2], 0).Draw(); }});
    cases.push_back({"overwrite question", Utf8("上書きしますか？"_sj),
                     [] { LuaCall(gLuaGeneric, "DrawSaveLoadConfirm", gGenericScriptName).Run(0, 0, 80); }});

    // Menus, a row at a time, as wide as their owners open them.
    Menu(cases, "unit menu", 200,
         {"扉"_sj, "跳ね橋"_sj, "道具屋"_sj, "武器屋"_sj, "会員専用店"_sj, "訪ねる"_sj, "制圧"_sj, "話す"_sj, "踊る"_sj,
          "変身"_sj, "闘技場"_sj, "宝箱"_sj, "杖"_sj, "攻撃"_sj, "民家"_sj, "持ち物"_sj, "交換"_sj, "輸送隊"_sj,
          "待機"_sj});
    Menu(cases, "turn menu", 200, {"部隊表"_sj, "マップ"_sj, "環境"_sj, "中断"_sj, "ターン終了"_sj});
    Menu(cases, "item menu", 150, {"装備"_sj, "使う"_sj, "外す"_sj, "交換"_sj, "輸送隊"_sj, "捨てる"_sj});
    Menu(cases, "shop and arena menu", 100, {"買う"_sj, "売る"_sj, "はい"_sj, "いいえ"_sj});
    Menu(cases, "convoy menu", 200, {"預ける"_sj, "受け取る"_sj});

    // Item windows: every item's name in a unit's list and in a shop's
    // priced list (with its header), and on the card.
    for (const auto& owned : items) {
        const Item* item = owned.get();
        cases.push_back({"item window", Utf8(item->name), [item] {
                             ItemCommandWaku w(IDB_KOMMAND_WAKU, 280, 25, 1, 320, 240, false);
                             w.AddItemCommand(const_cast<Item*>(item));
                             for (int i = 0; i < 30; ++i) w.Move();
                             w.active = 0;
                             w.DrawItems(nullptr, false, false, false, false);
                         }});
        cases.push_back({"shop list", Utf8(item->name), [item] {
                             ItemCommandWaku w(IDB_KOMMAND_WAKU, 350, 25, 1, 320, 240, true);
                             w.AddItemCommand(const_cast<Item*>(item));
                             for (int i = 0; i < 30; ++i) w.Move();
                             w.active = 0;
                             w.DrawItems(nullptr, true, false, true, false);
                         }});
        cases.push_back({"item card", Utf8(item->name), [item] {
                             LuaCall(gLuaGeneric, "DrawItemData", gGenericScriptName)
                                 .Run(0, item->name, GetBukiTypeName(item->kind, item->requiredLevel),
                                      ConvertForBukiLevelToString(static_cast<unsigned>(item->requiredLevel)), 99, 99,
                                      100, 100, item->maxRange, item->minRange, item->text, 5);
                         }});
    }

    // The HP window in a battle: every name with the widest weapon, every
    // weapon with the widest name, the largest values.
    auto hpBar = [](const std::string& name, const std::string& item) {
        return [name, item] {
            LuaCall(gLuaGeneric, "DrawHPBar", gGenericScriptName)
                .Run(0, 120, 100, 99, 99, 99, name, gImgManager->GetHandle(100032, 0),
                     gImgManager->GetHandle(100033, 0), gImgManager->GetHandle(100034, 0), true, 99, 100, 100, true,
                     true, item);
        };
    };
    for (const std::string& name : charas)
        cases.push_back({"HP window", Utf8(name), hpBar(name, longItem), {{120, 100, 320, 176}}, 3});
    for (const std::string& item : itemNames)
        cases.push_back({"HP window", Utf8(item), hpBar(longName, item), {{120, 100, 320, 176}}, 3});

    // The status window and the preparation screens' status panel: every
    // name and every class, values at their widest.
    auto status = [](const std::string& name, const std::string& job) {
        return [name, job] {
            LuaCall(gLuaGeneric, "DrawPersonStatusPlace", gGenericScriptName)
                .Run(2, 0, name, job, 99, 99, 99, 99, 99, 100, 99, 100, 99, 99, 99);
            LuaCall(gLuaGeneric, "DrawBaseAbility", gGenericScriptName)
                .Run(0, 0, 99, 99, 99, 99, 99, 99, 99, 20, 20, 20, 20, 20, 20, 20);
            LuaCall(gLuaGeneric, "DrawBukiData", gGenericScriptName).Run(0, 5, 5, 5, 5, 5, 5);
        };
    };
    const std::vector<Rect> statusPanels = {{10, 10, 290, 196}, {300, 10, 630, 190}, {10, 204, 290, 470}};
    auto prep = [](const std::string& name, const std::string& job) {
        return [name, job] {
            LuaCall(gLuaGeneric, "DrawUnitStatus", gGenericScriptName).Run(0, 0, name, job, 99, 99, 99, 99);
        };
    };
    for (const std::string& name : charas) {
        cases.push_back({"status window", Utf8(name), status(name, longJob), statusPanels});
        cases.push_back({"preparation status", Utf8(name), prep(name, longJob)});
    }
    for (const std::string& job : jobs) {
        cases.push_back({"status window", Utf8(job), status(longName, job), statusPanels});
        cases.push_back({"preparation status", Utf8(job), prep(longName, job)});
    }

    // The terrain window beside the cursor (the game's frame, then the
    // script's plate and values) and beside the status window.
    for (const char* name : {"砦"_sj, "城門"_sj, "玉座"_sj, "闘技場"_sj, "お店"_sj, "民家"_sj, "街"_sj, "移動不可"_sj,
                             "扉"_sj, "宝箱"_sj, "跳ね橋"_sj}) {
        const std::string terrain = name;
        cases.push_back(
            {"terrain window", Utf8(terrain), [terrain] {
                 DrawWaku(480, 400, 630, 1, 25);
                 DrawTextImgEx(530, 416, 8, 18, "回避"_sj, White(), false, 0);
                 DrawTextImgEx(600, 416, 8, 18, "%", White(), false, 0);
                 DrawTextImgEx(530, 436, 8, 18, "防御"_sj, White(), false, 0);
                 LuaCall(gLuaGeneric, "DrawChikeiWakuLua", gGenericScriptName).Run(0, 0, terrain, 99, 99, 99, 450);
             }});
        cases.push_back(
            {"terrain window of the status", Utf8(terrain), [terrain] {
                 LuaCall(gLuaGeneric, "DrawChikeiWaku2Lua", gGenericScriptName).Run(0, 0, terrain, 99, 99, 99, 450);
             }});
    }

    // The level-up window with the widest name and class.
    cases.push_back({"level-up window",
                     Utf8(longName + " " + longJob),
                     [longName, longJob] {
                         LuaCall(gLuaGeneric, "DrawLevelUp", gGenericScriptName)
                             .Run(1, 0, 0, 0, 0, 0, 200, 99, true, 99, true, 99, true, 99, true, 99, true, 99, true, 99,
                                  true, 99, true, longName, longJob, 19, 1, 1, 1, 1, 1, 1, 1, 1, 1);
                     },
                     {{100, 80, 540, 440}}});

    // The help lines: the title's, under the screen's foot, and the
    // preparation screens' under their menu and their unit grid.
    for (const char* help :
         {"ステージ途中のゲームを再開します。再開後中断データは失われます"_sj, "ゲームを最初から開始します"_sj,
          "ゲームを続きから開始します"_sj, "ゲームを終了します"_sj, "音量などの環境設定をします"_sj,
          "キーの配置を変更します"_sj, "X,Yボタンと十字キーで引いたり拡大したり出来ます"_sj}) {
        const std::string text = help;
        cases.push_back({"help line",
                         Utf8(text),
                         [text] {
                             SetBelowText(text.c_str());
                             for (int i = 0; i < 30; ++i) MoveBelowText();
                             DrawBelowText();
                             SetBelowText("");
                             for (int i = 0; i < 30; ++i) MoveBelowText();
                         },
                         {{0, 454, 640, 480}},
                         2});
    }
    for (int cursor = 0; cursor < 6; ++cursor)
        cases.push_back({"preparation menu",
                         "entry " + std::to_string(cursor),
                         [cursor] { LuaCall(gLuaGeneric, "DrawDefaultTeam", gGenericScriptName).Run(0, cursor); },
                         {{220, 120, 420, 320}, {0, 440, 640, 470}},
                         6,
                         {0, 100, 640, 480}});
    // The unit grid's question for each screen and step that asks one.
    const int screens[][3] = {{1, -1, 0}, {3, 3, 0}, {3, 5, 0}, {4, -1, 0}, {4, -1, 3}};
    for (const auto& s : screens) {
        const int screen = s[0], shop = s[1], step = s[2];
        cases.push_back({"unit grid",
                         "screen " + std::to_string(screen) + " step " + std::to_string(step),
                         [screen, shop, step] {
                             LuaCall(gLuaGeneric, "DrawUnitWaku", gGenericScriptName)
                                 .Run(0, 0.0, 9, 0, 5, 5, screen, shop, step, 9999999);
                         },
                         {{0, 0, 640, 40}, {290, 56, 630, 386}, {290, 390, 630, 416}},
                         2});
    }
    cases.push_back(
        {"preparation actions", "", [] { LuaCall(gLuaGeneric, "DrawTeamItemCommand", gGenericScriptName).Run(0, 0); }});
    cases.push_back({"preparation item choice", "", [] {
                         LuaCall(gLuaGeneric, "DrawTeamItemItem", gGenericScriptName)
                             .Run(0, 0, true, true, false, std::string("てつの剣"_sj));
                     }});
    cases.push_back({"merge list", Utf8("まとめる物がありません"_sj),
                     [] { LuaCall(gLuaGeneric, "DrawTeamUnionWaku", gGenericScriptName).Run(0, 0); }});
    for (int page = 0; page < 7; ++page)
        cases.push_back({"convoy page plate", "page " + std::to_string(page),
                         [page] { LuaCall(gLuaGeneric, "DrawYusouItemTypeLua", gGenericScriptName).Run(0, page); }});
    cases.push_back({"too many items", "", [] { LuaCall(gLuaGeneric, "DrawOverYusou", gGenericScriptName).Run(0); }});

    // The settings window with each value of every row chosen.
    for (int value = 0; value < 3; ++value)
        cases.push_back({"settings window", "values " + std::to_string(value), [value] {
                             SystemSettei settings;
                             for (int row = 0; row < SystemSettei::ROW_COUNT; ++row)
                                 settings.SetValue(row, value < settings.ValueCount(row) ? value : 0);
                             settings.Draw();
                         }});
    return cases;
}

// The unit list's four pages with the army of the widest names, classes and
// weapons (the list and its units made for the case).
std::vector<Case> UnitListCases(std::vector<std::unique_ptr<Person>>& army, std::vector<Person*>& sceneUnits,
                                const std::vector<std::unique_ptr<Item>>& items)
{
    std::vector<Case> cases;
    const std::vector<std::string> charas = CharaNames();
    std::vector<const Item*> weapons;
    for (const auto& item : items)
        if (item->kind >= 0 && item->kind <= 5) weapons.push_back(item.get());
    std::sort(weapons.begin(), weapons.end(),
              [](const Item* a, const Item* b) { return GetLocTextWidth(a->name) > GetLocTextWidth(b->name); });
    std::vector<std::string> names = charas;
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return GetLocTextWidth(a) > GetLocTextWidth(b); });
    for (std::size_t i = 0; i < 8 && i < names.size(); ++i) {
        auto unit = gametest::MakeUnit(names[i], 20);
        if (unit == nullptr) continue;
        unit->side = 0;
        if (i < weapons.size()) {
            Item* weapon = new Item(weapons[i]->code);
            unit->AddItem(weapon);
            unit->equipped = weapon;
        }
        sceneUnits.push_back(unit.get());
        army.push_back(std::move(unit));
    }
    for (int page = 0; page < 4; ++page)
        cases.push_back({"unit list",
                         "page " + std::to_string(page),
                         [&sceneUnits, page] {
                             double cx = 0, cy = 0;
                             UnitList list(&cx, &cy, &sceneUnits);
                             list.page = list.pageTarget = page;
                             list.Draw();
                         },
                         {{0, 0, 640, 30}, {15, 30, 625, 60}, {15, 62, 170, 432}, {160, 62, 620, 432}},
                         2});
    return cases;
}

// A message window's text wrapped as the window wraps it: rows that fit its
// height, lines that fit its width. Returns the pixels it reaches out.
int WrapOverflow(const std::string& text, int width, int size, int rows, int font, std::string& where)
{
    const std::string shown = Translate(text);
    if (font < 0) SetFontSize(size);
    int widest = 0;
    const int lines = GetWrappedTextSize(width, size, shown, font, &widest);
    if (lines > rows) {
        where = std::to_string(lines) + " rows of " + std::to_string(rows);
        return (lines - rows) * size;
    }
    if (widest > width) {
        where = "a line of " + std::to_string(widest) + " pixels in " + std::to_string(width);
        return widest - width;
    }
    return 0;
}

class TextFitsWindow : public ::testing::TestWithParam<int> {};

TEST_P(TextFitsWindow, EveryTextOfOurWindowsFitsInsideIt)
{
    gametest::FreshTrail trail;
    GameOptions options;
    options.language = GetParam();
    options.sounds = true;
    GameWorld world(options);
    ASSERT_TRUE(world.Ready());
    const char* language = GetParam() == 1 ? "English" : "Japanese";

    const std::vector<std::unique_ptr<Item>> items = AllItems();
    ASSERT_GT(items.size(), 50u);
    std::vector<Case> cases = WindowCases(items);
    std::vector<std::unique_ptr<Person>> army;
    std::vector<Person*> sceneUnits;
    for (Case& c : UnitListCases(army, sceneUnits, items)) cases.push_back(std::move(c));

    Drawings drawings;
    for (const Case& c : cases) {
        std::string where;
        const int overflow = drawings.Overflow(c, where);
        EXPECT_EQ(overflow, 0) << language << " \"" << c.texts << "\" in the " << c.window << ": " << overflow
                               << " pixels out, " << where;
    }

    // The message windows: 520 pixels by four rows of the main font at 25
    // (story, battle, arena, item use), and the shop keeper's three rows of 22
    // in 316.
    std::vector<std::string> messages;
    for (int id : {10000, 10001, 10034, 11000}) {
        const int shownId = GetScenarioTextId(id);
        for (const std::string& line : MessageLines(shownId)) messages.push_back(line);
    }
    for (const char* text :
         {"よく来たな"_sj, "ここは闘技場だ"_sj, "そうか、じゃあな！"_sj, "なんだ冷やかしか。とっとと帰りな"_sj,
          "掛け金を持ってから来るんだな"_sj, "おっしゃ、途中でやめる時はキャンセルボタンを押すんだぜ"_sj,
          "残念だったな、掛け金は没収するぜ"_sj, "おう、降りるのかい、掛け金は没収するぜ"_sj,
          "魔法防御が一時的に上がった"_sj, "力が２上がった"_sj, "速さが２上がった"_sj, "守備が２上がった"_sj,
          "移動力が２上がった"_sj, "魔法防御力が２上がった"_sj, "技が２上がった"_sj, "最大ＨＰが７上がった"_sj,
          "魔力が２上がった"_sj, "幸運が２上がった"_sj, "力、技、速さ、幸運、守備、魔防が１上がった"_sj})
        messages.push_back(text);
    messages.push_back(FormatTranslated("掛け金は%dＧになるが、やるかい？"_sj, 99999));
    messages.push_back(FormatTranslated("おう、なかなかやるじゃないか、ほらよ掛け金の%dＧだ"_sj, 99999));
    messages.push_back(FormatTranslated("もう一戦やるかい？　掛け金は%dＧだ"_sj, 99999));
    ASSERT_GT(messages.size(), 40u);
    for (const std::string& text : messages) {
        std::string where;
        const int overflow = WrapOverflow(text, 520, 25, 4, gMainFont, where);
        EXPECT_EQ(overflow, 0) << language << " \"" << Utf8(text) << "\" in the message window: " << overflow
                               << " pixels out, " << where;
    }
    for (const char* text :
         {"いらっしゃいませ。"_sj, "何か用かい？"_sj, "どれを買いますか。"_sj, "どれが欲しいんだい？"_sj,
          "どれを売りますか。"_sj, "僕に何を売りつける気だい？"_sj, "よろしいですか？"_sj, "これが欲しいのかい？"_sj,
          "これでいいかい？"_sj, "お金が足りません。"_sj, "持ち金ぐらい計算して買い物してくれないかな。"_sj,
          "この商品はもう品切れだよ。"_sj, "ありがとうございます。"_sj, "君はいい買い物したね。"_sj,
          "荷物が一杯なので輸送隊に送ってきました。"_sj, "荷物が一杯だったから輸送隊へ送っておいたよ。"_sj,
          "では引き取るよ。"_sj}) {
        std::string where;
        const int overflow = WrapOverflow(text, 316, 22, 3, -1, where);
        EXPECT_EQ(overflow, 0) << language << " \"" << Utf8(text) << "\" in the shop keeper's window: " << overflow
                               << " pixels out, " << where;
    }
    EXPECT_TRUE(world.boxes.empty()) << (world.boxes.empty() ? "" : world.boxes.front().text);
}

// The Japanese texts of the item cards break between phrases: a row that is
// not the last ends with a pause, a particle or the padding that carries the
// next phrase to the next row, never inside a word ("クラスチェンジす" and "る").
// The card wraps 220 pixels of text at 16 (an item) or 13 (a weapon).
TEST(ItemCards, JapaneseTextsBreakBetweenPhrases)
{
    gametest::FreshTrail trail;
    GameWorld world;
    ASSERT_TRUE(world.Ready());
    const std::string phraseEnds = "、。！？…）」』にをがはのでともへや　"_sj;
    auto endsPhrase = [&](const std::string& row) {
        if (row.size() < 2) return false;
        const std::string last = row.substr(row.size() - 2);
        for (std::size_t i = 0; i + 1 < phraseEnds.size(); i += 2)
            if (phraseEnds.compare(i, 2, last) == 0) return true;
        return false;
    };
    for (const auto& item : AllItems()) {
        if (item->text.empty()) continue;
        const int size = GetBukiTypeName(item->kind, item->requiredLevel)[0] == '\0' ? 16 : 13;
        std::vector<std::string> rows;
        std::vector<int> consumed;
        WrapText(item->text, size, 220, -1, rows, consumed);
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            EXPECT_TRUE(endsPhrase(rows[i])) << Utf8(item->name) << ": the row \"" << Utf8(rows[i])
                                             << "\" breaks before \"" << Utf8(rows[i + 1]) << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TextFitsWindow, ::testing::Values(0, 1));

} // namespace

} // namespace textfittest
