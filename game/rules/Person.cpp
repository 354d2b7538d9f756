// The unit: construction, the per-frame step, the item list and the rules of
// which item a unit may use, the form in effect and its accessors, and the
// small operations on lists of units. Character data (Init, SetImgSize, the
// level rows and starting items) are in PersonData.cpp, the unit's drawing,
// portrait and status window in PersonDraw.cpp.
#include "rules/Person.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"

namespace {

// Compares the whole name by content, so a literal passed here must be in the same encoding as the
// item's name. That is why the Japanese ones carry the _sj suffix.
bool Is(const Item* item, const char* name) { return item->name == name; }

bool OneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A portrait file name that stays a file of the game's folder: nothing the
// texture names refuse (a root, a drive, "..") and no separator at all.
bool IsPlainFileName(const std::string& name)
{
    // The embedded zero is looked for first because c_str() hands the second test only the part in
    // front of it. Anything after the zero would go unchecked.
    if (name.find('\0') != std::string::npos || !IsSafeTextureFileName(name.c_str())) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // In Shift-JIS the second byte of a character can have the value of a backslash: 表 is 0x95
        // 0x5C. Skipping both bytes of a pair keeps such a name from being refused for a separator
        // it does not contain.
        if (win32::IsLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\') return false;
    }
    return true;
}

int LoadPortraitFile(const std::string& name)
{
    // A refused name gives the same kind of result as a file that does not load, so GetTatieImg
    // needs only its test for a handle above 0.
    if (!IsPlainFileName(name)) return -1;
    return LoadGraph((name + ".png").c_str());
}

} // namespace

// ---- construction ----

void Person::CreateLocks()
{
    // Runs once in each constructor and is matched by the four deletions in the destructor. A lock
    // added here needs its deletion there.
    InitializeCriticalSection(&workerLock);
    InitializeCriticalSection(&itemLock);
    InitializeCriticalSection(&moveCellLock);
    InitializeCriticalSection(&attackCellLock);
}

Person::Person()
{
    cellWidth = 54;
    cellHeight = 72;
    framesPerCell = 40;
    frameCounter = 0;
    cell = 0;
    cellCount = 1;
    CreateLocks();
}

Person::Person(int chara, int startLevel, int levelData, int imageArg, int width, int height, int moveValue, int motion,
               int animA, int animB, int cls)
{
    // Animation A starts as the battle sprite's height; SetImgSize below
    // reads the table's value again.
    (void)animA;
    cellWidth = 54;
    cellHeight = 72;
    framesPerCell = 40;
    frameCounter = 0;
    cell = 0;
    cellCount = 1;
    job = cls;
    level = startLevel;
    move = moveValue;
    charaId = chara;
    levelDataId = levelData;
    imageId = imageArg;
    battleWidth = width;
    battleHeight = height;
    attackMotion = motion;
    battleAnimB = animB;
    battleAnimA = height;
    CreateLocks();
    SetImage(PersonImages, imageId);
    framesPerCell = 15;
    cellCount = 4;
    // SetImgSize and Init are virtual, but during construction the versions of Person itself run,
    // even when the object is of a derived class. Init also needs the class, level and ids
    // assigned above.
    SetImgSize();
    for (int& e : weaponExp) e = 0;
    Init();
    name = GetCharaName(static_cast<E_Chara>(charaId));
}

Person::~Person()
{
    // The unit owns its items. The equipped pointer is one of the list's elements, so it is not
    // deleted separately.
    for (Item* item : items) delete item;
    items.clear();
    DeleteCriticalSection(&attackCellLock);
    DeleteCriticalSection(&moveCellLock);
    DeleteCriticalSection(&itemLock);
    DeleteCriticalSection(&workerLock);
}

