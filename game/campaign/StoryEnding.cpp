// The campaign's end in the story scene: the save screen between chapters
// (SAV), the ending's chapter records (SNR), the battle record of every unit
// of the army, the staff roll, and their record texts; and the class
// introduction that the title shows when it is left idle.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "DxLib.h"
#include "win32/Sjis.h"

#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Person.h"
#include "stage/StageState.h"

namespace {

constexpr int kRecordsBack = 100168;
constexpr int kRecordsTop = 56;       // the records' rows stay below the picture's title band
constexpr int kCaptionFrames = 360;   // the caption of the battle records and of the staff roll
constexpr int kUnitFrames = 360;      // one unit's battle record
constexpr int kScrollRowFrames = 120; // the chapter records scroll a row in this many frames
constexpr int kIntroFrames = 360;     // a class of the introduction, and its caption
constexpr int kIntroStrikeFrom = 260; // the introduction's sample strike
constexpr int kSideStoryChapter = 29;
constexpr int kLastStoryChapter = 24;
constexpr unsigned kUnsetCounter = 3452816845u; // 0xCDCDCDCD: unset memory in old saves
constexpr std::size_t kRecordTextBytes = 256;

int Clamp255(int value) { return std::clamp(value, 0, 255); }

// A caption's alpha: in over 85 frames, held, out from 240 to 360.
int CaptionAlpha(int a) { return Clamp255(a <= 240 ? 3 * a : 1080 - 3 * a); }

// A record text keeps within the record's bytes (on a character boundary).
std::string Bounded(std::string text)
{
    if (text.size() >= kRecordTextBytes)
        text.resize(static_cast<std::size_t>(CutSjisString(text, kRecordTextBytes - 1)));
    return text;
}

// The counter guard: counters of saves that held unset memory.
template <class T>
unsigned Guarded(T& counter)
{
    unsigned value = static_cast<unsigned>(counter);
    if (value >= kUnsetCounter) {
        value -= kUnsetCounter;
        counter = static_cast<T>(value);
    }
    return value;
}

// Frames of play as hours, minutes and seconds (60 frames a second).
struct PlayTime {
    int hours, minutes, seconds;
};

PlayTime SplitFrames(unsigned frames)
{
    const unsigned seconds = frames / 60;
    const unsigned hours = seconds / 3600;
    return {static_cast<int>(hours), static_cast<int>((seconds - 3600 * hours) / 60), static_cast<int>(seconds % 60)};
}

// The staff roll: seven sections in the order of their headings.
struct StaffSection {
    const char* heading;
    std::vector<const char*> entries;
};

// The entries are Japanese like their headings and pass through the English
// table in the English game; names of libraries and addresses read the same
// in both.
const StaffSection kStaff[] = {
    {"ドット"_sj,
     {"ユニットのドット絵：タヴリン制作室"_sj, "戦闘アニメーション：タヴリン制作室"_sj,
      "顔グラフィック：タヴリン制作室"_sj, "マップチップ：タヴリン制作室"_sj, "立体マップ：タヴリン制作室"_sj,
      "ウィンドウとカーソル：タヴリン制作室"_sj, "アイテムアイコン：タヴリン制作室"_sj, "背景：タヴリン制作室"_sj,
      "エフェクト：タヴリン制作室"_sj}},
    {"サウンド"_sj, {"音楽と効果音：タヴリン制作室"_sj, "Ogg Vorbis：Xiph.Org"_sj}},
    {"シナリオ"_sj, {"タヴリン制作室"_sj}},
    {"テスター"_sj, {"テストプレイ：タヴリン制作室"_sj, "自動テスト：GoogleTest"_sj}},
    {"イラスト"_sj,
     {"タイトル画：タヴリン制作室"_sj, "オープニングロゴ：タヴリン制作室"_sj, "文字デザイン：タヴリン制作室"_sj,
      "フォント調整：タヴリン制作室"_sj}},
    {"エフェクト"_sj, {"魔法エフェクト：タヴリン制作室"_sj, "攻撃演出：タヴリン制作室"_sj}},
    {"素材"_sj,
     {"IPAゴシック（IPAフォントライセンス）"_sj, "https://moji.or.jp/ipafont/", "Lua 5.1", "https://www.lua.org/",
      "Boost C++ Libraries", "https://www.boost.org/", "SDL 2", "https://www.libsdl.org/"}},
};

} // namespace

// ---- the save screen between chapters ----

