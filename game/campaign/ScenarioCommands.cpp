// The scenario commands: display and the map view, portraits, sound, flow and
// flags, and the unit commands that make and arm the units of a chapter.
#include <climits>
#include <stdexcept>
#include <string>

#include "DxLib.h"
#include "Exlorn.h"
#include "ExlornGuard.h"

#include "campaign/PlayState.h"
#include "campaign/ScenarioText.h"
#include "campaign/Team.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Sound.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"
#include "stage/StageState.h"

using exlorn::Form;

// Tried in this order; the first match runs. IF and FI match by their first
// two letters (FI not for FIN, and only on a line longer than four
// characters). A null handler belongs to a later part of the game and does
// nothing yet.
const PlayState::Command PlayState::kCommands[] = {
    {"DWS", &PlayState::CmdShowMap},
    {"NDS", &PlayState::CmdHideMap},
    {"IMH", &PlayState::CmdBackground},
    {"MAP", &PlayState::CmdHideMessage},
    {"NIG", &PlayState::CmdNoBackground},
    {"SND", &PlayState::CmdMusic},
    {"NSN", &PlayState::CmdStopMusic},
    {"KON", &PlayState::CmdSoundEffect},
    {"AHT", &PlayState::CmdBattlePortrait},
    {"RHT", &PlayState::CmdPortrait},
    {"LHT", &PlayState::CmdPortrait},
    {"LPH", &PlayState::CmdPortrait},
    {"LPU", &PlayState::CmdPortrait},
    {"CHT", &PlayState::CmdPortrait},
    {"NLT", &PlayState::CmdErasePortrait},
    {"NRT", &PlayState::CmdErasePortrait},
    {"NCT", &PlayState::CmdErasePortrait},
    {"NLH", &PlayState::CmdErasePortrait},
    {"NRH", &PlayState::CmdErasePortrait},
    {"NCH", &PlayState::CmdErasePortrait},
    {"IF", &PlayState::CmdIf},
    {"FI", &PlayState::CmdIf},
    {"SKP", &PlayState::CmdSkip},
    {"SK2", &PlayState::CmdSkipChapter},
    {"TIM", &PlayState::CmdWait},
    {"SLP", &PlayState::CmdWait},
    {"OVR", &PlayState::CmdGameOver},
    {"SAV", &PlayState::CmdSave},
    {"ENG", &PlayState::CmdReinforcement},
    {"MAK", &PlayState::CmdMakeUnit},
    {"MAM", &PlayState::CmdMakePlayerUnit},
    {"RMP", &PlayState::CmdDepart},
    {"RTK", &PlayState::CmdRetreatOthers},
    {"RT2", &PlayState::CmdRetreatOthers},
    {"MV5", &PlayState::CmdRetreatAll},
    {"MOV", &PlayState::CmdWalk},
    {"MV2", &PlayState::CmdWalkOn},
    {"WLK", &PlayState::CmdWaitWalks},
    {"MVG", &PlayState::CmdCamera},
    {"MV3", &PlayState::CmdCloseUp},
    {"MV4", &PlayState::CmdWalkTo},
    {"CSR", &PlayState::CmdCursor},
    {"HAV", &PlayState::CmdGiveItem},
    {"HV2", &PlayState::CmdGiveDropItem},
    {"HV3", &PlayState::CmdGiveBattleItem},
    {"EQP", &PlayState::CmdEquip},
    {"EQ2", &PlayState::CmdEquipNew},
    {"ITM", &PlayState::CmdConvoyItem},
    {"FLG", &PlayState::CmdFlag},
    {"TFG", &PlayState::CmdTalkFlag},
    {"FIN", &PlayState::CmdFadeIn},
    {"FOT", &PlayState::CmdFadeOut},
    {"FI2", &PlayState::CmdMapFadeIn},
    {"FO2", &PlayState::CmdMapFadeOut},
    {"NWK", &PlayState::CmdHideMessage},
    {"MNY", &PlayState::CmdMoney},
    {"MKI", &PlayState::CmdFacing},
    {"TKI", &PlayState::CmdToEnemy},
    {"MKT", &PlayState::CmdToPlayer},
    {"LVL", &PlayState::CmdNothing},
    {"YRE", &PlayState::CmdShake},
    {"CL2", &PlayState::CmdStageClear},
    {"CLR", &PlayState::CmdNextChapter},
    {"CPU", &PlayState::CmdBehaviour},
    {"CP2", &PlayState::CmdBehaviour},
    {"CP3", &PlayState::CmdBehaviour},
    {"HT2", &PlayState::CmdTeam},
    {"HTI", &PlayState::CmdTeamIntro},
    {"SHM", &PlayState::CmdFront},
    {"STR", &PlayState::CmdBattleStart},
    {"SN2", &PlayState::CmdStageMusic},
    {"BOS", &PlayState::CmdBoss},
    {"TYI", &PlayState::CmdBonusExp},
    {"OV2", &PlayState::CmdHalt},
    {"EFT", &PlayState::CmdRing},
    {"LIV", &PlayState::CmdRevive},
    {"NBS", &PlayState::CmdNoBoss},
    {"RST", &PlayState::CmdToTitle},
    {"DED", &PlayState::CmdDefeat},
    {"DD2", &PlayState::CmdDefeatEnemy},
    {"RMI", &PlayState::CmdTakeItem},
    {"RMA", &PlayState::CmdDragonWakes},
    {"RMD", &PlayState::CmdDragonFalls},
    {"DWN", &PlayState::CmdLuckRunsOut},
    {"INI", &PlayState::CmdReloadChara},
    {"HNA", &PlayState::CmdBlessing},
    {"SNR", &PlayState::CmdRecords},
    {"YKR", &PlayState::CmdEnding},
    {nullptr, nullptr},
};
// The table ends with a row of null pointers, which is the extra one in the count. A row added or
// dropped without changing the 88 stops the build.
static_assert(sizeof PlayState::kCommands / sizeof PlayState::kCommands[0] == 88 + 1, "88 commands and the end");

