// Pieces of start-up in-process: the seed, the language decision, the "-measure="
// switch and its report, the version check, the sound library choice and the
// entry point's handlers at the end of a failure's trail.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "FreshTrail.h"
#include "StartupTestSupport.h"
#include "app/Startup.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Localization.h"
#include "core/TextFunctions.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"

using namespace startuptest;

namespace {

// Calls the start-up helpers directly, one group at a time, without running the whole entry point.
// Tests that touch files first create a ScratchFolder, which becomes the working folder, so
// relative names such as config.txt, report.csv and data2.dll resolve inside it. Results are
// checked through return values, the message boxes a BoxCatcher collects, standard error and the
// trail. The helpers read and change globals, so the fixtures save the language, font or
// out-of-memory text and put it back afterwards, and library handles are freed before the folder
// goes.
constexpr LCID kEnglish = 1033;
constexpr LCID kJapanese = 1041;

// Thirteen values as the settings write them: eleven settings, a spare 0, the language.
std::string ConfigWithLanguage(const std::string& language)
{
    return "1\n1\n1\n0\n1\n0\n0\n70\n70\n0\n0\n0\n" + language + "\n";
}

struct LanguageCase {
    const char* name;
    LCID locale;
    const char* config; // null: no config.txt
    const char* commandLine;
    int expected;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }

class LanguageTable : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageTable, LocaleThenConfigThenSwitches)
{
    // A new folder for each case means no config.txt is left over from another one, so a null
    // config really is a missing file.
    ScratchFolder scratch;
    const LanguageCase& c = GetParam();
    if (c.config != nullptr) WriteFile("config.txt", c.config);
    EXPECT_EQ(DecideLanguage(c.locale, ".\\", c.commandLine), c.expected);
}

// These strings live at namespace scope because the table below keeps just their c_str() pointers;
// a temporary would be gone by the time a test runs.
const std::string kConfigJa = ConfigWithLanguage("0");
const std::string kConfigEn = ConfigWithLanguage("1");
const std::string kConfigTwo = ConfigWithLanguage("2");
const std::string kConfigTwelve = "1\n1\n1\n0\n1\n0\n0\n70\n70\n0\n0\n0\n";
// The third value is unreadable and the last is 0, Japanese. With the English locale the expected
// result stays 1, which shows that reading stops at the x and never reaches the 0.
const std::string kConfigBroken = "1\n1\nx\n0\n1\n0\n0\n70\n70\n0\n0\n0\n0\n";

