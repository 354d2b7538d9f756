// Pad input: the button mapping, the key configuration and the per-pass input state.
#include "core/Input.h"
#include "core/IntegerLine.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "DxLib.h"
#include "Exlorn.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "win32/Files.h"
#include "win32/Sjis.h"
#include "win32/System.h"

namespace {

constexpr int kButtonCount = 10;

// Memory order of the masks: up, down, left, right, decide, cancel, L, R, X, Y.
constexpr int kLogicalBits[kButtonCount] = {PAD_UP,     PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_DECIDE,
                                            PAD_CANCEL, PAD_L,    PAD_R,    PAD_X,     PAD_Y};
constexpr int kDefaultMasks[kButtonCount] = {8, 1, 2, 4, 16, 32, 1024, 2048, 128, 256};

// Screen rows and file lines: up, down, left, right, decide, cancel, X, Y, L, R.
// The memory slot of each.
constexpr int kRowToSlot[kButtonCount] = {0, 1, 2, 3, 4, 5, 8, 9, 6, 7};

constexpr int kFirstCommandRow = 10;
constexpr int kLastCommandRow = 13;

const char* const kRowLabels[kButtonCount] = {
    "上方向"_sj,     "下方向"_sj,   "左方向"_sj,   "右方向"_sj,   "決定"_sj,
    "キャンセル"_sj, "Ｘボタン"_sj, "Ｙボタン"_sj, "Ｌボタン"_sj, "Ｒボタン"_sj,
};

struct Command {
    const char* label;
    int x;
};
const Command kCommands[4] = {
    {"セーブ終了"_sj, 80},
    {"キャンセル"_sj, 230},
    {"初期値"_sj, 380},
    {"やり直す"_sj, 480},
};

const char* const kFileName = "keyconfig.txt";

const char* const kRowNames[kButtonCount] = {"up", "down", "left", "right", "decide", "cancel", "X", "Y", "L", "R"};

// One line of the file as a number: a decimal integer, blanks around it
// allowed. Anything else (empty, text, a value out of range) does not read.
bool ParseMask(const std::string& line, int& out)
{
    long v = 0;
    if (!ParseIntegerLine(line, v) || v < -0x80000000L || v > 0x7FFFFFFFL) return false;
    out = static_cast<int>(v);
    return true;
}

// A mask the key screen can write: one or more of the sixteen buttons of the
// pad and keyboard (bits 1 to 32768), pressed together.
bool IsPadMask(int v) { return v > 0 && v <= 0xFFFF; }

int ReadDevice() { return GetJoypadInputState(DX_INPUT_KEY_PAD1); }

// State kept between passes of UpdateInput.
struct InputMemory {
    int previousBits = 0;
    int leftRight = 0; // the resolved choice of the last pass
    int upDown = 0;
    int now = 0;
    bool decideHeld = false;
    int decideStart = 0;
    int decideHold = 0;
    int repeatDir = 0;
    int nextTick = 0;
    // GetCursorKeyRepeat's own repeat
    int mapDir = 0;
    bool mapArmed = false;
    int mapNextTick = 0;
};
InputMemory gMemory;

// Resolves one pair of opposite directions (a and b).
int ResolvePair(int bits, int newly, int a, int b, int previousChoice)
{
    const bool heldA = (bits & a) != 0;
    const bool heldB = (bits & b) != 0;
    if (heldA && heldB) {
        const bool newA = (newly & a) != 0;
        const bool newB = (newly & b) != 0;
        if (newA && newB) return 0;
        if (newA) return a;
        if (newB) return b;
        return previousChoice;
    }
    if (heldA) return a;
    if (heldB) return b;
    return 0;
}

bool Reached(int now, int when)
{
    // The clock may wrap: compare by difference.
    return static_cast<int>(static_cast<unsigned>(now) - static_cast<unsigned>(when)) >= 0;
}

} // namespace

KeyConfig gKeyConfig;

