// The story scene: the one scene that runs the campaign. It owns the
// chapter's terrain model and map scene, the campaign's units, convoy, money,
// flags and per-chapter counters, and the support table.
//
// Each frame it either runs the chapter's scenario text one line at a time
// (message lines with a typewriter, label lines, command lines of three
// letters), waits on a timed step, or hands the frame to the map scene and
// watches its mode: a scenario label or a stage event asked for by the map
// scene runs here, and at the end of that text the battle goes on.
//
// The class spans several files, one per capability: PlayState.cpp (life
// cycle, the frame step, chapter flow), Scenario.cpp (texts, lines, labels,
// the dispatcher), ScenarioCommands.cpp (the commands), StoryUnits.cpp (units
// and items for the story), StoryDraw.cpp (drawing).
#pragma once

#include <string>
#include <vector>

#include "core/BaseState.h"
#include "rules/Engun.h"

class Effect;
class Item;
class MapState;
class Person;
class SaveLoadGamanState;
class ShienkaiwaTable;
class StageState;
class Team;

// The play modes of the story scene.
enum E_PlayMode : int {
    PLAY_RUN = 0,       // script lines run
    PLAY_MESSAGE = 1,   // a whole message line is shown: decide or X goes on
    PLAY_TYPING = 2,    // a message line is being typed
    PLAY_GAME_OVER = 4, // 600-frame game-over animation, then 15
    PLAY_SAVE = 5,      // the save scene runs
    PLAY_STAFF_ROLL = 6,
    PLAY_WALK = 7,          // units walk, the camera and the zoom ease
    PLAY_GLIDE = 9,         // the map cursor glides to its target
    PLAY_MAP_SUB_MODE = 10, // the map scene runs its item-discard choice
    PLAY_STAGE_CLEAR = 11,  // stage-clear banner
    PLAY_TITLE_CARD = 12,   // the chapter's title card
    PLAY_TEAM = 13,         // team screens
    PLAY_GLIDE_TO_TEAM = 14,
    PLAY_TO_TITLE = 15, // the next decide returns to the title
    PLAY_HALT = 16,     // nothing runs until the soft reset
    PLAY_ENDING_RECORDS = 17,
    PLAY_BATTLE_RECORDS = 18,
    PLAY_MAP_BATTLE = 20, // the map scene runs
};

// Frames for which decide, cancel, L and R held together return to the title
// (the soft reset); one count for every scene.
extern int gSoftResetHold;

// The text id read for a scenario text id: in English mode the chapter texts
// 10000-10102 are read 2000 above, and the support text 11000 at 12900.
int GetScenarioTextId(int id);
// Splits a text into words at every blank, carriage return and line feed: each
// of them ends the current word, which is kept even when empty; the last word
// is kept only when it is not empty.
void SplitWords(const std::string& text, std::vector<std::string>& words);

class PlayState : public BaseState {
public:
    static constexpr int kChapters = 35;
    static constexpr int kFlags = 100;
    static constexpr int kConvoyLists = 7;
    static constexpr int kTitleCardFrames = 300;
    static constexpr int kGameOverFrames = 600;
    static constexpr int kEndingsTextId = 10034;

    // A new campaign: chapter 0's title card, then its text from "START".
    PlayState();
    ~PlayState() override;

    BaseState* Move(int arg) override;
    // Runs "play.bin" again, then the terrain model's and the map scene's reload.
    void LoadLuaLibs() override;
    void Draw() override;
    // Waits for the map scene's range workers.
    void JoinWorkers() override;
    // The next chapter (the side story after a slow chapter 14), its title card.
    virtual void GoNextStage();

    // ---- chapter flow ----
    // (Re)starts the current chapter: army, text from "START", terrain, map scene.
    void StartChapter();
    // A new terrain model and map scene for the current chapter in place of
    // the old ones, as a chapter starts them.
    void MakeMapScene();

    // ---- saves ----
    // The save scene in save mode and its record of the campaign as it stands.
    void MakeSaveScene();
    // Takes over what a load built into the record (its units, convoy, map
    // scene and values) and goes on: the battle of a resumed suspend save,
    // the next chapter after a save between chapters, the team screens after
    // one made there.
    void StartFromSaveData(SaveData& record, bool resume);
    // Deletes the save scene and its record.
    void DeleteSaveScene();
    // Runs the current script line (a command, a label, or a message line typed).
    void MoveRunAndMessageWait();