// Each source overrides the one before it: locale, then a config value of 0 or 1, then a switch.
// ConfigTwoKeepsLocale shows that another number changes nothing: Japanese locale, config 2,
// result 0. The last case shows that a switch is matched anywhere in the command line, even inside
// x-lang=jay. With both switches present, English wins although it comes second.
INSTANTIATE_TEST_SUITE_P(
    Startup, LanguageTable,
    ::testing::Values(LanguageCase{"EnglishLocale", kEnglish, nullptr, "", 1},
                      LanguageCase{"JapaneseLocale", kJapanese, nullptr, "", 0},
                      LanguageCase{"ConfigJapanese", kEnglish, kConfigJa.c_str(), "", 0},
                      LanguageCase{"ConfigEnglish", kJapanese, kConfigEn.c_str(), "", 1},
                      LanguageCase{"ConfigTwoKeepsLocale", kJapanese, kConfigTwo.c_str(), "", 0},
                      LanguageCase{"TwelveValuesKeepLocale", kEnglish, kConfigTwelve.c_str(), "", 1},
                      LanguageCase{"UnreadableValueStopsReading", kEnglish, kConfigBroken.c_str(), "", 1},
                      LanguageCase{"SwitchJaBeatsLocaleAndConfig", kEnglish, kConfigEn.c_str(), "-lang=ja", 0},
                      LanguageCase{"SwitchEnBeatsConfig", kJapanese, kConfigJa.c_str(), "-dxlog -lang=en", 1},
                      LanguageCase{"BothSwitchesEnglishWins", kJapanese, nullptr, "-lang=ja -lang=en", 1},
                      LanguageCase{"SwitchInsideAnotherWord", kEnglish, nullptr, "x-lang=jay", 0}),
    [](const ::testing::TestParamInfo<LanguageCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(StartupSeed, TheSettingReplacesTheTimeOnlyWhenItIsAWholeNumber)
{
    const std::time_t now = 1700000000;
    // Unset and empty settings fall back to the time silently. Anything else must be plain digits
    // that fit 32 bits: 4294967295 is taken, while 4294967296 is one too many and gives the time
    // plus a trail entry. A sign, a leading blank, trailing letters and a hex prefix are refused
    // the same way.
    const struct {
        const char* setting;
        unsigned seed;
        bool logged;
    } cases[] = {
        {nullptr, 1700000000u, false},
        {"", 1700000000u, false},
        {"42", 42u, false},
        {"0", 0u, false},
        {"4294967295", 4294967295u, false},
        {"4294967296", 1700000000u, true},
        {"-3", 1700000000u, true},
        {"12x", 1700000000u, true},
        {" 7", 1700000000u, true},
        {"0x10", 1700000000u, true},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        // The trace file has to be set before the call, since the seed line checked below is
        // written during it.
        kit::test::SetTraceFile((scratch.Path() / "trace.txt").string());
        EXPECT_EQ(SeedRandomSource(c.setting, now), c.seed) << (c.setting ? c.setting : "(unset)");
        kit::test::SetTraceFile("");
        EXPECT_EQ(GetGameRandSeed(), c.seed);
        // The whole file is compared, so the seed must be traced exactly once, and with the value
        // really used rather than the refused setting.
        EXPECT_EQ(ReadFile(scratch.Path() / "trace.txt"), "seed " + std::to_string(c.seed) + "\n");
        const std::vector<std::string> trail = scratch.Trail();
        EXPECT_EQ(trail.size(), c.logged ? 1u : 0u) << (c.setting ? c.setting : "(unset)");
        if (c.logged && !trail.empty()) {
            EXPECT_NE(trail[0].find("TAVRIN_SEED"), std::string::npos);
        }
    }
}

TEST(StartupMeasureSwitch, FileNameRunsToTheEndOfTheCommandLine)
{
    // The starting text shows that the output argument is left alone when the switch is absent.
    std::string name = "unchanged";
    EXPECT_FALSE(FindMeasureFileName("-lang=en -d3d11", name));
    EXPECT_EQ(name, "unchanged");
    // A bare switch still counts as found and yields an empty name, so refusing that name is left
    // to WriteTextMetricsReport.
    ASSERT_TRUE(FindMeasureFileName("-measure=", name));
    EXPECT_EQ(name, "");
    // The name is not cut at a blank: everything after the equals sign belongs to it, so another
    // switch placed behind -measure= becomes part of the file name.
    ASSERT_TRUE(FindMeasureFileName("-lang=en -measure=out.csv -dxlog", name));
    EXPECT_EQ(name, "out.csv -dxlog");
}

// ---- the text-metrics report ----

class MetricsReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<ScratchFolder>();
        // The fonts are copied under their own names into the working folder; the file count in
        // the first test below relies on there being exactly these two.
        for (const char* font : {"alead.data", "reading.data"}) {
            fs::copy_file(fs::path(TAVRIN_RUN_DIR) / font, font);
        }
        savedLanguage_ = gLanguage;
        savedFont_ = gMainFont;
    }
    void TearDown() override
    {
        gLanguage = savedLanguage_;
        gMainFont = savedFont_;
        kit::test::Reset();
        scratch_.reset();
    }

    // Every one of the 28 scenario files in folder, empty unless given.
    static void WriteScenarioFiles(const std::string& folder, const std::map<std::string, std::string>& contents,
                                   const std::string& leaveOut = "")
    {
        std::vector<std::string> names;
        // Gives text0.txt to text24.txt, 25 names; the three added next make 28.
        for (int i = 0; i <= 24; ++i) names.push_back("text" + std::to_string(i) + ".txt");
        names.insert(names.end(), {"text29.txt", "text34.txt", "shienkaiwa.txt"});
        for (const std::string& name : names) {
            if (name == leaveOut) continue;
            auto it = contents.find(name);
            // An unnamed file is created empty rather than left out, so it is not reported as
            // missing and adds no row to the report.
            WriteFile(fs::path(folder) / name, it != contents.end() ? it->second : "");
        }
    }

    static int Width(const std::string& text)
    {
        // The length passed is in bytes, not characters: five full-width Shift-JIS characters
        // count as 10. The tests call this after the report has run, so it measures with the font
        // then in gMainFont.
        return GetDrawStringWidthToHandle(text.c_str(), static_cast<int>(text.size()), gMainFont);
    }

    std::unique_ptr<ScratchFolder> scratch_;
    int savedLanguage_ = 1;
    int savedFont_ = 0;
};