// The key configuration is in force before the entry point runs.
static const bool gKeyConfigLoaded = [] {
    gKeyConfig.Load();
    gKeyConfig.Apply();
    return true;
}();

int gPadBits = 0;
int gPadState = 0;
int gDecideLock = 0;
int gCancelLock = 0;
int gXLock = 0;
int gYLock = 0;
int gLLock = 0;
int gRLock = 0;
int gCursorRepeatLock = 0;

KeyConfig::KeyConfig()
{
    SetDefault();
    Apply();
}

KeyConfig::~KeyConfig() = default;

void KeyConfig::SetDefault()
{
    for (int i = 0; i < kButtonCount; ++i) masks_[i] = kDefaultMasks[i];
}

void KeyConfig::Load()
{
    SetDefault();
    std::string text;
    if (!win32::ReadWholeFile(kFileName, text)) {
        // A file that is there but cannot be read still holds the player's
        // buttons: the defaults must not replace it this run.
        if (win32::FileExists(kFileName)) {
            keepFile_ = true;
            CExlorn log;
            log.WriteLog("KeyConfig::Load: keyconfig.txt cannot be read; the default buttons are used and the "
                         "file is left as it is");
        }
        return;
    }
    if (text.size() > 65536) text.resize(65536);

    // Line by line in file order. A line that does not hold a mask of the
    // pad's sixteen buttons (or a missing line) keeps that button's default;
    // any combination the key screen can write stands, two buttons on a row
    // included.
    std::size_t pos = 0;
    std::string problems;
    auto note = [&](const std::string& what) { problems += (problems.empty() ? "" : "; ") + what; };
    for (int row = 0; row < kButtonCount; ++row) {
        const bool present = pos < text.size();
        const std::string line = NextLine(text, pos);
        int value = 0;
        const std::string where = "line " + std::to_string(row + 1) + " (" + kRowNames[row] + ")";
        if (!ParseMask(line, value)) {
            note(where + (present ? " does not read" : " is missing"));
        } else if (!IsPadMask(value)) {
            note(where + " holds " + std::to_string(value) + ", no button of the pad");
        } else {
            masks_[kRowToSlot[row]] = value;
        }
    }
    // A mapping that locks the player out: one of the four directions, decide
    // or cancel has no button of its own among those six (decide and cancel
    // on one button, say, or every direction on decide's), so that no menu
    // could be moved or left. Those six rows then take their defaults.
    constexpr int kGuarded = 6; // slots 0..5: up, down, left, right, decide, cancel
    for (int slot = 0; slot < kGuarded; ++slot) {
        int others = 0;
        for (int i = 0; i < kGuarded; ++i) {
            if (i != slot) others |= masks_[i];
        }
        if ((masks_[slot] & ~others) == 0) {
            note(std::string(kRowNames[slot]) + " has no button of its own among the directions, decide and cancel, "
                                                "so those six take their defaults");
            for (int i = 0; i < kGuarded; ++i) masks_[i] = kDefaultMasks[i];
            break;
        }
    }
    if (!problems.empty()) {
        CExlorn log;
        log.WriteLog("KeyConfig::Load: keyconfig.txt: " + problems + "; those buttons keep their defaults");
    }
}

void KeyConfig::Save()
{
    const std::string path = gDataFolder + kFileName;
    if (keepFile_) {
        CExlorn log;
        log.WriteLog("KeyConfig::Save: keyconfig.txt could not be read at start; it is not overwritten");
        return;
    }
    std::string text;
    for (int row = 0; row < kButtonCount; ++row) text += std::to_string(masks_[kRowToSlot[row]]) + "\n";
    std::string failure;
    if (!win32::ReplaceFileWhole(path, text, &failure)) {
        CExlorn log;
        log.WriteLog("KeyConfig::Save: " + path + " not saved: " + failure);
    }
}

void KeyConfig::Apply()
{
    for (int i = 0; i < kButtonCount; ++i) active_[i] = masks_[i];
}

