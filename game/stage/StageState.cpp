// The map scene: construction, destruction, the per-map tables and the unit
// look-ups.
#include "stage/StageState.h"

#include <cmath>

#include "Exlorn.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/Cpu.h"
#include "battle/ItemWaku.h"
#include "battle/LevelUp.h"
#include "core/Actor.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/GameFunctions.h"
#include "core/ImageIds.h"
#include "core/LuaHost.h"
#include "core/MessageWaku.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/Shop.h"
#include "stage/Tougijou.h"
#include "stage/UnitList.h"
#include "stage/YusouChange.h"

using exlorn::Form;

namespace {

// The victory text of map 6: the rescue of one of our cast.
constexpr auto kRescueText = "リシェルの救出"_sj;

// Story conversations per map: {speaker, listener}; the event value is 1500
// plus the pair's place in its map's list.
struct TalkPair {
    int speaker;
    int listener;
};
// One map's conversations. The order of the pairs matters, because MakeTalkList turns each
// position into an event value: inserting a pair in the middle shifts the values of the pairs
// after it.
struct MapTalks {
    int map;
    std::vector<TalkPair> pairs;
};
// The table is built on the first call and then shared by reference. A map without a row has no
// story conversations.
const std::vector<MapTalks>& StoryTalks()
{
    static const std::vector<MapTalks> talks = {
        {2, {{0, 22}, {22, 53}, {0, 53}}},
        {4, {{53, 52}}},
        {6, {{0, 26}, {27, 26}, {28, 26}}},
        {8, {{0, 48}, {0, 47}}},
        {9, {{0, 41}, {49, 51}, {50, 51}}},
        {11, {{41, 36}, {0, 36}}},
        {12, {{47, 46}}},
        {13, {{19, 18}}},
        {16, {{42, 45}, {43, 45}, {8, 9}, {42, 45}, {43, 45}}},
        {17, {{0, 108}}},
        {18, {{8, 6}, {9, 6}}},
        {19, {{6, 7}, {6, 7}}},
        {20, {{25, 24}, {26, 24}, {0, 24}}},
        {21, {{0, 1}}},
        {22, {{36, 35}, {38, 35}}},
        {24, {{0, 2}, {1, 2}}},
        {29, {{3, 54}, {54, 44}}},
    };
    return talks;
}

// Bounds test shared by the getters and setters of mapStateGrid and eventDoneGrid. It also turns
// away the map number -1 that MapId gives when there is no map id.
bool InGrid(int mapId, int index)
{
    return mapId >= 0 && mapId < StageState::kGridMaps && index >= 0 && index < StageState::kGridValues;
}

} // namespace

// The order of the steps matters: the locks must be initialised before InitStage hands the address
// of locks[0] to the Cpu, and the grids are zeroed before anything of the stage can read them.
StageState::StageState(MapState*& terrainArg, int* moneyArg, int* mapIdArg, std::vector<Person*>* army,
                       std::vector<Person*>* unitsArg, double* cursorXArg, double* cursorYArg,
                       std::vector<std::vector<Item*>>* convoyArg, ShienkaiwaTable* supportTableArg, int* playTimeArg,
                       std::vector<Engun>* engunListArg)
    : terrain(terrainArg), cursorX(cursorXArg), cursorY(cursorYArg), units(unitsArg), playTime(playTimeArg),
      money(moneyArg), mapId(mapIdArg), fallenUnits(army), convoy(convoyArg), supportTable(supportTableArg),
      engunList(engunListArg), cpuDecision(8)
{
    // 1. The base part: no script yet, fades idle, switching on.
    SetUpBase(0);

    // 2. The locks; the reach grid cleared under its lock.
    for (CRITICAL_SECTION& lock : locks) InitializeCriticalSection(&lock);
    EnterCriticalSection(&locks[3]);
    for (unsigned char& cell : reachGrid) cell = 0;
    LeaveCriticalSection(&locks[3]);

    // 3. The script and the camera. The scene never asks the main loop for a
    // switch: its own number is its next one, and switching is off.
    OpenScript("stage.bin");
    BaseState::Init();
    SetCamera();
    nextState_ = STATE_PLAY;
    ownState_ = STATE_PLAY;
    switching_ = 0;

    // 4. The cursor sprite (image 100006 at its own size, 90 frames, 1 cell).
    cursor = new ActCursor();

    // 5. The windows.
    commandWindow = new CommandWaku(IDB_KOMMAND_WAKU, 200, 100, 320, 240);
    itemActionWindow = new CommandWaku(IDB_KOMMAND_WAKU, 60, 40, 550, 240);
    itemWindow = new ItemCommandWaku(IDB_KOMMAND_WAKU, 200, 100, 1, 320, 240, false);
    staffWindow = new ItemCommandWaku(IDB_KOMMAND_WAKU, 200, 100, 1, 320, 240, false);

    // 6. The talk lists, the grids, the stage.
    MakeTalkList();
    for (auto& row : mapStateGrid)
        for (int& v : row) v = 0;
    // The last value of each row is the word ShopSoldOutWord hands to the shop by address, so it
    // starts at 0 together with the event values.
    for (auto& row : eventDoneGrid)
        for (int& v : row) v = 0;
    InitStage();
}