void Person::Move()
{
    exlorn::Guard(exlorn::Form::B, "Person::Move", [&] {
        Animate();
        // The two values are compared rather than subtracted because both are unsigned. A drop
        // from 20 to 17 takes three ticks, one on each loop count divisible by 3.
        if (HP < shownHP && gLoopCount % 3 == 0) {
            PlayEffect(kSeHpTick, 1);
            --shownHP;
        } else if (HP > shownHP && gLoopCount % 6 == 0) {
            PlayEffect(kSeHpTick, 1);
            ++shownHP;
        }
        // The call that sets the fade to 1 also reaches the step below, so it ends at 5. Further
        // calls give 9, 13 and so on up to 257, and the call after that sets the gone flag. From
        // then on the first branch no longer applies and the fade runs on until it stops at 1001.
        if (shownHP == 0 && fadeOut == 0) fadeOut = 1;
        if (gone == 0 && fadeOut >= 255) gone = 1;
        else if (fadeOut >= 1 && fadeOut <= 999) fadeOut += 4;
    });
}

// ---- items ----

void Person::AddItem(Item* item)
{
    // From here the list owns the item, and the destructor deletes whatever is still in it. The
    // lock keeps a range worker from reading the list while push_back moves its storage.
    EnterCriticalSection(&itemLock);
    items.push_back(item);
    LeaveCriticalSection(&itemLock);
}

void Person::RemoveItem(Item* item)
{
    // The equipped pointer is cleared under the lock too: a range worker that
    // holds the lock sees the list and the equipped item change together.
    EnterCriticalSection(&itemLock);
    if (equipped == item) equipped = nullptr;
    // Only the first matching entry is taken out, and the caller becomes responsible for the item.
    // An item that is not in the list leaves the list as it was.
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) items.erase(it);
    LeaveCriticalSection(&itemLock);
}

Item* Person::GetItemFromName(const std::string& itemName) const
{
    for (Item* item : items) {
        if (item != nullptr && item->name == itemName) return item;
    }
    return nullptr;
}

Item* Person::GetFirstEquipItem() const
{
    for (Item* item : items) {
        if (item != nullptr && CanEquip(item)) return item;
    }
    return nullptr;
}

bool Person::HasItem(const std::string& itemName) const { return GetItemFromName(itemName) != nullptr; }

bool Person::HasFlaggedItem() const
{
    for (const Item* item : items) {
        if (item != nullptr && item->dropFlag != 0) return true;
    }
    return false;
}

// The rules run from the particular to the general, and the first one that returns decides, so
// their order matters. Class and weapon level come from the form in effect, while the character id
// is the unit's own: a transformed unit keeps its right to personal items.
bool Person::CanEquip(const Item* item) const
{
    if (item == nullptr) return false;
    const int cls = GetJob();
    const int weaponLevel = GetBukiLevel(item->kind);
    const int required = item->requiredLevel;

    // This rule can only refuse. Classes 23 and 24 still have to pass the weapon level test
    // further down.
    if (Is(item, "レイピア"_sj) && cls != 23 && cls != 24) return false;

    static const struct {
        const char* name;
        int chara;
    } personal[] = {
        {ITEM_TWIN_SWORD_1, 12},   {ITEM_TWIN_SWORD_2, 12}, {ITEM_PERSONAL_SPEAR, 30},  {ITEM_PERSONAL_PILLAR, 24},
        {ITEM_PERSONAL_BLADE, 55}, {ITEM_PERSONAL_BOW, 21}, {ITEM_PERSONAL_KNIVES, 32}, {ITEM_PERSONAL_AXE, 31},
    };
    // For these items the character id alone decides. The weapon level is not looked at, and a
    // match never reaches the rules below.
    for (const auto& p : personal) {
        if (Is(item, p.name)) return charaId == p.chara;
    }
    if (Is(item, ITEM_PERSONAL_SWORD)) return (charaId == 0 || charaId == 38) && weaponLevel >= required;
    if (Is(item, "サンダーボルト"_sj)) return cls == JOB_SHOOTER || charaId == 123;
    if (Is(item, ITEM_PERSONAL_LANCE)) return charaId == 47;
    // Weapon levels end at 5, so the level test below could never admit a bow that requires 6.
    // Class or character decides here instead.
    if (item->kind == BUKI_YUMI && required == 6) return cls == JOB_SHOOTER || charaId == 123;
    if (item->code >= 96 && item->code <= 99)
        return IsDragonJob(static_cast<E_Job>(cls)) || OneOf(charaId, {125, 127, 128, 129, 130}) || charaId == 2;
    if (item->code == 103 || item->code == 104) return charaId == 35;
    if (Is(item, "オーム"_sj)) return OneOf(charaId, {1, 20, 26}) && weaponLevel >= required;
    // Has to come before the level test: GetBukiLevel gives 0 for a kind that is no weapon, so
    // such an item with a required level of 0 would otherwise pass as 0 >= 0.
    if (item->kind > BUKI_TUE) return false;
    if (weaponLevel >= required) return true;
    // Reached only when the weapon level is too low. The named characters may use these items all
    // the same, and everyone else is refused.
    if (Is(item, "ウイングスピア"_sj)) return OneOf(charaId, {27, 28, 29});
    if (Is(item, ITEM_LUMBRA) || Is(item, ITEM_LUMBRA_FINAL)) return charaId == 17;
    if (Is(item, "ウォーム"_sj)) return charaId == 9;
    return false;
}

