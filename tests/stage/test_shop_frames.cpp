// The shop and the arena as the player sees them, in both languages: the
// polite vendor's buy list, the casual keeper refusing a row, the arena's
// greeting and a round of its battle. Frames are captured under
// TAVRIN_TEST_TMP/stage-frames for a look.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"

#include "frame/CommandWaku.h"
#include "frame/Input.h"
#include "frame/SystemSettei.h"
#include "rules/CharaData.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/Shop.h"
#include "stage/Tougijou.h"

#include "GameFixture.h"
#include "StageFixture.h"

using gametest::GameFixture;
using gametest::GameOptions;

namespace fs = std::filesystem;

namespace {

struct Frame {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    // Pixels of the rectangle that are not the colour of (x0, y0).
    int Varied(int left, int top, int right, int bottom) const
    {
        int n = 0;
        const std::size_t base = (static_cast<std::size_t>(top) * w + left) * 4;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                if (std::abs(rgba[i] - rgba[base]) + std::abs(rgba[i + 1] - rgba[base + 1]) +
                        std::abs(rgba[i + 2] - rgba[base + 2]) >
                    40)
                    ++n;
            }
        return n;
    }
};

template <class Scene>
Frame Capture(Scene& scene, const std::string& name)
{
    ClearDrawScreen();
    scene.Draw();
    Frame f;
    kit::test::ReadFrame(f.rgba, f.w, f.h);
    const fs::path dir = fs::path(TAVRIN_TEST_TMP) / "stage-frames";
    fs::create_directories(dir);
    kit::test::WritePng((dir / (name + ".png")).string(), f.rgba, f.w, f.h);
    return f;
}

template <class Scene>
void Press(Scene& scene, int pad, int frames = 1)
{
    for (int i = 0; i < frames; ++i) {
        ClearInputLocks();
        gPadState = pad;
        scene.Move();
        gPadState = 0;
    }
}

std::unique_ptr<Person> Unit(const std::string& name, int level)
{
    auto p = stagetest::MakeUnit(name, level);
    if (p != nullptr) {
        p->mapX = 3;
        p->mapY = 4;
    }
    return p;
}

class ShopFramesTest : public GameFixture, public ::testing::WithParamInterface<int> {
protected:
    GameOptions Options() const override
    {
        GameOptions o;
        o.language = GetParam();
        o.sounds = true;
        return o;
    }
    void TearDown() override
    {
        ResetInputState();
        GameFixture::TearDown();
    }
    std::string Suffix() const { return GetParam() == 1 ? "-en" : "-ja"; }
};

} // namespace

TEST_P(ShopFramesTest, BothVoices)
{
    int money = 1000;
    int soldOut = 1; // row 0 already sold
    std::vector<std::vector<Item*>> convoy(7);
    auto customer = Unit("傭兵"_sj, 5);
    {
        Shop shop(&money, &convoy, customer.get(), 1, 51, &soldOut);
        Press(shop, PAD_DECIDE);
        Press(shop, 0, 40);
        ASSERT_EQ(shop.state, Shop::BUY_LIST);
        const Frame f = Capture(shop, "shop-armory" + Suffix());
        EXPECT_GT(f.Varied(150, 140, 490, 300), 2000) << "the buy list with its rows";
        EXPECT_GT(f.Varied(40, 390, 360, 440), 100) << "the keeper's words";
    }
    {
        money = 5000;
        Shop shop(&money, &convoy, customer.get(), 1, 90, &soldOut);
        Press(shop, PAD_DECIDE);
        Press(shop, 0, 40);
        Press(shop, PAD_DECIDE);
        Press(shop, 0, 10);
        Capture(shop, "shop-members-confirm" + Suffix());
        Press(shop, PAD_DECIDE);
        ASSERT_EQ(shop.state, Shop::REFUSED);
        Capture(shop, "shop-members-sold-out" + Suffix());
    }
    for (Item* item : convoy[0]) delete item;
}

TEST_P(ShopFramesTest, TheArenaGreetingAndARound)
{
    int money = 5000;
    auto fighter = Unit("傭兵"_sj, 10);
    fighter->maxHP = fighter->HP = fighter->shownHP = 90;
    Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
    arena.opponent->maxHP = arena.opponent->HP = arena.opponent->shownHP = 90;
    Press(arena, 0, 30);
    const Frame greeting = Capture(arena, "arena-greeting" + Suffix());
    EXPECT_GT(greeting.Varied(60, 360, 600, 420), 100) << "the greeting's words";
    for (int i = 0; i < 200 && arena.state != Tougijou::CONFIRM; ++i) Press(arena, PAD_DECIDE);
    Press(arena, 0, 10);
    Capture(arena, "arena-offer" + Suffix());
    Press(arena, PAD_DECIDE);
    for (int i = 0; i < 200 && arena.state != Tougijou::FIGHT; ++i) Press(arena, PAD_DECIDE);
    ASSERT_EQ(arena.state, Tougijou::FIGHT);
    Press(arena, 0, 100);
    const Frame round = Capture(arena, "arena-round" + Suffix());
    EXPECT_GT(round.Varied(0, 80, 640, 400), 10000) << "the battle picture";
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopFramesTest, ::testing::Values(0, 1));
