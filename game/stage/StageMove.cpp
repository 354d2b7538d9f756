// The map scene's frame step: what runs before and after the mode's steps
// (which the mode table names) on every frame, the steps of the battle zoom,
// the confirmations and the mass heal, the map cursor with its glide and its
// L and R jumps, the command-window input, the status display and the
// arrangement before the battle. Also the camera that follows the cursor,
// arrival on a cell, and the unit searches of the phases.
#include <algorithm>
#include <cmath>
#include <string>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"

#include "battle/AttackField.h"
#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "battle/LevelUp.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/Enums.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

// A window still growing or shrinking, or one with rows and a size to grow
// to. The windows are made with a size but no rows: grown open empty on the
// map's first frames, the first menu would never find its window closed.
bool IsOpen(const CommandWaku* window)
{
    return window != nullptr && (!window->IsShut() || (window->EntryCount() > 0 &&
                                                       (window->TargetWidth() != 0 || window->TargetHeight() != 0)));
}

// The zoom moved a fifth of the way to `target`, truncated.
int ZoomToward(double target) { return static_cast<int>(MoveToOneTarget(target, gCameraZoom, 5)); }

} // namespace

BaseState* StageState::Move(int arg)
{
    return exlorn::Guard(Form::A, "StageState::Move", [&]() -> BaseState* {
        // A stepped clock counts frames, not time: the range workers started
        // on the frame before have ended before this one looks at their
        // cells, so that a recorded run plays the same on any machine.
        if (kit::test::GetClockMode() == kit::test::ClockMode::Step) WaitAllRangeThread();
        // 1. The help line of the overview.
        SetBelowText(ModeHas(kZoomHelp) ? "X,Yボタンと十字キーで引いたり拡大したり出来ます"_sj : "");
        // 2. The units' own animation.
        MovePeople();
        // 3. The windows that are open, and a confirmation.
        for (CommandWaku* window : {commandWindow, itemActionWindow, static_cast<CommandWaku*>(itemWindow),
                                    static_cast<CommandWaku*>(staffWindow)}) {
            if (IsOpen(window)) window->Move();
        }
        confirmCancelled_ = false;
        if (confirm != nullptr) {
            const bool cancelPressed = (gPadState & PAD_CANCEL) != 0 && gCancelLock == 0;
            confirm->Move();
            confirmCancelled_ = cancelPressed && confirm->done != 0;
        }
        // 4. The story scene runs a label.
        if (ModeHas(kRunsLabel)) {
            GetCursorKeyRepeat(false);
            BaseState::Move(arg);
            return this;
        }
        // 5. The camera moved by X or Y.
        if (CameraMoveAndSet()) {
            GetCursorKeyRepeat(false);
            return this;
        }
        // 6. The blink counter.
        blinkCounter = blinkCounter >= 127 ? 0 : blinkCounter + 1;
        // 7. The enemy range overlay, once per player phase.
        if (phase == 1 && enemyRange != 0) StartRangesOnce();
        // 8. The cursor.
        MoveCursor();
        // 9. Key repeat of the cursor.
        if (ModeHas(kFreeCursor)) {
            int directions = 0;
            if (glideFrames == 0) {
                directions = GetCursorKeyRepeat(true);
            } else {
                GetCursorKeyRepeat(false);
            }
            gPadState = (gPadState & ~PAD_DIRECTIONS) | (directions & PAD_DIRECTIONS);
        } else {
            GetCursorKeyRepeat(false);
            if (gCursorRepeatLock != 0) gPadState &= ~PAD_DIRECTIONS;
        }
        // 10. Cancel alone during the player phase.
        if (phase == 1 && gPadState == PAD_CANCEL && gCancelLock == 0) Cancel();
        // 11. The mode's step.
        ModeStep();
        // The farewell ends the game once it has been shown long enough.
        if (ModeHas(kEndsGame) && phaseCounter > 180) return nullptr;
        // 12. The stage check. Not on a frame whose step has just handed a
        // label over (a visit, a talk, a seize): an event would replace that
        // label and the mode and unit kept for the return.
        if (!ModeHas(kRunsLabel)) {
            const int result = CheckStageEvent();
            if (result != kNoStageEvent) {
                if (result == kStageClear) SetScenarioLabel("STAGECLEAR");
                else if (result == kGameOver) SetScenarioLabel("GAMEOVER");
                else ExeStageEvent(result);
                BaseState::Move(arg);
                return this;
            }
        }
        // 13. The steps that run after the stage events.
        LateModeStep();
        // 14. The base step: fades and the script's "Move".
        BaseState::Move(arg);
        return this;
    });
}

