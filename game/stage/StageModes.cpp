// The map scene's mode table: for every mode, its step on each frame and the
// small steps that belong to no larger part of the scene.
#include <array>
#include <cstddef>

#include "DxLib.h"
#include "ExlornGuard.h"

#include "frame/Input.h"
#include "frame/SystemSettei.h"
#include "rules/Person.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

int Setting(int row)
{
    return gSystemSettei != nullptr ? gSystemSettei->Value(row) : 0;
}

} // namespace

// One row per mode, in the order of the mode numbers. A null entry does
// nothing.
const StageState::ModeRow StageState::kModes[] = {
    // mode                    step
    {STAGE_NORMAL,             &StageState::NormalStep},
    {STAGE_BATTLE,             &StageState::BattleStep},
    {STAGE_PLAYER_TURN_START,  &StageState::PlayerTurnStartMove},
    {STAGE_ENEMY_TURN_START,   &StageState::EnemyTurnStartMove},
    {STAGE_PERSON_COMMAND,     &StageState::PersonCommandMove},
    {STAGE_TURN_COMMAND,       &StageState::TurnCommandMove},
    {STAGE_SETTINGS,           &StageState::SettingsStep},
    {STAGE_ATTACK_CHOICE,      &StageState::AttackChoiceStep},
    {STAGE_SCENARIO_LABEL,     nullptr},
    {STAGE_UNIT_LIST,          &StageState::UnitListMove},
    {STAGE_SUSPEND_CONFIRM,    &StageState::ConfirmStep},
    {STAGE_TRADE_PARTNER,      &StageState::ItemChangeMove},
    {STAGE_WALK,               &StageState::FollowWalkStep},
    {STAGE_ITEM_CHOICE,        &StageState::ItemChoiceMove},
    {STAGE_CONVOY,             &StageState::YusouMove},
    {STAGE_ITEM_SELECTED,      &StageState::ItemSelectedMove},
    {STAGE_EQUIP,              &StageState::EquipItemMove},
    {STAGE_UNEQUIP,            &StageState::RemoveEquipMove},
    {STAGE_DISCARD,            &StageState::ItemDisposeMove},
    {STAGE_TRADE,              &StageState::TradeStep},
    {STAGE_SHOP,               &StageState::ShopStep},
    {STAGE_SHOP2,              &StageState::ShopStep},
    {STAGE_VISIT,              &StageState::VisitStep},
    {STAGE_TALK,               &StageState::TalkMove},
    {STAGE_STATUS,             &StageState::KeyWaitMove},
    {STAGE_ITEM_OVER,          &StageState::ItemOverMove},
    {STAGE_MESSAGE,            &StageState::MessageMove},
    {STAGE_SEIZE_CONFIRM,      &StageState::ConfirmStep},
    {STAGE_CLEAR,              &StageState::ClearStep},
    {STAGE_SUSPENDED,          &StageState::ConfirmStep},
    {STAGE_ARRANGE,            nullptr},
    {STAGE_STAFF_CHOICE,       &StageState::StaffChoiceStep},
    {STAGE_HEAL_QUEUE,         &StageState::KaihukuMove},
    {STAGE_ITEM_USE,           &StageState::ItemUseMove},
    {STAGE_FOCUS_PERSON,       &StageState::FocusPersonMove},
    {STAGE_WARP_CELL,          &StageState::WarpMasuChoiceMove},
    {STAGE_STAFF_WINDOW,       &StageState::TueChoiceMove},
    {STAGE_ENGUN,              &StageState::EngunMove},
    {STAGE_ENGUN_PLACE,        nullptr},
    {STAGE_ARENA,              nullptr},
    {STAGE_CHEST,              &StageState::TakarabakoMove},
    {STAGE_DOOR,               &StageState::DoorMove},
    {STAGE_DRAWBRIDGE,         &StageState::HanebashiMove},
    {STAGE_CLASS_CHANGE,       &StageState::ClassChangeStep},
    {STAGE_DANCE,              &StageState::DanceChoiceMove},
    {STAGE_TRANSFORM,          &StageState::DanceChoiceMove},
    {STAGE_REPAIR,             &StageState::RepairMove},
    {STAGE_RESCUE,             &StageState::RescueMove},
    {STAGE_REVIVE,             &StageState::ReviveMove},
    {STAGE_MASS_HEAL,          &StageState::MassHealStep},
    {STAGE_EVENT_LABEL,        nullptr},
    {STAGE_OVERVIEW,           nullptr},
    {STAGE_OVERVIEW_RETURN,    nullptr},
    {STAGE_DISCARD_CONFIRM,    &StageState::ConfirmStep},
};

const StageState::ModeRow& StageState::ModeRowOf(int m)
{
    // Modes 1-59 less the five numbers that are never modes: a row's place
    // follows from its number. Any other value (0 before the first mode is
    // set) finds the empty row.
    static_assert(sizeof kModes / sizeof kModes[0] == 54, "a row for each of the 54 modes");
    static const ModeRow none{};
    static const auto index = [] {
        std::array<const ModeRow*, 60> byMode{};
        for (const ModeRow& row : kModes) byMode[static_cast<std::size_t>(row.mode)] = &row;
        return byMode;
    }();
    if (m < 0 || m >= static_cast<int>(index.size()) || index[static_cast<std::size_t>(m)] == nullptr) return none;
    return *index[static_cast<std::size_t>(m)];
}

void StageState::ModeStep()
{
    const ModeRow& row = ModeRowOf(mode);
    if (row.step != nullptr) (this->*row.step)();
}

// ---- the steps written here ----

void StageState::NormalStep()
{
    if (phase == 1) {
        if (Setting(SystemSettei::AUTO_TURN_END) != 0 && IsAllActionEnd(0)) mode = STAGE_ENEMY_TURN_START;
        NormalMove();
        ScrollCamera(*cursorX, *cursorY);
    } else {
        EnemyNormalMove();
    }
}

void StageState::SettingsStep()
{
    if (gCursorRepeatLock == 0 && gSystemSettei != nullptr) gSystemSettei->Move();
}

void StageState::FollowWalkStep()
{
    WalkMove();
    ScrollCamera(*cursorX, *cursorY);
}

void StageState::AttackChoiceStep()
{
    AttackChoiceMove(false);
}

void StageState::StaffChoiceStep()
{
    AttackChoiceMove(true);
}

void StageState::ClearStep()
{
    // On map 19 the enemy's units 6 and 7 fall with the clear.
    if (MapId() == 19 && units != nullptr) {
        for (Person* p : *units) {
            if ((p->charaId == 6 || p->charaId == 7) && p->side == 1 && p->HP > 0) p->SetHP(0, true);
        }
    }
    SetScenarioLabel("STAGECLEAR");
}

void StageState::VisitStep()
{
    if (Person* visitor = currentPerson) {
        ArriveMasu(visitor);
        VisitMove(visitor);
    }
}
