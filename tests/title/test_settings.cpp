// The system settings: the rows changed with the pad and their effects, and
// "config.txt" written and read back.
#include <string>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "TitleTestSupport.h"
#include "frame/Globals.h"
#include "frame/Input.h"
#include "frame/Sound.h"
#include "frame/SystemSettei.h"
#include "win32/Resource.h"

using namespace titletest;

namespace {

// Drives a SystemSettei object through the pad and then reads back its rows, the globals it
// changes and the files it saves. The fixture resets the shared input state, frame rate and
// language around each test, because Move, SetValue and Load work on program-wide variables. Press
// performs one accepted button step, and the cursor tests are built from it. The file tests create
// a ScratchFolder first, since config.txt and keyconfig.txt are opened relative to the working
// directory.
class TitleSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetInputState();
        gFps = 60;
    }
    void TearDown() override
    {
        ResetInputState();
        gFps = 60;
        // The round-trip test sets the language to 0, so it goes back to 1 for whichever test runs
        // next.
        gLanguage = 1;
    }

    // One settings step with exactly these buttons, as the title scene runs it.
    static void Press(SystemSettei& s, int buttons)
    {
        gPadState = buttons;
        // Cleared first, so the 1 expected after Move can only have been set by this very step.
        gCursorRepeatLock = 0;
        s.Move();
        EXPECT_EQ(gCursorRepeatLock, 1);
    }
};

} // namespace

TEST_F(TitleSettings, DefaultsAndRanges)
{
    SystemSettei s;
    // Both arrays are indexed by row number, so ROW_COUNT may not exceed 11. A count is one more
    // than the highest value: 100 means the row runs from 0 to 99.
    const int defaults[11] = {1, 0, 0, 1, 0, 1, 1, 50, 50, 0, 0};
    const int counts[11] = {2, 3, 3, 2, 2, 2, 2, 100, 100, 24, 3};
    for (int row = 0; row < SystemSettei::ROW_COUNT; ++row) {
        EXPECT_EQ(s.Value(row), defaults[row]) << row;
        EXPECT_EQ(s.ValueCount(row), counts[row]) << row;
    }
    EXPECT_EQ(s.CursorRow(), 0);
}