// A report that cannot be written ends with its own code and says which it
// was, on the standard error and in the trail; missing scenario texts keep 1.
TEST_F(MetricsReport, AReportThatCannotBeWrittenSaysWhichItWas)
{
    const gametest::FreshTrail trail;
    // Null is treated like an empty name. The next two names fail on opening, while /dev/full can
    // be opened but refuses the data, which gives the other message. Those texts stop after the
    // colon because the system's reason follows.
    const struct {
        const char* name;
        const char* said;
    } cases[] = {
        {"", "-measure=: no report file name follows the switch"},
        {nullptr, "-measure=: no report file name follows the switch"},
        {"no-such-folder/report.csv", "-measure=: the report no-such-folder/report.csv cannot be created: "},
        {"/", "-measure=: the report / cannot be created: "},
        {"/dev/full", "-measure=: the report /dev/full could not be written: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        testing::internal::CaptureStderr();
        // No scenario text exists in this folder either, so the code for an unwritten report takes
        // precedence over the one for missing texts.
        EXPECT_EQ(WriteTextMetricsReport(c.name), kReportNotWritten);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(gametest::ReadTrail().find(std::string("WinMain: ") + c.said), std::string::npos);
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(".")) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2); // only the two fonts
}

TEST_F(MetricsReport, JapaneseLinesAreMeasuredWithRealWidths)
{
    gLanguage = 0;
    const std::string shortLine = "こんにちは"_sj;
    std::string longLine;
    for (int i = 0; i < 30; ++i) longLine += "あ"_sj;
    WriteScenarioFiles("resource/scenario",
                       {{"text0.txt", "*label\r\n;comment\r\n\r\n" + shortLine + "\r\n" + longLine + "\r\r\n"},
                        {"shienkaiwa.txt", "AB\n"}});

    ASSERT_EQ(WriteTextMetricsReport("report.csv"), 0);
    const std::vector<std::string> lines = SplitLines(ReadFile("report.csv"));
    // The header, two rows for text0.txt and one for shienkaiwa.txt; the 26 empty files add none.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "file,line,rows,max_px");
    EXPECT_EQ(lines[1], "text0.txt,4,1," + std::to_string(Width(shortLine)));
    // Without this check, a font that failed to load could give 0 on both sides of the comparison
    // above and still pass.
    EXPECT_GT(Width(shortLine), 0);

    // 30 full-width characters do not fit 520 pixels at size 25: the widest row is a part of the line.
    int rows = 0;
    int widest = 0;
    // The exact break depends on the font, so the numbers are read and checked against bounds. At
    // a nominal 25 pixels each, 30 characters need 750, more than one row of 520. A result of 2
    // means that the file name and line number matched and both values were read.
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "text0.txt,5,%d,%d", &rows, &widest), 2) << lines[2];
    EXPECT_GE(rows, 2);
    EXPECT_GT(widest, Width(shortLine));
    EXPECT_LE(widest, 520);

    EXPECT_EQ(lines[3], "shienkaiwa.txt,1,1," + std::to_string(Width("AB")));
}