    // ---- scenario texts (Scenario.cpp) ----
    // Loads TEXT id of the texts library as the chapter text and starts it
    // (at the label when one is given and found).
    void SetDataFromResource(int id);
    void SetDataFromResource(int id, const std::string& label);
    // Starts another text (the chapter text again, or the support text) at a label.
    void RunText(const std::string& text, const std::string& label);
    // Splits the active text into the lines, from the label's line when found.
    void SetAllLines(const std::string& label);
    // Jumps forward to a label line; nothing when none follows.
    void SetLine(const std::string& label);
    // Runs one command line.
    void ExeCommand(const std::string& line);
    // The IF and FI blocks.
    void IfPerson(const std::string& line);
    // Portraits: the code's position takes the name and speaks; the code's
    // position is emptied.
    void SetPersonImg(const std::string& code, const std::string& name);
    void ErasePersonImg(const std::string& code, const std::string& line);

    // ---- units and items of the story (StoryUnits.cpp) ----
    // A unit from the character table: computer side, behaviour type 0; with
    // `add` in the lineup and on the map list. Null for an unknown name.
    Person* MakePersonFromName(const std::string& name, int level, bool add);
    // A unit from a unit text "name x,y [type [level [display name]]]", placed
    // on its cell (or the nearest free one) and added to the army list.
    Person* MakeCharaOnMap(const std::string& text, bool add);
    // The last unit of the army list with that character name (living only when asked).
    Person* FindPersonFromName(const std::string& name, bool living);
    // An item code: a number when the text begins with a digit, else by item name.
    int GetItemCode(const std::string& text);
    // A new item of the code for the unit; a sixth item of a player unit opens
    // the map scene's discard choice.
    void GiveItem(Person* unit, int code, bool drop);
    // Every unit of the army list with that character name (display name), in order.
    std::vector<Person*> FindPersonsFromCharaName(const std::string& name);
    std::vector<Person*> FindPersonsFromName(const std::string& name);
    // A scripted walk: "name x,y [speed]" to the free cell nearest (x, y) for
    // the unit (0.15 cells a frame unless a speed above 0 is given); with
    // `wait` the script waits in mode 7. A box names a unit not found, or one
    // with no free cell.
    void MovePerson(const std::string& text, bool wait);
    // Mode 7's step: the camera, the walks and the zoom. True when all have
    // arrived (the mode is then 0); false ends the frame.
    bool MoveWalks();
    // One step of the zoom toward its target (a fifth of the way, the view
    // set again); false when it did not change.
    bool EaseZoom();
    // YKR's label: "ENDING_1" to "ENDING_5" by the army, the convoy and the
    // chapter's talk flags 0 and 1.
    std::string EndingLabel();

    // ---- the campaign's end and the class introduction (StoryEnding.cpp) ----
    // The record texts: a row's chapter title, a chapter's turns and time
    // (empty when it has no turns), the total of the campaign. Counters that
    // hold unset memory of an old save (3452816845 or more) are set right first.
    std::string GetChapterRowTitle(int row) const;
    std::string GetChapterRecord(int chapterIndex);
    std::string GetTotalRecord();
    // The title's class introduction: one sample unit per class 0-29, each
    // with its caption, then its idle and its sample strike.
    static constexpr int kIntroClasses = 30;
    void MakeJobIntroList();
    void MoveJobIntro();
    bool IsJobIntroEnd() const;
    void DrawJobIntro();

    // ---- drawing (StoryDraw.cpp) ----
    // The 35 chapter titles and the staff roll's sections.
    void InitTitles();
    void DrawChapterNumber(int chapterNumber, bool sideStory);
    void DrawTatie(int position, const std::string& portraitName, double& alpha, double speaking);
    void DrawNameTag(int position, const std::string& portraitName);

    // The chapter's map scene and terrain model (null before the first chapter).
    StageState* Stage() const { return stage; }
    MapState* Terrain() const { return terrain; }

    // ---- members, in order ----
    struct Portrait {
        std::string name;
        double alpha = 0.0;
        double speaking = 0.0; // 1.0 while this portrait speaks
    };
    enum PortraitPosition { LEFT = 0, RIGHT = 1, CENTRE = 2 };

