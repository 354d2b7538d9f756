// The course of one battle: the strike list with its music and facings, the
// per-frame step through the strikes and the phases after them (defeat line,
// item drop, experience count-up and level-up), and its drawing.
#include <algorithm>
#include <memory>
#include <string>

#include "DxLib.h"
#include "battle/AttackField.h"
#include "battle/AttackState.h"
#include "battle/LevelUp.h"
#include "battle/PersonPicture.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/MessageWaku.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

// Builds the strikes of one battle or staff use and then plays them a frame at a time.
// MakeAttackList comes first, because it fills the strike list that Move steps through and Draw
// reads. The phase decides what a frame does: 4 (the trio's shout) leads to 0 (the strikes), which
// leads to 1 (experience) if both units live. If one has fallen, 2 (defeat line) and 3 (drop) come
// in between. Draw reads the same phase, counters and message window that Move sets, so the two
// must change together. The battle is over once done is set.
int gSavedBattleValue = 0;

namespace {

constexpr int kArenaMapId = 100;
constexpr int kWaitFrames = 60;
constexpr int kLowVramBytes = 12800000;

bool AnimationOn() { return Setting(SystemSettei::BATTLE_ANIME) != 0; }

void SetMusicVolume(int setting)
{
    if (gBgm != nullptr) gBgm->SetVolume(setting);
}

bool Holds(const Person* unit, const std::string& name) { return unit->IsEquipItemName(name); }

} // namespace

// ---------------------------------------------------------------------------
// The strike list

int AttackState::ChooseMusic()
{
    // The first matching line wins, so the rules for single characters outrank the boss and side
    // rules at the bottom. charaId 17 holding ITEM_LUMBRA against charaId 199 gives 60024, not
    // 60028, so moving a line changes the music.
    const Person* a = attacker;
    const Person* d = defender;
    const int ac = a->charaId;
    const bool aCpu = a->side == 1;
    if (ac == 17 && (Holds(a, ITEM_LUMBRA) || Holds(a, ITEM_LUMBRA_FINAL))) return 60024;
    if (ac == 199 || d->charaId == 199) return 60028;
    if (ac == 45 && (aCpu || Holds(a, "グラディウス"_sj))) return 60041;
    if (ac == 35 && Holds(a, ITEM_SOLVANE_STONE)) return 60029;
    if (ac == 0 && Holds(a, ITEM_PERSONAL_SWORD)) return 60026;
    if (ac == 32 && Holds(a, ITEM_PERSONAL_KNIVES)) return 60042;
    if (ac == 21 && Holds(a, ITEM_PERSONAL_BOW)) return 60046;
    if (ac == 30 && Holds(a, ITEM_PERSONAL_SPEAR)) return 60047;
    // GetGameRand is called only when this line matches, so choosing the music draws a random
    // number in this case alone.
    if (ac == 31 && Holds(a, ITEM_PERSONAL_AXE)) return GetGameRand() % 2 == 0 ? 60043 : 60045;
    if (ac == 47 && Holds(a, ITEM_PERSONAL_LANCE)) return 60044;
    if (ac == 12 && (Holds(a, ITEM_TWIN_SWORD_1) || Holds(a, ITEM_TWIN_SWORD_2))) return 60025;
    if (ac == 2 || d->charaId == 2) return 60027;
    // Both outcomes return, so for these three attackers the boss and side tests below are not
    // reached.
    if (ac == 13 || ac == 14 || ac == 15) return trioAttack ? 60035 : kBgmBattle;
    if (ac == 58 && (aCpu || Holds(a, ITEM_LUMBRA))) return 60038;
    if (ac == 24 && (aCpu || Holds(a, ITEM_PERSONAL_PILLAR))) return 60040;
    if (a->bossValue >= 20 || d->bossValue >= 20) return 50001;
    if (a->side != 0) return 50002;
    return kBgmBattle;
}

// Appends one strike to the list, which owns it from then on. The returned pointer is only
// borrowed, since MakeAttackList and MoveStrikes delete entries.
AttackField* AttackState::MakeStrike(Person* striker, Person* target, bool follows, bool followed)
{
    const bool defenderStrikes = striker == defender;
    const bool carries = !defenderStrikes || counter;
    const int damage = carries ? GetDamage(striker, target) : 0;
    const int critical = carries ? GetCriticalRate(striker, target) : 0;
    // The index is the list size before push_back, so the opening strike gets 0 and the next one
    // 1. MoveStrikes uses these numbers to find the strike that comes before a doubled one.
    auto* strike = new AttackField(
        &leftX, &leftY, &rightX, &rightY, striker, target, damage, GetHitRate(striker, target), critical,
        GetTokkouRate(striker, target), attackerTile, defenderTile, mapId, destination.x, destination.y, 0, 0, cursorX,
        cursorY, &battleViewX, false, follows, followed, trioAttack != 0, static_cast<int>(strikes.size()));
    strikes.push_back(strike);
    return strike;
}

