// The battle map scene: one chapter's battle on the map of square cells, with
// its cursor, its windows, the units of both sides, the computer player, the
// battle object, the range workers and the per-map event records.
//
// The story scene makes it at the start of a chapter (or from a save), calls
// Move on every frame of its map-battle mode and Draw when it draws, and
// deletes it. It is never the main loop's current scene. Every frame one
// handler of the current mode (E_StageMode) runs.
//
// The units, the terrain, the support table, the convoy, the money, the map id,
// the cursor position and the reinforcement list belong to the story scene;
// the scene owns its cursor sprite, its windows, the battle, the computer
// player and the sub-scenes that live while their mode runs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/BaseState.h"
#include "rules/Board.h"
#include "rules/Engun.h"
#include "rules/Person.h"
#include "rules/Zahyou.h"
#include "win32/Thread.h"

class ActCursor;
struct CommandEntry;
class RangeBuilder;
struct RangeJob;
class AttackState;
class ClassUp;
class CommandWaku;
class ConfirmWaku;
class Cpu;
class Item;
class ItemChangesList;
class ItemCommandWaku;
class MapState;
class MessageWaku;
class ShienkaiwaTable;
class Shop;
class Tougijou;
class UnitList;
class YusouChange;

// An item name centred in the forecast panel whose left edge is x, squeezed
// to at most 100 pixels.
void DrawForecastItemName(int x, int y, const std::string& text);

// The modes of the map scene. Values 5, 8, 18, 26 and 29 are never modes.
enum E_StageMode : int {
    STAGE_NORMAL = 1, // free cursor (player phase) or the computer's units act
    STAGE_BATTLE = 2, // a battle or staff action runs
    STAGE_PLAYER_TURN_START = 3,
    STAGE_ENEMY_TURN_START = 4,
    STAGE_PERSON_COMMAND = 6, // unit command menu
    STAGE_TURN_COMMAND = 7,   // turn menu
    STAGE_SETTINGS = 9,
    STAGE_ATTACK_CHOICE = 10,  // target and weapon
    STAGE_SCENARIO_LABEL = 11, // the story scene runs a scenario label
    STAGE_UNIT_LIST = 12,
    STAGE_SUSPEND_CONFIRM = 13,
    STAGE_TRADE_PARTNER = 14,
    STAGE_WALK = 15, // the current unit walks its path
    STAGE_ITEM_CHOICE = 16,
    STAGE_CONVOY = 17,
    STAGE_ITEM_SELECTED = 19, // the actions of a chosen item
    STAGE_EQUIP = 20,
    STAGE_UNEQUIP = 21,
    STAGE_DISCARD = 22,
    STAGE_TRADE = 23, // the trade window is open
    STAGE_SHOP = 24,
    STAGE_SHOP2 = 25,
    STAGE_VISIT = 27, // a house or village
    STAGE_TALK = 28,
    STAGE_STATUS = 30,    // status display until a key
    STAGE_ITEM_OVER = 31, // too many items
    STAGE_MESSAGE = 32,   // queued message lines
    STAGE_SEIZE_CONFIRM = 33,
    STAGE_CLEAR = 34,
    STAGE_SUSPENDED = 35,    // farewell, then the game ends
    STAGE_ARRANGE = 36,      // arrangement before the battle
    STAGE_STAFF_CHOICE = 37, // staff target
    STAGE_HEAL_QUEUE = 38,
    STAGE_ITEM_USE = 39,
    STAGE_FOCUS_PERSON = 40, // the camera glides to the current unit
    STAGE_WARP_CELL = 41,
    STAGE_STAFF_WINDOW = 42,
    STAGE_ENGUN = 43,       // reinforcements appear
    STAGE_ENGUN_PLACE = 44, // the story scene places the next reinforcement
    STAGE_ARENA = 45,
    STAGE_CHEST = 46,
    STAGE_DOOR = 47,
    STAGE_DRAWBRIDGE = 48,
    STAGE_CLASS_CHANGE = 49,
    STAGE_DANCE = 50,
    STAGE_TRANSFORM = 51,
    STAGE_REPAIR = 52,
    STAGE_RESCUE = 53,
    STAGE_REVIVE = 54,
    STAGE_MASS_HEAL = 55,
    STAGE_EVENT_LABEL = 56, // the story scene runs a stage-event label
    STAGE_OVERVIEW = 57,    // zoomed out
    STAGE_OVERVIEW_RETURN = 58,
    STAGE_DISCARD_CONFIRM = 59,
};

// A cell that a computer unit can strike, with the outline the overlay draws
// around the set (1 left, 2 right, 4 above, 8 below missing).
struct ReachCell {
    int x = 0;
    int y = 0;
    mutable int edge = 0; // set on records already in the set
    // Ordered by x, then y; the outline code is no part of the key.
    bool operator<(const ReachCell& o) const { return x != o.x ? x < o.x : y < o.y; }
};

// One pending heal of the heal queue.
struct KaihukuEntry {
    Person* unit = nullptr;
    int amount = 0;
};

class StageState : public BaseState, public Board {
public:
    // Map ids that have rows in the map state and event-done grids, and talk lists.
    static constexpr int kGridMaps = 30;
    static constexpr int kGridValues = 20;
    static constexpr int kTalkMaps = 35;
    static constexpr int kReachSide = 100;

