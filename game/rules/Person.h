// A unit of the game: a story character or a generic soldier, on the player's
// side or the computer's.
//
// A unit carries its class, level, experience, hit points, seven statistics
// with growth rates, six weapon levels with weapon experience, its items, its
// place on the map, the cell and command lists the map scene fills for it,
// its battle records and the link through which a transformed unit reads
// another unit's statistics. The class, maximum HP, move, statistics and
// weapon levels are read from the form in effect (the last unit of the chain
// that starts at the transform link); HP, level, experience and items are
// always the unit's own.
//
// A new unit takes its data from the character table and its level-data text
// (CharaData.h); a unit read from a save is made with the default
// constructor and filled by the loader.
//
// Hit points, statistics and experience are unsigned, as the save files hold
// them: every difference and every "not below 0" on them is computed signed.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/Actor.h"
#include "rules/Enums.h"
#include "rules/Zahyou.h"
#include "win32/Thread.h"

class Item;
class ShienkaiwaTable;

// One conversation offered at a unit's cell: the speaker and listener
// character ids and the event value (below 1500 a support conversation of
// that level, from 1500 on a story conversation).
struct TalkEntry {
    int speaker = 0;
    int listener = 0;
    int event = 0;
};

// Whether a unit's ranges are valid, with a generation that every
// invalidation advances: a range worker that read the unit before the last
// invalidation cannot mark it valid afterwards. Read and written on any
// thread.
class RangeValidity {
public:
    // 0 invalidates (a new generation); any other value marks valid.
    RangeValidity& operator=(unsigned char valid);
    operator unsigned char() const { return static_cast<unsigned char>(word_.load() & 1u); }
    std::uint32_t Generation() const { return word_.load() >> 1; }
    // Marks valid unless the unit was invalidated after `generation` was read.
    bool MarkValid(std::uint32_t generation);

private:
    std::atomic<std::uint32_t> word_{0}; // bit 0 valid, the rest the generation
};

class Person : public Actor {
public:
    // A unit read from a save: the construction defaults, move 6, no data
    // loaded; the loader fills the rest.
    Person();
    // A new unit from its row of the character table (GetCharaData): the
    // arguments in the table's order, then the row's class, which the item
    // rules read while the starting items are handed out. Loads the image,
    // the sprite sizes and growth rates (SetImgSize), the level row, weapon
    // levels and starting items (Init), and takes the name GetCharaName gives.
    Person(int charaId, int level, int levelDataId, int imageId, int battleWidth, int battleHeight, int move,
           int attackMotion, int battleAnimA, int battleAnimB, int job);
    // Deletes every item of the list.
    ~Person() override;

    // Per-frame step: animation, the shown HP following the HP (a point every
    // third loop down, every sixth up, with sound 70016), and the fade-out of a
    // defeated unit.
    void Move() override;
    // Loads the level data (LoadCharaData; generic units are character ids
    // from 100 on).
    virtual void Init();
    // Cell width from the map sheet, the character table's sprite values,
    // growth rates, level cap; brings character 8 back after chapter 14.
    virtual void SetImgSize();
    // Item list (under the item lock). RemoveItem does not delete the item and
    // leaves nothing equipped when it was the equipped one.
    virtual void AddItem(Item* item);
    virtual void RemoveItem(Item* item);

    // ---- items ----
    Item* GetItemFromName(const std::string& itemName) const; // first of that name, else null
    Item* GetFirstEquipItem() const;                          // first the unit may equip, else null
    bool HasItem(const std::string& itemName) const;
    // Whether any item of the list carries the drop flag (a thief's loot).
    bool HasFlaggedItem() const;
    // Whether the unit may equip (use) a weapon or staff.
    bool CanEquip(const Item* item) const;
    // Whether the unit may use a non-weapon item now.
    bool CanUseItem(const Item* item) const;
    // Equips for distance d: nothing at 0; the equipped item stays when it
    // covers d and is a staff exactly when `staff` is set; otherwise the last
    // usable item of the list that does.
    void EquipItemForKyori(int d, bool staff);
    // Rebuilds the support partners and levels: every unit of the list on the
    // unit's side, other than itself, within three cells, whose support level
    // toward this unit (the table's GetState) is above 0. HP is not checked.
    void SetSupportList(const std::vector<Person*>& units, const ShienkaiwaTable* table);