void PlayState::CmdSave(const std::string&)
{
    mode = PLAY_SAVE;
    showMap = false;
    messageShown = false;
    for (Portrait& p : portraits) p.name.clear();
    // The story's pictures go; what still points at them (the background,
    // the windows, the units) finds them loaded again on its next use.
    if (gImgManager != nullptr) gImgManager->ReleaseAll();
    if (gPersonImgManager != nullptr) gPersonImgManager->ReleaseAll();
    fadeA_ = -1;
    fadeB_ = 0;
}

bool PlayState::MoveSaveScene()
{
    if (saveScene == nullptr) MakeSaveScene();
    saveScene->Move(saveRecord);
    if (saveScene->finished == 0) return false;
    DeleteSaveScene();
    return true;
}

void PlayState::MoveSaveScreen()
{
    if (MoveSaveScene()) mode = PLAY_RUN;
}

// ---- the ending's records ----

void PlayState::CmdRecords(const std::string&)
{
    if (gBgm != nullptr) gBgm->Play(kBgmRecords, "SND", DX_PLAYTYPE_LOOP, false);
    mode = PLAY_ENDING_RECORDS;
    counter = 0;
    if (stage != nullptr && chapter >= 0 && chapter < kChapters)
        chapterTurns[chapter] = static_cast<int>(stage->Turn());
    recordRows.clear();
    for (int c = 0; c <= kLastStoryChapter; ++c) recordRows.push_back(GetChapterRecord(c));
    const std::string side = GetChapterRecord(kSideStoryChapter);
    if (!side.empty()) recordRows.push_back(side);
    rollLimit = (static_cast<int>(recordRows.size()) + 16) * kScrollRowFrames;
}

int PlayState::NextPlayerUnit(std::size_t from) const
{
    for (std::size_t i = from; i < army.size(); ++i) {
        if (army[i] != nullptr && army[i]->side == 0) return static_cast<int>(i);
    }
    return -1;
}

void PlayState::MoveEndingRecords()
{
    if (counter != rollLimit) {
        ++counter;
        return;
    }
    counter = 0;
    rollLimit = kUnitFrames;
    rollFade = 0;
    rollScroll = 0;
    const int first = NextPlayerUnit(0);
    rollUnit = first < 0 ? static_cast<unsigned>(army.size()) : static_cast<unsigned>(first);
    // Without a unit of the player's side there is no record to show.
    mode = first < 0 ? PLAY_STAFF_ROLL : PLAY_BATTLE_RECORDS;
}

void PlayState::MoveBattleRecords()
{
    if (rollFade < kCaptionFrames) {
        ++rollFade;
        return;
    }
    if (rollScroll < rollLimit) {
        ++rollScroll;
        return;
    }
    rollScroll = 0;
    const int next = NextPlayerUnit(static_cast<std::size_t>(rollUnit) + 1);
    if (next < 0) {
        rollFade = 0;
        mode = PLAY_STAFF_ROLL;
        return;
    }
    rollUnit = static_cast<unsigned>(next);
}

void PlayState::MoveStaffRoll()
{
    if (rollFade < kCaptionFrames) {
        ++rollFade;
        return;
    }
    while (staffSection < staffSections.size()) {
        const int entries = static_cast<int>(staffSections[staffSection].size());
        // A section without entries has nothing to roll.
        if (entries > 0 && staffCounter < entries * 30 + 530) {
            ++staffCounter;
            return;
        }
        staffCounter = 0;
        ++staffSection;
        if (entries > 0) break;
    }
    if (staffSection >= staffSections.size()) mode = PLAY_RUN;
}

// ---- record texts ----

std::string PlayState::GetChapterRowTitle(int row) const
{
    auto title = [this](int chapterIndex) {
        return Translate(chapterIndex >= 0 && chapterIndex < static_cast<int>(chapterTitles.size())
                             ? chapterTitles[static_cast<std::size_t>(chapterIndex)]
                             : std::string());
    };
    std::string text;
    if (row == 0) text = FormatTranslated("  序章　　%s"_sj, title(0).c_str());
    else if (row == kLastStoryChapter) text = FormatTranslated("  終章　　%s"_sj, title(kLastStoryChapter).c_str());
    else if (row >= 1 && row <= 23) text = FormatTranslated("第%2d章　　%s"_sj, row, title(row).c_str());
    else if (row == 25) text = FormatTranslated("第14章外伝\t%s"_sj, title(kSideStoryChapter).c_str());
    return Bounded(text);
}

