// The story scene: construction and destruction, the frame step with its
// play modes and the hand-over to the map scene, and the chapter flow.
#include "campaign/PlayState.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "DxLib.h"
#include "Exlorn.h"
#include "ExlornGuard.h"

#include "battle/AttackField.h"
#include "battle/Effect.h"
#include "campaign/SaveLoadGamanState.h"
#include "campaign/ScenarioText.h"
#include "campaign/Team.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"
#include "stage/StageState.h"

using exlorn::Form;

// Runs the campaign as a state machine: Move calls MoveFrame, which either gives the frame to the
// map scene or steps the fades, the effects and the current play mode. GeneralStep works through
// the script lines, and when they run out HandOverToMap starts the battle; MoveMapBattle switches
// back to script when the map scene asks for a label. Money, chapter, unit lists and convoy are
// shared with the map scene by address, so a change on either side is seen by the other at once.
// StartChapter rebuilds terrain and map scene, while MakeSaveScene and StartFromSaveData copy the
// campaign into a record and back.
int gSoftResetHold = 0;

namespace {

constexpr int kSoftResetBits = PAD_DECIDE | PAD_CANCEL | PAD_L | PAD_R; // 0xC30
constexpr int kSoftResetFrames = 180;
constexpr int kSupportTextId = 11000;
constexpr int kChapterTextBase = 10000;

// Guards the per-chapter arrays, which have kChapters entries: 0 to 34 pass, -1 and 35 do not.
bool IsChapter(int chapter) { return chapter >= 0 && chapter < PlayState::kChapters; }

// A counter that stops at the largest unsigned 32-bit value.
void CountUp(unsigned& value)
{
    if (value != UINT32_MAX) ++value;
}

// Fades are idle at -1: compared as unsigned, -1 is never 254 or less.
bool FadeRunning(int fade) { return static_cast<unsigned>(fade) <= 254u; }

void RaiseFade(int& fade)
{
    // A fade started at 0 reaches 255 after 51 steps. 255 is outside the range FadeRunning
    // accepts, so the fade then rests there; without the cap a start such as 253 would end at 258.
    fade += 5;
    if (fade > 255) fade = 255;
}

} // namespace

// ---- life cycle ----

PlayState::PlayState()
{
    // 1. The scene base.
    SetUpBase(0, STATE_PLAY);
    scriptName_ = "play.bin";

    // 2. Members (their initialisers): money 1000, the title card of chapter 0.
    cameraTargetX = gCameraX;
    cameraTargetY = gCameraY;
    zoomTarget = gCameraZoom;

    // 3. The support table, every pair at 0.
    supportTable = new ShienkaiwaTable();
    supportTable->SetData();
    for (int a = 0; a < ShienkaiwaTable::kCharas; ++a)
        for (int b = 0; b < ShienkaiwaTable::kCharas; ++b) {
            // Overwrites whatever SetData put there. Both orders of a pair, (a, b) and (b, a), are
            // visited, each with its three Done marks.
            supportTable->Points(a, b) = 0;
            for (int k = 0; k < 3; ++k) supportTable->Done(a, b, k) = 0;
        }

    // 4. The scene's script.
    OpenScript("play.bin");
    Init();

    // 5. Flags and counters are 0; seven empty convoy lists.
    convoy.assign(kConvoyLists, std::vector<Item*>());

    // 6. - 8.
    InitTitles();
    chapter = 0;
    // Needs the support table and the convoy lists made above, because MakeMapScene hands their
    // addresses to the new map scene.
    StartChapter();
    supportText = ReadScenarioText(kSupportTextId);
}

void PlayState::JoinWorkers()
{
    if (stage != nullptr) stage->WaitAllRangeThread();
}

PlayState::~PlayState()
{
    // The range workers must have ended before any unit, the terrain or the map scene itself is
    // deleted below.
    if (stage != nullptr) stage->WaitAllRangeThread();
    for (Person* unit : introUnits) delete unit;
    introUnits.clear();
    delete supportTable;
    supportTable = nullptr;
    delete stage;
    stage = nullptr;
    delete terrain;
    terrain = nullptr;
    delete team;
    team = nullptr;
    DeleteSaveScene();
    Close();
    CloseScript();

    // The units and the convoy's items are the scene's: each deleted once,
    // after the map scene that pointed to them.
    std::set<Person*> units(army.begin(), army.end());
    // A unit is commonly on the army list and the map list at once, so the set keeps it from being
    // deleted twice. A null entry does no harm, since deleting null does nothing.
    units.insert(mapList.begin(), mapList.end());
    units.insert(departed.begin(), departed.end());
    for (Person* unit : units) delete unit;
    std::set<Item*> items;
    for (const std::vector<Item*>& list : convoy) items.insert(list.begin(), list.end());
    for (Item* item : items) delete item;
    for (Effect* effect : effects) delete effect;
}