    // The story scene's members, in this order: its terrain pointer (copied),
    // the money, the chapter number, the army list (every unit made for the
    // campaign), the map list (the units on the map), the cursor position, the
    // convoy, the support table, the play-time counter and the reinforcements.
    StageState(MapState*& terrain, int* money, int* mapId, std::vector<Person*>* army, std::vector<Person*>* units,
               double* cursorX, double* cursorY, std::vector<std::vector<Item*>>* convoy, ShienkaiwaTable* supportTable,
               int* playTime, std::vector<Engun>* engunList);
    ~StageState() override;

    // Every unit's step, then the base step (fades, the script's "Move").
    BaseState* Move(int arg) override;
    // Runs "stage.bin" again (the story scene's reload).
    void LoadLuaLibs() override;
    void Draw() override;

    // The status display (mode 30): decide, cancel or a direction ends it.
    virtual void KeyWaitMove();

    // ---- the label hand-over (StageEvents.cpp) ----
    // Stage event n: the label "STAGE_<n>" goes to the story scene; events
    // 0-19 are marked done on the current map.
    virtual void ExeStageEvent(int n);
    // Mode 11: the story scene runs the chapter text from the label while the
    // map waits (its mode and current unit kept aside); "STAGECLEAR" first
    // lets every player unit act again.
    virtual void SetScenarioLabel(const std::string& text);
    // Mode 56: the same for a label of the support text.
    virtual void SetEventLabel(const std::string& text);

    // ---- stage events, victory and defeat (StageEvents.cpp) ----
    // Results of CheckStageEvent besides an event number 0-19.
    static constexpr int kNoStageEvent = -2147483647;
    static constexpr int kStageClear = -1;
    static constexpr int kGameOver = -2;
    // Defeat and the rout of map 0 (mode 1), then the first of the current
    // map's events 0-19 not yet done whose rule holds. Rules that only act
    // (map 16's bell, map 19's turn, map 20's bridge, map 24's dragons) give
    // no result. A map id outside 0..29 has defeat and victory only.
    int CheckStageEvent();
    // 200: whether any unit not on the player's side has shown HP left. Any
    // other id: the first unit with it has shown HP left; `def` negated when
    // no unit has it.
    bool IsCharaAlive(int charaId, bool def);
    // With `flag`: false once a unit not on the player's side with exactly
    // that name has 0 HP. Without it: true.
    bool IsNamedEnemyAlive(const std::string& name, bool flag);
    // One reinforcement per text for `turn`, appended to the story scene's list.
    void AddEngun(const std::vector<std::string>& texts, int turn);

    // ---- doors, drawbridges, chests and staff targets (StageObjects.cpp) ----
    // The kind of thing a key opens.
    enum class KeyUse { Door, Bridge, Chest };
    // Spends the key the unit opens `what` with: a thief (class 25) and, at
    // a chest, character 17 use none; a door or drawbridge takes its own key
    // first (deleted whatever its uses), else the master key loses a use
    // (deleted at its last). The key's item code (-1 for none) and its uses
    // left afterwards (-1 when deleted or none) come back for the trace.
    void UseKey(Person* unit, KeyUse what, int& keyCode, int& usesLeft);
    void DoorMove();           // mode 47
    void HanebashiMove();      // mode 48
    void TakarabakoMove();     // mode 46
    void TueChoiceMove();      // mode 42
    void WarpMasuChoiceMove(); // mode 41
    void RepairMove();         // mode 52
    void RescueMove();         // mode 53
    void ReviveMove();         // mode 54
    // Appends every player unit of the list with 0 HP.
    static void CollectFallenPersons(std::vector<Person*>& out, const std::vector<Person*>& list);
    // The first unit of the army list with that name, or null.
    Person* FindPersonByName(const std::string& name);
    // The revive window's seven rows from its scroll offset: the fallen
    // player units of the army list (each row points at its unit), empty
    // rows past the end. False when nobody has fallen.
    bool FillReviveWindow();

    // ---- unit look-ups ----
    // The first living unit whose rounded position is the rounded (x, y).
    Person* GetPersonOnMasu(double x, double y) override;
    // The first living unit of that side exactly at (x, y).
    virtual Person* GetSidePersonOnMasu(double x, double y, unsigned char side);
    // The second entry of the look-up on a cell; the same as the first.
    virtual Person* GetPersonOnMasu2(double x, double y);
    // The first unit with that character id, living or not.
    virtual Person* GetPersonFromId(int charaId);
    // Appends every unit with that character id, in list order.
    virtual void GetPersonsFromId(int charaId, std::vector<Person*>& out);
    void SetCursorToPerson(Person* unit);
    // A free cell for the unit near (x, y) (StageWalk.cpp): the first cell of
    // a widening search, from (x, y) through each cell's right, lower, left
    // and upper neighbours, that lies on the map, holds no living unit and
    // that the unit can enter (and, with inMoveRange, that the current unit
    // can reach). False after (height - 1) x (width - 1) cells.
    bool GetSpaceArroundPerson(int x, int y, int& outX, int& outY, Person* unit, bool inMoveRange);
    // The search itself over a list of cells from index start; the list grows.
    bool GetSpace(std::vector<Zahyou>& cells, unsigned start, int& outX, int& outY, Person* unit, bool inMoveRange);
    // Talk flag n (1500-1519) of the current map in the map state grid; any
    // other number leaves a trail line and sets nothing.
    void SetTalkFlag(int n, int value);
    // Every unit faces the viewer.
    void ResetFacing();
    // The map list rebuilt from the team screens' lineup (StageLineup.cpp):
    // the lineup in order, then the units of the other sides that were on it.
    void SetTeamPersons(const std::vector<Person*>& lineup);
    // The frame of a team screen that covers the map scene whole
    // (StageLineup.cpp): what drawing the scene advances each frame advances,
    // and nothing is drawn, or the scene is drawn as usual where its drawing
    // does more than the cursor's bob.
    void DrawCovered();

