// An item's projectiles for one strike, case by case, and the item's copies.
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "EffectsFixture.h"
#include "battle/Bullet.h"
#include "core/GameFunctions.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

using namespace effectstest;

namespace {

// Angles are in radians with screen y growing downward, so a negative angle points up. The two
// slants mirror each other: -30 degrees goes right and up, -150 goes left and up at the same
// steepness. A strike from the left takes the first, one from the right the second.
const double kSlantLeft = pi * (-30) / 180;
const double kSlantRight = pi * (-150) / 180;

// What one projectile should be.
struct Shot {
    // Compared with the projectile's exact dynamic type, so a BulletEffect does not pass where a
    // class derived from it is expected.
    const std::type_info* type;
    int imageId;
    double angle, speed, parameter;
    int kind;
    std::string name;
    int startFrame;
    // Read for sheet effects alone; a plain projectile leaves these at zero and Expect skips them.
    int cellWidth = 0, cellHeight = 0, cellCount = 0, loopCell = 0, framesPerCell = 0;
};

// A strike: the item, who holds what, and from where.
struct Strike {
    // Make reads just chara, left, distance and motion. The name, kind, level and code build the
    // item in the table test; where a test builds its own item, they merely describe it.
    const char* label;
    std::string name;
    int kind, requiredLevel, code;
    // True strikes from the left, towards angle 0; false strikes from the right, towards pi.
    bool left;
    int distance, motion;
    int chara = 3;
};

class MakeBulletTest : public EffectsTest {
protected:
    // Lets a throwaway unit strike with the item and gives back the item's list. The vector is a
    // copy, but its pointers still belong to the item, so they last until the item strikes again,
    // is cleared or goes away. Without a held weapon the unit has the item itself equipped.
    std::vector<Bullet*> Make(Item& item, const Strike& s, Item* held = nullptr)
    {
        Person unit;
        unit.charaId = s.chara;
        unit.equipped = held != nullptr ? held : &item;
        item.MakeBullet(&unit, s.left, s.distance, s.motion);
        // The item belongs to the test and outlives this local unit, so the unit lets go of it
        // before it is destroyed.
        unit.equipped = nullptr;
        return *item.GetBullets();
    }

    void Expect(const std::vector<Bullet*>& made, const std::vector<Shot>& expected)
    {
        // A wrong count ends Expect here, before made[i] and expected[i] could run past the
        // shorter list. The calling test goes on.
        ASSERT_EQ(made.size(), expected.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "projectile " << i);
            const Bullet& b = *made[i];
            const Shot& e = expected[i];
            EXPECT_EQ(typeid(b), *e.type) << typeid(b).name();
            EXPECT_EQ(b.image, Image(e.imageId)) << e.imageId;
            // The comparison above would also pass if both lookups failed with the same value, so
            // the handle itself must be a real one.
            EXPECT_GT(b.image, 0) << "image " << e.imageId << " is missing from the data libraries";
            EXPECT_DOUBLE_EQ(b.angle, e.angle);
            // The initial angle and speed must equal the current ones, because nothing has moved
            // the projectile yet; done, x and y are checked at zero for the same reason.
            EXPECT_DOUBLE_EQ(b.initialAngle, e.angle);
            EXPECT_DOUBLE_EQ(b.speed, e.speed);
            EXPECT_DOUBLE_EQ(b.initialSpeed, e.speed);
            EXPECT_DOUBLE_EQ(b.parameter, e.parameter);
            EXPECT_EQ(b.kind, e.kind);
            EXPECT_EQ(b.name, e.name);
            EXPECT_EQ(b.startFrame, e.startFrame);
            EXPECT_EQ(b.done, 0);
            EXPECT_EQ(b.x, 0.0);
            EXPECT_EQ(b.y, 0.0);
            // The cell layout exists in BulletEffect and its descendants. For a plain Bullet the
            // cast gives null and the block is skipped.
            if (const auto* sheet = dynamic_cast<const BulletEffect*>(&b)) {
                EXPECT_EQ(sheet->cellWidth, e.cellWidth);
                EXPECT_EQ(sheet->cellHeight, e.cellHeight);
                EXPECT_EQ(sheet->cellCount, e.cellCount);
                EXPECT_EQ(sheet->loopCell, e.loopCell);
                EXPECT_EQ(sheet->framesPerCell, e.framesPerCell);
                EXPECT_EQ(sheet->cellIndex, 0);
            }
        }
    }
};