bool Person::CanUseItem(const Item* item) const
{
    if (item == nullptr) return false;
    const int cls = GetJob();
    // The unit's own HP is measured against the maximum of the form in effect, so a transformation
    // can change the answer.
    if (Is(item, "きずぐすり"_sj)) return HP < GetMaxHP();
    if (Is(item, ITEM_PERSONAL_DRINK)) return charaId == 0 || charaId == 38;
    for (const char* always : {"聖水"_sj, "パワーリング"_sj, "スピードリング"_sj, "竜の盾"_sj, "ブーツ"_sj, "魔除け"_sj,
                               "秘伝書"_sj, ITEM_PERSONAL_ROBE, "女神像"_sj, "精霊の粉"_sj}) {
        if (Is(item, always)) return true;
    }
    // The level is the unit's own and the class that of the form in effect. Level 9 is refused;
    // level 10 passes unless the class is already an upper one or is in the list.
    if (Is(item, "マスタープルフ"_sj))
        return level >= 10 && !IsUpperClassJob(static_cast<E_Job>(cls)) && !OneOf(cls, {20, 23, 24, 25, 27, 29, 35});
    return false;
}

void Person::EquipItemForKyori(int d, bool staff)
{
    if (d == 0) {
        equipped = nullptr;
        return;
    }
    auto suits = [&](const Item* item) { return item->CoversRange(d) && (item->kind == BUKI_TUE) == staff; };
    // An equipped item that suits is kept without asking CanEquip again.
    if (equipped != nullptr && suits(equipped)) return;
    // There is no break, so a later match replaces an earlier one: with two suitable items the
    // second ends up equipped. When none suits, the equipped item stays although it does not cover
    // the distance.
    for (Item* item : items) {
        if (item != nullptr && suits(item) && CanEquip(item)) equipped = item;
    }
}

// ---- the form in effect ----

const Person* Person::FormInEffect() const
{
    const Person* form = this;
    while (form->transformLink != nullptr) {
        // The inner loop walks again from this unit to the current form and looks for the next
        // link among the units already passed. With A to B to C and back to A, the walk stands at
        // C, finds A at once and returns C. A unit linked to itself returns itself.
        const Person* next = form->transformLink;
        // A link back into the chain would walk for ever: stop before it.
        for (const Person* seen = this;; seen = seen->transformLink) {
            if (seen == next) return form;
            if (seen == form) break;
        }
        form = next;
    }
    return form;
}

Person* Person::FormInEffect() { return const_cast<Person*>(static_cast<const Person*>(this)->FormInEffect()); }

E_Job Person::GetJob() const { return static_cast<E_Job>(FormInEffect()->job); }

int Person::GetMove() const { return FormInEffect()->move; }

int Person::GetMasX() const { return static_cast<int>(std::round(mapX)); }

int Person::GetMasY() const { return static_cast<int>(std::round(mapY)); }

unsigned Person::GetMaxHP() const { return FormInEffect()->maxHP; }

unsigned Person::GetMagic() const { return FormInEffect()->magic; }

unsigned Person::GetStr() const { return FormInEffect()->strength; }

unsigned Person::GetSkill() const { return FormInEffect()->skill; }

unsigned Person::GetLuck() const { return FormInEffect()->luck; }

unsigned Person::GetDefence() const { return FormInEffect()->defence; }