    // ---- construction steps ----
    // Mode 11, the computer player, the battle, the victory text, the music.
    void InitStage();
    void SetPhaseMusic();
    void MakeTalkList();

    // ---- map and battle queries (no side effects) ----
    bool IsInBattle(int charaId) const;
    bool IsNamedInBattle(const std::string& name) const;
    bool IsBossBattle(int charaId) const;
    bool IsBossDefeated(int charaId) const;
    bool IsInMoveRange(const Person* unit, int x, int y) const override;
    bool HasItemInArmy(const std::string& itemName) const;
    bool HasShienkaiwaLabel(const std::string& text, int charaA, int charaB, int level) const;
    bool IsEnterableMasu(const Person* unit, int tile, int x, int y) const;
    // 0 none, 1 a door, 2 a drawbridge beside the current unit; its cell in (x, y).
    int FindDoorBeside(int& x, int& y) const;
    bool IsFreeEnterableMasu(int x, int y, const Person* unit);

    // ---- range workers (StageRanges.cpp) ----
    // Closes the handles of finished workers; with `wait` waits for each.
    void ReapRangeThreads(bool wait);
    void WaitAllRangeThread();
    // Starts a worker that computes the unit's ranges and, with `publish`,
    // adds a computer unit's strikable cells to the reach set. A worker that
    // cannot be started runs on this thread. Main thread only: the job takes
    // its snapshot of the units here.
    void StartRangeThread(Person* unit, bool publish);
    // The job of a worker for the unit (its snapshot taken now).
    RangeJob* MakeRangeJob(Person* unit, bool publish);
    // Computes the unit's ranges on this thread (the computer phase's unit
    // about to act); waits while a worker computes the same unit.
    void CalcRange(Person* unit, bool publish);
    // The computation of a job whose unit's computing flag the caller holds.
    void CalcRange(RangeJob& job);
    // One cell of the flood (see RangeBuilder::Spread).
    static void SpreadMove(RangeBuilder& flood, double x, double y, int left);
    // Outline codes of the reach set's records (1 left, 2 right, 4 above,
    // 8 below absent), unless the overlay has been restarted since `round`.
    void SetRangeEdge();
    void SetRangeEdge(std::uint64_t round);
    // Adds cells to the reach set and grid together, unless the overlay has
    // been restarted since `round`. False when it was.
    bool PublishReach(const std::vector<Zahyou>& cells, std::uint64_t round);
    // Empties the reach set and grid (a new overlay round) and starts a
    // publishing worker for every living unit not on the player's side.
    void ResetAllRange();
    // The moved unit's ranges, and those of every unit it may have come into
    // or left the reach of, become invalid.
    void ResetRangeAround(Person* moved);
    // Units whose move reaches the cell lose their valid ranges.
    void ResetRangeNearMasu(int x, int y);
    // Empties the unit's cell lists and its walking route.
    void ClearPersonRange(Person* unit);
    // The overlay's round: advanced by every ResetAllRange.
    std::uint64_t OverlayRound() const { return overlayRound_.load(); }

    // ---- the frame step (StageMove.cpp) ----
    // The cancel key's effect in the current mode.
    void Cancel();
    // Decide and the cursor of a menu window; the chosen entry's kind says
    // what it does (1 mode and reset, 2 cancel or wait, 3 mode, 4 mode and
    // every menu reset).
    void CommandMove(CommandWaku* window);
    // The pad's L and R jumps and the start of a cursor glide.
    void CursorMove(int pad);
    // One frame of the cursor's glide, its snap and the hovered unit.
    void MoveCursor();
    // Every unit's own animation, each guarded on its own.
    void MovePeople();
    // The arrangement before the battle (mode 36).
    void ChangePositionMove();
    // Moves the camera an eighth of the way to keep the cell (in cells) at
    // x 320 and y 192..224 on the screen; offsets stop at -128. True when
    // nothing moved or an offset was held at -128.
    bool ScrollCamera(double x, double y);
    // A unit ends its move on its cell: its menu and cells go, the ranges
    // around it become stale, it has acted.
    void ArriveMasu(Person* unit);
    // Whether no living unit of the side is left to act.
    bool IsAllActionEnd(int side);
    // The next (or previous) unit of the phase's side that may still act,
    // from the unit's place in the list, with the cursor sound.
    Person* GetNextPerson(Person* unit, bool forward);
    // Whether a battle on the map may take its step this frame (the camera
    // has settled and the zoom reached 200).
    bool BattleMayStep() const { return battleMayStep_; }