// ---- display and the map view ----

void PlayState::CmdShowMap(const std::string&) { showMap = true; }

void PlayState::CmdHideMap(const std::string&) { showMap = false; }

void PlayState::CmdBackground(const std::string& line)
{
    const int id = ScenarioInt(ScenarioArg(line));
    // Reset before the load, so an id that fails to load leaves it at 0 as well.
    wipeLines_ = 0;
    // The manager answers null for an id it cannot load; null, like a failed
    // load (-1), is no background.
    background = gImgManager != nullptr ? gImgManager->Get(id, 0) : nullptr;
    // The pointer is tested first because the manager may answer null, and only a non-null answer
    // can be read for the -1.
    if (background == nullptr || *background == -1) {
        background = nullptr;
        // Thrown as a pointer, so a handler has to catch a pointer to take it. By now background
        // is null and no longer points at the failed image.
        throw new CExlorn("Loading back-ground-image was failed.");
    }
}

void PlayState::CmdNoBackground(const std::string&) { background = nullptr; }

// Serves both MAP and NWK. Only the left and right names are cleared; a portrait in the centre
// stays, unlike in HideMessageAndPortraits, which clears them all.
void PlayState::CmdHideMessage(const std::string&)
{
    messageShown = false;
    portraits[LEFT].name.clear();
    portraits[RIGHT].name.clear();
}

// The two fade fields are written as a pair, -1 and 0 here and 0 and -1 in CmdFadeOut, so a later
// fade command fully replaces an earlier one.
void PlayState::CmdFadeIn(const std::string&)
{
    fadeA_ = -1;
    fadeB_ = 0;
}

void PlayState::CmdFadeOut(const std::string&)
{
    fadeA_ = 0;
    fadeB_ = -1;
}

// The same pair of values as CmdFadeIn, but held by the map scene; without a map scene the command
// has no effect.
void PlayState::CmdMapFadeIn(const std::string&)
{
    if (stage == nullptr) return;
    stage->SetFadeA(-1);
    stage->SetFadeB(0);
}

void PlayState::CmdMapFadeOut(const std::string&)
{
    if (stage == nullptr) return;
    stage->SetFadeA(0);
    stage->SetFadeB(-1);
}

// One number serves both axes: an argument of 8 sets gShakeX and gShakeY to 8, and an argument
// without digits sets both to 0.
void PlayState::CmdShake(const std::string& line) { gShakeX = gShakeY = ScenarioInt(ScenarioArg(line)); }

// The target is the unit's cell at this moment. An unknown name leaves the target and the mode as
// they were, so the script does not wait for a glide.
void PlayState::CmdCursor(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), true);
    if (unit == nullptr) return;
    glideTargetX = unit->mapX;
    glideTargetY = unit->mapY;
    mode = PLAY_GLIDE;
}

