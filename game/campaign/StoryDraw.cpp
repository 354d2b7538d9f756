// Drawing the story scene: the story screen (background or map, portraits,
// message window and name tag), the chapter's title card, the stage-clear
// banner and the game-over animation; the chapter titles.
#include <algorithm>
#include <cmath>
#include <string>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/Effect.h"
#include "campaign/PlayState.h"
#include "campaign/SaveLoadGamanState.h"
#include "core/Colours.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Person.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

constexpr int kBannerImage = 100013;   // stage clear
constexpr int kGameOverImage = 100181; // 15 x 8 cells of 80 x 60

// The 26 chapter titles: chapters 0-24 and the side story (29).
struct ChapterTitle {
    // Used as the index into chapterTitles, so it must stay below kChapters. The numbers skip from
    // 24 to 29.
    int chapter;
    const char* title;
};
constexpr ChapterTitle kChapterTitles[] = {
    {0, "旅立ちの朝"_sj},    {1, "国境の砦"_sj},      {2, "霧の森"_sj},      {3, "燃える村"_sj},
    {4, "河を越えて"_sj},    {5, "囚われの騎士"_sj},  {6, "峠の攻防"_sj},    {7, "古き盟約"_sj},
    {8, "砂塵の街道"_sj},    {9, "月下の港"_sj},      {10, "嵐の前夜"_sj},   {11, "凍てつく谷"_sj},
    {12, "裏切りの城"_sj},   {13, "竜の巣"_sj},       {14, "王都奪還"_sj},   {15, "星見の塔"_sj},
    {16, "双子の誓い"_sj},   {17, "迷いの回廊"_sj},   {18, "黒衣の軍勢"_sj}, {19, "灰色の荒野"_sj},
    {20, "祈りの神殿"_sj},   {21, "影の玉座"_sj},     {22, "決戦前夜"_sj},   {23, "最後の門"_sj},
    {24, "夜明けの大地"_sj}, {29, "忘れられた谷"_sj},
};
static_assert(sizeof kChapterTitles / sizeof kChapterTitles[0] == 26, "26 chapter titles");

// Portrait names whose name tag shows a shorter name.
struct NameTagAlias {
    const char* portrait;
    const char* tag;
};
constexpr NameTagAlias kNameTagAliases[] = {
    {"ロザリンデ"_sj, "ロザリー"_sj},
    {"セレスティン"_sj, "セレス"_sj},
};

// The fade formulas below run past both ends on purpose, and this cuts them to a valid alpha: 5 *
// 60 = 300 becomes 255, and -10 becomes 0.
int Clamp255(int value) { return std::clamp(value, 0, 255); }

} // namespace

// Fills chapterTitles by chapter number, so numbers without a row, such as 25 to 28, keep an empty
// string and the title card draws no second line for them. The ending's chapter records read the
// same table. The call at the end also puts the staff roll back to its first section.
void PlayState::InitTitles()
{
    chapterTitles.assign(kChapters, std::string());
    for (const ChapterTitle& t : kChapterTitles) chapterTitles[t.chapter] = t.title;
    InitStaffSections();
}

// Picks one screen from mode; modes without a case of their own, such as message, typing, stage
// clear and game over, share the story screen. The branches leave different blend modes behind, so
// the blend is reset once after the switch.
void PlayState::Draw()
{
    exlorn::Guard(Form::E, "PlayState::Draw", [&] {
        switch (mode) {
        case PLAY_SAVE:
            SetFadeBlendMode();
            // CmdSave sets the mode but makes no scene; MoveSaveScene creates it on its first
            // call, so a draw before that finds null.
            if (saveScene != nullptr) saveScene->Draw();
            break;
        case PLAY_TEAM: DrawTeamScreens(); break;
        case PLAY_STAFF_ROLL: DrawStaffRoll(); break;
        case PLAY_ENDING_RECORDS: DrawPlayRecords(); break;
        case PLAY_BATTLE_RECORDS: DrawSensekiScreen(); break;
        case PLAY_MAP_SUB_MODE:
        case PLAY_MAP_BATTLE:
            if (stage != nullptr) stage->Draw();
            break;
        case PLAY_TITLE_CARD: DrawTitleCard(); break;
        default: DrawStoryScreen(); break;
        }
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    });
}