// May run again on the same object, since it frees the old strikes first. It sets phase only for
// the trio's shout; otherwise phase, dropCounter, waitCounter and startCounter keep the values
// they had.
void AttackState::MakeAttackList()
{
    // 1. Music: none for a staff use.
    if (staffUse) {
        musicId = -1;
    } else {
        musicId = ChooseMusic();
        if (musicId != -1) PlaySound(musicId, "SND", 0, true);
    }

    // 2. A fresh list.
    for (AttackField* strike : strikes) delete strike;
    // The freed pointers must leave the list before a new strike is added, and the empty list
    // makes the indices start at 0 again.
    strikes.clear();
    frameCounter = 0;
    secondStrikeDropped = 0;

    // 3. Facings (0 down, 1 left, 2 right, 3 up) and the attacker's side.
    const double ax = attacker->mapX, ay = attacker->mapY;
    const double dx = defender->mapX, dy = defender->mapY;
    // If the columns are equal as well, neither inner branch runs, and the facings and
    // attackerOnLeft keep their old values.
    if (dy == ay) {
        if (dx > ax) {
            attacker->facing = 2;
            defender->facing = 1;
            attackerOnLeft = 1;
        } else if (dx < ax) {
            attacker->facing = 1;
            defender->facing = 2;
            attackerOnLeft = 0;
        }
    } else if (dy > ay) {
        attacker->facing = 0;
        defender->facing = 3;
        // In a shared column the upper unit stands right and the lower one left, whoever attacks.
        // Attacker (5,3) against defender (5,4) gives 0 here, while attacker (5,4) against
        // defender (5,3) gives 1 in the branch below. That is why one test is strict and the other
        // is not.
        attackerOnLeft = dx > ax ? 1 : 0;
    } else {
        attacker->facing = 3;
        defender->facing = 0;
        attackerOnLeft = ax <= dx ? 1 : 0;
    }

    // 4. The defender in the upper half of the screen.
    defenderHigh = dy * 64.0 - gCameraY < 240.0 ? 1 : 0;

    // A staff use gets exactly one strike: no counter, no doubling, and neither unit's battle
    // count goes up.
    if (staffUse) {
        // 5. One staff strike, nothing rolled.
        auto* strike = new AttackField(&leftX, &leftY, &rightX, &rightY, attacker, defender, 0, 0, 0, 0, attackerTile,
                                       defenderTile, mapId, destination.x, destination.y, 0, 0, cursorX, cursorY,
                                       &battleViewX, true, false, false, trioAttack != 0, 0);
        // Passed on for MoveStaffStep, which can refill this item's uses at frame 90.
        if (repairTarget != nullptr) strike->repairTarget = repairTarget;
        strikes.push_back(strike);
    } else {
        // 6. Room for the battle pictures; the battle counts.
        if (AnimationOn()) ReleaseImagesIfLowVram(kLowVramBytes);
        ++attacker->battles;
        ++defender->battles;

        // 7. The opening strikes.
        const bool attackerDoubles = doubling == 1;
        const bool defenderDoubles = doubling == -1;
        // A nonzero gSavedBattleValue changes the opening for an attacker of side 0. A positive
        // value with a counter lets the defender strike first. A negative value, or a positive one
        // without a counter, adds no opening strike, so only step 8 can fill the list; if it stays
        // empty, MoveStrikes goes straight on to the check of both HP.
        if (attacker->side == 0 && gSavedBattleValue != 0) {
            if (gSavedBattleValue > 0 && counter) {
                MakeStrike(defender, attacker, false, false);
                MakeStrike(attacker, defender, false, attackerDoubles);
            }
        } else {
            // The last two arguments tell whether the same striker also made the strike before and
            // will make the next one. With a counter the defender strikes in between, so the
            // attacker's opening strike counts as followed only without a counter.
            MakeStrike(attacker, defender, false, !counter && attackerDoubles);
            if (counter) MakeStrike(defender, attacker, false, defenderDoubles);
        }

        // 8. The faster unit's second strike; a battle has at most three.
        const Person* last = strikes.empty() ? nullptr : strikes.back()->striker;
        // Without a counter, last is the attacker, so its second strike follows its own. In the
        // order attacker, defender, attacker, last is the defender and the flag is false. A
        // defender doubles only if it can counter at all, which gives attacker, defender, defender
        // in a plain battle.
        if (attackerDoubles) MakeStrike(attacker, defender, last != defender, false);
        else if (defenderDoubles && counter) MakeStrike(defender, attacker, last == defender, false);
    }

    // 10. A trio attack opens with the shout.
    const bool healing = staffUse && attacker->equipped != nullptr && IsKaihukuTue(attacker->equipped->name);
    // A trio staff use shouts only with a healing staff. The old message is dropped because
    // MoveTrioMessage opens its window only when message is null.
    if (trioAttack && (!staffUse || healing)) {
        message.reset();
        phase = 4;
    }

    trace::Line("battle " + std::to_string(attacker->charaId) + " " + std::to_string(defender->charaId) + " " +
                std::to_string(strikes.size()));
}

