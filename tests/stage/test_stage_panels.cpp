// The map scene's panels over the terrain on map 0: the grid lines, the unit
// status panel and where it goes, the terrain window and what its script
// functions receive, the trade and convoy windows and the too-many-items
// caption. Frames are captured under TAVRIN_TEST_TMP/stage-frames for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"

#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "stage/ItemChangesList.h"
#include "stage/YusouChange.h"

#include "StageFixture.h"
#include "StageFrames.h"

using gametest::GameFixture;
using gametest::GameOptions;
using stagetest::DrawFrame;
using stagetest::Frame;
using stagetest::Look;
using stagetest::StoryMembers;

namespace fs = std::filesystem;

namespace {

// The panels' script functions record their arguments, then draw.
const char* kRecorders = R"(
calls, count = {}, {}
for _, name in ipairs({ "DrawChikeiWakuLua", "DrawChikeiWaku2Lua", "DrawYusouItemTypeLua", "DrawOverYusou" }) do
    local draw = _G[name]
    _G[name] = function(...)
        calls[name] = { n = select("#", ...), ... }
        count[name] = (count[name] or 0) + 1
        return draw(...)
    end
end
)";

class StagePanelTest : public GameFixture {
protected:
    GameOptions Options() const override { return {.language = language_, .models = true, .sounds = true}; }
    void SetUp() override
    {
        GameFixture::SetUp();
        ASSERT_EQ(luaL_dostring(gLuaGeneric, kRecorders), 0);
    }
    int Count(const char* name)
    {
        lua_getglobal(gLuaGeneric, "count");
        lua_getfield(gLuaGeneric, -1, name);
        const int n = static_cast<int>(lua_tonumber(gLuaGeneric, -1));
        lua_pop(gLuaGeneric, 2);
        return n;
    }
    // The arguments of the function's last call, numbers and texts as text.
    std::vector<std::string> Args(const char* name)
    {
        std::vector<std::string> out;
        lua_getglobal(gLuaGeneric, "calls");
        lua_getfield(gLuaGeneric, -1, name);
        if (lua_istable(gLuaGeneric, -1)) {
            lua_getfield(gLuaGeneric, -1, "n");
            const int n = static_cast<int>(lua_tonumber(gLuaGeneric, -1));
            lua_pop(gLuaGeneric, 1);
            for (int i = 1; i <= n; ++i) {
                lua_rawgeti(gLuaGeneric, -1, i);
                out.push_back(lua_isstring(gLuaGeneric, -1) ? lua_tostring(gLuaGeneric, -1) : "nil");
                lua_pop(gLuaGeneric, 1);
            }
        }
        lua_pop(gLuaGeneric, 2);
        return out;
    }
    int language_ = 0;
};

class StagePanelEnglishTest : public StagePanelTest {
protected:
    StagePanelEnglishTest() { language_ = 1; }
};

} // namespace

// The grid's alpha is the setting's share of 24, rounded; at 0 no line.
TEST_F(StagePanelTest, GridLines)
{
    const std::vector<std::pair<int, int>> alphas = {{0, 0}, {1, 11}, {12, 128}, {23, 244}, {24, 255}};
    for (const auto& [setting, alpha] : alphas) EXPECT_EQ(StageState::GridLineAlpha(setting), alpha) << setting;

    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    stage.EnterMode(STAGE_NORMAL);
    Look(5, 4);
    story.cursorX = 2;
    story.cursorY = 2;
    gSystemSettei->SetValue(SystemSettei::GRID_LINE, 0);
    const Frame none = DrawFrame(stage, "grid-0");
    gSystemSettei->SetValue(SystemSettei::GRID_LINE, 24);
    const Frame full = DrawFrame(stage, "grid-24");
    // Lines along every cell border of the map in view.
    EXPECT_GT(full.Differences(none, 0, 60, 640, 370), 3000);
    gSystemSettei->SetValue(SystemSettei::GRID_LINE, 0);
    EXPECT_TRUE(Boxes().empty());
}

