// Pad input: the per-pass state of UpdateInput, the map cursor's repeat, and
// the key configuration with its file and its screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "TitleTestSupport.h"
#include "core/Input.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"

using namespace titletest;

namespace {

class TitleInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetInputState();
        gKeyConfig.SetDefault();
        gKeyConfig.Apply();
        gKeyConfig.ResetScreen();
    }
    void TearDown() override
    {
        kit::test::InjectPad(-1);
        ResetInputState();
    }
};

struct Pass {
    const char* what;
    int bits;
    int now;
    int state;      // gPadState
    int repeatLock; // gCursorRepeatLock
    int decideLock;
    int cancelLock;
    int decideHold; // GetDecideHoldTime
};

// One long run of passes: each row is checked after its UpdateInput.
const Pass kPasses[] = {
    // decide and cancel together: cancel alone; locks only after the first pass
    {"decide+cancel down", PAD_DECIDE | PAD_CANCEL, 0, PAD_CANCEL, 0, 0, 0, 0},
    {"decide+cancel held", PAD_DECIDE | PAD_CANCEL, 16, PAD_CANCEL, 0, 1, 1, 0},
    {"cancel released", PAD_DECIDE, 32, PAD_DECIDE, 0, 1, 0, 0},
    {"decide held on", PAD_DECIDE, 48, PAD_DECIDE, 0, 1, 0, 16},
    {"all up", 0, 64, 0, 0, 0, 0, 0},
    {"decide anew", PAD_DECIDE, 80, PAD_DECIDE, 0, 0, 0, 0},
    {"decide held", PAD_DECIDE, 130, PAD_DECIDE, 0, 1, 0, 50},
    {"decide with a direction", PAD_DECIDE | PAD_DOWN, 146, PAD_DECIDE, 0, 1, 0, 66},
    {"released", 0, 162, 0, 0, 0, 0, 0},
    // opposite directions
    {"right", PAD_RIGHT, 200, PAD_RIGHT, 0, 0, 0, 0},
    {"left pressed while right held", PAD_RIGHT | PAD_LEFT, 216, PAD_LEFT, 0, 0, 0, 0},
    {"both held: left stays", PAD_RIGHT | PAD_LEFT, 232, PAD_LEFT, 1, 0, 0, 0},
    {"left released: right again", PAD_RIGHT, 248, PAD_RIGHT, 0, 0, 0, 0},
    {"released", 0, 264, 0, 0, 0, 0, 0},
    {"left and right on one pass", PAD_RIGHT | PAD_LEFT, 280, 0, 0, 0, 0, 0},
    {"both still held: neither", PAD_RIGHT | PAD_LEFT, 296, 0, 0, 0, 0, 0},
    {"up pressed beside them", PAD_RIGHT | PAD_LEFT | PAD_UP, 312, PAD_UP, 0, 0, 0, 0},
    {"down pressed too", PAD_RIGHT | PAD_LEFT | PAD_UP | PAD_DOWN, 328, PAD_DOWN, 0, 0, 0, 0},
    {"released", 0, 344, 0, 0, 0, 0, 0},
    // the direction repeat: first pass, 280 ms later, then every 90 ms
    {"down at 1000", PAD_DOWN, 1000, PAD_DOWN, 0, 0, 0, 0},
    {"held 16", PAD_DOWN, 1016, PAD_DOWN, 1, 0, 0, 0},
    {"held 279", PAD_DOWN, 1279, PAD_DOWN, 1, 0, 0, 0},
    {"held 280: tick", PAD_DOWN, 1280, PAD_DOWN, 0, 0, 0, 0},
    {"held 296", PAD_DOWN, 1296, PAD_DOWN, 1, 0, 0, 0},
    {"held 369", PAD_DOWN, 1369, PAD_DOWN, 1, 0, 0, 0},
    {"held 370: tick", PAD_DOWN, 1370, PAD_DOWN, 0, 0, 0, 0},
    {"held 459", PAD_DOWN, 1459, PAD_DOWN, 1, 0, 0, 0},
    {"held 460: tick", PAD_DOWN, 1460, PAD_DOWN, 0, 0, 0, 0},
    {"another direction ticks at once", PAD_DOWN | PAD_LEFT, 1470, PAD_DOWN | PAD_LEFT, 0, 0, 0, 0},
    {"and waits 280 again", PAD_DOWN | PAD_LEFT, 1700, PAD_DOWN | PAD_LEFT, 1, 0, 0, 0},
    {"released", 0, 1716, 0, 0, 0, 0, 0},
};

} // namespace