// ---------------------------------------------------------------------------
// The step

AttackField* AttackState::LastStartedStrike() const
{
    // The first strike is the fallback while none has reached its impact frame, so the result is
    // null only for an empty list. A later strike replaces an earlier one, which leaves the
    // picture on the last blow that was really carried out.
    AttackField* last = strikes.empty() ? nullptr : strikes.front();
    for (AttackField* strike : strikes) {
        if (strike->frameCounter >= strike->impactFrame) last = strike;
    }
    return last;
}

// If neither unit is of side 0 this still returns the defender, so callers that give something to
// a player must test the side themselves, as MoveExperience does.
Person* AttackState::PlayerUnit() const { return attacker->side == 0 ? attacker : defender; }

// Has a meaning only once a unit's HP is 0; with both alive it names the defender. Phases 2 and 3
// are entered only after that check.
Person* AttackState::DefeatedUnit() const { return attacker->HP == 0 ? attacker : defender; }

// Call once per frame. The early returns keep the shout and the start delay from advancing
// frameCounter, which also holds back the HP windows when the battle animation is on.
void AttackState::Move()
{
    // 1. The trio's shout comes before everything.
    if (phase == 4) {
        MoveTrioMessage();
        return;
    }
    // 2. The start delay.
    if (startCounter < startDelay) {
        // With a startDelay of 30, thirty calls end here and the 31st moves the first strike. The
        // shout returns earlier, so the delay runs after it.
        ++startCounter;
        return;
    }
    // 3.
    ++frameCounter;

    // 4. After the strikes the last one stays on screen, held in its last frames.
    if (phase >= 1 && phase <= 3) {
        if (AttackField* strike = LastStartedStrike()) {
            strike->Move(dropCounter, framesPerStrike);
            strike->HoldLastFrames();
        }
    }

    switch (phase) {
    case 0: MoveStrikes(); break;
    case 2: MoveDefeatLine(); break;
    case 3: MoveDrop(); break;
    case 1: MoveExperience(); break;
    default: break;
    }
}

// Moves only the first unfinished strike and returns, so strikes never overlap. The HP are judged
// only when the loop finds nothing left to play. Strikes still waiting when a unit falls count as
// ended through IsEnd and are passed over.
void AttackState::MoveStrikes()
{
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        AttackField* strike = strikes[i];
        if (strike->IsEnd()) continue;
        strike->Move(dropCounter, framesPerStrike);

        // A weapon that broke on the strike before its doubled one strikes no more.
        const bool more = strikes.size() > 1 && !secondStrikeDropped;
        const Item* aItem = attacker->equipped;
        const Item* dItem = defender->equipped;
        // In the order attacker, defender, attacker, a weapon used up during strike 0 cancels the
        // last strike. In the order attacker, defender, defender, the same holds for the
        // defender's weapon during strike 1.
        if (more && ((aItem != nullptr && aItem->usesLeft == 0 && strike->index == 0 && doubling == 1) ||
                     (dItem != nullptr && dItem->usesLeft == 0 && strike->index == 1 && doubling == -1))) {
            // The doubled strike is the last entry, never the one being moved here, so strike
            // stays valid.
            delete strikes.back();
            strikes.pop_back();
            // Without this flag the next frame would drop another strike: three entries become
            // two, which is still more than one, and the weapon still has no uses left.
            secondStrikeDropped = 1;
        }
        return;
    }

    // Every strike is over.
    if (attacker->HP != 0 && defender->HP != 0) {
        phase = 1;
        return;
    }
    const Person* fallen = DefeatedUnit();
    if (fallen->side == 0) {
        const int volume = Setting(SystemSettei::VOLUME);
        // charaId 0 falls in silence, others at a third of the volume. The floor of 1 keeps a low
        // setting audible: 2 / 3 would be 0. A setting of 0 is left alone.
        if (volume > 0) SetMusicVolume(fallen->charaId == 0 ? 0 : std::max(1, volume / 3));
        PlayEffect(kSeUnitFalls, 1);
    }
    phase = 2;
}