    // ---- drawing ----
    void DrawMas();
    // Every unit not gone, lower units over higher ones.
    void DrawPeople();
    void DrawCursor();
    // The battle forecast of modes 10 and 37: the panel beside the target on
    // the cursor's cell, from the battle the attack choice has set up. May
    // equip the current unit's first usable item when it holds none.
    void DrawAttackForecast();
    // The ranges of the current or hovered unit, then the enemy range overlay.
    void DrawMovableMath();
    // One unit's move, attack and staff cells (mode 1 of the player phase),
    // or the warp cells of its target (mode 41). Cell locks are only tried.
    void DrawMovableMath(Person* unit);
    // One cell panel (x, y in cells) at alpha 0-255, animated from the frames
    // of image 100007, 100008 or (any other id) 100079, with border pieces
    // (1 left, 2 right, 4 above, 8 below).
    void DrawMasuModel(double x, double y, int model, int alpha, int imageId, bool animated, int edge);
    // The border pieces of the cell (x, y) that its edge bits name.
    void DrawBorderPieces(double x, double y, int edge);
    // The cells whose panels, border pieces and units may show with the
    // camera as it is: a rectangle (empty when nothing shows); what lies
    // outside it draws no pixel, so it is not sent to the kit at all.
    struct CellWindow {
        int x0 = -(1 << 30), y0 = -(1 << 30), x1 = 1 << 30, y1 = 1 << 30;
        bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    };
    CellWindow VisibleCells() const;

    // The chapter number, -1 without one.
    int MapId() const;

    // ---- the map-specific grids (map ids 0..29; reads elsewhere give 0,
    // writes are dropped) ----
    int GetMapStateValue(int mapId, int index) const;
    void SetMapStateValue(int mapId, int index, int value);
    int GetEventDone(int mapId, int index) const;
    void SetEventDone(int mapId, int index, int value);
    // The talk list of a map id 0..34; an empty one for any other id.
    std::vector<TalkEntry>& TalkList(int mapId);

    // ---- phases, the computer's turn and reinforcements ----
    // Mode 3 and mode 4, one call a frame: the 120-frame banner (the turn
    // counted and terrain heals queued on the way), then the phase begins
    // with the heal queue (mode 38).
    void PlayerTurnStartMove();
    void EnemyTurnStartMove();
    // Mode 38: the queued heals one unit at a time (the cursor on it, the
    // heal on the 30th frame, 30 frames after the shown HP has caught up);
    // then the phase goes on (the computer's with its reinforcements).
    void KaihukuMove();
    // Mode 43: the cursor on each reinforcement's cell, the story scene asked
    // to place it (mode 44), the next one; then mode 1.
    void EngunMove();
    // Mode 1 of the player's phase: the cursor, a unit chosen and sent on its
    // way, its status (decide on a foe, or Y), the enemy range overlay (X).
    void NormalMove();
    // Mode 1 of the computer's phase: its next unit that has not acted acts;
    // when none is left the player's phase starts (mode 3).
    void EnemyNormalMove();
    // One frame of the acting computer unit: picked, its decision asked until
    // made, the cursor brought to it, then the decision carried out.
    void NPCMove(Cpu* player);
    // The first living computer unit in list order that has not acted and is
    // not skipped becomes the current unit, its ranges computed at once.
    bool PickNPC(Cpu* player, const std::vector<int>& skip);
    // The cell a computer unit walks to this turn: with `toward`, (tx, ty)
    // itself when it can stand there, else the farthest cell it can reach on
    // a route to a cell its weapons reach (tx, ty) from; otherwise (and when
    // no route is found) its free cell nearest to (tx, ty); its own cell when
    // none.
    Zahyou GetNPCDestination(Person* unit, const std::vector<Zahyou>& cells, int tx, int ty, bool toward);
    // Queues a heal for every living unit of the side the phase byte names
    // that stands wounded on a fort, a gate or a throne: a fifth of its
    // maximum HP, rounded half away from zero.
    void PushTerrainHeal();
    // A route from the unit's cell, breadth first (right, left, down, up), not
    // limited by its move: with `exact` to (tx, ty) itself, else to the first
    // cell from which one of its weapons reaches (tx, ty). The cells are
    // appended end first, start last, as {x, y, cost so far, the direction
    // entered from: 2 right, 1 left, 0 down, 3 up; -1 at the start}.
    bool SearchRoute(Person* unit, std::vector<Zahyou>& route, int tx, int ty, bool exact) override;
    // The reinforcements due this turn, moved into the display queue (an
    // occupied cell puts its entry back 10 turns).
    void QueueEngun();
    // A defeated unit: a player unit's items go to the convoy; the chapter of
    // its fall, the victor's kill.
    void RemoveDefeatedPerson(Person* unit, Person* victor);
    // The map's support conversations: every pair whose level has its label
    // in the text and whose conversation of that level is not yet held.
    void SetShienkaiwaList(const std::string& text);
    // 1, 2 or 3 for a name of the three trios, else 0.
    static int GetTrioGroup(const std::string& name);
    // Exactly three living units of the current unit's trio group stand on the
    // four cells beside its target (the current unit counts when it stands
    // there); false without a group, a current unit or a target.
    bool IsTrioAttack();
    // The status panel of the mode; in mode 38 the HP window of the unit the
    // heal queue heals.
    void DrawStatus();
    // Kind 0: the panel of the hovered unit (else the current unit) near its
    // cell, 150 pixels lower when the cursor is close to it. Kind 1: the
    // unit's status and items in the staff window.
    void DrawPersonStatus(Person* unit, int kind);
    // The grid lines at the setting's alpha.
    void DrawGridLine();
    // Alpha of the grid lines for the setting (0-24): setting / 24 x 255.
    static int GridLineAlpha(int setting);
    // The terrain window of the cursor cell ("DrawChikeiWakuLua", or
    // "DrawChikeiWaku2Lua" beside the status display).
    void DrawChikeiKouka();

