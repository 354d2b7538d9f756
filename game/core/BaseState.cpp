// The scene base: its script and Lua state, fades and wipes, and the switch to the next scene.
#include "core/BaseState.h"

#include <cstddef>
#include <string>

#include "DxLib.h"
#include "Exlorn.h"
#include "ExlornGuard.h"
#include "core/LuaHost.h"

using exlorn::Form;

namespace {

// Runs a scene through its Lua script, whose Init, Move and Close results become the next scene
// number. Move lets a running fade finish before it calls the script, then ReturnNextState
// compares the number with the scene's own and looks it up in the one scene table. OpenScript must
// come before the script calls and CloseScript after them.
const SceneEntry* gScenes = nullptr;
std::size_t gSceneCount = 0;

const SceneEntry* FindScene(int number)
{
    // The first entry wins if a number occurs twice; an empty table finds nothing.
    for (std::size_t i = 0; i < gSceneCount; ++i) {
        if (gScenes[i].number == number) return &gScenes[i];
    }
    return nullptr;
}

} // namespace

void SetSceneTable(const SceneEntry* entries, std::size_t count)
{
    // Only the pointer is kept, so the array must outlive its use by scenes.
    gScenes = entries;
    gSceneCount = count;
}

BaseState::~BaseState() = default;

void BaseState::SetUpBase(int wipeLines)
{
    wipeLines_ = wipeLines;
    wipeOutCounter_ = 20;
    fadeA_ = -1;
    fadeB_ = -1;
    switching_ = 1;
}

void BaseState::SetUpBase(int wipeLines, E_State state)
{
    SetUpBase(wipeLines);
    ownState_ = state;
    // Equal numbers mean no switch is pending.
    nextState_ = state;
}

void BaseState::OpenScript(const std::string& scriptName)
{
    scriptName_ = scriptName;
    InitLuaState(lua_, scriptName_, spare_);
}

void BaseState::CloseScript()
{
    if (lua_ != nullptr) lua_close(lua_);
    lua_ = nullptr;
}

void BaseState::WipeIn()
{
    exlorn::Guard(Form::D, "BaseState::WipeIn", [&] {
        const int w = wipeLines_;
        if (w < 1) return;
        const unsigned int black = GetColor(0, 0, 0);
        // The 120 bands of 4 rows cover rows 0 to 479: one line per band blackens a quarter of
        // them, 4 lines blacken all.
        for (int top = 0; top <= 476; top += 4) {
            for (int row = top; row < top + w; ++row) DrawLine(0, row, 640, row, black, 1);
        }
    });
}

void BaseState::WipeOut()
{
    exlorn::Guard(Form::D, "BaseState::WipeOut", [&] {
        if (wipeOutCounter_ >= 1) --wipeOutCounter_;
        // The first call lowers 20 to 19 and draws 9 lines per band. Bands overlap while n is 4 or
        // more, then gaps open as n falls from 3 to 0.
        const int n = wipeOutCounter_ / 2;
        if (n < 1) return;
        const unsigned int black = GetColor(0, 0, 0);
        for (int top = 0; top <= 476; top += 4) {
            for (int row = top + 1; row <= top + n; ++row) DrawLine(0, row, 640, row, black, 1);
        }
    });
}

BaseState* BaseState::ReturnNextState(SaveData* save)
{
    return exlorn::Guard(Form::D, "BaseState::ReturnNextState", [&]() -> BaseState* {
        // While switching is off the requested number is kept, so it can still take effect later.
        if (nextState_ == ownState_ || switching_ == 0) return this;
        const SceneEntry* entry = FindScene(nextState_);
        if (entry == nullptr) return this; // not a scene number: stay
        if (entry->make == nullptr) {
            // A scene this build cannot make: stay, and stop asking for it.
            CExlorn log;
            log.WriteLog("BaseState::ReturnNextState: scene " + std::to_string(nextState_) + " (" + entry->name +
                         ") is not available; staying in the current scene");
            nextState_ = ownState_;
            return this;
        }
        // The maker's result goes back unchanged, null included, and the current scene is not
        // deleted here.
        return entry->make(this, save);
    });
}

BaseState* BaseState::Move(int arg)
{
    return exlorn::Guard(Form::D, "BaseState::Move", [&]() -> BaseState* {
        // From 0 this takes 51 calls to reach 255, and the script's Move is not called meanwhile.
        // Fade B waits until fade A is done.
        if (fadeA_ >= 0 && fadeA_ <= 254) {
            fadeA_ += 5;
            if (fadeA_ > 255) fadeA_ = 255;
            return this;
        }
        if (fadeB_ >= 0 && fadeB_ <= 254) {
            fadeB_ += 5;
            if (fadeB_ > 255) fadeB_ = 255;
            return this;
        }
        {
            // The inner block ends the LuaCall before a maker can run.
            LuaCall call(lua_, "Move", scriptName_);
            call.Run(1);
            nextState_ = call.Int(0);
        }
        return ReturnNextState(nullptr);
    });
}

void BaseState::LoadLuaLibs()
{
    exlorn::Guard(Form::D, "BaseState::LoadLuaLibs", [&] { DoLuaFile(lua_, scriptName_); });
}

void BaseState::Draw()
{
    exlorn::Guard(Form::D, "BaseState::Draw", [&] { LuaCall(lua_, "Draw", scriptName_).Run(0); });
}

void BaseState::Init()
{
    LuaCall call(lua_, "Init", scriptName_);
    call.Run(1);
    // Move overwrites this with its own script result before checking for a switch.
    nextState_ = call.Int(0);
}

void BaseState::Close()
{
    LuaCall call(lua_, "Close", scriptName_);
    call.Run(1);
    nextState_ = call.Int(0);
}

void BaseState::OnRestoreGraph() {}

void BaseState::JoinWorkers() {}

void BaseState::SetFadeBlendMode()
{
    // Fade A goes from opaque to invisible, fade B the other way. A finished fade A still wins at
    // alpha 0 until fadeA_ is negative.
    if (fadeA_ >= 0) SetDrawBlendMode(DX_BLENDMODE_ALPHA, 255 - fadeA_);
    else if (fadeB_ >= 0) SetDrawBlendMode(DX_BLENDMODE_ALPHA, fadeB_);
    else SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}
