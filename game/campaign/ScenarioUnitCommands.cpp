// The scenario commands that change units and items: taking units off the
// map or the army, life and death, sides and behaviour, facings, items given,
// equipped and taken, the convoy; the commands of particular characters of
// the cast; the speaker of a battle, rings over units, and the ending choice.
#include <string>
#include <vector>

#include "battle/AttackState.h"
#include "battle/Effect.h"
#include "campaign/PlayState.h"
#include "campaign/ScenarioText.h"
#include "campaign/StorySetting.h"
#include "core/GameFunctions.h"
#include "core/ImgManager.h"
#include "core/Trace.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/StageState.h"

namespace {

// Retreating writes this column into mapX and takes no unit out of a list here. The revived column
// is a different value, so the two cases stay distinct.
constexpr double kOffMapX = -100.0;
constexpr double kRevivedX = -101.0;
constexpr int kFront = 4;
// CmdEquipNew gives nothing to a unit that already carries this many.
constexpr unsigned kMostItems = 5;
constexpr int kRingDefaultSize = 5;
constexpr int kRingFrames = 50;
// The least number of side 0 units in the army, fallen ones included, for the two best endings.
constexpr unsigned kEndingArmy = 56;

// A null name becomes an empty text, because building a std::string from a null pointer is
// undefined. Such a unit then matches no name but an empty one.
std::string CharaName(const Person* unit)
{
    const char* name = GetCharaName(static_cast<E_Chara>(unit->charaId));
    return name != nullptr ? name : "";
}

// The facing a direction word of MKI gives, or -1.
int Facing(const std::string& word)
{
    struct Direction {
        const char* word;
        int facing;
    };
    // Each direction stands twice, alone and in its "全部" form, with the same facing. The table
    // does not tell the forms apart; CmdFacing does that by length.
    static const Direction kDirections[] = {
        {"上"_sj, 3},     {"下"_sj, 0},     {"右"_sj, 2},     {"左"_sj, 1},     {"正面"_sj, kFront},
        {"上全部"_sj, 3}, {"下全部"_sj, 0}, {"右全部"_sj, 2}, {"左全部"_sj, 1}, {"正面全部"_sj, kFront},
    };
    for (const Direction& d : kDirections) {
        if (word == d.word) return d.facing;
    }
    return -1;
}

// The item leaves the unit's list before it is deleted, so the list never holds a dead pointer.
// Null is accepted, so callers can pass the result of a search that found nothing.
void RemoveAndDelete(Person* unit, Item* item)
{
    if (item == nullptr) return;
    unit->RemoveItem(item);
    delete item;
}

} // namespace

// Matches the name of the character, which several units may share, while FindPersonsFromName
// matches the unit's own name. Both keep the army's order and give an empty list when nothing
// matches.
std::vector<Person*> PlayState::FindPersonsFromCharaName(const std::string& name)
{
    std::vector<Person*> found;
    for (Person* unit : army) {
        if (unit != nullptr && CharaName(unit) == name) found.push_back(unit);
    }
    return found;
}

std::vector<Person*> PlayState::FindPersonsFromName(const std::string& name)
{
    std::vector<Person*> found;
    for (Person* unit : army) {
        if (unit != nullptr && unit->name == name) found.push_back(unit);
    }
    return found;
}

void PlayState::WaitRangeWorkers()
{
    if (stage != nullptr) stage->WaitAllRangeThread();
}

// ---- units ----

void PlayState::CmdDepart(const std::string& line)
{
    // Units are about to leave the lists, so range work that may still be running on them has to
    // end first.
    WaitRangeWorkers();
    const std::string name = ScenarioArg(line);
    for (auto it = army.begin(); it != army.end(); ++it) {
        Person* unit = *it;
        if (unit == nullptr || CharaName(unit) != name) continue;
        // The erase invalidates the iterator, which is why the unit was copied out before and the
        // loop returns after this first match. Further units of the same character stay.
        army.erase(it);
        // Only a unit in the lineup has to leave mapList too; one in reserve just leaves the army.
        if (unit->inLineup != 0) {
            RemovePerson(mapList, unit);
            unit->acted = 1;
            unit->undoAllowed = 0;
        }
        // The scene keeps (and at its end deletes) every unit that leaves.
        departed.push_back(unit);
        return;
    }
}

void PlayState::CmdRetreatOthers(const std::string& line)
{
    WaitRangeWorkers();
    // RTK and RT2 both move the units off the map; RT2 also takes their HP to 0. Units of side 0
    // are spared by both.
    const bool defeat = line.compare(1, 3, "RT2") == 0;
    for (Person* unit : army) {
        if (unit == nullptr || unit->side == 0) continue;
        unit->mapX = kOffMapX;
        if (defeat) unit->SetHP(0, true);
        if (stage != nullptr) {
            // The column has already changed here, so ranges computed again no longer find the
            // unit on its old cell.
            stage->MarkRangesStale();
            ResetRangesAround(unit);
        }
    }
}