    // ---- the map's commands ----
    // Two weapon experience for the kind of the equipped item; at the kind's
    // threshold (IsBukiLevelUp) the experience restarts at 0 and the unit's
    // own level of that kind rises by one (never past 5, with the cursor
    // sound). True when the level rose; false, and nothing changed, without a
    // weapon equipped. Traces "stage weapon ID K L E".
    bool AddBukiEx();
    // A thief (class 25 of the form in effect) or a unit carrying the master
    // key or the door key; the drawbridge key in place of the door key.
    bool CanOpenDoor() const;
    bool CanOpenHanebashi() const;
    // Spends one use of an item of the unit's list: at the last use the item
    // is taken out of the list (unequipped) and deleted. An item with no uses
    // left, or one the unit does not hold, is left alone.
    void UseUpItem(Item* item);
    void ConsumeItem(Item* item) { UseUpItem(item); }
    // Equips for an attack at distance d: with nothing equipped first the
    // first item the unit may equip; then, from the equipped item onward with
    // wrap-around, the first item it may equip that is no staff and covers d
    // (the equipped one stays when a full round finds none).
    void FindWeaponForKyori(int d);

    // ---- the form in effect ----
    // The last unit of the transform chain. A chain that loops ends at the
    // last unit before the walk would come back to one it has passed.
    const Person* FormInEffect() const;
    Person* FormInEffect();
    E_Job GetJob() const;
    unsigned GetMaxHP() const;
    unsigned GetMagic() const;
    unsigned GetStr() const;
    unsigned GetSkill() const;
    unsigned GetLuck() const;
    unsigned GetDefence() const;
    // Resistance plus the temporary bonus (of the form in effect).
    int GetMagicDefence() const;
    // Speed minus max(0, the equipped item's weight minus strength), not
    // below 0; the weight counts only with the flag set and no transform link.
    int GetAttackSpeed(bool withWeight) const;
    int GetMove() const; // movement of the form in effect
    // The position in whole cells, rounded half away from zero.
    int GetMasX() const;
    int GetMasY() const;
    int GetBukiLevel(int kind) const; // weapon level of the form in effect, 0 for a non-weapon kind
    // The six weapon levels: the unit's own with the flag set, else the form's.
    const int* GetBukiLevels(bool ownOnly) const;
    // Power for the kill experience, from the unit's own class and level.
    int GetExpPower() const;
    // The arena's measure of a unit: attack (magic for a unit whose own class
    // is 4, 11 or 12, else strength), defence, resistance with its bonus and
    // speed without weight, all of the form in effect. 0 for no unit.
    static int GetTougijouPower(const Person* unit);

    // ---- on the map ----
    // Draws the unit on the 3-D map: the disc under it, the map-sheet cell of
    // its facing (row 0 for the front view when frontRow is 0) of the form in
    // effect, the special unit's marker (not in scene modes 4 and 17), dimmed
    // once it has acted, fading out once defeated; then the HP gauge when the
    // setting is on.
    void Draw(int sceneMode);
    using Actor::Draw;
    // The small 3-D HP gauge under the unit at screen point (px, py).
    void DrawHPGauge(double px, double py);
    // The unit's HP window over its cell (the generic script's "DrawHPBar").
    void DrawHPBar();
    // The footstep sound of the unit's own class, unless it is playing.
    void PlayStepSound();
    // Cell (row, current cell index) of the map sheet of the form in effect.
    int GetMapCellImg(int row);
    // The screen point the unit stands at: x * 64 - camera x, y * 64 -
    // camera y - the camera's sprite lift.
    double ScreenX() const;
    double ScreenY() const;

    // The line of the ending's battle records for a unit that fell: the
    // chapter it fell in; empty for a unit that is not gone.
    std::string GetDeathText() const;