void StageState::BattleStep()
{
    const int animation = Setting(SystemSettei::BATTLE_ANIME);
    const int speed = Setting(SystemSettei::GAME_SPEED);
    // Whether the battle may take its step this frame: on the map (no battle
    // animation, game speed 0 or 1) only once the camera has settled on the
    // cursor and the zoom has reached 200.
    const bool running = battle != nullptr && battle->done == 0;
    bool stepBattle = animation != 0;
    if (animation == 0 && ScrollCamera(*cursorX, *cursorY) && running) {
        if (speed == 2) {
            stepBattle = true;
        } else {
            if (savedZoom < 0) savedZoom = gCameraZoom;
            const int before = gCameraZoom;
            gCameraZoom = ZoomToward(200.0);
            SetCamera();
            stepBattle = gCameraZoom == before;
        }
    }
    battleMayStep_ = stepBattle;
    if (stepBattle && running) battle->Move();
    if (battle == nullptr || battle->done == 0) return;
    // A finished battle on the map first brings the zoom back (truncation may
    // stop it up to 4 below the saved zoom), then the scene takes over.
    if (animation == 0 && speed != 2) {
        const int before = gCameraZoom;
        gCameraZoom = ZoomToward(savedZoom);
        SetCamera();
        if (gCameraZoom != before) return;
        savedZoom = -1.0;
    }
    AfterBattleMove();
}

void StageState::ClassChangeStep()
{
    if (currentPerson == nullptr) return;
    if (classUp == nullptr) {
        classUp = new ClassUp(currentPerson);
        PlayEffect(kSeLevelUp);
    }
    classUp->Move();
    if (classUp->confirmed == 0) return;
    classUp->Apply();
    delete classUp;
    classUp = nullptr;
    ArriveMasu(currentPerson);
}

void StageState::ConfirmStep()
{
    const ConfirmAsk* ask = ModeRowOf(mode).ask;
    if (ask == nullptr) return;
    const bool farewell = ModeHas(kEndsGame);
    if (confirm == nullptr) {
        confirm = new ConfirmWaku(ask->message, ask->first, ask->second, ask->cursor);
        if (!farewell) return;
        phaseCounter = 0;
    }
    if (farewell) {
        // Its answer is never read; the game ends after 180 frames.
        ++phaseCounter;
        return;
    }
    if (confirm->done == 0) return;
    const int next = confirm->result != 0 ? ask->yes : ask->no;
    if (next != 0) mode = next;
    else Cancel();
    delete confirm;
    confirm = nullptr;
}

void StageState::MassHealStep()
{
    if (currentPerson != nullptr && units != nullptr) {
        const int amount = static_cast<int>(currentPerson->FormInEffect()->magic / 2) + 8;
        for (Person* p : *units) {
            if (p == currentPerson || p->side != 0 || p->HP == 0) continue;
            if (p->HP >= p->GetMaxHP()) continue;
            healQueue.push_back({p, amount});
        }
    }
    savedMode = STAGE_MASS_HEAL;
    mode = STAGE_HEAL_QUEUE;
}

void StageState::MovePeople()
{
    exlorn::Guard(Form::A, "StageState::MovePeople", [&] {
        if (units == nullptr) return;
        for (Person* p : *units) {
            // Each unit on its own: a failure names the unit that failed.
            exlorn::Guard(Form::A, "StageState::MovePeople", [&] { p->Move(); });
        }
    });
}

