// CP932 text and paths, locale, time, command line, folders, temp files and moves.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "win32/Sjis.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace fs = std::filesystem;

namespace {

// UTF-8 text as the host (file names, arguments) holds it.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The fixture deletes whatever folder this path names, before and after each test, so
// TAVRIN_TEST_TMP must name a scratch place.
std::string Tmp(const std::string& name) { return std::string(TAVRIN_TEST_TMP) + "/win32-" + name; }

// Returns void because ASSERT_NE leaves the function with a bare return. A failed open therefore
// ends only this helper and the calling test runs on, with the failure recorded.
void WriteText(const std::string& cp932Path, const std::string& text)
{
    std::FILE* f = win32::OpenFile(cp932Path, "wb");
    ASSERT_NE(f, nullptr) << cp932Path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The marker keeps a file that cannot be read apart from an empty one, which gives "".
std::string ReadText(const std::string& cp932Path)
{
    std::string out;
    if (!win32::ReadWholeFile(cp932Path, out)) return "<unreadable>";
    return out;
}

// A fresh folder per test.
class Win32Files : public testing::Test {
protected:
    // Named after the running test, so tests of this fixture do not share files. Removing first
    // clears what a run that ended before TearDown left behind.
    void SetUp() override
    {
        dir_ = Tmp(testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Serves both as a host path for std::filesystem and as the start of CP932 paths for the win32
    // calls. The two readings agree as long as it is plain ASCII.
    std::string dir_;
};

// 5C is also the backslash, so a conversion has to step over whole characters. Replacing byte by
// byte would cut each of these three in half.
TEST(Win32Text, TrailByte5CIsNotASeparator)
{
    // 表 = 95 5C, ソ = 83 5C, 能 = 94 5C.
    EXPECT_EQ(std::string("表ソ能"_sj), "\x95\x5C\x83\x5C\x94\x5C");
    struct Case {
        const char* cp932;
        std::string host;
    };
    // In the second row the bytes are 95 5C 5C: the first 5C completes 表 and stays with it, the
    // second is a separator and becomes the slash. Forward slashes pass through unchanged, and a
    // doubled backslash gives two slashes rather than one.
    const Case cases[] = {
        {"save\\表\\ソ能.txt"_sj, U8(u8"save/表/ソ能.txt")},
        {"表\\"_sj, U8(u8"表/")},
        {"a/b\\c", "a/b/c"},
        {"能"_sj, U8(u8"能")},
        {"\\\\x", "//x"},
        {"end\x95", "end?"}, // a lead byte without its trail
    };
    for (const Case& c : cases) EXPECT_EQ(win32::HostPath(c.cp932), c.host) << c.host;
}

TEST(Win32Text, ConvertsBothWaysAndReplacesWhatCannotBeConverted)
{
    EXPECT_EQ(win32::Cp932ToUtf8("エラーが発生しました"_sj), U8(u8"エラーが発生しました"));
    EXPECT_EQ(win32::Utf8ToCp932(U8(u8"エラーが発生しました")), "エラーが発生しました"_sj);
    // Three bytes in, 41 95 5C, and two code points out.
    EXPECT_EQ(win32::Cp932ToUtf32("A表"_sj), U"A表");
    EXPECT_EQ(win32::Cp932ToUtf8(""), "");
    // An unmapped double-byte code is one character: its trail byte (here 0x5C)
    // does not come out as a character of its own.
    EXPECT_EQ(win32::Cp932ToUtf8("a\x85\x5C"
                                 "b"),
              "a?b");
    EXPECT_EQ(win32::Cp932ToUtf32("a\x85\x40"), U"a?");
    // A character CP932 lacks and a malformed sequence each become one '?'.
    EXPECT_EQ(win32::Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
    // C3 opens a two-byte sequence that the end of the text cuts off.
    EXPECT_EQ(win32::Utf8ToCp932("x\xC3"), "x?");
    // 80 is a continuation byte with no lead before it; only that byte is replaced and the y after
    // it survives.
    EXPECT_EQ(win32::Utf8ToCp932("x\x80y"), "x?y");
}

// UTF-16BE as font name tables hold it: surrogate pairs join, an unpaired
// surrogate is one '?', a last odd byte is dropped.
TEST(Win32Text, Utf16BigEndianToUtf8)
{
    using namespace std::string_literals;
    struct Case {
        // A std::string, not a char pointer, since the data holds zero bytes that would end a C
        // string.
        std::string utf16be;
        std::string utf8;
    };
    // The s suffix keeps the full length of literals with zero bytes. The pair D83D DE00 joins as
    // 10000 + (3D << 10) + 200 = 1F600, all in hex. DC00 alone is a low half without its high
    // half, and D83D at the end a high half without its low one; each gives one '?'.
    const Case cases[] = {
        {""s, ""},
        {"\0A\0b"s, "Ab"},
        {"\x88\x68"s, U8(u8"表")},
        {"\xD8\x3D\xDE\x00"s, U8(u8"\U0001F600")},
        {"\0A\xDC\x00\0B"s, "A?B"},
        {"\0A\xD8\x3D"s, "A?"},
        {"\0A\0"s, "A"},
    };
    for (const Case& c : cases) EXPECT_EQ(win32::Utf16BeToUtf8(c.utf16be), c.utf8) << c.utf8;
}

TEST_F(Win32Files, FilesOnPathsWithTrailByte5C)
{
    const std::string folder = dir_ + "/表\\ソ能"_sj;
    // The separator added at the end makes ソ能 count as a folder; without it only 表 would be made.
    ASSERT_TRUE(MakeSureDirectoryPathExists((folder + "\\").c_str()));
    // Checked through std::filesystem with the UTF-8 name, so a wrong conversion that win32
    // applied alike when writing and reading would still show.
    EXPECT_TRUE(fs::is_directory(dir_ + U8(u8"/表/ソ能")));
    const std::string file = folder + "\\能.txt"_sj;
    WriteText(file, "payload");
    EXPECT_TRUE(win32::FileExists(file));
    EXPECT_TRUE(fs::exists(dir_ + U8(u8"/表/ソ能/能.txt")));
    EXPECT_EQ(ReadText(file), "payload");
    // Compared for equality, not by testing a bit: a plain file has exactly this one attribute,
    // and the folder below exactly its own.
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA(folder.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA((folder + "\\none"_sj).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32Files, MakeSureDirectoryPathExistsMakesTheFoldersOfAPath)
{
    EXPECT_TRUE(MakeSureDirectoryPathExists((dir_ + "\\a\\b\\c\\").c_str()));
    EXPECT_TRUE(fs::is_directory(dir_ + "/a/b/c"));
    // Without a final separator the last part names a file: only its folders are made.
    EXPECT_TRUE(MakeSureDirectoryPathExists((dir_ + "\\x\\y\\file.txt").c_str()));
    EXPECT_TRUE(fs::is_directory(dir_ + "/x/y"));
    EXPECT_FALSE(fs::exists(dir_ + "/x/y/file.txt"));
    EXPECT_TRUE(MakeSureDirectoryPathExists((dir_ + "\\a\\").c_str())); // already there
    // No separator means no folder to make, which counts as success.
    EXPECT_TRUE(MakeSureDirectoryPathExists("plainname"));
    // A file in the way.
    WriteText(dir_ + "/blocker", "");
    // A regular file stands where a folder is needed, so nothing can be made below it.
    EXPECT_FALSE(MakeSureDirectoryPathExists((dir_ + "\\blocker\\sub\\").c_str()));
    // Unlike MakeSureDirectoryPathExists, which accepted the same folder above, this call reports
    // failure for one that exists.
    EXPECT_FALSE(CreateDirectoryA((dir_ + "\\a").c_str(), nullptr)); // exists
    EXPECT_TRUE(CreateDirectoryA((dir_ + "\\fresh").c_str(), nullptr));
}

// LC_ALL comes before LC_MESSAGES and that before LANG. The first one that is set and not empty
// decides alone, even when it is not Japanese: "C.UTF-8" in LC_ALL gives 1033 although both others
// say ja_JP.
TEST(Win32Locale, JapaneseFromTheFirstSetVariable)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LCID expected;
    };
    // "ja" counts when the value ends there or goes on with '_' or '.'; "jam" shows that a mere
    // prefix is not enough.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1033},
        {nullptr, nullptr, "ja_JP.UTF-8", 1041},
        {nullptr, nullptr, "ja", 1041},
        {nullptr, nullptr, "ja.SJIS", 1041},
        {nullptr, nullptr, "en_US.UTF-8", 1033},
        {nullptr, nullptr, "C", 1033},
        {nullptr, "ja_JP.eucJP", "en_US.UTF-8", 1041},
        {"C.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", 1033},
        {"ja_JP.UTF-8", nullptr, "en_GB.UTF-8", 1041},
        {"", "", "ja_JP", 1041}, // empty counts as unset
        {nullptr, nullptr, "jam", 1033},
    };
    for (const Case& c : cases) {
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            // The environment belongs to the whole process, so every row sets or clears all three
            // variables; otherwise a value from the row before would decide this one.
            if (values[i] == nullptr) unsetenv(names[i]);
            else setenv(names[i], values[i], 1);
        }
        EXPECT_EQ(GetUserDefaultLCID(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(Win32Clock, LocalTimeWithMilliseconds)
{
    // Bracketed by the precise wall clock that GetLocalTime reads: time()
    // reads a coarse copy that lags it by up to a tick after each second
    // turns, so it could agree with itself while GetLocalTime had moved on.
    const auto wallSeconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<std::time_t>(ts.tv_sec);
    };
    const std::time_t before = wallSeconds();
    SYSTEMTIME t{};
    GetLocalTime(&t);
    const std::time_t after = wallSeconds();
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_LT(t.wMilliseconds, 1000);
    EXPECT_EQ(t.wYear, local.tm_year + 1900);
    EXPECT_GE(t.wMonth, 1);
    EXPECT_LE(t.wMonth, 12);
    // The finer fields are compared only when both readings fall in the same second. If the second
    // turned in between, GetLocalTime may have seen either side, and a turn at 10:59:59 would
    // change the hour and minute as well.
    if (before == after) {
        EXPECT_EQ(t.wDay, local.tm_mday);
        EXPECT_EQ(t.wHour, local.tm_hour);
        EXPECT_EQ(t.wMinute, local.tm_min);
        EXPECT_EQ(t.wSecond, local.tm_sec);
        EXPECT_EQ(t.wDayOfWeek, local.tm_wday);
    }
    const DWORD t0 = GetTickCount();
    Sleep(20);
    // The unsigned difference stays right even if the tick count wraps to zero between the two
    // readings.
    EXPECT_GE(GetTickCount() - t0, 20u);
}

TEST(Win32Clock, ASetLocalTimeStandsInForTheClockUntilCleared)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // The first two rows differ by leap year: 2024 has a 29 February, 2023 does not. April ends at
    // 30, hours at 23 and minutes at 59. The last row needs the exact form: two digits for the
    // month, nothing after the minutes, and not an empty text.
    const Case cases[] = {
        {"2024-02-29-23-59", true},  {"2023-02-29-10-00", false},  {"2024-13-01-00-00", false},
        {"2024-04-31-00-00", false}, {"2024-01-01-24-00", false},  {"2024-01-01-00-60", false},
        {"2024-1-01-00-00", false},  {"2024-01-01-00-00x", false}, {"", false},
    };
    for (const Case& c : cases) {
        SYSTEMTIME t{};
        EXPECT_EQ(win32::ParseLocalTime(c.text, t), c.ok) << c.text;
    }
    SYSTEMTIME set{};
    ASSERT_TRUE(win32::ParseLocalTime("2024-02-29-23-59", set));
    // The text has no weekday, so the parser works it out; days count from Sunday as 0.
    EXPECT_EQ(set.wDayOfWeek, 4); // a Thursday
    win32::SetLocalTimeForTests(&set);
    SYSTEMTIME t{};
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wHour, 23);
    EXPECT_EQ(t.wMinute, 59);
    EXPECT_EQ(t.wSecond, 0);
    // The set time is shared state that later tests would see, so it has to be cleared here.
    win32::SetLocalTimeForTests(nullptr);
    GetLocalTime(&t);
    // Shows that the real clock is back, which relies on the test not running in 2024.
    EXPECT_NE(t.wYear, 2024);
}

TEST(Win32CommandLine, ArgumentsAfterTheProgramJoinedByBlanksInCp932)
{
    char program[] = "tavringame";
    char lang[] = "-lang=ja";
    // A std::string, because argv needs writable characters and data() gives them. The text is
    // UTF-8 here and comes back as CP932.
    std::string measure = U8(u8"-measure=表 metrics.txt");
    char* argv[] = {program, lang, measure.data(), nullptr};
    win32::SetCommandLine(3, argv);
    // The program name is left out, and the blank inside the last argument gets no quotes.
    EXPECT_EQ(std::string(GetCommandLineA()), "-lang=ja -measure=表 metrics.txt"_sj);
    // With the program alone the line is empty, so a second call replaces the first line and does
    // not add to it.
    win32::SetCommandLine(1, argv);
    EXPECT_EQ(std::string(GetCommandLineA()), "");
}

TEST_F(Win32Files, TempFileNamesAreNewEmptyFiles)
{
    char first[MAX_PATH] = {};
    char second[MAX_PATH] = {};
    // The number 0 asks for a free one and makes the file, which is what keeps the second call
    // from getting the same name.
    const UINT a = GetTempFileNameA(dir_.c_str(), "savedata", 0, first);
    const UINT b = GetTempFileNameA(dir_.c_str(), "savedata", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(std::string(first), std::string(second));
    for (const char* name : {first, second}) {
        const std::string n = name;
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(n.rfind(dir_ + "\\sav", 0), 0u) << n; // three letters of the prefix
        EXPECT_EQ(n.substr(n.size() - 4), ".tmp");
        EXPECT_TRUE(win32::FileExists(n));
        EXPECT_EQ(ReadText(n), "");
    }
    // A number of one's own: only its low 16 bits, and no file is made.
    char chosen[MAX_PATH] = {};
    // 0x1ABCD keeps 0xABCD, which is both the result and the hex digits in the name. A prefix
    // shorter than three letters is used whole.
    EXPECT_EQ(GetTempFileNameA(dir_.c_str(), "x", 0x1ABCD, chosen), 0xABCDu);
    EXPECT_EQ(std::string(chosen), dir_ + "\\xABCD.tmp");
    EXPECT_FALSE(win32::FileExists(chosen));
    // A name that would not fit MAX_PATH.
    const std::string deep = dir_ + "/" + std::string(250, 'd');
    EXPECT_EQ(GetTempFileNameA(deep.c_str(), "sav", 0, chosen), 0u);
    // A missing folder is not made; the call returns 0.
    EXPECT_EQ(GetTempFileNameA((dir_ + "/missing-folder").c_str(), "sav", 0, chosen), 0u);
}

TEST_F(Win32Files, MovesReplaceOnlyWhenAsked)
{
    const std::string from = dir_ + "/new.dat";
    const std::string to = dir_ + "/save.dat";
    WriteText(from, "new");
    WriteText(to, "old");
    // Without the replace flag an existing target stops the move, and both files must keep their
    // contents.
    EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), 0));
    EXPECT_EQ(ReadText(from), "new");
    EXPECT_EQ(ReadText(to), "old");

    EXPECT_TRUE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_FALSE(win32::FileExists(from));
    EXPECT_EQ(ReadText(to), "new");

    // The replace flag must not cost the target: with no source to move, the old file stays as it
    // was.
    EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)); // source gone
    EXPECT_EQ(ReadText(to), "new");