// A single-image projectile: parameter 0 and no cell layout. Tests that need a parameter set it
// afterwards.
Shot Plain(int image, double angle, double speed, int kind, const std::string& name, int start)
{
    return {&typeid(Bullet), image, angle, speed, 0.0, kind, name, start};
}
// A standing explosion: speed 0, start frame 0 and 25 cells of 300 x 250. Its kind is 4 even when
// the item that makes it is of kind 3, as the shooter cases show.
Shot Explosion(int image, double angle, const std::string& name)
{
    return {&typeid(ExplosionEffect), image, angle, 0.0, 0.0, 4, name, 0, 300, 250, 25, 0, 1};
}
// A sheet effect at one frame per cell. The loop argument is the expected loopCell, which is 0 in
// some of the cases.
Shot Sheet(const std::type_info& type, int image, double angle, double speed, int kind, const std::string& name,
           int start, int w, int h, int count, int loop)
{
    return {&type, image, angle, speed, 0.0, kind, name, start, w, h, count, loop, 1};
}

TEST_F(MakeBulletTest, EachItemMakesItsProjectiles)
{
    const std::string bow = "鉄の弓"_sj, elephant = "エレファント"_sj, fireGun = "ファイアーガン"_sj;
    const std::string axe = "手斧"_sj, ironAxe = "鉄の斧"_sj, lance = "鉄の槍"_sj, spear = "手槍"_sj;
    const std::string gladius = "グラディウス"_sj, sword = "鉄の剣"_sj;
    const std::string toron = "トロン"_sj, fire = "ファイアー"_sj, elfire = "エルファイアー"_sj;
    const std::string bolganone = "ボルカノン"_sj, thunder = "サンダー"_sj, bolt = "サンダーボルト"_sj;
    const std::string worm = "ウォーム"_sj;
    struct Case {
        Strike strike;
        std::vector<Shot> shots;
    };
    // Neighbouring rows differ in few inputs, to pin down one condition each. The hand axe throws
    // at distance 2 with speed 24 but makes nothing at 1, even with motion 4, while the iron axe
    // with motion 4 does throw at 1, at speed 12. The bow shoots at level 1 and makes nothing at
    // level 7. Where a row lists several projectiles, their order counts too.
    const std::vector<Case> cases = {
        {{"bow, character 8", bow, 3, 1, 9, true, 2, 0, 8}, {Plain(100142, 0, 24, 3, bow, 50)}},
        {{"bow, from the right", bow, 3, 1, 9, false, 2, 0}, {Plain(100088, pi, 24, 3, bow, 50)}},
        {{"shooter", elephant, 3, 6, 84, false, 3, 0},
         {Plain(100088, kSlantRight, 12, 3, elephant, 40), Explosion(100176, pi, elephant)}},
        {{"fire gun", fireGun, 3, 6, 84, true, 3, 0},
         {Plain(100088, kSlantLeft, 12, 3, fireGun, 40), Explosion(100177, 0, fireGun)}},
        {{"bow of level 7", bow, 3, 7, 9, true, 2, 0}, {}},
        {{"hand axe at 1", axe, 2, 1, 12, true, 1, 0}, {}},
        {{"hand axe at 1, motion 4", axe, 2, 1, 12, true, 1, 4}, {}},
        {{"hand axe at 2", axe, 2, 1, 12, false, 2, 0}, {Plain(100090, pi, 24, 2, axe, 40)}},
        {{"axe, motion 4 at 1", ironAxe, 2, 1, 11, true, 1, 4}, {Plain(100090, 0, 12, 2, ironAxe, 40)}},
        {{"lance, motion 4 at 1", lance, 1, 1, 7, true, 1, 4}, {Plain(100089, 0, 12, 1, lance, 40)}},
        {{"lance at 2", lance, 1, 1, 7, false, 2, 0}, {Plain(100089, kSlantRight, 12, 1, lance, 40)}},
        {{"lance at 1", lance, 1, 1, 7, true, 1, 0}, {}},
        {{"personal spear, motion 4 at 1", ITEM_PERSONAL_SPEAR, 1, 1, 22, true, 1, 4},
         {Plain(100145, kSlantLeft, 12, 1, ITEM_PERSONAL_SPEAR, 40), Plain(100089, 0, 12, 1, ITEM_PERSONAL_SPEAR, 40)}},
        {{"hand spear, motion 4 at 1", spear, 1, 2, 8, true, 1, 4}, {Plain(100089, kSlantLeft, 12, 1, spear, 40)}},
        {{"gladius at 2", gladius, 1, 3, 8, true, 2, 0}, {Plain(100144, kSlantLeft, 12, 1, gladius, 40)}},
        {{"pillar at 2", ITEM_PERSONAL_PILLAR, 1, 1, 23, false, 2, 0},
         {Plain(100182, kSlantRight, 12, 1, ITEM_PERSONAL_PILLAR, 40)}},
        {{"sword, motion 4 at 1", sword, 0, 1, 1, false, 1, 4}, {Plain(100113, pi, 12, 0, sword, 40)}},
        {{"sword, motion 4 at 2", sword, 0, 1, 1, false, 2, 4}, {}},
        {{"toron", toron, 4, 3, 30, false, 2, 0},
         {Sheet(typeid(ToronEffect), 100175, pi, 0, 4, toron, 0, 60, 480, 25, 0)}},
        {{"lumbra", ITEM_LUMBRA, 4, 4, 15, true, 2, 0},
         {Sheet(typeid(LumbraEffect), 100158, 0, 0, 4, ITEM_LUMBRA, 0, 520, 165, 95, 65)}},
        {{"solvane", ITEM_SOLVANE_STONE, 4, 7, 96, false, 1, 0},
         {Sheet(typeid(SolvaneEffect), 100165, pi, 0, 4, ITEM_SOLVANE_STONE, 0, 150, 150, 120, 116)}},
        {{"fire", fire, 4, 1, 20, true, 2, 0},
         {Sheet(typeid(BulletEffect), 100110, 0, 13.6, 4, fire, 40, 160, 120, 49, 20)}},
        {{"elfire", elfire, 4, 2, 21, false, 1, 0},
         {Sheet(typeid(BulletEffect), 100110, pi, 13.6, 4, elfire, 40, 160, 120, 49, 20)}},
        {{"bolganone", bolganone, 4, 3, 22, true, 2, 0},
         {Sheet(typeid(BulletEffect), 100146, 0, 13.6, 4, bolganone, 40, 200, 120, 29, 20)}},
        {{"thunder", thunder, 4, 1, 36, false, 2, 0},
         {Plain(100147, pi, 60, 4, thunder, 48), Plain(100147, pi, 60, 4, thunder, 48)}},
        {{"thunderbolt shooter from the left", bolt, 3, 6, 85, true, 3, 0},
         {Plain(100088, kSlantLeft, 12, 3, bolt, 40), Explosion(100176, 0, bolt), Explosion(100179, 0, bolt)}},
        {{"thunderbolt tome from the right", bolt, 4, 3, 85, false, 3, 0}, {Explosion(100179, 0, bolt)}},
        {{"special unit's tome", "X", 4, 1, 94, true, 2, 0},
         {Sheet(typeid(BulletEffect), 100138, 0, 13.6, 4, "X", 40, 160, 120, 49, 20)}},
        {{"unmatched staff", "Y", 5, 1, 15, true, 1, 4}, {}},
        {{"unmatched tome", "Z", 4, 1, 37, true, 2, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strike.label);
        // A fresh item for each row, so no projectiles carry over from the row before.
        Item item(c.strike.code, c.strike.name, 0, c.strike.kind, c.strike.requiredLevel, 10);
        Expect(Make(item, c.strike), c.shots);
    }

    // Twenty worms, alike.
    Item worms(14, worm, 0, 4, 3, 10);
    // Twenty equal entries: Expect compares by position, so each worm must match in every checked
    // value, not just the count.
    const std::vector<Shot> twenty(20, Sheet(typeid(WormEffect), 100178, pi, 4, 4, worm, 0, 72, 48, 4, 0));
    Expect(Make(worms, {"worms", worm, 4, 3, 14, false, 2, 0}), twenty);

    // Every breath (and the fire dragon's stone) by its sheet.
    const struct {
        const char* name;
        int image;
    } breaths[] = {{"火のブレス"_sj, 100164},
                   {"火竜石"_sj, 100163},
                   {"氷のブレス"_sj, 100160},
                   {"魔のブレス"_sj, 100162},
                   {"闇のブレス"_sj, 100161}};
    for (const auto& b : breaths) {
        SCOPED_TRACE(b.image);
        // Code, kind, level and strike are the same for all five, so the name alone decides which
        // sheet is used.
        Item stone(97, b.name, 0, 4, 7, 10);
        Expect(Make(stone, {"breath", b.name, 4, 7, 97, true, 1, 0}),
               {Sheet(typeid(BlessEffect), b.image, 0, 0, 4, b.name, 0, 300, 100, 52, 20)});
    }
}

// With nothing matched, a close strike of motion 4 reads the unit's equipped weapon.
TEST_F(MakeBulletTest, CloseThrowFollowsTheEquippedWeapon)
{
    Item tome(37, "Z", 0, 4, 1, 10);
    Item sword(1, "鉄の剣"_sj, 0, 0, 1, 10);
    Item gladius(8, "グラディウス"_sj, 0, 1, 3, 10);
    // At distance 1 with motion 4 the equipped sword supplies the image 100113, while kind 4 and
    // the name stay those of the striking tome. With the gladius equipped the same strike makes
    // nothing.
    Expect(Make(tome, {"", "Z", 4, 1, 37, true, 1, 4}, &sword), {Plain(100113, 0, 12, 4, "Z", 40)});
    Expect(Make(tome, {"", "Z", 4, 1, 37, true, 1, 4}, &gladius), {});
}

// The ice shards draw each its start frame, then its speed; the meteor its speed.
TEST_F(MakeBulletTest, RandomDrawsComeInOrder)
{
    // Seven values for seven draws: the shards take 7 and 11, then 3 and 19, then 4 and 21, which
    // leaves 9 for the first meteor. Drawing in another order would shift the values into the
    // wrong fields.
    FeedGameRand({7, 11, 3, 19, 4, 21, 9});
    const std::string blizzard = "ブリザー"_sj;
    Item ice(37, blizzard, 0, 4, 2, 10);
    const struct {
        double parameter;
        int startFrame;
        double speed;
    } expected[] = {{0.1, 27, 240.0 / 10}, {0.8, 38, 240.0 / 9}, {1.2, 49, 240.0 / 8}};
    std::vector<Shot> shards;
    for (const auto& e : expected) {
        Shot s = Plain(100143, pi, e.speed, 4, blizzard, e.startFrame);
        s.parameter = e.parameter;
        shards.push_back(s);
    }
    Expect(Make(ice, {"", blizzard, 4, 2, 37, false, 2, 0}), shards);

    Item meteor(36, "メティオ"_sj, 0, 4, 4, 10);
    // The fed 9 gives the speed 9 % 6 + 7 = 10. The projectile's name is spelled differently from
    // the item's, so it cannot be taken from meteor.name.
    Expect(Make(meteor, {"", meteor.name, 4, 4, 36, false, 5, 0}),
           {Sheet(typeid(MeteoEffect), 100180, pi * 135 / 180, 9 % 6 + 7, 4, "メテオ"_sj, 0, 150, 150, 50, 0)});
    // From the left the meteor falls along angle 0.
    const std::vector<Bullet*> left = Make(meteor, {"", meteor.name, 4, 4, 36, true, 5, 0});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->angle, 0.0);
}

