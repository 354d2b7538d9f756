// The scene table by scene number, and the hand-over of it and of the binding
// table to the floors below.
#include "app/Wiring.h"

#include <iterator>

#include "app/TitleState.h"
#include "campaign/PlayState.h"
#include "campaign/SaveData.h"
#include "campaign/SaveLoadGamanState.h"
#include "core/BaseState.h"
#include "core/LuaHost.h"
#include "script/Bindings.h"

namespace {

BaseState* MakeTitle(BaseState*, SaveData*) { return new TitleState(); }

// A new campaign, or the story scene a loaded save holds (taken over,
// not a resume).
BaseState* MakePlay(BaseState* current, SaveData* save)
{
    if (save == nullptr) return new PlayState();
    PlayState* play = save->play;
    if (play == nullptr) return current;
    save->play = nullptr;
    save->stage = nullptr;
    play->StartFromSaveData(*save, false);
    return play;
}

// The suspend slot: its story scene goes on with the battle; without one
// (none saved, or refused) a new title.
BaseState* MakeResume(BaseState*, SaveData*)
{
    SaveData record;
    SaveLoadGamanState loader;
    loader.LoadSaveData(record, SaveLoadGamanState::kSuspendSlot, false);
    if (record.play == nullptr) return new TitleState();
    PlayState* play = record.play;
    play->StartFromSaveData(record, true);
    return play;
}

// The save and load scene in load mode (continue).
BaseState* MakeSaveLoad(BaseState*, SaveData*) { return new SaveLoadGamanState(); }

BaseState* MakeNone(BaseState*, SaveData*) { return nullptr; }

// One line per scene number.
const SceneEntry kScenes[] = {
    {STATE_TITLE, "TitleState", MakeTitle},
    {STATE_PLAY, "PlayState", MakePlay},
    {STATE_SAVELOAD, "SaveLoadGamanState", MakeSaveLoad},
    {STATE_QUIT, "quit", MakeNone},
    {STATE_RESUME, "PlayState (resume from the suspend slot)", MakeResume},
};

} // namespace

void ConnectFloors()
{
    SetBindingsOpener(OpenLuaBindings);
    SetSceneTable(kScenes, std::size(kScenes));
}

namespace {

// Before main, before any thread or Lua state exists.
const bool kConnected = (ConnectFloors(), true);

} // namespace