    const std::string free = dir_ + "\\表.dat"_sj;
    // No flag is needed where the target name is still unused.
    EXPECT_TRUE(MoveFileExA(to.c_str(), free.c_str(), 0));
    EXPECT_EQ(ReadText(free), "new");
    EXPECT_TRUE(fs::exists(dir_ + U8(u8"/表.dat")));
}

TEST_F(Win32Files, MovesAcrossFileSystemsOnlyWithCopyAllowed)
{
    // /dev/shm is a memory file system on most machines; skip where it is not
    // another file system than the scratch folder.
    struct stat shm {
    }, here{};
    // On one file system a plain rename would do, and the calls below that expect a failure would
    // not get one.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir_.c_str(), &here) != 0 || shm.st_dev == here.st_dev) {
        GTEST_SKIP() << "no second file system";
    }
    // Lies outside dir_, so TearDown does not remove it; the last move does. The process id keeps
    // runs at the same time apart.
    const std::string from = "/dev/shm/tavrin-win32-move-" + std::to_string(::getpid());
    const std::string to = dir_ + "/moved.dat";
    WriteText(from, "across");
    WriteText(to, "old");
    // Leave to replace is not leave to copy, and a rename cannot cross file systems.
    EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED)); // target exists
    EXPECT_EQ(ReadText(to), "old");
    EXPECT_TRUE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadText(to), "across");
    EXPECT_FALSE(win32::FileExists(from));
    // Nothing may be left under this side name once the move is done.
    EXPECT_FALSE(win32::FileExists(to + ".moving"));
}

TEST_F(Win32Files, CopyAndDelete)
{
    const std::string a = dir_ + "/a.txt";
    const std::string b = dir_ + "/b.txt";
    WriteText(a, "one");
    // TRUE as the last argument means fail if the target exists.
    EXPECT_TRUE(CopyFileA(a.c_str(), b.c_str(), TRUE));
    // The source changes so that a copy made against the flag would show in b.
    WriteText(a, "two");
    EXPECT_FALSE(CopyFileA(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(ReadText(b), "one");
    EXPECT_TRUE(CopyFileA(a.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(ReadText(b), "two");
    EXPECT_TRUE(DeleteFileA(b.c_str()));
    EXPECT_FALSE(DeleteFileA(b.c_str()));
    EXPECT_FALSE(DeleteFileA(dir_.c_str())); // a folder is not a file
}

} // namespace