// The images the projectiles and effects draw are in the data libraries, the
// sheets with the cell layouts their classes read.
TEST_F(MakeBulletTest, ImagesAndSheetsAreInTheLibraries)
{
    for (int id : {100088, 100089, 100090, 100091, 100092, 100108, 100113, 100136, 100137, 100142, 100143, 100144,
                   100145, 100147, 100182})
        EXPECT_GT(Image(id), 0) << id;
    const struct {
        int id, columns, rows, cellWidth, cellHeight;
    } sheets[] = {
        {100110, 49, 1, 160, 120},  {100138, 49, 1, 160, 120}, {100146, 29, 1, 200, 120}, {100176, 5, 6, 300, 250},
        {100177, 5, 6, 300, 250},   {100179, 5, 6, 300, 250},  {100175, 5, 6, 60, 480},   {100158, 5, 11, 520, 165},
        {100165, 10, 12, 150, 150}, {100160, 4, 14, 300, 100}, {100161, 4, 14, 300, 100}, {100162, 4, 14, 300, 100},
        {100163, 4, 14, 300, 100},  {100164, 4, 14, 300, 100}, {100178, 4, 1, 72, 48},    {100180, 2, 1, 150, 150},
    };
    // The whole picture must be exactly columns times rows of cells: 100176 is 5 * 300 = 1500 wide
    // and 6 * 250 = 1500 high. The grid may hold more places than the effect plays, here 30 for 25
    // cells.
    for (const auto& sheet : sheets) {
        int w = 0, h = 0;
        EXPECT_EQ(GetGraphSize(Image(sheet.id), &w, &h), 0) << sheet.id;
        EXPECT_EQ(w, sheet.columns * sheet.cellWidth) << sheet.id;
        EXPECT_EQ(h, sheet.rows * sheet.cellHeight) << sheet.id;
    }
}