    // ---- attack choice and after-battle (StageAttack.cpp) ----
    // Modes 10 and 37: the target (first, then stepped with the directions),
    // the weapon or staff (Y/L back, X/R on) and the battle set up for both;
    // decide starts the battle or the staff's own mode.
    void AttackChoiceMove(bool staff);
    // The weapon keys of the attack choice; true when a key changed it.
    bool AttackItemChoiceMove(bool staff);
    // The target cursor over a list (dance targets, trade partners).
    void TargetChoice(std::vector<Person*>& list);
    // Modes 50 and 51: the dance or transformation target, then the action.
    void DanceChoiceMove();
    // Mode 28: the listener of the unit's talk list, then the talk.
    void TalkMove();
    // The end of mode 2: weapon experience, broken weapons, the dropped item,
    // both units settled; then messages (32), too many items (31) or mode 1.
    void AfterBattleMove();

    // ---- unit and turn commands (StageCommands.cpp) ----
    // The unit command menu for the unit's cell, in menu order.
    std::vector<CommandEntry> UnitMenuEntries(Person* unit);
    void PersonCommandMove(); // mode 6
    void TurnCommandMove();   // mode 7
    void MessageMove();       // mode 32
    void ItemOverMove();      // mode 31
    void EquipItemMove();     // mode 20
    // Mode 12: the unit list, made on the first frame and deleted when it is
    // done (back to mode 1) (UnitList.cpp).
    void UnitListMove();

    // ---- items, trade and convoy (StageItems.cpp) ----
    // Mode 16: the item window filled with the unit's items whenever it holds
    // no rows (the unit menu again when the unit holds none), then its cursor.
    void ItemChoiceMove();
    // Decide (mode 19) and the cursor of an item window, with wrap.
    void ItemWakuMove(ItemCommandWaku* window);
    // The actions offered for one of the unit's items, in menu order: equip
    // or use, unequip, trade, convoy, discard.
    std::vector<CommandEntry> ItemMenuEntries(Person* unit, Item* item);
    void ItemSelectedMove(); // mode 19
    void RemoveEquipMove();  // mode 21
    void ItemDisposeMove();  // mode 22
    // Mode 39: once the menus and the item window have closed, the item at
    // the item window's cursor does what its name says (traced "stage use
    // C"); a name it does not know goes back to the item list.
    void ItemUseMove();
    void ItemChangeMove(); // mode 14
    // Mode 17: the convoy window until the player leaves it, then the cancel
    // step (back to the unit menu).
    void YusouMove();
    // Mode 27, after the unit's arrival: the event of its cell's layer-3
    // value (traced "stage visit X Y V"); a value of 500-999 once.
    void VisitMove(Person* unit);

    // ---- the route, the walk and the focus (StageWalk.cpp) ----
    // The route of a player or computer unit to (x, y), one of its move cells
    // that no living unit holds: a cheapest path, tried right, left, down, up.
    void PersonNormalMove(Person* unit, int x, int y);
    // Depth first from (cx, cy); `left` is the most movement that can be left
    // on the target. The path holds the steps taken, start cell excluded.
    bool SearchPath(int tx, int ty, int cx, int cy, std::deque<Zahyou>& path, int left, int move);
    // The move cost of the path's cells for the unit's class.
    int GetMoveCost(Person* unit, std::deque<Zahyou> path);
    // Mode 15: a step of the current unit's route a frame; at its end the
    // unit menu (player phase) or the computer's decision.
    void WalkMove();
    // Mode 40: the cursor glides onto the current unit, which then ends its turn.
    void FocusPersonMove();

    // ---- the mode, for the story scene and the team screens ----
    // The current mode (E_StageMode).
    int Mode() const { return mode; }
    // The story scene's script starts the battle: the player's phase begins.
    void StartBattle();
    // Back to the free cursor (a battle resumed from a save, a suspend save
    // that failed).
    void ResumeFreeCursor();
    // The story scene has placed a reinforcement: on to the next one.
    void EngunPlaced();
    // The label the story scene ran has ended: the mode and the current unit
    // kept for it come back. Nothing outside the two hand-over modes.
    void EndLabel();
    // A sixth item for the unit: the discard choice with the unit as the
    // current unit. The mode it leaves comes back for ReturnFromItemOver.
    int OpenItemOver(Person* unit);
    // Once the discard choice has closed (false while it is open), the mode
    // it left.
    bool ReturnFromItemOver(int leftMode);
    // The team screens: the arrangement of the map (or the status display
    // opened from it) runs one frame; leaving it hands the map back to the
    // story scene with no current unit.
    void ArrangeFrame();
    void LeaveArrangement();
    // For the tests: the scene put into a mode, as its steps would leave it;
    // with a unit, that unit is the current one.
    void EnterMode(int m) { mode = m; }
    void EnterMode(int m, Person* current)
    {
        mode = m;
        currentPerson = current;
    }
    // ... and the mode its nested step returns to (a status display, the heal
    // queue, a label run from a battle).
    void EnterMode(int m, Person* current, int returnMode)
    {
        EnterMode(m, current);
        savedMode = returnMode;
    }

    // ---- the label hand-over, for the story scene ----
    // The label the scene hands over (modes 11 and 56); empty when none.
    const std::string& Label() const { return label; }
    // The label, taken: the scene holds none afterwards.
    std::string TakeLabel();
    // The mode and the current unit kept while a nested step or a label runs.
    int SavedMode() const { return savedMode; }
    Person* SavedPerson() const { return savedPerson; }

