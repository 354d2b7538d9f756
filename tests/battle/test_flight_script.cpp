// The flight that the generic script gives every projectile the items make:
// the real "generic.bin", projectiles made by Item::MakeBullet and placed as a
// strike places them, thrown from either side of the battle picture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowsTestSupport.h"
#include "battle/Bullet.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/LuaHost.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

struct Side {
    const char* label;
    bool left;
    double strikerX, targetX;
};
constexpr Side kSides[] = {{"from the left", true, 300, 700}, {"from the right", false, 700, 300}};
constexpr double kSpriteY = 100; // both units' sprite point

class ScriptFlightTest : public ::testing::Test {
protected:
    void SetUp() override { SeedGameRand(99); }

    // Distance from point p to the segment a-b.
    static double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
    {
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
    }

    // Makes the item's projectiles for a strike from `side`, places them as
    // the strike does, flies them for 200 frames (no impact) and returns, per
    // projectile, how close its path came to the target's aim point (the
    // target's sprite point plus the 72 pixels of a projectile's drop).
    std::vector<double> Fly(Item& item, const Side& side, int distance, int motion)
    {
        Person unit;
        unit.equipped = &item;
        item.MakeBullet(&unit, side.left, distance, motion);
        unit.equipped = nullptr;
        std::vector<double> closest;
        for (Bullet* b : *item.GetBullets()) {
            double dx = 0, dy = 72;
            if (item.name == "ウォーム"_sj) {
                dx = GetGameRand() % 144 - 54;
                dy = GetGameRand() % 144 - 72;
            } else if (item.name == "メティオ"_sj) {
                dx = GetGameRand() % 144 - 54;
                dy = GetGameRand() % 144 - 200;
            } else if (dynamic_cast<BulletEffect*>(b) != nullptr) {
                dy = 0; // a sheet projectile drops 72 by itself
            }
            b->SetTarget(side.strikerX + dx, kSpriteY + dy);
            const double aimX =
                dynamic_cast<WormEffect*>(b) != nullptr && side.targetX < 520 ? side.targetX - 150 : side.targetX;
            double best = 1e9;
            for (int f = 1; f <= 200; ++f) {
                const double x0 = b->x, y0 = b->y;
                b->Move(side.targetX, kSpriteY, f, 1000, 0);
                best = std::min(best, SegmentDistance(aimX, kSpriteY + 72, x0, y0, b->x, b->y));
            }
            closest.push_back(best);
        }
        return closest;
    }

    windowstest::GenericScript generic_;
};

TEST_F(ScriptFlightTest, EveryNamedProjectileReachesItsTargetFromEitherSide)
{
    struct Case {
        const char* label;
        std::string name;
        int kind, requiredLevel, distance, motion;
        double within;
    } cases[] = {
        {"arrow", "鉄の弓"_sj, 3, 1, 2, 0, 20},
        {"shooter's shot", "エレファント"_sj, 3, 6, 3, 0, 20},
        {"javelin (motion 4)", "鉄の槍"_sj, 1, 1, 1, 4, 20},
        {"thrown lance", "鉄の槍"_sj, 1, 1, 2, 0, 20},
        {"hand spear", "手槍"_sj, 1, 2, 2, 0, 20},
        {"personal spear", ITEM_PERSONAL_SPEAR, 1, 1, 2, 0, 20},
        {"gladius", "グラディウス"_sj, 1, 3, 2, 0, 20},
        {"pillar", ITEM_PERSONAL_PILLAR, 1, 1, 2, 0, 20},
        {"hand axe", "手斧"_sj, 2, 1, 2, 0, 20},
        {"fire", "ファイアー"_sj, 4, 1, 2, 0, 20},
        {"elfire", "エルファイアー"_sj, 4, 2, 2, 0, 20},
        {"bolganone", "ボルカノン"_sj, 4, 3, 2, 0, 20},
        {"ice shards (fanned)", "ブリザー"_sj, 4, 2, 2, 0, 60},
        {"thunder", "サンダー"_sj, 4, 1, 2, 0, 20},
        {"worms", "ウォーム"_sj, 4, 3, 2, 0, 30},
        {"meteor", "メティオ"_sj, 4, 4, 2, 0, 20},
    };
    for (const Case& c : cases)
        for (const Side& side : kSides) {
            SCOPED_TRACE(testing::Message() << c.label << " " << side.label);
            Item item(0, c.name, 0, c.kind, c.requiredLevel, 10);
            const std::vector<double> closest = Fly(item, side, c.distance, c.motion);
            ASSERT_FALSE(closest.empty());
            for (std::size_t i = 0; i < closest.size(); ++i) {
                if (dynamic_cast<ExplosionEffect*>((*item.GetBullets())[i]) != nullptr) continue;
                EXPECT_LT(closest[i], c.within) << "projectile " << i;
            }
        }
}

TEST_F(ScriptFlightTest, TheHandAxeTurnsAtTheTargetAndComesBack)
{
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.label);
        Item axe(0, "手斧"_sj, 0, 2, 1, 10);
        Person unit;
        unit.equipped = &axe;
        axe.MakeBullet(&unit, side.left, 2, 0);
        unit.equipped = nullptr;
        ASSERT_EQ(axe.GetBullets()->size(), 1u);
        Bullet& b = *axe.GetBullets()->front();
        b.SetTarget(side.strikerX, kSpriteY + 72);
        const double toward = side.left ? 1.0 : -1.0; // the target's direction
        double farthest = 0;
        int back = 0; // the frame it passes the thrower again
        for (int f = 1; f <= 120 && back == 0; ++f) {
            b.Move(side.targetX, kSpriteY, f, 1000, 0);
            const double out = (b.x - side.strikerX) * toward;
            farthest = std::max(farthest, out);
            if (f > 40 && out < 0) back = f;
        }
        EXPECT_NEAR(farthest, 400, 15);
        EXPECT_GT(back, 100);
        EXPECT_LT(back, 110);
        EXPECT_EQ(b.y, kSpriteY + 72);
    }
}

TEST_F(ScriptFlightTest, AnyOtherNameFliesStraightOn)
{
    for (const std::string& name : {std::string("鉄の剣"_sj), std::string("X"), std::string()}) {
        LuaCall call(gLuaGeneric, "MoveBullet", gGenericScriptName);
        call.Run(2, 0.3, 0.0, 700.0, 100.0, 300.0, 172.0, 12.0, name, 50);
        ASSERT_FALSE(call.Failed());
        EXPECT_EQ(call.Double(0), 12.0);
        EXPECT_EQ(call.Double(1), 0.3);
    }
}

// Every bow and lance of the item table has an aimed flight: a shot across
// the picture turns toward a target below its line.
TEST_F(ScriptFlightTest, EveryBowAndLanceOfTheItemTableIsAimed)
{
    int checked = 0;
    for (int code = 1; code < 256; ++code) {
        Item item(code);
        if (item.name.empty() || (item.kind != 1 && item.kind != 3)) continue;
        SCOPED_TRACE(testing::Message() << "item " << code);
        LuaCall call(gLuaGeneric, "MoveBullet", gGenericScriptName);
        call.Run(2, 0.0, 0.0, 700.0, 200.0, 300.0, 100.0, 12.0, item.name, 50);
        EXPECT_GT(call.Double(1), 0.0) << "flies straight on";
        ++checked;
    }
    EXPECT_GT(checked, 1);
}

} // namespace