void StageState::CommandMove(CommandWaku* window)
{
    exlorn::Guard(Form::A, "StageState::CommandMove", [&] {
        if (window == nullptr || window->EntryCount() == 0) return;
        if (DecidePressed()) {
            PlayWindowSound(kWindowSoundDecide);
            const int index = std::clamp(window->cursor, 0, window->EntryCount() - 1);
            const CommandEntry entry = window->commands[static_cast<std::size_t>(index)];
            switch (entry.kind) {
            case 1:
                mode = entry.value;
                window->Reset();
                window->cursor = 0;
                break;
            case 3: mode = entry.value; break;
            case 4:
                mode = entry.value;
                commandWindow->Reset();
                itemActionWindow->Reset();
                itemWindow->Reset(false);
                break;
            case 2:
                if (entry.value == 0) {
                    Cancel();
                } else if (entry.value == 18) {
                    ArriveMasu(currentPerson);
                    currentPerson = nullptr;
                }
                window->Reset();
                break;
            default: break;
            }
            gDecideLock = 1;
        } else if (gPadState == PAD_DOWN && gCursorRepeatLock == 0) {
            PlayWindowSound(kWindowSoundCursor);
            window->cursor = window->cursor + 1 >= window->EntryCount() ? 0 : window->cursor + 1;
            gCursorRepeatLock = 1;
        } else if (gPadState == PAD_UP && gCursorRepeatLock == 0) {
            PlayWindowSound(kWindowSoundCursor);
            window->cursor = window->cursor <= 0 ? window->EntryCount() - 1 : window->cursor - 1;
            gCursorRepeatLock = 1;
        }
    });
}

void StageState::CursorMove(int pad)
{
    exlorn::Guard(Form::A, "StageState::CursorMove", [&] {
        // 1. L and R jump to the previous and next unit that may still act.
        const bool l = (pad & PAD_L) != 0 && gLLock == 0;
        const bool r = !l && (pad & PAD_R) != 0 && gRLock == 0;
        if (l || r) {
            if (Person* next = GetNextPerson(hoveredPerson, r)) {
                *cursorX = next->mapX;
                *cursorY = next->mapY;
                glideFrames = 0;
                glideDirection = 0;
            }
            (l ? gLLock : gRLock) = 1;
            return;
        }
        // 2. A glide runs.
        if (glideFrames > 0) return;
        // 3. No step off the map.
        const double x = std::round(*cursorX), y = std::round(*cursorY);
        const int width = terrain != nullptr ? terrain->Width() : 0;
        const int height = terrain != nullptr ? terrain->Height() : 0;
        if (x <= 0) pad &= ~PAD_LEFT;
        if (x >= width - 1) pad &= ~PAD_RIGHT;
        if (y <= 0) pad &= ~PAD_UP;
        if (y >= height - 1) pad &= ~PAD_DOWN;
        // 4. Diagonals over 4 frames, straight steps over 3.
        const bool down = (pad & PAD_DOWN) != 0, up = (pad & PAD_UP) != 0;
        const bool right = (pad & PAD_RIGHT) != 0, left = (pad & PAD_LEFT) != 0;
        int direction = 0, frames = 0;
        if (down && right) direction = 7, frames = 4;
        else if (down && left) direction = 8, frames = 4;
        else if (up && right) direction = 5, frames = 4;
        else if (up && left) direction = 6, frames = 4;
        else if (down) direction = 2, frames = 3;
        else if (up) direction = 1, frames = 3;
        else if (right) direction = 3, frames = 3;
        else if (left) direction = 4, frames = 3;
        if (direction == 0) return;
        glideDirection = direction;
        glideFrames = frames;
        gCursorRepeatLock = 12;
    });
}

