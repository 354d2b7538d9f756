// The user settings: their file "config.txt" and their window.
#include "core/SystemSettei.h"
#include "core/IntegerLine.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "DxLib.h"
#include "Exlorn.h"
#include "core/Actor.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/TextFunctions.h"
#include "win32/Files.h"
#include "win32/Sjis.h"
#include "win32/System.h"

// Holds the user settings as one small integer per row, reads and writes them as lines of a text
// file, and lets the player change them in a window. kRows fixes each row's label, number of
// choices and default, and its order is also the order of the file's lines. SetDefault and Load
// only store values; SetValue and Move also call ApplyEffect, which passes volumes and frame rate
// on to the running game. If an existing file could not be read, Save leaves it alone for the rest
// of the object's life.
SystemSettei* gSystemSettei = nullptr;

namespace {

// Valid values run from 0 to count - 1. Draw also picks a row's appearance by count: 2 gives
// on/off, 3 gives three words, anything else is drawn by the script.
struct RowSpec {
    const char* label;
    int count;
    int defaultValue;
};

// Indexed by the row constants of SystemSettei. Moving an entry would also change which line of an
// existing config.txt it reads.
const RowSpec kRows[SystemSettei::ROW_COUNT] = {
    {"戦闘アニメ"_sj, 2, 1},
    {"ゲームスピード"_sj, 3, 0},
    {"メッセージスピード"_sj, 3, 0},
    {"字幕ヘルプ"_sj, 2, 1},
    {"ＨＰゲージ"_sj, 2, 0},
    {"自動ターンエンド"_sj, 2, 1},
    {"自動カーソル"_sj, 2, 1},
    {"音量"_sj, 100, 50},
    {"効果音量"_sj, 100, 50},
    {"グリッド線"_sj, 24, 0},
    {"FPS", 3, 0},
};

const char* const kOnOff[2] = {"オフ"_sj, "オン"_sj};
const char* const kSpeeds[3] = {"普通"_sj, "速い"_sj, "超速"_sj};
const char* const kFrameRates[3] = {"６０"_sj, "３０"_sj, "１５"_sj};

const char* const kFileName = "config.txt";

// Values 0, 1 and 2 give 60, 30 and 15: the formula reaches 0 at value 2, which is replaced by 15.
int FrameRateOf(int value)
{
    const int fps = 60 - 30 * value;
    return fps == 0 ? 15 : fps;
}

} // namespace

SystemSettei::SystemSettei()
{
    names_.reserve(ROW_COUNT);
    for (int row = 0; row < ROW_COUNT; ++row) {
        names_.emplace_back(kRows[row].label);
        // The count is set only here; SetDefault and Load reset values and rely on it staying.
        rows_[row].count = kRows[row].count;
        rows_[row].value = kRows[row].defaultValue;
    }
    SetDefault();
}

SystemSettei::~SystemSettei()
{
    delete finger_;
    finger_ = nullptr;
}

void SystemSettei::SetDefault()
{
    for (int row = 0; row < ROW_COUNT; ++row) rows_[row].value = kRows[row].defaultValue;
    delete finger_;
    // Cleared before the new, so that if making the finger throws, the destructor does not delete
    // the old one twice.
    finger_ = nullptr;
    finger_ = new ActorFinger();
}

void SystemSettei::Load()
{
    try {
        std::string text;
        if (!win32::ReadWholeFile(gDataFolder + kFileName, text)) {
            SetDefault();
            // A file that is there but cannot be read still holds the
            // player's settings: the defaults must not replace it this run.
            if (win32::FileExists(gDataFolder + kFileName)) {
                // Makes Save return without writing. A file that is simply absent does not set
                // this, so Save can create it.
                keepFile_ = true;
                CExlorn log;
                log.WriteLog("SystemSettei::Load: config.txt cannot be read; the defaults are used and the file "
                             "is left as it is");
            }
            return;
        }
        // Values start from the defaults; a line that does not read keeps its
        // row's default, and a value outside its row's range is brought to the
        // nearest end of it.
        for (int row = 0; row < ROW_COUNT; ++row) rows_[row].value = kRows[row].defaultValue;
        std::size_t pos = 0;
        int unreadable = 0;
        int clamped = 0;
        // Reads one line per row; the two further lines that Save appends are not read here.
        for (int row = 0; row < ROW_COUNT; ++row) {
            const std::string line = NextLine(text, pos);
            long v = 0;
            if (!ParseIntegerLine(line, v)) {
                ++unreadable;
                // The bad line is already consumed, so the following rows still meet their own
                // lines.
                continue;
            }
            const long last = rows_[row].count - 1;
            // Compared as long, before narrowing to int. With 3 choices, 7 becomes 2 and -1
            // becomes 0.
            if (v < 0 || v > last) {
                ++clamped;
                v = v < 0 ? 0 : last;
            }
            rows_[row].value = static_cast<int>(v);
        }
        if (unreadable > 0 || clamped > 0) {
            CExlorn log;
            log.WriteLog("SystemSettei::Load: config.txt had " + std::to_string(unreadable) + " unreadable and " +
                         std::to_string(clamped) +
                         " out-of-range setting(s); defaults and the nearest valid values were used");
        }
    } catch (...) {
        // Also discards rows already read, so an exception never leaves a mix of file values and
        // defaults.
        SetDefault();
    }
}