TEST_F(MetricsReport, EnglishReadsItsOwnFolderAndAMissingFileGivesOne)
{
    gLanguage = 1;
    WriteScenarioFiles("resource/scenario/en", {{"text29.txt", "The army rests.\n"}}, "text7.txt");
    // A file of the same name in the parent folder: its text would change the measured width if
    // the report read from there instead of from en.
    WriteFile("resource/scenario/text29.txt", "Not this one.\n");

    testing::internal::CaptureStderr();
    // A missing text does not stop the report: the return value is 1 and the file is named on
    // standard error, but the rows for the other texts are still written.
    EXPECT_EQ(WriteTextMetricsReport("report.csv"), 1);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("scenario texts missing in resource\\scenario\\en\\: text7.txt\n"),
        std::string::npos);
    const std::vector<std::string> lines = SplitLines(ReadFile("report.csv"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "text29.txt,1,1," + std::to_string(Width("The army rests.")));
}

// ---- data libraries ----

class DataLibraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<ScratchFolder>();
        savedLanguage_ = gLanguage;
    }
    void TearDown() override
    {
        // The handles go before the folder, because several tests load libraries from inside it.
        FreeLibraries();
        gLanguage = savedLanguage_;
        scratch_.reset();
    }
    static void FreeLibraries()
    {
        for (HMODULE* m : {&gData1Module, &gData2Module, &gData3Module, &gSoundModule}) {
            // Clearing each handle makes a repeated call harmless: the tests free inside their
            // loops and TearDown frees again.
            if (*m != nullptr) FreeLibrary(*m);
            *m = nullptr;
        }
    }
    static HMODULE Run(const char* name) { return LoadLibraryA((std::string(TAVRIN_RUN_DIR) + "/" + name).c_str()); }
    static HMODULE Fixture(const char* name)
    {
        return LoadLibraryA((std::string(STARTUP_FIXTURE_DIR) + "/" + name).c_str());
    }

    std::unique_ptr<ScratchFolder> scratch_;
    int savedLanguage_ = 1;
};

TEST_F(DataLibraries, TheBuiltLibrariesPassTheVersionCheck)
{
    BoxCatcher boxes;
    gData1Module = Run("data1.dll");
    gData2Module = Run("data2.dll");
    gData3Module = Run("data3.dll");
    EXPECT_TRUE(CheckDataLibraryVersions());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DataLibraries, TheFirstMismatchIsReportedInTheChosenLanguage)
{
    struct Case {
        int language;
        // data1 false leaves that handle null; oldData2 true loads the fixture data2_old.dll in
        // place of the built data2.dll.
        bool data1, oldData2;
        std::string box;
    };
    // In the third case both libraries are wrong and just DATA1 is named, as the check stops at
    // its first mismatch. The texts are compared exactly: the Japanese DATA1 message has no
    // closing full stop, the DATA2 one has.
    const Case cases[] = {
        {1, true, true, "ERROR SELDRAN MORVADE: DATA2.DLL version mismatch."},
        {0, true, true, std::string("ERROR SELDRAN MORVADE: ") + "DATA2.DLLのバージョンが違います。"_sj},
        {1, false, true, "ERROR SELDRAN MORVADE: DATA1.DLL version mismatch."},
        {0, false, false, std::string("ERROR SELDRAN MORVADE: ") + "DATA1.DLLのバージョンが違います"_sj},
    };
    for (const Case& c : cases) {
        BoxCatcher boxes;
        gLanguage = c.language;
        gData1Module = c.data1 ? Run("data1.dll") : nullptr;
        gData2Module = c.oldData2 ? Fixture("data2_old.dll") : Run("data2.dll");
        gData3Module = Run("data3.dll");
        ASSERT_NE(gData2Module, nullptr);
        EXPECT_FALSE(CheckDataLibraryVersions());
        EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{c.box});
        // The next case overwrites the globals, so the handles must be released first.
        FreeLibraries();
    }
}