TEST_F(TitleInput, PassesResolveButtonsLocksAndRepeat)
{
    for (const Pass& p : kPasses) {
        SCOPED_TRACE(p.what);
        // A scene's own lock is overwritten by the next pass.
        gCursorRepeatLock = 1;
        gDecideLock = 1;
        UpdateInput(p.bits, p.now);
        EXPECT_EQ(gPadState, p.state);
        EXPECT_EQ(gPadBits, p.bits);
        EXPECT_EQ(gCursorRepeatLock, p.repeatLock);
        EXPECT_EQ(gDecideLock, p.decideLock);
        EXPECT_EQ(gCancelLock, p.cancelLock);
        EXPECT_EQ(GetDecideHoldTime(), p.decideHold);
    }
}

TEST_F(TitleInput, ButtonLocksFollowTheirOwnBits)
{
    UpdateInput(PAD_X | PAD_Y, 0);
    EXPECT_EQ(gXLock, 0);
    EXPECT_EQ(gYLock, 0);
    UpdateInput(PAD_X | PAD_Y | PAD_L, 16);
    EXPECT_EQ(gXLock, 1);
    EXPECT_EQ(gYLock, 1);
    EXPECT_EQ(gLLock, 0);
    EXPECT_EQ(gPadState, PAD_X | PAD_Y | PAD_L);
    UpdateInput(PAD_L | PAD_R, 32);
    EXPECT_EQ(gXLock, 0);
    EXPECT_EQ(gYLock, 0);
    EXPECT_EQ(gLLock, 1);
    EXPECT_EQ(gRLock, 0);
}

TEST_F(TitleInput, MapCursorRepeatArmsTicksAndWaits)
{
    // {bits, now, enabled, expected}
    struct Step {
        int bits, now;
        bool enabled;
        int expected;
    };
    const Step steps[] = {
        {PAD_RIGHT, 0, false, 0},         // armed, not enabled: stays armed
        {PAD_RIGHT, 16, true, PAD_RIGHT}, // ticks at once
        {PAD_RIGHT, 100, true, 0},
        {PAD_RIGHT, 266, true, PAD_RIGHT}, // 250 ms later
        {PAD_RIGHT, 300, true, 0},
        {PAD_RIGHT, 326, true, PAD_RIGHT}, // then every 60 ms
        {PAD_UP, 330, true, PAD_UP},       // a new direction ticks at once
        {0, 340, true, 0},
        {PAD_UP, 350, true, PAD_UP},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        UpdateInput(s.bits, s.now);
        EXPECT_EQ(GetCursorKeyRepeat(s.enabled), s.expected);
    }
}

TEST_F(TitleInput, AssigningAButtonHandsTheOldOneToItsFormerRow)
{
    KeyConfig kc;
    kc.AssignButton(32, 4); // decide gets cancel's button
    EXPECT_EQ(kc.Mask(4), 32);
    EXPECT_EQ(kc.Mask(5), 16); // cancel gets decide's former button
    EXPECT_EQ(kc.Mask(0), 8);

    kc.AssignButton(16 | 64, 0); // two buttons at once on the up row
    EXPECT_EQ(kc.Mask(0), 80);
    EXPECT_EQ(kc.Mask(5), 8); // cancel held 16: it takes up's former button
    EXPECT_STREQ(KeyConfig::GetKeyName(kc.Mask(0)), "不明"_sj);
    EXPECT_STREQ(KeyConfig::GetKeyName(16), "Ａ(1)ボタン(Ｚキー)"_sj);
    EXPECT_STREQ(KeyConfig::GetKeyName(32768), "Ｆ(12)ボタン"_sj);
    EXPECT_STREQ(KeyConfig::GetKeyName(0), "不明"_sj);
}

TEST_F(TitleInput, ActiveMasksMapDeviceBits)
{
    KeyConfig kc;
    kc.AssignButton(64, 4); // decide on C
    EXPECT_EQ(kc.ActiveMapped(64), 0) << "not applied yet";
    EXPECT_EQ(kc.ActiveMapped(16), PAD_DECIDE);
    kc.Apply();
    EXPECT_EQ(kc.ActiveMapped(64), PAD_DECIDE);
    EXPECT_EQ(kc.ActiveMapped(16), 0);
    EXPECT_EQ(kc.ActiveMapped(8 | 128 | 2048), PAD_UP | PAD_X | PAD_R);
}

