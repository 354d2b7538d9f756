// The scene base: a script file and a Lua state of its own, fades and wipes,
// and the scene switch by scene number.
#pragma once

#include <cstddef>
#include <string>

struct lua_State;
class SaveData;

// Scene numbers.
enum E_State : int {
    STATE_TITLE = 0,
    STATE_PLAY = 1,
    STATE_SAVELOAD = 2,
    STATE_QUIT = 3,
    STATE_RESUME = 4,
};

class BaseState;

// How a scene number becomes a scene. `current` is the scene that asks,
// `save` the record a load hands over (or null). A null result from a maker
// means "no scene": the main loop ends.
using SceneMaker = BaseState* (*)(BaseState* current, SaveData* save);

struct SceneEntry {
    int number;
    const char* name;
    SceneMaker make; // null: that scene is not part of this build yet
};

// The scene table that ReturnNextState reads: the scenes live on the floors
// above this one, so the program's shell hands the table over before main
// (app/Wiring.h). A number the table lacks is no scene: the scene stays.
void SetSceneTable(const SceneEntry* entries, std::size_t count);

class BaseState {
public:
    virtual void WipeIn();
    virtual void WipeOut();
    virtual BaseState* ReturnNextState(SaveData* save = nullptr);
    virtual ~BaseState();
    virtual BaseState* Move(int arg);
    virtual void LoadLuaLibs();
    virtual void Draw();
    virtual void Init();
    virtual void Close();
    virtual void OnRestoreGraph();
    // Waits for the threads the scene has started (the map's range workers):
    // the program's shutdown calls it on the scene it does not delete, so
    // that nothing runs beside the teardown. None in the base.
    virtual void JoinWorkers();

    // Scenes call this before they draw.
    void SetFadeBlendMode();

    lua_State* Lua() const { return lua_; }
    const std::string& ScriptName() const { return scriptName_; }
    int NextState() const { return nextState_; }
    void SetNextState(int n) { nextState_ = n; }
    int OwnState() const { return ownState_; }
    int FadeA() const { return fadeA_; }
    int FadeB() const { return fadeB_; }
    void SetFadeA(int v) { fadeA_ = v; }
    void SetFadeB(int v) { fadeB_ = v; }
    int WipeLines() const { return wipeLines_; }
    void SetWipeLines(int v) { wipeLines_ = v; }
    int WipeOutCounter() const { return wipeOutCounter_; }
    void SetWipeOutCounter(int v) { wipeOutCounter_ = v; }
    bool SwitchingEnabled() const { return switching_ != 0; }
    void SetSwitchingEnabled(bool on) { switching_ = on ? 1 : 0; }

protected:
    BaseState() = default;
    // The base's part of a scene's constructor: the wipe's line count, the
    // wipe-out counter 20, both fades idle, switching on; with a scene number,
    // that number as the scene's own and as its next.
    void SetUpBase(int wipeLines);
    void SetUpBase(int wipeLines, E_State state);
    // Creates the scene's own Lua state running its script (derived constructors).
    void OpenScript(const std::string& scriptName);
    // Closes the scene's Lua state (derived destructors, after Close).
    void CloseScript();

    std::string scriptName_;
    lua_State* lua_ = nullptr;
    int spare_ = 0;
    int wipeLines_ = 0;
    int wipeOutCounter_ = 20;
    int nextState_ = 0;
    int ownState_ = 0;
    int fadeA_ = -1;
    int fadeB_ = -1;
    unsigned char switching_ = 1;
};