    std::vector<Effect*> effects; // owned; an entry is deleted and nulled when done
    unsigned totalFrames = 0;     // frames since the campaign began
    unsigned chapterFrames[kChapters] = {};
    int chapterTurns[kChapters] = {};
    int waitFrames = 0;   // TIM, SLP
    bool showMap = false; // the map scene runs and is drawn under the story
    bool messageShown = false;
    int chapter = 0;
    unsigned lineIndex = 0;
    double typed = 0.0; // bytes of the message line revealed
    unsigned linesRead = 0;
    int reservedNumber = 0;
    int money = 1000;
    int* background = nullptr; // a general image's handle, or null
    Portrait portraits[3];     // left, right, centre
    std::vector<std::string> lines;
    std::vector<Person*> mapList; // the units on the current map
    std::vector<Person*> army;    // every unit made for the campaign
    std::vector<Engun> reinforcements;
    int savedMode = PLAY_TITLE_CARD; // the mode after mode 10
    int mode = PLAY_TITLE_CARD;      // E_PlayMode
    int savedStageMode = 0;          // the map scene's mode after mode 10
    std::string activeText;
    std::string chapterText;
    std::string reservedText;
    std::string currentLine;
    MapState* terrain = nullptr; // owned
    StageState* stage = nullptr; // owned
    double glideTargetX = 0.0, glideTargetY = 0.0;
    double glideX = 0.0, glideY = 0.0; // the map cursor, shared with the map scene
    int cameraTargetX = 0, cameraTargetY = 0;
    std::vector<std::vector<Item*>> convoy;
    int flags[kFlags] = {};
    ShienkaiwaTable* supportTable = nullptr; // owned
    int counter = 0;                         // title card, stage-clear banner, ending records
    SaveLoadGamanState* saveScene = nullptr;
    SaveData* saveRecord = nullptr;
    Team* team = nullptr;
    int zoomTarget = 0;
    int pendingZoom = 0;
    int gameOverCounter = 0;
    // The ending's roll: fade counter, scroll counter (the battle record
    // screen's, stepped against the limit), limit, and the unit shown.
    int rollFade = 0, rollScroll = 0, rollLimit = 0;
    unsigned rollUnit = 0;
    std::vector<std::string> recordRows;
    std::vector<std::string> chapterTitles;
    unsigned staffSection = 0;
    int staffCounter = 0;
    std::vector<std::vector<std::string>> staffSections;
    std::vector<Person*> introUnits; // owned
    unsigned introIndex = 0;
    int introFrame = 0, introCounter = 0;
    double introPos[4] = {};
    std::string supportText; // TEXT 11000 (12900 in English)
    std::vector<Person*> departed;

    // The dispatch table of ExeCommand (ScenarioCommands.cpp).
    using CommandHandler = void (PlayState::*)(const std::string& line);
    struct Command {
        const char* code;
        CommandHandler run; // null: the command does nothing in this build
    };
    static const Command kCommands[];

private:
    BaseState* MoveFrame(int arg);
    BaseState* MoveMapBattle(int arg);
    // Map mode 44: the map scene's current reinforcement entry is placed on
    // the map list; an entry whose unit cannot be made is passed over. The
    // map goes back to mode 43 either way.
    void PlaceEngun();
    void MoveEffects();
    // The per-frame work shared by the script modes; without the hand-over to
    // the map when the scene waits for decide to return to the title.
    void GeneralStep(int arg);
    void HandOverToMap();
    // The army and the convoy handed to the map battle, as trace lines.
    void TraceHandOver();
    // The trace lines of the two modes, after each frame's work.
    void TraceModes();

    void DrawStoryScreen();
    void DrawTitleCard();

    // ---- the campaign's end (StoryEnding.cpp) ----
    void InitStaffSections();
    // Mode 5: the save scene runs with the save record until the player leaves it.
    void MoveSaveScreen();
    // A frame of the save scene (made when absent, run with the save record);
    // true once the player has left it and it and its record are deleted.
    // Mode 5 and the team screens' save (mode 13) share it.
    bool MoveSaveScene();
    // Modes 17, 18 and 6, one frame each.
    void MoveEndingRecords();
    void MoveBattleRecords();
    void MoveStaffRoll();
    // The index of the first unit of the player's side in the army list from
    // `from` on; -1 when none.
    int NextPlayerUnit(std::size_t from) const;
    void DrawPlayRecords();
    void DrawSensekiScreen();
    void DrawStaffRoll();
    void CmdSave(const std::string& line);
    void CmdRecords(const std::string& line);