    // ---- pictures ----
    // The portrait handle: a "<name>.png" beside the game when there is one
    // (a plain file name only; in English mode the English portrait name
    // first), else image id + 2 of the unit images.
    int GetTatieImg();
    int GetHenshinTatieImg(); // the portrait of the form in effect
    int GetBattleImg();       // battle sheet (image id + 1) of the form in effect
    int GetBattleImgWidth() const;
    int GetBattleImgHeight() const;
    int GetAttackMotion() const;
    int GetBattleAnimA() const;
    int GetBattleAnimB() const;
    // The status window through the generic script.
    void DrawStatus();
    // The battle sheet of the form in effect is at least three cell heights
    // tall (stand, strike, evade).
    bool HasBattleImgRows();

    // ---- what a strike changes ----
    // Experience gained: the total grows (from 0 when it had become
    // negative); below the level cap the pending experience grows too and is
    // kept within the shown experience and 100 above it: a result outside
    // (a negative amount, for one) becomes the shown experience + 100.
    void AddExp(int amount);
    // HP, clamped to 0 .. the maximum of the form in effect (signed: HP 5
    // minus 10 gives 0); with alsoShown the shown HP takes it at once, else it
    // catches up over the frames. Reaching the maximum clears the fade-out
    // and the gone flag.
    void SetHP(long long hp, bool alsoShown);
    // Equips the item when it is null, when check is off, or when CanEquip
    // allows it; otherwise nothing changes.
    void SetEquipItem(Item* item, bool check);
    bool IsEquipItemName(const std::string& itemName) const;

    // ---- ranges and command targets (the lists are read and written under
    // their locks: move cells under moveCellLock; attack and staff cells and
    // the two reach sets under attackCellLock; the items under itemLock) ----
    // Attack and staff cells from the move cells, added to those the unit
    // has; for a unit not on the player's side also its reach sets. Last
    // column and row are the map's width and height - 1; `spare` has no
    // effect; the weapon and staff reach are read under the item lock when
    // lockItems is set.
    void SetMasuAttack(const std::vector<Person*>& units, int lastColumn, int lastRow, int spare, bool lockItems);
    // One attack cell, one staff cell (with the rules of SetMasuAttack).
    void PushMasuAtatck(const Zahyou& cell, const std::vector<Person*>& units, int lastColumn, int lastRow);
    void PushMasuChiryou(const Zahyou& cell, const std::vector<Person*>& units, int lastColumn, int lastRow);
    // Enemies and staff targets from the unit's current cell (both emptied first).
    void SetAttackableEnemy(const std::vector<Person*>& units);
    // Every command list for the unit's current cell: attack and staff cells,
    // convoy, neighbours, dance targets, enemies, staff targets, talks.
    // `mapStateRow` is the map's 20 state values (null reads them as 0); the
    // map id and the lock are not used.
    void SetShuui(const std::vector<Person*>& units, int mapId, int lastColumn, int lastRow,
                  const std::vector<TalkEntry>& mapTalks, const int* mapStateRow, CRITICAL_SECTION* lock,
                  ShienkaiwaTable* supportTable);
    // The target index one on / back, wrapping, with the cursor sound.
    void NextTargetIndex(unsigned count);
    void PrevTargetIndex(unsigned count);
    // The target index on the first entry of `list` that the equipped item
    // reaches (a staff for `staff`, a weapon otherwise; a wounded unit for a
    // healing staff), else 0.
    void SetFirstTarget(const std::vector<Person*>& list, bool staff);
    // The target index on the next / previous entry the equipped staff suits;
    // without `staff` or an equipped item one step. Stops after one round.
    void SetNextTueTarget(const std::vector<Person*>& list, bool staff);
    void SetPrevTueTarget(const std::vector<Person*>& list, bool staff);
    // Equips the next (or previous) item of the list that the unit may use,
    // that covers d and is a staff exactly when `staff` is set (and, with a
    // target and `staff`, suits the target). False when nothing is equipped,
    // or no other item suits within one round.
    bool SetNextEquipItem(int d, const Person* target, bool forward, bool staff);
    // Whether two or more items of the list (usable or not) cover d and are
    // staves exactly when `staff` is set.
    bool IsPluralItemInRange(int d, bool staff) const;
    // Range of the equipped item (allItems off: when it is a staff exactly
    // when `staves` is set, else 0), or the longest maximum / shortest minimum
    // over the usable staves or weapons (0 / 99 when none); the item lock is
    // held around the scan when `lock` is set.
    int GetMaxRange(bool allItems, bool staves, bool lock);
    int GetMinRange(bool allItems, bool staves, bool lock);
    // Walking speed in cells per frame: the class's, x 1.3 at game speed 1,
    // 1.0 at game speed 2.
    double GetMoveSpeed() const;