TEST_F(TitleInput, KeyConfigFileRoundTrip)
{
    ScratchFolder scratch;
    KeyConfig kc;
    kc.AssignButton(64, 4);  // decide C, cancel keeps B
    kc.AssignButton(512, 6); // X on Z
    kc.Save();
    // File order: up, down, left, right, decide, cancel, X, Y, L, R.
    EXPECT_EQ(ReadFile("keyconfig.txt"), "8\n1\n2\n4\n64\n32\n512\n256\n1024\n2048\n");

    KeyConfig other;
    other.Load();
    for (int row = 0; row < 10; ++row) EXPECT_EQ(other.Mask(row), kc.Mask(row)) << "row " << row;
}

TEST_F(TitleInput, DamagedKeyConfigKeepsDefaultsWhereItCannotBeRead)
{
    struct Case {
        const char* what;
        std::string text;
        int expected[10];
        bool fellBack; // a KeyConfig::Load line in the trail
    };
    const int kDefaults[10] = {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048};
    const Case cases[] = {
        {"empty", "", {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048}, true},
        // Up on right's default button: right has none of its own.
        {"short", "4\r\n8\r\n", {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048}, true},
        {"short, no clash", "1\r\n8\r\n", {1, 8, 2, 4, 16, 32, 128, 256, 1024, 2048}, true},
        {"garbage lines", "8\n1\n2\n4\nzz\n\n64\n256\n1024\n2048\n", {8, 1, 2, 4, 16, 32, 64, 256, 1024, 2048}, true},
        {"zero and negative",
         "8\n1\n2\n4\n0\n-32\n128\n256\n1024\n2048\n",
         {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048},
         true},
        {"trailing text",
         "8\n1\n2\n4\n16x\n99999999999999999999\n128\n256\n1024\n2048\n",
         {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048},
         true},
        {"binary", std::string("\x01\x02\xff\n\0\n", 6), {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048}, true},
        // Values beyond the pad's sixteen buttons do not read; decide on two
        // buttons stands until cancel's default shares one of them.
        {"no pad button",
         "8\n1\n2\n4\n48\n65536\n-1\n256\n2147483647\n2048\n",
         {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048},
         true},
        {"decide and cancel on one button",
         "8\n1\n2\n4\n32\n32\n128\n256\n1024\n2048\n",
         {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048},
         true},
        {"cancel on the default decide",
         "8\n1\n2\n4\nx\n16\n128\n256\n1024\n2048\n",
         {8, 1, 2, 4, 16, 32, 128, 256, 1024, 2048},
         true},
        // Every line on one button: the directions would sit on decide's and
        // no menu could move; the six guarded rows fall back, the rest stand.
        {"every line 16", "16\n16\n16\n16\n16\n16\n16\n16\n16\n16\n", {8, 1, 2, 4, 16, 32, 16, 16, 16, 16}, true},
        {"decide and cancel swapped",
         "8\n1\n2\n4\n32\n16\n128\n256\n1024\n32768\n",
         {8, 1, 2, 4, 32, 16, 128, 256, 1024, 32768},
         false},
        // Two buttons on a row, as the key screen writes them: kept.
        {"two buttons on decide and X",
         "8\n1\n2\n4\n80\n32\n640\n256\n1024\n2048\n",
         {8, 1, 2, 4, 80, 32, 640, 256, 1024, 2048},
         false},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("keyconfig.txt", c.text);
        KeyConfig kc;
        kc.AssignButton(2048, 4);
        const std::size_t trailBefore = ReadTrail().size();
        kc.Load();
        for (int row = 0; row < 10; ++row) EXPECT_EQ(kc.Mask(row), c.expected[row]) << "row " << row;
        const std::string added = ReadTrail().substr(trailBefore);
        EXPECT_EQ(added.find("KeyConfig::Load: keyconfig.txt: ") != std::string::npos, c.fellBack) << added;
    }
    fs::remove("keyconfig.txt");
    KeyConfig missing;
    missing.AssignButton(2048, 4);
    missing.Load();
    for (int row = 0; row < 10; ++row) EXPECT_EQ(missing.Mask(row), kDefaults[row]) << "row " << row;
}