// Turns the units of mapList only, not the whole army; 4 is the value MKI uses for the front.
void PlayState::CmdFront(const std::string&)
{
    for (Person* unit : mapList) {
        if (unit != nullptr) unit->facing = 4;
    }
}

void PlayState::CmdBattleStart(const std::string& line)
{
    // The line can be passed on as it is, because ScenarioArg skips the first five characters
    // whatever the command letters are. An unknown name only skips the glide; the facing and the
    // battle start still follow.
    CmdCursor(line);
    CmdFront(line);
    if (stage != nullptr) stage->StartBattle();
}

// ---- portraits ----

void PlayState::SetPersonImg(const std::string& code, const std::string& name)
{
    exlorn::Guard(Form::E, "PlayState::SetPersonImg", [&] {
        // Only the first letter decides, so LHT, LPH and LPU all give the left position, and
        // anything but L or R gives the centre.
        const int position = code[0] == 'L' ? LEFT : code[0] == 'R' ? RIGHT : CENTRE;
        portraits[position].name = name;
        // Exactly one position speaks at a time: the one just set gets 1.0 and the other two 0.0.
        for (int i = 0; i < 3; ++i) portraits[i].speaking = i == position ? 1.0 : 0.0;
    });
}

void PlayState::ErasePersonImg(const std::string& code, const std::string&)
{
    exlorn::Guard(Form::E, "PlayState::ErasePersonImg", [&] {
        // N + the position's letter.
        const int position = code[1] == 'L' ? LEFT : code[1] == 'R' ? RIGHT : CENTRE;
        // Clearing the name is all that happens here; the speaking values stay as the last
        // SetPersonImg left them.
        portraits[position].name.clear();
    });
}

// Character 0 is the asterisk, so the three letters from position 1 are the command: "*RHT name"
// passes "RHT" and "name".
void PlayState::CmdPortrait(const std::string& line) { SetPersonImg(line.substr(1, 3), ScenarioArg(line)); }

void PlayState::CmdErasePortrait(const std::string& line) { ErasePersonImg(line.substr(1, 3), line); }

// ---- sound ----

void PlayState::CmdMusic(const std::string& line) { PlaySound(ScenarioInt(ScenarioArg(line)), "SND", 0, false); }

void PlayState::CmdStopMusic(const std::string&)
{
    if (gBgm != nullptr && gBgm->IsPlaying()) gBgm->Stop();
}

void PlayState::CmdSoundEffect(const std::string& line)
{
    const int id = ScenarioInt(ScenarioArg(line));
    // An id outside the bank stops the command with an exception before PlayEffect sees it; both
    // ends of the range are valid ids.
    if (id < Sounds::kFirstId || id > Sounds::kLastId)
        throw std::out_of_range("KON: no sound effect " + std::to_string(id) + " in the bank");
    // Not restarted while it plays.
    PlayEffect(id);
}

void PlayState::CmdStageMusic(const std::string&)
{
    if (stage != nullptr) PlaySound(stage->PlayerMusic(), "SND", 0, false);
}

// ---- flow and flags ----

void PlayState::CmdIf(const std::string& line) { IfPerson(line); }

void PlayState::CmdSkip(const std::string& line) { SetLine(ScenarioArg(line)); }

// The label goes to RunText together with chapterText, where SKP hands its label to SetLine alone.
void PlayState::CmdSkipChapter(const std::string& line) { RunText(chapterText, ScenarioArg(line)); }

void PlayState::CmdWait(const std::string& line) { waitFrames = ScenarioInt(ScenarioArg(line)); }

// "*FLG 12 ON" sets flags[12] to 1. Only the exact text ON sets a flag; any other word, or none,
// clears it.
void PlayState::CmdFlag(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    const int n = ScenarioInt(FirstWord(arg));
    // Keeps the write inside the array. A number out of range is logged and the script goes on,
    // where KON throws.
    if (n < 0 || n >= kFlags) {
        CExlorn log;
        log.WriteLog("PlayState::ExeCommand: " + line + ": no flag " + std::to_string(n) + " (0-99); nothing set");
        return;
    }
    flags[n] = AfterFirstWord(arg) == "ON" ? 1 : 0;
}

void PlayState::CmdTalkFlag(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    if (stage != nullptr) stage->SetTalkFlag(ScenarioInt(FirstWord(arg)), AfterFirstWord(arg) == "ON" ? 1 : 0);
}