int Person::GetMagicDefence() const
{
    const Person* form = FormInEffect();
    // The sum is made in 64 bits because the resistance is unsigned: a negative bonus added
    // directly would wrap round to a huge number.
    const long long value = static_cast<long long>(form->resistance) + form->resistanceBonus;
    return static_cast<int>(std::clamp<long long>(value, -0x7FFFFFFFLL - 1, 0x7FFFFFFFLL));
}

int Person::GetAttackSpeed(bool withWeight) const
{
    const Person* form = FormInEffect();
    long long formSpeed = form->speed;
    // Without a transform link the form is the unit itself, so the weight is that of its own
    // equipped item. Speed 10 with weight 12 and strength 9 gives 7; a strength of 12 or more
    // costs nothing.
    if (withWeight && transformLink == nullptr && form->equipped != nullptr) {
        const long long excess = static_cast<long long>(form->equipped->weight) - form->strength;
        if (excess > 0) formSpeed -= excess;
    }
    return static_cast<int>(std::clamp<long long>(formSpeed, 0, 0x7FFFFFFFLL));
}

int Person::GetBukiLevel(int kind) const
{
    // Guards the array index below, since item kinds beyond the six weapon kinds are passed in as
    // well.
    if (kind < BUKI_KEN || kind > BUKI_TUE) return 0;
    return FormInEffect()->weaponLevels[kind];
}

const int* Person::GetBukiLevels(bool ownOnly) const { return ownOnly ? weaponLevels : FormInEffect()->weaponLevels; }

int Person::GetExpPower() const
{
    const E_Job own = static_cast<E_Job>(job);
    const bool dragon = IsDragonJob(own);
    // A level 10 unit gives 30, or 75 in an upper class. With a dragon class it gives 50, or 125
    // when that class is also an upper one.
    int power = level * (dragon ? 5 : 3);
    if (IsUpperClassJob(own)) power += dragon ? 75 : 45;
    return power;
}

// ---- pictures ----

int Person::GetTatieImg()
{
    // Both special portraits come from the general images and need that manager. Without it the
    // unit falls through to the ordinary portrait.
    if (charaId == 45 && side != 0 && gImgManager != nullptr) return gImgManager->GetHandle(100183, 0);
    if (charaId == 52 && gImgManager != nullptr &&
        ((weaponLevels[BUKI_MAHOU] == 5 && weaponLevels[BUKI_TUE] == 5) || level == 20))
        return gImgManager->GetHandle(100184, 0);
    if (gPersonImgManager == nullptr) return -1;

    const int id = imageId + 2;
    // The files are tried only while no image is loaded under this id. The id comes from the image
    // id, not the name, so units that share an image id also share the portrait.
    if (!gPersonImgManager->IsLoaded(id)) {
        // The name comes from saves and scenarios: only a plain file name of
        // the game's folder is opened, any other goes to the data libraries.
        const std::string english = gLanguage == 1 ? GetLocPortraitName(name) : std::string();
        const std::string& first = english.empty() ? name : english;
        int handle = LoadPortraitFile(first);
        // When the English file does not open, the file under the unit's own name is tried before
        // the data library.
        if (handle <= 0 && !english.empty() && english != name) handle = LoadPortraitFile(name);
        if (handle > 0) {
            gPersonImgManager->AddHandle(handle, id);
            return handle;
        }
    }
    return gPersonImgManager->GetHandle(id, 0);
}

int Person::GetHenshinTatieImg() { return FormInEffect()->GetTatieImg(); }

int Person::GetBattleImg()
{
    if (gPersonImgManager == nullptr) return -1;
    return gPersonImgManager->GetHandle(FormInEffect()->imageId + 1, 0);
}

int Person::GetBattleImgWidth() const { return FormInEffect()->battleWidth; }

int Person::GetBattleImgHeight() const { return FormInEffect()->battleHeight; }

int Person::GetAttackMotion() const { return FormInEffect()->attackMotion; }

int Person::GetBattleAnimA() const { return FormInEffect()->battleAnimA; }

int Person::GetBattleAnimB() const { return FormInEffect()->battleAnimB; }

// ---- small operations ----

int SignedStat(unsigned value) { return value > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(value); }

bool CanUseTueOn(const Person* unit, const std::string& staffName)
{
    if (unit == nullptr || unit->HP == 0) return false;
    if (IsKaihukuTue(staffName)) return unit->HP < unit->GetMaxHP();
    return true;
}