// The first call opens the window and returns; later calls move it until it closes. A unit without
// a defeat line passes straight to the leaving sound and phase 3 in a single call.
void AttackState::MoveDefeatLine()
{
    const Person* fallen = DefeatedUnit();
    if (message == nullptr) {
        if (!fallen->defeatLine.empty()) {
            message = std::make_unique<MessageWaku>(fallen->defeatLine);
            return;
        }
    } else {
        message->Move();
        if (!message->closed) return;
        // charaId 0 is left out, so the music stays silent after its line.
        if (fallen->charaId != 0) SetMusicVolume(Setting(SystemSettei::VOLUME));
        message.reset();
    }
    PlayEffect(kSeUnitLeaves, 1);
    phase = 3;
}

void AttackState::MoveDrop()
{
    // With framesPerStrike at 60, 59 calls return here and the 60th goes on. The strike's Move and
    // Draw receive the same counter, so they can follow the progress of this phase.
    if (++dropCounter < framesPerStrike) return;
    Person* fallen = DefeatedUnit();
    if (fallen->side == 0) {
        done = 1; // a fallen player unit gains nothing
        return;
    }
    for (Item* item : fallen->items) {
        if (!item->dropFlag) continue;
        const Item* held = fallen->equipped;
        // ITEM_PERSONAL_SWORD is handed over only if the fallen unit's equipped item has code 95.
        // held is read before RemoveItem, while the equipment is still untouched.
        if (item->name != ITEM_PERSONAL_SWORD || (held != nullptr && held->code == 95)) {
            // RemoveItem only detaches the item; the pointer lives on in droppedItem. The other
            // branch has to delete it for the same reason.
            fallen->RemoveItem(item);
            droppedItem = item;
        } else {
            // The sword stays with its bearer's story: its place is taken by item 2.
            fallen->RemoveItem(item);
            delete item;
            droppedItem = new Item(2);
        }
        // At most one item drops, the first one flagged. Leaving at once also avoids walking on
        // through a list that has just lost an entry.
        break;
    }
    phase = 1;
}

// Runs in three stages: the count-up, a wait of kWaitFrames, then the level-up if one is due.
// Units not of side 0 skip the count-up but still wait.
void AttackState::MoveExperience()
{
    Person* unit = PlayerUnit();
    const Person* foe = unit == attacker ? defender : attacker;
    // On the arena map a foe whose shown HP is not 0 ends the battle at once, without count-up or
    // wait.
    if ((mapId == kArenaMapId && foe->shownHP != 0) || done) {
        done = 1;
    } else if (unit->experience != unit->pendingExp && unit->side == 0) {
        DownNum(unit->experience, unit->pendingExp + 1, false, false);
        // Example: 80 experience with 130 pending counts up to 100, restarts at 0 with 30 pending
        // and a level-up due, then counts on to 30. If the new level reaches levelCap the rest is
        // lost, so both values are 0 and the counting stops.
        if (unit->experience >= 100) {
            unit->experience = 0;
            unit->levelUpPending = 1;
            // Pending experience below 100 here means shown above pending (bad
            // save data): never let it wrap.
            if (unit->level + 1 >= unit->levelCap || unit->pendingExp < 100) unit->pendingExp = 0;
            else unit->pendingExp -= 100;
        }
    } else if (waitCounter < kWaitFrames) {
        ++waitCounter;
    }
    // Tested after the increment, so without a level-up done is set in the very frame in which the
    // wait reaches 60.
    if (waitCounter == kWaitFrames && MoveLevelUp(unit)) done = 1;
    attacker->battleAppearance = 0;
    defender->battleAppearance = 0;
}