// Takes side 0 along with the rest, and leaves HP as it is, unlike CmdRetreatOthers.
void PlayState::CmdRetreatAll(const std::string&)
{
    WaitRangeWorkers();
    for (Person* unit : army) {
        if (unit != nullptr) unit->mapX = kOffMapX;
    }
}

void PlayState::CmdRevive(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), false);
    if (unit == nullptr) return;
    unit->SetHP(unit->GetMaxHP(), true);
    // The unit is alive again but stands on no cell of the map until something places it.
    unit->mapX = kRevivedX;
}

void PlayState::CmdDefeat(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), false);
    if (unit != nullptr) unit->SetHP(0, false);
}

void PlayState::CmdDefeatEnemy(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), false);
    // DD2 spares units of side 0, where DED brings down whichever unit carries the name.
    if (unit != nullptr && unit->side != 0) unit->SetHP(0, true);
}

void PlayState::CmdToEnemy(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), true);
    if (unit == nullptr) return;
    unit->side = 1;
    // The old behaviour is dropped with the change of side, so a CPU line meant for this unit has
    // to come after TKI.
    unit->cpuType = 0;
}

void PlayState::CmdToPlayer(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), false);
    if (unit == nullptr) return;
    if (stage != nullptr) {
        WaitRangeWorkers();
        // The ranges are cleared and computed again while the unit still has its old side; the
        // side changes only after that. Without a map scene just the side changes.
        ClearRanges(unit);
        ResetRangesAround(unit);
        stage->MarkRangesStale();
    }
    unit->side = 0;
}

void PlayState::CmdBehaviour(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    // A missing number reads as 0, so a line with only a name sets type 0.
    const int type = ScenarioInt(AfterFirstWord(arg));
    const std::string code = line.substr(1, 3);
    if (code == "CPU") {
        Person* unit = FindPersonFromName(FirstWord(arg), true);
        if (unit != nullptr) unit->cpuType = type;
        return;
    }
    // CP2 takes every unit of a character and CP3 every unit with that name, while CPU above
    // changes a single unit. An empty list changes nothing.
    const std::vector<Person*> units =
        code == "CP2" ? FindPersonsFromCharaName(FirstWord(arg)) : FindPersonsFromName(FirstWord(arg));
    for (Person* unit : units) unit->cpuType = type;
}

void PlayState::CmdBonusExp(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), true);
    if (unit != nullptr) unit->bonusExp = 20;
}

// Undoes CmdBoss. Move is read again from the unit's class because BOS may have set it to 0, and
// the earlier value is kept nowhere.
void PlayState::CmdNoBoss(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), false);
    if (unit == nullptr) return;
    unit->cpuType = 0;
    unit->bossValue = 0;
    unit->move = GetDefaultMove(static_cast<E_Job>(unit->job));
}

void PlayState::CmdFacing(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    const std::string name = FirstWord(arg);
    const std::string word = AfterFirstWord(arg);
    const int facing = Facing(word);
    // A word missing from the table leaves the facing alone instead of storing -1.
    if (facing < 0) return;
    // The "全部" forms (longer than five bytes) turn every unit of the character.
    if (word.size() > 5) {
        for (Person* unit : FindPersonsFromCharaName(name)) unit->facing = facing;
        return;
    }
    Person* unit = FindPersonFromName(name, true);
    if (unit != nullptr) unit->facing = facing;
}

// ---- items ----

void PlayState::CmdGiveDropItem(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    GiveItem(FindPersonFromName(FirstWord(arg), true), GetItemCode(AfterFirstWord(arg)), true);
}

void PlayState::CmdGiveBattleItem(const std::string& line)
{
    AttackState* battle = stage != nullptr ? stage->Battle() : nullptr;
    // Both fighters are needed, since the name is compared with one and the item may go to either.
    // Outside a battle the command does nothing.
    if (battle == nullptr || battle->attacker == nullptr || battle->defender == nullptr) return;
    const std::string arg = ScenarioArg(line);
    // The attacker's name sends the item to the defender; any other name sends it to the attacker.
    Person* unit = FirstWord(arg) == battle->attacker->name ? battle->defender : battle->attacker;
    GiveItem(unit, GetItemCode(AfterFirstWord(arg)), false);
}