void SystemSettei::Save()
{
    const std::string path = gDataFolder + kFileName;
    if (keepFile_) {
        CExlorn log;
        log.WriteLog("SystemSettei::Save: config.txt could not be read at start; it is not overwritten");
        return;
    }
    std::string text;
    for (int row = 0; row < ROW_COUNT; ++row) text += std::to_string(rows_[row].value) + "\n";
    // Two lines follow the rows: a constant 0 and the language.
    text += "0\n" + std::to_string(gLanguage) + "\n";
    std::string failure;
    // A failed write is only logged; the values in memory stay in use.
    if (!win32::ReplaceFileWhole(path, text, &failure)) {
        CExlorn log;
        log.WriteLog("SystemSettei::Save: " + path + " not saved: " + failure);
    }
}

// An unknown row is ignored and a value is clamped, so a volume of 150 is stored as 99.
void SystemSettei::SetValue(int row, int value)
{
    if (row < 0 || row >= ROW_COUNT) return;
    const int last = rows_[row].count - 1;
    rows_[row].value = value < 0 ? 0 : (value > last ? last : value);
    ApplyEffect(row);
}

void SystemSettei::ApplyEffect(int row)
{
    const int value = rows_[row].value;
    switch (row) {
    case VOLUME:
        // Settings may change before the music player or the effect bank exists, hence the null
        // tests.
        if (gBgm != nullptr) gBgm->SetVolume(value);
        break;
    case SE_VOLUME:
        if (gSounds != nullptr) gSounds->SetVolume(value);
        break;
    case FPS: gFps = FrameRateOf(value); break;
    default: break; // read where they are used
    }
}

void SystemSettei::Move()
{
    switch (gPadState) {
    case PAD_DOWN:
        DownNum(cursor_, rowCount_, true, true);
        gCursorRepeatLock = 1;
        break;
    case PAD_UP:
        UpNum(cursor_, rowCount_, true, true);
        gCursorRepeatLock = 1;
        break;
    case PAD_RIGHT:
        DownNum(rows_[cursor_].value, rows_[cursor_].count, true, true);
        gCursorRepeatLock = 1;
        // Left and right edit the value in place, bypassing SetValue, so the effect has to be
        // applied here for a volume or frame rate to change at once.
        ApplyEffect(cursor_);
        break;
    case PAD_LEFT:
        UpNum(rows_[cursor_].value, rows_[cursor_].count, true, true);
        gCursorRepeatLock = 1;
        ApplyEffect(cursor_);
        break;
    default: break;
    }
}

void SystemSettei::Draw()
{
    // Base for the choices, the script's gauge and the finger; the labels use their own fixed 100.
    windowX_ = 100;
    DrawWaku(80, 20, 580, ROW_COUNT, 30);

    const int labelColour = static_cast<int>(GetColor(255, 160, 160));
    const int white = static_cast<int>(GetColor(255, 255, 255));
    const int grey = static_cast<int>(GetColor(96, 96, 96));
    const int black = static_cast<int>(GetColor(0, 0, 0));

    for (int row = 0; row < ROW_COUNT; ++row) {
        const int y = 50 + 30 * row;
        DrawTextImg(100, y, names_[row], labelColour, false, black);

        const Entry& e = rows_[row];
        // Stays null for rows with neither 2 nor 3 choices, such as the volumes with 100, which
        // sends them to the script below.
        const char* const* texts = nullptr;
        if (e.count == 2) texts = kOnOff;
        else if (e.count == 3) texts = row == FPS ? kFrameRates : kSpeeds;

        if (texts != nullptr) {
            for (int i = 0; i < e.count; ++i) {
                // The choices stand 100 pixels apart, at x 320, 420 and 520.
                const int x = windowX_ + 220 + 100 * i;
                if (i == e.value) DrawCenterTextImg(x, y, texts[i], white, false, black);
                else {
                    // Shrunk to seven tenths, the letters are sampled smoothly:
                    // the nearest texel turns small kana into blots.
                    const int mode = GetDrawMode();
                    SetDrawMode(DX_DRAWMODE_BILINEAR);
                    DrawCenterTextImgEx(x, y + 3, 7, 14, texts[i], grey, false, black);
                    // The draw mode is global in DxLib, so the previous one is put back for
                    // whatever is drawn next.
                    SetDrawMode(mode);
                }
            }
        } else {
            // The temporary LuaCall ends with this statement and restores the stack height, so
            // repeated rows do not pile up values.
            LuaCall(gLuaGeneric, "DrawType2", gGenericScriptName).Run(0, windowX_ + 200, y, e.value, e.count);
        }
    }

    if (finger_ != nullptr) {
        // The animation advances here, in Draw, so its pace follows the drawn frames.
        finger_->Move();
        const int f = finger_->framesPerCell;
        const int c = finger_->frameCounter;
        // Rises for half the cycle and falls back in the other half: with f = 20, c = 4 gives 4, c
        // = 10 gives 10 and c = 16 gives 4. Half of it pulls the finger to the left.
        const int t = c < f / 2 ? c : 2 * (f / 2) - c;
        const int handle = finger_->RefreshImage();
        if (handle > 0) DrawGraph(windowX_ - 40 + gBlink / 10 - t / 2, 50 + 30 * cursor_, handle, TRUE);
    }
}