    // ---- character data ----
    // Statistics, weapon levels, defeat line and growth rates for the unit's
    // level from its level-data text; starting items of a generic unit.
    void LoadCharaData(bool generic);
    // Fields 1-15 of a level row.
    void SetStatusFromCSV(const std::vector<std::string>& fields);
    // The starting items of a generic unit by its weapon levels.
    void SetDefaultItems();

    // ---- members, in the order of the unit record ----
    int job = 0;     // E_Job; the creator sets it
    int facing = 4;  // sheet row: 0 down, 1 left, 2 right, 3 up, 4 front
    int cpuType = 0; // behaviour type of the computer player
    unsigned char levelUpPending = 0;
    unsigned char frontRow = 1;    // 0: facing 4 draws row 0
    unsigned char acted = 0;       // finished its action this phase
    unsigned char undoAllowed = 1; // cancelling the command menu puts it back
    unsigned char inLineup = 0;    // in the army's battle lineup
    int deathChapter = -1;         // chapter it fell in, -1 while alive
    int battles = 0;
    int kills = 0;
    int strikeCounters[4] = {}; // strikes: made, missed, dodged; battles + 1 when last struck
    int level = 1;
    unsigned experience = 0; // 0-99
    unsigned shownHP = 0;    // follows HP a point at a time
    unsigned maxHP = 0;
    int move = 6;
    int levelCap = 20;
    unsigned pendingExp = 0; // gained, not yet counted up on screen
    unsigned HP = 0;         // 0: defeated
    int fadeOut = 0;         // runs up from 1 once the shown HP is 0
    unsigned strength = 0, magic = 0, skill = 0, speed = 0, luck = 0, defence = 0, resistance = 0;
    int growth[8] = {}; // HP, strength, magic, skill, speed, luck, defence, resistance
    int bossValue = 0;
    int bonusExp = 0;
    int totalExp = 0;
    int weaponLevels[6] = {}; // by E_BukiType: 0 cannot use, 1-5 the ranks E-A
    int weaponExp[6] = {};
    std::vector<Item*> items; // owned
    Item* equipped = nullptr; // an element of items, or null
    unsigned char side = 0;   // 0 the player's, 1 the computer's
    unsigned char gone = 0;   // the fade-out of a defeated unit has ended
    int charaId = 0;          // E_Chara
    int levelDataId = 0;      // TEXT id of the level data
    // Computer side only: ordered sets of cells (row, then column, each cell
    // once) kept as sorted vectors.
    std::vector<Zahyou> staffCellSet;
    std::vector<Zahyou> attackCellSet;
    std::vector<Zahyou> moveCells;
    std::vector<Zahyou> attackCells;
    std::vector<Zahyou> staffCells;
    std::vector<Zahyou> warpCells;
    std::vector<Zahyou> route;
    double spareSpeed = 0.2; // kept in saves
    std::vector<Person*> staffTargets;
    std::vector<Person*> enemies;
    std::vector<Person*> neighbours;
    std::vector<Person*> danceTargets;
    std::vector<TalkEntry> talkList;
    std::vector<Person*> supportPartners;
    std::vector<int> supportLevels; // parallel to supportPartners: 1-3
    unsigned char convoyReachable = 0;
    unsigned targetIndex = 0;
    Person* target = nullptr;
    int imageId = 0; // unit images: +0 map sheet, +1 battle sheet, +2 portrait
    std::string defeatLine;
    int battleWidth = 54; // cell size of the battle sheet
    int battleHeight = 72;
    int attackMotion = 0;
    double walkSpeed = 0.3; // cells per frame of scripted walks
    std::string name;
    RangeValidity rangesValid;
    std::atomic<unsigned char> computing{0}; // a range computation is filling the cell lists
    // The overlay round whose reach set holds this unit's cells (0: none yet).
    std::atomic<std::uint64_t> publishedRound{0};
    CRITICAL_SECTION workerLock;
    CRITICAL_SECTION itemLock;
    CRITICAL_SECTION moveCellLock;
    CRITICAL_SECTION attackCellLock;
    int battleAnimA = 0; // above 0: a close-range battle animation
    int battleAnimB = 0;
    Person* transformLink = nullptr; // the unit whose form this one has taken
    int resistanceBonus = 0;         // temporary
    int copiedCharaId = 201;         // 201: none
    int transformTurns = 0;
    unsigned char battleAppearance = 0;
    double walkTargetX = -100.0; // -100: no scripted walk
    double walkTargetY = -100.0;
    double mapX = 0.0; // position in cells (fractional while walking)
    double mapY = 0.0;
    double moveStartX = 0.0; // cell where the current move began
    double moveStartY = 0.0;
    unsigned char walking = 0; // a scripted walk heads for the walk target (MovePersonStep)

private:
    void CreateLocks();
};