// Paints from back to front: the window covers the portraits, and the name tags and text lie on
// the window. A background hides the map even when showMap is set.
void PlayState::DrawStoryScreen()
{
    // 1. - 2.
    SetFadeBlendMode();
    if (background != nullptr) {
        DrawGraph(0, 0, *background, FALSE);
    } else if (showMap) {
        if (stage != nullptr) stage->Draw();
        for (Effect* effect : effects) {
            if (effect != nullptr) effect->Draw();
        }
    }

    // 3. - 5. Portraits, the message window, the speaker's name tag.
    for (int i = 0; i < 3; ++i) {
        // An empty name marks a free slot. DrawTatie takes alpha by reference, so drawing the
        // portrait also moves its fade on.
        if (!portraits[i].name.empty()) DrawTatie(i, portraits[i].name, portraits[i].alpha, portraits[i].speaking);
    }
    if (messageShown && gImgManager != nullptr) {
        const int window = gImgManager->GetHandle(IDB_MESSAGEWAKU, 0);
        if (window > 0) DrawGraph(20, 340, window, TRUE);
    }
    for (int i = 0; i < 3; ++i) {
        if (!portraits[i].name.empty() && portraits[i].speaking == 1.0) DrawNameTag(i, portraits[i].name);
    }

    // 6. The message line.
    if (mode == PLAY_MESSAGE || mode == PLAY_TYPING) {
        // Clips the text to the message window. The full area must be restored afterwards, or the
        // later drawing would be cut to this box.
        SetDrawArea(20, 340, 639, 460);
        DrawMessageText(60, 360, 25, 520, currentLine, mode == PLAY_MESSAGE ? -1 : static_cast<int>(typed), gMainFont);
        SetDrawArea(0, 0, 639, 479);
    }

    // 7. The stage-clear banner; its counter advances as it is drawn.
    if (mode == PLAY_STAGE_CLEAR) {
        const int c = counter;
        // Rises to 90 by frame 9, holds 255 from frame 10 to 50, then falls from 90 at frame 51 to
        // 0 at frame 60.
        const int alpha = c < 10 ? c * 10 : c <= 50 ? 255 : (60 - c) * 10;
        // The counter passes 10 once per banner, so the music stops and the sound starts a single
        // time.
        if (c == 10) {
            if (gBgm != nullptr && gBgm->IsPlaying()) gBgm->Stop();
            PlayEffect(kSeBanner);
        }
        const int banner = GeneralImage(kBannerImage);
        if (banner > 0) {
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, Clamp255(alpha));
            DrawGraph(0, 200, banner, TRUE);
        }
        ++counter;
        // Tests the value from before the increment, so the last pass has c = 61, where the alpha
        // is clamped to 0. The counter goes back to 0 before the script runs on.
        if (c > 60) {
            counter = 0;
            mode = PLAY_RUN;
        }
    }

    // 8. The game-over animation.
    if (mode == PLAY_GAME_OVER && gameOverCounter < 480) {
        const int g = gameOverCounter;
        const int sheet = GeneralImage(kGameOverImage);
        if (sheet > 0) {
            SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
            // Each cell stays for two frames and a row of 15 cells for 30. At g = 47 the column is
            // 23 % 15 = 8 and the row 1, so the source starts at (640, 60).
            DrawRectExtendGraphF(0.0f, 0.0f, 640.0f, 480.0f, ((g / 2) % 15) * 80, (g / 30) * 60, 80, 60, sheet, TRUE);
        }
    }
}

void PlayState::DrawTitleCard()
{
    const int c = counter;
    // Full from frame 51, held until 249, and gone at 300. This method reads the counter without
    // advancing it.
    const int a1 = Clamp255(c < 241 ? 5 * c : 1500 - 5 * c);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, a1);
    // Chapters 29 and 30 both appear as the side story of chapter 14, so the number shown is not
    // the chapter's index.
    if (chapter == 0) DrawCenterTextToHandle(320, 180, 40, "序章"_sj, false);
    else if (chapter == 24) DrawCenterTextToHandle(320, 180, 40, "終章"_sj, false);
    else if (chapter == 29 || chapter == 30) DrawChapterNumber(14, true);
    else DrawChapterNumber(chapter, false);

    if (c >= 121) {
        // The title starts 120 frames after the heading, is full at frame 171, and uses the same
        // closing formula so that both lines fade out together.
        const int a2 = Clamp255(c < 241 ? 5 * c - 600 : 1500 - 5 * c);
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, a2);
        const std::string& title =
            chapter >= 0 && chapter < static_cast<int>(chapterTitles.size()) ? chapterTitles[chapter] : std::string();
        if (!title.empty()) DrawCenterTextToHandle(320, 250, 40, title.c_str(), false);
    }
}