    // ---- what the scene shows and plays, for the story scene ----
    int PlayerMusic() const { return playerMusic; }
    int EnemyMusic() const { return enemyMusic; }
    const std::string& VictoryText() const { return victoryText; }
    // Frames left of the cursor's glide; 0 when it rests on a cell.
    int GlideFrames() const { return glideFrames; }
    // The zoom kept for the return from a map battle or the overview.
    double SavedZoom() const { return savedZoom; }
    // The computer's last decision (8: none pending).
    int CpuDecision() const { return cpuDecision; }
    // The cells of the unit it chose to act on and of its move ({-1, -1}
    // when it stays).
    std::pair<int, int> CpuTargetCell() const { return {cpuTargetX, cpuTargetY}; }
    std::pair<int, int> CpuMoveCell() const { return {cpuMoveX, cpuMoveY}; }
    // The unit whose status the status display shows.
    Person* StatusPerson() const { return statusPerson; }
    // The sub-scenes while their modes run (null otherwise), and the queued
    // message lines with the window that shows them.
    Shop* ShopScene() const { return shop; }
    Tougijou* ArenaScene() const { return arena; }
    UnitList* UnitListScene() const { return unitList; }
    MessageWaku* MessageWindow() const { return message; }
    const std::vector<std::string>& MessageQueue() const { return messageQueue; }

    // ---- the story scene's lists as the scene holds them ----
    // Every map id's talk list (35 of them).
    const std::vector<std::vector<TalkEntry>>& TalkLists() const { return talkLists; }
    std::vector<Person*>* ArmyList() const { return fallenUnits; }
    std::vector<Engun>* EngunList() const { return engunList; }
    std::vector<std::vector<Item*>>* Convoy() const { return convoy; }
    // The lock the computer player thinks under.
    CRITICAL_SECTION* CpuLock() { return &locks[0]; }
    // The range workers not yet reaped.
    std::size_t RangeThreadCount() const { return rangeThreads.size(); }
    // For the tests: a thread reaped and waited for with the scene's workers.
    void AdoptRangeThread(HANDLE thread) { rangeThreads.push_back(thread); }

    // ---- the turn, the phase, the overlay and the queues ----
    unsigned Turn() const { return turn; }
    // 1 in the player's phase, 0 in the computer's.
    int Phase() const { return phase; }
    // Frames of the phase banners, the reinforcement display and the farewell.
    int PhaseCounter() const { return phaseCounter; }
    // The heals that mode 38 shows one by one.
    const std::vector<KaihukuEntry>& HealQueue() const { return healQueue; }
    // The reinforcements that mode 43 shows, and the one the story scene
    // places now (mode 44; null when the queue has no such entry).
    const std::vector<Engun>& EngunQueue() const { return engunQueue; }
    const Engun* PendingEngun() const;
    // Whether the enemy range overlay is shown, and whether its workers have
    // been started since the units last changed.
    bool EnemyRangeShown() const { return enemyRange != 0; }
    bool RangesStarted() const { return rangesStarted != 0; }
    // The overlay's workers started, unless they have been since the units
    // last changed.
    void StartRangesOnce();
    // The units changed: the overlay's workers start again when it is next
    // needed.
    void MarkRangesStale() { rangesStarted = 0; }
    // The reach set and grid as the workers left them (read once they have
    // been waited for).
    const std::set<ReachCell>& ReachSet() const { return reachSet; }
    std::span<const unsigned char, kReachSide * kReachSide> ReachGrid() const { return reachGrid; }

    // ---- for the tests: the scene put into a state its steps would leave ----
    // The phase (1 player, 0 computer), the turn and the frame of the phase's
    // banner or display.
    void EnterPhase(int side) { phase = static_cast<unsigned char>(side); }
    void EnterPhase(int side, unsigned turnNumber)
    {
        EnterPhase(side);
        turn = turnNumber;
    }
    void EnterPhase(int side, unsigned turnNumber, int frame)
    {
        EnterPhase(side, turnNumber);
        phaseCounter = frame;
    }
    // The heal queue holding these heals, from its first.
    void EnterHeals(std::vector<KaihukuEntry> heals);
    // Mode 44: the story scene to place entry `index` of this queue.
    void EnterEngunPlace(std::vector<Engun> queue, int index);
    // The enemy range overlay shown or not, its workers counted as started or
    // not, and its reach set and grid holding these cells.
    void EnterOverlay(bool shown, bool started, const std::set<ReachCell>& reach = {});

    // ---- the windows and the sub-scenes ----
    // The unit and turn menu, the item actions, the item list and the staff
    // list, all the scene's own; the confirmation, the trade and convoy
    // windows and the class change (null unless their mode runs).
    CommandWaku* CommandWindow() const { return commandWindow; }
    CommandWaku* ItemActionWindow() const { return itemActionWindow; }
    ItemCommandWaku* ItemWindow() const { return itemWindow; }
    ItemCommandWaku* StaffWindow() const { return staffWindow; }
    ConfirmWaku* ConfirmWindow() const { return confirm; }
    ItemChangesList* TradeWindow() const { return trade; }
    YusouChange* ConvoyWindow() const { return convoyWindow; }
    ClassUp* ClassChange() const { return classUp; }
    // For the tests: the sub-scene that the current mode's step would have
    // opened, the scene's from now on; the one open is deleted (null: none
    // stays open).
    void EnterConfirm(ConfirmWaku* window);
    void EnterTrade(ItemChangesList* window);
    void EnterConvoy(YusouChange* window);
    void EnterClassChange(ClassUp* change);