void PlayState::CmdEquip(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    Person* unit = FindPersonFromName(FirstWord(arg), true);
    if (unit == nullptr) return;
    const int code = GetItemCode(AfterFirstWord(arg));
    // An item of this code that the unit already carries is equipped as it is, so running the
    // command twice adds no second one.
    for (Item* item : unit->items) {
        if (item != nullptr && item->code == code) {
            unit->SetEquipItem(item, true);
            return;
        }
    }
    GiveItem(unit, code, false);
    if (!unit->items.empty()) unit->SetEquipItem(unit->items.back(), true);
}

void PlayState::CmdEquipNew(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    Person* unit = FindPersonFromName(FirstWord(arg), true);
    // Checked before giving: with five items carried, the last in the list would be an older item,
    // and that one would be equipped below.
    if (unit == nullptr || unit->items.size() >= kMostItems) return;
    // The item is given here as a code number, where EQP looks its code up by name.
    GiveItem(unit, ScenarioInt(AfterFirstWord(arg)), false);
    unit->SetEquipItem(unit->items.back(), true);
}

void PlayState::CmdConvoyItem(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    // The list an item belongs to is known only from its kind, so the item is made before the
    // check.
    Item* item = new Item(GetItemCode(arg));
    // The sign is tested before the cast, as a negative kind would turn into a huge index. The
    // kind must lie below both the fixed limit and the real number of lists.
    if (item->kind < 0 || item->kind >= kConvoyLists || static_cast<std::size_t>(item->kind) >= convoy.size()) {
        // Copied out because the message still needs it after the item is deleted; the delete must
        // come before the throw or the item would leak.
        const int kind = item->kind;
        delete item;
        throw std::out_of_range("ITM: item " + arg + " of kind " + std::to_string(kind) + " has no convoy list");
    }
    convoy[item->kind].push_back(item);
}

void PlayState::CmdTakeItem(const std::string& line)
{
    std::vector<std::string> words;
    SplitWords(ScenarioArg(line), words);
    if (words.size() < 2) return;
    Person* unit = FindPersonFromName(words[0], true);
    // An item the unit does not carry comes back as null, which RemoveAndDelete ignores.
    if (unit != nullptr) RemoveAndDelete(unit, unit->GetItemFromName(words[1]));
}

// ---- characters of the cast ----

void PlayState::CmdDragonWakes(const std::string&)
{
    const std::vector<Person*> dragons = FindPersonsFromCharaName(story::kDragonChara);
    // Also keeps the modulo below from dividing by zero.
    if (dragons.empty()) return;
    // One of the units is picked at random: with three of them, a random 7 gives index 1. The
    // others keep their items.
    Person* unit = dragons[static_cast<std::size_t>(GetGameRand()) % dragons.size()];
    RemoveAndDelete(unit, unit->equipped);
    // Searched only after the equipped item is gone. If that was the old weapon, the search can't
    // return the deleted item, and a spare one is removed as well.
    RemoveAndDelete(unit, unit->GetItemFromName(story::kDragonOldWeapon));
    GiveItem(unit, story::kAwakenedWeapon, false);
    // The new weapon is found by its code, so it does not matter where GiveItem put it in the
    // list.
    for (Item* item : unit->items) {
        if (item != nullptr && item->code == story::kAwakenedWeapon) unit->SetEquipItem(item, true);
    }
    GiveItem(unit, story::kAwakenedTreasure, true);
}

void PlayState::CmdDragonFalls(const std::string&)
{
    // Fells every unit of the character, where CmdDragonWakes changes just one.
    for (Person* unit : FindPersonsFromCharaName(story::kDragonChara)) unit->SetHP(0, false);
}

void PlayState::CmdLuckRunsOut(const std::string&)
{
    Person* unit = FindPersonFromName(story::kLucklessChara, true);
    if (unit == nullptr) return;
    // The luck in effect may be a stronger form's: the unit's own stops at 0.
    const unsigned loss = unit->GetLuck();
    // With a luck of 6 and a loss of 9 the result is 0; without the test the unsigned subtraction
    // would wrap to a huge number. A luck of 12 would keep 3.
    unit->luck = unit->luck > loss ? unit->luck - loss : 0;
}

void PlayState::CmdReloadChara(const std::string&)
{
    Person* unit = FindPersonFromName(story::kBlessedChara, true);
    if (unit != nullptr) unit->LoadCharaData(false);
}

void PlayState::CmdBlessing(const std::string&)
{
    Person* unit = FindPersonFromName(story::kBlessedChara, true);
    if (unit == nullptr) return;
    unit->strength += 5;
    unit->skill += 5;
    unit->speed += 5;
    unit->luck += 5;
    unit->resistance += 10;
    unit->maxHP += 10;
    // Comes after maxHP is raised, so the unit is filled up to the new maximum.
    unit->SetHP(unit->GetMaxHP(), false);
}

