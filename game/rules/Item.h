// An item: a weapon, staff or other item in a unit's hands or in the convoy.
// Its data come from the generic script's item table ("GetItem") by item code;
// the program keeps only the uses left and the drop flag of its own.
#pragma once

#include <string>
#include <vector>

#include "rules/Enums.h"
#include "win32/Sjis.h"

// Items that the rules single out by display name (the names the item table of
// the generic script gives them).
inline constexpr auto ITEM_TWIN_SWORD_1 = "双星剣アルナ"_sj;
inline constexpr auto ITEM_TWIN_SWORD_2 = "双星剣ヴェルナ"_sj;
inline constexpr auto ITEM_PERSONAL_SPEAR = "灰狼の槍"_sj;
inline constexpr auto ITEM_PERSONAL_PILLAR = "霧柱の槍"_sj;
inline constexpr auto ITEM_PERSONAL_BLADE = "月影の刃"_sj;
inline constexpr auto ITEM_PERSONAL_BOW = "翠嵐の弓"_sj;
inline constexpr auto ITEM_PERSONAL_KNIVES = "燕尾の短剣"_sj;
inline constexpr auto ITEM_PERSONAL_AXE = "岩砕の斧"_sj;
inline constexpr auto ITEM_PERSONAL_SWORD = "タヴリンの剣"_sj;
inline constexpr auto ITEM_PERSONAL_LANCE = "蒼角の槍"_sj;
inline constexpr auto ITEM_LUMBRA = "ルンブラ"_sj;
inline constexpr auto ITEM_LUMBRA_FINAL = "ルンブラ・終"_sj;
inline constexpr auto ITEM_SOLVANE_STONE = "ソルヴェインの竜石"_sj; // a dragon stone
inline constexpr auto ITEM_RING_SPELL = "環光オルビス"_sj;          // a spell whose hits ring
// The use table's all-statistics item (strength, skill, speed, luck, defence
// and resistance + 1) and its maximum-hit-point item (+ 7).
inline constexpr auto ITEM_PERSONAL_DRINK = "モルヴァの霊酒"_sj;
inline constexpr auto ITEM_PERSONAL_ROBE = "星織りの衣"_sj;
// On map 20 character 17 may call at a village while it holds this item (or
// while nobody holds it); its visit then runs event 3, else event 4.
inline constexpr auto ITEM_MAP20_VISIT = "古びた紋章"_sj;

class Bullet;
class Person;

class Item {
public:
    // The kind of an item that is no weapon (items, keys, rings).
    static constexpr int kNoWeaponKind = 6;

    // Builds the item of `code` from the generic script's "GetItem". A code the
    // table does not know (or a script error) gives an item that is no weapon
    // (kind 6) with an empty name and all values 0; the fault is written to
    // the error trail. Results of the wrong type read 0 or empty.
    explicit Item(int code);
    // An item with the given values (tests, tools); uses left = uses.
    Item(int code, const std::string& name, int price, int kind, int requiredLevel, int uses);
    // Deletes the live projectiles.
    virtual ~Item();
    // Copies take every member but the projectiles: a copy starts with none and
    // an assigned item keeps its own, so no two items share a projectile.
    // (A new member must be added to both.)
    Item(const Item& other);
    Item& operator=(const Item& other);

    // What a shop pays for it: uses left / uses x price x 0.5, rounded half away
    // from zero. An item whose uses is 0 is worth nothing.
    int GetSaleValue() const;
    // Whether a range covers distance d (minimum range <= d <= maximum range).
    bool CoversRange(int d) const { return minRange <= d && d <= maxRange; }

    // Draws the icon (general image `icon`) at (x, y) with transparency.
    void DrawIcon(int x, int y) const;

    // Replaces the projectile list with the projectiles of one strike by this
    // item's name and kind: `unit` strikes from the left or the right at
    // `distance` with its form's attack motion.
    void MakeBullet(Person* unit, bool left, int distance, int attackMotion);
    // Appends a straight projectile (angle 0 from the left, else pi) of this
    // item's kind and name.
    void AddStraightBullet(bool left, int image, double speed, int startFrame);
    // Deletes every projectile and empties the list.
    void ClearBullets();
    // The list, which a strike borrows as its bullets.
    std::vector<Bullet*>* GetBullets() { return &bullets; }

    int price = 0;
    int kind = 0;          // E_BukiType; above 5 not a weapon
    int requiredLevel = 0; // 0-5 the rank; 6 a shooter's bow, 7 a dragon stone
    int uses = 0;
    int usesLeft = 0;
    int might = 0;
    int hit = 0;
    int critical = 0;
    int weight = 0;
    int minRange = 0;
    int maxRange = 0;
    int icon = 0; // image id of the icon
    std::string text;
    int code = 0;
    unsigned char dropFlag = 0;
    std::vector<Bullet*> bullets; // owned: the live projectiles of the current attack
    // How a projectile of the list is freed. Projectiles are made and drawn on
    // the battle floor (battle/Bullet.h), which sets this when it fills the list.
    void (*freeBullet)(Bullet*) = nullptr;
    std::string name;
};

// "剣", "槍", ... for the kind; "シューター" for required level 6, "竜石" for 7.
const char* GetBukiTypeName(int kind, int requiredLevel);