void PlayState::LoadLuaLibs()
{
    DoLuaFile(lua_, scriptName_);
    if (terrain != nullptr) terrain->LoadLuaLibs();
    if (stage != nullptr) stage->LoadLuaLibs();
}

// ---- the frame step ----

BaseState* PlayState::Move(int arg)
{
    return exlorn::Guard(Form::F, "PlayState::Move", [&]() -> BaseState* {
        BaseState* next = MoveFrame(arg);
        // Traced after the frame's work, so the line shows the mode the frame ended in, not one it
        // passed through.
        TraceModes();
        return next;
    });
}

BaseState* PlayState::MoveFrame(int arg)
{
    // 1. - 2.
    SetBelowText("");
    if (IsChapter(chapter)) {
        // Counted before the mode is looked at, so battle, fade and title card frames all add to
        // the play time.
        CountUp(chapterFrames[chapter]);
        CountUp(totalFrames);
    }

    // 3. The soft reset.
    if ((gPadBits & kSoftResetBits) == kSoftResetBits && mode != PLAY_TO_TITLE) {
        ++gSoftResetHold;
        // The count must exceed 180, so the reset comes on the 181st frame in a row with all four
        // buttons held; letting go of one starts again from 0. This stands before the battle
        // branch, so it works during a battle too.
        if (gSoftResetHold > kSoftResetFrames) mode = PLAY_TO_TITLE;
    } else {
        gSoftResetHold = 0;
    }

    // 4. The map battle.
    if (mode == PLAY_MAP_BATTLE) return MoveMapBattle(arg);

    // 5. Fades.
    if (FadeRunning(fadeA_)) {
        // This fade blocks the scene: effects, counters and script stand still until it reaches
        // 255. fadeB_ below runs alongside the other work instead.
        RaiseFade(fadeA_);
        return this;
    }
    if (FadeRunning(fadeB_)) RaiseFade(fadeB_);

    // 6. Effects.
    MoveEffects();

    // 7. By mode.
    switch (mode) {
    case PLAY_TITLE_CARD:
        ++counter;
        if (counter >= kTitleCardFrames) {
            counter = 0;
            // Starts the blocking fade, so the first script line runs only after the 51 frames it
            // takes.
            fadeA_ = 0;
            fadeB_ = -1;
            mode = PLAY_RUN;
        }
        return this;
    case PLAY_GLIDE_TO_TEAM: MoveGlideToTeam(); return this;
    case PLAY_TEAM: MoveTeamScreens(); return this;
    case PLAY_TO_TITLE:
        if (DecidePressed()) {
            // Latches this press so that holding the button does not count as a new one;
            // GeneralStep releases the latch once the pad is empty.
            gDecideLock = 1;
            nextState_ = STATE_TITLE;
            return ReturnNextState(nullptr);
        }
        // Still needed while waiting, because it clears the latches that a held soft reset may
        // leave set. In this mode it neither advances messages nor runs script lines.
        GeneralStep(arg);
        return this;
    case PLAY_MAP_SUB_MODE:
        if (stage != nullptr) {
            stage->Move(arg);
            if (stage->ReturnFromItemOver(savedStageMode)) mode = savedMode;
        } else {
            // Without a map scene nothing could ever finish the choice, so the saved mode comes
            // back at once.
            mode = savedMode;
        }
        return this;
    case PLAY_SAVE: MoveSaveScreen(); return this;
    case PLAY_ENDING_RECORDS: MoveEndingRecords(); return this;
    case PLAY_BATTLE_RECORDS: MoveBattleRecords(); return this;
    case PLAY_STAFF_ROLL: MoveStaffRoll(); return this;
    case PLAY_GAME_OVER:
        ++gameOverCounter;
        if (gameOverCounter > kGameOverFrames) {
            gameOverCounter = 0;
            mode = PLAY_TO_TITLE;
        }
        return this;
    default: GeneralStep(arg); return this;
    }
}

