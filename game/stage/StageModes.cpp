// The map scene's mode table: for every mode, its step on each frame before
// and after the stage events, what the cancel key does in it and what it
// draws; and the small steps that belong to no larger part of the scene.
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

// The zoom moved a fifth of the way to `target`, truncated.
int ZoomToward(double target) { return static_cast<int>(MoveToOneTarget(target, gCameraZoom, 5)); }

void LockCancel() { gCancelLock = 1; }

void CancelSound() { PlayWindowSound(kWindowSoundCancel); }

} // namespace

// The questions of the confirmation modes, and the mode each answer leads to.
const StageState::ConfirmAsk StageState::kAsks[4] = {
    {"中断してゲームを終了します"_sj, "はい"_sj, "いいえ"_sj, 0, STAGE_SUSPENDED, 0},
    {"ステージクリアしますか"_sj, "する"_sj, "しない"_sj, 0, STAGE_CLEAR, 0},
    {"本当に捨ててもいいですか"_sj, "捨てる"_sj, "捨てない"_sj, 1, STAGE_DISCARD, STAGE_ITEM_CHOICE},
    {"お疲れ様でした"_sj, "", "", 0, 0, 0},
};

// One row per mode, in the order of the mode numbers. A null entry does
// nothing. The drawing is the mode's own picture: in place of the map and
// its interface (Cover), in the interface under the unit list and the
// forecast (UnderLists) or over them (OverLists), or over the whole scene,
// an animated battle too (OverAll). The traits: the story scene runs a label
// while the map waits; the cursor moves freely with key repeat; no movable
// cells, grid or cursor; no victory condition and terrain window; no status
// panel; a battle or staff action runs (its own screen, also while a label
// runs from it; the battle queries answer only then); the status display of the inspected unit (the status panel its
// own, the victory condition hidden, the terrain window beside it); the staff window lists the unit's staves; the HP
// window of the unit the heal queue heals; the item action window lists the fallen, with the status of the one under
// its cursor; the item window shows the target's items; the overview's help
// line; the game ends once the farewell has been shown for 180 frames; a
// hovered unit's ranges are not computed; the map rests between actions
// (defeat, the rout and the events that wait for a quiet map are checked);
// a player unit's move, attack and staff cells are drawn; the warp cells of
// the staff's target are drawn; the battle forecast is shown; the computer's
// phase banner runs (a map's turn reinforcements are called on its first
// frame). A confirmation mode names its question.
const StageState::ModeRow StageState::kModes[] = {
    // mode                   step                             late step                      cancel drawing drawn
    // traits
    {STAGE_NORMAL, &StageState::NormalStep, nullptr, &StageState::CancelNormal, nullptr, Drawn::None,
     kFreeCursor | kRests | kUnitCells},
    {STAGE_BATTLE, &StageState::BattleStep, nullptr, nullptr, &StageState::DrawBattle, Drawn::OverLists,
     kHidesStatus | kBattleRuns},
    {STAGE_PLAYER_TURN_START, &StageState::PlayerTurnStartMove, nullptr, nullptr, &StageState::DrawPlayerTurnBanner,
     Drawn::UnderLists, 0},
    {STAGE_ENEMY_TURN_START, &StageState::EnemyTurnStartMove, nullptr, nullptr, &StageState::DrawEnemyTurnBanner,
     Drawn::UnderLists, kEnemyBanner},
    {STAGE_PERSON_COMMAND, &StageState::PersonCommandMove, nullptr, &StageState::CancelPersonCommand, nullptr,
     Drawn::None, 0},
    {STAGE_TURN_COMMAND, &StageState::TurnCommandMove, nullptr, &StageState::CancelTurnCommand, nullptr, Drawn::None,
     0},
    {STAGE_SETTINGS, &StageState::SettingsStep, nullptr, &StageState::CancelSettings, &StageState::DrawSettingsPanel,
     Drawn::OverLists, 0},
    {STAGE_ATTACK_CHOICE, &StageState::AttackChoiceStep, nullptr, &StageState::CancelUnitAction, nullptr, Drawn::None,
     kHidesStatus | kForecast},
    {STAGE_SCENARIO_LABEL, nullptr, nullptr, nullptr, nullptr, Drawn::None, kRunsLabel | kHidesMarks | kHidesPanels},
    {STAGE_UNIT_LIST, &StageState::UnitListMove, nullptr, nullptr, nullptr, Drawn::None, kHidesPanels},
    {STAGE_SUSPEND_CONFIRM, &StageState::ConfirmStep, nullptr, &StageState::CancelSuspendConfirm, nullptr, Drawn::None,
     0, &kAsks[0]},
    {STAGE_TRADE_PARTNER, &StageState::ItemChangeMove, nullptr, &StageState::CancelTradePartner, nullptr, Drawn::None,
     0},
    {STAGE_WALK, &StageState::FollowWalkStep, nullptr, nullptr, nullptr, Drawn::None, kHidesStatus},
    {STAGE_ITEM_CHOICE, &StageState::ItemChoiceMove, nullptr, &StageState::CancelUnitAction, nullptr, Drawn::None, 0},
    {STAGE_CONVOY, &StageState::YusouMove, nullptr, &StageState::CancelUnitAction, &StageState::DrawConvoyWindow,
     Drawn::UnderLists, 0},
    {STAGE_ITEM_SELECTED, &StageState::ItemSelectedMove, nullptr, &StageState::CancelItemSelected, nullptr, Drawn::None,
     0},
    {STAGE_EQUIP, &StageState::EquipItemMove, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_UNEQUIP, &StageState::RemoveEquipMove, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_DISCARD, &StageState::ItemDisposeMove, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_TRADE, &StageState::TradeStep, nullptr, &StageState::CancelTrade, &StageState::DrawTradeWindow,
     Drawn::UnderLists, 0},
    {STAGE_SHOP, &StageState::ShopStep, nullptr, nullptr, &StageState::DrawShopScreen, Drawn::Cover, 0},
    {STAGE_SHOP2, &StageState::ShopStep, nullptr, nullptr, &StageState::DrawShopScreen, Drawn::Cover, 0},
    {STAGE_VISIT, &StageState::VisitStep, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_TALK, &StageState::TalkMove, nullptr, &StageState::CancelUnitAction, nullptr, Drawn::None, 0},
    {STAGE_STATUS, &StageState::KeyWaitMove, nullptr, &StageState::CancelStatus, nullptr, Drawn::None, kStatusDisplay},
    {STAGE_ITEM_OVER, &StageState::ItemOverMove, nullptr, nullptr, &StageState::DrawItemOverCaption, Drawn::OverLists,
     0},
    {STAGE_MESSAGE, &StageState::MessageMove, nullptr, nullptr, &StageState::DrawQueuedMessage, Drawn::OverLists, 0},
    {STAGE_SEIZE_CONFIRM, &StageState::ConfirmStep, nullptr, &StageState::CancelSeizeConfirm, nullptr, Drawn::None, 0,
     &kAsks[1]},
    {STAGE_CLEAR, &StageState::ClearStep, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_SUSPENDED, &StageState::ConfirmStep, nullptr, nullptr, nullptr, Drawn::None, kEndsGame, &kAsks[3]},
    {STAGE_ARRANGE, nullptr, &StageState::ChangePositionMove, nullptr, &StageState::DrawArrangeMark, Drawn::OverLists,
     kFreeCursor | kNoHoverRanges},
    {STAGE_STAFF_CHOICE, &StageState::StaffChoiceStep, nullptr, &StageState::CancelUnitAction, nullptr, Drawn::None,
     kForecast},
    {STAGE_HEAL_QUEUE, &StageState::KaihukuMove, nullptr, nullptr, nullptr, Drawn::None, kHealBar},
    {STAGE_ITEM_USE, &StageState::ItemUseMove, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_FOCUS_PERSON, &StageState::FocusPersonMove, nullptr, nullptr, nullptr, Drawn::None, kHidesPanels},
    {STAGE_WARP_CELL, &StageState::WarpMasuChoiceMove, nullptr, &StageState::CancelWarpCell, nullptr, Drawn::None,
     kFreeCursor | kWarpCells},
    {STAGE_STAFF_WINDOW, &StageState::TueChoiceMove, nullptr, &StageState::CancelStaffWindow, nullptr, Drawn::None,
     kStaffList},
    {STAGE_ENGUN, &StageState::EngunMove, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_ENGUN_PLACE, nullptr, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_ARENA, nullptr, &StageState::ArenaStep, nullptr, &StageState::DrawArenaScreen, Drawn::Cover, 0},
    {STAGE_CHEST, &StageState::TakarabakoMove, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_DOOR, &StageState::DoorMove, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_DRAWBRIDGE, &StageState::HanebashiMove, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_CLASS_CHANGE, &StageState::ClassChangeStep, nullptr, nullptr, &StageState::DrawClassChange, Drawn::OverAll,
     0},
    {STAGE_DANCE, &StageState::DanceChoiceMove, nullptr, &StageState::CancelUnitAction, nullptr, Drawn::None, 0},
    {STAGE_TRANSFORM, &StageState::DanceChoiceMove, nullptr, &StageState::CancelUnitAction, nullptr, Drawn::None, 0},
    {STAGE_REPAIR, &StageState::RepairMove, nullptr, &StageState::CancelRepair, nullptr, Drawn::None, kTargetItems},
    {STAGE_RESCUE, &StageState::RescueMove, nullptr, &StageState::CancelRepair, nullptr, Drawn::None, 0},
    {STAGE_REVIVE, &StageState::ReviveMove, nullptr, &StageState::CancelRevive, nullptr, Drawn::None, kFallenList},
    {STAGE_MASS_HEAL, &StageState::MassHealStep, nullptr, nullptr, nullptr, Drawn::None, 0},
    {STAGE_EVENT_LABEL, nullptr, nullptr, nullptr, nullptr, Drawn::None, kRunsLabel},
    {STAGE_OVERVIEW, nullptr, &StageState::OverviewStep, &StageState::CancelOverview, nullptr, Drawn::None, kZoomHelp},
    {STAGE_OVERVIEW_RETURN, nullptr, &StageState::OverviewReturnStep, nullptr, nullptr, Drawn::None, 0},
    {STAGE_DISCARD_CONFIRM, &StageState::ConfirmStep, nullptr, nullptr, nullptr, Drawn::None, 0, &kAsks[2]},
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

void StageState::LateModeStep()
{
    const ModeRow& row = ModeRowOf(mode);
    if (row.lateStep != nullptr) (this->*row.lateStep)();
}

void StageState::Cancel()
{
    exlorn::Guard(Form::A, "StageState::Cancel", [&] {
        const ModeRow& row = ModeRowOf(mode);
        if (row.cancel != nullptr) (this->*row.cancel)();
    });
}

// ---- the mode, for the story scene and the team screens ----

void StageState::StartBattle() { mode = STAGE_PLAYER_TURN_START; }

void StageState::ResumeFreeCursor() { mode = STAGE_NORMAL; }

void StageState::EngunPlaced() { mode = STAGE_ENGUN; }

std::string StageState::TakeLabel()
{
    std::string taken = std::move(label);
    label.clear();
    return taken;
}

void StageState::EndLabel()
{
    if (!ModeHas(kRunsLabel)) return;
    mode = savedMode;
    savedMode = STAGE_NORMAL;
    currentPerson = savedPerson;
    savedPerson = nullptr;
}

int StageState::OpenItemOver(Person* unit)
{
    const int left = mode;
    currentPerson = unit;
    mode = STAGE_ITEM_OVER;
    return left;
}

bool StageState::ReturnFromItemOver(int leftMode)
{
    if (mode == STAGE_ITEM_OVER) return false;
    mode = leftMode;
    return true;
}

void StageState::ArrangeFrame()
{
    if (mode != STAGE_ARRANGE && mode != STAGE_STATUS) mode = STAGE_ARRANGE;
    Move(0);
}

void StageState::LeaveArrangement()
{
    mode = STAGE_SCENARIO_LABEL;
    currentPerson = nullptr;
    if (staffWindow != nullptr && staffWindow->filled != 0) staffWindow->Reset(true);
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

void StageState::AttackChoiceStep() { AttackChoiceMove(false); }

void StageState::StaffChoiceStep() { AttackChoiceMove(true); }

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

void StageState::OverviewStep()
{
    if (gPadState != 0 && gDecideLock == 0) {
        Cancel();
        return;
    }
    if (savedZoom == -1.0) savedZoom = gCameraZoom;
    SetCamera();
    gCameraZoom = ZoomToward(1700.0);
    if (terrain != nullptr) ScrollCamera((terrain->Width() - 1) / 2, (terrain->Height() - 1) / 2);
}

void StageState::OverviewReturnStep()
{
    gCameraZoom = ZoomToward(savedZoom);
    SetCamera();
    if (gCameraZoom == static_cast<int>(savedZoom)) {
        savedZoom = -1.0;
        mode = STAGE_NORMAL;
        ScrollCamera(*cursorX, *cursorY);
    }
}

// ---- the cancel key ----

void StageState::CancelNormal()
{
    currentPerson = nullptr;
    LockCancel();
    CancelSound();
}

void StageState::CancelPersonCommand()
{
    // Undone only while the unit may still take its walk back.
    if (currentPerson != nullptr && currentPerson->undoAllowed != 0) {
        commandWindow->Reset();
        currentPerson->facing = 4;
        currentPerson->mapX = currentPerson->moveStartX;
        currentPerson->mapY = currentPerson->moveStartY;
        mode = STAGE_NORMAL;
    }
    LockCancel();
    CancelSound();
}

void StageState::CancelTurnCommand()
{
    commandWindow->Reset();
    mode = STAGE_NORMAL;
    currentPerson = nullptr;
    LockCancel();
    CancelSound();
}

void StageState::CancelSettings()
{
    if (gSystemSettei != nullptr) gSystemSettei->Save();
    CancelTurnCommand();
}

void StageState::CancelStaffWindow()
{
    staffWindow->Reset(false);
    CancelUnitAction();
}

void StageState::CancelUnitAction()
{
    // Back to the unit's menu, unless the convoy's window is open.
    if (convoyWindow == nullptr) {
        SetShuuiOf(currentPerson);
        mode = STAGE_PERSON_COMMAND;
        commandWindow->Reset();
        itemWindow->Reset(false);
        LockCancel();
    }
    CancelSound();
}

void StageState::CancelSuspendConfirm()
{
    mode = STAGE_TURN_COMMAND;
    delete confirm;
    confirm = nullptr;
    LockCancel();
    if (!confirmCancelled_) CancelSound();
}

void StageState::CancelTradePartner()
{
    RestoreUnitMenu();
    commandWindow->Reset();
    if (currentPerson != nullptr) currentPerson->target = nullptr;
    LockCancel();
    CancelSound();
}

void StageState::CancelItemSelected()
{
    mode = STAGE_ITEM_CHOICE;
    itemActionWindow->Reset();
    LockCancel();
    CancelSound();
}

void StageState::CancelStatus()
{
    mode = savedMode;
    statusPerson = nullptr;
    staffWindow->Reset(false);
    LockCancel();
    CancelSound();
}

void StageState::CancelSeizeConfirm()
{
    RestoreUnitMenu();
    delete confirm;
    confirm = nullptr;
    LockCancel();
    if (!confirmCancelled_) CancelSound();
}

void StageState::CancelWarpCell()
{
    mode = STAGE_STAFF_CHOICE;
    if (battle != nullptr) battle->destination = Zahyou{-1, -1, 0, battle->destination.kind};
    LockCancel();
    CancelSound();
}

void StageState::CancelRepair()
{
    itemWindow->Reset(false);
    if (battle != nullptr) battle->repairTarget = nullptr;
    mode = STAGE_PERSON_COMMAND;
    LockCancel();
}

void StageState::CancelRevive()
{
    itemActionWindow->Reset();
    mode = STAGE_PERSON_COMMAND;
    LockCancel();
}

void StageState::CancelOverview()
{
    mode = STAGE_OVERVIEW_RETURN;
    LockCancel();
    CancelSound();
}

void StageState::CancelTrade()
{
    // A choice made in the window is dropped first; with none the trade ends
    // and the partner is chosen again.
    if (trade == nullptr || trade->Cancel()) {
        if (currentPerson != nullptr) {
            SetShuuiOf(currentPerson);
            SetShuuiOf(currentPerson->target);
        }
        mode = STAGE_TRADE_PARTNER;
        SetCursorToPerson(currentPerson);
        delete trade;
        trade = nullptr;
    }
    LockCancel();
    CancelSound();
}
