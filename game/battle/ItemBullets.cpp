// An item's projectiles: made for one strike by the item's name and kind, owned
// by the item until its next strike, the end of the battle or its deletion.
#include "battle/Bullet.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

// Builds the projectiles of one strike and keeps them as owning pointers in the item's bullets
// list. MakeBullet empties that list, lets bows and lances add theirs, then goes down a table of
// names where the first match returns. Only a strike that matches no row reaches the last step,
// which looks at the unit's equipped item instead of this one. The order of the rows and the early
// returns therefore decide how many projectiles a strike gets.
constexpr auto kHandAxe = "手斧"_sj;
constexpr auto kHandSpear = "手槍"_sj;
constexpr auto kGladius = "グラディウス"_sj;
constexpr auto kFireGun = "ファイアーガン"_sj;
constexpr auto kToron = "トロン"_sj;
constexpr auto kFire = "ファイアー"_sj;
constexpr auto kElfire = "エルファイアー"_sj;
constexpr auto kBolganone = "ボルカノン"_sj;
constexpr auto kBlizzard = "ブリザー"_sj;
constexpr auto kThunder = "サンダー"_sj;
constexpr auto kThunderbolt = "サンダーボルト"_sj;
constexpr auto kWorm = "ウォーム"_sj;
constexpr auto kMeteor = "メティオ"_sj;
constexpr auto kMeteorAnimation = "メテオ"_sj; // the meteor's own name

// The breaths and their sheets.
struct Breath {
    // Compared with the item's name as a whole; the image is an id for GeneralImage.
    const char* name;
    int image;
};
constexpr Breath kBreaths[] = {
    {"火のブレス"_sj, 100164}, {"火竜石"_sj, 100163},     {"氷のブレス"_sj, 100160},
    {"魔のブレス"_sj, 100162}, {"闇のブレス"_sj, 100161},
};

// A plain function, so that its address can be stored in the item's freeBullet.
void FreeBullet(Bullet* bullet) { delete bullet; }

} // namespace

// Any pointer copied from the list earlier is dangling after this call.
void Item::ClearBullets()
{
    for (Bullet* bullet : bullets) delete bullet;
    bullets.clear();
}

// Adds to the list without clearing it, with angle 0 from the left and pi from the right. The
// bullet carries this item's kind and name, even when the image was chosen for another item.
void Item::AddStraightBullet(bool left, int image, double speed, int startFrame)
{
    freeBullet = FreeBullet;
    bullets.push_back(new Bullet(image, left ? 0.0 : pi, speed, 0.0, kind, name, startFrame));
}

