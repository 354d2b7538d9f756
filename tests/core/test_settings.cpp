// The system settings: the rows changed with the pad and their effects, and
// "config.txt" written and read back; the settings files replaced whole.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "TitleTestSupport.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/Sound.h"
#include "core/SystemSettei.h"
#include "win32/Files.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"

using namespace titletest;

namespace {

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
        gLanguage = 1;
    }

    // One settings step with exactly these buttons, as the title scene runs it.
    static void Press(SystemSettei& s, int buttons)
    {
        gPadState = buttons;
        gCursorRepeatLock = 0;
        s.Move();
        EXPECT_EQ(gCursorRepeatLock, 1);
    }
};

} // namespace

TEST_F(TitleSettings, DefaultsAndRanges)
{
    SystemSettei s;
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
    Sound* previous = gBgm;
    gBgm = &music;

    SystemSettei s;
    for (int i = 0; i < SystemSettei::VOLUME; ++i) Press(s, PAD_DOWN);
    s.SetValue(SystemSettei::VOLUME, 0);
    Press(s, PAD_LEFT);
    EXPECT_EQ(s.Value(SystemSettei::VOLUME), 99);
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
    const int values[11] = {0, 2, 1, 0, 1, 0, 0, 99, 7, 23, 1};
    for (int row = 0; row < 11; ++row) s.SetValue(row, values[row]);
    gLanguage = 0;
    s.Save();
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
        ASSERT_GT(gFps, 0);
        EXPECT_EQ(60 % gFps, 0);
    }

    fs::remove("config.txt");
    SystemSettei missing;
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
    fs::create_symlink("/proc/self/mem", "config.txt");
    fs::create_symlink("/proc/self/mem", "keyconfig.txt");

    SystemSettei s;
    s.Load();
    EXPECT_EQ(s.Value(SystemSettei::VOLUME), 50);
    s.SetValue(SystemSettei::VOLUME, 3);
    s.Save();

    KeyConfig keys;
    keys.Load();
    EXPECT_EQ(keys.Mask(4), 16); // decide keeps its default button
    keys.Save();

    EXPECT_TRUE(fs::is_symlink("config.txt"));
    EXPECT_TRUE(fs::is_symlink("keyconfig.txt"));
    const std::string trail = ReadTrail();
    for (const char* line : {"config.txt cannot be read", "config.txt could not be read at start",
                             "keyconfig.txt cannot be read", "keyconfig.txt could not be read at start"})
        EXPECT_NE(trail.find(line), std::string::npos) << line;
}

// The three files the game rewrites (settings, buttons, the report of missing
// texts) are replaced whole: a failure of any one file call of a save, or the
// process ending at it, leaves the old file or the new one, never neither; a
// failed save leaves no temporary file and says once in the trail what failed,
// and a save after a crash replaces the temporary file it left.
TEST_F(TitleSettings, SavesReplaceTheirFilesWholeWhateverFileCallFails)
{
    ScratchFolder scratch;
    const fs::path trailFile = fs::path(std::getenv("XDG_DATA_HOME")) / "tavrin-morvade" / "error" / "error.txt";
    // The failures reported by the last save (trail lines, or the report's result).
    auto reported = [&] {
        const std::string trail = ReadTrail();
        return static_cast<int>(std::count(trail.begin(), trail.end(), '\n'));
    };

    // Each writer's object is made and loaded from the old file, changed, and
    // saved; the file calls counted are those of the save.
    std::unique_ptr<SystemSettei> settings;
    std::unique_ptr<KeyConfig> keys;
    const std::string header = "# Keys that reached the screen with no English translation.\r\n"
                               "# Paste these into resource/loc/ui_en.txt and translate them.\r\n";
    int reportFailures = 0;
    struct Writer {
        const char* file;
        std::string old;
        std::function<void()> prepare;
        std::function<void()> save;
    };
    const Writer writers[] = {
        {"config.txt", "1\n0\n0\n1\n0\n1\n1\n7\n50\n0\n0\n0\n1\n",
         [&] {
             settings = std::make_unique<SystemSettei>();
             settings->Load();
             settings->SetValue(SystemSettei::VOLUME, 3);
         },
         [&] { settings->Save(); }},
        {"keyconfig.txt", "8\n1\n2\n4\n16\n32\n128\n256\n1024\n2048\n",
         [&] {
             keys = std::make_unique<KeyConfig>();
             keys->Load();
             keys->AssignButton(64, 4);
         },
         [&] { keys->Save(); }},
        {"missing_loc.txt", header + "old key\r\n",
         [&] {
             InitLocalization(1, nullptr);
             Translate("決定"_sj);
         },
         [&] { reportFailures += WriteMissingLoc().empty() ? 0 : 1; }},
    };

    for (const Writer& w : writers) {
        SCOPED_TRACE(w.file);
        auto restore = [&] {
            WriteFile(w.file, w.old);
            w.prepare();
            fs::remove(trailFile);
            reportFailures = 0;
        };
        auto leftovers = [&] {
            int n = 0;
            for (const auto& entry : fs::directory_iterator(".")) n += entry.path().extension() == ".tmp";
            return n;
        };

        restore();
        win32::StartFileSeam();
        w.save();
        const std::vector<win32::FileCall> calls = win32::FileCalls();
        win32::StopFileSeam();
        const std::string fresh = ReadFile(w.file);
        ASSERT_NE(fresh, w.old);
        EXPECT_EQ(reported() + reportFailures, 0);
        // The new bytes reach the disk under the temporary name before the
        // move, and the move reaches it before the save is done.
        std::vector<std::string> tail;
        for (std::size_t i = calls.size() >= 8 ? calls.size() - 8 : 0; i < calls.size(); ++i) {
            const auto& c = calls[i];
            tail.push_back(std::string(win32::FileOpName(c.op)) + " " + fs::path(c.path).filename().string() +
                           (c.target.empty() ? "" : " -> " + fs::path(c.target).filename().string()));
        }
        const std::string tmp = std::string(w.file) + ".tmp";
        const std::vector<std::string> expected = {"Open " + tmp,
                                                   "Flush " + tmp,
                                                   "Write " + tmp,
                                                   "SyncFile " + tmp,
                                                   "Close " + tmp,
                                                   "Move " + tmp + " -> " + w.file,
                                                   "SyncFile " + std::string(w.file),
                                                   "SyncFolder ."};
        EXPECT_EQ(tail, expected);
        const std::size_t moveCall = calls.size() - 2; // counted from 1: the move is call size - 2

        for (unsigned n = 1; n <= calls.size(); ++n) {
            SCOPED_TRACE("file call " + std::to_string(n) + ": " + win32::FileOpName(calls[n - 1].op));
            restore();
            win32::StartFileSeam();
            win32::FailFileCall(n, n % 2 == 0 ? ENOSPC : 0);
            w.save();
            win32::StopFileSeam();
            EXPECT_EQ(ReadFile(w.file), n > moveCall ? fresh : w.old);
            EXPECT_EQ(leftovers(), 0);
            EXPECT_EQ(reported() + reportFailures, 1) << ReadTrail();

            restore();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                win32::StartFileSeam();
                win32::EndProcessAtFileCall(n);
                w.save();
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), win32::kFileSeamExitCode);
            EXPECT_EQ(ReadFile(w.file), n > moveCall ? fresh : w.old);
            w.save();
            EXPECT_EQ(ReadFile(w.file), fresh);
            EXPECT_EQ(leftovers(), 0);
        }
    }
    InitLocalization(0, nullptr);
}