bool IsBukiLevelUp(int weaponLevel, int weaponExp)
{
    switch (weaponLevel) {
    case 1: return weaponExp >= 30;
    case 2: return weaponExp >= 45;
    case 3:
    case 4: return weaponExp >= 60;
    default: return false;
    }
}

int GetKyoriOfPerson(const Person* a, const Person* b)
{
    // The differences are taken in 64 bits so that cells far apart cannot overflow, and the sum is
    // capped at the int maximum. Positions (1.5, 2) and (4, 2) become columns 2 and 4, a distance
    // of 2. Neither unit may be null.
    const long long dx = static_cast<long long>(RoundToCell(a->mapX)) - RoundToCell(b->mapX);
    const long long dy = static_cast<long long>(RoundToCell(a->mapY)) - RoundToCell(b->mapY);
    return static_cast<int>(std::min<long long>(std::llabs(dx) + std::llabs(dy), 0x7FFFFFFFLL));
}

void CollectPersonBySide(const std::vector<Person*>& units, int side, bool livingOnly, std::vector<Person*>& out)
{
    // What the output list already holds is kept, so a caller wanting a fresh list empties it
    // first. It must not be the same vector as the input, because appending would invalidate this
    // loop.
    for (Person* unit : units) {
        if (unit == nullptr || unit->side != side) continue;
        if (livingOnly && unit->HP == 0) continue;
        out.push_back(unit);
    }
}

namespace {

bool HasCharaId(const std::vector<Person*>& list, int charaId)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const Person* p) { return p != nullptr && p->charaId == charaId; });
}

// A unit taken into the army for the next chapter.
void ResetForArmy(Person* unit)
{
    unit->acted = 0;
    unit->undoAllowed = 1;
    unit->inLineup = 0;
    // Has to be cleared before GetMaxHP is called below. With the link still set, the unit would
    // be healed to the maximum of the form it had taken.
    unit->transformLink = nullptr;
    unit->copiedCharaId = 201;
    unit->transformTurns = 0;
    unit->rangesValid = 0;
    EnterCriticalSection(&unit->workerLock);
    unit->computing = 0;
    LeaveCriticalSection(&unit->workerLock);
    unit->warpCells.clear();
    unit->target = nullptr;
    // A fallen unit stays in the army with HP 0 and keeps its chapter of death and gone flag,
    // which the ending's battle records read.
    if (unit->HP != 0) {
        unit->HP = unit->GetMaxHP();
        unit->shownHP = unit->HP;
        unit->fadeOut = 0;
        unit->deathChapter = -1;
        unit->gone = 0;
    }
}

} // namespace

void AddPersonUnique(std::vector<Person*>& list, Person* unit)
{
    if (unit == nullptr) return;
    // Two computer-side units with id 100 both get in, while a second player-side unit with that
    // id does not.
    if ((unit->side != 0 && unit->charaId > 61) || !HasCharaId(list, unit->charaId)) list.push_back(unit);
}

void RemovePerson(std::vector<Person*>& list, Person* unit)
{
    auto it = std::find(list.begin(), list.end(), unit);
    if (it != list.end()) list.erase(it);
}

void ResetArmy(std::vector<Person*>& mapUnits, std::vector<Person*>& army)
{
    std::vector<Person*> old;
    // The army is emptied by the swap and built up again, with the old entries kept aside. Map
    // units go in first, so for a character in both lists the map's unit is the one that stays.
    old.swap(army);
    for (Person* unit : mapUnits) {
        if (unit == nullptr || unit->side != 0) continue;
        ResetForArmy(unit);
        army.push_back(unit);
    }
    std::vector<Person*> deleted;
    for (Person* unit : old) {
        // A unit listed twice is deleted once, and not read after that.
        if (unit == nullptr || std::find(deleted.begin(), deleted.end(), unit) != deleted.end()) continue;
        if (unit->side != 0) {
            deleted.push_back(unit);
            // The pointer was recorded first, so a second entry for the same unit is recognised by
            // its address alone, without reading freed memory.
            delete unit;
        } else if (!HasCharaId(army, unit->charaId)) {
            ResetForArmy(unit);
            army.push_back(unit);
        }
    }
}