void Item::MakeBullet(Person* unit, bool left, int distance, int attackMotion)
{
    // Done before anything is chosen, so a strike without a projectile leaves an empty list rather
    // than the last strike's.
    ClearBullets();
    freeBullet = FreeBullet;
    const double direction = left ? 0.0 : pi;
    // -30 and -150 degrees are mirror images, so both sides throw along the same slope.
    const double slant = left ? pi * (-30) / 180 : pi * (-150) / 180;

    // Bows and lances first; they go on through the named table below.
    if (kind == BUKI_YUMI) {
        // Below level 6 a bow shoots one straight arrow; at exactly 6 it adds a slanted arrow and
        // an explosion; above 6 this block adds nothing.
        if (requiredLevel < 6) {
            const bool eighth = unit != nullptr && unit->charaId == 8;
            AddStraightBullet(left, GeneralImage(eighth ? 100142 : IDB_BULLET_YA), 24, 50);
        } else if (requiredLevel == 6) {
            bullets.push_back(new Bullet(GeneralImage(IDB_BULLET_YA), slant, 12, 0, kind, name, 40));
            bullets.push_back(new ExplosionEffect(direction, name == kFireGun ? 100177 : 100176, name));
        }
    }
    if (kind == BUKI_YARI && (distance > 1 || attackMotion == 4)) {
        int imageId = 0;
        if (name == kHandSpear) imageId = IDB_BULLET_TEYARI;
        else if (name == ITEM_PERSONAL_SPEAR) imageId = 100145;
        else if (name == kGladius) imageId = 100144;
        else if (name == ITEM_PERSONAL_PILLAR) imageId = 100182;
        else if (attackMotion != 4) imageId = IDB_BULLET_TEYARI;
        if (imageId != 0) bullets.push_back(new Bullet(GeneralImage(imageId), slant, 12, 0, kind, name, 40));
    }

    // The first matching row makes the projectiles and ends the operation.
    if (name == kHandAxe && distance > 1) {
        AddStraightBullet(left, GeneralImage(IDB_BULLET_TEONO), 24, 40);
        return;
    }
    if (name == kToron) {
        bullets.push_back(new ToronEffect(GeneralImage(100175), direction, 0, 0, 4, name, 0, 60, 480, 25, 0, 1));
        return;
    }
    if (name == ITEM_LUMBRA) {
        bullets.push_back(new LumbraEffect(GeneralImage(100158), direction, 0, 0, 4, name, 0, 520, 165, 95, 65, 1));
        return;
    }
    if (name == ITEM_SOLVANE_STONE) {
        bullets.push_back(new SolvaneEffect(GeneralImage(100165), direction, 0, 0, 4, name, 0, 150, 150, 120, 116, 1));
        return;
    }
    // The breaths differ only in their sheet; the other arguments are shared.
    for (const Breath& breath : kBreaths) {
        if (name == breath.name) {
            bullets.push_back(
                new BlessEffect(GeneralImage(breath.image), direction, 0, 0, 4, name, 0, 300, 100, 52, 20, 1));
            return;
        }
    }
    if (name == kFire || name == kElfire) {
        bullets.push_back(
            new BulletEffect(GeneralImage(100110), direction, 13.6, 0, kind, name, 40, 160, 120, 49, 20, 1));
        return;
    }
    if (name == kBolganone) {
        bullets.push_back(
            new BulletEffect(GeneralImage(100146), direction, 13.6, 0, kind, name, 40, 200, 120, 29, 20, 1));
        return;
    }
    if (name == kBlizzard) {
        // Each shard draws its start frame, then its speed.
        const struct {
            double parameter;
            int firstFrame;
        } shards[] = {{0.1, 25}, {0.8, 35}, {1.2, 45}};
        for (const auto& shard : shards) {
            // For a non-negative random number r, r % 5 gives 0 to 4, so the first shard starts at
            // frame 25 to 29, the second at 35 to 39 and the third at 45 to 49.
            const int startFrame = GetGameRand() % 5 + shard.firstFrame;
            // The divisor is 8, 9 or 10, so the speed is 30, about 26.7 or 24. Separate statements
            // fix the order of the two draws, which would be unspecified if both were written as
            // arguments of one call.
            const double speed = 240.0 / (GetGameRand() % 3 + 8);
            bullets.push_back(
                new Bullet(GeneralImage(100143), direction, speed, shard.parameter, kind, name, startFrame));
        }
        return;
    }
    if (name == kThunder) {
        for (int i = 0; i < 2; ++i)
            bullets.push_back(new Bullet(GeneralImage(100147), direction, 60, 0, kind, name, 48));
        return;
    }
    if (name == kThunderbolt) {
        // Drawn as from the left whichever side strikes.
        bullets.push_back(new ExplosionEffect(0.0, 100179, name));
        return;
    }
    if (name == kWorm) {
        for (int i = 0; i < 20; ++i)
            bullets.push_back(new WormEffect(GeneralImage(100178), direction, 4, 0, 4, name, 0, 72, 48, 4, 0, 1));
        return;
    }
    if (name == kMeteor) {
        // Unlike the other rows, the two sides are not mirrored: 0 from the left, but 135 degrees
        // from the right.
        const double angle = left ? 0.0 : pi * 135 / 180;
        // A whole number from 7 to 12 for a non-negative random number.
        const double speed = GetGameRand() % 6 + 7;
        bullets.push_back(
            new MeteoEffect(GeneralImage(100180), angle, speed, 0, 4, kMeteorAnimation, 0, 150, 150, 50, 0, 1));
        return;
    }
    // Matched by code rather than by name, and only after every named row has failed.
    if (code == 72 || code == 94 || code == 95) {
        bullets.push_back(
            new BulletEffect(GeneralImage(100138), direction, 13.6, 0, kind, name, 40, 160, 120, 49, 20, 1));
        return;
    }

    // Nothing matched: a close strike of attack motion 4 throws what the unit holds.
    if (attackMotion != 4 || distance != 1 || unit == nullptr || unit->equipped == nullptr) return;
    const Item& held = *unit->equipped;
    // The held item selects the image by its kind. The hand spear, kGladius and the hand axe are
    // excluded, and kinds other than these three throw nothing.
    if (held.kind == BUKI_KEN) AddStraightBullet(left, GeneralImage(100113), 12, 40);
    else if (held.kind == BUKI_YARI && held.name != kHandSpear && held.name != kGladius)
        AddStraightBullet(left, GeneralImage(IDB_BULLET_TEYARI), 12, 40);
    else if (held.kind == BUKI_ONO && held.name != kHandAxe)
        AddStraightBullet(left, GeneralImage(IDB_BULLET_TEONO), 12, 40);
}