BaseState* PlayState::MoveMapBattle(int arg)
{
    if (stage == nullptr) return this;
    // A null from the map scene is passed up as this scene's own result, and its mode is not
    // looked at any more.
    if (stage->Move(arg) == nullptr) return nullptr;
    if (stage->Mode() == STAGE_SCENARIO_LABEL) {
        // Scenario labels are looked up in the chapter text, event labels in the support text.
        // Either way the lines run from the next frame on, and their end leads back here through
        // HandOverToMap.
        RunText(chapterText, stage->TakeLabel());
        mode = PLAY_RUN;
    } else if (stage->Mode() == STAGE_EVENT_LABEL) {
        RunText(supportText, stage->TakeLabel());
        mode = PLAY_RUN;
    } else if (stage->Mode() == STAGE_ENGUN_PLACE) {
        PlaceEngun();
    }
    // The suspend save.
    if (stage->Mode() == STAGE_SUSPENDED && saveScene == nullptr) {
        MakeSaveScene();
        // After a successful save saveScene stays set, and the null test above then stops the save
        // from being repeated on every suspended frame. After a failure it is deleted, so a later
        // suspend can try again.
        if (saveScene->SaveSaveData(*saveRecord, true)) {
            // The farewell and the program's end are the map scene's; the
            // images come back on use.
            if (gImgManager != nullptr) gImgManager->ReleaseAll();
        } else {
            stage->ResumeFreeCursor();
            DeleteSaveScene();
        }
    }
    return this;
}

void PlayState::MoveEffects()
{
    bool any = false;
    for (Effect*& effect : effects) {
        if (effect == nullptr) continue;
        effect->Move();
        if (effect->done != 0) {
            delete effect;
            // A finished entry is nulled, not erased, so the others keep their places: of three
            // effects with the second done, the list stays three long. It is emptied only when no
            // effect is left.
            effect = nullptr;
        } else {
            any = true;
        }
    }
    if (!any) effects.clear();
}

void PlayState::GeneralStep(int arg)
{
    // 1. Latches clear when nothing is held.
    if (gPadState == 0) {
        // One button still held keeps every latch, since the whole pad state must be 0.
        gDecideLock = 0;
        gCancelLock = 0;
        gLLock = 0;
        gRLock = 0;
        gCursorRepeatLock = 0;
    }

    // 2. A script wait; X skips it.
    if (waitFrames > 0) {
        // The frame that brings the count to 0 still returns, so a wait of 3 takes three whole
        // frames and the script goes on in the fourth. The map under the story does not move
        // meanwhile.
        --waitFrames;
        if ((gPadState & PAD_X) != 0) waitFrames = 0;
        return;
    }

    // 3. The map under the story.
    if (showMap && stage != nullptr) stage->Move(arg);

    // 4. The cursor glide.
    if (mode == PLAY_GLIDE) {
        // On arrival the frame is not over: the mode is now PLAY_RUN, so the next script line runs
        // in this same call.
        if (MoveToTarget(glideTargetX, glideTargetY, glideX, glideY, 1.0)) mode = PLAY_RUN;
    }
    // 5. Walks, the camera and the zoom.
    if (mode == PLAY_WALK && !MoveWalks()) return;

    // 6. The script has ended: a close-up zooms back first, then the map
    // battle goes on. Not while the scene waits for decide to return to the
    // title: a soft reset during the map battle would otherwise be undone on
    // the next frame.
    if (lineIndex >= lines.size()) {
        if (mode == PLAY_TO_TITLE) return;
        if (pendingZoom != 0 && pendingZoom != gCameraZoom) {
            zoomTarget = pendingZoom;
            // Cleared before the zoom begins. When MoveWalks has finished and the end of the
            // script is reached again, 0 means nothing is pending and the hand-over follows; left
            // set, it could ask for the zoom again.
            pendingZoom = 0;
            mode = PLAY_WALK;
            return;
        }
        HandOverToMap();
        return;
    }

    // 7. - 8. Decide, or X held, goes on.
    const bool decide = DecidePressed();
    const bool x = (gPadState & PAD_X) != 0;
    if (decide && (mode == PLAY_MESSAGE || mode == PLAY_TYPING)) {
        if (mode == PLAY_MESSAGE) {
            ++lineIndex;
            ++linesRead;
            typed = 0.0;
            mode = PLAY_RUN;
            PlayEffect(kSeDecide);
        } else {
            // A press during typing only completes the line; lineIndex stays, and it takes a
            // second press to go on. The latch below keeps one long press from doing both.
            typed = static_cast<double>(currentLine.size());
        }
        gDecideLock = 1;
    } else if (x && mode == PLAY_MESSAGE) {
        // X is not latched, so holding it runs through the text. With typing on, a line takes two
        // frames: one completes it and turns the mode to PLAY_MESSAGE, the next moves on and
        // begins the following line.
        ++lineIndex;
        ++linesRead;
        typed = 0.0;
        mode = PLAY_RUN;
    } else if (x && mode == PLAY_TYPING) {
        typed = static_cast<double>(currentLine.size());
    }

    // 9.
    if (mode == PLAY_RUN || mode == PLAY_TYPING) MoveRunAndMessageWait();
}