void KeyConfig::AssignButton(int bits, int row)
{
    if (row < 0 || row >= kButtonCount) return;
    const int slot = kRowToSlot[row];
    const int old = masks_[slot];
    masks_[slot] = bits;
    for (int i = 0; i < kButtonCount; ++i) {
        if (i != slot && (masks_[i] & bits) != 0) masks_[i] = old;
    }
}

int KeyConfig::GetPadState()
{
    lastRaw_ = ReadDevice();
    return lastRaw_;
}

void KeyConfig::Move(int effective)
{
    const int raw = ReadDevice();
    const bool fresh = lastRaw_ == 0 && raw != 0;
    lastRaw_ = raw;
    if (!fresh) return;

    if (row_ < kFirstCommandRow) {
        AssignButton(raw, row_);
        ++row_;
        gCursorRepeatLock = 1;
        return;
    }
    if (effective == PAD_DECIDE) {
        switch (row_) {
        case 10: // save and close
            Save();
            Apply();
            finished_ = 1;
            break;
        case 11: // cancel and close: the stored mapping again
            Load();
            finished_ = 1;
            break;
        case 12: // defaults
            SetDefault();
            break;
        case 13: // start over
            row_ = 0;
            break;
        default: break;
        }
        gCursorRepeatLock = 1;
        gDecideLock = 1;
        return;
    }
    if (effective == PAD_RIGHT) {
        if (row_ < kLastCommandRow) ++row_;
        gCursorRepeatLock = 1;
    } else if (effective == PAD_LEFT) {
        if (row_ > kFirstCommandRow) --row_;
        gCursorRepeatLock = 1;
    }
}

void KeyConfig::Draw()
{
    const unsigned int white = GetColor(255, 255, 255);
    const unsigned int edge = GetColor(64, 64, 64);
    const unsigned int commandColour = GetColor(128, 255, 255);
    for (int row = 0; row < kButtonCount; ++row) {
        const int y = 100 + 30 * row;
        DrawString(130, y, Translate(kRowLabels[row]).c_str(), white, edge);
        DrawString(280, y, Translate(GetKeyName(masks_[kRowToSlot[row]])).c_str(), white, edge);
    }
    for (const Command& c : kCommands) DrawString(c.x, 400, Translate(c.label).c_str(), commandColour, edge);

    int cx = 230;
    int cy = 100 + 30 * row_;
    if (row_ >= kFirstCommandRow) {
        const int index = (row_ <= kLastCommandRow ? row_ : kLastCommandRow) - kFirstCommandRow;
        cx = kCommands[index].x - 50;
        cy = 400;
    }
    if (gImgManager != nullptr) {
        if (int* finger = gImgManager->Get(IDB_FINGER_ICON, 0)) DrawGraph(cx, cy, *finger, TRUE);
    }
}

const char* KeyConfig::GetKeyName(int bits)
{
    switch (bits) {
    case 1: return "下キー（テンキーの２キー）"_sj;
    case 2: return "左キー（テンキーの４キー）"_sj;
    case 4: return "右キー（テンキーの６キー）"_sj;
    case 8: return "上キー（テンキーの８キー）"_sj;
    case 16: return "Ａ(1)ボタン(Ｚキー)"_sj;
    case 32: return "Ｂ(2)ボタン(Ｘキー)"_sj;
    case 64: return "Ｃ(3)ボタン(Ｃキー)"_sj;
    case 128: return "Ｘ(4)ボタン(Ａキー)"_sj;
    case 256: return "Ｙ(5)ボタン(Ｓキー)"_sj;
    case 512: return "Ｚ(6)ボタン(Ｄキー)"_sj;
    case 1024: return "Ｌ(7)ボタン(Ｑキー)"_sj;
    case 2048: return "Ｒ(8)ボタン(Ｗキー)"_sj;
    case 4096: return "ＳＴＡＲＴボタン（ＥＳＣキー)"_sj;
    case 8192: return "Ｍボタン(スペースキー)"_sj;
    case 16384: return "Ｄ(11)ボタン"_sj;
    case 32768: return "Ｆ(12)ボタン"_sj;
    default: return "不明"_sj;
    }
}