void StageState::MoveCursor()
{
    exlorn::Guard(Form::A, "StageState::MoveCursor", [&] {
        if (glideFrames > 0) {
            --glideFrames;
            const bool diagonal = glideDirection >= 5;
            const double step = (diagonal ? 0.4 : 0.6) / (4 - glideFrames);
            const int d = glideDirection;
            if (d == 1 || d == 5 || d == 6) *cursorY -= step;
            if (d == 2 || d == 7 || d == 8) *cursorY += step;
            if (d == 3 || d == 5 || d == 7) *cursorX += step;
            if (d == 4 || d == 6 || d == 8) *cursorX -= step;
            ScrollCamera(*cursorX, *cursorY);
        } else if (phase == 1) {
            const int width = terrain != nullptr ? terrain->Width() : 1;
            const int height = terrain != nullptr ? terrain->Height() : 1;
            *cursorX = std::clamp<double>(RoundToCell(*cursorX), 0, std::max(0, width - 1));
            *cursorY = std::clamp<double>(RoundToCell(*cursorY), 0, std::max(0, height - 1));
            glideDirection = 0;
        }
        Person* on = GetPersonOnMasu(*cursorX, *cursorY);
        if (on != hoveredPerson) {
            hoveredPerson = on;
            if (!ModeHas(kNoHoverRanges) && currentPerson == nullptr && on != nullptr && on->rangesValid == 0 &&
                on->computing == 0)
                StartRangeThread(on, false);
        }
    });
}

void StageState::KeyWaitMove()
{
    const bool decide = DecidePressed();
    if (decide || (gPadState == PAD_CANCEL && gCancelLock == 0)) {
        Cancel();
        (decide ? gDecideLock : gCancelLock) = 1;
    } else if ((gPadState & PAD_DIRECTIONS) != 0 && gCursorRepeatLock == 0) {
        Cancel();
        gCursorRepeatLock = 12;
    }
}

void StageState::ChangePositionMove()
{
    CursorMove(gPadState);
    ScrollCamera(*cursorX, *cursorY);
    // 1. Two units trade cells: each slides to the other's, then both face
    // the viewer with their ranges to be computed again.
    if (currentPerson != nullptr && currentPerson->target != nullptr) {
        Person* partner = currentPerson->target;
        MovePersonStep(currentPerson);
        MovePersonStep(partner);
        if (currentPerson->walking != 0 || partner->walking != 0) return;
        currentPerson->facing = partner->facing = 4;
        currentPerson->rangesValid = 0;
        partner->rangesValid = 0;
        currentPerson->target = nullptr;
        currentPerson = nullptr;
        return;
    }
    if (DecidePressed()) {
        Person* on = GetPersonOnMasu(*cursorX, *cursorY);
        if (on != nullptr && on->side == 0) {
            if (currentPerson == nullptr) {
                currentPerson = on;
                currentPerson->target = nullptr;
            } else {
                currentPerson->target = on;
                const double x = RoundOff(currentPerson->mapX), y = RoundOff(currentPerson->mapY);
                const double partnerX = RoundOff(on->mapX), partnerY = RoundOff(on->mapY);
                for (Person* unit : {currentPerson, on}) {
                    unit->walkSpeed = unit->GetMoveSpeed();
                    unit->walking = 1;
                }
                currentPerson->walkTargetX = partnerX;
                currentPerson->walkTargetY = partnerY;
                on->walkTargetX = x;
                on->walkTargetY = y;
            }
            PlayWindowSound(kWindowSoundDecide);
        }
        gDecideLock = 1;
    } else if (ButtonPressed(PAD_Y, gYLock)) {
        if (Person* on = GetPersonOnMasu(*cursorX, *cursorY)) {
            statusPerson = on;
            savedMode = STAGE_ARRANGE;
            mode = STAGE_STATUS;
            PlayWindowSound(kWindowSoundDecide);
        }
        gYLock = 1;
    }
}

void StageState::SetShuuiOf(Person* unit)
{
    if (unit == nullptr || units == nullptr || terrain == nullptr) return;
    const int m = MapId();
    const int* row = m >= 0 && m < kGridMaps ? mapStateGrid[m] : nullptr;
    unit->SetShuui(*units, m, terrain->Width() - 1, terrain->Height() - 1, TalkList(m), row, &locks[1], supportTable);
}

void StageState::RestoreUnitMenu()
{
    SetShuuiOf(currentPerson);
    mode = STAGE_PERSON_COMMAND;
    SetCursorToPerson(currentPerson);
}