void PlayState::HandOverToMap()
{
    TraceHandOver();
    currentLine = "END";
    mode = PLAY_MAP_BATTLE;
    // Empties the names only; the alpha values of the portraits stay as they are.
    for (Portrait& p : portraits) p.name.clear();
    activeText.clear();
    fadeA_ = -1;
    fadeB_ = 0;
    // Also reached when a chapter's opening text ends, not only after a label the map scene asked
    // for.
    if (stage != nullptr) stage->EndLabel();
}

void PlayState::MoveRunAndMessageWait()
{
    exlorn::Guard(Form::E, "PlayState::MoveRunAndMessageWait", [&] {
        if (lineIndex >= lines.size()) return;
        // One line is handled per call, so a command, a blank line or a line beginning with a
        // semicolon each uses up a frame.
        currentLine = lines[lineIndex];
        if (!currentLine.empty() && currentLine[0] == '*') {
            ExeCommand(currentLine);
            // Raised after the command has run, so an index the command set itself is moved one
            // further as well.
            ++lineIndex;
            typed = 0.0;
        } else if (currentLine.empty() || currentLine[0] == ';') {
            ++lineIndex;
            typed = 0.0;
        } else {
            messageShown = true;
            const double length = static_cast<double>(currentLine.size());
            if (typed < length) {
                const int speed = Setting(SystemSettei::MESSAGE_SPEED);
                // Steps count bytes, and the last one may overshoot: a line of 5 bytes at speed 1
                // goes 2, 4, 6 and is complete on the third frame. Code that reads typed must
                // allow for values above the length.
                if (speed == 0) typed += 1.0;
                else if (speed == 1) typed += 2.0;
                else typed = length;
            }
            mode = typed < length ? PLAY_TYPING : PLAY_MESSAGE;
        }
    });
}

void PlayState::TraceModes()
{
    if (mode != tracedPlayMode_) {
        tracedPlayMode_ = mode;
        trace::Line("play mode " + std::to_string(mode));
    }
    if (stage == nullptr) return;
    // Comparing the generation as well catches a new map scene that happens to be in the same mode
    // as the one before it.
    if (tracedGeneration_ != stageGeneration_ || stage->Mode() != tracedStageMode_) {
        tracedGeneration_ = stageGeneration_;
        tracedStageMode_ = stage->Mode();
        trace::Line("stage mode " + std::to_string(stage->Mode()));
    }
}

// ---- chapter flow ----

void PlayState::StartChapter()
{
    trace::Line("chapter " + std::to_string(chapter));
    if (stage != nullptr) stage->WaitAllRangeThread();
    // Needs the map list still filled, so the list is cleared only afterwards; the workers were
    // waited for above because units may change here.
    ResetArmy(mapList, army);
    mapList.clear();
    // Chapter 12 reads text 10012; the label picks the line it begins at.
    SetDataFromResource(kChapterTextBase + chapter, "START");
    reinforcements.clear();
    // A restarted chapter counts its frames from 0 again, while totalFrames keeps the time already
    // spent.
    if (IsChapter(chapter)) chapterFrames[chapter] = 0;

    MakeMapScene();

    // Drops a zoom still pending from the chapter before, and the target equal to the current zoom
    // leaves nothing to ease.
    pendingZoom = 0;
    zoomTarget = gCameraZoom;
}

void PlayState::MakeMapScene()
{
    // The map scene points into the terrain model: it goes first.
    delete stage;
    // Nulled at once, so that if building the new terrain throws, the null checks elsewhere see no
    // map scene instead of a deleted one.
    stage = nullptr;
    delete terrain;
    terrain = nullptr;
    terrain = new MapState(chapter);
    // The map scene reads the play time as a signed int: the same object
    // (a signed and an unsigned int may alias).
    stage = new StageState(terrain, &money, &chapter, &army, &mapList, &glideX, &glideY, &convoy, supportTable,
                           reinterpret_cast<int*>(&totalFrames), &reinforcements);
    ++stageGeneration_;
}