// Returns true when no level-up is left to show, so the caller may finish. Until the player
// confirms, it is called every frame and returns false.
bool AttackState::MoveLevelUp(Person* unit)
{
    if (!unit->levelUpPending) return true;
    const int volume = Setting(SystemSettei::VOLUME);
    if (volume > 0) SetMusicVolume(std::max(1, volume / 3));
    if (levelUp == nullptr) {
        levelUp = std::make_unique<LevelUp>(unit);
        // Decide runs once, when the screen is created, so the gains shown do not change from
        // frame to frame. Apply comes only after the confirmation.
        levelUp->Decide();
        PlayEffect(kSeLevelUp);
    }
    levelUp->Move();
    if (!levelUp->confirmed) return false;
    levelUp->Apply();
    levelUp.reset();
    // Must be cleared together with the screen: a flag left set would open a second level-up on
    // the next call.
    unit->levelUpPending = 0;
    SetMusicVolume(volume);
    return true;
}

// Unlike the defeat line, the window is created and moved in the same call. Closing it leads to
// phase 0, where the start delay begins.
void AttackState::MoveTrioMessage()
{
    if (message == nullptr) {
        message = std::make_unique<MessageWaku>(GetTriangleAttackSerihu(PlayerUnit()->charaId));
        gDecideLock = 1;
    }
    message->Move();
    if (!message->closed) return;
    message.reset();
    phase = 0;
}