std::string PlayState::GetChapterRecord(int chapterIndex)
{
    if (chapterIndex < 0 || chapterIndex >= kChapters) return std::string();
    const unsigned turns = Guarded(chapterTurns[chapterIndex]);
    const unsigned frames = Guarded(chapterFrames[chapterIndex]);
    if (turns == 0) return std::string();
    const PlayTime t = SplitFrames(frames);
    return Bounded(FormatTranslated("%2uターン %2.2d:%2.2d:%2.2d"_sj, turns, t.hours, t.minutes, t.seconds));
}

std::string PlayState::GetTotalRecord()
{
    int turns = 0;
    for (int c = 0; c <= kSideStoryChapter; ++c) turns += static_cast<int>(Guarded(chapterTurns[c]));
    const PlayTime t = SplitFrames(totalFrames);
    return Bounded(
        FormatTranslated("総ターン数　%dターン 総プレイ時間　%d:%2d:%2d"_sj, turns, t.hours, t.minutes, t.seconds));
}

// ---- drawing ----

void PlayState::DrawPlayRecords()
{
    const int c = counter;
    if (gImgManager != nullptr) {
        const int back = gImgManager->GetHandle(kRecordsBack, 0);
        if (back > 0) {
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, std::min(3 * c, 255));
            DrawGraph(0, 0, back, TRUE);
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        }
    }
    const int y0 = 480 - c / 4;
    // The record texts are formatted from translated formats already.
    auto record = [](int x, int y, const std::string& text) {
        if (text.empty()) return;
        DrawStringToHandle(x + 1, y + 1, text.c_str(), GetColor(0, 0, 0), gSubFont);
        DrawStringToHandle(x, y, text.c_str(), GetColor(255, 255, 255), gSubFont);
    };
    // The rows scroll up to the picture's title band and no further: they
    // go under its edge instead of over its words.
    SetDrawArea(0, kRecordsTop, 639, 479);
    for (std::size_t i = 0; i < recordRows.size(); ++i) {
        const int y = y0 + 30 * static_cast<int>(i);
        if (y < -30 || y > 480) continue; // off the screen
        const std::string title = GetChapterRowTitle(static_cast<int>(i));
        DrawTextToHandleFit(50, y, 300, title.c_str(), true);
        record(360, y, recordRows[i]);
    }
    record(50, y0 + 30 * static_cast<int>(recordRows.size()) + 60, GetTotalRecord());
    SetDrawArea(0, 0, 639, 479);
}

void PlayState::DrawSensekiScreen()
{
    const int a = rollFade;
    const int b = rollScroll;
    // 1. The caption.
    if (a < kCaptionFrames) {
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, CaptionAlpha(a));
        DrawCenterTextToHandle(320, 200, 30, "個人戦績"_sj, false);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        return;
    }
    // 2. The unit's page.
    if (rollUnit >= army.size() || army[rollUnit] == nullptr) return;
    Person* unit = army[rollUnit];
    const int alpha = Clamp255(b <= 300 ? 5 * b : 1080 - 3 * b);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);

    // 3.
    const std::string deathText = unit->GetDeathText();
    LuaCall page(gLuaGeneric, "DrawPersonSenseki", gGenericScriptName);
    page.Run(2, unit->name, unit->battles, unit->kills, unit->deathChapter, deathText, static_cast<int>(rollUnit),
             unit->totalExp, unit->GetTatieImg());
    const int x = page.Int(0);
    const int y = page.Int(1);

    // 4. The idle cycle, then the sample strike.
    const int width = unit->GetBattleImgWidth();
    const int height = unit->GetBattleImgHeight();
    int sourceX = width * ((b / 4) % 4);
    int sourceY = 0;
    if (b >= 240) {
        LuaCall strike(gLuaAttack, "MoveAttackXY", gAttackScriptName);
        strike.Run(4, 0, 0, 0, 0, width, height, true, b - 260, 50, 10, 100, unit->GetAttackMotion(),
                   GetCharaName(static_cast<E_Chara>(unit->charaId)), 1, 0, false, false, "");
        sourceX = strike.Int(2);
        sourceY = strike.Int(3);
    }

    // 5. Mirrored at double size.
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);
    const int sheet = unit->GetBattleImg();
    if (sheet > 0) {
        DrawRectExtendGraphF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x - 2 * width),
                             static_cast<float>(y + 2 * height), sourceX, sourceY, width, height, sheet, TRUE);
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void PlayState::DrawStaffRoll()
{
    const int a = rollFade;
    if (a < kCaptionFrames) {
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, CaptionAlpha(a));
        DrawCenterTextToHandle(320, 200, 30, "Staff", false);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        return;
    }
    if (staffSection >= staffSections.size() || staffSection >= std::size(kStaff)) return;
    const std::vector<std::string>& entries = staffSections[staffSection];
    const int c = staffCounter;
    DrawTextToHandle(150, 480 - c, 40, kStaff[staffSection].heading, false);
    // The last two sections pair an entry with the one after it (a credit
    // and its address), the next pair 60 pixels below. The last section is
    // all pairs: its last address stands indented under its credit like the
    // others.
    const bool paired = staffSection + 2 >= staffSections.size();
    const bool allPairs = staffSection + 1 == staffSections.size();
    auto entry = [](int x, int y, const std::string& text) { DrawShadowText(x, y, 20, Translate(text).c_str()); };
    int y = 530 - c;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entry(150, y, entries[i]);
        if (paired && i + 1 < entries.size() && (allPairs || i + 2 != entries.size())) {
            entry(250, y + 20, entries[i + 1]);
            ++i;
            y += 60;
        } else {
            y += 30;
        }
    }
}