    // ---- the map, the cursor, the units, the computer player, the battle ----
    MapState* Terrain() const { return terrain; }
    // The blinking cursor sprite; the cursor's position in cells (the story
    // scene's two values).
    ActCursor* Cursor() const { return cursor; }
    const double* CursorX() const { return cursorX; }
    const double* CursorY() const { return cursorY; }
    // Every unit on the map (the story scene's list).
    std::vector<Person*>* Units() const { return units; }
    // The living unit under the cursor (refreshed every frame), and the unit
    // being commanded or acting (null when none).
    Person* HoveredPerson() const { return hoveredPerson; }
    Person* CurrentPerson() const { return currentPerson; }
    Cpu* Computer() const { return cpu; }
    AttackState* Battle() const { return battle; }
    // For the tests: the unit under the cursor as the frame step finds it.
    void EnterHover(Person* unit) { hoveredPerson = unit; }

private:
    // The save's archive writes and reads the mode with the other saved members.
    template <class Ar>
    friend void serialize(Ar& ar, StageState& s, unsigned version);

    // The terrain, the cursor sprite and position, the unit list (the story
    // scene's but the sprite); the unit under the cursor and the unit being
    // commanded; the computer player and the battle, both the scene's own.
    MapState* terrain = nullptr;
    ActCursor* cursor = nullptr;
    double* cursorX = nullptr; // cells
    double* cursorY = nullptr;
    std::vector<Person*>* units = nullptr; // every unit on the map
    Person* hoveredPerson = nullptr;
    Person* currentPerson = nullptr;
    Cpu* cpu = nullptr;
    AttackState* battle = nullptr;

    // The story scene's play time, money, chapter number, army list, convoy,
    // support table and reinforcement list; the map-specific grids and talk
    // lists.
    int* playTime = nullptr; // the story scene's play-time frames
    int* money = nullptr;
    int* mapId = nullptr; // the chapter number
    int mapStateGrid[kGridMaps][kGridValues] = {};
    int eventDoneGrid[kGridMaps][kGridValues] = {};
    std::vector<std::vector<TalkEntry>> talkLists;
    std::vector<Person*>* fallenUnits = nullptr;       // the story scene's army list
    std::vector<std::vector<Item*>>* convoy = nullptr; // seven lists
    ShienkaiwaTable* supportTable = nullptr;
    std::vector<Engun>* engunList = nullptr;
    // The computer player's, the one handed to the units' surroundings, the
    // reach set's, the reach grid's, and one that is never entered.
    CRITICAL_SECTION locks[5];
    std::vector<HANDLE> rangeThreads;

    // The turn, the phase and its frame counter; the heal queue; the overlay's
    // state, reach set and grid; the reinforcement display's queue.
    unsigned turn = 0;
    unsigned char phase = 1; // 1 player, 0 computer
    int phaseCounter = 0;
    std::vector<KaihukuEntry> healQueue;
    unsigned char rangesStarted = 0;
    unsigned char enemyRange = 0; // the enemy range overlay is shown
    std::set<ReachCell> reachSet;
    unsigned char reachGrid[kReachSide * kReachSide] = {}; // cell (x, y) at x * 100 + y
    std::vector<Engun> engunQueue;
    int engunIndex = 0;

    // The four windows, the confirmation; the trade and convoy windows and
    // the class change while their modes run.
    CommandWaku* commandWindow = nullptr;
    CommandWaku* itemActionWindow = nullptr;
    ItemCommandWaku* itemWindow = nullptr;
    ItemCommandWaku* staffWindow = nullptr;
    ConfirmWaku* confirm = nullptr;
    ItemChangesList* trade = nullptr;
    YusouChange* convoyWindow = nullptr;
    ClassUp* classUp = nullptr;

    int mode = 0; // E_StageMode
    int savedMode = 0;
    std::string label; // scenario or stage-event label for the story scene
    Person* savedPerson = nullptr;
    // The cursor's glide, the blink of the drawing, the computer's last
    // decision, the two phases' music, the victory condition, the places in
    // the heal and reinforcement displays, and the zoom kept for the return
    // from a map battle or the overview (-1.0 when none is kept).
    int glideDirection = 0; // 0 none, 1 up, 2 down, 3 right, 4 left, 5-8 diagonals
    int glideFrames = 0;
    int blinkCounter = 0; // 0..127
    int cpuDecision = 0;  // 8: none pending
    std::string victoryText;
    RECT victoryBox{}; // where this frame's victory condition stands (empty when it is not drawn)
    int playerMusic = 0;
    int enemyMusic = 0;
    int healIndex = 0;
    int healCounter = 0;
    int engunCounter = 0;
    double savedZoom = -1.0;
    // The unit whose status mode 30 shows; the computer's chosen target and
    // cells; the shop, unit list and arena while their modes run; the queued
    // message lines and the window that shows them.
    Person* statusPerson = nullptr;
    int cpuTargetX = 0;
    int cpuTargetY = 0;
    int cpuMoveX = 0;
    int cpuMoveY = 0;
    Person* cpuTarget = nullptr;
    Shop* shop = nullptr;
    UnitList* unitList = nullptr;
    std::vector<std::string> messageQueue;
    MessageWaku* message = nullptr;
    Tougijou* arena = nullptr;
    // Whether event n of map m fires now; acts for the rules that give no
    // result and marks the events a firing rule excludes.
    bool StageEventFires(int m, int n);
    // The scene's battle, once it has its two fighters.
    void DrawBattle();
    // Mode 36: the marker on the unit being moved.
    void DrawArrangeMarker(Person* unit);
    // Advanced under the reach-set lock by every ResetAllRange.
    std::atomic<std::uint64_t> overlayRound_{0};
    // The confirmation window was closed with cancel this frame.
    bool confirmCancelled_ = false;
    bool battleMayStep_ = false;

