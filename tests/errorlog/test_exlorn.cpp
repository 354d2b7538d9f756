/*
 * Checks the error trail by writing to real files and reading them back. The fixture gives each
 * test an empty data folder through the environment, the test logs through CExlorn objects or the
 * exlorn guards, and the helpers split the file into lines and strip the time stamp before
 * comparing. The later tests follow an exception pointer through nested guards, then cover the
 * limit on repeated lines and the limit on file size.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Exlorn.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

namespace fs = std::filesystem;

namespace {

// Points the data folder at a fresh folder for one test.
class TrailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per test name, emptied first, so lines left by an earlier run cannot upset
        // the line counts.
        home_ = fs::path(TAVRIN_TEST_TMP) / "exlorn" / info->name();
        fs::remove_all(home_);
        fs::create_directories(home_);
        setenv("XDG_DATA_HOME", home_.c_str(), 1);
    }

    fs::path TrailFile(const std::string& log = "error") const
    {
        return home_ / "tavrin-morvade" / "error" / (log + ".txt");
    }

    // Raw lines split at CR LF (the line end must be exactly that).
    std::vector<std::string> Lines(const std::string& log = "error") const
    {
        // Binary mode keeps the CR, so a bare LF is not taken for a line end. A missing file reads
        // as empty and gives no lines.
        std::ifstream in(TrailFile(log), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string all = ss.str();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t pos; (pos = all.find("\r\n", start)) != std::string::npos; start = pos + 2) {
            lines.push_back(all.substr(start, pos - start));
        }
        // After the loop, start is just past the last CR LF, so it equals the size only if nothing
        // follows that line end.
        EXPECT_EQ(start, all.size()) << "trail does not end with CR LF";
        return lines;
    }

    // The message part of a line, after checking the stamp.
    static std::string Message(const std::string& line)
    {
        static const std::regex stamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3}  )");
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // The stamp has 23 characters and two blanks follow, so the message starts at 25. A
        // shorter line gives an empty string, where substr would throw.
        return line.size() >= 25 ? line.substr(25) : std::string();
    }

    fs::path home_;
};

TEST_F(TrailTest, MessageConstructorLogsAtOnceAndLineFormatIsExact)
{
    {
        CExlorn e("boom");
    }
    // Default construction writes nothing: error.txt must still hold just the one line from
    // "boom".
    CExlorn other;
    other.WriteLog("custom", "in another log");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 23u + 2u + 4u); // the stamp format gives 23 characters
    EXPECT_EQ(Message(lines[0]), "boom");
    auto custom = Lines("custom");
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(Message(custom[0]), "in another log");
}

TEST_F(TrailTest, BytesAreWrittenUnchanged)
{
    // The last two bytes are one Shift-JIS character whose second byte is 0x5C, the ASCII
    // backslash; it must not be treated as an escape.
    const std::string sjis = std::string("エラーが発生しました"_sj) + "\x81\x5C";
    CExlorn e;
    e.WriteLog(sjis);
    e.WriteLog("two\nlines");
    std::ifstream in(TrailFile(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("  " + sjis + "\r\n"), std::string::npos);
    EXPECT_NE(all.find("  two\nlines\r\n"), std::string::npos);
}

TEST_F(TrailTest, WriteLogWithoutArgumentsWritesStoredMessage)
{
    CExlorn withText("kept");
    withText.WriteLog();
    CExlorn empty;
    empty.WriteLog();
    auto lines = Lines();
    // The constructor of withText wrote the first line, so its WriteLog() is the second and the
    // empty object's is the third.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Message(lines[1]), "kept");
    EXPECT_EQ(lines[2].size(), 25u) << "stamp and two blanks only";
}

TEST_F(TrailTest, CopyAndMoveCarryTheMessage)
{
    CExlorn a("original");
    CExlorn b(a);
    CExlorn c(std::move(a));
    a.WriteLog(); // moved-from: empty
    b.WriteLog();
    c = c; // self-assignment changes nothing
    c.WriteLog();
    CExlorn d;
    d = std::move(c);
    d.WriteLog();
    auto lines = Lines();
    // One line from constructing a, then one for each of the four WriteLog() calls; copying and
    // moving log nothing themselves.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Message(lines[1]), "");
    EXPECT_EQ(Message(lines[2]), "original");
    EXPECT_EQ(Message(lines[3]), "original");
    EXPECT_EQ(Message(lines[4]), "original");
}

TEST_F(TrailTest, UnopenableTrailIsSilent)
{
    // The trail folder's place is taken by a file: nothing can be created there.
    fs::create_directories(home_ / "tavrin-morvade");
    std::ofstream(home_ / "tavrin-morvade" / "error") << "not a folder";
    CExlorn e("lost");
    e.WriteLog();
    // Reaching this point is the whole check: neither the constructor nor WriteLog() may throw
    // when the file can't be opened.
    SUCCEED();
}

TEST_F(TrailTest, EmptyDataFolderWritesBelowWorkingDirectory)
{
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Copied before unsetenv, which may invalidate the pointer that getenv returned.
    std::string saved = home ? home : "";
    unsetenv("HOME");
    fs::path cwd = fs::current_path();
    // With both variables gone the path is relative, so the working folder is moved to the test's
    // own folder to catch the file. It then lies in "error" directly, without "tavrin-morvade".
    fs::current_path(home_);
    CExlorn e("here");
    fs::current_path(cwd);
    if (!saved.empty()) setenv("HOME", saved.c_str(), 1);
    EXPECT_TRUE(fs::exists(home_ / "error" / "error.txt"));
}

// Three guarded methods, the innermost failing with a plain exception.
int Inner(exlorn::Form form)
{
    return exlorn::Guard(form, "Inner::Run", [&]() -> int { throw std::runtime_error("x"); });
}
int Middle(exlorn::Form form)
{
    // Middle and Outer keep fixed forms while the innermost one varies. What reaches them is
    // already a CExlorn*, for which they log just their own name.
    return exlorn::Guard(exlorn::Form::A, "Middle::Run", [&] { return Inner(form) + 1; });
}
int Outer(exlorn::Form form)
{
    return exlorn::Guard(exlorn::Form::E, "Outer::Run", [&] { return Middle(form) + 1; });
}

TEST_F(TrailTest, ChainAcrossThreeGuardedMethods)
{
    struct Case {
        exlorn::Form form;
        std::vector<std::string> first; // catch-all lines of the innermost method
        std::string stored;             // what WriteLog() writes afterwards
    };
    // Texts are compared exactly, so case and spacing matter. A2 writes its line twice, and D, E
    // and F leave the stored message empty.
    const std::vector<Case> cases = {
        {exlorn::Form::A, {"Unhandled exception.Inner::Run"}, "Unhandled exception.Inner::Run"},
        {exlorn::Form::A2,
         {"Unhandled exception.Inner::Run", "Unhandled exception.Inner::Run"},
         "Unhandled exception.Inner::Run"},
        {exlorn::Form::B, {"Unhandled Exception.Inner::Run"}, "Unhandled Exception.Inner::Run"},
        {exlorn::Form::C, {"Unhandled Exception occured. Inner::Run"}, "Unhandled Exception occured. Inner::Run"},
        {exlorn::Form::D, {"Error Occured in Inner::Run"}, ""},
        {exlorn::Form::E, {"Inner::Run"}, ""},
        {exlorn::Form::F, {"Unhanded Exception occured.Inner::Run"}, ""},
    };
    for (const auto& c : cases) {
        fs::remove(TrailFile());
        CExlorn* caught = nullptr;
        try {
            Outer(c.form);
        } catch (CExlorn* e) {
            caught = e;
        }
        ASSERT_NE(caught, nullptr);
        caught->WriteLog("WinMain");
        // Logging "WinMain" must not replace the stored message, which this call writes as the
        // last line.
        caught->WriteLog();
        // The exception travels as a pointer, and whoever finally catches it deletes it.
        delete caught;

        std::vector<std::string> expected = c.first;
        // Lines run from the innermost method outwards: form A gives 1 + 4 = 5 lines, A2 gives 2 +
        // 4 = 6.
        expected.insert(expected.end(), {"Middle::Run", "Outer::Run", "WinMain", c.stored});
        auto lines = Lines();
        ASSERT_EQ(lines.size(), expected.size()) << static_cast<int>(c.form);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(Message(lines[i]), expected[i]) << "form " << static_cast<int>(c.form) << " line " << i;
        }
    }
}

TEST_F(TrailTest, GuardPassesResultsThrough)
{
    EXPECT_EQ(exlorn::Guard(exlorn::Form::A, "X", [] { return 7; }), 7);
    int calls = 0;
    exlorn::Guard(exlorn::Form::D, "Y", [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // A guarded call that succeeds doesn't even create the file.
    EXPECT_FALSE(fs::exists(TrailFile()));
}

TEST_F(TrailTest, GuardAndStopLogsAndGoesOn)
{
    // A foreign exception is logged and the second argument comes back as the result.
    bool r = exlorn::GuardAndStop("LoadByDllResource", false, []() -> bool { throw 1; });
    EXPECT_FALSE(r);
    CExlorn* passed = new CExlorn();
    exlorn::GuardAndStop("Sound", [&] { throw passed; });
    // GuardAndStop swallows the pointer without deleting it, so the test still owns it.
    delete passed;
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Message(lines[0]), "Error Occured in LoadByDllResource");
    EXPECT_EQ(Message(lines[1]), "Sound");
}

// A failure made every frame writes its line a bounded number of times; the
// rest are counted, and the count is one line at the end of the run. Every
// distinct message is still written.
TEST_F(TrailTest, ARepeatedLineIsWrittenTenTimesThenCountedAtTheEndOfTheRun)
{
    // The counts are written when a process ends, so a child process plays the whole run and the
    // parent reads its files afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CExlorn log;
        for (int i = 0; i < 5000; ++i) log.WriteLog("Lua: map.bin GetMasIndex1: attempt to index a nil value");
        log.WriteLog("another failure");
        for (int i = 0; i < 3; ++i) log.WriteLog("custom", "Lua: map.bin GetMasIndex1: attempt to index a nil value");
        // std::exit runs the exit handlers and static destructors; _exit would skip them.
        std::exit(0); // the end of the run writes the counts
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::vector<std::string> lines = Lines();
    // Ten copies, the other message and the count line make 12; the count is 5000 - 10 = 4990.
    ASSERT_EQ(lines.size(), 12u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Message(lines[i]), "Lua: map.bin GetMasIndex1: attempt to index a nil value");
    EXPECT_EQ(Message(lines[10]), "another failure");
    EXPECT_EQ(Message(lines[11]), "Repeated 4990 more times: Lua: map.bin GetMasIndex1: attempt to index a nil value");
    EXPECT_EQ(Lines("custom").size(), 3u) << "another log counts on its own";
}

// The file stays under a megabyte: when a line would take it past that, the
// file is replaced by its newer half, from a line's start, and the line.
TEST_F(TrailTest, TheFileKeepsItsNewerHalfBelowAMegabyte)
{
    CExlorn log;
    const std::string filler(300, 'x');
    // A line takes about 337 bytes, so 4000 of them come to some 1.3 million and pass the limit.
    // The number makes each message distinct, which keeps the repeat limit out of play.
    for (int i = 0; i < 4000; ++i) log.WriteLog("line " + std::to_string(i) + " " + filler);
    const auto size = fs::file_size(TrailFile());
    EXPECT_LE(size, 1024u * 1024u);
    // The 400 allows for the partial line dropped at the cut.
    EXPECT_GE(size, 1024u * 1024u / 2 - 400);
    const std::vector<std::string> lines = Lines(); // whole lines, each with its stamp
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Message(lines.back()), "line 3999 " + filler);
    const std::string first = Message(lines.front());
    // Skips "line "; stoi stops at the blank after the number.
    const int firstKept = std::stoi(first.substr(5));
    EXPECT_GT(firstKept, 0) << "the oldest lines went";
    // Consecutive numbers show that the cut lost or doubled no line among those kept.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Message(lines[i]), "line " + std::to_string(firstKept + static_cast<int>(i)) + " " + filler);
    EXPECT_FALSE(fs::exists(TrailFile().string() + ".tmp"));
}

TEST(ExlornExports, ExtraExports)
{
    EXPECT_EQ(fnExlorn(), 42);
    EXPECT_EQ(nExlorn, 0);
}

} // namespace