void PlayState::InitStaffSections()
{
    staffSections.clear();
    for (const StaffSection& section : kStaff)
        staffSections.emplace_back(section.entries.begin(), section.entries.end());
    staffSection = 0;
    staffCounter = 0;
}

// ---- the class introduction ----

void PlayState::MakeJobIntroList()
{
    introIndex = 0;
    introFrame = 0;
    for (int job = 0; job < kIntroClasses; ++job) {
        Person* unit = MakePersonFromName(GetJobName(static_cast<E_Job>(job)), 1, false);
        if (unit != nullptr) introUnits.push_back(unit);
    }
}

bool PlayState::IsJobIntroEnd() const { return introIndex >= introUnits.size(); }

void PlayState::MoveJobIntro()
{
    if (introCounter < kIntroFrames) {
        ++introCounter;
        return;
    }
    const int n = introFrame;
    if (n < kIntroFrames && introIndex < introUnits.size()) {
        Person* unit = introUnits[introIndex];
        const int frame = n < kIntroStrikeFrom ? n % 4 : n - kIntroStrikeFrom;
        const int motion = unit->GetAttackMotion();
        LuaCall call(gLuaGeneric, "MoveAttack", gGenericScriptName);
        call.Run(4, introPos[0], introPos[1], true, true, unit->GetBattleImg(), frame, 50, unit->GetBattleImgWidth(),
                 unit->GetBattleImgHeight(), motion, GetCharaName(static_cast<E_Chara>(unit->charaId)), false,
                 unit->HasBattleImgRows(), 1, static_cast<int>(unit->shownHP), 0, 50, 0, false, false, "");
        introPos[2] = call.Double(3);
        introPos[3] = call.Double(2);
        if (motion != 3 || (frame >= 40 && frame <= 60)) {
            introPos[0] = call.Double(1);
            introPos[1] = call.Double(0);
        }
        ++introFrame;
        return;
    }
    introCounter = 0;
    introFrame = 0;
    if (introIndex < introUnits.size()) ++introIndex;
}

void PlayState::DrawJobIntro()
{
    if (introIndex >= introUnits.size()) return;
    Person* unit = introUnits[introIndex];
    const int k = introCounter;
    if (k < kIntroFrames) {
        const int alpha = 3 * k <= 240 ? 3 * k : 3 * (kIntroFrames - k);
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, std::min(alpha, 255));
        DrawCenterTextToHandle(320, 200, 30, GetJobName(static_cast<E_Job>(unit->GetJob())), false);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        return;
    }
    if (introFrame < 2) return;
    LuaCall(gLuaGeneric, "DrawCharaIntro", gGenericScriptName)
        .Run(0, GetJobName(static_cast<E_Job>(unit->GetJob())), introFrame);
    LuaCall(gLuaGeneric, "DrawAttack", gGenericScriptName)
        .Run(2, introPos[0] - 200, introPos[1], introPos[2], introPos[3], true, true, unit->GetBattleImg(), introFrame,
             50, unit->GetBattleImgWidth(), unit->GetBattleImgHeight(), unit->GetAttackMotion(),
             GetCharaName(static_cast<E_Chara>(unit->charaId)), false, unit->HasBattleImgRows(), 1,
             static_cast<int>(unit->shownHP), 0, 50, 0, false, false, "");
}