// The enemy range overlay (its panels first, then the outline's pieces) draws
// the picture that drawing each cell whole, panel and pieces, in the set's
// order makes; the shape has outline corners meeting on the diagonal.
TEST_F(StagePanelTest, EnemyOverlayDrawsWhatEachCellDrawnWholeDraws)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    stage.WaitAllRangeThread();
    stage.EnterMode(STAGE_NORMAL);
    stage.EnterPhase(1);
    stage.EnterMode(stage.Mode(), nullptr);
    stage.EnterHover(nullptr);
    Look(5, 4);
    std::set<ReachCell> reach;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {6, 4}, {6, 5}, {2, 5}, {8, 2}})
        reach.insert(ReachCell{x, y, 0});
    stage.EnterOverlay(true, false, reach);
    for (const ReachCell& c : stage.ReachSet()) {
        const auto in = [&](int x, int y) { return stage.ReachSet().count(ReachCell{x, y, 0}) > 0; };
        c.edge = (in(c.x - 1, c.y) ? 0 : 1) + (in(c.x + 1, c.y) ? 0 : 2) + (in(c.x, c.y - 1) ? 0 : 4) +
                 (in(c.x, c.y + 1) ? 0 : 8);
    }
    std::vector<std::uint8_t> overlay, byCell, none;
    int w = 0, h = 0;
    ClearDrawScreen();
    kit::test::ReadFrame(none, w, h);
    ClearDrawScreen();
    stage.DrawMovableMath();
    kit::test::ReadFrame(overlay, w, h);
    const int* panel = gThreeDImgManager->Get(33000, 1);
    ASSERT_NE(panel, nullptr);
    ClearDrawScreen();
    for (const ReachCell& c : stage.ReachSet()) stage.DrawMasuModel(c.x, c.y, *panel, 32, 100008, false, c.edge);
    kit::test::ReadFrame(byCell, w, h);
    EXPECT_NE(overlay, none);
    EXPECT_TRUE(overlay == byCell);
    EXPECT_TRUE(Boxes().empty());
}