// ---- the camera, arrival and the unit searches ----

bool StageState::ScrollCamera(double x, double y)
{
    const double px = x * 64 - gCameraX;
    const double py = y * 64 - gCameraY;
    const int cameraX = gCameraX, cameraY = gCameraY;
    if (px < 320) gCameraX -= static_cast<int>(std::ceil((320 - px) / 8));
    else if (px > 320) gCameraX += static_cast<int>(std::ceil((px - 320) / 8));
    if (py < 192) gCameraY -= static_cast<int>(std::ceil((192 - py) / 8));
    else if (py > 224) gCameraY += static_cast<int>(std::ceil((py - 224) / 8));
    bool held = false;
    if (gCameraX < -128) {
        gCameraX = -128;
        held = true;
    }
    if (gCameraY < -128) {
        gCameraY = -128;
        held = true;
    }
    return held || (gCameraX == cameraX && gCameraY == cameraY);
}

void StageState::ArriveMasu(Person* unit)
{
    if (unit == nullptr) return;
    // 1. Onto its cell.
    unit->mapX = RoundToCell(unit->mapX);
    unit->mapY = RoundToCell(unit->mapY);
    trace::Line("stage arrive " + std::to_string(unit->charaId) + " " + std::to_string(unit->GetMasX()) + " " +
                std::to_string(unit->GetMasY()));
    // 2. A computer thief on a village or a chest.
    if (unit->side != 0 && unit->GetJob() == JOB_TOUZOKU && terrain != nullptr) {
        const int x = RoundToCell(unit->mapX), y = RoundToCell(unit->mapY);
        const int tile = terrain->GetMasIndex2(x, y);
        if (tile == 3291) {
            const int value = terrain->GetMasIndex3(x, y);
            if (value >= 500 && value <= 999) {
                terrain->ClearMasEvent(x, y);
                PlayEffect(kSeVillageRazed);
            }
        } else if (tile == 3323) {
            mode = STAGE_CHEST;
            return;
        }
    }
    // 3. Its menu and its cells go.
    commandWindow->Reset();
    ClearPersonRange(unit);
    // 4. Arrival where it started keeps the others' ranges.
    if (unit->mapX == unit->moveStartX && unit->mapY == unit->moveStartY && unit->HP > 0) {
        unit->rangesValid = 0;
    } else {
        rangesStarted = 0;
        ResetRangeAround(unit);
    }
    // 5. It has acted.
    unit->acted = 1;
    unit->undoAllowed = 0;
    unit->moveStartX = unit->mapX;
    unit->moveStartY = unit->mapY;
    // 6. Back to the free cursor.
    if (currentPerson != nullptr) {
        currentPerson->facing = 4;
        currentPerson = nullptr;
        mode = STAGE_NORMAL;
    }
}

bool StageState::IsAllActionEnd(int side)
{
    return exlorn::Guard(Form::A, "StageState::IsAllActionEnd", [&] {
        if (units == nullptr) return true;
        for (const Person* p : *units) {
            if (p->side == side && p->HP > 0 && p->acted == 0) return false;
        }
        return true;
    });
}

Person* StageState::GetNextPerson(Person* unit, bool forward)
{
    return exlorn::Guard(Form::A, "StageState::GetNextPerson", [&]() -> Person* {
        if (units == nullptr || units->empty()) return nullptr;
        const int count = static_cast<int>(units->size());
        int index = 0;
        for (int i = 0; i < count; ++i) {
            if ((*units)[static_cast<std::size_t>(i)] == unit) index = i;
        }
        const int side = phase == 1 ? 0 : 1;
        Person* looked = nullptr;
        for (int tries = 0; tries < count; ++tries) {
            if (forward) DownNum(index, count);
            else UpNum(index, count);
            looked = (*units)[static_cast<std::size_t>(index)];
            if (looked->side == side && looked->acted == 0 && looked->HP > 0) return looked;
            if (IsAllActionEnd(0)) return looked;
        }
        return looked;
    });
}