TEST_F(TitleInput, TwoButtonsAssignedOnTheScreenSurviveSaveLoadAndCancel)
{
    ScratchFolder scratch;
    KeyConfig& kc = gKeyConfig;
    auto press = [&](int device) {
        kit::test::InjectPad(device);
        kc.Move(kc.ActiveMapped(device));
        kit::test::InjectPad(0);
        kc.Move(0);
    };
    kit::test::InjectPad(0);
    kc.GetPadState();
    press(8);
    press(1);
    press(2);
    press(4);
    press(16 | 64); // decide on A and C together
    for (int row = 5; row < 10; ++row) press(kc.Mask(row));
    ASSERT_EQ(kc.Mask(4), 80);
    EXPECT_EQ(KeyConfig::GetKeyName(80), std::string("不明"_sj));
    press(16); // save and close
    ASSERT_TRUE(kc.IsFinished());
    EXPECT_EQ(ReadFile("keyconfig.txt"), "8\n1\n2\n4\n80\n32\n128\n256\n1024\n2048\n");

    // The next start reads it back, and the screen's cancel restores it.
    KeyConfig next;
    next.Load();
    EXPECT_EQ(next.Mask(4), 80);
    kc.ResetScreen();
    kc.AssignButton(16, 4);
    ASSERT_EQ(kc.Mask(4), 16);
    for (int row = 0; row < 10; ++row) press(kc.Mask(row));
    press(PAD_RIGHT); // row 11: cancel and close
    press(16);
    ASSERT_TRUE(kc.IsFinished());
    EXPECT_EQ(kc.Mask(4), 80);
}

TEST_F(TitleInput, KeyConfigScreenAssignsRowsAndRunsItsCommands)
{
    ScratchFolder scratch;
    KeyConfig& kc = gKeyConfig;
    // Press a device button (fresh press), then release it; effective is what
    // the still active mapping makes of it.
    auto press = [&](int device) {
        kit::test::InjectPad(device);
        kc.Move(kc.ActiveMapped(device));
        kit::test::InjectPad(0);
        kc.Move(0);
    };

    kit::test::InjectPad(PAD_DECIDE);
    kc.GetPadState(); // the press that opened the screen
    kc.Move(PAD_DECIDE);
    EXPECT_EQ(kc.Row(), 0) << "the opening press does not count";
    kit::test::InjectPad(0);
    kc.Move(0);

    press(32); // up on B: cancel takes up's former button 8
    EXPECT_EQ(kc.Row(), 1);
    EXPECT_EQ(kc.Mask(0), 32);
    EXPECT_EQ(kc.Mask(5), 8);
    for (int row = 1; row < 10; ++row) press(kc.Mask(row)); // the rest unchanged
    EXPECT_EQ(kc.Row(), 10);

    press(PAD_RIGHT);
    EXPECT_EQ(kc.Row(), 11);
    press(PAD_RIGHT);
    press(PAD_RIGHT);
    press(PAD_RIGHT);
    EXPECT_EQ(kc.Row(), 13);
    press(PAD_LEFT);
    press(PAD_LEFT);
    press(PAD_LEFT);
    EXPECT_EQ(kc.Row(), 10);

    // Cancel and close: the stored mapping (defaults, no file) comes back and
    // the active one stays as it was.
    press(PAD_RIGHT);
    EXPECT_EQ(kc.Row(), 11);
    press(16); // decide by the active (default) mapping
    EXPECT_TRUE(kc.IsFinished());
    EXPECT_EQ(kc.Mask(0), 8);
    EXPECT_EQ(kc.Mask(5), 32);
    EXPECT_EQ(gDecideLock, 1);
    EXPECT_FALSE(fs::exists("keyconfig.txt"));

    // Save and close writes and applies.
    kc.ResetScreen();
    press(32);
    for (int row = 1; row < 10; ++row) press(kc.Mask(row));
    press(16);
    EXPECT_TRUE(kc.IsFinished());
    EXPECT_EQ(ReadFile("keyconfig.txt"), "32\n1\n2\n4\n16\n8\n128\n256\n1024\n2048\n");
    EXPECT_EQ(kc.ActiveMapped(32), PAD_UP);
    EXPECT_EQ(kc.ActiveMapped(8), PAD_CANCEL);

    // Defaults and start over.
    kc.ResetScreen();
    for (int row = 0; row < 10; ++row) press(kc.Mask(row));
    press(PAD_RIGHT);
    press(PAD_RIGHT); // row 12: defaults
    press(16);
    EXPECT_FALSE(kc.IsFinished());
    EXPECT_EQ(kc.Mask(0), 8);
    press(PAD_RIGHT); // row 13: start over
    press(16);
    EXPECT_EQ(kc.Row(), 0);
}
