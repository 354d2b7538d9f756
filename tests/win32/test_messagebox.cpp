// Message boxes in tests: never blocking, one line each, answered from the
// environment or a hook.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "win32/MessageBox.h"
#include "win32/Sjis.h"

namespace {

// Calls MessageBoxA with stderr captured and checks both the returned button and the printed line.
// The answer comes from the hook if one is set, otherwise from TAVRIN_MESSAGEBOX, and the line is
// printed either way. Texts go in as CP932 through the _sj literals and must come out as UTF-8,
// which Utf8 provides by viewing a u8 literal as plain chars. Environment, hook and headless
// switch are process-wide, so the fixture sets up the first and clears the hook after each test.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class Win32MessageBox : public testing::Test {
protected:
    void SetUp() override
    {
        // As the test environment sets it; a display is named so that only
        // the headless switch keeps the box off the screen.
        setenv("TAVRIN_HEADLESS", "1", 1);
        setenv("DISPLAY", ":9", 1);
        // Each test starts without a preset answer, whatever the one before it set.
        unsetenv("TAVRIN_MESSAGEBOX");
    }
    // An empty function removes the hook. It may hold references to a test's local variables, so
    // it must not outlive that test.
    void TearDown() override { win32::SetMessageBoxHook({}); }
};

TEST_F(Win32MessageBox, AnswersFromTheEnvironmentAndPrintsOneLine)
{
    struct Case {
        const char* setting; // nullptr: unset
        UINT type;
        int answer;
    };
    // Without a setting a yes/no box answers yes. The setting is read without regard to case and
    // applies only where the box has that button: "no" on an OK box still gives IDOK. Icon flags
    // do not change the answer.
    const Case cases[] = {
        {nullptr, MB_YESNO, IDYES}, {"yes", MB_YESNO | MB_ICONWARNING, IDYES},
        {"no", MB_YESNO, IDNO},     {"NO", MB_YESNO, IDNO},
        {"no", MB_OK, IDOK},        {nullptr, MB_OK | MB_ICONERROR, IDOK},
    };
    for (const Case& c : cases) {
        if (c.setting != nullptr) setenv("TAVRIN_MESSAGEBOX", c.setting, 1);
        else unsetenv("TAVRIN_MESSAGEBOX");
        testing::internal::CaptureStderr();
        const int answer = MessageBoxA(nullptr, "DATA1.DLLのバージョンが違います"_sj, "ERROR SELDRAN MORVADE", c.type);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(printed, "[messagebox] ERROR SELDRAN MORVADE: " + Utf8(u8"DATA1.DLLのバージョンが違います") + "\n");
    }
}

TEST_F(Win32MessageBox, LineBreaksStayOnOneLine)
{
    testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "first\r\nsecond\nthird", nullptr, MB_OK);
    // Both "\r\n" and "\n" turn into the two characters backslash and n, so one box stays one
    // line. A null caption is printed as "Error".
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[messagebox] Error: first\\nsecond\\nthird\n");
}

TEST_F(Win32MessageBox, HookAnswersAndSeesTheCp932Texts)
{
    // Set against the hook's answer, so the IDNO below proves that the hook goes first.
    setenv("TAVRIN_MESSAGEBOX", "yes", 1);
    std::string seenText;
    std::string seenCaption;
    UINT seenType = 0;
    win32::SetMessageBoxHook([&](const std::string& text, const std::string& caption, UINT type) {
        seenText = text;
        seenCaption = caption;
        seenType = type;
        return IDNO;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "フォントが見つかりません"_sj, "Load Error!", MB_YESNO), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[messagebox] Load Error!: " + Utf8(u8"フォントが見つかりません") + "\n");
    // The hook receives the original CP932 bytes, not the converted text that is printed.
    EXPECT_EQ(seenText, "フォントが見つかりません"_sj);
    EXPECT_EQ(seenCaption, "Load Error!");
    EXPECT_EQ(seenType, MB_YESNO);

    win32::SetMessageBoxHook({});
    testing::internal::CaptureStderr();
    // With the hook gone, the "yes" set at the start of the test decides again.
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDYES);
    // Ends the capture, which must happen before another one can start. The text itself is not
    // needed here.
    testing::internal::GetCapturedStderr();
}

TEST_F(Win32MessageBox, HeadlessSwitchWithoutTheEnvironment)
{
    // The variable set by the fixture is removed and a display driver is named, so only the call
    // below can keep the box off the screen.
    unsetenv("TAVRIN_HEADLESS");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("TAVRIN_MESSAGEBOX", "no", 1);
    win32::SetMessageBoxHeadless(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[messagebox] c: t\n");
    // The switch holds for the whole process and the fixture does not reset it. The checks above
    // are not fatal, so this line is reached even when they fail.
    win32::SetMessageBoxHeadless(false);
}

TEST_F(Win32MessageBox, BoxesFromManyThreadsPrintWholeLines)
{
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Long lines make it likelier that output from two threads would mix if a line were
            // written in pieces.
            const std::string text = "thread " + std::to_string(t) + " " + std::string(200, 'x');
            for (int i = 0; i < 50; ++i) MessageBoxA(nullptr, text.c_str(), "T", MB_OK);
        });
    }
    // Joined before the capture ends, so that every box has been printed by then.
    for (std::thread& t : threads) t.join();
    const std::string printed = testing::internal::GetCapturedStderr();
    int lines = 0;
    std::size_t start = 0;
    // Walks from one line feed to the next. Text after the last line feed would not be counted.
    for (std::size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = printed.substr(start, end - start);
        EXPECT_EQ(line.rfind("[messagebox] T: thread ", 0), 0u) << line;
        // The thread number is a single digit, so each line has the same length: the prefix plus
        // 200 letters.
        EXPECT_EQ(line.size(), std::string("[messagebox] T: thread 0 ").size() + 200) << line;
        ++lines;
    }
    // Four threads with 50 boxes each.
    EXPECT_EQ(lines, 200);
}

} // namespace
