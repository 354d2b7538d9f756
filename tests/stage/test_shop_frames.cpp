// The shop and the arena as the player sees them, in both languages: the
// polite vendor's buy list, the casual keeper refusing a row, the arena's
// greeting and a round of its battle. Frames are captured under
// TAVRIN_TEST_TMP/stage-frames for a look.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DxLib.h"
#include "win32/Sjis.h"

#include "core/CommandWaku.h"
#include "core/Input.h"
#include "core/SystemSettei.h"
#include "rules/CharaData.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/Shop.h"
#include "stage/Tougijou.h"

#include "GameFixture.h"
#include "StageFixture.h"
#include "StageFrames.h"

using gametest::GameFixture;
using gametest::GameOptions;
using stagetest::DrawFrame;
using stagetest::Frame;
using stagetest::MakeUnit;
using stagetest::Press;

namespace {

// The parameter is the language number handed to the game through Options(), so a test body runs
// once per language with nothing else changed.
class ShopFramesTest : public GameFixture, public ::testing::WithParamInterface<int> {
protected:
    GameOptions Options() const override { return {.language = GetParam(), .sounds = true}; }
    void TearDown() override
    {
        ResetInputState();
        GameFixture::TearDown();
    }
    // Goes on the end of each capture's name; without it the second language's run would use the
    // same names as the first.
    std::string Suffix() const { return GetParam() == 1 ? "-en" : "-ja"; }
};

} // namespace

TEST_P(ShopFramesTest, BothVoices)
{
    int money = 1000;
    // One bit per row: row 0 is 1 << 0 = 1, and rows 0 and 4 together would be 0b10001. Shop 90
    // below refuses row 0 because of this bit.
    int soldOut = 1; // row 0 already sold
    std::vector<std::vector<Item*>> convoy(7);
    auto customer = MakeUnit("傭兵"_sj, 5, 3, 4);
    {
        // The block ends this shop before the next one is built on the same money, customer and
        // sold-out bits.
        Shop shop(&money, &convoy, customer.get(), 1, 51, &soldOut);
        Press(shop, PAD_DECIDE);
        // Frames without input let the list window finish opening, so that the capture shows it
        // settled.
        Press(shop, 0, 40);
        ASSERT_EQ(shop.state, Shop::BUY_LIST);
        const Frame f = DrawFrame(shop, "shop-armory" + Suffix());
        EXPECT_GT(f.Varied(150, 140, 490, 300), 2000) << "the buy list with its rows";
        EXPECT_GT(f.Varied(40, 390, 360, 440), 100) << "the keeper's words";
    }
    {
        // REFUSED is reached for too little money as well as for a sold-out row, so the money is
        // raised before row 0 is tried.
        money = 5000;
        Shop shop(&money, &convoy, customer.get(), 1, 90, &soldOut);
        Press(shop, PAD_DECIDE);
        Press(shop, 0, 40);
        Press(shop, PAD_DECIDE);
        Press(shop, 0, 10);
        DrawFrame(shop, "shop-members-confirm" + Suffix());
        // The confirmation's cursor starts on yes, so this press attempts the purchase.
        Press(shop, PAD_DECIDE);
        ASSERT_EQ(shop.state, Shop::REFUSED);
        DrawFrame(shop, "shop-members-sold-out" + Suffix());
    }
    for (Item* item : convoy[0]) delete item;
}

TEST_P(ShopFramesTest, TheArenaGreetingAndARound)
{
    int money = 5000;
    auto fighter = MakeUnit("傭兵"_sj, 10, 3, 4);
    fighter->maxHP = fighter->HP = fighter->shownHP = 90;
    Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
    // The arena picks the opponent in its constructor, so these values can only be set afterwards,
    // and before the first frame runs.
    arena.opponent->maxHP = arena.opponent->HP = arena.opponent->shownHP = 90;
    Press(arena, 0, 30);
    const Frame greeting = DrawFrame(arena, "arena-greeting" + Suffix());
    EXPECT_GT(greeting.Varied(60, 360, 600, 420), 100) << "the greeting's words";
    // The number of presses is capped, so a state that is never reached fails a later check
    // instead of hanging the test.
    for (int i = 0; i < 200 && arena.state != Tougijou::CONFIRM; ++i) Press(arena, PAD_DECIDE);
    Press(arena, 0, 10);
    const Frame offer = DrawFrame(arena, "arena-offer" + Suffix());
    // The yes and no over the empty message frame.
    EXPECT_LT(offer.Varied(60, 360, 600, 420), 100) << "the message frame is empty";
    EXPECT_GT(offer.Varied(0, 0, 640, 340), 100) << "the yes and no";
    Press(arena, PAD_DECIDE);
    for (int i = 0; i < 200 && arena.state != Tougijou::FIGHT; ++i) Press(arena, PAD_DECIDE);
    ASSERT_EQ(arena.state, Tougijou::FIGHT);
    // Runs the fight on without input, so that the capture falls within the battle and not on its
    // first frame.
    Press(arena, 0, 100);
    const Frame round = DrawFrame(arena, "arena-round" + Suffix());
    EXPECT_GT(round.Varied(0, 80, 640, 400), 10000) << "the battle picture";
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopFramesTest, ::testing::Values(0, 1));