// Copies take every member but the projectiles, so that no two items own the
// same projectile (the sanitizer build would see a double delete).
TEST_F(MakeBulletTest, CopiesNeverShareProjectiles)
{
    const std::string fire = "ファイアー"_sj;
    Item source(20, fire, 560, 4, 1, 40);
    source.usesLeft = 17;
    source.dropFlag = 1;
    // Called just to fill the source's list, so that the copies below have a projectile they could
    // wrongly share.
    Make(source, {"", fire, 4, 1, 20, true, 2, 0});
    ASSERT_EQ(source.GetBullets()->size(), 1u);

    Item copy(source);
    EXPECT_TRUE(copy.GetBullets()->empty());
    EXPECT_EQ(copy.name, fire);
    EXPECT_EQ(copy.usesLeft, 17);
    EXPECT_EQ(copy.dropFlag, 1);
    EXPECT_EQ(copy.price, 560);

    Item target(1, "鉄の剣"_sj, 460, 0, 1, 46);
    Make(target, {"", target.name, 0, 1, 1, true, 1, 4});
    ASSERT_EQ(target.GetBullets()->size(), 1u);
    Bullet* own = target.GetBullets()->front();
    // The target already owns a projectile of its own. Assignment must take the source's values
    // yet leave this list alone, neither freeing it nor replacing it with the source's.
    target = source;
    EXPECT_EQ(target.name, fire);
    EXPECT_EQ(target.usesLeft, 17);
    EXPECT_EQ(target.code, 20);
    ASSERT_EQ(target.GetBullets()->size(), 1u);
    EXPECT_EQ(target.GetBullets()->front(), own); // its own, still alive
    EXPECT_NE(own, source.GetBullets()->front());

    Item& same = source;
    // Self-assignment through the alias must keep both the projectile and the values.
    source = same;
    EXPECT_EQ(source.GetBullets()->size(), 1u);
    EXPECT_EQ(source.name, fire);

    // A new strike replaces the list; clearing empties it.
    Make(source, {"", fire, 4, 1, 20, false, 2, 0});
    // Still one projectile, not two: the second strike does not add to the first.
    EXPECT_EQ(source.GetBullets()->size(), 1u);
    source.ClearBullets();
    EXPECT_TRUE(source.GetBullets()->empty());
}

} // namespace