// The status panel of the current (or hovered) unit beside its cell, 150
// pixels lower when the cursor is near its origin; none in modes 10, 2 and 15.
TEST_F(StagePanelTest, StatusPanelPlaceAndModes)
{
    StoryMembers story(0);
    Person* unit = story.Place("ラディス"_sj, 3, 4, 4, 0);
    ASSERT_NE(unit, nullptr);
    unit->AddItem(new Item(1));
    unit->equipped = unit->items[0];
    unit->acted = 1; // no ranges in the frames
    StageState& stage = story.MakeStage();
    stage.EnterMode(STAGE_NORMAL);
    Look(5, 4); // the unit's cell at screen (256, 240); its panel's origin (186, 140)
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 0);
    auto panelAt = [&](const Frame& f, const Frame& base, int top) {
        return f.Differences(base, 115, top, 215, top + 80);
    };

    struct Case {
        const char* name;
        int cursorY, mode;
        bool shown, lower;
    };
    const Case cases[] = {
        {"on-the-unit", 4, STAGE_NORMAL, true, false},
        {"cursor-above", 3, STAGE_NORMAL, true, true},
        {"attack-choice", 4, STAGE_ATTACK_CHOICE, false, false},
        {"battle", 4, STAGE_BATTLE, false, false},
        {"walk", 4, STAGE_WALK, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        story.cursorX = 4;
        story.cursorY = c.cursorY;
        stage.EnterMode(c.mode, nullptr);
        const Frame base = DrawFrame(stage, std::string("status-") + c.name + "-none");
        stage.EnterMode(stage.Mode(), unit);
        const Frame f = DrawFrame(stage, std::string("status-") + c.name);
        EXPECT_EQ(panelAt(f, base, 132) > 800, c.shown && !c.lower);
        EXPECT_EQ(panelAt(f, base, 282) > 800, c.shown && c.lower);
    }
    // The hovered unit during the player's phase, without a current unit.
    stage.EnterMode(STAGE_NORMAL);
    story.cursorY = 4;
    stage.EnterMode(stage.Mode(), nullptr);
    const Frame base = DrawFrame(stage, "status-hover-none");
    stage.EnterHover(unit);
    EXPECT_GT(panelAt(DrawFrame(stage, "status-hover"), base, 132), 800);

    // Beside a unit at the screen's edge the panel and its portrait stay on
    // the screen whole: the panel's picture moves in as far as it must.
    const int panelGraph = gImgManager->GetHandle(IDB_STATUS_WAKU, 0);
    for (const auto& [cx, cy] : {std::pair{0, 4}, std::pair{9, 4}, std::pair{5, 0}, std::pair{5, 7}}) {
        SCOPED_TRACE(std::to_string(cx) + "," + std::to_string(cy));
        gCameraX = unit->GetMasX() * 64 - (cx == 0 ? 0 : cx == 9 ? 600 : 256);
        gCameraY = unit->GetMasY() * 64 - (cy == 0 ? 0 : cy == 7 ? 460 : 240);
        story.cursorX = unit->mapX;
        story.cursorY = unit->mapY;
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        kit::test::WatchDraws([&](const kit::test::DrawnThing& d) {
            if (d.graph == panelGraph) {
                left = std::min(left, d.left), top = std::min(top, d.top);
                right = std::max(right, d.right), bottom = std::max(bottom, d.bottom);
            }
            return true;
        });
        DrawFrame(stage, "status-edge-" + std::to_string(cx) + "-" + std::to_string(cy));
        kit::test::WatchDraws({});
        ASSERT_LT(left, right) << "the panel is drawn";
        EXPECT_GE(left, 0.0f);
        EXPECT_GE(top, 0.0f);
        EXPECT_LE(right, 640.0f);
        EXPECT_LE(bottom, 480.0f);
    }

    // The current unit at the top left while the cursor is on the right: the
    // victory condition's box stands at the top left too, and the panel goes
    // below it instead of over its words.
    ASSERT_FALSE(stage.VictoryText().empty());
    gCameraX = unit->GetMasX() * 64 - 120;
    gCameraY = unit->GetMasY() * 64 - 40;
    story.cursorX = unit->mapX + 6;
    story.cursorY = unit->mapY + 4;
    const int boxGraph = gImgManager->GetHandle(IDB_SHOURIWAKU, 0);
    float panelTop = 1e9f, panelLeft = 1e9f, boxBottom = -1e9f, boxRight = -1e9f;
    kit::test::WatchDraws([&](const kit::test::DrawnThing& d) {
        if (d.graph == panelGraph) panelTop = std::min(panelTop, d.top), panelLeft = std::min(panelLeft, d.left);
        if (d.graph == boxGraph) boxBottom = std::max(boxBottom, d.bottom), boxRight = std::max(boxRight, d.right);
        return true;
    });
    DrawFrame(stage, "status-below-the-victory-condition");
    kit::test::WatchDraws({});
    ASSERT_GT(boxBottom, 0.0f) << "the victory condition is drawn";
    ASSERT_LT(panelLeft, boxRight) << "the two would meet";
    EXPECT_GE(panelTop, boxBottom) << "the panel stands below the box";
    stage.EnterHover(nullptr);
    EXPECT_TRUE(Boxes().empty());
}

// The terrain window's script gets the tile, its name and effects, and x by
// the cursor's side; a flier under the cursor gets no defence and no avoid;
// beside the status display the second function at x 450.
TEST_F(StagePanelTest, TerrainWindowArguments)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    stage.EnterMode(STAGE_NORMAL);
    story.cursorX = 6; // the fort at (6, 7)
    story.cursorY = 7;
    Look(5, 4); // screen x 384: right half
    DrawFrame(stage, "terrain-fort-right");
    std::vector<std::string> args = Args("DrawChikeiWakuLua");
    ASSERT_EQ(args.size(), 6u);
    EXPECT_NE(args[0], "-1");
    EXPECT_EQ((std::vector<std::string>(args.begin() + 1, args.end())),
              (std::vector<std::string>{"砦"_sj, "1", "20", "20", "90"}));
    Look(9, 4); // screen x 128: left half
    DrawFrame(stage, "terrain-fort-left");
    EXPECT_EQ(Args("DrawChikeiWakuLua").back(), "450");

    Person* flier = story.Place("ラディス"_sj, 1, 6, 7, 0);
    ASSERT_NE(flier, nullptr);
    flier->job = 15;
    stage.EnterHover(flier);
    DrawFrame(stage, "terrain-flier");
    args = Args("DrawChikeiWakuLua");
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[2], "0");
    EXPECT_EQ(args[3], "0");
    stage.EnterHover(nullptr);

    const int before = Count("DrawChikeiWakuLua");
    stage.EnterMode(STAGE_STATUS);
    DrawFrame(stage, "terrain-status");
    EXPECT_EQ(Count("DrawChikeiWakuLua"), before);
    ASSERT_EQ(Count("DrawChikeiWaku2Lua"), 1);
    EXPECT_EQ(Args("DrawChikeiWaku2Lua").back(), "450");
    EXPECT_TRUE(Boxes().empty());
}