TEST_F(TitleSettings, RowsAndValuesWrapAndTakeEffect)
{
    struct Case {
        const char* what;
        int row, start, buttons, value, fps;
    };
    // The frame rate row stores an index, not the rate: 0 is 60, 1 is 30 and 2 is 15. An fps of -1
    // means the case does not check gFps. The last case holds down and right together and expects
    // 40 to stay, so the cursor move takes precedence over the value change.
    const Case cases[] = {
        {"fps right from 15 wraps to 60", SystemSettei::FPS, 2, PAD_RIGHT, 0, 60},
        {"fps right from 60 gives 30", SystemSettei::FPS, 0, PAD_RIGHT, 1, 30},
        {"fps left from 60 wraps to 15", SystemSettei::FPS, 0, PAD_LEFT, 2, 15},
        {"battle animation right from on wraps to off", SystemSettei::BATTLE_ANIME, 1, PAD_RIGHT, 0, -1},
        {"message speed left from 0 wraps to 2", SystemSettei::MESSAGE_SPEED, 0, PAD_LEFT, 2, -1},
        {"volume left from 0 wraps to 99", SystemSettei::VOLUME, 0, PAD_LEFT, 99, -1},
        {"grid lines right from 23 wraps to 0", SystemSettei::GRID_LINE, 23, PAD_RIGHT, 0, -1},
        {"up and down do not change a value", SystemSettei::VOLUME, 40, PAD_DOWN | PAD_RIGHT, 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemSettei s;
        for (int i = 0; i < c.row; ++i) Press(s, PAD_DOWN);
        ASSERT_EQ(s.CursorRow(), c.row);
        s.SetValue(c.row, c.start);
        // SetValue may already have written gFps, so a marker is put there to prove that Move
        // writes the expected rate itself.
        gFps = -1;
        gPadState = c.buttons;
        gCursorRepeatLock = 0;
        s.Move();
        EXPECT_EQ(s.Value(c.row), c.value);
        if (c.fps > 0) {
            EXPECT_EQ(gFps, c.fps);
        }
    }

    SystemSettei s;
    Press(s, PAD_UP);
    EXPECT_EQ(s.CursorRow(), 10) << "up on row 0 goes to row 10";
    Press(s, PAD_DOWN);
    EXPECT_EQ(s.CursorRow(), 0) << "down on row 10 goes to row 0";
}

TEST_F(TitleSettings, VolumeRowsSetTheMusicAndEffectVolumes)
{
    // The real data library with the title music.
    HMODULE data3 = LoadLibraryA((std::string(TAVRIN_RUN_DIR) + "/data3.dll").c_str());
    ASSERT_NE(data3, nullptr);
    Sound music;
    ASSERT_TRUE(music.LoadByDllResource(data3, 60022, "SND"));
    // gBgm is about to point at a local object and must be put back before that object goes. The
    // fatal assertions all come before the swap, so the restoring line is reached even when a
    // volume check fails.
    Sound* previous = gBgm;
    gBgm = &music;

    SystemSettei s;
    for (int i = 0; i < SystemSettei::VOLUME; ++i) Press(s, PAD_DOWN);
    s.SetValue(SystemSettei::VOLUME, 0);
    Press(s, PAD_LEFT);
    EXPECT_EQ(s.Value(SystemSettei::VOLUME), 99);
    // 99 steps of 100 on DxLib's 0 to 255 scale: 99 * 255 / 100 is 252.45, cut to 252.
    EXPECT_EQ(GetVolumeSoundMem2(music.Handle()), 252);
    Press(s, PAD_RIGHT);
    EXPECT_EQ(GetVolumeSoundMem2(music.Handle()), 0);

    gBgm = previous;
    FreeLibrary(data3);
}

TEST_F(TitleSettings, ConfigFileRoundTrip)
{
    ScratchFolder scratch;
    SystemSettei s;
    // Each value differs from its row's default, so a Load that did nothing could not pass. 99 and
    // 23 are also the upper ends of their rows.
    const int values[11] = {0, 2, 1, 0, 1, 0, 0, 99, 7, 23, 1};
    for (int row = 0; row < 11; ++row) s.SetValue(row, values[row]);
    gLanguage = 0;
    s.Save();
    // One number per line with plain line feeds: the eleven rows in row order, then two further
    // lines.
    EXPECT_EQ(ReadFile("config.txt"), "0\n2\n1\n0\n1\n0\n0\n99\n7\n23\n1\n0\n0\n");

    SystemSettei loaded;
    loaded.Load();
    for (int row = 0; row < 11; ++row) EXPECT_EQ(loaded.Value(row), values[row]) << row;
}

TEST_F(TitleSettings, ConfigValuesAreBroughtIntoTheirRanges)
{
    struct Case {
        const char* what;
        std::string text;
        int expected[11];
    };
    // Numbers outside a row's range go to the nearest end and do not wrap: 500 becomes 99, and -1
    // becomes 0 where wrapping would give 2. A line that is blank or not a number still uses up
    // its row, so in the fourth case "x" leaves row 0 at 1 and the following 1 lands in row 1.
    // Rows past the end of a short file keep their defaults.
    const Case cases[] = {
        {"out of range", "5\n-1\n3\n2\n9\n-7\n1\n500\n100\n24\n7\n0\n1\n", {1, 0, 2, 1, 1, 0, 1, 99, 99, 23, 2}},
        {"frame rate below range", "1\n0\n0\n1\n0\n1\n1\n50\n50\n0\n-3\n0\n1\n", {1, 0, 0, 1, 0, 1, 1, 50, 50, 0, 0}},
        {"short", "0\r\n2\r\n", {0, 2, 0, 1, 0, 1, 1, 50, 50, 0, 0}},
        {"unreadable lines keep defaults", "x\n1\n\n0\n1\n0\n0\n30\n20\nten\n2\n", {1, 1, 0, 0, 1, 0, 0, 30, 20, 0, 2}},
        {"huge", "99999999999999999999999\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"empty", "", {1, 0, 0, 1, 0, 1, 1, 50, 50, 0, 0}},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("config.txt", c.text);
        SystemSettei s;
        s.Load();
        for (int row = 0; row < 11; ++row) EXPECT_EQ(s.Value(row), c.expected[row]) << "row " << row;
        // Whatever the file held, the frame rate it gives divides 60.
        s.SetValue(SystemSettei::FPS, s.Value(SystemSettei::FPS));
        // Fatal, because a zero here would make the remainder below divide by zero.
        ASSERT_GT(gFps, 0);
        EXPECT_EQ(60 % gFps, 0);
    }

    fs::remove("config.txt");
    SystemSettei missing;
    // Moved away from 50 first, so the default seen afterwards must come from Load and not from
    // the constructor.
    missing.SetValue(SystemSettei::VOLUME, 3);
    missing.Load();
    EXPECT_EQ(missing.Value(SystemSettei::VOLUME), 50) << "a missing file gives the defaults";
}

// A settings file that is there but cannot be read (an I/O error: here a link to
// a file whose reads fail) still holds the player's values: defaults are used,
// one trail line says so, and saving leaves the file alone for the whole run.
TEST_F(TitleSettings, SettingsFilesThatCannotBeReadAreNeverOverwritten)
{
    ScratchFolder scratch;
    // Opening this link works, but reading at offset 0 fails because nothing is mapped at that
    // address. Taking away read permission would not do, since root can read regardless.
    fs::create_symlink("/proc/self/mem", "config.txt");
    fs::create_symlink("/proc/self/mem", "keyconfig.txt");

    SystemSettei s;
    s.Load();
    EXPECT_EQ(s.Value(SystemSettei::VOLUME), 50);
    // A changed value gives Save something worth writing, so leaving the file alone is a real
    // refusal.
    s.SetValue(SystemSettei::VOLUME, 3);
    s.Save();

    KeyConfig keys;
    keys.Load();
    EXPECT_EQ(keys.Mask(4), 16); // decide keeps its default button
    keys.Save();

    // A save that replaced the name by a rename would have left a regular file here instead of the
    // link.
    EXPECT_TRUE(fs::is_symlink("config.txt"));
    EXPECT_TRUE(fs::is_symlink("keyconfig.txt"));
    // Must be read while the scratch folder exists, because that object points XDG_DATA_HOME at
    // the trail.
    const std::string trail = ReadTrail();
    for (const char* line : {"config.txt cannot be read", "config.txt could not be read at start",
                             "keyconfig.txt cannot be read", "keyconfig.txt could not be read at start"})
        EXPECT_NE(trail.find(line), std::string::npos) << line;
}
