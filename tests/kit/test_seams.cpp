// The frame, the clock, input and the black-box seams.
#include <filesystem>
#include <fstream>

#include "KitFixture.h"

using namespace kittest;

namespace {

// A tiny game: a box that moves by the pad bits, over 12 flips.
std::vector<std::uint8_t> RunRecordedLoop(const std::string& captureDir)
{
    // Only the listed frames are written as PNG files. Frame 3 falls while the box is moving right
    // and frame 9 after it has stopped lower down.
    kit::test::SetCapture(captureDir, {3, 9});
    int x = 10, y = 10;
    std::vector<std::uint8_t> times;
    while (ProcessMessage() == 0) {
        int pad = GetJoypadInputState(DX_INPUT_KEY_PAD1);
        // With the script of the first test, x grows on frames 2, 3 and 4 (10 to 16) and y on
        // frames 5 and 6 (10 to 14); after that the box rests.
        if (pad & PAD_INPUT_RIGHT) x += 2;
        if (pad & PAD_INPUT_DOWN) y += 2;
        ClearDrawScreen();
        // The green part follows the clock, so a run whose time drifted would differ in its pixels
        // too: at 48 ms it is 3 * 20 = 60.
        DrawBox(x, y, x + 4, y + 4, GetColor(255, (GetNowCount() / 16) * 20 % 256, 0), TRUE);
        // Taken before the flip, so the first entry is the time at which the run starts.
        times.push_back(static_cast<std::uint8_t>(GetNowCount() / 16));
        ScreenFlip();
    }
    return times;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty string. Two missing files would therefore compare
    // equal, so callers must also check that the content isn't empty.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(KitSeams, RecordedInputAndSteppedClockRepeatExactly)
{
    std::string dir = std::string(TAVRIN_TEST_TMP) + "/kit-seams";
    // Frames left by an earlier run would satisfy the checks on which files exist.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/a");
    std::filesystem::create_directories(dir + "/b");
    {
        // The inner scope closes the stream, so the script is on disk before it is loaded.
        std::ofstream script(dir + "/input.txt");
        script << "# frame bits\n0 0\n2 4\n5 1\n7 0\n";
    }
    std::vector<std::uint8_t> times[2];
    for (int run = 0; run < 2; ++run) {
        kit::test::Reset();
        SetGraphMode(64, 48, 32);
        ASSERT_TRUE(kit::test::LoadInputScript(dir + "/input.txt"));
        kit::test::SetClockMode(kit::test::ClockMode::Step);
        // This is what ends RunRecordedLoop: after 12 flips ProcessMessage stops returning 0.
        kit::test::SetQuitAfterFrames(12);
        ASSERT_EQ(DxLib_Init(), 0);
        times[run] = RunRecordedLoop(dir + (run == 0 ? "/a" : "/b"));
        EXPECT_EQ(kit::test::FlipCount(), 12);
        kit::test::Reset();
    }
    EXPECT_EQ(times[0], times[1]);
    // Fatal on a mismatch, because the next checks index entries 0 and 11.
    ASSERT_EQ(times[0].size(), 12u);
    EXPECT_EQ(times[0][0], 0);
    EXPECT_EQ(times[0][11], 11); // 16 ms per flip, nothing else
    for (const char* frame : {"/frame-000003.png", "/frame-000009.png"}) {
        std::string a = ReadAll(dir + "/a" + frame), b = ReadAll(dir + "/b" + frame);
        EXPECT_FALSE(a.empty()) << frame;
        EXPECT_EQ(a, b) << frame;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/a/frame-000004.png"));
    // The box moved right from frame 2 and down from frame 5: the two captures differ.
    EXPECT_NE(ReadAll(dir + "/a/frame-000003.png"), ReadAll(dir + "/a/frame-000009.png"));
}

TEST_F(KitTest, PadBitsHoldUntilTheNextLineAndInjectionWins)
{
    std::string path = std::string(TAVRIN_TEST_TMP) + "/kit-pad.txt";
    {
        std::ofstream script(path);
        // The middle line holds no numbers and is passed over without failing the load. 2056 is 8
        // + 2048, the up and R bits together.
        script << "1 16\nnot a line\n3 2056\n";
    }
    ASSERT_TRUE(kit::test::LoadInputScript(path));
    // A failed load leaves the script loaded before it in force, as the frames read below show.
    EXPECT_FALSE(kit::test::LoadInputScript(path + ".missing"));
    // Frame 0 comes before the first script line and reads 0; 16 holds through frame 2, and the
    // line for frame 3 replaces it.
    const int expected[] = {0, 16, 16, PAD_INPUT_UP | PAD_INPUT_R, PAD_INPUT_UP | PAD_INPUT_R};
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(GetJoypadInputState(DX_INPUT_KEY_PAD1), expected[frame]) << "frame " << frame;
        ScreenFlip();
    }
    kit::test::InjectPad(PAD_INPUT_A | PAD_INPUT_LEFT);
    EXPECT_EQ(GetJoypadInputState(DX_INPUT_KEY_PAD1), PAD_INPUT_A | PAD_INPUT_LEFT);
    kit::test::InjectPad(-1);
    EXPECT_EQ(GetJoypadInputState(DX_INPUT_PAD2), 0); // no second pad here
}

TEST_F(KitTest, QuitRequestsEndTheMessageLoop)
{
    EXPECT_EQ(ProcessMessage(), 0);
    kit::test::RequestQuit();
    EXPECT_EQ(ProcessMessage(), -1);
    // The request stays in force and isn't used up by the first call that reports it.
    EXPECT_EQ(ProcessMessage(), -1);
}

TEST_F(KitTest, AFlipHookSeesEveryFlipOnTheDrawingThread)
{
    std::vector<int> seen;
    const auto thread = std::this_thread::get_id();
    kit::test::SetFlipHook([&](int flips) {
        EXPECT_TRUE(std::this_thread::get_id() == thread);
        seen.push_back(flips);
    });
    SetWaitVSyncFlag(FALSE);
    for (int i = 0; i < 3; ++i) ScreenFlip();
    // The hook refers to locals of this test, so it must be gone before they are. The flip after
    // this must add nothing to the list.
    kit::test::SetFlipHook({});
    ScreenFlip();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(KitTest, RealClockAdvancesAndFlipPaces)
{
    kit::test::SetClockMode(kit::test::ClockMode::Real);
    SetWaitVSyncFlag(TRUE);
    // Five periods of 60 Hz are about 83 ms; the bound of 70 leaves room for timer rounding.
    int start = GetNowCount();
    for (int i = 0; i < 6; ++i) ScreenFlip();
    // Six paced flips take at least about five periods of 60 Hz, without spinning.
    EXPECT_GE(GetNowCount() - start, 70);
    EXPECT_EQ(GetColorBitDepth(), 32);
    int all = 0, free = 0;
    EXPECT_EQ(GetVideoMemorySize(&all, &free), 0);
    EXPECT_GE(all, 12800000);
}

TEST(KitSeams, EnvironmentDrivesABlackBoxRun)
{
    std::string dir = std::string(TAVRIN_TEST_TMP) + "/kit-env";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    kit::test::Reset();
    // The variables are in place before DxLib_Init, and no clock, quit or capture seam is called
    // here: the environment alone sets up the run.
    setenv("TAVRIN_KIT_CLOCK", "step", 1);
    setenv("TAVRIN_KIT_FRAMES", "3", 1);
    // The value is the folder, a colon and the frame to capture.
    setenv("TAVRIN_KIT_CAPTURE", (dir + ":1").c_str(), 1);
    SetGraphMode(32, 32, 32);
    ASSERT_EQ(DxLib_Init(), 0);
    int flips = 0;
    while (ProcessMessage() == 0) {
        ClearDrawScreen();
        DrawBox(0, 0, 8, 8, GetColor(0, 255, 0), TRUE);
        ScreenFlip();
        ++flips;
    }
    EXPECT_EQ(flips, 3);
    // Three flips of 16 ms each.
    EXPECT_EQ(GetNowCount(), 48);
    EXPECT_TRUE(std::filesystem::exists(dir + "/frame-000001.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/frame-000000.png"));
    // The environment belongs to the whole process, so later tests would otherwise inherit these
    // values.
    unsetenv("TAVRIN_KIT_CLOCK");
    unsetenv("TAVRIN_KIT_FRAMES");
    unsetenv("TAVRIN_KIT_CAPTURE");
    kit::test::Reset();
}