void PlayState::CmdMoney(const std::string& line)
{
    // Added as long long, since two ints may overflow an int. With 2147483000 in hand and 1000
    // given, the sum 2147484000 is cut to INT_MAX. A negative argument takes money away, and the
    // total may fall below zero.
    const long long sum = static_cast<long long>(money) + ScenarioInt(ScenarioArg(line));
    money = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// LVL points here, so a script line with it is accepted and changes nothing.
void PlayState::CmdNothing(const std::string&) {}

void PlayState::CmdGameOver(const std::string&) { mode = PLAY_GAME_OVER; }

void PlayState::CmdHalt(const std::string&) { mode = PLAY_HALT; }

void PlayState::CmdToTitle(const std::string&) { mode = PLAY_TO_TITLE; }

void PlayState::CmdStageClear(const std::string&)
{
    mode = PLAY_STAGE_CLEAR;
    // The chapter indexes chapterTurns, so it is checked at both ends; outside that range the turn
    // count is not recorded, but the support points are still added.
    if (stage != nullptr && chapter >= 0 && chapter < kChapters)
        chapterTurns[chapter] = static_cast<int>(stage->Turn());
    if (supportTable != nullptr) supportTable->AddPoints(mapList);
}

void PlayState::CmdNextChapter(const std::string&)
{
    GoNextStage();
    // The text id is built from chapter as it stands after GoNextStage, so the two calls can't be
    // swapped. Chapter 3 reads text 10003 from its START label.
    SetDataFromResource(10000 + chapter, "START");
    // Set last, so it holds over any mode the two calls before it may have set.
    mode = PLAY_TITLE_CARD;
}

// ---- units and items ----

void PlayState::CmdMakeUnit(const std::string& line) { MakeCharaOnMap(ScenarioArg(line), true); }

void PlayState::CmdMakePlayerUnit(const std::string& line)
{
    Person* unit = MakeCharaOnMap(ScenarioArg(line), true);
    // Set after the unit is made, so side 0 wins over whatever side the making gave it. MAK leaves
    // that side alone.
    if (unit != nullptr) unit->side = 0;
}

// "*ENG 5 name x,y ...": the unit enters the map at turn 5. The unit text
// starts after the blank that follows the turn, however many digits it has.
void PlayState::CmdReinforcement(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    Engun entry;
    entry.turn = ScenarioInt(arg);
    // This scan walks over the same blanks, sign and digits that ScenarioInt read. For "12 name
    // 3,4" it stops at index 2, the blank is skipped, and the text from index 3 is "name 3,4".
    std::size_t at = arg.find_first_not_of(' ');
    // An argument of blanks only gives npos here. Cut to the length, it makes the later tests fail
    // and substr return an empty text instead of throwing.
    if (at == std::string::npos) at = arg.size();
    if (at < arg.size() && (arg[at] == '-' || arg[at] == '+')) ++at;
    while (at < arg.size() && arg[at] >= '0' && arg[at] <= '9') ++at;
    // Only one blank is skipped; further ones stay at the front of the stored text.
    if (at < arg.size() && arg[at] == ' ') ++at;
    entry.text = arg.substr(at);
    reinforcements.push_back(entry);
}

void PlayState::CmdBoss(const std::string& line)
{
    Person* unit = FindPersonFromName(ScenarioArg(line), true);
    if (unit == nullptr) return;
    unit->bossValue = 20;
    // A boss with cpuType 5 can no longer move. The type is read when BOS runs, so a later CPU
    // line does not change move; CmdNoBoss gives the class's default back.
    if (unit->cpuType == 5) unit->move = 0;
}

void PlayState::CmdGiveItem(const std::string& line)
{
    const std::string arg = ScenarioArg(line);
    // The item is everything after the first blank, so its name may itself hold blanks. HV2
    // differs only in passing true as the last argument.
    GiveItem(FindPersonFromName(FirstWord(arg), true), GetItemCode(AfterFirstWord(arg)), false);
}

// ---- the army ----

void PlayState::CmdTeam(const std::string&)
{
    // The pointer is cleared right after the delete, so team is never left pointing at the old
    // object if a later step throws.
    delete team;
    team = nullptr;
    // Range threads are waited for before the new Team gets hold of the unit lists.
    if (stage != nullptr) stage->WaitAllRangeThread();
    // Team is given the addresses of the money, the lists and the convoy, so it works on this
    // object's own data and must not outlive it.
    team = new Team(static_cast<unsigned>(chapter), &money, &mapList, &army, &convoy, stage);
}