void PlayState::GoNextStage()
{
    exlorn::Guard(Form::E, "PlayState::GoNextStage", [&] {
        if (chapter == 14) {
            int living = 0;
            for (const Person* unit : army) {
                if (unit != nullptr && unit->HP > 0 && unit->side == 0) ++living;
            }
            // Chapter 15 follows directly only with at least 11 turns and at least 16 living units
            // of side 0. With 12 turns and 15 units, or 10 turns and 20 units, chapter 29 comes
            // first and then leads to 15.
            chapter = (chapterTurns[14] > 10 && living > 15) ? 15 : 29;
        } else if (chapter == 29) {
            chapter = 15;
        } else {
            ++chapter;
        }
        StartChapter();
        // Set after StartChapter, so the card is shown over a chapter that is already loaded,
        // whatever mode the loading left.
        mode = PLAY_TITLE_CARD;
    });
}

// ---- trace ----

namespace {

std::string ItemCodes(const std::vector<Item*>& items, const Item* equipped)
{
    std::string out;
    for (const Item* item : items) {
        if (item == nullptr) continue;
        if (!out.empty()) out += ',';
        // Items with codes 3, 7 and 12, the second one equipped, give "3,*7,12". A list that is
        // empty or holds only nulls gives "-", so the field is never blank and the columns of a
        // trace line stay in place.
        if (item == equipped) out += '*';
        out += std::to_string(item->code);
    }
    return out.empty() ? "-" : out;
}

} // namespace

void PlayState::TraceHandOver()
{
    trace::Line("play handover " + std::to_string(chapter) + " " + std::to_string(money));
    for (const Person* unit : mapList) {
        if (unit == nullptr) continue;
        // The fields are character, cell x, cell y, side, HP, behaviour type, facing and items.
        // The position is rounded because a unit's coordinates can lie between cells.
        trace::Line("play unit " + std::to_string(unit->charaId) + " " + std::to_string(RoundOff(unit->mapX)) + " " +
                    std::to_string(RoundOff(unit->mapY)) + " " + std::to_string(unit->side) + " " +
                    std::to_string(unit->HP) + " " + std::to_string(unit->cpuType) + " " +
                    std::to_string(unit->facing) + " " + ItemCodes(unit->items, unit->equipped));
    }
    std::string line = "play convoy";
    for (const std::vector<Item*>& list : convoy) line += " " + ItemCodes(list, nullptr);
    trace::Line(line);
}

// ---- saves ----

void PlayState::DeleteSaveScene()
{
    delete saveRecord;
    // Both pointers return to null, as MoveMapBattle tests saveScene and the destructor calls this
    // again.
    saveRecord = nullptr;
    delete saveScene;
    saveScene = nullptr;
}

void PlayState::MakeSaveScene()
{
    DeleteSaveScene();
    saveScene = new SaveLoadGamanState();
    saveScene->LoadSlotCursor();
    saveScene->SetSaveMode(true);

    saveRecord = new SaveData();
    SaveData& r = *saveRecord;
    r.storyMode = mode;
    r.chapter = chapter;
    r.unitCount = static_cast<int>(army.size());
    // Copies the pointers, not the units: record and army list refer to the same objects.
    r.units = army;
    r.play = this;
    r.stage = stage;
    int items = 0;
    for (int k = 0; k < kConvoyLists && k < static_cast<int>(convoy.size()); ++k) {
        r.convoy[k] = convoy[static_cast<std::size_t>(k)];
        // Null entries are copied with their list but not counted.
        for (const Item* item : convoy[static_cast<std::size_t>(k)]) items += item != nullptr ? 1 : 0;
    }
    r.convoyCount = items;
    for (int i = 0; i < kFlags; ++i) r.campaign[SaveData::kFlagsAt + i] = flags[i];
    if (stage != nullptr) {
        for (int m = 0; m < StageState::kGridMaps; ++m) {
            for (int v = 0; v < StageState::kGridValues; ++v) {
                // Each grid map has a block of kGridValues entries, so value v of map 1 lies at
                // kGridValues + v from the start of its area. StartFromSaveData reads with the
                // same formula; the two must be changed together.
                r.campaign[SaveData::kMapStateAt + m * StageState::kGridValues + v] = stage->GetMapStateValue(m, v);
                r.campaign[SaveData::kEventDoneAt + m * StageState::kGridValues + v] = stage->GetEventDone(m, v);
            }
        }
    }
    for (int c = 0; c < kChapters; ++c) {
        r.campaign[SaveData::kChapterFramesAt + c] = static_cast<int>(chapterFrames[c]);
        r.campaign[SaveData::kChapterTurnsAt + c] = chapterTurns[c];
    }
    r.reinforcements = reinforcements;
    fadeA_ = -1;
    fadeB_ = 0;
}