    // ---- commands (ScenarioCommands.cpp); each takes its whole line ----
    void CmdShowMap(const std::string& line);
    void CmdHideMap(const std::string& line);
    void CmdBackground(const std::string& line);
    void CmdNoBackground(const std::string& line);
    void CmdHideMessage(const std::string& line);
    void CmdMusic(const std::string& line);
    void CmdStopMusic(const std::string& line);
    void CmdSoundEffect(const std::string& line);
    void CmdStageMusic(const std::string& line);
    void CmdPortrait(const std::string& line);
    void CmdErasePortrait(const std::string& line);
    void CmdIf(const std::string& line);
    void CmdSkip(const std::string& line);
    void CmdSkipChapter(const std::string& line);
    void CmdWait(const std::string& line);
    void CmdGameOver(const std::string& line);
    void CmdHalt(const std::string& line);
    void CmdToTitle(const std::string& line);
    void CmdMakeUnit(const std::string& line);
    void CmdMakePlayerUnit(const std::string& line);
    void CmdCursor(const std::string& line);
    void CmdGiveItem(const std::string& line);
    void CmdFlag(const std::string& line);
    void CmdTalkFlag(const std::string& line);
    void CmdFadeIn(const std::string& line);
    void CmdFadeOut(const std::string& line);
    void CmdMapFadeIn(const std::string& line);
    void CmdMapFadeOut(const std::string& line);
    void CmdMoney(const std::string& line);
    void CmdNothing(const std::string& line);
    void CmdShake(const std::string& line);
    void CmdStageClear(const std::string& line);
    void CmdNextChapter(const std::string& line);
    void CmdFront(const std::string& line);
    void CmdBattleStart(const std::string& line);
    void CmdBoss(const std::string& line);
    void CmdTeam(const std::string& line);
    // (StoryTeam.cpp) HTI: HT2, then the glide to the leader (mode 14).
    void CmdTeamIntro(const std::string& line);
    // Mode 14: the cursor glides, the camera and the zoom ease; then 13.
    void MoveGlideToTeam();
    // Mode 13: the team screens, or the save scene they asked for; their
    // battle start ends them (mode 0).
    void MoveTeamScreens();
    void DrawTeamScreens();
    // (ScenarioWalk.cpp)
    void CmdWalk(const std::string& line);
    void CmdWalkOn(const std::string& line);
    void CmdWalkTo(const std::string& line);
    void CmdWaitWalks(const std::string& line);
    void CmdCamera(const std::string& line);
    void CmdCloseUp(const std::string& line);
    void HideMessageAndPortraits();
    // (ScenarioUnitCommands.cpp)
    void CmdDepart(const std::string& line);
    void CmdRetreatOthers(const std::string& line);
    void CmdRetreatAll(const std::string& line);
    void CmdRevive(const std::string& line);
    void CmdDefeat(const std::string& line);
    void CmdDefeatEnemy(const std::string& line);
    void CmdToEnemy(const std::string& line);
    void CmdToPlayer(const std::string& line);
    void CmdBehaviour(const std::string& line);
    void CmdBonusExp(const std::string& line);
    void CmdNoBoss(const std::string& line);
    void CmdFacing(const std::string& line);
    void CmdGiveDropItem(const std::string& line);
    void CmdGiveBattleItem(const std::string& line);
    void CmdEquip(const std::string& line);
    void CmdEquipNew(const std::string& line);
    void CmdConvoyItem(const std::string& line);
    void CmdTakeItem(const std::string& line);
    void CmdDragonWakes(const std::string& line);
    void CmdDragonFalls(const std::string& line);
    void CmdLuckRunsOut(const std::string& line);
    void CmdReloadChara(const std::string& line);
    void CmdBlessing(const std::string& line);
    void CmdBattlePortrait(const std::string& line);
    void CmdRing(const std::string& line);
    void CmdEnding(const std::string& line);
    // The map scene's range workers, when there is a map scene.
    void WaitRangeWorkers();
    // The unit's ranges emptied; its and its neighbours' ranges to be computed again.
    void ClearRanges(Person* unit);
    void ResetRangesAround(Person* unit);
    void CmdReinforcement(const std::string& line);

    int tracedPlayMode_ = -1; // -1: nothing traced yet
    int tracedStageMode_ = -1;
    unsigned stageGeneration_ = 0; // a new map scene counts as untraced
    unsigned tracedGeneration_ = 0;
};