void KeyConfig::ResetScreen()
{
    row_ = 0;
    finished_ = 0;
}

int KeyConfig::Mask(int fileOrderRow) const
{
    if (fileOrderRow < 0 || fileOrderRow >= kButtonCount) return 0;
    return masks_[kRowToSlot[fileOrderRow]];
}

int KeyConfig::ActiveMapped(int deviceBits) const
{
    int logical = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        if ((deviceBits & active_[i]) != 0) logical |= kLogicalBits[i];
    }
    return logical;
}

int GetMappedPadState() { return gKeyConfig.ActiveMapped(ReadDevice()); }

void UpdateInput(int bits, int nowMs)
{
    InputMemory& m = gMemory;
    const int newly = bits & ~m.previousBits;

    m.leftRight = ResolvePair(bits, newly, PAD_LEFT, PAD_RIGHT, m.leftRight);
    m.upDown = ResolvePair(bits, newly, PAD_UP, PAD_DOWN, m.upDown);

    int effective = (bits & ~PAD_DIRECTIONS) | m.leftRight | m.upDown;
    if ((effective & PAD_CANCEL) != 0) effective = PAD_CANCEL;
    else if ((effective & PAD_DECIDE) != 0) effective = PAD_DECIDE;

    gPadState = effective;
    gPadBits = bits;
    m.previousBits = bits;
    m.now = nowMs;

    if ((effective & PAD_DECIDE) != 0) {
        if (!m.decideHeld) {
            m.decideHeld = true;
            m.decideStart = nowMs;
        }
        m.decideHold = nowMs - m.decideStart;
    } else {
        m.decideHeld = false;
        m.decideHold = 0;
    }

    auto lock = [&](int bit) { return ((bits & bit) != 0 && (newly & bit) == 0) ? 1 : 0; };
    gDecideLock = lock(PAD_DECIDE);
    gCancelLock = lock(PAD_CANCEL);
    gXLock = lock(PAD_X);
    gYLock = lock(PAD_Y);
    gLLock = lock(PAD_L);
    gRLock = lock(PAD_R);

    const int dir = effective & PAD_DIRECTIONS;
    if (dir == 0) {
        m.repeatDir = 0;
        gCursorRepeatLock = 0;
        return;
    }
    bool tick = false;
    if (dir != m.repeatDir) {
        m.repeatDir = dir;
        tick = true;
        m.nextTick = nowMs + 280;
    } else if (Reached(nowMs, m.nextTick)) {
        tick = true;
        m.nextTick = nowMs + 90;
    }
    gCursorRepeatLock = tick ? 0 : 1;
}

int GetCursorKeyRepeat(bool enabled)
{
    InputMemory& m = gMemory;
    const int dir = gPadState & PAD_DIRECTIONS;
    if (dir == 0) {
        m.mapDir = 0;
        m.mapArmed = false;
        return 0;
    }
    if (dir != m.mapDir) {
        m.mapDir = dir;
        m.mapArmed = true;
    }
    if (!enabled) return 0;
    if (m.mapArmed) {
        m.mapArmed = false;
        m.mapNextTick = m.now + 250;
        return dir;
    }
    if (Reached(m.now, m.mapNextTick)) {
        m.mapNextTick = m.now + 60;
        return dir;
    }
    return 0;
}

int GetDecideHoldTime() { return gMemory.decideHold; }

void ResetInputState()
{
    gMemory = InputMemory{};
    gPadBits = 0;
    gPadState = 0;
    ClearInputLocks();
}

void ClearInputLocks()
{
    gDecideLock = 0;
    gCancelLock = 0;
    gXLock = 0;
    gYLock = 0;
    gLLock = 0;
    gRLock = 0;
    gCursorRepeatLock = 0;
}