void PlayState::StartFromSaveData(SaveData& record, bool resume)
{
    // 1. The map scene read with the save.
    if (stage != nullptr) stage->WaitAllRangeThread();

    // 2. - 4.
    army.clear();
    mapList.clear();
    for (Person* unit : record.units) {
        if (unit == nullptr) continue;
        AddPersonUnique(army, unit);
        // Done even for a unit the army list refused, so a unit can be on the map list alone.
        if (unit->inLineup != 0) mapList.push_back(unit);
    }
    // A unit the army list did not take (a second one of a character) is
    // nobody's otherwise.
    for (Person* unit : record.units) {
        if (unit != nullptr && std::find(army.begin(), army.end(), unit) == army.end() &&
            std::find(mapList.begin(), mapList.end(), unit) == mapList.end()) {
            // Kept here so that the destructor still deletes it. A refused unit that is on the map
            // list needs no entry, because that list is deleted from as well.
            departed.push_back(unit);
        }
    }
    if (convoy.size() < static_cast<std::size_t>(kConvoyLists)) convoy.resize(kConvoyLists);
    for (int k = 0; k < kConvoyLists; ++k) {
        std::vector<Item*>& list = convoy[static_cast<std::size_t>(k)];
        // Adds behind what the list already holds; nothing is cleared first.
        list.insert(list.end(), record.convoy[k].begin(), record.convoy[k].end());
    }
    // For a save between chapters this is the chapter just finished, which GoNextStage below moves
    // on from.
    chapter = record.chapter;
    reinforcements = record.reinforcements;
    for (int i = 0; i < kFlags; ++i) flags[i] = record.campaign[SaveData::kFlagsAt + i];
    if (stage != nullptr) {
        for (int m = 0; m < StageState::kGridMaps; ++m) {
            for (int v = 0; v < StageState::kGridValues; ++v) {
                stage->SetMapStateValue(m, v, record.campaign[SaveData::kMapStateAt + m * StageState::kGridValues + v]);
                stage->SetEventDone(m, v, record.campaign[SaveData::kEventDoneAt + m * StageState::kGridValues + v]);
            }
        }
    }
    for (int c = 0; c < kChapters; ++c) {
        chapterFrames[c] = static_cast<unsigned>(record.campaign[SaveData::kChapterFramesAt + c]);
        // Must be restored before GoNextStage, whose choice after chapter 14 reads the turns and
        // the army.
        chapterTurns[c] = record.campaign[SaveData::kChapterTurnsAt + c];
    }
    // The units and items belong to this scene now, so the record lets go of its pointers to them.
    record.units.clear();
    for (std::vector<Item*>& list : record.convoy) list.clear();

    // Tests the scene's own mode, not the record's storyMode, so the mode has to be set before the
    // call. This branch comes before resume and wins when both apply.
    if (mode == PLAY_TEAM) {
        // 7. A save made on the team screens opens them again.
        SetDataFromResource(kChapterTextBase + chapter, "LOADSTART");
        if (stage != nullptr) stage->WaitAllRangeThread();
        delete team;
        // The army list gives the army, the flags its lineup.
        team = new Team(static_cast<unsigned>(chapter), &money, &mapList, &army, &convoy, stage, true);
    } else if (resume) {
        // 5. Straight back to the battle.
        SetDataFromResource(kChapterTextBase + chapter);
        if (stage != nullptr) {
            stage->SetShienkaiwaList(supportText);
            stage->ResumeFreeCursor();
        }
        // Set after the text has been loaded: the battle goes on at once, and the text is there
        // for the labels the map scene asks for later.
        mode = PLAY_MAP_BATTLE;
        if (stage != nullptr && gSounds != nullptr) PlaySound(stage->PlayerMusic(), "SND", 0, false);
    } else {
        // 6.
        GoNextStage();
    }
}