StageState::~StageState()
{
    // Must come first: a running worker holds a pointer to this scene and enters locks[2] and
    // locks[3] when it publishes, so the locks may only be deleted once every worker thread has
    // ended.
    WaitAllRangeThread();
    for (CRITICAL_SECTION& lock : locks) DeleteCriticalSection(&lock);
    delete cursor;
    delete commandWindow;
    delete itemActionWindow;
    delete itemWindow;
    delete staffWindow;
    delete battle;
    delete confirm;
    delete message;
    delete cpu;
    cursor = nullptr;
    commandWindow = itemActionWindow = nullptr;
    itemWindow = staffWindow = nullptr;
    battle = nullptr;
    confirm = nullptr;
    message = nullptr;
    cpu = nullptr;
    // A sub-scene still open when the story scene ends the map goes with it.
    DeleteSubScenes();
    Close();
    CloseScript();
}

void StageState::InitStage()
{
    exlorn::Guard(Form::A, "StageState::InitStage", [&] {
        mode = STAGE_SCENARIO_LABEL;
        const int id = MapId();
        cpu = new Cpu(id, units, terrain, supportTable, cursorX, cursorY, &locks[0], 14);
        battle = new AttackState(terrain, cursorX, cursorY);
        // Maps 0 and 6 have their own goals and every other map from 1 up shares one. A negative
        // id, as when there is no map id, leaves the text empty.
        if (id == 0) victoryText = "敵軍の全滅"_sj;
        else if (id == 6) victoryText = kRescueText;
        else if (id >= 1) victoryText = "敵陣の制圧"_sj;
        else victoryText.clear();
        SetPhaseMusic();
    });
}

// Only chooses the track numbers of both phases; it starts no music. The choice depends on the map
// and, on map 16, on which units have fallen, so it has to run again for a later fall to count.
void StageState::SetPhaseMusic()
{
    const int m = MapId();
    // The single maps are tested before the ranges they lie in. Map 5 gets 60001 here although it
    // is below 8, while map 7 falls through to 60003; map 10 gets 60001, map 12 gets 60018.
    if (m == 0 || m == 5 || m == 10 || m == 15 || m == 17) playerMusic = 60001;
    else if (m == 19 || m == 21 || m == 23) playerMusic = 60021;
    else if (m < 8) playerMusic = 60003;
    else if (m <= 15) playerMusic = 60018;
    else if (m == 24) playerMusic = 60034;
    else playerMusic = 60020;

    if (m < 8) {
        enemyMusic = 60002;
    } else if (m <= 15) {
        enemyMusic = 60004;
    } else if (m == 16) {
        enemyMusic = 60004;
        // Both brothers down: one track for both phases.
        Person* first = GetPersonFromId(42);
        bool secondDown = false;
        if (units != nullptr) {
            for (Person* p : *units) {
                // Looks through the whole list, so any entry with id 43 at 0 counts, whereas
                // GetPersonFromId above gives only the first entry with id 42.
                if (p != nullptr && p->charaId == 43 && p->shownHP == 0) secondDown = true;
            }
        }
        // If either is still standing, or id 42 is not in the list, map 16 keeps 60020 for the
        // player and 60004 for the enemy.
        if (first != nullptr && first->shownHP == 0 && secondDown) playerMusic = enemyMusic = 60037;
    } else if (m == 17 || m == 19 || m == 22) {
        enemyMusic = 60031;
    } else if (m == 18 || m == 20) {
        enemyMusic = 60032;
    } else if (m == 21 || m == 23) {
        enemyMusic = 60030;
    } else if (m == 24) {
        enemyMusic = 60033;
    } else {
        // Reached only by maps from 25 up, since 16 to 24 each have a branch above.
        enemyMusic = 60019;
    }
}

void StageState::MakeTalkList()
{
    // Emptied before resizing so that a second call does not append the same conversations again.
    // Only the current map's list is filled; the others exist but stay empty.
    talkLists.clear();
    talkLists.resize(kTalkMaps);
    const int m = MapId();
    if (m < 0 || m >= kTalkMaps) return;
    for (const MapTalks& map : StoryTalks()) {
        if (map.map != m) continue;
        int position = 0;
        // Repeated pairs keep separate entries: on map 16 the pair 42 and 45 stands at places 0
        // and 3, giving event values 1500 and 1503.
        for (const TalkPair& pair : map.pairs)
            talkLists[m].push_back(TalkEntry{pair.speaker, pair.listener, 1500 + position++});
    }
}