// The trade and convoy windows in their modes, with the convoy's page for
// its plate; the too-many-items caption in mode 31 only.
TEST_F(StagePanelTest, TradeConvoyAndTooManyItems)
{
    StoryMembers story(0);
    Person* unit = story.Place("ラディス"_sj, 3, 4, 4, 0);
    Person* partner = story.Place("リシェル"_sj, 3, 4, 5, 0);
    ASSERT_TRUE(unit != nullptr && partner != nullptr);
    unit->AddItem(new Item(1));
    partner->AddItem(new Item(105));
    story.convoy[3].push_back(new Item(4));
    StageState& stage = story.MakeStage();
    Look(5, 4);
    story.cursorX = 9;
    story.cursorY = 1;
    stage.EnterMode(stage.Mode(), unit);
    unit->target = partner;

    stage.EnterMode(STAGE_TRADE);
    const Frame empty = DrawFrame(stage, "trade-none");
    stage.EnterTrade(new ItemChangesList(unit, partner));
    for (int i = 0; i < 12; ++i) stage.TradeWindow()->Move();
    const Frame trade = DrawFrame(stage, "trade");
    EXPECT_GT(trade.Differences(empty, 20, 150, 300, 330), 3000);
    EXPECT_GT(trade.Differences(empty, 340, 150, 620, 330), 3000);

    stage.EnterMode(STAGE_CONVOY);
    stage.EnterConvoy(new YusouChange(unit, &story.convoy));
    stage.ConvoyWindow()->page = 3;
    stage.ConvoyWindow()->ResetWaku();
    for (int i = 0; i < 12; ++i) stage.ConvoyWindow()->Move();
    const Frame convoy = DrawFrame(stage, "convoy-page3");
    EXPECT_GT(convoy.Differences(empty, 340, 60, 620, 360), 3000);
    EXPECT_EQ(Args("DrawYusouItemTypeLua"), std::vector<std::string>{"3"});

    EXPECT_EQ(Count("DrawOverYusou"), 0);
    stage.EnterMode(STAGE_ITEM_OVER);
    DrawFrame(stage, "too-many-items");
    EXPECT_EQ(Count("DrawOverYusou"), 1);
    EXPECT_TRUE(Boxes().empty());
}

// The English panels, for a look: the status panel's labels at 8/10 of their
// width, the convoy's page plate, the terrain names, the terrain window's
// avoid label narrowed to end before its value.
TEST_F(StagePanelEnglishTest, EnglishPanels)
{
    StoryMembers story(0);
    Person* unit = story.Place("ラディス"_sj, 3, 4, 4, 0);
    ASSERT_NE(unit, nullptr);
    unit->AddItem(new Item(1));
    unit->equipped = unit->items[0];
    unit->acted = 1;
    StageState& stage = story.MakeStage();
    stage.EnterMode(STAGE_NORMAL);
    Look(5, 4);
    story.cursorX = 4;
    story.cursorY = 4;
    const Frame none = DrawFrame(stage, "status-none-en");
    // The terrain window (from x 480): the avoid label ends before its value
    // (its field from x 575).
    EXPECT_EQ(none.Varied(573, 416, 586, 436), 0);
    stage.EnterMode(stage.Mode(), unit);
    const Frame panel = DrawFrame(stage, "status-en");
    EXPECT_GT(panel.Differences(none, 115, 132, 215, 212), 800);
    stage.EnterMode(STAGE_CONVOY);
    stage.EnterConvoy(new YusouChange(unit, &story.convoy));
    for (int i = 0; i < 12; ++i) stage.ConvoyWindow()->Move();
    DrawFrame(stage, "convoy-en");
    EXPECT_EQ(Args("DrawYusouItemTypeLua"), std::vector<std::string>{"0"});
    EXPECT_TRUE(Boxes().empty());
}