void PlayState::DrawChapterNumber(int n, bool sideStory)
{
    if (gLanguage == 1) {
        const std::string label = Translate("章"_sj, "title");
        // GetDrawStringWidth measures with the current default font, so the size must be set
        // before the label is measured.
        SetFontSize(40);
        const int w = GetDrawStringWidth(label.c_str(), static_cast<int>(label.size()));
        // Centres label, gap and digits on x = 320: 12 pixels of gap plus 20 per digit give 32 or
        // 52. With w = 140 and n = 7, x is 234 and the digit ends at 406, 86 pixels from the
        // centre on both sides. The side story mark is not counted and hangs to the right.
        const int x = 320 - ((n < 10 ? 32 : 52) + w) / 2;
        DrawShadowText(x, 180, 40, label.c_str());
        DrawExtendIntData(x + w + 12, 180, 20, 40, n, n < 10 ? 1 : 2, false, White());
        if (sideStory) DrawTextToHandle(x + w + 22 + (n < 10 ? 20 : 40), 200, 20, "外伝"_sj, false);
    } else {
        DrawExtendIntData(270, 180, 20, 40, n, 2, false, White());
        DrawTextToHandle(330, 180, 40, "章"_sj, false);
        if (sideStory) DrawTextToHandle(370, 200, 20, "外伝"_sj, false);
    }
}

// Tries the image sources in turn until one gives a handle other than 0, then leaves the drawing
// to the script, which returns the new alpha.
void PlayState::DrawTatie(int position, const std::string& portraitName, double& alpha, double speaking)
{
    // 1. The portrait of a unit of the army, else of a soldier or a figure.
    int image = 0;
    Person* unit = army.empty() ? nullptr : FindPersonFromName(portraitName, true);
    if (unit != nullptr) image = unit->transformLink != nullptr ? unit->GetHenshinTatieImg() : unit->GetTatieImg();
    // Also reached when the army has the unit but its portrait handle is 0.
    if (image == 0) image = GetZakoTatie(portraitName.c_str());
    if (image == 0) image = GetIppanTatieImg(portraitName);
    // 2. Else a unit of that name made for the moment.
    if (unit == nullptr && image == 0) {
        // This unit belongs to the method and is deleted once its image handle has been read.
        Person* temporary = MakePersonFromName(portraitName, 1, false);
        if (temporary != nullptr) {
            image = temporary->GetTatieImg();
            delete temporary;
        }
    }
    // 3. The script fades the portrait in and out by a step of the frame rate.
    const int fps = gFps > 0 ? gFps : 60;
    // The fade step grows as the frame rate drops, to keep its speed: 0.05 at 60 frames a second,
    // 0.10 at 30. The fallback to 60 avoids a division by zero.
    const double step = static_cast<int>(60 / fps) * 0.05;
    LuaCall call(lua_, "DrawTatieLua", scriptName_);
    call.Run(1, image, position, portraitName, alpha, speaking, step);
    if (call.IsNumber(0)) {
        const double result = call.Double(0);
        // A missing, non-numeric or non-finite result keeps the old alpha, so a bad value is not
        // carried into the next frame.
        if (std::isfinite(result)) alpha = result;
    }
}

void PlayState::DrawNameTag(int position, const std::string& portraitName)
{
    std::string tag = portraitName;
    for (const NameTagAlias& alias : kNameTagAliases) {
        // Compares the full portrait name, not the tag, so one alias cannot lead to another. Just
        // the text shown changes; DrawTatie still looks images up by the full name.
        if (portraitName == alias.portrait) tag = alias.tag;
    }
    LuaCall(lua_, "DrawNameTag", scriptName_).Run(0, position, tag);
}