// More than a query: it also notes the name of a used-up weapon of a side 0 striker. The HP test
// applies only before the first frame, so a strike already under way plays to its end even if it
// fells the target.
bool AttackField::IsEnd()
{
    const Item* weapon = striker->equipped;
    if (striker->side == 0 && weapon != nullptr && weapon->usesLeft == 0) brokenWeaponName = weapon->name;
    if (frameCounter == 0) {
        if (striker->HP == 0 || target->HP == 0) return true;
        const int job = striker->GetJob();
        if (staffStrike && (weapon == nullptr || weapon->usesLeft == 0) && job != JOB_COMMAND && job != JOB_ODORIKO)
            return true;
    }
    // The end frame itself still counts as running; MoveTransform and MoveWarp do their last step
    // on it.
    return frameCounter > endFrame;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {
constexpr int kSpeakingHPBarY = 20; // the HP windows' top while a unit speaks

// Whether the level-up screen's opaque ground hides the rectangle that the
// generic script's rectFunction gives for the arguments whole (false when a
// function fails).
template <class... Args>
bool UnderLevelUpScreen(const char* rectFunction, const Args&... args)
{
    double rect[4] = {};
    {
        // The inner block ends this call's object before the next call starts on the same Lua
        // state.
        LuaCall call(gLuaGeneric, rectFunction, gGenericScriptName);
        call.Run(4, args...);
        for (int i = 0; i < 4; ++i) {
            // On failure the answer is false, so the piece is drawn anyway rather than missing
            // from the screen.
            if (call.Failed() || !call.IsNumber(i)) return false;
            rect[i] = call.Double(i);
        }
    }
    LuaCall covers(gLuaGeneric, "LevelUpCovers", gGenericScriptName);
    covers.Run(1, rect[0], rect[1], rect[2], rect[3]);
    return !covers.Failed() && covers.Int(0) == 1;
}
} // namespace

// English's level-up screen stands alone; else one of the strikes draws, and
// a strike that is not a staff's copies its picture (kPictureHeight rows from
// its band's top, 640 of its columns) opaque onto the screen.
bool AttackState::OpaqueBand(RECT& band) const
{
    if (gLanguage == 1 && phase == 1 && levelUp != nullptr) return false;
    if (strikes.empty()) return false;
    const int top = strikes.front() != nullptr ? strikes.front()->bandTop : 0;
    for (const AttackField* s : strikes) {
        // All strikes are checked because which one will draw is not known here. They must share
        // one top, and extraWidth must leave 640 columns of the picture; otherwise the function
        // returns false and leaves band untouched.
        if (s == nullptr || s->staffStrike != 0 || s->bandTop != top || s->extraWidth < 0 ||
            s->extraWidth > AttackField::kPictureWidth - 640)
            return false;
    }
    band = RECT{0, top, 640, top + AttackField::kPictureHeight};
    return true;
}

void AttackState::Draw()
{
    // 1. The English level-up screen stands alone.
    if (gLanguage == 1 && phase == 1 && levelUp != nullptr) {
        levelUp->Draw();
        return;
    }

    // 2. The strike on screen.
    bool drawn = false;
    // Picks the same first unfinished strike that MoveStrikes is moving. Once all have ended, the
    // fallback below shows the last one started.
    if (phase == 0) {
        for (AttackField* strike : strikes) {
            if (strike->IsEnd() || strike->frameCounter > strike->endFrame) continue;
            strike->Draw(0, 0);
            drawn = true;
            break;
        }
    } else if (phase == 4 && !strikes.empty()) {
        strikes.front()->Draw(dropCounter, framesPerStrike);
        drawn = true;
    }
    if (!drawn) {
        if (AttackField* strike = LastStartedStrike()) strike->Draw(dropCounter, framesPerStrike);
    }

    // The level-up screen, when it shows this frame, hides what lies under its
    // ground: that is not drawn.
    Person* unit = phase == 1 ? PlayerUnit() : nullptr;
    // Repeats the condition under which the level-up screen is drawn at the end of Draw, with
    // further checks. If this were true without that screen appearing, the hidden parts would
    // leave a gap.
    const bool levelUpShown = unit != nullptr && unit->side == 0 && waitCounter == kWaitFrames &&
                              unit->levelUpPending && levelUp != nullptr && levelUp->unit != nullptr &&
                              gLuaGeneric != nullptr;

    // 3. The two HP windows.
    if (frameCounter > 10 || !AnimationOn()) {
        // While a unit speaks (the shout, the defeat line) its portrait and
        // the message window take the screen below y 100: the windows stand
        // above them instead of showing through the message.
        const bool speaking = ((phase == 2 || phase == 4) && message != nullptr) || messageOver;
        // The windows keep away from the defender. On row 5 with gCameraY 128 it stands at 320 -
        // 128 = 192, under 240, so defenderHigh is 1 and the windows go down to y 320.
        const int y = speaking ? kSpeakingHPBarY : defenderHigh ? 320 : 100;
        // The script is asked only when the level-up screen shows, and for each window separately,
        // since one may be covered while the other is not.
        auto hidden = [&](const Person* shown, int x) {
            return levelUpShown &&
                   UnderLevelUpScreen("HPBarRect", x, y, !staffUse, GetCharaName(static_cast<E_Chara>(shown->charaId)));
        };
        const int attackerX = attackerOnLeft ? 120 : 320, defenderX = attackerOnLeft ? 320 : 120;
        if (!hidden(attacker, attackerX)) DrawHPBar(attacker, defender, attackerX, y);
        if (!hidden(defender, defenderX)) DrawHPBar(defender, attacker, defenderX, y);
    }

    // 4.-6. The shout, the defeat line, the experience and the level-up.
    if (phase == 4) {
        if (message != nullptr) {
            DrawSpeakerTatie(PlayerUnit());
            message->Draw();
        }
    } else if (phase == 2) {
        if (message != nullptr) {
            DrawSpeakerTatie(DefeatedUnit());
            message->Draw();
        }
    } else if (phase == 1) {
        if (gLuaGeneric != nullptr && !(levelUpShown && UnderLevelUpScreen("ExGaugeRect")))
            LuaCall(gLuaGeneric, "DrawEx", gGenericScriptName).Run(0, unit->experience, unit->pendingExp);
        // unit is not null here, since it is set above whenever phase is 1.
        if (waitCounter == kWaitFrames && unit->levelUpPending && levelUp != nullptr) levelUp->Draw();
    }
}

void AttackState::DrawHPBar(Person* unit, Person* foe, int x, int y)
{
    if (gLuaGeneric == nullptr) return;
    const bool isDefender = unit == defender;
    // A defender that cannot counter shows 0 for damage, hit and critical. The values are worked
    // out anew on each draw, not taken from the strike list.
    const bool unitStrikes = !isDefender || counter;
    const int damage = unitStrikes ? GetDamage(unit, foe) : 0;
    const int hit = unitStrikes ? GetHitRate(unit, foe) : 0;
    const int critical = unitStrikes ? GetCriticalRate(unit, foe) : 0;
    const std::string item = unit->equipped != nullptr ? unit->equipped->name : std::string();
    LuaCall(gLuaGeneric, "DrawHPBar", gGenericScriptName)
        .Run(0, x, y, unit->shownHP, unit->GetMaxHP(), unit->HP, GetCharaName(static_cast<E_Chara>(unit->charaId)),
             GeneralImage(IDB_HPBAR), GeneralImage(IDB_HPBAR2), GeneralImage(IDB_HPBAR3), !staffUse, damage, hit,
             critical, unit->side != 0, AnimationOn() && !staffUse, item);
}