// ---- rules and small operations shared by many scenes ----

// An unsigned statistic as a signed number; beyond the int range, the int
// maximum.
int SignedStat(unsigned value);
// a's row is above b's: the map draws units sorted by this, top rows first.
bool ComparePersonY(const Person* a, const Person* b);

// One piece of a unit's HP gauge: a general image and its left and right
// edges, as x offsets from the gauge's centre (every piece spans y -2..2).
struct HPGaugePiece {
    int image;
    double left;
    double right;
};
// The pieces of a gauge showing `shown` of `maximum` HP, in drawing order:
// the empty gauge, the filled part and the end pieces; only the empty gauge
// for a maximum of 0.
std::vector<HPGaugePiece> HPGaugePieces(unsigned shown, unsigned maximum);

// False at 0 HP; a healing staff only while HP is below the maximum of the
// form in effect; any other staff always.
bool CanUseTueOn(const Person* unit, const std::string& staffName);
// Level 1 rises at 30 weapon experience, 2 at 45, 3 and 4 at 60; 0 and 5 never.
bool IsBukiLevelUp(int weaponLevel, int weaponExp);
// |dx| + |dy| of the two positions, each rounded half away from zero.
int GetKyoriOfPerson(const Person* a, const Person* b);
// Appends, in order, the units of that side (living only: HP not 0).
void CollectPersonBySide(const std::vector<Person*>& units, int side, bool livingOnly, std::vector<Person*>& out);
// A computer-side unit of character id above 61 is always appended; any other
// only when no unit of the list has its character id.
void AddPersonUnique(std::vector<Person*>& list, Person* unit);
// Removes the first element equal to the pointer.
void RemovePerson(std::vector<Person*>& list, Person* unit);
// One frame of a unit's scripted walk toward its walk target (facing by the
// direction of the step); the walking flag goes when the target is reached.
void MovePersonStep(Person* unit);
// The player's army after a chapter: the player units of the map list, then
// those of the old army not yet in it (by character id); computer-side units
// of the old army are deleted. Every unit taken is reset for the next chapter.
void ResetArmy(std::vector<Person*>& mapUnits, std::vector<Person*>& army);
// A new unit from the values of its character-table row, or null when none
// can be built: its level-data text is not in the unit data library (it would
// have no statistics at all), or there is no memory for it. A line in the
// error trail says which; the caller tells the player.
Person* BuildTableUnit(int chara, int level, int levelData, int image, int width, int height, int move, int motion,
                       int animA, int animB, int cls);