void StageState::LoadLuaLibs()
{
    exlorn::Guard(Form::A, "StageState::LoadLuaLibs", [&] {
        DoLuaFile(lua_, scriptName_);
        if (shop != nullptr) shop->LoadLuaLibs();
    });
}

void StageState::DeleteSubScenes()
{
    // The sub-scenes still open when the scene goes.
    delete unitList;
    unitList = nullptr;
    delete classUp;
    classUp = nullptr;
    delete shop;
    shop = nullptr;
    delete arena;
    arena = nullptr;
    delete trade;
    trade = nullptr;
    delete convoyWindow;
    convoyWindow = nullptr;
}

// The scene owns the window it is given and deletes the one it replaces. Passing the current
// window again keeps it, and passing null closes it.
void StageState::EnterConfirm(ConfirmWaku* window)
{
    if (window != confirm) delete confirm;
    confirm = window;
}

void StageState::EnterTrade(ItemChangesList* window)
{
    if (window != trade) delete trade;
    trade = window;
}

void StageState::EnterConvoy(YusouChange* window)
{
    if (window != convoyWindow) delete convoyWindow;
    convoyWindow = window;
}

void StageState::EnterClassChange(ClassUp* change)
{
    if (change != classUp) delete classUp;
    classUp = change;
}

// ---- the per-map tables ----

int StageState::MapId() const { return mapId != nullptr ? *mapId : -1; }

// Outside the grid the answer is 0, which a caller cannot tell from a stored 0.
int StageState::GetMapStateValue(int map, int index) const { return InGrid(map, index) ? mapStateGrid[map][index] : 0; }

// A write outside the grid is dropped silently.
void StageState::SetMapStateValue(int map, int index, int value)
{
    if (InGrid(map, index)) mapStateGrid[map][index] = value;
}

int StageState::GetEventDone(int map, int index) const { return InGrid(map, index) ? eventDoneGrid[map][index] : 0; }

void StageState::SetEventDone(int map, int index, int value)
{
    if (InGrid(map, index)) eventDoneGrid[map][index] = value;
}

std::vector<TalkEntry>& StageState::TalkList(int map)
{
    if (map >= 0 && map < static_cast<int>(talkLists.size())) return talkLists[map];
    // The fallback list is shared, so it is emptied on each call; entries a caller added to it
    // earlier do not reappear.
    noTalk_.clear();
    return noTalk_;
}

// ---- unit look-ups ----

Person* StageState::GetPersonOnMasu(double x, double y)
{
    if (units == nullptr) return nullptr;
    // Rounding lets a unit between two cells count on the nearer one: mapX 3.4 is found on column
    // 3, 3.5 on column 4.
    const double cx = std::round(x), cy = std::round(y);
    for (Person* p : *units) {
        if (p->HP > 0 && std::round(p->mapX) == cx && std::round(p->mapY) == cy) return p;
    }
    return nullptr;
}

// Compares exact positions, unlike GetPersonOnMasu: a unit at 3.4 is not found when asked for 3.
Person* StageState::GetSidePersonOnMasu(double x, double y, unsigned char side)
{
    if (units == nullptr) return nullptr;
    for (Person* p : *units) {
        if (p->side == side && p->HP > 0 && p->mapX == x && p->mapY == y) return p;
    }
    return nullptr;
}

Person* StageState::GetPersonOnMasu2(double x, double y) { return GetPersonOnMasu(x, y); }

// Gives the first entry with the id, fallen units included, as HP is not tested. Where several
// units share an id, GetPersonsFromId collects them all.
Person* StageState::GetPersonFromId(int charaId)
{
    if (units == nullptr) return nullptr;
    for (Person* p : *units) {
        if (p->charaId == charaId) return p;
    }
    return nullptr;
}

// Appends to the caller's list without clearing it.
void StageState::GetPersonsFromId(int charaId, std::vector<Person*>& out)
{
    if (units == nullptr) return;
    for (Person* p : *units) {
        if (p->charaId == charaId) out.push_back(p);
    }
}

void StageState::SetCursorToPerson(Person* unit)
{
    if (unit == nullptr) return;
    *cursorX = std::round(unit->mapX);
    *cursorY = std::round(unit->mapY);
}

void StageState::ResetFacing()
{
    if (units == nullptr) return;
    for (Person* p : *units) p->facing = 4;
}

// ---- range workers ----

void StageState::ReapRangeThreads(bool wait)
{
    // Erasing returns the next entry, so the iterator advances by itself only when a thread is
    // kept.
    for (auto it = rangeThreads.begin(); it != rangeThreads.end();) {
        // A timeout of 0 merely polls, so StartRangeThread can drop finished threads without
        // stalling; with INFINITE each thread is waited for in turn.
        if (WaitForSingleObject(*it, wait ? INFINITE : 0) == WAIT_OBJECT_0) {
            CloseHandle(*it);
            it = rangeThreads.erase(it);
        } else {
            ++it;
        }
    }
}

void StageState::WaitAllRangeThread() { ReapRangeThreads(true); }