    // The mode table (StageModes.cpp): one row per mode with what it runs.
    using ModeHandler = void (StageState::*)();
    // Where a mode's own picture goes in the frame.
    enum class Drawn { None, Cover, UnderLists, OverLists, OverAll };
    static constexpr unsigned kRunsLabel = 1, kFreeCursor = 2, kHidesMarks = 4, kHidesPanels = 8, kHidesStatus = 16,
                              kBattleRuns = 32, kStatusDisplay = 64, kStaffList = 128, kHealBar = 256,
                              kFallenList = 512, kTargetItems = 1024, kZoomHelp = 2048, kEndsGame = 4096,
                              kNoHoverRanges = 8192, kRests = 16384, kUnitCells = 32768, kWarpCells = 65536,
                              kForecast = 131072, kEnemyBanner = 262144;
    // The question of a confirmation mode, and the mode each answer leads
    // to (0: the cancel key's effect).
    struct ConfirmAsk {
        const char* message = "";
        const char* first = "";
        const char* second = "";
        unsigned char cursor = 0;
        int yes = 0;
        int no = 0;
    };
    struct ModeRow {
        int mode = 0;
        ModeHandler step = nullptr;     // on each frame, before the stage events
        ModeHandler lateStep = nullptr; // on each frame, after them
        ModeHandler cancel = nullptr;   // the cancel key
        ModeHandler draw = nullptr;     // the mode's own picture
        Drawn drawn = Drawn::None;
        unsigned traits = 0;
        const ConfirmAsk* ask = nullptr; // the confirmation window it opens
    };
    static const ModeRow kModes[];
    // The questions of the confirmation modes: suspend, seize, discard, and
    // the farewell of mode 35, whose answer is never read.
    static const ConfirmAsk kAsks[4];
    // The row of a mode; an empty row for a value that is no mode.
    static const ModeRow& ModeRowOf(int mode);
    // Whether the current mode has all of the traits.
    bool ModeHas(unsigned traits) const { return (ModeRowOf(mode).traits & traits) == traits; }

    // The mode steps before and after the stage events.
    void ModeStep();
    void LateModeStep();
    void BattleStep();
    void ConfirmStep();
    void MassHealStep();
    void ClassChangeStep();
    // Modes 24 and 25, and mode 45 (StageShop.cpp).
    void ShopStep();
    void ArenaStep();
    // The shop's sold-out word: the last value of the map's row of the
    // event-done grid; null for a map without a row.
    int* ShopSoldOutWord();
    // SetShuui for the unit with the map's tables; the unit menu restored.
    void SetShuuiOf(Person* unit);
    // AttackState::SetBattle for the current unit and its target.
    void SetBattleOfCurrent(bool staff);
    // The bodies of PersonNormalMove and WalkMove, inside their guards.
    void NormalRoute(Person* unit, int x, int y);
    void WalkStep();
    void RestoreUnitMenu();
    // The steps of modes 1, 9, 15, 10, 37, 34 and 27.
    void NormalStep();
    void SettingsStep();
    void FollowWalkStep();
    void AttackChoiceStep();
    void StaffChoiceStep();
    void ClearStep();
    void VisitStep();
    // The late steps of modes 57 and 58: the zoom out and back.
    void OverviewStep();
    void OverviewReturnStep();
    // The cancel key in one mode or a group of modes.
    void CancelNormal();
    void CancelPersonCommand();
    void CancelTurnCommand();
    void CancelSettings();
    void CancelStaffWindow();
    void CancelUnitAction();
    void CancelSuspendConfirm();
    void CancelTradePartner();
    void CancelItemSelected();
    void CancelStatus();
    void CancelSeizeConfirm();
    void CancelWarpCell();
    void CancelRepair();
    void CancelRevive();
    void CancelOverview();
    void CancelTrade();
    // The pictures of single modes (StageDraw.cpp).
    void DrawArenaScreen();
    void DrawShopScreen();
    void DrawPlayerTurnBanner();
    void DrawEnemyTurnBanner();
    void DrawTurnBanner(int imageId);
    void DrawTradeWindow();
    void DrawConvoyWindow();
    void DrawSettingsPanel();
    void DrawItemOverCaption();
    void DrawQueuedMessage();
    void DrawArrangeMark();
    void DrawClassChange();

    // Mode 23: the trade window of the current unit and its target.
    void TradeStep();
    // The victory condition, the modes that hide it.
    void DrawShouriJouken();
    // The layer-5 models of map 17 over the units.
    void DrawLayer5Models();
    // The open windows of the current mode.
    void DrawWindows();
    // The sub-scenes of modes that are still open.
    void DeleteSubScenes();
    std::vector<TalkEntry> noTalk_;
};
