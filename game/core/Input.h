// Pad input: the mapping of device bits to ten logical buttons, and the
// per-pass input state that every scene reads.
#pragma once

// Logical button bits (equal to the kit's default pad bits).
constexpr int PAD_DOWN = 1;
constexpr int PAD_LEFT = 2;
constexpr int PAD_RIGHT = 4;
constexpr int PAD_UP = 8;
constexpr int PAD_DECIDE = 16;
constexpr int PAD_CANCEL = 32;
constexpr int PAD_X = 128;
constexpr int PAD_Y = 256;
constexpr int PAD_L = 1024;
constexpr int PAD_R = 2048;
constexpr int PAD_DIRECTIONS = PAD_DOWN | PAD_LEFT | PAD_RIGHT | PAD_UP;

class KeyConfig {
public:
    KeyConfig();
    virtual ~KeyConfig();

    void Load();  // "keyconfig.txt" (missing: defaults)
    void Save();  // gDataFolder + "keyconfig.txt"
    void Apply(); // masks -> active masks
    void SetDefault();
    void AssignButton(int bits, int row);
    int GetPadState(); // remembers the device state as the last raw state
    void Move(int effective);
    void Draw();
    static const char* GetKeyName(int bits);

    bool IsFinished() const { return finished_ != 0; }
    void ResetScreen(); // row 0, finished 0
    int Row() const { return row_; }
    int Mask(int fileOrderRow) const;
    int ActiveMapped(int deviceBits) const; // logical bits of a device state

private:
    // In memory: up, down, left, right, decide, cancel, L, R, X, Y.
    int masks_[10];
    bool keepFile_ = false; // keyconfig.txt exists but could not be read: never overwrite it this run
    int row_ = 0;
    int lastRaw_ = 0;
    unsigned char finished_ = 0;
    int active_[10];
};

extern KeyConfig gKeyConfig;

// Per-pass state, written only by UpdateInput (scenes set the locks to swallow a press).
extern int gPadBits;
extern int gPadState;
extern int gDecideLock;
extern int gCancelLock;
extern int gXLock;
extern int gYLock;
extern int gLLock;
extern int gRLock;
extern int gCursorRepeatLock;

// A press to act on: the button is among this pass's buttons and its lock is
// clear. The one rule for every scene; decide is alone among the pass's
// buttons whenever it is held (UpdateInput), so an exact test of decide
// gives the same answer.
inline bool ButtonPressed(int button, int lock) { return (gPadState & button) != 0 && lock == 0; }
inline bool DecidePressed() { return ButtonPressed(PAD_DECIDE, gDecideLock); }
inline bool CancelPressed() { return ButtonPressed(PAD_CANCEL, gCancelLock); }
// Any of buttons among this pass's buttons, whatever the locks.
inline bool PadHas(int buttons) { return (gPadState & buttons) != 0; }

// Reads the kit's pad-1-and-keyboard state and maps it through the active masks.
int GetMappedPadState();
void UpdateInput(int bits, int nowMs);
int GetCursorKeyRepeat(bool enabled);
int GetDecideHoldTime();
// Forgets the state kept between passes (tests, and a fresh start).
void ResetInputState();
// Clears the seven locks (repeat, decide, cancel, X, Y, L, R).
void ClearInputLocks();