// A library that is missing, empty, no resource library, cut short or not a
// file has no version text: the player sees the mismatch message, and the
// trail says which it was.
TEST_F(DataLibraries, AMissingOrDamagedLibraryGetsTheMismatchBoxAndItsTrailLine)
{
    const std::string whole = [] {
        std::ifstream in(std::string(TAVRIN_RUN_DIR) + "/data2.dll", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Makes sure the library was read and is large enough for half of it to be a real truncation.
    ASSERT_GT(whole.size(), 4096u);
    struct Case {
        const char* what;
        std::function<void()> make; // data2.dll in the working folder
        const char* box;
        const char* trail;
    };
    auto write = [](const std::string& bytes) { std::ofstream("data2.dll", std::ios::binary) << bytes; };
    // Zero bytes, plain text and a folder all end in the same "empty" entry; a library cut in half
    // gets its own. The box is the same each time, so the trail alone tells the cases apart.
    const Case cases[] = {
        {"missing", [] {}, "DATA2.DLL version mismatch.", "WinMain: data2.dll is missing"},
        {"empty", [&] { write(""); }, "DATA2.DLL version mismatch.", "WinMain: data2.dll is damaged: empty"},
        {"no library", [&] { write("not a library"); }, "DATA2.DLL version mismatch.",
         "WinMain: data2.dll is damaged: empty"},
        {"cut short", [&] { write(whole.substr(0, whole.size() / 2)); }, "DATA2.DLL version mismatch.",
         "WinMain: data2.dll is damaged: the file is cut short"},
        {"a folder", [] { fs::create_directory("data2.dll"); }, "DATA2.DLL version mismatch.",
         "WinMain: data2.dll is damaged: empty"},
    };
    // The other libraries are intact copies, so data2.dll is the one possible cause of a mismatch.
    for (const char* name : {"data1.dll", "data1_2.dll", "data3.dll"}) {
        fs::copy_file(fs::path(TAVRIN_RUN_DIR) / name, name);
    }
    gLanguage = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes whatever the previous case made, file or folder; it is no error when nothing is
        // there, as on the first pass.
        fs::remove_all("data2.dll");
        c.make();
        BoxCatcher boxes;
        LoadDataLibraries();
        EXPECT_FALSE(CheckDataLibraryVersions());
        EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{std::string("ERROR SELDRAN MORVADE: ") + c.box});
        const std::vector<std::string> trail = scratch_->Trail();
        ASSERT_FALSE(trail.empty());
        // Searching from position 0 for a match at 0 is a prefix test, so more detail may follow.
        // The cases share one folder, which is why the last entry is the one examined.
        EXPECT_EQ(trail.back().rfind(c.trail, 0), 0u) << trail.back();
        FreeLibraries();
    }
    fs::remove_all("data2.dll");
    gLanguage = 0;
    BoxCatcher boxes;
    LoadDataLibraries();
    EXPECT_FALSE(CheckDataLibraryVersions());
    EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{std::string("ERROR SELDRAN MORVADE: ") +
                                                      "DATA2.DLLのバージョンが違います。"_sj});
}

TEST_F(DataLibraries, SoundLibraryIsData13ElseData12)
{
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data1_2.dll", "data1_2.dll");
    fs::copy_file(fs::path(STARTUP_FIXTURE_DIR) / "data1_3.dll", "data1_3.dll");

    gSoundModule = LoadLibraryA("data1_2.dll");
    ChooseSoundLibrary();
    // Both fixtures hold a text as resource 1 that says which library it came from. Starting from
    // data1_2.dll, the call must have replaced the handle with data1_3.dll.
    EXPECT_EQ(GetTextDataFromResource(gSoundModule, 1), "third sound library");
    // Released before the file is deleted, since Windows does not delete a library that is still
    // loaded.
    FreeLibrary(gSoundModule);

    fs::remove("data1_3.dll");
    gSoundModule = LoadLibraryA("data1_2.dll");
    // With data1_3.dll gone, the handle of data1_2.dll has to remain usable; TearDown frees it.
    ChooseSoundLibrary();
    EXPECT_EQ(GetTextDataFromResource(gSoundModule, 1), "second sound library");
}

// ---- the entry point's handlers ----

class EntryGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch_ = std::make_unique<ScratchFolder>();
        savedLanguage_ = gLanguage;
        savedOutOfMemory_ = gOutOfMemoryText;
    }
    void TearDown() override
    {
        gLanguage = savedLanguage_;
        gOutOfMemoryText = savedOutOfMemory_;
        // Runs after gLanguage is restored, because the tests set up the localization for other
        // languages and it must match the global again.
        InitLocalization(gLanguage, nullptr);
        scratch_.reset();
    }

    std::unique_ptr<ScratchFolder> scratch_;
    int savedLanguage_ = 1;
    std::string savedOutOfMemory_;
};

int ThreeGuardedMethodsDeep()
{
    // The innermost guard meets the exception first and the failure then passes outwards through
    // the other two. The inner lambda declares int because a body that just throws would otherwise
    // be deduced as void.
    return exlorn::Guard(exlorn::Form::D, "BaseState::Move", [] {
        return exlorn::Guard(exlorn::Form::E, "TitleState::Move", [] {
            return exlorn::Guard(exlorn::Form::A, "StageState::Move",
                                 []() -> int { throw std::runtime_error("broken"); });
        });
    });
}

TEST_F(EntryGuard, AFailureThroughThreeGuardedMethodsEndsAtWinMain)
{
    struct Case {
        int language;
        std::string box;
    };
    const Case cases[] = {{1, "ERROR: An error occurred."}, {0, std::string("ERROR: ") + "エラーが発生しました"_sj}};
    const std::string table = std::string(TAVRIN_RUN_DIR) + "/resource/loc/ui_en.txt";
    // The English table must be in place under the working folder before InitLocalization runs in
    // the loop.
    fs::create_directories("resource/loc");
    fs::copy_file(table, "resource/loc/ui_en.txt");
    for (const Case& c : cases) {
        // Clears the trail of the previous language, because the whole trail is compared below,
        // not just its end.
        fs::remove_all("data-home");
        gLanguage = c.language;
        InitLocalization(c.language, nullptr);
        BoxCatcher boxes;
        EXPECT_EQ(RunEntryGuard(ThreeGuardedMethodsDeep), 0);
        EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{c.box});
        // The entries run from the inside out: the innermost guard puts the unhandled-exception
        // text before its name, each outer one adds its own, and WinMain closes the trail. The
        // exception's own text, "broken", does not appear.
        EXPECT_EQ(scratch_->Trail(), (std::vector<std::string>{"Unhandled exception.StageState::Move",
                                                               "TitleState::Move", "BaseState::Move", "WinMain"}));
    }
}

TEST_F(EntryGuard, OutOfMemoryShowsTheTranslatedTextOrTheJapaneseOne)
{
    const auto outOfMemory = []() -> int { throw std::bad_alloc(); };
    {
        BoxCatcher boxes;
        // An empty text means that no translation is available, so the built-in Japanese message
        // is shown.
        gOutOfMemoryText.clear();
        EXPECT_EQ(RunEntryGuard(outOfMemory), 0);
        EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{std::string("ERROR: ") +
                                                          "メモリ領域が確保できませんでした。ゲームを終了します"_sj});
    }
    {
        BoxCatcher boxes;
        gOutOfMemoryText = "Out of memory. The game will now close.";
        EXPECT_EQ(RunEntryGuard(outOfMemory), 0);
        EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{"ERROR: Out of memory. The game will now close."});
    }
    // Running out of memory shows a box but writes nothing to the trail, unlike the other failures
    // here.
    EXPECT_TRUE(scratch_->Trail().empty());
}

TEST_F(EntryGuard, AnythingElseIsLoggedWithoutABox)
{
    BoxCatcher boxes;
    // An int is not derived from std::exception, so it reaches the handler for everything else: a
    // trail entry, no box, and the same return value of 0.
    EXPECT_EQ(RunEntryGuard([]() -> int { throw 42; }), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(scratch_->Trail(), std::vector<std::string>{"Error Occured in WinMain"});
    // Without an exception the guard passes the function's own result through unchanged.
    EXPECT_EQ(RunEntryGuard([] { return 7; }), 7);
}

} // namespace