// ---- the speaker of a battle, rings ----

void PlayState::CmdBattlePortrait(const std::string& line)
{
    const std::string name = ScenarioArg(line);
    const AttackState* battle = stage != nullptr ? stage->Battle() : nullptr;
    if (battle == nullptr || battle->defender == nullptr) {
        // Without a battle the speaker stands on the right.
        SetPersonImg("RHT", name);
        return;
    }
    const std::string defender = CharaName(battle->defender);
    // The masked character speaks under a portrait name of its own, so that name counts as the
    // defender when the masked character defends.
    const bool isDefender = name == defender || (name == story::kMaskedPortrait && defender == story::kMaskedChara);
    // With the attacker on the left, the defender speaks on the right and everyone else on the
    // left; otherwise it is the reverse. A speaker who is neither fighter is thus shown on the
    // attacker's side.
    const bool left = battle->attackerOnLeft != 0 ? !isDefender : isDefender;
    SetPersonImg(left ? "LHT" : "RHT", name);
}

void PlayState::CmdRing(const std::string& line)
{
    std::vector<std::string> words;
    SplitWords(ScenarioArg(line), words);
    // The words are an image id, a unit name, RING and an optional size. Anything else in the
    // third place makes the line do nothing.
    if (words.size() < 3 || words[2] != "RING") return;
    Person* unit = FindPersonFromName(words[1], true);
    if (unit == nullptr) return;
    const int* handle = gImgManager != nullptr ? gImgManager->Get(ScenarioInt(words[0]), 0) : nullptr;
    if (handle == nullptr || *handle == -1) return;
    const int size = words.size() > 3 ? ScenarioInt(words[3]) : kRingDefaultSize;
    // Cells are 64 pixels wide and the camera offset turns them into screen positions: column 10
    // with the camera at 320 gives 320. The place is worked out once, when the ring is made.
    effects.push_back(
        new EffectRing(*handle, unit->mapX * 64 - gCameraX, unit->mapY * 64 - gCameraY, size, kRingFrames));
}

// ---- the ending ----

std::string PlayState::EndingLabel()
{
    // The two that start true are disproved by a single unit, and the one that starts false is
    // proved by a single item.
    bool a = true, s = true, i = false;
    unsigned count = 0;
    for (const Person* unit : army) {
        if (unit == nullptr || unit->side != 0) continue;
        ++count;
        if (unit->HP == 0) a = false;
        if (unit->HasItem("オーム"_sj)) i = true;
        // Only these two characters decide s. If neither is in the army on side 0, s stays true.
        if (unit->charaId == 20 || unit->charaId == 26) {
            if (unit->HP == 0 || unit->GetBukiLevel(BUKI_TUE) < 5) s = false;
        }
    }
    const bool n = count >= kEndingArmy;
    // The convoy may have fewer lists than this index needs, so its size is tested first. An item
    // stored there counts as much as one carried by a unit.
    if (convoy.size() > BUKI_TUE) {
        for (const Item* item : convoy[BUKI_TUE]) {
            if (item != nullptr && item->name == "オーム"_sj) i = true;
        }
    }
    // The chapter's row of the map state grid holds maps 0 to 29 only.
    const bool f = stage != nullptr && chapter >= 0 && chapter < StageState::kGridMaps &&
                   stage->GetMapStateValue(chapter, 0) != 0 && stage->GetMapStateValue(chapter, 1) != 0;
    // The tests run from the worst ending up, and the first that fails decides. With f and i true
    // and all units alive but only 55 of them, the label is ENDING_3, whatever s says.
    if (!f) return "ENDING_5";
    if (!i) return "ENDING_4";
    if (!(a && n)) return "ENDING_3";
    return s ? "ENDING_1" : "ENDING_2";
}

void PlayState::CmdEnding(const std::string&)
{
    // Taken once and used for both the trace and the text, so the two always name the same ending.
    const std::string label = EndingLabel();
    trace::Line("play ending " + label);
    SetDataFromResource(kEndingsTextId, label);
    // Puts the script back to running, so that it goes on in the ending text just loaded.
    mode = PLAY_RUN;
}

// The map scene's own range operations; without a map scene a unit's ranges
// are only marked to be computed again.
void PlayState::ClearRanges(Person* unit)
{
    if (stage != nullptr) {
        stage->ClearPersonRange(unit);
    } else {
        unit->rangesValid = 0;
    }
}

void PlayState::ResetRangesAround(Person* unit)
{
    if (stage != nullptr) {
        stage->ResetRangeAround(unit);
    } else {
        unit->rangesValid = 0;
    }
}
